// The hole record while its dialog runs: the window part, the commit of the working positions,
// the check of the absolute safety heights and the order in which undo steps are walked.
#include <algorithm>
#include <cmath>

#include "drilling_turning/holes/Percage_dialog.h"
#include "drilling_turning/holes_dialog/HoleForms.h"
#include "tools/DefUsi.h"
#include "tools/DrillPhase.h"
#include "tools/HoleMillPhase.h"
#include "tools/Tool.h"

namespace {

PercageWindowMaker g_maker = nullptr;

// The tool from GetDbTool has priority over the one from GetTool. The result can be null, and
// callers must allow for it.
const CTool* DefinitionTool(const CDefUsi* def)
{
    if (!def)
        return nullptr;
    if (const CTool* t = def->GetDbTool())
        return t;
    return def->GetTool();
}

} // namespace

void SetPercageWindowMaker(PercageWindowMaker maker)
{
    g_maker = maker;
}

INT_PTR CPercage_dialog::DoModal()
{
    // The window part must exist before the base DoModal runs, because the overrides below forward
    // to it while the dialog is up. It is released once the loop ends, after which they fall back
    // to CUsiDialog.
    m_Committed = false;
    m_Window.reset(g_maker ? g_maker(*this) : nullptr);
    const INT_PTR result = CUsiDialog::DoModal();
    m_Window.reset();
    return result;
}

void CPercage_dialog::BuildTemplate(CDialogTemplate& t)
{
    if (m_Window)
        m_Window->BuildTemplate(t);
    else
        CUsiDialog::BuildTemplate(t);
}

void CPercage_dialog::DoDataExchange(CDataExchange* pDX)
{
    if (m_Window)
        m_Window->DoDataExchange(pDX);
    else
        CUsiDialog::DoDataExchange(pDX);
}

BOOL CPercage_dialog::OnInitDialog()
{
    return m_Window ? m_Window->OnInitDialog() : CUsiDialog::OnInitDialog();
}

void CPercage_dialog::RegisterHandlers(CHandlerTable& table)
{
    // The base handlers are registered in both cases; the window part adds its own to the table
    // and does not replace the call.
    CUsiDialog::RegisterHandlers(table);
    if (m_Window)
        m_Window->RegisterHandlers(table);
}

void CPercage_dialog::OnOK()
{
    if (m_Window)
        m_Window->OnOK();
    else
        CUsiDialog::OnOK();
}

void CPercage_dialog::OnCancel()
{
    if (m_Window)
        m_Window->OnCancel();
    else
        CUsiDialog::OnCancel();
}

BOOL CPercage_dialog::PreTranslateMessage(MSG* msg)
{
    // The window part sees the message first, and the base gets it when the window part did not
    // consume it.
    if (m_Window && m_Window->PreTranslateMessage(msg))
        return TRUE;
    return CUsiDialog::PreTranslateMessage(msg);
}

CVector CPercage_dialog::WorkCartesian(const CPosition& p) const
{
    return Hole_ToCartesian(p.point, EntryForm, Radial != 0);
}

void CPercage_dialog::CommitPositions()
{
    // Positions owns its elements, so they are deleted before the list is emptied. GetNext moves
    // pos on before the delete, which keeps the walk valid.
    for (POSITION pos = Positions.GetHeadPosition(); pos;)
        delete Positions.GetNext(pos);
    Positions.RemoveAll();
    for (POSITION pos = WorkPositions.GetHeadPosition(); pos;) {
        const CPosition* w = WorkPositions.GetNext(pos);
        // A fresh copy is stored, so the two lists never share an object, and the working entry
        // keeps the form in which it was typed.
        auto* p = new CPosition(*w);
        p->point = WorkCartesian(*w);
        Positions.AddTail(p);
    }
}

// Rotates the point about Z by m_RefA degrees, then shifts it by the reference origin. With an
// origin of (10, 0, 0) and an angle of 90, (5, 0, 2) lands on (10, 5, 2).
CVector CPercage_dialog::PlacePoint(const CVector& p) const
{
    const double a = DegToRad(m_RefA.GetValue());
    return CVector(m_RefX.GetValue() + p.x * std::cos(a) - p.y * std::sin(a),
                   m_RefY.GetValue() + p.x * std::sin(a) + p.y * std::cos(a), m_RefZ.GetValue() + p.z);
}

CSafetyCheck CPercage_dialog::CheckSafetyHeights() const
{
    CSafetyCheck c;
    const int n = static_cast<int>(m_DefUsiList.GetCount());
    // These extremes mean "nothing evaluated yet" and lose against the first real value in max or
    // min. CorrectSafetyHeights recognises an untouched top by its being below -1e11.
    c.top.assign(n, -1e12);
    c.depth.assign(n, 1e12);
    for (POSITION pos = Positions.GetHeadPosition(); pos;) {
        const CPosition* hole = Positions.GetNext(pos);
        // The value that the drilling path compares with an absolute approach.
        const CVector placed = PlacePoint(hole->point);
        // For a radial hole the height is the distance from the Z axis, otherwise it is Z.
        const double top = Radial ? std::hypot(placed.x, placed.y) : placed.z;
        c.maxTop = std::max(c.maxTop, top);
        int i = 0;
        for (POSITION d = m_DefUsiList.GetHeadPosition(); d; ++i) {
            const CDefUsi* def = m_DefUsiList.GetNext(d);
            const auto* cycle = def ? dynamic_cast<const CCycles_percages*>(def->cycle) : nullptr;
            if (!cycle)
                continue;
            const CTool* tool = DefinitionTool(def);
            // Outside the milling types the phase depths add up to one total, with the top at 0.
            // Without a tool the depth keeps its starting value.
            if (!CCycles_percages::IsMillType(cycle->cycle_type)) {
                c.top[i] = 0;
                if (!tool)
                    continue;
                double sum = 0;
                for (size_t k = 0; k < cycle->GetPhaseCount(); ++k)
                    sum += cycle->GetPhase(k)->GetDepth(tool, 0, 0);
                c.depth[i] = std::min(c.depth[i], sum);
            } else {
                if (cycle->GetPhaseCount() == 0)
                    c.top[i] = std::max(c.top[i], 0.0);
                for (size_t k = 0; k < cycle->GetPhaseCount(); ++k) {
                    const auto* m = dynamic_cast<const CCycles_percage_phases_mill*>(cycle->GetPhase(k));
                    if (!m)
                        continue;
                    // The formulas are evaluated for each hole, since their result may depend on
                    // it; the highest start and the lowest depth over all holes are kept.
                    c.top[i] = std::max(c.top[i], Drill_Eval_Formula(tool, hole, m->start_altitude));
                    c.depth[i] = std::min(c.depth[i], Drill_Eval_Formula(tool, hole, m->depth));
                }
            }
        }
    }
    // A separate pass, because maxTop is final only after the last hole. Cycles whose approach
    // distance type is 0 are not compared, and listed holds numbers counted from 1.
    int i = 0;
    for (POSITION d = m_DefUsiList.GetHeadPosition(); d; ++i) {
        const CDefUsi* def = m_DefUsiList.GetNext(d);
        const auto* cycle = def ? dynamic_cast<const CCycles_percages*>(def->cycle) : nullptr;
        if (cycle && cycle->approach_distance_type != 0 && cycle->approach_distance.GetValue() < c.maxTop)
            c.listed.push_back(i + 1);
    }
    return c;
}

void CPercage_dialog::CorrectSafetyHeights(const CSafetyCheck& c)
{
    // The numbers index m_DefUsiList, so the check must come from the same, unchanged list.
    for (int number : c.listed) {
        const int i = number - 1;
        POSITION d = m_DefUsiList.FindIndex(i);
        CDefUsi* def = d ? m_DefUsiList.GetAt(d) : nullptr;
        auto* cycle = def ? dynamic_cast<CCycles_percages*>(def->cycle) : nullptr;
        if (!cycle)
            continue;
        // Builds the new height from the highest hole, the cycle's top, the depth when negative,
        // and a clearance: maxTop 50, top 0, depth -20 and a rapid approach of 2 give 50 + 0 + 20
        // + 2 = 72.
        double h = c.maxTop + (c.top[i] > -1e11 ? c.top[i] : 0.0);
        if (c.depth[i] < 0)
            h -= c.depth[i];
        const CCycles_percage_phases* first = cycle->GetPhase(0);
        const double rapid = first ? first->GetRapidApproach() : 0.0;
        // With no first phase, or a rapid approach that is practically zero, a clearance of 2.0
        // converted to the tool units takes its place.
        if (!first || std::fabs(rapid) < 0.0005)
            h += ConvertUnits(0, Tool_GetToolUnits(), 2.0);
        else
            h += rapid;
        cycle->approach_distance.SetValue(h);
    }
}

// Orders the records so that each index is still right when its turn comes. Undoing additions goes
// from the highest index down, as removing 3 first would shift 4 and 5; undoing deletions
// reinserts from the lowest up. Redo uses the opposite orders. A step that starts with a
// modification is left alone, since no index moves.
void Hole_SortUndoStep(CUndoStep& step, bool undo)
{
    if (step.empty() || step.front()->kind == UndoRecord::MODIFIED)
        return;
    for (size_t p = 0; p < step.size(); ++p)
        for (size_t q = p + 1; q < step.size(); ++q) {
            const UndoRecord& a = *step[p];
            const UndoRecord& b = *step[q];
            const bool swap = undo ? (b.kind == UndoRecord::ADDED && a.index < b.index) ||
                                         (b.kind == UndoRecord::DELETED && b.index < a.index)
                                   : (b.kind == UndoRecord::ADDED && b.index < a.index) ||
                                         (b.kind == UndoRecord::DELETED && a.index < b.index);
            if (swap)
                std::swap(step[p], step[q]);
        }
}
