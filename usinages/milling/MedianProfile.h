// "Profil median": the medial axis of the region bounded by closed chains turned into plain
// geometry (polylines and segments midway between the walls), for the drawing and picking
// commands.
#pragma once

#include "geometry/ElemJoin.h"
#include "milling/MedialAxis.h"

// Appends to result one new element tree per medial chain of the region bounded by the chains
// (closed chains of geometric elements; the region is what lies inside an odd number of
// them), its polylines and segments all at the middle of the chains' top heights. A chain's
// first element is dropped when it starts on the boundary, and its last when it ends there.
// tolerance: the chord tolerance of the sampling (the callers pass 0.001 times the diagonal
// of the chains' box), divided by 25.4 when the drawing unit is the inch, at least 0.0005.
// The caller owns the trees and their elements. A region whose diagram cannot be built adds
// nothing.
void Compute_Median_Profile(const CGrElemTreeList& chains, CGrElemTreeList& result, double tolerance);

// Appends to work the elements of one medial chain, each point's clearance as its Z: a
// polyline per point list of more than two points (simplified, none when shorter than
// 0.0005), a segment per list of two points at least 0.0005 apart. Then the first element goes
// when it starts on the boundary (clearance 0) and the last when it ends there; the elements
// between keep their ends on the boundary.
void Median_Chain_Elements(const CMedialChain& chain, CGrElemTree& work);
