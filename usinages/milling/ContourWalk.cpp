/*
 * Builds a link in two stages: the scan lines are searched for the crossing at S's position, which
 * also settles the line to reach, and then copies of the contour's elements are strung together
 * from S until one meets that line. WalkSetup carries what both attempts share, and WalkOnce makes
 * one attempt in one direction. A failed attempt deletes its copies, so the output is touched only
 * after a success and the contour itself is never changed.
 */
#include "milling/ContourWalk.h"

#include <cmath>
#include <memory>

#include "geometry/Geometrie.h"
#include "milling/BoundaryWalk.h"

namespace {

struct WalkSetup {
    const SweepCrossing* start;
    const CSweepLine* target;      // the neighbouring line N
    const SweepCrossing* partner;  // the other end of S's span, or none
    bool spanClosed;
    double spacing;
};

// One attempt; true with the link in out, false with out empty.
bool WalkOnce(const CBoundaryRun& run, const WalkSetup& w, bool backward, CGrElemTree& out)
{
    const SweepCrossing& s = *w.start;
    const double band = (w.spacing - GEOM_TOL) * 2.0;
    double lo = 999999999999.0, hi = -999999999999.0;
    int i = s.element;
    for (int n = 0; n < run.GetCount(); ++n, i = run.Step(i, !backward)) {
        CGeometrie* copy = run.Copy(i, backward);
        if (!copy)
            continue;
        // Holds for later copies too while nothing has been kept: if S lies at the end of its
        // element, that copy shrinks to nothing and the next one must start at S instead.
        if (out.IsEmpty()) {
            copy->SetStartPoint(s.x, s.y, s.z);
            lo = 999999999999.0;
            hi = -999999999999.0;
        }
        // Does the copy reach the neighbouring line?
        bool reached = false;
        const SweepCrossing* cut = nullptr;
        POSITION q = backward ? w.target->GetTailPosition() : w.target->GetHeadPosition();
        while (q && !reached) {
            const SweepCrossing* p = backward ? w.target->GetPrev(q) : w.target->GetNext(q);
            if (Crossing_Is_On(*copy, *p)) {
                // The cut is tried on a duplicate because a refused crossing must leave the copy
                // whole for the remaining crossings and for the next step of the walk.
                std::unique_ptr<CGeometrie> trial(copy->Duplicate());
                trial->SetEndPoint(p->x, p->y, p->z);
                bool cancel = false;
                if (trial->GetLength() > GEOM_TOL) {
                    double tlo, thi;
                    Elem_Y_Extent(*trial, &tlo, &thi);
                    cancel = thi - tlo > w.spacing + GEOM_TOL || !Range_Keeps_Side(tlo, thi, s.y);
                }
                if (!cancel) {
                    reached = true;
                    cut = p;
                }
            }
            if (!reached) {
                double x, y, z;
                copy->GetEndPoint(x, y, z);
                // Ending at the line's level also counts as arrival, without a crossing on the
                // copy; cut then stays null and the copy keeps its own end.
                reached = std::fabs(y - p->y) <= GEOM_TOL;
            }
        }
        // Back along S's own line.
        if (w.partner && !w.spanClosed && Crossing_Is_On(*copy, *w.partner)) {
            // Tested on the copy before it is trimmed at cut, so an element holding both the
            // partner and a usable crossing still fails. A closed span is exempt, as its partner
            // coincides with S and would end the walk at once.
            delete copy;
            DeleteElems(&out);
            return false;
        }
        if (cut)
            copy->SetEndPoint(cut->x, cut->y, cut->z);
        if (copy->GetLength() < GEOM_TOL) {
            delete copy;
        } else {
            out.AddTail(copy);
            double clo, chi;
            Elem_Y_Extent(*copy, &clo, &chi);
            lo = std::fmin(lo, clo);
            hi = std::fmax(hi, chi);
            // The limits apply to the whole link so far, after trimming: with a spacing of 5 and a
            // tolerance of 0.0005 the link may span 9.999 in Y, while a piece cut at a crossing
            // may span 5.0005.
            if (hi - lo > band || !Range_Keeps_Side(lo, hi, s.y)) {
                DeleteElems(&out);
                return false;
            }
        }
        if (reached)
            return !out.IsEmpty();
    }
    // Round the whole contour without meeting the line: no link.
    DeleteElems(&out);
    return false;
}

}

void Contour_Walk_To_Line(const SweepCrossing& S, const CGraphicElemList& contour,
                          CGrElemTree& output, int linesFromHead, int walkBackwards,
                          const CSweepLineList& lines, double spacing)
{
    const CBoundaryRun run(contour);
    if (!run.IsIndex(S.element))
        return;
    const bool fromHead = linesFromHead == 1;

    // S's line, the partner of S on it, and the line visited before it.
    const CSweepLine* before = nullptr;
    const SweepCrossing* match = nullptr;
    const SweepCrossing* partner = nullptr;
    for (POSITION pos = fromHead ? lines.GetHeadPosition() : lines.GetTailPosition(); pos;) {
        const CSweepLine* line = fromHead ? lines.GetNext(pos) : lines.GetPrev(pos);
        const SweepCrossing* lastOdd = nullptr;
        int i = 0;
        for (POSITION q = line->GetHeadPosition(); q; ++i) {
            const SweepCrossing* p = line->GetNext(q);
            if (Crossing_Dist(*p, S) <= GEOM_TOL) {
                match = p;
                partner = i % 2 == 0 ? (q ? line->GetAt(q) : nullptr) : lastOdd;
                break;
            }
            if (i % 2 == 1)
                lastOdd = p;
        }
        if (match)
            break;
        before = line;
    }
    // S on the first line visited has no line before it, so it gets no link.
    if (!match || !before)
        return;
    const CSweepLine* target = before;
    // With a spacing of 5, S at 20 and the line before at 10, the gap of 10 is too wide and the
    // first line visited becomes the target. An empty line stays the target, and the walk then
    // finds nothing to reach.
    if (!target->IsEmpty()
        && std::fabs(std::fabs(target->GetHead()->y) - std::fabs(S.y)) > spacing + GEOM_TOL)
        target = fromHead ? lines.GetHead() : lines.GetTail();
    const bool closed =
        partner && SweepCrossing_Point(*partner).Dist2(SweepCrossing_Point(*match)) < 2.5e-7;
    const WalkSetup setup{&S, target, partner, closed, spacing};

    for (int attempt = 0; attempt < 2; ++attempt) {
        // The first attempt takes the requested direction and the second its opposite.
        const bool backward = (walkBackwards != 0) == (attempt == 0);
        CGrElemTree link;
        if (WalkOnce(run, setup, backward, link)) {
            output.AddTailList(&link);
            // The output now holds these elements, so link lets go of them before it is destroyed.
            link.RemoveAll();
            return;
        }
    }
}
