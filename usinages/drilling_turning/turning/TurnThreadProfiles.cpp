/*
 * Builds the passes that cut a thread of arbitrary tooth form. Turn_Special_Threads turns the
 * input into a frame where the thread is an outside one, prepares the tooth space as a closed
 * zone, and slices it into levels. Along a level it spreads tool positions with
 * Turn_Thread_Lateral_Step and Turn_Thread_Position, and for a position it offsets the thread path
 * to that depth, adjusts its start and appends it with a link. The new output is turned back only
 * at the end, so the steps before work in the turned frame. The start point cache of
 * Turn_Start_Points is shared between passes and cleared on exit.
 */
#include "drilling_turning/turning/TurnThreadProfiles.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include "contours/AxisOffset.h"
#include "contours/ChainContain.h"
#include "contours/ChainElements.h"
#include "contours/Profile.h"
#include "contours/ProfileHatch.h"
#include "drilling_turning/turning/TurnClip.h"
#include "drilling_turning/turning/TurnEdgeChamfers.h"
#include "drilling_turning/turning/TurnEdges.h"
#include "drilling_turning/turning/TurnLinks.h"
#include "drilling_turning/turning/TurnStartPoints.h"
#include "drilling_turning/turning/TurnZone.h"
#include "geometry/Chains.h"
#include "geometry/DoubleArray.h"
#include "geometry/Geometrie.h"
#include "geometry/Matrix44.h"
#include "geometry/Segment_type.h"
#include "geometry/Tech_infos_type.h"
#include "milling/ChainOffset.h"
#include "milling/OffsetTrim.h"
#include "milling/PathRecords.h"
#include "milling/SweepCrossing.h"
#include "tools/Tool.h"

namespace {

constexpr double kTol = 0.0005;
// The square of kTol, for comparison with SqXY, which returns a squared distance.
constexpr double kSqTol = 2.5e-7;
constexpr double kFullTurn = 6.283185307179586;
constexpr double kNoLimit = 7.283185307179586;
// A coordinate far outside a real path, so that no point compares equal to it.
constexpr double kUnset = 999999999999.0;

// Gives null for technology records and for elements that are not contour moves; FirstMove and
// LastMove therefore return null for a list of records alone.
CGeometrie* Move(CGraphicElem* e)
{
    auto* g = dynamic_cast<CGeometrie*>(e);
    return g && !dynamic_cast<CTech_infos_type*>(g) && g->IsContourElement() ? g : nullptr;
}

CGeometrie* FirstMove(const CGraphicElemList& list)
{
    for (POSITION pos = list.GetHeadPosition(); pos;)
        if (CGeometrie* g = Move(list.GetNext(pos)))
            return g;
    return nullptr;
}

CGeometrie* LastMove(const CGraphicElemList& list)
{
    for (POSITION pos = list.GetTailPosition(); pos;)
        if (CGeometrie* g = Move(list.GetPrev(pos)))
            return g;
    return nullptr;
}

double SqXY(const CVector& a, const CVector& b)
{
    return (a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y);
}

void Turn(CGraphicElemList& list, double angle)
{
    if (angle == 0)
        return;
    CMatrix44 m;
    m.SetRotation(2, angle);
    for (POSITION pos = list.GetHeadPosition(); pos;)
        list.GetNext(pos)->Transform(m);
}

CVector TurnedZ(const CVector& v, double angle)
{
    const double c = std::cos(angle), s = std::sin(angle);
    return CVector(v.x * c - v.y * s, v.x * s + v.y * c, v.z);
}

void Free(CProfileList& list)
{
    while (!list.IsEmpty()) {
        CProfile* p = list.RemoveHead();
        p->DeleteAll();
        delete p;
    }
}

// Moves the elements of the one profile of the list into out; false when the list does not
// hold exactly one (the list is freed either way).
bool TakeSingle(CProfileList& list, CProfile& out)
{
    // Only when there are several is Keep_Open_Profiles asked to thin them out; if more than one
    // is left after that, the result counts as a failure and out stays unchanged.
    if (list.GetCount() >= 2)
        Keep_Open_Profiles(list);
    const bool one = list.GetCount() == 1;
    if (one) {
        CProfile* p = list.RemoveHead();
        out.DeleteAll();
        out.TakeElems(*p);
        out.UpdateFlags();
        delete p;
    }
    Free(list);
    return one;
}

// The raw offset of the chain with one distance per element, cleaned and chained.
void OffsetChains(const CProfile& chain, std::vector<double> d, int open, CProfileList& out)
{
    // The distances run parallel to the chain's elements, so d needs one entry for each of them.
    // The same array then goes through the cleaning steps.
    CDoubleArray distances;
    for (double v : d)
        distances.Add(v);
    CGrElemTree raw;
    Chain_Offset(chain, &raw, static_cast<int>(d.size()), distances, open, kFullTurn);
    Chain_Remove_Degenerate(raw, &distances);
    Offset_Remove_Gouging(chain, distances, raw);
    Chain_Elements(raw, out, 0, 0, 1, 0, 0);
    DeleteElems(&raw);
}

void ExtendAt(CProfile& p, bool atStart, int type, double length, double angleDeg)
{
    // A type of 0 or less, or a length under 0.0005, leaves the profile as it is, so callers need
    // not test for a missing extension.
    if (type <= 0 || std::fabs(length) < kTol)
        return;
    // Only type 4 takes its angle in degrees and has it converted; for the other types the value
    // is passed on as given.
    const double angle = type == 4 ? angleDeg * GEOM_PI / 180.0 : angleDeg;
    if (atStart)
        Profile_Add_Entry(p, static_cast<char>(type), true, -1, length, angle);
    else
        Profile_Add_Exit(p, static_cast<char>(type), true, -1, length, angle);
    p.UpdateFlags();
    p.ResetLength();
}

} // namespace

double Turn_Thread_Lateral_Step(double s, double r)
{
    if (s >= 0)
        return s;
    // A negative step is a ridge height: the step is the chord of the nose circle at that height.
    // With r = 2 and s = -0.4 this gives 4 - 1.6 x 1.6 = 1.44 and a step of 2 x 1.2 = 2.4. A
    // height near zero, or of a diameter or more, gives no usable chord, and r is used.
    const double h = std::fabs(s);
    const double v = r * r - (r - h) * (r - h);
    return v < 5e-7 ? r : 2 * std::sqrt(v);
}

// Returns the place of cut i of Z as a fraction of the level's length. Z must be at least 2 and
// step must be L / (Z - 1). The ends are returned as exact 0 and 1 rather than computed, so
// rounding cannot push a position off the level.
double Turn_Thread_Position(int mode, int i, int Z, double step, double L)
{
    if (L <= 0)
        return 0;
    switch (mode) {
    case 0:
        if (Z % 2 == 0) {
            // An even count has no middle position, so the first cut is just beyond it, then one
            // half is cut, then the other. Z = 4 gives 2/3, 1, 1/3, 0.
            const int H = Z / 2;
            if (i == 0)
                return H * step / L;
            if (i < H)
                return (i + H) * step / L;
            if (i == Z - 1)
                return 0;
            return 1 - i * step / L;
        } else {
            // An odd count starts in the middle, goes down to 0 and then from the middle up to 1.
            // Z = 5 gives 0.5, 0.25, 0, 0.75, 1.
            const int H = Z / 2;
            if (i == 0)
                return 0.5;
            if (i == H)
                return 0;
            if (i < H)
                return (H - i) * step / L;
            if (i == Z - 1)
                return 1;
            return i * step / L;
        }
    case 3: {
        // Both ends first, then pairs closing in from the two sides, with the middle last when the
        // count is odd. Z = 5 gives 0, 1, 0.25, 0.75, 0.5.
        if (i == 0)
            return 0;
        if (i == 1)
            return 1;
        if (Z % 2 == 1 && i == Z - 1)
            return 0.5;
        const double q = (i / 2) * step / L;
        return i % 2 ? 1 - q : q;
    }
    case 2:
    case 5:
        if (i == 0)
            return 1;
        if (i == Z - 1)
            return 0;
        return 1 - i * step / L;
    default:  // 1 and 4
        if (i == 0)
            return 0;
        if (i == Z - 1)
            return 1;
        return i * step / L;
    }
}

// Returns 1 just where the tooth space yields no level; the early exits and the normal end return
// 0. The thread path passed in is used as working storage: it is cut, turned and refilled for each
// start, so the caller does not get its original contents back.
BYTE Turn_Special_Threads(TurnSpecialThreadArgs& a)
{
    CGrElemTree& path = *a.path;
    const double D = a.tool->GetDiameter();
    const double r = D / 2;
    const bool offsetLevels = a.mode >= 3;
    // Every way out goes through here, so that the start points cached for this thread are not
    // handed to the next computation.
    auto finish = [&](BYTE result) {
        Turn_Start_Points(nullptr, nullptr, 0, 0, nullptr, nullptr, 0);
        return result;
    };
    if (!a.toothForm || !FirstMove(*a.toothForm))
        return finish(0);

    // 1. The canonical frame: every side machined as an outside thread.
    const double rho = a.side == 1 ? GEOM_PI : a.side == 2 ? GEOM_PI / 2 : a.side == 3 ? -GEOM_PI / 2 : 0;
    int f = a.direction;
    if (a.side == 1 || a.side == 3)
        f = std::abs(f - 1);
    // The tooth form is duplicated, as it will be turned, clipped and offset while the caller's
    // stays as it is.
    CProfile tooth;
    for (POSITION pos = a.toothForm->GetHeadPosition(); pos;)
        if (CGeometrie* g = Move(a.toothForm->GetNext(pos)))
            tooth.AddTail(g->Duplicate());
    tooth.UpdateFlags();
    Turn(tooth, rho);
    CVector edges[2] = {TurnedZ(a.edges[0], rho), TurnedZ(a.edges[1], rho)};
    CVector limits[4];
    for (int i = 0; i < 4; ++i)
        limits[i] = TurnedZ(a.limits[i], rho);

    // 2. Orientation of the tooth form, closed by a segment for the test when open.
    {
        CProfile test;
        test.CopyFrom(tooth);
        const CVector s = Elem_StartPoint(*FirstMove(tooth)), e = Elem_EndPoint(*LastMove(tooth));
        // The closing segment goes into the test copy only; the tooth form itself stays open for
        // the clipping and the offset.
        if (SqXY(s, e) >= kSqTol)
            test.AddTail(new CSegment_type(e, s));
        test.UpdateFlags();
        if (test.ComputeOrientation() != 1)
            tooth.Reverse();
        test.DeleteAll();
        tooth.UpdateFlags();
    }

    // 3. Clipped by the insert's edges (a round insert follows any form, as in the other
    // cycles); a grooving tool works from its other corner.
    if (a.tool->type != 4 && a.tool->type != 9) {
        CVector zone[2] = {Elem_StartPoint(*FirstMove(tooth)), Elem_EndPoint(*LastMove(tooth))};
        Turn_Clip_Tool_Angles(tooth, zone, edges, limits);
    }
    if (!FirstMove(tooth)) {
        tooth.DeleteAll();
        return finish(0);
    }
    if (a.tool->type == 7) {
        tooth.Reverse();
        // With a cutting length of 5 and a diameter of 0.8 the form moves by 4.2 along X.
        Profile_Axis_Offset(tooth, false, 0, 0, a.tool->cut_length.GetValue() - D);
    }
    // In modes 3 to 5 the nose radius is left out here because the level offsets bring it in
    // later. With a radius of 0.4 and an allowance of 0.1 the offset is -0.5 in modes 0 to 2 and
    // -0.1 in modes 3 to 5.
    double A = offsetLevels ? -a.axialAllowance : -(r + a.axialAllowance);
    const double B = offsetLevels ? -a.radialAllowance : -(r + a.radialAllowance);
    if (std::fabs(A - B) >= kTol) {
        const int flags[2] = {0, 0};
        const CVector zone[2] = {CVector(0, 0, 0), CVector(0, 0, 0)};
        CVector ns, ne;
        Turn_Shift_Axis_Allowance(tooth, &A, B, a.radialAllowance, a.axialAllowance, flags, zone, &ns, &ne, a.side,
                                  D);
    }

    // 4. The machined stretch of the thread path, its box in the side's frame, and the path in
    // the canonical frame.
    CProfile& threadPath = *a.threadPath;
    if (!Turn_Cut_To_Picked(threadPath, a.side, a.picked, a.placement)) {
        tooth.DeleteAll();
        return finish(0);
    }
    // The box is taken before the turn, in the side's frame; its corners are turned one by one
    // when the retract level is worked out.
    threadPath.ComputeBox();
    CVector boxLo, boxHi;
    threadPath.GetBox(&boxLo, &boxHi);
    Turn(threadPath, rho);
    threadPath.UpdateFlags();
    // Stays unaltered as the master copy from which the path of each start is made.
    CProfile working;
    working.CopyFrom(threadPath);

    // 5. The tooth form at the allowance (the nose centre's in modes 0 to 2).
    {
        CProfileList out;
        Chain_Offset_Uniform(out, 1, A, kNoLimit, tooth);
        CProfile offset;
        // The rest needs one connected tooth form, so an offset that vanishes or falls into
        // several pieces ends the computation.
        if (!TakeSingle(out, offset)) {
            tooth.DeleteAll();
            working.DeleteAll();
            return finish(0);
        }
        tooth.DeleteAll();
        tooth.TakeElems(offset);
        tooth.UpdateFlags();
    }

    // 6. The zone: the tooth space closed at its top, r above the surface.
    CProfile& zone = tooth;
    // Tells whether the head of the zone is the segment closing its top. The level code relies on
    // this to remove that segment or to give it a distance of its own.
    bool closingFirst = false;
    {
        CVector S = Elem_StartPoint(*FirstMove(zone)), E = Elem_EndPoint(*LastMove(zone));
        // Ends closer than 0.0005 count as closed already, and nothing is added.
        if (SqXY(S, E) >= kSqTol) {
            if (std::fabs(S.y - E.y) < kTol) {
                zone.AddHead(new CSegment_type(E, S));
            } else if (S.y > E.y) {
                // The higher start sets the top. With S = (0, 5), E = (10, 3) and r = 1, walls
                // rise to (0, 6) and (10, 6), and a level segment joins them.
                if (r > kTol) {
                    const CVector S2(S.x, S.y + r, S.z);
                    zone.AddHead(new CSegment_type(S2, S));
                    S = S2;
                }
                const CVector W(E.x, S.y, E.z);
                zone.AddTail(new CSegment_type(E, W));
                E = W;
                zone.AddHead(new CSegment_type(E, S));
            } else {
                if (r > kTol) {
                    const CVector S2(S.x, S.y + r, S.z);
                    zone.AddHead(new CSegment_type(S2, S));
                    S = S2;
                }
                const CVector W(S.x, E.y + r, S.z);
                zone.AddHead(new CSegment_type(W, S));
                S = W;
                zone.AddHead(new CSegment_type(E, S));
            }
            closingFirst = true;
        }
        zone.UpdateFlags();
        if (zone.ComputeOrientation() != 1) {
            zone.Reverse();
            zone.SetOrientation(1);
            // After the reversal the closing segment is no longer at the head.
            closingFirst = false;
        }
    }

    // 7, 8. The levels.
    CGrElemTree levels;
    if (!offsetLevels) {
        if (a.levels != 0) {
            // With a set number of levels the zone is opened again, and Turn_Close_Zone_Y gets it
            // without the closing segment.
            if (closingFirst) {
                CGraphicElem* closing = zone.RemoveHead();
                delete closing;
                zone.ReindexAll();
                zone.UpdateFlags();
            }
            Turn_Close_Zone_Y(zone, nullptr, a.levels, D, a.levelDepth);
        }
        // A level depth of 0.0005 or less gives no lines, and the call then ends with 1 further
        // down.
        CSweepLineList lines;
        if (a.levelDepth > kTol)
            Profile_Hatch(zone, a.levelDepth, lines);
        if (a.levels != 0)
            while (lines.GetCount() > a.levels) {
                // Surplus lines are dropped from the head until the requested number is left. The
                // crossings of a line are released with free and must go before the line itself.
                CSweepLine* line = lines.RemoveHead();
                while (!line->IsEmpty())
                    std::free(line->RemoveHead());
                delete line;
            }
        // One segment per span of every scan line, in the order of the lines, each run the
        // way the direction asks (both ways: alternately).
        int index = 0;
        while (!lines.IsEmpty()) {
            CSweepLine* line = lines.RemoveHead();
            std::vector<CVector> crossings;
            while (!line->IsEmpty()) {
                SweepCrossing* c = line->RemoveHead();
                crossings.push_back(SweepCrossing_Point(*c));
                std::free(c);
            }
            delete line;
            std::sort(crossings.begin(), crossings.end(), [](const CVector& p, const CVector& q) { return p.x < q.x; });
            // Sorted crossings pair up as entry and exit of the zone: 1, 4, 6 and 9 give the spans
            // 1 to 4 and 6 to 9. A crossing left without a partner is ignored.
            for (size_t k = 0; k + 1 < crossings.size(); k += 2) {
                const bool backward = f == 1 || (f == 2 && index % 2 == 1);
                // A span of no length (the line touching the root) is a level at one point.
                const CVector p = crossings[k], q = crossings[k + 1];
                levels.AddTail(backward ? new CSegment_type(q, p) : new CSegment_type(p, q));
                // Counts spans and not lines, so in both-ways cutting two spans on the same line
                // also run in opposite directions.
                ++index;
            }
        }
    } else {
        // With no set number of levels the loop runs until an offset leaves nothing to cut. With r
        // = 0.4 and a level depth of 0.5 the offsets k * t are 0.4, 1.0, 1.5 and so on.
        for (int k = 1;; ++k) {
            const double t = k == 1 ? r : a.levelDepth;
            if (!(t > kTol) || (a.levels != 0 && k > a.levels))
                break;
            const int n = static_cast<int>(zone.GetCount());
            std::vector<double> d(static_cast<size_t>(n), 0.0);
            // Only the closing segment gets a distance; the flanks and the root stay in place for
            // this first offset and are moved by the second one.
            if (closingFirst && n > 0)
                d[0] = k * t + r;
            CProfileList cut;
            OffsetChains(zone, d, zone.IsOpen() ? 1 : 0, cut);
            if (cut.IsEmpty())
                break;
            CGrElemTree gathered;
            for (POSITION pos = cut.GetHeadPosition(); pos;) {
                CProfile* chain = cut.GetNext(pos);
                CProfileList inner;
                OffsetChains(*chain, std::vector<double>(static_cast<size_t>(chain->GetCount()), -k * t),
                             chain->IsOpen() ? 1 : 0, inner);
                for (POSITION q = inner.GetHeadPosition(); q;) {
                    CProfile* level = inner.GetNext(q);
                    // The elements move to the gathered list before the emptied profiles are
                    // freed.
                    while (!level->IsEmpty())
                        gathered.AddTail(level->RemoveHead());
                }
                Free(inner);
            }
            Free(cut);
            if (!FirstMove(gathered))
                break;
            // Pieces that run along the cut top (r from the zone) are not cut.
            while (!gathered.IsEmpty()) {
                CGraphicElem* e = gathered.RemoveHead();
                auto* seg = dynamic_cast<CSegment_type*>(e);
                if (seg) {
                    // The middle of the segment is measured, since its ends may touch neighbouring
                    // pieces at another distance. Arcs are not tested and are kept.
                    const CVector m = (seg->GetStart() + seg->GetEnd()) * 0.5;
                    CVector nearest;
                    CGraphicElem* at = nullptr;
                    POSITION where = nullptr;
                    double dist = GEOM_UNSET;
                    Chain_Nearest_Point(zone, 0, zone.GetCount(), &m, &nearest, &at, &where, &dist, 0);
                    if (std::fabs(dist - r) < kTol) {
                        delete e;
                        continue;
                    }
                }
                levels.AddTail(e);
            }
        }
        // The levels were made from k = 1 upward; reversing the list puts the highest k first.
        Elems_Reverse(levels, 0, static_cast<int>(levels.GetCount()), true);
    }
    zone.DeleteAll();
    if (!FirstMove(levels)) {
        DeleteElems(&levels);
        working.DeleteAll();
        return finish(1);
    }

    // The levels as runs: one element each in modes 0 to 2, chained runs in modes 3 to 5.
    std::vector<std::vector<CGeometrie*>> runs;
    // The runs only point to elements that levels owns, so levels must not be emptied before the
    // passes are finished.
    for (POSITION pos = levels.GetHeadPosition(); pos;) {
        CGeometrie* g = Move(levels.GetNext(pos));
        if (!g)
            continue;
        if (!offsetLevels || runs.empty() || SqXY(Elem_EndPoint(*runs.back().back()), Elem_StartPoint(*g)) >= kSqTol)
            runs.emplace_back();
        runs.back().push_back(g);
    }

    // 9. The reverse flag and the thread direction.
    const bool backward = Profile_Runs_Backward(working) != 0;
    const bool reverse = (backward && f != 0) || (!backward && f == 0);
    // The start direction points out of the path, backward, so its negative is the direction of
    // travel.
    CVector dir = reverse ? Elem_EndDirection(*LastMove(working)) : Elem_StartDirection(*FirstMove(working)) * -1.0;
    {
        const double n = std::hypot(dir.x, dir.y);
        dir = n > 0 ? CVector(dir.x / n, dir.y / n, 0) : CVector(1, 0, 0);
    }
    double alpha = std::atan2(dir.y, dir.x);
    // A line has the same slope whichever way it is travelled, so the angle is folded into -90 to
    // 90 degrees: a direction of (-1, 0) gives 180 degrees and becomes 0.
    while (alpha > GEOM_PI / 2)
        alpha -= GEOM_PI;
    while (alpha < -GEOM_PI / 2)
        alpha += GEOM_PI;
    const double cosAlpha = std::cos(alpha);
    // In the canonical frame the part lies below the thread line: the depth of a position is
    // measured along the line's downward normal, and the offsets (right of travel) are turned
    // to go that way.
    const CVector along = dir.x < 0 ? dir * -1.0 : dir;
    // The direction along the line turned a quarter clockwise: (1, 0) gives (0, -1).
    const CVector down(along.y, -along.x, 0);
    double rightIsDown = 1;
    {
        const CVector travel = Elem_StartDirection(*FirstMove(working)) * -1.0;
        const CVector right(travel.y, -travel.x, 0);
        // For travel along +X the right side is down and the factor is 1; for travel along -X the
        // right side is up and the factor is -1.
        rightIsDown = right.x * down.x + right.y * down.y >= 0 ? 1.0 : -1.0;
    }
    // A thread path square to the axis has no start lengthening: one start only.
    const int starts = std::fabs(cosAlpha) < 1e-9 ? 1 : std::max(1, a.starts);

    // 14.4 The retract level: above the path's box in the canonical frame.
    double lambda = 0;
    {
        // With a box top at 20, a level depth of 1.5 and a diameter of 0.8, modes 0 to 2 retract
        // to 21.5 and modes 3 to 5 to 20.8.
        const double c = offsetLevels ? D : std::max(std::fabs(a.levelDepth), D);
        double top = -1e300;
        for (const CVector& corner : {CVector(boxLo.x, boxLo.y, 0), CVector(boxHi.x, boxLo.y, 0),
                                      CVector(boxLo.x, boxHi.y, 0), CVector(boxHi.x, boxHi.y, 0)})
            top = std::max(top, TurnedZ(corner, rho).y);
        lambda = top + c;
    }
    // Sides 0 and 1 are both outside threads in the turned frame, so the link code is given 0 for
    // either.
    const BYTE sideValue = static_cast<BYTE>(a.side <= 1 ? 0 : a.side);

    // Marks the end of the earlier output, which must not be turned back with the new moves.
    const POSITION outputStart = path.GetTailPosition();
    BYTE result = 0;
    bool stop = false;
    for (int k = 0; k < starts && !stop; ++k) {
        // 10. The thread path of this start.
        threadPath.DeleteAll();
        threadPath.CopyFrom(working);
        if (k >= 1) {
            // A pitch of 2 and a start angle of 180 degrees give the second start a run-in longer
            // by 2 x 180 / 360 = 1. Dividing by the cosine turns this axial length into one along
            // a tapered path. It goes on the end where cutting begins, which is the path's end
            // when passes are reversed.
            const double shift = k * a.pitch * a.startAngle / 360.0 / cosAlpha;
            ExtendAt(threadPath, !reverse, 3, std::fabs(shift), 0);
        }
        ExtendAt(threadPath, true, a.startExt[0], a.startExtDistance, a.startExtAngle);
        ExtendAt(threadPath, false, a.endExt[0], a.endExtDistance, a.endExtAngle);
        CVector remembered(kUnset, kUnset, kUnset);
        double rememberedDepth = 0;
        // Set again for each start, so the first pass of a start is written without a link.
        bool firstPass = true;
        CVector previousEnd;
        for (const std::vector<CGeometrie*>& run : runs) {
            if (stop)
                break;
            // 11.
            if (a.compMode >= 1)
                Path_Set_Cutcom(a.compMode, a.compKind, a.corrector, path, 1);
            Path_Set_Feed(path, FALSE, nullptr, a.feeds[1]);
            CProfile level;
            for (CGeometrie* g : run)
                level.AddTail(g->Duplicate());
            level.UpdateFlags();
            const CVector levelStart = Elem_StartPoint(*run.front()), levelEnd = Elem_EndPoint(*run.back());
            double L = 0;
            for (CGeometrie* g : run)
                L += g->GetLength();
            const double s = Turn_Thread_Lateral_Step(a.lateralStep, r);
            // A length of 10 with a step of 3 gives ceil(4.33) = 5 positions, 2.5 apart; the real
            // step does not exceed the requested one. At least two positions are used, one at each
            // end of the level.
            int Z = s > kTol ? static_cast<int>(std::ceil(L / s + 1)) : 2;
            Z = std::max(Z, 2);
            const double step = L / (Z - 1);
            int i0 = 0;
            if (!offsetLevels) {
                // When the level begins where the last one finished, its first position would
                // repeat a cut already made and is left out. Mode 2 goes from the end of a level
                // to its start, so there the end is compared.
                const CVector probe = a.mode == 2 ? levelEnd : levelStart;
                if (SqXY(probe, remembered) < kSqTol)
                    i0 = 1;
            }
            for (int i = i0; i < Z && !stop; ++i) {
                // 12. The position.
                const double q = Turn_Thread_Position(a.mode, i, Z, step, L);
                CVector P;
                if (!offsetLevels) {
                    run.front()->GetPointAt(q, &P);
                } else {
                    POSITION at = nullptr;
                    Chain_Point_At_Ratio(&P, &at, level, q);
                }
                // The position stays in the canonical frame whatever the direction: turned back
                // to the side's frame it would leave the tooth space (a bore's would lie above
                // the thread line and be skipped).
                // 13. The first position of a level (the first two in mode 3) twice, first at
                // half depth.
                const int twice = (i == i0 || (a.mode == 3 && i == i0 + 1)) ? 2 : 1;
                for (int cutIndex = 0; cutIndex < twice && !stop; ++cutIndex) {
                    const double share = twice == 2 && cutIndex == 0 ? 0.5 : 1.0;
                    // From a remembered depth of 0 to a position at -1 the first cut goes to -0.5.
                    // The depth is then remembered as -1, so the second cut lands on -1 whatever
                    // its share.
                    const CVector Q(P.x, rememberedDepth + share * (P.y - rememberedDepth), P.z);
                    rememberedDepth = P.y;
                    // 14.1 The depth of the position below the thread line (into the part).
                    CVector foot;
                    ProjectPointOnLine(CVector(0, 0, 0), dir, Q, &foot);
                    const double delta = (Q.x - foot.x) * down.x + (Q.y - foot.y) * down.y;
                    // A position more than the nose radius above the thread line is skipped.
                    if (delta < -(r + kTol))
                        continue;
                    // 14.2 The pass: the thread path moved by that depth towards the part.
                    CProfileList out;
                    // The offset is taken from the start's own path and not from the previous
                    // pass, so errors do not build up from cut to cut.
                    Chain_Offset_Uniform(out, 1, rightIsDown * delta, kFullTurn, threadPath);
                    if (out.GetCount() >= 2)
                        Keep_Open_Profiles(out);
                    if (out.GetCount() != 1) {
                        // An offset that vanishes costs only this position. One that stays in
                        // several pieces stops all remaining starts, and the passes already
                        // written are kept.
                        const bool none = out.IsEmpty();
                        Free(out);
                        if (none)
                            continue;
                        stop = true;
                        break;
                    }
                    // The pointer frees the profile object; its elements have to be deleted before
                    // a skip or moved to the path.
                    std::unique_ptr<CProfile> pass(out.RemoveHead());
                    if (!FirstMove(*pass)) {
                        pass->DeleteAll();
                        continue;
                    }
                    // Reversed only after the offset, because the side for the offset was worked
                    // out on the unreversed path.
                    if (reverse)
                        pass->Reverse();
                    // 14.3 Lengthened or cut at its start for the position along the thread.
                    const double a2 = std::fabs(std::fabs(alpha) - GEOM_PI / 2) < kTol ? 0 : alpha;
                    // On a cylindrical thread the angle is 0 and the length is simply P.x. At 30
                    // degrees, a depth of 1 and P.x = 2 it is 0.577 + 2.309 = 2.887. A positive
                    // value lengthens the start, a negative one cuts it back.
                    const double d = std::tan(a2) * delta + P.x / std::cos(a2);
                    bool keep = true;
                    if (d > kTol) {
                        ExtendAt(*pass, true, 3, d, 0);
                    } else if (d < -kTol) {
                        const double length = pass->GetLength();
                        // Cutting back 3 from a pass of length 20 gives 0.15. A pass of no length
                        // gets 2, which fails the range test below, as does a cut longer than the
                        // pass.
                        const double fraction = length > 0 ? -d / length : 2;
                        if (fraction < -5e-7 || fraction > 1.0000005) {
                            keep = false;
                        } else {
                            CVector cutAt;
                            POSITION at = nullptr;
                            if (Chain_Point_At_Ratio(&cutAt, &at, *pass, fraction)) {
                                CProfile* rest = nullptr;
                                // The split leaves the part before the cut in the pass and hands
                                // the part after it to rest. The first is deleted and the second
                                // takes its place; without a rest the pass is empty and is
                                // dropped.
                                pass->SplitAtPoint(cutAt, &rest);
                                pass->DeleteAll();
                                if (rest) {
                                    pass->TakeElems(*rest);
                                    delete rest;
                                }
                                pass->UpdateFlags();
                            }
                            keep = FirstMove(*pass) != nullptr;
                        }
                    }
                    if (!keep) {
                        pass->DeleteAll();
                        continue;
                    }
                    // 15. The link, then the pass between its records.
                    const CVector passStart = Elem_StartPoint(*FirstMove(*pass));
                    if (!firstPass) {
                        // Turn_Start_Points writes into the array it is given, so it gets a copy
                        // and the caller's points stay usable for the next pass. In one-way
                        // cutting the first result is kept for later links; in both-ways cutting
                        // it is worked out anew.
                        CVector points[2] = {a.startPoints[0], a.startPoints[1]};
                        Turn_Start_Points(&path, a.kinds, sideValue, a.angleCode, a.distances, points,
                                          f != 2 ? 1 : 0);
                        const double extra[5] = {0, 0, 0, points[0].y, -1};
                        const double feeds[4] = {a.feeds[0], a.feeds[1], a.feeds[2], a.feeds[3]};
                        Turn_Link_Passes(feeds, path, *a.strategies, *a.tool, sideValue, a.compMode, 0, a.corrector,
                                         a.compKind, 0, &lambda, previousEnd, passStart, extra);
                    }
                    // Set again after the link, so that the pass does not run on at one of the
                    // link's feeds.
                    Path_Set_Feed(path, FALSE, nullptr, a.feeds[1]);
                    path.AddTail(new CTech_infos_type(TECH_BLOCK_END2, 0.0));
                    while (!pass->IsEmpty()) {
                        // Moves change owner and go to the path, other elements are deleted; the
                        // pass is empty when it goes out of scope.
                        CGraphicElem* e = pass->RemoveHead();
                        if (Move(e))
                            path.AddTail(e);
                        else
                            delete e;
                    }
                    path.AddTail(new CTech_infos_type(TECH_BLOCK_BEGIN2, 0.0));
                    if (a.compMode >= 1)
                        path.AddTail(new CTech_infos_type(TECH_CUTCOM_OFF, static_cast<double>(a.corrector)));
                    previousEnd = Elem_EndPoint(*LastMove(path));
                    firstPass = false;
                }
            }
            // Remembers the end of the level at which this mode finishes, for the comparison at
            // the next level.
            if (!offsetLevels)
                remembered = a.mode == 2 ? levelStart : levelEnd;
            level.DeleteAll();
        }
    }
    // 16. Back to the side's frame.
    {
        CMatrix44 back;
        back.SetRotation(2, -rho);
        // Starts behind the marked tail, or at the head if the path was empty, and turns the links
        // and passes by -rho. Side 0 needs no turn.
        POSITION pos = outputStart;
        if (pos)
            path.GetNext(pos);
        else
            pos = path.GetHeadPosition();
        if (rho != 0)
            while (pos)
                path.GetNext(pos)->Transform(back);
    }
    DeleteElems(&levels);
    working.DeleteAll();
    return finish(result);
}
