#include "HttpDownloadDlg.h"

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cerrno>
#include <cstdlib>

#include "HelpStrings.h"
#include "base/filesys.h"
#include "base/msgbox.h"
#include "base/strtable.h"
#include "net/Http.h"
#include "ui/AuthDlg.h"

namespace {

long long NowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

CString HelpProxyFromEnvironment()
{
    const char* p = std::getenv("http_proxy");
    if (!p || !*p)
        p = std::getenv("HTTP_PROXY");
    CString proxy = p ? p : "";
    if (proxy.Left(7) == "http://")
        proxy = proxy.Mid(7);
    const int slash = proxy.Find('/');
    if (slash >= 0)
        proxy = proxy.Left(slash);
    return proxy;
}

CString HelpFormatMessage(UINT id, const CString& a1, const CString& a2)
{
    CString text = LoadString(id);
    CString out;
    for (int i = 0; i < text.GetLength(); ++i) {
        if (text[i] == '%' && i + 1 < text.GetLength() && (text[i + 1] == '1' || text[i + 1] == '2')) {
            out += text[i + 1] == '1' ? a1 : a2;
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

CString HelpFormatSize(long long bytes)
{
    CString n;
    if (bytes < 1024) {
        n.Format("%d", static_cast<int>(bytes));
        return HelpFormatMessage(201, n);
    }
    if (bytes < 1048576) {
        n.Format("%0.1f", bytes / 1024.0);
        return HelpFormatMessage(202, n);
    }
    n.Format("%0.2f", bytes / 1048576.0);
    return HelpFormatMessage(204, n);
}

CString HelpFormatRate(double r)
{
    CString n;
    if (r < 1) {
        n.Format("%0.0f", r * 1024);
        return HelpFormatMessage(207, n);
    }
    n.Format(r < 10 ? "%0.2f" : "%0.0f", r);
    return HelpFormatMessage(208, n);
}

CString HelpFormatTimeLeft(long long seconds)
{
    CString a, b;
    if (seconds >= 60) {
        a.Format("%lld", seconds / 60);
        if (seconds % 60 != 0) {
            b.Format("%lld", seconds % 60);
            return HelpFormatMessage(200, a, b);
        }
        return HelpFormatMessage(199, a);
    }
    a.Format("%lld", seconds);
    return HelpFormatMessage(198, a);
}

void CDownloadDisplay::Start(long long nowMs)
{
    m_startMs = m_lastRateMs = nowMs;
    m_lastRateBytes = 0;
}

bool CDownloadDisplay::Update(long long t, long long s, long long nowMs)
{
    bool changed = false;
    if (s > 0) {
        const int percent = static_cast<int>(t * 100 / s);
        if (percent != m_nPercent) {
            m_nPercent = percent;
            changed = true;
        }
    }
    const long long since = nowMs - m_lastRateMs;
    if (since <= 1000)
        return changed;
    const double r = static_cast<double>(t - m_lastRateBytes) / static_cast<double>(since);
    m_strRate = HelpFormatRate(r);
    m_lastRateMs = nowMs;
    m_lastRateBytes = t;
    if (s > 0 && t != 0) {
        const long long left =
            static_cast<long long>(static_cast<double>(nowMs - m_startMs) / static_cast<double>(t) * (s - t) * 0.001);
        m_strTimeLeft = HelpFormatMessage(206, HelpFormatTimeLeft(left),
                                          HelpFormatMessage(197, HelpFormatSize(t), HelpFormatSize(s)));
    }
    return true;
}

CHttpDownloadDlg::CHttpDownloadDlg(CWnd* parent) : CDialog(IDD_HELP_DOWNLOAD, parent) {}

CHttpDownloadDlg::~CHttpDownloadDlg()
{
    m_bAbort = true;
    if (m_worker.joinable())
        m_worker.join();
    if (m_fd >= 0)
        ::close(m_fd);
}

void CHttpDownloadDlg::BuildTemplate(CDialogTemplate& t)
{
    t.Caption(HelpT("Téléchargement de fichier")).Font("MS Sans Serif", 8);
    t.Row().Static(IDC_DOWNLOAD_ANIMATE, "", 272).Grow();
    t.Row().Static(IDC_DOWNLOAD_STATUS, "", 272).Grow();
    t.Row().Static(IDC_DOWNLOAD_FILE, "", 272).Grow();
    t.Row().Progress(IDC_DOWNLOAD_PROGRESS, 272).Grow();
    t.Row().Static(0xFFFF, HelpT("Temps restant estimé:"), 110).Static(IDC_DOWNLOAD_TIMELEFT, "", 200).Grow();
    t.Row().Static(0xFFFF, "Taux de transfert:", 110).Static(IDC_DOWNLOAD_RATE, "", 200).Grow();
    t.Row().Stretch().Button(IDCANCEL, "Annuler", BS_PUSHBUTTON | WS_TABSTOP, 80);
}

BOOL CHttpDownloadDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_ctrlProgress.SubclassDlgItem(IDC_DOWNLOAD_PROGRESS, this);
    CString scheme;
    if (!HttpSplitUrl(m_sURLToDownload, &scheme, &m_sServer, &m_nPort, &m_sObject)) {
        m_sURLToDownload = "http://" + m_sURLToDownload;
        if (!HttpSplitUrl(m_sURLToDownload, &scheme, &m_sServer, &m_nPort, &m_sObject)) {
            End(IDCANCEL);
            return TRUE;
        }
    }
    if (PathFileExists(m_sFileToDownloadInto)) {
        if (AfxMessageBox(HelpFormatMessage(209, m_sFileToDownloadInto), MB_YESNO) != IDYES) {
            End(IDCANCEL);
            return TRUE;
        }
        DeleteFile(m_sFileToDownloadInto);
    }
    // A new file only: nobody else's file is written through, no link followed.
    m_fd = ::open(ToPosixPath(m_sFileToDownloadInto).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0700);
    if (m_fd < 0) {
        CString n;
        n.Format("%d", errno);
        AfxMessageBox(HelpFormatMessage(210, n));
        End(IDCANCEL);
        return TRUE;
    }
    const int slash = m_sObject.ReverseFind('/') >= 0 ? m_sObject.ReverseFind('/') : m_sObject.ReverseFind('\\');
    m_sFilename = (m_sObject.GetLength() < 2 || slash < 0) ? m_sObject : m_sObject.Mid(slash + 1);
    SetDlgItemText(IDC_DOWNLOAD_FILE, HelpFormatMessage(182, m_sFilename, m_sServer));
    m_worker = std::thread([this] { Download(); });
    return TRUE;
}

void CHttpDownloadDlg::SetStatus(const CString& text)
{
    {
        std::lock_guard<std::mutex> g(m_textLock);
        m_status = text;
        m_shownStatus.push_back(text);
    }
    PostMessage(WM_HTTPDOWNLOAD_SHOW);
}

void CHttpDownloadDlg::Download()
{
    SetStatus(HelpFormatMessage(186, m_sServer));
    HttpTransferRequest request;
    request.url = m_sURLToDownload;
    request.connectTimeoutMs = 10000;
    request.receiveTimeoutMs = 30000;
    request.cancel = &m_bAbort;
    request.proxy = HelpProxyFromEnvironment();
    long long size = -1;
    long long received = 0;
    CDownloadDisplay display;
    bool writeFailed = false;
    int writeErrno = 0;
    long status = 0;
    HttpTransferReply reply;
    for (;;) {
        reply = HttpTransfer(
            request,
            [&](const HttpTransferReply& h) {
                SetStatus(HelpFormatMessage(183, m_sServer));
                status = h.status;
                if (h.status != 200 && h.status != 401 && h.status != 407)
                    return false;
                SetStatus(HelpFormatMessage(188));
                size = h.status == 200 ? h.contentLength : -1;
                SetStatus(HelpFormatMessage(196));
                display.Start(NowMs());
                return true;
            },
            [&](const char* data, size_t n) {
                if (m_bAbort)
                    return false;
                // The answer of a request for credentials is read and dropped.
                if (status == 401 || status == 407)
                    return true;
                size_t done = 0;
                while (done < n) {
                    const ssize_t w = ::write(m_fd, data + done, n - done);
                    if (w < 0 && errno == EINTR)
                        continue;
                    if (w <= 0) {
                        writeFailed = true;
                        writeErrno = errno;
                        return false;
                    }
                    done += static_cast<size_t>(w);
                }
                received += static_cast<long long>(n);
                if (display.Update(received, size, NowMs())) {
                    std::lock_guard<std::mutex> g(m_textLock);
                    if (display.m_nPercent >= 0) {
                        m_percent = display.m_nPercent;
                        m_caption = HelpFormatMessage(195, CString(std::to_string(display.m_nPercent)), m_sFilename);
                    }
                    m_rate = display.m_strRate;
                    m_timeLeft = display.m_strTimeLeft;
                }
                PostMessage(WM_HTTPDOWNLOAD_SHOW);
                return true;
            });
        if ((reply.status == 401 || reply.status == 407) && !m_bAbort && AskCredentials(reply.status == 407)) {
            if (reply.status == 407) {
                request.proxyUser = m_authUser;
                request.proxyPassword = m_authPassword;
            } else {
                request.user = m_authUser;
                request.password = m_authPassword;
            }
            continue;
        }
        break;
    }
    if (reply.status == 401 || reply.status == 407)
        reply.status = 200;  // no retry: the answer stands as it came
    ::close(m_fd);
    m_fd = -1;
    if (m_bAbort) {
        DeleteFile(m_sFileToDownloadInto);
        PostMessage(WM_HTTPDOWNLOAD_FINISHED, 0);
        return;
    }
    CString n;
    if (writeFailed) {
        n.Format("%d", writeErrno);
        m_sError = LoadString(194);
        m_sError.Replace("%&", n);
    } else if (reply.status == 0) {
        n = reply.error.IsEmpty() ? CString("0") : reply.error;
        m_sError = HelpFormatMessage(191, n);
    } else if (reply.status != 200 && reply.status != 401 && reply.status != 407) {
        n.Format("%ld", reply.status);
        m_sError = HelpFormatMessage(193, n);
    } else if (!reply.done) {
        m_sError = LoadString(194);
        m_sError.Replace("%&", reply.error.IsEmpty() ? CString("0") : reply.error);
    } else {
        PostMessage(WM_HTTPDOWNLOAD_FINISHED, 0);
        return;
    }
    DeleteFile(m_sFileToDownloadInto);
    PostMessage(WM_HTTPDOWNLOAD_FINISHED, 1);
}

bool CHttpDownloadDlg::AskCredentials(bool proxy)
{
    std::unique_lock<std::mutex> g(m_textLock);
    m_authState = 1;
    m_authRetry = false;
    g.unlock();
    PostMessage(WM_HTTPDOWNLOAD_AUTH, proxy ? 1 : 0);
    g.lock();
    while (m_authState != 2 && !m_bAbort)
        m_authAnswered.wait_for(g, std::chrono::milliseconds(200));
    m_authState = 0;
    return m_authRetry && !m_bAbort;
}

void CHttpDownloadDlg::Show()
{
    CString caption, status, rate, timeLeft;
    int percent;
    {
        std::lock_guard<std::mutex> g(m_textLock);
        caption = m_caption;
        status = m_status;
        rate = m_rate;
        timeLeft = m_timeLeft;
        percent = m_percent;
    }
    if (!caption.IsEmpty())
        SetWindowText(caption);
    if (percent >= 0) {
        m_bSawPercent = true;
        m_ctrlProgress.SetRange(0, 100);
        m_ctrlProgress.SetPos(percent);
    }
    CString shown;
    GetDlgItemText(IDC_DOWNLOAD_STATUS, shown);
    if (shown != status)
        SetDlgItemText(IDC_DOWNLOAD_STATUS, status);
    GetDlgItemText(IDC_DOWNLOAD_RATE, shown);
    if (shown != rate) {
        SetDlgItemText(IDC_DOWNLOAD_RATE, rate);
        m_shownRates.push_back(rate);
    }
    GetDlgItemText(IDC_DOWNLOAD_TIMELEFT, shown);
    if (shown != timeLeft) {
        SetDlgItemText(IDC_DOWNLOAD_TIMELEFT, timeLeft);
        m_shownTimes.push_back(timeLeft);
    }
}

void CHttpDownloadDlg::Finish(int failed)
{
    if (m_worker.joinable())
        m_worker.join();
    m_bSafeToClose = true;
    Show();
    if (m_bAbort) {
        End(IDCANCEL);
        return;
    }
    if (failed) {
        AfxMessageBox(m_sError, MB_OK | MB_ICONEXCLAMATION);
        End(IDCANCEL);
        return;
    }
    End(IDOK);
}

void CHttpDownloadDlg::End(int result)
{
    m_bDone = true;
    EndDialog(result);
}

void CHttpDownloadDlg::OnCancel()
{
    if (m_bSafeToClose || !m_worker.joinable()) {
        End(IDCANCEL);
        return;
    }
    m_bAbort = true;
    if (CWnd* b = GetDlgItem(IDCANCEL))
        b->EnableWindow(FALSE);
    {
        std::lock_guard<std::mutex> g(m_textLock);
        m_status = HelpFormatMessage(211);
    }
    Show();
}

void CHttpDownloadDlg::RegisterHandlers(CHandlerTable& table)
{
    CDialog::RegisterHandlers(table);
    table.OnMessage(WM_HTTPDOWNLOAD_FINISHED, [this](WPARAM w, LPARAM) -> LRESULT {
        Finish(static_cast<int>(w));
        return 0;
    });
    table.OnMessage(WM_HTTPDOWNLOAD_AUTH, [this](WPARAM proxy, LPARAM) -> LRESULT {
        CSystemAuthDlg dlg(proxy != 0, m_sServer, this);
        const bool retry = dlg.DoModal() == IDOK;
        {
            std::lock_guard<std::mutex> g(m_textLock);
            m_authRetry = retry;
            m_authUser = dlg.m_strUser;
            m_authPassword = dlg.m_strPassword;
            m_authState = 2;
        }
        m_authAnswered.notify_all();
        return 0;
    });
    table.OnMessage(WM_HTTPDOWNLOAD_SHOW, [this](WPARAM, LPARAM) -> LRESULT {
        Show();
        return 0;
    });
}
