// The profile sheet's window: the document it works on, its button layout, the pages' point
// picks with the sheet hidden, and the previews leaving the view when it closes.
#include "shapes/ProfilsPSheet.h"

#include "base/strtable.h"
#include "document/UsinagesDoc.h"
#include "frame/Graphic.h"
#include "frame/MainFrame.h"
#include "geometry/ElPick.h"
#include "geometry/Referentiel.h"
#include "picking/Pick.h"
#include "picking/PickPoint.h"
#include "shapes/ShapePages.h"
#include "shapes/pages/ShapePagesWnd.h"
#include "ui/WindowPlacement.h"

namespace {

CGeomPage* g_pickingPage = nullptr;  // the page whose point pick runs
CWnd* g_pickingSheet = nullptr;
// Filled by StartPointPick just before the sheet is hidden and applied by PagePointPicked before
// it is shown again, so the sheet returns where the user left it.
WINDOWPLACEMENT g_placement{};

// The frame's command callback while a page's pick runs. It brings the sheet back, reads the
// picked point, ends the tool and hands the result to the page; an ended pick without a record
// reaches the page as FALSE with the point p untouched.
bool PagePointPicked(DWORD)
{
    CGeomPage* page = g_pickingPage;
    CWnd* sheet = g_pickingSheet;
    // Both pointers are cleared before the page is called at the end, so a page that starts
    // another pick from OnPointPicked keeps its new state.
    g_pickingPage = nullptr;
    g_pickingSheet = nullptr;
    CMainFrame* frame = GetMainFrame();
    CUsinagesDoc* doc = frame ? frame->GetDoc() : nullptr;
    if (sheet && sheet->GetSafeHwnd()) {
        SetWindowPlacement(sheet, &g_placement);
        sheet->ShowWindow(SW_SHOW);
    }
    BOOL picked = FALSE;
    CVector p;
    CPick* pick = doc ? dynamic_cast<CPick*>(doc->GetCurrentTool()) : nullptr;
    if (pick && !pick->GetPicked().IsEmpty()) {
        ElPick* record = pick->GetPicked().GetTail();
        // The point is converted from the referential it was picked in to the document's current
        // one. This is done before DeleteCurrentTool, since the record is reached through the
        // tool.
        Ref2Ref_Point(record->GetPickPoint().GetPosition(), record->GetPickPoint().GetAttributes().GetReferential(),
                      doc->GetCurrentRef(), &p);
        picked = TRUE;
    }
    if (doc)
        doc->DeleteCurrentTool();
    if (frame) {
        frame->SetCommandCallback(nullptr);
        frame->EnableWindow(FALSE);
    }
    if (sheet && sheet->GetSafeHwnd())
        sheet->EnableWindow(TRUE);
    if (page)
        page->OnPointPicked(picked, p.x, p.y, p.z);
    return true;
}

} // namespace

// Returns without changing anything if the document, frame or sheet window is lacking. Otherwise
// it only starts the pick: the result comes later, through PagePointPicked.
void CGeomPage::StartPointPick(int target, DWORD flags, WORD prompt)
{
    CMainFrame* frame = GetMainFrame();
    CUsinagesDoc* doc = frame ? frame->GetDoc() : nullptr;
    CWnd* sheet = GetSheet();
    if (!doc || !frame || !sheet || !sheet->GetSafeHwnd())
        return;
    doc->DeleteCurrentTool();
    g_placement.length = sizeof g_placement;
    GetWindowPlacement(sheet, &g_placement);
    sheet->ShowWindow(SW_HIDE);
    frame->UpdateWindow();
    const WORD prompts[5] = {prompt, PICK_NO_PROMPT, PICK_NO_PROMPT, PICK_NO_PROMPT, PICK_NO_PROMPT};
    doc->SetCurrentTool(new CPickPoint(doc, flags, 1, 1, nullptr, prompts));
    pickTarget = target;
    g_pickingPage = this;
    g_pickingSheet = sheet;
    // The frame is enabled for the length of the pick so that the view takes clicks;
    // PagePointPicked disables it again for the modal sheet.
    frame->EnableWindow(TRUE);
    frame->SetForegroundWindow();
    frame->SetCommandCallback(&PagePointPicked);
}

BOOL CProfils_PSheet::OnInitDialog()
{
    const BOOL result = CPropertySheet::OnInitDialog();
    CMainFrame* frame = GetMainFrame();
    CUsinagesDoc* doc = frame ? frame->GetDoc() : nullptr;
    SetWindowText(LoadStringOrRegister(106, "Définition de contours Utilisateurs"));
    DeleteUserElements();
    m_Usi.document = doc;
    PlaceButtonsAtEdges(10);
    return result;
}

INT_PTR CProfils_PSheet::DoModal()
{
    const INT_PTR result = CPropertySheet::DoModal();
    // A pick still running when the sheet went (closed from outside) ends with it.
    if (g_pickingSheet == this) {
        g_pickingPage = nullptr;
        g_pickingSheet = nullptr;
        if (CMainFrame* frame = GetMainFrame()) {
            frame->SetCommandCallback(nullptr);
            if (CUsinagesDoc* doc = frame->GetDoc())
                doc->DeleteCurrentTool();
        }
    }
    if (dynamic_cast<CDlgPignons*>(m_Geom) || dynamic_cast<CDlgRectangRadial*>(m_Geom))
        ShapePreview_Clear();
    m_Usi.document = nullptr;
    return result;
}
