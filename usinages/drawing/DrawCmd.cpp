#include "drawing/DrawCmd.h"

#include <cmath>
#include <initializer_list>

#include "document/UsinagesDoc.h"
#include "drawing/CoordBar.h"
#include "drawing/CoordEntry.h"
#include "drawing/DrawCmdSupport.h"
#include "frame/Graphic.h"
#include "frame/MainFrame.h"
#include "geometry/GraphicElem.h"
#include "geometry/Geometrie.h"
#include "geometry/GrElemTree.h"
#include "geometry/Intersect.h"
#include "geometry/Point_type.h"
#include "geometry/Referentiel.h"
#include "geometry/SelRectElem.h"
#include "geometry/Segment_type.h"
#include "operations/OneUsinage.h"
#include "picking/Pick.h"
#include "picking/PickPoint.h"

namespace drawcmd {

CUsinagesDoc* Doc()
{
    CMainFrame* f = GetMainFrame();
    return f ? f->GetDoc() : nullptr;
}

CReferentiel* Plane()
{
    CUsinagesDoc* doc = Doc();
    return doc ? doc->GetCurrentRef() : nullptr;
}

CPick* CurrentPick()
{
    CUsinagesDoc* doc = Doc();
    return doc ? dynamic_cast<CPick*>(doc->GetCurrentTool()) : nullptr;
}

CPickList* Picks()
{
    CPick* p = CurrentPick();
    return p ? &p->GetPicked() : nullptr;
}

INT_PTR PickCount()
{
    CPickList* l = Picks();
    return l ? l->GetCount() : 0;
}

CVector Placed(ElPick* r)
{
    if (!r)
        return CVector(0, 0, 0);
    CVector p = r->GetPickPoint().GetPosition();
    Ref2Ref_Point(p, r->GetPickPoint().GetAttributes().GetReferential(), Plane(), &p);
    return p;
}

CGeometrie* SnappedElement(ElPick* r, bool frames, bool secondAllowed)
{
    CGraphicElem* e = r ? r->GetElement() : nullptr;
    if (!e || !(e->IsContourElement() || (frames && e->GetType() == 110)))
        return nullptr;
    if (!secondAllowed && r->GetSecondElement())
        return nullptr;
    if (r->GetOwner() && r->GetOwner()->machinable)
        return nullptr;
    const BYTE kind = r->GetPickPoint().GetKind();
    if (kind == 2 || kind == 11)
        return nullptr;
    return dynamic_cast<CGeometrie*>(r->GetPlacedElem(Plane()));
}

CVector Origin(const CCoordBar* bar)
{
    if (!bar)
        return CVector(0, 0, 0);
    if (bar->coordType == COORD_INC)
        return LastPickedPoint();
    if (bar->coordType == COORD_REF)
        return CoordReferencePoint();
    return CVector(0, 0, 0);
}

CVector BasePoint(const CCoordBar* bar)
{
    CPickList* l = Picks();
    if (l && !l->IsEmpty())
        return Placed(l->GetTail());
    return Origin(bar);
}

CVector NearerXY(const CVector& a, const CVector& b, const CVector& p, bool secondOnTie)
{
    const double da = a.Dist2XY(p), db = b.Dist2XY(p);
    if (da == db)
        return secondOnTie ? b : a;
    return da < db ? a : b;
}

CVector Nearer3D(const CVector& a, const CVector& b, const CVector& p, bool secondOnTie)
{
    const double da = a.Dist2(p), db = b.Dist2(p);
    if (da == db)
        return secondOnTie ? b : a;
    return da < db ? a : b;
}

bool NearestCrossing(CGeometrie& e, const CVector& a, const CVector& b, const CVector& p, CVector* out)
{
    if (a.Dist(b) <= 1e-9)
        return false;
    CSegment_type line(a, b);
    CVector* found = nullptr;
    const int n = Elem_Intersect(line, e, &found);
    bool any = false;
    CVector best;
    for (int i = 0; i < n; ++i)
        if (std::isfinite(found[i].x) && std::isfinite(found[i].y) && (!any || found[i].Dist2XY(p) < best.Dist2XY(p))) {
            best = found[i];
            any = true;
        }
    if (any)
        *out = best;
    return any;
}

CVector NormalAt(CGeometrie& e, const CVector& q)
{
    CVector t;
    e.GetTangentAt(&q, &t);
    CVector n(t.y, -t.x, 0);
    if (n.LengthXY() > 0)
        n.NormalizeXY();
    return n;
}

double FoldDegrees(double deg)
{
    deg = std::fmod(deg, 180.0);
    return deg < 0 ? deg + 180.0 : deg;
}

void CurrentAttributes(CGraphicElem* e)
{
    if (CUsinagesDoc* doc = Doc())
        e->GetAttributes() = doc->m_CurrentAttributes;
}

void WhiteStyle(CGraphicElem* e, int lineStyle)
{
    e->GetAttributes().SetColor(static_cast<int>(RGB(255, 255, 255)));
    e->GetAttributes().SetLineStyle(lineStyle);
}

void AddConstructionLine(CGrElemTree* preview, const CVector& p, const CVector& d, int lineStyle)
{
    if (!preview || d.Length() <= 1e-12)
        return;
    auto* line = new CConstrLineElem(p, d);
    CurrentAttributes(line);
    line->GetAttributes().SetReferential(Plane());
    WhiteStyle(line, lineStyle);
    preview->AddHead(line);
}

void AddMarker(CGrElemTree* preview, const CVector& p, BYTE kind, bool red)
{
    if (!preview)
        return;
    auto* mark = new CPoint_type(p.x, p.y, p.z, kind);
    CurrentAttributes(mark);
    mark->GetAttributes().SetReferential(Plane());
    if (red) {
        mark->GetAttributes().SetColor(static_cast<int>(RGB(255, 0, 0)));
        mark->GetAttributes().SetLineStyle(0);
    }
    preview->AddHead(mark);
}

DWORD SnapOptions()
{
    CMainFrame* f = GetMainFrame();
    return f ? f->GetSnapOptions() : 0;
}

void FocusView()
{
    if (CGraphic* g = GetActiveGraphic(); g && g->m_hWnd)
        g->SetFocus();
}

}  // namespace drawcmd

using namespace drawcmd;

void CDrawCmd::OnValuesChanged()
{
    CCoordBar* bar = m_Bar;
    if (!bar)
        return;
    const signed char before = bar->coordType;
    bar->UpdateData(TRUE);
    const bool changed = before != bar->coordType;
    if (changed) {
        for (int n : {FX, FY, FZ, FA})
            bar->ClearField(n);
        if (bar->fieldLayout != 2)
            bar->ClearField(FL);
        if (bar->coordType == COORD_PARAM) {
            SetupParamFields();
        } else {
            switch (bar->fieldLayout) {
            case 3: case 6: SetupFields(TRUE); break;
            case 4:
                bar->cmdLength.m_Bar = bar;
                bar->cmdLength.SetupFields(FALSE);
                break;
            default: SetupFields(FALSE); break;
            }
        }
    }
    UpdateLocks();
    CMainFrame* frame = GetMainFrame();
    if (changed && bar->coordType == COORD_REF && !bar->savedPick && !bar->referencePick) {
        bar->focusedField = ID_COORD_TYPE;
        for (CCoordEdit* f : {&bar->fieldA, &bar->fieldL, &bar->fieldX, &bar->fieldY, &bar->fieldZ})
            if (f->m_hWnd)
                f->EnableWindow(FALSE);
        bar->StartReferencePick();
    } else {
        bar->referencePick = FALSE;
        bar->savedPick = nullptr;
        if (frame && frame->m_hWnd)
            frame->PostMessage(WM_COMMAND, ID_COORD_TYPE, 0);
        EnableFields();
    }
    bar->UpdateData(FALSE);
    // The preview and the free fields follow the typed value at once.
    if (CUsinagesDoc* doc = Doc())
        if (CPick* pick = dynamic_cast<CPick*>(doc->GetCurrentTool()))
            pick->OnMouseMove(POINT_MOVE_REPLAY, PointPickShared().lastX, PointPickShared().lastY);
    if (CWnd* c = bar->ControlOf(static_cast<UINT>(bar->focusedField)); c && c->m_hWnd && bar->IsWindowVisible())
        c->SetFocus();
    bar->UpdateButtons();
}

void CDrawCmd::ApplyOnElement(CVector*, ElPick*) {}

// ---------------------------------------------------------------------------------------------
// The shared operations

namespace {

// The complete flag, never with a typed field that does not evaluate.
BOOL SetComplete(CCoordBar* bar, bool complete)
{
    bar->complete = complete && !bar->AnyBad() ? TRUE : FALSE;
    return bar->complete;
}

}  // namespace

BOOL CDrawCmdShared::UpdateLocks()
{
    CCoordBar* bar = m_Bar;
    if (!bar)
        return FALSE;
    BYTE free = 0x60;
    int count = 0;
    if (!bar->Typed(FX)) { free |= COORD_FREE_X; ++count; }
    if (!bar->Typed(FY)) { free |= COORD_FREE_Y; ++count; }
    if (!bar->Typed(FL)) { free |= COORD_FREE_L; ++count; }
    if (!bar->Typed(FA)) {
        free |= COORD_FREE_A;
        ++count;
    } else {
        // An angle along the axis of a typed coordinate adds nothing.
        const double a = FoldDegrees(bar->Val(FA));
        if ((std::fabs(a) <= kTol || std::fabs(a - 180) <= kTol) && bar->Typed(FY))
            ++count;
        if (std::fabs(a - 90) <= kTol && bar->Typed(FX))
            ++count;
    }
    const bool arcLayout = bar->fieldLayout == 2 || bar->fieldLayout == 3;
    bool complete = false;
    if (count < 3 && !arcLayout)
        complete = true;
    else if (arcLayout && bar->Typed(FX) && bar->Typed(FY))
        complete = true;
    if (!complete && !bar->Typed(FZ))
        free |= COORD_FREE_Z;
    bar->freeBits = free;
    return SetComplete(bar, complete);
}

void CDrawCmdShared::SegmentLayout()
{
    if (!m_Bar)
        return;
    m_Bar->cmdSegment.m_Bar = m_Bar;
    m_Bar->cmdSegment.CDrawCmdShared::SetupFields(FALSE);
}

void CDrawCmdShared::SetupFields(BOOL)
{
    CCoordBar* bar = m_Bar;
    if (!bar || !bar->m_hWnd)
        return;
    const bool turning = CoordTurningMode();
    bar->labelX.SetWindowText(turning ? "Z" : "X");
    bar->labelY.SetWindowText(turning ? "X" : "Y");
    bar->labelL.SetWindowText("L");
    UINT id = 0, style = 0;
    int width = 0;
    bar->GetButtonInfo(8, id, style, width);
    bar->SetButtonInfo(8, ID_COORD_SEPARATOR_8, style, width);
    bar->ShowItems(12, 6, true);
    bar->lengthMode.ShowWindow(SW_HIDE);
    bar->labelL.ShowWindow(SW_SHOW);
    bar->labelA.ShowWindow(SW_SHOW);
    bar->labelA.EnableWindow(TRUE);
    bar->labelZ.ShowWindow(SW_SHOW);
    for (CCoordEdit* f : {&bar->fieldZ, &bar->fieldL, &bar->fieldA})
        f->ShowWindow(SW_SHOW);
    const int sel = bar->TypeIndex();
    bar->FillTypes(4, sel >= 0 && sel <= 3 ? sel : 1);
    bar->Relayout();
    bar->fieldLayout = 0;
}

void CDrawCmdShared::SetupParamFields()
{
    CCoordBar* bar = m_Bar;
    if (!bar || !bar->m_hWnd)
        return;
    bar->labelX.SetWindowText("P");
    bar->labelY.SetWindowText("D");
    bar->ShowItems(12, 6, false);
    bar->lengthMode.ShowWindow(SW_SHOW);
    bar->lengthMode.SetCurSel(0);
    for (CWnd* w : std::initializer_list<CWnd*>{&bar->labelZ, &bar->labelL, &bar->labelA, &bar->fieldZ, &bar->fieldL,
                                                &bar->fieldA})
        w->ShowWindow(SW_HIDE);
    // The offset D starts as a typed 0.
    bar->SetTypedField(FY, 0, "0");
    const int sel = bar->TypeIndex();
    bar->FillTypes(4, sel >= 0 && sel <= 3 ? sel : 1);
    bar->Relayout();
    bar->fieldLayout = 1;
}

void CDrawCmdShared::EnableFields()
{
    CCoordBar* bar = m_Bar;
    if (!bar)
        return;
    bar->EnableField(FZ, true);
    for (int n : {FX, FY, FL, FA})
        bar->EnableField(n, !bar->complete || bar->Field(n).typed);
    bool any = false;
    for (int n : {FX, FY, FL, FA})
        any = any || bar->IsFieldEnabled(n);
    if (bar->typeSelector.m_hWnd)
        bar->typeSelector.EnableWindow(any ? TRUE : FALSE);
}

namespace {

// Half away from zero.
double RoundHalfAway(double v, int decimals)
{
    const double f = std::pow(10.0, decimals);
    return std::round(v * f) / f;
}

// Direction in degrees in [0, 360); an X of 0 reads 90 upward, 270 otherwise.
double Direction(const CVector& d)
{
    if (std::fabs(d.x) <= kTol)
        return d.y > 0 ? 90.0 : 270.0;
    double a = std::atan2(d.y, d.x) * 180.0 / M_PI;
    return a < 0 ? a + 360.0 : a;
}

}  // namespace

namespace drawcmd {

void ShowFieldValue(CCoordBar* bar, int n, double v, int decimals)
{
    if (bar->Field(n).typed || !std::isfinite(v))
        return;
    bar->Value(n).SetValue(RoundHalfAway(v, decimals));
}

void FinishShow(CCoordBar* bar)
{
    bar->UpdateData(FALSE);
    CCoordEdit* focused = bar->FieldOf(static_cast<UINT>(bar->focusedField));
    if (bar->focusedField != ID_COORD_TYPE && focused && !focused->typed && bar->IsWindowVisible())
        bar->FocusField(static_cast<UINT>(bar->focusedField));
}

// The "Param" echo: the parameter (or the length along) in X, the offset D in Y.
bool ShowParamValues(CCoordBar* bar, const CVector& p, const CVector& q, ElPick* snapped, bool xToo)
{
    CGraphicElem* elem = snapped ? snapped->GetElement() : nullptr;
    auto* g = elem ? dynamic_cast<CGeometrie*>(snapped->GetPlacedElem(Plane())) : nullptr;
    if (!g)
        return false;
    const CVector s = Placed(snapped);
    if (xToo) {
        double t = g->GetParameter(&p);
        if (bar->lengthMode.m_hWnd && bar->lengthMode.GetCurSel() == 1)
            t *= g->ComputeLength();
        ShowFieldValue(bar, FX, t, 3);
    }
    const CVector n = NormalAt(*g, s);
    CVector foot = s;
    if (n.LengthXY() > 0)
        ProjectPointOnLine(s, s + n, q, &foot);
    ShowFieldValue(bar, FY, foot.Dist(s), 3);
    return true;
}

}  // namespace drawcmd

void CDrawCmdShared::ShowPointValues(const CVector& p, const CVector& q, ElPick* snapped, double length,
                                     double refAngle, const double* angle)
{
    CCoordBar* bar = m_Bar;
    if (!bar || !bar->m_hWnd)
        return;
    bar->UpdateData(TRUE);
    if (bar->coordType == COORD_PARAM) {
        if (ShowParamValues(bar, p, q, snapped, true))
            FinishShow(bar);
        return;
    }
    const CVector o = Origin(bar);
    const CVector d = p - o;
    ShowFieldValue(bar, FX, d.x, 3);
    ShowFieldValue(bar, FY, d.y, 3);
    ShowFieldValue(bar, FZ, d.z, 3);
    ShowFieldValue(bar, FL, length != COORD_NOT_GIVEN ? length : d.LengthXY(), 3);
    const CVector base = PickCount() > 0 ? LastPickedPoint() : o;
    double a;
    if (angle) {
        a = *angle * 180.0 / M_PI;
    } else {
        double reference = 0;
        if (bar->coordType == COORD_REF)
            reference = CoordReferenceAngle();
        else if (bar->coordType == COORD_INC && refAngle != COORD_NOT_GIVEN)
            reference = refAngle;
        a = Direction(p - base) - reference * 180.0 / M_PI;
    }
    ShowFieldValue(bar, FA, a, 2);
    FinishShow(bar);
}

int CDrawCmdShared::ResetForBegin(BYTE mode, int invalid, UINT focused)
{
    CCoordBar* bar = m_Bar;
    for (int n = 0; n < 5; ++n)
        bar->ClearField(n);
    bar->complete = FALSE;
    bar->freeBits = 0x7F;
    FocusView();
    int index = (mode & 0x0F) ? (mode & 0x0F) - 1 : bar->TypeIndex();
    if (index < 0 || index > 3)
        index = invalid;
    bar->focusedField = static_cast<int>(focused);
    bar->FillTypes(4, index);
    return index;
}

void CDrawCmdNone::Begin(BYTE)
{
    if (m_Bar)
        m_Bar->coordType = COORD_ABS;
    if (CGraphic* g = GetActiveGraphic(); g && g->m_hWnd)
        g->SetFocus();
}

bool CDrawCmdNone::ApplyTypedValues(CVector* result, CVector cursor, ElPick* snapped)
{
    if (!result)
        return false;
    *result = cursor;
    CGraphicElem* e = snapped ? snapped->GetElement() : nullptr;
    if (!e || !(e->IsContourElement() || e->GetType() == 110))
        return false;
    // The snapped point, in the document's current work plane.
    CUsinagesDoc* doc = Doc();
    if (auto* p = dynamic_cast<CPoint_type*>(snapped->GetPlacedGeometry(doc ? doc->GetCurrentRef() : nullptr)))
        *result = p->GetPosition();
    return false;
}

bool CheckLockCombination(int* count, BYTE free, const CVector& a, const CVector& b)
{
    free &= 0x1F;
    int n = 0;
    for (int bit = 0; bit < 5; ++bit)
        if (free & (1 << bit))
            ++n;
    if (count)
        *count = n;
    if (n >= 4)
        return false;
    if (n < 3)
        return true;
    const bool lengthFree = (free & 0x02) != 0;
    const bool angleFree = (free & 0x01) != 0;
    if (lengthFree == angleFree)
        return true;
    double deg = std::atan2(b.y - a.y, b.x - a.x) * 180.0 / M_PI;
    deg = std::fmod(deg, 180.0);
    if (deg < 0)
        deg += 180.0;
    const bool horizontal = std::fabs(deg) <= 0.0005 || std::fabs(deg - 180.0) <= 0.0005;
    const bool vertical = std::fabs(deg - 90.0) <= 0.0005;
    if (horizontal && !(free & 0x08))
        return false;
    if (vertical && !(free & 0x10))
        return false;
    return true;
}

// ---------------------------------------------------------------------------------------------

namespace {

UINT g_Cursor = IDC_SNAP_FREE;

UINT MarkedOf(UINT cursor)
{
    switch (cursor) {
    case IDC_SNAP_FREE: return IDC_SNAP_FREE_MARKED;
    case IDC_SNAP_END: return IDC_SNAP_END_MARKED;
    case IDC_SNAP_MIDDLE: return IDC_SNAP_MIDDLE_MARKED;
    case IDC_SNAP_CROSS: return IDC_SNAP_CROSS_MARKED;
    case IDC_SNAP_ON: return IDC_SNAP_ON_MARKED;
    default: return 0;
    }
}

}  // namespace

bool IsSnapCursor() { return g_Cursor == IDC_SNAP_FREE || g_Cursor == IDC_SNAP_FREE_MARKED; }

void SetSnapCursor(UINT cursor)
{
    if (cursor == IDC_SNAP_MARKER) {
        const UINT marked = MarkedOf(g_Cursor);
        g_Cursor = marked ? marked : IDC_SNAP_MARKER;
    } else if (g_Cursor == IDC_SNAP_MARKER) {
        const UINT marked = MarkedOf(cursor);
        g_Cursor = marked ? marked : cursor;
    } else {
        g_Cursor = cursor;
    }
}

UINT GetSnapCursor() { return g_Cursor; }
