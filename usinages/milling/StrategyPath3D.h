// The three-dimensional path strategies: "Suivi de trajectoire 3D" (the tool tip on the
// operation's chain in space, or beside it by a lateral offset) and "Contournage 3D" (beside
// it by the tool radius and the offset), with plunge and retract positions, leads, and one
// repetition of the chain per Z level.
#pragma once

#include "contours/Profile.h"
#include "geometry/GrElemTree.h"
#include "geometry/Vector.h"

class CPathContext;
struct CApproachMoves;

// Moves the elements of every profile of the list, in order, to the end of the target (list
// and index), deletes the profiles and empties the list.
void Profiles_To_Tree(CProfileList& profiles, CGrElemTree& target);

// The point beside the first (plunge) or last (retract) element of the chain: the point at
// the shift a before the start or after the end along the element's support (a spline
// lengthened by the shift unless surfaceForm), moved sideways by x: to the left of travel
// for a positive sign s, the right for a negative one, towards the other side with
// surfaceForm. The tangent is the neighbouring element's when the point falls on the far end
// of the element.
CVector Path_Perpendicular_Position(CGrElemTree& chain, bool plunge, double a, double x,
                                    int s, bool surfaceForm);

// Cuts the operation's machined chain, level after level, into the path list. approach: the
// moves of the path's opening, which go above the first point (none: the opening is left as
// it is); position: where the opening left the tool. A lateral offset that consumes the whole
// chain writes nothing.
void Strategy_Path_3D(CPathContext& context, CGrElemTree& path, CVector position,
                      const CApproachMoves* approach);
