// A hole machining drawn on an off-screen OpenGL context: its hole shapes at the placed holes.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <filesystem>
#include <string>

#include "drilling_turning/holes/tests/HoleFixture.h"
#include "geometry/ActiveDocument.h"
#include "geometry/DocDrawState.h"
#include "geometry/ElemDraw.h"
#include "geometry/GraphicViewState.h"
#include "gl/OffscreenGL.h"
#include "ui/UiTest.h"

namespace {

constexpr int kSize = 240;

class HoleShapesGL : public HoleFixture {
protected:
    void SetUp() override
    {
        HoleFixture::SetUp();
        ASSERT_TRUE(gl.Create(kSize, kSize) && gl.MakeCurrent()) << "no OSMesa context";
        InitGLState();
        glDisable(GL_TEXTURE_2D);
        glViewport(0, 0, kSize, kSize);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(-60, 60, -60, 60, -1000, 1000);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glClearColor(1, 1, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        drawState.MakeDisplayPens();
        graphic.SetPixelSize(0.5);
        drawState.SetGraphicView(&graphic);
        SetCurrentUsinagesDoc(&drawState);
        SetDisplayMode(DISPLAY_OPENGL);
    }
    void TearDown() override
    {
        SetDisplayMode(DISPLAY_GDI);
        SetCurrentUsinagesDoc(nullptr);
        if (gl.IsCurrent())
            gl.DoneCurrent();
        HoleFixture::TearDown();
    }
    // Non-white pixels within r pixels of the model point (x, y) seen from above.
    int InkNear(double x, double y, int r)
    {
        const int px = static_cast<int>((x + 60) / 120 * kSize), py = static_cast<int>((60 - y) / 120 * kSize);
        int n = 0;
        for (int j = py - r; j <= py + r; ++j)
            for (int i = px - r; i <= px + r; ++i)
                if (i >= 0 && j >= 0 && i < kSize && j < kSize && gl.GetPixel(i, j) != RGB(255, 255, 255))
                    ++n;
        return n;
    }

    COffscreenGL gl;
    CDocDrawState drawState;
    CGraphicViewState graphic;
};

TEST_F(HoleShapesGL, ShapesStandAtThePlacedHoles)
{
    record->SetReferences(0, -100, -50, 0, 0);  // the holes at (+-30, +-30)
    for (double x : {70.0, 130.0})
        for (double y : {20.0, 80.0})
            Hole(x, y, 0);
    tool->diameter.SetValue(16);
    Phase("20");
    CPercages* m = Machine();
    ASSERT_FALSE(m->HoleShapes->IsEmpty());
    CMatrix44 view;
    m->Draw(&drawState, nullptr, &view, 0);
    for (double x : {-30.0, 30.0})
        for (double y : {-30.0, 30.0}) {
            // The top circle of radius 8 mm (16 pixels): ink on it, none far from the holes.
            EXPECT_GT(InkNear(x + 8, y, 2), 0) << x << " " << y;
            EXPECT_GT(InkNear(x, y, 1), 0) << x << " " << y;  // wall and tip lines meet there
        }
    EXPECT_EQ(InkNear(0, 0, 6), 0);
    // A disabled machining draws nothing.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    m->state = USI_STATE_DISABLED;
    m->Draw(&drawState, nullptr, &view, 0);
    EXPECT_EQ(InkNear(30 + 8, 30, 3), 0);
    m->state = USI_STATE_NORMAL;

    // The picture: seen obliquely, so that the depths show.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glRotated(-55, 1, 0, 0);
    glRotated(-30, 0, 0, 1);
    glTranslated(0, 0, 10);
    m->Draw(&drawState, nullptr, &view, 0);
    EXPECT_TRUE(gl.SavePng(UiTestDocImagePath(
        (std::filesystem::path(MIVO_TEST_SOURCE_DIR) / ".." / ".." / ".." / ".." / "docs" / "images").string(),
        "hole_shapes.png")));
}

} // namespace
