// Clean uniform offsets of random polygons, some with arcs as sides, measured against the
// source and against the polygon offset library.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "contours/ChainContain.h"
#include "contours/Profile.h"
#include "geometry/Arc_type.h"
#include "geometry/ElemJoin.h"
#include "geometry/Intersect.h"
#include "milling/OffsetTrim.h"
#include "milling/PathContext.h"
#include "ChainTestUtil.h"
#include "ClipperRef.h"

namespace {

// Chord tolerance of the arcs handed to the library, and its own arc tolerance.
constexpr double DISCRETE_TOLERANCE = 1e-4;
constexpr double LIBRARY_ARC_TOLERANCE = 1e-4;

struct Shape {
    std::vector<CVector> points;
    // Per side: 0 for a segment, else the signed height of the arc's middle over the chord
    // (to the left of the side's direction).
    std::vector<double> bulge;
    bool convex = false;
};

void BuildChain(const Shape& s, CGrElemTree& chain)
{
    const size_t n = s.points.size();
    for (size_t i = 0; i < n; ++i) {
        const CVector a = s.points[i], b = s.points[(i + 1) % n];
        if (s.bulge[i] == 0.0) {
            chain.AddTail(new CSegment_type(a, b));
            continue;
        }
        const CVector d = b - a;
        CVector left(-d.y, d.x, 0);
        left.SetLength(s.bulge[i]);
        chain.AddTail(new CArc_type(a, (a + b) * 0.5 + left, b));
    }
}

double Cross(const CVector& a, const CVector& b, const CVector& c)
{
    return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

bool SegmentsCross(const CVector& a, const CVector& b, const CVector& c, const CVector& d)
{
    const double d1 = Cross(c, d, a), d2 = Cross(c, d, b);
    const double d3 = Cross(a, b, c), d4 = Cross(a, b, d);
    return ((d1 > 0) != (d2 > 0)) && ((d3 > 0) != (d4 > 0));
}

// Two sides meet somewhere else than at the corner they share (neighbours) or at all
// (others): their exact crossings, on both sides within the tolerance.
bool SidesMeet(CGeometrie& a, CGeometrie& b, bool neighbours, bool closing)
{
    CVector* pts = nullptr;
    const int count = Elem_Intersect(a, b, &pts);
    // The crossings live in the shared intersection array: copied before other queries.
    const std::vector<CVector> crossings(pts, pts + std::max(count, 0));
    // Neighbours i, i + 1 share the end of a; the last and the first side the start of a.
    const CVector shared = closing ? Elem_StartPoint(a) : Elem_EndPoint(a);
    for (CVector q : crossings) {
        if (neighbours && q.Dist(shared) < GEOM_TOL)
            continue;
        if (a.IsPointOn(&q, 1, GEOM_TOL) && b.IsPointOn(&q, 1, GEOM_TOL))
            return true;
    }
    return false;
}

// No two sides of the chain, followed by 16 chords each, cross, and no two sides meet except
// neighbours at their shared corner. The chords alone miss neighbours that cross right beside
// their corner (two arcs leaving a sharp corner that close a small loop). Such a chain is no
// simple shape, and the library's offset of it (its fill rule meets the loop's reversed
// offset) encloses less even than its offset of the shape with the loop cut off.
bool IsSimple(const CGrElemTree& chain)
{
    const std::vector<CGeometrie*> elems = GeomElems(chain);
    std::vector<std::vector<CVector>> sides;
    for (CGeometrie* e : elems) {
        std::vector<CVector> p;
        for (int i = 0; i <= 16; ++i) {
            CVector q(0, 0, 0);
            e->GetPointAt(i / 16.0, &q);
            p.push_back(q);
        }
        sides.push_back(p);
    }
    const size_t n = sides.size();
    for (size_t i = 0; i < n; ++i)
        for (size_t j = i + 1; j < n; ++j) {
            for (size_t a = 0; a + 1 < sides[i].size(); ++a)
                for (size_t b = 0; b + 1 < sides[j].size(); ++b) {
                    const bool neighbours = (j == i + 1 && a + 2 == sides[i].size() && b == 0)
                        || (i == 0 && j == n - 1 && a == 0 && b + 2 == sides[j].size());
                    if (!neighbours
                        && SegmentsCross(sides[i][a], sides[i][a + 1], sides[j][b],
                                         sides[j][b + 1]))
                        return false;
                }
            const bool closing = i == 0 && j == n - 1;
            if (SidesMeet(*elems[i], *elems[j], j == i + 1 || closing, closing && j != i + 1))
                return false;
        }
    return true;
}

// Every joint turns by at least minTurn and at most pi - 0.05 (no needle spikes), and every
// side is at least 0.5 long, so that every outer corner of an offset by the distances of the
// test gets its rounding arc.
bool TurnsAreClear(const CGrElemTree& chain, double minTurn)
{
    const std::vector<CGeometrie*> e = GeomElems(chain);
    for (size_t i = 0; i < e.size(); ++i) {
        double angle = 0.0;
        e[i]->GetTurnDirection(*e[(i + 1) % e.size()], &angle);
        if (angle < minTurn || angle > M_PI - 0.05 || e[i]->GetLength() < 0.5)
            return false;
    }
    return true;
}

// The smallest turn whose rounding arc of radius d passes the chord (0.1) and sagitta (0.02)
// limits, with a margin.
double MinTurnFor(double d)
{
    const double bySagitta = 2.0 * std::acos(1.0 - 0.025 / d);
    const double byChord = 2.0 * std::asin(std::min(1.0, 0.06 / d));
    return std::max(bySagitta, byChord);
}

// A random shape: a convex polygon on an ellipse, or a star polygon (radius varying from
// vertex to vertex), with some sides made arcs, counter-clockwise or not.
Shape RandomShape(std::mt19937& rng, double minTurn)
{
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (;;) {
        Shape s;
        s.convex = unit(rng) < 0.35;
        const double r = 15.0 + 35.0 * unit(rng);
        const CVector c(-40 + 80 * unit(rng), -40 + 80 * unit(rng), 0);
        if (s.convex) {
            const int maxN = std::max(3, std::min(14, static_cast<int>(2 * M_PI / minTurn)));
            const int n = 3 + static_cast<int>(unit(rng) * (maxN - 2));
            const double aspect = 0.4 + 0.6 * unit(rng);
            for (int i = 0; i < n; ++i) {
                const double t = (i + 0.6 * (unit(rng) - 0.5)) * 2.0 * M_PI / n;
                s.points.emplace_back(c.x + r * std::cos(t), c.y + aspect * r * std::sin(t), 0.0);
            }
        } else {
            const int n = 5 + static_cast<int>(unit(rng) * 20);
            const bool alternate = unit(rng) < 0.6;
            for (int i = 0; i < n; ++i) {
                const double t = (i + 0.5 * (unit(rng) - 0.5)) * 2.0 * M_PI / n;
                const double rr = alternate ? (i % 2 ? r * (0.25 + 0.35 * unit(rng))
                                                     : r * (0.75 + 0.25 * unit(rng)))
                                            : r * (0.3 + 0.7 * unit(rng));
                s.points.emplace_back(c.x + rr * std::cos(t), c.y + rr * std::sin(t), 0.0);
            }
        }
        const size_t n = s.points.size();
        const bool arcs = unit(rng) < 0.5;
        for (size_t i = 0; i < n; ++i) {
            const double chord = s.points[i].Dist(s.points[(i + 1) % n]);
            double b = 0.0;
            if (arcs && unit(rng) < 0.5) {
                // Convex shapes bulge outwards only (to the right of a counter-clockwise side).
                b = chord * (0.05 + 0.25 * unit(rng));
                if (s.convex || unit(rng) < 0.5)
                    b = -b;
            }
            s.bulge.push_back(b);
        }
        if (unit(rng) < 0.5) {
            // Clockwise: the points in reverse order, each side's bulge with it.
            std::reverse(s.points.begin(), s.points.end());
            std::vector<double> b(n);
            for (size_t i = 0; i < n; ++i)
                b[i] = -s.bulge[(2 * n - 2 - i) % n];
            s.bulge = b;
        }
        OwnedTree chain;
        BuildChain(s, chain);
        if (TurnsAreClear(chain, minTurn) && IsSimple(chain))
            return s;
    }
}

struct Worst {
    double absolute = 0.0;
    double relative = 0.0;
    int loopsDiffer = 0;
};

// Offsets the shape by d (outwards for d > 0), checks every result element against the
// source and the enclosed area against the library's.
void CheckOffset(const Shape& shape, double d, Worst& worst)
{
    OwnedTree source;
    BuildChain(shape, source);
    CVector min, max;
    const signed char sense = GetListRunBox(source, 0, source.GetCount(), &min, &max);
    ASSERT_NE(sense, 0);
    // Right of travel is outside for a counter-clockwise loop.
    const double signedD = sense == 1 ? d : -d;
    CProfileList result;
    Chain_Offset_Uniform(result, 0, signedD, PATH_NO_CORNER_LIMIT, source);

    double area = 0.0, outline = 0.0;
    for (POSITION pos = result.GetHeadPosition(); pos;) {
        CProfile* p = result.GetNext(pos);
        EXPECT_EQ(p->IsOpen(), 0);
        EXPECT_TRUE(ChainIsConnected(*p, true, GEOM_TOL));
        EXPECT_EQ(p->m_IndexTag, 0);
        area += ChainSignedArea(*p) * sense;
        for (CGeometrie* e : GeomElems(*p)) {
            outline += e->GetLength();
            // Joining segments stand for rounding arcs of sagitta below 0.02.
            const double below = e->GetMark() == 1 ? 0.02 : GEOM_TOL;
            for (int i = 0; i <= 10; ++i) {
                CVector q(0, 0, 0);
                e->GetPointAt(i / 10.0, &q);
                const double dist = DistanceToChain(q, source);
                EXPECT_GE(dist, std::fabs(d) - below) << "gouge at " << q.x << " " << q.y;
                EXPECT_LE(dist, std::fabs(d) + GEOM_TOL) << "off at " << q.x << " " << q.y;
                if (shape.convex && d < 0) {
                    EXPECT_TRUE(Chain_Contains_Point(source, q)) << q.x << " " << q.y;
                }
            }
        }
    }
    const ClipperLib::Paths lib = clipper_ref::Offset(
        clipper_ref::ChainPath(source, DISCRETE_TOLERANCE), d, LIBRARY_ARC_TOLERANCE);
    const double libArea = clipper_ref::Area(lib);
    double libOutline = 0.0;
    for (const ClipperLib::Path& p : lib)
        for (size_t i = 0; i < p.size(); ++i) {
            const ClipperLib::IntPoint& a = p[i];
            const ClipperLib::IntPoint& b = p[(i + 1) % p.size()];
            libOutline += std::hypot(double(a.X - b.X), double(a.Y - b.Y)) / clipper_ref::SCALE;
        }
    // Both follow the same outline within their tolerances (0.0005 here, the chord and arc
    // tolerances and the integer grid there).
    const double tol = (GEOM_TOL + 2 * DISCRETE_TOLERANCE + LIBRARY_ARC_TOLERANCE)
            * std::max(outline, libOutline)
        + 1e-6;
    EXPECT_NEAR(area, libArea, tol) << "loops " << result.GetCount() << " library " << lib.size();
    if (result.GetCount() != static_cast<int>(lib.size()))
        ++worst.loopsDiffer;
    const double diff = std::fabs(area - libArea);
    worst.absolute = std::max(worst.absolute, diff);
    if (libArea > 1.0)
        worst.relative = std::max(worst.relative, diff / libArea);
    for (POSITION pos = result.GetHeadPosition(); pos;)
        delete result.GetNext(pos);
}

}  // namespace

TEST(OffsetUniformTest, RandomPolygonsAgainstTheLibrary)
{
    IntersectionsScope intersections;
    // MIVO_OFFSET_SEED and MIVO_OFFSET_SHAPES widen the sweep for a deeper run by hand.
    const char* seed = std::getenv("MIVO_OFFSET_SEED");
    const char* shapes = std::getenv("MIVO_OFFSET_SHAPES");
    std::mt19937 rng(seed ? std::strtoul(seed, nullptr, 10) : 61110);
    const int count = shapes ? std::atoi(shapes) : 300;
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    Worst worst;
    for (int k = 0; k < count; ++k) {
        // One outward and one inward distance; the inward one up to where spikes and narrow
        // parts vanish, or the whole shape.
        const double out = 0.5 + 12.0 * unit(rng);
        const double in = 0.5 + 20.0 * unit(rng);
        const Shape shape = RandomShape(rng, MinTurnFor(std::min(out, in)));
        for (double d : {out, -in}) {
            SCOPED_TRACE(::testing::Message() << "shape " << k << " sides " << shape.points.size()
                                              << " convex " << shape.convex << " d " << d);
            CheckOffset(shape, d, worst);
        }
    }
    std::printf("largest area difference to the library: %.3g mm2 (relative %.3g); loop counts "
                "differ in %d offsets\n",
                worst.absolute, worst.relative, worst.loopsDiffer);
}

