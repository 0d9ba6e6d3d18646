// The elements of a long list that reach a window rectangle, through the list's R-tree: the
// view's repaint and the box selection skip the others.
#pragma once

#include <vector>

class CGraphicElem;
class CGrElemTree;
class CMatrix44;

// The elements whose boxes under m reach the rectangle (x0, y0)-(x1, y1) widened by the
// pixels a line's pen may still reach, sorted for lookup; false when the list is to be walked
// whole (short, or a view seen edge-on).
bool ElemsReachingWindow(const CGrElemTree& list, const CMatrix44& m, double x0, double y0, double x1, double y1,
                         std::vector<CGraphicElem*>& out);
// True when e lies wholly beyond the rectangle: not among those reaching it, and a line, arc
// or polyline (drawn within its box) placed by no work plane of its own.
bool ElemBeyondWindow(CGraphicElem* e, const std::vector<CGraphicElem*>& reaching);
