#include "milling/StrategyIsland.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "contours/ChainContain.h"
#include "geometry/Segment_type.h"
#include "geometry/Tech_infos_type.h"
#include "milling/PassEntry.h"
#include "milling/PassOutput.h"
#include "milling/PathContext.h"
#include "milling/StrategyMessages.h"
#include "milling/PathLink.h"
#include "milling/PathList.h"
#include "milling/PathRecords.h"
#include "milling/ProfileLoading.h"
#include "milling/ToolRoom.h"
#include "operations/OneUsinage.h"
#include "tools/Cycles_fraisage.h"
#include "tools/Tool.h"

namespace {

// The first contour element of the list and its position.
CGeometrie* FirstContour(CGrElemTree& list, POSITION* at)
{
    for (POSITION pos = list.GetHeadPosition(); pos;) {
        POSITION here = pos;
        CGraphicElem* e = list.GetNext(pos);
        if (e->IsContourElement()) {
            if (at)
                *at = here;
            return static_cast<CGeometrie*>(e);
        }
    }
    return nullptr;
}

// The move keeps the tool clear of the loaded wall and islands (radius plus allowance).
bool ClearOfMaterial(CPathContext& c, CGeometrie& move, double r)
{
    COffsetSet& s = c.profileSet;
    for (int k = 0; k < s.sourceCount; ++k) {
        const double need = r + (k == 0 ? c.sideAllowance : c.islandAllowance) - GEOM_TOL;
        if (Chain_Min_Distance(s.count[k], nullptr, s.elements, move, s.start[k], nullptr) < need)
            return false;
    }
    return true;
}

// The point keeps the tool radius and the allowances from the wall (source profile 0) and the
// islands (the other source profiles), and lies inside the wall and outside every island.
bool Keeps_Clear(CPathContext& c, const CVector& p, double r)
{
    COffsetSet& set = c.profileSet;
    const CVector q(p.x, p.y, 0.0);
    for (int k = 0; k < set.sourceCount; ++k) {
        const double need = r + (k == 0 ? c.sideAllowance : c.islandAllowance) - GEOM_TOL;
        CGraphicElemList run;
        POSITION pos = set.elements.FindIndex(set.start[k]);
        for (int i = 0; i < set.count[k] && pos; ++i) {
            CGraphicElem* e = set.elements.GetNext(pos);
            if (!e->IsContourElement())
                continue;
            run.AddTail(e);
            CVector n(0, 0, 0);
            CVector flat = q;
            static_cast<CGeometrie*>(e)->NearestPoint(&flat, &n);
            if (n.DistXY(q) < need)
                return false;
        }
        if (!run.IsEmpty() && Chain_Contains_Point(run, q) != (k == 0))
            return false;
    }
    return true;
}

}  // namespace

bool Strategy_Island_Contour(CPathContext& c, const CApproachMoves* approach, CGrElemTree& path,
                             CVector current)
{
    if (!c.tool || !c.cycle || !c.operation)
        return true;
    CCycles_fraisage& cy = *c.cycle;
    const CTool& tool = *c.tool;
    c.levelsClearWhole = false;
    const double speed = tool.cut_conditions.spindle.GetValue();
    const double startZ = c.approachPoint.z;
    c.currentZ = startZ;
    const double D = tool.GetDiameter(), R = tool.GetCornerRadius();
    Build_Island_Profiles(c, 0, D, R, c.sideAllowance, cy.depth_offset);
    COffsetSet& set = c.profileSet;
    CVector cur = current;
    bool firstCut = true;
    // Transitions between loops and levels whose straight way comes nearer the walls or the
    // islands than the tool may go over them (from the end of an island's last loop to the
    // start of the next one the way ran through the island).
    struct RuleBack {
        CPathContext& c;
        std::function<bool(const CVector&, const CVector&)> before;
        ~RuleBack() { c.linkLeavesCleared = before; }
    } ruleBack{c, c.linkLeavesCleared};
    c.linkLeavesCleared = [&c, D](const CVector& a, const CVector& b) {
        // At the height of the walls and islands loaded (distances are measured in space).
        double z = a.z;
        CGeometrie* wall = c.profileSet.sourceCount > 0 ? AsGeom(c.profileSet.elements.GetHead()) : nullptr;
        if (wall)
            z = Elem_StartPoint(*wall).z;
        CSegment_type way(CVector(a.x, a.y, z), CVector(b.x, b.y, z));
        return !ClearOfMaterial(c, way, D / 2.0);
    };
    for (int k = 0; k < c.levelCount; ++k) {
        const double Z = c.zLevels[static_cast<size_t>(k)];
        BYTE draft = 0;
        int islands = 0;
        Profiles_Load_With_Islands(c, &draft, &islands, Z, 0.0, R, D);
        CGrElemTree work;
        if (set.BuildIslandLoops(c.contourCount, 1, 0, D / 2.0, c.sideStep, c.sideAllowance, c.islandAllowance)) {
            set.SmoothPasses(1);
            set.CleanCornerRests(1);
            if (cy.sens == 1)
                set.ReverseGenerated();
            CGrElemTreeList trees;
            set.BeginLoopWalk(c, trees, cy.strategy, cy.sens, 1);
            // Loops the walk did not reach (a closed loop round an island with no loop next
            // to it: the islands of a B, three islands apart) are walked from their own start,
            // each walk after the one before.
            for (int guard = set.profileCount; guard > 0 && !trees.IsEmpty(); --guard) {
                int next = -1;
                for (int L = set.sourceCount; L < set.profileCount && next < 0; ++L)
                    if (set.count[L] > 0 && set.IsLinkedAnywhere(L))
                        next = L;
                if (next < 0)
                    break;
                POSITION p = set.elements.FindIndex(set.start[next]);
                CGeometrie* e = p ? AsGeom(set.elements.GetAt(p)) : nullptr;
                if (!e)
                    break;
                CVector from = Elem_StartPoint(*e);
                trees.AddTail(new CGrElemTree);
                set.WalkLoops(c, trees, next, from, cy.sens, 1);
                if (set.IsLinkedAnywhere(next))
                    break;
            }
            CVector end(0, 0, 0);
            bool haveEnd = false;
            while (!trees.IsEmpty()) {
                CGrElemTree* t = trees.RemoveHead();
                CVector start(0, 0, 0);
                if (haveEnd && Chain_First_Start(&start, t) && start.DistXY(end) > GEOM_TOL) {
                    Path_Link(nullptr, c, work, nullptr, end, start, -1.0);
                    Path_Set_Feed(work, FALSE, nullptr, c.feeds[FEED_WORK]);
                }
                while (!t->IsEmpty())
                    work.AddTail(t->RemoveHead());
                delete t;
                haveEnd = Chain_Last_End(&end, &work) || haveEnd;
            }
        }
        POSITION headPos = nullptr;
        if (!FirstContour(work, &headPos)) {
            work.DeleteAll();
            continue;
        }
        Path_Set_Spindle(TECH_SPINDLE_CW, tool.cut_conditions.sens, path, nullptr, speed);
        // The walk began off its first loop: its move onto the loop (the moves in front of the
        // first loop's direction record) goes.
        if (c.passFlag) {
            for (POSITION pos = work.GetHeadPosition(); pos;) {
                POSITION here = pos;
                CGraphicElem* e = work.GetNext(pos);
                if (e->GetType() == 5 && static_cast<CTech_infos_type*>(e)->GetKind() == 22)
                    break;
                if (e->IsContourElement()) {
                    work.RemoveAt(here);
                    delete e;
                }
            }
        }
        CVector S(0, 0, 0);
        CGeometrie* first = FirstContour(work, nullptr);
        if (!first) {
            work.DeleteAll();
            continue;
        }
        S = Elem_StartPoint(*first);
        CVector& A = c.approachPoint;
        CVector plungeAt(A.x, A.y, Z);
        bool atFixedPoint = S.DistXY(A) <= GEOM_TOL;
        double plungeFrom = c.currentZ;
        if (cy.plunge_position != 1) {
            if (S.DistXY(A) > GEOM_TOL) {
                CSegment_type* across = new CSegment_type(CVector(A.x, A.y, Z), S);
                // Down at the fixed point only where the tool keeps off the walls on its way
                // to the loops and where the level above took the material off (the far
                // corners stay, by design).
                const bool clear = ClearOfMaterial(c, *across, D / 2.0);
                const bool above = k == 0 || Path_Disc_Cleared(path, CVector(A.x, A.y, Z), D / 2.0,
                                                               c.zLevels[static_cast<size_t>(k - 1)]);
                if (clear && above) {
                    atFixedPoint = true;
                    work.AddHead(across);
                    Path_Set_Feed(work, TRUE, work.GetHeadPosition(), c.feeds[FEED_PLUNGE]);
                } else {
                    // Straight at the level it would cut into an island or the wall: the
                    // tool goes over at the height it plunges from and plunges at S.
                    if (cy.plunge_position == 0)
                        Plunge_Point_Refused(c, CVector(A.x, A.y, Z), clear ? 1 : 0);
                    delete across;
                    const CVector at = firstCut ? CVector(A.x, A.y, c.currentZ) : cur;
                    if (at.z < startZ - GEOM_TOL) {
                        Path_Set_Feed(path, FALSE, nullptr, c.feeds[FEED_RISE]);
                        path.AddTail(new CSegment_type(at, CVector(at.x, at.y, startZ)));
                    }
                    const double from = std::max(at.z, startZ);
                    Path_Set_Feed(path, FALSE, nullptr, c.feeds[FEED_RAPID]);
                    path.AddTail(new CSegment_type(CVector(at.x, at.y, from), CVector(S.x, S.y, from)));
                    cur = CVector(S.x, S.y, from);
                    plungeFrom = from;
                    plungeAt = S;
                }
            }
        } else {
            // Beside the first loop's start, to the left of its direction.
            double dx = 1, dy = 0, dz = 0;
            first->GetStartDirection(dx, dy, dz);
            CVector side(-dy, dx, 0.0);
            side.SetLength(cy.plunge_x);
            A.x = S.x + side.x;
            A.y = S.y + side.y;
            // Where the left lies towards an island or the wall, nearer than the tool allows:
            // the right side, or the loop's start itself.
            const double r = tool.GetDiameter() / 2.0;
            if (!Keeps_Clear(c, A, r)) {
                const CVector right(S.x - side.x, S.y - side.y, A.z);
                A.x = Keeps_Clear(c, right, r) ? right.x : S.x;
                A.y = Keeps_Clear(c, right, r) ? right.y : S.y;
            }
            if (firstCut && approach && !approach->moves.empty()) {
                approach->MoveAbove(A.x, A.y);
                if (std::fabs(A.z - c.currentZ) > GEOM_TOL) {
                    Path_Set_Feed(path, FALSE, nullptr, c.feeds[FEED_PLUNGE]);
                    path.AddTail(new CSegment_type(CVector(A.x, A.y, A.z), CVector(A.x, A.y, c.currentZ)));
                }
            } else if (!firstCut && cur.DistXY(A) > GEOM_TOL) {
                // At the level where the straight way keeps off the islands and the wall, over
                // them elsewhere (it ran through an island between two levels).
                Path_Link(nullptr, c, path, nullptr, cur, CVector(A.x, A.y, cur.z), -1.0);
                cur = CVector(A.x, A.y, cur.z);
            }
            if (cy.retract_position == 3)
                c.retractPoint = A;
            if (S.DistXY(A) > GEOM_TOL)
                work.AddHead(new CSegment_type(CVector(A.x, A.y, Z), S));
        }
        double upper = plungeFrom;
        c.currentZ = Z;
        CGrElemTree entry;
        if (cy.plunge_position == 1)
            plungeAt = CVector(A.x, A.y, Z);
        CToolRoom room;
        room.AddSources(set, 1, D / 2.0 + c.sideAllowance, D / 2.0 + c.islandAllowance);
        Pass_Add_Plunge_In_Room(room, upper, work, entry, cy.plunge_type, cy.plunge_shape, tool, plungeAt, 0.0,
                                cy.plunge_value, cy.ramp_angle, cy.plunge_length, Z, c.feeds[FEED_PLUNGE],
                                c.feeds[FEED_APPROACH]);
        while (!entry.IsEmpty())
            path.AddTail(entry.RemoveHead());
        Path_Set_Feed(path, FALSE, nullptr, c.feeds[FEED_WORK]);
        Pass_Append_Modulated(c, path, work, k, 0);
        Chain_Last_End(&cur, &path);
        firstCut = false;
        if (k + 1 < c.levelCount && cur.DistXY(A) > GEOM_TOL && cy.plunge_position != 1 && atFixedPoint) {
            // Back above the fixed point at this level's height: the next level plunges there
            // from it when the point suits that level, else it goes over to its loops (a link
            // down to the next level at the point plunged into what this level left). The
            // straight way at the level goes over the islands and the material where it comes
            // nearer them than the tool may.
            const CVector to(A.x, A.y, Z);
            Path_Link(nullptr, c, path, nullptr, cur, to, -1.0);
            Path_Set_Feed(path, FALSE, nullptr, c.feeds[FEED_WORK]);
            Chain_Last_End(&cur, &path);
        }
    }
    // The retract point beside the last move, to its right.
    const bool retractHere = cy.retract_position == 1 && std::fabs(cy.retract_x) < GEOM_TOL;
    if (!firstCut && cy.retract_position == 1) {
        c.retractPoint = cur;
        if (!retractHere) {
            CGraphicElem* last = nullptr;
            if (Path_Last_Elem(&last, nullptr, path)) {
                CVector t(0, 0, 0), p = cur;
                static_cast<CGeometrie*>(last)->GetTangentAt(&p, &t);
                CVector right(t.y, -t.x, 0.0);
                right.SetLength(cy.retract_x);
                c.retractPoint = CVector(cur.x + right.x, cur.y + right.y, cur.z);
            }
        }
        if (c.retractPoint.DistXY(cur) > GEOM_TOL) {
            path.AddTail(new CSegment_type(cur, c.retractPoint));
            cur = c.retractPoint;
        }
    }
    Delete_Island_Profiles(c);
    if (!retractHere)
        Path_Set_Feed(path, FALSE, nullptr, c.feeds[FEED_RAPID]);
    if (!firstCut && std::fabs(cur.z - startZ) > GEOM_TOL)
        path.AddTail(new CSegment_type(cur, CVector(cur.x, cur.y, startZ)));
    if (CReferentiel* frame = c.operation->attributes.GetReferential()) {
        path.AddTail(new CTech_infos_type(TECH_MOVES_FRAME, frame));
        path.AddTail(new CTech_infos_type(TECH_FRAME_CLOSE, 0.0));
    }
    Path_Set_Spindle(TECH_SPINDLE_STOP, 1, path, nullptr, speed);
    return true;
}
