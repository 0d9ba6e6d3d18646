// Shaded tool drawing on an off-screen OpenGL context: display lists, the current tool
// matrix, and a picture of four tools.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <filesystem>
#include <vector>

#include "ToolShapeTestUtil.h"
#include "ToolTestUtil.h"
#include "geometry/ActiveDocument.h"
#include "gl/OffscreenGL.h"

namespace {

constexpr int kSize = 256;

// Gives each test its own off-screen context, lit and cleared, with an identity tool matrix. SetUp
// must make the context current before View issues any GL call.
class ToolShapeGL : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here makes gtest skip the test body, so no test draws without a context.
        ASSERT_TRUE(gl.Create(kSize, kSize)) << "OSMesa is not available";
        ASSERT_TRUE(gl.MakeCurrent());
        SetDisplayMode(DISPLAY_OPENGL);
        Tool_SetGraphicLibrary(1);
        Tool_CurrentMatrix().SetIdentity();
        View(-100, 100);
    }
    void TearDown() override
    {
        // Display mode and tool matrix outlive the fixture and are not covered by ShapeSettings,
        // so they are reset by hand.
        SetDisplayMode(DISPLAY_GDI);
        Tool_CurrentMatrix().SetIdentity();
        gl.DoneCurrent();
    }
    // An orthographic view of [lo, hi] in X and Y, lit from the viewer's side.
    void View(double lo, double hi)
    {
        glViewport(0, 0, kSize, kSize);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(lo, hi, lo, hi, -1000, 1000);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        // The last component 0 makes this a directional light. GL transforms the position by the
        // modelview matrix in force at the glLightfv call, hence the identity loaded just before.
        const GLfloat pos[4] = {0.3f, 0.5f, 1.0f, 0.0f};
        const GLfloat ambient[4] = {0.5f, 0.5f, 0.5f, 1.0f};
        glLightfv(GL_LIGHT0, GL_POSITION, pos);
        glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);
        glEnable(GL_LIGHT0);
        // Keeps normals at unit length under a scaling matrix, which would otherwise alter the
        // shading.
        glEnable(GL_NORMALIZE);
        Clear();
    }
    void Clear()
    {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    int LitPixels()
    {
        const std::vector<unsigned char> px = gl.ReadPixels();
        int n = 0;
        // Four bytes per pixel. Alpha is skipped because the background is cleared to opaque black
        // and would count as lit.
        for (size_t i = 0; i < px.size(); i += 4)
            if (px[i] || px[i + 1] || px[i + 2])
                ++n;
        return n;
    }
    // The feedback trace of one drawing: the tokens between two pass-through markers.
    std::vector<GLfloat> Trace(CTool& tool)
    {
        // The buffer has to be registered before feedback mode is entered. In that mode nothing
        // reaches the picture, and the switch back returns the number of values written, or a
        // negative number on overflow, which gives an empty trace.
        std::vector<GLfloat> buffer(1 << 16);
        glFeedbackBuffer(static_cast<GLsizei>(buffer.size()), GL_3D, buffer.data());
        glRenderMode(GL_FEEDBACK);
        glPassThrough(1);
        Tool_Draw(nullptr, 0, CMatrix44(), tool, nullptr);
        glPassThrough(2);
        const GLint n = glRenderMode(GL_RENDER);
        buffer.resize(n > 0 ? n : 0);
        return buffer;
    }
    COffscreenGL gl;
    // Built with the fixture, before SetUp changes the library, so it saves the earlier settings
    // and restores them after TearDown.
    ShapeSettings keep;
};

TEST_F(ToolShapeGL, SecondDrawingOnlyCallsTheDisplayList)
{
    CTool t;
    MakeTool(t, TOOL_FAMILY_DRILL, 1, 40, 0, 60, 118, 90);
    Tool_Draw(nullptr, 0, CMatrix44(), t, nullptr);
    ASSERT_NE(t.gl_list, 0u);
    EXPECT_TRUE(glIsList(t.gl_list));
    const std::vector<unsigned char> first = gl.ReadPixels();
    // Seen end-on, a diameter of 40 covers 40 * 256 / 200 = 51 pixels, a disc of about 2060, so
    // 1000 leaves a wide margin.
    EXPECT_GT(LitPixels(), 1000);
    // A rebuilt shape would have new elements, so the head's address serves as a mark of the old
    // one.
    CGraphicElem* head = t.shape_top.GetHead();
    const GLuint list = t.gl_list;

    Clear();
    Tool_Draw(nullptr, 0, CMatrix44(), t, nullptr);
    EXPECT_EQ(t.shape_top.GetHead(), head); // not rebuilt
    EXPECT_EQ(t.gl_list, list);
    EXPECT_EQ(gl.ReadPixels(), first);

    // Recorded trace: with the list's content replaced by one point, the drawing issues
    // exactly that point between the markers, at the current tool matrix.
    glNewList(t.gl_list, GL_COMPILE);
    glBegin(GL_POINTS);
    glVertex3d(0, 0, 0);
    glEnd();
    glEndList();
    Tool_CurrentMatrix().SetTranslation(50, 0, 0);
    // Equal depths before and after show that the drawing pops every matrix it pushes.
    GLint depth0 = 0, depth1 = 0;
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth0);
    const std::vector<GLfloat> trace = Trace(t);
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth1);
    EXPECT_EQ(depth0, depth1);
    // Each marker takes a token and a value, and the point takes a token and x, y, z. The point's
    // x is (50 + 100) / 200 * 256 = 192; its depth, trace[5], is not checked.
    ASSERT_EQ(trace.size(), 2u + 4u + 2u);
    EXPECT_EQ(trace[0], GL_PASS_THROUGH_TOKEN);
    EXPECT_EQ(trace[1], 1.0f);
    EXPECT_EQ(trace[2], GL_POINT_TOKEN);
    EXPECT_NEAR(trace[3], kSize * 0.75, 0.01); // x = 50 in [-100, 100]
    EXPECT_NEAR(trace[4], kSize * 0.5, 0.01);
    EXPECT_EQ(trace[6], GL_PASS_THROUGH_TOKEN);
    EXPECT_EQ(trace[7], 2.0f);

    // With a colour logic operation the list is not called.
    glEnable(GL_COLOR_LOGIC_OP);
    // The list still holds the lone point, so a point token here would reveal a call. Other tokens
    // are allowed.
    const std::vector<GLfloat> xorTrace = Trace(t);
    glDisable(GL_COLOR_LOGIC_OP);
    for (GLfloat token : xorTrace)
        EXPECT_NE(token, GL_POINT_TOKEN);
}

TEST_F(ToolShapeGL, ListFollowsTheConfiguredLibrary)
{
    // Built while the library is GDI: no list for a drill; the next OpenGL drawing with
    // the library switched rebuilds the shape with its list.
    Tool_SetGraphicLibrary(0);
    CTool drill;
    MakeTool(drill, TOOL_FAMILY_DRILL, 1, 40, 0, 60, 118, 90);
    Tool_Build_Shape(drill);
    EXPECT_EQ(drill.gl_list, 0u);
    Tool_Draw(nullptr, 0, CMatrix44(), drill, nullptr);
    EXPECT_EQ(drill.gl_list, 0u);
    EXPECT_FALSE(drill.shape_top.IsEmpty());

    // A turning insert gets its list whatever the library; a bar stop never.
    CTool insert, stop;
    insert.Family = stop.Family = TOOL_FAMILY_TURN;
    insert.type = 2;
    insert.diameter.SetValue(0.8);
    insert.end_length.SetValue(80);
    insert.cut_length.SetValue(12);
    stop.type = 9;
    stop.diameter.SetValue(10);
    Tool_Build_Shape(insert);
    Tool_Build_Shape(stop);
    EXPECT_NE(insert.gl_list, 0u);
    EXPECT_EQ(stop.gl_list, 0u);

    Tool_SetGraphicLibrary(1);
    Tool_Draw(nullptr, 0, CMatrix44(), drill, nullptr);
    EXPECT_NE(drill.gl_list, 0u);
    EXPECT_GT(LitPixels(), 1000);
    // Clearing deletes the list.
    const GLuint list = drill.gl_list;
    Tool_Clear_Shape(drill);
    EXPECT_EQ(drill.gl_list, 0u);
    EXPECT_FALSE(glIsList(list));
}

// Draws the same tool in millimetres and in inches and expects the same picture. A second scaling
// would turn the diameter of 40 into 1016, far beyond the view.
TEST_F(ToolShapeGL, InchSolidScaledOnce)
{
    struct Case {
        int family, type;
        double d, e, l1, a, lt;
    } cases[] = {{TOOL_FAMILY_DRILL, 1, 40, 0, 60, 118, 90}, {TOOL_FAMILY_MILL, 3, 40, 8, 40, 0, 80}};
    for (const Case& c : cases) {
        // Needed on every round, since the previous one ends in inches.
        Tool_SetUnits(0, 0);
        CTool mm;
        MakeTool(mm, c.family, c.type, c.d, c.e, c.l1, c.a, c.lt);
        Clear();
        Tool_Draw(nullptr, 0, CMatrix44(), mm, nullptr);
        const std::vector<unsigned char> a = gl.ReadPixels();
        Tool_SetUnits(1, 0);
        CTool inch;
        // Lengths are divided by 25.4, but the angle is passed unchanged.
        MakeTool(inch, c.family, c.type, c.d / 25.4, c.e / 25.4, c.l1 / 25.4, c.a, c.lt / 25.4);
        Clear();
        Tool_Draw(nullptr, 0, CMatrix44(), inch, nullptr);
        const std::vector<unsigned char> b = gl.ReadPixels();
        ASSERT_EQ(a.size(), b.size());
        size_t differ = 0;
        // Counts colour bytes, not pixels: one edge pixel can add up to three, and differences of
        // up to 8 levels are ignored.
        for (size_t i = 0; i < a.size(); ++i)
            if (std::abs(int(a[i]) - int(b[i])) > 8)
                ++differ;
        EXPECT_LT(differ, 40u) << c.type; // rounding at a few edge pixels only
        EXPECT_GT(LitPixels(), 1000);
    }
}

TEST_F(ToolShapeGL, PictureOfFourShadedTools)
{
    View(-100, 100);
    CTool drill, ball, torus, insert;
    MakeTool(drill, TOOL_FAMILY_DRILL, 1, 20, 0, 40, 118, 60);
    MakeTool(ball, TOOL_FAMILY_MILL, 2, 24, 0, 30, 0, 60);
    MakeTool(torus, TOOL_FAMILY_MILL, 3, 30, 5, 30, 0, 55);
    insert.Family = TOOL_FAMILY_TURN;
    insert.type = 2;
    insert.diameter.SetValue(3);
    insert.end_length.SetValue(80);
    insert.cut_length.SetValue(50);
    insert.orient_angle.SetValue(8);
    insert.retract_value.SetValue(20);
    struct Placed {
        CTool* tool;
        // One tool per quadrant. The tilt turns the tool's axis out of the viewing direction so
        // that its side shows.
        double x, y;
        double tilt; // about X, degrees
    } tools[] = {{&drill, -50, -90, -70}, {&ball, 50, -90, -70}, {&torus, -50, 10, -70}, {&insert, 40, 40, 60}};
    for (const Placed& p : tools) {
        CMatrix44 m;
        // The rotation is set before the shift is added, so each tool tilts about its own origin
        // and not about the middle of the view.
        m.SetRotation(0, p.tilt * 3.14159265358979323846 / 180);
        m.AddTranslation(p.x, p.y, 0);
        // This matrix places the display list, as the trace test shows by moving the point while
        // passing an identity argument.
        Tool_CurrentMatrix() = m;
        Tool_Draw(nullptr, 0, m, *p.tool, nullptr);
        EXPECT_NE(p.tool->gl_list, 0u);
    }
    // Every quadrant shows green shading.
    const std::vector<unsigned char> px = gl.ReadPixels();
    int quadrant[4] = {0, 0, 0, 0};
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const unsigned char* c = &px[(static_cast<size_t>(y) * kSize + x) * 4];
            // Green must be the strongest channel, which rules out grey and the black background.
            // The index adds 2 for the second half of the rows and 1 for the right half; the row
            // order doesn't matter, as all four share one threshold.
            if (c[1] > 40 && c[1] > c[0] && c[1] > c[2])
                ++quadrant[(y < kSize / 2 ? 0 : 2) + (x < kSize / 2 ? 0 : 1)];
        }
    for (int q = 0; q < 4; ++q)
        EXPECT_GT(quadrant[q], 300) << q;
    const std::filesystem::path dir = std::filesystem::path(MIVO_TEST_SOURCE_DIR) / ".." / ".." / ".." / "docs" / "images";
    // With an error code the call doesn't throw; if the folder can't be made, the failure shows up
    // when the picture is saved. Running the test overwrites that picture in the source tree.
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    EXPECT_TRUE(gl.SavePng((dir / "tool_shapes_shaded.png").string()));
}

} // namespace
