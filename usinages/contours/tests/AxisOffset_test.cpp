// Axis offsets of lathe profiles, entry and exit moves, lengthening and shortening at the
// ends, and the offset of a profile by one distance.
#include "ShapeTestUtil.h"
#include "contours/AxisOffset.h"
#include "contours/ChainContain.h"
#include "contours/ChainNormalize.h"
#include "geometry/Polyline_type.h"
#include "geometry/Spline_type.h"

namespace {

CGraphicElem* At(CGraphicElemList& l, int i)
{
    return l.GetAt(l.FindIndex(i));
}

int CountMarked(const CGraphicElemList& l)
{
    int n = 0;
    for (POSITION pos = l.GetHeadPosition(); pos;)
        if (l.GetNext(pos)->GetMark() == 1)
            ++n;
    return n;
}

CVector ArcCentre(CGraphicElem* e)
{
    return Arc_Centre(*static_cast<CArc_type*>(e));
}

}

TEST_F(ChainTest, AxisOffsetMovesTheFacingShoulderOfAStep)
{
    struct Case {
        bool keep;
        double shoulderX;
        CVector start, end;
        int count;
    } cases[] = {
        // Right to left: the shoulder faces +X and moves by +1, the part behind it follows, and
        // both open ends facing the offset are lengthened by 1 (the end pieces stay apart).
        {true, 11.0, CVector(21, 5, 0), CVector(0, 0, 0), 5},
        // Left to right, offset on the reversed profile (by -1): the shoulder moves to 9.
        {false, 9.0, CVector(-1, 0, 0), CVector(20, 5, 0), 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keep);
        CGraphicElemList l;
        if (c.keep) {
            l.AddTail(Seg(20, 5, 10, 5));
            l.AddTail(Seg(10, 5, 10, 0));
            l.AddTail(Seg(10, 0, 0, 0));
        } else {
            l.AddTail(Seg(0, 0, 10, 0));
            l.AddTail(Seg(10, 0, 10, 5));
            l.AddTail(Seg(10, 5, 20, 5));
        }
        CProfile p;
        Fill(p, l);
        Profile_Axis_Offset(p, c.keep, 0, 0, 1.0);
        EXPECT_EQ(p.GetCount(), c.count);
        EXPECT_TRUE(Chain_Is_Connected(nullptr, p));
        ExpectNear(StartOf(p.GetHead()), c.start);
        ExpectNear(EndOf(p.GetTail()), c.end);
        // The connector along the axis is joined into the segment at y 5: nothing is left
        // at the old shoulder.
        int shoulders = 0;
        for (POSITION pos = p.GetHeadPosition(); pos;) {
            CGraphicElem* e = p.GetNext(pos);
            const CVector s = StartOf(e), t = EndOf(e);
            EXPECT_GT(s.DistXY(CVector(10, 5, 0)), 0.1);
            EXPECT_GT(t.DistXY(CVector(10, 5, 0)), 0.1);
            if (std::fabs(s.x - t.x) < 1e-9) {
                ++shoulders;
                EXPECT_NEAR(s.x, c.shoulderX, 1e-9);
            }
        }
        EXPECT_EQ(shoulders, 1);
        ExpectIndexed(p);
    }
}

TEST_F(ChainTest, AxisOffsetMovesEverythingThatFacesTheOffset)
{
    CGraphicElemList l;
    l.AddTail(Seg(0, 10, 0, 6));
    l.AddTail(Seg(0, 6, 1, 3));
    l.AddTail(Seg(1, 3, 1, 0));
    CProfile p;
    Fill(p, l);
    Profile_Axis_Offset(p, true, 0, 0, 1.0);
    ASSERT_EQ(p.GetCount(), 3);
    EXPECT_EQ(CountMarked(p), 0);
    ExpectNear(StartOf(At(p, 0)), CVector(1, 10, 0));
    ExpectNear(EndOf(At(p, 1)), CVector(2, 3, 0));
    ExpectNear(EndOf(At(p, 2)), CVector(2, 0, 0));

    // The same along Y on a profile facing +Y.
    CGraphicElemList m;
    m.AddTail(Seg(0, 0, 5, 0));
    m.AddTail(Seg(5, 0, 8, 1));
    CProfile q;
    Fill(q, m);
    Profile_Axis_Offset(q, true, 1, 0, -2.0);  // facing -Y for a negative distance
    ASSERT_EQ(q.GetCount(), 2);
    ExpectNear(StartOf(At(q, 0)), CVector(0, -2, 0));
    ExpectNear(EndOf(At(q, 1)), CVector(8, -1, 0));

    // A zero distance changes nothing.
    Profile_Axis_Offset(q, true, 1, 0, 0.0);
    ExpectNear(StartOf(At(q, 0)), CVector(0, -2, 0));
}

TEST_F(ChainTest, AxisOffsetSplitsAnArcAtTheTopOfItsCircle)
{
    // From 45 to 135 degrees through the top: the first half faces away from +X and stays,
    // the second half faces +X and moves; the loop that the two halves close is cut off.
    CGraphicElemList l;
    l.AddTail(ArcAt(0, 0, 5, GEOM_PI / 4, 3 * GEOM_PI / 4));
    CProfile p;
    Fill(p, l);
    Profile_Axis_Offset(p, true, 0, 0, 1.0);
    ASSERT_EQ(p.GetCount(), 2);
    ASSERT_EQ(CountType(p, 3), 2);
    ExpectNear(ArcCentre(p.GetHead()), CVector(0, 0, 0), 1e-9);
    ExpectNear(ArcCentre(p.GetTail()), CVector(1, 0, 0), 1e-9);
    ExpectNear(StartOf(p.GetHead()), CVector(5 * std::cos(GEOM_PI / 4), 5 * std::sin(GEOM_PI / 4), 0), 1e-9);
    ExpectNear(EndOf(p.GetTail()), CVector(1 - 5 * std::cos(GEOM_PI / 4), 5 * std::sin(GEOM_PI / 4), 0), 1e-9);
    // They meet where the two circles cross.
    ExpectNear(EndOf(p.GetHead()), CVector(0.5, std::sqrt(25 - 0.25), 0), 1e-6);
    ExpectNear(StartOf(p.GetTail()), EndOf(p.GetHead()), 1e-6);
}

TEST_F(ChainTest, ExtendEndLengthensAndShortens)
{
    {
        // A quarter arc at the end: up to three quarters of pi, the rest along its tangent.
        CGraphicElemList l;
        l.AddTail(Seg(-5, 0, 0, 0));
        l.AddTail(ArcAt(0, 2, 2, -GEOM_PI_2, 0));
        CProfile p;
        Fill(p, l);
        Profile_Extend_End(p, false, 5.0);
        ASSERT_EQ(p.GetCount(), 3);
        CArc_type* arc = static_cast<CArc_type*>(At(p, 1));
        EXPECT_NEAR(arc->GetSweepAngle(), 0.75 * GEOM_PI, 1e-9);
        CGraphicElem* tail = p.GetTail();
        ExpectNear(StartOf(tail), EndOf(arc), 1e-9);
        EXPECT_NEAR(static_cast<CGeometrie*>(tail)->GetLength(), 5.0 - GEOM_PI_2, 1e-9);
        ExpectNear(EndOf(tail) - StartOf(tail), CVector(-1, 1, 0) * ((5.0 - GEOM_PI_2) / std::sqrt(2.0)), 1e-9);
        EXPECT_NEAR(p.GetLength(), 10.0 + GEOM_PI, 1e-9);
        ExpectIndexed(p);
    }
    {
        // A three-quarter circle end is left as it is.
        CGraphicElemList l;
        l.AddTail(Seg(-5, 0, 0, 0));
        l.AddTail(ArcAt(0, 2, 2, -GEOM_PI_2, GEOM_PI));
        CProfile p;
        Fill(p, l);
        Profile_Extend_End(p, false, 5.0);
        ASSERT_EQ(p.GetCount(), 2);
        ExpectNear(EndOf(p.GetTail()), CVector(-2, 2, 0), 1e-9);
    }
    struct Case {
        bool atStart;
        double d;
        int count;
        CVector start, end;
    } cases[] = {
        {true, 2.0, 2, CVector(-2, 0, 0), CVector(10, 10, 0)},   // segment along its line
        {false, 1.0, 2, CVector(0, 0, 0), CVector(10, 11, 0)},
        {true, -3.0, 2, CVector(3, 0, 0), CVector(10, 10, 0)},
        {false, -12.0, 1, CVector(0, 0, 0), CVector(8, 0, 0)},
        {true, -10.0, 1, CVector(10, 0, 0), CVector(10, 10, 0)},  // cut at the vertex
        {false, 0.0004, 2, CVector(0, 0, 0), CVector(10, 10, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.d);
        CGraphicElemList l;
        l.AddTail(Seg(0, 0, 10, 0));
        l.AddTail(Seg(10, 0, 10, 10));
        CProfile p;
        Fill(p, l);
        Profile_Extend_End(p, c.atStart, c.d);
        ASSERT_EQ(p.GetCount(), c.count);
        ExpectNear(StartOf(p.GetHead()), c.start, 1e-9);
        ExpectNear(EndOf(p.GetTail()), c.end, 1e-9);
        EXPECT_NEAR(p.GetLength(), Chain_Elems_Length(p), 1e-12);
    }
    for (double d : {-20.0, -25.0}) {
        CGraphicElemList l;
        l.AddTail(Seg(0, 0, 10, 0));
        l.AddTail(Seg(10, 0, 10, 10));
        CProfile p;
        Fill(p, l);
        Profile_Extend_End(p, true, d);
        EXPECT_TRUE(p.IsEmpty());
    }
}

TEST_F(ChainTest, EntryAndExitMoves)
{
    auto path = [](CGrElemTree& t) { t.AddTail(Seg(0, 0, 10, 0)); };
    {
        // Mode 6, side 0: along +Y to the start, and before it along X on the automatic side.
        CGrElemTree t;
        path(t);
        Profile_Add_Entry(t, 6, false, 0, 5.0, DegToRad(3.0));
        ASSERT_EQ(t.GetCount(), 3);
        ExpectNear(StartOf(At(t, 0)), CVector(3, 5, 0));
        ExpectNear(EndOf(At(t, 0)), CVector(0, 5, 0));
        ExpectNear(StartOf(At(t, 1)), CVector(0, 5, 0));
        ExpectNear(EndOf(At(t, 1)), CVector(0, 0, 0));
        ExpectIndexed(t);
        t.DeleteAll();
    }
    struct Case {
        bool entry;
        char mode;
        bool merge;
        char side;
        double length, angle;
        int count;
        CVector a, b;  // the new move, or the changed end element with merge / mode 5
    } cases[] = {
        {true, 1, false, 5, 4.0, 0.0, 2, CVector(-4, 0, 0), CVector(0, 0, 0)},  // automatic: behind
        {true, 1, false, 2, 4.0, 0.0, 2, CVector(4, 0, 0), CVector(0, 0, 0)},
        {false, 1, false, 5, 4.0, 0.0, 2, CVector(10, 0, 0), CVector(14, 0, 0)},
        {false, 2, false, 1, 4.0, 0.0, 2, CVector(10, 0, 0), CVector(10, -4, 0)},
        {false, 2, false, 3, 4.0, 0.0, 2, CVector(10, 0, 0), CVector(10, 4, 0)},  // X code: automatic
        {true, 3, false, 5, 2.0, 0.0, 2, CVector(-2, 0, 0), CVector(0, 0, 0)},
        {false, 4, false, 5, 2.0, GEOM_PI_2, 2, CVector(10, 0, 0), CVector(10, 2, 0)},
        {true, 4, false, 5, 2.0, GEOM_PI_2, 2, CVector(0, 2, 0), CVector(0, 0, 0)},
        {true, 5, false, 5, 3.0, 0.0, 1, CVector(-3, 0, 0), CVector(10, 0, 0)},
        {false, 3, true, 5, 2.0, 0.0, 1, CVector(0, 0, 0), CVector(12, 0, 0)},  // merged
        {true, 1, false, 5, 0.0004, 0.0, 1, CVector(0, 0, 0), CVector(10, 0, 0)},
        {true, 8, false, 5, 4.0, 0.0, 1, CVector(0, 0, 0), CVector(10, 0, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.mode) + (c.entry ? " entry" : " exit"));
        CGrElemTree t;
        path(t);
        if (c.entry)
            Profile_Add_Entry(t, c.mode, c.merge, c.side, c.length, c.angle);
        else
            Profile_Add_Exit(t, c.mode, c.merge, c.side, c.length, c.angle);
        ASSERT_EQ(t.GetCount(), c.count);
        CGraphicElem* e = c.count == 1 ? t.GetHead() : (c.entry ? t.GetHead() : t.GetTail());
        ExpectNear(StartOf(e), c.a, 1e-9);
        ExpectNear(EndOf(e), c.b, 1e-9);
        ExpectIndexed(t);
        t.DeleteAll();
    }
}

// A spline end is lengthened by a length, as segments and arcs are, though the spline's own
// extension takes a stretch: the cubic of four evenly spaced poles on a line runs at an even
// speed, so its continuation is that line and the lengths are exact.
TEST_F(ChainTest, SplineEndsAreLengthenedByALength)
{
    const CVector poles[4] = {CVector(0, 0, 0), CVector(10.0 / 3, 0, 0), CVector(20.0 / 3, 0, 0),
                              CVector(10, 0, 0)};
    const double knots[8] = {0, 0, 0, 0, 1, 1, 1, 1};
    auto line = [&] { return new CSpline_type(poles, 4, knots, 3, 0.0, 1.0); };
    for (bool entry : {true, false}) {
        SCOPED_TRACE(entry ? "entry" : "exit");
        CGrElemTree t;
        t.AddTail(line());
        if (entry)
            Profile_Add_Entry(t, 5, false, 5, 3.0, 0.0);
        else
            Profile_Add_Exit(t, 5, false, 5, 3.0, 0.0);
        ASSERT_EQ(t.GetCount(), 1);
        CGeometrie* s = static_cast<CGeometrie*>(t.GetHead());
        EXPECT_NEAR(s->GetLength(), 13.0, 1e-6);
        ExpectNear(StartOf(s), CVector(entry ? -3.0 : 0.0, 0, 0), 1e-6);
        ExpectNear(EndOf(s), CVector(entry ? 10.0 : 13.0, 0, 0), 1e-6);
        ExpectIndexed(t);
        t.DeleteAll();

        // The companion of a profile follows the lengthened end by the same distance.
        CGraphicElemList l;
        l.AddTail(Seg(0, 0, 10, 0));
        CProfile p;
        Fill(p, l);
        p.SetCompanion(line());
        Profile_Extend_End(p, entry, 2.0);
        ASSERT_TRUE(p.GetCompanion());
        EXPECT_NEAR(p.GetCompanion()->GetLength(), 12.0, 1e-6);
        ExpectNear(StartOf(p.GetCompanion()), StartOf(p.GetHead()), 1e-6);
        ExpectNear(EndOf(p.GetCompanion()), EndOf(p.GetTail()), 1e-6);
    }
}

TEST_F(ChainTest, OffsetSimpleRoundsTheCorners)
{
    CGraphicElemList l;
    Rect(l, 0, 0, 10, 10);
    CProfile p;
    Fill(p, l);
    p.OffsetSimple(0.0004);
    EXPECT_EQ(p.GetCount(), 4);
    // Counter-clockwise: to the right of travel is outwards.
    p.OffsetSimple(1.0);
    EXPECT_EQ(p.GetCount(), 8);
    EXPECT_EQ(CountType(p, 3), 4);
    EXPECT_NEAR(p.GetLength(), 40.0 + 2.0 * GEOM_PI, 1e-6);
    EXPECT_TRUE(IsClosedLoop(p));
    EXPECT_NEAR(ChainArea(p), 144.0 - 4.0 + GEOM_PI, 1e-3);
}

namespace {

struct ChainsOffsetTest : ChainTest {
    void TearDown() override
    {
        DeleteListElems(input);
        DeleteListElems(output);
        ChainTest::TearDown();
    }
    CGrElemTree* AddRect(double x0, double y0, double x1, double y1)
    {
        CGrElemTree* t = new CGrElemTree();
        Rect(*t, x0, y0, x1, y1);
        input.AddTail(t);
        return t;
    }
    // The smallest distance from the output's elements to the input's.
    double Clearance()
    {
        double best = 1e300;
        for (POSITION p = output.GetHeadPosition(); p;) {
            CGrElemTree* o = output.GetNext(p);
            for (POSITION q = o->GetHeadPosition(); q;) {
                CGraphicElem* e = o->GetNext(q);
                for (POSITION r = input.GetHeadPosition(); r;) {
                    CGrElemTree* in = input.GetNext(r);
                    best = std::fmin(best, Chain_Min_Distance(in->GetCount(), nullptr, *in, *e, 0,
                                                              nullptr));
                }
            }
        }
        return best;
    }

    CGrElemTreeList input;
    CGrElemTreeList output;
};

}

TEST_F(ChainsOffsetTest, OneSquareOutwards)
{
    AddRect(0, 0, 10, 10);
    Chains_Offset(input, false, 1.0, output);
    ASSERT_EQ(output.GetCount(), 1);
    CGrElemTree* loop = output.GetHead();
    EXPECT_TRUE(IsClosedLoop(*loop));
    EXPECT_NEAR(Chain_Elems_Length(*loop), 40.0 + 2.0 * GEOM_PI, 1e-6);
    EXPECT_NEAR(std::fabs(ChainArea(*loop)), 140.0 + GEOM_PI, 1e-3);
    EXPECT_EQ(input.GetCount(), 1);
    EXPECT_EQ(input.GetHead()->GetCount(), 4);
}

TEST_F(ChainsOffsetTest, OffsetsOfNeighboursAreJoined)
{
    // Two squares 2 apart offset by 2: the offsets overlap in the gap and become one loop.
    AddRect(0, 0, 10, 10);
    AddRect(12, 0, 22, 10);
    Chains_Offset(input, false, 2.0, output);
    ASSERT_EQ(output.GetCount(), 1);
    CGrElemTree* loop = output.GetHead();
    EXPECT_TRUE(IsClosedLoop(*loop));
    CVector lo, hi;
    Chain_Box_New(*loop, &lo, &hi, nullptr);
    ExpectNear(lo, CVector(-2, -2, 0), 1e-6);
    ExpectNear(hi, CVector(24, 12, 0), 1e-6);
    EXPECT_GT(Clearance(), 2.0 - 0.0005);
}

TEST_F(ChainsOffsetTest, OpenChainAndVanishedOffsets)
{
    CGrElemTree* line = new CGrElemTree();
    line->AddTail(Seg(0, 0, 10, 0));
    input.AddTail(line);
    Chains_Offset(input, false, 1.0, output);
    ASSERT_EQ(output.GetCount(), 1);
    ASSERT_EQ(output.GetHead()->GetCount(), 1);
    ExpectNear(StartOf(output.GetHead()->GetHead()), CVector(0, -1, 0));
    ExpectNear(EndOf(output.GetHead()->GetHead()), CVector(10, -1, 0));
    DeleteListElems(output);
    DeleteListElems(input);

    // Inwards by more than half the square: nothing; a zero distance: nothing, and the input
    // is still deleted when asked.
    AddRect(0, 0, 10, 10);
    Chains_Offset(input, false, -6.0, output);
    EXPECT_TRUE(output.IsEmpty());
    input.AddTail(new CGrElemTree());  // an empty chain is passed over
    Chains_Offset(input, true, 0.0, output);
    EXPECT_TRUE(output.IsEmpty());
    EXPECT_TRUE(input.IsEmpty());
}

namespace {

// A dense run of points along the chain (splines by their own evaluation, 1000 per element).
std::vector<CVector> DenseSamples(const CGraphicElemList& l, int perElem = 1000)
{
    std::vector<CVector> out;
    for (POSITION pos = l.GetHeadPosition(); pos;) {
        CGeometrie* g = static_cast<CGeometrie*>(l.GetNext(pos));
        for (int i = 0; i <= perElem; ++i) {
            CVector p;
            g->GetPointAt(static_cast<double>(i) / perElem, &p);
            out.push_back(p);
        }
    }
    return out;
}

// Distance in XY from p to the polyline through the samples.
double DistToSamples(const CVector& p, const std::vector<CVector>& s)
{
    double best = 1e300;
    for (size_t i = 0; i + 1 < s.size(); ++i) {
        const double ux = s[i + 1].x - s[i].x, uy = s[i + 1].y - s[i].y;
        const double l2 = ux * ux + uy * uy;
        double t = l2 > 0 ? ((p.x - s[i].x) * ux + (p.y - s[i].y) * uy) / l2 : 0;
        t = std::fmax(0.0, std::fmin(1.0, t));
        best = std::fmin(best, std::hypot(p.x - s[i].x - t * ux, p.y - s[i].y - t * uy));
    }
    return best;
}

double SampledArea(const std::vector<CVector>& s)
{
    double a = 0;
    for (size_t i = 0; i + 1 < s.size(); ++i)
        a += s[i].x * s[i + 1].y - s[i + 1].x * s[i].y;
    return a / 2;
}

// A closed spline through points of r = 20 + 3 cos 3a, cut at the middle into two halves.
CGrElemTree* FlowerHalves()
{
    std::vector<CVector> pts;
    for (int i = 0; i <= 24; ++i) {
        const double a = i * 2 * GEOM_PI / 24, r = 20 + 3 * std::cos(3 * a);
        pts.emplace_back(r * std::cos(a), r * std::sin(a), 0);
    }
    auto* spline = new CSpline_type(pts.data(), static_cast<int>(pts.size()));
    CVector mid;
    spline->GetPointAt(0.5, &mid);
    CGeometrie* second = spline->SplitAtPoint(&mid, 0.0005);
    auto* t = new CGrElemTree();
    t->AddTail(spline);
    if (second)
        t->AddTail(second);
    return t;
}

}

TEST_F(ChainsOffsetTest, SplinesAreOffsetThroughArcsAndSegmentsWithinTheirTolerance)
{
    // A closed spline in two halves and an open S-shaped spline; both sides of the closed one.
    struct Case {
        bool closed;
        double d;
    } cases[] = {{true, 2.0}, {true, -2.0}, {false, 1.5}, {false, -1.5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.closed) + " " + std::to_string(c.d));
        CGrElemTree* chain;
        if (c.closed) {
            chain = FlowerHalves();
            ASSERT_EQ(chain->GetCount(), 2);
        } else {
            const CVector pts[] = {{0, 0, 0}, {10, 8, 0}, {20, 0, 0}, {30, -8, 0}, {40, 0, 0}};
            chain = new CGrElemTree();
            chain->AddTail(new CSpline_type(pts, 5));
        }
        input.AddTail(chain);
        const std::vector<CVector> source = DenseSamples(*chain);
        Chains_Offset(input, false, c.d, output);
        ASSERT_EQ(output.GetCount(), 1) << "one chain";
        CGrElemTree* off = output.GetHead();
        EXPECT_EQ(CountType(*off, 8), 0);
        EXPECT_EQ(IsClosedLoop(*off), c.closed);
        EXPECT_EQ(Chain_Is_Connected(nullptr, *off), 1);
        // Every point of the offset lies at |d| from the spline, within the 0.008 of the
        // approximation (and the sampling's few microns).
        const std::vector<CVector> result = DenseSamples(*off, 40);
        double lo = 1e300, hi = 0;
        for (const CVector& p : result) {
            const double dist = DistToSamples(p, source);
            lo = std::fmin(lo, dist);
            hi = std::fmax(hi, dist);
        }
        EXPECT_GT(lo, std::fabs(c.d) - 0.01);
        EXPECT_LT(hi, std::fabs(c.d) + 0.01);
        if (c.closed) {
            // Right of travel: the spline runs counter-clockwise, so +d grows the area.
            const double a0 = std::fabs(SampledArea(source)), a1 = std::fabs(SampledArea(result));
            EXPECT_EQ(a1 > a0, c.d > 0) << a0 << " " << a1;
            // The offset covers the whole spline: every spline point has the offset at |d|.
            for (size_t i = 0; i < source.size(); i += 97)
                EXPECT_NEAR(DistToSamples(source[i], result), std::fabs(c.d), 0.01) << i;
        } else {
            // Right of travel of a curve starting at the origin towards +X+Y: below it at the start.
            CVector s = StartOf(off->GetHead());
            if (StartOf(off->GetHead()).Dist(CVector(0, 0, 0)) > EndOf(off->GetTail()).Dist(CVector(0, 0, 0)))
                s = EndOf(off->GetTail());
            EXPECT_NEAR(s.Dist(CVector(0, 0, 0)), std::fabs(c.d), 0.01);
            EXPECT_EQ(s.y < 0, c.d > 0) << s.x << " " << s.y;
        }
        EXPECT_EQ(input.GetHead()->GetHead()->GetType(), 8) << "the input stays as it was";
        DeleteListElems(output);
        DeleteListElems(input);
    }
}

TEST_F(ChainTest, NormalizeLeavesSegmentsAndArcsOfSomeLength)
{
    CGrElemTree chain;
    const CVector pts[] = {{10, 0, 0}, {15, 5, 0}, {20, 0, 0}};
    chain.AddTail(Seg(0, 0, 10, 0));
    chain.AddTail(Seg(10, 0, 10.0001, 0));
    auto* spline = new CSpline_type(pts, 3);
    spline->GetAttributes().Set(3, 2, 1, nullptr);
    chain.AddTail(spline);
    const CVector corner[] = {{20, 0, 0}, {25, 0, 0}, {25, 5, 0}};
    chain.AddTail(new CPolyline_type(3, corner));
    std::vector<CVector> curve;
    {
        CGrElemTree only;
        only.AddTail(spline->Duplicate());
        curve = DenseSamples(only);
        only.DeleteAll();
    }
    const double length = 10 + spline->GetLength() + 10;
    Chain_Normalize(chain);
    EXPECT_EQ(Chain_Is_Connected(nullptr, chain), 1);
    EXPECT_EQ(CountType(chain, 8) + CountType(chain, 4), 0);
    EXPECT_NEAR(Chain_Elems_Length(chain), length, 0.05);
    int fromSpline = 0;
    for (POSITION pos = chain.GetHeadPosition(); pos;) {
        CGeometrie* g = static_cast<CGeometrie*>(chain.GetNext(pos));
        EXPECT_GE(g->GetLength(), 0.0005);
        if (g->GetAttributes().GetColor() == 3) {
            ++fromSpline;
            for (int i = 0; i <= 20; ++i) {
                CVector p;
                g->GetPointAt(i / 20.0, &p);
                EXPECT_LT(DistToSamples(p, curve), 0.008 + 1e-4);
            }
        }
    }
    EXPECT_GT(fromSpline, 0) << "the spline's pieces keep its attributes";
    EXPECT_EQ(CountType(chain, 2) + CountType(chain, 3), chain.GetCount());
    chain.DeleteAll();
}
