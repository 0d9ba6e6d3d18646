// Contour tabs: the stretch of a contour pass over each tab of the operation raised to the
// tab's top, joined to the pass by vertical moves or by ramps at the tab's slope.
#pragma once

#include <list>

#include "geometry/GrElemTree.h"
#include "geometry/Vector.h"

class COneUsinage;
class CGeometrie;

// One tab found on the pass.
struct CTabCut {
    CTabCut(const CVector& p1, const CVector& p2, CGeometrie* e1, CGeometrie* e2, double t1,
            double t2, double h, double s, BYTE found1, BYTE found2)
        : start(p1), end(p2), startElem(e1), endElem(e2), startParam(t1), endParam(t2),
          height(h), slope(s), startFound(found1), endFound(found2)
    {
    }
    CVector start, end;          // P1, P2 on the pass
    CGeometrie* startElem;       // the pass elements holding them
    CGeometrie* endElem;
    double startParam, endParam; // -1.0 without element
    double height, slope;        // the tab's height and slope (degrees)
    BYTE startFound, endFound;   // the walks to P1 and P2 succeeded
};
typedef std::list<CTabCut*> CTabCutList;

// Raises the pass (its plunge list and moves) over the operation's tabs found at the path
// distance X from the geometry (R: tool radius). True when a tab was applied, else the answer
// of Path_Fit_Vertical_Moves on the moves; false without tabs.
bool Path_Apply_Tabs(CGrElemTree& plunge, CGrElemTree& moves, COneUsinage& operation, double X,
                     double R);
// Vertical segments end at the height at which the next contour element starts; true when
// any changed.
bool Path_Fit_Vertical_Moves(CGrElemTree& path);
// Records naming old as start or end element name replacement instead.
void TabCuts_Replace_Element(CTabCutList& cuts, CGeometrie* old, CGeometrie* replacement);
// Path order: by the abscissa of the start points along the pass, on one element by their
// parameters.
void TabCuts_Sort(CTabCutList& cuts, const CGraphicElemList& pass);
