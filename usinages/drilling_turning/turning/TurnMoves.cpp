/*
 * Builds the linking moves of a turning path as straight segments in the x, y plane and checks
 * them against other operations and the part's profile. Most functions append to the path list
 * they are given, and Turn_Last_Move reads back from its tail where the tool now stands, so the
 * order of calls decides where the next move starts. A retract first resolves its two points from
 * that position, then appends trial moves and takes them off again if they are refused. An
 * approach instead rewrites a list of existing moves in place. The list holds its elements by
 * pointer, so whatever is removed here is also deleted here.
 */
#include "drilling_turning/turning/TurnMoves.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "contours/ChainContain.h"
#include "contours/Profile.h"
#include "drilling_turning/turning/TurnLinks.h"
#include "drilling_turning/turning/TurnStartPoints.h"
#include "geometry/Geometrie.h"
#include "geometry/Segment_type.h"
#include "geometry/Tech_infos_type.h"
#include "milling/PathRecords.h"
#include "operations/OperationDocument.h"
#include "operations/Strategies.h"
#include "tools/Tool.h"

namespace {

constexpr double kTol = 0.0005;
// The square of kTol (0.0005 x 0.0005), for comparing squared distances without a root.
constexpr double kSqTol = 2.5e-7;
constexpr int kCrossing = CHAIN_HIT_ON_CHAIN | CHAIN_HIT_ON_ELEM | CHAIN_HIT_NOT_ELEM_ENDS;

double Sq(const CVector& a, const CVector& b)
{
    const CVector d = b - a;
    return d.x * d.x + d.y * d.y + d.z * d.z;
}

CVector Turned(const CVector& v, double angle)
{
    const double c = std::cos(angle), s = std::sin(angle);
    return CVector(v.x * c - v.y * s, v.x * s + v.y * c, v.z);
}

// (x, y, z) of the turning plane into the operations' frame (y, z, x).
CVector ToOperations(const CVector& p)
{
    return CVector(p.y, p.z, p.x);
}

// Without an operation document nothing counts as hit, so only the profile tests can then refuse a
// move.
bool HitsParts(const CVector& a, const CVector& b)
{
    COperationDocument* doc = GetOperationDocument();
    return doc && doc->LinkHitsParts(ToOperations(a), ToOperations(b));
}

// Either profile may be null or empty: the crossing test then answers false and that profile
// refuses nothing.
bool MoveRefused(const CVector& a, const CVector& b, const CGraphicElemList* profile, const CGraphicElemList* second)
{
    return HitsParts(a, b) || Turn_Move_Crosses(a, b, profile) || Turn_Move_Crosses(a, b, second);
}

// The corner points of a move of order 0 (radial first), 1 (axial first) or else straight.
std::vector<CVector> OrderPoints(const CVector& C, const CVector& T, int order)
{
    // From C (10, 5) to T (30, 20), order 0 gives the corner (10, 20) and order 1 gives (30, 5).
    // The corner keeps C.z, so a change in z falls on the last move.
    std::vector<CVector> p{C};
    if (order == 0)
        p.push_back(CVector(C.x, T.y, C.z));
    else if (order == 1)
        p.push_back(CVector(T.x, C.y, C.z));
    p.push_back(T);
    return p;
}

// Appends the moves between the points that are 0.0005 or longer; returns them.
std::vector<CGraphicElem*> AppendMoves(CGrElemTree& path, const std::vector<CVector>& p)
{
    std::vector<CGraphicElem*> added;
    CVector from = p.front();
    for (size_t i = 1; i < p.size(); ++i) {
        // The start point stays put when a step is skipped, so the next move begins where the last
        // one really ended and the chain has no gap. The list of points must not be empty.
        if (std::sqrt(Sq(from, p[i])) < kTol)
            continue;
        auto* s = new CSegment_type(from, p[i]);
        path.AddTail(s);
        added.push_back(s);
        from = p[i];
    }
    return added;
}

// Elements are looked up by pointer and deleted once unlinked, so the caller's vector holds
// dangling pointers afterwards and must not be used again.
void RemoveMoves(CGrElemTree& path, const std::vector<CGraphicElem*>& moves)
{
    for (CGraphicElem* e : moves) {
        if (POSITION at = path.Find(e)) {
            path.RemoveAt(at);
            delete e;
        }
    }
}

} // namespace

bool Turn_Move_Crosses(const CVector& a, const CVector& b, const CGraphicElemList* profile)
{
    // A move shorter than the tolerance crosses nothing by definition, which lets callers pass a
    // degenerate leg without a check of their own.
    if (!profile || profile->IsEmpty() || std::sqrt(Sq(a, b)) < kTol)
        return false;
    CSegment_type move(a, b);
    return Chain_Intersect_Elem(kCrossing, move, profile, nullptr, nullptr);
}

bool Turn_Move_Too_Near(const CVector& a, const CVector& b, const CGraphicElemList* part, double clearance)
{
    if (!part || part->IsEmpty() || clearance <= kTol)
        return false;
    // Eight points are tested, at 1/8 to 8/8 of the move; on a move 4 long they lie 0.5 apart. The
    // start is left out because the tool already stands there, and a start close to the part would
    // otherwise refuse every direction.
    constexpr int kSamples = 8;
    for (int i = 1; i <= kSamples; ++i) {
        const CVector q = a + (b - a) * (static_cast<double>(i) / kSamples);
        CVector nearest;
        CGraphicElem* elem = nullptr;
        POSITION at = nullptr;
        double d = GEOM_UNSET;
        Chain_Nearest_Point(*part, 0, part->GetCount(), &q, &nearest, &elem, &at, &d, 0);
        // With a clearance of 0.8, a sample is refused below 0.7995, so a move running exactly at
        // the clearance passes.
        if (d < clearance - kTol)
            return true;
    }
    return false;
}

bool Turn_Last_Move(const CGrElemTree& path, CVector* end, CVector* direction)
{
    for (POSITION pos = path.GetTailPosition(); pos;) {
        auto* g = dynamic_cast<CGeometrie*>(path.GetPrev(pos));
        // Technology records and elements that are not part of a contour are stepped over, since
        // they do not move the tool. On a false return neither output has been written.
        if (!g || dynamic_cast<CTech_infos_type*>(g) || !g->IsContourElement())
            continue;
        if (end)
            *end = Elem_EndPoint(*g);
        if (direction)
            *direction = Elem_EndDirection(*g);
        return true;
    }
    return false;
}

void Turn_Retract_Points(const CGrElemTree& path, CVector* lastEnd, CVector* lastDir, const CVector* given,
                         const int kinds[2], CVector points[2], const double values[2], int side, int direction,
                         CProfile* reference)
{
    CVector E, D(1, 0, 0);
    Turn_Last_Move(path, &E, &D);
    if (lastEnd)
        *lastEnd = E;
    if (lastDir)
        *lastDir = D;
    CVector bmin(0, 0, 0), bmax(0, 0, 0);
    if (reference && !reference->IsEmpty()) {
        reference->ComputeBox();
        reference->GetBox(&bmin, &bmax);
    } else {
        // Without a reference the box shrinks to the last end point, so kind 1 is then measured
        // from there.
        bmin = bmax = E;
    }
    for (int i = 0; i < 2; ++i) {
        const double v = values[i];
        // The corner offset is split equally over x and y, so the point lies v from the corner
        // along the diagonal: v = 10 gives 7.071 on each axis.
        const double h = v / std::sqrt(2.0);
        switch (kinds[i]) {
        case 1: {
            const double y = side == 0 || side == 2 ? bmax.y + h : bmin.y - h;
            const double x = direction == 1 && side != 2 ? bmin.x - h : bmax.x + h;
            points[i] = CVector(x, y, 0);
            break;
        }
        case 2: {
            // The sign of the quarter turn follows the travel direction, so that side 0 goes
            // towards +y whichever way the tool moved: (1, 0) is turned by +90 degrees and (-1, 0)
            // by -90, and both give (0, 1). The other sides get -y.
            const bool plus = (side == 0) != (D.x < 0);
            points[i] = E + Turned(D, plus ? GEOM_PI / 2 : -GEOM_PI / 2) * v;
            break;
        }
        case 3:
            points[i] = CVector(E.x, side == 1 ? E.y - v : E.y + v, E.z);
            break;
        case 4:
            points[i] = CVector(E.x + v, E.y, E.z);
            break;
        case 5:
            if (given)
                points[i] = given[i];
            break;
        default:
            break;
        }
    }
}

void Turn_Add_Retract(CGrElemTree& path, const TurnRetract& retract, int side, int direction,
                      const double feeds[10], const CStrategies& strategies, const CTool& tool, CProfile* reference,
                      const TurnCompensation& comp, double toolDiameter)
{
    // The slots start with the caller's points, because kind 0 leaves its slot untouched.
    CVector points[2] = {retract.points[0], retract.points[1]};
    CVector C;
    Turn_Retract_Points(path, &C, nullptr, retract.points, retract.kinds, points, retract.values, side, direction,
                        reference);
    if (!Turn_Last_Move(path, nullptr, nullptr))
        return;
    // When the tool already stands on both points, not even a feed record is written.
    if (Sq(C, points[0]) < kSqTol && Sq(C, points[1]) < kSqTol)
        return;
    Path_Set_Feed(path, FALSE, nullptr, feeds[3]);
    for (int i = 0; i < 2; ++i) {
        const CVector T = points[i];
        if (Sq(C, T) < kSqTol)
            continue;
        const int order = retract.orders[i];
        // The moves of the order asked, unless they cut into the part or another operation:
        // then the automatic order's attempts and its safe level (a retract through the part
        // breaks the tool).
        bool done = false;
        if (order != 3) {
            // The moves are appended first and tested afterwards, one by one. A single refused leg
            // takes the whole set off again, so the path never keeps half of an order.
            const std::vector<CGraphicElem*> added = AppendMoves(path, OrderPoints(C, T, order));
            done = true;
            for (CGraphicElem* e : added) {
                auto* s = static_cast<CSegment_type*>(e);
                if (MoveRefused(s->GetStart(), s->GetEnd(), reference, nullptr))
                    done = false;
            }
            if (!done)
                RemoveMoves(path, added);
        }
        if (!done) {
            for (int attempt = 0; attempt < 3 && !done; ++attempt) {
                // The attempts run from the shortest shape to the longer ones: straight (2),
                // radial first (0), axial first (1).
                const int shape = attempt == 0 ? 2 : attempt == 1 ? 0 : 1;
                const std::vector<CGraphicElem*> added = AppendMoves(path, OrderPoints(C, T, shape));
                bool refused = false;
                for (CGraphicElem* e : added) {
                    auto* s = static_cast<CSegment_type*>(e);
                    if (MoveRefused(s->GetStart(), s->GetEnd(), reference, nullptr))
                        refused = true;
                }
                if (refused)
                    RemoveMoves(path, added);
                else
                    done = true;
            }
            if (!done) {
                // The safe level beyond the reference box.
                CVector bmin = C, bmax = C;
                if (reference && !reference->IsEmpty()) {
                    reference->ComputeBox();
                    reference->GetBox(&bmin, &bmax);
                }
                const double d = toolDiameter;
                // For side 0 with the box top at 50 and a tool diameter of 12, the level is 62.
                // Sides 0 and 1 give a y level, the others an x level.
                double level = side == 0 ? bmax.y + d : side == 1 ? bmin.y - d : side == 2 ? bmax.x + d : bmin.x - d;
                const double linkFeeds[4] = {feeds[3], feeds[0], feeds[3], feeds[0]};
                const double extra[5] = {0, 0, 0, level, -1};
                Turn_Link_Passes(linkFeeds, path, strategies, tool, side, 0, 0, 0, comp.kind, 0, &level, C, T, extra);
            }
        }
        // The second point's moves start from the first point, whichever way that one was reached.
        C = T;
    }
}

bool Turn_Angled_Retract(CVector* current, const CVector* nextStrokeStart, CVector* nextStart, int downward,
                         double angle, double length, double feed, int compMode, CGrElemTree& path, int keepDirection,
                         CProfile* profile, CVector initialDirection, const CGraphicElemList* part, double clearance)
{
    const CVector C = *current;
    const double way = downward ? -1.0 : 1.0;
    CVector D;
    CVector target = C;
    bool found = false;
    // One full turn at most; an angle of 0 gets one try.
    const double a = std::fabs(angle);
    // For 45 degrees the turns tried are 45, 67.5, 90 and so on. The test at the end of the loop
    // stops it once k x angle passes 360, here at k = 8.5, and the count of tries bounds the loop
    // as well.
    const int tries = a < 1e-9 ? 1 : static_cast<int>(std::ceil(2 * GEOM_PI / (0.5 * a))) + 1;
    double k = 1;
    for (int t = 0; t < tries; ++t, k += 0.5) {
        D = Turned(initialDirection, way * k * angle);
        // Unless the direction must be kept, a turn that leads against the wanted side in y is
        // replaced by the opposite turn. Going upward from (-1, 0) with 45 degrees, the first turn
        // gives y = -0.707, so the mirrored one with y = +0.707 is used.
        if (!keepDirection && ((D.y > 0 && downward) || (D.y < 0 && !downward)))
            D = Turned(initialDirection, -way * k * angle);
        const double n = D.Length();
        // D is scaled to the retract length here, and its y is used again below to shift the next
        // start. A zero direction stays zero instead of being divided by its length.
        D = n > 0 ? D * (length / n) : CVector(0, 0, 0);
        target = C + D;
        const double dxy = std::hypot(target.x - C.x, target.y - C.y);
        // A move without real length in the plane is accepted untested; it counts as found, but no
        // segment is appended for it when the distance is below the tolerance.
        if (!(dxy > kTol) || (!Turn_Move_Crosses(C, target, profile) && !Turn_Move_Too_Near(C, target, part, clearance))) {
            found = true;
            break;
        }
        if (k * a > 2 * GEOM_PI)
            break;
    }
    if (compMode >= 1)
        Path_Set_Cutcom(1, TECH_CUTCOM_OFF, 0, path, 0);
    Path_Set_Feed(path, FALSE, nullptr, feed);
    bool appended = false;
    if (found) {
        if (C.Dist(target) >= kTol) {
            path.AddTail(new CSegment_type(C, target));
            appended = true;
        }
        *current = target;
    } else {
        // No direction was free: the current point stays where it is, and the zero shift leaves
        // only the clamp to act on the next start.
        D = CVector(0, 0, 0);
    }
    if (nextStrokeStart && nextStart) {
        CVector s = *nextStrokeStart;
        s.y += D.y;
        // Upward, a next start at y = 20 with a rise of 3 becomes 23, but is lifted to 25 if the
        // tool now stands at 25. The next stroke therefore never starts behind the retracted tool.
        // Only y changes.
        if (!downward && s.y < current->y - kTol)
            s.y = current->y;
        if (downward && s.y > current->y + kTol)
            s.y = current->y;
        *nextStart = s;
    }
    return appended;
}

void Turn_Link_Around_Box(CVector P, CVector Q, const double feeds[3], const CGraphicElemList* chain, int compMode,
                          int compKind, double corrector, int vectorMode, int vectorSwitch, CGrElemTree& path)
{
    CVector bmin(std::min(P.x, Q.x), std::min(P.y, Q.y), 0), bmax(std::max(P.x, Q.x), std::max(P.y, Q.y), 0);
    if (chain && !chain->IsEmpty()) {
        CVector lo, hi;
        Chain_Box_New(*chain, &lo, &hi, nullptr);
        bmin.x = std::min(bmin.x, lo.x);
        bmin.y = std::min(bmin.y, lo.y);
        bmax.x = std::max(bmax.x, hi.x);
        bmax.y = std::max(bmax.y, hi.y);
    }
    if (compMode >= 1)
        Path_Set_Cutcom(1, TECH_CUTCOM_OFF, 0, path, 0);
    CVector c = P;
    if (P.x < bmin.x) {
        Path_Set_Feed(path, FALSE, nullptr, feeds[0]);
        const CVector to(bmin.x, P.y, P.z);
        path.AddTail(new CSegment_type(c, to));
        c = to;
    }
    // A difference in y below the tolerance gets neither a feed record nor a radial move; the last
    // move takes it up.
    if ((c.y - Q.y) * (c.y - Q.y) >= kSqTol) {
        Path_Set_Feed(path, FALSE, nullptr, feeds[1]);
        const CVector to(c.x, Q.y, c.z);
        path.AddTail(new CSegment_type(c, to));
        c = to;
    }
    if (Sq(c, Q) >= kSqTol) {
        Path_Set_Feed(path, FALSE, nullptr, feeds[2]);
        path.AddTail(new CSegment_type(c, Q));
    }
    // The compensation is set again after the last move, so the whole link runs with it off.
    if (compMode >= 1)
        Path_Set_Cutcom(1, compKind, corrector, path, 1);
    if (vectorMode >= 1)
        Path_Set_Vector_Record(path, vectorSwitch == 1 ? 0 : vectorSwitch, 0, 0, 0);
}

void Turn_Safe_Approach(CGeometrie* previous, CGrElemTree& moves, CProfile& profile, CProfile* second, int side,
                        double d, bool radialFirst)
{
    // Keeps the detour at least 0.5 off the box, even for a distance of zero.
    d = std::max(d, 0.5);
    CVector prevDir(0, 0, 0);
    if (previous)
        prevDir = Elem_EndDirection(*previous);
    for (POSITION pos = moves.GetHeadPosition(); pos;) {
        // The position is kept before GetNext moves on, so this node can be removed without
        // disturbing the walk.
        const POSITION at = pos;
        auto* s = dynamic_cast<CSegment_type*>(moves.GetNext(pos));
        if (!s)
            continue;
        const CVector P = s->GetStart(), Q = s->GetEnd();
        if (Sq(P, Q) < kSqTol) {
            moves.RemoveAt(at);
            delete s;
            continue;
        }
        if (!MoveRefused(P, Q, &profile, second)) {
            // The direction of the last accepted move is remembered for the next one, where it
            // decides whether a first leg has to be slanted.
            prevDir = Q - P;
            continue;
        }
        // Two axis-parallel moves, the second order on a hit.
        std::vector<CVector> chosen;
        const bool firstRadial = radialFirst && std::fabs(P.y - Q.y) >= kTol;
        for (int k = 0; k < 2 && chosen.empty(); ++k) {
            const bool radial = k == 0 ? firstRadial : !firstRadial;
            CVector M = radial ? CVector(P.x, Q.y, P.z) : CVector(Q.x, P.y, P.z);
            // A first move along the previous element's direction becomes a 45 degree move.
            const CVector f = M - P;
            const double fl = f.Length(), pl = prevDir.Length();
            // The cross product divided by both lengths is the sine of the angle between the two
            // directions. Nearly zero together with a positive dot product means the leg would
            // simply carry on in the previous direction; a leg going straight back is left alone.
            if (fl > kTol && pl > 0 && std::fabs((f.x * prevDir.y - f.y * prevDir.x) / (fl * pl)) < 5e-7 &&
                f.x * prevDir.x + f.y * prevDir.y > 0) {
                const CVector toQ = Q - P;
                // The slanted leg keeps the length of the leg it replaces and heads towards Q on
                // both axes: a length of 10 with Q above and to the right ends at P + (7.07,
                // 7.07).
                const double sx = toQ.x >= 0 ? 1 : -1, sy = toQ.y >= 0 ? 1 : -1;
                M = radial ? P + CVector(sx * fl / std::sqrt(2.0), sy * fl / std::sqrt(2.0), 0)
                           : P + CVector(sx * fl / std::sqrt(2.0), sy * fl / std::sqrt(2.0), 0);
            }
            if (!MoveRefused(P, M, &profile, second) && !MoveRefused(M, Q, &profile, second))
                chosen = {P, M, Q};
        }
        if (chosen.empty()) {
            // The detour beyond the box of the move and the profile.
            CVector lo(std::min(P.x, Q.x), std::min(P.y, Q.y), 0), hi(std::max(P.x, Q.x), std::max(P.y, Q.y), 0);
            if (!profile.IsEmpty()) {
                CVector a, b;
                Chain_Box_New(profile, &a, &b, nullptr);
                lo.x = std::min(lo.x, a.x);
                lo.y = std::min(lo.y, a.y);
                hi.x = std::max(hi.x, b.x);
                hi.y = std::max(hi.y, b.y);
            }
            if (side == 0 || side == 1) {
                // With P.y = 20, Q.y = 30, a box top of 40 and d = 2, side 0 travels at y = 42. P
                // and Q take part in the choice, so the level never lies between them and the box.
                double L = side == 0 ? std::max({P.y, Q.y, hi.y + d}) : std::min({P.y, Q.y, lo.y - d});
                // The level is not allowed below 0, so the detour does not pass the line y = 0.
                if (side == 1 && L < 0)
                    L = 0;
                chosen = {P, CVector(P.x, L, P.z), CVector(Q.x, L, P.z), Q};
            } else {
                double L = side == 2 ? std::max({P.x, Q.x, hi.x + d}) : std::min({P.x, Q.x, lo.x - d});
                if (side == 3 && L < 0)
                    L = 0;
                chosen = {P, CVector(L, P.y, P.z), CVector(L, Q.y, P.z), Q};
            }
        }
        // The new moves in place of the old one.
        POSITION insertAt = at;
        for (size_t i = 1; i < chosen.size(); ++i) {
            if (chosen[i - 1].Dist(chosen[i]) < kTol)
                continue;
            insertAt = moves.InsertAfter(insertAt, new CSegment_type(chosen[i - 1], chosen[i]));
        }
        moves.RemoveAt(at);
        delete s;
        prevDir = chosen.back() - chosen[chosen.size() - 2];
    }
}

bool Elem_Extend_If_Free(const CTool& tool, CGeometrie& element, int end, CProfile& profile)
{
    // The extension is tried on a copy, so a refused one leaves the caller's element exactly as it
    // was. The copy is deleted on both outcomes.
    CGeometrie* copy = element.Duplicate();
    if (!copy)
        return false;
    Elem_ExtendBy(*copy, end == 0 ? 1 : 0, tool.GetDiameter());
    const bool crosses = Chain_Intersect_Elem(kCrossing, *copy, &profile, nullptr, nullptr);
    if (!crosses)
        element.CopyGeometry(*copy);
    delete copy;
    return !crosses;
}
