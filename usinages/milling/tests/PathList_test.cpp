// Path list operations: first and last elements, copies, stretches by length, reversal with
// the technology, appending, lengthening and length parts.
#include <gtest/gtest.h>

#include <cmath>

#include "milling/PathList.h"
#include "PathTestUtil.h"

using namespace path_test;

TEST(PathList, FirstAndLastElementsWithTheirFeeds)
{
    OwnedTree path;
    path.AddTail(Rec(TECH_FEED, 100));
    path.AddTail(Rec(TECH_SPINDLE_CW, 1000));
    path.AddTail(Rec(TECH_FEED, 150));
    path.AddTail(Seg(0, 0, 0, 10, 0, 0));
    path.AddTail(Rec(TECH_FEED, 200));
    path.AddTail(Seg(10, 0, 0, 10, 5, 0));
    path.AddTail(Rec(TECH_CUTCOM_OFF, 0));

    double feed = -1;
    CGraphicElem* e = nullptr;
    POSITION pos = nullptr;
    ASSERT_TRUE(Path_First_Elem(&feed, path, &e, &pos));
    EXPECT_EQ(feed, 150);
    EXPECT_EQ(pos, path.FindIndex(3));
    ASSERT_TRUE(Path_Last_Elem(&e, &feed, path, &pos));
    EXPECT_EQ(feed, 200);
    EXPECT_EQ(pos, path.FindIndex(5));

    CVector p(0, 0, 0);
    ASSERT_TRUE(Chain_First_Start(&p, &path));
    EXPECT_EQ(p.Dist(CVector(0, 0, 0)), 0.0);
    ASSERT_TRUE(Chain_Last_End(&p, &path));
    EXPECT_EQ(p.Dist(CVector(10, 5, 0)), 0.0);

    // Without contour elements, or without a feed before the last one when a feed is asked.
    OwnedTree records;
    records.AddTail(Rec(TECH_FEED, 100));
    EXPECT_FALSE(Path_First_Elem(&feed, records, &e));
    EXPECT_FALSE(Chain_First_Start(&p, &records));
    EXPECT_FALSE(Chain_Last_End(&p, nullptr));
    OwnedTree bare;
    bare.AddTail(Seg(0, 0, 0, 1, 0, 0));
    EXPECT_FALSE(Path_Last_Elem(&e, &feed, bare));
    EXPECT_TRUE(Path_Last_Elem(&e, nullptr, bare));

    // Copies from a start position up to a stop position (the start is always copied).
    OwnedTree copy;
    EXPECT_EQ(Path_Copy_Range(path.FindIndex(3), path, copy, path.FindIndex(5)), path.FindIndex(5));
    EXPECT_EQ(Describe(copy), "S(0,0,0)-(10,0,0) F200");
    EXPECT_EQ(Path_Copy_Range(path.FindIndex(5), path, copy, path.FindIndex(5)), nullptr);
    EXPECT_EQ(Describe(copy), "S(0,0,0)-(10,0,0) F200 S(10,0,0)-(10,5,0) K11:0");
    EXPECT_NE(copy.GetHead(), path.GetAt(path.FindIndex(3)));
    EXPECT_TRUE(IndexMatches(copy));
}

TEST(PathList, TakeLengthRunsRoundAClosedContour)
{
    OwnedTree square;
    AddPolygon(square, SquarePoints(0, 0, 10, true), true);  // perimeter 40
    square.AddHead(Rec(TECH_FEED, 100));
    struct Case {
        double L;
        BOOL reverse;
        const char* taken;
    };
    const Case cases[] = {
        // The square once and then half of it.
        {60, FALSE,
         "S(0,0,0)-(10,0,0) S(10,0,0)-(10,10,0) S(10,10,0)-(0,10,0) S(0,10,0)-(0,0,0) "
         "S(0,0,0)-(10,0,0) S(10,0,0)-(10,10,0)"},
        // The last side cut in its middle.
        {55, FALSE,
         "S(0,0,0)-(10,0,0) S(10,0,0)-(10,10,0) S(10,10,0)-(0,10,0) S(0,10,0)-(0,0,0) "
         "S(0,0,0)-(10,0,0) S(10,0,0)-(10,5,0)"},
        // Backwards from the tail, each element reversed.
        {15, TRUE, "S(0,0,0)-(0,10,0) S(0,10,0)-(5,10,0)"},
        // Within the tolerance of a whole element: not cut.
        {10.0004, FALSE, "S(0,0,0)-(10,0,0)"},
        {0, FALSE, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.L);
        OwnedTree target;
        target.AddTail(Seg(5, 5, 5, 6, 6, 6));
        CGraphicElem* old = target.GetHead();
        Path_Take_Length(target, c.L, c.reverse, square);
        delete old;  // emptied, not deleted
        EXPECT_EQ(Describe(target), c.taken);
        EXPECT_TRUE(IndexMatches(target));
    }
    // A source without length ends at once.
    OwnedTree point, target;
    point.AddTail(Seg(1, 1, 0, 1, 1, 0));
    point.AddTail(Rec(TECH_FEED, 100));
    Path_Take_Length(target, 50, FALSE, point);
    EXPECT_TRUE(target.IsEmpty());
}

TEST(PathList, ReverseKeepsEachElementsFeedAndTurnsTheCompensation)
{
    OwnedTree path;
    path.AddTail(Rec(TECH_FEED, 100));
    path.AddTail(Rec(TECH_CUTCOM_LEFT, 4));
    path.AddTail(Seg(0, 0, 0, 10, 0, 0));  // A
    path.AddTail(Rec(TECH_FEED, 200));
    path.AddTail(Seg(10, 0, 0, 10, 5, 0));  // B
    path.AddTail(Rec(TECH_CUTCOM_OFF, 0));
    ASSERT_TRUE(Path_Reverse(path));
    EXPECT_EQ(Describe(path),
              "K10:4 F200 S(10,5,0)-(10,0,0) F100 K11:4 S(10,0,0)-(0,0,0)");
    EXPECT_TRUE(IndexMatches(path));


    // Three elements, an odd count: the middle one is reversed too; records that stand
    // together keep their order.
    OwnedTree three;
    three.AddTail(Rec(TECH_CUTCOM_OFF, 0));
    three.AddTail(Rec(TECH_CUTCOM_RIGHT, 2));
    three.AddTail(Seg(0, 0, 0, 1, 0, 0));
    three.AddTail(Seg(1, 0, 0, 2, 0, 0));
    three.AddTail(Seg(2, 0, 0, 3, 0, 0));
    ASSERT_TRUE(Path_Reverse(three));
    EXPECT_EQ(Describe(three),
              "S(3,0,0)-(2,0,0) S(2,0,0)-(1,0,0) K11:2 K11:0 S(1,0,0)-(0,0,0)");

    OwnedTree empty;
    EXPECT_FALSE(Path_Reverse(empty));
}

TEST(PathList, AppendJoinsContinuingElementsOfTheSameFeed)
{
    struct Case {
        const char* name;
        double targetFeed, sourceFeed;  // 0: no record
        CVector b0, b1;                 // the source's segment
        bool recordBetween;             // a compensation record at the target's end
        const char* joined;
    };
    const Case cases[] = {
        {"collinear, same feed", 100, 100, {10, 0, 0}, {20, 0, 0}, false,
         "F100 S(0,0,0)-(20,0,0)"},
        {"feeds differ", 100, 200, {10, 0, 0}, {20, 0, 0}, false,
         "F100 S(0,0,0)-(10,0,0) F200 S(10,0,0)-(20,0,0)"},
        {"not on one line", 100, 100, {10, 0, 0}, {20, 1, 0}, false,
         "F100 S(0,0,0)-(10,0,0) S(10,0,0)-(20,1,0)"},
        {"running back along the line", 100, 100, {10, 0, 0}, {5, 0, 0}, false,
         "F100 S(0,0,0)-(10,0,0) S(10,0,0)-(5,0,0)"},
        {"a record between them", 100, 100, {10, 0, 0}, {20, 0, 0}, true,
         "F100 S(0,0,0)-(10,0,0) K11:0 S(10,0,0)-(20,0,0)"},
        {"no feed on either side", 0, 0, {10, 0, 0}, {20, 0, 0}, false, "S(0,0,0)-(20,0,0)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OwnedTree target, source;
        if (c.targetFeed > 0)
            target.AddTail(Rec(TECH_FEED, c.targetFeed));
        target.AddTail(Seg(0, 0, 0, 10, 0, 0));
        if (c.recordBetween)
            target.AddTail(Rec(TECH_CUTCOM_OFF, 0));
        if (c.sourceFeed > 0)
            source.AddTail(Rec(TECH_FEED, c.sourceFeed));
        source.AddTail(new CSegment_type(c.b0, c.b1));
        Path_Append(target, source);
        EXPECT_EQ(Describe(target), c.joined);
        EXPECT_TRUE(source.IsEmpty());
        EXPECT_TRUE(IndexMatches(target));
    }
    // A source without contour elements goes in unchanged.
    OwnedTree target, source;
    target.AddTail(Rec(TECH_FEED, 100));
    source.AddTail(Rec(TECH_FEED, 100));
    Path_Append(target, source);
    EXPECT_EQ(Describe(target), "F100 F100");
}

TEST(PathList, ExtendEndAlongTheElementsOwnGeometry)
{
    OwnedTree path;
    path.AddTail(Seg(0, 0, 0, 10, 0, 0));
    CArc_type* arc = NewArc(CVector(10, 5, 0), 5, -M_PI / 2, 0, 1);  // quarter, length 7.854
    POSITION arcPos = path.AddTail(arc);
    Path_Extend_End(arc, 2.5 * M_PI, path, arcPos);  // now a half circle
    EXPECT_NEAR(Elem_EndPoint(*arc).Dist(CVector(10, 10, 0)), 0, 1e-9);
    EXPECT_NEAR(arc->GetLength(), 5 * M_PI, 1e-9);
    Path_Extend_End(arc, -5 * M_PI * 0.75, path, arcPos);
    EXPECT_NEAR(Elem_EndPoint(*arc).Dist(CVector(10 + 5 * std::sqrt(0.5), 5 - 5 * std::sqrt(0.5), 0)),
                0, 1e-9);
    EXPECT_TRUE(IndexMatches(path));

    // Shortened by its whole length, the element goes, with the zero-length elements before
    // it back to the first one with a length (records stay).
    OwnedTree tail;
    tail.AddTail(Seg(0, 0, 0, 10, 0, 0));
    tail.AddTail(Seg(10, 0, 0, 10, 0, 0));
    tail.AddTail(Rec(TECH_FEED, 100));
    tail.AddTail(Seg(10, 0, 0, 10.0001, 0, 0));
    CGeometrie* last = Seg(10.0001, 0, 0, 15, 0, 0);
    POSITION lastPos = tail.AddTail(last);
    Path_Extend_End(last, -last->GetLength(), tail, lastPos);
    EXPECT_EQ(Describe(tail), "S(0,0,0)-(10,0,0) F100");
    // Lengthened past its start from a zero length: removed as well.
    OwnedTree zero;
    CGeometrie* dot = Seg(1, 1, 0, 1, 1, 0);
    POSITION dotPos = zero.AddTail(dot);
    Path_Extend_End(dot, 2, zero, dotPos);
    EXPECT_TRUE(zero.IsEmpty());
}

TEST(PathList, LengthPartOfATextIsLimitedToTheWhole)
{
    OwnedTree chain;
    chain.AddTail(Rec(TECH_FEED, 100));
    chain.AddTail(Seg(0, 0, 0, 150, 0, 0));
    chain.AddTail(Seg(150, 0, 0, 150, 50, 0));  // 200 in all
    struct Case {
        const char* text;
        double part;
    };
    for (const Case& c : {Case{"50%", 100}, Case{"300", 200}, Case{"20*2", 40}, Case{"150%", 200},
                          Case{"12.5 %", 25}}) {
        double length = -1, part = -1;
        Chain_Length_Part(&length, &part, c.text, chain);
        EXPECT_DOUBLE_EQ(length, 200) << c.text;
        EXPECT_DOUBLE_EQ(part, c.part) << c.text;
    }
    OwnedTree none;
    none.AddTail(Seg(0, 0, 0, 0.0001, 0, 0));
    double length = -1, part = -1;
    Chain_Length_Part(&length, &part, "50", none);
    EXPECT_DOUBLE_EQ(length, 0.0001);
    EXPECT_EQ(part, 0.0);
}
