// Clipping of a turning profile by the insert's edge angles.
#include <gtest/gtest.h>

#include <algorithm>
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

// A shaft with an insert leaning back along the walk (edges 218 and 180 degrees, as a 35-degree
// insert gives them on the outside): a clipping line that runs back over the walked stretch and
// meets nothing must not cut the rest of the profile away, which folded it back into the part.
TEST_F(TurnClip, SegmentRunningBackIsRefused)
{
    const std::vector<CVector> shaft{{0, 15.25, 0},      {6.2853, 15.25, 0},  {6.2853, 20.5755, 0}, {9.4668, 20.5755, 0},
                                     {9.4668, 25.7427, 0}, {10.5, 27.29, 0},   {25.7557, 27.29, 0}};
    Polyline(shaft);
    zone[0] = shaft.front();
    zone[1] = shaft.back();
    const double a = GEOM_PI * 218 / 180;
    const CVector edges[2] = {CVector(std::cos(a), std::sin(a), 0), CVector(-1, 0, 0)};
    const CVector limits[4] = {edges[0], edges[1], edges[0] * -1.0, edges[1] * -1.0};
    Turn_Clip_Tool_Angles(profile, zone, edges, limits);
    // The shaft's height at x (on a face, the lower side's).
    auto heightAt = [&](double x) {
        double h = -1e9;
        for (size_t i = 1; i < shaft.size(); ++i) {
            const CVector& p = shaft[i - 1];
            const CVector& q = shaft[i];
            if (q.x - p.x > 1e-9 && x >= p.x && x <= q.x)
                h = std::max(h, p.y + (q.y - p.y) * (x - p.x) / (q.x - p.x));
        }
        return h;
    };
    auto height = [&](double x) { return std::min(heightAt(x - 1e-6), heightAt(x + 1e-6)); };
    const auto e = Ends();
    ASSERT_FALSE(e.empty());
    for (const End& x : e) {
        EXPECT_GE(x.b.x, x.a.x - 0.0005) << "runs back: " << x.a.x << "," << x.a.y << " -> " << x.b.x << "," << x.b.y;
        for (double f : {0.0, 0.5, 1.0}) {
            const CVector p = x.a + (x.b - x.a) * f;
            EXPECT_GE(p.y, height(p.x) - 0.0005) << "into the part at " << p.x << "," << p.y;
        }
    }
    EXPECT_NEAR(e.front().a.x, 0, 0.0005);
    EXPECT_TRUE(Near(e.back().b, 25.7557, 27.29));
    EXPECT_TRUE(Near(zone[1], 25.7557, 27.29));
}

// The clipping line meets the profile at an arc's end: nothing of the arc is left (cut to a
// point, an arc would turn into its whole circle).
TEST_F(TurnClip, HitAtAnArcEndRemovesTheArc)
{
    profile.AddTail(new CSegment_type(CVector(0, 10, 0), CVector(0, 7, 0)));
    profile.AddTail(new CSegment_type(CVector(0, 7, 0), CVector(5, 7, 0)));
    const double h = 3 * std::sqrt(0.5);
    profile.AddTail(new CArc_type(CVector(5, 7, 0), CVector(8 - h, 7 + h, 0), CVector(8, 10, 0)));
    profile.AddTail(new CSegment_type(CVector(8, 10, 0), CVector(15, 10, 0)));
    profile.UpdateFlags();
    zone[0] = CVector(0, 10, 0);
    zone[1] = CVector(15, 10, 0);
    POSITION pos = profile.GetHeadPosition();
    Turn_Clip_From_Point(profile, CVector(0, 10, 0), &pos, zone, CVector(1, 0, 0));
    const auto e = Ends();
    ASSERT_EQ(e.size(), 2u);
    EXPECT_TRUE(Near(e[0].a, 0, 10) && Near(e[0].b, 8, 10));
    EXPECT_TRUE(Near(e[1].a, 8, 10) && Near(e[1].b, 15, 10));
    EXPECT_NEAR(profile.GetLength(), 15, 0.001);
}

}  // namespace
