// The link of a turning path from the end of one pass to the start of the next: an optional
// clearance move off the material, the retract to a safe level, the traverse at that level and
// the move onto the next pass, with their feed, compensation, coolant and vector records.
#pragma once

#include "geometry/GrElemTree.h"
#include "geometry/Vector.h"

class CStrategies;
class CTool;

// feeds: retract-up, working, plunge, rapid. Sides 1 and 2 take -y as the way off the
// material. limit (or none) bounds the safe level; extra: the vector record's vector, the
// reference level of altitude type 1, a traverse feed in place of the default (-1 none).
void Turn_Link_Passes(const double feeds[4], CGrElemTree& path, const CStrategies& strategies, const CTool& tool,
                      int side, int compensation, int vectorRecordOn, int compValue, int compKind, int vectorSwitch,
                      const double* limit, CVector from, CVector to, const double extra[5]);
