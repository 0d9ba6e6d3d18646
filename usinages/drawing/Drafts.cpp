#include "drawing/Drafts.h"

#include <cmath>

#include "base/strtable.h"
#include "document/GroupLists.h"
#include "document/UsinagesDoc.h"
#include "geometry/DoubleArray.h"
#include "geometry/Geometrie.h"
#include "geometry/GrElemTree.h"
#include "operations/OneUsinage.h"
#include "operations/OperationDocument.h"

namespace {

// The position in the geometry list; else in the second list, lowered by the short elements
// of the machined copy met up to it.
int IndexOf(COneUsinage* op, CGraphicElem* e)
{
    int n = List_PositionOf(op->geometry, e);
    if (n >= 0)
        return n;
    n = List_PositionOf(op->secondContour, e);
    return n < 0 ? -1 : Wall_LessShortOnes(op, n);
}

}  // namespace

CDrafts::CDrafts(COneUsinage* op, CGraphicElem* first, CGraphicElem* second, CWnd* parent)
    : CDialog(IDD, parent), m_Op(op)
{
    if (!op)
        return;
    m_First = IndexOf(op, first);
    m_Last = second ? IndexOf(op, second) : m_First;
    if (op->draftAngles && op->draftAngles->GetCount() > 0 && m_First >= 0 && m_First < op->draftAngles->GetCount()) {
        m_Angle = -op->draftAngles->ElementAt(m_First) * 180.0 / M_PI;
        const BYTE type = op->draftTypes && m_First < op->draftTypes->GetSize() ? op->draftTypes->GetAt(m_First) : 0;
        m_CornerMode = (type >> 2) & 1;
        m_ChangeMode = type & 1;
    }
}

BOOL CDrafts::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetDlgItemText(IDC_CORNER, m_CornerMode ? "dep_rad_types (248)" : "dep_rad_types (249)");
    return TRUE;
}

void CDrafts::OnCornerMode()
{
    m_CornerMode = m_CornerMode ? 0 : 1;
    if (m_hWnd)
        SetDlgItemText(IDC_CORNER, m_CornerMode ? "dep_rad_types (248)" : "dep_rad_types (249)");
}

void CDrafts::OnOK()
{
    if (m_hWnd && !UpdateData(TRUE))
        return;
    COneUsinage* op = m_Op;
    const int n = op && op->geometry ? static_cast<int>(op->geometry->GetCount()) : 0;
    // A wall in neither list has no entry to write.
    if (!op || m_First < 0 || m_First >= n || m_Last < 0 || m_Last >= n) {
        EndDialog(IDCANCEL);
        return;
    }
    Usinage_SizeWallArrays(op, n);
    const int count = Walls_Between(m_First, m_Last, n);
    for (int i = 0, w = m_First; i < count; ++i, w = (w + 1) % n) {
        if (op->draftAngles && w < op->draftAngles->GetCount())
            op->draftAngles->ElementAt(w) = -m_Angle * M_PI / 180.0;
        if (op->draftTypes && w < op->draftTypes->GetSize())
            op->draftTypes->SetAt(w, static_cast<BYTE>(m_ChangeMode + 4 * m_CornerMode));
    }
    Usinage_RebuildForGroup(dynamic_cast<CUsinagesDoc*>(GetOperationDocument()), op);
    EndDialog(IDOK);
}

void CDrafts::BuildTemplate(CDialogTemplate& t)
{
    t.Caption(CString(Utf8ToCp1252("Réglages dépouilles").c_str())).Font("MS Sans Serif", 8);
    t.BeginGroup(0, CString(Utf8ToCp1252("Changement de dépouille").c_str()));
    t.Row().Radio(IDC_AT_START, "Depouille start elem", true).Radio(IDC_ALONG, "Depouille le long de l'element", false);
    t.EndGroup();
    t.Row().Static(0, "Angle", 50).Edit(IDC_ANGLE, 60);
    t.BeginGroup(0, CString(Utf8ToCp1252("Mode de dépouille").c_str()));
    t.Row().Button(IDC_CORNER, "dep_rad_types");
    t.EndGroup();
    t.Row().Stretch().DefButton(IDOK, "OK", 80).Button(IDCANCEL, "Annuler", BS_PUSHBUTTON | WS_TABSTOP, 80);
}

void CDrafts::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Radio(pDX, IDC_AT_START, m_ChangeMode);
    DDX_Text(pDX, IDC_ANGLE, m_Angle);
    DDV_MinMaxDouble(pDX, m_Angle, -90.0, 90.0);
}

void CDrafts::RegisterHandlers(CHandlerTable& table)
{
    CDialog::RegisterHandlers(table);
    table.OnCommand(IDC_CORNER, [this]() { OnCornerMode(); });
}
