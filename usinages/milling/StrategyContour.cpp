#include "milling/StrategyContour.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "contours/ChainContain.h"
#include "contours/Profile.h"
#include "contours/SectionQueries.h"
#include "geometry/Arc_type.h"
#include "geometry/Chains.h"
#include "geometry/ElemDistance.h"
#include "geometry/Goto_type.h"
#include "geometry/Segment_type.h"
#include "geometry/Tech_infos_type.h"
#include "milling/EngravingPath.h"
#include "milling/LoopChaining.h"
#include "milling/MillingDocument.h"
#include "milling/OffsetTrim.h"
#include "milling/PassEntry.h"
#include "milling/PassLeads.h"
#include "milling/PassOutput.h"
#include "milling/PathContext.h"
#include "milling/PathLink.h"
#include "milling/PathList.h"
#include "milling/PathTabs.h"
#include "milling/PathRecords.h"
#include "milling/ProfileLoading.h"
#include "milling/StrategyMessages.h"
#include "milling/ToolRoom.h"
#include "operations/OneUsinage.h"
#include "tools/Cycles_fraisage.h"
#include "tools/Tool.h"

namespace {

// Whether the first own profiles of the set are all closed loops.
bool OwnClosed(const COffsetSet& set, int own)
{
    if (own <= 0)
        return false;
    for (int i = 0; i < own; ++i)
        if (set.open[i])
            return false;
    return true;
}

// Whether the contour pass keeps off the cycle's islands: the tool-centre pass of closed
// contours (not the reference pass, not chamfering) when the cycle names islands.
bool KeepsOffIslands(const CPathContext& c, int strategy, bool chamfer, bool reference, int own)
{
    return strategy == 6 && !chamfer && !reference && c.cycle && c.cycle->island_geometry != 1
        && !c.cycle->island_groups.empty() && OwnClosed(c.profileSet, own);
}

// The islands of the cycle that lie inside the operation's closed contours join them as
// sources, turned against the first contour: the contour pass then keeps off them (the pass
// of the contour alone ran through a letter's counter where the tool does not fit beside it).
void AddIslandsInside(CPathContext& c, int own, double cornerRadius, double diameter)
{
    COffsetSet& set = c.profileSet;
    Profiles_Add_Cycle_Islands(c, c.currentZ, 0.0, cornerRadius, diameter);
    for (int i = set.profileCount - 1; i >= own; --i) {
        POSITION p = set.elements.FindIndex(set.start[i]);
        CGeometrie* g = p ? AsGeom(set.elements.GetAt(p)) : nullptr;
        bool inside = false;
        if (g) {
            const CVector at = Elem_StartPoint(*g);
            for (int w = 0; w < own && !inside; ++w)
                inside = Chain_Run_Contains_Point(set.elements, set.start[w], set.count[w], at);
        }
        if (!inside)
            set.RemoveProfile(i);
    }
    for (int i = own; i < set.profileCount; ++i)
        Profile_Orient(set, i, static_cast<signed char>(-set.orientation[0]));
}

// The loops of the offset that run round islands only (nowhere at the pass's distance from
// the operation's contours) are no contour pass: they go, and so do the open pieces left of
// island loops whose stretches along the contour's loop were taken out.
void DropLoopsOffTheContour(COffsetSet& set, int own, double reach)
{
    for (int k = set.profileCount - 1; k >= set.sourceCount; --k) {
        if (set.open[k]) {
            set.RemoveProfile(k);
            continue;
        }
        bool touches = false;
        POSITION p = set.elements.FindIndex(set.start[k]);
        for (int i = 0; i < set.count[k] && p && !touches; ++i) {
            CGeometrie* g = AsGeom(set.elements.GetNext(p));
            if (!g)
                continue;
            const CVector at = Elem_StartPoint(*g);
            for (int w = 0; w < own && !touches; ++w) {
                CVector near(0, 0, 0);
                double d = 1e300;
                Chain_Nearest_Point(set.elements, set.start[w], set.count[w], &at, &near, nullptr, nullptr, &d, 0);
                touches = d < reach + 0.001;
            }
        }
        if (!touches)
            set.RemoveProfile(k);
    }
}

enum { CONTOURING = 6, FOLLOWING = 7 };

constexpr double NOT_IN_USE = -999999999999.0;
constexpr BYTE ROUNDING_FLAG = 2;

void Message(UINT id, const char* utf8)
{
    Strategy_Show_Message(id, utf8);
}

bool Zero(double v)
{
    return std::fabs(v) < GEOM_TOL;
}

void DeleteTrees(CGrElemTreeList& list)
{
    while (!list.IsEmpty()) {
        CGrElemTree* t = list.RemoveHead();
        while (!t->IsEmpty())
            delete t->RemoveHead();
        delete t;
    }
}

void SetTreesZ(CGrElemTreeList& list, double z)
{
    for (POSITION pos = list.GetHeadPosition(); pos;) {
        CGrElemTree* t = list.GetNext(pos);
        for (POSITION q = t->GetHeadPosition(); q;) {
            CGraphicElem* e = t->GetNext(q);
            if (e->IsContourElement())
                static_cast<CGeometrie*>(e)->SetZ(z);
        }
        t->ReindexAll();
    }
}

void MoveAll(CGrElemTree& from, CGrElemTree& to)
{
    while (!from.IsEmpty())
        to.AddTail(from.RemoveHead());
}

// The feed record in force at the end of the list, or -1.
double FeedInForce(const CGrElemTree& t)
{
    for (POSITION pos = t.GetTailPosition(); pos;) {
        CGraphicElem* e = t.GetPrev(pos);
        if (e->GetType() == 5 && static_cast<CTech_infos_type*>(e)->GetKind() == TECH_FEED)
            return static_cast<CTech_infos_type*>(e)->GetValue();
    }
    return -1.0;
}

struct ContourRun {
    CPathContext& c;
    CCycles_fraisage& cy;
    const CTool& tool;
    COneUsinage& op;
    const CApproachMoves* approach;
    BYTE swept;
    int strategy;
    double D, radius;
    bool reference = false;      // the reference pass of two
    CVector saved{0, 0, 0};      // the approach point at the pass start
    bool entryOn = false, exitOn = false;
    double dp = NOT_IN_USE, dr = NOT_IN_USE;
    CGrElemTreeList approachLists[2];
    int retractList = 0;
    double L = 0.0;
    int n = 1;
    bool firstChain = true;
    bool chamfer = false;        // the contour pass of a chamfering pass
    CVector fixedPlunge{0, 0, 0};   // the cycle's fixed plunge and retract points, placed
    CVector fixedRetract{0, 0, 0};

    ContourRun(CPathContext& context, const CApproachMoves* moves, BYTE sweptFlag, bool chamferPass)
        : c(context), cy(*context.cycle), tool(*context.tool), op(*context.operation),
          approach(moves), swept(sweptFlag), strategy(context.cycle->strategy),
          D(context.tool->GetDiameter()), radius(context.tool->GetDiameter() / 2.0),
          chamfer(chamferPass)
    {
    }

    // Approach and retract contours of the plunge and retract distances.
    void ApproachContours()
    {
        // The approach contours keep off the islands as the passes do.
        COffsetSet& set = c.profileSet;
        const int own = set.sourceCount;
        const bool islands = KeepsOffIslands(c, strategy, chamfer, reference, own);
        if (islands) {
            set.Clear(false);
            // The islands standing at the last level (they are built before the levels, above
            // the stock, where none stands: the approach contours ran across them).
            const double z = c.currentZ;
            if (!c.zLevels.empty())
                c.currentZ = c.zLevels.back();
            AddIslandsInside(c, own, c.tool->GetCornerRadius(), D);
            c.currentZ = z;
            set.sourceCount = set.profileCount;
        }
        BuildApproachContours();
        if (islands) {
            set.Clear(false);
            for (int i = set.sourceCount - 1; i >= own; --i)
                set.RemoveProfile(i);
            set.sourceCount = own;
        }
    }

    void BuildApproachContours()
    {
        dp = dr = NOT_IN_USE;
        int next = 0;
        const double toolDistance = strategy == CONTOURING ? radius : 0.0;
        if (cy.plunge_position == 1) {
            c.profileSet.Clear(false);
            dp = cy.plunge_x;
            if (!Zero(dp)) {
                if (Chain_Swept_Side_Reversed(op.geometry, op.sweptSection))
                    dp = -dp;
                c.profileSet.OffsetToTrees(c, approachLists[0], 1, toolDistance, dp);
                if (approachLists[0].IsEmpty()) {
                    // The stored X, Y of a fixed plunge may lie in the material: the tool
                    // plunges on the pass's start instead, where it fits.
                    Message(IDS_APPROACH_TOO_FAR, "Distance d'approche Trop Grande !");
                    dp = NOT_IN_USE;
                }
            }
            next = 1;
        } else if (cy.plunge_position == 2) {
            dp = cy.plunge_x;
        }
        dr = cy.retract_x;
        retractList = 0;
        if (cy.retract_position == 1 && std::fabs(dp - dr) >= GEOM_TOL) {
            c.profileSet.Clear(false);
            retractList = next;
            if (Chain_Swept_Side_Reversed(op.geometry, op.sweptSection))
                dr = -dr;
            c.profileSet.OffsetToTrees(c, approachLists[retractList], 1, toolDistance, dr);
            if (approachLists[retractList].IsEmpty() && !Zero(dr)) {
                Message(IDS_RETRACT_TOO_FAR, "Distance de retraction Trop Grande !");
                cy.retract_position = 2;
            }
        }
    }

    void RetractPointAgain(CGrElemTree& moves, bool closed)
    {
        if (cy.retract_position == 1) {
            if (Zero(dr))
                c.retractPoint = Path_End_Point(moves);
            else
                Pass_Retract_Point(1, moves, &c.retractPoint, approachLists[retractList], dir,
                                   dr, cy.exit_shift_distance);
            if (closed && cy.plunge_position == 1 && std::fabs(dr - dp) < GEOM_TOL)
                c.approachPoint = c.retractPoint;
        } else if (cy.retract_position == 2) {
            Pass_Retract_Point(2, moves, &c.retractPoint, approachLists[retractList], dir, dr,
                               cy.exit_shift_distance);
        }
    }

    // The tool at P comes nearer a source contour (the wall, an island kept off) than its
    // radius and the allowance: a plunge or retract point found on the approach contours
    // where they do not reach (a stroke narrower than the tool and the approach distance).
    bool TooNearTheSources(const CVector& P) const
    {
        if (strategy != CONTOURING || reference || chamfer)
            return false;
        const COffsetSet& s = c.profileSet;
        const double keep = radius + std::min(c.sideAllowance, c.islandAllowance) - 0.001;
        for (int i = 0; i < s.sourceCount; ++i) {
            CVector near(0, 0, 0);
            double d = 1e300;
            Chain_Nearest_Point(s.elements, s.start[i], s.count[i], &P, &near, nullptr, nullptr, &d, 0);
            if (d < keep)
                return true;
        }
        return false;
    }

    // A fixed plunge or retract point the tool may go down at: for the contour, off the
    // walls by the tool's radius and the allowance; for the following of the path, on it.
    bool FixedPointFits(const CVector& P) const
    {
        if (reference || chamfer)
            return true;
        if (strategy == CONTOURING)
            return !TooNearTheSources(P);
        const COffsetSet& s = c.profileSet;
        for (int i = 0; i < s.sourceCount; ++i) {
            CVector near(0, 0, 0);
            double d = 1e300;
            Chain_Nearest_Point(s.elements, s.start[i], s.count[i], &P, &near, nullptr, nullptr, &d, 0);
            if (d <= std::fabs(c.sideAllowance) + 0.01)
                return true;
        }
        return false;
    }

    // The material over the tool's disc at P was taken off by the level above.
    bool ClearedAbove(const CGrElemTree& passOut, const CVector& P, int j) const
    {
        if (j == 0 || reference || chamfer)
            return true;
        return Path_Disc_Cleared(passOut, P, strategy == CONTOURING ? radius : D / 2.0,
                                 c.zLevels[static_cast<size_t>(j - 1)]);
    }

    // The source contours (the wall, the islands kept off), flat.
    std::vector<CGeometrie*> FlatSources() const
    {
        const COffsetSet& s = c.profileSet;
        std::vector<CGeometrie*> flat;
        int index = 0;
        for (POSITION p = s.elements.GetHeadPosition(); p; ++index) {
            CGraphicElem* e = s.elements.GetNext(p);
            bool source = false;
            for (int i = 0; i < s.sourceCount && !source; ++i)
                source = index >= s.start[i] && index < s.start[i] + s.count[i];
            if (source && e->IsContourElement())
                flat.push_back(static_cast<CGeometrie*>(e)->DuplicateFlat());
        }
        return flat;
    }

    // Whether a contour element of moves from position from up to (and with) the element at
    // last comes nearer a source contour than the tool's radius and the allowance.
    bool MovesTooNear(CGrElemTree& moves, POSITION from, POSITION last) const
    {
        if (strategy != CONTOURING || reference || chamfer || !from)
            return false;
        const double keep = radius + std::min(c.sideAllowance, c.islandAllowance) - 0.001;
        std::vector<CGeometrie*> flat = FlatSources();
        bool near = false;
        for (POSITION p = from; p && !near;) {
            const POSITION here = p;
            CGraphicElem* e = moves.GetNext(p);
            if (e->IsContourElement() && static_cast<CGeometrie*>(e)->GetLength() >= GEOM_TOL) {
                CGeometrie* m = static_cast<CGeometrie*>(e)->DuplicateFlat();
                for (CGeometrie* f : flat)
                    if (Elem_Distance(*m, *f, nullptr) < keep) {
                        near = true;
                        break;
                    }
                delete m;
            }
            if (here == last)
                break;
        }
        for (CGeometrie* f : flat)
            delete f;
        return near;
    }

    // Transitions between the passes stay at the level only where their straight way keeps
    // the tool off the walls and the islands kept off (a short one between two loops of a
    // letter's strokes crossed the wall between them).
    std::function<bool(const CVector&, const CVector&)> linkBefore;
    void LinkKeepsOff(bool on)
    {
        if (!on) {
            c.linkLeavesCleared = linkBefore;
            return;
        }
        linkBefore = c.linkLeavesCleared;
        if (strategy != CONTOURING || reference || chamfer)
            return;
        c.linkLeavesCleared = [this](const CVector& a, const CVector& b) {
            if (linkBefore && linkBefore(a, b))
                return true;
            CGrElemTree way;
            way.AddTail(new CSegment_type(a, b));
            const bool near = MovesTooNear(way, way.GetHeadPosition(), way.GetHeadPosition());
            while (!way.IsEmpty())
                delete way.RemoveHead();
            return near;
        };
    }

    // The lead-in moves of moves and the first pass element after them (which the shift
    // lengthens backwards).
    bool LeadInTooNear(CGrElemTree& moves) const
    {
        POSITION first = nullptr, after = nullptr;
        bool block = false;
        for (POSITION p = moves.GetHeadPosition(); p;) {
            const POSITION here = p;
            CGraphicElem* e = moves.GetNext(p);
            if (auto* t = dynamic_cast<CTech_infos_type*>(e)) {
                if (t->GetKind() == TECH_BLOCK_END)
                    block = true;
                continue;
            }
            if (!e->IsContourElement())
                continue;
            if (!first)
                first = here;
            if (block) {
                after = here;
                break;
            }
        }
        return MovesTooNear(moves, moves.GetHeadPosition(), block ? after : first);
    }

    // The lead-in in front of the pass. An automatic plunge point lies where the tool fits, but
    // the lead-in's way from it (the foot on the normal at the pass's start, the shift back
    // along the first element, the entry arc) can leave the tool-centre region where the pass
    // starts beside a notch: the lead-in then starts from the pass's start, and without its
    // corrector distance, arc and shift when those still leave it.
    void LeadInInside(CGrElemTree& moves)
    {
        const double shift = cy.entry_shift_distance;
        if (cy.plunge_position != 1 && cy.plunge_position != 2) {
            // From a fixed point: when the way from it comes nearer the walls than the tool
            // may, the tool goes down on the pass's start instead.
            std::vector<CGeometrie*> before;
            for (POSITION p = moves.GetHeadPosition(); p;)
                if (auto* g = dynamic_cast<CGeometrie*>(moves.GetNext(p)))
                    before.push_back(g->Duplicate());
            Pass_Add_Lead_In(moves, c, static_cast<signed char>(-dir), shift);
            if (LeadInTooNear(moves)) {
                Plunge_Point_Refused(c, c.approachPoint, 2);
                while (!moves.IsEmpty())
                    delete moves.RemoveHead();
                for (CGeometrie* g : before)
                    moves.AddTail(g->Duplicate());
                c.approachPoint = Path_Start_Point(moves);
                if (cy.retract_position == 3) {
                    c.retractPoint.x = c.approachPoint.x;
                    c.retractPoint.y = c.approachPoint.y;
                }
                Pass_Add_Lead_In(moves, c, static_cast<signed char>(-dir), shift);
                if (LeadInTooNear(moves)) {
                    while (!moves.IsEmpty())
                        delete moves.RemoveHead();
                    for (CGeometrie* g : before)
                        moves.AddTail(g->Duplicate());
                    LeadInBare(moves);
                }
            }
            for (CGeometrie* g : before)
                delete g;
            return;
        }
        std::vector<CGeometrie*> kept;
        for (POSITION p = moves.GetHeadPosition(); p;)
            if (auto* g = dynamic_cast<CGeometrie*>(moves.GetNext(p)))
                kept.push_back(g->Duplicate());
        auto restore = [&] {
            while (!moves.IsEmpty())
                delete moves.RemoveHead();
            for (CGeometrie* g : kept)
                moves.AddTail(g->Duplicate());
        };
        Pass_Add_Lead_In(moves, c, static_cast<signed char>(-dir), shift);
        if (LeadInTooNear(moves)) {
            restore();
            c.approachPoint = Path_Start_Point(moves);
            Pass_Add_Lead_In(moves, c, static_cast<signed char>(-dir), shift);
            if (LeadInTooNear(moves)) {
                restore();
                LeadInBare(moves);
            }
        }
        for (CGeometrie* g : kept)
            delete g;
    }

    // The lead-in from the pass's start without its corrector distance, arc and shift; when
    // even that comes nearer the walls than the tool may, none: the tool goes down on the
    // pass's start.
    void LeadInBare(CGrElemTree& moves)
    {
        std::vector<CGeometrie*> kept;
        for (POSITION p = moves.GetHeadPosition(); p;)
            if (auto* g = dynamic_cast<CGeometrie*>(moves.GetNext(p)))
                kept.push_back(g->Duplicate());
        const double corrector = cy.entry_corrector_distance, radius = cy.entry_radius;
        cy.entry_corrector_distance = 0.0;
        cy.entry_radius = 0.0;
        Pass_Add_Lead_In(moves, c, static_cast<signed char>(-dir), 0.0);
        cy.entry_corrector_distance = corrector;
        cy.entry_radius = radius;
        if (LeadInTooNear(moves)) {
            while (!moves.IsEmpty())
                delete moves.RemoveHead();
            for (CGeometrie* g : kept)
                moves.AddTail(g);
            kept.clear();
        }
        for (CGeometrie* g : kept)
            delete g;
    }

    // The lead-out moves of moves and the last pass element before them (which the shift
    // lengthens).
    bool LeadOutTooNear(CGrElemTree& moves) const
    {
        // From the tail back: the block's end, its beginning, then the pass's last element
        // (every lead-out element between them is measured, not its last one only).
        POSITION from = nullptr, last = nullptr, begin = nullptr;
        for (POSITION p = moves.GetTailPosition(); p;) {
            const POSITION here = p;
            CGraphicElem* e = moves.GetPrev(p);
            if (auto* t = dynamic_cast<CTech_infos_type*>(e)) {
                if (t->GetKind() == TECH_EXIT_END && !last)
                    last = here;
                else if (t->GetKind() == TECH_EXIT_BEGIN && last && !begin)
                    begin = here;
                continue;
            }
            if (e->IsContourElement() && begin) {
                from = here;
                break;
            }
        }
        if (!from)
            from = begin;
        return from && MovesTooNear(moves, from, last);
    }

    // Every move of the lead-out block (from its last kind-31 record on).
    bool ExitTooNear(CGrElemTree& moves) const
    {
        POSITION from = nullptr;
        for (POSITION p = moves.GetTailPosition(); p;) {
            const POSITION here = p;
            CGraphicElem* e = moves.GetPrev(p);
            if (auto* t = dynamic_cast<CTech_infos_type*>(e); t && t->GetKind() == TECH_EXIT_BEGIN) {
                from = here;
                break;
            }
        }
        return from && MovesTooNear(moves, from, moves.GetTailPosition());
    }

    // The lead-out behind the pass, as the lead-in: where its way to an automatic retract
    // point (or to the plunge point) leaves the tool-centre region, it goes to the pass's end,
    // and without its corrector distance, arc and shift when those still leave it.
    void LeadOutInside(CGrElemTree& moves, double shift)
    {
        const bool automatic = cy.retract_position == 1 || cy.retract_position == 2
            || (cy.retract_position == 3 && (cy.plunge_position == 1 || cy.plunge_position == 2));
        if (!automatic) {
            // To a fixed point: when the way there comes nearer the walls than the tool may,
            // the tool leaves the pass at its end instead.
            std::vector<CGeometrie*> before;
            for (POSITION p = moves.GetHeadPosition(); p;)
                if (auto* g = dynamic_cast<CGeometrie*>(moves.GetNext(p)))
                    before.push_back(g->Duplicate());
            Pass_Add_Lead_Out(moves, c, static_cast<signed char>(-dir), shift);
            if (ExitTooNear(moves)) {
                Plunge_Point_Refused(c, c.retractPoint, 2, true);
                while (!moves.IsEmpty())
                    delete moves.RemoveHead();
                for (CGeometrie* g : before)
                    moves.AddTail(g->Duplicate());
                const double z = c.retractPoint.z;
                c.retractPoint = Path_End_Point(moves);
                c.retractPoint.z = z;
                Pass_Add_Lead_Out(moves, c, static_cast<signed char>(-dir), shift);
                if (ExitTooNear(moves) || LeadOutTooNear(moves)) {
                    while (!moves.IsEmpty())
                        delete moves.RemoveHead();
                    for (CGeometrie* g : before)
                        moves.AddTail(g->Duplicate());
                    LeadOutBare(moves);
                }
            }
            for (CGeometrie* g : before)
                delete g;
            return;
        }
        std::vector<CGeometrie*> kept;
        for (POSITION p = moves.GetHeadPosition(); p;)
            if (auto* g = dynamic_cast<CGeometrie*>(moves.GetNext(p)))
                kept.push_back(g->Duplicate());
        auto restore = [&] {
            while (!moves.IsEmpty())
                delete moves.RemoveHead();
            for (CGeometrie* g : kept)
                moves.AddTail(g->Duplicate());
        };
        const CVector retract = c.retractPoint;
        Pass_Add_Lead_Out(moves, c, static_cast<signed char>(-dir), shift);
        if (LeadOutTooNear(moves)) {
            restore();
            c.retractPoint = Path_End_Point(moves);
            c.retractPoint.z = retract.z;
            Pass_Add_Lead_Out(moves, c, static_cast<signed char>(-dir), shift);
            if (LeadOutTooNear(moves)) {
                restore();
                LeadOutBare(moves);
            }
        }
        for (CGeometrie* g : kept)
            delete g;
    }

    // The lead-out to the pass's end without its corrector distance, arc and shift; when even
    // that comes nearer the walls than the tool may, none: the tool climbs out at the pass's
    // end.
    void LeadOutBare(CGrElemTree& moves)
    {
        std::vector<CGeometrie*> kept;
        for (POSITION p = moves.GetHeadPosition(); p;)
            if (auto* g = dynamic_cast<CGeometrie*>(moves.GetNext(p)))
                kept.push_back(g->Duplicate());
        const double corrector = cy.exit_corrector_distance, radius = cy.exit_radius;
        cy.exit_corrector_distance = 0.0;
        cy.exit_radius = 0.0;
        Pass_Add_Lead_Out(moves, c, static_cast<signed char>(-dir), 0.0);
        cy.exit_corrector_distance = corrector;
        cy.exit_radius = radius;
        if (LeadOutTooNear(moves) || ExitTooNear(moves)) {
            while (!moves.IsEmpty())
                delete moves.RemoveHead();
            for (CGeometrie* g : kept)
                moves.AddTail(g);
            kept.clear();
        }
        for (CGeometrie* g : kept)
            delete g;
    }

    // B of a pass not opened at an exit point.
    CVector EndChoice(const CGrElemTree& moves, bool closed) const
    {
        switch (cy.retract_position) {
        case 0:
            return c.retractPoint;
        case 3:
            return c.approachPoint;
        case 1:
        case 2:
            if (closed && cy.plunge_position == 0)
                return c.approachPoint;
            break;
        default:
            break;
        }
        return Path_End_Point(moves);
    }

    // One chain (generated profile K) into the pass output.
    void Chain(int K, int j, CGrElemTree& passOut)
    {
        COffsetSet& s = c.profileSet;
        const bool closed = s.open[K] == 0;
        CGrElemTree moves;
        // Start point: past the rounding arcs of a closed profile, the middle of the next one.
        int skipped = 0;
        POSITION pos = s.elements.FindIndex(s.start[K]);
        CGeometrie* first = nullptr;
        for (int i = 0; i < s.count[K] && pos; ++i) {
            CGeometrie* g = static_cast<CGeometrie*>(s.elements.GetNext(pos));
            if (closed && g->GetType() == 3
                && static_cast<CArc_type*>(g)->GetFilletMark() == ROUNDING_FLAG) {
                ++skipped;
                continue;
            }
            first = g;
            break;
        }
        if (!first)
            return;
        CVector S = Elem_StartPoint(*first);
        if (closed)
            first->GetPointAt(0.5, &S);
        c.traversal.pathStart = S;
        Loops_Emit_Loop(c, moves, K, skipped, S);

        // The fixed plunge and retract points: where the tool may not go down or up (in the
        // part, in material the level above left), the pass's own start or end instead.
        bool plungeRefused = false, retractRefused = false;
        if (cy.plunge_position != 1 && cy.plunge_position != 2) {
            c.approachPoint.x = fixedPlunge.x;
            c.approachPoint.y = fixedPlunge.y;
            const bool fits = FixedPointFits(c.approachPoint);
            if (!fits || !ClearedAbove(passOut, c.approachPoint, j)) {
                Plunge_Point_Refused(c, c.approachPoint, fits ? 1 : 0);
                plungeRefused = true;
            }
        }
        if (cy.retract_position == 3 && cy.plunge_position != 1 && cy.plunge_position != 2) {
            // The plunge's point serves as the retract point, where it stands now.
            c.retractPoint.x = c.approachPoint.x;
            c.retractPoint.y = c.approachPoint.y;
            retractRefused = plungeRefused;
        } else if (cy.retract_position == 0) {
            c.retractPoint.x = fixedRetract.x;
            c.retractPoint.y = fixedRetract.y;
            if (!FixedPointFits(c.retractPoint)) {
                Plunge_Point_Refused(c, c.retractPoint, 0, true);
                retractRefused = true;
            }
        }

        // Cut points.
        CVector A, B;
        bool cut = false;
        if (entryOn) {
            A = c.entryPoint;
            B = exitOn ? c.exitPoint : closed ? A : Path_End_Point(moves);
            cut = true;
        } else {
            B = exitOn ? c.exitPoint : EndChoice(moves, closed);
            A = closed ? B : Path_Start_Point(moves);
            cut = exitOn;
        }
        if (cut)
            Contour_Open_At(moves, A, B);
        if (plungeRefused)
            c.approachPoint = Path_Start_Point(moves);
        if (retractRefused)
            c.retractPoint = Path_End_Point(moves);

        // Plunge and retract points.
        if (cy.plunge_position == 1) {
            if (Zero(dp) || dp == NOT_IN_USE)
                c.approachPoint = Path_Start_Point(moves);
            else
                Pass_Approach_Point(1, moves, &c.approachPoint, approachLists[0], dir, dp,
                                    cy.entry_shift_distance);
            if (TooNearTheSources(c.approachPoint))
                c.approachPoint = Path_Start_Point(moves);
            if (cy.retract_position == 3)
                c.retractPoint = c.approachPoint;
        }
        if (cy.retract_position == 1) {
            if (Zero(dr))
                c.retractPoint = Path_End_Point(moves);
            else
                Pass_Retract_Point(1, moves, &c.retractPoint, approachLists[retractList], dir,
                                   dr, cy.exit_shift_distance);
            if (TooNearTheSources(c.retractPoint))
                c.retractPoint = Path_End_Point(moves);
            if (closed && cy.plunge_position == 1 && std::fabs(dr - dp) < GEOM_TOL) {
                if (!entryOn)
                    c.approachPoint = c.retractPoint;
                else if (exitOn && A.Dist(B) < GEOM_TOL)
                    c.retractPoint = c.approachPoint;
                else if (!exitOn)
                    c.retractPoint = c.approachPoint;
            }
        }
        if (closed && !entryOn && !exitOn) {
            const CVector b = EndChoice(moves, closed);
            Contour_Open_At(moves, b, b);
            if (plungeRefused)
                c.approachPoint = Path_Start_Point(moves);
            if (retractRefused)
                c.retractPoint = Path_End_Point(moves);
        }
        if (cy.plunge_position == 2) {
            Pass_Approach_Point(2, moves, &c.approachPoint, approachLists[0], dir,
                                dp, cy.entry_shift_distance);
            if (cy.retract_position == 3)
                c.retractPoint = c.approachPoint;
        }
        RetractPointAgain(moves, closed);

        // Feed, overlap length.
        Path_Set_Feed(moves, TRUE, moves.GetHeadPosition(), c.feeds[FEED_WORK]);
        double whole = 0.0, lambda = 0.0;
        Chain_Length_Part(&whole, &lambda, cy.retract_value.GetText(), moves);
        CGrElemTree overlap;
        if (closed && cy.retract_type == 1 && lambda < GEOM_TOL)
            Path_Take_Length(overlap, std::fabs(lambda), FALSE, moves);
        lambda = std::fabs(lambda);

        // Lead-in and plunge.
        const double entryRadius = cy.entry_radius;
        if (reference && !Zero(cy.entry_radius))
            cy.entry_radius += (cy.entry_radius < 0 ? -1 : 1) * D / 2.0;
        LeadInInside(moves);
        cy.entry_radius = entryRadius;
        CGrElemTree plunge;
        double from = cy.plunge_type == 3 ? saved.z : L;
        const CVector endBefore = Path_End_Point(moves);
        CToolRoom room;
        if (strategy == CONTOURING && !reference && !chamfer) {
            const double keep = radius + std::min(c.sideAllowance, c.islandAllowance);
            for (int i = 0; i < c.profileSet.sourceCount; ++i) {
                std::vector<CGeometrie*> run;
                POSITION p = c.profileSet.elements.FindIndex(c.profileSet.start[i]);
                for (int e = 0; e < c.profileSet.count[i] && p; ++e)
                    run.push_back(dynamic_cast<CGeometrie*>(c.profileSet.elements.GetNext(p)));
                room.AddWall(run, 0, keep);
            }
        }
        Pass_Add_Plunge_In_Room(room, from, moves, plunge, cy.plunge_type, cy.plunge_shape, tool, c.approachPoint,
                                cy.entry_shift_distance, cy.plunge_value, cy.ramp_angle, cy.plunge_length,
                                c.currentZ, c.feeds[FEED_PLUNGE], c.feeds[FEED_APPROACH]);
        if (!chamfer && Path_End_Point(moves).Dist2XY(endBefore) >= GEOM_TOL2)
            RetractPointAgain(moves, closed);

        // Exit and retract.
        double e = cy.exit_shift_distance;
        const double exitRadius = cy.exit_radius;
        if (reference && !Zero(cy.exit_radius))
            cy.exit_radius += (cy.exit_radius < 0 ? -1 : 1) * D / 2.0;
        if (!closed && cy.retract_type == 1 && !Zero(e)) {
            CGraphicElem* last = nullptr;
            POSITION lp = nullptr;
            if (Path_Last_Elem(&last, nullptr, moves, &lp))
                Path_Extend_End(static_cast<CGeometrie*>(last), e, moves, lp);
            e = 0.0;
        } else if (cy.retract_type == 1) {
            MoveAll(overlap, moves);
        } else {
            LeadOutInside(moves, e);
        }
        const double height = cy.retract_type == 0 ? c.currentZ : cy.retract_type == 1 ? saved.z : L;
        Pass_Add_Retract(moves, cy.retract_type, cy.retract_shape, c.feeds[FEED_WORK],
                         c.feeds[FEED_RETRACT], c.feeds[FEED_RISE], lambda, height);
        if (cy.retract_type == 1) {
            c.retractPoint.z = Path_End_Point(moves).z;
            if (cy.retract_position == 2)
                Pass_Retract_Point(2, moves, &c.retractPoint, approachLists[retractList], dir, dr,
                                   cy.exit_shift_distance);
            LeadOutInside(moves, e);
        }
        cy.exit_radius = exitRadius;
        while (!overlap.IsEmpty())
            delete overlap.RemoveHead();

        // Tabs: only the passes at the finishing distance meet them.
        bool tabs = false;
        if (cy.tabs_on >= 1) {
            const double X = strategy == FOLLOWING || reference ? c.sideAllowance : D / 2.0 + c.sideAllowance;
            tabs = Path_Apply_Tabs(plunge, moves, op, X, D / 2.0);
        }
        LinkKeepsOff(true);
        Path_Link_Gaps(moves, c);
        LinkKeepsOff(false);

        CGrElemTree chainOut;
        bool compensated = false;
        const int compKind = cy.sens == 1 ? TECH_CUTCOM_LEFT : TECH_CUTCOM_RIGHT;
        const double corrector = tool.cor_radius.GetValue();
        if (cy.corrector >= 1 && (cy.plunge_type == 2 || cy.plunge_type == 3)) {
            CGraphicElem* f = nullptr;
            POSITION fp = nullptr;
            if (Path_First_Elem(nullptr, plunge, &f, &fp)) {
                CGeometrie* g = static_cast<CGeometrie*>(f);
                if (g->GetType() != 2 || Elem_StartPoint(*g).Dist2XY(Elem_EndPoint(*g)) >= GEOM_TOL2) {
                    plunge.AddHead(new CTech_infos_type(static_cast<signed char>(compKind), corrector));
                    compensated = true;
                }
            }
        }
        MoveAll(plunge, chainOut);
        const bool subprograms = !Path_HasSweptProfile(&op) && !tabs && !swept
            && tool.Family == TOOL_FAMILY_MILL && (tool.type == 0 || tool.type == 1) && n == 1
            && c.levelCount > 1 && cy.sens != 2 && cy.plunge_type != 2 && cy.plunge_type != 3;
        if (subprograms)
            chainOut.AddTail(new CTech_infos_type(j == 0 ? TECH_SUB_BEGIN : TECH_SUB_CALL, K));
        if (cy.corrector >= 1 && !compensated)
            chainOut.AddTail(new CTech_infos_type(static_cast<signed char>(compKind), corrector));
        if (firstChain && approach && !approach->moves.empty()) {
            CVector p(0, 0, 0);
            if (Chain_First_Start(&p, &chainOut) || Chain_First_Start(&p, &moves))
                approach->MoveAbove(p.x, p.y);
        }
        Pass_Append_Modulated(c, chainOut, moves, j, 0);
        if (subprograms)
            chainOut.AddTail(new CTech_infos_type(TECH_SUB_END, K));
        // Both ways, a chamfering pass runs its odd levels backwards.
        if (chamfer && cy.sens == 2 && j % 2 == 1)
            Path_Reverse(chainOut);
        if (!firstChain) {
            const double ref = saved.z;
            LinkKeepsOff(true);
            Path_Link(chamfer ? nullptr : &ref, c, passOut, nullptr, Path_End_Point(passOut),
                      Path_Start_Point(chainOut), -1.0);
            LinkKeepsOff(false);
        }
        Path_Append(passOut, chainOut);
        L = Path_End_Point(passOut).z;
        firstChain = false;
    }

    int dir = 1;
};

// The contour passes; a chamfering pass has one side pass, the nominal tool radius, the
// direction of the direction rule (odd levels run backwards both ways), the profiles in the
// set's order, and transitions without reference height.
void ContourPasses(CPathContext& c, const CApproachMoves* approach, CGrElemTree& path,
                   CGrElemTree** profileSlot, BYTE swept, CVector position, bool chamfer)
{
    if (!c.cycle || !c.tool || !c.operation)
        return;
    CCycles_fraisage& cy = *c.cycle;
    const CTool& tool = *c.tool;
    COneUsinage& op = *c.operation;
    const int strategy = cy.strategy;
    const int n = chamfer ? 1 : std::max(1, static_cast<int>(cy.contour_number));
    const int a = cy.z_priority && !chamfer ? n : 1, b = cy.z_priority || chamfer ? 1 : n;

    // Neutral following: the engraving path.
    if (strategy == FOLLOWING && Zero(cy.side_offset.GetValue())
        && (cy.plunge_position == 1 || cy.plunge_position == 2) && Zero(cy.plunge_x)
        && (cy.retract_position == 1 || cy.retract_position == 2) && Zero(cy.retract_x)
        && cy.plunge_type == 0 && cy.retract_type == 0 && Zero(cy.entry_shift_distance)
        && Zero(cy.exit_shift_distance)) {
        Engraving_Path(c, tool);
        return;
    }

    // A contour cuts a band along its chains: beside it the material stands to the top at
    // every level, and transitions below the top never cross at the rapid feed.
    c.levelsClearWhole = false;
    const int passes = cy.corrector > 1 && strategy == CONTOURING ? 2 : 1;
    const CVector approach0 = c.approachPoint;
    const double speed = tool.cut_conditions.spindle.GetValue();
    const signed char islandSign = cy.island_geometry == 1 ? -1 : 1;
    const double preOffset = cy.max_angle.GetValue();
    for (int k = 0; k < passes; ++k) {
        ContourRun run(c, approach, swept, chamfer);
        run.n = n;
        run.reference = passes == 2 && k == 0;
        if (k == 1) {
            c.profileSet.Clear(true);
            c.profileSet.AddClosedRuns(c);
            c.approachPoint = approach0;
        }
        run.saved = c.approachPoint;
        run.fixedPlunge = c.approachPoint;
        run.fixedRetract = c.retractPoint;
        run.entryOn = Operation_Point_On_Contour(op, c.entryPoint);
        run.exitOn = Operation_Point_On_Contour(op, c.exitPoint);
        run.ApproachContours();

        CGrElemTree passOut;
        Path_Set_Spindle(TECH_SPINDLE_CW, tool.cut_conditions.sens, passOut, nullptr, speed);
        run.L = position.z;
        for (int ia = 0; ia < a; ++ia) {
            if (run.reference)
                Build_Island_Profiles(c, 0, 0.0, 0.0, 0.0, cy.depth_offset);
            else if (strategy == CONTOURING)
                Build_Island_Profiles(c, 0, run.D, tool.GetCornerRadius(), c.sideAllowance, cy.depth_offset);
            else
                Build_Island_Profiles(c, 0, 0.0, 0.0, c.sideAllowance, cy.depth_offset);
            if (cy.z_priority && !chamfer)
                run.L = position.z;
            bool levelsEnd = false;
            for (int j = 0; j < c.levelCount && !levelsEnd; ++j) {
                c.currentZ = c.approachPoint.z = c.retractPoint.z = c.zLevels[static_cast<size_t>(j)];
                c.profileSet.Clear(true);
                const double depthHere = c.currentZ - c.topZ;
                double De = strategy == FOLLOWING ? 0.0
                          : chamfer             ? tool.GetDiameter()
                                                : Tool_Effective_Diameter(tool, &depthHere);
                const double r = strategy == FOLLOWING ? 0.0 : tool.GetCornerRadius();
                for (int ib = 0; ib < b; ++ib) {
                    const double s = (a - ia - 1) * c.sideStep + (b - ib - 1) * c.sideStep;
                    c.profileSet.Clear(true);
                    c.profileSet.sourceCount = 0;
                    CProfileList chains;
                    op.Chain_Offset_Contour(&chains, 0, -1, -1, islandSign, 1, op.GetDefUsi(),
                                            c.currentZ, 0.0, r, De);
                    if (run.reference && cy.corrector > 1) {
                        // The chain moved out by the side offset and the allowance, its
                        // concave corners rounded to the tool.
                        CProfileList rounded;
                        for (POSITION p = chains.GetHeadPosition(); p;) {
                            CProfile* chain = chains.GetNext(p);
                            CProfileList out;
                            Chain_Offset_Uniform(out, chain->IsOpen(), islandSign * (s + De / 2.0 + c.sideAllowance),
                                                 2 * M_PI, *chain);
                            for (POSITION q = out.GetHeadPosition(); q;) {
                                CProfile* piece = out.GetNext(q);
                                CProfileList back;
                                Chain_Offset_Uniform(back, piece->IsOpen(), -islandSign * De / 2.0, 2 * M_PI, *piece);
                                for (POSITION w = back.GetHeadPosition(); w;)
                                    rounded.AddTail(back.GetNext(w));
                                piece->DeleteAll();
                                delete piece;
                            }
                            chain->DeleteAll();
                            delete chain;
                        }
                        chains.RemoveAll();
                        for (POSITION p = rounded.GetHeadPosition(); p;)
                            chains.AddTail(rounded.GetNext(p));
                        rounded.RemoveAll();
                    }
                    bool zSet = false;
                    for (POSITION p = chains.GetHeadPosition(); p;) {
                        CProfile* chain = chains.GetNext(p);
                        if (!zSet && !chain->IsEmpty()) {
                            c.currentZ = Elem_StartPoint(*static_cast<CGeometrie*>(chain->GetHead())).z;
                            zSet = true;
                        }
                        if (cy.corner_type >= 2 && !Zero(preOffset))
                            chain->OffsetSimple(cy.corner_type == 2 ? preOffset : -preOffset);
                        c.profileSet.AddChain(*chain, static_cast<BYTE>(cy.island_geometry), 0, 0);
                        chain->DeleteAll();
                        delete chain;
                    }
                    chains.RemoveAll();
                    COffsetSet& set = c.profileSet;
                    const int own = set.profileCount;
                    const bool islands = KeepsOffIslands(c, strategy, chamfer, run.reference, own);
                    if (islands)
                        AddIslandsInside(c, own, r, De);
                    set.sourceCount = set.profileCount;
                    // Direction of travel.
                    auto reverseSources = [&] {
                        for (int i = 0; i < set.sourceCount; ++i) {
                            set.ReverseProfile(i);
                            set.orientation[i] = static_cast<signed char>(-set.orientation[i]);
                        }
                    };
                    run.dir = 1;
                    if ((tool.cut_conditions.sens == 0) != (cy.sens == 1)) {
                        reverseSources();
                        run.dir = -1;
                    }
                    if (!chamfer && cy.sens == 2 && (ia + ib + j) % 2 == 1) {
                        reverseSources();
                        run.dir = -run.dir;
                    }
                    // The one offset of this side pass.
                    double first = 0.0, sideA = c.sideAllowance, islandA = c.islandAllowance;
                    if (run.reference) {
                        sideA = islandA = 0.0;
                    } else if (chamfer) {
                        first = tool.GetDiameter() / 2.0;
                    } else if (strategy == CONTOURING) {
                        if (Path_HasSweptProfile(&op))
                            first = tool.GetDiameter() / 2.0 + s;
                        else
                            first = Tool_Effective_Diameter(tool, &depthHere) / 2.0 + s;
                    }
                    set.OffsetGenerations(1, static_cast<signed char>(run.dir), first, first, sideA,
                                          islandA, c.maxCornerAngle);
                    if (islands)
                        DropLoopsOffTheContour(set, own, first + sideA);
                    if (set.profileCount <= set.sourceCount || set.count[set.sourceCount] == 0) {
                        // A chamfering pass cuts no deeper level once one leaves nothing.
                        levelsEnd = chamfer;
                        break;
                    }
                    SetTreesZ(run.approachLists[0], c.currentZ);
                    SetTreesZ(run.approachLists[1], c.currentZ);
                    if (!chamfer)
                        set.OrderPassesNearest(c, cy.sens == 2);
                    for (int K = set.sourceCount; K < set.profileCount; ++K)
                        run.Chain(K, j, passOut);
                }
            }
            Delete_Island_Profiles(c);
        }

        // End of the pass: up to the approach height, or above the group when higher.
        double T = run.saved.z;
        if (run.L > T) {
            if (COneUsinage* head = Milling_FindGroupHead(op.group)) {
                CVector min, max;
                head->ComputeBox(&min, &max);
                T = max.z + 2.0;
            }
        }
        if (std::fabs(run.L - T) >= GEOM_TOL && run.L < T) {
            CGraphicElem* last = nullptr;
            POSITION lp = nullptr;
            if (Path_Last_Elem(&last, nullptr, passOut, &lp) && last->GetType() == 2) {
                CGeometrie* g = static_cast<CGeometrie*>(last);
                const CVector s0 = Elem_StartPoint(*g), e0 = Elem_EndPoint(*g);
                if (s0.Dist2XY(e0) < GEOM_TOL2 && s0.z < e0.z
                    && std::fabs(FeedInForce(passOut) - c.feeds[FEED_RISE]) < GEOM_TOL) {
                    passOut.RemoveAt(lp);
                    delete g;
                }
            }
            const CVector end = Path_End_Point(passOut);
            CGoto_type* up = new CGoto_type(6, end.x, end.y, T, c.feeds[FEED_RISE]);
            up->SetStartPoint(end.x, end.y, run.L);
            passOut.AddTail(up);
        }
        if (CReferentiel* frame = op.attributes.GetReferential()) {
            passOut.AddTail(new CTech_infos_type(TECH_MOVES_FRAME, frame));
            passOut.AddTail(new CTech_infos_type(TECH_FRAME_CLOSE, 0.0));
        }
        Path_Set_Spindle(TECH_SPINDLE_STOP, 1, passOut, nullptr, speed);
        DeleteTrees(run.approachLists[0]);
        DeleteTrees(run.approachLists[1]);

        if (!run.reference) {
            MoveAll(passOut, path);
        } else if (profileSlot && !*profileSlot) {
            *profileSlot = new CGrElemTree;
            MoveAll(passOut, **profileSlot);
        } else {
            while (!passOut.IsEmpty())
                delete passOut.RemoveHead();
        }
    }
}

}  // namespace

void Strategy_Contour(CPathContext& c, const CApproachMoves* approach, CGrElemTree& path,
                      CGrElemTree** profileSlot, BYTE swept, CVector position)
{
    ContourPasses(c, approach, path, profileSlot, swept, position, false);
}

void Chamfer_Contour_Pass(CPathContext& c, const CApproachMoves* approach, CGrElemTree& path,
                          CGrElemTree** profileSlot, BYTE swept, CVector position)
{
    ContourPasses(c, approach, path, profileSlot, swept, position, true);
}
