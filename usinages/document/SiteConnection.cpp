/*
 * Asks the program's site whether a newer version exists and shows the progress in a dialog; it
 * also fetches the link of the video page. CheckForUpdates drives the dialog and calls
 * ReadUpdateFile, where Get streams the reply through a line splitter, ReadUpdateLine picks out
 * the version line and CompareUpdate judges it. GetVideoLink uses the same Get with its own line
 * handling. Both stop early when the dialog has no session.
 */
#include "document/SiteConnection.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "base/strtable.h"
#include "document/AppState.h"
#include "expressions/RecordReaders.h"
#include "ui/Controls.h"
#include "ui/WinApp.h"

// Gives a number that grows with the date, so two builds compare with a plain "<". "5.20.150324"
// ends in 15 March 2024 and gives 240315. A result of 0 means no readable date.
int BuildDateNumber(const CString& text)
{
    if (text.GetLength() < 6)
        return 0;
    const CString d = text.Right(6);
    for (int i = 0; i < 6; ++i)
        if (d[i] < '0' || d[i] > '9')
            return 0;
    // DDMMYY to YYMMDD.
    return std::atoi((d.Mid(4, 2) + d.Mid(2, 2) + d.Left(2)).GetString());
}

// True means the line was recognised, even if it holds fewer than two quoted texts; the version is
// then empty. From a line with "%version%" and "5.20.150324" in quotes, the second is taken.
bool ReadUpdateLine(const CString& line, CString& versionText)
{
    if (line.Find("CONSTANT") < 0 || line.Find("%version%") < 0)
        return false;
    CString q[2];
    versionText = Read_Quoted_List(line, q) >= 2 ? q[1] : CString();
    return true;
}

// The text is a version, one separator and six date digits, so the last 7 characters are cut:
// "5.20.150324" leaves 5.20. A text of 7 characters or fewer has version 0.
void CompareUpdate(const CString& versionText, float programVersion, const CString& buildTag, CUpdateInfo& info)
{
    info.versionText = versionText;
    // Narrowed to float like programVersion, because the equality test below depends on it: 5.2 as
    // a double differs from 5.2f.
    info.siteVersion = versionText.GetLength() > 7
                           ? static_cast<float>(std::atof(versionText.Left(versionText.GetLength() - 7).GetString()))
                           : 0.0f;
    info.siteDate = BuildDateNumber(versionText);
    info.programDate = BuildDateNumber(buildTag);
    // The version decides; the build date only between equal versions (an older version built
    // later is a downgrade, not an update).
    info.newer = info.siteDate != 0
                 && (info.siteVersion > programVersion
                     || (info.siteVersion == programVersion && info.programDate < info.siteDate));
}

// Works on single bytes of code page 1252 and keeps the length. UTF-8 text must be converted
// first: its lead byte C2 would turn into "A".
void FoldAccents(CString& text)
{
    static const struct {
        const char* from;
        char to;
    } folds[] = {{"\xE9\xE8\xEA", 'e'}, {"\xC8\xCA", 'E'}, {"\xC0\xC2\xC4", 'A'}, {"\xE0\xE2\xE4", 'a'},
                 {"\xE7", 'c'},         {"\xFB\xFC\xF9", 'u'}, {"\xF6\xF4", 'o'},   {"\xD4\xD6", 'O'}};
    for (const auto& f : folds)
        for (const char* c = f.from; *c; ++c)
            text.Replace(*c, f.to);
}

// The caller keeps insideTag between calls, so a tag may span two pieces: "a<b" gives "a", then
// "r>c" gives "c". Start with false. A ">" outside a tag is kept as text.
void StripHtmlTags(CString& text, bool& insideTag)
{
    CString out;
    for (int i = 0; i < text.GetLength(); ++i) {
        const char c = text[i];
        if (insideTag) {
            if (c == '>')
                insideTag = false;
        } else if (c == '<') {
            insideTag = true;
        } else {
            out += c;
        }
    }
    text = out;
}

// With show false no window is created, but the session and the address are set, which is all that
// the requests need.
CSiteConnectionDlg::CSiteConnectionDlg(CWnd* parent, BOOL show) : CDialog(IDD, parent)
{
    // The HTTP session: libcurl needs no more than the agent and the site's address here.
    m_Session = true;
    m_SiteAddress = MivoSettings().siteAddress;
    if (show && Create(IDD, nullptr)) {
        // Over the window it reports to.
        CenterWindow(parent ? parent : AfxGetMainWnd());
        ShowWindow(SW_SHOW);
        // Stays disabled until CheckForUpdates has found a newer version.
        if (CWnd* action = GetDlgItem(IDC_ACTION))
            action->EnableWindow(FALSE);
        UpdateData(FALSE);
        UpdateWindow();
    }
}

CSiteConnectionDlg::~CSiteConnectionDlg()
{
    // Done here, while the object is still a whole CSiteConnectionDlg; in the base destructor its
    // overrides would no longer be reached.
    if (m_hWnd)
        DestroyWindow();
}

bool CSiteConnectionDlg::Get(const CString& address, const HttpSink& sink)
{
    if (!m_Session)
        return false;
    HttpRequest r;
    r.url = address;
    // libcurl keeps no cache: every request goes to the server.
    r.headers = {"Accept: text/*"};
    r.userAgent = kRequestAgent;
    // A redirect is not followed: the address given is the one that must answer.
    r.followRedirects = false;
    r.cancel = m_Cancel;
    return HttpGet(r, sink).done;
}

// The return value tells whether the request succeeded, info.found whether the version line was in
// the reply. A reply without that line is therefore true with found false.
bool CSiteConnectionDlg::ReadUpdateFile(float programVersion, const CString& buildTag, CUpdateInfo& info)
{
    info = CUpdateInfo();
    CString versionText;
    bool found = false;
    HttpLineSplitter lines(1023, [&](const CString& line) {
        found = ReadUpdateLine(line, versionText);
        // Returning false asks for no further lines, so the first match is the one kept.
        return !found;
    });
    // A reply without the line is read to its end, however long: a megabyte at most.
    size_t read = 0;
    const bool replied = Get(m_SiteAddress + "/updatefile.php", [&](const char* data, size_t size) {
        read += size;
        // The piece is fed before the size is tested, so the one that reaches the limit is still
        // searched.
        return lines.Feed(data, size) && read < (1u << 20);
    });
    if (!replied)
        return false;
    // Hands over a last line that has no line end. After a match it is skipped, since another line
    // would set found back to false.
    if (!found)
        lines.Finish();
    info.found = found;
    if (found)
        CompareUpdate(versionText, programVersion, buildTag, info);
    return true;
}

void CSiteConnectionDlg::AddMessage(const CString& text)
{
    if (auto* list = dynamic_cast<CListBox*>(GetDlgItem(IDC_MESSAGES)))
        list->AddString(text);
}

void CSiteConnectionDlg::SetStatus(const CString& text)
{
    // Stored even without a window. UpdateWindow paints at once, so each step shows without
    // waiting for the message loop.
    m_Status = text;
    if (m_hWnd) {
        UpdateData(FALSE);
        UpdateWindow();
    }
}

void CSiteConnectionDlg::SetProgress(int percent)
{
    m_Progress = percent;
    if (auto* progress = dynamic_cast<CProgressCtrl*>(GetDlgItem(IDC_PROGRESS)))
        progress->SetPos(percent);
}

void CSiteConnectionDlg::BuildTemplate(CDialogTemplate& t)
{
    // Wide enough for its longest status text.
    t.Caption("Connexion au site").Font("MS Sans Serif", 8).MinSize(620, 0);
    t.Row().List(IDC_MESSAGES, LBS_NOTIFY | WS_VSCROLL | WS_BORDER, 0, 120).Grow();
    t.Row().Edit(IDC_STATUS, 0, ES_AUTOHSCROLL | ES_READONLY).Grow();
    t.Row().Progress(IDC_PROGRESS).Grow();
    // The action button starts without a caption; CheckForUpdates gives it one once the address
    // has proved usable.
    t.Row().Stretch().Button(IDC_ACTION, "", BS_PUSHBUTTON | WS_TABSTOP, 90).Button(IDCANCEL, "ANNULER", BS_PUSHBUTTON | WS_TABSTOP, 90);
}

BOOL CSiteConnectionDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    if (auto* progress = dynamic_cast<CProgressCtrl*>(GetDlgItem(IDC_PROGRESS))) {
        progress->SetRange(0, 100);
        progress->SetPos(0);
    }
    return TRUE;
}

void CSiteConnectionDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_STATUS, m_Status);
}

void CSiteConnectionDlg::RegisterHandlers(CHandlerTable& table)
{
    CDialog::RegisterHandlers(table);
    // Closes with the button's own identifier, so the result differs from that of OK or Cancel. A
    // tick of any timer of the dialog closes it as OK.
    table.OnCommand(IDC_ACTION, [this] { EndDialog(IDC_ACTION); });
    table.OnTimer([this](UINT_PTR) { OnOK(); });
}

namespace {

// Numbers in the table are looked up together with their built-in text; others rely on LoadString
// alone.
CString SiteText(UINT id)
{
    static const struct {
        UINT id;
        const char* text;
    } texts[] = {
        {112, "Connexion au serveur impossible: Verifiez que vous avez accès à internet"},
        {113, "Connection impossible avec notre site internet"},
        {275, "Installer"},
        {10030, "Tentative d'Ouverture d'Internet..."},
        {10031, "Le site internet ne peut pas être joint : vérifiez votre connexion à internet et votre pare-feu"},
        {10032, "Tentative de Connection au serveur..."},
        {10034, "Une version plus recente est disponible"},
        {10035, "Votre version est à jour"},
        {10500, "Verification de la disponibilité d'une nouvelle version en cours..."},
        {10501, "Attente reponse serveur..."},
        {10502, "Dernière version disponible: "},
        {10503, "Attente choix utilisateur..."},
    };
    for (const auto& t : texts)
        if (t.id == id)
            return LoadStringOrRegister(id, t.text);
    return LoadString(id);
}

bool IsWebAddress(const CString& link)
{
    CString scheme, server, object;
    int port = 0;
    for (int i = 0; i < link.GetLength(); ++i)
        if (static_cast<unsigned char>(link[i]) <= ' ')
            return false;
    return HttpSplitUrl(link, &scheme, &server, &port, &object) && !server.IsEmpty();
}

}  // namespace

void CheckForUpdates(CSiteConnectionDlg* site)
{
    site->AddMessage(SiteText(10500));
    site->SetProgress(site->GetProgress() + 10);
    if (!site->HasSession()) {
        site->SetStatus(SiteText(10031));
        return;
    }
    site->SetStatus(SiteText(10030));
    CString scheme, server, object;
    int port = 0;
    // Only checks that the address can be split; the parts are not used, as Get takes the whole
    // address again.
    if (!HttpSplitUrl(site->GetSiteAddress() + "/updatefile.php", &scheme, &server, &port, &object)) {
        site->SetStatus(SiteText(10031));
        return;
    }
    if (CWnd* action = site->GetDlgItem(CSiteConnectionDlg::IDC_ACTION))
        action->SetWindowText(SiteText(275));
    site->SetStatus(SiteText(10032));
    site->SetProgress(30);
    // libcurl opens the connection with the request: a server that cannot be reached ends
    // the check as a failed connection, a reply that breaks off as a network error.
    site->SetStatus(SiteText(10501));
    site->SetProgress(60);
    CUpdateInfo info;
    // From here on a failure leaves the progress bar at 60; only a completed check sets it to 100.
    if (!site->ReadUpdateFile(MivoSettings().version, MivoSettings().buildTag, info)) {
        site->SetStatus(SiteText(10031));
        site->AddMessage(SiteText(112));
        return;
    }
    site->SetStatus(SiteText(10503));
    CString message;
    if (info.found && info.siteDate != 0)
        message = SiteText(10502) + info.versionText.Left(std::max(0, info.versionText.GetLength() - 7)) + "."
                  + info.versionText.Right(6);
    site->AddMessage(message);
    if (info.found && info.siteDate != 0) {
        if (info.newer) {
            site->AddMessage(SiteText(10034));
            if (CWnd* action = site->GetDlgItem(CSiteConnectionDlg::IDC_ACTION))
                action->EnableWindow(TRUE);
        } else {
            site->AddMessage(SiteText(10035));
        }
    } else {
        site->AddMessage(SiteText(113));
    }
    site->SetProgress(100);
}

// The configured link is set first, so each early return, and a reply that holds no valid address,
// leaves it in place.
void GetVideoLink(CSiteConnectionDlg* site, CString& link)
{
    link = MivoSettings().videoLink;
    if (!site->HasSession())
        return;
    CString last;
    bool any = false;
    HttpLineSplitter lines(1023, [&](const CString& line) {
        // Overwritten by each line, so the last line of the reply is the one that counts.
        last = line;
        any = true;
        return true;
    });
    size_t read = 0;
    const bool replied = site->Get(site->GetSiteAddress() + "/youtubelink.php", [&](const char* data, size_t size) {
        read += size;
        return lines.Feed(data, size) && read < (1u << 20);
    });
    if (!replied)
        return;
    // Needed before the result is read: a reply of one line without a line end is delivered only
    // now.
    lines.Finish();
    // IsWebAddress refuses blanks anywhere, so those around the address must go first.
    last.Trim();
    if (any && !last.IsEmpty() && IsWebAddress(last))
        link = last;
}
