// Strategy profile loading: closed runs of the machined chain, the operation's contour with
// its islands at a level, the pairing of swept chains, and the rotation of a closed chain.
#include <gtest/gtest.h>

#include <cmath>

#include "contours/ProfileNest.h"
#include "geometry/Arc_type.h"
#include "contours/ChainUtil.h"
#include "milling/ProfileLoading.h"
#include "MillingFixture.h"

using namespace milling_fixture;
using namespace path_test;

namespace {

struct LoadingTest : ::testing::Test, Milling {
    std::unique_ptr<CPathContext> context;

    // The context for the strategy, on the operation's geometry as it stands.
    COffsetSet& Set(int strategy)
    {
        cycle->strategy = strategy;
        context = Context(0.0, 10.0);
        return context->profileSet;
    }
    void Square(CGrElemTree& tree, double x, double y, double a, double z = 0.0)
    {
        std::vector<CVector> p = SquarePoints(x, y, a, false);
        for (CVector& v : p)
            v.z = z;
        AddPolygon(tree, p, true);
    }
    void OpenPolyline(CGrElemTree& tree)
    {
        AddPolygon(tree, {CVector(0, 50, 0), CVector(10, 55, 0), CVector(20, 50, 0)}, false);
    }
    // An island operation of the group: a square of side 10 at (x, y), references Z and D.
    CTestOperation* Island(int group, double x, double y, double z, double d)
    {
        CTestOperation* island = new CTestOperation(group, KIND_POCKET);
        Square(*island->geometry, x, y, 10, z);
        island->refs[3] = z;
        island->refs[4] = d;
        doc.Add(island);
        cycle->island_groups.push_back(group);
        return island;
    }
};

CArc_type* Circle(const CVector& c, double r)
{
    CArc_type* a = new CArc_type;
    a->SetCircle(CVector(c.x + r, c.y, c.z), c, CVector(0, 0, 1));
    return a;
}

}  // namespace

TEST_F(LoadingTest, ClosedRunsOfTheMachinedChain)
{
    struct Case {
        const char* name;
        int strategy;
        std::function<void(LoadingTest&)> build;
        bool added;
        std::vector<int> counts;  // elements per profile
    };
    const std::vector<Case> cases = {
        {"two closed squares", 0,
         [](LoadingTest& t) {
             t.Square(*t.op->geometry, 0, 0, 10);
             t.Square(*t.op->geometry, 20, 0, 10);
         },
         true, {4, 4}},
        {"an open polyline for a pocket", 0, [](LoadingTest& t) { t.OpenPolyline(*t.op->geometry); },
         false, {}},
        {"an open polyline for Contournage", 6,
         [](LoadingTest& t) { t.OpenPolyline(*t.op->geometry); }, true, {2}},
        {"a full circle, then a square", 0,
         [](LoadingTest& t) {
             t.op->geometry->AddTail(Circle(CVector(50, 50, 0), 5));
             t.Square(*t.op->geometry, 0, 0, 10);
         },
         true, {2, 4}},
        {"two squares and an open polyline", 0,
         [](LoadingTest& t) {
             t.Square(*t.op->geometry, 0, 0, 10);
             t.Square(*t.op->geometry, 20, 0, 10);
             t.OpenPolyline(*t.op->geometry);
         },
         true, {4, 4}},
        // A closed single element that starts a later run ends that run by itself.
        {"a square, a full circle, a square", 0,
         [](LoadingTest& t) {
             t.Square(*t.op->geometry, 0, 0, 10);
             t.op->geometry->AddTail(Circle(CVector(50, 50, 0), 5));
             t.Square(*t.op->geometry, 20, 0, 10);
         },
         true, {4, 2, 4}},
        // An element too short to count does not take the next run's first element along.
        {"a square with a 0.0001 piece, then a square", 0,
         [](LoadingTest& t) {
             AddPolygon(*t.op->geometry,
                        {CVector(0, 0, 0), CVector(0, 10, 0), CVector(10, 10, 0), CVector(10, 0, 0),
                         CVector(0.0001, 0, 0)},
                        true);
             t.Square(*t.op->geometry, 20, 0, 10);
         },
         true, {4, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        op->geometry->DeleteAll();
        c.build(*this);
        COffsetSet& set = Set(c.strategy);
        EXPECT_EQ(set.AddClosedRuns(*context), c.added);
        ASSERT_EQ(set.sourceCount, static_cast<int>(c.counts.size()));
        for (size_t i = 0; i < c.counts.size(); ++i) {
            EXPECT_EQ(set.count[i], c.counts[i]) << i;
            EXPECT_EQ(set.open[i], c.strategy == 6 ? 1 : 0) << i;
        }
    }
}

TEST_F(LoadingTest, ClosedRunsOfAnIslandCycleAreReversed)
{
    Square(*op->geometry, 0, 0, 10);
    cycle->island_geometry = 1;
    COffsetSet& set = Set(3);
    ASSERT_TRUE(set.AddClosedRuns(*context));
    // The clockwise square comes in counter-clockwise.
    EXPECT_EQ(set.orientation[0], 1);
    EXPECT_GT(ChainSignedArea(set.elements), 0.0);
}

TEST_F(LoadingTest, ReversingOneProfileOfTheSet)
{
    Square(*op->geometry, 0, 0, 10);
    Square(*op->geometry, 20, 0, 10);
    COffsetSet& set = Set(0);
    ASSERT_TRUE(set.AddClosedRuns(*context));
    const CVector firstBefore = Elem_StartPoint(*GeomAt(set.elements, 4));
    set.ReverseProfile(1);
    CGrElemTree second;
    for (int i = 4; i < 8; ++i)
        second.CGraphicElemList::AddTail(set.elements.GetAt(set.elements.FindIndex(i)));
    EXPECT_GT(ChainSignedArea(second), 0.0);
    EXPECT_TRUE(ChainIsConnected(second, true, 1e-9));
    // A closed loop keeps its first element first (reversed).
    EXPECT_NEAR(Elem_EndPoint(*GeomAt(set.elements, 4)).Dist(firstBefore), 0, 1e-9);
    second.CGraphicElemList::RemoveAll();
    // The first profile is untouched.
    EXPECT_LT(ChainSignedArea(*op->geometry), 0.0);
    CGrElemTree first;
    for (int i = 0; i < 4; ++i)
        first.CGraphicElemList::AddTail(set.elements.GetAt(set.elements.FindIndex(i)));
    EXPECT_LT(ChainSignedArea(first), 0.0);
    first.CGraphicElemList::RemoveAll();
}

TEST(ChainRotateStart, TurnsTheChainAndKeepsItsIndex)
{
    OwnedTree square;
    AddPolygon(square, SquarePoints(0, 0, 10, true), true);
    const std::vector<CGeometrie*> before = GeomElems(square);
    Chain_Rotate_Start(square.GetHeadPosition(), square);
    EXPECT_EQ(GeomElems(square), before);
    Chain_Rotate_Start(square.FindIndex(2), square);
    EXPECT_EQ(GeomElems(square),
              (std::vector<CGeometrie*>{before[2], before[3], before[0], before[1]}));
    EXPECT_TRUE(IndexMatches(square));
    EXPECT_TRUE(ChainIsConnected(square, true, 1e-12));
    // A position of another list changes nothing.
    OwnedTree other;
    AddPolygon(other, SquarePoints(0, 0, 1, true), true);
    const std::vector<CGeometrie*> now = GeomElems(square);
    Chain_Rotate_Start(other.FindIndex(1), square);
    EXPECT_EQ(GeomElems(square), now);
}

TEST(ProfilesJoinPairs, EachPairBecomesOneClosedProfile)
{
    CProfileList list;
    auto chain = [&](std::vector<CVector> points) {
        CProfile* p = new CProfile;
        AddPolygon(*p, points, false);
        p->CheckOpen();
        list.AddTail(p);
    };
    // The two sides of a swept slot, then a pair whose second chain starts where the first
    // ends (a joining segment of length 0), then a chain without a partner.
    chain({CVector(0, 0, 0), CVector(10, 0, 0)});
    chain({CVector(10, 2, 0), CVector(0, 2, 0)});
    chain({CVector(0, 10, 0), CVector(5, 10, 0)});
    chain({CVector(5, 10, 0), CVector(5, 15, 0), CVector(0, 10, 0)});
    chain({CVector(50, 50, 0), CVector(60, 50, 0)});
    Profiles_Join_Pairs(list);
    ASSERT_EQ(list.GetCount(), 2);
    CProfile* a = list.GetHead();
    CProfile* b = list.GetTail();
    EXPECT_EQ(a->GetCount(), 4);
    EXPECT_EQ(a->IsOpen(), 0);
    EXPECT_EQ(Describe(*a), "S(0,0,0)-(10,0,0) S(10,0,0)-(10,2,0) S(10,2,0)-(0,2,0) S(0,2,0)-(0,0,0)");
    EXPECT_EQ(b->GetCount(), 5);
    EXPECT_EQ(b->IsOpen(), 0);
    EXPECT_NEAR(GeomAt(*b, 1)->GetLength(), 0.0, 1e-12);
    EXPECT_NEAR(GeomAt(*b, 4)->GetLength(), 0.0, 1e-12);
    EXPECT_TRUE(ChainIsConnected(*b, true, 1e-12));
    for (POSITION pos = list.GetHeadPosition(); pos;)
        delete list.GetNext(pos);
}

TEST_F(LoadingTest, TheContourAtALevelAsNests)
{
    Square(*op->geometry, 0, 0, 40);
    Set(16);
    CPtrList nests;
    Profiles_Load_Geometry(*context, nests, -3.0, 0.0, 0.0, 10.0);
    ASSERT_EQ(nests.GetCount(), 1);
    ProfileNestNode* node = static_cast<ProfileNestNode*>(nests.GetHead());
    CProfile* p = node->profile;
    EXPECT_EQ(p->GetCount(), 4);
    EXPECT_NEAR(Elem_StartPoint(*GeomAt(*p, 0)).z, -3.0, 1e-12);
    EXPECT_NEAR(ChainSignedArea(*p), -1600.0, 1e-6);
    delete p;
    delete node;
    nests.RemoveAll();

    // Machining the outside: the profile turns round with its orientation.
    cycle->island_geometry = 1;
    Set(16);
    Profiles_Load_Geometry(*context, nests, -3.0, 0.0, 0.0, 10.0);
    ASSERT_EQ(nests.GetCount(), 1);
    node = static_cast<ProfileNestNode*>(nests.GetHead());
    EXPECT_NEAR(ChainSignedArea(*node->profile), 1600.0, 1e-6);
    EXPECT_EQ(node->profile->GetOrientation(), 1);
    delete node->profile;
    delete node;
}

TEST_F(LoadingTest, IslandsAreLoadedAtTheLevelsTheyReach)
{
    Square(*op->geometry, 0, 0, 100);
    // Tops (max of Z and Z - D): 0.0006 and 0.0004 above the level -3, 5 with a negative
    // depth reaching up, and a group nobody has.
    Island(2, 10, 10, -2.9994, 6.0);
    Island(3, 30, 10, -2.9996, 6.0);
    Island(4, 50, 10, -8.0, -13.0);
    cycle->island_groups.push_back(99);
    struct Case {
        int strategy;
        int sources;
    };
    for (const Case& c : {Case{0, 3}, Case{3, 3}}) {
        SCOPED_TRACE(c.strategy);
        COffsetSet& set = Set(c.strategy);
        BYTE drafted = 0;
        int islands = 0;
        Profiles_Load_With_Islands(*context, &drafted, &islands, -3.0, 0.0, 0.0, 10.0);
        EXPECT_EQ(islands, 2);
        EXPECT_EQ(drafted, 0);
        ASSERT_EQ(set.sourceCount, c.sources);
        EXPECT_EQ(set.profileCount, set.sourceCount);
        // The contour first, clockwise; the islands counter-clockwise, at the level.
        EXPECT_EQ(set.orientation[0], -1);
        EXPECT_EQ(set.orientation[1], 1);
        EXPECT_EQ(set.orientation[2], 1);
        for (POSITION pos = set.elements.GetHeadPosition(); pos;)
            EXPECT_NEAR(Elem_StartPoint(*AsGeom(set.elements.GetNext(pos))).z, -3.0, 1e-12);
        // The loaded islands are those at x 10 and 50.
        std::vector<double> x;
        for (int k = 1; k < 3; ++k)
            x.push_back(set.boxMin[k].x);
        std::sort(x.begin(), x.end());
        EXPECT_NEAR(x[0], 10, 1e-9);
        EXPECT_NEAR(x[1], 50, 1e-9);
    }
}

TEST_F(LoadingTest, AnyDraftedIslandMarksTheLoad)
{
    Square(*op->geometry, 0, 0, 100);
    CTestOperation* drafted = Island(2, 10, 10, 0.0, 10.0);
    Island(3, 30, 10, 0.0, 10.0);
    for (int i = 0; i < 4; ++i)
        drafted->draftAngles->Add(0.1);
    Set(0);
    BYTE flag = 0;
    int islands = 0;
    Profiles_Load_With_Islands(*context, &flag, &islands, -3.0, 0.0, 0.0, 10.0);
    // The drafted island was read first: the last one read has no draft.
    EXPECT_EQ(flag, 1);
    EXPECT_EQ(islands, 2);

    // An island with a swept profile is loaded whatever its top, and marks the load too.
    cycle->island_groups.clear();
    CTestOperation* swept = Island(5, 60, 60, -20.0, 0.0);
    swept->sweptSection = new CGrElemTree;
    AddPolygon(*swept->sweptSection, {CVector(0, 0, 0), CVector(3, -5, 0), CVector(6, 0, 0)}, false);
    CProfile section;
    section.SetCopyOf(*swept->sweptSection, false);
    swept->currentSection = &section;
    Set(0);
    flag = 0;
    islands = 0;
    Profiles_Load_With_Islands(*context, &flag, &islands, -3.0, 0.0, 0.0, 10.0);
    EXPECT_GT(islands, 0);
    EXPECT_EQ(flag, 1);
    swept->currentSection = nullptr;
    section.DeleteAll();
}
