// The lathe's chain and segment merge: a chain rebuilt as the path that starts along a
// segment and switches between the segment and the chain where they cross.
#pragma once

class CGeometrie;
class CProfile;

// Replaces the chain's elements by the merged path; the segment is only read. An empty
// chain stays as it is.
void Chain_Merge_Segment(CProfile& chain, CGeometrie& segment);
