// Line primitives of element-by-element drawing gathered into runs on OSMesa (LineBatch.h).
#include "gl/LineBatch.h"

#include "gl/GLContext_p.h"
#include "gl/GLDispatch.h"

#include <GL/gl.h>

#include <array>
#include <cstring>
#include <vector>

extern const int mivo_gl_count;
extern const char* const mivo_gl_names[];

// Declares the implementation's functions, which the batch calls directly to get past its own
// entry points of the same GL names.
#define MIVO_GL_IMPL(ret, name, params) extern "C" ret mivo_gl_impl_##name params;
MIVO_GL_IMPL(void, glBegin, (GLenum))
MIVO_GL_IMPL(void, glEnd, ())
MIVO_GL_IMPL(void, glVertex2d, (GLdouble, GLdouble))
MIVO_GL_IMPL(void, glVertex2f, (GLfloat, GLfloat))
MIVO_GL_IMPL(void, glVertex3d, (GLdouble, GLdouble, GLdouble))
MIVO_GL_IMPL(void, glVertex3f, (GLfloat, GLfloat, GLfloat))
MIVO_GL_IMPL(void, glVertex2dv, (const GLdouble*))
MIVO_GL_IMPL(void, glVertex2fv, (const GLfloat*))
MIVO_GL_IMPL(void, glVertex3dv, (const GLdouble*))
MIVO_GL_IMPL(void, glVertex3fv, (const GLfloat*))
MIVO_GL_IMPL(void, glColor3ub, (GLubyte, GLubyte, GLubyte))
MIVO_GL_IMPL(void, glColor3f, (GLfloat, GLfloat, GLfloat))
MIVO_GL_IMPL(void, glColor3d, (GLdouble, GLdouble, GLdouble))
MIVO_GL_IMPL(void, glColor4ub, (GLubyte, GLubyte, GLubyte, GLubyte))
MIVO_GL_IMPL(void, glColor4f, (GLfloat, GLfloat, GLfloat, GLfloat))
MIVO_GL_IMPL(void, glColor4d, (GLdouble, GLdouble, GLdouble, GLdouble))
MIVO_GL_IMPL(void, glColor3ubv, (const GLubyte*))
MIVO_GL_IMPL(void, glColor3fv, (const GLfloat*))
MIVO_GL_IMPL(void, glColor3dv, (const GLdouble*))
MIVO_GL_IMPL(void, glColor4ubv, (const GLubyte*))
MIVO_GL_IMPL(void, glColor4fv, (const GLfloat*))
MIVO_GL_IMPL(void, glColor4dv, (const GLdouble*))
MIVO_GL_IMPL(void, glLineWidth, (GLfloat))
MIVO_GL_IMPL(void, glLineStipple, (GLint, GLushort))
MIVO_GL_IMPL(void, glPushAttrib, (GLbitfield))
MIVO_GL_IMPL(void, glPopAttrib, ())
MIVO_GL_IMPL(void, glEnable, (GLenum))
MIVO_GL_IMPL(void, glDisable, (GLenum))
#undef MIVO_GL_IMPL

namespace glplat {

namespace {

// The state the batch follows.
struct Tracked {
    std::array<GLfloat, 4> colour{1, 1, 1, 1};
    GLfloat width = 1;
    bool stipple = false;
    GLint factor = 1;
    GLushort pattern = 0xFFFF;
};

// An attribute push not yet made for real, with the state shown at that moment. Materialize turns
// all entries real at once, so real ones lie below the kept ones and a pop need look only at the
// top.
struct Pushed {
    GLbitfield mask;
    Tracked saved;
    bool real;   // pushed on the implementation's stack too
};

// Lines of one colour and width that go out in a single draw call.
struct Run {
    std::array<GLfloat, 4> colour{};
    GLfloat width = 1;
    std::vector<GLfloat> xyz;    // the vertices, as the implementation keeps them
    std::vector<GLuint> lines;   // two vertex indices a line
};

// The whole state of the batch, held in the one global g. A followed call changes only `shown`;
// `real` catches up when lines are drawn or the state is handed on, and the difference is what
// saves calls. When `stale` is set, both must be read again before either is used.
struct Batch {
    int depth = 0;
    bool active = false;
    bool busy = false;           // the batch's own calls reach the implementation
    Context* context = nullptr;
    bool stale = false;          // the implementation may have changed the tracked state
    Tracked shown;               // as the drawing code set it
    Tracked real;                // as the implementation has it
    std::vector<Pushed> stack;
    bool recording = false;      // inside a line primitive kept back
    bool forwarding = false;     // inside a primitive handed on
    GLenum mode = 0;
    std::vector<GLdouble> prim;
    std::vector<Run> runs;       // the first `used` are kept back; the others keep their
    std::size_t used = 0;        // storage for the next frames (no heap growth each frame)
    int pendingVertices = 0;
    std::vector<bool> passThrough;   // queries that change nothing, by entry index
    int newList = -1, endList = -1, renderMode = -1;
    int compiling = 0;               // inside glNewList .. glEndList: nothing is followed
};

Batch g;

// Restores the earlier value instead of clearing the flag, so that scopes can nest, as when Flush
// runs inside another busy section.
struct Busy {
    bool was;
    Busy() : was(g.busy) { g.busy = true; }
    ~Busy() { g.busy = was; }
};

void ReadReal()
{
    // The queries below are entry points themselves. Without the busy flag LineBatchBreak would
    // take them for the drawing code's and, while the state is stale, come back here without end.
    Busy b;
    Tracked t;
    glGetFloatv(GL_CURRENT_COLOR, t.colour.data());
    glGetFloatv(GL_LINE_WIDTH, &t.width);
    t.stipple = glIsEnabled(GL_LINE_STIPPLE) == GL_TRUE;
    GLint v = 1;
    glGetIntegerv(GL_LINE_STIPPLE_REPEAT, &v);
    t.factor = v;
    glGetIntegerv(GL_LINE_STIPPLE_PATTERN, &v);
    t.pattern = static_cast<GLushort>(v);
    // Overwrites the state shown as well, so it may run only when no change to it is still
    // waiting. The places that set `stale` hand the state on beforehand.
    g.shown = g.real = t;
    g.stale = false;
}

// Puts the reading off until a followed call needs the state, so a series of calls that are not
// followed costs no queries.
void Refresh()
{
    if (g.stale)
        ReadReal();
}

// The implementation takes the state t (only what differs from what it has).
void SetReal(const Tracked& t)
{
    // `real` must match the implementation exactly: a difference it misses would leave a needed
    // call out.
    if (t.colour != g.real.colour)
        mivo_gl_impl_glColor4f(t.colour[0], t.colour[1], t.colour[2], t.colour[3]);
    if (t.width != g.real.width)
        mivo_gl_impl_glLineWidth(t.width);
    if (t.factor != g.real.factor || t.pattern != g.real.pattern)
        mivo_gl_impl_glLineStipple(t.factor, t.pattern);
    if (t.stipple != g.real.stipple) {
        if (t.stipple)
            mivo_gl_impl_glEnable(GL_LINE_STIPPLE);
        else
            mivo_gl_impl_glDisable(GL_LINE_STIPPLE);
    }
    g.real = t;
}

void Flush()
{
    if (g.used == 0)
        return;
    Busy b;
    for (std::size_t i = 0; i < g.used; ++i) {
        const Run& r = g.runs[i];
        // Starting from `real` leaves the stipple factor and pattern alone; only colour, width and
        // the stipple switch are set for the run.
        Tracked t = g.real;
        t.colour = r.colour;
        t.width = r.width;
        t.stipple = false;
        SetReal(t);
        // One array for the run (the same vertices as one by one, without a call each); the
        // client's own array state is kept.
        glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
        // The pointer refers to the run's own storage, which must stay unchanged until
        // glDrawElements returns; after that the arrays may be refilled.
        glEnableClientState(GL_VERTEX_ARRAY);
        glVertexPointer(3, GL_FLOAT, 0, r.xyz.data());
        glDrawElements(GL_LINES, static_cast<GLsizei>(r.lines.size()), GL_UNSIGNED_INT, r.lines.data());
        glPopClientAttrib();
    }
    // Only the count is reset. The runs keep their vectors, and EndPrimitive clears each one when
    // it takes it up again.
    g.used = 0;
    g.pendingVertices = 0;
}

// The implementation's stack takes the pushes kept so far, then the state shown.
void Materialize()
{
    Busy b;
    // From the oldest push to the newest, each with its saved state set first, so that the
    // implementation saves what the drawing code had at that push. A later glPopAttrib there then
    // restores the right values.
    for (Pushed& p : g.stack) {
        if (p.real)
            continue;
        SetReal(p.saved);
        mivo_gl_impl_glPushAttrib(p.mask);
        p.real = true;
    }
    SetReal(g.shown);
}

// Everything kept back drawn, the implementation in the state shown: the next call runs as
// without the batch.
void HandOn()
{
    // The order matters: Flush leaves the implementation in the last run's colour and width with
    // stippling off, and Materialize then puts the shown state back.
    Flush();
    Materialize();
}

// The line primitive being kept back goes to the implementation as it is (a call the batch
// does not follow came inside it).
void ForwardPrimitive()
{
    g.recording = false;
    // Lines kept earlier must be drawn, and the state set, before glBegin opens the primitive,
    // since state changes and draws are not allowed inside it.
    HandOn();
    Busy b;
    mivo_gl_impl_glBegin(g.mode);
    for (std::size_t i = 0; i + 2 < g.prim.size(); i += 3)
        mivo_gl_impl_glVertex3d(g.prim[i], g.prim[i + 1], g.prim[i + 2]);
    g.prim.clear();
    // The vertices still to come and the glEnd now go straight to the implementation; glEnd clears
    // the flag.
    g.forwarding = true;
}

// True when a call may be taken over by the batch. A recorded primitive does not make it false, so
// callers test `recording` themselves.
bool Following()
{
    return g.active && !g.busy && !g.forwarding && !g.compiling && Context::Current() == g.context;
}

void Vertex(GLdouble x, GLdouble y, GLdouble z)
{
    g.prim.insert(g.prim.end(), {x, y, z});
}

void EndPrimitive()
{
    g.recording = false;
    const std::vector<GLdouble>& p = g.prim;
    const std::size_t n = p.size() / 3;
    // Five vertices give 2 lines for GL_LINES (the odd one is dropped), 4 for a strip and 5 for a
    // loop. A single vertex gives none.
    const std::size_t lines = g.mode == GL_LINES ? n / 2 : n < 2 ? 0 : n - 1 + (g.mode == GL_LINE_LOOP ? 1 : 0);
    if (lines == 0) {
        g.prim.clear();
        return;
    }
    // Only the last run is looked at, which keeps the drawing order: blue, red, blue lines make
    // three runs, not two.
    if (g.used == 0 || g.runs[g.used - 1].colour != g.shown.colour || g.runs[g.used - 1].width != g.shown.width) {
        if (g.used == g.runs.size())
            g.runs.emplace_back();
        Run& next = g.runs[g.used++];
        next.colour = g.shown.colour;
        next.width = g.shown.width;
        next.xyz.clear();
        next.lines.clear();
    }
    // The vertices in single precision, as the implementation takes a vertex given in double;
    // the lines of a strip share theirs.
    Run& run = g.runs[g.used - 1];
    const GLuint base = static_cast<GLuint>(run.xyz.size() / 3);
    for (double v : p)
        run.xyz.push_back(static_cast<GLfloat>(v));
    auto add = [&](std::size_t a, std::size_t b) {
        run.lines.push_back(base + static_cast<GLuint>(a));
        run.lines.push_back(base + static_cast<GLuint>(b));
    };
    if (g.mode == GL_LINES) {
        for (std::size_t i = 0; i + 1 < n; i += 2)
            add(i, i + 1);
    } else {
        for (std::size_t i = 0; i + 1 < n; ++i)
            add(i, i + 1);
        // The closing line of a loop runs from the last vertex back to the first.
        if (g.mode == GL_LINE_LOOP)
            add(n - 1, 0);
    }
    g.prim.clear();
    // Counts line ends, not stored vertices: a strip of three vertices adds 4.
    g.pendingVertices += static_cast<int>(2 * lines);
}

void SetColour(GLfloat r, GLfloat gr, GLfloat b, GLfloat a)
{
    // Needed before the write: with `stale` still set, the next refresh would replace the new
    // colour by the implementation's.
    Refresh();
    g.shown.colour = {r, gr, b, a};
}

GLfloat Ub(GLubyte v) { return static_cast<GLfloat>(v) / 255.0f; }

}  // namespace

void LineBatchInterrupt()
{
    if (!g.active || g.busy || Context::Current() != g.context)
        return;
    if (g.recording)
        ForwardPrimitive();
    // While a primitive is being forwarded nothing is kept back, and state calls would be illegal
    // inside it.
    if (!g.forwarding)
        HandOn();
    g.stale = true;
}

// Called for every entry point: a call the batch does not follow hands the state on first.
void LineBatchBreak(int index)
{
    if (!g.active || g.busy || g.forwarding || Context::Current() != g.context)
        return;
    // A display list being compiled takes the calls as they come; the render mode's change
    // (feedback, selection) ends the batch.
    if (g.compiling) {
        // What ran during compilation was not followed, and a list that is also executed may have
        // changed the state, so it is read again afterwards.
        if (index == g.endList && --g.compiling == 0)
            g.stale = true;
        else if (index == g.newList)
            ++g.compiling;
        return;
    }
    if (index == g.newList || index == g.renderMode) {
        if (g.recording)
            ForwardPrimitive();
        // Once the batch stops following, pops go directly to the implementation, so the pushes
        // kept so far have to be on its stack by now.
        HandOn();
        g.stale = true;
        if (index == g.newList)
            g.compiling = 1;
        else
            g.active = false;
        return;
    }
    if (index >= 0 && static_cast<std::size_t>(index) < g.passThrough.size() && g.passThrough[static_cast<std::size_t>(index)]) {
        // A query must see the state the drawing code has set, so that state is sent, while the
        // kept lines stay undrawn. Inside a recorded primitive nothing is sent.
        if (!g.recording) {
            Refresh();
            Busy b;
            SetReal(g.shown);
        }
        return;
    }
    if (g.recording) {
        // The state is not marked stale here; the glEnd that closes the forwarded primitive does
        // that.
        ForwardPrimitive();
        return;
    }
    HandOn();
    g.stale = true;
}

// True means the switch was only noted in the state shown and the implementation has not received
// it. False leaves the call to the caller.
bool LineBatchTakesCap(GLenum cap, bool enable)
{
    if (cap != GL_LINE_STIPPLE || !Following() || g.recording)
        return false;
    Refresh();
    g.shown.stipple = enable;
    return true;
}

}  // namespace glplat

using namespace glplat;

bool g_lineBatchActive = false;

CGLLineBatch::CGLLineBatch()
{
    // Only the outermost batch starts and ends the gathering; inner ones just count, even when the
    // outer one could not start.
    if (g.depth++ > 0)
        return;
    Context* c = Context::Current();
    if (!c || CurrentGLImpl() != GLImpl::OSMesa)
        return;
    GLint renderMode = GL_RENDER, list = 0;
    glGetIntegerv(GL_RENDER_MODE, &renderMode);
    glGetIntegerv(GL_LIST_INDEX, &list);
    // In feedback or selection mode, or with a display list open, the batch stays inactive and the
    // calls run directly.
    if (renderMode != GL_RENDER || list != 0)
        return;
    // The entry indices are looked up by name once and serve all later batches.
    if (g.passThrough.empty()) {
        static const char* const names[] = {"glGetIntegerv", "glGetFloatv", "glGetDoublev", "glGetBooleanv",
                                            "glIsEnabled", "glGetError", "glMatrixMode", "glGetString"};
        g.passThrough.assign(static_cast<std::size_t>(mivo_gl_count), false);
        for (int i = 0; i < mivo_gl_count; ++i) {
            for (const char* n : names)
                if (std::strcmp(mivo_gl_names[i], n) == 0)
                    g.passThrough[static_cast<std::size_t>(i)] = true;
            if (std::strcmp(mivo_gl_names[i], "glNewList") == 0)
                g.newList = i;
            else if (std::strcmp(mivo_gl_names[i], "glEndList") == 0)
                g.endList = i;
            else if (std::strcmp(mivo_gl_names[i], "glRenderMode") == 0)
                g.renderMode = i;
        }
    }
    g.compiling = 0;
    g.context = c;
    g.stack.clear();
    g.used = 0;
    g.pendingVertices = 0;
    g.recording = g.forwarding = false;
    // Gives `shown` and `real` a common starting point, in the context that g.context now names.
    ReadReal();
    g.active = true;
    g_lineBatchActive = true;
}

CGLLineBatch::~CGLLineBatch()
{
    if (--g.depth > 0)
        return;
    g_lineBatchActive = false;
    if (!g.active)
        return;
    // Must come before `active` is cleared, since LineBatchInterrupt does nothing for an inactive
    // batch and the last lines would not be drawn.
    if (Context::Current() == g.context)
        LineBatchInterrupt();
    g.active = false;
    g_lineBatchActive = false;
    g.stack.clear();
    g.used = 0;
    g.pendingVertices = 0;
}

int CGLLineBatch::PendingVertexCount() { return g.active ? g.pendingVertices : 0; }

// ---- the entry points the batch follows

extern "C" void mivo_gl_glBegin(GLenum mode)
{
    if (!Following() || g.recording) {
        mivo_gl_impl_glBegin(mode);
        // A primitive that begins outside the batch's control, as in a list being compiled, is
        // still marked as forwarded, so that the calls inside it pass through until glEnd.
        if (g.active && !g.busy && !g.forwarding && Context::Current() == g.context)
            g.forwarding = true;
        return;
    }
    Refresh();
    // Flush draws its runs with stippling off, so stippled lines cannot be gathered and take the
    // direct way below, as do points and polygons.
    if ((mode == GL_LINES || mode == GL_LINE_STRIP || mode == GL_LINE_LOOP) && !g.shown.stipple) {
        g.recording = true;
        g.mode = mode;
        g.prim.clear();
        return;
    }
    HandOn();
    g.stale = true;
    {
        Busy b;
        mivo_gl_impl_glBegin(mode);
    }
    g.forwarding = true;
}

extern "C" void mivo_gl_glEnd()
{
    // A recorded primitive ends here without any call to the implementation; its lines wait in a
    // run.
    if (g.active && !g.busy && g.recording) {
        EndPrimitive();
        return;
    }
    {
        Busy b;
        mivo_gl_impl_glEnd();
    }
    if (g.active && g.forwarding && !g.busy) {
        g.forwarding = false;
        // Colours set inside a forwarded primitive bypassed the tracked state, so it has to be
        // read again.
        g.stale = true;
    }
}

// Makes one glVertex entry point: the vertex joins the recorded primitive, or goes to the
// implementation when none is recorded. x, y and z are the expressions that pick the coordinates
// from the arguments; the two-dimensional forms give 0 for z.
#define MIVO_VERTEX(name, params, args, x, y, z)            \
    extern "C" void mivo_gl_##name params                   \
    {                                                       \
        if (g.active && !g.busy && g.recording) {           \
            Vertex(x, y, z);                                \
            return;                                         \
        }                                                   \
        Busy b;                                             \
        mivo_gl_impl_##name args;                           \
    }
MIVO_VERTEX(glVertex2d, (GLdouble x, GLdouble y), (x, y), x, y, 0)
MIVO_VERTEX(glVertex2f, (GLfloat x, GLfloat y), (x, y), x, y, 0)
MIVO_VERTEX(glVertex3d, (GLdouble x, GLdouble y, GLdouble z), (x, y, z), x, y, z)
MIVO_VERTEX(glVertex3f, (GLfloat x, GLfloat y, GLfloat z), (x, y, z), x, y, z)
MIVO_VERTEX(glVertex2dv, (const GLdouble* v), (v), v[0], v[1], 0)
MIVO_VERTEX(glVertex2fv, (const GLfloat* v), (v), v[0], v[1], 0)
MIVO_VERTEX(glVertex3dv, (const GLdouble* v), (v), v[0], v[1], v[2])
MIVO_VERTEX(glVertex3fv, (const GLfloat* v), (v), v[0], v[1], v[2])
#undef MIVO_VERTEX

// A colour inside a primitive kept back hands the primitive on (its vertices would differ).
#define MIVO_COLOUR(name, params, args, r, gr, b, a)        \
    extern "C" void mivo_gl_##name params                   \
    {                                                       \
        if (Following() && g.recording)                     \
            ForwardPrimitive();                             \
        if (!Following()) {                                 \
            Busy bz;                                        \
            mivo_gl_impl_##name args;                       \
            return;                                         \
        }                                                   \
        SetColour(r, gr, b, a);                             \
    }
MIVO_COLOUR(glColor3ub, (GLubyte r, GLubyte gr, GLubyte b), (r, gr, b), Ub(r), Ub(gr), Ub(b), 1.0f)
MIVO_COLOUR(glColor4ub, (GLubyte r, GLubyte gr, GLubyte b, GLubyte a), (r, gr, b, a), Ub(r), Ub(gr), Ub(b), Ub(a))
MIVO_COLOUR(glColor3f, (GLfloat r, GLfloat gr, GLfloat b), (r, gr, b), r, gr, b, 1.0f)
MIVO_COLOUR(glColor4f, (GLfloat r, GLfloat gr, GLfloat b, GLfloat a), (r, gr, b, a), r, gr, b, a)
MIVO_COLOUR(glColor3d, (GLdouble r, GLdouble gr, GLdouble b), (r, gr, b), GLfloat(r), GLfloat(gr), GLfloat(b), 1.0f)
MIVO_COLOUR(glColor4d, (GLdouble r, GLdouble gr, GLdouble b, GLdouble a), (r, gr, b, a), GLfloat(r), GLfloat(gr), GLfloat(b), GLfloat(a))
MIVO_COLOUR(glColor3ubv, (const GLubyte* v), (v), Ub(v[0]), Ub(v[1]), Ub(v[2]), 1.0f)
MIVO_COLOUR(glColor4ubv, (const GLubyte* v), (v), Ub(v[0]), Ub(v[1]), Ub(v[2]), Ub(v[3]))
MIVO_COLOUR(glColor3fv, (const GLfloat* v), (v), v[0], v[1], v[2], 1.0f)
MIVO_COLOUR(glColor4fv, (const GLfloat* v), (v), v[0], v[1], v[2], v[3])
MIVO_COLOUR(glColor3dv, (const GLdouble* v), (v), GLfloat(v[0]), GLfloat(v[1]), GLfloat(v[2]), 1.0f)
MIVO_COLOUR(glColor4dv, (const GLdouble* v), (v), GLfloat(v[0]), GLfloat(v[1]), GLfloat(v[2]), GLfloat(v[3]))
#undef MIVO_COLOUR

extern "C" void mivo_gl_glLineWidth(GLfloat width)
{
    if (!Following() || g.recording) {
        Busy b;
        mivo_gl_impl_glLineWidth(width);
        return;
    }
    // As with the colour, the tracked state is brought up to date before a part of it is changed.
    // The width reaches the implementation with the next run or hand-on.
    Refresh();
    g.shown.width = width;
}

extern "C" void mivo_gl_glLineStipple(GLint factor, GLushort pattern)
{
    if (!Following() || g.recording) {
        Busy b;
        mivo_gl_impl_glLineStipple(factor, pattern);
        return;
    }
    Refresh();
    g.shown.factor = factor;
    g.shown.pattern = pattern;
}

extern "C" void mivo_gl_glPushAttrib(GLbitfield mask)
{
    if (!Following() || g.recording) {
        Busy b;
        mivo_gl_impl_glPushAttrib(mask);
        return;
    }
    Refresh();
    // Only noted. An element that pushes, sets its colour, draws a plain strip and pops can thus
    // pass without one attribute call to the implementation.
    g.stack.push_back(Pushed{mask, g.shown, false});
}

extern "C" void mivo_gl_glPopAttrib()
{
    if (!Following() || g.recording) {
        Busy b;
        mivo_gl_impl_glPopAttrib();
        return;
    }
    Refresh();
    // An empty stack means the push was not recorded by this batch, for example because it came
    // before the batch began, so the implementation must pop it too.
    if (g.stack.empty() || g.stack.back().real) {
        // Pushed on the implementation's stack: it pops there, from the state shown.
        if (!g.stack.empty())
            g.stack.pop_back();
        HandOn();
        {
            Busy b;
            mivo_gl_impl_glPopAttrib();
        }
        // The pop may restore any group its mask named, including values the batch has not seen.
        g.stale = true;
        return;
    }
    const Pushed p = g.stack.back();
    g.stack.pop_back();
    // Only the groups in the mask come back. After a push with GL_LINE_BIT alone, a colour set
    // inside stays in force after the pop.
    if (p.mask & GL_CURRENT_BIT)
        g.shown.colour = p.saved.colour;
    if (p.mask & GL_LINE_BIT) {
        g.shown.width = p.saved.width;
        g.shown.factor = p.saved.factor;
        g.shown.pattern = p.saved.pattern;
    }
    // The stipple switch belongs to both the line group and the enable group, so either bit
    // restores it; width, factor and pattern belong to the line group only.
    if (p.mask & (GL_LINE_BIT | GL_ENABLE_BIT))
        g.shown.stipple = p.saved.stipple;
}
