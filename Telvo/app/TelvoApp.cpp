/*
 * Starts, runs and ends the application. InitInstance first tries to hand a file to an instance
 * that runs already; otherwise it reads the settings, the configuration and the machine records,
 * then builds the main frame, the document template and the first document. While running, a named
 * pipe brings the requests of later starts, which go through the same command-line parsing and
 * OpenDocumentFile as the first one. ExitInstance writes back the settings that changed. With
 * TELVO_STATE_FILE set, the state of the interface is also written to that file on idle.
 */
#include "TelvoApp.h"

#include "MainFrm.h"
#include "PadView.h"
#include "TelvoCommandLine.h"
#include "TelvoStrings.h"

#include "base/CFile.h"
#include "base/msgbox.h"
#include "base/profile.h"
#include "base/strtable.h"
#include "document/AppPaths.h"
#include "ui/CommonDialogs.h"
#include "ui/SysUi.h"
#include "ui/UiTest.h"
#include "ui/WindowPlacement.h"
#include "base/timeutil.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <climits>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// Set by the constructor and cleared by the destructor, so TelvoApp() answers null outside the
// life of the application object.
CTelvoApp* g_app = nullptr;

// The language of the user's settings: French when LC_ALL, LC_MESSAGES or LANG says so.
int UserLanguage()
{
    // The first variable that is set and not empty decides, in the order of precedence of the
    // locale system: LC_ALL=en_US with LANG=fr_FR gives English.
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* v = std::getenv(var);
        if (v && *v)
            return std::strncmp(v, "fr", 2) == 0 ? TELVO_LANGUAGE_FRENCH : TELVO_LANGUAGE_ENGLISH;
    }
    return TELVO_LANGUAGE_ENGLISH;
}
} // namespace

CTelvoApp* TelvoApp() { return g_app; }

namespace {
// Answers false for a null window or one whose placement cannot be read.
bool Minimised(CWnd* wnd)
{
    WINDOWPLACEMENT wp;
    return wnd && GetWindowPlacement(wnd, &wp) &&
           (wp.showCmd == 2 || wp.showCmd == SW_MINIMIZE || wp.showCmd == 7);
}
} // namespace

CTelvoApp::CTelvoApp(int argc, char** argv) : CWinApp("Telvo")
{
    g_app = this;
    for (int i = 1; i < argc; ++i)
        m_args.emplace_back(argv[i]);
}

CTelvoApp::~CTelvoApp()
{
    // The template was given the address of the main frame's m_menuDoc, so it goes before the
    // frame. g_app is cleared last and still answers while both are destroyed.
    m_pDocTemplate.reset();
    m_pMainFrame.reset();
    if (g_app == this)
        g_app = nullptr;
}

// Copies the records of the fleetbank's current machine into the members, so the machine must have
// been made active before. The files record is read once in either case; the flag only moves it
// before or after the others.
void CTelvoApp::CopyMachineRecords(bool filesFirst)
{
    if (filesFirst)
        m_fleetbank.GetCurFilesProperties(&m_files);
    m_fleetbank.GetCurMachineProperties(&m_machine);
    m_fleetbank.GetCurPortProperties(&m_port);
    m_fleetbank.GetCurReceiveProperties(&m_receive);
    m_fleetbank.GetCurSendProperties(&m_send);
    if (!filesFirst)
        m_fleetbank.GetCurFilesProperties(&m_files);
}

// Each part ends with a zero byte, which neither a path nor an argument can contain, so nothing
// needs escaping. Folder "/w" with the argument "a.iso" gives "/w", zero, "a.iso", zero: 9 bytes.
// HandleOpenRequest takes it apart again.
std::string CTelvoApp::OpenRequest(const std::string& folder, const std::vector<std::string>& args)
{
    std::string r = folder;
    r += '\0';
    for (const std::string& a : args) {
        r += a;
        r += '\0';
    }
    return r;
}

// False means that this start has to open its file itself. The working folder goes along because a
// relative name means nothing to a process started elsewhere.
bool CTelvoApp::HandOnToRunningInstance()
{
    char cwd[PATH_MAX];
    if (!getcwd(cwd, sizeof cwd))
        return false;
    const std::string request = OpenRequest(cwd, m_args);
    // Keeps the request below the 65536 bytes that PollOpenRequests reads at once.
    if (request.size() > 60000)
        return false;
    return NamedPipeSend(kOpenPipe, request.data(), static_cast<int>(request.size()), 5000);
}

// Acts on a request as the sender's own start would have: machines first, then the file, then the
// main window to the front. The last step is done even when the request names no file.
void CTelvoApp::HandleOpenRequest(const std::string& request)
{
    std::vector<std::string> parts;
    size_t from = 0;
    while (from < request.size()) {
        const size_t end = request.find('\0', from);
        // Text after the last zero byte is not a complete part and is dropped.
        if (end == std::string::npos)
            break;
        parts.push_back(request.substr(from, end - from));
        from = end + 1;
    }
    if (parts.empty())
        return;
    const std::string folder = parts.front();
    // Removed so that the command-line parser sees the arguments alone, as in m_args.
    parts.erase(parts.begin());
    const TelvoCommandLine cmd = ParseTelvoCommandLine(parts);
    if (m_pMainFrame)
        for (int n : cmd.machines)
            m_pMainFrame->SelectMachine(n - 1);
    if (!cmd.file.empty()) {
        // "a.iso" sent from "/w" becomes "/w/a.iso"; a path beginning with '/' is taken as it is.
        std::string path = cmd.file;
        if (path[0] != '/' && !folder.empty())
            path = folder + "/" + path;
        OpenDocumentFile(path.c_str());
    }
    if (m_pMainFrame && m_pMainFrame->m_hWnd) {
        if (Minimised(m_pMainFrame.get()))
            m_pMainFrame->ShowWindow(SW_RESTORE);
        m_pMainFrame->BringWindowToTop();
    }
}

void CTelvoApp::PollOpenRequests()
{
    if (!m_openServer.IsOpen())
        return;
    // A wait of 0 returns at once, so the interface is not held up when nobody calls; the loop
    // serves all clients waiting at this tick.
    while (m_openServer.WaitForClient(0)) {
        std::string request(65536, '\0');
        const int n = m_openServer.Read(request.data(), static_cast<int>(request.size()), 2000);
        if (n > 0) {
            request.resize(static_cast<size_t>(n));
            const char taken = 1;
            m_openServer.Write(&taken, 1);
        }
        m_openServer.Disconnect();
        // Handled after the client is disconnected: opening a document may take long or show a
        // message, and the other start should not hang on it.
        if (n > 0)
            HandleOpenRequest(request);
    }
}

// May be called again once the splash is gone, as the timer, idle processing and a key or click
// can each ask for it. The main window is repainted where the splash stood.
void CTelvoApp::CloseSplash()
{
    if (!m_splash.m_hWnd)
        return;
    m_splash.DestroyWindow();
    if (m_pMainWnd && m_pMainWnd->m_hWnd) {
        m_pMainWnd->Invalidate();
        m_pMainWnd->UpdateWindow();
    }
}

// True means that no splash is left, whether it closed now or earlier; false that its time is not
// over.
bool CTelvoApp::CloseSplashWhenDue()
{
    if (!m_splash.m_hWnd)
        return true;
    if (GetTickCount() - m_splashShown < kSplashTime)
        return false;
    CloseSplash();
    return true;
}

BOOL CTelvoApp::PreTranslateMessage(MSG* msg)
{
    // The message is processed first and its result returned unchanged, so the key or click that
    // closes the splash still has its normal effect.
    const BOOL result = CWinApp::PreTranslateMessage(msg);
    if (m_splash.m_hWnd && msg && IsKeyOrClickMessage(msg->message))
        CloseSplash();
    return result;
}

BOOL CTelvoApp::InitInstance()
{
    // Both names come before the first GetProfileInt below, since they decide where the settings
    // are found.
    SetRegistryKey("KALDO");
    AfxSetAppName("Telvo");
    // A file for a telvo that runs already goes to it; this start then ends.
    if (!m_openServer.Create(kOpenPipe)) {
        const TelvoCommandLine early = ParseTelvoCommandLine(m_args);
        if (!early.file.empty() && HandOnToRunningInstance()) {
            // Tells ExitInstance to leave the settings alone, as none has been read yet.
            m_bHandedOn = true;
            return FALSE;
        }
    }
    if (std::getenv("TELVO_STATE_FILE") && *std::getenv("TELVO_STATE_FILE")) {
        // Message boxes are answered with their default and their texts kept for the state file,
        // so that none waits for a click. Installed early, before later steps can show one.
        SetMessageBoxHandler([this](const MessageBoxRequest& r) {
            m_messages.push_back(Cp1252ToUtf8(r.text.GetString()));
            m_lastState.clear();
            WriteStateFile();
            return MessageBoxDefaultAnswer(r.type);
        });
    }
    CPageSetupDlg::Instance().LoadSettings();
    CPadFrame::s_showCmd = static_cast<int>(GetProfileInt("Settings", "ShowCmd", SW_SHOWMAXIMIZED));
    CPadView::s_wordWrap = GetProfileInt("Settings", "WordWrap", 0) != 0;
    CPadView::s_tabStops = static_cast<int>(GetProfileInt("Settings", "TabStops", 32));
    CPadView::ReadFontSetting("Font", CPadView::s_displayFont);
    CPadView::ReadFontSetting("PrintFont", CPadView::s_printFont);
    // Kept for ExitInstance, which passes them to WriteFontSetting beside the fonts then in use.
    m_readDisplayFont = CPadView::s_displayFont;
    m_readPrintFont = CPadView::s_printFont;

    // The configuration file and the data folder; the system's folder name in the language of
    // the user's settings, since the configured one is known only once the file is read.
    TelvoSetLanguage(UserLanguage());
    CString configPath;
    FindConfigPaths(LoadString(IDS_TELVO_SYSTEM_FOLDER), "Telvo", configPath, m_strDataFolder);
    configPath.Replace('\\', '/');
    m_config.m_strMachDbName.Format("%s/conf/machines.mch", m_strDataFolder.GetString());
    m_config.SetConfigPath(configPath);
    // Installed before the configuration is read, so that a selection made while reading already
    // gets through. The order inside matters: the database, then the machine in it, then the copy
    // of its records.
    m_config.onMachineSelection = [this](CTelvoConfig& c) {
        m_fleetbank.SetDataBaseName(c.m_strMachDbName);
        m_fleetbank.ActiveMachine(c.m_nActiveMachine);
        CopyMachineRecords(true);
    };
    m_config.ReadConfigFile();
    // The configured language replaces the provisional one, unless it is set to automatic. Done
    // before the windows are created, so that texts loaded for them come in the right language.
    TelvoSetLanguage(m_config.m_nLanguage == TELVO_LANGUAGE_AUTOMATIC ? UserLanguage() : m_config.m_nLanguage);

    m_pMainFrame = std::make_unique<CMainFrame>();
    m_pDocTemplate = std::make_unique<CMultiDocTemplate>(
        2, RUNTIME_CLASS(CPadDoc), []() -> CFrameWnd* { return new CPadFrame; },
        []() -> CView* { return new CPadView; });
    m_pDocTemplate->SetFilter("Fichiers CN (*.iso)|*.iso|Tous les fichiers (*.*)|*.*||", "iso");
    m_pDocTemplate->SetDocName("Telvo");
    if (!m_pMainFrame->CreateMainWindow())
        return FALSE;
    m_pDocTemplate->SetMenu(&m_pMainFrame->m_menuDoc);
    m_pMainFrame->AddDocTemplate(m_pDocTemplate.get());
    m_pMainWnd = m_pMainFrame.get();

    const TelvoCommandLine cmd = ParseTelvoCommandLine(m_args);
    // The machines are selected before the document is opened, so the machine's records are in
    // place by then.
    for (int n : cmd.machines)
        m_pMainFrame->SelectMachine(n - 1);

    m_pMainFrame->ShowWithPlacement(SW_SHOWNORMAL);
    // No splash is shown for a main window that starts minimised. Its timer and OnIdle both check
    // whether it is due to close, so it goes even when one of them is not called.
    if (!Minimised(m_pMainFrame.get()) && m_splash.Create(CSplashDlg::IDD, nullptr)) {
        m_splash.ShowWindow(SW_SHOW);
        m_splash.UpdateWindow();
        m_splash.onTimer = [this] { CloseSplashWhenDue(); };
        m_splash.SetTimer(CSplashDlg::ID_TIMER, 500, nullptr);
        m_splashShown = GetTickCount();
    }
    // Requests of later starts, looked for twice a second.
    if (m_openServer.IsOpen())
        m_pMainFrame->SetTimer(CMainFrame::ID_OPEN_REQUESTS_TIMER, 250, nullptr);
    // Loads the list of recent files, at most 4, before the first document can add its name to it.
    LoadStdProfileSettings(4);
    // Without a file the template makes a new, empty document. A file goes through the method of
    // this class, which also enters it in the recent list.
    CDocument* doc = cmd.file.empty() ? m_pDocTemplate->OpenDocumentFile(nullptr) : OpenDocumentFile(cmd.file.c_str());
    if (!doc)
        return FALSE;
    m_pMainFrame->UpdateLinePane();
    WriteStateFile();
    return TRUE;
}

int CTelvoApp::ExitInstance()
{
    // A start that handed its file on has read no setting: it writes none.
    if (m_bHandedOn)
        return CWinApp::ExitInstance();
    // Each setting is compared with the stored one, read with the same default as at the start: a
    // value left at its default creates no entry.
    if (static_cast<int>(GetProfileInt("Settings", "ShowCmd", SW_SHOWMAXIMIZED)) != CPadFrame::s_showCmd)
        WriteProfileInt("Settings", "ShowCmd", CPadFrame::s_showCmd);
    // Both sides are reduced to true or false, so any stored non-zero value counts as 1 and is not
    // rewritten.
    if ((GetProfileInt("Settings", "WordWrap", 0) != 0) != (CPadView::s_wordWrap != FALSE))
        WriteProfileInt("Settings", "WordWrap", CPadView::s_wordWrap ? 1 : 0);
    if (static_cast<int>(GetProfileInt("Settings", "TabStops", 32)) != CPadView::s_tabStops)
        WriteProfileInt("Settings", "TabStops", CPadView::s_tabStops);
    CPadView::WriteFontSetting("Font", CPadView::s_displayFont, m_readDisplayFont);
    CPadView::WriteFontSetting("PrintFont", CPadView::s_printFont, m_readPrintFont);
    CPageSetupDlg::Instance().SaveSettings();
    m_openServer.Close();
    return CWinApp::ExitInstance();
}

BOOL CTelvoApp::OnIdle(LONG count)
{
    if (m_pMainFrame && m_pMainFrame->m_hWnd)
        m_pMainFrame->UpdateLinePane();
    BOOL more = CWinApp::OnIdle(count);
    // TRUE asks for another idle call, so the splash time is checked again without waiting for a
    // message.
    if (m_splash.m_hWnd && !CloseSplashWhenDue())
        more = TRUE;
    // Called on each idle pass; WriteStateFile itself leaves the file alone when nothing has
    // changed.
    WriteStateFile();
    return more;
}

// Null for an empty path, which stands for a new document, and when no open document matches.
CDocument* CTelvoApp::FindOpenDocument(LPCTSTR path) const
{
    if (!m_pDocTemplate || !path || !*path)
        return nullptr;
    // One file under any of its names: the same file by device and inode, else the same path.
    struct stat wanted{};
    const bool exists = ::stat(path, &wanted) == 0;
    for (CDocument* doc : m_pDocTemplate->GetDocuments()) {
        const CString& other = doc->GetPathName();
        // A document not yet saved has no path and cannot be the file looked for.
        if (other.IsEmpty())
            continue;
        struct stat st{};
        // With an existing file, "/w/a.iso" and a link to it match, as both lead to the same
        // inode. When the file does not exist there is no inode to compare, and the names must be
        // equal.
        if (exists ? ::stat(other.GetString(), &st) == 0 && st.st_dev == wanted.st_dev && st.st_ino == wanted.st_ino
                   : other == path)
            return doc;
    }
    return nullptr;
}

CDocument* CTelvoApp::OpenDocumentFile(LPCTSTR path)
{
    if (!m_pDocTemplate)
        return nullptr;
    // A file open already is brought to the front in its window, not opened a second time
    // (its unsaved edits would otherwise stand beside a second copy of the file).
    if (CDocument* open = FindOpenDocument(path)) {
        const std::vector<CMDIChildWnd*> frames = m_pDocTemplate->GetFrames(open);
        if (!frames.empty() && m_pMainFrame) {
            // Restored before it is activated, or the document would come to the front as an icon.
            if (Minimised(frames.front()))
                frames.front()->ShowWindow(SW_RESTORE);
            m_pMainFrame->MDIActivate(frames.front());
        }
        return open;
    }
    CDocument* doc = m_pDocTemplate->OpenDocumentFile(path);
    // A null or empty path made a new document, which has no name to remember.
    if (doc && path && *path)
        AddToRecentFileList(path);
    return doc;
}

void CTelvoApp::OpenDialogStart(const MachFilesProperties& files, CString& name, CString& filter)
{
    const CString ext = files.ext_file.IsEmpty() ? CString("ISO") : files.ext_file;
    if (ext == "-") {
        name.Format("%s", files.default_dir.GetString());
        filter = "Tous les fichiers (*.*)|*.*||";
    } else {
        name.Format("%s*.%s", files.default_dir.GetString(), ext.GetString());
        filter.Format("Fichier (*.%s)|*.%s|Tous les fichiers (*.*)|*.*||", ext.GetString(), ext.GetString());
    }
}

void CTelvoApp::OnFileOpen()
{
    CString name, filter;
    // m_files holds the record of the machine last copied by CopyMachineRecords, so folder and
    // filter follow the selected machine.
    OpenDialogStart(m_files, name, filter);
    CFileDialog dlg(TRUE, nullptr, name, OFN_HIDEREADONLY | OFN_FILEMUSTEXIST, filter, m_pMainWnd);
    if (dlg.DoModal() == IDOK)
        OpenDocumentFile(dlg.GetPathName());
}

// Writes one name=value line per field; line ends inside a value are escaped, so a record cannot
// spread over several lines.
std::string Telvo_RecordsText(const MachPortsProperties& port, const MachSendProperties& send,
                              const MachReceiveProperties& receive)
{
    std::ostringstream s;
    auto text = [&s](const char* name, const CString& v) {
        s << name << "=";
        for (int i = 0; i < v.GetLength(); ++i) {
            // Unsigned, so that accented letters above 127 do not count as negative and below 32;
            // they are copied unchanged.
            const unsigned char c = static_cast<unsigned char>(v[i]);
            // Control characters and the backslash are written as a backslash and their decimal
            // code: CR LF gives \13\10, and a backslash gives \92.
            if (c < 32 || c == '\\')
                s << "\\" << static_cast<int>(c);
            else
                s << static_cast<char>(c);
        }
        s << "\n";
    };
    auto num = [&s](const char* name, int v) { s << name << "=" << v << "\n"; };
    num("port.baudrate", port.baudrate);
    num("port.ctrlflux", port.ctrlflux);
    num("port.databits", port.databits);
    num("port.number", port.number);
    num("port.parity", port.parity);
    num("port.stopbits", port.stopbits);
    num("port.xoff", port.xoff);
    num("port.xon", port.xon);
    num("port.Rts_on", port.Rts_on);
    num("port.Dtr_on", port.Dtr_on);
    text("send.endoflines", send.endoflines);
    text("send.end_by", send.end_by);
    text("send.ignore_lines_with", send.ignore_lines_with);
    text("send.ignore_those_car", send.ignore_those_car);
    text("send.start_after", send.start_after);
    text("send.close_tranfert_by", send.close_tranfert_by);
    num("send.remove_spaces", send.remove_spaces);
    num("send.replace_tab", send.replace_tab);
    num("send.wait_for_xon", send.wait_for_xon);
    num("send.delay_before_next_line", send.delay_before_next_line);
    text("receive.endoflines", receive.endoflines);
    text("receive.end_reception", receive.end_reception);
    text("receive.ignorelinewith", receive.ignorelinewith);
    text("receive.reply_to_start", receive.reply_to_start);
    text("receive.send_to_receive", receive.send_to_receive);
    text("receive.start_receive_after", receive.start_receive_after);
    num("receive.remove_spaces", receive.remove_spaces);
    num("receive.remove_empty_line", receive.remove_empty_line);
    num("receive.timeout", receive.timeout);
    num("receive.ignored_char", receive.ignored_char);
    return s.str();
}

// Collects the whole state as text and replaces the file when it differs from the last one
// written. Does nothing without the variable or before the main frame exists, so message boxes of
// the early start are kept in m_messages until a later call.
void CTelvoApp::WriteStateFile()
{
    const char* path = std::getenv("TELVO_STATE_FILE");
    if (!path || !*path || !m_pMainFrame)
        return;
    std::ostringstream s;
    s << "pid=" << getpid() << "\n";
    s << "active_machine=" << m_config.m_nActiveMachine << "\n";
    s << "machine_number=" << m_machine.number << "\n";
    s << "machine_name=" << m_machine.name.GetString() << "\n";
    s << "machine_description=" << m_machine.description.GetString() << "\n";
    // -1 stands for a combo box that has no window yet.
    s << "combo_row=" << (m_pMainFrame->m_wndToolBar.m_combo.m_hWnd ? m_pMainFrame->m_wndToolBar.m_combo.GetCurSel() : -1)
      << "\n";
    if (m_pDocTemplate)
        for (CDocument* d : m_pDocTemplate->GetDocuments())
            s << "document=" << d->GetPathName().GetString() << "\n";
    if (CPadView* v = m_pMainFrame->GetActivePadView()) {
        s << "active_document=" << (v->GetDocument() ? v->GetDocument()->GetPathName().GetString() : "") << "\n";
        s << "active_length=" << v->GetTextLength() << "\n";
        int start = 0, end = 0;
        v->GetSel(start, end);
        s << "caret=" << start << "\n";
    }
    s << "preview=" << (m_pMainFrame->GetPreviewWindow() ? 1 : 0) << "\n";
    s << "line_pane=" << m_pMainFrame->m_wndStatusBar.GetPaneText(1).GetString() << "\n";
    s << "tooltip=" << Cp1252ToUtf8(GetShownToolTipText().GetString()) << "\n";
    s << "buttons=" << UiTestToolBarButtonCentres(&m_pMainFrame->m_wndToolBar) << "\n";
    s << "splash=" << (m_splash.m_hWnd ? 1 : 0) << "\n";
    s << "config_path=" << m_config.GetConfigPath().GetString() << "\n";
    s << "mach_db_name=" << m_config.m_strMachDbName.GetString() << "\n";
    s << "data_folder=" << m_strDataFolder.GetString() << "\n";
    s << "combo_count=" << (m_pMainFrame->m_wndToolBar.m_combo.m_hWnd ? m_pMainFrame->m_wndToolBar.m_combo.GetCount() : -1)
      << "\n";
    s << Telvo_RecordsText(m_port, m_send, m_receive);
    s << "files_ext=" << m_files.ext_file.GetString() << "\n";
    for (const std::string& m : m_messages)
        s << "message=" << m << "\n";
    const std::string state = s.str();
    if (state == m_lastState)
        return;
    // Written beside the target and renamed over it, so a reader finds either the old state or the
    // new one, not a half-written file. The block closes the stream before the rename.
    const std::string tmp = std::string(path) + ".tmp";
    {
        std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
        f << state;
        if (!f)
            return;
    }
    // Remembered only once the rename has worked; after a failure the texts still differ and the
    // next idle pass tries again.
    if (std::rename(tmp.c_str(), path) == 0)
        m_lastState = state;
}
