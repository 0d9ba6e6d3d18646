// Contour construction: picked drawing elements become the contours of a new built profile.
// Copies of the picks are flattened or kept in space, cleaned, chained and handed to the
// document's profile builder, after a material-side pick for open, 3D and turning contours or
// an inside-point pick when the picks of a closed contour allow several. The completion of the
// material-side pick on an existing operation (29091) and the edit of the operation that owns
// a picked contour (30023, 30712) are here too. The routines register themselves with the
// geometry starters (ContourBuild_Register).
#pragma once

#include "base/wintypes.h"

class CGrElemTree;

// The open (argument 0), 3D (1) and turning (2) constructions.
bool BuildContoursDone(DWORD mode);
// After the material-side pick over the nested contours (the pick's object).
bool MaterialSideDone(DWORD unused);
// After the material-side pick of one operation (the pick's object).
bool OperationSideDone(DWORD unused);
// One closed contour (30100).
bool BuildContourByPointDone(DWORD unused);
// The point inside the contour to build; the pick's object is the element pool (owned).
bool InsidePointPickDone(DWORD unused);
bool SelectedContourDone(DWORD unused);

// Drops the elements that have a free end (an end touching no other element), again and
// again until every element left has both ends touched.
void Contour_Prune_Dangling(CGrElemTree& elems);

void ContourBuild_Register();
