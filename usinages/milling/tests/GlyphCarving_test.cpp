// Every Latin-1 glyph of the DejaVu faces: its medial axis (no region skipped, one connected
// graph per nest, points in the material with their clearances) and its V-carving through the
// dispatcher (continuous, from and back to the approach height, never into a wall).
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <numeric>
#include <utility>
#include <vector>

#include <polyclipping/clipper.hpp>

#include "ChainTestUtil.h"
#include "GlyphOutlines.h"
#include "MedialTestUtil.h"
#include "VCarveRig.h"
#include "geometry/Goto_type.h"
#include "geometry/Polyline_type.h"
#include "milling/MedialAxis.h"

using namespace milling_fixture;
using namespace medial_test;
using namespace glyph_test;

namespace {

// The nest of a point: the innermost contour of even depth (an outer contour) around it, -1
// when none.
int NestOf(const std::vector<CContourSample>& cs, const std::vector<int>& depth, double x, double y)
{
    int best = -1;
    // Depths 0, 2, 4 are outer contours and odd depths are holes, so a point in an island standing
    // in a hole lies in contours of depth 0 and 2, and the deeper one wins.
    for (size_t i = 0; i < cs.size(); ++i)
        if (depth[i] % 2 == 0 && InContour(cs[i], x, y) && (best < 0 || depth[i] > depth[static_cast<size_t>(best)]))
            best = static_cast<int>(i);
    return best;
}

// Disjoint sets over the indices 0 to n-1, each its own root at first. Two indices belong to the
// same component exactly when Find gives the same root.
struct Components {
    std::vector<int> parent;
    explicit Components(size_t n) : parent(n) { std::iota(parent.begin(), parent.end(), 0); }
    // The assignment on the way back hangs each visited index directly on the root, which keeps
    // later lookups short.
    int Find(int i) { return parent[static_cast<size_t>(i)] == i ? i : parent[static_cast<size_t>(i)] = Find(parent[static_cast<size_t>(i)]); }
    void Join(int a, int b) { parent[static_cast<size_t>(Find(a))] = Find(b); }
};

// Rounds to a grid of 1e-7 so that chain ends computed separately can serve as equal map keys: x =
// 1.25 gives 12500000. Ends further apart than one grid step never share a key.
std::pair<long long, long long> Key(const CMedialPoint& p)
{
    return {std::llround(p.x * 1e7), std::llround(p.y * 1e7)};
}

// The region of the contours as a font fills it (non-zero winding), as contours.
std::vector<CContourSample> Filled(const std::vector<CContourSample>& cs)
{
    // Clipper works on integers, so coordinates are scaled to steps of 1e-6 and divided by the
    // same factor on the way out.
    const double k = 1e6;
    ClipperLib::Paths in;
    for (const CContourSample& c : cs) {
        ClipperLib::Path p;
        for (const CVector& q : c)
            p.emplace_back(std::llround(q.x * k), std::llround(q.y * k));
        in.push_back(p);
    }
    ClipperLib::Clipper clip;
    clip.AddPaths(in, ClipperLib::ptSubject, true);
    ClipperLib::Paths out;
    // Non-zero filling merges overlapping pieces wound the same way, where even-odd would turn
    // their overlap into a hole. A counter wound against its outer contour sums to zero and stays
    // open.
    clip.Execute(ClipperLib::ctUnion, out, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
    std::vector<CContourSample> result;
    for (const ClipperLib::Path& p : out) {
        CContourSample c;
        for (const ClipperLib::IntPoint& q : p)
            c.push_back(CVector(q.X / k, q.Y / k, 0));
        result.push_back(c);
    }
    return result;
}

struct GlyphCarve : ::testing::Test, vcarve_rig::VCarveRun {};

}  // namespace

// One fixture object serves all the glyphs. A failed ASSERT ends the whole run, while a failed
// EXPECT is reported under the traced face and code and the loop goes on.
TEST_F(GlyphCarve, EveryLatin1GlyphOfEveryDejaVuFace)
{
    const auto start = std::chrono::steady_clock::now();
    int glyphs = 0;
    for (const std::string& face : DejaVuFaces()) {
        GlyphReader reader(DejaVuPath(face), 20.0, 0.005);
        ASSERT_TRUE(reader.Ok()) << face;
        for (unsigned code : Latin1Codes()) {
            const std::vector<CContourSample> cs = reader.Outline(code);
            // A character without contours, such as a space, has nothing to carve and is not
            // counted.
            if (cs.empty())
                continue;
            ++glyphs;
            const std::string what = face + " U+" + std::to_string(code);
            SCOPED_TRACE(what);
            // The medial axis: built, in the material, with its clearances.
            std::vector<CMedialChain> chains;
            ASSERT_TRUE(Compute_Medial_Chains(cs, chains));
            const OutlineGrid grid(cs);
            double worst = 0;
            int outside = 0;
            for (const CMedialChain& ch : chains)
                for (const CMedialPointList& l : ch)
                    for (const CMedialPoint& p : l) {
                        const double d = grid.Distance(p.x, p.y);
                        worst = std::max(worst, std::fabs(d - p.r));
                        // Points within 1e-6 of the outline are not asked for their side, since
                        // rounding could put them on either.
                        if (d > 1e-6 && !grid.Inside(p.x, p.y))
                            ++outside;
                    }
            EXPECT_LT(worst, 0.001);
            EXPECT_EQ(outside, 0);
            // One connected graph of kept edges per nest.
            std::vector<int> depth(cs.size(), 0);
            // A contour's depth is the number of other contours that hold its first point: a disc
            // inside the hole of a ring has depth 2.
            for (size_t i = 0; i < cs.size(); ++i)
                for (size_t j = 0; j < cs.size(); ++j)
                    depth[i] += j != i && InContour(cs[j], cs[i][0].x, cs[i][0].y);
            Components comp(chains.size());
            std::map<std::pair<long long, long long>, int> ends;
            std::vector<int> nest(chains.size(), -1);
            for (size_t k = 0; k < chains.size(); ++k) {
                // The point of largest clearance decides the chain's nest: it lies furthest from
                // the outline, where the containment test is least sensitive to rounding.
                const CMedialPoint* deepest = nullptr;
                for (const CMedialPointList& l : chains[k]) {
                    if (l.empty())
                        continue;
                    for (const CMedialPoint* e : {&l.front(), &l.back()}) {
                        // emplace keeps the entry already there, so the first chain to reach an
                        // end owns it. If chains 0, 3 and 5 meet at one point, 3 and 5 are both
                        // joined to 0; for a new end the chain joins itself, which changes
                        // nothing.
                        auto it = ends.emplace(Key(*e), static_cast<int>(k)).first;
                        comp.Join(static_cast<int>(k), it->second);
                    }
                    for (const CMedialPoint& p : l)
                        if (!deepest || p.r > deepest->r)
                            deepest = &p;
                }
                if (deepest)
                    nest[k] = NestOf(cs, depth, deepest->x, deepest->y);
            }
            for (size_t i = 0; i < cs.size(); ++i) {
                if (depth[i] % 2)
                    continue;
                // Chains of this nest counted by component root. Exactly one root is wanted: two
                // mean a broken graph, none means the region got no axis.
                std::map<int, int> parts;
                for (size_t k = 0; k < chains.size(); ++k)
                    if (nest[k] == static_cast<int>(i))
                        ++parts[comp.Find(static_cast<int>(k))];
                EXPECT_EQ(parts.size(), 1u) << "nest " << i;
            }

            // The walls: the boundary of the glyph's region as filled (non-zero winding), the
            // overlapping pieces of a composite glyph (a cedilla on its letter) joined.
            const OutlineGrid walls(Filled(cs));

            // The V-carving through the dispatcher.
            SetContours(cs);
            ASSERT_EQ(RunStrategy(16, 0.0, 20.0), 1);
            const double approach = cycle->plunge_z;
            const vcarve_rig::PathRun run = vcarve_rig::WalkPath(*op->path);
            EXPECT_GT(run.moves, 0);
            EXPECT_EQ(run.gaps, 0);
            EXPECT_NEAR(run.start.z, approach, 1e-9);
            EXPECT_NEAR(run.end.z, approach, 1e-9);
            int cutWalls = 0;
            for (POSITION pos = op->path->GetHeadPosition(); pos;) {
                CGraphicElem* e = op->path->GetNext(pos);
                if (e->GetType() != 4)
                    continue;
                auto* poly = static_cast<CPolyline_type*>(e);
                for (UINT i = 0; i < poly->GetCount(); ++i) {
                    const CVector q = poly->GetPoint(i);
                    // Depth below z = 0 is compared directly with the distance to the nearest
                    // wall, a slope of one to one: at z = -1.5 a point 1.5 from the wall passes
                    // and one 1.4 away is counted.
                    cutWalls += -q.z > walls.Distance(q.x, q.y) + 0.001;
                }
            }
            EXPECT_EQ(cutWalls, 0);
        }
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%d glyphs in %.1f s\n", glyphs, seconds);
    // Guards against passing on nothing: with no faces or only empty outlines, every check above
    // would be skipped.
    EXPECT_GT(glyphs, 1000);
}
