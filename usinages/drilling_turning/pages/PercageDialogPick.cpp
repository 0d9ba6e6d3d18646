// The hole dialog's picking of positions in the drawing: the dialog hides while the user picks
// elements in the main window, the pick filter turns them into positions, and the positions
// join the list in the record's frame and the list's form.
#include <cmath>

#include "document/UsinagesDoc.h"
#include "drilling_turning/holes/HolePolar.h"
#include "drilling_turning/holes_dialog/HoleForms.h"
#include "drilling_turning/pages/PercageDialogWnd.h"
#include "drilling_turning/pages/PercagesPickPositions.h"
#include "frame/MainFrame.h"
#include "picking/Pick.h"
#include "picking/PickHolePositions.h"

namespace {

bool PickPositionsDone(DWORD)
{
    CPercageDialogWnd* w = CPercageDialogWnd::Active();
    return w ? w->OnPickPositionsDone() : true;
}

} // namespace

void CPercageDialogWnd::OnPickPositions()
{
    CUsinagesDoc* doc = Doc();
    CMainFrame* frame = GetMainFrame();
    if (!doc || !frame)
        return;
    if (doc->GetCurrentTool())
        doc->DeleteCurrentTool();
    m_Rec.ShowWindow(SW_HIDE);
    frame->UpdateWindow();
    doc->SetCurrentTool(new CPickHolePositions(doc));
    frame->EnableWindow(TRUE);
    frame->SetForegroundWindow();
    frame->SetCommandCallback(&PickPositionsDone);
}

bool CPercageDialogWnd::OnPickPositionsDone()
{
    CUsinagesDoc* doc = Doc();
    CMainFrame* frame = GetMainFrame();
    CPick* pick = doc ? dynamic_cast<CPick*>(doc->GetCurrentTool()) : nullptr;
    std::vector<CPosition> positions;
    bool accepted = false;
    // Ended by the bar's button too: the picked circles whole.
    if (auto* holes = dynamic_cast<CPickHolePositions*>(pick))
        holes->TakeWholeCircles();
    if (pick && !pick->GetPicked().IsEmpty()) {
        // The filter copies the picked records and ends the pick tool.
        CPercagesPickPositions filter(pick->GetPicked(), &m_Rec);
        if (filter.DoModal() == IDOK) {
            positions = filter.Result;
            accepted = true;
        }
    }
    if (doc && doc->GetCurrentTool())
        doc->DeleteCurrentTool();
    if (frame) {
        frame->SetCommandCallback(nullptr);
        frame->EnableWindow(FALSE);
    }
    m_Rec.ShowWindow(SW_SHOW);
    m_Rec.EnableWindow(TRUE);
    if (accepted)
        AddPickedPositions(positions);
    RefreshPreview();
    return true;
}

void CPercageDialogWnd::AddPickedPositions(const std::vector<CPosition>& positions)
{
    ReadControls();
    const CVector O(m_Rec.m_RefX.GetValue(), m_Rec.m_RefY.GetValue(), m_Rec.m_RefZ.GetValue());
    const double A = DegToRad(m_Rec.m_RefA.GetValue());
    const bool radial = m_Rec.IsRadial() != 0;
    m_RecordingFailed = false;
    if (!positions.empty() && BeginUndoStep())
        RecordFailed();
    for (const CPosition& src : positions) {
        const CVector d = src.point - O;
        CVector c(d.x * std::cos(A) + d.y * std::sin(A), -d.x * std::sin(A) + d.y * std::cos(A), d.z);
        c = radial ? CartesianToPolar(c) : Hole_FromCartesian(c, m_Rec.EntryForm, false);
        if (AddOrUpdatePosition(RowCount() + 1, 0, c.x, c.y, c.z, src.diameter, src.depth) == 0 &&
            !m_RecordingFailed && RecordAdded(*m_Rec.WorkPositions.GetTail()))
            RecordFailed();
    }
    if (m_RecordingFailed)
        ClearUndo(false);
    m_Rec.UpdateData(FALSE);
}
