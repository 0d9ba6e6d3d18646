/*
 * Finishes the drawing commands: when the user has picked enough points or elements, a handler
 * builds the point, segment, arc, circle or spline and stores it in the document. The handlers
 * share a pattern: fetch the current pick, stop if it is missing or too short, build the element
 * in the current work plane, store it and restart the command for the next one. Some take the last
 * preview candidate, others compute the element from the pick's records. The bisector needs two
 * handlers, the first of which prepares a new pick for the second. Whatever is needed from a pick
 * must be read before DeleteCurrentTool, and ConstructionRoutines_Install makes the handlers known
 * to the frame.
 */
#include "picking/ConstructionDone.h"

#include <cmath>
#include <vector>

#include "document/UsinagesDoc.h"
#include "drawing/ArcCandidates.h"
#include "drawing/CoordBar.h"
#include "frame/FrameCommands.h"
#include "frame/Graphic.h"
#include "frame/MainFrame.h"
#include "frame/UsinagesView.h"
#include "frame/UviewPageEdit.h"
#include "geometry/Arc_type.h"
#include "geometry/ElPick.h"
#include "geometry/Intersect.h"
#include "geometry/Point_type.h"
#include "geometry/Segment_type.h"
#include "geometry/Spline_type.h"
#include "operations/GeomPool.h"
#include "picking/PickElem.h"
#include "picking/PickPoint.h"
#include "picking/PickPointMove.h"
#include "picking/RoutineSupport.h"
#include "ui/Menu.h"

namespace {

// The menu commands of the handlers. The same number serves to clear the menu mark and to restart
// the command, so the two must agree within a handler.
enum : UINT {
    CMD_POINTS = 30129,
    CMD_SEGMENT = 30099,
    CMD_SEGMENT_CHAIN = 30133,
    CMD_BISECTOR = 30152,
    CMD_ARC_3_POINTS = 30115,
    CMD_ARC_CENTRE = 30150,
    CMD_ARC_COMPLEMENT = 30118,
    CMD_CIRCLE_3_POINTS = 30149,
    CMD_CIRCLE_CENTRE = 30148,
    CMD_SPLINE = 30114,
};

const char* const kNoSegment = "Impossible de creer le segment";
const char* const kNoArc = "Impossible de creer l'arc";

// In degrees. It lives at file level because the second bisector pick keeps a pointer to it after
// BisectorDone has returned.
double g_BisectorAngle = 0;

using pointpick::CurrentPlane;
using pointpick::PlacedPoint;

// The last preview candidate as a new element with the current attributes.
CGraphicElem* TakeCandidate(CUsinagesDoc* doc)
{
    // Returns a clone that the caller owns, or null when the preview is empty. The preview keeps
    // its own element.
    CGrElemTree& preview = PreviewList();
    if (preview.IsEmpty())
        return nullptr;
    CGraphicElem* last = preview.GetTail();
    // The attributes are set on the preview element before cloning, so the clone already carries
    // them. Callers can then store it without applying them again.
    last->GetAttributes() = doc->m_CurrentAttributes;
    return last->Clone();
}

// The candidate when it is of the kind the command builds; another last entry (a mark) is
// not taken.
template <class T>
T* TakeCandidateAs(CUsinagesDoc* doc)
{
    // On a type mismatch the clone is deleted here, since nobody else holds it. With an empty
    // preview e is null and the delete does nothing.
    CGraphicElem* e = TakeCandidate(doc);
    if (T* t = dynamic_cast<T*>(e))
        return t;
    delete e;
    return nullptr;
}

CVector StartDirection(CGeometrie* g)
{
    CVector d;
    g->GetStartDirection(d.x, d.y, d.z);
    return d;
}

}  // namespace

double& BisectorAngle() { return g_BisectorAngle; }

bool PointsDone(DWORD)
{
    CUsinagesDoc* doc = routine::Doc();
    CPick* pick = routine::PickOf(doc);
    if (!pick)
        return false;
    routine::Check(CMD_POINTS, false);
    if (pick->GetPicked().GetCount() < 1)
        return routine::EndCommand(doc);
    // The point is cloned out of the first record because the record goes away with the pick a few
    // lines below.
    auto* point = dynamic_cast<CPoint_type*>(pick->GetPicked().GetHead()->GetPickPoint().Clone());
    point->SetKind(POINT_MOVED);
    // Converts the clone to the current work plane before it is stored; the picked record itself
    // is not altered.
    point->ChangeReferential(CurrentPlane(doc));
    doc->DeleteCurrentTool();
    routine::Store(doc, point);
    routine::ClearRoutine();
    routine::Restart(CMD_POINTS);
    return true;
}

bool SegmentDone(DWORD)
{
    CUsinagesDoc* doc = routine::Doc();
    CPick* pick = routine::PickOf(doc);
    if (!pick)
        return false;
    routine::Check(CMD_SEGMENT, false);
    // The single segment and the chain share this handler, so both menu marks are cleared
    // whichever command was running.
    routine::Check(CMD_SEGMENT_CHAIN, false);
    if (pick->GetPicked().GetCount() < 2)
        return routine::EndCommand(doc);
    ElPick& chain = SegmentChainRecord();
    // The kind is saved before the record is overwritten below. It is needed twice: to restore the
    // chain record and to choose the command to restart.
    const BYTE kind = chain.GetPickPoint().GetKind();
    CGraphicElem* segment = TakeCandidate(doc);
    if (segment) {
        // The chain record now holds the segment's end; its kind stays as it was.
        ElPick last;
        last.Copy(*pick->GetPicked().GetTail());
        chain.Copy(last);
        // The angle at which this segment ends is kept in the shared pick state, beyond the life
        // of the pick. AngleXY gives radians, and it is stored without conversion.
        if (auto* g = dynamic_cast<CGeometrie*>(segment)) {
            CVector d;
            g->GetEndDirection(d.x, d.y, d.z);
            PointPickShared().segmentEndAngle = d.AngleXY();
        }
        chain.GetPickPoint().SetKind(kind);
    }
    doc->DeleteCurrentTool();
    // The candidate already has the current attributes, hence the false. Without a candidate the
    // user gets the message, and the command restarts all the same.
    if (segment)
        routine::Store(doc, segment, false);
    else
        routine::Fail(kNoSegment);
    routine::ClearRoutine();
    // Kind 7 marks a chain, which goes on with the chain command; any other kind starts a new
    // single segment.
    routine::Restart(kind == 7 ? CMD_SEGMENT_CHAIN : CMD_SEGMENT);
    return true;
}

bool BisectorDone(DWORD)
{
    CUsinagesDoc* doc = routine::Doc();
    CPick* pick = routine::PickOf(doc);
    if (!pick)
        return false;
    routine::Check(CMD_BISECTOR, false);
    if (pick->GetPicked().GetCount() < 2)
        return routine::EndCommand(doc);
    CReferentiel* plane = CurrentPlane(doc);
    ElPick* r1 = routine::Record(pick, 0);
    ElPick* r2 = routine::Record(pick, 1);
    // Both elements are placed in the current plane, so that the intersection, the projections and
    // the angles are all computed in the same coordinates.
    auto* e1 = dynamic_cast<CGeometrie*>(r1->GetPlacedElem(plane));
    auto* e2 = dynamic_cast<CGeometrie*>(r2->GetPlacedElem(plane));
    if (!e1 || !e2)
        return routine::EndCommand(doc);
    // The picked points are copied as values, because they are still used after the crossings are
    // found and show which side of each element the user meant.
    const CVector p1 = PlacedPoint(r1, doc);
    const CVector p2 = PlacedPoint(r2, doc);
    CVector* crossings = nullptr;
    const int n = Elem_Intersect(*e1, *e2, &crossings);
    CVector base;
    double angle = 0;
    if (n == 1) {
        const CVector at = crossings[0];
        double sum = 0;
        // Each direction is turned to point from the crossing towards the picked point. On a line
        // from (0, 0) to (10, 0) crossed at x = 8 and picked at x = 2, the crossing has the larger
        // parameter, so the direction is reversed.
        for (auto [e, picked] : {std::pair<CGeometrie*, CVector>{e1, p1}, {e2, p2}}) {
            CVector d = StartDirection(e);
            if (e->GetParameter(&at) > e->GetParameter(&picked))
                d = d * -1.0;
            sum += d.AngleXY();
        }
        // The bisector takes the mean of the two angles: directions at 0 and 90 degrees give 45.
        // It passes through the crossing.
        angle = RadToDeg(sum / 2);
        base = at;
    } else {
        // Without a single crossing, as with parallel lines, the base is midway between the
        // projections of the second pick on both elements. For lines y = 0 and y = 10 and a pick
        // at (3, 10), the projections are (3, 0) and (3, 10), so the base is (3, 5). The angle is
        // that of the first element.
        CVector r, s;
        e1->ProjectPoint2(&p2, &r);
        e2->ProjectPoint2(&p2, &s);
        base = r + (s - r) * 0.5;
        angle = RadToDeg(StartDirection(e1).AngleXY());
    }
    doc->DeleteCurrentTool();
    // The mark cleared at the start is set again, as the command goes on with its second step.
    routine::Check(CMD_BISECTOR, true);
    // Static, so the array is still there if the pick reads its prompts after this function has
    // returned.
    static const WORD prompts[5] = {10000, 10001, PICK_NO_PROMPT, PICK_NO_PROMPT, PICK_NO_PROMPT};
    auto* next = new CPickPoint(doc, 65535, 2, 2, nullptr, prompts);
    doc->SetCurrentTool(next);
    g_BisectorAngle = angle;
    // The angle is given both as the pick's own value and through a pointer to the shared one.
    // BisectorEndDone reads the value in the pick.
    next->m_Double = angle;
    next->m_Object = &g_BisectorAngle;
    // The base becomes the first record of the new pick, without element or owner. The user
    // therefore adds only the end point, and the test for two records in BisectorEndDone is met
    // after one click.
    auto* first = new ElPick(nullptr, static_cast<COneUsinage*>(nullptr), base.x, base.y, base.z);
    first->GetPickPoint().SetKind(POINT_FREE);
    first->GetPickPoint().GetAttributes().SetReferential(plane);
    next->GetPicked().AddTail(first);
    LastPickedPoint() = base;
    // From here the end of the pick leads to BisectorEndDone and no longer to this handler.
    if (CMainFrame* f = GetMainFrame())
        f->SetCommandCallback(&BisectorEndDone);
    // The bar: absolute entry with the angle typed.
    if (CCoordBar* bar = GetCoordBar()) {
        bar->coordType = COORD_ABS;
        // The bar's controls may not have a window yet, so the handles are tested. The text, the
        // typed flag and the free bits are set in any case.
        if (bar->typeSelector.m_hWnd)
            bar->typeSelector.SetCurSel(0);
        CString text;
        text.Format("%.4f", angle);
        bar->angle.SetText(text);
        if (bar->fieldA.m_hWnd)
            bar->fieldA.SetWindowText(text);
        // The angle is marked as typed and its free bit is cleared, so the bar treats it as fixed
        // input. The locks and fields of the current command are updated last, once this state is
        // complete.
        bar->fieldA.typed = true;
        bar->freeBits = static_cast<BYTE>(bar->freeBits & ~COORD_FREE_A);
        if (CDrawCmd* cmd = bar->GetCurrentCommand()) {
            cmd->UpdateLocks();
            cmd->EnableFields();
        }
    }
    return true;
}

bool BisectorEndDone(DWORD)
{
    CUsinagesDoc* doc = routine::Doc();
    CPick* pick = routine::PickOf(doc);
    if (!pick)
        return false;
    routine::Check(CMD_BISECTOR, false);
    if (pick->GetPicked().GetCount() < 2)
        return routine::EndCommand(doc);
    double a = pick->m_Double;
    // Brings the angle into the range 0 to 360 by whole turns: 765 becomes 45 and -30 becomes 330.
    // Exactly 360 is left as it is.
    while (a > 360)
        a -= 360;
    while (a < 0)
        a += 360;
    const CVector dir(std::cos(DegToRad(a)), std::sin(DegToRad(a)), 0);
    ElPick* ra = routine::Record(pick, 0);
    ElPick* rb = routine::Record(pick, 1);
    const CVector p1 = PlacedPoint(ra, doc);
    const CVector p2 = PlacedPoint(rb, doc);
    CVector q;
    // The end is the foot of the perpendicular from the second point on the bisector. With p1 at
    // (0, 0), an angle of 45 and p2 at (10, 0), q is (5, 5).
    ProjectPointOnLine(p1, p1 + dir, p2, &q);
    auto* segment = new CSegment_type(p1, q);
    CGraphicElem* on = rb->GetElement();
    // If the second point was picked on one element alone, the segment is to end on that element.
    // A point defined by two elements, or by none, keeps the projected end.
    if (on && !rb->GetSecondElement()) {
        const int type = on->GetType();
        if (type == 2 || type == 3 || type == 8 || type == 4) {
            CGraphicElem* placed = rb->GetPlacedElem(CurrentPlane(doc));
            CVector* hits = nullptr;
            const int n = placed ? Elem_Intersect(*placed, *segment, &hits) : 0;
            // Without a hit the projected end stays. With two or more, the nearer of the first two
            // to the picked point is taken, as a line can cross a circle twice.
            if (n >= 1) {
                CVector end = hits[0];
                if (n >= 2 && hits[1].Dist(p2) < end.Dist(p2))
                    end = hits[1];
                segment->SetEndPoint(end.x, end.y, end.z);
            }
        }
    }
    doc->DeleteCurrentTool();
    routine::Store(doc, segment);
    routine::ClearRoutine();
    routine::Restart(CMD_BISECTOR);
    return true;
}

bool Arc3PointsDone(DWORD)
{
    CUsinagesDoc* doc = routine::Doc();
    CPick* pick = routine::PickOf(doc);
    if (!pick)
        return false;
    routine::Check(CMD_ARC_3_POINTS, false);
    // Two records are enough, because LastPickedPoint is passed to the builder as well.
    if (pick->GetPicked().GetCount() < 2)
        return routine::EndCommand(doc);
    CArc_type* arc = ArcCandidatesBy3Items(&pick->GetPicked(), LastPickedPoint(), nullptr, nullptr);
    // The builder gives one of the two arcs through the points; a positive arcSide in the shared
    // pick state selects the other part of the circle.
    if (arc && PointPickShared().arcSide > 0)
        arc->MakeComplementary();
    return routine::StoreAndRestart(doc, arc, kNoArc, CMD_ARC_3_POINTS);
}

bool ArcCentreStartEndDone(DWORD)
{
    CUsinagesDoc* doc = routine::Doc();
    CPick* pick = routine::PickOf(doc);
    if (!pick)
        return false;
    routine::Check(CMD_ARC_CENTRE, false);
    // Here the centre, start and end must all be in the pick, so three records are required.
    if (pick->GetPicked().GetCount() < 3)
        return routine::EndCommand(doc);
    CArc_type* arc = ArcCandidatesByCentreStartEnd(&pick->GetPicked(), CVector(0, 0, 0));
    if (arc && PointPickShared().arcSide > 0)
        arc->MakeComplementary();
    return routine::StoreAndRestart(doc, arc, kNoArc, CMD_ARC_CENTRE);
}

bool ComplementaryArcDone(DWORD)
{
    CUsinagesDoc* doc = routine::Doc();
    CPick* pick = routine::PickOf(doc);
    if (!pick)
        return false;
    routine::Check(CMD_ARC_COMPLEMENT, false);
    if (pick->GetPicked().GetCount() < 1)
        return routine::EndCommand(doc);
    CGraphicElem* picked = pick->GetPicked().GetHead()->GetElement();
    CArc_type* arc = nullptr;
    // Only type 3, an arc, has a complement. Anything else leaves arc null, which is passed on
    // together with the failure text. The clone is changed and the picked arc stays as it is.
    if (picked && picked->GetType() == 3) {
        arc = dynamic_cast<CArc_type*>(picked->Clone());
        if (arc) {
            arc->ChangeReferential(CurrentPlane(doc));
            arc->MakeComplementary();
        }
    }
    return routine::StoreAndRestart(doc, arc, kNoArc, CMD_ARC_COMPLEMENT);
}

bool Circle3PointsDone(DWORD)
{
    CUsinagesDoc* doc = routine::Doc();
    CPick* pick = routine::PickOf(doc);
    if (!pick)
        return false;
    routine::Check(CMD_CIRCLE_3_POINTS, false);
    if (pick->GetPicked().GetCount() < 2)
        return routine::EndCommand(doc);
    // The previewed circle is preferred, so the user gets what was shown. It already carries the
    // current attributes; own records that the circle was built here instead, and is handed to
    // Store.
    CArc_type* circle = TakeCandidateAs<CArc_type>(doc);
    bool own = false;
    if (!circle) {
        circle = ArcCandidatesBy3Items(&pick->GetPicked(), LastPickedPoint(), nullptr, nullptr);
        own = true;
    }
    doc->DeleteCurrentTool();
    routine::ClearRoutine();
    if (circle) {
        // The builder may return an arc through the points, so the element is made a full circle
        // before it is stored.
        circle->SetFullCircle();
        routine::Store(doc, circle, own);
    } else {
        routine::Fail(kNoArc);
    }
    routine::Restart(CMD_CIRCLE_3_POINTS);
    return true;
}

bool CircleCentrePointDone(DWORD)
{
    CUsinagesDoc* doc = routine::Doc();
    CPick* pick = routine::PickOf(doc);
    if (!pick)
        return false;
    // The menu mark is cleared only when the command ends for lack of points; otherwise the
    // command restarts at once.
    if (pick->GetPicked().GetCount() < 2) {
        routine::Check(CMD_CIRCLE_CENTRE, false);
        return routine::EndCommand(doc);
    }
    CArc_type* circle = TakeCandidateAs<CArc_type>(doc);
    bool takeAttributes = false;
    if (!circle) {
        // A local copy, as the builder receives its address; the shared last point is then not
        // changed through it.
        CVector point = LastPickedPoint();
        BYTE mode = 3;
        circle = CircleCandidatesByCentre(&pick->GetPicked(), &point, nullptr, &mode, nullptr, nullptr, false,
                                          nullptr);
    }
    // A candidate came with the current attributes; a built circle keeps the builder's.
    if (circle)
        routine::Store(doc, circle, takeAttributes);
    // The restarted command replaces the pick and the routine.
    routine::Restart(CMD_CIRCLE_CENTRE);
    return true;
}

bool SplineByPointsDone(DWORD)
{
    CUsinagesDoc* doc = routine::Doc();
    CPick* pick = routine::PickOf(doc);
    if (!pick)
        return false;
    routine::Check(CMD_SPLINE, false);
    if (pick->GetPicked().GetCount() < 3)
        return routine::EndCommand(doc);
    // The points are collected in the order of picking, which fixes the course of the curve, and
    // each is placed in the current plane. The vector only has to last for the interpolation call.
    std::vector<CVector> points;
    for (POSITION pos = pick->GetPicked().GetHeadPosition(); pos;)
        points.push_back(PlacedPoint(pick->GetPicked().GetNext(pos), doc));
    auto* spline = new CSpline_type;
    spline->InterpolatePoints(points.data(), static_cast<int>(points.size()));
    routine::Store(doc, spline);
    doc->DeleteCurrentTool();
    routine::ClearRoutine();
    routine::Restart(CMD_SPLINE);
    return true;
}

bool EditPagePointDone(DWORD)
{
    CUsinagesDoc* doc = routine::Doc();
    CPick* pick = routine::PickOf(doc);
    CMainFrame* frame = GetMainFrame();
    CUsinages_View* side = frame ? frame->GetSideView() : nullptr;
    // The sheet shows the open edit page (the side sheet holds fewer pages before it than
    // four, so its index is not fixed).
    CUviewPageEdit* open = CGraphic::GetOpenEditPage();
    // Unless the open edit page is the active one, there is nobody to receive the point. The
    // result then only tells whether a pick exists.
    if (!side || !open || side->GetSheet().GetActivePage() != open)
        return pick != nullptr;
    if (!pick)
        return true;
    // Ending the pick without a point closes the command. After a point, neither the tool nor the
    // routine is cleared here, so the pick can go on.
    if (pick->GetPicked().IsEmpty()) {
        doc->DeleteCurrentTool();
        routine::ClearRoutine();
        return true;
    }
    CPropertyPage* page = side->GetSheet().GetActivePage();
    CVector point = LastPickedPoint();
    // SendMessage returns only after the page has handled the message, so the address of the local
    // point stays valid. A posted message would arrive after the variable is gone.
    if (page && page->m_hWnd)
        page->SendMessage(WM_EDIT_PAGE_POINT, reinterpret_cast<WPARAM>(&point), 0);
    return true;
}

void ConstructionRoutines_Install()
{
    // Each handler is registered with the coordinate fields it uses, its kind and its name.
    // BisectorEndDone is included although BisectorDone sets it as the callback itself, which
    // gives the second step its own fields and kind.
    FrameCommands_RegisterRoutine(&PointsDone, CoordFieldSet::Point, RoutineKind::Other, "PointsDone");
    FrameCommands_RegisterRoutine(&SegmentDone, CoordFieldSet::Segment, RoutineKind::Segment, "SegmentDone");
    FrameCommands_RegisterRoutine(&BisectorDone, CoordFieldSet::None, RoutineKind::Other, "BisectorDone");
    FrameCommands_RegisterRoutine(&BisectorEndDone, CoordFieldSet::Segment, RoutineKind::BisectorEnd, "BisectorEndDone");
    FrameCommands_RegisterRoutine(&Arc3PointsDone, CoordFieldSet::ThreePoints, RoutineKind::Arc3Points, "Arc3PointsDone");
    FrameCommands_RegisterRoutine(&ArcCentreStartEndDone, CoordFieldSet::Centre, RoutineKind::ArcCentreStartEnd, "ArcCentreStartEndDone");
    FrameCommands_RegisterRoutine(&ComplementaryArcDone, CoordFieldSet::None, RoutineKind::Other, "ComplementaryArcDone");
    FrameCommands_RegisterRoutine(&Circle3PointsDone, CoordFieldSet::ThreePoints, RoutineKind::Circle3Points, "Circle3PointsDone");
    FrameCommands_RegisterRoutine(&CircleCentrePointDone, CoordFieldSet::Centre, RoutineKind::CircleCentrePoint, "CircleCentrePointDone");
    FrameCommands_RegisterRoutine(&SplineByPointsDone, CoordFieldSet::Spline, RoutineKind::Spline, "SplineByPointsDone");
    FrameCommands_RegisterRoutine(&EditPagePointDone, CoordFieldSet::Point, RoutineKind::Other, "EditPagePointDone");
}
