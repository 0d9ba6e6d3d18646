// The tray mode's progress bars and error texts.
#include "updater/ui/SilentModeText.h"

#include "updater/UpdateErrors.h"
#include "updater/UpdaterLanguage.h"

#include "base/widetext.h"

#include <gtest/gtest.h>

namespace {

TEST(SilentModeText, ProgressBars)
{
    struct Case {
        int percent;
        std::string bar;
    } cases[] = {
        {0, "[" + std::string(20, ' ') + "]"},
        {9, "[" + std::string(20, ' ') + "]"},
        {45, "[" + std::string(8, '|') + std::string(12, ' ') + "]"},
        {100, "[" + std::string(20, '|') + "]"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Utf16ToUtf8(SilentProgressBar(c.percent)), c.bar) << c.percent;
}

TEST(SilentModeText, ErrorTextsFillTheirValues)
{
    CUpdaterLanguage::Instance().Reset();
    EXPECT_EQ(Utf16ToUtf8(SilentErrorText(UPDATE_ERROR_NODISKSPACE, u"5000000")), "Insufficient diskspace! 4 mb needed");
    EXPECT_EQ(Utf16ToUtf8(SilentErrorText(UPDATE_ERROR_FILENOTFOUND, u"/opt/App/Tool (x86)")), "File Tool not found");
    EXPECT_EQ(Utf16ToUtf8(SilentErrorText(UPDATE_ERROR_FILENOTFOUND, u"C:\\App\\Tool (x86).exe")), "File Tool not found");
    EXPECT_EQ(Utf16ToUtf8(SilentErrorText(UPDATE_ERROR_NONEWVERSION, u"")), "No new version available...");
    EXPECT_EQ(SilentErrorText(99, u"x"), u"");
}

}  // namespace
