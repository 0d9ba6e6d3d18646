/*
 * Shows a model in a window through OpenGL and lets the mouse turn, zoom and pan it. The set-up
 * has to come first: it creates the context and remembers the one that was current. Mouse moves
 * change the angles, the zoom or the view matrix and ask for a repaint, and drawing rebuilds both
 * matrices from these values each time. The release puts the remembered context back.
 */
#include "frame/GLControl.h"

#include "base/msgbox.h"
#include "geometry/ElemDraw.h"
#include "operations/OneUsinage.h"
#include "ui/DC.h"

#include <cerrno>
#include <cmath>

namespace {

// The system's last error stands in errno here.
void ReportFormatError(const char* call)
{
    CString text;
    text.Format("%s returned error code %d.", call, errno);
    AfxMessageBox(text, MB_OK);
}

// An angle past a whole turn either way starts again from 0.
float WrapTurn(float a)
{
    // The excess is dropped, not carried over: 359.75 plus 0.5 gives 0, not 0.25. Exactly 360 is
    // kept.
    return a > 360.f || a < -360.f ? 0.f : a;
}

} // namespace

void CGLControl::InitSurface()
{
    PIXELFORMATDESCRIPTOR pfd;
    InitPixelFormat(&pfd);
    drawDC = GetDC();
    if (!drawDC)
        return;
    const HDC dc = drawDC->GetSafeHdc();
    pixelFormat = ChoosePixelFormat(dc, &pfd);
    // With no match, format 1, the first of the device, is taken, and its description replaces the
    // requested one for SetPixelFormat.
    if (pixelFormat == 0) {
        pixelFormat = 1;
        if (!DescribePixelFormat(dc, 1, sizeof pfd, &pfd)) {
            ReportFormatError("DescribePixelFormat");
            return;
        }
    }
    if (!SetPixelFormat(dc, pixelFormat, &pfd)) {
        ReportFormatError("SetPixelFormat");
        return;
    }
    // Read before wglMakeCurrent below replaces them; ReleaseSurface needs both.
    previousDC = wglGetCurrentDC();
    previousContext = wglGetCurrentContext();
    renderContext = wglCreateContext(dc);
    // Shared while the new context has no display lists of its own yet, as the call requires.
    wglShareLists(previousContext, renderContext);
    wglMakeCurrent(dc, renderContext);
    clientRect = NormalisedClient();
    glFrontFace(GL_CW);
    InitGLState();
    glViewport(0, 0, clientRect.Width(), clientRect.Height());
    Invalidate(TRUE);
}

void CGLControl::DrawView()
{
    // Without the validation, Windows would keep sending paint messages for a window that draws
    // nothing.
    if (!model || !m_hWnd || !IsWindowVisible()) {
        if (m_hWnd)
            ValidateRect(nullptr);
        return;
    }
    // Another view's paint may have made its own context current since.
    if (renderContext && drawDC)
        wglMakeCurrent(drawDC->GetSafeHdc(), renderContext);
    glDrawBuffer(GL_BACK);
    glLineWidth(1);
    glDisable(GL_LINE_STIPPLE);
    glEnable(GL_BLEND);
    // glClear obeys the depth mask, so writing must be on for the depth buffer to be cleared.
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    // One model unit spans zoom pixels, the view centred on the window.
    const double w = clientRect.Width() > 0 ? clientRect.Width() : 1;
    const double h = clientRect.Height() > 0 ? clientRect.Height() : 1;
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glScaled(2 * zoom / w, 2 * zoom / h, 0.00001);
    glMatrixMode(GL_MODELVIEW);
    CMatrix44 m = view;
    m.m[2] = -m.m[2];
    m.m[6] = -m.m[6];
    m.m[10] = -m.m[10];
    // The translation is held in pixels, and the projection multiplies by zoom. At zoom 2 a pan of
    // 50 becomes 25 units, which is 50 pixels again.
    m.m[12] /= zoom;
    m.m[13] /= zoom;
    m.m[14] /= zoom;
    m.SetAxesLength(1);
    glLoadMatrixd(m.m);
    glRotatef(angleX, 1, 0, 0);
    glRotatef(angleY, 0, 1, 0);

    glColor3f(0, 0, 0);
    if (CDC* dc = GetDC()) {
        model->Draw(drawState, dc, &view, 0);
        ReleaseDC(dc);
    }
    glFlush();
    if (drawDC)
        SwapBuffers(drawDC->GetSafeHdc());
    ValidateRect(nullptr);
}

void CGLControl::Resize(UINT type, int cx, int cy)
{
    Default();
    clientRect = NormalisedClient();
    if (cx > 0 && cy > 0 && type != SIZE_MINIMIZED) {
        if (renderContext && drawDC)
            wglMakeCurrent(drawDC->GetSafeHdc(), renderContext);
        glViewport(0, 0, cx, cy);
        // DrawView loads its own projection at the next paint.
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
    }
}

void CGLControl::MouseMoved(UINT flags, CPoint point)
{
    // The last position is updated on moves without a button too, so a drag starts without a jump.
    // With the left button, 20 pixels down turn angleX by 10 degrees.
    const int dx = static_cast<int>(point.x - previousX);
    const int dy = static_cast<int>(point.y - previousY);
    previousX = static_cast<float>(point.x);
    previousY = static_cast<float>(point.y);
    if (flags & MK_LBUTTON) {
        angleX = WrapTurn(angleX + 0.5f * static_cast<float>(dy));
        angleY = WrapTurn(angleY + 0.5f * static_cast<float>(dx));
    } else if (flags & MK_MBUTTON) {
        AddZoom(RoundTo(0.001 * dy * zoom, 6));
    } else if (flags & MK_RBUTTON) {
        // Window y grows downwards, hence the minus sign.
        view.AddTranslation(dx, -dy, 0);
    }
    Invalidate(TRUE);
    Default();
}

void CGLControl::ReleaseSurface()
{
    if (!renderContext)
        return;
    // The old context is made current before this one is deleted; the null pointer then makes a
    // second call harmless.
    wglMakeCurrent(previousDC, previousContext);
    wglDeleteContext(renderContext);
    renderContext = nullptr;
}
