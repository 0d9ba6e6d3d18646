// Helpers of the tests of the strategies in space, on surfaces and with the tool's shape:
// the contour elements of a path, their points, the plan distance to a polygon, the record
// kinds, and a strategy run on the fixture's operation.
#pragma once

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include "MillingFixture.h"

namespace spatial_test {

// The element moves in plan (it is not a vertical move).
inline bool MovesInPlan(CGeometrie* g)
{
    return Elem_StartPoint(*g).DistXY(Elem_EndPoint(*g)) > 1e-6;
}

inline std::vector<CGeometrie*> ContourElems(const CGraphicElemList& path)
{
    std::vector<CGeometrie*> v;
    for (POSITION pos = path.GetHeadPosition(); pos;) {
        CGraphicElem* e = path.GetNext(pos);
        if (e->IsContourElement())
            v.push_back(static_cast<CGeometrie*>(e));
    }
    return v;
}

// The contour elements that move in plan.
inline std::vector<CGeometrie*> AcrossElems(const CGraphicElemList& path)
{
    std::vector<CGeometrie*> v;
    for (CGeometrie* g : ContourElems(path))
        if (MovesInPlan(g))
            v.push_back(g);
    return v;
}

// Points along every element, its ends included.
inline std::vector<CVector> AlongPoints(const std::vector<CGeometrie*>& elems, int per = 20)
{
    std::vector<CVector> v;
    for (CGeometrie* g : elems)
        for (int i = 0; i <= per; ++i) {
            CVector p(0, 0, 0);
            g->GetPointAt(static_cast<double>(i) / per, &p);
            v.push_back(p);
        }
    return v;
}

// The polygon's point nearest p in plan: (distance in plan, the polygon's height there).
inline std::pair<double, double> PolygonPlanDistance(const std::vector<CVector>& poly, bool closed,
                                                     const CVector& p)
{
    double best = 1e300, z = 0.0;
    const size_t n = poly.size();
    for (size_t i = 0; i + (closed ? 0 : 1) < n; ++i) {
        const CVector a = poly[i], b = poly[(i + 1) % n];
        const double dx = b.x - a.x, dy = b.y - a.y, l2 = dx * dx + dy * dy;
        double t = l2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / l2 : 0.0;
        t = std::max(0.0, std::min(1.0, t));
        const double d = std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
        if (d < best) {
            best = d;
            z = a.z + t * (b.z - a.z);
        }
    }
    return {best, z};
}

// The places in plan of the vertical runs (the passes of a section placed along the
// contour), in path order: vertical contour elements of at least 1 mm below the height 0.5.
inline std::vector<CVector> VerticalSpots(const CGraphicElemList& path)
{
    std::vector<CVector> v;
    for (CGeometrie* g : ContourElems(path)) {
        const CVector a = Elem_StartPoint(*g), b = Elem_EndPoint(*g);
        if (a.DistXY(b) > 1e-6 || std::fabs(a.z - b.z) < 1.0 || std::max(a.z, b.z) > 0.5)
            continue;
        if (v.empty() || a.DistXY(v.back()) > 1e-6)
            v.push_back(CVector(a.x, a.y, 0));
    }
    return v;
}

// The signed distance in plan of p from the rectangle (x0, y0)-(x1, y1), negative inside.
inline double RectangleDistance(const CVector& p, double x0, double y0, double x1, double y1)
{
    const double dx = std::max({x0 - p.x, 0.0, p.x - x1});
    const double dy = std::max({y0 - p.y, 0.0, p.y - y1});
    if (dx > 0 || dy > 0)
        return std::hypot(dx, dy);
    return -std::min({p.x - x0, x1 - p.x, p.y - y0, y1 - p.y});
}

inline std::vector<int> RecordKinds(const CGraphicElemList& path)
{
    std::vector<int> v;
    for (POSITION pos = path.GetHeadPosition(); pos;) {
        CGraphicElem* e = path.GetNext(pos);
        if (e->GetType() == 5)
            v.push_back(static_cast<CTech_infos_type*>(e)->GetKind());
    }
    return v;
}

// The fixture's operation with automatic plunge and retract on the chain itself (distances
// 0), an approach height of 2, a level count by number, and the cutting sense that runs the
// chain as it is drawn with the fixture's tool (sens 1).
struct StrategyRun : milling_fixture::Milling {
    CGrElemTree* slot = nullptr;
    std::unique_ptr<CPathContext> context;
    StrategyRun()
    {
        cycle->plunge_x = 0;
        cycle->plunge_y = 0;
        cycle->plunge_z = 2;
        cycle->retract_x = 0;
        cycle->plunge_position = 1;
        cycle->retract_position = 1;
        cycle->prof_pass_type = 2;
        cycle->z_pass_number = 1;
        cycle->sens = 1;
    }
    ~StrategyRun()
    {
        DeleteElems(slot);
        delete slot;
    }
    // The strategy through the dispatcher, with the references Z = z and D = d.
    BYTE RunStrategy(int strategy, double z, double d)
    {
        op->ClearToolpath();
        cycle->strategy = strategy;
        context = Context(z, d);
        context->profileSet.AddClosedRuns(*context);
        return Compute_Strategy_Path(op->path, *context, &op->linkMoves, &slot);
    }
};

}  // namespace spatial_test
