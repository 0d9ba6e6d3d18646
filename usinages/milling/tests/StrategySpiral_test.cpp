// Spiral pocketing and plunge milling through the dispatcher, on a real operation.
#include <gtest/gtest.h>

#include <cstdio>

#include "milling/PathList.h"
#include "milling/StrategySpiral.h"
#include "MillingFixture.h"

using namespace milling_fixture;
using namespace path_test;

namespace {

struct SpiralTest : ::testing::Test, Milling {
    CGrElemTree* slot = nullptr;
    std::unique_ptr<CPathContext> context;

    SpiralTest()
    {
        cycle->depth_offset = 0.5;
        cycle->prof_pass_type = 1;
        cycle->z_prof_pass.SetValue(3.0);
        cycle->overlap = "-5";
        cycle->plunge_x = 50;
        cycle->plunge_y = 25;
        cycle->plunge_z = 2;
    }
    // The clockwise rectangle (x0, y0)-(x1, y1) at height 0 in the operation's geometry.
    void Rectangle(double x0, double y0, double x1, double y1)
    {
        AddPolygon(*op->geometry, {CVector(x0, y0, 0), CVector(x0, y1, 0), CVector(x1, y1, 0),
                                   CVector(x1, y0, 0)},
                   true);
    }
    // The tool of the document's list (the context takes a fresh copy of it).
    CTool& ListTool()
    {
        CToolListPage page(CToolListPage::IDD_DOCUMENT);
        return *page.GetTool(definition->tool_index);
    }
    BYTE Compute(int strategy, double depth = 10.0)
    {
        cycle->strategy = strategy;
        context = Context(0.0, depth);
        return Compute_Strategy_Path(op->path, *context, &op->linkMoves, &slot);
    }
};

}  // namespace

TEST_F(SpiralTest, EscargotLevelByLevel)
{
    Rectangle(0, 0, 100, 50);
    ASSERT_EQ(Compute(0), 1);
    const CGrElemTree& path = *op->path;
    EXPECT_EQ(CuttingLevels(path), (std::vector<double>{-3, -6, -9, -9.5}));
    // Spindle on first, off last; the tool ends back at the approach height.
    EXPECT_EQ(Describe(path.GetHead()), "K7:12000");
    EXPECT_EQ(Describe(path.GetTail()), "K6:12000");
    CGraphicElem* last = nullptr;
    ASSERT_TRUE(Path_Last_Elem(&last, nullptr, path));
    EXPECT_NEAR(Elem_EndPoint(*static_cast<CGeometrie*>(last)).z, 2.0, 1e-9);
    EXPECT_NEAR(Elem_EndPoint(*static_cast<CGeometrie*>(last)).DistXY(Elem_StartPoint(*static_cast<CGeometrie*>(last))), 0.0, 1e-9);
    // The entry at every level: a plunge at the approach point from the level above.
    std::vector<std::pair<double, double>> plunges;
    const std::vector<double> levels{2, -3, -6, -9, -9.5};
    for (CGeometrie* g : GeomElems(path))
        if (g && g->GetType() == 2) {
            const CVector a = Elem_StartPoint(*g), b = Elem_EndPoint(*g);
            if (a.DistXY(CVector(50, 25, 0)) < 1e-9 && b.DistXY(a) < 1e-9)
                for (size_t k = 1; k < levels.size(); ++k)
                    if (a.z == levels[k - 1] && b.z == levels[k])
                        plunges.emplace_back(a.z, b.z);
        }
    EXPECT_EQ(plunges, (std::vector<std::pair<double, double>>{{2, -3}, {-3, -6}, {-6, -9}, {-9, -9.5}}));
    // The first level is written as a subprogram that the others call.
    EXPECT_EQ(SubprogramKinds(path), "2 3 4 3 4 3 4 3");
    EXPECT_TRUE(SubprogramsBalanced(path));
    // One path: every move starts where the one before ended.
    EXPECT_EQ(PathGaps(path), 0);
    EXPECT_TRUE(IndexMatches(path));
}

TEST_F(SpiralTest, NoSubprogramsWithOneLevelOrABallCutter)
{
    Rectangle(0, 0, 100, 50);
    // 2.5 deep with the floor allowance 0.5: one level.
    ASSERT_EQ(Compute(0, 2.5), 1);
    EXPECT_EQ(CuttingLevels(*op->path), (std::vector<double>{-2}));
    EXPECT_EQ(SubprogramKinds(*op->path), "");
    op->ClearToolpath();
    ListTool().type = 2;
    ASSERT_EQ(Compute(0), 1);
    EXPECT_EQ(CuttingLevels(*op->path).size(), 4u);
    EXPECT_EQ(SubprogramKinds(*op->path), "");
}

namespace {

// The signed distance of p from the axis-parallel rectangle in XY (negative inside).
double RectDistanceStrategySpiral(const CVector& p, double x0, double y0, double x1, double y1)
{
    const double dx = std::max({x0 - p.x, 0.0, p.x - x1});
    const double dy = std::max({y0 - p.y, 0.0, p.y - y1});
    if (dx > 0 || dy > 0)
        return std::hypot(dx, dy);
    return -std::min({p.x - x0, x1 - p.x, p.y - y0, y1 - p.y});
}

// The smallest distance from the rectangle of the path's moves across at the height z,
// sampled along each element.
double NearestAtLevel(const CGraphicElemList& path, double z, double x0, double y0, double x1, double y1)
{
    double best = 1e300;
    for (POSITION pos = path.GetHeadPosition(); pos;) {
        CGraphicElem* e = path.GetNext(pos);
        if (!e->IsContourElement())
            continue;
        CGeometrie* g = static_cast<CGeometrie*>(e);
        for (int i = 0; i <= 20; ++i) {
            CVector p(0, 0, 0);
            g->GetPointAt(i / 20.0, &p);
            if (std::fabs(p.z - z) < 1e-9)
                best = std::min(best, RectDistanceStrategySpiral(p, x0, y0, x1, y1));
        }
    }
    return best;
}

// The vertical moves from the height `from` down to `to`, as the points reached; with
// rising, only those that the next move leaves straight up again (plunge milling).
std::vector<CVector> PlungesTo(const CGraphicElemList& path, double from, double to, bool rising = false)
{
    std::vector<CVector> v;
    std::vector<CGeometrie*> moves;
    for (POSITION pos = path.GetHeadPosition(); pos;) {
        CGraphicElem* e = path.GetNext(pos);
        if (e->IsContourElement())
            moves.push_back(static_cast<CGeometrie*>(e));
    }
    for (size_t i = 0; i < moves.size(); ++i) {
        CGeometrie* g = moves[i];
        const CVector a = Elem_StartPoint(*g), b = Elem_EndPoint(*g);
        if (g->GetType() != 2 || a.DistXY(b) > 1e-9 || std::fabs(a.z - from) > 1e-9 || std::fabs(b.z - to) > 1e-9)
            continue;
        if (rising && (i + 1 == moves.size() || Elem_EndPoint(*moves[i + 1]).DistXY(b) > 1e-9
                       || Elem_EndPoint(*moves[i + 1]).z <= b.z))
            continue;
        v.push_back(b);
    }
    return v;
}

}  // namespace

TEST_F(SpiralTest, InverseFromAFixedPlungePointStartsEveryGroupThere)
{
    Rectangle(0, 0, 100, 50);
    cycle->plunge_x = 32;
    cycle->plunge_y = 22;
    ASSERT_EQ(Compute(1), 1);
    const CGrElemTree& path = *op->path;
    // At every level, after the plunge at (32, 22): a "Prise de passe" move from there to the
    // first point of the loops.
    int groups = 0;
    double feed = 0.0;
    bool afterPlunge = false;
    for (POSITION pos = path.GetHeadPosition(); pos;) {
        CGraphicElem* e = path.GetNext(pos);
        if (e->GetType() == 5) {
            if (static_cast<CTech_infos_type*>(e)->GetKind() == TECH_FEED)
                feed = static_cast<CTech_infos_type*>(e)->GetValue();
            continue;
        }
        CGeometrie* g = static_cast<CGeometrie*>(e);
        const CVector a = Elem_StartPoint(*g), b = Elem_EndPoint(*g);
        if (afterPlunge) {
            EXPECT_NEAR(a.DistXY(CVector(32, 22, 0)), 0, 1e-9);
            EXPECT_GT(a.DistXY(b), 0.0005);
            EXPECT_NEAR(a.z, b.z, 1e-9);
            EXPECT_EQ(feed, 700);
            ++groups;
        }
        afterPlunge = a.DistXY(b) < 1e-9 && b.z < a.z && b.DistXY(CVector(32, 22, 0)) < 1e-9 && b.z < 0;
    }
    EXPECT_EQ(groups, 4);
    EXPECT_EQ(PathGaps(path), 0);
    EXPECT_TRUE(SubprogramsBalanced(path));
}

TEST_F(SpiralTest, TreflagePlungesAlongTheLoops)
{
    Rectangle(0, 0, 100, 50);
    // A spacing longer than any loop: one plunge a loop, at its start. The loops lie 5, 10,
    // 15, 20 and 25 (the middle line) inside the wall.
    cycle->inc_plunge = 1000;
    ASSERT_EQ(Compute(2), 1);
    const CGrElemTree& path = *op->path;
    const double levels[5] = {2.0, -3.0, -6.0, -9.0, -9.5};
    for (int k = 1; k < 5; ++k) {
        SCOPED_TRACE(levels[k]);
        std::vector<double> insets;
        for (const CVector& p : PlungesTo(path, levels[k - 1], levels[k], true))
            insets.push_back(-RectDistanceStrategySpiral(p, 0, 0, 100, 50));
        std::sort(insets.begin(), insets.end());
        ASSERT_EQ(insets.size(), 5u);
        for (size_t i = 0; i < insets.size(); ++i)
            EXPECT_NEAR(insets[i], 5.0 * (i + 1), 1e-6);
    }
    // Each plunge is a subprogram of its level, written once and called at every further
    // plunge of the level, in balanced pairs.
    EXPECT_TRUE(SubprogramsBalanced(path));
    EXPECT_EQ(SubprogramKinds(path).substr(0, 12), "2 3 4 3 4 3 ");
    EXPECT_EQ(PathGaps(path), 0);
    // The tool walks at the floor of the level above (at the approach height for the first
    // level) and plunges from there.
    EXPECT_EQ(CuttingLevels(path), (std::vector<double>{-3, -6, -9}));

    // A spacing of 4: plunges every 4 along each loop, from its start.
    op->ClearToolpath();
    cycle->inc_plunge = 4;
    ASSERT_EQ(Compute(2), 1);
    const std::vector<CVector> plunges = PlungesTo(*op->path, 2.0, -3.0, true);
    // Loops of 260, 220, 180, 140 and 100 (the middle line out and back): 65 + 55 + 45 + 35
    // + 25 plunges (none twice where a loop comes back to its start).
    EXPECT_EQ(plunges.size(), 225u);
    EXPECT_TRUE(SubprogramsBalanced(*op->path));
}

TEST_F(SpiralTest, NoPathWithoutAStepOrAPlungeSpacing)
{
    Rectangle(0, 0, 100, 50);
    cycle->inc_plunge = 0.0;
    EXPECT_EQ(Compute(2), 0);
    EXPECT_TRUE(op->path->IsEmpty());
    // An overlap larger than the tool (a negative step) or a step of 0.0004.
    for (const char* overlap : {"12", "-0.0004"}) {
        SCOPED_TRACE(overlap);
        op->ClearToolpath();
        cycle->overlap = overlap;
        EXPECT_EQ(Compute(0), 0);
        EXPECT_TRUE(op->path->IsEmpty());
    }
    // A pocket narrower than the tool: no level cuts anything.
    op->ClearToolpath();
    op->geometry->DeleteAll();
    cycle->overlap = "-5";
    Rectangle(0, 0, 8, 8);
    EXPECT_EQ(Compute(0), 0);
    EXPECT_TRUE(op->path->IsEmpty());
}

TEST_F(SpiralTest, PlungeBesideTheLongestOpenWall)
{
    Rectangle(0, 0, 100, 50);
    // Sides: left (50 up), top (100 to the right), right (50 down), bottom (100 to the left).
    struct Case {
        std::vector<int> open;
        CVector approach;
    };
    // The left and top sides make the longest run (150): its middle is 25 along the top; with
    // two equal runs (top and bottom) the first counts. X = 10 on the left of the run.
    for (const Case& c : {Case{{0, 1, 3}, CVector(25, 60, 0)}, Case{{1, 3}, CVector(50, 60, 0)}}) {
        op->ClearToolpath();
        op->draftAngles->SetSize(0);
        op->draftTypes->SetSize(0);
        for (int i = 0; i < 4; ++i) {
            op->draftAngles->Add(0.0);
            op->draftTypes->Add(0);
        }
        for (int i : c.open)
            op->draftTypes->SetAt(i, 127);
        cycle->plunge_position = 1;
        cycle->plunge_x = 10;
        ASSERT_EQ(Compute(0), 1);
        const std::vector<CVector> entries = PlungesTo(*op->path, 2.0, -3.0);
        ASSERT_FALSE(entries.empty());
        EXPECT_NEAR(entries.front().DistXY(c.approach), 0, 1e-9);
        // The opening's approach moves end above it.
        bool moved = false;
        for (POSITION pos = op->linkMoves.GetHeadPosition(); pos;) {
            CGraphicElem* e = op->linkMoves.GetNext(pos);
            if (e->GetType() == 7 && static_cast<CGoto_type*>(e)->GetMoveType() == 3) {
                EXPECT_NEAR(static_cast<CGoto_type*>(e)->GetProgrammed().DistXY(c.approach), 0, 1e-9);
                moved = true;
            }
        }
        EXPECT_TRUE(moved);
        // An open wall writes no subprograms.
        EXPECT_EQ(SubprogramKinds(*op->path), "");
        EXPECT_EQ(PathGaps(*op->path), 0);
    }
}

TEST_F(SpiralTest, IslandsOnlyAtTheLevelsTheyReach)
{
    Rectangle(0, 0, 100, 100);
    auto island = [&](int group, double x, double y, double z) {
        CTestOperation* i = new CTestOperation(group, KIND_POCKET);
        AddPolygon(*i->geometry, SquarePoints(x, y, 20, false), true);
        i->refs[3] = z;
        doc.Add(i);
        cycle->island_groups.push_back(group);
    };
    // A low island (top -5) and a full one (top 0), named twice.
    island(2, 20, 20, -5.0);
    island(3, 60, 60, 0.0);
    cycle->island_groups.push_back(3);
    ASSERT_EQ(Compute(0), 1);
    const CGrElemTree& path = *op->path;
    EXPECT_EQ(cycle->island_groups, (std::vector<int>{2, 3}));
    for (double z : {-3.0, -6.0, -9.0, -9.5}) {
        SCOPED_TRACE(z);
        EXPECT_GE(NearestAtLevel(path, z, 60, 60, 80, 80), 5.0 - 0.0005);
        const double low = NearestAtLevel(path, z, 20, 20, 40, 40);
        if (z > -5.0)
            EXPECT_LT(low, 0.0);  // cut over the low island's place above its top
        else
            EXPECT_GE(low, 5.0 - 0.0005);
    }
    // The levels differ: no subprograms.
    EXPECT_EQ(SubprogramKinds(path), "");
    EXPECT_EQ(PathGaps(path), 0);
}
