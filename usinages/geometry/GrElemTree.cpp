#include "geometry/GrElemTree.h"

#include <cmath>

#include "geometry/GeomBuild.h"
#include "geometry/Vector.h"

IMPLEMENT_DYNAMIC(CGrElemTree, CPtrList)

CGrElemTree::CGrElemTree() : CGraphicElemList(10) {}

CGrElemTree::~CGrElemTree() = default;

void CGrElemTree::Serialize(CArchive&) {}

void CGrElemTree::IndexBox(CGraphicElem* e, bool farRule, double min[3], double max[3])
{
    CVector lo, hi;
    e->GetBoundingBox(&lo, &hi);
    min[0] = lo.x;
    min[1] = lo.y;
    min[2] = lo.z;
    max[0] = hi.x;
    max[1] = hi.y;
    max[2] = hi.z;
    if (!farRule)
        return;
    // An axis carried beyond the unset coordinate is indexed at 0..0; the element keeps
    // its real box. Only the upper coordinate is tested.
    const double limit = IsSketcherGeomBuild() ? GEOM_SKETCH_LIMIT : GEOM_UNSET;
    for (int i = 0; i < 3; ++i)
        if (std::fabs(max[i]) > limit)
            min[i] = max[i] = 0.0;
}

void CGrElemTree::IndexElem(CGraphicElem* e)
{
    if (!e)
        return;
    double min[3], max[3];
    IndexBox(e, true, min, max);
    CElemRTree::Insert(min, max, e);
}

bool CGrElemTree::ReindexElem(CGraphicElem* e)
{
    if (!e || !CElemRTree::RemoveElem(e))
        return false;
    IndexElem(e);
    return true;
}

void CGrElemTree::ReindexAll()
{
    for (POSITION pos = GetHeadPosition(); pos;)
        ReindexElem(GetNext(pos));
}

POSITION CGrElemTree::AddTail(CGraphicElem* e)
{
    IndexElem(e);
    return CGraphicElemList::AddTail(e);
}

POSITION CGrElemTree::AddHead(CGraphicElem* e)
{
    if (e) {
        double min[3], max[3];
        IndexBox(e, false, min, max);
        CElemRTree::Insert(min, max, e);
    }
    return CGraphicElemList::AddHead(e);
}

void CGrElemTree::AddTailList(const CGraphicElemList* l)
{
    if (!l)
        return;
    // Gathered first: the list may be this one.
    std::vector<CGraphicElem*> elems;
    elems.reserve(static_cast<size_t>(l->GetCount()));
    for (POSITION pos = l->GetHeadPosition(); pos;)
        elems.push_back(l->GetNext(pos));
    AddTailElems(elems);
}

void CGrElemTree::AddTailElems(const std::vector<CGraphicElem*>& elems)
{
    std::vector<CElemRTree::Entry> entries;
    entries.reserve(elems.size());
    for (CGraphicElem* e : elems) {
        if (!e)
            continue;
        CElemRTree::Entry entry;
        IndexBox(e, true, entry.rect.min, entry.rect.max);
        entry.data = e;
        entries.push_back(entry);
    }
    CElemRTree::Load(entries);
    for (CGraphicElem* e : elems)
        CGraphicElemList::AddTail(e);
}

void CGrElemTree::AddHeadList(const CGraphicElemList* l)
{
    if (!l)
        return;
    int n = l->GetCount();
    for (POSITION pos = l->GetTailPosition(); pos && n > 0; --n)
        AddHead(l->GetPrev(pos));
}

POSITION CGrElemTree::InsertBefore(POSITION pos, CGraphicElem* e)
{
    IndexElem(e);
    return CGraphicElemList::InsertBefore(pos, e);
}

POSITION CGrElemTree::InsertAfter(POSITION pos, CGraphicElem* e)
{
    IndexElem(e);
    return CGraphicElemList::InsertAfter(pos, e);
}

void CGrElemTree::SetAt(POSITION pos, CGraphicElem* e)
{
    if (!pos)
        return;
    CElemRTree::RemoveElem(CGraphicElemList::GetAt(pos));
    IndexElem(e);
    CGraphicElemList::SetAt(pos, e);
}

CGraphicElem* CGrElemTree::RemoveHead()
{
    if (IsEmpty())
        return CGraphicElemList::RemoveHead();
    CElemRTree::RemoveElem(CGraphicElemList::GetHead());
    return CGraphicElemList::RemoveHead();
}

CGraphicElem* CGrElemTree::RemoveTail()
{
    if (IsEmpty())
        return CGraphicElemList::RemoveTail();
    CGraphicElem* e = CGraphicElemList::RemoveTail();
    CElemRTree::RemoveElem(e);
    return e;
}

void CGrElemTree::RemoveAt(POSITION pos)
{
    if (!pos)
        return;
    CGraphicElem* e = CGraphicElemList::GetAt(pos);
    CGraphicElemList::RemoveAt(pos);
    CElemRTree::RemoveElem(e);
}

void CGrElemTree::RemoveAll()
{
    CGraphicElemList::RemoveAll();
    CElemRTree::RemoveAllEntries();
}

void CGrElemTree::DeleteAll()
{
    for (POSITION pos = GetHeadPosition(); pos;)
        delete GetNext(pos);
    RemoveAll();
}

int CGrElemTree::Search(const CVector& min, const CVector& max, std::vector<CGraphicElem*>* array,
                        void* context) const
{
    const double lo[3] = {min.x, min.y, min.z}, hi[3] = {max.x, max.y, max.z};
    return CElemRTree::Search(lo, hi, array, context);
}

int CGrElemTree::SearchNear(std::vector<CGraphicElem*>* array, void* context, const CVector& min,
                            const CVector& max) const
{
    return CElemRTree::SearchNear(array, context, min.x, min.y, min.z, max.x, max.y, max.z);
}

void DeleteElems(CGrElemTree* tree)
{
    if (tree)
        tree->DeleteAll();
}
