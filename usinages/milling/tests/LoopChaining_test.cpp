// Spiral pass chaining: nested loops chained into continuous paths through their crossings.
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "contours/ChainUtil.h"
#include "milling/LoopChaining.h"
#include "milling/PathList.h"
#include "MillingFixture.h"

using namespace milling_fixture;
using namespace path_test;

namespace {

struct ChainingTest : ::testing::Test, Milling {
    std::unique_ptr<CPathContext> context;
    CGrElemTreeList paths;

    ~ChainingTest() override { DeleteListElems(paths); }

    // The loops of clockwise squares of side a at the origins, 10 mm tool, step 8: for the
    // 52 mm square, loops of 42, 26 and 10.
    COffsetSet& Loops(int strategy, std::vector<double> origins = {0}, double a = 52)
    {
        cycle->strategy = strategy;
        op->geometry->DeleteAll();
        for (double x : origins)
            AddPolygon(*op->geometry, SquarePoints(x, 0, a, false), true);
        context = Context();
        context->sideStep = 8.0;
        context->currentZ = -3.0;
        COffsetSet& set = context->profileSet;
        const int n = static_cast<int>(origins.size());
        for (int i = 0; i < n; ++i)
            set.AddChain(*op->geometry, 0, 4 * i, 4);
        for (POSITION pos = set.elements.GetHeadPosition(); pos;)
            AsGeom(set.elements.GetNext(pos))->SetZ(-3.0);
        EXPECT_TRUE(set.OffsetGenerations(100, 1, 5.0, 8.0, 0.0, 0.0, PATH_NO_CORNER_LIMIT));
        return set;
    }
    // The loop on which the element lies (its ends and middle on that loop's elements), or
    // -1 for a move between loops.
    int LoopOf(COffsetSet& set, CGeometrie& g)
    {
        CVector m(0, 0, 0);
        g.GetPointAt(0.5, &m);
        for (int k = set.sourceCount; k < set.profileCount; ++k) {
            bool all = true;
            for (const CVector& p : {Elem_StartPoint(g), m, Elem_EndPoint(g)}) {
                bool on = false;
                for (CGeometrie* e : SetRun(set, k))
                    on = on || e->IsPointOnXY(&p, 1, 1e-6) != 0;
                all = all && on;
            }
            if (all)
                return k;
        }
        return -1;
    }
    // The loops visited in order (repeats merged), -1 for moves between them, and the length
    // travelled on each loop.
    std::vector<int> Visits(COffsetSet& set, const CGraphicElemList& path, std::map<int, double>* lengths)
    {
        std::vector<int> v;
        for (POSITION pos = path.GetHeadPosition(); pos;) {
            CGraphicElem* e = path.GetNext(pos);
            if (!e->IsContourElement())
                continue;
            const int k = LoopOf(set, *AsGeom(e));
            if (lengths && k >= 0)
                (*lengths)[k] += AsGeom(e)->GetLength();
            if (v.empty() || v.back() != k || k < 0)
                v.push_back(k);
        }
        return v;
    }
    // The feed in force before each move between loops.
    std::vector<double> MoveFeeds(COffsetSet& set, const CGraphicElemList& path)
    {
        std::vector<double> feeds;
        double feed = 0.0;
        for (POSITION pos = path.GetHeadPosition(); pos;) {
            CGraphicElem* e = path.GetNext(pos);
            if (e->GetType() == 5 && static_cast<CTech_infos_type*>(e)->GetKind() == TECH_FEED)
                feed = static_cast<CTech_infos_type*>(e)->GetValue();
            else if (e->IsContourElement() && LoopOf(set, *AsGeom(e)) < 0)
                feeds.push_back(feed);
        }
        return feeds;
    }
    double Perimeter(COffsetSet& set, int k)
    {
        double s = 0.0;
        for (CGeometrie* g : SetRun(set, k))
            s += g->GetLength();
        return s;
    }
};

}  // namespace

TEST_F(ChainingTest, EnteredOnTheOuterLoopTheInnerOnesAreCutOnTheWay)
{
    // "Escargot Sens Inverse" starts on the first generated loop.
    COffsetSet& set = Loops(1);
    ASSERT_EQ(set.profileCount, 4);
    const double perimeters[3] = {Perimeter(set, 1), Perimeter(set, 2), Perimeter(set, 3)};
    ASSERT_TRUE(Loops_Chain_Paths(1, *context, paths));
    ASSERT_EQ(paths.GetCount(), 1);
    const CGrElemTree& path = *paths.GetHead();
    std::map<int, double> lengths;
    // Down to the middle loop and the inner one, the inner one once round, back to the
    // middle one and round it, back to the outer one and round it.
    EXPECT_EQ(Visits(set, path, &lengths), (std::vector<int>{1, -1, 2, -1, 3, -1, 2, -1, 1}));
    for (int k = 1; k <= 3; ++k)
        EXPECT_NEAR(lengths[k], perimeters[k - 1], 1e-6) << k;
    // Into a loop at "Prise de passe", back at "Retraction".
    EXPECT_EQ(MoveFeeds(set, path), (std::vector<double>{700, 700, 900, 900}));
    EXPECT_EQ(PathGaps(path), 0);
    EXPECT_FALSE(set.HasAnyLink());
    EXPECT_FALSE(context->traversal.firstPathOffStart);
}

TEST_F(ChainingTest, EnteredOnTheInnerLoopEachLoopOnceRoundOutwards)
{
    COffsetSet& set = Loops(0);
    ASSERT_TRUE(Loops_Chain_Paths(1, *context, paths));
    ASSERT_EQ(paths.GetCount(), 1);
    const CGrElemTree& path = *paths.GetHead();
    std::map<int, double> lengths;
    EXPECT_EQ(Visits(set, path, &lengths), (std::vector<int>{3, -1, 2, -1, 1}));
    for (int k = 1; k <= 3; ++k)
        EXPECT_NEAR(lengths[k], Perimeter(set, k), 1e-6) << k;
    EXPECT_EQ(MoveFeeds(set, path), (std::vector<double>{700, 700}));
    // The outer loop (generation 0) is the last pass along the wall: "Dernière passe".
    double feed = 0.0, outerFeed = 0.0;
    for (POSITION pos = path.GetHeadPosition(); pos;) {
        CGraphicElem* e = path.GetNext(pos);
        if (e->GetType() == 5)
            feed = static_cast<CTech_infos_type*>(e)->GetValue();
        else if (LoopOf(set, *AsGeom(e)) == 1)
            outerFeed = feed;
    }
    EXPECT_EQ(outerFeed, 500);
    // Without a smoothing radius the moves between loops are straight and one step long.
    for (CGeometrie* g : GeomElems(path))
        if (g && g->IsContourElement() && LoopOf(set, *g) < 0) {
            EXPECT_EQ(g->GetType(), 2);
            EXPECT_NEAR(g->GetLength(), 8.0, 1e-6);
        }
}

TEST_F(ChainingTest, WithASmoothingRadiusTheMovesAreTwoHalfCircles)
{
    COffsetSet& set = Loops(0);
    context->smoothingRadius = 1.0;
    ASSERT_TRUE(Loops_Chain_Paths(1, *context, paths));
    int arcs = 0;
    std::vector<CGeometrie*> moves;
    for (CGeometrie* g : GeomElems(*paths.GetHead()))
        if (g && g->IsContourElement() && LoopOf(set, *g) < 0)
            moves.push_back(g);
    ASSERT_EQ(moves.size(), 4u);
    for (size_t i = 0; i < moves.size(); i += 2) {
        ASSERT_EQ(moves[i]->GetType(), 3);
        ASSERT_EQ(moves[i + 1]->GetType(), 3);
        CArc_type* a = static_cast<CArc_type*>(moves[i]);
        CArc_type* b = static_cast<CArc_type*>(moves[i + 1]);
        EXPECT_NEAR(std::fabs(a->GetRadius()), 2.0, 1e-9);
        EXPECT_NEAR(std::fabs(b->GetRadius()), 2.0, 1e-9);
        EXPECT_NEAR(a->GetSweepAngle(), M_PI, 1e-9);
        EXPECT_LT(a->GetRadius() * b->GetRadius(), 0.0);
        arcs += 2;
    }
    EXPECT_EQ(arcs, 4);
    EXPECT_EQ(PathGaps(*paths.GetHead()), 0);
}

TEST_F(ChainingTest, LoopsNoCrossingReaches)
{
    // Two pockets side by side: their loops never come within a step of each other.
    for (int position : {0, 1}) {
        SCOPED_TRACE(position);
        DeleteListElems(paths);
        cycle->plunge_position = position;
        COffsetSet& set = Loops(0, {0, 200});
        ASSERT_EQ(set.profileCount - set.sourceCount, 6);
        ASSERT_TRUE(Loops_Chain_Paths(1, *context, paths));
        // With the automatic plunge position the other pocket starts a path of its own;
        // with a fixed one the traversal ends and leaves its loops linked.
        ASSERT_EQ(paths.GetCount(), position == 1 ? 2 : 1);
        EXPECT_EQ(set.HasAnyLink(), position == 0);
        std::map<int, double> lengths;
        for (POSITION pos = paths.GetHeadPosition(); pos;) {
            const std::vector<int> v = Visits(set, *paths.GetNext(pos), &lengths);
            EXPECT_EQ(v.size(), 5u);
        }
        EXPECT_EQ(lengths.size(), position == 1 ? 6u : 3u);
        for (auto& [k, length] : lengths)
            EXPECT_NEAR(length, Perimeter(set, k), 1e-6) << k;
    }
}

TEST_F(ChainingTest, APathThatDoesNotBeginAtTheStartPoint)
{
    COffsetSet& set = Loops(0);
    // From the plunge position (20, 26), between the inner loop and the middle one: the first
    // move to the nearest loop stands in a lead-in block of its own.
    context->approachPoint = CVector(20, 26, 2);
    ASSERT_TRUE(Loops_Chain_Paths(0, *context, paths));
    ASSERT_EQ(paths.GetCount(), 1);
    const CGrElemTree& path = *paths.GetHead();
    EXPECT_TRUE(context->traversal.firstPathOffStart);
    CGraphicElem* first = nullptr;
    POSITION pos = nullptr;
    ASSERT_TRUE(Path_First_Elem(nullptr, path, &first, &pos));
    EXPECT_EQ(LoopOf(set, *AsGeom(first)), -1);
    EXPECT_NEAR(Elem_StartPoint(*AsGeom(first)).DistXY(CVector(20, 26, 0)), 0, 1e-9);
    POSITION before = pos, after = pos;
    path.GetPrev(before);
    path.GetNext(after);
    ASSERT_TRUE(before && after);
    EXPECT_EQ(Describe(path.GetAt(before)), "K29:0");
    EXPECT_EQ(Describe(path.GetAt(after)), "K30:0");
    EXPECT_EQ(PathGaps(path), 0);
}

TEST_F(ChainingTest, AnEmptySetAnswersFalse)
{
    COffsetSet& set = Loops(0, {0}, 8);  // smaller than the tool: no loop
    EXPECT_EQ(set.profileCount, set.sourceCount);
    EXPECT_FALSE(Loops_Chain_Paths(1, *context, paths));
    EXPECT_TRUE(paths.IsEmpty());
}

TEST_F(ChainingTest, SplittingAnElementOfALoop)
{
    COffsetSet& set = Loops(0);
    // Loop 1: (5, 5) -> (5, 47) -> (47, 47) -> (47, 5) -> (5, 5).
    const int start2 = set.start[2], count1 = set.count[1];
    const CVector s = Elem_StartPoint(*SetRun(set, 1)[0]);
    const CVector e = Elem_EndPoint(*SetRun(set, 1)[0]);
    bool made = true;
    EXPECT_EQ(Loop_Split_At(*context, s, 1, 0, &made), 2);
    EXPECT_FALSE(made);
    EXPECT_EQ(Loop_Split_At(*context, e, 1, 0, &made), 3);
    EXPECT_EQ(Loop_Split_At(*context, CVector(500, 500, -3), 1, 0, &made), 1);
    EXPECT_FALSE(made);
    EXPECT_EQ(set.count[1], count1);
    const CVector m = (s + e) * 0.5;
    EXPECT_EQ(Loop_Split_At(*context, m, 1, 0, &made), 1);
    EXPECT_TRUE(made);
    EXPECT_EQ(set.count[1], count1 + 1);
    EXPECT_EQ(set.start[2], start2 + 1);
    EXPECT_TRUE(RunClosed(SetRun(set, 1)));
    EXPECT_TRUE(RunClosed(SetRun(set, 2)));
    EXPECT_TRUE(IndexMatches(set.elements));
}
