/*
 * Lays out the part-name dialog row by row and ties its two controls to m_partno and m_comments,
 * which the run start reads after DoModal returns IDOK.
 */
#include "DruvaneDialog.h"

#include "ui/Controls.h"

void CInfosPP_dialog::BuildTemplate(CDialogTemplate& t)
{
    // 203 x 75 dialog units of Arial 10.
    t.Caption("Informations PP").Font("Arial", 10).MinSize(355, 0);
    t.Row().Static(0xFFFF, "Nom de Piece (PARTNO):", 150).Edit(IDC_PARTNO, 180, ES_AUTOHSCROLL | WS_TABSTOP).Grow();
    t.Row().Check(IDC_COMMENTS, "Generation des commentaires", BS_AUTOCHECKBOX | BS_LEFTTEXT | WS_TABSTOP).Stretch();
    t.Row().Stretch().DefButton(IDOK, "OK", 80).Button(IDCANCEL, "Annuler", BS_PUSHBUTTON | WS_TABSTOP, 80);
}

void CInfosPP_dialog::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_PARTNO, m_partno);
    // The automatic check box yields 0 or 1.
    DDX_Check(pDX, IDC_COMMENTS, m_comments);
}
