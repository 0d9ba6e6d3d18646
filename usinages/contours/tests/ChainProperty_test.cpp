// Property checks of point containment and of crossings near arc ends, against a winding
// number on a fine discretisation and closed forms, on generated hostile cases: rectangles
// with a side slightly off horizontal, slivers, stars, rounded rectangles and circles, with
// points far away, level with vertices, beside long sides and just off the contour.
// MIVO_GEOM_CASES sets the cases per property (default 10000), MIVO_GEOM_SEED the first seed;
// a failure names the seed of its case.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <random>
#include <sstream>

#include "ChainTestUtil.h"
#include "contours/ChainContain.h"
#include "geometry/VectorList.h"
#include "geometry/tests/PropertyCases.h"

namespace chain_property {

using namespace property_cases;

constexpr double kTol = 0.0005;
constexpr double kPi = 3.14159265358979323846;

// A contour piece as the generator knows it: a segment, or an arc by centre, radius, start
// angle and signed sweep.
struct Piece {
    bool arc = false;
    CVector a, b, c;
    double R = 0.0, a0 = 0.0, sweep = 0.0;
    CVector At(double t) const
    {
        if (!arc)
            return a + (b - a) * t;
        const double w = a0 + sweep * t;
        return CVector(c.x + R * std::cos(w), c.y + R * std::sin(w), 0.0);
    }
};

Piece Line(const CVector& a, const CVector& b)
{
    Piece p;
    p.a = a;
    p.b = b;
    return p;
}

Piece Round(const CVector& c, double R, double a0, double sweep)
{
    Piece p;
    p.arc = true;
    p.c = c;
    p.R = R;
    p.a0 = a0;
    p.sweep = sweep;
    p.a = p.At(0);
    p.b = p.At(1);
    return p;
}

// A closed contour of one of the hostile kinds, counter-clockwise.
std::vector<Piece> RandomContour(Rng& r)
{
    const CVector o(r.U(-1000, 1000), r.U(-1000, 1000), 0.0);
    const double L = r.LogU(0.05, 1000.0);
    const double H0 = L * r.LogU(0.01, 1.0);
    std::vector<Piece> k;
    switch (r.I(5)) {
    case 0: {
        // A rectangle, one corner maybe lifted so that a side is 0.0003 off horizontal.
        const double lift = r.I(2) ? r.Sign() * 0.0003 : 0.0;
        const CVector p0 = o, p1 = o + CVector(L, lift, 0), p2 = o + CVector(L, H0 + 0.001, 0),
                      p3 = o + CVector(0, H0 + 0.001, 0);
        k = {Line(p0, p1), Line(p1, p2), Line(p2, p3), Line(p3, p0)};
        break;
    }
    case 1: {
        // A sliver: a long base and an apex very near it.
        const double h = L * r.LogU(1e-5, 1e-2) + 2 * kTol;
        const CVector p0 = o, p1 = o + CVector(L, r.U(-1, 1) * h * 0.5, 0), p2 = o + CVector(L * r.U(0, 1), h, 0);
        k = {Line(p0, p1), Line(p1, p2), Line(p2, p0)};
        break;
    }
    case 2: {
        // A star about o; some vertices share a level.
        const int n = 3 + r.I(10);
        std::vector<CVector> v;
        for (int i = 0; i < n; ++i) {
            const double w = 2 * kPi * (i + r.U(0.1, 0.9)) / n;
            const double rad = L * r.U(0.2, 1.0);
            v.push_back(o + CVector(rad * std::cos(w), rad * std::sin(w), 0));
        }
        if (n > 3 && r.I(2))
            v[2].y = v[0].y;
        for (int i = 0; i < n; ++i)
            k.push_back(Line(v[i], v[(i + 1) % n]));
        break;
    }
    case 3: {
        // A rounded rectangle.
        const double H = std::max(H0, 0.01);
        // Fillets whose three points stay apart by more than the tolerance.
        const double f = std::max(0.002, std::min(L, H) * r.U(0.01, 0.5));
        const CVector c0 = o + CVector(f, f, 0), c1 = o + CVector(L - f, f, 0), c2 = o + CVector(L - f, H - f, 0),
                      c3 = o + CVector(f, H - f, 0);
        k = {Line(o + CVector(f, 0, 0), o + CVector(L - f, 0, 0)), Round(c1, f, -kPi / 2, kPi / 2),
             Line(o + CVector(L, f, 0), o + CVector(L, H - f, 0)), Round(c2, f, 0, kPi / 2),
             Line(o + CVector(L - f, H, 0), o + CVector(f, H, 0)), Round(c3, f, kPi / 2, kPi / 2),
             Line(o + CVector(0, H - f, 0), o + CVector(0, f, 0)), Round(c0, f, kPi, kPi / 2)};
        // The lines end exactly where the arcs' closed forms put their ends.
        for (size_t i = 1; i < k.size(); i += 2) {
            k[i - 1].b = k[i].a;
            k[(i + 1) % k.size()].a = k[i].b;
        }
        break;
    }
    default: {
        // A full circle, or a half disc (a diameter and a half circle).
        const double R = L * 0.5;
        const double a0 = r.U(-kPi, kPi);
        if (r.I(2)) {
            k = {Round(o, R, a0, 2 * kPi)};
        } else {
            Piece half = Round(o, R, a0, kPi);
            k = {half, Line(half.b, half.a)};
        }
        break;
    }
    }
    return k;
}

// The elements of the contour, in its order or reversed, from a random first piece.
void Build(Rng& r, const std::vector<Piece>& k, CGraphicElemList& list)
{
    const bool reverse = r.I(2) != 0;
    const size_t n = k.size(), first = static_cast<size_t>(r.I(static_cast<int>(n)));
    for (size_t j = 0; j < n; ++j) {
        const Piece& p = k[(first + (reverse ? n - j : j)) % n];
        CVector s = p.a, e = p.b;
        if (reverse)
            std::swap(s, e);
        if (!p.arc) {
            list.AddTail(new CSegment_type(s, e));
        } else if (std::fabs(p.sweep) >= 2 * kPi - 1e-12) {
            CArc_type* c = new CArc_type(p.At(0), p.At(1.0 / 3.0), p.At(2.0 / 3.0));
            c->SetFullCircle();
            list.AddTail(c);
        } else {
            list.AddTail(new CArc_type(s, p.At(0.5), e));
        }
    }
}

// Reference: the contour as a fine polygon (chords within 1e-6 of the arcs), its distance
// and its winding number by the sum of angles.
std::vector<CVector> Fine(const std::vector<Piece>& k)
{
    std::vector<CVector> v;
    for (const Piece& p : k) {
        int n = 1;
        if (p.arc) {
            const double step = 2.0 * std::sqrt(2.0 * 1e-6 / p.R);
            n = std::min(200000, std::max(8, static_cast<int>(std::ceil(std::fabs(p.sweep) / step))));
        }
        for (int i = 0; i < n; ++i)
            v.push_back(p.At(static_cast<double>(i) / n));
    }
    return v;
}

double DistTo(const std::vector<CVector>& v, const CVector& q)
{
    double best = 1e300;
    for (size_t i = 0; i < v.size(); ++i) {
        const CVector& a = v[i];
        const CVector& b = v[(i + 1) % v.size()];
        const double dx = b.x - a.x, dy = b.y - a.y, l2 = dx * dx + dy * dy;
        double t = l2 > 0 ? ((q.x - a.x) * dx + (q.y - a.y) * dy) / l2 : 0.0;
        t = std::min(1.0, std::max(0.0, t));
        best = std::min(best, std::hypot(a.x + t * dx - q.x, a.y + t * dy - q.y));
    }
    return best;
}

int Winding(const std::vector<CVector>& v, const CVector& q)
{
    double sum = 0.0;
    for (size_t i = 0; i < v.size(); ++i) {
        const CVector& a = v[i];
        const CVector& b = v[(i + 1) % v.size()];
        const double ax = a.x - q.x, ay = a.y - q.y, bx = b.x - q.x, by = b.y - q.y;
        sum += std::atan2(ax * by - ay * bx, ax * bx + ay * by);
    }
    return static_cast<int>(std::lround(sum / (2 * kPi)));
}

// Points to ask about: anywhere near, far away level with a vertex, just off the contour,
// beside the middle of a side.
CVector Probe(Rng& r, const std::vector<Piece>& k, const std::vector<CVector>& fine)
{
    CVector lo(1e300, 1e300, 0), hi(-1e300, -1e300, 0);
    for (const CVector& p : fine) {
        lo.x = std::min(lo.x, p.x);
        lo.y = std::min(lo.y, p.y);
        hi.x = std::max(hi.x, p.x);
        hi.y = std::max(hi.y, p.y);
    }
    const Piece& p = k[static_cast<size_t>(r.I(static_cast<int>(k.size())))];
    switch (r.I(5)) {
    case 0: return CVector(r.U(lo.x, hi.x), r.U(lo.y, hi.y), 0) + CVector(r.U(-1, 1), r.U(-1, 1), 0) * 0.1 * (hi.x - lo.x);
    case 1: {
        // Level with a vertex, from far left to just right of it.
        const CVector v = p.a;
        return CVector(v.x - r.U(-0.001, 1.0) * r.LogU(0.001, 250.0), v.y, r.U(-5, 5));
    }
    case 2: {
        // Just off the contour, on either side.
        const double t = r.U(0, 1);
        const CVector on = p.At(t);
        const CVector d = p.At(std::min(1.0, t + 1e-6)) - p.At(std::max(0.0, t - 1e-6));
        CVector n(-d.y, d.x, 0);
        if (n.Length() <= 0)
            return on;
        n.Normalize();
        return on + n * (r.Sign() * r.LogU(1e-6, 0.2));
    }
    case 3: {
        // Beside the middle of a side, 0.01 off.
        const CVector on = p.At(0.5);
        const CVector d = p.At(0.5 + 1e-6) - p.At(0.5 - 1e-6);
        CVector n(-d.y, d.x, 0);
        if (n.Length() <= 0)
            return on;
        n.Normalize();
        return on + n * (0.01 * r.Sign());
    }
    default: {
        // Far, 100 mm out, level with a vertex or a side's end.
        const CVector v = r.I(2) ? p.a : p.b;
        return CVector(lo.x - 100.0 - r.U(0, 150), v.y, 0);
    }
    }
}


using ChainProperty = ChainTest;

TEST_F(ChainProperty, ContainmentAgreesWithWindingNumber)
{
    long failures = 0;
    const uint64_t first = FirstSeed();
    for (long c = 0; c < Cases(); ++c) {
        Rng r(first + c);
        const std::vector<Piece> k = RandomContour(r);
        const std::vector<CVector> fine = Fine(k);
        CGraphicElemList list;
        Build(r, k, list);
        for (int probe = 0; probe < 4; ++probe) {
            const CVector q = Probe(r, k, fine);
            const double d = DistTo(fine, CVector(q.x, q.y, 0));
            if (std::fabs(d - kTol) < 2e-6)
                continue;  // at the tolerance itself either answer is right
            // Crossing parity: a star whose vertices were moved level may cross itself.
            const bool expected = d < kTol || Winding(fine, q) % 2 != 0;
            if (Chain_Contains_Point(list, q) != expected && ++failures <= 5) {
                std::ostringstream why;
                why.precision(17);
                if (std::getenv("MIVO_GEOM_VERBOSE"))
                    for (const Piece& p : k)
                        why << "\n  " << (p.arc ? "arc" : "line") << " (" << p.a.x << ", " << p.a.y << ") - (" << p.b.x
                            << ", " << p.b.y << ") centre (" << p.c.x << ", " << p.c.y << ") R " << p.R << " sweep "
                            << p.sweep;
                ADD_FAILURE() << Where(first + c) << ": point (" << q.x << ", " << q.y << ") at " << d
                              << " from the contour, expected " << (expected ? "inside" : "outside") << why.str();
            }
        }
        DeletePtrList(list);
    }
    EXPECT_EQ(failures, 0);
}

TEST_F(ChainProperty, CrossingsNearArcEndsAreReportedWhereTheyAre)
{
    long failures = 0;
    const uint64_t first = FirstSeed();
    for (long c = 0; c < Cases(); ++c) {
        Rng r(first + c);
        const double R = r.LogU(0.1, 1000.0);
        const Piece arc = Round(CVector(r.U(-100, 100), r.U(-100, 100), 0), R, r.U(-kPi, kPi),
                                r.Sign() * r.U(0.1, 2 * kPi - 0.1));
        // A crossing at a parameter within 0.002 of either end, or at the end itself.
        const double eps = r.I(5) == 0 ? 0.0 : r.LogU(1e-7, 2e-3);
        const double t = r.I(2) ? eps : 1.0 - eps;
        const CVector x = arc.At(t);
        const CVector tan = arc.At(std::min(1.0, t + 1e-6)) - arc.At(std::max(0.0, t - 1e-6));
        const double w = std::atan2(tan.y, tan.x) + r.U(0.35, kPi - 0.35);
        const CVector u(std::cos(w), std::sin(w), 0);
        const double len = r.LogU(0.01, 100.0);
        const double s0 = len * r.U(0.05, 0.95);
        CSegment_type cut(x - u * s0, x + u * (len - s0));
        CGraphicElemList chain;
        chain.AddTail(new CArc_type(arc.a, arc.At(0.5), arc.b));
        CVectorList pts;
        CPositionList where;
        Chain_Intersect_Elem(CHAIN_HIT_ALL | CHAIN_HIT_ON_CHAIN | CHAIN_HIT_ON_ELEM, cut, &chain, &pts, &where);
        bool seen = false;
        for (POSITION p = pts.GetHeadPosition(); p;) {
            const CVector h = *pts.GetNext(p);
            seen = seen || h.DistXY(x) < kTol;
            const double off = std::fabs(h.DistXY(arc.c) - R);
            if (off > kTol && ++failures <= 5)
                ADD_FAILURE() << Where(first + c) << ": point " << off << " off the arc";
        }
        if (!seen && ++failures <= 5)
            ADD_FAILURE() << Where(first + c) << ": crossing at t=" << t << " (" << x.x << ", " << x.y
                          << ") not reported where it is";
        DeletePtrList(pts);
        DeletePtrList(where);
        DeletePtrList(chain);
    }
    EXPECT_EQ(failures, 0);
}

// The cases the checks were built from, named.
TEST_F(ChainProperty, CrossingAtAParameterNearAnArcEnd)
{
    // A quarter circle of radius 100 (length 157) crossed at the parameter 0.9999 and 0.0001:
    // 0.0157 from its ends, reported where it is and not at the arc's start.
    for (double t : {0.9999, 0.0001}) {
        const Piece arc = Round(CVector(0, 0, 0), 100, 0, kPi / 2);
        const CVector x = arc.At(t);
        CSegment_type cut(x * 0.9, x * 1.1);
        CGraphicElemList chain;
        chain.AddTail(new CArc_type(arc.a, arc.At(0.5), arc.b));
        CVectorList pts;
        CPositionList where;
        EXPECT_TRUE(Chain_Intersect_Elem(CHAIN_HIT_ALL | 3, cut, &chain, &pts, &where));
        ASSERT_EQ(pts.GetCount(), 1);
        EXPECT_LT(pts.GetHead()->Dist(x), 1e-9) << t;
        DeletePtrList(pts);
        DeletePtrList(where);
        DeletePtrList(chain);
    }
}

TEST_F(ChainProperty, KnownContainmentCases)
{
    CGraphicElemList rect;
    Rect(rect, 0, 0, 100, 50);
    // Rays from 100 mm away through a vertex: outside.
    EXPECT_FALSE(Chain_Contains_Point(rect, CVector(-100, 0, 0)));
    EXPECT_FALSE(Chain_Contains_Point(rect, CVector(-100, 50, 0)));
    // 0.01 outside the middle of the 100 mm side: outside; 0.0004 outside: on it.
    EXPECT_FALSE(Chain_Contains_Point(rect, CVector(50, -0.01, 0)));
    EXPECT_TRUE(Chain_Contains_Point(rect, CVector(50, -0.0004, 0)));
    // Just outside the box but within the tolerance of a corner: on the contour.
    EXPECT_TRUE(Chain_Contains_Point(rect, CVector(-0.0003, -0.0003, 0)));
    // On the contour in plan, at another height: on it.
    EXPECT_TRUE(Chain_Contains_Point(rect, CVector(100, 20, 7)));
    DeletePtrList(rect);

    // A side 0.0003 off horizontal, and points on the level of its ends, far and near.
    CGraphicElemList tilted;
    Polygon(tilted, {CVector(0, 0, 0), CVector(100, 0.0003, 0), CVector(100, 50, 0), CVector(0, 50, 0)});
    EXPECT_FALSE(Chain_Contains_Point(tilted, CVector(-100, 0.0003, 0)));
    EXPECT_FALSE(Chain_Contains_Point(tilted, CVector(-100, 0.00015, 0)));
    EXPECT_TRUE(Chain_Contains_Point(tilted, CVector(50, 0.001, 0)));
    EXPECT_FALSE(Chain_Contains_Point(tilted, CVector(150, 0.0003, 0)));
    DeletePtrList(tilted);
}

}  // namespace chain_property
