// One line of engraving text from the outlines of a system font: each character's outline
// (lines and quadratic pieces) as segments and degree-2 splines, scaled, laid out on a line,
// an inclined line or an arc, with the spacing, kerning, alignment and the two bars.
#pragma once

#include "base/wintypes.h"
#include "gl/wgl.h"

class CGrElemTree;
class CMatrix44;
class CString;
class CVector;

// The font of a text: its description, its outline metrics and kerning (font units of the
// description as created: the engraving creates it at a character height of 96).
class CGlyphFont {
public:
    void Reset();
    // The font of the description; without it the outline queries fail.
    void Create(const LOGFONT& description);
    void Free();
    bool IsCreated() const { return m_Created; }
    const OUTLINEFONTMETRICS& Metrics() const { return m_Metrics; }
    const LOGFONT& Description() const { return m_Font; }

private:
    LOGFONT m_Font{};
    OUTLINEFONTMETRICS m_Metrics{};
    bool m_Created = false;
};

// Layout flags: bits 0-1 the mode (0 line, 1 on an arc clockwise, 2 on an arc counter-clockwise,
// 3 inclined), 4 centred, 8 right-aligned, 16 strikeout, 32 underline.
enum {
    TEXT_LINE = 0,
    TEXT_ON_ARC = 1,
    TEXT_IN_ARC = 2,
    TEXT_INCLINED = 3,
    TEXT_CENTRE = 4,
    TEXT_RIGHT = 8,
    TEXT_STRIKEOUT = 16,
    TEXT_UNDERLINE = 32,
};

// The advance of c in font units, the kerning with next included; -1 without the glyph.
double GlyphAdvance(CGlyphFont& font, unsigned char c, unsigned char next);
// The outline of c appended to glyphs, scaled by the matrix and moved by the pen; the ink's
// left edge (relative to the pen) and width. 0 done (also for an empty outline), 1 outline not
// readable; the contours ordered when asked.
int GlyphToElements(CGlyphFont& font, unsigned char c, CGrElemTree* glyphs, double* left, double* width, bool order,
                    const CVector& pen, const CMatrix44& scale);
// One bar (strikeout or underline) of the line, from the font's position and size.
void AddTextBar(CGrElemTree* out, int flags, const CVector& p, double startAngle, double total, double radius,
                double scaleY, double position, double size);
// One line into out; the line's total advance; the count of characters converted before the
// first that failed.
int TextToOutlines(CGlyphFont& font, CGrElemTree* out, const char* text, const CString& spacing, double* total,
                   int flags, bool order, const CVector& p, const CVector& offset, double startAngle, double scaleX,
                   double scaleY, double radiusOrAngle);
