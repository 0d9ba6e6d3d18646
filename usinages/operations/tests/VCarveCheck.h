// V-carving (strategy 16) through a machining operation: a definition made V-carving on a
// 90-degree V cutter, and its path checked against the walls sampled densely in plan.
#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

#include "geometry/Geometrie.h"
#include "geometry/GrElemTree.h"
#include "geometry/Polyline_type.h"
#include "tools/Cycles_fraisage.h"
#include "tools/DefUsi.h"
#include "tools/Tool.h"

namespace vcarve_check {

// The definition made V-carving: strategy 16, one level, chord tolerance 0.01, its tool a
// 90-degree V cutter with a sharp tip. Returns the definition.
inline CDefUsi* MakeVCarving(CDefUsi* def)
{
    auto* cycle = static_cast<CCycles_fraisage*>(def->cycle);
    cycle->strategy = 16;
    cycle->prof_pass_type = 2;
    cycle->z_pass_number = 1;
    cycle->tolerance.SetValue(0.01);
    cycle->sens = 0;
    cycle->depth_offset = 0;
    CTool& t = *def->tool;
    t.Family = TOOL_FAMILY_MILL;
    t.type = 4;
    t.diameter.SetValue(0);
    t.end_length.SetValue(0);
    t.end_angle.SetValue(45);
    t.cut_length.SetValue(50);
    return def;
}

// The walls: every element of the trees sampled every 0.002 or finer, as plan segments.
struct Walls {
    std::vector<CVector> a, b;
    explicit Walls(const std::vector<CGrElemTree*>& trees)
    {
        for (CGrElemTree* t : trees)
            for (POSITION pos = t->GetHeadPosition(); pos;) {
                CGraphicElem* e = t->GetNext(pos);
                if (!e->IsContourElement())
                    continue;
                auto* g = static_cast<CGeometrie*>(e);
                const int n = std::max(2, static_cast<int>(g->GetLength() / 0.002) + 1);
                CVector prev;
                g->GetPointAt(0.0, &prev);
                for (int i = 1; i <= n; ++i) {
                    CVector p;
                    g->GetPointAt(double(i) / n, &p);
                    a.push_back(prev);
                    b.push_back(p);
                    prev = p;
                }
            }
    }
    double Distance(const CVector& p) const
    {
        double d = 1e300;
        for (size_t i = 0; i < a.size(); ++i) {
            const double dx = b[i].x - a[i].x, dy = b[i].y - a[i].y, l2 = dx * dx + dy * dy;
            double t = l2 > 0 ? ((p.x - a[i].x) * dx + (p.y - a[i].y) * dy) / l2 : 0;
            t = std::min(1.0, std::max(0.0, t));
            d = std::min(d, std::hypot(p.x - a[i].x - t * dx, p.y - a[i].y - t * dy));
        }
        return d;
    }
};

// The cutting points of a path (its polylines) against the walls, with the surface at topZ:
// how many, how many whose cutter radius at the surface (a 90-degree V: the depth) passes the
// wall by more than the allowance, the lowest height, and the moves that start away from the
// previous one's end. The strategy carves the walls' chords (within 0.01), so a curved wall
// allows that much more than a straight one.
struct Carved {
    int points = 0, intoWall = 0, gaps = 0;
    double lowest = 1e300;
};
inline Carved Check(const CGrElemTree& path, const Walls& walls, double topZ, double allowance = 0.001)
{
    Carved c;
    bool any = false;
    CVector end;
    for (POSITION pos = path.GetHeadPosition(); pos;) {
        CGraphicElem* e = path.GetNext(pos);
        if (!e->IsContourElement() && e->GetType() != 7)
            continue;
        auto* g = static_cast<CGeometrie*>(e);
        CVector s, t;
        g->GetStartPoint(s.x, s.y, s.z);
        g->GetEndPoint(t.x, t.y, t.z);
        if (any && s.Dist(end) > 5e-4)
            ++c.gaps;
        any = true;
        end = t;
        if (e->GetType() != 4)
            continue;
        auto* poly = static_cast<CPolyline_type*>(e);
        for (UINT i = 0; i < poly->GetCount(); ++i) {
            const CVector q = poly->GetPoint(i);
            ++c.points;
            c.lowest = std::min(c.lowest, q.z);
            c.intoWall += topZ - q.z > walls.Distance(q) + allowance;
        }
    }
    return c;
}

}  // namespace vcarve_check
