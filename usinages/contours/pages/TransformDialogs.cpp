/*
 * Five dialogs turn typed or picked geometry into the matrix of a transformation: translation,
 * rotation, scale, mirror and pattern. Fields hold formulas; a pick in the view comes back through
 * SetPickedPoints, which writes its coordinates into the same fields or, for the mirror, keeps the
 * line itself. OnOK then builds m_Step (the pattern also m_RowStep), and an input that would
 * change nothing closes with IDCANCEL instead of IDOK. Two dialogs touch data that outlives them,
 * the translation through the shared preview tree and the rotation through a marker in the
 * geometry pool, so both clean up in their destructors.
 */
#include "contours/pages/TransformDialogs.h"

#include <cmath>

#include "base/msgbox.h"
#include "base/strtable.h"
#include "document/UsinagesDoc.h"
#include "expressions/FormulaDDX.h"
#include "frame/MainFrame.h"
#include "geometry/ElPick.h"
#include "geometry/Point_type.h"
#include "operations/OneUsinage.h"

namespace {

// The threshold for "nothing", used alike for lengths, for an angle in degrees and for a factor's
// distance from 1: a move of 0.0004 counts as none, one of 0.001 counts.
constexpr double kTiny = 0.0005;

// The texts are written in UTF-8, the windows take code page 1252.
CString Tx(const char* utf8) { return CString(Utf8ToCp1252(utf8).c_str()); }

CUsinagesDoc* DialogDoc()
{
    // Null when there is no main frame, so callers test the result before they use it.
    CMainFrame* frame = GetMainFrame();
    return frame ? frame->GetDoc() : nullptr;
}

void InvalidateView()
{
    if (CMainFrame* frame = GetMainFrame())
        frame->RedrawView();
}

void Enable(CWnd* dlg, std::initializer_list<UINT> ids, bool on)
{
    // An id without a control is skipped.
    for (UINT id : ids)
        if (CWnd* w = dlg->GetDlgItem(id))
            w->EnableWindow(on ? TRUE : FALSE);
}

void SetPickIcon(CWnd* dlg, std::initializer_list<UINT> ids)
{
    HICON icon = Transform_PickIcon();
    if (!icon)
        return;
    for (UINT id : ids)
        if (auto* b = dynamic_cast<CButton*>(dlg->GetDlgItem(id))) {
            // The button draws an icon only with BS_ICON set, so the style comes first.
            b->ModifyStyle(0, BS_ICON);
            b->SetIcon(icon);
        }
}

CVector Numbers(const CFormulaValue& x, const CFormulaValue& y, const CFormulaValue& z)
{
    return CVector(x.GetValue(), y.GetValue(), z.GetValue());
}

void SetNumbers(CFormulaValue& x, CFormulaValue& y, CFormulaValue& z, const CVector& p)
{
    x.SetValue(p.x);
    y.SetValue(p.y);
    z.SetValue(p.z);
}

// translation(-c) * m * translation(c): m about the centre.
CMatrix44 AboutCentre(const CMatrix44& m, const CVector& c)
{
    // The left factor acts first. With centre x = 10 and a factor of 2, the point x = 12 goes to
    // 2, then 4, then 14, while x = 10 stays where it is.
    CMatrix44 to, back;
    to.SetTranslation(-c.x, -c.y, -c.z);
    back.SetTranslation(c.x, c.y, c.z);
    return to * m * back;
}

CVector Unit(const CVector& v)
{
    // (3, 4, 0) gives (0.6, 0.8, 0). A null vector comes back null instead of dividing by zero,
    // and the rotation's OnOK relies on that to refuse an axis picked from two equal points.
    const double l = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return l > 0 ? CVector(v.x / l, v.y / l, v.z / l) : CVector(0, 0, 0);
}

constexpr DWORD kPush = BS_PUSHBUTTON | WS_TABSTOP;

}  // namespace

// ---------------------------------------------------------------------------------------------
// Translation.

CTranslationValues::CTranslationValues(CWnd* parent) : CTransformations(IDD, parent)
{
    for (CFormulaValue* v : {&m_EndX, &m_EndY, &m_EndZ, &m_StartX, &m_StartY, &m_StartZ})
        v->SetValue(0);
    // The template creates label 1400 empty; its text comes from this member through DDX_Text, and
    // OnModeChange swaps it with the mode.
    m_EndLabel = Tx("Point d'arrivé:");
}

// The preview tree is shared and not a member, so its elements are deleted here, whichever way the
// dialog was closed.
CTranslationValues::~CTranslationValues() { ClearPreview(); }

void CTranslationValues::BuildTemplate(CDialogTemplate& t)
{
    t.Caption("Translations").Font("MS Sans Serif", 8);
    t.Row().Radio(1398, "Point/Point", true).Radio(1399, "Vecteur", false);
    t.Row().Static(0xFFFF, Tx("Point de départ:"), 110).Edit(1397, 60).Edit(1396, 60).Edit(1401, 60)
        .Button(1375, "...", kPush, 28);
    t.Row().Static(1400, "", 110).Edit(1395, 60).Edit(1394, 60).Edit(1402, 60).Button(1339, "...", kPush, 28);
    t.Row().Static(0xFFFF, Tx("Nombre de Répétitions"), 110).Edit(1391, 50).Spin(1129);
    t.Row().Stretch().DefButton(IDOK, "OK", 80).Button(IDCANCEL, "Annuler", kPush, 80);
}

void CTranslationValues::DoDataExchange(CDataExchange* dx)
{
    CTransformations::DoDataExchange(dx);
    DDX_Control(dx, 1129, m_Spin);
    DDX_Formula(dx, 1395, m_EndX);
    DDX_Formula(dx, 1394, m_EndY);
    DDX_Formula(dx, 1402, m_EndZ);
    DDX_Formula(dx, 1397, m_StartX);
    DDX_Formula(dx, 1396, m_StartY);
    DDX_Formula(dx, 1401, m_StartZ);
    // 0 is point to point, 1 is vector. In vector mode the end fields hold the displacement
    // itself.
    DDX_Radio(dx, 1398, m_Mode);
    DDX_Text(dx, 1400, m_EndLabel);
    DDX_Text(dx, 1391, m_Copies);
}

void CTranslationValues::RegisterHandlers(CHandlerTable& table)
{
    CTransformations::RegisterHandlers(table);
    table.OnControl(BN_CLICKED, 1375, [this]() { OnPickStartPoint(); });
    table.OnControl(BN_CLICKED, 1339, [this]() { OnPickEndPoint(); });
    table.OnControl(BN_CLICKED, 1398, [this]() { OnModeChange(); });
    table.OnControl(BN_CLICKED, 1399, [this]() { OnModeChange(); });
    for (UINT id : {1395u, 1394u, 1402u, 1397u, 1396u, 1401u})
        table.OnControl(EN_KILLFOCUS, id, [this]() { UpdateData(TRUE); });
}

BOOL CTranslationValues::OnInitDialog()
{
    CTransformations::OnInitDialog();
    m_Spin.SetRange(0, 1);
    SetPickIcon(this, {1375, 1339});
    // Brings the label, the enabled fields and the spin range in line with the mode left from
    // before, and replaces the provisional range set above.
    OnModeChange();
    return TRUE;
}

void CTranslationValues::OnModeChange()
{
    // Reads the new radio state and saves the typed texts; without it, the UpdateData(FALSE) below
    // would write old values over them.
    UpdateData(TRUE);
    const bool points = m_Mode == 0;
    Enable(this, {1375, 1397, 1396, 1401, 1339}, points);
    m_EndLabel = points ? Tx("Point d'arrivé:") : Tx("Vecteur translation:");
    // Two points allow one copy at most, a vector up to 1000. The range binds the spin only; a
    // larger number typed in the field is cut back in OnOK.
    m_Spin.SetRange(0, points ? 1 : 1000);
    UpdateData(FALSE);
}

void CTranslationValues::OnPickStartPoint() { StartPick(TRANSFORM_PICK_START); }

void CTranslationValues::OnPickEndPoint()
{
    // The start as typed must be in the members first, because it becomes the default point for
    // the pick of the end.
    UpdateData(TRUE);
    Set_Default_Point(Numbers(m_StartX, m_StartY, m_StartZ));
    StartPick(TRANSFORM_PICK_END);
}

void CTranslationValues::SetPickedPoints(const CVector& p1, const CVector&)
{
    UpdateData(TRUE);
    // The active pick mode tells which point was asked for; under another mode the fields stay as
    // they are. The second point is not used here.
    if (Transform_GetPickMode() == TRANSFORM_PICK_START) {
        SetNumbers(m_StartX, m_StartY, m_StartZ, p1);
        Set_Default_Point(p1);
    } else if (Transform_GetPickMode() == TRANSFORM_PICK_END) {
        SetNumbers(m_EndX, m_EndY, m_EndZ, p1);
    }
    UpdateData(FALSE);
}

void CTranslationValues::SetPreviewElements(std::vector<ElPick*>& picked)
{
    // The tree receives clones, since ClearPreview deletes what it holds and the picked elements
    // must survive that. Null records, records without an element and failed clones are skipped.
    CGrElemTree* preview = Transform_GetPreviewTree();
    preview->RemoveAll();
    for (ElPick* r : picked)
        if (CGraphicElem* e = r ? r->GetElement() : nullptr)
            if (CGraphicElem* copy = e->Clone())
                preview->AddHead(copy);
}

void CTranslationValues::SetPreviewOperations(std::vector<COneUsinage*>& ops)
{
    CGrElemTree* preview = Transform_GetPreviewTree();
    const CMatrix44 identity;
    CGrElemTree work;
    for (COneUsinage* op : ops) {
        // Each operation fills the work tree twice, with its drawn geometry and then with its
        // transformed elements. RemoveAll after each transfer empties the work tree without
        // deleting, so the second transfer does not add the first elements again and they live on
        // in the preview.
        op->DrawGeometry(&work, &identity);
        preview->AddTailList(&work);
        work.RemoveAll();
        op->ForEachElemTransformed(&work, &identity);
        preview->AddTailList(&work);
        work.RemoveAll();
    }
}

void CTranslationValues::ClearPreview() { Transform_GetPreviewTree()->DeleteAll(); }

void CTranslationValues::OnOK()
{
    // A field that fails the exchange keeps the dialog open.
    if (!UpdateData(TRUE))
        return;
    CVector v;
    if (m_Mode == 1) {
        v = Numbers(m_EndX, m_EndY, m_EndZ);
    } else {
        const CVector a = Numbers(m_StartX, m_StartY, m_StartZ), b = Numbers(m_EndX, m_EndY, m_EndZ);
        // From (10, 0, 0) to (25, 5, 0) the displacement is (15, 5, 0).
        v = CVector(b.x - a.x, b.y - a.y, b.z - a.z);
        if (m_Copies > 1)
            m_Copies = 1;
    }
    m_Step.SetIdentity();
    m_Step.SetTranslation(v.x, v.y, v.z);
    const double length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    // Only a null move without copies is treated as a cancel; with a copy asked for, a null move
    // is still accepted.
    EndDialog(m_Copies == 0 && length < kTiny ? IDCANCEL : IDOK);
}

// ---------------------------------------------------------------------------------------------
// Rotation.

CRotations::CRotations(CWnd* parent) : CTransformations(IDD, parent), m_Marker(new CPoint_type)
{
    for (CFormulaValue* v : {&m_Angle, &m_CX, &m_CY, &m_CZ, &m_AX, &m_AY, &m_AZ})
        v->SetValue(0);
}

// Also covers a dialog destroyed without OnOK or OnCancel: the pool would otherwise keep a pointer
// to a deleted marker.
CRotations::~CRotations() { RemoveMarker(); }

void CRotations::BuildTemplate(CDialogTemplate& t)
{
    t.Caption("Rotations").Font("MS Sans Serif", 8);
    t.Row().Radio(1447, "2D", true).Radio(1448, "3D", false);
    t.Row().Static(0xFFFF, "Angle de rotation", 130).Edit(1134, 70).Stretch();
    t.Row();
    t.BeginGroup(0xFFFF, "Point de centre");
    t.Row().Edit(1401, 60).Edit(1402, 60).Edit(1403, 60).Button(1375, "...", kPush, 28);
    t.EndGroup();
    t.Row();
    t.BeginGroup(0xFFFF, "Direction de l'axe de rotation");
    t.Row().Radio(1449, "X", true).Radio(1450, "Y", false).Radio(1451, "Z", false).Radio(1452, "?", false);
    t.Row().Edit(1404, 60).Edit(1405, 60).Edit(1406, 60).Button(1376, "...", kPush, 28);
    t.EndGroup();
    t.Row().Static(0xFFFF, Tx("Nb Répétitions"), 130).Edit(1391, 50).Spin(1129);
    t.Row().Stretch().DefButton(IDOK, "OK", 80).Button(IDCANCEL, "Annuler", kPush, 80);
}

void CRotations::DoDataExchange(CDataExchange* dx)
{
    CTransformations::DoDataExchange(dx);
    DDX_Control(dx, 1129, m_Spin);
    DDX_Formula(dx, 1134, m_Angle);
    DDX_Formula(dx, 1401, m_CX);
    DDX_Formula(dx, 1402, m_CY);
    DDX_Radio(dx, 1447, m_Type);
    DDX_Radio(dx, 1449, m_Axis);
    DDX_Text(dx, 1391, m_Copies);
    DDX_Formula(dx, 1404, m_AX);
    DDX_Formula(dx, 1405, m_AY);
    DDX_Formula(dx, 1406, m_AZ);
    DDX_Formula(dx, 1403, m_CZ);
}

void CRotations::RegisterHandlers(CHandlerTable& table)
{
    CTransformations::RegisterHandlers(table);
    table.OnControl(BN_CLICKED, 1375, [this]() { OnPickCentre(); });
    table.OnControl(BN_CLICKED, 1376, [this]() { OnPickAxis(); });
    for (UINT id : {1449u, 1450u, 1451u, 1452u})
        table.OnControl(BN_CLICKED, id, [this]() { OnAxisChoice(); });
    table.OnControl(BN_CLICKED, 1447, [this]() { OnRotationTypeChange(); });
    table.OnControl(BN_CLICKED, 1448, [this]() { OnRotationTypeChange(); });
    // The marker follows the centre at each keystroke; the fields themselves are refreshed only
    // when the focus leaves.
    for (UINT id : {1401u, 1402u, 1403u})
        table.OnControl(EN_CHANGE, id, [this]() { UpdateCentreMarker(); });
    for (UINT id : {1134u, 1401u, 1402u, 1403u})
        table.OnControl(EN_KILLFOCUS, id, [this]() { Transform_RefreshFields(this); });
}

BOOL CRotations::OnInitDialog()
{
    CTransformations::OnInitDialog();
    m_Spin.SetRange(0, 1000);
    SetPickIcon(this, {1375, 1376});
    OnRotationTypeChange();
    CUsinagesDoc* doc = DialogDoc();
    COneUsinage* pool = doc ? doc->GetGeomPool() : nullptr;
    // The pool gets the bare pointer while the dialog keeps ownership. The Find avoids a second
    // entry, which would matter because RemoveMarker takes out just one.
    if (pool && pool->geometry && !pool->geometry->Find(m_Marker.get()))
        pool->geometry->AddTail(m_Marker.get());
    InvalidateView();
    UpdateCentreMarker();
    return TRUE;
}

void CRotations::OnRotationTypeChange()
{
    UpdateData(TRUE);
    const bool threeD = m_Type == 1;
    // 2D forces the Z axis (2), 3D starts on the free axis "?" (3). The value must reach the
    // buttons through UpdateData(FALSE) before OnAxisChoice, which reads it back from them.
    m_Axis = threeD ? 3 : 2;
    Enable(this, {1403, 1449, 1450, 1451, 1452}, threeD);
    UpdateData(FALSE);
    OnAxisChoice();
}

void CRotations::OnAxisChoice()
{
    UpdateData(TRUE);
    static const CVector axes[3] = {CVector(1, 0, 0), CVector(0, 1, 0), CVector(0, 0, 1)};
    // Choices 0 to 2 write a unit vector into the axis fields. Choice 3 leaves the numbers in
    // place as a starting point: going from 2D to 3D shows (0, 0, 1), now editable.
    if (m_Axis >= 0 && m_Axis <= 2)
        SetNumbers(m_AX, m_AY, m_AZ, axes[m_Axis]);
    Enable(this, {1404, 1405, 1406, 1376}, m_Axis == 3);
    UpdateData(FALSE);
    UpdateCentreMarker();
}

void CRotations::UpdateCentreMarker()
{
    // The centre as typed so far (a text that does not evaluate keeps the last number).
    const UINT ids[3] = {1401, 1402, 1403};
    // Starts from the last exchanged numbers, and each text is evaluated in a temporary, so a
    // half-typed formula never reaches m_CX, m_CY or m_CZ. With no window yet, the loop is skipped
    // and these numbers serve as they are.
    double c[3] = {m_CX.GetValue(), m_CY.GetValue(), m_CZ.GetValue()};
    for (int i = 0; i < 3 && m_hWnd; ++i)
        if (GetDlgItem(ids[i])) {
            CString text;
            GetDlgItemText(ids[i], text);
            CFormulaValue typed;
            typed.text = text;
            WORD error = 0;
            Evaluate_Formula(typed, &error);
            if (error == 0 && !text.IsEmpty())
                c[i] = typed.GetValue();
        }
    m_Marker->Set(c[0], c[1], c[2], 6);
    Transform_SharedDirection() = Numbers(m_AX, m_AY, m_AZ);
    // The marker is tied to the document's current referential at every update, so a change of it
    // is picked up too.
    if (CUsinagesDoc* doc = DialogDoc())
        m_Marker->GetAttributes().SetReferential(doc->GetCurrentRef());
    InvalidateView();
}

void CRotations::OnPickCentre() { StartPick(TRANSFORM_PICK_ROTATION_CENTRE); }
void CRotations::OnPickAxis() { StartPick(TRANSFORM_PICK_LINE); }

void CRotations::SetPickedPoints(const CVector& p1, const CVector& p2)
{
    UpdateData(TRUE);
    // The direction from the first point to the second, reduced to length 1; null when the two
    // coincide.
    const CVector axis = Unit(CVector(p2.x - p1.x, p2.y - p1.y, p2.z - p1.z));
    if (Transform_GetPickMode() == TRANSFORM_PICK_ROTATION_CENTRE) {
        SetNumbers(m_CX, m_CY, m_CZ, p1);
        // A centre pick also sets the axis, but only in 3D with the free axis; a fixed X, Y or Z
        // is kept.
        if (m_Type == 1 && m_Axis == 3)
            SetNumbers(m_AX, m_AY, m_AZ, axis);
    } else {
        SetNumbers(m_AX, m_AY, m_AZ, axis);
    }
    UpdateData(FALSE);
    UpdateCentreMarker();
}

void CRotations::RemoveMarker()
{
    CUsinagesDoc* doc = DialogDoc();
    COneUsinage* pool = doc ? doc->GetGeomPool() : nullptr;
    // Takes the entry out of the list without deleting the marker. A second call finds nothing and
    // does nothing, so OnOK or OnCancel followed by the destructor is harmless.
    if (pool && pool->geometry)
        if (POSITION pos = pool->geometry->Find(m_Marker.get()))
            pool->geometry->RemoveAt(pos);
}

void CRotations::OnOK()
{
    if (!Transform_RefreshFields(this))
        return;
    const CVector axis = Numbers(m_AX, m_AY, m_AZ);
    // Checked before the marker is removed, so after the warning the dialog goes on with its
    // marker still in view.
    if (std::sqrt(axis.x * axis.x + axis.y * axis.y + axis.z * axis.z) < kTiny) {
        AfxMessageBox(LoadStringOrRegister(92, "Attention, Axe de rotation mal défini."), MB_ICONWARNING);
        return;
    }
    CMatrix44 r;
    // The field is in degrees, the matrix takes radians: 90 becomes about 1.5708.
    r.SetRotationAxis(axis.x, axis.y, axis.z, m_Angle.GetValue() * 3.14159265358979323846 / 180.0);
    m_Step = AboutCentre(r, Numbers(m_CX, m_CY, m_CZ));
    // Every way out takes the marker out of the pool.
    RemoveMarker();
    InvalidateView();
    // A null angle is a cancel only when no copies are asked for.
    EndDialog(m_Copies == 0 && std::fabs(m_Angle.GetValue()) < kTiny ? IDCANCEL : IDOK);
}

void CRotations::OnCancel()
{
    RemoveMarker();
    InvalidateView();
    CTransformations::OnCancel();
}

// ---------------------------------------------------------------------------------------------
// Scale.

CScale::CScale(CWnd* parent) : CTransformations(IDD, parent)
{
    m_Factor.SetValue(2);
    for (CFormulaValue* v : {&m_CX, &m_CY, &m_CZ})
        v->SetValue(0);
}

void CScale::BuildTemplate(CDialogTemplate& t)
{
    t.Caption("Echelle").Font("MS Sans Serif", 8);
    t.Row().Radio(1447, "2D", true).Radio(1448, "3D", false).Stretch().Button(1376, "Transforme", kPush, 80);
    t.Row().Static(0xFFFF, "Facteur d'echelle", 110).Edit(1404, 70);
    t.Row().Static(0xFFFF, "Point d'origine", 110).Edit(1405, 60).Edit(1406, 60).Edit(1657, 60)
        .Button(1375, "...", kPush, 28);
    t.Row().Stretch().DefButton(IDOK, "OK", 80).Button(IDCANCEL, "Annuler", kPush, 80);
}

void CScale::DoDataExchange(CDataExchange* dx)
{
    CTransformations::DoDataExchange(dx);
    DDX_Control(dx, 1376, m_CopyButton);
    DDX_Radio(dx, 1447, m_Type);
    DDX_Formula(dx, 1404, m_Factor);
    DDX_Formula(dx, 1405, m_CX);
    DDX_Formula(dx, 1406, m_CY);
    DDX_Formula(dx, 1657, m_CZ);
}

void CScale::RegisterHandlers(CHandlerTable& table)
{
    CTransformations::RegisterHandlers(table);
    table.OnControl(BN_CLICKED, 1375, [this]() { OnPickCentre(); });
    table.OnControl(BN_CLICKED, 1376, [this]() { OnToggleCopy(); });
    table.OnControl(BN_CLICKED, 1447, [this]() { OnScaleTypeChange(); });
    table.OnControl(BN_CLICKED, 1448, [this]() { OnScaleTypeChange(); });
    for (UINT id : {1404u, 1405u, 1406u, 1657u})
        table.OnControl(EN_KILLFOCUS, id, [this]() { Transform_RefreshFields(this); });
}

BOOL CScale::OnInitDialog()
{
    CTransformations::OnInitDialog();
    // Each opening starts without a copy, whatever the last use left; the image on the button is
    // then brought in line.
    m_Copies = 0;
    ShowCopyImage();
    SetPickIcon(this, {1375});
    OnScaleTypeChange();
    return TRUE;
}

void CScale::OnScaleTypeChange()
{
    UpdateData(TRUE);
    // The Z of the origin can be typed in 3D only.
    Enable(this, {1657}, m_Type == 1);
    UpdateData(FALSE);
}

void CScale::OnPickCentre() { StartPick(TRANSFORM_PICK_SCALE_CENTRE); }

void CScale::SetPickedPoints(const CVector& p1, const CVector&)
{
    UpdateData(TRUE);
    m_CX.SetValue(p1.x);
    m_CY.SetValue(p1.y);
    // In 2D the picked height is dropped and the Z field keeps its number.
    if (m_Type == 1)
        m_CZ.SetValue(p1.z);
    UpdateData(FALSE);
}

void CScale::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    // In 2D the Z scale is 1, so the centre's Z has no effect on the result; it is set to 0 all
    // the same.
    if (m_Type == 0)
        m_CZ.SetValue(0);
    const double f = m_Factor.Recompute();
    CMatrix44 s;
    // Only the diagonal is written; the other cells come from the default constructor, which this
    // file also relies on for its identity matrix.
    s(0, 0) = f;
    s(1, 1) = f;
    s(2, 2) = m_Type == 1 ? f : 1;
    m_Step = AboutCentre(s, Numbers(m_CX, m_CY, m_CZ));
    // A factor near 0 would flatten the geometry and is refused even with a copy. A factor of 1 is
    // refused only without one. Negative factors pass: -1 is a distance of 2 away from 1.
    const bool nothing = std::fabs(f) < kTiny || (std::fabs(f - 1) < kTiny && m_Copies == 0);
    EndDialog(nothing ? IDCANCEL : IDOK);
}

// ---------------------------------------------------------------------------------------------
// Mirror.

CSymmetry::CSymmetry(CWnd* parent) : CTransformations(IDD, parent) { m_Offset.SetValue(0); }

void CSymmetry::BuildTemplate(CDialogTemplate& t)
{
    t.Caption("Symmetries").Font("MS Sans Serif", 8);
    t.Row().Radio(1410, "...", true).Radio(1408, "X", false).Radio(1409, "Y", false).Stretch()
        .Button(1376, "Transforme", kPush, 80);
    t.Row().Static(0xFFFF, Tx("Décalage"), 80).Edit(1411, 70);
    t.Row().Stretch().DefButton(IDOK, "OK", 80).Button(IDCANCEL, "Annuler", kPush, 80);
}

void CSymmetry::DoDataExchange(CDataExchange* dx)
{
    CTransformations::DoDataExchange(dx);
    DDX_Control(dx, 1376, m_CopyButton);
    DDX_Formula(dx, 1411, m_Offset);
    DDX_Radio(dx, 1410, m_Choice);
}

void CSymmetry::RegisterHandlers(CHandlerTable& table)
{
    CTransformations::RegisterHandlers(table);
    table.OnControl(BN_CLICKED, 1376, [this]() { OnToggleCopy(); });
    table.OnControl(BN_CLICKED, 1410, [this]() { OnPickAxis(); });
    table.OnControl(BN_CLICKED, 1408, [this]() { OnAxisChoice(); });
    table.OnControl(BN_CLICKED, 1409, [this]() { OnAxisChoice(); });
    table.OnControl(EN_KILLFOCUS, 1411, [this]() { Transform_RefreshFields(this); });
}

BOOL CSymmetry::OnInitDialog()
{
    CTransformations::OnInitDialog();
    SetPickIcon(this, {1410});
    Enable(this, {1411}, m_Choice != 0);
    // The copy flag keeps its last value; the toggle shows its image.
    m_Copies = std::abs(m_Copies - 1);
    OnToggleCopy();
    return TRUE;
}

void CSymmetry::OnPickAxis()
{
    // The offset applies to the X and Y mirrors only, so it is locked while a picked line is the
    // choice.
    Enable(this, {1411}, false);
    StartPick(TRANSFORM_PICK_LINE);
}

void CSymmetry::OnAxisChoice() { Enable(this, {1411}, true); }

void CSymmetry::SetPickedPoints(const CVector& p1, const CVector& p2)
{
    UpdateData(TRUE);
    m_LineStart = p1;
    m_LineEnd = p2;
    // Seen from above the two points coincide, as for a line from (5, 5, 0) to (5, 5, 20), and no
    // vertical plane can be drawn from them. -1 leaves all three buttons unchecked.
    if (std::hypot(p2.x - p1.x, p2.y - p1.y) < kTiny)
        m_Choice = -1;
    UpdateData(FALSE);
}

void CSymmetry::PickCancelled()
{
    UpdateData(TRUE);
    // Without a line no choice remains; OK then ends as a cancel unless X or Y is clicked first.
    m_Choice = -1;
    UpdateData(FALSE);
}

void CSymmetry::OnOK()
{
    if (!Transform_RefreshFields(this))
        return;
    const double v = m_Offset.GetValue();
    switch (m_Choice) {
    case 0:
        // Three points give the mirror plane. The third lies 10 above the start of the line, so
        // the plane stands vertical on it.
        m_Step.SetMirror(m_LineStart, m_LineEnd, CVector(m_LineStart.x, m_LineStart.y, m_LineStart.z + 10));
        break;
    case 1:
        // The plane y = v, along X: with an offset of 5, the point (3, 2) goes to (3, 8).
        m_Step.SetMirror(CVector(0, v, 0), CVector(100, v, 0), CVector(100, v, 10));
        break;
    case 2:
        // The plane x = v, along Y: with an offset of 5, the point (3, 2) goes to (7, 2).
        m_Step.SetMirror(CVector(v, 0, 0), CVector(v, 100, 0), CVector(v, 100, 10));
        break;
    default:
        EndDialog(IDCANCEL);
        return;
    }
    EndDialog(IDOK);
}

// ---------------------------------------------------------------------------------------------
// Pattern.

CPattern::CPattern(CWnd* parent) : CTransformations(IDD, parent)
{
    for (CFormulaValue* v : {&m_X2, &m_X1, &m_Y1, &m_Y2})
        v->SetValue(0);
    // The counts here are totals, so 1 stands for the original alone, whereas in the other dialogs
    // 0 means no copy.
    m_Copies = 1;
    m_Rows = 1;
}

void CPattern::BuildTemplate(CDialogTemplate& t)
{
    t.Caption(Tx("Répétitions")).Font("MS Sans Serif", 8);
    t.BeginGroup(0xFFFF, Tx("Déplacement 1ère Direction"));
    t.Row().Static(0xFFFF, "X", 20).Edit(1416, 60).Static(0xFFFF, "Y", 20).Edit(1415, 60);
    t.Row().Static(0xFFFF, "Nbre Total", 60).Edit(1419, 50).Spin(1392);
    t.EndGroup();
    t.BeginGroup(0xFFFF, Tx("Déplacement 2ème Direction"));
    t.Row().Static(0xFFFF, "X", 20).Edit(1418, 60).Static(0xFFFF, "Y", 20).Edit(1417, 60);
    t.Row().Static(0xFFFF, "Nbre Total", 60).Edit(1420, 50).Spin(1133);
    t.EndGroup();
    t.Row().Stretch().DefButton(IDOK, "OK", 80).Button(IDCANCEL, "Annuler", kPush, 80);
}

void CPattern::DoDataExchange(CDataExchange* dx)
{
    CTransformations::DoDataExchange(dx);
    DDX_Control(dx, 1133, m_SecondSpin);
    DDX_Control(dx, 1392, m_FirstSpin);
    DDX_Formula(dx, 1418, m_X2);
    DDX_Formula(dx, 1416, m_X1);
    DDX_Formula(dx, 1415, m_Y1);
    DDX_Formula(dx, 1417, m_Y2);
    DDX_Text(dx, 1419, m_Copies);
    DDX_Text(dx, 1420, m_Rows);
}

void CPattern::RegisterHandlers(CHandlerTable& table)
{
    CTransformations::RegisterHandlers(table);
    // A formula is refreshed when its field loses the focus; the two counts have no handler of
    // their own.
    for (UINT id : {1416u, 1415u, 1418u, 1417u})
        table.OnControl(EN_KILLFOCUS, id, [this]() { Transform_RefreshFields(this); });
}

BOOL CPattern::OnInitDialog()
{
    CTransformations::OnInitDialog();
    m_SecondSpin.SetRange(1, 1000);
    m_FirstSpin.SetRange(1, 1000);
    UpdateData(FALSE);
    return TRUE;
}

void CPattern::OnOK()
{
    if (!Transform_RefreshFields(this))
        return;
    const CVector d1(m_X1.GetValue(), m_Y1.GetValue(), 0), d2(m_X2.GetValue(), m_Y2.GetValue(), 0);
    const bool still = std::hypot(d1.x, d1.y) < kTiny && std::hypot(d2.x, d2.y) < kTiny;
    // Nothing to repeat when neither direction moves, or when both totals are below 2. One row is
    // enough: totals of 3 and 1 with a first direction of (50, 0) pass.
    if (still || (m_Copies < 2 && m_Rows < 2)) {
        EndDialog(IDCANCEL);
        return;
    }
    m_Step.SetIdentity();
    // m_Step leads to the next place along the first direction, m_RowStep to the next row along
    // the second. Both stay in the plane, with a Z of 0.
    m_Step.SetTranslation(d1.x, d1.y, 0);
    m_RowStep.SetIdentity();
    m_RowStep.SetTranslation(d2.x, d2.y, 0);
    EndDialog(IDOK);
}
