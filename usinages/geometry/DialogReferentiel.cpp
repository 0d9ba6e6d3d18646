/*
 * Turns the rows, angles and origin of a work-plane definition into a placement matrix, resolves
 * it against the active machine and stores it as a tagged text block. Loading fills the fields
 * line by line and, at the closing tag, calls ComputeFrame, which builds the matrix with
 * ComputeMatrix, solves the rotary angles and may derive the work-plane type from them. The window
 * part exists only while DoModal runs; the dialog overrides hand their work to it and otherwise
 * fall back on the plain dialog.
 */
#include "geometry/DialogReferentiel.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "base/CArchive.h"
#include "expressions/RecordReaders.h"
#include "expressions/RecordText.h"
#include "geometry/RotarySolver.h"
#include "geometry/Referentiel.h"
#include "geometry/Matrix44.h"
#include "geometry/Vector.h"

namespace {

CVector RowValues(const CFormulaValue row[3])
{
    return CVector(row[0].GetValue(), row[1].GetValue(), row[2].GetValue());
}

void SetRow(CFormulaValue row[3], double x, double y, double z)
{
    row[0].SetValue(x);
    row[1].SetValue(y);
    row[2].SetValue(z);
}

void CopyRow(CFormulaValue dst[3], const CFormulaValue src[3])
{
    for (int i = 0; i < 3; ++i)
        dst[i] = src[i];
}

// Normalises v; false when it is shorter than 5e-7.
bool UnitOrFail(CVector& v)
{
    const double l = v.Length();
    if (l < 5e-7)
        return false;
    v = v / l;
    return true;
}

CString Enc(const CString& s)
{
    return Record_EncodeText(s);
}

CString Enc(const CFormulaValue& f)
{
    return Record_EncodeText(f.GetText());
}

// A text made only of "+-0123456789.,".
bool IsNumberText(const CString& text)
{
    // An empty text passes, since both lengths are 0, while an exponent such as 1e5 fails on its
    // letter.
    const char* s = text.GetString();
    return std::strspn(s, "+-0123456789.,") == std::strlen(s);
}

// The block's tags, in the order in which a line is tried.
enum Tag { TAG_NONE = -1, TAG_VERSION, TAG_ORIGINE, TAG_PARAMS0, TAG_PARAMS1, TAG_PARAMS2, TAG_PARAMS3,
           TAG_COMMENT, TAG_ORIG_NUMBER, TAG_WORKPLANE, TAG_POS_START, TAG_POS_END, TAG_COUNT };
// FindTag casts an index in this table to Tag, so the strings must stay in the order of the
// enumerators.
const char* const kTags[TAG_COUNT] = {"<VERSION", "<ORIGINE", "<PARAMS0", "<PARAMS1", "<PARAMS2", "<PARAMS3",
                                      "<COMMENT", "<ORIG_NUMBER", "<WORKPLANE", "<POS_START", "<POS_END"};

// The tag the line begins with (after blanks) decides, so that a text holding another tag
// does not change what its line is; a line beginning with none is tried anywhere, in order.
Tag FindTag(const CString& line)
{
    const char* s = line.GetString();
    while (*s == ' ' || *s == '\t')
        ++s;
    for (int t = 0; t < TAG_COUNT; ++t)
        if (std::strncmp(s, kTags[t], std::strlen(kTags[t])) == 0)
            return static_cast<Tag>(t);
    for (int t = 0; t < TAG_COUNT; ++t)
        if (line.Find(kTags[t]) >= 0)
            return static_cast<Tag>(t);
    return TAG_NONE;
}

void ReadTriple(const CString* texts, int n, CFormulaValue out[3])
{
    for (int i = 0; i < 3; ++i)
        out[i] = Record_DecodeText(i < n ? texts[i] : CString()).GetString();
}

}  // namespace

namespace {
WorkPlaneWindowMaker g_windowMaker = nullptr;
}

void SetWorkPlaneWindowMaker(WorkPlaneWindowMaker maker)
{
    g_windowMaker = maker;
}

INT_PTR CDialogReferentiel::DoModal()
{
    // The window part must exist before the base DoModal starts, so that the overrides called
    // during the run find it. It is released afterwards, and later calls on the record use the
    // plain dialog again.
    m_Window.reset(g_windowMaker ? g_windowMaker(*this) : nullptr);
    const INT_PTR result = CDialog::DoModal();
    m_Window.reset();
    return result;
}

void CDialogReferentiel::BuildTemplate(CDialogTemplate& t)
{
    if (m_Window)
        m_Window->BuildTemplate(t);
    else
        CDialog::BuildTemplate(t);
}

void CDialogReferentiel::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    if (m_Window)
        m_Window->DoDataExchange(pDX);
}

BOOL CDialogReferentiel::OnInitDialog()
{
    return m_Window ? m_Window->OnInitDialog() : CDialog::OnInitDialog();
}

void CDialogReferentiel::RegisterHandlers(CHandlerTable& table)
{
    CDialog::RegisterHandlers(table);
    if (m_Window)
        m_Window->RegisterHandlers(table);
}

void CDialogReferentiel::OnOK()
{
    if (m_Window)
        m_Window->OnOK();
    else
        CDialog::OnOK();
}

CDialogReferentiel::CDialogReferentiel(CWnd* parent) : CDialog(IDD, parent)
{
    for (int i = 0; i < 3; ++i) {
        m_Origin[i].SetValue(0.0);
        m_PosStart[i].SetValue(0.0);
        m_PosEnd[i].SetValue(0.0);
    }
    // With the default definition type these rows give the identity: Z = (0,0,1), then Y = Z x
    // (1,0,0) = (0,1,0) and X = Y x Z = (1,0,0).
    SetRow(m_Row1, 1, 0, 0);
    SetRow(m_Row2, 0, 1, 0);
    SetRow(m_Row3, 0, 0, 1);
}

CDialogReferentiel::~CDialogReferentiel()
{
    delete m_WorkFrame;
    delete m_BackupFrame;
}

void CDialogReferentiel::CopyDefinition(const CDialogReferentiel& o)
{
    if (&o == this)
        return;
    m_Name = o.m_Name;
    m_ParentName = o.m_ParentName;
    CopyRow(m_Origin, o.m_Origin);
    m_DefType = o.m_DefType;
    CopyRow(m_Row1, o.m_Row1);
    CopyRow(m_Row2, o.m_Row2);
    CopyRow(m_Row3, o.m_Row3);
    m_OrigNumber = o.m_OrigNumber;
    CopyRow(m_PosStart, o.m_PosStart);
    CopyRow(m_PosEnd, o.m_PosEnd);
    m_UsePosStart = o.m_UsePosStart;
    m_UsePosEnd = o.m_UsePosEnd;
    m_WorkplaneType = o.m_WorkplaneType;
    m_Comment = o.m_Comment;
    for (int i = 0; i < 4; ++i)
        m_RotAngles[i] = o.m_RotAngles[i];
    m_SelSolution = o.m_SelSolution;
    m_EntitiesFollow = o.m_EntitiesFollow;
    m_SolutionExists = o.m_SolutionExists;
}

bool CDialogReferentiel::ComputeMatrix(CMatrix44& out) const
{
    // Starting from the identity, a definition type outside the five cases yields unturned axes at
    // the origin of the definition.
    out.SetIdentity();
    CVector X, Y, Z;
    switch (m_DefType) {
    case REFDEF_TOOL_AXIS:
        Z = RowValues(m_Row3);
        if (!UnitOrFail(Z))
            return false;
        // The X axis becomes the world X direction projected on the plane normal to Z. When Z runs
        // along world X this product vanishes and Y is taken as (0,1,0): Z = (1,0,0) then gives X
        // = (0,0,-1).
        Y = Z.Cross(CVector(1, 0, 0));
        if (Y.Length() < GEOM_TOL)
            Y.Set(0, 1, 0);
        X = Y.Cross(Z);
        Y = Z.Cross(X);
        X.Normalize();
        Y.Normalize();
        Z.Normalize();
        out.SetRows(X, Y, Z);
        break;
    case REFDEF_ANGLES: {
        // The rows are the turned axes in closed form: all angles zero give the identity, and B =
        // 90 alone gives X = (0,0,1), Y = (0,1,0), Z = (-1,0,0).
        const double A = DegToRad(m_Row1[0].GetValue());
        const double B = DegToRad(m_Row1[1].GetValue());
        const double C = DegToRad(m_Row1[2].GetValue());
        const double ca = std::cos(A), sa = std::sin(A), cb = std::cos(B), sb = std::sin(B);
        const double cc = std::cos(C), sc = std::sin(C);
        X.Set(cb * cc, cb * sc, sb);
        Y.Set(-ca * sc - sa * sb * cc, ca * cc - sa * sb * sc, sa * cb);
        Z.Set(sa * sc - ca * sb * cc, -sa * cc - ca * sb * sc, ca * cb);
        X.Normalize();
        Y.Normalize();
        Z.Normalize();
        out.SetRows(X, Y, Z);
        break;
    }
    case REFDEF_VECTORS_XY: {
        X = RowValues(m_Row1);
        Y = RowValues(m_Row2);
        // The single & evaluates both sides, so both vectors are normalised even when the first
        // fails, and the rows are written before the failure is returned. They form a
        // perpendicular set only if the two given directions are perpendicular.
        const bool ok = UnitOrFail(X) & UnitOrFail(Y);
        Z = X.Cross(Y);
        out.SetRows(X, Y, Z);
        if (!ok)
            return false;
        break;
    }
    case REFDEF_VECTORS_XZ: {
        X = RowValues(m_Row1);
        Z = RowValues(m_Row3);
        if (!(UnitOrFail(X) & UnitOrFail(Z)))
            return false;
        Y = Z.Cross(X);
        out.SetRows(X, Y, Z);
        break;
    }
    case REFDEF_VECTORS_YZ: {
        Y = RowValues(m_Row2);
        Z = RowValues(m_Row3);
        if (!(UnitOrFail(Y) & UnitOrFail(Z)))
            return false;
        X = Y.Cross(Z);
        out.SetRows(X, Y, Z);
        break;
    }
    default:
        break;
    }
    // A NaN passes the length test of UnitOrFail, because its comparison with the limit is false,
    // and an infinite component becomes NaN in the division; both are caught here.
    for (int i = 0; i < 16; ++i)
        if (!std::isfinite(out.m[i]))
            return false;
    out.AddTranslation(m_Origin[0].GetValue(), m_Origin[1].GetValue(), m_Origin[2].GetValue());
    return true;
}

void CDialogReferentiel::ComputeFrame(int* solutions, int* candidates)
{
    const CWorkPlaneMachine& mc = GetWorkPlaneMachine();
    CFormulaValue* safety[6] = {&m_PosEnd[0], &m_PosEnd[1], &m_PosEnd[2],
                                &m_PosStart[0], &m_PosStart[1], &m_PosStart[2]};
    // A position whose text is not a plain number takes the tl_chge coordinate of the same axis, i
    // % 3 running twice through 0, 1, 2. An empty text counts as a number and keeps its value.
    for (int i = 0; i < 6; ++i)
        if (!IsNumberText(safety[i]->GetText()))
            safety[i]->value = mc.tl_chge[i % 3];
    // Both counts are cleared before the matrix is tried, so a degenerate definition reports 0
    // solutions; the angles, the solution flag and the work-plane type then keep their former
    // values.
    if (solutions)
        *solutions = 0;
    if (candidates)
        *candidates = 0;
    CMatrix44 m;
    if (!ComputeMatrix(m))
        return;
    double rad[4] = {0, 0, 0, 0}, deg[4] = {0, 0, 0, 0};
    m_SolutionExists = SolveRotaryAngles(mc, m, solutions, candidates, rad, deg, CVector(0, 0, 1));
    // The solver returns the angles solution by solution and they are stored axis by axis, hence
    // the crossed indices 1 and 2. Solution s is read back as entries s and 2 + s.
    m_RotAngles[0] = rad[0];
    m_RotAngles[1] = rad[2];
    m_RotAngles[2] = rad[1];
    m_RotAngles[3] = rad[3];
    // A non-empty origin number keeps the work-plane type already held; only without one is it
    // derived below.
    if (!m_OrigNumber.GetText().IsEmpty())
        return;
    const int s = (m_SelSolution == 1) ? 1 : 0;
    CMatrix44 table, head;
    ApplyRotaryAxes(mc, table, &head, m_RotAngles[s], m_RotAngles[2 + s]);
    // The direction (0,0,1) is turned by the head matrix and measured along the plane's own axes.
    // With an unturned head and plane axes X = (0,0,-1), Y = (0,1,0), Z = (1,0,0), dz is 0 and dx
    // is -1, so the type is 13.
    CVector d(0, 0, 1);
    d.TransformDir(head);
    const CVector X(m.m[0], m.m[1], m.m[2]), Y(m.m[4], m.m[5], m.m[6]), Z(m.m[8], m.m[9], m.m[10]);
    const double dz = d.Dot(Z), dx = d.Dot(X), dy = d.Dot(Y);
    if (IsEqual(dz, 1.0))
        m_WorkplaneType = 10;
    else if (IsEqual(dz, -1.0))
        m_WorkplaneType = 11;
    else if (!IsEqual(dz, 0.0))
        m_WorkplaneType = -1;
    else if (IsEqual(dx, 1.0))
        m_WorkplaneType = 12;
    else if (IsEqual(dx, -1.0))
        m_WorkplaneType = 13;
    else if (IsEqual(dy, 1.0))
        m_WorkplaneType = 14;
    else if (IsEqual(dy, -1.0))
        m_WorkplaneType = 15;
    else
        m_WorkplaneType = -1;
}

void CDialogReferentiel::ApplyRotaryAngles(CMatrix44& matrix, CMatrix44* second) const
{
    ApplyRotaryAxes(matrix, second, m_RotAngles[0], m_RotAngles[2]);
}

void CDialogReferentiel::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        CString line;
        auto triple = [&](const char* tag, const CFormulaValue v[3]) {
            line.Format("<%s X=\"%s\" Y=\"%s\" Z=\"%s\"/>\n", tag, Enc(v[0]).GetString(),
                        Enc(v[1]).GetString(), Enc(v[2]).GetString());
            ar.WriteString(line);
        };
        ar.WriteString("<REFERENTIEL DEFINITION>\n");
        // This line must precede PARAMS0: loading resets the definition type to angles here, and
        // reads SOLNUM only when the version is above 1.0.
        line.Format("<VERSION=\"1.1\" NAME=\"%s\"/>\n", Enc(m_Name).GetString());
        ar.WriteString(line);
        triple("ORIGINE", m_Origin);
        line.Format("<PARAMS0 DEFTYPE=\"%d\" SOLNUM=\"%d\"/>\n", m_DefType, m_SelSolution);
        ar.WriteString(line);
        // Only the rows that the definition type uses are written; type 3, for instance, writes
        // PARAMS1 and PARAMS3.
        if (m_DefType == 1 || m_DefType == 2 || m_DefType == 3)
            triple("PARAMS1", m_Row1);
        if (m_DefType == 2 || m_DefType == 4)
            triple("PARAMS2", m_Row2);
        if (m_DefType == 0 || m_DefType == 3 || m_DefType == 4)
            triple("PARAMS3", m_Row3);
        line.Format("<COMMENT VAL=\"%s\"/>\n", Enc(m_Comment).GetString());
        ar.WriteString(line);
        line.Format("<ORIG_NUMBER VAL=\"%s\"/>\n", Enc(m_OrigNumber).GetString());
        ar.WriteString(line);
        line.Format("<WORKPLANE TYPE=\"%d\"/>\n", m_WorkplaneType);
        ar.WriteString(line);
        if (m_UsePosStart)
            triple("POS_START", m_PosStart);
        if (m_UsePosEnd)
            triple("POS_END", m_PosEnd);
        ar.WriteString("</REFERENTIEL DEFINITION>\n");
        return;
    }
    double version = 0.0;
    CString line;
    while (ar.ReadString(line)) {
        if (!line.IsEmpty() && line[0] == '!')
            continue;
        CString texts[8];
        int ints[8] = {};
        const Tag tag = FindTag(line);
        // The first line without a known tag ends the load, a blank one included. The frame is
        // resolved only if that line is the closing tag, once the fields are in place.
        if (tag == TAG_NONE) {
            if (std::strncmp(line.GetString(), "</REFEREN", 9) == 0)
                ComputeFrame(nullptr, nullptr);
            return;
        }
        const int n = Read_Quoted_List(line, texts);
        Read_Ints(line, ints);
        switch (tag) {
        case TAG_VERSION:
            version = n > 0 ? std::atof(texts[0].GetString()) : 0.0;
            m_Name = Record_DecodeText(n > 1 ? texts[1] : CString());
            m_DefType = REFDEF_ANGLES;
            break;
        case TAG_ORIGINE:
            ReadTriple(texts, n, m_Origin);
            break;
        case TAG_PARAMS0:
            m_DefType = ints[0];
            m_SelSolution = version > 1.0 ? ints[1] : 0;
            break;
        case TAG_PARAMS1:
            ReadTriple(texts, n, m_Row1);
            break;
        case TAG_PARAMS2:
            ReadTriple(texts, n, m_Row2);
            break;
        case TAG_PARAMS3:
            ReadTriple(texts, n, m_Row3);
            break;
        case TAG_COMMENT:
            m_Comment = Record_DecodeText(n > 0 ? texts[0] : CString());
            break;
        case TAG_ORIG_NUMBER:
            m_OrigNumber = Record_DecodeText(n > 0 ? texts[0] : CString()).GetString();
            break;
        case TAG_WORKPLANE:
            // ComputeFrame replaces this value at the closing tag when the origin number is empty
            // and the definition yields a matrix.
            m_WorkplaneType = ints[0];
            break;
        case TAG_POS_START:
            ReadTriple(texts, n, m_PosStart);
            m_UsePosStart = 1;
            break;
        case TAG_POS_END:
            ReadTriple(texts, n, m_PosEnd);
            m_UsePosEnd = 1;
            break;
        default:
            break;
        }
    }
}

CString FormatWorkPlaneLabel(const CDialogReferentiel& record)
{
    return record.m_Name + "(" + record.m_OrigNumber.GetText() + ")";
}
