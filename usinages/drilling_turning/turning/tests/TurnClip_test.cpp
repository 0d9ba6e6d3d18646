// Clipping of a turning profile by the insert's edge angles.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "contours/Profile.h"
#include "drilling_turning/turning/TurnClip.h"
#include "geometry/Arc_type.h"
#include "geometry/Segment_type.h"

namespace {

struct End {
    CVector a, b;
    bool arc;
};

class TurnClip : public ::testing::Test {
protected:
    void TearDown() override { profile.DeleteAll(); }
    void Polyline(const std::vector<CVector>& pts)
    {
        for (size_t i = 1; i < pts.size(); ++i)
            profile.AddTail(new CSegment_type(pts[i - 1], pts[i]));
        profile.UpdateFlags();
    }
    // Edge 1 30 degrees below +X (the clipping direction of the first pass); edge 2 pointing
    // down-left, which clips nothing on these profiles.
    void Clip()
    {
        const CVector e1(std::cos(-GEOM_PI / 6), std::sin(-GEOM_PI / 6), 0);
        const CVector e2(std::cos(GEOM_PI * 200 / 180), std::sin(GEOM_PI * 200 / 180), 0);
        const CVector edges[2] = {e1, e2};
        const CVector limits[4] = {e1, e2, e1 * -1.0, e2 * -1.0};
        Turn_Clip_Tool_Angles(profile, zone, edges, limits);
    }
    std::vector<End> Ends()
    {
        std::vector<End> out;
        for (POSITION pos = profile.GetHeadPosition(); pos;) {
            auto* g = dynamic_cast<CGeometrie*>(profile.GetNext(pos));
            out.push_back({Elem_StartPoint(*g), Elem_EndPoint(*g), dynamic_cast<CArc_type*>(g) != nullptr});
        }
        return out;
    }
    static bool Near(const CVector& p, double x, double y) { return std::hypot(p.x - x, p.y - y) < 0.0005; }

    CProfile profile;
    CVector zone[2];
};

TEST_F(TurnClip, StraightProfileComesBackUnchanged)
{
    Polyline({{0, 10, 0}, {20, 10, 0}, {40, 12, 0}});
    zone[0] = CVector(0, 10, 0);
    zone[1] = CVector(40, 12, 0);
    Clip();
    const auto e = Ends();
    ASSERT_EQ(e.size(), 2u);
    EXPECT_TRUE(Near(e[0].a, 0, 10));
    EXPECT_TRUE(Near(e[0].b, 20, 10));
    EXPECT_TRUE(Near(e[1].b, 40, 12));
    EXPECT_TRUE(Near(zone[0], 0, 10));
    EXPECT_TRUE(Near(zone[1], 40, 12));
}

TEST_F(TurnClip, SteepFaceReplacedAlongTheEdgeFromTheCorner)
{
    Polyline({{20, 15, 0}, {30, 15, 0}, {30, 10, 0}, {40, 10, 0}});
    zone[0] = CVector(20, 15, 0);
    zone[1] = CVector(40, 10, 0);
    Clip();
    const auto e = Ends();
    ASSERT_EQ(e.size(), 3u);
    const double x = 30 + 5 / std::tan(GEOM_PI / 6);
    EXPECT_TRUE(Near(e[0].b, 30, 15));
    EXPECT_TRUE(Near(e[1].a, 30, 15));
    EXPECT_TRUE(Near(e[1].b, x, 10)) << e[1].b.x << " " << e[1].b.y;
    EXPECT_TRUE(Near(e[2].a, x, 10));
    EXPECT_TRUE(Near(e[2].b, 40, 10));
    // The clipped profile never lies inside the part (below the original).
    for (const End& s : e)
        for (double f = 0; f <= 1; f += 0.05) {
            const CVector p = s.a + (s.b - s.a) * f;
            EXPECT_GE(p.y, (p.x < 30 ? 15.0 : 10.0) - 1e-9);
        }
}

TEST_F(TurnClip, ZonePointOnTheReplacedStretchMovesRadially)
{
    Polyline({{20, 15, 0}, {30, 15, 0}, {30, 10, 0}, {40, 10, 0}});
    zone[0] = CVector(20, 15, 0);
    zone[1] = CVector(30, 12, 0);
    Clip();
    EXPECT_TRUE(Near(zone[0], 20, 15));
    EXPECT_TRUE(Near(zone[1], 30, 15)) << zone[1].x << " " << zone[1].y;
    // Both zone points on the replaced face: the zone collapses and the profile empties.
    profile.DeleteAll();
    Polyline({{20, 15, 0}, {30, 15, 0}, {30, 10, 0}, {40, 10, 0}});
    zone[0] = CVector(30, 14, 0);
    zone[1] = CVector(30, 11, 0);
    Clip();
    EXPECT_TRUE(profile.IsEmpty());
}

TEST_F(TurnClip, ArcCutWhereItsTangentIsTheEdge)
{
    profile.AddTail(new CSegment_type(CVector(0, 10, 0), CVector(10, 10, 0)));
    const double h = std::sqrt(0.5);
    profile.AddTail(new CArc_type(CVector(10, 10, 0), CVector(10 + 5 * h, 5 + 5 * h, 0), CVector(15, 5, 0)));
    profile.AddTail(new CSegment_type(CVector(15, 5, 0), CVector(25, 5, 0)));
    profile.UpdateFlags();
    zone[0] = CVector(0, 10, 0);
    zone[1] = CVector(25, 5, 0);
    Clip();
    const auto e = Ends();
    ASSERT_EQ(e.size(), 4u);
    const double tx = 10 + 5 * std::cos(GEOM_PI / 3), ty = 5 + 5 * std::sin(GEOM_PI / 3);
    ASSERT_TRUE(e[1].arc);
    EXPECT_TRUE(Near(e[1].b, tx, ty)) << e[1].b.x << " " << e[1].b.y;
    EXPECT_FALSE(e[2].arc);
    EXPECT_TRUE(Near(e[2].b, tx + (ty - 5) / std::tan(GEOM_PI / 6), 5)) << e[2].b.x << " " << e[2].b.y;
    EXPECT_TRUE(Near(e[3].b, 25, 5));
}

}  // namespace
