#include "contours/ChainOverlap.h"

#include <cmath>

#include "contours/ChainUtil.h"
#include "geometry/ProgressSink.h"
#include "geometry/Arc_type.h"
#include "geometry/ElemDistance.h"
#include "geometry/GrElemTree.h"
#include "geometry/Segment_type.h"
#include "geometry/Spline_type.h"

namespace {

// Stretches x to the farthest pair of the four ends: x's own ends first, then x's start with
// y's start and end, then x's end with y's start and end; a later pair wins only when
// strictly farther.
void StretchToFarthest(CSegment_type& x, const CSegment_type& y)
{
    const CVector xs = x.GetStart(), xe = x.GetEnd(), ys = y.GetStart(), ye = y.GetEnd();
    const double d[5] = {xs.Dist(xe), xs.Dist(ys), xs.Dist(ye), xe.Dist(ys), xe.Dist(ye)};
    int best = 0;
    for (int i = 1; i < 5; ++i)
        if (d[i] > d[best])
            best = i;
    switch (best) {
    case 1:
        x.SetPoints(xs, ys);
        break;
    case 2:
        x.SetPoints(xs, ye);
        break;
    case 3:
        x.SetPoints(ys, xe);
        break;
    case 4:
        x.SetPoints(ye, xe);
        break;
    default:
        break;
    }
}

// The segment rule; the spatial form keeps A's end first when A's start lies on B and B's end
// on A.
int MergeSegments(CSegment_type& a, CSegment_type& b, bool spatial)
{
    const CVector as = a.GetStart(), ae = a.GetEnd(), bs = b.GetStart(), be = b.GetEnd();
    const BYTE pA = b.IsPointOn(&as, 1, GEOM_TOL);
    const BYTE qA = b.IsPointOn(&ae, 1, GEOM_TOL);
    if (pA && qA) {
        if (pA == qA)
            StretchToFarthest(b, a);
        return 1;
    }
    const BYTE pB = a.IsPointOn(&bs, 1, GEOM_TOL);
    const BYTE qB = a.IsPointOn(&be, 1, GEOM_TOL);
    if (pB && qB) {
        if (pB == qB)
            StretchToFarthest(a, b);
        return 2;
    }
    if (pA && pB)
        a.SetPoints(ae, be);
    else if (pA && qB)
        a.SetPoints(spatial ? ae : bs, spatial ? bs : ae);
    else if (qA && pB)
        a.SetPoints(as, be);
    else if (qA && qB)
        a.SetPoints(as, bs);
    else
        return 0;
    return 2;
}

bool SameFrame(CGraphicElem* a, CGraphicElem* b)
{
    return a->GetAttributes().GetReferential() == b->GetAttributes().GetReferential();
}

class COverlapPass {
public:
    COverlapPass(CGrElemTree& elems, bool spatial) : m_Elems(elems), m_Spatial(spatial) {}

    bool Run();

private:
    enum Next { NEXT_B, NEXT_A };

    bool SameSupport(CGeometrie& a, CGeometrie& b)
    {
        return m_Spatial ? a.IsMergeableWith(b, 0.0, nullptr) != 0 : Elem_IsEqual(a, b);
    }
    // Removes and deletes the element at pos; the outer walk steps past it first.
    void Remove(POSITION pos)
    {
        if (pos == m_NextA)
            m_Elems.GetNext(m_NextA);
        CGraphicElem* e = m_Elems.GetAt(pos);
        m_Elems.RemoveAt(pos);
        delete e;
        m_Changed = true;
    }
    void SetCirclesAside();
    void Outer(POSITION apos, CGeometrie& a);
    Next ArcRule(POSITION apos, CArc_type& a, POSITION bpos, CArc_type& b);
    void PutCirclesBack();

    CGrElemTree& m_Elems;
    bool m_Spatial;
    bool m_Changed = false;
    POSITION m_NextA = nullptr;
    CGrElemTree m_Circles;
};

void COverlapPass::SetCirclesAside()
{
    for (POSITION pos = m_Elems.GetHeadPosition(); pos;) {
        POSITION here = pos;
        CArc_type* arc = dynamic_cast<CArc_type*>(m_Elems.GetNext(pos));
        if (!arc || !arc->IsFullCircle())
            continue;
        if (m_Spatial) {
            CVector n;
            arc->GetNormal(n);
            if (!IsEqual(n.z, 1.0))
                continue;
        }
        m_Elems.RemoveAt(here);
        m_Circles.AddTail(arc);
    }
}

COverlapPass::Next COverlapPass::ArcRule(POSITION apos, CArc_type& a, POSITION bpos, CArc_type& b)
{
    const CVector as = Elem_StartPoint(a), ae = Elem_EndPoint(a);
    const CVector bs = Elem_StartPoint(b), be = Elem_EndPoint(b);
    const CVector am = a.GetMiddle(), bm = b.GetMiddle();
    const BYTE sA = b.IsPointOn(&as, 1, GEOM_TOL), mA = b.IsPointOn(&am, 1, GEOM_TOL),
               eA = b.IsPointOn(&ae, 1, GEOM_TOL);
    const BYTE sB = a.IsPointOn(&bs, 1, GEOM_TOL), mB = a.IsPointOn(&bm, 1, GEOM_TOL),
               eB = a.IsPointOn(&be, 1, GEOM_TOL);
    if (sA && mA && eA && b.CoversArc(&a)) {
        Remove(apos);
        return NEXT_A;
    }
    if (!sA && !mA && !eA)
        return NEXT_B;
    if (sB && mB && eB && a.CoversArc(&b)) {
        Remove(bpos);
        return m_Spatial ? NEXT_B : NEXT_A;
    }
    // A absorbs B, or the two close the circle.
    bool closes = false;
    if (sB) {
        if (sA && eA)
            closes = true;
        else if (sA)
            a.SetStartPoint(be.x, be.y, be.z);
        else if (eA)
            a.SetEndPoint(be.x, be.y, be.z);
    }
    if (!closes && eB) {
        if (sA && eA)
            closes = true;
        else if (sA)
            a.SetStartPoint(bs.x, bs.y, bs.z);
        else if (eA)
            a.SetEndPoint(bs.x, bs.y, bs.z);
    }
    if (closes) {
        m_Elems.RemoveAt(apos);
        m_Circles.AddTail(&a);
        Remove(bpos);
        return NEXT_A;
    }
    m_Elems.ReindexElem(&a);
    Remove(bpos);
    return NEXT_B;
}

void COverlapPass::Outer(POSITION apos, CGeometrie& a)
{
    const BYTE type = a.GetType();
    if (type == 3) {
        for (POSITION k = m_Circles.GetHeadPosition(); k;) {
            CGeometrie* circle = AsGeom(m_Circles.GetNext(k));
            if (circle && SameFrame(&a, circle) && SameSupport(a, *circle)) {
                Remove(apos);
                return;
            }
        }
    }
    for (POSITION pb = m_Elems.GetHeadPosition(); pb;) {
        POSITION bpos = pb;
        CGraphicElem* eb = m_Elems.GetNext(pb);
        CGeometrie* b = AsGeom(eb);
        if (!b || b == &a || !eb->IsContourElement() || eb->GetType() != type || !SameFrame(&a, eb))
            continue;
        switch (type) {
        case 8:
            if (static_cast<CSpline_type&>(a).IsSameSpline(static_cast<CSpline_type&>(*b)))
                Remove(bpos);
            break;
        case 1:
            if (SameSupport(a, *b) && Elem_StartPoint(a).Dist2(Elem_StartPoint(*b)) < GEOM_TOL2)
                Remove(bpos);
            break;
        case 2: {
            if (!SameSupport(a, *b))
                break;
            CSegment_type& sa = static_cast<CSegment_type&>(a);
            CSegment_type& sb = static_cast<CSegment_type&>(*b);
            const int rule = MergeSegments(sa, sb, m_Spatial);
            if (rule == 1) {
                m_Elems.ReindexElem(&sb);
                Remove(apos);
                return;
            }
            if (rule == 2) {
                m_Elems.ReindexElem(&sa);
                Remove(bpos);
            }
            break;
        }
        case 3:
            if (SameSupport(a, *b)
                && ArcRule(apos, static_cast<CArc_type&>(a), bpos, static_cast<CArc_type&>(*b)) == NEXT_A)
                return;
            break;
        default:
            return;
        }
    }
}

void COverlapPass::PutCirclesBack()
{
    while (!m_Circles.IsEmpty()) {
        CArc_type* k = static_cast<CArc_type*>(m_Circles.RemoveHead());
        const CVector c = Arc_Centre(*k);
        const double r = k->GetRadius();
        CVector from, through, to;
        if (m_Spatial) {
            CVector n;
            k->GetNormal(n);
            const CVector s = Elem_StartPoint(*k);
            const CVector u = s - c;
            CVector v = u.Cross(n);
            v.SetLength(std::fabs(r));
            from = s;
            through = c + v;
            to = c - u;
        } else {
            from = c + CVector(r, 0, 0);
            through = c + CVector(0, r, 0);
            to = c - CVector(r, 0, 0);
        }
        k->SetNotFullCircle();
        k->SetBy3Points(from, through, to);
        m_Elems.AddTail(k);
        CArc_type* other = new CArc_type(to, c * 2.0 - through, from);
        other->GetAttributes() = k->GetAttributes();
        m_Elems.AddTail(other);
        m_Changed = true;
    }
}

bool COverlapPass::Run()
{
    CProgressPass progress;
    progress.Phase(m_Spatial ? "CHECK OVRLP 3D" : "CHECK OVRLP");
    const int n = m_Elems.GetCount();
    SetCirclesAside();
    int k = 0;
    for (m_NextA = m_Elems.GetHeadPosition(); m_NextA;) {
        POSITION apos = m_NextA;
        CGraphicElem* ea = m_Elems.GetNext(m_NextA);
        CGeometrie* a = AsGeom(ea);
        if (!a || !ea->IsContourElement())
            continue;
        Outer(apos, *a);
        ++k;
        progress.Set(n > 0 ? 90 * k / n : 0);
    }
    PutCirclesBack();
    return m_Changed;
}

}  // namespace

int Segments_Merge_Overlap(CSegment_type& a, CSegment_type& b)
{
    return MergeSegments(a, b, false);
}

bool Chain_Check_Overlap(CGrElemTree& elems)
{
    return COverlapPass(elems, false).Run();
}

bool Chain_Check_Overlap_3D(CGrElemTree& elems)
{
    return COverlapPass(elems, true).Run();
}
