// Helpers for the tool shape tests: reading the element trees of a built shape.
#pragma once

#include <cmath>
#include <vector>

#include "geometry/Arc_type.h"
#include "geometry/GrElemTree.h"
#include "geometry/Segment_type.h"
#include "tools/Tool.h"
#include "tools/ToolShape.h"

inline std::vector<CGeometrie*> Elems(CGrElemTree& tree)
{
    std::vector<CGeometrie*> out;
    for (POSITION pos = tree.GetHeadPosition(); pos;)
        out.push_back(static_cast<CGeometrie*>(tree.GetNext(pos)));
    return out;
}

inline CVector StartOf(CGeometrie* e)
{
    CVector p;
    e->GetStartPoint(p.x, p.y, p.z);
    return p;
}

inline CVector EndOf(CGeometrie* e)
{
    CVector p;
    e->GetEndPoint(p.x, p.y, p.z);
    return p;
}

inline bool Near(const CVector& a, const CVector& b, double tol = 1e-6) { return a.Dist(b) < tol; }

struct CircleInfo {
    double radius;
    CVector centre;
};

// Full circles of the tree, in order.
inline std::vector<CircleInfo> Circles(CGrElemTree& tree)
{
    std::vector<CircleInfo> out;
    for (CGeometrie* e : Elems(tree)) {
        CArc_type* a = dynamic_cast<CArc_type*>(e);
        if (a && a->IsFullCircle()) {
            CVector c;
            a->GetCenter(c.x, c.y, c.z);
            out.push_back({std::fabs(a->GetRadius()), c});
        }
    }
    return out;
}

// Elements of the given class.
template <class T> std::vector<T*> OfType(CGrElemTree& tree)
{
    std::vector<T*> out;
    for (CGeometrie* e : Elems(tree)) {
        T* t = dynamic_cast<T*>(e);
        CArc_type* a = dynamic_cast<CArc_type*>(e);
        if (t && !(a && a->IsFullCircle()))
            out.push_back(t);
    }
    return out;
}

// Segments (or open arcs) of the tree with these ends, in either direction.
template <class T> int CountWithEnds(CGrElemTree& tree, const CVector& a, const CVector& b, double tol = 1e-6)
{
    int n = 0;
    for (T* e : OfType<T>(tree))
        if ((Near(StartOf(e), a, tol) && Near(EndOf(e), b, tol)) || (Near(StartOf(e), b, tol) && Near(EndOf(e), a, tol)))
            ++n;
    return n;
}

// Restores the units and the graphic library after a test.
struct ShapeSettings {
    ShapeSettings() : tool(Tool_GetToolUnits()), drawing(Tool_GetDrawingUnits()), library(Tool_GetGraphicLibrary()) {}
    ~ShapeSettings()
    {
        Tool_SetUnits(tool, drawing);
        Tool_SetGraphicLibrary(library);
        Tool_SetMachineMechanics(0, 0.0);
    }
    int tool, drawing, library;
};
