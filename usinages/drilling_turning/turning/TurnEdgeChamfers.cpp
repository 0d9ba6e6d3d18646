/*
 * Reduces a turning profile to the stretch to be worked and writes one in-and-out move into the
 * path for each sharp corner left on it. Turn_Edge_Chamfers begins with Turn_Cut_To_Picked, which
 * changes the caller's profile in place, so the corner search and the link tests see only that
 * stretch. The moves are gathered before any is written, so corners whose move is refused never
 * get a link. The start points come last, from the finished path.
 */
#include "drilling_turning/turning/TurnEdgeChamfers.h"

#include <cmath>
#include <vector>

#include "contours/Profile.h"
#include "drilling_turning/turning/TurnLinks.h"
#include "drilling_turning/turning/TurnStartPoints.h"
#include "geometry/Geometrie.h"
#include "geometry/Segment_type.h"
#include "geometry/Tech_infos_type.h"
#include "milling/PathRecords.h"
#include "tools/Tool.h"

namespace {

constexpr double kTol = 0.0005;
constexpr double kSharp = 0.12217304763960307;  // 7 degrees

CVector TurnedZ(const CVector& v, double angle)
{
    const double c = std::cos(angle), s = std::sin(angle);
    return CVector(v.x * c - v.y * s, v.x * s + v.y * c, v.z);
}

// Drops z. A vector without length in the plane gives the zero vector, which avoids a division by
// zero.
CVector AtLength(const CVector& v, double length)
{
    const double n = std::hypot(v.x, v.y);
    return n > 0 ? CVector(v.x * length / n, v.y * length / n, 0) : CVector(0, 0, 0);
}

// Returns the index of the first element within 0.0005 of q, or -1. A point shared by two elements
// belongs to the earlier one, and *t is written only on a hit.
int Locate(CProfile& p, const CVector& q, double* t)
{
    int i = 0;
    for (POSITION pos = p.GetHeadPosition(); pos; ++i) {
        auto* g = dynamic_cast<CGeometrie*>(p.GetNext(pos));
        if (g && g->IsPointOnXY(&q, 1, kTol)) {
            *t = g->GetParameter(&q);
            return i;
        }
    }
    return -1;
}

} // namespace

bool Turn_Cut_To_Picked(CProfile& p, int side, const CVector picked[2], const CMatrix44& placement)
{
    if (p.IsEmpty())
        return false;
    // 1, 2. The zone points: the profile's ends, or the picked points that lie on it.
    auto* first = dynamic_cast<CGeometrie*>(p.GetHead());
    auto* last = dynamic_cast<CGeometrie*>(p.GetTail());
    if (!first || !last)
        return false;
    CVector zone[2];
    // The side decides which end each pick replaces. With only picked[0] on an open profile, sides
    // 1 and 3 keep the stretch from the pick to the end, the other sides the one from the start to
    // the pick.
    if (side == 1 || side == 3) {
        zone[0] = Elem_StartPoint(*first);
        zone[1] = Elem_EndPoint(*last);
    } else {
        zone[0] = Elem_EndPoint(*last);
        zone[1] = Elem_StartPoint(*first);
    }
    for (int i = 0; i < 2; ++i) {
        CVector q = picked[i];
        // Quarter turns bring the pick to x >= 0 and y <= 0: (-3, 2) becomes (2, 3), then (3, -2).
        // The count of four ends the loop whatever the input.
        for (int k = 0; k < 4 && (q.y > kTol || q.x < -kTol); ++k)
            q = TurnedZ(q, -GEOM_PI / 2);
        q.Transform(placement);
        q = CVector(q.z, q.x, q.y);
        double t = 0;
        if (Locate(p, q, &t) >= 0)
            zone[i] = q;
    }
    // 3, 4.
    double t0 = 0, t1 = 0;
    const int i0 = Locate(p, zone[0], &t0), i1 = Locate(p, zone[1], &t1);
    // On an open profile the cut must run in travel order, by element and, within one element, by
    // parameter. A closed profile has no first point, so there the side alone decides.
    if (p.IsOpen() ? (i1 < i0 || (i1 == i0 && t1 < t0)) : side != 1)
        std::swap(zone[0], zone[1]);
    p.CutAtNearest(zone[0], zone[1], nullptr, nullptr);
    return !p.IsEmpty();
}

void Turn_Edge_Chamfers(TurnEdgeChamferArgs& a)
{
    CProfile& p = *a.profile;
    CGrElemTree& path = *a.path;
    if (!Turn_Cut_To_Picked(p, a.side, a.picked, a.placement))
        return;
    // 5.
    const double h = a.tool->cut_length.GetValue() / 2;
    const CVector e1 = AtLength(a.edges[0], h), e2 = AtLength(a.edges[1], h);
    // u is the first edge turned by -90 degrees, v the second turned by +90. u2 and v2 take their
    // directions from them, so innerLength must not be zero.
    const CVector u = AtLength(CVector(a.edges[0].y, -a.edges[0].x, 0), a.innerLength);
    const CVector v = AtLength(CVector(-a.edges[1].y, a.edges[1].x, 0), a.innerLength);
    const CVector u2 = AtLength(u, a.outerLength), v2 = AtLength(v, a.outerLength);
    // 6, 7. One chamfer segment per sharp edge.
    std::vector<std::pair<CVector, CVector>> chamfers;
    CGeometrie* previous = nullptr;
    for (POSITION pos = p.GetHeadPosition(); pos;) {
        auto* g = dynamic_cast<CGeometrie*>(p.GetNext(pos));
        if (!g)
            continue;
        if (previous) {
            double angle = 0;
            const signed char code = previous->GetTurnDirection(*g, &angle);
            if (code <= 0 && angle >= kSharp) {
                const CVector P = Elem_StartPoint(*g);
                CVector b = Elem_EndDirection(*previous) + Elem_StartDirection(*g);
                b = AtLength(b, 1);
                // b is the mean direction of travel through the corner. The move uses the
                // perpendicular with the smaller component along b, together with its own edge; a
                // tie goes to the second edge.
                const bool first = b.x * v.x + b.y * v.y > b.x * u.x + b.y * u.y;
                const CVector e = first ? e1 : e2, n = first ? u : v, n2 = first ? u2 : v2;
                // The move passes through P + e along n: with outerLength 3 and innerLength 1 it
                // starts 3 before that point and ends 1 past it, 4 in all.
                const CVector from = P + e - n2, to = P + e + n;
                if (a.clear && !a.clear(from, to))
                    ++a.skipped;
                else
                    chamfers.push_back({from, to});
            }
        }
        previous = g;
    }
    // 8. The moves, joined by safe links.
    for (size_t k = 0; k < chamfers.size(); ++k) {
        const auto& [s, e] = chamfers[k];
        if (k > 0) {
            // Each chamfer returns to where it began, so the link leaves from the previous move's
            // first point, not from its far end.
            const double feeds[3] = {a.rapid, a.feedIn, a.feedIn};
            // No safe way to the next edge: the chamfers end here.
            if (!Turn_Safe_Link(path, feeds, *a.strategies, *a.tool, a.side, a.direction, p, 0, 0, 0,
                                TECH_CUTCOM_RIGHT, 0, chamfers[k - 1].first, s, CVector(0, 0, 0)))
                break;
        }
        Path_Set_Feed(path, FALSE, nullptr, a.feedIn);
        path.AddTail(new CSegment_type(s, e));
        Path_Set_Feed(path, FALSE, nullptr, a.feedOut);
        path.AddTail(new CSegment_type(e, s));
    }
    // 9.
    Turn_Start_Points(&path, a.kinds, static_cast<BYTE>(a.side), a.angleCode, a.distances, a.startPoints, a.keep);
    Turn_Start_Points(nullptr, nullptr, 0, 0, nullptr, nullptr, 0);
}
