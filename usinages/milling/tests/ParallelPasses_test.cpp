// The parallel-pass strategies and rest roughing: facing, the sweep's scan lines, rest regions.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "MillingFixture.h"
#include "base/msgbox.h"
#include "contours/ChainContain.h"

using namespace milling_fixture;
using namespace path_test;

namespace {

struct FacingTest : ::testing::Test, Milling {
    CGrElemTree* slot = nullptr;
    std::unique_ptr<CPathContext> context;
    FacingTest()
    {
        cycle->prof_pass_type = 1;
        cycle->z_prof_pass.SetValue(5.0);
        cycle->overlap = "-5";
        cycle->plunge_x = -20;
        cycle->plunge_y = 25;
        cycle->plunge_z = 2;
    }
    ~FacingTest() override { DeleteElems(slot); delete slot; }
    // The clockwise rectangle 0..w x 0..h.
    void Rectangle(double w, double h)
    {
        AddPolygon(*op->geometry, {CVector(0, 0, 0), CVector(0, h, 0), CVector(w, h, 0), CVector(w, 0, 0)}, true);
    }
    BYTE Compute(double depth = 5.0, double step = -1.0)
    {
        cycle->strategy = 4;
        context = Context(0.0, depth);
        if (step >= 0.0)
            context->sideStep = step;
        context->profileSet.AddClosedRuns(*context);
        return Compute_Strategy_Path(op->path, *context, &op->linkMoves, &slot);
    }
};

// The passes of the path: its cutting moves at the level that run along the pass direction
// (dx, dy), in order, with the feed in force before each.
struct Cut {
    CVector a, b;
    double feed;
};

std::vector<Cut> Passes(const CGraphicElemList& path, const CVector& along, double z = 0.0)
{
    std::vector<Cut> v;
    double feed = 0.0;
    for (POSITION pos = path.GetHeadPosition(); pos;) {
        CGraphicElem* e = path.GetNext(pos);
        if (e->GetType() == 5 && static_cast<CTech_infos_type*>(e)->GetKind() == TECH_FEED)
            feed = static_cast<CTech_infos_type*>(e)->GetValue();
        if (e->GetType() != 2)
            continue;
        CGeometrie* g = static_cast<CGeometrie*>(e);
        const CVector a = Elem_StartPoint(*g), b = Elem_EndPoint(*g);
        CVector d = b - a;
        // Passes lie over the contour's box grown by the tool radius and the allowance (the move from the
        // approach point along the first pass's line starts outside it).
        auto inside = [](const CVector& p) {
            return p.x > -7 && p.x < 107 && p.y > -7 && p.y < 57;
        };
        if (std::fabs(a.z - z) > 1e-9 || std::fabs(b.z - z) > 1e-9 || d.Length() < 20.0 || !inside(a) || !inside(b))
            continue;
        d.SetLength(1.0);
        if (std::fabs(std::fabs(d.x * along.x + d.y * along.y) - 1.0) < 1e-9)
            v.push_back({a, b, feed});
    }
    return v;
}

double DistToSegmentXY(const CVector& p, const CVector& a, const CVector& b)
{
    const CVector ab = b - a, ap = p - a;
    const double L2 = ab.x * ab.x + ab.y * ab.y;
    const double t = L2 > 0 ? std::clamp((ap.x * ab.x + ap.y * ab.y) / L2, 0.0, 1.0) : 0.0;
    return std::hypot(p.x - (a.x + t * ab.x), p.y - (a.y + t * ab.y));
}

}  // namespace

TEST_F(FacingTest, PassesSpreadEvenlyAndCoverTheWholeArea)
{
    // 100 x 50, D 10, step 5: n = 10 passes 60 / 11 apart, the first 5 - 60/11 below the
    // top and the last as far above the bottom; every point of the area lies within the tool
    // radius of a pass (dense sampling).
    Rectangle(100, 50);
    ASSERT_EQ(Compute(), 1);
    const std::vector<Cut> cuts = Passes(*op->path, CVector(1, 0, 0));
    ASSERT_EQ(cuts.size(), 10u);
    std::vector<double> ys;
    for (const Cut& c : cuts)
        ys.push_back(c.a.y);
    std::sort(ys.begin(), ys.end());
    const double s = 60.0 / 11.0;
    for (size_t k = 0; k < ys.size(); ++k)
        EXPECT_NEAR(ys[k], 50 + 5 - (10 - k) * s, 1e-9);
    EXPECT_NEAR(ys.back() + 5 - 50, 10 - s, 1e-9);  // the edge D - s beyond the top
    EXPECT_NEAR(0 - (ys.front() - 5), 10 - s, 1e-9);
    for (double x = 0; x <= 100; x += 0.5)
        for (double y = 0; y <= 50; y += 0.5) {
            double best = 1e300;
            for (const Cut& c : cuts)
                best = std::min(best, DistToSegmentXY(CVector(x, y, 0), c.a, c.b));
            ASSERT_LE(best, 5.0 + 1e-9) << x << " " << y;
        }
    // A contour exactly one step high: one pass through its middle.
    op->ClearToolpath();
    op->geometry->DeleteAll();
    Rectangle(100, 5);
    ASSERT_EQ(Compute(), 1);
    const std::vector<Cut> one = Passes(*op->path, CVector(1, 0, 0));
    ASSERT_EQ(one.size(), 1u);
    EXPECT_NEAR(one[0].a.y, 5 + 5 - (5 + 10) / 2.0, 1e-9);
    // No side step: nothing, and still success.
    op->ClearToolpath();
    ASSERT_EQ(Compute(5.0, 0.0), 1);
    EXPECT_TRUE(GeomElems(*op->path).empty());
}

TEST_F(FacingTest, AtNinetyDegreesThePassesRunAlongY)
{
    Rectangle(100, 50);
    cycle->contour_number = 90;
    ASSERT_EQ(Compute(), 1);
    const std::vector<Cut> cuts = Passes(*op->path, CVector(0, 1, 0));
    // The width 100 over the step 5: 20 pass lines, none along X.
    std::vector<double> xs;
    for (const Cut& c : cuts)
        if (std::find_if(xs.begin(), xs.end(), [&](double x) { return std::fabs(x - c.a.x) < 1e-9; }) == xs.end())
            xs.push_back(c.a.x);
    EXPECT_EQ(xs.size(), 20u);
    EXPECT_TRUE(Passes(*op->path, CVector(1, 0, 0)).empty());
}

TEST_F(FacingTest, SensesLinksAndFeeds)
{
    Rectangle(100, 50);
    struct Case {
        int sens, corner;
        double allowance;
    } cases[] = {{2, 0, 0}, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {2, 0, 1}};
    for (const Case& k : cases) {
        SCOPED_TRACE(::testing::Message() << k.sens << " " << k.corner << " " << k.allowance);
        op->ClearToolpath();
        cycle->sens = k.sens;
        cycle->corner_type = k.corner;
        cycle->side_offset.SetValue(k.allowance);
        ASSERT_EQ(Compute(), 1);
        const double z = 0.0;
        const std::vector<Cut> cuts = Passes(*op->path, CVector(1, 0, 0), z);
        ASSERT_GE(cuts.size(), 9u);
        for (size_t i = 0; i < cuts.size(); ++i) {
            const bool rightwards = cuts[i].b.x > cuts[i].a.x;
            if (k.sens == 2) {
                if (i > 0)
                    EXPECT_NE(rightwards, cuts[i - 1].b.x > cuts[i - 1].a.x) << i;
            } else {
                // One way; with the corner flag the last pass of the list (the lowest) comes
                // back the other way.
                double lowest = 1e300;
                for (const Cut& c : cuts)
                    lowest = std::min(lowest, c.a.y);
                const bool last = k.corner && std::fabs(cuts[i].a.y - lowest) < 1e-9;
                EXPECT_EQ(rightwards, (k.sens == 1) != last) << i;
            }
            EXPECT_EQ(cuts[i].feed, FEEDS[FEED_WORK]) << i;
        }
        if (k.allowance > 0) {
            // Every link at rapid feed: each move between two passes.
            double feed = 0.0;
            bool inPass = false, linkSeen = false;
            for (POSITION pos = op->path->GetHeadPosition(); pos;) {
                CGraphicElem* e = op->path->GetNext(pos);
                if (e->GetType() == 5 && static_cast<CTech_infos_type*>(e)->GetKind() == TECH_FEED)
                    feed = static_cast<CTech_infos_type*>(e)->GetValue();
                if (!e->IsContourElement())
                    continue;
                CGeometrie* g = static_cast<CGeometrie*>(e);
                const bool pass = g->GetType() == 2 && g->GetLength() >= 20.0
                    && std::fabs(Elem_StartPoint(*g).y - Elem_EndPoint(*g).y) < 1e-9;
                if (!pass && inPass) {
                    EXPECT_EQ(feed, FEEDS[FEED_RAPID]) << Describe(g);
                    linkSeen = true;
                }
                inPass = inPass || pass;
            }
            EXPECT_TRUE(linkSeen);
        }
        if (k.sens == 2) {
            // Consecutive passes joined at their ends: the link from each end reaches the
            // next start without crossing the area (it stays beyond the pass ends).
            for (size_t i = 0; i + 1 < cuts.size(); ++i)
                EXPECT_NEAR(std::fabs(cuts[i].b.x - cuts[i + 1].a.x), 0.0, 1e-9) << i;
        }
    }
}

TEST_F(FacingTest, SmoothLinksRoundTheLegAlongY)
{
    // Passes 60/11 apart: a radius 2 gives two quarter arcs and a segment, 3 a half circle.
    Rectangle(100, 50);
    cycle->sens = 2;
    for (double radius : {2.0, 3.0}) {
        SCOPED_TRACE(radius);
        op->ClearToolpath();
        cycle->smoothing_radius = radius;
        ASSERT_EQ(Compute(), 1);
        context->smoothingRadius = radius;
        int arcs = 0;
        for (CGeometrie* g : GeomElems(*op->path))
            if (g->GetType() == 3) {
                ++arcs;
                const double r = std::fabs(static_cast<CArc_type*>(g)->GetRadius());
                EXPECT_NEAR(r, radius < 60.0 / 22.0 ? radius : 30.0 / 11.0, 1e-9);
                // Beyond the pass ends (x 5 and 95).
                CVector m(0, 0, 0);
                g->GetPointAt(0.5, &m);
                EXPECT_TRUE(m.x > 95 + 1e-9 || m.x < 5 - 1e-9) << Describe(g);
            }
        // Nine links between ten passes, one of them the wrap-around from the last pass of
        // the list to the first (the start pass is in the middle).
        EXPECT_EQ(arcs, radius < 60.0 / 22.0 ? 2 * 8 : 8);
    }
}

TEST_F(FacingTest, FixedPlungeInTheMiddleWrapsRoundToTheFirstPass)
{
    // The plunge point beside the middle: the walk cuts to the end of the list, rises to the
    // approach height, goes over to the first pass, comes down and cuts the rest.
    Rectangle(100, 50);
    ASSERT_EQ(Compute(), 1);
    const std::vector<Cut> cuts = Passes(*op->path, CVector(1, 0, 0));
    ASSERT_EQ(cuts.size(), 10u);
    EXPECT_NEAR(cuts.front().a.y, 50 + 5 - 6 * 60.0 / 11.0, 1e-9);  // nearest to y 25
    bool rose = false;
    for (size_t i = 1; i < cuts.size(); ++i)
        if (cuts[i].a.y > cuts[i - 1].a.y) {
            EXPECT_FALSE(rose);
            rose = true;
            EXPECT_NEAR(cuts[i].a.y, 50 + 5 - 60.0 / 11.0, 1e-9);  // the first pass
        }
    EXPECT_TRUE(rose);
    // Over at the approach height on the way.
    bool high = false;
    for (CGeometrie* g : GeomElems(*op->path))
        high = high || (std::fabs(Elem_StartPoint(*g).z - 2.0) < 1e-9 && std::fabs(Elem_EndPoint(*g).z - 2.0) < 1e-9
                        && std::fabs(Elem_EndPoint(*g).y - (50 + 5 - 60.0 / 11.0)) < 1e-9);
    EXPECT_TRUE(high);
}


// The fixed plunge point ("Position Fixe") where the tool's disc would reach over the area to
// face: the tool would go down into the stock there. It is refused, the user is told once, and
// the tool goes down beside the area; a point beyond the tool's reach is kept. Judged by the
// distance to the rectangle, in closed form, of every point that a descent reaches below the
// approach height. The point is given from the rectangle's corner; the rectangle lies at the
// origin or far from it, the passes at an angle or not.
struct FacingPlunge {
    double x, y;
    double angle = 0.0;       // the passes' angle, degrees
    double ox = 0.0, oy = 0.0;  // the rectangle's corner
};

class FacingFixedPlunge : public FacingTest, public ::testing::WithParamInterface<FacingPlunge> {};

TEST_P(FacingFixedPlunge, NeverDownIntoTheStock)
{
    const FacingPlunge k = GetParam();
    cycle->plunge_position = 0;
    cycle->plunge_x = k.ox + k.x;
    cycle->plunge_y = k.oy + k.y;
    cycle->contour_number = k.angle;
    std::vector<std::string> shown;
    const MessageBoxHandler old = SetMessageBoxHandler([&shown](const MessageBoxRequest& r) {
        shown.push_back(r.text.GetString());
        return IDOK;
    });
    AddPolygon(*op->geometry,
               {CVector(k.ox, k.oy, 0), CVector(k.ox, k.oy + 50, 0), CVector(k.ox + 100, k.oy + 50, 0),
                CVector(k.ox + 100, k.oy, 0)},
               true);
    const BYTE result = Compute();
    SetMessageBoxHandler(old);
    ASSERT_EQ(result, 1);
    auto toArea = [&k](const CVector& p) {
        const double x = p.x - k.ox, y = p.y - k.oy;
        const double dx = std::max({0.0, -x, x - 100.0}), dy = std::max({0.0, -y, y - 50.0});
        return std::hypot(dx, dy);
    };
    const double R = 5.0;  // the fixture's tool, D 10
    const CVector point(k.ox + k.x, k.oy + k.y, 0);
    const bool reaches = toArea(point) < R - 1e-9;
    int descents = 0;
    CVector first(0, 0, 0);
    for (CGeometrie* g : GeomElems(*op->path)) {
        const CVector a = Elem_StartPoint(*g), b = Elem_EndPoint(*g);
        if (b.z >= a.z - 1e-9 || b.z > 2.0 - 1e-9)  // the fixture's approach height
            continue;
        if (descents++ == 0)
            first = b;
        for (int i = 0; i <= 20; ++i) {
            CVector p(0, 0, 0);
            g->GetPointAt(i / 20.0, &p);
            if (p.z < 2.0 - 1e-9)
                EXPECT_GE(toArea(p), R - 1e-6) << "down at X " << p.x << " Y " << p.y << " Z " << p.z;
        }
    }
    EXPECT_GT(descents, 0);
    if (reaches) {
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_NE(shown[0].find("point de plong\xE9" "e fixe"), std::string::npos) << shown[0];
        EXPECT_NE(shown[0].find("mati\xE8re \xE0 surfacer"), std::string::npos) << shown[0];
        EXPECT_NE(shown[0].find("position automatique"), std::string::npos) << shown[0];
    } else {
        EXPECT_TRUE(shown.empty()) << shown[0];
        EXPECT_LT(first.DistXY(point), 1e-6);
    }
}

INSTANTIATE_TEST_SUITE_P(Points, FacingFixedPlunge,
                         ::testing::Values(FacingPlunge{0, 0},      // the default, on the corner
                                           FacingPlunge{50, 25},    // the middle
                                           FacingPlunge{-3, 25},    // beside, within reach
                                           FacingPlunge{102, 52},   // off the corner, within reach
                                           FacingPlunge{104, 54},   // off the corner, beyond reach
                                           FacingPlunge{-5.5, 25},  // just beyond reach
                                           FacingPlunge{-20, 25},
                                           FacingPlunge{50, 25, 30},               // passes at 30°
                                           FacingPlunge{-3, 25, 90},               // along Y
                                           FacingPlunge{-20, 25, 45},
                                           FacingPlunge{102, 52, 0, 1e4, -5e3},    // far from the origin
                                           FacingPlunge{104, 54, 0, 1e4, -5e3},
                                           FacingPlunge{0, 0, 60, -3e4, 2e4}));

#include "tools/DefUsi.h"

namespace {

struct RestTest : FacingTest {
    std::unique_ptr<CDefUsi> previous;
    RestTest()
    {
        cycle->overlap = "-2";
        ListTool().diameter.SetValue(6.0);
    }
    ~RestTest() override { op->definitions.RemoveAll(); }
    CTool& ListTool()
    {
        CToolListPage page(CToolListPage::IDD_DOCUMENT);
        return *page.GetTool(definition->tool_index);
    }
    // An earlier definition of the operation: a tool of diameter d, the strategy index.
    void Previous(double d, int strategy)
    {
        previous = std::make_unique<CDefUsi>();
        CCycles_fraisage* pc = new CCycles_fraisage(nullptr, CCycles_fraisage::CONTEXT_POCKET, op, 0, 0);
        pc->strategy = strategy;
        pc->plunge_x = 50;
        pc->plunge_y = 25;
        previous->SetCycle(pc);
        previous->tool->diameter.SetValue(d);
        op->definitions.AddTail(previous.get());
        op->definitions.AddTail(definition);
    }
    BYTE ComputeRest(double step = -1.0)
    {
        cycle->strategy = 8;
        context = Context(0.0, 5.0);
        if (step >= 0.0)
            context->sideStep = step;
        context->profileSet.AddClosedRuns(*context);
        return Compute_Strategy_Path(op->path, *context, &op->linkMoves, &slot);
    }
};

}  // namespace

// The nearest distance of p to the rectangle's wall (negative outside), 0..100 x 0..50.
double WallClearance(const CVector& p)
{
    return std::min({p.x, 100.0 - p.x, p.y, 50.0 - p.y});
}

TEST_F(RestTest, FourCornersClearedFromInsideTheReachArcs)
{
    // A 20 mm rougher then a 6 mm tool (and a rougher of exactly twice the tool) on the
    // 100 x 50 pocket: one rest path per corner, each starting inside the circle the
    // rougher cleared there, none nearer the wall than the tool radius; the tool keeps its
    // diameter.
    Rectangle(100, 50);
    for (double Dp : {20.0, 12.0}) {
        SCOPED_TRACE(Dp);
        op->ClearToolpath();
        Previous(Dp, 0);
        ASSERT_EQ(ComputeRest(), 1);
        EXPECT_EQ(ListTool().GetDiameter(), 6.0);
        EXPECT_EQ(context->tool->GetDiameter(), 6.0);
        const double reach = (Dp == 12.0 ? 12.001 : Dp) / 2.0;
        const CVector corners[] = {CVector(reach, reach, 0), CVector(100 - reach, reach, 0),
                                   CVector(reach, 50 - reach, 0), CVector(100 - reach, 50 - reach, 0)};
        // The plunges: vertical moves down to the level.
        std::vector<CVector> plunges;
        for (CGeometrie* g : GeomElems(*op->path)) {
            const CVector a = Elem_StartPoint(*g), b = Elem_EndPoint(*g);
            if (a.DistXY(b) < 1e-9 && b.z < a.z && std::fabs(b.z + 5) < 1e-9)
                plunges.push_back(b);
            for (int k = 0; k <= 50; ++k) {
                CVector p(0, 0, 0);
                g->GetPointAt(k / 50.0, &p);
                if (p.z < -1e-9)
                    ASSERT_GE(WallClearance(p), 3.0 - 0.0005) << Describe(g);
            }
        }
        // The first plunge at each corner within the circle the rougher cleared there, the
        // whole tool inside it (the later ones come down onto the rest path, where the
        // transitions of its pieces lead).
        std::vector<bool> seen(4, false);
        for (const CVector& p : plunges)
            for (int i = 0; i < 4; ++i)
                if (p.DistXY(corners[i]) < reach && !seen[static_cast<size_t>(i)]) {
                    EXPECT_LE(p.DistXY(corners[i]), reach - 3.0 + 1e-3) << Point(p);
                    seen[static_cast<size_t>(i)] = true;
                }
        EXPECT_EQ(std::count(seen.begin(), seen.end(), true), 4) << Describe(*op->path);
        // Spindle on first, stop last; no subprograms for one level.
        EXPECT_EQ(Describe(op->path->GetHead()), "K7:12000");
        EXPECT_EQ(Describe(op->path->GetTail()), "K6:12000");
        op->definitions.RemoveAll();
    }
}

TEST_F(RestTest, NothingLeftOrNothingBefore)
{
    Rectangle(100, 50);
    // Only a facing cycle before: no previous roughing, an empty path, success.
    Previous(20, 4);
    ASSERT_EQ(ComputeRest(), 1);
    EXPECT_TRUE(op->path->IsEmpty());
    op->definitions.RemoveAll();
    // A rougher of the same size reached every corner the tool can: records only.
    op->ClearToolpath();
    Previous(6, 0);
    ASSERT_EQ(ComputeRest(), 1);
    for (CGeometrie* g : GeomElems(*op->path))
        EXPECT_GE(std::min(Elem_StartPoint(*g).z, Elem_EndPoint(*g).z), 0.0) << Describe(g);
    EXPECT_EQ(Describe(op->path->GetTail()), "K6:12000");
    op->definitions.RemoveAll();
    // No side step: failure, no path.
    op->ClearToolpath();
    Previous(20, 0);
    EXPECT_EQ(ComputeRest(0.0), 0);
    EXPECT_TRUE(GeomElems(*op->path).empty());
    EXPECT_EQ(ListTool().GetDiameter(), 6.0);
}

TEST_F(RestTest, RegionsOfOnePassAndTheSetLeftEmpty)
{
    Rectangle(100, 50);
    for (signed char sign : {1, -1}) {
        SCOPED_TRACE(static_cast<int>(sign));
        cycle->strategy = 8;
        context = Context(0.0, 5.0);
        COffsetSet& set = context->profileSet;
        set.AddClosedRuns(*context);
        ASSERT_TRUE(set.OffsetGenerations(1, 1, 10.0, 20.0, 0.0, 0.0, PATH_NO_CORNER_LIMIT));
        CProfileList regions;
        set.BuildRestRegions(regions, sign, 10.0);
        EXPECT_EQ(set.sourceCount, 0);
        EXPECT_EQ(set.profileCount, 0);
        EXPECT_TRUE(set.elements.IsEmpty());
        std::vector<CGraphicElem*> indexed;
        set.elements.Search(CVector(-1e9, -1e9, -1e9), CVector(1e9, 1e9, 1e9), &indexed);
        EXPECT_TRUE(indexed.empty());
        // The clockwise pass turns right at its corners: with sign 1 each corner closes a
        // region by its reach arc; against the sign no corner gets an arc (and the contour,
        // not split anywhere, comes back whole: a region without a reach arc stays).
        EXPECT_EQ(regions.GetCount(), sign == 1 ? 4 : 1);
        for (POSITION pos = regions.GetHeadPosition(); pos;) {
            CProfile* r = regions.GetNext(pos);
            int arcs = 0;
            std::vector<CGeometrie*> run;
            for (POSITION q = r->GetHeadPosition(); q;) {
                CGeometrie* g = static_cast<CGeometrie*>(r->GetNext(q));
                run.push_back(g);
                if (g->GetType() == 3 && static_cast<CArc_type*>(g)->GetFilletMark() == 3) {
                    ++arcs;
                    EXPECT_NEAR(std::fabs(static_cast<CArc_type*>(g)->GetRadius()), 10.0, 1e-9);
                    // Built on the corner's side of its circle, then turned to the other
                    // side: three quarters of it, round the cleared disc.
                    EXPECT_NEAR(g->GetLength(), 1.5 * M_PI * 10.0, 1e-6);
                    CVector m(0, 0, 0);
                    g->GetPointAt(0.5, &m);
                    EXPECT_GT(std::min({m.x, 100 - m.x}), 10.0);
                    EXPECT_GT(std::min({m.y, 50 - m.y}), 10.0);
                }
            }
            EXPECT_EQ(arcs, sign == 1 ? 1 : 0);
            EXPECT_TRUE(RunClosed(run, 1e-6));
            r->DeleteAll();
            delete r;
        }
        regions.RemoveAll();
    }
}

TEST_F(RestTest, SmallRegionsAreDropped)
{
    // A corner region's farthest element end lies 0.41421 r from its reach arc's middle
    // (r the reach): 0.049 drops the four corner regions, 0.051 keeps them.
    Rectangle(100, 50);
    for (double far : {0.049, 0.051}) {
        SCOPED_TRACE(far);
        const double r = far / (std::sqrt(2.0) - 1.0);
        cycle->strategy = 8;
        context = Context(0.0, 5.0);
        COffsetSet& set = context->profileSet;
        set.AddClosedRuns(*context);
        ASSERT_TRUE(set.OffsetGenerations(1, 1, r, 2 * r, 0.0, 0.0, PATH_NO_CORNER_LIMIT));
        CProfileList regions;
        set.BuildRestRegions(regions, 1, r);
        EXPECT_EQ(regions.GetCount(), far < 0.05 ? 0 : 4);
        for (POSITION pos = regions.GetHeadPosition(); pos;) {
            CProfile* p = regions.GetNext(pos);
            p->DeleteAll();
            delete p;
        }
        regions.RemoveAll();
    }
}

TEST_F(RestTest, SubprogramsOnlyForPathsThatRepeat)
{
    // Two levels of the same corners: each corner's path is written once as its own
    // subprogram on the first level and called on the second.
    Rectangle(100, 50);
    Previous(20, 0);
    cycle->strategy = 8;
    context = Context(0.0, 10.0);
    context->profileSet.AddClosedRuns(*context);
    ASSERT_EQ(Compute_Strategy_Path(op->path, *context, &op->linkMoves, &slot), 1);
    EXPECT_EQ(SubprogramKinds(*op->path), "2 3 2 3 2 3 2 3 4 3 4 3 4 3 4 3");
    EXPECT_TRUE(SubprogramsBalanced(*op->path));
    std::vector<double> numbers;
    for (POSITION pos = op->path->GetHeadPosition(); pos;) {
        CGraphicElem* e = op->path->GetNext(pos);
        if (e->GetType() == 5 && static_cast<CTech_infos_type*>(e)->GetKind() == TECH_SUB_BEGIN)
            numbers.push_back(static_cast<CTech_infos_type*>(e)->GetValue());
    }
    EXPECT_EQ(numbers, (std::vector<double>{0, 1, 2, 3}));
}

#include "geometry/Matrix44.h"
#include "milling/SweepLines.h"

namespace {

std::string Spans(const CSweepLine& line)
{
    std::string s;
    for (POSITION pos = line.GetHeadPosition(); pos;) {
        const SweepCrossing* a = line.GetNext(pos);
        const SweepCrossing* b = pos ? line.GetNext(pos) : nullptr;
        char buf[64];
        std::snprintf(buf, sizeof buf, "%s%g-%g", s.empty() ? "" : " ", a->x, b ? b->x : -1.0);
        s += buf;
    }
    return s;
}

}  // namespace

TEST_F(FacingTest, SweepScanLinesOfTheToolCentreBoundary)
{
    // The rectangle (0, 0)-(100, 50), D 10, step 5: the boundary (5, 5)-(95, 45), nine
    // lines from 44.99995 down to 5.00005, one span 5..95 each.
    Rectangle(100, 50);
    cycle->strategy = 3;
    context = Context(0.0, 5.0);
    ASSERT_NEAR(context->sideStep, 5.0, 1e-9);
    CMatrix44 identity;
    CSweepLineList scan;
    double s = 0.0;
    ASSERT_TRUE(Sweep_Level_Lines(*context, -5.0, identity, scan, &s));
    EXPECT_NEAR(s, 5.0, 1e-9);
    const double ys[] = {44.99995, 40, 35, 30, 25, 20, 15, 10, 5.00005};
    ASSERT_EQ(scan.GetCount(), 9);
    int i = 0;
    for (POSITION pos = scan.GetHeadPosition(); pos; ++i) {
        CSweepLine* line = scan.GetNext(pos);
        EXPECT_NEAR(line->GetHead()->y, ys[i], 1e-9) << i;
        EXPECT_EQ(Spans(*line), "5-95") << i;
    }
    Sweep_Delete_Lines(scan);
    // Turned by -90 degrees (passes along Y): the lines cross X of the operation.
    CMatrix44 turn;
    turn.SetRotation(2, -M_PI / 2);
    context = Context(0.0, 5.0);
    ASSERT_TRUE(Sweep_Level_Lines(*context, -5.0, turn, scan, &s));
    // The boundary spans X 5..95 of the operation: 90 / 5 = 18 steps, 19 lines; in the turned
    // frame each runs over the operation's Y 5..45.
    EXPECT_EQ(scan.GetCount(), 19);
    for (POSITION pos = scan.GetHeadPosition(); pos;) {
        CSweepLine* line = scan.GetNext(pos);
        EXPECT_NEAR(std::fabs(line->GetTail()->x - line->GetHead()->x), 40.0, 1e-6);
    }
    Sweep_Delete_Lines(scan);
    // A pocket narrower than the tool: no boundary, no lines.
    op->geometry->DeleteAll();
    Rectangle(100, 8);
    context = Context(0.0, 5.0);
    EXPECT_FALSE(Sweep_Level_Lines(*context, -5.0, identity, scan, &s));
    EXPECT_TRUE(scan.IsEmpty());
}

TEST_F(FacingTest, SweepLineThroughAVertexWhereTheBoundaryCrosses)
{
    // Two squares joined by a 6 mm channel, D 10: the tool-centre boundary of each square
    // bulges into the channel's mouth with two arcs meeting at X 36 (and 64) on Y 20, where
    // a scan line runs. Each vertex gives two equal crossings; the boundary crosses the line
    // there, so one is dropped: two spans, none through the channel.
    AddPolygon(*op->geometry,
               {CVector(0, 0, 0), CVector(40, 0, 0), CVector(40, 17, 0), CVector(60, 17, 0), CVector(60, 0, 0),
                CVector(100, 0, 0), CVector(100, 40, 0), CVector(60, 40, 0), CVector(60, 23, 0), CVector(40, 23, 0),
                CVector(40, 40, 0), CVector(0, 40, 0)},
               true);
    cycle->strategy = 3;
    context = Context(0.0, 5.0);
    CMatrix44 identity;
    CSweepLineList scan;
    double s = 0.0;
    ASSERT_TRUE(Sweep_Level_Lines(*context, -5.0, identity, scan, &s));
    std::vector<std::string> spans;
    for (POSITION pos = scan.GetHeadPosition(); pos;)
        spans.push_back(Spans(*scan.GetNext(pos)));
    ASSERT_EQ(spans.size(), 7u);
    for (size_t i = 0; i < spans.size(); ++i)
        EXPECT_EQ(spans[i], i == 3 ? "5-36 64-95" : "5-35 65-95") << i;
    Sweep_Delete_Lines(scan);
}

TEST(SweepSpans, CrossingsPairedIntoSpans)
{
    struct Case {
        std::vector<double> xs;
        const char* spans;
    } cases[] = {
        {{0, 10}, "0-10"},
        {{0, 4, 6, 10}, "0-4 6-10"},
        {{0, 5, 5, 10}, "0-10"},         // a vertex where the boundary turns back: joined
        {{0, 0, 10}, "0-10"},            // a vertex the boundary crosses: the duplicate goes
        {{0, 4, 4, 6, 6, 10}, "0-10"},   // touching twice
        {{3}, ""},
    };
    for (const Case& c : cases) {
        std::vector<SweepCrossing> crossings;
        for (double x : c.xs)
            crossings.push_back({x, 7.0, 0.0, 1, 0});
        CSweepLine line;
        Sweep_Line_Spans(crossings, line);
        EXPECT_EQ(Spans(line), c.spans);
        for (POSITION pos = line.GetHeadPosition(); pos;)
            delete line.GetNext(pos);
    }
}

TEST(SweepLinkAlongContour, AlongTheProfileOfTheRecord)
{
    // Two closed squares in one set: profile 0 (0..10)^2 and profile 1 (20..30) x (0..10),
    // both counter-clockwise from their lower left corner.
    COffsetSet set;
    CGrElemTree a, b;
    AddPolygon(a, SquarePoints(0, 0, 10, true), true);
    AddPolygon(b, SquarePoints(20, 0, 10, true), true);
    set.AddChain(a, 0, 0, 0);
    set.AddChain(b, 0, 0, 0);
    set.sourceCount = set.profileCount;
    a.DeleteAll();
    b.DeleteAll();
    auto rec = [](double x, double y, int profile, int element) { return new SweepCrossing{x, y, 0.0, profile, element}; };
    // From and record on one element 0.0003 apart: the only copy is dropped, the empty link
    // accepted.
    {
        CSweepLine line;
        line.AddTail(rec(5.0003, 0, 0, 0));
        POSITION pos = line.GetHeadPosition();
        CGrElemTree link;
        const SweepCrossing from{5, 0, 0, 0, 0};
        EXPECT_EQ(Sweep_Link_Along_Contour(set, &pos, line, link, from, 2, 1, 0, 5.0), 1);
        EXPECT_TRUE(link.IsEmpty());
        delete line.GetHead();
    }
    // Count 2 from (10, 6) on the right side to (5, 10) on the top: tried backwards first
    // (walk and scan equal: down, round the bottom) it leaves the limit of 5, then forwards
    // (up the side, along the top) it keeps within it; with limit 3.9 neither way does. A
    // record of the other profile fails both tries.
    {
        CSweepLine line;
        line.AddTail(rec(5, 10, 0, 2));
        line.AddTail(rec(25, 10, 1, 2));
        const SweepCrossing from{10, 6, 0, 0, 1};
        POSITION pos = line.GetHeadPosition();
        CGrElemTree link;
        EXPECT_EQ(Sweep_Link_Along_Contour(set, &pos, line, link, from, 2, 0, 0, 5.0), 1);
        EXPECT_EQ(Describe(link), "S(10,6,0)-(10,10,0) S(10,10,0)-(5,10,0)");
        link.DeleteAll();
        pos = line.GetHeadPosition();
        EXPECT_EQ(Sweep_Link_Along_Contour(set, &pos, line, link, from, 2, 0, 0, 3.9), 0);
        EXPECT_TRUE(link.IsEmpty());
        pos = line.GetTailPosition();
        EXPECT_EQ(Sweep_Link_Along_Contour(set, &pos, line, link, from, 2, 0, 0, 100.0), 0);
        for (POSITION q = line.GetHeadPosition(); q;)
            delete line.GetNext(q);
    }
    // Forward from the last element of profile 0 (the left side, going down) continues at
    // its own first element (the bottom), not at profile 1.
    {
        CSweepLine line;
        line.AddTail(rec(4, 0, 0, 0));
        const SweepCrossing from{0, 6, 0, 0, 3};
        POSITION pos = line.GetHeadPosition();
        CGrElemTree link;
        EXPECT_EQ(Sweep_Link_Along_Contour(set, &pos, line, link, from, 0, 1, 0, 10.0), 1);
        EXPECT_EQ(Describe(link), "S(0,6,0)-(0,0,0) S(0,0,0)-(4,0,0)");
        link.DeleteAll();
        delete line.GetHead();
    }
}

#include <random>

#include "RandomShapes.h"

TEST(FacingProperty, RandomContoursAtRandomAnglesAreCovered)
{
    // Random outlines, pass angles and steps: every pass runs at the angle, and every point of
    // the area lies within the tool radius of a pass (dense sampling).
    std::mt19937 rng(6145);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (int k = 0; k < 20; ++k) {
        const random_shapes::Shape shape = random_shapes::RandomShape(rng, random_shapes::MinTurnFor(5.0));
        const double angle = std::floor(unit(rng) * 180.0);
        const double step = 2.0 + 7.0 * unit(rng);
        SCOPED_TRACE(::testing::Message() << "contour " << k << " angle " << angle << " step " << step);
        Milling m;
        random_shapes::BuildChain(shape, *m.op->geometry);
        m.cycle->strategy = 4;
        m.cycle->contour_number = angle;
        m.cycle->sens = k % 3;
        m.cycle->prof_pass_type = 1;
        m.cycle->z_prof_pass.SetValue(5.0);
        m.cycle->overlap = std::to_string(-step).c_str();
        m.cycle->plunge_z = 2;
        std::unique_ptr<CPathContext> c = m.Context(0.0, 5.0);
        c->profileSet.AddClosedRuns(*c);
        CGrElemTree* slot = nullptr;
        ASSERT_EQ(Compute_Strategy_Path(m.op->path, *c, &m.op->linkMoves, &slot), 1);
        const double a = angle * M_PI / 180.0;
        const CVector along(std::cos(a), std::sin(a), 0.0);
        std::vector<std::pair<CVector, CVector>> passes;
        for (CGeometrie* g : GeomElems(*m.op->path)) {
            const CVector p = Elem_StartPoint(*g), q = Elem_EndPoint(*g);
            if (g->GetType() != 2 || std::fabs(p.z - q.z) > 1e-9 || p.DistXY(q) < 1e-6)
                continue;
            CVector d = q - p;
            d.SetLength(1.0);
            if (std::fabs(std::fabs(d.x * along.x + d.y * along.y) - 1.0) < 1e-9)
                passes.emplace_back(p, q);
        }
        ASSERT_FALSE(passes.empty());
        CVector lo, hi;
        GetListRunBox(*m.op->geometry, 0, m.op->geometry->GetCount(), &lo, &hi);
        int outsideCover = 0;
        for (double x = lo.x; x <= hi.x; x += 1.0)
            for (double y = lo.y; y <= hi.y; y += 1.0) {
                const CVector q(x, y, 0);
                if (!Chain_Contains_Point(*m.op->geometry, q))
                    continue;
                double best = 1e300;
                for (const auto& p : passes)
                    if (std::fabs(p.first.z - c->zLevels.front()) < 1e-9)
                        best = std::min(best, DistToSegmentXY(q, p.first, p.second));
                outsideCover += best > 5.0 + 1e-6 ? 1 : 0;
            }
        EXPECT_EQ(outsideCover, 0);
        DeleteElems(slot);
        delete slot;
    }
}

TEST(RestRoughingProperty, RandomPocketsStayInsideTheirWalls)
{
    // Random outlines, a 20 mm rougher then a 6 mm tool: no rest move leaves the pocket or comes
    // nearer its wall than the tool radius (dense sampling against the drawn outline).
    std::mt19937 rng(6144);
    int withPaths = 0;
    for (int k = 0; k < 20; ++k) {
        const random_shapes::Shape shape = random_shapes::RandomShape(rng, random_shapes::MinTurnFor(10.0));
        SCOPED_TRACE(::testing::Message() << "pocket " << k);
        Milling m;
        random_shapes::BuildChain(shape, *m.op->geometry);
        CToolListPage page(CToolListPage::IDD_DOCUMENT);
        page.GetTool(m.definition->tool_index)->diameter.SetValue(6.0);
        m.cycle->strategy = 8;
        m.cycle->prof_pass_type = 1;
        m.cycle->z_prof_pass.SetValue(5.0);
        m.cycle->overlap = "-2";
        m.cycle->plunge_z = 2;
        CDefUsi previous;
        CCycles_fraisage* pc = new CCycles_fraisage(nullptr, CCycles_fraisage::CONTEXT_POCKET, m.op, 0, 0);
        previous.SetCycle(pc);
        previous.tool->diameter.SetValue(20.0);
        m.op->definitions.AddTail(&previous);
        m.op->definitions.AddTail(m.definition);
        std::unique_ptr<CPathContext> c = m.Context(0.0, 5.0);
        c->profileSet.AddClosedRuns(*c);
        CGrElemTree* slot = nullptr;
        ASSERT_EQ(Compute_Strategy_Path(m.op->path, *c, &m.op->linkMoves, &slot), 1);
        m.op->definitions.RemoveAll();
        int cutting = 0;
        for (CGeometrie* g : GeomElems(*m.op->path)) {
            const int n = std::max(2, static_cast<int>(std::ceil(g->GetLength() / 0.1)));
            for (int i = 0; i <= n; ++i) {
                CVector q(0, 0, 0);
                g->GetPointAt(static_cast<double>(i) / n, &q);
                if (q.z > -5.0 + 1e-6)
                    continue;
                ++cutting;
                q.z = 0.0;
                ASSERT_TRUE(Chain_Contains_Point(*m.op->geometry, q)) << Describe(g);
                ASSERT_GE(DistanceToChain(q, *m.op->geometry), 3.0 - 0.0005) << Describe(g);
            }
        }
        withPaths += cutting > 0 ? 1 : 0;
        DeleteElems(slot);
        delete slot;
    }
    EXPECT_GE(withPaths, 5);
}

#include "RandomPockets.h"
#include "milling/PathList.h"

namespace {

// The straight moves of the path at height z that run along X turned by the angle (degrees).
std::vector<std::pair<CVector, CVector>> SweepPasses(const CGraphicElemList& path, double z, double angle,
                                                     double minLength = 1.0)
{
    const double a = angle * M_PI / 180.0;
    std::vector<std::pair<CVector, CVector>> v;
    for (CGeometrie* g : GeomElems(path)) {
        const CVector p = Elem_StartPoint(*g), q = Elem_EndPoint(*g);
        if (g->GetType() != 2 || std::fabs(p.z - z) > 1e-6 || std::fabs(q.z - z) > 1e-6 || p.DistXY(q) < minLength)
            continue;
        CVector d = q - p;
        d.SetLength(1.0);
        if (std::fabs(std::fabs(d.x * std::cos(a) + d.y * std::sin(a)) - 1.0) < 1e-7)
            v.emplace_back(p, q);
    }
    return v;
}

// The path up to the end of its last span pass at z: the pass round the tool-centre boundary
// that ends a sweep level (its sides along X on the boundary's lines at the given Y) left out.
struct SpansOnly {
    CGraphicElemList list;
    SpansOnly(const CGraphicElemList& path, double z, std::vector<double> sides)
    {
        std::vector<CGraphicElem*> all;
        size_t cut = 0;
        for (POSITION p = path.GetHeadPosition(); p;) {
            CGraphicElem* e = path.GetNext(p);
            all.push_back(e);
            auto* g = dynamic_cast<CGeometrie*>(e);
            if (!g || g->GetType() != 2)
                continue;
            const CVector a = Elem_StartPoint(*g), b = Elem_EndPoint(*g);
            if (std::fabs(a.z - z) > 1e-6 || std::fabs(b.z - z) > 1e-6 || std::fabs(a.y - b.y) > 1e-9
                || a.DistXY(b) < 0.001)
                continue;
            if (std::none_of(sides.begin(), sides.end(), [&](double y) { return std::fabs(a.y - y) < 1e-7; }))
                cut = all.size();
        }
        for (size_t i = 0; i < cut; ++i)
            list.AddTail(all[i]);
    }
};

std::string DumpAround(const CGraphicElemList& path, CGraphicElem* at)
{
    std::vector<CGraphicElem*> v;
    for (POSITION p = path.GetHeadPosition(); p;)
        v.push_back(path.GetNext(p));
    std::string s;
    for (size_t i = 0; i < v.size(); ++i)
        if (v[i] == at)
            for (size_t j = i >= 4 ? i - 4 : 0; j < std::min(v.size(), i + 3); ++j)
                s += "\n " + std::to_string(j) + (v[j]->IsContourElement() ? " " + Describe(static_cast<CGeometrie*>(v[j])) : " rec " + std::to_string(v[j]->GetType()));
    return s;
}

}  // namespace

TEST_F(FacingTest, SweepRectangleZigZagOneWayAndTurned)
{
    Rectangle(100, 50);
    cycle->strategy = 3;
    cycle->sens = 2;
    cycle->plunge_position = 1;
    context = Context(0.0, 5.0);
    ASSERT_EQ(Compute_Strategy_Path(op->path, *context, &op->linkMoves, &slot), 1);
    // Nine passes 5..95, alternating, each joined to the next by the boundary between them: the
    // level's moves follow on without a gap.
    // Then the pass round the boundary, its sides on Y 5 and 45.
    std::vector<std::pair<CVector, CVector>> passes = SweepPasses(SpansOnly(*op->path, -5.0, {5, 45}).list, -5.0, 0.0);
    ASSERT_EQ(passes.size(), 9u);
    EXPECT_EQ(SweepPasses(*op->path, -5.0, 0.0).size(), 11u);
    for (size_t i = 0; i < passes.size(); ++i) {
        const bool right = passes[i].second.x > passes[i].first.x;
        EXPECT_EQ(right, i % 2 == 0) << i;
        EXPECT_NEAR(std::min(passes[i].first.x, passes[i].second.x), 5.0, 1e-6);
        EXPECT_NEAR(std::max(passes[i].first.x, passes[i].second.x), 95.0, 1e-6);
        if (i > 0) {
            EXPECT_LE(passes[i - 1].first.y - passes[i].first.y, 5.0 + 1e-6);
            EXPECT_NEAR(passes[i - 1].second.DistXY(passes[i].first), passes[i - 1].first.y - passes[i].first.y, 1e-6);
        }
    }
    CVector end(0, 0, 0);
    ASSERT_TRUE(Chain_Last_End(&end, op->path));
    EXPECT_NEAR(end.z, 2.0, 1e-9);  // up to the approach height at the end

    // sens 1, automatic plunge position, direct plunge: every pass in decreasing X, cut
    // directly, a transition from the end of each to the start of the next.
    op->path->DeleteAll();
    cycle->sens = 1;
    cycle->plunge_type = 0;
    context = Context(0.0, 5.0);
    ASSERT_EQ(Compute_Strategy_Path(op->path, *context, &op->linkMoves, &slot), 1);
    passes = SweepPasses(SpansOnly(*op->path, -5.0, {5, 45}).list, -5.0, 0.0);
    ASSERT_EQ(passes.size(), 9u);
    for (const auto& p : passes)
        EXPECT_LT(p.second.x, p.first.x);
    // The passes do not meet: a transition between each two, the work feed after it.
    for (const Cut& p : Passes(*op->path, CVector(1, 0, 0), -5.0))
        EXPECT_EQ(p.feed, FEEDS[FEED_WORK]);
    // Fixed plunge position: sens 0 and 1 both run in increasing X.
    for (int sens : {0, 1}) {
        op->path->DeleteAll();
        cycle->sens = sens;
        cycle->plunge_position = 0;
        context = Context(0.0, 5.0);
        ASSERT_EQ(Compute_Strategy_Path(op->path, *context, &op->linkMoves, &slot), 1);
        passes = SweepPasses(SpansOnly(*op->path, -5.0, {5, 45}).list, -5.0, 0.0);
        // The approach move from (-20, 25) onto the line through it is no pass.
        passes.erase(std::remove_if(passes.begin(), passes.end(),
                                    [](const auto& p) { return std::min(p.first.x, p.second.x) < 4.9; }),
                     passes.end());
        ASSERT_EQ(passes.size(), 9u) << sens;
        for (const auto& p : passes)
            EXPECT_GT(p.second.x, p.first.x) << sens;
        // The first pass is the one through the approach point's Y 25; after a transition back
        // over the start of each pass, a link along the left side of the boundary leads to the
        // start of the next one: down to the bottom line, then, the search wrapping round to
        // the top line that no machined line reaches yet, up from Y 30 to the top: eight links.
        const double order[] = {25, 20, 15, 10, 5.00005, 30, 35, 40, 44.99995};
        for (size_t i = 0; i < passes.size(); ++i)
            EXPECT_NEAR(passes[i].first.y, order[i], 1e-6) << sens << " " << i;
        int down = 0, up = 0;
        for (CGeometrie* g : GeomElems(*op->path)) {
            const CVector a = Elem_StartPoint(*g), b = Elem_EndPoint(*g);
            if (std::fabs(a.x - 5) > 1e-6 || std::fabs(b.x - 5) > 1e-6 || std::fabs(a.z + 5) > 1e-9
                || std::fabs(b.z + 5) > 1e-9)
                continue;
            down += a.y - b.y > 4.99 && a.y - b.y < 5.01;
            up += b.y - a.y > 4.99 && b.y - a.y < 5.01;
        }
        EXPECT_EQ(down, 4) << sens;
        EXPECT_EQ(up, 4) << sens;
    }

    // Angle 30: the passes run at 30 degrees. The fixed plunge point (-20, 25) lies outside
    // the pocket: the straight way from it to the first pass would cut the wall, so the tool
    // plunges on the first pass's start, and the opening's approach move lands above it.
    for (int pos : {1, 0}) {
        op->path->DeleteAll();
        op->linkMoves.DeleteAll();
        cycle->plunge_position = pos;
        cycle->sens = 2;
        cycle->contour_number = 30;
        context = Context(0.0, 5.0);
        ASSERT_EQ(Compute_Strategy_Path(op->path, *context, &op->linkMoves, &slot), 1);
        EXPECT_GE(SweepPasses(*op->path, -5.0, 30.0).size(), 9u) << pos;
        if (pos != 0)
            continue;
        CVector first(0, 0, 0);
        ASSERT_TRUE(Chain_First_Start(&first, op->path));
        EXPECT_GE(WallClearance(first), 5.0 - 1e-6);
        bool landed = false;
        for (POSITION p = op->linkMoves.GetHeadPosition(); p;)
            if (auto* g = dynamic_cast<CGoto_type*>(op->linkMoves.GetNext(p)))
                landed = landed || g->GetProgrammed().DistXY(first) < 1e-6;
        EXPECT_TRUE(landed) << Describe(op->linkMoves);
        // No cutting move below the top comes nearer the wall than the tool radius.
        for (CGeometrie* g : GeomElems(*op->path))
            for (double t : {0.0, 0.5, 1.0}) {
                CVector q(0, 0, 0);
                g->GetPointAt(t, &q);
                if (q.z < 0.0)
                    EXPECT_GE(WallClearance(q), 5.0 - 1e-6) << Describe(g);
            }
    }
}

TEST_F(FacingTest, SweepAroundAnIslandReachesTheFarSpans)
{
    // An island 20 x 20 in the middle of the rectangle 100 x 50: the lines that cross it
    // have two spans each. With a ramp plunge every span must be reached along the boundary
    // (round the island or by the restart): all are cut, none nearer the wall or the island
    // than the tool radius, and the cycle page's "ISLAND GEOMETRY" is 0 (no swept profile).
    Rectangle(100, 50);
    CTestOperation* island = new CTestOperation(2, KIND_POCKET);
    AddPolygon(*island->geometry, SquarePoints(40, 15, 20, true), true);
    doc.Add(island);
    cycle->island_groups.push_back(2);
    cycle->strategy = 3;
    cycle->plunge_position = 1;
    cycle->plunge_x = 1;
    cycle->plunge_type = 1;
    cycle->island_geometry = 1;
    for (int sens : {2, 0}) {
        SCOPED_TRACE(sens);
        op->path->DeleteAll();
        cycle->sens = sens;
        context = Context(0.0, 5.0);
        ASSERT_EQ(Compute_Strategy_Path(op->path, *context, &op->linkMoves, &slot), 1);
        EXPECT_EQ(cycle->island_geometry, 0);
        // Lines at 45 .. 5: those at 35 .. 15 cross the island (35..65 x 10..40 with the
        // tool) and have two spans; every point of every span is cut.
        const std::vector<std::pair<CVector, CVector>> moves = SweepPasses(*op->path, -5.0, 0.0, 0.001);
        for (double y : {44.99995, 40.0, 35.0, 30.0, 25.0, 20.0, 15.0, 10.0, 5.00005}) {
            const bool crossing = y > 10.5 && y < 39.5;
            for (double x = 5; x <= 95; x += 0.5) {
                if (crossing && x > 35 && x < 65)
                    continue;
                bool cut = false;
                for (const auto& m : moves)
                    cut = cut || (std::fabs(m.first.y - y) < 1e-6 && x >= std::min(m.first.x, m.second.x) - 1e-6
                                  && x <= std::max(m.first.x, m.second.x) + 1e-6);
                ASSERT_TRUE(cut) << y << " " << x << " " << Describe(*op->path);
            }
        }
        OwnedTree outer, inner;
        AddPolygon(outer, {CVector(0, 0, 0), CVector(0, 50, 0), CVector(100, 50, 0), CVector(100, 0, 0)}, true);
        AddPolygon(inner, SquarePoints(40, 15, 20, true), true);
        for (CGeometrie* g : GeomElems(*op->path))
            for (int k = 0; k <= 10; ++k) {
                CVector q(0, 0, 0);
                g->GetPointAt(k / 10.0, &q);
                if (std::fabs(q.z + 5) > 1e-9)
                    continue;
                q.z = 0;
                ASSERT_GE(std::min(DistanceToChain(q, outer), DistanceToChain(q, inner)), 5 - 0.0005) << Describe(g);
            }
    }
    // A swept profile sets it to 1.
    CGrElemTree section;
    section.AddTail(new CSegment_type(CVector(0, 0, 0), CVector(0.5, 5, 0)));
    op->sweptSection = &section;
    op->path->DeleteAll();
    context = Context(0.0, 5.0);
    Compute_Strategy_Path(op->path, *context, &op->linkMoves, &slot);
    op->sweptSection = nullptr;
    section.DeleteAll();
    EXPECT_EQ(cycle->island_geometry, 1);
}

TEST_F(FacingTest, SweepEntryBesideTheFirstPassAndJoinsBetweenLevels)
{
    // POS 2, X 5: the entry 5 to the right of the first pass (which runs along +X on the top
    // line), an approach move from there onto the pass.
    Rectangle(100, 50);
    cycle->strategy = 3;
    cycle->sens = 2;
    cycle->plunge_position = 2;
    cycle->plunge_x = 5;
    cycle->z_prof_pass.SetValue(2.5);
    context = Context(0.0, 5.0);
    ASSERT_EQ(Compute_Strategy_Path(op->path, *context, &op->linkMoves, &slot), 1);
    bool approachMove = false;
    double feed = 0.0;
    std::vector<CGeometrie*> moves;
    for (POSITION pos = op->path->GetHeadPosition(); pos;) {
        CGraphicElem* e = op->path->GetNext(pos);
        if (e->GetType() == 5 && static_cast<CTech_infos_type*>(e)->GetKind() == TECH_FEED)
            feed = static_cast<CTech_infos_type*>(e)->GetValue();
        if (!e->IsContourElement())
            continue;
        CGeometrie* g = static_cast<CGeometrie*>(e);
        moves.push_back(g);
        const CVector a = Elem_StartPoint(*g), b = Elem_EndPoint(*g);
        if (feed == context->feeds[FEED_APPROACH] && a.DistXY(CVector(5, 39.99995, 0)) < 1e-6
            && b.DistXY(CVector(5, 44.99995, 0)) < 1e-6 && std::fabs(a.z + 2.5) < 1e-9)
            approachMove = true;
    }
    EXPECT_TRUE(approachMove);
    // The first level ends at the bottom line's far end (5.00005 on the left after nine
    // alternating passes: (95, 5.00005)); the second level starts 5 below the top line at X 5,
    // 40 mm away: up to the approach height, across at rapid, down.
    bool rapidAcross = false;
    for (CGeometrie* g : moves) {
        const CVector a = Elem_StartPoint(*g), b = Elem_EndPoint(*g);
        if (std::fabs(a.z - 2.0) < 1e-9 && std::fabs(b.z - 2.0) < 1e-9 && a.DistXY(CVector(95, 5.00005, 0)) < 1e-6
            && b.DistXY(CVector(5, 39.99995, 0)) < 1e-6)
            rapidAcross = true;
    }
    EXPECT_TRUE(rapidAcross);
}

TEST_F(FacingTest, SweepWithoutSideStepGivesNoPath)
{
    // An overlap as large as the tool (step 0) or larger (negative step) would never reach
    // the boundary's bottom: no path.
    Rectangle(100, 50);
    cycle->strategy = 3;
    for (double step : {0.0, 0.0004, -3.0}) {
        context = Context(0.0, 5.0);
        context->sideStep = step;
        EXPECT_EQ(Compute_Strategy_Path(op->path, *context, &op->linkMoves, &slot), 0) << step;
        EXPECT_TRUE(SweepPasses(*op->path, -5.0, 0.0).empty()) << step;
    }
    // A pocket narrower than the tool: no lines, the strategy still finishes.
    op->geometry->DeleteAll();
    Rectangle(100, 8);
    context = Context(0.0, 5.0);
    EXPECT_EQ(Compute_Strategy_Path(op->path, *context, &op->linkMoves, &slot), 1);
    EXPECT_TRUE(SweepPasses(*op->path, -5.0, 0.0).empty());
}

namespace {

// The contour elements of the path that lie wholly at height z, in order.
std::vector<CGeometrie*> LevelElems(const CGraphicElemList& path, double z)
{
    std::vector<CGeometrie*> v;
    for (CGeometrie* g : GeomElems(path))
        if (std::fabs(Elem_StartPoint(*g).z - z) < 1e-9 && std::fabs(Elem_EndPoint(*g).z - z) < 1e-9)
            v.push_back(g);
    return v;
}

std::vector<CArc_type*> JointArcs(const CGraphicElemList& path)
{
    std::vector<CArc_type*> v;
    for (CGeometrie* g : GeomElems(path))
        if (g->GetType() == 3 && static_cast<CArc_type*>(g)->GetFilletMark() == 4)
            v.push_back(static_cast<CArc_type*>(g));
    return v;
}

// The direction of travel just after the start and just before the end (sampled).
CVector StartDirection(CGeometrie& g)
{
    CVector a(0, 0, 0), b(0, 0, 0);
    g.GetPointAt(0.0, &a);
    g.GetPointAt(1e-4, &b);
    CVector d = b - a;
    d.z = 0;
    d.SetLength(1.0);
    return d;
}

CVector EndDirection(CGeometrie& g)
{
    CVector a(0, 0, 0), b(0, 0, 0);
    g.GetPointAt(1.0 - 1e-4, &a);
    g.GetPointAt(1.0, &b);
    CVector d = b - a;
    d.z = 0;
    d.SetLength(1.0);
    return d;
}

}  // namespace

TEST_F(FacingTest, SweepJointsRoundedWithTheSmoothingRadius)
{
    // Zig-zag on the rectangle: without a radius, or with one below 0.0005, the joints stay
    // sharp (the same path); with 2, each pass meets its 5 mm link through an arc of radius 2
    // (corner flag 4), tangent both ways, and the level runs on without a gap, inside the
    // tool-centre boundary (5, 5)-(95, 45).
    Rectangle(100, 50);
    cycle->strategy = 3;
    cycle->sens = 2;
    cycle->plunge_position = 1;
    cycle->plunge_x = 1;  // the entry 1 inside the boundary
    std::string sharp;
    for (double r : {0.0, 0.0004, 2.0}) {
        SCOPED_TRACE(r);
        op->path->DeleteAll();
        cycle->smoothing_radius = r;
        context = Context(0.0, 5.0);
        ASSERT_EQ(Compute_Strategy_Path(op->path, *context, &op->linkMoves, &slot), 1);
        const std::string text = Describe(*op->path);
        if (r < GEOM_TOL) {
            EXPECT_TRUE(JointArcs(*op->path).empty());
            if (sharp.empty())
                sharp = text;
            EXPECT_EQ(text, sharp);
            continue;
        }
        const std::vector<CArc_type*> arcs = JointArcs(*op->path);
        EXPECT_EQ(arcs.size(), 16u) << text;
        for (CArc_type* a : arcs)
            EXPECT_NEAR(std::fabs(a->GetRadius()), 2.0, 1e-6);
        const std::vector<CGeometrie*> level = LevelElems(*op->path, -5.0);
        ASSERT_FALSE(level.empty());
        for (size_t i = 0; i + 1 < level.size(); ++i) {
            EXPECT_LT(Elem_EndPoint(*level[i]).Dist(Elem_StartPoint(*level[i + 1])), 1e-6) << i;
            if (level[i]->GetType() == 3 || level[i + 1]->GetType() == 3) {
                EXPECT_GT(EndDirection(*level[i]).Dot(StartDirection(*level[i + 1])), 1.0 - 1e-3) << i;
            }
        }
        for (CGeometrie* g : level)
            for (int k = 0; k <= 10; ++k) {
                CVector q(0, 0, 0);
                g->GetPointAt(k / 10.0, &q);
                EXPECT_TRUE(q.x > 5 - 1e-6 && q.x < 95 + 1e-6 && q.y > 5 - 1e-6 && q.y < 45 + 1e-6) << Describe(g);
            }
        EXPECT_EQ(SweepPasses(SpansOnly(*op->path, -5.0, {5, 45}).list, -5.0, 0.0).size(), 9u);
    }
}

TEST_F(FacingTest, SweepLinksAcrossLinesStartWhereTheRoundingArcBegan)
{
    // One way with a ramp plunge: every pass is reached by a link down the left side from
    // the start of the pass before. With a radius of 2 the pass before begins after its
    // rounding arc, so the link starts where that arc begins, 2 above the pass's line.
    Rectangle(100, 50);
    cycle->strategy = 3;
    cycle->sens = 0;
    cycle->plunge_position = 1;
    cycle->plunge_x = 1;  // the entry 1 inside the boundary
    cycle->plunge_type = 1;
    cycle->smoothing_radius = 2.0;
    context = Context(0.0, 5.0);
    ASSERT_EQ(Compute_Strategy_Path(op->path, *context, &op->linkMoves, &slot), 1);
    const SpansOnly spans(*op->path, -5.0, {5, 45});
    const std::vector<std::pair<CVector, CVector>> passes = SweepPasses(spans.list, -5.0, 0.0);
    ASSERT_EQ(passes.size(), 9u) << Describe(*op->path);
    for (const auto& p : passes)
        EXPECT_GT(p.second.x, p.first.x);
    const std::vector<CArc_type*> arcs = JointArcs(*op->path);
    EXPECT_EQ(arcs.size(), 8u);
    std::vector<std::pair<CVector, CVector>> links;
    for (CGeometrie* g : LevelElems(spans.list, -5.0)) {
        const CVector a = Elem_StartPoint(*g), b = Elem_EndPoint(*g);
        if (g->GetType() == 2 && std::fabs(a.x - 5) < 1e-6 && std::fabs(b.x - 5) < 1e-6 && a.y > b.y + 1e-6)
            links.emplace_back(a, b);
    }
    ASSERT_EQ(links.size(), 8u) << Describe(*op->path);
    for (size_t i = 0; i < links.size(); ++i) {
        const double line = passes[i].first.y;  // the line of the pass before
        EXPECT_NEAR(links[i].first.y, i == 0 ? 44.99995 : line + 2.0, 1e-6) << i;
        EXPECT_NEAR(links[i].second.y, passes[i + 1].first.y + 2.0, 1e-6) << i;
        if (i > 0) {
            EXPECT_LT(Elem_StartPoint(*arcs[i - 1]).DistXY(links[i].first), 1e-6) << i;
        }
    }
}

TEST_F(FacingTest, SweepZigZagRestartsAtASpanLinkedFromBelow)
{
    // A U-shaped pocket, zig-zag with a ramp plunge: the sweep runs down the left prong and
    // across the bottom; the right prong, which no link along the boundary reaches from
    // there, is reached by the restart: its lowest span links to the machined bottom line
    // (the out flag), and the prong is cleared upwards. Every span is cut, every move keeps
    // the tool radius from the walls.
    const std::vector<CVector> u{CVector(0, 0, 0),  CVector(100, 0, 0), CVector(100, 60, 0), CVector(70, 60, 0),
                                 CVector(70, 22, 0), CVector(30, 22, 0), CVector(30, 60, 0),  CVector(0, 60, 0)};
    AddPolygon(*op->geometry, u, true);
    cycle->strategy = 3;
    cycle->sens = 2;
    cycle->plunge_position = 1;
    cycle->plunge_x = 1;  // the entry 1 inside the boundary
    cycle->plunge_type = 1;
    context = Context(0.0, 5.0);
    ASSERT_EQ(Compute_Strategy_Path(op->path, *context, &op->linkMoves, &slot), 1);
    // The boundary's sides along X: Y 5, 55 (the prongs' tops) and 17 (under the U's inside).
    const std::vector<std::pair<CVector, CVector>> passes =
        SweepPasses(SpansOnly(*op->path, -5.0, {5, 55, 17}).list, -5.0, 0.0, 0.001);
    EXPECT_EQ(passes.size(), 19u) << Describe(*op->path);
    std::vector<std::pair<CVector, CVector>> right;
    for (const auto& p : passes)
        if (std::min(p.first.x, p.second.x) > 50)
            right.push_back(p);
    ASSERT_EQ(right.size(), 8u);
    for (size_t i = 0; i < right.size(); ++i) {
        if (i > 0) {
            EXPECT_GT(right[i].first.y, right[i - 1].first.y) << i;
        }
        EXPECT_EQ(right[i].second.x > right[i].first.x, right[0].second.x > right[0].first.x ? i % 2 == 0 : i % 2 == 1);
    }
    OwnedTree outline;
    AddPolygon(outline, u, true);
    for (CGeometrie* g : LevelElems(*op->path, -5.0))
        for (int k = 0; k <= 20; ++k) {
            CVector q(0, 0, 0);
            g->GetPointAt(k / 20.0, &q);
            q.z = 0;
            EXPECT_GE(DistanceToChain(q, outline), 5.0 - 0.0005) << Describe(g);
        }
}

TEST_F(FacingTest, SweepSpansNoLinkReachesAreCutWhateverThePlunge)
{
    // Two squares joined by a channel narrower than the tool: two tool-centre regions. With a
    // straight plunge the spans of the far square are cut directly (reached by transitions);
    // with a ramp plunge no boundary link reaches them, and they were left: the search starts
    // again at them, a transition takes the tool there and it enters by its ramp.
    AddPolygon(*op->geometry,
               {CVector(0, 0, 0), CVector(40, 0, 0), CVector(40, 17, 0), CVector(60, 17, 0), CVector(60, 0, 0),
                CVector(100, 0, 0), CVector(100, 40, 0), CVector(60, 40, 0), CVector(60, 23, 0), CVector(40, 23, 0),
                CVector(40, 40, 0), CVector(0, 40, 0)},
               true);
    cycle->strategy = 3;
    cycle->plunge_position = 1;
    cycle->plunge_x = 1;  // the entry 1 inside the boundary
    for (int sens : {0, 2})
        for (int type : {0, 1}) {
            SCOPED_TRACE(::testing::Message() << "sens " << sens << " plunge " << type);
            op->path->DeleteAll();
            cycle->sens = sens;
            cycle->plunge_type = type;
            context = Context(0.0, 5.0);
            ASSERT_EQ(Compute_Strategy_Path(op->path, *context, &op->linkMoves, &slot), 1);
            int near = 0, far = 0;
            for (const auto& p : SweepPasses(SpansOnly(*op->path, -5.0, {5, 35}).list, -5.0, 0.0, 0.001))
                (std::min(p.first.x, p.second.x) > 50 ? far : near) += 1;
            EXPECT_EQ(near, 7);
            EXPECT_EQ(far, 7) << Describe(*op->path);
        }
}

TEST(SweepProperty, RandomPocketsWithIslandsCoveredAndClear)
{
    // Random pockets with islands, drawn either way, at random angles, steps, senses,
    // allowances, smoothing radii and plunges: no cutting point nearer the wall or an island
    // than the tool radius plus the allowance, and, with a straight plunge (every span is then
    // cut), every point of the tool-centre region within the side step of a pass (dense
    // sampling against the drawn shapes).
    std::mt19937 rng(6173);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    int withPasses = 0;
    for (int k = 0; k < 24; ++k) {
        const double allowance = k % 2 ? 0.5 : 0.0;
        const double step = 2.0 + 6.0 * unit(rng);
        const double angle = std::floor(unit(rng) * 180.0);
        const double smoothing = k % 4 == 3 ? 1.5 : 0.0;
        const int plunge = k % 5 == 4 ? 1 : 0;
        const random_shapes::Pocket p = random_shapes::RandomPocket(rng, 5.0 + allowance);
        SCOPED_TRACE(::testing::Message() << "pocket " << k << " islands " << p.islands.size() << " step " << step
                                          << " angle " << angle << " sens " << k % 3
                                          << " smoothing " << smoothing << " plunge " << plunge);
        Milling m;
        random_shapes::BuildChain(p.outline, *m.op->geometry);
        int group = 2;
        for (const random_shapes::Shape& s : p.islands) {
            CTestOperation* island = new CTestOperation(group, KIND_POCKET);
            random_shapes::BuildChain(s, *island->geometry);
            island->refs[3] = 0.0;
            m.doc.Add(island);
            m.cycle->island_groups.push_back(group++);
        }
        m.cycle->strategy = 3;
        m.cycle->contour_number = angle;
        m.cycle->sens = k % 3;
        // Automatic entry above the highest offset, or at the start of the first pass (the
        // fixed point of POS 0 is the user's and may lie anywhere).
        m.cycle->plunge_position = k % 2 ? 1 : 2;
        m.cycle->plunge_x = k % 2 ? 1.0 : 0.0;
        m.cycle->prof_pass_type = 1;
        m.cycle->z_prof_pass.SetValue(2.5);
        m.cycle->overlap = std::to_string(-step).c_str();
        m.cycle->side_offset.SetValue(allowance);
        m.cycle->island_offset.SetValue(allowance);
        m.cycle->plunge_z = 2;
        m.cycle->smoothing_radius = smoothing;
        m.cycle->plunge_type = plunge;
        m.definition->strategies->short_transitions.altitude_type = 3;
        m.definition->strategies->short_transitions.up.SetValue(1.0);
        std::unique_ptr<CPathContext> c = m.Context(0.0, 5.0);
        CGrElemTree* slot = nullptr;
        ASSERT_EQ(Compute_Strategy_Path(m.op->path, *c, &m.op->linkMoves, &slot), 1);
        OwnedTree outline;
        random_shapes::BuildChain(p.outline, outline);
        std::vector<std::unique_ptr<OwnedTree>> islands;
        for (const random_shapes::Shape& s : p.islands) {
            islands.push_back(std::make_unique<OwnedTree>());
            random_shapes::BuildChain(s, *islands.back());
        }
        auto clearance = [&](const CVector& q, bool* inside) {
            double d = DistanceToChain(q, outline);
            *inside = Chain_Contains_Point(outline, q);
            for (const auto& island : islands) {
                d = std::min(d, DistanceToChain(q, *island));
                *inside = *inside && !Chain_Contains_Point(*island, q);
            }
            return d;
        };
        const double r = 5.0 + allowance;
        double feed = 0.0;
        for (POSITION pos = m.op->path->GetHeadPosition(); pos;) {
            CGraphicElem* e = m.op->path->GetNext(pos);
            if (e->GetType() == 5 && static_cast<CTech_infos_type*>(e)->GetKind() == TECH_FEED)
                feed = static_cast<CTech_infos_type*>(e)->GetValue();
            // The approach move runs straight from the entry point to the first pass and the
            // plunge comes down on the entry point, which may be the user's fixed point (no
            // offset chain for the automatic one), as the cycle asks; not checked.
            if (!e->IsContourElement() || feed == c->feeds[FEED_APPROACH] || feed == c->feeds[FEED_PLUNGE])
                continue;
            CGeometrie* g = static_cast<CGeometrie*>(e);
            const int n = std::max(2, static_cast<int>(std::ceil(g->GetLength() / 0.1)));
            for (int i = 0; i <= n; ++i) {
                CVector q(0, 0, 0);
                g->GetPointAt(static_cast<double>(i) / n, &q);
                if (std::fabs(q.z + 2.5) > 1e-6 && std::fabs(q.z + 5.0) > 1e-6)
                    continue;
                q.z = 0.0;
                bool inside = false;
                const double d = clearance(q, &inside);
                ASSERT_TRUE(inside) << Describe(g);
                ASSERT_GE(d, r - 0.0005) << Describe(g) << DumpAround(*m.op->path, g);
            }
        }
        // Coverage at the bottom level, in the frame of the passes: no point of the tool-centre
        // region between two pass lines farther than the step from both, and every point of
        // each line in that region on a pass of it.
        const double t = -angle * M_PI / 180.0;
        auto turned = [t](const CVector& v) {
            return CVector(v.x * std::cos(t) - v.y * std::sin(t), v.x * std::sin(t) + v.y * std::cos(t), 0.0);
        };
        auto unturned = [t](double x, double y) {
            return CVector(x * std::cos(-t) - y * std::sin(-t), x * std::sin(-t) + y * std::cos(-t), 0.0);
        };
        std::vector<std::pair<CVector, CVector>> passes;
        for (const auto& s : SweepPasses(*m.op->path, -5.0, angle, 0.001))
            passes.emplace_back(turned(s.first), turned(s.second));
        withPasses += passes.empty() ? 0 : 1;
        std::vector<double> ys;
        for (const auto& s : passes)
            if (std::none_of(ys.begin(), ys.end(), [&](double y) { return std::fabs(y - s.first.y) < 1e-6; }))
                ys.push_back(s.first.y);
        std::sort(ys.begin(), ys.end());
        CVector lo, hi;
        GetListRunBox(outline, 0, outline.GetCount(), &lo, &hi);
        const double R = std::hypot(hi.x - lo.x, hi.y - lo.y) + std::hypot(lo.x, lo.y) + std::hypot(hi.x, hi.y);
        for (size_t i = 1; i < (plunge == 0 ? ys.size() : 0); ++i) {
            // Lines farther apart: no point of the region between them farther than the step
            // from both.
            if (ys[i] - ys[i - 1] <= step + 1e-6)
                continue;
            for (double y = ys[i - 1] + step + 0.01; y < ys[i] - step - 0.01; y += 0.5)
                for (double x = -R; x <= R; x += 0.5) {
                    const CVector q = unturned(x, y);
                    bool inside = false;
                    if (q.x < lo.x || q.x > hi.x || q.y < lo.y || q.y > hi.y)
                        continue;
                    ASSERT_FALSE(clearance(q, &inside) > r + 0.01 && inside) << "between lines at " << y << " x " << x;
                }
        }
        // Every point of a line inside the region is cut, unless a span was left for want of a
        // straight plunge or a rounding arc cut a pass end short.
        for (double y : plunge == 0 && smoothing == 0.0 ? ys : std::vector<double>())
            for (double x = -R; x <= R; x += 0.25) {
                const CVector q = unturned(x, y);
                bool inside = false;
                if (q.x < lo.x || q.x > hi.x || q.y < lo.y || q.y > hi.y || clearance(q, &inside) < r + 0.01 || !inside)
                    continue;
                bool on = false;
                for (const auto& s : passes)
                    on = on || (std::fabs(s.first.y - y) < 1e-6 && x >= std::min(s.first.x, s.second.x) - 1e-6
                                && x <= std::max(s.first.x, s.second.x) + 1e-6);
                ASSERT_TRUE(on) << "line " << y << " x " << x;
            }
        DeleteElems(slot);
        delete slot;
    }
    EXPECT_GE(withPasses, 12);
}
