#include "milling/StrategySpiral.h"

#include <cmath>
#include <functional>
#include <optional>
#include <vector>

#include "contours/ChainContain.h"
#include "contours/ChainUtil.h"
#include "geometry/Segment_type.h"
#include "geometry/Tech_infos_type.h"
#include "milling/LoopChaining.h"
#include "milling/MillingDocument.h"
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

enum { SPIRAL = 0, SPIRAL_REVERSED = 1, PLUNGE_MILLING = 2 };

// Opened wall (the wall-opening command's draft code).
constexpr BYTE OPEN_WALL = 127;

// The middle of the longest run of opened-wall elements of the geometry, and the tangent
// there; false without such an element.
bool OpenSideMiddle(COneUsinage& op, CVector* point, CVector* tangent)
{
    if (!op.geometry || !op.draftTypes)
        return false;
    std::vector<CGeometrie*> elems;
    for (POSITION pos = op.geometry->GetHeadPosition(); pos;)
        elems.push_back(AsGeom(op.geometry->GetNext(pos)));
    auto open = [&](int i) {
        return i >= 0 && i < op.draftTypes->GetSize() && op.draftTypes->GetAt(i) == OPEN_WALL;
    };
    int bestFirst = -1, bestCount = 0;
    double bestLength = 0.0;
    for (int i = 0; i < static_cast<int>(elems.size());) {
        if (!open(i) || !elems[i]) {
            ++i;
            continue;
        }
        int j = i;
        double length = 0.0;
        while (j < static_cast<int>(elems.size()) && open(j) && elems[j]) {
            length += elems[j]->GetLength();
            ++j;
        }
        if (length > bestLength) {
            bestLength = length;
            bestFirst = i;
            bestCount = j - i;
        }
        i = j;
    }
    if (bestFirst < 0 || bestLength < GEOM_TOL)
        return false;
    const double half = bestLength / 2.0;
    double accumulated = 0.0;
    for (int k = bestFirst; k < bestFirst + bestCount; ++k) {
        CGeometrie& e = *elems[k];
        const double len = e.GetLength();
        accumulated += len;
        if (accumulated <= half || len < GEOM_TOL)
            continue;
        e.GetPointAt(1.0 - (accumulated - half) / len, point);
        e.GetTangentAt(point, tangent);
        return true;
    }
    return false;
}

// Every island of the cycle that is loaded at one level is loaded at every level (its top
// does not lie between the first and the last level).
bool SameIslandsAtEveryLevel(const CPathContext& c)
{
    if (!c.cycle || c.zLevels.empty())
        return true;
    const double top = c.zLevels.front(), bottom = c.zLevels.back();
    for (int group : c.cycle->island_groups) {
        COneUsinage* island = Milling_FindUsinageByGroup(group);
        double islandTop = 0.0;
        bool swept = false;
        if (!island || !Island_Top(*island, &islandTop, &swept) || swept)
            continue;
        if ((islandTop - top >= GEOM_TOL) != (islandTop - bottom >= GEOM_TOL))
            return false;
    }
    return true;
}

// The element lies along an element of the profile set (a loop), not between loops.
bool OnSomeLoop(COffsetSet& s, CGeometrie& g)
{
    CVector m(0, 0, 0);
    g.GetPointAt(0.5, &m);
    const CVector d(GEOM_TOL, GEOM_TOL, GEOM_UNSET);
    std::vector<CGraphicElem*> near;
    s.elements.Search(m - d, m + d, &near);
    for (CGraphicElem* e : near)
        if (CGeometrie* l = AsGeom(e))
            if (l->IsPointOnXY(&m, 1, GEOM_TOL))
                return true;
    return false;
}

// The loops still to be cut (named by some link list).
int LinkedLoops(COffsetSet& s)
{
    int n = 0;
    for (int L = s.sourceCount; L < s.profileCount; ++L)
        n += s.IsLinkedAnywhere(L) ? 1 : 0;
    return n;
}

// The number and the length of a group's contour elements: a call of the first level's
// subprogram stands for a later level's group only when they agree.
struct GroupShape {
    int count = 0;
    double length = 0.0;
    bool Same(const GroupShape& o) const
    {
        return count == o.count && std::fabs(length - o.length) < 0.001;
    }
};

GroupShape ShapeOf(const CGraphicElemList& path)
{
    GroupShape s;
    for (POSITION pos = path.GetHeadPosition(); pos;) {
        CGraphicElem* e = path.GetNext(pos);
        if (e->IsContourElement()) {
            ++s.count;
            s.length += AsGeom(e)->GetLength();
        }
    }
    return s;
}

// A feed record at the head of the group that repeats the feed in force at the end of the
// output goes.
void DropRepeatedFeed(CGrElemTree& work, const CGrElemTree& out)
{
    const CTech_infos_type* inForce = Path_Find_Feed_Back(out, nullptr);
    while (inForce && !work.IsEmpty() && work.GetHead()->GetType() == 5) {
        CTech_infos_type* t = static_cast<CTech_infos_type*>(work.GetHead());
        if (t->GetKind() != TECH_FEED || std::fabs(t->GetValue() - inForce->GetValue()) >= 0.001)
            break;
        delete work.RemoveHead();
    }
}

void AddRecord(CGrElemTree& path, int kind, double value)
{
    path.AddTail(new CTech_infos_type(static_cast<signed char>(kind), value));
}

// The cutting direction of the loops (step 4 of the levels).
void OrientLoops(CPathContext& c, int strategy)
{
    COffsetSet& s = c.profileSet;
    const int S = c.cycle->sens;
    const bool T0 = c.tool->cut_conditions.sens == 0;
    const signed char reference = s.orientation[0];
    if (strategy == SPIRAL_REVERSED) {
        if ((S != 1) != T0)
            s.ReverseGenerated();
        return;
    }
    const bool outerToo = (S == 1) != T0;
    for (int i = s.sourceCount; i < s.profileCount; ++i) {
        const bool outer = s.orientation[i] == reference || s.pass[i] == 0;
        if (outerToo ? outer : (s.orientation[i] != reference && s.pass[i] != 0))
            s.ReverseProfile(i);
    }
}

// The whole group backwards, each element with its own feed; the lead-in block of its first
// move stays well formed.
void ReverseGroup(CGrElemTree& work)
{
    Path_Reverse(work);
    for (POSITION pos = work.GetHeadPosition(); pos;) {
        POSITION here = pos;
        CGraphicElem* e = work.GetNext(pos);
        if (e->GetType() != 5)
            continue;
        CTech_infos_type* t = static_cast<CTech_infos_type*>(e);
        const int kind = t->GetKind();
        if (kind != TECH_BLOCK_BEGIN && kind != TECH_BLOCK_END)
            continue;
        const int other = kind == TECH_BLOCK_BEGIN ? TECH_BLOCK_END : TECH_BLOCK_BEGIN;
        work.SetAt(here, new CTech_infos_type(static_cast<signed char>(other), t->GetValue()));
        delete t;
    }
}

// A point the tool centre may take: inside the first loops along the wall and outside those
// along the islands.
bool InsideFirstLoops(COffsetSet& s, const CVector& p)
{
    bool inside = false, any = false;
    for (int i = s.sourceCount; i < s.profileCount; ++i) {
        if (s.pass[i] != 0 || s.count[i] == 0)
            continue;
        any = true;
        const bool in = Chain_Run_Contains_Point(s.elements, s.start[i], s.count[i], p);
        if (s.orientation[i] == s.orientation[0])
            inside = inside || in;
        else if (in)
            return false;
    }
    return any && inside;
}

// The retract point: sideways by the retract distance from the last move, to its right, or to
// its left when the right would leave the area the tool may take.
CVector RetractPoint(CPathContext& c, const CGrElemTree& path, const CVector& current)
{
    const CCycles_fraisage& cy = *c.cycle;
    if (cy.retract_position != 1 || std::fabs(cy.retract_x) < GEOM_TOL)
        return current;
    CGraphicElem* last = nullptr;
    if (!Path_Last_Elem(&last, nullptr, path))
        return current;
    CVector t(0, 0, 0), p = current;
    AsGeom(last)->GetTangentAt(&p, &t);
    CVector right(t.y, -t.x, 0.0);
    right.SetLength(cy.retract_x);
    const CVector a = current + right, b = current - right;
    if (InsideFirstLoops(c.profileSet, a) || !InsideFirstLoops(c.profileSet, b))
        return a;
    return b;
}

// Whether the straight way from a to b (either may lie on the first loops) keeps inside the
// first loops (points every 0.02).
bool WayInsideFirstLoops(COffsetSet& s, const CVector& a, const CVector& b)
{
    const double len = a.DistXY(b);
    if (len < GEOM_TOL)
        return true;
    const int n = std::max(16, static_cast<int>(std::ceil(len / 0.02)));
    for (int i = 1; i < n; ++i) {
        const CVector q = a + (b - a) * (static_cast<double>(i) / n);
        if (!InsideFirstLoops(s, CVector(q.x, q.y, a.z)))
            return false;
    }
    return true;
}

// The context's link rule for the time of a strategy, put back afterwards.
struct LinkRule {
    CPathContext& c;
    std::function<bool(const CVector&, const CVector&)> before;
    bool restore = true;
    explicit LinkRule(CPathContext& context) : c(context), before(context.linkLeavesCleared) {}
    ~LinkRule()
    {
        if (restore)
            c.linkLeavesCleared = before;
    }
};

struct SpiralRun {
    CPathContext& c;
    CGrElemTree& out;
    const CApproachMoves* approach;
    int strategy;
    bool subprograms;
    bool firstGroup = true;  // no group was cut yet
    int groupsCut = 0;
    CVector cur;             // where the tool stands
    std::vector<GroupShape> firstLevelGroups;
    CToolRoom room;          // where the tool centre may go at the level

    SpiralRun(CPathContext& context, CGrElemTree& path, const CApproachMoves* moves, CVector at)
        : c(context), out(path), approach(moves), strategy(context.cycle->strategy),
          subprograms(false), cur(at)
    {
    }

    double Speed() const { return c.tool->cut_conditions.spindle.GetValue(); }

    // The approach point of a group: the first contour point of every further group, the
    // group's start with the automatic plunge position.
    void GroupApproach(CGrElemTree& work, int group, int plungePosition)
    {
        CVector first(0, 0, 0);
        if ((group > 0 || plungePosition == 1) && Chain_First_Start(&first, &work)) {
            c.approachPoint.x = first.x;
            c.approachPoint.y = first.y;
        }
    }

    // The first group of all, with the automatic plunge position: the opening goes above it.
    bool OpensHere(int plungePosition) const
    {
        return firstGroup && plungePosition == 1 && approach && !approach->moves.empty();
    }

    // Escargot and Escargot Sens Inverse: one group.
    void CutGroup(CGrElemTree& work, int level, int group, double& upper, double Z,
                  int plungePosition)
    {
        CCycles_fraisage& cy = *c.cycle;
        Path_Set_Spindle(TECH_SPINDLE_CW, c.tool->cut_conditions.sens, out, nullptr, Speed());
        if (strategy == SPIRAL_REVERSED)
            ReverseGroup(work);
        GroupApproach(work, group, plungePosition);
        CVector first(0, 0, 0);
        if (strategy == SPIRAL_REVERSED && plungePosition != 1 && Chain_First_Start(&first, &work)
            && first.DistXY(c.approachPoint) > GEOM_TOL) {
            // From the fixed point straight out to the wall's loop: where that way crosses an
            // island, the tool goes down on the loop instead.
            CSegment_type way(CVector(c.approachPoint.x, c.approachPoint.y, first.z), first);
            if (!room.HoldsMove(way)) {
                Plunge_Point_Refused(c, CVector(c.approachPoint.x, c.approachPoint.y, first.z), 2);
                c.approachPoint.x = first.x;
                c.approachPoint.y = first.y;
            }
        }
        if (strategy == SPIRAL_REVERSED && plungePosition != 1 && Chain_First_Start(&first, &work)
            && first.DistXY(c.approachPoint) > GEOM_TOL) {
            work.AddHead(new CSegment_type(CVector(c.approachPoint.x, c.approachPoint.y, first.z), first));
            Path_Set_Feed(work, TRUE, work.GetHeadPosition(), c.feeds[FEED_STEPOVER]);
        }
        ReachApproach(OpensHere(plungePosition), upper);

        CGrElemTree entry;
        const CVector P(c.approachPoint.x, c.approachPoint.y, Z);
        Pass_Add_Plunge_In_Room(room, upper, work, entry, cy.plunge_type, cy.plunge_shape, *c.tool, P, 0.0,
                                cy.plunge_value, cy.ramp_angle, cy.plunge_length, Z, c.feeds[FEED_PLUNGE],
                                c.feeds[FEED_APPROACH]);
        while (!entry.IsEmpty())
            out.AddTail(entry.RemoveHead());
        cur = P;
        Spiral_Plunge_At_Point(c, approach, &firstGroup, &cur, upper, Z, out);
        firstGroup = false;

        // Subprograms: the first level's group is written once, later levels call it.
        bool bracket = false;
        if (subprograms) {
            const GroupShape shape = ShapeOf(work);
            if (level == 0) {
                firstLevelGroups.push_back(shape);
                AddRecord(out, TECH_SUB_BEGIN, group);
                bracket = true;
            } else if (group < static_cast<int>(firstLevelGroups.size())
                       && firstLevelGroups[static_cast<size_t>(group)].Same(shape)) {
                AddRecord(out, TECH_SUB_CALL, group);
                bracket = true;
            }
        }
        Path_Set_Feed(out, FALSE, nullptr, c.feeds[FEED_WORK]);
        DropRepeatedFeed(work, out);
        Pass_Append_Modulated(c, out, work, group, 0);
        Chain_Last_End(&cur, &out);
        if (bracket)
            AddRecord(out, TECH_SUB_END, group);
        ++groupsCut;
        Retract(false);
    }

    // Treflage: plunges spaced along the group's path, walked above the level at upper.
    void PlungeGroup(CGrElemTree& work, int level, int group, double upper, double Z,
                     int plungePosition, bool& levelSubprogram)
    {
        Path_Set_Spindle(TECH_SPINDLE_CW, c.tool->cut_conditions.sens, out, nullptr, Speed());
        GroupApproach(work, group, plungePosition);
        if (OpensHere(plungePosition))
            cur = CVector(c.approachPoint.x, c.approachPoint.y, cur.z);
        Spiral_Plunge_At_Point(c, approach, &firstGroup, &cur, upper, upper, out);
        firstGroup = false;
        const double inc = c.cycle->inc_plunge;
        const int subNumber = c.levelCount + level;
        double accumulated = 0.0;
        // The group's path is walked above the level; a loop's first element after a move
        // between loops takes a plunge at its start, and every inc along the loop another.
        bool loopStart = true, first = true;
        CVector loopEntry(0, 0, 0);
        while (!work.IsEmpty()) {
            CGraphicElem* e = work.RemoveHead();
            if (!e->IsContourElement()) {
                if (e->GetType() == 5 && static_cast<CTech_infos_type*>(e)->GetKind() == TECH_FEED)
                    delete e;
                else
                    out.AddTail(e);
                continue;
            }
            CGeometrie* g = AsGeom(e);
            g->SetZ(upper);
            if (!OnSomeLoop(c.profileSet, *g)) {
                // The group's first plunge is at the start of its path in any case.
                if (first)
                    Plunge(Elem_StartPoint(*g), upper, Z, subNumber, levelSubprogram);
                first = false;
                // A link longer than the side step may cross an island or the cusps left at
                // the walk's height: it goes by a transition, as the jumps do.
                if (g->GetLength() > c.sideStep + GEOM_TOL && cur.DistXY(Elem_StartPoint(*g)) < GEOM_TOL) {
                    const CVector end = Elem_EndPoint(*g);
                    delete g;
                    Jump(end);
                } else {
                    Walk(g);
                }
                loopStart = true;
                continue;
            }
            first = false;
            const double len = g->GetLength();
            std::vector<CVector> plunges;
            for (double walked = 0.0;;) {
                const double need = loopStart ? 0.0 : inc - accumulated;
                if (walked + need > len + 1e-9 || (len < GEOM_TOL && !loopStart)) {
                    accumulated += len - walked;
                    break;
                }
                walked += need;
                CVector P(0, 0, 0);
                g->GetPointAt(len > 0.0 ? walked / len : 0.0, &P);
                // Round a loop back to where it was entered: plunged there already.
                if (loopStart)
                    loopEntry = P;
                else if (P.DistXY(loopEntry) < GEOM_TOL) {
                    accumulated = 0.0;
                    continue;
                }
                plunges.push_back(P);
                loopStart = false;
                accumulated = 0.0;
            }
            for (const CVector& P : plunges) {
                if (g && Elem_StartPoint(*g).Dist(P) > GEOM_TOL) {
                    CGeometrie* rest = g->SplitAtPoint(&P, GEOM_TOL);
                    Walk(g);
                    g = rest;
                }
                Plunge(P, upper, Z, subNumber, levelSubprogram);
            }
            if (g)
                Walk(g);
        }
        Retract(true);
    }

    // From where the tool stands to b at the walk's height: a neighbour within the side step
    // straight across, a farther point over the islands and the cusps by a transition.
    void Jump(const CVector& b)
    {
        if (cur.DistXY(b) > c.sideStep + GEOM_TOL) {
            Path_Link(nullptr, c, out, nullptr, cur, b, -1.0);
        } else {
            Path_Set_Feed(out, FALSE, nullptr, c.feeds[FEED_STEPOVER]);
            out.AddTail(new CSegment_type(cur, b));
        }
        cur = b;
    }

    // A move at the height of the walk, from where the tool stands.
    void Walk(CGeometrie* g)
    {
        if (g->GetLength() < GEOM_TOL) {
            delete g;
            return;
        }
        if (cur.DistXY(Elem_StartPoint(*g)) > GEOM_TOL)
            Jump(Elem_StartPoint(*g));
        Path_Set_Feed(out, FALSE, nullptr, c.feeds[FEED_STEPOVER]);
        out.AddTail(g);
        cur = Elem_EndPoint(*g);
    }

    void Plunge(const CVector& P, double upper, double Z, int subNumber, bool& levelSubprogram)
    {
        if (cur.DistXY(P) > GEOM_TOL)
            Jump(CVector(P.x, P.y, cur.z));
        // Down to the walk's height first, so that every plunge of the level is the same
        // (the subprogram that the level's calls repeat).
        if (cur.z > upper + GEOM_TOL) {
            Path_Set_Feed(out, FALSE, nullptr, c.feeds[FEED_PLUNGE]);
            out.AddTail(new CSegment_type(CVector(P.x, P.y, cur.z), CVector(P.x, P.y, upper)));
            cur.z = upper;
        }
        const double from = cur.z;
        bool bracket = false;
        if (subprograms) {
            AddRecord(out, levelSubprogram ? TECH_SUB_CALL : TECH_SUB_BEGIN, subNumber);
            levelSubprogram = true;
            bracket = true;
        }
        Path_Set_Feed(out, FALSE, nullptr, c.feeds[FEED_PLUNGE]);
        out.AddTail(new CSegment_type(CVector(P.x, P.y, from), CVector(P.x, P.y, Z)));
        Path_Set_Feed(out, FALSE, nullptr, c.feeds[FEED_RISE]);
        out.AddTail(new CSegment_type(CVector(P.x, P.y, Z), CVector(P.x, P.y, upper)));
        if (bracket)
            AddRecord(out, TECH_SUB_END, subNumber);
        cur = CVector(P.x, P.y, upper);
        ++groupsCut;
    }

    // The tool goes from where it stands to above the group's approach point at the height
    // the entry starts from (the first group with the automatic plunge position moves the
    // opening there instead).
    void ReachApproach(bool opening, double upper)
    {
        const CVector target(c.approachPoint.x, c.approachPoint.y, upper);
        if (opening) {
            cur = target;
            return;
        }
        if (cur.DistXY(target) > GEOM_TOL)
            Path_Link(nullptr, c, out, nullptr, cur, target, -1.0);
        else if (std::fabs(cur.z - target.z) > GEOM_TOL)
            out.AddTail(new CSegment_type(cur, target));
        cur = target;
    }

    void Retract(bool straight)
    {
        const CVector r = RetractPoint(c, out, cur);
        c.retractPoint = r;
        if (r.Dist2XY(cur) < GEOM_TOL2)
            return;
        if (!straight)
            Path_Set_Feed(out, FALSE, nullptr, c.feeds[FEED_RETRACT]);
        out.AddTail(new CSegment_type(cur, CVector(r.x, r.y, cur.z)));
        cur = CVector(r.x, r.y, cur.z);
    }
};

}  // namespace

void Spiral_Plunge_At_Point(CPathContext& c, const CApproachMoves* entry, bool* first,
                            CVector* current, double upperZ, double lowerZ, CGrElemTree& path)
{
    if (!c.cycle || c.cycle->plunge_position != 1 || !first || !current)
        return;
    CVector& A = c.approachPoint;
    if (!*first) {
        if (current->Dist2XY(A) >= GEOM_TOL2) {
            if (c.cycle->strategy == PLUNGE_MILLING) {
                const CVector to(A.x, A.y, current->z);
                Path_Link(nullptr, c, path, nullptr, *current, to, -1.0);
                *current = to;
            } else {
                A.z = lowerZ;
                Path_Link(nullptr, c, path, nullptr, *current, A, -1.0);
                *current = A;
            }
        }
    } else {
        if (entry)
            entry->MoveAbove(A.x, A.y);
        if (std::fabs(upperZ - lowerZ) > GEOM_TOL) {
            Path_Set_Feed(path, FALSE, nullptr, c.feeds[FEED_PLUNGE]);
            path.AddTail(new CSegment_type(CVector(A.x, A.y, upperZ), CVector(A.x, A.y, lowerZ)));
            *current = CVector(A.x, A.y, lowerZ);
        }
        *first = false;
    }
    if (c.cycle->retract_position == 3)
        c.retractPoint = c.approachPoint;
}

bool Strategy_Spiral(CPathContext& c, const CApproachMoves* approach, CGrElemTree& path,
                     BYTE openSide, BYTE drafted, CVector current)
{
    if (!c.tool || !c.cycle || !c.operation)
        return false;
    CCycles_fraisage& cy = *c.cycle;
    const int strategy = cy.strategy;
    // A step of nothing, or a negative one, would never end or cut outwards.
    if (c.sideStep < GEOM_TOL)
        return false;
    if (strategy == PLUNGE_MILLING && cy.inc_plunge < GEOM_TOL)
        return false;
    // Plunge milling leaves cusps between its plunges at every level. The spirals' links at
    // the level stay inside the first loops (from the end of a wall's loop to the next
    // level's start beside a star's notch the straight way cut the loop's rounding arc:
    // 0.26 mm into the wall); those that would leave them go over the material.
    LinkRule rule(c);
    if (strategy == PLUNGE_MILLING) {
        c.levelsClearWhole = false;
        c.linkLeavesCleared = [](const CVector&, const CVector&) { return true; };
        rule.restore = false;
    } else {
        c.linkLeavesCleared = [&c](const CVector& a, const CVector& b) {
            return !WayInsideFirstLoops(c.profileSet, a, b);
        };
    }
    c.currentZ = c.approachPoint.z;
    const double startZ = c.approachPoint.z;
    int plungePosition = cy.plunge_position;
    const CTool& tool = *c.tool;

    // The plunge beside the middle of the longest opened wall.
    const bool openSidePlunge = openSide && cy.plunge_position == 1;
    if (openSidePlunge) {
        CVector P(0, 0, 0), t(0, 0, 0);
        if (OpenSideMiddle(*c.operation, &P, &t)) {
            CVector side(-t.y, t.x, 0.0);
            side.SetLength(cy.plunge_x);
            c.approachPoint.x = P.x + side.x;
            c.approachPoint.y = P.y + side.y;
            if (approach)
                approach->MoveAbove(c.approachPoint.x, c.approachPoint.y);
        }
        plungePosition = 0;
    }

    const double D = tool.GetDiameter(), R = tool.GetCornerRadius();
    Build_Island_Profiles(c, 0, D, R, c.sideAllowance, cy.depth_offset);
    const CVector fixedPoint = c.approachPoint;

    SpiralRun run(c, path, approach, current);
    run.subprograms = !Path_HasSweptProfile(c.operation) && !openSide && !drafted
        && c.levelCount > 1 && tool.Family == TOOL_FAMILY_MILL && (tool.type == 0 || tool.type == 1)
        && SameIslandsAtEveryLevel(c);
    if (openSide && cy.plunge_position == 1 && approach && !approach->moves.empty())
        run.cur = CVector(c.approachPoint.x, c.approachPoint.y, current.z);
    BYTE draftFlag = drafted;
    double upper = c.currentZ;
    for (int k = 0; k < c.levelCount; ++k) {
        const double Z = c.zLevels[static_cast<size_t>(k)];
        int islands = 0;
        Profiles_Load_With_Islands(c, &draftFlag, &islands, Z, 0.0, R, D);
        // A pocket wall drawn counter-clockwise would be offset outwards, without end; an
        // island drawn clockwise inwards, into it.
        if (cy.island_geometry != 1)
            Profiles_Orient_Pocket(c.profileSet);
        else if (c.profileSet.sourceCount > 0)
            Profile_Orient(c.profileSet, 0, 1);
        if (draftFlag && !drafted)
            run.subprograms = false;
        const double depthHere = c.topZ - Z;
        const double r = Tool_Effective_Diameter(tool, &depthHere) / 2.0;
        COffsetSet& set = c.profileSet;
        if (!set.OffsetGenerations(c.contourCount, 1, r, c.sideStep, c.sideAllowance,
                                   c.islandAllowance, PATH_NO_CORNER_LIMIT))
            continue;
        set.SmoothPasses(1);
        set.CleanCornerRests(1);
        OrientLoops(c, strategy);
        // Where the tool centre may go at the level: its radius and the allowances off the
        // wall and the islands standing there.
        run.room.Clear();
        run.room.AddSources(set, cy.island_geometry == 1 ? -1 : 1, r + c.sideAllowance, r + c.islandAllowance);
        // A fixed plunge point where the tool may not go down (in the part, on an island, in
        // material the level above left) gives way to the automatic position at this level
        // (a plunge position other than the automatic one reads the cycle's X, Y as a point).
        int levelPosition = plungePosition;
        if (plungePosition != 1 && !openSidePlunge) {
            // Each level starts at the fixed point again (the groups of the level before
            // moved the approach point onto their starts).
            c.approachPoint.x = fixedPoint.x;
            c.approachPoint.y = fixedPoint.y;
            const CVector A(c.approachPoint.x, c.approachPoint.y, Z);
            int why = -1;
            if (!run.room.Holds(A))
                why = 0;
            else if (k > 0 && !Path_Disc_Cleared(path, A, r, c.zLevels[static_cast<size_t>(k - 1)]))
                why = 1;
            if (why >= 0) {
                Plunge_Point_Refused(c, A, why);
                levelPosition = 1;
            }
        }
        // The loop chaining and the plunge at the point read the cycle's position.
        std::optional<CPlungePositionHold> hold;
        if (levelPosition != plungePosition)
            hold.emplace(c, levelPosition);
        upper = c.currentZ;
        c.currentZ = Z;
        int group = 0;
        bool levelSubprogram = false;
        const double levelUpper = upper;
        int startMode = levelPosition;
        // Rounds that take no loop off the links may come again for ever (a loop reached by
        // every round without being unlinked): the rounds end after two such rounds, and at
        // the latest after one round per loop.
        int idleRounds = 0, roundsLeft = set.profileCount - set.sourceCount + 2;
        bool firstRound = true;
        for (;;) {
            const int linkedBefore = LinkedLoops(set);
            CGrElemTreeList paths;
            // The later rounds take the loops still linked, not those walked already.
            Loops_Chain_Paths(startMode, c, paths, firstRound);
            firstRound = false;
            bool any = false;
            while (!paths.IsEmpty()) {
                CGrElemTree* work = paths.RemoveHead();
                if (!work->IsEmpty()) {
                    if (strategy == PLUNGE_MILLING)
                        run.PlungeGroup(*work, k, group, levelUpper, Z, levelPosition, levelSubprogram);
                    else
                        run.CutGroup(*work, k, group, upper, Z, levelPosition);
                    ++group;
                    any = true;
                }
                DeleteElems(work);
                delete work;
            }
            // The loops that no path reached are taken in further rounds, as long as a round
            // takes any: with the automatic plunge position as the cycle says, with a fixed
            // one from their own start (they would be left uncut).
            idleRounds = LinkedLoops(set) < linkedBefore ? 0 : idleRounds + 1;
            if (!any || !set.HasAnyLink() || idleRounds >= 2 || --roundsLeft <= 0)
                break;
            startMode = 1;
        }
        if (strategy == PLUNGE_MILLING)
            upper = levelUpper;
    }
    Delete_Island_Profiles(c);
    if (run.groupsCut == 0)
        return false;
    if (strategy == PLUNGE_MILLING)
        c.currentZ = upper;
    Path_Set_Feed(path, FALSE, nullptr, c.feeds[FEED_RISE]);
    if (std::fabs(run.cur.z - startZ) > GEOM_TOL)
        path.AddTail(new CSegment_type(run.cur, CVector(run.cur.x, run.cur.y, startZ)));
    if (CReferentiel* frame = c.operation->attributes.GetReferential()) {
        path.AddTail(new CTech_infos_type(TECH_MOVES_FRAME, frame));
        path.AddTail(new CTech_infos_type(TECH_FRAME_CLOSE, 0.0));
    }
    Path_Set_Spindle(TECH_SPINDLE_STOP, 1, path, nullptr, run.Speed());
    return true;
}
