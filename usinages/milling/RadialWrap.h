// Radial wrapping: flat drawing elements wound onto a cylinder about an axis.
#pragma once

#include "geometry/GrElemTree.h"
#include "geometry/Segment_type.h"

// The wrap axis of one call: the segment from the axis point A to A + direction, and the
// values derived from the diameter.
class CWrapAxis : public CSegment_type {
public:
    double radius = 0.0;         // D / 2
    double circumference = 0.0;  // pi D
    double anglePerUnit = 0.0;   // 2 pi / (pi D), radians per drawing unit
    double offset = 0.0;         // radial offset
    double diameter = 0.0;
};

void Wrap_Setup(CWrapAxis& axis, const CVector& A, const CVector& direction, double D, double o);
// The point wound about the axis (out may be the point itself).
void Wrap_Point(const CVector& p, const CWrapAxis& axis, CVector* out);
// Wraps one element: a segment along the axis in place, an arc or a spline replaced by the
// polyline through its wrapped points (element deleted and cleared, result the new one), a
// polyline vertex by vertex; other types unchanged (no result).
void Wrap_Element(CGeometrie*& element, CWrapAxis& axis, CGeometrie** result, bool permute);
// Wraps every segment, arc, polyline and spline of the list on the cylinder of diameter D
// about the axis through the point along the direction, the index kept in step.
void Wrap_Elements(CGrElemTree& list, const CVector& axisPoint, const CVector& axisDirection, double D,
                   double o, bool permute);
