/*
 * Exchanges five check boxes and their formulas with public fields and disables each edit whose
 * box is clear. UpdateControls reads the boxes on screen, not the fields, so OnInitDialog sends
 * the fields out first, and each click on a box runs it again.
 */
#include "drilling_turning/holes_dialog/EditHolePosition.h"

#include "drilling_turning/holes_dialog/Transformation.h"
#include "expressions/FormulaDDX.h"

CEDitHolePosition::CEDitHolePosition(CWnd* parent) : CDialog(IDD, parent) {}

void CEDitHolePosition::BuildTemplate(CDialogTemplate& t)
{
    // The escape is the accented letter in code page 1252; the space after it ends the escape,
    // which would otherwise take in following hex digits.
    t.Caption("Edtion des positions \xE0 usiner").Font("MS Sans Serif", 8);
    t.Row().Check(IDC_APPLY_X, "X").Edit(IDC_VALUE_X, 90);
    t.Row().Check(IDC_APPLY_Y, "Y").Edit(IDC_VALUE_Y, 90);
    t.Row().Check(IDC_APPLY_Z, "Z").Edit(IDC_VALUE_Z, 90);
    t.Row().Check(IDC_APPLY_DIAMETER, "Diametre").Edit(IDC_VALUE_DIAMETER, 90);
    t.Row().Check(IDC_APPLY_DEPTH, "Profondeur").Edit(IDC_VALUE_DEPTH, 90);
    t.Row().Stretch().DefButton(IDOK, "OK", 80).Button(IDCANCEL, "Annuler", BS_PUSHBUTTON | WS_TABSTOP, 80);
}

void CEDitHolePosition::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Check(pDX, IDC_APPLY_X, ApplyX);
    DDX_Check(pDX, IDC_APPLY_Y, ApplyY);
    DDX_Check(pDX, IDC_APPLY_Z, ApplyZ);
    DDX_Check(pDX, IDC_APPLY_DIAMETER, ApplyDiameter);
    DDX_Check(pDX, IDC_APPLY_DEPTH, ApplyDepth);
    DDX_Formula(pDX, IDC_VALUE_X, ValueX);
    DDX_Formula(pDX, IDC_VALUE_Y, ValueY);
    DDX_Formula(pDX, IDC_VALUE_Z, ValueZ);
    DDX_Formula(pDX, IDC_VALUE_DIAMETER, ValueDiameter);
    DDX_Formula(pDX, IDC_VALUE_DEPTH, ValueDepth);
}

BOOL CEDitHolePosition::OnInitDialog()
{
    UpdateData(FALSE);
    UpdateControls();
    return TRUE;
}

void CEDitHolePosition::UpdateControls()
{
    const struct {
        int check, edit;
    } rows[] = {{IDC_APPLY_X, IDC_VALUE_X},
                {IDC_APPLY_Y, IDC_VALUE_Y},
                {IDC_APPLY_Z, IDC_VALUE_Z},
                {IDC_APPLY_DIAMETER, IDC_VALUE_DIAMETER},
                {IDC_APPLY_DEPTH, IDC_VALUE_DEPTH}};
    for (const auto& r : rows)
        if (CWnd* edit = GetDlgItem(r.edit))
            edit->EnableWindow(IsDlgButtonChecked(r.check) ? TRUE : FALSE);
    // Rows are hidden but not shown again, so OfferDiameterDepth must be set before the dialog
    // opens. Hiding leaves the boxes and values as they are.
    if (!OfferDiameterDepth)
        for (int id : {IDC_VALUE_DIAMETER, IDC_VALUE_DEPTH, IDC_APPLY_DIAMETER, IDC_APPLY_DEPTH})
            if (CWnd* w = GetDlgItem(id))
                w->ShowWindow(SW_HIDE);
}

void CEDitHolePosition::RegisterHandlers(CHandlerTable& table)
{
    CDialog::RegisterHandlers(table);
    for (UINT id : {IDC_APPLY_X, IDC_APPLY_Y, IDC_APPLY_Z, IDC_APPLY_DIAMETER, IDC_APPLY_DEPTH})
        table.OnControl(BN_CLICKED, id, [this]() { UpdateControls(); });
    // Returning TRUE tells Windows that the help request has been handled.
    table.OnMessage(WM_HELP, [](WPARAM, LPARAM) {
        Hole_Show_Help(IDD);
        return LRESULT(TRUE);
    });
}
