// The machine's serial port on the slave side of pseudo-terminal pairs (the settings store maps
// its port number there), the other side played by the test: settings as the other side sees
// them, chunks of bytes to the owner window, one thread per port, writes held by XOFF, the
// quit during a write, suspended and hung-up ports, and what closing leaves.
#include "SerialPort.h"

#include "base/profile.h"
#include "ui/DocView.h"
#include "ui/UiTest.h"
#include "ui/WinApp.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <set>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <linux/serial.h>
#include <poll.h>
#include <algorithm>
#include <pty.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <vector>

// Both must match their definitions in platform/ui. The XOFF test uses them to see that a quit is
// still asked for after a write gave up, and then to take it back.
void UiClearQuit();                // platform/ui
bool UiQuitRequested(int* code);   // platform/ui

namespace {

// Returns names and not a count, so a caller can pick out its own threads from those that come and
// go meanwhile. A folder that cannot be opened gives an empty set, the same as an empty folder.
std::set<std::string> Entries(const char* folder)
{
    std::set<std::string> out;
    if (DIR* d = opendir(folder)) {
        while (dirent* e = readdir(d))
            if (e->d_name[0] != '.')
                out.insert(e->d_name);
        closedir(d);
    }
    return out;
}

// For /proc/self/fd the count includes the descriptor opendir itself holds. It is there in the
// earlier and in the later count alike, so comparing the two stays valid.
int CountEntries(const char* folder)
{
    int n = 0;
    if (DIR* d = opendir(folder)) {
        while (dirent* e = readdir(d))
            if (e->d_name[0] != '.')
                ++n;
        closedir(d);
    }
    return n;
}

// Owns the master side only. The slave is closed again in the constructor, so name is the one way
// left to the device; a failed openpty leaves master at -1 and name empty.
struct Pty {
    int master = -1, slave = -1;
    std::string name;
    Pty()
    {
        char n[256];
        if (openpty(&master, &slave, n, nullptr, nullptr) == 0) {
            name = n;
            // Non-blocking, so that a poll woken without data, by a hang-up for instance, cannot
            // leave ReadAll stuck in read.
            fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
            // The test's own slave descriptor would keep the line up: only the port holds it.
            close(slave);
            slave = -1;
        }
    }
    ~Pty() { CloseMaster(); }
    // Closing the master is what the port sees as a hung-up line. Setting -1 lets a test call this
    // early and the destructor call it again without closing a descriptor twice.
    void CloseMaster()
    {
        if (master >= 0)
            close(master);
        master = -1;
    }
    // Collects until want bytes have come or ms has passed. It may return more than want, since
    // one read takes up to 4096 bytes, and a timeout shows only as a short result.
    std::string ReadAll(size_t want, int ms = 2000)
    {
        std::string out;
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (out.size() < want && std::chrono::steady_clock::now() < until) {
            pollfd p{master, POLLIN, 0};
            if (poll(&p, 1, 20) > 0) {
                char buf[4096];
                const ssize_t n = read(master, buf, sizeof buf);
                if (n > 0)
                    out.append(buf, static_cast<size_t>(n));
            }
        }
        return out;
    }
};

// The owner window: what the port tells it, in order.
class Owner : public CFrameWnd {
public:
    std::vector<std::pair<UINT, LPARAM>> notes;
    std::vector<std::string> chunks;
    CSerialPort* port = nullptr;
    std::function<void()> onPoke;
    void RegisterHandlers(CHandlerTable& table) override
    {
        CFrameWnd::RegisterHandlers(table);
        // One handler is registered for each id of the range, which therefore has to be unbroken
        // from the first to the last. Capturing m by value lets the shared body note which message
        // came.
        for (UINT m = WM_COMM_BREAK_DETECTED; m <= WM_COMM_PORT_ERROR; ++m)
            table.OnMessage(m, [this, m](WPARAM, LPARAM l) -> LRESULT {
                notes.emplace_back(m, l);
                std::string chunk;
                // One TakeReceived for each WM_COMM_RXCHAR, so chunks keeps the boundaries the
                // port made. With port unset the message is noted and no bytes are fetched.
                if (m == WM_COMM_RXCHAR && port && port->TakeReceived(chunk))
                    chunks.push_back(chunk);
                return 0;
            });
        // Runs a test's action from inside message handling, which is how a quit can be posted
        // while WriteToPort is waiting.
        table.OnMessage(WM_USER + 50, [this](WPARAM, LPARAM) -> LRESULT {
            if (onPoke)
                onPoke();
            return 0;
        });
    }
    size_t Received() const
    {
        size_t n = 0;
        for (const std::string& c : chunks)
            n += c.size();
        return n;
    }
};

// The owner gets its messages only while this thread pumps them, so a plain sleep would see
// nothing arrive. It returns without a sign when the time runs out, so the condition has to be
// checked afterwards.
void PumpUntil(const std::function<bool()>& done, int ms = 3000)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!done() && std::chrono::steady_clock::now() < until) {
        AfxPumpWaitingMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

// Each test has its own configuration home, so the COM numbers written by Map neither reach the
// user's settings nor carry over to the next test.
class SerialPortTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        UiTestReset();
        // mkdtemp writes the final name into this buffer, so it has to be an array and not a
        // pointer to a literal.
        char tmpl[] = "/tmp/telvoserial_XXXXXX";
        home = mkdtemp(tmpl);
        setenv("XDG_CONFIG_HOME", home.c_str(), 1);
        ASSERT_TRUE(owner.LoadFrame("owner", nullptr, CRect(0, 0, 100, 100)));
    }
    void TearDown() override
    {
        owner.DestroyWindow();
        std::filesystem::remove_all(home);
        UiTestReset();
    }
    // COM<n> is the pseudo-terminal's slave.
    void Map(int n, const std::string& device)
    {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "Software\\KALDO\\SerialPorts", 0, nullptr, 0, KEY_WRITE, nullptr,
                                 &key, nullptr),
                  ERROR_SUCCESS);
        CString name;
        name.Format("COM%d", n);
        // The size passed for a REG_SZ value counts the closing NUL, hence the + 1.
        RegSetValueEx(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(device.c_str()),
                      static_cast<DWORD>(device.size() + 1));
        RegCloseKey(key);
    }
    // owner.port is set before the port is opened, so that the first chunk already finds it. 17
    // and 19 are the XON and XOFF characters, the last two arguments the DTR and RTS controls.
    int Open(CSerialPort& port, int n, int mode, UINT baud = 9600, UINT stop = 0)
    {
        owner.port = &port;
        return port.InitPort(owner.m_hWnd, 4096, static_cast<UINT>(n), baud, 'N', 8, stop, 0x1FF, mode, 17, 19, 1, 1);
    }
    std::string home;
    Owner owner;
};

TEST_F(SerialPortTest, OpensTheDeviceOfItsNumberWithTheMachinesSettings)
{
    Pty pty;
    Map(7, pty.name);
    CSerialPort port;
    // Mode 5 is XON/XOFF without CTS. 7200 has no B constant in Linux termios, so reading it back
    // shows that a speed given as a plain number reaches the device.
    ASSERT_EQ(Open(port, 7, 5, 7200, 1), 1);
    EXPECT_STREQ(port.DeviceName().GetString(), pty.name.c_str());
    unsigned baud = 0;
    ASSERT_TRUE(SerialGetSpeed(pty.master, &baud));
    EXPECT_EQ(baud, 7200u);
    // The two sides of a pseudo-terminal share one set of terminal settings, so what the port set
    // on the slave can be read at the master.
    termios t{};
    tcgetattr(pty.master, &t);
    EXPECT_NE(t.c_cflag & CSTOPB, 0u) << "stop-bit index 1: two stop bits";
    EXPECT_NE(t.c_iflag & IXON, 0u);
    EXPECT_NE(t.c_iflag & IXOFF, 0u);
    EXPECT_EQ(t.c_cc[VSTART], 17);
    EXPECT_EQ(t.c_cc[VSTOP], 19);
    EXPECT_EQ(t.c_cflag & CRTSCTS, 0u);
    for (int mode : {1, 6}) {
        ASSERT_EQ(port.ConfigurePort(9600, 'N', 8, 2, mode, 17, 19, 1, 1), 1);
        tcgetattr(pty.master, &t);
        EXPECT_NE(t.c_cflag & CRTSCTS, 0u) << mode;
        EXPECT_NE(t.c_cflag & CSTOPB, 0u) << "index 2: two stop bits as well";
    }
    // The rounds before left CRTSCTS and CSTOPB set, so this shows that ConfigurePort also takes
    // bits away. Mode 9 has no handshake at all, and stop index 0 is one stop bit.
    ASSERT_EQ(port.ConfigurePort(9600, 'N', 8, 0, 9, 17, 19, 1, 1), 1);
    tcgetattr(pty.master, &t);
    EXPECT_EQ(t.c_cflag & (CRTSCTS | CSTOPB), 0u);
    EXPECT_EQ(t.c_iflag & (IXON | IXOFF), 0u);
    port.ClosePort();
    // A device another process holds: 0. The holder says when it holds it, and lets it go when
    // its pipe closes (a pseudo-terminal keeps its exclusive mode after a killed holder while
    // its master is open, which only root passes).
    int ready[2], release[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(release), 0);
    const pid_t child = fork();
    if (child == 0) {
        close(ready[0]);
        // The child must close its own copy of the writing end. While one is open, its read below
        // never returns 0, and the parent would wait in waitpid for ever.
        close(release[1]);
        CSerialDevice holder;
        const char held = holder.Open(pty.name.c_str()) ? '1' : '0';
        (void)!write(ready[1], &held, 1);
        char none;
        while (read(release[0], &none, 1) > 0) {
        }
        holder.Close();
        // _exit leaves out the exit handlers inherited from the test program. The destructor of
        // holder does not run either, so Close is called by hand first.
        _exit(0);
    }
    close(ready[1]);
    close(release[0]);
    char held = 0;
    EXPECT_EQ(read(ready[0], &held, 1), 1);
    close(ready[0]);
    EXPECT_EQ(held, '1') << "the holder could not open the device";
    EXPECT_EQ(Open(port, 7, 5), 0);
    close(release[1]);
    waitpid(child, nullptr, 0);
    EXPECT_EQ(Open(port, 7, 5), 1) << "free again";
}

// FlowOfMode is called with 1 for DTR and 3 for RTS. Where a row shows these numbers the caller's
// value is passed through, H is the handshake the mode forces, and mode 9 gives 0 whatever was
// passed.
TEST(SerialPortFlow, TheModesOfTheMachineDatabase)
{
    using F = CSerialPort::FlowState;
    auto same = [](const F& a, const F& b) {
        return a.ctsOut == b.ctsOut && a.dsrOut == b.dsrOut && a.dtrControl == b.dtrControl &&
               a.dsrSensitivity == b.dsrSensitivity && a.rtsControl == b.rtsControl && a.xonXoff == b.xonXoff;
    };
    const int H = LINE_HANDSHAKE;
    struct Row {
        int mode;
        F state;
    } rows[] = {
        {0, {false, false, 1, false, 3, false}}, {1, {true, false, 1, false, H, false}},
        {2, {true, true, H, false, H, false}},   {3, {true, true, H, true, H, false}},
        {4, {false, true, H, true, 3, false}},   {5, {false, false, 1, false, 3, true}},
        {6, {true, false, 1, false, H, true}},   {7, {true, true, H, true, H, false}},
        {8, {true, true, H, true, H, true}},     {9, {false, false, 0, false, 0, false}},
    };
    for (const Row& r : rows)
        EXPECT_TRUE(same(CSerialPort::FlowOfMode(r.mode, 1, 3), r.state)) << r.mode;
    EXPECT_TRUE(same(CSerialPort::FlowOfMode(3, 0, 0), CSerialPort::FlowOfMode(7, 0, 0)));
}

// A device with modem lines: the line calls kept.
struct ModemLines : SerialSystem {
    std::vector<std::pair<unsigned long, int>> calls;
    // Answers the three modem-line requests itself, as a pseudo-terminal has no such lines, and
    // hands all others to the real call. DSR and CTS are reported as raised.
    int Ioctl(int fd, unsigned long request, void* arg) override
    {
        if (request == TIOCMGET) {
            *static_cast<int*>(arg) = TIOCM_DSR | TIOCM_CTS;
            return 0;
        }
        if (request == TIOCMBIS || request == TIOCMBIC) {
            calls.emplace_back(request, *static_cast<int*>(arg));
            return 0;
        }
        return SerialSystem::Ioctl(fd, request, arg);
    }
};

TEST_F(SerialPortTest, ClosingDropsDtrUnlessHandshakeAndRtsWhenDisabled)
{
    // In the cases, {2, 1, 0} drops neither line although RTS is passed as 0, because mode 2 makes
    // both lines handshakes. {4, 0, 0} has DTR as a handshake but takes RTS as passed, so RTS
    // alone is dropped.
    Pty pty;
    Map(3, pty.name);
    struct Case {
        int mode, dtr, rts;
        bool dtrDropped, rtsDropped;
    } cases[] = {{0, 1, 0, true, true}, {0, 1, 1, true, false}, {2, 1, 0, false, false}, {4, 0, 0, false, true}};
    for (const Case& c : cases) {
        // The port works through lines, so lines has to be declared first and is then destroyed
        // last.
        ModemLines lines;
        CSerialPort port(lines);
        owner.port = &port;
        ASSERT_EQ(port.InitPort(owner.m_hWnd, 4096, 3, 9600, 'N', 8, 0, 0x1FF, c.mode, 17, 19, c.dtr, c.rts), 1);
        // Opening the port may move the lines too; only what ClosePort does is judged.
        lines.calls.clear();
        port.ClosePort();
        const bool dtr = std::count(lines.calls.begin(), lines.calls.end(), std::make_pair(static_cast<unsigned long>(TIOCMBIC), static_cast<int>(TIOCM_DTR))) > 0;
        const bool rts = std::count(lines.calls.begin(), lines.calls.end(), std::make_pair(static_cast<unsigned long>(TIOCMBIC), static_cast<int>(TIOCM_RTS))) > 0;
        EXPECT_EQ(dtr, c.dtrDropped) << c.mode << " " << c.dtr << " " << c.rts;
        EXPECT_EQ(rts, c.rtsDropped) << c.mode << " " << c.dtr << " " << c.rts;
    }
}

// Monitoring is started and then stopped, so that the 1500 bytes pile up at the device with nobody
// reading. RestartMonitoring finds them all together and passes them on as 511 + 511 + 478.
TEST_F(SerialPortTest, BytesQueuedAtOnceReachTheOwnerInChunksOf511)
{
    Pty pty;
    Map(1, pty.name);
    CSerialPort port;
    ASSERT_EQ(Open(port, 1, 0), 1);
    ASSERT_EQ(port.StartMonitoring(), 1);
    ASSERT_EQ(port.StopMonitoring(), 1);
    std::string bytes;
    // The bytes run from '0' to 'Z', so none is a control character for the terminal. The period
    // of 43 does not divide 511, so swapped chunks would show in the comparison.
    for (int i = 0; i < 1500; ++i)
        bytes += static_cast<char>('0' + i % 43);
    ASSERT_EQ(write(pty.master, bytes.data(), bytes.size()), 1500);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ASSERT_EQ(port.RestartMonitoring(), 1);
    PumpUntil([&] { return owner.Received() >= 1500; });
    std::vector<size_t> sizes;
    std::string got;
    for (const std::string& c : owner.chunks) {
        sizes.push_back(c.size());
        got += c;
    }
    EXPECT_EQ(sizes, (std::vector<size_t>{511, 511, 478}));
    EXPECT_EQ(got, bytes);
}

TEST_F(SerialPortTest, EachPortHasOneThreadAndClosingLeavesNothing)
{
    const std::set<std::string> before = Entries("/proc/self/task");
    Pty a, b;
    // Taken with both pseudo-terminals open, as they still are at the second count, so a
    // difference can only come from what was opened in between.
    const int fds = CountEntries("/proc/self/fd");
    Map(1, a.name);
    Map(2, b.name);
    std::set<std::string> ours;
    {
        Owner second;
        ASSERT_TRUE(second.LoadFrame("second", nullptr, CRect(0, 0, 100, 100)));
        CSerialPort p1, p2;
        ASSERT_EQ(Open(p1, 1, 0), 1);
        second.port = &p2;
        ASSERT_EQ(p2.InitPort(second.m_hWnd, 4096, 2, 115200, 'N', 8, 0, 0x1FF, 0, 17, 19, 1, 1), 1);
        ASSERT_EQ(p1.StartMonitoring(), 1);
        ASSERT_EQ(p2.StartMonitoring(), 1);
        // The threads the two ports started (others of the process may come and go).
        for (const std::string& t : Entries("/proc/self/task"))
            if (!before.count(t))
                ours.insert(t);
        EXPECT_EQ(ours.size(), 2u);
        // Both ways on both at once.
        ASSERT_EQ(write(a.master, "N10\r\n", 5), 5);
        ASSERT_EQ(write(b.master, "N20 X1\r\n", 8), 8);
        // A length of -1 sends the text up to its NUL, 7 gives the number of bytes; either way
        // seven bytes go out.
        EXPECT_EQ(p1.WriteToPort("G0 X1\r\n", -1), 1);
        EXPECT_EQ(p2.WriteToPort("G1 Y2\r\n", 7), 1);
        EXPECT_EQ(a.ReadAll(7), "G0 X1\r\n");
        EXPECT_EQ(b.ReadAll(7), "G1 Y2\r\n");
        PumpUntil([&] { return owner.Received() == 5 && second.Received() == 8; });
        EXPECT_EQ(owner.chunks, std::vector<std::string>{"N10\r\n"});
        EXPECT_EQ(second.chunks, std::vector<std::string>{"N20 X1\r\n"});
        p1.ClosePort();
        EXPECT_FALSE(p1.HasThread());
        size_t left = 0;
        for (const std::string& t : Entries("/proc/self/task"))
            left += ours.count(t);
        EXPECT_EQ(left, 1u) << "one port's thread ended with it";
        p2.ClosePort();
        second.DestroyWindow();
    }
    for (const std::string& t : Entries("/proc/self/task"))
        EXPECT_EQ(ours.count(t), 0u) << "thread " << t << " stays";
    EXPECT_EQ(CountEntries("/proc/self/fd"), fds);
    // No lock stays on the device.
    CSerialDevice free;
    EXPECT_TRUE(free.Open(a.name.c_str()));
}

TEST_F(SerialPortTest, XoffHoldsTheWriteAndAQuitEndsTheWaitAndStays)
{
    Pty pty;
    Map(5, pty.name);
    CSerialPort port;
    ASSERT_EQ(Open(port, 5, 5), 1);
    ASSERT_EQ(port.StartMonitoring(), 1);
    // XOFF from the other side: the port's output stops.
    ASSERT_EQ(write(pty.master, "\x13", 1), 1);
    // Gives the terminal time to act on the XOFF, as no call tells when it has.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const std::string big(20000, 'X');
    owner.onPoke = [] { PostQuitMessage(0); };
    // Queued before the write and handled only during it: WriteToPort has to pump messages while
    // the line is held. The quit posted by the handler then ends the wait, and the call returns 0.
    owner.PostMessage(WM_USER + 50);
    EXPECT_EQ(port.WriteToPort(big.data(), static_cast<int>(big.size())), 0);
    EXPECT_TRUE(UiQuitRequested(nullptr)) << "the quit stays asked for";
    UiClearQuit();
    // Waits at most 300 ms for bytes that went out before the hold. None need come, as only before
    // and after together have to make the whole text.
    const std::string before = pty.ReadAll(1, 300);
    EXPECT_LT(before.size(), big.size()) << "held by XOFF";
    COMSTAT st;
    port.GetStatus(&st);
    EXPECT_TRUE(st.fCtsHold);
    // XON: the rest goes.
    ASSERT_EQ(write(pty.master, "\x11", 1), 1);
    // The 0 returned by WriteToPort did not discard the bytes already handed over: XON lets them
    // go, and all 20000 arrive.
    const std::string after = pty.ReadAll(big.size() - before.size(), 5000);
    EXPECT_EQ(before + after, big);
    port.ClosePort();
}

TEST_F(SerialPortTest, ASuspendedPortClosesAndAHungUpLineIsTold)
{
    Pty pty;
    Map(4, pty.name);
    CSerialPort port;
    ASSERT_EQ(Open(port, 4, 0), 1);
    ASSERT_EQ(port.StartMonitoring(), 1);
    ASSERT_EQ(port.StopMonitoring(), 1);
    EXPECT_TRUE(port.IsSuspended());
    EXPECT_EQ(port.WriteToPort("x", 1), 1) << "suspended: at once";
    port.ClosePort();
    EXPECT_FALSE(port.HasThread());
    // Without a thread there is nothing to suspend, so the call gives 0 where it gave 1 above.
    EXPECT_EQ(port.StopMonitoring(), 0);
    // The other end closes: the owner hears of the carrier and the port knows.
    Pty other;
    Map(4, other.name);
    // The same object is opened again after it was closed while suspended. StartMonitoring must
    // work as on a new port, so the suspension may not carry over.
    ASSERT_EQ(Open(port, 4, 0), 1);
    ASSERT_EQ(port.StartMonitoring(), 1);
    ASSERT_EQ(write(other.master, "N1\r\n", 4), 4);
    PumpUntil([&] { return owner.Received() == 4; });
    other.CloseMaster();
    PumpUntil([&] { return port.HungUp(); });
    EXPECT_TRUE(port.HungUp());
    // A second wait, since HungUp can already be true while the message to the owner is still in
    // the queue.
    PumpUntil([&] {
        return std::any_of(owner.notes.begin(), owner.notes.end(),
                           [](const auto& n) { return n.first == WM_COMM_RLSD_DETECTED; });
    });
    EXPECT_TRUE(std::any_of(owner.notes.begin(), owner.notes.end(),
                            [](const auto& n) { return n.first == WM_COMM_RLSD_DETECTED; }));
    EXPECT_EQ(port.WriteToPort("after", -1), 1) << "the write ends (nothing goes)";
    port.ClosePort();
}

} // namespace
