#include "contours/ChainContain.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "contours/ChainUtil.h"
#include "contours/Profile.h"
#include "geometry/Arc_type.h"
#include "geometry/DoubleArray.h"
#include "geometry/ElemDistance.h"
#include "geometry/Intersect.h"
#include "geometry/Polyline_type.h"
#include "geometry/Predicates.h"
#include "geometry/Segment_type.h"
#include "geometry/Spline_type.h"

namespace {

// ---------------------------------------------------------------------------------------
// Containment
//
// Judged in plan. A point within the tolerance of the contour is on it (inside). Any other
// point is at least the tolerance away from every element, so the parity of the contour's
// crossings with the ray to its right is well defined: it is counted with the half-open rule
// (an edge crosses when one end lies above the ray's line and the other on or below it), which
// needs no rule for vertices or horizontal sides. Short connectors from each element's end to
// the next one's start (and from the run's end to its start) close the run exactly.

// One piece of the run in plan: a straight piece from a to b, or an arc.
struct RayPiece {
    CVector a, b;
    bool arc = false;
    CVector c;        // arc centre
    double R = 0.0;   // arc radius
    double from = 0.0;  // start angle
    double sweep = 0.0;  // angle travelled, counter-clockwise when ccw
    bool ccw = true;
};

double Turn(double a)
{
    a = std::fmod(a, GEOM_2PI);
    return a < 0.0 ? a + GEOM_2PI : a;
}

double DistXYSegment(const CVector& a, const CVector& b, const CVector& p)
{
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double l2 = dx * dx + dy * dy;
    double t = l2 > 0.0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / l2 : 0.0;
    t = t < 0.0 ? 0.0 : (t > 1.0 ? 1.0 : t);
    return std::hypot(a.x + t * dx - p.x, a.y + t * dy - p.y);
}

// The crossing of the straight piece ab with the ray from p to the right.
int SegmentRayCrossing(const CVector& a, const CVector& b, const CVector& p)
{
    if ((a.y > p.y) == (b.y > p.y))
        return 0;
    const double x = a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y);
    return x > p.x ? 1 : 0;
}

double PieceDistance(const RayPiece& k, const CVector& p)
{
    if (!k.arc)
        return DistXYSegment(k.a, k.b, p);
    const double dc = std::hypot(p.x - k.c.x, p.y - k.c.y);
    if (dc > 0.0) {
        const double t = std::atan2(p.y - k.c.y, p.x - k.c.x);
        const double phi = k.ccw ? Turn(t - k.from) : Turn(k.from - t);
        if (phi <= k.sweep)
            return std::fabs(dc - k.R);
    }
    return std::min(std::hypot(p.x - k.a.x, p.y - k.a.y), std::hypot(p.x - k.b.x, p.y - k.b.y));
}

// Crossings of an arc with the ray: the arc is cut at its highest and lowest points into
// pieces monotone in y, each crossing at most once.
int ArcRayCrossings(const RayPiece& k, const CVector& p)
{
    struct Stop {
        double phi, y;
    };
    Stop stops[4];
    int n = 0;
    stops[n++] = {0.0, k.a.y};
    for (double extreme : {GEOM_PI_2, 3.0 * GEOM_PI_2}) {
        const double phi = k.ccw ? Turn(extreme - k.from) : Turn(k.from - extreme);
        if (phi > 0.0 && phi < k.sweep)
            stops[n++] = {phi, k.c.y + (extreme < GEOM_PI ? k.R : -k.R)};
    }
    if (n == 3 && stops[2].phi < stops[1].phi)
        std::swap(stops[1], stops[2]);
    stops[n++] = {k.sweep, k.b.y};
    const double dy = p.y - k.c.y;
    const double hh = (k.R - dy) * (k.R + dy);
    const double h = hh > 0.0 ? std::sqrt(hh) : 0.0;
    int crossings = 0;
    for (int i = 1; i < n; ++i) {
        if ((stops[i - 1].y > p.y) == (stops[i].y > p.y))
            continue;
        const double mid = 0.5 * (stops[i - 1].phi + stops[i].phi);
        const double angle = k.ccw ? k.from + mid : k.from - mid;
        const double x = k.c.x + (std::cos(angle) >= 0.0 ? h : -h);
        if (x > p.x)
            ++crossings;
    }
    return crossings;
}

// The pieces of an element in plan. An arc out of the XY plane, and a curve, go by points.
void AddPieces(CGeometrie* g, std::vector<RayPiece>& out)
{
    auto straight = [&out](const CVector& a, const CVector& b) {
        RayPiece k;
        k.a = a;
        k.b = b;
        out.push_back(k);
    };
    const CPolyline_type* poly = nullptr;
    if (g->GetType() == 4)
        poly = dynamic_cast<CPolyline_type*>(g);
    else if (g->GetType() == 8)
        if (CSpline_type* s = dynamic_cast<CSpline_type*>(g))
            poly = s->GetPolyline();
    if (g->GetType() == 4 || g->GetType() == 8) {
        if (poly)
            for (UINT i = 1; i < poly->GetCount(); ++i)
                straight(poly->GetPoint(i - 1), poly->GetPoint(i));
        return;
    }
    if (g->GetType() == 3) {
        CArc_type* arc = static_cast<CArc_type*>(g);
        CVector c;
        const bool centred = arc->GetCenter(c.x, c.y, c.z);
        CVector n;
        arc->GetNormal(n);
        const CVector s = arc->GetStart(), e = Elem_EndPoint(*arc);
        const double R = std::fabs(arc->GetRadius());
        if (!centred || !(R > 0.0)) {
            straight(s, e);
            return;
        }
        if (std::fabs(n.z) < 1.0 - 1e-9) {
            CVector pts[65];
            arc->FillPoints(pts, 65);
            for (int i = 1; i < 65; ++i)
                straight(pts[i - 1], pts[i]);
            return;
        }
        RayPiece k;
        k.arc = true;
        k.a = s;
        k.b = e;
        k.c = c;
        k.R = R;
        k.from = std::atan2(s.y - c.y, s.x - c.x);
        if (arc->IsFullCircle() || (s.DistXY(e) < 5e-7 && s.DistXY(arc->GetMiddle()) >= GEOM_TOL)) {
            k.b = s;
            k.sweep = GEOM_2PI;
        } else {
            const CVector m = arc->GetMiddle();
            const double to = Turn(std::atan2(e.y - c.y, e.x - c.x) - k.from);
            const double mid = Turn(std::atan2(m.y - c.y, m.x - c.x) - k.from);
            k.ccw = mid <= to;
            k.sweep = k.ccw ? to : GEOM_2PI - to;
        }
        out.push_back(k);
        return;
    }
    straight(Elem_StartPoint(*g), Elem_EndPoint(*g));
}

}  // namespace

bool Chain_Run_Contains_Point(const CGraphicElemList& list, int first, int count,
                              const CVector& p)
{
    CVector min(GEOM_UNSET, GEOM_UNSET, GEOM_UNSET), max(-GEOM_UNSET, -GEOM_UNSET, -GEOM_UNSET);
    const POSITION start = first >= 0 ? list.FindIndex(first) : nullptr;
    POSITION pos = start;
    for (int k = 0; pos && k < count; ++k) {
        CVector lo, hi;
        list.GetNext(pos)->GetLocalBox(&lo, &hi);
        Box_Extend(min, max, lo);
        Box_Extend(min, max, hi);
    }
    // The box widened by the tolerance: a point on the contour may lie just outside it. The
    // box comes first: a point outside it needs no pieces (nesting tests every pair).
    if (p.x < min.x - GEOM_TOL || p.x > max.x + GEOM_TOL || p.y < min.y - GEOM_TOL || p.y > max.y + GEOM_TOL)
        return false;
    std::vector<RayPiece> pieces;
    pos = start;
    for (int k = 0; pos && k < count; ++k)
        if (CGeometrie* g = AsGeom(list.GetNext(pos)))
            AddPieces(g, pieces);
    if (pieces.empty())
        return false;
    for (const RayPiece& k : pieces)
        if (PieceDistance(k, p) < GEOM_TOL)
            return true;
    int crossings = 0;
    CVector previous = pieces.back().b;
    for (const RayPiece& k : pieces) {
        crossings += SegmentRayCrossing(previous, k.a, p);
        crossings += k.arc ? ArcRayCrossings(k, p) : SegmentRayCrossing(k.a, k.b, p);
        previous = k.b;
    }
    return crossings % 2 == 1;
}

bool Chain_Contains_Point(const CGraphicElemList& list, const CVector& point)
{
    return Chain_Run_Contains_Point(list, 0, list.GetCount(), point);
}

// ---------------------------------------------------------------------------------------
// Intersections with an element

namespace {

BYTE PointOn(CGeometrie& g, const CVector& p, BYTE ends, bool spatial)
{
    return spatial ? g.IsPointOn(&p, ends, GEOM_TOL) : g.IsPointOnXY(&p, ends, GEOM_TOL);
}

double Distance(const CVector& a, const CVector& b, bool spatial)
{
    return spatial ? a.Dist(b) : a.DistXY(b);
}

bool IntersectElem(int flags, CGeometrie& e, const CGraphicElemList* chain, CVectorList* points,
                   CPositionList* positions, bool spatial)
{
    if (!chain)
        return false;
    const int mode = flags & 3;
    const bool collect = (flags & (CHAIN_HIT_HIGHEST | CHAIN_HIT_ALL)) != 0;
    CVectorList local;
    CVectorList* found = points ? points : &local;
    CVector chainStart(0, 0, 0), chainEnd(0, 0, 0);
    if (!chain->IsEmpty()) {
        chainStart = ElemStart(chain->GetHead());
        chainEnd = ElemEnd(chain->GetTail());
    }
    bool any = false;
    for (POSITION pos = chain->GetHeadPosition(); pos;) {
        POSITION here = pos;
        CGraphicElem* ce = chain->GetNext(pos);
        CGeometrie* g = AsGeom(ce);
        if (!g || !ce->IsContourElement())
            continue;
        const bool isFirst = here == chain->GetHeadPosition();
        const bool isLast = here == chain->GetTailPosition();
        const int before = found->GetCount();
        for (const CVector& h : ElemHits(e, *g, spatial)) {
            if ((mode & 1) && PointOn(*g, h, 0, spatial) == 0)
                continue;
            if ((mode & 2) && PointOn(e, h, 0, spatial) == 0)
                continue;
            if (flags & CHAIN_HIT_NOT_ENDS) {
                if (isFirst && Distance(h, chainStart, spatial) < GEOM_TOL)
                    continue;
                if (isLast && Distance(h, chainEnd, spatial) < GEOM_TOL)
                    continue;
            }
            if (flags & CHAIN_HIT_NOT_ELEM_ENDS) {
                const BYTE on = PointOn(e, h, 1, spatial);
                if (on == 2 || on == 3)
                    continue;
            }
            if (!collect) {
                if (points)
                    points->AddTail(new CVector(h));
                if (positions)
                    positions->AddTail(new POSITION(here));
                DeletePtrList(local);
                return true;
            }
            // Onto the chain element by its parameter; where that takes the point away from
            // the hit (a hit within the tolerance of an end goes to the end) or off either
            // element, the hit itself, which both accept, stands.
            CVector q;
            g->GetPointAt(g->GetParameter(&h), &q);
            if (!(Distance(q, h, spatial) < GEOM_TOL) || PointOn(*g, q, 0, spatial) == 0
                || PointOn(e, q, 0, spatial) == 0)
                q = h;
            bool known = false;
            for (POSITION f = found->GetHeadPosition(); f && !known;)
                known = found->GetNext(f)->Dist(q) < GEOM_TOL;
            if (known)
                continue;
            if (flags & CHAIN_HIT_ALL)
                found->AddTail(new CVector(q));
            else if (found->IsEmpty())
                found->AddTail(new CVector(q));
            else if (q.z > found->GetHead()->z)
                *found->GetHead() = q;
            if (positions)
                positions->AddTail(new POSITION(here));
            any = true;
        }
        const int added = found->GetCount() - before;
        if (added > 1) {
            // Read from the end backwards, the parameters on this element increase.
            std::vector<CVector> last;
            POSITION f = found->FindIndex(before);
            for (POSITION q = f; q;)
                last.push_back(*found->GetNext(q));
            std::stable_sort(last.begin(), last.end(), [g](CVector a, CVector b) {
                return g->GetParameter(&a) > g->GetParameter(&b);
            });
            size_t k = 0;
            for (POSITION q = f; q; ++k)
                *found->GetNext(q) = last[k];
        }
    }
    DeletePtrList(local);
    return any;
}

}  // namespace

bool Chain_Intersect_Elem(int flags, CGeometrie& elem, const CGraphicElemList* chain,
                          CVectorList* points, CPositionList* positions)
{
    return IntersectElem(flags, elem, chain, points, positions, false);
}

bool Chain_Intersect_Elem_Alt(int flags, CGeometrie& elem, const CGraphicElemList* chain,
                              CVectorList* points, CPositionList* positions)
{
    return IntersectElem(flags, elem, chain, points, positions, true);
}

// ---------------------------------------------------------------------------------------
// Splitting at crossings

namespace {

// The points where two elements cross (CrossingPoints), and also those at an end of both
// where the two ends lie apart by more than the tolerance: their ends pass each other there
// (two offsets each within the tolerance of a corner), and only the cut joins them.
std::vector<CVector> SplitPoints(CGeometrie& a, CGeometrie& b)
{
    std::vector<CVector> cuts;
    if (a.GetType() == 2 && b.GetType() == 2) {
        // Two segments that share an end and are not nearly parallel meet only there (their
        // crossing is well conditioned): nothing to cut. Chained offsets are mostly these.
        const CSegment_type& sa = static_cast<CSegment_type&>(a);
        const CSegment_type& sb = static_cast<CSegment_type&>(b);
        auto same = [](const CVector& p, const CVector& q) {
            return p.x == q.x && p.y == q.y && p.z == q.z;
        };
        const bool shared = same(sa.GetEnd(), sb.GetStart()) || same(sa.GetStart(), sb.GetEnd())
            || same(sa.GetStart(), sb.GetStart()) || same(sa.GetEnd(), sb.GetEnd());
        const CVector u = sa.GetEnd() - sa.GetStart(), v = sb.GetEnd() - sb.GetStart();
        if (shared && std::fabs(u.x * v.y - u.y * v.x) > 1e-6 * u.LengthXY() * v.LengthXY()
            && std::fabs(u.z) + std::fabs(v.z) == 0.0)
            return cuts;
    }
    for (const CVector& h : ElemHits(a, b)) {
        const BYTE oa = a.IsPointOn(&h, 1, GEOM_TOL);
        const BYTE ob = b.IsPointOn(&h, 1, GEOM_TOL);
        if (oa == 0 || ob == 0)
            continue;
        if (oa >= 2 && ob >= 2) {
            auto nearestEnd = [&h](CGeometrie& e) {
                const CVector s = Elem_StartPoint(e), t = Elem_EndPoint(e);
                return s.Dist2(h) <= t.Dist2(h) ? s : t;
            };
            if (nearestEnd(a).Dist(nearestEnd(b)) <= GEOM_TOL)
                continue;
        }
        cuts.push_back(h);
    }
    return cuts;
}

// Splits parts[j], an arc, at q within the tolerance of one of its ends, where its own split
// declines (it makes no piece shorter than the tolerance): the arc ends at q and the short
// piece becomes its chord, within the tolerance squared of the arc. Left whole, the arc would
// keep beyond the crossing a piece that may lie on the crossing element's far side.
void SplitArcEnd(std::vector<CGeometrie*>& parts, size_t j, const CVector& q, double tol)
{
    CGeometrie* arc = parts[j];
    if (arc->GetType() != 3)
        return;
    const CVector s = Elem_StartPoint(*arc), e = Elem_EndPoint(*arc);
    // The long piece measured as an arc, the short one as its chord: together they make the
    // arc when q lies between its ends (beyond one, they would exceed it by twice the chord).
    const bool atEnd = q.Dist(e) < q.Dist(s);
    const double chordLength = atEnd ? q.Dist(e) : q.Dist(s);
    std::unique_ptr<CGeometrie> rest(arc->Duplicate());
    if (atEnd)
        rest->SetEndPoint(q.x, q.y, q.z);
    else
        rest->SetStartPoint(q.x, q.y, q.z);
    const double length = rest->GetLength();
    if (chordLength <= tol || chordLength >= GEOM_TOL || length < GEOM_TOL
        || std::fabs(length + chordLength - arc->GetLength()) > 0.5 * chordLength)
        return;
    CSegment_type* chord = new CSegment_type();
    chord->CopyFrom(*arc);
    if (atEnd) {
        chord->SetPoints(q, e);
        arc->SetEndPoint(q.x, q.y, q.z);
        parts.insert(parts.begin() + static_cast<long>(j) + 1, chord);
    } else {
        chord->SetPoints(s, q);
        arc->SetStartPoint(q.x, q.y, q.z);
        parts.insert(parts.begin() + static_cast<long>(j), chord);
    }
}

void SplitCrossings(CGrElemTree& elems, CDoubleArray* values, bool withValues)
{
    // Discarded and degenerate elements go first, their values with them.
    const bool indexed = elems.CountEntries() > 0;
    struct Item {
        CGraphicElem* elem;
        CGeometrie* geom;
        double value;
        CVector min, max;
        // The element's own box (TestBoxWith's), read once.
        CVector ownMin, ownMax;
        std::vector<CVector> cuts;
        // Ends of the element, and whether another element ends (starts) within the
        // tolerance of its start (end).
        CVector start, end;
        bool startMet, endMet;
    };
    std::vector<Item> items;
    items.reserve(static_cast<size_t>(elems.GetCount()));
    {
        int i = 0;
        for (POSITION pos = elems.GetHeadPosition(); pos; ++i) {
            CGraphicElem* e = elems.GetNext(pos);
            CGeometrie* g = AsGeom(e);
            const bool hasValue = values && i < values->GetCount();
            if (e->GetMark() == 2 || (g && g->GetLength() < GEOM_TOL)) {
                delete e;
                continue;
            }
            Item it{e, g, hasValue ? values->ElementAt(i) : 0.0, {}, {}, {}, {}, {}, {}, {},
                    false, false};
            if (g) {
                e->GetBoundingBox(&it.min, &it.max);
                e->GetLocalBox(&it.ownMin, &it.ownMax);
                it.start = Elem_StartPoint(*g);
                it.end = Elem_EndPoint(*g);
            }
            items.push_back(std::move(it));
        }
    }
    // Values beyond the list's elements stay behind the others.
    std::vector<double> extra;
    for (int i = elems.GetCount(); values && i < values->GetCount(); ++i)
        extra.push_back(values->ElementAt(i));
    const double tol = withValues ? 5e-7 : GEOM_TOL;

    // The pairs whose boxes meet (widened by the tolerance), through a grid of cells about
    // the size of an element's box: a pair is taken in the cell that holds the low corner
    // of the two boxes' overlap, so once.
    std::vector<int> geoms;
    CVector lo(0, 0, 0), hi(0, 0, 0);
    double size = 0.0;
    for (size_t i = 0; i < items.size(); ++i) {
        Item& it = items[i];
        if (!it.geom)
            continue;
        const CVector tolBox(GEOM_TOL, GEOM_TOL, GEOM_TOL);
        it.min = it.min - tolBox;
        it.max = it.max + tolBox;
        if (geoms.empty()) {
            lo = it.min;
            hi = it.max;
        }
        lo.Set(std::min(lo.x, it.min.x), std::min(lo.y, it.min.y), 0.0);
        hi.Set(std::max(hi.x, it.max.x), std::max(hi.y, it.max.y), 0.0);
        size += (it.max.x - it.min.x) + (it.max.y - it.min.y);
        geoms.push_back(static_cast<int>(i));
    }
    std::vector<std::pair<int, int>> pairs;
    if (!geoms.empty()) {
        const double extent = std::max(hi.x - lo.x, hi.y - lo.y);
        const double cellCap = std::sqrt(4.0 * static_cast<double>(geoms.size()));
        const double cell = std::max({size / (2.0 * static_cast<double>(geoms.size())),
                                      extent / std::max(1.0, cellCap), 1e-9});
        const int nx = static_cast<int>((hi.x - lo.x) / cell) + 1;
        const int ny = static_cast<int>((hi.y - lo.y) / cell) + 1;
        auto cx = [&](double x) { return std::clamp(static_cast<int>((x - lo.x) / cell), 0, nx - 1); };
        auto cy = [&](double y) { return std::clamp(static_cast<int>((y - lo.y) / cell), 0, ny - 1); };
        // Cell k holds cellItems[cellStart[k]] up to cellItems[cellStart[k + 1]], in order.
        const size_t cellCount = static_cast<size_t>(nx) * ny;
        std::vector<int> cellStart(cellCount + 1, 0), cellItems;
        auto forCells = [&](int i, auto&& f) {
            for (int y = cy(items[i].min.y); y <= cy(items[i].max.y); ++y)
                for (int x = cx(items[i].min.x); x <= cx(items[i].max.x); ++x)
                    f(static_cast<size_t>(y) * nx + x);
        };
        // The widened boxes side by side: the pair tests below read them many times.
        struct Box {
            CVector min, max;
        };
        std::vector<Box> boxes(items.size());
        for (int i : geoms)
            boxes[static_cast<size_t>(i)] = Box{items[static_cast<size_t>(i)].min, items[static_cast<size_t>(i)].max};
        for (int i : geoms)
            forCells(i, [&](size_t k) { ++cellStart[k + 1]; });
        for (size_t k = 0; k < cellCount; ++k)
            cellStart[k + 1] += cellStart[k];
        cellItems.resize(static_cast<size_t>(cellStart[cellCount]));
        {
            std::vector<int> fill(cellStart.begin(), cellStart.end() - 1);
            for (int i : geoms)
                forCells(i, [&](size_t k) { cellItems[fill[k]++] = i; });
        }
        for (int y = 0; y < ny; ++y)
            for (int x = 0; x < nx; ++x) {
                const size_t k = static_cast<size_t>(y) * nx + x;
                const int* c = cellItems.data() + cellStart[k];
                const size_t count = static_cast<size_t>(cellStart[k + 1] - cellStart[k]);
                for (size_t u = 0; u < count; ++u)
                    for (size_t v = u + 1; v < count; ++v) {
                        const Box& a = boxes[static_cast<size_t>(c[u])];
                        const Box& b = boxes[static_cast<size_t>(c[v])];
                        if (a.max.x < b.min.x || b.max.x < a.min.x || a.max.y < b.min.y
                            || b.max.y < a.min.y || a.max.z < b.min.z || b.max.z < a.min.z)
                            continue;
                        if (cx(std::max(a.min.x, b.min.x)) != x || cy(std::max(a.min.y, b.min.y)) != y)
                            continue;
                        pairs.emplace_back(std::min(c[u], c[v]), std::max(c[u], c[v]));
                    }
            }
    }
    // In list order, so that marks go over as a walk over the list would pass them on.
    std::sort(pairs.begin(), pairs.end());
    for (const auto& [ia, ib] : pairs) {
        Item& a = items[ia];
        Item& b = items[ib];
        if (withValues) {
            a.startMet = a.startMet || a.start.Dist(b.end) <= GEOM_TOL;
            a.endMet = a.endMet || a.end.Dist(b.start) <= GEOM_TOL;
            b.startMet = b.startMet || b.start.Dist(a.end) <= GEOM_TOL;
            b.endMet = b.endMet || b.end.Dist(a.start) <= GEOM_TOL;
        }
        if (BoxesOverlap(a.ownMin, a.ownMax, b.ownMin, b.ownMax) == BOX_DISJOINT)
            continue;
        const std::vector<CVector> cuts =
            withValues ? SplitPoints(*a.geom, *b.geom) : CrossingPoints(*a.geom, *b.geom);
        if (cuts.empty())
            continue;
        // The mark goes over before the split, so both pieces carry it.
        if (withValues && (a.geom->GetMark() == 1 || b.geom->GetMark() == 1)) {
            a.geom->SetRole(1);
            b.geom->SetRole(1);
        }
        a.cuts.insert(a.cuts.end(), cuts.begin(), cuts.end());
        b.cuts.insert(b.cuts.end(), cuts.begin(), cuts.end());
    }

    // Every element split at its crossings, the second parts behind it in order.
    elems.RemoveAll();
    std::vector<double> out;
    out.reserve(items.size());
    auto put = [&](CGraphicElem* e, double value) {
        if (indexed)
            elems.AddTail(e);
        else
            elems.CGraphicElemList::AddTail(e);
        out.push_back(value);
    };
    for (Item& it : items) {
        if (it.cuts.empty()) {
            put(it.elem, it.value);
            continue;
        }
        CGeometrie* g = it.geom;
        // The parts in order along the element; each point splits the part it lies on.
        // Each point is taken onto the element first: where two elements cross at a small
        // angle, their crossing lies off one of them by more than the split tolerance.
        // With values (offsets), a crossing beyond a free end, within the tolerance, moves
        // that end onto it: the two elements meet there exactly (offset ends that pass each
        // other at a corner). An end that another element already meets stays: a crossing
        // just beyond it is with an element farther on (the offsets of fine chords overlap
        // their neighbours and pass the next ones within the tolerance).
        std::vector<CVector> points;
        const CVector* toStart = nullptr;
        const CVector* toEnd = nullptr;
        for (const CVector& h : it.cuts) {
            CVector q = h;
            g->NearestPoint(&h, &q);
            const bool beyond = withValues && h.Dist(q) > tol;
            if (beyond && q.Dist(it.start) <= tol) {
                if (!it.startMet)
                    toStart = &h;
            } else if (beyond && q.Dist(it.end) <= tol) {
                if (!it.endMet)
                    toEnd = &h;
            } else {
                points.push_back(q);
            }
        }
        std::vector<CGeometrie*> parts{g};
        for (const CVector& q : points) {
            for (size_t j = 0; j < parts.size(); ++j) {
                if (parts[j]->IsPointOn(&q, 0, tol) != 1)
                    continue;
                if (CGeometrie* part = parts[j]->SplitAtPoint(&q, tol))
                    parts.insert(parts.begin() + static_cast<long>(j) + 1, part);
                else if (withValues)
                    SplitArcEnd(parts, j, q, tol);
                break;
            }
        }
        if (toStart)
            parts.front()->SetStartPoint(toStart->x, toStart->y, toStart->z);
        if (toEnd)
            parts.back()->SetEndPoint(toEnd->x, toEnd->y, toEnd->z);
        for (CGeometrie* part : parts)
            put(part, it.value);
    }
    if (values) {
        values->Init(static_cast<int>(out.size() + extra.size()));
        for (double v : out)
            values->Add(v);
        for (double v : extra)
            values->Add(v);
    }
}

}  // namespace

void Chain_Split_Crossings(CGrElemTree& elems)
{
    SplitCrossings(elems, nullptr, false);
}

void Chain_Split_Crossings_With_Values(CGrElemTree& elems, CDoubleArray* values)
{
    SplitCrossings(elems, values, true);
}

// ---------------------------------------------------------------------------------------
// Touching chains, distances, removal of near elements

bool Chains_Touch(const CGraphicElemList& a, const CGraphicElemList& b)
{
    for (POSITION pa = a.GetHeadPosition(); pa;) {
        CGeometrie* ga = AsGeom(a.GetNext(pa));
        if (!ga)
            continue;
        for (POSITION pb = b.GetHeadPosition(); pb;) {
            CGeometrie* gb = AsGeom(b.GetNext(pb));
            if (!gb)
                continue;
            for (const CVector& h : ElemHits(*ga, *gb, false))
                if (ga->IsPointOnXY(&h, 0, GEOM_TOL) != 0 && gb->IsPointOnXY(&h, 0, GEOM_TOL) != 0)
                    return true;
        }
    }
    return false;
}

bool Profiles_Touch(CProfile& a, CProfile& b)
{
    return ProfileBoxesMeet(a, b) && Chains_Touch(a, b);
}

double Chain_Min_Distance(int count, CVector* pair, const CGraphicElemList& list,
                          CGraphicElem& elem, int first, POSITION* pos)
{
    double best = GEOM_UNSET;
    POSITION p = first >= 0 ? list.FindIndex(first) : nullptr;
    for (int k = 0; p && k < count; ++k) {
        POSITION here = p;
        CGraphicElem* e = list.GetNext(p);
        CVector two[2];
        const double d = Elem_Distance(*e, elem, two);
        if (d < best) {
            best = d;
            if (pair) {
                pair[0] = two[0];
                pair[1] = two[1];
            }
            if (pos)
                *pos = here;
        }
    }
    return best;
}

bool Chain_Nearest_Parallel(const CGraphicElemList& list, CGraphicElem** out,
                            CSegment_type& segment, double tolerance)
{
    double best = GEOM_UNSET;
    bool found = false;
    for (POSITION pos = list.GetHeadPosition(); pos;) {
        CGraphicElem* e = list.GetNext(pos);
        CGeometrie* g = AsGeom(e);
        if (!g || !Elem_IsEqual(*g, segment, tolerance))
            continue;
        const double d = Elem_Distance(*e, segment, nullptr);
        if (!found || d < best) {
            best = d;
            found = true;
            if (out)
                *out = e;
        }
    }
    return found;
}

void Chain_Remove_Near(CGraphicElemList& list, double x, const CGrElemTreeList& references)
{
    // The non-empty reference chains with their boxes.
    struct Reference {
        const CGrElemTree* chain;
        CVector min, max;
    };
    std::vector<Reference> refs;
    for (POSITION pos = references.GetHeadPosition(); pos;) {
        const CGrElemTree* r = references.GetNext(pos);
        if (!r || r->IsEmpty())
            continue;
        Reference ref{r, CVector(), CVector()};
        Chain_Box_New(*r, &ref.min, &ref.max, nullptr);
        refs.push_back(ref);
    }
    for (POSITION pos = list.GetHeadPosition(); pos;) {
        POSITION here = pos;
        CGraphicElem* e = list.GetNext(pos);
        CGeometrie* g = AsGeom(e);
        if (!g)
            continue;
        bool drop = g->GetLength() < GEOM_TOL;
        const double t = g->GetType() == 8 ? 0.0015 * x : GEOM_TOL;
        for (size_t k = 0; k < refs.size() && !drop; ++k) {
            const CGrElemTree& r = *refs[k].chain;
            double d = g->GetBoxGap(refs[k].min, refs[k].max);
            if (d < x || IsEqual(d, x))
                d = Chain_Min_Distance(r.GetCount(), nullptr, r, *e, 0, nullptr);
            if (d < x && !IsEqualTol(d, x, t))
                drop = true;
        }
        if (drop) {
            ListRemoveAt(list, here);
            delete e;
        }
    }
}
