// Nesting and ordering of contours: which closed contour lies inside which, how deep, which
// way each runs; machining order (open contours first, then closed ones by depth); the check
// of a contour for crossings and branchings. Profile lists are CProfileLists.
#pragma once

#include "base/collections.h"
#include "contours/Profile.h"
#include "geometry/GrElemTree.h"


// One contour in its nesting. The contour is not owned.
struct ProfileNestNode {
    typedef CTypedPtrList<CPtrList, ProfileNestNode*> NodeList;

    CProfile* profile = nullptr;
    // 0 for a contour inside no other, 1 for an island of one, and so on.
    unsigned level = 0;
    // The contours directly inside this one, and those that directly contain it.
    NodeList inner;
    NodeList outer;
    // Creation order, which keeps the islands of one contour together when sorting.
    int order = 0;
};

// Builds one node per contour into a new list (*nodes_out, the caller deletes the nodes and
// the list, not the contours), open contours first, then closed ones by increasing depth, the
// islands of one contour together. Containment is tested with the middle of each contour's
// first element (a point on a contour counts as inside it). Mode 0 only nests and sorts;
// mode 1 also orients (outer contours clockwise, alternating level by level); mode 2 also
// dissolves islands that run the same way as their outer contour: such an island's contour is
// deleted and taken off profiles, and its own islands become islands of the outer contour.
// The status bar shows the five phases.
void Profiles_Nest(CProfileList& profiles, CPtrList*& nodes_out, char mode);
// Reorders the list in place (open contours first, then closed ones by depth) and orients
// the closed contours as Profiles_Nest mode 1 does.
void Profiles_Order(CProfileList& profiles);
// Puts a list of element lists (CGraphicElemList*) in machining order: each list is refilled
// with the elements of one ordered contour.
void Chains_Sort(CPtrList& chains);
// Reverses every contour below the node and, when flip_node is set, the node's own.
void Profiles_Nest_Flip(ProfileNestNode& node, bool flip_node);
// True when the elements cross or two of them end at the same point; with marks, a point
// element (kind 9) is added there for each such place.
bool Chain_Mark_Crossings(const CGraphicElemList& elems, CGrElemTree* marks);
