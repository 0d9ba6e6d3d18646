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
    // Slope 0: up at P1, across at the top (width + 2R = 10), down at P2.
    {
        Tab(1.0, 0.0);
        OwnedTree plunge, moves;
        Pass(moves, -5);
        EXPECT_TRUE(Path_Apply_Tabs(plunge, moves, *op, 0.0, 3.0));
        EXPECT_EQ(Describe(moves),
                  "S(0,0,-5)-(0,10,-5) S(0,10,-5)-(0,10,1) S(0,10,1)-(0,20,1) S(0,20,1)-(0,20,-5) "
                  "S(0,20,-5)-(0,30,-5) S(0,30,-5)-(40,30,-5) S(40,30,-5)-(40,0,-5) S(40,0,-5)-(0,0,-5)");
    }
    // Slope 45, height 3, the level 5 below: a rise of 8 over the 8 before P1, and back.
    {
        for (POSITION p = tabs.GetHeadPosition(); p;)
            delete tabs.GetNext(p);
        tabs.RemoveAll();
        Tab(3.0, 45.0);
        OwnedTree plunge, moves;
        Pass(moves, -5);
        EXPECT_TRUE(Path_Apply_Tabs(plunge, moves, *op, 0.0, 3.0));
        EXPECT_EQ(Describe(moves),
                  "S(0,0,-5)-(0,2,-5) S(0,2,-5)-(0,10,3) S(0,10,3)-(0,20,3) S(0,20,3)-(0,28,-5) "
                  "S(0,28,-5)-(0,30,-5) S(0,30,-5)-(40,30,-5) S(40,30,-5)-(40,0,-5) S(40,0,-5)-(0,0,-5)");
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
