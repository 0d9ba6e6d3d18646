// The system's authentication dialog: the user name and password that a server or a proxy asks
// for (HTTP 401 or 407), asked of the user in a small dialog; OK means "send the request again
// with them". (The updater's own authentication dialog is another, with its saved credentials.)
#pragma once

#include "base/CString.h"
#include "ui/Dialog.h"

class CSystemAuthDlg : public CDialog
{
public:
    enum : UINT { IDC_AUTH_TEXT = 1101, IDC_AUTH_USER = 1102, IDC_AUTH_PASSWORD = 1103 };

    // proxy: the proxy asks (407), else the server (401); where: the server's or proxy's name.
    CSystemAuthDlg(bool proxy, const CString& where, CWnd* parent = nullptr);

    CString m_strUser;
    CString m_strPassword;

protected:
    void BuildTemplate(CDialogTemplate& t) override;
    void DoDataExchange(CDataExchange* dx) override;

private:
    bool m_bProxy;
    CString m_strWhere;
};
