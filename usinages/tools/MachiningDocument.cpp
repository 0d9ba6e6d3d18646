/*
 * Holds one pointer to the current machining document without owning it; a dying document clears
 * the pointer only while it is still the installed one.
 */
#include "tools/MachiningDocument.h"

namespace {
CMachiningDocument* g_document = nullptr;
}

CMachiningDocument::~CMachiningDocument()
{
    if (g_document == this)
        g_document = nullptr;
}

CMachiningDocument* GetMachiningDocument()
{
    return g_document;
}

void SetMachiningDocument(CMachiningDocument* document)
{
    g_document = document;
}

void CMachiningDocument::GetDefinitions(CTypedPtrList<CPtrList, CDefUsi*>&) const {}

CString CMachiningDocument::GetDataFolder() const { return CString(); }
