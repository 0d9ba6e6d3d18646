// The arc and circle objects: by centre (circle by centre and point, arc by centre, start and
// end) and by three items (radius and included angle typed, the tangency snap).
#include <cmath>
#include <memory>
#include <vector>

#include "document/UsinagesDoc.h"
#include "drawing/ArcCandidates.h"
#include "drawing/CoordBar.h"
#include "drawing/CoordEntry.h"
#include "drawing/DrawCmd.h"
#include "drawing/DrawCmdSupport.h"
#include "drawing/TypedPoint.h"
#include "frame/FrameCommands.h"
#include "frame/MainFrame.h"
#include "geometry/Arc_type.h"
#include "geometry/Geometrie.h"
#include "geometry/GrElemTree.h"
#include "geometry/Intersect.h"
#include "geometry/Point_type.h"
#include "geometry/Referentiel.h"
#include "geometry/SelRectElem.h"
#include "geometry/Segment_type.h"
#include "picking/Pick.h"
#include "picking/PickPoint.h"

using namespace drawcmd;

namespace {

// Kind of the command now running, read from the main frame's command callback. Without a frame
// the answer is Other, so CDrawCmdCentre::EnableFields then applies the arc rules and not those of
// the circle by centre and point.
RoutineKind RunningKind()
{
    CMainFrame* f = GetMainFrame();
    return f ? FrameCommands_KindOf(f->GetCommandCallback()) : RoutineKind::Other;
}

// Reads the three coordinates through GetCenter; the arc is dereferenced without a test, so
// callers pass one they have already found non-null.
CVector Centre(CArc_type* a)
{
    CVector c;
    a->GetCenter(c.x, c.y, c.z);
    return c;
}

// Both 0 and 180 are accepted within kTol, so a folded angle a hair under 180 counts as horizontal
// just like one at 0.
bool Horizontal(double deg)
{
    const double a = FoldDegrees(deg);
    return std::fabs(a) <= kTol || std::fabs(a - 180) <= kTol;
}

bool Vertical(double deg) { return std::fabs(FoldDegrees(deg) - 90) <= kTol; }

}  // namespace

// The copy is handed to the container and the element itself is not altered. A segment becomes a
// construction line and an arc a full circle; another kind is simply cloned. A null element, null
// container or failed clone adds nothing.
void AddConstructionCopy(CGraphicElem* element, CGrElemTree* container)
{
    if (!element || !container)
        return;
    CGraphicElem* copy = nullptr;
    if (auto* s = dynamic_cast<CSegment_type*>(element)) {
        copy = new CConstrLineElem(s);
    } else if (auto* a = dynamic_cast<CArc_type*>(element)) {
        auto* c = dynamic_cast<CArc_type*>(a->Clone());
        if (c)
            c->SetFullCircle();
        copy = c;
    } else {
        copy = element->Clone();
    }
    if (!copy)
        return;
    // The element's own plane is read first and set again after CurrentAttributes, so the copy
    // lies where the element lies; the working plane serves only when the element has none.
    CReferentiel* own = element->GetAttributes().GetReferential();
    CurrentAttributes(copy);
    copy->GetAttributes().SetReferential(own ? own : Plane());
    WhiteStyle(copy, 2);
    container->AddHead(copy);
}

// ---------------------------------------------------------------------------------------------
// By centre

void CDrawCmdCentre::Begin(BYTE mode)
{
    // The radius field FL is left out of the clearing, so a radius typed for the centre is still
    // there when the next point begins. CDrawCmd3Points::Begin clears all five fields instead.
    CCoordBar* bar = m_Bar;
    if (!bar)
        return;
    for (int n : {FX, FY, FZ, FA})
        bar->ClearField(n);
    bar->complete = FALSE;
    // 0x7F is the constant 0x60 that UpdateLocks starts from plus the five low bits: every field
    // counts as free until something is typed.
    bar->freeBits = 0x7F;
    FocusView();
    // The mode carries two values. With 0x13 the low nibble 3 gives index 2, the "P"/"D" layout,
    // and the high nibble says that a first point exists, so fieldLayout ends as 6. A low nibble
    // of 0 keeps the selector's choice, and an index outside 0..3 falls back to 0.
    int index = (mode & 0x0F) ? (mode & 0x0F) - 1 : bar->TypeIndex();
    if (index < 0 || index > 3)
        index = 0;
    bar->focusedField = ID_COORD_LENGTH;
    // The selector must be filled before SetupFieldsFor, which takes the layout from TypeIndex().
    bar->FillTypes(4, index);
    SetupFieldsFor((mode & 0xF0) != 0);
    bar->coordType = static_cast<signed char>(index + 1);
    bar->savedPick = nullptr;
    // Comes last because it reads the complete flag and the fieldLayout set above.
    EnableFields();
}

void CDrawCmdCentre::SetupFields(BOOL withFirstPoint)
{
    if (!m_Bar)
        return;
    // The work goes to the bar's own centre object, which needs its back pointer first. As the
    // state is in the bar, the outcome does not depend on which object received the call.
    m_Bar->cmdCentre.m_Bar = m_Bar;
    m_Bar->cmdCentre.SetupFieldsFor(withFirstPoint);
}

// Lays out the bar and records the result in fieldLayout, which UpdateLocks, EnableFields and
// ShowPointValues test later: 5 and 6 are the "P"/"D" layout without and with a first point, 2 and
// 3 the coordinate layout without and with one.
void CDrawCmdCentre::SetupFieldsFor(BOOL withFirstPoint)
{
    CCoordBar* bar = m_Bar;
    if (!bar || !bar->m_hWnd)
        return;
    // Read before any refill of the selector, since the choice has to be put back by FillTypes
    // further down.
    const int index = bar->TypeIndex();
    if (index == 2) {
        bar->labelX.SetWindowText("P");
        bar->labelY.SetWindowText("D");
        bar->ShowItems(15, 3, false);
        bar->ShowItems(12, 3, withFirstPoint != FALSE);
        bar->labelL.SetWindowText("R");
        bar->labelL.ShowWindow(SW_SHOW);
        // Before the first point the radius is typed; after it the selector of the
        // parameter takes the length field's place.
        bar->fieldL.ShowWindow(withFirstPoint ? SW_HIDE : SW_SHOW);
        bar->lengthMode.ShowWindow(withFirstPoint ? SW_SHOW : SW_HIDE);
        bar->labelA.EnableWindow(TRUE);
        // The "D" field starts with an entry of 0, so a position typed in "P" can be used without
        // a distance being typed too.
        bar->SetTypedField(FY, 0, "0");
        bar->FillTypes(4, 2);
        bar->Relayout();
        bar->fieldLayout = withFirstPoint ? 6 : 5;
        return;
    }
    // The qualified call runs the shared layout itself and not an override, on the bar's segment
    // object. The radius label and angle controls are then adjusted on top of it, so these steps
    // must follow it.
    bar->cmdSegment.m_Bar = bar;
    bar->cmdSegment.CDrawCmdShared::SetupFields(FALSE);
    bar->labelL.SetWindowText("R");
    if (withFirstPoint) {
        bar->labelA.ShowWindow(SW_SHOW);
        bar->fieldA.ShowWindow(SW_SHOW);
    } else {
        bar->labelA.EnableWindow(FALSE);
        bar->fieldA.EnableWindow(FALSE);
    }
    bar->FillTypes(4, index >= 0 && index <= 3 ? index : 1);
    bar->focusedField = ID_COORD_LENGTH;
    bar->Relayout();
    // Assigned after the shared layout has run, so that this value is the one that stands.
    bar->fieldLayout = withFirstPoint ? 3 : 2;
}

// Rebuilds the free bits from the typed fields and decides whether they fix the point.
// EnableFields branches on the complete flag, so it has to run after this.
BOOL CDrawCmdCentre::UpdateLocks()
{
    CCoordBar* bar = m_Bar;
    if (!bar)
        return FALSE;
    BYTE free = 0x60;
    // Counts the free fields among X, Y, length and angle; Z has a free bit but takes no part in
    // the count.
    int count = 0;
    if (!bar->Typed(FX)) { free |= COORD_FREE_X; ++count; }
    if (!bar->Typed(FY)) { free |= COORD_FREE_Y; ++count; }
    if (!bar->Typed(FL)) { free |= COORD_FREE_L; ++count; }
    if (!bar->Typed(FA)) { free |= COORD_FREE_A; ++count; }
    bool complete = false;
    // With the centre and the start picked, the radius is known and a typed angle alone fixes the
    // end of the arc.
    if (bar->Typed(FA) && PickCount() > 1) {
        complete = true;
    } else {
        if (bar->Typed(FA)) {
            // A horizontal direction with Y typed, or a vertical one with X typed, says the same
            // thing twice. With angle 0 and Y typed, X and length are free: count goes from 2 to 3
            // and the test count < 3 fails.
            if (Horizontal(bar->Val(FA)) && bar->Typed(FY))
                ++count;
            if (Vertical(bar->Val(FA)) && bar->Typed(FX))
                ++count;
        }
        // In the coordinate layouts X and Y are both required. In the others two independent
        // values of the four are enough: two typed leave count at 2.
        const bool arcLayout = bar->fieldLayout == 2 || bar->fieldLayout == 3;
        complete = arcLayout ? bar->Typed(FX) && bar->Typed(FY) : count < 3;
    }
    // A typed radius of 0 fixes nothing.
    if (bar->Typed(FL) && std::fabs(bar->Val(FL)) <= kTol && !(bar->Typed(FX) && bar->Typed(FY)))
        complete = false;
    // Z is reported free only while the point is open; a complete point takes Z as it stands.
    if (!complete && !bar->Typed(FZ))
        free |= COORD_FREE_Z;
    bar->freeBits = free;
    // A field holding a bad entry withholds completion even when enough fields are typed.
    bar->complete = complete && !bar->AnyBad() ? TRUE : FALSE;
    return bar->complete;
}

// Opens the fields that can still add something and closes those which the typed values or the
// picked points already determine. A typed field usually stays open so that it can be corrected.
void CDrawCmdCentre::EnableFields()
{
    CCoordBar* bar = m_Bar;
    if (!bar)
        return;
    bar->EnableField(FZ, true);
    const bool x = bar->Typed(FX), y = bar->Typed(FY), l = bar->Typed(FL), a = bar->Typed(FA);
    const bool layout2 = bar->fieldLayout == 2;
    CPick* pick = CurrentPick();
    const INT_PTR points = PickCount();
    const bool circle = RunningKind() == RoutineKind::CircleCentrePoint;
    // Once complete, X and Y stay open only if they were typed; a coordinate that follows from the
    // other values is closed.
    if (bar->complete) {
        bar->EnableField(FX, x);
        bar->EnableField(FY, y);
        if (!Doc() || !pick)
            return;
        if (!layout2)
            bar->EnableField(FA, true);
        bar->EnableField(FL, true);
        // One pick means that the centre is known. Typed X and Y then give the second point, and
        // with it radius and angle; for a circle a typed radius is enough by itself and closes X
        // and Y.
        if (points == 1) {
            if (x && y) {
                bar->EnableField(FL, false);
                bar->EnableField(FA, false);
            }
            if (circle && l) {
                bar->EnableField(FX, false);
                bar->EnableField(FY, false);
            }
        } else if (points >= 2) {
            // Centre and start already set the radius, so it can no longer be typed.
            bar->EnableField(FL, false);
        }
    } else {
        for (int n : {FX, FY, FL})
            bar->EnableField(n, true);
        if (!layout2)
            bar->EnableField(FA, true);
        if (bar->fieldLayout == 2 || bar->fieldLayout == 3) {
            if (!Doc() || !pick)
                return;
            if (points == 1 && circle) {
                if (x && y)
                    bar->EnableField(FL, false);
                if (l) {
                    bar->EnableField(FX, false);
                    bar->EnableField(FY, false);
                }
            } else if (points == 1) {
                if (l && x && y) {
                    bar->EnableField(FA, false);
                } else if (a) {
                    // For an arc, a typed angle gives the direction of the start from the centre,
                    // which leaves no room for X and Y.
                    bar->EnableField(FX, false);
                    bar->EnableField(FY, false);
                }
            } else if (points >= 2) {
                bar->EnableField(FL, false);
                // The end is only a direction on a known circle: one typed coordinate or the angle
                // decides it, so a coordinate closes the angle.
                if (x || y)
                    bar->EnableField(FA, false);
            }
        }
    }
    // The type selector stays usable while at least one of the four fields is open. The early
    // returns above leave it as it was.
    bool any = false;
    for (int n : {FX, FY, FL, FA})
        any = any || bar->IsFieldEnabled(n);
    if (bar->typeSelector.m_hWnd)
        bar->typeSelector.EnableWindow(any ? TRUE : FALSE);
}

void CDrawCmdCentre::ShowPointValues(const CVector& p, const CVector& q, ElPick* snapped, double length,
                                     double refAngle, const double* angle)
{
    CCoordBar* bar = m_Bar;
    if (!bar || !bar->m_hWnd)
        return;
    // Brings the controls into the bar's members first, so the coordinate type tested below is the
    // one on screen.
    bar->UpdateData(TRUE);
    CPickList* picks = Picks();
    // The first picked record is the centre. Before there is one, distances in the "P"/"D" layout
    // are measured from (0, 0, 0) and the angle below from the entry origin.
    const bool hasCentre = picks && !picks->IsEmpty();
    const CVector centre = hasCentre ? Placed(picks->GetHead()) : CVector();
    if (bar->coordType == COORD_PARAM) {
        if (!snapped || !snapped->GetPlacedElem(Plane()))
            return;
        if (bar->fieldLayout == 5 || bar->fieldLayout == 6) {
            const CVector o = hasCentre ? centre : CVector(0, 0, 0);
            ShowFieldValue(bar, FL, length != COORD_NOT_GIVEN ? length : (p - o).LengthXY(), 3);
            ShowParamValues(bar, p, q, snapped, false);
        } else {
            ShowParamValues(bar, p, q, snapped, true);
        }
        FinishShow(bar);
        return;
    }
    const CVector o = Origin(bar);
    const CVector d = p - o;
    ShowFieldValue(bar, FX, d.x, 3);
    ShowFieldValue(bar, FY, d.y, 3);
    ShowFieldValue(bar, FZ, d.z, 3);
    ShowFieldValue(bar, FL, length != COORD_NOT_GIVEN ? length : d.LengthXY(), 3);
    if (bar->IsFieldEnabled(FA)) {
        double a;
        // An angle handed in is in radians and is shown in degrees as given, without subtracting a
        // reference.
        if (angle) {
            a = *angle * 180.0 / M_PI;
        } else {
            const CVector base = hasCentre ? centre : o;
            // The reference is in radians like the incoming refAngle: the reference direction's
            // angle for COORD_REF, the given refAngle for COORD_INC, and 0 when neither applies.
            double reference = 0;
            if (bar->coordType == COORD_REF)
                reference = CoordReferenceAngle();
            else if (bar->coordType == COORD_INC && refAngle != COORD_NOT_GIVEN)
                reference = refAngle;
            const CVector v = p - base;
            // A direction with almost no X is set directly to 90 or 270, and a zero vector gives
            // 270. Otherwise atan2 is brought into 0..360: v = (-1, -1) gives -135, then 225.
            double dir = std::fabs(v.x) <= kTol ? (v.y > 0 ? 90.0 : 270.0) : std::atan2(v.y, v.x) * 180.0 / M_PI;
            if (dir < 0)
                dir += 360.0;
            // The difference is not folded again here: a direction of 30 against a reference of 45
            // is passed on as -15.
            a = dir - reference * 180.0 / M_PI;
        }
        ShowFieldValue(bar, FA, a, 2);
    }
    FinishShow(bar);
}

bool CDrawCmdCentre::ApplyTypedValues(CVector* result, CVector cursor, ElPick* snapped)
{
    if (!result)
        return false;
    *result = cursor;
    if (!m_Bar)
        return false;
    // Writes the bar's members back to the controls, the opposite direction from ShowPointValues.
    m_Bar->UpdateData(FALSE);
    // The solver works on a copy, so a solution with a non-finite coordinate leaves the result at
    // the cursor. A finite one is kept even when the answer is false.
    CVector p = cursor;
    const bool answer = SolveTypedPoint(Picks(), &p, snapped, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    if (std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z))
        *result = p;
    return answer && !m_Bar->AnyBad();
}

// Builds the preview in steps that each may move the result: alignment with the base, crossing of
// a typed radius with a recent element, then the circle or arc through that result. The order
// matters, as each step starts from the point the one before left.
bool CDrawCmdCentre::ComputeCandidates(ElPick* first, ElPick* snapped, CVector cursor, CVector* result, double scale,
                                       BYTE, CGrElemTree* recent, CGrElemTree* preview, BYTE* snapFlags, CUsinagesDoc* doc,
                                       int keep)
{
    CCoordBar* bar = m_Bar;
    if (!bar || !result || !preview || scale <= 0)
        return false;
    CPickList* picks = Picks();
    const INT_PTR count = picks ? picks->GetCount() : 0;
    // The base is the centre once picked, else the given first record, else the result itself.
    const CVector base = count ? Placed(picks->GetHead()) : first ? Placed(first) : *result;
    const bool lengthTyped = bar->Typed(FL);
    const double radius = std::fabs(bar->Val(FL));
    // Alignment with the base on the axes.
    if (keep == 0 && (SnapOptions() & 0x01) && snapFlags && (*snapFlags & 0x01) && snapped && count) {
        const CVector s = Placed(snapped);
        int aligned = 0;
        // The offset is multiplied by the scale before the comparison with 8, so at scale 2 the
        // snap catches within 4 drawing units. Equal Y is tested first and wins when both axes are
        // near.
        if (std::fabs(s.y - base.y) * scale < 8)
            aligned = 1;
        else if (std::fabs(s.x - base.x) * scale < 8)
            aligned = 2;
        if (aligned == 1) {
            result->y = base.y;
            // With a typed radius the point goes to the side nearer the cursor: base.x 10, radius
            // 5 and cursor.x 3 compare 12 with 2 and give x = 5. Flag 0x02 suppresses this.
            if (!(*snapFlags & 0x02) && lengthTyped)
                result->x = std::fabs(base.x + radius - cursor.x) <= std::fabs(base.x - radius - cursor.x) ? base.x + radius
                                                                                                           : base.x - radius;
            *snapFlags &= 0xD7;
            SetSnapCursor(IDC_SNAP_CROSS);
        } else if (aligned == 2) {
            result->x = base.x;
            if (!(*snapFlags & 0x02) && lengthTyped)
                result->y = std::fabs(base.y + radius - cursor.y) <= std::fabs(base.y - radius - cursor.y) ? base.y + radius
                                                                                                           : base.y - radius;
            *snapFlags &= 0xAF;
            SetSnapCursor(IDC_SNAP_ON);
        }
        // The snapped record has to follow the moved point, because the arc construction below
        // receives that record too.
        if (aligned)
            snapped->SetPickPoint(*result, Plane());
    }
    // A typed radius crossing a recent element: the crossing nearest the cursor.
    if (count && lengthTyped && radius > kTol && recent) {
        // A temporary full circle of the typed radius around the base, used only for intersecting
        // and not previewed.
        CArc_type circle(CVector(base.x + radius, base.y, base.z), CVector(base.x + radius, base.y, base.z), 1, base);
        circle.SetFullCircle();
        bool found = false;
        CVector best;
        CGraphicElem* touched = nullptr;
        int tried = 0;
        // At most three recent elements are looked at; one that is skipped by the continue counts
        // too.
        for (POSITION pos = recent->GetHeadPosition(); pos && tried < 3; ++tried) {
            CGraphicElem* r = recent->GetNext(pos);
            std::unique_ptr<CGeometrie> k(r && r->IsContourElement() ? dynamic_cast<CGeometrie*>(r->Clone()) : nullptr);
            if (!k)
                continue;
            // The intersection needs both shapes in the working plane. The change is made on a
            // clone, so the recent element keeps its own plane.
            k->ChangeReferential(Plane());
            CVector* xs = nullptr;
            const int n = Elem_Intersect(circle, *k, &xs);
            // A crossing must lie on the element within kTol and within 8 scaled units of the
            // cursor; among those the nearest wins.
            for (int i = 0; i < n; ++i)
                if (k->IsPointOn(&xs[i], 1, kTol) && xs[i].DistXY(cursor) * scale < 8 &&
                    (!found || xs[i].Dist2XY(cursor) < best.Dist2XY(cursor))) {
                    best = xs[i];
                    found = true;
                    // Keeps the recent element and not the clone, which is destroyed at the end of
                    // each pass.
                    touched = r;
                }
        }
        if (found) {
            *result = best;
            if (CGraphicElem* copy = touched->Clone()) {
                copy->ChangeReferential(Plane());
                copy->GetAttributes().SetColor(static_cast<int>(RGB(255, 170, 170)));
                preview->AddHead(copy);
            }
            AddConstructionCopy(touched, preview);
            SetSnapCursor(IDC_SNAP_MIDDLE);
        }
    }
    // The circle or arc itself.
    BYTE mode = keep ? 3 : 1;
    CVector at = cursor;
    // The result is copied because its coordinates are passed by address as given values, while
    // "at" enters as the cursor and comes back as the point to return.
    const CVector r = *result;
    CArc_type* arc = CircleCandidatesByCentre(picks, &at, snapped, &mode, &r.x, &r.y, false, &r.z);
    if (!arc)
        return false;
    // A radius that is zero or not finite cannot be drawn. The arc still belongs to this method at
    // this stage and is deleted here.
    if (!std::isfinite(arc->GetRadius()) || std::fabs(arc->GetRadius()) <= kTol) {
        delete arc;
        return false;
    }
    CReferentiel* plane = arc->GetAttributes().GetReferential();
    CurrentAttributes(arc);
    arc->GetAttributes().SetReferential(plane ? plane : Plane());
    *result = at;
    // With centre and start picked and the cursor on an element, the arc ends where it meets that
    // element. The crossing nearest the result is taken, with no distance limit, and both the
    // arc's end and the result move to it.
    if (!keep && count > 1 && snapped && snapped->GetPickPoint().GetKind() == POINT_ON_ELEMENT) {
        if (CGeometrie* e = SnappedElement(snapped, false, true)) {
            CVector* xs = nullptr;
            const int n = Elem_Intersect(*arc, *e, &xs);
            bool any = false;
            CVector best;
            for (int i = 0; i < n; ++i)
                if (!any || xs[i].Dist2XY(*result) < best.Dist2XY(*result)) {
                    best = xs[i];
                    any = true;
                }
            if (any) {
                arc->SetEndPoint(best.x, best.y, best.z);
                *result = best;
            }
        }
    }
    // From here the preview holds the arc. Without keep, a line from the result to the centre is
    // added at the head to show the radius.
    preview->AddTail(arc);
    if (!keep) {
        auto* seg = new CSegment_type(*result, Centre(arc));
        CurrentAttributes(seg);
        seg->GetAttributes().SetReferential(Plane());
        preview->AddHead(seg);
    }
    (void)doc;
    return true;
}

// ---------------------------------------------------------------------------------------------
// By three items

void CDrawCmd3Points::SetupArcFields(BOOL withAngle)
{
    CCoordBar* bar = m_Bar;
    if (!bar || !bar->m_hWnd)
        return;
    // The choice is saved before the shared layout and put back afterwards. These commands offer
    // two types, so any index other than 0 or 1 becomes 1.
    const int sel = bar->TypeIndex();
    bar->cmdSegment.m_Bar = bar;
    bar->cmdSegment.CDrawCmdShared::SetupFields(FALSE);
    bar->labelL.SetWindowText("R");
    if (withAngle) {
        bar->labelA.ShowWindow(SW_SHOW);
        bar->fieldA.ShowWindow(SW_SHOW);
        bar->fieldA.EnableWindow(TRUE);
    } else {
        bar->labelA.EnableWindow(FALSE);
        // Without a first point the angle field is hidden as well as disabled; EnableFields relies
        // on that visibility to leave it closed.
        bar->fieldA.ShowWindow(SW_HIDE);
        bar->fieldA.EnableWindow(FALSE);
    }
    bar->FillTypes(2, sel == 0 || sel == 1 ? sel : 1);
    bar->focusedField = ID_COORD_LENGTH;
    bar->Relayout();
    bar->fieldLayout = withAngle ? 3 : 2;
}

void CDrawCmd3Points::SetupFields(BOOL)
{
    // The argument is ignored and the plain segment layout set. The arc layout comes from
    // SetupArcFields, called by Begin and OnValuesChanged.
    SegmentLayout();
}

void CDrawCmd3Points::Begin(BYTE mode)
{
    CCoordBar* bar = m_Bar;
    if (!bar)
        return;
    for (int n = 0; n < 5; ++n)
        bar->ClearField(n);
    bar->complete = FALSE;
    bar->freeBits = 0x7F;
    FocusView();
    int index = (mode & 0x0F) ? (mode & 0x0F) - 1 : bar->TypeIndex();
    if (index < 0 || index > 3)
        index = 0;
    bar->focusedField = ID_COORD_LENGTH;
    bar->FillTypes(4, index);
    SetupArcFields((mode & 0xF0) != 0);
    // Read back from the selector because SetupArcFields may have changed the index: mode 0x03
    // asks for index 2, which is reduced to 1, so coordType becomes 2. A negative index counts as
    // 1.
    const int shown = bar->TypeIndex();
    bar->coordType = static_cast<signed char>((shown >= 0 ? shown : 1) + 1);
    bar->savedPick = nullptr;
    EnableFields();
}

// Only X and Y typed together complete the entry. A typed radius or angle clears its free bit and
// shapes the arc, but leaves the point to the cursor.
BOOL CDrawCmd3Points::UpdateLocks()
{
    CCoordBar* bar = m_Bar;
    if (!bar)
        return FALSE;
    BYTE free = 0x60;
    if (!bar->Typed(FX)) free |= COORD_FREE_X;
    if (!bar->Typed(FY)) free |= COORD_FREE_Y;
    if (!bar->Typed(FL)) free |= COORD_FREE_L;
    if (!bar->Typed(FA)) free |= COORD_FREE_A;
    if ((bar->fieldLayout == 2 || bar->fieldLayout == 3) && bar->Typed(FX) && bar->Typed(FY)) {
        bar->freeBits = free;
        bar->complete = bar->AnyBad() ? FALSE : TRUE;
        return bar->complete;
    }
    if (!bar->Typed(FZ))
        free |= COORD_FREE_Z;
    bar->freeBits = free;
    bar->complete = FALSE;
    return FALSE;
}

// Must follow UpdateLocks, whose complete flag picks the branch. What is closed depends on the
// typed values and on the number and kind of the points already picked.
void CDrawCmd3Points::EnableFields()
{
    CCoordBar* bar = m_Bar;
    if (!bar)
        return;
    bar->EnableField(FZ, true);
    const bool x = bar->Typed(FX), y = bar->Typed(FY), l = bar->Typed(FL), a = bar->Typed(FA);
    CPick* pick = CurrentPick();
    const INT_PTR points = PickCount();
    if (bar->complete) {
        if (!x)
            bar->EnableField(FX, false);
        if (!y)
            bar->EnableField(FY, false);
        if (!pick)
            return;
        // SetupArcFields disables the label when there is no angle to enter, so the label's state
        // tells whether the field may be opened.
        if (bar->labelA.IsWindowEnabled())
            bar->EnableField(FA, true);
        bar->EnableField(FL, true);
        // One point picked and the other typed leave a single unknown: the radius or the included
        // angle settles the arc, and typing one closes the other.
        if (points == 1) {
            if (x && y && a && !l)
                bar->EnableField(FL, false);
            if (x && y && l && !a)
                bar->EnableField(FA, false);
            if (l && a) {
                if (!x)
                    bar->EnableField(FX, false);
                if (!y)
                    bar->EnableField(FY, false);
            }
        } else if (points >= 2) {
            bar->EnableField(FL, false);
        }
    } else {
        bar->EnableField(FX, true);
        bar->EnableField(FY, true);
        if (bar->fieldA.IsWindowVisible())
            bar->EnableField(FA, true);
        bar->EnableField(FL, true);
        if (!pick)
            return;
        // Sorts the picked records by kind: t counts the given directions, n the tangencies and o
        // all other points.
        int t = 0, n = 0, o = 0;
        for (POSITION pos = pick->GetPicked().GetHeadPosition(); pos;) {
            const BYTE k = pick->GetPicked().GetNext(pos)->GetPickPoint().GetKind();
            if (k == POINT_DIRECTION)
                ++t;
            else if (k == POINT_TANGENT)
                ++n;
            else
                ++o;
        }
        if (points == 1) {
            if (t > 0 && l && a) {
                bar->EnableField(FX, false);
                bar->EnableField(FY, false);
            }
        } else if (points >= 2) {
            // Two ordinary points with a radius typed leave only the radius open for correction;
            // with the angle typed instead, only the angle stays open. A third point or a given
            // direction closes the radius, X and Y.
            if (t > 0 || points > 2 || a)
                bar->EnableField(FL, false);
            if ((o >= 2 && l) || (o > 0 && t > 0) || o >= 3 || n >= 2)
                bar->EnableField(FA, false);
            if (l || a || points > 2 || t > 0) {
                bar->EnableField(FX, false);
                bar->EnableField(FY, false);
            }
        }
    }
    bool any = false;
    for (int k : {FX, FY, FL, FA})
        any = any || bar->IsFieldEnabled(k);
    if (bar->typeSelector.m_hWnd)
        bar->typeSelector.EnableWindow(any ? TRUE : FALSE);
}

void CDrawCmd3Points::OnValuesChanged()
{
    CCoordBar* bar = m_Bar;
    if (!bar)
        return;
    // UpdateData may change coordType, so the old value is kept to detect a new choice in the
    // selector.
    const signed char before = bar->coordType;
    bar->UpdateData(TRUE);
    if (before != bar->coordType) {
        // Values typed under the old type refer to another origin or direction and are dropped. In
        // layout 2 the radius is kept, since a length does not depend on the type.
        for (int n : {FX, FY, FZ, FA})
            bar->ClearField(n);
        if (bar->fieldLayout != 2)
            bar->ClearField(FL);
        // The comparison is evaluated before the call rewrites fieldLayout, so the bar keeps its
        // form with or without the angle.
        SetupArcFields(bar->fieldLayout == 3);
    }
    // The locks come first because EnableFields reads their result, and the replayed move below
    // must already see the new values.
    UpdateLocks();
    bar->savedPick = nullptr;
    bar->referencePick = FALSE;
    if (CMainFrame* frame = GetMainFrame(); frame && frame->m_hWnd)
        frame->PostMessage(WM_COMMAND, ID_COORD_TYPE, 0);
    EnableFields();
    bar->UpdateData(FALSE);
    // Replays the last mouse position so that the preview follows the typed value without the
    // mouse being moved.
    if (CPick* pick = CurrentPick())
        pick->OnMouseMove(POINT_MOVE_REPLAY, PointPickShared().lastX, PointPickShared().lastY);
    // Disabling and refilling controls can take the focus away; it is given back to the field
    // being typed in, if the bar is visible.
    if (CWnd* c = bar->ControlOf(static_cast<UINT>(bar->focusedField)); c && c->m_hWnd && bar->IsWindowVisible())
        c->SetFocus();
    bar->UpdateButtons();
}

// Moves the point to the position given by the typed values. X and Y together come first, then X
// or Y with the length; any other combination leaves the point unchanged.
void CDrawCmd3Points::ApplyOnElement(CVector* point, ElPick* snapped)
{
    CCoordBar* bar = m_Bar;
    if (!bar || !point)
        return;
    bar->UpdateData(TRUE);
    const double X = bar->Val(FX), Y = bar->Val(FY), Z = bar->Val(FZ), L = bar->Val(FL);
    const bool x = bar->Typed(FX), y = bar->Typed(FY), l = bar->Typed(FL);
    if (bar->coordType == COORD_PARAM) {
        auto* e = snapped && snapped->GetElement() ? dynamic_cast<CGeometrie*>(snapped->GetPlacedElem(Plane())) : nullptr;
        if (!e)
            return;
        // In length mode the typed value is a distance along the element and is turned into a
        // parameter: 20 on an element 50 long gives 0.4.
        double t = X;
        if (bar->lengthMode.m_hWnd && bar->lengthMode.GetCurSel() == 1 && e->ComputeLength() > 0)
            t /= e->ComputeLength();
        CVector p;
        e->GetPointAt(t, &p);
        // The record keeps the foot on the element, while the point returned is offset along the
        // normal by Y. The sign of Y is dropped; the side nearer the incoming point is taken.
        snapped->SetPickPoint(p, Plane());
        CVector n = NormalAt(*e, p);
        n.SetLength(std::fabs(Y));
        *point = Nearer3D(p + n, p - n, *point);
        return;
    }
    const CVector o = Origin(bar);
    // For the first point the radius gives no position, so X and Y each act alone and an untyped
    // coordinate stays with the cursor.
    if (l && bar->fieldLayout == 2) {
        if (x)
            point->x = o.x + X;
        if (y)
            point->y = o.y + Y;
        return;
    }
    if (x && y) {
        *point = CVector(o.x + X, o.y + Y, o.z + Z);
    } else if (x && l) {
        // With X beyond the length the root below would have a negative argument, so the point
        // goes on the axis at distance L: X = -8 with L = 5 gives o.x - 5.
        if (std::fabs(X) > L) {
            *point = CVector(o.x + (X > 0 ? L : -L), o.y, o.z + Z);
        } else {
            // Second leg of the right triangle: L = 5 and X = 3 give s = 4, so the candidates lie
            // 4 above and 4 below the origin's Y.
            const double s = std::sqrt(L * L - X * X);
            *point = CVector(o.x + X, o.y + s, o.z + Z);
            const CVector f(X, Y, Z), alt(X, o.y - s, Z);
            if (f.Dist2(*point) > f.Dist2(alt))
                point->y = o.y - s;
        }
    } else if (y && l) {
        if (std::fabs(Y) > L) {
            *point = CVector(o.x, o.y + (Y > 0 ? L : -L), o.z + Z);
        } else {
            const double s = std::sqrt(L * L - Y * Y);
            *point = CVector(o.x + s, o.y + Y, o.z + Z);
            const CVector f(X, Y, Z), alt(o.x - s, Y, Z);
            if (f.Dist2(*point) > f.Dist2(alt))
                point->x = o.x - s;
        }
    }
}

// Starts from the cursor and narrows it by what is typed. Complete entry goes to ApplyOnElement;
// the rest handles a single typed value that still leaves the cursor one degree of freedom.
bool CDrawCmd3Points::ApplyTypedValues(CVector* result, CVector c, ElPick* snapped)
{
    CCoordBar* bar = m_Bar;
    if (!result)
        return false;
    *result = c;
    if (!bar)
        return false;
    if (bar->Typed(FZ))
        result->z = bar->Val(FZ);
    if (bar->complete) {
        ApplyOnElement(result, snapped);
        return true;
    }
    CGeometrie* e = snapped && snapped->GetElement() ? dynamic_cast<CGeometrie*>(snapped->GetPlacedElem(Plane())) : nullptr;
    const bool x = bar->Typed(FX), y = bar->Typed(FY), l = bar->Typed(FL);
    if (bar->coordType == COORD_PARAM) {
        if (!e)
            return false;
        if (x) {
            double t = bar->Val(FX);
            if (bar->lengthMode.m_hWnd && bar->lengthMode.GetCurSel() == 1 && e->ComputeLength() > 0)
                t /= e->ComputeLength();
            CVector p;
            e->GetPointAt(t, &p);
            snapped->SetPickPoint(p, Plane());
            // With only the position typed, the point slides along the normal at that position,
            // following the cursor. A normal without XY length leaves the result at the cursor.
            const CVector n = NormalAt(*e, p);
            if (n.LengthXY() > 0)
                ProjectPointOnLine(p, p + n, c, result);
        } else if (y) {
            // With only the distance typed, the point is offset from the snapped position, on the
            // side nearer the cursor.
            const CVector q = snapped->GetPickPoint().GetPosition();
            CVector n = NormalAt(*e, q);
            n.SetLength(std::fabs(bar->Val(FY)));
            *result = NearerXY(q + n, q - n, c);
        }
        return true;
    }
    CVector o = Origin(bar);
    if (bar->Typed(FZ))
        o.z = bar->Val(FZ);
    if (x || y) {
        *result = x ? CVector(o.x + bar->Val(FX), c.y, o.z) : CVector(c.x, o.y + bar->Val(FY), o.z);
        if (e && snapped->GetPickPoint().GetKind() == POINT_ON_ELEMENT) {
            CVector lo, hi;
            e->GetBoundingBox(&lo, &hi);
            // A line at the typed coordinate is laid across the element's bounding box and
            // lengthened at both ends by a tenth plus 1. A box from y = 0 to 40 gives a line from
            // -5 to 45, so crossings on the edge of the box, or in a box without extent, are still
            // reached.
            CVector a = x ? CVector(result->x, lo.y, o.z) : CVector(lo.x, result->y, o.z);
            CVector b = x ? CVector(result->x, hi.y, o.z) : CVector(hi.x, result->y, o.z);
            const CVector d = b - a;
            CVector hit;
            if (NearestCrossing(*e, a - d * 0.1 - (x ? CVector(0, 1, 0) : CVector(1, 0, 0)),
                                b + d * 0.1 + (x ? CVector(0, 1, 0) : CVector(1, 0, 0)), c, &hit))
                *result = hit;
        }
        return true;
    }
    if (l) {
        // A radius alone leaves the point free on an arc. With no snapped element the point is
        // drawn onto the arc through the picks; on a contour element the snapped position is used.
        // The answer false says that the radius does not fix the point.
        const CVector p = snapped ? Placed(snapped) : c;
        if (CArc_type* arc = ArcCandidatesBy3Items(Picks(), p, e, nullptr)) {
            if (!e) {
                CVector q;
                arc->NearestPoint(&p, &q);
                *result = q;
            }
            delete arc;
        }
        if (snapped && snapped->GetElement() && snapped->GetElement()->IsContourElement())
            *result = Placed(snapped);
        return false;
    }
    if (snapped)
        *result = Placed(snapped);
    return true;
}

// Looks for an element that the arc under the cursor almost touches and, when found, rebuilds the
// arc tangent to it. The first element that passes every test ends the search.
bool CDrawCmd3Points::ComputeCandidates(ElPick* first, ElPick* snapped, CVector cursor, CVector* result, double scale,
                                        BYTE flags, CGrElemTree* recent, CGrElemTree* preview, BYTE* guideFlags,
                                        CUsinagesDoc* doc, int fullCircle)
{
    CCoordBar* bar = m_Bar;
    if (!bar || !result || !preview)
        return false;
    // Before the first point there is no arc to build, so the point command's aids are used
    // through the bar's own object.
    if (!first) {
        bar->cmdPoint.m_Bar = bar;
        return bar->cmdPoint.ComputeCandidates(first, snapped, cursor, result, scale, flags, recent, preview, guideFlags,
                                               doc, fullCircle);
    }
    if (scale <= 0 || !(bar->IsFieldEnabled(FX) || bar->IsFieldEnabled(FY) || bar->IsFieldEnabled(FL)))
        return false;
    if (!(SnapOptions() & 0x02))
        return false;
    CPickList* picks = Picks();
    if (!picks || picks->IsEmpty())
        return false;
    const bool onElement = snapped && snapped->GetPickPoint().GetKind() == POINT_ON_ELEMENT && snapped->GetElement();
    std::unique_ptr<CGeometrie> w(nullptr);
    CGeometrie* W = onElement ? dynamic_cast<CGeometrie*>(snapped->GetPlacedElem(Plane())) : nullptr;
    std::vector<CGraphicElem*> tries;
    // The element under the cursor is tried before the recent ones, so it has priority.
    if (onElement)
        tries.push_back(snapped->GetElement());
    for (POSITION pos = recent ? recent->GetHeadPosition() : nullptr; pos;)
        tries.push_back(recent->GetNext(pos));
    const double eight = 8 / scale;
    int tried = 0;
    for (CGraphicElem* D : tries) {
        // Counted before the tests below, so rejected elements use up the three tries as well.
        if (tried++ >= 3)
            break;
        // Typed X and Y, or one of them with the point already on an element, leave no freedom for
        // a tangency.
        if ((bar->Typed(FX) && bar->Typed(FY)) || ((bar->Typed(FX) || bar->Typed(FY)) && onElement))
            break;
        std::unique_ptr<CGeometrie> K(D && D->IsContourElement() ? dynamic_cast<CGeometrie*>(D->Clone()) : nullptr);
        if (!K)
            continue;
        K->ChangeReferential(Plane());
        // Trial arc through the picks and the current result; its centre and radius tell how close
        // it comes to the element.
        std::unique_ptr<CArc_type> M(ArcCandidatesBy3Items(picks, *result, W, nullptr));
        if (!M)
            continue;
        const CVector C = Centre(M.get());
        // A circle of the element itself touches it everywhere: no tangency.
        if (auto* ka = dynamic_cast<CArc_type*>(K.get()); ka && Centre(ka).DistXY(C) <= kTol)
            continue;
        CVector F0;
        K->NearestPoint(&C, &F0);
        CVector ray = F0 - C;
        if (ray.LengthXY() <= 1e-12)
            continue;
        ray.SetLengthXY(std::fabs(M->GetRadius()));
        // T is the point of the trial circle facing the element and R the gap between them. Centre
        // (0, 0), radius 10 and the line x = 11 give T = (10, 0) and a gap of 1, accepted at scale
        // 4 where the limit is 2.
        const CVector T = C + ray;
        CVector F;
        K->NearestPoint(&T, &F);
        const double R = T.DistXY(F);
        if (R > eight)
            continue;
        // A typed radius cannot grow to close the gap, so a circle that falls short of the element
        // is rejected.
        if (bar->Typed(FL) && std::fabs(M->GetRadius() + kTol) <= C.DistXY(F))
            continue;
        // A typed coordinate must survive the snap: the touching point has to have the same value
        // within kTol.
        if (bar->Typed(FX) && std::fabs(F.x - result->x) > kTol)
            continue;
        if (bar->Typed(FY) && std::fabs(F.y - result->y) > kTol)
            continue;
        std::unique_ptr<CArc_type> H(dynamic_cast<CArc_type*>(M->Clone()));
        const bool isSnapped = onElement && D == snapped->GetElement();
        if (isSnapped) {
            // On the snapped element the touching point must also be near the result, so the snap
            // does not jump along the element.
            if (F.DistXY(*result) > eight)
                continue;
            *result = F;
        }
        // A working list with the same records as the picks, so the tangency can be added without
        // touching the command's own list. It is filled up only when there are fewer than three
        // records.
        CPickList temp;
        for (POSITION pos = picks->GetHeadPosition(); pos;)
            temp.AddTail(picks->GetNext(pos));
        std::unique_ptr<ElPick> extra;
        if (temp.GetCount() < 3) {
            extra = std::make_unique<ElPick>(D, static_cast<COneUsinage*>(nullptr), F.x, F.y, F.z);
            extra->GetPickPoint().SetKind(POINT_TANGENT);
            extra->SetPickPoint(F, Plane());
            temp.AddTail(extra.get());
        }
        std::unique_ptr<CArc_type> N(ArcCandidatesBy3Items(&temp, *result, W, H.get()));
        // The list is emptied while its entries still exist: extra is declared later than temp and
        // so is destroyed before it.
        temp.RemoveAll();
        if (!N)
            continue;
        CVector onN;
        N->ProjectPoint2(result, &onN);
        // The tangent arc can differ widely from the trial one; it is dropped if it no longer
        // passes near the result.
        if (onN.DistXY(*result) > eight)
            continue;
        const CVector nc = Centre(N.get());
        CVector touch;
        K->NearestPoint(&nc, &touch);
        *result = touch;
        // The arc side chosen in the shared pick state is applied to the new arc before the result
        // is placed on it.
        if (PointPickShared().arcSide >= 1)
            N->MakeComplementary();
        // With a single ordinary pick the result becomes the point opposite it on the circle:
        // centre (5, 0) and pick (0, 0) give (10, 0). Otherwise it is the point of the arc nearest
        // the touching point.
        if (picks->GetCount() > 1 || picks->GetHead()->GetPickPoint().GetKind() == POINT_TANGENT) {
            CVector q;
            N->NearestPoint(result, &q);
            *result = q;
        } else {
            *result = nc * 2 - Placed(picks->GetHead());
        }
        if (snapped) {
            // The record becomes a tangency, so the point, once accepted, constrains the arc as a
            // tangent and not as a fixed position.
            snapped->GetPickPoint().SetKind(POINT_TANGENT);
            snapped->SetPickPoint(F, Plane());
        }
        SetSnapCursor(IDC_SNAP_FREE);
        // The touching point may lie beyond the element's end. The missing part is then previewed:
        // the full circle of an arc, or a line from the nearer end of a segment.
        if (!K->IsPointOn(&F, 1, kTol)) {
            CGraphicElem* ext = nullptr;
            if (auto* ka = dynamic_cast<CArc_type*>(K.get())) {
                auto* c = dynamic_cast<CArc_type*>(ka->Clone());
                c->SetFullCircle();
                ext = c;
            } else if (auto* ks = dynamic_cast<CSegment_type*>(K.get())) {
                ext = new CSegment_type(ks->GetStart().Dist2(F) <= ks->GetEnd().Dist2(F) ? ks->GetStart() : ks->GetEnd(), F);
            }
            if (ext) {
                CurrentAttributes(ext);
                ext->GetAttributes().SetReferential(Plane());
                ext->GetAttributes().SetColor(static_cast<int>(RGB(200, 150, 150)));
                ext->GetAttributes().SetLineStyle(1);
                preview->AddHead(ext);
            }
        }
        if (!(flags || isSnapped)) {
            // Last use of K: the preview takes over the clone. It is skipped for the snapped
            // element and when flags are set.
            CGeometrie* k = K.release();
            k->GetAttributes().SetColor(static_cast<int>(RGB(255, 170, 170)));
            preview->AddHead(k);
        }
        AddMarker(preview, F, POINT_TANGENT, false);
        if (fullCircle)
            N->SetFullCircle();
        // The finished arc passes to the preview and is used below only to add its projection
        // points.
        CArc_type* n = N.release();
        CurrentAttributes(n);
        n->GetAttributes().SetReferential(Plane());
        preview->AddTail(n);
        CreateProjectionPoints(n, preview);
        return true;
    }
    return false;
}
