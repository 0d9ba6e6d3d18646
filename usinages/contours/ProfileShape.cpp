#include "contours/ProfileShape.h"

#include <cmath>
#include <memory>

#include "contours/ChainContain.h"
#include "contours/ChainElements.h"
#include "contours/ChainOverlap.h"
#include "contours/ChainUtil.h"
#include "contours/Profile.h"
#include "geometry/Arc_type.h"
#include "geometry/Chains.h"
#include "geometry/CurveApprox.h"
#include "geometry/Fillet.h"
#include "geometry/Matrix44.h"
#include "geometry/Polyline_type.h"
#include "geometry/Segment_type.h"
#include "geometry/Spline_type.h"

namespace {

// How far the shared end of two segments may lie off the segment they merge into.
constexpr double MERGE_DEVIATION = 5e-5;

// W continues V on one line or one circle (the merge rule of the clean-up); exactRadius
// requires equal signed radii instead of radii within 0.0005.
bool Continues(CGeometrie& v, CGeometrie& w, bool exactRadius)
{
    if (v.GetType() != w.GetType())
        return false;
    if (!ElemStart(&w).IsNear(ElemEnd(&v), GEOM_TOL2))
        return false;
    if (v.GetType() == 2) {
        if (!((Elem_StartDirection(v) - Elem_StartDirection(w)).Length() < GEOM_TOL))
            return false;
        // Directions within 0.0005 of each other still leave the shared end up to 0.0005
        // times the shorter length off the merged segment (0.0028 on a letter's 13 and 10 mm
        // sides: the offset of the merged wall came that much nearer the part): the end
        // must lie on it.
        const CVector a = ElemStart(&v), m = ElemEnd(&v), b = ElemEnd(&w);
        const CVector ab = b - a, am = m - a;
        const double len = ab.Length();
        if (len < GEOM_TOL)
            return false;
        const CVector cross(ab.y * am.z - ab.z * am.y, ab.z * am.x - ab.x * am.z, ab.x * am.y - ab.y * am.x);
        return cross.Length() / len < MERGE_DEVIATION;
    }
    if (v.GetType() != 3)
        return false;
    CArc_type& a = static_cast<CArc_type&>(v);
    CArc_type& b = static_cast<CArc_type&>(w);
    if (a.IsFullCircle() || b.IsFullCircle())
        return false;
    if (!Arc_Centre(a).IsNear(Arc_Centre(b), GEOM_TOL2))
        return false;
    const bool sameRadius = exactRadius ? a.GetRadius() == b.GetRadius()
                                        : std::fabs(a.GetRadius() - b.GetRadius()) < GEOM_TOL;
    return sameRadius && ElemEnd(&w).Dist(ElemStart(&v)) > GEOM_TOL;
}

// V's end moves to W's end; W is removed and deleted.
void MergeInto(CGraphicElemList& list, CGeometrie& v, POSITION wpos)
{
    CGraphicElem* w = list.GetAt(wpos);
    const CVector e = ElemEnd(w);
    v.SetEndPoint(e.x, e.y, e.z);
    ListReindex(list, &v);
    ListRemoveAt(list, wpos);
    delete w;
}

// The start direction of the chain's first element turned by -90 degrees in XY and expressed
// in the frame of Z axis that direction and Y axis world Z.
CVector TurnedReference(CGeometrie& first)
{
    const CVector a = Elem_StartDirection(first);
    CMatrix44 m;
    CMatrix44::SetFromAxes(a, CVector(0, 0, 1), m);
    CVector r(a.y, -a.x, 0.0);
    r.TransformDir(m);
    return r;
}

CGeometrie* FirstGeom(const CGraphicElemList& list)
{
    return list.IsEmpty() ? nullptr : AsGeom(list.GetHead());
}

// The midpoint of each element of the loop; false when the test holds for none.
template <class Test>
bool AnyMidpoint(CProfile& loop, Test test)
{
    for (POSITION pos = loop.GetHeadPosition(); pos;) {
        CGeometrie* g = AsGeom(loop.GetNext(pos));
        if (!g)
            continue;
        CVector m;
        g->GetPointAt(0.5, &m);
        if (test(m))
            return true;
    }
    return false;
}

bool OnAnyElemXY(const CGraphicElemList& list, const CVector& p)
{
    for (POSITION pos = list.GetHeadPosition(); pos;) {
        CGeometrie* g = AsGeom(list.GetNext(pos));
        if (g && g->IsPointOnXY(&p, 1, GEOM_TOL) != 0)
            return true;
    }
    return false;
}

}

// ---------------------------------------------------------------------------------------
// Corners

void CProfile::BlendCorners(int selector, double size)
{
    if (std::fabs(size) < GEOM_TOL)
        return;
    DeleteCompanion();
    const double d = std::fabs(size);
    const bool fillet = size > 0.0;

    auto blend = [&](POSITION ppos, POSITION cpos) {
        CGeometrie* p = AsGeom(GetAt(ppos));
        CGeometrie* c = AsGeom(GetAt(cpos));
        if (!p || !c || p == c)
            return;
        const signed char turn = p->GetTurnDirection(*c);
        const bool admitted =
            (turn == 1 && (selector == 0 || selector == 2)) || (turn == -1 && selector > 0);
        if (!admitted || !(p->GetLength() > d) || !(c->GetLength() > d))
            return;
        CVector a, b;
        p->GetPointAt(1.0 - d / p->GetLength(), &a);
        c->GetPointAt(d / c->GetLength(), &b);
        CGeometrie* link = nullptr;
        if (fillet) {
            CArc_type* arc = new CArc_type();
            const bool made = Elem_Fillet(*arc, *p, *c, d, 0.0, a, b, 0);
            const CVector s = ElemStart(arc), e = ElemEnd(arc);
            if (!made || p->IsPointOn(&s, 0, GEOM_TOL) == 0 || c->IsPointOn(&e, 0, GEOM_TOL) == 0) {
                delete arc;
                return;
            }
            a = s;
            b = e;
            link = arc;
        } else {
            if (p->IsPointOn(&a, 0, GEOM_TOL) == 0 || c->IsPointOn(&b, 0, GEOM_TOL) == 0)
                return;
            link = new CSegment_type(a, b);
        }
        p->SetEndPoint(a.x, a.y, a.z);
        c->SetStartPoint(b.x, b.y, b.z);
        ReindexElem(p);
        ReindexElem(c);
        InsertBefore(cpos, link);
    };

    if (IsEmpty())
        return;
    POSITION prev = GetHeadPosition();
    POSITION pos = prev;
    GetNext(pos);
    while (pos) {
        const POSITION here = pos;
        GetNext(pos);
        blend(prev, here);
        prev = here;
    }
    if (m_Open == 0 && GetCount() > 1)
        blend(GetTailPosition(), GetHeadPosition());
}

// ---------------------------------------------------------------------------------------
// Merging

void Chain_Clean(CGraphicElemList& chain)
{
    if (chain.IsEmpty())
        return;
    const bool open = Chain_Is_Open3D(&chain);
    POSITION vpos = chain.GetHeadPosition();
    CGraphicElem* stop = chain.GetAt(vpos);  // the element where the walk began
    for (;;) {
        POSITION wpos = vpos;
        chain.GetNext(wpos);
        if (!wpos) {
            if (open)
                break;
            wpos = chain.GetHeadPosition();
        }
        if (wpos == vpos)
            break;  // one element left
        CGraphicElem* w = chain.GetAt(wpos);
        CGeometrie* wg = AsGeom(w);
        CGeometrie* vg = AsGeom(chain.GetAt(vpos));
        const bool wasStop = w == stop;
        if (wg && wg->GetLength() < GEOM_TOL) {
            ListRemoveAt(chain, wpos);
            delete w;
        } else if (wg && vg && Continues(*vg, *wg, false)) {
            MergeInto(chain, *vg, wpos);
        } else {
            if (wasStop)
                break;
            vpos = wpos;
            continue;
        }
        if (wasStop) {
            // The element where the walk began is gone: the stop moves to the current head.
            if (open || chain.IsEmpty())
                break;
            stop = chain.GetHead();
        }
    }
}

void CProfile::MergeElements()
{
    if (IsEmpty())
        return;
    POSITION vpos = m_Open ? GetHeadPosition() : GetTailPosition();
    POSITION wpos = GetHeadPosition();
    if (m_Open)
        GetNext(wpos);
    bool merged = false;
    while (wpos) {
        const POSITION here = wpos;
        GetNext(wpos);
        if (here == vpos)
            continue;
        CGeometrie* v = AsGeom(GetAt(vpos));
        CGeometrie* w = AsGeom(GetAt(here));
        if (v && w && Continues(*v, *w, true)) {
            MergeInto(*this, *v, here);
            merged = true;
        } else {
            vpos = here;
        }
    }
    if (merged)
        DeleteCompanion();
}

// ---------------------------------------------------------------------------------------
// Explosion and polylines

void Chain_Explode(CGraphicElemList& chain)
{
    for (POSITION pos = chain.GetHeadPosition(); pos;) {
        const POSITION here = pos;
        CGraphicElem* e = chain.GetNext(pos);
        CGeometrie* g = AsGeom(e);
        if (!g)
            continue;
        if (g->GetLength() < GEOM_TOL) {
            ListRemoveAt(chain, here);
            delete e;
            continue;
        }
        CGrElemTree pieces;
        if (e->GetType() == 8) {
            int count = 0;
            Spline_To_Elems(*static_cast<CSpline_type*>(e), &count, &pieces, 0.008, SPLINE_TO_ARCS);
        } else if (e->GetType() == 4) {
            CPolyline_type* pl = static_cast<CPolyline_type*>(e);
            for (UINT i = 1; i < pl->GetCount(); ++i)
                pieces.AddTail(new CSegment_type(pl->GetPoint(i - 1), pl->GetPoint(i)));
        } else {
            continue;
        }
        // In its place, in order (appended when it was last).
        while (!pieces.IsEmpty())
            ListInsertBefore(chain, here, pieces.RemoveHead());
        ListRemoveAt(chain, here);
        delete e;
    }
}

CPolyline_type* Chain_To_Polyline(double tolerance, const CGraphicElemList& list)
{
    CPolyline_type* result = new CPolyline_type();
    for (POSITION pos = list.GetHeadPosition(); pos;) {
        CGeometrie* g = AsGeom(list.GetNext(pos));
        if (!g)
            continue;
        std::unique_ptr<CPolyline_type> piece(g->ToPolyline(tolerance));
        if (piece)
            result->AppendPoints(*piece);
    }
    if (result->GetCount() > 1)
        return result;
    delete result;
    return nullptr;
}

// ---------------------------------------------------------------------------------------
// Booleans

namespace {

// Chains the work container into closed loops, then moves into a the elements of the loops
// that keep() accepts, each loop reversed first when flip is set; the other loops are
// deleted with their elements.
template <class Keep>
void KeepLoops(CProfile& a, CGrElemTree& work, signed char orientation, bool flip, Keep keep)
{
    CProfileList loops;
    Chain_Elements(work, loops, 0, 0, 0, orientation, 1);
    for (POSITION pos = loops.GetHeadPosition(); pos;) {
        CProfile* loop = loops.GetNext(pos);
        if (keep(*loop)) {
            if (flip)
                loop->Reverse();
            while (!loop->IsEmpty())
                a.AddTail(loop->RemoveHead());
        }
        delete loop;
    }
    loops.RemoveAll();
}

// Moves the profile's elements to the end of the container; the profile keeps none.
void MoveElems(CProfile& from, CGrElemTree& to)
{
    for (POSITION pos = from.GetHeadPosition(); pos;)
        to.AddTail(from.GetNext(pos));
    from.Detach();
}

// The boolean of the closed profile a with a second closed contour. The chaining follows the
// sharpest right turn at every crossing, which traces the difference of a clockwise contour
// and a counter-clockwise one, and the union of two counter-clockwise ones: a is turned that
// way for the work and its result loops turned back.
int ProfileBoolean(CProfile& a, const CGraphicElemList& second, bool unite)
{
    const signed char working = unite ? 1 : -1;
    const bool flip = a.GetOrientation() != working;
    if (flip)
        a.Reverse();
    CProfile p, q;
    if (unite)
        p.SetClonesAsArcs(a, false);
    q.SetClonesAsArcs(second, false);
    // The second runs against a for the difference, with it for the union.
    if (!q.IsEmpty() && (q.GetOrientation() == a.GetOrientation()) != unite)
        q.Reverse();

    // The elements go into the work container before anything there can delete them; a keeps
    // no element, no companion and no cached length or box.
    CGrElemTree work;
    MoveElems(a, work);
    {
        CProfile copy;
        copy.CopyFrom(q);
        MoveElems(copy, work);
    }
    if (!unite)
        Chain_Check_Overlap(work);
    Chain_Split_Crossings_With_Values(work, nullptr);

    KeepLoops(a, work, working, flip, [&](CProfile& loop) {
        return !AnyMidpoint(loop, [&](const CVector& m) {
            if (unite)
                return !Chain_Contains_Point(q, m) && !Chain_Contains_Point(p, m);
            return Chain_Contains_Point(q, m) && !OnAnyElemXY(q, m);
        });
    });
    if (flip)
        a.SetOrientation(static_cast<signed char>(-working));
    return 1;
}

}

int CProfile::Subtract(const CGraphicElemList& second)
{
    return ProfileBoolean(*this, second, false);
}

int CProfile::Unite(const CProfile& second)
{
    return ProfileBoolean(*this, second, true);
}

// ---------------------------------------------------------------------------------------
// Direction tests

bool Chains_Start_Opposed(const CGraphicElemList* a, const CGraphicElemList* b)
{
    if (!b)
        return false;
    CGeometrie* fa = a ? FirstGeom(*a) : nullptr;
    CGeometrie* fb = FirstGeom(*b);
    if (!fa || !fb)
        return true;
    const CVector r = TurnedReference(*fa);
    const CVector v = Elem_StartDirection(*fb);
    return r.Dot(CVector(v.y, -v.x, 0.0)) < 0.0;
}

bool Chain_Point_Side(const CGraphicElemList* chain, const CGraphicElemList* reference,
                      const CVector& point, int* stepped)
{
    if (stepped)
        *stepped = 0;
    if (!chain)
        return false;
    CGeometrie* ref = reference ? FirstGeom(*reference) : nullptr;
    if (chain->IsEmpty() || !ref)
        return true;
    POSITION pos = nullptr;
    double t = 0.0;
    if (!Chain_Locate_Point(*chain, point, 2, &pos, nullptr, nullptr, &t) || !pos)
        return true;
    const CVector r = TurnedReference(*ref);
    bool forwards = true;
    for (;;) {
        CGeometrie* g = AsGeom(chain->GetAt(pos));
        if (g) {
            CVector p, tan(0, 0, 0);
            g->GetPointAt(t, &p);
            g->GetTangentAt(&p, &tan);
            const double dot = CVector(tan.y, -tan.x, 0.0).Dot(r);
            if (std::fabs(dot) >= GEOM_TOL_RANGE)
                return dot < 0.0;
        }
        const bool segment = !g || g->GetType() == 2;
        if (forwards) {
            if (!segment && t < 0.9) {
                t += 0.1;
                continue;
            }
            POSITION next = pos;
            chain->GetNext(next);
            if (next) {
                pos = next;
                t = 0.1;
            } else {
                forwards = false;
                pos = chain->GetTailPosition();
                t = 0.9;
            }
        } else {
            if (!segment && t > 0.1) {
                t -= 0.1;
                continue;
            }
            POSITION before = pos;
            chain->GetPrev(before);
            if (!before)
                return true;
            pos = before;
            t = 0.9;
        }
    }
}

int Chain_Find_Sloped_Joint(POSITION position, CVector* direction, const CGraphicElemList& list,
                            int mode, bool backwards)
{
    if (!position)
        return 2;
    int answer = 0;
    bool first = true;
    POSITION pos = position;
    if (backwards)
        list.GetPrev(pos);  // the elements before the position
    while (pos) {
        CGeometrie* g = AsGeom(backwards ? list.GetPrev(pos) : list.GetNext(pos));
        if (!g)
            continue;
        CVector d = backwards ? Elem_EndDirection(*g) : Elem_StartDirection(*g);
        if (direction)
            *direction = d;
        bool stop = false;
        if (mode == 0) {
            answer = 1;
            stop = true;
        } else if (mode == 1) {
            if (std::fabs(d.y) > 0.00005) {
                stop = true;
            } else if (g->GetType() == 3) {
                CVector pts[3];
                static_cast<CArc_type*>(g)->FillPoints(pts, 3);
                d = UnitVector(pts[1] - pts[0]);
                if (std::fabs(d.y) > 0.00005) {
                    if (direction)
                        *direction = d;
                    answer = 1;
                    stop = true;
                }
            }
        }
        if (stop)
            return first ? answer + 2 : answer;
        first = false;
    }
    return answer;
}
