// Nearness of points to the elements of a source chain, for the gouge tests of offsets: each
// source element with a box that holds all of it, sorted into a plan-view grid, so that only
// the elements near the points are projected onto.
#pragma once

#include <vector>

#include "geometry/Geometrie.h"
#include "geometry/GrElemTree.h"

class CSourceReach {
public:
    explicit CSourceReach(const CGraphicElemList& source);
    explicit CSourceReach(const std::vector<CGeometrie*>& source);

    bool IsEmpty() const { return m_Elems.empty(); }
    // True when some source element comes nearer than distance - tolerance to the nearest of
    // the points (3D, clamped projections); the tolerance is joinTolerance when that is not
    // negative, else splineFactor x distance next to a spline and 0.0005 next to others.
    bool Reaches(const CVector* points, int count, double distance, double joinTolerance,
                 double splineFactor) const;
    // The same for every point of a segment or an arc (its nearest distance to each source
    // segment or arc, the points for other source elements); other elements test the points.
    bool ReachesAlong(CGeometrie& e, const CVector* points, int count, double distance,
                      double joinTolerance, double splineFactor) const;

    // True when the whole segment or flat arc e lies nearer than distance - tolerance to one
    // source segment (tolerance as for Reaches); false when that is not shown (any other
    // element). Its points' distances to a segment change convexly along the hull of e, so
    // the hull's corners tell.
    bool WhollyNearer(CGeometrie& e, double distance, double joinTolerance) const;

private:
    struct Elem {
        CGeometrie* elem;
        // The element's type, and a segment's ends: read without going to the element.
        BYTE type;
        bool spline;
        bool boxed;
        CVector min, max;
        CVector a, b;
    };
    void Add(CGeometrie* g);
    // True when test holds for a source element that may lie within d of the box.
    template <class Test>
    bool AnyNear(const CVector& pmin, const CVector& pmax, double d, Test&& test) const;
    // Sorts the boxed elements into the grid cells their boxes cover.
    void BuildGrid();
    bool ElemReaches(const Elem& s, const CVector* points, int count, const CVector& pmin,
                     const CVector& pmax, double d, double joinTolerance,
                     double splineFactor) const;

    std::vector<Elem> m_Elems;
    // Elements without a box, tried for every query.
    std::vector<int> m_Unboxed;
    // Grid over the boxed elements' extent in XY: cell c = j * m_Nx + i lists the elements
    // whose box covers it, m_CellItems[m_CellStart[c]] up to m_CellItems[m_CellStart[c + 1]].
    CVector m_GridMin{0, 0, 0};
    double m_Cell = 1.0;
    int m_Nx = 0, m_Ny = 0;
    std::vector<int> m_CellStart;
    std::vector<int> m_CellItems;
    mutable std::vector<unsigned> m_Seen;
    mutable unsigned m_Stamp = 0;
    // The source segment that held last in WhollyNearer, or -1.
    mutable int m_Hint = -1;
};
