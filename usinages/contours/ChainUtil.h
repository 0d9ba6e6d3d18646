// Small helpers shared by the chain functions of the contour layer.
#pragma once

#include <vector>

#include "contours/Profile.h"
#include "geometry/DoubleArray.h"
#include "geometry/Geometrie.h"
#include "geometry/GrElemTree.h"
#include "geometry/Intersect.h"
#include "geometry/Predicates.h"

// Start and end point of an element; the origin for elements without ends.
inline CVector ElemStart(CGraphicElem* e)
{
    CGeometrie* g = AsGeom(e);
    return g ? Elem_StartPoint(*g) : CVector(0, 0, 0);
}

inline CVector ElemEnd(CGraphicElem* e)
{
    CGeometrie* g = AsGeom(e);
    return g ? Elem_EndPoint(*g) : CVector(0, 0, 0);
}

// The profiles' boxes are not disjoint.
inline bool ProfileBoxesMeet(CProfile& a, CProfile& b)
{
    CVector amin, amax, bmin, bmax;
    a.GetBox(&amin, &amax);
    b.GetBox(&bmin, &bmax);
    return BoxesOverlap(amin, amax, bmin, bmax) != 1;
}

// Takes the element at pos out of the list, through the container when the list is one, so
// that its R-tree follows.
inline void ListRemoveAt(CGraphicElemList& list, POSITION pos)
{
    if (CGrElemTree* tree = dynamic_cast<CGrElemTree*>(&list))
        tree->RemoveAt(pos);
    else
        list.RemoveAt(pos);
}

// Takes the first element out of the list, or puts one in front, through the container
// when the list is one.
inline CGraphicElem* ListRemoveHead(CGraphicElemList& list)
{
    if (CGrElemTree* tree = dynamic_cast<CGrElemTree*>(&list))
        return tree->RemoveHead();
    return list.RemoveHead();
}

inline void ListAddHead(CGraphicElemList& list, CGraphicElem* e)
{
    if (CGrElemTree* tree = dynamic_cast<CGrElemTree*>(&list))
        tree->AddHead(e);
    else
        list.AddHead(e);
}

inline POSITION ListAddTail(CGraphicElemList& list, CGraphicElem* e)
{
    if (CGrElemTree* tree = dynamic_cast<CGrElemTree*>(&list))
        return tree->AddTail(e);
    return list.AddTail(e);
}

// Empties the list without deleting its elements (the container's index with it).
inline void ListRemoveAll(CGraphicElemList& list)
{
    if (CGrElemTree* tree = dynamic_cast<CGrElemTree*>(&list))
        tree->RemoveAll();
    else
        list.RemoveAll();
}

// Inserts e in front of the element at pos, through the container when the list is one.
inline void ListInsertBefore(CGraphicElemList& list, POSITION pos, CGraphicElem* e)
{
    if (CGrElemTree* tree = dynamic_cast<CGrElemTree*>(&list))
        tree->InsertBefore(pos, e);
    else
        list.InsertBefore(pos, e);
}

// Inserts e behind the element at pos, through the container when the list is one.
inline POSITION ListInsertAfter(CGraphicElemList& list, POSITION pos, CGraphicElem* e)
{
    if (CGrElemTree* tree = dynamic_cast<CGrElemTree*>(&list))
        return tree->InsertAfter(pos, e);
    return list.InsertAfter(pos, e);
}

// Re-indexes an element whose geometry changed, when the list is a container.
inline void ListReindex(CGraphicElemList& list, CGraphicElem* e)
{
    if (CGrElemTree* tree = dynamic_cast<CGrElemTree*>(&list))
        tree->ReindexElem(e);
}

// Removes value i of the optional array (values above move down); an index outside it is
// ignored.
inline void ValuesRemoveAt(CDoubleArray* values, int i)
{
    if (!values || i < 0 || i >= values->GetCount())
        return;
    for (int k = i; k + 1 < values->GetCount(); ++k)
        values->ElementAt(k) = values->ElementAt(k + 1);
    values->SetSize(values->GetCount() - 1);
}

// Removes and deletes every element for which drop(element) holds, keeping the optional
// values (one per element) in step.
template <class Pred>
void RemoveElemsIf(CGraphicElemList& list, CDoubleArray* values, Pred drop)
{
    int index = 0;
    for (POSITION pos = list.GetHeadPosition(); pos;) {
        POSITION here = pos;
        CGraphicElem* e = list.GetNext(pos);
        if (drop(e)) {
            ListRemoveAt(list, here);
            delete e;
            ValuesRemoveAt(values, index);
            continue;
        }
        ++index;
    }
}

// The middle (parameter 0.5) of the list's first element; the origin for an empty list.
inline CVector FirstElemMiddle(const CGraphicElemList& list)
{
    CVector m(0, 0, 0);
    if (CGeometrie* g = list.IsEmpty() ? nullptr : AsGeom(list.GetHead()))
        g->GetPointAt(0.5, &m);
    return m;
}

// Intersection points of two elements (Elem_Intersect, or Elem_Intersect_Alt for alt), copied
// out of the shared array.
inline std::vector<CVector> ElemHits(CGraphicElem& a, CGraphicElem& b, bool alt = false)
{
    CVector* pts = nullptr;
    const int n = alt ? Elem_Intersect_Alt(a, b, &pts) : Elem_Intersect(a, b, &pts);
    return n > 0 && pts ? std::vector<CVector>(pts, pts + n) : std::vector<CVector>();
}

// The points where two elements cross: on both (with the end test) and not at an end of both.
inline std::vector<CVector> CrossingPoints(CGeometrie& a, CGeometrie& b)
{
    std::vector<CVector> cuts;
    for (const CVector& h : ElemHits(a, b)) {
        const BYTE oa = a.IsPointOn(&h, 1, GEOM_TOL);
        const BYTE ob = b.IsPointOn(&h, 1, GEOM_TOL);
        if (oa != 0 && ob != 0 && !(oa >= 2 && ob >= 2))
            cuts.push_back(h);
    }
    return cuts;
}
