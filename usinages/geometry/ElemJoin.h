// Direction tests, the plane of picked elements, and functions over lists of elements.
// Joining at the nearest intersection is CGeometrie::NearestIntersection(XY).
#pragma once

#include "base/collections.h"
#include "base/wintypes.h"
#include "geometry/GrElemTree.h"
#include "geometry/Vector.h"

class CGeometrie;

typedef CTypedPtrList<CObList, CGrElemTree*> CGrElemTreeList;

// Segments: start directions agree; arcs: radii of one sign. 0 for different types.
BYTE Elem_IsSameDirection(CGeometrie& a, CGeometrie& b);
// Segments: start directions differ; arcs: sweeps that run opposite ways.
bool Elem_RunsOpposite(CGeometrie& a, CGeometrie& b);
// Plane of one element or of a segment and a second element; false when there is none.
bool Elem_GetPlane(CGeometrie* a, CGeometrie* b, CVector* origin, CVector* normal);

// Deletes the elements of every tree, then the trees; empties the list.
void DeleteListElems(CGrElemTreeList& list);
// Union of the elements' world boxes (starting at +/-999999999999).
void GetListBox(const CGraphicElemList& list, CVector* min, CVector* max);
// 2 when one of count elements from index first crosses the XY rectangle's border, else 1.
BYTE RunCrossesRect(const CGraphicElemList& list, int first, int count, const CVector& min,
                    const CVector& max);
// Box of the run and its orientation: 1 counter-clockwise, -1 clockwise, 0 for a run with a
// gap (the box then the union of the run's element boxes).
signed char GetListRunBox(const CGraphicElemList& list, int first, int count, CVector* min, CVector* max);
// The signed area (counter-clockwise positive) that a run of flat segments and arcs following
// each other within the tolerance encloses, exactly (arcs by their circular segments); false
// for a run with a gap or another kind of element.
bool GetListRunArea(const CGraphicElemList& list, int first, int count, double* area);
