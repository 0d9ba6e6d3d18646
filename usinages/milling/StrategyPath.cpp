// The strategy dispatcher: the opening of the path, the strategy routine chosen by the cycle
// page's index, and the corner plunging that the dispatcher runs itself.
#include <cmath>
#include <memory>
#include <vector>

#include "geometry/Goto_type.h"
#include "geometry/Segment_type.h"
#include "geometry/Tech_infos_type.h"
#include "milling/FacetSweep.h"
#include "milling/PathContext.h"
#include "milling/StrategyMessages.h"
#include "milling/PathRecords.h"
#include "milling/ProfileLoading.h"
#include "milling/StrategyChamfer.h"
#include "milling/StrategyContour.h"
#include "milling/StrategyFacing.h"
#include "milling/StrategyIsland.h"
#include "milling/StrategyPath3D.h"
#include "milling/StrategyRest.h"
#include "milling/StrategySpiral.h"
#include "milling/StrategySurface.h"
#include "milling/StrategySweep.h"
#include "milling/StrategyVCarve.h"
#include "operations/OneUsinage.h"
#include "tools/Cycles_fraisage.h"
#include "tools/Tool.h"

namespace {

// Strategy indices of the cycle page.
enum {
    STRATEGY_SPIRAL = 0,             // "Escargot"
    STRATEGY_SPIRAL_REVERSED = 1,    // "Escargot Sens Inverse"
    STRATEGY_PLUNGE_MILLING = 2,     // "Treflage"
    STRATEGY_SWEEP = 3,              // "Balayage"
    STRATEGY_FACING = 4,             // "Surfacage"
    STRATEGY_CORNER_PLUNGING = 5,    // "Piquage coins"
    STRATEGY_CONTOURING = 6,         // "Contournage"
    STRATEGY_FOLLOWING = 7,          // "Suivi Trajectoire"
    STRATEGY_REST_ROUGHING = 8,      // "Reprise d'Ebauche"
    STRATEGY_ISLAND_CONTOUR = 9,     // "Contournage d'Ilots"
    STRATEGY_FACET_SWEEP = 11,       // "Balayage Plans Paralleles"
    STRATEGY_SURFACE_CONTOUR = 12,   // "Contournage de Surfaces"
    STRATEGY_PATH_3D = 13,           // "Suivi de trajectoire 3D"
    STRATEGY_CONTOUR_3D = 14,        // "Contournage 3D"
    STRATEGY_CHAMFER = 15,           // "Chanfreinage / Rayonnage"
    STRATEGY_VCARVE = 16,            // "VCarve"
};

// A move of the opening that approaches the operation (move type 3, 4 or 17); the first of
// them is the approach move that the strategies move onto their own first point.
bool IsApproachMove(CGraphicElem* e)
{
    if (e->GetType() != 7)
        return false;
    const int type = static_cast<CGoto_type*>(e)->GetMoveType();
    return type == 3 || type == 4 || type == 17;
}

int SpindleDirection(const CTool& tool)
{
    return tool.cut_conditions.sens;
}

// A path that is not empty starts the spindle before its first cut: a spindle-on record is
// put at its head unless one comes before its first contour element.
void EnsureSpindleOn(CGrElemTree& path, const CPathContext& c)
{
    if (path.IsEmpty() || !c.tool)
        return;
    for (POSITION pos = path.GetHeadPosition(); pos;) {
        CGraphicElem* e = path.GetNext(pos);
        if (e->IsContourElement())
            break;
        if (e->GetType() == 5) {
            const int kind = static_cast<CTech_infos_type*>(e)->GetKind();
            if (kind == TECH_SPINDLE_CW || kind == TECH_SPINDLE_CCW)
                return;
        }
    }
    Path_Set_Spindle(TECH_SPINDLE_CW, SpindleDirection(*c.tool), path, path.GetHeadPosition(),
                     c.tool->cut_conditions.spindle.GetValue());
}

// Corner plunging: the tool goes straight down into every right-turning corner of the first
// offset loop of the pocket and straight up again.
void CornerPlunging(CPathContext& c, CGrElemTree& path, const CApproachMoves& approach)
{
    COffsetSet& set = c.profileSet;
    if (!c.tool || !c.cycle)
        return;
    const CTool& tool = *c.tool;
    const double radius = tool.GetDiameter() / 2.0;
    const double bottom = c.topZ - c.depth + c.cycle->depth_offset;
    if (!c.cycle->island_groups.empty()) {
        // The islands of the cycle that stand above the plunges' floor are loaded with the
        // contour: the corners of the loop round the contour alone may lie in an island.
        List_Remove_Repeated_Values(c.cycle->island_groups);
        BYTE draft = 0;
        int islands = 0;
        Profiles_Load_With_Islands(c, &draft, &islands, bottom, 0.0, tool.GetCornerRadius(), tool.GetDiameter());
    }
    // The contour turned as the machining's side asks, whichever way it was drawn: a pocket's
    // wall clockwise (its loop inside), an island counter-clockwise (its loop outside; drawn
    // counter-clockwise, the island's reversed contour put the plunges into the island).
    if (c.cycle->island_geometry != 1)
        Profiles_Orient_Pocket(set);
    else if (set.sourceCount > 0)
        Profile_Orient(set, 0, 1);
    set.Clear(false);
    set.OffsetGenerations(1, 1, radius, radius, c.sideAllowance, c.islandAllowance,
                          PATH_NO_CORNER_LIMIT);
    if (set.profileCount <= set.sourceCount || set.count[set.sourceCount] == 0)
        return;
    const double speed = tool.cut_conditions.spindle.GetValue();
    Path_Set_Spindle(TECH_SPINDLE_CW, SpindleDirection(tool), path, nullptr, speed);
    bool first = true;
    CVector previous(0, 0, 0);
    for (int k = set.sourceCount; k < set.profileCount; ++k) {
        std::vector<CGraphicElem*> loop;
        POSITION pos = set.elements.FindIndex(set.start[k]);
        for (int i = 0; i < set.count[k] && pos; ++i)
            loop.push_back(set.elements.GetNext(pos));
        for (size_t i = 0; i < loop.size(); ++i) {
            CGraphicElem* e = loop[i];
            CGraphicElem* next = loop[(i + 1) % loop.size()];
            if (e->GetTurnDirection(*next) != -1)
                continue;
            CVector P = Elem_EndPoint(*static_cast<CGeometrie*>(e));
            P.z = c.approachPoint.z;
            if (first) {
                // The approach moves go above the corner, keeping their own heights.
                approach.MoveAbove(P.x, P.y);
            } else {
                Path_Set_Feed(path, FALSE, nullptr, c.feeds[FEED_RAPID]);
                path.AddTail(new CSegment_type(previous, P));
            }
            first = false;
            const CVector down(P.x, P.y, bottom);
            Path_Set_Feed(path, FALSE, nullptr, c.feeds[FEED_PLUNGE]);
            path.AddTail(new CSegment_type(P, down));
            Path_Set_Feed(path, FALSE, nullptr, c.feeds[FEED_RISE]);
            path.AddTail(new CSegment_type(down, P));
            previous = P;
        }
    }
    if (CReferentiel* frame = c.operation ? c.operation->attributes.GetReferential() : nullptr) {
        path.AddTail(new CTech_infos_type(TECH_MOVES_FRAME, frame));
        path.AddTail(new CTech_infos_type(TECH_FRAME_CLOSE, 0.0));
    }
    Path_Set_Spindle(TECH_SPINDLE_STOP, 1, path, nullptr, speed);
}

}  // namespace

BYTE Compute_Strategy_Path(CGrElemTree* path, CPathContext& c, CGrElemTree* tree,
                           CGrElemTree** profileSlot)
{
    if (!path)
        return 0;
    // The opening from the approach point, into the operation's own tree.
    std::vector<CGoto_type*> approach;
    CVector position = c.approachPoint;
    if (c.operation) {
        CGrElemTree opening;
        ToolpathStartArgs args{&opening, &position, 0, c.approachPoint, CVector(0, 0, 1)};
        c.operation->BuildToolpath(args);
        while (!opening.IsEmpty()) {
            CGraphicElem* e = opening.RemoveHead();
            if (IsApproachMove(e))
                approach.push_back(static_cast<CGoto_type*>(e));
            if (tree)
                tree->AddTail(e);
            else
                delete e;
        }
        if (!tree)
            approach.clear();
    }
    const CApproachMoves moves{approach, tree};
    // A tool without a work feed: every cutting move would go out at the rapid feed (the
    // post-processors write a feed of 0 as a rapid move); no path.
    if (c.tool && c.cycle && c.feeds[FEED_WORK] <= 0.0) {
        Tool_Feed_Refused(c);
        return 0;
    }
    BYTE openWall = 0, drafted = 0;
    if (c.operation)
        c.operation->GetDraftFlags(&openWall, &drafted);
    const int strategy = c.cycle ? c.cycle->strategy : -1;
    switch (strategy) {
    case STRATEGY_SWEEP:
        return Strategy_Sweep(c, &moves, *path, drafted) ? 1 : 0;
    case STRATEGY_FACING:
        return Strategy_Facing(c, &moves, *path, position) ? 1 : 0;
    case STRATEGY_CORNER_PLUNGING:
        CornerPlunging(c, *path, moves);
        return 1;
    case STRATEGY_SPIRAL:
    case STRATEGY_SPIRAL_REVERSED:
    case STRATEGY_PLUNGE_MILLING:
        List_Remove_Repeated_Values(c.cycle->island_groups);
        return Strategy_Spiral(c, &moves, *path, openWall, drafted, position) ? 1 : 0;
    case STRATEGY_CONTOURING:
    case STRATEGY_FOLLOWING:
        Strategy_Contour(c, &moves, *path, profileSlot, drafted, position);
        return 1;
    case STRATEGY_REST_ROUGHING:
        List_Remove_Repeated_Values(c.cycle->island_groups);
        return Strategy_Rest_Roughing(c, &moves, *path, drafted, position) ? 1 : 0;
    case STRATEGY_ISLAND_CONTOUR:
        // Island contouring needs a side step: an overlap as large as the tool gives none.
        if (c.sideStep < GEOM_TOL)
            return 0;
        List_Remove_Repeated_Values(c.cycle->island_groups);
        return Strategy_Island_Contour(c, &moves, *path, position) ? 1 : 0;
    case STRATEGY_FACET_SWEEP:
        Facet_Sweep_Path(c, *path, &moves);
        EnsureSpindleOn(*path, c);
        return 1;
    case STRATEGY_VCARVE:
        Strategy_VCarve(c, *path, openWall, position);
        EnsureSpindleOn(*path, c);
        return 1;
    case STRATEGY_SURFACE_CONTOUR:
        Strategy_Surface_Contour(c, *path, &moves, position);
        EnsureSpindleOn(*path, c);
        return 1;
    case STRATEGY_PATH_3D:
    case STRATEGY_CONTOUR_3D:
        Strategy_Path_3D(c, *path, position, &moves);
        EnsureSpindleOn(*path, c);
        return 1;
    case STRATEGY_CHAMFER:
        Strategy_Chamfer(c, &moves, *path, profileSlot, drafted, position);
        EnsureSpindleOn(*path, c);
        return 1;
    default:
        // Index 10 ("Contournage d'Ilots sens inverse"), indices above 16 and the strategies
        // whose routine the dispatcher does not hold give no path.
        return 0;
    }
}
