/*
 * Places the two approach and retract points of a turning pass and shifts a profile for unequal
 * allowances. The points are worked out from the first contour element of the given list and can
 * be kept in a cache that later calls read instead of computing. The cache lasts beyond a
 * computation, so a call without a profile has to clear it before an unrelated one begins. The
 * allowance shift shares nothing with it.
 */
#include "drilling_turning/turning/TurnStartPoints.h"

#include <cmath>
#include <memory>
#include <utility>

#include "contours/AxisOffset.h"
#include "contours/Profile.h"
#include "geometry/ElemDistance.h"
#include "geometry/Geometrie.h"

namespace {

// One instance serves all callers. While valid is set, new arguments have no influence on the
// points returned.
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
    // This comes before the other arguments are read, so a clearing call may pass null for them.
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
    // Without a contour element both the points and the cache stay as they were.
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
                // Code 1 gives 2 x 45 = 90 degrees, straight up; code 7 gives a full turn, which
                // is +X.
                const double a = (angleCode + 1) * GEOM_PI / 4;
                q = P + CVector(std::cos(a), std::sin(a), 0) * d;
            } else {
                q = P + Turned(D, sign * GEOM_PI / 4) * d;
            }
            break;
        case 2:
            // With D = (-1, 0) and side 0 the sign is -1 and the quarter turn gives (0, 1),
            // upward; with side 1 the sign is +1 and it gives (0, -1).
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
        // Written even without keep, but not used until valid is set.
        cache.points[i] = q;
    }
    if (keep)
        cache.valid = true;
}

namespace {

// The list element of the same type on the same support (segments: parallel) nearest to e.
CGraphicElem* FindLikeElement(const CGraphicElemList& list, CGeometrie& e)
{
    CGraphicElem* best = nullptr;
    double bestDist = 0.0;
    for (POSITION pos = list.GetHeadPosition(); pos;) {
        CGraphicElem* other = list.GetNext(pos);
        auto* g = dynamic_cast<CGeometrie*>(other);
        if (!g || g->GetType() != e.GetType() || !Elem_IsEqual(*g, e, 999999999999.0))
            continue;
        // The huge tolerance above lets shifted elements match, so nearness has to choose among
        // them; on a tie the first one stays.
        const double d = Elem_Distance(*g, e, nullptr);
        if (!best || d < bestDist) {
            best = other;
            bestDist = d;
        }
    }
    return best;
}

} // namespace

void Turn_Shift_Axis_Allowance(CProfile& profile, double* A, double B, double U, double V, const int flags[2],
                               const CVector zone[2], CVector* newStart, CVector* newEnd, int side,
                               double toolDiameter)
{
    if (side == 2 || side == 3) {
        std::swap(*A, B);
        // For side 2 with U = 0.2 and V = 0.5 the values change places: the shift becomes 0.2 -
        // 0.5 = -0.3.
        std::swap(U, V);
    }
    (void)B;
    // The element each tracked point lies on, and a copy of it as it was.
    CGraphicElem* found[2] = {nullptr, nullptr};
    std::unique_ptr<CGeometrie> before[2];
    for (int i = 0; i < 2; ++i) {
        if (!flags[i])
            continue;
        CGraphicElem* e = nullptr;
        if (!Chain_Locate_Point(profile, zone[i], i == 0 ? 1 : 2, nullptr, nullptr, &e, nullptr)) {
            CVector p;
            Chain_Nearest_Point(profile, 0, profile.GetCount(), &zone[i], &p, &e, nullptr, nullptr, i + 1);
        }
        auto* g = dynamic_cast<CGeometrie*>(e);
        if (!g)
            continue;
        found[i] = e;
        // The copy is taken before the offset, which may replace the element. Afterwards the old
        // pointer is used only once Find has confirmed it is still in the profile.
        before[i].reset(static_cast<CGeometrie*>(g->Clone()));
    }
    Profile_Axis_Offset(profile, true, 0, 0, V - U);
    *A = -(U + toolDiameter / 2.0);
    CVector* out[2] = {newStart, newEnd};
    for (int i = 0; i < 2; ++i) {
        if (!flags[i] || !out[i])
            continue;
        *out[i] = zone[i];
        if (!before[i]) {
            Chain_Nearest_Point_All(profile, &zone[i], out[i], nullptr, nullptr, nullptr, i + 1);
            continue;
        }
        // The parameter is measured on the old element and applied to the shifted one, so the
        // point keeps its relative place: a quarter of the way along stays a quarter.
        const double t = before[i]->GetParameter(&zone[i]);
        CGraphicElem* on = profile.Find(found[i]) ? found[i] : FindLikeElement(profile, *before[i]);
        if (auto* g = dynamic_cast<CGeometrie*>(on))
            g->GetPointAt(t, out[i]);
        else
            Chain_Nearest_Point_All(profile, &zone[i], out[i], nullptr, nullptr, nullptr, i + 1);
    }
}
