// The links and the pass ends of the facet sweep, judged by references that share nothing with
// the sweep: GEOS for what a link passes over, closed forms for the ball's distance to the
// facets and for the dome. Facet models are machined as the program machines them (a model
// operation and its machining of strategy 11 computing its own path), over generated scenes
// of boxes turned about Z, domes, spikes, thin walls, plates and plates with holes, with
// every tool shape, pass direction and sweep angle.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "FacetSweepRig.h"
#include "GeosJudge.h"
#include "cad_io/FacetGroup.h"
#include "geometry/FacetGeometry.h"
#include "geometry/Matrix44.h"
#include "geometry/Polyline_type.h"
#include "geometry/Segment_type.h"
#include "shapes/ModelStl.h"
#include "shapes/ProfilsPSheet.h"

using namespace facet_meshes;
using namespace milling_fixture;

namespace sweep_links {

const double PI = 3.14159265358979323846;

// A box of height h over [0, w] x [0, d], turned about Z by a (radians) and moved to (x, y),
// standing on z0: its top and its four walls.
std::vector<Triangle> TurnedBox(double x, double y, double w, double d, double z0, double h, double a)
{
    auto at = [&](double u, double v, double z) {
        return CVector(x + u * std::cos(a) - v * std::sin(a), y + u * std::sin(a) + v * std::cos(a), z);
    };
    const double t = z0 + h;
    const CVector p[4] = {at(0, 0, z0), at(w, 0, z0), at(w, d, z0), at(0, d, z0)};
    const CVector q[4] = {at(0, 0, t), at(w, 0, t), at(w, d, t), at(0, d, t)};
    std::vector<Triangle> tris = {{q[0], q[1], q[2]}, {q[0], q[2], q[3]}};
    for (int i = 0; i < 4; ++i) {
        const int j = (i + 1) % 4;
        tris.push_back({p[i], p[j], q[j]});
        tris.push_back({p[i], q[j], q[i]});
    }
    return tris;
}

// A flat square plate (its top only) of side s at height z, turned by a, with a square hole
// of side hole in its middle (none for 0).
std::vector<Triangle> Plate(double x, double y, double s, double z, double a, double hole)
{
    auto at = [&](double u, double v) {
        return CVector(x + u * std::cos(a) - v * std::sin(a), y + u * std::sin(a) + v * std::cos(a), z);
    };
    if (hole <= 0.0)
        return {{at(0, 0), at(s, 0), at(s, s)}, {at(0, 0), at(s, s), at(0, s)}};
    const double m = (s - hole) / 2.0, n = m + hole;
    const double u[4] = {0, m, n, s};
    std::vector<Triangle> tris;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            if (i == 1 && j == 1)
                continue;
            tris.push_back({at(u[i], u[j]), at(u[i + 1], u[j]), at(u[i + 1], u[j + 1])});
            tris.push_back({at(u[i], u[j]), at(u[i + 1], u[j + 1]), at(u[i], u[j + 1])});
        }
    return tris;
}

std::vector<Triangle> Moved(std::vector<Triangle> tris, const CVector& by, double scale = 1.0)
{
    for (Triangle& t : tris)
        for (CVector* v : {&t.a, &t.b, &t.c})
            *v = CVector(v->x * scale + by.x, v->y * scale + by.y, v->z * scale + by.z);
    return tris;
}

// The closest point of the triangle abc to p (by the regions of the triangle's plane).
CVector ClosestOnTriangle(const CVector& p, const CVector& a, const CVector& b, const CVector& c)
{
    const CVector ab = b - a, ac = c - a, ap = p - a;
    const double d1 = ab.Dot(ap), d2 = ac.Dot(ap);
    if (d1 <= 0 && d2 <= 0)
        return a;
    const CVector bp = p - b;
    const double d3 = ab.Dot(bp), d4 = ac.Dot(bp);
    if (d3 >= 0 && d4 <= d3)
        return b;
    const double vc = d1 * d4 - d3 * d2;
    if (vc <= 0 && d1 >= 0 && d3 <= 0)
        return a + ab * (d1 / (d1 - d3));
    const CVector cp = p - c;
    const double d5 = ab.Dot(cp), d6 = ac.Dot(cp);
    if (d6 >= 0 && d5 <= d6)
        return c;
    const double vb = d5 * d2 - d1 * d6;
    if (vb <= 0 && d2 >= 0 && d6 <= 0)
        return a + ac * (d2 / (d2 - d6));
    const double va = d3 * d6 - d5 * d4;
    if (va <= 0 && (d4 - d3) >= 0 && (d5 - d6) >= 0)
        return b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)));
    const double den = 1.0 / (va + vb + vc);
    return a + ab * (vb * den) + ac * (vc * den);
}

// The triangle seen from above, for GEOS: a polygon, or the segment of a wall.
geos_judge::Geom Footprint(const Triangle& t)
{
    const double area = (t.b.x - t.a.x) * (t.c.y - t.a.y) - (t.b.y - t.a.y) * (t.c.x - t.a.x);
    if (std::fabs(area) > 1e-9)
        return geos_judge::Ring({t.a, t.b, t.c});
    std::vector<CVector> v = {t.a, t.b, t.c};
    std::sort(v.begin(), v.end(), [](const CVector& p, const CVector& q) { return p.x < q.x || (p.x == q.x && p.y < q.y); });
    return geos_judge::Line({v.front(), v.back()});
}

struct Footprints {
    std::vector<Triangle> tris;
    std::vector<geos_judge::Geom> prints;
    explicit Footprints(const std::vector<Triangle>& t) : tris(t)
    {
        for (const Triangle& k : tris)
            prints.push_back(Footprint(k));
    }
    // The highest vertex of the triangles under the band that a tool of the reach sweeps from
    // a to b, its ends cut square (seen from above); -inf for none. Beyond the ends the tool
    // at a and at b stands on the passes, and the band's tool runs farther from what lies
    // there than the end's own tool.
    double TopUnder(const CVector& a, const CVector& b, double reach) const
    {
        const geos_judge::Geom line = geos_judge::Line({a, b});
        const geos_judge::Geom band(GEOSBufferWithStyle_r(geos_judge::Ctx(), line.get(), reach, 8, GEOSBUF_CAP_FLAT,
                                                          GEOSBUF_JOIN_ROUND, 5.0));
        double top = -INFINITY;
        for (size_t i = 0; i < tris.size(); ++i)
            if (GEOSIntersects_r(geos_judge::Ctx(), band.get(), prints[i].get()) == 1)
                top = std::max({top, tris[i].a.z, tris[i].b.z, tris[i].c.z});
        return top;
    }
};

// A facet model operation of the rig's document, machined by strategy 11 with the rig's tool;
// the document owns both.
struct Machined {
    CModelStl* model;
    COneUsinage* machining;
    CCycles_fraisage* cycle;
};

Machined NewModel(facet_sweep_rig::Rig& rig, const std::vector<Triangle>& tris)
{
    auto* model = new CModelStl(new CProfils_PSheet(nullptr, CString("**3**")), 3);
    model->SetFacets(Store(tris).release());
    rig.doc.Add(model);
    auto* def = new CDefUsi;
    auto* cycle = new CCycles_fraisage(nullptr, CCycles_fraisage::CONTEXT_POCKET, nullptr, 0, 0);
    def->SetCycle(cycle);
    def->CreateStrategies(CStrategies::MODE_MILLING);
    cycle->strategy = 11;
    cycle->plunge_z = 2;
    cycle->tolerance.SetValue(0.1);
    cycle->overlap = "50%";
    def->tool_index = rig.definition->tool_index;
    model->GetDefUsiList()->AddTail(def);
    COneUsinage* m = model->NewMachining(def, 1);
    rig.doc.Add(m);
    return {model, m, cycle};
}

// Takes the model and its machining out of the document (its list and its machining order)
// and deletes them.
void Forget(facet_sweep_rig::Rig& rig, const Machined& m)
{
    for (COneUsinage* o : {m.machining, static_cast<COneUsinage*>(m.model)})
        for (CUsinageList* list : {&rig.doc.usinages, &rig.doc.order})
            if (POSITION pos = list->Find(o))
                list->RemoveAt(pos);
    delete m.machining;
    delete m.model;
}

void Compute(const Machined& m)
{
    m.machining->ClearToolpath();
    m.machining->ComputeToolpath();
}

std::vector<CPolyline_type*> Passes(const CGraphicElemList& path)
{
    std::vector<CPolyline_type*> v;
    for (POSITION pos = path.GetHeadPosition(); pos;) {
        CGraphicElem* e = path.GetNext(pos);
        if (e->GetType() == 4)
            v.push_back(static_cast<CPolyline_type*>(e));
    }
    return v;
}

std::vector<CSegment_type*> Links(const CGraphicElemList& path)
{
    std::vector<CSegment_type*> v;
    for (POSITION pos = path.GetHeadPosition(); pos;) {
        CGraphicElem* e = path.GetNext(pos);
        if (e->GetType() == 2)
            v.push_back(static_cast<CSegment_type*>(e));
    }
    return v;
}

double Floor(const std::vector<Triangle>& tris)
{
    double z = INFINITY;
    for (const Triangle& t : tris)
        z = std::min({z, t.a.z, t.b.z, t.c.z});
    return z;
}

// What the links of a path do wrong: a move across that runs lower than the top of what the
// tool passes over, a move up or down that does not stand on a pass's end. crossing counts
// the moves across that had to rise above both passes they join to clear the model.
struct LinkFaults {
    std::vector<std::string> faults;
    int across = 0, crossing = 0;
    std::vector<double> tops;  // of what each move across passes over
};

LinkFaults JudgeLinks(const CGraphicElemList& path, const Footprints& model, double reach)
{
    LinkFaults r;
    std::vector<CVector> ends;
    for (CPolyline_type* p : Passes(path)) {
        ends.push_back(p->GetPoint(0));
        ends.push_back(p->GetPoint(p->GetCount() - 1));
    }
    // The end of the pass before each element and the start of the pass after it.
    std::vector<CGraphicElem*> elems;
    for (POSITION pos = path.GetHeadPosition(); pos;)
        elems.push_back(path.GetNext(pos));
    std::vector<double> before(elems.size(), -INFINITY), after(elems.size(), -INFINITY);
    for (size_t i = 0, j = elems.size(); i < elems.size(); ++i, --j) {
        if (i > 0)
            before[i] = elems[i - 1]->GetType() == 4
                            ? static_cast<CPolyline_type*>(elems[i - 1])->GetPoint(static_cast<CPolyline_type*>(elems[i - 1])->GetCount() - 1).z
                            : before[i - 1];
        if (j < elems.size())
            after[j - 1] = elems[j]->GetType() == 4 ? static_cast<CPolyline_type*>(elems[j])->GetPoint(0).z : after[j];
    }
    for (size_t i = 0; i < elems.size(); ++i) {
        if (elems[i]->GetType() != 2)
            continue;
        auto* s = static_cast<CSegment_type*>(elems[i]);
        const CVector a = Elem_StartPoint(*s), b = Elem_EndPoint(*s);
        char text[200];
        if (a.DistXY(b) < 1e-9) {
            const CVector& low = a.z < b.z ? a : b;
            bool stands = false;
            for (const CVector& e : ends)
                stands |= e.DistXY(low) < 1e-6 && low.z >= e.z - 1e-6;
            if (!stands) {
                std::snprintf(text, sizeof text, "a vertical move down to (%.4f %.4f %.4f) off the passes' ends", low.x,
                              low.y, low.z);
                r.faults.push_back(text);
            }
            continue;
        }
        ++r.across;
        const double top = model.TopUnder(a, b, reach);
        r.tops.push_back(top);
        if (top > std::max(before[i], after[i]) + 1e-6)
            ++r.crossing;
        if (std::min(a.z, b.z) < top - 1e-6) {
            std::snprintf(text, sizeof text, "the move (%.3f %.3f %.3f)-(%.3f %.3f %.3f) runs %.3f below the top %.3f under it",
                          a.x, a.y, a.z, b.x, b.y, b.z, top - std::min(a.z, b.z), top);
            r.faults.push_back(text);
        }
    }
    return r;
}

struct SweepTool {
    const char* name;
    ToolPtr tool;
    double reach;  // the widest radius of the tool up to its cutting length
    bool ball;
};

struct SweepLinks : ::testing::Test, facet_sweep_rig::Rig {};

}  // namespace sweep_links

using namespace sweep_links;

// The band test of a facet against a link, against GEOS's distance between the rectangle and
// the triangle seen from above (clear cases only: touching within the tolerance may go either
// way): random triangles (walls seen edge-on among them) and bands of every width, zero and
// zero length included.
TEST(FacetLinkBand, TheBandMeetsWhatGeosSaysItMeets)
{
    std::mt19937 rng(123);
    std::uniform_real_distribution<double> u(-10.0, 10.0), w(0.0, 3.0);
    int met = 0, missed = 0;
    for (int k = 0; k < 20000; ++k) {
        CVector a(u(rng), u(rng), u(rng)), b(u(rng), u(rng), u(rng)), c(u(rng), u(rng), u(rng));
        if (k % 7 == 0)  // a wall: seen from above, a segment
            c = a + (b - a) * 0.3 + CVector(0, 0, 5);
        const CVector s(u(rng), u(rng), 0), e = k % 11 == 0 ? s : CVector(u(rng), u(rng), 0);
        const double hw = k % 5 == 0 ? 0.0 : w(rng);
        // The band as GEOS sees it: the rectangle, its segment, or its point.
        geos_judge::Geom band;
        if (s.DistXY(e) < 1e-9) {
            band = geos_judge::Buffer(geos_judge::Line({s}), hw, 1);
            if (hw == 0.0)
                band = geos_judge::Line({s});
        } else if (hw == 0.0) {
            band = geos_judge::Line({s, e});
        } else {
            const CVector d = (e - s) * (1.0 / s.DistXY(e)), n(-d.y * hw, d.x * hw, 0);
            band = geos_judge::Ring({s + n, e + n, e - n, s - n});
        }
        if (s.DistXY(e) < 1e-9 && hw > 0.0) {  // a square of the half-width about the point
            band = geos_judge::Ring({s + CVector(hw, hw, 0), s + CVector(-hw, hw, 0), s + CVector(-hw, -hw, 0),
                                     s + CVector(hw, -hw, 0)});
        }
        const geos_judge::Geom tri = Footprint({a, b, c});
        double dist = 0.0;
        ASSERT_EQ(GEOSDistance_r(geos_judge::Ctx(), band.get(), tri.get(), &dist), 1);
        const bool meets = TriangleMeetsBandXY(a, b, c, s, e, hw, 0.0005);
        if (dist == 0.0) {
            EXPECT_TRUE(meets) << k;
            ++met;
        } else if (dist > 0.002) {
            EXPECT_FALSE(meets) << k << " " << dist;
            ++missed;
        }
    }
    EXPECT_GT(met, 2000);
    EXPECT_GT(missed, 2000);
}

// A facet group answers for the band over any of its facets, in its own frame or carried by a
// matrix, with the top of its vertices so carried.
TEST(FacetLinkBand, AGroupMeetsTheBandOverAnyFacet)
{
    auto g = Store(Join(TurnedBox(0, 0, 10, 10, 0, 5, 0), TurnedBox(30, 0, 2, 2, 0, 20, 0)));
    double top = 0;
    EXPECT_TRUE(g->MeetsBandXY(CVector(-5, 5, 0), CVector(15, 5, 0), 0.0));
    EXPECT_TRUE(g->MeetsBandXY(CVector(-5, 12, 0), CVector(15, 12, 0), 2.5));
    EXPECT_FALSE(g->MeetsBandXY(CVector(-5, 12, 0), CVector(15, 12, 0), 1.5));
    // Only the tall box lies under the band at y = 1: the top is the model's, 20.
    EXPECT_TRUE(g->MeetsBandXY(CVector(20, 1, -50), CVector(40, 1, -50), 0.0, nullptr, &top));
    EXPECT_DOUBLE_EQ(top, 20.0);
    // Carried 100 along X and 7 up: the band must follow.
    CMatrix44 m;
    m(3, 0) = 100;
    m(3, 2) = 7;
    EXPECT_FALSE(g->MeetsBandXY(CVector(-5, 5, 0), CVector(15, 5, 0), 0.0, &m, &top));
    EXPECT_TRUE(g->MeetsBandXY(CVector(95, 5, 0), CVector(115, 5, 0), 0.0, &m, &top));
    EXPECT_DOUBLE_EQ(top, 27.0);
}

// The dome of the dome road test with the D6 ball mill as it comes (one way, the tolerance
// 0.1, half the diameter between passes): every link across goes over the dome, every pass
// point keeps the ball on or above the analytic dome and above its floor, and the passes stop
// at the ring's edge.
TEST_F(SweepLinks, TheDomeIsSweptAndCrossedAboveIt)
{
    const std::vector<Triangle> dome = DomeOnRing(30, 45, 64, 24);
    ASSERT_EQ(dome.size(), 3136u);
    const Machined m = NewModel(*this, dome);
    m.cycle->sens = 0;
    Compute(m);
    const std::vector<CPolyline_type*> passes = Passes(*m.machining->path);
    ASSERT_EQ(passes.size(), 31u);
    const LinkFaults links = JudgeLinks(*m.machining->path, Footprints(dome), 3.0);
    for (const std::string& f : links.faults)
        ADD_FAILURE() << f;
    // One way: every link runs back across, over the dome's foot at least; 22 of them over
    // more of the dome than the approach height 2 (those went through it at that height).
    EXPECT_EQ(links.across, 30);
    EXPECT_EQ(links.crossing, 30);
    EXPECT_EQ(std::count_if(links.tops.begin(), links.tops.end(), [](double t) { return t > 2.0; }), 22);
    // The analytic dome: the hemisphere R30 and the ring out to 45. The ball's centre stays
    // the radius from it, within the facets' sag (0.064); the tip above the floor; the axis
    // within the sag of the ring's edge.
    auto distance = [](const CVector& c) {
        const double rho = std::hypot(c.x, c.y);
        const double sphere = c.z >= 0 ? std::fabs(std::hypot(rho, c.z) - 30) : std::hypot(rho - 30, c.z);
        const double ring = rho < 30 ? std::hypot(30 - rho, c.z) : rho <= 45 ? std::fabs(c.z) : std::hypot(rho - 45, c.z);
        return std::min(sphere, ring);
    };
    double worst = 0, outmost = 0;
    for (CPolyline_type* p : passes)
        for (UINT i = 0; i < p->GetCount(); ++i) {
            const CVector q = p->GetPoint(i);
            worst = std::max(worst, 3.0 - distance(q + CVector(0, 0, 3)));
            EXPECT_GE(q.z, -0.0005) << q.x << " " << q.y;
            outmost = std::max(outmost, std::hypot(q.x, q.y));
        }
    EXPECT_LT(worst, 0.065);
    EXPECT_LT(outmost, 45.06);
    EXPECT_GT(outmost, 44.9);

    // Back and forth: each link joins the ends of neighbouring passes on one side, no longer
    // than the ring's edge between them, and still clears what the ball passes over there.
    m.cycle->sens = 2;
    Compute(m);
    const LinkFaults shorter = JudgeLinks(*m.machining->path, Footprints(dome), 3.0);
    for (const std::string& f : shorter.faults)
        ADD_FAILURE() << f;
    EXPECT_EQ(shorter.across, 30);
    for (CSegment_type* s : Links(*m.machining->path))
        EXPECT_LT(Elem_StartPoint(*s).DistXY(Elem_EndPoint(*s)), 16.0);
}

// Generated scenes: every link across runs above the top of what the tool passes over (GEOS),
// every move up or down stands on a pass's end, every pass point stays above the model's
// floor, and a ball's pass points keep its radius from every facet (closed form).
TEST_F(SweepLinks, GeneratedScenesAreLinkedAboveWhatStandsBetweenThePasses)
{
    const SweepTool tools[] = {
        {"ball 6", Ball(6), 3.0, true},
        {"flat 4", Flat(4), 2.0, false},
        {"torus 8 r1", Torus(8, 1), 4.0, false},
        {"V 90 up to 6", VCutter(90, 6), 6.0, false},
    };
    std::mt19937 rng(2024);
    auto real = [&](double a, double b) { return std::uniform_real_distribution<double>(a, b)(rng); };
    int crossing = 0, scenes = 0;
    for (int k = 0; k < 24; ++k) {
        // One to three bodies in 60 x 60, on floors of their own.
        std::vector<Triangle> tris;
        std::string what;
        const int bodies = 1 + k % 3;
        for (int b = 0; b < bodies; ++b) {
            const double x = real(0, 45), y = real(0, 45), z0 = real(-2, 2), a = real(0, PI);
            switch ((k + b) % 6) {
            case 0:
                tris = Join(tris, TurnedBox(x, y, real(3, 15), real(3, 15), z0, real(1, 25), a));
                what += " box";
                break;
            case 1: {
                auto dome = DomeOnRing(real(4, 12), 0, 24, 8);
                dome.resize(dome.size() - 48);  // without its ring of width 0
                tris = Join(tris, Moved(dome, CVector(x, y, z0)));
                what += " dome";
                break;
            }
            case 2:
                tris = Join(tris, Moved(DomeOnRing(real(4, 8), real(9, 14), 32, 8), CVector(x, y, z0)));
                what += " dome on a ring";
                break;
            case 3: {
                const double h = real(5, 20);
                tris = Join(tris, {{CVector(x, y, z0), CVector(x + 4, y, z0), CVector(x + 2, y + 2, z0 + h)},
                                   {CVector(x + 4, y, z0), CVector(x + 4, y + 4, z0), CVector(x + 2, y + 2, z0 + h)},
                                   {CVector(x + 4, y + 4, z0), CVector(x, y + 4, z0), CVector(x + 2, y + 2, z0 + h)},
                                   {CVector(x, y + 4, z0), CVector(x, y, z0), CVector(x + 2, y + 2, z0 + h)}});
                what += " spike";
                break;
            }
            case 4:
                tris = Join(tris, TurnedBox(x, y, real(10, 20), 0.05, z0, real(5, 20), a));
                what += " thin wall";
                break;
            default:
                tris = Join(tris, Plate(x, y, real(10, 20), z0, a, b % 2 ? real(3, 6) : 0.0));
                what += b % 2 ? " plate with a hole" : " plate";
                break;
            }
        }
        const SweepTool& t = tools[k % 4];
        const int sens = (k / 4) % 3;
        const double angle = std::vector<double>{0, 30, 45, 90, 137, 200}[static_cast<size_t>(k % 6)];
        SCOPED_TRACE("scene " + std::to_string(k) + ":" + what + ", " + t.name + ", sens " + std::to_string(sens)
                     + ", angle " + std::to_string(angle));
        SetTool(*t.tool);
        const Machined m = NewModel(*this, tris);
        m.cycle->sens = sens;
        m.cycle->contour_number = angle;
        m.cycle->overlap = "-" + std::to_string(real(1.0, 4.0));
        Compute(m);
        const std::vector<CPolyline_type*> passes = Passes(*m.machining->path);
        ASSERT_FALSE(passes.empty());
        const Footprints model(tris);
        const LinkFaults links = JudgeLinks(*m.machining->path, model, t.reach);
        for (size_t i = 0; i < links.faults.size() && i < 5; ++i)
            ADD_FAILURE() << links.faults[i];
        EXPECT_TRUE(links.faults.empty()) << links.faults.size() << " faults";
        crossing += links.crossing;
        const double floor = Floor(tris);
        int below = 0, gouges = 0;
        for (CPolyline_type* p : passes)
            for (UINT i = 0; i < p->GetCount(); ++i) {
                const CVector q = p->GetPoint(i);
                below += q.z < floor - 0.0005 - 1e-9;
                if (!t.ball)
                    continue;
                const CVector c = q + CVector(0, 0, 3);
                for (const Triangle& f : tris)
                    if (c.Dist(ClosestOnTriangle(c, f.a, f.b, f.c)) < 3.0 - 0.001) {
                        ++gouges;
                        break;
                    }
            }
        EXPECT_EQ(below, 0) << "pass points below the floor " << floor;
        EXPECT_EQ(gouges, 0) << "pass points where the ball cuts into a facet";
        ++scenes;
        Forget(*this, m);
    }
    EXPECT_EQ(scenes, 24);
    // The scenes put models between passes: many links had to rise over them.
    EXPECT_GT(crossing, 100);
}

// The ends of the passes over a plate's edge turned against the passes: a ball or a torus
// beyond the edge would hang below the plate, the model's floor; the passes stop where the
// tool comes up to it, at the edge. Over a hole through the plate the tool stays at the floor.
TEST_F(SweepLinks, PassesStopAtTheEdgeAboveTheFloor)
{
    struct Case {
        const char* tool;
        ToolPtr shape;
        double turn;  // degrees
        double hole;
        double core;  // the flat core's radius: how far it rests beyond the edge
    } cases[] = {
        {"ball", Ball(6), 0, 0, 0}, {"ball", Ball(6), 10, 0, 0}, {"ball", Ball(6), 37, 8, 0},
        {"ball", Ball(6), 80, 0, 0}, {"torus", Torus(8, 2), 25, 0, 2}, {"torus", Torus(8, 2), 63, 6, 2},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.tool) + " turn " + std::to_string(k.turn) + " hole " + std::to_string(k.hole));
        SetTool(*k.shape);
        const double a = k.turn * PI / 180.0;
        const std::vector<Triangle> plate = Plate(0, 0, 30, 4, a, k.hole);
        const Machined m = NewModel(*this, plate);
        m.cycle->overlap = "-1.3";
        Compute(m);
        const std::vector<CPolyline_type*> passes = Passes(*m.machining->path);
        ASSERT_GT(passes.size(), 10u);
        // The distance from the plate's outline, seen from above, in the plate's own axes.
        auto fromEdge = [&](const CVector& p) {
            const double u = p.x * std::cos(a) + p.y * std::sin(a), v = -p.x * std::sin(a) + p.y * std::cos(a);
            const double du = std::max(-u, u - 30), dv = std::max(-v, v - 30);
            return du > 0 && dv > 0 ? std::hypot(du, dv) : std::max(du, dv);
        };
        for (CPolyline_type* p : passes) {
            for (UINT i = 0; i < p->GetCount(); ++i)
                ASSERT_GE(p->GetPoint(i).z, 4.0 - 0.0005) << p->GetPoint(i).x << " " << p->GetPoint(i).y;
            for (const CVector& end : {p->GetPoint(0), p->GetPoint(p->GetCount() - 1)}) {
                EXPECT_LT(fromEdge(end), k.core + 0.1) << end.x << " " << end.y;
                EXPECT_GT(fromEdge(end), -0.25) << end.x << " " << end.y;
            }
        }
        Forget(*this, m);
    }
}
