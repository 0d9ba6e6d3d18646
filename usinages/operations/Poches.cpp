/*
 * Turns a record of sizes, corners and references into an upper contour, a lower contour and the
 * walls between them, and computes the tool paths of the machinings that share those lists. The
 * dialog class edits, checks and stores the values, and the operation class reads them through
 * GetRecord. The item's constructor builds at once, so its record must be filled before.
 * BuildGeometry does nothing for a machining, and ComputeToolpath does nothing for a geometry
 * item.
 */
#include "operations/Poches.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "base/CArchive.h"
#include "base/msgbox.h"
#include "base/strtable.h"
#include "contours/Attache.h"
#include "drilling_turning/Transformation.h"
#include "drilling_turning/holes_dialog/Transformation.h"
#include "expressions/FormulaDDX.h"
#include "expressions/ParamLine.h"
#include "expressions/RecordReaders.h"
#include "expressions/RecordText.h"
#include "geometry/Arc_type.h"
#include "geometry/DoubleArray.h"
#include "geometry/ElemRecords.h"
#include "geometry/Geometrie.h"
#include "geometry/Matrix44.h"
#include "geometry/Segment_type.h"
#include "milling/PathContext.h"
#include "operations/OperationDocument.h"
#include "operations/ProfilsUser.h"
#include "operations/RecordGroups.h"
#include "pp_host/PpInterface.h"
#include "shapes/ProfilsPSheet.h"
#include "operations/Strategies.h"
#include "tools/Cycles_fraisage.h"
#include "tools/DefUsi.h"
#include "tools/Tool.h"
#include "tools/ToolList.h"

namespace {

constexpr UINT IDS_RECTANGLE = 29250;
constexpr UINT IDS_RADIUS_TOO_LARGE = 48;
constexpr UINT IDS_CHAMFERS_TOO_LARGE = 49;

CString Text(UINT id, const char* utf8)
{
    return LoadStringOrRegister(id, utf8);
}

bool Has(const CString& line, const char* key)
{
    return std::strstr(line.GetString(), key) != nullptr;
}

bool Begins(const CString& line, const char* key)
{
    return std::strncmp(line.GetString(), key, std::strlen(key)) == 0;
}

// The text is formatted into 512 bytes, and vsnprintf cuts what does not fit, so a record line
// must stay shorter than that.
void Line(CArchive& ar, const char* format, ...)
{
    char buffer[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    ar.WriteString(buffer);
}

// Uses the tools' coordinate format and trims its padding, so that the number can stand directly
// behind a letter, as in "X100".
CString Number(double v)
{
    CString s;
    s.Format(Tool_GetCoordFormat().GetString(), v);
    s.Trim();
    return s;
}

}  // namespace

// ---- the record ----

CPoches_dialog::CPoches_dialog(CWnd* parent, COneUsinage* owner) : CPocket_dialog(IDD, parent, owner)
{
    m_SizeX.SetValue(0);
    m_SizeY.SetValue(0);
    m_Radius.SetValue(0);
    m_ChamferX.SetValue(0);
    m_ChamferY.SetValue(0);
}

CPoches_dialog::~CPoches_dialog() = default;

CPoches_dialog& CPoches_dialog::CopyParams(const CPoches_dialog& other)
{
    if (this == &other)
        return *this;
    m_CornerType = other.m_CornerType;
    CPocket_dialog::CopyParams(other);
    m_ChamferX = other.m_ChamferX;
    m_ChamferY = other.m_ChamferY;
    m_SizeX = other.m_SizeX;
    m_SizeY = other.m_SizeY;
    m_Radius = other.m_Radius;
    return *this;
}

// Storing writes the version line before the sizes and corners, because loading chooses between
// the two key sets by the version read so far. The size and corner lines hold evaluated numbers,
// not the typed text.
void CPoches_dialog::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar.WriteString(" <RECTANGULAR_SHAPE_PARAMETERS>\n");
        CUsiDialog::Serialize(ar);
        ar.WriteString("  <Version = \"2.0\"/>\n");
        Line(ar, "  <SIZE X=\"%lf\" Y=\"%lf\"/>\n", m_SizeX.GetValue(), m_SizeY.GetValue());
        if (m_CornerType == CORNERS_RADIUS)
            Line(ar, "  <CORNERS TYPE = \"%d\" VAL1=\"%lf\" VAL2=\"0.\"/>\n", m_CornerType, m_Radius.GetValue());
        else
            Line(ar, "  <CORNERS TYPE = \"%d\" VAL1=\"%lf\" VAL2=\"%lf\"/>\n", m_CornerType, m_ChamferX.GetValue(),
                 m_ChamferY.GetValue());
        ar.WriteString(" </RECTANGULAR_SHAPE_PARAMETERS>\n");
        return;
    }
    // Stays 0 until a version line is met, so a block without one is read with the older keys.
    double version = 0.0;
    CString raw, L, V;
    while (ar.ReadString(raw)) {
        if (!Split_Param_Line(raw.GetString(), L, V))
            continue;
        // Cleared for every line, so a number missing from the line reads as 0. Three places are
        // enough for the longest line read here: TYPE = "1" VAL1="5" VAL2="3" gives 1, 5, 3.
        double v[3] = {0, 0, 0};
        if (Has(L, "<REFERENCES")) {
            // The texts come back as typed (a formula stays a formula).
            ReadReferences(raw.GetString(), raw.GetString());
        } else if (Has(L, "<ORIGINE NAME")) {
            CString name;
            Read_Quoted(raw.GetString(), name);
            m_OriginName = Record_DecodeText(name);
        } else if (Has(L, "<Version")) {
            Read_Doubles(L.GetString(), v);
            // The later test for equality is exact, which works because 2.0 has an exact binary
            // form.
            version = v[0];
        } else if (version == 2.0) {
            if (Has(L, "<SIZE")) {
                Read_Doubles(L.GetString(), v);
                m_SizeX.SetValue(v[0]);
                m_SizeY.SetValue(v[1]);
            } else if (Has(L, "<CORNERS TYPE")) {
                Read_Doubles(L.GetString(), v);
                m_CornerType = Record_TruncToInt(v[0]);
                // The values of the corner kind not in use are set to 0. A type other than
                // CORNERS_RADIUS is read as chamfers.
                if (m_CornerType == CORNERS_RADIUS) {
                    m_Radius.SetValue(v[1]);
                    m_ChamferX.SetValue(0);
                    m_ChamferY.SetValue(0);
                } else {
                    m_Radius.SetValue(0);
                    m_ChamferX.SetValue(v[1]);
                    m_ChamferY.SetValue(v[2]);
                }
            } else if (Begins(L, "</RECTANGULAR_SHAPE_PARAMETERS>") || L == "RECTANGULAR SHAPE PARAMETERS END") {
                // Stopping at the closing line leaves the archive just behind this block, ready
                // for whatever follows it.
                return;
            }
        } else if (Read_Param_Formula("REF X", L, V, m_RefX) || Read_Param_Formula("REF Y", L, V, m_RefY) ||
                   Read_Param_Formula("REF Z", L, V, m_RefZ) || Read_Param_Formula("X LENGTH", L, V, m_SizeX) ||
                   Read_Param_Formula("Y LENGTH", L, V, m_SizeY) || Read_Param_Formula("Z LENGTH", L, V, m_RefD) ||
                   Read_Param_Formula("SLANT ANGLE", L, V, m_RefA) ||
                   Read_Param_Int("CORNERS TYPE", L, V, m_CornerType) ||
                   Read_Param_Formula("CORNERS RADIUS", L, V, m_Radius) ||
                   Read_Param_Formula("CHANFER X VALUE", L, V, m_ChamferX) ||
                   Read_Param_Formula("CHANFER Y VALUE", L, V, m_ChamferY)) {
        } else if (Begins(L, "</RECTANGULAR_SHAPE_PARAMETERS>") || L == "RECTANGULAR SHAPE PARAMETERS END") {
            // Reached when no older key took the line, so the end of an old block is tested last.
            return;
        }
    }
}

void CPoches_dialog::DoDataExchange(CDataExchange* pDX)
{
    CUsiDialog::DoDataExchange(pDX);
    DDX_Formula(pDX, IDC_SIZE_X, m_SizeX);
    DDX_Formula(pDX, IDC_SIZE_Y, m_SizeY);
    DDX_Formula(pDX, IDC_RADIUS, m_Radius);
    // DDX_Radio exchanges the position of the checked button within its group, so the order of the
    // two buttons in BuildTemplate must match CORNERS_RADIUS = 0 and CORNERS_CHAMFER = 1.
    DDX_Radio(pDX, IDC_RADII, m_CornerType);
    DDX_Formula(pDX, IDC_CHAMFER_X, m_ChamferX);
    DDX_Formula(pDX, IDC_CHAMFER_Y, m_ChamferY);
}

void CPoches_dialog::BuildTemplate(CDialogTemplate& t)
{
    t.Caption("DEFINITION DE POCHES").Font("MS Sans Serif", 8);
    t.Row().Static(0xFFFF, "Nom de l'origine d'usinage", 150).Combo(IDC_ORIGIN, CBS_DROPDOWN | CBS_SORT | WS_VSCROLL | WS_TABSTOP, 160);
    t.Row().Static(IDC_PICTURE, "", 320);
    t.Row().Static(0xFFFF, "Longueur X", 80).Edit(IDC_SIZE_X, 70).Static(0xFFFF, "Longueur Y", 80).Edit(IDC_SIZE_Y, 70);
    t.Row().Radio(IDC_RADII, "Rayons", true).Edit(IDC_RADIUS, 70);
    t.Row().Radio(IDC_CHAMFERS, "Chanfreins", false).Static(0xFFFF, "X", 16).Edit(IDC_CHAMFER_X, 70)
        .Static(0xFFFF, "Y", 16).Edit(IDC_CHAMFER_Y, 70);
    t.Row().Static(0xFFFF, "Centre X", 60).Edit(IDC_REF_X, 70).Static(0xFFFF, "Y", 16).Edit(IDC_REF_Y, 70)
        .Static(0xFFFF, "Angle", 40).Edit(IDC_REF_A, 60);
    t.Row().Static(0xFFFF, "Altitude depart", 100).Edit(IDC_REF_Z, 70).Static(0xFFFF, "Profondeur:", 80)
        .Edit(IDC_REF_D, 70);
    AddDefinitionControls(t);
    t.Row().Stretch().DefButton(IDOK, "OK", 80).Button(IDCANCEL, "Annuler", BS_PUSHBUTTON | WS_TABSTOP, 80);
}

void CPoches_dialog::RegisterHandlers(CHandlerTable& table)
{
    CPocket_dialog::RegisterHandlers(table);
    table.OnControl(BN_CLICKED, IDC_RADII, [this]() { OnRadiusCorners(); });
    table.OnControl(BN_CLICKED, IDC_CHAMFERS, [this]() { OnChamferCorners(); });
    // Leaving one of these edits transfers the dialog's values into the record.
    for (UINT id : {IDC_SIZE_X, IDC_SIZE_Y, IDC_RADIUS, IDC_CHAMFER_X, IDC_CHAMFER_Y})
        table.OnControl(EN_KILLFOCUS, id, [this]() { OnValueKillFocus(); });
    table.OnMessage(WM_HELP, [this](WPARAM, LPARAM) { return LRESULT(OnHelpInfo(nullptr)); });
}

namespace {

void EnableItem(CWnd* dialog, int id, bool on)
{
    if (CWnd* w = dialog->GetDlgItem(id))
        w->EnableWindow(on ? TRUE : FALSE);
}

}  // namespace

BOOL CPoches_dialog::OnInitDialog()
{
    CPocket_dialog::OnInitDialog();
    EnableItem(this, IDC_PICTURE, true);
    // The click handlers are called by hand to set the enabled fields. They also write the type
    // back, so a stored value other than 0 becomes CORNERS_CHAMFER.
    if (m_CornerType != CORNERS_RADIUS)
        OnChamferCorners();
    else
        OnRadiusCorners();
    // For a swept section the depth and start altitude cannot be edited. The owner may be null,
    // and the fields then stay enabled.
    const bool swept = m_Owner && m_Owner->sweptSection;
    EnableItem(this, IDC_REF_D, !swept);
    EnableItem(this, IDC_REF_Z, !swept);
    return TRUE;
}

void CPoches_dialog::OnRadiusCorners()
{
    m_CornerType = CORNERS_RADIUS;
    EnableItem(this, IDC_CHAMFER_X, false);
    EnableItem(this, IDC_CHAMFER_Y, false);
    EnableItem(this, IDC_RADIUS, true);
}

void CPoches_dialog::OnChamferCorners()
{
    m_CornerType = CORNERS_CHAMFER;
    EnableItem(this, IDC_CHAMFER_X, true);
    EnableItem(this, IDC_CHAMFER_Y, true);
    EnableItem(this, IDC_RADIUS, false);
}

void CPoches_dialog::OnValueKillFocus() { UpdateData(TRUE); }

// Two corners share each side, so twice the corner value must not exceed the size. Equality
// passes: on 40 by 20 a radius of 10 is accepted (20 against 20) and 10.5 is refused (21 against
// 20). Each chamfer value is compared with the size along its own axis.
bool CPoches_dialog::CheckCorners()
{
    const double sx = m_SizeX.GetValue(), sy = m_SizeY.GetValue();
    if (m_CornerType == CORNERS_RADIUS) {
        const double r2 = 2.0 * m_Radius.GetValue();
        if (r2 > sx || r2 > sy) {
            AfxMessageBox(Text(IDS_RADIUS_TOO_LARGE, "Erreur: Rayon de poche trop grand...").GetString(), MB_OK);
            return false;
        }
    } else if (2.0 * m_ChamferX.GetValue() > sx || 2.0 * m_ChamferY.GetValue() > sy) {
        AfxMessageBox(Text(IDS_CHAMFERS_TOO_LARGE, "Erreur: Chanfreins de poche trop grand...").GetString(), MB_OK);
        return false;
    }
    return true;
}

void CPoches_dialog::OnOK()
{
    // The typed values must reach the record before the check reads them. When the check fails,
    // its message has been shown and the dialog stays open.
    UpdateData(TRUE);
    if (!CheckCorners())
        return;
    CDialog::OnOK();
}

BOOL CPoches_dialog::OnHelpInfo(HELPINFO* info)
{
    (void)info;
    Hole_Show_Help(IDD);
    return TRUE;
}

// ---- the operation ----

namespace {

const CShapeOperation::BlockForm kRectangleForm = {"<rectangular_shape>", "</rectangular_shape>",
                                                    "RECTANGULAR SHAPE END", "RECTANGULAR SHAPE PARAMETERS BEGIN V1.0",
                                                    "RECTANGULAR_SHAPE_PARAMETERS", false};

}  // namespace

CPoches::CPoches(CPoches_dialog* record, int groupNumber) : CShapeOperation(record, groupNumber)
{
    BuildGeometry();
}

const CShapeOperation::BlockForm& CPoches::Form() const { return kRectangleForm; }

CPocket_dialog* CPoches::NewRecord() { return new CPoches_dialog(nullptr, this); }

// The casts hold because NewRecord makes CPoches_dialog records; another record type must not be
// passed here.
void CPoches::CopyRecord(CPocket_dialog& to, const CPocket_dialog& from)
{
    static_cast<CPoches_dialog&>(to).CopyParams(static_cast<const CPoches_dialog&>(from));
}

CShapeOperation* CPoches::MakeItem(CPocket_dialog* record, int groupNumber)
{
    return new CPoches(static_cast<CPoches_dialog*>(record), groupNumber);
}

// The machining receives the item's own list pointers, not copies, so a change to those lists
// shows in both.
CShapeOperation* CPoches::MakeMachining(CPocket_dialog* record, CDefUsi* definition, int groupNumber, int order,
                                        COneUsinage& item)
{
    return new CPoches(static_cast<CPoches_dialog*>(record), definition, groupNumber, order, item.geometry, item.walls,
                       item.secondContour, item.machinedGeometry, item.machinedSecondContour, item.sweptSection,
                       item.draftAngles, item.draftTypes, item.draftOverlaps, item.tabs);
}

double CPoches::DuplicateZ()
{
    double a = 0, x = 0, y = 0, z = 0, d = 0;
    GetReferences(&a, &x, &y, &z, &d);
    return z;
}

// Walks the rectangle clockwise from the left end of its top side (+Y), alternating sides and
// corners. Each piece is made at altitude Z, then copied down by D, and a wall joins the two end
// points.
void CPoches::BuildGeometry()
{
    CPoches_dialog* rec = GetRecord();
    if (!IsGeometryItem() || !rec || !geometry || !secondContour || !walls)
        return;
    double A = 0, X = 0, Y = 0, Z = 0, D = 0;
    GetReferences(&A, &X, &Y, &Z, &D);
    const CMatrix44 M = Shape_Placement(A, X, Y, 0.0);
    const double hx = GetRecord()->m_SizeX.GetValue() / 2.0, hy = GetRecord()->m_SizeY.GetValue() / 2.0;
    const bool radius = GetRecord()->m_CornerType == CPoches_dialog::CORNERS_RADIUS;
    const double c1 = radius ? GetRecord()->m_Radius.GetValue() : GetRecord()->m_ChamferX.GetValue();
    const double c2 = radius ? GetRecord()->m_Radius.GetValue() : GetRecord()->m_ChamferY.GetValue();
    const bool corners = c1 > 0.0 && c2 > 0.0;
    // The altitude goes into the point itself, since the placement is made with a height of 0.
    auto at = [&](double x, double y) {
        CVector p(x, y, Z);
        p.Transform(M);
        return p;
    };
    // The upper piece, its lowered copy and the wall are separate objects, each held by its own
    // list.
    auto add = [&](CGeometrie* e) {
        secondContour->AddTail(e);
        CGeometrie* low = e->Duplicate();
        low->Translate(0, 0, -D);
        geometry->AddTail(low);
        walls->AddTail(new CSegment_type(Elem_EndPoint(*e), Elem_EndPoint(*low)));
    };
    CVector last = at(-(hx - c1), hy);
    auto side = [&](const CVector& from, const CVector& to) {
        // A side shorter than the tolerance is left out. On 40 by 20 with radius 10 the vertical
        // sides have length 20 - 2 * 10 = 0, leaving two straight sides and four arcs.
        if (from.Dist(to) >= GEOM_TOL)
            add(new CSegment_type(from, to));
        // Updated even when the side was left out, because the next piece starts from here.
        last = to;
    };
    // The centre is used for arcs alone, where c1 and c2 are the same radius; a chamfer ignores
    // it.
    auto corner = [&](double sx, double sy, double ex, double ey, double cx, double cy) {
        if (!corners)
            return;
        const CVector s = at(sx, sy), e = at(ex, ey);
        if (radius)
            add(new CArc_type(s, e, -1, at(cx, cy)));
        else
            add(new CSegment_type(s, e));
        last = e;
    };
    side(at(-(hx - c1), hy), at(hx - c1, hy));
    corner(hx - c1, hy, hx, hy - c2, hx - c2, hy - c2);
    side(last, at(hx, -(hy - c2)));
    corner(hx, -(hy - c2), hx - c1, -hy, hx - c2, -(hy - c2));
    side(last, at(-(hx - c1), -hy));
    corner(-(hx - c1), -hy, -hx, -(hy - c2), -(hx - c2), -(hy - c2));
    side(last, at(-hx, hy - c2));
    corner(-hx, hy - c2, -(hx - c1), hy, -(hx - c2), hy - c2);
    // With a negative depth the copies lie above the originals: Z = 0 and D = -5 puts them at 5.
    // Swapping the two pointers keeps the lower contour in geometry.
    if (D < 0.0)
        std::swap(geometry, secondContour);
    PrepareLists();
}

// The number behind Z is the depth D, not the start altitude. "XX " in front marks a disabled
// operation.
CString CPoches::GetListText()
{
    CString text = state == USI_STATE_DISABLED ? "XX " : "";
    text += Text(IDS_RECTANGLE, "Contour Rectangulaire");
    if (m_Record)
        text += " X" + Number(GetRecord()->m_SizeX.GetValue()) + " Y" + Number(GetRecord()->m_SizeY.GetValue()) + " Z" +
                Number(GetRecord()->m_RefD.GetValue());
    return text;
}

void CPoches::ComputeToolpath()
{
    if (IsGeometryItem() || !machinedGeometry)
        return;
    // Null when there is no definition or its cycle is not a milling one; the plunge point and the
    // island setting then fall back to 0.
    auto* mill = defUsi ? dynamic_cast<CCycles_fraisage*>(defUsi->cycle) : nullptr;
    double A = 0, X = 0, Y = 0, Z = 0, D = 0;
    GetReferences(&A, &X, &Y, &Z, &D);
    const CVector plunge = mill ? CVector(mill->plunge_x, mill->plunge_y, mill->plunge_z) : CVector(0, 0, 0);
    // The context exists for this computation alone and is released on return; the results stay in
    // path, linkMoves and secondPath.
    auto context = std::make_unique<CPathContext>(this, defUsi, plunge, D, Z);
    context->profileSet.AddChain(*machinedGeometry, mill ? static_cast<BYTE>(mill->island_geometry) : 0, 0, 0);
    Compute_Strategy_Path(path, *context, &linkMoves, &secondPath);
}

void CPoches::GetFingerprint(int* first, int* second)
{
    *first += strategy + group;
    *second += materialSide + orderNumber;
    // The corner type is mixed in by exclusive or after the sums, and the order matters. Starting
    // from 0, strategy 3 and group 4 give 7, and corner type 1 turns that into 6.
    int corner = 0;
    if (m_Record)
        GetRecord()->GetFingerprint(&corner);
    *first ^= corner;
}

// Moves and turns the item's record for one step of a pattern. The contours are not rebuilt here,
// so they still show the old place until BuildGeometry runs on empty lists or the item is
// otherwise rebuilt.
void CPoches::ApplyPatternStep(CTransformation* t, int i, int j)
{
    if (!t || !IsGeometryItem() || !m_Record)
        return;
    double A = 0, X = 0, Y = 0, Z = 0, D = 0;
    GetReferences(&A, &X, &Y, &Z, &D);
    CVector P(X, Y, Z);
    Pattern_StepPoint(*t, &P, i, j);
    // For type 2 the angle is reversed before the step is added: A = 30 becomes 330, and step i =
    // 2 with an angle of 10 gives 350.
    if (t->GetType() == 2)
        A = 360.0 - A;
    GetRecord()->m_RefX.SetValue(P.x);
    GetRecord()->m_RefY.SetValue(P.y);
    GetRecord()->m_RefZ.SetValue(P.z);
    GetRecord()->m_RefA.SetValue(A + i * t->GetAngle());
}

// Fills the caller's record and returns 0 in every case, also for a null record, so the result
// says nothing about success.
int CPoches::GetTreeInfo(PP_Mivo_SHAPE_INFOS* r)
{
    if (!r)
        return 0;
    r->Kind = 1;
    std::snprintf(r->Text, sizeof r->Text, "%s", Text(IDS_RECTANGLE, "Contour Rectangulaire").GetString());
    r->Strategy = strategy;
    GetOriginName(&r->Origin_Name);
    CCyclesUsi* cycle = defUsi ? defUsi->cycle : nullptr;
    // The cycle's own comment is preferred, and the strategy's name stands in when it is empty.
    if (cycle)
        r->Cycle_Name = !cycle->comment.IsEmpty() ? cycle->comment : Strategy_Name(cycle->strategy);
    double A = 0, X = 0, Y = 0, Z = 0, D = 0;
    GetReferences(&A, &X, &Y, &Z, &D);
    r->Pos_X = X;
    r->Pos_Y = Y;
    r->Pos_Z = Z;
    if (m_Record) {
        PP_Mivo_SHAPE_RECT_AREA& q = r->Rect;
        q.Size_X = GetRecord()->m_SizeX.GetValue();
        q.Size_Y = GetRecord()->m_SizeY.GetValue();
        q.Depth_D = D;
        q.Corner_Radius = GetRecord()->m_Radius.GetValue();
        q.Chamfer_X = GetRecord()->m_ChamferX.GetValue();
        q.Chamfer_Y = GetRecord()->m_ChamferY.GetValue();
        q.Angle_A = A;
        q.Corner_Type = static_cast<char>(GetRecord()->m_CornerType);
    }
    Shape_FillMillTech(r->Mill, defUsi);
    double x = 0, y = 0, z = 0;
    // The reference point is written when the path has a start; otherwise those fields keep what
    // the caller put there.
    if (GetPathStart(&x, &y, &z)) {
        r->Ref_X = x;
        r->Ref_Y = y;
        r->Ref_Z = z;
    }
    return 0;
}

