// The dialog "Definition d'usinage" (template 361) of a machining definition: the cycle page,
// the tool page, the cutting conditions and the linking strategies on four tabs.
#include "tools/DefUsi.h"

#include <algorithm>

#include "base/msgbox.h"
#include "base/strtable.h"
#include "controls/TabPages.h"
#include "drilling_turning/holes_dialog/Transformation.h"
#include "operations/OneUsinage.h"
#include "operations/StrategyDlg.h"
#include "tools/CyclesUsi.h"
#include "tools/MachiningDocument.h"
#include "tools/ToolImages.h"
#include "tools/ToolList.h"
#include "tools/pages/CyclePictures.h"
#include "tools/pages/ToolDialogsFrame.h"
#include "tools/pages/ToolPagesStrings.h"
#include "tools/pages/ToolUsiCondCoupeDlg.h"
#include "tools/pages/ToolUsiDlg.h"
#include "tools/pages/ToolUsiParamsDlg.h"
#include "ui/GdiObjects.h"
#include "ui/Resources.h"

namespace {

// Another machining of the document uses the tool at index with its tool's conditions.
bool OtherUserOfTool(const CDefUsi* self, int index)
{
    // Without a document nobody else can be affected, so the answer is false and OnOK asks no
    // question.
    CMachiningDocument* doc = GetMachiningDocument();
    if (!doc)
        return false;
    CTypedPtrList<CPtrList, CDefUsi*> definitions;
    doc->GetDefinitions(definitions);
    for (POSITION pos = definitions.GetHeadPosition(); pos;) {
        // The comparison is by address, so this definition never counts as its own other user. A
        // definition whose flag is not 1 is passed over even with the same tool_index, because it
        // does not work with the tool's conditions.
        const CDefUsi* d = definitions.GetNext(pos);
        if (d != self && d->tool_index == index && d->use_tool_cut_condition == 1)
            return true;
    }
    return false;
}

} // namespace

void CDefUsi::BuildTemplate(CDialogTemplate& t)
{
    t.Caption("Definition d'usinage").Font("MS Sans Serif", 8).PlacedByCode();
    t.Style(WS_THICKFRAME | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX);
    // The tab control is only an empty host here. OnInitDialog subclasses it by IDC_TABS and
    // creates the pages as its children.
    CDlgItem tabs;
    tabs.className = WC_TABCONTROL;
    tabs.id = IDC_TABS;
    tabs.style = WS_TABSTOP;
    tabs.width = 720;
    tabs.height = MIN_HEIGHT - 90;
    t.Row().Add(tabs).Grow();
    t.Row().Button(IDCANCEL, "Annuler", BS_PUSHBUTTON | WS_TABSTOP, 80).Stretch()
        .Button(IDC_PREVIEW, "Aper\xE7u", BS_PUSHBUTTON | WS_TABSTOP, 80).DefButton(IDOK, "OK", 80);
}

// Runs both at the start of OnInitDialog and on WM_DESTROY. It can be called repeatedly because
// every pointer it deletes is reset to null. The cycle object only loses its window and is not
// deleted here, so it stays usable after the dialog closes.
void CDefUsi::DestroyPages()
{
    // Windows go before their C++ objects, while the objects can still handle the messages sent
    // during destruction. The casts give the list a single element type, which the braces need.
    for (CWnd* w : {static_cast<CWnd*>(m_pToolPage), static_cast<CWnd*>(m_pConditionsPage),
                    static_cast<CWnd*>(m_pStrategyPage)})
        if (w && w->m_hWnd)
            w->DestroyWindow();
    if (cycle && cycle->m_hWnd)
        cycle->DestroyWindow();
    delete m_pToolPage;
    delete m_pConditionsPage;
    delete m_pStrategyPage;
    m_pToolPage = nullptr;
    m_pConditionsPage = nullptr;
    m_pStrategyPage = nullptr;
    if (m_pTabs) {
        // The control itself belongs to the dialog, so it is only detached from the wrapper.
        // Deleting the wrapper while still subclassed would leave the control's messages going to
        // a dead object.
        if (m_pTabs->m_hWnd)
            m_pTabs->UnsubclassWindow();
        delete m_pTabs;
        m_pTabs = nullptr;
    }
    delete m_pImages;
    m_pImages = nullptr;
}

BOOL CDefUsi::OnInitDialog()
{
    CDialog::OnInitDialog();
    ToolPages_RegisterStrings();
    CyclePictures_Register();
    DestroyPages();
    RECT remembered;
    // An empty or inverted remembered rectangle is ignored and the window stays where it was
    // created.
    if (GetToolDialogsFrame().GetDialogRect(IDD, remembered) && remembered.right > remembered.left &&
        remembered.bottom > remembered.top)
        MoveWindow(&remembered);
    m_pImages = new CImageList;
    m_pImages->Create(16, 16, ILC_COLOR32 | ILC_MASK, 4, 1);
    for (UINT id : {UINT(IDI_TAB_PARAMS), UINT(IDI_TAB_DATABASE_DLG), UINT(IDI_TAB_CONDITIONS), UINT(IDI_TAB_TRANSITIONS)})
        if (HICON icon = LoadIconResource(id)) {
            // The image list keeps its own copy of the icon, so the handle is destroyed at once.
            m_pImages->Add(icon);
            DestroyIcon(icon);
        }
    m_pTabs = new CTabCtrlPages;
    // This must come before any page is created, since the pages take the tab control as their
    // parent window.
    m_pTabs->SubclassDlgItem(IDC_TABS, this);
    m_pTabs->SetImageList(m_pImages);
    // 1. The cycle page.
    if (cycle) {
        // The dialog id comes from the cycle object, so the kind of cycle decides which template
        // fills the first tab.
        const UINT id = static_cast<UINT>(cycle->GetDialogId());
        cycle->Create(id, m_pTabs);
        m_pTabs->AddPage(LoadString(IDS_TAB_PARAMETERS), 0, cycle, static_cast<int>(id));
        CRect r;
        cycle->GetClientRect(&r);
        m_nPageWidth = r.Width();
        m_nPageHeight = r.Height();
    }
    // 2. The tool page on the own tool.
    m_pToolPage = new CToolUsiDlg(tool);
    m_pToolPage->owner = this;
    m_pToolPage->mode = 1;
    m_pToolPage->Create(CToolUsiDlg::IDD, m_pTabs);
    m_pTabs->AddPage(LoadString(IDS_TAB_TOOL), 1, m_pToolPage, CToolUsiDlg::IDD);
    // Without a cycle page, the tool page supplies the width that fixes the dialog's width.
    if (!m_nPageWidth) {
        CRect r;
        m_pToolPage->GetClientRect(&r);
        m_nPageWidth = r.Width();
    }
    // 3. The definition's own conditions.
    m_pConditionsPage = new CToolUsiCondCoupeDlg;
    m_pConditionsPage->mode = 0;
    m_pConditionsPage->owner = this;
    // The flag, the record and the tool are handed over before Create, so the page already has
    // them when its window initialises. SetRecord receives the address of this definition's own
    // conditions.
    m_pConditionsPage->useToolConditions = use_tool_cut_condition;
    m_pConditionsPage->SetRecord(&cut_conditions);
    m_pConditionsPage->SetTool(tool);
    m_pConditionsPage->Create(CToolUsiCondCoupeDlg::IDD, m_pTabs);
    m_pTabs->AddPage(LoadString(IDS_TAB_CONDITIONS), 2, m_pConditionsPage, CToolUsiCondCoupeDlg::IDD);
    if (CToolUsiCondCoupeDlg* inner = m_pToolPage->GetConditionsPage())
        inner->owner = this;
    // 4. The linking strategies.
    if (strategies) {
        m_pStrategyPage = new CStrategyDlg;
        m_pStrategyPage->strategies = strategies;
        m_pStrategyPage->Create(CStrategyDlg::IDD, m_pTabs);
        m_pTabs->AddPage(LoadStringOrRegister(30603, "Transitions"), 3, m_pStrategyPage, CStrategyDlg::IDD);
        // The cycle page sets the strategies page's mode (the turning page: grooving or not).
        if (cycle)
            cycle->SyncStrategiesPage();
    }
    m_pTabs->SetActivePage(0);
    CRect window;
    GetWindowRect(&window);
    // The cycle page whole: the tab control's headers and the buttons' row below it.
    const int height = std::max<int>({window.Height(), MIN_HEIGHT, m_nPageHeight + 100});
    // The width always follows the page, whatever was remembered, while a remembered height
    // survives if it is large enough. With a page 600 high, at least 700 is needed, so a
    // remembered 650 grows and 800 stays, provided MIN_HEIGHT is not larger. SWP_NOMOVE keeps the
    // remembered position.
    if (m_nPageWidth > 0 && (window.Width() != m_nPageWidth + EXTRA_WIDTH || window.Height() != height))
        SetWindowPos(nullptr, 0, 0, m_nPageWidth + EXTRA_WIDTH, height, SWP_NOZORDER | SWP_NOMOVE);
    CRect client;
    GetClientRect(&client);
    // Called directly because no WM_SIZE arrives when the window already had the right size, and
    // the controls still need placing.
    OnSize(client.Width(), client.Height());
    return TRUE;
}

void CDefUsi::UpdateToolPages()
{
    // The tool pointer is renewed before the controls are refilled, so the page shows values for
    // the current tool. UpdateData(FALSE) replaces whatever was typed there and not yet saved.
    if (m_pConditionsPage) {
        m_pConditionsPage->SetTool(tool);
        if (m_pConditionsPage->m_hWnd)
            m_pConditionsPage->UpdateData(FALSE);
    }
    if (m_pToolPage)
        m_pToolPage->RefreshPages();
}

// Keeps the definition's flag and both conditions pages in step: the page on the third tab and the
// one inside the tool page. A page without a window only takes the flag.
void CDefUsi::SwitchToolConditions(bool useTool)
{
    use_tool_cut_condition = useTool ? 1 : 0;
    CToolUsiCondCoupeDlg* pages[2] = {m_pConditionsPage, m_pToolPage ? m_pToolPage->GetConditionsPage() : nullptr};
    for (CToolUsiCondCoupeDlg* page : pages) {
        if (!page)
            continue;
        page->useToolConditions = use_tool_cut_condition;
        if (page->m_hWnd) {
            page->UpdateData(FALSE);
            page->ApplyLock();
        }
    }
}

// Moves the controls' contents into the objects, page by page, and stops at the first refusal.
// Pages handled before the refusal have already stored their values. Pages without a window are
// skipped where the window is tested.
bool CDefUsi::SavePages()
{
    if (!UpdateData(TRUE))
        return false;
    if (cycle && cycle->m_hWnd && !cycle->UpdateData(TRUE))
        return false;
    if (m_pToolPage && !m_pToolPage->SaveTool())
        return false;
    if (m_pToolPage)
        if (CToolUsiCondCoupeDlg* inner = m_pToolPage->GetConditionsPage(); inner && inner->m_hWnd && !inner->UpdateData(TRUE))
            return false;
    if (m_pConditionsPage && m_pConditionsPage->m_hWnd && !m_pConditionsPage->UpdateData(TRUE))
        return false;
    if (m_pStrategyPage && !m_pStrategyPage->Validate())
        return false;
    return true;
}

void CDefUsi::OnPreview()
{
    // The toolpath is computed from stored values, so the pages are saved first; a refused entry
    // cancels the preview.
    if (!SavePages())
        return;
    PreviewToolpath();
    if (CMachiningDocument* doc = GetMachiningDocument())
        doc->RepaintViews();
}

void CDefUsi::ShowHelp()
{
    Hole_Show_Help(cycle ? static_cast<UINT>(cycle->GetDialogId()) : static_cast<UINT>(IDD));
}

void CDefUsi::OnOK()
{
    // 1, 2.
    if (!SavePages())
        return;
    // These checks come after SavePages because they work on the stored tool and cycle, not on the
    // text in the controls. A return here leaves the dialog open.
    if (m_pToolPage && !m_pToolPage->ValidateTool())
        return;
    if (cycle && !cycle->Validate(tool))
        return;
    // The result of CheckSpeed is not used, so it cannot stop the closing.
    if (m_pConditionsPage)
        m_pConditionsPage->CheckSpeed();
    if (m_pToolPage)
        if (CToolUsiCondCoupeDlg* inner = m_pToolPage->GetConditionsPage())
            inner->CheckSpeed();
    if (m_pStrategyPage && !m_pStrategyPage->Validate())
        return;
    // 3.
    if (tool)
        Tool_Clear_Shape(*tool);
    // 4.
    CToolListPage database(CToolListPage::IDD_DATABASE), used(CToolListPage::IDD_DOCUMENT);
    if (*database.GetModifiedFlag())
        database.Save();
    // 5.
    if (m_pConditionsPage)
        use_tool_cut_condition = m_pConditionsPage->useToolConditions ? 1 : 0;
    // 6.
    if (use_tool_cut_condition == 1 && tool) {
        // The count taken before FindOrAdd tells a found tool from an added one. If it goes from 5
        // to 6, the tool was just added and there is nothing to reconcile; if it stays 5, the
        // listed tool's conditions are compared with the edited ones.
        const int before = used.GetCount();
        const int index = used.FindOrAdd(tool);
        CTool* listed = used.GetTool(index);
        if (listed && used.GetCount() == before && !CutConditions_Equal(listed->cut_conditions, tool->cut_conditions)) {
            if (OtherUserOfTool(this, index)) {
                // A hex escape takes in every hex digit that follows it, so check the next letter
                // when changing the text: a to f directly after an escape would be absorbed.
                const CString text = "Cet outil est d\xE9j\xE0 utilis\xE9 avec d'autres conditions de coupe, Valider "
                                     "modifiera \xE9galement les autres usinages utilisant cet outil";
                // Any answer but Yes leaves the listed conditions untouched and the dialog open,
                // since CDialog::OnOK is not reached.
                if (AfxMessageBox(text, MB_YESNO | MB_ICONQUESTION) != IDYES)
                    return;
                listed->cut_conditions.Copy(tool->cut_conditions);
                *used.GetModifiedFlag() = 1;
            } else {
                listed->cut_conditions.Copy(tool->cut_conditions);
            }
        }
    }
    // 7.
    CDialog::OnOK();
}

void CDefUsi::OnCancel()
{
    ToolLists_DiscardChanges();
    if (CMachiningDocument* doc = GetMachiningDocument())
        doc->DeleteInteractiveTool();
    CDialog::OnCancel();
}

void CDefUsi::OnSize(int cx, int cy) { ToolDialog_PlaceControls(this, cx, cy, IDC_TABS, IDC_PREVIEW); }

void CDefUsi::RegisterHandlers(CHandlerTable& table)
{
    CDialog::RegisterHandlers(table);
    table.OnMessage(WM_SIZING, [this](WPARAM w, LPARAM l) {
        // The width is read when the message arrives, not at registration, so the value measured
        // in OnInitDialog is the one used.
        ToolDialog_Sizing(w, reinterpret_cast<RECT*>(l), m_nPageWidth + EXTRA_WIDTH, MIN_HEIGHT);
        return LRESULT(TRUE);
    });
    table.OnSize([this](UINT, int cx, int cy) { OnSize(cx, cy); });
    table.OnMessage(WM_SYSCOMMAND, [this](WPARAM w, LPARAM) {
        // A true result means the command was dealt with; otherwise it goes on to the default
        // handling, which closing and moving rely on.
        return ToolDialog_SysCommand(this, w, MIN_HEIGHT) ? LRESULT(0) : Default();
    });
    table.OnMessage(WM_HELP, [this](WPARAM, LPARAM) {
        ShowHelp();
        return LRESULT(TRUE);
    });
    table.OnCommand(IDC_PREVIEW, [this]() { OnPreview(); });
    table.OnCommand(CMD_UPDATE_TOOL_PAGES, [this]() { UpdateToolPages(); });
    table.OnMessage(WM_DESTROY, [this](WPARAM, LPARAM) {
        // The parent receives WM_DESTROY while its own window and its children still exist, so the
        // rectangle can be read and the pages taken down in order. This covers OK, Cancel and any
        // other way of closing.
        RECT r;
        GetWindowRect(&r);
        GetToolDialogsFrame().SetDialogRect(IDD, r);
        DestroyPages();
        return Default();
    });
}
