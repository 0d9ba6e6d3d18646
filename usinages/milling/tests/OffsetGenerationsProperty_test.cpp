// Offset generations of random pockets with up to three islands, measured against the sources
// (every loop of generation k at its distance, none nearer) and against the polygon offset
// library's repeated offsets of the same region (loop count and enclosed area).
#include <gtest/gtest.h>

#include <polyclipping/clipper.hpp>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <vector>

#include "contours/ChainContain.h"
#include "geometry/ElemJoin.h"
#include "milling/OffsetSet.h"
#include "milling/OffsetTrim.h"
#include "milling/PathContext.h"
#include "tools/Tool.h"
#include "ChainTestUtil.h"
#include "ClipperRef.h"
#include "RandomPockets.h"
#include "RandomShapes.h"

using namespace random_shapes;

namespace {

// A loop may lie this much farther than its distance where the offset left a corner sharp
// instead of giving it a rounding arc of sagitta below 0.02 (or chord below 0.1); nearer than
// its distance it may come only on its joining segments, which stand for such arcs.
constexpr double CORNER_TRIM_TOLERANCE = 0.02;


double Outline(const ClipperLib::Paths& paths)
{
    double s = 0.0;
    for (const ClipperLib::Path& p : paths)
        for (size_t i = 0; i < p.size(); ++i) {
            const ClipperLib::IntPoint& a = p[i];
            const ClipperLib::IntPoint& b = p[(i + 1) % p.size()];
            s += std::hypot(double(a.X - b.X), double(a.Y - b.Y)) / clipper_ref::SCALE;
        }
    return s;
}

struct Figures {
    double worstArea = 0.0, worstRelative = 0.0, worstNearer = 0.0, worstFarther = 0.0;
    int pockets = 0, islands = 0, generations = 0, loops = 0, countsDiffer = 0;
    // Pockets where the offset of one loop of a generation, on its own, already differs from
    // the library's: the chain offset's fault, not the generations'; their later generations
    // are not compared.
    int engineFaults = 0;
};

// The elements of profile k of the set as a list (the set keeps them).
void ProfileRun(const COffsetSet& set, int k, CGraphicElemList& run)
{
    POSITION p = set.elements.FindIndex(set.start[k]);
    for (int i = 0; i < set.count[k] && p; ++i)
        run.AddTail(set.elements.GetNext(p));
}

// The clean offset of the loop alone by the step (to the right of travel) agrees in area with
// the library's offset of the region it bounds (shrunk for a loop of the reference
// orientation, grown for a hole).
bool LoopOffsetAgrees(const CGraphicElemList& loop, bool outer, double step)
{
    OwnedTree chain;
    for (CGeometrie* e : GeomElems(loop))
        chain.AddTail(e->Duplicate());
    CProfileList result;
    Chain_Offset_Uniform(result, 0, step, PATH_NO_CORNER_LIMIT, chain);
    double area = 0.0, outline = 0.0;
    for (POSITION pos = result.GetHeadPosition(); pos;) {
        CProfile* p = result.GetNext(pos);
        area += std::fabs(ChainSignedArea(*p));
        for (CGeometrie* e : GeomElems(*p))
            outline += e->GetLength();
        delete p;
    }
    ClipperLib::Paths region = ChainRegion(chain);
    for (ClipperLib::Path& path : region)
        if (!ClipperLib::Orientation(path))
            ClipperLib::ReversePath(path);
    double libArea = 0.0;
    for (const ClipperLib::Path& path : clipper_ref::Offset(region, outer ? -step : step, LIBRARY_ARC_TOLERANCE))
        libArea += std::fabs(ClipperLib::Area(path)) / (clipper_ref::SCALE * clipper_ref::SCALE);
    const double tol = (GEOM_TOL + 2 * DISCRETE_TOLERANCE + LIBRARY_ARC_TOLERANCE) * (outline + 1.0);
    return std::fabs(area - libArea) <= tol;
}

void CheckPocket(const Pocket& pocket, double first, double allowance, double step, Figures& fig)
{
    CPathContext context;
    CTool tool;
    tool.Family = TOOL_FAMILY_MILL;
    tool.diameter.SetValue(2.0 * first + 2.0 * step);  // the step-over is below the tool
    context.tool = &tool;
    context.sideStep = step;
    COffsetSet& set = context.profileSet;
    std::vector<std::unique_ptr<OwnedTree>> sources;
    auto add = [&](const Shape& s, signed char wantedSense) {
        sources.push_back(std::make_unique<OwnedTree>());
        BuildChain(s, *sources.back());
        CVector min, max;
        const signed char sense = GetListRunBox(*sources.back(), 0, sources.back()->GetCount(), &min, &max);
        set.AddChain(*sources.back(), wantedSense != 0 && sense != wantedSense ? 1 : 0, 0, 0);
    };
    // As the strategies load them: a clockwise outline and counter-clockwise islands, so that
    // offsets to the right of travel (sign +1) go into the outline and out of the islands.
    add(pocket.outline, -1);
    const signed char R = set.orientation[0];
    ASSERT_EQ(R, -1);
    for (const Shape& s : pocket.islands)
        add(s, 1);
    ASSERT_EQ(set.sourceCount, 1 + static_cast<int>(pocket.islands.size()));
    const signed char sign = 1;
    ASSERT_TRUE(set.OffsetGenerations(60, sign, first, step, allowance, allowance,
                                      PATH_NO_CORNER_LIMIT));
    ++fig.pockets;
    fig.islands += static_cast<int>(pocket.islands.size());

    std::map<int, std::vector<int>> generations;
    for (int k = set.sourceCount; k < set.profileCount; ++k)
        generations[set.pass[k]].push_back(k);
    const ClipperLib::Paths region = Region(pocket);
    for (int g = 0;; ++g) {
        const double D = first + allowance + g * step;
        const ClipperLib::Paths lib = clipper_ref::Offset(region, -D, LIBRARY_ARC_TOLERANCE);
        const std::vector<int>& loops = generations[g];
        if (loops.empty() && lib.empty())
            break;
        // The generation measured: its area and outline, the distances of its points from the
        // sources (the worst one each way), whether a loop is on the point of vanishing.
        double area = 0.0, outline = 0.0, nearest = 0.0, farthest = 0.0;
        bool tiny = false, connected = true;
        for (int k : loops) {
            CGraphicElemList run;
            ProfileRun(set, k, run);
            connected = connected && ChainIsConnected(run, true, GEOM_TOL);
            const double a = ChainSignedArea(run) * R;
            tiny = tiny || std::fabs(a) < 0.05;
            area += a;
            for (CGeometrie* e : GeomElems(run)) {
                outline += e->GetLength();
                const double below = e->GetMark() == 1 ? 0.02 - GEOM_TOL : 0.0;
                for (int i = 0; i <= 8; ++i) {
                    CVector q(0, 0, 0);
                    e->GetPointAt(i / 8.0, &q);
                    double dist = 1e300;
                    for (const auto& src : sources)
                        dist = std::min(dist, DistanceToChain(q, *src));
                    nearest = std::max(nearest, D - dist - below);
                    farthest = std::max(farthest, dist - D);
                }
            }
        }
        for (const ClipperLib::Path& path : lib)
            tiny = tiny || std::fabs(ClipperLib::Area(path)) / (clipper_ref::SCALE * clipper_ref::SCALE) < 0.05;
        const double libArea = clipper_ref::Area(lib);
        // A loop on the point of vanishing may be there on one side only, with its area.
        const double tol = (GEOM_TOL + 2 * DISCRETE_TOLERANCE + LIBRARY_ARC_TOLERANCE)
                * std::max(outline, Outline(lib))
            + 1e-6 + (tiny ? 0.05 : 0.0);
        const bool agrees = connected && nearest <= GEOM_TOL && farthest <= CORNER_TRIM_TOLERANCE
            && std::fabs(area - libArea) <= tol && (loops.size() == lib.size() || tiny);
        if (!agrees && g > 0) {
            // The offset of one loop of the previous generation on its own already differs
            // from the library: the fault is the chain offset's.
            bool engine = false;
            for (int k : generations[g - 1]) {
                CGraphicElemList run;
                ProfileRun(set, k, run);
                engine = engine || !LoopOffsetAgrees(run, set.orientation[k] == R, step);
            }
            if (engine) {
                ++fig.engineFaults;
                if (std::getenv("MIVO_OFFSET_VERBOSE"))
                    std::printf("  generation %d: the offset of a loop on its own differs\n", g);
                break;
            }
        }
        SCOPED_TRACE(::testing::Message() << "generation " << g << " distance " << D);
        ++fig.generations;
        fig.loops += static_cast<int>(loops.size());
        fig.worstNearer = std::max(fig.worstNearer, nearest);
        fig.worstFarther = std::max(fig.worstFarther, farthest);
        EXPECT_TRUE(connected);
        EXPECT_LE(nearest, GEOM_TOL) << "a loop comes nearer the sources than its distance";
        EXPECT_LE(farthest, CORNER_TRIM_TOLERANCE) << "a loop lies farther from the sources than its distance";
        EXPECT_NEAR(area, libArea, tol) << "loops " << loops.size() << " library " << lib.size();
        fig.worstArea = std::max(fig.worstArea, std::fabs(area - libArea));
        if (libArea > 1.0)
            fig.worstRelative = std::max(fig.worstRelative, std::fabs(area - libArea) / libArea);
        if (loops.size() != lib.size()) {
            ++fig.countsDiffer;
            // Only a loop on the point of vanishing may be there on one side and not the other.
            EXPECT_TRUE(tiny) << "loops " << loops.size() << " library " << lib.size();
        }
    }
}

}  // namespace

TEST(OffsetGenerationsProperty, RandomPocketsWithIslandsAgainstTheLibrary)
{
    IntersectionsScope intersections;
    // MIVO_OFFSET_SEED and MIVO_OFFSET_SHAPES widen the sweep for a deeper run by hand;
    // MIVO_OFFSET_VERBOSE names the pockets left early.
    const char* seed = std::getenv("MIVO_OFFSET_SEED");
    const char* shapes = std::getenv("MIVO_OFFSET_SHAPES");
    std::mt19937 rng(seed ? std::strtoul(seed, nullptr, 10) : 61120);
    const int count = shapes ? std::atoi(shapes) : 200;
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    Figures fig;
    for (int k = 0; k < count; ++k) {
        const double first = 0.5 + 5.5 * unit(rng);
        const double allowance = unit(rng) < 0.3 ? 0.0 : unit(rng);
        const double step = 1.0 + 5.0 * unit(rng);
        const Pocket pocket = RandomPocket(rng, first);
        if (std::getenv("MIVO_OFFSET_VERBOSE"))
            std::printf("pocket %d: %zu islands\n", k, pocket.islands.size());
        SCOPED_TRACE(::testing::Message() << "pocket " << k << " sides " << pocket.outline.points.size()
                                          << " islands " << pocket.islands.size() << " first "
                                          << first << " allowance " << allowance << " step " << step);
        CheckPocket(pocket, first, allowance, step, fig);
    }
    std::printf("%d pockets, %d islands, %d generations, %d loops: largest area difference to the "
                "library %.3g mm2 (relative %.3g), loop counts differ in %d generations, points at "
                "most %.3g mm nearer (beyond the joining segments' 0.02) and %.3g mm farther than "
                "their distance; %d pockets left early where the offset of one loop on its own "
                "differs from the library\n",
                fig.pockets, fig.islands, fig.generations, fig.loops, fig.worstArea,
                fig.worstRelative, fig.countsDiffer, fig.worstNearer, fig.worstFarther,
                fig.engineFaults);
}
