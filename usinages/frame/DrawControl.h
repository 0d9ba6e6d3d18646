// The preview control of a dialog: one operation in a view of its own, fitted when the
// operation is set, turned, zoomed and panned with the mouse. MivoDrawControl holds the view
// and routes the window's messages to six drawing operations of its variants; CGDIControl is
// the variant that draws with the device context.
#pragma once

#include "geometry/Matrix44.h"
#include "ui/Controls.h"

class COneUsinage;
class CDocDrawState;
class CDC;

class MivoDrawControl : public CStatic
{
public:
    float previousX = 0, previousY = 0;   // last mouse position, client pixels
    float angleX = 0, angleY = 0;         // extra rotation, degrees
    CDC* drawDC = nullptr;                // kept by a variant's set-up
    CRect clientRect;                     // normalised client area
    CMatrix44 view;
    double zoom = 1;                      // pixels per model unit
    COneUsinage* model = nullptr;         // not owned
    // The document's drawing state the model draws with (none: the operation's own).
    CDocDrawState* drawState = nullptr;

    MivoDrawControl() = default;
    // Stores the model (may be null), resets the angles, fits the view, repaints when shown.
    void SetModel(COneUsinage* model);
    // Fits view and zoom to the model's box in the client area less 40 pixels.
    void FitModel();

    virtual void InitSurface() {}
    virtual void DrawView() {}
    virtual void Resize(UINT, int, int) {}
    virtual void MouseMoved(UINT, CPoint) {}
    virtual void ReleaseSurface() {}
    virtual BOOL EraseBackground(CDC*) { return FALSE; }

    // Wheel zoom: 0.001 * delta * zoom more (rounded to 6 decimals); no repaint.
    BOOL OnMouseWheel(UINT flags, short delta, CPoint point);
    // The zoom changed by the step, never below kMinZoom (a zoom of 0 or below would freeze
    // or invert the picture).
    void AddZoom(double step);
    static constexpr double kMinZoom = 1e-6;
    void RegisterHandlers(CHandlerTable& table) override;

protected:
    // The client rectangle, normalised (left <= right, top <= bottom).
    CRect NormalisedClient() const;
};

class CGDIControl : public MivoDrawControl
{
public:
    void InitSurface() override;
    void DrawView() override;
    void Resize(UINT type, int cx, int cy) override;
    void MouseMoved(UINT flags, CPoint point) override;
    // The matrix the model is drawn with: the view with its Y column negated and the centre
    // of the client area added to the translation.
    CMatrix44 ScreenMatrix() const;
};
