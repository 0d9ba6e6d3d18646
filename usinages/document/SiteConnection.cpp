#include "document/SiteConnection.h"

#include <cstdlib>
#include <cstring>

#include "document/AppState.h"
#include "expressions/RecordReaders.h"
#include "ui/Controls.h"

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

bool ReadUpdateLine(const CString& line, CString& versionText)
{
    if (line.Find("CONSTANT") < 0 || line.Find("%version%") < 0)
        return false;
    CString q[2];
    versionText = Read_Quoted_List(line, q) >= 2 ? q[1] : CString();
    return true;
}

void CompareUpdate(const CString& versionText, float programVersion, const CString& buildTag, CUpdateInfo& info)
{
    info.versionText = versionText;
    info.siteVersion = versionText.GetLength() > 7
                           ? static_cast<float>(std::atof(versionText.Left(versionText.GetLength() - 7).GetString()))
                           : 0.0f;
    info.siteDate = BuildDateNumber(versionText);
    info.programDate = BuildDateNumber(buildTag);
    info.newer = info.siteDate != 0 && (info.siteVersion > programVersion || info.programDate < info.siteDate);
}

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

CSiteConnectionDlg::CSiteConnectionDlg(CWnd* parent, BOOL show) : CDialog(IDD, parent)
{
    // The HTTP session: libcurl needs no more than the agent and the site's address here.
    m_Session = true;
    m_SiteAddress = MivoSettings().siteAddress.Left(63);
    if (show && Create(IDD, nullptr)) {
        ShowWindow(SW_SHOW);
        if (CWnd* action = GetDlgItem(IDC_ACTION))
            action->EnableWindow(FALSE);
        UpdateData(FALSE);
        UpdateWindow();
    }
}

CSiteConnectionDlg::~CSiteConnectionDlg()
{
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
    r.followRedirects = false;
    r.cancel = m_Cancel;
    return HttpGet(r, sink).done;
}

bool CSiteConnectionDlg::ReadUpdateFile(float programVersion, const CString& buildTag, CUpdateInfo& info)
{
    info = CUpdateInfo();
    CString versionText;
    bool found = false;
    HttpLineSplitter lines(1023, [&](const CString& line) {
        found = ReadUpdateLine(line, versionText);
        return !found;
    });
    // A reply without the line is read to its end, however long: a megabyte at most.
    size_t read = 0;
    const bool replied = Get(m_SiteAddress + "/updatefile.php", [&](const char* data, size_t size) {
        read += size;
        return lines.Feed(data, size) && read < (1u << 20);
    });
    if (!replied)
        return false;
    if (!found)
        lines.Finish();
    info.found = found;
    if (found)
        CompareUpdate(versionText, programVersion, buildTag, info);
    return true;
}

void CSiteConnectionDlg::BuildTemplate(CDialogTemplate& t)
{
    t.Caption("Connexion au site").Font("MS Sans Serif", 8).MinSize(360, 0);
    t.Row().List(IDC_MESSAGES, LBS_NOTIFY | WS_VSCROLL | WS_BORDER, 0, 120).Grow();
    t.Row().Edit(IDC_STATUS, 0, ES_AUTOHSCROLL | ES_READONLY).Grow();
    t.Row().Progress(IDC_PROGRESS).Grow();
    t.Row().Stretch().Button(IDC_ACTION, "", BS_PUSHBUTTON | WS_TABSTOP, 90).Button(IDCANCEL, "ANNULER", BS_PUSHBUTTON | WS_TABSTOP, 90);
}

BOOL CSiteConnectionDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    if (auto* progress = dynamic_cast<CProgressCtrl*>(GetDlgItem(IDC_PROGRESS))) {
        progress->SetRange(0, 100);
        progress->SetPos(m_Percent);
    }
    if (auto* list = dynamic_cast<CListBox*>(GetDlgItem(IDC_MESSAGES)))
        for (const CString& m : m_Messages)
            list->AddString(m);
    if (CWnd* action = GetDlgItem(IDC_ACTION)) {
        action->SetWindowText(m_ActionLabel);
        action->EnableWindow(m_ActionEnabled ? TRUE : FALSE);
    }
    return TRUE;
}

void CSiteConnectionDlg::AddMessage(const CString& text)
{
    m_Messages.push_back(text);
    if (m_hWnd)
        if (auto* list = dynamic_cast<CListBox*>(GetDlgItem(IDC_MESSAGES)))
            list->AddString(text);
}

void CSiteConnectionDlg::SetProgress(const CString& status, int percent)
{
    m_Status = status;
    m_Percent = percent;
    if (!m_hWnd)
        return;
    UpdateData(FALSE);
    if (auto* progress = dynamic_cast<CProgressCtrl*>(GetDlgItem(IDC_PROGRESS)))
        progress->SetPos(percent);
}

void CSiteConnectionDlg::SetAction(const CString& label, bool enabled)
{
    m_ActionLabel = label;
    m_ActionEnabled = enabled;
    if (m_hWnd)
        if (CWnd* action = GetDlgItem(IDC_ACTION)) {
            action->SetWindowText(label);
            action->EnableWindow(enabled ? TRUE : FALSE);
        }
}

namespace {

CString Text(const char* utf8) { return CString(Utf8ToCp1252(utf8).c_str()); }

} // namespace

bool CheckForUpdates(CSiteConnectionDlg& dialog)
{
    dialog.AddMessage(Text("Verification de la disponibilité d'une nouvelle version en cours..."));
    if (!dialog.HasSession()) {
        dialog.SetProgress(Text("Site inaccessible: ") + dialog.GetSiteAddress(), 0);
        return false;
    }
    dialog.SetAction("Installer", false);
    dialog.SetProgress("Tentative de Connection au serveur...", 30);
    const CMivoSettings& s = MivoSettings();
    CUpdateInfo info;
    dialog.SetProgress("Attente reponse serveur...", 60);
    const bool replied = dialog.ReadUpdateFile(s.version, s.buildTag, info);
    dialog.SetProgress("Attente choix utilisateur...", 100);
    if (!replied) {
        dialog.AddMessage(Text("Connexion au serveur impossible: Verifiez que vous avez accès à internet"));
        return false;
    }
    if (!info.found) {
        dialog.AddMessage("Connection impossible avec notre site internet");
        return false;
    }
    dialog.AddMessage(Text("Dernière version disponible: ") + info.versionText);
    if (info.newer) {
        dialog.AddMessage("Une version plus recente est disponible");
        dialog.SetAction("Installer", true);
    } else {
        dialog.AddMessage(Text("Votre version est à jour"));
    }
    return info.newer;
}

void CSiteConnectionDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_STATUS, m_Status);
}

void CSiteConnectionDlg::RegisterHandlers(CHandlerTable& table)
{
    CDialog::RegisterHandlers(table);
    table.OnCommand(IDC_ACTION, [this] { EndDialog(IDC_ACTION); });
    table.OnTimer([this](UINT_PTR) { OnOK(); });
}
