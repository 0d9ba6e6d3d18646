// Closing turning profiles into zones.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "contours/Profile.h"
#include "drilling_turning/turning/TurnZone.h"
#include "geometry/ElemJoin.h"
#include "geometry/Segment_type.h"

namespace {

class TurnZone : public ::testing::Test {
protected:
    void TearDown() override
    {
        profile.DeleteAll();
        reference.DeleteAll();
    }
    static void Line(CProfile& p, const std::vector<CVector>& pts)
    {
        for (size_t i = 1; i < pts.size(); ++i)
            p.AddTail(new CSegment_type(pts[i - 1], pts[i]));
        p.UpdateFlags();
    }
    // The zone's corners in order and its winding.
    std::vector<CVector> Corners()
    {
        std::vector<CVector> c;
        for (POSITION pos = profile.GetHeadPosition(); pos;)
            c.push_back(Elem_StartPoint(*static_cast<CGeometrie*>(profile.GetNext(pos))));
        return c;
    }
    signed char Winding()
    {
        CVector lo, hi;
        return GetListRunBox(profile, 0, profile.GetCount(), &lo, &hi);
    }
    CVector Box(bool high)
    {
        profile.ComputeBox();
        CVector lo, hi;
        profile.GetBox(&lo, &hi);
        return high ? hi : lo;
    }
    CProfile profile, reference;
};

TEST_F(TurnZone, ClosesOnTheSideLeftOfTravel)
{
    Line(profile, {{0, 5, 0}, {10, 5, 0}});
    EXPECT_EQ(Turn_Close_Zone_Y(profile, nullptr, 0, 1, 1), 1);
    EXPECT_EQ(Winding(), 1);
    EXPECT_EQ(profile.GetCount(), 4);
    EXPECT_NEAR(Box(true).y, 6, 1e-9);
    profile.DeleteAll();
    Line(profile, {{10, 5, 0}, {0, 5, 0}});
    EXPECT_EQ(Turn_Close_Zone_Y(profile, nullptr, 0, 1, 1), 0);
    EXPECT_EQ(Winding(), 1);
    EXPECT_NEAR(Box(false).y, 4, 1e-9);
}

TEST_F(TurnZone, LevelsAndPasses)
{
    // Passes 3 of step 1: the first try closes at ymax + margin + 3.
    Line(profile, {{0, 5, 0}, {10, 7, 0}});
    EXPECT_EQ(Turn_Close_Zone_Y(profile, nullptr, 3, 0.5, 1), 1);
    EXPECT_NEAR(Box(true).y, 7 + 0.5 + 3, 1e-9);
    // The low side never goes below the axis.
    profile.DeleteAll();
    Line(profile, {{10, 0.5, 0}, {0, 0.5, 0}});
    EXPECT_EQ(Turn_Close_Zone_Y(profile, nullptr, 3, 0, 1), 0);
    EXPECT_NEAR(Box(false).y, 0, 1e-9);
    // A step of 0 with passes: no adjustment (and no level that is not a number).
    profile.DeleteAll();
    Line(profile, {{0, 5, 0}, {10, 5, 0}});
    EXPECT_EQ(Turn_Close_Zone_Y(profile, nullptr, 3, 1, 0), 1);
    EXPECT_NEAR(Box(true).y, 6, 1e-9);
}

TEST_F(TurnZone, SegmentsLeftOutAndDoublingBack)
{
    // The end already on the level: no first segment.
    Line(profile, {{0, 5, 0}, {10, 5, 0}, {10, 8, 0}});
    EXPECT_EQ(Turn_Close_Zone_Y(profile, nullptr, 0, 0, 1), 1);
    EXPECT_EQ(profile.GetCount(), 4);
    EXPECT_EQ(Winding(), 1);
    // Both ends at one X: no second segment.
    profile.DeleteAll();
    Line(profile, {{0, 5, 0}, {5, 8, 0}, {0, 9, 0}});
    Turn_Close_Zone_Y(profile, nullptr, 0, 1, 1);
    for (POSITION pos = profile.GetHeadPosition(); pos;) {
        auto* g = static_cast<CGeometrie*>(profile.GetNext(pos));
        const CVector a = Elem_StartPoint(*g), b = Elem_EndPoint(*g);
        EXPECT_FALSE(std::fabs(a.y - 10) < 1e-9 && std::fabs(b.y - 10) < 1e-9 && std::fabs(a.x - b.x) > 1e-6);
    }
    // A closing segment running back over the last segment shortens the profile instead.
    profile.DeleteAll();
    Line(profile, {{0, 5, 0}, {10, 5, 0}, {10, 3, 0}});
    EXPECT_EQ(Turn_Close_Zone_Y(profile, nullptr, 0, 1, 1), 1);
    const auto c = Corners();
    ASSERT_EQ(c.size(), 4u);
    for (const CVector& p : c)
        EXPECT_GE(p.y, 5 - 1e-9);
}

TEST_F(TurnZone, ReferenceBoundsTheZone)
{
    Line(profile, {{0, 5, 0}, {10, 5, 0}});
    Line(reference, {{2, 0, 0}, {8, 0, 0}, {8, 20, 0}, {2, 20, 0}, {2, 0, 0}});
    EXPECT_EQ(Turn_Close_Zone_Y(profile, &reference, 0, 1, 1), 1);
    ASSERT_FALSE(profile.IsEmpty());
    EXPECT_GE(Box(false).x, 2 - 1e-6);
    EXPECT_LE(Box(true).x, 8 + 1e-6);
    // The level is the reference's top + margin; the zone stops at the reference.
    EXPECT_NEAR(Box(true).y, 20, 1e-6);
    EXPECT_EQ(Winding(), 1);
}

}  // namespace
