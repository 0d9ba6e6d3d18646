/*
 * Lays out a dialog with a sentence naming the server or proxy, a user field and a masked password
 * field, and exchanges both fields with the public strings.
 */
#include "ui/AuthDlg.h"

#include "ui/Controls.h"

// The base gets template number 0; the layout comes from BuildTemplate.
CSystemAuthDlg::CSystemAuthDlg(bool proxy, const CString& where, CWnd* parent)
    : CDialog(0, parent), m_bProxy(proxy), m_strWhere(where)
{
}

void CSystemAuthDlg::BuildTemplate(CDialogTemplate& t)
{
    t.Caption(Utf8ToCp1252("Authentification").c_str()).Font("MS Sans Serif", 8);
    const CString text = (m_bProxy ? CString(Utf8ToCp1252("Le proxy ").c_str()) : CString(Utf8ToCp1252("Le serveur ").c_str())) +
                         m_strWhere + Utf8ToCp1252(" demande un nom d'utilisateur et un mot de passe.").c_str();
    t.Row().Static(IDC_AUTH_TEXT, text, 330);
    t.Row().Static(0xFFFF, "Utilisateur :", 90).Edit(IDC_AUTH_USER, 230).Grow();
    t.Row().Static(0xFFFF, "Mot de passe :", 90).Edit(IDC_AUTH_PASSWORD, 230, ES_AUTOHSCROLL | ES_PASSWORD | WS_TABSTOP).Grow();
    t.Row().Stretch().DefButton(IDOK, "OK", 80).Button(IDCANCEL, "Annuler", BS_PUSHBUTTON | WS_TABSTOP, 80);
}

void CSystemAuthDlg::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    // The direction is the exchange object's: members fill the fields at first and take their
    // contents on OK.
    DDX_Text(dx, IDC_AUTH_USER, m_strUser);
    DDX_Text(dx, IDC_AUTH_PASSWORD, m_strPassword);
}
