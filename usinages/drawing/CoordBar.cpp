/*
 * Runs the coordinate toolbar: five fields for X, Y, Z, length and angle, a type selector and the
 * buttons around them. Characters reach the focused field through the bar, which then tells the
 * current command that the values changed, and the data exchange turns texts into numbers and
 * marks those that fail. Values computed from the cursor come back through ShowPointValues, which
 * leaves typed fields alone. For the Ref type a temporary pick replaces the current tool, and the
 * saved tool and callback are put back when it ends or is cancelled.
 */
#include "drawing/CoordBar.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "base/strtable.h"
#include "document/UsinagesDoc.h"
#include "drawing/CoordEntry.h"
#include "expressions/FormulaDDX.h"
#include "frame/FrameBars.h"
#include "frame/Graphic.h"
#include "frame/MainFrame.h"
#include "geometry/Geometrie.h"
#include "geometry/GrElemTree.h"
#include "geometry/Point_type.h"
#include "geometry/Referentiel.h"
#include "geometry/Segment_type.h"
#include "picking/Pick.h"
#include "picking/PickPoint.h"
#include "ui/DC.h"
#include "ui/PaintDC.h"
#include "ui/Menu.h"

namespace {

CCoordBar* g_CoordBar = nullptr;
// The reference pick: one point, every snap kind, prompt 29031.
CPick* MakeReferencePointPick()
{
    CMainFrame* f = GetMainFrame();
    static const WORD prompts[5] = {POINT_OPTION_CLICK, PICK_NO_PROMPT, PICK_NO_PROMPT, PICK_NO_PROMPT,
                                    PICK_NO_PROMPT};
    return new CPickPoint(f ? f->GetDoc() : nullptr, 0xFFFF, 1, 1, nullptr, prompts);
}
CCoordBar::ReferencePickMaker g_ReferencePickMaker = &MakeReferencePointPick;


// The process-wide entry values.
CVector g_ReferencePoint(0, 0, 0);
// In radians, while the angle field works in degrees.
double g_ReferenceAngle = 0;
bool g_TurningMode = false;

void RegisterCoordStrings()
{
    static const StringTableRow rows[] = {
        {400, "Paramétre"},
        {545, "Longueur"},
        {29031, "Sélection d'un point en cliquant\nPoint Cliqué"},
        {30843, "Annule le dernier point\nAnnuler point"},
        {30859, "Annule la commande\nAnnuler"},
        {30860, "Valide le point saisi\nValider"},
    };
    RegisterStringTableUtf8(nullptr, rows, sizeof rows / sizeof rows[0]);
    // One popup holding one item: OnContextMenu takes submenu 0 of this menu, so the popup must
    // stay first.
    const std::vector<MenuResourceItem> menu = {
        {MF_POPUP | MF_END, 0, CString("Coord")},
        {MF_STRING | MF_END, ID_TURNING_MODE, CString("Mode Tournage")},
    };
    RegisterMenuResource(nullptr, IDR_COORD_MENU, menu);
}

// Half away from zero.
double RoundTo(double v, int decimals)
{
    const double f = std::pow(10.0, decimals);
    return std::round(v * f) / f;
}

// Text the user typed must not be overwritten by the value that follows the cursor. At 3 decimals,
// 12.34567 is shown as 12.346.
void ShowValue(CCoordEdit& field, CFormulaValue& value, double v, int decimals)
{
    if (field.typed)
        return;
    value.SetValue(RoundTo(v, decimals));
}

CUsinagesDoc* Doc()
{
    CMainFrame* f = GetMainFrame();
    return f ? f->GetDoc() : nullptr;
}

CPick* CurrentPick()
{
    CUsinagesDoc* doc = Doc();
    return doc ? dynamic_cast<CPick*>(doc->GetCurrentTool()) : nullptr;
}

// Direction of d in degrees in [0, 360); a vertical one (X within 0.0005 of 0) reads 90 or 270.
double DirectionDegrees(const CVector& d)
{
    // A null vector also takes this branch and reads 270. Further down, (-1, -1) gives -135, which
    // is turned into 225.
    if (std::fabs(d.x) <= 0.0005)
        return d.y > 0 ? 90.0 : 270.0;
    double a = std::atan2(d.y, d.x) * 180.0 / M_PI;
    if (a < 0)
        a += 360.0;
    return a;
}

}  // namespace

CVector& CoordReferencePoint() { return g_ReferencePoint; }
double& CoordReferenceAngle() { return g_ReferenceAngle; }
bool& CoordTurningMode() { return g_TurningMode; }

CCoordBar* GetCoordBar() { return g_CoordBar; }

void CCoordBar::SetReferencePickMaker(ReferencePickMaker maker)
{
    g_ReferencePickMaker = maker ? maker : &MakeReferencePointPick;
}

// ---------------------------------------------------------------------------------------------

CCoordEdit::CCoordEdit() { background.CreateSolidBrush(RGB(255, 255, 255)); }

CCoordEdit::~CCoordEdit() { background.DeleteObject(); }

void CCoordEdit::Clear()
{
    typed = false;
    if (m_hWnd)
        SetWindowText("");
}

void CCoordEdit::RegisterHandlers(CHandlerTable& table)
{
    CEdit::RegisterHandlers(table);
    // After each character the field itself takes, it is typed while it holds text.
    table.OnMessage(WM_CHAR, [this](WPARAM, LPARAM) {
        // The field must process the character first, since the text length is read afterwards.
        // Values written with SetWindowText do not pass here, so a value merely shown does not
        // count as typed.
        const LRESULT r = Default();
        typed = GetWindowTextLength() > 0;
        return r;
    });
    table.OnSetFocus([this](CWnd*) {
        Default();
        if (bar)
            bar->OnFieldFocus(static_cast<UINT>(GetDlgCtrlID()));
    });
    // The wheel over a field zooms the view.
    table.OnMessage(WM_MOUSEWHEEL, [](WPARAM w, LPARAM l) -> LRESULT {
        if (CGraphic* g = GetActiveGraphic())
            return g->SendMessage(WM_MOUSEWHEEL, w, l);
        return 0;
    });
    // The frame: focus colour, plain or disabled.
    table.OnPaint([this]() {
        // The standard painting runs first, as it would otherwise cover the frame drawn below.
        Default();
        if (!bar || !m_hWnd)
            return;
        CClientDC dc(this);
        CRect r;
        GetClientRect(&r);
        // A typed text that does not evaluate is framed in red.
        int n = 0;
        while (n < 5 && bar->FieldByIndex(n) != this)
            ++n;
        const bool notEvaluated = n < 5 && typed && bar->bad[n];
        // The order sets the priority: a text that failed is red even when its field is disabled
        // or has the focus.
        const COLORREF frame = notEvaluated                           ? RGB(255, 0, 0)
                               : !IsWindowEnabled()                   ? RGB(200, 200, 185)
                               : bar->focusedField == GetDlgCtrlID() ? RGB(255, 199, 60) : RGB(127, 157, 185);
        CPen pen(PS_SOLID, 1, frame);
        CPen* old = dc.SelectObject(&pen);
        dc.SelectStockObject(NULL_BRUSH);
        dc.Rectangle(r);
        dc.SelectObject(old);
    });
}

void CCoordCombo::RegisterHandlers(CHandlerTable& table)
{
    CComboBox::RegisterHandlers(table);
    table.OnSetFocus([this](CWnd*) {
        Default();
        if (bar)
            bar->OnFieldFocus(static_cast<UINT>(GetDlgCtrlID()));
    });
}

// ---------------------------------------------------------------------------------------------

CCoordBar::CCoordBar()
{
    // The bar becomes the process-wide instance and its entry the shared point entry. The children
    // get a back pointer because their handlers call the bar.
    g_CoordBar = this;
    SetPointEntry(&m_Entry);
    for (CCoordEdit* f : {&fieldX, &fieldY, &fieldZ, &fieldL, &fieldA})
        f->bar = this;
    typeSelector.bar = this;
    lengthMode.bar = this;
    for (CDrawCmd* c : std::initializer_list<CDrawCmd*>{&cmdLength, &cmdSegment, &cmd3Points, &cmdCentre, &cmdSpline,
                                                        &cmdPoint, &cmdNone})
        c->m_Bar = this;
}

CCoordBar::~CCoordBar()
{
    // Another bar may have taken the global over since, so it is cleared just when it still names
    // this one.
    if (g_CoordBar == this)
        g_CoordBar = nullptr;
}

BOOL CCoordBar::CreateControls()
{
    // The strings must be registered before the length selector loads its entries 400 and 545.
    RegisterCoordStrings();
    CFont* gui = CFont::FromHandle(static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)));
    // The rectangle of a control's button, the button turned into a separator of that width
    // (none: the button keeps its style).
    auto place = [this](UINT id, int width, CRect& r) {
        // The width is set before the rectangle is read, so the control covers the resized item.
        // An id that is not on the toolbar makes the creation of the whole bar fail.
        const int i = CommandToIndex(id);
        if (i < 0)
            return false;
        if (width > 0)
            SetButtonInfo(i, id, TBBS_SEPARATOR, width);
        GetItemRect(i, &r);
        return true;
    };
    auto label = [&](CStatic& s, UINT id, const char* text, int separator, int width) {
        CRect r;
        if (!place(id, separator, r) || !s.Create(text, WS_CHILD | WS_VISIBLE, CRect(r.left, 2, r.left + width, 19), this, id))
            return false;
        s.SetFont(gui);
        return true;
    };
    auto field = [&](CCoordEdit& e, UINT id, int separator, int width) {
        CRect r;
        if (!place(id, separator, r) ||
            !e.Create(WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL | ES_WANTRETURN, CRect(r.left, 2, r.left + width, 19), this, id))
            return false;
        e.SetFont(gui);
        return true;
    };
    // A drop-down list in the place of its item, with its entries, the first one chosen.
    const auto combo = [&](CComboBox& c, UINT id, int width, std::initializer_list<CString> entries, CRect& r) {
        if (!place(id, width, r) || !c.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | CBS_DROPDOWNLIST,
                                              CRect(r.left, r.top, r.left + width, r.bottom), this, id))
            return false;
        c.SetFont(gui);
        for (const CString& e : entries)
            c.AddString(e);
        c.SetCurSel(0);
        SetComboDropHeight(&c, 10);
        return true;
    };
    bool ok = true;
    {
        CRect r;
        ok = combo(typeSelector, ID_COORD_TYPE, 45, {CString("Abs")}, r);
    }
    ok = ok && label(labelX, ID_COORD_LABEL_X, "X", 10, 50) && field(fieldX, ID_COORD_X, 50, 50) &&
         label(labelY, ID_COORD_LABEL_Y, "Y", 10, 50) && field(fieldY, ID_COORD_Y, 50, 50) &&
         label(labelL, ID_COORD_LABEL_L, "L", 10, 50);
    if (ok) {
        // The length-or-parameter selector and the length field share one place: the field
        // layout of the command shows one of them.
        CRect r;
        ok = combo(lengthMode, ID_COORD_LENGTH_MODE, 75, {LoadString(400), LoadString(545)}, r);
        if (ok) {
            // The length field has no place of its own: its toolbar item is hidden and the field
            // is laid over the selector's rectangle.
            const int i = CommandToIndex(ID_COORD_LENGTH);
            if (i >= 0)
                SetButtonStyle(i, GetButtonStyle(i) | TBBS_HIDDEN);
            ok = fieldL.Create(WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL | ES_WANTRETURN, CRect(r.left, 2, r.left + 50, 19),
                               this, ID_COORD_LENGTH);
            if (ok)
                fieldL.SetFont(gui);
        }
    }
    ok = ok && label(labelA, ID_COORD_LABEL_ANGLE, "Ang", 20, 40) && field(fieldA, ID_COORD_ANGLE, 40, 40) &&
         label(labelZ, ID_COORD_LABEL_Z, "Z", 10, 50) && field(fieldZ, ID_COORD_Z, 50, 50);
    if (!ok)
        return FALSE;
    // The plain point layout: the length field shows, the selector of the "Param" type not.
    lengthMode.ShowWindow(SW_HIDE);
    focusedField = ID_COORD_X;
    UpdateButtons();
    return TRUE;
}

// A cleared free bit means locked. Numbers outside 0 to 4 answer false.
bool CCoordBar::IsFieldLocked(int n) const
{
    static const BYTE bits[5] = {COORD_FREE_X, COORD_FREE_Y, COORD_FREE_Z, COORD_FREE_L, COORD_FREE_A};
    return n >= 0 && n < 5 && (freeBits & bits[n]) == 0;
}

// Marks the entry complete and disables the fields left untyped; layouts 2 and 3 keep length and
// angle open. A typed text that does not evaluate stops this before complete is set.
void CCoordBar::UpdateFieldStates()
{
    // A field that does not evaluate fixes nothing.
    if (AnyBad())
        return;
    complete = TRUE;
    for (CCoordEdit* f : {&fieldX, &fieldY})
        if (f->m_hWnd && !f->typed)
            f->EnableWindow(FALSE);
    if (fieldLayout != 2 && fieldLayout != 3)
        for (CCoordEdit* f : {&fieldL, &fieldA})
            if (f->m_hWnd && !f->typed)
                f->EnableWindow(FALSE);
    UpdateButtons();
}

void CCoordBar::DoDataExchange(CDataExchange* pDX)
{
    if (!IsWindowVisible())
        return;
    // Formulas may use l, the length of the first previewed element, which stays 0 when that is no
    // contour element. The names and numbers below pair up by position.
    double l = 0;
    CGrElemTree& preview = PreviewList();
    if (!preview.IsEmpty()) {
        CGraphicElem* first = preview.GetHead();
        if (first && first->IsContourElement())
            if (auto* g = dynamic_cast<CGeometrie*>(first))
                l = g->ComputeLength();
    }
    static const char* const names[4] = {"l", "$tooldiam", "", ""};
    const double numbers[4] = {l, 0, 0, 0};
    static const UINT ids[5] = {ID_COORD_X, ID_COORD_Y, ID_COORD_Z, ID_COORD_LENGTH, ID_COORD_ANGLE};
    for (int n = 0; n < 5; ++n) {
        CWnd* c = GetDlgItem(static_cast<int>(ids[n]));
        if (!c)
            continue;
        CFormulaValue& value = Value(n);
        if (!pDX->m_bSaveAndValidate) {
            DDX_FormulaValues(pDX, static_cast<int>(ids[n]), value, names, numbers);
            if (c->m_hWnd)
                c->Invalidate();
            continue;
        }
        // An empty field is worth 0 and stays empty.
        if (c->GetWindowTextLength() == 0) {
            value.text.Empty();
            value.value = 0;
            bad[n] = false;
            continue;
        }
        // Each field on its own: one that does not evaluate keeps its text, is marked and
        // leaves the others readable.
        CDataExchange one(this, TRUE);
        DDX_FormulaValues(&one, static_cast<int>(ids[n]), value, names, numbers);
        // The conversion can succeed and still give an infinite or huge number; beyond 1e9 either
        // way it counts as not evaluated.
        bad[n] = one.m_bFailed || !std::isfinite(value.value) || std::fabs(value.value) > 1e9;
        // A radius of 0 makes no arc.
        if (n == 3 && (fieldLayout == 2 || fieldLayout == 3 || fieldLayout == 5 || fieldLayout == 6) &&
            std::fabs(value.value) < 0.0005)
            bad[n] = true;
        // The typed text is read back from the window, so that the next write to the field does
        // not lose it. The number becomes 0, so no stale value is used.
        if (one.m_bFailed)
            c->GetWindowText(value.text);
        if (bad[n])
            value.value = 0;
        c->Invalidate();
    }
    // Runs in both directions. Abs, at index 0, gives type 1. This also replaces the mark that
    // OnTypeChanged leaves in coordType.
    const int sel = typeSelector.m_hWnd ? typeSelector.GetCurSel() : -1;
    if (sel >= 0)
        coordType = static_cast<signed char>(sel + 1);
}

// The numbers 0 to 4 stand for X, Y, Z, length and angle throughout the bar; another number falls
// back on X.
CCoordEdit& CCoordBar::Field(int n)
{
    CCoordEdit* f = FieldByIndex(n);
    return f ? *f : fieldX;
}

CFormulaValue& CCoordBar::Value(int n)
{
    switch (n) {
    case 1: return y;
    case 2: return z;
    case 3: return length;
    case 4: return angle;
    default: return x;
    }
}

bool CCoordBar::Typed(int n) const
{
    if (n < 0 || n > 4)
        return false;
    const CCoordEdit* f = n == 0 ? &fieldX : n == 1 ? &fieldY : n == 2 ? &fieldZ : n == 3 ? &fieldL : &fieldA;
    // A typed text that failed to evaluate does not count as given.
    return f->typed && !bad[n];
}

double CCoordBar::Val(int n) const
{
    const CFormulaValue* v = n == 1 ? &y : n == 2 ? &z : n == 3 ? &length : n == 4 ? &angle : &x;
    const double d = v->GetValue();
    return std::isfinite(d) ? d : 0;
}

// n must lie in 0 to 4: Field and Value fall back on X, but bad is indexed with n as it comes.
void CCoordBar::ClearField(int n)
{
    Field(n).Clear();
    Value(n).text.Empty();
    Value(n).value = 0;
    bad[n] = false;
}

void CCoordBar::SetTypedField(int n, double v, const char* text)
{
    Value(n).value = v;
    Value(n).text = text;
    CCoordEdit& f = Field(n);
    if (f.m_hWnd)
        f.SetWindowText(text);
    // Set by hand, as SetWindowText does not go through the character handler.
    f.typed = true;
    bad[n] = false;
}

bool CCoordBar::AnyBad() const
{
    const CCoordEdit* fields[5] = {&fieldX, &fieldY, &fieldZ, &fieldL, &fieldA};
    // A mark left on a field that is no longer typed is ignored, so it cannot block
    // UpdateFieldStates.
    for (int n = 0; n < 5; ++n)
        if (bad[n] && fields[n]->typed)
            return true;
    return false;
}

void CCoordBar::FillTypes(int count, int select)
{
    if (!typeSelector.m_hWnd)
        return;
    // The order is fixed: index plus 1 becomes the coordinate type, so a shorter list can drop
    // entries just from the end.
    static const char* const names[4] = {"Abs", "Inc", "Param", "Ref"};
    typeSelector.ResetContent();
    for (int i = 0; i < count && i < 4; ++i)
        typeSelector.AddString(names[i]);
    typeSelector.SetCurSel(select);
}

int CCoordBar::TypeIndex() const { return typeSelector.m_hWnd ? typeSelector.GetCurSel() : -1; }

void CCoordBar::ShowItems(int first, int count, bool show)
{
    if (!m_hWnd)
        return;
    for (int i = first; i < first + count && i < GetCount(); ++i) {
        const UINT style = GetButtonStyle(i);
        const UINT wanted = show ? style & ~TBBS_HIDDEN : style | TBBS_HIDDEN;
        // The style is written when it really changes, which spares needless toolbar updates.
        if (wanted != style)
            SetButtonStyle(i, wanted);
        if (CWnd* c = GetItemID(i) ? GetDlgItem(static_cast<int>(GetItemID(i))) : nullptr)
            c->ShowWindow(show ? SW_SHOW : SW_HIDE);
    }
}

void CCoordBar::Relayout()
{
    if (CMainFrame* f = GetMainFrame(); f && f->m_hWnd)
        f->RecalcLayout();
    if (m_hWnd)
        Invalidate();
}

void CCoordBar::EnableField(int n, bool enabled)
{
    if (CCoordEdit* f = FieldByIndex(n); f && f->m_hWnd)
        f->EnableWindow(enabled ? TRUE : FALSE);
}

bool CCoordBar::IsFieldEnabled(int n)
{
    CCoordEdit* f = FieldByIndex(n);
    return f && f->m_hWnd && f->IsWindowEnabled();
}

void CCoordBar::ShowPointValues(const CVector& p, const CVector& q, ElPick* snapped, double givenLength,
                                double refAngle, const double* givenAngle)
{
    // Typed texts and the chosen type are read first, since both decide what may be shown below.
    UpdateData(TRUE);
    CUsinagesDoc* doc = Doc();
    if (coordType == COORD_PARAM) {
        CGraphicElem* elem = snapped ? snapped->GetElement() : nullptr;
        if (!elem)
            return;
        CReferentiel* plane = doc ? doc->GetCurrentRef() : nullptr;
        auto* g = dynamic_cast<CGeometrie*>(snapped->GetPlacedElem(plane));
        auto* at = dynamic_cast<CPoint_type*>(snapped->GetPlacedGeometry(plane));
        if (!g || !at)
            return;
        const CVector s = at->GetPosition();
        // X shows the parameter of p on the element, or the parameter times the length when the
        // selector stands on its second entry: 0.25 on a length of 80 reads 20.
        double t = g->GetParameter(&p);
        if (lengthMode.m_hWnd && lengthMode.GetCurSel() == 1)
            t *= g->ComputeLength();
        ShowValue(fieldX, x, t, 3);
        CVector tangent;
        g->GetTangentAt(&s, &tangent);
        // n is the tangent turned by a quarter, so Y shows how far q lies from the tangent line at
        // the snapped point: tangent (1, 0), point (0, 0) and q (3, 4) give 4.
        CVector n(tangent.y, -tangent.x, 0);
        const double len = std::sqrt(n.x * n.x + n.y * n.y);
        double d = 0;
        if (len > 0)
            d = std::fabs(((q.x - s.x) * n.x + (q.y - s.y) * n.y) / len);
        ShowValue(fieldY, y, d, 3);
    } else {
        // X, Y and Z count from the origin of the type: the last picked point for Inc, the
        // reference point for Ref, zero otherwise.
        CVector origin(0, 0, 0);
        if (coordType == COORD_INC)
            origin = LastPickedPoint();
        else if (coordType == COORD_REF)
            origin = g_ReferencePoint;
        ShowValue(fieldX, x, p.x - origin.x, 3);
        ShowValue(fieldY, y, p.y - origin.y, 3);
        ShowValue(fieldZ, z, p.z - origin.z, 3);
        const double dxy = std::hypot(p.x - origin.x, p.y - origin.y);
        ShowValue(fieldL, length, givenLength != COORD_NOT_GIVEN ? givenLength : dxy, 3);
        double a;
        if (givenAngle) {
            a = *givenAngle * 180.0 / M_PI;
        } else {
            CPick* pick = CurrentPick();
            // The angle starts from the last picked point once there is one, even for Abs, where X
            // and Y still count from zero.
            const CVector base = pick && !pick->GetPicked().IsEmpty() ? LastPickedPoint() : origin;
            const double reference = coordType == COORD_REF   ? g_ReferenceAngle
                                     : coordType == COORD_ABS ? 0.0
                                     : refAngle != COORD_NOT_GIVEN ? refAngle
                                                                   : 0.0;
            // The difference is not brought back into 0 to 360: a direction of 30 degrees with a
            // reference of 45 reads -15.
            a = DirectionDegrees(CVector(p.x - base.x, p.y - base.y, 0)) - reference * 180.0 / M_PI;
        }
        ShowValue(fieldA, angle, a, 2);
    }
    UpdateData(FALSE);
    // The focused field is selected again after the write, so that the next character replaces the
    // value shown. A typed field is skipped, which leaves the caret where the user is typing.
    CCoordEdit* focused = FieldOf(static_cast<UINT>(focusedField));
    if (focusedField != ID_COORD_TYPE && focused && !focused->typed)
        FocusField(static_cast<UINT>(focusedField));
}

void CCoordBar::SetReferenceFromSegment(CSegment_type* segment, const CVector& point)
{
    UpdateData(TRUE);
    g_ReferenceAngle = 0;
    if (segment) {
        const CVector& s = segment->GetStart();
        const CVector& e = segment->GetEnd();
        // The reference is a line without a sense, so the angle is folded into -90 to 90 degrees:
        // segments drawn at 135 and at -45 both give -45.
        double a = std::atan2(e.y - s.y, e.x - s.x);
        while (a > M_PI / 2)
            a -= M_PI;
        while (a < -M_PI / 2)
            a += M_PI;
        g_ReferenceAngle = a;
    }
    g_ReferencePoint = point;
    UpdateData(FALSE);
}

void CCoordBar::SetCurrentCommand(CDrawCmd* cmd)
{
    m_Current = cmd;
    if (cmd)
        cmd->m_Bar = this;
}

// ---------------------------------------------------------------------------------------------
// Keys and buttons

CCoordEdit* CCoordBar::FieldOf(UINT id)
{
    switch (id) {
    case ID_COORD_X: return &fieldX;
    case ID_COORD_Y: return &fieldY;
    case ID_COORD_Z: return &fieldZ;
    case ID_COORD_LENGTH: return &fieldL;
    case ID_COORD_ANGLE: return &fieldA;
    default: return nullptr;
    }
}

CCoordEdit* CCoordBar::FieldByIndex(int n)
{
    static const UINT ids[5] = {ID_COORD_X, ID_COORD_Y, ID_COORD_Z, ID_COORD_LENGTH, ID_COORD_ANGLE};
    return n >= 0 && n < 5 ? FieldOf(ids[n]) : nullptr;
}

CWnd* CCoordBar::ControlOf(UINT id)
{
    if (id == ID_COORD_TYPE)
        return &typeSelector;
    if (id == ID_COORD_LENGTH_MODE)
        return &lengthMode;
    return FieldOf(id);
}

// Follows a focus change that did not come from FocusField, such as a click. After FocusField it
// returns at once, because focusedField is already set there. The old control is repainted to lose
// its focus frame.
void CCoordBar::OnFieldFocus(UINT id)
{
    if (!IsWindowVisible() || static_cast<int>(id) == focusedField)
        return;
    CWnd* old = ControlOf(static_cast<UINT>(focusedField));
    focusedField = static_cast<int>(id);
    if (old && old->m_hWnd)
        old->Invalidate();
}

void CCoordBar::FocusField(UINT id)
{
    CWnd* c = ControlOf(id);
    if (!c || !c->m_hWnd)
        return;
    CWnd* old = ControlOf(static_cast<UINT>(focusedField));
    focusedField = static_cast<int>(id);
    if (CCoordEdit* e = FieldOf(id))
        e->SetSel(0, -1);
    c->SetFocus();
    c->Invalidate();
    if (old && old != c && old->m_hWnd)
        old->Invalidate();
}

void CCoordBar::MoveFocus(bool back)
{
    std::vector<UINT> cycle;
    if (fieldLayout == 5)
        cycle = {ID_COORD_TYPE, ID_COORD_X, ID_COORD_Y, ID_COORD_LENGTH};
    else if (fieldLayout == 6 || coordType == COORD_PARAM)
        cycle = {ID_COORD_TYPE, ID_COORD_X, ID_COORD_Y, ID_COORD_LENGTH_MODE};
    else
        cycle = {ID_COORD_TYPE, ID_COORD_X, ID_COORD_Y, ID_COORD_LENGTH, ID_COORD_ANGLE, ID_COORD_Z};
    const UINT start = static_cast<UINT>(focusedField);
    // The length field and its selector share a place; when the cycle holds just the selector, the
    // search starts from there.
    auto at = std::find(cycle.begin(), cycle.end(), start);
    if (at == cycle.end() && start == ID_COORD_LENGTH)
        at = std::find(cycle.begin(), cycle.end(), static_cast<UINT>(ID_COORD_LENGTH_MODE));
    int i = at == cycle.end() ? 0 : static_cast<int>(at - cycle.begin());
    const int n = static_cast<int>(cycle.size());
    // One full turn at most; without a candidate the focus stays.
    for (int step = 0; step < n; ++step) {
        // Going back adds n - 1 before the modulo, which keeps the index from going negative: from
        // 0 in a cycle of 6 it gives 5.
        i = (i + (back ? n - 1 : 1)) % n;
        const UINT id = cycle[static_cast<size_t>(i)];
        CWnd* c = ControlOf(id);
        if (id == start || !c || !c->m_hWnd || !c->IsWindowEnabled() || !c->IsWindowVisible())
            continue;
        if (CCoordEdit* old = FieldOf(start); old && old->m_hWnd)
            old->SetSel(-1, 0);
        FocusField(id);
        return;
    }
}

// TRUE means the key is used up here. Enter and Escape act and still answer FALSE.
BOOL CCoordBar::OnBarKeyDown(UINT key, bool shift)
{
    switch (key) {
    case VK_TAB:
        MoveFocus(shift);
        return TRUE;
    case VK_RETURN:
        if (complete)
            OnValidate();
        return FALSE;
    case VK_ESCAPE:
        // Escape first ends a running reference pick and brings back the tool under it; a second
        // one reaches the command itself.
        if (referencePick) {
            CancelReferencePick();
        } else if (CMainFrame* f = GetMainFrame()) {
            f->PostMessage(WM_COMMAND, 29025, 0);
        }
        return FALSE;
    case VK_BACK:
        // The erase character of the system's key translation.
        OnBarChar(0x08);
        return TRUE;
    case VK_END: case VK_HOME: case VK_LEFT: case VK_UP: case VK_RIGHT: case VK_DOWN: case VK_INSERT:
    case VK_DELETE: {
        CWnd* c = ControlOf(static_cast<UINT>(focusedField));
        if (!c || !c->m_hWnd)
            return FALSE;
        c->SetFocus();
        c->SendMessage(WM_KEYDOWN, key, 1);
        // Delete can empty a field without sending a WM_CHAR, so the typed flag that the character
        // handler keeps is refreshed here.
        if (CCoordEdit* e = FieldOf(static_cast<UINT>(focusedField)); e && key == VK_DELETE)
            e->typed = e->GetWindowTextLength() > 0;
        return TRUE;
    }
    default:
        return FALSE;
    }
}

void CCoordBar::OnBarChar(UINT ch)
{
    // Enter is handled as a key in OnBarKeyDown.
    if (ch == '\r')
        return;
    // The field takes the character before the command is told, so the command finds the new text.
    if (CWnd* c = ControlOf(static_cast<UINT>(focusedField)); c && c->m_hWnd)
        c->SendMessage(WM_CHAR, ch, 1);
    if (m_Current)
        m_Current->OnValuesChanged();
}

bool CCoordBar::CanUndoLastPoint() const
{
    CPick* pick = CurrentPick();
    return pick && !pick->GetPicked().IsEmpty();
}

// Reads the picks and the complete flag as they are now, so it must be called again after either
// changes.
void CCoordBar::UpdateButtons()
{
    auto set = [this](UINT id, bool enabled) {
        const int i = CommandToIndex(id);
        if (i < 0)
            return;
        const UINT style = GetButtonStyle(i);
        const UINT wanted = enabled ? style & ~TBBS_DISABLED : style | TBBS_DISABLED;
        if (wanted != style)
            SetButtonStyle(i, wanted);
    };
    set(ID_COORD_UNDO, CanUndoLastPoint());
    set(ID_COORD_VALIDATE, complete != FALSE);
    set(ID_COORD_CANCEL, true);
}

void CCoordBar::OnUndoLastPoint()
{
    if (CPick* pick = CurrentPick(); pick && !pick->GetPicked().IsEmpty())
        pick->UndoLastPoint();
    UpdateButtons();
}

void CCoordBar::OnCancelButton()
{
    // Posted to the view as an Escape key press, so the cancel runs after this handler has
    // returned.
    if (CGraphic* g = GetActiveGraphic(); g && g->m_hWnd)
        g->PostMessage(WM_KEYDOWN, VK_ESCAPE, 1);
}

void CCoordBar::OnValidate()
{
    if (!complete)
        return;
    // The click is sent at (0, 0), which is not where the user points, hence the guard on
    // complete.
    if (CGraphic* g = GetActiveGraphic(); g && g->m_hWnd)
        g->SendMessage(WM_LBUTTONDOWN, 0, 0);
}

void CCoordBar::OnTypeChanged()
{
    // A mark that the command can see during the call below; the next data exchange of the visible
    // bar replaces it with the chosen type.
    coordType = COORD_TYPE_CHANGED;
    if (m_Current)
        m_Current->OnValuesChanged();
}

void CCoordBar::OnTurningMode()
{
    g_TurningMode = !g_TurningMode;
    // Just the labels change here: field 0 is labelled Z, field 1 X and field 2 Y, while their
    // indexes and values stay.
    labelX.SetWindowText(g_TurningMode ? "Z" : "X");
    labelY.SetWindowText(g_TurningMode ? "X" : "Y");
    labelZ.SetWindowText(g_TurningMode ? "Y" : "Z");
    Invalidate();
}

void CCoordBar::OnContextMenu(CPoint screen)
{
    CUsinagesDoc* doc = Doc();
    if (!doc || doc->m_Meca.type != 2)
        return;
    CMenu menu;
    if (!menu.LoadMenu(IDR_COORD_MENU))
        return;
    CMenu* popup = menu.GetSubMenu(0);
    if (!popup)
        return;
    popup->CheckMenuItem(ID_TURNING_MODE, MF_BYCOMMAND | (g_TurningMode ? MF_CHECKED : MF_UNCHECKED));
    popup->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, screen.x, screen.y, this);
    menu.DestroyMenu();
}

// ---------------------------------------------------------------------------------------------
// The reference point of the "Ref" type

namespace {

// The reference pick's completion: the picked point (on a segment, with its direction)
// becomes the reference.
bool ReferencePickDone(DWORD)
{
    CCoordBar* bar = GetCoordBar();
    CPick* pick = CurrentPick();
    if (!bar || !pick)
        return false;
    // The record belongs to the pick, which OnReferencePicked deletes as the current tool, so
    // neither may be used after that call.
    ElPick* record = pick->GetPicked().IsEmpty() ? nullptr : pick->GetPicked().GetHead();
    bar->OnReferencePicked(record);
    return true;
}

}  // namespace

void CCoordBar::StartReferencePick()
{
    CUsinagesDoc* doc = Doc();
    CMainFrame* frame = GetMainFrame();
    if (!doc || !frame || !g_ReferencePickMaker)
        return;
    referencePick = TRUE;
    // Read before the commands are unchecked, since this id is posted again to restart the command
    // once the reference is known.
    savedCommandId = static_cast<int>(GetActiveGeomCommandId());
    UncheckGeomCommands();
    savedPick = CurrentPick();
    savedCallback = savedPick ? frame->GetCommandCallback() : nullptr;
    // The saved pick stays alive while the reference is picked.
    doc->SetCurrentTool(nullptr);
    CPick* pick = g_ReferencePickMaker();
    doc->SetCurrentTool(pick);
    frame->SetCommandCallback(&ReferencePickDone);
    frame->GetMainMenu().CheckMenuItem(30099, MF_BYCOMMAND | MF_CHECKED);
}

void CCoordBar::OnReferencePicked(ElPick* picked)
{
    CUsinagesDoc* doc = Doc();
    UpdateData(TRUE);
    // Angle and point are reset first, so a pick without a record leaves the reference at the
    // origin with angle 0.
    g_ReferenceAngle = 0;
    g_ReferencePoint = CVector(0, 0, 0);
    UpdateData(FALSE);
    if (picked) {
        CVector point(0, 0, 0);
        CReferentiel* plane = doc ? doc->GetCurrentRef() : nullptr;
        if (auto* placed = dynamic_cast<CPoint_type*>(picked->GetPlacedGeometry(plane)))
            point = placed->GetPosition();
        if (auto* segment = dynamic_cast<CSegment_type*>(picked->GetElement())) {
            // The segment as placed in the current plane gives the angle in that plane; the
            // element itself is the fallback.
            auto* placed = dynamic_cast<CSegment_type*>(picked->GetPlacedElem(plane));
            SetReferenceFromSegment(placed ? placed : segment, point);
        } else {
            g_ReferenceAngle = 0;
            g_ReferencePoint = point;
        }
    }
    // picked must stay alive up to here, as this call deletes the tool that holds it. The command
    // is told afterwards, when its own pick is back in place.
    RestoreSavedCommand();
    if (m_Current)
        m_Current->Begin(4);
    // Posted, so the command restarts after this completion has returned.
    if (CMainFrame* frame = GetMainFrame(); frame && savedCommandId)
        frame->PostMessage(WM_COMMAND, static_cast<WPARAM>(savedCommandId), 0);
}

void CCoordBar::CancelReferencePick()
{
    // Cancelling leaves the reference point and angle at their previous values, and the command is
    // not posted again.
    RestoreSavedCommand();
    if (m_Current)
        m_Current->Begin(0);
}

void CCoordBar::RestoreSavedCommand()
{
    CUsinagesDoc* doc = Doc();
    CMainFrame* frame = GetMainFrame();
    if (doc) {
        // The temporary pick is deleted while it is still the current tool; the saved one goes in
        // afterwards, or null if there was none.
        doc->DeleteCurrentTool();
        doc->SetCurrentTool(savedPick);
    }
    // Copied out so that the saved members can be cleared before the callback is installed; a
    // later restore then finds no old pick.
    CommandCallback callback = savedCallback;
    savedPick = nullptr;
    savedCallback = nullptr;
    referencePick = FALSE;
    if (frame)
        frame->SetCommandCallback(callback);
}

void CCoordBar::RegisterHandlers(CHandlerTable& table)
{
    CFlatToolBar::RegisterHandlers(table);
    table.OnControl(CBN_SELCHANGE, ID_COORD_TYPE, [this]() { OnTypeChanged(); });
    table.OnCommand(ID_TURNING_MODE, [this]() { OnTurningMode(); });
    table.OnMouse(WM_RBUTTONDOWN, [this](UINT, CPoint p) {
        // TrackPopupMenu takes screen coordinates, while the mouse message gives client ones.
        ClientToScreen(&p);
        OnContextMenu(p);
    });
}
