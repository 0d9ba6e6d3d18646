// Ordering and joining loose elements into contours: the general chainer with its turning
// rule, loop filters and merge of touching loops; the in-place orderer; the cutting of an
// ordered list into loops and of profiles at their gaps; the removal of degenerate elements.
#pragma once

#include "base/collections.h"
#include "contours/Profile.h"
#include "geometry/GrElemTree.h"

class CDoubleArray;

// Chains the input's elements (ends joined in XY, squared distance below 2.5e-7) into new
// CProfile objects appended to profiles; the caller owns them. At a junction the sharpest
// right turn is followed. keepOpen 1 keeps open runs as open profiles; otherwise only closed
// loops stay and the rest is deleted. orientation 0 keeps every loop; -1 keeps only the
// innermost clockwise loops; 1 drops counter-clockwise loops lying inside another loop (open
// profiles count as 1). merge non-zero joins profiles that touch at a point. Each new profile
// takes the group and index tags. The input is empty afterwards.
void Chain_Elements(CGrElemTree& input, CProfileList& profiles, int groupTag, int indexTag,
                    int keepOpen, signed char orientation, int merge);
// Where another chainer of loose elements departs from Chain_Elements' rules.
struct ChainRules {
    // Ends meet within 0.0005 in space (otherwise in XY: squared distance below 2.5e-7 for
    // the next element, 0.0005 for closing a loop).
    bool spatial = false;
    // A loop may close at the chain's last element whatever it is (otherwise only at a
    // closed one: a full circle, a closed spline).
    bool closeAtLast = false;
};
// Chain_Elements under the rules, on any element list (a container keeps its index in step).
void Chain_Elements_By(const ChainRules& rules, CGraphicElemList& input, CProfileList& profiles,
                       int groupTag, int indexTag, int keepOpen, signed char orientation,
                       int merge);
// Orders and turns the elements in place into runs that follow each other end to start
// (ends joined within 0.0005 in XY); a run starts at a free end where there is one.
void Chain_Reorder(CGrElemTree& elems);
// Cuts an ordered list into its closed loops (and an open remainder) as a new list of new
// profiles, flags computed. The profiles share the list's elements: the caller detaches them
// (CProfile::Detach) before deleting them, unless it hands the elements over to them.
CProfileList* Chain_Split_Loops(const CGraphicElemList& list);
// Cuts every profile of the list at its gaps; the pieces behind a gap become new profiles
// appended to the list (and cut in turn), with the tags and orientation of their profile.
void Profiles_Split_At_Gaps(CProfileList& profiles);
// Removes and deletes point elements and elements shorter than 0.0005, and the matching
// values of the optional array (one per element).
void Chain_Remove_Degenerate(CGraphicElemList& list, CDoubleArray* values = nullptr);
