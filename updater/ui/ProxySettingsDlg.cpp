#include "updater/ui/ProxySettingsDlg.h"

#include "updater/ui/AboutDlg.h"

#include "updater/ui/UpdaterUiText.h"
#include "updater/UpdaterSettings.h"

#include "base/msgbox.h"

namespace {
constexpr int IDS_GENERAL_OK = 10001, IDS_GENERAL_CANCEL = 10002, IDS_PROXY_TITLE = 10160;
constexpr int IDS_PROXY_DIRECT = 10161, IDS_PROXY_AUTODETECT = 10162, IDS_PROXY_MANUAL = 10163;
constexpr int IDS_PROXY_HTTP = 10164, IDS_PROXY_FTP = 10165, IDS_PROXY_AUTOCONFIGURL = 10166;
}  // namespace

CProxySettingsDlg::CProxySettingsDlg(CWnd* parent) : CDialog(IDD, parent) {}

UINT CProxySettingsDlg::ButtonOfType(const std::u16string& type)
{
    if (type == u"directconnection")
        return IDC_DIRECT;
    if (type == u"manual")
        return IDC_MANUAL;
    if (type == u"autoconfigurl")
        return IDC_AUTOCONFIGURL;
    return IDC_AUTODETECT;
}

std::u16string CProxySettingsDlg::TypeOfButton(UINT id)
{
    switch (id) {
    case IDC_DIRECT: return u"directconnection";
    case IDC_MANUAL: return u"manual";
    case IDC_AUTOCONFIGURL: return u"autoconfigurl";
    default: return u"autodetect";
    }
}

void CProxySettingsDlg::BuildTemplate(CDialogTemplate& t)
{
    t.Caption("Updater proxy settings").Font("Microsoft Sans Serif", 8).Style(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME);
    t.Row().Radio(IDC_DIRECT, "Direct connection to the internet", true);
    t.Row().Radio(IDC_AUTODETECT, "Auto-detect proxy settings (recommended)", false);
    t.Row().Radio(IDC_MANUAL, "Manual proxy configuration:", false);
    t.Row().Space(20).Static(IDC_HTTP_LABEL, "HTTP Proxy:", 80).Edit(IDC_HTTP, 220).Grow();
    t.Row().Space(20).Static(IDC_FTP_LABEL, "FTP Proxy:", 80).Edit(IDC_FTP, 220).Grow();
    t.Row().Radio(IDC_AUTOCONFIGURL, "Automatic proxy configuration URL:", false);
    t.Row().Space(20).Edit(IDC_AUTOCONFIG_EDIT, 300).Grow();
    t.Row().Stretch().DefButton(IDC_OK, "OK", 80).Button(IDC_CANCEL, "Cancel", BS_PUSHBUTTON | WS_TABSTOP, 80);
}

BOOL CProxySettingsDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_icon.Apply(*this);
    CUpdaterSettings& s = CUpdaterSettings::Instance();
    SetWindowText(UpdText(IDS_PROXY_TITLE));
    SetDlgItemText(IDC_DIRECT, UpdText(IDS_PROXY_DIRECT));
    SetDlgItemText(IDC_AUTODETECT, UpdText(IDS_PROXY_AUTODETECT));
    SetDlgItemText(IDC_MANUAL, UpdText(IDS_PROXY_MANUAL));
    SetDlgItemText(IDC_HTTP_LABEL, UpdText(IDS_PROXY_HTTP));
    SetDlgItemText(IDC_FTP_LABEL, UpdText(IDS_PROXY_FTP));
    SetDlgItemText(IDC_AUTOCONFIGURL, UpdText(IDS_PROXY_AUTOCONFIGURL));
    SetDlgItemText(IDC_OK, UpdText(IDS_GENERAL_OK));
    SetDlgItemText(IDC_CANCEL, UpdText(IDS_GENERAL_CANCEL));
    SelectType(ButtonOfType(s.GetProxyType()));
    SetDlgItemText(IDC_HTTP, ToUiText(s.GetProxyHttp()));
    SetDlgItemText(IDC_FTP, ToUiText(s.GetProxyFtp()));
    SetDlgItemText(IDC_AUTOCONFIG_EDIT, ToUiText(s.GetProxyAutoConfigUrl()));
    return TRUE;
}

void CProxySettingsDlg::SelectType(UINT id)
{
    CheckRadioButton(IDC_DIRECT, IDC_AUTOCONFIGURL, static_cast<int>(id));
    const BOOL manual = id == IDC_MANUAL, url = id == IDC_AUTOCONFIGURL;
    if (CWnd* w = GetDlgItem(IDC_HTTP))
        w->EnableWindow(manual);
    if (CWnd* w = GetDlgItem(IDC_FTP))
        w->EnableWindow(manual);
    if (CWnd* w = GetDlgItem(IDC_AUTOCONFIG_EDIT))
        w->EnableWindow(url);
}

void CProxySettingsDlg::OnOK()
{
    std::u16string type = u"autodetect";
    for (UINT id : {IDC_DIRECT, IDC_AUTODETECT, IDC_MANUAL, IDC_AUTOCONFIGURL})
        if (IsDlgButtonChecked(static_cast<int>(id)) == BST_CHECKED)
            type = TypeOfButton(id);
    CString http, ftp, url;
    GetDlgItemText(IDC_HTTP, http);
    GetDlgItemText(IDC_FTP, ftp);
    GetDlgItemText(IDC_AUTOCONFIG_EDIT, url);
    CUpdaterSettings& s = CUpdaterSettings::Instance();
    s.SetProxyType(type);
    s.SetProxyHttp(FromUiText(http));
    s.SetProxyFtp(FromUiText(ftp));
    s.SetProxyAutoConfigUrl(FromUiText(url));
    // A write that failed is said, and the dialog stays: the next run would use the old proxy.
    if (!s.SaveProxySettings()) {
        const std::u16string text = u"The proxy settings could not be written to " +
                                    Utf8ToUtf16(s.GetSettingsFile().empty() ? "(no settings file)" : s.GetSettingsFile()) + u".";
        AfxMessageBox(ToUiText(text), MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    EndDialog(IDOK);
}

void CProxySettingsDlg::RegisterHandlers(CHandlerTable& table)
{
    CDialog::RegisterHandlers(table);
    for (UINT id : {IDC_DIRECT, IDC_AUTODETECT, IDC_MANUAL, IDC_AUTOCONFIGURL})
        table.OnCommand(id, [this, id] { SelectType(id); });
    table.OnCommand(IDC_OK, [this] { OnOK(); });
    table.OnCommand(IDC_CANCEL, [this] { OnCancel(); });
    // The window menu in place of the system menu: its About entry.
    table.OnMessage(WM_CONTEXTMENU, [this](WPARAM, LPARAM point) -> LRESULT {
        ShowAboutMenu(this, point);
        return 0;
    });
}
