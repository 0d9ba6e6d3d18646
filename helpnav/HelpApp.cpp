/*
 * Runs the help viewer as one process for each user. InitInstance claims the instance name, or
 * hands its command line to the running instance and ends; the owner then opens the first page
 * through the document template and finishes the menu and layout. Texts from later starts wake the
 * window with a posted message and are shown by OnReceiveCommandLine. Menu commands go through
 * OnHelpCommand, one of them fetching and running an installer. If HELPNAV_STATE_FILE names a
 * file, the program reports its state there and takes test commands from a file beside it.
 */
#include "HelpApp.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "HelpStrings.h"
#include "HtmlView_EX.h"
#include "HttpDownloadDlg.h"
#include "LeftView.h"
#include "MainFrame.h"
#include "Search.h"
#include "UpdateTrust.h"
#include "base/filesys.h"
#include "base/msgbox.h"
#include "base/process.h"
#include "base/profile.h"
#include "base/strtable.h"
#include "document/KaldoApp.h"
#include "net/Http.h"
#include "ui/WindowPlacement.h"
#include "web/WebView.h"

IMPLEMENT_DYNCREATE(CDriveExplorerDoc, CDocument)

namespace {

// Points at the application without owning it: the constructor sets it, and the destructor clears
// it only if it still points at the same object.
CHelpApp* g_app = nullptr;

class CAboutDlg : public CDialog
{
public:
    CAboutDlg(CWnd* parent) : CDialog(IDD_HELP_ABOUT, parent) {}

protected:
    void BuildTemplate(CDialogTemplate& t) override
    {
        t.Caption("A propos de l'aide").Font("MS Sans Serif", 8);
        t.Row().Static(0xFFFF, "Aide de Tornvale", 300);
        t.Row().Static(0xFFFF, HelpT("Les vidéos ne sont pas  forcement toutes présentes dans la version de démonstration."), 520);
        t.Row().Stretch().DefButton(IDOK, "OK", 80);
    }
};

std::string Utf8(const CString& s) { return Cp1252ToUtf8(s.GetString()); }

// The state file holds one entry a line, so a line break inside a value would start a false entry.
// Each break character becomes a space: CR and LF together give two spaces.
std::string OneLine(std::string s)
{
    for (char& c : s)
        if (c == '\n' || c == '\r')
            c = ' ';
    return s;
}

}  // namespace

CHelpApp* HelpApp() { return g_app; }

BOOL CDriveExplorerDoc::OnOpenDocument(LPCTSTR path)
{
    CHelpApp* app = HelpApp();
    CMainFrame* frame = app ? app->GetMainFrame() : nullptr;
    if (frame && frame->GetTree()) {
        frame->GetTree()->FillTree();
        frame->GetTree()->ShowPage(path, nullptr);
    }
    return TRUE;
}

CHelpApp::CHelpApp(std::vector<CString> args) : CWinApp("helpnav"), m_args(std::move(args))
{
    g_app = this;
    // Only wakes the window: the message is posted, so the sender does not wait for the page to
    // load. Before the window exists nothing is posted, and the DeliverTexts call in InitInstance
    // takes up the texts that came by then.
    m_textWaiting = [this] {
        if (m_pMainWnd && m_pMainWnd->m_hWnd)
            ::PostMessage(m_pMainWnd->m_hWnd, WM_HELP_TEXT_WAITING, 0, 0);
    };
}

CHelpApp::~CHelpApp()
{
    // The callback captures this object, so it is dropped before the channel closes. ExitInstance
    // does the same, so Close may be called twice on one channel.
    m_textWaiting = nullptr;
    m_pChannel->Close();
    if (g_app == this)
        g_app = nullptr;
}

CMainFrame* CHelpApp::GetMainFrame() const { return dynamic_cast<CMainFrame*>(m_pMainWnd); }

BOOL CHelpApp::InitInstance()
{
    // 1. One instance a user: a later start hands its command line over and ends.
    CString program = GetProgramFolder() + "/helpnav";
    if (!Create(kBaseName, HelpHandOverText(program, m_args)))
        return FALSE;
    m_bOwner = true;

    if (std::getenv("HELPNAV_STATE_FILE") && *std::getenv("HELPNAV_STATE_FILE")) {
        // The handler answers in place of a user: it keeps the text for the state file and takes
        // the answer from the .answer file. A positive number there counts, so 6 answers IDYES; a
        // missing file, 0 or other text gives the default for the box type. The file is not
        // removed and serves later boxes too.
        SetMessageBoxHandler([this](const MessageBoxRequest& r) {
            m_messages.push_back(OneLine(Utf8(r.caption) + "|" + Utf8(r.text)));
            WriteState();
            std::ifstream f(std::string(std::getenv("HELPNAV_STATE_FILE")) + ".answer");
            int a = 0;
            if (f >> a && a > 0)
                return a;
            return MessageBoxDefaultAnswer(r.type);
        });
        SetBeepHandler([this](UINT) {
            ++m_nBeeps;
            WriteState();
        });
    }

    // 2. The maker's profile key and four recent files.
    SetRegistryKey("KALDO");
    AfxSetAppName("helpnav");
    LoadStdProfileSettings(4);
    m_strSiteAddress = GetProfileString("Settings", "SiteAddress", kKaldoSiteAddress);
    // Paths are appended with their own leading slash, so trailing slashes go, however many there
    // are.
    while (m_strSiteAddress.Right(1) == "/")
        m_strSiteAddress = m_strSiteAddress.Left(m_strSiteAddress.GetLength() - 1);

    // 3. The document template.
    m_pTemplate = std::make_unique<CSingleDocTemplate>(
        IDR_HELP_MAINFRAME, RUNTIME_CLASS(CDriveExplorerDoc), []() -> CFrameWnd* { return new CMainFrame; },
        nullptr);

    // 4. The command line; without a file the default help folder.
    m_cmdInfo.ParseCommandLine(m_args);
    if (m_cmdInfo.m_strFileName.IsEmpty())
        GetDefaultHelpFolder(&m_cmdInfo.m_strFileName);

    // 5. The file opened.
    if (!OpenDocumentFile(m_cmdInfo.m_strFileName))
        return FALSE;
    CMainFrame* frame = GetMainFrame();
    if (!frame)
        return FALSE;
    // WriteState writes nothing before this is set; messages met while the first file opens are
    // kept in m_messages and come out with a later write.
    m_bReady = true;

    // 6. The title, the window shown.
    frame->SetAppTitle("Aide de Tornvale");
    frame->SetWindowText("Aide de Tornvale");
    frame->ShowWindow(SW_SHOW);
    frame->UpdateWindow();

    // 7. The download command leaves the menu.
    if (CMenu* menu = frame->GetMenu())
        menu->DeleteMenu(ID_HELP_DOWNLOAD_VIDEOS, MF_BYCOMMAND);
    m_bDownloadRemoved = 1;

    // 8. The layout.
    if (m_cmdInfo.m_bInstall) {
        frame->ShowInstallationLayout();
    } else {
        if (CMenu* menu = frame->GetMenu())
            menu->DeleteMenu(ID_HELP_BACK_TO_INSTALL, MF_BYCOMMAND);
        frame->DrawMenuBar();
        frame->RecalcLayout();
        frame->UpdateWindow();
    }

    CHtmlView_EX* view = frame->GetPageView();
    // Positions found by the locate command belong to the page shown at that time, so a new page
    // drops them.
    view->m_onPageReady = [this](bool) {
        m_where.clear();
        if (std::getenv("HELPNAV_STATE_FILE"))
            Probe();
    };
    // Texts handed over before the window existed, then each later one.
    DeliverTexts();
    if (std::getenv("HELPNAV_STATE_FILE") && *std::getenv("HELPNAV_STATE_FILE"))
        frame->SetTimer(kHelpTestTimer, 100);
    WriteState();
    return TRUE;
}

int CHelpApp::ExitInstance()
{
    m_textWaiting = nullptr;
    m_pChannel->Close();
    return CWinApp::ExitInstance();
}

// The first call finds no frame: it opens the template with null to create one, then opens the
// path. Later calls go straight to the template and do not set the tree root. Null comes back when
// the template, the frame or the document is not there.
CDocument* CHelpApp::OpenDocumentFile(LPCTSTR path)
{
    if (!m_pTemplate)
        return nullptr;
    if (CMainFrame* frame = GetMainFrame()) {
        CDocument* doc = m_pTemplate->OpenDocumentFile(path);
        (void)frame;
        return doc;
    }
    if (!m_pTemplate->OpenDocumentFile(nullptr))
        return nullptr;
    CMainFrame* frame = GetMainFrame();
    if (!frame)
        return nullptr;
    const CString full = HelpFullPath(path ? path : "");
    // The root is set between the two opens: the first creates the frame with its tree, the second
    // leads to OnOpenDocument, which fills that tree. The root is cut to 771 characters.
    frame->GetTree()->m_strTreeRoot = HelpTreeRootOf(full).Left(771);
    return m_pTemplate->OpenDocumentFile(full);
}

// Brings the window up and shows the page a later start asked for. Of the command line only the
// last quoted argument counts, and the text is counted as received even when there is no frame.
void CHelpApp::OnReceiveCommandLine(const CString& text)
{
    CMainFrame* frame = GetMainFrame();
    if (frame) {
        if (!frame->IsWindowVisible())
            frame->ShowWindow(SW_SHOW);
        WINDOWPLACEMENT wp{};
        GetWindowPlacement(frame, &wp);
        if (wp.showCmd == SW_SHOWMINIMIZED)
            frame->ShowWindow(SW_RESTORE);
        frame->SetForegroundWindow();
    }
    const CString page = HelpLastQuotedArgument(text);
    if (frame && frame->GetTree())
        frame->GetTree()->ShowPage(page, frame);
    ++m_nChanges;
    WriteState();
}

// Answers true for an id it takes, false for an unknown one or without a frame. OnSearch and
// OnDownloadVideos use the frame without testing it and depend on the test made here.
bool CHelpApp::OnHelpCommand(UINT id)
{
    CMainFrame* frame = GetMainFrame();
    if (!frame)
        return false;
    switch (id) {
    case ID_HELP_ABOUT:
        OnAbout();
        return true;
    case ID_HELP_CONTACT:
        ShellExecute(frame->m_hWnd, "open", m_strSiteAddress + "/contact.php", nullptr, nullptr, SW_SHOWNORMAL);
        return true;
    case ID_HELP_DOWNLOAD_VIDEOS:
        OnDownloadVideos();
        return true;
    case ID_HELP_BACK_TO_INSTALL:
        frame->ShowInstallationLayout();
        return true;
    case ID_HELP_SEARCH:
        OnSearch();
        return true;
    case ID_HELP_PREVIOUS:
        frame->GetPageView()->GoBack();
        return true;
    case ID_HELP_NEXT:
        frame->GetPageView()->GoForward();
        return true;
    case ID_HELP_PRINT:
        return true;
    default:
        break;
    }
    if (id >= ID_HELP_LANGUAGE_FIRST && id <= ID_HELP_LANGUAGE_LAST) {
        frame->OnLanguage(id);
        return true;
    }
    return false;
}

void CHelpApp::OnAbout()
{
    CAboutDlg dlg(m_pMainWnd);
    dlg.DoModal();
}

void CHelpApp::OnSearch()
{
    CMainFrame* frame = GetMainFrame();
    CSearch dlg(frame->GetTree(), frame, frame);
    dlg.DoModal();
}

// Gives helpnav-downloads under the user's runtime folder or, failing that, under .cache of the
// home folder. An empty string means that no fitting folder could be had, and the caller must
// stop.
CString HelpPrivateDownloadFolder()
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    std::string base;
    struct stat st{};
    if (runtime && *runtime && ::lstat(runtime, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == getuid())
        base = runtime;
    else
        base = ToPosixPath(GetHomeFolder()) + "/.cache";
    ::mkdir(base.c_str(), 0700);
    const std::string folder = base + "/helpnav-downloads";
    // A folder left from an earlier run gives EEXIST and is used again, but only after the test
    // below: EEXIST does not tell whether the name is a directory, a link or another user's
    // folder.
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return CString();
    if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid())
        return CString();
    ::chmod(folder.c_str(), 0700);
    return PathFromPosix(folder);
}

std::vector<CString> HelpInstallerArguments(const CString& file)
{
    // "<file> /SILENT /DIR=\"" split as the Windows rules split it: \" is a quote.
    return {file, "/SILENT", "/DIR=\""};
}

// Blocks until the installer has ended. True means that it was started, not that it succeeded, as
// its exit code is not read. False covers a missing folder, an unfinished download, a failed
// signature and a failed start.
bool HelpFetchAndRunInstaller(const CString& address, CWnd* parent)
{
    const CString folder = HelpPrivateDownloadFolder();
    if (folder.IsEmpty())
        return false;
    const CString destination = folder + "/installvideos.exe";
    CHttpDownloadDlg dlg(parent);
    dlg.m_sURLToDownload = address;
    dlg.m_sFileToDownloadInto = destination;
    if (dlg.DoModal() != IDOK)
        return false;
    // The installer runs only when its detached signature verifies with the maker's keys.
    std::string signature;
    HttpTransferRequest request;
    request.url = address + ".sig";
    request.proxy = HelpProxyFromEnvironment();
    request.connectTimeoutMs = 10000;
    request.receiveTimeoutMs = 30000;
    const HttpTransferReply sig = HttpTransfer(
        request, [](const HttpTransferReply& h) { return h.status == 200; },
        [&signature](const char* data, size_t n) {
            // Limits what is kept in memory: a piece that would take the total past 4096 bytes is
            // refused. With 4000 held, 96 more are taken and 97 are not.
            if (signature.size() + n > 4096)
                return false;
            signature.append(data, n);
            return true;
        });
    std::string bytes;
    {
        // Read in binary and whole, since the signature covers the exact bytes of the file.
        std::ifstream f(ToPosixPath(destination), std::ios::binary);
        std::ostringstream s;
        s << f.rdbuf();
        bytes = s.str();
    }
    // The status alone is not enough: a transfer cut off midway can have 200 in its header, so
    // done is asked as well.
    if (!sig.done || sig.status != 200 || !VerifyMakerSignature(bytes, signature)) {
        DeleteFile(destination);
        AfxMessageBox(HelpT("Le programme d'installation des vidéos n'est pas signé par l'éditeur : il a été supprimé sans être lancé."),
                      MB_ICONEXCLAMATION);
        return false;
    }
    ::chmod(ToPosixPath(destination).c_str(), 0700);
    HPROCESS p = StartProcess(HelpInstallerArguments(destination));
    if (p) {
        // Waiting comes before the deletion below, so the file stays in place while the installer
        // runs.
        WaitForProcess(p, INFINITE);
        CloseProcessHandle(p);
    }
    DeleteFile(destination);
    return p != nullptr;
}

void CHelpApp::OnDownloadVideos()
{
    CMainFrame* frame = GetMainFrame();
    const CString address = m_strSiteAddress + "/GetHelpVideos.php5?v=1&" + LoadString(IDS_HELP_FOLDER);
    if (!HelpFetchAndRunInstaller(address, frame))
        return;
    frame->GetTree()->m_pages.clear();
    frame->GetTree()->FillTree();
    if (CMenu* menu = frame->GetMenu())
        menu->DeleteMenu(ID_HELP_DOWNLOAD_VIDEOS, MF_BYCOMMAND);
    frame->DrawMenuBar();
    WriteState();
}

void CHelpApp::WriteState()
{
    const char* path = std::getenv("HELPNAV_STATE_FILE");
    CMainFrame* frame = GetMainFrame();
    if (!path || !*path || !frame || !m_bReady)
        return;
    std::ostringstream s;
    s << "pid=" << getpid() << "\n";
    s << "window=" << (frame->m_hWnd && frame->IsWindowVisible() ? 1 : 0) << "\n";
    CString title;
    frame->GetWindowText(title);
    s << "title=" << Utf8(title) << "\n";
    WINDOWPLACEMENT wp{};
    GetWindowPlacement(frame, &wp);
    CRect r;
    frame->GetWindowRect(&r);
    s << "rect=" << r.left << "," << r.top << "," << r.right << "," << r.bottom << "\n";
    s << "minimised=" << (wp.showCmd == SW_SHOWMINIMIZED ? 1 : 0) << "\n";
    s << "tree_column=" << (frame->GetSplitter().GetHiddenColumn() == 0 ? 0 : 1) << "\n";
    s << "menu=" << (frame->GetMenu() ? 1 : 0) << "\n";
    s << "enabled_32780=" << (frame->IsCommandEnabled(ID_HELP_PREVIOUS) ? 1 : 0) << "\n";
    if (CMenu* menu = frame->GetMenu()) {
        for (int i = 0; i < menu->GetMenuItemCount(); ++i) {
            CString text;
            menu->GetMenuString(i, text, MF_BYPOSITION);
            s << "menu_item=" << Utf8(text) << "|" << menu->GetMenuItemID(i) << "\n";
            if (CMenu* sub = menu->GetSubMenu(i))
                for (int j = 0; j < sub->GetMenuItemCount(); ++j) {
                    CString t2;
                    sub->GetMenuString(j, t2, MF_BYPOSITION);
                    s << "menu_sub=" << i << "|" << Utf8(t2) << "|" << sub->GetMenuItemID(j) << "\n";
                }
        }
    }
    CLeftView* tree = frame->GetTree();
    s << "tree_root=" << Utf8(tree->m_strTreeRoot) << "\n";
    s << "pages=" << tree->m_pages.size() << "\n";
    if (HTREEITEM item = tree->GetTreeCtrl().GetSelectedItem()) {
        s << "selected=" << Utf8(tree->GetTreeCtrl().GetItemText(item)) << "\n";
        // An item's data is used as its index in m_pages. It is tested against the size first, so
        // an item whose data matches no page gives no selected_page entry.
        const size_t i = tree->GetTreeCtrl().GetItemData(item);
        if (i < tree->m_pages.size())
            s << "selected_page=" << Utf8(tree->m_pages[i]) << "\n";
    }
    s << "page=" << Utf8(frame->GetPageView()->GetLocationURL()) << "\n";
    s << "loads=" << frame->GetPageView()->m_nLoads << "\n";
    s << "status=" << Utf8(frame->GetStatusBar() ? frame->GetStatusBar()->GetPaneText(0) : CString()) << "\n";
    s << "beeps=" << m_nBeeps << "\n";
    s << "received=" << m_nChanges << "\n";
    s << "install=" << static_cast<int>(m_cmdInfo.m_bInstall) << "\n";
    s << "install_page=" << Utf8(m_cmdInfo.m_strInstallPage) << "\n";
    for (const CString& l : frame->m_languages)
        s << "language=" << Utf8(l) << "\n";
    for (const std::string& m : m_messages)
        s << "message=" << m << "\n";
    s << "probe=" << OneLine(m_probe) << "\n";
    for (const auto& w : m_where)
        s << "where=" << w.first << "|" << w.second << "\n";
    const std::string state = s.str();
    // An unchanged state leaves the file alone, so a new file means that something in the state
    // has changed.
    if (state == m_lastState)
        return;
    // Written beside the state file and renamed over it: rename replaces the name in one step, so
    // a reader does not meet a half-written state. m_lastState is set only after that, so a failed
    // rename is tried again at the next call.
    const std::string tmp = std::string(path) + ".tmp";
    {
        std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
        f << state;
        if (!f)
            return;
    }
    if (std::rename(tmp.c_str(), path) == 0)
        m_lastState = state;
}

// The script's answer comes through the callback, which stores it and writes the state. In it,
// kept tells whether the element held in window.keep is still in the document, which it is not
// after a reload, and the body is cut at 3000 characters.
void CHelpApp::Probe()
{
    CMainFrame* frame = GetMainFrame();
    if (!frame)
        return;
    frame->GetPageView()->GetBrowser()->RunScriptUtf8(
        "JSON.stringify({loads: sessionStorage.getItem('loads'), kept: !!(window.keep && document.body && "
        "document.body.contains(window.keep)), body: document.body ? document.body.innerHTML.slice(0, 3000) : ''})",
        [this](const std::string& r) {
            m_probe = r;
            WriteState();
        });
}

// Takes the command file once: the lines are read, the file is closed and removed, and only then
// do the commands run, so a command that leads back here cannot run the same lines again.
void CHelpApp::RunTestCommands()
{
    const char* path = std::getenv("HELPNAV_STATE_FILE");
    CMainFrame* frame = GetMainFrame();
    if (!path || !frame)
        return;
    const std::string cmdPath = std::string(path) + ".cmd";
    std::ifstream f(cmdPath);
    if (!f)
        return;
    std::vector<std::string> lines;
    for (std::string line; std::getline(f, line);)
        lines.push_back(line);
    f.close();
    std::remove(cmdPath.c_str());
    for (const std::string& line : lines) {
        // A line is a verb and, after the first space, its argument with further spaces kept.
        // Without a space find gives npos, and substr then takes the whole line as the verb.
        const size_t sp = line.find(' ');
        const std::string verb = line.substr(0, sp);
        const std::string arg = sp == std::string::npos ? std::string() : line.substr(sp + 1);
        if (verb == "click")
            frame->GetPageView()->GetBrowser()->RunScriptUtf8("document.getElementById(" + HelpScriptString(arg) +
                                                              ").click()");
        else if (verb == "probe")
            Probe();
        else if (verb == "locate") {
            // The centre of the element on the screen, for a real click on it.
            CRect r;
            frame->GetPageView()->GetBrowser()->GetWindowRect(&r);
            // The script gives the element's centre within the view, and the callback adds the
            // view's corner on the screen: left 100, width 50 and a view at 20 give 100 + 25 + 20
            // = 145. r is copied because the callback may run after this function has returned. A
            // missing element gives an empty answer, from which sscanf reads no numbers, and the
            // entry becomes "none".
            frame->GetPageView()->GetBrowser()->RunScriptUtf8(
                "(function(){var e=document.getElementById(" + HelpScriptString(arg) +
                    ");if(!e)return '';var b=e.getBoundingClientRect();"
                    "return Math.round(b.left+b.width/2)+','+Math.round(b.top+b.height/2);})()",
                [this, arg, r](const std::string& at) {
                    int x = 0, y = 0;
                    m_where[arg] = std::sscanf(at.c_str(), "%d,%d", &x, &y) == 2
                                       ? std::to_string(r.left + x) + "," + std::to_string(r.top + y)
                                       : std::string("none");
                    WriteState();
                });
        } else if (verb == "command")
            frame->SendMessage(WM_COMMAND, static_cast<WPARAM>(std::atoi(arg.c_str())), 0);
        else if (verb == "site")
            m_strSiteAddress = arg.c_str();
        else if (verb == "desktop") {
            int l = 0, t = 0, r = 0, b = 0;
            if (std::sscanf(arg.c_str(), "%d %d %d %d", &l, &t, &r, &b) == 4)
                CMainFrame::s_desktop = CRect(l, t, r, b);
        } else if (verb == "show")
            frame->ShowWindow(std::atoi(arg.c_str()));
        else if (verb == "activate")
            frame->ActivateFrame(-1);
        else if (verb == "place") {
            // The four numbers are edges, while MoveWindow wants a size: 10 20 810 620 gives a
            // window of 800 by 600 at 10, 20.
            int l = 0, t = 0, r = 0, b = 0;
            if (std::sscanf(arg.c_str(), "%d %d %d %d", &l, &t, &r, &b) == 4)
                frame->MoveWindow(l, t, r - l, b - t);
        }
    }
    WriteState();
}
