// The font combo: families then engraving files, their icons, measuring, the sample's place
// by style (pixels of an item drawn into a bitmap) and the dropped width.
#include "frame/FontPreviewCombo.h"

#include "ui/DC.h"
#include "ui/OwnerDraw.h"
#include "ui/PaintDC.h"
#include "ui/SysUi.h"
#include "ui/UiTest.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

constexpr UINT kComboId = 1200;
constexpr COLORREF kRed = RGB(255, 0, 0);

struct FontComboTest : ::testing::Test
{
    void SetUp() override
    {
        UiTestReset();
        dir = fs::temp_directory_path() / ("fontcombo_" + std::to_string(::getpid()));
        fs::create_directories(dir / "FontSyst");
        for (const char* name : {"simplex.fnc", "gothic.fnc", "notes.txt"})
            std::ofstream(dir / "FontSyst" / name) << "x";
        ASSERT_TRUE(parent.CreateEx(0, nullptr, "Gravure", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(40, 40, 460, 360), nullptr, 0));
        ASSERT_TRUE(combo.Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL | CBS_DROPDOWNLIST | CBS_OWNERDRAWVARIABLE | CBS_HASSTRINGS,
                                 CRect(10, 10, 330, 300), &parent, kComboId));
        combo.sampleColour = kRed;
    }
    void TearDown() override
    {
        combo.DestroyWindow();
        parent.DestroyWindow();
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    CString Pattern() const { return CString((dir.string() + "\\FontSyst\\*.fnc").c_str()); }
    int Find(const char* name) const { return combo.FindStringExact(-1, name); }
    void MeasureAll()
    {
        for (int i = 0; i < combo.GetCount(); ++i) {
            MEASUREITEMSTRUCT m{};
            m.CtlType = ODT_COMBOBOX;
            m.itemID = static_cast<UINT>(i);
            combo.MeasureItem(&m);
        }
    }
    // The item drawn on white into a bitmap of 420 x 30 (black text).
    struct Drawn {
        CBitmap bitmap;
        CDC dc;
        CBitmap* old = nullptr;
        ~Drawn() { dc.SelectObject(old); }
        // First and last column holding the colour (or any non-white, non-red pixel: 'text').
        std::pair<int, int> Columns(bool red) const
        {
            int first = -1, last = -1;
            for (int x = 0; x < 420; ++x)
                for (int y = 0; y < 30; ++y) {
                    const COLORREF c = const_cast<CDC&>(dc).GetPixel(x, y);
                    const bool isRed = GetRValue(c) > 150 && GetGValue(c) < 120 && GetBValue(c) < 120;
                    const bool isText = !isRed && GetRValue(c) < 100 && GetGValue(c) < 100 && GetBValue(c) < 100;
                    if (x >= 25 && (red ? isRed : isText)) {
                        if (first < 0)
                            first = x;
                        last = x;
                    }
                }
            return {first, last};
        }
    };
    void Draw(Drawn& d, int index, UINT state = 0)
    {
        d.bitmap.CreateBitmap(420, 30, 1, 32, nullptr);
        d.dc.CreateCompatibleDC(nullptr);
        d.old = d.dc.SelectObject(&d.bitmap);
        d.dc.FillSolidRect(0, 0, 420, 30, RGB(255, 255, 255));
        d.dc.SetBkColor(RGB(255, 255, 255));
        d.dc.SetTextColor(RGB(0, 0, 0));
        d.dc.SelectObject(combo.GetFont());
        DRAWITEMSTRUCT dis{};
        dis.CtlType = ODT_COMBOBOX;
        dis.itemID = static_cast<UINT>(index);
        dis.itemAction = ODA_DRAWENTIRE;
        dis.itemState = state;
        dis.hDC = d.dc.m_hDC;
        dis.rcItem = CRect(0, 0, 420, 30);
        dis.itemData = combo.GetItemData(index);
        combo.DrawItem(&dis);
    }
    // The dropped width, on a combo narrower than any list (never narrower than the combo).
    int DroppedWidth()
    {
        combo.MoveWindow(10, 10, 20, 290);
        parent.SendMessage(WM_COMMAND, MAKEWPARAM(kComboId, CBN_DROPDOWN), reinterpret_cast<LPARAM>(combo.m_hWnd));
        return combo.GetDroppedWidth();
    }
    fs::path dir;
    CWnd parent;
    CFontPreviewCombo combo;
};

} // namespace

TEST_F(FontComboTest, FamiliesThenEngravingFilesWithTheirIcons)
{
    EXPECT_EQ(combo.style, 2);
    EXPECT_EQ(combo.sampleText, "abcdeABCDE");
    EXPECT_EQ(combo.fontHeight, 16);
    combo.FillFonts(Pattern());
    const int n = combo.GetCount();
    ASSERT_GE(n, 4);
    EXPECT_EQ(combo.GetCurSel(), 0);
    // The two files last, in name order, item data 0; the text file is not listed.
    CString a, b;
    combo.GetLBText(n - 2, a);
    combo.GetLBText(n - 1, b);
    EXPECT_EQ(a, "gothic.fnc");
    EXPECT_EQ(b, "simplex.fnc");
    EXPECT_EQ(combo.GetItemData(n - 1), 0u);
    EXPECT_EQ(Find("notes.txt"), CB_ERR);
    // An installed outline family, typed TrueType.
    const int sans = Find("Liberation Sans");
    ASSERT_GE(sans, 0);
    EXPECT_LT(sans, n - 2);
    EXPECT_TRUE(combo.GetItemData(sans) & TRUETYPE_FONTTYPE);

    // The engraving file is measured in the "system" font.
    CFont system;
    LOGFONT lf{};
    lf.lfHeight = 16;
    lf.lfWeight = 400;
    std::strcpy(lf.lfFaceName, "system");
    ASSERT_TRUE(system.CreateFontIndirect(&lf));
    CClientDC dc(&combo);
    CFont* old = dc.SelectObject(&system);
    TEXTMETRIC tm{};
    dc.GetTextMetrics(&tm);
    dc.SelectObject(old);
    MEASUREITEMSTRUCT m{};
    m.itemID = static_cast<UINT>(n - 1);
    combo.MeasureItem(&m);
    EXPECT_EQ(m.itemHeight, static_cast<UINT>(tm.tmHeight + 4));

    // Icons at (left + 5, top + 4): 0 (blue stroke) for the family, 1 (dark red) for the file.
    auto iconColours = [&](int index) {
        Drawn d;
        Draw(d, index);
        bool blue = false, darkRed = false;
        for (int x = 5; x < 20; ++x)
            for (int y = 4; y < 16; ++y) {
                const COLORREF c = d.dc.GetPixel(x, y);
                blue = blue || c == RGB(0, 0, 192);
                darkRed = darkRed || c == RGB(160, 0, 0);
            }
        return std::make_pair(blue, darkRed);
    };
    EXPECT_EQ(iconColours(sans), std::make_pair(true, false));
    EXPECT_EQ(iconColours(n - 1), std::make_pair(false, true));
}

TEST_F(FontComboTest, SampleAndNamePlacesByStyleAndTheDroppedWidth)
{
    combo.FillFonts(Pattern());
    const int sans = Find("Liberation Sans");
    ASSERT_GE(sans, 0);
    const int scroll = GetSystemMetrics(SM_CXVSCROLL);

    // Style 2: the name at left + 10, the sample at left + 20 + the widest name.
    MeasureAll();
    ASSERT_GT(combo.widestName, 0);
    ASSERT_GT(combo.widestSample, 0);
    {
        Drawn d;
        Draw(d, sans);
        const auto name = d.Columns(false), sample = d.Columns(true);
        const int sampleAt = 15 + 20 + combo.widestName;
        EXPECT_GE(name.first, 25);
        EXPECT_LE(name.first, 27);
        EXPECT_LT(name.second, sampleAt);
        EXPECT_GE(sample.first, sampleAt);
        EXPECT_LE(sample.first, sampleAt + 3);
    }
    // In the selection field the sample follows the name's own width.
    {
        Drawn d;
        Draw(d, sans, ODS_COMBOBOXEDIT);
        CClientDC dc(&combo);
        dc.SelectObject(combo.GetFont());
        const int own = dc.GetTextExtent("Liberation Sans").cx;
        const auto sample = d.Columns(true);
        EXPECT_GE(sample.first, 35 + own);
        EXPECT_LE(sample.first, 35 + own + 3);
    }
    EXPECT_EQ(DroppedWidth(), scroll + 15 + combo.widestName + combo.widestSample + 20);

    // Style 3: the sample at left + 10, the name at left + 20 + the widest sample.
    combo.style = 3;
    {
        Drawn d;
        Draw(d, sans);
        const auto sample = d.Columns(true), name = d.Columns(false);
        EXPECT_GE(sample.first, 25);
        EXPECT_LE(sample.first, 27);
        EXPECT_GE(name.first, 35 + combo.widestSample);
        EXPECT_LE(name.first, 35 + combo.widestSample + 3);
    }
    // An engraving file has no sample font of its own: its sample is in the combo's font, a
    // family's in a font of 16 pixels of its own.
    combo.style = 4;
    {
        CClientDC dc(&combo);
        dc.SelectObject(combo.GetFont());
        const int inComboFont = dc.GetTextExtent(combo.sampleText).cx;
        Drawn file;
        Draw(file, combo.GetCount() - 1);
        const auto span = file.Columns(true);
        EXPECT_GE(span.first, 25);
        EXPECT_NEAR(span.second - span.first + 1, inComboFont, 3);
    }
    // Style 0: measuring resets the widest values, the width is the scroll bar's + 15.
    combo.style = 0;
    MeasureAll();
    EXPECT_EQ(combo.widestName, 0);
    EXPECT_EQ(DroppedWidth(), scroll + 15);
}

TEST_F(FontComboTest, Screenshot)
{
    combo.sampleColour = GetSysColor(COLOR_WINDOWTEXT);
    combo.FillFonts(Pattern());
    combo.SetCurSel(std::max(0, Find("Liberation Serif")));
    combo.ShowDropDown(TRUE);
    UiTestProcessEvents();
    CRect r;
    parent.GetWindowRect(&r);
    const std::string image =
        UiTestDocImagePath((fs::path(MIVO_TEST_SOURCE_DIR) / ".." / ".." / ".." / "docs" / "images").string(), "font_combo.png");
    EXPECT_TRUE(UiTestSaveScreenImage(r, image.c_str()));
    combo.ShowDropDown(FALSE);
}
