// Chaining loose elements into profiles, ordering in place, loops, gaps and degenerate
// elements.
#include "ChainTestUtil.h"
#include "contours/ChainElements.h"
#include "geometry/DoubleArray.h"
#include "geometry/Point_type.h"

namespace {

// A segment that counts the live instances, to see what the chainer deletes.
struct CountedSeg : CSegment_type {
    CountedSeg(double x1, double y1, double x2, double y2, double z = 0.0)
        : CSegment_type(x1, y1, z, x2, y2, z)
    {
        ++alive;
    }
    ~CountedSeg() override { --alive; }
    static int alive;
};
int CountedSeg::alive = 0;

struct ChainElementsTest : ChainTest {
    void TearDown() override
    {
        DeleteProfiles(out);
        input.DeleteAll();
        EXPECT_EQ(CountedSeg::alive, 0);
        ChainTest::TearDown();
    }

    CGrElemTree input;
    CProfileList out;
};

// Sides of the square (0,0) (10,0) (10,10) (0,10), counter-clockwise.
CountedSeg* Side(int i)
{
    static const double c[5][2] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}};
    return new CountedSeg(c[i][0], c[i][1], c[i + 1][0], c[i + 1][1]);
}

bool Closes(CGraphicElemList& l)
{
    return Chain_Is_Connected(nullptr, l) == 1 && StartOf(l.GetHead()).Dist(EndOf(l.GetTail())) < 1e-9;
}

}  // namespace

TEST_F(ChainElementsTest, ReorderJoinsShuffledAndReversedSides)
{
    CGraphicElem* s[4] = {Side(0), Side(1), Side(2), Side(3)};
    static_cast<CGeometrie*>(s[3])->Reverse();
    for (int i : {2, 0, 3, 1})
        input.AddTail(s[i]);
    Chain_Reorder(input);
    ASSERT_EQ(input.GetCount(), 4);
    EXPECT_TRUE(Closes(input));
    ExpectIndexed(input);
    // Every side is touched at both ends: the last one tried is turned about and starts.
    EXPECT_EQ(input.GetHead(), s[1]);
    ExpectNear(StartOf(input.GetHead()), CVector(10, 10, 0));

    // An open path starts at the first element tried whose start is free: c, whose start
    // (8, 5) nothing touches; b and a are turned about to follow it.
    input.DeleteAll();
    CountedSeg* a = new CountedSeg(0, 0, 5, 0);
    CountedSeg* b = new CountedSeg(5, 0, 5, 5);
    CountedSeg* c = new CountedSeg(8, 5, 5, 5);
    for (CGraphicElem* e : std::initializer_list<CGraphicElem*>{b, c, a})
        input.AddTail(e);
    Chain_Reorder(input);
    EXPECT_EQ(input.GetHead(), c);
    EXPECT_EQ(input.GetTail(), a);
    ExpectNear(EndOf(a), CVector(0, 0, 0));
    EXPECT_EQ(Chain_Is_Connected(nullptr, input), 1);

    // Ends 0.0004 apart in XY and 5 in Z join here but are not connected in space. The first
    // element's start is touched and its end is free: it is turned about to start the run.
    input.DeleteAll();
    input.AddTail(new CountedSeg(10.0004, 0, 20, 0, 5));
    input.AddTail(new CountedSeg(0, 0, 10, 0));
    Chain_Reorder(input);
    ExpectNear(StartOf(input.GetHead()), CVector(20, 0, 5));
    ExpectNear(EndOf(input.GetTail()), CVector(0, 0, 0));
    EXPECT_EQ(Chain_Is_Connected(nullptr, input), 0);
}

TEST_F(ChainElementsTest, ClosedOnlyModePeelsDanglingEnds)
{
    // Four sides, one reversed: never reversed here, so no loop; all four are deleted.
    CGraphicElem* s[4] = {Side(0), Side(1), Side(2), Side(3)};
    static_cast<CGeometrie*>(s[3])->Reverse();
    for (int i : {2, 0, 3, 1})
        input.AddTail(s[i]);
    Chain_Elements(input, out, 0, 0, 0, 0, 0);
    EXPECT_TRUE(input.IsEmpty());
    EXPECT_EQ(out.GetCount(), 0);
    EXPECT_EQ(CountedSeg::alive, 0);

    // One side missing: the three others go as dangling ends.
    for (int i : {1, 2, 0})
        input.AddTail(Side(i));
    Chain_Elements(input, out, 0, 0, 0, 0, 0);
    EXPECT_EQ(out.GetCount(), 0);
    EXPECT_EQ(CountedSeg::alive, 0);

    // A closed ring with a spur: the spur goes, the ring stays.
    input.AddTail(Side(0));
    CountedSeg* spur = new CountedSeg(10, 0, 15, -5);
    input.AddTail(spur);
    for (int i : {1, 2, 3})
        input.AddTail(Side(i));
    Chain_Elements(input, out, 4, 9, 0, 0, 0);
    ASSERT_EQ(out.GetCount(), 1);
    CProfile* ring = ProfileAt(out, 0);
    EXPECT_EQ(ring->GetCount(), 4);
    EXPECT_EQ(CountedSeg::alive, 4);
    EXPECT_EQ(ring->IsOpen(), 0);
    EXPECT_EQ(ring->GetOrientation(), 1);
    EXPECT_EQ(ring->m_GroupTag, 4);
    EXPECT_EQ(ring->m_IndexTag, 9);
    EXPECT_TRUE(Closes(*ring));
    ExpectIndexed(*ring);
}

TEST_F(ChainElementsTest, JunctionsFollowTheSharpestRightTurn)
{
    // Clockwise square and a diagonal: going up the left side, the diagonal (135 degrees
    // right) beats the top side (90 degrees right).
    CountedSeg* left = new CountedSeg(0, 0, 0, 10);
    CountedSeg* diagonal = new CountedSeg(0, 10, 10, 0);
    CountedSeg* bottom = new CountedSeg(10, 0, 0, 0);
    input.AddTail(left);
    input.AddTail(new CountedSeg(0, 10, 10, 10));
    input.AddTail(new CountedSeg(10, 10, 10, 0));
    input.AddTail(bottom);
    input.AddTail(diagonal);
    Chain_Elements(input, out, 0, 0, 0, 0, 0);
    ASSERT_EQ(out.GetCount(), 1);
    CProfile* loop = ProfileAt(out, 0);
    ASSERT_EQ(loop->GetCount(), 3);
    EXPECT_EQ(loop->GetAt(loop->FindIndex(0)), left);
    EXPECT_EQ(loop->GetAt(loop->FindIndex(1)), diagonal);
    EXPECT_EQ(loop->GetAt(loop->FindIndex(2)), bottom);
    EXPECT_EQ(loop->GetOrientation(), -1);
    EXPECT_EQ(CountedSeg::alive, 3);  // the top and right sides were dangling
    DeleteProfiles(out);

    // Two candidates that turn alike: the earlier one in the input is taken.
    CountedSeg* a = new CountedSeg(0, 0, 10, 0);
    CountedSeg* shortOne = new CountedSeg(10, 0, 15, 0);
    CountedSeg* longOne = new CountedSeg(10, 0, 20, 0);
    input.AddTail(a);
    input.AddTail(shortOne);
    input.AddTail(longOne);
    Chain_Elements(input, out, 0, 0, 1, 0, 0);
    ASSERT_EQ(out.GetCount(), 2);
    EXPECT_EQ(ProfileAt(out, 0)->GetTail(), shortOne);
    EXPECT_EQ(ProfileAt(out, 1)->GetHead(), longOne);
    EXPECT_EQ(ProfileAt(out, 0)->IsOpen(), 1);
}

TEST_F(ChainElementsTest, KeepOpenModeAndCircles)
{
    // Ends 0.0004 apart in XY and 5 in Z join into one open run, 0.001 apart they do not.
    input.AddTail(new CountedSeg(0, 0, 10, 0));
    input.AddTail(new CountedSeg(10.0004, 0, 20, 0, 5));
    input.AddTail(new CountedSeg(20.001, 0, 30, 0, 5));
    Chain_Elements(input, out, 0, 0, 1, 0, 0);
    ASSERT_EQ(out.GetCount(), 2);
    EXPECT_EQ(ProfileAt(out, 0)->GetCount(), 2);
    EXPECT_EQ(ProfileAt(out, 0)->IsOpen(), 1);
    EXPECT_EQ(Chain_Is_Connected(nullptr, *ProfileAt(out, 0)), 0);
    EXPECT_EQ(ProfileAt(out, 1)->GetCount(), 1);
    DeleteProfiles(out);

    // A circle is a closed loop in both modes; in keep-open mode too.
    for (int keepOpen : {0, 1}) {
        input.AddTail(Circle(0, 0, 5));
        input.AddTail(new CountedSeg(20, 0, 30, 0));
        Chain_Elements(input, out, 0, 0, keepOpen, 0, 0);
        ASSERT_EQ(out.GetCount(), keepOpen ? 2 : 1) << keepOpen;
        CProfile* c = ProfileAt(out, 0);
        EXPECT_EQ(c->GetCount(), 1);
        EXPECT_EQ(c->IsOpen(), 0) << keepOpen;
        DeleteProfiles(out);
    }

    // Open runs are dropped by a clockwise filter.
    input.AddTail(new CountedSeg(0, 0, 10, 0));
    Chain_Elements(input, out, 0, 0, 1, -1, 0);
    EXPECT_EQ(out.GetCount(), 0);
    EXPECT_EQ(CountedSeg::alive, 0);
}

TEST_F(ChainElementsTest, OrientationFilters)
{
    auto square = [this](double x0, double y0, double x1, double y1, bool clockwise) {
        std::vector<CountedSeg*> s = {new CountedSeg(x0, y0, x1, y0), new CountedSeg(x1, y0, x1, y1),
                                      new CountedSeg(x1, y1, x0, y1), new CountedSeg(x0, y1, x0, y0)};
        if (clockwise) {
            for (CountedSeg* e : s)
                e->Reverse();
            std::reverse(s.begin(), s.end());
        }
        for (CountedSeg* e : s)
            input.AddTail(e);
    };
    struct Case {
        bool outerCw, innerCw;
        signed char filter;
        int kept;            // profiles left
        signed char first;   // orientation of the first one left
        double lowX;         // its lowest x: 0 for the outer square, 10 for the inner one
    };
    const Case cases[] = {
        {false, true, 0, 2, 1, 0},
        {false, true, -1, 1, -1, 10},   // only clockwise loops
        {true, true, -1, 1, -1, 10},    // only the innermost one
        {false, false, 1, 1, 1, 0},     // a counter-clockwise loop inside another goes
        {true, false, 1, 1, -1, 0},
        {false, true, 1, 2, 1, 0},
    };
    for (const Case& c : cases) {
        for (int order = 0; order < 2; ++order) {
            if (order == 0) {
                square(0, 0, 30, 30, c.outerCw);
                square(10, 10, 20, 20, c.innerCw);
            } else {
                square(10, 10, 20, 20, c.innerCw);
                square(0, 0, 30, 30, c.outerCw);
            }
            Chain_Elements(input, out, 0, 0, 0, c.filter, 0);
            ASSERT_EQ(out.GetCount(), c.kept) << int(c.filter) << " " << order;
            if (c.kept == 1) {
                EXPECT_EQ(ProfileAt(out, 0)->GetOrientation(), c.first);
                CVector lo, hi;
                ProfileAt(out, 0)->GetBox(&lo, &hi);
                EXPECT_NEAR(lo.x, c.lowX, 1e-9);
            }
            DeleteProfiles(out);
            EXPECT_EQ(CountedSeg::alive, 0);
        }
    }
}

TEST_F(ChainElementsTest, MergeOfLoopsTouchingAtAVertex)
{
    for (int merge : {0, 1}) {
        for (int i = 0; i < 4; ++i)
            input.AddTail(Side(i));
        input.AddTail(new CountedSeg(10, 10, 20, 10));
        input.AddTail(new CountedSeg(20, 10, 20, 20));
        input.AddTail(new CountedSeg(20, 20, 10, 20));
        input.AddTail(new CountedSeg(10, 20, 10, 10));
        Chain_Elements(input, out, 0, 0, 0, 0, merge);
        ASSERT_EQ(out.GetCount(), merge ? 1 : 2);
        if (merge) {
            CProfile* p = ProfileAt(out, 0);
            EXPECT_EQ(p->GetCount(), 8);
            EXPECT_TRUE(Closes(*p));
            EXPECT_EQ(p->IsOpen(), 0);
            EXPECT_EQ(p->GetOrientation(), 1);
            EXPECT_NEAR(p->GetLength(), 80.0, 1e-9);
            CVector lo, hi;
            p->GetBox(&lo, &hi);
            ExpectNear(hi, CVector(20, 20, 0));
            ExpectIndexed(*p);
        }
        DeleteProfiles(out);
    }
}

TEST_F(ChainElementsTest, SplitLoopsAndGaps)
{
    CGraphicElemList ordered;
    for (int i = 0; i < 4; ++i)
        ordered.AddTail(Side(i));
    ordered.AddTail(new CountedSeg(20, 0, 30, 0));
    ordered.AddTail(new CountedSeg(30, 0, 20, 0));
    ordered.AddTail(new CountedSeg(40, 0, 50, 0));
    CProfileList* loops = Chain_Split_Loops(ordered);
    ASSERT_EQ(loops->GetCount(), 3);
    EXPECT_EQ(ProfileAt(*loops, 0)->GetCount(), 4);
    EXPECT_EQ(ProfileAt(*loops, 0)->IsOpen(), 0);
    EXPECT_EQ(ProfileAt(*loops, 1)->GetCount(), 2);
    EXPECT_EQ(ProfileAt(*loops, 1)->IsOpen(), 0);
    EXPECT_EQ(ProfileAt(*loops, 2)->GetCount(), 1);
    EXPECT_EQ(ProfileAt(*loops, 2)->IsOpen(), 1);
    EXPECT_EQ(ordered.GetCount(), 7);  // shared, not taken
    for (POSITION pos = loops->GetHeadPosition(); pos;)
        static_cast<CProfile*>(loops->GetNext(pos))->Detach();
    DeleteProfiles(*loops);
    delete loops;
    while (!ordered.IsEmpty())
        delete ordered.RemoveHead();

    // One circle; a circle followed by more elements opens a loop that holds them.
    CGraphicElemList circle;
    circle.AddTail(Circle(0, 0, 5));
    loops = Chain_Split_Loops(circle);
    ASSERT_EQ(loops->GetCount(), 1);
    EXPECT_EQ(ProfileAt(*loops, 0)->IsOpen(), 0);
    ProfileAt(*loops, 0)->Detach();
    DeleteProfiles(*loops);
    delete loops;
    circle.AddTail(new CountedSeg(5, 0, 8, 0));
    loops = Chain_Split_Loops(circle);
    ASSERT_EQ(loops->GetCount(), 1);
    EXPECT_EQ(ProfileAt(*loops, 0)->GetCount(), 2);
    ProfileAt(*loops, 0)->DeleteAll();
    DeleteProfiles(*loops);
    delete loops;
    CGraphicElemList none;
    loops = Chain_Split_Loops(none);
    EXPECT_EQ(loops->GetCount(), 0);
    delete loops;

    // Gaps: the pieces behind each gap become profiles of their own.
    CProfile* p = new CProfile();
    for (int i = 0; i < 4; ++i)
        p->AddTail(Side(i));
    p->AddTail(new CountedSeg(20, 0, 30, 0));
    p->AddTail(new CountedSeg(30, 0, 30, 5));
    p->AddTail(new CountedSeg(40, 0, 50, 0));
    p->UpdateFlags();
    p->m_IndexTag = 3;
    p->m_GroupTag = 5;
    p->SetOrientation(-1);
    const double before = p->GetLength();
    EXPECT_NEAR(before, 65.0, 1e-9);
    out.AddTail(p);
    Profiles_Split_At_Gaps(out);
    ASSERT_EQ(out.GetCount(), 3);
    const int counts[3] = {4, 2, 1};
    const int open[3] = {0, 1, 1};
    for (int i = 0; i < 3; ++i) {
        CProfile* q = ProfileAt(out, i);
        EXPECT_EQ(q->GetCount(), counts[i]);
        EXPECT_EQ(q->IsOpen(), open[i]);
        EXPECT_EQ(q->GetOrientation(), -1);
        EXPECT_EQ(q->m_IndexTag, 3);
        EXPECT_EQ(q->m_GroupTag, 5);
        ExpectIndexed(*q);
    }
    EXPECT_NEAR(ProfileAt(out, 0)->GetLength(), 40.0, 1e-9);
}

TEST_F(ChainElementsTest, RemoveDegenerateKeepsValuesInStep)
{
    CountedSeg* a = new CountedSeg(0, 0, 10, 0);
    CountedSeg* b = new CountedSeg(10, 0, 10, 10);
    input.AddTail(new CPoint_type(1, 1, 0));
    input.AddTail(a);
    input.AddTail(new CountedSeg(10, 0, 10.0004, 0));
    input.AddTail(b);
    input.AddTail(new CountedSeg(5, 5, 5, 5));
    CDoubleArray values;
    for (double v : {1.0, 2.0, 3.0, 4.0, 5.0})
        values.Add(v);
    Chain_Remove_Degenerate(input, &values);
    ASSERT_EQ(input.GetCount(), 2);
    EXPECT_EQ(input.GetHead(), a);
    EXPECT_EQ(input.GetTail(), b);
    ASSERT_EQ(values.GetCount(), 2);
    EXPECT_EQ(values.ElementAt(0), 2.0);
    EXPECT_EQ(values.ElementAt(1), 4.0);
    ExpectIndexed(input);
    EXPECT_EQ(CountedSeg::alive, 2);

    // A plain list, no values, and a values array shorter than the list.
    CGraphicElemList plain;
    plain.AddTail(new CountedSeg(0, 0, 0, 0));
    plain.AddTail(new CountedSeg(0, 0, 1, 0));
    plain.AddTail(new CountedSeg(1, 0, 1, 0));
    CDoubleArray shortValues;
    shortValues.Add(7.0);
    Chain_Remove_Degenerate(plain, &shortValues);
    ASSERT_EQ(plain.GetCount(), 1);
    EXPECT_EQ(shortValues.GetCount(), 0);
    Chain_Remove_Degenerate(plain);
    EXPECT_EQ(plain.GetCount(), 1);
    delete plain.RemoveHead();
}
