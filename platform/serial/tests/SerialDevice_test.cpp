// Serial devices on the slave side of pseudo-terminal pairs, their settings read back from the
// master (which sees the slave's termios), and a recording system for the modem lines.
#include "serial/SerialDevice.h"

#include "base/profile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// A pseudo-terminal pair closed at the end of the test. An empty name means that openpty failed.
// The slave descriptor stays open throughout, so the terminal and its settings live on after a
// device under test closes.
struct Pty {
    int master = -1, slave = -1;
    std::string name;
    Pty()
    {
        char n[256];
        if (openpty(&master, &slave, n, nullptr, nullptr) == 0)
            name = n;
    }
    ~Pty()
    {
        if (master >= 0)
            close(master);
        if (slave >= 0)
            close(slave);
    }
    termios Attr() const
    {
        termios t{};
        tcgetattr(master, &t);
        return t;
    }
};

TEST(SerialDevice, EverySpeedOfTheListReadsBackExactly)
{
    Pty pty;
    ASSERT_FALSE(pty.name.empty());
    CSerialDevice dev;
    ASSERT_TRUE(dev.Open(pty.name.c_str())) << dev.LastError();
    // 128000 and 7200 have no constant of their own in termios, so they read back exactly only if
    // the speed travels as a plain number.
    for (unsigned baud : {128000u, 115200u, 57600u, 38400u, 19200u, 9600u, 7200u, 4800u, 2400u, 1800u, 1200u, 600u,
                          300u, 150u, 134u, 110u, 75u}) {
        SerialSettings s;
        s.baud = baud;
        ASSERT_TRUE(dev.Configure(s)) << baud << " " << dev.LastError();
        unsigned got = 0;
        ASSERT_TRUE(SerialGetSpeed(pty.master, &got));
        EXPECT_EQ(got, baud);
    }
}

// The calls a device makes, kept; modem lines played.
struct Recording : SerialSystem {
    std::vector<std::pair<unsigned long, int>> ioctls;   // request and its int argument
    int lines = TIOCM_CTS | TIOCM_CD;
    // The settings as the device last asked for them, before the pseudo-terminal drops the bits it
    // does not support. The real call still follows, so the master side sees the change too.
    termios set{};
    int SetAttr(int fd, const termios* t) override
    {
        set = *t;
        return SerialSystem::SetAttr(fd, t);
    }
    int Ioctl(int fd, unsigned long request, void* arg) override
    {
        // The argument is read as an int only for the two modem line requests: TIOCEXCL passes
        // null, and for TIOCMGET the argument is an output.
        ioctls.emplace_back(request, arg && (request == TIOCMBIS || request == TIOCMBIC) ? *static_cast<int*>(arg) : 0);
        if (request == TIOCMGET) {
            *static_cast<int*>(arg) = lines;
            return 0;
        }
        if (request == TIOCMBIS || request == TIOCMBIC)
            return 0;
        // Other requests, such as those of Open and Close, reach the real terminal, so exclusive
        // use still works under the recording.
        return SerialSystem::Ioctl(fd, request, arg);
    }
};

// Data bits and parity as the device asks for them (a pseudo-terminal keeps neither); the
// flow control and raw mode also as the other side sees them.
TEST(SerialDevice, LineSettingsAndFlowControl)
{
    Pty pty;
    Recording rec;
    CSerialDevice dev(rec);
    ASSERT_TRUE(dev.Open(pty.name.c_str()));
    // Each row pairs the settings with the exact c_cflag size and parity bits they must produce.
    // The rows run on one open device, so bits left over from the row before would show up as a
    // mismatch.
    struct Case {
        int dataBits;
        char parity;
        int stopBits;
        bool cts, xon;
        tcflag_t size, parityBits;
    } cases[] = {
        {8, 'N', 1, false, false, CS8, 0},
        {7, 'E', 2, false, true, CS7, PARENB},
        {6, 'O', 1, true, false, CS6, PARENB | PARODD},
        {5, 'M', 2, true, true, CS5, PARENB | PARODD | CMSPAR},
        {8, 'S', 1, false, false, CS8, PARENB | CMSPAR},
    };
    for (const Case& c : cases) {
        SerialSettings s;
        s.dataBits = c.dataBits;
        s.parity = c.parity;
        s.stopBits = c.stopBits;
        s.ctsFlow = c.cts;
        s.xonXoff = c.xon;
        s.xon = 17;
        s.xoff = 19;
        ASSERT_TRUE(dev.Configure(s)) << dev.LastError();
        // Two views of one Configure call: t holds what the device requested, other what the
        // pseudo-terminal accepted. Size, parity and CRTSCTS are checked on the request only.
        const termios t = rec.set;
        const termios other = pty.Attr();
        SCOPED_TRACE(c.parity);
        EXPECT_EQ((other.c_iflag & IXON) != 0, c.xon);
        EXPECT_EQ((other.c_cflag & CSTOPB) != 0, c.stopBits == 2);
        EXPECT_EQ(other.c_lflag & (ECHO | ICANON), 0u);
        EXPECT_EQ(t.c_cflag & CSIZE, c.size);
        EXPECT_EQ(t.c_cflag & (PARENB | PARODD | CMSPAR), c.parityBits);
        EXPECT_EQ((t.c_cflag & CSTOPB) != 0, c.stopBits == 2);
        EXPECT_EQ((t.c_cflag & CRTSCTS) != 0, c.cts);
        EXPECT_EQ((t.c_iflag & IXON) != 0, c.xon);
        EXPECT_EQ((t.c_iflag & IXOFF) != 0, c.xon);
        EXPECT_EQ(t.c_iflag & IXANY, 0u);
        if (c.xon) {
            EXPECT_EQ(t.c_cc[VSTART], 17);
            EXPECT_EQ(t.c_cc[VSTOP], 19);
        }
        // Raw: no echo, no line editing, no output processing, reads answer what is queued.
        EXPECT_EQ(t.c_lflag & (ECHO | ICANON | ISIG | IEXTEN), 0u);
        EXPECT_EQ(t.c_oflag & OPOST, 0u);
        EXPECT_EQ(t.c_cc[VMIN], 0);
        EXPECT_EQ(t.c_cc[VTIME], 0);
        EXPECT_EQ(t.c_cflag & CLOCAL, 0u);
    }
    // Four data bits are refused before any settings are written, with the message "data bits 4:
    // only 5 to 8".
    SerialSettings bad;
    bad.dataBits = 4;
    EXPECT_FALSE(dev.Configure(bad));
    EXPECT_NE(dev.LastError().find("data bits 4"), std::string::npos);
}

TEST(SerialDevice, ASecondOpenerIsRefusedUntilTheFirstCloses)
{
    Pty pty;
    CSerialDevice first;
    ASSERT_TRUE(first.Open(pty.name.c_str()));
    CSerialDevice again;
    // The exclusive mark refuses an ordinary user at open. Root passes that and is stopped by the
    // lock, which conflicts even within one process because each open has its own file
    // description.
    EXPECT_FALSE(again.Open(pty.name.c_str())) << "a second opener of this process";
    // Another process.
    const pid_t child = fork();
    // The child reports by exit code, 0 meaning refused. It leaves with _exit so that its copy of
    // first never runs Close, which would release the lock it shares with the parent.
    if (child == 0) {
        CSerialDevice other;
        _exit(other.Open(pty.name.c_str()) ? 1 : 0);
    }
    int status = -1;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "another process was let in";
    // The test's own slave descriptor keeps the terminal alive here, so the next open succeeds
    // only if Close cleared the exclusive mark itself.
    first.Close();
    EXPECT_TRUE(again.Open(pty.name.c_str()));
}

TEST(SerialDevice, BytesBothWaysAndTheQueueCounts)
{
    Pty pty;
    CSerialDevice dev;
    ASSERT_TRUE(dev.Open(pty.name.c_str()));
    ASSERT_TRUE(dev.Configure(SerialSettings{}));
    // Eight bytes: six for the text and its space, then CR and LF. Outside raw mode the CR could
    // be turned into LF on input.
    ASSERT_EQ(write(pty.master, "N10 G0\r\n", 8), 8);
    // The kernel may hand the bytes to the slave's queue a little after write returns, so the
    // count is read after a pause.
    usleep(20000);
    int queued = -1;
    ASSERT_TRUE(dev.InputQueued(&queued));
    EXPECT_EQ(queued, 8);
    char buf[16];
    EXPECT_EQ(dev.Read(buf, sizeof buf), 8);
    // Zero and -1 are both accepted as nothing to read; what matters is that the call returns.
    EXPECT_LE(dev.Read(buf, sizeof buf), 0) << "nothing queued: no wait";
    // Bytes above 0x7F show that all 8 bits pass. With output processing on, LF could become CR LF
    // and the master would read 5 bytes, not 4.
    EXPECT_EQ(dev.Write("\x80\xFF\r\n", 4), 4);
    EXPECT_TRUE(dev.Drain(1000));
    EXPECT_EQ(read(pty.master, buf, sizeof buf), 4);
    EXPECT_EQ(std::string(buf, 4), "\x80\xFF\r\n") << "no output processing";
}

TEST(SerialDevice, ModemLinesThroughTheSystemsCalls)
{
    Pty pty;
    Recording rec;
    CSerialDevice dev(rec);
    ASSERT_TRUE(dev.Open(pty.name.c_str()));
    EXPECT_TRUE(dev.SetDtr(true));
    EXPECT_TRUE(dev.SetRts(false));
    unsigned status = 0;
    ASSERT_TRUE(dev.GetModemStatus(&status));
    // The played lines are CTS and carrier, so the status is 0x10 | 0x80 = 0x90.
    EXPECT_EQ(status, SERIAL_MS_CTS | SERIAL_MS_RLSD);
    // Only the set and clear requests are compared, in order; opening the device and reading the
    // status also leave entries in the recording.
    std::vector<std::pair<unsigned long, int>> lines;
    for (const auto& c : rec.ioctls)
        if (c.first == TIOCMBIS || c.first == TIOCMBIC)
            lines.push_back(c);
    EXPECT_EQ(lines, (std::vector<std::pair<unsigned long, int>>{{TIOCMBIS, TIOCM_DTR}, {TIOCMBIC, TIOCM_RTS}}));
    // A pseudo-terminal itself has no modem lines: the device says so.
    CSerialDevice plain;
    // This pair uses the real system, where the kernel itself turns down the modem status request.
    Pty other;
    ASSERT_TRUE(plain.Open(other.name.c_str()));
    EXPECT_FALSE(plain.GetModemStatus(&status));
}

TEST(SerialDevice, PortNumbersMapToDevices)
{
    char tmpl[] = "/tmp/serialmap_XXXXXX";
    const std::string home = mkdtemp(tmpl);
    // A fresh configuration directory, set before the first lookup, which expects COM7 to have no
    // value and so gives 7 - 1 = 6.
    setenv("XDG_CONFIG_HOME", home.c_str(), 1);
    EXPECT_STREQ(SerialDeviceOfPort(7).GetString(), "/dev/ttyS6");
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "Software\\KALDO\\SerialPorts", 0, nullptr, 0, KEY_WRITE, nullptr, &key,
                             nullptr),
              ERROR_SUCCESS);
    const char dev[] = "/dev/ttyUSB0";
    // sizeof counts the terminating null: 12 characters and 1 make 13 bytes.
    ASSERT_EQ(RegSetValueEx(key, "COM7", 0, REG_SZ, reinterpret_cast<const BYTE*>(dev), sizeof dev), ERROR_SUCCESS);
    RegCloseKey(key);
    EXPECT_STREQ(SerialDeviceOfPort(7).GetString(), "/dev/ttyUSB0");
    // The key exists by now but has no COM1 value, so this covers a missing value rather than a
    // missing key.
    EXPECT_STREQ(SerialDeviceOfPort(1).GetString(), "/dev/ttyS0");
    std::filesystem::remove_all(home);
}

} // namespace
