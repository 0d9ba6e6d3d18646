/*
 * Draws a pixel-space rectangle and an unbounded line over the view, each through a GDI path and
 * an OpenGL path. The rectangle is held in window pixels, so GDI uses it as it stands while OpenGL
 * converts it to view units about the viewport centre. The line is held as a point and a
 * direction; both paths project it to the screen and stretch it there to the view's edges with
 * ExtendConstrLine, and OpenGL then maps the ends back. DrawGLRubberBand erases by drawing twice,
 * so it must be given the rectangle exactly as it was last drawn.
 */
#include "geometry/SelRectElem.h"

#include <algorithm>
#include <cmath>

#include "geometry/DocDrawState.h"
#include "geometry/GraphicViewState.h"
#include "geometry/PenAndLStyles.h"
#include "geometry/ElemDraw.h"
#include "geometry/Geometrie.h"
#include "geometry/Matrix44.h"
#include "gl/wgl.h"
#include "ui/DC.h"
#include "ui/GdiObjects.h"
#include "ui/Wnd.h"

IMPLEMENT_DYNAMIC(CSelRectElem, CGraphicElem)
IMPLEMENT_DYNAMIC(CConstrLineElem, CGraphicElem)

namespace {

constexpr double kNeverPicked = 999999999999.0;
// State groups that both DrawGL methods save and restore around their drawing. Any further GL
// state changed there must belong to these groups, or it leaks into whatever is drawn next.
constexpr GLbitfield kMaskOverlay = 0x4B75;

// Source-over blend of one colour with an alpha onto a device pixel.
void BlendPixel(CDC* dc, int x, int y, COLORREF c, BYTE alpha)
{
    if (alpha == 0)
        return;
    // An opaque pixel needs no read-back, so it also skips the dithering used on surfaces that
    // cannot be read.
    if (alpha == 255) {
        dc->SetPixel(x, y, c);
        return;
    }
    const COLORREF d = dc->GetPixel(x, y);
    if (d == CLR_INVALID) {
        // A surface that cannot be read back (a window): ordered dithering paints the
        // share of pixels that the alpha gives.
        static const int bayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
        // The threshold depends on the pixel position alone, so a redraw picks the same pixels.
        // With alpha 100 the limit is 1600, which matrix values 0 to 6 stay under (6 * 255 =
        // 1530): 7 pixels of each 16 are painted.
        if (bayer[y & 3][x & 3] * 255 < alpha * 16)
            dc->SetPixel(x, y, c);
        return;
    }
    // Adding 127 rounds to nearest instead of down. Blue 30 at alpha 100 over 255 gives (3000 +
    // 39525 + 127) / 255 = 167, where plain truncation would give 166.
    auto mix = [alpha](int s, int t) { return static_cast<BYTE>((s * alpha + t * (255 - alpha) + 127) / 255); };
    dc->SetPixel(x, y, RGB(mix(GetRValue(c), GetRValue(d)), mix(GetGValue(c), GetGValue(d)),
                           mix(GetBValue(c), GetBValue(d))));
}

} // namespace

// ---- Selection rectangle

CSelRectElem::CSelRectElem(int left, int top, int right, int bottom)
    : m_Dashed(0), m_OutlineColor(RGB(200, 100, 130)), m_FillColor(RGB(120, 200, 30)), m_OutlineAlpha(0),
      m_FillAlpha(100)
{
    // The corners are kept as given, so left may exceed right and top may exceed bottom; DrawGDI
    // orders them itself.
    m_Rect.left = left;
    m_Rect.top = top;
    m_Rect.right = right;
    m_Rect.bottom = bottom;
}

CSelRectElem::~CSelRectElem() = default;

void CSelRectElem::SetRect(int left, int top, int right, int bottom, int dashed, COLORREF outline,
                           COLORREF fill, BYTE outlineAlpha, BYTE fillAlpha)
{
    m_Rect.left = left;
    m_Rect.top = top;
    m_Rect.right = right;
    m_Rect.bottom = bottom;
    m_Dashed = dashed;
    m_OutlineColor = outline;
    m_FillColor = fill;
    m_OutlineAlpha = outlineAlpha;
    m_FillAlpha = fillAlpha;
}

void CSelRectElem::Serialize(CArchive&) {}

void CSelRectElem::CopyGeometry(const CGraphicElem& other)
{
    CGraphicElem& o = const_cast<CGraphicElem&>(other);
    // The type code guards the static_cast below. An element of another type leaves this one
    // unchanged, without any error.
    if (o.GetType() != 50)
        return;
    m_Rect = static_cast<const CSelRectElem&>(other).m_Rect;
    CopyBase(other);
}

CGraphicElem* CSelRectElem::Clone()
{
    // The copy receives the rectangle and the attributes; its dash flag, colours and alphas are
    // the constructor's defaults until SetRect is called. The caller owns the new element.
    CSelRectElem* c = new CSelRectElem(m_Rect.left, m_Rect.top, m_Rect.right, m_Rect.bottom);
    c->GetAttributes() = m_Attributes;
    return c;
}

void CSelRectElem::Transform(const CMatrix44&) {}
void CSelRectElem::DrawAlt(const CMatrix44*, int) {}
double CSelRectElem::PickDistance(const int*, const CMatrix44*, CVector*, int) { return kNeverPicked; }
int CSelRectElem::HitTest(int, const CVector*, const CMatrix44*, CVector*) { return 0; }
BYTE CSelRectElem::GetType() { return 50; }
int CSelRectElem::IsContourElement() { return 0; }
BYTE CSelRectElem::TestBox(const CVector&, const CVector&) { return 0; }

// The rectangle outlined with a 2-pixel pen (dashed when asked) and then filled, both in
// their colours blended with their alphas onto what the device context shows.
void CSelRectElem::DrawGDI(CDocDrawState*, CDC* dc, const CMatrix44*, int)
{
    if (!dc)
        return;
    // A drag up or to the left gives swapped corners, and the loops below need x0 <= x1 and y0 <=
    // y1.
    const int x0 = std::min(m_Rect.left, m_Rect.right), x1 = std::max(m_Rect.left, m_Rect.right);
    const int y0 = std::min(m_Rect.top, m_Rect.bottom), y1 = std::max(m_Rect.top, m_Rect.bottom);
    // Dashes run 12 pixels on and 6 off: offsets 0 to 11 are drawn, 12 to 17 skipped, then the
    // pattern repeats. Offset -1, left of the corner, divides to 0 and is drawn.
    if (m_OutlineAlpha != 0) {
        // A 2-unit pen centred on the edges covers one pixel either side of each edge.
        auto on = [this](int t) { return !m_Dashed || (t / 6) % 3 != 2; };
        for (int x = x0 - 1; x <= x1; ++x)
            for (int w = -1; w <= 0; ++w)
                if (on(x - x0)) {
                    BlendPixel(dc, x, y0 + w, m_OutlineColor, m_OutlineAlpha);
                    BlendPixel(dc, x, y1 + w, m_OutlineColor, m_OutlineAlpha);
                }
        // The horizontal edges already hold the corners, so the vertical ones leave those rows
        // out; blending a pixel twice would make it stronger. With y0 = 10 and y1 = 20, rows 9,
        // 10, 19 and 20 are done and this loop covers 11 to 18.
        for (int y = y0 + 1; y < y1 - 1; ++y)
            for (int w = -1; w <= 0; ++w)
                if (on(y - y0)) {
                    BlendPixel(dc, x0 + w, y, m_OutlineColor, m_OutlineAlpha);
                    BlendPixel(dc, x1 + w, y, m_OutlineColor, m_OutlineAlpha);
                }
    }
    // The right and bottom limits are excluded, so a rectangle without width or height gets no
    // fill. The fill also blends over the inner half of the outline, which is drawn first.
    if (m_FillAlpha != 0)
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                BlendPixel(dc, x, y, m_FillColor, m_FillAlpha);
}

void CSelRectElem::DrawGL(const CMatrix44*, int)
{
    glPushAttrib(kMaskOverlay);
    // Without depth testing the rectangle stays visible in front of the model.
    glDisable(GL_DEPTH_TEST);
    GLint vp[4];
    glGetIntegerv(GL_VIEWPORT, vp);
    // Half the viewport's width and height, which is its centre in pixels when the viewport starts
    // at 0, 0.
    const int cx = (vp[2] - vp[0]) / 2, cy = (vp[3] - vp[1]) / 2;
    CDocDrawState* doc = GetCurrentUsinagesDoc();
    const double pix = doc && doc->GetGraphicView() ? doc->GetGraphicView()->GetPixelSize() : 1.0;
    // Window y grows downwards and view y upwards, hence the sign change. In an 800 x 600 viewport
    // with a pixel size of 0.5, pixel (500, 200) becomes (50, 50).
    auto corner = [&](int px, int py) { return CVector((px - cx) * pix, (-py + cy) * pix, 0); };
    const CVector tl = corner(m_Rect.left, m_Rect.top), bl = corner(m_Rect.left, m_Rect.bottom),
                  br = corner(m_Rect.right, m_Rect.bottom), tr = corner(m_Rect.right, m_Rect.top);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    // The corners are already in view units, so the model's own placement must not act on them.
    glLoadIdentity();
    glLineWidth(2.0f);
    if (m_Dashed) {
        glLineStipple(1, 0xFF00);
        glEnable(GL_LINE_STIPPLE);
    } else {
        glDisable(GL_LINE_STIPPLE);
    }
    // The outline is opaque here; m_OutlineAlpha acts in the GDI path only.
    glColor4ub(GetRValue(m_OutlineColor), GetGValue(m_OutlineColor), GetBValue(m_OutlineColor), 255);
    glBegin(GL_LINE_LOOP);
    glVertex3d(tl.x, tl.y, tl.z);
    glVertex3d(bl.x, bl.y, bl.z);
    glVertex3d(br.x, br.y, br.z);
    glVertex3d(tr.x, tr.y, tr.z);
    glEnd();
    glLineWidth(1.0f);
    if (m_FillAlpha != 0) {
        glColor4ub(GetRValue(m_FillColor), GetGValue(m_FillColor), GetBValue(m_FillColor), m_FillAlpha);
        glBegin(GL_TRIANGLES);
        glVertex3d(tl.x, tl.y, tl.z);
        glVertex3d(bl.x, bl.y, bl.z);
        glVertex3d(tr.x, tr.y, tr.z);
        glVertex3d(bl.x, bl.y, bl.z);
        glVertex3d(br.x, br.y, br.z);
        glVertex3d(tr.x, tr.y, tr.z);
        glEnd();
    }
    glPopMatrix();
    glPopAttrib();
}

// ---- Construction line

CConstrLineElem::CConstrLineElem(const CVector& point, const CVector& direction)
    : m_Point(point), m_Direction(direction)
{
}

CConstrLineElem::CConstrLineElem(CGeometrie* elem)
{
    double x = 0, y = 0, z = 0;
    if (elem) {
        elem->GetStartPoint(x, y, z);
        m_Point = CVector(x, y, z);
        elem->GetEndPoint(x, y, z);
        // The direction is the whole vector from start to end, not a unit vector. Coincident ends
        // give a zero direction, for which both draw methods return without drawing.
        m_Direction = CVector(x, y, z) - m_Point;
    }
}

CConstrLineElem::~CConstrLineElem() = default;

void CConstrLineElem::Serialize(CArchive&) {}

void CConstrLineElem::CopyGeometry(const CGraphicElem& other)
{
    CGraphicElem& o = const_cast<CGraphicElem&>(other);
    if (o.GetType() != 51)
        return;
    const CConstrLineElem& c = static_cast<const CConstrLineElem&>(other);
    m_Point = c.m_Point;
    m_Direction = c.m_Direction;
    CopyBase(other);
}

CGraphicElem* CConstrLineElem::Clone()
{
    CConstrLineElem* c = new CConstrLineElem(m_Point, m_Direction);
    c->GetAttributes() = m_Attributes;
    return c;
}

void CConstrLineElem::Transform(const CMatrix44&) {}
void CConstrLineElem::DrawAlt(const CMatrix44*, int) {}
double CConstrLineElem::PickDistance(const int*, const CMatrix44*, CVector*, int) { return kNeverPicked; }
int CConstrLineElem::HitTest(int, const CVector*, const CMatrix44*, CVector*) { return 0; }
BYTE CConstrLineElem::GetType() { return 51; }
int CConstrLineElem::IsContourElement() { return 0; }
BYTE CConstrLineElem::TestBox(const CVector&, const CVector&) { return 0; }

// Extends the line p1-p2 to the box x0..x1 (or y0..y1 for a line within one pixel of vertical).
void ExtendConstrLine(CVector& p1, CVector& p2, double x0, double y0, double x1, double y1)
{
    // Dividing by a tiny x difference would give a useless slope, so the line just spans the
    // height and each end keeps its x.
    if (std::fabs(p2.x - p1.x) < 1.0) {
        p1.y = y0;
        p2.y = y1;
        return;
    }
    const double slope = (p2.y - p1.y) / (p2.x - p1.x);
    // The old p1 is kept because the first branch overwrites it before p2 is computed. For (10,
    // 20) and (30, 60) with x from 0 to 100 the slope is 2, and the ends become (0, 0) and (100,
    // 200).
    const CVector a = p1;
    // Ends are only moved outwards, which needs p1.x <= p2.x; the callers swap the points first.
    // An end already beyond the box stays where it is.
    if (p1.x > x0) {
        p1.y = a.y + (x0 - a.x) * slope;
        p1.x = x0;
    }
    if (p2.x < x1) {
        p2.y = a.y + (x1 - a.x) * slope;
        p2.x = x1;
    }
}

void CConstrLineElem::DrawGDI(CDocDrawState* doc, CDC* dc, const CMatrix44* view, int drawType)
{
    if (!dc || !view)
        return;
    const CMatrix44 m = ElemPlacement(m_Attributes, *view);
    CVector p1, p2;
    TransformPoint(m_Point, m, p1);
    TransformPoint(m_Point + m_Direction * 100000.0, m, p2);
    // A line seen end-on projects to one point and has no direction on the screen to extend.
    if (std::fabs(p1.x - p2.x) < 0.0005 && std::fabs(p1.y - p2.y) < 0.0005)
        return;
    CWnd* wnd = dc->GetWindow();
    if (!wnd)
        return;
    RECT rc;
    wnd->GetClientRect(&rc);
    if (p1.x > p2.x)
        std::swap(p1, p2);
    // The y limits matter only for a nearly vertical line, where bottom to top and top to bottom
    // cover the same pixels.
    ExtendConstrLine(p1, p2, rc.left, rc.bottom, rc.right, rc.top);
    CPen* oldPen = nullptr;
    // For other draw types, or without a document, the pen already selected in the device context
    // draws the line.
    if ((drawType & 0xFF) == 0 && doc)
        oldPen = doc->GetLineStyles().SelectPen(m_Attributes, dc, -1);
    dc->MoveTo(static_cast<int>(p1.x), static_cast<int>(p1.y));
    dc->LineTo(static_cast<int>(p2.x), static_cast<int>(p2.y));
    if (oldPen)
        dc->SelectObject(oldPen);
}

void CConstrLineElem::DrawGL(const CMatrix44*, int)
{
    bool frame = false;
    if (m_Attributes.GetReferential()) {
        CMatrix44 l2w;
        m_Attributes.GetRefMatrix(&l2w);
        glMatrixMode(GL_MODELVIEW);
        glPushMatrix();
        glMultMatrixd(l2w.m);
        frame = true;
    }
    CVector p1, p2;
    const bool ok = GLProject(m_Point, &p1) && GLProject(m_Point + m_Direction * 100000.0, &p2);
    // The early exit must undo the matrix push made for a referential, or the modelview stack
    // would grow with each call. The attributes are not pushed yet at this point.
    if (!ok || (std::fabs(p1.x - p2.x) < 0.0005 && std::fabs(p1.y - p2.y) < 0.0005)) {
        if (frame) {
            glMatrixMode(GL_MODELVIEW);
            glPopMatrix();
        }
        return;
    }
    glPushAttrib(kMaskOverlay);
    glDisable(GL_DEPTH_TEST);
    if (CDocDrawState* doc = GetCurrentUsinagesDoc())
        doc->GetLineStyles().ApplyGlStyle(m_Attributes, -1);
    GLint vp[4];
    glGetIntegerv(GL_VIEWPORT, vp);
    if (p1.x > p2.x)
        std::swap(p1, p2);
    ExtendConstrLine(p1, p2, vp[0], vp[1], vp[2], vp[3]);
    CVector m1, m2;
    // The screen ends go back to model coordinates because the modelview and projection matrices
    // are still in force for the vertices. If either end cannot be mapped back, nothing is drawn.
    if (GLUnProject(p1, &m1) && GLUnProject(p2, &m2)) {
        glBegin(GL_LINE_STRIP);
        glVertex3d(m1.x, m1.y, m1.z);
        glVertex3d(m2.x, m2.y, m2.z);
        glEnd();
    }
    if (frame) {
        glMatrixMode(GL_MODELVIEW);
        glPopMatrix();
    }
    glPopAttrib();
}

void DrawGLRubberBand(CSelRectElem* previous, CSelRectElem* current)
{
    glPushAttrib(GL_COLOR_BUFFER_BIT);
    glDrawBuffer(GL_FRONT);
    // XOR with the same colour twice restores the pixel: 0x0F with 0xC8 gives 0xC7, and again with
    // 0xC8 gives 0x0F.
    glLogicOp(GL_XOR);
    glEnable(GL_COLOR_LOGIC_OP);
    if (previous)
        previous->DrawGL(nullptr, 0);
    if (current)
        current->DrawGL(nullptr, 0);
    // Front buffer drawing has no buffer swap to push it out, so the commands are flushed here.
    glFlush();
    glPopAttrib();
}
