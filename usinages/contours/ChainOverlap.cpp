#include "contours/ChainOverlap.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

#include "contours/ChainUtil.h"
#include "geometry/ProgressSink.h"
#include "geometry/Arc_type.h"
#include "geometry/ElemDistance.h"
#include "geometry/GrElemTree.h"
#include "geometry/RTree.h"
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

// The elements that take part, by type code, in an R-tree of keys that two elements sharing a
// support always share, so that each element is compared only with those near it: the box
// widened by a margin above the tolerances for every type, and in the spatial form also the
// direction for segments (a segment is entered under both of its directions) and the centre
// and radius for arcs. The plane form compares in XY and keys flat boxes only. An element
// without a finite box is a candidate everywhere.
class COverlapIndex {
public:
    static constexpr int DIMS = 7;
    typedef RTree<CGraphicElem*, double, DIMS, double, 8, 4> Tree;

    explicit COverlapIndex(bool spatial) : m_Spatial(spatial) {}

    // The centre of the pass's box and a bound of every distance from it (merges stay inside
    // the elements).
    void SetReach(const CVector& centre, double reach)
    {
        m_Centre = centre;
        m_Reach = reach;
    }

    void Load(const std::vector<CGraphicElem*>& elems)
    {
        std::map<BYTE, std::vector<Tree::Entry>> byType;
        for (CGraphicElem* e : elems) {
            Keys k;
            if (!KeysOf(e, &k)) {
                m_Everywhere.push_back(e);
                continue;
            }
            for (int i = 0; i < k.count; ++i)
                byType[e->GetType()].push_back(Tree::Entry{k.rect[i], e});
            m_Keys[e] = k;
        }
        for (auto& kv : byType)
            TreeOf(kv.first).Load(kv.second);
    }
    void Insert(CGraphicElem* e)
    {
        Keys k;
        if (!KeysOf(e, &k)) {
            m_Everywhere.push_back(e);
            return;
        }
        Tree& t = TreeOf(e->GetType());
        for (int i = 0; i < k.count; ++i)
            t.Insert(k.rect[i].min, k.rect[i].max, e);
        m_Keys[e] = k;
    }
    void Remove(CGraphicElem* e)
    {
        auto found = m_Keys.find(e);
        if (found == m_Keys.end()) {
            m_Everywhere.erase(std::remove(m_Everywhere.begin(), m_Everywhere.end(), e), m_Everywhere.end());
            return;
        }
        Tree& t = TreeOf(e->GetType());
        for (int i = 0; i < found->second.count; ++i)
            t.Remove(found->second.rect[i].min, found->second.rect[i].max, e);
        m_Keys.erase(found);
    }
    void Update(CGraphicElem* e)
    {
        Remove(e);
        Insert(e);
    }
    // The elements of e's type whose keys meet e's (each once), and those without a key.
    void Near(CGraphicElem* e, std::vector<CGraphicElem*>* out)
    {
        out->clear();
        Keys k;
        auto tree = m_Trees.find(e->GetType());
        if (KeysOf(e, &k)) {
            if (tree != m_Trees.end()) {
                // Every element is entered under each of its keys: one of e's meets them.
                tree->second->Search(k.rect[0].min, k.rect[0].max, out);
            }
        } else {
            for (auto& kv : m_Trees) {
                std::vector<CGraphicElem*> all;
                double a[DIMS], b[DIMS];
                for (int i = 0; i < DIMS; ++i) {
                    a[i] = -1e300;
                    b[i] = 1e300;
                }
                kv.second->Search(a, b, &all);
                out->insert(out->end(), all.begin(), all.end());
            }
        }
        out->insert(out->end(), m_Everywhere.begin(), m_Everywhere.end());
        std::sort(out->begin(), out->end());
        out->erase(std::unique(out->begin(), out->end()), out->end());
    }

private:
    static constexpr double MARGIN = 4 * GEOM_TOL;
    struct Keys {
        Tree::Rect rect[2];
        int count = 0;
    };

    bool KeysOf(CGraphicElem* e, Keys* k) const
    {
        CVector a, b;
        e->GetBoundingBox(&a, &b);
        const double v[6] = {a.x, a.y, a.z, b.x, b.y, b.z};
        for (double x : v)
            if (!std::isfinite(x) || std::fabs(x) > 1e290)
                return false;
        // The most selective key goes first: the tree is packed along its first two axes.
        Tree::Rect r;
        for (int i = 0; i < DIMS; ++i)
            r.min[i] = r.max[i] = 0.0;
        auto setBox = [&](Tree::Rect& into, int at) {
            into.min[at] = a.x - MARGIN;
            into.max[at] = b.x + MARGIN;
            into.min[at + 1] = a.y - MARGIN;
            into.max[at + 1] = b.y + MARGIN;
            if (m_Spatial) {
                into.min[at + 2] = a.z - MARGIN;
                into.max[at + 2] = b.z + MARGIN;
            }
        };
        k->count = 1;
        if (m_Spatial && e->GetType() == 2) {
            // Segments that the parallel test takes differ in direction u by about 0.001 plus
            // 0.001 over the shorter length at most (its slopes within 0.0005, its near-zero
            // components within 0.0005 absolute): each key takes 0.001 + 0.001 / l, the sum of
            // two covers a pair. Those that also share their line have moments (p - c) x u and
            // positions (p - c) . u along it within R |du| + tolerance of each other, c the
            // centre of the pass's box and R bounding every distance from it: the direction,
            // the moment and the interval along the line, under both signs of u, are the keys.
            CSegment_type* s = static_cast<CSegment_type*>(e);
            const CVector p0 = s->GetStart() - m_Centre, p1 = s->GetEnd() - m_Centre;
            CVector d = p1 - p0;
            const double l = d.Length();
            const double eps = l > 0 && std::isfinite(l) ? 0.001 + 0.001 / l : 4.0;
            if (eps < 2) {
                d = d / l;
                const double em = m_Reach * eps + MARGIN;
                k->count = 2;
                for (int j = 0; j < 2; ++j) {
                    const CVector u = j == 0 ? d : d * -1.0;
                    const CVector m = p0.Cross(u);
                    const double s0 = p0.Dot(u), s1 = p1.Dot(u);
                    // The tree is packed along its first two axes: a direction component and
                    // the moment about Z (the signed distance of a line of the XY plane).
                    const double key[6] = {u.x, m.z, u.y, u.z, m.x, m.y};
                    const double tol[6] = {eps, em, eps, eps, em, em};
                    Tree::Rect& q = k->rect[j];
                    for (int i = 0; i < 6; ++i) {
                        q.min[i] = key[i] - tol[i];
                        q.max[i] = key[i] + tol[i];
                    }
                    q.min[6] = std::min(s0, s1) - em;
                    q.max[6] = std::max(s0, s1) + em;
                }
                return true;
            }
            // Too short for a direction: a candidate of every segment.
            return false;
        }
        if (m_Spatial && e->GetType() == 3) {
            // Arcs of one support share centre and radius within 0.0005.
            CArc_type* arc = static_cast<CArc_type*>(e);
            CVector c(0, 0, 0);
            arc->GetCenter(c.x, c.y, c.z);
            const double rr = std::fabs(arc->GetRadius());
            if (std::isfinite(c.x) && std::isfinite(c.y) && std::isfinite(c.z) && std::isfinite(rr)) {
                const double key[4] = {c.x, c.y, c.z, rr};
                for (int i = 0; i < 4; ++i) {
                    r.min[i] = key[i] - MARGIN;
                    r.max[i] = key[i] + MARGIN;
                }
                k->rect[0] = r;
                return true;
            }
        }
        setBox(r, 0);
        k->rect[0] = r;
        return true;
    }
    Tree& TreeOf(BYTE type)
    {
        std::unique_ptr<Tree>& t = m_Trees[type];
        if (!t)
            t = std::make_unique<Tree>();
        return *t;
    }

    bool m_Spatial;
    CVector m_Centre{0, 0, 0};
    double m_Reach = 0;
    std::map<BYTE, std::unique_ptr<Tree>> m_Trees;
    std::unordered_map<CGraphicElem*, Keys> m_Keys;
    std::vector<CGraphicElem*> m_Everywhere;
};

class COverlapPass {
public:
    COverlapPass(CGrElemTree& elems, bool spatial)
        : m_Elems(elems), m_Spatial(spatial), m_Index(spatial), m_CircleIndex(spatial)
    {
    }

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
        Forget(e);
        m_Elems.RemoveAt(pos);
        delete e;
        m_Changed = true;
    }
    // Takes e out of the index and the position table.
    void Forget(CGraphicElem* e)
    {
        m_Index.Remove(e);
        m_Place.erase(e);
    }
    // e's geometry changed: its box in both indexes follows.
    void Moved(CGraphicElem* e)
    {
        m_Elems.ReindexElem(e);
        m_Index.Update(e);
        m_AChanged = true;
    }
    void BuildIndex();
    void SetCirclesAside();
    void Outer(POSITION apos, CGeometrie& a);
    Next ArcRule(POSITION apos, CArc_type& a, POSITION bpos, CArc_type& b);
    void PutCirclesBack();

    CGrElemTree& m_Elems;
    bool m_Spatial;
    bool m_Changed = false;
    POSITION m_NextA = nullptr;
    CGrElemTree m_Circles;
    COverlapIndex m_Index, m_CircleIndex;
    struct Place {
        POSITION pos;
        size_t order;  // in the list at the start of the pass
    };
    std::unordered_map<CGraphicElem*, Place> m_Place;
    bool m_AChanged = false;
};

void COverlapPass::BuildIndex()
{
    std::vector<CGraphicElem*> taking;
    taking.reserve(static_cast<size_t>(m_Elems.GetCount()));
    size_t order = 0;
    for (POSITION pos = m_Elems.GetHeadPosition(); pos;) {
        POSITION here = pos;
        CGraphicElem* e = m_Elems.GetNext(pos);
        if (!AsGeom(e) || !e->IsContourElement())
            continue;
        m_Place[e] = Place{here, order++};
        taking.push_back(e);
    }
    std::vector<CGraphicElem*> circles;
    for (POSITION pos = m_Circles.GetHeadPosition(); pos;)
        circles.push_back(m_Circles.GetNext(pos));
    CVector lo(1e300, 1e300, 1e300), hi(-1e300, -1e300, -1e300);
    for (const std::vector<CGraphicElem*>* list : {&taking, &circles})
        for (CGraphicElem* e : *list) {
            CVector a, b;
            e->GetBoundingBox(&a, &b);
            const double v[6] = {a.x, a.y, a.z, b.x, b.y, b.z};
            bool finite = true;
            for (double x : v)
                finite = finite && std::isfinite(x) && std::fabs(x) < 1e290;
            if (!finite)
                continue;
            lo.Set(std::min(lo.x, a.x), std::min(lo.y, a.y), std::min(lo.z, a.z));
            hi.Set(std::max(hi.x, b.x), std::max(hi.y, b.y), std::max(hi.z, b.z));
        }
    const CVector centre = lo.x <= hi.x ? (lo + hi) * 0.5 : CVector(0, 0, 0);
    const double reach = lo.x <= hi.x ? std::max(1.0, (hi - lo).Length() * 0.5 + 1.0) : 1.0;
    m_Index.SetReach(centre, reach);
    m_CircleIndex.SetReach(centre, reach);
    m_Index.Load(taking);
    m_CircleIndex.Load(circles);
}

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
        Forget(&a);
        m_Elems.RemoveAt(apos);
        m_Circles.AddTail(&a);
        m_CircleIndex.Insert(&a);
        Remove(bpos);
        return NEXT_A;
    }
    Moved(&a);
    Remove(bpos);
    return NEXT_B;
}

void COverlapPass::Outer(POSITION apos, CGeometrie& a)
{
    const BYTE type = a.GetType();
    std::vector<CGraphicElem*> near;
    if (type == 3) {
        m_CircleIndex.Near(&a, &near);
        for (CGraphicElem* k : near) {
            CGeometrie* circle = AsGeom(k);
            if (circle && SameFrame(&a, circle) && SameSupport(a, *circle)) {
                Remove(apos);
                return;
            }
        }
    }
    if (type != 1 && type != 2 && type != 3 && type != 8)
        return;
    // The elements near A in list order; when A grew on the way, those near it now as well.
    for (;;) {
        m_AChanged = false;
        m_Index.Near(&a, &near);
        std::vector<std::pair<size_t, CGraphicElem*>> inOrder;
        inOrder.reserve(near.size());
        for (CGraphicElem* e : near) {
            auto p = m_Place.find(e);
            if (p != m_Place.end())
                inOrder.emplace_back(p->second.order, e);
        }
        std::sort(inOrder.begin(), inOrder.end());
        for (const auto& oe : inOrder) {
            CGraphicElem* eb = oe.second;
            auto place = m_Place.find(eb);
            if (place == m_Place.end())
                continue;  // removed on the way
            const POSITION bpos = place->second.pos;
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
                    Moved(&sb);
                    Remove(apos);
                    return;
                }
                if (rule == 2) {
                    Moved(&sa);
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
        if (!m_AChanged)
            return;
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
    BuildIndex();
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
