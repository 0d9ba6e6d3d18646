// Chamfering and rounding, and the contour pass of its passes, on a real operation.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "geometry/Goto_type.h"
#include "milling/StrategyChamfer.h"
#include "milling/StrategyContour.h"
#include "SpatialTestUtil.h"

using namespace milling_fixture;
using namespace path_test;
using namespace spatial_test;

namespace {

struct ChamferTest : ::testing::Test, StrategyRun {
    ChamferTest()
    {
        cycle->plunge_x = -20;
        cycle->plunge_y = -20;
        cycle->plunge_position = 0;
        cycle->retract_position = 3;
    }
    CTool& ListTool()
    {
        CToolListPage page(CToolListPage::IDD_DOCUMENT);
        return *page.GetTool(definition->tool_index);
    }
    // The rectangle 0..40 x 0..30 at z, clockwise.
    void Rectangle(CGrElemTree& tree, double z = 0.0)
    {
        std::vector<CVector> p{CVector(0, 0, z), CVector(0, 30, z), CVector(40, 30, z), CVector(40, 0, z)};
        AddPolygon(tree, p, true);
    }
    // A context of strategy 15 with the operation's chains loaded.
    void Prepare(double z = 0.0, double d = 0.0)
    {
        op->ClearToolpath();
        cycle->strategy = 15;
        context = Context(z, d);
        context->profileSet.AddClosedRuns(*context);
    }
    BYTE Compute(int strategy = 15) { return RunStrategy(strategy, 0.0, 0.0); }
    // A chamfer of 2 with the V cutter in n passes by number, through the dispatcher.
    BYTE ChamferInPasses(int n)
    {
        VCutter();
        cycle->depth_offset = 2.0;
        cycle->z_pass_number = n;
        cycle->prof_pass_type = 2;
        return Compute();
    }
    // A V cutter: tip diameter 2, flank at 45 degrees to the axis, cutting length 10.
    void VCutter()
    {
        CTool& t = ListTool();
        t.type = 4;
        t.diameter.SetValue(2.0);
        t.end_angle.SetValue(45.0);
        t.end_length.SetValue(0.0);
        t.cut_length.SetValue(10.0);
    }
};

// The signed distance of p from the rectangle 0..40 x 0..30 (negative inside).
double FromRectangle(const CVector& p)
{
    return RectangleDistance(p, 0, 0, 40, 30);
}

// The horizontal cutting moves that run along the rectangle at the distance (within 1e-6).
std::vector<CGeometrie*> Along(const CGraphicElemList& path, double distance)
{
    std::vector<CGeometrie*> v;
    for (CGeometrie* g : ContourElems(path)) {
        if (!MovesInPlan(g) || std::fabs(Elem_StartPoint(*g).z - Elem_EndPoint(*g).z) > 1e-9)
            continue;
        bool on = true;
        for (int i = 0; i <= 8 && on; ++i) {
            CVector p(0, 0, 0);
            g->GetPointAt(i / 8.0, &p);
            on = std::fabs(FromRectangle(p) - distance) < 1e-4;
        }
        if (on)
            v.push_back(g);
    }
    return v;
}

// (height, signed distance from the rectangle) of each run of moves along the rectangle,
// repeats merged.
std::vector<std::pair<double, double>> Passes(const CGraphicElemList& path)
{
    std::vector<std::pair<double, double>> v;
    for (CGeometrie* g : ContourElems(path)) {
        const CVector a = Elem_StartPoint(*g), b = Elem_EndPoint(*g);
        // Short moves across (the transitions between passes) are no passes.
        if (!MovesInPlan(g) || std::fabs(a.z - b.z) > 1e-9 || a.z > 0.5 || g->GetLength() < 1.0)
            continue;
        CVector m(0, 0, 0);
        g->GetPointAt(0.5, &m);
        const double d = std::round(FromRectangle(m) * 1e4) / 1e4;
        if (d > -0.01)
            continue;  // leads towards the plunge point
        if (v.empty() || std::fabs(v.back().first - a.z) > 1e-9 || std::fabs(v.back().second - d) > 1e-9)
            v.emplace_back(a.z, d);
    }
    return v;
}

double SignedArea(const std::vector<CGeometrie*>& moves)
{
    double area = 0.0;
    for (CGeometrie* g : moves) {
        const CVector a = Elem_StartPoint(*g), b = Elem_EndPoint(*g);
        area += a.x * b.y - b.x * a.y;
    }
    return area;
}

}  // namespace

TEST_F(ChamferTest, BothWaysTheMiddleLevelRunsBackwardsWithItsRecords)
{
    Rectangle(*op->geometry);
    cycle->sens = 2;
    cycle->corrector = 1;
    Prepare();
    context->levelCount = 3;
    context->zLevels = {-1.0, -2.0, -3.0};
    CGrElemTree pass;
    Chamfer_Contour_Pass(*context, nullptr, pass, &slot, 0, CVector(-20, -20, 2));
    EXPECT_EQ(slot, nullptr);
    // Each level along the rectangle at the tool radius inside.
    double area[3];
    for (int j = 0; j < 3; ++j) {
        std::vector<CGeometrie*> level;
        for (CGeometrie* g : Along(pass, -5.0))
            if (std::fabs(Elem_StartPoint(*g).z - context->zLevels[j]) < 1e-9)
                level.push_back(g);
        ASSERT_FALSE(level.empty()) << j;
        area[j] = SignedArea(level);
    }
    EXPECT_GT(area[0] * area[2], 0.0);
    EXPECT_LT(area[0] * area[1], 0.0);
    // The compensation of the reversed level starts on the other side and is cancelled behind
    // its last move; the others start on the side of the cutting sense.
    std::vector<int> starts;
    bool cutting = false;
    int cancelsAfterCuts = 0;
    for (POSITION pos = pass.GetHeadPosition(); pos;) {
        CGraphicElem* e = pass.GetNext(pos);
        if (e->GetType() == 5) {
            const int k = static_cast<CTech_infos_type*>(e)->GetKind();
            if (k == TECH_CUTCOM_LEFT || k == TECH_CUTCOM_RIGHT)
                starts.push_back(k);
            if (k == TECH_CUTCOM_OFF && cutting)
                ++cancelsAfterCuts;
            continue;
        }
        if (e->IsContourElement())
            cutting = true;
    }
    ASSERT_EQ(starts.size(), 3u);
    EXPECT_EQ(starts[0], TECH_CUTCOM_RIGHT);
    EXPECT_EQ(starts[1], TECH_CUTCOM_LEFT);
    EXPECT_EQ(starts[2], TECH_CUTCOM_RIGHT);
    EXPECT_GE(cancelsAfterCuts, 3);
    DeleteElems(&pass);
}

TEST_F(ChamferTest, ALevelThatLeavesNothingEndsThePass)
{
    // A pocket that narrows upwards: the rectangle at -10, a 10 x 10 square at 0.
    Rectangle(*op->geometry, -10.0);
    std::vector<CVector> top{CVector(15, 10, 0), CVector(15, 20, 0), CVector(25, 20, 0), CVector(25, 10, 0)};
    AddPolygon(*op->secondContour, top, true);
    op->machinedSecondContour = op->secondContour;
    cycle->side_offset.SetValue(2.0);
    for (bool chamfer : {false, true}) {
        SCOPED_TRACE(chamfer);
        Prepare(0.0, 10.0);
        context->levelCount = 3;
        context->zLevels = {-1.0, -5.0, -9.0};
        CGrElemTree pass;
        const CVector at(-20, -20, 2);
        if (chamfer)
            Chamfer_Contour_Pass(*context, nullptr, pass, nullptr, 0, at);
        else
            Strategy_Contour(*context, nullptr, pass, nullptr, 0, at);
        int deep = 0;
        for (CGeometrie* g : ContourElems(pass))
            if (MovesInPlan(g) && Elem_StartPoint(*g).z < -4.0)
                ++deep;
        // The contour strategy goes on below the empty level; the chamfering pass stops.
        EXPECT_EQ(deep > 0, !chamfer);
        DeleteElems(&pass);
    }
}

TEST_F(ChamferTest, CompensationTwoGivesOnePassWithItsRecords)
{
    Rectangle(*op->geometry);
    cycle->corrector = 2;
    Prepare();
    context->levelCount = 1;
    context->zLevels = {-1.0};
    CGrElemTree pass;
    Chamfer_Contour_Pass(*context, nullptr, pass, &slot, 0, CVector(-20, -20, 2));
    EXPECT_EQ(slot, nullptr);
    const std::vector<int> kinds = RecordKinds(pass);
    int comp = 0;
    for (int k : kinds)
        comp += k == TECH_CUTCOM_LEFT || k == TECH_CUTCOM_RIGHT ? 1 : 0;
    EXPECT_EQ(comp, 1);
    EXPECT_EQ(Passes(pass).size(), 1u);
    DeleteElems(&pass);
}

TEST_F(ChamferTest, OnePassMovesTheContactByTheWholeStep)
{
    Rectangle(*op->geometry);
    ASSERT_EQ(ChamferInPasses(1), 1);
    // The middle of the flank (6, 5) moved by (-1, 1): the tip 6 deep, the axis 5 inside.
    const auto passes = Passes(*op->path);
    ASSERT_EQ(passes.size(), 1u);
    EXPECT_NEAR(passes[0].first, -6.0, 1e-9);
    EXPECT_NEAR(passes[0].second, -5.0, 1e-4);
    EXPECT_EQ(PathGaps(*op->path), 0);
    // No transition: the only lift is the final one.
    int lifts = 0;
    for (POSITION pos = op->path->GetHeadPosition(); pos;) {
        CGraphicElem* e = op->path->GetNext(pos);
        lifts += e->GetType() == 7 && static_cast<CGoto_type*>(e)->GetMoveType() == 6 ? 1 : 0;
    }
    EXPECT_EQ(lifts, 1);
}

TEST_F(ChamferTest, AToolWithoutFlankAngleRepeatsThePass)
{
    Rectangle(*op->geometry);
    cycle->depth_offset = 2.0;
    cycle->z_pass_number = 3;
    cycle->prof_pass_type = 2;
    ASSERT_EQ(Compute(), 1);
    // The flat end mill touches with its corner (5, 0): every pass at the top, 5 inside.
    const auto passes = Passes(*op->path);
    ASSERT_FALSE(passes.empty());
    for (const auto& [z, d] : passes) {
        EXPECT_NEAR(z, 0.0, 1e-9);
        EXPECT_NEAR(d, -5.0, 1e-4);
    }
    EXPECT_EQ(context->levelCount, 3);
}

TEST_F(ChamferTest, ThreePassesStepTheContactByAThird)
{
    Rectangle(*op->geometry);
    ASSERT_EQ(ChamferInPasses(3), 1);
    const auto passes = Passes(*op->path);
    ASSERT_EQ(passes.size(), 3u);
    for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(passes[k].first, -(5.0 + (k + 1) / 3.0), 1e-9) << k;
        EXPECT_NEAR(passes[k].second, -(6.0 - (k + 1) / 3.0), 1e-4) << k;
    }
    EXPECT_EQ(PathGaps(*op->path), 0);
    // One lift to the height the opening left the tool at ends the path.
    std::vector<CGoto_type*> lifts;
    CGraphicElem* lastMove = nullptr;
    for (POSITION pos = op->path->GetHeadPosition(); pos;) {
        CGraphicElem* e = op->path->GetNext(pos);
        if (e->GetType() == 7 && static_cast<CGoto_type*>(e)->GetMoveType() == 6)
            lifts.push_back(static_cast<CGoto_type*>(e));
        if (e->IsContourElement() || e->GetType() == 7)
            lastMove = e;
    }
    ASSERT_EQ(lifts.size(), 1u);
    EXPECT_EQ(lastMove, lifts[0]);
    EXPECT_DOUBLE_EQ(lifts[0]->GetProgrammed().z, 2.0);
    const std::vector<int> kinds = RecordKinds(*op->path);
    ASSERT_FALSE(kinds.empty());
    EXPECT_EQ(kinds.back(), TECH_SPINDLE_STOP);
}

TEST_F(ChamferTest, TheLevelsOfTheContextComeBackUnchanged)
{
    Rectangle(*op->geometry);
    VCutter();
    cycle->depth_offset = 2.0;
    cycle->z_pass_number = 3;
    cycle->prof_pass_type = 2;
    op->ClearToolpath();
    cycle->strategy = 15;
    context = Context(0.0, 0.0);
    context->profileSet.AddClosedRuns(*context);
    const std::vector<double> levels = context->zLevels;
    const int count = context->levelCount;
    const double allowance = context->sideAllowance;
    ASSERT_EQ(Compute_Strategy_Path(op->path, *context, &op->linkMoves, &slot), 1);
    EXPECT_EQ(context->zLevels, levels);
    EXPECT_EQ(context->levelCount, count);
    EXPECT_DOUBLE_EQ(context->sideAllowance, allowance);
    // A recomputation with the same context frees everything once (checked by the sanitizer
    // build).
    op->ClearToolpath();
    context->profileSet.Clear(true);
    context->profileSet.AddClosedRuns(*context);
    ASSERT_EQ(Compute_Strategy_Path(op->path, *context, &op->linkMoves, &slot), 1);
    EXPECT_EQ(context->zLevels, levels);
    context.reset();
}

TEST_F(ChamferTest, ASurfaceDefinitionRunsEveryPassInSpace)
{
    Rectangle(*op->geometry);
    VCutter();
    cycle->depth_offset = 2.0;
    cycle->z_pass_number = 3;
    cycle->prof_pass_type = 2;
    cycle->plunge_position = 1;
    cycle->retract_position = 1;
    cycle->plunge_x = 0;
    cycle->retract_x = 0;
    for (BYTE kind : {CCycles_fraisage::CONTEXT_POCKET, CCycles_fraisage::CONTEXT_SURFACE}) {
        SCOPED_TRACE(static_cast<int>(kind));
        cycle->context = kind;
        ASSERT_EQ(Compute(), 1);
        // The same contact with either pass: the tool axis at the contact radius from the
        // edge, the tip at the contact height below it.
        const auto passes = Passes(*op->path);
        ASSERT_EQ(passes.size(), 3u);
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(passes[k].first, -(5.0 + (k + 1) / 3.0), 1e-9) << k;
            EXPECT_NEAR(passes[k].second, -(6.0 - (k + 1) / 3.0), 1e-3) << k;
        }
        EXPECT_EQ(PathGaps(*op->path), 0);
        // The two-dimensional pass brackets its lead-outs; the pass in space does not.
        const std::vector<int> kinds = RecordKinds(*op->path);
        const bool blocks = std::find(kinds.begin(), kinds.end(), TECH_EXIT_BEGIN) != kinds.end();
        EXPECT_EQ(blocks, kind == CCycles_fraisage::CONTEXT_POCKET);
    }
}
