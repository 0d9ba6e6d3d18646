/*
 * Cuts a level's tool-centre boundary into horizontal spans and links span ends along that
 * boundary. Sweep_Level_Lines fills the context's profile set, turns and offsets it, then
 * intersects it with one line after another. A line's crossings lose their vertex duplicates, are
 * sorted by x, paired into spans and checked against the region. The records carry profile and
 * element indices into that set, so Sweep_Link_Along_Contour needs the set as the level left it.
 * Lines and records are heap objects that the caller releases with Sweep_Delete_Lines.
 */
#include "milling/SweepLines.h"

#include <algorithm>
#include <cmath>

#include "contours/ChainContain.h"
#include "contours/ChainUtil.h"
#include "contours/Profile.h"
#include "geometry/Intersect.h"
#include "geometry/Matrix44.h"
#include "geometry/Segment_type.h"
#include "milling/BoundaryWalk.h"
#include "milling/PathContext.h"
#include "milling/ProfileLoading.h"
#include "tools/Tool.h"

namespace {

bool Near(const SweepCrossing& a, const SweepCrossing& b)
{
    return std::hypot(a.x - b.x, a.y - b.y) < GEOM_TOL;
}

// Which side of the line at y the element leaves the vertex v (one of its ends) to: -1 below,
// 1 above, 0 along the line.
int SideFrom(CGeometrie& e, const CVector& v, double y)
{
    // The vertex is matched to the nearer end of the element, so a small rounding difference does
    // not matter. The probe then sits a thousandth of the way in from that end.
    const bool atEnd = Elem_EndPoint(e).DistXY(v) < Elem_StartPoint(e).DistXY(v);
    CVector q(0, 0, 0);
    e.GetPointAt(atEnd ? 1.0 - 1e-3 : 1e-3, &q);
    return q.y > y + 1e-9 ? 1 : q.y < y - 1e-9 ? -1 : 0;
}

// A vertex where two elements of a profile meet on the line gives a crossing on each. Where
// the boundary crosses the line there, one of them is dropped, so that the crossings keep
// alternating between entering and leaving; where it turns back, both stay (the spans on
// both sides then join).
void Drop_Vertex_Duplicates(COffsetSet& set, double y, std::vector<SweepCrossing>& crossings)
{
    // Works before the sort, since it compares all pairs. After an erase b stays put, because the
    // next record has moved into its place.
    for (size_t a = 0; a < crossings.size(); ++a)
        for (size_t b = a + 1; b < crossings.size();) {
            const SweepCrossing& p = crossings[a];
            const SweepCrossing& q = crossings[b];
            const int n = p.profile == q.profile ? set.count[p.profile] : 0;
            // Neighbours differ by one index, or by n - 1 across the closing point: with four
            // elements, 0 and 3 are adjacent as well as 0 and 1.
            const bool adjacent = n > 1 && (std::abs(p.element - q.element) == 1 || std::abs(p.element - q.element) == n - 1);
            if (!adjacent || !Near(p, q)) {
                ++b;
                continue;
            }
            POSITION pp = set.elements.FindIndex(set.start[p.profile] + p.element);
            POSITION qp = set.elements.FindIndex(set.start[q.profile] + q.element);
            CGeometrie* ep = pp ? AsGeom(set.elements.GetAt(pp)) : nullptr;
            CGeometrie* eq = qp ? AsGeom(set.elements.GetAt(qp)) : nullptr;
            const CVector v(p.x, p.y, 0.0);
            // The product is negative only when one element goes up and the other down. An element
            // lying along the line gives 0, so both records stay.
            if (ep && eq && SideFrom(*ep, v, y) * SideFrom(*eq, v, y) < 0)
                crossings.erase(crossings.begin() + static_cast<long>(b));
            else
                ++b;
        }
}

}  // namespace

void Sweep_Line_Spans(const std::vector<SweepCrossing>& crossings, CSweepLine& line)
{
    std::vector<SweepCrossing> r = crossings;
    if (r.size() < 2)
        return;
    // r[i - 1] opens the current span and r[i] closes it. Crossings at 0, 5, 5, 9 lose both fives
    // and give the single span 0 to 9. A record left without a partner at the end is dropped.
    for (size_t i = 1; i < r.size();) {
        if (i + 1 < r.size() && Near(r[i], r[i + 1])) {
            r.erase(r.begin() + static_cast<long>(i), r.begin() + static_cast<long>(i) + 2);
            continue;
        }
        // Losing one record shifts the pairing of those after it: 3, 3, 8 becomes 3 to 8.
        // Sweep_Check_Spans later tests whether the resulting spans lie inside.
        if (Near(r[i - 1], r[i])) {
            r.erase(r.begin() + static_cast<long>(i) - 1);
            if (i >= r.size())
                break;
        }
        line.AddTail(new SweepCrossing(r[i - 1]));
        line.AddTail(new SweepCrossing(r[i]));
        i += 2;
    }
}

namespace {

// The generated profiles of the set, one element list each, for inside tests.
struct CentreRegion {
    std::vector<CGraphicElemList*> runs;
    // The lists hold the set's own element pointers, so the region must not outlive those
    // elements.
    explicit CentreRegion(COffsetSet& set)
    {
        for (int k = set.sourceCount; k < set.profileCount; ++k) {
            auto* run = new CGraphicElemList;
            POSITION p = set.elements.FindIndex(set.start[k]);
            for (int i = 0; i < set.count[k] && p; ++i)
                run->AddTail(set.elements.GetNext(p));
            runs.push_back(run);
        }
    }
    ~CentreRegion()
    {
        for (CGraphicElemList* r : runs)
            delete r;
    }
    // A copy would delete the same lists a second time.
    CentreRegion(const CentreRegion&) = delete;
    CentreRegion& operator=(const CentreRegion&) = delete;
    // Inside or on the boundary (a span may run along an island's side).
    bool Inside(double x, double y) const
    {
        const CVector q(x, y, 0.0);
        int n = 0;
        for (CGraphicElemList* r : runs) {
            if (r->IsEmpty())
                continue;
            CVector near(0, 0, 0);
            CGraphicElem* e = nullptr;
            POSITION at = nullptr;
            double d = 1e300;
            Chain_Nearest_Point(*r, 0, static_cast<int>(r->GetCount()), &q, &near, &e, &at, &d, 0);
            if (e && near.DistXY(q) < GEOM_TOL)
                return true;
            n += Chain_Contains_Point(*r, q);
        }
        // Parity handles the islands: a point within the outer profile alone counts 1 and is
        // inside, one also within an island counts 2 and is outside.
        return n % 2 == 1;
    }
};

// Spans whose middle lies outside the tool-centre region come from a crossing counted once
// where the line touches a vertex or runs along a side: the line's spans are then rebuilt
// from the intervals between its crossings whose middles lie inside, neighbours joined.
void Sweep_Check_Spans(const CentreRegion& region, std::vector<SweepCrossing> crossings, CSweepLine& line)
{
    // One span with its middle outside condemns the whole line, as a miscounted crossing also
    // shifts the pairs after it. An empty line passes and stays empty.
    bool sound = true;
    for (POSITION p = line.GetHeadPosition(); p && sound;) {
        const SweepCrossing* a = line.GetNext(p);
        const SweepCrossing* b = p ? line.GetNext(p) : a;
        sound = region.Inside((a->x + b->x) / 2, a->y);
    }
    if (sound)
        return;
    while (!line.IsEmpty())
        delete line.RemoveHead();
    // Merging compares with the last kept record only, which relies on the crossings being sorted
    // by x.
    std::vector<SweepCrossing> xs;
    for (const SweepCrossing& c : crossings)
        if (xs.empty() || c.x - xs.back().x >= GEOM_TOL)
            xs.push_back(c);
    // With crossings at 0, 4, 6 and 10, and the middles 2 and 5 inside but 8 outside, j advances
    // to 6 and the one span runs from 0 to 6.
    for (size_t i = 0; i + 1 < xs.size();) {
        if (!region.Inside((xs[i].x + xs[i + 1].x) / 2, xs[i].y)) {
            ++i;
            continue;
        }
        size_t j = i + 1;
        while (j + 1 < xs.size() && region.Inside((xs[j].x + xs[j + 1].x) / 2, xs[j].y))
            ++j;
        line.AddTail(new SweepCrossing(xs[i]));
        line.AddTail(new SweepCrossing(xs[j]));
        i = j;
    }
}

}  // namespace

bool Sweep_Level_Lines(CPathContext& c, double Z, const CMatrix44& turn, CSweepLineList& scan, double* spacing)
{
    if (!c.tool)
        return false;
    const double D = c.tool->GetDiameter(), R = c.tool->GetCornerRadius();
    BYTE draft = 0;
    int islands = 0;
    Profiles_Load_With_Islands(c, &draft, &islands, Z, 0.0, R, D);
    COffsetSet& set = c.profileSet;
    Profiles_Orient_Pocket(set);
    for (POSITION pos = set.elements.GetHeadPosition(); pos;)
        set.elements.GetNext(pos)->Transform(turn);
    // The elements were moved in place, so the index has to be rebuilt before the tree is used
    // further.
    set.elements.ReindexAll();
    for (int k = 0; k < set.profileCount; ++k) {
        CVector lo(0, 0, 0), hi(0, 0, 0);
        bool first = true;
        POSITION p = set.elements.FindIndex(set.start[k]);
        for (int i = 0; i < set.count[k] && p; ++i) {
            CVector a, b;
            AsGeom(set.elements.GetNext(p))->GetBoundingBox(&a, &b);
            // The first element seeds the box; starting from zero would stretch it to the origin.
            lo = first ? a : CVector(std::min(lo.x, a.x), std::min(lo.y, a.y), std::min(lo.z, a.z));
            hi = first ? b : CVector(std::max(hi.x, b.x), std::max(hi.y, b.y), std::max(hi.z, b.z));
            first = false;
        }
        set.boxMin[k] = lo;
        set.boxMax[k] = hi;
    }
    set.OffsetGenerations(1, 1, D * 0.5, -D * 0.5, c.sideAllowance, c.islandAllowance, PATH_NO_CORNER_LIMIT);
    // Sources occupy the profiles below sourceCount and the offset results follow them. On this
    // return scan and spacing are untouched.
    if (set.profileCount <= set.sourceCount || set.count[set.sourceCount] == 0)
        return false;
    // The boundary's box, flat.
    double minY = 0.0, maxY = 0.0;
    bool any = false;
    for (int k = set.sourceCount; k < set.profileCount; ++k) {
        POSITION p = set.elements.FindIndex(set.start[k]);
        for (int i = 0; i < set.count[k] && p; ++i) {
            CGeometrie* g = AsGeom(set.elements.GetNext(p));
            // Flattened to the height at which the scan lines and the inside tests are laid; the
            // changed element is then reindexed.
            g->SetZ(0.0);
            set.elements.ReindexElem(g);
            CVector a, b;
            g->GetBoundingBox(&a, &b);
            minY = any ? std::min(minY, a.y) : a.y;
            maxY = any ? std::max(maxY, b.y) : b.y;
            any = true;
        }
    }
    const CentreRegion region(set);
    const double H = maxY - minY;
    // Rounding up keeps the spacing within sideStep: a height of 10 with a step of 3 gives 4
    // intervals of 2.5. The 1e-12 stops rounding noise from adding an interval when the division
    // is exact. A step below GEOM_TOL is never divided by.
    int n = c.sideStep >= GEOM_TOL ? static_cast<int>(std::ceil(H / c.sideStep - 1e-12)) : 1;
    // A boundary of no height would give 0 and a division by zero below.
    if (n < 1)
        n = 1;
    const double s = H / n;
    if (spacing)
        *spacing = s;
    for (int idx = 0; idx <= n; ++idx) {
        // For Y from 0 to 10 and four intervals the lines lie at 9.99995, 7.5, 5, 2.5 and 0.00005.
        // The small inset makes the outer lines cut the boundary instead of running along its
        // extreme edges.
        double y = idx == 0 ? maxY - 0.00005 : maxY - idx * s;
        const bool last = idx == n || y <= minY + GEOM_TOL;
        if (last)
            y = minY + 0.00005;
        // The line's crossings with the boundary, in increasing x.
        CSegment_type support(CVector(0, y, 0), CVector(1, y, 0));
        std::vector<SweepCrossing> crossings;
        for (int k = set.sourceCount; k < set.profileCount; ++k) {
            POSITION p = set.elements.FindIndex(set.start[k]);
            for (int i = 0; i < set.count[k] && p; ++i) {
                CGeometrie* e = AsGeom(set.elements.GetNext(p));
                CVector* points = nullptr;
                const int m = Elem_Intersect(support, *e, &points);
                // A lone hit on a type 3 element is passed over, as a mere touch would upset the
                // alternation of entering and leaving.
                if (m <= 0 || (e->GetType() == 3 && m == 1))
                    continue;
                std::vector<CVector> found(points, points + m);
                for (CVector q : found)
                    if (e->IsPointOn(&q, 1, GEOM_TOL))
                        crossings.push_back({q.x, q.y, q.z, k, i});
            }
        }
        Drop_Vertex_Duplicates(set, y, crossings);
        // The pairing and the merging that follow both depend on increasing x.
        for (size_t a = 0; a < crossings.size(); ++a)
            for (size_t b = a + 1; b < crossings.size(); ++b)
                if (crossings[a].x > crossings[b].x)
                    std::swap(crossings[a], crossings[b]);
        CSweepLine* line = new CSweepLine;
        Sweep_Line_Spans(crossings, *line);
        Sweep_Check_Spans(region, crossings, *line);
        if (line->IsEmpty())
            delete line;
        else
            scan.AddTail(line);
        // The bottom can be reached before idx equals n, and the loop must not lay a second line
        // there.
        if (last)
            break;
    }
    return true;
}

int Sweep_Link_Along_Contour(COffsetSet& set, POSITION* linePos, const CSweepLine& line, CGrElemTree& link,
                             const SweepCrossing& from, int count, int walk, int scan, double limit)
{
    // The index is used on the set's arrays just below, so a record without a valid profile finds
    // no link.
    if (from.profile < 0 || from.profile >= set.profileCount)
        return 0;
    const CBoundaryRun run(set.elements, set.start[from.profile], set.count[from.profile]);
    const CLinkAcceptance accept = [&](const CGraphicElemList& l) {
        if (l.IsEmpty())
            return true;
        double lo = 0.0, hi = 0.0;
        Link_Y_Extent(l, &lo, &hi);
        // Both extremes count: from Y 7.5 with a limit of 2.5, a link going down to 5 is accepted
        // and one going down to 4.9 is refused.
        return std::fabs(from.y - lo) <= limit && std::fabs(from.y - hi) <= limit;
    };
    return Link_Along_Run(run, linePos, line, link, from, count, walk, scan, false, accept);
}

void Sweep_Delete_Lines(CSweepLineList& lines)
{
    for (POSITION pos = lines.GetHeadPosition(); pos;) {
        CSweepLine* l = lines.GetNext(pos);
        for (POSITION q = l->GetHeadPosition(); q;)
            delete l->GetNext(q);
        delete l;
    }
    // Until this call the list still holds pointers to deleted lines.
    lines.RemoveAll();
}
