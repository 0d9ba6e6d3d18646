// The view's pictures with the speed-ups of its repaint against the plain drawing of every
// element, pixel for pixel, in OpenGL (OSMesa) and GDI, on generated drawings seen whole,
// zoomed into a corner, turned in space and edge-on.
#include "../../document/tests/DocFixture.h"

#include <QImage>
#include <QPainter>

#include <cmath>
#include <functional>
#include <random>

#include "frame/Graphic.h"
#include "geometry/Arc_type.h"
#include "geometry/ElPick.h"
#include "geometry/GrElemTree.h"
#include "geometry/Point_type.h"
#include "geometry/Polyline_type.h"
#include "geometry/SelRectElem.h"
#include "geometry/Segment_type.h"
#include "gl/wgl.h"
#include "picking/PickElem.h"
#include "ui/DocView.h"
#include "ui/UiTest.h"
#include "ui/DC_p.h"

using namespace docfix;

// The widget of a window (platform/ui).
QWidget* WidgetOf(const CWnd* wnd);

namespace {

// A segment that counts its drawings.
class CountingSegment : public CSegment_type {
public:
    using CSegment_type::CSegment_type;
    void DrawGDI(CDocDrawState* doc, CDC* dc, const CMatrix44* view, int drawType) override
    {
        ++draws;
        CSegment_type::DrawGDI(doc, dc, view, drawType);
    }
    void DrawGL(const CMatrix44* view, int drawType) override
    {
        ++draws;
        CSegment_type::DrawGL(view, drawType);
    }
    int draws = 0;
};

// A segment drawn with the depth test on, as facet models and pictures draw.
class DepthTestedSegment : public CSegment_type {
public:
    using CSegment_type::CSegment_type;
    void DrawGL(const CMatrix44* view, int drawType) override
    {
        glEnable(GL_DEPTH_TEST);
        CSegment_type::DrawGL(view, drawType);
        glDisable(GL_DEPTH_TEST);
    }
};

struct ViewCase {
    const char* name;
    double scale;       // pixels per millimetre
    double panX, panY;  // model point at the view's centre
    double turnX, turnZ;  // view rotations (radians) about X then Z
};

class ViewImageTest : public DocTest, public ::testing::WithParamInterface<BYTE> {
protected:
    void SetUp() override
    {
        DocTest::SetUp();
        SetDisplayMode(GetParam());
        MivoSettings().bkgColor1 = static_cast<int>(RGB(0, 0, 64));
        MivoSettings().bkgColor2 = static_cast<int>(RGB(0, 64, 128));
        CUsinagesDoc& d = NewDoc();
        frame.Create(nullptr, "frame", WS_OVERLAPPEDWINDOW, CRect(0, 0, 900, 700), nullptr, 0);
        d.AddView(&view);
        ASSERT_TRUE(view.CreateView(&frame, AFX_IDW_PANE_FIRST));
        view.MoveWindow(0, 0, 400, 300);
        view.OnInitialUpdate();
        view.OnSize(400, 300);
        SetActiveGraphic(&view);
    }
    void TearDown() override
    {
        CGraphic::SetWindowCulling(true);
        SetActiveGraphic(nullptr);
        view.DestroyWindow();
        frame.DestroyWindow();
        if (doc)
            doc->RemoveView(&view);
        DocTest::TearDown();
        SetDisplayMode(DISPLAY_GDI);
    }
    void Look(const ViewCase& c)
    {
        CMatrix44& m = view.GetViewMatrix();
        m.SetIdentity();
        m.Rotate(0, c.turnX);
        m.Rotate(2, c.turnZ);
        CVector centre(c.panX, c.panY, 0);
        centre.Transform(m);
        m.SetTranslation(-centre.x, -centre.y, -centre.z);
        view.SetScale(c.scale);
    }
    // The picture of the window's size as the view paints it.
    QImage Picture(bool culling)
    {
        CGraphic::SetWindowCulling(culling);
        const std::string folder = home->path();
        EXPECT_TRUE(view.RenderToBitmap(nullptr, "blue", folder.c_str(), 400, 300));
        CGraphic::SetWindowCulling(true);
        return QImage(QString::fromStdString(folder + "/screen_copy_blue.png")).convertToFormat(QImage::Format_RGB32);
    }
    static int Differences(const QImage& a, const QImage& b)
    {
        if (a.size() != b.size())
            return -1;
        int n = 0;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x)
                n += a.pixel(x, y) != b.pixel(x, y);
        return n;
    }
    // Pixels that are not the background's (a gradient from top to bottom: every row's
    // first pixel is taken as the row's background).
    static int Drawn(const QImage& a)
    {
        int n = 0;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 1; x < a.width(); ++x)
                n += a.pixel(x, y) != a.pixel(0, y) && a.pixel(x, y) != a.pixel(a.width() - 1, y);
        return n;
    }
    // Segments, arcs (tiny, large, full circles, crossing the window's edges), polylines,
    // points and elements of several colours, scattered over 1000 mm and beyond.
    void FillHostileDrawing(unsigned seed, int count)
    {
        CGrElemTree* pool = doc->GetGeomPool()->geometry;
        std::mt19937 rng(seed);
        std::uniform_real_distribution<double> pos(-500, 500), len(0.01, 40), ang(0, 2 * M_PI), z(-30, 30);
        const COLORREF colours[4] = {static_cast<COLORREF>(-1), RGB(255, 0, 0), RGB(0, 255, 0), RGB(255, 255, 0)};
        for (int i = 0; i < count; ++i) {
            const CVector a(pos(rng), pos(rng), i % 7 == 0 ? z(rng) : 0);
            const double l = i % 50 == 0 ? 300 : len(rng), t = ang(rng);
            CGraphicElem* e = nullptr;
            switch (i % 5) {
            case 0:
            case 1:
                e = new CSegment_type(a, a + CVector(l * std::cos(t), l * std::sin(t), i % 11 == 0 ? 5 : 0));
                break;
            case 2: {
                const CVector c = a + CVector(l * std::cos(t), l * std::sin(t), 0);
                const CVector end = i % 3 == 0 ? a : c + CVector(l * std::cos(t + 2.5), l * std::sin(t + 2.5), 0);
                e = new CArc_type(a, end, i % 4 ? 1 : -1, c);
                break;
            }
            case 3: {
                CVector pts[4] = {a, a + CVector(l, 0, 0), a + CVector(l, l / 2, 0), a + CVector(0, l, 0)};
                e = new CPolyline_type(4, pts);
                break;
            }
            default:
                e = new CPoint_type(a.x, a.y, a.z);
                break;
            }
            e->GetAttributes().SetColor(static_cast<int>(colours[i % 4]));
            pool->AddTail(e);
        }
    }

    CWnd frame;
    CGraphic view;
};

}  // namespace

TEST_P(ViewImageTest, PicturesWithAndWithoutCullingAreTheSame)
{
    FillHostileDrawing(132, 3000);
    const ViewCase cases[] = {
        {"whole", 0.25, 0, 0, 0, 0},
        {"corner", 4, 480, -470, 0, 0},
        {"zoomed in between elements", 40, 123.4, -56.7, 0, 0},
        {"beyond the drawing", 2, 900, 900, 0, 0},
        {"turned in space", 1.5, 100, 50, -1.0, 0.6},
        {"turned nearly edge-on", 1.2, 0, 0, -1.5707, 0.3},
        {"edge-on", 1.0, 0, 0, -M_PI / 2, 0},
    };
    for (const ViewCase& c : cases) {
        SCOPED_TRACE(c.name);
        Look(c);
        const QImage plain = Picture(false);
        const QImage culled = Picture(true);
        ASSERT_FALSE(plain.isNull());
        EXPECT_EQ(Differences(plain, culled), 0);
        if (std::string(c.name) != "beyond the drawing")
            EXPECT_GT(Drawn(plain), 100);
    }
}

TEST_P(ViewImageTest, ElementsOutsideTheWindowAreNotDrawn)
{
    CGrElemTree* pool = doc->GetGeomPool()->geometry;
    std::vector<CountingSegment*> inside, outside;
    for (int i = 0; i < 200; ++i) {
        auto* e = new CountingSegment(CVector(i % 20, i / 20, 0), CVector(i % 20 + 0.5, i / 20, 0));
        (i % 2 ? inside : outside).push_back(e);
        if (i % 2 == 0)
            e->Translate(400, 0, 0);
        pool->AddTail(e);
    }
    pool->ReindexAll();
    Look({"near the origin", 10, 10, 5, 0, 0});
    const QImage im = Picture(true);
    int drawnInside = 0, drawnOutside = 0;
    for (auto* e : inside)
        drawnInside += e->draws;
    for (auto* e : outside)
        drawnOutside += e->draws;
    EXPECT_EQ(drawnInside, 100);
    EXPECT_EQ(drawnOutside, 0);
    EXPECT_GT(Drawn(im), 100);
    // Without culling all are drawn.
    Picture(false);
    drawnOutside = 0;
    for (auto* e : outside)
        drawnOutside += e->draws;
    EXPECT_EQ(drawnOutside, 100);
}

// A pick drawn in the view (the flash, the selection pen) shows at once, over the frame on
// screen: the rest of the scene is not drawn again.
TEST_P(ViewImageTest, APickDrawnInTheViewRedrawsNothingElse)
{
    CGrElemTree* pool = doc->GetGeomPool()->geometry;
    std::vector<CountingSegment*> others;
    for (int i = 0; i < 50; ++i) {
        auto* e = new CountingSegment(CVector(-40 + i * 1.5, -20, 0), CVector(-40 + i * 1.5, 20, 0));
        others.push_back(e);
        pool->AddTail(e);
    }
    auto* picked = new CSegment_type(CVector(-50, 30, 0), CVector(50, 30, 0));
    pool->AddTail(picked);
    Look({"all", 2, 0, 0, 0, 0});
    frame.ShowWindow(SW_SHOW);
    view.ShowWindow(SW_SHOW);
    UiTestProcessEvents();
    view.RedrawNow();
    UiTestProcessEvents();
    auto draws = [&] {
        int n = 0;
        for (auto* e : others)
            n += e->draws;
        return n;
    };
    // Red pixels on screen (the selection pen), in the row of the picked segment.
    auto reds = [&] {
        // On screen: the OpenGL frame, or the kept scene under the layer drawn directly.
        QWidget* w = WidgetOf(&view);
        const QImage* base = GetParam() == DISPLAY_OPENGL ? gdi::WindowGLFrame(w) : gdi::WindowScene(w);
        if (!base)
            return -1;
        QImage im = base->convertToFormat(QImage::Format_RGB32);
        if (GetParam() != DISPLAY_OPENGL)
            if (const QImage* layer = gdi::WidgetDirectLayer(w)) {
                QPainter p(&im);
                p.drawImage(0, 0, *layer);
            }
        int n = 0;
        for (int y = 85; y <= 95 && y < im.height(); ++y)
            for (int x = 0; x < im.width(); ++x)
                n += qRed(im.pixel(x, y)) > 200 && qGreen(im.pixel(x, y)) < 60 && qBlue(im.pixel(x, y)) < 60;
        return n;
    };
    const int before = draws();
    ASSERT_GT(before, 0);
    const int redBefore = reds();
    ASSERT_GE(redBefore, 0);
    DrawElemInActiveView(picked, 0, 0, doc->GetGeomPool());
    UpdateActiveView();
    UiTestProcessEvents();
    EXPECT_EQ(draws(), before);
    EXPECT_GT(reds(), redBefore + 150);
}

// A repaint of the overlay alone (the selection box, the picks, the work planes) over the
// drawing that the repaint before kept is, pixel for pixel, the whole scene's repaint; what
// changes the drawing (a new element, the view moved, the depth test in the drawing, a repaint
// asked for by another) draws the whole scene.
TEST_P(ViewImageTest, TheOverlayOverTheKeptDrawingIsTheWholeRepaint)
{
    if (GetParam() != DISPLAY_OPENGL)
        GTEST_SKIP() << "the drawing is kept in OpenGL only";
    FillHostileDrawing(1321, 3000);
    CGrElemTree* pool = doc->GetGeomPool()->geometry;
    // The drawing ends in a dashed line of its own colour: the overlay starts from that state.
    auto* dashed = new CSegment_type(CVector(-60, -60, 0), CVector(60, 40, 0));
    dashed->GetAttributes().SetColor(static_cast<int>(RGB(0, 200, 255)));
    dashed->GetAttributes().SetLineStyle(2);
    pool->AddTail(dashed);
    pool->ReindexAll();
    frame.ShowWindow(SW_SHOW);
    view.ShowWindow(SW_SHOW);
    auto* pick = new CPickElem(doc.get(), 0xFFFF, 0, 0xFFFFFFFF, nullptr);
    doc->SetCurrentTool(pick);
    pick->SetFlags(PICK_SEL_INSIDE_OR_CROSSING);
    UiTestProcessEvents();
    auto shown = [&] {
        const QImage* f = gdi::WindowGLFrame(WidgetOf(&view));
        return f ? f->convertToFormat(QImage::Format_RGB32) : QImage();
    };
    auto whole = [&] {
        view.Invalidate(FALSE);
        view.UpdateWindow();
        EXPECT_FALSE(view.LastRepaintReusedDrawing());
        return shown();
    };
    auto overlay = [&] {
        view.InvalidateOverlay();
        view.UpdateWindow();
        return shown();
    };
    struct OverlayCase {
        const char* name;
        ViewCase look;
        std::function<void()> change;
    };
    // Picks as a box selection leaves them: every n-th element of the drawing.
    auto select = [&](int every) {
        int i = 0;
        for (POSITION p = pool->GetHeadPosition(); p; ++i) {
            CGraphicElem* e = pool->GetNext(p);
            CVector lo, hi;
            e->GetBoundingBox(&lo, &hi);
            if (i % every == 0)
                pick->GetPicked().AddTail(new ElPick(e, doc->GetGeomPool(), (lo.x + hi.x) / 2, (lo.y + hi.y) / 2, 0));
        }
    };
    CSelRectElem* box = nullptr;
    const OverlayCase cases[] = {
        {"nothing changed", {"whole", 0.25, 0, 0, 0, 0}, [] {}},
        {"a box selection's picks", {"corner", 4, 20, -10, 0, 0}, [&] { select(5); }},
        {"the selection box being drawn", {"in", 1.5, 0, 0, 0, 0}, [&] {
             box = new CSelRectElem(50, 40, 300, 250);
             box->SetRect(50, 40, 300, 250, 1, 0x3232FF, 0xFFFFFF, 255, 127);
             doc->AddElem(box);
         }},
        {"the selection box gone, more picks", {"in", 1.5, 0, 0, 0, 0}, [&] {
             doc->DeleteElem(box);
             select(3);
         }},
        {"turned in space, picks", {"turned", 1.2, 100, 50, -1.0, 0.6}, [&] { select(2); }},
    };
    for (const OverlayCase& c : cases) {
        SCOPED_TRACE(c.name);
        Look(c.look);
        whole();
        c.change();
        UiTestProcessEvents();
        const QImage over = overlay();
        EXPECT_TRUE(view.LastRepaintReusedDrawing());
        const QImage all = whole();
        ASSERT_FALSE(all.isNull());
        EXPECT_EQ(Differences(over, all), 0);
        EXPECT_GT(Drawn(all), 100);
        // The picks are drawn: the picture differs from the drawing alone.
        if (!pick->GetPicked().IsEmpty()) {
            std::vector<ElPick*> saved;
            while (!pick->GetPicked().IsEmpty())
                saved.push_back(pick->GetPicked().RemoveHead());
            EXPECT_GT(Differences(whole(), all), 100);
            for (ElPick* r : saved)
                pick->GetPicked().AddTail(r);
        }
    }
    // What changes the drawing is drawn.
    Look({"whole", 0.25, 0, 0, 0, 0});
    whole();
    auto* added = new CSegment_type(CVector(-400, 0, 0), CVector(400, 0, 0));
    pool->AddTail(added);
    view.Invalidate(FALSE);
    const QImage afterAdd = overlay();
    EXPECT_FALSE(view.LastRepaintReusedDrawing()) << "an element added";
    EXPECT_EQ(Differences(afterAdd, whole()), 0);
    view.SetScale(0.3);
    overlay();
    EXPECT_FALSE(view.LastRepaintReusedDrawing()) << "the view zoomed";
    // A repaint without a pick mode keeps no copy: the one before it is not put back later.
    whole();
    doc->SetCurrentTool(nullptr);
    pool->AddTail(new CSegment_type(CVector(-400, 100, 0), CVector(400, 100, 0)));
    whole();
    doc->SetCurrentTool(pick);
    const QImage afterNoMode = overlay();
    EXPECT_FALSE(view.LastRepaintReusedDrawing()) << "the copy of a repaint before one without a pick mode";
    EXPECT_EQ(Differences(afterNoMode, whole()), 0);
    whole();
    pool->AddTail(new DepthTestedSegment(CVector(0, -400, 0), CVector(0, 400, 0)));
    whole();
    overlay();
    EXPECT_FALSE(view.LastRepaintReusedDrawing()) << "the depth test in the drawing";
    doc->DeleteCurrentTool();
}

INSTANTIATE_TEST_SUITE_P(Displays, ViewImageTest, ::testing::Values(DISPLAY_GDI, DISPLAY_OPENGL),
                         [](const ::testing::TestParamInfo<BYTE>& p) {
                             return std::string(p.param == DISPLAY_OPENGL ? "OpenGL" : "GDI");
                         });
