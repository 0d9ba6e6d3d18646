// The swept outline of each pass, the parts of it that the next pass does not cover closed
// into small rest regions at the convex corners, and the excursions into those corners.
#include "milling/CornerRests.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <unordered_map>
#include <vector>

#include "contours/ChainElements.h"
#include "contours/ChainUtil.h"
#include "geometry/Arc_type.h"
#include "geometry/CurveApprox.h"
#include "geometry/ElemDistance.h"
#include "geometry/Segment_type.h"
#include "geometry/Spline_type.h"
#include "milling/OffsetGenerations.h"
#include "milling/OffsetSet.h"
#include "milling/OffsetTrim.h"
#include "milling/PassSmoothing.h"
#include "milling/PathContext.h"
#include "milling/ProfileLoading.h"
#include "tools/Tool.h"

namespace {

constexpr double EXCURSION_TOLERANCE = 0.008;

std::vector<CGeometrie*> Geoms(const CGraphicElemList& list)
{
    std::vector<CGeometrie*> v;
    for (POSITION pos = list.GetHeadPosition(); pos;)
        if (CGeometrie* g = AsGeom(list.GetNext(pos)))
            v.push_back(g);
    return v;
}

bool IsArcWithFlag(CGeometrie* g, BYTE flag)
{
    return g && g->GetType() == 3 && static_cast<CArc_type*>(g)->GetFilletMark() == flag;
}

CVector ArcCentre(CGeometrie* g)
{
    return static_cast<CArc_type*>(g)->GetCentre();
}

void DeleteProfileList(CProfileList* list)
{
    if (!list)
        return;
    for (POSITION pos = list->GetHeadPosition(); pos;)
        delete list->GetNext(pos);
    list->RemoveAll();
    delete list;
}

// A corner of a loop as the clean-up sees it: a sharp convex turn from the element before to
// the element at index, or a smoothing arc at index (its centre is the corner point).
struct Corner {
    bool found = false;
    bool smoothed = false;
    CVector C;
    double F = 0.0;
    int incoming = -1;  // index of the element before the corner
    int outgoing = -1;  // index of the element after it (the arc's successor when smoothed)
};

Corner CornerAt(const std::vector<CGeometrie*>& loop, int i, signed char sign, double rs)
{
    Corner c;
    const int n = static_cast<int>(loop.size());
    if (n < 2)
        return c;
    CGeometrie* cur = loop[i];
    CGeometrie* prev = loop[(i + n - 1) % n];
    if (IsArcWithFlag(cur, CORNER_FLAG_SMOOTHING)) {
        c.found = true;
        c.smoothed = true;
        c.C = ArcCentre(cur);
        c.F = rs;
        c.incoming = (i + n - 1) % n;
        c.outgoing = (i + 1) % n;
        return c;
    }
    const signed char t = prev->GetTurnDirection(*cur);
    if (t == 0 || !((t == 1 && sign <= 0) || (t == -1 && sign >= 0)))
        return c;
    c.found = true;
    c.C = Elem_StartPoint(*cur);
    c.incoming = (i + n - 1) % n;
    c.outgoing = i;
    return c;
}

// The elements of run k of the set, in order.
std::vector<CGeometrie*> RunElems(COffsetSet& set, int k)
{
    std::vector<CGeometrie*> v;
    POSITION pos = set.elements.FindIndex(set.start[k]);
    for (int i = 0; i < set.count[k] && pos; ++i)
        v.push_back(AsGeom(set.elements.GetNext(pos)));
    return v;
}

void RunList(COffsetSet& set, int k, CGraphicElemList& out)
{
    POSITION pos = set.elements.FindIndex(set.start[k]);
    for (int i = 0; i < set.count[k] && pos; ++i)
        out.AddTail(set.elements.GetNext(pos));
}

// Step C for one outline profile: the feet of the corner on the outline's elements that run
// along the corner's sides, and the arc that closes the corner there (flag 3).
void AddCornerArc(CProfile& O, const CVector& C, double F, double wR, CGeometrie& incoming,
                  CGeometrie& outgoing)
{
    CVector pt(0, 0, 0);
    CGraphicElem* el = nullptr;
    POSITION at = nullptr;
    double m = GEOM_UNSET;
    Chain_Nearest_Point(O, 0, O.GetCount(), &C, &pt, &el, &at, &m, 0);
    const double Y = F + wR;
    if (m - GEOM_TOL > Y)
        return;
    // The foot on the side along the incoming element first, then the one along the outgoing
    // element; each side is looked for over the whole outline, wherever its seam lies.
    CVector feet[2];
    int recorded = 0;
    for (CGeometrie* side : {&incoming, &outgoing}) {
        for (POSITION pos = O.GetHeadPosition(); pos;) {
            POSITION here = pos;
            CGeometrie* o = AsGeom(O.GetNext(pos));
            if (!o || !Elem_IsOffsetOf(*o, *side, std::fabs(wR), nullptr))
                continue;
            CVector p = C;
            o->ProjectPoint(&C, &p, nullptr, nullptr);
            if (!o->IsPointOn(&p, 1, GEOM_TOL) || std::fabs(p.DistXY(C) - Y) >= GEOM_TOL)
                continue;
            feet[recorded++] = p;
            if (CGeometrie* piece = o->SplitAtPoint(&p, GEOM_TOL)) {
                O.ReindexElem(o);
                O.InsertAfter(here, piece);
            }
            break;
        }
        if (recorded == 0)
            return;
    }
    if (recorded < 2 || std::fabs(feet[0].DistXY(C) - feet[1].DistXY(C)) >= GEOM_TOL)
        return;
    CArc_type* arc = new CArc_type(feet[1], feet[0], 1, C);
    arc->SetFilletMark(CORNER_FLAG_REST);
    if (arc->GetLength() > GEOM_TOL)
        O.AddTail(arc);
    else
        delete arc;
}

// Which profile of the set each element of the runs belongs to.
std::unordered_map<CGraphicElem*, int> RunOwners(COffsetSet& set)
{
    std::unordered_map<CGraphicElem*, int> owner;
    for (int k = 0; k < set.profileCount; ++k) {
        POSITION pos = set.elements.FindIndex(set.start[k]);
        for (int i = 0; i < set.count[k] && pos; ++i)
            owner[set.elements.GetNext(pos)] = k;
    }
    return owner;
}

// The elements of the set near g (its box widened by reach in X and Y) that belong to a
// profile accepted by the filter.
template <class Accept>
std::vector<CGeometrie*> NearbyRunElems(COffsetSet& set, const std::unordered_map<CGraphicElem*, int>& owner,
                                        CGeometrie& g, double reach, Accept accept)
{
    CVector min, max;
    g.GetBoundingBox(&min, &max);
    min.x -= reach;
    min.y -= reach;
    max.x += reach;
    max.y += reach;
    min.z = -GEOM_UNSET;
    max.z = GEOM_UNSET;
    std::vector<CGraphicElem*> found;
    set.elements.Search(min, max, &found);
    std::vector<CGeometrie*> v;
    for (CGraphicElem* e : found) {
        auto it = owner.find(e);
        if (it != owner.end() && accept(it->second))
            if (CGeometrie* l = AsGeom(e))
                v.push_back(l);
    }
    return v;
}

CVector UnitXY(CVector v)
{
    v.z = 0.0;
    v.Normalize();
    return v;
}

// The foot of q on g along g's normal: on an arc the point of its circle on the radius
// through q (ProjectPoint takes the opposite point when that one lies on the arc).
CVector Foot(CGeometrie& g, const CVector& q)
{
    if (g.GetType() == 3) {
        const CVector c = ArcCentre(&g);
        CVector u = UnitXY(q - c);
        if (u.Length() < 0.5)
            return Elem_StartPoint(g);
        CVector f = c + u * std::fabs(static_cast<CArc_type&>(g).GetRadius());
        f.z = c.z;
        return f;
    }
    CVector p = q;
    g.ProjectPoint(&q, &p, nullptr, nullptr);
    return p;
}

// Step D: the outline element runs along an element of a loop of the next pass within the
// tool radius, and both its ends project onto that element: the next pass covers it.
bool CoveredByNextPass(CGeometrie& o, const std::vector<CGeometrie*>& next, double R)
{
    if (IsArcWithFlag(&o, CORNER_FLAG_REST))
        return false;
    const CVector s = Elem_StartPoint(o), e = Elem_EndPoint(o);
    CVector mid(0, 0, 0);
    o.GetPointAt(0.5, &mid);
    for (CGeometrie* l : next) {
        double d = 0.0;
        if (!Elem_IsOffsetOf(o, *l, GEOM_UNSET, &d) || d > R + GEOM_TOL)
            continue;
        bool covered = true;
        for (const CVector& q : {s, e, mid}) {
            CVector pq = Foot(*l, q);
            covered = covered && l->IsPointOnXY(&pq, 1, GEOM_TOL);
        }
        if (covered)
            return true;
    }
    return false;
}

// The outline's elements cut where the ends of the next pass's elements that run along them
// project onto them: a long arc of a ring's outline is covered only over the part that the
// next pass runs beside (the rest stays a side of a rest region).
void SplitAtNextPassEnds(CProfile& O, const std::function<std::vector<CGeometrie*>(CGeometrie&)>& nearby, double R)
{
    for (POSITION pos = O.GetHeadPosition(); pos;) {
        POSITION here = pos;
        CGeometrie* o = AsGeom(O.GetNext(pos));
        if (!o || IsArcWithFlag(o, CORNER_FLAG_REST))
            continue;
        const CVector s = Elem_StartPoint(*o), e = Elem_EndPoint(*o);
        for (CGeometrie* l : nearby(*o)) {
            double d = 0.0;
            if (!Elem_IsOffsetOf(*o, *l, GEOM_UNSET, &d) || d > R + GEOM_TOL)
                continue;
            bool split = false;
            for (const CVector& q : {Elem_StartPoint(*l), Elem_EndPoint(*l)}) {
                CVector p = Foot(*o, q);
                if (!o->IsPointOnXY(&p, 1, GEOM_TOL) || p.DistXY(s) < 10 * GEOM_TOL || p.DistXY(e) < 10 * GEOM_TOL)
                    continue;
                if (CGeometrie* piece = o->SplitAtPoint(&p, GEOM_TOL)) {
                    O.ReindexElem(o);
                    O.InsertAfter(here, piece);
                    split = true;
                    break;
                }
            }
            if (split) {
                // The first piece again, with the pieces after it.
                pos = here;
                break;
            }
        }
    }
}

// The first arc of the region with the rest corner flag, or none.
CGeometrie* FirstRestArc(CProfile& region, POSITION* at = nullptr)
{
    for (POSITION pos = region.GetHeadPosition(); pos;) {
        POSITION here = pos;
        CGeometrie* g = AsGeom(region.GetNext(pos));
        if (IsArcWithFlag(g, CORNER_FLAG_REST)) {
            if (at)
                *at = here;
            return g;
        }
    }
    return nullptr;
}

// The distance of p from the line through a along the unit direction u (in XY).
double LineDistance(const CVector& p, const CVector& a, const CVector& u)
{
    return std::fabs((p.x - a.x) * u.y - (p.y - a.y) * u.x);
}

// Step E.2: the largest distance of the region's characteristic points from the line through
// C along u, less R + rs; worst receives the point of the largest distance.
double LineExcess(const std::vector<CGeometrie*>& region, const CVector& C, const CVector& u,
                  double R, double rs, CVector* worst)
{
    const CVector n(-u.y, u.x, 0.0);
    double best = -GEOM_UNSET;
    for (CGeometrie* g : region) {
        CVector candidate = Elem_StartPoint(*g);
        double dist = LineDistance(candidate, C, u);
        if (g->GetType() == 3) {
            CArc_type* arc = static_cast<CArc_type*>(g);
            const CVector c = arc->GetCentre();
            const double r = std::fabs(arc->GetRadius());
            for (double s : {1.0, -1.0}) {
                CVector q = c + n * (s * r);
                q.z = c.z;
                if (!arc->IsPointOnXY(&q, 1, GEOM_TOL))
                    continue;
                const double dq = LineDistance(q, C, u);
                if (dq > dist) {
                    dist = dq;
                    candidate = q;
                }
            }
        }
        if (dist > best) {
            best = dist;
            *worst = candidate;
        }
    }
    return best - (R + rs);
}

// Step E.3: how far along u the tool centre must go from C so that the tool reaches every
// point of the region.
double ExcursionDepth(const std::vector<CGeometrie*>& region, const CVector& C, const CVector& u,
                      double rho, double R)
{
    double d = -GEOM_UNSET;
    auto consider = [&](const CVector& P) {
        const double along = (P.x - C.x) * u.x + (P.y - C.y) * u.y;
        const double h = LineDistance(P, C, u);
        const double reach = std::sqrt(std::max(0.0, (rho + R) * (rho + R) - h * h)) - rho;
        d = std::max(d, along - reach);
    };
    for (CGeometrie* g : region) {
        consider(Elem_StartPoint(*g));
        if (g->GetType() == 3)
            consider(static_cast<CArc_type*>(g)->GetMiddle());
    }
    return d;
}

// The cubic from a to b leaving a along ta and arriving at b along tb, as segments and arcs
// appended to out.
void AppendCubic(const CVector& a, const CVector& ta, const CVector& b, const CVector& tb,
                 double limit, std::vector<CGeometrie*>& out)
{
    const double L = std::min(a.Dist(b) / 3.0, limit);
    const CVector poles[4] = {a, a + ta * L, b - tb * L, b};
    const double knots[8] = {0, 0, 0, 0, 1, 1, 1, 1};
    CSpline_type spline(poles, 4, knots, 3, 0.0, 1.0);
    CGrElemTree pieces;
    int made = 0;
    Spline_To_Elems(spline, &made, &pieces, EXCURSION_TOLERANCE, SPLINE_TO_ARCS);
    if (pieces.IsEmpty()) {
        out.push_back(new CSegment_type(a, b));
        return;
    }
    while (!pieces.IsEmpty())
        out.push_back(AsGeom(pieces.RemoveHead()));
}

CVector TangentAtStart(CGeometrie& g)
{
    CVector d(0, 0, 0);
    g.GetStartDirection(d.x, d.y, d.z);
    return UnitXY(d * -1.0);
}

CVector TangentAtEnd(CGeometrie& g)
{
    CVector d(0, 0, 0);
    g.GetEndDirection(d.x, d.y, d.z);
    return UnitXY(d);
}

// The pieces of a swept outline that the next pass leaves where that pass does not come
// round them: a band between a wall's loop and an island's loop wider than the tool and
// narrower than two step-overs has no loop of the next pass in it, and the outline's two
// sides along it stay open at the band's ends. Each open piece is joined from its end to
// the nearest start of an open piece (its own included) within the tool's diameter, until
// the pieces close into a region; pieces that do not close, open pieces holding a corner's
// arc, and every open piece when the step-over is below the radius (only the smoothing
// leaves rests then, at the corners), are deleted.
void CloseOpenRests(CProfileList& rests, double D, bool bands)
{
    std::vector<CProfile*> open;
    for (POSITION pos = rests.GetHeadPosition(); pos;) {
        POSITION here = pos;
        CProfile* p = rests.GetNext(pos);
        // A corner's region that did not close stays out, as the chainer leaves it.
        if (bands && p->IsOpen() && !p->IsEmpty() && !FirstRestArc(*p)) {
            open.push_back(p);
            rests.RemoveAt(here);
        } else if (p->IsOpen()) {
            rests.RemoveAt(here);
            delete p;
        }
    }
    auto firstPoint = [](CProfile* p) { return Elem_StartPoint(*AsGeom(p->GetHead())); };
    auto lastPoint = [](CProfile* p) { return Elem_EndPoint(*AsGeom(p->GetTail())); };
    std::vector<bool> used(open.size(), false);
    for (size_t i = 0; i < open.size(); ++i) {
        if (used[i])
            continue;
        used[i] = true;
        std::vector<size_t> chain{i};
        bool closed = false;
        for (;;) {
            const CVector end = lastPoint(open[chain.back()]);
            double best = D + GEOM_TOL;
            size_t next = open.size();
            const double toOwn = end.DistXY(firstPoint(open[i]));
            for (size_t j = 0; j < open.size(); ++j)
                if (!used[j]) {
                    const double d = end.DistXY(firstPoint(open[j]));
                    if (d < best) {
                        best = d;
                        next = j;
                    }
                }
            if (toOwn <= best && toOwn <= D + GEOM_TOL) {
                closed = true;
                break;
            }
            if (next == open.size())
                break;
            used[next] = true;
            chain.push_back(next);
        }
        if (!closed) {
            for (size_t c : chain)
                delete open[c];
            continue;
        }
        CProfile* region = open[i];
        for (size_t c = 1; c <= chain.size(); ++c) {
            const CVector a = lastPoint(region);
            CProfile* piece = c < chain.size() ? open[chain[c]] : nullptr;
            const CVector b = piece ? firstPoint(piece) : firstPoint(region);
            if (a.DistXY(b) >= GEOM_TOL) {
                CVector bz = b;
                bz.z = a.z;
                region->AddTail(new CSegment_type(a, bz));
            }
            if (piece) {
                while (!piece->IsEmpty())
                    region->AddTail(piece->RemoveHead());
                delete piece;
            }
        }
        region->UpdateFlags();
        region->SetOpen(0);
        rests.AddTail(region);
    }
}

}  // namespace

void Chain_Farthest_End(int count, const CVector& ref, int first, const CGraphicElemList& list,
                        CVector* out)
{
    const int n = list.GetCount();
    if (n == 0 || !out)
        return;
    first = ((first % n) + n) % n;
    POSITION pos = list.FindIndex(first);
    if (CGeometrie* g = AsGeom(list.GetAt(pos)))
        *out = Elem_EndPoint(*g);
    double best = -1.0;
    for (int k = 0; k < count && k < n; ++k) {
        if (!pos)
            pos = list.GetHeadPosition();
        CGeometrie* g = AsGeom(list.GetNext(pos));
        if (!g)
            continue;
        for (const CVector& p : {Elem_StartPoint(*g), Elem_EndPoint(*g)}) {
            const double d = p.Dist(ref);
            if (d > best) {
                best = d;
                *out = p;
            }
        }
    }
}

void COffsetSet::CleanCornerRests(signed char sign)
{
    if (!context || !context->tool)
        return;
    const CTool& tool = *context->tool;
    const double D = tool.GetDiameter(), R = D / 2.0, w = context->sideStep;
    const double rs = context->smoothingRadius;
    const double rc = tool.Family == TOOL_FAMILY_MILL && tool.type == 3 ? tool.GetCornerRadius() : 0.0;
    const int maxPasses = context->contourCount;
    if (!(D - w + GEOM_TOL <= R || std::fabs(rs) >= GEOM_TOL))
        return;
    const double wR = w - R;

    // A. The outline swept by each loop, by pass.
    for (POSITION pos = passRegions.GetHeadPosition(); pos;)
        DeleteProfileList(passRegions.GetNext(pos));
    passRegions.RemoveAll();
    std::vector<CProfileList*> outlines;
    for (int i = sourceCount; i < profileCount; ++i) {
        if (pass[i] + 1 >= maxPasses || pass[i] < 0)
            continue;
        while (static_cast<int>(outlines.size()) <= pass[i]) {
            outlines.push_back(new CProfileList);
            // (AddTail would take the profile list for a list to append.)
            passRegions.InsertAfter(passRegions.GetTailPosition(), outlines.back());
        }
        CGraphicElemList loop;
        RunList(*this, i, loop);
        CProfileList swept;
        Chain_Offset_Uniform(swept, 0, sign * R, PATH_NO_CORNER_LIMIT, loop);
        for (POSITION q = swept.GetHeadPosition(); q;) {
            CProfile* p = swept.GetNext(q);
            p->m_IndexTag = i;
            p->m_GroupTag = pass[i];
            outlines[pass[i]]->AddTail(p);
        }
    }
    // B. Outlines of one pass merged.
    for (size_t j = 0; j < outlines.size(); ++j)
        Profiles_SettleGeneration(*this, *outlines[j], orientation[0], static_cast<int>(j), false, R);

    // C. The corners of each pass closed on the outline of the pass before.
    for (int i = sourceCount; i < profileCount; ++i) {
        if (pass[i] <= 0 || pass[i] >= maxPasses || pass[i] - 1 >= static_cast<int>(outlines.size()))
            continue;
        CProfileList& previous = *outlines[pass[i] - 1];
        const std::vector<CGeometrie*> loop = RunElems(*this, i);
        for (int k = 0; k < static_cast<int>(loop.size()); ++k) {
            const Corner c = CornerAt(loop, k, sign, rs);
            if (!c.found)
                continue;
            for (POSITION pos = previous.GetHeadPosition(); pos;)
                AddCornerArc(*previous.GetNext(pos), c.C, c.F, wR, *loop[c.incoming], *loop[c.outgoing]);
        }
    }

    // D. What the next pass does not cover, chained into rest regions.
    const std::unordered_map<CGraphicElem*, int> owner = RunOwners(*this);
    std::vector<CProfileList*> rests(outlines.size(), nullptr);
    for (size_t k = 0; k < outlines.size(); ++k) {
        const int nextPass = static_cast<int>(k) + 1;
        auto ofNextPass = [&](int j) { return j >= sourceCount && pass[j] == nextPass; };
        CGrElemTree loose;
        for (POSITION pos = outlines[k]->GetHeadPosition(); pos;) {
            CProfile* O = outlines[k]->GetNext(pos);
            SplitAtNextPassEnds(*O, [&](CGeometrie& g) { return NearbyRunElems(*this, owner, g, R + GEOM_TOL, ofNextPass); }, R);
            RemoveElemsIf(*O, nullptr, [&](CGraphicElem* e) {
                CGeometrie* g = AsGeom(e);
                return g && CoveredByNextPass(*g, NearbyRunElems(*this, owner, *g, R + GEOM_TOL, ofNextPass), R);
            });
            while (!O->IsEmpty())
                loose.AddTail(O->RemoveHead());
        }
        rests[k] = new CProfileList;
        if (!loose.IsEmpty()) {
            Chain_Elements(loose, *rests[k], nextPass, -1, 1, 0, 1);
            CloseOpenRests(*rests[k], D, D - w + GEOM_TOL <= R);
        }
        DeleteElems(&loose);
    }

    // E0. Regions that the pass's own reach clears are dropped.
    for (CProfileList* list : rests)
        for (POSITION pos = list->GetHeadPosition(); pos;) {
            POSITION here = pos;
            CProfile* region = list->GetNext(pos);
            CGeometrie* arc = FirstRestArc(*region);
            if (!arc)
                continue;
            const CVector Z = ArcCentre(arc);
            // The corner's own extra radius: the rest arc lies at F + (w - R) from it.
            const double F = std::max(0.0, std::fabs(static_cast<CArc_type*>(arc)->GetRadius()) - wR);
            CVector far = Z;
            Chain_Farthest_End(region->GetCount(), Z, 0, *region, &far);
            if (far.DistXY(Z) < R - rc - (D - w) / 2.0 + F + GEOM_TOL) {
                list->RemoveAt(here);
                delete region;
            }
        }

    // E. Excursions into the corners.
    for (int i = sourceCount; i < profileCount; ++i) {
        if (pass[i] < 1 || pass[i] - 1 >= static_cast<int>(rests.size()))
            continue;
        CProfileList& list = *rests[pass[i] - 1];
        std::vector<CGeometrie*> loop = RunElems(*this, i);
        const int originals = static_cast<int>(loop.size());
        int k = 0;
        for (int visited = 0; visited < originals && !list.IsEmpty(); ++visited, ++k) {
            const Corner c = CornerAt(loop, k, sign, rs);
            if (!c.found)
                continue;
            CProfile* region = nullptr;
            POSITION regionPos = nullptr, arcPos = nullptr;
            for (POSITION pos = list.GetHeadPosition(); pos && !region;) {
                POSITION here = pos;
                CProfile* r = list.GetNext(pos);
                CVector min, max;
                r->ComputeBox();
                r->GetBox(&min, &max);
                min.x -= R;
                min.y -= R;
                max.x += R;
                max.y += R;
                if (PointInBoxXY(min, max, c.C) == 1)
                    continue;
                for (POSITION q = r->GetHeadPosition(); q;) {
                    POSITION at = q;
                    CGeometrie* g = AsGeom(r->GetNext(q));
                    if (IsArcWithFlag(g, CORNER_FLAG_REST) && ArcCentre(g).DistXY(c.C) < GEOM_TOL) {
                        region = r;
                        regionPos = here;
                        arcPos = at;
                        break;
                    }
                }
            }
            if (!region)
                continue;
            const int added = CornerExcursion(i, k, c.smoothed, c.C, c.F, *region, arcPos);
            list.RemoveAt(regionPos);
            delete region;
            if (added == 0)
                continue;
            // The original elements behind the corner moved on by what came in (an excursion
            // at the loop's first corner goes to the end of the run).
            if (c.smoothed || k > 0)
                k += added;
            loop = RunElems(*this, i);
        }
    }

    // F. Regions left: closed profiles of the set beside the passes they border.
    const std::unordered_map<CGraphicElem*, int> loopOwner = RunOwners(*this);
    const int loops = profileCount;
    for (size_t k = 0; k < rests.size(); ++k) {
        CProfileList& list = *rests[k];
        for (POSITION pos = list.GetHeadPosition(); pos;) {
            CProfile* region = list.GetNext(pos);
            std::vector<int> borders;
            for (CGeometrie* g : Geoms(*region)) {
                auto generated = [&](int j) {
                    return j >= sourceCount && j < loops
                        && std::find(borders.begin(), borders.end(), j) == borders.end();
                };
                for (CGeometrie* l : NearbyRunElems(*this, loopOwner, *g, R + GEOM_TOL, generated))
                    if (Elem_IsOffsetOf(*g, *l, R, nullptr)) {
                        const int j = loopOwner.at(l);
                        if (std::find(borders.begin(), borders.end(), j) == borders.end())
                            borders.push_back(j);
                    }
            }
            if (borders.empty())
                continue;
            const int a = profileCount;
            start[a] = elements.GetCount();
            count[a] = region->GetCount();
            pass[a] = static_cast<int>(k) + 1;
            parent[a] = 0;
            open[a] = 0;
            while (!region->IsEmpty())
                elements.AddTail(region->RemoveHead());
            orientation[a] = GetListRunBox(elements, start[a], count[a], &boxMin[a], &boxMax[a]);
            Grow();
            for (int j : borders) {
                Link(a, j);
                Link(j, a);
            }
        }
    }

    // Clean-up.
    for (CProfileList* list : rests)
        DeleteProfileList(list);
    for (POSITION pos = passRegions.GetHeadPosition(); pos;)
        DeleteProfileList(passRegions.GetNext(pos));
    passRegions.RemoveAll();
}

int COffsetSet::CornerExcursion(int i, int k, bool smoothed, const CVector& C, double F,
                                CProfile& region, POSITION arcPos)
{
    const CTool& tool = *context->tool;
    const double D = tool.GetDiameter(), R = D / 2.0, w = context->sideStep;
    const double rs = context->smoothingRadius;
    const double rc = tool.Family == TOOL_FAMILY_MILL && tool.type == 3 ? tool.GetCornerRadius() : 0.0;
    const std::vector<CGeometrie*> loop = RunElems(*this, i);
    const int n = static_cast<int>(loop.size());
    CGeometrie* cornerArc = smoothed ? loop[k] : nullptr;
    CGeometrie& before = *loop[(k + n - 1) % n];
    CGeometrie& after = *loop[smoothed ? (k + 1) % n : k];
    const CVector in = smoothed ? Elem_StartPoint(*cornerArc) : C;
    const CVector out = smoothed ? Elem_EndPoint(*cornerArc) : C;

    // E.1: the region starts at its corner arc; its far end gives the direction.
    Chain_Rotate_Start(arcPos, region);
    CVector far = C;
    Chain_Farthest_End(region.GetCount() - 1, C, 1, region, &far);
    CVector u = UnitXY(far - C);
    const double a = far.DistXY(C) - F;
    if (a - (w - R) < GEOM_TOL)
        return 0;

    std::vector<CGeometrie*> excursion;
    bool outline = false;
    const std::vector<CGeometrie*> elems = Geoms(region);
    // E.2: the line into the corner, or the bisector towards the point that the first one
    // leaves out of the tool's reach, or else the region's own outline.
    CVector worst = C;
    if (LineExcess(elems, C, u, R, rs, &worst) > GEOM_TOL) {
        const CVector toWorst = UnitXY(worst - C);
        const CVector v = UnitXY(u + toWorst);
        CVector ignored = C;
        if (v.Length() > 0.5 && LineExcess(elems, C, v, R, rs, &ignored) <= GEOM_TOL)
            u = v;
        else
            outline = true;
    }
    if (!outline) {
        // E.3 and E.4: to the apex and back.
        const double rho = std::min(w / 2.0 - rc, rs);
        double d = ExcursionDepth(elems, C, u, rho, R);
        if (std::fabs(d) >= GEOM_TOL)
            d += D - w;
        if (d <= GEOM_TOL)
            return 0;
        CVector A = C + u * d;
        A.z = C.z;
        if (rs > 0.0 && smoothed) {
            AppendCubic(in, TangentAtEnd(before), A, u, rs, excursion);
            AppendCubic(A, u * -1.0, out, TangentAtStart(after), rs, excursion);
        } else {
            excursion.push_back(new CSegment_type(C, A));
            excursion.push_back(new CSegment_type(A, C));
        }
    } else {
        // E.5: along the region's outline without its corner arc.
        POSITION head = region.GetHeadPosition();
        CGraphicElem* arc = region.GetAt(head);
        region.RemoveAt(head);
        delete arc;
        CVector first(0, 0, 0), last(0, 0, 0);
        Chain_End_Points(region, &first, nullptr, &last, nullptr);
        excursion.push_back(new CSegment_type(in, first));
        while (!region.IsEmpty())
            excursion.push_back(AsGeom(region.RemoveHead()));
        excursion.push_back(new CSegment_type(last, out));
    }

    // E.6: into the loop at the corner, the smoothing arc replaced.
    POSITION at = elements.FindIndex(start[i] + (smoothed ? k : (k + n - 1) % n));
    for (CGeometrie* g : excursion)
        at = elements.InsertAfter(at, g);
    int added = static_cast<int>(excursion.size());
    if (smoothed) {
        POSITION arcAt = elements.FindIndex(start[i] + k);
        elements.RemoveAt(arcAt);
        delete cornerArc;
        --added;
    }
    ShiftStartsAfter(i, added);
    count[i] += added;
    return added;
}
