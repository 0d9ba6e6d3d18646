// Chip breaking on a cutting move of a turning pass: the move cut into pieces, with a back-off
// along the pass and back (or a dwell) after each.
#pragma once

#include "geometry/GrElemTree.h"

class CGeometrie;

// Appends *pass to the path, broken by length (type 1, pieces of value) or by count (type 2,
// value breaks), or whole (any other type, or a value not above 0). retract: the back-off
// along the pass (none below 0.0005); pause: the dwell (kind 21, none below 0.0005).
// compensation: the cycle's mode (0 none): each back-off is then framed by two side swaps.
// The call takes the pass over; *pass holds the last element appended; returns the last
// cutting piece.
CGeometrie* Turn_Break_Chip(int breakType, CGrElemTree& path, int compensation, CGeometrie** pass, double value,
                            double retract, double pause);
