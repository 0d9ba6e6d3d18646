// The help browser's application: start-up, the command line and its installation switch, the
// document (a page to show), one instance a user and the hand-over of a later start's page.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "HelpPaths.h"
#include "SingleInstance.h"
#include "ui/DocView.h"
#include "ui/WinApp.h"

class CMainFrame;

// The document: no data of its own; opening a path shows that page.
class CDriveExplorerDoc : public CDocument
{
    DECLARE_DYNCREATE(CDriveExplorerDoc)
public:
    BOOL OnOpenDocument(LPCTSTR path) override;
};

class CHelpApp : public CWinApp, public CSingleInstance
{
public:
    static constexpr const char* kBaseName = "KALDO_HELP_APPLICATION_2009";

    explicit CHelpApp(std::vector<CString> args = {});
    ~CHelpApp() override;

    BOOL InitInstance() override;
    int ExitInstance() override;
    CDocument* OpenDocumentFile(LPCTSTR path) override;
    void OnReceiveCommandLine(const CString& text) override;

    // The application's commands (about, contact, download, layouts, languages, search, the
    // browser's history, print); false for another command.
    bool OnHelpCommand(UINT id);
    void OnDownloadVideos();
    void OnSearch();
    void OnAbout();

    CMainFrame* GetMainFrame() const;
    // Under tests (HELPNAV_STATE_FILE): the program's state into that file, and the commands of
    // "<file>.cmd" run.
    void WriteState();
    void RunTestCommands();
    // The page's own state (its loads, a kept element, its body) into the state file.
    void Probe();

    CHelpCommandLineInfo m_cmdInfo;
    BYTE m_bDownloadRemoved = 0;
    // Where the download command fetches the installer (a setting; tests set another).
    CString m_strSiteAddress;
    // Whether this start owns the channel.
    bool m_bOwner = false;

private:
    std::vector<CString> m_args;
    std::unique_ptr<CSingleDocTemplate> m_pTemplate;
    std::vector<std::string> m_messages;
    int m_nBeeps = 0;
    int m_nChanges = 0;
    std::string m_lastState;
    std::string m_probe;
    // Where the page's elements stand on the screen ("locate" command): id, "x,y".
    std::map<std::string, std::string> m_where;
    bool m_bReady = false;
};

CHelpApp* HelpApp();

// The installer's command line: the file, "/SILENT" and "/DIR=\"", as the Windows rules split
// "<file> /SILENT /DIR=\"".
std::vector<CString> HelpInstallerArguments(const CString& file);
// Downloads, checks and runs the video installer from the address into a private folder; the
// installer is started only when "<address>.sig" verifies with the maker's keys. True when it
// ran.
bool HelpFetchAndRunInstaller(const CString& address, CWnd* parent);
// The folder private to the user where downloads go (made 0700 when missing).
CString HelpPrivateDownloadFolder();
