// One line of outline text on Liberation Sans: alignment, the arc layout, bars of an empty line
// and the spacing rules, against the font's own advances and ink.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "base/CString.h"
#include "geometry/Geometrie.h"
#include "geometry/GrElemTree.h"
#include "geometry/IntersectArray.h"
#include "geometry/Matrix44.h"
#include "geometry/Segment_type.h"
#include "shapes/TextOutlines.h"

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
