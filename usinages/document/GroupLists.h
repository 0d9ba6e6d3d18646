// The lists that the machinings of a group share with the one just edited, and the per-wall
// arrays of a machining (one entry per element of its geometry list).
#pragma once

class CGraphicElem;
class CGrElemTree;
class COneUsinage;
class CUsinagesDoc;

// Every other operation of the document in the group of op takes op's contour lists (and its
// swept section with withSwept) and updates itself.
void Group_ShareLists(CUsinagesDoc& doc, COneUsinage* op, bool withSwept);
// op rebuilt from its own references, its lists given to its group, the document marked
// modified, its toolpaths recomputed and its views updated.
void Usinage_RebuildForGroup(CUsinagesDoc* doc, COneUsinage* op);
// Each per-wall array of op (draft angles, types, overlaps) shorter than n walls given n entries.
void Usinage_SizeWallArrays(COneUsinage* op, int n);
// The number of walls from first to last on a closed contour of n walls, passing its end when
// last comes before first.
int Walls_Between(int first, int last, int n);
// The place of e in the list from 0; -1 when absent (or no list).
int List_PositionOf(CGrElemTree* list, CGraphicElem* e);
// The place n in a list of op lowered by the short elements (under 0.0005) of its machined copy
// met up to n.
int Wall_LessShortOnes(COneUsinage* op, int n);
