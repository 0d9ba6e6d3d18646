// Nearness of points to the elements of a source chain, for the gouge tests of offsets: each
// source element with a box that holds all of it, so that far elements are passed over
// without projecting onto them.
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

private:
    struct Elem {
        CGeometrie* elem;
        bool spline;
        bool boxed;
        CVector min, max;
    };
    void Add(CGeometrie* g);

    std::vector<Elem> m_Elems;
};
