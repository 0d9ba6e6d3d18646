// Outline-font display lists from TrueType outlines (FreeType), tessellated by GLU.
#include "gl/wgl.h"
#include "ui/DC.h"
#include "ui/FontTable.h"

#include <GL/glu.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_BBOX_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <array>
#include <cmath>
#include <deque>
#include <vector>

namespace {

using Contour = std::vector<std::array<double, 2>>;

// Flattens a glyph outline into closed contours, in em units.
struct Flattener {
    double em = 1;
    // Largest gap allowed between a curve and its chords, as a fraction of the em.
    double tolerance = 0.002;
    std::vector<Contour> contours;
    // The pen position in font units, unlike the stored points, which are already divided by em.
    double lastX = 0, lastY = 0;

    void Move(double x, double y)
    {
        contours.emplace_back();
        Line(x, y);
    }
    void Line(double x, double y)
    {
        if (contours.empty())
            contours.emplace_back();
        contours.back().push_back({x / em, y / em});
        lastX = x;
        lastY = y;
    }
    // Cutting a curve into n equal steps divides its gap from the chord by n squared, hence the
    // square root. With em 2048 and tolerance 0.002, a deviation of 512 gives 0.25 / 0.002 = 125,
    // whose root 11.2 rounds up to 12 steps. The clamp keeps at least the end point and caps very
    // fine tolerances at 64.
    int Steps(double deviation) const
    {
        const double n = std::ceil(std::sqrt(std::max(0.0, deviation / em) / tolerance));
        return static_cast<int>(std::clamp(n, 1.0, 64.0));
    }
    void Conic(double cx, double cy, double x, double y)
    {
        // Copied first, because each Line call below overwrites lastX and lastY while the formula
        // still needs the curve's start.
        const double x0 = lastX, y0 = lastY;
        // A quarter of this second difference is exactly how far the curve's midpoint lies from
        // the chord's.
        const int n = Steps(std::hypot(x0 - 2 * cx + x, y0 - 2 * cy + y) / 4);
        for (int i = 1; i <= n; ++i) {
            // At i == n, t is 1 and u is 0, so the end point comes out exactly. The test for a
            // repeated closing point in wglUseFontOutlines compares for equality and depends on
            // this.
            const double t = static_cast<double>(i) / n, u = 1 - t;
            Line(u * u * x0 + 2 * u * t * cx + t * t * x, u * u * y0 + 2 * u * t * cy + t * t * y);
        }
    }
    void Cubic(double c1x, double c1y, double c2x, double c2y, double x, double y)
    {
        const double x0 = lastX, y0 = lastY;
        const double d = std::max(std::hypot(x0 - 2 * c1x + c2x, y0 - 2 * c1y + c2y),
                                  std::hypot(c1x - 2 * c2x + x, c1y - 2 * c2y + y));
        // Three quarters of the larger second difference is an upper bound on a cubic's distance
        // from its chord, so this may take more steps than needed but not too few, short of the
        // cap.
        const int n = Steps(d * 0.75);
        for (int i = 1; i <= n; ++i) {
            const double t = static_cast<double>(i) / n, u = 1 - t;
            Line(u * u * u * x0 + 3 * u * u * t * c1x + 3 * u * t * t * c2x + t * t * t * x,
                 u * u * u * y0 + 3 * u * u * t * c1y + 3 * u * t * t * c2y + t * t * t * y);
        }
    }
};

// These four adapt FreeType's outline walk to the Flattener passed as user. Returning 0 lets the
// walk go on; any other value would stop it.
int MoveTo(const FT_Vector* to, void* user)
{
    static_cast<Flattener*>(user)->Move(to->x, to->y);
    return 0;
}
int LineTo(const FT_Vector* to, void* user)
{
    static_cast<Flattener*>(user)->Line(to->x, to->y);
    return 0;
}
int ConicTo(const FT_Vector* c, const FT_Vector* to, void* user)
{
    static_cast<Flattener*>(user)->Conic(c->x, c->y, to->x, to->y);
    return 0;
}
int CubicTo(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user)
{
    static_cast<Flattener*>(user)->Cubic(c1->x, c1->y, c2->x, c2->y, to->x, to->y);
    return 0;
}

// Vertices made by the tessellator where contours cross; they live until the list is made.
std::deque<std::array<GLdouble, 3>>* g_combined = nullptr;

void TessBegin(GLenum type) { glBegin(type); }
// Receives the data pointer given to gluTessVertex, or the one TessCombine returned for a new
// vertex.
void TessVertex(void* v) { glVertex3dv(static_cast<const GLdouble*>(v)); }
void TessEnd() { glEnd(); }
void TessCombine(GLdouble coords[3], void* /*data*/[4], GLfloat /*weight*/[4], void** out)
{
    // GLU keeps the returned address, so the container must not move its elements; a deque's
    // push_back leaves the earlier ones in place, where a vector's could not.
    g_combined->push_back({coords[0], coords[1], coords[2]});
    *out = g_combined->back().data();
}

// Frees on every return path, including a half-finished start where only lib is set. The face goes
// first because it belongs to the library.
struct FreeTypeFace {
    FT_Library lib = nullptr;
    FT_Face face = nullptr;
    ~FreeTypeFace()
    {
        if (face)
            FT_Done_Face(face);
        if (lib)
            FT_Done_FreeType(lib);
    }
};

} // namespace

// Makes count display lists from listBase on, one per character, in the context that is current. A
// bad argument or font returns FALSE before any list is made. A single glyph that cannot be loaded
// also turns the result FALSE, but its list is still made, without shape or advance, and the loop
// continues. If given, metrics must have room for count entries.
BOOL wglUseFontOutlines(HDC dc, DWORD first, DWORD count, DWORD listBase, float deviation,
                        float extrusion, int format, LPGLYPHMETRICSFLOAT metrics)
{
    CDC* d = CDC::FromHandle(dc);
    if (!d || count == 0 || extrusion != 0.0f || (format != WGL_FONT_LINES && format != WGL_FONT_POLYGONS))
        return FALSE;
    CFont* font = d->GetCurrentFont();
    LOGFONT lf{};
    if (!font || !font->GetLogFont(&lf))
        return FALSE;
    lf.lfFaceName[LF_FACESIZE - 1] = '\0';
    InstalledFont installed;
    // FW_SEMIBOLD is 600, so a weight of 600 or more asks for the bold face and 500 for the
    // regular one.
    if (!FindInstalledFont(lf.lfFaceName, lf.lfWeight >= FW_SEMIBOLD, lf.lfItalic != 0, installed))
        return FALSE;
    FreeTypeFace ft;
    // The order matters: each test needs the one before it to have passed. A zero units_per_EM is
    // refused because it is the divisor for every coordinate below.
    if (FT_Init_FreeType(&ft.lib) || FT_New_Face(ft.lib, installed.path.c_str(), 0, &ft.face)
        || !FT_IS_SCALABLE(ft.face) || ft.face->units_per_EM == 0)
        return FALSE;
    FT_Select_Charmap(ft.face, FT_ENCODING_UNICODE);
    const double em = ft.face->units_per_EM;

    FT_Outline_Funcs funcs{};
    funcs.move_to = MoveTo;
    funcs.line_to = LineTo;
    funcs.conic_to = ConicTo;
    funcs.cubic_to = CubicTo;

    GLUtesselator* tess = format == WGL_FONT_POLYGONS ? gluNewTess() : nullptr;
    if (format == WGL_FONT_POLYGONS && !tess)
        return FALSE;
    if (tess) {
        using Fn = void (*)();
        gluTessCallback(tess, GLU_TESS_BEGIN, reinterpret_cast<Fn>(TessBegin));
        gluTessCallback(tess, GLU_TESS_VERTEX, reinterpret_cast<Fn>(TessVertex));
        gluTessCallback(tess, GLU_TESS_END, reinterpret_cast<Fn>(TessEnd));
        gluTessCallback(tess, GLU_TESS_COMBINE, reinterpret_cast<Fn>(TessCombine));
        // TrueType fills by winding: outer contours one way round, holes the other.
        gluTessProperty(tess, GLU_TESS_WINDING_RULE, GLU_TESS_WINDING_NONZERO);
        gluTessNormal(tess, 0, 0, 1);
    }

    BOOL ok = TRUE;
    for (DWORD i = 0; i < count; ++i) {
        const DWORD code = first + i;
        // Codes up to 255 are Windows-1252 bytes, which differ from Unicode in places: byte 0x80
        // is the euro sign, U+20AC. Higher codes are taken as Unicode directly.
        const char32_t cp = code <= 255 ? Cp1252ToCodePoint(static_cast<unsigned char>(code)) : static_cast<char32_t>(code);
        // A character the font lacks gives glyph 0, so the font's own missing-character glyph is
        // drawn and ok stays TRUE.
        const FT_UInt glyph = FT_Get_Char_Index(ft.face, cp);
        Flattener flat;
        flat.em = em;
        flat.tolerance = deviation > 0 ? deviation : 0.002;
        double advance = 0;
        GLYPHMETRICSFLOAT m{};
        // Unscaled loading gives font units, so no size has to be set and dividing by em is
        // enough: 1024 in an em of 2048 becomes 0.5.
        if (FT_Load_Glyph(ft.face, glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_BITMAP | FT_LOAD_NO_HINTING) == 0
            && ft.face->glyph->format == FT_GLYPH_FORMAT_OUTLINE) {
            FT_Outline* outline = &ft.face->glyph->outline;
            advance = ft.face->glyph->metrics.horiAdvance / em;
            // A space has no points: its box stays zero but it keeps its advance.
            if (outline->n_points > 0) {
                FT_BBox box;
                FT_Outline_Get_BBox(outline, &box);
                m.gmfBlackBoxX = static_cast<float>((box.xMax - box.xMin) / em);
                m.gmfBlackBoxY = static_cast<float>((box.yMax - box.yMin) / em);
                m.gmfptGlyphOrigin.x = static_cast<float>(box.xMin / em);
                // The origin is the box's top left corner, so y takes yMax, not yMin.
                m.gmfptGlyphOrigin.y = static_cast<float>(box.yMax / em);
                FT_Outline_Decompose(outline, &funcs, &flat);
            }
        } else {
            ok = FALSE;
        }
        m.gmfCellIncX = static_cast<float>(advance);
        m.gmfCellIncY = 0;
        if (metrics)
            metrics[i] = m;

        // The tessellator holds pointers into both until gluTessEndPolygon, so they are declared
        // outside the contour loop and are deques, whose elements stay put as more are added.
        std::deque<std::array<GLdouble, 3>> vertices, combined;
        g_combined = &combined;
        glNewList(listBase + i, GL_COMPILE);
        if (format == WGL_FONT_POLYGONS) {
            glNormal3f(0, 0, 1);
            gluTessBeginPolygon(tess, nullptr);
            for (const Contour& c : flat.contours) {
                if (c.size() < 3)
                    continue;
                gluTessBeginContour(tess);
                // The closing point repeats the first: leave it out.
                const std::size_t n = (c.front() == c.back()) ? c.size() - 1 : c.size();
                for (std::size_t k = 0; k < n; ++k) {
                    vertices.push_back({c[k][0], c[k][1], 0.0});
                    // The same address serves as the position and as the data handed back to
                    // TessVertex.
                    gluTessVertex(tess, vertices.back().data(), vertices.back().data());
                }
                gluTessEndContour(tess);
            }
            gluTessEndPolygon(tess);
        } else {
            for (const Contour& c : flat.contours) {
                glBegin(GL_LINE_LOOP);
                for (const auto& p : c)
                    glVertex2d(p[0], p[1]);
                glEnd();
            }
        }
        // Recorded in the list, so calling the lists of a string one after another places each
        // glyph after the last. The caller's matrix stays moved afterwards.
        glTranslated(advance, 0, 0);
        glEndList();
        g_combined = nullptr;
    }
    if (tess)
        gluDeleteTess(tess);
    return ok;
}

// Needs neither a device context nor OpenGL. The vertical measures in out are in font units, while
// advances, ink edges and contours are fractions of the em. On FALSE, out and outlines are left
// untouched.
BOOL GetFontDesignMetrics(const char* face, BOOL bold, BOOL italic, FONTDESIGNMETRICS* out,
                          std::vector<GLYPHCONTOURS>* outlines)
{
    if (!out)
        return FALSE;
    InstalledFont installed;
    if (!FindInstalledFont(face ? face : "", bold != 0, italic != 0, installed))
        return FALSE;
    FreeTypeFace ft;
    if (FT_Init_FreeType(&ft.lib) || FT_New_Face(ft.lib, installed.path.c_str(), 0, &ft.face)
        || !FT_IS_SCALABLE(ft.face) || ft.face->units_per_EM == 0)
        return FALSE;
    FT_Select_Charmap(ft.face, FT_ENCODING_UNICODE);
    const double em = ft.face->units_per_EM;
    out->emHeight = em;
    // The Windows cell metrics where the font has them, else the horizontal header's.
    const TT_OS2* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(ft.face, FT_SFNT_OS2));
    // FreeType marks an absent OS/2 table with version 0xFFFF.
    if (os2 && os2->version != 0xFFFF && (os2->usWinAscent || os2->usWinDescent)) {
        out->ascent = os2->usWinAscent;
        out->descent = os2->usWinDescent;
    } else {
        out->ascent = ft.face->ascender;
        // FreeType's descender is negative below the baseline; the sign is turned to match
        // usWinDescent, so -434 gives 434.
        out->descent = -ft.face->descender;
    }
    out->lineSpacing = ft.face->height;
    if (outlines)
        outlines->assign(256, GLYPHCONTOURS());
    FT_Outline_Funcs funcs{};
    funcs.move_to = MoveTo;
    funcs.line_to = LineTo;
    funcs.conic_to = ConicTo;
    funcs.cubic_to = CubicTo;
    for (int code = 0; code < 256; ++code) {
        out->advance[code] = 0;
        // Left greater than right means no ink. Spaces and glyphs that fail to load keep this
        // pair.
        out->inkLeft[code] = 1;
        out->inkRight[code] = 0;
        const char32_t cp = Cp1252ToCodePoint(static_cast<unsigned char>(code));
        const FT_UInt glyph = FT_Get_Char_Index(ft.face, cp);
        // A glyph that fails is skipped with advance 0 and does not change the result, unlike in
        // wglUseFontOutlines.
        if (FT_Load_Glyph(ft.face, glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_BITMAP | FT_LOAD_NO_HINTING) != 0
            || ft.face->glyph->format != FT_GLYPH_FORMAT_OUTLINE)
            continue;
        out->advance[code] = static_cast<float>(ft.face->glyph->metrics.horiAdvance / em);
        FT_Outline* outline = &ft.face->glyph->outline;
        if (outline->n_points > 0) {
            FT_BBox box;
            FT_Outline_Get_BBox(outline, &box);
            out->inkLeft[code] = static_cast<float>(box.xMin / em);
            out->inkRight[code] = static_cast<float>(box.xMax / em);
            if (outlines) {
                // Uses the default tolerance. The contours are copied as they come, with the
                // repeated closing point still in them.
                Flattener flat;
                flat.em = em;
                FT_Outline_Decompose(outline, &funcs, &flat);
                GLYPHCONTOURS& g = (*outlines)[static_cast<size_t>(code)];
                for (const Contour& c : flat.contours) {
                    g.emplace_back();
                    for (const auto& p : c)
                        g.back().push_back({static_cast<float>(p[0]), static_cast<float>(p[1])});
                }
            }
        }
    }
    return TRUE;
}
