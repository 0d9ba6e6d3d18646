// One line of outline text on Liberation Sans: alignment, the arc layout, bars of an empty line
// and the spacing rules, against the font's own advances and ink.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "base/CString.h"
#include "geometry/Geometrie.h"
#include "geometry/GrElemTree.h"
#include "geometry/IntersectArray.h"
#include "geometry/Matrix44.h"
#include "geometry/Segment_type.h"
#include "shapes/TextOutlines.h"
#include "gl/wgl.h"
#include "ui/FontTable.h"

namespace {

struct Font {
    CGlyphFont font;
    Font()
    {
        LOGFONT lf{};
        std::snprintf(lf.lfFaceName, sizeof lf.lfFaceName, "%s", "Liberation Sans");
        lf.lfHeight = -96;
        lf.lfWeight = 400;
        font.Reset();
        font.Create(lf);
    }
    ~Font() { font.Free(); }
};

void Box(CGrElemTree& t, CVector* lo, CVector* hi)
{
    *lo = CVector(1e9, 1e9, 1e9);
    *hi = CVector(-1e9, -1e9, -1e9);
    for (POSITION pos = t.GetHeadPosition(); pos;) {
        CVector a, b;
        static_cast<CGeometrie*>(t.GetNext(pos))->GetBoundingBox(&a, &b);
        lo->Set(std::fmin(lo->x, a.x), std::fmin(lo->y, a.y), 0);
        hi->Set(std::fmax(hi->x, b.x), std::fmax(hi->y, b.y), 0);
    }
}

struct Scope {
    Scope() { AllocIntersections(); }
    ~Scope() { FreeIntersections(); }
};

}  // namespace

TEST(TextOutlines, SpacingAlignmentArcAndBars)
{
    Scope scope;
    Font f;
    ASSERT_TRUE(f.font.IsCreated()) << "Liberation Sans is not installed";
    const CVector P(100, 50, 0), O(0, 0, 0);
    // Percentage spacing: the step is the advance (kerning included) times the scale; the
    // glyphs stay where their outlines put them.
    {
        CGrElemTree out;
        double total = 0;
        EXPECT_EQ(TextToOutlines(f.font, &out, "AV", "100%", &total, TEXT_LINE, false, P, O, 0, 0.1, 0.1, 0), 2);
        const double expected = (GlyphAdvance(f.font, 'A', 'V') + GlyphAdvance(f.font, 'V', 0)) * 0.1;
        EXPECT_NEAR(total, expected, 1e-9);
        EXPECT_FALSE(out.IsEmpty());
        DeleteElems(&out);
    }
    // Absolute spacing 0: the ink of each letter starts at the pen, so the line starts at P and
    // is as long as its inks; centred it lies half its length to the left of P.
    {
        CGrElemTree out, centred;
        double total = 0, total2 = 0;
        TextToOutlines(f.font, &out, "HI", "0", &total, TEXT_LINE, false, P, O, 0, 0.1, 0.1, 0);
        TextToOutlines(f.font, &centred, "HI", "0", &total2, TEXT_LINE | TEXT_CENTRE, false, P, O, 0, 0.1, 0.1, 0);
        CVector lo, hi, clo, chi;
        Box(out, &lo, &hi);
        Box(centred, &clo, &chi);
        EXPECT_NEAR(lo.x, 100.0, 1e-6);
        EXPECT_NEAR(hi.x, 100.0 + total, 1e-6);
        EXPECT_NEAR(clo.x, 100.0 - total / 2, 1e-6);
        DeleteElems(&out);
        DeleteElems(&centred);
    }
    // On an arc of radius 30 from pi/2: the first glyph's foot near P + (0, 30); a line offset
    // of -10 gives radius 20 on the arc, 40 inside it.
    {
        CGrElemTree out;
        double total = 0;
        TextToOutlines(f.font, &out, "I", "100%", &total, TEXT_ON_ARC, false, P, O, M_PI / 2, 0.1, 0.1, 30);
        CVector lo, hi;
        Box(out, &lo, &hi);
        EXPECT_NEAR(lo.y, 80.0, 0.5);
        EXPECT_GT(hi.y, 85.0);
        DeleteElems(&out);
        for (int mode : {TEXT_ON_ARC, TEXT_IN_ARC}) {
            CGrElemTree bar;
            double t = 0;
            TextToOutlines(f.font, &bar, "", "100%", &t, mode | TEXT_UNDERLINE, false, P, CVector(0, -10, 0), M_PI / 2,
                           0.1, 0.1, 30);
            EXPECT_EQ(t, 0.0);
            DeleteElems(&bar);
        }
    }
    // An empty straight line with a bar: only the bar's two sides, both at X 0.
    {
        CGrElemTree out;
        double total = -1;
        TextToOutlines(f.font, &out, "", "100%", &total, TEXT_LINE | TEXT_STRIKEOUT, false, CVector(0, 0, 0), O, 0, 0.1,
                       0.1, 0);
        EXPECT_EQ(total, 0.0);
        ASSERT_EQ(out.GetCount(), 2);
        for (POSITION pos = out.GetHeadPosition(); pos;) {
            auto* s = dynamic_cast<CSegment_type*>(out.GetNext(pos));
            ASSERT_NE(s, nullptr);
            EXPECT_EQ(s->GetStart().x, 0.0);
            EXPECT_EQ(s->GetEnd().x, 0.0);
        }
        DeleteElems(&out);
    }
    // A radius of 0 on an arc: nothing.
    {
        CGrElemTree out;
        double total = 0;
        EXPECT_EQ(TextToOutlines(f.font, &out, "I", "100%", &total, TEXT_ON_ARC, false, P, O, 0, 0.1, 0.1, 0), 0);
        EXPECT_TRUE(out.IsEmpty());
    }
}

// The box of a glyph's outline sampled densely from its curves: lines, quadratic curves (the
// on-curve points between two controls implied) and cubic ones.
void SampledBox(const GLYPHNATIVEOUTLINE& g, CVector* lo, CVector* hi)
{
    *lo = CVector(1e9, 1e9, 0);
    *hi = CVector(-1e9, -1e9, 0);
    auto take = [&](double x, double y) {
        lo->Set(std::fmin(lo->x, x), std::fmin(lo->y, y), 0);
        hi->Set(std::fmax(hi->x, x), std::fmax(hi->y, y), 0);
    };
    for (const GLYPHNATIVEOUTLINE::Contour& c : g.contours) {
        double x = c.start.x, y = c.start.y;
        take(x, y);
        for (const GLYPHNATIVEOUTLINE::Curve& k : c.curves) {
            const std::vector<POINTFLOAT>& q = k.points;
            if (k.kind == GLYPH_PRIM_LINE) {
                for (const POINTFLOAT& p : q)
                    take(x = p.x, y = p.y);
            } else if (k.kind == GLYPH_PRIM_QSPLINE) {
                for (size_t i = 0; i + 1 < q.size(); ++i) {
                    const bool last = i + 2 == q.size();
                    const double ex = last ? q[i + 1].x : (q[i].x + q[i + 1].x) / 2;
                    const double ey = last ? q[i + 1].y : (q[i].y + q[i + 1].y) / 2;
                    for (int n = 1; n <= 64; ++n) {
                        const double t = n / 64.0, u = 1 - t;
                        take(u * u * x + 2 * u * t * q[i].x + t * t * ex, u * u * y + 2 * u * t * q[i].y + t * t * ey);
                    }
                    x = ex;
                    y = ey;
                }
            } else if (k.kind == GLYPH_PRIM_CSPLINE) {
                for (size_t i = 0; i + 2 < q.size(); i += 3) {
                    for (int n = 1; n <= 64; ++n) {
                        const double t = n / 64.0, u = 1 - t;
                        take(u * u * u * x + 3 * u * u * t * q[i].x + 3 * u * t * t * q[i + 1].x + t * t * t * q[i + 2].x,
                             u * u * u * y + 3 * u * u * t * q[i].y + 3 * u * t * t * q[i + 1].y + t * t * t * q[i + 2].y);
                    }
                    x = q[i + 2].x;
                    y = q[i + 2].y;
                }
            }
        }
    }
}

// Every letter's outline, on a TrueType font (quadratic curves) and on a PostScript one
// (cubic curves, C059), spans the box of the glyph's curves sampled densely: the cubic curves
// were left out, and the letters drawn as the chords between their other points.
TEST(TextOutlines, LettersSpanTheirGlyphsBoxInTrueTypeAndPostScriptFonts)
{
    Scope scope;
    for (const char* face : {"Liberation Sans", "C059"}) {
        SCOPED_TRACE(face);
        InstalledFont installed;
        if (!FindInstalledFont(face, false, false, installed) || installed.family != face)
            GTEST_SKIP() << face << " is not installed";
        LOGFONT lf{};
        std::snprintf(lf.lfFaceName, sizeof lf.lfFaceName, "%s", face);
        lf.lfHeight = -96;
        lf.lfWeight = 400;
        CGlyphFont font;
        font.Reset();
        font.Create(lf);
        ASSERT_TRUE(font.IsCreated());
        for (const char* letters : {"ABCDEFGHIJKLMNOPQRSTUVWXYZ", "abcdefghijklmnopqrstuvwxyz", "0123456789&@"}) {
            for (const char* c = letters; *c; ++c) {
                SCOPED_TRACE(std::string(1, *c));
                GLYPHNATIVEOUTLINE native;
                ASSERT_TRUE(GetGlyphNativeOutline(lf, static_cast<unsigned char>(*c), &native));
                CVector rlo, rhi;
                SampledBox(native, &rlo, &rhi);
                CGrElemTree out;
                double left = 0, width = 0;
                ASSERT_EQ(GlyphToElements(font, static_cast<unsigned char>(*c), &out, &left, &width, false,
                                          CVector(0, 0, 0), CMatrix44()), 0);
                ASSERT_FALSE(out.IsEmpty());
                CVector lo, hi;
                Box(out, &lo, &hi);
                const double tol = 0.005 * 96;
                EXPECT_NEAR(lo.x, rlo.x, tol);
                EXPECT_NEAR(hi.x, rhi.x, tol);
                EXPECT_NEAR(lo.y, rlo.y, tol);
                EXPECT_NEAR(hi.y, rhi.y, tol);
                DeleteElems(&out);
            }
        }
        font.Free();
    }
}
