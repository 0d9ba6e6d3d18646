// The transfer dialog (template 1011, "Communiquer"): the machine's serial port, the log of
// the lines sent or received, the lights of the line and of the driver queues, the counts and
// the elapsed time; it sends the active editor's program line by line with the machine's
// filters, flow control and delays, or receives a program into it.
#pragma once

#include "SerialPort.h"

#include "controls/ListBoxKaldo.h"
#include "fleetbank/MachineRecords.h"
#include "ui/Controls.h"
#include "ui/Dialog.h"
#include "ui/GdiObjects.h"

#include <functional>
#include <string>

class CPadView;

// "%d Sec" under a minute, "%dmin %d''" under an hour, else "%dH%d".
CString Telvo_ElapsedText(long long seconds);
// The text of the line-error flags: "ERROR: " and a word for each flag set, then CR LF.
CString Telvo_LineErrorText(DWORD errors);

class CTransferDlg : public CDialog {
public:
    enum { IDD = 1011 };
    enum {
        IDC_START = 1010, IDC_REDUCE = 1014, IDC_TRY_XON = 1016, IDC_LOG = 1020, IDC_PROGRESS = 1030,
        IDC_CLEAR_FIRST = 1036, IDC_APPEND = 1037, IDC_PERCENT = 1052, IDC_ELAPSED = 1082, IDC_BYTES = 1083,
        IDC_LINES = 1084, IDC_ERRORS = 1085, IDC_IN_QUEUE = 1086, IDC_OUT_QUEUE = 1087, IDC_TEST_MODE = 1096,
        IDC_ERROR_LIST = 1107,
        IDC_LIGHT_RX = 1100, IDC_LIGHT_TX = 1101, IDC_LIGHT_CD = 1102, IDC_LIGHT_CTS = 1103, IDC_LIGHT_RING = 1104,
        IDC_LIGHT_DSR = 1105, IDC_LIGHT_ERROR = 1106, IDC_LIGHT_CTS_HOLD = 1108, IDC_LIGHT_DSR_HOLD = 1109,
        IDC_LIGHT_RLSD_HOLD = 1110, IDC_LIGHT_XON_HOLD = 1111, IDC_LIGHT_XOFF_SENT = 1112,
    };
    enum { IDB_LIGHT_ON = 133, IDB_LIGHT_OFF = 135, IDB_LIGHT_ERROR = 136 };
    enum { TIMER_ELAPSED = 2, TIMER_ERROR_LIGHT = 3 };
    enum { MODE_SEND = 0, MODE_RECEIVE = 1 };
    enum { LIGHT_OFF = 0, LIGHT_ON = 1, LIGHT_ERROR = 2 };

    // view: the editor whose text is sent or that receives (the main frame's active one when
    // null); system: the port's system calls (the process's own when null).
    CTransferDlg(CWnd* parent, int mode, CPadView* view = nullptr, SerialSystem* system = nullptr);
    ~CTransferDlg() override;

    void BuildTemplate(CDialogTemplate& t) override;
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    void RegisterHandlers(CHandlerTable& table) override;

    void OnStart();
    void SendProgram();
    void StartReception();
    // Takes the waiting chunks of the port and handles their bytes.
    void OnReceiveChars();
    void HandleBytes(const std::string& bytes);
    // Timer 2 (also called by the tests with their clock).
    void OnElapsedTimer();
    void IdleStep();
    void OnStatusRefresh();
    void OnLineError();
    void OnModemLight(UINT light, unsigned bit, WPARAM status);
    // The other end is gone: a send stops unfinished, a reception hands over what came.
    void OnLineLost();

    // The clock of the elapsed time (seconds); the tests give their own.
    std::function<long long()> clock;
    // The application's records, refilled from the active machine when the dialog opens.
    MachPortsProperties m_port;
    MachSendProperties m_send;
    MachReceiveProperties m_receive;

    CSerialPort& Port() { return m_serial; }
    CListBox_KALDO& Log() { return m_log; }
    int Light(UINT id) const;
    int m_nLines = 0;
    int m_nBytes = 0;
    unsigned m_nErrors = 0;
    int m_nReceiveMode = 1;   // 0 clear before receiving, 1 append
    BOOL m_bTestMode = FALSE;
    int m_nVisibleRows = 0;
    BOOL m_bStarted = FALSE;
    BOOL m_bWaitingForXon = FALSE;
    BOOL m_bWaitingForStart = FALSE;
    int m_nIdleSeconds = 0;
    long long m_startTime = 0;
    CString m_strElapsed;
    CString m_strPercent;
    // What the send loop did: every line sent, the transfer lost its line, it ended.
    bool m_bSendComplete = false;
    bool m_bLineLost = false;
    // A reception ended (Finish, time-out) before its configured end text: handed to a new
    // untitled document, never to be saved as complete.
    bool m_bIncomplete = false;
    // The last line was written but the driver's output queue did not empty in time.
    bool m_bQueueTimedOut = false;
    // The reception's line buffer and flags.
    std::string m_line;
    bool m_bReceivedSinceTick = false;
    bool m_bPartialShown = false;
    bool m_bReceivedSinceStart = false;

private:
    CPadView* View() const;
    void SetLight(UINT id, int state);
    void AddRow(const CString& text, DWORD_PTR kind);
    void ScrollToEnd();
    bool Pump();
    void HandOver();
    void HandToNewDocument(const CString& text);
    CString ReceivedText() const;
    bool WriteRecord(const char* data, int length);
    bool m_bEndFound = false;
    int m_mode;
    CPadView* m_pView;
    CSerialPort m_serial;
    CListBox_KALDO m_log;
    CListBox m_errorList;
    CProgressCtrl m_progress;
    CBitmap m_lights[3];
    int m_lightState[13] = {};
    bool m_bHandingOver = false;
};
