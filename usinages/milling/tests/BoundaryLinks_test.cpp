// Links along the boundary between scan lines, turning forms.
#include <gtest/gtest.h>

#include <cmath>

#include "geometry/Arc_type.h"
#include "milling/BoundaryLinks.h"
#include "milling/tests/LinkFixtures.h"

using namespace link_fixtures;

namespace {

// The rectangle (0, 0)-(100, 50) counter-clockwise from (0, 0).
void RectangleBoundaryLinks(Boundary& b)
{
    b.Polygon({CVector(0, 0, 0), CVector(100, 0, 0), CVector(100, 50, 0), CVector(0, 50, 0)});
}

} // namespace

TEST(TurnLinkAlongContour, FromPointAndRecordOnOneElement)
{
    Boundary b;
    RectangleBoundaryLinks(b);
    Lines l;
    const SweepCrossing from{10, 0, 0, 0, 0};
    // 0.0003 apart: the only copy is dropped and the empty link is refused, either way.
    CSweepLine* near = l.Line({l.Rec(10.0003, 0, 0)});
    for (int side : {0, 1}) {
        POSITION pos = near->GetHeadPosition();
        CGrElemTree link;
        EXPECT_EQ(Turn_Link_Along_Contour(&pos, *near, b.elems, link, from, 0, 1, side, 5), 0);
        EXPECT_TRUE(link.IsEmpty());
        EXPECT_EQ(pos, near->GetHeadPosition());
    }
    // 10 apart: one copy from the from point to the record.
    CSweepLine* far = l.Line({l.Rec(20, 0, 0)});
    POSITION pos = far->GetHeadPosition();
    CGrElemTree link;
    EXPECT_EQ(Turn_Link_Along_Contour(&pos, *far, b.elems, link, from, 0, 1, 0, 5), 1);
    EXPECT_EQ(DescribeLinks(link), (Texts{S(10, 0, 20, 0)}));
    DeleteElems(&link);
    // From the end of its element: the empty first copy is left out.
    CSweepLine* up = l.Line({l.Rec(100, 10, 1)});
    pos = up->GetHeadPosition();
    const SweepCrossing corner{100, 0, 0, 0, 0};
    EXPECT_EQ(Turn_Link_Along_Contour(&pos, *up, b.elems, link, corner, 0, 0, 1, 10), 1);
    EXPECT_EQ(DescribeLinks(link), (Texts{S(100, 0, 100, 10)}));
    DeleteElems(&link);
}

TEST(TurnLinkAlongContour, CountTwoTriesTheRecordBothWaysRound)
{
    Boundary b;
    RectangleBoundaryLinks(b);
    Lines l;
    const SweepCrossing from{100, 20, 0, 0, 1};
    CSweepLine* line = l.Line({l.Rec(0, 20, 3), l.Rec(50, 20, 0, 1)});
    const POSITION at = line->GetHeadPosition();
    // Side 1, walk 1: backward first, down through y 0, which side 1 refuses; then forward
    // over the top, 30 above the from point.
    {
        POSITION pos = at;
        CGrElemTree link;
        EXPECT_EQ(Turn_Link_Along_Contour(&pos, *line, b.elems, link, from, 2, 1, 1, 30), 1);
        EXPECT_EQ(DescribeLinks(link), (Texts{S(100, 20, 100, 50), S(100, 50, 0, 50), S(0, 50, 0, 20)}));
        EXPECT_EQ(pos, at);
        DeleteElems(&link);
    }
    // A limit below the rise refuses both ways.
    {
        POSITION pos = at;
        CGrElemTree link;
        EXPECT_EQ(Turn_Link_Along_Contour(&pos, *line, b.elems, link, from, 2, 1, 1, 29.999), 0);
        EXPECT_TRUE(link.IsEmpty());
        EXPECT_EQ(pos, at);
    }
    // A record of another profile fails both tries; count 2 never moves on to the next one.
    {
        POSITION pos = line->GetTailPosition();
        CGrElemTree link;
        EXPECT_EQ(Turn_Link_Along_Contour(&pos, *line, b.elems, link, from, 2, 0, 1, 30), 0);
        EXPECT_EQ(pos, line->GetTailPosition());
        // Count 0 goes on towards the head (walk 0, forward) and links there.
        EXPECT_EQ(Turn_Link_Along_Contour(&pos, *line, b.elems, link, from, 0, 0, 1, 30), 1);
        EXPECT_EQ(pos, at);
        EXPECT_EQ(link.GetCount(), 3);
        DeleteElems(&link);
    }
}

TEST(TurnLinkAlongContour, TheSideRuleAndTheLimit)
{
    struct Case {
        double bump;  // the boundary between the two points goes up (or down) by this
        int side;
        double limit;
        int expected;
    };
    for (const Case c : {Case{-0.0006, 1, 1, 0}, Case{-0.0004, 1, 1, 1}, Case{0.5, 1, 1, 1},
                         Case{0.5, 1, 0.4, 0}, Case{0.5, 0, 1, 0}, Case{-0.5, 0, 1, 1}}) {
        Boundary b;
        b.Polygon({CVector(0, 10, 0), CVector(5, 10 + c.bump, 0), CVector(10, 10, 0),
                   CVector(10, 20, 0), CVector(0, 20, 0)});
        Lines l;
        CSweepLine* line = l.Line({l.Rec(10, 10, 1)});
        POSITION pos = line->GetHeadPosition();
        CGrElemTree link;
        // Forward first (walk differs from the side); the way back round rises by 10.
        const int walk = c.side ? 0 : 1;
        EXPECT_EQ(Turn_Link_Along_Contour(&pos, *line, b.elems, link, SweepCrossing{0, 10, 0, 0, 0},
                                          2, walk, c.side, c.limit),
                  c.expected)
            << c.bump << " side " << c.side << " limit " << c.limit;
        if (c.expected)
            EXPECT_EQ(DescribeLinks(link), (Texts{S(0, 10, 5, 10 + c.bump), S(5, 10 + c.bump, 10, 10)}));
        else
            EXPECT_TRUE(link.IsEmpty());
        DeleteElems(&link);
    }
}

namespace {

// The rectangle (0, 0)-(15, 10) counter-clockwise from (0, 0); the candidate on the bottom
// edge at x 7.5, machined records at (0, 2.5) and (15, 2.5 + d) on the line before.
struct Across {
    Boundary b;
    Lines l;
    CSweepLineList scan;
    SweepCrossing* candidate;
    explicit Across(double d)
    {
        b.Polygon({CVector(0, 0, 0), CVector(15, 0, 0), CVector(15, 10, 0), CVector(0, 10, 0)});
        l.AddLine({l.Rec(0, 2.5, 3), l.Rec(15, 2.5 + d, 1)});
        candidate = l.Rec(7.5, 0, 0);
        scan.AddTail(l.AddLine({candidate, l.Rec(14, 0, 0)}));
    }
};

} // namespace

TEST(TurnLinkAcross, BothWaysFoundTheFirstWinsOnlyWhenShorterByMoreThanHalfAMicron)
{
    struct Case {
        double d;  // the second way is 10 + d long, the first 10
        Texts expected;
    };
    for (const Case& c : {Case{1e-6, Texts{S(0, 2.5, 0, 0), S(0, 0, 7.5, 0)}},
                          Case{1e-7, Texts{S(15, 2.5000001, 15, 0), S(15, 0, 7.5, 0)}}}) {
        Across a(c.d);
        CGrElemTree link;
        int flag = -1;
        // First direction backward: down to the left corner and up the left side.
        EXPECT_TRUE(Turn_Link_Across(a.l.all, a.scan, *a.candidate, link, a.b.elems, &flag, 1, 3));
        EXPECT_EQ(DescribeLinks(link), c.expected) << c.d;
        EXPECT_EQ(flag, 0);  // taken on the line before the candidate's
        DeleteElems(&link);
    }
}

TEST(TurnLinkAcross, NothingWithinTheBandEmptiesTheLinkWithoutDeleting)
{
    Across a(0);
    CGrElemTree link;
    CSegment_type kept(CVector(0, 0, 0), CVector(1, 0, 0));
    link.AddTail(&kept);
    int flag = -1;
    // Band 2 - 0.0005: the machined records lie 2.5 above.
    EXPECT_FALSE(Turn_Link_Across(a.l.all, a.scan, *a.candidate, link, a.b.elems, &flag, 0, 2));
    EXPECT_TRUE(link.IsEmpty());
    EXPECT_EQ(flag, 0);
    // A candidate on no line.
    const SweepCrossing stray{7.5, 5, 0, 0, 0};
    EXPECT_FALSE(Turn_Link_Across(a.l.all, a.scan, stray, link, a.b.elems, &flag, 0, 3));
    EXPECT_TRUE(link.IsEmpty());
}

TEST(TurnLinkAcross, TheThirdLineAndItsReplacementByTheLast)
{
    // The rectangle (0, -10)-(15, 10); the candidate on the right side at y 0.
    struct Case {
        double thirdY;  // a far third line gives way to the last line, at y -2
        bool lastLine;
    };
    for (const Case c : {Case{-2, false}, Case{-5, true}}) {
        Boundary b;
        b.Polygon({CVector(0, -10, 0), CVector(15, -10, 0), CVector(15, 10, 0), CVector(0, 10, 0)});
        Lines l;
        CSweepLineList scan;
        scan.AddTail(l.AddLine({l.Rec(0, 2, 3), l.Rec(15, 2, 1)}));
        SweepCrossing* candidate = l.Rec(15, 0, 1);
        scan.AddTail(l.AddLine({l.Rec(0, 0, 3), candidate}));
        l.AddLine({l.Rec(0, c.thirdY, 3), l.Rec(15, c.thirdY, 1)});
        if (c.lastLine)
            l.AddLine({l.Rec(0, -2, 3), l.Rec(15, -2, 1)});
        CGrElemTree link;
        int flag = -1;
        // Forward climbs past y 2, which is not machined, beyond the band: only backward links.
        EXPECT_TRUE(Turn_Link_Across(l.all, scan, *candidate, link, b.elems, &flag, 0, 3))
            << c.thirdY;
        EXPECT_EQ(DescribeLinks(link), (Texts{S(15, -2, 15, 0)})) << c.thirdY;
        EXPECT_EQ(flag, 1);  // taken on the third line considered
        DeleteElems(&link);
    }
}

TEST(TurnLinkAcross, AnArcIsCutOnlyAlongItsOwnCourse)
{
    // Upper half circle of radius 10 counter-clockwise from (10, 0), closed by its diameter.
    Boundary b;
    const double R = 10;
    auto at = [&](double deg) {
        return CVector(R * std::cos(deg * M_PI / 180), R * std::sin(deg * M_PI / 180), 0);
    };
    b.elems.AddTail(new CArc_type(at(0), at(90), at(180)));
    b.elems.AddTail(new CSegment_type(at(180), at(0)));
    Lines l;
    CSweepLineList scan;
    const CVector c = at(150), r = at(10);
    l.AddLine({l.Rec(r.x, r.y, 0)});  // machined, on the arc behind the candidate going forward
    SweepCrossing* candidate = l.Rec(c.x, c.y, 0);
    scan.AddTail(l.AddLine({candidate, l.Rec(-c.x, c.y, 0)}));
    l.AddLine({l.Rec(-5, 0, 1)});  // machined, on the diameter
    CGrElemTree link;
    int flag = -1;
    // Forward, the arc from 150 degrees on to 10 would run the long way round below the
    // diameter: it is not cut there, and the way goes on to (-5, 0): 5.236 + 5 long, against
    // 24.43 backward to (10 degrees).
    ASSERT_TRUE(Turn_Link_Across(l.all, scan, *candidate, link, b.elems, &flag, 0, 25));
    EXPECT_EQ(flag, 1);
    ASSERT_EQ(link.GetCount(), 2);
    EXPECT_EQ(DescribeLinks(link), (Texts{S(-5, 0, -10, 0), S(-10, 0, c.x, c.y)}));
    CArc_type* arc = dynamic_cast<CArc_type*>(link.GetTail());
    ASSERT_NE(arc, nullptr);
    EXPECT_NEAR(arc->GetLength(), R * M_PI / 6, 1e-9);
    DeleteElems(&link);
}

TEST(TurnLinkAcross, ARecordTooFarWithTheWayBeforeGivesWayToANearerOneOnItsLine)
{
    // Down from the candidate to y -1, back up to (0, 0), then an arc over y 2.5 that crosses
    // the machined line y 1 at A (near) and at B (farther, first in the line's order).
    Boundary b;
    b.elems.AddTail(new CSegment_type(CVector(2, 0, 0), CVector(1, -1, 0)));
    b.elems.AddTail(new CSegment_type(CVector(1, -1, 0), CVector(0, 0, 0)));
    b.elems.AddTail(new CArc_type(CVector(0, 0, 0), CVector(-5, 2.5, 0), CVector(-10, 0, 0)));
    b.Path({CVector(-10, 0, 0), CVector(-10, -5, 0), CVector(2, -5, 0), CVector(2, 0, 0)});
    const double ax = -5 + std::sqrt(16.5), bx = -5 - std::sqrt(16.5);
    Lines l;
    CSweepLineList scan;
    l.AddLine({l.Rec(bx, 1, 2), l.Rec(ax, 1, 2)});
    SweepCrossing* candidate = l.Rec(2, 0, 0);
    scan.AddTail(l.AddLine({candidate}));
    CGrElemTree link;
    int flag = -1;
    // B alone fits the band (2.5), not with the way down to -1 (3.5): A is taken instead.
    ASSERT_TRUE(Turn_Link_Across(l.all, scan, *candidate, link, b.elems, &flag, 0, 3));
    EXPECT_EQ(DescribeLinks(link), (Texts{S(ax, 1, 0, 0), S(0, 0, 1, -1), S(1, -1, 2, 0)}));
    EXPECT_EQ(flag, 0);
    DeleteElems(&link);

    // Without A, after B is dropped only B's own line is looked at further: the machined
    // record at y 0.5 on the line after, also on the arc, is not taken, and neither way links.
    Lines l2;
    CSweepLineList scan2;
    l2.AddLine({l2.Rec(bx, 1, 2)});
    SweepCrossing* c2 = l2.Rec(2, 0, 0);
    scan2.AddTail(l2.AddLine({c2}));
    l2.AddLine({l2.Rec(-5 + std::sqrt(39.0625 - 4.25 * 4.25), 0.5, 2)});
    EXPECT_FALSE(Turn_Link_Across(l2.all, scan2, *c2, link, b.elems, &flag, 0, 3));
    EXPECT_TRUE(link.IsEmpty());
}

TEST(TurnLinkAcross, ARecordWhosePieceAloneIsTooHighIsPassedOver)
{
    // The rectangle (0, -5)-(20, 5); the candidate on the right side at y 0. Up the side the
    // machined record at y 3 is too high for the band 1.9995; the one at y -1 on the line
    // after is found on the same first copy, searched whole.
    Boundary b;
    b.Polygon({CVector(0, -5, 0), CVector(20, -5, 0), CVector(20, 5, 0), CVector(0, 5, 0)});
    Lines l;
    CSweepLineList scan;
    l.AddLine({l.Rec(0, 3, 3), l.Rec(20, 3, 1)});
    SweepCrossing* candidate = l.Rec(20, 0, 1);
    scan.AddTail(l.AddLine({l.Rec(0, 0, 3), candidate}));
    l.AddLine({l.Rec(0, -1, 3), l.Rec(20, -1, 1)});
    CGrElemTree link;
    int flag = -1;
    ASSERT_TRUE(Turn_Link_Across(l.all, scan, *candidate, link, b.elems, &flag, 0, 2));
    EXPECT_EQ(DescribeLinks(link), (Texts{S(20, -1, 20, 0)}));
    EXPECT_EQ(flag, 1);
    DeleteElems(&link);
}

TEST(SweepLinkAcross, FromAMachinedNeighbourWithTheOutFlag)
{
    const CGrElemTree noPath;
    // The rectangle (0, 0)-(20, 10) counter-clockwise; its left side (element 3) runs down.
    Boundary b;
    b.Polygon({CVector(0, 0, 0), CVector(20, 0, 0), CVector(20, 10, 0), CVector(0, 10, 0)});
    {
        // The candidate's line is the first: it and the one after are considered; the
        // machined record below is on the second, so the out flag is 1.
        Lines l;
        CSweepLineList scan;
        CSweepLine* own = l.AddLine({l.Rec(0, 5, 3), l.Rec(20, 5, 1)});
        l.AddLine({l.Rec(0, 2, 3), l.Rec(20, 2, 1)});
        scan.AddTail(own);
        CGrElemTree link;
        int flag = -1;
        ASSERT_EQ(Sweep_Link_Across(l.all, scan, *own, noPath, link, b.elems, *own->GetHead(), &flag, 3.0, 0.0), 1);
        EXPECT_EQ(DescribeLinks(link), Texts{S(0, 2, 0, 5)});
        EXPECT_EQ(flag, 1);
        DeleteElems(&link);
    }
    {
        // A later line: the line before is machined, the one after is not; down the side the
        // link grows past the band and is given up, up the side it ends on the line before
        // with the out flag 0.
        Lines l;
        CSweepLineList scan;
        l.AddLine({l.Rec(0, 8, 3), l.Rec(20, 8, 1)});
        CSweepLine* own = l.AddLine({l.Rec(0, 5, 3), l.Rec(20, 5, 1)});
        CSweepLine* below = l.AddLine({l.Rec(0, 2, 3), l.Rec(20, 2, 1)});
        scan.AddTail(own);
        scan.AddTail(below);
        CGrElemTree link;
        int flag = -1;
        ASSERT_EQ(Sweep_Link_Across(l.all, scan, *own, noPath, link, b.elems, *own->GetHead(), &flag, 3.0, 0.0), 1);
        EXPECT_EQ(DescribeLinks(link), Texts{S(0, 8, 0, 5)});
        EXPECT_EQ(flag, 0);
        DeleteElems(&link);
        // A band too narrow for the 3 mm to the line before: nothing, the link empty.
        EXPECT_EQ(Sweep_Link_Across(l.all, scan, *own, noPath, link, b.elems, *own->GetHead(), &flag, 1.0, 0.0), 0);
        EXPECT_TRUE(link.IsEmpty());
        EXPECT_EQ(flag, 0);
    }
}

TEST(SweepLinkAcross, ARecordRoundedAwayEndsTheLinkOnItsRoundingArc)
{
    // The rectangle (0, 0)-(20, 10) counter-clockwise; its left side (element 3) runs down.
    // The pass on the machined line y 8 began after a rounding arc from (0, 10) on the side
    // to (2, 8) on the line: no element of the level path starts at the record (0, 8).
    Boundary b;
    b.Polygon({CVector(0, 0, 0), CVector(20, 0, 0), CVector(20, 10, 0), CVector(0, 10, 0)});
    struct Case {
        double radius;
        bool passFromRecord;  // an element of the level path starts at the record
        double end;           // where the link starts on the side
    } cases[] = {{0.0004, false, 8}, {2.0, true, 8}, {2.0, false, 10}};
    for (const Case& k : cases) {
        SCOPED_TRACE(::testing::Message() << k.radius << " " << k.passFromRecord);
        Lines l;
        CSweepLineList scan;
        SweepCrossing* machined = l.Rec(0, 8, 3);
        l.AddLine({machined, l.Rec(20, 8, 1)});
        CSweepLine* own = l.AddLine({l.Rec(0, 5, 3), l.Rec(20, 5, 1)});
        scan.AddTail(own);
        CGrElemTree level;
        CArc_type* arc = new CArc_type(CVector(0, 10, 0), CVector(2, 8, 0), 1, CVector(2, 10, 0));
        arc->SetFilletMark(4);
        level.AddTail(arc);
        level.AddTail(new CSegment_type(CVector(2, 8, 0), CVector(20, 8, 0)));
        if (k.passFromRecord)
            level.AddTail(new CSegment_type(CVector(0, 8, 0), CVector(20, 8, 0)));
        CGrElemTree link;
        int flag = -1;
        ASSERT_EQ(Sweep_Link_Across(l.all, scan, *own, level, link, b.elems, *own->GetHead(), &flag, 3.0, k.radius), 1);
        EXPECT_EQ(DescribeLinks(link), Texts{S(0, k.end, 0, 5)});
        EXPECT_EQ(flag, 0);
        EXPECT_DOUBLE_EQ(machined->y, k.end);  // the record takes the point the link starts at
        DeleteElems(&link);
        DeleteElems(&level);
    }
}

TEST(SweepLinkAcross, AnArcIsCutOnlyAlongItsOwnCourse)
{
    // The upper half circle of radius 10 (element 0, counter-clockwise) closed by its
    // diameter. The candidate (8, 6) and the machined record (9.539, 3) on the line after lie
    // on the arc, the record behind the candidate going counter-clockwise: forward, the arc
    // cut to end there would run the long way round; the link comes from the backward walk,
    // the short arc between them.
    Boundary b;
    b.elems.AddTail(new CArc_type(CVector(10, 0, 0), CVector(-10, 0, 0), 1, CVector(0, 0, 0)));
    b.elems.AddTail(new CSegment_type(CVector(-10, 0, 0), CVector(10, 0, 0)));
    Lines l;
    CSweepLineList scan;
    CSweepLine* own = l.AddLine({l.Rec(-8, 6, 0), l.Rec(8, 6, 0)});
    l.AddLine({l.Rec(-std::sqrt(91.0), 3, 0), l.Rec(std::sqrt(91.0), 3, 0)});
    scan.AddTail(own);
    const CGrElemTree level;
    CGrElemTree link;
    int flag = -1;
    ASSERT_EQ(Sweep_Link_Across(l.all, scan, *own, level, link, b.elems, *own->GetTail(), &flag, 3.0, 0.0), 1);
    ASSERT_EQ(link.GetCount(), 1);
    CGeometrie* g = static_cast<CGeometrie*>(link.GetHead());
    EXPECT_EQ(DescribeLinks(link), Texts{S(std::sqrt(91.0), 3, 8, 6)});
    EXPECT_NEAR(g->GetLength(), 10 * (std::atan2(6, 8) - std::atan2(3, std::sqrt(91.0))), 1e-6);
    EXPECT_EQ(flag, 1);
    DeleteElems(&link);
}
