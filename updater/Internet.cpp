#include "Internet.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <ctime>

#include "FileFunctions.h"
#include "ProgressWeights.h"
#include "UpdateErrors.h"
#include "UpdaterLog.h"
#include "base/widetext.h"
#include "net/Http.h"

namespace {

bool StartsWithNoCase(const std::u16string& text, const std::u16string& prefix)
{
    if (text.size() < prefix.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        char16_t c = text[i];
        if (c >= u'A' && c <= u'Z')
            c = static_cast<char16_t>(c - u'A' + u'a');
        if (c != prefix[i])
            return false;
    }
    return true;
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

std::u16string ExtractFileName(const std::u16string& path)
{
    const size_t slash = path.find_last_of(u"/\\");
    return slash == std::u16string::npos ? path : path.substr(slash + 1);
}

}  // namespace

bool IsUrl(const std::u16string& text)
{
    return StartsWithNoCase(text, u"http://") || StartsWithNoCase(text, u"https://");
}

// The file object.

bool CNetworkFileObject::Open(const std::u16string& path)
{
    Wait();
    Close();
    const std::string p = Utf16ToUtf8(path);
    struct stat st{};
    if (::stat(p.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    m_path = p;
    m_length = st.st_size > INT32_MAX ? -1 : static_cast<int32_t>(st.st_size);
    m_mtime = static_cast<long long>(st.st_mtime);
    return true;
}

std::u16string CNetworkFileObject::GetFileDate() const
{
    return FormatLocal(m_mtime, "%Y-%m-%d", u"1970-01-01");
}

std::u16string CNetworkFileObject::GetFileDateTime() const
{
    return FormatLocal(m_mtime, "%Y-%m-%d/%H:%M:%S", u"1970-01-01/00:00:00");
}

std::u16string CNetworkFileObject::MarkerTime() const
{
    return FormatLocal(m_mtime, "%Y%m%d%H%M%S", u"19700101000000");
}

void CNetworkFileObject::Wait()
{
    if (m_worker.joinable())
        m_worker.join();
}

void CNetworkFileObject::Fail(const std::u16string& local)
{
    CUpdaterLog::Instance().Write(u"DOWNLOAD ERROR: " + ExtractFileName(local));
    m_owner.Post(WM_UPDATER_ERROR, UPDATE_ERROR_COPYFILE, 0, local);
}

void CNetworkFileObject::StartDownload(const std::u16string& localPath, bool resume, const std::atomic<bool>* cancel)
{
    Wait();
    // The source first: one that cannot be read leaves the local side as it was.
    const int in = ::open(m_path.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) {
        Fail(localPath);
        return;
    }
    const size_t slash = localPath.find_last_of(u"/\\");
    if (slash != std::u16string::npos)
        CFileFunctions::Instance().CreateFolderTree(localPath.substr(0, slash + 1));
    const std::string local = Utf16ToUtf8(localPath);
    const std::string marker = local + ".rsm";
    struct stat st{};
    if (::stat(local.c_str(), &st) == 0)
        ::chmod(local.c_str(), (st.st_mode | S_IWUSR) & 07777);
    const std::string markerBytes = TextToUtf16LeBytes(MarkerTime());
    off_t offset = 0;
    int out = -1;
    bool canResume = false;
    if (resume && m_mtime >= 0) {
        FILE* f = std::fopen(marker.c_str(), "rb");
        if (f) {
            char buf[64];
            const size_t n = std::fread(buf, 1, sizeof buf, f);
            std::fclose(f);
            canResume = std::string(buf, n) == markerBytes && ::stat(local.c_str(), &st) == 0;
        }
    }
    bool markerWritten = false;
    if (canResume) {
        out = ::open(local.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        offset = out >= 0 ? ::lseek(out, 0, SEEK_END) : 0;
    } else {
        if (resume) {
            FILE* f = std::fopen(marker.c_str(), "wb");
            if (f) {
                std::fwrite(markerBytes.data(), 1, markerBytes.size(), f);
                std::fclose(f);
                markerWritten = true;
            }
        }
        out = ::open(local.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    }
    // A file begun here that cannot be continued later goes again when the copy fails.
    const bool fresh = !canResume;
    auto discard = [local, marker, fresh, markerWritten, resume, this](int64_t written) {
        if (!fresh || (resume && m_mtime >= 0 && written > 0))
            return;
        ::unlink(local.c_str());
        if (markerWritten)
            ::unlink(marker.c_str());
    };
    if (out < 0) {
        ::close(in);
        discard(0);
        Fail(localPath);
        return;
    }
    const int32_t length = m_length;
    m_worker = std::thread([this, in, out, offset, length, cancel, localPath, discard] {
        const int weight = GetFileSizeWeight(length);
        int last = 0;
        int64_t done = offset > length ? 0 : offset;
        if (offset > length && (::ftruncate(out, 0) != 0 || ::lseek(out, 0, SEEK_SET) != 0))
            done = -1;
        bool ok = done >= 0 && ::lseek(in, done, SEEK_SET) == done;
        const int64_t start = done < 0 ? 0 : done;
        char buf[65536];
        while (ok && done < length) {
            if (cancel && cancel->load()) {
                ::close(in);
                ::close(out);
                m_owner.Post(WM_UPDATER_COPYDONE, 0, 0);
                return;
            }
            const ssize_t n = ::read(in, buf, sizeof buf);
            if (n <= 0 || ::write(out, buf, static_cast<size_t>(n)) != n) {
                ok = false;
                break;
            }
            done += n;
            int64_t percent = std::min<int64_t>(100, done * 100 / length);
            const int value = static_cast<int>(percent * weight / 100);
            if (value != last) {
                m_owner.Post(WM_UPDATER_COPYPROGRESS, value, weight);
                last = value;
            }
        }
        ::close(in);
        ::close(out);
        if (!ok || done != length) {
            discard(done > start ? done - start : 0);
            Fail(localPath);
        }
        else
            m_owner.Post(WM_UPDATER_COPYDONE, 0, 0);
    });
}

// The helper.

CInternet& CInternet::Instance()
{
    static CInternet instance;
    return instance;
}

void CInternet::SetHttpCredentials(const std::u16string& user, const std::u16string& password)
{
    m_httpUser = user;
    m_httpPassword = password;
}

void CInternet::SetFtpCredentials(const std::u16string& user, const std::u16string& password)
{
    m_ftpUser = user;
    m_ftpPassword = password;
}

void CInternet::SetOwner(const std::shared_ptr<IUpdaterOwner>& owner)
{
    m_http.SetOwner(owner);
    m_ftp.SetOwner(owner);
    m_file.SetOwner(owner);
}

void CInternet::Shutdown()
{
    m_cancel = true;
    Wait();
    m_http.Close();
    m_ftp.Close();
    m_file.Close();
}

void CInternet::Wait()
{
    m_http.Wait();
    m_ftp.Wait();
    m_file.Wait();
}

CHttpFileObject* CInternet::OpenRemote(const std::u16string& source)
{
    switch (GetUrlKind(source)) {
    case UrlKind::Http:
    case UrlKind::Https:
        return m_http.Open(source, m_httpUser, m_httpPassword) ? &m_http : nullptr;
    case UrlKind::Ftp:
        return m_ftp.Open(source, m_ftpUser, m_ftpPassword) ? &m_ftp : nullptr;
    default:
        return nullptr;
    }
}

UrlKind CInternet::GetUrlKind(const std::u16string& text)
{
    struct stat st{};
    if (::stat(Utf16ToUtf8(text).c_str(), &st) == 0)
        return UrlKind::File;
    const size_t colon = text.find(u"://");
    if (colon == std::u16string::npos || colon == 0 || colon + 3 >= text.size())
        return UrlKind::File;
    if (StartsWithNoCase(text, u"https://"))
        return UrlKind::Https;
    if (StartsWithNoCase(text, u"http://"))
        return UrlKind::Http;
    if (StartsWithNoCase(text, u"ftp://"))
        return UrlKind::Ftp;
    return UrlKind::Other;
}

int32_t CInternet::GetFileSize(const std::u16string& source)
{
    if (GetUrlKind(source) == UrlKind::File) {
        const int32_t n = m_file.Open(source) ? m_file.GetLength() : -1;
        m_file.Close();
        return n;
    }
    CHttpFileObject* remote = OpenRemote(source);
    const int32_t n = remote ? remote->GetLength() : -1;
    m_http.Close();
    m_ftp.Close();
    return n;
}

std::u16string CInternet::GetFileDate(const std::u16string& source)
{
    std::u16string text = u"1970-01-01";
    if (GetUrlKind(source) == UrlKind::File) {
        if (m_file.Open(source))
            text = m_file.GetFileDate();
    } else if (CHttpFileObject* remote = OpenRemote(source)) {
        text = remote->GetFileDate();
    }
    m_http.Close();
    m_ftp.Close();
    m_file.Close();
    return text;
}

std::u16string CInternet::GetFileDateTime(const std::u16string& source)
{
    std::u16string text = u"1970-01-01/00:00:00";
    if (GetUrlKind(source) == UrlKind::File) {
        if (m_file.Open(source))
            text = m_file.GetFileDateTime();
    } else if (CHttpFileObject* remote = OpenRemote(source)) {
        text = remote->GetFileDateTime();
    }
    m_http.Close();
    m_ftp.Close();
    m_file.Close();
    return text;
}

bool CInternet::DownloadFile(const std::u16string& source, const std::u16string& localPath, bool resume)
{
    Wait();
    m_cancel = false;
    CUpdaterLog::Instance().Write(u"CInternet::DownloadFile -> " + ExtractFileName(source));
    if (GetUrlKind(source) == UrlKind::File) {
        if (!m_file.Open(source))
            return false;
        m_file.StartDownload(localPath, resume, &m_cancel);
        return true;
    }
    CHttpFileObject* remote = OpenRemote(source);
    if (!remote)
        return false;
    remote->StartDownload(localPath, resume, &m_cancel);
    return true;
}
