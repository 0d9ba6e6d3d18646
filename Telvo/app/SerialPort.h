// A machine's serial port: the device of its port number opened and set up with the machine's
// line settings and flow-control mode, and one monitoring thread that reads what arrives,
// writes what is asked and watches the modem lines and line errors, telling the owner window
// by posted messages. Bytes read wait in a bounded queue for the owner; writes have a queue
// of their own, so that a write never waits for the reader.
#pragma once

#include "serial/SerialDevice.h"

#include "base/CString.h"
#include "base/wintypes.h"
#include "ui/winmsg.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

struct HWND__;
typedef HWND__* HWND;

// Notifications to the owner (wParam the modem status, lParam the port number, but for
// WM_COMM_RXCHAR: lParam the number of bytes of the chunk waiting in TakeReceived).
enum : UINT {
    WM_COMM_BREAK_DETECTED = WM_USER + 1,
    WM_COMM_CTS_DETECTED = WM_USER + 2,
    WM_COMM_DSR_DETECTED = WM_USER + 3,
    WM_COMM_ERR_DETECTED = WM_USER + 4,
    WM_COMM_RING_DETECTED = WM_USER + 5,
    WM_COMM_RLSD_DETECTED = WM_USER + 6,
    WM_COMM_RXCHAR = WM_USER + 7,
    WM_COMM_RXFLAG_DETECTED = WM_USER + 8,
    WM_COMM_STATUS_REFRESH = WM_USER + 10,
    // A step of the monitoring thread failed: its message waits in TakePortError.
    WM_COMM_PORT_ERROR = WM_USER + 11,
};
enum : DWORD {
    EV_RXCHAR = 0x1, EV_RXFLAG = 0x2, EV_TXEMPTY = 0x4, EV_CTS = 0x8, EV_DSR = 0x10, EV_RLSD = 0x20,
    EV_BREAK = 0x40, EV_ERR = 0x80, EV_RING = 0x100,
};
// Error flags of ClearError.
enum : DWORD { CE_RXOVER = 0x1, CE_OVERRUN = 0x2, CE_RXPARITY = 0x4, CE_FRAME = 0x8, CE_BREAK = 0x10 };
// The DTR and RTS settings and controls.
enum { LINE_DISABLE = 0, LINE_ENABLE = 1, LINE_HANDSHAKE = 2, LINE_TOGGLE = 3 };

struct COMSTAT {
    DWORD cbInQue = 0;
    DWORD cbOutQue = 0;
    BOOL fCtsHold = FALSE;   // sending held by the flow control (XOFF received, CTS or DSR off)
};

class CSerialPort {
public:
    explicit CSerialPort(SerialSystem& system = SerialSystem::Posix());
    ~CSerialPort();
    CSerialPort(const CSerialPort&) = delete;
    CSerialPort& operator=(const CSerialPort&) = delete;

    // 1 when the device of the port number opened (a later step that fails is reported by a
    // message and still answers 1), 0 when not. A monitoring thread of an earlier opening ends.
    int InitPort(HWND owner, UINT bufferSize, UINT portNumber, UINT baud, char parity, UINT dataBits, UINT stopBits,
                 DWORD events, int flowMode, char xon, char xoff, int dtr, int rts);
    // Non-zero when the line settings could be read and set.
    int ConfigurePort(UINT baud, char parity, UINT dataBits, UINT stopBits, int flowMode, char xon, char xoff, int dtr,
                      int rts);
    int StartMonitoring();
    int StopMonitoring();
    int RestartMonitoring();
    void ClosePort();
    // Queues the bytes (length -1: a zero-ended text) and waits, dispatching the interface's
    // messages, until they are written: 1, or 1 at once while monitoring is suspended; 0 when
    // the application is quitting (the quit stays asked for) or the write failed (the
    // system's text in WriteError()).
    int WriteToPort(const char* data, int length);
    // The error flags since the last call (CE_...), cleared; the status block refreshed.
    int ClearError(DWORD* errors);
    void GetStatus(COMSTAT* status) const;
    // The next chunk of bytes read, in order; false when none waits.
    bool TakeReceived(std::string& chunk);
    // The next message of a failed step of the monitoring thread, for the owner to show
    // ("ATTENTION: <step> Echec avec l'erreur suivante: ...", title "ERREUR Telvo").
    bool TakePortError(CString& text);

    // The state of a flow-control mode of the machine database (0 to 8; others: none).
    struct FlowState {
        bool ctsOut = false;
        bool dsrOut = false;
        int dtrControl = LINE_DISABLE;
        bool dsrSensitivity = false;
        int rtsControl = LINE_DISABLE;
        bool xonXoff = false;
    };
    static FlowState FlowOfMode(int mode, int dtr, int rts);
    const FlowState& Flow() const { return m_flow; }

    bool IsOpen() const { return m_device.IsOpen(); }
    bool IsSuspended() const { return m_suspended; }
    bool HasThread() const { return m_thread.joinable(); }
    UINT PortNumber() const { return m_portNumber; }
    const CString& DeviceName() const { return m_deviceName; }
    // The line hung up (the other end closed): nothing more arrives or leaves.
    bool HungUp() const { return m_hungUp; }
    // The system's text of the last failed write (empty when the last write went out).
    CString WriteError() const;
    // Chunks of at most this many bytes; at most this many chunks wait.
    static constexpr int kChunk = 511;
    static constexpr size_t kMaxChunks = 256;

private:
    void CommThread();
    void Wake();
    void ReadInput();
    bool WritePending(const std::string& data);
    void CheckLines(bool post);
    void SetControlLines();
    void StopThread();
    void PortError(const char* step, const std::string& reason);

    SerialSystem& m_sys;
    CSerialDevice m_device;
    HWND m_owner = nullptr;
    UINT m_portNumber = 0;
    CString m_deviceName;
    DWORD m_events = 0;
    UINT m_bufferSize = 0;
    FlowState m_flow;
    bool m_modemLines = false;     // the device has modem lines
    bool m_errorCounts = false;    // the device counts line errors

    std::thread m_thread;
    int m_wake = -1;               // eventfd
    std::atomic<bool> m_shutdown{false};
    std::atomic<bool> m_suspended{false};
    std::atomic<bool> m_hungUp{false};

    mutable std::mutex m_mutex;
    std::condition_variable m_cv;
    std::deque<std::string> m_received;
    std::deque<std::string> m_writes;
    bool m_writeDone = true;
    bool m_writeFailed = false;
    std::string m_writeError;
    DWORD m_errors = 0;
    COMSTAT m_status;
    unsigned m_lastModem = 0;
    SerialErrorCounts m_lastCounts;
    std::deque<CString> m_portErrors;
    std::thread::id m_uiThread;
};
