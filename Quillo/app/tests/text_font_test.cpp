// "Choose Text and Font" driven through its modal loop: the font list of a folder, the row of
// the entity's font, OK, Escape and Enter from every control, the spacing's whole number; the
// default font of a new text entity and its outline.
#include "QuilloTestKit.h"

#include "Quillo/app/TextFontDialog.h"
#include "Quillo/curve.h"
#include "Quillo/ttf.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>

namespace {

// Names compared as a sorted list box compares them: letters of either case alike (ASCII and
// Latin-1).
bool NoCaseLess(const std::string& a, const std::string& b)
{
    auto fold = [](unsigned char c) {
        if ((c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7))
            return static_cast<unsigned char>(c + 0x20);
        return c;
    };
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [&](char x, char y) { return fold(x) < fold(y); });
}

// The rows of the window's font list, top to bottom.
std::vector<std::string> ListedFonts(CTextFontDlg& w)
{
    std::vector<std::string> rows;
    for (int i = 0; i < w.m_fonts.GetCount(); ++i) {
        CString t;
        w.m_fonts.GetText(i, t);
        rows.emplace_back(t.GetString());
    }
    return rows;
}

std::string DefaultFont()
{
    char path[1024];
    DefaultFontPath(path);
    return path;
}

}  // namespace

TEST(TextFontWindow, TheFontFolderRuleAndTheDefaultFont)
{
    EXPECT_EQ(SketchFontFolder("/usr/share"), "/usr/share/fonts");
    const std::string long924(924, 'a'), long925(925, 'a');
    EXPECT_EQ(SketchFontFolder(long924), long924 + "/fonts");
    EXPECT_EQ(SketchFontFolder(long925), long925);
    const std::string font = DefaultFont();
    ASSERT_FALSE(font.empty()) << "fonts-liberation is installed by scripts/install-deps";
    char name[1024];
    TtfFontName(font.c_str(), name);
    EXPECT_STREQ(name, "Liberation Sans");
}

TEST(TextFontWindow, ListsTheFontsByNameAndKeepsFieldsWithoutAChosenFont)
{
    UiTestReset();
    // The window's list: the installed TrueType fonts by name, sorted; Liberation Sans there.
    std::vector<std::string> shown;
    UiTestPushDialogStep([&](CDialog& d) {
        auto& w = static_cast<CTextFontDlg&>(d);
        shown = ListedFonts(w);
        EXPECT_EQ(w.m_fonts.GetCurSel(), -1) << "the entity's font is not in the folders";
        CString spacing;
        w.m_spacing.GetWindowText(spacing);
        EXPECT_STREQ(spacing.GetString(), "12");
        w.m_text.SetWindowText("Autre");
        w.OnOK();
    });
    char text[1024] = "Bonjour", font[1024] = "/nulle/part/arial.ttf";
    double spacing = 12.7;
    EXPECT_FALSE(ChooseTextAndFont(text, font, &spacing));
    EXPECT_STREQ(text, "Bonjour");
    EXPECT_STREQ(font, "/nulle/part/arial.ttf");
    EXPECT_EQ(spacing, 12.7);
    ASSERT_FALSE(shown.empty());
    // In the order of a sorted list box, which ignores case (the machine's fonts decide the
    // names: TeX fonts have lower-case ones).
    EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end(), NoCaseLess));
    EXPECT_NE(std::find(shown.begin(), shown.end(), "Liberation Sans"), shown.end());
}

// A font folder of names in both cases (made from Liberation Sans by fontTools): the list
// keeps them in the list box's order, where "aaa" comes before "Bbb", not in byte order.
TEST(TextFontWindow, ListsNamesOfEitherCaseInTheListBoxOrder)
{
    if (std::system("/usr/bin/python3 -c 'import fontTools' 2>/dev/null") != 0)
        GTEST_SKIP() << "python3-fonttools is installed by scripts/install-deps";
    const std::string base = DefaultFont();
    ASSERT_FALSE(base.empty());
    char tmpl[] = "/tmp/quillo-fonts-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    const std::string folder = tmpl;
    const std::vector<std::string> names = {"Zz Sans", "aaa", "ccc mono", "Bbb", "etoile", "B2"};
    std::string script = "from fontTools.ttLib import TTFont\n"
                         "import sys\n"
                         "for i, name in enumerate(sys.argv[3:]):\n"
                         "    f = TTFont(sys.argv[1])\n"
                         "    for r in f['name'].names:\n"
                         "        if r.nameID in (1, 4, 16):\n"
                         "            r.string = name\n"
                         "    f.save('%s/f%d.ttf' % (sys.argv[2], i))\n";
    std::string command = "/usr/bin/python3 -c \"" + script + "\" '" + base + "' '" + folder + "'";
    for (const std::string& n : names)
        command += " '" + n + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    UiTestReset();
    CTextFontDlg dialog;
    dialog.fontFolder = folder;
    std::vector<std::string> shown;
    UiTestPushDialogStep([&](CDialog& d) {
        auto& w = static_cast<CTextFontDlg&>(d);
        shown = ListedFonts(w);
        w.OnCancel();
    });
    dialog.DoModal();
    std::filesystem::remove_all(folder);
    const std::vector<std::string> want = {"aaa", "B2", "Bbb", "ccc mono", "etoile", "Zz Sans"};
    EXPECT_EQ(shown, want);
    EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end(), NoCaseLess));
    EXPECT_FALSE(std::is_sorted(shown.begin(), shown.end()));  // byte order differs here
}

TEST(TextFontWindow, OkWritesBackTheChosenFontTextAndWholeSpacing)
{
    UiTestReset();
    const std::string def = DefaultFont();
    ASSERT_FALSE(def.empty());
    UiTestPushDialogStep([&](CDialog& d) {
        auto& w = static_cast<CTextFontDlg&>(d);
        EXPECT_GE(w.m_fonts.GetCurSel(), 0) << "the entity's font is selected";
        w.m_text.SetWindowText("Nouveau");
        w.OnOK();
    });
    char text[1024] = "Ancien", font[1024];
    std::snprintf(font, sizeof font, "%s", def.c_str());
    double spacing = 12.7;
    EXPECT_TRUE(ChooseTextAndFont(text, font, &spacing));
    EXPECT_STREQ(text, "Nouveau");
    EXPECT_EQ(std::string(font), def);
    EXPECT_EQ(spacing, 12.0);
}

TEST(TextFontWindow, EscapeCancelsAndEnterConfirmsFromEveryControl)
{
    const std::string def = DefaultFont();
    ASSERT_FALSE(def.empty());
    for (int control = 0; control < 3; ++control)
        for (const UINT key : {static_cast<UINT>(VK_ESCAPE), static_cast<UINT>(VK_RETURN)}) {
            SCOPED_TRACE(control);
            UiTestReset();
            UiTestPushDialogStep([&](CDialog& d) {
                auto& w = static_cast<CTextFontDlg&>(d);
                w.m_text.SetWindowText("Tape");
                CWnd* target = control == 0 ? static_cast<CWnd*>(&w.m_text)
                               : control == 1 ? static_cast<CWnd*>(&w.m_spacing)
                                              : static_cast<CWnd*>(&w.m_fonts);
                target->SetFocus();
                UiTestPressKey(target, key);
            });
            char text[1024] = "Avant", font[1024];
            std::snprintf(font, sizeof font, "%s", def.c_str());
            double spacing = 3;
            const bool written = ChooseTextAndFont(text, font, &spacing);
            EXPECT_EQ(written, key == VK_RETURN);
            EXPECT_STREQ(text, key == VK_RETURN ? "Tape" : "Avant");
        }
}

TEST(TextFontWindow, ANewTextEntityTakesTheDefaultFontAndItsOutline)
{
    TestSketch sk;
    const hEntity t = SketchNewEntity(ENTITY_TEXT);
    ASSERT_NE(t, 0u);
    EXPECT_EQ(std::string(SketchEntityById(t)->fontFile), DefaultFont());
    SketchSetPoint(PointKey(t, 0), 0, 0);
    SketchSetPoint(PointKey(t, 1), 10000, 0);
    SketchBuildCurves(-1.0);
    int pieces = 0;
    for (int i = 0; i < SK->curveCount; ++i)
        pieces += SK->curves[i].entity == t;
    // "Abc" in Liberation Sans: many more pieces than the square drawn without a font.
    EXPECT_GT(pieces, 12);
}
