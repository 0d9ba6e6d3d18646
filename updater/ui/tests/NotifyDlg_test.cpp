// The notification pop-up with its timers on the test's clock: the ticks of the fades and of
// the countdown counted one by one, its place from the skin and the work area, the close
// rectangle, the pointer holding the countdown, the title font.
#include "updater/ui/NotifyDlg.h"

#include "ui/LayeredWindow.h"
#include "ui/Resources.h"
#include "ui/UiTest.h"
#include "ui/WinApp.h"
#include "ui/winmsg.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

std::string Scratch()
{
    const std::string dir = "/tmp/notify_test_" + std::to_string(::getpid());
    std::system(("mkdir -p " + dir).c_str());
    return dir;
}

// A skin of the size drawn by ImageMagick: a frame of the colour key round a blue panel.
std::string Skin(int w, int h)
{
    const std::string path = Scratch() + "/skin_" + std::to_string(w) + "x" + std::to_string(h) + ".png";
    const std::string cmd = "convert -size " + std::to_string(w) + "x" + std::to_string(h) +
                            " xc:'#FF00FF' -fill '#24406e' -stroke '#7896c8' -draw 'roundrectangle 2,2," +
                            std::to_string(w - 3) + "," + std::to_string(h - 3) + ",12,12' " + path;
    return std::system(cmd.c_str()) == 0 ? path : std::string();
}

class NotifyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        AfxInitUi(0, nullptr);
        UiTestReset();
    }
    void TearDown() override { std::system(("rm -rf " + Scratch()).c_str()); }
    std::unique_ptr<CNotifyDlg> Make(const std::string& skin = "")
    {
        auto dlg = std::make_unique<CNotifyDlg>(std::u16string(skin.begin(), skin.end()));
        dlg->SetTimerHooks([this](UINT_PTR id, UINT period) { starts.push_back({id, period}); },
                           [this](UINT_PTR id) { stops.push_back(id); });
        return dlg;
    }
    // Ticks the timer while it runs, at most max times; the number of ticks given.
    static int TickWhileRunning(CNotifyDlg& d, UINT_PTR id, int max)
    {
        int n = 0;
        while (d.IsTimerRunning(id) && n < max) {
            d.OnTimer(id);
            ++n;
        }
        return n;
    }
    std::vector<std::pair<UINT_PTR, UINT>> starts;
    std::vector<UINT_PTR> stops;
};

TEST_F(NotifyTest, TransparencyOutOfRangeIsOpaque)
{
    auto d = Make();
    const std::pair<int, int> cases[] = {{300, 255}, {-1, 255}, {256, 255}, {0, 0}, {200, 200}, {255, 255}};
    for (const auto& c : cases) {
        d->SetTransparency(c.first);
        EXPECT_EQ(d->GetOpacity(), c.second) << c.first;
    }
}

// Opacity 200 with the step 10: the 20th tick reaches 200 and still fades; the 21st is set
// back to 200 and starts the countdown; a fade-out from 200 reaches 0 on the 20th tick and
// hides on the 21st.
TEST_F(NotifyTest, FadesCountTheirTicks)
{
    auto d = Make();
    d->SetTransparency(200);
    d->SetTransparentColor(RGB(255, 0, 255));
    d->Show();
    ASSERT_EQ(starts.back(), (std::pair<UINT_PTR, UINT>{CNotifyDlg::kFadeTimer, 1}));
    for (int tick = 1; tick <= 20; ++tick) {
        d->OnTimer(CNotifyDlg::kFadeTimer);
        EXPECT_EQ(d->GetCurrentOpacity(), 10 * tick);
        EXPECT_TRUE(d->IsTimerRunning(CNotifyDlg::kFadeTimer)) << tick;
        EXPECT_FALSE(d->IsTimerRunning(CNotifyDlg::kCountdownTimer)) << tick;
    }
    EXPECT_TRUE(d->IsWindowVisible());
    d->OnTimer(CNotifyDlg::kFadeTimer);   // the 21st
    EXPECT_EQ(d->GetCurrentOpacity(), 200);
    EXPECT_FALSE(d->IsTimerRunning(CNotifyDlg::kFadeTimer));
    EXPECT_TRUE(d->IsTimerRunning(CNotifyDlg::kCountdownTimer));
    EXPECT_EQ(starts.back(), (std::pair<UINT_PTR, UINT>{CNotifyDlg::kCountdownTimer, 100}));
    COLORREF key = 0;
    BYTE alpha = 0;
    DWORD flags = 0;
    ASSERT_TRUE(GetLayeredWindowAttributes(d->GetSafeHwnd(), &key, &alpha, &flags));
    EXPECT_EQ(alpha, 200);
    EXPECT_EQ(key, RGB(255, 0, 255));
    EXPECT_EQ(flags, LWA_COLORKEY | LWA_ALPHA);

    d->Hide();
    for (int tick = 1; tick <= 20; ++tick)
        d->OnTimer(CNotifyDlg::kFadeTimer);
    EXPECT_EQ(d->GetCurrentOpacity(), 0);
    EXPECT_TRUE(d->IsWindowVisible());
    EXPECT_TRUE(d->IsTimerRunning(CNotifyDlg::kFadeTimer));
    d->OnTimer(CNotifyDlg::kFadeTimer);
    EXPECT_FALSE(d->IsWindowVisible());
    EXPECT_FALSE(d->IsTimerRunning(CNotifyDlg::kFadeTimer));
}

// The show time's countdown: 30 gives 31 ticks at full opacity, 0 one; opacity 0 is an
// invisible pop-up that still runs its time and fades out.
TEST_F(NotifyTest, TheCountdownRunsShowTimePlusOneTicks)
{
    const struct { int showTime, opacity, ticks; } cases[] = {{30, 255, 31}, {0, 255, 1}, {5, 0, 6}};
    for (const auto& c : cases) {
        auto d = Make();
        d->SetShowTime(c.showTime);
        d->SetTransparency(c.opacity);
        d->Show();
        TickWhileRunning(*d, CNotifyDlg::kFadeTimer, 100);
        ASSERT_TRUE(d->IsTimerRunning(CNotifyDlg::kCountdownTimer));
        EXPECT_EQ(d->GetCurrentOpacity(), c.opacity);
        EXPECT_EQ(TickWhileRunning(*d, CNotifyDlg::kCountdownTimer, 1000), c.ticks) << c.showTime;
        EXPECT_EQ(d->GetDirection(), CNotifyDlg::FADING_OUT);
        EXPECT_TRUE(d->IsTimerRunning(CNotifyDlg::kFadeTimer));
        TickWhileRunning(*d, CNotifyDlg::kFadeTimer, 100);
        EXPECT_FALSE(d->IsWindowVisible());
    }
}

TEST_F(NotifyTest, TheSkinGivesSizeAndPlace)
{
    const std::string skin = Skin(300, 120);
    if (skin.empty())
        GTEST_SKIP() << "ImageMagick missing";
    auto d = Make();
    d->SetWorkArea(1920, 1040);
    d->SetSkin(std::u16string(skin.begin(), skin.end()));
    EXPECT_TRUE(d->IsSkinLoaded());
    CRect r;
    d->GetWindowRect(&r);
    EXPECT_EQ(r, CRect(1610, 910, 1910, 1030));
    // A skin that does not load: the built-in panel, still placed in the corner.
    d->SetSkin(u"/nonexistent/skin.bmp");
    EXPECT_FALSE(d->IsSkinLoaded());
    d->GetWindowRect(&r);
    EXPECT_EQ(r.BottomRight(), CPoint(1910, 1030));
}

// The close rectangle: "0,0,0,0" never shows the hand and no click closes; a real one shows
// the hand and a release in it fades out.
TEST_F(NotifyTest, OnlyAClickInTheCloseRectangleCloses)
{
    auto d = Make(Skin(300, 120));
    d->Show();
    TickWhileRunning(*d, CNotifyDlg::kFadeTimer, 100);
    for (CPoint p : {CPoint(0, 0), CPoint(150, 60), CPoint(299, 119)}) {
        EXPECT_FALSE(d->IsHandAt(p));
        UiTestMouse(d.get(), WM_MOUSEMOVE, p);
        EXPECT_NE(GetCursor(), LoadCursor(nullptr, IDC_HAND));
        UiTestMouse(d.get(), WM_LBUTTONDOWN, p, MK_LBUTTON);
        UiTestMouse(d.get(), WM_LBUTTONUP, p);
        EXPECT_EQ(d->GetDirection(), CNotifyDlg::FADING_IN);
    }
    UiTestMouseLeave(d.get());
    d->SetCloseRect(280, 0, 300, 20);
    UiTestMouse(d.get(), WM_MOUSEMOVE, CPoint(290, 10));
    EXPECT_EQ(GetCursor(), LoadCursor(nullptr, IDC_HAND));
    UiTestMouse(d.get(), WM_LBUTTONDOWN, CPoint(290, 10), MK_LBUTTON);
    UiTestMouse(d.get(), WM_LBUTTONUP, CPoint(290, 10));
    EXPECT_EQ(d->GetDirection(), CNotifyDlg::FADING_OUT);
    UiTestMouseLeave(d.get());
    EXPECT_NE(GetCursor(), LoadCursor(nullptr, IDC_HAND));
}

// The pointer on the pop-up holds the countdown; leaving goes on from where it stopped. A
// notice during the fade-out fades in again from the opacity reached.
TEST_F(NotifyTest, HoverHoldsTheCountdownAndANoticeFadesInFromWhereItIs)
{
    auto d = Make(Skin(300, 120));
    d->SetShowTime(30);
    d->Show();
    TickWhileRunning(*d, CNotifyDlg::kFadeTimer, 100);
    for (int i = 0; i < 10; ++i)
        d->OnTimer(CNotifyDlg::kCountdownTimer);
    EXPECT_EQ(d->GetCountdown(), 20);
    UiTestMouse(d.get(), WM_MOUSEMOVE, CPoint(100, 50));
    EXPECT_FALSE(d->IsTimerRunning(CNotifyDlg::kCountdownTimer));
    d->OnTimer(CNotifyDlg::kCountdownTimer);   // a tick already queued changes nothing
    EXPECT_EQ(d->GetCountdown(), 20);
    UiTestMouseLeave(d.get());
    EXPECT_TRUE(d->IsTimerRunning(CNotifyDlg::kCountdownTimer));
    EXPECT_EQ(d->GetCountdown(), 20);
    EXPECT_EQ(TickWhileRunning(*d, CNotifyDlg::kCountdownTimer, 1000), 21);

    for (int i = 0; i < 5; ++i)
        d->OnTimer(CNotifyDlg::kFadeTimer);
    EXPECT_EQ(d->GetCurrentOpacity(), 255 - 50);
    d->Show();
    d->OnTimer(CNotifyDlg::kFadeTimer);
    EXPECT_EQ(d->GetCurrentOpacity(), 215);
    EXPECT_EQ(d->GetDirection(), CNotifyDlg::FADING_IN);
}

TEST_F(NotifyTest, TheTitleStyleSetsItsWords)
{
    auto d = Make();
    const struct { const char16_t* style; bool bold, italic, underline, strike; } cases[] = {
        {u"Bold Italic", true, true, false, false}, {u"semibold", true, false, false, false},
        {u"", false, false, false, false},         {u"UNDERLINE strikeout", false, false, true, true},
        {u"heavy", false, false, false, false},
    };
    for (const auto& c : cases) {
        d->SetTitleFont(u"Verdana", 12, c.style);
        const LOGFONT& lf = d->GetTitleLogFont();
        // Bold is the weight 700; without it the face's own (none asked).
        EXPECT_EQ(lf.lfWeight == 700, c.bold);
        EXPECT_LT(lf.lfWeight, c.bold ? 701 : 700);
        EXPECT_EQ(lf.lfItalic != 0, c.italic);
        EXPECT_EQ(lf.lfUnderline != 0, c.underline);
        EXPECT_EQ(lf.lfStrikeOut != 0, c.strike);
    }
}

}  // namespace

namespace {
// The pop-up as painted: the skin under the title; the colour key's pixels are out of its shape.
TEST_F(NotifyTest, ThePictureIsTheSkinWithTheTitle)
{
    const std::string skin = Skin(300, 120);
    if (skin.empty())
        GTEST_SKIP() << "ImageMagick missing";
    auto d = Make(skin);
    d->SetTitleRect(10, 6, 290, 30);
    d->SetTitleColor(RGB(255, 255, 255));
    d->SetTitleFont(u"DejaVu Sans", 12, u"bold");
    d->SetTitle(u"WWWWWWWW");
    d->Show();
    TickWhileRunning(*d, CNotifyDlg::kFadeTimer, 100);
    CBitmap shot;
    ASSERT_TRUE(UiTestGrabWindow(d.get(), shot));
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CBitmap* old = dc.SelectObject(&shot);
    EXPECT_EQ(dc.GetPixel(150, 90), RGB(0x24, 0x40, 0x6e));   // the panel
    int white = 0;
    for (int x = 10; x < 290; ++x)
        for (int y = 6; y < 30; ++y)
            white += dc.GetPixel(x, y) == RGB(255, 255, 255) ? 1 : 0;
    EXPECT_GT(white, 50);   // the title's strokes
    dc.SelectObject(old);
    // The colour key's corners are out of the window's shape, the panel in it.
    EXPECT_FALSE(IsPointInWindowShape(d->GetSafeHwnd(), POINT{0, 0}));
    EXPECT_FALSE(IsPointInWindowShape(d->GetSafeHwnd(), POINT{299, 119}));
    EXPECT_TRUE(IsPointInWindowShape(d->GetSafeHwnd(), POINT{150, 60}));
    EXPECT_TRUE(IsPointInWindowShape(d->GetSafeHwnd(), POINT{2, 60}));   // the edge's stroke
}
}  // namespace

namespace {
// A skin that does not load and no places set: the built-in panel lays out the title and the
// description itself, so the notice can be read.
TEST_F(NotifyTest, TheBuiltInPanelPlacesItsTexts)
{
    auto d = Make("/nonexistent/skin.bmp");
    d->SetTitleRect(0, 0, 0, 0);
    d->SetDescriptionRect(0, 0, 0, 0);
    d->SetTitle(u"WWWWWWWW");
    d->SetDescription(u"Installing...");
    EXPECT_FALSE(d->IsSkinLoaded());
    EXPECT_EQ(d->GetSkinSize(), CSize(300, 100));
    CRect r;
    d->DescriptionControl()->GetWindowRect(&r);
    d->ScreenToClient(&r);
    EXPECT_EQ(r, CRect(12, 36, 288, 92));
    d->Show();
    TickWhileRunning(*d, CNotifyDlg::kFadeTimer, 100);
    CBitmap shot;
    ASSERT_TRUE(UiTestGrabWindow(d.get(), shot));
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CBitmap* old = dc.SelectObject(&shot);
    int white = 0;
    for (int x = 12; x < 288; ++x)
        for (int y = 7; y < 29; ++y)
            white += dc.GetPixel(x, y) == RGB(255, 255, 255) ? 1 : 0;
    dc.SelectObject(old);
    EXPECT_GT(white, 50);
}
}  // namespace
