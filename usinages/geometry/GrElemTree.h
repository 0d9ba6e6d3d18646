// Ordered list of element pointers with an R-tree index of the elements' world boxes.
// The list gives the order of machining and drawing; the index answers box searches.
// The container does not own its elements: RemoveAll leaves them alive, DeleteAll
// destroys them. Elements added through the plain list operations of the base class
// are not indexed.
#pragma once

#include <vector>

#include "base/collections.h"
#include "geometry/GraphicElem.h"
#include "geometry/Matrix44.h"
#include "geometry/RTree.h"

typedef RTree<CGraphicElem*, double, 3, double, 8, 4> CElemRTree;
typedef CTypedPtrList<CPtrList, CGraphicElem*> CGraphicElemList;

class CGrElemTree : public CGraphicElemList, public CElemRTree {
    DECLARE_DYNAMIC(CGrElemTree)
public:
    CGrElemTree();
    ~CGrElemTree() override;

    // Serialising a container stores nothing: owners write their elements' records.
    void Serialize(CArchive& ar) override;

    // Indexes e (far-coordinate rule), then appends it.
    POSITION AddTail(CGraphicElem* e);
    // Indexes e's box as it is, then puts e at the head.
    POSITION AddHead(CGraphicElem* e);
    // AddTail of every element of l, head to tail.
    void AddTailList(const CGraphicElemList* l);
    // The same for the elements given; into an empty index they are packed at once.
    void AddTailElems(const std::vector<CGraphicElem*>& elems);
    // AddHead of every element of l, tail to head: l's order stays in front of the old head.
    void AddHeadList(const CGraphicElemList* l);
    void AddTail(const CGraphicElemList* l) { AddTailList(l); }
    void AddHead(const CGraphicElemList* l) { AddHeadList(l); }
    POSITION InsertBefore(POSITION pos, CGraphicElem* e);
    POSITION InsertAfter(POSITION pos, CGraphicElem* e);
    // Takes the old element's entry out of the index, indexes e and puts it at pos.
    void SetAt(POSITION pos, CGraphicElem* e);
    CGraphicElem* RemoveHead();
    CGraphicElem* RemoveTail();
    void RemoveAt(POSITION pos);
    // Empties the list and the index; the elements stay alive.
    void RemoveAll();
    // Destroys every element of the list, then empties list and index.
    void DeleteAll();

    // Inserts e's box (far-coordinate rule) into the index without touching the list.
    void IndexElem(CGraphicElem* e);
    // Moves e's index entry to its present box after its geometry changed. Elements that
    // were not indexed stay out of the index. Returns true when e was indexed.
    bool ReindexElem(CGraphicElem* e);
    // Re-indexes every element of the list that is indexed.
    void ReindexAll();

    // Elements whose indexed box overlaps the box (touching counts).
    int Search(const CVector& min, const CVector& max, std::vector<CGraphicElem*>* array,
               void* context = nullptr) const;
    // The pick query: the same search widened by 5e-7 in X and Y.
    int SearchNear(std::vector<CGraphicElem*>* array, void* context, const CVector& min,
                   const CVector& max) const;
    // Elements whose indexed box may reach the window rectangle (x0, y0)-(x1, y1) under
    // toWindow (model to window, row vectors), the depth unbounded. False when nothing is
    // to be skipped: the view cannot bound the model region it shows (seen edge-on) or the
    // region takes in every element; then nothing is filled.
    bool SearchWindow(const CMatrix44& toWindow, double x0, double y0, double x1, double y1,
                      std::vector<CGraphicElem*>* array) const;
    using CElemRTree::Search;
    using CElemRTree::SearchNear;

    // World box of e as the index stores it.
    static void IndexBox(CGraphicElem* e, bool farRule, double min[3], double max[3]);
};

// Deletes every element of the tree and empties it; none is allowed.
void DeleteElems(CGrElemTree* tree);
