// The OpenGL variant of the preview control: its own rendering context on the window's device
// context, sharing the display lists of the context current at its set-up, which it makes
// current again when the window goes.
#pragma once

#include "frame/DrawControl.h"

#include "gl/wgl.h"

class CGLControl : public MivoDrawControl
{
public:
    CGLControl() = default;

    // Pixel format and rendering context; a format that cannot be described or set shows its
    // message and leaves the control without a context.
    void InitSurface() override;
    void DrawView() override;
    void Resize(UINT type, int cx, int cy) override;
    // Left button: turns by half a degree a pixel; middle: zooms; right: pans.
    void MouseMoved(UINT flags, CPoint point) override;
    void ReleaseSurface() override;
    BOOL EraseBackground(CDC*) override { return TRUE; }

    HGLRC renderContext = nullptr;
    int pixelFormat = 0;
    // What was current when the set-up ran.
    HDC previousDC = nullptr;
    HGLRC previousContext = nullptr;
};
