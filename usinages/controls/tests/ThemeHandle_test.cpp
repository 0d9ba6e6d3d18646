// The visual-styles access on a system without the library.
#include "controls/ThemeHandle.h"

#include "base/dynlib.h"
#include "ui/UiTest.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {
int g_uxthemeLoads = 0;
void CountLoads(LPCTSTR path)
{
    if (path && std::strcmp(path, "UxTheme.dll") == 0)
        ++g_uxthemeLoads;
}
} // namespace

TEST(ThemeHandle, FallbacksAnswerAndTheLibraryIsTriedOnce)
{
    UiTestReset();
    // Bindings left by an earlier test would keep the library from being tried again, and the
    // count below would stay 0.
    CThemeHandle::ResetBindings();
    g_uxthemeLoads = 0;
    SetLoadLibraryObserver(&CountLoads);
    CThemeHandle h;
    EXPECT_FALSE(h.Open(nullptr, "BUTTON"));
    EXPECT_EQ(h.Handle(), nullptr);
    h.Close();
    EXPECT_EQ(h.Handle(), nullptr);
    EXPECT_FALSE(CThemeHandle::IsAppThemed());
    RECT r{0, 0, 10, 10}, content{};
    EXPECT_EQ(h.DrawBackground(nullptr, 1, 1, &r, nullptr), E_FAIL);
    EXPECT_EQ(h.GetBackgroundContentRect(nullptr, 1, 1, &r, &content), E_FAIL);
    // New handles show that the failed attempt is remembered for the class and not for one object:
    // 51 handles, one load.
    for (int i = 0; i < 50; ++i) {
        CThemeHandle other;
        EXPECT_FALSE(other.Open(nullptr, "EDIT"));
        EXPECT_FALSE(CThemeHandle::IsAppThemed());
        EXPECT_EQ(other.DrawBackground(nullptr, 1, 1, &r, &r), E_FAIL);
    }
    EXPECT_EQ(g_uxthemeLoads, 1);
    // The observer is process-wide; left in place, it would go on counting during later tests.
    SetLoadLibraryObserver(nullptr);
}
