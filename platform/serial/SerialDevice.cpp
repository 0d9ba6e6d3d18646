/*
 * Drives one termios serial line through a SerialSystem and, separately, maps COM port numbers to
 * device paths and back. On a device, Open must succeed first, then Configure sets the line, and
 * the transfer, queue and modem calls work on the descriptor kept in m_fd, where -1 means closed.
 * Open and Configure leave the reason for a refusal in m_error; the other calls report failure by
 * their result alone. The port number functions share one settings store key, read through
 * StoredDevice, and the device search uses a pattern list kept for the whole process.
 */
#include "SerialDevice.h"

#include "base/profile.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <glob.h>
#include <sys/stat.h>
#include <algorithm>
#include <cctype>
#include <string>
#include <vector>
#include <linux/serial.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <thread>
#include <unistd.h>

// Declared by hand, so both signatures must stay in step with the definitions in SerialSpeed.cpp.
int SerialSetSpeed2(int fd, unsigned baud);
int SerialGetSpeed2(int fd, unsigned* baud);

int SerialSystem::Open(const char* path, int flags) { return ::open(path, flags); }
int SerialSystem::Close(int fd) { return ::close(fd); }
int SerialSystem::Flock(int fd, int operation) { return ::flock(fd, operation); }
int SerialSystem::Ioctl(int fd, unsigned long request, void* arg) { return ::ioctl(fd, request, arg); }
int SerialSystem::GetAttr(int fd, termios* t) { return ::tcgetattr(fd, t); }
// TCSANOW applies the settings at once, without waiting for queued output to leave.
int SerialSystem::SetAttr(int fd, const termios* t) { return ::tcsetattr(fd, TCSANOW, t); }
int SerialSystem::SetSpeed(int fd, unsigned baud) { return SerialSetSpeed2(fd, baud); }
int SerialSystem::Flush(int fd, int queue) { return ::tcflush(fd, queue); }
ssize_t SerialSystem::Read(int fd, void* buffer, size_t size) { return ::read(fd, buffer, size); }
ssize_t SerialSystem::Write(int fd, const void* data, size_t size) { return ::write(fd, data, size); }

SerialSystem& SerialSystem::Posix()
{
    static SerialSystem system;
    return system;
}

// Only a reference is kept, so the system must outlive the device: the destructor still closes
// through it.
CSerialDevice::CSerialDevice(SerialSystem& system) : m_sys(system) {}
CSerialDevice::~CSerialDevice() { Close(); }

// Reads errno, so it has to run straight after the failing call, before anything else can change
// it. The constant false lets callers write return Fail(...).
bool CSerialDevice::Fail(const char* step)
{
    m_error = std::string(step) + ": " + std::strerror(errno);
    return false;
}

bool CSerialDevice::Open(const char* path)
{
    // A failed Open therefore leaves the object closed, even if it held another device before.
    Close();
    m_error.clear();
    // O_NONBLOCK keeps the open from waiting for a carrier and stays in force for later reads and
    // writes. O_CLOEXEC keeps a program started by exec from inheriting the descriptor and, with
    // it, the lock.
    const int fd = m_sys.Open(path, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return Fail("open");
    // TIOCEXCL keeps out other openers (but root); the lock keeps out every other opener
    // that asks for it, root and this process included.
    if (m_sys.Flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Close may overwrite errno, and the message has to give the reason the lock was refused.
        const int e = errno;
        m_sys.Close(fd);
        errno = e;
        return Fail("flock");
    }
    // The result is ignored: a device that does not know this request still opens, held by the
    // lock.
    m_sys.Ioctl(fd, TIOCEXCL, nullptr);
    m_fd = fd;
    return true;
}

void CSerialDevice::Close()
{
    if (m_fd < 0)
        return;
    // The exclusive mark belongs to the terminal, not to this descriptor, so it would outlast the
    // close if someone else still had the terminal open. The lock is likewise shared with
    // descriptors copied by fork, hence the explicit unlock. Both need the descriptor still open.
    m_sys.Ioctl(m_fd, TIOCNXCL, nullptr);
    m_sys.Flock(m_fd, LOCK_UN);
    m_sys.Close(m_fd);
    m_fd = -1;
}

bool CSerialDevice::Configure(const SerialSettings& s)
{
    m_error.clear();
    if (m_fd < 0) {
        m_error = "not open";
        return false;
    }
    // Data bits, stop bits and parity are all checked before SetAttr, so a refused value leaves
    // the device as it was.
    tcflag_t size = 0;
    switch (s.dataBits) {
    case 5: size = CS5; break;
    case 6: size = CS6; break;
    case 7: size = CS7; break;
    case 8: size = CS8; break;
    default:
        m_error = "data bits " + std::to_string(s.dataBits) + ": only 5 to 8";
        return false;
    }
    if (s.stopBits != 1 && s.stopBits != 2) {
        m_error = "stop bits " + std::to_string(s.stopBits) + ": only 1 or 2";
        return false;
    }
    termios t{};
    if (m_sys.GetAttr(m_fd, &t) != 0)
        return Fail("tcgetattr");
    // This sets 8 data bits and clears parity, so it must come before the requested size and
    // parity are put in.
    cfmakeraw(&t);
    // CSIZE is a field of several bits: or-ing CS7 onto a leftover CS8 would still give CS8.
    // Clearing the rest drops what an earlier Configure had set.
    t.c_cflag &= ~(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS);
    t.c_cflag |= size | CREAD;
    // The modem lines count: a carrier lost is seen.
    t.c_cflag &= ~CLOCAL;
    // The modem control lines drop when the last opener closes the device.
    t.c_cflag |= HUPCL;
    // CMSPAR makes the parity bit constant: with PARODD it is always 1 (mark), without it always 0
    // (space).
    switch (s.parity) {
    case 'N': break;
    case 'O': t.c_cflag |= PARENB | PARODD; break;
    case 'E': t.c_cflag |= PARENB; break;
    case 'M': t.c_cflag |= PARENB | CMSPAR | PARODD; break;
    case 'S': t.c_cflag |= PARENB | CMSPAR; break;
    default:
        m_error = std::string("parity ") + s.parity;
        return false;
    }
    if (s.parity != 'N')
        t.c_iflag |= INPCK;
    if (s.stopBits == 2)
        t.c_cflag |= CSTOPB;
    if (s.ctsFlow)
        t.c_cflag |= CRTSCTS;
    // cfmakeraw clears IXON but not IXOFF or IXANY, which would otherwise survive from earlier
    // settings.
    t.c_iflag &= ~(IXON | IXOFF | IXANY);
    if (s.xonXoff) {
        t.c_iflag |= IXON | IXOFF;
        t.c_cc[VSTART] = s.xon;
        t.c_cc[VSTOP] = s.xoff;
    }
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
    if (m_sys.SetAttr(m_fd, &t) != 0)
        return Fail("tcsetattr");
    // SetSpeed reads the settings back from the driver and changes only the speed fields, so
    // running after SetAttr it keeps what that wrote.
    if (m_sys.SetSpeed(m_fd, s.baud) != 0)
        return Fail("speed");
    return true;
}

bool CSerialDevice::SetDtr(bool on)
{
    // The set and clear requests touch only the bits named here, so RTS keeps its state.
    int bit = TIOCM_DTR;
    return m_fd >= 0 && m_sys.Ioctl(m_fd, on ? TIOCMBIS : TIOCMBIC, &bit) == 0;
}

bool CSerialDevice::SetRts(bool on)
{
    int bit = TIOCM_RTS;
    return m_fd >= 0 && m_sys.Ioctl(m_fd, on ? TIOCMBIS : TIOCMBIC, &bit) == 0;
}

bool CSerialDevice::GetModemStatus(unsigned* status)
{
    int lines = 0;
    if (m_fd < 0 || m_sys.Ioctl(m_fd, TIOCMGET, &lines) != 0)
        return false;
    // The kernel's bits are translated one by one: CTS and carrier together give 0x10 | 0x80 =
    // 0x90. The caller's variable is written only on success.
    unsigned s = 0;
    if (lines & TIOCM_CTS)
        s |= SERIAL_MS_CTS;
    if (lines & TIOCM_DSR)
        s |= SERIAL_MS_DSR;
    if (lines & TIOCM_RI)
        s |= SERIAL_MS_RING;
    if (lines & TIOCM_CD)
        s |= SERIAL_MS_RLSD;
    *status = s;
    return true;
}

bool CSerialDevice::InputQueued(int* count)
{
    return m_fd >= 0 && m_sys.Ioctl(m_fd, TIOCINQ, count) == 0;
}

bool CSerialDevice::OutputQueued(int* count)
{
    return m_fd >= 0 && m_sys.Ioctl(m_fd, TIOCOUTQ, count) == 0;
}

bool CSerialDevice::GetErrorCounts(SerialErrorCounts* counts)
{
    serial_icounter_struct c{};
    if (m_fd < 0 || m_sys.Ioctl(m_fd, TIOCGICOUNT, &c) != 0)
        return false;
    counts->frame = c.frame;
    counts->parity = c.parity;
    // Characters lost in the hardware and those lost to a full driver buffer are added up: 2 and 3
    // report 5.
    counts->overrun = c.overrun + c.buf_overrun;
    counts->brk = c.brk;
    return true;
}

bool CSerialDevice::Flush(bool input, bool output)
{
    // Asking for neither queue counts as a failure and makes no call.
    if (m_fd < 0 || (!input && !output))
        return false;
    return m_sys.Flush(m_fd, input && output ? TCIOFLUSH : input ? TCIFLUSH : TCOFLUSH) == 0;
}

// Polls the queue count rather than calling tcdrain, which has no time limit and could hang while
// flow control holds the output. The queue is looked at before the clock, so a timeout of 0 still
// succeeds when nothing is queued.
bool CSerialDevice::Drain(unsigned timeoutMs)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        int queued = 0;
        if (!OutputQueued(&queued))
            return false;
        if (queued == 0)
            return true;
        if (std::chrono::steady_clock::now() >= until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

ssize_t CSerialDevice::Read(void* buffer, size_t size)
{
    return m_fd < 0 ? -1 : m_sys.Read(m_fd, buffer, size);
}

// The descriptor does not block, so fewer bytes than asked may be taken; the caller has to send
// the rest.
ssize_t CSerialDevice::Write(const void* data, size_t size)
{
    return m_fd < 0 ? -1 : m_sys.Write(m_fd, data, size);
}


namespace {

const char kSerialPortsKey[] = "Software\\KALDO\\SerialPorts";

std::vector<std::string>& DevicePatterns()
{
    // An empty list stands for the default patterns.
    static std::vector<std::string> patterns;
    return patterns;
}

const std::vector<std::string>& DefaultDevicePatterns()
{
    // The order here is the order of the result. An adapter can be listed twice, under its tty
    // name and its by-id link.
    static const std::vector<std::string> patterns = {"/dev/ttyS*", "/dev/ttyUSB*", "/dev/ttyACM*",
                                                      "/dev/serial/by-id/*"};
    return patterns;
}

// Names with their digit runs compared as numbers.
bool NaturalLess(const std::string& a, const std::string& b)
{
    // Each name has its own index because equal numbers may differ in length, such as 07 and 7.
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (std::isdigit(static_cast<unsigned char>(a[i])) && std::isdigit(static_cast<unsigned char>(b[j]))) {
            size_t ie = i, je = j;
            while (ie < a.size() && std::isdigit(static_cast<unsigned char>(a[ie])))
                ++ie;
            while (je < b.size() && std::isdigit(static_cast<unsigned char>(b[je])))
                ++je;
            // At most 18 digits are converted, which always fit in 64 bits; std::stoull throws on
            // a number out of range.
            const unsigned long long x = std::stoull(a.substr(i, std::min<size_t>(ie - i, 18)));
            const unsigned long long y = std::stoull(b.substr(j, std::min<size_t>(je - j, 18)));
            if (x != y)
                return x < y;
            i = ie;
            j = je;
            continue;
        }
        if (a[i] != b[j])
            return a[i] < b[j];
        ++i;
        ++j;
    }
    // One name has run out: the one with less left sorts first, and equal names give false, as
    // std::sort requires.
    return a.size() - i < b.size() - j;
}

// The store's value "COM<n>" when there is one.
bool StoredDevice(int n, CString* device)
{
    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_CURRENT_USER, kSerialPortsKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    CString name;
    name.Format("COM%d", n);
    char buffer[1024];
    DWORD size = sizeof buffer;
    DWORD type = 0;
    const LSTATUS r = RegQueryValueEx(key, name, nullptr, &type, reinterpret_cast<LPBYTE>(buffer), &size);
    RegCloseKey(key);
    // The size includes the terminating null, so 1 or less is an empty value and counts as no
    // value.
    if (r != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ) || size <= 1)
        return false;
    buffer[sizeof buffer - 1] = 0;
    *device = buffer;
    return true;
}

// lstat does not follow links, so a link whose target is gone still counts as present.
bool Exists(const std::string& path)
{
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

} // namespace

CString SerialDeviceOfPort(int n)
{
    // The answer is only a name; nothing checks that the device exists.
    CString device;
    if (StoredDevice(n, &device))
        return device;
    device.Format("/dev/ttyS%d", n - 1);
    return device;
}

std::vector<CString> SerialDevicesPresent()
{
    const std::vector<std::string>& patterns = DevicePatterns().empty() ? DefaultDevicePatterns() : DevicePatterns();
    std::vector<CString> devices;
    for (const std::string& pattern : patterns) {
        glob_t g {};
        if (::glob(pattern.c_str(), 0, nullptr, &g) == 0) {
            // The names are copied out before globfree releases them, then sorted again, as glob's
            // own order puts ttyS10 before ttyS2.
            std::vector<std::string> found(g.gl_pathv, g.gl_pathv + g.gl_pathc);
            std::sort(found.begin(), found.end(), NaturalLess);
            for (const std::string& f : found)
                devices.emplace_back(f.c_str());
        }
        ::globfree(&g);
    }
    return devices;
}

void SerialSetDevicePatterns(const std::vector<std::string>& patterns) { DevicePatterns() = patterns; }

int SerialPortOfDevice(const CString& device, bool assign)
{
    if (device.IsEmpty())
        return 0;
    // A stored value wins over a plain name at any number, so the scan goes on after a fallback is
    // found. With "/dev/ttyS2" stored under COM9 and no value for COM3, n = 3 sets the fallback
    // but n = 9 is returned. A number with a value never stands for its plain ttyS name.
    int fallback = 0;
    for (int n = 1; n <= 255; ++n) {
        CString stored;
        if (StoredDevice(n, &stored)) {
            if (stored == device)
                return n;
        } else if (fallback == 0) {
            CString plain;
            plain.Format("/dev/ttyS%d", n - 1);
            if (plain == device)
                fallback = n;
        }
    }
    if (fallback != 0 || !assign)
        return fallback;
    for (int n = 1; n <= 255; ++n) {
        CString stored, plain;
        plain.Format("/dev/ttyS%d", n - 1);
        // Skipping existing ttyS devices keeps a new value from hiding a real port: with ttyS0 to
        // ttyS3 present and no values stored, COM5 is taken.
        if (StoredDevice(n, &stored) || Exists(plain.GetString()))
            continue;
        HKEY key = nullptr;
        if (RegCreateKeyEx(HKEY_CURRENT_USER, kSerialPortsKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) !=
            ERROR_SUCCESS)
            return 0;
        CString name;
        name.Format("COM%d", n);
        // The length includes the terminating null, which StoredDevice counts on when it tells an
        // empty value from a real one.
        const LSTATUS r = RegSetValueEx(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(device.GetString()),
                                        static_cast<DWORD>(device.GetLength() + 1));
        RegCloseKey(key);
        return r == ERROR_SUCCESS ? n : 0;
    }
    return 0;
}

bool SerialGetSpeed(int fd, unsigned* baud) { return SerialGetSpeed2(fd, baud) == 0; }
