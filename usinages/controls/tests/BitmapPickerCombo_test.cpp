// The picture combo: row heights from the tallest picture, pictures and captions placed by
// the widest and tallest, the disabled look.
#include "ControlsTestKit.h"

#include "controls/BitmapPickerCombo.h"

#include <memory>

namespace {

constexpr UINT kPictureComboId = 60;
constexpr COLORREF kPicture = RGB(200, 0, 0);

// An off-screen drawing area filled with RGB(1, 2, 3), a colour that lets a test recognise pixels
// the combo has not painted.
struct Surface {
    CDC dc;
    CBitmap bitmap;
    CBitmap* old = nullptr;
    Surface(int w, int h)
    {
        CDC screen;
        screen.Attach(GetScreenDC());
        dc.CreateCompatibleDC(&screen);
        bitmap.CreateCompatibleBitmap(&screen, w, h);
        // The screen's context is only borrowed; detaching keeps the CDC destructor from deleting
        // it.
        screen.Detach();
        old = dc.SelectObject(&bitmap);
        dc.FillSolidRect(0, 0, w, h, RGB(1, 2, 3));
    }
    // The bitmap member is destroyed before the context, so it has to be deselected first.
    ~Surface() { dc.SelectObject(old); }
};

void MakePicture(CBitmap& b, int w, int h)
{
    Surface s(w, h);
    s.dc.FillSolidRect(0, 0, w, h, kPicture);
    // A bitmap can be selected into only one context at a time, so it leaves this one before its
    // handle passes to b, which then owns it.
    s.dc.SelectObject(s.old);
    s.old = nullptr;
    b.Attach(s.bitmap.Detach());
}

class PictureComboTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        UiTestReset();
        host = std::make_unique<CHostDialog>();
        host->build = [](CDialogTemplate& t) {
            t.Row().Combo(kPictureComboId, CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS | WS_VSCROLL | WS_TABSTOP, 160);
        };
        ASSERT_TRUE(host->Open(260, 200));
        ASSERT_TRUE(combo.SubclassDlgItem(kPictureComboId, host.get()));
        MakePicture(narrow, 32, 20);
        MakePicture(wide, 48, 16);
        ASSERT_EQ(combo.AddBitmap(&narrow, "Coin vif"), 0);
        ASSERT_EQ(combo.AddBitmap(&wide, "Coin arrondi"), 1);
        ASSERT_EQ(combo.AddBitmap(&narrow, nullptr), 2);
    }
    void TearDown() override
    {
        combo.UnsubclassWindow();
        host->DestroyWindow();
    }
    // Item 'item' drawn into a 120 x 26 surface.
    void Draw(Surface& s, int item, UINT state = 0)
    {
        DRAWITEMSTRUCT dis{};
        dis.CtlType = ODT_COMBOBOX;
        dis.itemID = static_cast<UINT>(item);
        dis.itemAction = ODA_DRAWENTIRE;
        dis.itemState = state;
        dis.hDC = s.dc.m_hDC;
        dis.rcItem = RECT{0, 0, 120, 26};
        dis.itemData = combo.GetItemData(item);
        combo.DrawItem(&dis);
    }
    // The first column (from the left) holding a pixel that is neither background nor picture.
    static int FirstTextColumn(Surface& s, COLORREF back)
    {
        for (int x = 0; x < 120; ++x)
            for (int y = 0; y < 26; ++y) {
                const COLORREF c = s.dc.GetPixel(x, y);
                if (c != back && c != kPicture)
                    return x;
            }
        return -1;
    }
    static CRect PictureBox(Surface& s)
    {
        // The box starts inverted, so right stays -1 when no picture pixel is found; the disabled
        // case relies on that. Right and bottom are exclusive.
        CRect r(1000, 1000, -1, -1);
        for (int y = 0; y < 26; ++y)
            for (int x = 0; x < 120; ++x)
                if (s.dc.GetPixel(x, y) == kPicture) {
                    r.left = std::min<LONG>(r.left, x);
                    r.top = std::min<LONG>(r.top, y);
                    r.right = std::max<LONG>(r.right, x + 1);
                    r.bottom = std::max<LONG>(r.bottom, y + 1);
                }
        return r;
    }
    std::unique_ptr<CHostDialog> host;
    CBitmapPickerCombo combo;
    CBitmap narrow, wide;
};

} // namespace

TEST_F(PictureComboTest, RowsFollowTheTallestPicture)
{
    // The two maxima come from different pictures: the width from the 48 x 16 one, the height from
    // the 32 x 20 one. Rows are 20 + 6 = 26 high, including index -1, the selection field.
    EXPECT_EQ(combo.maxWidth, 48);
    EXPECT_EQ(combo.maxHeight, 20);
    for (int i : {-1, 0, 1, 2})
        EXPECT_EQ(combo.GetItemHeight(i), 26) << i;
    MEASUREITEMSTRUCT mis{ODT_COMBOBOX, kPictureComboId, 0, 0, 0, 0};
    combo.MeasureItem(&mis);
    // MeasureItem answers with smaller margins than the row heights above: 48 + 2 and 20 + 2.
    EXPECT_EQ(mis.itemWidth, 50u);
    EXPECT_EQ(mis.itemHeight, 22u);

    // A failed insertion changes nothing.
    CBitmap big;
    // At 80 x 40 this picture would raise both maxima, so unchanged values show that they are
    // updated only after a successful insertion. Index 7 is past the three items.
    MakePicture(big, 80, 40);
    EXPECT_EQ(combo.InsertBitmap(7, &big, "Trop loin"), CB_ERR);
    EXPECT_EQ(combo.GetCount(), 3);
    EXPECT_EQ(combo.maxWidth, 48);
    EXPECT_EQ(combo.maxHeight, 20);
    EXPECT_EQ(combo.GetItemHeight(0), 26);
    EXPECT_EQ(combo.GetItemHeight(-1), 26);
}

TEST_F(PictureComboTest, PicturesAndCaptionsArePlacedByTheWidestAndTallest)
{
    const COLORREF window = GetSysColor(COLOR_WINDOW);
    {
        // The 48 x 16 picture: its top at middle - 10, the caption from 52 pixels.
        Surface s(120, 26);
        Draw(s, 1);
        const CRect pic = PictureBox(s);
        // The top is 13 - 10 = 3, taken from the tallest picture's half height and not from this
        // one's, which would give 5. The left margin is 2, so the picture ends at 50.
        EXPECT_EQ(pic, CRect(2, 13 - 10, 50, 13 - 10 + 16));
        const int text = FirstTextColumn(s, window);
        EXPECT_GE(text, 52);
        // The few pixels of tolerance allow for the blank space a font may leave before its first
        // letter.
        EXPECT_LE(text, 55);
    }
    {
        // No caption: the picture alone, centred.
        Surface s(120, 26);
        Draw(s, 2);
        // 32 pixels centred on 60 run from 44 to 76; the row's 26 pixels put the middle at 13.
        EXPECT_EQ(PictureBox(s), CRect(60 - 16, 13 - 10, 60 + 16, 13 + 10));
        EXPECT_EQ(FirstTextColumn(s, window), -1);
    }
    {
        // Selected: the highlight behind it.
        Surface s(120, 26);
        Draw(s, 0, ODS_SELECTED);
        // The sampled point lies well right of the picture, where only the row's background is
        // expected.
        EXPECT_EQ(s.dc.GetPixel(110, 2), GetSysColor(COLOR_HIGHLIGHT));
        EXPECT_EQ(PictureBox(s), CRect(2, 3, 34, 23));
    }
    {
        // Disabled: captions, no pictures.
        combo.EnableWindow(FALSE);
        Surface s(120, 26);
        Draw(s, 1);
        EXPECT_EQ(PictureBox(s).right, -1);
        // The surface's own fill is passed as background here: left of the caption the disabled
        // row leaves those pixels as they were. The caption keeps its place although no picture is
        // drawn.
        EXPECT_GE(FirstTextColumn(s, RGB(1, 2, 3)), 52);
        combo.EnableWindow(TRUE);
    }
}

TEST_F(PictureComboTest, ScreenshotOpen)
{
    combo.SetCurSel(1);
    combo.SetFocus();
    combo.ShowDropDown(TRUE);
    UiTestProcessEvents();
    CRect h;
    host->GetWindowRect(&h);
    // The wider margin at the right and bottom leaves room for the dropped list, which can reach
    // past the dialog.
    const RECT area{h.left - 10, h.top - 10, h.right + 40, h.bottom + 40};
    EXPECT_TRUE(UiTestSaveScreenImage(area, DocImage("bitmap_picker_combo.png").c_str()));
    combo.ShowDropDown(FALSE);
}
