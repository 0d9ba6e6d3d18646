#include "TelvoApp.h"

#include "MainFrm.h"
#include "PadView.h"
#include "TelvoCommandLine.h"
#include "TelvoStrings.h"

#include "base/CFile.h"
#include "base/profile.h"
#include "base/strtable.h"
#include "document/AppPaths.h"
#include "ui/CommonDialogs.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace {
CTelvoApp* g_app = nullptr;

// The language of the user's settings: French when LC_ALL, LC_MESSAGES or LANG says so.
int UserLanguage()
{
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* v = std::getenv(var);
        if (v && *v)
            return std::strncmp(v, "fr", 2) == 0 ? TELVO_LANGUAGE_FRENCH : TELVO_LANGUAGE_ENGLISH;
    }
    return TELVO_LANGUAGE_ENGLISH;
}
} // namespace

CTelvoApp* TelvoApp() { return g_app; }

CTelvoApp::CTelvoApp(int argc, char** argv) : CWinApp("Telvo")
{
    g_app = this;
    for (int i = 1; i < argc; ++i)
        m_args.emplace_back(argv[i]);
}

CTelvoApp::~CTelvoApp()
{
    m_pDocTemplate.reset();
    m_pMainFrame.reset();
    if (g_app == this)
        g_app = nullptr;
}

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

BOOL CTelvoApp::InitInstance()
{
    SetRegistryKey("KALDO");
    AfxSetAppName("Telvo");
    CPadFrame::s_showCmd = static_cast<int>(GetProfileInt("Settings", "ShowCmd", SW_SHOWMAXIMIZED));
    CPadView::s_wordWrap = GetProfileInt("Settings", "WordWrap", 0) != 0;
    CPadView::s_tabStops = static_cast<int>(GetProfileInt("Settings", "TabStops", 32));

    // The configuration file and the data folder; the system's folder name in the language of
    // the user's settings, since the configured one is known only once the file is read.
    TelvoSetLanguage(UserLanguage());
    CString configPath;
    FindConfigPaths(LoadString(IDS_TELVO_SYSTEM_FOLDER), "Telvo", configPath, m_strDataFolder);
    m_config.m_strMachDbName.Format("%s/conf/machines.mch", m_strDataFolder.GetString());
    m_config.SetConfigPath(configPath);
    m_config.onMachineSelection = [this](CTelvoConfig& c) {
        m_fleetbank.SetDataBaseName(c.m_strMachDbName);
        m_fleetbank.ActiveMachine(c.m_nActiveMachine);
        CopyMachineRecords(true);
    };
    m_config.ReadConfigFile();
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
    for (int n : cmd.machines)
        m_pMainFrame->SelectMachine(n - 1);

    m_pMainFrame->ShowWithPlacement(SW_SHOWNORMAL);
    LoadStdProfileSettings(4);
    CDocument* doc = cmd.file.empty() ? m_pDocTemplate->OpenDocumentFile(nullptr) : OpenDocumentFile(cmd.file.c_str());
    if (!doc)
        return FALSE;
    m_pMainFrame->UpdateLinePane();
    WriteStateFile();
    return TRUE;
}

int CTelvoApp::ExitInstance()
{
    if (static_cast<int>(GetProfileInt("Settings", "ShowCmd", SW_SHOWMAXIMIZED)) != CPadFrame::s_showCmd)
        WriteProfileInt("Settings", "ShowCmd", CPadFrame::s_showCmd);
    if ((GetProfileInt("Settings", "WordWrap", 0) != 0) != (CPadView::s_wordWrap != FALSE))
        WriteProfileInt("Settings", "WordWrap", CPadView::s_wordWrap ? 1 : 0);
    if (static_cast<int>(GetProfileInt("Settings", "TabStops", 32)) != CPadView::s_tabStops)
        WriteProfileInt("Settings", "TabStops", CPadView::s_tabStops);
    return CWinApp::ExitInstance();
}

BOOL CTelvoApp::OnIdle(LONG count)
{
    if (m_pMainFrame && m_pMainFrame->m_hWnd)
        m_pMainFrame->UpdateLinePane();
    WriteStateFile();
    return CWinApp::OnIdle(count);
}

CDocument* CTelvoApp::OpenDocumentFile(LPCTSTR path)
{
    if (!m_pDocTemplate)
        return nullptr;
    CDocument* doc = m_pDocTemplate->OpenDocumentFile(path);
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
    OpenDialogStart(m_files, name, filter);
    CFileDialog dlg(TRUE, nullptr, name, OFN_HIDEREADONLY | OFN_FILEMUSTEXIST, filter, m_pMainWnd);
    if (dlg.DoModal() == IDOK)
        OpenDocumentFile(dlg.GetPathName());
}

void CTelvoApp::WriteStateFile()
{
    const char* path = std::getenv("TELVO_STATE_FILE");
    if (!path || !*path || !m_pMainFrame)
        return;
    std::ostringstream s;
    s << "active_machine=" << m_config.m_nActiveMachine << "\n";
    s << "machine_number=" << m_machine.number << "\n";
    s << "machine_name=" << m_machine.name.GetString() << "\n";
    s << "combo_row=" << (m_pMainFrame->m_wndToolBar.m_combo.m_hWnd ? m_pMainFrame->m_wndToolBar.m_combo.GetCurSel() : -1)
      << "\n";
    if (m_pDocTemplate)
        for (CDocument* d : m_pDocTemplate->GetDocuments())
            s << "document=" << d->GetPathName().GetString() << "\n";
    if (CPadView* v = m_pMainFrame->GetActivePadView()) {
        s << "active_document=" << (v->GetDocument() ? v->GetDocument()->GetPathName().GetString() : "") << "\n";
        s << "active_length=" << v->GetTextLength() << "\n";
    }
    s << "line_pane=" << m_pMainFrame->m_wndStatusBar.GetPaneText(1).GetString() << "\n";
    const std::string state = s.str();
    if (state == m_lastState)
        return;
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
