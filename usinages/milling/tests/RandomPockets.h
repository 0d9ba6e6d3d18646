// Random pockets of the offset and strategy tests: a random outline with up to three random
// islands inside it, apart from it and from each other, and the region they bound as the
// polygon library's paths.
#pragma once

#include <polyclipping/clipper.hpp>

#include <random>
#include <vector>

#include "contours/ChainContain.h"
#include "RandomShapes.h"

namespace random_shapes {

// The shape scaled about the origin by s and moved by (dx, dy).
inline Shape Placed(Shape s, double scale, double dx, double dy)
{
    for (CVector& p : s.points)
        p = CVector(p.x * scale + dx, p.y * scale + dy, 0);
    for (double& b : s.bulge)
        b *= scale;
    return s;
}

// Points along every element of a chain.
inline std::vector<CVector> Samples(const CGrElemTree& chain, int perElem = 16)
{
    std::vector<CVector> v;
    for (CGeometrie* e : GeomElems(chain))
        for (int i = 0; i < perElem; ++i) {
            CVector q(0, 0, 0);
            e->GetPointAt(static_cast<double>(i) / perElem, &q);
            v.push_back(q);
        }
    return v;
}

// a lies inside b, at least margin from its outline.
inline bool InsideWithMargin(const CGrElemTree& a, const CGrElemTree& b, double margin)
{
    for (const CVector& q : Samples(a))
        if (!Chain_Contains_Point(b, q) || DistanceToChain(q, b) < margin)
            return false;
    return true;
}

// a and b lie apart, at least margin from each other.
inline bool ApartWithMargin(const CGrElemTree& a, const CGrElemTree& b, double margin)
{
    for (const CVector& q : Samples(a))
        if (Chain_Contains_Point(b, q) || DistanceToChain(q, b) < margin)
            return false;
    for (const CVector& q : Samples(b))
        if (Chain_Contains_Point(a, q))
            return false;
    return true;
}

struct Pocket {
    Shape outline;
    std::vector<Shape> islands;
};

// A random pocket whose offsets by first keep their corner arcs, with 0 to 3 islands inside it,
// apart from the outline and from each other.
inline Pocket RandomPocket(std::mt19937& rng, double first)
{
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const double minTurn = MinTurnFor(first);
    Pocket p;
    p.outline = RandomShape(rng, minTurn);
    OwnedTree outline;
    BuildChain(p.outline, outline);
    CVector min, max;
    GetListRunBox(outline, 0, outline.GetCount(), &min, &max);
    const int wanted = static_cast<int>(unit(rng) * 4.0);
    for (int tries = 0; static_cast<int>(p.islands.size()) < wanted && tries < 60; ++tries) {
        const Shape base = RandomShape(rng, minTurn);
        const double scale = 0.08 + 0.25 * unit(rng);
        double cx = 0, cy = 0;
        for (const CVector& q : base.points) {
            cx += q.x / base.points.size();
            cy += q.y / base.points.size();
        }
        const double x = min.x + (max.x - min.x) * unit(rng), y = min.y + (max.y - min.y) * unit(rng);
        const Shape island = Placed(base, scale, x - cx * scale, y - cy * scale);
        OwnedTree chain;
        BuildChain(island, chain);
        if (!TurnsAreClear(chain, minTurn) || !IsSimple(chain)
            || !InsideWithMargin(chain, outline, 0.5))
            continue;
        bool apart = true;
        for (const Shape& other : p.islands) {
            OwnedTree o;
            BuildChain(other, o);
            apart = apart && ApartWithMargin(chain, o, 0.5);
        }
        if (apart)
            p.islands.push_back(island);
    }
    return p;
}

// The pocket's region (outline less islands) as the library's paths.
inline ClipperLib::Paths Region(const Pocket& p)
{
    OwnedTree outline;
    BuildChain(p.outline, outline);
    ClipperLib::Clipper clipper;
    clipper.AddPaths(ChainRegion(outline), ClipperLib::ptSubject, true);
    for (const Shape& s : p.islands) {
        OwnedTree chain;
        BuildChain(s, chain);
        clipper.AddPaths(ChainRegion(chain), ClipperLib::ptClip, true);
    }
    ClipperLib::Paths region;
    clipper.Execute(ClipperLib::ctDifference, region, ClipperLib::pftNonZero,
                    ClipperLib::pftNonZero);
    return region;
}

}  // namespace random_shapes
