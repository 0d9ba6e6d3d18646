// Nesting, orienting and ordering of contours; crossings and branchings.
#include "ChainTestUtil.h"
#include "contours/ProfileNest.h"
#include "geometry/Point_type.h"

namespace {

// Builds small closed and open profiles, runs the nesting, ordering and flipping functions on
// them, and checks levels, links, orientations and list order. Square and Add append to profiles,
// so the order of the calls is the input order that a test is about. Profiles_Nest then sets
// nodes, a list of untyped pointers that Node and NodeOf cast back, by position or by profile. The
// fixture frees both lists in TearDown.
struct NestTest : ChainTest {
    void TearDown() override
    {
        // Stays null in tests that never nest, such as MarkCrossings. The list holds void
        // pointers, so deleting it alone would leak the nodes; each is cast back to its type and
        // deleted first.
        if (nodes) {
            for (POSITION pos = nodes->GetHeadPosition(); pos;)
                delete static_cast<ProfileNestNode*>(nodes->GetNext(pos));
            delete nodes;
        }
        // Nodes point at these profiles, so the profiles go last.
        DeleteProfiles(profiles);
        ChainTest::TearDown();
    }

    // A closed profile of the square, counter-clockwise unless cw.
    CProfile* Square(double x0, double y0, double x1, double y1, bool cw = false)
    {
        CGraphicElemList l;
        if (cw)
            Polygon(l, {CVector(x0, y0, 0), CVector(x0, y1, 0), CVector(x1, y1, 0), CVector(x1, y0, 0)});
        else
            Rect(l, x0, y0, x1, y1);
        return Add(l);
    }
    CProfile* Add(CGraphicElemList& l)
    {
        CProfile* p = new CProfile();
        p->Assign(l);
        profiles.AddTail(p);
        return p;
    }
    // i must be below the node count, hence the ASSERT_EQ on the count before most checks by
    // index.
    ProfileNestNode* Node(int i) { return static_cast<ProfileNestNode*>(nodes->GetAt(nodes->FindIndex(i))); }
    // Compares addresses, so two profiles of equal shape are still told apart. A profile without a
    // node gives null, which the callers do not test before using the result.
    ProfileNestNode* NodeOf(CProfile* p)
    {
        for (POSITION pos = nodes->GetHeadPosition(); pos;) {
            ProfileNestNode* n = static_cast<ProfileNestNode*>(nodes->GetNext(pos));
            if (n->profile == p)
                return n;
        }
        return nullptr;
    }

    CProfileList profiles;
    CPtrList* nodes = nullptr;
};

}  // namespace

TEST_F(NestTest, ConcentricCirclesAreOrientedLevelByLevel)
{
    CGraphicElemList l;
    l.AddTail(Circle(0, 0, 2));
    CProfile* inner = Add(l);
    l.RemoveAll();
    l.AddTail(Circle(0, 0, 5));
    CProfile* outer = Add(l);
    // Both circles start counter-clockwise, so the -1 found on the outer one below is the work of
    // mode 1. The inner one is also added first, to show that the nodes are reordered.
    ASSERT_EQ(inner->GetOrientation(), 1);
    ASSERT_EQ(outer->GetOrientation(), 1);
    Profiles_Nest(profiles, nodes, 1);
    ASSERT_EQ(nodes->GetCount(), 2);
    EXPECT_EQ(Node(0)->profile, outer);
    EXPECT_EQ(Node(0)->level, 0u);
    EXPECT_EQ(Node(1)->level, 1u);
    EXPECT_EQ(outer->GetOrientation(), -1);
    EXPECT_EQ(inner->GetOrientation(), 1);
    EXPECT_EQ(Node(0)->inner.GetCount(), 1);
    EXPECT_EQ(Node(1)->outer.GetHead(), Node(0));
}

TEST_F(NestTest, ThreeNestedContoursAndOpenOnesFirst)
{
    CProfile* middle = Square(10, 10, 40, 40);
    CGraphicElemList l;
    l.AddTail(Seg(100, 0, 110, 0));
    CProfile* open = Add(l);
    l.RemoveAll();
    CProfile* inner = Square(20, 20, 30, 30);
    CProfile* outer = Square(0, 0, 50, 50);
    // Input middle, open, inner, outer becomes open, outer, middle, inner: sorted by level, with
    // the open profile ahead of the closed one on level 0.
    Profiles_Nest(profiles, nodes, 0);
    ASSERT_EQ(nodes->GetCount(), 4);
    EXPECT_EQ(Node(0)->profile, open);
    EXPECT_EQ(Node(1)->profile, outer);
    EXPECT_EQ(Node(2)->profile, middle);
    EXPECT_EQ(Node(3)->profile, inner);
    const unsigned levels[4] = {0, 0, 1, 2};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(Node(i)->level, levels[i]);
    // Only direct containment is kept.
    ASSERT_EQ(Node(1)->inner.GetCount(), 1);
    EXPECT_EQ(Node(1)->inner.GetHead(), Node(2));
    // The square 20..30 also lies inside 0..50, which counts for its level 2, yet it is linked
    // only to 10..40.
    ASSERT_EQ(Node(3)->outer.GetCount(), 1);
    EXPECT_EQ(Node(3)->outer.GetHead(), Node(2));
    // Mode 0 does not orient.
    EXPECT_EQ(outer->GetOrientation(), 1);
    EXPECT_EQ(inner->GetOrientation(), 1);
}

TEST_F(NestTest, IslandsOfOneContourStayTogether)
{
    // Two outer contours, each with islands; the input mixes them.
    CProfile* a = Square(0, 0, 30, 10);
    CProfile* b = Square(50, 0, 80, 10);
    CProfile* b1 = Square(52, 2, 55, 5);
    CProfile* a1 = Square(2, 2, 5, 5);
    CProfile* b2 = Square(60, 2, 65, 5);
    CProfile* a2 = Square(10, 2, 15, 5);
    // The input runs a, b, b1, a1, b2, a2. The checks below fix which outer contour each level 1
    // node belongs to, not the order of a1 and a2 between themselves.
    Profiles_Nest(profiles, nodes, 1);
    ASSERT_EQ(nodes->GetCount(), 6);
    EXPECT_EQ(Node(0)->profile, a);
    EXPECT_EQ(Node(1)->profile, b);
    // Level 1 in the order of their outer contours.
    EXPECT_EQ(Node(2)->outer.GetHead()->profile, a);
    EXPECT_EQ(Node(3)->outer.GetHead()->profile, a);
    EXPECT_EQ(Node(4)->outer.GetHead()->profile, b);
    EXPECT_EQ(Node(5)->outer.GetHead()->profile, b);
    for (CProfile* island : {a1, a2, b1, b2})
        EXPECT_EQ(island->GetOrientation(), 1);
    EXPECT_EQ(a->GetOrientation(), -1);

    // A contour whose first element is an arc is tested at the arc's middle.
    CGraphicElemList l;
    l.AddTail(ArcAt(20, 7, 2, GEOM_PI, 2 * GEOM_PI));  // middle (20, 5)
    l.AddTail(Seg(22, 7, 18, 7));
    CProfile* d = Add(l);
    // The next call puts a new list into the same pointer and TearDown frees only the last one, so
    // the first result is freed here.
    for (POSITION pos = nodes->GetHeadPosition(); pos;)
        delete static_cast<ProfileNestNode*>(nodes->GetNext(pos));
    delete nodes;
    Profiles_Nest(profiles, nodes, 0);
    ASSERT_EQ(NodeOf(d)->outer.GetCount(), 1);
    EXPECT_EQ(NodeOf(d)->outer.GetHead()->profile, a);
}

TEST_F(NestTest, IdenticalContoursNestInInputOrder)
{
    CProfile* first = Square(0, 0, 10, 10);
    CProfile* second = Square(0, 0, 10, 10);
    // Each square could count as lying inside the other; the tie must give one level 0 and one
    // level 1, not a cycle.
    Profiles_Nest(profiles, nodes, 0);
    EXPECT_EQ(NodeOf(first)->level, 0u);
    EXPECT_EQ(NodeOf(second)->level, 1u);
    EXPECT_EQ(Node(0)->profile, first);
}

TEST_F(NestTest, ModeTwoDissolvesIslandsRunningTheSameWay)
{
    // The island order puts the innermost contour first, so its level is known only after
    // the island around it is gone.
    CProfile* innermost = Square(20, 20, 30, 30, true);
    CProfile* same = Square(10, 10, 40, 40);
    CProfile* outer = Square(0, 0, 50, 50);
    CProfile* other = Square(60, 0, 70, 10, true);  // a separate contour
    // Both same and outer run counter-clockwise, so same is dissolved. The clockwise innermost
    // then moves from level 2 to level 1 and is linked directly to outer.
    Profiles_Nest(profiles, nodes, 2);
    ASSERT_EQ(nodes->GetCount(), 3);
    ASSERT_EQ(profiles.GetCount(), 3);  // the dissolved contour left the caller's list
    // Find compares addresses only, so same is not read through after it has been dissolved.
    EXPECT_EQ(profiles.Find(same), nullptr);
    EXPECT_EQ(NodeOf(innermost)->level, 1u);
    ASSERT_EQ(NodeOf(innermost)->outer.GetCount(), 1);
    EXPECT_EQ(NodeOf(innermost)->outer.GetHead()->profile, outer);
    ASSERT_EQ(NodeOf(outer)->inner.GetCount(), 1);
    EXPECT_EQ(NodeOf(outer)->inner.GetHead()->profile, innermost);
    EXPECT_EQ(NodeOf(other)->level, 0u);
    EXPECT_EQ(Node(2)->profile, innermost);
}

TEST_F(NestTest, ProgressOfTheFivePhases)
{
    Square(0, 0, 10, 10);
    Square(2, 2, 8, 8);
    // Not passed to Profiles_Nest: it records simply by existing during the call, so it must be
    // created first.
    RecordingSink sink;
    Profiles_Nest(profiles, nodes, 0);
    std::vector<std::string> expected = {"begin"};
    // Four entries per phase, the phase number being appended only to the one starting with 't'.
    // With begin, the last text and end that makes 5 * 4 + 3 = 23 calls.
    for (int phase = 1; phase <= 5; ++phase)
        for (const char* s : {"text SORT PFS ", "0", "50", "100"})
            expected.push_back(s[0] == 't' ? s + std::to_string(phase) : s);
    expected.push_back("text ");
    expected.push_back("end");
    EXPECT_EQ(sink.calls, expected);
}

TEST_F(NestTest, OrderFlipAndSortOfChains)
{
    CProfile* inner = Square(2, 2, 8, 8, true);
    CGraphicElemList l;
    l.AddTail(Seg(20, 0, 30, 0));
    CProfile* open = Add(l);
    l.RemoveAll();
    CProfile* outer = Square(0, 0, 10, 10);
    // Works on the caller's list itself, without nodes: inner, open, outer becomes open, outer,
    // inner.
    Profiles_Order(profiles);
    ASSERT_EQ(profiles.GetCount(), 3);
    EXPECT_EQ(ProfileAt(profiles, 0), open);
    EXPECT_EQ(ProfileAt(profiles, 1), outer);
    EXPECT_EQ(ProfileAt(profiles, 2), inner);
    EXPECT_EQ(outer->GetOrientation(), -1);
    EXPECT_EQ(inner->GetOrientation(), 1);
    EXPECT_EQ(open->GetOrientation(), 1);

    // Flipping below a node turns its islands with it.
    CProfile* island = Square(4, 4, 6, 6);
    // Orientation alternates with depth: outer -1, inner 1, island -1.
    Profiles_Nest(profiles, nodes, 1);
    ProfileNestNode* root = NodeOf(outer);
    ASSERT_EQ(outer->GetOrientation(), -1);
    ASSERT_EQ(inner->GetOrientation(), 1);
    ASSERT_EQ(island->GetOrientation(), -1);
    // With false the root keeps its direction and only the levels below turn; with true, further
    // down, the root turns too.
    Profiles_Nest_Flip(*root, false);
    EXPECT_EQ(outer->GetOrientation(), -1);
    EXPECT_EQ(inner->GetOrientation(), -1);
    EXPECT_EQ(island->GetOrientation(), 1);
    EXPECT_TRUE(Chain_Is_Connected(nullptr, *inner));
    Profiles_Nest_Flip(*root, true);
    EXPECT_EQ(outer->GetOrientation(), 1);
    EXPECT_EQ(inner->GetOrientation(), 1);
    EXPECT_EQ(island->GetOrientation(), -1);

    // Chains: each list is refilled with one ordered contour; trees keep their index.
    CGrElemTree islandChain, outerChain;
    CGraphicElemList openChain;
    Rect(islandChain, 3, 3, 7, 7);
    openChain.AddTail(Seg(50, 0, 60, 0));
    Rect(outerChain, 0, 0, 10, 10);
    CGraphicElem* openElem = openChain.GetHead();
    CPtrList chains;
    // The list stores void pointers, so each tree is first converted to its base list type. All
    // three entries then hold the same kind of address and can be read back alike.
    chains.AddTail(static_cast<void*>(static_cast<CGraphicElemList*>(&islandChain)));
    chains.AddTail(static_cast<void*>(&openChain));
    chains.AddTail(static_cast<void*>(static_cast<CGraphicElemList*>(&outerChain)));
    Chains_Sort(chains);
    ASSERT_EQ(islandChain.GetCount(), 1);
    // The same element object turns up in another list, so elements are moved, not copied. The
    // lists are refilled in sorted order: open segment, outer square, island.
    EXPECT_EQ(islandChain.GetHead(), openElem);
    EXPECT_EQ(openChain.GetCount(), 4);
    ExpectNear(StartOf(openChain.GetHead()), CVector(10, 0, 0));  // reversed, first kept first
    EXPECT_EQ(outerChain.GetCount(), 4);
    ExpectNear(StartOf(outerChain.GetHead()), CVector(3, 3, 0));
    ExpectIndexed(islandChain);
    ExpectIndexed(outerChain);
    CProfile check;
    check.Assign(openChain);
    EXPECT_EQ(check.GetOrientation(), -1);  // the outer contour, turned clockwise
    // check only borrowed the elements to read their orientation. It must let go of them before
    // openChain's elements are deleted below.
    check.Detach();
    islandChain.DeleteAll();
    outerChain.DeleteAll();
    while (!openChain.IsEmpty())
        delete openChain.RemoveHead();
}

TEST_F(NestTest, MarkCrossings)
{
    CGrElemTree marks;
    CGraphicElemList chain;
    chain.AddTail(Seg(0, 0, 10, 0));
    chain.AddTail(Seg(10, 0, 10, 10));
    // An end meeting the next start at (10,0) is an ordinary joint, not a crossing.
    EXPECT_FALSE(Chain_Mark_Crossings(chain, &marks));
    EXPECT_EQ(marks.GetCount(), 0);

    CGraphicElemList meet;  // two segments ending at one point
    meet.AddTail(Seg(0, 0, 10, 0));
    meet.AddTail(Seg(10, 10, 10, 0));
    EXPECT_TRUE(Chain_Mark_Crossings(meet, &marks));
    ASSERT_EQ(marks.GetCount(), 1);
    EXPECT_EQ(marks.GetHead()->GetType(), 1);
    EXPECT_EQ(static_cast<CPoint_type*>(marks.GetHead())->GetKind(), 9);
    ExpectNear(StartOf(marks.GetHead()), CVector(10, 0, 0));
    // Emptied so that the count of 1 below covers the next chain alone.
    marks.DeleteAll();

    CGraphicElemList x;
    x.AddTail(Seg(0, 0, 10, 10));
    x.AddTail(Seg(0, 10, 10, 0));
    // The mark list is optional; with null only the answer is given.
    EXPECT_TRUE(Chain_Mark_Crossings(x, nullptr));
    EXPECT_TRUE(Chain_Mark_Crossings(x, &marks));
    ASSERT_EQ(marks.GetCount(), 1);
    ExpectNear(StartOf(marks.GetHead()), CVector(5, 5, 0));
    marks.DeleteAll();
    for (CGraphicElemList* l : {&chain, &meet, &x})
        while (!l->IsEmpty())
            delete l->RemoveHead();
}
