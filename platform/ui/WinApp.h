// The application: the toolkit's start, the message loop with idle processing.
#pragma once

#include <vector>

#include "ui/SysUi.h"
#include "ui/Wnd.h"

class CDocument;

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
    // The path first in the list (once); written to the profile at once.
    virtual void AddToRecentFileList(LPCTSTR path);
    const std::vector<CString>& GetRecentFiles() const { return m_recentFiles; }

    int m_nExitCode = 0;

private:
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
