// The loopback site of the download tests: files by path answered as a web server does
// (Range, If-Range, Last-Modified), with cut, mis-sized and slow answers on request, and an
// owner that records the reports it is sent.
#pragma once

#include <sys/stat.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "TestUtil.h"
#include "UpdaterMessages.h"
#include "platform/net/tests/LocalHttpServer.h"

namespace updater_test {

// Stands in for the task that owns the object: records every report.
class RecordingOwner : public IUpdaterOwner {
public:
    void PostReport(const UpdaterReport& r) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_reports.push_back(r);
        m_cv.notify_all();
    }
    // Waits (at most 5 s) for the transfer's last report.
    bool WaitEnd()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_cv.wait_for(lock, std::chrono::seconds(5), [this] {
            for (const auto& r : m_reports)
                if (r.message == WM_UPDATER_COPYDONE || r.message == WM_UPDATER_ERROR)
                    return true;
            return false;
        });
    }
    // Waits (at most 5 s) for that message or an error.
    bool WaitFor(unsigned message)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_cv.wait_for(lock, std::chrono::seconds(5), [&] {
            for (const auto& r : m_reports)
                if (r.message == message || r.message == WM_UPDATER_ERROR)
                    return true;
            return false;
        });
    }
    std::vector<UpdaterReport> Reports()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_reports;
    }
    std::vector<long> Progress()
    {
        std::vector<long> v;
        for (const auto& r : Reports())
            if (r.message == WM_UPDATER_COPYPROGRESS)
                v.push_back(r.wParam);
        return v;
    }
    int Count(unsigned message)
    {
        int n = 0;
        for (const auto& r : Reports())
            n += r.message == message;
        return n;
    }
    void Clear()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_reports.clear();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::vector<UpdaterReport> m_reports;
};

struct Source {
    std::string body;
    std::string lastModified;
    int status = 200;           // other than 200: that status with the body as its page
    size_t dropAfterBody = std::string::npos;
    long long announce = -1;    // a Content-Length other than the body's
    long long rangeShift = 0;   // moves the start a Content-Range names
    int blockDelayMs = 0;
};

// Files by path; each request is answered by the source named at that moment.
class Site {
    // Before the server: its thread answers from these until the server has stopped.
    std::mutex m_mutex;
    std::map<std::string, Source> m_files;

public:
    Site()
        : server([this](const std::string& request) { return Answer(request); })
    {
    }
    void Put(const std::string& path, const Source& s)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_files[path] = s;
    }
    std::string Url(const std::string& path) const { return server.Base() + path; }
    std::vector<std::string> Gets()
    {
        std::vector<std::string> v;
        for (const auto& r : server.Requests())
            if (r.compare(0, 4, "GET ") == 0)
                v.push_back(r);
        return v;
    }

    LocalHttpServer server;
    // Proxy mode: a request for an absolute "http://" address is answered by this site, as a
    // proxy relays it to the server it names.
    Site* relayTo = nullptr;
    // Proxy mode with authentication: a request without this Proxy-Authorization value is
    // answered 407.
    std::string proxyAuthorization;

private:
    std::optional<LocalHttpServer::Answer> Answer(const std::string& request)
    {
        const size_t sp = request.find(' ');
        const std::string path = request.substr(sp + 1, request.find(' ', sp + 1) - sp - 1);
        if (relayTo && path.compare(0, 7, "http://") == 0) {
            if (!proxyAuthorization.empty() && LocalHttpServer::Header(request, "Proxy-Authorization") != proxyAuthorization)
                return LocalHttpServer::Answer{"HTTP/1.1 407 Proxy Authentication Required\r\nProxy-Authenticate: Basic "
                                               "realm=\"p\"\r\nContent-Length: 0\r\nConnection: close\r\n\r\n"};
            const size_t slash = path.find('/', 7);
            return relayTo->Answer(request.substr(0, sp + 1) + (slash == std::string::npos ? "/" : path.substr(slash)) +
                                   request.substr(sp + 1 + path.size()));
        }
        Source s;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            auto it = m_files.find(path);
            if (it == m_files.end())
                return LocalHttpServer::Answer{"HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n"};
            s = it->second;
        }
        LocalHttpServer::Answer a;
        if (s.status != 200) {
            a.bytes = "HTTP/1.1 " + std::to_string(s.status) + " Oops\r\nContent-Length: " +
                      std::to_string(s.body.size()) + "\r\nConnection: close\r\n\r\n" +
                      (request.compare(0, 5, "HEAD ") == 0 ? std::string() : s.body);
            return a;
        }
        a.bytes = LocalHttpServer::FileAnswer(request, s.body, s.lastModified);
        const size_t headEnd = a.bytes.find("\r\n\r\n") + 4;
        std::string head = a.bytes.substr(0, headEnd);
        if (s.announce >= 0) {
            const size_t at = head.find("Content-Length: ");
            const size_t end = head.find("\r\n", at);
            head.replace(at, end - at, "Content-Length: " + std::to_string(s.announce));
        }
        if (s.rangeShift != 0) {
            const size_t at = head.find("Content-Range: bytes ");
            if (at != std::string::npos) {
                const size_t from = at + 21;
                const long long start = std::stoll(head.substr(from));
                head.replace(from, head.find('-', from) - from, std::to_string(start + s.rangeShift));
            }
        }
        a.bytes = head + a.bytes.substr(headEnd);
        if (s.dropAfterBody != std::string::npos)
            a.dropAfter = head.size() + s.dropAfterBody;
        a.blockDelayMs = s.blockDelayMs;
        a.blockSize = 16384;
        return a;
    }
};

inline std::string Pattern(size_t n, unsigned seed = 1)
{
    std::string s(n, '\0');
    unsigned x = seed * 2654435761u + 12345;
    for (size_t i = 0; i < n; ++i) {
        x = x * 1103515245u + 12345;
        s[i] = static_cast<char>(x >> 16);
    }
    return s;
}

inline bool FileExists(const std::string& path)
{
    struct stat st{};
    return ::stat(path.c_str(), &st) == 0;
}

// sha256sum's digest, the independent judge of the bytes.
inline std::string Sha256FileHexOf(const std::string& path)
{
    std::string out;
    FILE* p = ::popen(("sha256sum '" + path + "'").c_str(), "r");
    char buf[128];
    if (p && std::fgets(buf, sizeof buf, p))
        out = std::string(buf).substr(0, 64);
    if (p)
        ::pclose(p);
    return out;
}

inline std::string Sha256HexOf(const std::string& bytes)
{
    char tmpl[] = "/tmp/updater_sha_XXXXXX";
    const int fd = ::mkstemp(tmpl);
    ::close(fd);
    WriteBytes(tmpl, bytes);
    const std::string hex = Sha256FileHexOf(tmpl);
    std::remove(tmpl);
    return hex;
}

inline constexpr size_t MiB = 1024 * 1024;
inline const char* kDate1 = "Wed, 21 Oct 2026 07:28:00 GMT";
inline const char* kDate2 = "Thu, 22 Oct 2026 09:00:00 GMT";


// Whether the transfer ended with one completion and no error.
inline bool Done(RecordingOwner& o) { return o.Count(WM_UPDATER_COPYDONE) == 1 && o.Count(WM_UPDATER_ERROR) == 0; }
inline bool CopyError(RecordingOwner& o, unsigned code = 5)
{
    for (const auto& r : o.Reports())
        if (r.message == WM_UPDATER_ERROR)
            return r.wParam == static_cast<long>(code) && o.Count(WM_UPDATER_COPYDONE) == 0;
    return false;
}

}  // namespace updater_test
