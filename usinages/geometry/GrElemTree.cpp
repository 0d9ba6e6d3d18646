/*
 * Keeps a list of graphic elements and a spatial index of their bounding boxes in step. Each
 * operation that adds, replaces or removes an element makes the same change in both, and the
 * searches are answered from the index. The index holds the box as it was on insertion, so an
 * element whose shape changes has to be reindexed to be found at its new place. Null elements
 * enter the list but not the index. Removal only detaches elements; DeleteAll also frees them.
 */
#include "geometry/GrElemTree.h"

#include <algorithm>
#include <cmath>
#include <limits>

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
    // AddHead asks for the raw box; the other insertions apply the rule below.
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
    // Only an element that was in the index goes back in, so a stranger to this list cannot enter
    // through here.
    if (!e || !CElemRTree::RemoveElem(e))
        return false;
    IndexElem(e);
    return true;
}

void CGrElemTree::ReindexAll()
{
    // Only the index changes in this loop, so the list position stays valid.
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
    // Calls the base AddTail, as the override would index each element a second time. Nulls
    // skipped above are still appended, which keeps the list order complete.
    for (CGraphicElem* e : elems)
        CGraphicElemList::AddTail(e);
}

void CGrElemTree::AddHeadList(const CGraphicElemList* l)
{
    if (!l)
        return;
    // Walking from the tail keeps the order: adding A, B in front of X inserts B, then A, giving
    // A, B, X. The count is taken beforehand so that adding a list to itself stops after its
    // original elements.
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
    // The old element leaves the index before the new one enters. In the other order, setting the
    // same element again could take out the fresh entry.
    CElemRTree::RemoveElem(CGraphicElemList::GetAt(pos));
    IndexElem(e);
    CGraphicElemList::SetAt(pos, e);
}

CGraphicElem* CGrElemTree::RemoveHead()
{
    if (IsEmpty())
        return CGraphicElemList::RemoveHead();
    // Done while the list can still name its head.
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
    // GetNext moves pos on before the element is deleted, and the list nodes stay until RemoveAll
    // drops the stale pointers. An element must be listed only once, since each entry is deleted.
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

// True means the array holds the candidates, none for an empty index. False means the index cannot
// narrow the choice, because the view is edge-on, the limits are not finite or the window covers
// everything; the array is then left empty and the caller has to consider all elements.
bool CGrElemTree::SearchWindow(const CMatrix44& toWindow, double x0, double y0, double x1, double y1,
                               std::vector<CGraphicElem*>* array) const
{
    if (array)
        array->clear();
    const auto* root = GetRoot();
    if (!root || root->count == 0)
        return true;
    double zlo = root->branch[0].rect.min[2], zhi = root->branch[0].rect.max[2];
    for (int i = 1; i < root->count; ++i) {
        zlo = std::min(zlo, root->branch[i].rect.min[2]);
        zhi = std::max(zhi, root->branch[i].rect.max[2]);
    }
    // At a fixed model z the map from model (x, y) to window (x, y) is affine: the window's
    // corners at the two z limits of the index span the model region seen.
    const double* m = toWindow.m;
    const double det = m[0] * m[5] - m[4] * m[1];
    const double scale = std::max({std::fabs(m[0]), std::fabs(m[1]), std::fabs(m[4]), std::fabs(m[5]), 1e-300});
    // The determinant is compared with the square of the matrix scale, so a small zoom is not
    // mistaken for an edge-on view: factors of 0.001 give 1e-6 against a limit of 1e-15. The
    // negated form also rejects NaN.
    if (!(std::fabs(det) > 1e-9 * scale * scale))
        return false;
    double lo[3] = {std::numeric_limits<double>::max(), std::numeric_limits<double>::max(), zlo};
    double hi[3] = {-std::numeric_limits<double>::max(), -std::numeric_limits<double>::max(), zhi};
    for (const double z : {zlo, zhi})
        for (const double wx : {x0, x1})
            for (const double wy : {y0, y1}) {
                // Takes off the shift due to z and the translation, then solves the 2 by 2 system
                // for the model point. With m[0] = m[5] = 2, m[12] = 10 and the other terms 0,
                // window x 30 gives bx 20, det 4 and model x 20 * 2 / 4 = 10. In a tilted view the
                // shift varies with z, so both limits are needed.
                const double bx = wx - m[8] * z - m[12], by = wy - m[9] * z - m[13];
                const double px = (bx * m[5] - by * m[4]) / det;
                const double py = (by * m[0] - bx * m[1]) / det;
                lo[0] = std::min(lo[0], px);
                hi[0] = std::max(hi[0], px);
                lo[1] = std::min(lo[1], py);
                hi[1] = std::max(hi[1], py);
            }
    if (!std::isfinite(lo[0]) || !std::isfinite(lo[1]) || !std::isfinite(hi[0]) || !std::isfinite(hi[1]))
        return false;
    // The window takes in the whole index: nothing to skip.
    bool all = true;
    // Only x and y are compared, since the z limits were taken from the index itself.
    for (int i = 0; i < root->count && all; ++i)
        for (int k = 0; k < 2; ++k)
            all = all && root->branch[i].rect.min[k] >= lo[k] && root->branch[i].rect.max[k] <= hi[k];
    if (all)
        return false;
    CElemRTree::Search(lo, hi, array, nullptr);
    return true;
}

void DeleteElems(CGrElemTree* tree)
{
    // Frees the elements and empties the tree; the tree object itself remains.
    if (tree)
        tree->DeleteAll();
}
