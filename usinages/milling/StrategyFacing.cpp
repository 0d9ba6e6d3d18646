/*
 * Turns the contours so that the passes run along X, places lines across the offset contours, then
 * joins the passes level by level with links and a plunge, and turns the new moves back at the
 * end. Strategy_Facing drives this: Extent gives each line its two ends, the passes are then held
 * in FacingRun, and its helpers build and check the links between them. Everything from the
 * rotation to the last loop works in the turned frame, so a point that leaves it early, for the
 * approach or a message, is turned back first. The height reached so far is shared through the
 * context's currentZ.
 */
#include "milling/StrategyFacing.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "contours/Profile.h"
#include "geometry/Arc_type.h"
#include "geometry/Intersect.h"
#include "geometry/Matrix44.h"
#include "geometry/Segment_type.h"
#include "geometry/Tech_infos_type.h"
#include "milling/PassEntry.h"
#include "milling/PassOutput.h"
#include "milling/PathContext.h"
#include "milling/PathLink.h"
#include "milling/PathList.h"
#include "milling/PathRecords.h"
#include "milling/StrategyMessages.h"
#include "milling/ToolRoom.h"
#include "tools/Cycles_fraisage.h"
#include "tools/Tool.h"

namespace {

constexpr double FAR_AWAY = 999999999999.0;

// The ends are stored by X and the direction separately, so turning a pass round is a change of
// leftToRight; code that cuts should ask Start and End, not left and right.
struct Pass {
    CVector left, right;   // smallest and largest X, at Z 0 in the rotated frame
    bool leftToRight = true;
    CVector Start() const { return leftToRight ? left : right; }
    CVector End() const { return leftToRight ? right : left; }
};

// The extent of the horizontal line at y over the generated profiles.
bool Extent(COffsetSet& set, double y, double lo, double hi, double* x0, double* x1)
{
    // The line runs 1 beyond the given range at both sides, so that a crossing right at lo or hi
    // is not lost at the line's own end.
    CSegment_type line(CVector(lo - 1.0, y, 0.0), CVector(hi + 1.0, y, 0.0));
    bool any = false;
    // Profiles from sourceCount on are the generated offsets; the source contours before them are
    // left out. Just the outermost crossings survive: hits at X 0, 30, 50 and 100 give one pass
    // from 0 to 100, straight over the gap.
    for (int k = set.sourceCount; k < set.profileCount; ++k) {
        POSITION pos = set.elements.FindIndex(set.start[k]);
        for (int i = 0; i < set.count[k] && pos; ++i) {
            CGraphicElem* g = set.elements.GetNext(pos);
            if (!g->IsContourElement())
                continue;
            CGeometrie* e = static_cast<CGeometrie*>(g);
            CVector* points = nullptr;
            const int n = Elem_Intersect(*e, line, &points);
            std::vector<CVector> found(points, points + (n > 0 ? n : 0));
            for (CVector p : found) {
                // A crossing counts when it lies on the element itself, within the tolerance.
                if (!e->IsPointOn(&p, 1, GEOM_TOL))
                    continue;
                *x0 = any ? std::min(*x0, p.x) : p.x;
                *x1 = any ? std::max(*x1, p.x) : p.x;
                any = true;
            }
        }
    }
    // With no crossing the result is false and x0 and x1 are left as they were.
    return any;
}

// State of one facing operation, in the rotated frame. The constructor dereferences the context's
// cycle, so the caller must have checked it for null.
struct FacingRun {
    CPathContext& c;
    CCycles_fraisage& cy;
    std::vector<Pass> passes;
    bool smooth = false, corner = false;
    double R = 0.0;
    // Height to which the tool rises when the walk over the passes wraps round from one end of the
    // area to the other.
    double approachZ = 0.0;
    bool positiveAllowance = false;

    FacingRun(CPathContext& context) : c(context), cy(*context.cycle) {}

    // Whether every move of the link keeps at least keep (in plan view) from the source
    // contours of the offset set, sampled every 0.05 of the keep along the moves.
    bool KeepsOff(CGrElemTree& link, double keep)
    {
        COffsetSet& set = c.profileSet;
        // The three lists run in parallel: index i is the element, its lowest and its highest box
        // corner.
        std::vector<CGeometrie*> sources;
        std::vector<CVector> lows, highs;
        for (int k = 0; k < set.sourceCount; ++k) {
            POSITION pos = set.elements.FindIndex(set.start[k]);
            for (int i = 0; i < set.count[k] && pos; ++i) {
                CGraphicElem* g = set.elements.GetNext(pos);
                if (!g->IsContourElement())
                    continue;
                CGeometrie* e = static_cast<CGeometrie*>(g);
                CVector lo(0, 0, 0), hi(0, 0, 0);
                e->GetLocalBox(&lo, &hi);
                sources.push_back(e);
                lows.push_back(lo);
                highs.push_back(hi);
            }
        }
        // The spacing has a floor of 0.01, so a tiny keep cannot make it zero. With a keep of 10
        // it is 0.5, and a move 30 long gets 60 steps, 61 points with both ends.
        const double spacing = std::max(0.05 * keep, 0.01);
        for (POSITION pos = link.GetHeadPosition(); pos;) {
            CGraphicElem* g = link.GetNext(pos);
            if (!g->IsContourElement())
                continue;
            CGeometrie* m = static_cast<CGeometrie*>(g);
            // At least one step, so both ends of a short move are tested; at most 2000, so a very
            // long move is sampled more coarsely than the spacing.
            const int steps = std::min(2000, std::max(1, static_cast<int>(std::ceil(m->GetLength() / spacing))));
            for (int j = 0; j <= steps; ++j) {
                CVector q(0, 0, 0);
                m->GetPointAt(static_cast<double>(j) / steps, &q);
                q.z = 0.0;
                for (size_t i = 0; i < sources.size(); ++i) {
                    // Cheap rejection: a point farther than keep outside an element's box cannot
                    // be nearer than keep to the element, so the costlier nearest point search is
                    // skipped.
                    if (q.x < lows[i].x - keep || q.x > highs[i].x + keep || q.y < lows[i].y - keep
                        || q.y > highs[i].y + keep)
                        continue;
                    CVector r(0, 0, 0);
                    sources[i]->NearestPoint(&q, &r);
                    if (q.DistXY(r) < keep - GEOM_TOL)
                        return false;
                }
            }
        }
        return true;
    }

    // The record is appended at the end of the list and governs the moves added after it, so it
    // has to come before them.
    void Feed(CGrElemTree& work, int index) { Path_Set_Feed(work, FALSE, nullptr, c.feeds[index]); }

    void Add(CGrElemTree& work, const CVector& a, const CVector& b)
    {
        // Coincident points add nothing, which lets callers pass corner points that may fall
        // together without making zero-length segments.
        if (a.Dist(b) > GEOM_TOL)
            work.AddTail(new CSegment_type(a, b));
    }

    // The move along Y from a to b, rounded with the smoothing radius on the side out.
    void LegY(CGrElemTree& work, const CVector& a, const CVector& b, double out)
    {
        const double L = a.Dist(b);
        if (L <= GEOM_TOL)
            return;
        if (!smooth) {
            work.AddTail(new CSegment_type(a, b));
            return;
        }
        // Both ends must share the same X; out is 1 for the larger X side and -1 for the smaller.
        const double dir = b.y > a.y ? 1.0 : -1.0;
        // Seen along the leg, the side out is to the left or right: the arcs' sense.
        const signed char sense = (out * dir) > 0 ? 1 : -1;
        // Two quarter arcs with a straight between them, pushed out by R. For a leg from (0,0) to
        // (0,20) with R 3 and out 1: an arc to (3,3), a straight to (3,17), an arc to (0,20).
        if (L / 2.0 > R) {
            const CVector c1(a.x, a.y + dir * R, a.z), c2(b.x, b.y - dir * R, b.z);
            const CVector m1(a.x + out * R, c1.y, a.z), m2(b.x + out * R, c2.y, b.z);
            work.AddTail(new CArc_type(a, m1, sense, c1));
            Add(work, m1, m2);
            work.AddTail(new CArc_type(m2, b, sense, c2));
        } else {
            // Too short for two arcs of radius R: one half circle over the leg's length, so a leg
            // of 5 with R 3 bulges by 2.5.
            work.AddTail(new CArc_type(a, b, sense, (a + b) * 0.5));
        }
    }

    // The zigzag link from P, the end of a pass that started at S, to N through the outer
    // corner. The side is that of P's own pass end (measured against the first pass's middle,
    // a short pass's left end beside a concavity counted as the right side, and the link ran
    // its leg along Y first, through the material).
    void CornerLink(CGrElemTree& work, const CVector& S, const CVector& P, const CVector& N)
    {
        const bool rightSide = P.x > S.x;
        const double out = rightSide ? 1.0 : -1.0;
        const bool nFurther = rightSide ? N.x > P.x : N.x < P.x;
        // The leg along Y is run at whichever X lies farther out. On the right side, from P
        // (100,0) to N (120,-10) the corner is (120,0); to N (80,-10) it is (100,-10).
        if (nFurther) {
            const CVector K(N.x, P.y, P.z);
            Add(work, P, K);
            LegY(work, K, N, out);
        } else {
            const CVector K(P.x, N.y, P.z);
            LegY(work, P, K, out);
            Add(work, K, N);
        }
    }
};

}  // namespace

bool Strategy_Facing(CPathContext& c, const CApproachMoves* approach, CGrElemTree& path, CVector /*current*/)
{
    if (!c.tool || !c.cycle)
        return true;
    CCycles_fraisage& cy = *c.cycle;
    const CTool& tool = *c.tool;
    const double step = std::fabs(c.sideStep);
    // Left before the context or the contours are touched; a zero step would also divide by zero
    // when the passes are counted.
    if (step < GEOM_TOL)
        return true;
    c.currentZ = c.approachPoint.z;
    FacingRun run(c);
    run.smooth = std::fabs(c.smoothingRadius) >= GEOM_TOL;
    run.R = std::fabs(c.smoothingRadius);
    // To and fro already turns at each pass, so the corner option concerns the one-way directions.
    run.corner = cy.sens != 2 && cy.corner_type != 0;
    run.positiveAllowance = c.sideAllowance > 0.0;
    // contour_number is read here as the angle of the passes, in degrees. The contours are turned
    // in place and stay turned on return; the path alone is turned back.
    const double angle = cy.contour_number * M_PI / 180.0;
    CMatrix44 M, back;
    M.SetRotation(2, -angle);
    back.SetRotation(2, angle);
    COffsetSet& set = c.profileSet;
    set.Clear(false);
    Chain_Transform(set.elements, M);
    CVector lo(0, 0, 0), hi(0, 0, 0);
    // The box is taken before the offset is made, so lo and hi bound the contours themselves,
    // without the tool's overhang.
    Chain_Box_New(set.elements, &lo, &hi, nullptr);
    const double D = tool.GetDiameter();
    // The passes overhang the contour by the tool radius: the offset goes outwards, to the
    // right of a counter-clockwise contour, whichever way it was drawn.
    const signed char outwards = set.profileCount > 0 && set.orientation[0] == -1 ? -1 : 1;
    // One offset generation at the tool radius. If it fails or its first profile is empty, the
    // path gets no move.
    if (!set.OffsetGenerations(1, outwards, D / 2.0, c.sideStep, c.sideAllowance, c.islandAllowance, PATH_NO_CORNER_LIMIT)
        || set.profileCount <= set.sourceCount || set.count[set.sourceCount] == 0)
        return true;
    // Extent intersects with a line at Z 0, so the contours and offsets are brought to that
    // height; each level sets its own Z on the pass ends later.
    for (POSITION pos = set.elements.GetHeadPosition(); pos;) {
        CGraphicElem* g = set.elements.GetNext(pos);
        if (g->IsContourElement())
            static_cast<CGeometrie*>(g)->SetZ(0.0);
    }
    set.elements.ReindexAll();
    CVector A = c.approachPoint;
    A.Transform(M);
    run.approachZ = A.z;

    // The passes.
    const double W = hi.y - lo.y;
    // The 1e-12 keeps rounding noise in an exact quotient from adding a slot.
    const int slots = static_cast<int>(std::ceil(W / step - 1e-12));
    // The lines divide the height plus one tool diameter evenly. With W 90, D 40 and a step of 30
    // there are 3 slots and a pitch of 130 / 4 = 32.5, putting passes 12.5, 45 and 77.5 below the
    // top edge, the last one 12.5 above the bottom.
    const double s = (W + D) / (slots + 1);
    // Before the first pass that meets the profiles, the extent is theirs.
    double x0 = FAR_AWAY, x1 = -FAR_AWAY;
    for (int k = set.sourceCount; k < set.profileCount; ++k) {
        x0 = std::min(x0, set.boxMin[k].x);
        x1 = std::max(x1, set.boxMax[k].x);
    }
    bool havePrevious = x1 > x0;
    for (int k = 1; k <= slots; ++k) {
        const double y = hi.y + D / 2.0 - k * s;
        double a = 0.0, b = 0.0;
        // A line that misses the offsets takes over the extent of the line before it.
        if (Extent(set, y, lo.x - D, hi.x + D, &a, &b)) {
            x0 = a;
            x1 = b;
            havePrevious = true;
        } else if (!havePrevious) {
            continue;
        }
        if (x1 - x0 <= GEOM_TOL)
            continue;
        run.passes.push_back({CVector(x0, y, 0.0), CVector(x1, y, 0.0), true});
    }
    const int n = static_cast<int>(run.passes.size());
    if (n == 0)
        return true;
    for (int k = 1; k <= n; ++k) {
        Pass& p = run.passes[static_cast<size_t>(k - 1)];
        // Passes are numbered from the largest Y down. One way, they share a direction except the
        // last, which is turned round with the corner option. To and fro they are stored alike,
        // and the level loop alternates them.
        if (cy.sens == 0)
            p.leftToRight = run.corner && k >= n;
        else if (cy.sens == 1)
            p.leftToRight = !(run.corner && k == n);
        else
            p.leftToRight = true;
    }
    // Moves already in the list are in the operation's frame; this mark keeps them out of the
    // final rotation.
    const size_t pathMark = static_cast<size_t>(path.GetCount());
    Path_Set_Feed(path, FALSE, nullptr, c.feeds[FEED_WORK]);

    // A fixed plunge point where the tool's disc reaches over the area to face would plunge
    // into the stock: the plunge goes to the first pass's start instead, beside the area.
    int position = cy.plunge_position;
    double plungeX = cy.plunge_x;
    if (position == 0) {
        CToolRoom room;
        room.AddSourcesKeptOutside(set, D / 2.0);
        if (!room.Holds(A)) {
            CVector shown = A;
            shown.Transform(back);
            Plunge_Point_Refused(c, shown, 3);
            position = 1;
            plungeX = 0.0;
        }
    }

    // Start pass, approach point and meeting point.
    int startPass = 0;
    CVector Q = A;
    // The fixed point starts on the pass nearest to it, at its projection Q; on a tie the earlier
    // pass is kept.
    if (position == 0) {
        double best = FAR_AWAY;
        for (int k = 0; k < n; ++k) {
            const Pass& p = run.passes[static_cast<size_t>(k)];
            CSegment_type line(p.left, p.right);
            CVector f(0, 0, 0);
            line.ProjectPoint2(&A, &f);
            if (A.Dist(f) < best) {
                best = A.Dist(f);
                startPass = k;
                Q = f;
            }
        }
    } else {
        const Pass& p = run.passes.front();
        CVector dir = p.End() - p.Start();
        dir.SetLength(1.0);
        const double X = plungeX;
        // Set back from the first pass's start by the plunge distance against the cutting
        // direction; position 2 also shifts it by the same distance to the left. After a refused
        // fixed point the distance is 0 and A is the start itself.
        A = CVector(p.Start().x - X * dir.x, p.Start().y - X * dir.y, A.z);
        if (position == 2) {
            A.x += -dir.y * X;
            A.y += dir.x * X;
        }
        Q = A;
    }
    if (approach) {
        CVector a = A;
        a.Transform(back);
        approach->MoveAbove(a.x, a.y);
    }
    Path_Set_Spindle(TECH_SPINDLE_CW, tool.cut_conditions.sens, path, nullptr, tool.cut_conditions.spindle.GetValue());

    double H = c.currentZ;
    int levelStart = startPass, walk = 1;
    CVector cur(0, 0, 0);
    for (int level = 0; level < c.levelCount; ++level) {
        const double Z = c.zLevels[static_cast<size_t>(level)];
        // H keeps the height the tool comes from, before currentZ takes the new level; the plunge
        // below needs both.
        H = c.currentZ;
        c.currentZ = Z;
        auto at = [Z](CVector p) { return CVector(p.x, p.y, Z); };
        CGrElemTree work;
        bool corner = run.corner;

        // The first pass, oriented by Q.
        int idx = levelStart;
        const Pass& first = run.passes[static_cast<size_t>(idx)];
        CVector q0 = Q;
        q0.z = 0.0;
        CSegment_type firstLine(first.Start(), first.End());
        bool reversed = false;
        // A start on the pass goes to the nearer end first, then cuts the full length: on a pass
        // from 0 to 100 with Q at 70, the tool runs 70 to 100, then 100 to 0.
        if (firstLine.IsPointOn(&q0, 1, GEOM_TOL))
            reversed = firstLine.GetParameter(&q0) >= 0.5;
        else if (cy.sens == 2)
            reversed = q0.Dist(first.End()) < q0.Dist(first.Start());
        CVector N = reversed ? first.End() : first.Start(), E = reversed ? first.Start() : first.End();
        const CVector Az = at(A), Qz = at(Q);
        if (Az.Dist2XY(Qz) >= GEOM_TOL2) {
            run.Feed(work, FEED_APPROACH);
            work.AddTail(new CSegment_type(Az, Qz));
        }
        run.Feed(work, FEED_WORK);
        if (Qz.Dist2XY(at(N)) >= GEOM_TOL2)
            work.AddTail(new CSegment_type(Qz, at(N)));
        run.Add(work, at(N), at(E));
        CVector P = at(E), S = at(N);
        bool firstReversed = reversed;
        for (int i = 1; i < n; ++i) {
            const int nextIdx = idx + walk;
            const bool wrap = nextIdx < 0 || nextIdx >= n;
            // Wraps round so that a start in the middle still covers each pass once: with 5 passes
            // from index 2 the order is 2, 3, 4, 0, 1.
            idx = (nextIdx + n) % n;
            const Pass& p = run.passes[static_cast<size_t>(idx)];
            bool rev = false;
            // Alternates from the direction of the level's first pass: if that ran forwards, the
            // odd ones run backwards.
            if (cy.sens == 2)
                rev = (i % 2 == 1) != firstReversed;
            N = at(rev ? p.End() : p.Start());
            E = at(rev ? p.Start() : p.End());
            // Through the outer corner a link stays outside the material (rapid with a positive
            // side allowance); one that comes nearer the contours than the passes keep (a leg
            // across a round end, into a concavity) is cut at the work feed.
            const bool cornerLink = !wrap && (cy.sens == 2 || (corner && i == n - 1));
            if (run.positiveAllowance && !cornerLink)
                run.Feed(work, FEED_RAPID);
            if (cornerLink) {
                CGrElemTree link;
                if (cy.sens == 2) {
                    run.CornerLink(link, S, P, N);
                } else {
                    const CVector K(P.x, N.y, P.z);
                    run.LegY(link, P, K, P.x > N.x ? 1.0 : -1.0);
                    run.Add(link, K, N);
                }
                if (run.positiveAllowance)
                    run.Feed(work, run.KeepsOff(link, D / 2.0 + c.sideAllowance) ? FEED_RAPID : FEED_WORK);
                // The elements move from link to work, and their ownership with them.
                while (!link.IsEmpty())
                    work.AddTail(link.RemoveHead());
            } else if (wrap) {
                // Jumping from one edge of the area to the other goes up, over and down. Without a
                // positive side allowance the descent is made at the plunge feed.
                run.Feed(work, FEED_RAPID);
                const double up = run.approachZ;
                CVector top(P.x, P.y, up);
                if (std::fabs(P.z - up) >= GEOM_TOL)
                    work.AddTail(new CSegment_type(P, top));
                const CVector over(N.x, N.y, up);
                run.Add(work, top, over);
                if (!run.positiveAllowance)
                    run.Feed(work, FEED_PLUNGE);
                run.Add(work, over, N);
                if (!run.positiveAllowance)
                    run.Feed(work, FEED_WORK);
                // After a wrap the level's final pass is no longer the turned one, so the corner
                // link must not be applied to it.
                corner = false;
            } else {
                const double ref = std::max(P.z, H);
                Path_Link(&ref, c, work, nullptr, P, N, -1.0);
            }
            // To and fro without a positive allowance needs no record: its corner links stay at
            // the work feed, and a wrap has restored it.
            if (run.positiveAllowance || cy.sens != 2)
                run.Feed(work, FEED_WORK);
            run.Add(work, N, E);
            S = N;
            P = E;
        }

        // The entry, then the level's moves.
        CGrElemTree entry;
        double from = H;
        Pass_Add_Plunge(from, work, entry, cy.plunge_type, cy.plunge_shape, tool, Az, 0.0, cy.plunge_value,
                        cy.ramp_angle, cy.plunge_length, Z, c.feeds[FEED_PLUNGE], c.feeds[FEED_APPROACH]);
        // The entry is built once the level's moves exist, yet goes into the path ahead of them.
        while (!entry.IsEmpty())
            path.AddTail(entry.RemoveHead());
        // Makes the return after the first level stay at that level's height instead of climbing
        // to the approach height; after later levels it goes to the height of the level before.
        if (level == 0)
            H = Z;
        Pass_Append_Modulated(c, path, work, level, 0);
        cur = P;

        if (level + 1 >= c.levelCount)
            break;
        // With a fixed point, A and Q stay unchanged, so each level plunges there and starts on
        // the same pass.
        if (position == 0) {
            const double ref = c.currentZ;
            Path_Link(&ref, c, path, nullptr, cur, CVector(A.x, A.y, H), -1.0);
            Chain_Last_End(&cur, &path);
        } else if (cy.sens == 2) {
            // To and fro, the next level starts where this one ended and walks the passes back: 0
            // to 3, then 3 to 0. E and N still hold the last pass cut, which gives the direction.
            CVector dir = E - N;
            dir.z = 0.0;
            dir.SetLength(1.0);
            const double X = plungeX;
            CVector next = position == 1 ? CVector(P.x + X * dir.x, P.y + X * dir.y, P.z)
                                         : CVector(P.x + dir.y * X, P.y - dir.x * X, P.z);
            if (position == 1 && next.Dist(P) > GEOM_TOL)
                path.AddTail(new CSegment_type(P, next));
            A = next;
            Q = next;
            walk = -walk;
            levelStart = idx;
            cur = next;
        } else {
            // One way, the tool returns in plan to the start of the path's first move, at the
            // current level, and the next level repeats the same order from there.
            CVector first0(0, 0, 0);
            if (Chain_First_Start(&first0, &path)) {
                first0.z = c.currentZ;
                if (first0.DistXY(cur) > GEOM_TOL) {
                    const double ref = c.currentZ;
                    Path_Link(&ref, c, path, nullptr, cur, first0, -1.0);
                }
                A = first0;
                Q = first0;
            }
            levelStart = startPass;
            walk = 1;
        }
    }

    // Back into the operation's frame.
    size_t i = 0;
    for (POSITION pos = path.GetHeadPosition(); pos; ++i) {
        CGraphicElem* e = path.GetNext(pos);
        // The records are passed through the rotation along with the moves, and each element is
        // reindexed because its position has changed.
        if (i >= pathMark) {
            e->Transform(back);
            path.ReindexElem(e);
        }
    }
    // The context receives the plunge point of the last level, which can differ from the first one
    // when cutting to and fro.
    c.approachPoint = A;
    c.approachPoint.Transform(back);
    return true;
}
