// The walk along the boundary from the end of a span to the neighbouring scan line.
#include <gtest/gtest.h>

#include "milling/ContourWalk.h"
#include "milling/tests/LinkFixtures.h"

using namespace link_fixtures;

namespace {

// The rectangle (0, 0)-(100, 50) counter-clockwise from (0, 0), lines every 5 from y 45.
struct Rectangle {
    Boundary b;
    Lines lines;
    Rectangle()
    {
        b.Polygon({CVector(0, 0, 0), CVector(100, 0, 0), CVector(100, 50, 0), CVector(0, 50, 0)});
        for (double y : {45.0, 40.0, 35.0})
            lines.AddLine({lines.Rec(0, y, 3), lines.Rec(100, y, 1)});
    }
};

// The walk on a polygon with lines of records (x, y, element), lines given head first.
Texts Walk(const std::vector<CVector>& polygon, const std::vector<std::vector<CVector>>& lines,
           const SweepCrossing& s, int fromHead, int backwards, double spacing)
{
    Boundary b;
    b.Polygon(polygon);
    Lines l;
    for (const std::vector<CVector>& line : lines) {
        std::vector<SweepCrossing*> recs;
        for (const CVector& r : line)
            recs.push_back(l.Rec(r.x, r.y, static_cast<int>(r.z)));
        l.AddLine(recs);
    }
    CGrElemTree out;
    Contour_Walk_To_Line(s, b.elems, out, fromHead, backwards, l.all, spacing);
    const Texts t = DescribeLinks(out);
    DeleteElems(&out);
    return t;
}

} // namespace

TEST(ContourWalk, ReachesTheNeighbouringLineInsideAnElement)
{
    Rectangle r;
    const SweepCrossing s{100, 40, 0, 0, 1};
    CGrElemTree out;
    // Lines from the head: the line before is y 45, above; walking forward climbs to it.
    Contour_Walk_To_Line(s, r.b.elems, out, 1, 0, r.lines.all, 5);
    EXPECT_EQ(DescribeLinks(out), (Texts{S(100, 40, 100, 45)}));
    DeleteElems(&out);
    // From the tail the line before is y 35, below: forward fails (it climbs away beyond
    // the band), backward descends to it.
    Contour_Walk_To_Line(s, r.b.elems, out, 0, 0, r.lines.all, 5);
    EXPECT_EQ(DescribeLinks(out), (Texts{S(100, 40, 100, 35)}));
    DeleteElems(&out);
}

TEST(ContourWalk, AStartOnTheFirstLineVisitedGivesNothing)
{
    Rectangle r;
    CGrElemTree out;
    Contour_Walk_To_Line(SweepCrossing{100, 45, 0, 0, 1}, r.b.elems, out, 1, 0, r.lines.all, 5);
    EXPECT_TRUE(out.IsEmpty());
    Contour_Walk_To_Line(SweepCrossing{0, 35, 0, 0, 3}, r.b.elems, out, 0, 1, r.lines.all, 5);
    EXPECT_TRUE(out.IsEmpty());
    // A start on no line, or on no element of the contour.
    Contour_Walk_To_Line(SweepCrossing{50, 20, 0, 0, 0}, r.b.elems, out, 1, 0, r.lines.all, 5);
    EXPECT_TRUE(out.IsEmpty());
    Contour_Walk_To_Line(SweepCrossing{100, 40, 0, 0, 4}, r.b.elems, out, 1, 0, r.lines.all, 5);
    EXPECT_TRUE(out.IsEmpty());
}

TEST(ContourWalk, AnElementEndingOnTheLinesLevelIsKeptWholeAndEndsTheLink)
{
    // The right side stops at y 45, where the line has no record, and the top steps back.
    EXPECT_EQ(Walk({CVector(0, 0, 0), CVector(100, 0, 0), CVector(100, 45, 0), CVector(90, 45, 0),
                    CVector(90, 50, 0), CVector(0, 50, 0)},
                   {{CVector(0, 45, 5), CVector(90, 45, 2)},
                    {CVector(0, 42, 5), CVector(100, 42, 1)}},
                   SweepCrossing{100, 42, 0, 0, 1}, 1, 0, 5),
              (Texts{S(100, 42, 100, 45)}));
}

TEST(ContourWalk, AWalkBackToTheOtherEndOfItsSpanFailsAndTheOtherWayIsTaken)
{
    // From the tail: the line before y 40 is y 35. Backward first: up the left side, along
    // the top and down to (100, 40), the other end of the span: that way fails.
    EXPECT_EQ(Walk({CVector(0, 0, 0), CVector(100, 0, 0), CVector(100, 40, 0), CVector(100, 50, 0),
                    CVector(0, 50, 0)},
                   {{CVector(0, 45, 4), CVector(100, 45, 2)},
                    {CVector(0, 40, 4), CVector(100, 40, 1)},
                    {CVector(0, 35, 4), CVector(100, 35, 1)}},
                   SweepCrossing{0, 40, 0, 0, 4}, 0, 1, 6),
              (Texts{S(0, 40, 0, 35)}));
}

TEST(ContourWalk, PassingTheOtherEndOfTheSpanEndsTheWayEvenWhenTheLineLiesBeyond)
{
    // Forward from S the boundary comes down to the span's other end (50, 40) and climbs
    // again to the line y 45 without crossing S's level; the other way falls far below.
    const std::vector<CVector> polygon{CVector(0, 40, 0), CVector(0, 50, 0),  CVector(40, 50, 0),
                                       CVector(50, 40, 0), CVector(60, 50, 0), CVector(60, 0, 0),
                                       CVector(0, 0, 0)};
    const SweepCrossing s{0, 40, 0, 0, 0};
    EXPECT_EQ(Walk(polygon, {{CVector(55, 45, 3)}, {CVector(0, 40, 0), CVector(50, 40, 2)}}, s,
                   1, 0, 6),
              Texts{});
    // A span whose two ends coincide has no other end to come back to.
    EXPECT_EQ(Walk(polygon, {{CVector(55, 45, 3)}, {CVector(0, 40, 0), CVector(0.0001, 40, 0)}},
                   s, 1, 0, 6),
              (Texts{S(0, 40, 0, 50), S(0, 50, 40, 50), S(40, 50, 50, 40), S(50, 40, 55, 45)}));
}

TEST(ContourWalk, TheYRangeMayNotExceedTwiceTheSpacingLessAThousandth)
{
    struct Case {
        double rise;
        Texts expected;
    };
    for (const Case& c : {Case{9.9989, Texts{S(0, 40, 0, 49.9989), S(0, 49.9989, 50, 45)}},
                          Case{9.9991, Texts{}}}) {
        EXPECT_EQ(Walk({CVector(0, 40, 0), CVector(0, 40 + c.rise, 0), CVector(50, 45, 0),
                        CVector(60, 45, 0), CVector(60, 0, 0), CVector(0, 0, 0)},
                       {{CVector(50, 45, 1), CVector(60, 45, 2)},
                        {CVector(0, 40, 0), CVector(60, 40, 3)}},
                       SweepCrossing{0, 40, 0, 0, 0}, 1, 0, 5),
                  c.expected)
            << c.rise;
    }
}

TEST(ContourWalk, AWalkRoundTheWholeContourWithoutMeetingTheLineGivesNothing)
{
    // S at the lowest point of a triangle that stays below the line y 7.
    EXPECT_EQ(Walk({CVector(0, 0, 0), CVector(10, 5, 0), CVector(-10, 5, 0)},
                   {{CVector(-20, 7, 0), CVector(20, 7, 0)},
                    {CVector(0, 0, 0), CVector(0.0001, 0, 2)}},
                   SweepCrossing{0, 0, 0, 0, 0}, 1, 0, 7),
              Texts{});
}

TEST(ContourWalk, ALineBeforeTooFarAwayGivesWayToTheFirstLine)
{
    // The line before S's is 12 away, more than 3.0005: the first line (y 31) is taken.
    EXPECT_EQ(Walk({CVector(0, 0, 0), CVector(100, 0, 0), CVector(100, 50, 0), CVector(0, 50, 0)},
                   {{CVector(0, 31, 3), CVector(100, 31, 1)},
                    {CVector(0, 40, 3), CVector(100, 40, 1)},
                    {CVector(0, 28, 3), CVector(100, 28, 1)}},
                   SweepCrossing{100, 28, 0, 0, 1}, 1, 0, 3),
              (Texts{S(100, 28, 100, 31)}));
}
