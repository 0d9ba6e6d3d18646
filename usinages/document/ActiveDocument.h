// The active machining document and the application's display mode, as the geometry
// core reaches them. The document installs itself with SetActiveDocument when it becomes
// the active one and removes itself (SetActiveDocument(nullptr)) when it goes away; with
// none installed there is no active document and the callers fall back as their Parts say.
#pragma once

#include "base/wintypes.h"

class CReferentiel;

class CActiveDocument {
public:
    virtual ~CActiveDocument();
    // The document's embedded default frame (frame number 0).
    virtual CReferentiel* GetDefaultRef() = 0;
    // The frame of that number in the document's numbered frame array; none (with the
    // document's internal-error report) for a number the array does not hold.
    virtual CReferentiel* GetElemByNum(int num) = 0;
};

CActiveDocument* GetActiveDocument();
void SetActiveDocument(CActiveDocument* doc);

// The application's display mode: 0 GDI drawing, 1 OpenGL drawing, 2 elements draw nothing.
enum {
    DISPLAY_GDI = 0,
    DISPLAY_OPENGL = 1,
    DISPLAY_NONE = 2,
};
BYTE GetDisplayMode();
void SetDisplayMode(BYTE mode);
