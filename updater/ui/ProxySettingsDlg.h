// The proxy settings dialog ("-proxysettings"): the way the updater reaches the internet,
// written to the PROXY section of the settings file on OK.
#pragma once

#include "ui/Dialog.h"
#include "updater/ui/UpdaterIcon.h"

#include <string>

class CProxySettingsDlg : public CDialog
{
public:
    enum { IDD = 161 };
    enum : UINT {
        IDC_DIRECT = 1073, IDC_AUTODETECT = 1074, IDC_MANUAL = 1075, IDC_AUTOCONFIGURL = 1076,
        IDC_AUTOCONFIG_EDIT = 1077, IDC_HTTP_LABEL = 1078, IDC_FTP_LABEL = 1079, IDC_HTTP = 1080,
        IDC_FTP = 1081, IDC_OK = 1020, IDC_CANCEL = 1043,
    };
    explicit CProxySettingsDlg(CWnd* parent = nullptr);

    // The radio button of a stored type: 1074 for an empty or unknown one.
    static UINT ButtonOfType(const std::u16string& type);
    static std::u16string TypeOfButton(UINT id);

    void BuildTemplate(CDialogTemplate& t) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    // Checks the button and enables the edits that go with it.
    void SelectType(UINT id);

protected:
    void RegisterHandlers(CHandlerTable& table) override;

private:
    CUpdaterWindowIcon m_icon;
};
