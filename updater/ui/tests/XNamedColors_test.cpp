// The colour texts of the HTML text control; the name table against the toolkit's own table of
// the same CSS names (QColor), which shares nothing with ours.
#include "updater/ui/XNamedColors.h"

#include <QColor>
#include <gtest/gtest.h>

#include <cstring>
#include <strings.h>

namespace {

TEST(XNamedColors, TheTableIsTheCssLevel3NamesWithOneNamePerGrey)
{
    const CXNamedColors::Named* t = CXNamedColors::Table();
    for (int i = 0; i < CXNamedColors::kCount; ++i) {
        SCOPED_TRACE(t[i].name);
        const QColor q(QString::fromLatin1(t[i].name).toLower());
        ASSERT_TRUE(q.isValid());
        EXPECT_EQ(t[i].value, RGB(q.red(), q.green(), q.blue()));
        if (i > 0)
            EXPECT_LT(strcasecmp(t[i - 1].name, t[i].name), 0);
    }
    EXPECT_STREQ(t[0].name, "AliceBlue");
    EXPECT_STREQ(t[CXNamedColors::kCount - 1].name, "YellowGreen");
}

TEST(XNamedColors, ColourTexts)
{
    const COLORREF red = RGB(255, 0, 0);
    struct Case {
        const char* text;
        COLORREF value;
    } cases[] = {
        {"red", red},          {"RED", red},           {"#FF0000", red},    {"#ff0000", red},
        {"255,0,0", red},      {"255, 0, 0", red},     {"511,256,0", red},  {"10,20", RGB(10, 20, 0)},
        {"LightGrey", RGB(0xD3, 0xD3, 0xD3)},          {"LightGray", 0},    {"DarkGrey", 0},
        {"#FF000", 0},         {"#FF00000", 0},        {"#GG0000", 0},      {"", 0},
        {"no such colour", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CXNamedColors(c.text).Value(), c.value) << c.text;
}

}  // namespace
