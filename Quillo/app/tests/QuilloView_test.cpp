// The view's conversions and formatting, the fit rule, zooming about the cursor, printing's
// scale and font, and the preview picture without constraints and constructions.
#include "QuilloTestKit.h"

#include "Quillo/app/QuilloView.h"
#include "Quillo/app/draw_constraint.h"
#include "Quillo/app/status_texts.h"

#include "ui/DocView.h"
#include "ui/ImageIO.h"

#include <clocale>
#include <cmath>
#include <cstdio>
#include <fstream>

namespace {

// Checks the view in three steps of growing cost. Plain functions that format, parse and round
// lengths need no sketch. ViewTest adds a model and a view without a window, enough for fitting
// and key routing, with the client size set by hand. WindowViewTest puts the view in a real frame,
// so that wheel, mouse, commands, printing and the screen copy go through it. The tests talk to
// the view through the globals viewScale, viewOriginX and viewOriginY, which they set first and
// compare afterwards.
TEST(FormatLength, MillimetresCutNotRoundedWithoutLeadingOrTrailingZeros)
{
    struct Case {
        double value, factor;
        int decimals;
        const char* text;
    };
    // The value is in thousandths of a millimetre and is multiplied by the factor: 2000 at 0.5
    // gives 1. With -2 at most two decimals are kept, so 12.345 is cut to 12.34; with -1 three are
    // kept. The zero before the point is dropped for .5 but kept for -0.5, and -1, which is cut to
    // nothing, loses its sign too.
    const Case cases[] = {
        {12000, 1, -2, "12"},      {100000, 1, -2, "100"},  {12345, 1, -2, "12.34"}, {500, 1, -2, ".5"},
        {-500, 1, -2, "-0.5"},     {1234567, 1, -2, "1234.56"}, {2000, 0.5, -2, "1"}, {12000, 1, 0, "12"},
        {12345, 1, -1, "12.345"},  {1, 1, -1, ".001"},     {0, 1, -2, "0"},         {-1, 1, -2, "0"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(FormatLength(c.value, c.factor, c.decimals), c.text) << c.value << " " << c.decimals;
}

// Results live in eight buffers used in turn, so a caller may hold eight at once, and a pointer
// kept longer changes its text.
TEST(FormatLength, NineResultsInOneExpressionTheNinthOverwritesTheFirst)
{
    const char* r[9];
    for (int i = 0; i < 9; ++i)
        r[i] = FormatLength((i + 1) * 1000.0, 1, -2);
    EXPECT_STREQ(r[1], "2");
    EXPECT_STREQ(r[7], "8");
    // This compares the pointers, not the texts: the ninth call returned the first buffer again.
    EXPECT_EQ(r[0], r[8]);
    EXPECT_STREQ(r[0], "9");
}

TEST(FormatLength, NeverLongerThanNineteenCharactersAndAlwaysAPoint)
{
    for (double v : {1e300, -1e300, 1e25, 123456789012345.0, static_cast<double>(INFINITY)})
        EXPECT_LE(std::strlen(FormatLength(v, 1, -1)), 19u) << v;
    const char* before = std::setlocale(LC_NUMERIC, nullptr);
    // The name is copied because a later setlocale call may overwrite the string that the first
    // one returned.
    const std::string saved = before ? before : "C";
    // French writes a decimal comma, which must not reach the text. Where the locale is not
    // installed, this part is skipped.
    if (std::setlocale(LC_NUMERIC, "fr_FR.UTF-8")) {
        EXPECT_STREQ(FormatLength(12345, 1, -2), "12.34");
        std::setlocale(LC_NUMERIC, saved.c_str());
    }
}

TEST(ViewConversions, ParseAndRoundDimensionValues)
{
    EXPECT_DOUBLE_EQ(ParseLength("12.5", 1.0), 12500);
    EXPECT_DOUBLE_EQ(ParseLength("abc", 1.0), 0);
    double v = 12345.678;
    // With true the value is rounded to two decimals, .678 to .68. With false it is cut towards
    // zero to a multiple of 10 units, a hundredth of a millimetre: 12345.678 gives 12340, not
    // 12350, and -12345.6 gives -12340.
    RoundDimensionValue(v, true);
    EXPECT_DOUBLE_EQ(v, 12345.68);
    v = 12345.678;
    RoundDimensionValue(v, false);
    EXPECT_DOUBLE_EQ(v, 12340);
    v = -12345.6;
    RoundDimensionValue(v, false);
    EXPECT_DOUBLE_EQ(v, -12340);
}

// The sketch is declared before the view, so the model is in place when the view is built and is
// still there when the view is destroyed.
struct ViewTest : ::testing::Test {
    TestSketch sketch;
    CQuilloView view;
    void SetUp() override
    {
        viewClientWidth = 800;
        viewClientHeight = 600;
    }
};

TEST_F(ViewTest, FitOfAnEmptySketchOrOneUnderAMillimetreIsTheDefaultScaleAtTheOrigin)
{
    viewScale = 1;
    viewOriginX = 5;
    view.FitToSketch();
    EXPECT_DOUBLE_EQ(viewScale, 72.0 / 25400.0);
    EXPECT_EQ(viewOriginX, 0);
    EXPECT_EQ(viewOriginY, 0);
    // 40 mm wide and 0.9 mm high.
    sketch.Segment(-20000, 0, 20000, 900);
    // The scale is spoiled again, since it already holds the expected value from the first fit.
    viewScale = 1;
    view.FitToSketch();
    EXPECT_DOUBLE_EQ(viewScale, 72.0 / 25400.0);
}

TEST_F(ViewTest, FitFillsEightyFivePercentOfTheTighterDirectionCentred)
{
    // Datum origin (0, 0) and a segment to (40000, 10000): 40 mm by 10 mm.
    sketch.Segment(10000, 2000, 40000, 10000);
    view.FitToSketch();
    // 800 / 40000 is 0.02 and 600 / 10000 is 0.06, so the width decides and the scale is 0.85 *
    // 0.02 = 0.017.
    EXPECT_NEAR(viewScale, 0.85 * std::fmin(800 / 40000.0, 600 / 10000.0), 1e-15);
    // The centre shows that the datum origin counts: the segment alone would give (25000, 6000).
    EXPECT_NEAR(viewOriginX, 20000, 1e-9);
    EXPECT_NEAR(viewOriginY, 5000, 1e-9);
}

TEST_F(ViewTest, FitTakesTheLabelAnchorsOfDimensions)
{
    sketch.Segment(0, 0, 10000, 10000);
    SketchConstraint& d = sketch.Constraint(CONSTRAINT_PT_PT_DISTANCE);
    // The first entity of a fresh model has handle 1, which is the segment above.
    d.pointA = PointKey(1, 0);
    d.pointB = PointKey(1, 1);
    d.labelX = 25000;   // anchor at (30000, 5000)
    d.labelY = 0;
    view.FitToSketch();
    // The label offset is added to the middle of the two points, 5000 + 25000 = 30000. The box
    // then runs from 0 to 30000 across, with its centre at 15000; without the label it would be at
    // 5000.
    EXPECT_NEAR(viewOriginX, 15000, 1e-9);
    EXPECT_NEAR(viewScale, 0.85 * std::fmin(800 / 30000.0, 600 / 10000.0), 1e-15);
}

TEST_F(ViewTest, KeysOfTheToolsAndOfTheEditBox)
{
    // The list is static so that the lambda can reach it without a capture, and it is cleared in
    // case the test runs more than once.
    static std::vector<int> keys;
    keys.clear();
    sketchTools.key = [](int k) { keys.push_back(k); };
    view.RouteKey('Z', true);
    view.RouteKey('A', false);
    view.RouteKey(VK_TAB, false);
    ASSERT_EQ(keys.size(), 3u);
    // With the flag set, a letter arrives as its control code: Z is the 26th letter, so 26.
    // Without it the key passes unchanged.
    EXPECT_EQ(keys[0], 26);
    EXPECT_EQ(keys[1], 'A');
    EXPECT_EQ(keys[2], VK_TAB);
    // sketchTools is global, so the handler must not stay behind for later tests.
    sketchTools.key = nullptr;
}

// A view window in a frame, for the wheel and the print virtuals.
struct WindowViewTest : ::testing::Test {
    TestSketch sketch;
    CDocument document;
    CFrameWnd frame;
    CQuilloView* view = nullptr;
    void SetUp() override
    {
        UiTestReset();
        CCreateContext ctx;
        // The frame makes the view itself through this factory, which is why the pointer is
        // fetched from the frame afterwards.
        ctx.m_pNewView = &CQuilloView::Make;
        ctx.m_pCurrentDoc = &document;
        ASSERT_TRUE(frame.LoadFrame("view", &ctx, CRect(0, 0, 800, 600)));
        frame.ShowWindow(SW_SHOW);
        view = dynamic_cast<CQuilloView*>(frame.GetActiveView());
        ASSERT_NE(view, nullptr);
        frame.RecalcLayout();
        UiTestProcessEvents();
    }
    // Runs even when an assertion in SetUp has failed. The view is then still null, which delete
    // accepts. In the normal case the view goes before the sketch and the document it works on, as
    // those are members of the fixture.
    void TearDown() override
    {
        frame.DestroyWindow();
        UiTestProcessEvents();
        delete view;  // the plain frame does not own the view its client area made
    }
};

TEST_F(WindowViewTest, TheWheelZoomsByOnePointThreeAboutTheModelPointUnderTheCursor)
{
    viewScale = 0.01;
    viewOriginX = 1234;
    viewOriginY = -567;
    // The point lies off the centre on purpose: at the centre, a zoom that ignored the cursor
    // would pass as well.
    CPoint client(viewClientWidth / 4, viewClientHeight / 3);
    CPoint screen = client;
    view->ClientToScreen(&screen);
    int cx, cy;
    CQuilloView::ClientToCentred(client, &cx, &cy);
    const double mx = ToModelX(cx), my = ToModelY(cy);
    EXPECT_TRUE(view->WheelZoom(120, screen));
    EXPECT_NEAR(viewScale, 0.013, 1e-15);
    EXPECT_NEAR(ToModelX(cx), mx, 1e-9);
    EXPECT_NEAR(ToModelY(cy), my, 1e-9);
    // 0.013 / 1.3 brings the scale back to 0.01.
    EXPECT_TRUE(view->WheelZoom(0, screen));
    EXPECT_NEAR(viewScale, 0.01, 1e-15) << "a distance of 0 zooms out";
    // Outside the view (over a toolbar): nothing.
    CRect r;
    view->GetWindowRect(&r);
    EXPECT_FALSE(view->WheelZoom(120, CPoint(r.right + 20, r.top)));
    EXPECT_NEAR(viewScale, 0.01, 1e-15);
}

TEST_F(WindowViewTest, ZoomCommandsScaleByOnePointTwoAndTheRightButtonPansWithoutTheStatusBar)
{
    viewScale = 0.01;
    viewOriginX = 500;
    viewOriginY = -300;
    view->SendMessage(WM_COMMAND, ID_VIEW_ZOOM_IN);
    EXPECT_NEAR(viewScale, 0.012, 1e-15);
    view->SendMessage(WM_COMMAND, ID_VIEW_ZOOM_OUT);
    EXPECT_NEAR(viewScale, 0.01, 1e-15);
    EXPECT_EQ(viewOriginX, 500);
    EXPECT_EQ(viewOriginY, -300);
    // Pressed at the centre, moved 40 pixels right and 30 down: the drawing follows the cursor.
    const int cx = viewClientWidth / 2, cy = viewClientHeight / 2;
    // These texts serve as a marker: if they are still in the pane after a move, nothing has
    // refreshed it.
    ShowStatusTexts("a", "b", "");
    // No button-up message follows in this test, so the flags of the later move are all that tells
    // it from panning.
    view->SendMessage(WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(cx, cy));
    view->SendMessage(WM_MOUSEMOVE, MK_RBUTTON, MAKELPARAM(cx + 40, cy + 30));
    // 40 pixels at 0.01 are 4000 units, so the origin goes from 500 to -3500. Model Y points up
    // and client Y down, hence the plus sign below: -300 + 3000 = 2700.
    EXPECT_NEAR(viewOriginX, 500 - 40 / 0.01, 1e-9);
    EXPECT_NEAR(viewOriginY, -300 + 30 / 0.01, 1e-9);
    EXPECT_EQ(StatusPaneText(2), " a, b") << "panning does not refresh the status bar";
    // A move without the button reaches the status bar.
    view->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(cx, cy));
    EXPECT_NE(StatusPaneText(2), " a, b");
}

TEST_F(WindowViewTest, PrintingScalesByThePageWidthAndRestoresTheView)
{
    viewClientWidth = 400;
    viewClientHeight = 300;
    viewScale = 0.02;
    CPrintInfo info;
    info.m_rectDraw.SetRect(0, 0, 4000, 3000);
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    view->OnBeginPrinting(&dc, &info);
    // The page is 4000 wide and the view 400, so the scale grows tenfold, from 0.02 to 0.2.
    EXPECT_NEAR(viewScale, 0.2, 1e-15);
    ASSERT_NE(sketchDC.res.printFont, nullptr);
    LOGFONT lf{};
    sketchDC.res.printFont->GetLogFont(&lf);
    // The sign of lfHeight only tells cell height from character height, so the size is compared
    // without it.
    EXPECT_EQ(std::abs(lf.lfHeight), 140);
    EXPECT_EQ(viewClientWidth, 4000);
    view->OnEndPrinting(&dc, &info);
    // Compared exactly: the scale has to come back as it was, without a rounding error from
    // scaling up and down.
    EXPECT_EQ(viewScale, 0.02);
    EXPECT_EQ(viewClientWidth, 400);
    EXPECT_EQ(viewClientHeight, 300);
    EXPECT_EQ(sketchDC.res.printFont, nullptr);
}

TEST_F(WindowViewTest, PrintingIntoAPdfDrawsThePage)
{
    sketch.Segment(-20000, -10000, 20000, 10000);
    const std::string pdf = testing::TempDir() + "/quillo_print.pdf";
    CPrintInfo info;
    info.m_strPdfPath = pdf.c_str();
    const double before = viewScale;
    const int width = viewClientWidth;
    EXPECT_TRUE(view->PrintPages(&info));
    EXPECT_EQ(viewScale, before);
    EXPECT_EQ(viewClientWidth, width);
    std::ifstream in(pdf, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(bytes.compare(0, 5, "%PDF-"), 0);
    EXPECT_NE(bytes.find("/MediaBox"), std::string::npos);
    std::remove(pdf.c_str());
}

TEST_F(WindowViewTest, TheScreenCopyIsATwoHundredFiftyFivePixelPngWithoutConstraintsAndConstructions)
{
    // The sketch holds one plain segment that must appear and three things that must not: a
    // construction segment, a horizontal constraint and a dimension.
    const hEntity a = sketch.Segment(-20000, 0, 20000, 0);
    sketch.Segment(-20000, 8000, 20000, 8000, 1, 1);
    SketchConstraint& h = sketch.Constraint(CONSTRAINT_HORIZONTAL);
    h.pointA = PointKey(a, 0);
    h.pointB = PointKey(a, 1);
    SketchConstraint& d = sketch.Constraint(CONSTRAINT_PT_PT_DISTANCE);
    d.pointA = PointKey(a, 0);
    d.pointB = PointKey(a, 1);
    d.value = 40000;
    view->FitToSketch();
    std::string png;
    ASSERT_TRUE(view->WriteScreenCopy(&png, "", "", 255, 255));
    // The copy is drawn without both, yet the view's own switches have to be on again afterwards.
    EXPECT_EQ(view->showConstraints, 1);
    EXPECT_EQ(view->showConstructions, 1);
    ASSERT_GT(png.size(), 8u);
    EXPECT_EQ(png.compare(0, 8, std::string("\x89PNG\r\n\x1a\n", 8)), 0);
    CBitmap picture;
    ASSERT_TRUE(DecodeImageBytes(png.data(), png.size(), picture));
    BITMAP bm{};
    picture.GetBitmap(&bm);
    EXPECT_EQ(bm.bmWidth, 255);
    EXPECT_EQ(bm.bmHeight, 255);
    std::vector<unsigned char> px(static_cast<size_t>(255 * 255 * 4));
    picture.GetBitmapBits(static_cast<DWORD>(px.size()), px.data());
    int edge = 0, symbol = 0, construction = 0;
    for (size_t i = 0; i < px.size(); i += 4) {
        // The bytes of a pixel are stored as blue, green, red and one unused, so red is at i + 2.
        const COLORREF c = RGB(px[i + 2], px[i + 1], px[i]);
        edge += c == Pal(0);
        symbol += c == Pal(20);
        construction += c == Pal(0x12) || c == Pal(0x13);
    }
    EXPECT_GT(edge, 100) << "the segment is drawn";
    EXPECT_EQ(symbol, 0);
    EXPECT_EQ(construction, 0);
    // Without a stream: the file named by the colour.
    const std::string folder = testing::TempDir();
    ASSERT_TRUE(view->WriteScreenCopy(nullptr, "blue", folder.c_str(), 255, 255));
    ASSERT_TRUE(view->WriteScreenCopy(nullptr, "red", folder.c_str(), 255, 255));
    // std::remove returns 0 only if the file was there, so this checks the name and cleans up in
    // one step. The second call was given red, which ends up under the name white.
    EXPECT_EQ(std::remove((folder + "/screen_copy_blue.png").c_str()), 0);
    EXPECT_EQ(std::remove((folder + "/screen_copy_white.png").c_str()), 0);
}

}  // namespace
