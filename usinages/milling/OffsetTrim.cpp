#include "milling/OffsetTrim.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "geometry/Arc_type.h"
#include "geometry/DoubleArray.h"
#include "geometry/Geometrie.h"

namespace {

// Gouge tolerances: joining segments, next to splines (times the distance), otherwise.
constexpr double JOIN_TOLERANCE = 0.02;
constexpr double SPLINE_TOLERANCE_FACTOR = 0.0015;
constexpr int MARK_JOIN = 1;

// A source element with a box that holds all of it (the whole sphere of an arc that is not
// flat, no box for other curves), so that far pairs skip the projections.
struct SourceElem {
    CGeometrie* elem;
    bool spline;
    bool boxed;
    CVector min, max;
};

std::vector<SourceElem> SourceElems(const CGraphicElemList& source)
{
    std::vector<SourceElem> v;
    for (POSITION pos = source.GetHeadPosition(); pos;) {
        CGeometrie* g = dynamic_cast<CGeometrie*>(source.GetNext(pos));
        if (!g)
            continue;
        SourceElem s{g, g->GetType() == 8, false, CVector(0, 0, 0), CVector(0, 0, 0)};
        const BYTE type = g->GetType();
        if (type == 2 || (type == 3 && g->IsFlat())) {
            // Flat within the tolerance: widened by it.
            const CVector tol(GEOM_TOL, GEOM_TOL, GEOM_TOL);
            g->GetLocalBox(&s.min, &s.max);
            s.min = s.min - tol;
            s.max = s.max + tol;
            s.boxed = true;
        } else if (type == 3) {
            CArc_type* arc = static_cast<CArc_type*>(g);
            const double r = std::fabs(arc->GetRadius());
            const CVector c = arc->GetCentre(), reach(r, r, r);
            s.min = c - reach;
            s.max = c + reach;
            s.boxed = true;
        }
        v.push_back(s);
    }
    return v;
}

double BoxDistance(const CVector& p, const CVector& min, const CVector& max)
{
    const double dx = std::max({min.x - p.x, 0.0, p.x - max.x});
    const double dy = std::max({min.y - p.y, 0.0, p.y - max.y});
    const double dz = std::max({min.z - p.z, 0.0, p.z - max.z});
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

bool Gouges(CGeometrie& e, double distance, const std::vector<SourceElem>& source)
{
    CVector pts[3];
    e.GetEndPoint(pts[0].x, pts[0].y, pts[0].z);
    e.GetStartPoint(pts[1].x, pts[1].y, pts[1].z);
    e.GetPointAt(0.5, &pts[2]);
    const double d = std::fabs(distance);
    const bool joining = e.GetMark() == MARK_JOIN;
    for (const SourceElem& s : source) {
        const double tol =
            joining ? JOIN_TOLERANCE : s.spline ? SPLINE_TOLERANCE_FACTOR * d : GEOM_TOL;
        // The distance to the box is a lower bound of the distance to the element.
        if (s.boxed) {
            bool reached = false;
            for (const CVector& p : pts)
                reached = reached || d > BoxDistance(p, s.min, s.max) + tol;
            if (!reached)
                continue;
        }
        double m = GEOM_UNSET;
        for (const CVector& p : pts) {
            CVector q(0, 0, 0);
            s.elem->NearestPoint(&p, &q);
            m = std::min(m, p.Dist(q));
        }
        if (d > m + tol)
            return true;
    }
    return false;
}

}  // namespace

void Offset_Remove_Gouging(const CGraphicElemList& source, const CDoubleArray& distances,
                           CGrElemTree& raw)
{
    const std::vector<SourceElem> src = SourceElems(source);
    if (src.empty())
        return;
    int i = 0;
    for (POSITION pos = raw.GetHeadPosition(); pos; ++i) {
        POSITION here = pos;
        CGeometrie* e = dynamic_cast<CGeometrie*>(raw.GetNext(pos));
        const double d = i < distances.GetCount() ? distances.ElementAt(i) : 0.0;
        if (!e || !Gouges(*e, d, src))
            continue;
        raw.RemoveAt(here);
        delete e;
    }
}
