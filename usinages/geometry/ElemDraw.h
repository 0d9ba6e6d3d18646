// Shared state and helpers of the element drawing through GDI and OpenGL.
#pragma once

#include "geometry/Vector.h"

class CArc_type;
class CAttributes;
class CGraphicElem;
class CMatrix44;
struct PIXELFORMATDESCRIPTOR;

// The current side direction (zero at start), shown by point kinds 6 and 12.
CVector& GetSideDirection();

// The element's placement matrix: its frame's local-to-world matrix times view when its
// attributes name a frame, else view.
CMatrix44 ElemPlacement(const CAttributes& attributes, const CMatrix44& view);

// The window rectangle a paint reaches under the matrix it draws with, set by the view
// while it paints its own window: long lists then skip the elements whose indexed box lies
// wholly outside it. None (the default, and while printing or rendering to an image of
// another size): everything is drawn.
struct DrawWindow {
    double x0, y0, x1, y1;
};
void SetDrawWindow(const DrawWindow* window);
const DrawWindow* GetDrawWindow();

// Relation code (0 inside, 1 outside, 2 crossing) and selection mode to the answer 0 or 1.
int SelectionAnswer(int code, int selMode);

// GDI arc: the chord tolerance (the model length of one pixel under m, at least 0.0005 when
// floored) and the point count it gives, at most 200.
double GdiArcChordTolerance(CArc_type& arc, const CMatrix44& m, bool floor);
unsigned GdiArcPointCount(CArc_type& arc, const CMatrix44& m, bool floor);
unsigned GdiArcPointCount(CArc_type& arc, const CMatrix44& m, bool floor, double sweep);

// Extends the window line p1-p2 (p1 left of p2) across the box: p1 to x0 and p2 to x1 on
// the line, or, within one pixel of vertical, p1 to y0 and p2 to y1 keeping their x.
void ExtendConstrLine(CVector& p1, CVector& p2, double x0, double y0, double x1, double y1);

// OpenGL side.
void InitPixelFormat(PIXELFORMATDESCRIPTOR* pfd);
void InitGLState();
// Before the view renders into another context: deletes the display lists of the
// operations drawn (the geometry pool only while "Geometrie" is shown, none after the
// first with a list while "Profils" is hidden) and the outline-font lists. Nothing in
// the GDI and no-display modes.
void ReleaseViewGLLists();
void SetGLColorByType(CGraphicElem* elem, int drawType);
unsigned GetGLArcPointCount(CArc_type* arc);
unsigned GetGLArcPointCount(CArc_type* arc, double sweep);
// While a scope lives (a frame of the view, whose projection and viewport stay), the OpenGL
// arcs take the chord tolerance read from the context by the first of them.
class CGLArcToleranceScope {
public:
    CGLArcToleranceScope();
    ~CGLArcToleranceScope();
    CGLArcToleranceScope(const CGLArcToleranceScope&) = delete;
    CGLArcToleranceScope& operator=(const CGLArcToleranceScope&) = delete;
};
// Standard projection between model and window coordinates (y upward, depth 0..1) with
// the matrices and viewport of the current context; false when degenerate.
bool GLProject(const CVector& model, CVector* window);
bool GLUnProject(const CVector& window, CVector* model);
