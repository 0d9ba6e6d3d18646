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
// Separate parts of the material (an outer contour with its islands, apart from the others)
// are computed apart, on worker threads when the input is large, their chains appended in
// the order of the parts' first contours, whatever the threads. True when the diagram of at
// least one part was built; the chains of a part that could not be built (a part the repair
// cannot make valid) are missing and counted in Medial_Last_Times().failed. False, appending
// nothing, when no part could be built (nothing to build); nothing is thrown.
bool Compute_Medial_Chains(const std::vector<CContourSample>& contours, std::vector<CMedialChain>& chains);

// How the computations run, for tests and benchmarks (set before computing): the threads
// (0: up to the cores this process may use, the calling thread alone for small inputs; n: at
// most n, the calling thread among them) and whether separate parts are computed apart.
struct CMedialRun {
    int threads = 0;
    bool split = true;
};
void Medial_Set_Run(const CMedialRun& run);

// The last computation of the calling thread (benchmarks and tests): the time of each stage
// in milliseconds, added up over the parts, and the parts.
struct CMedialTimes {
    double split = 0.0;    // the division into parts
    double sites = 0.0;    // site set and repair
    double diagram = 0.0;  // the library's diagram
    double walk = 0.0;     // filters and walk
    double wall = 0.0;     // the whole computation, as the caller waits for it
    int parts = 0;         // parts computed apart (1: the contours together)
    int failed = 0;        // parts whose diagram could not be built
    int threads = 0;       // threads that computed the parts, the calling one included
};
const CMedialTimes& Medial_Last_Times();
