// The settings' icon file as the window icon of the wizard, the authentication dialog and
// the proxy settings dialog (the built-in one without the file), and the About entry's
// bitmaps in the wizard's window menu.
#include <gtest/gtest.h>

#include "ui/DC.h"
#include "ui/Menu.h"
#include "ui/Resources.h"
#include "ui/UiTest.h"
#include "ui/WinApp.h"

#include "UpdateFileTestUtil.h"
#include "DownloadTask.h"
#include "ProgramRoot.h"
#include "UpdateProcess.h"
#include "ui/AboutDlg.h"
#include "ui/AuthenticationDlg.h"
#include "ui/ModeFullSheet.h"
#include "ui/ModeSilent.h"
#include "ui/ProxySettingsDlg.h"

#include <functional>

using namespace updater_test;

namespace {

class UpdaterIconTest : public UpdaterFixture {
protected:
    void SetUp() override
    {
        UpdaterFixture::SetUp();
        if (IsSkipped())
            return;
        AfxInitUi(0, nullptr);
        UiTestReset();
    }
    void TearDown() override
    {
        CUpdaterSettings::Instance().SetProxyUserName(u"");
        CUpdaterSettings::Instance().SetProxyPassword(u"");
        UpdaterFixture::TearDown();
    }
    CUpdateProcess process{[](int) { return std::shared_ptr<CUpdaterTaskThread>(); }};
};

struct Shown {
    SIZE size{};
    COLORREF centre = CLR_INVALID;
    bool known = false;
};

// The window's big icon: its size and the colour at its centre.
Shown BigIcon(CWnd& w)
{
    Shown s;
    HICON icon = w.GetIcon(TRUE);
    if (!icon || !GetIconSize(icon, &s.size))
        return s;
    s.known = true;
    ICONINFO info{};
    if (GetIconInfo(icon, &info)) {
        CDC dc;
        dc.CreateCompatibleDC(nullptr);
        CBitmap* old = dc.SelectObject(CBitmap::FromHandle(info.hbmColor));
        s.centre = dc.GetPixel(s.size.cx / 2, s.size.cy / 2);
        dc.SelectObject(old);
        DeleteObject(info.hbmColor);
        if (info.hbmMask)
            DeleteObject(info.hbmMask);
    }
    return s;
}

// The icon file of the settings (a 48 x 40 red picture) at 64 x 64 on every window; missing or
// not a picture, the built-in icon 106 at its 32 x 32.
TEST_F(UpdaterIconTest, TheWindowsTakeTheSettingsIconFileOrTheBuiltInOne)
{
    ASSERT_EQ(RunShell("convert -size 48x40 xc:'#c03020' " + Quote(dir / "mine.png")), 0);
    WriteBytes(dir / "text.png", "not a picture");
    RegisterSilentModeResources();
    Shown builtIn;
    {
        HICON icon = LoadIconResource(CModeSilent::IDI_SILENT_NORMAL);
        ASSERT_NE(icon, nullptr);
        CWnd w;
        ASSERT_TRUE(w.CreateEx(0, nullptr, "", WS_POPUP, CRect(0, 0, 50, 50), nullptr, 0));
        w.SetIcon(icon, TRUE);
        builtIn = BigIcon(w);
        w.DestroyWindow();
        DestroyIcon(icon);
    }
    ASSERT_EQ(builtIn.size.cx, 32);

    const struct { const char* file; bool mine; } files[] = {{"mine.png", true}, {"none.png", false}, {"text.png", false}};
    // Each window is shown, its icon read, and the window closed.
    const struct { const char* window; std::function<Shown()> show; } windows[] = {
        {"wizard", [&] {
             CModeFullSheet sheet(process, TASK_INIT);
             sheet.SetPoster([](unsigned, long, long) {});
             EXPECT_TRUE(sheet.Create(nullptr, WS_POPUP | WS_CAPTION | WS_VISIBLE));
             UiTestProcessEvents();
             const Shown s = BigIcon(sheet);
             sheet.DestroyWindow();
             return s;
         }},
        {"authentication", [&] {
             Shown s;
             UiTestPushDialogStep([&](CDialog& d) {
                 s = BigIcon(d);
                 d.EndDialog(IDCANCEL);
             });
             CAuthenticationDlg dlg;
             dlg.DoModal();
             return s;
         }},
        {"proxy settings", [&] {
             Shown s;
             UiTestPushDialogStep([&](CDialog& d) {
                 s = BigIcon(d);
                 d.EndDialog(IDCANCEL);
             });
             CProxySettingsDlg dlg;
             dlg.DoModal();
             return s;
         }},
    };
    for (const auto& f : files) {
        WriteBytes(dir / "settings.ini", "[UPDATER]\r\nICON=" + (dir / f.file) + "\r\n");
        CUpdaterSettings::Instance().LoadSettings(dir / "settings.ini");
        for (const auto& w : windows) {
            SCOPED_TRACE(std::string(w.window) + " with " + f.file);
            const Shown s = w.show();
            ASSERT_TRUE(s.known);
            if (f.mine) {
                EXPECT_EQ(s.size.cx, 64);
                EXPECT_EQ(s.size.cy, 64);
                EXPECT_EQ(s.centre, RGB(0xc0, 0x30, 0x20));
            } else {
                EXPECT_EQ(s.size.cx, builtIn.size.cx);
                EXPECT_EQ(s.size.cy, builtIn.size.cy);
                EXPECT_EQ(s.centre, builtIn.centre);
            }
        }
    }
    EXPECT_TRUE(UiTestUnansweredDialogs().empty());
}

// The wizard's window menu gives "About Updater..." the bitmaps 141 and 142 (as the tray's
// menu does), and the menu as drawn shows the unchecked one beside the entry.
TEST_F(UpdaterIconTest, TheWizardsAboutEntryCarriesItsBitmaps)
{
    CMenu menu;
    menu.CreatePopupMenu();
    AppendAboutEntry(menu);
    SIZE unchecked{}, checked{};
    ASSERT_TRUE(menu.GetMenuItemBitmapSizes(CAboutDlg::ID_ABOUT_ENTRY, MF_BYCOMMAND, &unchecked, &checked));
    EXPECT_EQ(unchecked.cx, 16);
    EXPECT_EQ(unchecked.cy, 16);
    EXPECT_EQ(checked.cx, 16);
    EXPECT_EQ(checked.cy, 16);

    CModeFullSheet sheet(process, TASK_INIT);
    sheet.SetPoster([](unsigned, long, long) {});
    ASSERT_TRUE(sheet.Create(nullptr, WS_POPUP | WS_CAPTION | WS_VISIBLE));
    UiTestProcessEvents();
    CBitmap drawn;
    UiTestSetMenuSnapshot(nullptr, -1, &drawn);
    UiTestPushMenuAnswer(0);
    EXPECT_FALSE(ShowAboutMenu(&sheet, static_cast<LPARAM>(-1)));
    BITMAP bm{};
    ASSERT_TRUE(drawn.GetSafeHandle() && drawn.GetBitmap(&bm));
    // The unchecked bitmap's blue disc.
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CBitmap* old = dc.SelectObject(&drawn);
    int blue = 0;
    for (int y = 0; y < bm.bmHeight; ++y)
        for (int x = 0; x < bm.bmWidth; ++x)
            blue += dc.GetPixel(x, y) == RGB(30, 90, 170);
    dc.SelectObject(old);
    EXPECT_GT(blue, 20);
    sheet.DestroyWindow();
}

}  // namespace
