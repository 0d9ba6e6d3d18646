// Overlap checks: removal of duplicate geometry in an element container (segments drawn over
// each other, arcs of one circle, circles also drawn as arcs, repeated points and splines),
// joining collinear segments and co-circular arcs. Elements are compared only with elements of
// the same type in the same coordinate frame; removed elements are deleted. Full circles come
// back as two half arcs at the end of the container. The status bar shows the pass.
#pragma once

class CGrElemTree;
class CSegment_type;

// The plane form (same supports in XY), "CHECK OVRLP". True when anything was removed,
// changed or replaced (full circles replaced by half arcs included).
bool Chain_Check_Overlap(CGrElemTree& elems);
// The spatial form, "CHECK OVRLP 3D": only circles in the XY plane are set aside.
bool Chain_Check_Overlap_3D(CGrElemTree& elems);
// Two segments known to lie on one line: 1 when a is to be removed (b may have been
// stretched to cover both), 2 when b is to be removed (a now covers both), 0 when they neither
// overlap nor touch.
int Segments_Merge_Overlap(CSegment_type& a, CSegment_type& b);
