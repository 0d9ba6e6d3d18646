/*
 * Solves the sketch in stages that share the equation table, the parameters held in SK and two
 * partitions. SketchSolve builds the equations, marks the unknowns, substitutes equal parameters,
 * has the rank checked, and hands the rest to a recursion that takes out one square subsystem at a
 * time and solves it by Newton iteration. A successful solve leaves its partition behind, and the
 * next solve tries those groups before searching for new ones. The order matters: substitution
 * needs fresh known marks, and a subsystem can treat as constants only what earlier ones have
 * settled. Conflict listing and drag propagation use the same known marks and overwrite them.
 */
#include "Quillo/solve.h"

#include <cstring>
#include <vector>

#include "Quillo/layers.h"
#include "Quillo/tempheap.h"
#include "Quillo/trace.h"
#include "base/timeutil.h"

namespace {

// Two fixed buffers behind rememberedPartition and newPartition. A successful solve swaps the
// pointers instead of copying, and a failed one leaves the remembered groups as they were.
SketchPartition g_PartitionA, g_PartitionB;
SketchSolveHost* g_Host = nullptr;
// Keeps the pointer and not a copy, so a text given to Status has to outlive it; the ones passed
// in this file are constants.
const char* g_LastStatus = "";
int g_LastDof = 0;
DWORD g_SolveStart = 0;
bool g_WaitShown = false;
int g_SubstituteTwice = 0, g_SubstituteMissing = 0;

void Status(const char* text)
{
    g_LastStatus = text;
    if (g_Host)
        g_Host->SetStatusText(text);
}

int EquationsIn(int s)
{
    int n = 0;
    for (int i = 0; i < equations.count; ++i)
        n += equations.eq[i].subsystem == s;
    return n;
}

// An unknown counts once however many equations mention it, since mentions is a tally and the test
// asks only for at least one. Two equations on x and one on y give 2, not 3.
int MentionedUnknowns()
{
    int n = 0;
    for (int i = 0; i < SK->paramCount; ++i)
        n += !SK->params[i].known && SK->params[i].mentions >= 1;
    return n;
}

void ClearMentions()
{
    for (int i = 0; i < SK->paramCount; ++i)
        SK->params[i].mentions = 0;
}

// Assign and Unassign have to stay mirrors of each other: one adds the mentions that the other
// takes away. The backtracking search relies on this to return to its earlier tallies without
// clearing them.
void Assign(int i, int s)
{
    equations.eq[i].subsystem = s;
    ExprCountMentions(ExprFoldKnown(equations.eq[i].expression), +1);
}

void Unassign(int i)
{
    ExprCountMentions(ExprFoldKnown(equations.eq[i].expression), -1);
    equations.eq[i].subsystem = -1;
}

bool g_PartitionFull = false;

}  // namespace

SketchPartition* rememberedPartition = &g_PartitionA;
SketchPartition* newPartition = &g_PartitionB;
int solveMode = SOLVE_AUTO;

const char* const kStatusInconsistent = " Contraintes Inconsistantes.";
const char* const kStatusWellConstrained = " Systeme parfaitement contraint.";
const char* const kStatusUnderConstrained = " Systeme sous-contraint.";
// The hex escape stops at the s because that is not a hexadecimal digit; a letter from a to f in
// its place would be read as part of the escape.
const char* const kStatusImpossible = " R\xe9solution impossible.";
const char* const kStatusTooLarge = " Esquisse trop grande pour le solveur.";

// Leaves the manual mode alone, so a slow solve cannot turn it into the suspended one.
void SuspendAutoSolve()
{
    if (solveMode == SOLVE_AUTO)
        solveMode = SOLVE_SUSPENDED;
}

void SetSketchSolveHost(SketchSolveHost* host)
{
    g_Host = host;
}

int SketchLastDof()
{
    return g_LastDof;
}

const char* SketchLastStatus()
{
    return g_LastStatus;
}

const char* ConstraintKindListName(const SketchConstraint& c)
{
    switch (c.kind) {
    case CONSTRAINT_PT_PT_DISTANCE: return "distance";
    case CONSTRAINT_POINTS_COINCIDENT: return "coincide";
    case CONSTRAINT_PT_LINE_DISTANCE: return "distance";
    case CONSTRAINT_LINE_LINE_DISTANCE: return "distance";
    case CONSTRAINT_POINT_ON_LINE: return "sur la ligne";
    case CONSTRAINT_RADIUS: return "rayon";
    case CONSTRAINT_LINE_LINE_ANGLE: return "angle";
    case CONSTRAINT_AT_MIDPOINT: return "au milieu";
    case CONSTRAINT_EQUAL_LENGTH: return "longueurs egales";
    case CONSTRAINT_EQUAL_RADIUS: return "Rayons egaux";
    case CONSTRAINT_ON_CIRCLE: return "sur le cercle";
    // The parallel kind also carries tangency: with either point set it is listed as a tangent,
    // with neither as parallel.
    case CONSTRAINT_PARALLEL: return c.pointA == 0 && c.pointB == 0 ? "parallele" : "Tangence";
    case CONSTRAINT_PERPENDICULAR: return "perpendiculaire";
    case CONSTRAINT_SYMMETRIC: return "symmetrique";
    case CONSTRAINT_HORIZONTAL: return "horizont";
    case CONSTRAINT_VERTICAL: return "vertical";
    case CONSTRAINT_FORCE_PARAM: return "drag h/v";
    case CONSTRAINT_FORCE_ANGLE: return "drag rot";
    case CONSTRAINT_SCALE_MM: return "echelle mm";
    case CONSTRAINT_SCALE_INCH: return "echelle pouces";
    default: return "???";
    }
}

void SketchBuildEquations()
{
    SketchBuildEquationsExcept(0);
}

// Redundant marks are worked out afresh at each call, so marks set from outside last only until
// the next build. The excluded constraint still takes part in that marking; only its own equations
// are left out.
void SketchBuildEquationsExcept(uint32_t excluded)
{
    for (int i = 0; i < SK->constraintCount; ++i)
        SK->constraints[i].flags &= ~CONSTRAINT_REDUNDANT;
    for (int i = 0; i < SK->constraintCount; ++i) {
        SketchConstraint& c = SK->constraints[i];
        if (c.flags & CONSTRAINT_REDUNDANT)
            continue;
        if (c.kind == CONSTRAINT_PARALLEL && (c.flags & CONSTRAINT_TOGETHER)) {
            bool sideA = false, sideB = false;
            for (int j = 0; j < SK->constraintCount; ++j) {
                if (j == i)
                    continue;
                const SketchConstraint& o = SK->constraints[j];
                // Counts only a horizontal or vertical constraint given by two points of one
                // entity. Between points of two different entities it says nothing about the
                // direction of either line.
                if ((o.kind == CONSTRAINT_HORIZONTAL || o.kind == CONSTRAINT_VERTICAL) && !o.lineA && o.pointA &&
                    EntityOf(o.pointA) == EntityOf(o.pointB)) {
                    hEntity e = EntityOf(o.pointA);
                    sideA |= e == c.entityA;
                    sideB |= e == c.entityB;
                }
                if (o.kind == CONSTRAINT_PARALLEL &&
                    ((o.entityA == c.entityA && o.entityB == c.entityB) ||
                     (o.entityA == c.entityB && o.entityB == c.entityA)))
                    c.flags |= CONSTRAINT_REDUNDANT;
            }
            if (sideA && sideB)
                c.flags |= CONSTRAINT_REDUNDANT;
        }
        if (c.kind == CONSTRAINT_AT_MIDPOINT)
            for (int j = 0; j < SK->constraintCount; ++j) {
                const SketchConstraint& o = SK->constraints[j];
                if (j != i && o.kind == CONSTRAINT_POINT_ON_LINE && o.pointA == c.pointA && o.entityB == c.entityA)
                    c.flags |= CONSTRAINT_REDUNDANT;
            }
    }
    SketchRebuildParams();
    // The table starts empty at each build, and overflow is cleared with it. Callers read overflow
    // after the build to learn whether the equations fitted.
    equations.count = 0;
    equations.overflow = false;
    for (int i = 0; i < SK->constraintCount; ++i)
        if (!(SK->constraints[i].flags & CONSTRAINT_REDUNDANT) && (excluded == 0 || SK->constraints[i].id != excluded))
            BuildConstraintEquations(SK->constraints[i]);
    // These equations belong to the entities and not to a constraint, so they are present
    // whichever constraint is excluded.
    for (int i = 0; i < SK->entityCount; ++i)
        BuildArcEquation(SK->entities[i]);
    // A negative number marks an equation as open, which is what the search, the remembered groups
    // and the fallback look for.
    for (int i = 0; i < equations.count; ++i)
        equations.eq[i].subsystem = -1;
}

// Call this once per solve: it moves the assumed markers to previousAssumed and clears them, so a
// second call in a row would overwrite the previous set with zeros.
void SketchMarkUnknowns()
{
    for (int i = 0; i < SK->paramCount; ++i) {
        SketchParam& p = SK->params[i];
        p.known = EntityOf(p.id) == REFERENCE_ENTITY ? 1 : 0;
        p.previousAssumed = p.assumed;
        p.assumed = 0;
        p.substitute = 0;
    }
}

// An equation that only says two parameters are equal is not left to Newton. One parameter, a, is
// replaced by the other, b, in all equations and counted as known, and the equation is marked
// eliminated. One unknown and one equation go together, so the balance between them is kept.
void SketchSubstituteEqualities()
{
    for (int i = 0; i < equations.count; ++i) {
        hParam a, b;
        // Earlier substitutions can turn both sides into the same parameter. Such an equation has
        // nothing to eliminate and stays in the table.
        if (!ExprIsParamDifference(equations.eq[i].expression, &a, &b) || a == b)
            continue;
        SketchParam* pa = SketchFindParam(a);
        // The parameter called a is the one that gives way, so a known one has to change places
        // with b; otherwise the datum's coordinate would be replaced by an unknown.
        if (pa && pa->known)
            std::swap(a, b);
        SketchParam* pb = SketchFindParam(b);
        if (pb && pb->substitute) {
            SketchInternalError("solve", 290, &g_SubstituteTwice);
            continue;
        }
        pa = SketchFindParam(a);
        if (!pa) {
            SketchInternalError("solve", 314, &g_SubstituteMissing);
            continue;
        }
        if (pa->substitute)
            SketchFatalError("solve", 300);
        pa->substitute = b;
        pa->known = 1;
        // Parameters that already stood for a are moved on to b, which keeps every chain one step
        // long. If p7 stood for p4 and p4 now gives way to p2, p7 points straight at p2, and
        // SketchSolve can copy the value back with a single lookup.
        for (int k = 0; k < SK->paramCount; ++k)
            if (SK->params[k].substitute == a)
                SK->params[k].substitute = b;
        for (int k = 0; k < equations.count; ++k)
            ExprSubstituteParam(equations.eq[k].expression, b, a);
        equations.eq[i].subsystem = static_cast<int>(EQUATION_ELIMINATED);
    }
}

// Depth-first search for a group with as many unknowns as equations. It answers 1 with the group
// assigned to s, 2 when a group has more equations than unknowns, and 0 when nothing was found. On
// 0 its assignments are undone; on 1 and 2 they and the mentions stay in place. Starting the next
// level at i + 1 tries each combination in one order only.
int SketchFindSquareSubsystem(int s, int depth, int start)
{
    ++solveCounters.searchCalls;
    for (int i = start; i < equations.count; ++i) {
        if (equations.eq[i].subsystem >= 0)
            continue;
        Assign(i, s);
        int e = EquationsIn(s);
        int u = MentionedUnknowns();
        if (e == u)
            return 1;
        // Fewer unknowns than equations cannot be solved as a square system, so the whole search
        // ends. An equation whose unknowns are all settled already gives 0 against 1 and lands
        // here.
        if (u < e)
            return 2;
        // One more equation narrows the gap by at most one, so a wide gap is not followed. At
        // depth 3 an equation on four unknowns has a gap of 3 and is extended; one on five has a
        // gap of 4 and is dropped.
        if (depth >= 2 && u - e <= depth) {
            int r = SketchFindSquareSubsystem(s, depth - 1, i + 1);
            if (r)
                return r;
        }
        Unassign(i);
    }
    return 0;
}

// Solves one group, marks its unknowns known and calls itself for the rest, so that later groups
// see these values as constants. It answers 1 when no unknown is left and 0 on failure at any
// level, which fails the levels above as well.
int SketchSolveSubsystems(int s)
{
    // The subtraction is unsigned and stays right when the tick count wraps. Time is looked at
    // only between subsystems: past 3000 ms the solve gives up, and past 200 ms the wait cursor is
    // shown once.
    DWORD elapsed = GetTickCount() - g_SolveStart;
    if (elapsed > 3000)
        return 0;
    if (elapsed > 200 && !g_WaitShown) {
        if (g_Host)
            g_Host->SetWaitCursor(true);
        g_WaitShown = true;
    }
    int unknowns = 0, open = 0;
    for (int i = 0; i < SK->paramCount; ++i)
        unknowns += !SK->params[i].known;
    for (int i = 0; i < equations.count; ++i)
        open += equations.eq[i].subsystem < 0;
    // More open equations than unknowns cannot be divided into square groups. This comes before
    // the test for no unknowns, so an equation still open when everything is known counts as a
    // failure and not as success.
    if (open > unknowns)
        return 0;
    if (unknowns == 0)
        return 1;
    bool found = false;
    // Records are written as the recursion returns, the last solved group first, so reading
    // backwards gives the solving order. Equations are matched by id because their places in the
    // table can differ from one build to the next, and the group is taken only if it is still
    // square.
    for (int k = rememberedPartition->count - 1; k >= 0 && !found; --k) {
        const SketchSubsystem& sub = rememberedPartition->subsystems[k];
        ClearMentions();
        for (int q = 0; q < sub.count; ++q)
            for (int i = 0; i < equations.count; ++i)
                if (equations.eq[i].subsystem < 0 && equations.eq[i].id == sub.eq[q])
                    Assign(i, s);
        int n = EquationsIn(s);
        if (n > 0 && n == MentionedUnknowns()) {
            found = true;
            ++solveCounters.rememberedHits;
        } else {
            // Only the numbers are taken back here; the mentions are cleared before the next group
            // is tried or the search begins.
            for (int i = 0; i < equations.count; ++i)
                if (equations.eq[i].subsystem == s)
                    equations.eq[i].subsystem = -1;
        }
    }
    if (!found) {
        ClearMentions();
        // Single equations are tried first, then groups of up to two, and so on to five, so small
        // systems are preferred. A search that finds nothing restores the tallies, which is why
        // they are not cleared between depths.
        for (int depth = 1; depth <= 5 && !found; ++depth) {
            int r = SketchFindSquareSubsystem(s, depth, 0);
            if (r == 1)
                found = true;
            else if (r == 2)
                return 0;
        }
    }
    // With no small group left, all open equations are taken together as one system.
    if (!found) {
        ClearMentions();
        for (int i = 0; i < equations.count; ++i)
            if (equations.eq[i].subsystem < 0)
                Assign(i, s);
        for (int i = 0; i < SK->paramCount; ++i)
            if (SK->params[i].known)
                SK->params[i].mentions = 0;
        int n = EquationsIn(s);
        // The group has to be square and fit into one partition record of 40 equations: 12
        // equations on 13 unknowns fail here, and so do 41 on 41.
        if (n != MentionedUnknowns() || n > MAX_SUBSYSTEM)
            return 0;
    }
    if (!NewtonSolve(s))
        return 0;
    // Relies on the mentions still describing this group, so nothing may clear them between the
    // assignment and this point.
    for (int i = 0; i < SK->paramCount; ++i)
        if (!SK->params[i].known && SK->params[i].mentions != 0)
            SK->params[i].known = 1;
    if (!SketchSolveSubsystems(s + 1))
        return 0;
    if (newPartition->count >= MAX_SUBSYSTEMS) {
        g_PartitionFull = true;
        return 0;
    }
    // Written after the recursive call, so a record exists only for a group whose followers were
    // solved too.
    SketchSubsystem& rec = newPartition->subsystems[newPartition->count];
    rec.reserved = 0;
    rec.count = 0;
    for (int i = 0; i < equations.count; ++i)
        if (equations.eq[i].subsystem == s) {
            if (rec.count >= MAX_SUBSYSTEM)
                SketchFatalError("solve", 672);
            rec.eq[rec.count++] = equations.eq[i].id;
        }
    ++newPartition->count;
    return 1;
}

namespace {

// Every parameter unknown again but the datum's, none substituted; the assumed markers stay.
void ResetKnown()
{
    for (int i = 0; i < SK->paramCount; ++i) {
        SketchParam& p = SK->params[i];
        p.known = EntityOf(p.id) == REFERENCE_ENTITY ? 1 : 0;
        p.substitute = 0;
    }
}

}  // namespace

bool FindConflictingConstraints()
{
    if (g_Host)
        g_Host->InconsistentListClear();
    SketchBuildEquations();
    // Called once, outside the loop, because it moves the assumed markers on; the tests in the
    // loop use ResetKnown, which leaves them.
    SketchMarkUnknowns();
    // Each constraint is judged on the whole system without it: its equations left out, the
    // equal-parameter equations then substituted as the solve does (which leaves the rank
    // deficiency unchanged, one equation and one unknown going together), so the work area
    // holds what the rank analysis held. A system that does not fit it is not judged. A
    // constraint whose removal leaves fewer dependent rows takes part in a contradiction and is
    // listed, also when other contradictions remain without it; an automatic one is marked
    // redundant only when its removal alone restores the rank. The redundant marks are set at
    // the end: the equations of every test are built without them.
    ResetKnown();
    SketchSubstituteEqualities();
    BuildJacobian(0, false);
    const bool wholeFits = !BuildJacobianTooLarge();
    // With 2 dependent rows in the whole system, a constraint whose removal leaves 1 is listed.
    // Without a usable count for the whole, it is listed only if its removal leaves none.
    const int dependent = wholeFits ? ZeroRowCount() : 0;
    std::vector<int> together;
    for (int i = 0; i < SK->constraintCount; ++i) {
        const SketchConstraint& c = SK->constraints[i];
        if (c.flags & CONSTRAINT_REDUNDANT)
            continue;
        SketchBuildEquationsExcept(c.id);
        ResetKnown();
        if (equations.overflow)
            continue;
        SketchSubstituteEqualities();
        BuildJacobian(0, false);
        if (BuildJacobianTooLarge())
            continue;
        const int left = ZeroRowCount();
        if (c.flags & CONSTRAINT_TOGETHER) {
            if (left == 0)
                together.push_back(i);
        } else if ((wholeFits ? left < dependent : left == 0) && g_Host) {
            g_Host->InconsistentListAdd(ConstraintKindListName(c), c.id);
        }
    }
    // The equations as the rank analysis saw them, and the marks.
    SketchBuildEquations();
    ResetKnown();
    SketchSubstituteEqualities();
    // Has to follow the last build, which clears these marks. The table therefore still holds the
    // equations of the constraints marked here.
    for (int i : together)
        SK->constraints[i].flags |= CONSTRAINT_REDUNDANT;
    return !together.empty();
}

void SketchSolve()
{
    g_WaitShown = false;
    g_SolveStart = GetTickCount();
    g_PartitionFull = false;
    // The rank analysis may suspend automatic solving; the failure steps follow the mode
    // the solve began in.
    const int modeAtStart = solveMode;
    if (SK->changedSinceSolve && g_Host)
        g_Host->InconsistentListClear();
    SketchBuildEquations();
    SketchMarkUnknowns();
    bool ok = true;
    int dof = 0;
    if (equations.overflow) {
        Status(kStatusImpossible);
        ok = false;
    } else {
        SketchSubstituteEqualities();
        int r = AssumeAndCheck(&dof);
        if (r == -1) {
            Status(kStatusTooLarge);
            ok = false;
        } else if (r == 0) {
            Status(kStatusInconsistent);
            ok = false;
        }
    }
    if (ok) {
        bool anyUnknown = false;
        for (int i = 0; i < SK->paramCount && !anyUnknown; ++i)
            anyUnknown = !SK->params[i].known;
        if (anyUnknown) {
            newPartition->count = 0;
            if (!SketchSolveSubsystems(0)) {
                Status(kStatusImpossible);
                ok = false;
            }
        }
    }
    if (ok) {
        g_LastDof = dof;
        Status(dof > 0 ? kStatusUnderConstrained : kStatusWellConstrained);
        // Substituted parameters never went through Newton, so they take the value of the
        // parameter that stands for them. This has to happen before the solved values are stored.
        for (int i = 0; i < SK->paramCount; ++i)
            if (SK->params[i].substitute)
                SK->params[i].value = SketchGetParam(SK->params[i].substitute);
        std::swap(rememberedPartition, newPartition);
        // Frees the expression trees, so the equations must not be evaluated after this. The
        // partition survives because it holds equation ids only.
        TempHeapReset();
        SK->changedSinceSolve = 0;
        if (g_WaitShown && g_Host)
            g_Host->SetWaitCursor(false);
        SketchStoreSolvedValues();
        return;
    }
    SketchRestorePreSolveValues();
    if (modeAtStart == SOLVE_AUTO)
        SketchRestoreSolvedValues();
    TempHeapReset();
    SK->changedSinceSolve = 0;
    // Only a failed solve that took more than 200 ms suspends automatic solving; a slow success
    // does not.
    if (GetTickCount() - g_SolveStart > 200)
        SuspendAutoSolve();
    if (g_WaitShown && g_Host)
        g_Host->SetWaitCursor(false);
}

// Moves coincident points along with the dragged one without solving. Here known means that a
// position is settled: the dragged point, the datum and entities on other layers start settled,
// and their positions spread to unsettled points.
void SketchDragPropagate(hPoint point)
{
    const hLayer active = GetActiveLayer();
    for (int i = 0; i < SK->paramCount; ++i) {
        SketchParam& p = SK->params[i];
        hEntity e = EntityOf(p.id);
        const bool otherLayer = e != REFERENCE_ENTITY && GetLayerOfEntity(e) != active;
        p.known = p.id == PointX(point) || p.id == PointY(point) || e == REFERENCE_ENTITY || otherLayer;
    }
    // Repeats because the constraints may be listed in any order. If B with C comes before A with
    // B, dragging A moves B in the first pass and C in the second. Each change settles a point, so
    // the loop ends.
    for (bool changed = true; changed;) {
        changed = false;
        for (int i = 0; i < SK->constraintCount; ++i) {
            const SketchConstraint& c = SK->constraints[i];
            if (c.kind != CONSTRAINT_POINTS_COINCIDENT)
                continue;
            SketchParam* ax = SketchFindParam(PointX(c.pointA));
            SketchParam* bx = SketchFindParam(PointX(c.pointB));
            SketchParam* ay = SketchFindParam(PointY(c.pointA));
            SketchParam* by = SketchFindParam(PointY(c.pointB));
            if (!ax || !bx || !ay || !by)
                continue;
            if (ax->known && !bx->known) {
                bx->value = ax->value;
                by->value = ay->value;
                bx->known = by->known = 1;
                changed = true;
            } else if (bx->known && !ax->known) {
                ax->value = bx->value;
                ay->value = by->value;
                ax->known = ay->known = 1;
                changed = true;
            }
        }
    }
    SketchResetDatum();
}
