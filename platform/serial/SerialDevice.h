// A serial device on POSIX termios: opened for this process alone, raw, with the line
// settings and flow control of a machine, its modem lines, queue counts and error counters.
// Every system call goes through a SerialSystem: the real one, or a test's recording one
// (for what a pseudo-terminal cannot carry: modem lines, parity, data bits, breaks).
#pragma once

#include <string>
#include <vector>

#include <string>
#include <sys/types.h>
#include <termios.h>

#include "base/CString.h"

class SerialSystem {
public:
    virtual ~SerialSystem() = default;
    virtual int Open(const char* path, int flags);
    virtual int Close(int fd);
    virtual int Flock(int fd, int operation);
    virtual int Ioctl(int fd, unsigned long request, void* arg);
    virtual int GetAttr(int fd, termios* t);
    virtual int SetAttr(int fd, const termios* t);
    // Any speed in bits per second (the kernel's termios2 with BOTHER).
    virtual int SetSpeed(int fd, unsigned baud);
    virtual int Flush(int fd, int queue);
    virtual ssize_t Read(int fd, void* buffer, size_t size);
    virtual ssize_t Write(int fd, const void* data, size_t size);
    // The process's real device calls.
    static SerialSystem& Posix();
};

// Line settings: data bits 5 to 8, parity 'N', 'O', 'E', 'M' or 'S', stop bits 1 or 2; CTS
// out-flow with RTS handshake (CRTSCTS); XON/XOFF out and in with their characters.
struct SerialSettings {
    unsigned baud = 9600;
    int dataBits = 8;
    char parity = 'N';
    int stopBits = 1;
    bool ctsFlow = false;
    bool xonXoff = false;
    unsigned char xon = 17;
    unsigned char xoff = 19;
};

// The modem status bits (as the system's modem status gives them).
enum : unsigned { SERIAL_MS_CTS = 0x10, SERIAL_MS_DSR = 0x20, SERIAL_MS_RING = 0x40, SERIAL_MS_RLSD = 0x80 };

struct SerialErrorCounts {
    int frame = 0;
    int parity = 0;
    int overrun = 0;
    int brk = 0;
};

class CSerialDevice {
public:
    explicit CSerialDevice(SerialSystem& system = SerialSystem::Posix());
    ~CSerialDevice();
    CSerialDevice(const CSerialDevice&) = delete;
    CSerialDevice& operator=(const CSerialDevice&) = delete;

    // Read and write, not blocking, not the controlling terminal, and for this opener alone
    // (TIOCEXCL and an advisory lock: a second opener, of this process or another, is refused).
    bool Open(const char* path);
    void Close();
    bool IsOpen() const { return m_fd >= 0; }
    int Fd() const { return m_fd; }

    // Raw mode (no echo, no line editing, no output processing, a read answers what is
    // queued), the speed, data bits, parity, stop bits and the kernel's flow controls.
    // False with the reason in LastError() (4 data bits or 3 stop bits are refused).
    bool Configure(const SerialSettings& settings);
    const std::string& LastError() const { return m_error; }

    // The modem lines; false where the device has none (a pseudo-terminal).
    bool SetDtr(bool on);
    bool SetRts(bool on);
    bool GetModemStatus(unsigned* status);
    // Bytes waiting in the driver's input and output queues.
    bool InputQueued(int* count);
    bool OutputQueued(int* count);
    // The driver's counts of line errors since the device was opened.
    bool GetErrorCounts(SerialErrorCounts* counts);
    bool Flush(bool input, bool output);
    // Waits until the output queue is empty, at most timeoutMs; false after the time.
    bool Drain(unsigned timeoutMs);
    ssize_t Read(void* buffer, size_t size);
    ssize_t Write(const void* data, size_t size);

private:
    bool Fail(const char* step);
    SerialSystem& m_sys;
    int m_fd = -1;
    std::string m_error;
};

// The device of port number n (COMn): the value "COM<n>" of the settings store's key
// HKEY_CURRENT_USER\Software\KALDO\SerialPorts when there is one, else "/dev/ttyS<n-1>".
CString SerialDeviceOfPort(int n);
// The serial devices present, pattern by pattern, each pattern's matches sorted (ttyS2 before
// ttyS10): by default /dev/ttyS*, /dev/ttyUSB*, /dev/ttyACM* and /dev/serial/by-id/* (a by-id
// link names the adapter by maker and serial number, whatever socket it is put in).
std::vector<CString> SerialDevicesPresent();
// The patterns searched (glob patterns); an empty list restores the default ones.
void SerialSetDevicePatterns(const std::vector<std::string>& patterns);
// The port number naming a device: the n whose store value "COM<n>" is the device, else n for
// "/dev/ttyS<n-1>" when "COM<n>" has no value. Otherwise, when assign is set, the lowest n of 1
// to 255 with neither a value nor a "/dev/ttyS<n-1>", written to the store; 0 when none.
int SerialPortOfDevice(const CString& device, bool assign);
// The speed a device (or the master of a pseudo-terminal) is set to, in bits per second.
bool SerialGetSpeed(int fd, unsigned* baud);
