// Contour tabs on a pass that follows the operation's geometry.
#include <gtest/gtest.h>

#include "contours/Attache.h"
#include "milling/PathTabs.h"
#include "MillingFixture.h"

using namespace milling_fixture;
using namespace path_test;

namespace {

struct TabsTest : ::testing::Test, Milling {
    CAttacheList tabs;
    TabsTest()
    {
        // The clockwise rectangle 0..40 x 0..30 at height 0, from (0, 0) up its left side.
        AddPolygon(*op->geometry, {CVector(0, 0, 0), CVector(0, 30, 0), CVector(40, 30, 0), CVector(40, 0, 0)}, true);
    }
    ~TabsTest() override
    {
        op->tabs = nullptr;
        for (POSITION p = tabs.GetHeadPosition(); p;)
            delete tabs.GetNext(p);
    }
    // A tab 4 wide in the middle of the left side.
    void Tab(double height, double slope)
    {
        COneAttache* t = new COneAttache(4.0, height, slope, 0);
        t->SetParam(15.0 / 140.0);
        tabs.AddTail(t);
        op->tabs = &tabs;
    }
    // The pass on the geometry at the level z.
    void Pass(CGrElemTree& moves, double z)
    {
        AddPolygon(moves, {CVector(0, 0, z), CVector(0, 30, z), CVector(40, 30, z), CVector(40, 0, z)}, true);
    }
};

}  // namespace

TEST_F(TabsTest, VerticalMovesOrRampsAroundTheRaisedStretch)
{
    struct Case {
        double height, slope;
        const char* moves;
    };
    const Case cases[] = {
        // Slope 0: up at P1, across at the top (width + 2R = 10), down at P2.
        {1.0, 0.0,
         "S(0,0,-5)-(0,10,-5) S(0,10,-5)-(0,10,1) S(0,10,1)-(0,20,1) S(0,20,1)-(0,20,-5) "
         "S(0,20,-5)-(0,30,-5) S(0,30,-5)-(40,30,-5) S(40,30,-5)-(40,0,-5) S(40,0,-5)-(0,0,-5)"},
        // Slope 45, height 3, the level 5 below: a rise of 8 over the 8 before P1, and back.
        {3.0, 45.0,
         "S(0,0,-5)-(0,2,-5) S(0,2,-5)-(0,10,3) S(0,10,3)-(0,20,3) S(0,20,3)-(0,28,-5) "
         "S(0,28,-5)-(0,30,-5) S(0,30,-5)-(40,30,-5) S(40,30,-5)-(40,0,-5) S(40,0,-5)-(0,0,-5)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.slope);
        for (POSITION p = tabs.GetHeadPosition(); p;)
            delete tabs.GetNext(p);
        tabs.RemoveAll();
        Tab(c.height, c.slope);
        OwnedTree plunge, moves;
        Pass(moves, -5);
        EXPECT_TRUE(Path_Apply_Tabs(plunge, moves, *op, 0.0, 3.0));
        EXPECT_EQ(Describe(moves), c.moves);
    }
}

TEST_F(TabsTest, PassesLeftAlone)
{
    // Already above the tab's top.
    Tab(1.0, 0.0);
    OwnedTree plunge, high;
    Pass(high, 5);
    const std::string before = Describe(high);
    EXPECT_FALSE(Path_Apply_Tabs(plunge, high, *op, 0.0, 3.0));
    EXPECT_EQ(Describe(high), before);
    // At another distance than the pass's: no cut.
    OwnedTree other;
    Pass(other, -5);
    EXPECT_FALSE(Path_Apply_Tabs(plunge, other, *op, 3.0, 3.0));
    // No tab list: false, and the vertical moves are not fitted.
    op->tabs = nullptr;
    OwnedTree moves;
    moves.AddTail(new CSegment_type(CVector(0, 0, 2), CVector(0, 0, 0)));
    moves.AddTail(new CSegment_type(CVector(0, 0, -5), CVector(0, 10, -5)));
    EXPECT_FALSE(Path_Apply_Tabs(plunge, moves, *op, 0.0, 3.0));
    EXPECT_EQ(Describe(moves.GetHead()), "S(0,0,2)-(0,0,0)");
    // Fitted, the vertical move reaches the next element's height.
    EXPECT_TRUE(Path_Fit_Vertical_Moves(moves));
    EXPECT_EQ(Describe(moves.GetHead()), "S(0,0,2)-(0,0,-5)");
}

TEST_F(TabsTest, OnAnArcTheRampsBecomeSplines)
{
    // The circle of radius 10 as two half arcs, a tab at its top.
    op->geometry->DeleteAll();
    op->geometry->AddTail(NewArc(CVector(0, 0, 0), 10, 0, M_PI, 1));
    op->geometry->AddTail(NewArc(CVector(0, 0, 0), 10, M_PI, 2 * M_PI, 1));
    Tab(3.0, 45.0);
    tabs.GetHead()->SetParam(0.25);
    OwnedTree plunge, moves;
    moves.AddTail(NewArc(CVector(0, 0, -5), 10, 0, M_PI, 1));
    moves.AddTail(NewArc(CVector(0, 0, -5), 10, M_PI, 2 * M_PI, 1));
    EXPECT_TRUE(Path_Apply_Tabs(plunge, moves, *op, 0.0, 3.0));
    std::string types;
    for (CGeometrie* g : GeomElems(moves))
        types += std::to_string(g->GetType());
    EXPECT_EQ(types, "383833");
    std::vector<CGeometrie*> m = GeomElems(moves);
    EXPECT_NEAR(Elem_StartPoint(*m[1]).z, -5, 1e-6);
    EXPECT_NEAR(Elem_EndPoint(*m[1]).z, 3, 1e-6);
    EXPECT_NEAR(Elem_StartPoint(*m[2]).z, 3, 1e-9);
    EXPECT_NEAR(Elem_EndPoint(*m[2]).z, 3, 1e-9);
    EXPECT_NEAR(m[2]->GetLength(), 10.0, 1e-6);  // width + 2R along the arc
    EXPECT_NEAR(Elem_EndPoint(*m[3]).z, -5, 1e-6);
    // The ramps stay on the pass in plan and climb (or fall) steadily.
    for (int r : {1, 3}) {
        SCOPED_TRACE(r);
        double prev = Elem_StartPoint(*m[r]).z;
        const double sign = r == 1 ? 1.0 : -1.0;
        for (int k = 1; k <= 100; ++k) {
            CVector q(0, 0, 0);
            m[r]->GetPointAt(k / 100.0, &q);
            EXPECT_NEAR(std::hypot(q.x, q.y), 10.0, 0.008);
            EXPECT_GE(sign * (q.z - prev), -1e-9);
            prev = q.z;
        }
    }
    // A segment pass against the arc geometry gives no cut.
    OwnedTree straight;
    straight.AddTail(new CSegment_type(CVector(-10, 10, -5), CVector(10, 10, -5)));
    EXPECT_FALSE(Path_Apply_Tabs(plunge, straight, *op, 0.0, 3.0));
}

TEST_F(TabsTest, ARaisedPlungeLiftsTheLeadInAndThePassUpToTheTabEnd)
{
    // A tab 2 after the pass start: walking back 5 from it crosses the 2 mm lead-in and
    // ends on the plunge, which then stops at the tab top. Neither the lead-in nor the pass
    // up to P2 may cut through the tab at the level.
    Tab(1.0, 0.0);
    tabs.GetHead()->SetParam(2.0 / 140.0);
    OwnedTree plunge, moves;
    plunge.AddTail(new CSegment_type(CVector(0, -2, 10), CVector(0, -2, -5)));
    moves.AddTail(new CTech_infos_type(TECH_BLOCK_BEGIN, 0.0));
    moves.AddTail(new CSegment_type(CVector(0, -2, -5), CVector(0, 0, -5)));
    moves.AddTail(new CTech_infos_type(TECH_BLOCK_END, 0.0));
    Pass(moves, -5);
    EXPECT_TRUE(Path_Apply_Tabs(plunge, moves, *op, 0.0, 3.0));
    EXPECT_EQ(Describe(plunge), "S(0,-2,10)-(0,-2,1)");
    EXPECT_EQ(Describe(moves),
              "K29:0 S(0,-2,1)-(0,0,1) K30:0 S(0,0,1)-(0,7,1) S(0,7,1)-(0,7,-5) S(0,7,-5)-(0,30,-5) "
              "S(0,30,-5)-(40,30,-5) S(40,30,-5)-(40,0,-5) S(40,0,-5)-(0,0,-5)");
    // Independent check: no point of the path within the tab (|y - 2| < 5 on the left
    // side, x = 0) lies below the tab top; the closing side's end is left out (the walk
    // does not wrap round the closed pass).
    for (const CGrElemTree* l : {static_cast<const CGrElemTree*>(&plunge), static_cast<const CGrElemTree*>(&moves)})
        for (CGeometrie* g : GeomElems(*l))
            for (int k = 0; k <= 200; ++k) {
                CVector q(0, 0, 0);
                g->GetPointAt(k / 200.0, &q);
                if (g != GeomElems(moves).back() && std::fabs(q.x) < 1e-9 && std::fabs(q.y - 2.0) < 5.0 - 1e-6)
                    EXPECT_GE(q.z, 1.0 - 1e-9) << Describe(g) << " at " << k;
            }
}

TEST(ContourTabs, ATabSuppressesTheSubprograms)
{
    // Through the dispatcher, path following on the rectangle with a tab on it.
    Milling m;
    AddPolygon(*m.op->geometry, {CVector(0, 0, 0), CVector(0, 30, 0), CVector(40, 30, 0), CVector(40, 0, 0)}, true);
    CAttacheList tabs;
    COneAttache* t = new COneAttache(4.0, 1.0, 0.0, 0);
    t->SetParam(15.0 / 140.0);
    tabs.AddTail(t);
    m.op->tabs = &tabs;
    m.cycle->strategy = 7;
    m.cycle->tabs_on = 1;
    m.cycle->prof_pass_type = 1;
    m.cycle->z_prof_pass.SetValue(5.0);
    std::unique_ptr<CPathContext> c = m.Context(0.0, 10.0);
    c->profileSet.AddClosedRuns(*c);
    CGrElemTree* slot = nullptr;
    ASSERT_EQ(Compute_Strategy_Path(m.op->path, *c, &m.op->linkMoves, &slot), 1);
    const std::string path = Describe(*m.op->path);
    // The tool's radius is 5: the raised stretch runs from 8 to 22.
    EXPECT_NE(path.find("S(0,8,-5)-(0,8,1) S(0,8,1)-(0,15,1) F500 S(0,15,1)-(0,22,1) S(0,22,1)-(0,22,-5) S(0,22,-5)-(0,30,-5)"), std::string::npos) << path;
    EXPECT_NE(path.find("S(0,8,-10)-(0,8,1) S(0,8,1)-(0,15,1) F500 S(0,15,1)-(0,22,1) S(0,22,1)-(0,22,-10) S(0,22,-10)-(0,30,-10)"), std::string::npos) << path;
    EXPECT_EQ(SubprogramKinds(*m.op->path), "");
    m.op->tabs = nullptr;
    delete t;
}
