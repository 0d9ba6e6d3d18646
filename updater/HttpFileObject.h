// The download object of HTTP and HTTPS sources: opens a source (its status, length and
// date from a HEAD), prepares the local file and copies the source on its own thread,
// reporting progress, completion and errors to its owner. An interrupted download continues
// where it stopped when its ".rsm" marker still names the source's Last-Modified date: the
// rest is asked for with Range and If-Range and appended only on a 206 that starts at the
// offset; otherwise the file is fetched from 0. A transfer that ends short of its length
// reports UPDATE_ERROR_COPYFILE, never completion. Nothing is written locally before the
// answer is accepted, and a file a failed transfer began is removed unless it can resume.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "UpdaterMessages.h"
#include "net/Http.h"

// Asks the user for the proxy's user name and password after a 407 answer; what was given is
// then in the settings (CUpdaterSettings::GetProxyUserName and GetProxyPassword). Set for a
// run whose face can ask (the controller's), empty otherwise: then no one is asked.
void SetProxyCredentialsPrompt(std::function<void()> prompt);

class CHttpFileObject {
public:
    CHttpFileObject();
    virtual ~CHttpFileObject();
    CHttpFileObject(const CHttpFileObject&) = delete;
    CHttpFileObject& operator=(const CHttpFileObject&) = delete;

    void SetOwner(const std::shared_ptr<IUpdaterOwner>& owner) { m_owner.Set(owner); }
    void SetTimeout(int milliseconds) { m_timeoutMs = milliseconds; }
    // "host:port" of the proxy to go through, empty for none, instead of the proxy
    // configuration's choice.
    void SetProxy(const std::string& proxy)
    {
        m_proxy = proxy;
        m_proxySet = true;
    }

    // Closes what is open and asks for the source's headers; false when the address cannot
    // be split or no answer came.
    bool Open(const std::u16string& url, const std::u16string& user, const std::u16string& password);
    // Bytes of the opened source's answer; -1 when unknown, on error, or 2 GiB and more.
    int32_t GetLength() const;
    std::u16string GetFileDate() const;       // "%04d-%02d-%02d", local time
    std::u16string GetFileDateTime() const;   // "%04d-%02d-%02d/%02d:%02d:%02d"
    // The marker text of the source: its Last-Modified as "%Y%m%d%H%M%S" in local time,
    // "19700101000000" when the source sends no date.
    std::u16string GetMarkerTime() const;
    int GetSendCount() const { return m_sends; }

    // Prepares the local file and copies on the object's thread; returns at once. Exactly
    // one WM_UPDATER_COPYDONE or WM_UPDATER_ERROR ends each transfer.
    void StartDownload(const std::u16string& localPath, bool resume, const std::atomic<bool>* cancel);
    // Waits until the running transfer has ended.
    void Wait();
    // Between two blocks the transfer holds while paused.
    void SetPaused(bool paused) { m_paused = paused; }
    bool CanResume(const std::u16string& localPath) const;
    void WriteResumeMarker(const std::u16string& localPath) const;
    void Close();

    static std::u16string MarkerPath(const std::u16string& localPath) { return localPath + u".rsm"; }

protected:
    // The FTP object of the family: same operations, its own open and copy (see below).
    explicit CHttpFileObject(bool ftp) : m_ftp(ftp) {}

private:
    bool OpenFtp();
    void Transfer();
    void TransferFtp(int64_t length);
    // The sink that appends to the local file and reports progress, and the one report that
    // ends a transfer.
    HttpSink FileSink(const int64_t& expected, const int64_t& length, int64_t& copied, std::string& refused,
                      bool& writeError);
    void EndTransfer(bool cancelled, bool done, const std::string& error, const std::string& refused, bool writeError,
                     int64_t copied, int64_t expected, int64_t length);
    void ReportProgress(int64_t done, int64_t total);
    // Opens the local file once the answer is accepted: appended to at the resume offset, or
    // fresh (created or emptied, with a new marker when resuming is asked).
    bool OpenLocal(bool append);
    // Reports the failure; a file this transfer began is removed unless it can be resumed.
    void Fail(const std::string& why);

    const bool m_ftp = false;
    CUpdaterOwnerLink m_owner;
    int m_timeoutMs = 3000;
    std::string m_proxy, m_openProxy;
    bool m_proxySet = false;
    bool m_sendCredentials = false;
    std::string m_url, m_user, m_password;
    bool m_opened = false;
    long m_status = 0;
    int64_t m_length = -1;
    std::string m_lastModified;
    long long m_modified = -1;   // seconds since 1970, -1 without a date
    int m_sends = 0;

    std::u16string m_local;
    bool m_resume = false;
    int64_t m_offset = 0;
    int m_fd = -1;
    bool m_fresh = false;          // the local file was begun by this transfer
    bool m_markerWritten = false;
    std::string m_createdFolder;   // the highest folder made for the local file
    int64_t m_written = 0;
    int m_weight = 0;
    int m_lastProgress = 0;
    const std::atomic<bool>* m_cancel = nullptr;
    std::atomic<bool> m_paused{false};
    std::thread m_worker;
};

// The download object of FTP sources: the system's own access (no proxy configuration), the
// length and last-write time of the file after the change to its folder (a refused change
// fails the open), in active mode; the resume marker names that time. The server's
// credentials are sent only to the update host and only over explicit TLS.
class CFtpFileObject : public CHttpFileObject {
public:
    CFtpFileObject() : CHttpFileObject(true) {}
};
