// Weighted Voronoi stippling against its defining properties, with the cells worked out
// independently: nearest-site sampling for the weighted centroids and Boost.Polygon's
// diagram for the neighbours of each site.
#include <gtest/gtest.h>

#include <boost/polygon/voronoi.hpp>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cmath>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "shapes/BitmapEx.h"
#include "shapes/Stippler.h"

namespace {

class StipplerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char tmpl[] = "/tmp/stippler_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
    }
    void TearDown() override
    {
        for (const std::string& f : files)
            std::remove(f.c_str());
        rmdir(dir.c_str());
    }
    // A picture of w x h pixels whose grey level at (x, y) is grey(x, y), written as a BMP.
    template <typename F> std::string Picture(int w, int h, F grey)
    {
        std::vector<unsigned char> px(static_cast<size_t>(w) * h * 4);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                unsigned char* p = &px[(static_cast<size_t>(y) * w + x) * 4];
                p[0] = p[1] = p[2] = static_cast<unsigned char>(grey(x, y));
                p[3] = 0;
            }
        CBitmapEx b;
        b.SetPixels(w, h, px);
        const std::string f = dir + "/p" + std::to_string(files.size()) + ".bmp";
        EXPECT_TRUE(b.SaveBmpFile(f.c_str()));
        files.push_back(f);
        return f;
    }
    std::vector<Stipple> Run(const std::string& file, int n, bool overlap, int sub, std::vector<Stipple>* before)
    {
        StippleParams p;
        p.sInputFile = file;
        p.noOfStipples = n;
        p.overlap = overlap ? 1 : 0;
        p.subpixels = sub;
        CStippler s(p);
        EXPECT_EQ(s.Count(), n);
        std::vector<Stipple> out(static_cast<size_t>(n));
        if (before) {
            before->resize(static_cast<size_t>(n));
            s.GetStipples(before->data());
        }
        s.Relax();
        s.GetStipples(out.data());
        return out;
    }

    std::string dir;
    std::vector<std::string> files;
};

double Dist(double ax, double ay, double bx, double by) { return std::hypot(ax - bx, ay - by); }

int Nearest(const std::vector<Stipple>& sites, double x, double y)
{
    int best = 0;
    double bd = 1e300;
    for (size_t i = 0; i < sites.size(); ++i) {
        const double d = Dist(x, y, sites[i].x, sites[i].y);
        if (d < bd) {
            bd = d;
            best = static_cast<int>(i);
        }
    }
    return best;
}

// The Voronoi neighbours of each site (Boost.Polygon on the sites scaled to integers).
std::vector<std::vector<int>> Neighbours(const std::vector<Stipple>& sites)
{
    std::vector<boost::polygon::point_data<int>> in;
    for (const Stipple& s : sites)
        in.emplace_back(static_cast<int>(std::lround(s.x * 4096)), static_cast<int>(std::lround(s.y * 4096)));
    boost::polygon::voronoi_diagram<double> vd;
    boost::polygon::construct_voronoi(in.begin(), in.end(), &vd);
    std::vector<std::vector<int>> out(sites.size());
    for (const auto& e : vd.edges())
        if (e.is_primary())
            out[e.cell()->source_index()].push_back(static_cast<int>(e.twin()->cell()->source_index()));
    return out;
}

// Distance from (x, y) to the bisector line of sites a and b.
double ToBisector(const Stipple& a, const Stipple& b, double x, double y)
{
    const double mx = (a.x + b.x) / 2.0, my = (a.y + b.y) / 2.0;
    const double nx = b.x - a.x, ny = b.y - a.y;
    return std::fabs((x - mx) * nx + (y - my) * ny) / std::hypot(nx, ny);
}

// The stipple after relaxation whose position is (x, y), or -1.
int Find(const std::vector<Stipple>& after, double x, double y, double tol)
{
    for (size_t i = 0; i < after.size(); ++i)
        if (Dist(after[i].x, after[i].y, x, y) < tol)
            return static_cast<int>(i);
    return -1;
}

} // namespace

TEST_F(StipplerTest, SamePictureAndCountGiveTheSameStipples)
{
    const std::string f = Picture(120, 80, [](int x, int) { return 255 - 2 * x; });
    const std::vector<Stipple> a = Run(f, 60, false, 2, nullptr);
    const std::vector<Stipple> b = Run(f, 60, false, 2, nullptr);
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].x, b[i].x);
        EXPECT_EQ(a[i].y, b[i].y);
        EXPECT_EQ(a[i].radius, b[i].radius);
    }
}

TEST_F(StipplerTest, InitialDensityFollowsTheDarkness)
{
    // Left half black, right half white: every accepted point lies on the black half.
    const std::string f = Picture(100, 50, [](int x, int) { return x < 50 ? 0 : 255; });
    std::vector<Stipple> before;
    Run(f, 200, false, 1, &before);
    for (const Stipple& s : before)
        EXPECT_LT(s.x, 50.f);
}

TEST_F(StipplerTest, EachStippleMovesToItsCellsWeightedCentroid)
{
    const int w = 100, h = 100, sub = 4;
    auto grey = [](int x, int y) { return std::min(255, 40 + 2 * x + y / 2); };
    const std::string f = Picture(w, h, grey);
    std::vector<Stipple> before;
    const std::vector<Stipple> after = Run(f, 40, false, sub, &before);
    // Nearest-site sampling on a grid of sub x sub samples a pixel.
    std::vector<double> sr(before.size()), sx(before.size()), sy(before.size());
    std::vector<bool> border(before.size(), false);
    for (int j = 0; j < (h - 1) * sub; ++j)
        for (int i = 0; i < (w - 1) * sub; ++i) {
            const double x = (i + 0.5) / sub, y = (j + 0.5) / sub;
            const int k = Nearest(before, x, y);
            if (i == 0 || j == 0 || i == (w - 1) * sub - 1 || j == (h - 1) * sub - 1)
                border[k] = true;
            const double rho = 255 - grey(static_cast<int>(x), static_cast<int>(y));
            sr[k] += rho;
            sx[k] += x * rho;
            sy[k] += y * rho;
        }
    int checked = 0;
    for (size_t k = 0; k < before.size(); ++k) {
        if (border[k] || sr[k] <= 0)
            continue;
        ++checked;
        const double cx = sx[k] / sr[k], cy = sy[k] / sr[k];
        EXPECT_GE(Find(after, cx, cy, 0.3), 0) << "no stipple at the centroid (" << cx << ", " << cy << ") of site "
                                               << before[k].x << ", " << before[k].y;
    }
    EXPECT_GE(checked, 5);
}

TEST_F(StipplerTest, RadiusBaseOnABlackPicture)
{
    // Black: the radius is the base distance itself, the nearest edge line with "Overlap"
    // (the circle stays in its cell), the farthest without.
    const std::string f = Picture(120, 120, [](int, int) { return 0; });
    for (bool overlap : {true, false}) {
        SCOPED_TRACE(overlap ? "overlap" : "no overlap");
        std::vector<Stipple> before;
        const std::vector<Stipple> after = Run(f, 30, overlap, 2, &before);
        const std::vector<std::vector<int>> nb = Neighbours(before);
        int checked = 0;
        for (const Stipple& s : after) {
            // The cell is the site's the stipple now sits in; cells touching the box are left out
            // since the box's sides bound them too.
            const int k = Nearest(before, s.x, s.y);
            double lo = 1e300, hi = 0;
            for (int j : nb[static_cast<size_t>(k)]) {
                lo = std::min(lo, ToBisector(before[k], before[j], s.x, s.y));
                hi = std::max(hi, ToBisector(before[k], before[j], s.x, s.y));
            }
            if (s.x - hi < 0 || s.y - hi < 0 || s.x + hi > 119 || s.y + hi > 119)
                continue;
            ++checked;
            EXPECT_NEAR(s.radius, overlap ? lo : hi, 0.01) << s.x << ", " << s.y;
        }
        EXPECT_GE(checked, 3);
    }
}

TEST_F(StipplerTest, WhiteCellsGetRadiusZero)
{
    // A white picture: the placement ends (uniform for what the darkness never accepts) and
    // every cell is white.
    const std::string white = Picture(60, 40, [](int, int) { return 255; });
    const std::clock_t t0 = std::clock();   // processor time
    std::vector<Stipple> before;
    const std::vector<Stipple> w = Run(white, 50, false, 2, &before);
    EXPECT_LT(static_cast<double>(std::clock() - t0) / CLOCKS_PER_SEC, 10.0);
    for (const Stipple& s : w) {
        EXPECT_EQ(s.radius, 0.f);
        EXPECT_GE(s.x, 0.f);
        EXPECT_LE(s.x, 59.f);
        EXPECT_GE(s.y, 0.f);
        EXPECT_LE(s.y, 39.f);
    }
}

TEST_F(StipplerTest, PictureThatDoesNotLoadGivesNoStipplesToMove)
{
    StippleParams p;
    p.sInputFile = dir + "/missing.bmp";
    p.noOfStipples = 5;
    CStippler s(p);
    EXPECT_FALSE(s.HasPicture());
    s.Relax();
    std::vector<Stipple> out(5);
    s.GetStipples(out.data());
    for (const Stipple& st : out)
        EXPECT_EQ(st.radius, 0.f);
    StippleParams one;
    one.sInputFile = Picture(1, 1, [](int, int) { return 0; });
    one.noOfStipples = 3;
    CStippler single(one);
    single.Relax();
    EXPECT_EQ(single.Count(), 3);
}
