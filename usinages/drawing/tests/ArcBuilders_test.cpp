// The arc and circle builders of the drawing commands, each against a figure worked out by
// hand: the arc by centre, start and end, the circle from its centre, the arc through three
// items, the tangent arcs and fillets of a given radius, and the typed-point solver; with the
// real main frame and its document (the current work plane) and a test coordinate entry.
#include "../../picking/tests/PickFixture.h"
#include "../../picking/tests/TestEntry.h"

#include <cmath>
#include <memory>
#include <vector>

#include "drawing/ArcCandidates.h"
#include "drawing/TangentArcs.h"
#include "drawing/TypedPoint.h"
#include "geometry/Arc_type.h"
#include "geometry/Segment_type.h"
#include "picking/PickPoint.h"

namespace pickfix {
namespace {

class ArcBuildersTest : public PickViewTest {
protected:
    void SetUp() override
    {
        PickViewTest::SetUp();
        SetPointEntry(&entry);
        PointPickShared().arcSide = 1;
    }
    void TearDown() override
    {
        SetPointEntry(nullptr);
        list.RemoveAll();
        for (ElPick* r : records)
            delete r;
        PickViewTest::TearDown();
    }
    // The picks: plain points.
    CPickList* Picks(std::initializer_list<CVector> points)
    {
        list.RemoveAll();
        for (const CVector& p : points) {
            auto* r = new ElPick(nullptr, nullptr, p.x, p.y, p.z);
            records.push_back(r);
            list.AddTail(r);
        }
        return &list;
    }
    void Lock(CPointEntry::Field f, double value)
    {
        static const BYTE bits[] = {ENTRY_FREE_X, ENTRY_FREE_Y, ENTRY_FREE_Z, ENTRY_FREE_LENGTH, ENTRY_FREE_ANGLE};
        entry.values[f] = value;
        entry.free = static_cast<BYTE>(entry.free & ~bits[f]);
    }
    static CVector End(CArc_type& a)
    {
        CVector e;
        a.GetEndPoint(e.x, e.y, e.z);
        return e;
    }
    static bool At(const CVector& p, double x, double y) { return p.IsNearXY(CVector(x, y, 0), 1e-8); }

    TestEntry entry;
    CPickList list;
    std::vector<ElPick*> records;
};

} // namespace

TEST_F(ArcBuildersTest, ArcByCentreStartEnd)
{
    EXPECT_EQ(ArcCandidatesByCentreStartEnd(Picks({CVector(0, 0, 0)}), CVector(0, 5, 0)), nullptr);
    std::unique_ptr<CArc_type> a(ArcCandidatesByCentreStartEnd(Picks({CVector(0, 0, 0), CVector(10, 0, 0)}),
                                                               CVector(0, 5, 0)));
    ASSERT_TRUE(a);
    EXPECT_TRUE(At(a->GetCentre(), 0, 0));
    EXPECT_TRUE(At(a->GetStart(), 10, 0));
    EXPECT_TRUE(At(End(*a), 0, 10));  // the point brought onto the radius
    EXPECT_NEAR(std::fabs(a->GetRadius()), 10, 1e-9);
    // A third record gives the end; the point is then not used.
    a.reset(ArcCandidatesByCentreStartEnd(Picks({CVector(0, 0, 0), CVector(10, 0, 0), CVector(-3, 0, 0)}),
                                          CVector(0, 5, 0)));
    ASSERT_TRUE(a);
    EXPECT_TRUE(At(End(*a), -10, 0));
    // A typed length fixes the radius: start and end are brought onto it.
    Lock(CPointEntry::FIELD_LENGTH, -5);
    a.reset(ArcCandidatesByCentreStartEnd(Picks({CVector(0, 0, 0), CVector(10, 0, 0)}), CVector(0, 5, 0)));
    ASSERT_TRUE(a);
    EXPECT_TRUE(At(a->GetStart(), 5, 0));
    EXPECT_TRUE(At(End(*a), 0, 5));
}

TEST_F(ArcBuildersTest, CircleFromItsCentre)
{
    CVector point(4, 5, 0);
    BYTE mode = 0;
    EXPECT_EQ(CircleCandidatesByCentre(Picks({CVector(1, 1, 0)}), &point, nullptr, &mode, nullptr, nullptr, false,
                                       nullptr),
              nullptr);
    mode = 2;
    EXPECT_EQ(CircleCandidatesByCentre(Picks({CVector(1, 1, 0)}), &point, nullptr, &mode, nullptr, nullptr, false,
                                       nullptr),
              nullptr);
    EXPECT_EQ(mode, 0);
    // The circle through the point: nothing typed, so the point did not fix it.
    mode = 3;
    std::unique_ptr<CArc_type> c(CircleCandidatesByCentre(Picks({CVector(1, 1, 0)}), &point, nullptr, &mode, nullptr,
                                                          nullptr, false, nullptr));
    ASSERT_TRUE(c);
    EXPECT_TRUE(c->IsFullCircle());
    EXPECT_TRUE(At(c->GetCentre(), 1, 1));
    EXPECT_NEAR(std::fabs(c->GetRadius()), 5, 1e-9);
    EXPECT_EQ(mode, 0);
    // A typed radius: the point is brought onto it towards the cursor and fixes the circle.
    Lock(CPointEntry::FIELD_LENGTH, 2);
    mode = 3;
    c.reset(CircleCandidatesByCentre(Picks({CVector(1, 1, 0)}), &point, nullptr, &mode, nullptr, nullptr, false,
                                     nullptr));
    ASSERT_TRUE(c);
    EXPECT_NEAR(std::fabs(c->GetRadius()), 2, 1e-9);
    EXPECT_TRUE(At(point, 1 + 1.2, 1 + 1.6));
    EXPECT_EQ(mode, 1);
}

TEST_F(ArcBuildersTest, ArcThroughThreePoints)
{
    std::unique_ptr<CArc_type> a(
        ArcCandidatesBy3Items(Picks({CVector(-10, 0, 0), CVector(10, 0, 0)}), CVector(0, 10, 0), nullptr, nullptr));
    ASSERT_TRUE(a);
    EXPECT_TRUE(At(a->GetCentre(), 0, 0));
    EXPECT_NEAR(std::fabs(a->GetRadius()), 10, 1e-9);
    EXPECT_TRUE(At(a->GetStart(), -10, 0));
    EXPECT_TRUE(At(End(*a), 10, 0));
    EXPECT_NEAR(std::fabs(a->GetSweepAngle()), M_PI, 1e-9);
    // Three points on a line give none.
    EXPECT_EQ(ArcCandidatesBy3Items(Picks({CVector(-10, 0, 0), CVector(10, 0, 0)}), CVector(0, 0, 0), nullptr,
                                    nullptr),
              nullptr);
    // An incremental typed angle: the arc from the first to the second point turning by it, on
    // the side of the point.
    entry.type = ENTRY_INC;
    Lock(CPointEntry::FIELD_ANGLE, 90);
    a.reset(
        ArcCandidatesBy3Items(Picks({CVector(-10, 0, 0), CVector(10, 0, 0)}), CVector(0, 10, 0), nullptr, nullptr));
    ASSERT_TRUE(a);
    EXPECT_NEAR(std::fabs(a->GetSweepAngle()), M_PI / 2, 1e-9);
    EXPECT_NEAR(std::fabs(a->GetRadius()), 10 * std::sqrt(2.0), 1e-9);
    EXPECT_TRUE(At(a->GetCentre(), 0, -10));
}

TEST_F(ArcBuildersTest, TypedAngleTurnsTheArc)
{
    CArc_type a(CVector(10, 0, 0), CVector(0, -10, 0), 1, CVector(0, 0, 0));
    const double quarter = M_PI / 2;
    AdjustArcToTypedAngle(&a, CVector(0, 9, 0), &quarter);
    EXPECT_TRUE(At(a.GetStart(), 10, 0));
    EXPECT_TRUE(At(End(a), 0, 10));
    AdjustArcToTypedAngle(&a, CVector(0, 9, 0), nullptr);  // no angle: unchanged
    EXPECT_TRUE(At(End(a), 0, 10));
}

TEST_F(ArcBuildersTest, ArcOfARadiusThroughTwoPoints)
{
    // The points lie farther apart than the diameter: the half circle of the radius towards p2.
    std::unique_ptr<CArc_type> a(
        ArcBy2PointsRadius(CVector(0, 0, 0), CVector(20, 0, 0), 5, CVector(20, 0, 0), 1, nullptr));
    ASSERT_TRUE(a);
    EXPECT_TRUE(At(a->GetCentre(), 5, 0));
    EXPECT_NEAR(std::fabs(a->GetRadius()), 5, 1e-9);
    EXPECT_TRUE(At(End(*a), 10, 0));
    // The side point chooses the side: the arc bulges through it.
    a.reset(ArcBy2PointsRadius(CVector(0, 0, 0), CVector(10, 0, 0), 5, CVector(5, 5, 0), 1, nullptr));
    ASSERT_TRUE(a);
    CVector foot;
    const CVector side(5, 5, 0);
    a->NearestPoint(&side, &foot);
    EXPECT_TRUE(At(foot, 5, 5));
    a.reset(ArcBy2PointsRadius(CVector(0, 0, 0), CVector(10, 0, 0), 5, CVector(5, -5, 0), 1, nullptr));
    ASSERT_TRUE(a);
    const CVector other(5, -5, 0);
    a->NearestPoint(&other, &foot);
    EXPECT_TRUE(At(foot, 5, -5));
}

TEST_F(ArcBuildersTest, ArcTangentAtAPoint)
{
    CSegment_type axis(CVector(-10, 0, 0), CVector(10, 0, 0));
    EXPECT_EQ(ArcTangentAtPoint(axis, CVector(0, 0, 0), CVector(0, 0, 0), CVector(1, 1, 0)), nullptr);
    // Tangent to the X axis at the origin and ending at (10, 10): the circle about (0, 10);
    // the quarter holds a point below the centre on the right, its complement one on the left.
    std::unique_ptr<CArc_type> a(
        ArcTangentAtPoint(axis, CVector(0, 0, 0), CVector(10, 10, 0), CVector(10, 0, 0)));
    ASSERT_TRUE(a);
    EXPECT_TRUE(At(a->GetCentre(), 0, 10));
    EXPECT_NEAR(std::fabs(a->GetRadius()), 10, 1e-9);
    EXPECT_NEAR(std::fabs(a->GetSweepAngle()), M_PI / 2, 1e-9);
    a.reset(ArcTangentAtPoint(axis, CVector(0, 0, 0), CVector(10, 10, 0), CVector(-10, 10, 0)));
    ASSERT_TRUE(a);
    EXPECT_NEAR(std::fabs(a->GetSweepAngle()), 3 * M_PI / 2, 1e-9);
}

TEST_F(ArcBuildersTest, FilletOfARadius)
{
    CSegment_type x(CVector(-10, 0, 0), CVector(10, 0, 0)), y(CVector(0, -10, 0), CVector(0, 10, 0));
    for (const CVector& n : {CVector(3, 3, 0), CVector(-3, 3, 0), CVector(-3, -3, 0), CVector(3, -3, 0)}) {
        std::unique_ptr<CArc_type> a(FilletArcRadius(x, y, 2, n, 0));
        ASSERT_TRUE(a);
        const double sx = n.x > 0 ? 1 : -1, sy = n.y > 0 ? 1 : -1;
        EXPECT_TRUE(At(a->GetCentre(), 2 * sx, 2 * sy));
        EXPECT_NEAR(std::fabs(a->GetRadius()), 2, 1e-9);
        // From the touching point on the first element to the one on the second.
        EXPECT_TRUE(At(a->GetStart(), 2 * sx, 0));
        EXPECT_TRUE(At(End(*a), 0, 2 * sy));
        EXPECT_FALSE(a->IsFullCircle());
    }
    std::unique_ptr<CArc_type> full(FilletArcRadius(x, y, 2, CVector(3, 3, 0), 1));
    ASSERT_TRUE(full);
    EXPECT_TRUE(full->IsFullCircle());
    // The elements are used as copies.
    EXPECT_TRUE(At(x.GetStart(), -10, 0));
}

TEST_F(ArcBuildersTest, ArcTangentThroughTwoPoints)
{
    // Tangent to the X axis near the origin through (10, 10) and (0, 20): the circle about
    // (0, 10), from its touching point (0, 0) to (10, 10).
    CSegment_type axis(CVector(-30, 0, 0), CVector(30, 0, 0));
    std::unique_ptr<CArc_type> a(
        ArcTangentThrough2Points(axis, CVector(0, 0, 0), CVector(10, 10, 0), CVector(0, 20, 0)));
    ASSERT_TRUE(a);
    EXPECT_TRUE(a->GetCentre().IsNearXY(CVector(0, 10, 0), 1e-6));
    EXPECT_NEAR(std::fabs(a->GetRadius()), 10, 1e-4);
    EXPECT_TRUE(a->GetStart().IsNearXY(CVector(0, 0, 0), 1e-6));
    EXPECT_TRUE(At(End(*a), 10, 10));
}

TEST_F(ArcBuildersTest, TypedPointOnTheRadius)
{
    // The second record fixes the radius: a typed X beyond it is held to the circle.
    CVector p(3, 4, 0);
    double length = ENTRY_NO_VALUE, angle = ENTRY_NO_VALUE;
    BYTE radiusKnown = 0;
    Lock(CPointEntry::FIELD_X, 15);
    EXPECT_TRUE(SolveTypedPoint(Picks({CVector(0, 0, 0), CVector(10, 0, 0)}), &p, nullptr, nullptr, nullptr, &length,
                                &angle, nullptr, &radiusKnown));
    EXPECT_TRUE(At(p, 10, 0));
    // A typed Y: the crossing of the circle nearer to the point.
    entry.free = 0x1F;
    Lock(CPointEntry::FIELD_Y, 6);
    p = CVector(-9, 5, 0);
    EXPECT_TRUE(SolveTypedPoint(Picks({CVector(0, 0, 0), CVector(10, 0, 0)}), &p, nullptr, nullptr, nullptr, &length,
                                &angle, nullptr, &radiusKnown));
    EXPECT_TRUE(At(p, -8, 6));
    // A typed length from the centre, towards the point.
    entry.free = 0x1F;
    Lock(CPointEntry::FIELD_LENGTH, 10);
    p = CVector(3, 4, 0);
    EXPECT_TRUE(SolveTypedPoint(Picks({CVector(0, 0, 0)}), &p, nullptr, nullptr, nullptr, &length, &angle, nullptr,
                                &radiusKnown));
    EXPECT_TRUE(At(p, 6, 8));
    // Without picks: the free point, both coordinates typed.
    entry.free = 0x1F;
    Lock(CPointEntry::FIELD_X, 5);
    Lock(CPointEntry::FIELD_Y, 7);
    p = CVector(0, 0, 0);
    EXPECT_TRUE(SolveTypedPointFree(&p, p, nullptr, nullptr, nullptr, nullptr));
    EXPECT_TRUE(At(p, 5, 7));
    entry.free = 0x1F;
    p = CVector(1, 2, 0);
    EXPECT_FALSE(SolveTypedPointFree(&p, p, nullptr, nullptr, nullptr, nullptr));
    EXPECT_TRUE(At(p, 1, 2));
}

} // namespace pickfix
