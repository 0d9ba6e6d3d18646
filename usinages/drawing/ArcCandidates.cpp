/*
 * Builds the arc or circle that the picks so far and the cursor point define, answering a new
 * object, or null when the input gives none. Picks are first brought into the document's current
 * work plane, then lengths and angles typed in the point entry narrow the geometry. The sign of an
 * arc's radius carries its direction. Where two parts of a circle fit, the shared arc side can
 * decide, and the circle builder also updates that side for later calls. The three-item builder
 * reorders and merges its items before it branches on their kinds.
 */
#include "drawing/ArcCandidates.h"

#include <cmath>

#include <memory>
#include <vector>

#include "document/UsinagesDoc.h"
#include "drawing/TangentArcs.h"
#include "drawing/TypedPoint.h"
#include "frame/Graphic.h"
#include "frame/MainFrame.h"
#include "geometry/Fillet.h"
#include "geometry/Predicates.h"
#include "geometry/Segment_type.h"
#include "geometry/ArcConstruct.h"
#include "geometry/Arc_type.h"
#include "geometry/GrElemTree.h"
#include "geometry/Intersect.h"
#include "geometry/Point_type.h"
#include "geometry/Referentiel.h"
#include "picking/PickPoint.h"
#include "picking/PointEntry.h"

namespace {

CUsinagesDoc* Doc()
{
    CMainFrame* f = GetMainFrame();
    return f ? f->GetDoc() : nullptr;
}

CReferentiel* Current() { return Doc() ? Doc()->GetCurrentRef() : nullptr; }

// The record's pick point placed in the document's current work plane.
CVector Placed(ElPick* r)
{
    // The pick may have been taken in another work plane; without this the points of one arc would
    // be measured in different axes.
    CVector p = r->GetPickPoint().GetPosition();
    Ref2Ref_Point(p, r->GetPickPoint().GetAttributes().GetReferential(), Current(), &p);
    return p;
}

// v scaled to the length (a zero vector stays zero).
CVector Scaled(CVector v, double length)
{
    if (v.Length() > 0)
        v.SetLength(length);
    return v;
}

}  // namespace

CArc_type* ArcCandidatesByCentreStartEnd(CPickList* picks, const CVector& point)
{
    if (!picks || picks->GetCount() < 2 || picks->GetCount() > 3)
        return nullptr;
    POSITION pos = picks->GetHeadPosition();
    const CVector c = Placed(picks->GetNext(pos));
    CVector s = Placed(picks->GetNext(pos));
    CVector t = pos ? Placed(picks->GetNext(pos)) : point;
    double r = (s - c).Length();
    // A typed length replaces the picked radius and the start moves along its ray to match: centre
    // (0, 0), start (3, 4) and a typed 10 give the start (6, 8).
    if (CPointEntry* entry = GetPointEntry(); entry && entry->IsFieldLocked(CPointEntry::FIELD_LENGTH)) {
        r = std::fabs(entry->GetFieldValue(CPointEntry::FIELD_LENGTH));
        s = c + Scaled(s - c, r);
    }
    // The end gives a direction, not a distance: with radius 5 an end picked at (0, 12) lands on
    // (0, 5).
    t = c + Scaled(t - c, r);
    auto* arc = new CArc_type(s, t, 1, c);
    arc->GetAttributes().SetReferential(Current());
    return arc;
}

void CreateProjectionPoints(CArc_type* arc, CGrElemTree* list)
{
    CUsinagesDoc* doc = Doc();
    auto* pick = doc ? dynamic_cast<CPick*>(doc->GetCurrentTool()) : nullptr;
    if (!arc || !list || !pick)
        return;
    for (POSITION pos = pick->GetPicked().GetHeadPosition(); pos;) {
        ElPick* r = pick->GetPicked().GetNext(pos);
        if (r->GetPickPoint().GetKind() != POINT_TANGENT || !r->GetElement())
            continue;
        CVector* points = nullptr;
        if (Elem_Intersect(*r->GetElement(), *arc, &points) < 1)
            continue;
        const CVector p = points[0];
        auto* mark = new CPoint_type(p.x, p.y, p.z, POINT_TANGENT);
        const CAttributes& a = doc->m_CurrentAttributes;
        mark->GetAttributes().SetLayer(a.GetLayer());
        mark->GetAttributes().SetLineStyle(a.GetLineStyle());
        mark->GetAttributes().SetVisible(a.IsVisible());
        mark->GetAttributes().SetReferential(a.GetReferential());
        mark->GetAttributes().SetColor(255);
        list->AddHead(mark);
    }
}

// ---- the circle from its centre -------------------------------------------------------

namespace {

// Used for lengths in drawing units and also for sweep angles, in radians or, in SweepRule, in
// degrees.
constexpr double kTol = 0.0005;

// A reference into the shared pick state, so a flip made while building one preview still holds at
// the next call.
signed char& ArcSide() { return PointPickShared().arcSide; }

// Pixels per millimetre of the active view (1 without one).
double ViewScale()
{
    CGraphic* view = GetActiveGraphic();
    if (!view)
        return 1;
    CMatrix44 s;
    view->GetScreenMatrix(s);
    return std::sqrt(s(0, 0) * s(0, 0) + s(0, 1) * s(0, 1) + s(0, 2) * s(0, 2));
}

signed char Direction(CArc_type& a) { return a.GetRadius() < 0 ? -1 : 1; }

CVector StartOf(CArc_type& a)
{
    CVector p;
    a.GetStartPoint(p.x, p.y, p.z);
    return p;
}

CVector EndOf(CArc_type& a)
{
    CVector p;
    a.GetEndPoint(p.x, p.y, p.z);
    return p;
}

// The arc keeps its centre and direction with new ends.
void SetEnds(CArc_type& a, const CVector& start, const CVector& end)
{
    // Centre and direction are copied out before the arc is rebuilt, because both are needed to
    // rebuild it.
    const CVector c = a.GetCentre();
    const signed char d = Direction(a);
    a.SetNotFullCircle();
    a.SetByCentre(start, end, d, c);
}

CVector NearestOn(CGeometrie& e, const CVector& p)
{
    CVector q = p;
    e.NearestPoint(&p, &q);
    return q;
}

}  // namespace

CArc_type* CircleCandidatesByCentre(CPickList* picks, CVector* point, ElPick* snap, BYTE* mode, const double* givenX,
                                    const double* givenY, bool forceAngle, const double* givenZ)
{
    if (!point || !mode)
        return nullptr;
    double radius = ENTRY_NO_VALUE, angle = ENTRY_NO_VALUE;
    BYTE radiusKnown = 0;
    const bool solved =
        SolveTypedPoint(picks, point, snap, givenX, givenY, &radius, &angle, givenZ, &radiusKnown);
    CPointEntry* entry = GetPointEntry();
    const bool typedAngle = (entry && entry->IsFieldLocked(CPointEntry::FIELD_ANGLE)) || forceAngle;
    const INT_PTR n = picks ? picks->GetCount() : 0;
    const double z0 = point->z;
    const BYTE incoming = *mode;
    if (*mode == 0 || (n == 0 && !radiusKnown))
        return nullptr;
    // These cases answer null and also reset the mode to 0; the other null answers leave the mode
    // as it came.
    if (*mode == 2 || (*mode == 4 && !solved)) {
        *mode = 0;
        return nullptr;
    }
    if (n == 0)
        return nullptr;
    POSITION pos = picks->GetHeadPosition();
    const CVector c = Placed(picks->GetNext(pos));
    const CVector s = pos ? Placed(picks->GetNext(pos)) : c;
    const CVector e = pos ? Placed(picks->GetNext(pos)) : c;
    auto* arc = new CArc_type;
    // Brings the side in line with the point: on the arc, a positive side turns negative; off the
    // arc, a negative one turns positive. The complement step further down reads the result.
    auto directionTest = [&]() {
        const bool on = arc->IsPointOn(point, 1, kTol) != 0;
        if ((on && ArcSide() > 0) || (!on && ArcSide() <= 0))
            ArcSide() = static_cast<signed char>(-ArcSide());
    };
    if (n == 1) {
        arc->SetCircle(*point, c, CVector(0, 0, 1));
    } else {
        const CVector cursor = *point;
        arc->SetByCentre(s, n == 2 ? *point : e, 1, c);
        point->z = z0;
        *point = NearestOn(*arc, *point);
        // An unsnapped cursor may change the side once it is more than 8 pixels from the arc, over
        // 2 mm at 4 pixels per millimetre, so small hand movements leave it alone.
        if (n == 2) {
            // With an incremental angle the sweep tells the side. For a typed 90 degrees, a sweep
            // of 1.5708 rad sets -1 and keeps the arc, while 4.7124 rad sets 1 and has it
            // complemented.
            if (typedAngle && entry && entry->GetCoordType() == ENTRY_INC)
                ArcSide() = std::fabs(arc->GetSweepAngle() - std::fabs(angle)) <= kTol ? -1 : 1;
            else if (!snap && cursor.DistXY(*point) * ViewScale() > 8)
                directionTest();
        } else {
            directionTest();
        }
    }
    if (incoming > 2)
        arc->SetFullCircle();
    *mode = solved ? 1 : 0;
    if (!arc->IsFullCircle() && ArcSide() > 0)
        arc->MakeComplementary();
    // Coinciding ends give a sweep near 0 or near a full turn, depending on rounding; both become
    // a full circle so that no empty arc is returned.
    const double sweep = std::fabs(arc->GetSweepAngle());
    if (sweep <= kTol || std::fabs(sweep - 2 * M_PI) <= kTol)
        arc->SetFullCircle();
    arc->GetAttributes().SetReferential(Current());
    return arc;
}

// ---- the arc through three items -------------------------------------------------------

namespace {

// The mirror of p about the XY line through o along d.
CVector Mirror(const CVector& p, const CVector& o, CVector d)
{
    // Works in XY and keeps the height of p. For o at the origin, d (1, 0) and p (3, 2), k is 3
    // and the result is (3, -2).
    d.z = 0;
    d.Normalize();
    const CVector v = p - o;
    const double k = v.x * d.x + v.y * d.y;
    return CVector(o.x + 2 * k * d.x - v.x, o.y + 2 * k * d.y - v.y, p.z);
}

CVector TurnLeft(const CVector& v) { return CVector(-v.y, v.x, v.z); }
CVector TurnRight(const CVector& v) { return CVector(v.y, -v.x, v.z); }

CVector UnitTangent(CGeometrie& e, const CVector& at)
{
    CVector t;
    e.GetTangentAt(&at, &t);
    t.z = 0;
    t.Normalize();
    return t;
}

CArc_type* Arc3(const CVector& a, const CVector& m, const CVector& b)
{
    return Arc_From_3Points(a, m, b);
}

// The flag picks which sign of the radius triggers the swap. A null arc passes through, so callers
// can chain this after a builder that failed.
void ComplementIf(CArc_type* a, bool positive)
{
    if (a && (positive ? a->GetRadius() > 0 : a->GetRadius() < 0))
        a->MakeComplementary();
}

// The typed angle's sweep rule: complemented when the sweep in degrees equals the typed value
// with a positive side, or differs from it otherwise.
void SweepRule(CArc_type& a, double typedDegrees)
{
    // For a typed 90 and a sweep of 270 degrees, a side below 1 swaps to the complementary 90,
    // while side 1 keeps the 270.
    const bool equal = std::fabs(RadToDeg(std::fabs(a.GetSweepAngle())) - std::fabs(typedDegrees)) <= kTol;
    if (ArcSide() >= 1 ? equal : !equal)
        a.MakeComplementary();
}

CVector AtAngle(CArc_type& a, double angle)
{
    const CVector c = a.GetCentre();
    const double r = std::fabs(a.GetRadius());
    return CVector(c.x + r * std::cos(angle), c.y + r * std::sin(angle), c.z);
}

// A snapshot of the typed entry taken at construction. Without an entry it reads as absolute with
// nothing typed. An untyped radius or angle is 0, so test the flags and not the values.
struct Bar {
    Bar()
    {
        entry = GetPointEntry();
        type = entry ? entry->GetCoordType() : ENTRY_ABS;
        radiusTyped = entry && entry->IsFieldLocked(CPointEntry::FIELD_LENGTH);
        angleTyped = entry && entry->IsFieldLocked(CPointEntry::FIELD_ANGLE);
        r = radiusTyped ? std::fabs(entry->GetFieldValue(CPointEntry::FIELD_LENGTH)) : 0;
        degrees = angleTyped ? entry->GetFieldValue(CPointEntry::FIELD_ANGLE) : 0;
        a = DegToRad(degrees);
    }
    CPointEntry* entry;
    int type;
    bool radiusTyped, angleTyped;
    double r, degrees, a;
};

}  // namespace

void AdjustArcToTypedAngle(CArc_type* arc, const CVector& p, const double* angle)
{
    if (!arc || !angle)
        return;
    const Bar bar;
    const CVector start = StartOf(*arc);
    if (bar.type != ENTRY_INC) {
        SetEnds(*arc, start, AtAngle(*arc, *angle));
        return;
    }
    // The incremental angle is turned from the start both ways: a start at 30 degrees and a typed
    // 90 propose ends at 120 and -60. The start angle is read before the arc changes.
    const double s0 = arc->GetStartAngle();
    CArc_type b;
    b.CopyFrom(*arc);
    SetEnds(*arc, start, AtAngle(*arc, s0 + *angle));
    SetEnds(b, start, AtAngle(b, s0 - *angle));
    SweepRule(*arc, RadToDeg(*angle));
    SweepRule(b, RadToDeg(*angle));
    const CVector q = NearestOn(*arc, p);
    const double dA = EndOf(*arc).DistXY(p), dB = EndOf(b).DistXY(p);
    const bool onA = arc->IsPointOn(&q, 1, kTol) != 0, onB = b.IsPointOn(&q, 1, kTol) != 0;
    bool takeB;
    // A side up to 0 keeps the first candidate unless the foot q lies on the second alone. A
    // positive side reverses that test and also takes the second when its end is nearer to p.
    if (ArcSide() <= 0)
        takeB = onB && !onA;
    else
        takeB = (onA && !onB) || dB < dA;
    if (takeB)
        arc->CopyFrom(b);
}

namespace {

// One pick as the builders need it. Items are copied while the list is reordered and e may point
// into own, so own is shared to keep the element alive as long as one copy remains.
struct Item {
    CVector p;
    CGeometrie* e = nullptr;
    BYTE kind = POINT_FREE;
    ElPick* record = nullptr;
    std::shared_ptr<CGeometrie> own;  // a stand-in element (a direction segment)
};

Item MakeItem(ElPick* r)
{
    Item it;
    it.record = r;
    it.p = Placed(r);
    it.kind = r->GetPickPoint().GetKind();
    CGraphicElem* placed = r->GetPlacedElem(Current());
    it.e = placed && placed->IsContourElement() ? dynamic_cast<CGeometrie*>(placed) : nullptr;
    if (!it.e) {
        // Without a contour element the item gets a unit segment, so later tangent and
        // nearest-point calls have something to work on. The point's length is read here as an
        // angle in radians; without a valid one the segment runs along X.
        const double dir = r->GetPickPoint().IsLengthValid() ? const_cast<CPoint_type&>(r->GetPickPoint()).GetLength() : 0;
        it.own = std::make_shared<CSegment_type>(it.p, it.p + CVector(std::cos(dir), std::sin(dir), 0));
        it.e = it.own.get();
    }
    return it;
}

bool SameElement(const Item& a, const Item& b)
{
    if (!a.record || !b.record)
        return false;
    return a.record->GetElement() == b.record->GetElement() ||
           (a.record->GetSecondElement() && b.record->GetSecondElement() == a.record->GetElement());
}

// An arc from a point leaving it along the element's tangent there, through another point.
CArc_type* MirrorTangentArc(CGeometrie& e, const CVector& from, const CVector& to)
{
    // A circle tangent at from has its centre on the normal there, so the mirror of to about that
    // normal is also on the circle. With from (0, 0), tangent (1, 0) and to (4, 2), the mirror is
    // (-4, 2), the centre (0, 5) and the radius 5.
    const CVector n = TurnLeft(UnitTangent(e, from));
    const CVector mirrored = Mirror(to, from, n);
    CVector mid = mirrored;
    // When to lies on the normal, its mirror is to itself and a third point is lacking. from and
    // to then end a diameter, and the middle is built a radius sideways: to (0, 10) gives (-5, 5).
    if (SinAngle3P(from, mirrored, to) < 5e-6) {
        CVector k = TurnLeft(n);
        k.SetLength(from.DistXY(to) / 2);
        mid = (from + to) * 0.5 + k;
    }
    return Arc3(from, mid, to);
}

// 2a: a plain point with a radius and an angle typed.
CArc_type* TurnToAngle(CArc_type* arc, const CVector& p, const Bar& bar)
{
    if (!arc)
        return nullptr;
    const double s0 = arc->GetStartAngle();
    const CVector start = StartOf(*arc);
    CArc_type b;
    b.CopyFrom(*arc);
    b.MakeComplementary();
    const bool inc = bar.type == ENTRY_INC;
    SetEnds(*arc, start, AtAngle(*arc, inc ? s0 + bar.a : bar.a));
    SetEnds(b, StartOf(b), AtAngle(b, inc ? s0 - bar.a : -bar.a));
    if (inc)
        for (CArc_type* x : {arc, &b}) {
            // A half turn has the same sweep as its complement, so the sweep cannot tell them
            // apart; with a side below 1 it is swapped outright.
            if (ArcSide() < 1 && std::fabs(std::fabs(x->GetSweepAngle()) - M_PI) <= kTol)
                x->MakeComplementary();
            else
                SweepRule(*x, bar.degrees);
        }
    const CVector q = NearestOn(*arc, p);
    const double dA = EndOf(*arc).DistXY(p), dB = EndOf(b).DistXY(p);
    const bool onA = arc->IsPointOn(&q, 1, kTol) != 0, onB = b.IsPointOn(&q, 1, kTol) != 0;
    bool takeB;
    // A side up to 0 gives ties to b: the arc stays when its end is nearer to p by more than kTol
    // and the foot is not on b alone.
    if (ArcSide() <= 0)
        takeB = (onB && !onA) || !(dA < dB - kTol);
    else
        takeB = onA && !onB;
    if (takeB)
        arc->CopyFrom(b);
    ComplementIf(arc, true);
    return arc;
}

CArc_type* Step2b(CArc_type* arc, const CVector& p, const Bar& bar)
{
    if (arc && bar.angleTyped)
        AdjustArcToTypedAngle(arc, p, &bar.a);
    return arc;
}

CArc_type* TwoItems(Item& i1, const CVector& p, const Bar& bar)
{
    const CVector p1 = i1.p;
    const bool plain = i1.kind != POINT_TANGENT && i1.kind != POINT_DIRECTION;
    if (plain) {
        if (bar.radiusTyped) {
            CArc_type* arc = ArcBy2PointsRadius(p1, p, bar.r, p, ArcSide(), bar.angleTyped ? &bar.a : nullptr);
            if (bar.angleTyped)
                return TurnToAngle(arc, p, bar);
            if (arc && ArcSide() >= 1)
                arc->MakeComplementary();
            return arc;
        }
        if (bar.angleTyped && bar.type == ENTRY_ABS) {
            // The typed absolute angle is the direction of the radius at p: mirroring p1 about
            // that line puts the centre on it. p (0, 0), p1 (10, 0) and 45 degrees give q (0, 10)
            // and the centre (5, 5).
            const CVector q = Mirror(p1, p, CVector(std::cos(bar.a), std::sin(bar.a), 0));
            if (SinAngle3P(p1, p, q) < 5e-6)
                return nullptr;
            CArc_type* arc = Arc3(p1, q, p);
            ComplementIf(arc, true);
            return arc;
        }
        const CVector m = (p1 + p) * 0.5;
        if (bar.angleTyped) {
            // The typed sweep a puts the centre half chord / tan(a / 2) from the chord's middle.
            // For a chord of 10 and 90 degrees that is 5, the radius is 7.071 and the far point
            // lies 12.071 from the chord. SweepRule then keeps this part or its complement.
            CVector u = TurnLeft(p1 - m);
            const double t = std::tan(bar.a / 2);
            if (u.Length() == 0 || t == 0)
                return nullptr;
            u.SetLength(p.Dist(p1) / 2 / t);
            const CVector c = m + u;
            const double rho = p1.Dist(c);
            u.SetLength(rho + u.Length());
            CArc_type* arc = Arc3(p1, ArcSide() > 0 ? m + u : m - u, p);
            if (arc)
                SweepRule(*arc, bar.degrees);
            return arc;
        }
        return Arc3(p1, m + TurnLeft(p1 - m), p);
    }
    CArc_type* arc = nullptr;
    if (bar.radiusTyped && i1.kind == POINT_TANGENT) {
        arc = ArcTangentThroughPoint(*i1.e, p, bar.r, &p, &p1, Current());
        if (arc) {
            // The start moves to the tangency foot unless the end already sits there, which would
            // make both ends coincide. 2.5e-7 is 0.0005 squared, to match the squared distance.
            const CVector f = NearestOn(*i1.e, arc->GetCentre());
            if (EndOf(*arc).Dist2(f) >= 2.5e-7)
                SetEnds(*arc, f, EndOf(*arc));
        }
    } else if (bar.radiusTyped) {
        arc = ArcTangentThroughPoint(*i1.e, p1, bar.r, nullptr, &p, Current());
        if (arc)
            arc->Reverse();
    } else {
        arc = MirrorTangentArc(*i1.e, p1, p);
        ComplementIf(arc, true);
    }
    return Step2b(arc, p, bar);
}

// The circles tangent to the three items from a seed; the first, none without.
bool SolveCircle(CGeometrie* a, CGeometrie* b, CGeometrie* c, const CVector& seed, double seedRadius, CVector* centre)
{
    CGeometrie* const items[3] = {a, b, c};
    std::unique_ptr<CGrElemTree> circles(Elem_FilletPoints(items, seed.x, seed.y, seed.z, seedRadius));
    bool found = false;
    // The loop goes on after the first arc is found, so that the remaining solutions are taken out
    // and freed too.
    while (circles && !circles->IsEmpty()) {
        std::unique_ptr<CGraphicElem> e(circles->RemoveHead());
        if (auto* arc = dynamic_cast<CArc_type*>(e.get()); arc && !found) {
            arc->Update();
            *centre = arc->GetCentre();
            found = true;
        }
    }
    return found;
}

}  // namespace

CArc_type* ArcCandidatesBy3Items(CPickList* picks, const CVector& point, CGraphicElem* under, CArc_type* seed)
{
    if (!picks || picks->IsEmpty())
        return nullptr;
    const Bar bar;
    CArc_type* arc = nullptr;
    if (picks->GetCount() == 1) {
        Item i1 = MakeItem(picks->GetHead());
        arc = TwoItems(i1, point, bar);
        if (arc)
            arc->GetAttributes().SetReferential(Current());
        return arc;
    }
    std::vector<Item> items;
    for (POSITION pos = picks->GetHeadPosition(); pos && items.size() < 3;)
        items.push_back(MakeItem(picks->GetNext(pos)));
    // Declared out here because the third item keeps a raw pointer to this record, which must
    // outlive the list's use.
    std::unique_ptr<ElPick> atCursor;
    if (items.size() == 2) {
        atCursor = std::make_unique<ElPick>(under, nullptr, point.x, point.y, point.z);
        atCursor->GetPickPoint().SetKind(under ? POINT_ON_ELEMENT : POINT_FREE);
        atCursor->SetPickPoint(point, Current());
        Item it = MakeItem(atCursor.get());
        it.p = point;
        items.push_back(it);
    }
    // Direction items: the first goes to the front; any other counts as a plain point.
    int firstDirection = -1;
    // The branches below expect at most one direction item, in front. Demoting a later one also
    // changes its pick record, so that lasts after this call; the cursor's temporary record is
    // left out.
    for (size_t i = 0; i < items.size(); ++i) {
        if (items[i].kind != POINT_DIRECTION)
            continue;
        if (firstDirection < 0) {
            firstDirection = static_cast<int>(i);
        } else {
            items[i].kind = POINT_FREE;
            if (items[i].record && items[i].record != atCursor.get())
                items[i].record->GetPickPoint().SetKind(POINT_FREE);
        }
    }
    if (firstDirection > 0) {
        Item d = items[firstDirection];
        items.erase(items.begin() + firstDirection);
        items.insert(items.begin(), d);
    }
    if (firstDirection < 0) {
        // A tangency and an end picked in a row on one element mean leaving that end along the
        // element. Tangent, end, free point thus becomes direction, free point.
        for (size_t j = 0; j + 1 < items.size(); ++j) {
            const BYTE a = items[j].kind, b = items[j + 1].kind;
            if (!SameElement(items[j], items[j + 1]) ||
                !((a == POINT_TANGENT && b == POINT_END) || (a == POINT_END && b == POINT_TANGENT)))
                continue;
            Item merged = a == POINT_END ? items[j] : items[j + 1];
            merged.kind = POINT_DIRECTION;
            items.erase(items.begin() + static_cast<long>(j), items.begin() + static_cast<long>(j) + 2);
            items.insert(items.begin(), merged);
            break;
        }
    }
    if (items.size() < 2)
        return nullptr;
    if (items.size() == 2) {
        // Merged to two items: the direction item and the last point.
        Item& i1 = items[0];
        arc = bar.radiusTyped ? ArcTangentThroughPoint(*i1.e, i1.p, bar.r, nullptr, &point, Current()) : nullptr;
        if (arc)
            arc->Reverse();
        else if (!bar.radiusTyped)
            arc = MirrorTangentArc(*i1.e, i1.p, items[1].p), ComplementIf(arc, true);
        if (arc)
            arc->GetAttributes().SetReferential(Current());
        return arc;
    }
    Item &r1 = items[0], &r2 = items[1], &r3 = items[2];
    const CVector p1 = r1.p, p2 = r2.p, p3 = r3.p;
    auto plain = [](const Item& i) { return i.kind != POINT_TANGENT && i.kind != POINT_DIRECTION; };
    const bool t1 = r1.kind == POINT_TANGENT, t2 = r2.kind == POINT_TANGENT, t3 = r3.kind == POINT_TANGENT;
    // The third item is not read in this branch: the start, its direction and the second item or
    // the radius define the arc.
    if (r1.kind == POINT_DIRECTION) {
        if (bar.radiusTyped) {
            arc = ArcTangentThroughPoint(*r1.e, p1, bar.r, nullptr, &point, Current());
            if (arc)
                arc->Reverse();
        } else {
            arc = MirrorTangentArc(*r1.e, p1, p2);
            if (arc && t2) {
                // Direction first, then the circle also tangent to the second element.
                CMatrix44 m;
                // A circle leaving p1 along the first element is symmetric about the normal there,
                // so if it touches the second element it also touches that element's mirror image.
                // Solving with the image forces this symmetry. The arc built above is the seed and
                // stays if no solution is found.
                const CVector n = TurnLeft(UnitTangent(*r1.e, p1));
                m.SetMirror(p1, p1 + n, p1 + CVector(0, 0, 1));
                std::unique_ptr<CGeometrie> image(r2.e->Duplicate());
                image->Transform(m);
                CVector c;
                if (SolveCircle(r2.e, r1.e, image.get(), arc->GetCentre(), std::fabs(arc->GetRadius()), &c)) {
                    const CVector t = NearestOn(*r2.e, c);
                    delete arc;
                    arc = new CArc_type(p1, t, 1, c);
                }
            }
            ComplementIf(arc, true);
        }
    } else if (t1 && plain(r2)) {
        arc = bar.radiusTyped ? ArcTangentThroughPoint(*r1.e, p2, bar.r, nullptr, &p3, Current())
                              : ArcTangentThrough2Points(*r1.e, p1, p2, p3);
        arc = Step2b(arc, point, bar);
    } else if (t1 && t2 && plain(r3)) {
        if (!bar.radiusTyped) {
            CVector q = p3;
            // With the three points aligned, p3 is replaced by its mirror about the normal at p1,
            // and the end is put back on p2 after the fillet.
            const bool collinear = SinAngle3P(p3, p1, p2) < 5e-6;
            if (collinear)
                q = Mirror(p3, p1, TurnLeft(UnitTangent(*r1.e, p1)));
            arc = FilletArcBetween(*r1.e, *r2.e, q, p1, p2);
            if (arc && collinear)
                SetEnds(*arc, StartOf(*arc), p2);
            ComplementIf(arc, true);
        } else {
            arc = FilletArcRadius(*r1.e, *r2.e, bar.r, p3, 0);
            if (arc) {
                // The start is the tangency on the first element, while the end follows p3 round
                // the circle.
                const CVector start = NearestOn(*r1.e, arc->GetCentre());
                SetEnds(*arc, start, NearestOn(*arc, p3));
            }
            ComplementIf(arc, false);
        }
    } else if (t1 && t2 && t3) {
        const CVector f1 = NearestOn(*r1.e, p1), f2 = NearestOn(*r2.e, p2), f3 = NearestOn(*r3.e, p3);
        CVector seedCentre;
        double seedRadius = 0;
        // A circle handed in starts the search; otherwise the one through the three feet does.
        if (seed) {
            seedCentre = seed->GetCentre();
            seedRadius = std::fabs(seed->GetRadius());
        } else {
            Circle3P(f1.x, f1.y, f2.x, f2.y, f3.x, f3.y, &seedCentre.x, &seedCentre.y, &seedRadius);
            seedCentre.z = f1.z;
        }
        CVector c;
        if (SolveCircle(r1.e, r2.e, r3.e, seedCentre, seedRadius, &c)) {
            // The solver gives just a centre, so the ends are the feet of that centre on the first
            // and third elements.
            arc = new CArc_type(NearestOn(*r1.e, c), NearestOn(*r3.e, c), 1, c);
            ComplementIf(arc, true);
        }
    } else if (plain(r1) && plain(r2)) {
        if (bar.radiusTyped) {
            arc = Step2b(ArcBy2PointsRadius(p1, p2, bar.r, p3, ArcSide(), nullptr), point, bar);
        } else if (!bar.angleTyped || std::fabs(bar.a) <= kTol) {
            arc = SinAngle3P(p1, p3, p2) > 5e-6 ? Arc3(p1, p3, p2) : nullptr;
        } else if (bar.type == ENTRY_ABS) {
            const CVector m = (p1 + p2) * 0.5;
            CVector c;
            // The centre is where the line through p2 at the typed angle crosses the chord's
            // perpendicular bisector: p1 (0, 0), p2 (10, 0) and 135 degrees give (5, 5).
            if (p1.DistXY(p2) / 2 >= 1e-12 &&
                IntersectLines2D(p2, p2 + CVector(std::cos(bar.a), std::sin(bar.a), 0), m, m + TurnLeft(p2 - p1), &c)) {
                c.z = p2.z;
                arc = new CArc_type(p2, p1, 1, c);
                const CVector q = NearestOn(*arc, p3);
                if (!arc->IsPointOnXY(&q, 1, kTol))
                    arc->MakeComplementary();
            }
        } else {
            // The typed sweep gives the radius, half chord / sin(h), and the arc's height over the
            // chord, rho * (1 - cos(h)). A chord of 10 and 90 degrees give 7.071 and 2.071. The
            // middle point goes to the side nearer to p3.
            const double h = bar.a / 2;
            const double rho = (p2.Dist(p1) / 2) / std::sin(h);
            const CVector m = (p1 + p2) * 0.5;
            CVector n = TurnRight(p2 - p1);
            if (n.Length() > 0) {
                n.SetLength(rho * (1 - std::cos(h)));
                const CVector mid = (m - n).DistXY(p3) < (m + n).DistXY(p3) ? m - n : m + n;
                arc = Arc3(p1, mid, p2);
            }
        }
    } else if (plain(r1) && t2 && t3) {
        arc = FilletArcBetween(*r2.e, *r3.e, p1, p2, p3);
        if (arc)
            SetEnds(*arc, p1, p3);
        ComplementIf(arc, false);
    } else if (plain(r1) && t2 && plain(r3)) {
        if (bar.radiusTyped) {
            arc = ArcTangentThroughPoint(*r2.e, p1, bar.r, nullptr, &p2, Current());
            if (arc && bar.angleTyped) {
                arc->Reverse();
                AdjustArcToTypedAngle(arc, point, &bar.a);
            } else if (arc) {
                // The free end follows p3 round the circle, unless an element under the cursor
                // crosses it; then the crossing nearest to the cursor is used, and the first one
                // replaces the foot without a test.
                CVector start = NearestOn(*arc, p3);
                if (under && under->IsContourElement()) {
                    CVector* found = nullptr;
                    const int count = Elem_Intersect(*under, *arc, &found);
                    for (int i = 0; i < count; ++i)
                        if (i == 0 || found[i].DistXY(point) < start.DistXY(point))
                            start = found[i];
                }
                SetEnds(*arc, start, EndOf(*arc));
                ComplementIf(arc, false);
            }
        } else {
            arc = ArcTangentThrough2Points(*r2.e, p2, p1, p3);
            if (arc)
                SetEnds(*arc, p1, p3);
            ComplementIf(arc, false);
        }
    }
    if (arc)
        arc->GetAttributes().SetReferential(Current());
    return arc;
}
