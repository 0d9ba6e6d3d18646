/*
 * Builds the path of a parting cut: plunges at one fixed x from a top level to a bottom level,
 * with optional chamfers or rounded edges cut on the way down, then a rise along the same line.
 * The cut line and its levels come either from a stretch of the outline between two zone points or
 * from the outline's first element. The arguments are working state as well as input: chamfer
 * sizes and types, the entry and exit points and the outline itself can be changed for the caller.
 * Chamfer passes start from the last move in the path, so the plunge to their depth has to be
 * appended first.
 */
#include "drilling_turning/turning/TurnParting.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "base/CString.h"
#include "contours/AxisOffset.h"
#include "contours/Profile.h"
#include "drilling_turning/turning/TurnChip.h"
#include "drilling_turning/turning/TurnMoves.h"
#include "geometry/Arc_type.h"
#include "geometry/Geometrie.h"
#include "geometry/Segment_type.h"
#include "geometry/Tech_infos_type.h"
#include "milling/PathRecords.h"

namespace {

constexpr double kTol = 0.0005;

CVector TurnedZ(const CVector& v, double angle)
{
    const double c = std::cos(angle), s = std::sin(angle);
    return CVector(v.x * c - v.y * s, v.x * s + v.y * c, v.z);
}

// Returns the index of the first element that holds the point, so a joint between two elements
// counts for the earlier one. On -1 the parameter is not written.
int Locate(CProfile& outline, const CVector& p, double* t)
{
    int i = 0;
    for (POSITION pos = outline.GetHeadPosition(); pos; ++i) {
        auto* g = dynamic_cast<CGeometrie*>(outline.GetNext(pos));
        if (g && g->IsPointOn(&p, 1, kTol)) {
            *t = g->GetParameter(&p);
            return i;
        }
    }
    return -1;
}

void AddSegment(CGrElemTree& path, const CVector& a, const CVector& b)
{
    if (a.Dist(b) >= kTol)
        path.AddTail(new CSegment_type(a, b));
}

// The number of passes for an extent e at pass depth D (at least 1; one without a depth).
int PassCount(double e, double D)
{
    // Without a depth, or with nothing to remove, there is still one pass.
    if (!(D > 0) || e <= 0)
        return 1;
    int n = static_cast<int>(e / D);
    const double rest = std::fmod(e, D);
    // An extent of 5 at depth 2 gives 2 full passes and a rest of 1, so 3 passes. At 4.0002 the
    // rest is below the tolerance and adds none, which leaves 2.
    if (std::fabs(rest) >= kTol && std::fabs(rest - D) >= kTol)
        ++n;
    return std::max(n, 1);
}

} // namespace

void Turn_Chamfer_Passes(int face, const int types[2], const double sizes[2], int corrector, double correctorNumber,
                         int coupant, double R, double D, double workFeed, double riseFeed, CGrElemTree& path)
{
    const int t = types[face];
    const double s = sizes[face];
    if (t != 1 && t != 2)
        return;
    CVector C;
    if (!Turn_Last_Move(path, &C, nullptr))
        return;
    // Face 0 is cut on the -x side of the plunge line, face 1 on the +x side.
    const double dir = face == 0 ? -1.0 : 1.0;
    // The last move must have ended at the chamfer's depth, because both levels are counted up
    // from it. L1 is where the cut begins; L2 lies half a chamfer size higher, for crossing over
    // to the face.
    const double L1 = C.y + s + R, L2 = C.y + 1.5 * s + R;
    const double h = R * std::sin(GEOM_PI / 4);
    const double e = t == 2 ? s - h : s;
    const int n = PassCount(e, D);
    const bool oneDepth = !(D > 0);
    const int near = coupant != 0 ? TECH_CUTCOM_LEFT : TECH_CUTCOM_RIGHT;
    const int far = coupant != 0 ? TECH_CUTCOM_RIGHT : TECH_CUTCOM_LEFT;
    CVector Q = C;
    for (int k = 1; k <= n; ++k) {
        // The passes widen by D and the last one takes the full size. For type 1 with s = 3, R =
        // 0.4 and D = 1, a is 1.4, 2.4 and 3.4, and the passes end 2, 1 and 0 above the starting
        // point. Type 2 stops short by h, so its last pass ends h above it.
        const double a = k < n && !oneDepth ? k * D + R : (t == 2 ? s + R - h : s + R);
        if (corrector > 0 && (t == 2 || k >= 2))
            path.AddTail(new CTech_infos_type(static_cast<signed char>(near), correctorNumber));
        Path_Set_Feed(path, FALSE, nullptr, riseFeed);
        // Each pass is a loop: up the plunge line, across over the face, down to L1 and back to
        // the plunge line through the material. The next pass starts from that end.
        const CVector up(C.x, L2, C.z), across(C.x + dir * a, L2, C.z);
        AddSegment(path, Q, up);
        AddSegment(path, up, across);
        if (corrector > 0)
            path.AddTail(new CTech_infos_type(static_cast<signed char>(far), correctorNumber));
        Path_Set_Feed(path, FALSE, nullptr, workFeed);
        const CVector down(C.x + dir * a, L1, C.z), end(C.x, L1 - a, C.z);
        AddSegment(path, across, down);
        if (down.Dist(end) >= kTol) {
            if (t == 2)
                path.AddTail(new CSegment_type(down, end));
            else
                path.AddTail(new CArc_type(down, end, static_cast<signed char>(dir), CVector(C.x + dir * a, L1 - a, C.z)));
        }
        Q = end;
    }
}

void Turn_Parting_Path(TurnPartingArgs& A)
{
    CGrElemTree& path = *A.path;
    double x = 0, Top = 0, Bottom = 0;
    CProfile& outline = *A.outline;
    if (A.fromOutline) {
        CVector z[2] = {A.zone[0], A.zone[1]};
        for (CVector& p : z) {
            // Quarter turns bring the point to x >= 0 and y <= 0, within the tolerance. For
            // example, (-5, 3) becomes (3, 5) and then (5, -3). The count of four ends the loop
            // after a full turn.
            for (int i = 0; i < 4 && (p.y > kTol || p.x < -kTol); ++i)
                p = TurnedZ(p, -GEOM_PI / 2);
            p.Transform(A.placement);
            p = CVector(p.z, p.x, 0);
        }
        double t0 = 0, t1 = 0;
        const int i0 = Locate(outline, z[0], &t0), i1 = Locate(outline, z[1], &t1);
        if (i0 < 0 || i1 < 0) {
            // A zone point on no element: no cut stretch, nothing appended.
            outline.DeleteAll();
            return;
        }
        int st = A.startExt[0], et = A.endExt[0];
        double sd = A.startExtDistance, sa = A.startExtAngle, ed = A.endExtDistance, ea = A.endExtAngle;
        const bool closed = outline.IsOpen() == 0;
        // The stretch must run from z[0] to z[1] along the outline. On an open one the points are
        // put in element order, then in parameter order within one element; on a closed one the
        // side decides which way round is cut. The extension data is swapped too, so it stays with
        // its own point.
        if ((!closed && (i0 > i1 || (i0 == i1 && t0 > t1))) || (closed && A.side != 1)) {
            std::swap(z[0], z[1]);
            std::swap(st, et);
            std::swap(sd, ed);
            std::swap(sa, ea);
        }
        outline.CutAtNearest(z[0], z[1], nullptr, nullptr);
        if (std::fabs(sd) >= kTol && st > 0)
            Profile_Add_Entry(outline, static_cast<char>(st), true, static_cast<char>(A.side), sd, sa);
        if (std::fabs(ed) >= kTol && et > 0)
            Profile_Add_Exit(outline, static_cast<char>(et), true, static_cast<char>(A.side), ed, ea);
        // The box is taken after the extensions are added, so they count in the levels. The
        // outline is only needed for these three values and is emptied afterwards.
        outline.ComputeBox();
        CVector lo, hi;
        outline.GetBox(&lo, &hi);
        x = lo.x;
        Top = hi.y;
        Bottom = lo.y;
        outline.DeleteAll();
    } else {
        auto* g = outline.IsEmpty() ? nullptr : dynamic_cast<CGeometrie*>(outline.GetHead());
        if (!g)
            return;
        const CVector s = Elem_StartPoint(*g), e = Elem_EndPoint(*g);
        // In this case the levels are read from the element's z, not its y.
        x = s.x;
        Top = s.z;
        Bottom = e.z;
    }
    // 2 to 5.
    if (A.corrector > 0)
        path.AddTail(new CTech_infos_type(A.side != 0 ? TECH_CUTCOM_LEFT : TECH_CUTCOM_RIGHT, A.correctorNumber));
    const double R = A.corrector >= 2 && !A.secondRun ? 0.0 : A.cuttingDiameter / 2;
    // With W = 3, R = 0.2 and coupant 0, the line moves by +0.2 for a side other than 0 and by
    // -2.8 for side 0; another coupant exchanges the two amounts.
    if (A.side != 0)
        x += A.coupant == 0 ? R : A.W - R;
    else
        x -= A.coupant == 0 ? A.W - R : R;
    if (A.coupant != 0)
        Path_Set_Vector_Record(path, 1, A.vector.x, A.vector.y, A.vector.z);
    Path_Set_Feed(path, FALSE, nullptr, A.workFeed);
    // 6.
    for (int f = 0; f < 2; ++f)
        if (std::fabs(A.chamferSizes[f]) < kTol)
            A.chamferTypes[f] = 0;
    const double T = std::max(A.faceLevels[0], A.faceLevels[1]) + R;
    auto plunge = [&](double from, double to) {
        if (std::fabs(from - to) < kTol)
            return;
        CGeometrie* move = new CSegment_type(CVector(x, from, 0), CVector(x, to, 0));
        Turn_Break_Chip(A.chipType, path, A.corrector, &move, A.chipValue, A.chipRetract, A.chipPause);
    };
    // 7. The plunges, with the chamfers on the way down.
    double P = Top;
    const bool any = (A.chamferTypes[0] > 0 && A.chamferSizes[0] > kTol) ||
                     (A.chamferTypes[1] > 0 && A.chamferSizes[1] > kTol);
    if (any) {
        double levels[2] = {A.faceLevels[0], A.faceLevels[1]};
        for (int f = 0; f < 2; ++f)
            if (A.chamferTypes[f] == 0)
                A.chamferSizes[f] = 0;
        // A face without a chamfer takes the other face's level, so it does not bring in a depth
        // of its own.
        if (A.chamferTypes[1] == 0)
            levels[1] = levels[0];
        double depth[2] = {levels[0] - A.chamferSizes[0], levels[1] - A.chamferSizes[1]};
        // The chamfer ending higher up is cut first, since the tool meets it first on the way
        // down. With both levels at 20 and sizes 2 and 3, the depths are 18 and 17 and face 0
        // leads; equal depths start with face 1.
        const int first = depth[0] >= depth[1] + kTol ? 0 : 1;
        const int order[2] = {first, 1 - first};
        // A chamfer deeper than the cut is reduced to it; dropped when nothing is left.
        const double floor = Bottom + R;
        bool kept[2] = {true, true};
        for (int f = 0; f < 2; ++f) {
            if (depth[f] < floor) {
                // At level 20 with a floor of 16, a size of 5 is cut down to 4 and the depth
                // becomes 16. A level at or below the floor leaves size 0, and the chamfer is
                // dropped.
                A.chamferSizes[f] = std::max(0.0, levels[f] - floor);
                depth[f] = levels[f] - A.chamferSizes[f];
            }
            if (A.chamferSizes[f] <= kTol)
                kept[f] = false;
        }
        P = T;
        bool firstPlunge = true;
        for (int f : order) {
            if (!kept[f] || A.chamferTypes[f] <= 0)
                continue;
            // The first plunge comes from the top of the cut, the second from the depth where the
            // first chamfer was made.
            plunge(firstPlunge ? Top : P, depth[f]);
            firstPlunge = false;
            Turn_Chamfer_Passes(f, A.chamferTypes, A.chamferSizes, A.corrector, A.correctorNumber, A.coupant, R, A.D,
                                A.workFeed, A.riseFeed, path);
            // The chamfer passes end off the plunge line's depth: back onto it at the depth.
            CVector at;
            // A type 2 chamfer ends a little above the depth, and the next plunge is built from
            // the exact depth on the line, so the gap is closed here.
            if (Turn_Last_Move(path, &at, nullptr) && at.Dist(CVector(x, depth[f], 0)) >= kTol)
                AddSegment(path, at, CVector(x, depth[f], 0));
            P = depth[f];
        }
    }
    plunge(P, Bottom);
    // 8 to 11.
    if (std::fabs(A.chipPause) >= kTol)
        path.AddTail(new CTech_infos_type(TECH_PAUSE, A.chipPause));
    for (TurnPartingPoint* p : {&A.entry, &A.exit})
        if (p->flag == 1) {
            p->point = CVector(x, T + p->levelOffset, 0);
            // Clearing the flag marks the point as computed, so the offset is not applied again
            // when the same arguments are used once more.
            p->flag = 0;
        }
    if (A.corrector > 0)
        path.AddTail(new CTech_infos_type(A.coupant != 0 ? TECH_CUTCOM_LEFT : TECH_CUTCOM_RIGHT, A.correctorNumber));
    Path_Set_Feed(path, FALSE, nullptr, A.riseFeed);
    // The rise ends at the level where the last plunge began: the top without chamfers, otherwise
    // the depth of the last chamfer cut.
    AddSegment(path, CVector(x, Bottom, 0), CVector(x, P, 0));
}

void Turn_Parting_Faces(CTurnPartingSource* source, bool ownerIsPartingOff, double outlineTop, double faceLevels[2],
                        double chamferSizes[2], int chamferTypes[2])
{
    // These defaults stand when there is no source or the owner is not a parting-off: both faces
    // at the outline's top and no chamfers.
    faceLevels[0] = faceLevels[1] = outlineTop;
    chamferSizes[0] = chamferSizes[1] = 0;
    chamferTypes[0] = chamferTypes[1] = 0;
    if (!ownerIsPartingOff || !source)
        return;
    double levels[2] = {0, 0};
    CString secondText;
    source->GetPartingValues(levels, &secondText, chamferSizes, chamferTypes);
    secondText.Trim();
    faceLevels[0] = levels[0] / 2;
    // An empty second text means that the second face shares the first value. The values are
    // halved, so 40 gives a level of 20.
    faceLevels[1] = (secondText.IsEmpty() ? levels[0] : levels[1]) / 2;
}
