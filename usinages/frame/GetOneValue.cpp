/*
 * Lays out a small dialog with a prompt, one edit field and two buttons, and exchanges the edit
 * field with a formula value through DoDataExchange, on leaving the field among other times.
 */
#include "frame/GetOneValue.h"

#include "expressions/FormulaDDX.h"

CGetOneValue::CGetOneValue(CWnd* parent) : CDialog(IDD, parent) {}

void CGetOneValue::BuildTemplate(CDialogTemplate& t)
{
    t.Caption("Saisie Valeur").Font("MS Sans Serif", 8).MinSize(260, 0);
    t.Row().Static(IDC_PROMPT, "").Grow();
    t.Row().Edit(IDC_VALUE).Grow();
    t.Row().Stretch().DefButton(IDOK, "OK", 80).Button(IDCANCEL, "Annuler", BS_PUSHBUTTON | WS_TABSTOP, 80);
}

void CGetOneValue::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_PROMPT, m_label);
    DDX_FormulaMsg(pDX, IDC_VALUE, m_value);
}

void CGetOneValue::RegisterHandlers(CHandlerTable& table)
{
    CDialog::RegisterHandlers(table);
    // Leaving the value reads it back, which evaluates the typed formula.
    table.OnControl(EN_KILLFOCUS, IDC_VALUE, [this]() { UpdateData(TRUE); });
    // A middle click accepts the dialog through OnOK, after the default handling of the message
    // has run.
    table.OnMessage(WM_MBUTTONDOWN, [this](WPARAM, LPARAM) {
        Default();
        OnOK();
        return LRESULT(0);
    });
}
