// The overlap checks against a brute-force pass that compares every element with every other
// in list order, on generated drawings meant to trip the candidate search: tiny and huge
// elements, near-touching and near-parallel pieces, rows of parallel pieces, duplicates, elements
// far away and in space.
// The keyed search must give the same elements, in the same order, with the same geometry; the
// full circles, which the pass halves at the end, are checked on the halves' geometry.
#include "ChainTestUtil.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <random>
#include <sstream>
#include <string>

#include "contours/ChainOverlap.h"
#include "geometry/ElemDistance.h"
#include "geometry/Point_type.h"
#include "geometry/Referentiel.h"
#include "geometry/Spline_type.h"

namespace {

CGeometrie* Geom(CGraphicElem* e)
{
    return e ? e->AsGeometrie() : nullptr;
}

// The pass as its rules read: the inner walk runs over the whole list from its head (again
// while the outer element grows on the way), and over the whole set-aside circle list.
class BrutePass {
public:
    BrutePass(CGrElemTree& elems, bool spatial) : m_Elems(elems), m_Spatial(spatial) {}

    bool Run()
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
        for (m_Next = m_Elems.GetHeadPosition(); m_Next;) {
            POSITION apos = m_Next;
            CGraphicElem* ea = m_Elems.GetNext(m_Next);
            CGeometrie* a = Geom(ea);
            if (a && ea->IsContourElement())
                Outer(apos, *a);
        }
        PutCirclesBack();
        return m_Changed;
    }

private:
    bool Same(CGeometrie& a, CGeometrie& b) { return m_Spatial ? a.IsMergeableWith(b, 0.0, nullptr) != 0 : Elem_IsEqual(a, b); }
    static bool SameFrame(CGraphicElem* a, CGraphicElem* b)
    {
        return a->GetAttributes().GetReferential() == b->GetAttributes().GetReferential();
    }
    void Remove(POSITION pos)
    {
        if (pos == m_Next)
            m_Elems.GetNext(m_Next);
        CGraphicElem* e = m_Elems.GetAt(pos);
        m_Elems.RemoveAt(pos);
        delete e;
        m_Changed = true;
    }

    static void Stretch(CSegment_type& x, const CSegment_type& y)
    {
        const CVector xs = x.GetStart(), xe = x.GetEnd(), ys = y.GetStart(), ye = y.GetEnd();
        const CVector from[5] = {xs, xs, xs, ys, ye}, to[5] = {xe, ys, ye, xe, xe};
        int best = 0;
        for (int i = 1; i < 5; ++i)
            if (from[i].Dist(to[i]) > from[best].Dist(to[best]))
                best = i;
        x.SetPoints(from[best], to[best]);
    }
    // 1: a goes, 2: b goes, 0: nothing.
    int Segments(CSegment_type& a, CSegment_type& b)
    {
        const CVector as = a.GetStart(), ae = a.GetEnd(), bs = b.GetStart(), be = b.GetEnd();
        const BYTE pA = b.IsPointOn(&as, 1, GEOM_TOL), qA = b.IsPointOn(&ae, 1, GEOM_TOL);
        if (pA && qA) {
            if (pA == qA)
                Stretch(b, a);
            return 1;
        }
        const BYTE pB = a.IsPointOn(&bs, 1, GEOM_TOL), qB = a.IsPointOn(&be, 1, GEOM_TOL);
        if (pB && qB) {
            if (pB == qB)
                Stretch(a, b);
            return 2;
        }
        if (pA && pB)
            a.SetPoints(ae, be);
        else if (pA && qB)
            a.SetPoints(m_Spatial ? ae : bs, m_Spatial ? bs : ae);
        else if (qA && pB)
            a.SetPoints(as, be);
        else if (qA && qB)
            a.SetPoints(as, bs);
        else
            return 0;
        return 2;
    }

    // True when the outer walk goes on with the next outer element.
    bool Arcs(POSITION apos, CArc_type& a, POSITION bpos, CArc_type& b)
    {
        const CVector as = Elem_StartPoint(a), ae = Elem_EndPoint(a), am = a.GetMiddle();
        const CVector bs = Elem_StartPoint(b), be = Elem_EndPoint(b), bm = b.GetMiddle();
        const BYTE sA = b.IsPointOn(&as, 1, GEOM_TOL), mA = b.IsPointOn(&am, 1, GEOM_TOL),
                   eA = b.IsPointOn(&ae, 1, GEOM_TOL);
        const BYTE sB = a.IsPointOn(&bs, 1, GEOM_TOL), mB = a.IsPointOn(&bm, 1, GEOM_TOL),
                   eB = a.IsPointOn(&be, 1, GEOM_TOL);
        if (sA && mA && eA && b.CoversArc(&a)) {
            Remove(apos);
            return true;
        }
        if (!sA && !mA && !eA)
            return false;
        if (sB && mB && eB && a.CoversArc(&b)) {
            Remove(bpos);
            return !m_Spatial;
        }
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
            return true;
        }
        m_Grew = true;
        Remove(bpos);
        return false;
    }

    void Outer(POSITION apos, CGeometrie& a)
    {
        const BYTE type = a.GetType();
        if (type == 3)
            for (POSITION k = m_Circles.GetHeadPosition(); k;) {
                CGeometrie* circle = Geom(m_Circles.GetNext(k));
                if (circle && SameFrame(&a, circle) && Same(a, *circle)) {
                    Remove(apos);
                    return;
                }
            }
        if (type != 1 && type != 2 && type != 3 && type != 8)
            return;
        // Once more from the head while A grows.
        for (m_Grew = true; m_Grew;) {
            m_Grew = false;
            for (POSITION pb = m_Elems.GetHeadPosition(); pb;) {
                const POSITION bpos = pb;
                CGraphicElem* eb = m_Elems.GetNext(pb);
                CGeometrie* b = Geom(eb);
                if (!b || b == &a || !eb->IsContourElement() || eb->GetType() != type || !SameFrame(&a, eb))
                    continue;
                if (type == 8) {
                    if (static_cast<CSpline_type&>(a).IsSameSpline(static_cast<CSpline_type&>(*b)))
                        Remove(bpos);
                } else if (type == 1) {
                    if (Same(a, *b) && Elem_StartPoint(a).Dist2(Elem_StartPoint(*b)) < GEOM_TOL2)
                        Remove(bpos);
                } else if (type == 2) {
                    if (!Same(a, *b))
                        continue;
                    const int rule = Segments(static_cast<CSegment_type&>(a), static_cast<CSegment_type&>(*b));
                    if (rule == 1) {
                        Remove(apos);
                        return;
                    }
                    if (rule == 2) {
                        m_Grew = true;
                        Remove(bpos);
                    }
                } else if (Same(a, *b) && Arcs(apos, static_cast<CArc_type&>(a), bpos, static_cast<CArc_type&>(*b))) {
                    return;
                }
            }
        }
    }

    // The set-aside circles go back whole, at the end in their order; the test checks the pass's
    // halves of each against the circle (CheckHalves).
    void PutCirclesBack()
    {
        while (!m_Circles.IsEmpty()) {
            m_Elems.AddTail(m_Circles.RemoveHead());
            ++m_WholeCircles;
            m_Changed = true;
        }
    }

public:
    int WholeCircles() const { return m_WholeCircles; }

private:
    CGrElemTree& m_Elems;
    bool m_Spatial;
    bool m_Changed = false, m_Grew = false;
    int m_WholeCircles = 0;
    POSITION m_Next = nullptr;
    CGrElemTree m_Circles;
};

// Whether the pass put the full circle back as the two halves its rules give, checked on their
// geometry. In the plane: the first half from +X of the centre through +Y to -X, the second back
// through -Y. In space: the first from the circle's start, a quarter round in the circle's plane
// clockwise about its normal, to the opposite point, the second back through the opposite
// middle. Both of the circle's radius and frame.
std::string CheckHalves(CArc_type& circle, CGraphicElem* first, CGraphicElem* second, bool spatial)
{
    CVector n;
    circle.GetNormal(n);
    const CVector c = Arc_Centre(circle);
    const double r = circle.GetRadius();
    // A tenth of the drawing's tolerance (the halves of a tiny circle are as exact as its normal),
    // and the rounding of far coordinates.
    const double tol = 0.1 * GEOM_TOL + 1e-9 * std::max({std::fabs(c.x), std::fabs(c.y), std::fabs(c.z), std::fabs(r)});
    auto* a = dynamic_cast<CArc_type*>(first);
    auto* b = dynamic_cast<CArc_type*>(second);
    if (!a || !b)
        return "not two arcs";
    const CVector s = spatial ? Elem_StartPoint(circle) : c + CVector(r, 0, 0), e = c * 2.0 - s;
    const CVector m = spatial ? a->GetMiddle() : c + CVector(0, r, 0);
    const struct {
        const char* what;
        CVector got, want;
    } points[] = {{"first start", Elem_StartPoint(*a), s},  {"first end", Elem_EndPoint(*a), e},
                  {"second start", Elem_StartPoint(*b), e}, {"second end", Elem_EndPoint(*b), s},
                  {"first middle", a->GetMiddle(), m},      {"second middle", b->GetMiddle(), c * 2.0 - m},
                  {"first centre", Arc_Centre(*a), c},      {"second centre", Arc_Centre(*b), c}};
    // The centres within the drawing's tolerance: a circle's start may lie off it by as much, and
    // the halves pass through the start.
    for (const auto& p : points)
        if (p.got.Dist(p.want) > (std::strstr(p.what, "centre") ? GEOM_TOL + tol : tol))
            return std::string(p.what) + " off by " + std::to_string(p.got.Dist(p.want));
    if (spatial) {
        const CVector u = s - c, v = m - c;
        if (std::fabs(v.Length() - std::fabs(r)) > tol || std::fabs(v.Dot(n)) > tol || std::fabs(v.Dot(u)) > tol * std::fabs(r))
            return "the first middle is not a quarter round in the circle's plane";
        if (u.Cross(v).Dot(n) > 0)
            return "the first half turns anticlockwise about the normal";
    }
    for (CArc_type* h : {a, b})
        if (h->IsFullCircle() || h->GetAttributes().GetReferential() != circle.GetAttributes().GetReferential())
            return "a half whole or in another frame";
    return "";
}

// One element as text, every coordinate in full, for comparing two results.
std::string Describe(CGraphicElem* e)
{
    std::ostringstream s;
    s.precision(17);
    s << int(e->GetType());
    CGeometrie* g = Geom(e);
    if (!g)
        return s.str();
    const CVector a = Elem_StartPoint(*g), b = Elem_EndPoint(*g);
    s << " (" << a.x << " " << a.y << " " << a.z << ") (" << b.x << " " << b.y << " " << b.z << ")";
    if (CArc_type* arc = dynamic_cast<CArc_type*>(e)) {
        const CVector m = arc->GetMiddle();
        s << " m (" << m.x << " " << m.y << " " << m.z << ") r " << arc->GetRadius() << (arc->IsFullCircle() ? " full" : "");
    }
    if (e->GetAttributes().GetReferential())
        s << " framed";
    return s.str();
}

std::vector<std::string> Describe(CGrElemTree& t)
{
    std::vector<std::string> v;
    for (POSITION pos = t.GetHeadPosition(); pos;)
        v.push_back(Describe(t.GetNext(pos)));
    return v;
}

// Generated drawings: families of elements that share a support, near misses beside them, in a
// shuffled order.
class HostileDrawing {
public:
    explicit HostileDrawing(unsigned seed) : m_Rnd(seed) {}

    double U(double a, double b) { return std::uniform_real_distribution<double>(a, b)(m_Rnd); }
    int I(int n) { return std::uniform_int_distribution<int>(0, n - 1)(m_Rnd); }
    template <class T>
    const T& Pick(const std::vector<T>& v) { return v[static_cast<size_t>(I(static_cast<int>(v.size())))]; }

    // Offsets and gaps at the edge of the tolerance of 0.0005.
    double Gap() { return Pick(std::vector<double>{0, 1e-5, 2e-4, 4.9e-4, 4.999e-4, 5.001e-4, 5.1e-4, 1e-3, 0.01}) * (I(2) ? 1 : -1); }
    CVector Unit()
    {
        for (;;) {
            CVector d(U(-1, 1), U(-1, 1), m_Flat ? 0.0 : U(-1, 1));
            // Directions near an axis, where the parallel test reads near-zero components.
            if (I(3) == 0)
                d = CVector(Pick(std::vector<double>{0, 1e-4, 4e-4, 6e-4, 1}), 1, m_Flat ? 0 : Pick(std::vector<double>{0, 3e-4, 1}));
            const double l = d.Length();
            if (l > 1e-3)
                return d / l;
        }
    }
    // A direction turned from d by a small angle.
    CVector Near(const CVector& d)
    {
        const double a = Pick(std::vector<double>{0, 1e-5, 2e-4, 5e-4, 9e-4, 1.1e-3, 2e-3, 0.05});
        CVector side = d.Cross(CVector(0, 0, 1));
        if (side.Length() < 1e-6 || (!m_Flat && I(2)))
            side = d.Cross(CVector(1, 0, 0));
        side.SetLength(1.0);
        CVector r = d * std::cos(a) + side * std::sin(a);
        return r / r.Length();
    }

    // A family of pieces of one line through o along d: lengths from nothing to long.
    void Line(const CVector& o, const CVector& d, double scale)
    {
        const int n = 2 + I(16);
        double s = 0;
        for (int k = 0; k < n; ++k) {
            const double l = scale * Pick(std::vector<double>{0, 1e-4, 4e-4, 6e-4, 2e-3, 0.3, 1, 2.5});
            const CVector dir = I(4) == 0 ? Near(d) : d;
            CVector a = o + d * s, b = a + dir * l;
            const CVector shift = dir.Cross(CVector(0.3, 0.5, 0.8)) * Gap();
            a = a + shift;
            b = b + shift;
            Add(I(2) ? new CSegment_type(a, b) : new CSegment_type(b, a));
            const int next = I(4);
            s += next == 0 ? l : next == 1 ? l + Gap() : next == 2 ? -l / 2 : U(-l, l);
        }
    }
    // Rows of parallel pieces, as a sheet of hatching or a pattern lays them: one direction,
    // rows beside one another at distances about the tolerance and at the pitch, pieces along
    // a row that touch, overlap or stop short by about the tolerance.
    void Rows(const CVector& o, const CVector& d, double scale)
    {
        CVector side = d.Cross(CVector(0, 0, 1));
        if (side.Length() < 1e-6 || (!m_Flat && I(3) == 0))
            side = d.Cross(CVector(1, 0, 0));
        side.SetLength(1.0);
        const double pitch = scale * Pick(std::vector<double>{1e-3, 0.5, 1, 10});
        const double length = scale * Pick(std::vector<double>{6e-4, 0.4, 1, 7.25});
        const int rows = 2 + I(6), pieces = 1 + I(6);
        double across = 0;
        for (int r = 0; r < rows; ++r) {
            across += I(3) == 0 ? std::fabs(Gap()) : pitch;
            double along = U(-0.5, 0.5) * length;
            for (int k = 0; k < pieces; ++k) {
                const CVector a = o + side * across + d * along, b = a + d * length;
                Add(I(2) ? new CSegment_type(a, b) : new CSegment_type(b, a));
                const int next = I(4);
                along += next == 0 ? length : next == 1 ? length + Gap() : next == 2 ? length / 2 : 1.4 * length;
            }
        }
    }
    // Segments from one point, turned from d by angles about the parallel test's bound, long and
    // short.
    void Fan(const CVector& o, const CVector& d, double scale)
    {
        const int n = 2 + I(5);
        for (int k = 0; k < n; ++k) {
            const double a = Pick(std::vector<double>{0, 1e-4, 2.4e-4, 4e-4, 4.9e-4, 5.1e-4, 8e-4, 1.2e-3}) * (I(2) ? 1 : -1);
            const double l = scale * Pick(std::vector<double>{6e-4, 1e-3, 3e-3, 0.02, 1, 40});
            CVector side = m_Flat || I(2) ? d.Cross(CVector(0, 0, 1)) : d.Cross(CVector(1, 0, 0));
            if (side.Length() < 1e-9)
                side = CVector(1, 0, 0);
            side.SetLength(1.0);
            const CVector dir = d * std::cos(a) + side * std::sin(a);
            const CVector from = o + d * (scale * Pick(std::vector<double>{0, 0, 2e-4, 1}));
            Add(I(2) ? new CSegment_type(from, from + dir * l) : new CSegment_type(from + dir * l, from));
        }
    }
    // Arcs of one circle (centre c, radius r, normal +Z or tilted), with near-misses in radius and
    // centre, and a full circle now and then.
    void Circle(const CVector& c, double r)
    {
        const bool tilted = !m_Flat && I(3) == 0;
        const int n = 2 + I(5);
        for (int k = 0; k < n; ++k) {
            const double rr = r + (I(3) == 0 ? Gap() : 0.0);
            const CVector cc = c + (I(4) == 0 ? CVector(Gap(), 0, 0) : CVector(0, 0, 0));
            const double a0 = Pick(std::vector<double>{0, 0.5, 1, 1.5, 2, 3, 4.5}) * GEOM_PI / 2 + (I(3) == 0 ? Gap() / rr : 0);
            const double sweep = Pick(std::vector<double>{0.25, 0.5, 1, 1.5, 1.9}) * GEOM_PI;
            auto at = [&](double a) {
                const CVector p(rr * std::cos(a), rr * std::sin(a), 0);
                return tilted ? cc + CVector(p.x, p.y * 0.6, p.y * 0.8) : cc + p;
            };
            CArc_type* arc;
            if (I(6) == 0) {
                arc = new CArc_type(at(a0), at(a0 + GEOM_PI / 2), at(a0 + GEOM_PI));
                arc->SetFullCircle();
            } else if (I(2)) {
                arc = new CArc_type(at(a0), at(a0 + sweep / 2), at(a0 + sweep));
            } else {
                arc = new CArc_type(at(a0 + sweep), at(a0 + sweep / 2), at(a0));
            }
            Add(arc);
        }
    }
    void Points(const CVector& p)
    {
        const int n = 1 + I(4);
        for (int k = 0; k < n; ++k)
        {
            const CVector q = p + CVector(Gap(), Gap() / 2, m_Flat ? 0 : Gap());
            Add(new CPoint_type(q.x, q.y, q.z));
        }
    }
    void Splines(const CVector& o, double scale)
    {
        // (Fitting a spline at a larger scale costs the test more than it shows.)
        scale = std::min(scale, 50.0);
        std::vector<CVector> pts;
        for (int k = 0; k < 5; ++k)
            pts.push_back(o + CVector(k * scale, U(-1, 1) * scale, 0));
        CSpline_type* s = new CSpline_type(pts.data(), 5);
        Add(s);
        for (int k = I(3); k > 0; --k)
            Add(s->Clone());
    }

    // The drawing: clusters at their places, at several scales, shuffled.
    // (local: every cluster near the origin, at the smaller scales.)
    std::vector<CGraphicElem*> Make(bool flat, int clusters, bool local = false)
    {
        m_Flat = flat;
        for (int c = 0; c < clusters; ++c) {
            const double scale = local ? Pick(std::vector<double>{1e-3, 1, 1, 5}) : Pick(std::vector<double>{1e-3, 1, 1, 1, 50, 1e5});
            const CVector near(U(-100, 100), U(-100, 100), flat ? 0 : U(-5, 5));
            const CVector at = local ? near : Pick(std::vector<CVector>{CVector(0, 0, 0), near, CVector(3e7, -2e7, 0), CVector(-1e9, 1e9, flat ? 0 : 4e8)});
            const int kind = I(16);
            if (kind >= 14)
                Rows(at, Unit(), scale);
            else if (kind < 5)
                Line(at, Unit(), scale);
            else if (kind >= 12)
                Fan(at, Unit(), scale);
            else if (kind < 9)
                Circle(at, scale * U(0.5, 5));
            else if (kind < 11)
                Points(at);
            else
                Splines(at, scale);
        }
        // Among long lines (most keys small), the short pieces' keys span much of the grid.
        if (local)
            for (int k = 0; k < 600; ++k) {
                const CVector a(U(-100, 100), U(-100, 100), flat ? 0 : U(-5, 5));
                Add(new CSegment_type(a, a + Unit() * U(20, 150)));
            }
        // Exact copies, and copies in a frame of their own (those stay).
        for (size_t k = 0, n = m_Out.size(); k < n; k += 5)
            m_Out.push_back(m_Out[k]->Clone());
        for (size_t k = 0, n = m_Out.size(); k < n; k += 7) {
            CGraphicElem* copy = m_Out[k]->Clone();
            copy->GetAttributes().SetReferential(&m_Frame);
            m_Out.push_back(copy);
        }
        std::shuffle(m_Out.begin(), m_Out.end(), m_Rnd);
        return m_Out;
    }

private:
    void Add(CGraphicElem* e) { m_Out.push_back(e); }

    std::mt19937 m_Rnd;
    bool m_Flat = false;
    std::vector<CGraphicElem*> m_Out;
    CReferentiel m_Frame;
};

struct OverlapBruteTest : ChainTest {};

}  // namespace

TEST_F(OverlapBruteTest, KeyedSearchGivesTheBruteForceResult)
{
    int removed = 0, total = 0;
    for (unsigned seed = 1; seed <= 400; ++seed)
        for (int spatial = 0; spatial < 2; ++spatial) {
            HostileDrawing drawing(seed);
            // A few large drawings, whose keys fill the grids of the search, and many small ones.
            const bool large = seed <= 4;
            const std::vector<CGraphicElem*> input =
                drawing.Make(!spatial && seed % 2 == 0, large ? 300 : 6 + static_cast<int>(seed % 40), large);
            CGrElemTree keyed, brute;
            for (CGraphicElem* e : input) {
                keyed.AddTail(e);
                brute.AddTail(e->Clone());
            }
            const bool keyedChanged = spatial ? Chain_Check_Overlap_3D(keyed) : Chain_Check_Overlap(keyed);
            BrutePass pass(brute, spatial != 0);
            const bool bruteChanged = pass.Run();
            // The circles at the brute list's end against the pass's halves at its own.
            const std::string where = "seed " + std::to_string(seed) + (spatial ? " spatial" : " plane");
            for (int c = 0; c < pass.WholeCircles(); ++c) {
                auto* circle = static_cast<CArc_type*>(brute.RemoveTail());
                CGraphicElem* half2 = keyed.IsEmpty() ? nullptr : keyed.RemoveTail();
                CGraphicElem* half1 = half2;
                const bool whole = half2 && Describe(half2) == Describe(circle);
                if (!whole)
                    half1 = keyed.IsEmpty() ? nullptr : keyed.RemoveTail();
                const std::string fault = whole ? (std::fabs(circle->GetRadius()) < 2 * GEOM_TOL ? "" : "left whole")
                                                : CheckHalves(*circle, half1, half2, spatial != 0);
                EXPECT_EQ(fault, "") << where << ": the circle " << Describe(circle);
                delete circle;
                delete half2;
                if (!whole)
                    delete half1;
            }
            const std::vector<std::string> k = Describe(keyed), b = Describe(brute);
            EXPECT_EQ(keyedChanged, bruteChanged) << where;
            if (k != b) {
                size_t i = 0;
                while (i < k.size() && i < b.size() && k[i] == b[i])
                    ++i;
                ADD_FAILURE() << "seed " << seed << (spatial ? " spatial" : " plane") << ": " << k.size() << " elements kept, "
                              << b.size() << " by brute force; first difference at " << i << ":\n  keyed "
                              << (i < k.size() ? k[i] : "-") << "\n  brute " << (i < b.size() ? b[i] : "-");
                if (std::getenv("OVERLAP_DUMP"))
                    for (size_t j = 0; j < std::max(k.size(), b.size()); ++j)
                        std::printf("%zu\n K %s\n B %s\n", j, j < k.size() ? k[j].c_str() : "-", j < b.size() ? b[j].c_str() : "-");
            }
            removed += static_cast<int>(input.size()) - keyed.GetCount();
            total += static_cast<int>(input.size());
            keyed.DeleteAll();
            brute.DeleteAll();
            if (HasFailure())
                return;
        }
    // The drawings do hold work for the pass.
    EXPECT_GT(removed, total / 10);
}
