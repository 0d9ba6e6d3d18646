/*
 * Checks operations on chains and profiles of segments and arcs against results worked out by hand
 * from small shapes. A test builds elements in a plain list, and FillChain usually moves them into
 * a CProfile before the call under test. Results are then read back as element pointers,
 * positions, counts, lengths and end points. Elements that stay in a plain list or a tree are
 * deleted by the test itself. The tests share no state, so they can run in any order.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "contours/Profile.h"
#include "contours/SectionQueries.h"
#include "geometry/Arc_type.h"
#include "geometry/Segment_type.h"

namespace {

// Closed square (0,0) (10,0) (10,10) (0,10), counter-clockwise.
void Square(CGraphicElemList& l)
{
    // Corner i starts side i, so the sides are 0 bottom, 1 right, 2 top and 3 left. The expected
    // indexes, ratios and distances in the tests below rest on this numbering and on the side
    // length of 10.
    CVector c[4] = {CVector(0, 0, 0), CVector(10, 0, 0), CVector(10, 10, 0), CVector(0, 10, 0)};
    // The modulo wraps side 3 back to corner 0, which closes the loop exactly.
    for (int i = 0; i < 4; ++i)
        l.AddTail(new CSegment_type(c[i], c[(i + 1) % 4]));
}

// Hands the elements over as the same pointers, without duplicating them: ReverseClosedAndOpen
// compares pointers taken from the list with those in the profile. The list comes back empty, so
// any use of it, or any pointer wanted from it, has to come before this call.
void FillChain(CProfile& p, CGraphicElemList& l)
{
    p.Assign(l);
    // Drops the list's pointers without deleting the elements, which the profile goes on using.
    l.RemoveAll();
}

// The downcast is unchecked, so e must really be a CGeometrie, as the segments and arcs of these
// tests are.
CVector Start(CGraphicElem* e)
{
    CVector v;
    static_cast<CGeometrie*>(e)->GetStartPoint(v.x, v.y, v.z);
    return v;
}

CVector End(CGraphicElem* e)
{
    CVector v;
    static_cast<CGeometrie*>(e)->GetEndPoint(v.x, v.y, v.z);
    return v;
}

// Compares axis by axis. The tolerance of 1e-9 is far below the smallest offsets used in these
// tests, such as 0.0001, so a point that missed by one of those would fail.
void ExpectNearChain(const CVector& a, const CVector& b)
{
    EXPECT_NEAR(a.x, b.x, 1e-9);
    EXPECT_NEAR(a.y, b.y, 1e-9);
    EXPECT_NEAR(a.z, b.z, 1e-9);
}

}

// Sets the plan test, the spatial test and the end comparison side by side, because they disagree
// on purpose for empty lists, for ends that differ in Z and for full circles.
TEST(ProfileChainTest, OpenTestsInPlanInSpaceAndForCircles)
{
    EXPECT_TRUE(Chain_Is_Open(nullptr));
    CGraphicElemList empty;
    EXPECT_TRUE(Chain_Is_Open(&empty));
    EXPECT_TRUE(Chain_Is_Open3D(&empty));
    // An empty list counts as open, yet its ends are not apart, so neither answer can be derived
    // from the other.
    EXPECT_FALSE(Chain_Ends_Apart(empty));

    // Ends 0.0004 apart in XY and 0.001 in Z.
    CGraphicElemList l;
    l.AddTail(new CSegment_type(CVector(0, 0, 0), CVector(10, 0, 0)));
    l.AddTail(new CSegment_type(CVector(10, 0, 0), CVector(10, 10, 0)));
    // In plan the gap is 0.0004, which still counts as closed. In space it is sqrt(0.0004² +
    // 0.001²), about 0.00108, which counts as open.
    l.AddTail(new CSegment_type(CVector(10, 10, 0), CVector(0.0004, 0, 0.001)));
    EXPECT_FALSE(Chain_Is_Open(&l));
    EXPECT_TRUE(Chain_Is_Open3D(&l));
    EXPECT_FALSE(Chain_Ends_Apart(l));
    CProfile spatial;
    FillChain(spatial, l);
    EXPECT_EQ(spatial.IsOpen(), 1);  // the profile uses the spatial distance

    CGraphicElemList circle;
    CArc_type* c = new CArc_type(CVector(1, 0, 0), CVector(0, 1, 0), CVector(-1, 0, 0));
    c->SetFullCircle();
    circle.AddTail(c);
    EXPECT_FALSE(Chain_Is_Open(&circle));
    EXPECT_FALSE(Chain_Is_Open3D(&circle));
    // A full circle is closed for both open tests but still reports its ends as apart, so a caller
    // has to pick the question it means to ask.
    EXPECT_TRUE(Chain_Ends_Apart(circle));
    // The circle never went into a profile, so the test frees it.
    delete c;
}

// A closed profile keeps its first element at the head when reversed, while an open one swaps head
// and tail. In both, the elements themselves are turned too, otherwise the chain would no longer
// connect.
TEST(ProfileChainTest, ReverseClosedAndOpen)
{
    CGraphicElemList l;
    l.AddTail(new CSegment_type(CVector(0, 0, 0), CVector(10, 0, 0)));
    l.AddTail(new CSegment_type(CVector(10, 0, 0), CVector(0, 10, 0)));
    l.AddTail(new CSegment_type(CVector(0, 10, 0), CVector(0, 0, 0)));
    CGraphicElem* e1 = l.GetAt(l.FindIndex(0));
    CGraphicElem* e2 = l.GetAt(l.FindIndex(1));
    CGraphicElem* e3 = l.GetAt(l.FindIndex(2));
    CProfile p;
    FillChain(p, l);
    ASSERT_EQ(p.GetOrientation(), 1);
    p.Reverse();
    // The triangle e1, e2, e3 becomes e1, e3, e2. Turned round, e1 runs (10,0) to (0,0), e3 goes
    // on to (0,10) and e2 returns to (10,0).
    EXPECT_EQ(p.GetAt(p.FindIndex(0)), e1);
    EXPECT_EQ(p.GetAt(p.FindIndex(1)), e3);
    EXPECT_EQ(p.GetAt(p.FindIndex(2)), e2);
    ExpectNearChain(Start(e1), CVector(10, 0, 0));
    ExpectNearChain(End(e1), CVector(0, 0, 0));
    EXPECT_EQ(p.GetOrientation(), -1);
    EXPECT_EQ(Chain_Is_Connected(nullptr, p), 1);

    CGraphicElemList o;
    o.AddTail(new CSegment_type(CVector(0, 0, 0), CVector(1, 0, 0)));
    o.AddTail(new CSegment_type(CVector(1, 0, 0), CVector(2, 1, 0)));
    o.AddTail(new CSegment_type(CVector(2, 1, 0), CVector(3, 1, 0)));
    CGraphicElem* o1 = o.GetHead();
    CGraphicElem* o3 = o.GetTail();
    CProfile q;
    FillChain(q, o);
    q.Reverse();
    EXPECT_EQ(q.GetHead(), o3);
    EXPECT_EQ(q.GetTail(), o1);
    // The last segment ran (2,1) to (3,1). It now leads and starts at (3,1), so the run goes back
    // the way it came.
    ExpectNearChain(Start(q.GetHead()), CVector(3, 1, 0));
    EXPECT_EQ(Chain_Is_Connected(nullptr, q), 1);
}

// Contrasts two ways of filling a profile: CopyFrom leaves its source alone and adds duplicates
// behind what is already there, while TakeElems empties the tree it is given.
TEST(ProfileChainTest, CopyFromAppendsAndTakeElemsDropsTinyElements)
{
    CGraphicElemList l;
    Square(l);
    CProfile src;
    FillChain(src, l);
    src.m_IndexTag = 7;
    src.m_GroupTag = 3;
    CProfile dst;
    CGraphicElemList one;
    one.AddTail(new CSegment_type(CVector(50, 0, 0), CVector(60, 0, 0)));
    FillChain(dst, one);
    CGraphicElem* kept = dst.GetHead();
    dst.CopyFrom(src);
    // The one segment already present plus the four sides of the square.
    ASSERT_EQ(dst.GetCount(), 5);
    EXPECT_EQ(dst.GetHead(), kept);
    EXPECT_NE(dst.GetTail(), src.GetTail());  // duplicates, not shared pointers
    EXPECT_EQ(dst.m_IndexTag, 7);
    EXPECT_EQ(dst.m_GroupTag, 3);
    // The joined run starts at (50,0) and ends at (0,0), so its ends are 50 apart. The flag still
    // reads closed, which shows that it is not measured from the joined geometry here.
    EXPECT_EQ(dst.IsOpen(), 0);

    CGrElemTree tree;
    tree.AddTail(new CSegment_type(CVector(0, 0, 0), CVector(5, 0, 0)));
    // Only 0.0001 long, so it is dropped. The two real segments remain, and the tree is emptied
    // all the same.
    tree.AddTail(new CSegment_type(CVector(5, 0, 0), CVector(5.0001, 0, 0)));
    tree.AddTail(new CSegment_type(CVector(5.0001, 0, 0), CVector(5.0001, 5, 0)));
    CProfile t;
    EXPECT_EQ(t.TakeElems(tree), 1);
    EXPECT_TRUE(tree.IsEmpty());
    EXPECT_EQ(t.GetCount(), 2);
    EXPECT_EQ(t.IsOpen(), 1);
    CGrElemTree none;
    CProfile u;
    // The result is 0 when there was nothing to take, against 1 above.
    EXPECT_EQ(u.TakeElems(none), 0);
}

// Ratios run along the whole profile by length. The square measures 40, so a ratio of 0.375 is 15
// along: 10 for side 0, then 5 up side 1, which gives (10,5).
TEST(ProfileChainTest, PointAtRatioAndRatioOfPoint)
{
    CGraphicElemList l;
    Square(l);
    CProfile p;
    FillChain(p, l);
    CVector pt(-1, -1, -1);
    POSITION pos = nullptr;
    EXPECT_TRUE(Chain_Point_At_Ratio(&pt, &pos, p, 0.375));  // 15 mm: middle of side 2
    ExpectNearChain(pt, CVector(10, 5, 0));
    EXPECT_EQ(pos, p.FindIndex(1));
    EXPECT_TRUE(Chain_Point_At_Ratio(&pt, &pos, p, 1.0));
    ExpectNearChain(pt, CVector(0, 0, 0));
    EXPECT_EQ(pos, p.GetTailPosition());
    // Preset to a value no call would produce, so the check below proves that a ratio beyond 1
    // leaves the point untouched. The position is still set to the tail.
    pt.Set(-1, -1, -1);
    EXPECT_FALSE(Chain_Point_At_Ratio(&pt, &pos, p, 1.1));
    ExpectNearChain(pt, CVector(-1, -1, -1));
    EXPECT_EQ(pos, p.GetTailPosition());
    CProfile empty;
    EXPECT_FALSE(Chain_Point_At_Ratio(&pt, &pos, empty, 0.5));
    EXPECT_EQ(pos, nullptr);

    CGraphicElem* e = nullptr;
    // The corner (0,0) is both the start of side 0 and the end of side 3. The first element wins,
    // so the ratio is 0 and not 1.
    EXPECT_NEAR(Chain_Ratio_Of_Point(CVector(0, 0, 0), &pos, &e, p), 0.0, 1e-12);
    EXPECT_EQ(e, p.GetHead());
    // Sides 0 and 1 give 20 and half of side 2 gives 5, so the ratio is 25 / 40 = 0.625.
    EXPECT_NEAR(Chain_Ratio_Of_Point(CVector(5, 10, 0), &pos, &e, p), 0.625, 1e-12);
    EXPECT_EQ(e, p.GetAt(p.FindIndex(2)));
    EXPECT_EQ(pos, p.FindIndex(3));  // the position behind the element
    // A point 0.001 off the contour is already a miss: the ratio is -1 and the element is null.
    EXPECT_EQ(Chain_Ratio_Of_Point(CVector(-0.001, 0, 0), &pos, &e, p), -1.0);
    EXPECT_EQ(e, nullptr);
}

// The profile keeps the part before the point and the rest comes back as a new profile, which the
// caller must delete. Each block builds a fresh run, because a successful split changes it.
TEST(ProfileChainTest, SplitAtPoint)
{
    // Open run of three segments along X.
    auto make = [](CProfile& p) {
        CGraphicElemList l;
        l.AddTail(new CSegment_type(CVector(0, 0, 0), CVector(10, 0, 0)));
        l.AddTail(new CSegment_type(CVector(10, 0, 0), CVector(20, 0, 0)));
        l.AddTail(new CSegment_type(CVector(20, 0, 0), CVector(30, 0, 0)));
        p.Assign(l);
        l.RemoveAll();
    };
    {
        CProfile p;
        make(p);
        // A non-null marker that is never dereferenced. It shows that the call itself writes null
        // when there is nothing to split off; a pointer that was null already would hide that.
        CProfile* rest = reinterpret_cast<CProfile*>(1);
        p.SplitAtPoint(CVector(30, 0, 0), &rest);  // the end: nothing changes
        EXPECT_EQ(rest, nullptr);
        EXPECT_EQ(p.GetCount(), 3);
        p.SplitAtPoint(CVector(5, 1, 0), &rest);  // off the profile
        EXPECT_EQ(rest, nullptr);
        EXPECT_EQ(p.GetCount(), 3);
    }
    {
        CProfile p;
        make(p);
        CProfile* rest = nullptr;
        p.SplitAtPoint(CVector(15, 0, 0), &rest);
        ASSERT_NE(rest, nullptr);
        // The middle segment is cut at 15, so one part holds 0 to 10 and 10 to 15, the other 15 to
        // 20 and 20 to 30. Three elements become four.
        EXPECT_EQ(p.GetCount(), 2);
        EXPECT_NEAR(p.GetLength(), 15.0, 1e-9);
        ASSERT_EQ(rest->GetCount(), 2);
        ExpectNearChain(Start(rest->GetHead()), CVector(15, 0, 0));
        EXPECT_NEAR(rest->GetLength(), 15.0, 1e-9);
        delete rest;
    }
    {
        CProfile p;
        make(p);
        CProfile* rest = nullptr;
        p.SplitAtPoint(CVector(10, 0, 0), &rest);  // a vertex
        ASSERT_NE(rest, nullptr);
        EXPECT_NEAR(p.GetLength() + rest->GetLength(), 30.0, 1e-9);
        // A cut on a vertex divides no element, so the counts still add up to 3 and no zero-length
        // piece appears on either side.
        EXPECT_EQ(p.GetCount() + rest->GetCount(), 3);
        ExpectNearChain(End(p.GetTail()), CVector(10, 0, 0));
        ExpectNearChain(Start(rest->GetHead()), CVector(10, 0, 0));
        delete rest;
    }
    {
        CProfile p;
        make(p);
        p.SplitAtPoint(CVector(25, 0, 0), nullptr);  // the rest is deleted
        EXPECT_EQ(p.GetCount(), 3);
        EXPECT_NEAR(p.GetLength(), 25.0, 1e-9);
    }
}

// The steps build on each other: the new start and the height set early on decide the indexes,
// directions and Z values expected further down.
TEST(ProfileChainTest, StartAtSetZAndQueries)
{
    CGraphicElemList l;
    Square(l);
    CGraphicElem* third = l.GetAt(l.FindIndex(2));
    CProfile p;
    FillChain(p, l);
    // The sides now follow in the order 2, 3, 0, 1. The loop stays connected because only its
    // starting place moves.
    p.StartAt(p.FindIndex(2));
    EXPECT_EQ(p.GetHead(), third);
    EXPECT_EQ(p.GetCount(), 4);
    EXPECT_EQ(Chain_Is_Connected(nullptr, p), 1);
    ExpectNearChain(Start(p.GetHead()), CVector(10, 10, 0));
    // The index still finds every element.
    std::vector<CGraphicElem*> found;
    p.Search(CVector(-1, -1, -1), CVector(11, 11, 1), &found);
    EXPECT_EQ(found.size(), 4u);

    p.SetZ(-3);
    CVector lo, hi;
    p.GetBox(&lo, &hi);
    EXPECT_NEAR(lo.z, -3, 1e-12);
    EXPECT_NEAR(hi.z, -3, 1e-12);

    // The corners are set afresh here, whereas Chains_Box below only widens the corners it is
    // given.
    Chain_Box_New(p, &lo, &hi, nullptr);
    ExpectNearChain(lo, CVector(0, 0, -3));
    ExpectNearChain(hi, CVector(10, 10, -3));
    // Chains_Box widens the given corners over several lists.
    CGrElemTree more;
    more.AddTail(new CSegment_type(CVector(20, 0, 4), CVector(25, 1, 4)));
    CGrElemTreeList lists;
    lists.AddTail(&p);
    lists.AddTail(&more);
    // An inverted box, low corner above high corner, so the first element replaces both. Starting
    // from zeros would wrongly pull the origin into the result.
    CVector wlo(100, 100, 100), whi(-100, -100, -100);
    Chains_Box(lists, &wlo, &whi, nullptr);
    ExpectNearChain(wlo, CVector(0, 0, -3));
    ExpectNearChain(whi, CVector(25, 10, 4));
    more.DeleteAll();

    CVector s, sd, e, ed;
    Chain_End_Points(p, &s, &sd, &e, &ed);
    ExpectNearChain(s, CVector(10, 10, -3));
    ExpectNearChain(e, CVector(10, 10, -3));
    // Both directions point away from the chain. At the start that is against the travel: side 2
    // runs towards -X, so the result is +X. At the end it is along the travel.
    EXPECT_NEAR(sd.x, 1, 1e-9);  // out of the first side, which runs towards -X
    EXPECT_NEAR(ed.y, 1, 1e-9);   // last side ends going +Y

    EXPECT_EQ(Chain_Find_Elem(p, third), 0);
    CSegment_type other(CVector(0, 0, 0), CVector(1, 0, 0));
    EXPECT_EQ(Chain_Find_Elem(p, &other), -1);

    int index = -1;
    double t = -1;
    EXPECT_TRUE(Chain_Find_Point(CVector(10, 2.5, -3), p, &index, &t));
    // Side 1 comes last after StartAt, hence index 3, and 2.5 of its 10 gives the parameter 0.25.
    EXPECT_EQ(index, 3);
    EXPECT_NEAR(t, 0.25, 1e-9);
    EXPECT_FALSE(Chain_Find_Point(CVector(5, 5, -3), p, &index, &t));
    // A miss leaves the index at the element count, here 4, and not at -1. The return value tells
    // hit from miss.
    EXPECT_EQ(index, 4);
}

// The mode decides between elements that are equally near. Mode 1 gives the later one, modes 0 and
// 2 the earlier.
TEST(ProfileChainTest, NearestPointTieModes)
{
    // Two parallel segments at the same distance from the reference point.
    CGraphicElemList l;
    l.AddTail(new CSegment_type(CVector(0, 1, 0), CVector(10, 1, 0)));
    l.AddTail(new CSegment_type(CVector(0, -1, 0), CVector(10, -1, 0)));
    // At distance 5 this one must lose, which shows that mode 1 picks the last of the nearest
    // elements and not simply the last in the list.
    l.AddTail(new CSegment_type(CVector(0, 5, 0), CVector(10, 5, 0)));
    const CVector r(5, 0, 0);
    struct Case { int mode; int expected; } cases[] = {{0, 0}, {1, 1}, {2, 0}};
    for (const Case& c : cases) {
        CVector q;
        CGraphicElem* e = nullptr;
        POSITION pos = nullptr;
        double d = 0;
        Chain_Nearest_Point_All(l, &r, &q, &e, &pos, &d, c.mode);
        EXPECT_EQ(e, l.GetAt(l.FindIndex(c.expected))) << "mode " << c.mode;
        EXPECT_EQ(pos, l.FindIndex(c.expected));
        EXPECT_NEAR(d, 1.0, 1e-12);
    }
    // A run limited to the last element; no reference: the first element's end.
    CVector q;
    double d = 0;
    // Start index 2 and a count of 1 confine the search to the third segment.
    Chain_Nearest_Point(l, 2, 1, nullptr, &q, nullptr, nullptr, &d, 0);
    ExpectNearChain(q, CVector(10, 5, 0));
    EXPECT_NEAR(d, 0.0, 1e-12);
    for (POSITION p = l.GetHeadPosition(); p;)
        delete l.GetNext(p);
}

// Both calls copy, so the source list keeps its own elements and the test deletes them at the end.
TEST(ProfileChainTest, SetCopyOfPermutesAxesAndDropsTinyElements)
{
    CGraphicElemList src;
    src.AddTail(new CSegment_type(CVector(1, 2, 3), CVector(4, 2, 3)));
    src.AddTail(new CSegment_type(CVector(4, 2, 3), CVector(4, 2.0001, 3)));
    CProfile p;
    p.SetCopyOf(src, true);
    ASSERT_EQ(p.GetCount(), 1);
    EXPECT_NE(p.GetHead(), src.GetHead());
    // The axes move round by one place: the new X is the old Z, the new Y the old X and the new Z
    // the old Y, so (1,2,3) becomes (3,1,2).
    ExpectNearChain(Start(p.GetHead()), CVector(3, 1, 2));
    EXPECT_EQ(p.IsOpen(), 1);
    p.SetCopyOf(src, false);  // appends
    EXPECT_EQ(p.GetCount(), 2);

    CProfile q;
    EXPECT_EQ(q.SetClonesAsArcs(src, false), 1);
    EXPECT_EQ(q.GetCount(), 1);
    CGraphicElemList none;
    CProfile r;
    EXPECT_EQ(r.SetClonesAsArcs(none, false), 0);
    for (POSITION pos = src.GetHeadPosition(); pos;)
        delete src.GetNext(pos);
}

// Flattening to one height suits segments, but a sloped arc is left as it was, so a profile can
// hold several heights afterwards.
TEST(ProfileChainTest, SetZKeepsSlopedArcsAndDropsCollapsedElements)
{
    CProfile p;
    CGraphicElemList l;
    l.AddTail(new CSegment_type(CVector(0, 0, 0), CVector(10, 0, 5)));
    l.AddTail(new CSegment_type(CVector(10, 0, 5), CVector(10, 0, 9)));  // vertical: collapses
    CArc_type* sloped = new CArc_type(CVector(10, 0, 9), CVector(12, 2, 10), CVector(14, 0, 11));
    l.AddTail(sloped);
    FillChain(p, l);
    Chain_Set_Z(p, 1.0);
    ASSERT_EQ(p.GetCount(), 2);
    ExpectNearChain(End(p.GetHead()), CVector(10, 0, 1));
    EXPECT_EQ(p.GetTail(), sloped);
    EXPECT_NEAR(Start(sloped).z, 9.0, 1e-9);
    std::vector<CGraphicElem*> found;
    // The box spans only Z 0.5 to 1.5. It finds the flattened segment, so the search index follows
    // the new height, while the arc that starts at Z 9 stays out.
    p.Search(CVector(-1, -1, 0.5), CVector(11, 1, 1.5), &found);
    EXPECT_EQ(found.size(), 1u);
}

// A duplicate must agree in direction and in kind: the turned copy of side 1 does not match, nor
// does an arc with the same ends as side 0.
TEST(ProfileChainTest, FindDuplicateAndLocatePoint)
{
    CGraphicElemList l;
    Square(l);
    CSegment_type same(CVector(10, 0, 0), CVector(10, 10, 0));
    CSegment_type turned(CVector(10, 10, 0), CVector(10, 0, 0));
    EXPECT_EQ(Chain_Find_Duplicate(&same, l), l.FindIndex(1));
    EXPECT_EQ(Chain_Find_Duplicate(&turned, l), nullptr);
    CArc_type arc(CVector(0, 0, 0), CVector(5, 5, 0), CVector(10, 0, 0));
    EXPECT_EQ(Chain_Find_Duplicate(&arc, l), nullptr);

    // The corner (10, 0): end of side 0, start of side 1. Mode 1 moves on to side 1 without
    // counting it in the index.
    struct Case { int mode; int index; int at; double param; } cases[] = {
        {0, 0, 0, 1.0}, {1, 0, 1, 0.0}, {2, 0, 0, 1.0}};
    for (const Case& c : cases) {
        POSITION pos = nullptr;
        int index = -1;
        double t = -1;
        // The square lies at Z 0 and the query at Z 7, yet the point is found, so the search works
        // in plan.
        EXPECT_EQ(Chain_Locate_Point(l, CVector(10, 0, 7), c.mode, &pos, &index, nullptr, &t), 1);
        EXPECT_EQ(index, c.index) << "mode " << c.mode;
        EXPECT_EQ(pos, l.FindIndex(c.at));
        EXPECT_NEAR(t, c.param, 1e-9);
    }
    int index = -1;
    EXPECT_EQ(Chain_Locate_Point(l, CVector(5, 5, 0), 0, nullptr, &index, nullptr, nullptr), 0);
    // The index reads 0 on a miss too, just as for a hit on side 0, so callers must go by the
    // return value.
    EXPECT_EQ(index, 0);

    // A window over the right half: the bottom and top sides are cut at x = 5.
    CVector lo, hi;
    // The left side lies outside the window and adds nothing. Without the cut, the bottom and top
    // sides would bring the low X down to 0.
    Chain_Extents(l, &lo, &hi, CVector(5, -1, -1), CVector(11, 11, 1));
    ExpectNearChain(lo, CVector(5, 0, 0));
    ExpectNearChain(hi, CVector(10, 10, 0));
    for (POSITION pos = l.GetHeadPosition(); pos;)
        delete l.GetNext(pos);
}

// Distances count in plan from the given point. The walk wraps round a closed profile, stops at
// the end of an open one and breaks off at a gap.
TEST(ProfileChainTest, WalkAlongOpenClosedAndBrokenProfiles)
{
    CGraphicElemList l;
    Square(l);
    CProfile sq;
    FillChain(sq, l);
    struct Case { int dir; double dist; CVector expected; int at; } cases[] = {
        {1, 3, CVector(10, 5, 0), 1},     // from (10, 2) on side 1
        {1, 20, CVector(0, 8, 0), 3},     // round two corners
        {1, 40, CVector(10, 2, 0), 1},    // once round the loop
        {-1, 4, CVector(8, 0, 0), 0},     // back over the corner
        {-1, 35, CVector(10, 7, 0), 1},   // backwards, wrapping through the head
    };
    // For 20 forwards: 8 up to (10,10), 10 across to (0,10), then 2 down to (0,8). For 35
    // backwards: 2 to (10,0), 10 along each of sides 0, 3 and 2, then 3 down from (10,10) to
    // (10,7).
    for (const Case& c : cases) {
        // A fresh copy for each case, since the distance is passed by address.
        double d = c.dist;
        CVector q;
        CGraphicElem* e = nullptr;
        int reached = -1;
        Profile_Walk(sq, sq.FindIndex(1), c.dir, CVector(10, 2, 0), &d, &q, &e, &reached);
        ExpectNearChain(q, c.expected);
        EXPECT_EQ(e, sq.GetAt(sq.FindIndex(c.at))) << c.dist;
        EXPECT_EQ(reached, 1);
    }

    // Open: a walk beyond the end stops at the end with no element.
    CGraphicElemList o;
    o.AddTail(new CSegment_type(CVector(0, 0, 0), CVector(10, 0, 0)));
    o.AddTail(new CSegment_type(CVector(10, 0, 0), CVector(10, 0, 5)));  // vertical: no plan length
    o.AddTail(new CSegment_type(CVector(10, 0, 5), CVector(10, 10, 5)));
    CProfile op;
    FillChain(op, o);
    double d = 100;
    CVector q;
    // Set to a real element first, so the null expected below must come from the call.
    CGraphicElem* e = op.GetHead();
    int reached = -1;
    Profile_Walk(op, op.GetHeadPosition(), 1, CVector(2, 0, 0), &d, &q, &e, &reached);
    ExpectNearChain(q, CVector(10, 10, 5));
    EXPECT_EQ(e, nullptr);
    // Running out of an open profile still counts as reached; the null element is what marks it.
    // Only the gap below gives 0.
    EXPECT_EQ(reached, 1);
    d = 12;
    Profile_Walk(op, op.GetHeadPosition(), 1, CVector(2, 0, 0), &d, &q, &e, &reached);
    // 8 to the corner, nothing for the vertical segment, then 4 along the last one. The point
    // takes that segment's height of 5.
    ExpectNearChain(q, CVector(10, 4, 5));
    EXPECT_EQ(e, op.GetTail());

    // A gap stops the walk.
    CGraphicElemList g;
    g.AddTail(new CSegment_type(CVector(0, 0, 0), CVector(10, 0, 0)));
    g.AddTail(new CSegment_type(CVector(10, 0.01, 0), CVector(10, 10, 0)));
    CProfile gp;
    FillChain(gp, g);
    d = 15;
    Profile_Walk(gp, gp.GetHeadPosition(), 1, CVector(0, 0, 0), &d, &q, &e, &reached);
    EXPECT_EQ(reached, 0);
    // The walk names the element before the gap, where it had to stop.
    EXPECT_EQ(e, gp.GetHead());
}

// Each point is first brought to the nearest place on the profile, then the part between the two
// places is kept and the rest is removed.
TEST(ProfileChainTest, CutAtNearest)
{
    {
        // Closed square, points on sides 0 and 2: side 3 goes, sides 0 and 2 are cut.
        CGraphicElemList l;
        Square(l);
        CProfile p;
        FillChain(p, l);
        p.CutAtNearest(CVector(3, -1, 0), CVector(5, 11, 0), nullptr, nullptr);
        ASSERT_EQ(p.GetCount(), 3);
        ExpectNearChain(Start(p.GetHead()), CVector(3, 0, 0));
        ExpectNearChain(End(p.GetTail()), CVector(5, 10, 0));
        // 7 left of side 0, the 10 of side 1 and 5 of side 2 make 22.
        EXPECT_NEAR(p.GetLength(), 22.0, 1e-9);
        EXPECT_EQ(p.IsOpen(), 1);
    }
    {
        // Both points together in the middle of a side: the whole loop stays, starting there.
        CGraphicElemList l;
        Square(l);
        CProfile p;
        FillChain(p, l);
        p.CutAtNearest(CVector(10, 4, 0), CVector(10, 4, 0), nullptr, nullptr);
        // Side 1 is cut in two at (10,4), one piece at the head and one at the tail, with the
        // three whole sides between them.
        ASSERT_EQ(p.GetCount(), 5);
        ExpectNearChain(Start(p.GetHead()), CVector(10, 4, 0));
        ExpectNearChain(End(p.GetTail()), CVector(10, 4, 0));
        EXPECT_NEAR(p.GetLength(), 40.0, 1e-9);
        EXPECT_EQ(p.IsOpen(), 0);
        EXPECT_EQ(Chain_Is_Connected(nullptr, p), 1);
    }
    {
        // Open run, points given in reverse order; a cut on a vertex drops the empty element.
        CGraphicElemList l;
        l.AddTail(new CSegment_type(CVector(0, 0, 0), CVector(10, 0, 0)));
        l.AddTail(new CSegment_type(CVector(10, 0, 0), CVector(20, 0, 0)));
        l.AddTail(new CSegment_type(CVector(20, 0, 0), CVector(30, 0, 0)));
        CProfile p;
        FillChain(p, l);
        p.CutAtNearest(CVector(20, 1, 0), CVector(5, 1, 0), nullptr, nullptr);
        // The part from 5 to 20 stays and keeps its direction, although the points came in the
        // other order.
        EXPECT_NEAR(p.GetLength(), 15.0, 1e-9);
        ExpectNearChain(Start(p.GetHead()), CVector(5, 0, 0));
        ExpectNearChain(End(p.GetTail()), CVector(20, 0, 0));
        EXPECT_EQ(Chain_Is_Connected(nullptr, p), 1);
        EXPECT_EQ(p.IsOpen(), 1);
        // Within one element, reversed: the points are exchanged.
        p.CutAtNearest(CVector(8, 0, 0), CVector(6, 0, 0), nullptr, nullptr);
        ASSERT_EQ(p.GetCount(), 1);
        ExpectNearChain(Start(p.GetHead()), CVector(6, 0, 0));
        ExpectNearChain(End(p.GetHead()), CVector(8, 0, 0));
    }
}

// The section is drawn in its own plane, Y up: it runs against the contour's side when its
// first element starts downwards, whatever way the contour runs.
TEST(ProfileChainTest, SweptSideReversedBySectionStartDirection)
{
    struct Case {
        CVector c0, c1;   // the contour's first element
        CVector s0, s1;   // the section's first element
        bool reversed;
    } cases[] = {
        {CVector(0, 0, 0), CVector(10, 0, 0), CVector(0, 0, 0), CVector(2, -5, 0), true},
        {CVector(0, 0, 0), CVector(10, 0, 0), CVector(0, -5, 0), CVector(2, 0, 0), false},
        {CVector(0, 0, 0), CVector(0, 10, 0), CVector(0, 0, 0), CVector(-1, -5, 0), true},
        {CVector(5, 5, 0), CVector(-3, 1, 0), CVector(0, -5, 0), CVector(-1, 0, 0), false},
        // Horizontal start: a product of 0 is not negative.
        {CVector(0, 0, 0), CVector(10, 0, 0), CVector(0, 0, 0), CVector(3, 0, 0), false},
    };
    for (const Case& k : cases) {
        CGrElemTree contour, section;
        contour.AddTail(new CSegment_type(k.c0, k.c1));
        contour.AddTail(new CSegment_type(k.c1, CVector(k.c1.x, k.c1.y + 4, 0)));
        section.AddTail(new CSegment_type(k.s0, k.s1));
        // The second section element always falls by 1. If it counted, the rows that expect false
        // would come out true, so only the first element decides.
        section.AddTail(new CSegment_type(k.s1, CVector(k.s1.x + 1, k.s1.y - 1, 0)));
        EXPECT_EQ(Chain_Swept_Side_Reversed(&contour, &section), k.reversed)
            << k.s0.x << "," << k.s0.y << " -> " << k.s1.x << "," << k.s1.y;
        contour.DeleteAll();
        section.DeleteAll();
    }

    // An arc starting downwards: its start tangent decides, not its chord (horizontal).
    CGrElemTree contour, section, empty;
    contour.AddTail(new CSegment_type(CVector(0, 0, 0), CVector(10, 0, 0)));
    // A half circle about (3,0), so it leaves its start straight down while its chord is level.
    section.AddTail(new CArc_type(CVector(0, 0, 0), CVector(3, -3, 0), CVector(6, 0, 0)));
    EXPECT_TRUE(Chain_Swept_Side_Reversed(&contour, &section));
    section.DeleteAll();
    section.AddTail(new CArc_type(CVector(0, 0, 0), CVector(3, 3, 0), CVector(6, 0, 0)));
    EXPECT_FALSE(Chain_Swept_Side_Reversed(&contour, &section));

    // Without a section the answer is false, but an empty section or a missing or empty contour
    // gives true. The section still holds the upward arc, which gave false with a real contour, so
    // the last two results come from the contour alone.
    EXPECT_FALSE(Chain_Swept_Side_Reversed(&contour, nullptr));
    EXPECT_TRUE(Chain_Swept_Side_Reversed(&contour, &empty));
    EXPECT_TRUE(Chain_Swept_Side_Reversed(&empty, &section));
    EXPECT_TRUE(Chain_Swept_Side_Reversed(nullptr, &section));
    contour.DeleteAll();
    section.DeleteAll();
}
