// The drawing primitives: the centred mapping, the palette and its corrections, the circle
// mark's extent, printing in black, and the text entry box.
#include "QuilloTestKit.h"

#include "Quillo/app/QuilloView.h"

#include "ui/Controls.h"

namespace {

// Draws through the primitives into a Surface and reads the pixels back. Coordinates given to the
// primitives have their origin at the centre of the client area with Y up, while At takes client
// pixels from the top left. Surface has to come first in a test, since it sets the client size the
// mapping uses and the dc the primitives draw into. The text box and invalidation tests need no
// surface.
TEST(SketchDC, CentredPointsMapToClientPixelsOfAnEightHundredBySixHundredArea)
{
    Surface s(800, 600);
    SetDrawColor(8);   // white
    DrawMoveTo(0, 0);
    DrawLineTo(100, 50);
    EXPECT_EQ(s.At(400, 300), Pal(8));
    EXPECT_EQ(s.At(500, 250), RGB(0, 0, 0)) << "the end pixel of a line is not drawn";
    // 98 pixels along, the line has risen 49, so it passes through 300 - 49 = 251.
    EXPECT_EQ(s.At(498, 251), Pal(8));
    EXPECT_EQ(ClientToCentredX(400), 0);
    EXPECT_EQ(ClientToCentredX(0), -400);
    int x0, y0, x1, y1;
    GetVisibleScreenRect(&x0, &y0, &x1, &y1);
    EXPECT_EQ(x0, -400);
    EXPECT_EQ(y0, -300);
    EXPECT_EQ(x1, 400);
    EXPECT_EQ(y1, 300);
}

TEST(SketchDC, ColourIndexOutsideThePaletteDrawsColourZeroAndTheFormerIndexIsReturned)
{
    Surface s(40, 40);
    SetDrawColor(17);
    EXPECT_EQ(SetDrawColor(40), 17);
    EXPECT_EQ(sketchDC.colour, 0);
    DrawFillRect(-5, 5, 5, -5);
    EXPECT_EQ(s.At(20, 20), Pal(0));
    // The index 40 was stored as 0, so 0 comes back here and not 40.
    EXPECT_EQ(SetDrawColor(-3), 0);
    EXPECT_EQ(sketchDC.colour, 0);
}

TEST(SketchDC, ThePaletteIsTheTwentySevenColours)
{
    const int expected[27][3] = {{240, 240, 240}, {0, 255, 255},   {255, 0, 255},   {100, 100, 255}, {150, 150, 0},
                                 {110, 115, 110}, {255, 0, 255},   {100, 100, 100}, {255, 255, 255}, {255, 100, 100},
                                 {100, 255, 100}, {100, 100, 255}, {255, 255, 0},   {0, 255, 255},   {255, 0, 255},
                                 {100, 100, 100}, {255, 255, 0},   {255, 50, 50},   {0, 140, 0},     {0, 30, 150},
                                 {0, 255, 255},   {0, 100, 0},     {0, 70, 70},     {70, 90, 0},     {127, 127, 127},
                                 {255, 80, 80},   {0, 0, 0}};
    Surface s(30, 30);
    for (int i = 0; i < 27; ++i) {
        SetDrawColor(i);
        // The square is first painted in a colour outside the table, so a pixel left from the
        // previous index cannot pass for the next one.
        s.dc.FillSolidRect(0, 0, 30, 30, RGB(1, 2, 3));
        DrawFillRect(-5, 5, 5, -5);
        EXPECT_EQ(s.At(15, 15), RGB(expected[i][0], expected[i][1], expected[i][2])) << "index " << i;
    }
}

TEST(SketchDC, TheCircleMarkCoversItsEllipseRectangle)
{
    Surface s(100, 100);
    SetDrawColor(8);
    const int r = 10;
    DrawCircleMark(0, 0, r);
    // The mapped centre is (50, 50): the ellipse from (41, 40) to (60, 59), outline only.
    int minX = 1000, maxX = -1, minY = 1000, maxY = -1;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x)
            if (s.At(x, y) == Pal(8)) {
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
                minY = std::min(minY, y);
                maxY = std::max(maxY, y);
            }
    EXPECT_EQ(minX, 50 - r + 1);
    EXPECT_EQ(minY, 50 - r);
    // The right and lower edges may differ by one pixel: 58 or 59 across, 57 or 58 down.
    EXPECT_LE(maxX, 50 + r - 1);
    EXPECT_GE(maxX, 50 + r - 2);
    EXPECT_LE(maxY, 50 + r - 2);
    EXPECT_GE(maxY, 50 + r - 3);
    EXPECT_EQ(s.At(50, 50), RGB(0, 0, 0)) << "no fill";
}

TEST(SketchDC, WhilePrintingEveryColourIsBlackAndTextsTakeThePrintFont)
{
    Surface s(200, 100, RGB(255, 255, 255));
    // Set before the colour is chosen, because SetDrawColor itself swaps index 17 for 26, the
    // black of the palette.
    sketchDC.printing = true;
    CFont print;
    print.CreateFont(40, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, "Lucida Console");
    sketchDC.res.printFont = &print;
    SetDrawColor(17);
    EXPECT_EQ(sketchDC.colour, 26);
    DrawFillRect(-5, 5, 5, -5);
    EXPECT_EQ(s.At(100, 50), RGB(0, 0, 0));
    SIZE big, normal;
    MeasureText("W", 0, &big);
    sketchDC.printing = false;
    MeasureText("W", 0, &normal);
    // The font is local to this test, so the global must not keep its address.
    sketchDC.res.printFont = nullptr;
    EXPECT_GT(big.cy, 2 * normal.cy) << "the print font of height 40 against the value font of 14";
}

TEST(SketchDC, TheTextEntryBoxGivesAtMostNineCharacters)
{
    CWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, nullptr, "host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 300, 200), nullptr, 0));
    CEdit box;
    // Created without WS_VISIBLE, so the box starts hidden.
    ASSERT_TRUE(box.Create(WS_CHILD | ES_AUTOHSCROLL, CRect(0, 0, 100, 21), &parent, 1));
    sketchDC.entryBox = &box;
    viewClientWidth = 300;
    viewClientHeight = 200;
    EXPECT_FALSE(IsTextEntryBoxShown());
    ShowTextEntryBox("12345678901", 0, 0);
    EXPECT_TRUE(IsTextEntryBoxShown());
    char buffer[16];
    // Filled with x so that each zero found later must have been written by the call.
    std::memset(buffer, 'x', sizeof buffer);
    EXPECT_EQ(GetTextEntryText(buffer), 9);
    EXPECT_STREQ(buffer, "123456789");
    // The terminator is at index 9, yet index 10 is zero as well. The call writes past the nine
    // characters and their terminator, so a buffer needs at least eleven bytes.
    EXPECT_EQ(buffer[10], 0);
    HideTextEntryBox();
    EXPECT_FALSE(IsTextEntryBoxShown());
    // Cleared while the box still exists, as sketchDC outlives it.
    sketchDC.entryBox = nullptr;
    parent.DestroyWindow();
}

TEST(SketchDC, InvalidatingWithoutAnActiveDocumentDoesNothing)
{
    // No main window, no document: nothing to reach, no crash.
    InvalidateSketchView();
    EXPECT_EQ(ActiveSketchView(), nullptr);
}

}  // namespace
