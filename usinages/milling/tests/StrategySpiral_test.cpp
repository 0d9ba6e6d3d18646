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

// The kinds of the subprogram records (2, 3, 4) in order, as a text.
std::string SubprogramKinds(const CGraphicElemList& path)
{
    std::string s;
    for (POSITION pos = path.GetHeadPosition(); pos;) {
        CGraphicElem* e = path.GetNext(pos);
        if (e->GetType() != 5)
            continue;
        const int k = static_cast<CTech_infos_type*>(e)->GetKind();
        if (k == TECH_SUB_BEGIN || k == TECH_SUB_END || k == TECH_SUB_CALL)
            s += (s.empty() ? "" : " ") + std::to_string(k);
    }
    return s;
}

// Every start or call is closed by an end before the next one, and every end closes one.
bool SubprogramsBalanced(const CGraphicElemList& path)
{
    bool open = false;
    for (POSITION pos = path.GetHeadPosition(); pos;) {
        CGraphicElem* e = path.GetNext(pos);
        if (e->GetType() != 5)
            continue;
        const int k = static_cast<CTech_infos_type*>(e)->GetKind();
        if (k == TECH_SUB_BEGIN || k == TECH_SUB_CALL) {
            if (open)
                return false;
            open = true;
        } else if (k == TECH_SUB_END) {
            if (!open)
                return false;
            open = false;
        }
    }
    return !open;
}

// The places where a contour element does not start where the one before ended.
int PathGaps(const CGraphicElemList& path, const CVector* from = nullptr)
{
    int gaps = 0;
    bool have = from != nullptr;
    CVector end = from ? *from : CVector(0, 0, 0);
    for (POSITION pos = path.GetHeadPosition(); pos;) {
        CGraphicElem* e = path.GetNext(pos);
        if (!e->IsContourElement())
            continue;
        CGeometrie* g = static_cast<CGeometrie*>(e);
        if (have && Elem_StartPoint(*g).Dist(end) > 1e-6)
            ++gaps;
        end = Elem_EndPoint(*g);
        have = true;
    }
    return gaps;
}

// The heights at which the path moves across (its horizontal contour elements), in order of
// first appearance.
std::vector<double> CuttingLevels(const CGraphicElemList& path)
{
    std::vector<double> levels;
    for (POSITION pos = path.GetHeadPosition(); pos;) {
        CGraphicElem* e = path.GetNext(pos);
        if (!e->IsContourElement())
            continue;
        CGeometrie* g = static_cast<CGeometrie*>(e);
        const CVector a = Elem_StartPoint(*g), b = Elem_EndPoint(*g);
        if (std::fabs(a.z - b.z) > 1e-9 || a.DistXY(b) < 1e-9 || a.z > 1.0)
            continue;
        bool known = false;
        for (double z : levels)
            known = known || std::fabs(z - a.z) < 1e-9;
        if (!known)
            levels.push_back(a.z);
    }
    return levels;
}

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
