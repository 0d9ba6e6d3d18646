/*
 * Draws dimension texts and free texts in OpenGL with one shared set of glyph display lists. The
 * first draw builds the lists together with a table of glyph metrics; later draws take widths and
 * scales from the table and shapes from the lists. Each draw saves the attributes, enters the
 * element's frame, measures and places the text by matrix, then undoes these steps in reverse.
 * Building, deleting and drawing lists all need a current GL context.
 */
#include "geometry/GLText.h"

#include <GL/gl.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "geometry/DocDrawState.h"
#include "geometry/AnnotationSettings.h"
#include "geometry/LayerColors.h"
#include "geometry/PenAndLStyles.h"
#include "geometry/Dimension_type.h"
#include "geometry/ElemDraw.h"
#include "geometry/Matrix44.h"
#include "geometry/Referentiel.h"
#include "geometry/Text_type.h"
#include "gl/wgl.h"
#include "ui/DC.h"
#include "ui/GdiObjects.h"

namespace {

BYTE g_fontBuilt = 0;
GLuint g_fontBase = 0;
// Indexed by character code 0 to 255. A plain char can be negative, so the readers cast it to
// unsigned char first.
GLYPHMETRICSFLOAT g_glyphs[256];

// The document's feedback pen colours.
constexpr COLORREF kRedPen = RGB(255, 0, 0);
constexpr COLORREF kWidePen = RGB(200, 0, 0);
constexpr COLORREF kYellowPen = RGB(255, 255, 0);
constexpr COLORREF kDarkBluePen = RGB(0, 0, 75);

void SetColor(COLORREF c)
{
    glColor3ub(GetRValue(c), GetGValue(c), GetBValue(c));
}

// The element's own colour, else the fallback (nothing for -1).
void ApplyOwnColor(CGraphicElem* e, int fallback)
{
    const int c = e->GetAttributes().GetColor();
    if (c != -1)
        SetColor(static_cast<COLORREF>(c));
    else if (fallback != -1)
        SetColor(static_cast<COLORREF>(fallback));
}

} // namespace

void InitGLFont(const char* face)
{
    if (g_fontBuilt)
        return;
    g_fontBuilt = 1;
    std::memset(g_glyphs, 0, sizeof g_glyphs);
    char name[32] = {0};
    if (face)
        std::strncpy(name, face, 31);  // the face name holds at most 31 characters
    CFont font;
    font.CreateFont(-96, 0, 0, 0, 400, FALSE, TRUE, FALSE, 1, 0, 0, 2, 0, name);
    CDC* screen = CDC::FromHandle(GetScreenDC());
    CFont* old = screen ? screen->SelectObject(&font) : nullptr;
    g_fontBase = glGenLists(256);
    if (screen)
        wglUseFontOutlines(screen->GetSafeHdc(), 0, 255, g_fontBase, 0.0f, 0.0f, WGL_FONT_POLYGONS, g_glyphs);
    // A font still selected into a device context cannot be deleted, so the old one goes back
    // first.
    if (screen)
        screen->SelectObject(old);
    font.DeleteObject();
}

// Display lists belong to a GL context, so the one that made them must be current here. Clearing
// the flag lets the next InitGLFont build anew, even from another face.
void ReleaseGLFont()
{
    if (g_fontBuilt && g_fontBase)
        glDeleteLists(g_fontBase, 256);
    g_fontBuilt = 0;
    g_fontBase = 0;
}

bool IsGLFontBuilt()
{
    return g_fontBuilt != 0;
}

unsigned int GetGLFontBase()
{
    return g_fontBase;
}

const GLYPHMETRICSFLOAT& GetGLGlyphMetrics(unsigned char code)
{
    return g_glyphs[code];
}

// The matrix is pushed even without an element or a frame, so GLPopElemFrame must follow in every
// case.
void GLPushElemFrame(CGraphicElem* elem)
{
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    if (CReferentiel* ref = elem ? elem->GetAttributes().GetReferential() : nullptr)
        glMultMatrixd(ref->GetLocalToWorld().m);
}

void GLPopElemFrame()
{
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
}

void CDimension_type::DrawGL(const CMatrix44* view, int drawType)
{
    const CAnnotationSettings& set = GetAnnotationSettings();
    glPushAttrib(0x4B25);
    // Draw type 11: the own line style with the colour of the layer row "Cotes" as fallback.
    SetGLColorByType(this, drawType == 11 ? 14 : drawType);
    GLPushElemFrame(this);

    GLdouble proj[16];
    GLint viewport[4];
    glGetDoublev(GL_PROJECTION_MATRIX, proj);
    glGetIntegerv(GL_VIEWPORT, viewport);
    // Pixels per unit along x, from the projection alone: a parallel view 200 units wide in a
    // viewport of 1000 pixels has proj[0] = 0.01 and gives 0.01 * 1000 * 0.5 = 5.
    const double k = std::sqrt(proj[0] * proj[0] + proj[1] * proj[1] + proj[2] * proj[2]) * viewport[2] * 0.5;

    InitGLFont(set.fontFace);

    const std::string& text = m_DisplayText.str();
    const size_t measured = std::min<size_t>(text.size(), 99);
    double widest = 0, running = 0, tallest = 0;
    for (size_t i = 0; i < measured; ++i) {
        const GLYPHMETRICSFLOAT& g = g_glyphs[static_cast<unsigned char>(text[i])];
        if (!(g.gmfCellIncX > 0))
            continue;
        if (text[i] == '\r') {
            widest = std::max(widest, running);
            running = 0;
        } else {
            running += g.gmfCellIncX;
            tallest = std::max(tallest, static_cast<double>(g.gmfBlackBoxY));
        }
    }
    const double w = std::max(widest, running);
    const double H = std::trunc(set.textHeight);
    // Scaling by f brings the tallest glyph to 1. With tallest 0.72, w 2 and a text height of 3.5,
    // f is 1.389, W is 9 (cut from 9.72) and H is 3. Text without measurable glyphs gets f = 0.
    const double f = tallest > 0 ? 1.0 / tallest : 0.0;
    const double W = std::trunc(f * w * set.textHeight);
    // l and r are the reaches to the left and right of the text point: by default the text ends
    // there, 1 centres it and 2 makes it start there.
    double l = W, r = 0;
    if (m_TextJust == 1) {
        l = W / 2;
        r = W / 2;
    } else if (m_TextJust == 2) {
        l = 0;
        r = W;
    }
    const double a = m_TextAngle;
    const CVector u(std::cos(a), std::sin(a), 0.0);
    const CVector v(std::cos(a + GEOM_PI_2), std::sin(a + GEOM_PI_2), 0.0);
    const CVector& T = m_TextPos;
    // Text under 6 pixels tall is drawn as its rectangle instead of glyphs: at 5 pixels per unit,
    // a height of 1 gives the box and 2 gives letters.
    if (H * k < 6.0) {
        const CVector c0 = T - u * l, c1 = T + u * r, c2 = T + u * r + v * H, c3 = T - u * l + v * H;
        glBegin(GL_LINE_LOOP);
        glVertex3d(c0.x, c0.y, c0.z);
        glVertex3d(c1.x, c1.y, c1.z);
        glVertex3d(c2.x, c2.y, c2.z);
        glVertex3d(c3.x, c3.y, c3.z);
        glEnd();
    } else if (!text.empty()) {
        const CVector O = T - u * l;
        glPushAttrib(GL_LIST_BIT);
        glMatrixMode(GL_MODELVIEW);
        glPushMatrix();
        glTranslated(O.x, O.y, O.z);
        glRotated(a * 180.0 / GEOM_PI, 0, 0, 1);
        glScaled(f * H, f * H, f * H);
        glListBase(g_fontBase);
        glCallLists(static_cast<GLsizei>(text.size()), GL_UNSIGNED_BYTE, text.data());
        glMatrixMode(GL_MODELVIEW);
        glPopMatrix();
        glPopAttrib();
    }
    for (POSITION pos = m_Drawn.GetHeadPosition(); pos;)
        m_Drawn.GetNext(pos)->DrawGL(view, 8);
    GLPopElemFrame();
    glPopAttrib();
}

void CText_type::DrawGL(const CMatrix44* view, int drawType)
{
    if (m_Text.IsEmpty() || m_Height == 0.0)
        return;
    glPushAttrib(0x24B25);
    if (m_FrameElems.IsEmpty())
        ComputeOutlines(nullptr, nullptr, nullptr);
    // Without font metrics, step and ascent both equal the text height. With an em of 1000, a line
    // spacing of 1150 and an ascent of 900, height 10 gives 11.5 and 9.
    const FONTDESIGNMETRICS* fm = GetTextFontMetrics("Arial");
    double lineStep = m_Height, ascent = m_Height;
    if (fm) {
        const double q = m_Height / fm->emHeight;
        lineStep = fm->lineSpacing * q;
        ascent = fm->ascent * q;
    }
    GLPushElemFrame(this);
    SetGLColorByType(this, drawType);
    const int role = m_Attributes.GetDisplayRole();
    switch (drawType) {
    case 0:
    case 11:
        // The display role outranks the element's own style. For other roles the marker, or the
        // dimension layer's colour when there is none, serves as the fallback colour.
        if (role == 2 || role == 21)
            SetColor(kRedPen);
        else if (role == 20)
            SetColor(kWidePen);
        else if (CDocDrawState* doc = GetCurrentUsinagesDoc())
            doc->GetLineStyles().ApplyGlStyle(
                m_Attributes, m_Marker == ELEM_MARKER_NONE ? static_cast<int>(GetDimensionsLayerColor()) : m_Marker);
        else
            ApplyOwnColor(this, m_Marker == ELEM_MARKER_NONE ? static_cast<int>(GetDimensionsLayerColor()) : m_Marker);
        break;
    case 1:
        SetColor(kYellowPen);
        break;
    case 2:
        SetColor(kRedPen);
        break;
    case 3:
        SetColor(kDarkBluePen);
        break;
    case 20:
        SetColor(kWidePen);
        break;
    default:
        break;
    }
    if ((m_Style & TEXT_FRAMED) || role == 21) {
        if (role == 21) {
            glLineWidth(6);
            glColor3ub(127, 127, 127);
        }
        for (POSITION pos = m_FrameElems.GetHeadPosition(); pos;)
            m_FrameElems.GetNext(pos)->DrawGL(view, 8);
        if (role == 21)
            glLineWidth(1);
    }
    if (m_Style & TEXT_ARROW)
        for (POSITION pos = m_ArrowElems.GetHeadPosition(); pos;)
            m_ArrowElems.GetNext(pos)->DrawGL(view, 0);
    // Must come before g_glyphs is read below. If the lists already exist from another face, this
    // text uses that face.
    InitGLFont("Arial");

    std::vector<std::string> lines(1);
    const std::string& s = m_Text.str();
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n') {
            lines.emplace_back();
            ++i;
        } else {
            lines.back() += s[i];
        }
    }
    // F and g set the least extent of every line, so a line of small letters such as "xxx" is not
    // blown up to the full height.
    const GLYPHMETRICSFLOAT& F = g_glyphs[static_cast<unsigned char>('F')];
    const GLYPHMETRICSFLOAT& G = g_glyphs[static_cast<unsigned char>('g')];
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        double top = F.gmfptGlyphOrigin.y, bottom = F.gmfptGlyphOrigin.y - F.gmfBlackBoxY;
        top = std::max(top, static_cast<double>(G.gmfptGlyphOrigin.y));
        bottom = std::min(bottom, static_cast<double>(G.gmfptGlyphOrigin.y - G.gmfBlackBoxY));
        double width = 0;
        for (char ch : line) {
            const GLYPHMETRICSFLOAT& g = g_glyphs[static_cast<unsigned char>(ch)];
            if (ch == '\r' || !(g.gmfCellIncX > 0))
                continue;
            width += g.gmfCellIncX;
            top = std::max(top, static_cast<double>(g.gmfptGlyphOrigin.y));
            bottom = std::min(bottom, static_cast<double>(g.gmfptGlyphOrigin.y - g.gmfBlackBoxY));
        }
        // With a top of 0.72 and a bottom of -0.21, span is 0.93 * 1.03 = 0.958, and a height of
        // 10 gives k = 10.44. A line holding taller glyphs gets a smaller k.
        const double span = (top - bottom) * 1.03;
        const double k = span > 0 ? m_Height / span : 0.0;
        // The shift is applied outside the scaling, so the width is multiplied by k here: width 4
        // and k 2.5 move centred text by -5 and right-aligned text by -10.
        double x = 0;
        if (m_Justification == 1)
            x = -width / 2 * k;
        else if (m_Justification == 2)
            x = -width * k;
        if (m_Style & TEXT_FRAMED) {
            if (m_Justification == 0)
                x += 0.06 * m_Height;
            else if (m_Justification == 2)
                x -= 0.06 * m_Height;
        }
        CMatrix44 place;
        place.SetIdentity();
        place.SetTranslation(m_Position.x, m_Position.y, m_Position.z);
        place.SetRotation(2, m_Angle);
        place.SetTranslation(m_Position.x, m_Position.y, m_Position.z);
        glMatrixMode(GL_MODELVIEW);
        glPushMatrix();
        glMultMatrixd(place.m);
        // The text position is the top of the first line and baselines lie below it. With an
        // ascent of 9 and a step of 11.5, the third line (i = 2) sits at -32.
        glTranslated(x, -(static_cast<double>(i) * lineStep + ascent), 0);
        glScaled(k, k, k);
        // Drawn before the glyphs, because each glyph list moves the matrix on by its advance. The
        // bar's sizes are in glyph units and grow with k.
        if (m_Style & TEXT_UNDERLINED) {
            glBegin(GL_QUADS);
            glVertex2d(0, -0.03);
            glVertex2d(width, -0.03);
            glVertex2d(width, -0.09);
            glVertex2d(0, -0.09);
            glEnd();
        }
        glListBase(g_fontBase);
        if (!line.empty())
            glCallLists(static_cast<GLsizei>(line.size()), GL_UNSIGNED_BYTE, line.data());
        glPopMatrix();
    }
    GLPopElemFrame();
    glPopAttrib();
}
