#include "HttpFileObject.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <mutex>

#include "FileFunctions.h"
#include "ProgressWeights.h"
#include "ProxyConfig.h"
#include "UpdateErrors.h"
#include "UpdaterLog.h"
#include "UpdaterSettings.h"
#include "base/widetext.h"
#include "net/Http.h"

namespace {

constexpr const char16_t* kNoDate = u"19700101000000";
constexpr int kMaxSends = 5;

void Log(const std::string& line)
{
    CUpdaterLog::Instance().Write(Utf8ToUtf16(line));
}

std::mutex g_promptLock;
std::function<void()> g_prompt;

// The user asked once when the settings lack the proxy's user name or password; true when
// both are there afterwards.
bool ProxyCredentials(std::string& user, std::string& password)
{
    const CUpdaterSettings& settings = CUpdaterSettings::Instance();
    if (settings.GetProxyUserName().empty() || settings.GetProxyPassword().empty()) {
        std::function<void()> prompt;
        {
            std::lock_guard<std::mutex> lock(g_promptLock);
            prompt = g_prompt;
        }
        if (prompt)
            prompt();
    }
    user = Utf16ToUtf8(settings.GetProxyUserName());
    password = Utf16ToUtf8(settings.GetProxyPassword());
    return !user.empty() && !password.empty();
}

std::u16string FormatLocal(long long seconds, const char* format, const char16_t* none)
{
    if (seconds < 0)
        return none;
    const time_t t = static_cast<time_t>(seconds);
    tm local{};
    localtime_r(&t, &local);
    char buf[64];
    std::strftime(buf, sizeof buf, format, &local);
    return Utf8ToUtf16(buf);
}

CString Lower(CString s)
{
    s.MakeLower();
    return s;
}

std::string FileName(const std::u16string& path)
{
    const size_t slash = path.find_last_of(u"/\\");
    return Utf16ToUtf8(slash == std::u16string::npos ? path : path.substr(slash + 1));
}

// The highest folder above the path that does not exist yet, empty when its folder exists.
std::string TopMissingFolder(const std::string& path)
{
    std::string p = path, top;
    for (;;) {
        const size_t slash = p.rfind('/');
        if (slash == std::string::npos || slash == 0)
            return top;
        p = p.substr(0, slash);
        struct stat st{};
        if (::stat(p.c_str(), &st) == 0)
            return top;
        top = p;
    }
}

}  // namespace

void SetProxyCredentialsPrompt(std::function<void()> prompt)
{
    std::lock_guard<std::mutex> lock(g_promptLock);
    g_prompt = std::move(prompt);
}

CHttpFileObject::CHttpFileObject() = default;

CHttpFileObject::~CHttpFileObject()
{
    Wait();
    Close();
}

void CHttpFileObject::Wait()
{
    if (m_worker.joinable())
        m_worker.join();
}

void CHttpFileObject::Close()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    m_opened = false;
    m_status = 0;
    m_length = -1;
    m_lastModified.clear();
    m_modified = -1;
}

bool CHttpFileObject::Open(const std::u16string& url, const std::u16string& user, const std::u16string& password)
{
    Wait();
    Close();
    m_sends = 0;
    m_url = Utf16ToUtf8(url);
    m_user = Utf16ToUtf8(user);
    m_password = Utf16ToUtf8(password);
    if (m_ftp)
        return OpenFtp();
    CString scheme, host;
    if (!HttpSplitUrl(CString(m_url.c_str()), &scheme, &host, nullptr, nullptr))
        return false;
    // The server's credentials go only to the update host, and never in clear.
    m_sendCredentials = false;
    if (!m_user.empty()) {
        CString updateHost;
        HttpSplitUrl(CString(Utf16ToUtf8(CUpdaterSettings::Instance().GetUpdateFileUrl()).c_str()), nullptr, &updateHost,
                     nullptr, nullptr);
        if (!updateHost.IsEmpty() && Lower(host) == Lower(updateHost)) {
            if (scheme != "https") {
                Log("CREDENTIALS REFUSED: " + m_url.substr(0, m_url.find('?')) + " would send them in clear");
                return false;
            }
            m_sendCredentials = true;
        }
    }
    std::string proxy = m_proxy;
    if (!m_proxySet) {
        ProxyInfo info;
        CProxyConfig::Instance().GetProxyForUrl(m_url, info);
        Log("PROXY_INFO: connection type => " + std::to_string(info.accessType));
        Log("PROXY_INFO: proxy server => " + info.proxyList);
        Log("PROXY_INFO: bypass list => " + info.bypassList);
        proxy = ChooseProxy(m_url, info);
    }
    m_openProxy = proxy;
    HttpTransferRequest request;
    request.url = m_url.c_str();
    request.headOnly = true;
    if (m_sendCredentials) {
        request.user = m_user.c_str();
        request.password = m_password.c_str();
    }
    request.connectTimeoutMs = m_timeoutMs;
    request.receiveTimeoutMs = m_timeoutMs;
    request.proxy = proxy.c_str();
    HttpTransferReply reply;
    // At most five sends; a 407 is answered with the settings' proxy credentials, asked of
    // the user when they are not there and the run has someone to ask.
    std::string proxyUser, proxyPassword;
    while (m_sends < kMaxSends) {
        ++m_sends;
        reply = HttpTransfer(request, {}, {});
        if (!reply.done || reply.status != 407)
            break;
        if (!ProxyCredentials(proxyUser, proxyPassword)) {
            Log("PROXY_INFO: proxy authentication required, no user name or password");
            break;
        }
        request.proxyUser = proxyUser.c_str();
        request.proxyPassword = proxyPassword.c_str();
    }
    m_opened = reply.done;
    m_status = reply.status;
    m_length = reply.contentLength;
    m_lastModified = reply.lastModified.GetString();
    m_modified = HttpParseDate(reply.lastModified);
    return m_opened;
}

bool CHttpFileObject::OpenFtp()
{
    // ftp://[user@]host[:port]/folder/file: a host and a file name after the last "/".
    if (m_url.size() < 7 || Lower(CString(m_url.substr(0, 6).c_str())) != "ftp://")
        return false;
    const size_t pathStart = m_url.find('/', 6);
    std::string host = m_url.substr(6, pathStart == std::string::npos ? std::string::npos : pathStart - 6);
    host = host.substr(host.rfind('@') == std::string::npos ? 0 : host.rfind('@') + 1);
    host = host.substr(0, host.find(':'));
    if (host.empty() || pathStart == std::string::npos || m_url.back() == '/')
        return false;
    // The server's credentials go only to the update host (over TLS, see FtpTransfer).
    m_sendCredentials = false;
    if (!m_user.empty()) {
        const std::string update = Utf16ToUtf8(CUpdaterSettings::Instance().GetUpdateFileUrl());
        const size_t at = update.find("://");
        std::string updateHost = at == std::string::npos ? "" : update.substr(at + 3);
        updateHost = updateHost.substr(0, updateHost.find('/'));
        updateHost = updateHost.substr(updateHost.rfind('@') == std::string::npos ? 0 : updateHost.rfind('@') + 1);
        updateHost = updateHost.substr(0, updateHost.find(':'));
        m_sendCredentials = !updateHost.empty() && Lower(CString(host.c_str())) == Lower(CString(updateHost.c_str()));
    }
    FtpTransferRequest request;
    request.url = m_url.c_str();
    request.infoOnly = true;
    request.connectTimeoutMs = m_timeoutMs;
    request.receiveTimeoutMs = m_timeoutMs;
    if (m_sendCredentials) {
        request.user = m_user.c_str();
        request.password = m_password.c_str();
    }
    ++m_sends;
    const FtpTransferReply reply = FtpTransfer(request, {});
    if (!reply.done) {
        Log("FTP OPEN FAILED: " + m_url.substr(m_url.rfind('/') + 1) + ": " +
            (reply.folderMissing ? std::string("folder refused") : std::string(reply.error.GetString())));
        return false;
    }
    m_opened = true;
    m_status = 200;
    m_length = reply.length;
    m_modified = reply.fileTime;
    // The resume marker's validator: the file's last-write time as the listing gives it.
    m_lastModified = m_modified >= 0 ? Utf16ToUtf8(GetMarkerTime()) : "";
    return true;
}

int32_t CHttpFileObject::GetLength() const
{
    if (!m_opened || m_length < 0 || m_length > INT32_MAX)
        return -1;
    return static_cast<int32_t>(m_length);
}

std::u16string CHttpFileObject::GetFileDate() const
{
    return FormatLocal(m_modified, "%Y-%m-%d", u"1970-01-01");
}

std::u16string CHttpFileObject::GetFileDateTime() const
{
    return FormatLocal(m_modified, "%Y-%m-%d/%H:%M:%S", u"1970-01-01/00:00:00");
}

std::u16string CHttpFileObject::GetMarkerTime() const
{
    return FormatLocal(m_modified, "%Y%m%d%H%M%S", kNoDate);
}

bool CHttpFileObject::CanResume(const std::u16string& localPath) const
{
    const std::string local = Utf16ToUtf8(localPath);
    const std::string marker = Utf16ToUtf8(MarkerPath(localPath));
    struct stat st{};
    if (::stat(local.c_str(), &st) != 0 || ::stat(marker.c_str(), &st) != 0)
        return false;
    FILE* f = std::fopen(marker.c_str(), "rb");
    if (!f)
        return false;
    char buf[64];
    const size_t n = std::fread(buf, 1, sizeof buf, f);
    std::fclose(f);
    std::u16string text;
    for (size_t i = 0; i + 1 < n; i += 2)
        text.push_back(static_cast<char16_t>(static_cast<unsigned char>(buf[i]) |
                                             (static_cast<unsigned char>(buf[i + 1]) << 8)));
    // Without a date from the server nothing tells that the source is still the same file.
    if (text == kNoDate || m_modified < 0 || m_lastModified.empty())
        return false;
    return text == GetMarkerTime();
}

void CHttpFileObject::WriteResumeMarker(const std::u16string& localPath) const
{
    const std::string bytes = TextToUtf16LeBytes(GetMarkerTime());
    FILE* f = std::fopen(Utf16ToUtf8(MarkerPath(localPath)).c_str(), "wb");
    if (!f)
        return;
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

void CHttpFileObject::StartDownload(const std::u16string& localPath, bool resume, const std::atomic<bool>* cancel)
{
    Wait();
    m_resume = resume;
    m_cancel = cancel;
    m_local = localPath;
    m_offset = 0;
    m_fresh = false;
    m_markerWritten = false;
    m_written = 0;
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    // Nothing is written before the source has answered: a refused answer leaves the local
    // side as it was. A partial file that its marker still names is continued from its end.
    if (resume && CanResume(localPath)) {
        struct stat st{};
        if (::stat(Utf16ToUtf8(localPath).c_str(), &st) == 0)
            m_offset = st.st_size;
    }
    m_worker = std::thread([this] { Transfer(); });
}

bool CHttpFileObject::OpenLocal(bool append)
{
    const std::string local = Utf16ToUtf8(m_local);
    m_createdFolder = TopMissingFolder(local);
    const size_t slash = m_local.find_last_of(u"/\\");
    if (slash != std::u16string::npos)
        CFileFunctions::Instance().CreateFolderTree(m_local.substr(0, slash + 1));
    struct stat st{};
    if (::stat(local.c_str(), &st) == 0)
        ::chmod(local.c_str(), (st.st_mode | S_IWUSR) & 07777);
    if (append) {
        m_fd = ::open(local.c_str(), O_WRONLY | O_CLOEXEC);
        if (m_fd >= 0 && ::lseek(m_fd, 0, SEEK_END) != m_offset) {
            ::close(m_fd);
            m_fd = -1;
        }
        return m_fd >= 0;
    }
    m_offset = 0;
    m_fresh = true;
    if (m_resume) {
        WriteResumeMarker(m_local);
        m_markerWritten = true;
    }
    m_fd = ::open(local.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    return m_fd >= 0;
}

void CHttpFileObject::Fail(const std::string& why)
{
    Log("DOWNLOAD ERROR: " + FileName(m_local) + ": " + why);
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    // A file this transfer began is taken away again, unless its marker lets a later run
    // continue it (some bytes came, with the source's date); a partial file that was being
    // continued stays as it was for the next try.
    const bool resumable = m_resume && m_written > 0 && m_modified >= 0 && !m_lastModified.empty();
    if (m_fresh && !resumable) {
        const std::string local = Utf16ToUtf8(m_local);
        ::unlink(local.c_str());
        if (m_markerWritten)
            ::unlink(Utf16ToUtf8(MarkerPath(m_local)).c_str());
        // The folders made for it, when nothing else is in them.
        if (!m_createdFolder.empty())
            for (std::string f = local.substr(0, local.rfind('/')); f.size() >= m_createdFolder.size();
                 f = f.substr(0, f.rfind('/')))
                if (::rmdir(f.c_str()) != 0 || f == m_createdFolder)
                    break;
    }
    m_fresh = false;
    m_owner.Post(WM_UPDATER_ERROR, UPDATE_ERROR_COPYFILE, 0, m_local);
}

void CHttpFileObject::ReportProgress(int64_t done, int64_t total)
{
    if (total <= 0)
        return;
    int64_t percent = done * 100 / total;
    if (percent > 100)
        percent = 100;
    const int value = static_cast<int>(percent * m_weight / 100);
    if (value != m_lastProgress && m_owner.HasOwner()) {
        m_owner.Post(WM_UPDATER_COPYPROGRESS, value, m_weight);
        m_lastProgress = value;
    }
}

void CHttpFileObject::Transfer()
{
    m_lastProgress = 0;
    if (m_status != 200) {
        Fail("status " + std::to_string(m_status));
        return;
    }
    if (m_length < 0 || m_length > INT32_MAX) {
        Fail(m_length < 0 ? "unknown length" : "2 GiB or more");
        return;
    }
    int64_t length = m_length;
    m_weight = GetFileSizeWeight(static_cast<int32_t>(length));
    if (m_offset > 0 && m_offset == length) {
        // Complete already (the marker matched).
        m_owner.Post(WM_UPDATER_COPYDONE, 0, 0);
        return;
    }
    if (m_offset > length)
        m_offset = 0;
    if (m_ftp) {
        if (!OpenLocal(m_offset > 0)) {
            Fail("cannot open the local file");
            return;
        }
        TransferFtp(length);
        return;
    }
    HttpTransferRequest request;
    request.url = m_url.c_str();
    request.offset = m_offset;
    if (m_sendCredentials) {
        request.user = m_user.c_str();
        request.password = m_password.c_str();
    }
    request.ifRange = m_lastModified.c_str();
    request.connectTimeoutMs = m_timeoutMs;
    request.receiveTimeoutMs = m_timeoutMs;
    request.proxy = m_openProxy.c_str();
    request.proxyUser = Utf16ToUtf8(CUpdaterSettings::Instance().GetProxyUserName()).c_str();
    request.proxyPassword = Utf16ToUtf8(CUpdaterSettings::Instance().GetProxyPassword()).c_str();
    request.cancel = m_cancel;
    std::string refused;
    int64_t expected = 0;
    bool writeError = false;
    // The local file is opened only once the answer is accepted.
    const HttpHeadersCheck judge = [&](const HttpTransferReply& h) {
        bool append = false;
        if (m_offset > 0 && h.status == 206) {
            if (h.rangeStart != m_offset || (h.rangeTotal >= 0 && h.rangeTotal != length)) {
                refused = "range answer not at the offset";
                return false;
            }
            append = true;
        } else if (h.status == 200) {
            if (m_offset > 0) {
                // The source changed (or the server ignores ranges): from 0 with the new bytes.
                m_offset = 0;
                m_lastModified = h.lastModified.GetString();
                m_modified = HttpParseDate(h.lastModified);
            }
            if (h.contentLength > INT32_MAX) {
                refused = "2 GiB or more";
                return false;
            }
            if (h.contentLength >= 0)
                length = h.contentLength;
        } else {
            refused = "status " + std::to_string(h.status);
            return false;
        }
        expected = length - m_offset;
        if (h.contentLength >= 0 && h.contentLength != expected) {
            refused = "announced length differs";
            return false;
        }
        if (!OpenLocal(append)) {
            refused = "cannot open the local file";
            return false;
        }
        return true;
    };
    int64_t copied = 0;
    const HttpSink sink = FileSink(expected, length, copied, refused, writeError);
    const HttpTransferReply reply = HttpTransfer(request, judge, sink);
    EndTransfer(reply.cancelled, reply.done, reply.error.GetString(), refused, writeError, copied, expected, length);
}

HttpSink CHttpFileObject::FileSink(const int64_t& expected, const int64_t& length, int64_t& copied,
                                   std::string& refused, bool& writeError)
{
    return [this, &expected, &length, &copied, &refused, &writeError](const char* data, size_t size) {
        while (m_paused && !(m_cancel && m_cancel->load()))
            ::usleep(10000);
        if (copied + static_cast<int64_t>(size) > expected) {
            refused = "longer than announced";
            return false;
        }
        size_t written = 0;
        while (written < size) {
            const ssize_t n = ::write(m_fd, data + written, size - written);
            if (n <= 0) {
                writeError = true;
                return false;
            }
            written += static_cast<size_t>(n);
        }
        copied += static_cast<int64_t>(size);
        m_written += static_cast<int64_t>(size);
        ReportProgress(m_offset + copied, length);
        return true;
    };
}

void CHttpFileObject::EndTransfer(bool cancelled, bool done, const std::string& error, const std::string& refused,
                                  bool writeError, int64_t copied, int64_t expected, int64_t length)
{
    if (cancelled) {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
        m_owner.Post(WM_UPDATER_COPYDONE, 0, 0);
        return;
    }
    if (!refused.empty() || writeError || !done) {
        Fail(!refused.empty() ? refused : writeError ? "write error" : error);
        return;
    }
    if (copied != expected) {
        Fail("ended after " + std::to_string(m_offset + copied) + " of " + std::to_string(length) + " bytes");
        return;
    }
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_fresh = false;
    if (length == 0)
        m_weight = 0;
    m_owner.Post(WM_UPDATER_COPYDONE, 0, 0);
}

void CHttpFileObject::TransferFtp(int64_t length)
{
    FtpTransferRequest request;
    request.url = m_url.c_str();
    request.offset = m_offset;
    request.connectTimeoutMs = m_timeoutMs;
    request.receiveTimeoutMs = m_timeoutMs;
    if (m_sendCredentials) {
        request.user = m_user.c_str();
        request.password = m_password.c_str();
    }
    request.cancel = m_cancel;
    const int64_t expected = length - m_offset;
    int64_t copied = 0;
    std::string refused;
    bool writeError = false;
    const FtpTransferReply reply = FtpTransfer(request, FileSink(expected, length, copied, refused, writeError));
    EndTransfer(reply.cancelled, reply.done, reply.error.GetString(), refused, writeError, copied, expected, length);
}
