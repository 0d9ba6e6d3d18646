// Rendering contexts on OSMesa for windows, bitmaps and off-screen images; WGL calls.
#include "gl/GLContext_p.h"
#include "gl/GLDispatch.h"
#include "gl/LineBatch.h"
#include "gl/OffscreenGL.h"
#include "gl/wgl.h"
#include "ui/DC_p.h"
#include "ui/Wnd_p.h"

#include <GL/osmesa.h>

#include <cerrno>
#include <map>
#include <string>

#include <QOpenGLContext>
#include <QPointer>
#include <QSurface>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <unordered_set>

// The renderer's own entry points. The mivo_gl_ functions further down record state in the current
// Context and then forward to these.
extern "C" void mivo_gl_impl_glDrawBuffer(GLenum mode);
extern "C" void mivo_gl_impl_glEnable(GLenum cap);
extern "C" void mivo_gl_impl_glDisable(GLenum cap);
extern "C" void mivo_gl_impl_glLogicOp(GLenum opcode);
extern "C" void mivo_gl_impl_glFlush();
extern "C" void mivo_gl_impl_glFinish();

namespace glplat {
// True when the line batch has dealt with the switch itself; glEnable and glDisable then return
// without forwarding it.
bool LineBatchTakesCap(GLenum cap, bool enable);
}

namespace glplat {

namespace {

using CreateExtFn = OSMesaContext (*)(GLenum, GLint, GLint, GLint, OSMesaContext);
using MakeCurrentFn = GLboolean (*)(OSMesaContext, void*, GLenum, GLsizei, GLsizei);
using DestroyFn = void (*)(OSMesaContext);
using PixelStoreFn = void (*)(GLint, GLint);

// OSMesa's functions, found by name at run time. The pointers may be called only when ok is set,
// which needs all four.
struct OSMesaApi {
    CreateExtFn create = nullptr;
    MakeCurrentFn makeCurrent = nullptr;
    DestroyFn destroy = nullptr;
    PixelStoreFn pixelStore = nullptr;
    bool ok = false;
};

const OSMesaApi& Api()
{
    // Looked up once, on first use; a failed lookup is kept as well, and CreateOSMesa then refuses
    // from there on.
    static OSMesaApi api = [] {
        OSMesaApi a;
        a.create = reinterpret_cast<CreateExtFn>(OSMesaFunction("OSMesaCreateContextExt"));
        a.makeCurrent = reinterpret_cast<MakeCurrentFn>(OSMesaFunction("OSMesaMakeCurrent"));
        a.destroy = reinterpret_cast<DestroyFn>(OSMesaFunction("OSMesaDestroyContext"));
        a.pixelStore = reinterpret_cast<PixelStoreFn>(OSMesaFunction("OSMesaPixelStore"));
        a.ok = a.create && a.makeCurrent && a.destroy && a.pixelStore;
        return a;
    }();
    return api;
}

std::unordered_set<Context*>& Live()
{
    // Allocated and not freed, so the set still exists for a Context that is destroyed during
    // program exit.
    static auto* set = new std::unordered_set<Context*>;
    return *set;
}

// The context our GL calls go to, or null while the toolkit's rendering is in charge; g_currentDC
// is set and cleared along with it.
Context* g_current = nullptr;
HDC g_currentDC = nullptr;
// The toolkit's context that was current before ours, made current again afterwards.
QPointer<QOpenGLContext> g_savedQt;
// Taken together with g_savedQt and used only while that one is still set.
QSurface* g_savedSurface = nullptr;

// Pixel formats set on windows (by widget) and on memory DCs (by handle).
std::unordered_map<QWidget*, int>& WindowFormats()
{
    static auto* map = new std::unordered_map<QWidget*, int>;
    return *map;
}
std::unordered_map<HDC, int>& DCFormats()
{
    static auto* map = new std::unordered_map<HDC, int>;
    return *map;
}

constexpr int kWindowFormat = 1;
// As the highest format number, this is also what DescribePixelFormat returns as the count of
// formats.
constexpr int kBitmapFormat = 2;
constexpr int kDepthBits = 24;
constexpr int kStencilBits = 8;
constexpr int kAccumBits = 16;

} // namespace

Context::Context() { Live().insert(this); }

Context::~Context()
{
    // Release comes first: it may have to end a capture and it unbinds the image, and both need
    // the OSMesa context to exist still.
    if (g_current == this)
        Release();
    if (osmesa && Api().ok)
        Api().destroy(static_cast<OSMesaContext>(osmesa));
    Live().erase(this);
}

bool Context::IsLive(const Context* c)
{
    // Looks up the address without following it, so a stale handle from the caller can be tested
    // here.
    return c && Live().count(const_cast<Context*>(c)) > 0;
}

Context* Context::Current()
{
    return g_current;
}

// Makes the OSMesa context, sharing lists with the given one if there is one. The new context is
// made before the old one is destroyed, so a failure leaves the old one in place; wglShareLists
// uses this to replace a context.
bool Context::CreateOSMesa(Context* share)
{
    if (!Api().ok)
        return false;
    void* s = share ? share->osmesa : nullptr;
    OSMesaContext c = Api().create(OSMESA_BGRA, kDepthBits, kStencilBits, kAccumBits, static_cast<OSMesaContext>(s));
    if (!c)
        return false;
    if (osmesa)
        Api().destroy(static_cast<OSMesaContext>(osmesa));
    osmesa = c;
    return true;
}

QImage* Context::Target()
{
    if (kind == Kind::Bitmap)
        return bitmap ? &bitmap->image : nullptr;
    return &own;
}

// Points OSMesa at the pixels of the target image. For a window the image is first brought to the
// widget's current size, which is how a resize reaches the renderer: at the next MakeCurrent.
bool Context::Bind()
{
    if (kind == Kind::Window) {
        if (!widget)
            return false;
        // At least one pixel each way, because a QImage of zero size is null and could not be
        // drawn into.
        const QSize size = widget->size().expandedTo(QSize(1, 1));
        if (own.size() != size) {
            // A new size starts from black; the old picture is not carried over.
            QImage grown(size, QImage::Format_RGB32);
            grown.fill(Qt::black);
            own = grown;
        }
    }
    QImage* img = Target();
    if (!img || img->isNull() || img->format() != QImage::Format_RGB32)
        return false;
    // Qt's RGB32 is B, G, R, A in memory, top row first: what OSMesa draws with BGRA and y down.
    if (!Api().makeCurrent(static_cast<OSMesaContext>(osmesa), img->bits(), GL_UNSIGNED_BYTE, img->width(), img->height()))
        return false;
    // This setting belongs to the current OSMesa context, so it has to follow makeCurrent.
    Api().pixelStore(OSMESA_Y_UP, 0);
    bound = true;
    return true;
}

// Switches GL calls over to this context. It binds again even when the context is current already,
// so that a resized window gets a new image.
bool Context::MakeCurrent(HDC dc)
{
    LineBatchInterrupt();
    // The toolkit's context is put aside on a switch. If Qt has none current, the one saved
    // earlier stays saved, so going from one of our contexts to another still leads back to the
    // toolkit's.
    if (g_current != this) {
        if (QOpenGLContext* q = QOpenGLContext::currentContext()) {
            g_savedQt = q;
            g_savedSurface = q->surface();
            q->doneCurrent();
        }
    }
    if (!SelectGLImpl(GLImpl::OSMesa) || !Bind()) {
        if (g_current != this)
            RestoreToolkit();
        return false;
    }
    g_current = this;
    g_currentDC = dc;
    // From now on wglShareLists refuses to make this context again.
    used = true;
    return true;
}

void Context::RestoreToolkit()
{
    // The dispatch goes back to the display's GL before Qt's context becomes current, so calls
    // made afterwards reach the right implementation. If Qt has destroyed that context meanwhile,
    // the QPointer is null and nothing is made current.
    SelectGLImpl(GLImpl::Display);
    if (g_savedQt && g_savedSurface)
        g_savedQt->makeCurrent(g_savedSurface);
    g_savedQt = nullptr;
    g_savedSurface = nullptr;
}

// Lets go of whichever context is current, not necessarily the object it is called on; callers
// compare with Current() first where that matters.
void Context::Release()
{
    LineBatchInterrupt();
    // The capture has to end while its context is still bound, since it reads the feedback result
    // and GL state.
    if (g_current && g_current->capturing)
        g_current->StopCapture();
    if (Api().ok)
        Api().makeCurrent(nullptr, nullptr, GL_UNSIGNED_BYTE, 0, 0);
    g_current = nullptr;
    g_currentDC = nullptr;
    RestoreToolkit();
}

void Context::Present()
{
    if (kind != Kind::Window || !widget)
        return;
    // Hands over a deep copy, so that drawing done after this does not show until the next
    // Present.
    gdi::SetWindowGLFrame(widget, own.copy());
    gdi::RepaintWindowLayers(widget);
}

// Front-buffer drawing in a mixing logic operation feeds the window's XOR overlay.
bool Context::WantsCapture() const
{
    // Goes by the buffer the program asked for, as recorded in glDrawBuffer, and not by the one
    // passed to the renderer.
    const bool front = drawBuffer == GL_FRONT || drawBuffer == GL_FRONT_LEFT || drawBuffer == GL_FRONT_AND_BACK;
    const bool mixing = logicMode == GL_XOR || logicMode == GL_INVERT || logicMode == GL_EQUIV;
    return kind == Kind::Window && widget && front && logicOp && mixing;
}

void Context::UpdateCapture()
{
    // Acts only on a change between wanted and running, so it can be called after every state
    // change.
    const bool want = WantsCapture();
    if (want && !capturing)
        StartCapture();
    else if (!want && capturing)
        StopCapture();
}

// Puts GL into feedback mode: primitives are then written to the buffer as window coordinates and
// colours instead of being drawn. The buffer holds 262144 floats; a separate line takes 15, so
// about 17000 lines fit in one capture.
void Context::StartCapture()
{
    feedback.assign(1 << 18, 0.0f);
    // GL requires the buffer to be named before feedback mode is entered.
    glFeedbackBuffer(static_cast<GLsizei>(feedback.size()), GL_3D_COLOR, feedback.data());
    glRenderMode(GL_FEEDBACK);
    capturing = true;
    captureMode = logicMode;
}

// Leaves feedback mode, turns the recorded primitives into overlay shapes and toggles them in the
// window's XOR overlay.
void Context::StopCapture()
{
    capturing = false;
    // Returns the number of floats written, or a negative value when the buffer overflowed; an
    // overflowed capture is dropped as a whole. The call comes before the widget test so that
    // normal rendering resumes in either case.
    const GLint n = glRenderMode(GL_RENDER);
    if (n <= 0 || !widget)
        return;
    CXorOverlay* overlay = gdi::WidgetXorOverlay(widget);
    if (!overlay)
        return;
    // Feedback records carry no widths, so the values in force at the end of the capture apply to
    // all its shapes.
    GLfloat lineWidth = 1, pointSize = 1;
    glGetFloatv(GL_LINE_WIDTH, &lineWidth);
    glGetFloatv(GL_POINT_SIZE, &pointSize);
    const int rop = captureMode == GL_INVERT ? 6 /* R2_NOT */ : captureMode == GL_EQUIV ? 10 /* R2_NOTXORPEN */ : 7;
    const double h = own.height();
    // A vertex is x, y, z, then r, g, b, a. Channels are clamped and rounded, 0.5 becoming 128,
    // and alpha is dropped.
    auto colour = [](const GLfloat* v) {
        auto b = [](GLfloat c) { return static_cast<BYTE>(std::lround(std::clamp(c, 0.0f, 1.0f) * 255)); };
        return RGB(b(v[3]), b(v[4]), b(v[5]));
    };
    // Window coordinates: pixel centres at +0.5, y upward.
    auto px = [](GLfloat x) { return std::floor(x * 64.0 + 0.5) / 64.0 - 0.5; };
    auto py = [h](GLfloat y) { return std::floor((h - y) * 64.0 + 0.5) / 64.0 - 0.5; };
    constexpr int kVertex = 7;
    const GLfloat* f = feedback.data();
    const GLfloat* end = f + n;
    // Reads one record per turn: a token, then data whose length depends on it. Every branch
    // checks the remaining length, and an unknown token ends the loop because its length cannot be
    // told.
    while (f < end) {
        const GLint token = static_cast<GLint>(*f++);
        CXorShape s;
        s.rop = rop;
        if (token == GL_POINT_TOKEN && f + kVertex <= end) {
            s.kind = CXorShape::Points;
            s.penWidth = std::max(1, static_cast<int>(std::lround(pointSize)));
            s.penColor = colour(f);
            s.coords = {px(f[0]), py(f[1])};
            f += kVertex;
        } else if ((token == GL_LINE_TOKEN || token == GL_LINE_RESET_TOKEN) && f + 2 * kVertex <= end) {
            s.kind = CXorShape::Lines;
            s.penWidth = std::max(1, static_cast<int>(std::lround(lineWidth)));
            s.penColor = colour(f);
            s.coords = {px(f[0]), py(f[1]), px(f[kVertex]), py(f[kVertex + 1])};
            f += 2 * kVertex;
        } else if (token == GL_POLYGON_TOKEN && f < end) {
            const int count = static_cast<int>(*f++);
            // The vertex count comes from the buffer, so it is checked against the end before any
            // vertex is read.
            if (count < 3 || f + count * kVertex > end)
                break;
            s.kind = CXorShape::Triangles;
            s.penColor = colour(f);
            // Splits the polygon into a fan around vertex 0: four vertices give 0, 1, 2 and 0, 2,
            // 3. The whole polygon takes the colour of its first vertex.
            for (int i = 1; i + 1 < count; ++i)
                for (int k : {0, i, i + 1})
                    s.coords.insert(s.coords.end(), {px(f[k * kVertex]), py(f[k * kVertex + 1])});
            f += count * kVertex;
        } else if ((token == GL_BITMAP_TOKEN || token == GL_DRAW_PIXEL_TOKEN || token == GL_COPY_PIXEL_TOKEN)
                   && f + kVertex <= end) {
            // Bitmaps and pixel blocks record just their position, so they are stepped over and
            // leave no shape.
            f += kVertex;
            continue;
        } else if (token == GL_PASS_THROUGH_TOKEN && f < end) {
            ++f;
            continue;
        } else {
            break;
        }
        overlay->Toggle(s);
    }
    // One repaint after all shapes, not one for each.
    gdi::RepaintWindowLayers(widget);
}

} // namespace glplat

using namespace glplat;

// ---- the entry points that drive the window contexts

extern "C" void mivo_gl_glDrawBuffer(GLenum mode)
{
    LineBatchInterrupt();
    Context* c = Context::Current();
    if (c && CurrentGLImpl() == GLImpl::OSMesa) {
        // Keeps the program's own choice, because the renderer may be told something else below
        // and the capture and flush logic need to know front from back.
        c->drawBuffer = mode;
        // The context's image is both buffers: SwapBuffers shows it.
        mivo_gl_impl_glDrawBuffer(mode == GL_BACK || mode == GL_BACK_LEFT ? GL_FRONT : mode);
        c->UpdateCapture();
        return;
    }
    mivo_gl_impl_glDrawBuffer(mode);
}

extern "C" void mivo_gl_glEnable(GLenum cap)
{
    if (LineBatchTakesCap(cap, true))
        return;
    LineBatchInterrupt();
    mivo_gl_impl_glEnable(cap);
    Context* c = Context::Current();
    // Counts calls rather than changes of state: enabling an enabled test adds one again. Calls
    // taken by the line batch have returned before this.
    if (c && (cap == GL_DEPTH_TEST || cap == GL_STENCIL_TEST))
        ++c->depthStencilEnables;
    if (c && cap == GL_COLOR_LOGIC_OP && CurrentGLImpl() == GLImpl::OSMesa) {
        // The renderer's state is set first, so a capture begins with the logic operation already
        // on.
        c->logicOp = true;
        c->UpdateCapture();
    }
}

extern "C" void mivo_gl_glDisable(GLenum cap)
{
    if (LineBatchTakesCap(cap, false))
        return;
    LineBatchInterrupt();
    Context* c = Context::Current();
    if (c && cap == GL_COLOR_LOGIC_OP && CurrentGLImpl() == GLImpl::OSMesa) {
        // Ends a running capture before the renderer's state is changed, the reverse of the order
        // in glEnable.
        c->logicOp = false;
        c->UpdateCapture();
    }
    mivo_gl_impl_glDisable(cap);
}

extern "C" void mivo_gl_glLogicOp(GLenum opcode)
{
    LineBatchInterrupt();
    Context* c = Context::Current();
    if (c && CurrentGLImpl() == GLImpl::OSMesa) {
        // Shapes recorded so far belong to the old operation. Going from GL_XOR to GL_INVERT ends
        // one capture here, and UpdateCapture below begins another.
        if (c->capturing && opcode != c->logicMode)
            c->StopCapture();
        c->logicMode = opcode;
        mivo_gl_impl_glLogicOp(opcode);
        c->UpdateCapture();
        return;
    }
    mivo_gl_impl_glLogicOp(opcode);
}

// Front-buffer drawing shows at the flush: XOR primitives in the overlay, plain drawing (pick
// markers, highlights) in the window's image.
static void FlushCapture()
{
    Context* c = Context::Current();
    if (!c || CurrentGLImpl() != GLImpl::OSMesa)
        return;
    if (c->capturing) {
        // Stopping passes the shapes on; the state still asks for a capture, so UpdateCapture
        // starts an empty one at once.
        c->StopCapture();
        c->UpdateCapture();
        return;
    }
    // With the back buffer chosen nothing is shown here; the picture waits for SwapBuffers.
    const GLenum b = c->drawBuffer;
    if (c->kind == Context::Kind::Window && (b == GL_FRONT || b == GL_FRONT_LEFT || b == GL_FRONT_AND_BACK)) {
        // Drawing must be complete in the context's image before Present copies it.
        mivo_gl_impl_glFinish();
        c->Present();
    }
}

extern "C" void mivo_gl_glFlush()
{
    LineBatchInterrupt();
    FlushCapture();
    mivo_gl_impl_glFlush();
}

extern "C" void mivo_gl_glFinish()
{
    LineBatchInterrupt();
    FlushCapture();
    mivo_gl_impl_glFinish();
}

// ---- pixel formats

static void Describe(int format, PIXELFORMATDESCRIPTOR* pfd)
{
    *pfd = PIXELFORMATDESCRIPTOR{};
    pfd->nSize = sizeof(PIXELFORMATDESCRIPTOR);
    pfd->nVersion = 1;
    pfd->dwFlags = PFD_SUPPORT_OPENGL | PFD_GENERIC_FORMAT
                   | (format == kWindowFormat ? PFD_DRAW_TO_WINDOW | PFD_DOUBLEBUFFER : PFD_DRAW_TO_BITMAP | PFD_SUPPORT_GDI);
    pfd->iPixelType = PFD_TYPE_RGBA;
    pfd->cColorBits = 32;
    // The shifts describe 0xAARRGGBB, the layout of the QImage that is drawn into.
    pfd->cRedBits = 8;
    pfd->cRedShift = 16;
    pfd->cGreenBits = 8;
    pfd->cGreenShift = 8;
    pfd->cBlueBits = 8;
    pfd->cBlueShift = 0;
    pfd->cAlphaBits = 8;
    pfd->cAlphaShift = 24;
    pfd->cAccumBits = 4 * kAccumBits;
    pfd->cAccumRedBits = kAccumBits;
    pfd->cAccumGreenBits = kAccumBits;
    pfd->cAccumBlueBits = kAccumBits;
    pfd->cAccumAlphaBits = kAccumBits;
    pfd->cDepthBits = kDepthBits;
    pfd->cStencilBits = kStencilBits;
    pfd->iLayerType = PFD_MAIN_PLANE;
}

static gdi::DCData* DataOf(HDC dc)
{
    CDC* d = CDC::FromHandle(dc);
    return d ? d->Data() : nullptr;
}

namespace {
std::map<std::string, int>& PlannedFailures()
{
    static std::map<std::string, int> failures;
    return failures;
}
// True (errno set) when a test asked this call to fail.
bool PlannedFailure(const char* function)
{
    auto it = PlannedFailures().find(function);
    if (it == PlannedFailures().end())
        return false;
    errno = it->second;
    // The entry is used up, so the call after the failing one works normally again.
    PlannedFailures().erase(it);
    return true;
}
}  // namespace

void GlTestFailNextCall(const char* function, int error)
{
    // Asking again for the same function before it is called replaces the error number.
    PlannedFailures()[function] = error;
}

int ChoosePixelFormat(HDC dc, const PIXELFORMATDESCRIPTOR* pfd)
{
    if (PlannedFailure("ChoosePixelFormat"))
        return 0;
    gdi::DCData* d = DataOf(dc);
    // Only OpenGL support and RGBA are required; depth, colour and other sizes in the request are
    // not compared with what the format offers.
    if (!d || !pfd || !(pfd->dwFlags & PFD_SUPPORT_OPENGL) || pfd->iPixelType != PFD_TYPE_RGBA)
        return 0;
    if (pfd->dwFlags & PFD_DRAW_TO_BITMAP)
        return kBitmapFormat;
    return kWindowFormat;
}

int DescribePixelFormat(HDC dc, int format, UINT size, LPPIXELFORMATDESCRIPTOR pfd)
{
    if (PlannedFailure("DescribePixelFormat"))
        return 0;
    if (!DataOf(dc) || format < 1 || format > kBitmapFormat)
        return 0;
    // Without a descriptor the call just returns the number of formats.
    if (pfd) {
        if (size < sizeof(PIXELFORMATDESCRIPTOR))
            return 0;
        Describe(format, pfd);
    }
    return kBitmapFormat;
}

BOOL SetPixelFormat(HDC dc, int format, const PIXELFORMATDESCRIPTOR* /*pfd*/)
{
    if (PlannedFailure("SetPixelFormat"))
        return FALSE;
    gdi::DCData* d = DataOf(dc);
    if (!d || format < 1 || format > kBitmapFormat)
        return FALSE;
    if (d->widget && (d->surface == gdi::Surface::Window || d->surface == gdi::Surface::Painter)) {
        if (format != kWindowFormat)
            return FALSE;
        // A window takes one pixel format for its life.
        auto it = WindowFormats().find(d->widget);
        // Setting the same format again succeeds, a different one is refused.
        if (it != WindowFormats().end())
            return it->second == format ? TRUE : FALSE;
        QWidget* w = d->widget;
        WindowFormats()[w] = format;
        // The map is keyed by address, so the entry must go with the widget; otherwise a new
        // widget at the same address would inherit its format.
        QObject::connect(w, &QObject::destroyed, [w]() { WindowFormats().erase(w); });
        return TRUE;
    }
    if (d->surface == gdi::Surface::Memory) {
        if (format != kBitmapFormat)
            return FALSE;
        DCFormats()[dc] = format;
        return TRUE;
    }
    return FALSE;
}

int GetPixelFormat(HDC dc)
{
    gdi::DCData* d = DataOf(dc);
    if (!d)
        return 0;
    // 0 means that no format has been set, and wglCreateContext depends on that: SetPixelFormat
    // has to come first.
    if (d->widget) {
        auto it = WindowFormats().find(d->widget);
        return it == WindowFormats().end() ? 0 : it->second;
    }
    auto it = DCFormats().find(dc);
    return it == DCFormats().end() ? 0 : it->second;
}

// ---- contexts

HGLRC wglCreateContext(HDC dc)
{
    if (PlannedFailure("wglCreateContext"))
        return nullptr;
    gdi::DCData* d = DataOf(dc);
    if (!d || GetPixelFormat(dc) == 0)
        return nullptr;
    auto c = std::make_unique<Context>();
    if (d->widget) {
        c->kind = Context::Kind::Window;
        // The context remembers its window or bitmap, and wglMakeCurrent later accepts only a DC
        // that shows the same one.
        c->widget = d->widget;
    } else if (d->surface == gdi::Surface::Memory && d->state.bitmap && !d->state.bitmap->stock) {
        c->kind = Context::Kind::Bitmap;
        c->bitmap = d->state.bitmap;
    } else {
        return nullptr;
    }
    if (!c->CreateOSMesa(nullptr))
        return nullptr;
    // The handle is the Context's address; it now belongs to the caller until wglDeleteContext.
    return reinterpret_cast<HGLRC>(c.release());
}

BOOL wglDeleteContext(HGLRC rc)
{
    auto* c = reinterpret_cast<Context*>(rc);
    // Tested before the delete, so deleting the same handle twice gives FALSE. Deleting the
    // current context also works, as its destructor releases it.
    if (!Context::IsLive(c))
        return FALSE;
    delete c;
    return TRUE;
}

BOOL wglMakeCurrent(HDC dc, HGLRC rc)
{
    if (PlannedFailure("wglMakeCurrent"))
        return FALSE;
    auto* c = reinterpret_cast<Context*>(rc);
    // A null context means let go of the current one; this succeeds even when none is current, and
    // the DC is not looked at.
    if (!rc) {
        if (Context::Current())
            Context::Current()->Release();
        return TRUE;
    }
    if (!Context::IsLive(c))
        return FALSE;
    gdi::DCData* d = DataOf(dc);
    if (!d)
        return FALSE;
    // The DC must show what the context draws: its window, or the bitmap it was made for.
    if (c->kind == Context::Kind::Window && d->widget != c->widget)
        return FALSE;
    if (c->kind == Context::Kind::Bitmap && d->state.bitmap != c->bitmap)
        return FALSE;
    // Off-screen contexts are made current through COffscreenGL, not by handle.
    if (c->kind == Context::Kind::Offscreen)
        return FALSE;
    return c->MakeCurrent(dc) ? TRUE : FALSE;
}

HGLRC wglGetCurrentContext()
{
    return reinterpret_cast<HGLRC>(Context::Current());
}

HDC wglGetCurrentDC()
{
    return Context::Current() ? g_currentDC : nullptr;
}

BOOL wglShareLists(HGLRC first, HGLRC second)
{
    auto* a = reinterpret_cast<Context*>(first);
    auto* b = reinterpret_cast<Context*>(second);
    // The second context must be unused because its OSMesa context is about to be replaced, which
    // would lose any lists and state. Share right after creating both, before the first
    // wglMakeCurrent.
    if (!Context::IsLive(a) || !Context::IsLive(b) || a == b || b->used)
        return FALSE;
    // OSMesa shares lists from creation: the second context is made again, sharing.
    return b->CreateOSMesa(a) ? TRUE : FALSE;
}

BOOL SwapBuffers(HDC dc)
{
    gdi::DCData* d = DataOf(dc);
    Context* c = Context::Current();
    if (!d || !c)
        return FALSE;
    if (c->kind == Context::Kind::Window && d->widget == c->widget) {
        glFinish();
        c->Present();
        return TRUE;
    }
    // A bitmap is drawn into directly, so finishing is enough and there is nothing to present.
    if (c->kind == Context::Kind::Bitmap && d->state.bitmap == c->bitmap) {
        glFinish();
        return TRUE;
    }
    return FALSE;
}

// The pixels go through the renderer both ways (OSMesa draws into a buffer of its own, which
// it copies to the context's image when it flushes): read back, then drawn again one for one,
// with every fragment operation and pixel transfer off.
namespace {
// Sets plain pixel transfer for its lifetime, for reading or for drawing, and puts the caller's
// state back when it goes out of scope. Rows are tightly packed: four bytes a pixel meet the
// alignment of 4 without padding.
struct PlainPixels {
    explicit PlainPixels(bool drawing)
    {
        glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
        glPixelStorei(drawing ? GL_UNPACK_ALIGNMENT : GL_PACK_ALIGNMENT, 4);
        glPixelStorei(drawing ? GL_UNPACK_ROW_LENGTH : GL_PACK_ROW_LENGTH, 0);
        glPixelStorei(drawing ? GL_UNPACK_SKIP_ROWS : GL_PACK_SKIP_ROWS, 0);
        glPixelStorei(drawing ? GL_UNPACK_SKIP_PIXELS : GL_PACK_SKIP_PIXELS, 0);
        glPixelStorei(drawing ? GL_UNPACK_SWAP_BYTES : GL_PACK_SWAP_BYTES, GL_FALSE);
        glPixelStorei(drawing ? GL_UNPACK_LSB_FIRST : GL_PACK_LSB_FIRST, GL_FALSE);
        // Saves the server state before the changes below, including viewport, matrix mode and
        // raster position. The matrices themselves are not part of it, which is why RestoreGLFrame
        // pushes them separately.
        glPushAttrib(GL_ALL_ATTRIB_BITS);
        for (GLenum cap : {GL_BLEND, GL_COLOR_LOGIC_OP, GL_DEPTH_TEST, GL_STENCIL_TEST, GL_ALPHA_TEST, GL_SCISSOR_TEST,
                           GL_DITHER, GL_FOG, GL_TEXTURE_1D, GL_TEXTURE_2D, GL_LIGHTING})
            glDisable(cap);
        glPixelTransferi(GL_MAP_COLOR, GL_FALSE);
        for (GLenum e : {GL_RED_SCALE, GL_GREEN_SCALE, GL_BLUE_SCALE, GL_ALPHA_SCALE})
            glPixelTransferf(e, 1.0f);
        for (GLenum e : {GL_RED_BIAS, GL_GREEN_BIAS, GL_BLUE_BIAS, GL_ALPHA_BIAS})
            glPixelTransferf(e, 0.0f);
        glPixelZoom(1.0f, 1.0f);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        // Drawn pixels count as fragments with a depth, so both masks are closed to leave the
        // depth and stencil buffers as they are.
        glDepthMask(GL_FALSE);
        glStencilMask(0);
        // Reads from the front buffer, which is also where glDrawBuffer sends back-buffer drawing.
        glReadBuffer(GL_FRONT);
    }
    ~PlainPixels()
    {
        glPopAttrib();
        glPopClientAttrib();
    }
};
}  // namespace

BOOL SaveGLFrame(GLFRAMECOPY* copy)
{
    Context* c = Context::Current();
    QImage* img = c && CurrentGLImpl() == GLImpl::OSMesa ? c->Target() : nullptr;
    if (!copy || !img || img->isNull())
        return FALSE;
    const int w = img->width(), h = img->height();
    copy->colour.resize(static_cast<std::size_t>(w) * h * 4);
    // Clears older errors, so that the check at the end reports on this copy alone.
    while (glGetError() != GL_NO_ERROR) {
    }
    {
        PlainPixels plain(false);
        glReadPixels(0, 0, w, h, GL_BGRA, GL_UNSIGNED_BYTE, copy->colour.data());
    }
    copy->width = w;
    copy->height = h;
    return glGetError() == GL_NO_ERROR ? TRUE : FALSE;
}

BOOL RestoreGLFrame(const GLFRAMECOPY& copy)
{
    Context* c = Context::Current();
    QImage* img = c && CurrentGLImpl() == GLImpl::OSMesa ? c->Target() : nullptr;
    // The frame must have the size of the current image; a copy saved before a resize is refused.
    if (!img || img->isNull() || img->width() != copy.width || img->height() != copy.height ||
        copy.colour.size() != static_cast<std::size_t>(copy.width) * copy.height * 4)
        return FALSE;
    while (glGetError() != GL_NO_ERROR) {
    }
    {
        PlainPixels plain(true);
        // The raster position at the window's lower left corner.
        glViewport(0, 0, copy.width, copy.height);
        glMatrixMode(GL_PROJECTION);
        glPushMatrix();
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glPushMatrix();
        glLoadIdentity();
        glRasterPos2f(-1.0f, -1.0f);
        glDrawPixels(copy.width, copy.height, GL_BGRA, GL_UNSIGNED_BYTE, copy.colour.data());
        // The matrix mode is still GL_MODELVIEW here, so each pop meets the stack its push was
        // made on.
        glPopMatrix();
        glMatrixMode(GL_PROJECTION);
        glPopMatrix();
    }
    return glGetError() == GL_NO_ERROR ? TRUE : FALSE;
}

UINT GetGLDepthStencilEnables()
{
    Context* c = Context::Current();
    return c ? c->depthStencilEnables : 0;
}

// ---- COffscreenGL

COffscreenGL::COffscreenGL() = default;

COffscreenGL::~COffscreenGL() = default;

bool COffscreenGL::Create(int width, int height, COffscreenGL* share)
{
    // The product is taken in 64 bits so that it cannot overflow. The limit of 2^28 pixels just
    // admits 16384 by 16384, which is 1 GiB at four bytes a pixel.
    if (width <= 0 || height <= 0 || static_cast<long long>(width) * height > (1LL << 28))
        return false;
    // Built to the side and moved into m_ctx at the end, so a failed call keeps the earlier image
    // and context.
    auto c = std::make_unique<Context>();
    c->kind = Context::Kind::Offscreen;
    c->own = QImage(width, height, QImage::Format_RGB32);
    if (c->own.isNull())
        return false;
    c->own.fill(Qt::black);
    if (!c->CreateOSMesa(share ? share->m_ctx.get() : nullptr))
        return false;
    m_ctx = std::move(c);
    return true;
}

bool COffscreenGL::IsCreated() const { return m_ctx != nullptr; }
int COffscreenGL::Width() const { return m_ctx ? m_ctx->own.width() : 0; }
int COffscreenGL::Height() const { return m_ctx ? m_ctx->own.height() : 0; }

bool COffscreenGL::MakeCurrent()
{
    return m_ctx && m_ctx->MakeCurrent(nullptr);
}

void COffscreenGL::DoneCurrent()
{
    // The test is needed because Release would otherwise let go of some other context.
    if (m_ctx && Context::Current() == m_ctx.get())
        m_ctx->Release();
}

bool COffscreenGL::IsCurrent() const
{
    return m_ctx && Context::Current() == m_ctx.get();
}

// Gives the pixels as R, G, B, A bytes, top row first, or an empty vector before Create has
// succeeded.
std::vector<unsigned char> COffscreenGL::ReadPixels()
{
    std::vector<unsigned char> out;
    if (!m_ctx)
        return out;
    // glFinish acts on the current context, so it is called only when that is this one; otherwise
    // the image is read as it stands.
    if (IsCurrent())
        glFinish();
    const QImage& img = m_ctx->own;
    out.reserve(static_cast<std::size_t>(img.width()) * img.height() * 4);
    for (int y = 0; y < img.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            out.push_back(static_cast<unsigned char>(qRed(line[x])));
            out.push_back(static_cast<unsigned char>(qGreen(line[x])));
            out.push_back(static_cast<unsigned char>(qBlue(line[x])));
            out.push_back(static_cast<unsigned char>(qAlpha(line[x])));
        }
    }
    return out;
}

COLORREF COffscreenGL::GetPixel(int x, int y)
{
    // Colours made by RGB have a zero top byte, so this value cannot be mistaken for a pixel.
    if (!m_ctx || x < 0 || y < 0 || x >= Width() || y >= Height())
        return 0xFFFFFFFF;
    if (IsCurrent())
        glFinish();
    const QRgb c = m_ctx->own.pixel(x, y);
    return RGB(static_cast<BYTE>(qRed(c)), static_cast<BYTE>(qGreen(c)), static_cast<BYTE>(qBlue(c)));
}

bool COffscreenGL::SavePng(const std::string& path)
{
    if (!m_ctx)
        return false;
    if (IsCurrent())
        glFinish();
    return m_ctx->own.save(QString::fromStdString(path), "PNG");
}

// ---- screenshots

static BOOL SaveWidgetPng(QWidget* widget, const char* path)
{
    if (!widget || !path)
        return FALSE;
    // Takes the frame last handed over by Present; drawing done since then is not in the picture.
    const QImage* frame = gdi::WindowGLFrame(widget);
    if (!frame)
        return FALSE;
    QImage img = frame->copy();
    {
        // The overlay layers go onto the copy, leaving the window's frame unchanged, and the inner
        // block ends the painter before the image is saved.
        QPainter p(&img);
        gdi::PaintWindowLayers(widget, p);
    }
    // The path is read in the local 8-bit encoding, whereas COffscreenGL::SavePng takes UTF-8.
    return img.save(QString::fromLocal8Bit(path), "PNG") ? TRUE : FALSE;
}

BOOL SaveGLViewPng(HDC windowDC, const char* path)
{
    gdi::DCData* d = DataOf(windowDC);
    return d ? SaveWidgetPng(d->widget, path) : FALSE;
}

BOOL SaveGLViewPng(CWnd* view, const char* path)
{
    return view ? SaveWidgetPng(WidgetOf(view), path) : FALSE;
}
