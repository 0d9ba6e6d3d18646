// The line-style table: merging of styles, pens and OpenGL stipples for attributes.
#include <gtest/gtest.h>

#include "geometry/LayerColors.h"
#include "geometry/PenAndLStyles.h"
#include "geometry/Attributes.h"
#include "gl/OffscreenGL.h"
#include "gl/wgl.h"
#include "ui/DC.h"
#include "ui/GdiObjects.h"

TEST(PenAndLStyles, StylesWithTheSamePatternAreMerged)
{
    CPenAndLStyles t;
    const unsigned dash[2] = {4, 2};
    EXPECT_EQ(t.AddStyle("Forts", "______", nullptr, 0, -1), 0);
    EXPECT_EQ(t.AddStyle("Tirets", "_ _ _", dash, 2, -1), 1);
    EXPECT_EQ(t.AddStyle("Autre", "- - -", dash, 2, -1), 1);
    EXPECT_EQ(t.AddStyle("Plein", "____", nullptr, 0, 5), 0);
    EXPECT_EQ(t.GetCount(), 2);
    EXPECT_EQ(t.GetStyleMapEntry(1), 1);
    EXPECT_EQ(t.GetStyleMapEntry(2), 1);
    EXPECT_EQ(t.GetStyleMapEntry(4), -1);
    EXPECT_EQ(t.GetStyleMapEntry(5), 0);
    EXPECT_EQ(t.GetStyleMapEntry(6), -1);
    CString name, def;
    EXPECT_FALSE(t.GetStyle(-1, name, def));
    EXPECT_EQ(name, CString("Forts"));
    EXPECT_TRUE(t.GetStyle(2, name, def));
    EXPECT_EQ(t.FindStyleByText("Tirets _ _ _"), 1);
    EXPECT_EQ(t.FindStyleByText("Tirets"), -1);
    t.RemoveAll();
    EXPECT_EQ(t.GetCount(), 0);
    EXPECT_EQ(t.GetStyleMapEntry(0), -1);
}

TEST(PenAndLStyles, GlStippleFromThePattern)
{
    CPenAndLStyles t;
    struct Case {
        unsigned pattern[3];
        int length;
        unsigned stipple;
    } cases[] = {
        {{4, 2, 0}, 2, 0x0FF0},  // 8 on, 4 off, twice in 24 characters
        {{9, 1, 0}, 2, 0xFFFC},  // a dash of 9 counts as 17 characters: 17 + 2, once
        {{9, 9, 0}, 2, 0xFF00},  // 34 characters: longer than 32, scaled to 16
        {{8, 8, 0}, 2, 0xFF00},  // 16 ones then 16 zeros: the low 16 bits would be the gap
        {{2, 2, 0}, 2, 0xF0F0},  // 4 on, 4 off, eight times
        {{0, 0, 0}, 2, 0xFFFF},  // an empty period: solid
        {{16, 3, 3}, 3, 0xF03F}, // 17 + 6 + 6 = 29 characters: the low 16 bits of them
    };
    for (const Case& c : cases) {
        const int n = t.AddStyle("s", "d", c.pattern, c.length, -1);
        EXPECT_EQ(t.GetGlStipple(n), c.stipple) << c.pattern[0] << "," << c.pattern[1];
    }
    // A dashed line is never drawn as nothing: long dash-dot periods (a DXF CENTER line) keep
    // dashes and gaps in their 16 bits.
    for (unsigned a = 1; a <= 40; ++a)
        for (unsigned b = 1; b <= 40; b += 3) {
            const unsigned four[4] = {a, b, (a + 1) / 2, b};
            const unsigned bits = t.GetGlStipple(t.AddStyle("p", "d", four, 4, -1));
            EXPECT_NE(bits & 0xFFFF, 0u) << a << "," << b;
            EXPECT_NE(bits & 0xFFFF, 0xFFFFu) << a << "," << b;
        }
}

TEST(PenAndLStyles, PenColourFromTheAttributes)
{
    CDC dc;
    ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
    CBitmap bmp;
    ASSERT_TRUE(bmp.CreateCompatibleBitmap(&dc, 20, 20));
    CBitmap* oldBmp = dc.SelectObject(&bmp);
    CPen start(PS_SOLID, 1, RGB(1, 2, 3));
    dc.SelectObject(&start);
    CPenAndLStyles t;
    CAttributes none;
    // No own attributes and no automatic colour: nothing selected.
    EXPECT_EQ(t.SelectPen(none, &dc, -1), nullptr);
    EXPECT_EQ(dc.GetCurrentPen(), &start);
    // The automatic colour becomes the current colour.
    EXPECT_EQ(t.SelectPen(none, &dc, static_cast<int>(RGB(9, 8, 7))), &start);
    EXPECT_EQ(t.GetCurrentColor(), RGB(9, 8, 7));
    LOGPEN lp;
    dc.GetCurrentPen()->GetLogPen(&lp);
    EXPECT_EQ(lp.lopnColor, RGB(9, 8, 7));
    // Colour 0 (black) draws in the current colour.
    CAttributes black;
    black.SetColor(0);
    t.SelectPen(black, &dc, -1);
    dc.GetCurrentPen()->GetLogPen(&lp);
    EXPECT_EQ(lp.lopnColor, RGB(9, 8, 7));
    // An unset colour on a layer takes the layer's colour.
    CAttributes layered;
    layered.SetLayer(3);
    SetLayerColorLookup([](int layer, COLORREF& c) {
        c = RGB(50, 60, 70);
        return layer == 3;
    });
    t.SelectPen(layered, &dc, -1);
    SetLayerColorLookup(nullptr);
    dc.GetCurrentPen()->GetLogPen(&lp);
    EXPECT_EQ(lp.lopnColor, RGB(50, 60, 70));
    EXPECT_EQ(GetLayerColor(3), GetGeometryLayerColor());
    dc.SelectObject(&start);
    dc.SelectObject(oldBmp);
}

TEST(PenAndLStyles, GlStyleSetsColourAndStipple)
{
    COffscreenGL gl;
    if (!gl.Create(8, 8) || !gl.MakeCurrent())
        GTEST_FAIL() << "no OSMesa context";
    CPenAndLStyles t;
    const unsigned dash[2] = {4, 2};
    t.AddStyle("Forts", "____", nullptr, 0, -1);
    t.AddStyle("Tirets", "_ _", dash, 2, -1);
    CAttributes a;
    a.SetColor(RGB(10, 20, 30));
    a.SetLineStyle(1);
    t.ApplyGlStyle(a, -1);
    GLint pattern = 0;
    glGetIntegerv(GL_LINE_STIPPLE_PATTERN, &pattern);
    EXPECT_EQ(pattern, 0x0FF0);
    EXPECT_TRUE(glIsEnabled(GL_LINE_STIPPLE));
    GLfloat c[4];
    glGetFloatv(GL_CURRENT_COLOR, c);
    EXPECT_NEAR(c[0] * 255, 10, 0.5);
    EXPECT_NEAR(c[2] * 255, 30, 0.5);
    a.SetLineStyle(0);
    t.ApplyGlStyle(a, -1);
    EXPECT_FALSE(glIsEnabled(GL_LINE_STIPPLE));
    gl.DoneCurrent();
}
