// Facing through the dispatcher on a real operation.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "MillingFixture.h"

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
    ~FacingTest() override { delete slot; }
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
        previous->tool = new CTool;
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
        ASSERT_EQ(plunges.size(), 4u);
        // Each plunge within the circle the rougher cleared at its corner, the whole tool
        // inside it, one per corner.
        std::vector<bool> seen(4, false);
        for (const CVector& p : plunges)
            for (int i = 0; i < 4; ++i)
                if (p.DistXY(corners[i]) < reach) {
                    EXPECT_LE(p.DistXY(corners[i]), reach - 3.0 + 1e-3) << Point(p);
                    EXPECT_FALSE(seen[static_cast<size_t>(i)]);
                    seen[static_cast<size_t>(i)] = true;
                }
        EXPECT_EQ(std::count(seen.begin(), seen.end(), true), 4);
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
