// An independent judge of milling paths: the GEOS geometry library (tests only, never linked
// into the programs) sweeps the tool disc along every cutting move of a path and measures it
// against the pocket it was computed for: how far the tool goes beyond the walls and into the
// islands, how much of what a disc of the tool's radius can reach stays uncut, and whether a
// rapid move runs where material is still standing.
#pragma once

#include <geos_c.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "geometry/Geometrie.h"
#include "geometry/GrElemTree.h"
#include "geometry/Segment_type.h"
#include "geometry/Tech_infos_type.h"

namespace geos_judge {

inline GEOSContextHandle_t Ctx()
{
    static GEOSContextHandle_t h = [] {
        GEOSContextHandle_t c = GEOS_init_r();
        GEOSContext_setErrorMessageHandler_r(c, [](const char*, void*) {}, nullptr);
        return c;
    }();
    return h;
}

// An owned GEOS geometry.
class Geom {
public:
    Geom() = default;
    explicit Geom(GEOSGeometry* g) : g_(g) {}
    Geom(const Geom&) = delete;
    Geom& operator=(const Geom&) = delete;
    Geom(Geom&& o) noexcept : g_(o.g_) { o.g_ = nullptr; }
    Geom& operator=(Geom&& o) noexcept
    {
        if (this != &o) {
            Reset();
            g_ = o.g_;
            o.g_ = nullptr;
        }
        return *this;
    }
    ~Geom() { Reset(); }
    void Reset()
    {
        if (g_)
            GEOSGeom_destroy_r(Ctx(), g_);
        g_ = nullptr;
    }
    GEOSGeometry* get() const { return g_; }
    GEOSGeometry* release()
    {
        GEOSGeometry* g = g_;
        g_ = nullptr;
        return g;
    }
    explicit operator bool() const { return g_ != nullptr; }
    double Area() const
    {
        double a = 0.0;
        if (g_)
            GEOSArea_r(Ctx(), g_, &a);
        return a;
    }
    bool Empty() const { return !g_ || GEOSisEmpty_r(Ctx(), g_) == 1; }

private:
    GEOSGeometry* g_ = nullptr;
};

constexpr int QUAD_SEGS = 24;

inline GEOSCoordSequence* Sequence(const std::vector<CVector>& pts, bool close)
{
    const size_t n = pts.size() + (close ? 1 : 0);
    GEOSCoordSequence* s = GEOSCoordSeq_create_r(Ctx(), static_cast<unsigned>(n), 2);
    for (size_t i = 0; i < n; ++i) {
        const CVector& p = pts[i % pts.size()];
        GEOSCoordSeq_setXY_r(Ctx(), s, static_cast<unsigned>(i), p.x, p.y);
    }
    return s;
}

// A polygon of one ring (at least three points, not repeated at the end).
inline Geom Ring(const std::vector<CVector>& pts)
{
    GEOSGeometry* shell = GEOSGeom_createLinearRing_r(Ctx(), Sequence(pts, true));
    Geom poly(GEOSGeom_createPolygon_r(Ctx(), shell, nullptr, 0));
    // A ring that touches itself becomes its valid equivalent.
    if (GEOSisValid_r(Ctx(), poly.get()) != 1)
        poly = Geom(GEOSMakeValid_r(Ctx(), poly.get()));
    return poly;
}

inline Geom Line(const std::vector<CVector>& pts)
{
    std::vector<CVector> p = pts;
    if (p.size() == 1)
        p.push_back(p[0] + CVector(1e-7, 0, 0));
    return Geom(GEOSGeom_createLineString_r(Ctx(), Sequence(p, false)));
}

inline Geom Difference(const Geom& a, const Geom& b) { return Geom(GEOSDifference_r(Ctx(), a.get(), b.get())); }
inline Geom Union(const Geom& a, const Geom& b) { return Geom(GEOSUnion_r(Ctx(), a.get(), b.get())); }
inline Geom Intersection(const Geom& a, const Geom& b) { return Geom(GEOSIntersection_r(Ctx(), a.get(), b.get())); }
inline Geom Buffer(const Geom& g, double d, int quadSegs = QUAD_SEGS)
{
    return Geom(GEOSBuffer_r(Ctx(), g.get(), d, quadSegs));
}

// The pocket's region: the outline less its islands.
inline Geom Region(const std::vector<CVector>& outline, const std::vector<std::vector<CVector>>& islands)
{
    Geom r = Ring(outline);
    for (const std::vector<CVector>& is : islands)
        r = Difference(r, Ring(is));
    return r;
}

// A collection of lines, one per move, buffered by d into the area the disc sweeps.
inline Geom Swept(const std::vector<std::vector<CVector>>& lines, double d)
{
    if (lines.empty())
        return Geom(GEOSGeom_createEmptyPolygon_r(Ctx()));
    std::vector<GEOSGeometry*> parts;
    for (const std::vector<CVector>& l : lines)
        parts.push_back(Line(l).release());
    Geom multi(GEOSGeom_createCollection_r(Ctx(), GEOS_MULTILINESTRING, parts.data(),
                                           static_cast<unsigned>(parts.size())));
    return Buffer(multi, d);
}

// One move of a path: its points (arcs and helices sampled), whether it runs at the rapid feed.
struct Move {
    std::vector<CVector> pts;
    bool rapid = false;
    double zmin = 0.0, zmax = 0.0;
    int index = 0;  // rank of the element in the path
};

inline std::vector<Move> PathMoves(const CGraphicElemList& path, double rapidFeed, double chord = 0.05)
{
    std::vector<Move> moves;
    double feed = -1.0;
    int k = 0;
    for (POSITION pos = path.GetHeadPosition(); pos; ++k) {
        CGraphicElem* e = path.GetNext(pos);
        if (e->GetType() == 5) {
            auto* t = static_cast<CTech_infos_type*>(e);
            if (t->GetKind() == TECH_FEED)
                feed = t->GetValue();
            continue;
        }
        if (!e->IsContourElement())
            continue;
        auto* g = static_cast<CGeometrie*>(e);
        Move m;
        m.index = k;
        m.rapid = std::fabs(feed - rapidFeed) < 1e-6;
        const bool straight = dynamic_cast<CSegment_type*>(g) != nullptr;
        const int n = straight ? 1 : std::max(8, static_cast<int>(std::ceil(g->GetLength() / chord)));
        for (int i = 0; i <= n; ++i) {
            CVector q(0, 0, 0);
            g->GetPointAt(static_cast<double>(i) / n, &q);
            m.pts.push_back(q);
        }
        m.zmin = m.zmax = m.pts[0].z;
        for (const CVector& q : m.pts) {
            m.zmin = std::min(m.zmin, q.z);
            m.zmax = std::max(m.zmax, q.z);
        }
        moves.push_back(std::move(m));
    }
    return moves;
}

// The parts of a move's points at or below z, as runs of points.
inline void RunsBelow(const Move& m, double z, std::vector<std::vector<CVector>>& out)
{
    std::vector<CVector> run;
    for (const CVector& q : m.pts) {
        if (q.z <= z + 1e-6) {
            run.push_back(q);
        } else if (!run.empty()) {
            out.push_back(run);
            run.clear();
        }
    }
    if (!run.empty())
        out.push_back(run);
}

struct Verdict {
    double excursion = -1e300;   // largest distance the tool comes nearer a wall than r + allowance
    std::string excursionAt;
    double uncut = 0.0;          // area within the tool's reach left uncut at the floor (mm²)
    int rapidsInMaterial = 0;    // rapid moves below the top whose disc meets standing material
    double rapidArea = 0.0;      // the largest such encroachment (mm²)
    std::string rapidAt;
    int cuttingMoves = 0;
    double lowest = 1e300;       // lowest point of the cutting moves
    std::string Text() const
    {
        char b[512];
        if (excursion < -1e299) {
            std::snprintf(b, sizeof b, "no walls, uncut %.3f mm2, rapids in material %d (%.3f mm2 %s), %d cutting moves", uncut,
                          rapidsInMaterial, rapidArea, rapidAt.c_str(), cuttingMoves);
            return b;
        }
        std::snprintf(b, sizeof b, "excursion %.4f (%s), uncut %.3f mm2, rapids in material %d (%.3f mm2 %s), %d cutting moves",
                      excursion, excursionAt.c_str(), uncut, rapidsInMaterial, rapidArea, rapidAt.c_str(), cuttingMoves);
        return b;
    }
};

struct Pocket2D {
    std::vector<CVector> outline;
    std::vector<std::vector<CVector>> islands;
};

struct JudgeOptions {
    double r = 5.0;             // tool radius
    double allowance = 0.0;     // side and island allowance
    double top = 0.0;           // top of the stock, walls and islands
    double floor = -2.0;        // the last level
    double rapidFeed = 5000.0;
    bool uncut = true;          // measure what stays uncut
    bool rapids = true;
    // The reach of an earlier, larger tool (rest roughing): only what it left is to be cut.
    double earlierRadius = 0.0;
    double earlierAllowance = 0.0;  // the side allowance that earlier tool kept
    // Facing runs over the whole contour and past it (its outline is the stock's): no walls
    // stand, only the stock inside the outline is material, and all of it is to be cut.
    bool facing = false;
};

inline Verdict Judge(const Pocket2D& pocket, const CGraphicElemList& path, const JudgeOptions& o)
{
    Verdict v;
    Geom region = Region(pocket.outline, pocket.islands);
    Geom boundary(GEOSBoundary_r(Ctx(), region.get()));
    const GEOSPreparedGeometry* prepRegion = GEOSPrepare_r(Ctx(), region.get());
    const GEOSPreparedGeometry* prepBoundary = GEOSPrepare_r(Ctx(), boundary.get());
    const double keep = o.r + o.allowance;
    const std::vector<Move> moves = PathMoves(path, o.rapidFeed);
    const double below = o.top - 1e-4;

    // Excursions of the cutting moves that run below the top.
    std::vector<int> cutting;
    for (size_t i = 0; i < moves.size(); ++i) {
        const Move& m = moves[i];
        if (m.rapid || m.zmin > below)
            continue;
        cutting.push_back(static_cast<int>(i));
        ++v.cuttingMoves;
        v.lowest = std::min(v.lowest, m.zmin);
        if (o.facing)
            continue;
        std::vector<std::vector<CVector>> runs;
        RunsBelow(m, below, runs);
        for (const std::vector<CVector>& run : runs) {
            Geom line = Line(run);
            double e = 0.0;
            if (GEOSPreparedCovers_r(Ctx(), prepRegion, line.get()) == 1) {
                double d = 0.0;
                GEOSPreparedDistance_r(Ctx(), prepBoundary, line.get(), &d);
                e = keep - d;
            } else {
                Geom out = Difference(line, region);
                double far = 0.0;
                const int parts = GEOSGetNumGeometries_r(Ctx(), out.get());
                for (int p = 0; p < parts; ++p) {
                    const GEOSGeometry* part = GEOSGetGeometryN_r(Ctx(), out.get(), p);
                    const GEOSCoordSequence* s = GEOSGeom_getCoordSeq_r(Ctx(), part);
                    unsigned n = 0;
                    if (!s || !GEOSCoordSeq_getSize_r(Ctx(), s, &n))
                        continue;
                    for (unsigned j = 0; j < n; ++j) {
                        double x = 0, y = 0;
                        GEOSCoordSeq_getXY_r(Ctx(), s, j, &x, &y);
                        Geom pt(GEOSGeom_createPointFromXY_r(Ctx(), x, y));
                        double d = 0.0;
                        GEOSDistance_r(Ctx(), pt.get(), region.get(), &d);
                        far = std::max(far, d);
                    }
                }
                e = keep + far;
            }
            if (e > v.excursion) {
                v.excursion = e;
                char b[160];
                std::snprintf(b, sizeof b, "element %d from (%.3f %.3f %.3f) to (%.3f %.3f %.3f)", m.index,
                              run.front().x, run.front().y, run.front().z, run.back().x, run.back().y, run.back().z);
                v.excursionAt = b;
            }
        }
    }

    // What a disc of radius r can reach (with the allowance kept), less the earlier tool's reach.
    if (o.uncut) {
        // Running past the contour, the disc reaches all of it.
        Geom reach = o.facing ? Buffer(region, 0.0) : Buffer(Buffer(region, -keep), o.r);
        if (o.earlierRadius > 0.0)
            reach = Difference(reach, Buffer(Buffer(region, -(o.earlierRadius + o.earlierAllowance)),
                                             o.earlierRadius + o.earlierAllowance));
        std::vector<std::vector<CVector>> floorLines;
        for (int i : cutting)
            RunsBelow(moves[static_cast<size_t>(i)], o.floor, floorLines);
        Geom cut = Swept(floorLines, o.r + 0.002);
        Geom left = Difference(reach, cut);
        // Slivers of the arcs' approximations are not material: only what survives a small erosion.
        v.uncut = Buffer(left, -0.02).Area();
    }

    // Rapids below the top: their disc must sweep only where the cuts before them, at or below
    // their height, have already cleared.
    if (o.rapids) {
        struct Cleared {
            Geom area;
            size_t next = 0;
        };
        std::map<long, Cleared> cache;
        for (size_t i = 0; i < moves.size(); ++i) {
            const Move& m = moves[i];
            if (!m.rapid || m.zmin > below)
                continue;
            std::vector<std::vector<CVector>> low;
            RunsBelow(m, below, low);
            Geom swept = Swept(low, o.r - 0.01);
            if (o.facing)
                swept = Intersection(swept, region);
            // The cleared area at this height, grown from the cache of the same height.
            const long key = std::lround(m.zmin * 1e4);
            Cleared& c = cache[key];
            std::vector<std::vector<CVector>> before;
            for (; c.next < cutting.size() && static_cast<size_t>(cutting[c.next]) < i; ++c.next)
                RunsBelow(moves[static_cast<size_t>(cutting[c.next])], m.zmin, before);
            if (!before.empty())
                c.area = c.area ? Union(c.area, Swept(before, o.r)) : Swept(before, o.r);
            Geom standing = c.area ? Buffer(Difference(swept, c.area), -0.01) : Buffer(swept, -0.01);
            const double a = standing.Area();
            if (a > 1e-3) {
                ++v.rapidsInMaterial;
                if (a > v.rapidArea) {
                    v.rapidArea = a;
                    char b[160];
                    std::snprintf(b, sizeof b, "element %d at (%.3f %.3f) z %.3f", m.index, m.pts.front().x,
                                  m.pts.front().y, m.zmin);
                    v.rapidAt = b;
                }
            }
        }
    }
    GEOSPreparedGeom_destroy_r(Ctx(), prepRegion);
    GEOSPreparedGeom_destroy_r(Ctx(), prepBoundary);
    return v;
}

}  // namespace geos_judge
