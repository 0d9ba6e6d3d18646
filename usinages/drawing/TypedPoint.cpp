/*
 * Turns the values typed in the point entry bar, the coordinates given by the caller, the snapped
 * element and the cursor into one point of the current work plane. SolveTypedPoint measures from
 * the first pick, with a radius and an angle when they are known, and hands over to
 * SolveTypedPointFree when there is no pick. In both, the point is input as well as output: it
 * comes in as the cursor's position, and where two solutions exist the nearer one is taken.
 */
#include "drawing/TypedPoint.h"

#include <cmath>
#include <memory>
#include <vector>

#include "document/UsinagesDoc.h"
#include "frame/MainFrame.h"
#include "geometry/Geometrie.h"
#include "geometry/Intersect.h"
#include "geometry/Referentiel.h"
#include "geometry/Segment_type.h"
#include "operations/OneUsinage.h"
#include "picking/PointEntry.h"

namespace {

// Used on angles in radians, about 0.03 degrees, to recognise vertical and horizontal directions.
constexpr double kTol = 0.0005;

CReferentiel* Current()
{
    CMainFrame* f = GetMainFrame();
    CUsinagesDoc* doc = f ? f->GetDoc() : nullptr;
    return doc ? doc->GetCurrentRef() : nullptr;
}

// A pick keeps its position in its own referential; all the arithmetic here is in the current one,
// so picks must pass through this first.
CVector Placed(ElPick* r)
{
    CVector p = r->GetPickPoint().GetPosition();
    Ref2Ref_Point(p, r->GetPickPoint().GetAttributes().GetReferential(), Current(), &p);
    return p;
}

// What the bar holds, read once.
struct Typed {
    // Without an entry bar the type is absolute, no field is locked and each value is 0, so the
    // solvers need no test of their own.
    explicit Typed(CPointEntry* e) : entry(e)
    {
        type = e ? e->GetCoordType() : ENTRY_ABS;
    }
    bool Locked(CPointEntry::Field f) const { return entry && entry->IsFieldLocked(f); }
    double Value(CPointEntry::Field f) const { return entry ? entry->GetFieldValue(f) : 0; }
    CPointEntry* entry;
    int type;
};

// The snapped element (a contour element or a work plane of free drawing geometry, for a
// record that is no end or middle) placed in the current work plane, or none.
CGeometrie* SnappedElement(ElPick* snap)
{
    CGraphicElem* e = snap ? snap->GetElement() : nullptr;
    if (!e || !(e->IsContourElement() || e->GetType() == 110))
        return nullptr;
    // Elements whose owner is machinable are left out; only their picked point counts.
    if (snap->GetOwner() && snap->GetOwner()->machinable)
        return nullptr;
    const BYTE kind = snap->GetPickPoint().GetKind();
    if (kind == 2 || kind == 11)
        return nullptr;
    return dynamic_cast<CGeometrie*>(snap->GetPlacedElem(Current()));
}

// The line x = value (vertical) or y = value through the element's box widened by 10 mm,
// crossed with the element: the crossing nearest the point, when there is one.
bool CrossAxisLine(CGeometrie& e, bool vertical, double value, CVector* point)
{
    // The box bounds the line: for x = 20 and a box from y = 0 to 50 it runs from (20, -10) to
    // (20, 60). Without a crossing the point is left as it was and the answer is false.
    CVector lo, hi;
    e.GetBoundingBox(&lo, &hi);
    const CVector a = vertical ? CVector(value, lo.y - 10, point->z) : CVector(lo.x - 10, value, point->z);
    const CVector b = vertical ? CVector(value, hi.y + 10, point->z) : CVector(hi.x + 10, value, point->z);
    CSegment_type line(a, b);
    CVector* found = nullptr;
    const int n = Elem_Intersect(line, e, &found);
    bool any = false;
    CVector best;
    for (int i = 0; i < n; ++i)
        if (!any || found[i].DistXY(*point) < best.DistXY(*point)) {
            best = found[i];
            any = true;
        }
    if (any)
        *point = best;
    return any;
}

// fmod keeps the sign of its argument, so -pi/2 stays negative and becomes 3pi/2 here. A tiny
// negative angle can round up to 2pi itself, which is why the horizontal test also compares with
// 2pi.
double NormalizedAngle(double a)
{
    a = std::fmod(a, 2 * M_PI);
    return a < 0 ? a + 2 * M_PI : a;
}

bool Near(double a, double b) { return std::fabs(a - b) <= kTol; }

}  // namespace

// Answers true when the point is settled: both x and y known, or a parametric entry on an element.
// A false answer may still have moved the point, by one coordinate, z or the snap.
bool SolveTypedPointFree(CVector* point, const CVector& cursor, ElPick* snap, const double* givenX,
                         const double* givenY, const double* givenZ)
{
    const Typed t(GetPointEntry());
    CGeometrie* element = SnappedElement(snap);
    if (t.type == ENTRY_PARAM) {
        if (!element)
            return false;
        // In this mode the X field is the position along the element and the Y field the distance
        // from it.
        const bool hasP = t.Locked(CPointEntry::FIELD_X), hasD = t.Locked(CPointEntry::FIELD_Y);
        double param = t.Value(CPointEntry::FIELD_X);
        if (t.entry && t.entry->IsLengthMode() && element->GetLength() > 0)
            param /= element->GetLength();
        const double d = t.Value(CPointEntry::FIELD_Y);
        CVector q;
        if (hasP)
            element->GetPointAt(param, &q);
        else
            element->NearestPoint(&cursor, &q);
        CVector n;
        element->GetTangentAt(&q, &n);
        // The tangent turned a quarter clockwise: (1, 0) becomes (0, -1).
        n = CVector(n.y, -n.x, 0);
        if (hasP && !hasD) {
            // With only the position typed, the point slides along the normal as the cursor moves.
            ProjectPointOnLine(q, q + n, cursor, point);
            return true;
        }
        if (hasD) {
            if (n.Length() > 0)
                n.SetLength(d);
            // Both sides of the element are tried, so the cursor and not the sign of the distance
            // picks the side. A zero normal leaves the point on the element.
            const CVector a = q + n, b = q - n;
            *point = a.Dist(cursor) <= b.Dist(cursor) ? a : b;
        }
        return true;
    }
    CVector o(0, 0, 0);
    if (t.type == ENTRY_INC)
        o = LastPickedPoint();
    else if (t.type == ENTRY_REF && t.entry)
        o = t.entry->GetReferencePoint();
    const bool xKnown = t.Locked(CPointEntry::FIELD_X) || givenX, yKnown = t.Locked(CPointEntry::FIELD_Y) || givenY;
    // Typed values are offsets from the origin o, given ones are absolute. With o.x = 100, a typed
    // 20 and a given 120 both lead to x = 120. A typed value wins over a given one.
    const double dx = t.Locked(CPointEntry::FIELD_X) ? t.Value(CPointEntry::FIELD_X) : givenX ? *givenX - o.x : 0;
    const double dy = t.Locked(CPointEntry::FIELD_Y) ? t.Value(CPointEntry::FIELD_Y) : givenY ? *givenY - o.y : 0;
    const bool zKnown = t.Locked(CPointEntry::FIELD_Z) || givenZ;
    const double z = t.Locked(CPointEntry::FIELD_Z) ? t.Value(CPointEntry::FIELD_Z) : givenZ ? *givenZ - o.z : 0;
    const CVector snapped = snap ? Placed(snap) : *point;
    bool fixed = false;
    if (xKnown && yKnown) {
        point->x = o.x + dx;
        point->y = o.y + dy;
        fixed = true;
    } else if (xKnown || yKnown) {
        if (xKnown) {
            point->x = o.x + dx;
            if (snap)
                point->y = snapped.y;
        } else {
            point->y = o.y + dy;
            if (snap)
                point->x = snapped.x;
        }
        // With one coordinate fixed, the other comes from where that axis line meets the snapped
        // element, if it does; otherwise the values set above remain.
        if (element)
            CrossAxisLine(*element, xKnown, xKnown ? o.x + dx : o.y + dy, point);
    } else if (snap) {
        *point = snapped;
    }
    if (zKnown)
        point->z = o.z + z;
    return fixed;
}

// The first pick is the centre c and the second, if present, gives a default radius. The radius is
// looked for first, and the coordinates only choose a point on its circle when it is known.
bool SolveTypedPoint(CPickList* picks, CVector* point, ElPick* snap, const double* givenX, const double* givenY,
                     double* length, double* angle, const double* givenZ, BYTE* radiusKnown)
{
    if (radiusKnown)
        *radiusKnown = 0;
    if (!picks || picks->IsEmpty())
        return SolveTypedPointFree(point, *point, snap, givenX, givenY, givenZ);
    const Typed t(GetPointEntry());
    POSITION pos = picks->GetHeadPosition();
    const CVector c = Placed(picks->GetNext(pos));
    const bool hasS = pos != nullptr;
    const CVector s = hasS ? Placed(picks->GetNext(pos)) : c;
    // o is what turns a typed coordinate into an offset from c. Absolute: o = c, so 120 with c.x =
    // 100 gives 20. Incremental: o = 0, so the typed 20 is the offset. Reference: with the
    // reference at 50 and c.x = 60, o.x is 10, and a typed 20 gives 10, that is x = 70.
    CVector o = c;
    double base = 0;
    switch (t.type) {
    case ENTRY_INC:
        o = CVector(0, 0, 0);
        // Incremental angles start from the direction of the second pick seen from the first.
        if (hasS)
            base = std::atan2(s.y - c.y, s.x - c.x);
        break;
    case ENTRY_REF:
        o = c - (t.entry ? t.entry->GetReferencePoint() : CVector());
        base = t.entry ? t.entry->GetReferenceAngle() : 0;
        break;
    case ENTRY_PARAM: {
        // The element is asked of the last among the first three picks: the second of two, the
        // third of five.
        POSITION at = picks->FindIndex(std::min<INT_PTR>(picks->GetCount(), 3) - 1);
        if (!at || !picks->GetAt(at)->GetElement())
            return false;
        SolveTypedPointFree(point, *point, snap, givenX, givenY, givenZ);
        if (radiusKnown)
            *radiusKnown = 1;
        if (length)
            *length = c.DistXY(*point);
        return true;
    }
    default:
        break;
    }
    const bool xTyped = t.Locked(CPointEntry::FIELD_X), yTyped = t.Locked(CPointEntry::FIELD_Y);
    const bool xKnown = xTyped || givenX, yKnown = yTyped || givenY;
    const double dx = xTyped ? t.Value(CPointEntry::FIELD_X) - o.x : givenX ? *givenX - c.x : 0;
    const double dy = yTyped ? t.Value(CPointEntry::FIELD_Y) - o.y : givenY ? *givenY - c.y : 0;
    CGeometrie* element = SnappedElement(snap);
    double zValue = o.z;
    if (t.Locked(CPointEntry::FIELD_Z))
        zValue = t.Value(CPointEntry::FIELD_Z);
    else if (givenZ)
        zValue = *givenZ - o.z;
    else if (snap)
        zValue = Placed(snap).z;
    bool rKnown = false;
    double r = 0;
    // Order of precedence: the typed length, then the caller's, then the distance between the
    // first two picks. ENTRY_NO_VALUE marks a length the caller does not give.
    if (t.Locked(CPointEntry::FIELD_LENGTH)) {
        r = t.Value(CPointEntry::FIELD_LENGTH);
        rKnown = true;
    } else if (length && *length != ENTRY_NO_VALUE) {
        r = *length;
        rKnown = true;
    }
    bool aKnown = false;
    double a = 0;
    if (t.Locked(CPointEntry::FIELD_ANGLE)) {
        a = DegToRad(t.Value(CPointEntry::FIELD_ANGLE));
        aKnown = true;
        if (angle)
            *angle = a;
    } else if (angle && *angle != ENTRY_NO_VALUE) {
        // The caller's angle does not start from base, so base is taken off here and comes back
        // when it is added below.
        a = DegToRad(*angle) - base;
        aKnown = true;
    }
    // Two picks therefore always give a radius, and the branch without one is reached with a
    // single pick only.
    if (!rKnown && hasS) {
        r = c.DistXY(s);
        rKnown = true;
    }
    bool answer = false;
    if (rKnown) {
        if (aKnown) {
            // The angle is tried on both sides of the base direction. With c at the origin, r =
            // 10, base 0 and 30 degrees, the candidates are (8.66, 5) and (8.66, -5).
            const CVector p1(c.x + r * std::cos(base + a), c.y + r * std::sin(base + a), zValue);
            const CVector p2(c.x + r * std::cos(base - a), c.y + r * std::sin(base - a), zValue);
            *point = p1.DistXY(*point) < p2.DistXY(*point) ? p1 : p2;
        } else if (xKnown) {
            // The offset is held within the radius so that the circle is always met: r = 5 and dx
            // = 3 give a height of 4, while dx = 8 is cut to 5 with a height of 0.
            const double cx = std::max(-std::fabs(r), std::min(std::fabs(r), dx));
            const double h = std::sqrt(std::max(r * r - cx * cx, 0.0));
            const double y1 = c.y + h, y2 = c.y - h;
            *point = CVector(c.x + cx, std::fabs(y1 - point->y) <= std::fabs(y2 - point->y) ? y1 : y2, zValue);
        } else if (yKnown) {
            const double cy = std::max(-std::fabs(r), std::min(std::fabs(r), dy));
            const double w = std::sqrt(std::max(r * r - cy * cy, 0.0));
            const double x1 = c.x + w, x2 = c.x - w;
            *point = CVector(std::fabs(x1 - point->x) <= std::fabs(x2 - point->x) ? x1 : x2, c.y + cy, zValue);
        } else {
            // Only the radius is known: the snap or the cursor gives the direction. z is cleared
            // so that the radius is measured in the plane, and a point on the centre itself stays
            // there.
            CVector d = (snap ? Placed(snap) : *point) - c;
            d.z = 0;
            if (d.Length() > 0)
                d.SetLength(r);
            *point = CVector(c.x + d.x, c.y + d.y, zValue);
        }
        answer = true;
    } else {
        const double dir = NormalizedAngle(base + a);
        const CVector u(std::cos(dir), std::sin(dir), 0);
        const bool vertical = Near(dir, M_PI / 2) || Near(dir, 3 * M_PI / 2);
        const bool horizontal = Near(dir, 0) || Near(dir, M_PI) || Near(dir, 2 * M_PI);
        if (aKnown && xKnown && !vertical) {
            // Follows the direction until x is reached: at 45 degrees with dx = 10, k is 14.14 and
            // y moves by 10 too. Near the vertical u.x is almost zero, hence the test.
            const double k = dx / u.x;
            *point = CVector(c.x + dx, c.y + k * u.y, zValue);
        } else if (aKnown && xKnown && dx != 0) {
            *point = CVector(c.x + dx, c.y + dx * std::sin(dir), zValue);
            answer = true;
        } else if (aKnown && yKnown && !horizontal) {
            const double k = dy / u.y;
            *point = CVector(c.x + k * u.x, c.y + dy, zValue);
        } else if (aKnown && yKnown && dy != 0) {
            *point = CVector(c.x + dy * std::cos(dir), c.y + dy, zValue);
            answer = true;
        } else if (aKnown) {
            CVector q;
            // With the angle alone, the point is the foot of the incoming point on the line
            // through c.
            ProjectPointOnLine(c, c + u, *point, &q);
            *point = CVector(q.x, q.y, c.z);
        } else if (xKnown && yKnown) {
            *point = CVector(c.x + dx, c.y + dy, zValue);
            answer = true;
        } else if (xKnown || yKnown) {
            if (xKnown)
                point->x = c.x + dx;
            else
                point->y = c.y + dy;
            if (element)
                CrossAxisLine(*element, xKnown, xKnown ? c.x + dx : c.y + dy, point);
            point->z = zValue;
        } else {
            if (snap)
                *point = Placed(snap);
            point->z = zValue;
        }
    }
    if (radiusKnown)
        *radiusKnown = rKnown ? 1 : 0;
    // The caller gets back the radius used, including one taken from the second pick.
    if (rKnown && length)
        *length = r;
    return answer;
}
