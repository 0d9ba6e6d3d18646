/*
 * Checks the bookkeeping of COffsetSet, which holds the elements of all its profiles in one list
 * and describes each profile by parallel per-slot arrays plus a vector of links. AddChain and
 * AppendProfiles fill the next slot and put the elements at the list's tail, so a profile's start
 * is the sum of the counts before it. RemoveProfile, ReverseGenerated and Clear must then keep
 * list, slots and links in step. The tests build small chains with known coordinates and compare
 * slots, element ends and links with values worked out by hand.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "contours/Profile.h"
#include "geometry/Arc_type.h"
#include "geometry/CurveApprox.h"
#include "geometry/Polyline_type.h"
#include "geometry/Segment_type.h"
#include "geometry/Spline_type.h"
#include "milling/OffsetSet.h"
#include "milling/PathContext.h"
#include "ChainTestUtil.h"

namespace {

constexpr double EPSOffsetSet = 1e-9;

struct OffsetSetTest : ::testing::Test {
    // gtest builds a new fixture for each test, so this member exists before the test body's sets
    // and trees and is destroyed after them.
    IntersectionsScope intersections;
};

void ExpectNear(const CVector& p, double x, double y, double z = 0.0)
{
    EXPECT_NEAR(p.x, x, 1e-6);
    EXPECT_NEAR(p.y, y, 1e-6);
    EXPECT_NEAR(p.z, z, 1e-6);
}

// The index i runs over the whole element list, not within a profile: element j of profile p is at
// set.start[p] + j.
CGeometrie* SetElem(COffsetSet& set, int i)
{
    return GeomAt(set.elements, i);
}

// Every per-profile value of slot i is zero.
bool SlotIsZero(const COffsetSet& set, int i)
{
    // Links are not looked at here, so tests that care about them check them separately. The slot
    // must lie below set.capacity, but it may be past the last profile.
    const CVector z(0, 0, 0);
    return set.start[i] == 0 && set.count[i] == 0 && set.pass[i] == 0 && set.parent[i] == 0
        && set.open[i] == 0 && set.orientation[i] == 0 && set.boxMin[i].Dist(z) == 0.0
        && set.boxMax[i].Dist(z) == 0.0;
}

// A square source profile of side a at (x, y).
void AddSquare(COffsetSet& set, double x, double y, double a, bool ccw = true)
{
    OwnedTree t;
    AddPolygon(t, SquarePoints(x, y, a, ccw), true);
    set.AddChain(t, 0, 0, 0);
}

}

TEST_F(OffsetSetTest, FullCircleBecomesTwoHalves)
{
    COffsetSet set;
    OwnedTree chain;
    CArc_type* circle = new CArc_type;
    // Start (15, 5) and centre (5, 5) give radius 10, so the halves meet at the opposite point
    // (-5, 5) and the box runs from -5 to 15 both ways.
    circle->SetCircle(CVector(15, 5, 0), CVector(5, 5, 0), CVector(0, 0, 1));
    chain.AddTail(circle);
    set.AddChain(chain, 0, 0, 0);
    ASSERT_EQ(set.profileCount, 1);
    EXPECT_EQ(set.sourceCount, 1);
    EXPECT_EQ(set.count[0], 2);
    EXPECT_EQ(set.open[0], 0);
    EXPECT_EQ(set.orientation[0], 1);
    CArc_type* a = static_cast<CArc_type*>(SetElem(set, 0));
    CArc_type* b = static_cast<CArc_type*>(SetElem(set, 1));
    ExpectNear(a->GetStart(), 15, 5);
    ExpectNear(a->GetEnd(), -5, 5);
    ExpectNear(b->GetStart(), -5, 5);
    ExpectNear(b->GetEnd(), 15, 5);
    EXPECT_EQ(ArcSenseXY(*a), 1);
    EXPECT_EQ(ArcSenseXY(*b), 1);
    EXPECT_NEAR(a->GetSweepAngle(), M_PI, 1e-9);
    EXPECT_NEAR(b->GetSweepAngle(), M_PI, 1e-9);
    ExpectNear(set.boxMin[0], -5, -5);
    ExpectNear(set.boxMax[0], 15, 15);
}

TEST_F(OffsetSetTest, ClosureIsDecidedAtTheTolerance)
{
    for (double gap : {0.0004, 0.0006}) {
        SCOPED_TRACE(gap);
        COffsetSet set;
        OwnedTree chain;
        // The polygon is left unclosed, so its last point misses the first one by exactly gap:
        // 0.0004 must still count as closed, 0.0006 must not.
        AddPolygon(chain,
                   {CVector(0, 0, 0), CVector(10, 0, 0), CVector(10, 10, 0), CVector(gap, 0, 0)},
                   false);
        set.AddChain(chain, 0, 0, 0);
        ASSERT_EQ(set.profileCount, 1);
        const bool open = gap > 0.0005;
        EXPECT_EQ(set.open[0], open ? 1 : 0);
        EXPECT_EQ(set.orientation[0], 1);
        if (open) {
            EXPECT_TRUE(SlotIsZero(set, 1));
            // The box of an open profile stays zero although its points reach (10, 10); only the
            // closed case gets a real box.
            ExpectNear(set.boxMin[0], 0, 0);
            ExpectNear(set.boxMax[0], 0, 0);
        } else {
            ExpectNear(set.boxMax[0], 10, 10);
        }
    }
}

TEST_F(OffsetSetTest, RangesCountElementsAsTheSourceHasThem)
{
    // Short elements are skipped and not counted; a polyline and a spline count as one
    // source element each, whatever they become.
    OwnedTree chain;
    chain.AddTail(new CSegment_type(CVector(0, 0, 0), CVector(10, 0, 0)));
    // This segment is 0.0004 long, below the 0.0005 limit, so it yields no element. It still takes
    // up position 1 in the chain.
    chain.AddTail(new CSegment_type(CVector(10, 0, 0), CVector(10.0004, 0, 0)));
    const CVector poly[4] = {CVector(10.0004, 0, 0), CVector(12, 2, 0), CVector(14, 0, 0),
                             CVector(16, 2, 0)};
    chain.AddTail(new CPolyline_type(4, poly));
    const CVector through[5] = {CVector(16, 2, 0), CVector(20, 8, 0), CVector(26, 3, 0),
                                CVector(30, 9, 0), CVector(34, 2, 0)};
    CSpline_type* spline = new CSpline_type(through, 5);
    chain.AddTail(spline);
    chain.AddTail(new CSegment_type(CVector(34, 2, 0), CVector(40, 2, 0)));

    OwnedTree pieces;
    int k = 0;
    // Splitting the same spline here gives the piece count k that the cases below rely on, so the
    // test does not fix a number of arcs.
    Spline_To_Elems(*spline, &k, &pieces, 0.008, SPLINE_TO_ARCS);
    ASSERT_GT(k, 1);

    struct Case {
        // first is a position in the source chain, short elements included, while wanted counts
        // only elements that are kept. So {1, 1} starts at the short segment, skips it and takes
        // the polyline's 3 segments, and {3, 1} starts at the spline. A wanted of 0 means up to
        // the chain's end.
        int first, wanted, expected;
    };
    // Three units from the head: the segment, the polyline (3 segments), the spline (k).
    const Case cases[] = {
        {0, 3, 1 + 3 + k}, {0, 2, 1 + 3}, {1, 1, 3}, {3, 1, k}, {0, 0, 1 + 3 + k + 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.first << " " << c.wanted);
        COffsetSet set;
        set.AddChain(chain, 0, c.first, c.wanted);
        ASSERT_EQ(set.profileCount, 1);
        EXPECT_EQ(set.count[0], c.expected);
        EXPECT_EQ(set.elements.GetCount(), c.expected);
        EXPECT_EQ(set.open[0], 1);
        for (CGeometrie* e : GeomElems(set.elements))
            EXPECT_GE(e->GetLength(), 0.0005);
    }
}

TEST_F(OffsetSetTest, EmptyRangeAddsNoProfile)
{
    COffsetSet set;
    OwnedTree chain;
    chain.AddTail(new CSegment_type(CVector(0, 0, 0), CVector(0.0001, 0, 0)));
    set.AddChain(chain, 0, 0, 0);
    EXPECT_EQ(set.profileCount, 0);
    EXPECT_EQ(set.sourceCount, 0);
    // The slots are allocated even though the chain's only element is too short and no profile
    // results, so slot 0 can be read.
    EXPECT_EQ(set.capacity, 70);
    EXPECT_TRUE(SlotIsZero(set, 0));
}

TEST_F(OffsetSetTest, ReverseFlagTurnsTheProfile)
{
    COffsetSet set;
    AddSquare(set, 0, 0, 10);
    OwnedTree t;
    AddPolygon(t, SquarePoints(20, 0, 10, true), true);
    set.AddChain(t, 1, 0, 0);
    EXPECT_EQ(set.orientation[0], 1);
    EXPECT_EQ(set.orientation[1], -1);
    EXPECT_EQ(set.start[1], 4);
    // A closed run keeps its first element first, reversed.
    CSegment_type* first = static_cast<CSegment_type*>(SetElem(set, 4));
    // The source's first side ran from (20, 0) to (30, 0). Reversed it stays at the profile's
    // first place, and the next element goes on from (20, 0).
    ExpectNear(first->GetStart(), 30, 0);
    ExpectNear(first->GetEnd(), 20, 0);
    ExpectNear(Elem_StartPoint(*SetElem(set, 5)), 20, 0);
}

TEST_F(OffsetSetTest, SlotsGrowBySeventy)
{
    COffsetSet set;
    EXPECT_EQ(set.capacity, 0);
    for (int i = 0; i < 70; ++i) {
        AddSquare(set, 20.0 * i, 0, 10);
        // The arrays grow as soon as the last slot is used, not when the next profile arrives: the
        // 70th square (i = 69) already raises the capacity to 140.
        EXPECT_EQ(set.capacity, i < 69 ? 70 : 140) << i;
        // The next profile's slot is always there.
        EXPECT_TRUE(SlotIsZero(set, set.profileCount)) << i;
    }
    EXPECT_EQ(set.profileCount, 70);
    ASSERT_EQ(set.capacity, 140);
    EXPECT_EQ(static_cast<int>(set.links.size()), 140);
    for (int i = 70; i < 140; ++i) {
        EXPECT_TRUE(SlotIsZero(set, i)) << i;
        EXPECT_TRUE(set.links[i].empty());
    }
    AddSquare(set, 0, 50, 10);
    EXPECT_EQ(set.profileCount, 71);
    EXPECT_EQ(set.start[70], 280);
    EXPECT_EQ(set.count[70], 4);
    EXPECT_EQ(set.capacity, 140);
}

TEST_F(OffsetSetTest, RemoveProfileRenumbersProfilesAndLinks)
{
    COffsetSet set;
    for (int i = 0; i < 5; ++i) {
        OwnedTree t;
        AddPolygon(t, SquarePoints(20.0 * i, 0, 10, true), true);
        if (i == 2)
            t.AddTail(new CSegment_type(CVector(40, 0, 0), CVector(45, 0, 0)));  // open, 5 elements
        set.AddChain(t, 0, 0, 0);
        set.pass[i] = 10 + i;
    }
    // Link records one direction only, so a mutual link takes two calls.
    set.Link(0, 2);
    set.Link(2, 0);
    set.Link(2, 3);
    set.Link(3, 2);
    set.Link(3, 4);
    set.Link(4, 3);
    set.Link(1, 4);
    set.Link(4, 1);
    set.Link(1, 4);  // already there
    EXPECT_EQ(set.links[1].size(), 1u);

    // Profiles 3 and 4 become 2 and 3, and 21 elements less the open profile's 5 leave 16.
    // sourceCount is not lowered.
    set.RemoveProfile(2);
    EXPECT_EQ(set.profileCount, 4);
    EXPECT_EQ(set.sourceCount, 5);
    EXPECT_EQ(set.elements.GetCount(), 16);
    const int starts[4] = {0, 4, 8, 12};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(set.start[i], starts[i]);
        EXPECT_EQ(set.count[i], 4);
    }
    EXPECT_EQ(set.pass[2], 13);
    EXPECT_EQ(set.pass[3], 14);
    EXPECT_TRUE(SlotIsZero(set, 4));
    ExpectNear(Elem_StartPoint(*SetElem(set, 8)), 60, 0);
    EXPECT_EQ(set.links[0], std::vector<int>{});
    EXPECT_EQ(set.links[1], std::vector<int>{3});
    EXPECT_EQ(set.links[2], std::vector<int>{3});
    // This was profile 4's list {3, 1}: the 3 is renumbered to 2, the 1 lies below the removed
    // profile and stays, and the order is kept.
    EXPECT_EQ(set.links[3], (std::vector<int>{2, 1}));
    EXPECT_TRUE(set.links[69].empty());
    EXPECT_EQ(static_cast<int>(set.links.size()), 70);

    // Takes 3 out of the other profiles' lists but leaves its own list {2, 1}, which is why 2 is
    // still linked afterwards and two more calls are needed to empty all links.
    set.UnlinkEverywhere(3);
    EXPECT_FALSE(set.IsLinkedAnywhere(3));
    EXPECT_TRUE(set.IsLinkedAnywhere(2));
    EXPECT_TRUE(set.HasAnyLink());
    set.UnlinkEverywhere(2);
    set.UnlinkEverywhere(1);
    EXPECT_FALSE(set.HasAnyLink());
}

TEST_F(OffsetSetTest, GeneratedProfilesComeAndGo)
{
    COffsetSet set;
    AddSquare(set, 0, 0, 10);
    AddSquare(set, 2, 2, 2, false);

    // Two generated loops handed over as profiles.
    CProfileList profiles;
    for (int i = 0; i < 2; ++i) {
        CProfile* p = new CProfile;
        OwnedTree t;
        AddPolygon(t, SquarePoints(20 + 20.0 * i, 0, 5, i == 0), true);
        p->TakeElems(t);
        // AppendProfiles carries m_IndexTag over to parent and m_GroupTag to pass, as the checks
        // on slots 2 and 3 show.
        p->m_IndexTag = i;
        p->m_GroupTag = 3;
        profiles.AddTail(p);
    }
    // The call returns the number of profiles appended and empties the list. sourceCount stays 2,
    // which marks slots 2 and 3 as generated.
    EXPECT_EQ(set.AppendProfiles(set.profileCount, profiles), 2);
    EXPECT_TRUE(profiles.IsEmpty());
    ASSERT_EQ(set.profileCount, 4);
    EXPECT_EQ(set.sourceCount, 2);
    EXPECT_EQ(set.start[2], 8);
    EXPECT_EQ(set.count[3], 4);
    EXPECT_EQ(set.parent[3], 1);
    EXPECT_EQ(set.pass[2], 3);
    EXPECT_EQ(set.orientation[2], 1);
    EXPECT_EQ(set.orientation[3], -1);
    EXPECT_EQ(set.open[3], 0);
    ExpectNear(set.boxMin[3], 40, 0);
    ExpectNear(set.boxMax[3], 45, 5);

    // Reversing touches the generated loops only, orientations stay.
    set.ReverseGenerated();
    ExpectNear(Elem_EndPoint(*SetElem(set, 0)), 10, 0);
    // Element 8 is the first side of the first generated loop, (20, 0) to (25, 0) before the call,
    // so it now ends at (20, 0). The stored orientation remains 1 although the loop runs the other
    // way.
    ExpectNear(Elem_EndPoint(*SetElem(set, 8)), 20, 0);
    EXPECT_EQ(set.orientation[2], 1);

    set.Link(2, 3);
    // With false only the generated profiles go: the two source squares keep their 8 elements and
    // slots 2 and 3 are zeroed. Links survive both this call and Clear(true), so a caller who
    // needs them gone must remove them separately.
    set.Clear(false);
    EXPECT_EQ(set.profileCount, 2);
    EXPECT_EQ(set.elements.GetCount(), 8);
    EXPECT_TRUE(SlotIsZero(set, 2));
    EXPECT_TRUE(SlotIsZero(set, 3));
    EXPECT_EQ(set.count[1], 4);
    EXPECT_TRUE(set.HasAnyLink());

    set.Clear(true);
    EXPECT_EQ(set.profileCount, 0);
    EXPECT_EQ(set.sourceCount, 0);
    EXPECT_EQ(set.elements.GetCount(), 0);
    EXPECT_TRUE(SlotIsZero(set, 0));
    EXPECT_TRUE(set.HasAnyLink());
}

TEST_F(OffsetSetTest, PathContextStartsEmptyWithoutCornerLimit)
{
    std::unique_ptr<CPathContext> context = std::make_unique<CPathContext>();
    EXPECT_EQ(context->profileSet.profileCount, 0);
    EXPECT_EQ(context->maxCornerAngle, 7.283185307179586);
    AddSquare(context->profileSet, 0, 0, 10);
    EXPECT_EQ(context->profileSet.elements.GetCount(), 4);
    // Destroys the context while its set still holds the square's four elements and the fixture's
    // member is still alive.
    context.reset();
}
