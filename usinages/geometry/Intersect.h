// Intersections of any two elements, written from index 0 of the shared intersection array
// (IntersectArray.h). Segments take part by their supporting lines and arcs by their circles
// where the pair routine says so; callers test the points with IsPointOn when they need them
// on the elements. The points stay valid until the next intersection call.
#pragma once

#include "geometry/Vector.h"

class CGraphicElem;

// Main dispatcher; *out = the shared array. 0 for pairs of types without a routine.
int Elem_Intersect(CGraphicElem& a, CGraphicElem& b, CVector** out);
// Second dispatcher: segments by the closest points of their lines in space, arcs through
// their spline forms.
int Elem_Intersect_Alt(CGraphicElem& a, CGraphicElem& b, CVector** out);
