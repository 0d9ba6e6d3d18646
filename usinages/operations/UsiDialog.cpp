/*
 * Keeps an operation's origin name and five reference formulas, and moves them between the
 * dialog's controls, the text record and other dialogs of this class. Serialize writes the
 * references in the order X, Y, Z, A, D and ReadReferences takes them back in that order, while
 * SetReferences has its own, angle first. The owner must be set before OnInitDialog runs, since it
 * decides which origin name is shown.
 */
#include "operations/UsiDialog.h"

#include "base/CArchive.h"
#include "expressions/FormulaDDX.h"
#include "expressions/RecordText.h"
#include "geometry/ActiveDocument.h"
#include "geometry/Referentiel.h"
#include "operations/OperationDocument.h"
#include "tools/RecordValues.h"

CUsiDialog::CUsiDialog(UINT templateId, CWnd* parent) : CDialog(templateId, parent)
{
    m_RefX.SetValue(0);
    m_RefY.SetValue(0);
    m_RefZ.SetValue(0);
    m_RefA.SetValue(0);
    m_RefD.SetValue(0);
}

CUsiDialog::~CUsiDialog()
{
    // The definitions of the list belong to the document.
}

// m_DefUsiList and m_OriginCombo are left alone, so the target keeps its own list and control. The
// owner is copied as a pointer: both dialogs then refer to the same operation.
CUsiDialog& CUsiDialog::CopyParams(const CUsiDialog& other)
{
    if (this == &other)
        return *this;
    m_RefX = other.m_RefX;
    m_RefY = other.m_RefY;
    m_RefZ = other.m_RefZ;
    m_RefA = other.m_RefA;
    m_RefD = other.m_RefD;
    m_LibraryPath = other.m_LibraryPath;
    m_OriginName = other.m_OriginName;
    m_Owner = other.m_Owner;
    return *this;
}

void CUsiDialog::SetReferences(double a, double x, double y, double z, double d)
{
    m_RefA.SetValue(a);
    m_RefX.SetValue(x);
    m_RefY.SetValue(y);
    m_RefZ.SetValue(z);
    m_RefD.SetValue(d);
}

void CUsiDialog::Serialize(CArchive& ar)
{
    // Nothing is consumed from a loading archive; the references come back through ReadReferences.
    if (!ar.IsStoring())
        return;
    CString line;
    // The formula texts are written, not their values, so a formula survives saving. The encoded
    // temporaries live until the Format call ends, which keeps their GetString pointers valid.
    line.Format("  <REFERENCES X=\"%s\" Y=\"%s\" Z=\"%s\" A=\"%s\" D=\"%s\" />\n",
                Record_EncodeText(m_RefX.GetText()).GetString(), Record_EncodeText(m_RefY.GetText()).GetString(),
                Record_EncodeText(m_RefZ.GetText()).GetString(), Record_EncodeText(m_RefA.GetText()).GetString(),
                Record_EncodeText(m_RefD.GetText()).GetString());
    ar.WriteString(line);
    line.Format("  <ORIGINE NAME=\"%s\" />\n", Record_EncodeText(m_OriginName).GetString());
    ar.WriteString(line);
}

void CUsiDialog::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Formula(pDX, IDC_REF_X, m_RefX);
    DDX_Formula(pDX, IDC_REF_Y, m_RefY);
    DDX_Formula(pDX, IDC_REF_Z, m_RefZ);
    DDX_Formula(pDX, IDC_REF_A, m_RefA);
    DDX_Formula(pDX, IDC_REF_D, m_RefD);
    DDX_Control(pDX, IDC_ORIGIN, m_OriginCombo);
    DDX_CBString(pDX, IDC_ORIGIN, m_OriginName);
}

void CUsiDialog::ReadReferences(const char* rawLine, const char* preparedLine)
{
    CString t[5];
    const int n = Read_Record_Texts(rawLine, preparedLine, t, 5);
    // Must match the attribute order in Serialize, or values change places on reload. With n = 3,
    // X, Y and Z are assigned while A and D keep theirs.
    CFormulaValue* refs[5] = {&m_RefX, &m_RefY, &m_RefZ, &m_RefA, &m_RefD};
    for (int i = 0; i < n; ++i)
        *refs[i] = t[i].GetString();
}

BOOL CUsiDialog::OnInitDialog()
{
    CDialog::OnInitDialog();
    CActiveDocument* active = GetActiveDocument();
    CReferentiel* current = active ? active->GetCurrentRef() : nullptr;
    CReferentiel* origin = m_Owner ? m_Owner->attributes.GetReferential() : current;
    // An owner without an origin leaves origin null, so the name comes from the document, but the
    // list's axis still needs a frame: the current one.
    CReferentiel* frame = m_Owner ? (origin ? origin : current) : current;
    CVector axis(0, 0, 1);
    if (frame)
        axis.TransformDir(frame->GetLocalToWorld());
    COperationDocument* doc = GetOperationDocument();
    if (origin)
        m_OriginName = origin->GetDefinition().m_Name;
    else
        m_OriginName = doc ? doc->GetDefaultOriginName() : CString("DEFAULT");
    if (GetDlgItem(IDC_ORIGIN)) {
        // Binds the combo only if the data exchange has not already done so.
        if (!m_OriginCombo.GetSafeHwnd()) {
            CDataExchange bind(this, FALSE);
            DDX_Control(&bind, IDC_ORIGIN, m_OriginCombo);
        }
        FillNamesList(m_OriginCombo, &m_OriginName, &axis);
    }
    return TRUE;
}
