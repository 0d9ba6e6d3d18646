// The height a link between two passes must keep to clear the other machinings of the
// document.
#pragma once

#include "geometry/Vector.h"

class CReferentiel;

// Raises height (never lowers it) to the top of whatever the straight XY link from A to B,
// widened to a band of halfWidth on each side, crosses among the document's operations, plus
// the clearance. A and B are in the frame of the calling operation. Disabled operations,
// machinings (their geometry items are tested), the geometry pool and auxiliary functions are
// passed over, and so is an operation of the caller's frame whose top lies below the height.
// A facet model (or an image relief) is crossed when its facets, seen from above, meet the
// band: the link then rises to the top of the model's box.
void Path_Link_Clearance(CVector A, CVector B, double& height, const CReferentiel* frame,
                         double clearance, double halfWidth);

// The time spent in Path_Link_Clearance since the program started, in seconds (benchmarks).
double Path_Link_Clearance_Seconds();
