// The application: the toolkit's start, the message loop with idle processing.
#pragma once

#include <vector>

#include "ui/SysUi.h"
#include "ui/Wnd.h"

class CDocument;
class CMenu;

// The framework's commands of the recent files' menu entries.
enum : UINT { ID_FILE_MRU_FILE1 = 0xE110, ID_FILE_MRU_LAST = 0xE11F };

class CWinApp
{
public:
    explicit CWinApp(LPCTSTR appName = nullptr);
    virtual ~CWinApp();
    CWinApp(const CWinApp&) = delete;
    CWinApp& operator=(const CWinApp&) = delete;

    CWnd* m_pMainWnd = nullptr;
    CString m_strAppName;

    virtual BOOL InitInstance();
    // The message loop: runs until PostQuitMessage, calling OnIdle while no message waits.
    virtual int Run();
    // Idle work; 'count' counts the calls since the last message. FALSE: nothing more to do.
    virtual BOOL OnIdle(LONG count);
    virtual int ExitInstance();
    virtual BOOL PreTranslateMessage(MSG* msg);
    // Opens a document through the application's document template; none by default.
    virtual CDocument* OpenDocumentFile(LPCTSTR path);
    // The recent-file list of the profile ("Recent File List", File1...), at most maxFiles.
    void LoadStdProfileSettings(UINT maxFiles = 4);
    // The path first in the list (once, with "/" for every separator); written to the
    // profile at once.
    virtual void AddToRecentFileList(LPCTSTR path);
    const std::vector<CString>& GetRecentFiles() const { return m_recentFiles; }
    // The recent files in a popup: its recent-file entries (ID_FILE_MRU_FILE1 on) give way,
    // at the place of the first, to one entry "&1 path" per recent file; without recent
    // files the placeholder "Fichier récent" stands there, grayed.
    void UpdateRecentFileMenu(CMenu* popup) const;
    // The recent-file command ID_FILE_MRU_FILE1 + n: opens that file through
    // OpenDocumentFile; a file that does not open leaves the list. FALSE for no such entry.
    BOOL OnOpenRecentFile(UINT id);

    int m_nExitCode = 0;

private:
    void WriteRecentFileList();
    std::vector<CString> m_recentFiles;
    UINT m_maxRecentFiles = 0;
};

CWinApp* AfxGetApp();
CWnd* AfxGetMainWnd();
// Starts the toolkit (once), then runs InitInstance and Run of the application object.
int AfxWinMain(int argc, char** argv);
// Starts the toolkit with the program's arguments (once; later calls do nothing).
void AfxInitUi(int argc, char** argv);
// Processes the waiting messages and returns (a long task keeps its windows alive).
void AfxPumpWaitingMessages();

// System metrics (SM_CXSCREEN, SM_CYSCREEN...) are in ui/SysUi.h.
