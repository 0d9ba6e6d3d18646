/*
 * Winds flat drawing elements round a cylinder by turning a point's distance from the axis into an
 * angle and its height in Y into a radius. Wrap_Setup must fill the axis first, because Wrap_Point
 * reads the radius, offset and angle factor from it. Wrap_Elements does so once per call, then
 * hands its elements to Wrap_Element, which maps end points or vertices through Wrap_Point. A
 * cleared element pointer tells the list loop that the old object is gone and the result must take
 * its place.
 */
#include "milling/RadialWrap.h"

#include <cmath>
#include <cstdlib>

#include "geometry/ElemDistance.h"
#include "geometry/Matrix44.h"
#include "geometry/Polyline_type.h"

namespace {

constexpr BYTE SEGMENT = 2, ARC = 3, POLYLINE = 4, SPLINE = 8;

}  // namespace

void Wrap_Setup(CWrapAxis& axis, const CVector& A, const CVector& direction, double D, double o)
{
    axis.SetStartPoint(A.x, A.y, A.z);
    axis.SetEndPoint(A.x + direction.x, A.y + direction.y, A.z + direction.z);
    axis.radius = D / 2.0;
    axis.circumference = M_PI * D;
    // Reduces to 2 / D, so D must not be zero: with D = 20 a flat distance of 5 pi turns by pi /
    // 2.
    axis.anglePerUnit = 2.0 * M_PI / (M_PI * D);
    axis.offset = o;
    axis.diameter = D;
}

void Wrap_Point(const CVector& p, const CWrapAxis& axis, CVector* out)
{
    CWrapAxis& a = const_cast<CWrapAxis&>(axis);
    const CVector A = Elem_StartPoint(a), B = Elem_EndPoint(a);
    CVector u(0, 0, 0);
    a.GetStartDirection(u.x, u.y, u.z);
    u = u * -1.0;
    CVector F(0, 0, 0);
    a.ProjectPoint2(&p, &F);
    // Y is left out of the distance because it counts as height and goes into rho below.
    double s = std::sqrt((p.x - F.x) * (p.x - F.x) + (p.z - F.z) * (p.z - F.z));
    // The cross product in XZ tells the two sides of the axis apart, so they wind in opposite
    // senses; for an axis along +Z, points with larger X get a negative s.
    if ((B.z - A.z) * (p.x - A.x) - (B.x - A.x) * (p.z - A.z) > 0.0)
        s = -s;
    // With D = 20, offset 0 and p.y = 5 the point lands at radius 15.
    const double rho = axis.radius + p.y - axis.offset;
    CVector Q(F.x + rho, F.y, F.z);
    const double theta = s * axis.anglePerUnit + M_PI / 2.0;
    CMatrix44 M;
    M.SetRotationAxis(u.x, u.y, u.z, theta);
    Q.Transform(M);
    *out = Q;
}

void Wrap_Element(CGeometrie*& element, CWrapAxis& axis, CGeometrie** result, bool permute)
{
    if (result)
        *result = nullptr;
    if (!element)
        return;
    CGeometrie* e = element;
    const BYTE type = e->GetType();
    if (type != SEGMENT && type != ARC && type != POLYLINE && type != SPLINE)
        return;
    if (permute)
        e->RotateAxes();
    CPolyline_type* poly = nullptr;
    if (type == SEGMENT) {
        // Both ends of a segment parallel to the axis get the same angle, so it stays straight and
        // moving its ends is enough.
        if (Elem_IsOffsetOf(*e, axis, 999999999999.0, nullptr)) {
            CVector a = Elem_StartPoint(*e), b = Elem_EndPoint(*e);
            Wrap_Point(a, axis, &a);
            Wrap_Point(b, axis, &b);
            e->SetStartPoint(a.x, a.y, a.z);
            e->SetEndPoint(b.x, b.y, b.z);
            if (result)
                *result = e;
            return;
        }
        // Across an axis that has an XY component: the polyline of its points at 0.001.
        const double length = e->GetLength();
        // A length of 5 gives 5001 points; beyond 9.999 the cap of 10000 applies and the spacing
        // grows with the length.
        const int n = std::max(2, static_cast<int>(std::ceil(length / 0.001)) + 1);
        CVector* points = nullptr;
        e->GetPoints(std::min(n, 10000), &points);
        poly = new CPolyline_type(static_cast<UINT>(std::min(n, 10000)), points);
        std::free(points);
        delete e;
        // From here the new polyline can be reached only through result, so a caller has to pass
        // one.
        element = nullptr;
    } else if (type == ARC || type == SPLINE) {
        // An arc counts no points at a chord tolerance of 0: its two ends.
        int n = type == ARC ? 0 : e->CountPoints(0.0);
        if (n <= 0)
            n = 2;
        CVector* points = nullptr;
        e->GetPoints(n, &points);
        poly = new CPolyline_type(static_cast<UINT>(n), points);
        std::free(points);
        delete e;
        element = nullptr;
    } else {
        poly = static_cast<CPolyline_type*>(e);
    }
    // Only vertices are moved; the edges between them stay straight, so the curve is followed only
    // as closely as the vertices are spaced.
    for (UINT i = 0; i < poly->GetCount(); ++i) {
        CVector p = poly->GetPoint(i);
        Wrap_Point(p, axis, &p);
        poly->SetPoint(i, p);
    }
    if (result)
        *result = poly;
}

void Wrap_Elements(CGrElemTree& list, const CVector& axisPoint, const CVector& axisDirection, double D,
                   double o, bool permute)
{
    CWrapAxis axis;
    Wrap_Setup(axis, axisPoint, axisDirection, D, o);
    for (POSITION pos = list.GetHeadPosition(); pos;) {
        POSITION here = pos;
        CGraphicElem* g = list.GetNext(pos);
        if (!g->IsContourElement())
            continue;
        CGeometrie* e = static_cast<CGeometrie*>(g);
        const BYTE type = e->GetType();
        if (type != SEGMENT && type != ARC && type != POLYLINE && type != SPLINE)
            continue;
        // The old element's index entry goes before it is deleted (a new element could take
        // its address and lose its own entry instead).
        list.CElemRTree::RemoveElem(g);
        CGeometrie* result = nullptr;
        Wrap_Element(e, axis, &result, permute);
        // Still set means changed in place: the same object is indexed again at its new position.
        if (e) {
            list.IndexElem(e);
            continue;
        }
        // The new element takes the old one's place, before the position after it; after
        // the last one that is the head of the list.
        list.CGraphicElemList::RemoveAt(here);
        // pos was advanced before the removal, so it is still valid and the loop does not wrap the
        // new element a second time.
        if (pos)
            list.CGraphicElemList::InsertBefore(pos, result);
        else
            list.CGraphicElemList::AddHead(result);
        list.IndexElem(result);
    }
}
