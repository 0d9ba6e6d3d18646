// The descents of hole milling: a zigzag ramp, a helix (with or without lead arcs) or a
// vertical move, appended as path elements.
#pragma once

#include "geometry/GrElemTree.h"
#include "geometry/Vector.h"

// The entry into a hole from S down to Ze: mode 1 a zigzag ramp of width W in the direction
// beta, modes 2 and 3 a helix of diameter |W| (the sign of W its turning sense) starting
// towards beta, mode 2 with a lead-in and a lead-out arc; any other mode, W of nothing, an
// angle of 90 or of nothing a vertical move. Angles in degrees. end receives where the tool
// ends.
void Hole_Entry_Moves(CGrElemTree& list, CVector* end, int mode, CVector S, double W, double alpha,
                      double beta, double Ze, double plungeFeed, double approachFeed);
// A helix of diameter |W| about C from S down to Ze (mode 1), alternately to the opposite
// point and back; any other mode a vertical move. end receives where the tool ends.
void Hole_Helix_Moves(CGrElemTree& list, CVector* end, int mode, CVector S, CVector C, double Ze, double W,
                      double alpha, double feed);
