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

class CProfile;

// A link from A to B that neither crosses nor grazes the machined profile nor crosses the other
// operations: the first of twelve shapes (direct, one or two corners, detours over the box of
// the operations) whose every move passes, in up to three sweeps; then a detour at a level
// beyond the profile's box widened by twice the tool diameter, tested the same way. Rapid
// moves, then the approach piece at the approach feed (feeds: restored after, -, approach as
// feeds[1] and feeds[2]). Sides and directions as the cycle's; V the vector record's vector.
// False, with nothing appended, when no link passes.
bool Turn_Safe_Link(CGrElemTree& path, const double feeds[3], const CStrategies& strategies, const CTool& tool,
                    int side, int direction, CProfile& profile, int compensation, int vectorMode, int compValue,
                    int compCode, int vectorSwitch, CVector A, CVector B, CVector V);
