// The updater's log: UTF-16LE text after the mark FF FE, one line per Write, CR LF ended,
// "hh:mm:ss:mmm => " before each line while the time stamps are on.
#pragma once

#include <functional>
#include <mutex>
#include <string>

struct LogClock
{
    int hour = 0, minute = 0, second = 0, millisecond = 0;
};

class CUpdaterLog
{
public:
    static CUpdaterLog& Instance();
    CUpdaterLog() = default;
    ~CUpdaterLog() { Close(); }

    // Replaces any file at the path by a new one (never through a symbolic link).
    bool Open(const std::string& path, bool timestamps);
    void Write(const std::u16string& text);
    void SetTimestamps(bool on) { m_timestamps = on; }
    std::u16string GetTimestamp() const;
    void Close();
    bool IsOpen() const { return m_fd >= 0; }

    // The local time, replaceable for tests.
    void SetClock(std::function<LogClock()> clock) { m_clock = std::move(clock); }

    // "Updater log for <application>.txt" in the given folder.
    static std::string LogFileName(const std::u16string& appName);

private:
    std::mutex m_lock;
    int m_fd = -1;
    bool m_timestamps = false;
    std::function<LogClock()> m_clock;
};

// The command line as the log header shows it: the values of -ftppassword and -httppassword
// written as "***".
std::u16string MaskCommandLinePasswords(const std::u16string& commandLine);
