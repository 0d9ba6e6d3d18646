/*
 * Keeps one pointer to the current milling document, which it does not own, and looks up
 * operations by group number in list order, the free functions returning null when no document is
 * installed.
 */
#include "milling/MillingDocument.h"

#include "operations/OneUsinage.h"

namespace {
CMillingDocument* s_Document = nullptr;
}

CMillingDocument::~CMillingDocument()
{
    // Clears the pointer only if it still refers to this document, so destroying one that was
    // already replaced leaves its successor installed.
    if (s_Document == this)
        s_Document = nullptr;
}

CMillingDocument* GetMillingDocument()
{
    return s_Document;
}

void SetMillingDocument(CMillingDocument* document)
{
    s_Document = document;
}

COneUsinage* CMillingDocument::FindUsinageByGroup(int group) const
{
    const CUsinageList& list = GetUsinages();
    for (POSITION pos = list.GetHeadPosition(); pos;) {
        COneUsinage* op = list.GetNext(pos);
        if (op->group == group)
            return op;
    }
    return nullptr;
}

COneUsinage* Milling_FindUsinageByGroup(int group)
{
    return s_Document ? s_Document->FindUsinageByGroup(group) : nullptr;
}

COneUsinage* CMillingDocument::FindGroupHead(int group) const
{
    const CUsinageList& list = GetUsinages();
    for (POSITION pos = list.GetHeadPosition(); pos;) {
        COneUsinage* op = list.GetNext(pos);
        if (op->group == group && op->IsGeometryItem())
            return op;
    }
    return nullptr;
}

COneUsinage* Milling_FindGroupHead(int group)
{
    return s_Document ? s_Document->FindGroupHead(group) : nullptr;
}
