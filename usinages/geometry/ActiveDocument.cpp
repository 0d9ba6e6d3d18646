/*
 * Holds one active-document pointer, not owned, and one display mode for the whole process; the
 * base-class virtuals answer "nothing" for documents that don't override them.
 */
#include "geometry/ActiveDocument.h"

namespace {
CActiveDocument* g_activeDocument = nullptr;
BYTE g_displayMode = DISPLAY_GDI;
}  // namespace

CActiveDocument::~CActiveDocument()
{
    // Destroying a document other than the installed one leaves the active pointer alone.
    if (g_activeDocument == this)
        g_activeDocument = nullptr;
}

int CActiveDocument::AddElemNum(CGraphicElem*)
{
    return 0;
}

CReferentiel* CActiveDocument::GetCurrentRef()
{
    return nullptr;
}

bool CActiveDocument::GetViewTransform(CMatrix44*, double*, double*, double*)
{
    return false;
}

CActiveDocument* GetActiveDocument()
{
    return g_activeDocument;
}

void SetActiveDocument(CActiveDocument* doc)
{
    g_activeDocument = doc;
}

BYTE GetDisplayMode()
{
    return g_displayMode;
}

void SetDisplayMode(BYTE mode)
{
    g_displayMode = mode;
}
