// Drawing of operations: the path walk with its partial display and the current position,
// and the transformed copies of paths and geometry.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cmath>
#include <filesystem>
#include <vector>

#include "geometry/ActiveDocument.h"
#include "geometry/Arc_type.h"
#include "geometry/DocDrawState.h"
#include "geometry/DoubleArray.h"
#include "geometry/Goto_type.h"
#include "geometry/LayerColors.h"
#include "geometry/Segment_type.h"
#include "geometry/Tech_infos_type.h"
#include "gl/OffscreenGL.h"
#include "operations/GlSolids.h"
#include "operations/tests/OperationTestKind.h"
#include "operations/tests/TestDocument.h"
#include "tools/Tool.h"
#include "ui/DC.h"
#include "ui/GdiObjects.h"

namespace {

// A machining whose opening is two moves and whose passes are three segments.
struct Drawn {
    CTestDocument doc;
    CTestOperation item{1, 5};
    CTestOperation machining{item, 1, 5};
    Drawn()
    {
        doc.ownsOperations = false;
        machining.strategy = 6;
        machining.linkMoves.AddTail(new CTech_infos_type(12, 0.0));
        machining.linkMoves.AddTail(new CGoto_type(0, 0, 0, 50, 0));
        machining.linkMoves.AddTail(new CGoto_type(3, 10, 0, 2, 0));
        machining.path->AddTail(new CSegment_type(10, 0, 2, 10, 0, -5));
        machining.path->AddTail(new CSegment_type(10, 0, -5, 20, 0, -5));
        machining.path->AddTail(new CSegment_type(20, 0, -5, 20, 0, 2));
    }
    int Copies(COneUsinage& op, const CMatrix44* m = nullptr)
    {
        CGrElemTree target;
        op.ForEachElemTransformed(&target, m);
        const int n = target.GetCount();
        target.DeleteAll();
        return n;
    }
};

}  // namespace

TEST(Drawing, StatesLimitWhatIsDrawnAndCopied)
{
    Drawn d;
    // Moves and technology records give no copies of their own: the three passes.
    EXPECT_EQ(d.Copies(d.machining), 3);
    EXPECT_EQ(d.doc.position.Dist(CVector(20, 0, 2)), 0.0);
    // Disabled: nothing, the position stays.
    d.doc.position.Set(-1, -1, -1);
    d.machining.state = USI_STATE_DISABLED;
    EXPECT_EQ(d.Copies(d.machining), 0);
    CDC dc;
    ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
    CMatrix44 view;
    d.machining.DrawOnDC(nullptr, &dc, &view, 0);
    EXPECT_EQ(d.doc.position.Dist(CVector(-1, -1, -1)), 0.0);
    // Partial display: the elements before the shown count, links and passes counted on.
    d.machining.state = USI_STATE_PARTIAL;
    d.machining.shownCount = 5;
    EXPECT_EQ(d.Copies(d.machining), 1);
    EXPECT_EQ(d.doc.position.Dist(CVector(10, 0, -5)), 0.0);
    d.machining.shownCount = 2;
    EXPECT_EQ(d.Copies(d.machining), 0);
    EXPECT_EQ(d.doc.position.Dist(CVector(10, 0, -5)), 0.0);  // only the first record was handled
}

TEST(Drawing, TheCurrentPositionFollowsAHiddenOpening)
{
    Drawn d;
    CDC dc;
    ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
    CMatrix44 view;
    SetLinkMovesLayerShown(0);
    // Partial display stopped after the opening: the position is where the opening ends.
    d.machining.state = USI_STATE_PARTIAL;
    d.machining.shownCount = 4;
    d.machining.DrawOnDC(nullptr, &dc, &view, 0);
    SetLinkMovesLayerShown(1);
    EXPECT_EQ(d.doc.position.Dist(CVector(10, 0, 2)), 0.0);
    // A dependent machining moves the position through its placement.
    CTestOperation dependent(d.item, 2, 5);
    dependent.strategy = 6;
    dependent.CopyAsDependent(&d.machining);
    dependent.placement.SetTranslation(100, 0, 0);
    d.machining.state = USI_STATE_NORMAL;
    EXPECT_EQ(d.Copies(dependent), 3);
    EXPECT_EQ(d.doc.position.Dist(CVector(120, 0, 2)), 0.0);
}

// Walls stand at the ends of the geometry's elements; one between two open elements (draft
// type 127) is neither drawn nor copied, nor is the second contour of an open element.
TEST(Drawing, GeometryCopiesLeaveOutWhatIsOpen)
{
    CTestDocument doc;
    doc.ownsOperations = false;
    CTestOperation item(1, 5);
    const CVector c[4] = {CVector(0, 0, 0), CVector(10, 0, 0), CVector(10, 10, 0), CVector(0, 10, 0)};
    for (int i = 0; i < 4; ++i) {
        item.geometry->AddTail(new CSegment_type(c[i], c[(i + 1) % 4]));
        item.secondContour->AddTail(new CSegment_type(c[i] + CVector(0, 0, 5), c[(i + 1) % 4] + CVector(0, 0, 5)));
        item.walls->AddTail(new CSegment_type(c[(i + 1) % 4], c[(i + 1) % 4] + CVector(0, 0, 5)));
        item.draftAngles->Add(0.0);
        item.draftTypes->Add(i == 1 || i == 2 ? 127 : 0);
        item.draftOverlaps->Add("");
    }
    CGrElemTree target;
    item.DrawGeometry(&target, nullptr);
    // 4 elements, 2 second-contour elements, 3 walls (the one between elements 1 and 2 goes).
    EXPECT_EQ(target.GetCount(), 9);
    target.DeleteAll();
    item.state = USI_STATE_DISABLED;
    item.DrawGeometry(&target, nullptr);
    EXPECT_TRUE(target.IsEmpty());
}

// A current off-screen context looking at [-half, half] from above, tilted by 60 degrees.
bool OpenTiltedView(COffscreenGL& gl, double half)
{
    if (!gl.Create(64, 64) || !gl.MakeCurrent())
        return false;
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-half, half, -half, half, -50, 50);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glRotated(-60, 1, 0, 0);
    return true;
}

// A segment that starts on the Z axis is swept as a fan around that point; one off the axis
// as a strip that never reaches it (the primitives seen in the feedback buffer).
TEST(Drawing, RevolvedSegmentsAreFansOnTheAxisAndStripsElsewhere)
{
    COffscreenGL gl;
    ASSERT_TRUE(OpenTiltedView(gl, 20)) << "OSMesa is not available";
    struct Case {
        CVector p, q;
        bool fan;
    } cases[] = {{CVector(0, 0, 0), CVector(10, 0, 5), true},
                 {CVector(10, 0, 5), CVector(0, 0, 10), true},
                 {CVector(5, 0, 0), CVector(10, 0, 10), false}};
    for (const Case& c : cases) {
        std::vector<GLfloat> buffer(100000);
        glFeedbackBuffer(static_cast<GLsizei>(buffer.size()), GL_3D, buffer.data());
        glRenderMode(GL_FEEDBACK);
        Gl_Revolve_Segment(12, nullptr, nullptr, c.p, c.q);
        const GLint n = glRenderMode(GL_RENDER);
        ASSERT_GT(n, 0);
        // Every polygon of a fan holds the apex; no polygon of a strip touches the axis.
        const CVector apex = c.fan ? (std::hypot(c.p.x, c.p.y) < 1e-9 ? c.p : c.q) : CVector(0, 0, 0);
        CVector screenApex = apex;
        GLdouble model[16], proj[16];
        GLint viewport[4];
        glGetDoublev(GL_MODELVIEW_MATRIX, model);
        glGetDoublev(GL_PROJECTION_MATRIX, proj);
        glGetIntegerv(GL_VIEWPORT, viewport);
        auto project = [&](const CVector& v) {
            double x = 0, y = 0, z = 0, w = 0;
            const double in[4] = {v.x, v.y, v.z, 1};
            double eye[4] = {0, 0, 0, 0}, clip[4] = {0, 0, 0, 0};
            for (int r = 0; r < 4; ++r)
                for (int k = 0; k < 4; ++k)
                    eye[r] += model[k * 4 + r] * in[k];
            for (int r = 0; r < 4; ++r)
                for (int k = 0; k < 4; ++k)
                    clip[r] += proj[k * 4 + r] * eye[k];
            w = clip[3];
            x = viewport[0] + (clip[0] / w + 1) * viewport[2] / 2;
            y = viewport[1] + (clip[1] / w + 1) * viewport[3] / 2;
            z = (clip[2] / w + 1) / 2;
            return CVector(x, y, z);
        };
        screenApex = project(apex);
        int polygons = 0, withApex = 0, triangles = 0;
        for (GLint i = 0; i < n;) {
            if (buffer[i] != GL_POLYGON_TOKEN) {
                ++i;
                continue;
            }
            const int count = static_cast<int>(buffer[i + 1]);
            bool has = false;
            for (int v = 0; v < count; ++v) {
                const CVector s(buffer[i + 2 + 3 * v], buffer[i + 3 + 3 * v], buffer[i + 4 + 3 * v]);
                has = has || s.DistXY(screenApex) < 1e-3;
            }
            ++polygons;
            triangles += count == 3 ? 1 : 0;
            withApex += has ? 1 : 0;
            i += 2 + 3 * count;
        }
        EXPECT_GT(polygons, 0);
        // A fan of 12 steps is 12 triangles round the apex (a strip through the axis point
        // would hold it too, but as 12 quads or 24 triangles).
        if (c.fan) {
            EXPECT_EQ(polygons, 12);
            EXPECT_EQ(triangles, 12);
            EXPECT_EQ(withApex, polygons);
        } else
            EXPECT_EQ(withApex, 0);
    }
    gl.DoneCurrent();
}

namespace {

// The polygons that a drawing call sends through the feedback buffer.
template <class F>
int FeedbackPolygons(F draw)
{
    std::vector<GLfloat> buffer(400000);
    glFeedbackBuffer(static_cast<GLsizei>(buffer.size()), GL_3D, buffer.data());
    glRenderMode(GL_FEEDBACK);
    draw();
    const GLint n = glRenderMode(GL_RENDER);
    int polygons = 0;
    for (GLint i = 0; i < n;) {
        if (buffer[i] == GL_POLYGON_TOKEN) {
            ++polygons;
            i += 2 + 3 * static_cast<int>(buffer[i + 1]);
        } else {
            ++i;
        }
    }
    return polygons;
}

void SquareDrawing(CTestOperation& item, double top)
{
    const CVector c[4] = {CVector(-10, -10, 0), CVector(10, -10, 0), CVector(10, 10, 0), CVector(-10, 10, 0)};
    for (int i = 0; i < 4; ++i) {
        item.geometry->AddTail(new CSegment_type(c[i], c[(i + 1) % 4]));
        item.secondContour->AddTail(
            new CSegment_type(c[i] + CVector(0, 0, top), c[(i + 1) % 4] + CVector(0, 0, top)));
    }
}

}  // namespace

TEST(Drawing, SolidsOfWallsAndTheirDisplayLists)
{
    COffscreenGL gl;
    ASSERT_TRUE(OpenTiltedView(gl, 30)) << "OSMesa is not available";
    CTestDocument doc;
    doc.ownsOperations = false;
    // Four walls of height 5; the one of an open element (127) is left out.
    CTestOperation item(1, 5);
    SquareDrawing(item, 5);
    bool drew = false;
    const int all = FeedbackPolygons([&] { drew = Build_Solid_Display_List(&item); });
    EXPECT_TRUE(drew);
    EXPECT_NE(item.glList, 0u);
    EXPECT_TRUE(glIsList(item.glList));
    item.FreeGlResources();
    EXPECT_EQ(item.glList, 0u);
    CTestOperation open(1, 5);
    SquareDrawing(open, 5);
    for (int i = 0; i < 4; ++i) {
        open.draftAngles->Add(0.0);
        open.draftTypes->Add(i == 2 ? 127 : 0);
        open.draftOverlaps->Add("");
    }
    const int three = FeedbackPolygons([&] { Build_Solid_Display_List(&open); });
    EXPECT_GT(all, 0);
    EXPECT_EQ(three * 4, all * 3);
    // Walls of no height: drawn, but reported as nothing.
    CTestOperation flat(1, 5);
    SquareDrawing(flat, 0);
    EXPECT_FALSE(Build_Solid_Display_List(&flat));
    // An empty swept section makes no list.
    CTestOperation swept(1, 5);
    SquareDrawing(swept, 5);
    swept.sweptSection = new CGrElemTree;
    EXPECT_FALSE(Build_Solid_Display_List(&swept));
    EXPECT_EQ(swept.glList, 0u);
    for (CTestOperation* op : {&open, &flat, &swept})
        op->FreeGlResources();
    gl.DoneCurrent();
}

namespace {

// A current off-screen context that maps model coordinates in [-50, 50] straight to the
// window, so that feedback vertices read back as model points.
bool OpenFlatView(COffscreenGL& gl)
{
    if (!gl.Create(100, 100) || !gl.MakeCurrent())
        return false;
    glViewport(0, 0, 100, 100);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-50, 50, -50, 50, -50, 50);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    return true;
}

// The polygons a drawing call sends, each as its model points (flat view).
template <class F>
std::vector<std::vector<CVector>> FeedbackModelPolygons(F draw)
{
    std::vector<GLfloat> buffer(400000);
    glFeedbackBuffer(static_cast<GLsizei>(buffer.size()), GL_3D, buffer.data());
    glRenderMode(GL_FEEDBACK);
    draw();
    const GLint n = glRenderMode(GL_RENDER);
    std::vector<std::vector<CVector>> polygons;
    for (GLint i = 0; i < n;) {
        if (buffer[i] != GL_POLYGON_TOKEN) {
            ++i;
            continue;
        }
        const int count = static_cast<int>(buffer[i + 1]);
        std::vector<CVector> poly;
        for (int v = 0; v < count; ++v) {
            const GLfloat* f = &buffer[i + 2 + 3 * v];
            poly.push_back(CVector(f[0] - 50.0, f[1] - 50.0, 50.0 * (1.0 - 2.0 * f[2])));
        }
        polygons.push_back(poly);
        i += 2 + 3 * count;
    }
    return polygons;
}

}  // namespace

// A section swept along a contour: each section point stands at P + x (Z x T) + y Z + z T of
// the path point P with tangent T; an arc section makes a strip.
TEST(Drawing, SweptSectionsFollowTheContour)
{
    COffscreenGL gl;
    ASSERT_TRUE(OpenFlatView(gl)) << "OSMesa is not available";
    CTestDocument doc;
    doc.ownsOperations = false;
    CTestOperation item(1, 5);
    item.geometry->AddTail(new CSegment_type(0, 0, 0, 10, 0, 0));
    item.geometry->AddTail(new CSegment_type(10, 0, 0, 10, 10, 0));
    item.sweptSection = new CGrElemTree;
    item.sweptSection->AddTail(new CSegment_type(2, -5, 0, 2, 0, 0));
    bool drew = false;
    const auto polygons = FeedbackModelPolygons([&] { drew = Build_Solid_Display_List(&item); });
    EXPECT_TRUE(drew);
    EXPECT_TRUE(glIsList(item.glList));
    const CVector expected[] = {CVector(0, 2, -5), CVector(0, 2, 0), CVector(10, 2, -5), CVector(10, 2, 0),
                                CVector(8, 0, -5), CVector(8, 0, 0), CVector(8, 10, -5), CVector(8, 10, 0)};
    ASSERT_FALSE(polygons.empty());
    std::vector<int> seen(8, 0);
    for (const auto& poly : polygons)
        for (const CVector& v : poly) {
            int match = -1;
            for (int k = 0; k < 8; ++k)
                if (v.Dist(expected[k]) < 0.01)
                    match = k;
            EXPECT_GE(match, 0) << v.x << " " << v.y << " " << v.z;
            if (match >= 0)
                ++seen[match];
        }
    for (int k = 0; k < 8; ++k)
        EXPECT_GT(seen[k], 0) << k;
    item.FreeGlResources();
    // A half-circle section: a strip of many quads.
    CTestOperation arcSection(1, 5);
    arcSection.geometry->AddTail(new CSegment_type(0, 0, 0, 10, 0, 0));
    arcSection.sweptSection = new CGrElemTree;
    arcSection.sweptSection->AddTail(new CArc_type(CVector(-3, 0, 0), CVector(0, -3, 0), CVector(3, 0, 0)));
    const auto strip = FeedbackModelPolygons([&] { Build_Solid_Display_List(&arcSection); });
    EXPECT_GE(strip.size(), 100u);
    for (const auto& poly : strip)
        for (const CVector& v : poly)
            EXPECT_NEAR(std::hypot(v.y, v.z), 3.0, 0.01);
    arcSection.FreeGlResources();
    gl.DoneCurrent();
}

// The OpenGL footprint: caps and band stay within the tool radius of the move and reach it.
TEST(Drawing, OpenGlFootprintsCoverTheToolsBand)
{
    COffscreenGL gl;
    ASSERT_TRUE(OpenFlatView(gl)) << "OSMesa is not available";
    const BYTE mode = GetDisplayMode();
    SetDisplayMode(DISPLAY_OPENGL);
    const CMatrix44 view;
    struct Case {
        int family;
        double stored;
        bool arc;
    } cases[] = {{TOOL_FAMILY_MILL, 10.0, false}, {TOOL_FAMILY_TURN, 5.0, false}, {TOOL_FAMILY_MILL, 10.0, true},
                 {TOOL_FAMILY_MILL, 0.0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.stored << (c.arc ? " arc" : " segment"));
        CTool tool;
        tool.Family = c.family;
        tool.diameter.SetValue(c.stored);
        CSegment_type seg(-20, 0, 0, 20, 0, 0);
        CArc_type arc(CVector(20, 0, 0), CVector(20 * std::sqrt(0.5), 20 * std::sqrt(0.5), 0), CVector(0, 20, 0));
        CGeometrie* move = c.arc ? static_cast<CGeometrie*>(&arc) : &seg;
        const auto polygons = FeedbackModelPolygons([&] { Path_Draw_Footprint(&tool, move, nullptr, view); });
        if (c.stored == 0.0) {
            EXPECT_TRUE(polygons.empty());
            continue;
        }
        ASSERT_FALSE(polygons.empty());
        // Distance of every vertex from the move; the band reaches 5 on both sides.
        double farLeft = 0, farRight = 0;
        for (const auto& poly : polygons)
            for (const CVector& v : poly) {
                double d, side;
                if (c.arc) {
                    d = std::fabs(std::hypot(v.x, v.y) - 20.0);
                    side = std::hypot(v.x, v.y) - 20.0;
                    // Caps reach past the arc's ends: measure from the nearest end there.
                    if (v.x < 0 || v.y < 0)
                        d = std::min(v.Dist(CVector(20, 0, 0)), v.Dist(CVector(0, 20, 0)));
                } else {
                    d = v.x < -20 ? v.Dist(CVector(-20, 0, 0)) : v.x > 20 ? v.Dist(CVector(20, 0, 0)) : std::fabs(v.y);
                    side = v.y;
                }
                EXPECT_LE(d, 5.0 + 0.01);
                farLeft = std::max(farLeft, side);
                farRight = std::min(farRight, side);
            }
        EXPECT_NEAR(farLeft, 5.0, 0.01);
        EXPECT_NEAR(farRight, -5.0, 0.01);
    }
    SetDisplayMode(mode);
    gl.DoneCurrent();
}

// The footprint band along a segment: as wide as the tool, a turning tool's stored nose radius
// counted twice, nothing for a tool without diameter; the round end reaches past the end.
TEST(Drawing, FootprintsAreAsWideAsTheTool)
{
    CDC dc;
    ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
    CBitmap bmp;
    ASSERT_TRUE(bmp.CreateCompatibleBitmap(&dc, 100, 100));
    CBitmap* oldBmp = dc.SelectObject(&bmp);
    CBrush black(RGB(0, 0, 0));
    CPen pen(PS_SOLID, 1, RGB(0, 0, 0));
    dc.SelectObject(&black);
    dc.SelectObject(&pen);
    const CMatrix44 view;
    struct Case {
        int family;
        double stored;
        int width;
    } cases[] = {{TOOL_FAMILY_MILL, 20.0, 20}, {TOOL_FAMILY_TURN, 10.0, 20}, {TOOL_FAMILY_MILL, 0.0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        dc.FillSolidRect(0, 0, 100, 100, RGB(255, 255, 255));
        CTool tool;
        tool.Family = c.family;
        tool.diameter.SetValue(c.stored);
        CSegment_type move(20, 50, 0, 60, 50, 0);
        Path_Draw_Footprint(&tool, &move, &dc, view);
        int column = 0, row = 0;
        for (int y = 0; y < 100; ++y)
            column += dc.GetPixel(40, y) == RGB(0, 0, 0) ? 1 : 0;
        for (int x = 0; x < 100; ++x)
            row += dc.GetPixel(x, 50) == RGB(0, 0, 0) ? 1 : 0;
        EXPECT_NEAR(column, c.width, 1.5);
        // Along the move: its length plus a radius at each end.
        EXPECT_NEAR(row, c.width ? 40 + c.width : 0, 1.5);
    }
    dc.SelectObject(oldBmp);
}

// In partial display with the footprint switch on, the passes drawn so far show the band of
// the simulation's tool; with the switch off only the lines.
TEST(Drawing, PartialDisplayShowsTheFootprintsOfTheSimulatedTool)
{
    CDC dc;
    ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
    CBitmap bmp;
    ASSERT_TRUE(bmp.CreateCompatibleBitmap(&dc, 100, 100));
    CBitmap* oldBmp = dc.SelectObject(&bmp);
    CBrush black(RGB(0, 0, 0));
    dc.SelectObject(&black);
    CTestDocument doc;
    doc.ownsOperations = false;
    CTestOperation item(1, 5);
    CTestOperation m(item, 1, 5);
    m.strategy = 6;
    m.path->AddTail(new CSegment_type(20, 50, 0, 80, 50, 0));
    m.path->AddTail(new CSegment_type(80, 50, 0, 80, 90, 0));
    CTool tool;
    tool.Family = TOOL_FAMILY_MILL;
    tool.diameter.SetValue(10.0);
    doc.simTool = &tool;
    m.state = USI_STATE_PARTIAL;
    m.shownCount = 2;  // the first pass only
    CMatrix44 view;
    for (bool on : {true, false}) {
        SCOPED_TRACE(on);
        doc.footprints = on;
        dc.FillSolidRect(0, 0, 100, 100, RGB(255, 255, 255));
        m.DrawOnDC(nullptr, &dc, &view, 8);
        EXPECT_EQ(dc.GetPixel(50, 53) == RGB(0, 0, 0), on);
        EXPECT_NE(dc.GetPixel(83, 70), RGB(0, 0, 0));  // the second pass is not shown yet
    }
    dc.SelectObject(oldBmp);
}

// A path in partial display in the OpenGL view with the footprints of the simulated tool
// (docs/images/footprints_partial.png): the passes drawn so far are covered by the band.
TEST(Drawing, PictureOfFootprintsInPartialDisplay)
{
    COffscreenGL gl;
    ASSERT_TRUE(gl.Create(320, 240) && gl.MakeCurrent()) << "OSMesa is not available";
    glViewport(0, 0, 320, 240);
    glClearColor(1, 1, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, 80, 0, 60, -50, 50);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    const BYTE mode = GetDisplayMode();
    SetDisplayMode(DISPLAY_OPENGL);
    CTestDocument doc;
    doc.ownsOperations = false;
    CTestOperation item(1, 5);
    CTestOperation m(item, 1, 5);
    m.strategy = 6;
    m.path->AddTail(new CSegment_type(10, 10, 0, 60, 10, 0));
    m.path->AddTail(new CArc_type(CVector(60, 10, 0), CVector(70, 20, 0), CVector(60, 30, 0)));
    m.path->AddTail(new CSegment_type(60, 30, 0, 10, 30, 0));
    m.path->AddTail(new CSegment_type(10, 30, 0, 10, 50, 0));
    CTool tool;
    tool.Family = TOOL_FAMILY_MILL;
    tool.diameter.SetValue(6.0);
    doc.simTool = &tool;
    doc.footprints = true;
    m.state = USI_STATE_PARTIAL;
    m.shownCount = 4;  // three passes shown, the fourth not yet
    glColor3ub(80, 160, 80);
    CMatrix44 view;
    m.DrawOnDC(nullptr, nullptr, &view, 8);
    glFinish();
    // The band covers the first pass's side (y 10 + 2.5), not the unshown fourth pass.
    EXPECT_NE(gl.GetPixel(static_cast<int>(30 * 4), static_cast<int>(240 - 12.5 * 4)), RGB(255, 255, 255));
    EXPECT_EQ(gl.GetPixel(static_cast<int>(12 * 4), static_cast<int>(240 - 45 * 4)), RGB(255, 255, 255));
    const std::filesystem::path dir = std::filesystem::path(MIVO_TEST_SOURCE_DIR) / ".." / ".." / ".." / "docs" / "images";
    EXPECT_TRUE(gl.SavePng((dir / "footprints_partial.png").string()));
    SetDisplayMode(mode);
    gl.DoneCurrent();
}
