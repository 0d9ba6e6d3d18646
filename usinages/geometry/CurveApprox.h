// Curves turned into runs of segments and circular arcs within a tolerance: point runs,
// splines (Bezier segment by Bezier segment) and any element handed to path building.
#pragma once

#include "base/wintypes.h"
#include "geometry/Vector.h"

class CGeometrie;
class CGrElemTree;
class CSpline_type;

// Conversion modes of Spline_To_Elems.
enum : BYTE {
    SPLINE_TO_SEGMENTS = 0,       // segments between points sampled at the tolerance
    SPLINE_TO_SPLINE_PIECES = 1,  // arcs/segments, unconverted stretches as one spline piece
    SPLINE_TO_BEZIER_PIECES = 2,  // arcs/segments, each unconverted Bezier segment a piece
    SPLINE_TO_ARCS = 3,           // arcs and segments everywhere
};

// Fits segments and arcs to the n points (C heap; taken over and freed) and appends them to
// the tree in the order of the run. reserved is ignored.
void FitArcsToPoints(unsigned n, CVector* points, double tolerance, bool segmentsOnly, int reserved,
                     CGrElemTree* tree);
// Appends the spline's conversion to the tree; *count = the number of elements appended
// (not written when the spline has no curve).
void Spline_To_Elems(CSpline_type& spline, int* count, CGrElemTree* tree, double tolerance, BYTE mode);
// Hands the element (consumed: deleted or appended) to path building as path-ready elements;
// the number appended.
int Elem_To_Path_Elems(CGeometrie* element, CGrElemTree* tree);
