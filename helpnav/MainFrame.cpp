/*
 * Builds the main window and switches it between two layouts: help, with tree and menu, and
 * installation, with the page view alone. The frame is the tree's sink, so a selected page arrives
 * in NavigatePage and goes on to the page view. Commands are offered to the application object
 * before the base class. The menu is rebuilt rather than patched: LoadHelpMenu makes it and
 * BuildLanguageMenu then adapts its first popup, in that order.
 */
#include "MainFrame.h"

#include "ui/Accel.h"

#include "HelpApp.h"
#include "HelpStrings.h"
#include "HtmlView_EX.h"
#include "base/filesys.h"
#include "base/msgbox.h"
#include "base/process.h"
#include "base/strtable.h"
#include "ui/SysUi.h"
#include "ui/WinApp.h"
#include "ui/WindowPlacement.h"

#include <cstdlib>

CRect CMainFrame::s_desktop;

// Width and height are decided separately. A desktop of 1920 x 1080 at the origin gives left 560,
// right 1360, top 240 and bottom 840; one of 1024 x 500 gives 112 to 912 across and the full
// height.
CRect HelpInstallationRect(const CRect& desktop)
{
    const int w = desktop.Width();
    const int h = desktop.Height();
    CRect r;
    if (w < 800) {
        r.left = desktop.left;
        r.right = desktop.right;
    } else {
        r.right = static_cast<int>(w * 0.5 + 400);
        r.left = r.right - 800;
    }
    if (h < 600) {
        r.top = desktop.top;
        r.bottom = desktop.bottom;
    } else {
        r.bottom = static_cast<int>(h * 0.5 + 300);
        r.top = r.bottom - 600;
    }
    return r;
}

// On a desktop ending at 1920, a frame whose right edge is 1000 gets 1000, since 1560 still fits;
// one at 1500 would reach 2060 and gets 1360.
int HelpActivationLeft(int frameRight, int desktopRight)
{
    int left = frameRight;
    if (left + 560 >= desktopRight)
        left = desktopRight - 560;
    return left;
}

std::vector<CString> HelpLanguageFolders(const CString& root)
{
    std::vector<CString> out;
    CFileFind find;
    // The root must end in a two-character folder name: "C:\help\en" is searched as "C:\help\*",
    // which finds the current language as well as its neighbours.
    BOOL more = find.FindFile(root.Left(root.GetLength() - 2) + "*");
    while (more) {
        more = find.FindNextFile();
        if (!find.IsDirectory() || find.IsDots())
            continue;
        const CString title = find.GetFileTitle();
        if (title.GetLength() == 2 && out.size() < 20)
            out.push_back(title);
    }
    return out;
}

CRect CMainFrame::DesktopRect()
{
    if (!s_desktop.IsRectEmpty())
        return s_desktop;
    // An empty s_desktop falls back to the size of the primary screen, with its origin at 0,0.
    return CRect(0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
}

CMainFrame::CMainFrame() = default;
CMainFrame::~CMainFrame() = default;

BOOL CMainFrame::LoadFrame(LPCTSTR title, CCreateContext* context, const RECT& rect)
{
    if (!CFrameWnd::LoadFrame(title, context, rect))
        return FALSE;
    if (!m_wndStatusBar.Create(this))
        return FALSE;
    const UINT indicators[] = {0};
    m_wndStatusBar.SetIndicators(indicators, 1);
    SetStatusBar(&m_wndStatusBar);
    LoadHelpMenu();
    BuildLanguageMenu();
    // The toolbar stays hidden: its search, previous and next pages are reached by keys.
    AddAccelerator('F', ID_HELP_SEARCH);
    AddAccelerator(FALT, VK_LEFT, ID_HELP_PREVIOUS);
    AddAccelerator(FALT, VK_RIGHT, ID_HELP_NEXT);
    return TRUE;
}

BOOL CMainFrame::OnCreateClient(CCreateContext*)
{
    if (!m_wndSplitter.CreateStatic(this, 1, 2))
        return FALSE;
    m_pTreeView = new CLeftView;
    m_pHtmlView = new CHtmlView_EX;
    if (!m_wndSplitter.CreateView(0, 0, m_pTreeView, CSize(10, 10)) ||
        !m_wndSplitter.CreateView(0, 1, m_pHtmlView, CSize(100, 100))) {
        m_wndSplitter.DestroyWindow();
        return FALSE;
    }
    m_wndSplitter.SetColumnInfo(0, 180, 0);
    m_wndSplitter.SetColumnInfo(1, 250, 0);
    m_pTreeView->SetSink(this);
    m_pHtmlView->m_pTree = m_pTreeView;
    // The page view calls this to leave the installation layout; the tree column has to be shown
    // again because ShowInstallationLayout hid it.
    m_pHtmlView->m_onHelpLayout = [this] {
        m_wndSplitter.ShowColumn();
        RestoreHelpLayout();
    };
    SetClientWindow(&m_wndSplitter);
    SetActiveView(m_pTreeView);
    return TRUE;
}

void CMainFrame::LoadHelpMenu()
{
    if (m_menu.GetSafeHmenu()) {
        // The frame lets go of the menu before it is destroyed, so that it never holds a dead
        // handle.
        SetMenu(nullptr);
        m_menu.DestroyMenu();
    }
    const bool fr = HelpLanguageIsFrench();
    m_menu.CreateMenu();
    CMenu language, about;
    language.CreatePopupMenu();
    language.AppendMenu(MF_STRING, ID_HELP_LANGUAGE_DUMMY, fr ? "dummy" : "Placeholder");
    about.CreatePopupMenu();
    about.AppendMenu(MF_STRING, ID_HELP_CONTACT, fr ? "Contactez-nous" : "Contact us");
    about.AppendMenu(MF_STRING, ID_HELP_ABOUT, fr ? "A propos de l'aide" : "About");
    // Detach passes the popup to m_menu; otherwise the local CMenu would destroy it on return. The
    // language popup must stay the first entry, as BuildLanguageMenu finds it by position 0.
    m_menu.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(language.Detach()), fr ? "Choix Langue" : "Choose language");
    m_menu.AppendMenu(MF_STRING, ID_HELP_BACK_TO_INSTALL, fr ? HelpT("Retour à l'installation") : CString("Back to Installation"));
    m_menu.AppendMenu(MF_STRING, ID_HELP_DOWNLOAD_VIDEOS,
                      fr ? HelpT("Télécharger et installer les videos") : CString("Download and install videos"));
    m_menu.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(about.Detach()), "?");
    SetMenu(&m_menu);
}

// Needs a menu fresh from LoadHelpMenu: the first deletion is meant for the placeholder, and on a
// second run it would take the first language instead.
void CMainFrame::BuildLanguageMenu()
{
    m_languages.clear();
    CMenu* menu = GetMenu();
    CMenu* popup = menu ? menu->GetSubMenu(0) : nullptr;
    if (popup)
        popup->DeleteMenu(0, MF_BYPOSITION);
    m_languages = HelpLanguageFolders(m_pTreeView ? m_pTreeView->m_strTreeRoot : CString());
    if (!menu)
        return;
    // With fewer than two languages there is nothing to choose, so the whole popup goes.
    if (m_languages.size() < 2) {
        if (popup)
            menu->DeleteMenu(0, MF_BYPOSITION);
    } else if (popup) {
        // The command's offset from ID_HELP_LANGUAGE_FIRST is the index in m_languages, which
        // OnLanguage reads back; the third language has offset 2.
        for (size_t i = 0; i < m_languages.size(); ++i)
            popup->AppendMenu(MF_STRING, ID_HELP_LANGUAGE_FIRST + i, m_languages[i]);
    }
    DrawMenuBar();
}

void CMainFrame::OnLanguage(UINT command)
{
    // A command below the first language id wraps to a huge unsigned value, so the one range test
    // below rejects it too.
    const size_t i = command - ID_HELP_LANGUAGE_FIRST;
    if (!m_pTreeView || i >= m_languages.size())
        return;
    const CString root = m_pTreeView->m_strTreeRoot;
    // Swaps the last two characters of the root: "C:\help\en" with "fr" becomes "C:\help\fr". The
    // page list is cleared next because FillTree returns at once while it has entries.
    m_pTreeView->m_strTreeRoot = root.Left(root.GetLength() - 2) + m_languages[i];
    m_pTreeView->m_pages.clear();
    m_pTreeView->FillTree();
    if (CHelpApp* app = HelpApp())
        app->WriteState();
}

void CMainFrame::ShowInstallationLayout()
{
    SetWindowText(LoadString(IDS_HELP_INSTALL_TITLE));
    CHelpApp* app = HelpApp();
    const CString page = app ? app->m_cmdInfo.m_strInstallPage : CString();
    // Without its page this layout has nothing to show, so the program ends here; the state is
    // written first because exit does not return.
    if (!PathFileExists(page)) {
        CString text;
        text.Format(LoadString(IDS_HELP_OPEN_ERROR).GetString(), page.GetString(), 0);
        AfxMessageBox(text, MB_ICONEXCLAMATION);
        if (app)
            app->WriteState();
        std::exit(0);
    }
    if (m_pHtmlView)
        m_pHtmlView->Navigate(page);
    m_wndSplitter.HideColumn(0);
    SetMenu(nullptr);
    m_menu.DestroyMenu();
    RecalcLayout();
    WINDOWPLACEMENT wp{};
    // Shows the frame at its new place without taking the activation from another window.
    wp.showCmd = SW_SHOWNOACTIVATE;
    wp.rcNormalPosition = HelpInstallationRect(DesktopRect());
    SetWindowPlacement(this, &wp);
    if (app)
        app->WriteState();
}

// The installation layout destroyed the menu, so it is built anew. That brings the download entry
// back, and it must be removed again if the application had dropped it.
void CMainFrame::RestoreHelpLayout()
{
    LoadHelpMenu();
    BuildLanguageMenu();
    CHelpApp* app = HelpApp();
    if (app && app->m_bDownloadRemoved) {
        m_menu.DeleteMenu(ID_HELP_DOWNLOAD_VIDEOS, MF_BYCOMMAND);
        DrawMenuBar();
    }
    RecalcLayout();
    UpdateWindow();
    if (app)
        app->WriteState();
}

// With -1 a frame that is visible and not minimised stays where it is. A hidden or minimised one,
// or an explicit show command, also moves the frame and makes it 560 wide.
void CMainFrame::ActivateFrame(int n)
{
    if (n == -1) {
        WINDOWPLACEMENT wp{};
        GetWindowPlacement(this, &wp);
        if (!IsWindowVisible())
            n = SW_SHOWNORMAL;
        else if (wp.showCmd == SW_SHOWMINIMIZED)
            n = SW_RESTORE;
    }
    CFrameWnd::ActivateFrame(n);
    if (n == -1)
        return;
    const CRect desktop = DesktopRect();
    CRect frame;
    // Read after the base call has shown the frame, since a minimised window does not report its
    // normal rectangle. Top and bottom are kept; a right edge of 1000 becomes the new left one,
    // with the right at 1560 if the desktop has room.
    GetWindowRect(&frame);
    const int left = HelpActivationLeft(frame.right, desktop.right);
    WINDOWPLACEMENT wp{};
    wp.showCmd = static_cast<UINT>(n);
    wp.rcNormalPosition = CRect(left, frame.top, left + 560, frame.bottom);
    SetWindowPlacement(this, &wp);
    CFrameWnd::ActivateFrame(n);
}

void CMainFrame::DrawMenuBar()
{
    if (CMenu* menu = GetMenu())
        SetMenu(menu);
}

bool CMainFrame::IsCommandEnabled(UINT command) const { return command != ID_HELP_PREVIOUS; }

BOOL CMainFrame::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam);
    // A command the application handles stops here; the rest go to the base class.
    if (CHelpApp* app = HelpApp())
        if (app->OnHelpCommand(id))
            return TRUE;
    return CFrameWnd::OnCommand(wParam, lParam);
}

void CMainFrame::RegisterHandlers(CHandlerTable& table)
{
    CFrameWnd::RegisterHandlers(table);
    table.OnMessage(WM_HELP_TEXT_WAITING, [](WPARAM, LPARAM) -> LRESULT {
        if (CHelpApp* app = HelpApp())
            app->DeliverTexts();
        return 0;
    });
    table.OnTimer([](UINT_PTR id) {
        // Other timers of this window are ignored.
        if (id == kHelpTestTimer)
            if (CHelpApp* app = HelpApp())
                app->RunTestCommands();
    });
}

void CMainFrame::NavigatePage(const CString& path)
{
    if (m_pHtmlView)
        m_pHtmlView->Navigate(path);
    // Written after the navigation has been started, so the state follows each page opened through
    // the tree.
    if (CHelpApp* app = HelpApp())
        app->WriteState();
}

void CMainFrame::SetStatusText(const CString& text)
{
    // The tree gets this sink before LoadFrame creates the status bar, so a text may come too
    // early and is then dropped.
    if (m_wndStatusBar.m_hWnd)
        m_wndStatusBar.SetPaneText(0, text);
}
