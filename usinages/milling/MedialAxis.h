// The medial axis of a region bounded by closed contours (the material: inside an odd number
// of them), on Boost.Polygon's Voronoi diagram of segments: the contours centred on their box
// and scaled onto the library's integer grid, repaired so that segments meet only at their
// ends, the diagram's edges kept inside the material, without the edges of a segment to its
// own end and the branches that run into the contour between nearly parallel segments, and
// walked into chains of points that carry their clearance (distance to the contours).
#pragma once

#include <vector>

#include "geometry/Vector.h"

// One contour: its points in order (X and Y), the closing point not repeated.
typedef std::vector<CVector> CContourSample;

struct CMedialPoint {
    double x, y;
    double r;  // clearance: the radius of the largest disc centred here inside the material
};
// The points along one edge of the axis, in walking order.
typedef std::vector<CMedialPoint> CMedialPointList;
// The edges visited in one run of the walk, in order.
typedef std::vector<CMedialPointList> CMedialChain;

// The centring and scaling of the contours.
struct CMedialSiteSet {
    double cx = 0.0, cy = 0.0;  // centre of the box
    double far = 0.0;           // half the box diagonal plus 1: every centred point lies within
    double scale = 1.0;         // grid units per unit of length
    int points = 0;             // points of all contours
};

// Points per edge of the walk.
constexpr int MEDIAL_POINTS_PER_EDGE = 20;

// The centre, far radius and scale of the contours.
CMedialSiteSet Medial_Site_Set(const std::vector<CContourSample>& contours);

// Appends the medial chains of the region to chains (positions in the contours' frame).
// False, appending nothing, when the diagram could not be built from the contours (nothing
// to build, or a region the repair cannot make valid); nothing is thrown.
bool Compute_Medial_Chains(const std::vector<CContourSample>& contours, std::vector<CMedialChain>& chains);

// The time of each stage of the last computation, in milliseconds (benchmarks).
struct CMedialTimes {
    double sites = 0.0;    // site set and repair
    double diagram = 0.0;  // the library's diagram
    double walk = 0.0;     // filters and walk
};
const CMedialTimes& Medial_Last_Times();
