// Random test shapes of the offset tests: convex and star polygons with some sides made
// arcs, either orientation, whose offsets by a given distance keep every corner's rounding
// arc; their simplicity test, and the region they enclose as the polygon library's paths.
#pragma once

#include <polyclipping/clipper.hpp>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "geometry/Arc_type.h"
#include "geometry/Intersect.h"
#include "ChainTestUtil.h"
#include "ClipperRef.h"

namespace random_shapes {

// Chord tolerance of the arcs handed to the library, and its own arc tolerance.
constexpr double DISCRETE_TOLERANCE = 1e-4;
constexpr double LIBRARY_ARC_TOLERANCE = 1e-4;

struct Shape {
    std::vector<CVector> points;
    // Per side: 0 for a segment, else the signed height of the arc's middle over the chord
    // (to the left of the side's direction).
    std::vector<double> bulge;
    bool convex = false;
};

// The arc from a to b whose middle lies bulge to the left of the chord (negative: to the
// right), by its three points, or by its centre where they lie too close together for that.
inline CArc_type* BulgeArc(const CVector& a, const CVector& b, double bulge)
{
    const CVector d = b - a;
    CVector left(-d.y, d.x, 0);
    left.SetLength(bulge);
    CArc_type* arc = new CArc_type(a, (a + b) * 0.5 + left, b);
    if (arc->GetRadius() != 0.0)
        return arc;
    // Signed radius (c^2 / 4 + h^2) / 2h; the centre lies h - R to the left of the chord's
    // middle, and an arc bulging to the left turns clockwise.
    const double c = d.LengthXY(), r = (0.25 * c * c + bulge * bulge) / (2.0 * bulge);
    CVector unit(-d.y, d.x, 0);
    unit.SetLength(1.0);
    const CVector centre = (a + b) * 0.5 + unit * (bulge - r);
    delete arc;
    // Ends closer than the centre form takes for a full circle: a longer arc about the
    // centre, its end then moved back onto b (the centre and radius stay).
    CVector far = centre + (a - centre) * std::cos(1.0) + CVector(-(a - centre).y, (a - centre).x, 0) * (bulge > 0 ? -std::sin(1.0) : std::sin(1.0));
    arc = new CArc_type(a, far, bulge > 0 ? -1 : 1, centre);
    arc->SetEndPoint(b.x, b.y, b.z);
    return arc;
}

inline void BuildChain(const Shape& s, CGrElemTree& chain)
{
    const size_t n = s.points.size();
    for (size_t i = 0; i < n; ++i) {
        const CVector a = s.points[i], b = s.points[(i + 1) % n];
        if (s.bulge[i] == 0.0) {
            chain.AddTail(new CSegment_type(a, b));
            continue;
        }
        chain.AddTail(BulgeArc(a, b, s.bulge[i]));
    }
}

inline double Cross(const CVector& a, const CVector& b, const CVector& c)
{
    return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

inline bool SegmentsCross(const CVector& a, const CVector& b, const CVector& c, const CVector& d)
{
    const double d1 = Cross(c, d, a), d2 = Cross(c, d, b);
    const double d3 = Cross(a, b, c), d4 = Cross(a, b, d);
    return ((d1 > 0) != (d2 > 0)) && ((d3 > 0) != (d4 > 0));
}

// The exact crossings of two sides that lie on both within the tolerance.
inline std::vector<CVector> CrossingsOnBoth(CGeometrie& a, CGeometrie& b)
{
    CVector* pts = nullptr;
    const int count = Elem_Intersect(a, b, &pts);
    // The crossings live in the shared intersection array: copied before other queries.
    const std::vector<CVector> crossings(pts, pts + std::max(count, 0));
    std::vector<CVector> on;
    for (CVector q : crossings)
        if (a.IsPointOn(&q, 1, GEOM_TOL) && b.IsPointOn(&q, 1, GEOM_TOL))
            on.push_back(q);
    return on;
}

// The point other than their shared corner where neighbouring sides a (before) and b (after)
// cross, or false.
inline bool CrossBesideCorner(CGeometrie& a, CGeometrie& b, CVector* x)
{
    for (const CVector& q : CrossingsOnBoth(a, b))
        if (q.Dist(Elem_EndPoint(a)) >= GEOM_TOL) {
            *x = q;
            return true;
        }
    return false;
}

// Two sides that are not neighbours meet.
inline bool SidesMeet(CGeometrie& a, CGeometrie& b)
{
    return !CrossingsOnBoth(a, b).empty();
}

// No two sides of the chain, followed by 16 chords each, cross, and no two sides that are not
// neighbours meet. Neighbours may still cross right beside their corner (two arcs leaving a
// sharp corner close a small loop there): ChainRegion counts the loop in.
inline bool IsSimple(const CGrElemTree& chain)
{
    const std::vector<CGeometrie*> elems = GeomElems(chain);
    std::vector<std::vector<CVector>> sides;
    for (CGeometrie* e : elems) {
        std::vector<CVector> p;
        for (int i = 0; i <= 16; ++i) {
            CVector q(0, 0, 0);
            e->GetPointAt(i / 16.0, &q);
            p.push_back(q);
        }
        sides.push_back(p);
    }
    const size_t n = sides.size();
    for (size_t i = 0; i < n; ++i)
        for (size_t j = i + 1; j < n; ++j) {
            for (size_t a = 0; a + 1 < sides[i].size(); ++a)
                for (size_t b = 0; b + 1 < sides[j].size(); ++b) {
                    const bool neighbours = (j == i + 1 && a + 2 == sides[i].size() && b == 0)
                        || (i == 0 && j == n - 1 && a == 0 && b + 2 == sides[j].size());
                    if (!neighbours
                        && SegmentsCross(sides[i][a], sides[i][a + 1], sides[j][b],
                                         sides[j][b + 1]))
                        return false;
                }
            if (j != i + 1 && !(i == 0 && j == n - 1) && SidesMeet(*elems[i], *elems[j]))
                return false;
        }
    return true;
}

// The region a closed chain encloses, as library paths. Where neighbouring sides cross beside
// their corner, the chain is cut at the crossing and the small loop between crossing and corner
// is a region of its own: outside the cut shape (a spike's tip) it adds to it, inside (a
// notch's) it is taken out. The library's own fill rule would count the loop, which runs
// against the chain, against the area instead.
inline ClipperLib::Paths ChainRegion(const CGrElemTree& chain)
{
    const std::vector<CGeometrie*> v = GeomElems(chain);
    const size_t n = v.size();
    OwnedTree cut;
    std::vector<CGeometrie*> copies;
    for (CGeometrie* e : v) {
        copies.push_back(e->Duplicate());
        cut.AddTail(copies.back());
    }
    std::vector<ClipperLib::Path> loops;
    for (size_t i = 0; i < n; ++i) {
        CVector x(0, 0, 0);
        if (!CrossBesideCorner(*v[i], *v[(i + 1) % n], &x))
            continue;
        OwnedTree loop;
        CGeometrie* tail = v[i]->Duplicate();
        CGeometrie* head = v[(i + 1) % n]->Duplicate();
        tail->SetStartPoint(x.x, x.y, x.z);
        head->SetEndPoint(x.x, x.y, x.z);
        loop.AddTail(tail);
        loop.AddTail(head);
        loops.push_back(clipper_ref::ChainPath(loop, DISCRETE_TOLERANCE));
        copies[i]->SetEndPoint(x.x, x.y, x.z);
        copies[(i + 1) % n]->SetStartPoint(x.x, x.y, x.z);
    }
    const ClipperLib::Path outline = clipper_ref::ChainPath(cut, DISCRETE_TOLERANCE);
    if (loops.empty())
        return {outline};
    ClipperLib::Clipper clipper;
    clipper.AddPath(outline, ClipperLib::ptSubject, true);
    clipper.AddPaths(loops, ClipperLib::ptClip, true);
    ClipperLib::Paths region;
    clipper.Execute(ClipperLib::ctXor, region, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
    return region;
}

// Every joint turns by at least minTurn and at most pi - 0.05 (no needle spikes), and every
// side is at least 0.5 long, so that every outer corner of an offset by the distances of the
// test gets its rounding arc.
inline bool TurnsAreClear(const CGrElemTree& chain, double minTurn)
{
    const std::vector<CGeometrie*> e = GeomElems(chain);
    for (size_t i = 0; i < e.size(); ++i) {
        double angle = 0.0;
        e[i]->GetTurnDirection(*e[(i + 1) % e.size()], &angle);
        if (angle < minTurn || angle > M_PI - 0.05 || e[i]->GetLength() < 0.5)
            return false;
    }
    return true;
}

// The smallest turn whose rounding arc of radius d passes the chord (0.1) and sagitta (0.02)
// limits, with a margin.
inline double MinTurnFor(double d)
{
    const double bySagitta = 2.0 * std::acos(1.0 - 0.025 / d);
    const double byChord = 2.0 * std::asin(std::min(1.0, 0.06 / d));
    return std::max(bySagitta, byChord);
}

// A random shape: a convex polygon on an ellipse, or a star polygon (radius varying from
// vertex to vertex), with some sides made arcs, counter-clockwise or not.
inline Shape RandomShape(std::mt19937& rng, double minTurn)
{
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (;;) {
        Shape s;
        s.convex = unit(rng) < 0.35;
        const double r = 15.0 + 35.0 * unit(rng);
        const CVector c(-40 + 80 * unit(rng), -40 + 80 * unit(rng), 0);
        if (s.convex) {
            const int maxN = std::max(3, std::min(14, static_cast<int>(2 * M_PI / minTurn)));
            const int n = 3 + static_cast<int>(unit(rng) * (maxN - 2));
            const double aspect = 0.4 + 0.6 * unit(rng);
            for (int i = 0; i < n; ++i) {
                const double t = (i + 0.6 * (unit(rng) - 0.5)) * 2.0 * M_PI / n;
                s.points.emplace_back(c.x + r * std::cos(t), c.y + aspect * r * std::sin(t), 0.0);
            }
        } else {
            const int n = 5 + static_cast<int>(unit(rng) * 20);
            const bool alternate = unit(rng) < 0.6;
            for (int i = 0; i < n; ++i) {
                const double t = (i + 0.5 * (unit(rng) - 0.5)) * 2.0 * M_PI / n;
                const double rr = alternate ? (i % 2 ? r * (0.25 + 0.35 * unit(rng))
                                                     : r * (0.75 + 0.25 * unit(rng)))
                                            : r * (0.3 + 0.7 * unit(rng));
                s.points.emplace_back(c.x + rr * std::cos(t), c.y + rr * std::sin(t), 0.0);
            }
        }
        const size_t n = s.points.size();
        const bool arcs = unit(rng) < 0.5;
        for (size_t i = 0; i < n; ++i) {
            const double chord = s.points[i].Dist(s.points[(i + 1) % n]);
            double b = 0.0;
            if (arcs && unit(rng) < 0.5) {
                // Convex shapes bulge outwards only (to the right of a counter-clockwise side).
                b = chord * (0.05 + 0.25 * unit(rng));
                if (s.convex || unit(rng) < 0.5)
                    b = -b;
            }
            s.bulge.push_back(b);
        }
        if (unit(rng) < 0.5) {
            // Clockwise: the points in reverse order, each side's bulge with it.
            std::reverse(s.points.begin(), s.points.end());
            std::vector<double> b(n);
            for (size_t i = 0; i < n; ++i)
                b[i] = -s.bulge[(2 * n - 2 - i) % n];
            s.bulge = b;
        }
        OwnedTree chain;
        BuildChain(s, chain);
        if (TurnsAreClear(chain, minTurn) && IsSimple(chain))
            return s;
    }
}

}  // namespace random_shapes
