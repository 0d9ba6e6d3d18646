// The wizard's look and its About entries, headless: the white exterior pages with their side
// picture, the link label and the window menu.
#include <gtest/gtest.h>

#include "TestUtil.h"
#include "DownloadTask.h"
#include "LoopbackSite.h"
#include "UpdateFile.h"
#include "UpdateProcess.h"
#include "UpdaterSettings.h"
#include "ui/AboutDlg.h"
#include "ui/ModeFullSheet.h"

#include "ui/UiTest.h"
#include "ui/WinApp.h"

#include <chrono>
#include <sys/stat.h>
#include <thread>
#include <tuple>
#include <vector>

namespace mode_full_look_test {

using Post = std::tuple<unsigned, long, long>;

// Settings and the update file are process-wide singletons, so SetUp clears both before a sheet is
// made. TearDown loads plain settings again, so that a LOGOLARGE from one test does not reach the
// next.
class ModeFullLookTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        AfxInitUi(0, nullptr);
        UiTestReset();
        dir.UseAsHome();
        CUpdateFile::Instance().Clear();
        Settings("");
    }
    void TearDown() override { Settings(""); }
    void Settings(const std::string& updaterSection)
    {
        // The section text lands at the end of [UPDATER], so each entry passed in must bring its
        // own line end.
        updater_test::WriteBytes(dir / "settings.ini", "[APPLICATION]\r\nappname=Mivo\r\n[UPDATER]\r\n" + updaterSection);
        CUpdaterSettings::Instance().LoadSettings(dir / "settings.ini");
    }
    std::unique_ptr<CModeFullSheet> Make(int task)
    {
        auto sheet = std::make_unique<CModeFullSheet>(process, task);
        // Set before Create, so that messages posted during creation are recorded too. The lambda
        // holds the fixture's address, so the sheet must not outlive the fixture.
        sheet->SetPoster([this](unsigned m, long w, long l) { posts.emplace_back(m, w, l); });
        // EXPECT and not ASSERT, because ASSERT can't be used in a function that returns a value.
        EXPECT_TRUE(sheet->Create(nullptr, WS_POPUP | WS_CAPTION | WS_VISIBLE));
        UiTestProcessEvents();
        return sheet;
    }
    // The page's colour at a client point, as painted.
    static COLORREF PixelOf(CWnd* page, int x, int y)
    {
        CBitmap b;
        EXPECT_TRUE(UiTestGrabWindow(page, b));
        BITMAP bm{};
        b.GetBitmap(&bm);
        // One 32-bit value per pixel, row after row from the top, so x and y must lie inside the
        // client area: the index is not checked.
        std::vector<uint32_t> bits(static_cast<size_t>(bm.bmWidth) * bm.bmHeight);
        b.GetBitmapBits(static_cast<DWORD>(bits.size() * 4), bits.data());
        const uint32_t p = bits[static_cast<size_t>(y) * bm.bmWidth + x];
        // The bitmap keeps red in the high byte and COLORREF keeps it in the low one. For example
        // 0x0AC81E gives RGB(10, 200, 30), which is 0x1EC80A as a COLORREF.
        return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
    }
    updater_test::ScratchDir dir;
    // The factory returns an empty pointer, so no task thread comes from it and the tests drive
    // the sheet by hand.
    CUpdateProcess process{[](int) { return std::shared_ptr<CUpdaterTaskThread>(); }};
    std::vector<Post> posts;
};

}  // namespace mode_full_look_test

using namespace mode_full_look_test;

// The welcome and finish pages are white with the side picture at their left: the maker's
// picture at exactly 164 x 314, else the built-in one (also for 164 x 315 or none).
TEST_F(ModeFullLookTest, TheExteriorPagesAreWhiteWithTheSidePicture)
{
    CBitmap builtIn;
    MakeBuiltInSideLogo(builtIn);
    std::vector<uint32_t> builtInBits(164 * 314);
    builtIn.GetBitmapBits(static_cast<DWORD>(builtInBits.size() * 4), builtInBits.data());
    // The reference colour is read from the generated picture, at row 20 and column 20 of its
    // 164-pixel rows (index 3300), so a change of the drawing needs no new constant here.
    const uint32_t b = builtInBits[20 * 164 + 20];
    const COLORREF builtInAt20 = RGB((b >> 16) & 0xFF, (b >> 8) & 0xFF, b & 0xFF);

    const struct { const char* size; bool taken; } cases[] = {{"164x314", true}, {"164x315", false}, {nullptr, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size ? c.size : "none");
        // Without a size the setting still names a file, one that is never created.
        std::string logo = dir / "missing.png";
        if (c.size) {
            logo = dir / (std::string(c.size) + ".png");
            // A single flat colour, so the pixel at (20, 20) identifies the picture wherever it is
            // sampled.
            ASSERT_EQ(std::system(("convert -size " + std::string(c.size) + " xc:'rgb(10,200,30)' " + logo).c_str()), 0);
        }
        Settings("LOGOLARGE=" + logo + "\r\n");
        auto sheet = Make(TASK_INIT);
        CPropertyPage* welcome = sheet->PageAt(CModeFullSheet::PAGE_WELCOME);
        ASSERT_EQ(sheet->GetActivePage(), welcome);
        EXPECT_EQ(sheet->m_welcome.m_sideLogoBuiltIn, !c.taken);
        EXPECT_EQ(PixelOf(welcome, 20, 20), c.taken ? RGB(10, 200, 30) : builtInAt20);
        CRect client;
        welcome->GetClientRect(&client);
        EXPECT_EQ(PixelOf(welcome, client.right - 2, client.bottom - 2), RGB(255, 255, 255));

        // PAGE_FINISH names a page while SetActivePage takes a position in the sheet, so the page
        // is looked up first and then its index.
        sheet->SetActivePage(sheet->GetPageIndex(sheet->PageAt(CModeFullSheet::PAGE_FINISH)));
        UiTestProcessEvents();
        CPropertyPage* finish = sheet->PageAt(CModeFullSheet::PAGE_FINISH);
        EXPECT_EQ(PixelOf(finish, 20, 20), c.taken ? RGB(10, 200, 30) : builtInAt20);
        // x = 200 is 36 pixels past the right edge of the 164-pixel picture, so this is the page's
        // own background.
        EXPECT_EQ(PixelOf(finish, 200, 5), RGB(255, 255, 255));
    }
}

// The link label asks the controller for the about dialog; the window menu's About entry
// shows it at once.
TEST_F(ModeFullLookTest, TheLinkLabelAndTheWindowMenuLeadToTheAboutDialog)
{
    auto sheet = Make(TASK_INIT);
    ASSERT_NE(sheet->m_aboutLink.m_hWnd, nullptr);
    EXPECT_EQ(sheet->m_aboutLink.GetDlgCtrlID(), static_cast<int>(IDC_ABOUTLINK));
    EXPECT_EQ(sheet->m_aboutLink.GetTarget(), CString("-"));
    sheet->m_aboutLink.OnLButtonDown();
    ASSERT_FALSE(posts.empty());
    // The click is recorded as a post and goes no further, since nothing in the test handles it.
    EXPECT_EQ(posts.back(), Post(WM_UPDATER_ABOUT, 0, 0));

    std::string caption = "(none)";
    // The menu answer and the dialog step are queued first, because both are used up inside the
    // SendMessage below, before it returns.
    UiTestPushMenuAnswer(CAboutDlg::ID_ABOUT_ENTRY);
    UiTestPushDialogStep([&](CDialog& d) {
        CString s;
        d.GetWindowText(s);
        caption = s.GetString();
        UiTestClickButton(&d, CAboutDlg::IDC_OK);
    });
    // A right click on the page goes up to the sheet's menu.
    sheet->GetActivePage()->SendMessage(WM_CONTEXTMENU, 0, static_cast<LPARAM>(-1));
    // The text would still be "(none)" if no dialog had run the step.
    EXPECT_EQ(caption, "-");
}

#include "UpdateFileTestUtil.h"

namespace mode_full_look_test {
// A stand-in for the desktop's opener that writes what it was given.
class ModeFullLinksTest : public updater_test::UpdaterFixture {
protected:
    void SetUp() override
    {
        updater_test::UpdaterFixture::SetUp();
        // A skip in the base SetUp returns from that function alone, so it has to be checked
        // before going on.
        if (IsSkipped())
            return;
        AfxInitUi(0, nullptr);
        UiTestReset();
        const std::string opener = dir / "bin/xdg-open";
        ::mkdir((dir / "bin").c_str(), 0700);
        // Each argument is written on a line of its own, so an address split into several words
        // would show up as several lines.
        updater_test::WriteBytes(opener, "#!/bin/sh\nprintf '%s\\n' \"$@\" >> \"$MIVO_FAKE_OPEN\"\n");
        ::chmod(opener.c_str(), 0755);
        const char* path = std::getenv("PATH");
        // The scratch directory comes first in PATH, so its xdg-open is found before the
        // desktop's.
        dir.Set("PATH", dir / "bin" + ":" + (path ? path : ""));
        dir.Set("MIVO_FAKE_OPEN", dir / "opened");
    }
    std::string Opened()
    {
        // The opener runs as a process of its own, so its file may come late: up to 50 waits of 20
        // ms, one second in all. The file can exist before its text does, hence the further 50 ms.
        for (int i = 0; i < 50 && !updater_test::FileExists(dir / "opened"); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        return updater_test::ReadBytes(dir / "opened");
    }
    CUpdateProcess process{[](int) { return std::shared_ptr<CUpdaterTaskThread>(); }};
    std::vector<Post> posts;
};
}  // namespace mode_full_look_test

// The features are links: a click hands an https link to the desktop's opener as it is; a
// link of another kind opens nothing.
TEST_F(ModeFullLinksTest, AFeatureLinkGoesToTheDesktopsOpenerOnlyForTheWeb)
{
    // A shell would run $(id) and split the first address at the semicolon and the space, so its
    // unchanged arrival shows that it was passed as one plain argument.
    ASSERT_TRUE(ParseText(updater_test::Description(
        "<FEATURES><FEATURE><TEXT>Un</TEXT><LINK>https://x.example/notes?a=1;b=$(id) c</LINK></FEATURE>"
        "<FEATURE><TEXT>Deux</TEXT><LINK>file:///etc/passwd</LINK></FEATURE></FEATURES>", "3.1.150910")));
    auto sheet = std::make_unique<CModeFullSheet>(process, TASK_CHECKVERSION);
    sheet->SetPoster([this](unsigned m, long w, long l) { posts.emplace_back(m, w, l); });
    ASSERT_TRUE(sheet->Create(nullptr, WS_POPUP | WS_CAPTION | WS_VISIBLE));
    UiTestProcessEvents();
    // Completing the check by hand stands for the task thread that this process does not have; the
    // feature labels are examined after it.
    sheet->OnTaskComplete(TASK_CHECKVERSION);
    UiTestProcessEvents();
    CHyperlinkLabel& first = sheet->m_check.m_features[0];
    CHyperlinkLabel& second = sheet->m_check.m_features[1];
    ASSERT_NE(first.m_hWnd, nullptr);
    EXPECT_EQ(first.GetCurrentColor(), CUpdaterSettings::Instance().GetLinkColor());
    // Sized to its text.
    CRect r;
    first.GetClientRect(&r);
    EXPECT_GT(r.Width(), 5);
    // The refused link is clicked first. Had it been opened, its line would be expected in the
    // same file as the other one, and there is no need to sit out the full wait for a file that
    // never comes.
    EXPECT_TRUE(UiTestMouseClick(&second, WM_LBUTTONDOWN, CPoint(2, 2)));
    EXPECT_TRUE(UiTestMouseClick(&first, WM_LBUTTONDOWN, CPoint(2, 2)));
    // The final line break comes from the script's printf and is not part of the address.
    EXPECT_EQ(Opened(), "https://x.example/notes?a=1;b=$(id) c\n");
    // Feature links are handled without the controller, unlike the about link, which posts a
    // message.
    EXPECT_TRUE(posts.empty());
}
