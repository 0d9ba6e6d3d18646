// The header and footer texts of printed pages.
#include "PageText.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

TEST(PageText, DateFieldsThenPageAndPathAsPlainText)
{
    // The date fields are in local time, so the zone is fixed first; tzset makes the C library
    // take it over.
    setenv("TZ", "UTC", 1);
    tzset();
    const time_t when = 1766145600;   // 2025-12-19 12:00:00 UTC
    const std::string longPath = "/tmp/" + std::string(300, 'a') + "/p.iso";
    // Only the first &p is replaced. The path goes in after the date fields are expanded, so its
    // own "%d%m" stays, and a path of over 300 characters comes out whole.
    struct Case {
        const char* stored;
        std::string name;
        unsigned page;
        std::string out;
    } cases[] = {
        {"Page: &p &p", "/x/p.iso", 3, "Page: 3 &p"},
        {"%d/%m/%Y &f", "/x/p.iso", 1, "19/12/2025 /x/p.iso"},
        {"100%%", "/x/p.iso", 1, "100%"},
        {"File: &f", "/home/%d%m/p.iso", 1, "File: /home/%d%m/p.iso"},
        {"&f", longPath, 2, longPath},
        {"", "/x/p.iso", 1, ""},
        {"Page: &p", "", 12, "Page: 12"},
    };
    for (const Case& c : cases) {
        const CString out = Telvo_FormatPageText(c.stored, when, c.name.c_str(), c.page);
        EXPECT_EQ(std::string(out.GetString(), static_cast<size_t>(out.GetLength())), c.out) << c.stored;
    }
    unsetenv("TZ");
    tzset();
}

} // namespace
