// The graphic view: draws the document in OpenGL or GDI (the display mode), owns the view
// transformation (rotation, pan, zoom), fits the drawing, renders itself into PNG images and
// prints.
#pragma once

#include <memory>

#include "frame/DlgOrientation.h"
#include "geometry/GraphicViewState.h"
#include "geometry/Matrix44.h"
#include "geometry/Vector.h"
#include "ui/DocView.h"

class CFile;
class CGrElemTree;
class CGraphicElem;
class COneUsinage;
class CReferentiel;
class CUsinagesDoc;
class CUviewPageEdit;
typedef struct HGLRC__* HGLRC;

class CBrush;
class CMenu;
class CPen;
// Menu 160 loaded into the menu, its first pop-up set up for the operation: the view modes
// removed, the items greyed or enabled by the operation, the display switch of an image
// engraving or a facet model inserted at position 7. None when the menu is missing.
CMenu* LoadOperationMenu(CMenu& menu, COneUsinage* op);

class CGraphic : public CView, public CGraphicViewState, public COrientationView {
public:
    CGraphic();
    ~CGraphic() override;

    CUsinagesDoc* GetDocument() const;

    // Model to window pixels: the view matrix scaled, Y negated, the pan offset added.
    void GetScreenMatrix(CMatrix44& out) const;
    void ZoomAll();
    void ZoomToElements(CGrElemTree* list);
    // The model point under a window point on the current work plane.
    void ScreenToModel(double x, double y, CVector& out);
    void SetRenderArea(int left, int top, int right, int bottom);
    const CRect& GetRenderArea() const { return m_RenderArea; }
    // Renders a PNG of width x height into the stream, or, without one, into
    // "<folder>/screen_copy_blue.png" ("blue") or "<folder>/screen_copy_white.png". A "white"
    // background draws in the print colours. False when nothing was written.
    bool RenderToBitmap(CFile* stream, const char* background, const char* folder, int width, int height);
    // Makes a work plane the active one, turning the view by the rotary axes.
    void ActivateRef(CReferentiel* oldPlane, CReferentiel* newPlane, bool animate);
    void AnimateRotaryAxes(bool forward, bool animate, double fromA, double fromB, double toA, double toB);
    // Frames of the last rotary turn (0: not animated).
    int GetRotaryFrames() const { return m_RotaryFrames; }

    double GetScale() const { return m_Scale; }
    void SetScale(double s) { m_Scale = s; }
    CMatrix44& GetViewMatrix() { return m_ViewMatrix; }
    const CVector& GetPanOffset() const { return m_PanOffset; }
    void SetPanOffset(const CVector& offset) { m_PanOffset = offset; }
    HGLRC GetGLContext() const { return m_RC; }
    bool HasGLContext() const { return m_RC != nullptr; }
    CDC* GetDrawingDC() const { return m_DrawingDC; }

    // COrientationView.
    CMatrix44& ViewMatrix() override { return m_ViewMatrix; }
    double GetViewScale() const override { return m_Scale; }
    void SetViewScale(double scale) override { m_Scale = scale; }
    void InvalidateView() override { RedrawNow(); }
    void ShowHelp(const CString& topic) override;

    // Skipping the elements outside the window while the view paints itself: on by default;
    // off, every element is drawn (the reference the view's pictures are compared with).
    static void SetWindowCulling(bool on);
    static bool GetWindowCulling();

    // The side panel's open edit page, whose feedback the drawing shows last but one.
    static void SetOpenEditPage(CUviewPageEdit* page);
    static CUviewPageEdit* GetOpenEditPage();
    // The zoom window: 0 none, 1 waiting for the first corner, 2 drawing the window. Setting
    // 1 shows the zoom button pressed.
    BYTE GetZoomWindowState() const { return m_ZoomWindowState; }
    void SetZoomWindowState(BYTE state);
    void CancelZoomWindow();
    // The view's own selection-box state (a box drag driven by the view: 0 idle); every pick
    // mode resets it when it is made.
    BYTE GetSelectionBoxState() const { return m_SelectionBoxState; }
    void SetSelectionBoxState(BYTE state) { m_SelectionBoxState = state; }
    // The end of the zoom window: the rectangle's centre to the client centre, scaled to fill.
    void ZoomToRect(CPoint corner1, CPoint corner2);
    // The wheel zoom about the cursor (a screen point): delta / 1000 of the scale.
    void ZoomAtCursor(int delta, CPoint screenPoint);

    // The mouse: the view turns, pans and zooms itself (with Control or Shift), draws the
    // zoom window, and hands the rest to the document's pick mode or the open edit page.
    void OnViewMouseMove(UINT flags, CPoint point);
    void OnViewLButtonDown(UINT flags, CPoint point);
    void OnViewLButtonUp(UINT flags, CPoint point);
    void OnViewLButtonDblClk(UINT flags, CPoint point);
    void OnViewMButtonDown(UINT flags, CPoint point);
    void OnViewRButtonDown(UINT flags, CPoint point);
    void OnViewRButtonDblClk(UINT flags, CPoint point);
    // The context menu of the first operation within 8 pixels of the window point (menu 160's
    // first pop-up with the operation's states); false when none lies there.
    bool OpenOperationMenu(CPoint point);
    // The context menu's commands: the image and facet display toggles, then the usual routing.
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    COneUsinage* GetHighlighted() const { return m_Highlighted; }
    // The time the last turn, pan or zoom drag step took (ms): a step of the same kind whose
    // message comes sooner after the previous one is skipped.
    DWORD GetRefreshTime() const { return m_RefreshTime; }
    void SetRefreshTime(DWORD ms) { m_RefreshTime = ms; }

    // CView.
    void OnDraw(CDC* dc) override;
    void OnInitialUpdate() override;
    void OnPrepareDC(CDC* dc, CPrintInfo* info = nullptr) override;
    BOOL OnPreparePrinting(CPrintInfo* info) override;
    void OnBeginPrinting(CDC* dc, CPrintInfo* info) override;
    void OnPrint(CDC* dc, CPrintInfo* info) override;
    void OnEndPrinting(CDC* dc, CPrintInfo* info) override;
    // The second context of OpenGL printing and bitmap rendering on a 32-bit DIB of at most
    // 2e7 pixels with the view's aspect ratio; false when it could not be made.
    virtual bool BeginGlPrint(CDC* dc, CPrintInfo* info);
    virtual void EndGlPrint(CDC* dc);
    void RegisterHandlers(CHandlerTable& table) override;
    // The DIB of the last OpenGL printing (width, height), for tests.
    CSize GetLastPrintDibSize() const { return m_LastDibSize; }

    // Set-up of the OpenGL context on the window (WM_CREATE in OpenGL mode).
    void SetupGL();
    void OnSize(int width, int height);
    void RedrawNow();
    // The running pick mode's picks drawn at once over the picture on screen, the rest of
    // the scene not drawn again.
    void ShowPicksNow();
    // A repaint (of the area, when given) for what lies over the drawing only: the document's
    // temporary elements (the selection box), the pick mode's picks, the edit page's feedback,
    // the program origin and the work planes. In OpenGL the drawing below them then comes from
    // the copy that the last repaint kept, unless something else asked for a repaint since,
    // the view moved or no copy fits; otherwise the whole scene is drawn.
    void InvalidateOverlay(const CRect* area = nullptr);
    // OpenGL: the overlay repainted at once over the kept drawing when a copy fits; false
    // (nothing painted, the repaint still asked for) otherwise.
    bool RepaintOverlayNow();
    // True when the last repaint put the kept drawing back instead of drawing it (tests).
    bool LastRepaintReusedDrawing() const { return m_ReusedDrawing; }

private:
    void DrawScene(CDC* dc);
    // The scene's two parts: the drawing (engravings, geometry, profiles, machinings, the
    // simulated tool, the temporary elements), then what lies over it.
    void DrawDrawing(CDC* dc, const CMatrix44& screen);
    void DrawOverlay(CDC* dc, const CMatrix44& screen, CPen* savedPen, CBrush* savedBrush);
    // DrawScene with the window the paint reaches, when the screen matrix maps onto it.
    void DrawSceneInWindow(CDC* dc);
    void RegisterMouseHandlers(CHandlerTable& table);
    CPoint m_ZoomStart;
    void PrepareGLFrame(bool printing);
    // The OpenGL window repaint's pass: the whole scene, the whole scene with a copy of its
    // drawing kept at the overlay's start, or the kept drawing put back and the overlay drawn.
    enum DrawPass { PASS_WHOLE, PASS_KEEP, PASS_OVERLAY };
    DrawPass ChooseDrawPass(bool printing) const;
    struct DrawingCopy;
    std::unique_ptr<DrawingCopy> m_DrawingCopy;
    DrawPass m_Pass = PASS_WHOLE;
    bool m_OverlayAsked = false;     // InvalidateOverlay, at the window's invalidate count below
    UINT m_OverlayCount = 0;
    UINT m_PaintedCount = 0;         // the window's invalidate count when the last paint began
    bool m_ReusedDrawing = false;

    double m_LastX = 0, m_LastY = 0;
    CRect m_RenderArea;
    CRect m_RubberBand;
    CDC* m_DrawingDC = nullptr;
    BYTE m_ZoomWindowState = 0;
    BYTE m_SelectionBoxState = 0;
    BYTE m_RotationCentreFixed = 0;
    CMatrix44 m_ViewMatrix;
    CVector m_PanOffset;
    double m_Scale = 1.0;
    int m_RotaryFrames = 0;
    COneUsinage* m_Highlighted = nullptr;
    // Drag steps: turn, pan, zoom.
    enum { STEP_TURN, STEP_PAN, STEP_ZOOM };
    bool StepDue(int step) const;
    // A highlighted operation is drawn again with code 1 and forgotten.
    void ForgetHighlighted();
    void StepDone(int step, DWORD started);
    LONG m_StepTime[3] = {0, 0, 0};
    DWORD m_RefreshTime = 0;
    HGLRC m_RC = nullptr;
    std::unique_ptr<CDC> m_WindowDC;
    // OpenGL printing and bitmap rendering.
    struct PrintState;
    std::unique_ptr<PrintState> m_Print;
    CSize m_LastDibSize;
    // Matrix scale factor while rendering into a DIB of another size.
    double m_DibScaleX = 0, m_DibScaleY = 0;
};

// Drawing outside the repaint, in the active view, with a feedback code (0 to 7, 254, 255).
void DrawElemInActiveView(CGraphicElem* e, int code, int unused, COneUsinage* owner);
void DrawUsinageInActiveView(COneUsinage* op, int code, int unused);
void UpdateActiveView();
// The work plane of the document's current attributes, else its default work plane.
CReferentiel* GetActiveRef(CUsinagesDoc* doc);
// The active graphic view (the one the main frame shows), none without.
CGraphic* GetActiveGraphic();
void SetActiveGraphic(CGraphic* view);
