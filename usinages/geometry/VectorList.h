// List of CVector pointers, and the freeing of lists of plain records.
#pragma once

#include "base/collections.h"
#include "geometry/Vector.h"

// The code that fills a list owns its vectors (DeletePtrList frees them).
class CVectorList : public CTypedPtrList<CPtrList, CVector*>
{
    DECLARE_DYNAMIC(CVectorList)
public:
    CVectorList() : CTypedPtrList<CPtrList, CVector*>(10) {}
};

// Deletes every item of a list of plain records (CVector, C4dVector...) and empties it.
template <class T>
void DeletePtrList(CTypedPtrList<CPtrList, T*>& list)
{
    POSITION pos = list.GetHeadPosition();
    while (pos)
        delete list.GetNext(pos);
    list.RemoveAll();
}
