// Corner blends, clean-up and merging, explosion, polylines, booleans and the direction tests
// of contours.
#include <memory>

#include "ShapeTestUtil.h"
#include "contours/ProfileShape.h"
#include "geometry/Polyline_type.h"

namespace {

double Radius(CGraphicElem* e)
{
    return std::fabs(static_cast<CArc_type*>(e)->GetRadius());
}

}

TEST_F(ChainTest, BlendCornersFilletsOrChamfersTheAdmittedCorners)
{
    struct Case {
        bool ccw;
        int selector;
        double size;
        int count, arcs;
        double length;
    } cases[] = {
        {true, 0, 2.0, 8, 4, 16.0 + 4.0 * GEOM_PI},      // left turns: all four corners
        {true, 1, 2.0, 4, 0, 32.0},                      // right turns only: none here
        {false, 1, 2.0, 8, 4, 16.0 + 4.0 * GEOM_PI},     // clockwise: right turns
        {false, 0, 2.0, 4, 0, 32.0},
        {true, 2, -1.0, 8, 0, 24.0 + 4.0 * std::sqrt(2.0)},  // chamfers cutting 1 off each side
        {true, 2, 0.0004, 4, 0, 32.0},                   // below the tolerance: nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.selector * 10 + c.size);
        CGraphicElemList l;
        if (c.ccw)
            Rect(l, 0, 0, 10, 6);
        else
            Polygon(l, {CVector(0, 0, 0), CVector(0, 6, 0), CVector(10, 6, 0), CVector(10, 0, 0)});
        CProfile p;
        Fill(p, l);
        p.BlendCorners(c.selector, c.size);
        EXPECT_EQ(p.GetCount(), c.count);
        EXPECT_EQ(CountType(p, 3), c.arcs);
        for (POSITION pos = p.GetHeadPosition(); pos;) {
            CGraphicElem* e = p.GetNext(pos);
            if (e->GetType() == 3) {
                EXPECT_NEAR(Radius(e), 2.0, 1e-9);
            }
        }
        EXPECT_TRUE(IsClosedLoop(p));
        EXPECT_NEAR(Chain_Elems_Length(p), c.length, 1e-9);
        ExpectIndexed(p);
    }
}

TEST_F(ChainTest, BlendCornersLeavesCornersWithShortSidesSharp)
{
    // Open: the corner at (10,0) has sides of 10; the two at the 1.5 long side stay sharp.
    CGraphicElemList l;
    l.AddTail(Seg(0, 0, 10, 0));
    l.AddTail(Seg(10, 0, 10, 10));
    l.AddTail(Seg(10, 10, 8.5, 10));
    l.AddTail(Seg(8.5, 10, 8.5, 20));
    CProfile p;
    Fill(p, l);
    p.BlendCorners(2, 2.0);
    ASSERT_EQ(p.GetCount(), 5);
    EXPECT_EQ(p.GetAt(p.FindIndex(1))->GetType(), 3);
    ExpectNear(EndOf(p.GetAt(p.FindIndex(2))), CVector(10, 10, 0));
    ExpectNear(StartOf(p.GetAt(p.FindIndex(4))), CVector(8.5, 10, 0));

    CGraphicElemList sq;
    Rect(sq, 0, 0, 1.5, 1.5);
    CProfile q;
    Fill(q, sq);
    q.BlendCorners(2, 2.0);
    EXPECT_EQ(q.GetCount(), 4);
}

TEST_F(ChainTest, ChainCleanMergesPiecesOfOneLineOrCircle)
{
    {
        // Three collinear segments and a short one between them: one segment.
        CGrElemTree t;
        t.AddTail(Seg(0, 0, 3, 0));
        t.AddTail(Seg(3, 0, 3.0002, 0));
        t.AddTail(Seg(3.0002, 0, 6, 0));
        t.AddTail(Seg(6, 0, 10, 0));
        Chain_Clean(t);
        ASSERT_EQ(t.GetCount(), 1);
        ExpectNear(StartOf(t.GetHead()), CVector(0, 0, 0));
        ExpectNear(EndOf(t.GetHead()), CVector(10, 0, 0));
        ExpectIndexed(t);
        t.DeleteAll();
    }
    {
        // A closed chain starting inside its bottom side: the last and the first element merge.
        CGrElemTree t;
        Polygon(t, {CVector(5, 0, 0), CVector(10, 0, 0), CVector(10, 5, 0), CVector(0, 5, 0),
                    CVector(0, 0, 0)});
        Chain_Clean(t);
        ASSERT_EQ(t.GetCount(), 4);
        ExpectNear(StartOf(t.GetTail()), CVector(0, 0, 0));
        ExpectNear(EndOf(t.GetTail()), CVector(10, 0, 0));
        EXPECT_TRUE(IsClosedLoop(t));
        t.DeleteAll();
    }
    {
        // Quarter arcs of one circle and sense merge; two half circles stay two.
        CGrElemTree t;
        t.AddTail(ArcAt(0, 0, 5, 0, GEOM_PI_2));
        t.AddTail(ArcAt(0, 0, 5, GEOM_PI_2, GEOM_PI));
        Chain_Clean(t);
        ASSERT_EQ(t.GetCount(), 1);
        EXPECT_NEAR(static_cast<CArc_type*>(t.GetHead())->GetSweepAngle(), GEOM_PI, 1e-9);
        t.DeleteAll();
        t.AddTail(ArcAt(0, 0, 5, 0, GEOM_PI));
        t.AddTail(ArcAt(0, 0, 5, GEOM_PI, 2 * GEOM_PI));
        Chain_Clean(t);
        EXPECT_EQ(t.GetCount(), 2);
        t.DeleteAll();
    }
}

TEST_F(ChainTest, ChainCleanKeepsACornerOffTheMergedLine)
{
    // Sides of 13 and 10 turning by 0.0004 rad (directions within 0.0005): merged, their
    // corner would lie 0.0023 off the one segment, and a pass offset from it as far nearer
    // the part. A turn that leaves the corner within 5e-5 of the line still merges.
    struct Case {
        double turn;
        int count;
    };
    for (const Case& k : {Case{0.0004, 2}, Case{5e-6, 1}}) {
        CGrElemTree t;
        const double a = 0.7;
        const CVector m(13 * std::cos(a), 13 * std::sin(a), 0);
        const CVector e = m + CVector(10 * std::cos(a + k.turn), 10 * std::sin(a + k.turn), 0);
        t.AddTail(new CSegment_type(CVector(0, 0, 0), m));
        t.AddTail(new CSegment_type(m, e));
        Chain_Clean(t);
        EXPECT_EQ(t.GetCount(), k.count) << "turn " << k.turn;
        ExpectNear(EndOf(t.GetTail()), e);
        t.DeleteAll();
    }
}

TEST_F(ChainTest, ArcsOfOppositeSenseStayApart)
{
    // Out along a quarter circle and back along it the other way.
    auto fill = [](CGraphicElemList& l) {
        l.AddTail(ArcAt(0, 0, 5, 0, GEOM_PI_2));
        l.AddTail(ArcAt(0, 0, 5, GEOM_PI_2, 0));
    };
    CGrElemTree t;
    fill(t);
    Chain_Clean(t);
    EXPECT_EQ(t.GetCount(), 2);
    t.DeleteAll();

    CGraphicElemList l;
    fill(l);
    CProfile p;
    Fill(p, l);
    p.MergeElements();
    EXPECT_EQ(p.GetCount(), 2);
}

TEST_F(ChainTest, MergeElementsJoinsCollinearSegmentsAcrossTheSeam)
{
    CGraphicElemList l;
    Polygon(l, {CVector(5, 0, 0), CVector(10, 0, 0), CVector(10, 2, 0), CVector(10, 5, 0),
                CVector(0, 5, 0), CVector(0, 0, 0)});
    CProfile p;
    Fill(p, l);
    ASSERT_EQ(p.IsOpen(), 0);
    p.MergeElements();
    ASSERT_EQ(p.GetCount(), 4);
    EXPECT_NEAR(Chain_Elems_Length(p), 30.0, 1e-9);
    ExpectNear(StartOf(p.GetTail()), CVector(0, 0, 0));
    ExpectNear(EndOf(p.GetTail()), CVector(10, 0, 0));
    ExpectIndexed(p);

    // Short elements stay.
    CGraphicElemList m;
    m.AddTail(Seg(0, 0, 5, 0));
    m.AddTail(Seg(5, 0, 5.0002, 0.0002));
    m.AddTail(Seg(5.0002, 0.0002, 5.0002, 4));
    CProfile q;
    Fill(q, m);
    q.MergeElements();
    EXPECT_EQ(q.GetCount(), 3);
}

TEST_F(ChainTest, ChainExplodeReplacesPolylinesInPlace)
{
    const CVector pts[5] = {CVector(1, 0, 0), CVector(2, 1, 0), CVector(3, 0, 0), CVector(4, 1, 0),
                            CVector(5, 0, 0)};
    CGrElemTree t;
    t.AddTail(Seg(0, 0, 1, 0));
    t.AddTail(new CPolyline_type(5, pts));
    t.AddTail(Seg(5, 0, 6, 0));
    t.AddTail(Seg(6, 0, 6, 0.0001));  // too short: deleted
    Chain_Explode(t);
    ASSERT_EQ(t.GetCount(), 6);
    int i = 0;
    for (POSITION pos = t.GetHeadPosition(); pos; ++i) {
        CGraphicElem* e = t.GetNext(pos);
        EXPECT_EQ(e->GetType(), 2);
        if (i >= 1 && i <= 4) {
            ExpectNear(StartOf(e), pts[i - 1]);
            ExpectNear(EndOf(e), pts[i]);
        }
    }
    ExpectIndexed(t);
    t.DeleteAll();
}

TEST_F(ChainTest, ChainToPolylineJoinsThePointsOfEveryElement)
{
    CGrElemTree t;
    Rect(t, 0, 0, 4, 3);
    t.AddTail(Seg(0, 0, 0, 0.0001));  // gives no points
    std::unique_ptr<CPolyline_type> pl(Chain_To_Polyline(0.01, t));
    ASSERT_TRUE(pl);
    ASSERT_EQ(pl->GetCount(), 5u);
    ExpectNear(pl->GetPoint(2), CVector(4, 3, 0));
    ExpectNear(pl->GetPoint(4), CVector(0, 0, 0));
    t.DeleteAll();

    t.AddTail(Seg(0, 0, 0, 0.0001));
    EXPECT_EQ(Chain_To_Polyline(0.01, t), nullptr);
    t.DeleteAll();
}

TEST_F(ChainTest, SubtractAndUniteGiveOneClosedContour)
{
    struct Case {
        const char* name;
        bool unite;
        bool circle;
        bool firstClockwise;
        bool secondClockwise;
        double area;
    } cases[] = {
        {"rect minus rect", false, false, false, false, 75.0},
        {"rect minus clockwise rect", false, false, false, true, 75.0},
        {"clockwise rect minus rect", false, false, true, false, -75.0},
        {"rect and rect", true, false, false, false, 175.0},
        {"rect and clockwise rect", true, false, false, true, 175.0},
        {"clockwise rect and rect", true, false, true, false, -175.0},
        {"rect minus circle", false, true, false, false, 100.0 - 4.5 * GEOM_PI},
        {"clockwise rect minus circle", false, true, true, false, -(100.0 - 4.5 * GEOM_PI)},
        {"rect and circle", true, true, false, false, 100.0 + 4.5 * GEOM_PI},
        {"clockwise rect and circle", true, true, true, false, -(100.0 + 4.5 * GEOM_PI)},
    };
    auto square = [](CGraphicElemList& l, double x0, double y0, double x1, double y1, bool cw) {
        if (cw)
            Polygon(l, {CVector(x0, y0, 0), CVector(x0, y1, 0), CVector(x1, y1, 0), CVector(x1, y0, 0)});
        else
            Rect(l, x0, y0, x1, y1);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CGraphicElemList la;
        square(la, 0, 0, 10, 10, c.firstClockwise);
        CProfile a;
        Fill(a, la);
        CGraphicElemList lb;
        if (c.circle)
            lb.AddTail(Circle(10, 5, 3));
        else
            square(lb, 5, 5, 15, 15, c.secondClockwise);
        CProfile b;
        Fill(b, lb);
        EXPECT_EQ(c.unite ? a.Unite(b) : a.Subtract(b), 1);
        EXPECT_TRUE(IsClosedLoop(a));
        EXPECT_NEAR(ChainArea(a), c.area, 1e-3);
        EXPECT_EQ(a.GetOrientation(), c.firstClockwise ? -1 : 1);
        EXPECT_EQ(b.GetCount(), c.circle ? 1 : 4);  // the second contour is not changed
        ExpectIndexed(a);
    }
}

TEST_F(ChainTest, SubtractLeavesAContourApartFromTheSecondAsItIs)
{
    CGraphicElemList la, lb;
    Rect(la, 0, 0, 10, 10);
    Rect(lb, 20, 0, 30, 10);
    CProfile a, b;
    Fill(a, la);
    Fill(b, lb);
    a.Subtract(b);
    EXPECT_EQ(a.GetCount(), 4);
    EXPECT_NEAR(ChainArea(a), 100.0, 1e-9);
}

TEST_F(ChainTest, DirectionTestsOfChains)
{
    // The reference direction, expressed in its own frame, is -X whatever the first chain:
    // the answers follow the second chain's (or the tested point's) direction alone.
    CGrElemTree right, up, down;
    right.AddTail(Seg(0, 0, 10, 0));
    up.AddTail(Seg(0, 0, 0, 10));
    down.AddTail(Seg(0, 10, 0, 0));
    CGrElemTree empty;
    EXPECT_FALSE(Chains_Start_Opposed(&right, nullptr));
    EXPECT_TRUE(Chains_Start_Opposed(&right, &empty));
    EXPECT_TRUE(Chains_Start_Opposed(&right, &down));
    EXPECT_TRUE(Chains_Start_Opposed(&up, &down));
    EXPECT_FALSE(Chains_Start_Opposed(&right, &up));
    EXPECT_FALSE(Chains_Start_Opposed(&down, &right));

    int stepped = 5;
    EXPECT_FALSE(Chain_Point_Side(nullptr, &right, CVector(0, 0, 0), &stepped));
    EXPECT_TRUE(Chain_Point_Side(&up, &right, CVector(0, 5, 0), &stepped));
    EXPECT_EQ(stepped, 0);
    EXPECT_FALSE(Chain_Point_Side(&down, &right, CVector(0, 5, 0), &stepped));
    EXPECT_TRUE(Chain_Point_Side(&down, &right, CVector(3, 3, 0), &stepped));  // on no element
    // Level where the point lies: the test moves on to the next element, which climbs.
    CGrElemTree stair;
    stair.AddTail(Seg(0, 0, 5, 0));
    stair.AddTail(Seg(5, 0, 5, 5));
    EXPECT_TRUE(Chain_Point_Side(&stair, &right, CVector(2, 0, 0), &stepped));
    EXPECT_EQ(stepped, 0);
    // Level all the way: the walk runs out and answers true.
    EXPECT_TRUE(Chain_Point_Side(&right, &right, CVector(2, 0, 0), &stepped));
    for (CGrElemTree* t : {&right, &up, &down, &stair})
        t->DeleteAll();
}

TEST_F(ChainTest, FindSlopedJointPassesOverLevelElements)
{
    CGrElemTree t;
    t.AddTail(Seg(0, 0, 5, 0));
    // A quarter arc that starts level and climbs.
    t.AddTail(ArcAt(5, 5, 5, -GEOM_PI_2, 0));
    t.AddTail(Seg(10, 5, 12, 9));
    CVector d;
    const POSITION head = t.GetHeadPosition();
    const POSITION last = t.GetTailPosition();
    EXPECT_EQ(Chain_Find_Sloped_Joint(nullptr, &d, t, 1, false), 2);
    EXPECT_EQ(Chain_Find_Sloped_Joint(head, &d, t, 0, false), 3);
    ExpectNear(d, CVector(-1, 0, 0));
    // Level segment passed over, the arc measured by its first chord.
    EXPECT_EQ(Chain_Find_Sloped_Joint(head, &d, t, 1, false), 1);
    EXPECT_GT(d.y, 0.1);
    EXPECT_EQ(Chain_Find_Sloped_Joint(last, &d, t, 1, false), 2);  // sloped at once
    // Backwards from the last element: the arc's end direction is sloped.
    EXPECT_EQ(Chain_Find_Sloped_Joint(last, &d, t, 1, true), 2);
    ExpectNear(d, CVector(0, 1, 0), 1e-9);
    CGrElemTree level;
    level.AddTail(Seg(0, 0, 5, 0));
    level.AddTail(Seg(5, 0, 9, 0));
    EXPECT_EQ(Chain_Find_Sloped_Joint(level.GetHeadPosition(), &d, level, 1, false), 0);
    t.DeleteAll();
    level.DeleteAll();
}
