// Inside of the rendering contexts (platform/gl only).
#pragma once

#include "gl/wgl.h"
#include "ui/DC_p.h"

#include <QImage>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <vector>

namespace glplat {

struct Context {
    enum class Kind { Window, Bitmap, Offscreen };

    Context();
    ~Context();
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;

    static bool IsLive(const Context* c);
    static Context* Current();

    bool CreateOSMesa(Context* share);
    bool MakeCurrent(HDC dc);
    void Release();
    // Shows a window context's image in its window.
    void Present();

    bool WantsCapture() const;
    void UpdateCapture();
    void StartCapture();
    void StopCapture();

    Kind kind = Kind::Offscreen;
    void* osmesa = nullptr;
    QPointer<QWidget> widget;                    // Window
    std::shared_ptr<gdi::BitmapData> bitmap;     // Bitmap: the image drawn into
    QImage own;                                  // Window and Offscreen: the image drawn into
    bool bound = false;
    bool used = false;                           // made current once (lists may exist)

    // What the front-buffer capture watches.
    GLenum drawBuffer = GL_BACK;
    bool logicOp = false;
    GLenum logicMode = GL_COPY;
    bool capturing = false;
    GLenum captureMode = GL_XOR;
    std::vector<GLfloat> feedback;
    UINT depthStencilEnables = 0;                // glEnable of GL_DEPTH_TEST or GL_STENCIL_TEST

    // The image drawn into.
    QImage* Target();

private:
    bool Bind();
    static void RestoreToolkit();
};

} // namespace glplat
