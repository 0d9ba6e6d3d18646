/*
 * Checks the straight segment element and the free line helpers beside it: point tests,
 * intersections, screen picking, offsets, projections, splitting, copying and the text record.
 * Most cases use a segment along X, so that the expected values can be read off directly. Edits
 * change the segment in place, while splits, copies and projections return new elements that the
 * tests take over. Several checks preset an output or read a length before the call, to show that
 * a refused operation writes nothing and that an edit leaves no old value behind.
 */
#include "geometry/Segment_type.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>

#include "ElemTestUtil.h"
#include "geometry/Matrix44.h"
#include "geometry/Point_type.h"

namespace {

// A tolerance of 0 demands equality, which the record test uses.
void ExpectVecSegment(const CVector& v, double x, double y, double z, double tol = 1e-12)
{
    EXPECT_NEAR(v.x, x, tol);
    EXPECT_NEAR(v.y, y, tol);
    EXPECT_NEAR(v.z, z, tol);
}

CVector StartSegment(CGeometrie& g)
{
    CVector v;
    g.GetStartPoint(v.x, v.y, v.z);
    return v;
}

CVector EndSegment(CGeometrie& g)
{
    CVector v;
    g.GetEndPoint(v.x, v.y, v.z);
    return v;
}

}  // namespace

TEST(Segment, IsPointOnMeasuresTheDistance)
{
    CSegment_type s(0, 0, 0, 100, 0, 0);
    // The results are codes: 0 is off the segment, 1 on it between the ends, 2 at the start and 3
    // at the end. The XY form leaves Z out, so (50, 0, 7) is off in space and on in XY.
    struct Case {
        CVector p;
        BYTE ends;
        BYTE on, onXY;
    } cases[] = {
        {{50, 0.0004, 0}, 1, 1, 1},
        {{50, 0.01, 0}, 1, 0, 0},     // beside the middle of a long segment is off it
        {{50, 0.15, 0}, 1, 0, 0},
        {{0.0003, 0, 0}, 0, 2, 2},    // near the start without end check
        {{99.9998, 0, 0}, 1, 3, 3},
        {{50, 0, 7}, 0, 0, 1},        // off in Z: on only in XY
        {{0.1, 0.15, 0}, 0, 0, 0},    // near the ends only points within tol pass
    };
    for (const Case& c : cases) {
        EXPECT_EQ(s.IsPointOn(&c.p, c.ends, 0.0005), c.on) << c.p.x << " " << c.p.y;
        EXPECT_EQ(s.IsPointOnXY(&c.p, c.ends, 0.0005), c.onXY) << c.p.x << " " << c.p.y;
    }
}

TEST(Segment, IntersectLines2DCases)
{
    const CVector a1(0, 0, 0), a2(2, 0, 0);
    CVector out(-7, -7, -7);
    EXPECT_EQ(IntersectLines2D(a1, a2, CVector(1, -1, 0), CVector(1, 1, 0), &out), 1);
    ExpectVecSegment(out, 1, 0, 0);
    // Code 2 marks a crossing outside a segment: x = 3 lies past the first one's end at 2, yet the
    // point is still delivered.
    EXPECT_EQ(IntersectLines2D(a1, a2, CVector(3, -1, 0), CVector(3, 1, 0), &out), 2);
    ExpectVecSegment(out, 3, 0, 0);
    // A value that cannot be a result shows below that parallel lines leave the output alone.
    out.Set(-7, -7, -7);
    EXPECT_EQ(IntersectLines2D(a1, a2, CVector(0, 1, 0), CVector(2, 1, 0), &out), 0);
    ExpectVecSegment(out, -7, -7, -7);  // untouched
    // Z is interpolated along the first line.
    EXPECT_EQ(IntersectLines2D(CVector(0, 0, 0), CVector(2, 0, 4), CVector(1, -1, 9), CVector(1, 1, 9),
                               &out), 1);
    // Halfway along the first line Z is 2, the middle of 0 and 4; the second line's 9 plays no
    // part.
    ExpectVecSegment(out, 1, 0, 2);

    CSegment_type s(0, 0, 0, 2, 0, 0), far(5, -1, 0, 5, 1, 0), par(0, 1, 0, 2, 1, 0);
    CVector buf[1];
    CVector* array = buf;
    // Both segments count as unbounded lines here, so the crossing at x = 5 is accepted although
    // this one ends at 2.
    EXPECT_TRUE(s.IntersectSupport(far, &array));
    ExpectVecSegment(buf[0], 5, 0, 0);
    EXPECT_FALSE(s.IntersectSupport(par, &array));
}

TEST(Segment, PickDistanceInPixels)
{
    CSegment_type s(0, 0, 0, 100, 0, 0);
    CMatrix44 view;
    const int pick[2] = {50, 5};
    CVector nearest(-1, -1, -1);
    EXPECT_EQ(s.PickDistance(pick, &view, &nearest, 6), GEOM_UNSET);  // half 3: box misses
    EXPECT_DOUBLE_EQ(s.PickDistance(pick, &view, &nearest, 12), 5.0);
    ExpectVecSegment(nearest, 50, 0, 0);
    EXPECT_EQ(s.PickDistance(pick, &view, &nearest, 7), GEOM_UNSET);  // 7 / 2 = 3

    // Beyond an end the nearest point is clamped to it.
    const int pastEnd[2] = {103, 0};
    // The pick at x = 103 falls past the end, so the distance is 3 pixels to the end at 100.
    EXPECT_DOUBLE_EQ(s.PickDistance(pastEnd, &view, &nearest, 12), 3.0);
    ExpectVecSegment(nearest, 100, 0, 0);

    // Through a view scale of 2 the nearest point stays in model coordinates.
    CMatrix44 zoom;
    zoom.Scale(2);
    const int pz[2] = {100, 4};
    // The model point (50, 0, 0) shows at pixel (100, 0), 4 pixels from the pick. The distance is
    // in pixels, but the nearest point comes back unscaled.
    EXPECT_DOUBLE_EQ(s.PickDistance(pz, &zoom, &nearest, 12), 4.0);
    ExpectVecSegment(nearest, 50, 0, 0);

    // A segment shorter than 4 pixels on screen: distance to its start.
    CSegment_type tiny(10, 10, 0, 11, 10, 0);
    const int pt[2] = {13, 14};
    // The offsets of 3 and 4 pixels give 5, returned even for an aperture of 2: the half-aperture
    // test does not apply to so short a segment.
    EXPECT_DOUBLE_EQ(tiny.PickDistance(pt, &view, &nearest, 2), 5.0);
    ExpectVecSegment(nearest, 10, 10, 0);

    // The element's frame places it before the view.
    CReferentiel frame;
    CMatrix44 t;
    t.SetTranslation(0, 5, 0);
    frame.SetPlacement(t);
    s.GetAttributes().SetReferential(&frame);
    // The frame lifts the segment to y = 5, right under the pick, so the aperture that missed
    // before now gives 0. The nearest point stays in the segment's own coordinates, at y = 0.
    EXPECT_DOUBLE_EQ(s.PickDistance(pick, &view, &nearest, 6), 0.0);
    ExpectVecSegment(nearest, 50, 0, 0);
}

TEST(Segment, TurnDirectionBetweenSegments)
{
    CSegment_type first(0, 0, 0, 1, 0, 0);
    // The last one rises by only 0.00001 per unit, a bend small enough to count as straight on.
    CSegment_type left(1, 0, 0, 1, 1, 0), right(1, 0, 0, 1, -1, 0), straight(1, 0, 0, 2, 0.00001, 0);
    double angle = -1;
    // The sign is 1 for a left turn and -1 for a right turn, and the angle is the change of
    // direction, 0 when going straight on.
    EXPECT_EQ(first.GetTurnDirection(left, &angle), 1);
    EXPECT_NEAR(angle, GEOM_PI_2, 1e-12);
    EXPECT_EQ(first.GetTurnDirection(right), -1);
    EXPECT_EQ(first.GetTurnDirection(straight, &angle), 0);
    EXPECT_NEAR(angle, 0.0, 1e-4);

    // This variant gives the angle between the two sides at the corner: 180 degrees for straight
    // on, where GetTurnDirection gives 0. At a right angle both give 90 degrees.
    EXPECT_EQ(first.GetCornerTurn(left, &angle), 1);
    EXPECT_NEAR(angle, GEOM_PI_2, 1e-12);
    EXPECT_EQ(first.GetCornerTurn(straight, &angle), 0);
    EXPECT_NEAR(angle, GEOM_PI, 1e-4);
}

TEST(Segment, OffsetNormalAndDirections)
{
    CSegment_type s(0, 0, 0, 10, 0, 0);
    CVector n;
    s.GetNormalAt(nullptr, &n);
    // The normal points to the left of travel, while a positive offset below moves to the right.
    ExpectVecSegment(n, 0, 1, 0);
    CVector d;
    // The start direction points out of the segment, against travel; the tangent runs with it.
    s.GetStartDirection(d.x, d.y, d.z);
    ExpectVecSegment(d, -1, 0, 0);
    s.GetTangentAt(nullptr, &d);
    ExpectVecSegment(d, 1, 0, 0);

    EXPECT_TRUE(s.Offset(2, 0));
    ExpectVecSegment(StartSegment(s), 0, -2, 0);
    ExpectVecSegment(EndSegment(s), 10, -2, 0);
    // A shift below the tolerance still counts as success, so a false result means that no offset
    // was possible.
    EXPECT_TRUE(s.Offset(0.0004, 0));  // below the tolerance: nothing moves
    ExpectVecSegment(StartSegment(s), 0, -2, 0);

    CSegment_type vertical(3, 3, 0, 3, 3, 8);
    // A vertical segment has no direction in XY and therefore no side to move to.
    EXPECT_FALSE(vertical.Offset(1, 0));
    ExpectVecSegment(StartSegment(vertical), 3, 3, 0);

    // The normal of a sloped segment is shorter than 1.
    CSegment_type sloped(0, 0, 0, 3, 0, 4);
    sloped.GetNormalAt(nullptr, &n);
    // The unit direction is (0.6, 0, 0.8), and only its XY part is turned by 90 degrees, which
    // leaves a length of 0.6.
    ExpectVecSegment(n, 0, 0.6, 0);
}

TEST(Segment, OffsetCopyTapered)
{
    CSegment_type flat(0, 0, 0, 10, 0, 0);
    // The first argument sets the depth, and the other two are the sideways shifts to the right at
    // the start and at the end.
    std::unique_ptr<CGeometrie> c(flat.OffsetCopyTapered(-5, 1, 2));
    ExpectVecSegment(StartSegment(*c), 0, -1, -5);
    ExpectVecSegment(EndSegment(*c), 10, -2, -5);

    // A sloped segment whose two taper angles differ is copied unchanged.
    CSegment_type sloped(0, 0, 0, 10, 0, -5);
    // The start drops 10 with a shift of 1, a ratio of 0.1. The end drops only 5 with a shift of
    // 3, a ratio of 0.6. One taper cannot give both.
    c.reset(sloped.OffsetCopyTapered(-10, 1, 3));
    ExpectVecSegment(StartSegment(*c), 0, 0, 0);
    ExpectVecSegment(EndSegment(*c), 10, 0, -5);
    // Equal taper angles: accepted (1/10 at the start, 0.5/5 at the end).
    c.reset(sloped.OffsetCopyTapered(-10, 1, 0.5));
    ExpectVecSegment(StartSegment(*c), 0, -1, -10);
    ExpectVecSegment(EndSegment(*c), 10, -0.5, -10);

    // No XY extent: no sideways direction, the copy stays as it is.
    CSegment_type point(2, 2, 0, 2, 2, 0);
    c.reset(point.OffsetCopyTapered(-1, 1, 1));
    // Dividing by the zero XY length would give NaN coordinates.
    EXPECT_TRUE(std::isfinite(StartSegment(*c).x));
    ExpectVecSegment(StartSegment(*c), 2, 2, 0);
}

TEST(Segment, ProjectionsAndNearestPoints)
{
    CSegment_type s(0, 0, 0, 10, 0, 0);
    CVector out;
    const CVector from1(1, 0, 0), mid(5, 0, 0), above(4, 3, 2), beyond(15, 2, 0), before(-3, 1, 0);
    s.FarthestPoint(&from1, &out);
    ExpectVecSegment(out, 10, 0, 0);
    s.FarthestPoint(&mid, &out);
    // The middle is 5 from both ends.
    ExpectVecSegment(out, 10, 0, 0);  // tie: the end

    s.ProjectPoint(&above, &out, nullptr, nullptr);
    ExpectVecSegment(out, 4, 0, 0, 1e-9);
    // ProjectPoint2 works on the endless line and gives x = 15, where NearestPoint stops at the
    // end, x = 10.
    s.ProjectPoint2(&beyond, &out);
    ExpectVecSegment(out, 15, 0, 0, 1e-9);  // unbounded line
    s.NearestPoint(&beyond, &out);
    ExpectVecSegment(out, 10, 0, 0);
    s.NearestPoint(&before, &out);
    ExpectVecSegment(out, 0, 0, 0);
    s.NearestPoint(&above, &out);
    ExpectVecSegment(out, 4, 0, 0);

    CSegment_type slope(0, 0, 0, 10, 0, 10);
    // The query's Z of 99 is ignored: the foot is at x = 4, where the slope has reached z = 4.
    slope.PerpendicularFoot(CVector(4, 5, 99), &out);  // found in XY, Z interpolated
    ExpectVecSegment(out, 4, 0, 4, 1e-9);

    // The end farther from the other's supporting line.
    CSegment_type other(0, 1, 0, 1, 1, 0);
    CSegment_type tilted(0, 0, 0, 10, 5, 0);
    // The other line is y = 1. The start is 1 away from it and the end at y = 5 is 4 away, so the
    // end wins.
    tilted.FarthestPointFromElem(&other, &out);
    ExpectVecSegment(out, 10, 5, 0);

    CVector untouched(7, 7, 7);
    // Two points only 1e-7 apart define no direction, so the output is not written.
    ProjectPointOnLine(CVector(1, 1, 1), CVector(1, 1, 1 + 1e-7), above, &untouched);
    ExpectVecSegment(untouched, 7, 7, 7);

    ClampToSegment(CVector(0, 0, 0), CVector(10, 0, 0), CVector(12, 3, 0), &out);
    ExpectVecSegment(out, 10, 0, 0);
    ClampToSegment(CVector(0, 0, 0), CVector(10, 0, 0), CVector(-2, 3, 0), &out);
    ExpectVecSegment(out, 0, 0, 0);
    ClampToSegment(CVector(0, 0, 0), CVector(10, 0, 0), CVector(6, 3, 0), &out);
    ExpectVecSegment(out, 6, 0, 0, 1e-9);
    ClampToSegment(CVector(2, 2, 0), CVector(2, 2, 9), CVector(6, 3, 0), &out);
    ExpectVecSegment(out, 2, 2, 0);
}

TEST(Segment, LineHelpers)
{
    EXPECT_DOUBLE_EQ(SegmentParam(CVector(0, 0, 0), CVector(10, 0, 0), CVector(2.5, 9, 9)), 0.25);
    // The parameter is not clamped: -2 on a line of length 4 is -0.5, before the start.
    EXPECT_DOUBLE_EQ(SegmentParam(CVector(0, 0, 0), CVector(0, 4, 0), CVector(0, -2, 0)), -0.5);
    // A vertical line is measured along Z: 6 of 8 is 0.75. Equal ends give 0, which avoids a
    // division by zero.
    EXPECT_DOUBLE_EQ(SegmentParam(CVector(1, 1, 0), CVector(1, 1, 8), CVector(1, 1, 6)), 0.75);
    EXPECT_EQ(SegmentParam(CVector(1, 1, 1), CVector(1, 1, 1), CVector(5, 5, 5)), 0.0);

    CVector out;
    // A factor above 1 continues past the second point.
    LerpPoint(CVector(0, 0, 0), CVector(2, 4, 6), 1.5, &out);
    ExpectVecSegment(out, 3, 6, 9);

    double c = 9, s = 9, d = 9;
    // The XY distance of 0.0003 is too short for a direction, and the difference of 5 in Z does
    // not help. The coefficients keep their old values.
    EXPECT_FALSE(LineCoefficientsXY(CVector(1, 1, 0), CVector(1.0003, 1, 5), &c, &s, &d));
    EXPECT_EQ(c, 9);
    EXPECT_TRUE(LineCoefficientsXY(CVector(0, 2, 0), CVector(4, 2, 0), &c, &s, &d));
    // Every point of the line satisfies c.x - s.y = d; (c, -s) is the right-hand normal.
    EXPECT_NEAR(c * 7 - s * 2, d, 1e-12);
    EXPECT_NEAR(c, 0, 1e-12);
    EXPECT_NEAR(-s, -1, 1e-12);

    CVector pair[2];
    // A distance of 5 beats the best of 10, so it is returned and the two points are stored. On
    // the next call the best of 2 is already smaller and comes back unchanged.
    EXPECT_DOUBLE_EQ(KeepCloser(10, CVector(0, 0, 0), CVector(3, 4, 0), pair), 5);
    ExpectVecSegment(pair[1], 3, 4, 0);
    EXPECT_DOUBLE_EQ(KeepCloser(2, CVector(0, 0, 0), CVector(3, 4, 0), pair), 2);
    EXPECT_DOUBLE_EQ(KeepCloser(10, CVector(0, 0, 0), CVector(0, 1, 0), nullptr), 1);

    double x, y;
    NudgedMidpointXY(0, 0, 2, 0, &x, &y);
    EXPECT_DOUBLE_EQ(x, 1);
    // The midpoint is moved very slightly to the right of the travel direction.
    EXPECT_DOUBLE_EQ(y, -5e-8);

    // The lines pass each other 1 apart in Z. The result is the middle between their nearest
    // points, (0.5, 0, 0) and (0.5, 0, 1).
    EXPECT_EQ(IntersectLines3D(CVector(0, 0, 0), CVector(1, 0, 0), CVector(0.5, -1, 1),
                               CVector(0.5, 1, 1), &out), 1);
    ExpectVecSegment(out, 0.5, 0, 0.5, 1e-12);
}

TEST(Segment, SplitExtendReverseAndPoints)
{
    CSegment_type s(0, 0, 0, 10, 0, 0);
    s.SetId(4);
    s.GetAttributes().SetLayer(2);
    const CVector atStart(0.0002, 0, 0), inside(4, 0, 0), off(4, 1, 0);
    // The point is only 0.0002 from the start, and a split there would leave a piece shorter than
    // the tolerance.
    EXPECT_EQ(s.SplitAtPoint(&atStart, 0.0005), nullptr);
    EXPECT_EQ(s.SplitAtPoint(&off, 0.0005), nullptr);
    ExpectVecSegment(EndSegment(s), 10, 0, 0);
    // The length is read before the split, so a value kept from here would show up in the check
    // for 4 below.
    EXPECT_DOUBLE_EQ(s.GetLength(), 10);
    // The segment keeps the part up to the point, and the returned element, owned by the caller,
    // is the rest with the same id and layer.
    std::unique_ptr<CGeometrie> second(s.SplitAtPoint(&inside, 0.0005));
    ASSERT_TRUE(second);
    ExpectVecSegment(EndSegment(s), 4, 0, 0);
    EXPECT_DOUBLE_EQ(s.GetLength(), 4);
    ExpectVecSegment(StartSegment(*second), 4, 0, 0);
    ExpectVecSegment(EndSegment(*second), 10, 0, 0);
    EXPECT_DOUBLE_EQ(second->GetLength(), 6);
    EXPECT_EQ(second->GetId(), 4);
    EXPECT_EQ(second->GetAttributes().GetLayer(), 2);

    CSegment_type e(0, 0, 0, 10, 0, 0);
    // The first argument picks the end to move, 1 for the start and 0 for the end; a negative
    // amount shortens. From 0..10 the segment becomes -2..10 and then -2..7, which is 9 long.
    e.Extend(1, 2);
    ExpectVecSegment(StartSegment(e), -2, 0, 0);
    e.Extend(0, -3);
    ExpectVecSegment(EndSegment(e), 7, 0, 0);
    EXPECT_DOUBLE_EQ(e.GetLength(), 9);
    CSegment_type zero(1, 1, 1, 1, 1, 1);
    zero.Extend(0, 5);  // no direction: unchanged, and no infinite coordinates
    ExpectVecSegment(EndSegment(zero), 1, 1, 1);

    e.Reverse();
    ExpectVecSegment(StartSegment(e), 7, 0, 0);
    ExpectVecSegment(EndSegment(e), -2, 0, 0);

    CVector* pts = nullptr;
    // Four points divide the length of 9 into three steps of 3, at x = 7, 4, 1 and -2.
    e.GetPoints(4, &pts);
    ASSERT_TRUE(pts);
    ExpectVecSegment(pts[0], 7, 0, 0);
    ExpectVecSegment(pts[1], 4, 0, 0);
    ExpectVecSegment(pts[3], -2, 0, 0);
    // The array is released with free, not delete, and each further call needs its own release.
    std::free(pts);
    // A count of 1 has no step to divide by and gives the end point.
    e.GetPoints(1, &pts);
    ExpectVecSegment(pts[0], -2, 0, 0);
    std::free(pts);
}

TEST(Segment, PlanesFramesAndProjections)
{
    const CVector q(0, 0, 0), up(0, 0, 1);
    CSegment_type below(0, 0, -5, 10, 0, -5), above(0, 0, 5, 10, 0, 5);
    // The test is one-sided: a segment 5 below the plane passes, one 5 above it does not.
    EXPECT_TRUE(below.IsInPlane(&q, &up));
    EXPECT_FALSE(above.IsInPlane(&q, &up));
    EXPECT_TRUE(below.IsFlat());
    EXPECT_FALSE(below.IsClosed());

    CSegment_type vertical(3, 4, -2, 3, 4, 7);
    EXPECT_FALSE(vertical.IsFlat());
    // The two ends fall on the same spot, so the projection is a point element (type 1) and not a
    // segment without length.
    std::unique_ptr<CGeometrie> p(vertical.ProjectOnPlane(q, up));
    ASSERT_TRUE(p);
    EXPECT_EQ(p->GetType(), 1);
    ExpectVecSegment(StartSegment(*p), 3, 4, 0);
    p.reset(above.ProjectOnPlane(q, up));
    EXPECT_EQ(p->GetType(), 2);
    ExpectVecSegment(EndSegment(*p), 10, 0, 0);

    // The flat copy stays a segment in this case, with both ends at (3, 4, 0).
    std::unique_ptr<CGeometrie> f(vertical.DuplicateFlat());
    ExpectVecSegment(StartSegment(*f), 3, 4, 0);
    ExpectVecSegment(EndSegment(*f), 3, 4, 0);

    CVector origin, normal;
    EXPECT_TRUE(above.GetStartFrame(&origin, &normal));
    ExpectVecSegment(origin, 0, 0, 5);
    ExpectVecSegment(normal, 0, 0, -1);  // (-1, 0, 0) x (0, 1, 0)
    CSegment_type alongY(0, 0, 0, 0, 5, 0);
    EXPECT_TRUE(alongY.GetStartFrame(&origin, &normal));
    // The second factor is +X and not the left normal (-1, 0, 0), so the result has the opposite
    // sign to that of the segment along X.
    ExpectVecSegment(normal, 0, 0, 1);  // (0, -1, 0) x (1, 0, 0)
}

TEST(Segment, DuplicateCarriesBaseFieldsAndIsSameAs)
{
    CSegment_type s(0, 0, 0, 10, 0, 0);
    s.SetId(9);
    s.SetRole(1);
    s.SetMarker(12345);
    s.GetAttributes().SetColor(3);
    std::unique_ptr<CGeometrie> d(s.Duplicate());
    EXPECT_EQ(d->GetId(), 9);
    EXPECT_EQ(d->GetMark(), 1);
    EXPECT_EQ(d->GetMarker(), 12345);
    EXPECT_EQ(d->GetAttributes().GetColor(), 3);
    EXPECT_TRUE(s.IsSameAs(d.get()));

    CSegment_type reversed(10, 0, 0, 0, 0, 0), shifted(0, 0.001, 0, 10, 0.001, 0);
    // Direction counts for equality but not for being parallel, as the checks below show.
    EXPECT_FALSE(s.IsSameAs(&reversed));
    // A sideways shift of 0.001 is already too much.
    EXPECT_FALSE(s.IsSameAs(&shifted));
    CPoint_type pt(0, 0, 0);
    EXPECT_FALSE(s.IsSameAs(&pt));
    EXPECT_TRUE(s.IsParallelTo(reversed));
    EXPECT_TRUE(s.IsParallelTo(shifted));
    CSegment_type diagonal(0, 0, 0, 10, 10, 0);
    EXPECT_FALSE(s.IsParallelTo(diagonal));
}

TEST(Segment, RecordRoundTrip)
{
    CSegment_type s(0, 0, 0, 10, 0.1, -2.5);
    s.SetId(7);
    std::string bytes = StoreToString([&](CArchive& ar) { s.Serialize(ar); });
    // The long form of 0.1 is needed to read back the same double; a shorter rounded text could
    // differ in the last bits.
    EXPECT_EQ(bytes,
              "SEG DEFINITION ID=\"7\"\n"
              "SEG XS=0 YS=0 ZS=0 XE=10 YE=0.100000000000000006 ZE=-2.5\n");

    CSegment_type r;
    LoadFromString(bytes, [&](CArchive& ar) {
        CString def;
        // The definition line belongs to the caller: it must be read before Serialize, which
        // starts at the coordinate line.
        ar.ReadString(def);
        r.Serialize(ar);
    });
    ExpectVecSegment(EndSegment(r), 10, 0.1, -2.5, 0);
    EXPECT_EQ(EndSegment(r).y, 0.1);
    EXPECT_DOUBLE_EQ(r.GetLength(), std::sqrt(100 + 0.01 + 6.25));
}
