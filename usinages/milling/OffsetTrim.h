// Clean offsets of one chain: the raw offset of Chain_Offset cleared of the elements that
// come nearer the source than their distance (they would gouge it) and chained into
// profiles.
#pragma once

#include "contours/Profile.h"
#include "geometry/GrElemTree.h"

class CDoubleArray;

// Deletes from raw every element that gouges the source chain: some point of it (of a
// segment or an arc anywhere along it, of other elements the start, middle or end point)
// lies nearer some source element than its distance (distances[i] for the i-th
// element of raw, counting every element) by more than the tolerance, 0.02 for joining
// segments (mark 1), 0.0015 x |distance| next to a spline, 0.0005 otherwise. An empty
// source leaves raw alone.
void Offset_Remove_Gouging(const CGraphicElemList& source, const CDoubleArray& distances,
                           CGrElemTree& raw);

// Clears a raw offset that the caller built (one distance per element of raw, as Chain_Offset
// leaves them) and chains it into profiles appended to result: degenerate elements go
// (their distances with them), then the gouging ones; the rest is chained with pass number 0,
// the parent index, open runs kept when open is set, the orientation filter of
// Chain_Elements, and touching loops joined. raw is empty afterwards.
void Chain_Trim_Offset(CProfileList& result, const CGraphicElemList& source,
                       signed char orientation, int parent, int open, CGrElemTree& raw,
                       CDoubleArray& distances);
// Offsets the whole source chain by one signed distance (Chain_Offset with the angle limit)
// and puts the clean profiles into result, which is emptied first (its profiles are not
// deleted). The orientation filter is 1 for an open chain, else the source's orientation.
// An offset that leaves nothing gives an empty list.
void Chain_Offset_Uniform(CProfileList& result, int open, double distance, double angleLimit,
                          const CGraphicElemList& source);
