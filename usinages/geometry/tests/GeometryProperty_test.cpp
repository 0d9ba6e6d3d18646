// Property checks of intersections, distances and three-point arcs against closed forms and
// dense sampling, on generated hostile cases (near tangencies, nested circles, touching ends,
// tiny and huge radii, far from the origin). MIVO_GEOM_CASES sets the cases per property
// (default 10000), MIVO_GEOM_SEED the first seed; a failure names the seed of its case, and
// MIVO_GEOM_SEED=<that seed> MIVO_GEOM_CASES=1 replays it alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <iomanip>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "geometry/Arc_type.h"
#include "geometry/ElemDistance.h"
#include "geometry/Intersect.h"
#include "geometry/IntersectArray.h"
#include "geometry/Point_type.h"
#include "geometry/Segment_type.h"
#include "geometry/Spline_type.h"
#include "geometry/tests/PropertyCases.h"

namespace geometry_property {

using namespace property_cases;

constexpr double kTol = 0.0005;
constexpr double kPi = 3.14159265358979323846;

// The place of a case: near the origin, or far from it.
CVector Offset(Rng& r)
{
    static const double far[] = {0.0, 0.0, 1e3, 1e6, 5e7};
    const double f = far[r.I(5)];
    return CVector(f * r.U(-1, 1), f * r.U(-1, 1), 0.0);
}

double Radius(Rng& r)
{
    switch (r.I(4)) {
    case 0: return r.LogU(0.001, 0.02);
    case 1: return r.LogU(1000.0, 50000.0);
    default: return r.LogU(0.05, 500.0);
    }
}

// Reference elements in the XY plane, with their closed forms.
struct RefSeg {
    CVector a, b;
    CVector At(double t) const { return a + (b - a) * t; }
    double Dist(const CVector& q) const
    {
        const CVector d = b - a;
        const double l2 = d.x * d.x + d.y * d.y;
        double t = l2 > 0.0 ? ((q.x - a.x) * d.x + (q.y - a.y) * d.y) / l2 : 0.0;
        t = std::min(1.0, std::max(0.0, t));
        return std::hypot(a.x + d.x * t - q.x, a.y + d.y * t - q.y);
    }
    // Signed distance to the supporting line.
    double Line(const CVector& q) const
    {
        const CVector d = b - a;
        return (d.x * (q.y - a.y) - d.y * (q.x - a.x)) / std::hypot(d.x, d.y);
    }
    std::unique_ptr<CSegment_type> Make() const { return std::make_unique<CSegment_type>(a, b); }
};

struct RefArc {
    CVector c;
    double R = 1.0, a0 = 0.0, sweep = 1.0;  // sweep > 0 counter-clockwise
    CVector At(double t) const
    {
        const double w = a0 + t * sweep;
        return CVector(c.x + R * std::cos(w), c.y + R * std::sin(w), c.z);
    }
    bool InSweep(const CVector& q) const
    {
        double w = std::atan2(q.y - c.y, q.x - c.x) - a0;
        if (sweep < 0.0)
            w = -w;
        w = std::fmod(w, 2.0 * kPi);
        if (w < 0.0)
            w += 2.0 * kPi;
        return w <= std::fabs(sweep);
    }
    double Dist(const CVector& q) const
    {
        const double dc = std::hypot(q.x - c.x, q.y - c.y);
        if (dc > 0.0 && InSweep(q))
            return std::fabs(dc - R);
        return std::min(std::hypot(q.x - At(0).x, q.y - At(0).y), std::hypot(q.x - At(1).x, q.y - At(1).y));
    }
    double Circle(const CVector& q) const { return std::hypot(q.x - c.x, q.y - c.y) - R; }
    double Length() const { return R * std::fabs(sweep); }
    std::unique_ptr<CArc_type> Make() const
    {
        auto arc = std::make_unique<CArc_type>();
        if (!arc->SetBy3Points(At(0), At(0.5), At(1)))
            return nullptr;
        return arc;
    }
};

RefArc RandomArc(Rng& r, const CVector& at)
{
    RefArc a;
    a.R = Radius(r);
    a.c = at + CVector(r.U(-1, 1), r.U(-1, 1), 0.0) * a.R;
    a.a0 = r.U(-kPi, kPi);
    a.sweep = r.Sign() * r.U(0.05, 2.0 * kPi - 0.05);
    return a;
}

// Minimises f on [lo, hi] (golden section); returns the abscissa.
double Golden(const std::function<double(double)>& f, double lo, double hi)
{
    const double k = 0.5 * (std::sqrt(5.0) - 1.0);
    double x1 = hi - k * (hi - lo), x2 = lo + k * (hi - lo);
    double f1 = f(x1), f2 = f(x2);
    for (int i = 0; i < 200 && hi - lo > 1e-17; ++i) {
        if (f1 < f2) {
            hi = x2;
            x2 = x1;
            f2 = f1;
            x1 = hi - k * (hi - lo);
            f1 = f(x1);
        } else {
            lo = x1;
            x1 = x2;
            f1 = f2;
            x2 = lo + k * (hi - lo);
            f2 = f(x2);
        }
    }
    return f1 < f2 ? x1 : x2;
}

// Points of A (parameter t in [0, 1]) where A crosses B's support (sign changes of the
// signed distance g, refined by bisection) or touches it (interior local minima of |g| below
// lim, refined by golden section), found on a dense sampling.
struct Contact {
    double t;
    bool crossing;
};

std::vector<Contact> Contacts(const std::function<double(double)>& g, double lim)
{
    const int n = 2048;
    std::vector<double> v(n + 1);
    for (int i = 0; i <= n; ++i)
        v[i] = g(static_cast<double>(i) / n);
    std::vector<Contact> found;
    for (int i = 0; i <= n; ++i) {
        if (i < n && (v[i] > 0.0) != (v[i + 1] > 0.0)) {
            double lo = static_cast<double>(i) / n, hi = static_cast<double>(i + 1) / n;
            const bool up = v[i] <= 0.0;
            for (int k = 0; k < 200 && hi - lo > 1e-17; ++k) {
                const double m = 0.5 * (lo + hi);
                if ((g(m) <= 0.0) == up)
                    lo = m;
                else
                    hi = m;
            }
            found.push_back({0.5 * (lo + hi), true});
            continue;
        }
        // A minimum at an end of A is where A stops, not a touch.
        if (i == 0 || i == n || std::fabs(v[i]) > std::fabs(v[i - 1]) || std::fabs(v[i]) > std::fabs(v[i + 1])
            || std::fabs(v[i]) > 100.0 * lim)
            continue;
        const double t = Golden([&g](double x) { return std::fabs(g(x)); }, static_cast<double>(i - 1) / n,
                                static_cast<double>(i + 1) / n);
        if (std::fabs(g(t)) < lim && t > 1e-9 && t < 1.0 - 1e-9)
            found.push_back({t, false});
    }
    return found;
}

struct Shared : ::testing::Test {
    void SetUp() override { AllocIntersections(); }
    void TearDown() override { FreeIntersections(); }
};

// The intersection contract, whatever the pair: every point reported lies on both supports;
// every point the elements share is reported (within the tolerance) and the reported point
// passes both elements' point-on tests; no point that passes those tests is off an element.
struct Pair {
    CGeometrie* a;
    CGeometrie* b;
    std::function<CVector(double)> atA;      // A's points
    std::function<double(const CVector&)> supportA, supportB;  // distances to the supports
    std::function<double(const CVector&)> elemA, elemB;        // distances to the elements
    std::string note = {};  // the reference elements, for a failure's report
};

std::string Describe(const RefArc& a)
{
    std::ostringstream s;
    s.precision(17);
    s << "arc centre (" << a.c.x << ", " << a.c.y << ") R " << a.R << " from " << a.a0 << " sweep " << a.sweep;
    return s.str();
}

void CheckIntersection(const Pair& p, uint64_t seed, long& failures)
{
    CVector* pts = nullptr;
    const int n = Elem_Intersect(*p.a, *p.b, &pts);
    std::vector<CVector> got(pts, pts + std::max(0, n));
    bool bad = false;
    std::ostringstream why;
    for (const CVector& q : got) {
        if (std::fabs(p.supportA(q)) >= kTol || std::fabs(p.supportB(q)) >= kTol) {
            bad = true;
            why << " point off a support (" << p.supportA(q) << ", " << p.supportB(q) << ")";
        }
        CVector qq = q;
        if (p.a->IsPointOn(&qq, 0, kTol) != 0 && p.b->IsPointOn(&qq, 0, kTol) != 0
            && (p.elemA(q) >= 1.01 * kTol || p.elemB(q) >= 1.01 * kTol)) {
            bad = true;
            why << " point accepted off an element (" << p.elemA(q) << ", " << p.elemB(q) << ")";
        }
    }
    auto g = [&p](double t) { return p.supportB(p.atA(t)); };
    for (const Contact& k : Contacts(g, 0.25 * kTol)) {
        const CVector x = p.atA(k.t);
        if (p.elemB(x) >= 0.25 * kTol)
            continue;
        // A touch counts where B's support comes nearest to A on B itself, not beyond B's end.
        if (!k.crossing && p.elemB(x) > std::fabs(g(k.t)) + 1e-7)
            continue;
        // The witness: a reported point that both point-on tests accept, at the contact, or
        // (where the elements run within the tolerance of each other along a flat tangency)
        // on both elements near it.
        bool seen = false;
        for (const CVector& q : got) {
            CVector qq = q;
            const bool near = q.DistXY(x) < kTol
                              || (q.DistXY(x) < 0.1 && p.elemA(q) < kTol && p.elemB(q) < kTol);
            seen = seen || (near && p.a->IsPointOn(&qq, 0, kTol) != 0 && p.b->IsPointOn(&qq, 0, kTol) != 0);
        }
        if (!seen) {
            bad = true;
            why.precision(17);
            why << (k.crossing ? " crossing" : " touch") << " missed at (" << x.x << ", " << x.y << ") t=" << k.t
                << ", reported:";
            for (const CVector& q : got) {
                CVector qq = q;
                why << " (" << q.x << ", " << q.y << ") at " << q.DistXY(x) << " on " << int(p.a->IsPointOn(&qq, 0, kTol))
                    << int(p.b->IsPointOn(&qq, 0, kTol)) << " elem " << p.elemA(q) << " " << p.elemB(q);
            }
        }
    }
    if (bad && ++failures <= 5) {
        if (std::getenv("MIVO_GEOM_VERBOSE"))
            why << "\n  reference " << p.note;
        if (std::getenv("MIVO_GEOM_VERBOSE"))
            for (CGeometrie* e : {p.a, p.b}) {
                why << "\n  element type " << int(e->GetType());
                if (CArc_type* arc = dynamic_cast<CArc_type*>(e)) {
                    CVector c;
                    arc->GetCenter(c.x, c.y, c.z);
                    why << " centre (" << c.x << ", " << c.y << ") radius " << arc->GetRadius() << " start ("
                        << arc->GetStart().x << ", " << arc->GetStart().y << ") end (" << Elem_EndPoint(*arc).x
                        << ", " << Elem_EndPoint(*arc).y << ") sweep " << arc->GetSweepAngle();
                } else {
                    const CVector s = Elem_StartPoint(*e), f = Elem_EndPoint(*e);
                    why << " (" << s.x << ", " << s.y << ") - (" << f.x << ", " << f.y << ")";
                }
            }
        ADD_FAILURE() << Where(seed) << ":" << why.str();
    }
}

Pair SegArcPair(CSegment_type& s, CArc_type& a, const RefSeg& rs, const RefArc& ra)
{
    return {&s, &a, [rs](double t) { return rs.At(t); }, [rs](const CVector& q) { return rs.Line(q); },
            [ra](const CVector& q) { return ra.Circle(q); }, [rs](const CVector& q) { return rs.Dist(q); },
            [ra](const CVector& q) { return ra.Dist(q); }, Describe(ra)};
}

// A segment against an arc: random, near tangent, through an end, crossing near an end.
bool SegmentArcCase(Rng& r, RefSeg& rs, RefArc& ra)
{
    const CVector at = Offset(r);
    ra = RandomArc(r, at);
    const double len = ra.R * r.LogU(0.1, 10.0);
    const int mode = r.I(4);
    CVector p, u;
    const double phi = r.U(0, 2 * kPi);
    u = CVector(std::cos(phi), std::sin(phi), 0.0);
    if (mode == 0) {
        p = ra.c + CVector(r.U(-1.5, 1.5), r.U(-1.5, 1.5), 0.0) * ra.R;
    } else if (mode == 1) {
        // The line at R + delta from the centre, tangent near some point of the circle.
        const double w = r.I(2) ? ra.a0 + ra.sweep * r.U(-0.05, 1.05) : r.U(0, 2 * kPi);
        const CVector n(std::cos(w), std::sin(w), 0.0);
        const double delta = r.Sign() * r.LogU(1e-9, 1e-3) * (r.I(2) ? 1.0 : ra.R);
        p = ra.c + n * (ra.R + delta);
        u = CVector(-n.y, n.x, 0.0);
    } else {
        // Through an end (mode 2) or crossing within a small angle of it (mode 3).
        const double t = r.I(2) ? 0.0 : 1.0;
        const double eps = mode == 2 ? 0.0 : r.Sign() * r.LogU(1e-7, 1e-3) / std::fabs(ra.sweep);
        p = ra.At(t + eps);
    }
    const double s0 = -len * r.U(0.0, 1.0);
    rs.a = p + u * s0;
    rs.b = p + u * (s0 + len);
    if (mode == 2 && r.I(2))
        rs.a = p;  // touching at the segment's own end
    return rs.a.DistXY(rs.b) > 10 * kTol;
}

RefArc SecondArc(Rng& r, const RefArc& a)
{
    RefArc b;
    const int mode = r.I(5);
    b.R = mode == 4 ? Radius(r) : a.R * r.LogU(0.01, 100.0);
    const double phi = r.U(0, 2 * kPi);
    const CVector u(std::cos(phi), std::sin(phi), 0.0);
    double D;
    switch (mode) {
    case 0: D = (a.R + b.R) * r.U(0.0, 1.1); break;                        // anywhere
    case 1: D = (a.R + b.R) + r.Sign() * r.LogU(1e-8, 1e-3); break;        // outer tangency
    case 2: D = std::fabs(a.R - b.R) + r.Sign() * r.LogU(1e-8, 1e-3); break;  // inner tangency
    case 3: D = std::fabs(a.R - b.R) * r.U(0.0, 0.99); break;              // nested
    default: D = (a.R + b.R) * r.U(0.5, 1.0); break;
    }
    b.c = a.c + u * std::max(D, 1e-3 * std::max(a.R, b.R));
    b.a0 = r.U(-kPi, kPi);
    b.sweep = r.Sign() * r.U(0.05, 2.0 * kPi - 0.05);
    if (r.I(4) == 0) {
        // Starting where the first one ends.
        const CVector e = a.At(1);
        b.a0 = std::atan2(e.y - b.c.y, e.x - b.c.x);
        b.R = std::hypot(e.x - b.c.x, e.y - b.c.y);
    }
    return b;
}


using GeometryProperty = Shared;

TEST_F(GeometryProperty, SegmentSegmentIntersections)
{
    long failures = 0;
    const uint64_t first = FirstSeed();
    for (long k = 0; k < Cases(); ++k) {
        Rng r(first + k);
        const CVector at = Offset(r);
        const double L = r.LogU(0.01, 1000.0);
        RefSeg a{at + CVector(r.U(-1, 1), r.U(-1, 1), 0) * L, CVector()};
        a.b = a.a + CVector(r.U(-1, 1), r.U(-1, 1), 0) * L;
        RefSeg b;
        switch (r.I(3)) {
        case 0: b = {a.At(r.U(-0.2, 1.2)) + CVector(r.U(-1, 1), r.U(-1, 1), 0) * L, CVector()}; break;
        case 1: b = {a.At(r.I(2) ? 0.0 : 1.0), CVector()}; break;  // touching at an end
        default: b = {a.At(r.U(0, 1)) + CVector(r.U(-1, 1), r.U(-1, 1), 0) * (L * 1e-4), CVector()}; break;
        }
        const double phi = r.U(0, 2 * kPi);
        b.b = b.a + CVector(std::cos(phi), std::sin(phi), 0) * r.LogU(0.01, 1000.0);
        if (a.a.DistXY(a.b) < 10 * kTol || b.a.DistXY(b.b) < 10 * kTol)
            continue;
        // Nearly parallel lines have their crossing far out: only its soundness is checked.
        auto sa = a.Make();
        auto sb = b.Make();
        Pair p{sa.get(), sb.get(), [a](double t) { return a.At(t); }, [a](const CVector& q) { return a.Line(q); },
               [b](const CVector& q) { return b.Line(q); }, [a](const CVector& q) { return a.Dist(q); },
               [b](const CVector& q) { return b.Dist(q); }};
        CheckIntersection(p, first + k, failures);
    }
    EXPECT_EQ(failures, 0);
}

TEST_F(GeometryProperty, SegmentArcIntersections)
{
    long failures = 0;
    const uint64_t first = FirstSeed();
    for (long k = 0; k < Cases(); ++k) {
        Rng r(first + k);
        RefSeg rs;
        RefArc ra;
        if (!SegmentArcCase(r, rs, ra))
            continue;
        auto s = rs.Make();
        auto a = ra.Make();
        if (!a)
            continue;
        CheckIntersection(SegArcPair(*s, *a, rs, ra), first + k, failures);
        // The other order answers the same points.
        Pair back{a.get(), s.get(), [ra](double t) { return ra.At(t); }, [ra](const CVector& q) { return ra.Circle(q); },
                  [rs](const CVector& q) { return rs.Line(q); }, [ra](const CVector& q) { return ra.Dist(q); },
                  [rs](const CVector& q) { return rs.Dist(q); }};
        CheckIntersection(back, first + k, failures);
    }
    EXPECT_EQ(failures, 0);
}

TEST_F(GeometryProperty, ArcArcIntersections)
{
    long failures = 0;
    const uint64_t first = FirstSeed();
    for (long k = 0; k < Cases(); ++k) {
        Rng r(first + k);
        const RefArc ra = RandomArc(r, Offset(r));
        const RefArc rb = SecondArc(r, ra);
        auto a = ra.Make();
        auto b = rb.Make();
        if (!a || !b || ra.c.DistXY(rb.c) < 10 * kTol)
            continue;
        Pair p{a.get(), b.get(), [ra](double t) { return ra.At(t); }, [ra](const CVector& q) { return ra.Circle(q); },
               [rb](const CVector& q) { return rb.Circle(q); }, [ra](const CVector& q) { return ra.Dist(q); },
               [rb](const CVector& q) { return rb.Dist(q); }};
        CheckIntersection(p, first + k, failures);
    }
    EXPECT_EQ(failures, 0);
}


// The smallest distance between A (sampled) and B (closed form), refined about the best
// samples.
double SampledMin(const std::function<CVector(double)>& atA, const std::function<double(const CVector&)>& distB)
{
    const int n = 2048;
    std::vector<double> v(n + 1);
    for (int i = 0; i <= n; ++i)
        v[i] = distB(atA(static_cast<double>(i) / n));
    double best = *std::min_element(v.begin(), v.end());
    for (int i = 0; i <= n; ++i) {
        const bool localMin = (i == 0 || v[i] <= v[i - 1]) && (i == n || v[i] <= v[i + 1]);
        const bool strict = (i > 0 && v[i] < v[i - 1]) || (i < n && v[i] < v[i + 1]);
        if (!localMin || !strict)
            continue;
        const double t = Golden([&](double x) { return distB(atA(x)); }, static_cast<double>(std::max(0, i - 1)) / n,
                                static_cast<double>(std::min(n, i + 1)) / n);
        best = std::min(best, distB(atA(t)));
    }
    return best;
}

// The distance contract: not above the sampled minimum by more than the tolerance, not below
// it (unless the elements touch within the tolerance, which is distance 0), nearest points on
// the elements, and the same answer both ways round.
void CheckDistance(CGraphicElem& a, CGraphicElem& b, const std::function<CVector(double)>& atA,
                   const std::function<double(const CVector&)>& distA,
                   const std::function<double(const CVector&)>& distB, double scale, uint64_t seed,
                   long& failures)
{
    const double ref = SampledMin(atA, distB);
    CVector ab[2], ba[2];
    const double d1 = Elem_Distance(a, b, ab);
    const double d2 = Elem_Distance(b, a, ba);
    const double slack = 1e-9 + 1e-14 * scale;
    std::ostringstream why;
    bool bad = false;
    for (double d : {d1, d2}) {
        if (d > ref + kTol) {
            bad = true;
            why << " distance " << d << " above the sampled minimum " << ref;
        }
        // Elements that come within the tolerance of one common point touch: distance 0.
        if (d < ref - slack && !(d == 0.0 && ref < 2.0 * kTol)) {
            bad = true;
            why << " distance " << d << " below the minimum " << ref;
        }
    }
    if (std::fabs(d1 - d2) > slack && !(d1 < kTol && d2 < kTol)) {
        bad = true;
        why << " order changes the distance: " << d1 << " / " << d2;
    }
    if (std::getenv("MIVO_GEOM_VERBOSE")) {
        why.precision(17);
        why << "\n  pairs (" << ab[0].x << ", " << ab[0].y << ")-(" << ab[1].x << ", " << ab[1].y << ") off "
            << distA(ab[0]) << " " << distB(ab[0]) << " / " << distA(ab[1]) << " " << distB(ab[1]) << "; ("
            << ba[0].x << ", " << ba[0].y << ")-(" << ba[1].x << ", " << ba[1].y << ") types " << int(a.GetType())
            << int(b.GetType());
    }
    for (const CVector* pr : {ab, ba}) {
        const bool aFirst = distA(pr[0]) < kTol && distB(pr[1]) < kTol;
        const bool bFirst = distB(pr[0]) < kTol && distA(pr[1]) < kTol;
        if (!aFirst && !bFirst) {
            bad = true;
            why << " nearest points off the elements";
        }
    }
    if (bad && ++failures <= 5)
        ADD_FAILURE() << Where(seed) << ":" << why.str();
}


TEST_F(GeometryProperty, Distances)
{
    long failures = 0;
    const uint64_t first = FirstSeed();
    for (long k = 0; k < Cases(); ++k) {
        Rng r(first + k);
        const int kind = r.I(4);
        if (kind == 0) {
            // Point and arc: inside the circle, near the centre, outside, near an end.
            const RefArc ra = RandomArc(r, Offset(r));
            auto a = ra.Make();
            if (!a)
                continue;
            CVector q;
            switch (r.I(3)) {
            case 0: q = ra.c + CVector(r.U(-1, 1), r.U(-1, 1), 0) * (ra.R * 2.0); break;
            case 1: q = ra.c + CVector(r.U(-1, 1), r.U(-1, 1), 0) * (kTol * r.U(0, 1)); break;
            default: q = ra.At(r.U(-0.1, 1.1)) * 1.0 + CVector(r.U(-1, 1), r.U(-1, 1), 0) * (ra.R * 0.01); break;
            }
            CPoint_type pt(q.x, q.y, q.z);
            CheckDistance(pt, *a, [q](double) { return q; }, [q](const CVector& x) { return x.DistXY(q); },
                          [ra](const CVector& x) { return ra.Dist(x); }, q.Length(), first + k, failures);
        } else if (kind == 1) {
            RefSeg rs;
            RefArc ra;
            if (!SegmentArcCase(r, rs, ra))
                continue;
            auto s = rs.Make();
            auto a = ra.Make();
            if (!a)
                continue;
            CheckDistance(*s, *a, [rs](double t) { return rs.At(t); }, [rs](const CVector& x) { return rs.Dist(x); },
                          [ra](const CVector& x) { return ra.Dist(x); }, ra.c.Length() + ra.R, first + k, failures);
        } else if (kind == 2) {
            const RefArc ra = RandomArc(r, Offset(r));
            const RefArc rb = SecondArc(r, ra);
            auto a = ra.Make();
            auto b = rb.Make();
            if (!a || !b)
                continue;
            CheckDistance(*a, *b, [ra](double t) { return ra.At(t); }, [ra](const CVector& x) { return ra.Dist(x); },
                          [rb](const CVector& x) { return rb.Dist(x); }, ra.c.Length() + ra.R + rb.R, first + k,
                          failures);
        } else {
            const CVector at = Offset(r);
            const double L = r.LogU(0.01, 1000.0);
            RefSeg a{at, at + CVector(r.U(-1, 1), r.U(-1, 1), 0) * L};
            RefSeg b{a.At(r.U(-0.5, 1.5)) + CVector(r.U(-1, 1), r.U(-1, 1), 0) * (L * r.LogU(1e-6, 1.0)), CVector()};
            b.b = b.a + CVector(r.U(-1, 1), r.U(-1, 1), 0) * r.LogU(0.01, 1000.0);
            auto sa = a.Make();
            auto sb = b.Make();
            CheckDistance(*sa, *sb, [a](double t) { return a.At(t); }, [a](const CVector& x) { return a.Dist(x); },
                          [b](const CVector& x) { return b.Dist(x); }, at.Length() + L, first + k, failures);
        }
    }
    EXPECT_EQ(failures, 0);
}

TEST_F(GeometryProperty, ThreePointArcs)
{
    long failures = 0;
    const uint64_t first = FirstSeed();
    for (long k = 0; k < Cases(); ++k) {
        Rng r(first + k);
        RefArc ra;
        ra.R = r.LogU(0.001, 100000.0);
        ra.c = Offset(r) + CVector(r.U(-1, 1), r.U(-1, 1), 0) * 10.0;
        ra.a0 = r.U(-kPi, kPi);
        // Every bulge, from nearly straight to nearly closed.
        ra.sweep = r.Sign() * (r.I(3) == 0 ? r.LogU(1e-6, 0.05) : r.U(0.05, 2 * kPi - 1e-3));
        const double tm = r.U(0.05, 0.95);
        const CVector s = ra.At(0), m = ra.At(tm), e = ra.At(1);
        CArc_type arc;
        const bool ok = arc.SetBy3Points(s, m, e);
        // Below this the bulge is lost in the coordinates' last digits.
        const double sagitta = 2.0 * ra.R * std::pow(std::sin(0.25 * ra.sweep), 2);
        const double resolution = 1e-13 * (1.0 + s.Length());
        std::ostringstream why;
        bool bad = false;
        if (s.Dist(m) < kTol || e.Dist(m) < kTol) {
            if (ok) {
                bad = true;
                why << " coincident points accepted";
            }
        } else if (!ok) {
            // Refused only when the points are collinear to the last digits.
            if (sagitta > resolution) {
                bad = true;
                why << " arc refused, sagitta " << ra.R * (1.0 - std::cos(0.5 * ra.sweep));
            }
        } else {
            // The element follows the known arc wherever it is measured, and has its length.
            CVector c;
            arc.GetCenter(c.x, c.y, c.z);
            const double R = std::fabs(arc.GetRadius());
            for (int i = 0; i <= 32; ++i) {
                const CVector q = ra.At(i / 32.0);
                CVector qq = q;
                if (std::fabs(q.DistXY(c) - R) > 0.1 * kTol || arc.IsPointOn(&qq, 0, kTol) == 0) {
                    bad = true;
                    why << " point " << i << " of the arc off the element (" << q.DistXY(c) - R << ")";
                    break;
                }
            }
            // Beside 1e-6 and 1e-5, the digits a nearly closed arc far from the origin loses:
            // its ends lie close together in large coordinates.
            const double lost = 1e-15 * (1.0 + s.Length()) * ra.Length() / std::max(s.Dist(e), 1e-300);
            if (std::fabs(arc.GetLength() - ra.Length()) > 1e-6 * ra.Length() + 0.02 * kTol + lost) {
                bad = true;
                why << " length " << arc.GetLength() << " for " << ra.Length();
            }
            if ((arc.GetRadius() > 0.0) != (ra.sweep > 0.0) && sagitta > resolution) {
                bad = true;
                why << " wrong sense";
            }
        }
        if (bad && std::getenv("MIVO_GEOM_VERBOSE")) {
            CVector c;
            arc.GetCenter(c.x, c.y, c.z);
            why.precision(17);
            why << "\n  reference " << Describe(ra) << " middle at " << tm << "\n  element centre (" << c.x << ", "
                << c.y << ") radius " << arc.GetRadius() << " sweep " << arc.GetSweepAngle();
        }
        if (bad && ++failures <= 5)
            ADD_FAILURE() << Where(first + k) << ":" << why.str();
    }
    EXPECT_EQ(failures, 0);
}

// The second dispatcher intersects in space, through the arcs' spline forms: every
// transversal crossing of a segment and an arc is found there too.
TEST_F(GeometryProperty, SplineFormIntersections)
{
    long failures = 0;
    const uint64_t first = FirstSeed();
    const long cases = std::max(1L, Cases() / 10);
    for (long k = 0; k < cases; ++k) {
        Rng r(first + k);
        RefSeg rs;
        RefArc ra;
        if (!SegmentArcCase(r, rs, ra))
            continue;
        auto s = rs.Make();
        auto a = ra.Make();
        if (!a)
            continue;
        CVector* pts = nullptr;
        const int n = Elem_Intersect_Alt(*s, *a, &pts);
        std::vector<CVector> got(pts, pts + std::max(0, n));
        auto g = [&](double t) { return ra.Circle(rs.At(t)); };
        for (const Contact& c : Contacts(g, 0.0)) {
            const CVector x = rs.At(c.t);
            // Transversal crossings inside the arc, away from its ends.
            const CVector d = rs.b - rs.a;
            const CVector radial = x - ra.c;
            // The line's angle with the tangent: its direction against the radius.
            const double sine = std::fabs(d.x * radial.x + d.y * radial.y) / (d.Length() * radial.Length());
            // Where the chord between the two crossings stays within the tolerance of the circle
            // the spline routine rightly sees one meeting region.
            const double bow = ra.R * (1.0 - std::sqrt(std::max(0.0, 1.0 - sine * sine)));
            if (!c.crossing || sine < 0.05 || bow < 2.0 * kTol || ra.Dist(x) > 1e-9 || x.DistXY(ra.At(0)) < 0.01
                || x.DistXY(ra.At(1)) < 0.01 || c.t < 0.01 || c.t > 0.99)
                continue;
            // The spline routine's points are within its tolerance of both curves: along a
            // crossing at the angle theta that leaves them up to 0.0005 / sin(theta) from it.
            bool seen = false;
            for (const CVector& q : got)
                seen = seen || q.Dist(x) < 2.0 * kTol / sine;
            if (!seen && ++failures <= 5) {
                std::ostringstream why;
                why.precision(17);
                why << " crossing at (" << x.x << ", " << x.y << ") missed; " << Describe(ra) << "; segment (" << rs.a.x
                    << ", " << rs.a.y << ") - (" << rs.b.x << ", " << rs.b.y << "); found";
                for (const CVector& q : got)
                    why << " (" << q.x << ", " << q.y << ")";
                ADD_FAILURE() << Where(first + k) << ":" << why.str();
            }
        }
    }
    EXPECT_EQ(failures, 0);
}

// A clamped cubic B-spline of weight-1 poles, evaluated here by de Boor's algorithm (shares
// nothing with the spline library).
struct RefSpline {
    std::vector<CVector> poles;
    std::vector<double> knots;  // clamped, from 0 to 1
    CVector At(double t) const
    {
        const int p = 3, n = static_cast<int>(poles.size());
        t = std::min(1.0, std::max(0.0, t));
        int k = p;
        while (k < n - 1 && knots[k + 1] <= t)
            ++k;
        CVector d[4];
        for (int j = 0; j <= p; ++j)
            d[j] = poles[k - p + j];
        for (int r = 1; r <= p; ++r)
            for (int j = p; j >= r; --j) {
                const int i = k - p + j;
                const double den = knots[i + p - r + 1] - knots[i];
                const double a = den > 0.0 ? (t - knots[i]) / den : 0.0;
                d[j] = d[j - 1] * (1.0 - a) + d[j] * a;
            }
        return d[p];
    }
    CVector Tangent(double t) const
    {
        const double h = 1e-7;
        const double lo = std::max(0.0, t - h), hi = std::min(1.0, t + h);
        return (At(hi) - At(lo)) * (1.0 / (hi - lo));
    }
    std::unique_ptr<CSpline_type> Make() const
    {
        auto s = std::make_unique<CSpline_type>(poles.data(), static_cast<int>(poles.size()), knots.data(), 3, 0.0, 1.0);
        s->UpdatePolyline();
        return s;
    }
};

RefSpline RandomSpline(Rng& r, const CVector& at, double size)
{
    RefSpline s;
    const int n = 4 + r.I(6);
    for (int i = 0; i < n; ++i)
        s.poles.push_back(at + CVector(r.U(-1, 1), r.U(-1, 1), 0.0) * size);
    s.knots.assign(4, 0.0);
    for (int i = 1; i < n - 3; ++i)
        s.knots.push_back(static_cast<double>(i) / (n - 3));
    s.knots.insert(s.knots.end(), 4, 1.0);
    return s;
}

// Transversal crossings of spline a with spline b (parameters of a and b): the crossings of
// their dense polylines, refined by Newton's method on the two curves.
std::vector<std::pair<double, double>> SplineCrossings(const RefSpline& a, const RefSpline& b)
{
    const int n = 2048;
    std::vector<CVector> pa(n + 1), pb(n + 1);
    for (int i = 0; i <= n; ++i) {
        pa[i] = a.At(static_cast<double>(i) / n);
        pb[i] = b.At(static_cast<double>(i) / n);
    }
    auto box = [](const std::vector<CVector>& p, int i0, int i1, CVector& lo, CVector& hi) {
        lo = hi = p[i0];
        for (int i = i0; i <= i1; ++i) {
            lo = CVector(std::min(lo.x, p[i].x), std::min(lo.y, p[i].y), 0);
            hi = CVector(std::max(hi.x, p[i].x), std::max(hi.y, p[i].y), 0);
        }
    };
    std::vector<std::pair<double, double>> out;
    const int chunk = 64;
    for (int i0 = 0; i0 < n; i0 += chunk) {
        CVector la, ha;
        box(pa, i0, i0 + chunk, la, ha);
        for (int j0 = 0; j0 < n; j0 += chunk) {
            CVector lb, hb;
            box(pb, j0, j0 + chunk, lb, hb);
            if (la.x > hb.x || lb.x > ha.x || la.y > hb.y || lb.y > ha.y)
                continue;
            for (int i = i0; i < i0 + chunk; ++i)
                for (int j = j0; j < j0 + chunk; ++j) {
                    const CVector u = pa[i + 1] - pa[i], v = pb[j + 1] - pb[j], w = pb[j] - pa[i];
                    const double den = u.x * v.y - u.y * v.x;
                    if (den == 0.0)
                        continue;
                    const double ta = (w.x * v.y - w.y * v.x) / den, tb = (w.x * u.y - w.y * u.x) / den;
                    if (ta < 0.0 || ta >= 1.0 || tb < 0.0 || tb >= 1.0)
                        continue;
                    double s = (i + ta) / n, t = (j + tb) / n;
                    for (int k = 0; k < 30; ++k) {
                        const CVector f = a.At(s) - b.At(t), da = a.Tangent(s), db = b.Tangent(t) * -1.0;
                        const double det = da.x * db.y - da.y * db.x;
                        if (det == 0.0)
                            break;
                        s -= (f.x * db.y - f.y * db.x) / det;
                        t -= (da.x * f.y - da.y * f.x) / det;
                        s = std::min(1.0, std::max(0.0, s));
                        t = std::min(1.0, std::max(0.0, t));
                    }
                    out.emplace_back(s, t);
                }
        }
    }
    return out;
}

// Contacts of true splines (not arcs in their spline form) with segments, arcs and other
// splines, in both dispatchers, against a second method: the spline evaluated here and
// sampled densely. Every transversal crossing away from the ends is reported within the
// tolerance along the crossing's angle. SISL alone missed 817 of 27 818 crossings of 20 000
// cases (189 with arcs, 627 with splines, 1 with a segment's line); 25 of 677 in the
// default 500.
TEST_F(GeometryProperty, TrueSplineContactsAgainstDenseSampling)
{
    long failures = 0, crossings = 0, missedBy[3] = {0, 0, 0};
    const uint64_t first = FirstSeed() + 7777;
    const long cases = std::max(1L, Cases() / 20);
    for (long k = 0; k < cases; ++k) {
        Rng r(first + k);
        static const double far[] = {0.0, 0.0, 0.0, 1e3, 1e5};
        const double f = far[r.I(5)];
        const CVector at(f * r.U(-1, 1), f * r.U(-1, 1), 0.0);
        const double size = r.LogU(0.05, 300.0);
        const RefSpline rs = RandomSpline(r, at, size);
        auto spline = rs.Make();
        const int kind = r.I(3);
        std::unique_ptr<CGeometrie> other;
        // The crossings as points, with the sine of their angle.
        std::vector<std::pair<CVector, double>> want;
        std::ostringstream note;
        note.precision(17);
        note << "spline of " << rs.poles.size() << " poles from (" << rs.poles[0].x << ", " << rs.poles[0].y << ") size "
             << size;
        auto keep = [&](double t, const CVector& x, const CVector& along) {
            const CVector d = rs.Tangent(t);
            const double sine = std::fabs(d.x * along.y - d.y * along.x) / (d.LengthXY() * along.LengthXY());
            if (t > 0.01 && t < 0.99 && sine >= 0.05)
                want.emplace_back(x, sine);
        };
        if (kind == 0) {
            RefSeg seg;
            seg.a = at + CVector(r.U(-1.5, 1.5), r.U(-1.5, 1.5), 0.0) * size;
            seg.b = at + CVector(r.U(-1.5, 1.5), r.U(-1.5, 1.5), 0.0) * size;
            other = seg.Make();
            note << "; segment (" << seg.a.x << ", " << seg.a.y << ") - (" << seg.b.x << ", " << seg.b.y << ")";
            for (const Contact& c : Contacts([&](double t) { return seg.Line(rs.At(t)); }, 0.0)) {
                const CVector x = rs.At(c.t);
                if (c.crossing && seg.Dist(x) < 1e-9 && x.DistXY(seg.a) > 0.01 * size && x.DistXY(seg.b) > 0.01 * size)
                    keep(c.t, x, seg.b - seg.a);
            }
        } else if (kind == 1) {
            RefArc ra;
            ra.R = size * r.LogU(0.05, 2.0);
            ra.c = at + CVector(r.U(-1, 1), r.U(-1, 1), 0.0) * size;
            ra.a0 = r.U(-kPi, kPi);
            ra.sweep = r.Sign() * r.U(0.05, 2.0 * kPi - 0.05);
            auto arc = ra.Make();
            if (!arc)
                continue;
            other = std::move(arc);
            note << "; " << Describe(ra);
            for (const Contact& c : Contacts([&](double t) { return ra.Circle(rs.At(t)); }, 0.0)) {
                const CVector x = rs.At(c.t);
                if (c.crossing && ra.Dist(x) < 1e-9 && x.DistXY(ra.At(0)) > 0.01 * ra.R && x.DistXY(ra.At(1)) > 0.01 * ra.R)
                    keep(c.t, x, CVector(-(x.y - ra.c.y), x.x - ra.c.x, 0.0));
            }
        } else {
            const RefSpline rb = RandomSpline(r, at, size);
            other = rb.Make();
            note << "; spline of " << rb.poles.size() << " poles from (" << rb.poles[0].x << ", " << rb.poles[0].y << ")";
            for (const auto& st : SplineCrossings(rs, rb)) {
                const CVector x = rs.At(st.first);
                if (x.DistXY(rb.At(st.second)) < 1e-9 && st.second > 0.01 && st.second < 0.99)
                    keep(st.first, x, rb.Tangent(st.second));
            }
        }
        crossings += static_cast<long>(want.size());
        for (int alt = 0; alt < 2; ++alt) {
            CVector* pts = nullptr;
            const int n = alt ? Elem_Intersect_Alt(*spline, *other, &pts) : Elem_Intersect(*spline, *other, &pts);
            const std::vector<CVector> got(pts, pts + std::max(0, n));
            for (const auto& w : want) {
                bool seen = false;
                for (const CVector& q : got)
                    seen = seen || q.DistXY(w.first) < 2.0 * kTol / w.second;
                if (seen)
                    continue;
                ++missedBy[kind];
                if (++failures <= 5) {
                    std::ostringstream found;
                    for (const CVector& q : got)
                        found << " (" << q.x << ", " << q.y << ")";
                    ADD_FAILURE() << Where(first + k) << ": " << (alt ? "Elem_Intersect_Alt" : "Elem_Intersect")
                                  << " misses the crossing at (" << std::setprecision(17) << w.first.x << ", "
                                  << w.first.y << ") at sine " << w.second << "; found" << found.str() << "; "
                                  << note.str();
                }
            }
        }
    }
    EXPECT_EQ(failures, 0) << "of " << crossings << " crossings, each asked of both dispatchers";
    std::printf("%ld crossings, %ld missed (segments %ld, arcs %ld, splines %ld)\n", crossings, failures,
                missedBy[0], missedBy[1], missedBy[2]);
}

// The cases the property checks were built from, named.
TEST_F(GeometryProperty, KnownCases)
{
    // Nested circles: radius 2 at (5, 0) inside radius 10 at the origin are 3 apart, both ways.
    CArc_type outer(CVector(10, 0, 0), CVector(10, 0, 0), 1, CVector(0, 0, 0));
    CArc_type inner(CVector(7, 0, 0), CVector(7, 0, 0), 1, CVector(5, 0, 0));
    CVector pair[2];
    EXPECT_NEAR(Elem_Distance(outer, inner, pair), 3.0, 1e-9);
    EXPECT_NEAR(Elem_Distance(inner, outer, pair), 3.0, 1e-9);
    EXPECT_NEAR(Dist_ArcArc(outer, inner, pair), 3.0, 1e-9);
    EXPECT_NEAR(Dist_ArcArc(inner, outer, pair), 3.0, 1e-9);

    // A line tangent within 1e-6 to a circle of radius 0.01 keeps its crossing on a quarter
    // arc that ends between the two crossings.
    {
        CArc_type small(CVector(0.01, 0, 0), CVector(0, 0.01, 0), 1, CVector(0, 0, 0));
        const double y = 0.01 - 1e-6;
        CSegment_type line(CVector(-1, y, 0), CVector(1, y, 0));
        CVector* pts = nullptr;
        const int n = Elem_Intersect(line, small, &pts);
        bool kept = false;
        for (int i = 0; i < n; ++i)
            kept = kept || (small.IsPointOn(&pts[i], 0, kTol) && line.IsPointOn(&pts[i], 0, kTol));
        EXPECT_TRUE(kept);
    }
    // A large circle: the crossings are 0.1 from the foot, each found where it is.
    {
        CArc_type big(CVector(1000, 0, 0), CVector(0, 1000, 0), 1, CVector(0, 0, 0));
        const double y = 1000 - 4e-6;
        CSegment_type line(CVector(-2, y, 0), CVector(2, y, 0));
        CVector* pts = nullptr;
        const int n = Elem_Intersect(line, big, &pts);
        ASSERT_EQ(n, 2);
        EXPECT_NEAR(std::fabs(pts[0].x), std::sqrt(2 * 1000 * 4e-6), 1e-6);
    }
    // A circle inside another, touching within 1e-5: the contact is kept on both arcs.
    {
        CArc_type big(CVector(10, 0, 0), CVector(10, 0, 0), 1, CVector(0, 0, 0));
        CArc_type smallIn;
        smallIn.SetByCentre(CVector(9 - 1e-5, 1, 0), CVector(9 - 1e-5, -1, 0), -1, CVector(9 - 1e-5, 0, 0));
        CVector* pts = nullptr;
        const int n = Elem_Intersect(big, smallIn, &pts);
        bool kept = false;
        for (int i = 0; i < n; ++i)
            kept = kept || (big.IsPointOn(&pts[i], 0, kTol) && smallIn.IsPointOn(&pts[i], 0, kTol));
        EXPECT_TRUE(kept);
    }
    // A segment far from the origin crossing a circle: the points stay on the line.
    {
        const CVector o(5e7, -5e7, 0);
        CArc_type c(o + CVector(1, 0, 0), o + CVector(1, 0, 0), 1, o);
        CSegment_type line(o + CVector(-3, 0.3, 0), o + CVector(3, 0.31, 0));
        CVector* pts = nullptr;
        ASSERT_EQ(Elem_Intersect(line, c, &pts), 2);
        for (int i = 0; i < 2; ++i) {
            CVector q = pts[i];
            EXPECT_NE(line.IsPointOn(&q, 0, 1e-6), 0);
            EXPECT_NEAR(q.DistXY(o), 1.0, 1e-6);
        }
    }
    // A transversal crossing of a segment and an arc of radius 0.257 that SISL's spline form
    // of the arc missed: the second dispatcher finds it (by the exact routine), either order.
    {
        const CVector c(-0.048500279527135752, -0.097132505145860373, 0);
        const double R = 0.25678892362583111, a0 = -2.0108272326984604, sweep = 1.1356786960081071;
        CArc_type arc(c + CVector(R * std::cos(a0), R * std::sin(a0), 0),
                      c + CVector(R * std::cos(a0 + sweep), R * std::sin(a0 + sweep), 0), 1, c);
        CSegment_type line(CVector(0.31874827241865267, -0.43848110916565869, 0),
                           CVector(-0.18127609064691474, -0.23986948769387081, 0));
        const CVector x(0.053102985194254104, -0.3329657680560531, 0);
        for (bool swap : {false, true}) {
            CVector* pts = nullptr;
            const int n = swap ? Elem_Intersect_Alt(arc, line, &pts) : Elem_Intersect_Alt(line, arc, &pts);
            bool seen = false;
            for (int i = 0; i < n; ++i)
                seen = seen || pts[i].Dist(x) < 2 * kTol;
            EXPECT_TRUE(seen) << "swapped " << swap;
        }
    }
}

// Exact tangencies of small arcs (radius 1e-4 to 0.02, near and far from the origin) with a
// segment, and with another arc outside or inside: one contact, at the closed-form tangent
// point, accepted by both elements, in either order and by both dispatchers.
TEST_F(GeometryProperty, TangenciesOfSmallArcs)
{
    const double radii[] = {1e-4, 3e-4, 1e-3, 0.005, 0.02};
    const CVector places[] = {CVector(0, 0, 0), CVector(1e3, -1e3, 0), CVector(-1e5, 1e5, 0),
                              CVector(5e7, -5e7, 0)};
    long failures = 0;
    auto check = [&failures](CGeometrie& a, CGeometrie& b, const CVector& t, const std::string& what) {
        // The centres far from the origin carry its rounding: the point within 1e-7 of it.
        const double tol = 1e-7 + 1e-15 * std::max(std::fabs(t.x), std::fabs(t.y));
        for (int alt = 0; alt < 2; ++alt)
            for (int swap = 0; swap < 2; ++swap) {
                CGeometrie& x = swap ? b : a;
                CGeometrie& y = swap ? a : b;
                CVector* pts = nullptr;
                const int n = alt ? Elem_Intersect_Alt(x, y, &pts) : Elem_Intersect(x, y, &pts);
                bool bad = n != 1;
                std::ostringstream why;
                why.precision(17);
                why << what << (alt ? " alt" : "") << (swap ? " swapped" : "") << ": " << n << " points";
                for (int i = 0; i < n; ++i) {
                    CVector q = pts[i];
                    const bool on = x.IsPointOn(&q, 0, kTol) != 0 && y.IsPointOn(&q, 0, kTol) != 0;
                    bad = bad || !on || pts[i].DistXY(t) > tol;
                    why << " (" << pts[i].x << ", " << pts[i].y << ") at " << pts[i].DistXY(t) << (on ? "" : " off");
                }
                if (bad && ++failures <= 10)
                    ADD_FAILURE() << why.str();
            }
    };
    for (const CVector& o : places)
        for (double R : radii)
            for (int k = 0; k < 7; ++k) {
                // The contact at angle w of a circle about c, inside an arc from w - 0.3 - k / 4
                // to w + 0.2 + k / 3 (the last a full circle), turning either way.
                const double w = -2.9 + 0.83 * k;
                const CVector c = o + CVector(0.37 * R, -0.21 * R, 0);
                const CVector n(std::cos(w), std::sin(w), 0), u(-n.y, n.x, 0);
                const CVector t = c + n * R;
                const double lo = w - 0.3 - 0.25 * k, hi = w + 0.2 + k / 3.0;
                auto on = [&c](double r, double v) { return c + CVector(std::cos(v), std::sin(v), 0) * r; };
                CArc_type arc;
                if (k == 6)
                    arc.SetByCentre(on(R, lo), on(R, lo), 1, c);
                else if (k % 2)
                    arc.SetByCentre(on(R, hi), on(R, lo), -1, c);
                else
                    arc.SetByCentre(on(R, lo), on(R, hi), 1, c);
                std::ostringstream what;
                what.precision(17);
                what << "R " << R << " at (" << o.x << ", " << o.y << ") angle " << w;
                // A segment along the tangent (ten tolerances long at least), the contact at a fifth to four fifths of it.
                const double len = std::max(R * (k % 3 == 0 ? 0.5 : k % 3 == 1 ? 20.0 : 5e4), 10 * kTol);
                const double f = 0.2 + 0.1 * k;
                CSegment_type seg(t - u * (f * len), t + u * ((1.0 - f) * len));
                check(seg, arc, t, what.str() + " segment");
                // Arcs touching it outside and inside (the smaller inside the larger either way).
                for (double ratio : {0.3, 1.0, 4.0, 1e3}) {
                    const double R2 = R * ratio;
                    for (int inside = 0; inside < 2; ++inside) {
                        if (inside && ratio == 1.0)
                            continue;
                        const CVector c2 = inside ? t - n * R2 : t + n * R2;
                        const double v = inside ? w : w + kPi;
                        CArc_type other;
                        other.SetByCentre(c2 + CVector(std::cos(v - 0.4), std::sin(v - 0.4), 0) * R2,
                                          c2 + CVector(std::cos(v + 0.6), std::sin(v + 0.6), 0) * R2, 1, c2);
                        std::ostringstream w2;
                        w2 << what.str() << (inside ? " inner" : " outer") << " arc R2 " << R2;
                        check(arc, other, t, w2.str());
                    }
                }
            }
    EXPECT_EQ(failures, 0);
}

}  // namespace geometry_property
