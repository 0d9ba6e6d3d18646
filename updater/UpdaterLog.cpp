/*
 * Keeps one log file open by its descriptor and appends UTF-16LE lines to it. Open, Write and
 * Close run under one lock, and a descriptor of -1 means closed, in which case Write drops its
 * text. Write puts out the text as it gets it, so a command line has to go through
 * MaskCommandLinePasswords first.
 */
#include "UpdaterLog.h"

#include "base/widetext.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <unistd.h>

namespace {

bool WriteAll(int fd, const std::string& bytes)
{
    size_t done = 0;
    while (done < bytes.size()) {
        // write may take only part of the bytes, so the loop goes on from the count reached; a
        // call interrupted by a signal is simply repeated.
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

LogClock LocalClock()
{
    const auto now = std::chrono::system_clock::now();
    const std::time_t t = std::chrono::system_clock::to_time_t(now);
    std::tm tm{};
    localtime_r(&t, &tm);
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    return LogClock{tm.tm_hour, tm.tm_min, tm.tm_sec, static_cast<int>(ms)};
}

}  // namespace

CUpdaterLog& CUpdaterLog::Instance()
{
    static CUpdaterLog log;
    return log;
}

std::string CUpdaterLog::LogFileName(const std::u16string& appName)
{
    return "Updater log for " + Utf16ToUtf8(appName) + ".txt";
}

bool CUpdaterLog::Open(const std::string& path, bool timestamps)
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_fd >= 0) {
        close(m_fd);
        m_fd = -1;
    }
    // The previous run's file goes; the new one is created, never opened through a link.
    unlink(path.c_str());
    m_fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (m_fd < 0)
        return false;
    WriteAll(m_fd, "\xFF\xFE");
    m_timestamps = timestamps;
    return true;
}

std::u16string CUpdaterLog::GetTimestamp() const
{
    // Takes no lock itself: Write calls it while holding m_lock, and locking a std::mutex twice on
    // one thread is undefined. A time of 9:05:03 and 7 ms gives "09:05:03:007".
    const LogClock c = m_clock ? m_clock() : LocalClock();
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d:%03d", c.hour, c.minute, c.second, c.millisecond);
    return WideFromAscii(buf);
}

void CUpdaterLog::Write(const std::u16string& text)
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_fd < 0)
        return;
    std::u16string line = m_timestamps ? GetTimestamp() + u" => " : std::u16string();
    line += text;
    line += u"\r\n";
    WriteAll(m_fd, TextToUtf16LeBytes(line));
}

void CUpdaterLog::Close()
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_fd >= 0) {
        close(m_fd);
        m_fd = -1;
    }
}

std::u16string MaskCommandLinePasswords(const std::u16string& line)
{
    std::u16string out;
    size_t i = 0;
    auto blank = [](char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; };
    while (i < line.size()) {
        // The next word.
        size_t e = i;
        while (e < line.size() && !blank(line[e]))
            ++e;
        const std::u16string word = line.substr(i, e - i);
        // The names are matched in lower case, but the output is cut from the original word, so
        // the user's spelling stays.
        const std::u16string lower = WideLower(word);
        size_t nameLen = 0;
        for (const char16_t* name : {u"-ftppassword", u"-httppassword"}) {
            const std::u16string n(name);
            if (lower.compare(0, n.size(), n) == 0)
                nameLen = n.size();
        }
        if (nameLen == 0) {
            out += word;
            while (e < line.size() && blank(line[e]))
                out += line[e++];
            i = e;
            continue;
        }
        out += word.substr(0, nameLen);
        size_t v;
        if (word.size() > nameLen) {
            v = i + nameLen;  // value written directly behind the name
        } else {
            // The value is the next word, and the blanks before it are kept: -FtpPassword "a b" -x
            // becomes -FtpPassword *** -x. A name with nothing but blanks behind it ends the loop,
            // as there is no value to mask.
            v = e;
            while (v < line.size() && blank(line[v]))
                out += line[v++];
            if (v >= line.size())
                break;
        }
        // The value: a quoted one to its closing quote, else to the next blank.
        size_t end = v;
        if (line[v] == u'"') {
            const size_t close = line.find(u'"', v + 1);
            // Without a closing quote the rest of the line counts as the value and is masked.
            end = close == std::u16string::npos ? line.size() : close + 1;
        } else {
            while (end < line.size() && !blank(line[end]))
                ++end;
        }
        out += u"***";
        i = end;
        while (i < line.size() && blank(line[i]))
            out += line[i++];
    }
    return out;
}
