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

enum ItemKind { ITEM_OTHER, ITEM_SEGMENT, ITEM_ARC, ITEM_PIECE };

// One step of the ray walk: an element, or one edge of a polyline (of a spline's polyline).
struct RayItem {
    CGeometrie* g;
    ItemKind kind;
};

bool Level(double y)
{
    return std::fabs(y) < GEOM_TOL;
}

// The run as walk items; polyline edges are held by edges.
std::vector<RayItem> RunItems(const CGraphicElemList& list, int first, int count,
                              std::vector<std::unique_ptr<CSegment_type>>& edges)
{
    std::vector<RayItem> items;
    POSITION pos = first >= 0 ? list.FindIndex(first) : nullptr;
    for (int k = 0; pos && k < count; ++k) {
        CGeometrie* g = AsGeom(list.GetNext(pos));
        if (!g)
            continue;
        const CPolyline_type* poly = nullptr;
        if (g->GetType() == 4)
            poly = dynamic_cast<CPolyline_type*>(g);
        else if (g->GetType() == 8)
            if (CSpline_type* s = dynamic_cast<CSpline_type*>(g))
                poly = s->GetPolyline();
        if (g->GetType() == 4 || g->GetType() == 8) {
            if (!poly)
                continue;
            for (UINT i = 1; i < poly->GetCount(); ++i) {
                edges.push_back(std::make_unique<CSegment_type>(poly->GetPoint(i - 1), poly->GetPoint(i)));
                items.push_back({edges.back().get(), ITEM_PIECE});
            }
            continue;
        }
        const ItemKind kind = g->GetType() == 2 ? ITEM_SEGMENT : (g->GetType() == 3 ? ITEM_ARC : ITEM_OTHER);
        items.push_back({g, kind});
    }
    return items;
}

// The end code of a ray hit (IsPointOnXY with the end test). A hit within the tolerance of
// an element's end that the ray passes by instead of through is taken for what it is on the
// element itself (crossing inside it, or missing it), so that the two elements meeting there
// agree whether the ray crosses them: otherwise the one of the two that meets the ray at a
// steep angle calls its hit a vertex hit while the other misses the ray, and the crossing is
// lost.
BYTE RayHitCode(CGeometrie* g, const CVector& h, const CVector& p)
{
    const BYTE code = g->IsPointOnXY(&h, 1, GEOM_TOL);
    if (code != 2 && code != 3)
        return code;
    const CVector v = code == 2 ? ElemStart(g) : ElemEnd(g);
    if (std::fabs(v.y - p.y) <= 1e-9)
        return code;
    const BYTE exact = g->IsPointOnXY(&h, 1, 1e-7);
    return exact == 1 || exact == 0 ? exact : code;
}

}  // namespace

bool Chain_Run_Contains_Point(const CGraphicElemList& list, int first, int count,
                              const CVector& p)
{
    CVector min(GEOM_UNSET, GEOM_UNSET, GEOM_UNSET), max(-GEOM_UNSET, -GEOM_UNSET, -GEOM_UNSET);
    {
        POSITION pos = first >= 0 ? list.FindIndex(first) : nullptr;
        for (int k = 0; pos && k < count; ++k) {
            CVector lo, hi;
            list.GetNext(pos)->GetLocalBox(&lo, &hi);
            Box_Extend(min, max, lo);
            Box_Extend(min, max, hi);
        }
    }
    if (PointInBoxXY(min, max, p) == 1)
        return false;

    std::vector<std::unique_ptr<CSegment_type>> edges;
    const std::vector<RayItem> items = RunItems(list, first, count, edges);
    const size_t n = items.size();
    if (n == 0)
        return false;
    CSegment_type ray(CVector(p.x, p.y, 0.0), CVector(max.x + 1.0, p.y, 0.0));

    bool pending = false;
    bool lastHorizontal = false;
    {
        const RayItem& last = items[n - 1];
        if (last.kind == ITEM_SEGMENT && Level(Elem_EndDirection(*last.g).y))
            lastHorizontal = true;
        for (const CVector& h : ElemHits(ray, *last.g, false))
            if (RayHitCode(last.g, h, p) == 3 && !(h.x < p.x - GEOM_TOL))
                pending = true;
    }

    int crossings = 0;
    for (size_t i = 0; i < n; ++i) {
        const RayItem& it = items[i];
        CGeometrie* g = it.g;
        CVector lo, hi;
        g->GetLocalBox(&lo, &hi);
        if (hi.x < p.x - GEOM_TOL || p.y < lo.y - GEOM_TOL || p.y > hi.y + GEOM_TOL) {
            if (it.kind == ITEM_PIECE)
                pending = false;
            continue;
        }
        if ((it.kind == ITEM_SEGMENT || it.kind == ITEM_PIECE) && hi.y - lo.y < GEOM_TOL) {
            if (g->IsPointOn(&p, 0, GEOM_TOL) != 0)
                return true;
            lastHorizontal = true;
            // The nearest directions that leave the ray's line on either side; a run that
            // never leaves it has none.
            double ahead = 0.0, behind = 0.0;
            for (size_t k = 1; k < n && Level(ahead); ++k)
                ahead = Elem_StartDirection(*items[(i + k) % n].g).y;
            for (size_t k = 1; k < n && Level(behind); ++k)
                behind = Elem_EndDirection(*items[(i + n - k) % n].g).y;
            if (!Level(ahead) && !Level(behind) && ahead * behind < 0.0)
                ++crossings;
            continue;
        }
        if (g->IsPointOn(&p, 1, GEOM_TOL) != 0)
            return true;
        std::vector<CVector> hits = ElemHits(ray, *g, false);
        // The hit at the start settles the note pending from the vertex before another hit
        // on the element can clear it.
        std::stable_partition(hits.begin(), hits.end(), [g, &p](const CVector& h) {
            return RayHitCode(g, h, p) == 2;
        });
        const bool tangentArc = it.kind == ITEM_ARC && hits.size() == 1;
        // A full circle has no vertex at its start: a hit there crosses it.
        const bool circle = it.kind == ITEM_ARC && static_cast<CArc_type*>(g)->IsFullCircle();
        int counted = 0;
        bool carried = false;
        for (const CVector& h : hits) {
            BYTE code = RayHitCode(g, h, p);
            if (code == 0 || h.x < p.x - GEOM_TOL)
                continue;
            if (code == 3) {
                const double out = Elem_EndDirection(*g).y;
                const double next = Elem_StartDirection(*items[(i + 1) % n].g).y;
                if (!Level(out) && !Level(next) && out * next < 0.0)
                    carried = true;
                continue;
            }
            if (tangentArc)
                continue;
            if (circle && code == 2)
                code = 1;
            if (code == 1) {
                ++counted;
                pending = false;
            } else if (code == 2) {
                if (pending) {
                    const double in = Elem_EndDirection(*items[(i + n - 1) % n].g).y;
                    const double out = Elem_StartDirection(*g).y;
                    if (!lastHorizontal && (Level(in) || Level(out) || in * out < 0.0))
                        ++counted;
                }
                pending = false;
            }
        }
        if (pending)
            ++crossings;
        crossings += counted;
        pending = carried;
        lastHorizontal = false;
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
            CVector q;
            g->GetPointAt(g->GetParameter(&h), &q);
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

void SplitCrossings(CGrElemTree& elems, CDoubleArray* values, bool withValues)
{
    // Discarded and degenerate elements go first, their values with them.
    const bool indexed = elems.CountEntries() > 0;
    struct Item {
        CGraphicElem* elem;
        CGeometrie* geom;
        double value;
        CVector min, max;
        std::vector<CVector> cuts;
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
            Item it{e, g, hasValue ? values->ElementAt(i) : 0.0, {}, {}, {}};
            if (g)
                e->GetBoundingBox(&it.min, &it.max);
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
        std::vector<std::vector<int>> cells(static_cast<size_t>(nx) * ny);
        for (int i : geoms)
            for (int y = cy(items[i].min.y); y <= cy(items[i].max.y); ++y)
                for (int x = cx(items[i].min.x); x <= cx(items[i].max.x); ++x)
                    cells[static_cast<size_t>(y) * nx + x].push_back(i);
        for (int y = 0; y < ny; ++y)
            for (int x = 0; x < nx; ++x) {
                const std::vector<int>& c = cells[static_cast<size_t>(y) * nx + x];
                for (size_t u = 0; u < c.size(); ++u)
                    for (size_t v = u + 1; v < c.size(); ++v) {
                        const Item& a = items[c[u]];
                        const Item& b = items[c[v]];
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
        if (a.elem->TestBoxWith(*b.elem) == BOX_DISJOINT)
            continue;
        const std::vector<CVector> cuts = CrossingPoints(*a.geom, *b.geom);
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
        std::vector<CVector> points;
        for (const CVector& h : it.cuts) {
            CVector q = h;
            g->NearestPoint(&h, &q);
            points.push_back(q);
        }
        std::vector<CGeometrie*> parts{g};
        for (const CVector& q : points) {
            for (size_t j = 0; j < parts.size(); ++j) {
                if (parts[j]->IsPointOn(&q, 0, tol) != 1)
                    continue;
                if (CGeometrie* part = parts[j]->SplitAtPoint(&q, tol))
                    parts.insert(parts.begin() + static_cast<long>(j) + 1, part);
                break;
            }
        }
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
