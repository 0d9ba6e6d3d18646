#include "drilling_turning/turning/TurnStartPoints.h"

#include <cmath>

#include "geometry/Geometrie.h"

namespace {

struct StartPointCache {
    CVector points[2];
    bool valid = false;
};

StartPointCache& Cache()
{
    static StartPointCache cache;
    return cache;
}

CVector Turned(const CVector& v, double angle)
{
    const double c = std::cos(angle), s = std::sin(angle);
    return CVector(v.x * c - v.y * s, v.x * s + v.y * c, v.z);
}

} // namespace

void Turn_Start_Points(const CGraphicElemList* profile, const signed char kinds[2], BYTE side, BYTE angleCode,
                       const double distances[2], CVector points[2], BYTE keep)
{
    StartPointCache& cache = Cache();
    if (!profile) {
        cache.valid = false;
        return;
    }
    if (cache.valid) {
        points[0] = cache.points[0];
        points[1] = cache.points[1];
        return;
    }
    CGeometrie* first = nullptr;
    for (POSITION pos = profile->GetHeadPosition(); pos && !first;) {
        auto* g = dynamic_cast<CGeometrie*>(profile->GetNext(pos));
        if (g && g->IsContourElement())
            first = g;
    }
    if (!first)
        return;
    CVector P, D;
    first->GetStartPoint(P.x, P.y, P.z);
    first->GetStartDirection(D.x, D.y, D.z);
    // The turn that leads away from the stock of the side.
    const double sign = ((D.x < 0) != (side == 0)) ? 1.0 : -1.0;
    for (int i = 0; i < 2; ++i) {
        const double d = distances[i];
        CVector q = points[i];
        switch (kinds[i]) {
        case -1:
            q = P;
            break;
        case 0:
            break;
        case 1:
            if (angleCode <= 7) {
                const double a = (angleCode + 1) * GEOM_PI / 4;
                q = P + CVector(std::cos(a), std::sin(a), 0) * d;
            } else {
                q = P + Turned(D, sign * GEOM_PI / 4) * d;
            }
            break;
        case 2:
            q = P + Turned(D, sign * GEOM_PI / 2) * d;
            break;
        case 3:
            q = CVector(P.x, side == 1 ? P.y - d : P.y + d, P.z);
            break;
        case 4:
            q = CVector(P.x + d, P.y, P.z);
            break;
        default:
            // Not written by the cycles: the slot is left as it is.
            break;
        }
        points[i] = q;
        cache.points[i] = q;
    }
    if (keep)
        cache.valid = true;
}
