// Nearest-neighbour ordering of the profile set's passes and of plain chains.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "contours/Profile.h"
#include "milling/OffsetSet.h"
#include "milling/PassOrdering.h"
#include "milling/PathContext.h"
#include "milling/PathList.h"
#include "ChainTestUtil.h"
#include "PathTestUtil.h"

namespace {

struct OrderingTest : ::testing::Test {
    IntersectionsScope intersections;
    COffsetSet set;
    CProfileList generated;

    OrderingTest()
    {
        OwnedTree source;
        AddPolygon(source, SquarePoints(-100, -100, 300, true), true);
        set.AddChain(source, 0, 0, 0);
        set.sourceCount = set.profileCount;
    }
    // A generated pass through the points (closed when the last equals the first), with the
    // orientation and the generation number.
    void Pass(const std::vector<CVector>& points, signed char orientation, int generation)
    {
        CProfile* p = new CProfile;
        AddPolygon(*p, points, false);
        p->SetOpen(points.front().Dist(points.back()) > 1e-9);
        p->SetOrientation(orientation);
        p->m_GroupTag = generation;
        generated.AddTail(p);
    }
    void Load() { set.AppendProfiles(set.profileCount, generated); }
    // The generations of the generated passes in order, and their starts' x.
    std::string Order()
    {
        std::string s;
        for (int k = set.sourceCount; k < set.profileCount; ++k) {
            CVector a(0, 0, 0);
            POSITION pos = set.elements.FindIndex(set.start[k]);
            a = Elem_StartPoint(*static_cast<CGeometrie*>(set.elements.GetAt(pos)));
            s += (s.empty() ? "" : " ") + std::to_string(set.pass[k]) + "@" + path_test::Num(a.x);
        }
        return s;
    }
    std::unique_ptr<CPathContext> context = std::make_unique<CPathContext>();
};

std::vector<CVector> SquareAt(double x)
{
    std::vector<CVector> v = SquarePoints(x, 0, 2, true);
    v.push_back(v.front());
    return v;
}

}  // namespace

TEST_F(OrderingTest, EachPassFollowedByTheNearestStart)
{
    // One pass: nothing changes.
    Pass(SquareAt(0), 1, 1);
    Load();
    set.OrderPassesNearest(*context, true);
    EXPECT_EQ(Order(), "1@0");
    // Passes at x = 0, 20, 10: the one at 10 comes second; the first stays first.
    Pass(SquareAt(20), 1, 2);
    Pass(SquareAt(10), 1, 3);
    Load();
    set.OrderPassesNearest(*context, false);
    EXPECT_EQ(Order(), "1@0 3@10 2@20");
    EXPECT_EQ(set.profileCount, 4);
    EXPECT_EQ(set.count[1] + set.count[2] + set.count[3], 12);
    EXPECT_EQ(set.elements.GetCount(), 4 + 12);
}

TEST_F(OrderingTest, BothWaysTakesANearerEndBackwards)
{
    // From (10, 0): B ends 1 away (starts 20 away), C starts 10 away.
    Pass({CVector(0, 0, 0), CVector(10, 0, 0)}, 1, 1);
    Pass({CVector(30, 0, 0), CVector(11, 0, 0)}, 1, 2);
    Pass({CVector(20, 0, 0), CVector(40, 0, 0)}, 1, 3);
    Load();
    set.OrderPassesNearest(*context, false);
    EXPECT_EQ(Order(), "1@0 3@20 2@30");

    set.Clear(false);
    Pass({CVector(0, 0, 0), CVector(10, 0, 0)}, 1, 1);
    Pass({CVector(30, 0, 0), CVector(11, 0, 0)}, 1, 2);
    Pass({CVector(20, 0, 0), CVector(40, 0, 0)}, 1, 3);
    Load();
    set.OrderPassesNearest(*context, true);
    EXPECT_EQ(Order(), "1@0 2@11 3@20");
    EXPECT_EQ(set.orientation[2], -1);
    CVector end(0, 0, 0);
    POSITION pos = set.elements.FindIndex(set.start[2] + set.count[2] - 1);
    EXPECT_NEAR(Elem_EndPoint(*static_cast<CGeometrie*>(set.elements.GetAt(pos))).x, 30, 1e-9);

    // A pass ending exactly where the current one ends is taken forwards.
    set.Clear(false);
    Pass({CVector(0, 0, 0), CVector(10, 0, 0)}, 1, 1);
    Pass({CVector(13, 0, 0), CVector(10.0004, 0, 0)}, 1, 2);
    Pass({CVector(12, 0, 0), CVector(40, 0, 0)}, 1, 3);
    Load();
    set.OrderPassesNearest(*context, true);
    EXPECT_EQ(Order(), "1@0 3@12 2@13");
    EXPECT_EQ(set.orientation[3], 1);
}

TEST_F(OrderingTest, ShortElementsAreDropped)
{
    Pass({CVector(0, 0, 0), CVector(10, 0, 0), CVector(10.0003, 0, 0), CVector(10, 10, 0)}, 1, 1);
    Load();
    ASSERT_EQ(set.count[1], 3);
    set.OrderPassesNearest(*context, false);
    EXPECT_EQ(set.count[1], 2);
    EXPECT_EQ(set.elements.GetCount(), 4 + 2);
}

TEST(ChainsOrderNearest, DownhillAndReversal)
{
    IntersectionsScope intersections;
    CGrElemTreeList chains;
    // Empty: left at once.
    Chains_Order_Nearest(chains, 1, 1);
    EXPECT_TRUE(chains.IsEmpty());
    auto chain = [&](CVector a, CVector b) {
        CGrElemTree* t = new CGrElemTree;
        t->AddTail(new CSegment_type(a, b));
        chains.AddTail(t);
    };
    auto describe = [&] {
        std::string s;
        for (POSITION p = chains.GetHeadPosition(); p;)
            s += path_test::Describe(*chains.GetNext(p)) + "; ";
        return s;
    };
    // A chain rising from Z -2 to 0 runs downwards before the ordering; flat ones may be
    // taken backwards.
    chain(CVector(0, 0, 0), CVector(10, 0, 0));
    chain(CVector(40, 0, 0), CVector(11, 0, 0));
    chain(CVector(12, 0, -2), CVector(30, 0, 0));
    Chains_Order_Nearest(chains, 1, 1);
    EXPECT_EQ(describe(), "S(0,0,0)-(10,0,0); S(11,0,0)-(40,0,0); S(30,0,0)-(12,0,-2); ");
    // Without reversal the sloping chain still runs downhill and is taken as it then stands.
    for (POSITION p = chains.GetHeadPosition(); p;) {
        CGrElemTree* t = chains.GetNext(p);
        t->DeleteAll();
        delete t;
    }
    chains.RemoveAll();
    chain(CVector(0, 0, 0), CVector(10, 0, 0));
    chain(CVector(40, 0, 0), CVector(11, 0, 0));
    chain(CVector(12, 0, -2), CVector(30, 0, 0));
    Chains_Order_Nearest(chains, 0, 1);
    EXPECT_EQ(describe(), "S(0,0,0)-(10,0,0); S(30,0,0)-(12,0,-2); S(40,0,0)-(11,0,0); ");
    for (POSITION p = chains.GetHeadPosition(); p;) {
        CGrElemTree* t = chains.GetNext(p);
        t->DeleteAll();
        delete t;
    }
    chains.RemoveAll();
}
