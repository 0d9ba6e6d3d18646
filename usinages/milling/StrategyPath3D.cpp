/*
 * Turns the machined elements into a tool path that keeps their own heights and is repeated at
 * every Z level. The elements are copied into a chain, which is offset sideways if needed, opened
 * at the entry and exit points and given its leads; each level then adds translated copies of that
 * chain to the path. The order matters: the plunge and retract guides are offset from the chain
 * before its own offset replaces it, and the leads need the final approach and retract points.
 * Those points and the altitudes are written back into the context.
 */
#include "milling/StrategyPath3D.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

#include "geometry/Arc_type.h"
#include "geometry/Chains.h"
#include "geometry/CurveApprox.h"
#include "geometry/DoubleArray.h"
#include "geometry/ElemJoin.h"
#include "geometry/Goto_type.h"
#include "geometry/Polyline_type.h"
#include "geometry/Segment_type.h"
#include "geometry/Spline_type.h"
#include "geometry/Tech_infos_type.h"
#include "milling/ChainLoops.h"
#include "milling/ChainOffset.h"
#include "milling/EngravingPath.h"
#include "milling/OffsetTrim.h"
#include "milling/PassLeads.h"
#include "milling/PathContext.h"
#include "milling/PathLink.h"
#include "milling/PathList.h"
#include "milling/PathRecords.h"
#include "milling/StrategyMessages.h"
#include "operations/OneUsinage.h"
#include "tools/Cycles_fraisage.h"
#include "tools/Tool.h"

namespace {

enum { PATH_FOLLOWING_3D = 13, CONTOURING_3D = 14, CHAMFERING = 15 };

constexpr double SPLINE_TOLERANCE = 0.008;
constexpr double NO_LEVEL = -999999999999.0;

bool Zero(double v)
{
    return std::fabs(v) < GEOM_TOL;
}

// Null for a null element and for records that are no contour, so that callers skip both with one
// test.
CGeometrie* Geom(CGraphicElem* e)
{
    return e && e->IsContourElement() ? static_cast<CGeometrie*>(e) : nullptr;
}

void AddSegments(const CPolyline_type& p, CGrElemTree& out)
{
    // Written as i + 1 < count because the count is unsigned: count - 1 would wrap round on an
    // empty polyline.
    for (UINT i = 0; i + 1 < p.GetCount(); ++i)
        if (p.GetPoint(i).Dist(p.GetPoint(i + 1)) >= GEOM_TOL)
            out.AddTail(new CSegment_type(p.GetPoint(i), p.GetPoint(i + 1)));
}

// Copies of the machined elements of 0.0005 or more as chain elements. Without an offset to
// follow, a flat spline becomes segments and arcs, any other spline the segments of its
// approximating polyline; with an offset, a flat spline becomes segments and arcs and an
// arc out of the plane a spline. Polylines always become segments.
void BuildChain(const CGraphicElemList& source, bool offsetFollows, CGrElemTree& out)
{
    for (POSITION pos = source.GetHeadPosition(); pos;) {
        CGeometrie* g = Geom(source.GetNext(pos));
        if (!g || g->GetLength() < GEOM_TOL)
            continue;
        const bool flat = g->IsFlat();
        if (auto* s = dynamic_cast<CSpline_type*>(g)) {
            if (flat) {
                int n = 0;
                Spline_To_Elems(*s, &n, &out, SPLINE_TOLERANCE, SPLINE_TO_ARCS);
            } else if (!offsetFollows && s->GetPolyline()) {
                AddSegments(*s->GetPolyline(), out);
            } else {
                // Reached when an offset follows, or when the spline out of the plane has no
                // approximating polyline to take segments from.
                out.AddTail(s->Duplicate());
            }
        } else if (auto* p = dynamic_cast<CPolyline_type*>(g)) {
            AddSegments(*p, out);
        } else if (auto* a = dynamic_cast<CArc_type*>(g); a && offsetFollows && !flat) {
            if (CSpline_type* spline = a->ToSpline())
                out.AddTail(spline);
            else
                out.AddTail(a->Duplicate());
        } else {
            out.AddTail(g->Duplicate());
        }
    }
}

// The point of the tree nearest p; p itself for an empty tree.
CVector NearestOn(const CGrElemTree& tree, const CVector& p)
{
    // The element found tells whether the search succeeded; q is returned only when there is one.
    CVector q = p;
    CGraphicElem* e = nullptr;
    POSITION at = nullptr;
    double d = 0.0;
    Chain_Nearest_Point(tree, 0, tree.GetCount(), &p, &q, &e, &at, &d, 0);
    return e ? q : p;
}

// The chain offset in XY by the distance for every element, cleared of what gouges the
// chain, chained into loops (open chains kept) of the orientation filter.
void OffsetChain(const CPathContext& c, const CGrElemTree& chain, double distance, int open,
                 signed char orientation, CGrElemTree& out)
{
    // The offset and the gouge removal both read one distance per chain element, so the array must
    // be as long as the chain.
    CDoubleArray distances;
    for (int i = 0; i < chain.GetCount(); ++i)
        distances.Add(distance);
    CGrElemTree raw;
    Chain_Offset_3D(chain, &raw, chain.GetCount(), distances, open, c.maxCornerAngle);
    Offset_Remove_Gouging(chain, distances, raw);
    CGraphicElemList loose;
    while (!raw.IsEmpty())
        loose.AddTail(raw.RemoveHead());
    // The offset pieces come loose and are joined again here; out stays empty when none is left,
    // which the callers take as a distance too large for the shape.
    CProfileList loops;
    Chain_Loops_From_Elems(loose, loops, 0, 0, 1, orientation);
    Profiles_To_Tree(loops, out);
}

// Reverses the chain end to end; its cached curve with it.
void ReverseChain(CProfile& chain)
{
    Elems_Reverse(chain, 0, chain.GetCount(), true);
    chain.ReindexAll();
}

// The feed in force at the end of the path, or the fallback.
double FeedInForce(const CGraphicElemList& path, double fallback)
{
    // Callers read this before they add a feed record of their own, to put the former feed back
    // afterwards.
    const CTech_infos_type* r = Path_Find_Feed_Back(path, nullptr);
    return r ? r->GetValue() : fallback;
}

}  // namespace

// Moves the elements without copying them: target receives them, and the emptied profiles are
// deleted, so pointers to those profiles are dead after the call.
void Profiles_To_Tree(CProfileList& profiles, CGrElemTree& target)
{
    for (POSITION pos = profiles.GetHeadPosition(); pos;) {
        CProfile* p = profiles.GetNext(pos);
        while (!p->IsEmpty())
            target.AddTail(p->RemoveHead());
        p->RemoveAll();
        delete p;
    }
    profiles.RemoveAll();
}

// A point at distance a beyond the chain's start (plunge) or end, measured along the end element,
// then moved sideways by x. With tangent (1,0,0), s = 1 and x = 5 the shift is (0,5,0), to the
// left; surfaceForm turns it to the right. The tangent's Z stays in the shift, so on a slope the
// point also changes height. A chain without contour elements gives the origin.
CVector Path_Perpendicular_Position(CGrElemTree& chain, bool plunge, double a, double x, int s,
                                    bool surfaceForm)
{
    POSITION pos = plunge ? chain.GetHeadPosition() : chain.GetTailPosition();
    CGeometrie* e = nullptr;
    // Records at the end of the chain are passed over; pos is set back onto the element found, as
    // the neighbour search below starts from it.
    while (pos && !e) {
        POSITION here = pos;
        e = Geom(plunge ? chain.GetNext(pos) : chain.GetPrev(pos));
        if (e)
            pos = here;
    }
    if (!e)
        return CVector(0, 0, 0);
    const double length = e->GetLength();
    // For a length of 10 and a = 2 this is -0.2 at the start and 1.2 at the end; a negative a
    // falls inside the element.
    const double t = length > 0.0 ? (plunge ? -a / length : 1.0 + a / length) : (plunge ? 0.0 : 1.0);
    CVector Q(0, 0, 0);
    auto* spline = dynamic_cast<CSpline_type*>(e);
    // Outside its range a spline is lengthened and its new end taken, instead of being evaluated
    // there. This is done on a copy, so the chain keeps its shape.
    if (spline && !surfaceForm && (t < 0.0 || t > 1.0)) {
        CGeometrie* copy = spline->Duplicate();
        if (t < 0.0) {
            Elem_ExtendBy(*copy, 1, -t * length);
            Q = Elem_StartPoint(*copy);
        } else {
            Elem_ExtendBy(*copy, 0, (t - 1.0) * length);
            Q = Elem_EndPoint(*copy);
        }
        delete copy;
    } else {
        e->GetPointAt(t, &Q);
    }
    // On the far end of the element the neighbour gives the tangent.
    CGeometrie* tangentElem = e;
    const CVector farEnd = plunge ? Elem_EndPoint(*e) : Elem_StartPoint(*e);
    // Happens when a is about minus the element's length, so that the point lies where the next
    // element begins.
    if (Q.Dist(farEnd) < GEOM_TOL) {
        POSITION n = pos;
        CGeometrie* neighbour = nullptr;
        // The first step only passes over the element itself; the loop then looks for the next
        // contour element.
        if (plunge)
            chain.GetNext(n);
        else
            chain.GetPrev(n);
        while (n && !neighbour)
            neighbour = Geom(plunge ? chain.GetNext(n) : chain.GetPrev(n));
        if (neighbour)
            tangentElem = neighbour;
    }
    CVector T(1, 0, 0);
    tangentElem->GetTangentAt(&Q, &T);
    const double sigma = s > 0 ? 1.0 : s < 0 ? -1.0 : 0.0;
    CVector side = surfaceForm ? CVector(sigma * T.y, -sigma * T.x, T.z)
                               : CVector(-sigma * T.y, sigma * T.x, T.z);
    side.SetLength(x);
    return Q + side;
}

// Without a cycle, tool, operation or machined geometry the path is left as it was. The cycle can
// change too: a guide that cannot be built switches its plunge or retract position to 2 for good.
void Strategy_Path_3D(CPathContext& c, CGrElemTree& path, CVector position,
                      const CApproachMoves* approach)
{
    if (!c.cycle || !c.tool || !c.operation || !c.operation->machinedGeometry)
        return;
    CCycles_fraisage& cy = *c.cycle;
    const CTool& tool = *c.tool;
    COneUsinage& op = *c.operation;
    const int strategy = cy.strategy;
    // The tool radius counts for the contouring and for the chamfering, whose contact point
    // lies at the allowance from the tool's axis.
    const bool byRadius = strategy == CONTOURING_3D || strategy == CHAMFERING;
    const double radius = tool.GetDiameter() / 2.0;
    const double speed = tool.cut_conditions.spindle.GetValue();

    // 1. Approach and safe heights.
    const double h = cy.plunge_z + c.topZ;
    // The sentinel tells "no element measured" from a real height, and is replaced by 0 below.
    double top = -GEOM_UNSET;
    for (POSITION pos = op.machinedGeometry->GetHeadPosition(); pos;) {
        CGeometrie* g = Geom(op.machinedGeometry->GetNext(pos));
        if (!g || g->GetLength() < GEOM_TOL)
            continue;
        CVector lo, hi;
        g->GetBoundingBox(&lo, &hi);
        top = std::max(top, hi.z);
    }
    if (top == -GEOM_UNSET)
        top = 0.0;
    double highestLevel = NO_LEVEL;
    for (double z : c.zLevels)
        highestLevel = std::max(highestLevel, z);
    // The levels are added to the elements' own heights, so the highest point reached is top plus
    // the highest level. With h = 2, top = 10 and levels -1 and -3, zSafe is 11.
    const double zSafe = h + top + highestLevel;
    if (c.shortAltitudeType == ALTITUDE_APPROACH)
        c.shortAltitude = zSafe;
    if (c.longAltitudeType == ALTITUDE_APPROACH)
        c.longAltitude = zSafe;

    // 2. Direction sign.
    const bool toolTurns = tool.cut_conditions.sens != 0;
    // The sign is 1 when exactly one of the two holds: the tool's sens is not 0, or the cycle's
    // sens is 1. It decides whether the chain is reversed and on which side the perpendicular
    // positions and the leads lie.
    const signed char s = (toolTurns && cy.sens != 1) || (!toolTurns && cy.sens == 1) ? 1 : -1;

    // 3, 4. The chain.
    const bool offsetFollows = !Zero(c.sideAllowance) || byRadius;
    CProfile chain;
    BuildChain(*op.machinedGeometry, offsetFollows, chain);
    chain.CheckOpen();
    // The elements, the orientation sign and the companion curve are turned together, so that all
    // three describe the same direction.
    if (cy.island_geometry == 1) {
        ReverseChain(chain);
        chain.SetOrientation(static_cast<signed char>(-chain.GetOrientation()));
        if (CGeometrie* curve = chain.GetCompanion())
            curve->Reverse();
    }

    // 5. The orientation filter of the loops.
    auto orientation = [&chain] {
        // The chain is captured by reference, so each call judges it as it stands at that moment.
        // A closed chain gives -1 only when its measured turn is -1.
        if (chain.IsOpen())
            return static_cast<signed char>(1);
        CVector lo, hi;
        const signed char turn = GetListRunBox(chain, 0, chain.GetCount(), &lo, &hi);
        return static_cast<signed char>(turn == -1 ? -1 : 1);
    };

    // 6. Plunge guide.
    CGrElemTree guides[2];
    // Points into guides and owns nothing, because plunge and retract may share one guide.
    CGrElemTree* retractGuide = nullptr;
    double v = cy.plunge_x;
    bool plungeGuide = false;
    if (cy.plunge_position == 1 && !Zero(v) && !chain.IsEmpty()) {
        // The distance counts from the contour to the tool's edge where the radius matters: v = 5
        // with a tool of diameter 10 gives a guide at 10 for 3D contouring, but at 5 for path
        // following.
        OffsetChain(c, chain, v + (byRadius ? radius : 0.0), 1, orientation(), guides[0]);
        if (guides[0].IsEmpty()) {
            Strategy_Show_Message(IDS_APPROACH_TOO_FAR, "Distance d'approche Trop Grande !");
            v = 0.0;
            // From here on the plunge point is found perpendicular to the chain's start, still
            // with the cycle's plunge_x.
            cy.plunge_position = 2;
        } else {
            plungeGuide = true;
        }
    }
    // 7. Retract guide.
    const double w = cy.retract_x;
    if (cy.retract_position == 1 && !Zero(w) && !chain.IsEmpty()) {
        // Equal distances would give the same loops, so the plunge guide serves again; plungeGuide
        // makes sure that it was really built.
        if (cy.plunge_position == 1 && std::fabs(w - v) < GEOM_TOL && plungeGuide) {
            retractGuide = &guides[0];
        } else {
            OffsetChain(c, chain, w + (byRadius ? radius : 0.0), 1, orientation(), guides[1]);
            if (guides[1].IsEmpty()) {
                Strategy_Show_Message(IDS_RETRACT_TOO_FAR, "Distance de retraction Trop Grande !");
                cy.retract_position = 2;
            } else {
                retractGuide = &guides[1];
            }
        }
    }

    // 8. Lateral offset.
    if (offsetFollows && !chain.IsEmpty()) {
        CGrElemTree moved;
        OffsetChain(c, chain, c.sideAllowance + (byRadius ? radius : 0.0), chain.IsOpen(),
                    orientation(), moved);
        // The old elements are freed before the offset ones move in, and the open state is worked
        // out anew for the new chain.
        chain.DeleteAll();
        while (!moved.IsEmpty())
            chain.AddTail(moved.RemoveHead());
        chain.CheckOpen();
    }
    auto freeGuides = [&guides] {
        DeleteElems(&guides[0]);
        DeleteElems(&guides[1]);
    };
    // Nothing to follow, or an offset that left nothing: no path is added, but the guides must
    // still be freed.
    if (chain.IsEmpty()) {
        freeGuides();
        return;
    }

    // 9. Positions.
    if (s == 1)
        ReverseChain(chain);
    const bool entryOn = Operation_Point_On_Contour(op, c.entryPoint);
    const bool exitOn = Operation_Point_On_Contour(op, c.exitPoint);
    const bool open = chain.IsOpen() != 0;
    // Provisional points at the chain's ends, replaced below when a guide exists. Position 0
    // leaves the context's point as it is, and retract position 3 takes over the plunge point.
    if (cy.plunge_position == 1)
        c.approachPoint = Path_Start_Point(chain);
    if (cy.retract_position == 1)
        c.retractPoint = Path_End_Point(chain);
    else if (cy.retract_position == 3)
        c.retractPoint = c.approachPoint;
    CVector start, end;
    if (entryOn) {
        start = c.entryPoint;
        // Without an exit point a closed chain ends where it starts, which makes a full turn,
        // while an open one runs to its own end.
        end = exitOn ? c.exitPoint : open ? Path_End_Point(chain) : start;
        Contour_Open_At(chain, start, end);
    } else {
        end = exitOn ? c.exitPoint
            : cy.retract_position == 0 ? c.retractPoint
            : cy.retract_position == 3 ? c.approachPoint
                                       : Path_End_Point(chain);
        // On a closed chain the start follows the end chosen above, so a fixed retract point also
        // draws the plunge point towards it on the guide.
        start = open ? Path_Start_Point(chain) : end;
        if (exitOn)
            Contour_Open_At(chain, start, end);
    }
    if (cy.plunge_position == 1 && plungeGuide) {
        c.approachPoint = NearestOn(guides[0], start);
    } else if (cy.plunge_position == 2) {
        c.approachPoint = Path_Perpendicular_Position(chain, true, cy.entry_shift_distance,
                                                      cy.plunge_x, s, false);
        // The approach point has just changed, so the copy taken earlier is renewed.
        if (cy.retract_position == 3)
            c.retractPoint = c.approachPoint;
    }
    if (cy.retract_position == 1 && retractGuide)
        c.retractPoint = NearestOn(*retractGuide, end);
    else if (cy.retract_position == 2)
        c.retractPoint = Path_Perpendicular_Position(chain, false, cy.exit_shift_distance,
                                                     cy.retract_x, s, false);
    // On a closed contour with equal plunge and retract distances one point serves for both. The
    // entry point decides it when given, otherwise the retract point does; an entry and an exit at
    // different places keep their two points.
    if ((cy.retract_position == 1 || cy.retract_position == 2) && !open
        && cy.plunge_position != 0 && std::fabs(cy.plunge_x - cy.retract_x) < GEOM_TOL) {
        if (!entryOn)
            c.approachPoint = c.retractPoint;
        else if (!exitOn || start.Dist(end) < GEOM_TOL)
            c.retractPoint = c.approachPoint;
    }

    // 10. Leads.
    std::set<CGraphicElem*> own;
    // Taken before the leads join the chain: an element missing from this set is later known to be
    // a lead and keeps its own feed.
    for (POSITION pos = chain.GetHeadPosition(); pos;)
        own.insert(chain.GetNext(pos));
    Path_Lead_In_3D(chain, s, cy.entry_type, cy.entry_shift_distance, cy.entry_corrector_distance,
                    cy.entry_radius, c.approachPoint, c.feeds[FEED_APPROACH]);
    Path_Lead_Out_3D(chain, s, cy.exit_type, cy.corrector, tool, cy.exit_shift_distance,
                     cy.exit_corrector_distance, cy.exit_radius, c.retractPoint,
                     c.feeds[FEED_RETRACT]);

    // 11. The chain once per level.
    const double work = c.feeds[FEED_WORK];
    bool opening = true;
    bool reversed = false;
    CVector last = position;
    double previousLevel = 0.0;
    for (size_t i = 0; i < c.zLevels.size(); ++i) {
        const double L = c.zLevels[i];
        // The height is measured above the current level but must still clear the previous one:
        // with h = 3 and levels -2 and -5 it is 3, then 6.
        c.shortApproach = c.longApproach = i == 0 ? h : previousLevel - L + h;
        for (POSITION pos = chain.GetHeadPosition(); pos;) {
            CGraphicElem* e = chain.GetNext(pos);
            CGeometrie* g = Geom(e);
            // Records take no level shift and no link; they are copied in place, so that the feeds
            // set by the leads come again at every level.
            if (!g) {
                if (CGeometrie* copy = dynamic_cast<CGeometrie*>(e))
                    path.AddTail(copy->Duplicate());
                continue;
            }
            CVector p = Elem_StartPoint(*g);
            p.z += L;
            if (opening) {
                // The opening's moves go above the first point, each at its own height, and
                // the spindle starts after them.
                if (approach)
                    approach->MoveAbove(p.x, p.y);
                Path_Set_Spindle(TECH_SPINDLE_CW, tool.cut_conditions.sens, path, nullptr, speed);
                // Read before the plunge feed is set, and put back after the plunge so that this
                // feed does not last into the first element.
                const double resume = FeedInForce(path, work);
                Path_Set_Feed(path, FALSE, nullptr, c.feeds[FEED_PLUNGE]);
                if (!Zero(h))
                    path.AddTail(new CSegment_type(CVector(p.x, p.y, p.z + h), p));
                Path_Set_Feed(path, FALSE, nullptr, resume);
                // The tool now stands on the first point, so the link below starts from there and
                // not from the opening's position.
                last = p;
                opening = false;
            }
            // After a reversal the new level begins above or below the point where the last one
            // ended, so a vertical move joins them: 2 down from level -1 to -3. Only the level's
            // first contour element is tested, as the flag is cleared right after.
            if (reversed && std::fabs(p.z - last.z) >= GEOM_TOL) {
                const double resume = FeedInForce(path, work);
                Path_Set_Feed(path, FALSE, nullptr, c.feeds[FEED_PLUNGE]);
                path.AddTail(new CSegment_type(CVector(p.x, p.y, last.z), p));
                Path_Set_Feed(path, FALSE, nullptr, resume);
                last = p;
            }
            reversed = false;
            {
                // The leads keep the feeds they were given, the chain itself runs at the
                // work feed.
                const double resume = FeedInForce(path, work);
                Path_Link(nullptr, c, path, nullptr, last, p, -1.0);
                // The former feed was read before the link, so a feed set by the link does not
                // pass into a lead.
                Path_Set_Feed(path, FALSE, nullptr, own.count(e) ? work : resume);
            }
            // The chain stays at its own heights, and each level is added to a fresh copy; moving
            // the chain itself would add the levels up.
            CGeometrie* copy = g->Duplicate();
            copy->Translate(0, 0, L);
            const bool arc = copy->GetType() == 3;
            bool modulated = false;
            // Done before the arc is added, so that a changed feed stands ahead of it in the path;
            // the work feed is put back behind the arc.
            if (arc && cy.feed_modulation == 1)
                modulated = Path_Modulate_Feed(tool, path, 0, 0, nullptr,
                                               std::fabs(static_cast<CArc_type*>(copy)->GetRadius()));
            path.AddTail(copy);
            if (modulated)
                Path_Set_Feed(path, FALSE, nullptr, work);
            last = Elem_EndPoint(*copy);
        }
        previousLevel = L;
        // Back and forth: the whole chain, leads included, is turned after each level, so the next
        // one starts where this one ended.
        if (cy.sens == 2) {
            Path_Reverse(chain);
            chain.ReindexAll();
            reversed = true;
        }
    }

    // 12 to 14. Lift, frame, spindle stop.
    if (last.z < zSafe - GEOM_TOL) {
        CGoto_type* up = new CGoto_type(6, last.x, last.y, zSafe, c.feeds[FEED_RISE]);
        // The constructor receives only the target, so the start of the lift is set separately.
        up->SetStartPoint(last.x, last.y, last.z);
        path.AddTail(up);
    }
    if (CReferentiel* frame = op.attributes.GetReferential()) {
        path.AddTail(new CTech_infos_type(TECH_MOVES_FRAME, frame));
        path.AddTail(new CTech_infos_type(TECH_FRAME_CLOSE, 0.0));
    }
    Path_Set_Spindle(TECH_SPINDLE_STOP, 1, path, nullptr, speed);

    // 15.
    freeGuides();
    // The path holds copies only, so the chain's elements are freed here.
    chain.DeleteAll();
}
