/*
 * Asks for the proxy's user name and password in a modal dialog and hands them over through the
 * CUpdaterSettings singleton, not through a return value. The template is laid out with empty
 * texts; OnInitDialog fills them in, fits the explanation and moves the controls below it, then
 * offers the login name. OnOK is the one place that writes to the settings, so a caller learns the
 * answer by reading them afterwards.
 */
#include "ui/AuthenticationDlg.h"

#include "ui/Controls.h"
#include "ui/MessageDialogs.h"
#include "ui/UiTexts.h"

#include "UpdaterLog.h"
#include "UpdaterSettings.h"
#include "base/widetext.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

namespace {
constexpr int IDS_AUTHENTICATION_EXPLANATION = 10081, IDS_AUTHENTICATION_USERNAME = 10082,
              IDS_AUTHENTICATION_PASSWORD = 10083, IDS_AUTHENTICATION_TITLE = 10084,
              IDS_AUTHENTICATION_SAVECREDENTIALS = 10169;
constexpr size_t kMaxUserName = 1024;
// Private message that FitExplanation posts to its own dialog to put off the resize;
// RegisterHandlers must keep a handler for it, or a dialog fitted while hidden keeps its template
// height.
constexpr UINT kApplyHeight = WM_APP + 77;

}  // namespace

CAuthenticationDlg::CAuthenticationDlg(CWnd* parent) : CDialog(0u, parent) {}

void CAuthenticationDlg::BuildTemplate(CDialogTemplate& t)
{
    t.Caption(ToWin(UiString(IDS_AUTHENTICATION_TITLE)))
        .Font("Microsoft Sans Serif", 8)
        .Style(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME)
        .UnitSize(267, 129)
        .PlacedByCode();
    // The picture first, so that the title lies over it.
    t.Place(CDlgItem{"STATIC", IDC_AUTH_PICTURE, "", WS_CHILD | WS_VISIBLE | SS_LEFT}, RECT{0, 0, 267, 36});
    t.Place(CDlgItem{"STATIC", IDC_AUTH_TITLE, "", WS_CHILD | WS_VISIBLE | SS_LEFT | SS_CENTERIMAGE | SS_NOPREFIX},
            RECT{10, 0, 224, 36});
    t.Place(CDlgItem{"STATIC", IDC_AUTH_EXPLANATION, "", WS_CHILD | WS_VISIBLE | SS_LEFT | SS_EDITCONTROL},
            RECT{10, 42, 257, 52});
    t.Place(CDlgItem{"STATIC", IDC_AUTH_USERLABEL, "", WS_CHILD | WS_VISIBLE | SS_LEFT}, RECT{10, 59, 89, 67});
    t.Place(CDlgItem{"EDIT", IDC_AUTH_USER, "", WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL},
            RECT{95, 57, 257, 69});
    t.Place(CDlgItem{"STATIC", IDC_AUTH_PASSWORDLABEL, "", WS_CHILD | WS_VISIBLE | SS_LEFT}, RECT{10, 76, 89, 84});
    t.Place(CDlgItem{"EDIT", IDC_AUTH_PASSWORD, "",
                     WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL | ES_PASSWORD},
            RECT{95, 74, 257, 86});
    t.Place(CDlgItem{"BUTTON", IDC_AUTH_SAVE, "", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX},
            RECT{95, 91, 257, 103});
    t.Place(CDlgItem{"BUTTON", IDC_AUTH_OK, "", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON},
            RECT{151, 108, 201, 122});
    t.Place(CDlgItem{"BUTTON", IDC_AUTH_CANCEL, "", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON},
            RECT{207, 108, 257, 122});
}

BOOL CAuthenticationDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_icon.Apply(*this);
    SetWindowText(ToWin(UiString(IDS_AUTHENTICATION_TITLE)));
    const std::pair<UINT, int> texts[] = {
        {IDC_AUTH_TITLE, IDS_AUTHENTICATION_TITLE},       {IDC_AUTH_EXPLANATION, IDS_AUTHENTICATION_EXPLANATION},
        {IDC_AUTH_USERLABEL, IDS_AUTHENTICATION_USERNAME}, {IDC_AUTH_PASSWORDLABEL, IDS_AUTHENTICATION_PASSWORD},
        {IDC_AUTH_SAVE, IDS_AUTHENTICATION_SAVECREDENTIALS}, {IDC_AUTH_OK, IDS_GENERAL_OK},
        {IDC_AUTH_CANCEL, IDS_GENERAL_CANCEL},
    };
    // The texts have to be in place before FitExplanation, which reads the explanation back from
    // its control to measure it.
    for (const auto& [id, key] : texts)
        SetDlgItemText(static_cast<int>(id), ToWin(UiString(key)));
    ShowBandPicture(*this, IDC_AUTH_PICTURE, IDB_BAND_AUTHENTICATION, m_picture);
    ShowBandHeading(*this, IDC_AUTH_TITLE, m_title, m_titleFont);
    // Saving to disk is opt-in: the box starts unticked at each opening.
    CheckDlgButton(IDC_AUTH_SAVE, BST_UNCHECKED);
    FitExplanation();
    const std::u16string user = DefaultUserName();
    if (!user.empty()) {
        SetDlgItemText(IDC_AUTH_USER, ToWin(user));
        if (CWnd* password = GetDlgItem(IDC_AUTH_PASSWORD))
            password->SetFocus();
        // FALSE keeps the dialog manager from moving the focus to the first tab stop. With no
        // login name known, TRUE lets it do so, and that first stop is the user name field.
        return FALSE;   // the focus is set
    }
    return TRUE;
}

// Uses the size FitExplanation stored, so it may run only after that method has set both members.
void CAuthenticationDlg::ApplyClientHeight() { FitClientSize(this, m_clientWidth, m_clientHeight); }

void CAuthenticationDlg::RegisterHandlers(CHandlerTable& table)
{
    CDialog::RegisterHandlers(table);
    table.OnMessage(kApplyHeight, [this](WPARAM, LPARAM) -> LRESULT {
        ApplyClientHeight();
        return 0;
    });
    table.OnCommand(IDC_AUTH_OK, [this]() { OnOK(); });
    table.OnCommand(IDC_AUTH_CANCEL, [this]() { OnCancel(); });
}

// One growth value, in pixels, drives the whole layout: the client height and the top of each
// control below the text change by the same amount, so their spacing stays as it was. It works
// from current positions, so each call shifts the controls again; OnInitDialog calls it once.
void CAuthenticationDlg::FitExplanation()
{
    CWnd* text = GetDlgItem(IDC_AUTH_EXPLANATION);
    if (!text)
        return;
    CRect r;
    text->GetWindowRect(&r);
    ScreenToClient(&r);
    CString content;
    text->GetWindowText(content);
    const int measured = FitTextHeight(text, content, r.Width());
    // A measured height of 36 gives a growth of 26: the client area becomes 26 higher and the
    // controls move down 26. A height under 10 would move them up.
    const int growth = measured - 10;
    text->MoveWindow(r.left, r.top, r.Width(), measured);
    CRect client;
    GetClientRect(&client);
    // The target size is kept in members because the posted message may apply it after this method
    // has returned.
    m_clientWidth = client.Width();
    m_clientHeight = client.Height() + growth;
    // A hidden window's rectangle is taken with a frame not known yet: its height is set once
    // it shows.
    if (IsWindowVisible())
        ApplyClientHeight();
    else
        PostMessage(kApplyHeight, 0, 0);
    for (UINT id : {IDC_AUTH_OK, IDC_AUTH_CANCEL, IDC_AUTH_SAVE, IDC_AUTH_USER, IDC_AUTH_PASSWORD, IDC_AUTH_USERLABEL,
                    IDC_AUTH_PASSWORDLABEL})
        if (CWnd* c = GetDlgItem(static_cast<int>(id))) {
            CRect cr;
            c->GetWindowRect(&cr);
            ScreenToClient(&cr);
            c->MoveWindow(cr.left, cr.top + growth, cr.Width(), cr.Height());
        }
}

std::u16string CAuthenticationDlg::DefaultUserName()
{
    // An empty USER variable counts as unset; then the account entry of the effective user id is
    // asked. If neither gives a name, the result is empty and OnInitDialog leaves the field blank.
    std::string name;
    if (const char* user = std::getenv("USER"); user && *user)
        name = user;
    else if (const passwd* pw = getpwuid(geteuid()); pw && pw->pw_name)
        name = pw->pw_name;
    if (name.size() > kMaxUserName)
        name.resize(kMaxUserName);
    return Utf8ToUtf16(name);
}

void CAuthenticationDlg::OnOK()
{
    // Both values enter the settings before SaveProxyCredentials, which takes no arguments and so
    // depends on what is already there. A failed save is only logged: the dialog still ends with
    // IDOK and the credentials stay set for this run.
    CString user, password;
    GetDlgItemText(IDC_AUTH_USER, user);
    GetDlgItemText(IDC_AUTH_PASSWORD, password);
    CUpdaterSettings& settings = CUpdaterSettings::Instance();
    settings.SetProxyUserName(FromWin(user));
    settings.SetProxyPassword(FromWin(password));
    if (IsDlgButtonChecked(IDC_AUTH_SAVE) == BST_CHECKED) {
        if (settings.SaveProxyCredentials())
            CUpdaterLog::Instance().Write(u"PROXY_INFO: proxy user name and password saved (password protected)");
        else
            CUpdaterLog::Instance().Write(u"PROXY_INFO: proxy user name and password could not be saved");
    }
    EndDialog(IDOK);
}

void AskProxyCredentialsByDialog()
{
    CUpdaterLog::Instance().Write(u"PROXY_INFO: proxy authentication required, asking the user");
    CAuthenticationDlg dlg(nullptr);
    // The result is dropped on purpose of the design: OK has already filled the settings, and
    // Cancel leaves them as they were.
    dlg.DoModal();
}
