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
