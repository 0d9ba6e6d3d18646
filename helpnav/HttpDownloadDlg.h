// The download dialog of the help videos: one file fetched over HTTP on a worker thread into a
// new file, with the status, progress, rate and time left shown; OK only when the whole file
// was received and written.
#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "base/CString.h"
#include "ui/Controls.h"
#include "ui/Dialog.h"

// The proxy of the environment (http_proxy) as "host:port", empty for none.
CString HelpProxyFromEnvironment();

// The texts of the display.
CString HelpFormatMessage(UINT id, const CString& a1 = CString(), const CString& a2 = CString());
CString HelpFormatSize(long long bytes);
CString HelpFormatRate(double kilobytesPerSecond);
CString HelpFormatTimeLeft(long long seconds);

// What is shown after each piece: the caption's percent, the rate and the time left, from the
// bytes received, the size (-1 unknown) and the clock.
class CDownloadDisplay
{
public:
    void Start(long long nowMs);
    // True when a text changed.
    bool Update(long long received, long long size, long long nowMs);

    int m_nPercent = -1;
    CString m_strRate;
    CString m_strTimeLeft;

private:
    long long m_startMs = 0;
    long long m_lastRateMs = 0;
    long long m_lastRateBytes = 0;
};

class CHttpDownloadDlg : public CDialog
{
public:
    enum : UINT { WM_HTTPDOWNLOAD_FINISHED = WM_APP + 1, WM_HTTPDOWNLOAD_SHOW = WM_APP + 2, WM_HTTPDOWNLOAD_AUTH = WM_APP + 3 };

    CHttpDownloadDlg(CWnd* parent = nullptr);
    ~CHttpDownloadDlg() override;

    CString m_sURLToDownload;
    CString m_sFileToDownloadInto;
    CString m_sUserName;
    CString m_sPassword;
    CString m_sError;
    CString m_sServer;
    CString m_sObject;
    CString m_sFilename;
    int m_nPort = 80;
    // What the dialog showed: every status set, every rate and time-left text.
    std::vector<CString> m_shownStatus, m_shownRates, m_shownTimes;
    bool m_bSawPercent = false;
    // The dialog has ended (its result given).
    bool m_bDone = false;

protected:
    void BuildTemplate(CDialogTemplate& t) override;
    BOOL OnInitDialog() override;
    void OnCancel() override;
    void RegisterHandlers(CHandlerTable& table) override;

private:
    void Download();
    void Finish(int failed);
    void End(int result);
    void Show();
    void SetStatus(const CString& text);

    std::thread m_worker;
    std::atomic<bool> m_bAbort{false};
    std::atomic<bool> m_bSafeToClose{false};
    int m_fd = -1;
    std::mutex m_textLock;
    // The answer of the authentication dialog to the worker.
    std::condition_variable m_authAnswered;
    int m_authState = 0;  // 0 none asked, 1 asked, 2 answered
    bool m_authRetry = false;
    CString m_authUser, m_authPassword;
    bool AskCredentials(bool proxy);
    CString m_caption, m_status, m_rate, m_timeLeft;
    int m_percent = -1;
    CProgressCtrl m_ctrlProgress;
};
