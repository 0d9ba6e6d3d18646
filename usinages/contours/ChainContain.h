// Questions asked of whole chains: point containment, intersections with an element, touching
// chains, distances; splitting chains where their elements cross; removing the elements that
// come too near other chains. Tolerances are 0.0005 unless said otherwise.
#pragma once

#include "base/collections.h"
#include "geometry/Chains.h"
#include "geometry/GrElemTree.h"
#include "geometry/VectorList.h"

class CDoubleArray;
class CGeometrie;
class CProfile;
class CSegment_type;

// Positions of list elements, each a new cell that the caller frees (DeletePtrList).
typedef CTypedPtrList<CPtrList, POSITION*> CPositionList;

// The point lies inside the closed run [first, first + count) in XY, or on it (a ray test
// towards +X; a vertex where the contour crosses the ray counts once, one where it touches and
// turns back not at all).
bool Chain_Run_Contains_Point(const CGraphicElemList& list, int first, int count,
                              const CVector& point);
// The same over the whole list.
bool Chain_Contains_Point(const CGraphicElemList& list, const CVector& point);

// Flag bits of Chain_Intersect_Elem.
enum {
    CHAIN_HIT_ON_CHAIN = 1,   // the hit must lie on the chain element
    CHAIN_HIT_ON_ELEM = 2,    // the hit must lie on the given element
    CHAIN_HIT_NOT_ENDS = 4,   // no hit at the chain's first start or its last end
    CHAIN_HIT_NOT_ELEM_ENDS = 8,  // no hit at an end of the given element
    CHAIN_HIT_HIGHEST = 16,   // collect, keeping only the highest point
    CHAIN_HIT_ALL = 32,       // collect every point
};
// Crossings of the element with the contour elements of the chain, in chain order; false at
// once for a missing chain. Without a collect bit the first accepted hit ends the call. The
// points (new vectors) and the positions of the chain elements hit (new cells) are appended
// to the lists when given; the caller frees both. The plain form works in XY, the Alt form in
// space.
bool Chain_Intersect_Elem(int flags, CGeometrie& elem, const CGraphicElemList* chain,
                          CVectorList* points, CPositionList* positions);
bool Chain_Intersect_Elem_Alt(int flags, CGeometrie& elem, const CGraphicElemList* chain,
                              CVectorList* points, CPositionList* positions);

// Removes and deletes elements with mark 2 and elements shorter than 0.0005, then splits
// every two elements where they cross (not where they only meet at their ends); the second
// parts are inserted behind the elements they come from.
void Chain_Split_Crossings(CGrElemTree& elems);
// The same with a split tolerance of 5e-7; the values (one per element, optional) follow the
// removals and insertions; an element crossing one of mark 1 takes mark 1 in both pieces.
void Chain_Split_Crossings_With_Values(CGrElemTree& elems, CDoubleArray* values);

// An element of A meets an element of B in XY; false at once when the profiles' boxes are
// disjoint. Chains_Touch has no box test.
bool Profiles_Touch(CProfile& a, CProfile& b);
bool Chains_Touch(const CGraphicElemList& a, const CGraphicElemList& b);

// Smallest element distance between the element and count list elements from the first
// index (999999999999 for none); pair (two points) and pos receive the nearest pair and the
// position of that list element.
double Chain_Min_Distance(int count, CVector* pair, const CGraphicElemList& list,
                          CGraphicElem& elem, int first, POSITION* pos);
// Of the list elements on the segment's support (Elem_IsEqual with the tolerance), the one
// nearest to the segment (the first of equal distances); false when there is none.
bool Chain_Nearest_Parallel(const CGraphicElemList& list, CGraphicElem** out,
                            CSegment_type& segment, double tolerance);
// Removes and deletes the list elements shorter than 0.0005 and those nearer than the
// distance to one of the reference chains (within 0.0005, or 0.0015 x distance for a spline,
// of the distance is not nearer).
void Chain_Remove_Near(CGraphicElemList& list, double distance, const CGrElemTreeList& references);
