/*
 * Builds the moves between two passes of a turning path and appends them with the feed, coolant,
 * compensation and vector records that go with them. Turn_Link_Passes works out one safe level and
 * retracts, traverses and approaches without testing against a profile. Turn_Safe_Link tries a
 * series of polylines, tests each against the profile and the other operations, and appends the
 * first that passes. Both pick the short or long transition settings by the distance from A to B,
 * and both finish by merging moves that continue each other, starting at the element before the
 * link.
 */
#include "drilling_turning/turning/TurnLinks.h"

#include <algorithm>
#include <cmath>

#include <vector>

#include "contours/ChainContain.h"
#include "contours/Profile.h"
#include "geometry/ElemDistance.h"
#include "geometry/Geometrie.h"
#include "geometry/Segment_type.h"
#include "geometry/Tech_infos_type.h"
#include "milling/PathRecords.h"
#include "operations/OperationDocument.h"
#include "operations/Strategies.h"
#include "tools/Cycles_tournage.h"
#include "tools/Tool.h"

namespace {

constexpr double kLinkTol = 0.0005;

bool IsRecord(CGraphicElem* e)
{
    return dynamic_cast<CTech_infos_type*>(e) != nullptr;
}

} // namespace

void Turn_Link_Passes(const double feeds[4], CGrElemTree& path, const CStrategies& strategies, const CTool& tool,
                      int side, int compensation, int vectorRecordOn, int compValue, int compKind, int vectorSwitch,
                      const double* limit, CVector from, CVector to, const double extra[5])
{
    const CVector& A = from;
    const CVector& B = to;
    const bool down = side == 1 || side == 2;  // the way off the material is -y
    const double up = down ? -1.0 : 1.0;
    // Gives the value further off the material: the smaller y on sides 1 and 2, the larger one on
    // the others.
    auto higher = [&](double a, double b) { return down ? std::min(a, b) : std::max(a, b); };
    // Remembered so that the merge at the end can join the first new move to the old path; null
    // when the path was empty.
    const POSITION lastBefore = path.GetTailPosition();

    // 1. Short or long transition.
    const double diameter = tool.GetDiameter();
    const CString maxDist = CString("-") + strategies.short_transitions.max_dist.GetText();
    const double m = Overlap_To_Step_D(maxDist.GetString(), "-50%", diameter);
    const double d = std::hypot(B.x - A.x, B.y - A.y);
    // A distance of exactly m still counts as short, as it does in Turn_Safe_Link.
    const CTransitionSettings& t = d > m ? strategies.long_transitions : strategies.short_transitions;
    double approach = t.approach.GetValue();
    const bool stopCoolant = t.StopCoolant != 0;

    // 2 to 5. The safe level.
    double L = higher(A.y, B.y);
    // The level starts at the outer of the two ends, and the types only change it from there. On
    // side 0 with A.y 20 and B.y 18, type 3 with a rise of 5 gives 25. Type 0 keeps the 20 and
    // gives up the approach distance.
    switch (t.altitude_type) {
    case 0:
        approach = 0;
        break;
    case 1:
        L = higher(L, extra[3]);
        break;
    case 2:
        L = higher(L, t.altitude_value.GetValue());
        break;
    case 3:
        L += up * t.up.GetValue();
        break;
    default:
        break;
    }
    if (limit)
        L = side == 1 ? std::min(L, *limit) : std::max(L, *limit);
    // The level must leave at least the approach distance in front of B, so this comes after all
    // other adjustments. On side 0, level 20 with B.y 19.5 and approach 2 becomes 21.5. On sides 1
    // and 2 a level below the axis is first raised to 0: -4 with B.y 10 and approach 2 ends at 0.
    if (down)
        L = std::min(std::max(L, 0.0), B.y - approach);
    else
        L = std::max(L, B.y + approach);

    bool coolantStopped = false;
    // Called just before a move is added, and the flag lets it write only one record. A link that
    // needs nothing but the final approach leaves the coolant running.
    auto stopTheCoolant = [&]() {
        if (stopCoolant && !coolantStopped) {
            path.AddTail(new CTech_infos_type(TECH_COOLANT, 0.0));
            coolantStopped = true;
        }
    };
    auto cancelCompensation = [&]() {
        if (compensation > 0)
            Path_Set_Cutcom(1, TECH_CUTCOM_OFF, 0, path, 0);
    };

    // 6. Clearance move off a pass that ends on a segment.
    CVector P = A;
    CSegment_type* last = nullptr;
    // Walks back past records and other elements to the last contour element. When that is not a
    // segment, for instance an arc, last stays null and no clearance move is made.
    for (POSITION pos = path.GetTailPosition(); pos;) {
        CGraphicElem* e = path.GetPrev(pos);
        if (IsRecord(e))
            continue;
        auto* g = dynamic_cast<CGeometrie*>(e);
        if (g && g->IsContourElement()) {
            last = dynamic_cast<CSegment_type*>(g);
            break;
        }
    }
    if (last) {
        CVector e = last->GetEnd() - last->GetStart();
        const double length = e.Length();
        if (length > 0) {
            e = e * (1.0 / length);
            // Two cases need the extra move: a pass along x that already ends at the safe level,
            // so no retract would lift the tool, and a pass along y whose end is not at that
            // level.
            const bool along = std::fabs(e.y) < kLinkTol && std::fabs(L - A.y) < kLinkTol;
            const bool across = std::fabs(e.x) < kLinkTol && std::fabs(L - A.y) >= kLinkTol;
            if (along || across) {
                // At least 0.5, so that a very small diameter still gives a real clearance.
                const double r = std::max(diameter, 0.5);
                const CVector clear = A + e * r + CVector(0, up * r, 0);
                stopTheCoolant();
                cancelCompensation();
                Path_Set_Feed(path, FALSE, nullptr, feeds[0]);
                path.AddTail(new CSegment_type(A, clear));
                P = clear;
            }
        }
    }

    // 7. Retract, traverse, records, approach.
    const CVector P1(P.x, L, P.z);
    // Moves no longer than 0.0005 are left out together with their feed records.
    if (P.Dist(P1) > kLinkTol) {
        stopTheCoolant();
        cancelCompensation();
        Path_Set_Feed(path, FALSE, nullptr, feeds[0]);
        path.AddTail(new CSegment_type(P, P1));
    }
    const CVector P2(B.x, L, P.z);
    if (P1.Dist(P2) > kLinkTol) {
        stopTheCoolant();
        double feed = feeds[1];
        // The traverse runs at working feed unless the next pass lies on the far side of this
        // test: on side 0, from y 20 to y 18 it is rapid, from 18 to 20 it is not. A value other
        // than -1 in extra[4] overrides both.
        if (side == 1 ? A.y < B.y : A.y > B.y)
            feed = feeds[3];
        if (extra[4] != -1)
            feed = extra[4];
        Path_Set_Feed(path, FALSE, nullptr, feed);
        path.AddTail(new CSegment_type(P1, P2));
    }
    // These records go in before the approach, so that the move onto the next pass already runs
    // under them. Coolant comes back only if this link stopped it.
    if (compensation > 0)
        Path_Set_Cutcom(1, compKind, compValue, path, compensation);
    if (vectorRecordOn > 0)
        Path_Set_Vector_Record(path, vectorSwitch, extra[0], extra[1], extra[2]);
    if (coolantStopped)
        path.AddTail(new CTech_infos_type(TECH_COOLANT, static_cast<double>(tool.cut_conditions.coolant)));
    if (P2.Dist(B) > kLinkTol) {
        Path_Set_Feed(path, FALSE, nullptr, feeds[2]);
        path.AddTail(new CSegment_type(P2, B));
    }

    // 8. Moves that continue each other become one.
    POSITION pos = lastBefore ? lastBefore : path.GetHeadPosition();
    if (!pos)
        return;
    CGraphicElem* previous = path.GetAt(pos);
    path.GetNext(pos);
    while (pos) {
        const POSITION at = pos;
        CGraphicElem* e = path.GetNext(pos);
        auto* a = dynamic_cast<CGeometrie*>(previous);
        auto* b = dynamic_cast<CGeometrie*>(e);
        // Only direct neighbours can merge; a record between two moves keeps them apart. After a
        // merge previous stays the same, so a third move in line can join it as well.
        if (a && b && !IsRecord(a) && !IsRecord(b) && Elem_Merge(*a, *b)) {
            path.RemoveAt(at);
            delete e;
            // The kept element has grown, so its entry in the tree must be renewed.
            path.ReindexElem(a);
            continue;
        }
        previous = e;
    }
}

namespace {

// The distance from the point to the machined profile.
double DistanceToProfile(const CProfile& profile, const CVector& p)
{
    CVector nearest;
    CGraphicElem* elem = nullptr;
    POSITION pos = nullptr;
    double d = GEOM_UNSET;
    Chain_Nearest_Point(profile, 0, profile.GetCount(), &p, &nearest, &elem, &pos, &d, 0);
    return d;
}

// Does not stop at the far point: a distance above the length goes past it, so callers compare the
// two first. Coinciding points return from.
CVector Along(const CVector& from, const CVector& to, double distance)
{
    const CVector v = to - from;
    const double length = v.Length();
    return length > 0 ? from + v * (distance / length) : from;
}

// (x, y, z) of the turning plane to the operations' frame (y, z, x).
CVector ToOperations(const CVector& p)
{
    return CVector(p.y, p.z, p.x);
}

} // namespace

// The search works on plain point lists and the path is touched only after one is accepted, which
// is how a failed search leaves it unchanged.
bool Turn_Safe_Link(CGrElemTree& path, const double feeds[3], const CStrategies& strategies, const CTool& tool,
                    int side, int direction, CProfile& profile, int compensation, int vectorMode, int compValue,
                    int compCode, int vectorSwitch, CVector A, CVector B, CVector V)
{
    const double D = tool.GetDiameter();
    const CString maxDist = CString("-") + strategies.short_transitions.max_dist.GetText();
    const double step = Overlap_To_Step_D(maxDist.GetString(), "-50%", D);
    const CTransitionSettings& t =
        std::hypot(B.x - A.x, B.y - A.y) <= step ? strategies.short_transitions : strategies.long_transitions;
    const double approach = t.approach.GetValue();
    const double d = 2 * D;
    COperationDocument* doc = GetOperationDocument();

    CVector boxMin(std::min(A.x, B.x), std::min(A.y, B.y), 0), boxMax(std::max(A.x, B.x), std::max(A.y, B.y), 0);
    // The box covers both ends and, when a document gives a non-empty one, the operations too. The
    // detours below run along its borders.
    if (doc) {
        CVector lo, hi;
        doc->GetBoundingBox(&lo, &hi);
        // The operations' box comes in their frame: (y, z, x) back to the turning plane.
        if (lo.x <= hi.x) {
            boxMin.x = std::min(boxMin.x, lo.z);
            boxMax.x = std::max(boxMax.x, hi.z);
            boxMin.y = std::min(boxMin.y, lo.x);
            boxMax.y = std::max(boxMax.y, hi.x);
        }
    }

    // The move passes: far enough from the profile, across no operation and not into the profile.
    auto passes = [&](const CVector& a, const CVector& b, bool onlyMove, bool lastMove, double c) {
        // The ends of a link normally lie close to the profile, so distance is sampled away from
        // them, while the hit tests below cover the whole move. A lone move is measured at its
        // middle, a last move near its start, other moves 2 * d from both ends or, when shorter
        // than that, at their end. With a diameter of 10, d is 20 and the samples lie 40 from the
        // ends.
        const double length = a.Dist(b);
        double distance;
        if (onlyMove) {
            distance = DistanceToProfile(profile, (a + b) * 0.5);
        } else if (lastMove) {
            distance = DistanceToProfile(profile, length < 2 * d ? a : Along(b, a, 2 * d));
        } else if (length < 2 * d) {
            distance = DistanceToProfile(profile, b);
        } else {
            distance = std::min(DistanceToProfile(profile, Along(a, b, 2 * d)),
                                DistanceToProfile(profile, Along(b, a, 2 * d)));
        }
        if (distance < c)
            return false;
        if (doc && doc->LinkHitsParts(ToOperations(a), ToOperations(b)))
            return false;
        CSegment_type move(a, b);
        return !Chain_Intersect_Elem(CHAIN_HIT_ON_CHAIN | CHAIN_HIT_ON_ELEM | CHAIN_HIT_NOT_ELEM_ENDS, move, &profile,
                                     nullptr, nullptr);
    };

    // The moves of at least 0.0005 between the points; all must pass.
    auto allPass = [&](const std::vector<CVector>& p, double c) {
        // 2.5e-7 is 0.0005 squared. Points closer than that to the last kept one are dropped, so
        // shapes may list a point twice. An empty result means refused; when A and B coincide the
        // single point left counts as passed and gives a link without moves.
        std::vector<CVector> q = {p.front()};
        for (size_t i = 1; i < p.size(); ++i) {
            const CVector delta = p[i] - q.back();
            if (delta.x * delta.x + delta.y * delta.y + delta.z * delta.z >= 2.5e-7)
                q.push_back(p[i]);
        }
        for (size_t i = 1; i < q.size(); ++i)
            if (!passes(q[i - 1], q[i], q.size() == 2, i + 1 == q.size() && q.size() >= 3, c))
                return std::vector<CVector>();
        return q;
    };

    std::vector<CVector> chosen;
    // Sweep 0 offsets the corners by side and direction, sweep 1 by the tool's orientation, and
    // sweep 2 repeats sweep 1 with almost no clearance. The first shape that passes ends the
    // search.
    for (int sweep = 0; chosen.empty(); ++sweep) {
        if (sweep >= 3) {
            // No shape passed: a detour at a level beyond the clearance box (the profile's
            // box widened by d), tested the same way; none when even that fails.
            CVector lo = boxMin, hi = boxMax;
            // Here the profile's box is included as well, since the box used by the shapes above
            // covers only the ends and the operations.
            if (!profile.IsEmpty()) {
                CVector a, b;
                Chain_Box_New(profile, &a, &b, nullptr);
                lo = CVector(std::min(lo.x, a.x), std::min(lo.y, a.y), 0);
                hi = CVector(std::max(hi.x, b.x), std::max(hi.y, b.y), 0);
            }
            std::vector<CVector> p;
            if (side == 0 || side == 1) {
                // With a diameter of 10 and the box top at y 50, side 0 detours at 70, or higher
                // if A or B is. Side 1 passes below the box but never under the axis.
                const double L = side == 0 ? std::max({A.y, B.y, hi.y + d})
                                           : std::max(0.0, std::min({A.y, B.y, lo.y - d}));
                p = {A, CVector(A.x, L, A.z), CVector(B.x, L, A.z), B};
            } else {
                const double L = side == 2 ? std::max({A.x, B.x, hi.x + d}) : std::min({A.x, B.x, lo.x - d});
                p = {A, CVector(L, A.y, A.z), CVector(L, B.y, A.z), B};
            }
            chosen = allPass(p, 0.0005);
            if (chosen.empty())
                return false;
            break;
        }
        CVector w;
        if (sweep == 0) {
            // The corner offset leads off the material in y, and in x towards minus for a
            // direction other than 0.
            w = CVector((direction != 0 ? -1.0 : 1.0) * d, (side == 1 || side == 2 ? -1.0 : 1.0) * d, 0);
        } else {
            w = CVector(d, d, 0);
            // Each orientation step turns the diagonal by 45 degrees: with d 20, type 0 gives (20,
            // 20), type 1 about (0, 28.3), type 2 (-20, 20).
            for (int k = 0; k < tool.orient_type; ++k) {
                const double c = std::cos(GEOM_PI / 4), s = std::sin(GEOM_PI / 4);
                w = CVector(w.x * c - w.y * s, w.x * s + w.y * c, 0);
            }
        }
        // The clearance asked for is d but at most 1, so a diameter of 10 asks for 1 and a
        // diameter of 0.3 for 0.6.
        const double c = sweep >= 2 ? 0.0005 : std::min(d, 1.0);
        for (int shape = 0; shape <= 11 && chosen.empty(); ++shape) {
            std::vector<CVector> p;
            const CVector Aw = A + w, Bw = B + w;
            switch (shape) {
            case 0: p = {A, B}; break;
            case 1: p = {A, Aw, B}; break;
            case 2: p = {A, Bw, B}; break;
            case 3: p = {A, Aw, Bw, B}; break;
            default: {
                // Shapes 4 to 11 pair two orders of travel with four choices of offset ends.
                // Radial first: 4 plain, 6 from Aw, 7 to Bw, 8 both. Axial first: 5 plain, 9 from
                // Aw, 10 to Bw, 11 both.
                const bool radialFirst = shape == 4 || shape == 6 || shape == 7 || shape == 8;
                const bool fromW = shape == 6 || shape == 8 || shape == 9 || shape == 11;
                const bool toW = shape == 7 || shape == 8 || shape == 10 || shape == 11;
                const CVector S = fromW ? Aw : A, E = toW ? Bw : B;
                double Lx, Ly;
                p.push_back(A);
                if (fromW)
                    p.push_back(Aw);
                if (radialFirst) {
                    // Leaves in y, crosses in x, then returns in y. On side 0 with E (5, 10) and
                    // box maximum (100, 50), the corners are (S.x, 50), (100, 50) and (100, 10).
                    Ly = std::max(E.y, boxMax.y);
                    Lx = side == 0 ? std::max(E.x, boxMax.x) : std::min(E.x, boxMax.x);
                    p.push_back(CVector(S.x, Ly, S.z));
                    p.push_back(CVector(Lx, Ly, S.z));
                    p.push_back(CVector(Lx, E.y, S.z));
                } else {
                    if (side == 0) {
                        // With the same numbers the axial order goes through (100, S.y), (100, 50)
                        // and (5, 50), so it comes down onto E in y.
                        Lx = std::max(E.x, boxMax.x);
                        Ly = std::max(E.y, boxMax.y);
                    } else {
                        Lx = std::min(E.x, boxMin.x);
                        Ly = std::max(0.0, std::min(E.y, boxMax.y));
                    }
                    p.push_back(CVector(Lx, S.y, S.z));
                    p.push_back(CVector(Lx, Ly, S.z));
                    p.push_back(CVector(E.x, Ly, S.z));
                }
                // Without an offset at the end E equals B, and allPass drops the second copy.
                p.push_back(E);
                p.push_back(B);
                break;
            }
            }
            chosen = allPass(p, c);
        }
    }

    // The link's moves and records.
    CGrElemTree link;
    if (t.StopCoolant)
        link.AddTail(new CTech_infos_type(TECH_COOLANT, 0.0));
    if (compensation > 0)
        Path_Set_Cutcom(1, TECH_CUTCOM_OFF, 0, link, 0);
    CSegment_type* lastMove = nullptr;
    for (size_t i = 1; i < chosen.size(); ++i) {
        if (chosen[i - 1].Dist(chosen[i]) < kLinkTol)
            continue;
        // The moves start out with feed 0 for rapid; the approach feed is put in afterwards, once
        // the last move is known.
        Path_Set_Feed(link, FALSE, nullptr, 0.0);
        lastMove = new CSegment_type(chosen[i - 1], chosen[i]);
        link.AddTail(lastMove);
    }
    if (lastMove) {
        // The approach: the last piece of the last move at the approach feed.
        const CVector a = lastMove->GetStart(), b = lastMove->GetEnd();
        const double length = a.Dist(b);
        // A last move of 30 with approach 5 becomes 25 rapid and 5 at feeds[2]. The existing
        // segment is shortened and must be reindexed before the rest is added.
        if (approach > 0 && approach < length) {
            const CVector cut = Along(b, a, approach);
            lastMove->SetPoints(a, cut);
            link.ReindexElem(lastMove);
            link.AddTail(new CTech_infos_type(TECH_FEED, feeds[2]));
            link.AddTail(new CSegment_type(cut, b));
        } else if (std::fabs(feeds[2]) >= 0.001) {
            // The whole last move is the approach.
            POSITION at = link.Find(lastMove);
            // Reached when the approach is zero or not shorter than the move. The record goes
            // directly before the move, after the rapid one, so it is the one in force. A feed
            // below 0.001 leaves the move rapid.
            if (at)
                link.InsertBefore(at, new CTech_infos_type(TECH_FEED, feeds[2]));
        }
    }
    // Compensation and vector records follow the moves here, so they apply from B on and not
    // during the approach.
    if (compensation > 0)
        Path_Set_Cutcom(1, compCode, compValue, link, compensation);
    if (vectorMode > 0)
        Path_Set_Vector_Record(link, vectorSwitch, V.x, V.y, V.z);

    const POSITION before = path.GetTailPosition();
    path.AddTailList(&link);
    // The path now holds these elements, so link is emptied to keep them from being held in two
    // trees.
    link.RemoveAll();
    POSITION pos = before ? before : path.GetHeadPosition();
    if (pos) {
        CGraphicElem* previous = path.GetAt(pos);
        path.GetNext(pos);
        while (pos) {
            const POSITION at = pos;
            CGraphicElem* e = path.GetNext(pos);
            auto* x = dynamic_cast<CGeometrie*>(previous);
            auto* y = dynamic_cast<CGeometrie*>(e);
            // The cut approach piece lies in line with the rapid move before it, but the feed
            // record between them prevents the merge that would undo the split.
            if (x && y && !IsRecord(x) && !IsRecord(y) && Elem_Merge(*x, *y)) {
                path.RemoveAt(at);
                delete e;
                path.ReindexElem(x);
                continue;
            }
            previous = e;
        }
    }
    // Leaves the path at feeds[1] for whatever is added next, even when the link had no moves.
    Path_Set_Feed(path, FALSE, nullptr, feeds[1]);
    return true;
}
