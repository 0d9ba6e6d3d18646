// The serial-transfer settings of a machine, as Telvo uses them: the records
// behind the "Ports", "Reception" and "Emission" pages of the machine
// database dialog. Control characters are kept as typed, "\dd" escapes.
#pragma once

#include "base/CString.h"
#include "expressions/FormulaValue.h"
#include "ui/TabPage.h"

class CPortPage : public CTabPageSSL {
public:
    enum { IDD = 1502 };
    enum {
        IDC_PORT = 1035, IDC_BAUD_RATE = 1013, IDC_PARITY = 1014, IDC_DATA_BITS = 1015, IDC_STOP_BITS = 1016,
        IDC_FLOW_CONTROL = 1018, IDC_XON = 1034, IDC_XOFF = 1033, IDC_RTS = 1058, IDC_DTR = 1059,
    };
    explicit CPortPage(CWnd* parent = nullptr);
    CPortPage(const CPortPage& other);
    // Copies every field; with a window, the port list selects the copied port (added when
    // the list lacks it).
    CPortPage& operator=(const CPortPage& other);
    ~CPortPage() override;

    void BuildTemplate(CDialogTemplate& t) override;
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void RegisterHandlers(CHandlerTable& table) override;
    // RTS and DTR enabled as the flow control allows them.
    void ApplyFlowControl();
    // The list item of the port number, added when missing; its index becomes the selection.
    void SelectPort();

    int m_nPort = 1;         // COM port number
    int m_nBaudRate = 4;     // index of 128000, 115200, 57600, 38400, 19200, 9600, ...
    int m_nParity = 0;       // none, odd, even, mark, space
    int m_nDataBits = 0;     // 8, 7, 6, 5
    int m_nStopBits = 0;     // 1, 2
    int m_nFlowControl = 5;  // none, CtsRts, CtsDtr, DsrRts, DsrDtr, XonXoff, ...
    CString m_strXoff;
    CString m_strXon;
    int m_bRts = 1;
    int m_bDtr = 1;
    int m_nPortItem = -1;    // index of the selected port item of the page, -1 until computed
};

class CReceivePage : public CTabPageSSL {
public:
    enum { IDD = 1503 };
    enum {
        IDC_END_OF_LINE = 1039, IDC_START_AFTER = 1049, IDC_END_RECEPTION = 1050, IDC_REMOVE_SPACES = 1042,
        IDC_IGNORE_LINES = 1054, IDC_IGNORED_CHARS = 1033, IDC_TIME_OUT = 1052, IDC_REMOVE_EMPTY = 1031,
        IDC_SEND_TO_RECEIVE = 1051, IDC_REPLY_TO_START = 1032, IDC_ADVANCED = 1060,
    };
    explicit CReceivePage(CWnd* parent = nullptr);
    CReceivePage(const CReceivePage&) = default;
    CReceivePage& operator=(const CReceivePage&) = default;
    ~CReceivePage() override;

    void BuildTemplate(CDialogTemplate& t) override;
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void RegisterHandlers(CHandlerTable& table) override;

    CString m_strEndOfLine;
    CString m_strEndReception;
    CString m_strIgnoreLinesWith;
    int m_bRemoveEmptyLines = 0;
    int m_bRemoveSpaces = 0;
    CString m_strReplyToStart;       // sent on reception
    CString m_strSendToReceive;      // sent before receiving
    CString m_strStartReceiveAfter;
    CFormulaValue m_TimeOut;         // inactivity time-out, seconds
    int m_nIgnoredChar = 2;          // 0 none, 1 ASCII 0, 2 all ASCII below 32
};

class CSendPage : public CTabPageSSL {
public:
    enum { IDD = 1504 };
    enum {
        IDC_END_OF_LINE = 1039, IDC_START_AFTER = 1040, IDC_END_BY = 1041, IDC_CLOSE_TRANSFER = 1048,
        IDC_IGNORE_LINES = 1043, IDC_IGNORE_CHARS = 1044, IDC_DELAY = 1045, IDC_REMOVE_SPACES = 1042,
        IDC_WAIT_XON = 1046, IDC_REPLACE_TAB = 1047,
    };
    explicit CSendPage(CWnd* parent = nullptr);
    CSendPage(const CSendPage&) = default;
    CSendPage& operator=(const CSendPage&) = default;
    ~CSendPage() override;

    void BuildTemplate(CDialogTemplate& t) override;
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void RegisterHandlers(CHandlerTable& table) override;

    CString m_strEndOfLine;
    CString m_strEndBy;              // end-of-emission text
    CString m_strIgnoreLinesWith;
    CString m_strIgnoreThoseCar;     // ignored characters
    int m_bRemoveSpaces = 0;
    CString m_strStartAfter;
    CFormulaValue m_Delay;           // between lines, milliseconds
    int m_bWaitForXon = 0;
    int m_bReplaceTab = 0;
    CString m_strCloseTransferBy;    // transmission terminator
};
