// OpenGL on OSMesa: primitives and display lists read back, window and bitmap contexts,
// front-buffer XOR feedback, outline fonts.
#include "gl/GLDispatch.h"
#include "gl/LineBatch.h"
#include "gl/OffscreenGL.h"
#include "gl/wgl.h"
#include "ui/DC_p.h"
#include "ui/FontTable.h"
#include "ui/Wnd_p.h"
#include "ui/UiTest.h"
#include "ui/Wnd.h"

#include <GL/glu.h>
#include <QWidget>
#include <dlfcn.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_BBOX_H

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>
#include <cstring>
#include <string>

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);

// A context with one model unit per pixel, origin at the bottom left.
class Offscreen : public ::testing::Test {
protected:
    void SetUp() override
    {
        EnsureUiApplication();
        ASSERT_TRUE(gl.Create(64, 48)) << "OSMesa is not available";
        ASSERT_TRUE(gl.MakeCurrent());
        glViewport(0, 0, 64, 48);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(0, 64, 0, 48, -1, 1);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glClearColor(1, 1, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    void TearDown() override { gl.DoneCurrent(); }

    // Pixel of GL column x and GL row y (rows counted from the bottom).
    COLORREF At(int x, int y) { return gl.GetPixel(x, gl.Height() - 1 - y); }
    int Count(COLORREF c)
    {
        int n = 0;
        for (int y = 0; y < gl.Height(); ++y)
            for (int x = 0; x < gl.Width(); ++x)
                n += gl.GetPixel(x, y) == c;
        return n;
    }

    COffscreenGL gl;
};

TEST_F(Offscreen, PrimitivesArePixelExact)
{
    EXPECT_EQ(glplat::CurrentGLImpl(), glplat::GLImpl::OSMesa);
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    ASSERT_NE(version, nullptr);
    EXPECT_NE(std::string(version).find("Compatibility"), std::string::npos) << version;

    glColor3ub(255, 0, 0);
    glBegin(GL_QUADS);
    glVertex2i(8, 8);
    glVertex2i(24, 8);
    glVertex2i(24, 24);
    glVertex2i(8, 24);
    glEnd();
    glColor3ub(0, 255, 0);
    glBegin(GL_LINES);
    glVertex2f(30.5f, 40.5f);
    glVertex2f(50.5f, 40.5f);
    glEnd();
    glColor3ub(0, 0, 255);
    glPointSize(1);
    glBegin(GL_POINTS);
    glVertex2f(60.5f, 2.5f);
    glEnd();
    glFinish();

    EXPECT_EQ(Count(RGB(255, 0, 0)), 16 * 16);
    EXPECT_EQ(At(8, 8), RGB(255, 0, 0));
    EXPECT_EQ(At(23, 23), RGB(255, 0, 0));
    EXPECT_EQ(At(24, 23), kWhite);
    EXPECT_EQ(At(7, 8), kWhite);
    EXPECT_EQ(Count(RGB(0, 255, 0)), 20);
    EXPECT_EQ(At(30, 40), RGB(0, 255, 0));
    EXPECT_EQ(At(49, 40), RGB(0, 255, 0));
    EXPECT_EQ(At(50, 40), kWhite);
    EXPECT_EQ(Count(RGB(0, 0, 255)), 1);
    EXPECT_EQ(At(60, 2), RGB(0, 0, 255));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(Offscreen, DisplayListsMatricesAndAttributes)
{
    const GLuint list = glGenLists(1);
    ASSERT_NE(list, 0u);
    glNewList(list, GL_COMPILE);
    glColor3ub(0, 0, 255);
    glBegin(GL_TRIANGLES);
    glVertex2i(0, 0);
    glVertex2i(4, 0);
    glVertex2i(0, 4);
    glEnd();
    glTranslatef(10, 0, 0);
    glEndList();
    EXPECT_EQ(Count(RGB(0, 0, 255)), 0);   // compiled, not drawn

    glPushAttrib(GL_CURRENT_BIT);
    glPushMatrix();
    glTranslatef(2, 2, 0);
    glCallList(list);
    glCallList(list);   // the list's own translation moves the second one
    GLdouble mv[16];
    glGetDoublev(GL_MODELVIEW_MATRIX, mv);
    EXPECT_DOUBLE_EQ(mv[12], 22.0);
    glPopMatrix();
    glPopAttrib();
    glFinish();

    // Each triangle covers the pixel centres inside it: 3 + 2 + 1.
    EXPECT_EQ(Count(RGB(0, 0, 255)), 2 * 6);
    EXPECT_EQ(At(2, 2), RGB(0, 0, 255));
    EXPECT_EQ(At(12, 2), RGB(0, 0, 255));
    EXPECT_EQ(At(7, 2), kWhite);
    glGetDoublev(GL_MODELVIEW_MATRIX, mv);
    EXPECT_DOUBLE_EQ(mv[12], 0.0);
    GLfloat colour[4];
    glGetFloatv(GL_CURRENT_COLOR, colour);
    EXPECT_FLOAT_EQ(colour[2], 1.0f) << "the list's colour stays after the call";
    glDeleteLists(list, 1);
    EXPECT_EQ(glIsList(list), static_cast<GLboolean>(GL_FALSE));
}

TEST_F(Offscreen, GluProjectsThroughTheContextMatrices)
{
    GLdouble mv[16], pr[16];
    GLint vp[4];
    glGetDoublev(GL_MODELVIEW_MATRIX, mv);
    glGetDoublev(GL_PROJECTION_MATRIX, pr);
    glGetIntegerv(GL_VIEWPORT, vp);
    GLdouble wx, wy, wz;
    ASSERT_EQ(gluProject(10, 20, 0, mv, pr, vp, &wx, &wy, &wz), GL_TRUE);
    EXPECT_NEAR(wx, 10, 1e-5);   // the context keeps its matrices in single precision
    EXPECT_NEAR(wy, 20, 1e-5);
    GLdouble x, y, z;
    ASSERT_EQ(gluUnProject(wx, wy, wz, mv, pr, vp, &x, &y, &z), GL_TRUE);
    EXPECT_NEAR(x, 10, 1e-5);
    EXPECT_NEAR(y, 20, 1e-5);
}

TEST(GLLinkage, EntryPointsAreTheExecutablesOwn)
{
    // glBegin is defined by the program (which forwards it), not by a GL library.
    Dl_info info{};
    ASSERT_NE(dladdr(reinterpret_cast<void*>(&glBegin), &info), 0);
    ASSERT_NE(info.dli_fname, nullptr);
    const std::string where = info.dli_fname;
    EXPECT_EQ(where.find("libGL"), std::string::npos) << where;
    EXPECT_EQ(where.find("libOpenGL"), std::string::npos) << where;
    EXPECT_EQ(where.find("OSMesa"), std::string::npos) << where;
    // Outside our contexts the calls go to the display's OpenGL.
    EnsureUiApplication();
    COffscreenGL gl;
    ASSERT_TRUE(gl.Create(4, 4));
    EXPECT_EQ(glplat::CurrentGLImpl(), glplat::GLImpl::Display);
    ASSERT_TRUE(gl.MakeCurrent());
    EXPECT_EQ(glplat::CurrentGLImpl(), glplat::GLImpl::OSMesa);
    gl.DoneCurrent();
    EXPECT_EQ(glplat::CurrentGLImpl(), glplat::GLImpl::Display);
}

TEST(GLContexts, SharedListsAcrossOffscreenContexts)
{
    EnsureUiApplication();
    COffscreenGL a, b;
    ASSERT_TRUE(a.Create(8, 8));
    ASSERT_TRUE(b.Create(8, 8, &a));
    ASSERT_TRUE(a.MakeCurrent());
    const GLuint list = glGenLists(1);
    glNewList(list, GL_COMPILE);
    glClearColor(0, 1, 0, 1);
    glEndList();
    a.DoneCurrent();
    ASSERT_TRUE(b.MakeCurrent());
    EXPECT_EQ(glIsList(list), static_cast<GLboolean>(GL_TRUE));
    glCallList(list);
    glClear(GL_COLOR_BUFFER_BIT);
    EXPECT_EQ(b.GetPixel(3, 3), RGB(0, 255, 0));
    b.DoneCurrent();
}

TEST(WglContexts, BitmapContextDrawsIntoTheSelectedBitmap)
{
    EnsureUiApplication();
    CDC mem;
    ASSERT_TRUE(mem.CreateCompatibleDC(nullptr));
    CBitmap bmp;
    ASSERT_TRUE(bmp.CreateCompatibleBitmap(&mem, 32, 16));
    CBitmap* old = mem.SelectObject(&bmp);

    PIXELFORMATDESCRIPTOR pfd{};
    pfd.nSize = sizeof(pfd);
    pfd.nVersion = 1;
    pfd.dwFlags = PFD_DRAW_TO_BITMAP | PFD_SUPPORT_GDI | PFD_SUPPORT_OPENGL | PFD_STEREO_DONTCARE;
    pfd.iPixelType = PFD_TYPE_RGBA;
    pfd.cColorBits = 32;
    EXPECT_EQ(wglCreateContext(mem.GetSafeHdc()), nullptr);   // no pixel format yet
    const int format = ChoosePixelFormat(mem.GetSafeHdc(), &pfd);
    ASSERT_NE(format, 0);
    PIXELFORMATDESCRIPTOR described{};
    EXPECT_GE(DescribePixelFormat(mem.GetSafeHdc(), format, sizeof(described), &described), format);
    EXPECT_TRUE(described.dwFlags & PFD_DRAW_TO_BITMAP);
    EXPECT_EQ(described.cColorBits, 32);
    EXPECT_GE(described.cDepthBits, 24);
    EXPECT_EQ(described.cStencilBits, 8);
    ASSERT_TRUE(SetPixelFormat(mem.GetSafeHdc(), format, &pfd));
    EXPECT_EQ(GetPixelFormat(mem.GetSafeHdc()), format);

    HGLRC rc = wglCreateContext(mem.GetSafeHdc());
    ASSERT_NE(rc, nullptr);
    ASSERT_TRUE(wglMakeCurrent(mem.GetSafeHdc(), rc));
    EXPECT_EQ(wglGetCurrentContext(), rc);
    EXPECT_EQ(wglGetCurrentDC(), mem.GetSafeHdc());
    glViewport(0, 0, 32, 16);
    glClearColor(0, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, 32, 0, 16, -1, 1);
    glColor3ub(255, 0, 0);
    glRecti(0, 0, 8, 4);   // bottom left in GL: bottom left of the bitmap too
    EXPECT_TRUE(SwapBuffers(mem.GetSafeHdc()));
    EXPECT_TRUE(wglMakeCurrent(nullptr, nullptr));
    EXPECT_EQ(wglGetCurrentContext(), nullptr);

    EXPECT_EQ(mem.GetPixel(20, 5), RGB(0, 0, 255));
    EXPECT_EQ(mem.GetPixel(0, 15), RGB(255, 0, 0));
    EXPECT_EQ(mem.GetPixel(7, 12), RGB(255, 0, 0));
    EXPECT_EQ(mem.GetPixel(8, 12), RGB(0, 0, 255));
    EXPECT_EQ(mem.GetPixel(0, 11), RGB(0, 0, 255));
    // GDI drawing on the same bitmap afterwards mixes with the OpenGL picture.
    mem.SetPixel(1, 1, RGB(0, 0, 0));
    EXPECT_EQ(mem.GetPixel(1, 1), RGB(0, 0, 0));
    EXPECT_TRUE(wglDeleteContext(rc));
    EXPECT_FALSE(wglDeleteContext(rc));
    mem.SelectObject(old);
}

class WindowGL : public ::testing::Test {
protected:
    void SetUp() override
    {
        EnsureUiApplication();
        widget = std::make_unique<QWidget>();
        widget->resize(60, 40);
        dc = gdi::CreateWindowDC(widget.get(), nullptr);
        PIXELFORMATDESCRIPTOR pfd{};
        pfd.nSize = sizeof(pfd);
        pfd.nVersion = 1;
        pfd.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER | PFD_STEREO_DONTCARE;
        pfd.iPixelType = PFD_TYPE_RGBA;
        pfd.cColorBits = 32;
        pfd.cDepthBits = 32;
        pfd.cStencilBits = 8;
        const int format = ChoosePixelFormat(dc->GetSafeHdc(), &pfd);
        ASSERT_NE(format, 0);
        ASSERT_TRUE(SetPixelFormat(dc->GetSafeHdc(), format, &pfd));
        EXPECT_FALSE(SetPixelFormat(dc->GetSafeHdc(), format + 1, &pfd));   // one format per window
        rc = wglCreateContext(dc->GetSafeHdc());
        ASSERT_NE(rc, nullptr);
        ASSERT_TRUE(wglMakeCurrent(dc->GetSafeHdc(), rc));
        glViewport(0, 0, 60, 40);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(0, 60, 0, 40, -1, 1);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
    }
    void TearDown() override
    {
        wglMakeCurrent(nullptr, nullptr);
        wglDeleteContext(rc);
    }

    void DrawScene()
    {
        glDrawBuffer(GL_BACK);
        glClearColor(0, 0.5f, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glColor3ub(255, 0, 0);
        glRecti(0, 0, 10, 10);
        ASSERT_TRUE(SwapBuffers(dc->GetSafeHdc()));
    }

    // The rubber band as the view draws it: front buffer, XOR, white.
    void DrawBand(int l, int b, int r, int t)
    {
        glDrawBuffer(GL_FRONT);
        glDisable(GL_BLEND);
        glEnable(GL_COLOR_LOGIC_OP);
        glLogicOp(GL_XOR);
        glColor3ub(255, 255, 255);
        glBegin(GL_LINE_LOOP);
        glVertex2f(l + 0.5f, b + 0.5f);
        glVertex2f(r + 0.5f, b + 0.5f);
        glVertex2f(r + 0.5f, t + 0.5f);
        glVertex2f(l + 0.5f, t + 0.5f);
        glEnd();
        glFlush();
        glDisable(GL_COLOR_LOGIC_OP);
        glEnable(GL_BLEND);
        glDrawBuffer(GL_BACK);
    }

    QImage Shown()
    {
        const QImage* frame = gdi::WindowGLFrame(widget.get());
        QImage img = frame ? frame->copy() : QImage(60, 40, QImage::Format_RGB32);
        QPainter p(&img);
        gdi::PaintWindowLayers(widget.get(), p);
        return img;
    }

    std::unique_ptr<QWidget> widget;
    std::unique_ptr<CDC> dc;
    HGLRC rc = nullptr;
};

TEST_F(WindowGL, SwapBuffersShowsTheScene)
{
    EXPECT_EQ(gdi::WindowGLFrame(widget.get()), nullptr);
    DrawScene();
    const QImage img = Shown();
    ASSERT_EQ(img.size(), QSize(60, 40));
    EXPECT_EQ(img.pixel(30, 10), qRgb(0, 128, 0));
    EXPECT_EQ(img.pixel(5, 35), qRgb(255, 0, 0));   // GL bottom left is the window's bottom left
    // What is drawn after the swap shows at the next swap only.
    glClearColor(0, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glFinish();
    EXPECT_EQ(Shown().pixel(30, 10), qRgb(0, 128, 0));
    EXPECT_TRUE(SwapBuffers(dc->GetSafeHdc()));
    EXPECT_EQ(Shown().pixel(30, 10), qRgb(0, 0, 255));
}

TEST_F(WindowGL, FrontBufferXorBandsToggleInTheOverlay)
{
    DrawScene();
    CXorOverlay* overlay = gdi::WidgetXorOverlay(widget.get());
    ASSERT_NE(overlay, nullptr);
    DrawBand(20, 5, 40, 30);
    EXPECT_EQ(overlay->GetCount(), 4u);   // the four sides
    QImage img = Shown();
    EXPECT_EQ(img.pixel(30, 40 - 1 - 5), qRgb(255, 127, 255)) << "white XOR the scene's green";
    EXPECT_EQ(img.pixel(30, 20), qRgb(0, 128, 0));
    // The drawing did not reach the scene: a repaint keeps the band, the second draw erases it.
    DrawScene();
    EXPECT_EQ(Shown().pixel(30, 40 - 1 - 5), qRgb(255, 127, 255));
    DrawBand(20, 5, 40, 30);
    EXPECT_TRUE(overlay->IsEmpty());
    EXPECT_EQ(Shown().pixel(30, 40 - 1 - 5), qRgb(0, 128, 0));
    // Two bands, one erased: the other stays.
    DrawBand(20, 5, 40, 30);
    DrawBand(2, 20, 12, 35);
    DrawBand(20, 5, 40, 30);
    EXPECT_EQ(overlay->GetCount(), 4u);
    img = Shown();
    EXPECT_EQ(img.pixel(30, 40 - 1 - 5), qRgb(0, 128, 0));
    EXPECT_EQ(img.pixel(7, 40 - 1 - 20), qRgb(255, 127, 255));
    // Logic operation state is the context's own, as the tool drawing reads it.
    EXPECT_EQ(glIsEnabled(GL_COLOR_LOGIC_OP), static_cast<GLboolean>(GL_FALSE));
}

// Plain drawing into the front buffer (a pick marker, a highlight drawn outside the paint)
// shows in the window at the flush, over the last scene; the back buffer waits for the swap.
TEST_F(WindowGL, FrontBufferDrawingShowsAtTheFlush)
{
    DrawScene();
    for (GLenum buffer : {GL_FRONT, GL_FRONT_AND_BACK}) {
        glDrawBuffer(buffer);
        glColor3ub(0, 0, 255);
        glRecti(40, 20, 50, 30);
        EXPECT_EQ(Shown().pixel(45, 40 - 1 - 25), qRgb(0, 128, 0)) << "not before the flush";
        glFlush();
        const QImage img = Shown();
        EXPECT_EQ(img.pixel(45, 40 - 1 - 25), qRgb(0, 0, 255));
        EXPECT_EQ(img.pixel(5, 35), qRgb(255, 0, 0)) << "the scene stays";
        glDrawBuffer(GL_BACK);
        DrawScene();
    }
    glDrawBuffer(GL_BACK);
    glColor3ub(0, 0, 255);
    glRecti(40, 20, 50, 30);
    glFlush();
    EXPECT_EQ(Shown().pixel(45, 40 - 1 - 25), qRgb(0, 128, 0));
}

TEST_F(WindowGL, ScreenshotOfTheViewIsWritten)
{
    DrawScene();
    DrawBand(20, 5, 40, 30);
    const std::string path = std::string(MIVO_BINARY_DIR) + "/tests/gl_view.png";
    ASSERT_TRUE(SaveGLViewPng(dc->GetSafeHdc(), path.c_str()));
    QImage back(QString::fromStdString(path));
    ASSERT_EQ(back.size(), QSize(60, 40));
    EXPECT_EQ(back.pixel(5, 35), qRgb(255, 0, 0));
    EXPECT_EQ(back.pixel(30, 34), qRgb(255, 127, 255));
    EXPECT_FALSE(SaveGLViewPng(static_cast<HDC>(nullptr), path.c_str()));
}

// Element-by-element drawing as the view's elements do it (attribute push, colour, stipple
// off, a short strip, pop), mixed with what the line batch does not follow: stippled and wide
// lines, points, a frame pushed on the matrix, queries of the state, a colour inside a
// primitive, a push that keeps the colour. With and without the batch the picture, the state
// left behind and the attribute stack are the same, and the lines went out in few primitives.
class LineBatchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        EnsureUiApplication();
        ASSERT_TRUE(gl.Create(160, 120));
        ASSERT_TRUE(gl.MakeCurrent());
    }
    void TearDown() override { gl.DoneCurrent(); }

    struct Seen {
        std::vector<unsigned char> pixels;
        GLfloat colour[4];
        GLfloat width;
        GLboolean stipple;
        GLint depth;
        std::vector<GLfloat> queried;   // what the drawing code read while it drew
        int pendingAtMost = 0;
    };

    void Element(double x1, double y1, double x2, double y2, GLubyte r, GLubyte g, GLubyte b, Seen& seen)
    {
        glPushAttrib(0x4B25);
        glColor3ub(r, g, b);
        glDisable(GL_LINE_STIPPLE);
        glBegin(GL_LINE_STRIP);
        glVertex3d(x1, y1, 0);
        glVertex3d(x2, y2, 0);
        glEnd();
        glPopAttrib();
        seen.pendingAtMost = std::max(seen.pendingAtMost, CGLLineBatch::PendingVertexCount());
    }

    void Scene(Seen& seen)
    {
        srand(7);
        auto rnd = [] { return rand() % 160; };
        for (int i = 0; i < 300; ++i)
            Element(rnd(), rnd() % 120, rnd(), rnd() % 120, 0, 0, 255, seen);
        for (int i = 0; i < 30; ++i)
            Element(rnd(), rnd() % 120, rnd(), rnd() % 120, i % 2 ? 255 : 0, 128, 0, seen);
        // Ends between pixel centres and off the plane, as a drawing's are.
        for (int i = 0; i < 200; ++i)
            Element(rnd() + rand() / (RAND_MAX + 1.0), rnd() % 120 + rand() / (RAND_MAX + 1.0),
                    rnd() + 1.0 / 3.0, rnd() % 120 + 0.7071067811865476, 40, 40, 40, seen);
        // A stippled, wide polyline loop.
        glPushAttrib(0x4B25);
        glColor3ub(200, 0, 200);
        glLineStipple(1, 0x0F0F);
        glEnable(GL_LINE_STIPPLE);
        glLineWidth(3);
        glBegin(GL_LINE_LOOP);
        glVertex2d(10, 10);
        glVertex2d(150, 20);
        glVertex2d(80, 110);
        glEnd();
        glPopAttrib();
        // A line in a frame, reading the matrices as the arcs do.
        glPushAttrib(0x4B25);
        glColor3ub(255, 0, 0);
        GLdouble m[16];
        glGetDoublev(GL_MODELVIEW_MATRIX, m);
        seen.queried.push_back(static_cast<GLfloat>(m[0]));
        glMatrixMode(GL_MODELVIEW);
        glPushMatrix();
        glTranslated(20, 5, 0);
        glBegin(GL_LINES);
        glVertex2f(0, 0);
        glVertex2f(60, 60);
        glEnd();
        glPopMatrix();
        GLfloat c[4];
        glGetFloatv(GL_CURRENT_COLOR, c);
        seen.queried.insert(seen.queried.end(), c, c + 4);
        glPopAttrib();
        // Points and a colour inside a line primitive.
        glPointSize(4);
        glBegin(GL_POINTS);
        glColor3f(1, 1, 0);
        glVertex2d(40, 40);
        glEnd();
        glBegin(GL_LINE_STRIP);
        glColor3f(0, 1, 1);
        glVertex2d(0, 100);
        glColor3f(1, 0, 0);
        glVertex2d(150, 100);
        glEnd();
        // A push of the line group only: the colour set inside stays after it.
        glPushAttrib(GL_LINE_BIT);
        glLineWidth(2);
        glColor4f(0.2f, 0.4f, 0.6f, 1);
        glBegin(GL_LINES);
        glVertex2d(5, 60);
        glVertex2d(155, 65);
        glEnd();
        glPopAttrib();
        // A display list compiled on the way (a font, a shaded solid), then called.
        GLuint list = glGenLists(1);
        glNewList(list, GL_COMPILE);
        glColor3ub(0, 90, 0);
        glBegin(GL_LINE_STRIP);
        glVertex2d(0, 5);
        glVertex2d(160, 115);
        glEnd();
        glEndList();
        Element(0, 115, 160, 5, 0, 0, 255, seen);
        glCallList(list);
        glDeleteLists(list, 1);
        for (int i = 0; i < 50; ++i)
            Element(rnd(), rnd() % 120, rnd(), rnd() % 120, 0, 0, 255, seen);
    }

    Seen Draw(bool batched)
    {
        glViewport(0, 0, 160, 120);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(0, 160, 0, 120, -1, 1);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glClearColor(1, 1, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glColor3ub(9, 9, 9);
        glLineWidth(1);
        Seen seen;
        if (batched) {
            CGLLineBatch batch;
            Scene(seen);
        } else {
            Scene(seen);
        }
        glGetFloatv(GL_CURRENT_COLOR, seen.colour);
        glGetFloatv(GL_LINE_WIDTH, &seen.width);
        seen.stipple = glIsEnabled(GL_LINE_STIPPLE);
        glGetIntegerv(GL_ATTRIB_STACK_DEPTH, &seen.depth);
        seen.pixels = gl.ReadPixels();
        return seen;
    }

    COffscreenGL gl;
};

TEST_F(LineBatchTest, SamePictureAndStateWithFewerPrimitives)
{
    const Seen plain = Draw(false);
    // The drawing code's own vertex array state outlives the batch's arrays.
    static const GLfloat own[4] = {0, 0, 1, 1};
    glVertexPointer(2, GL_FLOAT, 0, own);
    const Seen batched = Draw(true);
    GLvoid* pointer = nullptr;
    glGetPointerv(GL_VERTEX_ARRAY_POINTER, &pointer);
    EXPECT_EQ(pointer, static_cast<const GLvoid*>(own));
    EXPECT_EQ(glIsEnabled(GL_VERTEX_ARRAY), GL_FALSE);
    EXPECT_EQ(plain.pendingAtMost, 0);
    EXPECT_GE(batched.pendingAtMost, 2 * 100) << "runs of lines kept back";
    ASSERT_EQ(plain.pixels.size(), batched.pixels.size());
    int differ = 0;
    for (std::size_t i = 0; i < plain.pixels.size(); i += 4)
        differ += std::memcmp(&plain.pixels[i], &batched.pixels[i], 3) != 0;
    EXPECT_EQ(differ, 0);
    for (int i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ(plain.colour[i], batched.colour[i]);
    EXPECT_FLOAT_EQ(plain.width, batched.width);
    EXPECT_EQ(plain.stipple, batched.stipple);
    EXPECT_EQ(plain.depth, batched.depth);
    EXPECT_EQ(plain.queried, batched.queried);
    EXPECT_EQ(CGLLineBatch::PendingVertexCount(), 0);
}

// The outline font of the OpenGL text: lists for codes 0 to 254 of the font in the screen DC.
class OutlineFont : public Offscreen {
protected:
    void SetUp() override
    {
        Offscreen::SetUp();
        LOGFONT lf{};
        lf.lfHeight = -96;
        lf.lfWeight = FW_NORMAL;
        lf.lfUnderline = 1;
        lf.lfCharSet = DEFAULT_CHARSET;
        lf.lfQuality = PROOF_QUALITY;
        std::strcpy(lf.lfFaceName, "Arial");
        ASSERT_TRUE(font.CreateFontIndirect(&lf));
        screen = CDC::FromHandle(GetScreenDC());
        old = screen->SelectObject(&font);
        base = glGenLists(256);
        ASSERT_NE(base, 0u);
        std::memset(gm, 0xFF, sizeof(gm));
        ASSERT_TRUE(wglUseFontOutlines(GetScreenDC(), 0, 255, base, 0.0f, 0.0f, WGL_FONT_POLYGONS, gm));
    }
    void TearDown() override
    {
        glDeleteLists(base, 256);
        screen->SelectObject(old);
        Offscreen::TearDown();
    }

    CFont font;
    CDC* screen = nullptr;
    CFont* old = nullptr;
    GLuint base = 0;
    GLYPHMETRICSFLOAT gm[256];
};

TEST_F(OutlineFont, MetricsOfAMatchTheFontsOwn)
{
    InstalledFont f;
    ASSERT_TRUE(FindInstalledFont("Arial", false, false, f));
    FT_Library lib;
    FT_Face face;
    ASSERT_EQ(FT_Init_FreeType(&lib), 0);
    ASSERT_EQ(FT_New_Face(lib, f.path.c_str(), 0, &face), 0);
    ASSERT_EQ(FT_Load_Glyph(face, FT_Get_Char_Index(face, 'A'), FT_LOAD_NO_SCALE), 0);
    FT_BBox box;
    FT_Outline_Get_BBox(&face->glyph->outline, &box);
    const double em = face->units_per_EM;
    const GLYPHMETRICSFLOAT& a = gm['A'];
    EXPECT_NEAR(a.gmfCellIncX, face->glyph->metrics.horiAdvance / em, 1e-6);
    EXPECT_FLOAT_EQ(a.gmfCellIncY, 0.0f);
    EXPECT_NEAR(a.gmfBlackBoxX, (box.xMax - box.xMin) / em, 1e-6);
    EXPECT_NEAR(a.gmfBlackBoxY, (box.yMax - box.yMin) / em, 1e-6);
    EXPECT_NEAR(a.gmfptGlyphOrigin.x, box.xMin / em, 1e-6);
    EXPECT_NEAR(a.gmfptGlyphOrigin.y, box.yMax / em, 1e-6);
    // Arial's advance of "A" (the installed font is metric-compatible): 1366 / 2048 em.
    EXPECT_NEAR(a.gmfCellIncX, 1366.0 / 2048.0, 1e-6);
    // Windows-1252 code 0x80 is the euro sign.
    ASSERT_EQ(FT_Load_Glyph(face, FT_Get_Char_Index(face, 0x20AC), FT_LOAD_NO_SCALE), 0);
    EXPECT_NEAR(gm[0x80].gmfCellIncX, face->glyph->metrics.horiAdvance / em, 1e-6);
    FT_Done_Face(face);
    FT_Done_FreeType(lib);
    // A space has an advance and no black box; code 255 is not made.
    EXPECT_GT(gm[' '].gmfCellIncX, 0.2f);
    EXPECT_FLOAT_EQ(gm[' '].gmfBlackBoxX, 0.0f);
    // Code 255 is not made: its list stays empty and moves nothing.
    EXPECT_TRUE(std::isnan(gm[255].gmfCellIncX)) << "only 255 metrics are written";
    GLdouble mv[16];
    glPushMatrix();
    glCallList(base + 255);
    glGetDoublev(GL_MODELVIEW_MATRIX, mv);
    EXPECT_DOUBLE_EQ(mv[12], 0.0);
    glCallList(base + 'A');
    glGetDoublev(GL_MODELVIEW_MATRIX, mv);
    EXPECT_NEAR(mv[12], a.gmfCellIncX, 1e-6);
    glPopMatrix();
}

TEST_F(OutlineFont, ListOfAFillsTheGlyphWithItsCounterOpen)
{
    // One em = 40 pixels, the glyph's origin at (4, 4).
    glColor3ub(0, 0, 0);
    glPushMatrix();
    glTranslatef(4, 4, 0);
    glScalef(40, 40, 1);
    glListBase(base);
    const unsigned char text[] = "AA";
    glCallLists(2, GL_UNSIGNED_BYTE, text);
    GLdouble mv[16];
    glGetDoublev(GL_MODELVIEW_MATRIX, mv);
    EXPECT_NEAR(mv[12], 4 + 2 * 40 * gm['A'].gmfCellIncX, 1e-3);   // each list moves on by its advance
    glPopMatrix();
    glFinish();
    const GLYPHMETRICSFLOAT& a = gm['A'];
    const double left = 4 + 40 * a.gmfptGlyphOrigin.x, right = left + 40 * a.gmfBlackBoxX;
    const double top = 4 + 40 * a.gmfptGlyphOrigin.y;
    int inside = 0, outside = 0;
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 30; ++x) {
            if (At(x, y) != RGB(0, 0, 0))
                continue;
            const bool inBox = x + 0.5 >= left - 1 && x + 0.5 <= right + 1 && y + 0.5 >= 3 && y + 0.5 <= top + 1;
            (inBox ? inside : outside) += 1;
        }
    EXPECT_GT(inside, 150);
    EXPECT_EQ(outside, 0);
    // The bar across the middle is filled, the counter above it is open, the apex filled.
    const int mid = static_cast<int>((left + right) / 2);
    EXPECT_EQ(At(mid, static_cast<int>(4 + 40 * 0.22)), RGB(0, 0, 0));
    EXPECT_EQ(At(mid, static_cast<int>(4 + 40 * 0.40)), kWhite);
    EXPECT_EQ(At(mid, static_cast<int>(4 + 40 * 0.68)), RGB(0, 0, 0));
    // The second "A" stands one advance further on.
    EXPECT_EQ(At(static_cast<int>(mid + 40 * a.gmfCellIncX), static_cast<int>(4 + 40 * 0.68)), RGB(0, 0, 0));
}

TEST_F(OutlineFont, RefusesWhatItCannotMake)
{
    EXPECT_FALSE(wglUseFontOutlines(nullptr, 0, 255, base, 0, 0, WGL_FONT_POLYGONS, nullptr));
    EXPECT_FALSE(wglUseFontOutlines(GetScreenDC(), 0, 0, base, 0, 0, WGL_FONT_POLYGONS, nullptr));
    EXPECT_FALSE(wglUseFontOutlines(GetScreenDC(), 0, 10, base, 0, 0.5f, WGL_FONT_POLYGONS, nullptr));
    // Outlines as lines make lists as well.
    const GLuint lines = glGenLists(1);
    EXPECT_TRUE(wglUseFontOutlines(GetScreenDC(), 'O', 1, lines, 0, 0, WGL_FONT_LINES, nullptr));
    EXPECT_EQ(glIsList(lines), static_cast<GLboolean>(GL_TRUE));
    glDeleteLists(lines, 1);
}

} // namespace

namespace {

// A window that paints as the graphic view does: its DC, its context made current, the scene,
// SwapBuffers, the DC released, all inside WM_PAINT.
class CGLPaintWnd : public CWnd
{
public:
    int paints = 0;
    HGLRC rc = nullptr;
    float green = 0.5f;
    void RegisterHandlers(CHandlerTable& t) override
    {
        t.OnPaint([this] {
            ++paints;
            CDC* dc = GetDC();
            if (!rc) {
                PIXELFORMATDESCRIPTOR pfd{};
                pfd.nSize = sizeof(pfd);
                pfd.nVersion = 1;
                pfd.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
                pfd.iPixelType = PFD_TYPE_RGBA;
                pfd.cColorBits = 32;
                SetPixelFormat(dc->GetSafeHdc(), ChoosePixelFormat(dc->GetSafeHdc(), &pfd), &pfd);
                rc = wglCreateContext(dc->GetSafeHdc());
            }
            wglMakeCurrent(dc->GetSafeHdc(), rc);
            glDrawBuffer(GL_BACK);
            glClearColor(0, green, 0, 1);
            glClear(GL_COLOR_BUFFER_BIT);
            SwapBuffers(dc->GetSafeHdc());
            wglMakeCurrent(nullptr, nullptr);
            ReleaseDC(dc);
        });
    }
};

// Processes the events for a while.
void ProcessEventsFor(int ms)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
        UiTestProcessEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

} // namespace

TEST(WindowPaint, APaintAsksForNoOtherPaintAndAChangeRepaintsAtOnce)
{
    UiTestReset();
    CGLPaintWnd w;
    ASSERT_TRUE(w.Create(nullptr, "view", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 120, 80), nullptr, 0));
    ProcessEventsFor(300);
    ASSERT_GE(w.paints, 1);
    // Nothing changes: no paint follows (the view painted itself again and again before).
    const int settled = w.paints;
    ProcessEventsFor(500);
    EXPECT_EQ(w.paints, settled);
    // A change shows at once: Invalidate and UpdateWindow paint before returning, once.
    w.green = 1.0f;
    w.Invalidate(FALSE);
    w.UpdateWindow();
    EXPECT_EQ(w.paints, settled + 1);
    const QImage* frame = gdi::WindowGLFrame(WidgetOf(&w));
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->pixel(10, 10), qRgb(0, 255, 0));
    ProcessEventsFor(300);
    EXPECT_LE(w.paints, settled + 2);
    // Drawing through the window's DC outside a paint asks for one repaint.
    const int before = w.paints;
    CDC* dc = w.GetDC();
    dc->MoveTo(0, 0);
    dc->LineTo(50, 50);
    w.ReleaseDC(dc);
    ProcessEventsFor(300);
    EXPECT_GE(w.paints, before + 1);
    EXPECT_LE(w.paints, before + 2);
    if (w.rc)
        wglDeleteContext(w.rc);
    w.DestroyWindow();
}
