// Outline and centre-line tracing against closed forms: a disc's circle, a square's corners,
// a bar's middle line, the background left untraced and specks merged away.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <functional>
#include <vector>

#include "geometry/GrElemTree.h"
#include "geometry/Segment_type.h"
#include "geometry/Spline_type.h"
#include "shapes/BitmapEx.h"
#include "shapes/ImageVectorizer.h"
#include "shapes/OutlineTracer.h"

namespace {

// w x h, black where dark(x, y) (rows from the bottom), white elsewhere.
void Paint(CBitmapEx& b, int w, int h, const std::function<bool(int, int)>& dark)
{
    // Four bytes a pixel, row after row from the bottom, all starting at 255. Only the first three
    // bytes of a dark pixel are cleared, so the fourth stays 255 everywhere. The cast comes first
    // so that w * h is worked out in size_t and not in int.
    std::vector<unsigned char> px(static_cast<size_t>(w) * h * 4, 255);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (dark(x, y))
                for (int k = 0; k < 3; ++k)
                    px[(static_cast<size_t>(y) * w + x) * 4 + k] = 0;
    b.SetPixels(w, h, px);
}

// Point of a piece at t from 0 to 1. A piece of degree 1 uses its end points p[0] and p[3] only;
// any other is taken as a cubic Bezier. At t = 0.5 the four points weigh 1/8, 3/8, 3/8 and 1/8.
CVector At(const TracedSpline& s, double t)
{
    if (s.degree == 1)
        return s.p[0] + (s.p[3] - s.p[0]) * t;
    const double u = 1 - t;
    return s.p[0] * (u * u * u) + s.p[1] * (3 * u * u * t) + s.p[2] * (3 * u * t * t) + s.p[3] * (t * t * t);
}

// Every piece starts where the one before ends (and a closed curve ends at its start).
void ExpectJoined(const TracedCurve& c)
{
    // front() and back() below need at least one piece. The assertion leaves this helper only; the
    // calling test is marked failed but runs on.
    ASSERT_FALSE(c.pieces.empty());
    for (size_t i = 1; i < c.pieces.size(); ++i)
        EXPECT_LT((c.pieces[i].p[0] - c.pieces[i - 1].p[3]).Length(), 1e-9) << i;
    // An open curve must also keep its two ends more than one pixel apart, so a loop wrongly
    // flagged as open fails here.
    const double gap = (c.pieces.front().p[0] - c.pieces.back().p[3]).Length();
    if (c.closed)
        EXPECT_LT(gap, 1e-9);
    else
        EXPECT_GT(gap, 1);
}

// Calls f on 21 points of each piece, both ends included, so a joint between two pieces is visited
// twice. Callers may take minima, maxima or per-point checks, but not counts or averages.
template <typename F> void ForSamples(const TracedCurve& c, F f)
{
    for (const TracedSpline& s : c.pieces)
        for (int k = 0; k <= 20; ++k)
            f(At(s, k / 20.0));
}

}  // namespace

TEST(OutlineTracer, DiscGivesOneClosedCurveOnItsCircle)
{
    CBitmapEx b;
    // The 0.5 measures from pixel centres. Columns 50 to 149 are dark on the middle rows, so the
    // disc's edges lie at x = 50 and x = 150, symmetric about 100.
    Paint(b, 200, 200, [](int x, int y) { return std::hypot(x + 0.5 - 100, y + 0.5 - 100) <= 50; });
    TraceFittingOptions o;   // the panel's values: error threshold 2 pixels
    std::vector<TracedCurve> curves;
    ASSERT_EQ(TraceOutlines(b, o, &curves), 1);
    const TracedCurve& c = curves[0];
    EXPECT_TRUE(c.closed);
    EXPECT_EQ(c.colour, 0u);
    ExpectJoined(c);
    int cubics = 0;
    for (const TracedSpline& s : c.pieces)
        cubics += s.degree == 3;
    EXPECT_GT(cubics, 0);
    // The pixel border of this disc has about 400 unit steps. A trace that followed the staircase
    // instead of fitting curves through it would go far beyond this limit.
    EXPECT_LT(c.pieces.size(), 40u);
    double worst = 0;
    // Largest radial distance from the circle of radius 50, inwards or outwards, held against the
    // same threshold the trace was given.
    ForSamples(c, [&](const CVector& p) { worst = std::max(worst, std::fabs(std::hypot(p.x - 100, p.y - 100) - 50)); });
    EXPECT_LE(worst, o.errorThreshold);
}

TEST(OutlineTracer, SquareGivesFourCornersAndStraightSides)
{
    CBitmapEx b;
    // Pixels 30 to 69 are dark in both directions, so the sides lie on the pixel edges 30 and 70,
    // which are the corner values below.
    Paint(b, 100, 100, [](int x, int y) { return x >= 30 && x < 70 && y >= 30 && y < 70; });
    std::vector<TracedCurve> curves;
    ASSERT_EQ(TraceOutlines(b, TraceFittingOptions(), &curves), 1);
    const TracedCurve& c = curves[0];
    ExpectJoined(c);
    ASSERT_EQ(c.pieces.size(), 4u);
    const double corners[4][2] = {{30, 30}, {70, 30}, {70, 70}, {30, 70}};
    for (const TracedSpline& s : c.pieces) {
        EXPECT_EQ(s.degree, 1);
        double nearest = 1e9;
        // The tracer may start at any corner, so each piece's start is compared with the nearest
        // one and not with a fixed order.
        for (const auto& k : corners)
            nearest = std::min(nearest, std::hypot(s.p[0].x - k[0], s.p[0].y - k[1]));
        EXPECT_LE(nearest, 1.0);
    }
}

TEST(OutlineTracer, BarGivesOneOpenCentreLineAlongItsMiddle)
{
    CBitmapEx b;
    // Five pixels thick (rows 18 to 22), from column 10 to 109: its middle is y = 20.5.
    Paint(b, 120, 40, [](int x, int y) { return y >= 18 && y <= 22 && x >= 10 && x < 110; });
    TraceFittingOptions o;
    o.centreline = true;
    std::vector<TracedCurve> curves;
    ASSERT_EQ(TraceOutlines(b, o, &curves), 1);
    const TracedCurve& c = curves[0];
    EXPECT_FALSE(c.closed);
    ExpectJoined(c);
    double lo = 1e9, hi = -1e9;
    ForSamples(c, [&](const CVector& p) {
        EXPECT_NEAR(p.y, 20.5, 1.0);
        lo = std::min(lo, p.x), hi = std::max(hi, p.x);
    });
    // The bar runs from x = 10 to x = 110. The line may stop short of either end, but by less than
    // 6 pixels.
    EXPECT_LT(lo, 16);
    EXPECT_GT(hi, 104);
}

TEST(OutlineTracer, BroadShapesGiveTheirMedialLines)
{
    TraceFittingOptions o;
    o.centreline = true;
    // A filled square: its two diagonals, out to near its corners.
    CBitmapEx square;
    Paint(square, 80, 80, [](int x, int y) { return x >= 20 && x < 60 && y >= 20 && y < 60; });
    std::vector<TracedCurve> curves;
    ASSERT_GE(TraceOutlines(square, o, &curves), 1);
    // Smallest distance from any sample to each corner, gathered over all curves, since the
    // diagonals may come as several curves.
    double reach[4] = {1e9, 1e9, 1e9, 1e9};
    const double corners[4][2] = {{20, 20}, {60, 20}, {60, 60}, {20, 60}};
    for (const TracedCurve& c : curves)
        ForSamples(c, [&](const CVector& p) {
            // Distance to the nearer diagonal through the centre (40, 40). For the point (45, 43)
            // the two terms are |5 - 3| = 2 and |5 + 3| = 8; 2 / sqrt(2) = 1.41 is within the
            // limit of 1.5.
            const double off = std::min(std::fabs((p.x - 40) - (p.y - 40)), std::fabs((p.x - 40) + (p.y - 40))) / std::sqrt(2.0);
            EXPECT_LE(off, 1.5) << p.x << ", " << p.y;
            for (int k = 0; k < 4; ++k)
                reach[k] = std::min(reach[k], std::hypot(p.x - corners[k][0], p.y - corners[k][1]));
        });
    for (double r : reach)
        EXPECT_LT(r, 4);
    // A round dot has no centre line.
    CBitmapEx dot;
    Paint(dot, 80, 80, [](int x, int y) { return std::hypot(x + 0.5 - 40, y + 0.5 - 40) <= 25; });
    curves.clear();
    EXPECT_EQ(TraceOutlines(dot, o, &curves), 0);
}

TEST(OutlineTracer, TheBackgroundColourIsNotTraced)
{
    CBitmapEx b;
    Paint(b, 120, 100, [](int x, int y) { return std::hypot(x + 0.5 - 60, y + 0.5 - 50) <= 30; });
    struct Case {
        std::uint32_t background;
        int curves;
        bool touchesBorder;
    } cases[] = {
        {0xFFFFFF, 1, false},   // the disc alone
        {0xF0F0F0, 1, false},   // near white counts as white
        {0x000000, 2, true},    // the white region: the picture's border and the hole of the disc
    };
    for (const Case& k : cases) {
        TraceFittingOptions o;
        o.background = k.background;
        std::vector<TracedCurve> curves;
        EXPECT_EQ(TraceOutlines(b, o, &curves), k.curves) << std::hex << k.background;
        bool border = false;
        for (const TracedCurve& c : curves)
            ForSamples(c, [&](const CVector& p) {
                // The disc spans x from 30 to 90 and y from 20 to 80, so only a curve along the
                // picture's own edge can come this close to it. One such sample is enough to set
                // the flag.
                border = border || p.x < 0.01 || p.y < 0.01 || p.x > 119.99 || p.y > 99.99;
            });
        EXPECT_EQ(border, k.touchesBorder) << std::hex << k.background;
    }
}

TEST(OutlineTracer, DespeckleMergesSmallDots)
{
    CBitmapEx b;
    // A square and five single black pixels, one of them touching the picture's corner.
    Paint(b, 80, 60, [](int x, int y) {
        if (x >= 40 && x < 60 && y >= 20 && y < 40)
            return true;
        const int dots[5][2] = {{5, 5}, {20, 50}, {70, 10}, {30, 30}, {0, 0}};
        for (const auto& d : dots)
            if (x == d[0] && y == d[1])
                return true;
        return false;
    });
    TraceFittingOptions o;
    std::vector<TracedCurve> curves;
    // With the default options every dot counts: the square and five dots make six curves.
    EXPECT_EQ(TraceOutlines(b, o, &curves), 6);
    o.despeckleLevel = 2;
    // Emptied so that curves[0] below can only come from the second run.
    curves.clear();
    EXPECT_EQ(TraceOutlines(b, o, &curves), 1);
    EXPECT_EQ(curves[0].pieces.size(), 4u);
    // A white hole of one pixel inside a square goes too.
    CBitmapEx holed;
    Paint(holed, 60, 60, [](int x, int y) { return x >= 10 && x < 50 && y >= 10 && y < 50 && !(x == 30 && y == 30); });
    o.despeckleLevel = 0;
    curves.clear();
    // Two curves: the square's outer side and the one-pixel hole. Level 1 is already enough to
    // merge the hole.
    EXPECT_EQ(TraceOutlines(holed, o, &curves), 2);
    o.despeckleLevel = 1;
    curves.clear();
    EXPECT_EQ(TraceOutlines(holed, o, &curves), 1);
}

TEST(OutlineTracer, ColoursReducedToTheCount)
{
    // Red, dark red, blue and white quarters.
    std::vector<unsigned char> px(40 * 40 * 4, 255);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x) {
            // Row 0 is the bottom, so y < 20 is the lower half: red on the left, dark red on the
            // right. Blue is the upper left, and the upper right keeps the white fill.
            unsigned char* p = &px[(static_cast<size_t>(y) * 40 + x) * 4];
            if (x < 20 && y < 20)
                p[0] = 0, p[1] = 0, p[2] = 250;   // blue, green, red
            else if (x >= 20 && y < 20)
                p[0] = 0, p[1] = 0, p[2] = 200;
            else if (x < 20)
                p[0] = 240, p[1] = 0, p[2] = 0;
        }
    CBitmapEx b;
    b.SetPixels(40, 40, px);
    struct Case {
        // A count of 0 leaves the four colours as they are.
        int count;
        size_t palette;
    } cases[] = {{0, 4}, {4, 4}, {3, 3}, {2, 2}};
    for (const Case& c : cases) {
        std::vector<int> index;
        std::vector<std::uint32_t> palette;
        TraceQuantise(b, c.count, &index, &palette);
        EXPECT_EQ(palette.size(), c.palette) << c.count;
        // Each quarter keeps one colour; with three the two reds are one.
        EXPECT_EQ(index[0] == index[25], c.palette <= 3) << c.count;
        // Index 0 is a red pixel and 20 * 40 = 800 is the first pixel of row 20, a blue one. With
        // two colours left, blue may share the reds' entry, so nothing is asked then.
        if (c.palette >= 3)
            EXPECT_NE(index[0], index[20 * 40]) << c.count;
    }
    std::vector<TracedCurve> curves;
    TraceFittingOptions o;
    o.colourCount = 4;
    // Red, dark red and blue give one curve each; the white quarter is the background and gives
    // none.
    EXPECT_EQ(TraceOutlines(b, o, &curves), 3);
}

TEST(OutlineTracer, PiecesBecomeSegmentsAndCubicsWithWeightOne)
{
    // A writable array, because mkdtemp puts the final name in place of the X's. The same array
    // serves for the paths and for the removal.
    char tmpl[] = "/tmp/outline_tracer_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    const std::string file = std::string(tmpl) + "/disc.bmp";
    CBitmapEx b;
    Paint(b, 100, 100, [](int x, int y) {
        return std::hypot(x + 0.5 - 35, y + 0.5 - 50) <= 25 || (x >= 70 && x < 90 && y >= 40 && y < 60);
    });
    ASSERT_TRUE(b.SaveBmpFile(file.c_str()));
    CGrElemTree list;
    // The result counts curves, not list elements: the disc and the square make 2, while the list
    // holds one element for each piece.
    EXPECT_EQ(ImgVect_TraceOutlines(file.c_str(), TraceFittingOptions(), &list), 2);
    int segments = 0, cubics = 0;
    for (POSITION p = list.GetHeadPosition(); p;) {
        CGraphicElem* e = list.GetNext(p);
        if (dynamic_cast<CSegment_type*>(e)) {
            ++segments;
        } else if (auto* s = dynamic_cast<CSpline_type*>(e)) {
            ++cubics;
            EXPECT_EQ(s->GetDegree(), 3);
            // Four poles of weight 1 at degree 3 make a plain, non-rational cubic, the form that
            // At evaluates.
            EXPECT_EQ(s->GetPoleCount(), 4);
            for (int k = 0; k < 4; ++k)
                EXPECT_EQ(s->GetPole(k)->w, 1.0);
        }
    }
    EXPECT_EQ(segments, 4);
    EXPECT_GT(cubics, 1);
    // Emptied first, so that the IsEmpty check shows the failed call added nothing. That call
    // returns -1, distinct from 0 for a picture without curves.
    list.DeleteAll();
    EXPECT_EQ(ImgVect_TraceOutlines((std::string(tmpl) + "/none.bmp").c_str(), TraceFittingOptions(), &list), -1);
    EXPECT_TRUE(list.IsEmpty());
    // rmdir removes empty folders only, so the picture has to go first.
    std::remove(file.c_str());
    rmdir(tmpl);
}

TEST(OutlineTracer, RingGivesOneClosedCentreLine)
{
    // Between radii 50 and 66: its middle circle has radius 58. The ragged edges' side branches
    // and the small loops of the thinning are gone.
    CBitmapEx b;
    Paint(b, 200, 200, [](int x, int y) {
        const double r = std::hypot(x + 0.5 - 100, y + 0.5 - 100);
        return r > 50 && r < 66;
    });
    TraceFittingOptions o;
    o.centreline = true;
    std::vector<TracedCurve> curves;
    ASSERT_EQ(TraceOutlines(b, o, &curves), 1);
    EXPECT_TRUE(curves[0].closed);
    ExpectJoined(curves[0]);
    // The ring's edges lie 8 pixels from the middle circle, so a trace along either edge would
    // fail this tolerance.
    ForSamples(curves[0], [](const CVector& p) { EXPECT_NEAR(std::hypot(p.x - 100, p.y - 100), 58, 2.0); });
}
