/*
 * Draws the document's scene in a window, through OpenGL or GDI, and renders it to bitmaps and
 * printed pages as well. OnDraw prepares the target, DrawSceneInWindow sets the culling window,
 * and DrawScene draws the drawing and then the overlay on top of it. The view matrix, scale, pan
 * offset and render area are the shared state behind these steps; rendering at another size
 * changes them for a while and puts them back. In OpenGL a kept copy of the drawing lets a running
 * pick mode repaint the overlay alone. The feedback functions at the end draw single elements over
 * the picture already shown.
 */
#include "frame/Graphic.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "base/CFile.h"
#include "base/msgbox.h"
#include "document/AppState.h"
#include "document/UsinagesDoc.h"
#include "drilling_turning/holes/Percages.h"
#include "frame/MainFrame.h"
#include "frame/UviewPageEdit.h"
#include "geometry/ActiveDocument.h"
#include "geometry/ActiveView.h"
#include "geometry/DisplayState.h"
#include "geometry/ElemDraw.h"
#include "geometry/GlobalOrigin.h"
#include "geometry/GrElemTree.h"
#include "geometry/LayerColors.h"
#include "geometry/PenAndLStyles.h"
#include "geometry/ProgramOriginElem.h"
#include "geometry/Referentiel.h"
#include "geometry/RotarySolver.h"
#include "geometry/Segment_type.h"
#include "gl/LineBatch.h"
#include "gl/wgl.h"
#include "operations/OneUsinage.h"
#include "operations/WorkPlane.h"
#include "picking/Pick.h"
#include "tools/ToolShape.h"
#include "ui/DC.h"
#include "ui/GdiObjects.h"
#include "ui/ImageIO.h"
#include "ui/ToolBar.h"
#include "ui/XorOverlay.h"

namespace {

// The view that the free feedback functions at the end draw in. While it is null they return
// without drawing.
CGraphic* g_ActiveGraphic = nullptr;
CUviewPageEdit* g_EditPage = nullptr;
// Set while OnDraw runs, and shared by all views: a nested paint returns at once, and feedback
// drawn meanwhile does not swap the buffers.
bool g_Drawing = false;
bool g_WindowCulling = true;

void GlColor(COLORREF c)
{
    glColor3ub(GetRValue(c), GetGValue(c), GetBValue(c));
}

// Converts a colour setting to OpenGL's floats from 0 to 1. The unset value -1 gives white, 255 /
// 255 = 1 in each channel.
void GlColorOrBlack(int c, GLfloat out[3])
{
    const COLORREF v = c == -1 ? RGB(255, 255, 255) : static_cast<COLORREF>(c);
    out[0] = GetRValue(v) / 255.0f;
    out[1] = GetGValue(v) / 255.0f;
    out[2] = GetBValue(v) / 255.0f;
}

// The system's last error stands in errno here.
void ReportGlError(const char* call)
{
    CString text;
    text.Format("%s returned error code %d.", call, errno);
    AfxMessageBox(text, MB_OK | MB_ICONSTOP);
}

// The records' and pick modes' drawing in the active view.
class CGraphicActiveView : public CActiveView {
public:
    void DrawElem(CGraphicElem* e, int drawType, COneUsinage* placing) override
    {
        // The mask folds negative draw types onto the byte codes that DrawElemInActiveView tests:
        // -1 becomes 255 and -2 becomes 254.
        DrawElemInActiveView(e, drawType & 0xFF, 0, placing);
    }
    void DrawUsinage(COneUsinage* op, int drawType) override { DrawUsinageInActiveView(op, drawType, 0); }
    void UpdateNow() override { UpdateActiveView(); }
};
CGraphicActiveView g_ActiveViewDrawing;

}  // namespace

CGraphic* GetActiveGraphic() { return g_ActiveGraphic; }
// Sets the view and the drawing adapter together. The adapter holds no view of its own and reaches
// it through g_ActiveGraphic, so a null view also withdraws the adapter.
void SetActiveGraphic(CGraphic* view)
{
    g_ActiveGraphic = view;
    SetActiveView(view ? &g_ActiveViewDrawing : nullptr);
}
void CGraphic::SetWindowCulling(bool on) { g_WindowCulling = on; }
bool CGraphic::GetWindowCulling() { return g_WindowCulling; }
void CGraphic::SetOpenEditPage(CUviewPageEdit* page) { g_EditPage = page; }
CUviewPageEdit* CGraphic::GetOpenEditPage() { return g_EditPage; }

// State 1 presses the toolbar button and 0 releases it. State 2, in which OnDraw frames
// m_RubberBand, leaves the button as it stands.
void CGraphic::SetZoomWindowState(BYTE state)
{
    m_ZoomWindowState = state;
    // The zoom button stays pressed while a zoom window is waited for or drawn.
    if (state <= 1)
        if (CMainFrame* frame = GetMainFrame())
            frame->SetViewButtonState(ID_ZOOM_WINDOW, state == 1 ? TBBS_CHECKED : TBBS_BUTTON);
}

void CGraphic::CancelZoomWindow()
{
    SetZoomWindowState(0);
    m_RubberBand.SetRectEmpty();
    Invalidate(FALSE);
}

// The off-screen target of one print or bitmap rendering: a memory bitmap, in OpenGL mode a
// context of its own, and the context that was current before. BeginGlPrint fills it and
// EndGlPrint takes it down. The bitmap must be deselected from memDC before it can be deleted,
// hence oldBitmap.
struct CGraphic::PrintState {
    CDC memDC;
    CBitmap bitmap;
    CBitmap* oldBitmap = nullptr;
    HGLRC rc = nullptr;
    HDC savedDC = nullptr;
    HGLRC savedRC = nullptr;
    int width = 0;
    int height = 0;
};

// The drawing of the last OpenGL window repaint, as it stood where the overlay begins: its
// pixels, the view it was drawn for and the OpenGL state the overlay started from.
struct CGraphic::DrawingCopy {
    GLFRAMECOPY frame;
    // These members down to the background colours are the key of the copy: Fits compares them
    // with the current values before the pixels are used again.
    CMatrix44 view;
    double scale = 0;
    CVector pan;
    CRect area;
    int bkg1 = 0, bkg2 = 0;
    // The state that the drawing left for the overlay.
    GLfloat colour[4] = {0, 0, 0, 0};
    GLfloat lineWidth = 1, pointSize = 1;
    GLint stippleRepeat = 1, stipplePattern = 0xFFFF;
    GLint blendSrc = GL_ONE, blendDst = GL_ZERO, logicMode = GL_COPY, shadeModel = GL_SMOOTH, matrixMode = GL_MODELVIEW;
    GLint texture = 0, polygonMode[2] = {GL_FILL, GL_FILL};
    GLdouble modelView[16] = {}, projection[16] = {};
    struct Cap {
        GLenum cap;
        GLboolean on;
    };
    // The depth and stencil tests are not in this list, because DrawScene keeps a copy only when
    // both are off.
    Cap caps[9] = {{GL_LINE_STIPPLE, 0}, {GL_BLEND, 0},     {GL_COLOR_LOGIC_OP, 0},
                   {GL_TEXTURE_2D, 0},   {GL_LIGHTING, 0},  {GL_CULL_FACE, 0},
                   {GL_COLOR_MATERIAL, 0}, {GL_ALPHA_TEST, 0}, {GL_LINE_SMOOTH, 0}};

    // Has to run right after the drawing and before the overlay, with the same context current,
    // since it records the state as the drawing left it.
    void ReadState()
    {
        glGetFloatv(GL_CURRENT_COLOR, colour);
        glGetFloatv(GL_LINE_WIDTH, &lineWidth);
        glGetFloatv(GL_POINT_SIZE, &pointSize);
        glGetIntegerv(GL_LINE_STIPPLE_REPEAT, &stippleRepeat);
        glGetIntegerv(GL_LINE_STIPPLE_PATTERN, &stipplePattern);
        glGetIntegerv(GL_BLEND_SRC, &blendSrc);
        glGetIntegerv(GL_BLEND_DST, &blendDst);
        glGetIntegerv(GL_LOGIC_OP_MODE, &logicMode);
        glGetIntegerv(GL_SHADE_MODEL, &shadeModel);
        glGetIntegerv(GL_MATRIX_MODE, &matrixMode);
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture);
        glGetIntegerv(GL_POLYGON_MODE, polygonMode);
        glGetDoublev(GL_MODELVIEW_MATRIX, modelView);
        glGetDoublev(GL_PROJECTION_MATRIX, projection);
        for (Cap& c : caps)
            c.on = glIsEnabled(c.cap);
    }
    // Restored pixels alone would let the overlay start from the state that PrepareGLFrame set.
    // This brings back the colour, line style, blending and matrices that it would find after a
    // real drawing.
    void ApplyState() const
    {
        glColor4fv(colour);
        glLineWidth(lineWidth);
        glPointSize(pointSize);
        glLineStipple(stippleRepeat, static_cast<GLushort>(stipplePattern));
        glBlendFunc(static_cast<GLenum>(blendSrc), static_cast<GLenum>(blendDst));
        glLogicOp(static_cast<GLenum>(logicMode));
        glShadeModel(static_cast<GLenum>(shadeModel));
        glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(texture));
        glPolygonMode(GL_FRONT, static_cast<GLenum>(polygonMode[0]));
        glPolygonMode(GL_BACK, static_cast<GLenum>(polygonMode[1]));
        // Loading a matrix needs its own matrix mode, so the recorded mode can be set only after
        // both matrices are in.
        glMatrixMode(GL_PROJECTION);
        glLoadMatrixd(projection);
        glMatrixMode(GL_MODELVIEW);
        glLoadMatrixd(modelView);
        glMatrixMode(static_cast<GLenum>(matrixMode));
        for (const Cap& c : caps) {
            if (c.on)
                glEnable(c.cap);
            else
                glDisable(c.cap);
        }
    }
    // Compares without tolerance, so a copy taken at a scale or pan that differs in the last digit
    // does not fit. Changes in the document are not looked at here; ChooseDrawPass covers them
    // through the invalidation counts.
    bool Fits(const CGraphic& v) const
    {
        const CMivoSettings& s = MivoSettings();
        return std::memcmp(view.m, v.m_ViewMatrix.m, sizeof view.m) == 0 && scale == v.m_Scale &&
               pan.x == v.m_PanOffset.x && pan.y == v.m_PanOffset.y && pan.z == v.m_PanOffset.z &&
               area == v.m_RenderArea && bkg1 == s.bkgColor1 && bkg2 == s.bkgColor2;
    }
};

CGraphic::CGraphic()
{
    m_Scale = 1.0;
    m_ViewMatrix.SetIdentity();
    m_PanOffset.Set(0, 0, 0);
    SetShadedMode(0);
}

CGraphic::~CGraphic()
{
    if (g_ActiveGraphic == this)
        g_ActiveGraphic = nullptr;
    if (m_RC) {
        // Only this view's context is unbound; if another one is current, it stays current.
        if (wglGetCurrentContext() == m_RC)
            wglMakeCurrent(nullptr, nullptr);
        wglDeleteContext(m_RC);
    }
}

// Gives null when the view has no document or one of another class, so callers test the result
// before using it.
CUsinagesDoc* CGraphic::GetDocument() const
{
    return dynamic_cast<CUsinagesDoc*>(m_pDocument);
}

void CGraphic::ShowHelp(const CString& topic)
{
    MainFrame_ShowHelp(topic);
}

// Builds the matrix from model coordinates to window pixels. Points are row vectors, with the
// translation in m[12] to m[14]. The view matrix is scaled, Y is negated because window Y grows
// downwards, and the pan offset is added. With an identity view, scale 2 and pan (400, 300), the
// model point (10, 20) lands on (420, 260).
void CGraphic::GetScreenMatrix(CMatrix44& out) const
{
    out = m_ViewMatrix;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c)
            out.m[4 * r + c] *= m_Scale;
    for (int r = 0; r < 4; ++r)
        out.m[4 * r + 1] = -out.m[4 * r + 1];
    // The pan offset is in pixels, so it is added after the scaling; adding it earlier would
    // multiply it by the scale.
    out.m[12] += m_PanOffset.x;
    out.m[13] += m_PanOffset.y;
}

void CGraphic::SetRenderArea(int left, int top, int right, int bottom)
{
    m_RenderArea.SetRect(left, top, right, bottom);
    m_RotationCentreFixed = 0;
}

// ---------------------------------------------------------------------------------------------
// Window set-up and size

void CGraphic::SetupGL()
{
    // Creates the window's context once and leaves it not current; OnDraw makes it current for
    // each frame. If a step fails, m_RC stays null, and OnDraw then paints nothing in the window
    // in OpenGL mode.
    if (GetDisplayMode() != DISPLAY_OPENGL || m_RC)
        return;
    m_WindowDC.reset();
    CDC* dc = GetDC();
    if (!dc)
        return;
    PIXELFORMATDESCRIPTOR pfd;
    InitPixelFormat(&pfd);
    int format = ChoosePixelFormat(dc->GetSafeHdc(), &pfd);
    // When no format matches, format 1 is tried, and pfd is filled from it so that the description
    // passed to SetPixelFormat belongs to that index.
    if (format == 0) {
        format = 1;
        if (!DescribePixelFormat(dc->GetSafeHdc(), format, sizeof pfd, &pfd)) {
            ReportGlError("DescribePixelFormat");
            ReleaseDC(dc);
            return;
        }
    }
    if (!SetPixelFormat(dc->GetSafeHdc(), format, &pfd)) {
        ReportGlError("SetPixelFormat");
        ReleaseDC(dc);
        return;
    }
    m_RC = wglCreateContext(dc->GetSafeHdc());
    if (!m_RC) {
        ReportGlError("wglCreateContext");
        ReleaseDC(dc);
        return;
    }
    if (!wglMakeCurrent(dc->GetSafeHdc(), m_RC)) {
        ReportGlError("wglMakeCurrent");
        wglDeleteContext(m_RC);
        m_RC = nullptr;
        ReleaseDC(dc);
        return;
    }
    InitGLState();
    wglMakeCurrent(nullptr, nullptr);
    ReleaseDC(dc);
}

// Lets the picture grow with the window by following the side that changed most. From 800 x 600 to
// 800 x 900 the width changes by 0 and the height by 300, so the scale is multiplied by 900 / 600
// = 1.5. The view's centre moves to the middle of the new area.
void CGraphic::OnSize(int width, int height)
{
    const int w0 = m_RenderArea.Width();
    const int h0 = m_RenderArea.Height();
    m_RenderArea.SetRect(0, 0, width, height);
    m_RotationCentreFixed = 0;
    // An empty previous area gives no ratio, and a new size of 0 x 0 gives a factor of 0. The
    // scale is kept in both cases, so a window that shrinks to nothing and comes back shows the
    // same picture.
    if (w0 != 0 && h0 != 0) {
        const double factor = std::abs(width - w0) <= std::abs(height - h0) ? static_cast<double>(height) / h0
                                                                             : static_cast<double>(width) / w0;
        if (factor > 0)
            m_Scale *= factor;
    }
    m_PanOffset.Set(width / 2.0, height / 2.0, 0);
    // The model length of one pixel: a scale of 4 pixels per unit gives 0.25.
    SetPixelSize(m_Scale > 0 ? 1.0 / m_Scale : 1.0);
    if (m_hWnd)
        Invalidate(FALSE);
}

void CGraphic::OnInitialUpdate()
{
    CUsinagesDoc* doc = GetDocument();
    if (!doc)
        return;
    doc->SetGraphicView(this);
    CRect client;
    GetClientRect(&client);
    m_RenderArea = client;
    m_Scale = 1.0;
    m_ViewMatrix = doc->GetCurrentRef() ? doc->GetCurrentRef()->GetLocalToWorld() : CMatrix44();
    // The size of the picture lives in m_Scale alone, so the axes taken from the work plane's
    // frame are brought to length 1.
    m_ViewMatrix.SetAxesLength(1.0);
    m_PanOffset.Set(client.Width() / 2.0, client.Height() / 2.0, 0);
    m_ZoomWindowState = 0;
    m_Highlighted = nullptr;
    CView::OnInitialUpdate();
}

// Paints before it returns instead of waiting for the message loop. AnimateRotaryAxes relies on
// this to show each frame of a turn.
void CGraphic::RedrawNow()
{
    if (!m_hWnd)
        return;
    Invalidate(FALSE);
    UpdateWindow();
}

void CGraphic::RegisterHandlers(CHandlerTable& table)
{
    CView::RegisterHandlers(table);
    table.OnMessage(WM_CREATE, [this](WPARAM, LPARAM) -> LRESULT {
        // The rubber bands' overlay from the start: the view's scene is kept, so that moving
        // feedback repaints the overlay alone.
        GetWindowXorOverlay(this);
        SetupGL();
        return 0;
    });
    // Reports the background as erased. OnDraw paints the whole area itself, and erasing first
    // would make the window flicker.
    table.OnMessage(WM_ERASEBKGND, [](WPARAM, LPARAM) -> LRESULT { return 1; });
    RegisterMouseHandlers(table);
    // The point pick's timer (5) goes to the document's pick mode.
    table.OnTimer([this](UINT_PTR id) {
        CUsinagesDoc* doc = GetDocument();
        if (CPick* mode = doc ? dynamic_cast<CPick*>(doc->GetCurrentTool()) : nullptr)
            mode->StopTimer(id);
    });
    table.OnSize([this](UINT, int cx, int cy) { OnSize(cx, cy); });
    // The context is deleted while the window still exists. m_RC is cleared so that the destructor
    // does not delete it a second time.
    table.OnMessage(WM_DESTROY, [this](WPARAM, LPARAM) -> LRESULT {
        if (m_RC) {
            if (wglGetCurrentContext() == m_RC)
                wglMakeCurrent(nullptr, nullptr);
            wglDeleteContext(m_RC);
            m_RC = nullptr;
        }
        return Default();
    });
    table.OnCommand(ID_FILE_PRINT, [this] { PrintPages(nullptr); });
    table.OnCommand(ID_FILE_PRINT_DIRECT, [this] { PrintPages(nullptr); });
    table.OnCommand(ID_FILE_PRINT_PREVIEW, [this] { PrintPreview(nullptr); });
}

// ---------------------------------------------------------------------------------------------
// Drawing

void CGraphic::PrepareGLFrame(bool printing)
{
    // Clears the buffers, paints the background and loads the view's matrices into the context
    // that is current. The scene depends on the result: DrawDrawing reads the model-view matrix
    // back for the machinings.
    const CMivoSettings& s = MivoSettings();
    glDrawBuffer(GL_BACK);
    glLineWidth(1.0f);
    glDisable(GL_LINE_STIPPLE);
    glEnable(GL_BLEND);
    glDepthMask(GL_TRUE);
    glClearColor(1, 1, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // A volume for the background quad only: at z = -10000 it lies just inside the far plane of
    // 10001. Both matrices are replaced further down.
    glOrtho(-1, 1, -1, 1, 2, 10001);
    // Saves the enables and the texture and polygon state, so that what is switched off for the
    // background is back in place for the scene.
    glPushAttrib(GL_TEXTURE_BIT | GL_ENABLE_BIT | GL_POLYGON_BIT);
    glDisable(GL_CULL_FACE);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    // A printed frame keeps the white of glClear. On the screen the quad runs from the first
    // background colour at the top to the second at the bottom, or is plain when the second is
    // unset.
    if (!printing) {
        GLfloat top[3], bottom[3];
        GlColorOrBlack(s.bkgColor1, top);
        GlColorOrBlack(s.bkgColor2 == -1 ? s.bkgColor1 : s.bkgColor2, bottom);
        glBegin(GL_QUADS);
        glColor3fv(top);
        glVertex3d(-1, 1, -10000);
        glVertex3d(1, 1, -10000);
        glColor3fv(bottom);
        glVertex3d(1, -1, -10000);
        glVertex3d(-1, -1, -10000);
        glEnd();
    }
    glPopAttrib();
    // The view's matrices: projection scaled to the render area, model-view the view matrix.
    double w = m_RenderArea.Width() > 0 ? m_RenderArea.Width() : 1;
    double h = m_RenderArea.Height() > 0 ? m_RenderArea.Height() : 1;
    double scale = m_Scale;
    // The view is being drawn to a bitmap of another size, so the scale grows by the same factor
    // as the width. A view 800 wide on a bitmap 1600 wide has a factor of 2, and the picture fills
    // the same share of both.
    if (m_DibScaleX > 0) {
        scale = m_Scale * m_DibScaleX;
        w = m_Print ? m_Print->width : w;
        h = m_Print ? m_Print->height : h;
    }
    // Maps pixels to OpenGL's range from -1 to 1. At scale 2 in an area 800 wide, the factor is 2
    // * 2 / 800 = 0.005, so a view x of 200 reaches 1, the right edge. The depth factor 0.00001
    // leaves room for depths up to 100000 either way.
    GLdouble proj[16] = {2 * scale / w, 0, 0, 0, 0, 2 * scale / h, 0, 0, 0, 0, 0.00001, 0, 0, 0, 0, 1};
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixd(proj);
    CMatrix44 mv = m_ViewMatrix;
    mv.SetAxesLength(1.0);
    // The projection above keeps the sign of Z, so the axes' Z parts are turned here: of two
    // points, the one with the greater view Z gets the smaller depth value.
    for (int r = 0; r < 3; ++r)
        mv.m[4 * r + 2] = -mv.m[4 * r + 2];
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixd(mv.m);
}

// Draws one frame: in OpenGL to the window's back buffer or to the context that BeginGlPrint left
// current, in GDI through an off-screen bitmap. m_DrawingDC and g_Drawing hold for the length of
// the call, so any return after they are set must clear them, or no view would paint again.
void CGraphic::OnDraw(CDC* dc)
{
    if (g_Drawing || !dc)
        return;
    CUsinagesDoc* doc = GetDocument();
    if (!doc)
        return;
    const BYTE mode = GetDisplayMode();
    if (mode == DISPLAY_NONE)
        return;
    g_Drawing = true;
    m_DrawingDC = dc;
    // Whoever asks for a repaint from now on asks for one after this.
    m_PaintedCount = GetInvalidateCount();
    m_ReusedDrawing = false;
    if (mode == DISPLAY_OPENGL) {
        const bool printing = dc->IsPrinting() != FALSE;
        if (!m_Print || !m_Print->rc) {
            if (!m_RC) {
                m_DrawingDC = nullptr;
                g_Drawing = false;
                return;
            }
            // A paint can arrive while another context is current, so that one is noted here and
            // made current again after the swap.
            const HDC savedDC = wglGetCurrentDC();
            const HGLRC savedRC = wglGetCurrentContext();
            CDC* wdc = GetDC();
            wglMakeCurrent(wdc->GetSafeHdc(), m_RC);
            glViewport(0, 0, m_RenderArea.Width(), m_RenderArea.Height());
            m_Pass = ChooseDrawPass(printing);
            // A drawing drawn without keeping its copy leaves no copy of an older one.
            if (m_Pass == PASS_WHOLE)
                m_DrawingCopy.reset();
            PrepareGLFrame(printing);
            DrawSceneInWindow(dc);
            m_Pass = PASS_WHOLE;
            // OpenGL transforms a light's position by the model-view matrix current at the call.
            // Setting it under the identity ties the light to the viewer, not to the turning part.
            GLfloat light[4] = {0, 0, -1, 0};
            glMatrixMode(GL_MODELVIEW);
            glPushMatrix();
            glLoadIdentity();
            glLightfv(GL_LIGHT0, GL_POSITION, light);
            glPopMatrix();
            glFlush();
            SwapBuffers(wdc->GetSafeHdc());
            wglMakeCurrent(savedDC, savedRC);
            ReleaseDC(wdc);
        } else {
            // BeginGlPrint has already made the print context current and set its viewport. A
            // picture scaled by m_DibScaleX is drawn without a culling window, since that window
            // is computed from the unscaled area.
            PrepareGLFrame(printing);
            if (m_DibScaleX > 0)
                DrawScene(dc);
            else
                DrawSceneInWindow(dc);
            glFlush();
            // The bitmap is read through GDI next, so the rendering has to be complete and not
            // merely sent off.
            glFinish();
        }
    } else {
        // GDI: an off-screen bitmap copied to the window in one blit.
        CRect r = m_RenderArea;
        if (r.IsRectEmpty())
            GetClientRect(&r);
        CDC mem;
        CBitmap bmp;
        // Creating the memory DC and the bitmap is part of this test. If either fails, the scene
        // is drawn straight onto the given DC, so the picture still appears.
        const bool direct = dc->IsPrinting() || !mem.CreateCompatibleDC(dc) ||
                            !bmp.CreateCompatibleBitmap(dc, std::max(1, r.Width()), std::max(1, r.Height()));
        CDC* target = direct ? dc : &mem;
        CBitmap* old = direct ? nullptr : mem.SelectObject(&bmp);
        const CMivoSettings& s = MivoSettings();
        if (!dc->IsPrinting()) {
            const COLORREF top = s.bkgColor1 == -1 ? RGB(255, 255, 255) : static_cast<COLORREF>(s.bkgColor1);
            const COLORREF bottom = s.bkgColor2 == -1 ? top : static_cast<COLORREF>(s.bkgColor2);
            TRIVERTEX v[2];
            v[0].x = 0;
            v[0].y = 0;
            // Gradient vertices take 16-bit channels, so the 8-bit value goes to the high byte:
            // 0x80 becomes 0x8000.
            v[0].Red = static_cast<COLOR16>(GetRValue(top) << 8);
            v[0].Green = static_cast<COLOR16>(GetGValue(top) << 8);
            v[0].Blue = static_cast<COLOR16>(GetBValue(top) << 8);
            v[0].Alpha = 0;
            v[1].x = r.Width();
            v[1].y = r.Height();
            v[1].Red = static_cast<COLOR16>(GetRValue(bottom) << 8);
            v[1].Green = static_cast<COLOR16>(GetGValue(bottom) << 8);
            v[1].Blue = static_cast<COLOR16>(GetBValue(bottom) << 8);
            v[1].Alpha = 0;
            GRADIENT_RECT gr = {0, 1};
            target->GradientFill(v, 2, &gr, 1, GRADIENT_FILL_RECT_V);
        }
        target->SetBkMode(TRANSPARENT);
        // Feedback drawn during this paint finds the off-screen DC through GetDrawingDC. Drawn on
        // the window instead, it would be covered by the blit below.
        m_DrawingDC = target;
        DrawSceneInWindow(target);
        if (!direct) {
            dc->BitBlt(0, 0, r.Width(), r.Height(), &mem, 0, 0, SRCCOPY);
            // The bitmap has to leave the DC before both go out of scope, because GDI does not
            // delete a bitmap that is still selected.
            mem.SelectObject(old);
        }
    }
    // The zoom window being drawn: a frame of 2 pixels in light grey.
    if (m_ZoomWindowState == 2 && !m_RubberBand.IsRectEmpty() && !dc->IsPrinting()) {
        CBrush grey(RGB(200, 200, 200));
        CRect band = m_RubberBand;
        dc->FrameRect(&band, &grey);
        band.DeflateRect(1, 1);
        dc->FrameRect(&band, &grey);
    }
    // This paint has used up the overlay request; the next one needs a new InvalidateOverlay.
    m_OverlayAsked = false;
    m_DrawingDC = nullptr;
    g_Drawing = false;
}

// PASS_WHOLE draws without a copy, PASS_KEEP draws and saves one, and PASS_OVERLAY reuses it and
// draws only what lies on top. The last needs proof that nothing but InvalidateOverlay has asked
// for this paint: the count noted there must still be the current one.
CGraphic::DrawPass CGraphic::ChooseDrawPass(bool printing) const
{
    CUsinagesDoc* doc = GetDocument();
    // The copy serves the picks of a running pick mode. Machinings (drawn with the depth
    // test, moving the document's current position) and the simulated tool are drawn always.
    if (printing || !doc || !dynamic_cast<CPick*>(doc->GetCurrentTool()) || doc->m_SimulatedUsinage ||
        (!doc->m_SortedUsinages.IsEmpty() && IsMachiningsLayerShown()))
        return PASS_WHOLE;
    if (m_OverlayAsked && m_OverlayCount == GetInvalidateCount() && m_DrawingCopy && m_DrawingCopy->Fits(*this))
        return PASS_OVERLAY;
    return PASS_KEEP;
}

// Asks for a repaint that may reuse the copy. Say the last paint noted count 10. This call finds
// 10, invalidates, and notes 11 as its own. A second call finds 11 and is still an overlay
// request. Had other code raised the count to 12 in between, it would match neither, and the paint
// stays a whole one until it has been done.
void CGraphic::InvalidateOverlay(const CRect* area)
{
    if (!m_hWnd)
        return;
    // A repaint that someone else asked for and that has not begun stays a whole one.
    const UINT count = GetInvalidateCount();
    const bool whole = count != m_PaintedCount && !(m_OverlayAsked && count == m_OverlayCount);
    if (area)
        InvalidateRect(area, FALSE);
    else
        Invalidate(FALSE);
    m_OverlayAsked = !whole;
    m_OverlayCount = GetInvalidateCount();
}

// Repaints the overlay at once, or returns false. If InvalidateOverlay has already run by then,
// the window stays invalidated and the whole repaint comes with the next paint.
bool CGraphic::RepaintOverlayNow()
{
    if (!m_hWnd || g_Drawing || GetDisplayMode() != DISPLAY_OPENGL || !m_RC)
        return false;
    InvalidateOverlay();
    if (ChooseDrawPass(false) != PASS_OVERLAY)
        return false;
    UpdateWindow();
    return true;
}

void CGraphic::DrawSceneInWindow(CDC* dc)
{
    // The screen matrix puts the view's centre at the pan offset; OpenGL's projection puts
    // it at the render area's centre, the GDI bitmap starts at the area's corner.
    const double w = m_RenderArea.Width(), h = m_RenderArea.Height();
    // Printing goes without a culling window, as does an empty area, which has no extent to cull
    // against.
    if (!g_WindowCulling || dc->IsPrinting() || w <= 0 || h <= 0) {
        DrawScene(dc);
        return;
    }
    // With an area of 800 x 600 and a pan of (500, 300), GDI shows the screen x from 0 to 800,
    // while OpenGL, centring the pan, shows 100 to 900. Culling with the wrong one would drop
    // visible elements at an edge.
    DrawWindow window{0, 0, w, h};
    if (GetDisplayMode() == DISPLAY_OPENGL)
        window = {m_PanOffset.x - w / 2, m_PanOffset.y - h / 2, m_PanOffset.x + w / 2, m_PanOffset.y + h / 2};
    // The culling window holds for this scene only. It is withdrawn below, so that feedback drawn
    // later is not cut by it.
    SetDrawWindow(&window);
    {
        // The inner block ends the GDI line batch before the culling window is withdrawn. OpenGL
        // batches its lines in DrawDrawing and DrawOverlay.
        std::optional<CDCLineBatch> lines;
        if (GetDisplayMode() != DISPLAY_OPENGL)
            lines.emplace(dc);
        DrawScene(dc);
    }
    SetDrawWindow(nullptr);
}

void CGraphic::DrawScene(CDC* dc)
{
    // Not tested here: OnDraw has already returned if there is no document.
    CUsinagesDoc* doc = GetDocument();
    const bool gl = GetDisplayMode() == DISPLAY_OPENGL;
    CMatrix44 screen;
    GetScreenMatrix(screen);
    CPen* savedPen = nullptr;
    CBrush* savedBrush = nullptr;
    // The pen and brush found on the DC are handed to DrawOverlay, which selects them again as its
    // last step, so nothing may return in between.
    if (!gl) {
        savedPen = dc->SelectObject(doc->GetProfilesPen());
        savedBrush = dc->SelectObject(&doc->GetGreyBrush());
        SetSavedPen(savedPen);
    } else {
        GlColor(GetProfilesLayerColor());
    }
    // OpenGL: the arcs' chord tolerance read once a frame.
    std::optional<CGLArcToleranceScope> arcs;
    if (gl)
        arcs.emplace();
    // The drawing below the overlay, or the copy of it that the last repaint kept (only while
    // the depth and stencil buffers stay as glClear left them, which the copy does not hold).
    const bool copying = gl && m_Pass != PASS_WHOLE;
    const bool clean = copying && !glIsEnabled(GL_DEPTH_TEST) && !glIsEnabled(GL_STENCIL_TEST);
    // Read before and after the drawing: a copy is kept only if this value has not changed and
    // both tests are off at the end.
    const UINT enables = copying ? GetGLDepthStencilEnables() : 0;
    // If the copy cannot be restored, the other branch draws everything and tries to save a new
    // one, so a failure costs time but not the picture.
    if (clean && m_Pass == PASS_OVERLAY && m_DrawingCopy && RestoreGLFrame(m_DrawingCopy->frame)) {
        m_DrawingCopy->ApplyState();
        m_ReusedDrawing = true;
    } else {
        DrawDrawing(dc, screen);
        if (copying) {
            if (!m_DrawingCopy)
                m_DrawingCopy = std::make_unique<DrawingCopy>();
            DrawingCopy& c = *m_DrawingCopy;
            const bool kept = clean && enables == GetGLDepthStencilEnables() && !glIsEnabled(GL_DEPTH_TEST) &&
                              !glIsEnabled(GL_STENCIL_TEST) && SaveGLFrame(&c.frame);
            // The key is stored together with the pixels. When the save fails the whole copy is
            // dropped, so that no old key can match pixels that are not there.
            if (kept) {
                c.ReadState();
                std::memcpy(c.view.m, m_ViewMatrix.m, sizeof c.view.m);
                c.scale = m_Scale;
                c.pan = m_PanOffset;
                c.area = m_RenderArea;
                c.bkg1 = MivoSettings().bkgColor1;
                c.bkg2 = MivoSettings().bkgColor2;
            } else {
                m_DrawingCopy.reset();
            }
        }
    }
    DrawOverlay(dc, screen, savedPen, savedBrush);
}

// Draws what lies below the overlay, in a fixed order: image engravings, geometry and profiles,
// machinings, simulated tool. Where the depth test is off, later items cover earlier ones, so
// changing the order changes the picture.
void CGraphic::DrawDrawing(CDC* dc, const CMatrix44& constScreen)
{
    CUsinagesDoc* doc = GetDocument();
    const bool gl = GetDisplayMode() == DISPLAY_OPENGL;
    // A copy that can be modified, because Draw and DrawOnDC take a pointer to a non-const matrix.
    CMatrix44 screen = constScreen;
    // Image engravings first.
    if (!doc->m_Usinages.IsEmpty() && IsProfilesLayerShown()) {
        for (POSITION pos = doc->m_Usinages.GetHeadPosition(); pos;) {
            COneUsinage* op = doc->m_Usinages.GetNext(pos);
            if (op->GetKind() == 8 && op->attributes.IsVisible())
                op->Draw(doc, dc, &screen, 0);
        }
    }
    // Geometry and profiles, the geometry pool first. OpenGL: the elements' lines reach the
    // implementation in runs rather than one by one, the arcs' chord tolerance read once.
    std::optional<CGLLineBatch> batch;
    if (gl)
        batch.emplace();
    // The first operation of the list is the geometry pool. It follows the geometry layer's
    // switch, and with the profiles layer off the loop stops right after it.
    bool first = true;
    for (POSITION pos = doc->m_Usinages.GetHeadPosition(); pos;) {
        COneUsinage* op = doc->m_Usinages.GetNext(pos);
        const bool pool = first;
        first = false;
        // Operations of kind 8 were drawn in the first loop. With the geometry layer off,
        // operations that are not machinable go as well.
        const bool skip = (pool && !IsGeometryLayerShown()) || op->GetKind() == 8 ||
                          (!IsGeometryLayerShown() && !op->machinable) || !op->attributes.IsVisible();
        if (!skip) {
            // Works on a copy, so the operation keeps its own layer. A colour of -1 stands for the
            // profiles layer's colour.
            CAttributes a = op->attributes;
            a.SetLayer(-1);
            CPen opPen;
            if (!gl) {
                // A pen of its own: the line-style table's pen changes with every element.
                const COLORREF c = a.GetColor() == -1 ? GetProfilesLayerColor() : static_cast<COLORREF>(a.GetColor());
                opPen.CreatePen(PS_SOLID, 1, c);
                dc->SelectObject(&opPen);
            } else {
                GlColor(a.GetColor() == -1 ? GetProfilesLayerColor() : static_cast<COLORREF>(a.GetColor()));
            }
            op->Draw(doc, dc, &screen, 0);
            // The operation's own pen must be off the DC before opPen is destroyed at the end of
            // this block, since GDI does not delete a selected pen.
            if (!gl)
                dc->SelectObject(doc->GetProfilesPen());
        }
        if (!IsProfilesLayerShown())
            break;
    }
    // Ends the batch here, before the machinings load other matrices and turn on the depth test,
    // so that lines still collected are not drawn under that state.
    batch.reset();
    // Machinings.
    if (!doc->m_SortedUsinages.IsEmpty() && IsMachiningsLayerShown()) {
        // Drawing the machinings moves the document's current position along, so each frame sets
        // it again from the program origin and the start offsets. Otherwise the first path would
        // begin where the last frame ended.
        const CVector& o = doc->m_ProgramOrigin->GetPosition();
        const MachMecaProperties& meca = doc->m_Meca;
        doc->SetCurrentPosition(o.x + meca.start_X, o.y + meca.start_Y, o.z + meca.start_Z);
        SetGlobalOrigin(o.x + meca.start_X, o.y + meca.start_Y, o.z + meca.start_Z);
        // OpenGL: the machinings load their frames onto the view's model-view matrix.
        CMatrix44 modelView = screen;
        if (gl) {
            // The scale is already in the OpenGL projection, so the machinings get the plain
            // model-view matrix. With the screen matrix that GDI uses, they would be scaled twice.
            glGetDoublev(GL_MODELVIEW_MATRIX, modelView.m);
            batch.emplace();
        }
        for (POSITION pos = doc->m_SortedUsinages.GetHeadPosition(); pos;) {
            COneUsinage* op = doc->m_SortedUsinages.GetNext(pos);
            if (!op->attributes.IsVisible())
                continue;
            if (!gl) {
                dc->SelectObject(doc->GetMachiningsPen());
                dc->SelectObject(&doc->GetGreyBrush());
            } else {
                GlColor(GetMachiningsLayerColor());
                glEnable(GL_DEPTH_TEST);
            }
            doc->SetCurrentFeed(0.12345);
            op->DrawOnDC(doc, dc, gl ? &modelView : &screen, 0);
            // The first visible machining is drawn with the start offsets in the global origin;
            // those after it get the tl_chge offsets.
            SetGlobalOrigin(o.x + meca.tl_chge_X, o.y + meca.tl_chge_Y, o.z + meca.tl_chge_Z);
        }
        batch.reset();
    }
    // The simulated tool at its position, turned by the tool matrix.
    if (doc->m_SimulatedUsinage && doc->simTool && !dc->IsPrinting()) {
        CMatrix44 tool = doc->m_Sim.toolMatrix;
        const CVector& at = doc->m_Sim.toolPos;
        tool.SetTranslation(at.x, at.y, at.z);
        if (gl) {
            glDisable(GL_DEPTH_TEST);
            // OpenGL draws the tool's shape under the current tool matrix.
            Tool_CurrentMatrix() = tool;
        }
        // The light green pen: the dark tool outline pen vanishes on the view's dark background.
        // Unless the full tool is asked for, the outline is drawn, not the shaded solid.
        const int library = Tool_GetGraphicLibrary();
        if (!doc->m_Sim.fullTool)
            Tool_SetGraphicLibrary(0);
        // Points are row vectors, so the left factor acts first: the tool is placed in the model
        // and then seen through the view.
        Tool_Draw(dc, 1, tool * screen, const_cast<CTool&>(*doc->simTool), doc);
        Tool_SetGraphicLibrary(library);
    }
}

// Draws what changes while picking. It runs in each pass, over a fresh drawing or a restored copy,
// and so depends on DrawingCopy::ApplyState to find the same state in both cases. Its last step in
// GDI puts back the DC's pen and brush.
void CGraphic::DrawOverlay(CDC* dc, const CMatrix44& constScreen, CPen* savedPen, CBrush* savedBrush)
{
    CUsinagesDoc* doc = GetDocument();
    const bool gl = GetDisplayMode() == DISPLAY_OPENGL;
    CMatrix44 screen = constScreen;
    // The document's temporary elements (the selection box, construction feedback).
    if (CGrElemTree* temp = doc->GetElemTree()) {
        if (!gl)
            dc->SelectObject(doc->GetGeometryPen());
        for (POSITION pos = temp->GetHeadPosition(); pos;)
            temp->GetNext(pos)->Draw(doc, dc, &screen, 0);
    }
    // The running pick mode draws its picks (OpenGL: their lines in runs).
    if (CPick* mode = dynamic_cast<CPick*>(doc->GetCurrentTool()); mode && !dc->IsPrinting()) {
        std::optional<CGLLineBatch> batch;
        if (gl)
            batch.emplace();
        mode->Draw(dc, screen, 0);
    }
    if (g_EditPage)
        g_EditPage->DrawFeedback(doc, dc, &screen, 0);
    // The program origin and the work planes.
    if (!gl) {
        dc->SelectObject(&doc->GetYellowPen());
    } else {
        // Machinings may have left the depth test on. Without it, the origin and work plane
        // symbols show in front of the part.
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_LINE_STIPPLE);
        glColor3d(1, 1, 0);
    }
    doc->m_ProgramOrigin->Draw(doc, dc, &screen, 8);
    CReferentiel* current = doc->GetCurrentRef();
    (current ? current : doc->GetDefaultRef())->Draw(doc, dc, &screen, 8);
    // Without a current work plane the default one was drawn just above, so it is added here only
    // when another was drawn in its place.
    if (current) {
        doc->GetDefaultRef()->Draw(doc, dc, &screen, 11);
        // m[10] is the Z part of the machine frame's Z axis and is 1 while that axis stands
        // upright. A tilt of 0.001 radian gives 1 - cos = 5e-7, so from about that tilt on the
        // machine frame's own symbol is drawn too.
        const CMatrix44& m = doc->m_ProgramOrigin->GetMachineFrame().GetLocalToWorld();
        if (std::fabs(1 - m.m[10]) >= 5e-7)
            doc->m_ProgramOrigin->Draw(doc, dc, &screen, 12);
    }
    if (!gl) {
        dc->SelectObject(savedPen);
        dc->SelectObject(savedBrush);
    }
}

// ---------------------------------------------------------------------------------------------
// Fit and model points

void CGraphic::ZoomToElements(CGrElemTree* list)
{
    // The box starts inverted, with its minimum above its maximum, so the corners of the first
    // element replace both.
    CVector min(GEOM_UNSET, GEOM_UNSET, GEOM_UNSET), max(-GEOM_UNSET, -GEOM_UNSET, -GEOM_UNSET);
    bool any = false;
    if (list) {
        for (POSITION pos = list->GetHeadPosition(); pos;) {
            CVector a, b;
            list->GetNext(pos)->GetBoundingBox(&a, &b);
            min.Set(std::min(min.x, a.x), std::min(min.y, a.y), std::min(min.z, a.z));
            max.Set(std::max(max.x, b.x), std::max(max.y, b.y), std::max(max.z, b.z));
            any = true;
        }
    }
    // Kept to tell at the end whether the fit has changed anything.
    const CMatrix44 previousView = m_ViewMatrix;
    const double previousScale = m_Scale;
    // The box is measured with the rotation alone; the new translation follows from its centre
    // further down.
    m_ViewMatrix.SetTranslation(0, 0, 0);
    m_ViewMatrix.SetAxesLength(1.0);
    // With nothing to fit, a square of 1000 x 1000 around the origin is shown.
    if (!any) {
        min.Set(-500, -500, 0);
        max.Set(500, 500, 0);
    }
    // The box in view axes.
    CVector vmin(GEOM_UNSET, GEOM_UNSET, GEOM_UNSET), vmax(-GEOM_UNSET, -GEOM_UNSET, -GEOM_UNSET);
    // The bits of i choose the corner: i = 5, binary 101, takes the maximum x, the minimum y and
    // the maximum z. All eight are needed, because after a rotation any of them may lie outermost.
    for (int i = 0; i < 8; ++i) {
        CVector c((i & 1) ? max.x : min.x, (i & 2) ? max.y : min.y, (i & 4) ? max.z : min.z);
        c.Transform(m_ViewMatrix);
        vmin.Set(std::min(vmin.x, c.x), std::min(vmin.y, c.y), std::min(vmin.z, c.z));
        vmax.Set(std::max(vmax.x, c.x), std::max(vmax.y, c.y), std::max(vmax.z, c.z));
    }
    const double bw = vmax.x + 0.0005 - vmin.x;
    const double bh = vmax.y + 0.0005 - vmin.y;
    CRect client;
    GetClientRect(&client);
    if (client.IsRectEmpty())
        client = m_RenderArea;
    // Leaves 20 pixels free on each side. A box of 1000 x 500 in a client area of 840 x 640 gives
    // about 800 / 1000 = 0.8 across and 600 / 500 = 1.2 down; the smaller one, 0.8, is used so
    // that both sides fit.
    const double cw = client.Width() - 40;
    const double ch = client.Height() - 40;
    m_Scale = 1.0;
    if (std::fabs(bw) >= 0.0005)
        m_Scale = cw / bw;
    if (std::fabs(bh) >= 0.0005 && ch / bh < m_Scale)
        m_Scale = ch / bh;
    // Brings the centre of the box to the view's origin, which GetScreenMatrix places at the pan
    // offset. The translation is in model units, as the scaling comes after it.
    m_ViewMatrix.SetTranslation(-(vmin.x + vmax.x) / 2, -(vmin.y + vmax.y) / 2, 0);
    SetPixelSize(m_Scale > 0 ? 1.0 / m_Scale : 1.0);
    // The view already shows the box as fitted: only what waits for a paint is painted (the
    // zoom that the import posts after the open's own one draws nothing twice).
    if (m_Scale == previousScale && std::equal(std::begin(m_ViewMatrix.m), std::end(m_ViewMatrix.m), std::begin(previousView.m))) {
        if (m_hWnd)
            UpdateWindow();
        return;
    }
    RedrawNow();
}

// Joins the boxes of the visible operations and of the temporary elements, and leaves the
// computation of scale and centre to ZoomToElements.
void CGraphic::ZoomAll()
{
    CUsinagesDoc* doc = GetDocument();
    CGrElemTree boxes;
    CVector min(GEOM_UNSET, GEOM_UNSET, GEOM_UNSET), max(-GEOM_UNSET, -GEOM_UNSET, -GEOM_UNSET);
    bool any = false;
    if (doc) {
        for (POSITION pos = doc->m_Usinages.GetHeadPosition(); pos;) {
            COneUsinage* op = doc->m_Usinages.GetNext(pos);
            // An operation whose state is not 0 is left out of the fit, as a hidden one is.
            if (op->state != 0 || !op->attributes.IsVisible())
                continue;
            CVector a(GEOM_UNSET, GEOM_UNSET, GEOM_UNSET), b(-GEOM_UNSET, -GEOM_UNSET, -GEOM_UNSET);
            op->ComputeBox(&a, &b);
            // Everything drawn is fitted: the hole shapes stand out of the positions by their
            // radius, the tool paths out of their profiles.
            if (auto* holes = dynamic_cast<CPercages*>(op))
                holes->GetDrawnBox(&a, &b);
            op->WidenByDrawnPath(a, b);
            // A box that is still inverted means the operation has nothing to show. Counting it
            // would set any, and the fit would then work on an empty box instead of the default
            // square.
            if (a.x > b.x)
                continue;
            min.Set(std::min(min.x, a.x), std::min(min.y, a.y), std::min(min.z, a.z));
            max.Set(std::max(max.x, b.x), std::max(max.y, b.y), std::max(max.z, b.z));
            any = true;
        }
        if (CGrElemTree* temp = doc->GetElemTree())
            for (POSITION pos = temp->GetHeadPosition(); pos;) {
                CVector a, b;
                temp->GetNext(pos)->GetBoundingBox(&a, &b);
                min.Set(std::min(min.x, a.x), std::min(min.y, a.y), std::min(min.z, a.z));
                max.Set(std::max(max.x, b.x), std::max(max.y, b.y), std::max(max.z, b.z));
                any = true;
            }
    }
    if (!any) {
        ZoomToElements(nullptr);
        return;
    }
    // Fit the box itself through a two-point stand-in list.
    CSegment_type* diag = new CSegment_type(min, max);
    boxes.AddTail(diag);
    ZoomToElements(&boxes);
    boxes.DeleteAll();
}

// Turns a window pixel into coordinates of the current work plane, by inverting the chain from
// plane to model to window.
void CGraphic::ScreenToModel(double x, double y, CVector& out)
{
    CUsinagesDoc* doc = GetDocument();
    CReferentiel* plane = doc ? doc->GetCurrentRef() : nullptr;
    CMatrix44 screen;
    GetScreenMatrix(screen);
    CMatrix44 M = (plane ? plane->GetLocalToWorld() : CMatrix44()) * screen;
    CMatrix44 Mi = M;
    Mi.Invert();
    out.Set(x, y, 0);
    out.Transform(Mi);
    // If the plane's Z axis keeps no x or y on the screen, the viewer looks straight along it and
    // the pixel says nothing about the height, so the drawing height is taken. On a tilted plane,
    // z stays as the inverse gives it for screen depth 0.
    CVector z(0, 0, 1);
    z.TransformDir(M);
    if (std::fabs(z.x) < 0.0005 && std::fabs(z.y) < 0.0005 && doc)
        out.z = doc->GetDrawingHeight();
}

// ---------------------------------------------------------------------------------------------
// Rendering to a bitmap and printing

bool CGraphic::BeginGlPrint(CDC* dc, CPrintInfo* info)
{
    // Sets up a bitmap and, in OpenGL mode, a context that stays current until EndGlPrint, so a
    // successful call must be followed by that one. On failure m_Print is empty again.
    m_Print.reset(new PrintState);
    int w = m_RenderArea.Width(), h = m_RenderArea.Height();
    if (info && !info->m_bPreview) {
        // Fits the view's shape into the page. A view of 800 x 600 has an aspect of 0.75; on a
        // page of 2000 x 1000 the height would be 1500, so it is cut to 1000 and the width becomes
        // 1000 / 0.75 = 1333.
        const double aspect = m_RenderArea.Width() > 0 ? static_cast<double>(m_RenderArea.Height()) / m_RenderArea.Width() : 1.0;
        const int pw = info->m_rectDraw.Width(), ph = info->m_rectDraw.Height();
        w = pw;
        h = static_cast<int>(pw * aspect);
        if (h > ph) {
            h = ph;
            w = static_cast<int>(ph / aspect);
        }
    } else if (info) {
        CRect c;
        GetClientRect(&c);
        w = c.Width();
        h = c.Height();
    }
    // Limits the bitmap to 20 million pixels. A size of 8000 x 6000 makes 48 million; halving both
    // sides once gives 4000 x 3000, 12 million. EndGlPrint stretches the result to the page.
    while (static_cast<double>(w) * h > 2e7) {
        w /= 2;
        h /= 2;
    }
    w = std::max(1, w);
    h = std::max(1, h);
    PrintState& p = *m_Print;
    p.width = w;
    p.height = h;
    if (!p.memDC.CreateCompatibleDC(dc) || !p.bitmap.CreateCompatibleBitmap(dc, w, h)) {
        m_Print.reset();
        return false;
    }
    p.oldBitmap = p.memDC.SelectObject(&p.bitmap);
    if (GetDisplayMode() == DISPLAY_OPENGL) {
        PIXELFORMATDESCRIPTOR pfd;
        InitPixelFormat(&pfd);
        // These flags replace the ones from InitPixelFormat, since this context draws into a GDI
        // bitmap and not into a window.
        pfd.dwFlags = PFD_DRAW_TO_BITMAP | PFD_SUPPORT_GDI | PFD_SUPPORT_OPENGL | PFD_STEREO_DONTCARE;
        int format = ChoosePixelFormat(p.memDC.GetSafeHdc(), &pfd);
        if (format == 0)
            format = 1;
        SetPixelFormat(p.memDC.GetSafeHdc(), format, &pfd);
        p.savedDC = wglGetCurrentDC();
        p.savedRC = wglGetCurrentContext();
        p.rc = wglCreateContext(p.memDC.GetSafeHdc());
        if (!p.rc) {
            p.memDC.SelectObject(p.oldBitmap);
            m_Print.reset();
            return false;
        }
        // Done before the new context is used, because wglShareLists requires that the second
        // context has no display lists of its own yet.
        if (m_RC)
            wglShareLists(m_RC, p.rc);
        wglMakeCurrent(p.memDC.GetSafeHdc(), p.rc);
        glFrontFace(GL_CW);
        InitGLState();
        glViewport(0, 0, w, h);
    }
    // The factor by which PrepareGLFrame enlarges the scale. EndGlPrint sets it to 0, which means
    // no scaling.
    m_DibScaleX = m_RenderArea.Width() > 0 ? static_cast<double>(w) / m_RenderArea.Width() : 1.0;
    m_LastDibSize = CSize(w, h);
    return true;
}

void CGraphic::EndGlPrint(CDC* dc)
{
    // Without a BeginGlPrint that succeeded there is nothing to take down.
    if (!m_Print)
        return;
    PrintState& p = *m_Print;
    if (p.rc) {
        // The bitmap is copied with GDI below, so OpenGL must have finished with it first.
        glFinish();
        SwapBuffers(p.memDC.GetSafeHdc());
        wglMakeCurrent(nullptr, nullptr);
        wglDeleteContext(p.rc);
        p.rc = nullptr;
        wglMakeCurrent(p.savedDC, p.savedRC);
    }
    if (dc && dc->IsPrinting()) {
        // Stretched onto the page, centred, keeping the aspect ratio (the preview's picture is
        // the view's size).
        CRect page;
        dc->GetClipBox(&page);
        // The smaller ratio makes both sides fit. A bitmap of 1333 x 1000 on a page of 4000 x 2000
        // has ratios of about 3 and 2, so it is printed 2666 x 2000 with 667 pixels free on the
        // left and right.
        const double f = std::min(static_cast<double>(page.Width()) / p.width, static_cast<double>(page.Height()) / p.height);
        const int w = std::max(1, static_cast<int>(p.width * f)), h = std::max(1, static_cast<int>(p.height * f));
        dc->StretchBlt(page.left + (page.Width() - w) / 2, page.top + (page.Height() - h) / 2, w, h, &p.memDC, 0, 0,
                       p.width, p.height, SRCCOPY);
    }
    p.memDC.SelectObject(p.oldBitmap);
    m_DibScaleX = 0;
    m_Print.reset();
}

// Writes the scene as a PNG to the stream, or to a file in the folder when there is none. The
// area, scale and pan, and for a white background also the layer colours and background settings,
// are changed meanwhile. They are put back at the end, so no return may be added in between.
bool CGraphic::RenderToBitmap(CFile* stream, const char* background, const char* folder, int width, int height)
{
    CUsinagesDoc* doc = GetDocument();
    if (!doc || width <= 0 || height <= 0)
        return false;
    CString path;
    const CString bg = background ? background : "";
    if (!stream) {
        // Only "blue" gives the blue file name; any other background, an empty one included, gives
        // the white one. The colours further down change for "white" alone.
        path.Format(bg == "blue" ? "%s/screen_copy_blue.png" : "%s/screen_copy_white.png", folder ? folder : ".");
        path.Replace('\\', '/');
    }
    const bool white = bg == "white";
    const CRect savedArea = m_RenderArea;
    const double savedScale = m_Scale;
    const CVector savedPan = m_PanOffset;
    const int w0 = savedArea.Width(), h0 = savedArea.Height();
    if (w0 > 0 && h0 > 0) {
        // The same rule as in OnSize, so the bitmap shows what a window of that size would show.
        const double factor = std::abs(width - w0) <= std::abs(height - h0) ? static_cast<double>(height) / h0
                                                                           : static_cast<double>(width) / w0;
        if (factor > 0)
            m_Scale *= factor;
    }
    m_PanOffset.Set(width / 2.0, height / 2.0, 0);
    m_RenderArea.SetRect(0, 0, width, height);
    const COLORREF geo = GetGeometryLayerColor(), prof = GetProfilesLayerColor();
    CMivoSettings& s = MivoSettings();
    const int b1 = s.bkgColor1, b2 = s.bkgColor2;
    if (white) {
        SetGeometryLayerColor(RGB(127, 127, 127));
        SetProfilesLayerColor(RGB(0, 0, 0));
        s.bkgColor1 = -1;
        s.bkgColor2 = -1;
    }
    bool ok = false;
    CDC screenDC;
    screenDC.Attach(GetScreenDC());
    if (GetDisplayMode() == DISPLAY_OPENGL) {
        // The view's lists are released before and after the rendering, so that none made for one
        // context and set of colours is used with the other.
        ReleaseViewGLLists();
        if (BeginGlPrint(&screenDC, nullptr)) {
            m_DibScaleX = 0;   // the render area is the bitmap itself
            // Marking the DC as printing makes the drawing leave out the background gradient, the
            // simulated tool and the picks.
            m_Print->memDC.m_bPrinting = white ? TRUE : FALSE;
            OnDraw(&m_Print->memDC);
            glFinish();
            SwapBuffers(m_Print->memDC.GetSafeHdc());
            ok = stream ? SaveBitmapPng(&m_Print->bitmap, *stream) : SaveBitmapPng(&m_Print->bitmap, path);
            m_Print->memDC.m_bPrinting = FALSE;
            EndGlPrint(nullptr);
            ReleaseViewGLLists();
        }
    } else {
        CDC mem;
        CBitmap bmp;
        if (mem.CreateCompatibleDC(&screenDC) && bmp.CreateCompatibleBitmap(&screenDC, width, height)) {
            CBitmap* old = mem.SelectObject(&bmp);
            mem.m_bPrinting = white ? TRUE : FALSE;
            // For a DC marked as printing OnDraw paints no background, so the white has to be
            // there beforehand.
            if (white)
                mem.FillSolidRect(0, 0, width, height, RGB(255, 255, 255));
            OnDraw(&mem);
            mem.m_bPrinting = FALSE;
            mem.SelectObject(old);
            ok = stream ? SaveBitmapPng(&bmp, *stream) : SaveBitmapPng(&bmp, path);
        }
    }
    // The screen DC was only attached for the time of the rendering and must not be deleted by the
    // CDC's destructor.
    screenDC.Detach();
    if (white) {
        SetGeometryLayerColor(geo);
        SetProfilesLayerColor(prof);
        s.bkgColor1 = b1;
        s.bkgColor2 = b2;
    }
    m_Scale = savedScale;
    m_PanOffset = savedPan;
    m_RenderArea = savedArea;
    return ok;
}

void CGraphic::OnPrepareDC(CDC* dc, CPrintInfo* info)
{
    if (dc && dc->IsPrinting()) {
        dc->SetMapMode(MM_ANISOTROPIC);
        const CSize ext = dc->GetWindowExt();
        // Makes 100 logical units one inch. At 600 dots per inch an extent of 500 becomes 500 *
        // 600 / 100 = 3000 device pixels, which is 5 inches.
        dc->SetViewportExt(ext.cx * dc->GetDeviceCaps(LOGPIXELSX) / 100, ext.cy * dc->GetDeviceCaps(LOGPIXELSY) / 100);
    }
    CView::OnPrepareDC(dc, info);
}

BOOL CGraphic::OnPreparePrinting(CPrintInfo* info) { return info != nullptr; }
void CGraphic::OnBeginPrinting(CDC*, CPrintInfo*) {}
void CGraphic::OnEndPrinting(CDC*, CPrintInfo*) {}

void CGraphic::OnPrint(CDC* dc, CPrintInfo* info)
{
    // On paper the geometry is printed grey and the profiles black, whatever colours the layers
    // have on the screen. Both colours are put back once OnDraw returns.
    const bool printing = dc && dc->IsPrinting();
    const COLORREF geo = GetGeometryLayerColor(), prof = GetProfilesLayerColor();
    if (printing) {
        SetGeometryLayerColor(RGB(127, 127, 127));
        SetProfilesLayerColor(RGB(0, 0, 0));
    }
    // Only OpenGL needs the bitmap target. GDI, or a call without print information, hands the
    // given DC straight to OnDraw.
    const bool gl = GetDisplayMode() == DISPLAY_OPENGL && info;
    bool began = false;
    if (gl) {
        ReleaseViewGLLists();
        began = BeginGlPrint(dc, info);
    }
    if (began)
        OnDraw(&m_Print->memDC);
    else
        OnDraw(dc);
    if (printing) {
        SetGeometryLayerColor(geo);
        SetProfilesLayerColor(prof);
    }
    if (began) {
        EndGlPrint(dc);
        ReleaseViewGLLists();
    }
}

// ---------------------------------------------------------------------------------------------
// Rotary axes

void CGraphic::ActivateRef(CReferentiel* oldPlane, CReferentiel* newPlane, bool animate)
{
    CUsinagesDoc* doc = GetDocument();
    if (!doc)
        return;
    double a0, b0, a1, b1;
    WorkPlane_RotaryAngles(oldPlane, &a0, &b0);
    WorkPlane_RotaryAngles(newPlane, &a1, &b1);
    // The turn comes before the change of plane, so its frames are still drawn with the previous
    // plane as the current one.
    AnimateRotaryAxes(true, animate, a0, b0, a1, b1);
    doc->SetCurrentRef(newPlane);
}

namespace {

// Test hook (tests only, by environment): with MIVO_ROTARY_FRAMES naming a file, a rotary turn
// writes there its start (the screen matrix, the simulated tool's tip in model coordinates) and,
// for every frame drawn, the angles reached, the view matrix and the tool tip in window pixels.
// A frame listed in MIVO_ROTARY_STOP ("1,15,30") then writes its number to "<file>.stop" and
// stops the process (SIGSTOP) with its picture on the screen, until the test continues it.
class RotaryFrameLog
{
public:
    // Without the variable, or when the file cannot be opened, m_File stays null. Callers must
    // test the object first, since Start and Frame write without checking.
    RotaryFrameLog()
    {
        const char* path = std::getenv("MIVO_ROTARY_FRAMES");
        if (!path || !*path)
            return;
        m_Path = path;
        m_File = std::fopen(path, "a");
        // The commas at both ends make whole numbers match: in ",1,15,30," the key ",5," of frame
        // 5 is not found, although 15 contains the digit.
        if (const char* stops = std::getenv("MIVO_ROTARY_STOP"))
            m_Stops = CString(",") + stops + ",";
    }
    ~RotaryFrameLog()
    {
        if (m_File)
            std::fclose(m_File);
    }
    explicit operator bool() const { return m_File != nullptr; }

    void Start(int frames, double dA, double dB, const CMatrix44& view, const CMatrix44& screen, const CVector* tip)
    {
        std::fprintf(m_File, "start %d %.9f %.9f view", frames, dA, dB);
        Numbers(view);
        std::fprintf(m_File, " screen");
        Numbers(screen);
        if (tip)
            std::fprintf(m_File, " tip %.9f %.9f %.9f", tip->x, tip->y, tip->z);
        std::fprintf(m_File, "\n");
        std::fflush(m_File);
    }
    void Frame(int i, int frames, double a, double b, const CMatrix44& view, const CVector* window)
    {
        std::fprintf(m_File, "frame %d %d %.9f %.9f view", i, frames, a, b);
        Numbers(view);
        if (window)
            std::fprintf(m_File, " window %.6f %.6f", window->x, window->y);
        std::fprintf(m_File, "\n");
        // Flushed now, so that the line can be read while the process is stopped below.
        std::fflush(m_File);
        CString key;
        key.Format(",%d,", i);
        if (m_Stops.Find(key) < 0)
            return;
        // The file is written and closed before the stop, so once its number can be read, the log
        // already holds that frame.
        const CString stop = m_Path + ".stop";
        if (FILE* f = std::fopen(stop.GetString(), "w")) {
            std::fprintf(f, "%d\n", i);
            std::fclose(f);
        }
        std::raise(SIGSTOP);
    }

private:
    void Numbers(const CMatrix44& m)
    {
        for (double v : m.m)
            std::fprintf(m_File, " %.9f", v);
    }
    CString m_Path;
    CString m_Stops;
    FILE* m_File = nullptr;
};

} // namespace

// Turns the view, and the simulated tool with it, from one pair of rotary angles to another, given
// in radians with A at index 0 and B at index 1. Each frame is computed from the starting matrices
// and not from the frame before, so rounding errors do not add up. Without animation only the end
// position is drawn.
void CGraphic::AnimateRotaryAxes(bool forward, bool animate, double fromA, double fromB, double toA, double toB)
{
    CUsinagesDoc* doc = GetDocument();
    if (!forward) {
        std::swap(fromA, toA);
        std::swap(fromB, toB);
    }
    const double twoPi = 2 * M_PI;
    // fmod keeps the sign of its first argument, so each difference stays below one full turn in
    // either direction.
    double d[2] = {std::fmod(toA - fromA, twoPi), std::fmod(toB - fromB, twoPi)};
    const double from[2] = {fromA, fromB};
    for (int i = 0; i < 2; ++i) {
        const int sense = doc ? doc->m_Axes.sens_rotation[i] : 0;
        // An axis free to turn both ways takes the shorter one: from 10 to 350 degrees the
        // difference of 340 becomes -20.
        if (sense == 0) {
            if (d[i] > M_PI)
                d[i] -= twoPi;
            else if (d[i] < -M_PI)
                d[i] += twoPi;
        }
        if (doc && doc->m_Axes.axe[i]) {
            if ((sense == 1 && d[i] < 0) || (sense == 2 && d[i] > 0))
                d[i] = -(twoPi - d[i]);
            else if (std::fabs(twoPi - d[i]) < std::fabs(d[i]))
                d[i] = -(twoPi - d[i]);
            if (sense == 0) {
                const double lo = doc->m_Axes.limit_moins[i], hi = doc->m_Axes.limit_plus[i];
                // The limits are in degrees and the angles in radians. The margin of 0.0005 degree
                // lets an axis stand exactly on its limit.
                const auto outside = [&](double radians) {
                    const double deg = std::fmod(radians, twoPi) * 180 / M_PI;
                    return deg < lo - 0.0005 || deg > hi + 0.0005;
                };
                if (lo < hi) {
                    // The middle of the path shows whether the turn runs through the forbidden
                    // range. With limits of -110 and 110, a start at 90 and a difference of 170,
                    // the middle is 175 and lies outside; the difference becomes -190 and the axis
                    // ends at -100. Such a turn, or one that starts or ends outside the limits, is
                    // shown in a single step.
                    const bool midOut = outside(from[i] + d[i] / 2);
                    if (midOut)   // the other way round to the same end angle
                        d[i] += d[i] > 0 ? -twoPi : twoPi;
                    if (midOut || outside(from[i]) || outside(from[i] + d[i]))
                        animate = false;
                }
            }
        }
    }
    const CMatrix44 start = m_ViewMatrix;
    // The table axes turn the part in model coordinates, about their own axes, before the view
    // looks at it (the view's orientation and centring do not move those axes). A simulation
    // showing its tool: the tool rides on the part, and a head axis turns it about the head's
    // pivot, its matrix and its tip alike.
    const bool carryTool = doc && doc->m_SimulatedUsinage && doc->simTool;
    const CMatrix44 startTool = carryTool ? doc->m_Sim.toolMatrix : CMatrix44();
    const CVector startTip = carryTool ? doc->m_Sim.toolPos : CVector(0, 0, 0);
    const auto turn = [&](double a, double b) {
        CMatrix44 table, head;
        if (doc)
            ::ApplyRotaryAxes(doc->GetKinematics(), table, &head, a, b);
        else
            ApplyRotaryAxes(table, &head, a, b);
        m_ViewMatrix = table * start;
        if (carryTool) {
            doc->m_Sim.toolMatrix = startTool * head;
            CVector tip = startTip;
            tip.Transform(head);
            doc->m_Sim.toolPos = tip;
        }
        RedrawNow();
    };
    // One frame for every 3 degrees of the larger turn: 100 degrees give 33 frames. A turn below 3
    // degrees gives 0 and is drawn in one step.
    const int frames = animate ? static_cast<int>(std::max(std::fabs(d[0]), std::fabs(d[1])) * 180 / M_PI) / 3 : 0;
    m_RotaryFrames = frames;
    RotaryFrameLog log;
    // The simulated tool's tip as the view draws it (model coordinates, then window pixels).
    const auto toolTip = [&](CVector& out, bool window) {
        if (!carryTool)
            return false;
        CMatrix44 tool = doc->m_Sim.toolMatrix;
        const CVector& at = doc->m_Sim.toolPos;
        tool.SetTranslation(at.x, at.y, at.z);
        if (window) {
            CMatrix44 screen;
            GetScreenMatrix(screen);
            tool = tool * screen;
        }
        // The tip is the origin of the tool's own axes, so moving (0, 0, 0) through the matrix
        // gives its position.
        out.Set(0, 0, 0);
        out.Transform(tool);
        return true;
    };
    if (log) {
        CMatrix44 screen;
        GetScreenMatrix(screen);
        CVector tip;
        log.Start(frames, d[0], d[1], m_ViewMatrix, screen, toolTip(tip, false) ? &tip : nullptr);
    }
    const auto frame = [&](int i, double a, double b) {
        turn(a, b);
        if (log) {
            CVector window;
            log.Frame(i, frames, a, b, m_ViewMatrix, toolTip(window, true) ? &window : nullptr);
        }
    };
    // The loop draws the frames before the last, and the call after it uses the exact differences.
    // With 33 frames the loop runs from 1 to 32; with 0 it does not run, and the end position is
    // drawn as frame 1.
    for (int i = 1; i < frames; ++i)
        frame(i, d[0] * i / frames, d[1] * i / frames);
    frame(std::max(frames, 1), d[0], d[1]);
}

// ---------------------------------------------------------------------------------------------
// Feedback drawing in the active view

namespace {

// The device context for feedback: the drawing DC while the view draws, else the window's.
struct FeedbackDC {
    explicit FeedbackDC(CGraphic* v) : view(v)
    {
        dc = v->GetDrawingDC();
        if (!dc) {
            dc = v->GetDC();
            // Only a DC obtained here is released by the destructor; the drawing DC belongs to the
            // paint that is running.
            own = dc != nullptr;
            if (dc) {
                v->OnPrepareDC(dc);
                dc->SetBkMode(TRANSPARENT);
            }
        }
    }
    ~FeedbackDC()
    {
        if (own)
            view->ReleaseDC(dc);
    }
    CGraphic* view;
    CDC* dc = nullptr;
    bool own = false;
};

// Holds the view's context for one feedback drawing: the constructor makes it current and saves
// its attributes, and the destructor undoes both. Colours and modes set during its life do not
// reach the next frame.
struct GLFeedback {
    explicit GLFeedback(CGraphic* v) : view(v)
    {
        savedDC = wglGetCurrentDC();
        savedRC = wglGetCurrentContext();
        wdc = v->GetDC();
        if (v->GetGLContext() && wdc)
            wglMakeCurrent(wdc->GetSafeHdc(), v->GetGLContext());
        glPushAttrib(GL_ALL_ATTRIB_BITS);
        // With both buffers written, the feedback is still in the picture after the destructor's
        // swap.
        glDrawBuffer(GL_FRONT_AND_BACK);
    }
    // The order matters: flushing, restoring the attributes and swapping need the view's context,
    // so the previous one returns only afterwards and the DC is released last. During OnDraw there
    // is no swap here, as OnDraw does its own.
    ~GLFeedback()
    {
        glFlush();
        glPopAttrib();
        // The frame shown with what was drawn over it: the rest of the scene is not drawn
        // again. A repaint asked for before still comes.
        if (wdc && !g_Drawing && view->GetGLContext() && wglGetCurrentContext() == view->GetGLContext())
            SwapBuffers(wdc->GetSafeHdc());
        glDrawBuffer(GL_BACK);
        wglMakeCurrent(savedDC, savedRC);
        if (wdc)
            view->ReleaseDC(wdc);
    }
    CGraphic* view;
    CDC* wdc = nullptr;
    HDC savedDC;
    HGLRC savedRC;
};

}  // namespace

// Puts the running pick mode's marks on the picture already shown, without a repaint. During a
// paint it does nothing, since DrawOverlay draws them then.
void CGraphic::ShowPicksNow()
{
    CUsinagesDoc* doc = GetDocument();
    CPick* mode = doc ? dynamic_cast<CPick*>(doc->GetCurrentTool()) : nullptr;
    if (!mode || !m_hWnd || g_Drawing)
        return;
    CMatrix44 screen;
    GetScreenMatrix(screen);
    if (GetDisplayMode() == DISPLAY_OPENGL) {
        if (!m_RC)
            return;
        GLFeedback g(this);
        CGLLineBatch batch;
        CGLArcToleranceScope arcs;
        mode->Draw(nullptr, screen, 0);
        return;
    }
    if (GetDisplayMode() != DISPLAY_GDI)
        return;
    FeedbackDC f(this);
    if (!f.dc)
        return;
    // The pick mode may select pens and brushes of its own. The DC's own ones go back only after
    // the inner block has ended the line batch.
    CPen* pen = f.dc->GetCurrentPen();
    CBrush* brush = f.dc->GetCurrentBrush();
    {
        CDCLineBatch lines(f.dc);
        mode->Draw(f.dc, screen, 0);
    }
    f.dc->SelectObject(pen);
    f.dc->SelectObject(brush);
}

// Draws one element over the picture, with the code choosing its look: 1 is yellow, 0, 2 and 3 are
// highlighting modes, and 254 takes the look of the owner. A code without a case keeps the current
// pen or colour.
void DrawElemInActiveView(CGraphicElem* e, int code, int, COneUsinage* owner)
{
    CGraphic* view = GetActiveGraphic();
    CUsinagesDoc* doc = view ? view->GetDocument() : nullptr;
    if (!e || !doc || GetDisplayMode() == DISPLAY_NONE)
        return;
    CMatrix44 screen;
    view->GetScreenMatrix(screen);
    int mode = 8;
    if (GetDisplayMode() == DISPLAY_OPENGL) {
        GLFeedback g(view);
        switch (code) {
        case 0: doc->SetDrawMode(2); break;
        case 1: glColor3ub(255, 255, 0); break;
        case 2: doc->SetDrawMode(e->GetType() == 1 ? 13 : 7); break;
        case 3: doc->SetDrawMode(5); break;
        case 255: glColor3ub(0, 0, 0); break;
        case 254: {
            COneUsinage* op = owner;
            // Code 254 needs an owner. Leaving here still runs GLFeedback's destructor, which
            // restores the context and its attributes.
            if (!op)
                return;
            // With colour 2 the element shows its own colour, or its layer's if that is unset.
            // Otherwise the owner's line style is applied, with the profiles layer's colour passed
            // along.
            if (op->colour == 2) {
                const int c = e->GetAttributes().GetColor();
                GlColor(c == -1 ? GetLayerColor(e->GetAttributes().GetLayer()) : static_cast<COLORREF>(c));
                mode = 0;
            } else {
                doc->GetLineStyles().ApplyGlStyle(op->attributes, static_cast<int>(GetProfilesLayerColor()));
            }
            break;
        }
        default: break;
        }
        e->Draw(doc, nullptr, &screen, mode);
        if (code == 2 || code == 3) {
            glDisable(GL_COLOR_LOGIC_OP);
            glDisable(GL_LINE_STIPPLE);
            glEnable(GL_BLEND);
        }
        return;
    }
    FeedbackDC f(view);
    if (!f.dc)
        return;
    CPen* oldPen = nullptr;
    CBrush* oldBrush = nullptr;
    int oldRop = 0;
    switch (code) {
    case 0: oldPen = f.dc->SelectObject(&doc->GetHighlightPen()); break;
    case 1: oldPen = f.dc->SelectObject(&doc->GetYellowPen()); break;
    case 2: oldPen = f.dc->SelectObject(&doc->GetDashedPen()); break;
    case 3:
        // With the XOR mode, drawing the same element a second time at the same place removes it
        // again.
        oldPen = f.dc->SelectObject(&doc->GetHighlightPen());
        oldRop = f.dc->SetROP2(R2_XORPEN);
        break;
    case 255:
        oldPen = f.dc->SelectObject(&doc->GetToolOutlinePen());
        oldBrush = f.dc->SelectObject(&doc->GetGreyBrush());
        break;
    case 254: {
        COneUsinage* op = owner;
        if (!op)
            return;
        oldPen = f.dc->SelectObject(op->colour == 2 ? doc->GetGeometryPen() : doc->GetProfilesPen());
        if (op->colour == 2)
            mode = 0;
        break;
    }
    default: break;
    }
    e->Draw(doc, f.dc, &screen, mode);
    // Zero and null mean that nothing was replaced above, so only what this call has changed is
    // put back.
    if (oldRop)
        f.dc->SetROP2(oldRop);
    if (oldPen)
        f.dc->SelectObject(oldPen);
    if (oldBrush)
        f.dc->SelectObject(oldBrush);
}

// Draws an operation over the picture in two steps, Draw for its profile and DrawOnDC for its
// machining, with the code choosing the look of both.
void DrawUsinageInActiveView(COneUsinage* op, int code, int)
{
    CGraphic* view = GetActiveGraphic();
    CUsinagesDoc* doc = view ? view->GetDocument() : nullptr;
    if (!op || !doc || GetDisplayMode() == DISPLAY_NONE)
        return;
    CMatrix44 screen;
    view->GetScreenMatrix(screen);
    if (GetDisplayMode() == DISPLAY_OPENGL) {
        GLFeedback g(view);
        // Translates the code into a draw mode. The -1 entries set none: code 1 has its own
        // branch, and code 4 draws with the state as it stands.
        static const int modes[8] = {0, -1, 2, 3, -1, 5, 6, 7};
        int profileMode = 8;
        if (code == 1) {
            const int c = op->attributes.GetColor();
            GlColor(c != -1 ? static_cast<COLORREF>(c)
                            : (op->colour == 2 ? GetGeometryLayerColor() : GetProfilesLayerColor()));
            if (op->colour == 2)
                profileMode = 0;
        } else if (code >= 0 && code < 8 && modes[code] >= 0) {
            doc->SetDrawMode(modes[code]);
        }
        op->Draw(doc, nullptr, &screen, profileMode);
        // In its normal look the profile and the machining have different colours, so the colour
        // changes between the two steps.
        if (code == 1)
            GlColor(GetMachiningsLayerColor());
        op->DrawOnDC(doc, nullptr, &screen, code);
        if (code == 7) {
            glLineWidth(1);
            glDisable(GL_LINE_STIPPLE);
            glDrawBuffer(GL_BACK);
            glDisable(GL_COLOR_LOGIC_OP);
        }
        if (code == 2 || code == 3) {
            glDisable(GL_COLOR_LOGIC_OP);
            glDisable(GL_LINE_STIPPLE);
            glEnable(GL_BLEND);
        }
        return;
    }
    FeedbackDC f(view);
    if (!f.dc)
        return;
    CPen* oldPen = nullptr;
    CBrush* oldBrush = nullptr;
    int oldRop = 0;
    switch (code) {
    case 0: case 6: oldPen = f.dc->SelectObject(&doc->GetYellowPen()); break;
    case 1: oldPen = doc->GetLineStyles().SelectPen(op->attributes, f.dc, static_cast<int>(GetProfilesLayerColor())); break;
    case 2: oldPen = f.dc->SelectObject(&doc->GetHighlightPen()); break;
    case 3:
        oldPen = f.dc->SelectObject(&doc->GetToolOutlinePen());
        oldBrush = f.dc->SelectObject(&doc->GetGreyBrush());
        break;
    case 5:
        oldPen = f.dc->SelectObject(&doc->GetHighlightPen());
        oldRop = f.dc->SetROP2(R2_XORPEN);
        break;
    case 7: oldPen = f.dc->SelectObject(&doc->GetDashedPen()); break;
    default: break;
    }
    op->Draw(doc, f.dc, &screen, 8);
    // The same change between profile and machining as in OpenGL. oldPen still holds the pen to
    // restore at the end.
    if (code == 1)
        f.dc->SelectObject(doc->GetMachiningsPen());
    op->DrawOnDC(doc, f.dc, &screen, code);
    if (oldRop)
        f.dc->SetROP2(oldRop);
    if (oldPen)
        f.dc->SelectObject(oldPen);
    if (oldBrush)
        f.dc->SelectObject(oldBrush);
}

// Paints at once what is already invalidated. Without a pending repaint UpdateWindow has no
// effect.
void UpdateActiveView()
{
    if (CGraphic* v = GetActiveGraphic())
        v->UpdateWindow();
}

// A work plane set in the document's current attributes takes precedence over the default one.
// Without a document the result is null.
CReferentiel* GetActiveRef(CUsinagesDoc* doc)
{
    if (!doc)
        return nullptr;
    if (CReferentiel* r = doc->m_CurrentAttributes.GetReferential())
        return r;
    return doc->GetDefaultRef();
}
