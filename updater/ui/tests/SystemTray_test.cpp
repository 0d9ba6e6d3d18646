// The tray icon on a recording notification area: tooltip limit, hidden changes, the
// animation on a clock of the test's own, the icon back after the panel restarted.
#include "updater/ui/SystemTray.h"

#include "ui/WinApp.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Puts a CSystemTray on a fake notification area and checks what reaches it. The fixture holds the
// State, the fake writes into it by reference, and the tray owns the fake, so a test can read the
// calls, the last icon and the last tip, or swap the whole state, while the tray lives. Time comes
// from the fixture's counter and ticks from direct OnTimer calls, so nothing waits for a real
// timer.
struct FakeShell : IShellTray {
    struct State {
        bool available = true, shown = false;
        HICON icon = nullptr;
        std::string tip;
        std::vector<std::string> calls;
        int balloons = 0;
    };
    // Held by reference, so the State must outlive the fake. TrayTest declares it before the tray,
    // which is therefore destroyed first.
    State& s;
    explicit FakeShell(State& st) : s(st) {}
    bool IsAvailable() const override { return s.available; }
    // The call, icon and tip are recorded even when the area is unavailable; only the answer tells
    // the tray that the add failed.
    bool Add(HICON icon, const CString& tip, bool hidden) override
    {
        s.calls.push_back(hidden ? "add hidden" : "add");
        s.icon = icon;
        s.tip = tip.GetString();
        s.shown = !hidden;
        return s.available;
    }
    bool SetIcon(HICON icon) override
    {
        s.calls.push_back("icon");
        s.icon = icon;
        return true;
    }
    bool SetTip(const CString& tip) override
    {
        s.calls.push_back("tip");
        s.tip = tip.GetString();
        return true;
    }
    bool SetHidden(bool hidden) override
    {
        s.calls.push_back(hidden ? "hide" : "show");
        s.shown = !hidden;
        return true;
    }
    // Balloons are counted apart from calls, so a test can compare the call list without them.
    bool ShowBalloon(const CString&, const CString&, UINT, UINT) override
    {
        ++s.balloons;
        return true;
    }
    bool Remove() override
    {
        s.calls.push_back("remove");
        s.shown = false;
        return true;
    }
    void SetMouseHandler(std::function<void(UINT)>) override {}
};

// Made-up handles that the tests only compare. Icon(0) is 0x1000, so even the first one differs
// from nullptr.
HICON Icon(int n) { return reinterpret_cast<HICON>(static_cast<uintptr_t>(0x1000 + n)); }

struct TrayTest : ::testing::Test {
    FakeShell::State shell;
    std::time_t now = 1000;
    std::unique_ptr<CSystemTray> tray;
    void SetUp() override
    {
        AfxInitUi(0, nullptr);
        tray = std::make_unique<CSystemTray>(std::make_unique<FakeShell>(shell));
        // The lambda reads the fixture's counter at each call, so a test moves time by changing
        // now.
        tray->SetClock([this] { return now; });
    }
};

TEST_F(TrayTest, ATooltipOf200CharactersShowsItsFirst127)
{
    const CString tip(std::string(200, 'x').c_str());
    ASSERT_TRUE(tray->CreateIcon(tip, Icon(0), 1, false));
    EXPECT_EQ(shell.tip.size(), 127u);
    // 126 y and two z make 128 characters, one over the limit, so just the last z is cut.
    ASSERT_TRUE(tray->ChangeTip(CString((std::string(126, 'y') + "zz").c_str())));
    EXPECT_EQ(shell.tip, std::string(126, 'y') + "z");
}

TEST_F(TrayTest, WithoutANotificationAreaNothingIsTaken)
{
    shell.available = false;
    EXPECT_FALSE(tray->CreateIcon("tip", Icon(0), 1, false));
    EXPECT_FALSE(tray->ChangeIcon(Icon(1)));
    EXPECT_FALSE(tray->ChangeTip("t"));
    EXPECT_EQ(tray->CurrentIcon(), nullptr);
}

// A change of a hidden icon is only recorded and shows when the icon is shown again.
TEST_F(TrayTest, AChangeOfAHiddenIconShowsWhenItIsAddedAgain)
{
    ASSERT_TRUE(tray->CreateIcon("tip", Icon(0), 1, false));
    ASSERT_TRUE(tray->HideTrayIcon());
    // Drops the entries of creating and hiding, so whatever is recorded next comes from the two
    // changes.
    shell.calls.clear();
    EXPECT_TRUE(tray->ChangeIcon(Icon(7)));
    EXPECT_TRUE(tray->ChangeTip("later"));
    EXPECT_TRUE(shell.calls.empty());
    EXPECT_EQ(shell.icon, Icon(0));
    ASSERT_TRUE(tray->ShowTrayIcon());
    EXPECT_TRUE(shell.shown);
    EXPECT_EQ(shell.icon, Icon(7));
    EXPECT_EQ(shell.tip, "later");
}

TEST_F(TrayTest, AnAnimationOfDurationZeroRunsUntilEnded)
{
    ASSERT_TRUE(tray->CreateIcon("tip", Icon(0), 1, false));
    tray->SetAnimationIcons({Icon(1), Icon(2), Icon(3)});
    ASSERT_TRUE(tray->StartAnimation(100, 0));
    std::vector<HICON> shown;
    for (int i = 0; i < 7; ++i) {
        now += 1000;
        tray->OnTimer(CSystemTray::kAnimationTimer);
        shown.push_back(shell.icon);
    }
    EXPECT_TRUE(tray->IsAnimating());
    // The first tick already shows the second icon and the third wraps round to Icon(1). Seven
    // seconds pass on the clock without ending it, as duration 0 sets no end.
    EXPECT_EQ(shown, (std::vector<HICON>{Icon(2), Icon(3), Icon(1), Icon(2), Icon(3), Icon(1), Icon(2)}));
    tray->EndAnimation();
    EXPECT_FALSE(tray->IsAnimating());
    EXPECT_EQ(shell.icon, Icon(0));
}

// Duration 5 s: the ticks up to 5 whole seconds go on; the first one past them ends it and
// the icon from before comes back.
TEST_F(TrayTest, AnAnimationOfFiveSecondsStopsAtTheFirstTickPastThem)
{
    ASSERT_TRUE(tray->CreateIcon("tip", Icon(0), 1, false));
    tray->SetAnimationIcons({Icon(1), Icon(2)});
    ASSERT_TRUE(tray->StartAnimation(500, 5));
    const std::time_t start = now;
    // The clock goes from 1000 to 1005 with two ticks at each second, so the end depends on
    // elapsed time and not on the number of ticks.
    for (std::time_t t = start; t <= start + 5; ++t) {
        now = t;
        tray->OnTimer(CSystemTray::kAnimationTimer);
        tray->OnTimer(CSystemTray::kAnimationTimer);
        ASSERT_TRUE(tray->IsAnimating()) << "at " << (t - start) << " s";
        EXPECT_NE(shell.icon, Icon(0));
    }
    now = start + 6;
    tray->OnTimer(CSystemTray::kAnimationTimer);
    EXPECT_FALSE(tray->IsAnimating());
    EXPECT_EQ(shell.icon, Icon(0));
    // Another timer's tick changes nothing.
    tray->OnTimer(99);
    EXPECT_EQ(shell.icon, Icon(0));
    // With no icons to show, an animation refuses to start.
    tray->SetAnimationIcons({});
    EXPECT_FALSE(tray->StartAnimation(100, 0));
}

// The panel re-created: the icon comes back with its icon and tooltip, without the balloon.
TEST_F(TrayTest, AfterThePanelRestartsTheIconComesBackWithoutTheBalloon)
{
    ASSERT_TRUE(tray->CreateIcon("progress", Icon(0), 1, false, "Update found", "Updater", NIIF_INFO, 10));
    EXPECT_EQ(shell.balloons, 1);
    tray->ChangeIcon(Icon(4));
    // Assigning a fresh State empties the record in place; the fake's reference still points at
    // the same object.
    shell = FakeShell::State{};
    tray->OnTaskbarCreated();
    EXPECT_EQ(shell.calls, std::vector<std::string>{"add"});
    EXPECT_EQ(shell.icon, Icon(4));
    EXPECT_EQ(shell.tip, "progress");
    EXPECT_EQ(shell.balloons, 0);
    // A hidden icon is not added again.
    tray->HideTrayIcon();
    shell.calls.clear();
    tray->OnTaskbarCreated();
    EXPECT_TRUE(shell.calls.empty());
}

TEST(ThemeUtil, WithoutAVisualStylesLibraryEveryWrapperAnswersFalse)
{
    CThemeUtil t;
    // A value the wrapper must leave alone when it fails, checked after the call.
    int v = 3;
    EXPECT_FALSE(t.OpenTheme(nullptr, L"BUTTON"));
    EXPECT_FALSE(t.GetThemeInt(1, 1, 1, &v));
    EXPECT_EQ(v, 3);
    EXPECT_EQ(t.IsThemeBackgroundPartiallyTransparent(1, 1), -1);
}

}  // namespace
