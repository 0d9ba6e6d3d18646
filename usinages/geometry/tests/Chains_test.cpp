/*
 * Checks the functions that sort loose elements into connected chains, turn a chain so that it
 * starts at a gap, reverse loops and runs, and merge neighbours that continue each other.
 * Elems_To_Chains moves the elements out of the source, so the tests free them through the chains.
 * Chain_MergeAndCopy fills its output with clones, so there both trees have to be freed. Results
 * are compared by end points, and by pointer where it matters that the same element was kept.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

#include "geometry/Arc_type.h"
#include "geometry/Chains.h"
#include "geometry/Referentiel.h"
#include "geometry/Segment_type.h"
#include "geometry/Text_type.h"

namespace {

// The cast is unchecked, so e must really be a CGeometrie; the same holds for EndOf.
CVector StartOf(CGraphicElem* e)
{
    CVector p;
    static_cast<CGeometrie*>(e)->GetStartPoint(p.x, p.y, p.z);
    return p;
}

CVector EndOf(CGraphicElem* e)
{
    CVector p;
    static_cast<CGeometrie*>(e)->GetEndPoint(p.x, p.y, p.z);
    return p;
}

void ExpectSeg(CGraphicElem* e, double xs, double ys, double xe, double ye)
{
    EXPECT_LT(StartOf(e).Dist(CVector(xs, ys, 0)), 1e-9) << StartOf(e).x << "," << StartOf(e).y;
    EXPECT_LT(EndOf(e).Dist(CVector(xe, ye, 0)), 1e-9) << EndOf(e).x << "," << EndOf(e).y;
}

// i counts from 0 and must be below the list's count, because the position found is used without a
// check.
CGraphicElem* AtChains(CGraphicElemList& l, int i)
{
    return l.GetAt(l.FindIndex(i));
}

// The list is a member so that TearDown frees the chains even when an ASSERT leaves a test early.
// DeleteListElems also empties the list, which lets one test fill it several times.
struct ChainsTest : ::testing::Test {
    void TearDown() override { DeleteListElems(chains); }
    CGrElemTreeList chains;
};

}

TEST_F(ChainsTest, ThreeSegmentsChainIntoOneOpenChain)
{
    CGrElemTree source;
    // Only a keeps its direction. b touches a's end (10,0) with its own end and so is turned
    // round; c touches a's start with its own start, so it is turned round and put in front.
    CSegment_type* a = new CSegment_type(0, 0, 0, 10, 0, 0);
    CSegment_type* b = new CSegment_type(10, 10, 0, 10, 0, 0);
    CSegment_type* c = new CSegment_type(0, 0, 0, 0, 10, 0);
    source.AddTail(a);
    source.AddTail(b);
    source.AddTail(c);
    Elems_To_Chains(&source, &chains);
    EXPECT_TRUE(source.IsEmpty());
    ASSERT_EQ(chains.GetCount(), 1);
    CGrElemTree* chain = chains.GetHead();
    ASSERT_EQ(chain->GetCount(), 3);
    ExpectSeg(AtChains(*chain, 0), 0, 10, 0, 0);
    ExpectSeg(AtChains(*chain, 1), 0, 0, 10, 0);
    ExpectSeg(AtChains(*chain, 2), 10, 0, 10, 10);
    EXPECT_EQ(AtChains(*chain, 0), c);  // the given pieces, turned round where needed
    EXPECT_EQ(AtChains(*chain, 2), b);
    // The chain's index knows its elements.
    std::vector<CGraphicElem*> hits;
    // The box covers x from -1 to 1 and y from 4 to 6, where only c passes, on x = 0.
    EXPECT_EQ(chain->Search(CVector(-1, 4, -1), CVector(1, 6, 1), &hits), 1);
}

TEST_F(ChainsTest, ASquareInAnyOrderGivesOneClosedChain)
{
    const CVector c[4] = {CVector(0, 0, 0), CVector(10, 0, 0), CVector(10, 10, 0), CVector(0, 10, 0)};
    // The fixed seed repeats the same trials on every run. Each trial shuffles the sides and flips
    // some of them, so neither order nor direction may matter.
    std::mt19937 rng(7);
    for (int trial = 0; trial < 8; ++trial) {
        std::vector<int> order = {0, 1, 2, 3};
        std::shuffle(order.begin(), order.end(), rng);
        CGrElemTree source;
        for (int i : order) {
            const bool flip = (rng() & 1) != 0;
            const CVector& s = c[i];
            const CVector& e = c[(i + 1) % 4];
            source.AddTail(flip ? new CSegment_type(e, s) : new CSegment_type(s, e));
        }
        CGrElemTreeList out;
        Elems_To_Chains(&source, &out);
        ASSERT_EQ(out.GetCount(), 1);
        CGrElemTree* chain = out.GetHead();
        ASSERT_EQ(chain->GetCount(), 4);
        // Starting from the tail's end makes the first comparison check the closing joint, and the
        // later ones the joints inside the chain.
        CVector prev = EndOf(chain->GetTail());
        for (POSITION pos = chain->GetHeadPosition(); pos;) {
            CGraphicElem* e = chain->GetNext(pos);
            EXPECT_LT(StartOf(e).Dist(prev), 1e-9);
            prev = EndOf(e);
        }
        DeleteListElems(out);
    }
}

TEST_F(ChainsTest, ShortElementsAndGaps)
{
    // A piece shorter than 0.0005 is destroyed and leaves an empty chain.
    CGrElemTree source;
    source.AddTail(new CSegment_type(0, 0, 0, 0.0004, 0, 0));
    source.AddTail(new CSegment_type(5, 5, 0, 6, 5, 0));
    Elems_To_Chains(&source, &chains);
    ASSERT_EQ(chains.GetCount(), 2);
    EXPECT_TRUE(chains.GetHead()->IsEmpty());
    EXPECT_EQ(chains.GetTail()->GetCount(), 1);
    DeleteListElems(chains);

    // An element without a shape is kept in a chain of its own, not destroyed.
    CGrElemTree withText;
    CText_type* text = new CText_type();
    withText.AddTail(text);
    withText.AddTail(new CSegment_type(0, 0, 0, 1, 0, 0));
    Elems_To_Chains(&withText, &chains);
    ASSERT_EQ(chains.GetCount(), 2);
    EXPECT_EQ(chains.GetHead()->GetHead(), text);
    DeleteListElems(chains);

    // The two gaps lie just either side of the tolerance. At 5.0004 the second piece still joins
    // the end at 5, giving one chain; at 5.0006 it starts a second one.
    for (double gap : {0.0004, 0.0006}) {
        CGrElemTree src;
        src.AddTail(new CSegment_type(0, 0, 0, 5, 0, 0));
        src.AddTail(new CSegment_type(5 + gap, 0, 0, 9, 0, 0));
        CGrElemTreeList out;
        Elems_To_Chains(&src, &out);
        EXPECT_EQ(out.GetCount(), gap < GEOM_TOL ? 1 : 2) << gap;
        DeleteListElems(out);
    }
}

TEST_F(ChainsTest, StartAtGapRotatesTheChain)
{
    CGrElemTree chain;
    // The only break is between b, ending at (2,0), and c, starting at (5,0); d returns to a's
    // start. Turning the chain to c, d, a, b moves the break to between the last and first
    // elements.
    CSegment_type* a = new CSegment_type(0, 0, 0, 1, 0, 0);
    CSegment_type* b = new CSegment_type(1, 0, 0, 2, 0, 0);
    CSegment_type* c = new CSegment_type(5, 0, 0, 6, 0, 0);
    CSegment_type* d = new CSegment_type(6, 0, 0, 0, 0, 0);
    for (CSegment_type* s : {a, b, c, d})
        chain.AddTail(s);
    Chain_StartAtGap(&chain);
    ASSERT_EQ(chain.GetCount(), 4);
    EXPECT_EQ(AtChains(chain, 0), c);
    EXPECT_EQ(AtChains(chain, 1), d);
    EXPECT_EQ(AtChains(chain, 2), a);
    EXPECT_EQ(AtChains(chain, 3), b);
    // Without a gap (c d a b joins up) nothing moves.
    Chain_StartAtGap(&chain);
    EXPECT_EQ(AtChains(chain, 0), c);
    EXPECT_EQ(AtChains(chain, 3), b);
    chain.DeleteAll();
}

TEST_F(ChainsTest, ReversingLoopsAndRuns)
{
    // The elements live on the stack and the list holds only their addresses, so unlike the trees
    // in other tests it must not delete them.
    CGraphicElemList list;
    CSegment_type a(0, 0, 0, 10, 0, 0), b(10, 0, 0, 10, 10, 0), c(10, 10, 0, 0, 10, 0), d(0, 10, 0, 0, 0, 0);
    // Then an open run.
    CSegment_type e(20, 0, 0, 21, 0, 0), f(21, 0, 0, 22, 0, 0), g(22, 0, 0, 23, 0, 0);
    for (CGraphicElem* x : std::initializer_list<CGraphicElem*>{&a, &b, &c, &d, &e, &f, &g})
        list.AddTail(x);
    Chains_Reverse(list);
    // d ends at (0,0), far from e's start at (20,0), so the loop and the run are reversed
    // separately. The loop keeps a at its head and takes the rest backwards; the open run is
    // turned round completely, from g to e.
    const CGraphicElem* expected[7] = {&a, &d, &c, &b, &g, &f, &e};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(AtChains(list, i), expected[i]) << i;
    ExpectSeg(&a, 10, 0, 0, 0);
    ExpectSeg(&d, 0, 0, 0, 10);
    ExpectSeg(&b, 10, 10, 10, 0);
    ExpectSeg(&g, 23, 0, 22, 0);
    ExpectSeg(&e, 21, 0, 20, 0);
    // The loop stays continuous.
    for (int i = 0; i < 4; ++i)
        EXPECT_LT(EndOf(AtChains(list, i)).Dist(StartOf(AtChains(list, (i + 1) % 4))), 1e-9);

    // A single full circle is reversed once.
    CArc_type circle(CVector(5, 0, 0), CVector(0, 5, 0), CVector(-5, 0, 0));
    circle.SetFullCircle();
    const double r = circle.GetRadius();
    CGraphicElemList one;
    one.AddTail(&circle);
    Chains_Reverse(one);
    // The sign of the radius carries the sense of rotation. One reversal gives -r; a second would
    // bring back r and fail here.
    EXPECT_NEAR(circle.GetRadius(), -r, 1e-9);
    // A single open element too.
    CSegment_type s(0, 0, 0, 1, 0, 0);
    CGraphicElemList single;
    single.AddTail(&s);
    Chains_Reverse(single);
    ExpectSeg(&s, 1, 0, 0, 0);
}

TEST_F(ChainsTest, MergeAndCopy)
{
    // The first three pieces follow one another along y = 0 up to x = 12 and become one; the
    // fourth turns off at a right angle and stays separate.
    CGrElemTree chain, out;
    CSegment_type* first = new CSegment_type(0, 0, 0, 5, 0, 0);
    chain.AddTail(first);
    chain.AddTail(new CSegment_type(5, 0, 0, 10, 0, 0));
    chain.AddTail(new CSegment_type(10, 0, 0, 12, 0, 0));
    chain.AddTail(new CSegment_type(12, 0, 0, 12, 5, 0));
    Chain_MergeAndCopy(&chain, &out, nullptr);
    ASSERT_EQ(out.GetCount(), 2);
    ExpectSeg(out.GetHead(), 0, 0, 12, 0);
    ExpectSeg(out.GetTail(), 12, 0, 12, 5);
    // The chain's own element was changed, and its index follows it.
    ExpectSeg(first, 0, 0, 12, 0);
    std::vector<CGraphicElem*> hits;
    // The box spans x from 11 to 11.5, beyond the old end of first at x = 5, so first is found
    // only if the index was updated when it grew.
    chain.Search(CVector(11, -1, -1), CVector(11.5, 1, 1), &hits);
    EXPECT_NE(std::find(hits.begin(), hits.end(), first), hits.end());
    EXPECT_NE(out.GetHead(), first);  // clones
    out.DeleteAll();
    chain.DeleteAll();

    // Two arcs of one circle that close it stay two; two that do not, merge.
    CGrElemTree arcs, arcsOut;
    // Two half circles: merged, they would start and end at the same point, (5,0).
    arcs.AddTail(new CArc_type(CVector(5, 0, 0), CVector(0, 5, 0), CVector(-5, 0, 0)));
    arcs.AddTail(new CArc_type(CVector(-5, 0, 0), CVector(0, -5, 0), CVector(5, 0, 0)));
    Chain_MergeAndCopy(&arcs, &arcsOut, nullptr);
    EXPECT_EQ(arcsOut.GetCount(), 2);
    arcsOut.DeleteAll();
    arcs.DeleteAll();
    // Two quarter circles of radius 5, with middle points at 45 and 135 degrees (5 / sqrt(2) =
    // 3.5355). Together they cover only half the circle, so the merged arc keeps distinct ends,
    // (5,0) and (-5,0).
    arcs.AddTail(new CArc_type(CVector(5, 0, 0), CVector(3.5355339059327378, 3.5355339059327378, 0), CVector(0, 5, 0)));
    arcs.AddTail(new CArc_type(CVector(0, 5, 0), CVector(-3.5355339059327378, 3.5355339059327378, 0), CVector(-5, 0, 0)));
    Chain_MergeAndCopy(&arcs, &arcsOut, nullptr);
    ASSERT_EQ(arcsOut.GetCount(), 1);
    EXPECT_LT(EndOf(arcsOut.GetHead()).Dist(CVector(-5, 0, 0)), 1e-9);
    arcsOut.DeleteAll();
    arcs.DeleteAll();
}
