#include "milling/MillingDocument.h"

namespace {
CMillingDocument* s_Document = nullptr;
}

CMillingDocument::~CMillingDocument()
{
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
