/*
 * Builds the tool page and the tool database dialog that holds it. CToolUsiDlg has two tab
 * controls: above, the parameters and cutting conditions of one tool; below, the lists of database
 * tools and used tools. The upper pages work on the same CTool through m_pTool, so a tool taken
 * over is copied into that object and the pages are only refreshed. CToolBd creates the page in
 * mode 2, and its OK and Cancel decide whether changes to the lists are kept. Child pages get
 * their settings before Create, since their OnInitDialog reads them.
 */
#include "tools/pages/ToolUsiDlg.h"

#include <algorithm>

#include "controls/TabPages.h"
#include "drilling_turning/holes_dialog/Transformation.h"
#include "tools/DefUsi.h"
#include "tools/MachiningDocument.h"
#include "tools/ToolImages.h"
#include "tools/ToolList.h"
#include "tools/ToolShape.h"
#include "tools/pages/ToolDialogsFrame.h"
#include "tools/pages/ToolPagesStrings.h"
#include "tools/pages/ToolUsiCondCoupeDlg.h"
#include "tools/pages/ToolUsiParamsDlg.h"
#include "base/strtable.h"
#include "ui/ImageList.h"

namespace {

CString Text(UINT id) { return LoadString(id); }

// A tab control's strip and borders around its page.
constexpr int kTabsAroundPage = 36;

CImageList& MakeTabImages(CImageList& list, UINT first, UINT second)
{
    // The handle test makes this run once per list: the callers pass static lists, which later
    // openings use again as they are.
    if (!list.GetSafeHandle()) {
        ToolImages_Register();
        list.Create(16, 16, ILC_COLOR32 | ILC_MASK, 2, 1);
        for (UINT id : {first, second})
            if (HICON icon = LoadIconResource(id)) {
                list.Add(icon);
                // The image list has its own copy after Add, so the loaded icon can go at once.
                DestroyIcon(icon);
            }
    }
    return list;
}

} // namespace

CImageList& Tool_ToolTabImages()
{
    static CImageList list;
    return MakeTabImages(list, IDI_TAB_PARAMS, IDI_TAB_CONDITIONS);
}

CImageList& Tool_ListTabImages()
{
    static CImageList list;
    return MakeTabImages(list, IDI_TAB_DATABASE, IDI_TAB_USED);
}

// ---------------------------------------------------------------------------------------------
// CToolUsiDlg

CToolUsiDlg::CToolUsiDlg() : CTabPageSSL(IDD), m_pTool(&m_ownTool) { ToolPages_RegisterStrings(); }

// m_pTool is never null: without a tool the page edits its own m_ownTool. The strings are
// registered here because OnInitDialog reads the tab titles from the table.
CToolUsiDlg::CToolUsiDlg(CTool* tool) : CTabPageSSL(IDD), m_pTool(tool ? tool : &m_ownTool)
{
    ToolPages_RegisterStrings();
}

CToolUsiDlg::~CToolUsiDlg() { DestroyPages(); }

// Counts from 1, with 0 for no tool to select: 3 selects GetTool(2) in the list of used tools. It
// is read only in OnInitDialog, so a later call has no effect on an open page.
void CToolUsiDlg::SetEditTool(int index) { m_editIndex = index; }

void CToolUsiDlg::BuildTemplate(CDialogTemplate& t)
{
    t.Caption("Outil").Font("MS Sans Serif", 8).PlacedByCode();
    CDlgItem tabs;
    tabs.className = WC_TABCONTROL;
    tabs.id = IDC_TOOL_TABS;
    tabs.style = WS_TABSTOP;
    tabs.width = 700;
    tabs.height = 316;
    t.Row().Add(tabs).Grow();
    // The lists: room for a dozen rows under their header and filter bar.
    tabs.id = IDC_LIST_TABS;
    tabs.height = 300;
    t.Row().Add(tabs).Grow();
}

BOOL CToolUsiDlg::OnInitDialog()
{
    CTabPageSSL::OnInitDialog();
    // Removes what an earlier window of the same object left behind.
    DestroyPages();
    m_toolTabs = std::make_unique<CTabCtrlPages>();
    m_listTabs = std::make_unique<CTabCtrlPages>();
    // The tab controls are attached first, as they become the parents of the pages created below.
    m_toolTabs->SubclassDlgItem(IDC_TOOL_TABS, this);
    m_listTabs->SubclassDlgItem(IDC_LIST_TABS, this);
    // 1.
    m_toolTabs->SetImageList(&Tool_ToolTabImages());
    m_params = std::make_unique<CToolUsiParamsDlg>(m_pTool);
    m_params->mirror = Tool_IsMirroredLathe() ? 1 : 0;
    m_params->Create(CToolUsiParamsDlg::IDD, m_toolTabs.get());
    m_toolTabs->AddPage(Text(IDS_TAB_PARAMETERS), 0, m_params.get(), CToolUsiParamsDlg::IDD);
    // 2.
    m_conditions = std::make_unique<CToolUsiCondCoupeDlg>();
    m_conditions->mode = mode;
    m_conditions->SetTool(m_pTool);
    // Without a machining there is no choice to show, and the tool's own conditions count as used.
    m_conditions->useToolConditions = owner ? owner->use_tool_cut_condition : 1;
    // Points into the tool itself. The address holds as long as m_pTool does, which is why
    // RefreshPages sets no record.
    m_conditions->SetRecord(&m_pTool->cut_conditions);
    m_conditions->Create(CToolUsiCondCoupeDlg::IDD, m_toolTabs.get());
    m_toolTabs->AddPage(Text(IDS_TAB_CONDITIONS), 1, m_conditions.get(), CToolUsiCondCoupeDlg::IDD);
    // 3.
    m_listTabs->SetImageList(&Tool_ListTabImages());
    m_database = std::make_unique<CToolListPage>(CToolListPage::IDD_DATABASE);
    m_used = std::make_unique<CToolListPage>(CToolListPage::IDD_DOCUMENT);
    for (CToolListPage* page : {m_database.get(), m_used.get()}) {
        // Set before Create, so the list page already knows its editor while its window is being
        // built.
        page->editor = this;
        page->Create(page->GetDialogId(), m_listTabs.get());
    }
    m_listTabs->AddPage(Text(IDS_TAB_DATABASE), 0, m_database.get(), CToolListPage::IDD_DATABASE);
    m_listTabs->AddPage(Text(IDS_TAB_USED_TOOLS), 1, m_used.get(), CToolListPage::IDD_DOCUMENT);
    // 4.
    if (m_editIndex != 0) {
        m_listTabs->SetActivePage(1);
        m_used->SelectTool(m_used->GetTool(m_editIndex - 1));
    }
    CRect client;
    GetClientRect(&client);
    // A WM_SIZE that came before the tab controls were attached did nothing, so the layout is done
    // here once.
    OnSize(client.Width(), client.Height());
    return TRUE;
}

void CToolUsiDlg::DestroyPages()
{
    // The order matters: the pages' windows are children of the tab controls and go first, then
    // the page objects, and last the tab wrappers are detached and deleted. Pointers are reset, so
    // the calls from WM_DESTROY and the destructor can follow each other.
    for (CWnd* w : {static_cast<CWnd*>(m_params.get()), static_cast<CWnd*>(m_conditions.get()),
                    static_cast<CWnd*>(m_database.get()), static_cast<CWnd*>(m_used.get())})
        if (w && w->m_hWnd)
            w->DestroyWindow();
    m_params.reset();
    m_conditions.reset();
    m_database.reset();
    m_used.reset();
    for (auto* tabs : {m_toolTabs.get(), m_listTabs.get()})
        if (tabs && tabs->m_hWnd)
            tabs->UnsubclassWindow();
    m_toolTabs.reset();
    m_listTabs.reset();
}

bool CToolUsiDlg::SaveTool()
{
    // Without an open parameters page there is nothing to read, and the result is true.
    if (m_params && m_params->m_hWnd && !m_params->UpdateData(TRUE))
        return false;
    return true;
}

bool CToolUsiDlg::ValidateTool()
{
    if (!SaveTool())
        return false;
    const bool ok = Tool_Validate(*m_pTool);
    // Shown again whatever the result, so that the page agrees with the tool as the check left it.
    if (m_params && m_params->m_hWnd)
        m_params->UpdateData(FALSE);
    return ok;
}

void CToolUsiDlg::TakeTool(const CTool& source)
{
    // Copies the contents and keeps the address, so the pointers that the pages hold to the tool
    // and its conditions stay valid.
    Tool_Copy(source, *m_pTool);
    RefreshPages();
}

void CToolUsiDlg::RefreshPages()
{
    if (m_params && m_params->m_hWnd) {
        m_params->UpdateData(FALSE);
        m_params->LayoutFamily();
    }
    if (m_conditions) {
        // The tool comes before the exchange, because the computed feed is worked out with it.
        m_conditions->SetTool(m_pTool);
        if (m_conditions->m_hWnd)
            m_conditions->UpdateData(FALSE);
    }
}

void CToolUsiDlg::OnToolChanged()
{
    if (m_conditions)
        m_conditions->SetTool(m_pTool);
    // Posted, not sent: the top-level window refreshes only after the handler that reported the
    // change has returned.
    if (CWnd* top = GetTopLevelParent(); top && top != this)
        top->PostMessage(WM_COMMAND, MAKEWPARAM(CMD_REFRESH_OWNER, 0), 0);
}

void CToolUsiDlg::OnSize(int cx, int)
{
    // Both tab controls take the page's width less 10; the lists reach the bottom.
    CRect client;
    GetClientRect(&client);
    for (CTabCtrlPages* tabs : {m_toolTabs.get(), m_listTabs.get()}) {
        if (!tabs || !tabs->m_hWnd)
            continue;
        CRect r;
        tabs->GetWindowRect(&r);
        // SetWindowPos expects a child's position in its parent's client coordinates, while
        // GetWindowRect gives screen ones.
        ScreenToClient(&r);
        // The upper tabs keep their height. With a client bottom of 640 and a top of 330 the lists
        // get 310; when the page ends above their top the difference is negative and becomes 0
        // below.
        const int height = tabs == m_listTabs.get() ? client.bottom - r.top : r.Height();
        tabs->SetWindowPos(nullptr, r.left, r.top, cx - 10, std::max(0, height), SWP_NOZORDER);
    }
}

void CToolUsiDlg::RegisterHandlers(CHandlerTable& table)
{
    CTabPageSSL::RegisterHandlers(table);
    table.OnCommand(CMD_TOOL_CHANGED, [this]() { OnToolChanged(); });
    table.OnSize([this](UINT, int cx, int cy) { OnSize(cx, cy); });
    table.OnMessage(WM_DESTROY, [this](WPARAM, LPARAM) {
        DestroyPages();
        return Default();
    });
}

// ---------------------------------------------------------------------------------------------
// CToolBd

CToolBd::CToolBd(CWnd* parent) : CDialog(IDD, parent) { ToolPages_RegisterStrings(); }

CToolBd::~CToolBd() = default;

void CToolBd::BuildTemplate(CDialogTemplate& t)
{
    t.Caption("Gestion de la Base de donn\xE9" "es Outils").Font("MS Sans Serif", 8).PlacedByCode();
    t.Style(WS_THICKFRAME | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX);
    t.MinSize(FIXED_WIDTH - 20, MIN_HEIGHT - 40);
    CDlgItem tabs;
    tabs.className = WC_TABCONTROL;
    tabs.id = IDC_TABS;
    tabs.style = WS_TABSTOP;
    tabs.width = FIXED_WIDTH - 30;
    tabs.height = MIN_HEIGHT - 90;
    t.Row().Add(tabs).Grow();
    t.Row().Button(IDCANCEL, "Annuler", BS_PUSHBUTTON | WS_TABSTOP, 80).Stretch().DefButton(IDOK, "OK", 80);
}

BOOL CToolBd::OnInitDialog()
{
    CDialog::OnInitDialog();
    // 1.
    RECT remembered;
    // A remembered rectangle counts only if it has a width and a height; otherwise the dialog
    // opens as if for the first time.
    const bool placed = GetToolDialogsFrame().GetDialogRect(IDD, remembered) && remembered.right > remembered.left &&
                        remembered.bottom > remembered.top;
    if (placed)
        MoveWindow(&remembered);
    // 2.
    ToolImages_Register();
    // A member, not a local: the tab control only refers to the image list and does not keep it
    // alive.
    m_images = std::make_unique<CImageList>();
    m_images->Create(16, 16, ILC_COLOR32 | ILC_MASK, 1, 1);
    if (HICON icon = LoadIconResource(IDI_TAB_DATABASE_DLG)) {
        m_images->Add(icon);
        DestroyIcon(icon);
    }
    m_tabs = std::make_unique<CTabCtrlPages>();
    m_tabs->SubclassDlgItem(IDC_TABS, this);
    m_tabs->SetImageList(m_images.get());
    // Must be set before Create, as the tool page passes its mode on to the conditions page while
    // it is being built.
    m_toolPage.mode = 2;
    m_toolPage.Create(CToolUsiDlg::IDD, m_tabs.get());
    // The first opening: tall enough for the whole tool page (its parameters and the lists'
    // rows), within the screen.
    if (!placed) {
        CRect page, window, tabs, client;
        m_toolPage.GetWindowRect(&page);
        GetWindowRect(&window);
        GetClientRect(&client);
        m_tabs->GetWindowRect(&tabs);
        ScreenToClient(&tabs);
        // The dialog around the tab control and the tab control around its page.
        const int around = window.Height() - client.Height() + tabs.top + 45 + kTabsAroundPage;
        const int screen = GetToolDialogsFrame().GetScreenHeight();
        int height = std::max<int>(MIN_HEIGHT, page.Height() + around);
        // MIN_HEIGHT is applied last and wins even over a lower screen. A page of 620 with 130
        // around it asks for 750, and a screen of 700 limits that to 700. With no known screen
        // height there is no limit.
        if (screen > 0)
            height = std::max<int>(MIN_HEIGHT, std::min(height, screen));
        SetWindowPos(nullptr, 0, 0, FIXED_WIDTH, height, SWP_NOZORDER | SWP_NOMOVE);
    }
    m_tabs->AddPage(LoadString(IDS_TAB_TOOL), 0, &m_toolPage, CToolUsiDlg::IDD);
    CRect client;
    GetClientRect(&client);
    OnSize(client.Width(), client.Height());
    return TRUE;
}

void CToolBd::OnOK()
{
    // These two pages never get a window; they only give access, by dialog id, to the modified
    // flag of each list and to Save.
    CToolListPage database(CToolListPage::IDD_DATABASE), used(CToolListPage::IDD_DOCUMENT);
    if (*database.GetModifiedFlag())
        database.Save();
    if (CToolUsiCondCoupeDlg* c = m_toolPage.GetConditionsPage())
        c->mode = 0;
    // The document's links are updated only if the list of used tools has changed and a document
    // is open.
    if (*used.GetModifiedFlag())
        if (CMachiningDocument* doc = GetMachiningDocument())
            doc->UpdateToolLinks(nullptr);
    CDialog::OnOK();
}

void CToolBd::OnCancel()
{
    if (CToolUsiCondCoupeDlg* c = m_toolPage.GetConditionsPage())
        c->mode = 0;
    // Comes before the base call, which closes the dialog.
    ToolLists_DiscardChanges();
    CDialog::OnCancel();
}

void CToolBd::ShowHelp() { Hole_Show_Help(IDD); }

void CToolBd::OnSizing(WPARAM edge, RECT* r) { ToolDialog_Sizing(edge, r, FIXED_WIDTH, MIN_HEIGHT); }

void CToolBd::OnSize(int cx, int cy) { ToolDialog_PlaceControls(this, cx, cy, IDC_TABS, 0); }

bool CToolBd::OnSysCommand(WPARAM command) { return ToolDialog_SysCommand(this, command, MIN_HEIGHT); }

void CToolBd::RegisterHandlers(CHandlerTable& table)
{
    CDialog::RegisterHandlers(table);
    table.OnMessage(WM_SIZING, [this](WPARAM w, LPARAM l) {
        OnSizing(w, reinterpret_cast<RECT*>(l));
        return LRESULT(TRUE);
    });
    table.OnSize([this](UINT, int cx, int cy) { OnSize(cx, cy); });
    // A command that is not handled goes on to the default, so the usual moving and closing keep
    // working.
    table.OnMessage(WM_SYSCOMMAND, [this](WPARAM w, LPARAM) { return OnSysCommand(w) ? LRESULT(0) : Default(); });
    table.OnMessage(WM_HELP, [this](WPARAM, LPARAM) {
        ShowHelp();
        return LRESULT(TRUE);
    });
    table.OnMessage(WM_DESTROY, [this](WPARAM, LPARAM) {
        // The normal rectangle for the next opening.
        RECT r;
        GetWindowRect(&r);
        // Stored while the window still exists; the next OnInitDialog reads it under the same
        // dialog id.
        GetToolDialogsFrame().SetDialogRect(IDD, r);
        if (m_tabs && m_tabs->m_hWnd)
            m_tabs->UnsubclassWindow();
        return Default();
    });
}
