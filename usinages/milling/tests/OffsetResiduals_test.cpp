// Clean uniform offsets of closed shapes where they once went wrong, against the polygon
// offset library: holes that an outward offset closes, arcs on their own circles.
#include <gtest/gtest.h>

#include <cstdlib>

#include "HostileShapes.h"

namespace {

using namespace hostile_shapes;

struct NetResult {
    int outer = 0, holes = 0;
    double area = 0.0;  // outer loops less holes
};

// The engine's offset of the shape by d (outwards for d > 0 whichever way it runs).
NetResult EngineNet(const Shape& shape, double d)
{
    OwnedTree source;
    random_shapes::BuildChain(shape, source);
    CVector bmin, bmax;
    const signed char sense = GetListRunBox(source, 0, source.GetCount(), &bmin, &bmax);
    CProfileList result;
    Chain_Offset_Uniform(result, 0, sense == 1 ? d : -d, PATH_NO_CORNER_LIMIT, source);
    NetResult r;
    for (POSITION pos = result.GetHeadPosition(); pos;) {
        CProfile* p = result.GetNext(pos);
        const double a = ChainSignedArea(*p) * sense;
        if (std::fabs(a) >= MIN_AREA)
            ++(a > 0 ? r.outer : r.holes);
        r.area += a;
        delete p;
    }
    return r;
}

NetResult LibraryNet(const Shape& shape, double d)
{
    OwnedTree source;
    random_shapes::BuildChain(shape, source);
    NetResult r;
    for (const ClipperLib::Path& p :
         clipper_ref::Offset(random_shapes::ChainRegion(source), d, FINE_ARC_TOL)) {
        const double a = ClipperLib::Area(p) / (clipper_ref::SCALE * clipper_ref::SCALE);
        if (std::fabs(a) >= MIN_AREA)
            ++(a > 0 ? r.outer : r.holes);
        r.area += a;
    }
    return r;
}

// A ring from radius ri to ro open on the right by a gap of width g, counter-clockwise: the
// outer arc in two halves, a segment in, the inner arc back in two halves, a segment out.
Shape CShape(double ri, double ro, double g)
{
    const double ao = std::asin(0.5 * g / ro), ai = std::asin(0.5 * g / ri);
    const CVector o(0, 0, 0);
    Shape s;
    // An arc side of the half angle given: its middle lies away from the centre, to the right
    // of the side's direction on the outer circle and to the left on the inner one.
    auto side = [&](const CVector& p, double r, double half, bool outer) {
        s.points.push_back(p);
        const double h = r * (1.0 - std::cos(half));
        s.bulge.push_back(outer ? -h : h);
    };
    const double ho = 0.5 * (M_PI - ao), hi = 0.5 * (M_PI - ai);
    side(PolarAt(o, ro, ao), ro, ho, true);
    side(PolarAt(o, ro, M_PI), ro, ho, true);
    s.points.push_back(PolarAt(o, ro, -ao));
    s.bulge.push_back(0.0);
    side(PolarAt(o, ri, -ai), ri, hi, false);
    side(PolarAt(o, ri, M_PI), ri, hi, false);
    s.points.push_back(PolarAt(o, ri, ai));
    s.bulge.push_back(0.0);
    return s;
}

Shape Reversed(Shape s)
{
    const size_t n = s.points.size();
    std::reverse(s.points.begin(), s.points.end());
    std::vector<double> b(n);
    for (size_t i = 0; i < n; ++i)
        b[i] = -s.bulge[(2 * n - 2 - i) % n];
    s.bulge = b;
    return s;
}

}  // namespace

TEST(OffsetResidualsTest, OutwardOffsetOfACShape)
{
    // A C whose opening closes under the offset: the outer loop and the hole the library
    // keeps; one whose opening stays open: one loop round the C, nothing filled. Drawn
    // either way round.
    IntersectionsScope intersections;
    struct Case {
        double ri, ro, gap, d;
    };
    // Closing (a hole) and just still open (none): caps 0.0203 apart at 0.011 and at 0.01.
    const Case cases[] = {{6, 10, 0.5, 0.3},      {6, 10, 0.5, 1.5},  {3, 5, 0.0203, 0.011},
                          {3, 5, 0.0203, 0.01},   {20, 30, 2.0, 1.2}, {20, 30, 2.0, 0.99},
                          {0.5, 1.0, 0.05, 0.02}, {0.5, 1.0, 0.05, 0.026}};
    for (const Case& c : cases)
        for (bool ccw : {true, false}) {
            SCOPED_TRACE(::testing::Message() << "C " << c.ri << "-" << c.ro << " gap " << c.gap
                                              << " d " << c.d << (ccw ? " ccw" : " cw"));
            const Shape s = ccw ? CShape(c.ri, c.ro, c.gap) : Reversed(CShape(c.ri, c.ro, c.gap));
            const NetResult lib = LibraryNet(s, c.d);
            const NetResult got = EngineNet(s, c.d);
            EXPECT_EQ(got.outer, lib.outer);
            // An opening left narrower than the tolerance may count as closed.
            if (std::fabs(c.gap - 2.0 * c.d) > 2.0 * GEOM_TOL) {
                EXPECT_EQ(got.holes, lib.holes);
            }
            EXPECT_NEAR(got.area, lib.area, 1e-3 * std::fabs(lib.area) + 1e-3);
        }
}

namespace {

// A counter-clockwise rectangle from (x, y) with every corner an arc of radius r.
Shape RoundedSquare(double x, double y, double w, double h, double r)
{
    Shape s;
    const double sag = -r * (1.0 - std::cos(M_PI / 4.0));  // outward: right of the travel
    const CVector c[4] = {CVector(x + w - r, y + r, 0), CVector(x + w - r, y + h - r, 0),
                          CVector(x + r, y + h - r, 0), CVector(x + r, y + r, 0)};
    for (int k = 0; k < 4; ++k) {
        const double a0 = -M_PI / 2 + k * M_PI / 2;
        s.points.push_back(PolarAt(c[k], r, a0));
        s.bulge.push_back(sag);
        s.points.push_back(PolarAt(c[k], r, a0 + M_PI / 2));
        s.bulge.push_back(0.0);
    }
    return s;
}

// A counter-clockwise circle as arcs between the given angles.
Shape CircleOfArcs(const CVector& c, double r, const std::vector<double>& angles)
{
    Shape s;
    for (size_t i = 0; i < angles.size(); ++i) {
        const double a0 = angles[i], a1 = i + 1 < angles.size() ? angles[i + 1] : angles[0] + 2 * M_PI;
        s.points.push_back(PolarAt(c, r, a0));
        s.bulge.push_back(-r * (1.0 - std::cos(0.5 * (a1 - a0))));
    }
    return s;
}

void ExpectSound(const Shape& s, double d)
{
    const Outcome o = CheckOffset(s, d);
    EXPECT_EQ(o.fault, "") << Describe(s);
}

}  // namespace

TEST(OffsetResidualsTest, TinyCornerArcs)
{
    // A 3.13 square with corner arcs of 1.75e-4, outwards and inwards.
    IntersectionsScope intersections;
    for (double d : {0.1, 0.01, -0.1, -1.0})
        for (double r : {1.75e-4, 1e-5, 4e-4}) {
            SCOPED_TRACE(::testing::Message() << "r " << r << " d " << d);
            ExpectSound(RoundedSquare(0, 0, 3.13, 3.13, r), d);
        }
}

TEST(OffsetResidualsTest, MicroArcOnACircle)
{
    // A circle of radius 0.785 holding one arc 3.5e-7 long.
    IntersectionsScope intersections;
    const double r = 0.785, t = 3.5e-7 / r;
    for (double d : {-0.39, 0.785, -0.1, 0.2})
        for (double at : {0.0, 1.0, 2.5}) {
            SCOPED_TRACE(::testing::Message() << "d " << d << " at " << at);
            ExpectSound(CircleOfArcs(CVector(3, -2, 0), r, {at, at + t, at + 2.0, at + 4.0}), d);
        }
}

TEST(OffsetResidualsTest, OutwardByAConcaveArcsRadius)
{
    // A rectangle with a half-circle notch of radius 2 in its top side, offset outwards by
    // 2 (the notch closes to a point) and around it.
    IntersectionsScope intersections;
    for (double d : {2.0, 1.9995, 2.0005, 1.0, 3.0}) {
        SCOPED_TRACE(::testing::Message() << "d " << d);
        Shape s = Polygon({CVector(0, 0, 0), CVector(20, 0, 0), CVector(20, 10, 0),
                           CVector(12, 10, 0), CVector(8, 10, 0), CVector(0, 10, 0)});
        s.bulge[3] = 2.0;  // from (12, 10) to (8, 10), its middle at (10, 8): into the part
        ExpectSound(s, d);
    }
}

TEST(OffsetResidualsTest, TinyFeaturesFarFromTheOrigin)
{
    // Steps of 1.1e-4 and 1.2e-4 on a rectangle at x = 1e5.
    IntersectionsScope intersections;
    for (double step : {1.1e-4, 1.2e-4, 2e-4})
        for (double d : {0.05, -0.05, 0.5, -1.0}) {
            SCOPED_TRACE(::testing::Message() << "step " << step << " d " << d);
            const double x = 1e5;
            ExpectSound(Polygon({CVector(x, 0, 0), CVector(x + 10, 0, 0), CVector(x + 10, 5, 0),
                                 CVector(x + 5, 5, 0), CVector(x + 5, 5 + step, 0),
                                 CVector(x, 5 + step, 0)}),
                        d);
        }
}

TEST(OffsetResidualsTest, OffsetByTheTolerance)
{
    // Offsets of exactly the tolerance and just around it: the loop itself (no slivers of no
    // area beside it).
    IntersectionsScope intersections;
    std::mt19937 rng(88002);
    for (int k = 0; k < 60; ++k) {
        const Shape s = k % 3 == 0 ? Star(rng, 5 + k) : k % 3 == 1 ? RoundedRectangle(rng, true) : Spikes(rng);
        for (double d : {0.0005, -0.0005, 0.0004, 0.0006, -0.0004, -0.0006}) {
            SCOPED_TRACE(::testing::Message() << "shape " << k << " d " << d);
            const Outcome o = CheckOffset(s, d);
            EXPECT_EQ(o.fault, "") << Describe(s);
            EXPECT_EQ(o.loops, 1);
        }
    }
}

TEST(OffsetResidualsTest, CombThroughItsNecks)
{
    // A comb of 50 teeth offset inwards by 0.5 where the bar or the teeth are 0.001 to 0.004
    // wider than twice that: the offset goes on through the necks as one loop, as the
    // library's does, with its area.
    IntersectionsScope intersections;
    struct Case {
        double w, g, bar;
    };
    for (const Case& k : {Case{1.5, 0.05, 1.001}, Case{1.5, 1.0, 1.002}, Case{3.0, 0.3, 1.0021}, Case{3.0, 2.0, 1.004},
                          Case{1.002, 0.3, 3.0}, Case{1.0011, 2.0, 3.0}}) {
        SCOPED_TRACE(::testing::Message() << "tooth " << k.w << " gap " << k.g << " bar " << k.bar);
        const Shape s = Comb(CVector(0, 0, 0), k.w, k.g, 5.0, k.bar);
        const Outcome o = CheckOffset(s, -0.5);
        const NetResult lib = LibraryNet(s, -0.5);
        ASSERT_EQ(lib.outer, 1);
        EXPECT_EQ(o.fault, "");
        EXPECT_EQ(o.loops, 1);
        EXPECT_NEAR(o.area, lib.area, 1e-3);
    }
}



TEST(OffsetResidualsTest, ArcsOfLargeRadius)
{
    // A 100 x 20 rectangle whose top side is an arc of chord 100 and radius 1 500 to 3e5,
    // bulging out or in, offset both ways by 0.0006 to 0.5: the loop, as the library's. At
    // 1e5 and beyond the outward offsets up to 0.003 left nothing (points 0.001 beyond the
    // arc's end counted as within its sweep, at its circle's distance), and at 0.005 the loop
    // came 0.00084 too near the corners.
    IntersectionsScope intersections;
    for (double R : {1500.0, 5e4, 1e5, 3e5})
        for (double side : {-1.0, 1.0})
            for (double d : {0.0006, 0.001, -0.001, 0.003, 0.005, -0.01, 0.5, -0.5}) {
                SCOPED_TRACE(::testing::Message() << "radius " << R << " side " << side << " d " << d);
                Shape s = Polygon({CVector(0, 0, 0), CVector(100, 0, 0), CVector(100, 20, 0), CVector(0, 20, 0)});
                s.bulge[2] = side * (R - std::sqrt(R * R - 50.0 * 50.0));
                const Outcome o = CheckOffset(s, d);
                EXPECT_EQ(o.fault, "");
                EXPECT_EQ(o.loops, 1);
            }
}


TEST(OffsetResidualsTest, RoundedCornersOffsetByAboutTheirRadius)
{
    // A rounded rectangle of 20 vertices (each corner 4 chords) offset inwards by about its
    // corners' radius: the chords' offsets fall together at the corner's centre and go, and
    // the sides' offsets stopped 0.00053 apart, so the whole loop was lost (3.397 x 10.922,
    // corners of 0.00386, at -0.0038662 and -0.00386). The sides now meet at their corner.
    IntersectionsScope intersections;
    for (double d : {-0.0038662, -0.00386, -0.0039, -0.0037})
        for (bool reversed : {false, true}) {
            SCOPED_TRACE(::testing::Message() << "d " << d << " reversed " << reversed);
            const Shape s = RoundedRectangle(CVector(0, 0, 0), 3.397194, 10.922411, 0.003860, 4, false);
            const Outcome o = CheckOffset(reversed ? Reversed(s) : s, d);
            EXPECT_EQ(o.fault, "");
            EXPECT_EQ(o.loops, 1);
        }
}

TEST(OffsetResidualsTest, RandomRoundedCornersOffsetByTheirRadius)
{
    // Rounded rectangles of 1 to 6 chords a corner, either way round, offset inwards by their
    // corners' radius to within 1 %: the loop, as the library's. Radii of a few times the
    // tolerance (2e-3 to 0.02) leave short pieces of the chords' offsets between the two sides
    // that continue neither (6 of 2 000 lost their loop); radii up to 0.3 of the rectangle
    // besides. MIVO_OFFSET_SHAPES=10000 makes 10 times as many.
    IntersectionsScope intersections;
    std::mt19937 rng(88003);
    const char* scale = std::getenv("MIVO_OFFSET_SHAPES");
    const int count = scale ? std::max(1, static_cast<int>(2000 * std::atof(scale) / 1000.0)) : 2000;
    int failures = 0;
    for (int k = 0; k < count; ++k) {
        const double wx = Uniform(rng, 1, 80), wy = Uniform(rng, 1, 80);
        const double r = k % 2 ? LogUniform(rng, 2e-3, 0.02) : std::min(wx, wy) * LogUniform(rng, 1e-4, 0.3);
        const int chords = 1 + static_cast<int>(Uniform(rng, 0, 6));
        const CVector o(Uniform(rng, -50, 50), Uniform(rng, -50, 50), 0);
        const double d = -r * Uniform(rng, 0.99, 1.01);
        const Shape s = MaybeReversed(rng, RoundedRectangle(o, wx, wy, r, chords, k % 5 == 0));
        const Outcome got = CheckOffset(s, d);
        if ((!got.fault.empty() || got.loops != 1) && ++failures <= 5)
            ADD_FAILURE() << "seed 88003 shape " << k << " " << wx << " x " << wy << " r " << r
                          << " chords " << chords << " d " << d << ": loops " << got.loops << " "
                          << got.fault << "\n  " << Describe(s);
    }
    EXPECT_EQ(failures, 0) << "of " << count;
}
