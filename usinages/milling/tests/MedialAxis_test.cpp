// The medial axis of closed contours on the Voronoi diagram: the site set, the axis of simple
// shapes against their closed forms, the filters, the repair of touching and crossing input,
// and the clearance of every point against the distance to the contours.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "MedialTestUtil.h"

using namespace medial_test;

namespace {

std::vector<CMedialChain> Axis(const std::vector<CContourSample>& cs)
{
    std::vector<CMedialChain> chains;
    EXPECT_TRUE(Compute_Medial_Chains(cs, chains));
    return chains;
}

std::vector<CMedialPoint> AllPoints(const std::vector<CMedialChain>& chains)
{
    std::vector<CMedialPoint> v;
    for (const CMedialChain& c : chains)
        for (const CMedialPointList& l : c)
            v.insert(v.end(), l.begin(), l.end());
    return v;
}

void ExpectSound(const std::vector<CContourSample>& cs, const std::vector<CMedialChain>& chains)
{
    const AxisCheck k = CheckAxis(cs, chains);
    EXPECT_GT(k.points, 0);
    EXPECT_LT(k.worstClearance, 0.001);
    EXPECT_EQ(k.outside, 0);
}

// The number of point lists that end at the contour (clearance near 0).
int BranchesToContour(const std::vector<CMedialChain>& chains)
{
    int n = 0;
    for (const CMedialChain& c : chains)
        for (const CMedialPointList& l : c)
            n += (l.front().r < 1e-6 || l.back().r < 1e-6) ? 1 : 0;
    return n;
}

}  // namespace

TEST(MedialAxis, SiteSet)
{
    const std::vector<CContourSample> square{RectContour(45, 45, 55, 55)};
    const CMedialSiteSet s = Medial_Site_Set(square);
    EXPECT_DOUBLE_EQ(s.cx, 50);
    EXPECT_DOUBLE_EQ(s.cy, 50);
    EXPECT_DOUBLE_EQ(s.far, 8.071067811865476);
    EXPECT_EQ(s.points, 4);
    // The far circle fits the 32-bit grid with room.
    EXPECT_LE(s.far * s.scale, 1073741824.0 + 1);
    // Moved far away: the same chains, moved.
    const std::vector<CContourSample> moved{RectContour(10045, 10045, 10055, 10055)};
    const std::vector<CMedialPoint> a = AllPoints(Axis(square)), b = AllPoints(Axis(moved));
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_NEAR(b[i].x - a[i].x, 10000, 1e-6);
        EXPECT_NEAR(b[i].y - a[i].y, 10000, 1e-6);
        EXPECT_NEAR(b[i].r, a[i].r, 1e-6);
    }
}

TEST(MedialAxis, RectangleHasItsCentralChainAndCornerBranches)
{
    const std::vector<CContourSample> cs{RectContour(0, 0, 100, 20)};
    const std::vector<CMedialChain> chains = Axis(cs);
    ExpectSound(cs, chains);
    const std::vector<CMedialPoint> pts = AllPoints(chains);
    // The central chain from (10, 10) to (90, 10), clearance 10.
    bool left = false, right = false;
    for (const CMedialPoint& p : pts) {
        if (std::fabs(p.y - 10) < 1e-6 && p.x > 10 - 1e-6 && p.x < 90 + 1e-6)
            EXPECT_NEAR(p.r, 10, 0.01);
        left = left || (std::hypot(p.x - 10, p.y - 10) < 1e-6);
        right = right || (std::hypot(p.x - 90, p.y - 10) < 1e-6);
    }
    EXPECT_TRUE(left && right);
    // Four branches reach the four corners, their clearance falling to 0.
    for (const CVector& corner : cs[0]) {
        bool reached = false;
        for (const CMedialPoint& p : pts)
            reached = reached || (std::hypot(p.x - corner.x, p.y - corner.y) < 1e-6 && p.r < 1e-6);
        EXPECT_TRUE(reached) << corner.x << " " << corner.y;
    }
    EXPECT_EQ(BranchesToContour(chains), 4);
}

TEST(MedialAxis, AnnulusGivesAClosedChainAtMidRadius)
{
    // Either orientation of the contours gives the same region.
    for (bool clockwise : {false, true}) {
        const std::vector<CContourSample> cs{CircleContour(0, 0, 20, 0.001, clockwise), CircleContour(0, 0, 10, 0.001, !clockwise)};
        const std::vector<CMedialChain> chains = Axis(cs);
        ExpectSound(cs, chains);
        EXPECT_EQ(BranchesToContour(chains), 0);
        double worst = 0;
        for (const CMedialPoint& p : AllPoints(chains)) {
            worst = std::max(worst, std::fabs(std::hypot(p.x, p.y) - 15));
            EXPECT_NEAR(p.r, 5, 0.01);
        }
        EXPECT_LT(worst, 0.01);
        // One closed chain.
        ASSERT_EQ(chains.size(), 1u);
        const CMedialPoint& s = chains[0].front().front();
        const CMedialPoint& e = chains[0].back().back();
        EXPECT_LT(std::hypot(s.x - e.x, s.y - e.y), 1e-6);
    }
}

TEST(MedialAxis, ARoundDotKeepsItsCentre)
{
    const std::vector<CContourSample> cs{CircleContour(3, 4, 10, 0.01)};
    const std::vector<CMedialChain> chains = Axis(cs);
    ASSERT_FALSE(chains.empty());
    ExpectSound(cs, chains);
    const std::vector<CMedialPoint> pts = AllPoints(chains);
    const CMedialPoint deepest = *std::max_element(pts.begin(), pts.end(),
                                                   [](const CMedialPoint& a, const CMedialPoint& b) { return a.r < b.r; });
    EXPECT_NEAR(deepest.x, 3, 0.01);
    EXPECT_NEAR(deepest.y, 4, 0.01);
    EXPECT_NEAR(deepest.r, 10, 0.01);
}

TEST(MedialAxis, ArcChordsMakeNoBranchACornerKeepsIt)
{
    // A rounded rectangle: four 90-degree corners on the left, a half circle of fine chords
    // on the right.
    CContourSample c{CVector(0, 0, 0), CVector(50, 0, 0)};
    const double pi = 3.14159265358979323846;
    for (int i = 1; i < 200; ++i) {
        const double a = -pi / 2 + pi * i / 200;
        c.push_back(CVector(50 + 10 * std::cos(a), 10 + 10 * std::sin(a), 0));
    }
    c.push_back(CVector(50, 20, 0));
    c.push_back(CVector(0, 20, 0));
    const std::vector<CContourSample> cs{c};
    const std::vector<CMedialChain> chains = Axis(cs);
    ExpectSound(cs, chains);
    // Only the two square corners keep a branch to the contour.
    EXPECT_EQ(BranchesToContour(chains), 2);
}

TEST(MedialAxis, RepairedInput)
{
    struct Case {
        const char* name;
        std::vector<CContourSample> contours;
    };
    const Case cases[] = {
        // Two squares sharing an edge part (touching contours): one region of two.
        {"touching", {RectContour(0, 0, 10, 10), RectContour(10, 2, 20, 8)}},
        // An island touching the outer contour at a point.
        {"island at a point", {RectContour(0, 0, 30, 30), {CVector(10, 0, 0), CVector(20, 10, 0), CVector(10, 10, 0)}}},
        // An end point on another contour's segment.
        {"end on a segment", {RectContour(0, 0, 30, 30), {CVector(15, 30, 0), CVector(20, 20, 0), CVector(10, 20, 0)}}},
        // Points that snap together.
        {"snapping", {{CVector(0, 0, 0), CVector(10, 0, 0), CVector(10, 1e-12, 0), CVector(10, 10, 0),
                       CVector(0, 10, 0), CVector(0, 10 + 1e-13, 0)}}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        std::vector<CMedialChain> chains;
        ASSERT_TRUE(Compute_Medial_Chains(k.contours, chains));
        EXPECT_FALSE(chains.empty());
        for (const CMedialPoint& p : AllPoints(chains))
            EXPECT_NEAR(DistToContours(k.contours, p.x, p.y), p.r, 0.001);
    }
    // Nothing to build: no chains, no failure thrown.
    std::vector<CMedialChain> none;
    EXPECT_FALSE(Compute_Medial_Chains({}, none));
    EXPECT_FALSE(Compute_Medial_Chains({{CVector(0, 0, 0), CVector(1, 1, 0)}}, none));
    // A closed contour of no area (there and back): nothing the repair can make a region of.
    EXPECT_FALSE(Compute_Medial_Chains({{CVector(0, 0, 0), CVector(10, 0, 0), CVector(5, 0, 0)}}, none));
    EXPECT_TRUE(none.empty());
}

TEST(MedialAxis, NearlyCollinearPointsMergedKeepTheAxis)
{
    // A rectangle whose sides run in steps of 0.05 zigzagging by 2e-5, and a circle of radius
    // 10 sampled within 1e-5 (2 222 points): both checked against the points as given.
    CContourSample zigzag;
    auto side = [&](CVector a, CVector b) {
        const int n = static_cast<int>(std::lround(a.Dist(b) / 0.05));
        const CVector d = (b - a) / a.Dist(b);
        for (int i = 0; i < n; ++i) {
            const CVector p = a + (b - a) * (double(i) / n);
            const double off = (i % 2) ? 2e-5 : 0.0;
            zigzag.push_back(CVector(p.x - d.y * off, p.y + d.x * off, 0));
        }
    };
    side(CVector(0, 0, 0), CVector(100, 0, 0));
    side(CVector(100, 0, 0), CVector(100, 20, 0));
    side(CVector(100, 20, 0), CVector(0, 20, 0));
    side(CVector(0, 20, 0), CVector(0, 0, 0));
    {
        const std::vector<CContourSample> cs{zigzag};
        const std::vector<CMedialChain> chains = Axis(cs);
        ExpectSound(cs, chains);
        EXPECT_EQ(BranchesToContour(chains), 4);
        bool centre = false;
        for (const CMedialPoint& p : AllPoints(chains))
            if (std::fabs(p.y - 10) < 1e-3 && p.x > 11 && p.x < 89) {
                EXPECT_NEAR(p.r, 10, 0.001);
                centre = true;
            }
        EXPECT_TRUE(centre);
    }
    {
        const std::vector<CContourSample> cs{CircleContour(3, 4, 10, 1e-5)};
        ASSERT_GT(cs[0].size(), 2000u);
        const std::vector<CMedialChain> chains = Axis(cs);
        ExpectSound(cs, chains);
        const std::vector<CMedialPoint> pts = AllPoints(chains);
        ASSERT_FALSE(pts.empty());
        const CMedialPoint deepest = *std::max_element(
            pts.begin(), pts.end(), [](const CMedialPoint& a, const CMedialPoint& b) { return a.r < b.r; });
        EXPECT_NEAR(deepest.x, 3, 0.01);
        EXPECT_NEAR(deepest.y, 4, 0.01);
        EXPECT_NEAR(deepest.r, 10, 0.001);
    }
}
