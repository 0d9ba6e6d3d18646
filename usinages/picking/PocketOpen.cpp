/*
 * Marks a run of walls on one machining's contour as open or closed. The constructor turns the two
 * picked elements into wall numbers and loads the starting mode and overlap from the first wall.
 * The dialog then edits those two members, and OnOpenClosed keeps them in step with the controls.
 * OnOK writes them into the machining's per-wall draft arrays and rebuilds it, or cancels when a
 * wall number is out of range.
 */
#include "picking/PocketOpen.h"

#include "base/strtable.h"
#include "document/GroupLists.h"
#include "document/UsinagesDoc.h"
#include "geometry/DoubleArray.h"
#include "geometry/Geometrie.h"
#include "geometry/GrElemTree.h"
#include "operations/OneUsinage.h"
#include "operations/OperationDocument.h"
#include "ui/Controls.h"

namespace {

constexpr BYTE WALL_OPEN = 127;

// The wall number: the position in the machined copy; else in the second list, then in the
// geometry list, lowered by the short elements of the machined copy met on the way.
int WallOf(COneUsinage* op, CGraphicElem* e)
{
    int n = List_PositionOf(op->machinedGeometry, e);
    if (n >= 0)
        return n;
    n = List_PositionOf(op->secondContour, e);
    if (n < 0)
        n = List_PositionOf(op->geometry, e);
    // A position in the machined copy is already a wall number, so just the two other lists need
    // the correction; -1 means that none of the three holds the element.
    return n < 0 ? -1 : Wall_LessShortOnes(op, n);
}

}  // namespace

CPocket_open::CPocket_open(COneUsinage* op, CGraphicElem* first, CGraphicElem* second, CWnd* parent)
    : CDialog(IDD, parent), Overlap_Text("55%"), m_Op(op), m_First(first), m_Second(second)
{
    if (!op)
        return;
    m_FirstWall = WallOf(op, first);
    // With a single pick the run starts and ends on the same wall.
    m_LastWall = second ? WallOf(op, second) : m_FirstWall;
    // The first wall alone gives the starting values; an empty stored text leaves the defaults,
    // closed and 55%.
    if (op->draftOverlaps && op->draftOverlaps->GetSize() > 0 && m_FirstWall >= 0 &&
        m_FirstWall < op->draftOverlaps->GetSize() && !op->draftOverlaps->GetAt(m_FirstWall).IsEmpty()) {
        Overlap_Text = op->draftOverlaps->GetAt(m_FirstWall);
        Open_Mode = op->draftTypes && m_FirstWall < op->draftTypes->GetSize() &&
                            op->draftTypes->GetAt(m_FirstWall) == WALL_OPEN
                        ? 1
                        : 0;
    }
}

bool CPocket_open::HasValidWalls() const
{
    // A missing machining or geometry list gives n = 0, which no wall number can satisfy.
    const int n = m_Op && m_Op->geometry ? static_cast<int>(m_Op->geometry->GetCount()) : 0;
    return m_FirstWall >= 0 && m_FirstWall < n && m_LastWall >= 0 && m_LastWall < n;
}

BOOL CPocket_open::OnInitDialog()
{
    CDialog::OnInitDialog();
    if (auto* combo = static_cast<CComboBox*>(GetDlgItem(IDC_OVERLAP))) {
        combo->ResetContent();
        for (const char* t : {"30%", "50%", "70%", "1mm", "5mm"})
            combo->AddString(t);
    }
    // The members must reach the controls before OnOpenClosed, which begins by reading the
    // controls back into them.
    UpdateData(FALSE);
    OnOpenClosed();
    if (Open_Mode == 0) {
        Overlap_Text = "55%";
        UpdateData(FALSE);
    }
    return TRUE;
}

void CPocket_open::OnOpenClosed()
{
    if (!m_hWnd)
        return;
    UpdateData(TRUE);
    if (CWnd* combo = GetDlgItem(IDC_OVERLAP))
        combo->EnableWindow(Open_Mode == 1);
    UpdateData(FALSE);
}

void CPocket_open::OnOK()
{
    // Without a window there are no controls to read, and the members are used as they stand.
    if (m_hWnd)
        UpdateData(TRUE);
    COneUsinage* op = m_Op;
    if (!op || !op->geometry || !HasValidWalls()) {
        EndDialog(IDCANCEL);
        return;
    }
    const int n = static_cast<int>(op->geometry->GetCount());
    Usinage_SizeWallArrays(op, n);
    const int count = Walls_Between(m_FirstWall, m_LastWall, n);
    // The run wraps past the last wall: with n = 6, m_FirstWall = 4 and a count of 4, w takes 4,
    // 5, 0, 1.
    for (int i = 0, w = m_FirstWall; i < count; ++i, w = (w + 1) % n) {
        if (op->draftAngles && w < op->draftAngles->GetSize())
            op->draftAngles->ElementAt(w) = 0.0;
        if (op->draftOverlaps && w < op->draftOverlaps->GetSize())
            op->draftOverlaps->SetAt(w, Overlap_Text);
        if (op->draftTypes && w < op->draftTypes->GetSize())
            op->draftTypes->SetAt(w, Open_Mode == 1 ? WALL_OPEN : 0);
    }
    Usinage_RebuildForGroup(dynamic_cast<CUsinagesDoc*>(GetOperationDocument()), op);
    EndDialog(IDOK);
}

void CPocket_open::BuildTemplate(CDialogTemplate& t)
{
    t.Caption("Contours Ouverts").Font("MS Sans Serif", 8);
    t.Row().Radio(IDC_CLOSED, CString(Utf8ToCp1252("Fermé").c_str()), true).Radio(IDC_OPEN, "Ouvert", false);
    t.Row().Static(0, "Valeur du Chevauchement", 140).Combo(IDC_OVERLAP, CBS_DROPDOWN | WS_VSCROLL | WS_TABSTOP, 70);
    t.Row().Stretch().DefButton(IDOK, "OK", 80).Button(IDCANCEL, "Annuler", BS_PUSHBUTTON | WS_TABSTOP, 80);
}

void CPocket_open::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    // Open_Mode is the zero-based index in the radio group that starts at IDC_CLOSED, so
    // BuildTemplate must create the closed button before the open one.
    DDX_Radio(pDX, IDC_CLOSED, Open_Mode);
    DDX_CBString(pDX, IDC_OVERLAP, Overlap_Text);
}

void CPocket_open::RegisterHandlers(CHandlerTable& table)
{
    CDialog::RegisterHandlers(table);
    table.OnCommand(IDC_OPEN, [this]() { OnOpenClosed(); });
    table.OnCommand(IDC_CLOSED, [this]() { OnOpenClosed(); });
}
