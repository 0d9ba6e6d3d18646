// An independent reference for contacts between flat segments and arcs: the elements in long
// double, their distances in closed form, and the places where they meet found by dense
// sampling of one element against the other, refined by bisection (crossings) and golden
// section (touches) in long double. Nothing here calls the geometry library; the tests build
// their elements from the same doubles the reference is made of.
#pragma once

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace contact_reference {

using LD = long double;
constexpr LD kPiL = 3.141592653589793238462643383279502884L;

struct P2 {
    LD x = 0, y = 0;
    P2() = default;
    P2(LD a, LD b) : x(a), y(b) {}
    P2 operator+(const P2& o) const { return {x + o.x, y + o.y}; }
    P2 operator-(const P2& o) const { return {x - o.x, y - o.y}; }
    P2 operator*(LD k) const { return {x * k, y * k}; }
    LD Len() const { return std::hypot(x, y); }
};

inline LD Dist(const P2& a, const P2& b) { return (a - b).Len(); }

// A segment from a to b, or an arc about c of radius R from the angle a0 through the signed
// sweep (positive counter-clockwise); a full circle has a sweep of 2 pi.
struct Piece {
    bool arc = false;
    P2 a, b;
    P2 c;
    LD R = 0, a0 = 0, sweep = 0;

    P2 At(LD t) const
    {
        if (!arc)
            return a + (b - a) * t;
        const LD w = a0 + sweep * t;
        return {c.x + R * std::cos(w), c.y + R * std::sin(w)};
    }
    LD Length() const { return arc ? R * std::fabs(sweep) : Dist(a, b); }
    bool InSweep(const P2& q) const
    {
        if (std::fabs(sweep) >= 2 * kPiL)
            return true;
        LD w = std::atan2(q.y - c.y, q.x - c.x) - a0;
        if (sweep < 0)
            w = -w;
        w = std::fmod(w, 2 * kPiL);
        if (w < 0)
            w += 2 * kPiL;
        return w <= std::fabs(sweep);
    }
    // Distance from q to the element.
    LD DistTo(const P2& q) const
    {
        if (!arc) {
            const P2 d = b - a;
            const LD l2 = d.x * d.x + d.y * d.y;
            LD t = l2 > 0 ? ((q.x - a.x) * d.x + (q.y - a.y) * d.y) / l2 : 0;
            t = std::min<LD>(1, std::max<LD>(0, t));
            return Dist(a + d * t, q);
        }
        const LD dc = Dist(q, c);
        if (dc > 0 && InSweep(q))
            return std::fabs(dc - R);
        return std::min(Dist(q, At(0)), Dist(q, At(1)));
    }
    // Signed distance from q to the support (the line, positive to its left; the circle,
    // positive outside).
    LD Support(const P2& q) const
    {
        if (!arc) {
            const P2 d = b - a;
            const LD l = d.Len();
            if (!(l > 0))
                return Dist(q, a);
            return (d.x * (q.y - a.y) - d.y * (q.x - a.x)) / l;
        }
        return Dist(q, c) - R;
    }
};

inline Piece Segment(const P2& a, const P2& b)
{
    Piece p;
    p.a = a;
    p.b = b;
    return p;
}

// The arc as an element built from start s, end e and centre c holds it: radius |s - c|,
// angles of s and e about c, turning by dir (1 counter-clockwise, -1 clockwise); s == e gives
// the full circle.
inline Piece ArcByCentre(const P2& s, const P2& e, int dir, const P2& c)
{
    Piece p;
    p.arc = true;
    p.c = c;
    p.R = Dist(s, c);
    p.a0 = std::atan2(s.y - c.y, s.x - c.x);
    if (s.x == e.x && s.y == e.y) {
        p.sweep = 2 * kPiL * dir;
    } else {
        LD w = std::atan2(e.y - c.y, e.x - c.x) - p.a0;
        if (dir > 0)
            while (w <= 0)
                w += 2 * kPiL;
        else
            while (w >= 0)
                w -= 2 * kPiL;
        p.sweep = w;
    }
    p.a = p.At(0);
    p.b = p.At(1);
    return p;
}

// The circle through three points (false when they are collinear).
inline bool ArcBy3Points(const P2& s, const P2& m, const P2& e, Piece* out)
{
    const LD ax = m.x - s.x, ay = m.y - s.y, bx = e.x - s.x, by = e.y - s.y;
    const LD d = 2 * (ax * by - ay * bx);
    if (d == 0)
        return false;
    const LD a2 = ax * ax + ay * ay, b2 = bx * bx + by * by;
    const P2 c(s.x + (by * a2 - ay * b2) / d, s.y + (ax * b2 - bx * a2) / d);
    // The sense: from s through m to e.
    const int dir = ax * by - ay * bx > 0 ? 1 : -1;
    *out = ArcByCentre(s, e, dir, c);
    return true;
}

// Minimises f on [lo, hi] by golden section; returns the abscissa.
inline LD Golden(const std::function<LD(LD)>& f, LD lo, LD hi)
{
    const LD k = (std::sqrt(5.0L) - 1) / 2;
    LD x1 = hi - k * (hi - lo), x2 = lo + k * (hi - lo);
    LD f1 = f(x1), f2 = f(x2);
    for (int i = 0; i < 160 && hi - lo > 0; ++i) {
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
    const LD best = f1 < f2 ? x1 : x2;
    // The ends of the interval count too (a minimum at an end of the element).
    if (f(lo) < f(best))
        return lo;
    return f(hi) < f(best) ? hi : best;
}

// A place where two elements meet: the parameter on the sampled element and the point.
struct Contact {
    LD t;
    P2 at;
    bool crossing;
};

// The points where A and B meet: sign changes of A's distance to B's support that lie on B
// (refined by bisection) and minima of the distance from A to B below `touch` (refined by
// golden section), from 4096 samples of A, sampled again more finely about every small
// minimum of the support distance (near tangencies cross twice within a sample step).
inline std::vector<Contact> Contacts(const Piece& A, const Piece& B, LD touch)
{
    std::vector<Contact> out;
    auto support = [&](LD t) { return B.Support(A.At(t)); };
    auto dist = [&](LD t) { return B.DistTo(A.At(t)); };
    auto add = [&](LD t, bool crossing) {
        const P2 p = A.At(t);
        for (Contact& k : out)
            if (Dist(k.at, p) < 1e-9L) {
                k.crossing = k.crossing || crossing;
                return;
            }
        out.push_back({t, p, crossing});
    };
    std::function<void(LD, LD, int)> scan = [&](LD lo, LD hi, int depth) {
        const int n = 4096;
        std::vector<LD> s(n + 1), d(n + 1);
        for (int i = 0; i <= n; ++i) {
            const LD t = lo + (hi - lo) * i / n;
            s[i] = support(t);
            d[i] = dist(t);
        }
        for (int i = 0; i < n; ++i) {
            if ((s[i] > 0) == (s[i + 1] > 0))
                continue;
            LD a = lo + (hi - lo) * i / n, b = lo + (hi - lo) * (i + 1) / n;
            const bool up = s[i] <= 0;
            for (int k = 0; k < 120 && b > a; ++k) {
                const LD m = (a + b) / 2;
                if (m <= a || m >= b)
                    break;
                if ((support(m) <= 0) == up)
                    a = m;
                else
                    b = m;
            }
            const LD t = (a + b) / 2;
            if (dist(t) < 1e-9L)
                add(t, true);
        }
        // Minima of the distance (the first sample of a flat stretch stands for it).
        int touches = 0;
        for (int i = 0; i <= n && touches < 16; ++i) {
            const bool localMin = (i == 0 || d[i] < d[i - 1]) && (i == n || d[i] <= d[i + 1]);
            if (!localMin || d[i] > 1e3L * touch + (hi - lo) * A.Length() / n)
                continue;
            const LD a = lo + (hi - lo) * std::max(0, i - 1) / n, b = lo + (hi - lo) * std::min(n, i + 1) / n;
            const LD t = Golden(dist, a, b);
            ++touches;
            if (dist(t) < touch)
                add(t, false);
        }
        if (depth >= 2)
            return;
        // Near tangencies: the smallest strict minima of |support| without a sign change
        // beside them, sampled again between their neighbours.
        std::vector<std::pair<LD, int>> dips;
        for (int i = 1; i < n; ++i) {
            const LD m = std::fabs(s[i]);
            if (!(m < std::fabs(s[i - 1]) && m < std::fabs(s[i + 1])) || (s[i - 1] > 0) != (s[i + 1] > 0))
                continue;
            if (m > 1e-3L || d[i] > 1e-3L)
                continue;
            dips.emplace_back(m, i);
        }
        std::sort(dips.begin(), dips.end());
        if (dips.size() > 2)
            dips.resize(2);
        for (const auto& dip : dips)
            scan(lo + (hi - lo) * (dip.second - 1) / n, lo + (hi - lo) * (dip.second + 1) / n, depth + 1);
    };
    scan(0, 1, 0);
    return out;
}

// The parameters of A about t at which A stays within `within` of B: the stretch a reported
// point may stand in for the contact at t (a flat crossing is within the tolerance of both
// elements over a long stretch).
inline void StretchWithin(const Piece& A, const Piece& B, LD t, LD within, LD* lo, LD* hi)
{
    auto in = [&](LD u) { return u >= 0 && u <= 1 && B.DistTo(A.At(u)) < within; };
    // Each side by steps that double from a hundredth of the tolerance along A, then by
    // bisection between the last step inside and the first outside.
    auto edge = [&](LD dirSign) {
        LD inside = t, step = within / std::max<LD>(A.Length(), 1e-30L) / 100;
        LD outside = t + dirSign * step;
        while (in(outside) && std::fabs(outside - t) < 2) {
            inside = outside;
            step *= 2;
            outside = t + dirSign * step;
        }
        for (int k = 0; k < 60; ++k) {
            const LD m = (inside + outside) / 2;
            (in(m) ? inside : outside) = m;
        }
        return outside;
    };
    *lo = std::max<LD>(0, edge(-1));
    *hi = std::min<LD>(1, edge(1));
}

// The parameter on A of the point of A nearest q (sampled, then refined).
inline LD NearestParam(const Piece& A, const P2& q)
{
    const int n = 512;
    LD best = 0, bestD = Dist(A.At(0), q);
    for (int i = 1; i <= n; ++i) {
        const LD d = Dist(A.At(static_cast<LD>(i) / n), q);
        if (d < bestD) {
            bestD = d;
            best = static_cast<LD>(i) / n;
        }
    }
    const LD lo = std::max<LD>(0, best - 1.0L / n), hi = std::min<LD>(1, best + 1.0L / n);
    return Golden([&](LD u) { return Dist(A.At(u), q); }, lo, hi);
}

}  // namespace contact_reference
