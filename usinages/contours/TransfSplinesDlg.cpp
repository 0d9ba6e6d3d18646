/*
 * Lets the user choose the kind of pieces splines are converted to, and a tolerance that may be
 * typed as a formula. The results stay in the members after closing.
 */
#include "contours/TransfSplinesDlg.h"

#include "base/strtable.h"
#include "expressions/FormulaDDX.h"

CTransfSplinesDlg::CTransfSplinesDlg(CWnd* parent) : CDialog(IDD, parent) { m_Tolerance.SetValue(0.005); }

void CTransfSplinesDlg::OnOK()
{
    if (!m_hWnd) {
        CDialog::OnOK();
        return;
    }
    const BOOL read = UpdateData(TRUE);
    UpdateData(FALSE);
    if (read)
        EndDialog(IDOK);
}

void CTransfSplinesDlg::BuildTemplate(CDialogTemplate& t)
{
    t.Caption("Lissage de Splines").Font("MS Sans Serif", 8);
    // The order of these four rows is the meaning of m_Mode: DDX_Radio stores the position in the
    // group, not the id, so it must match the CHOICE values.
    t.Row().Radio(IDC_SPLINES, "Splines/Arcs/Segments", true);
    t.Row().Radio(IDC_BEZIERS, "Beziers/Arcs/Segments", false);
    t.Row().Radio(IDC_ARCS, "Segments && Arcs", false);
    t.Row().Radio(IDC_SEGMENTS, "Segments seulements", false);
    t.Row().Static(0, CString(Utf8ToCp1252("Valeur de Tolérance").c_str()), 80).Edit(IDC_TOLERANCE, 70);
    t.Row().Stretch().DefButton(IDOK, "OK", 80).Button(IDCANCEL, "Annuler", BS_PUSHBUTTON | WS_TABSTOP, 80);
}

void CTransfSplinesDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Radio(pDX, IDC_SPLINES, m_Mode);
    DDX_Formula(pDX, IDC_TOLERANCE, m_Tolerance);
}
