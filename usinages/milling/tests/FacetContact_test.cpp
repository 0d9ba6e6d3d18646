// The drop of each tool shape onto facets: the cases of each routine, closed forms on tilted
// planes, and a brute-force drop over the facets on random meshes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>

#include "milling/FacetContact.h"
#include "FacetMeshes.h"

using namespace facet_meshes;

namespace {

constexpr double PI = 3.14159265358979323846;

struct Drop {
    CVector P, C;
};

// The tool dropped at (x, y) onto every facet of the store, in order.
Drop DropAt(const CTool& tool, const CFacetGroup& g, double x, double y, double start = FACET_NO_CONTACT)
{
    Drop d{CVector(x, y, start), CVector(x, y, start)};
    FacetContactRoutine f = Facet_Contact_For_Tool(tool);
    for (int i = 0; i < g.GetFacetCount(); ++i)
        f(tool, g, g.GetFacet(i), d.P, d.C);
    return d;
}

Drop DropWith(FacetContactRoutine f, const CTool& tool, const CFacetGroup& g, double x, double y)
{
    Drop d{CVector(x, y, FACET_NO_CONTACT), CVector(x, y, FACET_NO_CONTACT)};
    for (int i = 0; i < g.GetFacetCount(); ++i)
        f(tool, g, g.GetFacet(i), d.P, d.C);
    return d;
}

std::unique_ptr<CFacetGroup> One(CVector a, CVector b, CVector c) { return Store({{a, b, c}}); }

// A plane through the origin rising along +X at the angle (degrees), as two large triangles.
std::unique_ptr<CFacetGroup> TiltedPlane(double degrees)
{
    const double s = std::tan(degrees * PI / 180.0);
    auto z = [s](double x) { return s * x; };
    const CVector a(-60, -60, z(-60)), b(60, -60, z(60)), c(60, 60, z(60)), d(-60, 60, z(-60));
    return Store({{a, b, c}, {a, c, d}});
}

// The tool's cutting profile, written from the tool's shape for these tests: height above
// the tip at the radius rho; false beyond the tool.
bool Profile(const CTool& t, double rho, double* h)
{
    const double D = t.diameter.GetValue(), R = D / 2, e = t.end_length.GetValue();
    const double L = t.cut_length.GetValue();
    if (t.Family == TOOL_FAMILY_DRILL) {  // centre drill
        const double a = t.end_angle.GetValue() / 2 * PI / 180, rp = e / 2;
        if (rho > R)
            return false;
        *h = rho <= rp ? rho / std::tan(a) : L + (rho - rp) / std::tan(a);
        return true;
    }
    switch (t.type) {
    case 0:
        if (rho > R)
            return false;
        *h = 0;
        return true;
    case 2:
        if (rho > R)
            return false;
        *h = R - std::sqrt(R * R - rho * rho);
        return true;
    case 3: {
        if (rho > R)
            return false;
        const double f = R - e;
        *h = rho <= f ? 0 : e - std::sqrt(std::max(0.0, e * e - (rho - f) * (rho - f)));
        return true;
    }
    default: {  // cone: flat of radius R, corner arc e, flank at A to the axis up to L
        const double A = t.end_angle.GetValue() * PI / 180;
        const double rs = R + e * std::cos(A), hs = e * (1 - std::sin(A));
        const double re = rs + (L - hs) * std::tan(A);
        if (rho > re)
            return false;
        if (rho <= R)
            *h = 0;
        else if (rho <= rs)
            *h = e - std::sqrt(std::max(0.0, e * e - (rho - R) * (rho - R)));
        else
            *h = hs + (rho - rs) / std::tan(A);
        return true;
    }
    }
}

double Reach(const CTool& t)
{
    double lo = 0, hi = 1000, h;
    for (int i = 0; i < 200; ++i) {
        const double m = (lo + hi) / 2;
        (Profile(t, m, &h) ? lo : hi) = m;
    }
    return lo;
}

// Brute force: the highest tip height at which the tool touches one of the facets, over
// dense sample points of each facet: a grid inside it (its best point refined by a shrinking
// pattern search), and dense points along its edges and along the circles where the
// profile ends or breaks (each best one refined between its neighbours). Each point lifts
// the tool by its profile at its distance from the axis.
double BruteDrop(const CTool& tool, const CFacetGroup& g, double x, double y)
{
    const double reach = Reach(tool);
    std::vector<double> circles{reach};
    // The circles where the profile breaks: the pilot of a centre drill, the flat and the
    // start of the flank of a cone (ridges of the height function, where a pattern search
    // would stall).
    if (tool.Family == TOOL_FAMILY_DRILL)
        circles.push_back(tool.end_length.GetValue() / 2);
    else if (tool.type == 4) {
        const double A = tool.end_angle.GetValue() * PI / 180, R = tool.diameter.GetValue() / 2;
        circles.push_back(R);
        circles.push_back(R + tool.end_length.GetValue() * std::cos(A));
    }
    double best = FACET_NO_CONTACT;
    for (int k = 0; k < g.GetFacetCount(); ++k) {
        const CVector a = g.GetVertex(g.GetFacetIds(k, 0)).m_Position;
        const CVector b = g.GetVertex(g.GetFacetIds(k, 1)).m_Position;
        const CVector c = g.GetVertex(g.GetFacetIds(k, 2)).m_Position;
        const double det = (b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y);
        if (std::fabs(det) < 1e-9)
            continue;
        auto f = [&](double px, double py) {
            const double r = std::hypot(px - x, py - y);
            const double u = ((px - a.x) * (c.y - a.y) - (c.x - a.x) * (py - a.y)) / det;
            const double v = ((b.x - a.x) * (py - a.y) - (px - a.x) * (b.y - a.y)) / det;
            double h;
            if (u < -1e-12 || v < -1e-12 || u + v > 1 + 1e-12 || !Profile(tool, std::min(r, reach), &h) || r > reach)
                return FACET_NO_CONTACT;
            return a.z + (b.z - a.z) * u + (c.z - a.z) * v - h;
        };
        // A curve p(s), s in [0, 1]: dense samples, the best refined between its neighbours.
        auto curve = [&](auto p) {
            const int n = 4000;
            int bi = -1;
            double bv = FACET_NO_CONTACT;
            for (int i = 0; i <= n; ++i) {
                const CVector q = p(double(i) / n);
                const double v = f(q.x, q.y);
                if (v > bv) {
                    bv = v;
                    bi = i;
                }
            }
            if (bi < 0)
                return bv;
            double lo = std::max(0, bi - 1) / double(n), hi = std::min(n, bi + 1) / double(n);
            for (int it = 0; it < 80; ++it) {
                const double m1 = lo + (hi - lo) / 3, m2 = hi - (hi - lo) / 3;
                const CVector q1 = p(m1), q2 = p(m2);
                if (f(q1.x, q1.y) < f(q2.x, q2.y))
                    lo = m1;
                else
                    hi = m2;
            }
            const CVector q = p((lo + hi) / 2);
            return std::max(bv, f(q.x, q.y));
        };
        double bf = FACET_NO_CONTACT;
        const CVector ends[3][2] = {{a, b}, {b, c}, {c, a}};
        for (const auto& e : ends)
            bf = std::max(bf, curve([&](double s) { return e[0] + (e[1] - e[0]) * s; }));
        for (double r : circles)
            bf = std::max(bf, curve([&](double s) {
                          return CVector(x + r * std::cos(2 * PI * s), y + r * std::sin(2 * PI * s), 0);
                      }));
        const int N = 60;
        double bx = 0, by = 0, gf = FACET_NO_CONTACT;
        for (int i = 0; i <= N; ++i)
            for (int j = 0; i + j <= N; ++j) {
                const CVector p = a + (b - a) * (double(i) / N) + (c - a) * (double(j) / N);
                const double v = f(p.x, p.y);
                if (v > gf) {
                    gf = v;
                    bx = p.x;
                    by = p.y;
                }
            }
        for (double step = 0.05; step > 1e-10 && gf > FACET_NO_CONTACT; step /= 2)
            for (bool moved = true; moved;) {
                moved = false;
                for (int q = 0; q < 16; ++q) {
                    const double px = bx + step * std::cos(q * PI / 8), py = by + step * std::sin(q * PI / 8);
                    const double v = f(px, py);
                    if (v > gf + 1e-13) {
                        gf = v;
                        bx = px;
                        by = py;
                        moved = true;
                    }
                }
            }
        best = std::max({best, bf, gf});
    }
    return best;
}

}  // namespace

TEST(FacetContact, FlatEndCases)
{
    // Horizontal facet covering the axis: the facet's height, contact on the axis.
    auto g = One({-50, -50, 3}, {50, -50, 3}, {0, 50, 3});
    Drop d = DropAt(*Flat(10), *g, 1, 2);
    EXPECT_DOUBLE_EQ(d.P.z, 3);
    EXPECT_DOUBLE_EQ(d.C.x, 1);
    EXPECT_DOUBLE_EQ(d.C.y, 2);
    // A facet wholly inside the disc: its highest vertex, nothing else tested.
    auto small = One({0, 0, 1}, {1, 0, 4}, {0, 1, 2});
    d = DropAt(*Flat(10), *small, 0.2, 0.2);
    EXPECT_DOUBLE_EQ(d.P.z, 4);
    EXPECT_TRUE(d.C.IsEqual(CVector(1, 0, 4)));
    // An edge shorter than 0.0005 in XY crossing the rim gives no edge contact, and a rim
    // crossing within the tolerance beyond an edge's end is taken at that end: the steep
    // facet never lifts the tool above its own top.
    auto sliver = One({4.9999, 0, 0}, {5.0002, 0, 10}, {10, 5, 0});
    d = DropAt(*Flat(10), *sliver, 0, 0);
    EXPECT_LE(d.P.z, 10.0);
}

TEST(FacetContact, BallCases)
{
    const double R = 3;
    // Middle of an inclined facet: the offset plane's height at the axis minus R.
    const double slope = 0.5, cosA = 1 / std::sqrt(1 + slope * slope);
    auto g = One({-40, -40, -40 * slope}, {40, -40, 40 * slope}, {0, 40, 0});
    Drop d = DropAt(*Ball(2 * R), *g, 1, -5);
    EXPECT_NEAR(d.P.z, slope * 1 + R / cosA - R, 1e-9);
    // Just outside a corner (the corner is the facet's top): vz - (R - sqrt(R^2 - delta^2)).
    auto corner = One({0, 0, 5}, {-20, 0, 0}, {0, -20, 0});
    const double delta = 1.2;
    d = DropAt(*Ball(2 * R), *corner, delta / std::sqrt(2), delta / std::sqrt(2));
    EXPECT_NEAR(d.P.z, 5 - (R - std::sqrt(R * R - delta * delta)), 1e-9);
    EXPECT_TRUE(d.C.IsEqual(CVector(0, 0, 5)));
}

TEST(FacetContact, TorusWithoutCornerCutsAsFlat)
{
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> u(-6, 6);
    for (int k = 0; k < 200; ++k) {
        auto g = One({u(rng), u(rng), u(rng)}, {u(rng), u(rng), u(rng)}, {u(rng), u(rng), u(rng)});
        if (g->GetFacetCount() == 0)
            continue;
        const double x = u(rng) / 2, y = u(rng) / 2;
        const Drop a = DropAt(*Torus(8, 0.0004), *g, x, y), b = DropAt(*Flat(8), *g, x, y);
        EXPECT_EQ(a.P.z, b.P.z);
        EXPECT_TRUE(a.C.IsEqual(b.C));
    }
}

TEST(FacetContact, UpdateRules)
{
    // Rule A: a candidate less than 0.0005 above the current height does not replace it.
    auto g = One({-50, -50, 1.0003}, {50, -50, 1.0003}, {0, 50, 1.0003});
    Drop d = DropAt(*Flat(4), *g, 0, 0, 1.0);
    EXPECT_EQ(d.P.z, 1.0);
    d = DropAt(*Flat(4), *g, 0, 0, 0.999);
    EXPECT_DOUBLE_EQ(d.P.z, 1.0003);
    // Rule B (the ball's face): a candidate a little lower moves the contact, not the tool
    // down; inclined facets met from the highest down never sink it below the highest.
    std::vector<Triangle> steps;
    for (int i = 0; i < 6; ++i) {
        const double z = -0.0004 * i;
        steps.push_back({{-30, -30, -15 + z}, {30, -30, 15 + z}, {0, 30, z}});
    }
    auto stack = Store(steps);
    d = DropAt(*Ball(6), *stack, 0, 0);
    const double top = 3 * std::sqrt(1.25) - 3;
    EXPECT_NEAR(d.P.z, top, 1e-9);
    // The second plane (0.0004 lower) takes the contact; the others lie further below the
    // height kept.
    EXPECT_NEAR(d.C.z, DropAt(*Ball(6), *Store({steps[0]}), 0, 0).C.z - 0.0004, 1e-9);
}

// A ball started lower than a facet's own drop, by more than the tolerance, ends within the
// tolerance of that drop: no early test may leave out a candidate the facet holds. Facets
// small and large, flat to nearly vertical, under the axis and out at the ball's rim.
TEST(FacetContact, BallStartedBelowAFacetIsRaisedByIt)
{
    std::mt19937 rng(67);
    std::uniform_real_distribution<double> unit(0, 1), sign(-1, 1);
    const double R = 3;
    const auto tool = Ball(2 * R);
    int raised = 0;
    for (int k = 0; k < 3000; ++k) {
        const double size = 0.05 * std::pow(200.0, unit(rng)), steep = std::tan(1.55 * unit(rng));
        const double ox = sign(rng) * (R + size), oy = sign(rng) * (R + size), dir = 6.3 * unit(rng);
        auto corner = [&]() {
            const double px = ox + size * sign(rng), py = oy + size * sign(rng);
            return CVector(px, py, steep * (px * std::cos(dir) + py * std::sin(dir)) + 0.1 * size * sign(rng));
        };
        auto g = One(corner(), corner(), corner());
        if (g->GetFacetCount() == 0)
            continue;
        const double h0 = DropAt(*tool, *g, 0, 0).P.z;
        if (h0 <= FACET_NO_CONTACT)
            continue;
        for (double below : {0.0011, 0.002, 0.01, 0.3}) {
            const double z = DropAt(*tool, *g, 0, 0, h0 - below).P.z;
            EXPECT_GE(z, h0 - 0.0005 - 1e-9) << "facet " << k << " started " << below << " below";
            EXPECT_LE(z, h0 + 0.0005 + 1e-9) << "facet " << k << " started " << below << " below";
        }
        ++raised;
    }
    EXPECT_GT(raised, 1000);
}

TEST(FacetContact, ConeCases)
{
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> u(-5, 5);
    // Angle 0 and no corner: exactly a flat cutter of the tip diameter.
    for (int k = 0; k < 100; ++k) {
        auto g = One({u(rng), u(rng), u(rng)}, {u(rng), u(rng), u(rng)}, {u(rng), u(rng), u(rng)});
        const double x = u(rng) / 2, y = u(rng) / 2;
        EXPECT_EQ(DropAt(*Cone(6, 0, 0, 10), *g, x, y).P.z, DropAt(*Flat(6), *g, x, y).P.z);
    }
    // A V cutter above a ridge vertex: the flank touches it, vz - delta / tan A.
    const ToolPtr vp = VCutter(90, 10);
    const CTool& v = *vp;
    auto ridge = Store({{{0, 0, 4}, {-10, -10, 0}, {-10, 10, 0}}, {{0, 0, 4}, {-10, 10, 0}, {-10, -10, -1}}});
    const double delta = 1.5;
    Drop d = DropAt(v, *ridge, delta, 0);
    EXPECT_NEAR(d.P.z, 4 - delta / std::tan(45 * PI / 180), 1e-9);
    // A facet steeper than the flank: touched by the flank's top rim, plane height there
    // minus the cutting length. 60 degrees against a 30-degree flank (60 included).
    const ToolPtr v60p = VCutter(60, 5);
    const CTool& v60 = *v60p;
    const double re = 5 * std::tan(30 * PI / 180), s = std::tan(60 * PI / 180);
    auto steep = Store({{{-20, -20, -20 * s}, {20, -20, 20 * s}, {20, 20, 20 * s}}});
    d = DropWith(Facet_Contact_Cone_Flank, v60, *steep, 10, -5);
    EXPECT_NEAR(d.P.z, s * (10 + re) - 5, 1e-9);
    EXPECT_NEAR(DropAt(v60, *steep, 10, -5).P.z, s * (10 + re) - 5, 1e-9);
}

TEST(FacetContact, RoundedTipsRestOnAHorizontalFacet)
{
    auto g = One({-50, -50, 2}, {50, -50, 2}, {0, 50, 2});
    for (const ToolPtr& t : {Cone(0, 30, 1.0, 8), Cone(2, 30, 1.0, 8)}) {
        const Drop d = DropAt(*t, *g, 0.3, -0.4);
        EXPECT_NEAR(d.P.z, 2, 1e-9);
        EXPECT_GE(d.P.z, 2 - 1e-12);
    }
}

TEST(FacetContact, CentreDrill)
{
    // Body 10, 90 degrees included, pilot 2 up to 3.
    const ToolPtr tp = CentreDrill(10, 90, 2, 3);
    const CTool& t = *tp;
    // The pilot never touches: a vertical wall at radius 1.5 is met by the countersink only.
    auto wall = Store({{{1.5, -3, -20}, {1.5, 3, -20}, {1.5, 0, 10}}});
    Drop d = DropAt(t, *wall, 0, 0);
    EXPECT_NEAR(d.P.z, 10 - 3 - (1.5 - 1) / std::tan(45 * PI / 180), 1e-6);
}

// Closed forms on planes tilted 30 and 60 degrees, the tool wholly over the plane.
TEST(FacetContact, ClosedFormsOnTiltedPlanes)
{
    struct Case {
        const char* name;
        ToolPtr tool;
        std::function<double(double x, double s)> drop;  // s = slope
    };
    const double R = 3, rc = 1;
    const Case cases[] = {
        {"flat", Flat(6), [=](double x, double s) { return s * (x + R); }},
        {"ball", Ball(6), [=](double x, double s) { return s * x + R * std::sqrt(1 + s * s) - R; }},
        {"torus", Torus(6, rc),
         [=](double x, double s) { return s * (x + R - rc) + rc * std::sqrt(1 + s * s) - rc; }},
        // 90-degree V, flank 10 high: the apex on gentle planes, the top rim on steep ones.
        {"vee", VCutter(90, 10), [=](double x, double s) { return s < 1 ? s * x : s * (x + 10) - 10; }},
    };
    for (double deg : {30.0, 60.0}) {
        auto g = TiltedPlane(deg);
        const double s = std::tan(deg * PI / 180);
        for (const Case& c : cases) {
            double worst = 0;
            for (double x = -30; x <= 30; x += 2.37)
                for (double y = -30; y <= 30; y += 3.11)
                    worst = std::max(worst, std::fabs(DropAt(*c.tool, *g, x, y).P.z - c.drop(x, s)));
            EXPECT_LT(worst, 0.001) << c.name << " at " << deg;
        }
    }
}

// Random small meshes: every shape against the brute-force drop.
TEST(FacetContact, RandomMeshesAgainstBruteForce)
{
    const ToolPtr tools[] = {Flat(4),           Ball(4),          Torus(5, 1),         VCutter(90, 4),
                           VCutter(60, 3),    Cone(1.5, 20, 0, 4), Cone(0, 25, 0.8, 4), Cone(1.2, 25, 0.6, 4),
                           CentreDrill(5, 90, 1.2, 1.5)};
    std::mt19937 rng(2024);
    std::uniform_real_distribution<double> pos(-3, 3), hz(-1.5, 1.5), ax(-2, 2);
    int checked = 0;
    for (int m = 0; m < 12; ++m) {
        std::vector<Triangle> tris;
        for (int k = 0; k < 4; ++k)
            tris.push_back({{pos(rng), pos(rng), hz(rng)}, {pos(rng), pos(rng), hz(rng)}, {pos(rng), pos(rng), hz(rng)}});
        auto g = Store(tris);
        for (const ToolPtr& tp : tools) {
            const CTool& tool = *tp;
            for (int s = 0; s < 6; ++s) {
                const double x = ax(rng), y = ax(rng);
                const double got = DropAt(tool, *g, x, y).P.z, ref = BruteDrop(tool, *g, x, y);
                if (ref <= FACET_NO_CONTACT) {
                    EXPECT_LE(got, FACET_NO_CONTACT + 1);
                    continue;
                }
                ++checked;
                EXPECT_GE(got, ref - 0.001) << "type " << tool.type << " family " << tool.Family << " at " << x
                                            << " " << y << " mesh " << m;
                EXPECT_LE(got, ref + 0.001) << "tool " << (&tp - tools) << " type " << tool.type << " family " << tool.Family << " at " << x
                                            << " " << y << " mesh " << m;
            }
        }
    }
    EXPECT_GT(checked, 300);
}
