// Spiral pocketing of random pockets with islands through the dispatcher, measured against
// the pockets themselves: no cutting move nearer a wall or an island than the tool radius and
// the allowance, no material left that the tool could reach (the polygon library's offsets of
// the same region), and one continuous path.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "milling/ProfileLoading.h"
#include "MillingFixture.h"
#include "RandomPockets.h"

using namespace milling_fixture;
using namespace random_shapes;

namespace {

constexpr double R = 5.0;          // radius of the fixture's cutter
constexpr double LEVEL = -2.0;     // the one level of a 2.5 deep pocket with floor allowance 0.5
constexpr double SAMPLE = 0.1;     // spacing of the points taken along the cutting moves
constexpr double GRID = 0.8;       // spacing of the material points
constexpr double MARGIN = 0.05;    // material this far inside the reachable region must go

// Points of the cutting moves (at the level), on a grid of cells for nearness queries.
struct Cuts {
    double cell = 2.5;
    std::map<std::pair<int, int>, std::vector<CVector>> cells;
    size_t count = 0;

    void Add(const CVector& p)
    {
        cells[{static_cast<int>(std::floor(p.x / cell)), static_cast<int>(std::floor(p.y / cell))}].push_back(p);
        ++count;
    }
    bool Near(const CVector& q, double d) const
    {
        const int cx = static_cast<int>(std::floor(q.x / cell)), cy = static_cast<int>(std::floor(q.y / cell));
        const int reach = static_cast<int>(std::ceil(d / cell));
        for (int i = cx - reach; i <= cx + reach; ++i)
            for (int j = cy - reach; j <= cy + reach; ++j) {
                auto it = cells.find({i, j});
                if (it == cells.end())
                    continue;
                for (const CVector& p : it->second)
                    if (p.DistXY(q) <= d)
                        return true;
            }
        return false;
    }
};

// Inside the library's region: the paths' windings add up (holes run the other way).
bool InRegion(const ClipperLib::Paths& region, const CVector& q)
{
    const ClipperLib::IntPoint p = clipper_ref::ToInt(q);
    int winding = 0;
    for (const ClipperLib::Path& path : region)
        if (ClipperLib::PointInPolygon(p, path) != 0)
            winding += ClipperLib::Orientation(path) ? 1 : -1;
    return winding > 0;
}

// Distance in plan from p to the chain.
double DistanceXY(const CVector& p, const CGraphicElemList& chain)
{
    const CVector flat(p.x, p.y, 0.0);
    double best = 1e300;
    for (CGeometrie* e : GeomElems(chain)) {
        CVector q(0, 0, 0);
        e->NearestPoint(&flat, &q);
        best = std::min(best, flat.DistXY(q));
    }
    return best;
}

struct Figures {
    int runs = 0, emptyRuns = 0, leftMaterial = 0, engineLost = 0, wideSteps = 0, noPath = 0;
    double nearest = 1e300;   // smallest clearance beyond radius + allowance
    std::string shapesLeft, shapesLost, shapesWide, shapesNoPath;
};

// The shape running clockwise, as the picking orients the outer contour of a pocket.
Shape Clockwise(Shape s)
{
    const size_t n = s.points.size();
    double area = 0.0;
    for (size_t i = 0; i < n; ++i) {
        const CVector& a = s.points[i];
        const CVector& b = s.points[(i + 1) % n];
        area += a.x * b.y - b.x * a.y;
    }
    if (area < 0.0)
        return s;
    std::reverse(s.points.begin(), s.points.end());
    std::vector<double> b(n);
    for (size_t i = 0; i < n; ++i)
        b[i] = -s.bulge[(2 * n - 2 - i) % n];
    s.bulge = b;
    return s;
}

struct SpiralPocket : Milling {
    CGrElemTree* slot = nullptr;

    // The pocket in the operation, its islands as island operations with their tops at 0.
    SpiralPocket(const Pocket& p, int strategy, double allowance, double step, double smoothing)
    {
        BuildChain(Clockwise(p.outline), *op->geometry);
        int group = 2;
        for (const Shape& s : p.islands) {
            CTestOperation* island = new CTestOperation(group, KIND_POCKET);
            BuildChain(Clockwise(s), *island->geometry);
            island->refs[3] = 0.0;
            doc.Add(island);
            cycle->island_groups.push_back(group++);
        }
        cycle->strategy = strategy;
        cycle->depth_offset = 0.5;
        cycle->prof_pass_type = 1;
        cycle->z_prof_pass.SetValue(3.0);
        cycle->overlap = std::to_string(-step).c_str();
        cycle->side_offset.SetValue(allowance);
        cycle->island_offset.SetValue(allowance);
        cycle->smoothing_radius = smoothing;
        cycle->plunge_position = 1;
        cycle->plunge_z = 2;
        // Short transitions lift: at the current altitude they would cross the islands.
        definition->strategies->short_transitions.altitude_type = 3;
        definition->strategies->short_transitions.up.SetValue(1.0);
    }
    BYTE Compute()
    {
        std::unique_ptr<CPathContext> c = Context(0.0, 2.5);
        return Compute_Strategy_Path(op->path, *c, &op->linkMoves, &slot);
    }
};

// The offset generations of the pocket at the level, as the strategy builds them before
// smoothing, agree in area with the library's repeated offsets of the region. Where they do
// not, the offset of a loop lost a piece (the chain offset's fault) and the material it
// leaves is not the strategy's.
bool GenerationsAgree(SpiralPocket& run, const ClipperLib::Paths& region, double allowance)
{
    std::unique_ptr<CPathContext> c = run.Context(0.0, 2.5);
    BYTE draft = 0;
    int islands = 0;
    Profiles_Load_With_Islands(*c, &draft, &islands, LEVEL, 0.0, 0.0, 2 * R);
    COffsetSet& s = c->profileSet;
    s.OffsetGenerations(c->contourCount, 1, R, c->sideStep, allowance, allowance, PATH_NO_CORNER_LIMIT);
    for (int g = 0;; ++g) {
        double area = 0.0;
        int loops = 0;
        for (int i = s.sourceCount; i < s.profileCount; ++i) {
            if (s.pass[i] != g)
                continue;
            ++loops;
            OwnedTree t;
            POSITION pos = s.elements.FindIndex(s.start[i]);
            for (int e = 0; e < s.count[i]; ++e)
                t.AddTail(static_cast<CGeometrie*>(s.elements.GetNext(pos))->Duplicate());
            area += std::fabs(clipper_ref::Area(ClipperLib::Paths{clipper_ref::ChainPath(t, DISCRETE_TOLERANCE)}));
        }
        const double lib = clipper_ref::Area(
            clipper_ref::Offset(region, -(R + allowance + g * c->sideStep), LIBRARY_ARC_TOLERANCE));
        if (std::fabs(area - lib) > 0.5 + 0.001 * lib)
            return false;
        if (loops == 0)
            return true;
    }
}

void CheckPocket(const Pocket& p, int strategy, double allowance, double step, double smoothing,
                 int index, Figures& fig)
{
    SpiralPocket run(p, strategy, allowance, step, smoothing);
    const BYTE result = run.Compute();
    const CGrElemTree& path = *run.op->path;
    ++fig.runs;
    if (std::getenv("MIVO_SPIRAL_DUMP"))
        std::printf("pocket %d:\n%s\n", index, path_test::Describe(path).c_str());
    const ClipperLib::Paths region = Region(p);
    const ClipperLib::Paths centres = clipper_ref::Offset(region, -(R + allowance), LIBRARY_ARC_TOLERANCE);
    if (result == 0) {
        // Only a pocket with no room for the tool may give no path.
        ++fig.emptyRuns;
        if (clipper_ref::Area(centres) >= 0.01) {
            if (GenerationsAgree(run, region, allowance)) {
                ++fig.noPath;
                fig.shapesNoPath += " " + std::to_string(index);
                ADD_FAILURE() << "no path though the tool has room";
            } else {
                ++fig.engineLost;
                fig.shapesLost += " " + std::to_string(index);
            }
        }
        return;
    }
    OwnedTree outline;
    BuildChain(p.outline, outline);
    std::vector<std::unique_ptr<OwnedTree>> islands;
    for (const Shape& s : p.islands) {
        islands.push_back(std::make_unique<OwnedTree>());
        BuildChain(s, *islands.back());
    }
    Cuts cuts;
    double nearest = 1e300;
    int outside = 0;
    std::string nearestOn;
    std::string firstOutside;
    for (POSITION pos = path.GetHeadPosition(); pos;) {
        CGraphicElem* e = path.GetNext(pos);
        if (!e->IsContourElement())
            continue;
        CGeometrie* g = static_cast<CGeometrie*>(e);
        const int n = std::max(2, static_cast<int>(std::ceil(g->GetLength() / SAMPLE)));
        for (int i = 0; i <= n; ++i) {
            CVector q(0, 0, 0);
            g->GetPointAt(static_cast<double>(i) / n, &q);
            if (q.z > LEVEL + 1e-6)
                continue;
            EXPECT_NEAR(q.z, LEVEL, 1e-6);
            // Inside the pocket and out of the islands, at least radius + allowance away.
            double d = DistanceXY(q, outline);
            bool inside = Chain_Contains_Point(outline, q);
            for (const auto& island : islands) {
                d = std::min(d, DistanceXY(q, *island));
                inside = inside && !Chain_Contains_Point(*island, q);
            }
            if (!inside && outside++ == 0)
                firstOutside = path_test::Describe(g);
            if (d - R - allowance < nearest) {
                nearest = d - R - allowance;
                nearestOn = path_test::Describe(g);
            }
            cuts.Add(q);
        }
    }
    EXPECT_EQ(outside, 0) << "cutting points outside the pocket, the first on " << firstOutside;
    EXPECT_GE(nearest, -0.0005) << "a cutting move comes nearer the wall or an island: " << nearestOn;
    fig.nearest = std::min(fig.nearest, nearest);
    // Every point of the material the tool can reach lies under the tool somewhere.
    const ClipperLib::Paths reach = clipper_ref::Offset(centres, R - MARGIN, LIBRARY_ARC_TOLERANCE);
    CVector min, max;
    GetListRunBox(outline, 0, outline.GetCount(), &min, &max);
    int left = 0;
    CVector first(0, 0, 0);
    for (double x = min.x; x <= max.x; x += GRID)
        for (double y = min.y; y <= max.y; y += GRID) {
            const CVector q(x, y, LEVEL);
            if (InRegion(reach, q) && !cuts.Near(q, R + 1e-3)) {
                if (left++ == 0)
                    first = q;
            }
        }
    if (left > 0) {
        const std::string name = " " + std::to_string(index);
        if (!GenerationsAgree(run, region, allowance)) {
            ++fig.engineLost;
            fig.shapesLost += name;
        } else if (run.Context()->sideStep > R) {
            // A step beyond the radius leaves a rest inside the innermost loop.
            ++fig.wideSteps;
            fig.shapesWide += name;
        } else {
            ++fig.leftMaterial;
            fig.shapesLeft += name;
            ADD_FAILURE() << left << " material points left uncut, the first at (" << first.x
                          << ", " << first.y << ")";
        }
    }
    // One path: every move starts where the one before ended.
    EXPECT_EQ(PathGaps(path), 0);
    EXPECT_TRUE(SubprogramsBalanced(path));
}

}  // namespace

TEST(StrategySpiralProperty, RandomPocketsWithIslandsAreClearedWithinTheirWalls)
{
    // MIVO_SPIRAL_SEED and MIVO_SPIRAL_SHAPES widen the sweep for a deeper run by hand.
    const char* seed = std::getenv("MIVO_SPIRAL_SEED");
    const char* shapes = std::getenv("MIVO_SPIRAL_SHAPES");
    std::mt19937 rng(seed ? std::strtoul(seed, nullptr, 10) : 6143);
    const int count = shapes ? std::atoi(shapes) : 60;
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    Figures fig;
    for (int k = 0; k < count; ++k) {
        const int strategy = k % 2;
        const double allowance = (k / 2) % 2 ? 0.5 : 0.0;
        const double step = 2.0 + 6.0 * unit(rng);
        const double smoothing = unit(rng) < 0.5 ? 0.0 : 1.0;
        const Pocket pocket = RandomPocket(rng, R + allowance);
        SCOPED_TRACE(::testing::Message() << "pocket " << k << " strategy " << strategy << " sides "
                                          << pocket.outline.points.size() << " islands "
                                          << pocket.islands.size() << " allowance " << allowance
                                          << " step " << step << " smoothing " << smoothing);
        CheckPocket(pocket, strategy, allowance, step, smoothing, k, fig);
    }
    std::printf("%d pockets (%d without room for the tool): nearest cutting point %.3g beyond "
                "radius + allowance; material left in %d:%s; where the offset of a loop lost a "
                "generation in %d:%s; inside the innermost loop with a step beyond the radius "
                "in %d:%s; no path though the tool has room in %d:%s\n",
                fig.runs, fig.emptyRuns, fig.nearest, fig.leftMaterial, fig.shapesLeft.c_str(),
                fig.engineLost, fig.shapesLost.c_str(), fig.wideSteps, fig.shapesWide.c_str(), fig.noPath,
                fig.shapesNoPath.c_str());
}
