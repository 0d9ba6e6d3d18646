#include "milling/FacetSweep.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <cstdio>
#include <cstring>
#include <memory>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "cad_io/FacetGroup.h"
#include "geometry/ActiveView.h"
#include "geometry/Chains.h"
#include "geometry/Matrix44.h"
#include "geometry/Polyline_type.h"
#include "geometry/ProgressSink.h"
#include "geometry/Segment_type.h"
#include "milling/FacetTree.h"
#include "milling/PathContext.h"
#include "milling/PathLink.h"
#include "milling/PathList.h"
#include "milling/PathRecords.h"
#include "operations/OneUsinage.h"
#include "shapes/GravuresImages.h"
#include "shapes/ShapePages.h"
#include "tools/Cycles_fraisage.h"
#include "tools/Tool.h"

namespace {

constexpr double TOL = 0.0005;
constexpr double FAR = 999999999999.0;
constexpr double PI = 3.14159265358979323846;
// The smallest sample step along a pass (millimetres): for a facet model, and for an image
// relief whose pixels are coarser than the model's facets need.
constexpr double MIN_STEP = 0.01;
constexpr double MIN_STEP_RELIEF = 0.1;

long long g_Drops = 0;

bool HasContact(const CFacetSample& s) { return std::fabs(s.position.z - FACET_NO_CONTACT) >= TOL; }

// The highest the tool can stand on a facet's whole plane at (x, y): the plane's height
// a + b x + c y at the axis plus the most that the plane's slope rises over the profile
// (k, from the tool's profile; infinite for a plane too steep to bound). The most is reached
// at a radius between rhoLo and rhoHi: a facet that lies wholly beyond it from the axis, or
// wholly within it, reaches its most at its nearest or farthest distance d, the plane's slope
// sigma times d less the profile there.
struct CPlaneBound {
    double a, b, c, k;
    double sigma, rhoLo, rhoHi;
};

// Upper bounds of max over rho of (slope rho - g(rho)) for the tool's profile g, by the
// slope's angle: for a profile that never falls, the value between two samples exceeds the
// lower sample's by at most slope times their spacing. The maximum over the samples lies on
// their lower convex hull, and its place there moves outwards as the slope grows.
class CSlopeTable {
public:
    CSlopeTable(const CTool& tool, double reach)
    {
        const double dr = reach / RADII;
        std::vector<double> g(RADII + 1, 0.0);
        for (int i = 0; i <= RADII; ++i)
            if (!Facet_Profile_Height(tool, std::min(i * dr, reach), &g[static_cast<size_t>(i)]))
                g[static_cast<size_t>(i)] = i > 0 ? g[static_cast<size_t>(i - 1)] : 0.0;
        std::vector<int> hull;
        for (int i = 0; i <= RADII; ++i) {
            while (hull.size() >= 2) {
                const int a = hull[hull.size() - 2], b = hull.back();
                // b lies on or above the chord from a to i.
                if ((g[static_cast<size_t>(b)] - g[static_cast<size_t>(a)]) * (i - a)
                    >= (g[static_cast<size_t>(i)] - g[static_cast<size_t>(a)]) * (b - a))
                    hull.pop_back();
                else
                    break;
            }
            hull.push_back(i);
        }
        m_K.resize(ANGLES + 1);
        m_Arg.resize(ANGLES + 1);
        size_t h = 0;
        auto value = [&](double sigma, size_t k) {
            const int i = hull[k];
            return sigma * i * dr - g[static_cast<size_t>(i)];
        };
        for (int a = 0; a <= ANGLES; ++a) {
            const double sigma = std::tan(MaxAngle() * a / ANGLES);
            while (h + 1 < hull.size() && value(sigma, h + 1) >= value(sigma, h))
                ++h;
            m_K[static_cast<size_t>(a)] = value(sigma, h) + sigma * dr;
            m_Arg[static_cast<size_t>(a)] = hull[h] * dr;
        }
        // The hull (below the profile, convex and rising) at coarser radii.
        m_Dr = dr;
        m_Reach = reach;
        m_HullScale = reach > 0.0 ? HULL_STEPS / reach : 0.0;
        m_Hull.resize(HULL_STEPS + 1);
        size_t k = 0;
        for (int j = 0; j <= HULL_STEPS; ++j) {
            const double i = static_cast<double>(j) * RADII / HULL_STEPS;
            while (k + 1 < hull.size() && hull[k + 1] <= i)
                ++k;
            const int i0 = hull[k], i1 = k + 1 < hull.size() ? hull[k + 1] : hull[k];
            const double g0 = g[static_cast<size_t>(i0)], g1 = g[static_cast<size_t>(i1)];
            m_Hull[static_cast<size_t>(j)] = i1 > i0 ? g0 + (g1 - g0) * (i - i0) / (i1 - i0) : g0;
        }
    }
    // The plane bound of a plane of the slope: k, and the radii between which the most lies
    // (the place of the most moves outwards as the slope grows; the sample's spacing on the
    // outer side). A plane too steep to bound has none.
    void Bound(double sigma, CPlaneBound& b) const
    {
        const double a = std::atan(sigma) / MaxAngle() * ANGLES;
        b.sigma = sigma;
        if (!(a < ANGLES)) {
            b.k = FAR;
            b.rhoLo = -1.0;
            b.rhoHi = FAR;
            return;
        }
        const size_t hi = static_cast<size_t>(std::ceil(a)), lo = static_cast<size_t>(std::floor(a));
        b.k = m_K[hi];
        b.rhoLo = m_Arg[lo];
        b.rhoHi = m_Arg[hi] + m_Dr;
    }
    // The most that a plane of slope sigma rises over the profile at the distance d (within
    // the reach), where the facet's distances all lie on one side of the place of the most:
    // the samples' spacing and the routines' tolerance beyond the reach included.
    double At(double sigma, double d) const
    {
        return sigma * (d + m_Dr + TOL) - m_Hull[static_cast<size_t>(d * m_HullScale)];
    }
    double Reach() const { return m_Reach; }
private:
    static constexpr int RADII = 65536;
    static constexpr int ANGLES = 65536;
    static constexpr int HULL_STEPS = 4096;
    static double MaxAngle() { return 89.0 * PI / 180.0; }
    std::vector<double> m_K, m_Arg, m_Hull;
    double m_Dr = 0.0, m_Reach = 0.0, m_HullScale = 0.0;
};

// The least height of the tool's profile above its tip at a horizontal distance from the
// axis, asked by the square of the distance: the profile never falls, so the value at the
// grid point below holds for the distance and beyond (the profile's end beyond the reach).
// Profiles that rise from the axis like a parabola (flat, ball, torus) are tabled by the
// square of the distance, those of straight flanks (cones, centre drills) by the distance.
class CLiftTable {
public:
    CLiftTable(const CTool& tool, double reach, bool byDistance)
        : m_ByDistance(byDistance), m_Steps(byDistance ? 16384 : 4096)
    {
        m_Scale = reach > 0.0 ? m_Steps / (byDistance ? reach : reach * reach) : 0.0;
        m_Lift.resize(static_cast<size_t>(m_Steps) + 1);
        for (int i = 0; i <= m_Steps; ++i) {
            const double f = static_cast<double>(i) / m_Steps;
            double h = 0.0;
            if (!Facet_Profile_Height(tool, std::min(reach * (byDistance ? f : std::sqrt(f)), reach), &h))
                h = i > 0 ? m_Lift[static_cast<size_t>(i - 1)] : 0.0;
            m_Lift[static_cast<size_t>(i)] = h;
        }
    }
    double AtLeast(double d2) const
    {
        const double i = (m_ByDistance ? std::sqrt(d2) : d2) * m_Scale;
        return m_Lift[i < m_Steps ? static_cast<size_t>(i) : static_cast<size_t>(m_Steps)];
    }

private:
    bool m_ByDistance;
    int m_Steps;
    double m_Scale = 0.0;
    std::vector<double> m_Lift;
};

// What the drops of a sweep test: the facet index, with each facet's triangle and plane
// bound by its place in the working copy. Outside a sweep a drop tests the candidates it is
// given with the tool's routine.
struct CDropIndex {
    const CFacetTree* index = nullptr;
    const CFacet* first = nullptr;
    const CFacetTriangle* triangles = nullptr;
    const CPlaneBound* planes = nullptr;
    const CFacetDropTool* tool = nullptr;
    const CLiftTable* lift = nullptr;
    const CSlopeTable* slopes = nullptr;
    double reach2 = 0.0;  // squared reach of the routine within the index
    // A sharp cone's bound by node (CConeNodeBounds); none for the other tools.
    const struct CConeNodeBounds* cone = nullptr;
    // The facet that gave the last drop its height: the next drop, a step away, tries it
    // first, so that the lower facets around leave at their first test. Only the order of
    // the calls changes (the height is the highest accepted candidate whatever the order).
    const CFacet* hint = nullptr;
};

// A sharp cone (no tip diameter, no corner) holds its tip at a point p of a facet at most
// f(p) = p.z - cot |p - axis| (cot = 1 / tan of the flank angle; the apex under the axis, the
// flank, the rim at its own height), give or take the contacts that the routine takes within
// the tolerance of the axis or on the plane of the stored normal (`slack`). Since
// |p - axis| >= u . (p - axis) for every unit vector u, f(p) <= max over the node of
// (p.z - cot u . p) + cot u . axis, whose maximum over p lies at a facet vertex: each node
// keeps that maximum for DIRECTIONS directions u, and a node whose least bound over them
// stays below the floor cannot raise the tool nor take its contact.
struct CConeNodeBounds {
    static constexpr int DIRECTIONS = 32;
    double cot = 0.0, slack = 0.0, apex = 0.0;
    double ux[DIRECTIONS], uy[DIRECTIONS];
    // DIRECTIONS values by node tag, rounded up to floats (half the memory the walk reads).
    std::vector<float> top;

    // What a drop's axis (x, y) adds to each direction's bound (once a drop).
    void AxisShare(double x, double y, double* w) const
    {
        for (int j = 0; j < DIRECTIONS; ++j)
            w[j] = cot * (ux[j] * x + uy[j] * y);
    }
    // The allowance at the squared XY distance d2 of a box from the axis (the apex's contacts
    // off the axis need a vertex or an edge within the tolerance of it).
    double Allowance(double d2) const { return slack + (d2 > 4.0 * TOL * TOL ? 0.0 : apex); }
    // Whether a box whose top is hi and whose nearest XY point lies d2 (squared) from the
    // axis stays below the floor: the cone stands at least cot times that distance above
    // its tip there.
    bool BoxBelow(double hi, double d2, double floor) const
    {
        const double e = hi + Allowance(d2) - floor;
        return e < 0.0 || cot * cot * d2 > e * e;
    }
    // Whether the node's bound for some direction stays below the floor, with the axis's
    // share w of the drop (AxisShare) and the allowance taken off the floor.
    bool Below(int tag, const double* w, double f) const
    {
        const float* h = &top[static_cast<size_t>(tag) * DIRECTIONS];
#if defined(__SSE2__)
        // Four floats a load, widened two at a time (CVTPS2PD), eight directions before
        // each exit.
        const __m128d ff = _mm_set1_pd(f);
        for (int j = 0; j < DIRECTIONS; j += 8) {
            const __m128 a = _mm_loadu_ps(h + j);
            const __m128 b = _mm_loadu_ps(h + j + 4);
            __m128d below = _mm_cmplt_pd(_mm_add_pd(_mm_cvtps_pd(a), _mm_loadu_pd(w + j)), ff);
            below = _mm_or_pd(below, _mm_cmplt_pd(_mm_add_pd(_mm_cvtps_pd(_mm_movehl_ps(a, a)), _mm_loadu_pd(w + j + 2)), ff));
            below = _mm_or_pd(below, _mm_cmplt_pd(_mm_add_pd(_mm_cvtps_pd(b), _mm_loadu_pd(w + j + 4)), ff));
            below = _mm_or_pd(below, _mm_cmplt_pd(_mm_add_pd(_mm_cvtps_pd(_mm_movehl_ps(b, b)), _mm_loadu_pd(w + j + 6)), ff));
            if (_mm_movemask_pd(below))
                return true;
        }
#else
        for (int j = 0; j < DIRECTIONS; j += 8) {
            bool below = false;
            for (int i = j; i < j + 8; ++i)
                below |= static_cast<double>(h[i]) + w[i] < f;
            if (below)
                return true;
        }
#endif
        return false;
    }
};

// The bounds by node of a sharp cone over the index; false (nothing kept) for another tool,
// or where a facet is no triangle or the routine's face contacts could stray too far.
bool ConeNodeBounds(const CTool& tool, FacetContactRoutine routine, CFacetTree& index,
                    const std::vector<CFacetTriangle>& triangles, const std::vector<char>& valid,
                    const CFacet* first, CConeNodeBounds& out)
{
    if (routine != Facet_Contact_Cone)
        return false;
    double a = tool.end_angle.GetValue();
    if (a > 90.0)
        a = std::fmod(a, 90.0);
    const double A = a * 3.14159265358979323846 / 180.0;
    if (tool.diameter.GetValue() >= TOL || tool.end_length.GetValue() >= TOL || A <= TOL)
        return false;
    out.cot = 1.0 / std::tan(A);
    if (!std::isfinite(out.cot))
        return false;
    double faces = 0.0, scale = 1.0;
    for (size_t k = 0; k < triangles.size(); ++k) {
        if (!valid[k])
            return false;
        const CFacetTriangle& t = triangles[k];
        if (std::fabs(t.n.z) >= 5e-7) {
            const double slope = std::sqrt(t.n.x * t.n.x + t.n.y * t.n.y) / std::fabs(t.n.z);
            faces = std::max(faces, t.rise * (1.0 + slope + out.cot));
        }
        for (const CVector& v : t.v)
            scale = std::max({scale, std::fabs(v.z), out.cot * std::fabs(v.x), out.cot * std::fabs(v.y)});
    }
    if (!(faces <= 0.01))
        return false;
    // The apex's contacts at a vertex or an edge point within the tolerance of the axis, the
    // face contacts on the stored plane, rounding.
    out.apex = 2.0 * out.cot * TOL;
    out.slack = faces + 1e-9 * scale;
    const int D = CConeNodeBounds::DIRECTIONS;
    for (int j = 0; j < D; ++j) {
        out.ux[j] = std::cos(2.0 * 3.14159265358979323846 * j / D);
        out.uy[j] = std::sin(2.0 * 3.14159265358979323846 * j / D);
    }
    out.top.clear();
    int tags = 0;
    double h[D];
    index.ForEachNode([&](CFacetRTree::Node& node) {
        node.tag = tags++;
        out.top.resize(static_cast<size_t>(tags) * D);
        std::fill(h, h + D, -std::numeric_limits<double>::infinity());
        for (int i = 0; i < node.count; ++i) {
            const auto& b = node.branch[i];
            if (node.IsInternal()) {
                // The children's floats are rounded up already.
                const float* c = &out.top[static_cast<size_t>(b.child->tag) * D];
                for (int j = 0; j < D; ++j)
                    h[j] = std::max(h[j], static_cast<double>(c[j]));
            } else {
                const CFacetTriangle& t = triangles[static_cast<size_t>(b.data - first)];
                for (const CVector& v : t.v)
                    for (int j = 0; j < D; ++j)
                        h[j] = std::max(h[j], v.z - out.cot * (out.ux[j] * v.x + out.uy[j] * v.y));
            }
        }
        float* kept = &out.top[static_cast<size_t>(node.tag) * D];
        for (int j = 0; j < D; ++j) {
            float up = static_cast<float>(h[j]);
            if (static_cast<double>(up) < h[j])
                up = std::nextafter(up, std::numeric_limits<float>::infinity());
            kept[j] = up;
        }
    });
    return true;
}

struct CDropper {
    const CFacetGroup& copy;
    const CTool& tool;
    FacetContactRoutine routine;
    CDropIndex* index;  // none: the candidates given
};

// A facet whose every point lies where the profile already stands so high above the tip
// that it stays below the current height less 0.001 can neither raise the tool nor take
// its contact, whatever the routine: the index's boxes and the facets' planes are tested
// against that before any facet is.
CFacetSample Drop(const CDropper& d, double x, double y, const std::vector<const CFacet*>* candidates)
{
    ++g_Drops;
    CFacetSample s{CVector(x, y, FACET_NO_CONTACT), CVector(x, y, FACET_NO_CONTACT)};
    CDropIndex* ix = d.index;
    if (!ix) {
        for (const CFacet* f : *candidates)
            d.routine(d.tool, d.copy, *f, s.position, s.contact);
        return s;
    }
    const CFacet* hint = ix->hint;
    const CFacet* top = nullptr;
    if (hint) {
        ix->tool->Contact(ix->triangles[hint - ix->first], s.position, s.contact);
        if (HasContact(s))
            top = hint;
    }
    // The walk visits an entry right after accepting its box: the box and its squared
    // distance.
    double lastD2 = 0.0;
    const double *lastLo = nullptr, *lastHi = nullptr;
    const CConeNodeBounds* cone = ix->cone;
    double share[CConeNodeBounds::DIRECTIONS];
    if (cone)
        cone->AxisShare(x, y, share);
    auto accept = [&](const double* lo, const double* hi, const CFacetRTree::Node* child) {
        const double floor = s.position.z - 2.0 * TOL;
        if (hi[2] < floor)
            return false;
        const double dx = x < lo[0] ? lo[0] - x : (x > hi[0] ? x - hi[0] : 0.0);
        const double dy = y < lo[1] ? lo[1] - y : (y > hi[1] ? y - hi[1] : 0.0);
        const double d2 = dx * dx + dy * dy;
        if (d2 > ix->reach2)
            return false;
        if (cone) {
            if (cone->BoxBelow(hi[2], d2, floor)
                || (child && cone->Below(child->tag, share, floor - cone->Allowance(d2))))
                return false;
        } else if (hi[2] - ix->lift->AtLeast(d2) < floor) {
            return false;
        }
        lastLo = lo;
        lastHi = hi;
        lastD2 = d2;
        return true;
    };
    auto visit = [&](const CFacet* f) {
        if (f == hint)
            return;
        const size_t i = static_cast<size_t>(f - ix->first);
        const double z = s.position.z;
        if (cone) {
            // The cone's own bound over the facet is the tighter one: the plane's is not
            // needed.
            if (ix->tool->SharpConeContact(ix->triangles[i], s.position, s.contact) && s.position.z != z)
                top = f;
            return;
        }
        const CPlaneBound& p = ix->planes[i];
        const double plane = p.a + p.b * x + p.c * y, floor = z - 2.0 * TOL;
        if (plane + p.k < floor)
            return;
        const CSlopeTable& slopes = *ix->slopes;
        if (lastD2 >= p.rhoHi * p.rhoHi) {
            const double d = std::sqrt(lastD2);
            if (d <= slopes.Reach() && plane + slopes.At(p.sigma, d) < floor)
                return;
        } else {
            const double fx = std::max(std::fabs(x - lastLo[0]), std::fabs(x - lastHi[0]));
            const double fy = std::max(std::fabs(y - lastLo[1]), std::fabs(y - lastHi[1]));
            const double far2 = fx * fx + fy * fy;
            if (far2 <= p.rhoLo * p.rhoLo && plane + slopes.At(p.sigma, std::sqrt(far2)) < floor)
                return;
        }
        ix->tool->Contact(ix->triangles[i], s.position, s.contact);
        if (s.position.z != z)
            top = f;
    };
    ix->index->Walk(accept, visit);
    if (top)
        ix->hint = top;
    return s;
}

void Refine(const CVector& previous, const CFacetSample& current, std::vector<CFacetSample>& records,
            const CDropper& d, const std::vector<const CFacet*>* candidates, double tolerance)
{
    const CVector& C = current.position;
    const CVector M = previous + (C - previous) / 2.0;
    const CFacetSample m = Drop(d, M.x, M.y, candidates);
    if (std::fabs(M.z - m.position.z) < tolerance)
        return;
    if (std::fabs(previous.x - C.x) >= tolerance) {
        Refine(previous, m, records, d, candidates, tolerance);
        records.push_back(m);
        Refine(m.position, current, records, d, candidates, tolerance);
    } else {
        records.push_back(m);
    }
}

// A progress bar that is only told when its percentage changes.
class CStepProgress {
public:
    explicit CStepProgress(CProgressPass& pass) : m_Pass(pass) {}
    void Phase(const char* text)
    {
        m_Pass.Phase(text);
        m_Last = 0;
    }
    void Set(long long done, long long total)
    {
        const int p = total > 0 ? static_cast<int>(done * 100 / total) : 0;
        if (p != m_Last) {
            m_Last = p;
            m_Pass.Set(p);
        }
    }

private:
    CProgressPass& m_Pass;
    int m_Last = 0;
};

// Trimming of a pass: no-contact records and the runs that touch the model at one x at both
// ends (the tool sliding down a wall) go, and so do the records at both ends whose tip lies
// below the model's floor (the tool hanging over the model's outer edge into the stock
// around it, where that edge is not square to the pass), repeated until nothing changes.
// Inside the pass a tip below the floor (over a hole through the model) is raised to it.
void TrimPass(std::vector<CFacetSample>& r, double floor)
{
    auto below = [floor](const CFacetSample& s) { return HasContact(s) && s.position.z < floor - TOL; };
    for (bool changed = true; changed && !r.empty();) {
        changed = false;
        size_t lead = 0;
        while (lead < r.size() && (!HasContact(r[lead]) || below(r[lead])))
            ++lead;
        if (lead > 0) {
            r.erase(r.begin(), r.begin() + static_cast<long>(lead));
            changed = true;
        }
        if (r.size() >= 2 && std::fabs(r[0].contact.x - r[1].contact.x) < TOL) {
            const double x0 = r[0].contact.x;
            size_t k = 1;
            while (k + 1 < r.size() && std::fabs(r[k + 1].contact.x - x0) < TOL)
                ++k;
            r.erase(r.begin(), r.begin() + static_cast<long>(k));
            changed = true;
            if (r.size() == 1) {
                r.clear();
                break;
            }
        }
        size_t tail = 0;
        while (tail < r.size() && (!HasContact(r[r.size() - 1 - tail]) || below(r[r.size() - 1 - tail])))
            ++tail;
        if (tail > 0) {
            r.resize(r.size() - tail);
            changed = true;
        }
        if (r.size() >= 2) {
            const double xl = r.back().contact.x;
            while (r.size() >= 2 && std::fabs(r[r.size() - 2].contact.x - xl) < TOL) {
                r.pop_back();
                changed = true;
            }
        }
    }
    for (CFacetSample& s : r)
        if (below(s))
            s.position.z = floor;
}

// Depth allowance on the contacts; a gap between contacts bridged at the lower of its two
// sides.
void PassHeights(std::vector<CFacetSample>& r, double depthOffset)
{
    double last = FACET_NO_CONTACT;
    for (size_t i = 0; i < r.size(); ++i) {
        if (HasContact(r[i])) {
            r[i].position.z += depthOffset;
            last = r[i].position.z;
            continue;
        }
        double next = FAR;
        for (size_t j = i + 1; j < r.size(); ++j)
            if (HasContact(r[j])) {
                next = r[j].position.z + depthOffset;
                break;
            }
        r[i].position.z = std::min(last, next);
    }
}

void DeleteElems(CGrElemTree& list)
{
    while (!list.IsEmpty())
        delete list.RemoveHead();
}

// The element's end and start points (contour elements only).
bool ElemEnds(CGraphicElem* e, CVector* start, CVector* end)
{
    if (!e->IsContourElement())
        return false;
    CGeometrie* g = static_cast<CGeometrie*>(e);
    g->GetStartPoint(start->x, start->y, start->z);
    g->GetEndPoint(end->x, end->y, end->z);
    return true;
}

}  // namespace

void Facet_Sweep_Refine(const CVector& previous, const CFacetSample& current, std::vector<CFacetSample>& records,
                        const std::vector<const CFacet*>& candidates, const CFacetGroup& copy, const CTool& tool,
                        FacetContactRoutine routine, double tolerance)
{
    const CDropper d{copy, tool, routine, nullptr};
    Refine(previous, current, records, d, &candidates, tolerance);
}

long long Facet_Sweep_Last_Drops() { return g_Drops; }

void Facet_Sweep_Path(CPathContext& c, CGrElemTree& path, const CApproachMoves* approach)
{
    CProgressPass pass;
    g_Drops = 0;
    if (!c.tool || !c.cycle || !c.operation)
        return;

    // Set-up: the private tool grown by the depth allowance, its routine and reach.
    CTool tool;
    Tool_Copy(*c.tool, tool);
    const double depthOffset = c.cycle->depth_offset;
    Tool_Add_Allowance(tool, depthOffset);
    const FacetContactRoutine routine = Facet_Contact_For_Tool(tool);
    if (!routine)
        return;
    double r;
    if (tool.Family == TOOL_FAMILY_MILL && tool.type <= 3) {
        r = tool.GetDiameter() / 2.0;
    } else {
        const double cut = tool.cut_length.GetValue();
        r = Tool_Effective_Diameter(tool, &cut) / 2.0;
    }
    // The query must reach every facet the routine can touch (a centre drill's countersink
    // lies beyond its diameter at the cutting length).
    r = std::max(r, Facet_Contact_Reach(tool));

    const int kind = c.operation->GetKind();
    if (kind != KIND_FACET_MODEL && kind != KIND_IMAGE_ENGRAVING)
        return;
    CFacetGroup* model = c.operation->GetFacets();
    const bool relief = kind == KIND_IMAGE_ENGRAVING;
    double upper = FAR;
    CDlgGravuresImages* page = nullptr;
    if (relief) {
        if (auto* engraving = dynamic_cast<CGravuresImages*>(c.operation))
            page = engraving->GetImagePage();
        if (page)
            upper = c.topZ - page->minDepth.GetValue();
    }
    if (!model || model->IsEmpty())
        return;
    // A side step of zero never ends the pass loop; a negative one skips every pass but the
    // first.
    if (c.sideStep < TOL)
        return;
    CStepProgress progress(pass);

    // Rotation into the sweep frame (A) and back (B).
    const double angleDeg = c.cycle->contour_number;
    const double angle = angleDeg * PI / 180.0;
    const double ca = std::cos(angle), sa = std::sin(angle);
    CMatrix44 back;
    back(0, 0) = ca;
    back(0, 1) = -sa;
    back(1, 0) = sa;
    back(1, 1) = ca;

    // Step 1: the working copy, three vertices of its own per facet.
    progress.Phase("Etape 1 : COPY");
    const int sourceCount = model->GetFacetCount();
    CFacetGroup copy;
    copy.ReserveVertices(3 * sourceCount);
    copy.ReserveFacets(sourceCount);
    int kept = 0;
    for (int k = 0; k < sourceCount; ++k) {
        progress.Set(k, sourceCount);
        const CFacet& f = model->GetFacet(k);
        // A polygon is taken as the fan of triangles on its first vertex.
        for (int j = 1; j + 1 < f.GetCount(); ++j) {
            int ids[3];
            const int src[3] = {0, j, j + 1};
            for (int q = 0; q < 3; ++q) {
                const CVector& v = model->GetVertex(static_cast<int>(f.m_Ids[src[q]])).m_Position;
                ids[q] = copy.AddVertex(CVector(v.x * ca - v.y * sa, v.x * sa + v.y * ca, v.z));
            }
            if (copy.AddFacet(kept, ids[2], ids[1], ids[0]))
                ++kept;
        }
    }
    if (kept == 0)
        return;

    // Step 2: the box, widened by the tool radius, and the facet index.
    progress.Phase("Etape 2 : GRP-FAC");
    CVector lo, hi;
    copy.ComputeBox();
    copy.GetBox(&lo, &hi);
    const double floor = lo.z;  // the model's lowest point: the stock stands below it
    lo.x -= r - TOL;
    lo.y -= r - TOL;
    hi.x += r - TOL;
    hi.y += r - TOL;
    // Beside the index, each facet's triangle and plane bound by its place in the copy.
    CFacetTree index;
    std::vector<CFacetTriangle> triangles(static_cast<size_t>(kept));
    std::vector<CPlaneBound> bounds(static_cast<size_t>(kept));
    std::vector<char> valid(static_cast<size_t>(kept), 0);
    const CSlopeTable slopes(tool, Facet_Contact_Reach(tool));
    for (int k = 0; k < kept; ++k) {
        progress.Set(k, kept);
        CVector fmin, fmax;
        copy.GetFacetBox(k, &fmin, &fmax);
        const double bmin[3] = {fmin.x, fmin.y, fmin.z}, bmax[3] = {fmax.x, fmax.y, fmax.z};
        const CFacet& f = copy.GetFacet(k);
        index.Insert(bmin, bmax, &f);
        CFacetTriangle& tri = triangles[static_cast<size_t>(k)];
        valid[static_cast<size_t>(k)] = Facet_Triangle(copy, f, tri);
        const CVector& n = tri.n;
        CPlaneBound& b = bounds[static_cast<size_t>(k)];
        if (n.z < 1e-6) {
            b = CPlaneBound{0.0, 0.0, 0.0, FAR, 0.0, -1.0, FAR};
        } else {
            const CVector& v = tri.v[0];
            b.b = -n.x / n.z;
            b.c = -n.y / n.z;
            b.a = v.z - b.b * v.x - b.c * v.y;
            slopes.Bound(std::hypot(b.b, b.c), b);
        }
    }
    const CFacetDropTool dropTool(tool);
    const CLiftTable lift(tool, Facet_Contact_Reach(tool),
                          routine == Facet_Contact_Cone || routine == Facet_Contact_Centre_Drill);
    CDropIndex dropIndex;
    dropIndex.index = &index;
    dropIndex.first = &copy.GetFacet(0);
    dropIndex.triangles = triangles.data();
    dropIndex.planes = bounds.data();
    dropIndex.tool = &dropTool;
    dropIndex.lift = &lift;
    dropIndex.slopes = &slopes;
    dropIndex.reach2 = (r + 2.0 * TOL) * (r + 2.0 * TOL);
    CConeNodeBounds coneBounds;
    if (kept > 0 && dropTool.IsSharpCone() && ConeNodeBounds(tool, routine, index, triangles, valid, &copy.GetFacet(0), coneBounds))
        dropIndex.cone = &coneBounds;
    const CDropper dropper{copy, tool, routine, &dropIndex};

    // Step 3: the passes.
    const double H = hi.y - lo.y;
    const double s = H < 0.0 ? -c.sideStep : c.sideStep;
    const long long N = static_cast<long long>(std::fabs(H / s + 1.0));
    double d = c.cycle->tolerance.GetValue();
    const double bound = relief ? MIN_STEP_RELIEF : MIN_STEP;
    if (!(d >= bound))
        d = bound;
    double t = d;
    if (relief && page && page->picture.HasPixels()) {
        const double a = std::fmod(std::fabs(angleDeg), 360.0);
        if (a == 0.0 || a == 180.0)
            t = page->lengthX.GetValue() / page->picture.m_Width;
        else if (a == 90.0 || a == 270.0)
            t = page->lengthY.GetValue() / page->picture.m_Height;
        if (!(t > 0.0))
            t = d;
    }
    progress.Phase("Etape 3 : STEP");

    std::vector<std::unique_ptr<CGrElemTree>> passes;
    std::vector<CFacetSample> records;
    CActiveView* view = GetActiveView();
    for (long long i = 0; i < N; ++i) {
        progress.Set(i, N);
        const double y = static_cast<double>(i) * s + lo.y;
        if (y < lo.y || y > hi.y)
            continue;
        const double L = hi.x - lo.x;
        const long long n = static_cast<long long>(L / t);
        records.clear();
        CVector previous;
        for (long long j = 0; j < n; ++j) {
            const double x = j == n - 1 ? hi.x : lo.x + static_cast<double>(j) * L / static_cast<double>(n);
            const CFacetSample sample = Drop(dropper, x, y, nullptr);
            if (j > 0)
                Refine(previous, sample, records, dropper, nullptr, d);
            records.push_back(sample);
            previous = sample.position;
        }
        TrimPass(records, floor);
        if (records.empty())
            continue;
        PassHeights(records, depthOffset);
        auto profile = std::make_unique<CGrElemTree>();
        if (records.size() >= 2) {
            std::vector<CVector> pts;
            pts.reserve(records.size());
            for (const CFacetSample& rec : records)
                pts.push_back(rec.position);
            auto* poly = new CPolyline_type(static_cast<UINT>(pts.size()), pts.data());
            poly->Simplify(TOL);
            poly->Transform(back);
            if (view)
                view->DrawElem(poly, 0, c.operation);
            profile->AddTail(poly);
        }
        passes.push_back(std::move(profile));
    }
    records = std::vector<CFacetSample>();

    // Hand-over: direction, the relief's upper limit, links. The links keep the band that the
    // tool sweeps clear of the model, not only its axis.
    const double halfWidth = c.linkHalfWidth;
    c.linkHalfWidth = r;
    bool alternate = false;
    const double D = c.approachPoint.z;
    for (std::unique_ptr<CGrElemTree>& profile : passes) {
        if (!profile->IsEmpty()) {
            if (c.cycle->sens == 1 || (c.cycle->sens == 2 && alternate))
                Elems_Reverse(*profile, 0, profile->GetCount(), true);
        }
        if (upper < FAR) {
            CGrElemTree cut;
            while (!profile->IsEmpty()) {
                CGraphicElem* e = profile->RemoveHead();
                CGrElemTree* pieces = e->GetType() == 4 ? static_cast<CPolyline_type*>(e)->SplitByZ(&upper, nullptr)
                                                        : nullptr;
                if (!pieces) {
                    cut.AddTail(e);
                    continue;
                }
                delete e;
                while (!pieces->IsEmpty())
                    cut.AddTail(pieces->RemoveHead());
                delete pieces;
            }
            // Links across the parts that rose above the limit.
            CVector prevEnd;
            bool have = false;
            while (!cut.IsEmpty()) {
                CGraphicElem* e = cut.RemoveHead();
                CVector st, en;
                if (ElemEnds(e, &st, &en)) {
                    if (have && prevEnd.Dist(st) > TOL) {
                        Path_Link(nullptr, c, *profile, nullptr, prevEnd, st, -1.0);
                        Path_Set_Feed(*profile, FALSE, nullptr, c.feeds[FEED_WORK]);
                    }
                    prevEnd = en;
                    have = true;
                }
                profile->AddTail(e);
            }
        }
        CVector start;
        if (!Chain_First_Start(&start, profile.get())) {
            DeleteElems(*profile);
            continue;
        }
        alternate = !alternate;
        if (path.IsEmpty()) {
            if (approach)
                approach->MoveAbove(start.x, start.y);
            if (std::fabs(D) >= TOL) {
                Path_Set_Feed(path, FALSE, nullptr, c.feeds[FEED_PLUNGE]);
                path.AddTail(new CSegment_type(CVector(start.x, start.y, start.z + D), start));
            }
            Path_Set_Feed(path, FALSE, nullptr, c.feeds[FEED_WORK]);
        } else {
            CVector previousEnd;
            if (Chain_Last_End(&previousEnd, &path)) {
                Path_Link(nullptr, c, path, nullptr, previousEnd, start, -1.0);
                Path_Set_Feed(path, FALSE, nullptr, c.feeds[FEED_WORK]);
            }
        }
        while (!profile->IsEmpty())
            path.AddTail(profile->RemoveHead());
    }
    c.linkHalfWidth = halfWidth;
}
