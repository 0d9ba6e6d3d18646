#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "geometry/Arc_type.h"
#include "geometry/ArcConstruct.h"
#include "geometry/Fillet.h"
#include "geometry/GrElemTree.h"
#include "geometry/IntersectArray.h"
#include "geometry/Point_type.h"
#include "geometry/Segment_type.h"
#include "geometry/TangentCircles.h"

namespace {

struct FilletTest : ::testing::Test {
    void SetUp() override { AllocIntersections(); }
    void TearDown() override { FreeIntersections(); }
};

void ExpectPoint(const CVector& p, double x, double y, double tol = 1e-6)
{
    EXPECT_NEAR(p.x, x, tol);
    EXPECT_NEAR(p.y, y, tol);
}

CVector Centre(CArc_type& a)
{
    CVector c;
    a.GetCenter(c.x, c.y, c.z);
    return c;
}

CVector EndFillet(CGeometrie& e)
{
    CVector p;
    e.GetEndPoint(p.x, p.y, p.z);
    return p;
}

// Centres and radii of a tree of solution circles.
struct Found {
    CVector c;
    double r;
};
std::vector<Found> Circles(CGrElemTree& t)
{
    std::vector<Found> out;
    for (POSITION pos = t.GetHeadPosition(); pos;) {
        CArc_type* a = static_cast<CArc_type*>(t.GetNext(pos));
        out.push_back({Centre(*a), std::fabs(a->GetRadius())});
    }
    return out;
}

}

TEST_F(FilletTest, CornerOfTwoSegments)
{
    for (double r : {5.0, 100.0}) {
        CSegment_type a(-50, 0, 0, 0, 0, 0), b(0, 0, 0, 0, 50, 0);
        CArc_type f;
        ASSERT_TRUE(Elem_Fillet(f, a, b, r, 0, CVector(-20, 0, 0), CVector(0, 20, 0), 1)) << r;
        ExpectPoint(Centre(f), -r, r);
        ExpectPoint(f.GetStart(), -r, 0);
        ExpectPoint(EndFillet(f), 0, r);
        EXPECT_GT(f.GetRadius(), 0.0);  // counter-clockwise
        EXPECT_NEAR(f.GetSweepAngle(), GEOM_PI / 2, 1e-6);
        // Trimmed to the arc (R = 100 moves the ends beyond the old ones, on the lines).
        ExpectPoint(a.GetStart(), -50, 0);
        ExpectPoint(a.GetEnd(), -r, 0);
        ExpectPoint(b.GetStart(), 0, r);
        ExpectPoint(b.GetEnd(), 0, 50);
    }
}

TEST_F(FilletTest, ReversedDirectionsTrimTheOtherEnds)
{
    CSegment_type a(0, 0, 0, -50, 0, 0), b(0, 50, 0, 0, 0, 0);
    CArc_type f;
    ASSERT_TRUE(Elem_Fillet(f, a, b, 5, 0, CVector(-20, 0, 0), CVector(0, 20, 0), 1));
    ExpectPoint(Centre(f), -5, 5);
    ExpectPoint(a.GetStart(), -5, 0);
    ExpectPoint(a.GetEnd(), -50, 0);
    ExpectPoint(b.GetStart(), 0, 50);
    ExpectPoint(b.GetEnd(), 0, 5);
}

TEST_F(FilletTest, WithoutTrimOrMeetingSupports)
{
    CSegment_type a(-50, 0, 0, 0, 0, 0), b(0, 0, 0, 0, 50, 0);
    CArc_type f;
    ASSERT_TRUE(Elem_Fillet(f, a, b, 5, 0, CVector(-20, 0, 0), CVector(0, 20, 0), 0));
    ExpectPoint(a.GetEnd(), 0, 0);
    ExpectPoint(b.GetStart(), 0, 0);

    // Parallel segments whose offsets do not meet: false, nothing changed.
    CSegment_type c(0, 0, 0, 10, 0, 0), d(10, 20, 0, 0, 20, 0);
    CArc_type g(CVector(1, 0, 0), CVector(0, 1, 0), CVector(-1, 0, 0));
    EXPECT_FALSE(Elem_Fillet(g, c, d, 5, 0, CVector(5, 0, 0), CVector(5, 20, 0), 1));
    ExpectPoint(c.GetEnd(), 10, 0);
    ExpectPoint(d.GetStart(), 10, 20);
    ExpectPoint(g.GetStart(), 1, 0);
}

TEST_F(FilletTest, FullCircleAndSegmentTrimmedTurnsTheCircleIntoAnArc)
{
    CArc_type circle(CVector(10, 0, 0), CVector(0, 10, 0), CVector(-10, 0, 0));
    circle.SetFullCircle();
    CSegment_type s(-30, 12, 0, 30, 12, 0);  // 2 above the circle
    CArc_type f;
    ASSERT_TRUE(Elem_Fillet(f, circle, s, 3, 0, CVector(5, 8.66, 0), CVector(6, 12, 0), 1));
    // The fillet circle lies outside the circle and below the line: centre at distance 13
    // from the origin and at y = 9.
    const CVector c = Centre(f);
    EXPECT_NEAR(c.y, 9.0, 1e-6);
    EXPECT_NEAR(std::hypot(c.x, c.y), 13.0, 1e-6);
    EXPECT_FALSE(circle.IsFullCircle());
    // One end of the circle's arc is now the tangency point on it.
    const CVector t = c * (10.0 / 13.0);
    const bool atStart = circle.GetStart().Dist(t) < 1e-5, atEnd = EndFillet(circle).Dist(t) < 1e-5;
    EXPECT_TRUE(atStart || atEnd);
}

TEST_F(FilletTest, CircleTangentToTwoItems)
{
    CSegment_type xAxis(-100, 0, 0, 100, 0, 0), yAxis(0, -100, 0, 0, 100, 0);
    struct {
        CVector q;
        double x, y;
    } cases[] = {{CVector(10, 10, 0), 5, 5}, {CVector(-10, 10, 0), -5, 5}, {CVector(-10, -10, 0), -5, -5}};
    for (const auto& c : cases) {
        CArc_type result;
        ASSERT_TRUE(result.SetCircleTangent2(&xAxis, &yAxis, 5, 0, CVector(c.q.x, 0, 0), CVector(0, c.q.y, 0), c.q));
        EXPECT_TRUE(result.IsFullCircle());
        ExpectPoint(Centre(result), c.x, c.y);
        EXPECT_NEAR(std::fabs(result.GetRadius()), 5.0, 1e-6);
    }
    // Through two points: the centre nearer to Q of (3, -4) and (3, 4).
    for (double qy : {10.0, -10.0}) {
        CArc_type result;
        ASSERT_TRUE(result.SetCircleTangent2(nullptr, nullptr, 5, 0, CVector(0, 0, 0), CVector(6, 0, 0), CVector(3, qy, 0)));
        ExpectPoint(Centre(result), 3, qy > 0 ? 4 : -4);
    }
    // Too far apart for the radius: none, the arc keeps its geometry.
    CArc_type keep(CVector(1, 0, 0), CVector(0, 1, 0), CVector(-1, 0, 0));
    EXPECT_FALSE(keep.SetCircleTangent2(nullptr, nullptr, 5, 0, CVector(0, 0, 0), CVector(10, 0, 0), CVector(5, 5, 0)));
    ExpectPoint(keep.GetStart(), 1, 0);
    // Two parallel segments 10 apart, R = 5: centred midway at the projection of Q.
    CSegment_type low(-50, 0, 0, 50, 0, 0), high(-50, 10, 0, 50, 10, 0);
    CArc_type mid;
    ASSERT_TRUE(mid.SetCircleTangent2(&low, &high, 5, 0, CVector(7, 0, 0), CVector(7, 10, 0), CVector(7, 3, 0)));
    ExpectPoint(Centre(mid), 7, 5);
    // A segment and a point.
    CArc_type sp;
    ASSERT_TRUE(sp.SetCircleTangent2(&xAxis, nullptr, 5, 0, CVector(0, 0, 0), CVector(0, 10, 0), CVector(1, 6, 0)));
    ExpectPoint(Centre(sp), 0, 5);
}

TEST_F(FilletTest, ArcTangentThroughPoint)
{
    CSegment_type xAxis(-100, 0, 0, 100, 0, 0);
    const CVector a(1, 6, 0);
    std::unique_ptr<CArc_type> arc(ArcTangentThroughPoint(xAxis, CVector(0, 10, 0), 5, &a, nullptr, nullptr));
    ASSERT_TRUE(arc);
    ExpectPoint(Centre(*arc), 0, 5);
    ExpectPoint(EndFillet(*arc), 0, 10);
    ExpectPoint(arc->GetStart(), 0, 0);  // towards the foot on the element

    const CVector b(20, 0, 0);
    std::unique_ptr<CArc_type> side(ArcTangentThroughPoint(xAxis, CVector(0, 10, 0), 5, nullptr, &b, nullptr));
    ASSERT_TRUE(side);
    ExpectPoint(Centre(*side), 0, 5);
    // Counter-clockwise from the circle's point towards B to the through point.
    CVector towards = b - CVector(0, 5, 0);
    towards.SetLength(5);
    ExpectPoint(side->GetStart(), towards.x, 5 + towards.y);
    ExpectPoint(EndFillet(*side), 0, 10);
    EXPECT_GT(side->GetRadius(), 0.0);
}

TEST_F(FilletTest, TangentCirclesOfThreeElements)
{
    // Three points: the one circle through them, kept once.
    {
        CPoint_type p1(0, 0, 0), p2(10, 0, 0), p3(5, 5, 0);
        CGeometrie* const e[3] = {&p1, &p2, &p3};
        std::unique_ptr<CGrElemTree> t(Elem_FilletPoints(e, 5, 1, 0, 5));
        auto c = Circles(*t);
        ASSERT_EQ(c.size(), 1u);
        ExpectPoint(c[0].c, 5, 0);
        EXPECT_NEAR(c[0].r, 5.0, 1e-6);
        DeleteElems(t.get());
    }
    // Two parallel lines 10 apart and a point between them: radius 5 through the point.
    {
        CSegment_type l1(-50, 0, 0, 50, 0, 0), l2(-50, 10, 0, 50, 10, 0);
        CPoint_type p(3, 4, 0);
        CGeometrie* const e[3] = {&l1, &l2, &p};
        std::unique_ptr<CGrElemTree> t(Elem_FilletPoints(e, 3, 4, 0, 5));
        auto c = Circles(*t);
        ASSERT_GE(c.size(), 1u);
        EXPECT_NEAR(c[0].r, 5.0, 1e-6);
        EXPECT_NEAR(c[0].c.y, 5.0, 1e-6);
        EXPECT_NEAR(c[0].c.Dist(CVector(3, 4, 0)), 5.0, 1e-4);
        DeleteElems(t.get());
    }
    // Two coincident lines: nothing.
    {
        CSegment_type l1(-50, 0, 0, 50, 0, 0), l2(-20, 0, 0, 20, 0, 0);
        CPoint_type p(3, 4, 0);
        CGeometrie* const e[3] = {&l1, &l2, &p};
        std::unique_ptr<CGrElemTree> t(Elem_FilletPoints(e, 3, 4, 0, 5));
        EXPECT_TRUE(t->IsEmpty());
    }
    // Two axes and a circle: the solutions touch all three, none repeated, and the first is
    // the one nearest to the reference.
    {
        CSegment_type xAxis(-100, 0, 0, 100, 0, 0), yAxis(0, -100, 0, 0, 100, 0);
        CArc_type circle(CVector(22, 20, 0), CVector(20, 22, 0), CVector(18, 20, 0));
        circle.SetFullCircle();
        CGeometrie* const e[3] = {&xAxis, &yAxis, &circle};
        std::unique_ptr<CGrElemTree> t(Elem_FilletPoints(e, 8, 8, 0, 8));
        auto c = Circles(*t);
        ASSERT_GE(c.size(), 2u);
        for (size_t i = 0; i < c.size(); ++i) {
            EXPECT_NEAR(std::fabs(c[i].c.y), c[i].r, 1e-3);
            EXPECT_NEAR(std::fabs(c[i].c.x), c[i].r, 1e-3);
            const double d = c[i].c.Dist(CVector(20, 20, 0));
            EXPECT_TRUE(std::fabs(d - (c[i].r + 2)) < 1e-3 || std::fabs(d - std::fabs(c[i].r - 2)) < 1e-3);
            for (size_t j = 0; j < i; ++j)
                EXPECT_FALSE(c[i].c.Dist(c[j].c) < 1e-3 && std::fabs(c[i].r - c[j].r) < 1e-3);
        }
        const double score0 = std::fabs(8 - c[0].r) + std::fabs(8 - c[0].c.y) + std::fabs(8 - c[0].c.x);
        for (const Found& f : c)
            EXPECT_LE(score0, std::fabs(8 - f.r) + std::fabs(8 - f.c.y) + std::fabs(8 - f.c.x) + 1e-9);
        DeleteElems(t.get());
    }
}

TEST_F(FilletTest, CircleAddByCentre)
{
    CGrElemTree t;
    Circle_AddByCentre(2, 3, 4, 5, &t);
    ASSERT_EQ(t.GetCount(), 1);
    CArc_type* a = static_cast<CArc_type*>(t.GetHead());
    const CVector c = Centre(*a);
    ExpectPoint(c, 2, 3);
    EXPECT_NEAR(c.z, 4.0, 1e-9);
    EXPECT_NEAR(std::fabs(a->GetRadius()), 5.0, 1e-9);
    ExpectPoint(a->GetStart(), -3, 3);
    t.DeleteAll();
}

TEST_F(FilletTest, ArcBetweenTwoElementsThroughAPoint)
{
    // Two crossing segments, the point on the second one: the arc touches both and ends there.
    CSegment_type a(-20, 0, 0, 20, 0, 0), b(0, -20, 0, 0, 20, 0);
    const CVector p(0, 5, 0);
    std::unique_ptr<CArc_type> arc(FilletArcBetween(a, b, p, CVector(4, 0, 0), CVector(0, 4, 0)));
    ASSERT_NE(arc, nullptr);
    ExpectPoint(arc->GetEnd(), 0, 5);
    ExpectPoint(Centre(*arc), 5, 5);
    EXPECT_NEAR(std::fabs(arc->GetRadius()), 5.0, 1e-6);
    // From its touching point on the first element, counter-clockwise about the centre.
    ExpectPoint(arc->GetStart(), 5, 0);
    EXPECT_GT(arc->GetRadius(), 0.0);
    EXPECT_NEAR(arc->GetSweepAngle(), 3 * GEOM_PI / 2, 1e-6);
    // The elements are left as they were.
    ExpectPoint(a.GetStart(), -20, 0);
    ExpectPoint(b.GetEnd(), 0, 20);
    // Two parallel lines and a point outside the band between them: no circle.
    CSegment_type c(-20, 10, 0, 20, 10, 0);
    EXPECT_EQ(FilletArcBetween(a, c, CVector(0, 15, 0), CVector(1, 1, 0), CVector(2, 9, 0)), nullptr);
}

TEST_F(FilletTest, ElementsRunningAgainstEachOther)
{
    CSegment_type s(0, 0, 0, 10, 0, 0), same(2, 0.001, 0, 10, 0, 0), back(10, 0, 0, 2, 0, 0);
    EXPECT_FALSE(Elem_IsParallel(s, same));
    EXPECT_TRUE(Elem_IsParallel(s, back));
    CArc_type shortArc(CVector(10, 0, 0), CVector(0, 10, 0), CVector(-10, 0, 0));
    CArc_type quarter(CVector(10, 0, 0), CVector(7.0710678, 7.0710678, 0), CVector(0, 10, 0));
    // The same circle from the start swept past the end: almost the whole turn.
    CArc_type passed(CVector(10, 0, 0), CVector(-7.0710678, -7.0710678, 0), CVector(7.0710678, -7.0710678, 0));
    EXPECT_FALSE(Elem_IsParallel(quarter, shortArc));
    EXPECT_TRUE(Elem_IsParallel(quarter, passed));
    EXPECT_TRUE(Elem_IsParallel(passed, quarter));
    EXPECT_FALSE(Elem_IsParallel(s, quarter));
    CPoint_type p1(0, 0, 0), p2(1, 0, 0);
    EXPECT_FALSE(Elem_IsParallel(p1, p2));
}
