// Owner-drawn menus in both styles, as their pop-up window draws them.
#include "ControlsTestKit.h"

#include "controls/LumiMenu.h"
#include "controls/OffscreenDC.h"
#include "base/profile.h"
#include "ui/Resources.h"
#include "ui/SysUi.h"

#include <cstdlib>
#include <memory>
#include <unistd.h>

namespace {

constexpr UINT kMenuId = 7300, kToolbar = 7200, kToolbarBitmap = 7201;
constexpr UINT kCut = 202, kCopy = 201;

// Gives each test a settings directory of its own, a toolbar with two pictures and a menu
// resource. Positions in the pop-up count the separator: copy 0, cut 1, separator 2, grid 3,
// cancel 4, search 5.
class MenuTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        UiTestReset();
        // The settings store of these tests.
        char dir[] = "/tmp/lumimenuXXXXXX";
        ASSERT_NE(mkdtemp(dir), nullptr);
        configDir = dir;
        // The variable is set before the theme is looked up, so the lookup reads the new directory
        // and not the user's own settings.
        setenv("XDG_CONFIG_HOME", dir, 1);
        SetWindowsVersionCode(7);
        // The theme answer is kept between calls, so it has to be dropped whenever the settings
        // below it change.
        LumiMenu::RefreshClassicTheme();
        // The bitmap holds two pictures of 16 by 15 pixels, a red square and a blue one. The 0 in
        // the command list is a separator and takes no picture, so copy is red and cut is blue.
        RegisterBitmapResource(nullptr, kToolbarBitmap, 32, 15, [](CDC& dc, int, int) {
            dc.FillSolidRect(3, 2, 10, 10, RGB(255, 0, 0));
            dc.FillSolidRect(19, 2, 10, 10, RGB(0, 0, 255));
        });
        ToolBarResource tb;
        tb.bitmapId = kToolbarBitmap;
        tb.commands = {kCopy, 0, kCut};
        RegisterToolBarResource(nullptr, kToolbar, tb);
        // MF_END closes a level: on the first entry it ends the menu bar, on the last one the
        // pop-up.
        RegisterMenuResource(nullptr, kMenuId, {{MF_POPUP | MF_END, 0, "&Edition"},
                                                {0, kCopy, "&Copier\tCtrl+C"},
                                                {0, kCut, "Couper le &trait\tCtrl+Maj+X"},
                                                {MF_SEPARATOR, 0, ""},
                                                {MF_CHECKED, 203, "&Grille"},
                                                {MF_GRAYED, 204, "&Annuler"},
                                                {MF_END, 205, "&Rechercher..."}});
        host = std::make_unique<CHostDialog>();
        ASSERT_TRUE(host->Open());
    }
    void TearDown() override
    {
        host->DestroyWindow();
        SetWindowsVersionCode(7);
        unsetenv("XDG_CONFIG_HOME");
        std::system(("rm -rf " + configDir).c_str());
        // Done after the directory is gone, so a classic theme written by one test is not
        // remembered in the next.
        LumiMenu::RefreshClassicTheme();
    }
    // Pictures for the toolbar's commands, then the menu from its resource.
    void Build(LumiMenu& menu)
    {
        // This menu exists only to register the pictures. They are kept per command and shared by
        // all menus, so they remain when it is destroyed at the end of the function.
        LumiMenu pictures;
        pictures.CreatePopupMenu();
        pictures.AppendItem(L"c", 0, kCopy, kToolbar);
        pictures.AppendItem(L"x", 0, kCut, kToolbar);
        ASSERT_TRUE(menu.LoadMenu(kMenuId));
    }
    // The pop-up as its window draws it, item 'hot' selected.
    void Snapshot(CMenu* popup, int hot, CBitmap& into, const char* png)
    {
        // The snapshot request and the answer 0, which picks no command, must both be waiting
        // before TrackPopupMenu runs. Without a file name only the bitmap is filled.
        UiTestSetMenuSnapshot(png ? DocImage(png).c_str() : nullptr, hot, &into);
        UiTestPushMenuAnswer(0);
        popup->TrackPopupMenu(TPM_RETURNCMD, 100, 100, host.get());
    }
    std::string configDir;
    std::unique_ptr<CHostDialog> host;
};

// Keeps a bitmap selected in a memory DC for reading pixels. The destructor selects the old bitmap
// back, so the object must end before the bitmap it was given.
struct Pixels {
    CDC dc;
    CBitmap* old;
    explicit Pixels(CBitmap& b)
    {
        dc.CreateCompatibleDC(nullptr);
        old = dc.SelectObject(&b);
    }
    ~Pixels() { dc.SelectObject(old); }
    COLORREF At(int x, int y) { return dc.GetPixel(x, y); }
};

} // namespace

TEST_F(MenuTest, StyleFollowsVersionAndTheme)
{
    EXPECT_TRUE(LumiMenu::XpThemed());
    SetWindowsVersionCode(6);
    EXPECT_FALSE(LumiMenu::XpThemed());
    SetWindowsVersionCode(1);
    EXPECT_FALSE(LumiMenu::XpThemed());
    SetWindowsVersionCode(7);
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "Software\\Microsoft\\Plus!\\Themes\\Current", 0, nullptr, 0, KEY_WRITE,
                             nullptr, &key, nullptr),
              ERROR_SUCCESS);
    // The path is in capitals here and the theme name in mixed case in a later test. Both are
    // recognised, so neither case nor directory matters.
    const char theme[] = "C:\\WINDOWS\\Resources\\Themes\\WINDOWS CLASSIC.THEME";
    // A null value name writes the key's default value. The size includes the closing zero, which
    // REG_SZ data should carry.
    RegSetValueEx(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(theme), sizeof theme);
    RegCloseKey(key);
    EXPECT_TRUE(LumiMenu::XpThemed());   // read once and kept
    LumiMenu::RefreshClassicTheme();
    EXPECT_TRUE(LumiMenu::ClassicTheme());
    EXPECT_FALSE(LumiMenu::XpThemed());
}

TEST_F(MenuTest, LoadingBuildsRecordsAndAlignsAccelerators)
{
    LumiMenu menu;
    Build(menu);
    EXPECT_TRUE(menu.builtFromResource);
    ASSERT_EQ(menu.GetMenuItemCount(), 1);
    // The menu bar shows a plain entry.
    EXPECT_FALSE(menu.GetMenuState(0, MF_BYPOSITION) & MF_OWNERDRAW);
    auto* popup = dynamic_cast<LumiMenu*>(menu.GetSubMenu(0));
    ASSERT_NE(popup, nullptr);
    ASSERT_EQ(popup->items.size(), 6u);
    EXPECT_TRUE(popup->GetMenuState(0, MF_BYPOSITION) & MF_OWNERDRAW);
    EXPECT_TRUE(popup->items[2]->flags & MF_SEPARATOR);
    EXPECT_GE(popup->items[0]->globalImageIndex, 0);   // the picture the command has
    // The parts before the tabs were padded to one width.
    CDC dc;
    dc.Attach(GetScreenDC());
    // The widths are measured in the menu font, because padding that lines up in one font does not
    // in another.
    NONCLIENTMETRICS ncm{};
    ncm.cbSize = sizeof ncm;
    SystemParametersInfo(SPI_GETNONCLIENTMETRICS, sizeof ncm, &ncm, 0);
    CFont font;
    font.CreateFontIndirect(&ncm.lfMenuFont);
    dc.SelectObject(&font);
    auto before = [&](int i) {
        const std::wstring& t = popup->items[static_cast<size_t>(i)]->text;
        std::string s(t.begin(), t.begin() + static_cast<long>(t.find(L'\t')));
        return dc.GetTextExtent(CString(s.c_str()) + " ").cx;
    };
    // The padding is made of whole spaces, so two texts can differ by up to the width of one
    // space.
    EXPECT_NEAR(before(0), before(1), dc.GetTextExtent(" ").cx);
    // The DC was only borrowed from the screen. Without the detach the destructor would delete it.
    dc.Detach();

    // A missing resource leaves the menu as it was.
    const HMENU h = menu.m_hMenu;
    EXPECT_FALSE(menu.LoadMenu(9999));
    EXPECT_EQ(menu.m_hMenu, h);
    EXPECT_EQ(menu.GetMenuItemCount(), 1);
}

TEST_F(MenuTest, MenuKeys)
{
    LumiMenu menu;
    Build(menu);
    CMenu* popup = menu.GetSubMenu(0);
    // The result holds the item's position in the low word and MNC_EXECUTE in the high word. The
    // letter t is marked in "Couper le &trait", position 1, and the next check shows that capitals
    // match too.
    EXPECT_EQ(LumiMenu::FindMenuKey('t', MF_POPUP, popup), MAKELRESULT(1, MNC_EXECUTE));
    EXPECT_EQ(LumiMenu::FindMenuKey('G', MF_POPUP, popup), MAKELRESULT(3, MNC_EXECUTE));
    EXPECT_EQ(LumiMenu::FindMenuKey('z', MF_POPUP, popup), 0);
    EXPECT_EQ(LumiMenu::FindMenuKey('e', MF_POPUP, &menu), 0);   // the menu bar is no pop-up of the register
    CMenu plain;
    plain.CreatePopupMenu();
    plain.AppendMenu(MF_STRING, 1, "&Zoom");
    EXPECT_EQ(LumiMenu::FindMenuKey('z', MF_POPUP, &plain), 0);
    // Items added behind the menu's back are taken in before the search.
    auto* lumi = dynamic_cast<LumiMenu*>(popup);
    lumi->AppendMenu(MF_STRING, 300, "&Zoom");
    // The pop-up had items 0 to 5, so the new one is at 6. The search also gave it a record and
    // made it owner-drawn, as the next two checks show.
    EXPECT_EQ(LumiMenu::FindMenuKey('z', MF_POPUP, popup), MAKELRESULT(6, MNC_EXECUTE));
    EXPECT_EQ(lumi->items.size(), 7u);
    EXPECT_TRUE(lumi->GetMenuState(6, MF_BYPOSITION) & MF_OWNERDRAW);
}

TEST_F(MenuTest, SeparatorHeights)
{
    LumiMenu menu;
    menu.CreatePopupMenu();
    // An empty text with no flags and no command is stored as a separator.
    menu.AppendItem(L"", 0, 0);
    ASSERT_TRUE(menu.items[0]->flags & MF_SEPARATOR);
    const int half = GetSystemMetrics(SM_CYMENU) / 2;
    struct Case { int code; int iconHeight; int height; };
    // The height is half a menu line or half of the picture height plus a margin, whichever is
    // larger. The margin is 7 for code 7 and 4 for code 6: (7 + 15) / 2 is 11, (4 + 15) / 2 is 9,
    // (4 + 30) / 2 is 17.
    const Case cases[] = {
        {7, 15, std::max(half, (7 + 15) / 2)},   // XP: the picture makes it taller
        {7, 4, half},
        {6, 15, std::max(half, (4 + 15) / 2)},
        {6, 30, (4 + 30) / 2},
    };
    for (const Case& c : cases) {
        SetWindowsVersionCode(c.code);
        menu.iconHeight = c.iconHeight;
        // Width and height start at 99, so a call that left them alone would be noticed.
        MEASUREITEMSTRUCT mis{ODT_MENU, 0, 0, 99, 99, reinterpret_cast<ULONG_PTR>(menu.items[0])};
        menu.MeasureItem(&mis);
        EXPECT_EQ(mis.itemWidth, 0u);
        EXPECT_EQ(static_cast<int>(mis.itemHeight), c.height) << c.code << " " << c.iconHeight;
    }
}

TEST_F(MenuTest, PicturesFromAToolbarGetFadedAndShadowVariants)
{
    LumiMenu menu;
    menu.CreatePopupMenu();
    ASSERT_TRUE(menu.AppendItem(L"Couper", 0, kCut, kToolbar));
    const int index = menu.items[0]->globalImageIndex;
    ASSERT_GE(index, 0);
    const std::vector<UINT>& ids = LumiMenu::CommandImageIds();
    // A command takes three images in a row: the picture, the faded one and the shadow, all listed
    // under the same command id.
    ASSERT_GE(ids.size(), static_cast<size_t>(index) + 3);
    EXPECT_EQ(ids[static_cast<size_t>(index)], kCut);
    EXPECT_EQ(ids[static_cast<size_t>(index) + 1], kCut);
    EXPECT_EQ(ids[static_cast<size_t>(index) + 2], kCut);
    // Draws one image over white and reads a pixel. The square covers x 3 to 12 and y 2 to 11, so
    // (7, 6) lies inside it and (0, 14) on the transparent background.
    auto pixel = [&](int image, int x, int y) {
        CDC dc;
        dc.CreateCompatibleDC(nullptr);
        CBitmap bm;
        bm.CreateCompatibleBitmap(&dc, 16, 15);
        CBitmap* old = dc.SelectObject(&bm);
        dc.FillSolidRect(0, 0, 16, 15, RGB(255, 255, 255));
        LumiMenu::CommandImages().Draw(&dc, image, CPoint(0, 0), ILD_TRANSPARENT);
        const COLORREF c = dc.GetPixel(x, y);
        dc.SelectObject(old);
        return c;
    };
    EXPECT_EQ(pixel(index, 7, 6), RGB(0, 0, 255));
    EXPECT_EQ(pixel(index + 1, 7, 6), LightenColour(RGB(0, 0, 255), 0.3));
    // Each part moves 0.3 of the way to 255: red and green go from 0 to 76.5, cut to 76, and blue
    // is at 255 already.
    EXPECT_EQ(pixel(index + 1, 7, 6), RGB(76, 76, 255));
    EXPECT_EQ(pixel(index + 2, 7, 6), GetSysColor(COLOR_BTNSHADOW));
    for (int image = index; image < index + 3; ++image)
        EXPECT_EQ(pixel(image, 0, 14), RGB(255, 255, 255));   // the background stays transparent
    // The same command again replaces its picture in place.
    const size_t count = ids.size();
    ASSERT_TRUE(menu.AppendItem(L"Couper", 0, kCut, kToolbar));
    EXPECT_EQ(menu.items[1]->globalImageIndex, index);
    EXPECT_EQ(LumiMenu::CommandImageIds().size(), count);
    EXPECT_EQ(LightenColour(RGB(10, 20, 30), 0.0), RGB(10, 20, 30));
    // A factor above 1 is ignored and the colour comes back unchanged, as it does for 0.
    EXPECT_EQ(LightenColour(RGB(10, 20, 30), 1.5), RGB(10, 20, 30));
}

TEST_F(MenuTest, SelectedItemInBothStyles)
{
    LumiMenu menu;
    Build(menu);
    CMenu* popup = menu.GetSubMenu(0);
    auto* lumi = dynamic_cast<LumiMenu*>(popup);
    ASSERT_NE(lumi, nullptr);
    // The item rectangles as the pop-up lays them out: a 3-pixel frame, the measured heights.
    auto rowTop = [&](int row) {
        int y = 3;
        for (int i = 0; i < row; ++i) {
            MEASUREITEMSTRUCT mis{ODT_MENU, 0, 0, 0, 0, reinterpret_cast<ULONG_PTR>(lumi->items[static_cast<size_t>(i)])};
            lumi->MeasureItem(&mis);
            y += static_cast<int>(mis.itemHeight);
        }
        return y;
    };
    const COLORREF highlight = GetSysColor(COLOR_HIGHLIGHT);

    CBitmap xp;
    Snapshot(popup, 1, xp, "lumi_menu_xp.png");
    {
        // The block ends the pixel reader before the bitmap itself goes.
        Pixels p(xp);
        BITMAP info{};
        xp.GetBitmap(&info);
        const int top = rowTop(1), bottom = rowTop(2) - 1;
        // In the XP style the selected item is filled with a lightened highlight colour and framed
        // with the full one.
        EXPECT_EQ(p.At(info.bmWidth - 8, top + 3), LightenColour(highlight, 0.7));
        EXPECT_EQ(p.At(info.bmWidth - 4, top + 5), highlight);   // the frame's right side
        EXPECT_EQ(p.At(40, top), highlight);                      // its top
        // Only pixels of exactly the menu text colour count, so softened letter edges are left
        // out; more than 20 is enough to show that text was drawn. The scan starts at 30, to the
        // right of the pictures.
        int text = 0;
        for (int y = top + 1; y < bottom; ++y)
            for (int x = 30; x < info.bmWidth - 4; ++x)
                text += p.At(x, y) == GetSysColor(COLOR_MENUTEXT) ? 1 : 0;
        EXPECT_GT(text, 20);
        // The accelerators of two items of different widths end on one edge.
        auto rightmostText = [&](int row) {
            const int t = rowTop(row), b = rowTop(row + 1);
            for (int x = info.bmWidth - 4; x > 0; --x)
                for (int y = t + 2; y < b - 2; ++y)
                    if (p.At(x, y) == GetSysColor(COLOR_MENUTEXT))
                        return x;
            return -1;
        };
        EXPECT_GT(rightmostText(0), 0);
        EXPECT_NEAR(rightmostText(0), rightmostText(1), 1);
        // The picture band of an unselected item.
        EXPECT_EQ(p.At(5, rowTop(3) + 2), GetSysColor(COLOR_BTNFACE));
    }

    // The classic theme, then another Windows version: the classic style.
    HKEY key = nullptr;
    RegCreateKeyEx(HKEY_CURRENT_USER, "Software\\Microsoft\\Plus!\\Themes\\Current", 0, nullptr, 0, KEY_WRITE, nullptr,
                   &key, nullptr);
    const char theme[] = "Windows Classic.theme";
    RegSetValueEx(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(theme), sizeof theme);
    RegCloseKey(key);
    LumiMenu::RefreshClassicTheme();
    // Code 7 is classic here because of the theme just written, code 6 because of the version
    // alone. Both must draw the selected item with the full highlight and its matching text
    // colour.
    for (int code : {7, 6}) {
        SetWindowsVersionCode(code);
        CBitmap classic;
        Snapshot(popup, 1, classic, code == 6 ? "lumi_menu_classic.png" : nullptr);
        Pixels p(classic);
        BITMAP info{};
        classic.GetBitmap(&info);
        const int top = rowTop(1), bottom = rowTop(2) - 1;
        EXPECT_EQ(p.At(info.bmWidth - 8, top + 3), highlight) << code;
        int text = 0;
        for (int y = top + 1; y < bottom; ++y)
            for (int x = 30; x < info.bmWidth - 4; ++x)
                text += p.At(x, y) == GetSysColor(COLOR_HIGHLIGHTTEXT) ? 1 : 0;
        EXPECT_GT(text, 20) << code;
    }
}
