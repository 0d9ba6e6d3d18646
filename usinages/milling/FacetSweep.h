// "Balayage Plans Paralleles": a facet model (or an image engraving's relief) machined by
// parallel passes along X in a frame turned about Z by the cycle's angle. At every sample of
// a pass the tool is dropped onto the facets under it; the heights are refined between
// samples, trimmed at the pass ends, offset by the depth allowance, and the passes linked.
#pragma once

#include <vector>

#include "geometry/GrElemTree.h"
#include "geometry/Vector.h"
#include "milling/FacetContact.h"

class CFacetGroup;
class CPathContext;
class CTool;
struct CApproachMoves;

// One sample: the tool tip position and the facet point it touches; both at FACET_NO_CONTACT
// height without contact.
struct CFacetSample {
    CVector position;
    CVector contact;
};

// Appends the passes and their links to path. approach: the opening's moves, which go above
// the first pass's start.
void Facet_Sweep_Path(CPathContext& context, CGrElemTree& path, const CApproachMoves* approach);

// Inserts into records the midpoints between the sample at previous and the sample current
// where the height there differs from the straight line between them by tolerance or more,
// recursively while the samples lie tolerance or more apart in X. The midpoints are dropped
// onto the current sample's candidates.
void Facet_Sweep_Refine(const CVector& previous, const CFacetSample& current,
                        std::vector<CFacetSample>& records, const std::vector<const CFacet*>& candidates,
                        const CFacetGroup& copy, const CTool& tool, FacetContactRoutine routine,
                        double tolerance);

// The number of drops (samples and refinement midpoints) of the last sweep.
long long Facet_Sweep_Last_Drops();
