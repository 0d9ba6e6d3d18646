// The OpenGL variant of the preview control: its context, a facet model drawn off screen, the
// turns, zoom and pan of its mouse drags, the wheel and the zoom's lower bound.
#include "frame/GLControl.h"

#include "cad_io/FacetGroup.h"
#include "operations/tests/OperationTestKind.h"

#include "base/msgbox.h"
#include "ui/UiTest.h"

#include <QImage>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <unistd.h>

namespace {

// A facet model of the tests: a square pyramid of four triangles over a 20 x 20 base, drawn as
// filled triangles in model coordinates (the control has loaded its matrices).
class CFacetModelOperation : public CTestOperation
{
public:
    CFacetModelOperation()
    {
        const double v[][3] = {{0, 0, 0}, {20, 0, 0}, {20, 20, 0}, {0, 20, 0}, {10, 10, 8}};
        for (const auto& p : v)
            facets.AddVertex(CVector(p[0], p[1], p[2]));
        const int f[][3] = {{0, 1, 4}, {1, 2, 4}, {2, 3, 4}, {3, 0, 4}};
        for (int i = 0; i < 4; ++i)
            facets.AddFacet(i, f[i][0], f[i][1], f[i][2]);
    }
    void ComputeBox(CVector* min, CVector* max, const CMatrix44*) override { facets.GetBox(min, max); }
    void Draw(CDocDrawState*, CDC*, CMatrix44*, int) override
    {
        ++drawn;
        glBegin(GL_TRIANGLES);
        for (int n = 0; n < facets.GetFacetCount(); ++n) {
            const CFacet& f = facets.GetFacet(n);
            glColor3f(0.2f + 0.2f * n, 0.3f, 0.6f);
            for (int i = 0; i < 3; ++i) {
                const CVector& p = facets.GetVertex(f.m_Ids[i]).m_Position;
                glVertex3d(p.x, p.y, p.z);
            }
        }
        glEnd();
    }
    CFacetGroup facets;
    int drawn = 0;
};

struct GLControlTest : ::testing::Test
{
    void SetUp() override
    {
        UiTestReset();
        ASSERT_TRUE(parent.CreateEx(0, nullptr, "Facettes", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(40, 40, 360, 400), nullptr, 0));
        ASSERT_TRUE(control.Create("", WS_CHILD | WS_VISIBLE, CRect(10, 10, 210, 310), &parent, 1100));
        before = wglGetCurrentContext();
        control.InitSurface();
    }
    void TearDown() override
    {
        control.DestroyWindow();
        parent.DestroyWindow();
    }
    void Drag(CPoint a, CPoint b, UINT flags)
    {
        control.MouseMoved(0, a);
        control.ValidateRect(nullptr);
        control.MouseMoved(flags, b);
    }
    CWnd parent;
    CGLControl control;
    CFacetModelOperation model;
    HGLRC before = nullptr;
};

} // namespace

TEST_F(GLControlTest, TheModelIsFittedAndDrawnOnTheControlsOwnContext)
{
    ASSERT_NE(control.renderContext, nullptr);
    EXPECT_EQ(wglGetCurrentContext(), control.renderContext);
    EXPECT_EQ(control.clientRect, CRect(0, 0, 200, 300));
    EXPECT_TRUE(control.EraseBackground(nullptr));
    control.SetModel(&model);
    // Box 0..20 in both: integer bounds 0..21; (200 - 40) / 21 below (300 - 40) / 21.
    EXPECT_DOUBLE_EQ(control.zoom, 160.0 / 21.0);
    control.DrawView();
    EXPECT_EQ(model.drawn, 1);
    EXPECT_FALSE(control.GetUpdateRect(nullptr));

    const std::filesystem::path out = std::filesystem::temp_directory_path() / ("mivo_gl_control_" + std::to_string(getpid()) + ".png");
    ASSERT_TRUE(SaveGLViewPng(&control, out.string().c_str()));
    QImage image(QString::fromStdString(out.string()));
    ASSERT_EQ(image.width(), 200);
    ASSERT_EQ(image.height(), 300);
    // The pyramid fills the middle; a corner stays the clear colour.
    EXPECT_NE(image.pixel(100, 150), image.pixel(2, 2));
    EXPECT_EQ(QColor(image.pixel(2, 2)), QColor(255, 255, 255));
    // Its base spans 20 units of 7.6 pixels about the centre: 152 pixels.
    int covered = 0;
    for (int x = 0; x < 200; ++x)
        covered += image.pixel(x, 150) != image.pixel(2, 2) ? 1 : 0;
    EXPECT_NEAR(covered, 20 * 160.0 / 21.0, 3);
    std::filesystem::remove(out);
    // Turned by a left drag, for the picture of the documentation.
    Drag(CPoint(100, 100), CPoint(70, 40), MK_LBUTTON);
    control.DrawView();
    const std::filesystem::path doc =
        std::filesystem::path(MIVO_TEST_SOURCE_DIR) / "../../../docs/images/drawing_control.png";
    EXPECT_TRUE(SaveGLViewPng(&control, doc.string().c_str()));

    // The window going gives the earlier context back.
    control.DestroyWindow();
    EXPECT_EQ(control.renderContext, nullptr);
    EXPECT_EQ(wglGetCurrentContext(), before);
}

TEST_F(GLControlTest, AModelWithinOneUnitFillsTheWidthLessForty)
{
    for (int i = 0; i < model.facets.GetVertexCount(); ++i) {
        CVector& p = model.facets.GetVertex(i).m_Position;
        p = CVector(p.x / 25, p.y / 25, p.z);
    }
    model.facets.ComputeBox();
    control.SetModel(&model);
    EXPECT_DOUBLE_EQ(control.zoom, 160.0);
}

TEST_F(GLControlTest, DragsTurnZoomAndPanTheWheelZoomsWithoutRepaint)
{
    control.SetModel(&model);
    // Left button: half a degree a pixel; past a whole turn back to 0, exactly 360 stays.
    control.angleX = 359.5f;
    Drag(CPoint(50, 50), CPoint(50, 52), MK_LBUTTON);
    EXPECT_EQ(control.angleX, 0.f);
    EXPECT_TRUE(control.GetUpdateRect(nullptr));
    control.angleX = 359.f;
    Drag(CPoint(50, 50), CPoint(54, 52), MK_LBUTTON);
    EXPECT_EQ(control.angleX, 360.f);
    EXPECT_EQ(control.angleY, 2.f);
    // The middle button also held: the left one alone counts.
    const double zoom = control.zoom;
    Drag(CPoint(50, 50), CPoint(50, 60), MK_LBUTTON | MK_MBUTTON);
    EXPECT_EQ(control.zoom, zoom);
    EXPECT_EQ(control.angleX, 0.f);  // 360 + 5
    // Middle: 10 pixels down at zoom 2 add 0.02.
    control.zoom = 2;
    Drag(CPoint(50, 50), CPoint(50, 60), MK_MBUTTON);
    EXPECT_DOUBLE_EQ(control.zoom, 2.02);
    // Right: the picture follows the mouse.
    const CMatrix44 start = control.view;
    Drag(CPoint(50, 50), CPoint(57, 44), MK_RBUTTON);
    EXPECT_DOUBLE_EQ(control.view(3, 0), start(3, 0) + 7);
    EXPECT_DOUBLE_EQ(control.view(3, 1), start(3, 1) + 6);
    EXPECT_TRUE(control.GetUpdateRect(nullptr));

    // The wheel: one notch about 1.12 times, no repaint asked.
    control.ValidateRect(nullptr);
    control.zoom = 2;
    EXPECT_TRUE(control.OnMouseWheel(0, 120, CPoint(0, 0)));
    EXPECT_DOUBLE_EQ(control.zoom, 2.24);
    EXPECT_FALSE(control.GetUpdateRect(nullptr));
    // However far it turns back, the zoom stays positive; so do middle drags up.
    for (short delta : {-1000, -1200, -30000}) {
        control.OnMouseWheel(0, delta, CPoint(0, 0));
        EXPECT_GT(control.zoom, 0) << delta;
    }
    Drag(CPoint(50, 2000), CPoint(50, 0), MK_MBUTTON);
    EXPECT_GT(control.zoom, 0);
    CGDIControl gdi;
    gdi.clientRect = CRect(0, 0, 10, 10);
    gdi.zoom = 1;
    gdi.OnMouseWheel(0, -1000, CPoint(0, 0));
    EXPECT_GT(gdi.zoom, 0);
}

TEST_F(GLControlTest, WithoutAModelTheAnglesResetTheViewStaysAndNothingIsDrawn)
{
    control.SetModel(&model);
    Drag(CPoint(50, 50), CPoint(60, 60), MK_RBUTTON);
    Drag(CPoint(50, 50), CPoint(60, 60), MK_LBUTTON);
    const CMatrix44 view = control.view;
    const int drawn = model.drawn;
    control.SetModel(nullptr);
    EXPECT_EQ(control.angleX, 0.f);
    EXPECT_EQ(control.angleY, 0.f);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(control.view.m[i], view.m[i]);
    control.Invalidate();
    control.DrawView();
    EXPECT_EQ(model.drawn, drawn);
    EXPECT_FALSE(control.GetUpdateRect(nullptr));
}

TEST_F(GLControlTest, APixelFormatThatCannotBeSetIsReportedAndLeavesNoContext)
{
    std::vector<std::string> texts;
    const MessageBoxHandler previous = SetMessageBoxHandler([&](const MessageBoxRequest& r) {
        texts.push_back(r.text.GetString());
        return IDOK;
    });
    CGLControl other;
    ASSERT_TRUE(other.Create("", WS_CHILD | WS_VISIBLE, CRect(0, 0, 50, 50), &parent, 1101));
    GlTestFailNextCall("SetPixelFormat", 5);
    other.InitSurface();
    SetMessageBoxHandler(previous);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0], "SetPixelFormat returned error code 5.");
    EXPECT_EQ(other.renderContext, nullptr);
    other.DestroyWindow();
}
