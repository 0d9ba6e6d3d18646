// Element machining times within the machine's limits, and the ramps at the start and the end
// of a pass.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "geometry/Polyline_type.h"
#include "milling/PathRamps.h"
#include "PathTestUtil.h"

using namespace path_test;

TEST(ElemMachiningTime, FeedsWithinTheMachinesLimits)
{
    MachMecaProperties meca;
    meca.rapid_feed = 5000;
    meca.max_feed_rate = 3000;
    meca.min_feed_rate = 10;
    meca.min_spindle = 100;
    meca.max_spindle = 20000;
    struct Case {
        const char* name;
        double feed;       // the feed record before the element
        double moveFeed;   // < 0: a segment; else a move with this feed
        int maxFeed;
        double minutes;
    };
    const Case cases[] = {
        {"rapid, never limited", 0, -1, 3000, 10.0 / 5000},
        {"work feed", 1000, -1, 3000, 10.0 / 1000},
        {"above the maximum", 4000, -1, 3000, 10.0 / 3000},
        {"no maximum", 4000, -1, 0, 10.0 / 4000},
        {"below the minimum", 2, -1, 3000, 10.0 / 10},
        {"a move at its own feed", 1000, 500, 3000, 10.0 / 500},
        {"a rapid move", 1000, 0, 3000, 10.0 / 5000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        meca.max_feed_rate = c.maxFeed;
        double feed = 0.0, spindle = 0.0;
        OwnedTree path;
        path.AddTail(Rec(TECH_FEED, c.feed));
        if (c.moveFeed < 0)
            path.AddTail(Seg(0, 0, 0, 10, 0, 0));
        else {
            CGoto_type* move = new CGoto_type(0, 10, 0, 0, c.moveFeed);
            move->SetStartPoint(0, 0, 0);
            path.AddTail(move);
        }
        double minutes = 0.0;
        for (POSITION pos = path.GetHeadPosition(); pos;)
            minutes += Elem_Machining_Time(meca, path.GetNext(pos), feed, spindle, 0);
        EXPECT_NEAR(minutes, c.minutes, 1e-12);
        // A move does not change the feed in force.
        EXPECT_EQ(feed, c.feed);
    }
}

TEST(ElemMachiningTime, RecordsAndFeedsPerRevolution)
{
    MachMecaProperties meca;
    meca.rapid_feed = 5000;
    meca.max_spindle = 3000;
    meca.min_spindle = 500;
    double feed = 0.1, spindle = 0.0;
    // Spindle records set the spindle within the machine's range; a cutting speed (negative)
    // is kept as it is.
    CTech_infos_type fast(TECH_SPINDLE_CW, 8000), slow(TECH_SPINDLE_CCW, 100);
    CTech_infos_type speed(TECH_SPINDLE_CW, -200), pause(TECH_PAUSE, 1.5), other(TECH_COOLANT, 7);
    EXPECT_EQ(Elem_Machining_Time(meca, &fast, feed, spindle, 1), 0.0);
    EXPECT_EQ(spindle, 3000);
    Elem_Machining_Time(meca, &slow, feed, spindle, 1);
    EXPECT_EQ(spindle, 500);
    EXPECT_EQ(Elem_Machining_Time(meca, &pause, feed, spindle, 1), 1.5);
    EXPECT_EQ(Elem_Machining_Time(meca, &other, feed, spindle, 1), 0.0);

    // 0.1 per revolution at 500 rev/min: 50 mm/min.
    CSegment_type facing(CVector(20, 0, 0), CVector(0, 0, 0));
    EXPECT_NEAR(Elem_Machining_Time(meca, &facing, feed, spindle, 1), 20.0 / 50.0, 1e-12);
    EXPECT_EQ(feed, 0.1);

    // A cutting speed of 200 m/min at X 10: 200 x 0.1 x 1000 / (2 pi 10) = 318.31 mm/min, on
    // either side of the axis.
    Elem_Machining_Time(meca, &speed, feed, spindle, 1);
    EXPECT_EQ(spindle, -200);
    for (double x : {10.0, -10.0}) {
        CSegment_type s(CVector(x, -5, 0), CVector(x, 5, 0));
        const double f = 200 * 0.1 * 1000 / (2 * M_PI * 10);
        EXPECT_NEAR(f, 318.31, 0.005);
        EXPECT_NEAR(Elem_Machining_Time(meca, &s, feed, spindle, 1), 10.0 / f, 1e-12);
    }
    // A move per revolution takes its own feed and gives the saved one back.
    CGoto_type move(0, 10, 5, 0, 0.2);
    Elem_Machining_Time(meca, &move, feed, spindle, 1);
    EXPECT_EQ(feed, 0.1);
}

namespace {

// Heights along an element at n + 1 points.
std::vector<double> Heights(CGeometrie& e, int n = 40)
{
    std::vector<double> z;
    for (int i = 0; i <= n; ++i) {
        CVector p(0, 0, 0);
        e.GetPointAt(static_cast<double>(i) / n, &p);
        z.push_back(p.z);
    }
    return z;
}

// Every contour element of the pass descends (or stays) from its start to its end, and each
// one starts where the previous one ended.
void ExpectMonotone(const CGraphicElemList& pass, double sign)
{
    CVector previous(0, 0, 0);
    bool first = true;
    for (CGeometrie* e : GeomElems(pass)) {
        if (!e->IsContourElement())
            continue;
        if (!first) {
            EXPECT_LT(previous.Dist(Elem_StartPoint(*e)), 1e-6);
        }
        first = false;
        previous = Elem_EndPoint(*e);
        const std::vector<double> z = Heights(*e);
        for (size_t i = 1; i < z.size(); ++i)
            EXPECT_LE(sign * (z[i] - z[i - 1]), 1e-9) << Describe(e);
    }
}

// A 100 long pass at level -5: a 30 long segment, a quarter circle 40 long, a 30 long segment.
void BuildPass(OwnedTree& pass)
{
    const double r = 80.0 / M_PI;
    pass.AddTail(Rec(TECH_FEED, 100));
    pass.AddTail(Seg(0, 0, -5, 30, 0, -5));
    pass.AddTail(NewArc(CVector(30, r, -5), r, -M_PI / 2, 0, 1));
    pass.AddTail(Seg(30 + r, r, -5, 30 + r, r + 30, -5));
}

// The smooth law of the ramps at a fraction of the stretch.
double SmoothStepAt(double u)
{
    return u * u * (3 - 2 * u);
}

// The heights of the ends of the pass's contour elements.
std::vector<double> EndHeights(const CGraphicElemList& pass)
{
    std::vector<double> z;
    for (CGeometrie* e : GeomElems(pass))
        if (e->IsContourElement())
            z.push_back(Elem_EndPoint(*e).z);
    return z;
}

void ExpectHeights(const CGraphicElemList& pass, const std::vector<double>& z)
{
    const std::vector<double> got = EndHeights(pass);
    ASSERT_EQ(got.size(), z.size());
    for (size_t i = 0; i < z.size(); ++i)
        EXPECT_NEAR(got[i], z[i], 1e-9) << "element " << i;
}

}  // namespace

TEST(PathRampStart, HalfThePassDescendsAndTheRestStaysThere)
{
    for (BYTE smooth : {0, 1}) {
        SCOPED_TRACE(static_cast<int>(smooth));
        IntersectionsScope intersections;
        OwnedTree pass;
        BuildPass(pass);
        CVector end(0, 0, 0);
        Path_Ramp_Start(pass, smooth, &end, "50%", 0.0, 5.0);
        // The first segment, the first 20 of the arc (a spline now) and the rest of the arc.
        EXPECT_EQ(CountElems(pass, 8), smooth ? 2 : 1);
        EXPECT_EQ(CountElems(pass, 3), 1);
        EXPECT_EQ(CountElems(pass, 2), smooth ? 1 : 2);
        EXPECT_NEAR(Elem_StartPoint(*GeomAt(pass, 1)).z, 0.0, 1e-9);
        // Down 5 over the first 50 (30 of them on the segment), then at -5.
        ExpectHeights(pass, {smooth ? -5.0 * SmoothStepAt(0.6) : -3.0, -5, -5, -5});
        ExpectMonotone(pass, 1.0);
        EXPECT_NEAR(end.z, -5.0, 1e-9);
        EXPECT_NEAR(end.DistXY(Elem_EndPoint(*GeomAt(pass, 2))), 0.0, 1e-6);
        // The arc's part keeps the arc's course in plan.
        CGeometrie* spline = GeomAt(pass, 2);
        const double r = 80.0 / M_PI;
        for (int i = 0; i <= 10; ++i) {
            CVector p(0, 0, 0);
            spline->GetPointAt(i / 10.0, &p);
            EXPECT_NEAR(p.DistXY(CVector(30, r, 0)), r, 1e-3);
        }
        EXPECT_TRUE(IndexMatches(pass));
    }
}

TEST(PathRampStart, ALengthBeyondThePassIsThePass)
{
    OwnedTree pass;
    pass.AddTail(Seg(0, 0, -5, 10, 0, -5));
    pass.AddTail(Seg(10, 0, -5, 20, 0, -5));
    CVector end(0, 0, 0);
    Path_Ramp_Start(pass, 0, &end, "40", 0.0, 5.0);
    EXPECT_EQ(Describe(pass), "S(0,0,0)-(10,0,-2.5) S(10,0,-2.5)-(20,0,-5)");
    EXPECT_NEAR(end.Dist(CVector(20, 0, -5)), 0.0, 1e-9);
    // A pass without length is left alone.
    OwnedTree dot;
    dot.AddTail(Seg(1, 1, -5, 1, 1, -5));
    Path_Ramp_Start(dot, 0, nullptr, "50%", 0.0, 5.0);
    EXPECT_EQ(Describe(dot), "S(1,1,-5)-(1,1,-5)");
}

TEST(PathRampEnd, InclinesTheLastStretch)
{
    IntersectionsScope intersections;
    // Longer than the pass: the whole pass climbs from the level of its end.
    OwnedTree pass;
    BuildPass(pass);
    Path_Ramp_End(pass, 0, 1000.0, 5.0);
    EXPECT_NEAR(Elem_StartPoint(*GeomAt(pass, 1)).z, -5.0, 1e-9);
    ExpectHeights(pass, {-2, 2, 5});
    EXPECT_EQ(CountElems(pass, 8), 1);
    ExpectMonotone(pass, -1.0);

    // The last 45: the arc is cut 25 from its start, the second segment climbs 30 x 10/45.
    OwnedTree part;
    BuildPass(part);
    Path_Ramp_End(part, 1, 45.0, 5.0);
    ExpectHeights(part, {-5, -5, -5 + 15.0 * 10.0 / 45.0, 5});
    // With splines set, the climbing segment is a spline too.
    EXPECT_EQ(CountElems(part, 8), 2);
    EXPECT_EQ(CountElems(part, 3), 1);
    ExpectMonotone(part, -1.0);
    EXPECT_TRUE(IndexMatches(part));
}
