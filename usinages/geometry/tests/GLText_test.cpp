#include <gtest/gtest.h>

#include <GL/gl.h>

#include <memory>

#include "geometry/AnnotationSettings.h"
#include "geometry/Dimension_type.h"
#include "geometry/GLText.h"
#include "geometry/Point_type.h"
#include "geometry/Text_type.h"
#include "gl/OffscreenGL.h"
#include "gl/wgl.h"

namespace {

constexpr int kSize = 200;

// A 200 x 200 view showing the model square [0, units) with pixel centres on whole
// multiples of units / 200.
class GLView : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(gl.Create(kSize, kSize)) << "OSMesa is not available";
        ASSERT_TRUE(gl.MakeCurrent());
    }
    void TearDown() override
    {
        ReleaseGLFont();
        gl.DoneCurrent();
    }
    void Look(double units)
    {
        const double half = units / kSize / 2;
        glViewport(0, 0, kSize, kSize);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(-half, units - half, -half, units - half, -10, 10);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glColor3f(1, 1, 1);
        scale = kSize / units;
    }
    // Lit pixels in the model rectangle [x0, x1] x [y0, y1].
    int Lit(double x0, double y0, double x1, double y1)
    {
        const std::vector<unsigned char> px = gl.ReadPixels();
        int n = 0;
        for (int py = static_cast<int>(y0 * scale); py <= static_cast<int>(y1 * scale); ++py)
            for (int pxx = static_cast<int>(x0 * scale); pxx <= static_cast<int>(x1 * scale); ++pxx) {
                if (pxx < 0 || py < 0 || pxx >= kSize || py >= kSize)
                    continue;
                const size_t i = (static_cast<size_t>(kSize - 1 - py) * kSize + pxx) * 4;
                if (px[i] > 64)
                    ++n;
            }
        return n;
    }
    COffscreenGL gl;
    double scale = 1;
};

std::unique_ptr<CDimension_type> Horizontal(double x1, double x2, double y, CVector t)
{
    CPoint_type a(x1, y, 0), b(x2, y, 0);
    auto d = std::make_unique<CDimension_type>(&a, &b, CVector(x1, y, 0), CVector(x2, y, 0), t);
    d->Compute(t, true);
    return d;
}

} // namespace

TEST_F(GLView, DimensionTextUnderSixPixelsShowsOnlyItsBox)
{
    ASSERT_EQ(GetAnnotationSettings().textHeight, 5.0);
    // One pixel per millimetre: a 5 mm text is 5 pixels high.
    Look(200);
    auto d = Horizontal(50, 150, 50, CVector(100, 100, 0));
    ASSERT_EQ(d->GetDisplayText(), CString("100,00"));
    ASSERT_EQ(d->GetTextJustification(), 1);
    d->DrawGL(nullptr, 0);
    glFinish();
    // The box: its top edge 5 mm above the text position, nothing inside it.
    EXPECT_GE(Lit(95, 105, 105, 105), 10);
    EXPECT_EQ(Lit(92, 101.5, 108, 103.5), 0);
    EXPECT_TRUE(IsGLFontBuilt());

    // Four pixels per millimetre: 20 pixels high, the glyphs fill the inside.
    Look(50);
    auto e = Horizontal(10, 40, 10, CVector(25, 25, 0));
    e->DrawGL(nullptr, 0);
    glFinish();
    EXPECT_GT(Lit(18, 26, 32, 29), 40);
}

TEST_F(GLView, TextElementHangsBelowItsPositionAndFirstFontWins)
{
    Look(50);
    InitGLFont("Arial");
    const unsigned int base = GetGLFontBase();
    InitGLFont("Courier New");
    EXPECT_EQ(GetGLFontBase(), base);

    CText_type t;
    t.SetText("HH\r\nHH");
    t.SetHeight(5);
    t.SetPosition(CVector(10, 40, 0));
    t.DrawGL(nullptr, 0);
    glFinish();
    // First line in the 5 mm below the position, second one line step lower; nothing above.
    EXPECT_GT(Lit(10, 35.5, 16, 39.5), 40);
    EXPECT_GT(Lit(10, 30, 16, 33.5), 40);
    EXPECT_EQ(Lit(5, 41, 25, 49), 0);
    EXPECT_EQ(Lit(0, 0, 9.5, 49), 0);
}

TEST_F(GLView, TextUnderEditShowsItsFrameInGreyAtWidthSix)
{
    Look(50);
    CText_type t;
    t.SetText("HH");
    t.SetHeight(5);
    t.SetPosition(CVector(10, 40, 0));
    t.GetAttributes().SetDisplayRole(21);
    t.DrawGL(nullptr, 5);
    glFinish();
    // The top edge of the frame, 6 pixels wide, grey; the glyphs below it.
    int grey = 0;
    for (int y = 155; y <= 165; ++y)
        for (int x = 45; x <= 55; ++x) {
            const COLORREF c = gl.GetPixel(x, kSize - 1 - y);
            grey += c == RGB(127, 127, 127);
        }
    EXPECT_GE(grey, 5 * 11);
    EXPECT_LE(grey, 7 * 11);
    EXPECT_GT(Lit(10.5, 36, 16, 39), 40);
    GLfloat width = 0;
    glGetFloatv(GL_LINE_WIDTH, &width);
    EXPECT_EQ(width, 1.0f);

    // Without the role and without the frame style no frame is drawn.
    Look(50);
    t.GetAttributes().SetDisplayRole(0);
    t.DrawGL(nullptr, 5);
    glFinish();
    EXPECT_EQ(Lit(5, 40.5, 25, 49), 0);
}
