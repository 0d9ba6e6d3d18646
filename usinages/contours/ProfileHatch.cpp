/*
 * Cuts a contour with horizontal lines stepped down from the top of its box and turns the
 * crossings of a line into pairs that bound the stretches inside the contour. A line goes through
 * fixed stages: its crossings are collected by element, sorted left to right, stripped of repeats,
 * thinned where the inside state does not change, then paired two by two. The order matters,
 * because the later stages compare neighbours and the pairing takes entry and exit to alternate.
 */
#include "contours/ProfileHatch.h"

#include <cmath>
#include <cstdlib>
#include <vector>

#include "contours/ChainContain.h"
#include "contours/ChainUtil.h"
#include "contours/Profile.h"
#include "geometry/Arc_type.h"
#include "geometry/ElemDistance.h"
#include "geometry/Segment_type.h"

namespace {

// The crossings of one scan line with the contour's elements, in element order.
void CollectCrossings(const CGraphicElemList& contour, CSegment_type& scan,
                      std::vector<SweepCrossing>& out)
{
    int index = 0;
    for (POSITION pos = contour.GetHeadPosition(); pos; ++index) {
        CGraphicElem* e = contour.GetNext(pos);
        CGeometrie* g = AsGeom(e);
        if (!g)
            continue;
        auto add = [&](const CVector& p) {
            out.push_back(SweepCrossing{p.x, p.y, p.z, 0, index});
        };
        if (g->GetType() == 2 && Elem_IsEqual(*g, scan, -0.00035)) {
            add(ElemEnd(g));  // lying on the line
            continue;
        }
        const std::vector<CVector> hits = ElemHits(*g, scan);
        CArc_type* arc = g->GetType() == 3 ? dynamic_cast<CArc_type*>(g) : nullptr;
        for (const CVector& h : hits) {
            // A joint belongs to two elements, so code 2 is passed over except on a full circle;
            // otherwise the same joint would be recorded by both neighbours.
            const BYTE on = g->IsPointOnXY(&h, 1, GEOM_TOL);
            if (on == 3) {
                add(h);
                continue;
            }
            if (arc && hits.size() == 1)
                continue;  // a tangency
            // A circle has no element before it that ends at its start.
            if (on == 1 || (on == 2 && arc && arc->IsFullCircle()))
                add(h);
        }
    }
}

// Left to right; crossings whose x differ by less than 0.0005 by element index. An insertion
// sort: the order is not transitive across such ties.
void SortCrossings(std::vector<SweepCrossing>& c)
{
    // With x 0, 0.0004 and 0.0008 on elements 3, 2 and 1, the second precedes the first and the
    // third precedes the second, yet the first precedes the third. std::sort must not be given
    // such a comparison.
    auto before = [](const SweepCrossing& a, const SweepCrossing& b) {
        if (std::fabs(a.x - b.x) < GEOM_TOL)
            return a.element < b.element;
        return a.x < b.x;
    };
    for (size_t i = 1; i < c.size(); ++i) {
        const SweepCrossing v = c[i];
        size_t j = i;
        while (j > 0 && before(v, c[j - 1])) {
            c[j] = c[j - 1];
            --j;
        }
        c[j] = v;
    }
}

bool SamePointXY(const SweepCrossing& a, const SweepCrossing& b)
{
    return SweepCrossing_Point(a).DistXY(SweepCrossing_Point(b)) < GEOM_TOL;
}

// Appends copies of the two crossings as a pair of records.
void AddPair(CSweepLine& line, const SweepCrossing& a, const SweepCrossing& b)
{
    SweepCrossing* ra = static_cast<SweepCrossing*>(std::malloc(sizeof(SweepCrossing)));
    SweepCrossing* rb = static_cast<SweepCrossing*>(std::malloc(sizeof(SweepCrossing)));
    // Both records exist before either is added, so a failed allocation drops the pair as a whole
    // and the list keeps an even count.
    if (!ra || !rb) {
        std::free(ra);
        std::free(rb);
        return;
    }
    *ra = a;
    *rb = b;
    line.AddTail(ra);
    line.AddTail(rb);
}

}

void Profile_Hatch(const CGraphicElemList& contour, double step, CSweepLineList& lines)
{
    // Written as a negated comparison so that a NaN step is refused too.
    if (contour.GetCount() < 2 || !(step > 0.0))
        return;
    double ymin, ymax;
    {
        CProfile box;
        box.SetClonesAsArcs(contour, false);
        if (box.IsEmpty())
            return;
        CVector lo, hi;
        box.GetBox(&lo, &hi);
        ymin = lo.y;
        ymax = hi.y;
    }
    // One candidate beyond the rounded-up quotient makes the loop reach the bottom: height 10 and
    // step 3 give 5 candidates, at about 10, 7, 4, 1 and -2, the last of which is moved to the
    // bottom line.
    const double count = std::ceil((ymax - ymin) / step) + 1.0;
    const int total = count > 0.0 ? static_cast<int>(std::fmin(count, 2147483647.0)) : 0;
    const int n = contour.GetCount();

    std::vector<SweepCrossing> crossings;
    for (int k = 0; k < total; ++k) {
        double y = k == 0 ? ymax - 0.00005 : ymax - k * step;
        bool bottom = false;
        if (k > 0 && y - ymin <= GEOM_TOL) {
            y = ymin + 0.00005;
            bottom = true;
        }
        CSegment_type scan(0.0, y, 0.0, 1.0, y, 0.0);
        crossings.clear();
        CollectCrossings(contour, scan, crossings);
        SortCrossings(crossings);

        std::vector<SweepCrossing> kept;
        for (const SweepCrossing& c : crossings)
            if (kept.empty() || !SamePointXY(kept.back(), c))
                kept.push_back(c);

        if (kept.size() > 2) {
            // The line starts outside. When the middle of a gap has the same state as the gap
            // before it, the crossing between them is no border and goes, while i stays for the
            // next gap. Crossings at 0, 4, 6 and 10 with all three gaps inside shrink to 0 and 10.
            bool inside = false;
            for (size_t i = 0; i + 1 < kept.size();) {
                const CVector mid((kept[i].x + kept[i + 1].x) / 2.0, y, 0.0);
                const bool in = Chain_Run_Contains_Point(contour, 0, n, mid);
                if (in == inside) {
                    kept.erase(kept.begin() + static_cast<long>(i));
                    continue;
                }
                inside = in;
                ++i;
            }
        }

        CSweepLine* line = new CSweepLine();
        if (kept.size() > 1) {
            // An odd crossing left at the end has no partner and is not written.
            for (size_t i = 0; i + 1 < kept.size(); i += 2) {
                if (SamePointXY(kept[i], kept[i + 1]))
                    continue;
                AddPair(*line, kept[i], kept[i + 1]);
            }
        } else if (bottom && kept.size() == 1) {
            AddPair(*line, kept[0], kept[0]);
        }
        if (line->IsEmpty())
            delete line;
        else
            lines.AddTail(line);
        if (bottom)
            break;
    }
}
