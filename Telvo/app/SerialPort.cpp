/*
 * Runs a serial line with one monitoring thread beside the interface thread. InitPort opens and
 * sets up the device and must come before StartMonitoring; InitPort and ClosePort both end the
 * thread before they touch the device. Input goes from the device through ReadInput into
 * m_received, and a posted message tells the owner to fetch it with TakeReceived. Output goes from
 * WriteToPort through m_writes to WritePending on the thread, which reports back through flags and
 * m_cv. m_mutex guards the queues, the status block and the write result, while the eventfd m_wake
 * gets the thread out of its poll.
 */
#include "SerialPort.h"

#include "base/msgbox.h"
#include "ui/WinApp.h"
#include "ui/Wnd.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

bool UiQuitRequested(int* code);   // platform/ui

namespace {

CString PortErrorText(const char* step, const std::string& reason, UINT port)
{
    CString text;
    text.Format("ATTENTION:  %s Echec avec l'erreur suivante: \n%s\nPort: %d\n", step, reason.c_str(), port);
    return text;
}

}  // namespace

// Reports a failed step according to the calling thread: a message box on the interface thread, a
// queued text and a posted message on another one.
void CSerialPort::PortError(const char* step, const std::string& reason)
{
    const CString text = PortErrorText(step, reason, m_portNumber);
    // Windows are the interface thread's: the monitoring thread hands the message over.
    if (std::this_thread::get_id() == m_uiThread) {
        // m_mutex is not held here: the box dispatches messages, and a handler may call a method
        // that takes the same non-recursive mutex.
        MessageBox(nullptr, text, "ERREUR Telvo", MB_OK | MB_ICONSTOP);
        return;
    }
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_portErrors.push_back(text);
    }
    // Posted after the text is queued, so the handler finds it in TakePortError. Without an owner
    // the text just stays in the queue.
    if (m_owner)
        PostMessage(m_owner, WM_COMM_PORT_ERROR, 0, static_cast<LPARAM>(m_portNumber));
}

bool CSerialPort::TakePortError(CString& text)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_portErrors.empty())
        return false;
    text = m_portErrors.front();
    m_portErrors.pop_front();
    return true;
}

// The constructing thread is taken for the interface thread, since PortError compares against it;
// the object must therefore be built there.
CSerialPort::CSerialPort(SerialSystem& system) : m_sys(system), m_device(system), m_uiThread(std::this_thread::get_id()) {}

// The thread has to be joined before the members go: destroying a std::thread that is still
// joinable ends the process.
CSerialPort::~CSerialPort() { ClosePort(); }

// The braces fill FlowState in the order of its fields: ctsOut, dsrOut, dtrControl,
// dsrSensitivity, rtsControl, xonXoff. Reordering the struct would change this table without an
// error. Mode 1 with dtr 1 gives {true, false, 1, false, 2, false}: CTS holds the output, DTR is
// enabled as asked, RTS is on handshake and the rts argument is ignored.
CSerialPort::FlowState CSerialPort::FlowOfMode(int mode, int dtr, int rts)
{
    FlowState f;
    f.dtrControl = LINE_DISABLE;
    f.rtsControl = LINE_DISABLE;
    const int H = LINE_HANDSHAKE;
    switch (mode) {
    case 0: f = {false, false, dtr, false, rts, false}; break;
    case 1: f = {true, false, dtr, false, H, false}; break;
    case 2: f = {true, true, H, false, H, false}; break;
    case 3: f = {true, true, H, true, H, false}; break;
    case 4: f = {false, true, H, true, rts, false}; break;
    case 5: f = {false, false, dtr, false, rts, true}; break;
    case 6: f = {true, false, dtr, false, H, true}; break;
    case 7: f = {true, true, H, true, H, false}; break;
    case 8: f = {true, true, H, true, H, true}; break;
    // An unknown mode keeps both lines at LINE_DISABLE, whatever dtr and rts ask for.
    default: break;   // the common part only
    }
    return f;
}

int CSerialPort::InitPort(HWND owner, UINT bufferSize, UINT portNumber, UINT baud, char parity, UINT dataBits,
                          UINT stopBits, DWORD events, int flowMode, char xon, char xoff, int dtr, int rts)
{
    // The thread polls the descriptor and reads the fields set below without a lock, so it must
    // have ended before the device closes and they change.
    StopThread();
    m_device.Close();
    m_owner = owner;
    m_bufferSize = bufferSize;
    m_portNumber = portNumber;
    m_events = events;
    m_hungUp = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_received.clear();
        m_writes.clear();
        m_writeDone = true;
        m_errors = 0;
        m_status = COMSTAT{};
    }
    m_deviceName = SerialDeviceOfPort(static_cast<int>(portNumber));
    if (!m_device.Open(m_deviceName))
        return 0;
    // Kept from one opening to the next until ClosePort. Non-blocking, so that reading a counter
    // at zero returns instead of stopping the thread.
    if (m_wake < 0)
        m_wake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    unsigned status = 0;
    // The status read here is the starting point of CheckLines: later changes are measured from
    // it, so lines already on at opening are not announced. The result also tells whether the
    // device has modem lines at all.
    m_modemLines = m_device.GetModemStatus(&status);
    m_lastModem = status;
    m_errorCounts = m_device.GetErrorCounts(&m_lastCounts);
    ConfigurePort(baud, parity, dataBits, stopBits, flowMode, xon, xoff, dtr, rts);
    // Comes after the new settings, so that bytes received under the earlier ones are not taken
    // for data.
    m_device.Flush(true, true);
    return 1;
}

int CSerialPort::ConfigurePort(UINT baud, char parity, UINT dataBits, UINT stopBits, int flowMode, char xon,
                               char xoff, int dtr, int rts)
{
    m_flow = FlowOfMode(flowMode, dtr, rts);
    SerialSettings s;
    s.baud = baud;
    // Lower case is brought to upper case by the ASCII distance of 32: 'e' (101) becomes 'E' (69).
    // Other characters pass unchanged.
    s.parity = static_cast<char>(parity >= 'a' && parity <= 'z' ? parity - 32 : parity);
    s.dataBits = static_cast<int>(dataBits);
    // Index 0 is one stop bit; 1 and 2 are two.
    s.stopBits = stopBits == 0 ? 1 : 2;
    // Only the CTS side of the out-flow is given to the device here; DSR out-flow is kept by
    // WritePending, which watches the line itself.
    s.ctsFlow = m_flow.ctsOut;
    s.xonXoff = m_flow.xonXoff;
    s.xon = static_cast<unsigned char>(xon);
    s.xoff = static_cast<unsigned char>(xoff);
    if (!m_device.Configure(s)) {
        PortError("SetCommState()", m_device.LastError());
        return 0;
    }
    SetControlLines();
    return 1;
}

void CSerialPort::SetControlLines()
{
    if (!m_modemLines)
        return;
    // Enable and handshake raise the line (the handshakes then move it); toggle raises RTS
    // only while sending.
    m_device.SetDtr(m_flow.dtrControl == LINE_ENABLE || m_flow.dtrControl == LINE_HANDSHAKE);
    // With CTS flow on and RTS on handshake, as in mode 1, RTS is left to the device's own flow
    // control. LINE_TOGGLE makes both comparisons false, so RTS rests low until WritePending
    // raises it.
    if (!m_flow.ctsOut || m_flow.rtsControl != LINE_HANDSHAKE)
        m_device.SetRts(m_flow.rtsControl == LINE_ENABLE || m_flow.rtsControl == LINE_HANDSHAKE);
}

// A second call while the thread exists answers 1 and starts nothing; a closed port without a
// thread answers 0.
int CSerialPort::StartMonitoring()
{
    if (!m_device.IsOpen() || m_thread.joinable())
        return m_thread.joinable() ? 1 : 0;
    m_shutdown = false;
    m_suspended = false;
    // The queues purged before the thread runs, not while bytes may already be arriving.
    m_device.Flush(true, true);
    try {
        m_thread = std::thread([this] { CommThread(); });
    } catch (...) {
        // std::thread throws when the system has no thread to give; m_thread then stays
        // non-joinable and a later call can try again.
        return 0;
    }
    return 1;
}

// Pauses the thread without ending it: the device stays open and HasThread stays true. A record
// being written is cut short by the same flag.
int CSerialPort::StopMonitoring()
{
    if (!m_thread.joinable())
        return 0;
    // The flag is set before the wake. The other way round, the thread could wake, see the old
    // value and go back into a poll without a time limit.
    m_suspended = true;
    Wake();
    return 1;
}

// The notification is sent without m_mutex and may slip past the waiting thread; the 50 ms limit
// of that wait in CommThread then bounds the delay.
int CSerialPort::RestartMonitoring()
{
    if (!m_thread.joinable())
        return 0;
    m_suspended = false;
    Wake();
    m_cv.notify_all();
    return 1;
}

void CSerialPort::Wake()
{
    if (m_wake >= 0) {
        // An eventfd takes 8-byte values and adds them up. It stays readable until read, so a wake
        // sent before the poll begins is not lost, and several wakes are taken by one read.
        const uint64_t one = 1;
        [[maybe_unused]] ssize_t n = write(m_wake, &one, sizeof one);
    }
}

// Wakes the thread from either of its two waits, the poll through m_wake and the pause through
// m_cv, then joins it. Must not run on the monitoring thread, which cannot join itself.
void CSerialPort::StopThread()
{
    if (!m_thread.joinable())
        return;
    m_suspended = false;
    m_shutdown = true;
    Wake();
    m_cv.notify_all();
    m_thread.join();
}

void CSerialPort::ClosePort()
{
    StopThread();
    if (m_device.IsOpen()) {
        // Unsent output is dropped first, as closing a serial device may otherwise wait for it to
        // leave.
        m_device.Flush(true, true);
        // DTR is lowered unless it is on handshake, RTS only when it was disabled; an enabled RTS
        // is left as it stands.
        if (m_modemLines) {
            if (m_flow.dtrControl != LINE_HANDSHAKE)
                m_device.SetDtr(false);
            if (m_flow.rtsControl == LINE_DISABLE)
                m_device.SetRts(false);
        }
        m_device.Close();
    }
    if (m_wake >= 0) {
        close(m_wake);
        m_wake = -1;
    }
    // WriteToPort dispatches messages while it waits, so this may run from inside it. The flag set
    // here ends its loop.
    std::lock_guard<std::mutex> lock(m_mutex);
    m_writes.clear();
    m_writeDone = true;
    m_cv.notify_all();
}

// Belongs to the interface thread, whose messages it dispatches. m_writeDone stands for the whole
// queue, not for one record: a call returns when the queue has run empty, including records queued
// by handlers meanwhile.
int CSerialPort::WriteToPort(const char* data, int length)
{
    if (!data)
        return 0;
    const size_t n = length < 0 ? std::strlen(data) : static_cast<size_t>(length);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_writes.emplace_back(data, n);
        m_writeDone = false;
        m_writeFailed = false;
        m_writeError.clear();
    }
    Wake();
    bool first = true;
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            // Tested before m_writeDone, because after a failed write CommThread empties the queue
            // and sets m_writeDone as well.
            if (m_writeFailed)
                return 0;
            // The record stays in m_writes in the last two cases and is taken up once monitoring
            // runs.
            if (m_writeDone || m_suspended || !m_thread.joinable())
                return 1;
        }
        {
            // A record the driver takes at once is done in microseconds: the interface's
            // messages are dispatched only when the write takes longer.
            std::unique_lock<std::mutex> lock(m_mutex);
            if (m_cv.wait_for(lock, std::chrono::milliseconds(first ? 2 : 5),
                              [this] { return m_writeDone || m_writeFailed; }))
                continue;
        }
        first = false;
        if (UiQuitRequested(nullptr))
            return 0;
        // Reached with m_mutex released, since the handlers dispatched here may call TakeReceived
        // or GetStatus.
        AfxPumpWaitingMessages();
    }
}

int CSerialPort::ClearError(DWORD* errors)
{
    int in = 0, out = 0;
    m_device.InputQueued(&in);
    m_device.OutputQueued(&out);
    std::lock_guard<std::mutex> lock(m_mutex);
    if (errors)
        *errors = m_errors;
    // Cleared under the same lock as it is read, so a flag that CheckLines adds meanwhile is kept
    // for the next call.
    m_errors = 0;
    m_status.cbInQue = static_cast<DWORD>(in);
    m_status.cbOutQue = static_cast<DWORD>(out);
    return m_device.IsOpen() ? 1 : 0;
}

CString CSerialPort::WriteError() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return CString(m_writeError.c_str());
}

// Copies the block as last stored, without asking the device; ClearError and the monitoring thread
// refresh it.
void CSerialPort::GetStatus(COMSTAT* status) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    *status = m_status;
}

bool CSerialPort::TakeReceived(std::string& chunk)
{
    bool wasFull = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_received.empty())
            return false;
        // Measured before the chunk is taken. At 256 chunks CommThread stops polling for input, so
        // going from 256 to 255 needs a wake; from 255 downwards the reader was not stopped.
        wasFull = m_received.size() >= kMaxChunks;
        chunk = std::move(m_received.front());
        m_received.pop_front();
    }
    // The reader waits for room: it may go on.
    if (wasFull)
        Wake();
    return true;
}

void CSerialPort::CheckLines(bool post)
{
    if (m_modemLines) {
        unsigned status = 0;
        if (m_device.GetModemStatus(&status)) {
            // The exclusive or leaves the lines that differ from the last look, whether they rose
            // or fell. Changes outside m_events are followed too, but not posted.
            const unsigned changed = status ^ m_lastModem;
            m_lastModem = status;
            if (post && m_owner) {
                const LPARAM port = static_cast<LPARAM>(m_portNumber);
                if ((changed & SERIAL_MS_CTS) && (m_events & EV_CTS))
                    PostMessage(m_owner, WM_COMM_CTS_DETECTED, status, port);
                if ((changed & SERIAL_MS_DSR) && (m_events & EV_DSR))
                    PostMessage(m_owner, WM_COMM_DSR_DETECTED, status, port);
                if ((changed & SERIAL_MS_RING) && (m_events & EV_RING))
                    PostMessage(m_owner, WM_COMM_RING_DETECTED, status, port);
                if ((changed & SERIAL_MS_RLSD) && (m_events & EV_RLSD))
                    PostMessage(m_owner, WM_COMM_RLSD_DETECTED, status, port);
            }
        }
    }
    if (m_errorCounts) {
        SerialErrorCounts c;
        if (m_device.GetErrorCounts(&c)) {
            DWORD flags = 0;
            // The counts are totals, compared for difference: going from 4 to 6 frame errors sets
            // CE_FRAME once, and a count that wraps round is still noticed.
            if (c.frame != m_lastCounts.frame)
                flags |= CE_FRAME;
            if (c.parity != m_lastCounts.parity)
                flags |= CE_RXPARITY;
            if (c.overrun != m_lastCounts.overrun)
                flags |= CE_OVERRUN;
            const bool brk = c.brk != m_lastCounts.brk;
            if (brk)
                flags |= CE_BREAK;
            m_lastCounts = c;
            if (flags) {
                {
                    std::lock_guard<std::mutex> lock(m_mutex);
                    // Kept whether or not the owner asked for the event, so that ClearError can
                    // report it.
                    m_errors |= flags;
                }
                if (post && m_owner) {
                    if (brk && (m_events & EV_BREAK))
                        PostMessage(m_owner, WM_COMM_BREAK_DETECTED, m_lastModem, static_cast<LPARAM>(m_portNumber));
                    // A break alone is no line error: 0x10 leaves 0 and posts nothing here, while
                    // break with frame error, 0x18, leaves 0x8 and posts both messages.
                    if ((flags & ~CE_BREAK) && (m_events & EV_ERR))
                        PostMessage(m_owner, WM_COMM_ERR_DETECTED, m_lastModem, static_cast<LPARAM>(m_portNumber));
                }
            }
        }
    }
}

// Runs on the monitoring thread, from CommThread and from WritePending. The queued count is asked
// first, so Read is called only with bytes waiting.
void CSerialPort::ReadInput()
{
    for (;;) {
        int queued = 0;
        if (!m_device.InputQueued(&queued) || queued <= 0)
            return;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            // Checked before reading, so that bytes without room stay in the driver. The lock may
            // be released before the push below, since this thread alone adds chunks.
            if (m_received.size() >= kMaxChunks)
                return;   // the owner takes some first
        }
        // At most 511 bytes a round: 600 queued give a chunk of 511, then one of 89.
        const int want = queued < kChunk + 1 ? queued : kChunk;
        std::string chunk(static_cast<size_t>(want), '\0');
        const ssize_t got = m_device.Read(chunk.data(), chunk.size());
        if (got <= 0)
            return;
        chunk.resize(static_cast<size_t>(got));
        int in = 0, out = 0;
        m_device.InputQueued(&in);
        m_device.OutputQueued(&out);
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_received.push_back(std::move(chunk));
            m_status.cbInQue = static_cast<DWORD>(in);
            m_status.cbOutQue = static_cast<DWORD>(out);
        }
        if (m_owner) {
            PostMessage(m_owner, WM_COMM_RXCHAR, 0, static_cast<LPARAM>(got));
            PostMessage(m_owner, WM_COMM_STATUS_REFRESH, 0, 0);
        }
    }
}

// Sends one record and answers true when all its bytes were accepted. Called without m_mutex, as
// it may wait long and takes the mutex itself.
bool CSerialPort::WritePending(const std::string& data)
{
    // DSR out-flow: nothing leaves while DSR is off.
    while (m_flow.dsrOut && m_modemLines && !(m_lastModem & SERIAL_MS_DSR)) {
        if (m_shutdown || m_suspended)
            return false;
        // Refreshes m_lastModem, on which the loop condition depends; without it DSR would never
        // be seen to return.
        CheckLines(true);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (m_flow.rtsControl == LINE_TOGGLE && m_modemLines)
        m_device.SetRts(true);
    size_t done = 0;
    bool held = false;
    // Acts on changes only, so a long hold posts one refresh rather than one for each poll.
    auto hold = [this, &held](bool on) {
        if (on == held)
            return;
        held = on;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_status.fCtsHold = on ? TRUE : FALSE;
        }
        if (m_owner)
            PostMessage(m_owner, WM_COMM_STATUS_REFRESH, 0, 0);
    };
    // Cancel (monitoring suspended) drops what is left of the record.
    while (done < data.size() && !m_shutdown && !m_hungUp && !m_suspended) {
        const ssize_t n = m_device.Write(data.data() + done, data.size() - done);
        if (n > 0) {
            // The driver may take a part: of 100 bytes it accepts 60, and the next round offers
            // the other 40.
            done += static_cast<size_t>(n);
            hold(false);
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
            const int e = errno;
            // EIO is taken as the line being down and shows in HungUp(); another error is stored
            // as a failed write for WriteToPort.
            m_hungUp = e == EIO;
            if (!m_hungUp) {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_writeFailed = true;
                m_writeError = std::strerror(e);
            }
            break;
        }
        // The output queue is full or held by the flow control (XOFF, CTS): wait for room.
        pollfd p[2] = {{m_device.Fd(), POLLOUT, 0}, {m_wake, POLLIN, 0}};
        // No room for 100 ms: the line is held (a full queue drains far faster).
        if (poll(p, 2, 100) == 0)
            hold(true);
        // Emptied, or the next polls would return at once and the 100 ms test would not be
        // reached. A new record announced by this wake is not missed: CommThread looks at the
        // queue again after this one.
        if (p[1].revents & POLLIN) {
            uint64_t v;
            [[maybe_unused]] ssize_t rd = read(m_wake, &v, sizeof v);
        }
        // What arrives meanwhile is read: the XON may be in it.
        ReadInput();
        if (p[0].revents & (POLLHUP | POLLERR))
            m_hungUp = true;
    }
    hold(false);
    if (m_flow.rtsControl == LINE_TOGGLE && m_modemLines) {
        // RTS may fall only after the last bytes have left the output queue, or the end of the
        // record would be sent without it.
        m_device.Drain(5000);
        m_device.SetRts(false);
    }
    return done == data.size();
}

void CSerialPort::CommThread()
{
    // Without lines or counters to look at, the poll below has no time limit, and Wake is what
    // brings queued writes, pauses and the shutdown to the thread.
    const bool watch = m_modemLines || m_errorCounts;
    while (!m_shutdown) {
        if (m_suspended) {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_cv.wait_for(lock, std::chrono::milliseconds(50), [this] { return !m_suspended || m_shutdown; });
            continue;
        }
        bool full = false;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            full = m_received.size() >= kMaxChunks;
        }
        // Input is not polled for while m_received is full: the waiting bytes would make each poll
        // return at once.
        pollfd p[2] = {{m_device.Fd(), static_cast<short>(full || m_hungUp ? 0 : POLLIN), 0}, {m_wake, POLLIN, 0}};
        // After a hang-up only m_wake is polled, since poll reports POLLHUP even when no event is
        // asked for and the loop would spin.
        const int r = poll(m_hungUp ? p + 1 : p, m_hungUp ? 1 : 2, watch ? 100 : -1);
        if (r < 0 && errno != EINTR)
            break;
        if (m_shutdown)
            break;
        if (p[1].revents & POLLIN) {
            uint64_t v;
            [[maybe_unused]] ssize_t n = read(m_wake, &v, sizeof v);
        }
        if (m_suspended)
            continue;
        if (!m_hungUp && (p[0].revents & POLLIN))
            ReadInput();
        if (!m_hungUp && (p[0].revents & (POLLHUP | POLLERR))) {
            // The other end is gone: what is queued is read, then the line is down.
            ReadInput();
            m_hungUp = true;
            // The owner is told of the three lines as off, whatever the device last reported.
            m_lastModem &= ~(SERIAL_MS_RLSD | SERIAL_MS_DSR | SERIAL_MS_CTS);
            if (m_owner) {
                PostMessage(m_owner, WM_COMM_RLSD_DETECTED, m_lastModem, static_cast<LPARAM>(m_portNumber));
                PostMessage(m_owner, WM_COMM_STATUS_REFRESH, 0, 0);
            }
        }
        if (watch)
            CheckLines(true);
        // The writes asked for, one after the other.
        for (;;) {
            std::string data;
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                if (m_writes.empty())
                    break;
                data = std::move(m_writes.front());
                m_writes.pop_front();
            }
            const bool written = WritePending(data);
            int in = 0, out = 0;
            m_device.InputQueued(&in);
            m_device.OutputQueued(&out);
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_status.cbInQue = static_cast<DWORD>(in);
                m_status.cbOutQue = static_cast<DWORD>(out);
                if (!written && m_writeFailed)
                    m_writes.clear();   // the next records would leave a gap in the program
                // Decided under the lock that guards the queue: a record added during the write
                // keeps the flag false, and its caller goes on waiting.
                if (m_writes.empty())
                    m_writeDone = true;
            }
            m_cv.notify_all();
            if (m_owner)
                PostMessage(m_owner, WM_COMM_STATUS_REFRESH, 0, 0);
        }
    }
}
