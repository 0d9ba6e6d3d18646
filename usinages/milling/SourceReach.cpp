#include "milling/SourceReach.h"

#include <algorithm>
#include <cmath>

#include "geometry/Arc_type.h"

namespace {

double BoxDistance(const CVector& p, const CVector& min, const CVector& max)
{
    const double dx = std::max({min.x - p.x, 0.0, p.x - max.x});
    const double dy = std::max({min.y - p.y, 0.0, p.y - max.y});
    const double dz = std::max({min.z - p.z, 0.0, p.z - max.z});
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

}  // namespace

CSourceReach::CSourceReach(const CGraphicElemList& source)
{
    for (POSITION pos = source.GetHeadPosition(); pos;)
        Add(dynamic_cast<CGeometrie*>(source.GetNext(pos)));
}

CSourceReach::CSourceReach(const std::vector<CGeometrie*>& source)
{
    for (CGeometrie* g : source)
        Add(g);
}

void CSourceReach::Add(CGeometrie* g)
{
    if (!g)
        return;
    const BYTE type = g->GetType();
    Elem s{g, type == 8, false, CVector(0, 0, 0), CVector(0, 0, 0)};
    if (type == 2 || (type == 3 && g->IsFlat())) {
        // Flat within the tolerance: widened by it.
        const CVector tol(GEOM_TOL, GEOM_TOL, GEOM_TOL);
        g->GetLocalBox(&s.min, &s.max);
        s.min = s.min - tol;
        s.max = s.max + tol;
        s.boxed = true;
    } else if (type == 3) {
        // Any other arc lies in its whole sphere.
        CArc_type* arc = static_cast<CArc_type*>(g);
        const double r = std::fabs(arc->GetRadius());
        const CVector c = arc->GetCentre(), reach(r, r, r);
        s.min = c - reach;
        s.max = c + reach;
        s.boxed = true;
    }
    m_Elems.push_back(s);
}

bool CSourceReach::Reaches(const CVector* points, int count, double distance,
                           double joinTolerance, double splineFactor) const
{
    const double d = std::fabs(distance);
    for (const Elem& s : m_Elems) {
        const double tol =
            joinTolerance >= 0.0 ? joinTolerance : s.spline ? splineFactor * d : GEOM_TOL;
        // The distance to the box is a lower bound of the distance to the element.
        if (s.boxed) {
            bool reached = false;
            for (int k = 0; k < count && !reached; ++k)
                reached = d > BoxDistance(points[k], s.min, s.max) + tol;
            if (!reached)
                continue;
        }
        double m = GEOM_UNSET;
        for (int k = 0; k < count; ++k) {
            CVector q(0, 0, 0);
            s.elem->NearestPoint(&points[k], &q);
            m = std::min(m, points[k].Dist(q));
        }
        if (d > m + tol)
            return true;
    }
    return false;
}
