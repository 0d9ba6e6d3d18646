// The graphic view on the OSMesa context, without a display: fitting, resizing, rendering to
// PNG images, printing to a PDF page, model points under the cursor.
#include "../../document/tests/DocFixture.h"

#include <QImage>

#include "frame/DlgOrientation.h"
#include "frame/Graphic.h"
#include "frame/MainFrame.h"
#include "tools/Tool.h"
#include "geometry/ActiveDocument.h"
#include "geometry/LayerColors.h"
#include "geometry/ProgramOriginElem.h"
#include "geometry/RotarySolver.h"
#include "geometry/Segment_type.h"
#include "gl/wgl.h"
#include "ui/DC.h"
#include "ui/GdiObjects.h"
#include "ui/DocView.h"
#include "ui/UiTest.h"

using namespace docfix;

namespace {

// The view, recording the scale and the render area while it draws.
class RecordingGraphic : public CGraphic {
public:
    void OnDraw(CDC* dc) override
    {
        drawnScale = GetScale();
        drawnArea = GetRenderArea();
        ++draws;
        Record();
        CGraphic::OnDraw(dc);
    }
    double drawnScale = 0;
    CRect drawnArea;
    int draws = 0;
    // Per drawing, when asked: the view matrix and the simulated tool's matrix.
    bool recordFrames = false;
    std::vector<std::pair<CMatrix44, CMatrix44>> frames;
    std::vector<CVector> toolPositions;
    void Record()
    {
        if (recordFrames)
            if (CUsinagesDoc* d = GetDocument()) {
                frames.emplace_back(GetViewMatrix(), d->m_Sim.toolMatrix);
                toolPositions.push_back(d->m_Sim.toolPos);
            }
    }
};

class GraphicTest : public DocTest {
protected:
    void SetUp() override
    {
        DocTest::SetUp();
        SetDisplayMode(DISPLAY_OPENGL);
        MivoSettings().bkgColor1 = static_cast<int>(RGB(0, 0, 64));
        MivoSettings().bkgColor2 = static_cast<int>(RGB(0, 64, 128));
        CUsinagesDoc& d = NewDoc();
        frame.Create(nullptr, "frame", WS_OVERLAPPEDWINDOW, CRect(0, 0, 900, 700), nullptr, 0);
        d.AddView(&view);
        ASSERT_TRUE(view.CreateView(&frame, AFX_IDW_PANE_FIRST));
        view.MoveWindow(0, 0, 800, 600);
        view.OnInitialUpdate();
        SetActiveGraphic(&view);
    }
    void TearDown() override
    {
        SetActiveGraphic(nullptr);
        view.DestroyWindow();
        frame.DestroyWindow();
        if (doc)
            doc->RemoveView(&view);
        DocTest::TearDown();
        SetDisplayMode(DISPLAY_GDI);
    }
    QImage Render(const char* background)
    {
        const std::string folder = home->path();
        EXPECT_TRUE(view.RenderToBitmap(nullptr, background, folder.c_str(), 200, 150));
        const char* name = std::string(background) == "blue" ? "screen_copy_blue.png" : "screen_copy_white.png";
        return QImage(QString::fromStdString(folder + "/" + name));
    }
    static int Count(const QImage& im, QRgb colour)
    {
        int n = 0;
        for (int y = 0; y < im.height(); ++y)
            for (int x = 0; x < im.width(); ++x)
                n += (im.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF);
        return n;
    }

    CWnd frame;
    RecordingGraphic view;
};

// An element that records the pen (GDI) or the OpenGL state it is drawn with.
class RecordingElem : public CSegment_type {
public:
    RecordingElem() : CSegment_type(0, 0, 0, 10, 0, 0) {}
    void DrawGDI(CDocDrawState*, CDC* dc, const CMatrix44*, int drawType) override
    {
        LOGPEN lp{};
        if (CPen* pen = dc->GetCurrentPen())
            pen->GetLogPen(&lp);
        colour = lp.lopnColor;
        penStyle = lp.lopnStyle;
        rop = dc->GetROP2();
        mode = drawType;
    }
    void DrawGL(const CMatrix44*, int drawType) override
    {
        GLfloat c[4];
        glGetFloatv(GL_CURRENT_COLOR, c);
        colour = RGB(static_cast<int>(c[0] * 255 + 0.5), static_cast<int>(c[1] * 255 + 0.5),
                     static_cast<int>(c[2] * 255 + 0.5));
        logicOp = glIsEnabled(GL_COLOR_LOGIC_OP) != 0;
        stipple = glIsEnabled(GL_LINE_STIPPLE) != 0;
        mode = drawType;
    }
    COLORREF colour = 0;
    UINT penStyle = 0;
    int rop = 0;
    int mode = -1;
    bool logicOp = false;
    bool stipple = false;
};

}  // namespace

TEST_F(GraphicTest, FeedbackCodesOfElements)
{
    // OpenGL: the pens of the table become the document's drawing modes.
    struct GlCase {
        int code;
        COLORREF colour;
        bool logicOp;
        bool stipple;
    } gl[] = {
        {0, RGB(255, 0, 0), false, false},   // mode 2
        {1, RGB(255, 255, 0), false, false},
        {2, RGB(255, 255, 255), true, true},  // mode 7, XOR
        {3, RGB(255, 255, 255), true, false}, // mode 5, XOR
        {255, RGB(0, 0, 0), false, false},
    };
    for (const GlCase& c : gl) {
        RecordingElem e;
        DrawElemInActiveView(&e, c.code, 0, nullptr);
        EXPECT_EQ(e.mode, 8) << c.code;
        EXPECT_EQ(e.colour, c.colour) << c.code;
        EXPECT_EQ(e.logicOp, c.logicOp) << c.code;
        EXPECT_EQ(e.stipple, c.stipple) << c.code;
    }
    // GDI: the red, yellow, dashed and dark-blue pens; code 3 in XOR; 254 the owner's pen.
    SetDisplayMode(DISPLAY_GDI);
    struct GdiCase {
        int code;
        COLORREF colour;
        int rop;
    } gdi[] = {
        {0, RGB(255, 0, 0), R2_COPYPEN},
        {1, RGB(255, 255, 0), R2_COPYPEN},
        {2, RGB(0, 0, 75), R2_COPYPEN},
        {3, RGB(255, 0, 0), R2_XORPEN},
        {255, RGB(0, 0, 75), R2_COPYPEN},
    };
    for (const GdiCase& c : gdi) {
        RecordingElem e;
        DrawElemInActiveView(&e, c.code, 0, nullptr);
        EXPECT_EQ(e.colour, c.colour) << c.code;
        EXPECT_EQ(e.rop, c.rop) << c.code;
    }
    TestOp owner(5);
    owner.strategy = -1;
    RecordingElem e;
    DrawElemInActiveView(&e, 254, 0, &owner);
    EXPECT_EQ(e.colour, GetProfilesLayerColor());
    EXPECT_EQ(e.mode, 8);
    owner.colour = 2;   // drawn as plain geometry: the geometry pen and mode 0
    DrawElemInActiveView(&e, 254, 0, &owner);
    EXPECT_EQ(e.colour, GetGeometryLayerColor());
    EXPECT_EQ(e.mode, 0);
    // Without an owner nothing is drawn.
    RecordingElem none;
    DrawElemInActiveView(&none, 254, 0, nullptr);
    EXPECT_EQ(none.mode, -1);
    SetDisplayMode(DISPLAY_OPENGL);
}

TEST_F(GraphicTest, FitResizeAndRenderScale)
{
    ASSERT_TRUE(view.HasGLContext());
    // An empty document: -500 to 500 in X and Y within the client area less 40 pixels.
    view.ZoomAll();
    EXPECT_DOUBLE_EQ(view.GetScale(), 560 / 1000.0005);
    const double fitted = view.GetScale();
    // 800 x 600 to 800 x 300: the height changed more, the scale is halved.
    view.OnSize(800, 300);
    EXPECT_DOUBLE_EQ(view.GetScale(), fitted / 2);
    EXPECT_EQ(view.GetPanOffset().y, 150);
    view.OnSize(800, 600);
    // From a zero size the scale is kept.
    view.SetRenderArea(0, 0, 0, 0);
    view.OnSize(800, 600);
    EXPECT_DOUBLE_EQ(view.GetScale(), fitted);
    // A 350 x 350 rendering: the width differs more, the scale is multiplied by 350/800 while
    // it draws; scale, pan offset and render area are as they were afterwards.
    CMemFile png;
    const CVector pan = view.GetPanOffset();
    ASSERT_TRUE(view.RenderToBitmap(&png, "", "", 350, 350));
    EXPECT_DOUBLE_EQ(view.drawnScale, fitted * 350 / 800);
    EXPECT_EQ(view.drawnArea, CRect(0, 0, 350, 350));
    EXPECT_DOUBLE_EQ(view.GetScale(), fitted);
    EXPECT_EQ(view.GetPanOffset().x, pan.x);
    EXPECT_EQ(view.GetRenderArea(), CRect(0, 0, 800, 600));
    // What was written is a PNG of that size.
    std::string bytes(static_cast<size_t>(png.GetLength()), '\0');
    png.SeekToBegin();
    png.Read(bytes.data(), static_cast<UINT>(bytes.size()));
    QImage im;
    ASSERT_TRUE(im.loadFromData(reinterpret_cast<const uchar*>(bytes.data()), static_cast<int>(bytes.size()), "PNG"));
    EXPECT_EQ(im.width(), 350);
    EXPECT_EQ(im.height(), 350);
}

// The zoom that the DXF import posts after the open's own one finds the view fitted and draws
// nothing again; what waits for a paint is still painted; a changed drawing is fitted anew.
TEST_F(GraphicTest, ZoomAllOnAFittedViewDrawsNothingTwice)
{
    frame.ShowWindow(SW_SHOW);
    UiTestProcessEvents();
    CUsinagesDoc& d = *doc;
    d.GetGeomPool()->geometry->AddTail(new CSegment_type(-40, 0, 0, 40, 10, 0));
    auto zoom = [this] {
        view.ZoomAll();
        UiTestProcessEvents();
    };
    zoom();
    const int once = view.draws;
    EXPECT_GE(once, 1);
    const double scale = view.GetScale();
    zoom();
    EXPECT_EQ(view.draws, once);
    view.Invalidate(FALSE);
    view.ZoomAll();
    EXPECT_EQ(view.draws, once + 1) << "the waiting invalidation, painted at once";
    d.GetGeomPool()->geometry->AddTail(new CSegment_type(-400, 0, 0, 400, 0, 0));
    zoom();
    EXPECT_EQ(view.draws, once + 2);
    EXPECT_LT(view.GetScale(), scale);
}

TEST_F(GraphicTest, WhiteAndBlueImagesAndHiddenGeometry)
{
    CUsinagesDoc& d = *doc;
    // A pool segment (automatic colour) and an operation marked as a profile.
    d.GetGeomPool()->geometry->AddTail(new CSegment_type(-400, 0, 0, 400, 0, 0));
    TestOp* profile = Add(d, new TestOp(5));
    profile->strategy = -1;
    profile->machinable = 1;
    profile->attributes.SetColor(static_cast<int>(RGB(0, 255, 0)));
    profile->geometry->AddTail(new CSegment_type(0, -400, 0, 0, 400, 0));
    view.ZoomAll();
    // "white": white background, the print colours (the pool's segment in the "Geometrie"
    // print colour, grey).
    QImage white = Render("white");
    ASSERT_FALSE(white.isNull());
    EXPECT_GT(Count(white, qRgb(255, 255, 255)), 200 * 150 / 2);
    EXPECT_GT(Count(white, qRgb(127, 127, 127)), 50);
    EXPECT_GT(Count(white, qRgb(0, 255, 0)), 50);
    EXPECT_EQ(GetGeometryLayerColor(), 0xC8C060u);   // the colours are put back
    // "blue": the normal background, into screen_copy_blue.png.
    QImage blue = Render("blue");
    ASSERT_FALSE(blue.isNull());
    EXPECT_LT(Count(blue, qRgb(255, 255, 255)), 200 * 150 / 2);
    // "Geometrie" hidden: the pool is not drawn, the profile is.
    SetGeometryLayerShown(0);
    QImage hidden = Render("white");
    SetGeometryLayerShown(1);
    EXPECT_EQ(Count(hidden, qRgb(127, 127, 127)), 0);
    EXPECT_GT(Count(hidden, qRgb(0, 255, 0)), 50);
}

TEST_F(GraphicTest, TheSimulatedToolIsDrawnAtItsPosition)
{
    CUsinagesDoc& d = *doc;
    TestOp* op = Add(d, new TestOp(1));
    CTool tool;
    tool.Family = TOOL_FAMILY_MILL;
    tool.diameter.SetValue(100);
    d.m_SimulatedUsinage = op;
    d.simTool = &tool;
    view.ZoomAll();
    // The tool (green) on either side of the model's centre, by its position alone.
    for (double x : {-300.0, 300.0}) {
        SCOPED_TRACE(x);
        d.m_Sim.toolPos = CVector(x, 0, 0);
        const QImage im = Render("blue");
        ASSERT_FALSE(im.isNull());
        int left = 0, right = 0;
        for (int y = 0; y < im.height(); ++y)
            for (int px = 0; px < im.width(); ++px)
                if ((im.pixel(px, y) & 0xFFFFFF) == (qRgb(0, 255, 0) & 0xFFFFFF))
                    ++(px < im.width() / 2 ? left : right);
        EXPECT_GT(x < 0 ? left : right, 10);
        EXPECT_EQ(x < 0 ? right : left, 0);
    }
    d.m_SimulatedUsinage = nullptr;
    d.simTool = nullptr;
}

TEST_F(GraphicTest, MachiningPathsAreDrawnWhereTheyLie)
{
    CUsinagesDoc& d = *doc;
    view.ZoomAll();
    const QImage without = Render("blue");
    // A path on the right of the model's centre: the pixels that change are all on the right.
    TestOp* op = Add(d, new TestOp(1));
    op->path->AddTail(new CSegment_type(300, -400, 0, 300, 400, 0));
    const QImage with = Render("blue");
    ASSERT_FALSE(without.isNull());
    ASSERT_EQ(with.size(), without.size());
    int left = 0, right = 0;
    for (int y = 0; y < with.height(); ++y)
        for (int x = 0; x < with.width(); ++x)
            if (with.pixel(x, y) != without.pixel(x, y))
                ++(x < with.width() / 2 ? left : right);
    EXPECT_GT(right, 50);
    EXPECT_EQ(left, 0);
}

TEST_F(GraphicTest, PrintingToAPdfPage)
{
    const int before = view.draws;
    CPrintInfo info;
    info.m_strPdfPath = (home->path() + "/page.pdf").c_str();
    ASSERT_TRUE(view.PrintPages(&info));
    EXPECT_GT(view.draws, before);
    const CSize dib = view.GetLastPrintDibSize();
    EXPECT_GT(dib.cx, 0);
    EXPECT_LE(static_cast<double>(dib.cx) * dib.cy, 2e7);
    // The view's aspect ratio, 600 / 800.
    EXPECT_NEAR(static_cast<double>(dib.cy) / dib.cx, 0.75, 0.01);
    EXPECT_GT(std::filesystem::file_size(home->path() + "/page.pdf"), 1000u);
    // The view draws as before afterwards.
    CMemFile png;
    EXPECT_TRUE(view.RenderToBitmap(&png, "", "", 100, 100));
    EXPECT_GT(png.GetLength(), 100u);
}

TEST_F(GraphicTest, ModelPointOnAPlaneFacingTheViewer)
{
    view.ZoomAll();
    doc->m_DrawingHeight = 12.5;
    CMatrix44 screen;
    view.GetScreenMatrix(screen);
    CVector p(100, 50, 0);
    p.Transform(screen);
    CVector back;
    view.ScreenToModel(p.x, p.y, back);
    EXPECT_NEAR(back.x, 100, 1e-6);
    EXPECT_NEAR(back.y, 50, 1e-6);
    EXPECT_EQ(back.z, 12.5);
}


TEST_F(GraphicTest, RotaryAxesTurnTheShortWayWithinTheLimits)
{
    // A table axis about Z, free sense, limits 0..300 degrees.
    CUsinagesDoc& d = *doc;
    d.m_Axes.axe[0] = 1;
    d.m_Axes.dz[0] = 1;
    d.m_Axes.sens_rotation[0] = 0;
    d.m_Axes.limit_moins[0] = 0;
    d.m_Axes.limit_plus[0] = 300;
    const double deg = M_PI / 180;
    struct Case { double from, to, turned; int frames; } cases[] = {
        {10, 100, 90, 30},     // one frame per 3 degrees
        {100, 10, -90, 30},
        {10, 290, 280, 0},     // the short way (-80) passes below 0: the long way, not animated
        {290, 10, -280, 0},
        {200, 305, 105, 0},    // the end angle beyond the limit: the same way, not animated
    };
    for (const Case& c : cases) {
        view.GetViewMatrix() = CMatrix44();
        CMatrix44 expected;
        d.RotaryAxesMatrix(expected, c.turned * deg, 0);
        view.AnimateRotaryAxes(true, true, c.from * deg, 0, c.to * deg, 0);
        for (int k = 0; k < 16; ++k)
            EXPECT_NEAR(view.GetViewMatrix().m[k], expected.m[k], 1e-9) << c.from << " -> " << c.to;
        EXPECT_EQ(view.GetRotaryFrames(), c.frames) << c.from << " -> " << c.to;
    }
}

TEST_F(GraphicTest, AWorkPlaneTurnedDuringASimulationCarriesTheToolFrameByFrame)
{
    // A table axis about Z and a head axis about X through (0, 0, 50).
    CUsinagesDoc& d = *doc;
    d.m_Axes.axe[0] = 1;
    d.m_Axes.dz[0] = 1;
    d.m_Axes.axe[1] = 1;
    d.m_Axes.axe_broche[1] = 1;
    d.m_Axes.dx[1] = 1;
    d.m_Axes.oz[1] = 50;
    for (int i = 0; i < 2; ++i) {
        d.m_Axes.sens_rotation[i] = 0;
        d.m_Axes.limit_moins[i] = -360;
        d.m_Axes.limit_plus[i] = 360;
    }
    const double deg = M_PI / 180;
    const double a = 62 * deg, b = 30 * deg;   // 20 frames of 3 degrees
    CMatrix44 startView;
    startView.SetRotation(0, 0.3);
    CMatrix44 startTool;
    startTool.SetTranslation(5, 6, 7);
    // Where the part and the tool stand at the fraction f of the turn: the table's turn in
    // model coordinates, then the view.
    const auto expected = [&](double f) {
        CMatrix44 table, t = startTool;
        ApplyRotaryAxes(d.GetKinematics(), table, &t, a * f, b * f);
        return std::make_pair(table * startView, t);
    };
    const auto expectNear = [](const CMatrix44& got, const CMatrix44& want, const char* what) {
        for (int k = 0; k < 16; ++k)
            EXPECT_NEAR(got.m[k], want.m[k], 1e-9) << what << " [" << k << "]";
    };

    TestOp* op = Add(d, new TestOp(1));
    CTool tool;
    tool.Family = TOOL_FAMILY_MILL;
    d.m_SimulatedUsinage = op;
    d.simTool = &tool;
    d.m_Sim.toolMatrix = startTool;
    view.GetViewMatrix() = startView;
    frame.ShowWindow(SW_SHOW);   // each frame is drawn at once
    view.ShowWindow(SW_SHOW);
    UiTestProcessEvents();
    view.recordFrames = true;
    view.AnimateRotaryAxes(true, true, 0, 0, a, b);
    ASSERT_EQ(view.GetRotaryFrames(), 20);
    ASSERT_EQ(view.frames.size(), 20u);   // frames 1 to 19, then the end
    const auto middle = expected(0.5);
    expectNear(view.frames[9].first, middle.first, "view at the middle frame");
    expectNear(view.frames[9].second, middle.second, "tool at the middle frame");
    const auto end = expected(1.0);
    expectNear(view.frames.back().second, end.second, "tool at the end");
    expectNear(d.m_Sim.toolMatrix, end.second, "tool kept at the end");
    expectNear(view.GetViewMatrix(), end.first, "view at the end");
    // The head turned the tool: it is not where it started.
    EXPECT_GT(std::fabs(d.m_Sim.toolMatrix.m[5] - startTool.m[5]), 0.1);

    // Without a simulation only the view turns.
    d.m_SimulatedUsinage = nullptr;
    d.simTool = nullptr;
    d.m_Sim.toolMatrix = startTool;
    view.GetViewMatrix() = startView;
    view.frames.clear();
    view.AnimateRotaryAxes(true, true, 0, 0, a, b);
    expectNear(d.m_Sim.toolMatrix, startTool, "tool without a simulation");
    CMatrix44 table;
    d.RotaryAxesMatrix(table, a, b);
    expectNear(view.GetViewMatrix(), table * startView, "view without a simulation");
    view.recordFrames = false;
}

TEST_F(GraphicTest, TheTableTurnsThePartAboutItsAxisInModelSpaceAndTheHeadTurnsTheToolAboutItsPivot)
{
    // A table axis about X through (20, 15, 0) and a head axis about Y through (0, 0, 100),
    // the program origin at (1, 2, 3); a view looking along a turned direction, centred on the
    // part as the fit leaves it.
    CUsinagesDoc& d = *doc;
    d.m_ProgramOrigin->SetStartPoint(1, 2, 3);
    ASSERT_NEAR(d.GetProgramOrigin().z, 3, 1e-12);
    d.m_Axes.axe[0] = 1;
    d.m_Axes.dx[0] = 1;
    d.m_Axes.ox[0] = 20;
    d.m_Axes.oy[0] = 15;
    d.m_Axes.axe[1] = 1;
    d.m_Axes.axe_broche[1] = 1;
    d.m_Axes.dx[1] = 0;
    d.m_Axes.dy[1] = 1;
    d.m_Axes.dz[1] = 0;
    d.m_Axes.oz[1] = 100;
    for (int i = 0; i < 2; ++i) {
        d.m_Axes.sens_rotation[i] = 0;
        d.m_Axes.limit_moins[i] = -360;
        d.m_Axes.limit_plus[i] = 360;
    }
    const double deg = M_PI / 180;
    const double a = 50 * deg, b = 30 * deg;   // 16 frames of 3.125 degrees
    CMatrix44 startView;
    startView.SetRotation(2, 0.4);
    startView.Rotate(0, -0.7);
    startView.SetTranslation(-24.75, -19.5, 3);
    const CVector tableCentre(21, 17, 3), pivot(0, 0, 100), tip(20, 37, 2);
    // Closed forms, right-handed: q turned by t about X through c, about Y through p.
    const auto aboutX = [](CVector q, const CVector& c, double t) {
        q = q - c;
        return c + CVector(q.x, q.y * std::cos(t) - q.z * std::sin(t), q.y * std::sin(t) + q.z * std::cos(t));
    };
    const auto aboutY = [](CVector q, const CVector& c, double t) {
        q = q - c;
        return c + CVector(q.x * std::cos(t) + q.z * std::sin(t), q.y, -q.x * std::sin(t) + q.z * std::cos(t));
    };
    const auto through = [](CVector q, const CMatrix44& m) {
        q.Transform(m);
        return q;
    };
    const auto expectAt = [](const CVector& got, const CVector& want, const std::string& what) {
        EXPECT_NEAR(got.x, want.x, 1e-9) << what;
        EXPECT_NEAR(got.y, want.y, 1e-9) << what;
        EXPECT_NEAR(got.z, want.z, 1e-9) << what;
    };

    TestOp* op = Add(d, new TestOp(1));
    CTool tool;
    tool.Family = TOOL_FAMILY_MILL;
    d.m_SimulatedUsinage = op;
    d.simTool = &tool;
    d.m_Sim.toolMatrix = CMatrix44();
    d.m_Sim.toolPos = tip;
    view.GetViewMatrix() = startView;
    frame.ShowWindow(SW_SHOW);
    view.ShowWindow(SW_SHOW);
    UiTestProcessEvents();
    view.recordFrames = true;
    view.AnimateRotaryAxes(true, true, 0, 0, a, b);
    ASSERT_EQ(view.GetRotaryFrames(), 16);
    ASSERT_EQ(view.frames.size(), 16u);
    const CVector corner(3, -4, 5);
    for (int i : {8, 16}) {
        const double f = i / 16.0;
        const std::string at = "frame " + std::to_string(i);
        const CMatrix44& shown = view.frames[i - 1].first;
        // The part turns about the table's own axis: its centre stays where the view shows it.
        expectAt(through(tableCentre, shown), through(tableCentre, startView), at + ": the table centre");
        expectAt(through(corner, shown), through(aboutX(corner, tableCentre, a * f), startView), at + ": a part point");
        // The tool's tip turns about the head's pivot (the inverse turn), then rides on the part.
        const CVector carried = aboutY(tip, pivot, -b * f);
        expectAt(view.toolPositions[i - 1], carried, at + ": the tool position");
        expectAt(through(view.toolPositions[i - 1], shown), through(aboutX(carried, tableCentre, a * f), startView),
                 at + ": the tool as drawn");
    }
    expectAt(d.m_Sim.toolPos, aboutY(tip, pivot, -b), "the tool kept at the end");

    // Without a simulation only the view turns, the same way.
    d.m_SimulatedUsinage = nullptr;
    d.simTool = nullptr;
    d.m_Sim.toolPos = tip;
    view.GetViewMatrix() = startView;
    view.AnimateRotaryAxes(true, true, 0, 0, a, b);
    expectAt(through(corner, view.GetViewMatrix()), through(aboutX(corner, tableCentre, a), startView),
             "the view without a simulation");
    expectAt(d.m_Sim.toolPos, tip, "the tool without a simulation");
    view.recordFrames = false;
}

TEST_F(GraphicTest, OpenGlSetUpFailuresNameTheCallAndItsError)
{
    struct Case {
        std::vector<const char*> failing;
        const char* message;   // none: the context is made
    } cases[] = {
        {{"ChoosePixelFormat"}, nullptr},   // format 1 is taken instead
        {{"ChoosePixelFormat", "DescribePixelFormat"}, "DescribePixelFormat returned error code 71."},
        {{"SetPixelFormat"}, "SetPixelFormat returned error code 71."},
        {{"wglCreateContext"}, "wglCreateContext returned error code 71."},
        {{"wglMakeCurrent"}, "wglMakeCurrent returned error code 71."},
    };
    for (const Case& c : cases) {
        Boxes boxes;
        for (const char* f : c.failing)
            GlTestFailNextCall(f, 71);
        RecordingGraphic other;
        doc->AddView(&other);
        ASSERT_TRUE(other.CreateView(&frame, AFX_IDW_PANE_FIRST + 1));
        if (c.message) {
            ASSERT_EQ(boxes.texts.size(), 1u) << c.failing.back();
            EXPECT_EQ(boxes.texts[0], c.message);
            EXPECT_FALSE(other.HasGLContext());
        } else {
            EXPECT_TRUE(boxes.texts.empty());
            EXPECT_TRUE(other.HasGLContext());
        }
        other.DestroyWindow();
        doc->RemoveView(&other);
    }
}

TEST_F(GraphicTest, F1InTheOrientationDialogReachesTheApplicationsHelpOnce)
{
    std::vector<CString> topics;
    auto pressF1 = [&] {
        UiTestReset();
        aff_orientation dlg(nullptr, &view);
        UiTestPushDialogStep([](CDialog& d) {
            UiTestPressKey(&d, VK_F1);
            UiTestClickButton(&d, IDOK);
        });
        EXPECT_EQ(dlg.DoModal(), IDOK);
    };
    MainFrame_SetHelp([&](const CString& topic) { topics.push_back(topic); });
    pressF1();
    EXPECT_EQ(topics, (std::vector<CString>{"000144"}));
    // Without a handler nothing opens and nothing fails.
    MainFrame_SetHelp(nullptr);
    pressF1();
    EXPECT_EQ(topics.size(), 1u);
}
