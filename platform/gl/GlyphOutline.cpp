// Native (quadratic) glyph outlines, outline text metrics and kerning pairs of a font
// description, from its TrueType font (FreeType), for text engraving.
#include "gl/wgl.h"
#include "base/CString.h"
#include "ui/FontTable.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H

#include <cmath>
#include <cstdlib>

namespace glyphnative {

// Holds the FreeType library and one face for the length of a call: each of the three functions
// after the namespace builds its own on the stack, opens it and lets the destructor release it. A
// copy would release the same handles twice, so pass it by reference.
struct NativeFace {
    FT_Library lib = nullptr;
    FT_Face face = nullptr;
    double scale = 1.0;  // font units to logical units
    ~NativeFace()
    {
        // The face goes first, because closing the library also destroys its faces and would leave
        // this handle dangling. The null checks cover an Open that stopped halfway.
        if (face)
            FT_Done_Face(face);
        if (lib)
            FT_Done_FreeType(lib);
    }
    // The font of the description; its character height (lfHeight < 0) or cell height
    // (lfHeight > 0) in logical units.
    bool Open(const LOGFONT& lf)
    {
        char name[LF_FACESIZE];
        std::snprintf(name, sizeof name, "%s", lf.lfFaceName);
        InstalledFont installed;
        if (!FindInstalledFont(name, lf.lfWeight >= FW_SEMIBOLD, lf.lfItalic != 0, installed))
            return false;
        // FreeType returns nonzero on failure, so the chain stops at the first call that fails and
        // the destructor frees what was made. The em size is tested because it is a divisor below.
        if (FT_Init_FreeType(&lib) || FT_New_Face(lib, installed.path.c_str(), 0, &face) || !FT_IS_SCALABLE(face) ||
            face->units_per_EM == 0)
            return false;
        FT_Select_Charmap(face, FT_ENCODING_UNICODE);
        // A height of 0 becomes 16 and, not being positive, counts as a character height on the
        // next line.
        const double height = lf.lfHeight == 0 ? 16.0 : std::abs(static_cast<double>(lf.lfHeight));
        // With 2048 units per em and lfHeight -96 the scale is 96 / 2048 = 0.046875. With lfHeight
        // +96 and an ascent plus descent of 2288 units it is 96 / 2288, about 0.042.
        scale = lf.lfHeight > 0 ? height / (Ascent() + Descent()) : height / face->units_per_EM;
        return true;
    }
    const TT_OS2* Os2() const
    {
        const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
        // Version 0xFFFF is how FreeType marks a font without an OS/2 table, so callers need only
        // a null check. The table belongs to the face and must not be used after it is closed.
        return os2 && os2->version != 0xFFFF ? os2 : nullptr;
    }
    double Ascent() const
    {
        const TT_OS2* os2 = Os2();
        return os2 && (os2->usWinAscent || os2->usWinDescent) ? os2->usWinAscent : face->ascender;
    }
    double Descent() const
    {
        const TT_OS2* os2 = Os2();
        // Both sources end up positive downwards: usWinDescent already is, while the face's
        // descender is normally negative. The condition matches the one in Ascent, so the two
        // values come from the same table.
        return os2 && (os2->usWinAscent || os2->usWinDescent) ? os2->usWinDescent : -face->descender;
    }
    FT_UInt Glyph(unsigned char code) const { return FT_Get_Char_Index(face, Cp1252ToCodePoint(code)); }
};

// Reaches the four callbacks below through FreeType's untyped user pointer; it must outlive the
// decomposition.
struct Collector {
    GLYPHNATIVEOUTLINE* out;
    double scale;
    POINTFLOAT P(const FT_Vector* v) const
    {
        return POINTFLOAT{static_cast<float>(v->x * scale), static_cast<float>(v->y * scale)};
    }
};

int NativeMoveTo(const FT_Vector* to, void* user)
{
    auto* c = static_cast<Collector*>(user);
    // FreeType opens every contour with a move, so the other callbacks can rely on back() being
    // there. Returning 0 lets the decomposition go on; any other value would stop it.
    c->out->contours.emplace_back();
    c->out->contours.back().start = c->P(to);
    return 0;
}

int NativeLineTo(const FT_Vector* to, void* user)
{
    auto* c = static_cast<Collector*>(user);
    c->out->contours.back().curves.push_back({GLYPH_PRIM_LINE, {c->P(to)}});
    return 0;
}

int NativeConicTo(const FT_Vector* control, const FT_Vector* to, void* user)
{
    auto* c = static_cast<Collector*>(user);
    // The curve's start is not stored: it is the end of the previous curve, or the contour's
    // start. FreeType supplies the implied points between neighbouring control points, so one
    // control point per curve is enough.
    c->out->contours.back().curves.push_back({GLYPH_PRIM_QSPLINE, {c->P(control), c->P(to)}});
    return 0;
}

int NativeCubicTo(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user)
{
    auto* c = static_cast<Collector*>(user);
    c->out->contours.back().curves.push_back({GLYPH_PRIM_CSPLINE, {c->P(c1), c->P(c2), c->P(to)}});
    return 0;
}

}  // namespace glyphnative

using namespace glyphnative;

BOOL GetOutlineFontMetrics(const LOGFONT& lf, OUTLINEFONTMETRICS* out)
{
    NativeFace f;
    if (!out || !f.Open(lf))
        return FALSE;
    const double s = f.scale;
    const TT_OS2* os2 = f.Os2();
    const TT_HoriHeader* hhea = static_cast<const TT_HoriHeader*>(FT_Get_Sfnt_Table(f.face, FT_SFNT_HHEA));
    out->cellHeight = (f.Ascent() + f.Descent()) * s;
    const double lineGap = hhea ? hhea->Line_Gap : 0.0;
    // For hhea values 1854, -434 and gap 67 over a cell of 2288 units this is 2355 - 2288 = 67
    // units, then scaled. Without the table the difference is not positive and the result is 0.
    out->externalLeading = std::fmax(0.0, (hhea ? hhea->Ascender - hhea->Descender + lineGap : 0.0) -
                                              (f.Ascent() + f.Descent())) * s;
    // Where the OS/2 table is absent, this value and those below fall back to fractions of the em
    // or to the face's underline thickness.
    out->subscriptSizeY = (os2 ? os2->ySubscriptYSize : f.face->units_per_EM * 0.6) * s;
    out->subscriptOffsetY = (os2 ? os2->ySubscriptYOffset : f.face->units_per_EM * 0.1) * s;
    out->superscriptSizeY = (os2 ? os2->ySuperscriptYSize : f.face->units_per_EM * 0.6) * s;
    out->superscriptOffsetY = (os2 ? os2->ySuperscriptYOffset : f.face->units_per_EM * 0.4) * s;
    out->strikeoutSize = (os2 ? os2->yStrikeoutSize : f.face->underline_thickness) * s;
    out->strikeoutPosition = (os2 ? os2->yStrikeoutPosition : f.face->units_per_EM * 0.25) * s;
    out->underscoreSize = f.face->underline_thickness * s;
    out->underscorePosition = f.face->underline_position * s;
    return TRUE;
}

BOOL GetGlyphNativeOutline(const LOGFONT& lf, unsigned char code, GLYPHNATIVEOUTLINE* out)
{
    NativeFace f;
    if (!out || !f.Open(lf))
        return FALSE;
    // Cleared before the glyph is loaded, so a failure from here on leaves no contours of an
    // earlier glyph.
    out->contours.clear();
    // Loaded unscaled, so points and advance arrive in font units and the scale is applied just
    // once, here and in Collector.
    if (FT_Load_Glyph(f.face, f.Glyph(code), FT_LOAD_NO_SCALE | FT_LOAD_NO_BITMAP | FT_LOAD_NO_HINTING) != 0 ||
        f.face->glyph->format != FT_GLYPH_FORMAT_OUTLINE)
        return FALSE;
    out->advance = f.face->glyph->metrics.horiAdvance * f.scale;
    // Zero initialisation also sets the shift and delta fields to 0, so the coordinates come
    // through unchanged.
    FT_Outline_Funcs funcs{};
    funcs.move_to = NativeMoveTo;
    funcs.line_to = NativeLineTo;
    funcs.conic_to = NativeConicTo;
    funcs.cubic_to = NativeCubicTo;
    Collector c{out, f.scale};
    return FT_Outline_Decompose(&f.face->glyph->outline, &funcs, &c) == 0 ? TRUE : FALSE;
}

// Returns 0.0 both for a pair without kerning and for a failure, so the caller cannot tell them
// apart. A negative result moves the second glyph closer: -152 units at a scale of 0.046875 give
// -7.125.
double GetOutlineKerning(const LOGFONT& lf, unsigned char first, unsigned char second)
{
    NativeFace f;
    if (!f.Open(lf) || !FT_HAS_KERNING(f.face))
        return 0.0;
    FT_Vector k{0, 0};
    if (FT_Get_Kerning(f.face, f.Glyph(first), f.Glyph(second), FT_KERNING_UNSCALED, &k) != 0)
        return 0.0;
    return k.x * f.scale;
}
