#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include "geometry/Arc_type.h"
#include "geometry/CurveApprox.h"
#include "geometry/GrElemTree.h"
#include "geometry/IntersectArray.h"
#include "geometry/Polyline_type.h"
#include "geometry/Segment_type.h"
#include "geometry/Spline_type.h"

namespace {

struct ApproxTest : ::testing::Test {
    void SetUp() override { AllocIntersections(); }
    void TearDown() override
    {
        tree.DeleteAll();
        FreeIntersections();
    }
    CGrElemTree tree;
};

CVector* Heap(const std::vector<CVector>& pts)
{
    CVector* p = static_cast<CVector*>(std::malloc(sizeof(CVector) * (pts.empty() ? 1 : pts.size())));
    for (size_t i = 0; i < pts.size(); ++i)
        p[i] = pts[i];
    return p;
}

std::vector<int> Types(CGrElemTree& t)
{
    std::vector<int> out;
    for (POSITION pos = t.GetHeadPosition(); pos;)
        out.push_back(t.GetNext(pos)->GetType());
    return out;
}

CVector StartOfCurveApprox(CGraphicElem* e)
{
    CVector p;
    static_cast<CGeometrie*>(e)->GetStartPoint(p.x, p.y, p.z);
    return p;
}

CVector EndOfCurveApprox(CGraphicElem* e)
{
    CVector p;
    static_cast<CGeometrie*>(e)->GetEndPoint(p.x, p.y, p.z);
    return p;
}

// The elements follow each other within tol from first to last.
void ExpectChain(CGrElemTree& t, const CVector& first, const CVector& last, double tol)
{
    ASSERT_FALSE(t.IsEmpty());
    EXPECT_LT(StartOfCurveApprox(t.GetHead()).Dist(first), tol);
    EXPECT_LT(EndOfCurveApprox(t.GetTail()).Dist(last), tol);
    CVector prev = StartOfCurveApprox(t.GetHead());
    for (POSITION pos = t.GetHeadPosition(); pos;) {
        CGraphicElem* e = t.GetNext(pos);
        EXPECT_LT(StartOfCurveApprox(e).Dist(prev), tol);
        prev = EndOfCurveApprox(e);
    }
}

}

TEST_F(ApproxTest, ClosedCircleSamplesGiveOneFullCircle)
{
    std::vector<CVector> pts;
    for (int i = 0; i <= 72; ++i) {
        const double a = GEOM_2PI * i / 72;
        pts.emplace_back(3 + 10 * std::cos(a), 4 + 10 * std::sin(a), 0);
    }
    FitArcsToPoints(static_cast<unsigned>(pts.size()), Heap(pts), 0.05, false, 1, &tree);
    ASSERT_EQ(tree.GetCount(), 1);
    CArc_type* arc = static_cast<CArc_type*>(tree.GetHead());
    EXPECT_TRUE(arc->IsFullCircle());
    double x, y, z;
    arc->GetCenter(x, y, z);
    EXPECT_NEAR(x, 3, 1e-6);
    EXPECT_NEAR(y, 4, 1e-6);
    EXPECT_NEAR(std::fabs(arc->GetRadius()), 10, 1e-6);
}

TEST_F(ApproxTest, CornersAtMoreThanFortyFiveDegrees)
{
    // Exactly 45 degrees is not a corner: one segment across the bend fits the tolerance.
    FitArcsToPoints(3, Heap({CVector(0, 0, 0), CVector(1, 0, 0), CVector(2, 1, 0)}), 1.0, false, 1, &tree);
    EXPECT_EQ(Types(tree), std::vector<int>({2}));
    tree.DeleteAll();
    // Just beyond 45 degrees the bend point ends one element and starts the next.
    FitArcsToPoints(3, Heap({CVector(0, 0, 0), CVector(1, 0, 0), CVector(2, 1.01, 0)}), 1.0, false, 1, &tree);
    ASSERT_EQ(Types(tree), std::vector<int>({2, 2}));
    EXPECT_NEAR(EndOfCurveApprox(tree.GetHead()).x, 1.0, 1e-12);
    tree.DeleteAll();
    // A square corner in a long run: no element spans it.
    std::vector<CVector> l;
    for (int i = 0; i <= 10; ++i)
        l.emplace_back(i, 0, 0);
    for (int i = 1; i <= 10; ++i)
        l.emplace_back(10, i, 0);
    FitArcsToPoints(static_cast<unsigned>(l.size()), Heap(l), 0.01, false, 1, &tree);
    ASSERT_EQ(Types(tree), std::vector<int>({2, 2}));
    EXPECT_NEAR(EndOfCurveApprox(tree.GetHead()).Dist(CVector(10, 0, 0)), 0.0, 1e-12);
    ExpectChain(tree, CVector(0, 0, 0), CVector(10, 10, 0), 1e-9);
}

TEST_F(ApproxTest, SmallRuns)
{
    // Collinear: one segment.
    FitArcsToPoints(3, Heap({CVector(0, 0, 0), CVector(1, 0, 0), CVector(2, 0, 0)}), 0.01, false, 1, &tree);
    EXPECT_EQ(Types(tree), std::vector<int>({2}));
    tree.DeleteAll();
    // On a circle with equal chords, bending beyond the tolerance: one arc.
    const double a = 0.3;
    FitArcsToPoints(3, Heap({CVector(10, 0, 0), CVector(10 * std::cos(a), 10 * std::sin(a), 0),
                             CVector(10 * std::cos(2 * a), 10 * std::sin(2 * a), 0)}), 0.01, false, 1, &tree);
    EXPECT_EQ(Types(tree), std::vector<int>({3}));
    tree.DeleteAll();
    // Repeated points go before fitting; two equal points give nothing in segments-only mode.
    FitArcsToPoints(5, Heap({CVector(0, 0, 0), CVector(0, 0, 0), CVector(1, 0, 0), CVector(2, 0, 0), CVector(2, 0, 0)}),
                    0.01, false, 1, &tree);
    EXPECT_EQ(Types(tree), std::vector<int>({2}));
    ExpectChain(tree, CVector(0, 0, 0), CVector(2, 0, 0), 1e-12);
    tree.DeleteAll();
    FitArcsToPoints(2, Heap({CVector(1, 1, 0), CVector(1, 1, 0)}), 0.01, true, 1, &tree);
    EXPECT_TRUE(tree.IsEmpty());
    FitArcsToPoints(4, Heap({CVector(0, 0, 0), CVector(1, 0, 0), CVector(1, 0, 0), CVector(1, 1, 0)}), 0.01, true, 1, &tree);
    EXPECT_EQ(Types(tree), std::vector<int>({2, 2}));
    tree.DeleteAll();
    FitArcsToPoints(1, Heap({CVector(0, 0, 0)}), 0.01, false, 1, &tree);
    FitArcsToPoints(5, nullptr, 0.01, false, 1, &tree);
    EXPECT_TRUE(tree.IsEmpty());
}

TEST_F(ApproxTest, ElementsHandedToPathBuilding)
{
    std::vector<CVector> pts = {CVector(0, 0, 0), CVector(1, 0, 0), CVector(1, 1, 0), CVector(1, 1, 0), CVector(0, 1, 0)};
    EXPECT_EQ(Elem_To_Path_Elems(new CPolyline_type(5, pts.data()), &tree), 4);
    EXPECT_EQ(Types(tree), std::vector<int>({2, 2, 2, 2}));  // equal points included
    tree.DeleteAll();
    EXPECT_EQ(Elem_To_Path_Elems(new CPolyline_type(1, pts.data()), &tree), 0);

    CArc_type* circle = new CArc_type(CVector(5, 0, 0), CVector(0, 5, 0), CVector(-5, 0, 0));
    circle->SetFullCircle();
    const CVector start = circle->GetStart();
    EXPECT_EQ(Elem_To_Path_Elems(circle, &tree), 2);
    ASSERT_EQ(tree.GetCount(), 2);
    EXPECT_EQ(tree.GetHead(), circle);  // the circle itself is the first half
    EXPECT_LT(EndOfCurveApprox(tree.GetHead()).Dist(start), 1e-9);
    EXPECT_LT(StartOfCurveApprox(tree.GetTail()).Dist(start), 1e-9);
    EXPECT_LT(EndOfCurveApprox(tree.GetTail()).Dist(StartOfCurveApprox(tree.GetHead())), 1e-9);
    for (POSITION pos = tree.GetHeadPosition(); pos;)
        EXPECT_NEAR(static_cast<CArc_type*>(tree.GetNext(pos))->GetSweepAngle(), GEOM_PI, 1e-6);
    tree.DeleteAll();

    CSegment_type* seg = new CSegment_type(0, 0, 0, 1, 0, 0);
    EXPECT_EQ(Elem_To_Path_Elems(seg, &tree), 1);
    EXPECT_EQ(tree.GetHead(), seg);
}

namespace {

// A circle whose copies cannot be made.
class UncloneableCircle : public CArc_type {
public:
    using CArc_type::CArc_type;
    CGraphicElem* Clone() override { return nullptr; }
};

// Three cubic Bezier pieces: two wiggles, then a straight piece.
std::unique_ptr<CSpline_type> WiggleThenLine()
{
    const CVector poles[10] = {CVector(0, 0, 0), CVector(1, 3, 0), CVector(2, -3, 0), CVector(3, 0, 0),
                               CVector(4, 3, 0), CVector(5, -3, 0), CVector(6, 0, 0), CVector(7, 0, 0),
                               CVector(8, 0, 0), CVector(9, 0, 0)};
    const double knots[14] = {0, 0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 3};
    auto s = std::make_unique<CSpline_type>(poles, 10, knots, 3, 0.0, 3.0);
    s->UpdatePolyline();
    return s;
}

}

TEST_F(ApproxTest, AFullCircleWhoseCloneFailsCountsWhatWasAppended)
{
    UncloneableCircle* circle = new UncloneableCircle(CVector(5, 0, 0), CVector(0, 5, 0), CVector(-5, 0, 0));
    circle->SetFullCircle();
    EXPECT_EQ(Elem_To_Path_Elems(circle, &tree), 1);
    EXPECT_EQ(tree.GetCount(), 1);
}

TEST_F(ApproxTest, SplineModes)
{
    auto spline = WiggleThenLine();
    int count = -1;
    // Mode 1: the two wiggles stay one spline piece, then the straight piece.
    Spline_To_Elems(*spline, &count, &tree, 0.01, SPLINE_TO_SPLINE_PIECES);
    ASSERT_EQ(Types(tree), std::vector<int>({8, 2}));
    EXPECT_EQ(count, 2);
    CSpline_type* piece = static_cast<CSpline_type*>(tree.GetHead());
    EXPECT_DOUBLE_EQ(piece->GetStartParam(), 0.0);
    EXPECT_DOUBLE_EQ(piece->GetEndParam(), 2.0);
    ExpectChain(tree, CVector(0, 0, 0), CVector(9, 0, 0), 0.01);
    tree.DeleteAll();

    // Mode 2: each wiggle its own piece.
    Spline_To_Elems(*spline, &count, &tree, 0.01, SPLINE_TO_BEZIER_PIECES);
    ASSERT_EQ(Types(tree), std::vector<int>({8, 8, 2}));
    EXPECT_DOUBLE_EQ(static_cast<CSpline_type*>(tree.GetHead())->GetEndParam(), 1.0);
    tree.DeleteAll();

    // Mode 3: arcs and segments only, a continuous chain within the tolerance.
    Spline_To_Elems(*spline, &count, &tree, 0.01, SPLINE_TO_ARCS);
    EXPECT_EQ(count, tree.GetCount());
    EXPECT_GT(count, 4);
    for (int t : Types(tree))
        EXPECT_TRUE(t == 2 || t == 3);
    ExpectChain(tree, CVector(0, 0, 0), CVector(9, 0, 0), 0.01);
    // The straight tail was merged into one segment with nothing after it.
    EXPECT_EQ(tree.GetTail()->GetType(), 2);
    tree.DeleteAll();

    // Mode 0: segments only.
    Spline_To_Elems(*spline, &count, &tree, 0.05, SPLINE_TO_SEGMENTS);
    for (int t : Types(tree))
        EXPECT_EQ(t, 2);
    EXPECT_GT(count, 4);
    tree.DeleteAll();

    // A point-defined spline fits its points; the spline is consumed by path building.
    const CVector pts[3] = {CVector(0, 0, 0), CVector(5, 0, 0), CVector(10, 0, 0)};
    CSpline_type* defined = new CSpline_type(new CPolyline_type(3, pts));
    EXPECT_EQ(Elem_To_Path_Elems(defined, &tree), 1);
    EXPECT_EQ(Types(tree), std::vector<int>({2}));
    const int before = tree.GetCount();
    const int added = Elem_To_Path_Elems(WiggleThenLine().release(), &tree);
    EXPECT_GT(added, 4);
    EXPECT_EQ(tree.GetCount(), before + added);
}

TEST_F(ApproxTest, AFullCircleTooSmallToHalveIsHandedOnceWhole)
{
    // A circle whose points at a quarter and a half lie closer than the three-point form takes
    // defines no halves; it goes round once as it is (never twice, never about the origin).
    for (double r : {1e-4, 3e-4, 3.6e-4, 1e-3, 5.0}) {
        SCOPED_TRACE(::testing::Message() << "radius " << r);
        const CVector c(40, -7, 2);
        CArc_type* circle = new CArc_type();
        circle->SetCircle(c + CVector(r, 0, 0), c, CVector(0, 0, 1));
        tree.DeleteAll();
        const int n = Elem_To_Path_Elems(circle, &tree);
        EXPECT_EQ(n, tree.GetCount());
        double length = 0.0;
        for (POSITION pos = tree.GetHeadPosition(); pos;) {
            CGeometrie* g = static_cast<CGeometrie*>(tree.GetNext(pos));
            length += g->GetLength();
            for (double t : {0.0, 0.3, 0.5, 1.0}) {
                CVector p(0, 0, 0);
                g->GetPointAt(t, &p);
                EXPECT_NEAR(p.Dist(c), r, 1e-9);
            }
        }
        EXPECT_NEAR(length, 2.0 * M_PI * r, 1e-9 + 1e-9 * r);
    }
}
