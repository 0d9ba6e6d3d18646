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
#include "RandomShapes.h"

namespace {

using namespace random_shapes;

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
    const ClipperLib::Paths lib = clipper_ref::Offset(ChainRegion(source), d, LIBRARY_ARC_TOLERANCE);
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


// Shapes of the random sweep whose neighbouring arcs cross right beside a sharp corner, so
// that the chain closes a small loop there with the corner as its tip: outwards at a spike
// (the tip sticks out past the crossing) and inwards at a notch. The offset must keep the
// distance from the whole loop and come back as one closed loop with the library's area.
TEST(OffsetUniformTest, LoopBesideASharpCorner)
{
    IntersectionsScope intersections;
    struct Case {
        const char* name;
        double distance;  // outwards for d > 0
        std::vector<CVector> points;
        std::vector<double> bulge;
    };
    const Case cases[] = {
        {"spike of two arcs, five sides, outwards",
         10.991233016807053,
         {CVector(24.474210577152643, -6.5183173023964009, 0),
          CVector(-4.2565483848238799, -6.0493421851249938, 0),
          CVector(9.208565631785552, 13.5301875779907, 0),
          CVector(23.173977112636834, 13.502096393703905, 0),
          CVector(37.156536152208673, 2.5033211251881426, 0)},
         {0, -6.7745605663531734, 0, -1.5776928341496843, 0}},
        {"spike of a segment and an arc, five sides, outwards",
         3.7166499463535718,
         {CVector(44.265793295380576, -61.35490003875509, 0),
          CVector(2.9438760333938738, -40.102279078782146, 0),
          CVector(-10.75220111478626, -7.5100811935318781, 0),
          CVector(24.397601888728854, -13.335631427993086, 0),
          CVector(66.029994133106698, -35.433957598774747, 0)},
         {0, 0, -10.539388491180745, 0, 6.6886808519148753}},
        {"notch of two arcs, eighteen sides, inwards",
         -3.8273053482657513,
         {CVector(-21.933024005577614, 23.018532385902127, 0),
          CVector(-16.587282113792234, 10.127320204805773, 0),
          CVector(-30.571202972784072, 15.202677006675488, 0),
          CVector(-34.417851101624791, 4.8599631791268223, 0),
          CVector(-41.745879991285314, 20.525634330683381, 0),
          CVector(-53.478662923948832, 3.8907532373418867, 0),
          CVector(-51.249243592677828, 20.711788058591853, 0),
          CVector(-64.037571147312889, 21.045275313376543, 0),
          CVector(-47.975966042750848, 30.106157991862492, 0),
          CVector(-61.736651077723721, 40.149851496946681, 0),
          CVector(-50.817496615675978, 41.689542933358759, 0),
          CVector(-53.823583871404651, 55.953374472278583, 0),
          CVector(-43.921778052284608, 47.805124463771286, 0),
          CVector(-33.953776103839942, 57.585893185942609, 0),
          CVector(-34.920191567210594, 37.858007087123944, 0),
          CVector(-15.766550044544275, 46.678257157099864, 0),
          CVector(-28.740310359067148, 34.075635042763004, 0),
          CVector(-15.417940288028785, 29.036877320267507, 0)},
         {0, -2.1496023882540891, 2.6416647389875334, -4.7940174281031682, -1.0803974002634475,
          2.8160960303294966, 0, 0, 0, 0, -1.0932449824196357, 0, 2.1607916386150445, 0,
          -3.8054522933190831, 2.3369703040606877, 2.5794668345575049, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Shape shape;
        shape.points = c.points;
        shape.bulge = c.bulge;
        OwnedTree chain;
        BuildChain(shape, chain);
        // The fixture holds the loop: one pair of neighbours crosses beside its corner.
        const std::vector<CGeometrie*> sides = GeomElems(chain);
        int loops = 0;
        for (size_t i = 0; i < sides.size(); ++i) {
            CVector x(0, 0, 0);
            loops += CrossBesideCorner(*sides[i], *sides[(i + 1) % sides.size()], &x) ? 1 : 0;
        }
        ASSERT_EQ(loops, 1);
        Worst worst;
        CheckOffset(shape, c.distance, worst);
        EXPECT_EQ(worst.loopsDiffer, 0);
    }
}
