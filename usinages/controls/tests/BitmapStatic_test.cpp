// The bitmap static: its picture's greys in the system's 3D colours, again after the colours
// change; the replaced bitmaps deleted; nothing shown before an id is given.
#include "ControlsTestKit.h"

#include "controls/BitmapStatic.h"

#include "ui/Resources.h"
#include "ui/SysUi.h"

#include <memory>

namespace {

constexpr UINT kStaticId = 1499;
constexpr UINT kShapeBitmap = 29154;
constexpr UINT kOtherBitmap = 29155;
constexpr COLORREF kInk = RGB(200, 0, 0);

// Four bands of 10 px: grey 128, grey 192, grey 223, then the ink that no mapping touches.
void PaintBands(CDC& dc, int, int height)
{
    dc.FillSolidRect(0, 0, 10, height, RGB(128, 128, 128));
    dc.FillSolidRect(10, 0, 10, height, RGB(192, 192, 192));
    dc.FillSolidRect(20, 0, 10, height, RGB(223, 223, 223));
    dc.FillSolidRect(30, 0, 10, height, kInk);
}

struct BitmapStaticTest : ::testing::Test
{
    // The order matches the arguments of SetColors and the first three bands: grey 128 becomes the
    // shadow colour, 192 the face and 223 the light. The saved array uses the same positions.
    const int indexes[3] = {COLOR_3DSHADOW, COLOR_3DFACE, COLOR_3DLIGHT};
    COLORREF saved[3] = {};

    void SetUp() override
    {
        UiTestReset();
        // SetSysColors changes colours outside this fixture, so the originals are kept here and
        // put back in TearDown.
        for (int i = 0; i < 3; ++i)
            saved[i] = GetSysColor(indexes[i]);
        RegisterBitmapResource(nullptr, kShapeBitmap, 40, 30, PaintBands);
        RegisterBitmapResource(nullptr, kOtherBitmap, 20, 20, [](CDC& dc, int w, int h) { dc.FillSolidRect(0, 0, w, h, kInk); });
        host = std::make_unique<CHostDialog>();
        host->build = [](CDialogTemplate& t) { t.Row().Static(kStaticId, "", 60, SS_BITMAP); };
        ASSERT_TRUE(host->Open(200, 140));
        ASSERT_TRUE(picture.SubclassDlgItem(kStaticId, host.get()));
    }
    void TearDown() override
    {
        SetSysColors(3, indexes, saved);
        host->DestroyWindow();
    }
    void SetColors(COLORREF shadow, COLORREF face, COLORREF light)
    {
        const COLORREF c[3] = {shadow, face, light};
        SetSysColors(3, indexes, c);
        // Handling the pending events lets the control react to the colour change before a test
        // looks at it.
        UiTestProcessEvents();
    }
    // The colour of each band's middle.
    std::vector<COLORREF> Bands()
    {
        CGrab g(&picture);
        EXPECT_TRUE(g.ok);
        // Bands are 10 wide, so 5, 15, 25 and 35 are their middles, and y = 15 is half the
        // picture's height of 30.
        return {g.At(5, 15), g.At(15, 15), g.At(25, 15), g.At(35, 15)};
    }
    static bool Alive(HBITMAP b)
    {
        BITMAP bm{};
        // GetObject answers 0 for a handle whose object has been deleted, which is how the tests
        // see that the control released a bitmap.
        return GetObject(b, sizeof bm, &bm) != 0;
    }

    std::unique_ptr<CHostDialog> host;
    CBitmapStatic picture;
};

} // namespace

TEST_F(BitmapStaticTest, MinusOneBeforeAnyIdShowsNothing)
{
    // -1 means "load the present id again"; with no id given yet there is nothing to load, and the
    // stored id stays -1.
    picture.SetBitmap(-1);
    EXPECT_EQ(picture.bitmapId, -1);
    EXPECT_EQ(picture.GetBitmap(), nullptr);
    // A colour change with no id loads nothing either.
    SetColors(RGB(10, 20, 30), RGB(40, 50, 60), RGB(70, 80, 90));
    EXPECT_EQ(picture.GetBitmap(), nullptr);
}

TEST_F(BitmapStaticTest, GreysFollowTheSystemColoursAndReplacedBitmapsGo)
{
    SetColors(RGB(100, 0, 0), RGB(0, 150, 0), RGB(0, 0, 210));
    picture.SetBitmap(kShapeBitmap);
    EXPECT_EQ(picture.bitmapId, static_cast<int>(kShapeBitmap));
    const HBITMAP first = picture.GetBitmap();
    ASSERT_NE(first, nullptr);
    // The three greys take the system colours in force at loading, while the ink comes through
    // unchanged, so only the greys are mapped.
    EXPECT_EQ(Bands(), (std::vector<COLORREF>{RGB(100, 0, 0), RGB(0, 150, 0), RGB(0, 0, 210), kInk}));

    // The user's scheme changes: the same picture in the new colours, the old bitmap deleted.
    SetColors(RGB(1, 2, 3), RGB(4, 5, 6), RGB(7, 8, 9));
    const HBITMAP second = picture.GetBitmap();
    ASSERT_NE(second, nullptr);
    // The colour change alone must produce a new bitmap; no SetBitmap call comes between the two
    // handles.
    EXPECT_NE(second, first);
    EXPECT_FALSE(Alive(first));
    EXPECT_EQ(Bands(), (std::vector<COLORREF>{RGB(1, 2, 3), RGB(4, 5, 6), RGB(7, 8, 9), kInk}));

    // -1 reloads the present resource.
    picture.SetBitmap(-1);
    // The handle is replaced even though the id is the same, and the old one must not stay behind.
    EXPECT_FALSE(Alive(second));
    EXPECT_TRUE(Alive(picture.GetBitmap()));
    EXPECT_EQ(picture.bitmapId, static_cast<int>(kShapeBitmap));

    // Another resource replaces it.
    const HBITMAP third = picture.GetBitmap();
    picture.SetBitmap(kOtherBitmap);
    EXPECT_EQ(picture.bitmapId, static_cast<int>(kOtherBitmap));
    EXPECT_FALSE(Alive(third));
    // This picture is 20 x 20 and all ink, so only the first sample, at (5, 15), is certain to
    // fall inside it.
    EXPECT_EQ(Bands()[0], kInk);
}

TEST_F(BitmapStaticTest, UnknownResourceLeavesThePicture)
{
    picture.SetBitmap(kShapeBitmap);
    const HBITMAP shown = picture.GetBitmap();
    // No bitmap is registered under this id. The control must find that out before it deletes the
    // bitmap on show, so the same handle stays alive.
    picture.SetBitmap(4242);
    EXPECT_EQ(picture.GetBitmap(), shown);
    EXPECT_TRUE(Alive(shown));
    // The ink band is checked because its colour does not depend on the system colours.
    EXPECT_EQ(Bands()[3], kInk);
}

TEST_F(BitmapStaticTest, Screenshot)
{
    // Three clearly different tints make the mapped bands easy to tell apart in the image.
    SetColors(RGB(90, 90, 140), RGB(170, 200, 230), RGB(220, 235, 250));
    picture.SetBitmap(kShapeBitmap);
    UiTestProcessEvents();
    CRect h;
    host->GetWindowRect(&h);
    const RECT area{h.left - 10, h.top - 10, h.right + 10, h.bottom + 10};
    EXPECT_TRUE(UiTestSaveScreenImage(area, DocImage("bitmap_static.png").c_str()));
}
