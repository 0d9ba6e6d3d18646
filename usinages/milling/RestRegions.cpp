// The rest-machining regions: what a previous tool's pass leaves of the contours, closed by
// the circles of its reach at the pass's convex corners.
#include "milling/RestRegions.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "contours/ChainElements.h"
#include "contours/ChainUtil.h"
#include "contours/Profile.h"
#include "geometry/Arc_type.h"
#include "geometry/ElemDistance.h"
#include "milling/CornerRests.h"
#include "milling/OffsetSet.h"

namespace {

constexpr double FAR_AWAY = 999999999999.0;

bool IsRestArc(CGraphicElem* g)
{
    return g && g->GetType() == 3 && static_cast<CArc_type*>(g)->GetFilletMark() == CORNER_FLAG_REST;
}

std::vector<CGeometrie*> Run(COffsetSet& s, int k)
{
    std::vector<CGeometrie*> v;
    POSITION p = s.elements.FindIndex(s.start[k]);
    for (int i = 0; i < s.count[k] && p; ++i)
        v.push_back(AsGeom(s.elements.GetNext(p)));
    return v;
}

void FreeProfiles(CProfileList* list, bool deleteElements)
{
    for (POSITION pos = list->GetHeadPosition(); pos;) {
        CProfile* p = list->GetNext(pos);
        if (!deleteElements)
            p->Detach();
        delete p;
    }
    list->RemoveAll();
}

constexpr unsigned char PASS_ROUNDING_ARC = 2;  // Chain_Offset's arcs round a concave vertex

// The point where the reach circle of radius b about the pass corner C meets the boundary
// along the pass element target: on the boundary element that runs parallel to target at the
// distance b (the projection of C, or else that element's start), split there. When target
// is a rounding arc of the pass (round a concave vertex of the boundary) the point is its
// centre, the vertex itself. Every boundary profile near enough to C is searched: the
// corner of a pass that runs along the wall and then along an island (where the tool does
// not pass between them) meets the two on different profiles.
bool ReachPoint(const std::vector<CProfile*>& near, CGeometrie& target, const CVector& C, double b, CVector* out,
                CProfile** on)
{
    if (target.GetType() == 3 && static_cast<CArc_type&>(target).GetFilletMark() == PASS_ROUNDING_ARC) {
        const CVector V = static_cast<CArc_type&>(target).GetCentre();
        if (std::fabs(V.DistXY(C) - b) > GEOM_TOL)
            return false;
        for (CProfile* O : near)
            for (POSITION pos = O->GetHeadPosition(); pos;) {
                CGeometrie* e = AsGeom(O->GetNext(pos));
                if (!e)
                    continue;
                const CVector s = Elem_StartPoint(*e), en = Elem_EndPoint(*e);
                if (s.DistXY(V) <= GEOM_TOL || en.DistXY(V) <= GEOM_TOL) {
                    *out = s.DistXY(V) <= GEOM_TOL ? s : en;
                    *on = O;
                    return true;
                }
            }
        return false;
    }
    for (CProfile* O : near)
        for (POSITION pos = O->GetHeadPosition(); pos;) {
            POSITION here = pos;
            CGeometrie* e = AsGeom(O->GetNext(pos));
            if (!e || !Elem_IsOffsetOf(*e, target, b, nullptr) || !Elem_SameSense(*e, target))
                continue;
            CVector proj = C;
            e->ProjectPoint(&C, &proj, nullptr, nullptr);
            CVector at(0, 0, 0);
            if (e->IsPointOnXY(&proj, 1, GEOM_TOL) && std::fabs(proj.DistXY(C) - b) <= GEOM_TOL)
                at = proj;
            else if (std::fabs(Elem_StartPoint(*e).DistXY(C) - b) <= GEOM_TOL)
                at = Elem_StartPoint(*e);
            else
                continue;
            if (CGeometrie* second = e->SplitAtPoint(&at, GEOM_TOL)) {
                O->ReindexElem(e);
                O->InsertAfter(here, second);
            }
            *out = at;
            *on = O;
            return true;
        }
    return false;
}

// The reach arc of the pass corner at C: from the point along the outgoing element to the
// point along the incoming one, about C; the two may lie on different boundary profiles.
void CornerArc(const std::vector<CProfile*>& near, CGeometrie& incoming, CGeometrie& outgoing, const CVector& C,
               double b)
{
    CVector first(0, 0, 0), second(0, 0, 0);
    CProfile* O = nullptr;
    CProfile* other = nullptr;
    if (!ReachPoint(near, incoming, C, b, &first, &O) || !ReachPoint(near, outgoing, C, b, &second, &other))
        return;
    if (std::fabs(first.DistXY(C) - second.DistXY(C)) > GEOM_TOL)
        return;
    CArc_type* arc = new CArc_type(second, first, 1, CVector(C.x, C.y, first.z));
    if (arc->GetLength() < GEOM_TOL) {
        delete arc;
        return;
    }
    arc->SetFilletMark(CORNER_FLAG_REST);
    O->AddTail(arc);
}

// Reach arcs of one region that cross further on: where the pass's corners on both sides of
// an island (the earlier tool not passing between it and the wall) lie nearer each other than
// the reach, their arcs round the cleared discs cross across the island's side. Of the two
// ways round the region between the arcs the shorter goes (the island's side, now inside the
// region: the strategy machines round that island); the arc before it ends at their first
// crossing along it and the arc after it starts there.
void TrimCrossingReachArcs(CProfile& r)
{
    for (bool changed = true; changed;) {
        changed = false;
        std::vector<CGraphicElem*> all;
        for (POSITION q = r.GetHeadPosition(); q;)
            all.push_back(r.GetNext(q));
        const size_t n = all.size();
        auto lengthBetween = [&](size_t from, size_t to) {
            double l = 0.0;
            for (size_t k = (from + 1) % n; k != to; k = (k + 1) % n)
                l += AsGeom(all[k])->GetLength();
            return l;
        };
        for (size_t i = 0; i < n && !changed; ++i) {
            if (!IsRestArc(all[i]))
                continue;
            for (size_t j = i + 2; j < n && !changed; ++j) {
                if (!IsRestArc(all[j]) || (i == 0 && j == n - 1))
                    continue;
                CArc_type* A = static_cast<CArc_type*>(all[i]);
                CArc_type* B = static_cast<CArc_type*>(all[j]);
                std::vector<CVector> cuts;
                for (const CVector& p : CrossingPoints(*A, *B)) {
                    CVector q = p;
                    if (A->IsPointOn(&q, 1, GEOM_TOL) == 1 && B->IsPointOn(&q, 1, GEOM_TOL) == 1)
                        cuts.push_back(p);
                }
                if (cuts.empty())
                    continue;
                size_t before = i, after = j;
                if (lengthBetween(j, i) < lengthBetween(i, j)) {
                    std::swap(A, B);
                    std::swap(before, after);
                }
                std::sort(cuts.begin(), cuts.end(),
                          [&](CVector& x, CVector& y) { return A->GetParameter(&x) < A->GetParameter(&y); });
                A->SetEndPoint(cuts[0].x, cuts[0].y, cuts[0].z);
                B->SetStartPoint(cuts[0].x, cuts[0].y, cuts[0].z);
                r.ReindexElem(A);
                r.ReindexElem(B);
                for (size_t k = (before + 1) % n; k != after; k = (k + 1) % n) {
                    r.RemoveAt(r.Find(all[k]));
                    delete all[k];
                }
                changed = true;
            }
        }
    }
}

}  // namespace

bool Elem_SameSense(CGeometrie& a, CGeometrie& b)
{
    if (a.GetType() != b.GetType())
        return false;
    if (a.GetType() == 2) {
        const CVector da = Elem_EndPoint(a) - Elem_StartPoint(a), db = Elem_EndPoint(b) - Elem_StartPoint(b);
        return da.x * db.x + da.y * db.y + da.z * db.z > 0.0;
    }
    if (a.GetType() == 3)
        return (static_cast<CArc_type&>(a).GetRadius() < 0.0) == (static_cast<CArc_type&>(b).GetRadius() < 0.0);
    return false;
}

void COffsetSet::BuildRestRegions(CProfileList& regions, signed char sign, double b)
{
    // 1. The contour boundary: the source profiles' own elements, chained.
    CProfileList* boundary = new CProfileList;
    // (AddHead would take the profile list for a list to prepend.)
    passRegions.InsertBefore(passRegions.GetHeadPosition(), boundary);
    {
        CGrElemTree sources;
        const int end = sourceCount < profileCount ? start[sourceCount] : elements.GetCount();
        POSITION p = elements.GetHeadPosition();
        for (int i = 0; i < end && p; ++i)
            sources.AddTail(elements.GetNext(p));
        Chain_Remove_Degenerate(sources);
        Chain_Elements(sources, *boundary, 0, 0, 0, 0, 0);
    }

    // 2. The reach arcs at the pass's convex corners.
    for (int L = sourceCount; L < profileCount; ++L) {
        const std::vector<CGeometrie*> v = Run(*this, L);
        const size_t n = v.size();
        for (size_t i = 0; i < n; ++i) {
            CGeometrie* prev = v[(i + n - 1) % n];
            CGeometrie* cur = v[i];
            if (!prev || !cur || n < 2)
                continue;
            const signed char t = prev->GetTurnDirection(*cur);
            if (t == 0 || !((t == 1 && sign <= 0) || (t == -1 && sign >= 0)))
                continue;
            const CVector C = Elem_StartPoint(*cur);
            std::vector<CProfile*> near;
            for (POSITION pos = boundary->GetHeadPosition(); pos;) {
                CProfile* O = boundary->GetNext(pos);
                CVector at(0, 0, 0);
                double d = FAR_AWAY;
                Chain_Nearest_Point(*O, 0, O->GetCount(), &C, &at, nullptr, nullptr, &d, 0);
                if (b >= d - GEOM_TOL)
                    near.push_back(O);
            }
            if (!near.empty())
                CornerArc(near, *prev, *cur, C, b);
        }
    }

    // 3. The parts the pass covers go; the rest are the regions.
    std::vector<CGeometrie*> passElems;
    for (int L = sourceCount; L < profileCount; ++L)
        for (CGeometrie* g : Run(*this, L))
            if (g)
                passElems.push_back(g);
    int number = 0;
    for (POSITION lp = passRegions.GetHeadPosition(); lp;) {
        CProfileList* list = passRegions.GetNext(lp);
        ++number;
        CGrElemTree rest;
        for (POSITION pp = list->GetHeadPosition(); pp;) {
            CProfile* O = list->GetNext(pp);
            for (POSITION q = O->GetHeadPosition(); q;) {
                CGeometrie* e = AsGeom(O->GetNext(q));
                if (!e)
                    continue;
                bool covered = false;
                for (CGeometrie* g : passElems) {
                    double dist = 0.0;
                    if (!Elem_IsOffsetOf(*e, *g, FAR_AWAY, &dist) || std::fabs(dist) > b + GEOM_TOL)
                        continue;
                    // Projected along the radius through the point (an arc's ProjectPoint
                    // takes the opposite point of the circle when that one lies on the arc),
                    // the middle too: an arc whose ends project onto the ends of a concentric
                    // pass arc may run round the other side of their circle.
                    CVector s = Elem_StartPoint(*e), en = Elem_EndPoint(*e), m(0, 0, 0);
                    e->GetPointAt(0.5, &m);
                    CVector ps = s, pe = en, pm = m;
                    g->ProjectPoint2(&s, &ps);
                    g->ProjectPoint2(&en, &pe);
                    g->ProjectPoint2(&m, &pm);
                    if (g->IsPointOnXY(&ps, 1, GEOM_TOL) && g->IsPointOnXY(&pe, 1, GEOM_TOL)
                        && g->IsPointOnXY(&pm, 1, GEOM_TOL)) {
                        covered = true;
                        break;
                    }
                }
                if (covered)
                    delete e;
                else
                    rest.AddTail(e);
            }
            O->Detach();
        }
        // Regions that touch at a point stay apart (the tips of a star meet at its notches,
        // where the earlier tool's reach arcs end on the notch's vertex).
        Chain_Elements(rest, regions, number, -1, 0, 0, 0);
    }

    // 4. The set is emptied: the passes deleted, the contour elements handed over.
    Clear(false);
    elements.RemoveAll();
    Clear(true);
    for (POSITION lp = passRegions.GetHeadPosition(); lp;) {
        CProfileList* list = passRegions.GetNext(lp);
        FreeProfiles(list, false);
        delete list;
    }
    passRegions.RemoveAll();

    // 5. Regions too small to matter: every end near the reach arc's middle.
    for (POSITION pos = regions.GetHeadPosition(); pos;) {
        POSITION here = pos;
        CProfile* r = regions.GetNext(pos);
        CGeometrie* arc = nullptr;
        for (POSITION q = r->GetHeadPosition(); q && !arc;) {
            CGraphicElem* g = r->GetNext(q);
            if (IsRestArc(g))
                arc = AsGeom(g);
        }
        if (!arc)
            continue;
        CVector m(0, 0, 0);
        arc->GetPointAt(0.5, &m);
        double farthest = 0.0;
        for (POSITION q = r->GetHeadPosition(); q;) {
            CGeometrie* g = AsGeom(r->GetNext(q));
            if (!g || g == arc)
                continue;
            farthest = std::max(farthest, std::min(m.DistXY(Elem_StartPoint(*g)), m.DistXY(Elem_EndPoint(*g))));
        }
        if (farthest < 0.05) {
            r->DeleteAll();
            delete r;
            regions.RemoveAt(here);
        }
    }

    // 6. The reach arcs turned to the other side of their circle, crossing ones trimmed.
    for (POSITION pos = regions.GetHeadPosition(); pos;) {
        CProfile* r = regions.GetNext(pos);
        std::vector<CGraphicElem*> all;
        for (POSITION q = r->GetHeadPosition(); q;) {
            CGraphicElem* g = r->GetNext(q);
            all.push_back(g);
            if (IsRestArc(g)) {
                static_cast<CArc_type*>(g)->MakeComplementary();
                r->ReindexElem(g);
            }
        }
        for (size_t i = 0; all.size() > 1 && i < all.size(); ++i) {
            CGraphicElem* a = all[i];
            CGraphicElem* c = all[(i + 1) % all.size()];
            if (!IsRestArc(a) || !IsRestArc(c) || a == c)
                continue;
            CArc_type* A = static_cast<CArc_type*>(a);
            CArc_type* B = static_cast<CArc_type*>(c);
            std::vector<CVector> cuts;
            for (const CVector& p : CrossingPoints(*A, *B)) {
                CVector q = p;
                const BYTE onA = A->IsPointOn(&q, 1, GEOM_TOL), onB = B->IsPointOn(&q, 1, GEOM_TOL);
                // On both, and not at an end of both.
                if (onA && onB && (onA == 1 || onB == 1))
                    cuts.push_back(p);
            }
            if (cuts.empty())
                continue;
            std::sort(cuts.begin(), cuts.end(),
                      [&](CVector& x, CVector& y) { return A->GetParameter(&x) < A->GetParameter(&y); });
            A->SetEndPoint(cuts[0].x, cuts[0].y, cuts[0].z);
            B->SetStartPoint(cuts[0].x, cuts[0].y, cuts[0].z);
            r->ReindexElem(A);
            r->ReindexElem(B);
        }
        TrimCrossingReachArcs(*r);
    }
}
