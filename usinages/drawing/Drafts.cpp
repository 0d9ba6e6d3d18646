#include "drawing/Drafts.h"

#include <cmath>

#include "base/strtable.h"
#include "document/UsinagesDoc.h"
#include "geometry/DoubleArray.h"
#include "geometry/Geometrie.h"
#include "geometry/GrElemTree.h"
#include "operations/OneUsinage.h"
#include "operations/OperationDocument.h"

namespace {

int PositionIn(CGrElemTree* list, CGraphicElem* e)
{
    if (!list || !e)
        return -1;
    int i = 0;
    for (POSITION pos = list->GetHeadPosition(); pos; ++i)
        if (list->GetNext(pos) == e)
            return i;
    return -1;
}

// The position in the geometry list; else in the second list, lowered by the short elements
// of the machined copy met up to it.
int IndexOf(COneUsinage* op, CGraphicElem* e)
{
    int n = PositionIn(op->geometry, e);
    if (n >= 0)
        return n;
    n = PositionIn(op->secondContour, e);
    if (n < 0)
        return -1;
    int i = 0;
    for (POSITION pos = op->machinedGeometry ? op->machinedGeometry->GetHeadPosition() : nullptr; pos && i <= n; ++i) {
        auto* g = dynamic_cast<CGeometrie*>(op->machinedGeometry->GetNext(pos));
        if (g && g->GetLength() < 0.0005)
            --n;
    }
    return n;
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
    if (!op->draftAngles || op->draftAngles->GetCount() < n) {
        if (op->draftAngles)
            op->draftAngles->SetSize(n);
        if (op->draftTypes)
            op->draftTypes->SetSize(n);
        if (op->draftOverlaps)
            op->draftOverlaps->SetSize(n);
    }
    const int count = m_Last >= m_First ? m_Last - m_First + 1 : n - m_First + m_Last + 1;
    for (int i = 0, w = m_First; i < count; ++i, w = (w + 1) % n) {
        if (op->draftAngles && w < op->draftAngles->GetCount())
            op->draftAngles->ElementAt(w) = -m_Angle * M_PI / 180.0;
        if (op->draftTypes && w < op->draftTypes->GetSize())
            op->draftTypes->SetAt(w, static_cast<BYTE>(m_ChangeMode + 4 * m_CornerMode));
    }
    double a = 0, x = 0, y = 0, z = 0, d = 0;
    op->GetReferences(&a, &x, &y, &z, &d);
    op->Rebuild(a, x, y, z, d);
    if (auto* doc = dynamic_cast<CUsinagesDoc*>(GetOperationDocument())) {
        for (POSITION pos = doc->m_Usinages.GetHeadPosition(); pos;) {
            COneUsinage* other = doc->m_Usinages.GetNext(pos);
            if (other == op || other->group != op->group)
                continue;
            other->geometry = op->geometry;
            other->secondContour = op->secondContour;
            other->machinedGeometry = op->machinedGeometry;
            other->machinedSecondContour = op->machinedSecondContour;
            other->UpdateAfterEdit();
        }
        doc->SetModifiedFlag(TRUE);
        doc->RecomputeToolpaths();
        doc->UpdateAllViews(nullptr);
    }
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
