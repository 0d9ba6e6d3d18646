// The proxy's credentials asked of the user after a 407 answer: user name, password (its
// characters never shown) and "Save credentials". OK puts both into the settings for this
// run and, with the box ticked, into settings.ini (the password only in its protected form);
// Cancel changes nothing.
#pragma once

#include "ui/Dialog.h"
#include "ui/GdiObjects.h"
#include "updater/ui/SmallControls.h"
#include "updater/ui/UpdaterIcon.h"

#include <string>

enum : UINT {
    IDC_AUTH_PICTURE = 1057, IDC_AUTH_TITLE = 1009, IDC_AUTH_EXPLANATION = 1001, IDC_AUTH_USERLABEL = 1039,
    IDC_AUTH_USER = 1041, IDC_AUTH_PASSWORDLABEL = 1040, IDC_AUTH_PASSWORD = 1042, IDC_AUTH_SAVE = 1090,
    IDC_AUTH_OK = 1020, IDC_AUTH_CANCEL = 1043,
};

class CAuthenticationDlg : public CDialog
{
public:
    explicit CAuthenticationDlg(CWnd* parent = nullptr);

    void BuildTemplate(CDialogTemplate& t) override;
    BOOL OnInitDialog() override;
    void RegisterHandlers(CHandlerTable& table) override;
    void OnOK() override;

    // The explanation measured at its width in the dialog's font, the static sized to it and
    // the controls below it, and the dialog's bottom, moved down by its growth.
    void FitExplanation();
    // The user's login name (there is no domain here); empty when none is known.
    static std::u16string DefaultUserName();

private:
    void ApplyClientHeight();
    int m_clientWidth = 0, m_clientHeight = 0;
    CFont m_titleFont;
    CTransparentBitmap m_picture;
    CTransparentStatic m_title;
    CUpdaterWindowIcon m_icon;
};

// The question after a 407: the dialog, without a parent (the wizard and the tray mode).
void AskProxyCredentialsByDialog();
