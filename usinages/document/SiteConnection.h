// The maker's site: the site-connection object (dialog 210, or a hidden holder of the HTTP
// session for one request), the reading of the update file and its comparison with the
// running program, and the two text filters of the support request.
#pragma once

#include <atomic>

#include "base/CString.h"
#include "net/Http.h"
#include "ui/Dialog.h"

// What the update file says against the running program.
struct CUpdateInfo {
    bool found = false;      // the version line was read
    CString versionText;     // its second quoted value: "<version>.<DDMMYY>"
    float siteVersion = 0;   // the text without its last seven characters
    int siteDate = 0;        // its last six characters as YYMMDD
    int programDate = 0;     // the build tag's last six characters as YYMMDD
    bool newer = false;      // the site's version is greater, or equal with a later date
};

// The last six characters of a text, read as DDMMYY, as the integer YYMMDD (231116, the 23rd
// of November 2016, gives 161123). 0 when the text is shorter.
int BuildDateNumber(const CString& text);
// The version line: the first line holding both "CONSTANT" and "%version%"; its second
// quoted value. False for any other line.
bool ReadUpdateLine(const CString& line, CString& versionText);
// The comparison of the version text with the program's version and build tag: newer when
// the site's version is greater, or equal with a later build date (an older version with a
// later date is not an update).
void CompareUpdate(const CString& versionText, float programVersion, const CString& buildTag, CUpdateInfo& info);

// In place, in this order: é, è, ê to e; È, Ê to E; À, Â, Ä to A; à, â, ä to a; ç to c; û, ü,
// ù to u; ö, ô to o; Ô, Ö to O (Windows-1252 bytes).
void FoldAccents(CString& text);
// In place: every character from "<" through the next ">" is removed; the inside-a-tag state
// carries over to the next call on the same state (a tag split over two chunks).
void StripHtmlTags(CString& text, bool& insideTag);

class CSiteConnectionDlg : public CDialog {
public:
    enum { IDD = 210, IDC_PROGRESS = 1234, IDC_MESSAGES = 1207, IDC_STATUS = 1233, IDC_ACTION = 1208 };
    static constexpr const char* kSessionAgent = "Mivo - SITE CONNECTION";
    static constexpr const char* kRequestAgent = "BRASK - SITE CONNECTION";

    // The session; with show the window is created at once, shown, its action button
    // disabled. The site address is the application's.
    CSiteConnectionDlg(CWnd* parent, BOOL show);
    ~CSiteConnectionDlg() override;

    bool HasSession() const { return m_Session; }
    const CString& GetSiteAddress() const { return m_SiteAddress; }
    // Another thread ends the requests under way by setting it (the program's exit).
    void SetCancelFlag(const std::atomic<bool>* cancel) { m_Cancel = cancel; }
    // One GET of the address with "Accept: text/*" and the request agent, from the server,
    // never from a cache and without following a redirection; the reply goes to the sink.
    // False when no reply came (no session, no connection, a network error).
    bool Get(const CString& address, const HttpSink& sink);
    // The update file ("<site>/updatefile.php") read up to its version line; false when no
    // reply came. The info's found flag tells whether the line was there.
    bool ReadUpdateFile(float programVersion, const CString& buildTag, CUpdateInfo& info);

    // The window's messages, status line and progress (shown at once when it has a window).
    void AddMessage(const CString& text);
    void SetStatus(const CString& text);
    void SetProgress(int percent);
    int GetProgress() const { return m_Progress; }

    void BuildTemplate(CDialogTemplate& t) override;
    BOOL OnInitDialog() override;
    void RegisterHandlers(CHandlerTable& table) override;
    void DoDataExchange(CDataExchange* pDX) override;

    CString m_Status;

private:
    bool m_Session = false;
    int m_Progress = 0;
    CString m_SiteAddress;
    const std::atomic<bool>* m_Cancel = nullptr;
};

// The update check in a shown site window: its messages, the comparison of the update file
// with the running program and, when the site has a newer version, button 1208 "Installer"
// enabled. The caller then runs the window's modal loop.
void CheckForUpdates(CSiteConnectionDlg* site);
// The demonstration-video link: the last line of the site's answer when it is an http or
// https address, else the built-in link (a link that is no web address never reaches the
// shell).
void GetVideoLink(CSiteConnectionDlg* site, CString& link);
