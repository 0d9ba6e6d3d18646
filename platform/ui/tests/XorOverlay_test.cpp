// XOR feedback on windows: shapes toggled in the window's overlay, painted after the scene.
#include "ui/DC.h"
#include "ui/DC_p.h"
#include "ui/DocView.h"
#include "ui/Wnd_p.h"
#include "ui/PaintDC.h"
#include "ui/UiTest.h"
#include "ui/Wnd.h"
#include "ui/XorOverlay.h"

#include <QWidget>

#include <gtest/gtest.h>

namespace {

CXorShape Band(int l, int t, int r, int b)
{
    CXorShape s;
    s.kind = CXorShape::Rect;
    s.rop = R2_XORPEN;
    s.penColor = RGB(255, 255, 255);
    s.coords = {double(l), double(t), double(r), double(b)};
    return s;
}

TEST(XorOverlay, TogglesShapes)
{
    CXorOverlay o;
    EXPECT_TRUE(o.Toggle(Band(1, 1, 10, 10)));
    EXPECT_FALSE(o.Toggle(Band(1, 1, 10, 10)));
    EXPECT_TRUE(o.IsEmpty());

    EXPECT_TRUE(o.Toggle(Band(1, 1, 10, 10)));
    EXPECT_TRUE(o.Toggle(Band(2, 2, 12, 12)));
    EXPECT_FALSE(o.Toggle(Band(1, 1, 10, 10)));
    ASSERT_EQ(o.GetCount(), 1u);
    EXPECT_TRUE(o.Contains(Band(2, 2, 12, 12)));
    // A shape differing only by its colour or mode is another shape.
    CXorShape other = Band(2, 2, 12, 12);
    other.penColor = RGB(200, 200, 200);
    EXPECT_FALSE(o.Contains(other));
    other = Band(2, 2, 12, 12);
    other.rop = R2_NOT;
    EXPECT_FALSE(o.Contains(other));
}

class WindowXor : public ::testing::Test {
protected:
    void SetUp() override
    {
        EnsureUiApplication();
        widget = std::make_unique<QWidget>();
        widget->resize(40, 30);
        dc = gdi::CreateWindowDC(widget.get(), nullptr);
        overlay = gdi::WidgetXorOverlay(widget.get());
        ASSERT_NE(overlay, nullptr);
    }

    // The window as painted: a white scene, then its layers.
    QImage Painted()
    {
        QImage img(40, 30, QImage::Format_RGB32);
        img.fill(Qt::white);
        QPainter p(&img);
        gdi::PaintWindowLayers(widget.get(), p);
        return img;
    }

    std::unique_ptr<QWidget> widget;
    std::unique_ptr<CDC> dc;
    CXorOverlay* overlay = nullptr;
};

TEST_F(WindowXor, SameRubberBandTwiceLeavesNothing)
{
    CPen white(PS_SOLID, 1, RGB(255, 255, 255));
    dc->SelectObject(&white);
    dc->SelectStockObject(NULL_BRUSH);
    dc->SetROP2(R2_XORPEN);
    dc->Rectangle(5, 5, 20, 15);
    EXPECT_EQ(overlay->GetCount(), 1u);
    EXPECT_EQ(Painted().pixel(5, 5), qRgb(0, 0, 0));      // white XOR white
    EXPECT_EQ(Painted().pixel(10, 10), qRgb(255, 255, 255));
    dc->Rectangle(5, 5, 20, 15);
    EXPECT_TRUE(overlay->IsEmpty());
    const QImage after = Painted();
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            ASSERT_EQ(after.pixel(x, y), qRgb(255, 255, 255)) << x << "," << y;
    dc->SelectStockObject(BLACK_PEN);
}

TEST_F(WindowXor, ErasingOneBandLeavesTheOther)
{
    CPen white(PS_SOLID, 1, RGB(255, 255, 255));
    dc->SelectObject(&white);
    dc->SelectStockObject(NULL_BRUSH);
    dc->SetROP2(R2_XORPEN);
    dc->Rectangle(2, 2, 12, 12);
    dc->Rectangle(20, 10, 35, 25);
    dc->Rectangle(2, 2, 12, 12);   // erases the first one
    ASSERT_EQ(overlay->GetCount(), 1u);
    const QImage img = Painted();
    EXPECT_EQ(img.pixel(2, 2), qRgb(255, 255, 255));
    EXPECT_EQ(img.pixel(20, 10), qRgb(0, 0, 0));
    EXPECT_EQ(img.pixel(34, 24), qRgb(0, 0, 0));
    // Lines drawn with MoveTo / LineTo toggle the same way.
    dc->MoveTo(0, 28);
    dc->LineTo(30, 28);
    EXPECT_EQ(overlay->GetCount(), 2u);
    dc->MoveTo(0, 28);
    dc->LineTo(30, 28);
    EXPECT_EQ(overlay->GetCount(), 1u);
    dc->SelectStockObject(BLACK_PEN);
}

TEST_F(WindowXor, DragRectMovesItsFrame)
{
    CRect a(2, 2, 20, 20), b(5, 5, 25, 25);
    const CSize size(2, 2);
    dc->DrawDragRect(&a, size, nullptr, size);
    EXPECT_EQ(overlay->GetCount(), 1u);
    dc->DrawDragRect(&b, size, &a, size);   // erases a, draws b
    ASSERT_EQ(overlay->GetCount(), 1u);
    dc->DrawDragRect(&b, size, nullptr, size);
    EXPECT_TRUE(overlay->IsEmpty());
}

TEST_F(WindowXor, CopyDrawingsLastUntilTheNextPaint)
{
    CPen red(PS_SOLID, 1, RGB(255, 0, 0));
    dc->SelectObject(&red);
    dc->MoveTo(0, 3);
    dc->LineTo(10, 3);
    EXPECT_TRUE(overlay->IsEmpty());
    EXPECT_EQ(Painted().pixel(4, 3), qRgb(255, 0, 0));
    gdi::BeginWindowPaint(widget.get());
    EXPECT_EQ(Painted().pixel(4, 3), qRgb(255, 255, 255));
    dc->SelectStockObject(BLACK_PEN);
}

TEST_F(WindowXor, XorInsideAPaintMixesWithTheScene)
{
    // During a paint the painter is the window's own: XOR mixes at once, nothing is kept.
    QImage img(40, 30, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    auto paintDc = gdi::CreatePainterDC(&p, widget.get(), nullptr);
    CPen white(PS_SOLID, 1, RGB(255, 255, 255));
    paintDc->SelectObject(&white);
    paintDc->SetROP2(R2_XORPEN);
    paintDc->MoveTo(0, 1);
    paintDc->LineTo(5, 1);
    p.end();
    EXPECT_EQ(img.pixel(2, 1), qRgb(0, 0, 0));
    EXPECT_TRUE(overlay->IsEmpty());
    paintDc->SelectStockObject(BLACK_PEN);
}


// A window painted by its WM_PAINT (a grey scene) that counts its paints.
class CCountedView : public CWnd
{
public:
    int paints = 0;
    void RegisterHandlers(CHandlerTable& t) override
    {
        t.OnPaint([this] {
            ++paints;
            CPaintDC dc(this);
            CBrush grey(RGB(90, 90, 90));
            CRect r;
            GetClientRect(&r);
            dc.FillRect(&r, &grey);
        });
    }
};

QImage Shown(CWnd& w)
{
    return WidgetOf(&w)->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// A window whose overlay is used keeps its scene: a rubber band, or the toolkit's own repaint
// (an uncovered window), paints the layers over the kept scene without WM_PAINT, so the band
// stays on the screen; an invalidation or a new size paints the scene again.
TEST(WindowScene, LayersRepaintOverTheKeptSceneWithoutWmPaint)
{
    EnsureUiApplication();
    CCountedView view;
    ASSERT_TRUE(view.Create(nullptr, "", WS_POPUP | WS_VISIBLE, CRect(0, 0, 60, 40), nullptr, 0));
    CXorOverlay* overlay = GetWindowXorOverlay(&view);
    ASSERT_NE(overlay, nullptr);
    UiTestProcessEvents();
    view.Invalidate(FALSE);
    view.UpdateWindow();
    const int first = view.paints;
    ASSERT_GE(first, 1);
    {
        CClientDC dc(&view);
        CPen white(PS_SOLID, 1, RGB(255, 255, 255));
        dc.SelectObject(&white);
        dc.SetROP2(R2_XORPEN);
        dc.MoveTo(5, 10);
        dc.LineTo(50, 10);
        dc.SelectStockObject(BLACK_PEN);
    }
    UiTestProcessEvents();
    EXPECT_EQ(view.paints, first) << "the band repaints no scene";
    QImage img = Shown(view);
    EXPECT_EQ(img.pixel(20, 10), qRgb(255 ^ 90, 255 ^ 90, 255 ^ 90));
    EXPECT_EQ(img.pixel(20, 20), qRgb(90, 90, 90)) << "the kept scene around it";
    WidgetOf(&view)->update();
    UiTestProcessEvents();
    EXPECT_EQ(view.paints, first) << "a repaint no one asked for";
    EXPECT_FALSE(overlay->IsEmpty());
    view.Invalidate(FALSE);
    view.UpdateWindow();
    EXPECT_EQ(view.paints, first + 1);
    view.MoveWindow(0, 0, 70, 40);
    UiTestProcessEvents();
    Shown(view);
    EXPECT_GE(view.paints, first + 2) << "a new size paints the scene";
    EXPECT_EQ(Shown(view).pixel(65, 20), qRgb(90, 90, 90));
    view.DestroyWindow();
}

// Without an overlay a window keeps no scene: every repaint sends WM_PAINT.
TEST(WindowScene, WindowsWithoutOverlayPaintEveryTime)
{
    EnsureUiApplication();
    CCountedView view;
    ASSERT_TRUE(view.Create(nullptr, "", WS_POPUP | WS_VISIBLE, CRect(0, 0, 30, 20), nullptr, 0));
    UiTestProcessEvents();
    view.Invalidate(FALSE);
    view.UpdateWindow();
    const int first = view.paints;
    WidgetOf(&view)->repaint();
    EXPECT_EQ(view.paints, first + 1);
    view.DestroyWindow();
}

} // namespace
