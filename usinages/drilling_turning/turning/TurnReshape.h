// Reshaping of turning passes: angular limits of a finishing pass, closing an open pass along a
// boundary, cutting a groove pass into one-way runs, and joining groove finishing passes.
#pragma once

#include <vector>

#include "geometry/GrElemTree.h"
#include "geometry/Vector.h"

class CProfile;
class CStrategies;
class CTool;

// Keeps the elements whose inclination (0 axial .. pi/2 radial) lies in [minimum, maximum]
// (radians; arcs split where they reach a limit direction); blend arcs go with a removed
// neighbour and lengthen the kept one by their radius. Marks the profile open when it removed.
void Profile_Angular_Limits(CProfile& profile, double minimum, double maximum);

// Prolongs the first element backward (end 0) or the last forward (end 1) along its end
// direction to the nearest crossing with the boundary; unchanged without one.
void Turn_Extend_End(CProfile& pass, const CGraphicElemList& boundary, int end);
// Prolongs both ends of the open pass to the boundary (none: the pass's box widened by the
// distance) and closes it along the boundary, counter-clockwise.
void Turn_Extend_To_Boundary(CProfile& pass, double distance, const CProfile* boundary);

// Moves the elements of the profile into runs along which the axial direction (after a turn by
// -angle) does not reverse; an element along the turned Y starts a run of its own. The runs are
// appended to the list (the caller deletes them); the profile is left empty.
void Turn_Groove_Prepare(CProfile& profile, std::vector<CGrElemTree*>& runs, double angle);

// The technology of the groove finishing links, handed on to Turn_Link_Passes.
struct TurnGrooveLinks {
    const CStrategies* strategies = nullptr;
    const CTool* tool = nullptr;
    int side = 0;
    int compMode = 0;     // the cycle's CORRECTOR
    int compCode = 10;    // 9 or 10
    double corrector = 0;
    int vectorMode = 0;
    int vectorSwitch = 1;
    double feeds[3] = {0, 0, 0};  // rise, work, plunge
    CVector V;
};

// Joins the pass lists into one zigzag (forward, backward, ...), each connecting move replaced
// by a Turn_Link_Passes link (the compensation side exchanged after a backward pass). The pass
// lists are emptied and deleted.
void Turn_Groove_Finish(std::vector<CGrElemTree*>& passes, CGrElemTree& path, const TurnGrooveLinks& links);
