// Pass corner smoothing: the corners of the second and later passes become arcs of the
// smoothing radius about the corners of the pass's own offset.
#include <gtest/gtest.h>

#include <cmath>

#include "milling/PassSmoothing.h"
#include "MillingFixture.h"

using namespace milling_fixture;
using namespace path_test;

namespace {

int SmoothingArcs(const std::vector<CGeometrie*>& run, double radius)
{
    int n = 0;
    for (CGeometrie* g : run)
        if (g->GetType() == 3 && static_cast<CArc_type*>(g)->GetFilletMark() == CORNER_FLAG_SMOOTHING) {
            EXPECT_NEAR(std::fabs(static_cast<CArc_type*>(g)->GetRadius()), radius, 1e-9);
            ++n;
        }
    return n;
}

struct SmoothingTest : ::testing::Test, Milling {
    std::unique_ptr<CPathContext> context;

    // The generations of the 100 x 60 pocket with a 10 mm tool and a step of 8.
    COffsetSet& Generations(double radius)
    {
        op->geometry->DeleteAll();
        AddPolygon(*op->geometry, {CVector(0, 0, 0), CVector(0, 60, 0), CVector(100, 60, 0),
                                   CVector(100, 0, 0)},
                   true);
        context = Context();
        context->smoothingRadius = radius;
        COffsetSet& set = context->profileSet;
        set.AddChain(*op->geometry, 0, 0, 0);
        EXPECT_TRUE(set.OffsetGenerations(100, 1, 5.0, 8.0, 0.0, 0.0, PATH_NO_CORNER_LIMIT));
        return set;
    }
};

}  // namespace

TEST_F(SmoothingTest, LaterPassesGetArcsAtTheirCorners)
{
    COffsetSet& set = Generations(2.0);
    const int loops = set.profileCount - set.sourceCount;
    ASSERT_GE(loops, 3);
    set.SmoothPasses(1);
    int total = 0;
    for (int k = 0; k < set.profileCount; ++k) {
        SCOPED_TRACE(k);
        const std::vector<CGeometrie*> run = SetRun(set, k);
        total += static_cast<int>(run.size());
        EXPECT_TRUE(RunClosed(run));
        if (k < set.sourceCount)
            continue;
        // The first generation keeps its sharp corners; the others have four arcs of 2,
        // but for a loop too narrow to have an offset by 2 (the last one, 2 wide).
        const double inset = 5.0 + 8.0 * set.pass[k];
        const bool smoothed = set.pass[k] > 0 && 60.0 - 2.0 * inset > 4.0;
        EXPECT_EQ(SmoothingArcs(run, 2.0), smoothed ? 4 : 0);
        if (smoothed) {
            EXPECT_EQ(run.size(), 8u);
            // Each arc is centred 2 inside the loop's corner.
            for (CGeometrie* g : run)
                if (g->GetType() == 3) {
                    const CVector c = static_cast<CArc_type*>(g)->GetCentre();
                    EXPECT_NEAR(std::min(c.x, 100 - c.x), inset + 2.0, 1e-9);
                    EXPECT_NEAR(std::min(c.y, 60 - c.y), inset + 2.0, 1e-9);
                }
        }
    }
    // Every run still covers its own elements: the later starts moved by what was gained.
    EXPECT_EQ(total, set.elements.GetCount());
    EXPECT_TRUE(IndexMatches(set.elements));
}

TEST_F(SmoothingTest, RadiiBelowTheToleranceAndArcsBelowOneTenthLeaveCornersSharp)
{
    // Below 0.0005 nothing runs; 0.0006 runs, but an arc of that radius is far shorter than
    // 0.1; at a right angle an arc of 0.09 stays out and one of 0.11 comes in.
    struct Case {
        double radius;
        int arcs;
    };
    for (const Case& c : {Case{0.0004, 0}, Case{0.0006, 0}, Case{0.09 / (M_PI / 2), 0},
                          Case{0.11 / (M_PI / 2), 4}}) {
        SCOPED_TRACE(c.radius);
        COffsetSet& set = Generations(c.radius);
        std::vector<CGraphicElem*> before;
        for (POSITION pos = set.elements.GetHeadPosition(); pos;)
            before.push_back(set.elements.GetNext(pos));
        set.SmoothPasses(1);
        for (int k = set.sourceCount; k < set.profileCount; ++k)
            if (set.pass[k] == 1)
                EXPECT_EQ(SmoothingArcs(SetRun(set, k), c.radius), c.arcs);
        if (c.arcs == 0) {
            std::vector<CGraphicElem*> after;
            for (POSITION pos = set.elements.GetHeadPosition(); pos;)
                after.push_back(set.elements.GetNext(pos));
            EXPECT_EQ(after, before);
        }
    }
}

TEST(PathFilletCorners, OnlyTheCornersThatTurnTheConvexWay)
{
    IntersectionsScope scope;
    // A clockwise L: five right turns and one left turn (at (10, 10)).
    const std::vector<CVector> L{CVector(0, 0, 0),   CVector(0, 20, 0), CVector(10, 20, 0),
                                 CVector(10, 10, 0), CVector(20, 10, 0), CVector(20, 0, 0)};
    struct Case {
        signed char sign;
        int arcs;
    };
    for (const Case& c : {Case{1, 5}, Case{-1, 0}}) {
        SCOPED_TRACE(static_cast<int>(c.sign));
        OwnedTree path;
        AddPolygon(path, L, true);
        COffsetSet set;
        EXPECT_TRUE(Chain_Fillet_Corners(path, set, c.sign, 1.0));
        const std::vector<CGeometrie*> run = GeomElems(path);
        EXPECT_EQ(SmoothingArcs(run, 1.0), c.arcs);
        EXPECT_TRUE(RunClosed(run));
        EXPECT_TRUE(IndexMatches(path));
        // The left turn at (10, 10) stays sharp either way.
        bool corner = false;
        for (CGeometrie* g : run)
            corner = corner || Elem_EndPoint(*g).Dist(CVector(10, 10, 0)) < 1e-9;
        EXPECT_TRUE(corner);
        // Every arc is clockwise (direction -sign) and tangent to its neighbours.
        for (size_t i = 0; i < run.size(); ++i)
            if (run[i]->GetType() == 3) {
                EXPECT_LT(static_cast<CArc_type*>(run[i])->GetRadius(), 0.0);
                EXPECT_EQ(run[(i + run.size() - 1) % run.size()]->GetTurnDirection(*run[i]), 0);
                EXPECT_EQ(run[i]->GetTurnDirection(*run[(i + 1) % run.size()]), 0);
            }
    }
    // A loop smaller than twice the radius has no offset: false, the path unchanged.
    OwnedTree tiny;
    AddPolygon(tiny, SquarePoints(0, 0, 1, false), true);
    COffsetSet set;
    EXPECT_FALSE(Chain_Fillet_Corners(tiny, set, 1, 1.0));
    EXPECT_EQ(tiny.GetCount(), 4);
}
