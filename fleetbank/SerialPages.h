// The serial-transfer settings of a machine, as Telvo uses them: the records
// behind the "Ports", "Reception" and "Emission" pages of the machine
// database dialog. Control characters are kept as typed, "\dd" escapes.
#pragma once

#include "base/CString.h"
#include "expressions/FormulaValue.h"

class CWnd;

class CPortPage {
public:
    enum { IDD = 1502 };
    explicit CPortPage(CWnd* parent = nullptr);
    CPortPage(const CPortPage&) = default;
    CPortPage& operator=(const CPortPage&) = default;
    virtual ~CPortPage();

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

class CReceivePage {
public:
    enum { IDD = 1503 };
    explicit CReceivePage(CWnd* parent = nullptr);
    CReceivePage(const CReceivePage&) = default;
    CReceivePage& operator=(const CReceivePage&) = default;
    virtual ~CReceivePage();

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

class CSendPage {
public:
    enum { IDD = 1504 };
    explicit CSendPage(CWnd* parent = nullptr);
    CSendPage(const CSendPage&) = default;
    CSendPage& operator=(const CSendPage&) = default;
    virtual ~CSendPage();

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
