/*
 * Keeps the operations of one group in step after an edit and answers small questions about wall
 * numbers and element positions. A rebuild starts from one operation, passes its lists to the
 * others of its group, then has the toolpaths and views renewed.
 */
#include "document/GroupLists.h"

#include "document/UsinagesDoc.h"
#include "geometry/DoubleArray.h"
#include "geometry/Geometrie.h"
#include "geometry/GrElemTree.h"
#include "operations/OneUsinage.h"

void Group_ShareLists(CUsinagesDoc& doc, COneUsinage* op, bool withSwept)
{
    for (POSITION pos = doc.m_Usinages.GetHeadPosition(); pos;) {
        COneUsinage* other = doc.m_Usinages.GetNext(pos);
        if (other == op || other->group != op->group)
            continue;
        // All lists are assigned before UpdateAfterEdit, so the update works from the new
        // geometry.
        other->geometry = op->geometry;
        other->secondContour = op->secondContour;
        other->machinedGeometry = op->machinedGeometry;
        other->machinedSecondContour = op->machinedSecondContour;
        if (withSwept)
            other->sweptSection = op->sweptSection;
        other->UpdateAfterEdit();
    }
}

// op must not be null; without a document only op itself is rebuilt, from its own current
// references.
void Usinage_RebuildForGroup(CUsinagesDoc* doc, COneUsinage* op)
{
    double a = 0, x = 0, y = 0, z = 0, d = 0;
    op->GetReferences(&a, &x, &y, &z, &d);
    op->Rebuild(a, x, y, z, d);
    if (!doc)
        return;
    Group_ShareLists(*doc, op, false);
    doc->SetModifiedFlag(TRUE);
    doc->RecomputeToolpaths();
    doc->UpdateAllViews(nullptr);
}

// Arrays only grow: with n = 5, a size of 3 becomes 5 and a size of 8 stays. Absent arrays are
// skipped.
void Usinage_SizeWallArrays(COneUsinage* op, int n)
{
    if (op->draftAngles && op->draftAngles->GetSize() < n)
        op->draftAngles->SetSize(n);
    if (op->draftTypes && op->draftTypes->GetSize() < n)
        op->draftTypes->SetSize(n);
    if (op->draftOverlaps && op->draftOverlaps->GetSize() < n)
        op->draftOverlaps->SetSize(n);
}

// Counts both ends and wraps past the last wall: first 6, last 1, n 8 gives 8 - 6 + 1 + 1 = 4.
int Walls_Between(int first, int last, int n)
{
    return last >= first ? last - first + 1 : n - first + last + 1;
}

int List_PositionOf(CGrElemTree* list, CGraphicElem* e)
{
    if (!list || !e)
        return -1;
    int i = 0;
    for (POSITION pos = list->GetHeadPosition(); pos; ++i)
        if (list->GetNext(pos) == e)
            return i;
    return -1;
}

// Lowers n by one for each element shorter than 0.0005 met on the way: n = 3 with only element 1
// short gives 2.
int Wall_LessShortOnes(COneUsinage* op, int n)
{
    int i = 0;
    for (POSITION pos = op->machinedGeometry ? op->machinedGeometry->GetHeadPosition() : nullptr; pos && i <= n; ++i) {
        auto* g = dynamic_cast<CGeometrie*>(op->machinedGeometry->GetNext(pos));
        if (g && g->GetLength() < 0.0005)
            --n;
    }
    return n;
}
