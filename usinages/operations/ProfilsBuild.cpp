// The geometry of user and built profiles: from the sheet's element records, from the
// sheet's elements, the second level and walls of a read profile, the turning display; and
// the built profile made from a picked chain.
#include <array>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "base/msgbox.h"
#include "base/strtable.h"
#include "contours/ChainOverlap.h"
#include "contours/Profile.h"
#include "expressions/RecordReaders.h"
#include "geometry/ActiveDocument.h"
#include "geometry/Arc_type.h"
#include "geometry/Geometrie.h"
#include "geometry/DocDrawState.h"
#include "geometry/Matrix44.h"
#include "geometry/PenAndLStyles.h"
#include "geometry/Point_type.h"
#include "geometry/Polyline_type.h"
#include "geometry/Referentiel.h"
#include "geometry/Segment_type.h"
#include "geometry/Spline_type.h"
#include "geometry/Text_type.h"
#include "operations/OperationDocument.h"
#include "operations/ProfilsUser.h"
#include "shapes/ProfilsPSheet.h"
#include "shapes/ProfilsUserElement.h"
#include "tools/DefUsi.h"
#include "tools/ToolList.h"

namespace {

constexpr UINT IDS_NOT_CONTINUOUS = 56;
// An altitude that stands for "not set": BuildGeometry then keeps the z of each record.
constexpr double Z_UNSET = 999999999999.0;

// Gives null for an element that is not a CGeometrie, which the loops below use to skip it.
CGeometrie* Geom(CGraphicElem* e)
{
    return dynamic_cast<CGeometrie*>(e);
}

// The turn about Z comes before the move, so x and y are not turned themselves. The height is left
// at 0, and callers set z on their own.
CMatrix44 Placement(double a, double x, double y)
{
    CMatrix44 m;
    m.SetRotation(2, DegToRad(a));
    m.AddTranslation(x, y, 0.0);
    return m;
}

CVector Placed(CVector p, const CMatrix44& m)
{
    p.Transform(m);
    return p;
}

void ResetAttributes(CGraphicElem* e)
{
    e->GetAttributes().Reset();
}

// Ends that coincide within the tolerance give no wall, so callers may ask for one without
// checking the depth.
void AddWall(CGrElemTree* walls, const CVector& a, const CVector& b)
{
    if (walls && a.Dist(b) > GEOM_TOL)
        walls->AddTail(new CSegment_type(a, b));
}

// Two arcs through p and its three quarter turns (0, 90, 180 and 180, 270, 0 degrees), each
// only when its points stand apart.
void QuarterArcs(CGrElemTree* to, const CVector& p, const CVector q[3])
{
    // The two triples meet at q[1] and at p, so the arcs together close a circle. A point on the
    // axis coincides with its turned copies and gives no arc.
    const CVector pts[2][3] = {{p, q[0], q[1]}, {q[1], q[2], p}};
    for (const auto& t : pts)
        if (to && t[0].Dist(t[1]) > GEOM_TOL && t[1].Dist(t[2]) > GEOM_TOL && t[0].Dist(t[2]) > GEOM_TOL)
            to->AddTail(new CArc_type(t[0], t[1], t[2]));
}

// The three copies of g turned by 90, 180 and 270 degrees about the axis (1 Z or 0 X).
std::vector<CGeometrie*> QuarterCopies(CGeometrie* g, int axis)
{
    // The copies belong to the caller, which must put them in a list or delete them.
    std::vector<CGeometrie*> copies;
    for (int k = 1; k <= 3; ++k) {
        CGeometrie* c = g->Duplicate();
        CMatrix44 turn;
        turn.SetRotation(axis, k * GEOM_PI_2);
        c->Transform(turn);
        copies.push_back(c);
    }
    return copies;
}

// Compares the start of the first element with the end of the last, in XY; gaps inside the chain
// are not looked for. An empty list counts as open.
bool ListClosed(const CPtrList& list)
{
    if (list.IsEmpty())
        return false;
    CGeometrie* first = Geom(static_cast<CGraphicElem*>(list.GetHead()));
    CGeometrie* last = Geom(static_cast<CGraphicElem*>(list.GetTail()));
    if (!first || !last)
        return false;
    if (list.GetCount() == 1)
        if (auto* arc = dynamic_cast<CArc_type*>(first); arc && arc->IsFullCircle())
            return true;
    return Elem_StartPoint(*first).DistXY(Elem_EndPoint(*last)) < GEOM_TOL;
}

CString Text(UINT id, const char* utf8)
{
    return LoadStringOrRegister(id, utf8);
}

// What the records' layer and line-style numbers stand for in the document: the layers merged
// by the layer records so far (a number no record defined is layer 0) and the style table's map.
struct RecordMaps {
    std::map<int, int> layers;
    CPenAndLStyles* styles = nullptr;

    int Layer(int n) const
    {
        // -1 is passed through as it is and not looked up, unlike an unknown number, which becomes
        // layer 0.
        if (n == -1)
            return -1;
        auto it = layers.find(n);
        return it == layers.end() ? 0 : it->second;
    }
    int Style(int n) const { return styles ? styles->GetStyleMapEntry(n) : -1; }
};

// The record's attributes on an element of the lower level.
void GiveAttributes(CGraphicElem* e, const CPROFILS_USER_ELEMENT& r, const RecordMaps& maps)
{
    // The element is also given the active document's current frame, or none without a document.
    CActiveDocument* doc = GetActiveDocument();
    e->GetAttributes().Set(r.colour, maps.Layer(r.layer), maps.Style(r.lineStyle), doc ? doc->GetCurrentRef() : nullptr);
}

// A "0/1" dash pattern as the style table's run lengths (dash, gap, dash...); none for a solid
// line.
std::vector<unsigned> DashRuns(const std::string& bits)
{
    // Even places in the result are dashes and odd ones gaps. "110100" gives 2, 1, 1, 2.
    std::vector<unsigned> runs;
    if (bits.find('0') == std::string::npos)
        return runs;
    // Counting starts as if in a dash, so a pattern that begins with a gap gets a dash of length 0
    // first: "0110" gives 0, 1, 2, 1.
    char current = '1';
    unsigned n = 0;
    for (char c : bits) {
        const char b = c == '1' ? '1' : '0';
        if (b == current) {
            ++n;
        } else {
            runs.push_back(n);
            current = b;
            n = 1;
        }
    }
    runs.push_back(n);
    return runs;
}

// The sine of the angle at a between b and c.
double SineAt(const CVector& a, const CVector& b, const CVector& c)
{
    // The length of the cross product divided by both lengths. Coincident points give 0, so that
    // the caller treats them as a straight line.
    CVector u = b - a, v = c - a;
    const double lu = u.Length(), lv = v.Length();
    if (lu < 1e-12 || lv < 1e-12)
        return 0.0;
    return u.Cross(v).Length() / (lu * lv);
}

// Whether every point lies within the tolerance on the circle through a, b and c (and on its
// plane); the circle's centre.
bool PointsOnCircle(const std::vector<CVector>& pts, const CVector& a, const CVector& b, const CVector& c,
                    CVector* centre)
{
    // The centre is found from the cross product w of two chords. For (1,0,0), (0,1,0), (-1,0,0),
    // w is (0,0,2), the correction to the first point is (-1,0,0), and the centre is (0,0,0).
    // Three points in line make w vanish, and the function returns before writing the centre.
    const CVector ab = b - a, ac = c - a, w = ab.Cross(ac);
    const double w2 = w.Dot(w);
    if (w2 < 1e-18)
        return false;
    *centre = a + (w.Cross(ab) * ac.Dot(ac) + ac.Cross(w) * ab.Dot(ab)) * (0.5 / w2);
    const double radius = centre->Dist(a);
    // The unit normal measures how far a point leaves the plane; a matching distance from the
    // centre alone would accept points anywhere on a sphere.
    const CVector n = w * (1.0 / std::sqrt(w2));
    for (const CVector& p : pts)
        if (std::fabs(centre->Dist(p) - radius) >= GEOM_TOL || std::fabs((p - a).Dot(n)) >= GEOM_TOL)
            return false;
    return true;
}

// A point list of four or more: the spline through them, a segment when straight, the arc
// through the first, middle and last points when it lies on a circle.
CGeometrie* PointListElement(const std::vector<CVector>& pts)
{
    const size_t n = pts.size();
    // This local spline serves for the straightness test; the element returned is allocated
    // separately and belongs to the caller.
    CSpline_type spline(pts.data(), static_cast<int>(n));
    if (spline.IsStraight())
        return new CSegment_type(pts.front(), pts.back());
    // The cubic through points of a circle leaves it near its free ends: the points decide.
    CVector centre;
    if (PointsOnCircle(pts, pts.front(), pts[n / 2], pts.back(), &centre))
        if (CArc_type* arc = Arc_From_3Points(pts.front(), pts[n / 2], pts.back()))
            return arc;
    return new CSpline_type(pts.data(), static_cast<int>(n));
}

bool SameDirection(CVector u, CVector v)
{
    // The vectors are taken by value, so the caller's tangents keep their lengths. Opposite
    // directions lie 2 apart as unit vectors and do not match.
    u.Normalize();
    v.Normalize();
    return u.Dist(v) < GEOM_TOL;
}

// A spline record at the lower level, simplified: a segment when straight, an arc (or a whole
// circle, in two halves unless it turns about +Z) when it lies on a circle. Nothing for a
// record whose data do not make a curve.
std::vector<CGeometrie*> SplineRecordElements(const CPROFILS_USER_ELEMENT& r, const CMatrix44& M,
                                              const std::function<double(double)>& lower)
{
    std::vector<CGeometrie*> out;
    // Each point takes four numbers, and the count is limited to what was really read: a count of
    // 6 with 20 numbers uses 5 points.
    const int n = std::min<int>(r.count, static_cast<int>(r.points.size() / 4));
    if (n < 2)
        return out;
    std::vector<CVector> pts;
    std::vector<std::array<double, 4>> poles;
    for (int i = 0; i < n; ++i) {
        const double* q = &r.points[4 * static_cast<size_t>(i)];
        CVector p = Placed(CVector(q[0], q[1], 0.0), M);
        // The height is set after the placement, from the lower level's rule, because the point
        // was placed at height 0.
        p.z = lower(q[2]);
        pts.push_back(p);
        poles.push_back({p.x, p.y, p.z, q[3]});
    }
    // Degree 255 marks points that the curve passes through; otherwise they are poles with a knot
    // list.
    const bool through = r.degree == 255;
    std::unique_ptr<CSpline_type> spline;
    if (through) {
        spline.reset(new CSpline_type(pts.data(), n));
    } else {
        // Checked before the constructor reads the arrays: the degree must lie between 1 and n -
        // 1, with at least n + degree + 1 knots. Six poles of degree 3 need 10 knots.
        if (r.knots.size() < static_cast<size_t>(n) + r.degree + 1 || r.degree < 1 || r.degree >= n)
            return out;
        // The cast views the vector of four-number arrays as rows of double[4], which have the
        // same layout.
        spline.reset(new CSpline_type(reinterpret_cast<const double(*)[4]>(poles.data()), n, r.knots.data(),
                                      r.degree, r.param1, r.param2));
    }
    if (spline->GetLength() < GEOM_TOL)
        return out;
    // The defining points: those the spline passes through, else points of the curve.
    std::vector<CVector> def = pts;
    // Poles generally lie off the curve, so points of its polyline take their place in the tests
    // below. With fewer than four, the two ends are used, which rules out the circle.
    if (!through) {
        def.clear();
        if (CPolyline_type* pl = spline->GetPolyline())
            for (UINT i = 0; i < pl->GetCount(); ++i)
                def.push_back(pl->GetPoint(i));
        if (def.size() < 4)
            def = {Elem_StartPoint(*spline), Elem_EndPoint(*spline)};
    }
    const size_t m = def.size();
    if (spline->IsStraight()) {
        out.push_back(new CSegment_type(def.front(), def.back()));
        return out;
    }
    CVector normal(0, 0, 1), centre;
    double radius = 0.0;
    // Points at the start, the quarter and the half are used because on a closed curve the last
    // point falls on the first and would define no circle.
    const bool onCircle = m >= 4 && (through ? PointsOnCircle(def, def[0], def[m / 4], def[m / 2], &centre)
                                             : spline->IsCircle(&normal, &centre, &radius, GEOM_TOL) != 0);
    if (onCircle && def.front().Dist(def.back()) < GEOM_TOL) {
        const CVector a = def[0], b = def[m / 4], c = def[m / 2];
        CVector w = (b - a).Cross(c - a);
        w.Normalize();
        // The direction of turn is taken from three successive points. About +Z one full circle is
        // made; otherwise two half arcs that follow the points. With nine points the arcs use
        // indices 0, 2, 4 and 4, 6, 0.
        if (w.Dist(CVector(0, 0, 1)) < GEOM_TOL) {
            auto* circle = new CArc_type();
            circle->SetCircle(a, centre, w);
            out.push_back(circle);
        } else {
            out.push_back(new CArc_type(a, b, c));
            out.push_back(new CArc_type(c, def[(3 * m) / 4], a));
        }
        return out;
    }
    if (onCircle) {
        auto* arc = new CArc_type(def.front(), def[m / 2], def.back());
        // A curve given by its points has already had each one checked against the circle. One
        // given by poles must also match the arc's radius and both end tangents.
        bool agrees = through;
        if (!through) {
            CVector s0, s1, a0, a1;
            const CVector p0 = def.front(), p1 = def.back();
            spline->GetTangentAt(&p0, &s0);
            spline->GetTangentAt(&p1, &s1);
            arc->GetTangentAt(&p0, &a0);
            arc->GetTangentAt(&p1, &a1);
            agrees = std::fabs(std::fabs(arc->GetRadius()) - std::fabs(radius)) < GEOM_TOL && SameDirection(s0, a0) && SameDirection(s1, a1);
        }
        if (agrees) {
            out.push_back(arc);
            return out;
        }
        // A rejected arc was not put in the result, so it is deleted here and the spline itself is
        // used.
        delete arc;
    }
    // release() hands the spline to the result; without it the unique_ptr would delete it on
    // return.
    out.push_back(spline.release());
    return out;
}

}  // namespace

// ---- the user profile's build from element records ----

void CProfils_user::BuildGeometry()
{
    // Builds into an empty geometry list only, so a second call does not add the elements twice.
    if (!IsGeometryItem() || !m_Sheet || m_Sheet->elements.IsEmpty() || !geometry || !geometry->IsEmpty())
        return;
    CGeomPage* page = GetPage();
    if (!page)
        return;
    const double X = page->x.GetValue(), Y = page->y.GetValue(), A = page->a.GetValue(), D = page->d.GetValue();
    const double Z = page->z.GetValue();
    // With the altitude unset both levels take the record's own z, so the upper and lower ends
    // coincide and AddWall drops the walls.
    const bool zUnset = std::fabs(Z - Z_UNSET) < GEOM_TOL;
    const bool deep = std::fabs(D) > GEOM_TOL;
    CGrElemTree* L = geometry;
    CGrElemTree* U = secondContour;
    // These are local pointers, so the members keep their lists. With a negative depth Z - D lies
    // above Z, and the exchange leaves the lower level in geometry.
    if (deep && D < 0.0)
        std::swap(L, U);
    // Set to 0 here, where the sheet's list holds records; the built profile sets 1, where it
    // holds graphic elements.
    m_Sheet->ownElements = 0;
    const CMatrix44 M = Placement(A, X, Y);
    auto upper = [&](double z) { return zUnset ? z : Z; };
    // With Z = 10 and D = 4 the upper level is at 10 and the lower at 6.
    auto lower = [&](double z) { return zUnset ? z : Z - D; };
    // The document's attribute tables: the layer rows mapped again, the style map the identity.
    COperationDocument* opDoc = GetOperationDocument();
    if (opDoc)
        opDoc->RefreshLayers(false);
    RecordMaps maps;
    if (CDocDrawState* drawDoc = GetCurrentUsinagesDoc()) {
        maps.styles = &drawDoc->GetLineStyles();
        // Must come before the records are read, since the style records below fill the map again.
        maps.styles->ResetStyleMap();
    }
    int layerRecords = 0, styleRecords = 0;
    // Texts are collected apart so that the overlap check sees the contour without them; they join
    // the list afterwards.
    CGrElemTree texts;
    for (POSITION pos = m_Sheet->elements.GetHeadPosition(); pos;) {
        const auto& r = *static_cast<CPROFILS_USER_ELEMENT*>(m_Sheet->elements.GetNext(pos));
        const CVector P0 = Placed(CVector(r.x1, r.y1, upper(r.z1)), M);
        const CVector P1 = Placed(CVector(r.x2, r.y2, upper(r.z2)), M);
        const CVector Q0(P0.x, P0.y, lower(r.z1)), Q1(P1.x, P1.y, lower(r.z2));
        // Shared by segment records and by arc records too flat for an arc. The attributes go to
        // the lower segment.
        auto segment = [&]() {
            if (deep)
                U->AddTail(new CSegment_type(P0, P1));
            auto* s = new CSegment_type(Q0, Q1);
            GiveAttributes(s, r, maps);
            L->AddTail(s);
        };
        switch (r.type) {
        case PUE_POINT: {
            auto* p = new CPoint_type(P0.x, P0.y, P0.z);
            GiveAttributes(p, r, maps);
            L->AddTail(p);
            break;
        }
        case PUE_SEGMENT:
            segment();
            break;
        case PUE_ARC: {
            const CVector P2 = Placed(CVector(r.x3, r.y3, upper(r.z3)), M);
            // The third point is the one in the middle of the arc. Lying 0.0001 off the middle of
            // a chord of 100, it gives a sine of about 0.0001 / 50 = 2e-6, below the limit, so a
            // segment is made.
            if (SineAt(P0, P2, P1) < 5e-6) {
                segment();
                break;
            }
            // Points too close for an arc make its chord, or nothing.
            if (deep)
                if (CGeometrie* up = Elem_From_3Points(P0, P2, P1))
                    U->AddTail(up);
            if (CGeometrie* arc = Elem_From_3Points(Q0, CVector(P2.x, P2.y, lower(r.z3)), Q1)) {
                GiveAttributes(arc, r, maps);
                L->AddTail(arc);
            }
            break;
        }
        case PUE_POINT_LIST: {
            // Three numbers make a point, and the count is limited to the points really present;
            // fewer than two give no element.
            const int n = std::min<int>(r.count, static_cast<int>(r.points.size() / 3));
            if (n < 2)
                break;
            std::vector<CVector> up, down;
            for (int i = 0; i < n; ++i) {
                const double z = r.points[3 * i + 2];
                CVector p = Placed(CVector(r.points[3 * i], r.points[3 * i + 1], upper(z)), M);
                up.push_back(p);
                down.push_back(CVector(p.x, p.y, lower(z)));
            }
            // May return null for three points, which is why both results are tested before they
            // are added.
            auto make = [&](const std::vector<CVector>& v) -> CGeometrie* {
                if (n == 2)
                    return new CSegment_type(v[0], v[1]);
                if (n == 3)
                    return Elem_From_3Points(v[0], v[1], v[2]);
                return PointListElement(v);
            };
            if (deep)
                if (CGeometrie* u = make(up))
                    U->AddTail(u);
            if (CGeometrie* g = make(down)) {
                GiveAttributes(g, r, maps);
                L->AddTail(g);
            }
            break;
        }
        case PUE_SPLINE:
            // Splines are simplified once, at the lower level, and copied upwards, so both levels
            // hold the same kinds of elements.
            for (CGeometrie* g : SplineRecordElements(r, M, lower)) {
                GiveAttributes(g, r, maps);
                L->AddTail(g);
                if (deep) {
                    CGeometrie* top = g->Duplicate();
                    if (!zUnset)
                        top->SetZ(Z);
                    top->GetAttributes().CopyFrom(g->GetAttributes());
                    U->AddTail(top);
                }
            }
            break;
        case PUE_LAYER: {
            const int merged =
                opDoc ? opDoc->MergeUserLayer(CString(r.name.c_str()), Record_TruncToInt(r.value1),
                                              Record_TruncToInt(r.value2))
                      : -1;
            // A layer that could not be merged gets no entry, and elements naming it fall back to
            // layer 0.
            if (merged >= 0)
                maps.layers[layerRecords] = merged;
            // Counted even when the merge failed, because elements name a layer by its place among
            // the layer records: the second one is number 1.
            ++layerRecords;
            break;
        }
        case PUE_LINE_STYLE:
            if (maps.styles) {
                const std::vector<unsigned> runs = DashRuns(r.pattern);
                maps.styles->AddStyle(CString(r.name.c_str()), CString(r.pattern.c_str()),
                                      runs.empty() ? nullptr : runs.data(), static_cast<int>(runs.size()),
                                      styleRecords);
            }
            // Counted without a style table too, so that the numbers keep following the order of
            // the style records.
            ++styleRecords;
            break;
        case PUE_TEXT: {
            auto* t = new CText_type;
            t->SetText(CString(r.text.c_str()));
            t->SetHeight(r.height);
            t->SetPosition(CVector(r.x1, r.y1, r.z1));
            GiveAttributes(t, r, maps);
            texts.AddTail(t);
            break;
        }
        default:
            break;
        }
        if (deep)
            AddWall(walls, P1, Q1);
    }
    // The marker has done its work once the elements have their z; 0 replaces it so that later
    // readers of the page get a usable altitude.
    if (zUnset)
        page->z.SetValue(0.0);
    if (page->overlapMode == 1)
        Chain_Check_Overlap(*L);
    else if (page->overlapMode == 2)
        Chain_Check_Overlap_3D(*L);
    // The texts now belong to L, and emptying the local list keeps them from having two holders.
    L->AddTail(&texts);
    texts.RemoveAll();
    // Done after the layer records have been merged, so that the layer boxes and lists include
    // them.
    if (opDoc)
        opDoc->RefreshLayers(true);
    PrepareLists();
}

void CProfils_user::BuildDepthContour()
{
    // Works on a geometry list already filled: classifies the contour, then adds the second level
    // and walls, or the turned copies of a drawn turning profile.
    if (!m_Sheet || !geometry)
        return;
    CGeomPage* page = GetPage();
    const int machType = GetProfileMachType();
    if (machType == 2) {
        m_Sheet->contourState = 5;
    } else if (!geometry->IsEmpty()) {
        bool closed = false;
        // A single full circle is closed by itself and skips the search for gaps.
        if (geometry->GetCount() == 1)
            if (auto* arc = dynamic_cast<CArc_type*>(geometry->GetHead()); arc && arc->IsFullCircle())
                closed = true;
        if (!closed) {
            CGeometrie* prev = nullptr;
            bool open = false;
            for (POSITION pos = geometry->GetHeadPosition(); pos && !open;) {
                CGeometrie* g = Geom(geometry->GetNext(pos));
                if (!g)
                    continue;
                // Gaps are measured in space, so a jump in z alone also makes the contour open.
                if (prev && Elem_EndPoint(*prev).Dist(Elem_StartPoint(*g)) > GEOM_TOL)
                    open = true;
                prev = g;
            }
            CGeometrie* first = Geom(geometry->GetHead());
            if (!open && prev && first && Elem_EndPoint(*prev).Dist(Elem_StartPoint(*first)) > GEOM_TOL)
                open = true;
            // State 2 marks an open contour. A closed one leaves the sheet's state as it was.
            if (open)
                m_Sheet->contourState = 2;
        }
    }
    const double Z = page ? page->z.GetValue() : 0.0, D = page ? page->d.GetValue() : 0.0;
    const bool deep = std::fabs(D) > GEOM_TOL;
    if (!GetSourceFileName().IsEmpty() || machType != 1) {
        // An open contour needs a wall at its start as well. On a closed one the wall at the end
        // of the last element already stands there.
        const bool openWalls = m_Sheet->contourState == 2 && machType != 2 && !sweptSection && deep;
        CVector prevEnd, prevTopEnd;
        bool first = true;
        for (POSITION pos = geometry->GetHeadPosition(); pos;) {
            // The position is kept because GetNext has moved pos on, so the element can be removed
            // without disturbing the loop.
            const POSITION at = pos;
            CGraphicElem* e = geometry->GetNext(pos);
            CGeometrie* g = Geom(e);
            const int type = e->GetType();
            // Elements without length would make walls and links of no size. Type 1 and reference
            // frames are exempt from this test.
            if (g && type != 1 && !dynamic_cast<CReferentiel*>(e) && g->GetLength() < GEOM_TOL) {
                geometry->RemoveAt(at);
                delete e;
                continue;
            }
            // A geometry pool gets no second level and no walls, so the loop ends here.
            if (GetKind() == KIND_GEOMETRY_POOL)
                break;
            if (!g || !deep || sweptSection)
                continue;
            CGeometrie* top = g->Duplicate();
            // The copy goes to the higher of the two levels: Z = 10 gives 10 for D = 4 and 14 for
            // D = -4.
            top->SetZ(D > 0.0 ? Z : Z - D);
            const CVector s = Elem_StartPoint(*g), ts = Elem_StartPoint(*top);
            if (openWalls && (first || s.DistXY(prevEnd) > GEOM_TOL || ts.DistXY(prevTopEnd) > GEOM_TOL))
                AddWall(walls, s, ts);
            prevEnd = Elem_EndPoint(*g);
            prevTopEnd = Elem_EndPoint(*top);
            AddWall(walls, prevEnd, prevTopEnd);
            secondContour->AddTail(top);
            first = false;
        }
        return;
    }
    // A drawn turning profile: its copies about X.
    const bool cylinder = page && page->dispCyl;
    CVector lastEnd, lastQ[3];
    bool any = false;
    for (POSITION pos = geometry->GetHeadPosition(); pos;) {
        CGeometrie* g = Geom(geometry->GetNext(pos));
        if (!g)
            continue;
        // The flat copy at height 0 is a template for the three turned ones and is deleted at the
        // end of the pass, so the original is not changed.
        CGeometrie* flat = g->Duplicate();
        flat->SetZ(0.0);
        std::vector<CGeometrie*> copies = QuarterCopies(flat, 0);
        CVector q[3];
        for (int k = 0; k < 3; ++k) {
            q[k] = Elem_StartPoint(*copies[k]);
            lastQ[k] = Elem_EndPoint(*copies[k]);
            secondContour->AddTail(copies[k]);
        }
        // Arcs are drawn at the start of every element; the end of the last one is closed after
        // the loop.
        if (cylinder)
            QuarterArcs(walls, Elem_StartPoint(*flat), q);
        lastEnd = Elem_EndPoint(*flat);
        any = true;
        delete flat;
    }
    if (any && cylinder)
        QuarterArcs(walls, lastEnd, lastQ);
}

void CProfils_user::BuildTurnDisplay()
{
    // The old display is deleted first, so this can be called again after the geometry has
    // changed.
    DeleteElems(secondContour);
    DeleteElems(walls);
    if (!geometry || geometry->IsEmpty())
        return;
    bool anyPositive = false;
    for (POSITION pos = geometry->GetHeadPosition(); pos;)
        if (CGeometrie* g = Geom(geometry->GetNext(pos)))
            anyPositive = anyPositive || Elem_EndPoint(*g).x > GEOM_TOL;
    // When no element ends at a positive x, the whole profile is turned by half a turn about Z,
    // which brings it to the positive side.
    if (!anyPositive) {
        CMatrix44 half;
        half.SetRotation(2, GEOM_PI);
        for (POSITION pos = geometry->GetHeadPosition(); pos;)
            geometry->GetNext(pos)->Transform(half);
        // The elements were moved in place, so the list's index is brought up to date before it is
        // used again.
        geometry->ReindexAll();
    }
    CGeomPage* page = GetPage();
    const bool cylinder = page && page->dispCyl;
    bool first = true;
    CVector lastEnd, lastQ[3];
    for (POSITION pos = geometry->GetHeadPosition(); pos;) {
        CGeometrie* g = Geom(geometry->GetNext(pos));
        if (!g)
            continue;
        ResetAttributes(g);
        // Here the copies turn about Z (axis 2), whereas BuildDepthContour turns its flat profile
        // about X.
        std::vector<CGeometrie*> copies = QuarterCopies(g, 2);
        CVector q[3];
        for (int k = 0; k < 3; ++k) {
            q[k] = Elem_StartPoint(*copies[k]);
            lastQ[k] = Elem_EndPoint(*copies[k]);
            secondContour->AddTail(copies[k]);
        }
        // Without the cylinder display arcs are drawn at the first start and, after the loop, at
        // the last end; with it, at every start too.
        if (cylinder || first)
            QuarterArcs(walls, Elem_StartPoint(*g), q);
        lastEnd = Elem_EndPoint(*g);
        first = false;
    }
    QuarterArcs(walls, lastEnd, lastQ);
}

// ---- built profiles ----

CProfils_builded::CProfils_builded(CProfils_PSheet* record, int groupNumber) : CProfils_user(groupNumber)
{
    // The sheet must be set first, since BuildGeometry reads the page and the elements from it.
    m_Sheet = record;
    BuildGeometry();
}

COneUsinage* CProfils_builded::MakeMachining(CDefUsi* definition, int groupNumber, int order)
{
    // The machining works on the item's sheet and lists themselves, not on copies.
    return new CProfils_builded(m_Sheet, definition, groupNumber, order, geometry, walls, secondContour,
                                machinedGeometry, machinedSecondContour, sweptSection, draftAngles, draftTypes,
                                draftOverlaps, tabs);
}

CProfils_user* CProfils_builded::MakeItem(CProfils_PSheet* record, int groupNumber)
{
    // This constructor builds nothing: the item comes back with its record attached and its
    // contour still to be made.
    auto* item = new CProfils_builded(groupNumber);
    item->m_Sheet = record;
    return item;
}

void CProfils_builded::Rebuild(double a0, double x0, double y0, double z0, double d0)
{
    // A turning profile does not use the references: its geometry stays as built, and for the item
    // the display alone is made again.
    if (GetProfileMachType() != 1) {
        COneUsinage::Rebuild(a0, x0, y0, z0, d0);
        return;
    }
    if (IsGeometryItem())
        BuildTurnDisplay();
}

void CProfils_builded::BuildGeometry()
{
    // Consumes the sheet's elements: the lists receive duplicates, and the originals are deleted
    // once a contour has been made. The test for an empty geometry keeps a later call from
    // building twice.
    if (!IsGeometryItem() || !m_Sheet || m_Sheet->elements.IsEmpty() || !geometry || !geometry->IsEmpty())
        return;
    CGeomPage* page = GetPage();
    if (!page)
        return;
    CPtrList& source = m_Sheet->elements;
    m_Sheet->ownElements = 1;
    CActiveDocument* doc = GetActiveDocument();
    CReferentiel* current = doc ? doc->GetCurrentRef() : nullptr;
    if (page->machType == 1) {
        const bool cylinder = page->dispCyl != 0;
        bool kept = false, negative = false;
        CVector lastEnd, lastQ[3];
        for (POSITION pos = source.GetHeadPosition(); pos;) {
            const POSITION at = pos;
            auto* e = static_cast<CGraphicElem*>(source.GetNext(pos));
            CGeometrie* g = Geom(e);
            if (!g)
                continue;
            ResetAttributes(g);
            // The duplicate is turned and mirrored below, leaving the drawn element as it was.
            CGeometrie* dup = g->DuplicateFlat();
            if (!kept) {
                CVector mid;
                dup->GetPointAt(0.5, &mid);
                const CVector s = Elem_StartPoint(*dup), en = Elem_EndPoint(*dup);
                // Leading elements that lie on the X axis at their start, middle and end are
                // dropped and deleted. Once an element has been kept this is not tested again, so
                // later ones on the axis stay.
                if (std::fabs(s.y) < 1e-12 && std::fabs(mid.y) < 1e-12 && std::fabs(en.y) < 1e-12) {
                    delete dup;
                    source.RemoveAt(at);
                    delete e;
                    continue;
                }
                // The first kept element decides for the whole profile: if its three points lie
                // below the axis, every element is mirrored.
                negative = s.y < -1e-12 && mid.y < -1e-12 && en.y < -1e-12;
            }
            kept = true;
            // The drawn profile has X as its axis, while the copies below turn about Z, so the
            // axes are exchanged before copying. The mirror acts on the element already turned.
            dup->RotateAxes();
            if (negative)
                dup->MirrorX();
            dup->ChangeReferential(current);
            ResetAttributes(dup);
            geometry->AddTail(dup);
            std::vector<CGeometrie*> copies = QuarterCopies(dup, 2);
            CVector q[3];
            for (int k = 0; k < 3; ++k) {
                q[k] = Elem_StartPoint(*copies[k]);
                lastQ[k] = Elem_EndPoint(*copies[k]);
                secondContour->AddTail(copies[k]);
            }
            if (cylinder)
                QuarterArcs(walls, Elem_StartPoint(*dup), q);
            lastEnd = Elem_EndPoint(*dup);
        }
        if (!geometry->IsEmpty() && cylinder)
            QuarterArcs(walls, lastEnd, lastQ);
        // Possible now because geometry and secondContour hold objects of their own.
        m_Sheet->DeleteUserElements();
        // The message is a warning; the contour that was built is kept.
        if (!geometry->IsEmpty() && Chain_Is_Connected(nullptr, *geometry) != 1)
            AfxMessageBox(Text(IDS_NOT_CONTINUOUS, "Erreur le contour support doit être continu").GetString(), MB_OK);
        return;
    }
    const double X = page->x.GetValue(), Y = page->y.GetValue(), Z = page->z.GetValue();
    const double A = page->a.GetValue(), D = page->d.GetValue();
    CGrElemTree* L = geometry;
    CGrElemTree* U = secondContour;
    // A negative depth puts Z - D above Z, so the lists are exchanged and geometry receives the
    // copies at Z.
    if (std::fabs(D) > GEOM_TOL && D < 0.0)
        std::swap(L, U);
    const CMatrix44 M = Placement(A, X, Y);
    if (sweptSection)
        return;
    // Must be found before the loop, which needs it at the first element to decide on a starting
    // wall.
    const bool closed = ListClosed(source);
    const bool solid = page->machType == 2;
    bool first = true;
    CVector prevTop, prevBottom;
    for (POSITION pos = source.GetHeadPosition(); pos;) {
        CGeometrie* g = Geom(static_cast<CGraphicElem*>(source.GetNext(pos)));
        if (!g)
            continue;
        CGeometrie* copy = g->Duplicate();
        ResetAttributes(copy);
        // The contour is flattened to Z before it is placed; machine type 2 keeps the z of each
        // element.
        if (!solid)
            copy->SetZ(Z);
        copy->Transform(M);
        // Machine type 2 gets neither a second level nor walls.
        if (solid) {
            L->AddTail(copy);
            continue;
        }
        CGeometrie* bottom = copy->Duplicate();
        bottom->SetZ(Z - D);
        const CVector ts = Elem_StartPoint(*copy), bs = Elem_StartPoint(*bottom);
        // A starting wall is needed at the beginning of an open chain and after a gap. Elsewhere
        // the wall at the previous element's end already stands there.
        if ((first && !closed) || (!first && (ts.DistXY(prevTop) > GEOM_TOL || bs.DistXY(prevBottom) > GEOM_TOL)))
            AddWall(walls, ts, bs);
        prevTop = Elem_EndPoint(*copy);
        prevBottom = Elem_EndPoint(*bottom);
        AddWall(walls, prevTop, prevBottom);
        U->AddTail(copy);
        L->AddTail(bottom);
        first = false;
    }
    m_Sheet->DeleteUserElements();
    PrepareLists();
}

// ---- the built profile from a picked chain ----

int Profile_Create_From_Chain(CGrElemTree* chain, BYTE contourState, int machType, double a, double d, double x,
                              double y, double z)
{
    // Makes the profile, shows its dialog and, when confirmed, adds one machining per definition.
    // The chain is taken over: its elements move to the sheet and the list itself is deleted, so
    // the caller must not use it afterwards. The dialog's result is returned.
    COperationDocument* doc = GetOperationDocument();
    CActiveDocument* active = GetActiveDocument();
    auto* sheet = new CProfils_PSheet(nullptr, CString());
    CGeomPage* page = sheet->GetGeomPage();
    page->machType = machType;
    page->a.SetValue(a);
    page->d.SetValue(d);
    page->x.SetValue(x);
    page->y.SetValue(y);
    page->z.SetValue(z);
    sheet->contourState = contourState;
    sheet->ownElements = 1;
    if (chain) {
        while (!chain->IsEmpty())
            sheet->elements.AddTail(chain->RemoveHead());
        delete chain;
    }
    // The constructor builds the contour, so the page values and the elements must be in the sheet
    // by now. Without a document the group is 1.
    auto* profile = new CProfils_builded(sheet, doc ? doc->GetNewGroupNumber() : 1);
    CReferentiel* current = active ? active->GetCurrentRef() : nullptr;
    double A = 0, X = 0, Y = 0, Z = 0, D = 0;
    // The references are read before the frame is set and written back after it, so that the
    // change of frame does not alter the given values.
    profile->GetReferences(&A, &X, &Y, &Z, &D);
    profile->SetReferentiel(current, false);
    profile->SetReferences(A, X, Y, Z, D);
    profile->Rebuild(A, X, Y, Z, D);
    sheet->SetProfile(profile);
    // Added before the dialog opens, so that the document already knows the profile while it is
    // edited.
    if (doc)
        doc->AppendUsinage(profile);
    const int result = static_cast<int>(sheet->DoModal());
    // DoModal returns -1 when the dialog could not be created, which is undone like a cancel.
    if (result == IDCANCEL || result == -1) {
        // Taken out of the lists before it is deleted, so that the document holds no pointer to a
        // deleted profile.
        if (doc)
            doc->RemoveUsinage(profile);
        // No machining has taken the definitions yet, so they are deleted here one by one.
        CDefUsiList& defs = sheet->GetDefinitions();
        while (!defs.IsEmpty())
            delete defs.RemoveHead();
        delete profile;
        return result;
    }
    // Read again because the dialog may have changed them.
    profile->GetReferences(&A, &X, &Y, &Z, &D);
    profile->SetReferentiel(current, false);
    // An origin name that matches a frame replaces the current frame; otherwise the current one
    // stays.
    if (CReferentiel* named = Find_Referentiel_By_Name(page->originName))
        profile->SetReferentiel(named, false);
    profile->SetReferences(A, X, Y, Z, D);
    profile->Rebuild(A, X, Y, Z, D);
    if (doc)
        doc->ShowInSidePanel(profile);
    CToolListPage tools(CToolListPage::IDD_DOCUMENT);
    int order = 1;
    for (POSITION pos = sheet->GetDefinitions().GetHeadPosition(); pos;) {
        CDefUsi* def = sheet->GetDefinitions().GetNext(pos);
        // The definition gets its index in the document's tool list before the machining is made
        // from it.
        if (def->GetTool())
            def->tool_index = tools.FindOrAdd(def->GetTool());
        // Orders run 1, 2, 3 in the sequence of the definitions.
        COneUsinage* m = profile->NewMachining(def, order++);
        if (doc)
            doc->AddUsinage(m);
    }
    // Done once after the last machining is added, because the recomputation chains the positions
    // from one operation to the next; the views are repainted after it to show the new paths.
    if (doc) {
        doc->SetModifiedFlag(TRUE);
        doc->RecomputeToolpaths();
        doc->RepaintViews();
    }
    return result;
}
