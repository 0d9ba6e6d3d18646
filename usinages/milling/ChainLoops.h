// Loops of loose path elements, such as the pieces left of a cleaned three-dimensional
// offset: closed loops and, when asked, the open chains that do not close.
#pragma once

#include "contours/Profile.h"
#include "geometry/GrElemTree.h"

// Chains the elements (taken out of the list: used ones move into the profiles, the others
// are deleted) into new profiles appended to profiles, with the pass number and parent. Ends
// meet within 0.0005 in space; at a junction the candidate that turns most to the right
// (smallest signed turn) is followed. keepOpen 1 keeps the chains that do not close as open
// profiles; otherwise their dangling ends are peeled off one by one. orientation 0 keeps
// every loop; -1 keeps only clockwise loops, and of nested ones the innermost; 1 deletes a
// counter-clockwise loop lying inside another loop (an open profile counts as 1).
void Chain_Loops_From_Elems(CGraphicElemList& elements, CProfileList& profiles, int pass,
                            int parent, int keepOpen, signed char orientation);
