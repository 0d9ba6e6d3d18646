// The generated cases of the contact properties: segments and arcs at the scale of the
// tolerance (arcs of radius 2e-4 to 5e-2, segments shorter than the tolerance) among
// ordinary ones, near the origin and far from it, each built as a library element and as its
// long-double reference (ContactReference.h) from the same doubles.
#pragma once

#include <algorithm>
#include <cmath>
#include <memory>
#include <sstream>
#include <string>

#include "geometry/Arc_type.h"
#include "geometry/Segment_type.h"
#include "geometry/tests/ContactReference.h"
#include "geometry/tests/PropertyCases.h"

namespace contact_cases {

using property_cases::Rng;
using contact_reference::LD;
using contact_reference::P2;
using contact_reference::Piece;

constexpr double kTol = 0.0005;
constexpr double kPi = 3.14159265358979323846;

inline P2 L(const CVector& v) { return P2(v.x, v.y); }

// One element of a case: the library's element and the reference built from the same doubles.
struct Elem {
    std::unique_ptr<CGeometrie> g;
    Piece ref;
    std::string note;
};

inline Elem MakeSegment(const CVector& a, const CVector& b)
{
    Elem e;
    e.g = std::make_unique<CSegment_type>(a, b);
    e.ref = contact_reference::Segment(L(a), L(b));
    std::ostringstream s;
    s.precision(17);
    s << "segment (" << a.x << ", " << a.y << ") - (" << b.x << ", " << b.y << ")";
    e.note = s.str();
    return e;
}

// An arc about c of radius R from angle w0 through the signed sweep; by its centre, or (when
// byPoints) through its start, middle and end as the three-point form takes them.
inline bool MakeArc(const CVector& c, double R, double w0, double sweep, bool byPoints, Elem* out)
{
    auto on = [&](double w) { return CVector(c.x + R * std::cos(w), c.y + R * std::sin(w), 0.0); };
    const bool full = std::fabs(sweep) >= 2 * kPi;
    const CVector s = on(w0), e = full ? s : on(w0 + sweep), m = on(w0 + 0.5 * sweep);
    auto arc = std::make_unique<CArc_type>();
    std::ostringstream n;
    n.precision(17);
    if (byPoints && !full) {
        if (!arc->SetBy3Points(s, m, e))
            return false;
        if (!contact_reference::ArcBy3Points(L(s), L(m), L(e), &out->ref))
            return false;
        n << "arc through (" << s.x << ", " << s.y << ") (" << m.x << ", " << m.y << ") (" << e.x << ", " << e.y
          << ")";
    } else {
        arc->SetByCentre(s, e, sweep > 0 ? 1 : -1, c);
        out->ref = contact_reference::ArcByCentre(L(s), L(e), sweep > 0 ? 1 : -1, L(c));
        n << "arc about (" << c.x << ", " << c.y << ") from (" << s.x << ", " << s.y << ") to (" << e.x << ", "
          << e.y << ") sense " << (sweep > 0 ? 1 : -1);
    }
    out->g = std::move(arc);
    out->note = n.str();
    return true;
}

// The place of a case: near the origin, or far from it.
inline CVector Place(Rng& r)
{
    static const double far[] = {0.0, 0.0, 0.0, 1e3, 1e5, 1e6};
    const double f = far[r.I(6)];
    return CVector(f * r.U(-1, 1), f * r.U(-1, 1), 0.0);
}

// A size class: tiny (near the tolerance) most of the time, else ordinary.
inline double ArcRadius(Rng& r) { return r.I(4) ? r.LogU(2e-4, 5e-2) : r.LogU(0.05, 200.0); }
inline double SegmentLength(Rng& r) { return r.I(3) == 0 ? r.LogU(1e-5, 5e-4) : r.LogU(5e-4, 50.0); }

// A first element at p.
inline bool FirstElem(Rng& r, const CVector& p, Elem* out)
{
    if (r.I(2)) {
        const double phi = r.U(0, 2 * kPi), len = SegmentLength(r);
        const CVector u(std::cos(phi), std::sin(phi), 0.0);
        *out = MakeSegment(p, p + u * len);
        return true;
    }
    const double R = ArcRadius(r);
    const double sweep = r.I(6) == 0 ? 2 * kPi : r.Sign() * r.U(0.05, 2 * kPi - 0.05);
    return MakeArc(p + CVector(r.U(-1, 1), r.U(-1, 1), 0.0) * R, R, r.U(-kPi, kPi), sweep, r.I(3) == 0, out);
}

// A second element meeting the first: crossing it at a point of it at any angle, along a
// tangent of it at a small distance either side, starting at its end or at one of its
// points, or anywhere near it.
inline bool SecondElem(Rng& r, const Piece& a, Elem* out)
{
    const int mode = r.I(5);
    const LD t = mode == 2 ? (r.I(2) ? 0.0L : 1.0L) : static_cast<LD>(r.U(-0.05, 1.05));
    const P2 q = a.At(t);
    // The tangent direction of the first element at t.
    P2 tan;
    if (a.arc) {
        const LD w = a.a0 + a.sweep * t;
        tan = P2(-std::sin(w), std::cos(w));
    } else {
        tan = (a.b - a.a) * (1.0L / std::max<LD>(a.Length(), 1e-300L));
    }
    const P2 nrm(-tan.y, tan.x);
    double angle;
    switch (r.I(4)) {
    case 0: angle = r.LogU(1e-6, 0.1); break;  // nearly along it
    case 1: angle = kPi / 2 + r.U(-0.1, 0.1); break;
    default: angle = r.U(0, kPi); break;
    }
    angle *= r.Sign();
    P2 at = q;
    P2 dir(tan.x * std::cos(angle) - tan.y * std::sin(angle), tan.x * std::sin(angle) + tan.y * std::cos(angle));
    if (mode == 1) {
        // Along the tangent, at a small distance from the first element either side.
        const LD delta = static_cast<LD>(r.Sign() * r.LogU(1e-10, 1e-3));
        at = q + nrm * delta;
        dir = tan;
    } else if (mode == 4) {
        const LD reach = std::max<LD>(a.Length(), 1e-3L);
        at = q + P2(r.U(-1, 1), r.U(-1, 1)) * reach;
    }
    const CVector atD(static_cast<double>(at.x), static_cast<double>(at.y), 0.0);
    const CVector dirD(static_cast<double>(dir.x), static_cast<double>(dir.y), 0.0);
    if (r.I(2)) {
        const double len = SegmentLength(r);
        // The contact at a random place of the segment, or at one of its ends.
        const double f = mode == 3 ? (r.I(2) ? 0.0 : 1.0) : r.U(0.0, 1.0);
        *out = MakeSegment(atD - dirD * (f * len), atD + dirD * ((1.0 - f) * len));
        return true;
    }
    // An arc through the point with the direction there: its centre on the normal of dir.
    const double R = ArcRadius(r);
    const double side = r.Sign();
    const CVector n(-dirD.y * side, dirD.x * side, 0.0);
    const CVector c = atD + n * R;
    const double wAt = std::atan2(atD.y - c.y, atD.x - c.x);
    const double sweep = r.I(6) == 0 ? 2 * kPi : r.Sign() * r.U(0.05, 2 * kPi - 0.05);
    const double f = mode == 3 ? (r.I(2) ? 0.0 : 1.0) : r.U(0.0, 1.0);
    return MakeArc(c, R, wAt - f * sweep, sweep, r.I(3) == 0, out);
}

// An arc that starts exactly at s (a chain's next piece starts where the last one ends):
// about c, turning through the signed sweep.
inline void MakeArcFrom(const CVector& s, const CVector& c, double sweep, Elem* out)
{
    const double R = std::hypot(s.x - c.x, s.y - c.y), w0 = std::atan2(s.y - c.y, s.x - c.x);
    const CVector e(c.x + R * std::cos(w0 + sweep), c.y + R * std::sin(w0 + sweep), 0.0);
    auto arc = std::make_unique<CArc_type>();
    arc->SetByCentre(s, e, sweep > 0 ? 1 : -1, c);
    out->ref = contact_reference::ArcByCentre(L(s), L(e), sweep > 0 ? 1 : -1, L(c));
    std::ostringstream n;
    n.precision(17);
    n << "arc about (" << c.x << ", " << c.y << ") from (" << s.x << ", " << s.y << ") to (" << e.x << ", " << e.y
      << ") sense " << (sweep > 0 ? 1 : -1);
    out->g = std::move(arc);
    out->note = n.str();
}

// Elements that run together (segments along one line, arcs of one circle) meet along a
// stretch, not at points: any point of it, or none, may be reported.
inline bool Overlap(const Piece& a, const Piece& b)
{
    // Segments at an angle below what the digits of the shorter one's ends resolve lie along
    // one line.
    if (!a.arc && !b.arc) {
        const P2 u = a.b - a.a, v = b.b - b.a;
        const LD digits = 1e-15L * (1 + std::fabs(a.a.x) + std::fabs(a.a.y)) / std::min(u.Len(), v.Len());
        return std::fabs(u.x * v.y - u.y * v.x) < (1e-7L + digits) * u.Len() * v.Len();
    }
    // Circles whose centres and radii agree within the tolerance are one circle (they stay
    // within twice the tolerance of each other all round).
    if (a.arc && b.arc)
        return contact_reference::Dist(a.c, b.c) < kTol && std::fabs(a.R - b.R) < kTol
            && contact_reference::Dist(a.c, b.c) < std::min(a.R, b.R);
    return false;
}

}  // namespace contact_cases
