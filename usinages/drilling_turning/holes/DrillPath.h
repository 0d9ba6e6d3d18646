// The pieces of the drilling tool path that the hole operation assembles: the moves of the
// phases at one hole and the subprogram numbering of the holes.
#pragma once

#include <vector>

#include "geometry/GrElemTree.h"
#include "geometry/Matrix44.h"
#include "geometry/Vector.h"

class CCycles_percages;
class CPosition;
class CTool;

// What the phase moves of one hole read and leave for the next one.
struct DrillMovesState {
    CVector hole;              // the hole top in the frame of the moves
    CVector current;           // in: above the hole at its rapid approach; out: where it ends
    double spindle = 0;        // the current spindle speed
    bool spindleSet = true;    // false after a tapping reversal or an oriented stop
    int machineType = 0;       // the document's machine type (2 lathe)
    double approach = 0;       // the cycle's approach distance
    int approachType = 0;      // 0 relative to the hole top, 1 absolute height
};

// Appends the moves and records of every phase of a drilling cycle (types 0 to 8) at one
// hole; `placed` gives the hole's diameter and depth to the formulas.
void Drill_Phase_Moves(CGrElemTree& list, const CCycles_percages& cycle, const CTool& tool, DrillMovesState& state,
                       const CPosition& placed);

// World to the frame of a radial hole at the placed point: p -> (p.z, p.x uy - p.y ux,
// p.x ux + p.y uy), u the unit vector of the hole's X and Y; the radial direction becomes the
// frame's Z axis.
CMatrix44 Radial_Hole_Frame(const CVector& hole);

// The subprogram of each hole (numbers) and whether it opens it (else it calls it); the
// number of subprograms. With `variable` on and "$diam" or "$depth" in the phases, holes
// of one diameter and depth (0.0005) share one subprogram.
int Drill_Subprogram_Numbers(const CCycles_percages& cycle, const std::vector<CPosition>& holes, int variable,
                             std::vector<int>& numbers, std::vector<bool>& opens);
