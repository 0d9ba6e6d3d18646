// The raw outward offset of convex polygons against an independent polygon offset library.
#include <gtest/gtest.h>

#include <polyclipping/clipper.hpp>

#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

#include "geometry/Arc_type.h"
#include "geometry/DoubleArray.h"
#include "milling/ChainOffset.h"
#include "ChainTestUtil.h"
#include "ClipperRef.h"

namespace {

constexpr double ARC_TOLERANCE = 1e-4;    // mm

// A counter-clockwise convex polygon: points in order on a rotated ellipse, with no side
// shorter than 0.5 and no corner so flat that its rounding arc of radius d would fall under
// the sagitta limit 0.02 (with a margin), so that every corner gets its arc.
std::vector<CVector> RandomConvexPolygon(std::mt19937& rng, double d)
{
    std::uniform_int_distribution<int> count(3, 14);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const double minTurn = 2.0 * std::acos(1.0 - 0.025 / d);
    for (;;) {
        const int n = count(rng);
        const double r = 5.0 + 75.0 * unit(rng), aspect = 0.4 + 0.6 * unit(rng);
        const double rot = 2.0 * M_PI * unit(rng);
        const CVector c(-50 + 100 * unit(rng), -50 + 100 * unit(rng), 0);
        std::vector<CVector> p;
        for (int i = 0; i < n; ++i) {
            const double t = (i + 0.7 * (unit(rng) - 0.5)) * 2.0 * M_PI / n;
            const double x = r * std::cos(t), y = aspect * r * std::sin(t);
            p.emplace_back(c.x + x * std::cos(rot) - y * std::sin(rot),
                           c.y + x * std::sin(rot) + y * std::cos(rot), 0.0);
        }
        bool ok = true;
        for (int i = 0; i < n && ok; ++i) {
            const CVector a = p[(i + n - 1) % n], b = p[i], d = p[(i + 1) % n];
            const CVector u = b - a, v = d - b;
            const double turn = std::atan2(u.x * v.y - u.y * v.x, u.x * v.x + u.y * v.y);
            ok = turn > minTurn && v.LengthXY() > 0.5;
        }
        if (ok)
            return p;
    }
}

double Perimeter(const std::vector<CVector>& p)
{
    double s = 0.0;
    for (size_t i = 0; i < p.size(); ++i)
        s += p[i].Dist(p[(i + 1) % p.size()]);
    return s;
}

double PolygonArea(const std::vector<CVector>& p)
{
    double s = 0.0;
    for (size_t i = 0; i < p.size(); ++i) {
        const CVector& a = p[i];
        const CVector& b = p[(i + 1) % p.size()];
        s += 0.5 * (a.x * b.y - b.x * a.y);
    }
    return s;
}

// Area of the polygon offset by d (outwards for d > 0) by the polygon offset library, with
// round joins or with mitred ones (exact for the inner corners of an inward offset).
double LibraryOffsetArea(const std::vector<CVector>& p, double d,
                         ClipperLib::JoinType join = ClipperLib::jtRound, int* loops = nullptr)
{
    ClipperLib::Path path;
    for (const CVector& v : p)
        path.push_back(clipper_ref::ToInt(v));
    const ClipperLib::Paths result = clipper_ref::Offset(path, d, ARC_TOLERANCE, join, 1000.0);
    if (loops)
        *loops = static_cast<int>(result.size());
    return clipper_ref::Area(result);
}

}

TEST(OffsetClipperTest, RawOutwardOffsetOfConvexPolygons)
{
    IntersectionsScope intersections;
    std::mt19937 rng(20240611);
    std::uniform_real_distribution<double> distance(0.5, 10.0);
    double worstLibrary = 0.0, worstLibraryAbs = 0.0, worstExact = 0.0;
    for (int k = 0; k < 300; ++k) {
        const double d = distance(rng);
        const std::vector<CVector> poly = RandomConvexPolygon(rng, d);
        const int n = static_cast<int>(poly.size());
        SCOPED_TRACE(::testing::Message() << "polygon " << k << " n " << n << " d " << d);
        OwnedTree source, out;
        AddPolygon(source, poly, true);
        CDoubleArray dist = DistanceArray(n, d);
        Chain_Offset(source, &out, n, dist, 0, 2.0 * M_PI);

        // One closed chain of n sides and n corner arcs.
        ASSERT_EQ(out.GetCount(), 2 * n);
        EXPECT_EQ(CountType(out, 3), n);
        ASSERT_TRUE(ChainIsConnected(out, true, 1e-6));
        for (CGeometrie* e : GeomElems(out)) {
            if (e->GetType() == 3) {
                EXPECT_EQ(static_cast<CArc_type*>(e)->GetFilletMark(), 2);
                EXPECT_EQ(ArcSenseXY(*static_cast<CArc_type*>(e)), 1);
            }
            EXPECT_EQ(e->GetMark(), 0);
            // Every point of every element lies at the distance from the polygon.
            for (double t : {0.0, 0.25, 0.5, 0.75, 1.0}) {
                CVector q(0, 0, 0);
                e->GetPointAt(t, &q);
                EXPECT_NEAR(DistanceToChain(q, source), d, 0.0005);
            }
        }
        for (int i = 0; i < 2 * n; ++i)
            EXPECT_DOUBLE_EQ(dist.ElementAt(i), d);

        const double area = ChainSignedArea(out);
        const double exact = PolygonArea(poly) + Perimeter(poly) * d + M_PI * d * d;
        const double library = LibraryOffsetArea(poly, d);
        worstExact = std::max(worstExact, std::fabs(area - exact) / exact);
        worstLibrary = std::max(worstLibrary, std::fabs(area - library) / library);
        worstLibraryAbs = std::max(worstLibraryAbs, std::fabs(area - library));
        EXPECT_NEAR(area, exact, 1e-9 * exact);
        // The library follows each round join by chords within its arc tolerance, inside
        // the arc: it may lose at most that tolerance times the arc length (2 pi d), plus the
        // rounding of its integer points along the outline.
        const double outline = Perimeter(poly) + 2.0 * M_PI * d;
        EXPECT_NEAR(area, library, 1.2 * ARC_TOLERANCE * 2.0 * M_PI * d + outline / clipper_ref::SCALE);
    }
    std::printf("largest area difference to the library: %.3g mm2 (relative %.3g); to the "
                "exact area: relative %.3g\n",
                worstLibraryAbs, worstLibrary, worstExact);
}

namespace {

// Checks the raw inward offset of a counter-clockwise convex polygon: one closed chain of
// segments whose area is the library's mitred offset. False (nothing checked) when the
// polygon is too small for the distance.
bool ExpectInwardOffset(const std::vector<CVector>& poly, double d, double* worst)
{
    int loops = 0;
    const double library = LibraryOffsetArea(poly, -d, ClipperLib::jtMiter, &loops);
    if (loops != 1)
        return false;
    const int n = static_cast<int>(poly.size());
    OwnedTree source, out;
    AddPolygon(source, poly, true);
    CDoubleArray dist = DistanceArray(n, -d);
    Chain_Offset(source, &out, n, dist, 0, 2.0 * M_PI);
    EXPECT_GE(out.GetCount(), 3);
    EXPECT_LE(out.GetCount(), n);
    EXPECT_EQ(CountType(out, 2), out.GetCount());
    EXPECT_TRUE(ChainIsConnected(out, true, 1e-6));
    const double area = ChainSignedArea(out);
    EXPECT_NEAR(area, library, 1e-6 * library + 2.0 * Perimeter(poly) / clipper_ref::SCALE);
    if (worst)
        *worst = std::max(*worst, std::fabs(area - library));
    return true;
}

}

TEST(OffsetClipperTest, InwardOffsetClosesOverSwallowedSides)
{
    // Polygons with sides shorter than the offset needs, started at every vertex, so that
    // the swallowed side comes first, last or in between.
    IntersectionsScope intersections;
    struct Case {
        std::vector<CVector> poly;
        double d;
    };
    const Case cases[] = {
        {{{0, 0, 0}, {19, 0, 0}, {20, 1, 0}, {20, 20, 0}, {0, 20, 0}}, 3.0},
        {{{47.8589, 5.9604, 0}, {28.7070, 23.1781, 0}, {-46.6574, 8.6243, 0},
          {-27.4731, -23.6841, 0}},
         14.386607},
        {{{33.0847, -0.0359, 0}, {12.6474, 16.9237, 0}, {-32.6456, 2.9743, 0},
          {-32.4885, -3.4616, 0}, {3.7068, -18.1994, 0}},
         8.544146},
        {{{10.9186, 1.9076, 0}, {9.9962, 3.9318, 0}, {-0.7184, 8.7389, 0}, {-4.1593, 8.1292, 0},
          {-10.5893, 2.8246, 0}, {-10.8392, -2.1675, 0}, {-4.9407, -7.8567, 0},
          {2.9196, -8.4535, 0}, {9.0801, -5.1153, 0}},
         7.10333},
    };
    int index = 0;
    for (const Case& c : cases) {
        for (size_t first = 0; first < c.poly.size(); ++first) {
            SCOPED_TRACE(::testing::Message() << "case " << index << " from vertex " << first);
            std::vector<CVector> p(c.poly.begin() + first, c.poly.end());
            p.insert(p.end(), c.poly.begin(), c.poly.begin() + first);
            EXPECT_TRUE(ExpectInwardOffset(p, c.d, nullptr));
        }
        ++index;
    }
}

TEST(OffsetClipperTest, RawInwardOffsetOfConvexPolygons)
{
    IntersectionsScope intersections;
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::uniform_int_distribution<int> count(3, 14);
    double worst = 0.0;
    int checked = 0;
    for (int k = 0; k < 500; ++k) {
        // Points in order on an ellipse; the offset reaches up to half its smaller radius.
        const int n = count(rng);
        const double r = 10.0 + 50.0 * unit(rng), aspect = 0.4 + 0.6 * unit(rng);
        std::vector<CVector> poly;
        for (int i = 0; i < n; ++i) {
            const double t = (i + 0.8 * (unit(rng) - 0.5)) * 2.0 * M_PI / n;
            poly.emplace_back(r * std::cos(t), aspect * r * std::sin(t), 0.0);
        }
        const double d = 0.5 + unit(rng) * aspect * r * 0.5;
        SCOPED_TRACE(::testing::Message() << "polygon " << k << " n " << n << " d " << d);
        checked += ExpectInwardOffset(poly, d, &worst) ? 1 : 0;
    }
    EXPECT_GT(checked, 450);
    std::printf("largest inward area difference to the library: %.3g mm2 (%d polygons)\n",
                worst, checked);
}
