// The tasks' single entry point to remote files: the size, date and download of a source
// named by an HTTP, HTTPS or FTP address or by a path, with the credentials, the time-out and the
// cancel flag of the running transfer.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>

#include "HttpFileObject.h"

enum class UrlKind { File, Ftp, Http, Https, Other };

// A web address: a text beginning with "http://" or "https://", in either case. Everything
// else (also "httptool" or "www-setup") is a file and is checked as one.
bool IsUrl(const std::u16string& text);

// The download object of a path: the same reports as the HTTP object; a partial copy is
// resumed when its marker names the source's present last-write time.
class CNetworkFileObject {
public:
    ~CNetworkFileObject() { Wait(); }
    void SetOwner(const std::shared_ptr<IUpdaterOwner>& owner) { m_owner.Set(owner); }
    bool Open(const std::u16string& path);
    int32_t GetLength() const { return m_length; }
    std::u16string GetFileDate() const;
    std::u16string GetFileDateTime() const;
    void StartDownload(const std::u16string& localPath, bool resume, const std::atomic<bool>* cancel);
    void Wait();
    void Close() { m_path.clear(); m_length = -1; m_mtime = -1; }

private:
    std::u16string MarkerTime() const;
    void Fail(const std::u16string& local);
    CUpdaterOwnerLink m_owner;
    std::string m_path;
    int32_t m_length = -1;
    long long m_mtime = -1;
    std::thread m_worker;
};

class CInternet {
public:
    static CInternet& Instance();
    CInternet() = default;
    ~CInternet() { Shutdown(); }

    void SetHttpCredentials(const std::u16string& user, const std::u16string& password);
    void SetFtpCredentials(const std::u16string& user, const std::u16string& password);
    void SetTimeout(int milliseconds)
    {
        m_http.SetTimeout(milliseconds);
        m_ftp.SetTimeout(milliseconds);
    }
    void SetProxy(const std::string& proxy) { m_http.SetProxy(proxy); }
    void SetOwner(const std::shared_ptr<IUpdaterOwner>& owner);
    void Cancel() { m_cancel = true; }
    // Holds the running HTTP or FTP transfer between two blocks.
    void SetPaused(bool paused)
    {
        m_http.SetPaused(paused);
        m_ftp.SetPaused(paused);
    }
    void Shutdown();

    static UrlKind GetUrlKind(const std::u16string& text);
    int32_t GetFileSize(const std::u16string& source);
    std::u16string GetFileDate(const std::u16string& source);
    std::u16string GetFileDateTime(const std::u16string& source);
    // True when the source was opened and its transfer handed to its object; the outcome
    // reaches the owner as the object's reports.
    bool DownloadFile(const std::u16string& source, const std::u16string& localPath, bool resume);
    // Waits until the transfers handed out have ended.
    void Wait();

private:
    // The HTTP or FTP object of a source opened with its credentials; null for other kinds
    // or when the open failed.
    CHttpFileObject* OpenRemote(const std::u16string& source);

    CHttpFileObject m_http;
    CFtpFileObject m_ftp;
    CNetworkFileObject m_file;
    std::u16string m_httpUser, m_httpPassword, m_ftpUser, m_ftpPassword;
    std::atomic<bool> m_cancel{true};
};
