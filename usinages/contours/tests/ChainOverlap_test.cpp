// Overlap checks: duplicates removed, collinear segments and co-circular arcs joined, circles
// returned as half arcs, the status bar driven.
#include "ChainTestUtil.h"

#include <cstdlib>
#include "contours/ChainOverlap.h"
#include "geometry/Matrix44.h"
#include "geometry/Point_type.h"
#include "geometry/Referentiel.h"
#include "geometry/Spline_type.h"

namespace {

struct OverlapTest : ChainTest {
    void TearDown() override
    {
        elems.DeleteAll();
        ChainTest::TearDown();
    }
    CGraphicElem* At(int i) { return elems.GetAt(elems.FindIndex(i)); }
    CGrElemTree elems;
};

// A counter-clockwise half circle about c of radius r, from angle a.
void ExpectHalf(CGraphicElem* e, const CVector& c, double r, double a)
{
    ASSERT_EQ(e->GetType(), 3);
    CArc_type* arc = static_cast<CArc_type*>(e);
    EXPECT_FALSE(arc->IsFullCircle());
    EXPECT_GT(arc->GetRadius(), 0.0);  // counter-clockwise
    EXPECT_NEAR(arc->GetSweepAngle(), GEOM_PI, 1e-6);
    ExpectNear(StartOf(e), c + CVector(r * std::cos(a), r * std::sin(a), 0), 1e-9);
    ExpectNear(EndOf(e), c - CVector(r * std::cos(a), r * std::sin(a), 0), 1e-9);
}

}  // namespace

TEST_F(OverlapTest, SegmentsMergeRule)
{
    struct Case {
        double a0, a1, b0, b1;  // on the X axis
        int answer;
        double x0, x1;          // the surviving segment afterwards
    };
    const Case cases[] = {
        {0, 10, 0, 10, 1, 0, 10},     // identical: a goes
        {2, 8, 0, 10, 1, 0, 10},      // a inside b
        {0, 10, 2, 8, 2, 0, 10},      // b inside a
        {0, 10, 10, 20, 2, 0, 20},    // touching end to start
        {0, 10, 5, 15, 2, 0, 15},     // partial overlap, same sense
        {5, 15, 10, 0, 2, 15, 0},     // opposite senses, starts inside each other
        {5, 15, 0, 10, 2, 0, 15},
        {0, 10, 15, 5, 2, 0, 15},
        {0, 10, 11, 20, 0, 0, 10},    // apart on one line
        {10, 0, 0, 10, 1, 0, 10},     // reversed duplicate
        {3, 3.0003, 0, 10, 1, 0, 10}, // a tiny piece at one point of b (equal answers)
    };
    for (const Case& c : cases) {
        CSegment_type a(c.a0, 0, 0, c.a1, 0, 0), b(c.b0, 0, 0, c.b1, 0, 0);
        EXPECT_EQ(Segments_Merge_Overlap(a, b), c.answer) << c.a0 << " " << c.a1 << " " << c.b0;
        const CSegment_type& kept = c.answer == 2 ? a : b;
        if (c.answer == 0)
            continue;
        EXPECT_NEAR(kept.GetStart().x, c.x0, 1e-12) << c.a0 << " " << c.b0;
        EXPECT_NEAR(kept.GetEnd().x, c.x1, 1e-12) << c.a0 << " " << c.b0;
    }
}

TEST_F(OverlapTest, CollinearSegmentsJoinAndDuplicatesGo)
{
    // Three collinear pieces in a row become one in a single pass.
    elems.AddTail(Seg(0, 0, 10, 0));
    elems.AddTail(Seg(10, 0, 20, 0));
    elems.AddTail(Seg(25, 0, 20, 0));
    elems.AddTail(Seg(0, 5, 10, 5));  // parallel at a distance: untouched
    EXPECT_TRUE(Chain_Check_Overlap(elems));
    ASSERT_EQ(elems.GetCount(), 2);
    ExpectNear(StartOf(At(0)), CVector(0, 0, 0));
    ExpectNear(EndOf(At(0)), CVector(25, 0, 0));
    ExpectNear(StartOf(At(1)), CVector(0, 5, 0));
    ExpectIndexed(elems);
    elems.DeleteAll();

    // Of two identical segments the later is kept; a segment inside a longer one goes.
    CSegment_type* first = Seg(0, 0, 10, 0);
    CSegment_type* second = Seg(0, 0, 10, 0);
    CSegment_type* longer = Seg(0, 3, 20, 3);
    elems.AddTail(first);
    elems.AddTail(Seg(5, 3, 8, 3));
    elems.AddTail(second);
    elems.AddTail(longer);
    EXPECT_TRUE(Chain_Check_Overlap(elems));
    ASSERT_EQ(elems.GetCount(), 2);
    EXPECT_EQ(At(0), second);
    EXPECT_EQ(At(1), longer);
    ExpectNear(EndOf(longer), CVector(20, 3, 0));
    elems.DeleteAll();

    // Nothing to do: false, order kept. Other frames, other heights and points.
    CReferentiel frame;
    CSegment_type* other = Seg(0, 0, 10, 0);
    other->GetAttributes().SetReferential(&frame);
    elems.AddTail(Seg(0, 0, 10, 0));
    elems.AddTail(other);
    elems.AddTail(Seg(0, 0, 10, 0, 4));
    CPoint_type* p1 = new CPoint_type(1, 1, 0);
    elems.AddTail(p1);
    elems.AddTail(new CPoint_type(1, 1, 2));
    EXPECT_FALSE(Chain_Check_Overlap(elems));
    EXPECT_EQ(elems.GetCount(), 5);
    EXPECT_EQ(At(1), other);
    EXPECT_EQ(At(3), p1);
    elems.AddTail(new CPoint_type(1.0003, 1, 0));
    EXPECT_TRUE(Chain_Check_Overlap(elems));
    EXPECT_EQ(elems.GetCount(), 5);
    EXPECT_EQ(At(3), p1);
}

TEST_F(OverlapTest, ArcsAndCircles)
{
    // An arc on a full circle goes; the circle comes back as two half arcs at the end.
    CArc_type* circle = Circle(0, 0, 5);
    circle->GetAttributes().SetColor(3);
    elems.AddTail(circle);
    elems.AddTail(ArcAt(0, 0, 5, 0.2, 1.0));
    elems.AddTail(Seg(10, 0, 20, 0));
    EXPECT_TRUE(Chain_Check_Overlap(elems));
    ASSERT_EQ(elems.GetCount(), 3);
    EXPECT_EQ(At(0)->GetType(), 2);
    EXPECT_EQ(At(1), circle);
    ExpectHalf(At(1), CVector(0, 0, 0), 5, 0);
    ExpectHalf(At(2), CVector(0, 0, 0), 5, GEOM_PI);
    EXPECT_EQ(At(2)->GetAttributes().GetColor(), 3);
    ExpectIndexed(elems);
    elems.DeleteAll();

    // No duplicates, but a circle replaced: the answer says that something changed.
    elems.AddTail(Circle(20, 0, 2));
    elems.AddTail(Seg(0, 0, 1, 0));
    EXPECT_TRUE(Chain_Check_Overlap(elems));
    ASSERT_EQ(elems.GetCount(), 3);
    ExpectHalf(At(1), CVector(20, 0, 0), 2, 0);
    ExpectHalf(At(2), CVector(20, 0, 0), 2, GEOM_PI);
    elems.DeleteAll();

    // Two identical circles are both kept: four half arcs.
    elems.AddTail(Circle(0, 0, 5));
    elems.AddTail(Circle(0, 0, 5));
    EXPECT_TRUE(Chain_Check_Overlap(elems));
    EXPECT_EQ(elems.GetCount(), 4);
    elems.DeleteAll();

    // Two arcs that cover the circle together close it.
    elems.AddTail(ArcAt(0, 0, 5, 0, 4));
    elems.AddTail(ArcAt(0, 0, 5, 3, 7));
    EXPECT_TRUE(Chain_Check_Overlap(elems));
    ASSERT_EQ(elems.GetCount(), 2);
    ExpectHalf(At(0), CVector(0, 0, 0), 5, 0);
    ExpectHalf(At(1), CVector(0, 0, 0), 5, GEOM_PI);
    elems.DeleteAll();

    // Two overlapping arcs become one spanning both, in either sense of the second.
    for (bool reversed : {false, true}) {
        CArc_type* a = ArcAt(0, 0, 5, 0, 1.5);
        CArc_type* b = ArcAt(0, 0, 5, 1, 2.5);
        if (reversed)
            b->Reverse();
        elems.AddTail(a);
        elems.AddTail(b);
        EXPECT_TRUE(Chain_Check_Overlap(elems));
        ASSERT_EQ(elems.GetCount(), 1);
        EXPECT_EQ(At(0), a);
        EXPECT_NEAR(a->GetSweepAngle(), 2.5, 1e-9);
        ExpectNear(StartOf(a), CVector(5, 0, 0), 1e-9);
        ExpectNear(EndOf(a), CVector(5 * std::cos(2.5), 5 * std::sin(2.5), 0), 1e-9);
        ExpectIndexed(elems);
        elems.DeleteAll();
    }

    // An arc inside another goes; arcs of other circles stay.
    CArc_type* big = ArcAt(0, 0, 5, 0, 2);
    elems.AddTail(ArcAt(0, 0, 5, 0.5, 1));
    elems.AddTail(big);
    elems.AddTail(ArcAt(0, 0, 6, 0.5, 1));
    EXPECT_TRUE(Chain_Check_Overlap(elems));
    ASSERT_EQ(elems.GetCount(), 2);
    EXPECT_EQ(At(0), big);
    EXPECT_NEAR(big->GetSweepAngle(), 2.0, 1e-9);
}

// Six arcs that cover their circle together (in eighths of a turn: 1..3, 4..6, 7..9, 2..4, 4..5,
// 6..8): the first grows to 6..13 and must not swallow 4..6, which only touches it at 6 (its
// three points lie on the grown arc, but its part from 5 to 6 does not).
TEST_F(OverlapTest, ArcTouchingAtAnEndIsNotSwallowed)
{
    const double e = GEOM_PI / 4;
    for (const auto& a : std::vector<std::pair<int, int>>{{1, 3}, {4, 6}, {7, 9}, {2, 4}, {4, 5}, {6, 8}})
        elems.AddTail(ArcAt(-12.5, 2, 7.4, a.first * e, a.second * e));
    EXPECT_TRUE(Chain_Check_Overlap_3D(elems));
    // The whole circle, as two halves from the grown arc's own start.
    ASSERT_EQ(elems.GetCount(), 2);
    for (int i = 0; i < 2; ++i) {
        CArc_type* half = static_cast<CArc_type*>(At(i));
        EXPECT_NEAR(std::fabs(half->GetRadius()), 7.4, 1e-9);
        EXPECT_NEAR(half->GetSweepAngle(), GEOM_PI, 1e-9);
        ExpectNear(Arc_Centre(*half), CVector(-12.5, 2, 0), 1e-9);
    }
    ExpectNear(EndOf(At(0)), StartOf(At(1)), 1e-9);
    ExpectNear(EndOf(At(1)), StartOf(At(0)), 1e-9);
}

TEST_F(OverlapTest, SplinesAndProgress)
{
    const CVector pts[4] = {CVector(0, 0, 0), CVector(3, 2, 0), CVector(6, -1, 0), CVector(9, 1, 0)};
    CSpline_type* kept = new CSpline_type(pts, 4);
    elems.AddTail(kept);
    elems.AddTail(static_cast<CSpline_type*>(kept->Duplicate()));  // the later one goes
    elems.AddTail(Seg(0, 0, 10, 0));
    elems.AddTail(Seg(10, 0, 20, 0));
    RecordingSink sink;
    // Two outer elements are handled (the others are gone by then): 90 k / 4 after each.
    EXPECT_TRUE(Chain_Check_Overlap(elems));
    ASSERT_EQ(elems.GetCount(), 2);
    EXPECT_EQ(At(0), kept);
    const std::vector<std::string> expected = {"begin", "text CHECK OVRLP", "0", "22", "45",
                                               "text ", "end"};
    EXPECT_EQ(sink.calls, expected);

    sink.calls.clear();
    Chain_Check_Overlap_3D(elems);
    ASSERT_GE(sink.calls.size(), 3u);
    EXPECT_EQ(sink.calls[1], "text CHECK OVRLP 3D");
    EXPECT_EQ(sink.calls.back(), "end");
}

TEST_F(OverlapTest, SpatialForm)
{
    // Collinear in space along a slope: joined; the second table row keeps A's end first.
    CSegment_type* a = new CSegment_type(5, 5, 5, 15, 15, 15);
    elems.AddTail(a);
    elems.AddTail(new CSegment_type(0, 0, 0, 10, 10, 10));
    EXPECT_TRUE(Chain_Check_Overlap_3D(elems));
    ASSERT_EQ(elems.GetCount(), 1);
    ExpectNear(a->GetStart(), CVector(15, 15, 15));
    ExpectNear(a->GetEnd(), CVector(0, 0, 0));
    elems.DeleteAll();
    CSegment_type* b = new CSegment_type(5, 5, 0, 15, 15, 0);
    elems.AddTail(b);
    elems.AddTail(new CSegment_type(0, 0, 0, 10, 10, 0));
    EXPECT_TRUE(Chain_Check_Overlap(elems));
    ExpectNear(b->GetStart(), CVector(0, 0, 0));
    ExpectNear(b->GetEnd(), CVector(15, 15, 0));
    elems.DeleteAll();

    // Segments on one XY line at other heights are parallel in space, not on one line.
    elems.AddTail(new CSegment_type(0, 0, 0, 10, 0, 0));
    elems.AddTail(new CSegment_type(0, 0, 3, 10, 0, 3));
    EXPECT_FALSE(Chain_Check_Overlap_3D(elems));
    EXPECT_EQ(elems.GetCount(), 2);
    elems.DeleteAll();

    // Circles in the XY plane come back as halves from their own start.
    CArc_type* circle = Circle(0, 0, 5, 2);
    elems.AddTail(circle);
    elems.AddTail(ArcAt(0, 0, 5, 1, 2, 2));
    EXPECT_TRUE(Chain_Check_Overlap_3D(elems));
    ASSERT_EQ(elems.GetCount(), 2);
    EXPECT_EQ(At(0), circle);
    ExpectNear(StartOf(At(0)), CVector(5, 0, 2));
    ExpectNear(static_cast<CArc_type*>(At(0))->GetMiddle(), CVector(0, -5, 2));
    ExpectNear(EndOf(At(0)), CVector(-5, 0, 2));
    ExpectNear(StartOf(At(1)), CVector(-5, 0, 2));
    ExpectNear(static_cast<CArc_type*>(At(1))->GetMiddle(), CVector(0, 5, 2));
    ExpectNear(EndOf(At(1)), CVector(5, 0, 2));
    elems.DeleteAll();

    // A circle that turns about -Z is not set aside: it stays whole.
    CArc_type* flipped = Circle(0, 0, 5);
    CMatrix44 m;
    m.SetRotation(0, GEOM_PI);
    flipped->Transform(m);
    CVector n;
    flipped->GetNormal(n);
    ASSERT_NEAR(n.z, -1.0, 1e-9);
    elems.AddTail(flipped);
    Chain_Check_Overlap_3D(elems);
    ASSERT_EQ(elems.GetCount(), 1);
    EXPECT_TRUE(static_cast<CArc_type*>(At(0))->IsFullCircle());
}

namespace {

// Distance from p to the nearest element of the list (brute force over all of them).
double DistanceToList(const std::vector<CGraphicElem*>& list, const CVector& p)
{
    double best = 1e300;
    for (CGraphicElem* e : list) {
        CVector q(0, 0, 0);
        static_cast<CGeometrie*>(e)->NearestPoint(&p, &q);
        best = std::min(best, p.Dist(q));
    }
    return best;
}

std::vector<CVector> Samples(CGraphicElem* e, int n)
{
    std::vector<CVector> v;
    for (int k = 0; k <= n; ++k) {
        CVector p(0, 0, 0);
        static_cast<CGeometrie*>(e)->GetPointAt(k / static_cast<double>(n), &p);
        v.push_back(p);
    }
    return v;
}

}  // namespace

// Random families of collinear segments and co-circular arcs in shuffled order, with
// unrelated elements between them: what is drawn stays drawn (each sample of the input on the
// result and back), and no two results of one line or circle still overlap or touch. The
// checks are brute force over every pair, independent of the index the pass uses.
TEST_F(OverlapTest, RandomFamiliesKeepTheirGeometryAndLeaveNoOverlap)
{
    for (unsigned seed = 1; seed <= 6; ++seed) {
        std::srand(seed);
        auto rnd = [](double a, double b) { return a + (b - a) * (std::rand() / static_cast<double>(RAND_MAX)); };
        std::vector<CGraphicElem*> input;
        for (int line = 0; line < 6; ++line) {
            // Pieces of a line through a random point in a random direction; chains that grow
            // by touching pieces, pieces inside others, and gaps.
            const CVector o(rnd(-50, 50), rnd(-50, 50), 0);
            const double a = rnd(0, GEOM_PI);
            const CVector d(std::cos(a), std::sin(a), 0);
            for (int k = 0; k < 12; ++k) {
                const double s = std::floor(rnd(0, 20)), l = 1 + std::floor(rnd(0, 4));
                input.push_back(new CSegment_type(o + d * s, o + d * (s + l)));
            }
        }
        for (int circle = 0; circle < 4; ++circle) {
            const double cx = rnd(-50, 50), cy = rnd(-50, 50), r = rnd(2, 10);
            for (int k = 0; k < 8; ++k) {
                const double a0 = std::floor(rnd(0, 8)) * GEOM_PI / 4, sweep = (1 + std::floor(rnd(0, 3))) * GEOM_PI / 4;
                input.push_back(ArcAt(cx, cy, r, a0, a0 + sweep));
            }
        }
        for (int k = 0; k < 40; ++k)
            input.push_back(Seg(rnd(-60, 60), rnd(-60, 60), rnd(-60, 60), rnd(-60, 60)));
        for (size_t i = input.size() - 1; i > 0; --i)
            std::swap(input[i], input[static_cast<size_t>(std::rand()) % (i + 1)]);
        std::vector<std::vector<CVector>> before;
        for (CGraphicElem* e : input)
            before.push_back(Samples(e, 8));
        std::vector<CGraphicElem*> copies;
        for (CGraphicElem* e : input)
            copies.push_back(static_cast<CGeometrie*>(e)->Duplicate());
        for (CGraphicElem* e : input)
            elems.AddTail(e);

        Chain_Check_Overlap_3D(elems);
        std::vector<CGraphicElem*> after;
        for (POSITION pos = elems.GetHeadPosition(); pos;)
            after.push_back(elems.GetNext(pos));
        EXPECT_LT(after.size(), input.size()) << "seed " << seed;
        for (size_t i = 0; i < before.size(); ++i)
            for (const CVector& p : before[i])
                ASSERT_LT(DistanceToList(after, p), 2e-3) << "seed " << seed << ": input " << i << " (type "
                                                          << int(copies[i]->GetType()) << ") lost at " << p.x << " " << p.y;
        for (CGraphicElem* e : after)
            for (const CVector& p : Samples(e, 8))
                ASSERT_LT(DistanceToList(copies, p), 2e-3) << "seed " << seed << ": drawn where nothing was";
        // No two results of one support overlap (the halves of a closed circle only touch).
        for (size_t i = 0; i < after.size(); ++i)
            for (size_t j = i + 1; j < after.size(); ++j) {
                CGeometrie* a = static_cast<CGeometrie*>(after[i]);
                CGeometrie* b = static_cast<CGeometrie*>(after[j]);
                if (a->GetType() != b->GetType() || !a->IsMergeableWith(*b, 0.0, nullptr))
                    continue;
                const std::vector<CVector> sa = Samples(a, 16);
                int on = 0;
                for (size_t k = 1; k + 1 < sa.size(); ++k)
                    on += b->IsPointOn(&sa[k], 1, GEOM_TOL) != 0;
                EXPECT_EQ(on, 0) << "seed " << seed << ": elements " << i << " and " << j << " of one support meet";
            }
        for (CGraphicElem* e : copies)
            delete e;
        elems.DeleteAll();
    }
}
