// OpenGL drawing of the elements: pixel format, initial state, colour by draw type, and the
// drawing of segments, arcs, polylines, splines, point markers, program origin and frames.
#include <cmath>
#include <cstring>

#include "geometry/ActiveDocument.h"
#include "geometry/DocDrawState.h"
#include "geometry/LayerColors.h"
#include "geometry/PenAndLStyles.h"
#include "geometry/Arc_type.h"
#include "geometry/ElemDraw.h"
#include "geometry/GLText.h"
#include "geometry/Matrix44.h"
#include "geometry/OperationView.h"
#include "geometry/Point_type.h"
#include "geometry/Polyline_type.h"
#include "geometry/ProgramOriginElem.h"
#include "geometry/Referentiel.h"
#include "geometry/Segment_type.h"
#include "geometry/Spline_type.h"
#include "gl/wgl.h"

namespace {

// Saved around drawings that change colour and line settings but not the point size. Every
// glPushAttrib with it needs its glPopAttrib on the same path, so the functions return early only
// before the push.
constexpr GLbitfield kMaskLines = 0x4B25;
constexpr GLbitfield kMaskMarkers = 0x6B25;

// c = a * b for column-major 4x4 matrices (OpenGL order).
void MulGL(const double* a, const double* b, double* c)
{
    // Element (row i, column j) sits at index j * 4 + i. The result is stored while a and b are
    // still being read, so c must be a different array from both.
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            double s = 0;
            for (int k = 0; k < 4; ++k)
                s += a[k * 4 + i] * b[j * 4 + k];
            c[j * 4 + i] = s;
        }
}

// Inverts by cofactors: inv collects the adjugate, which is then divided by the determinant. Only
// an exactly zero determinant is refused, and out is then left untouched. Because the work goes
// through inv, out may be the same array as m.
bool InvertGL(const double* m, double* out)
{
    double inv[16];
    inv[0] = m[5] * m[10] * m[15] - m[5] * m[11] * m[14] - m[9] * m[6] * m[15] + m[9] * m[7] * m[14] + m[13] * m[6] * m[11] - m[13] * m[7] * m[10];
    inv[4] = -m[4] * m[10] * m[15] + m[4] * m[11] * m[14] + m[8] * m[6] * m[15] - m[8] * m[7] * m[14] - m[12] * m[6] * m[11] + m[12] * m[7] * m[10];
    inv[8] = m[4] * m[9] * m[15] - m[4] * m[11] * m[13] - m[8] * m[5] * m[15] + m[8] * m[7] * m[13] + m[12] * m[5] * m[11] - m[12] * m[7] * m[9];
    inv[12] = -m[4] * m[9] * m[14] + m[4] * m[10] * m[13] + m[8] * m[5] * m[14] - m[8] * m[6] * m[13] - m[12] * m[5] * m[10] + m[12] * m[6] * m[9];
    inv[1] = -m[1] * m[10] * m[15] + m[1] * m[11] * m[14] + m[9] * m[2] * m[15] - m[9] * m[3] * m[14] - m[13] * m[2] * m[11] + m[13] * m[3] * m[10];
    inv[5] = m[0] * m[10] * m[15] - m[0] * m[11] * m[14] - m[8] * m[2] * m[15] + m[8] * m[3] * m[14] + m[12] * m[2] * m[11] - m[12] * m[3] * m[10];
    inv[9] = -m[0] * m[9] * m[15] + m[0] * m[11] * m[13] + m[8] * m[1] * m[15] - m[8] * m[3] * m[13] - m[12] * m[1] * m[11] + m[12] * m[3] * m[9];
    inv[13] = m[0] * m[9] * m[14] - m[0] * m[10] * m[13] - m[8] * m[1] * m[14] + m[8] * m[2] * m[13] + m[12] * m[1] * m[10] - m[12] * m[2] * m[9];
    inv[2] = m[1] * m[6] * m[15] - m[1] * m[7] * m[14] - m[5] * m[2] * m[15] + m[5] * m[3] * m[14] + m[13] * m[2] * m[7] - m[13] * m[3] * m[6];
    inv[6] = -m[0] * m[6] * m[15] + m[0] * m[7] * m[14] + m[4] * m[2] * m[15] - m[4] * m[3] * m[14] - m[12] * m[2] * m[7] + m[12] * m[3] * m[6];
    inv[10] = m[0] * m[5] * m[15] - m[0] * m[7] * m[13] - m[4] * m[1] * m[15] + m[4] * m[3] * m[13] + m[12] * m[1] * m[7] - m[12] * m[3] * m[5];
    inv[14] = -m[0] * m[5] * m[14] + m[0] * m[6] * m[13] + m[4] * m[1] * m[14] - m[4] * m[2] * m[13] - m[12] * m[1] * m[6] + m[12] * m[2] * m[5];
    inv[3] = -m[1] * m[6] * m[11] + m[1] * m[7] * m[10] + m[5] * m[2] * m[11] - m[5] * m[3] * m[10] - m[9] * m[2] * m[7] + m[9] * m[3] * m[6];
    inv[7] = m[0] * m[6] * m[11] - m[0] * m[7] * m[10] - m[4] * m[2] * m[11] + m[4] * m[3] * m[10] + m[8] * m[2] * m[7] - m[8] * m[3] * m[6];
    inv[11] = -m[0] * m[5] * m[11] + m[0] * m[7] * m[9] + m[4] * m[1] * m[11] - m[4] * m[3] * m[9] - m[8] * m[1] * m[7] + m[8] * m[3] * m[5];
    inv[15] = m[0] * m[5] * m[10] - m[0] * m[6] * m[9] - m[4] * m[1] * m[10] + m[4] * m[2] * m[9] + m[8] * m[1] * m[6] - m[8] * m[2] * m[5];
    // Row 0 of the adjugate times the first column of m gives the determinant without computing
    // any further minors.
    const double det = m[0] * inv[0] + m[1] * inv[4] + m[2] * inv[8] + m[3] * inv[12];
    if (det == 0)
        return false;
    for (int i = 0; i < 16; ++i)
        out[i] = inv[i] / det;
    return true;
}

// A snapshot of the matrices and viewport (x, y, width, height) that lets points be converted on
// the CPU. Read() must run outside glBegin/glEnd, and again after any matrix change that the
// conversion has to see.
struct GLView {
    double mv[16];
    double pr[16];
    GLint vp[4];
    void Read()
    {
        glGetDoublev(GL_MODELVIEW_MATRIX, mv);
        glGetDoublev(GL_PROJECTION_MATRIX, pr);
        glGetIntegerv(GL_VIEWPORT, vp);
    }
};

// Multiplies the element's frame onto the model-view matrix; true when there was one.
bool PushFrame(const CAttributes& attributes)
{
    // The result must be handed to PopFrame so that pushes and pops stay paired. Without a frame
    // neither the stack nor the matrix mode is touched; with one, model-view is left as the
    // current mode.
    if (!attributes.GetReferential())
        return false;
    CMatrix44 l2w;
    attributes.GetRefMatrix(&l2w);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    // Multiplied on the right of the current matrix, so a vertex goes through the element's frame
    // first and through the view afterwards.
    glMultMatrixd(l2w.m);
    return true;
}

void PopFrame(bool pushed)
{
    if (!pushed)
        return;
    // The mode is set again because glPopMatrix acts on whichever stack is current, and the
    // drawing in between may have switched it.
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
}

bool ProjectWith(const GLView& v, const CVector& p, CVector* window);
bool UnProjectWith(const GLView& v, const CVector& w, CVector* model);

// Window to model with matrices read before a glBegin (no state queries inside one).
CVector UnprojectOr(const GLView& v, const CVector& w, const CVector& fallback)
{
    // The fallback keeps a vertex coming for every call, so a list of lines or quads does not lose
    // its grouping when a point cannot be converted.
    CVector m;
    return UnProjectWith(v, w, &m) ? m : fallback;
}

bool ProjectWith(const GLView& v, const CVector& p, CVector* window)
{
    // Model to eye to clip coordinates, then the perspective division. On a zero clip w the
    // function returns false and window keeps its previous value.
    const double in[4] = {p.x, p.y, p.z, 1.0};
    double eye[4], clip[4];
    for (int i = 0; i < 4; ++i)
        eye[i] = v.mv[i] * in[0] + v.mv[4 + i] * in[1] + v.mv[8 + i] * in[2] + v.mv[12 + i] * in[3];
    for (int i = 0; i < 4; ++i)
        clip[i] = v.pr[i] * eye[0] + v.pr[4 + i] * eye[1] + v.pr[8 + i] * eye[2] + v.pr[12 + i] * eye[3];
    if (clip[3] == 0.0)
        return false;
    const double nx = clip[0] / clip[3], ny = clip[1] / clip[3], nz = clip[2] / clip[3];
    // Maps -1..1 onto the viewport: with x origin 0 and width 800, nx = 0.5 gives 800 * 0.75 =
    // 600. Window y grows upwards from the bottom, and z matches the 0..1 depth range set in
    // InitGLState.
    window->x = v.vp[0] + v.vp[2] * (nx * 0.5 + 0.5);
    window->y = v.vp[1] + v.vp[3] * (ny * 0.5 + 0.5);
    window->z = nz * 0.5 + 0.5;
    return true;
}

bool UnProjectWith(const GLView& v, const CVector& w, CVector* model)
{
    double all[16], inv[16];
    // Inverting the combined matrix undoes projection and model-view in one step. An empty
    // viewport is refused as well, since its width and height are divisors below.
    MulGL(v.pr, v.mv, all);
    if (!InvertGL(all, inv) || v.vp[2] == 0 || v.vp[3] == 0)
        return false;
    // The reverse of the viewport mapping in ProjectWith: window x 600 in a viewport of width 800
    // starting at 0 gives 600 / 800 * 2 - 1 = 0.5.
    const double in[4] = {(w.x - v.vp[0]) / v.vp[2] * 2 - 1, (w.y - v.vp[1]) / v.vp[3] * 2 - 1, w.z * 2 - 1, 1.0};
    double out[4];
    for (int i = 0; i < 4; ++i)
        out[i] = inv[i] * in[0] + inv[4 + i] * in[1] + inv[8 + i] * in[2] + inv[12 + i] * in[3];
    if (out[3] == 0.0)
        return false;
    model->x = out[0] / out[3];
    model->y = out[1] / out[3];
    model->z = out[2] / out[3];
    return true;
}

} // namespace

// Takes the matrices as they stand at the call, including any frame pushed by then, so it cannot
// be used between glBegin and glEnd.
bool GLProject(const CVector& p, CVector* window)
{
    GLView v;
    v.Read();
    return ProjectWith(v, p, window);
}

bool GLUnProject(const CVector& w, CVector* model)
{
    GLView v;
    v.Read();
    return UnProjectWith(v, w, model);
}

void InitPixelFormat(PIXELFORMATDESCRIPTOR* pfd)
{
    // Clearing first leaves every field not assigned below at zero, so only the wanted properties
    // are asked for.
    std::memset(pfd, 0, sizeof(*pfd));
    pfd->nSize = 40;
    pfd->nVersion = 1;
    // With double buffering, the drawing goes to the back buffer and shows once the buffers are
    // swapped.
    pfd->dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER | PFD_STEREO_DONTCARE;
    pfd->iPixelType = PFD_TYPE_RGBA;
    pfd->cColorBits = 32;
    pfd->cRedBits = 8;
    pfd->cRedShift = 16;
    pfd->cGreenBits = 8;
    pfd->cGreenShift = 8;
    pfd->cBlueBits = 8;
    pfd->cBlueShift = 0;
    pfd->cAccumBits = 64;
    pfd->cAccumRedBits = 16;
    pfd->cAccumGreenBits = 16;
    pfd->cAccumBlueBits = 16;
    pfd->cDepthBits = 32;
    pfd->cStencilBits = 8;
    pfd->iLayerType = PFD_MAIN_PLANE;
}

// Needs a current GL context. It leaves the projection matrix as the current one, reset to
// identity, so a caller that wants to load a model-view matrix must switch the mode first.
void InitGLState()
{
    glColor3d(1.0, 0.5, 1.0);
    glPointSize(2.0f);
    glLineWidth(1.0f);
    glClearDepth(1.0);
    glDepthRange(0.0, 1.0);
    // Without the depth test, what is drawn later covers what was drawn earlier, so drawing order
    // decides what is visible.
    glDisable(GL_DEPTH_TEST);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    const GLfloat ambient[4] = {0.5f, 0.5f, 0.5f, 1.0f}, diffuse[4] = {0.6f, 0.6f, 0.6f, 1.0f},
                  specular[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    glLightfv(GL_LIGHT0, GL_AMBIENT, ambient);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, diffuse);
    glLightfv(GL_LIGHT0, GL_SPECULAR, specular);
    glMaterialfv(GL_FRONT, GL_DIFFUSE, diffuse);
    glMaterialfv(GL_FRONT, GL_SPECULAR, specular);
    glMaterialf(GL_FRONT, GL_SHININESS, 50.0f);
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_TRUE);
    glClearColor(1.0f, 1.0f, 1.0f, 1.0f);
    glHint(GL_LINE_SMOOTH_HINT, GL_FASTEST);
    glEnable(GL_TEXTURE_2D);
    // Rows of pixel data are read as tightly packed, with no padding to four bytes.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
    glDisable(GL_LIGHTING);
    // The light is prepared but has no effect while GL_LIGHTING is off; plain glColor values are
    // used until lighting is enabled.
    glEnable(GL_LIGHT0);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glShadeModel(GL_SMOOTH);
}

// Only the low byte of drawType chooses the colour, so 0x102 acts as 2. Types without a case, such
// as 8, and a null document or element leave the current colour as it is. Callers that want the
// old colour back wrap the call in glPushAttrib/glPopAttrib.
void SetGLColorByType(CGraphicElem* elem, int drawType)
{
    CDocDrawState* doc = GetCurrentUsinagesDoc();
    if (!doc || !elem)
        return;
    CPenAndLStyles& styles = doc->GetLineStyles();
    switch (drawType & 0xFF) {
    case 0:
        styles.ApplyGlStyle(elem->GetAttributes(), -1);
        break;
    case 1:
        // Depends on the document's current feed, not on the element: a feed of 0.0005 gives mode
        // 10, while 250 or -250 gives mode 9. The tool-path drawing therefore sets the feed before
        // it calls with type 1.
        doc->SetDrawMode(std::fabs(doc->GetCurrentFeed()) <= 0.001 ? 10 : 9);
        break;
    case 2:
    case 3:
    case 20:
        doc->SetDrawMode(drawType & 0xFF);
        break;
    case 11:
        styles.ApplyGlStyle(elem->GetAttributes(), static_cast<int>(GetGeometryLayerColor()));
        break;
    case 12:
        styles.ApplyGlStyle(elem->GetAttributes(), static_cast<int>(GetProfilesLayerColor()));
        break;
    case 14:
        styles.ApplyGlStyle(elem->GetAttributes(), static_cast<int>(GetDimensionsLayerColor()));
        break;
    default:
        break;
    }
}

namespace {
// Number of open CGLArcToleranceScope objects. The tolerance is remembered only while at least one
// is open; outside a scope it is computed at each call.
int g_ArcToleranceScopes = 0;
bool g_ArcToleranceKept = false;
double g_ArcTolerance = 0;

// The model length of one pixel under the current projection and viewport.
double GLArcTolerance()
{
    // Within a scope the first value computed serves all later calls, saving the state queries. A
    // scope must therefore not span a change of projection or viewport.
    if (g_ArcToleranceScopes > 0 && g_ArcToleranceKept)
        return g_ArcTolerance;
    GLint mode = GL_MODELVIEW;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    glMatrixMode(GL_PROJECTION);
    double pr[16], vp[4];
    glGetDoublev(GL_PROJECTION_MATRIX, pr);
    glGetDoublev(GL_VIEWPORT, vp);
    // The caller's matrix mode is put back, as arc drawing asks for the tolerance while its frame
    // is pushed on the model-view stack.
    glMatrixMode(static_cast<GLenum>(mode));
    // Row 0 of the row-vector matrix is the first column of OpenGL's.
    const double row0 = std::sqrt(pr[0] * pr[0] + pr[1] * pr[1] + pr[2] * pr[2]);
    // An orthographic view 200 units wide has pr[0] = 2 / 200 = 0.01; on 800 pixels denom is 8 and
    // the result 2 / 8 = 0.25 units per pixel. With an empty viewport the huge value stands for
    // the coarsest tolerance.
    const double denom = row0 * vp[2];
    const double t = denom > 0 ? 2.0 / denom : 1e300;
    if (g_ArcToleranceScopes > 0) {
        g_ArcTolerance = t;
        g_ArcToleranceKept = true;
    }
    return t;
}
}  // namespace

CGLArcToleranceScope::CGLArcToleranceScope()
{
    // Only the outermost scope drops the kept value; nested scopes go on using the one already
    // computed.
    if (g_ArcToleranceScopes++ == 0)
        g_ArcToleranceKept = false;
}

CGLArcToleranceScope::~CGLArcToleranceScope()
{
    if (--g_ArcToleranceScopes == 0)
        g_ArcToleranceKept = false;
}

unsigned GetGLArcPointCount(CArc_type* arc)
{
    return GetGLArcPointCount(arc, arc->GetSweepAngle());
}

unsigned GetGLArcPointCount(CArc_type* arc, double sweep)
{
    const unsigned n = arc->StepCount(GLArcTolerance(), sweep);
    // The cap keeps the count within ARC_BUFFER_POINTS, however fine the tolerance or long the
    // sweep.
    return n > ARC_BUFFER_POINTS ? ARC_BUFFER_POINTS : n;
}

// ---- Segments, arcs, polylines

void CSegment_type::DrawGL(const CMatrix44*, int drawType)
{
    // The matrix argument is not used here: the view comes from the GL matrices already loaded,
    // and the end points are taken as coordinates in the element's own frame.
    glPushAttrib(kMaskLines);
    SetGLColorByType(this, drawType);
    const bool frame = PushFrame(m_Attributes);
    glBegin(GL_LINE_STRIP);
    glVertex3d(m_Start.x, m_Start.y, m_Start.z);
    glVertex3d(m_End.x, m_End.y, m_End.z);
    glEnd();
    PopFrame(frame);
    glPopAttrib();
}

void CArc_type::DrawGL(const CMatrix44*, int drawType)
{
    Update();
    glPushAttrib(kMaskLines);
    SetGLColorByType(this, drawType);
    const bool frame = PushFrame(m_Attributes);
    // The points as kept from the last repaint (the pixel's tolerance).
    unsigned n = 0;
    // The tolerance is queried here because GL state cannot be read after glBegin. When no points
    // come back, n stays 0 and only the saved state is restored.
    const CVector* buf = GetDrawnPoints(GLArcTolerance(), &n);
    if (n) {
        glBegin(GL_LINE_STRIP);
        for (unsigned i = 0; i < n; ++i)
            glVertex3d(buf[i].x, buf[i].y, buf[i].z);
        glEnd();
    }
    PopFrame(frame);
    glPopAttrib();
}

void CPolyline_type::DrawGL(const CMatrix44*, int drawType)
{
    if (m_Count == 0 || !m_Points)
        return;
    glPushAttrib(kMaskLines);
    SetGLColorByType(this, drawType);
    const bool frame = PushFrame(m_Attributes);
    glBegin(GL_LINE_STRIP);
    for (UINT i = 0; i < m_Count; ++i)
        glVertex3d(m_Points[i].x, m_Points[i].y, m_Points[i].z);
    glEnd();
    PopFrame(frame);
    glPopAttrib();
}

void CSpline_type::DrawGL(const CMatrix44* view, int drawType)
{
    if (!m_Polyline)
        return;
    // The spline's attributes overwrite those of its polyline at each drawing, so colour and frame
    // follow the spline even after they have been changed.
    m_Polyline->GetAttributes() = m_Attributes;
    m_Polyline->DrawGL(view, drawType);
}

// ---- Point markers

namespace {

// Lets markers be drawn at a fixed size on screen: offsets in pixels are added to the window
// position W and converted back to model coordinates at the same depth. view must be read after
// the element's frame is pushed, because model is in that frame.
struct MarkerSpace {
    GLView view;
    CVector W;
    CVector model;
    void V(double dx, double dy) const
    {
        // If the conversion fails, the vertex falls on the marker's own point and the stroke
        // shrinks towards it.
        const CVector p = UnprojectOr(view, CVector(W.x + dx, W.y + dy, W.z), model);
        glVertex3d(p.x, p.y, p.z);
    }
    void L(double x1, double y1, double x2, double y2) const
    {
        V(x1, y1);
        V(x2, y2);
    }
    // Opens its own glBegin, so it must not be called within one, whereas V and L need one already
    // open.
    void Dot() const
    {
        glBegin(GL_POINTS);
        glVertex3d(model.x, model.y, model.z);
        glEnd();
    }
};

// A red bar 12 pixels wide with a stem from its middle: 9 draws the stem upwards, -9 downwards.
// Line smoothing stays off afterwards until the caller pops its attributes.
void Marker13GL(const MarkerSpace& ms, double stem)
{
    glDisable(GL_LINE_SMOOTH);
    glLineWidth(3.0f);
    glColor3ub(255, 0, 0);
    glBegin(GL_LINES);
    ms.L(6, 0, -6, 0);
    ms.L(0, stem, 0, 0);
    glEnd();
    glLineWidth(1.0f);
}

} // namespace

void CPoint_type::DrawGL(const CMatrix44*, int drawType)
{
    if (m_Kind == 15)
        return;
    // The point size is part of the point state, which the attribute mask leaves out;
    // markers that change it put it back themselves.
    GLfloat pointSize = 1.0f;
    glGetFloatv(GL_POINT_SIZE, &pointSize);
    glPushAttrib(kMaskMarkers);
    SetGLColorByType(this, drawType);
    const bool frame = PushFrame(m_Attributes);
    MarkerSpace ms;
    // Read after PushFrame, so projecting m_Pos and converting the offsets back use the same
    // matrices, element frame included.
    ms.view.Read();
    ms.model = m_Pos;
    if (!ProjectWith(ms.view, m_Pos, &ms.W))
        ms.W = CVector(0, 0, 0);
    glDisable(GL_DEPTH_TEST);
    const double r3 = std::sqrt(3.0) / 2.0;
    switch (m_Kind) {
    case 0:
        break;
    case 1:
        glColor3ub(255, 0, 0);
        glBegin(GL_LINES);
        ms.L(6, 6, -6, -6);
        ms.L(-6, 6, 6, -6);
        ms.L(-6, 0, 6, 0);
        ms.L(0, 6, 0, -6);
        glEnd();
        break;
    case 2:
    case 6:
    // Kind 6 gets its dot here and its arrow after the switch.
    case 9:
        glEnable(GL_POINT_SMOOTH);
        glPointSize(6.0f);
        glColor3ub(255, 0, 0);
        ms.Dot();
        break;
    case 3:
        glColor3ub(255, 0, 0);
        glLineWidth(4.0f);
        glBegin(GL_LINES);
        ms.L(6, 6, -6, -6);
        ms.L(-6, 6, 6, -6);
        glEnd();
        glLineWidth(1.0f);
        break;
    case 5:
        glLineWidth(1.0f);
        glBegin(GL_LINES);
        ms.L(6, 6, -6, -6);
        ms.L(-6, 6, 6, -6);
        glEnd();
        break;
    case 7:
        Marker13GL(ms, 9);
        break;
    case 8:
        glEnable(GL_POINT_SMOOTH);
        glPointSize(9.0f);
        glColor3ub(0, 255, 0);
        ms.Dot();
        break;
    case 11:
        glDisable(GL_POINT_SMOOTH);
        glPointSize(6.0f);
        glColor3ub(255, 0, 0);
        ms.Dot();
        break;
    case 12: {
        CVector E;
        {
            GLView v;
            v.Read();
            // The point in eye coordinates. With the model-view matrix replaced by identity below,
            // vertices are given directly in eye space, so the length 8 is in eye units and this
            // marker grows and shrinks with the zoom, unlike the pixel-sized ones.
            E.x = v.mv[0] * m_Pos.x + v.mv[4] * m_Pos.y + v.mv[8] * m_Pos.z + v.mv[12];
            E.y = v.mv[1] * m_Pos.x + v.mv[5] * m_Pos.y + v.mv[9] * m_Pos.z + v.mv[13];
            E.z = v.mv[2] * m_Pos.x + v.mv[6] * m_Pos.y + v.mv[10] * m_Pos.z + v.mv[14];
        }
        glMatrixMode(GL_MODELVIEW);
        glPushMatrix();
        glLoadIdentity();
        glColor3ub(255, 0, 0);
        CVector d = GetSideDirection();
        d.SetLength(8);
        d.RotateXY(r3, 0.5);
        const CVector a1 = E - d, b1 = E + d;
        d.RotateXY(0.5, -r3);
        const CVector a2 = E - d, b2 = E + d;
        glBegin(GL_LINES);
        glVertex3d(a1.x, a1.y, a1.z);
        glVertex3d(b1.x, b1.y, b1.z);
        glVertex3d(a2.x, a2.y, a2.z);
        glVertex3d(b2.x, b2.y, b2.z);
        glEnd();
        CArc_type circle;
        if (circle.SetBy3Points(a1, b2, b1)) {
            // The arc point buffer is borrowed for ten points and not released here. If no circle
            // can be set through the three stroke ends, only the strokes are drawn.
            CVector* buf = ArcPointBuffer();
            circle.FillPoints(buf, 10);
            glBegin(GL_LINE_LOOP);
            for (int i = 0; i < 10; ++i)
                glVertex3d(buf[i].x, buf[i].y, buf[i].z);
            glEnd();
        }
        // Brings back the matrix with the element's frame; it must come before PopFrame, which
        // removes the level beneath.
        glPopMatrix();
        glEnable(GL_LINE_SMOOTH);
        break;
    }
    case 13:
        Marker13GL(ms, -9);
        break;
    case 14:
        glEnable(GL_POINT_SMOOTH);
        glPointSize(6.0f);
        glColor3ub(0, 255, 255);
        ms.Dot();
        Marker13GL(ms, -9);
        break;
    case 16:
        glDisable(GL_LINE_SMOOTH);
        glLineWidth(3.0f);
        glColor3ub(255, 0, 0);
        glBegin(GL_LINES);
        ms.L(6, 6, 0, -6);
        ms.L(0, -6, -6, 6);
        glEnd();
        glLineWidth(1.0f);
        break;
    case 17:
        glDisable(GL_LINE_SMOOTH);
        glLineWidth(3.0f);
        glColor3ub(255, 0, 0);
        glBegin(GL_LINES);
        ms.L(-3, 6, -3, -6);
        ms.L(3, 6, 3, -6);
        ms.L(-3, 0, 3, 0);
        glEnd();
        glLineWidth(1.0f);
        break;
    default: // 4, 10 and every kind above 17
        glEnable(GL_POINT_SMOOTH);
        glPointSize(1.5f);
        ms.Dot();
        break;
    }
    if (m_Kind == 6) {
        glColor3ub(255, 0, 0);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_LINE_SMOOTH);
        glLineWidth(1.0f);
        GLView v;
        v.Read();
        CMatrix44 rot;
        // Copies only the 3x3 part, so the direction is turned by the view but not shifted by its
        // translation.
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                rot.m[4 * r + c] = v.mv[4 * r + c];
        CVector D;
        TransformDir(GetSideDirection(), rot, D);
        // Dropping z flattens the direction onto the screen. The length is set afterwards, so the
        // arrow measures 30 pixels whatever the tilt of the view.
        D.z = 0;
        D.SetLength(30);
        // Perpendicular to D and equally long, so the factors are fractions of 30 pixels: the
        // shaft is 15 long and 2 * 4.5 = 9 wide, the head 15 wide at its base, with its tip at 30.
        const CVector n(D.y, -D.x, 0);
        CVector W = ms.W;
        W.z = 0;
        const CVector T = W + D * 0.5;
        auto at = [&](const CVector& w) {
            // Window depth 0 puts the arrow on the near plane; v was read before glBegin, so no
            // query is made here.
            const CVector p = UnprojectOr(v, CVector(w.x, w.y, 0.0), m_Pos);
            glVertex3d(p.x, p.y, p.z);
        };
        glBegin(GL_QUADS);
        at(W + n * 0.15);
        at(T + n * 0.15);
        at(T - n * 0.15);
        at(W - n * 0.15);
        glEnd();
        glBegin(GL_TRIANGLES);
        at(T + n * 0.25);
        at(T - n * 0.25);
        at(W + D);
        glEnd();
    }
    PopFrame(frame);
    glPopAttrib();
    glPointSize(pointSize);
}

// ---- Program origin

void CProgramOriginElem::DrawGL(const CMatrix44*, int)
{
    GLView v;
    v.Read();
    const double diag = std::sqrt(v.pr[0] * v.pr[0] + v.pr[5] * v.pr[5] + v.pr[10] * v.pr[10]);
    const double denom = (v.vp[2] + v.vp[3]) * diag;
    // Written this way round so that a NaN is rejected along with zero.
    if (!(denom > 0))
        return;
    // The radius is in eye units and shrinks as the projection scale grows, which keeps the symbol
    // at about the same size on screen. With an 800 by 600 viewport and diag = 0.02, denom is 28
    // and r about 1.79.
    const double r = 50.0 / denom;
    CVector E;
    E.x = v.mv[0] * m_Pos.x + v.mv[4] * m_Pos.y + v.mv[8] * m_Pos.z + v.mv[12];
    E.y = v.mv[1] * m_Pos.x + v.mv[5] * m_Pos.y + v.mv[9] * m_Pos.z + v.mv[13];
    E.z = v.mv[2] * m_Pos.x + v.mv[6] * m_Pos.y + v.mv[10] * m_Pos.z + v.mv[14];
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    for (int q = 0; q < 4; ++q) {
        const double a0 = q * GEOM_PI_2;
        CVector pts[6];
        for (int i = 0; i < 6; ++i) {
            // Six points 18 degrees apart span the quarter; the last coincides with the first of
            // the next one, so the circle closes.
            const double a = a0 + GEOM_PI_2 * i / 5.0;
            pts[i] = CVector(E.x + r * std::cos(a), E.y + r * std::sin(a), E.z);
        }
        // Opposite quarters are filled as polygons starting at the centre; the other two are drawn
        // as bare arcs. The current GL colour is used throughout.
        const bool filled = q == 0 || q == 2;
        glBegin(filled ? GL_POLYGON : GL_LINE_STRIP);
        if (filled)
            glVertex3d(E.x, E.y, E.z);
        for (const CVector& p : pts)
            glVertex3d(p.x, p.y, p.z);
        glEnd();
    }
    glPopMatrix();
}

// ---- Frame axis symbol

void CReferentiel::DrawGL(const CMatrix44*, int drawType)
{
    glPushAttrib(kMaskLines);
    SetGLColorByType(this, drawType);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glMultMatrixd(m_LocalToWorld.m);
    glMatrixMode(GL_PROJECTION);
    double pr[16], vp[4];
    glGetDoublev(GL_PROJECTION_MATRIX, pr);
    glGetDoublev(GL_VIEWPORT, vp);
    const double row0 = std::sqrt(pr[0] * pr[0] + pr[1] * pr[1] + pr[2] * pr[2]);
    const double denom = row0 * vp[2] * 0.5;
    // The length of one pixel, as in GLArcTolerance: 0.01 * 800 * 0.5 = 4 gives 0.25, so a symbol
    // line of length 40 covers 10 units, or 40 pixels. With an empty viewport the symbol shrinks
    // to points.
    const double s = denom > 0 ? 1.0 / denom : 0.0;
    glBegin(GL_LINES);
    for (int a = 0; a < 3; ++a) {
        // Each axis owns five consecutive segments: the shaft at 0, 5 or 10, then four strokes.
        const CSegment_type& shaft = m_Symbol[5 * a];
        const CVector A = shaft.GetStart();
        const CVector B = A + (shaft.GetEnd() - shaft.GetStart()) * s;
        glVertex3d(A.x, A.y, A.z);
        glVertex3d(B.x, B.y, B.z);
        for (int k = 1; k < 5; ++k) {
            const CSegment_type& stroke = m_Symbol[5 * a + k];
            // Only the stroke's direction and length count; it is attached to the scaled shaft end
            // B, since its stored start belongs to the unscaled symbol.
            const CVector C = B + (stroke.GetEnd() - stroke.GetStart()) * s;
            glVertex3d(B.x, B.y, B.z);
            glVertex3d(C.x, C.y, C.z);
        }
    }
    glEnd();
    // The mode was left on projection for the queries; popping without this switch would take a
    // level from the wrong stack.
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glPopAttrib();
}

void ReleaseViewGLLists()
{
    const BYTE mode = GetDisplayMode();
    if (mode == DISPLAY_GDI || mode == DISPLAY_NONE)
        return;
    CDocDrawState* doc = GetCurrentUsinagesDoc();
    const COperationView* ops = GetOperationView();
    if (doc && ops)
        ops->DeleteGLLists(*doc);
    // The font is released even when there is no document or operation view.
    ReleaseGLFont();
}
