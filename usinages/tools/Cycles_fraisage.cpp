/*
 * Keeps the parameters of one milling cycle and gives them three outward forms: a one-line
 * description, a row of list cells and a text record in the document. Write emits the record in a
 * single layout, headed by its version; Read takes it line by line and lets the version met so far
 * decide how the following lines are understood. Keys are mostly found as substrings, so the order
 * of the tests in Read matters. A field added to the page normally needs a place in CopyFrom,
 * Write and Read together.
 */
#include "tools/Cycles_fraisage.h"

#include <cctype>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "base/CArchive.h"
#include "base/strtable.h"
#include "tools/MachiningDocument.h"
#include "expressions/ParamLine.h"
#include "expressions/NumberText.h"
#include "expressions/RecordReaders.h"
#include "expressions/RecordText.h"
#include "operations/OneUsinage.h"
#include "tools/DefUsi.h"
#include "tools/RecordValues.h"
#include "tools/Tool.h"

namespace {

// The ids follow one another in the order of the strategy numbers, because Strategy_Name finds a
// name by adding the number to IDS_STRATEGY_FIRST. Moving a row would give saved strategy numbers
// another name.
const StringTableRow kStrategyNames[] = {
    {29351, "Escargot"},
    {29352, "Escargot Sens Inverse"},
    {29353, "Treflage"},
    {29354, "Balayage"},
    {29355, "Surfacage"},
    {29356, "Piquage coins"},
    {29357, "Contournage"},
    {29358, "Suivi Trajectoire"},
    {29359, "Reprise d'Ebauche"},
    {29360, "Contournage d'Ilots"},
    {29361, "Contournage d'Ilots sens inverse"},
    {29362, "Balayage Plans Paralleles"},
    {29363, "Contournage de Surfaces"},
    {29364, "Suivi de trajectoire 3D"},
    {29365, "Contournage 3D"},
    {29366, "Chanfreinage / Rayonnage"},
    {29367, "VCarve"},
};

// Does its work once, at the first call of Strategy_Name. Each row is probed and registered by
// itself, so a program table that holds some of the ids still gets the others from here.
void RegisterStrategyNames()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    CString probe;
    // Tables registered by the program win over these.
    for (const StringTableRow& row : kStrategyNames)
        if (!AfxLoadString(row.id, probe))
            RegisterStringTable(&row, 1);
}

// The formats pad to a fixed width; trimming takes the blanks off again, so 2.5 through "%7.3f"
// becomes "2.500".
CString Trimmed(const char* format, double value)
{
    CString t;
    t.Format(format, value);
    t.Trim();
    return t;
}

// Four decimals when the tool units are not 0, three otherwise.
CString CoordFormat2()
{
    return Tool_GetToolUnits() != 0 ? CString("%9.4f") : CString("%9.3f");
}

// The first number of a value text, quotes and blanks before it skipped.
double FirstNumber(const CString& value)
{
    const char* p = value.GetString();
    while (*p == '"' || *p == ' ' || *p == '\t')
        ++p;
    return CAtof(p);
}

// The counterpart of FirstNumber for integers. Both have to skip quotes because Read wraps the
// values of records older than 4.0 in them.
int FirstInt(const CString& value)
{
    const char* p = value.GetString();
    while (*p == '"' || *p == ' ' || *p == '\t')
        ++p;
    return CAtoi(p);
}

// For keys that must open the line; the comparison is case-sensitive.
bool StartsWith(const CString& line, const char* key)
{
    return std::strncmp(line.GetString(), key, std::strlen(key)) == 0;
}

// Matches anywhere in the line, so a short key also matches inside a longer one: "PASS WIDTH" is
// found in "MAX PASS WIDTH".
bool Has(const CString& line, const char* key)
{
    return line.Find(key) >= 0;
}

} // namespace

// A number outside the list gives an empty string. The names are registered before the lookup,
// which may be their first use.
CString Strategy_Name(int strategy)
{
    RegisterStrategyNames();
    if (strategy < 0 || strategy >= STRATEGY_COUNT)
        return CString();
    return LoadString(static_cast<UINT>(IDS_STRATEGY_FIRST + strategy));
}

// Turns an overlap text into the distance between passes. A positive amount is taken off D, a
// negative one is the distance itself; with a percent sign the amount is a share of D - 2R. For D
// = 10 and R = 1 the share is of 8: "25%" gives 10 - 2 = 8, "-25%" gives 2, "3" gives 7 and "-3"
// gives 3.
double Overlap_To_Step(const char* text, const char* defaultText, double D, double R)
{
    // A null text counts as an empty one, and both give the full D, that is no overlap.
    CString t = text ? text : "";
    if (t.IsEmpty())
        return D;
    t.MakeLower();
    if (t.Find("auto") >= 0) {
        // The default is resolved with an empty default of its own, so a default that also says
        // "auto" goes one level deeper and ends there.
        const double s = Overlap_To_Step(defaultText ? defaultText : "", "", D, R);
        t.Format("%f", s);
    }
    const double P = CAtof(t.GetString());
    const bool percent = t.Find('%') >= 0;
    const double F = D - 2.0 * R;
    // When 2R uses up D, as with D = 10 and R = 5, nothing is left to take a share of, and
    // percentages refer to D: "25%" then gives 7.5.
    const double reference = F > 0.0005 ? F : D;
    if (P < 0.0)
        return percent ? std::fabs(P) * reference / 100.0 : std::fabs(P);
    return percent ? D - P * reference / 100.0 : D - P;
}

// Sets the defaults in layers, so the order of the blocks counts: values common to all, then those
// of the context, then those of strategy 7, and last those imposed by an owner with a swept
// section.
CCycles_fraisage::CCycles_fraisage(CWnd* parent, BYTE machiningContext, COneUsinage* owningOperation,
                                   double plungeX, double plungeY)
    : CCyclesUsi(IDD, parent), plunge_x(plungeX), plunge_y(plungeY), owner(owningOperation),
      context(machiningContext)
{
    side_offset.SetValue(0.0);
    island_offset.SetValue(0.0);
    contact_position = "";
    ramp_angle = "Auto";
    tolerance.SetValue(0.1);
    plunge_value.SetValue(0.0);
    plunge_length = "";
    retract_value = "";
    z_prof_pass = "";
    max_angle = "";
    // UNSET coordinates mean that no point was chosen; Write then leaves the point's line out of
    // the record.
    entry_point.Set(UNSET, UNSET, UNSET);
    exit_point.Set(UNSET, UNSET, UNSET);
    strategy = 0;

    // Every context but the pocket starts on strategy 7, which also brings in the next block; a
    // pocket keeps strategy 0.
    if (context != CONTEXT_POCKET) {
        strategy = 7;
        plunge_position = 1;
        exit_type = 1;
        if (context == CONTEXT_ENGRAVING_SYSTEM || context == CONTEXT_PROFILE)
            island_geometry = 1;
    }
    if (strategy == 7) {
        plunge_position = 1;
        retract_position = 1;
    }
    // Applies in any context: a pocket page with such an owner keeps strategy 0 but still gets
    // these three values.
    if (owner && owner->sweptSection) {
        island_geometry = 1;
        plunge_position = 1;
        exit_type = 1;
    }
}

CCycles_fraisage::~CCycles_fraisage() { ReleaseWindowState(); }

// The copy has no parent window and no owner. The context passed here is provisional, as CopyFrom
// replaces it with that of this page.
CCyclesUsi* CCycles_fraisage::Clone() const
{
    CCycles_fraisage* page = new CCycles_fraisage(nullptr, CONTEXT_POCKET, nullptr, 0.0, 0.0);
    page->CopyFrom(*this);
    return page;
}

// A page of another kind gives just the base part, strategy and comment. Clone relies on this
// list, so a field missing from it is lost in each copy.
void CCycles_fraisage::CopyFrom(const CCyclesUsi& otherPage)
{
    if (&otherPage == this)
        return;
    CCyclesUsi::CopyFrom(otherPage);
    const CCycles_fraisage* o = dynamic_cast<const CCycles_fraisage*>(&otherPage);
    if (!o)
        return;
    // The owner is not taken from the other page: this page stays tied to its own operation.
    COneUsinage* keptOwner = owner;
    side_offset = o->side_offset;
    island_offset = o->island_offset;
    contact_position = o->contact_position;
    depth_offset = o->depth_offset;
    contour_number = o->contour_number;
    z_pass_number = o->z_pass_number;
    plunge_x = o->plunge_x;
    plunge_y = o->plunge_y;
    plunge_z = o->plunge_z;
    entry_corrector_distance = o->entry_corrector_distance;
    entry_shift_distance = o->entry_shift_distance;
    entry_radius = o->entry_radius;
    exit_corrector_distance = o->exit_corrector_distance;
    exit_shift_distance = o->exit_shift_distance;
    exit_radius = o->exit_radius;
    corrector = o->corrector;
    inc_plunge = o->inc_plunge;
    island_geometry = o->island_geometry;
    plunge_position = o->plunge_position;
    overlap = o->overlap;
    plunge_type = o->plunge_type;
    ramp_angle = o->ramp_angle;
    tolerance = o->tolerance;
    plunge_value = o->plunge_value;
    plunge_length = o->plunge_length;
    retract_value = o->retract_value;
    plunge_shape = o->plunge_shape;
    retract_shape = o->retract_shape;
    retract_type = o->retract_type;
    old_plunge_value = o->old_plunge_value;
    smoothing_radius = o->smoothing_radius;
    entry_type = o->entry_type;
    retract_x = o->retract_x;
    retract_y = o->retract_y;
    exit_type = o->exit_type;
    retract_position = o->retract_position;
    sens = o->sens;
    z_prof_pass = o->z_prof_pass;
    prof_pass_type = o->prof_pass_type;
    corner_type = o->corner_type;
    max_angle = o->max_angle;
    feed_modulation = o->feed_modulation;
    tabs_on = o->tabs_on;
    z_priority = o->z_priority;
    lock_on = o->lock_on;
    entry_point = o->entry_point;
    exit_point = o->exit_point;
    island_groups = o->island_groups;
    levels = o->levels;
    context = o->context;
    owner = keptOwner;
}

// Replaces each island group number through the document's two parallel arrays, old number to new.
// A number not found among the old ones stays as it is, and without a document or a renumbering
// nothing changes.
void CCycles_fraisage::RemapGroups()
{
    CMachiningDocument* doc = GetMachiningDocument();
    if (!doc)
        return;
    const int* oldGroups = nullptr;
    const int* newGroups = nullptr;
    const int count = doc->GetGroupRenumbering(&oldGroups, &newGroups);
    if (count <= 0 || !oldGroups || !newGroups)
        return;
    for (int& g : island_groups) {
        for (int i = 0; i < count; ++i) {
            if (oldGroups[i] == g) {
                g = newGroups[i];
                // Stops at the first match so that a number is replaced once. With 1 to 2 and 2 to
                // 3, group 1 becomes 2; going on would find that 2 and make it 3.
                break;
            }
        }
    }
}

CString CCycles_fraisage::GetDescription(int markFlag, int toolNumber)
{
    const CString coord = Tool_GetCoordFormat();
    CString d;
    if (markFlag == 1)
        d = "XX ";
    d += comment.IsEmpty() ? Strategy_Name(strategy) : comment;
    d += " X" + Trimmed(coord, plunge_x);
    d += " Y" + Trimmed(coord, plunge_y);
    d += " Z" + Trimmed(coord, plunge_z);
    CString passes;
    // Pass types 0 and 1 show the depth per pass, type 2 the number of passes and type 3 the
    // number of listed levels. Strategy 4 shows its pass number whatever the type, except type 3.
    // A depth of 2.5 reads " PfP:2.50".
    if (strategy != 4 || prof_pass_type == 3) {
        // Here a pass number of 0 is shown as 1, whereas strategy 4 below shows the stored number
        // unchanged.
        if (prof_pass_type == 0 || prof_pass_type == 1)
            passes = " PfP:" + Trimmed("%6.2f", z_prof_pass.value);
        else if (prof_pass_type == 2)
            passes.Format(" NbP:%d", z_pass_number == 0 ? 1 : z_pass_number);
        else if (prof_pass_type == 3)
            passes.Format(" NbP:%d", static_cast<int>(levels.size()));
    } else {
        passes.Format(" NbP:%d", z_pass_number);
    }
    d += passes;
    d += " ZOf" + Trimmed("%7.3f", depth_offset);
    d += " Of" + Trimmed("%7.3f", side_offset.value);
    CString t;
    t.Format(" T%d", toolNumber);
    d += t;
    return d;
}

void CCycles_fraisage::FillListRow(CDefinitionListCells& list, const CTool* tool, int row)
{
    const CString coord = Tool_GetCoordFormat();
    list.SetItemText(row, 0, Strategy_Name(strategy));
    list.SetItemText(row, 1, Trimmed(coord, plunge_x));
    list.SetItemText(row, 2, Trimmed(coord, plunge_y));
    list.SetItemText(row, 3, Trimmed(coord, plunge_z));
    // The cell holds a count, so the types defined by a depth per pass show 1, where the
    // description gives the depth.
    int passes = 1;
    if (strategy == 4 && prof_pass_type != 3)
        passes = z_pass_number;
    else if (prof_pass_type == 2)
        passes = z_pass_number < 1 ? 1 : z_pass_number;
    else if (prof_pass_type == 3)
        passes = static_cast<int>(levels.size());
    CString t;
    t.Format("%d", passes);
    list.SetItemText(row, 4, t);
    list.SetItemText(row, 5, Trimmed("%7.3f", depth_offset));
    list.SetItemText(row, 6, Trimmed("%7.3f", side_offset.value));
    // Without a tool the three texts stay empty but are still written, so the cells do not keep an
    // earlier content.
    CString typeName, diameter, pocket;
    if (tool) {
        Tool_Type_Name(typeName, *tool);
        typeName.Trim();
        diameter = Trimmed(CoordFormat2(), tool->GetDiameter());
        pocket = tool->poc_num.text;
        pocket.Trim();
    }
    list.SetItemText(row, 7, typeName);
    list.SetItemText(row, 8, diameter);
    list.SetItemText(row, 9, pocket);
}

// The archive's direction picks the half to run. `state` matters when reading alone and may be
// null.
void CCycles_fraisage::SerializeParams(CArchive& ar, BYTE* state)
{
    if (ar.IsStoring())
        Write(ar);
    else
        Read(ar, state);
}

// Read takes most multi-value lines by position, not by name, so the order of the values within a
// line is part of the format. A new value goes at the end of its line, with a higher version that
// Read can test.
void CCycles_fraisage::Write(CArchive& ar) const
{
    auto text = [](const CString& s) { return Record_EncodeText(s); };
    CString l;
    ar.WriteString(" <cycle_params>\n");
    // Has to come before the parameters: Read assumes 1.0 until it meets this line and would treat
    // what precedes it as an old layout.
    ar.WriteString(" <VERSION = 7.5 />\n");
    // The strategy name after the # is there for a human reader; Read takes the two numbers alone.
    l.Format("  <CYCLE TYPE = \"%d\" sens = \"%d\" #%s />\n", strategy, sens, Strategy_Name(strategy).GetString());
    ar.WriteString(l);
    l.Format("  <CYCLE_COMMENT COMM= \"%s\" />\n", text(comment).GetString());
    ar.WriteString(l);
    l.Format("  <TOLERANCE = \"%s\" />\n", text(tolerance.text).GetString());
    ar.WriteString(l);
    l.Format("  <ISLAND GEOMETRY = \"%d\" />\n", island_geometry);
    ar.WriteString(l);
    // The two offsets are written as their texts and the angle as its numeric value. Read expects
    // the six values in this order.
    l.Format("  <CONTOUR_NUMBER = \"%f\" OFFSET = \"%s\" CORNER_TYPE=\"%d\" MAX_ANGLE=\"%f\" OFFSET2=\"%s\" "
             "LOCK_ON=\"%d\"/>\n",
             contour_number, text(side_offset.text).GetString(), corner_type, max_angle.value,
             text(island_offset.text).GetString(), lock_on);
    ar.WriteString(l);
    l.Format("  <CORRECTOR ON = \"%d\" FEED_MODULATION=\"%d\" TABS_STATE=\"%d\", Z_PRIORITY=\"%d\"/>\n", corrector,
             feed_modulation, tabs_on, z_priority);
    ar.WriteString(l);
    l.Format("  <DEPTH OFFSET = \"%f\" />\n", depth_offset);
    ar.WriteString(l);
    l.Format("  <ENTRY TYPE = \"%d\" CORRECTOR_DISTANCE = \"%f\" SHIFT_DISTANCE = \"%f\" RADIUS = \"%f\" />\n",
             entry_type, entry_corrector_distance, entry_shift_distance, entry_radius);
    ar.WriteString(l);
    // One coordinate at UNSET is enough to drop the line. A new page that reads such a record
    // keeps the UNSET point of its constructor.
    if (entry_point.x < UNSET && entry_point.y < UNSET && entry_point.z < UNSET) {
        l.Format("  <entry_point x=\"%15.6f\" y=\"%15.6f\" z=\"%15.6f\"/>\n", entry_point.x, entry_point.y,
                 entry_point.z);
        ar.WriteString(l);
    }
    l.Format("  <EXIT TYPE = \"%d\" CORRECTOR_DISTANCE = \"%f\" SHIFT_DISTANCE = \"%f\" RADIUS = \"%f\" />\n",
             exit_type, exit_corrector_distance, exit_shift_distance, exit_radius);
    ar.WriteString(l);
    if (exit_point.x < UNSET && exit_point.y < UNSET && exit_point.z < UNSET) {
        l.Format("  <exit_point x=\"%15.6f\" y=\"%15.6f\" z=\"%15.6f\"/>\n", exit_point.x, exit_point.y,
                 exit_point.z);
        ar.WriteString(l);
    }
    l.Format("  <OVERLAP = \"%s\", SMOTHING_RADIUS=\"%f\"/>\n", text(overlap).GetString(), smoothing_radius);
    ar.WriteString(l);
    l.Format("  <INC PLUNGE = \"%f\" />\n", inc_plunge);
    ar.WriteString(l);
    l.Format("  <PROF PASS TYPE = \"%d\" />\n", prof_pass_type);
    ar.WriteString(l);
    l.Format("  <Z PASS NUMBER = \"%d\" />\n", z_pass_number);
    ar.WriteString(l);
    l.Format("  <Z PROF PASS = \"%s\" />\n", text(z_prof_pass.text).GetString());
    ar.WriteString(l);
    // The contact position is recorded for strategy 15 alone; records of other strategies do not
    // carry it.
    if (strategy == 15) {
        l.Format("  <POS_PT_CONTACT = \"%s\" />\n", text(contact_position.text).GetString());
        ar.WriteString(l);
    }
    const size_t n = levels.size();
    // Ten levels go on a line, the size of the array Read fills from each. 23 levels give _1 with
    // entries 0 to 9, _2 with 10 to 19 and _3 with 20 to 22; the numbering of the entries runs on
    // across lines.
    for (size_t first = 0, k = 1; first < n; first += 10, ++k) {
        const size_t last = first + 10 < n ? first + 10 : n;
        CString line;
        line.Format("  <Z LEVELS_%d ", static_cast<int>(k));
        for (size_t i = first; i < last; ++i)
            line.AppendFormat(i + 1 < last ? "%d=\"%f\"," : "%d=\"%f\"/>\n", static_cast<int>(i), levels[i]);
        ar.WriteString(line);
    }
    l.Format("  <zplunge POS = \"%d\" X=\"%f\" Y=\"%f\" Z=\"%f\" TYPE=\"%d\" RAMPEANG=\"%s\" VALUE=\"%s\" "
             "ANGATTK=\"%s\" SHAPE=\"%d\"/>\n",
             plunge_position, plunge_x, plunge_y, plunge_z, plunge_type, text(ramp_angle.text).GetString(),
             text(plunge_value.text).GetString(), text(plunge_length.text).GetString(), plunge_shape);
    ar.WriteString(l);
    // TYPE appears twice: the first is the retract position, the second the retract type. Reading
    // by position keeps them apart.
    l.Format("  <zretract TYPE = \"%d\" X=\"%f\" Y=\"%f\" TYPE=\"%d\" VALUE=\"%s\" SHAPE=\"%d\"/>\n",
             retract_position, retract_x, retract_y, retract_type, text(retract_value.text).GetString(),
             retract_shape);
    ar.WriteString(l);
    if (!island_groups.empty()) {
        CString line = "  <ISLAND LIST =\"";
        for (int g : island_groups)
            line.AppendFormat(" %d", g);
        line += "\">\n";
        ar.WriteString(line);
        ar.WriteString("  </ISLAND LIST>\n");
    }
    ar.WriteString(" </cycle_params>\n");
}

// Takes one record from the archive, up to its end mark or the end of the text. Unknown lines are
// skipped, and a parameter without a line mostly keeps the value it had, so the starting state of
// the page shows through.
void CCycles_fraisage::Read(CArchive& ar, BYTE* state)
{
    double version = 1.0;
    // Remembers that the greatest pass width was asked for, so that a PASS WIDTH line that follows
    // does not replace the overlap.
    bool maxPassWidth = false;
    CString raw, L, V;
    while (ar.ReadString(raw)) {
        if (!Split_Param_Line(raw, L, V))
            continue;
        // Older records are brought to the quoted form here. This includes the VERSION line
        // itself, since the version is still 1.0 when it arrives.
        if (version < 4.0)
            V = "\"" + V + "\"";

        // The comment is taken as written, before the "#" and comma rules.
        if (raw.Find("CYCLE_COMMENT") >= 0) {
            CString c;
            Read_Quoted(raw, c);
            comment = Record_DecodeText(c);
            // Going straight to the next line keeps words inside the comment, such as EXIT or
            // OVERLAP, from being taken for keys.
            continue;
        }
        CString q[10];
        // Splits the line into its texts and returns how many there were. The branches compare
        // that count before each use, so a shorter line leaves the remaining fields alone.
        auto quoted = [&]() { return Read_Record_Texts(raw, L, q, 10); };
        auto valueText = [&]() { return Read_Record_Value_Text(raw, V); };

        if (Has(L, "VERSION")) {
            version = FirstNumber(V);
        } else if (Has(L, "CYCLE TYPE")) {
            // Records without a TOLERANCE line end up with 0.1. The reset needs to come before
            // that line, and Write keeps this order.
            tolerance.SetValue(0.1);
            // Filled with the present values first, so a number missing from the line changes
            // nothing.
            int v[2] = {strategy, sens};
            if (version >= 2.2) {
                Read_Ints(L, v);
                strategy = Record_IntInRange(v[0], 0, STRATEGY_COUNT - 1, 0);
                sens = v[1];
            } else {
                if (version >= 2.1)
                    Read_Ints(L, v);
                else
                    v[0] = FirstInt(V);
                // An index outside the strategy list reads as the first strategy.
                int s = Record_IntInRange(v[0], 0, STRATEGY_COUNT - 1, 0);
                // Brings the numbering of the oldest records up to that of version 1.4. In a 1.2
                // record a stored 4 becomes 5 here and 6 in the next step; a stored 0 stays 0.
                if (version < 1.3 && s > 2)
                    ++s;
                if (version < 1.4 && s != 0)
                    ++s;
                // Before 2.2 a direction was part of the strategy number: 6 and 7 are now strategy
                // 6 with sens 1 and 0, 8 and 9 are strategy 7 likewise, and from 10 on the number
                // drops by two. The direction must be taken before the numbers are folded
                // together.
                sens = (s == 6 || s == 8) ? 1 : 0;
                if (s > 8)
                    s -= 2;
                else if (s == 7 || s == 8)
                    s -= 1;
                strategy = s;
            }
        } else if (Has(L, "TOLERANCE")) {
            if (quoted() > 0)
                tolerance = q[0].GetString();
        } else if (Has(L, "TOOL NUMBER")) {
            // The tool, feed rate and coolant lines are handed to the DefUsi functions; no field
            // of this page takes them.
            DefUsi_LegacyToolNumber(FirstInt(V));
        } else if (Has(L, "FEEDRATE")) {
            DefUsi_LegacyFeedrate(Has(V, "TOOL DEFAULT"));
        } else if (Has(L, "COOLANT")) {
            DefUsi_LegacyCoolant(Has(V, "TOOL DEFAULT"), FirstInt(V));
        } else if (StartsWith(L, "STATE")) {
            // The key is tested as a prefix because the CORRECTOR line contains TABS_STATE. A null
            // `state` skips the value.
            if (state)
                *state = static_cast<BYTE>(FirstInt(V));
        } else if (StartsWith(L, "CYCLE END") || StartsWith(L, "</CYCLE>") || StartsWith(L, "</cycle_params>")) {
            // Leaves whatever follows the record in the archive for the caller.
            break;
        } else if (Has(L, "ISLAND GEOMETRY")) {
            island_geometry = FirstInt(V);
        } else if (Has(L, "CONTOUR_NUMBER")) {
            const int n = quoted();
            // The number is kept as a double but without its fraction: 2.9 reads as 2.
            if (n > 0)
                contour_number = std::trunc(CAtof(q[0].GetString()));
            if (n > 1) {
                CString s = q[1];
                // Zeros are taken off only after a decimal point, so "10" stays "10". "1.500000"
                // becomes "1.5", and "2.000000" becomes "2." and then "2".
                if (s.Find('.') >= 0)
                    s.TrimRight('0');
                s.TrimRight('.');
                side_offset = s.GetString();
            }
            if (version > 4.0) {
                if (n > 2)
                    corner_type = CAtoi(q[2].GetString());
                if (n > 3)
                    max_angle = q[3].GetString();
            }
            // Records up to 7.3 have no offset for the islands: they use the side offset just
            // read, with the lock on. Later ones overwrite both below.
            lock_on = 1;
            island_offset = side_offset;
            if (version > 7.3) {
                if (n > 4)
                    island_offset = q[4].GetString();
                if (n > 5)
                    lock_on = CAtoi(q[5].GetString());
            }
        } else if (Has(L, "CONTOUR NUMBER")) {
            contour_number = FirstNumber(V);
        } else if (Has(L, "CONTOUR OFFSET")) {
            side_offset.SetValue(FirstNumber(V));
        } else if (Has(L, "CORRECTOR ON")) {
            int v[4] = {corrector, 0, 0, 0};
            const int n = Read_Ints(L, v);
            if (n > 0)
                corrector = v[0];
            // Each flag counts from the version that the test names, and reads as 0 before it. A
            // 6.0 record gives the feed modulation, while tabs and Z priority are set to 0.
            feed_modulation = (version >= 6.0 && n > 1) ? v[1] : 0;
            tabs_on = (version > 7.1 && n > 2) ? v[2] : 0;
            z_priority = (version > 7.4 && n > 3) ? v[3] : 0;
        } else if (Has(L, "DEPTH OFFSET")) {
            depth_offset = FirstNumber(V);
        } else if (Has(L, "PLUNGE ON PROFILE")) {
            if (FirstInt(V) != 0) {
                plunge_position = 1;
                plunge_x = 0.0;
            } else {
                plunge_position = 0;
            }
        } else if (version >= 2.0 && Has(L, "ENTRY")) {
            // From 2.0 on the four entry values share one line; older records have a line for
            // each, handled further down. The lowercase <entry_point line does not match this
            // uppercase key.
            double v[4] = {static_cast<double>(entry_type), entry_corrector_distance, entry_shift_distance,
                           entry_radius};
            Read_Doubles(L, v);
            // A type other than 0 or 1 reads as 0.
            entry_type = Record_IntInRange(v[0], 0, 1, 0);
            entry_corrector_distance = v[1];
            entry_shift_distance = v[2];
            entry_radius = v[3];
        } else if (version < 2.0 && Has(L, "ENTRY TYPE")) {
            entry_type = Record_IntInRange(FirstInt(V), 0, 1, 0);
        } else if (version < 2.0 && Has(L, "ENTRY CORRECTOR DISTANCE")) {
            entry_corrector_distance = FirstNumber(V);
        } else if (version < 2.0 && Has(L, "ENTRY SHIFT DISTANCE")) {
            entry_shift_distance = FirstNumber(V);
        } else if (version < 2.0 && Has(L, "ENTRY RADIUS")) {
            entry_radius = FirstNumber(V);
        } else if (StartsWith(L, "<entry_point")) {
            // Starting from the point's present coordinates leaves a coordinate that the line
            // lacks as it was.
            double v[3] = {entry_point.x, entry_point.y, entry_point.z};
            Read_Doubles(L, v);
            entry_point.Set(v[0], v[1], v[2]);
        } else if (version >= 2.0 && Has(L, "EXIT")) {
            double v[4] = {static_cast<double>(exit_type), exit_corrector_distance, exit_shift_distance,
                           exit_radius};
            Read_Doubles(L, v);
            exit_type = Record_IntInRange(v[0], 0, 1, 0);
            exit_corrector_distance = v[1];
            exit_shift_distance = v[2];
            exit_radius = v[3];
        } else if (version < 2.0 && Has(L, "EXIT TYPE")) {
            exit_type = Record_IntInRange(FirstInt(V), 0, 1, 0);
        } else if (version < 2.0 && Has(L, "EXIT CORRECTOR DISTANCE")) {
            exit_corrector_distance = FirstNumber(V);
        } else if (version < 2.0 && Has(L, "EXIT SHIFT DISTANCE")) {
            exit_shift_distance = FirstNumber(V);
        } else if (version < 2.0 && Has(L, "EXIT RADIUS")) {
            exit_radius = FirstNumber(V);
        } else if (StartsWith(L, "<exit_point")) {
            double v[3] = {exit_point.x, exit_point.y, exit_point.z};
            Read_Doubles(L, v);
            exit_point.Set(v[0], v[1], v[2]);
        } else if (Has(L, "RUN ON PROFILE")) {
            // Moves the strategy read earlier by two, for instance from 3 to 5, so the CYCLE TYPE
            // line must come first. A result outside the list leaves the strategy unchanged.
            if (FirstInt(V) == 1)
                strategy = Record_IntInRange(strategy + 2, 0, STRATEGY_COUNT - 1, strategy);
        } else if (Has(L, "MAX PASS WIDTH")) {
            // This key is tested before PASS WIDTH, which it contains; in the other order this
            // line would be read as a width.
            if (FirstInt(V) == 1) {
                overlap = "1%";
                maxPassWidth = true;
            }
        } else if (Has(L, "INC PLUNGE")) {
            inc_plunge = FirstNumber(V);
        } else if (Has(L, "PROF PASS TYPE")) {
            prof_pass_type = FirstInt(V);
            // Types before 7.0 were numbered one lower: a stored 1 becomes 2. The greatest int is
            // left alone, as adding to it would overflow.
            if (version < 7.0 && prof_pass_type < INT_MAX)
                ++prof_pass_type;
        } else if (Has(L, "Z PROF PASS")) {
            z_prof_pass = valueText().GetString();
        } else if (Has(L, "Z LEVELS_")) {
            double v[10];
            const int n = Read_Doubles(L, v);
            for (int i = 0; i < n; ++i)
                levels.push_back(v[i]);
        } else if (Has(L, "PASS WIDTH")) {
            if (!maxPassWidth) {
                const CTool* tool = DefUsi_EditedDbTool();
                // A width becomes the overlap that Overlap_To_Step turns back into it: a diameter
                // of 10 and a width of 6 give "4 mm", and 10 - 4 is 6 again. The overlap is
                // written as a whole number. Without an edited tool there is no diameter, and "1%"
                // is used.
                if (tool)
                    overlap.Format("%0.0f mm", tool->GetDiameter() - FirstNumber(V));
                else
                    overlap = "1%";
            }
        } else if (Has(L, "OVERLAP")) {
            // The smoothing radius joined this line in 2.2; for older records it is set to 0.
            if (version < 2.2) {
                overlap = valueText();
                smoothing_radius = 0.0;
            } else {
                const int n = quoted();
                if (n > 0)
                    overlap = q[0];
                if (n > 1)
                    smoothing_radius = CAtof(q[1].GetString());
            }
        } else if (Has(L, "Z PASS NUMBER")) {
            z_pass_number = FirstInt(V);
        } else if (Has(L, "PLUNGE TYPE")) {
            plunge_position = Record_IntInRange(FirstInt(V), 0, 2, 0);
        } else if (Has(L, "PLUNGE POINT X")) {
            plunge_x = FirstNumber(V);
        } else if (Has(L, "PLUNGE POINT Y")) {
            plunge_y = FirstNumber(V);
        } else if (Has(L, "PLUNGE POINT Z")) {
            plunge_z = FirstNumber(V);
        } else if (StartsWith(L, "<zretract")) {
            if (version >= 7.1) {
                const int n = quoted();
                if (n > 0)
                    retract_position = Record_IntInRange(CAtoi(q[0].GetString()), 0, 3, 3);
                if (n > 1)
                    retract_x = CAtof(q[1].GetString());
                if (n > 2)
                    retract_y = CAtof(q[2].GetString());
                if (n > 3)
                    retract_type = CAtoi(q[3].GetString());
                if (n > 4)
                    retract_value = q[4].GetString();
                if (n > 5)
                    retract_shape = CAtoi(q[5].GetString());
            } else {
                double v[3] = {static_cast<double>(retract_position), retract_x, retract_y};
                const int n = Read_Doubles(L, v);
                if (n > 0) {
                    retract_position = Record_IntInRange(v[0], 0, 3, 3);
                    // Position 2 in records older than 1.5 is what 3 stands for now.
                    if (version < 1.5 && retract_position == 2)
                        retract_position = 3;
                }
                retract_x = v[1];
                retract_y = v[2];
            }
        } else if (StartsWith(L, "<zplunge")) {
            if (version >= 7.1) {
                const int n = quoted();
                if (n > 0)
                    plunge_position = Record_IntInRange(CAtoi(q[0].GetString()), 0, 2, 0);
                if (n > 1)
                    plunge_x = CAtof(q[1].GetString());
                if (n > 2)
                    plunge_y = CAtof(q[2].GetString());
                if (n > 3)
                    plunge_z = CAtof(q[3].GetString());
                if (n > 4)
                    plunge_type = Record_IntInRange(CAtoi(q[4].GetString()), 0, 5, 0);
                if (n > 5)
                    ramp_angle = q[5].GetString();
                if (n > 6)
                    plunge_value = q[6].GetString();
                if (n > 7)
                    plunge_length = q[7].GetString();
                if (n > 8) {
                    // Any shape other than 0 and 1 reads as 0.
                    plunge_shape = CAtoi(q[8].GetString());
                    if (plunge_shape != 0 && plunge_shape != 1)
                        plunge_shape = 0;
                }
            } else {
                // The older line is read as plain numbers over the present values. The sixth one
                // is passed over: v[5] goes into no field.
                double v[8] = {static_cast<double>(plunge_position), plunge_x, plunge_y, plunge_z,
                               static_cast<double>(plunge_type), 0.0, plunge_value.value, old_plunge_value};
                const int n = Read_Doubles(L, v);
                plunge_position = Record_IntInRange(v[0], 0, 2, 0);
                plunge_x = v[1];
                plunge_y = v[2];
                plunge_z = v[3];
                plunge_type = Record_IntInRange(v[4], 0, 5, 0);
                // Type 2 of these records corresponds to type 4 today; the change comes after the
                // range check.
                if (plunge_type == 2)
                    plunge_type = 4;
                // Set only when the line has the value, so that otherwise the existing text of the
                // parameter is not replaced by its number.
                if (n > 6)
                    plunge_value.SetValue(v[6]);
                old_plunge_value = v[7];
            }
        } else if (StartsWith(L, "<ISLAND LIST =")) {
            // The numbers follow the opening quote of the list.
            const char* p = std::strchr(raw.GetString(), '"');
            if (p) {
                ++p;
                for (;;) {
                    while (*p == ' ')
                        ++p;
                    // The closing quote, or any other character that is neither blank nor digit,
                    // ends the list; " 3 12\"" gives 3 and 12.
                    if (!std::isdigit(static_cast<unsigned char>(*p)))
                        break;
                    long long g = 0;
                    while (std::isdigit(static_cast<unsigned char>(*p))) {
                        // Digits stop being added once INT_MAX is reached, which keeps the long
                        // long far from overflow however long the number is; the value is then
                        // stored as INT_MAX.
                        if (g < INT_MAX)
                            g = g * 10 + (*p - '0');
                        ++p;
                    }
                    island_groups.push_back(g > INT_MAX ? INT_MAX : static_cast<int>(g));
                }
            }
        } else if (Has(L, "</ISLAND LIST>")) {
            // nothing
        } else if (Has(L, "<POS_PT_CONTACT")) {
            contact_position = valueText().GetString();
        }
    }
}
