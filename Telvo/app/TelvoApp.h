// Telvo, the DNC program: the application object, its options and the active machine.
#pragma once

#include "TelvoConfig.h"
#include "TelvoDialogs.h"

#include "base/namedpipe.h"

#include "fleetbank/Fleetbank.h"
#include "fleetbank/MachineRecords.h"
#include "ui/MDI.h"
#include "ui/WinApp.h"

#include <memory>
#include <string>
#include <vector>

class CMainFrame;

// Telvo's commands.
enum : UINT {
    ID_TELVO_ABOUT = 30000,
    ID_TELVO_PAGE_SETUP = 30001,
    ID_TELVO_PRINTER_FONT = 30002,
    ID_TELVO_SEND = 30005,
    ID_TELVO_RECEIVE = 30007,
    ID_TELVO_MACHINE_DB = 30009,
    ID_TELVO_GOTO_LINE = 30010,
    ID_TELVO_FIND_BLOCK = 30012,
    ID_TELVO_COLORS = 30013,
    ID_TELVO_FIND_TOOL = 30014,
    ID_TELVO_NEXT_F = 30015,
    ID_TELVO_NEXT_S = 30016,
    ID_TELVO_RENUMBER = 30017,
    ID_TELVO_LINE_ENDS = 30018,
    ID_TELVO_MAIL = 30025,
    ID_TELVO_RECOMMEND = 30026,
    ID_TELVO_WEB = 30027,
    ID_TELVO_NEXT_T = 30030,
    ID_TELVO_CALCULATOR = 30033,
    ID_TELVO_GO_TOP = 30034,
    ID_TELVO_GO_END = 30035,
    ID_TELVO_ADJUST_FEED = 30038,
    ID_TELVO_ADJUST_SPINDLE = 30039,
    ID_TELVO_STATISTICS = 30040,
    ID_TELVO_OPTIONS = 30041,
    ID_TELVO_MACHINE_COMBO = 30042,
    ID_TELVO_CLEAN = 30043,
    ID_TELVO_REMOVE_SPACES = 30044,
    ID_TELVO_INSERT_SPACES = 30045,
    ID_TELVO_REMOVE_EMPTY_LINES = 30046,
    ID_TELVO_LANGUAGE_ENGLISH = 30050,
    ID_TELVO_LANGUAGE_FRENCH = 30051,
    ID_TELVO_TOOL_RENUMBER = 30052,
    ID_TELVO_MIRROR_FONT = 104,
    ID_TELVO_FONT = 1004,
    ID_TELVO_TAB_STOPS = 1005,
    ID_TELVO_WORD_WRAP = 1006,
    ID_TELVO_LINE_PANE = 1060,
    ID_EDIT_CLEAR = 57632,
    ID_EDIT_COPY = 57634,
    ID_EDIT_CUT = 57635,
    ID_EDIT_FIND = 57636,
    ID_EDIT_PASTE = 57637,
    ID_EDIT_REPEAT = 57640,
    ID_EDIT_REPLACE = 57641,
    ID_EDIT_SELECT_ALL = 57642,
    ID_EDIT_UNDO = 57643,
    ID_FILE_PAGE_SETUP_FW = 57606,
    ID_FILE_MRU = 57616,
    ID_VIEW_TOOLBAR = 59392,
    ID_VIEW_STATUS_BAR = 59393,
};

class CTelvoApp : public CWinApp {
public:
    CTelvoApp(int argc, char** argv);
    ~CTelvoApp() override;

    BOOL InitInstance() override;
    int ExitInstance() override;
    BOOL OnIdle(LONG count) override;
    BOOL PreTranslateMessage(MSG* msg) override;
    CDocument* OpenDocumentFile(LPCTSTR path) override;
    // The open document of the file (under any of its names), or null.
    CDocument* FindOpenDocument(LPCTSTR path) const;
    // The open command: the active machine's folder and extension.
    void OnFileOpen();
    // The open dialog's start name and filter for the machine's folder and extension.
    static void OpenDialogStart(const MachFilesProperties& files, CString& name, CString& filter);

    // The machine database's current machine copied into the records (files first, as the
    // configuration's selection does; machine first otherwise).
    void CopyMachineRecords(bool filesFirst);

    CTelvoConfig m_config;
    CFleetbank m_fleetbank;
    MachineProperties m_machine;
    MachPortsProperties m_port;
    MachReceiveProperties m_receive;
    MachSendProperties m_send;
    MachFilesProperties m_files;
    CString m_strDataFolder;
    std::unique_ptr<CMultiDocTemplate> m_pDocTemplate;
    std::unique_ptr<CMainFrame> m_pMainFrame;

    // The editor's colours, shared by every editor view.
    COLORREF m_textColor = RGB(0, 0, 0);
    COLORREF m_bkgColor = RGB(255, 255, 255);

    // The start-up splash: shown until 2501 ms of idle time have passed or the first key or
    // mouse button.
    CSplashDlg m_splash;
    DWORD m_splashShown = 0;
    void CloseSplash();
    bool CloseSplashWhenDue();
    static constexpr DWORD kSplashTime = 2501;

    // The open requests of later starts: a file (and its machine options) handed on by a
    // second telvo through the local socket "telvo-open" of the user's runtime folder.
    static constexpr const char* kOpenPipe = "telvo-open";
    // The request's text: the folder of the later start, then its arguments, each ended by a
    // zero byte.
    static std::string OpenRequest(const std::string& folder, const std::vector<std::string>& args);
    // Opens the request's file (relative to its folder) and applies its machine options.
    void HandleOpenRequest(const std::string& request);
    void PollOpenRequests();
    // This start handed its file to a running telvo and ends (successfully).
    bool HandedOn() const { return m_bHandedOn; }

private:
    // Hands the arguments to a running telvo; true when it took them.
    bool HandOnToRunningInstance();
    CNamedPipeServer m_openServer;
    bool m_bHandedOn = false;
    // The profile's fonts as read, to write only what changed.
    LOGFONT m_readDisplayFont{};
    LOGFONT m_readPrintFont{};
    // TELVO_STATE_FILE: the message boxes shown (recorded and answered with their default
    // button, for the tests that start the program).
    std::vector<std::string> m_messages;
    // TELVO_STATE_FILE: the open documents and the active machine written there at every
    // change, for the tests that start the program.
    void WriteStateFile();
    std::vector<std::string> m_args;
    std::string m_lastState;
};

CTelvoApp* TelvoApp();

// The serial records one field a line ("port.baudrate=5"; control characters of the texts as
// "\dd"), as the test state shows them.
std::string Telvo_RecordsText(const MachPortsProperties& port, const MachSendProperties& send,
                              const MachReceiveProperties& receive);
