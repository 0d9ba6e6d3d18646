// Helpers of the offset tests: building polygon and arc chains, and measuring chains
// (signed area, connection, distance of points to a chain).
#pragma once

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <vector>

#include "geometry/Arc_type.h"
#include "geometry/DoubleArray.h"
#include "geometry/GrElemTree.h"
#include "geometry/IntersectArray.h"
#include "geometry/Segment_type.h"

// An element tree that deletes its elements with itself.
class OwnedTree : public CGrElemTree {
public:
    ~OwnedTree() override { DeleteAll(); }
};

// Allocates the shared intersection array for the lifetime of a test.
struct IntersectionsScope {
    IntersectionsScope() { AllocIntersections(); }
    ~IntersectionsScope() { FreeIntersections(); }
};

inline CGeometrie* GeomAt(const CGraphicElemList& list, int i)
{
    POSITION pos = list.FindIndex(i);
    return pos ? dynamic_cast<CGeometrie*>(list.GetAt(pos)) : nullptr;
}

inline std::vector<CGeometrie*> GeomElems(const CGraphicElemList& list)
{
    std::vector<CGeometrie*> v;
    for (POSITION pos = list.GetHeadPosition(); pos;)
        v.push_back(dynamic_cast<CGeometrie*>(list.GetNext(pos)));
    return v;
}

// Segments from each point to the next (and back to the first when closed).
inline void AddPolygon(CGrElemTree& tree, const std::vector<CVector>& points, bool closed)
{
    const size_t n = points.size();
    for (size_t i = 0; i + 1 < n; ++i)
        tree.AddTail(new CSegment_type(points[i], points[i + 1]));
    if (closed && n > 2)
        tree.AddTail(new CSegment_type(points[n - 1], points[0]));
}

// The square of side a from (x, y), counter-clockwise or clockwise seen from +Z.
inline std::vector<CVector> SquarePoints(double x, double y, double a, bool ccw)
{
    std::vector<CVector> p = {CVector(x, y, 0), CVector(x + a, y, 0), CVector(x + a, y + a, 0),
                              CVector(x, y + a, 0)};
    if (!ccw)
        p = {p[0], p[3], p[2], p[1]};
    return p;
}

// The arc about c of radius r from angle a0 to angle a1 (radians), counter-clockwise for
// direction 1 and clockwise for -1, at c's height.
inline CArc_type* NewArc(const CVector& c, double r, double a0, double a1, int direction)
{
    const CVector s(c.x + r * std::cos(a0), c.y + r * std::sin(a0), c.z);
    const CVector e(c.x + r * std::cos(a1), c.y + r * std::sin(a1), c.z);
    return new CArc_type(s, e, static_cast<signed char>(direction), c);
}

inline CDoubleArray DistanceArray(std::initializer_list<double> values)
{
    CDoubleArray a;
    for (double v : values)
        a.Add(v);
    return a;
}

inline CDoubleArray DistanceArray(int n, double value)
{
    CDoubleArray a;
    for (int i = 0; i < n; ++i)
        a.Add(value);
    return a;
}

// Sense of an arc seen from +Z: 1 counter-clockwise, -1 clockwise (from its start, middle and
// end points).
inline int ArcSenseXY(CArc_type& arc)
{
    CVector m(0, 0, 0);
    arc.GetMiddlePoint(m.x, m.y, m.z);
    const CVector s = arc.GetStart(), e = arc.GetEnd();
    const double c = (m.x - s.x) * (e.y - m.y) - (m.y - s.y) * (e.x - m.x);
    return c > 0.0 ? 1 : -1;
}

// Signed area enclosed by a closed chain in XY, positive counter-clockwise: the shoelace sum
// of the element chords plus, for every arc, the circular segment between arc and chord.
// Other elements count by their chord.
inline double ChainSignedArea(const CGraphicElemList& chain)
{
    double area = 0.0;
    const std::vector<CGeometrie*> elems = GeomElems(chain);
    const CVector o = elems.empty() || !elems.front() ? CVector(0, 0, 0) : Elem_StartPoint(*elems.front());
    for (CGeometrie* e : elems) {
        if (!e)
            continue;
        CArc_type* arc = e->GetType() == 3 ? static_cast<CArc_type*>(e) : nullptr;
        if (arc && arc->IsFullCircle()) {
            const double r = arc->GetRadius();
            area += M_PI * r * r * ArcSenseXY(*arc);
            continue;
        }
        // About the first start: a gap between two elements then adds its own small
        // triangle, not one reaching to the origin.
        const CVector s = Elem_StartPoint(*e) - o, t = Elem_EndPoint(*e) - o;
        area += 0.5 * (s.x * t.y - t.x * s.y);
        if (arc) {
            const double r = arc->GetRadius(), phi = arc->GetSweepAngle();
            area += 0.5 * r * r * (phi - std::sin(phi)) * ArcSenseXY(*arc);
        }
    }
    return area;
}

// Every element starts where the previous one ends (and the first where the last ends when
// closed), within tol in space.
inline bool ChainIsConnected(const CGraphicElemList& chain, bool closed, double tol)
{
    const std::vector<CGeometrie*> v = GeomElems(chain);
    for (size_t i = 1; i < v.size(); ++i)
        if (Elem_EndPoint(*v[i - 1]).Dist(Elem_StartPoint(*v[i])) > tol)
            return false;
    if (closed && !v.empty() && Elem_EndPoint(*v.back()).Dist(Elem_StartPoint(*v.front())) > tol)
        return false;
    return true;
}

// Distance from p to the nearest point of the chain's elements.
inline double DistanceToChain(const CVector& p, const CGraphicElemList& chain)
{
    double best = 1e300;
    for (CGeometrie* e : GeomElems(chain)) {
        CVector q(0, 0, 0);
        e->NearestPoint(&p, &q);
        best = std::min(best, p.Dist(q));
    }
    return best;
}

// Counts the elements of a type code.
inline int CountType(const CGraphicElemList& chain, BYTE type)
{
    int n = 0;
    for (CGeometrie* e : GeomElems(chain))
        n += e && e->GetType() == type ? 1 : 0;
    return n;
}
