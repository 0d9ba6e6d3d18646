// The preview control: fitting the view to the operation, the GDI variant's paint matrix
// and its rotation, zoom and pan by mouse drags, the wheel.
#include "frame/DrawControl.h"

#include "operations/tests/OperationTestKind.h"

#include "ui/DC.h"
#include "ui/UiTest.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// An operation with a fixed box that records how it is asked to draw, and draws its box's
// outline through the matrix.
class CBoxOperation : public CTestOperation
{
public:
    CVector lo{-10, -5, 0}, hi{30, 15, 2};
    std::vector<CMatrix44> drawn;
    std::vector<int> modes;
    void ComputeBox(CVector* min, CVector* max, const CMatrix44*) override
    {
        *min = lo;
        *max = hi;
    }
    void Draw(CDocDrawState*, CDC* dc, CMatrix44* view, int drawType) override
    {
        drawn.push_back(*view);
        modes.push_back(drawType);
        if (!dc)
            return;
        CVector a(lo.x, lo.y, 0), b(hi.x, hi.y, 0);
        a.Transform(*view);
        b.Transform(*view);
        dc->MoveTo(static_cast<int>(a.x), static_cast<int>(a.y));
        dc->LineTo(static_cast<int>(b.x), static_cast<int>(a.y));
        dc->LineTo(static_cast<int>(b.x), static_cast<int>(b.y));
    }
};

struct DrawControlTest : ::testing::Test
{
    void SetUp() override
    {
        UiTestReset();
        ASSERT_TRUE(parent.CreateEx(0, nullptr, "Facettes", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(40, 40, 400, 320), nullptr, 0));
        ASSERT_TRUE(control.Create("", WS_CHILD | WS_VISIBLE, CRect(10, 10, 250, 170), &parent, 1100));
        control.InitSurface();
    }
    void TearDown() override
    {
        control.DestroyWindow();
        parent.DestroyWindow();
    }
    // A drag from a to b with the button flags held (the move to a without button).
    void Drag(CPoint a, CPoint b, UINT flags)
    {
        control.MouseMoved(0, a);
        control.MouseMoved(flags, b);
    }
    CWnd parent;
    CGDIControl control;
    CBoxOperation op;
};

void ExpectMatrix(const CMatrix44& got, const CMatrix44& want, double tol = 1e-9)
{
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(got.m[i], want.m[i], tol) << "element " << i;
}

} // namespace

TEST_F(DrawControlTest, SettingTheModelFitsTheBoxAndPaintDrawsThroughTheScreenMatrix)
{
    EXPECT_EQ(control.clientRect, CRect(0, 0, 240, 160));
    control.angleX = 5;
    control.SetModel(&op);
    EXPECT_EQ(control.angleX, 0);
    // Integer bounds -10..31 (41) and -5..16 (21); 200 / 41 < 120 / 21.
    EXPECT_DOUBLE_EQ(control.zoom, 200.0 / 41.0);
    CMatrix44 want;
    want.SetTranslation(-10, -5, 0);
    want.Scale(200.0 / 41.0);
    ExpectMatrix(control.view, want);

    op.drawn.clear();
    control.DrawView();
    ASSERT_EQ(op.drawn.size(), 1u);
    EXPECT_EQ(op.modes[0], 0);
    // Y column negated, the centre of the area added.
    CMatrix44 screen = want;
    for (int r = 0; r < 4; ++r)
        screen(r, 1) = -screen(r, 1);
    screen(3, 0) += 120;
    screen(3, 1) += 80;
    ExpectMatrix(op.drawn[0], screen);
    // The box's middle lands in the middle of the control, its top (y max) above it.
    CVector mid(10, 5, 0), top(10, 15, 0);
    mid.Transform(op.drawn[0]);
    top.Transform(op.drawn[0]);
    EXPECT_NEAR(mid.x, 120, 1e-9);
    EXPECT_NEAR(mid.y, 80, 1e-9);
    EXPECT_LT(top.y, mid.y);
    EXPECT_FALSE(control.GetUpdateRect(nullptr));
}

TEST_F(DrawControlTest, DragsTurnZoomAndPan)
{
    control.SetModel(&op);
    const CMatrix44 start = control.view;
    const double zoom = control.zoom;

    // Across the whole width with the left button: half a turn about Y.
    Drag(CPoint(0, 50), CPoint(240, 50), MK_LBUTTON);
    CVector x(1, 0, 0), z(0, 0, 1), y(0, 1, 0);
    TransformDir(x, control.view, x);
    TransformDir(z, control.view, z);
    TransformDir(y, control.view, y);
    CVector x0(1, 0, 0), y0(0, 1, 0), z0(0, 0, 1);
    TransformDir(x0, start, x0);
    TransformDir(y0, start, y0);
    TransformDir(z0, start, z0);
    EXPECT_NEAR(x.x, -x0.x, 1e-5);   // X turned round
    EXPECT_NEAR(z.z, -z0.z, 1e-5);
    EXPECT_NEAR(y.y, y0.y, 1e-9);     // Y kept
    EXPECT_TRUE(control.GetUpdateRect(nullptr));

    // Down by the height with the middle button: twice the zoom; the view stays.
    const CMatrix44 turned = control.view;
    Drag(CPoint(10, 0), CPoint(10, 160), MK_MBUTTON);
    EXPECT_NEAR(control.zoom, 2 * zoom, 1e-5);
    ExpectMatrix(control.view, turned);

    // The right button pans by (dx, -dy).
    Drag(CPoint(10, 10), CPoint(17, 4), MK_RBUTTON);
    CMatrix44 panned = turned;
    panned.AddTranslation(7, 6, 0);
    ExpectMatrix(control.view, panned);

    // A move without button changes nothing but the last position.
    control.MouseMoved(0, CPoint(100, 100));
    ExpectMatrix(control.view, panned);
    EXPECT_EQ(control.previousX, 100.f);

    // One notch of the wheel forward: about 1.12 times the zoom; no repaint asked.
    const double before = control.zoom;
    EXPECT_TRUE(control.OnMouseWheel(0, 120, CPoint(0, 0)));
    EXPECT_NEAR(control.zoom, before + std::round(0.12 * before * 1e6) / 1e6, 1e-9);
}

TEST_F(DrawControlTest, WithoutAnOperationNothingIsDrawnAndTheControlIsValidated)
{
    control.SetModel(nullptr);
    control.Invalidate();
    EXPECT_TRUE(control.GetUpdateRect(nullptr));
    control.DrawView();
    EXPECT_FALSE(control.GetUpdateRect(nullptr));
    control.SetModel(&op);
    control.model = nullptr;
    control.Invalidate();
    UiTestProcessEvents();   // the toolkit's paint runs the control's paint
    EXPECT_TRUE(op.drawn.empty());
    EXPECT_FALSE(control.GetUpdateRect(nullptr));
}

TEST_F(DrawControlTest, Screenshot)
{
    control.SetModel(&op);
    Drag(CPoint(100, 80), CPoint(112, 70), MK_RBUTTON);
    UiTestProcessEvents();
    ASSERT_FALSE(op.drawn.empty());
    CRect r;
    parent.GetWindowRect(&r);
    const std::string out = std::string(MIVO_TEST_SOURCE_DIR) + "/../../../docs/images/gdi_control.png";
    EXPECT_TRUE(UiTestSaveScreenImage(r, out.c_str()));
}
