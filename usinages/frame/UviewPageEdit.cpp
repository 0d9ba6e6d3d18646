/*
 * Runs the property page that edits pending construction elements in a grid before they join the
 * geometry. The elements wait in the document's element tree: OK moves them to the geometry pool,
 * Cancel deletes them, and both close the page first. Points come from a pick tool that the page
 * makes current in the document, and the page relays the pick's messages to the grid. The open
 * page is known through a pointer held by CGraphic, which the page clears when it closes or is
 * destroyed. The update button switches between automatic and manual preview.
 */
#include "frame/UviewPageEdit.h"

#include <algorithm>

#include "base/strtable.h"
#include "document/UsinagesDoc.h"
#include "frame/Graphic.h"
#include "frame/MainFrame.h"
#include "frame/UsinagesView.h"
#include "operations/OneUsinage.h"
#include "picking/Pick.h"
#include "picking/ConstructionDone.h"
#include "picking/PickPoint.h"
#include "ui/DC.h"
#include "ui/ToolTip.h"

namespace {

// The texts are written in UTF-8, the windows take code page 1252.
CString EditPageText(const char* utf8) { return CString(Utf8ToCp1252(utf8).c_str()); }

// These handles are borrowed: the code here stores them and does not destroy them. They must be
// set before OnInitDialog runs to reach the buttons.
HICON g_editPageOkIcon = nullptr;
HICON g_editPageCancelIcon = nullptr;

// The pages' icons 645 and 646: two round arrows, plain (manual) or with a spark (automatic).
void PaintUpdateIcon(CDC& dc, int s, bool automatic)
{
    CPen pen;
    pen.CreatePen(PS_SOLID, 2, automatic ? RGB(0, 128, 0) : RGB(0, 0, 160));
    dc.SelectObject(&pen);
    dc.SelectStockObject(NULL_BRUSH);
    // Arc runs counter-clockwise by default from its start point to its end point. With s = 16 the
    // first goes from (13, 8) to (8, 3), the upper right quarter, and the second from (3, 8) to
    // (8, 13), the lower left one.
    dc.Arc(3, 3, s - 3, s - 3, s - 3, s / 2, s / 2, 3);
    dc.Arc(3, 3, s - 3, s - 3, 3, s / 2, s / 2, s - 3);
    // One short stroke at the end of each arc makes the arrow head: with s = 16, from (8, 3) to
    // (5, 1) and from (8, 13) to (11, 15).
    dc.MoveTo(s / 2, 3);
    dc.LineTo(s / 2 - 3, 1);
    dc.MoveTo(s / 2, s - 3);
    dc.LineTo(s / 2 + 3, s - 1);
    if (automatic) {
        CBrush spark(RGB(230, 170, 0));
        dc.SelectObject(&spark);
        const POINT bolt[] = {{s / 2 + 1, 4}, {s / 2 - 3, s / 2 + 1}, {s / 2, s / 2 + 1},
                              {s / 2 - 1, s - 4}, {s / 2 + 3, s / 2 - 1}, {s / 2, s / 2 - 1}};
        CPen thin;
        thin.CreatePen(PS_SOLID, 1, RGB(160, 110, 0));
        dc.SelectObject(&thin);
        dc.Polygon(bolt, 6);
    }
    dc.SelectStockObject(BLACK_PEN);
    dc.SelectStockObject(WHITE_BRUSH);
}

bool EditPageHasIcon(UINT id)
{
    // The icon is loaded just to see whether it exists, so the handle is destroyed at once.
    if (HICON h = LoadIconResource(id)) {
        DestroyIcon(h);
        return true;
    }
    return false;
}

// The icon resource, loaded once for the program's life.
HICON EditPageIcon(UINT id)
{
    static HICON manual = nullptr, automatic = nullptr;
    // Any id other than IDI_UPDATE_AUTO uses the manual slot. A failed load leaves the slot null,
    // and the next call tries again.
    HICON& slot = id == CUviewPageEdit::IDI_UPDATE_AUTO ? automatic : manual;
    if (!slot) {
        // Registration comes first so that the drawn icon is there to load when the program has
        // none under this id.
        RegisterEditPageResources();
        slot = LoadIconResource(id);
    }
    return slot;
}

CUsinages_View* EditPageSideView()
{
    CMainFrame* frame = GetMainFrame();
    return frame ? frame->GetSideView() : nullptr;
}

// The open edit page when the sheet shows it.
CUviewPageEdit* ShownEditPage()
{
    CUviewPageEdit* page = CGraphic::GetOpenEditPage();
    CUsinages_View* side = EditPageSideView();
    if (!page || !side || side->GetSheet().GetActivePage() != page)
        return nullptr;
    return page;
}

CDlgItem EditPageItem(const char* cls, UINT id, LPCTSTR text, DWORD style)
{
    CDlgItem it;
    it.className = cls;
    it.id = id;
    it.text = text;
    it.style = style | WS_VISIBLE;
    return it;
}

// Gives null as well when the current tool is not a CPick, so callers must test the result apart
// from the tool itself.
CPick* EditPageCurrentPick(CUsinagesDoc* doc)
{
    return doc ? dynamic_cast<CPick*>(doc->GetCurrentTool()) : nullptr;
}

}  // namespace

HICON CUviewPageEdit::UpdateIcon(UINT id) { return EditPageIcon(id); }

void UviewPageEdit_SetButtonIcons(HICON ok, HICON cancel)
{
    g_editPageOkIcon = ok;
    g_editPageCancelIcon = cancel;
}

// Draws and registers an icon only if none can be loaded under its id. An icon the program already
// has is kept, and a second call adds nothing.
void RegisterEditPageResources()
{
    if (!EditPageHasIcon(CUviewPageEdit::IDI_UPDATE_MANUAL))
        RegisterIconResource(nullptr, CUviewPageEdit::IDI_UPDATE_MANUAL, 16, 16,
                             [](CDC& dc, int w, int) { PaintUpdateIcon(dc, w, false); });
    if (!EditPageHasIcon(CUviewPageEdit::IDI_UPDATE_AUTO))
        RegisterIconResource(nullptr, CUviewPageEdit::IDI_UPDATE_AUTO, 16, 16,
                             [](CDC& dc, int w, int) { PaintUpdateIcon(dc, w, true); });
}

// Handles the end of a pick. With the page shown, a missing tool is reported to it as no
// selection, an empty pick is deleted along with the frame's callback, and a filled one is
// announced with GM_SETPOINTVALUE. With the page hidden, the result just tells whether a tool is
// current.
bool EditPagePickDone(DWORD)
{
    CUsinagesDoc* doc = CUviewPageEdit::Doc();
    CPick* pick = EditPageCurrentPick(doc);
    CUviewPageEdit* page = CGraphic::GetOpenEditPage();
    if (ShownEditPage()) {
        if (!doc || !doc->GetCurrentTool()) {
            if (page)
                page->SendMessage(GM_NOSELECTION, 0, 0);
            return true;
        }
        if (pick && pick->GetPicked().IsEmpty()) {
            doc->DeleteCurrentTool();
            if (CMainFrame* frame = GetMainFrame())
                frame->SetCommandCallback(nullptr);
            return true;
        }
        // SendMessage returns after the page has handled the message, so the current tool is read
        // again below rather than taken from before.
        page->SendMessage(GM_SETPOINTVALUE, 0, 0);
    }
    return doc && doc->GetCurrentTool();
}

CUviewPageEdit::CUviewPageEdit() : CPropertyPage(IDD)
{
    grid.SetBoolTexts(LoadStringOrRegister(333, "Oui"), LoadStringOrRegister(334, "Non"));
    grid.showExpandBoxes = false;
    // This must agree with the automatic icon that OnInitDialog puts on the button.
    autoUpdate = true;
}

CUviewPageEdit::~CUviewPageEdit()
{
    // The tooltip goes before the button it serves, and the cell editors are closed before the
    // grid's window that holds them.
    toolTip.reset();
    if (updateButton.m_hWnd)
        updateButton.DestroyWindow();
    if (grid.m_hWnd) {
        grid.CloseEditors();
        grid.DestroyWindow();
    }
    // Without this, EditPagePickDone could reach a destroyed page through the shared pointer.
    if (CGraphic::GetOpenEditPage() == this)
        CGraphic::SetOpenEditPage(nullptr);
}

CUsinagesDoc* CUviewPageEdit::Doc()
{
    CMainFrame* frame = GetMainFrame();
    return frame ? frame->GetDoc() : nullptr;
}

void CUviewPageEdit::RepaintView()
{
    if (CMainFrame* frame = GetMainFrame())
        frame->RedrawView();
}

void CUviewPageEdit::BuildTemplate(CDialogTemplate& t)
{
    // One row at the top (18 x 14 units each), the grid's place below it.
    t.PlacedByCode();
    t.UnitSize(140, 200);
    // This check box marks a place: OnInitDialog hides it and creates updateButton over its
    // rectangle with the same id.
    t.Place(EditPageItem("BUTTON", IDC_UPDATE, "Check1", BS_AUTOCHECKBOX | WS_TABSTOP), RECT{4, 4, 22, 18});
    t.Place(EditPageItem("BUTTON", IDCANCEL, "Annuler", BS_PUSHBUTTON | BS_FLAT | WS_TABSTOP),
            RECT{96, 4, 114, 18});
    t.Place(EditPageItem("BUTTON", IDOK, "OK", BS_DEFPUSHBUTTON | BS_FLAT | WS_TABSTOP),
            RECT{118, 4, 136, 18});
    t.Place(EditPageItem("STATIC", IDC_GRID, "", SS_LEFT), RECT{0, 24, 136, 196});
}

void CUviewPageEdit::DoDataExchange(CDataExchange* dx)
{
    CPropertyPage::DoDataExchange(dx);
    // Attaches the grid to the template's static control, which gives the grid the window that the
    // m_hWnd tests look for.
    DDX_Control(dx, IDC_GRID, grid);
}

BOOL CUviewPageEdit::PreTranslateMessage(MSG* msg)
{
    // The tooltip does not exist until OnInitDialog, while messages may pass here earlier.
    if (toolTip && toolTip->m_hWnd && msg)
        toolTip->RelayEvent(msg);
    return CPropertyPage::PreTranslateMessage(msg);
}

BOOL CUviewPageEdit::OnInitDialog()
{
    CPropertyPage::OnInitDialog();
    toolTip = std::make_unique<CToolTipCtrl>();
    toolTip->Create(this);
    toolTip->Activate(TRUE);
    auto* ok = dynamic_cast<CButton*>(GetDlgItem(IDOK));
    auto* cancel = dynamic_cast<CButton*>(GetDlgItem(IDCANCEL));
    // Without the application's icons the buttons keep their texts.
    if (ok && g_editPageOkIcon) {
        ok->ModifyStyle(0, BS_ICON);
        ok->SetIcon(g_editPageOkIcon);
    }
    if (cancel && g_editPageCancelIcon) {
        cancel->ModifyStyle(0, BS_ICON);
        cancel->SetIcon(g_editPageCancelIcon);
    }
    CWnd* check = GetDlgItem(IDC_UPDATE);
    if (auto* b = dynamic_cast<CButton*>(check))
        b->SetIcon(EditPageIcon(IDI_UPDATE_AUTO));
    if (ok)
        toolTip->AddTool(ok, EditPageText("Valide la fonction et ferme la fenêtre..."));
    if (cancel)
        toolTip->AddTool(cancel, EditPageText("Annule la fonction et ferme la fenêtre..."));
    if (check) {
        check->ModifyStyle(WS_VISIBLE, 0);
        check->ShowWindow(SW_HIDE);
        CRect r;
        check->GetWindowRect(&r);
        // The button is wider than the check box it covers: a box from 10 to 30 across becomes 8
        // to 57. The rectangle is in screen coordinates until ScreenToClient, and a child window
        // is created in client coordinates.
        r.InflateRect(2, 2);
        r.right += 25;
        ScreenToClient(&r);
        updateButton.Create("", 0x50018F40, r, this, IDC_UPDATE);
        updateButton.SetIcon(EditPageIcon(IDI_UPDATE_AUTO));
        toolTip->AddTool(&updateButton, EditPageText("Permet de choisir entre les mises à jour dynamiques ou manuelles..."));
    }
    // The menu belongs to the button object, so the count keeps the entries from being added twice
    // if the dialog is initialised again.
    if (updateButton.GetMenu().GetMenuItemCount() == 0) {
        updateButton.AddMenuItem(MF_STRING, ID_UPDATE_AUTO, EditPageText("Mise à jour auto"));
        updateButton.AddMenuItem(MF_STRING, ID_UPDATE_MANUAL, EditPageText("Mise à jour manuelle"));
    }
    grid.ResetContents();
    CUsinagesDoc* doc = Doc();
    FillGrid(&grid, doc ? doc->GetElemTree() : nullptr);
    grid.FitNameColumn();
    return TRUE;
}

void CUviewPageEdit::RegisterHandlers(CHandlerTable& table)
{
    CPropertyPage::RegisterHandlers(table);
    table.OnMessage(WM_CELL_EDITED, [](WPARAM, LPARAM) -> LRESULT { return 0; });
    table.OnMessage(GM_ITEMCHANGED, [this](WPARAM w, LPARAM l) { return OnGridItemChanged(w, l); });
    table.OnMessage(GM_SETPOINT, [this](WPARAM w, LPARAM l) { return OnPointPicked(w, l); });
    table.OnMessage(GM_SETPOINTVALUE, [this](WPARAM w, LPARAM l) { return OnPickEnded(w, l); });
    table.OnMessage(GM_NOSELECTION, [this](WPARAM w, LPARAM l) { return OnPickRequested(w, l); });
    table.OnMessage(GM_PICKPOINT, [this](WPARAM w, LPARAM l) { return BeginPointPick(w, l); });
    // These commands carry no data; the update button and its two menu entries each have their own
    // id.
    table.OnCommand(ID_END_POINT_PICK, [this]() { EndPointPick(); });
    table.OnCommand(IDC_UPDATE, [this]() { OnUpdateButton(); });
    table.OnCommand(ID_UPDATE_AUTO, [this]() { SetAutoUpdate(); });
    table.OnCommand(ID_UPDATE_MANUAL, [this]() { SetManualUpdate(); });
    table.OnNotify(NM_KILLFOCUS, IDC_GRID, [this](NMHDR* h, LRESULT* r) { OnGridKillFocus(h, r); });
    table.OnSize([this](UINT type, int cx, int cy) { LayoutButtons(type, cx, cy); });
}

void CUviewPageEdit::LayoutButtons(UINT, int cx, int cy)
{
    CWnd* ok = GetDlgItem(IDOK);
    CWnd* cancel = GetDlgItem(IDCANCEL);
    // A size message can arrive before the buttons have been created.
    if (!ok || !cancel)
        return;
    CRect o, c;
    ok->GetWindowRect(&o);
    cancel->GetWindowRect(&c);
    ScreenToClient(&o);
    ScreenToClient(&c);
    // The gap is measured from the present positions, so it survives repeated layouts. With cx =
    // 300, buttons 30 wide and a gap of 6, OK goes to 260 and Cancel to 224.
    const int gap = o.left - c.right;
    const int okLeft = cx - o.Width() - 10;
    ok->MoveWindow(okLeft, o.top, o.Width(), o.Height());
    cancel->MoveWindow(okLeft - gap - c.Width(), c.top, c.Width(), c.Height());
    if (grid.m_hWnd) {
        // The grid is as tall as its content plus 2, up to the space below the buttons. With cy =
        // 400 and o.bottom = 30 the limit is 355, so the grid, starting at 40, ends at 395 at the
        // latest.
        const int h = std::min(grid.GetContentHeight() + 2, cy - o.bottom - 15);
        grid.MoveWindow(0, o.bottom + 10, cx - 10, h);
    }
}

BOOL CUviewPageEdit::OnSetActive()
{
    CRect r;
    GetWindowRect(&r);
    // The layout is done again on activation because the height of the grid's content may have
    // changed since the last size message.
    LayoutButtons(0, r.Width(), r.Height());
    return TRUE;
}

LRESULT CUviewPageEdit::OnGridItemChanged(WPARAM, LPARAM)
{
    CUsinagesDoc* doc = Doc();
    if (ApplyGridChange(&grid, doc ? doc->GetElemTree() : nullptr))
        RepaintView();
    return 0;
}

LRESULT CUviewPageEdit::OnPointPicked(WPARAM point, LPARAM l)
{
    if (grid.m_hWnd)
        grid.SendMessage(GM_SETPOINT, point, l);
    return 0;
}

LRESULT CUviewPageEdit::OnPickEnded(WPARAM w, LPARAM l)
{
    if (grid.m_hWnd)
        grid.SendMessage(GM_SETPOINTVALUE, w, l);
    return 0;
}

LRESULT CUviewPageEdit::OnPickRequested(WPARAM w, LPARAM l)
{
    // The grid hands it back when nothing is selected: no loop between the two.
    static bool passing = false;
    if (grid.m_hWnd && !passing) {
        // The grid answers inside SendMessage, so a nested call finds the flag set and returns
        // without sending again.
        passing = true;
        grid.SendMessage(GM_NOSELECTION, w, l);
        passing = false;
    }
    return 0;
}

LRESULT CUviewPageEdit::BeginPointPick(WPARAM, LPARAM)
{
    CUsinagesDoc* doc = Doc();
    CMainFrame* frame = GetMainFrame();
    if (!doc)
        return 1;
    // The former tool is removed before the callback and the new pick are put in place. The pick
    // is handed to the document, and EndPointPick later deletes it through the document.
    doc->DeleteCurrentTool();
    if (frame)
        frame->SetCommandCallback(&EditPagePointDone);
    const WORD prompts[5] = {10000, 10001, 10003, PICK_NO_PROMPT, PICK_NO_PROMPT};
    doc->SetCurrentTool(new CPickPoint(doc, 0xCEFF, 1, 1, nullptr, prompts));
    return 1;
}

void CUviewPageEdit::EndPointPick()
{
    if (CUsinagesDoc* doc = Doc())
        doc->DeleteCurrentTool();
}

void CUviewPageEdit::OnUpdateButton()
{
    // A click on the button matters in manual mode alone, where it refreshes the preview on
    // demand.
    if (autoUpdate)
        return;
    UpdatePreview();
    RepaintView();
}

void CUviewPageEdit::SetAutoUpdate()
{
    // The icon is changed only when the mode really changes and the button has a window; the flag
    // is set in either case.
    if (!autoUpdate && updateButton.m_hWnd)
        updateButton.SetIcon(EditPageIcon(IDI_UPDATE_AUTO));
    autoUpdate = true;
}

void CUviewPageEdit::SetManualUpdate()
{
    if (autoUpdate && updateButton.m_hWnd)
        updateButton.SetIcon(EditPageIcon(IDI_UPDATE_MANUAL));
    autoUpdate = false;
}

void CUviewPageEdit::OnGridKillFocus(NMHDR*, LRESULT*)
{
    if (grid.m_hWnd)
        grid.ClearItemSelection();
}

// Takes the page off the screen for both OK and Cancel. The editors are closed first, while the
// grid still has its window, and the shared pointer is cleared before the page leaves the sheet.
void CUviewPageEdit::ClosePage()
{
    if (grid.m_hWnd)
        grid.CloseEditors();
    if (CGraphic::GetOpenEditPage() == this)
        CGraphic::SetOpenEditPage(nullptr);
    CUsinages_View* side = EditPageSideView();
    CUviewPSheet* sheet = side ? &side->GetSheet() : nullptr;
    if (sheet && sheet->GetPageIndex(this) >= 0) {
        sheet->RemovePage(this);
        sheet->SetActivePage(0);
        // The deletion is put off because OnOK and OnCancel are still running on this object and
        // call RepaintView after ClosePage returns.
        sheet->DeletePageLater(this);
    } else if (m_hWnd) {
        // A page that is in no sheet loses its window only; the object is left to its owner.
        DestroyWindow();
    }
}

void CUviewPageEdit::OnOK()
{
    CUsinagesDoc* doc = Doc();
    ClosePage();
    CGrElemTree* pending = doc ? doc->GetElemTree() : nullptr;
    if (pending && !pending->IsEmpty()) {
        COneUsinage* pool = doc->GetGeomPool();
        if (pool && pool->geometry) {
            // The pool's geometry takes over the element pointers. RemoveAll then empties the
            // pending tree without deleting them, whereas DeleteAll would destroy elements the
            // pool now holds.
            for (POSITION pos = pending->GetHeadPosition(); pos;)
                pool->geometry->AddTail(pending->GetNext(pos));
            pending->RemoveAll();
        } else {
            // With no geometry to receive them, the pending elements are deleted so that none is
            // left for the next edit.
            pending->DeleteAll();
        }
        doc->SetModifiedFlag(TRUE);
    }
    RepaintView();
}

void CUviewPageEdit::OnCancel()
{
    CUsinagesDoc* doc = Doc();
    ClosePage();
    // The pending elements are dropped and the document is not marked as modified. The repaint
    // follows so that they also disappear from the view.
    if (CGrElemTree* pending = doc ? doc->GetElemTree() : nullptr)
        pending->DeleteAll();
    RepaintView();
}
