// The active machining document and the application's display mode, as the geometry
// core reaches them. The document installs itself with SetActiveDocument when it becomes
// the active one and removes itself (SetActiveDocument(nullptr)) when it goes away; with
// none installed there is no active document and the callers fall back as each of them documents.
#pragma once

#include "base/wintypes.h"

class CGraphicElem;
class CMatrix44;
class CReferentiel;

class CActiveDocument {
public:
    virtual ~CActiveDocument();
    // The document's embedded default frame (frame number 0).
    virtual CReferentiel* GetDefaultRef() = 0;
    // The frame of that number in the document's numbered frame array; none (with the
    // document's internal-error report) for a number the array does not hold.
    virtual CReferentiel* GetElemByNum(int num) = 0;
    // Appends the element to the numbered element array and returns the array's new size;
    // 0 for a document without such an array.
    virtual int AddElemNum(CGraphicElem* elem);
    // The document's current frame; none means the default frame.
    virtual CReferentiel* GetCurrentRef();
    // The graphic view's rotation matrix, zoom factor and pan offsets; false without a view.
    virtual bool GetViewTransform(CMatrix44* rotation, double* zoom, double* panX, double* panY);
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
