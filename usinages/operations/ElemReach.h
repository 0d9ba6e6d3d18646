// The elements of a long list that reach a window rectangle, through the list's R-tree: the
// view's repaint and the box selection skip the others.
#pragma once

#include <cstddef>
#include <vector>

class CGraphicElem;
class CGrElemTree;
class CMatrix44;

// The elements that the R-tree found, asked about one by one as the list is walked in its
// order: an open-addressing table of their addresses (a lookup of a few instructions where a
// sorted vector's binary search and its sort cost a hundred).
class CElemReach {
public:
    // The search's answer; Index() builds the table over it.
    std::vector<CGraphicElem*> found;
    void Index();
    bool Contains(const CGraphicElem* e) const;

private:
    std::vector<const CGraphicElem*> m_Slots;   // nullptr: an empty slot
    std::size_t m_Mask = 0;
};

// The elements whose boxes under m reach the rectangle (x0, y0)-(x1, y1) widened by the
// pixels a line's pen may still reach, indexed for lookup; false when the list is to be walked
// whole (short, or a view seen edge-on).
bool ElemsReachingWindow(const CGrElemTree& list, const CMatrix44& m, double x0, double y0, double x1, double y1,
                         CElemReach& out);
// True when e lies wholly beyond the rectangle: not among those reaching it, and a line, arc
// or polyline (drawn within its box) placed by no work plane of its own.
bool ElemBeyondWindow(CGraphicElem* e, const CElemReach& reaching);
