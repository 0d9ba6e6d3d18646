/*
 * Keeps the phases of a drilling cycle, derives depths, pass counts and list texts from them, and
 * moves them to and from text records. The page holds raw owning pointers, so copying goes through
 * Clone and CopyFrom, which duplicate the phases instead of sharing them. cycle_type decides which
 * kind of phase AddPhase creates, so it has to be set before phases are added. Formulas are worked
 * out on a copy of their text, after the $ names have been replaced by numbers. total_depth is a
 * stored result, renewed by ComputeTotalDepth or by loading; adding or deleting a phase leaves it
 * as it was.
 */
#include "tools/Cycles_percages.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

#include "base/CArchive.h"
#include "base/msgbox.h"
#include "base/strtable.h"
#include "expressions/ParamLine.h"
#include "expressions/NumberText.h"
#include "expressions/RecordReaders.h"
#include "expressions/RecordText.h"
#include "tools/DefUsi.h"
#include "tools/DrillPhase.h"
#include "tools/HoleMillPhase.h"
#include "tools/RecordValues.h"
#include "tools/Tool.h"

namespace {

// The first twelve ids run without a gap in the order of the cycle types, because Drill_Cycle_Name
// adds the type to 29372: type 6 gives 29378, "Taraudage". Id 137 is the question that Validate
// asks.
const StringTableRow kDrillStrings[] = {
    {29372, "Pointage"},
    {29373, "Percage"},
    {29374, "Percage profond"},
    {29375, "Lamage"},
    {29376, "Alesage"},
    {29377, "Alesage Barre"},
    {29378, "Taraudage"},
    {29379, "Filets à la Fraise"},
    {29380, "Cycle Utilisateur"},
    {29381, "Contournage"},
    {29382, "Chanfreinage"},
    {29383, "Percages Radiaux"},
    {137, "Attention, aucun usinage ne sera créé car vous n'avez pas ajouté de phase, êtes vous sur de "
          "vouloir fermer cette fenêtre ?"},
};

// The cycle types: names 29372 + type.
const int kLastDrillType = 11;

// Registers the built-in text just for ids that AfxLoadString cannot find, so a text already
// present in the string resources wins. The flag makes repeated calls cheap, which lets each user
// of the strings call it first.
void RegisterDrillStrings()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    CString probe;
    for (const StringTableRow& row : kDrillStrings)
        if (!AfxLoadString(row.id, probe))
            RegisterStringTableUtf8(nullptr, &row, 1);
}

CString I(int v)
{
    CString t;
    t.Format("%d", v);
    return t;
}

bool StartsWith(const CString& s, const char* key)
{
    return std::strncmp(s.GetString(), key, std::strlen(key)) == 0;
}

CString Trimmed(const CString& s)
{
    CString t = s;
    t.Trim();
    return t;
}

// Evaluates in a temporary formula object, so the formula that the text came from keeps its own
// text and value.
double Evaluate(CString text)
{
    CFormulaValue f;
    f = text.GetString();
    return f.GetValue();
}

// Writes the number with six decimals, so 8.5 goes in as 8.500000 and finer digits are lost to the
// formula. The text is changed in place; callers pass a copy.
void ReplaceNumber(CString& text, const char* name, double v)
{
    CString n;
    n.Format("%lf", v);
    text.Replace(name, n.GetString());
}

// The whole part of the pass value of a phase (a drilling phase's passes, a hole-milling
// phase's depth passes).
int PassCount(const CCycles_percage_phases* p)
{
    // The value is cut, not rounded: 2.7 passes count as 2. A phase of neither kind counts as 0.
    if (const auto* d = dynamic_cast<const CCycles_percage_phases_drill*>(p))
        return Record_TruncToInt(d->passes.GetValue());
    if (const auto* m = dynamic_cast<const CCycles_percage_phases_mill*>(p))
        return Record_TruncToInt(m->depth_passes.GetValue());
    return 0;
}

// The passes of all phases, as the list and the summary show them (held at INT_MAX: the
// counts come from files).
int TotalPassCount(const std::vector<CCycles_percage_phases*>& phases)
{
    // The sum is kept in 64 bits so that it cannot overflow before the clamp: two phases of
    // 2000000000 passes add up to 4000000000 and come back as 2147483647.
    long long sum = 0;
    for (const CCycles_percage_phases* p : phases)
        sum += PassCount(p);
    return static_cast<int>(std::clamp<long long>(sum, INT_MIN, INT_MAX));
}

} // namespace

// Gives an empty string for a type outside 0 to 11, which includes the -1 of a newly built page.
CString Drill_Cycle_Name(int type)
{
    RegisterDrillStrings();
    if (type < 0 || type > kLastDrillType)
        return CString();
    return LoadString(static_cast<UINT>(29372 + type));
}

// The names are replaced as text before the evaluation: with a = 10, "$diam/2+1" is evaluated as
// "10.000000/2+1". Without a tool, "$tooldiam" stays in the text as it is.
double Drill_Eval_Formula_For_Hole(const CTool* tool, const CFormulaValue& formula, double a, double b)
{
    CString t = formula.text;
    if (tool)
        ReplaceNumber(t, "$tooldiam", tool->GetDiameter());
    ReplaceNumber(t, "$diam", a);
    ReplaceNumber(t, "$depth", b);
    return Evaluate(t);
}

// 2.5e-7 is 0.0005 squared, which spares a square root: points 0.0004 apart give 1.6e-7 and match,
// points 0.0006 apart give 3.6e-7 and do not. Equality does not chain: of points at 0, 0.0004 and
// 0.0008 along one axis, neighbours match but the two ends differ.
bool CPosition::operator==(const CPosition& other) const
{
    const double dx = point.x - other.point.x, dy = point.y - other.point.y, dz = point.z - other.point.z;
    return dx * dx + dy * dy + dz * dz < 2.5e-7 && std::fabs(diameter - other.diameter) < 0.0005 &&
           std::fabs(depth - other.depth) < 0.0005;
}

// Without a position, "$diam" and "$depth" are left in the text, so a formula that uses them needs
// a hole.
double Drill_Eval_Formula(const CTool* tool, const CPosition* hole, const CFormulaValue& formula)
{
    if (hole)
        return Drill_Eval_Formula_For_Hole(tool, formula, hole->diameter, hole->depth);
    CString t = formula.text;
    if (tool)
        ReplaceNumber(t, "$tooldiam", tool->GetDiameter());
    return Evaluate(t);
}

// cycle_type is a reference to strategy, so the -1 set here means that no type has been chosen
// yet. In that state AddPhase creates a drilling phase.
CCycles_percages::CCycles_percages(CWnd* parent) : CCyclesUsi(IDD, parent)
{
    RegisterDrillStrings();
    strategy = -1;
    approach_distance.SetValue(2);
}

CCycles_percages::~CCycles_percages()
{
    DeletePhases();
}

// The vector holds owning raw pointers, so the phases must be deleted before it is cleared.
// Pointers obtained earlier from GetPhase or AddPhase dangle afterwards.
void CCycles_percages::DeletePhases()
{
    for (CCycles_percage_phases* p : phases)
        delete p;
    phases.clear();
}

// An index past the end is ignored. Later phases move down by one, so a loop that deletes several
// should go from the end, as CopyFrom does.
void CCycles_percages::DeletePhase(size_t index)
{
    if (index >= phases.size())
        return;
    delete phases[index];
    phases.erase(phases.begin() + static_cast<std::ptrdiff_t>(index));
}

// Null is ignored. The kind of the phase is not compared with cycle_type, so matching them is up
// to the caller.
void CCycles_percages::AppendPhase(CCycles_percage_phases* phase)
{
    if (phase)
        phases.push_back(phase);
}

CCycles_percage_phases* CCycles_percages::AddPhase()
{
    CCycles_percage_phases* p;
    if (IsMillType(cycle_type))
        p = new CCycles_percage_phases_mill;
    else
        p = new CCycles_percage_phases_drill;
    p->cycle_type = static_cast<signed char>(cycle_type);
    phases.push_back(p);
    return p;
}

void CCycles_percages::GetTypes(int& first, int& second) const
{
    first = approach_order;
    second = retract_order;
}

// The type is set and the phases are created before CopyFrom runs, so CopyFrom finds the same kind
// and the same count and just fills the phases in. The caller owns the returned page, which has no
// parent window.
CCyclesUsi* CCycles_percages::Clone() const
{
    CCycles_percages* page = new CCycles_percages(nullptr);
    page->cycle_type = cycle_type;
    for (size_t i = 0; i < phases.size(); ++i)
        page->AddPhase();
    page->CopyFrom(*this);
    return page;
}

void CCycles_percages::CopyFrom(const CCyclesUsi& base)
{
    const auto* o = dynamic_cast<const CCycles_percages*>(&base);
    // A page of another class shares just the base fields, and a copy onto itself has no phases to
    // transfer.
    if (!o || o == this) {
        CCyclesUsi::CopyFrom(base);
        return;
    }
    // Compared before the base copy, because cycle_type is stored in the base class's strategy and
    // the old kind could be lost by then.
    const bool kindsDiffer = IsMillType(cycle_type) != IsMillType(o->cycle_type);
    CCyclesUsi::CopyFrom(base);
    approach_distance = o->approach_distance;
    total_depth = o->total_depth;
    stop_before = o->stop_before;
    approach_order = o->approach_order;
    retract_order = o->retract_order;
    approach_distance_type = o->approach_distance_type;
    // A drilling phase cannot take the data of a hole-milling phase, so on a change of kind the
    // list is rebuilt from nothing.
    if (kindsDiffer)
        DeletePhases();
    // The list is brought to the source's length before the contents are copied. Phases that
    // remain keep their objects, so pointers to them stay valid.
    while (phases.size() > o->phases.size())
        DeletePhase(phases.size() - 1);
    while (phases.size() < o->phases.size())
        AddPhase();
    for (size_t i = 0; i < phases.size(); ++i)
        phases[i]->CopyFrom(*o->phases[i]);
}

// The total is refreshed first, so it is current whatever the answer. A cycle without phases is
// accepted if the user confirms with OK.
bool CCycles_percages::Validate(CTool* tool)
{
    ComputeTotalDepth(tool);
    if (!phases.empty())
        return true;
    RegisterDrillStrings();
    return AfxMessageBox(LoadString(137).GetString(), MB_OKCANCEL | MB_ICONEXCLAMATION) == IDOK;
}

// Drilling types add up the depths of their phases, and without a tool the total is 0.
// Hole-milling types keep the largest value of start altitude minus depth: a start of 10 with a
// depth of 4 gives 6. Type 11 leaves total_depth untouched.
void CCycles_percages::ComputeTotalDepth(const CTool* tool)
{
    if (cycle_type == 11)
        return;
    if (!IsMillType(cycle_type)) {
        total_depth = 0;
        if (tool)
            for (CCycles_percage_phases* p : phases)
                total_depth += p->GetDepth(tool, 0, 0);
        return;
    }
    // The start value lies below any realistic altitude, so the first hole-milling phase replaces
    // it. It remains in total_depth when there is no such phase.
    total_depth = -999999999999.0;
    for (CCycles_percage_phases* p : phases) {
        auto* m = dynamic_cast<CCycles_percage_phases_mill*>(p);
        if (!m)
            continue;
        const double d = m->start_altitude.GetValue() - (tool ? m->GetDepth(tool, 0, 0) : 0.0);
        if (d > total_depth)
            total_depth = d;
        m->CheckPhase(tool);
    }
}

// The user's comment replaces the type name when there is one. Drilling types show the depth text
// of the last phase and the passes of all phases, for instance "Percage P20 Nbp3 T5"; hole-milling
// types show the diameter and depth texts of the first phase.
CString CCycles_percages::GetDescription(int markFlag, int toolNumber)
{
    CString out;
    if (markFlag == 1)
        out += "XX ";
    out += comment.IsEmpty() ? Drill_Cycle_Name(cycle_type) : comment;
    if (!IsMillType(cycle_type)) {
        out += " P";
        if (!phases.empty())
            if (const auto* d = dynamic_cast<const CCycles_percage_phases_drill*>(phases.back()))
                out += Trimmed(d->depth);
        out += " Nbp" + I(TotalPassCount(phases));
    } else if (!phases.empty()) {
        if (const auto* m = dynamic_cast<const CCycles_percage_phases_mill*>(phases.front()))
            out += " D" + Trimmed(m->diameter.text) + " P" + Trimmed(m->depth.text);
    }
    return out + " T" + I(toolNumber);
}

void CCycles_percages::FillListRow(CDefinitionListCells& list, const CTool* tool, int row)
{
    list.SetItemText(row, 0, Drill_Cycle_Name(cycle_type).GetString());
    CString t;
    t.Format("%8.3f", total_depth);
    list.SetItemText(row, 1, Trimmed(t).GetString());
    list.SetItemText(row, 2, I(TotalPassCount(phases)).GetString());
    // Cells 3 to 5 describe the tool and are left untouched without one.
    if (!tool)
        return;
    CString name;
    Tool_Type_Name(name, *tool);
    list.SetItemText(row, 3, Trimmed(name).GetString());
    t.Format(Tool_GetToolUnits() != 0 ? "%9.4f" : "%9.3f", tool->GetDiameter());
    list.SetItemText(row, 4, Trimmed(t).GetString());
    list.SetItemText(row, 5, Trimmed(tool->poc_num.text).GetString());
}

void CCycles_percages::SerializeParams(CArchive& ar, BYTE* state)
{
    if (ar.IsStoring()) {
        auto line = [&](const CString& s) { ar.WriteString(s + "\n"); };
        line(" <cycle_params>");
        line(" <VERSION=\"4\"/>");
        // The type must come before the phases, since the reader stamps each phase with the
        // cycle_type known at that moment.
        line(" <CYCLE TYPE = \"" + I(cycle_type) + "\" #\"" + Drill_Cycle_Name(cycle_type) + "\"/>");
        line("  <CYCLE_COMMENT COMM= \"" + Record_EncodeText(comment) + "\" />");
        line("  <STOP BEFORE = \"" + I(stop_before) + "\"/>");
        line("  <APPROACH DISTANCE = \"" + Record_EncodeText(approach_distance.text) + "\" TYPE=\"" +
             I(approach_distance_type) + "\"/>");
        line("  <APPROACH_MOVES_ORDER = \"" + I(approach_order) + "\", RETRACT_MOVES_ORDER=\"" + I(retract_order) +
             "\"/>");
        for (CCycles_percage_phases* p : phases)
            p->Serialize(ar);
        line(" </cycle_params>");
        return;
    }

    total_depth = 0;
    // A record without a version line is read as version 1, the form with plain keys instead of
    // tags.
    int version = 1;
    CDefUsi* definition = DefUsi_GetEdited();
    const CTool* tool = definition ? definition->GetTool() : nullptr;
    // The phase's opening line has already been consumed, so its Serialize continues from the next
    // line. The depth is added just when the edited definition has a tool.
    auto readPhase = [&](bool mill) {
        CCycles_percage_phases* p;
        if (mill)
            p = new CCycles_percage_phases_mill;
        else
            p = new CCycles_percage_phases_drill;
        p->cycle_type = static_cast<signed char>(cycle_type);
        p->Serialize(ar);
        phases.push_back(p);
        if (tool)
            total_depth += p->GetDepth(tool, 0, 0);
    };
    CString q[4];
    CString raw, K, V;
    while (ar.ReadString(raw)) {
        if (!Split_Param_Line(raw.GetString(), K, V))
            continue;
        auto texts = [&]() { Read_Record_Texts(raw.GetString(), raw.GetString(), q, 4); };
        if (raw.Find("<VERSION") >= 0) {
            texts();
            version = CAtoi(q[0].GetString());
            if (version == 0)
                version = CAtoi(V.GetString());
            if (version == 0)
                version = 1;
            continue;
        }
        const bool phaseLine = raw.Find("PHASE BEGIN V1.0") >= 0 || raw.Find("<PHASE>") >= 0;
        const bool endLine =
            raw.Find("CYCLE END") >= 0 || raw.Find("</CYCLE>") >= 0 || raw.Find("</cycle_params>") >= 0;
        // From version 2 on, the tagged lines are used and the continue at the end keeps them away
        // from the version 1 keys below.
        if (version > 1) {
            if (raw.Find("<CYCLE TYPE") >= 0) {
                texts();
                cycle_type = Record_IntInRange(CAtoi(q[0].GetString()), 0, kLastDrillType, 0);
            } else if (raw.Find("<CYCLE_COMMENT") >= 0) {
                texts();
                comment = q[0];
            } else if (raw.Find("<STOP BEFORE") >= 0) {
                texts();
                stop_before = CAtoi(q[0].GetString());
            } else if (raw.Find("<APPROACH DISTANCE") >= 0) {
                texts();
                approach_distance = q[0].GetString();
                // The distance type is taken from version 4 on; older records get 0, not the 1 of
                // a new page.
                approach_distance_type = version > 3 ? CAtoi(q[1].GetString()) : 0;
            } else if (raw.Find("<APPROACH_MOVES_ORDER") >= 0) {
                texts();
                approach_order = CAtoi(q[0].GetString());
                retract_order = CAtoi(q[1].GetString());
            } else if (phaseLine) {
                readPhase(false);
            } else if (raw.Find("<PHASE_CONTOURNAGE>") >= 0) {
                readPhase(true);
            } else if (endLine) {
                break;
            }
            continue;
        }
        if (StartsWith(K, "CYCLE TYPE")) {
            cycle_type = Record_IntInRange(CAtoi(V.GetString()), 0, kLastDrillType, 0);
        } else if (StartsWith(K, "TOOL NUMBER")) {
            DefUsi_LegacyToolNumber(CAtoi(V.GetString()));
            // Fetched again because the tool number line may have changed the definition's tool,
            // and the phases that follow compute their depth with it.
            tool = definition ? definition->GetTool() : nullptr;
        } else if (StartsWith(K, "FEEDRATE")) {
            if (std::strncmp(V.GetString(), "TOOL DEFAULT", 12) == 0) {
                DefUsi_LegacyFeedrate(true);
            } else if (definition) {
                // The work feed goes into the stored feed text, so the document keeps it.
                definition->cut_conditions.feeds[1] = V.GetString();
                definition->cut_conditions.feed_values[1] = CAtof(V.GetString());
                definition->use_tool_cut_condition = 0;
            }
        } else if (StartsWith(K, "COOLANT")) {
            DefUsi_LegacyCoolant(std::strncmp(V.GetString(), "TOOL DEFAULT", 12) == 0, CAtoi(V.GetString()));
        } else if (StartsWith(K, "STOP BEFORE")) {
            stop_before = CAtoi(V.GetString());
        } else if (StartsWith(K, "APPROACH DISTANCE")) {
            approach_distance = V.GetString();
        } else if (StartsWith(K, "STATE")) {
            // Callers that do not want the STATE value pass null, as Serialize does.
            if (state)
                *state = static_cast<BYTE>(CAtoi(V.GetString()));
        } else if (phaseLine) {
            readPhase(false);
        } else if (endLine) {
            break;
        }
    }
}
