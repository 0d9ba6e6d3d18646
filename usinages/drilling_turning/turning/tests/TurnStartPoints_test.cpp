// Approach and retract points of the turning passes and their cache.
#include <gtest/gtest.h>

#include <cmath>

#include "drilling_turning/turning/TurnStartPoints.h"
#include "geometry/GrElemTree.h"
#include "geometry/Point_type.h"
#include "geometry/Segment_type.h"
#include "geometry/Tech_infos_type.h"

namespace {

void ExpectAt(const CVector& p, double x, double y)
{
    EXPECT_NEAR(p.x, x, 1e-12);
    EXPECT_NEAR(p.y, y, 1e-12);
}

struct Profile {
    CGrElemTree list;
    // A record first (not a contour element), then a segment from (10, 5) to (4, 5): its start
    // direction out of it is +X.
    Profile()
    {
        list.AddTail(new CTech_infos_type(0, 100.0));
        list.AddTail(new CSegment_type(CVector(10, 5, 0), CVector(4, 5, 0)));
    }
    ~Profile() { DeleteElems(&list); }
};

TEST(TurnStartPoints, KindsTable)
{
    Profile profile;
    struct Row {
        signed char kind;
        BYTE side, angle;
        double x, y;
    };
    const double r = 2 / std::sqrt(2.0);
    const Row rows[] = {
        {-1, 0, 0, 10, 5},
        {1, 0, 1, 10, 7},          // 90 degrees: straight up
        {1, 0, 3, 8, 5},           // 180 degrees
        {1, 0, 7, 12, 5},          // 360 degrees
        // D = +X: (D.x < 0) differs from (side = 0) for side 0, so +45 degrees; -45 for side 1.
        {1, 0, 8, 10 + r, 5 + r},
        {1, 1, 8, 10 + r, 5 - r},
        {2, 0, 0, 10, 7},
        {2, 1, 0, 10, 3},
        {3, 1, 0, 10, 3},  // side 1: below
        {3, 0, 0, 10, 7},
        {3, 2, 0, 10, 7},
        {4, 0, 0, 12, 5},
    };
    for (const Row& row : rows) {
        Turn_Start_Points(nullptr, nullptr, 0, 0, nullptr, nullptr, 0);
        const signed char kinds[2] = {row.kind, 0};
        const double distances[2] = {2, 2};
        CVector points[2] = {CVector(-1, -1, 0), CVector(33, 44, 0)};
        Turn_Start_Points(&profile.list, kinds, row.side, row.angle, distances, points, 0);
        ExpectAt(points[0], row.x, row.y);
        ExpectAt(points[1], 33, 44);  // kind 0 keeps the caller's point
    }
}

TEST(TurnStartPoints, StartDirectionAgainstTheAxis)
{
    // From (10, 5) towards +X: the start direction out of it is -X, so side 0 turns it by
    // -45 degrees and side 1 by +45.
    CGrElemTree list;
    list.AddTail(new CSegment_type(CVector(10, 5, 0), CVector(16, 5, 0)));
    const double r = 2 / std::sqrt(2.0);
    const signed char kinds[2] = {1, 2};
    const double distances[2] = {2, 2};
    for (BYTE side : {0, 1}) {
        Turn_Start_Points(nullptr, nullptr, 0, 0, nullptr, nullptr, 0);
        CVector points[2];
        Turn_Start_Points(&list, kinds, side, 8, distances, points, 0);
        ExpectAt(points[0], 10 - r, side == 0 ? 5 + r : 5 - r);
        ExpectAt(points[1], 10, side == 0 ? 7 : 3);
    }
    DeleteElems(&list);
}

TEST(TurnStartPoints, CacheHoldsTheFirstKeptPoints)
{
    Profile profile;
    Turn_Start_Points(nullptr, nullptr, 0, 0, nullptr, nullptr, 0);
    const signed char kinds[2] = {4, 3};
    const double distances[2] = {1, 1};
    CVector points[2];
    Turn_Start_Points(&profile.list, kinds, 0, 0, distances, points, 1);
    ExpectAt(points[0], 11, 5);
    ExpectAt(points[1], 10, 6);
    // Another profile while the cache is valid: the cached points.
    CGrElemTree other;
    other.AddTail(new CSegment_type(CVector(50, 50, 0), CVector(40, 50, 0)));
    CVector again[2];
    Turn_Start_Points(&other, kinds, 0, 0, distances, again, 0);
    ExpectAt(again[0], 11, 5);
    ExpectAt(again[1], 10, 6);
    // Cleared: computed from the new profile.
    Turn_Start_Points(nullptr, nullptr, 0, 0, nullptr, nullptr, 0);
    Turn_Start_Points(&other, kinds, 0, 0, distances, again, 0);
    ExpectAt(again[0], 51, 50);
    DeleteElems(&other);
    // A list without a contour element leaves the points as they were.
    CGrElemTree empty;
    CVector kept[2] = {CVector(7, 7, 0), CVector(8, 8, 0)};
    Turn_Start_Points(&empty, kinds, 0, 0, distances, kept, 0);
    ExpectAt(kept[0], 7, 7);
}

} // namespace

// ---- the axial allowance shift ----

#include "contours/Profile.h"

namespace {

// A turned step run from the chuck side: the diameter y = 20 from x = -40 to x = -20, the
// shoulder down to y = 10 (its left normal, the material's side, faces +X), the diameter y = 10
// to x = 0.
struct TurnedStep {
    CProfile profile;
    TurnedStep()
    {
        profile.AddTail(new CSegment_type(CVector(-40, 20, 0), CVector(-20, 20, 0)));
        profile.AddTail(new CSegment_type(CVector(-20, 20, 0), CVector(-20, 10, 0)));
        profile.AddTail(new CSegment_type(CVector(-20, 10, 0), CVector(0, 10, 0)));
    }
    ~TurnedStep() { profile.DeleteAll(); }
    // X of the profile's shoulder (the element across the axis).
    double ShoulderX()
    {
        for (POSITION pos = profile.GetHeadPosition(); pos;) {
            auto* s = dynamic_cast<CSegment_type*>(profile.GetNext(pos));
            CVector a, b;
            s->GetStartPoint(a.x, a.y, a.z);
            s->GetEndPoint(b.x, b.y, b.z);
            if (std::fabs(a.x - b.x) < 1e-9 && std::fabs(a.y - b.y) > 5)
                return a.x;
        }
        return 1e9;
    }
};

} // namespace

TEST(TurnShiftAxisAllowance, ShoulderMovesByTheDifferenceAndCarriesTheZone)
{
    struct Row {
        int side;
        double U, V, A;   // allowances; A expected
    } rows[] = {
        {0, 0.2, 0.5, -(0.2 + 0.4)},
        {1, 0.1, 0.4, -(0.1 + 0.4)},
        {2, 0.5, 0.2, -(0.2 + 0.4)},   // facing: U and V exchanged
        {3, 0.4, 0.1, -(0.1 + 0.4)},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.side);
        TurnedStep step;
        const double shoulder = step.ShoulderX();
        double A = -1, B = -2;
        const int flags[2] = {1, 1};
        // The zone starts at the joint of the first diameter and the shoulder (tracked on the
        // shoulder, which follows) and ends on the last diameter.
        const CVector zone[2] = {CVector(-20, 20, 0), CVector(-10, 10, 0)};
        CVector start(1e9, 1e9, 0), end(1e9, 1e9, 0);
        Turn_Shift_Axis_Allowance(step.profile, &A, B, r.U, r.V, flags, zone, &start, &end, r.side, 0.8);
        EXPECT_NEAR(A, r.A, 1e-12);
        const double u = r.side >= 2 ? r.V : r.U, v = r.side >= 2 ? r.U : r.V;
        const double moved = step.ShoulderX() - shoulder;
        EXPECT_NEAR(moved, v - u, 1e-9);
        // The start point went with the shoulder's top, the end point stays on its diameter.
        EXPECT_NEAR(start.x, -20 + moved, 1e-9);
        EXPECT_NEAR(start.y, 20, 1e-9);
        EXPECT_NEAR(end.y, 10, 1e-9);
        EXPECT_GT(end.x, -20 + moved);
    }
}

TEST(TurnShiftAxisAllowance, UntrackedPointsAreLeftAlone)
{
    TurnedStep step;
    double A = 0;
    const int flags[2] = {0, 0};
    const CVector zone[2] = {CVector(-10, 10, 0), CVector(-30, 20, 0)};
    CVector start(7, 7, 7), end(8, 8, 8);
    Turn_Shift_Axis_Allowance(step.profile, &A, 0, 0.1, 0.3, flags, zone, &start, &end, 0, 1.0);
    EXPECT_NEAR(A, -0.6, 1e-12);
    EXPECT_EQ(start.x, 7);
    EXPECT_EQ(end.z, 8);
}
