/*
 * Builds the cutting path of an engraving or contouring operation from its machined elements. The
 * elements are first copied or offset, then put in cutting direction, grouped into connected runs,
 * ordered nearest first and opened at the entry or exit point when one lies on the contour. The
 * resulting chain is a template that is walked once per Z level, and duplicates of its elements go
 * to the target path. Output carries the tool position and the compensation state between those
 * steps, so every move has to update it before the next decision is taken.
 */
#include "milling/EngravingPath.h"

#include <cmath>
#include <vector>

#include "contours/ChainElements.h"
#include "contours/Profile.h"
#include "geometry/Arc_type.h"
#include "geometry/Chains.h"
#include "geometry/CurveApprox.h"
#include "geometry/DoubleArray.h"
#include "geometry/Goto_type.h"
#include "geometry/Polyline_type.h"
#include "geometry/Segment_type.h"
#include "geometry/Spline_type.h"
#include "geometry/Tech_infos_type.h"
#include "milling/ChainOffset.h"
#include "milling/OffsetTrim.h"
#include "milling/PassLeads.h"
#include "milling/PathContext.h"
#include "milling/PathList.h"
#include "milling/PathRecords.h"
#include "operations/OneUsinage.h"
#include "tools/Cycles_fraisage.h"
#include "tools/Tool.h"

namespace {

// Value of the cycle's strategy for which elements always go through the offset, even at zero side
// offset, and which permits a second pass.
constexpr int CONTOURING = 6;
constexpr double SPLINE_TOLERANCE = 0.008;

}  // namespace

// Takes the smallest distance from p to the operation's two contours and compares it with the
// tolerance. A null or empty contour is skipped; with neither usable, best stays at 1e300 and the
// answer is false.
bool Operation_Point_On_Contour(COneUsinage& op, const CVector& p)
{
    // Only x is tested for the unset marker, so an unset point must carry it there.
    if (p.x >= GEOM_UNSET)
        return false;
    double best = 1e300;
    for (CGrElemTree* list : {op.geometry, op.secondContour}) {
        if (!list || list->IsEmpty())
            continue;
        CVector q(0, 0, 0);
        CGraphicElem* e = nullptr;
        POSITION pos = nullptr;
        double d = 1e300;
        Chain_Nearest_Point(*list, 0, list->GetCount(), &p, &q, &e, &pos, &d, 0);
        // The distance counts only if an element was found.
        if (e)
            best = std::min(best, d);
        if (best <= GEOM_TOL)
            break;
    }
    return best < GEOM_TOL;
}

namespace {

// Copies of the machined elements as path elements: splines within the tolerance,
// polylines as segments, nothing of zero length.
void CopyElements(const CGraphicElemList& source, CGrElemTree& out)
{
    // The source list is only read; what lands in out is newly created, so the caller can reverse
    // or delete it freely.
    for (POSITION pos = source.GetHeadPosition(); pos;) {
        CGraphicElem* e = source.GetNext(pos);
        if (!e->IsContourElement())
            continue;
        CGeometrie* g = static_cast<CGeometrie*>(e);
        if (g->GetLength() < GEOM_TOL)
            continue;
        if (auto* s = dynamic_cast<CSpline_type*>(g)) {
            int n = 0;
            Spline_To_Elems(*s, &n, &out, SPLINE_TOLERANCE, SPLINE_TO_ARCS);
        } else if (auto* p = dynamic_cast<CPolyline_type*>(g)) {
            // Writing i + 1 < count keeps the unsigned arithmetic from wrapping on an empty
            // polyline. Three points give at most two segments, and points closer than the
            // tolerance give none.
            for (UINT i = 0; i + 1 < p->GetCount(); ++i)
                if (p->GetPoint(i).Dist(p->GetPoint(i + 1)) >= GEOM_TOL)
                    out.AddTail(new CSegment_type(p->GetPoint(i), p->GetPoint(i + 1)));
        } else {
            out.AddTail(g->Duplicate());
        }
    }
}

// The machined elements offset by distance each, gouging removed, chained.
void OffsetElements(CPathContext& c, const CGraphicElemList& source, double distance,
                    CGrElemTree& out)
{
    // Private copies, since the offset needs plain elements; if nothing usable remains, out is
    // left empty and the caller stops there.
    CGrElemTree copies;
    CopyElements(source, copies);
    if (copies.IsEmpty())
        return;
    // Chain_Offset takes one distance per element, here all equal.
    CDoubleArray distances;
    for (int i = 0; i < copies.GetCount(); ++i)
        distances.Add(distance);
    CGrElemTree raw;
    const int open = Chain_Ends_Apart(copies) ? 1 : 0;
    Chain_Offset(copies, &raw, copies.GetCount(), distances, open, c.maxCornerAngle);
    // Sized on raw rather than on copies, because the offset chain need not have as many elements
    // as its source.
    CDoubleArray rawDistances;
    for (int i = 0; i < raw.GetCount(); ++i)
        rawDistances.Add(distance);
    Offset_Remove_Gouging(copies, rawDistances, raw);
    CProfileList profiles;
    Chain_Elements(raw, profiles, 0, 0, 1, 0, 0);
    // Each profile is emptied into out before it is deleted, so its elements outlive it.
    for (POSITION pos = profiles.GetHeadPosition(); pos;) {
        CProfile* p = profiles.GetNext(pos);
        while (!p->IsEmpty())
            out.AddTail(p->RemoveHead());
        delete p;
    }
    // The copies serve as reference for the gouge removal, hence their deletion only now.
    while (!copies.IsEmpty())
        delete copies.RemoveHead();
}

void ReverseAll(CGrElemTree& C)
{
    Elems_Reverse(C, 0, C.GetCount(), true);
}

using Run = std::vector<CGraphicElem*>;

// The run must not be empty; OrderRuns creates each one with its first element.
CVector RunStart(const Run& r)
{
    return Elem_StartPoint(*static_cast<CGeometrie*>(r.front()));
}

CVector RunEnd(const Run& r)
{
    return Elem_EndPoint(*static_cast<CGeometrie*>(r.back()));
}

// Runs of connected elements, ordered nearest first (both ways with sens 2).
void OrderRuns(CGrElemTree& C, bool bothWays)
{
    // Only consecutive elements are joined: a new run starts wherever an element does not begin at
    // the end of the previous one.
    std::vector<Run> runs;
    while (!C.IsEmpty()) {
        CGraphicElem* e = C.RemoveHead();
        if (!runs.empty() && RunEnd(runs.back()).Dist(Elem_StartPoint(*static_cast<CGeometrie*>(e))) <= GEOM_TOL)
            runs.back().push_back(e);
        else
            runs.push_back(Run{e});
    }
    // Greedy choice: the first run keeps its place, and each following slot gets the remaining run
    // nearest to the end of the one before. For example, from x = 0, with one run going 5 to 9 and
    // another 8 to 2, the second wins at distance 2 when both ways are allowed, and is reversed to
    // go 2 to 8.
    for (size_t cur = 0; cur + 1 < runs.size(); ++cur) {
        const CVector R = RunEnd(runs[cur]);
        double best = 1e300;
        size_t chosen = cur + 1;
        bool reversed = false;
        for (size_t k = cur + 1; k < runs.size(); ++k) {
            const double ds = RunStart(runs[k]).Dist(R);
            if (ds < best) {
                best = ds;
                chosen = k;
                reversed = false;
            }
            // A closed run has the same point at both ends, so reversing it would gain nothing.
            if (bothWays && RunStart(runs[k]).Dist(RunEnd(runs[k])) >= GEOM_TOL) {
                const double de = RunEnd(runs[k]).Dist(R);
                if (de < best) {
                    best = de;
                    chosen = k;
                    reversed = true;
                }
            }
        }
        // The displaced run moves to a later slot and stays a candidate for the next rounds.
        std::swap(runs[cur + 1], runs[chosen]);
        if (reversed) {
            CGrElemTree t;
            for (CGraphicElem* e : runs[cur + 1])
                t.AddTail(e);
            ReverseAll(t);
            runs[cur + 1].clear();
            while (!t.IsEmpty())
                runs[cur + 1].push_back(t.RemoveHead());
        }
    }
    // C was emptied above and gets the same element pointers back in their new order.
    for (const Run& r : runs)
        for (CGraphicElem* e : r)
            C.AddTail(e);
}

// Writer for one pass: appends to out while remembering where the tool is and whether compensation
// is on.
struct Output {
    CPathContext& c;
    const CTool& tool;
    CGrElemTree& out;
    bool compensation = false;
    CVector cur{0, 0, 0};

    void Feed(int index) { Path_Set_Feed(out, FALSE, nullptr, c.feeds[index]); }
    void Cancel()
    {
        if (!compensation)
            return;
        out.AddTail(new CTech_infos_type(TECH_CUTCOM_OFF, tool.cor_radius.GetValue()));
        compensation = false;
    }
    // Does nothing while compensation is already on, so changing side requires a Cancel first.
    void Compensate(int kind)
    {
        if (compensation || !c.cycle || c.cycle->corrector < 1)
            return;
        out.AddTail(new CTech_infos_type(static_cast<signed char>(kind), tool.cor_radius.GetValue()));
        compensation = true;
    }
    // Moves in Z at the current XY. When the height is already reached it returns early, and then
    // neither feed is written.
    void Vertical(double z, int feed, bool feedAfter)
    {
        if (std::fabs(cur.z - z) < GEOM_TOL)
            return;
        Feed(feed);
        const CVector to(cur.x, cur.y, z);
        out.AddTail(new CSegment_type(cur, to));
        cur = to;
        if (feedAfter)
            Feed(FEED_WORK);
    }
};

}  // namespace

void Engraving_Path(CPathContext& c, const CTool& tool)
{
    if (!c.operation || !c.cycle || !c.operation->path)
        return;
    COneUsinage& op = *c.operation;
    CCycles_fraisage& cy = *c.cycle;
    // With two passes, the first goes to secondPath and the last to op.path.
    const int passes = cy.corrector > 1 && cy.strategy == CONTOURING ? 2 : 1;
    const double speed = tool.cut_conditions.spindle.GetValue();
    // Both points are tested once against the original contours, not against the offset chain
    // built in each pass.
    const bool entryOn = Operation_Point_On_Contour(op, c.entryPoint);
    const bool exitOn = Operation_Point_On_Contour(op, c.exitPoint);
    for (int k = 0; k < passes; ++k) {
        // Where this pass goes: the reference-path slot for the first of two.
        CGrElemTree* target = op.path;
        if (passes == 2 && k == 0) {
            if (!op.secondPath)
                op.secondPath = new CGrElemTree;
            target = op.secondPath;
        }
        // Elements to cut.
        CGrElemTree C;
        const CGrElemTree* machined = op.machinedGeometry ? op.machinedGeometry : op.geometry;
        // Contouring adds the tool radius on the last pass only. With a side offset of 0.5 and a
        // diameter of 6, two passes are offset by 0.5 and then 3.5; a single contouring pass uses
        // 3.5, any other strategy 0.5.
        const double offset = cy.side_offset.GetValue();
        if (!machined)
            return;
        if (std::fabs(offset) < GEOM_TOL && cy.strategy != CONTOURING)
            CopyElements(*machined, C);
        else
            OffsetElements(c, *machined, offset + (cy.strategy == CONTOURING && k == passes - 1
                                                       ? tool.GetDiameter() / 2.0
                                                       : 0.0),
                           C);
        if (C.IsEmpty())
            return;
        if (cy.sens == 0)
            ReverseAll(C);
        OrderRuns(C, cy.sens == 2);
        // Done after ordering, because a missing entry or exit is replaced by the current start or
        // end of the chain.
        if (entryOn) {
            CVector end(0, 0, 0);
            Chain_Last_End(&end, &C);
            Contour_Open_At(C, c.entryPoint, exitOn ? c.exitPoint : end);
        } else if (exitOn) {
            CVector start(0, 0, 0);
            Chain_First_Start(&start, &C);
            Contour_Open_At(C, start, c.exitPoint);
        }

        // The opening from the plunge point at the approach height.
        const double A = cy.plunge_z + c.topZ;
        CGrElemTree opening;
        CVector position(cy.plunge_x, cy.plunge_y, A);
        ToolpathStartArgs args{&opening, &position, 0, position, CVector(0, 0, 1)};
        op.BuildToolpath(args);
        // The opening is consumed once per pass, at the first element of the first level, when the
        // real start point is known.
        bool pending = true;
        bool levelChange = false;
        Output o{c, tool, *target};
        for (int i = 0; i < c.levelCount; ++i) {
            const double z = c.zLevels[static_cast<size_t>(i)];
            for (POSITION pos = C.GetHeadPosition(); pos;) {
                CGeometrie* e = static_cast<CGeometrie*>(C.GetNext(pos));
                const CVector S = Elem_StartPoint(*e);
                if (pending) {
                    // The opening moves go to linkMoves, not to the path. Those of move type 4 or
                    // 17 are redirected to the XY of the first element and keep their programmed
                    // Z.
                    while (!opening.IsEmpty()) {
                        CGraphicElem* m = opening.RemoveHead();
                        if (m->GetType() == 7) {
                            CGoto_type* g = static_cast<CGoto_type*>(m);
                            if (g->GetMoveType() == 4 || g->GetMoveType() == 17)
                                Goto_Set_Position(g, S.x, S.y, g->GetProgrammed().z, -2.0, -1);
                        }
                        op.linkMoves.AddTail(m);
                    }
                    Path_Set_Spindle(TECH_SPINDLE_CW, tool.cut_conditions.sens, o.out, nullptr, speed);
                    o.cur = CVector(S.x, S.y, A);
                    o.Vertical(z, FEED_PLUNGE, false);
                    // Written explicitly because Vertical was told not to, and would write nothing
                    // if z equals A.
                    o.Feed(FEED_WORK);
                    o.Compensate(cy.sens == 1 || cy.sens == 2 ? TECH_CUTCOM_LEFT : TECH_CUTCOM_RIGHT);
                    o.cur = CVector(S.x, S.y, z);
                    pending = false;
                }
                // Set only for sens 2. The reversed chain starts where the previous level ended,
                // so the tool goes straight down without retracting; compensation is cancelled
                // first since its side changes.
                if (levelChange) {
                    o.Cancel();
                    o.cur = CVector(S.x, S.y, o.cur.z);
                    o.Vertical(z, FEED_PLUNGE, true);
                    levelChange = false;
                }
                // A gap in XY means a new run, or an open chain restarting at the next level: rise
                // to A, cross over, then the Vertical below goes down again.
                if (S.DistXY(o.cur) >= GEOM_TOL) {
                    o.Cancel();
                    o.Vertical(A, FEED_RAPID, false);
                    const CVector over(S.x, S.y, A);
                    o.out.AddTail(new CSegment_type(o.cur, over));
                    o.cur = over;
                }
                o.Vertical(z, FEED_PLUNGE, true);
                // With sens 2, odd levels are cut backwards, so the side flips: level 0 left,
                // level 1 right, level 2 left.
                const bool odd = i % 2 == 1;
                o.Compensate(cy.sens != 1 && cy.sens != 2 ? TECH_CUTCOM_RIGHT
                             : cy.sens == 2 && odd          ? TECH_CUTCOM_RIGHT
                                                            : TECH_CUTCOM_LEFT);
                // A duplicate is written because C is walked again for the next level at another
                // Z.
                CGeometrie* d = static_cast<CGeometrie*>(e->Duplicate());
                d->SetZ(z);
                // When the feed was modulated for this arc, the work feed is restored right after
                // it, so that the following elements do not inherit it. The position must be
                // updated before the continue.
                if (d->GetType() == 3 && cy.feed_modulation == 1) {
                    if (Path_Modulate_Feed(tool, o.out, 0, 0, nullptr,
                                           std::fabs(static_cast<CArc_type*>(d)->GetRadius()))) {
                        o.out.AddTail(d);
                        Path_Set_Feed(o.out, TRUE, nullptr, c.feeds[FEED_WORK]);
                        o.cur = Elem_EndPoint(*d);
                        continue;
                    }
                }
                o.out.AddTail(d);
                o.cur = Elem_EndPoint(*d);
            }
            if (cy.sens == 2) {
                ReverseAll(C);
                levelChange = true;
            }
        }
        // End of the pass.
        o.Cancel();
        // Rises to the approach height unless the tool is already there.
        if (std::fabs(o.cur.z - A) > GEOM_TOL) {
            CGoto_type* up = new CGoto_type(6, o.cur.x, o.cur.y, A, c.feeds[FEED_RISE]);
            up->SetStartPoint(o.cur.x, o.cur.y, o.cur.z);
            o.out.AddTail(up);
        }
        if (CReferentiel* frame = op.attributes.GetReferential()) {
            o.out.AddTail(new CTech_infos_type(TECH_MOVES_FRAME, frame));
            o.out.AddTail(new CTech_infos_type(TECH_FRAME_CLOSE, 0.0));
        }
        Path_Set_Spindle(TECH_SPINDLE_STOP, 1, o.out, nullptr, speed);
        // The path holds duplicates only, so the template elements are released here.
        while (!C.IsEmpty())
            delete C.RemoveHead();
        // Still filled only when there was no level to cut.
        while (!opening.IsEmpty())
            delete opening.RemoveHead();
    }
}
