// The sketch's entities as elements of the geometry engine (millimetres), and the two edits
// made with it: the fillet between two entities and the join of two entities at their
// intersection. These stand above both the sketch model and the geometry core (library
// quillo_geometry), so that the main program, which links the model, does not link them.
#pragma once

#include "Quillo/sketch.h"

class CGeometrie;

// The sketcher's geometry: the sketcher's build of the core and the shared intersection
// array. The program calls it once at start-up (tests too); SketchGeometryExit at exit.
void SketchGeometryInit();
void SketchGeometryExit();

// A new element (owned by the caller) from the entity's current values: POINT, SEGMENT,
// ARC (point 0 to point 1 about point 2, clockwise) and CIRCLE (a full circle). For other
// kinds, or an absent entity, *element is left as it was.
void SketchEntityToElem(hEntity id, CGeometrie** element);
// A new entity from a point, segment, arc or full circle; *id 0 when nothing was made.
void ElemToSketchEntity(CGeometrie* element, hEntity* id);

// Rounds the corner of A (near P1) and B (near P2), SEGMENT or ARC, with the ARC entity
// arcId that the caller made; points in micrometres. When no fillet can be made, arcId is
// deleted, A, B and their constraints stay, and a message says so. Returns 1.
int SketchFillet(hEntity a, hEntity b, double p1x, double p1y, double p2x, double p2y, hEntity arcId);
// Cuts or extends A and B (SEGMENT or ARC) to meet at the intersection nearest to pick A,
// each keeping the side of its pick, and ties the moved ends by a coincidence. Returns 1.
int SketchJoinAtIntersection(hEntity a, hEntity b, double pickAx, double pickAy, double pickBx, double pickBy);

// The messages of the two edits.
extern const char* const kJoinNoIntersection;
extern const char* const kJoinZeroLength;
extern const char* const kFilletImpossible;
