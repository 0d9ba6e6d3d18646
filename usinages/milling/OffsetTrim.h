// Clean offsets of one chain: the raw offset of Chain_Offset cleared of the elements that
// come nearer the source than their distance (they would gouge it) and chained into
// profiles.
#pragma once

#include "contours/Profile.h"
#include "geometry/GrElemTree.h"

class CDoubleArray;

// Deletes from raw every element that gouges the source chain: its start, middle or end
// point lies nearer some source element than its distance (distances[i] for the i-th
// element of raw, counting every element) by more than the tolerance, 0.02 for joining
// segments (mark 1), 0.0015 x |distance| next to a spline, 0.0005 otherwise. An empty
// source leaves raw alone.
void Offset_Remove_Gouging(const CGraphicElemList& source, const CDoubleArray& distances,
                           CGrElemTree& raw);
