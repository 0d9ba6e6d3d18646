// The frame's layouts, the language menu and the download's texts.
#include "HelpTestSupport.h"

#include "HttpDownloadDlg.h"
#include "MainFrame.h"

using namespace helptest;

TEST(HelpLayouts, InstallationRectAndActivationEdge)
{
    // The wanted size is 800 by 600, centred by halving the spare room: (1920 - 800) / 2 = 560 and
    // (1080 - 600) / 2 = 240.
    EXPECT_EQ(HelpInstallationRect(CRect(0, 0, 1920, 1080)), CRect(560, 240, 1360, 840));
    EXPECT_EQ(HelpInstallationRect(CRect(0, 0, 640, 480)), CRect(0, 0, 640, 480));
    // The odd spare pixel is lost in the integer division, 1 / 2 = 0, so the rectangle starts at
    // 0.
    EXPECT_EQ(HelpInstallationRect(CRect(0, 0, 801, 601)), CRect(0, 0, 800, 600));
    // Width and height are treated apart: 1000 leaves 100 on each side, while a height of 500 is
    // too small for 600 and is kept whole.
    EXPECT_EQ(HelpInstallationRect(CRect(0, 0, 1000, 500)), CRect(100, 0, 900, 500));
    // On a width of 1920 the left edge is capped at 1360; smaller values pass unchanged.
    EXPECT_EQ(HelpActivationLeft(1500, 1920), 1360);
    EXPECT_EQ(HelpActivationLeft(1360, 1920), 1360);
    EXPECT_EQ(HelpActivationLeft(1359, 1920), 1359);
    EXPECT_EQ(HelpActivationLeft(100, 1920), 100);
}

TEST(HelpDownloadTexts, SizesRatesAndTimes)
{
    StartUi();
    struct {
        long long bytes;
        const char* text;
    } sizes[] = {{0, "0 Bytes"}, {1023, "1023 Bytes"}, {1024, "1.0 KB"}, {1048575, "1024.0 KB"}, {1048576, "1.00 MB"},
                 {3 * 1048576, "3.00 MB"}};
    for (const auto& c : sizes)
        EXPECT_EQ(HelpFormatSize(c.bytes), CString(c.text)) << c.bytes;
    // The rate is given in KB per second, so 0.5 becomes 512 bytes; the two decimals shown for 2.5
    // are gone at 12.4.
    EXPECT_EQ(HelpFormatRate(0.5), CString("512 Bytes/Sec"));
    EXPECT_EQ(HelpFormatRate(2.5), CString("2.50 KB/Sec"));
    EXPECT_EQ(HelpFormatRate(12.4), CString("12 KB/Sec"));
    EXPECT_EQ(HelpFormatTimeLeft(59), CString("59 sec"));
    EXPECT_EQ(HelpFormatTimeLeft(120), CString("2 min"));
    EXPECT_EQ(HelpFormatTimeLeft(125), CString("2 min 5 sec"));
    EXPECT_EQ(HelpFormatMessage(195, "42", "installvideos.exe"), HelpT("42% de installvideos.exe Completé"));
}

TEST(HelpDownloadTexts, TheDisplayWithAndWithoutLength)
{
    StartUi();
    CDownloadDisplay known;
    known.Start(0);
    EXPECT_TRUE(known.Update(1000, 4000, 10));
    EXPECT_EQ(known.m_nPercent, 25);
    EXPECT_TRUE(known.m_strRate.IsEmpty());  // no second has passed yet
    // 2000 bytes in 2000 ms is 1 byte per millisecond, shown as 1.00 KB/Sec; the 2000 bytes still
    // to come then need 2 seconds.
    EXPECT_TRUE(known.Update(2000, 4000, 2000));
    EXPECT_EQ(known.m_strRate, CString("1.00 KB/Sec"));
    EXPECT_EQ(Cp1252ToUtf8(known.m_strTimeLeft.GetString()), "2 sec (2.0 KB de 3.9 KB copié)");

    CDownloadDisplay unknown;
    unknown.Start(0);
    // A length of -1 stands for unknown. With no percentage to work out and no second passed, the
    // first update returns false.
    EXPECT_FALSE(unknown.Update(1000, -1, 10));
    EXPECT_TRUE(unknown.Update(300000, -1, 1500));
    EXPECT_EQ(unknown.m_nPercent, -1);
    EXPECT_EQ(unknown.m_strRate, CString("200 KB/Sec"));
    EXPECT_TRUE(unknown.m_strTimeLeft.IsEmpty());
}

namespace {

std::vector<CString> LanguagesBeside(const std::vector<std::string>& folders)
{
    const fs::path dir = fs::temp_directory_path() / ("helpnav-test-" + std::to_string(getpid())) / "lang";
    // Clears what an earlier call left: the calls share one folder, and the former languages would
    // be listed too.
    fs::remove_all(dir);
    for (const std::string& f : folders)
        fs::create_directories(dir / "Help" / f);
    return HelpLanguageFolders(CString((dir / "Help" / "FR").string().c_str()));
}

}  // namespace

TEST(HelpLanguageMenu, TwoLetterFoldersBesideTheRoot)
{
    EXPECT_EQ(LanguagesBeside({"FR"}), std::vector<CString>{"FR"});
    EXPECT_EQ(LanguagesBeside({"FR", "EN"}), (std::vector<CString>{"EN", "FR"}));
    // "FR.old" is listed as a second "FR", so duplicates are kept; "Videos" and "D" are left out.
    EXPECT_EQ(LanguagesBeside({"FR", "FR.old", "Videos", "D"}), (std::vector<CString>{"FR", "FR"}));
    RemoveProgramFolders();
}

#include "HtmlView_EX.h"
#include "ui/UiTest.h"

TEST(HelpPageCommands, FlashInstallerUnknownCommandsAndTheHelpLayout)
{
    StartUi();
    UiTestReset();
    const fs::path dir = fs::temp_directory_path() / ("helpnav-flash-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    CLeftView tree;
    tree.m_strProgramFolder = (dir.string() + "/").c_str();
    CHtmlView_EX view;
    view.m_pTree = &tree;
    int helpLayout = 0;
    view.m_onHelpLayout = [&] { ++helpLayout; };

    view.RunAppCommand("InstallFlash");
    ASSERT_EQ(UiTestMessageBoxTexts().size(), 1u);
    EXPECT_EQ(UiTestMessageBoxTexts()[0], CString("Impossible de trouver l'executable d'installation."));

    view.RunAppCommand("minimise");
    // One letter short of "accesaide": a command must match whole, so this one ends in a message
    // box like "minimise".
    view.RunAppCommand("accesaid");
    ASSERT_EQ(UiTestMessageBoxTexts().size(), 3u);
    EXPECT_EQ(UiTestMessageBoxTexts()[1], CString("minimise"));
    EXPECT_EQ(UiTestMessageBoxCaptions()[1], CString("Unexpected Command"));
    EXPECT_EQ(helpLayout, 0);
    view.RunAppCommand("accesaide");
    EXPECT_EQ(helpLayout, 1);
    EXPECT_EQ(UiTestMessageBoxTexts().size(), 3u);

    // "app:" addresses are cancelled and run; other ones navigate.
    EXPECT_TRUE(view.OnBeforeNavigate("app:accesaide"));
    EXPECT_EQ(helpLayout, 2);
    EXPECT_FALSE(view.OnBeforeNavigate((dir.string() + "/page.html").c_str()));
    fs::remove_all(dir);
}

TEST(HelpPageCommands, PlaceholdersAreReplacedOnlyWhereThere)
{
    // Starts true, so the check below proves that the function itself writes false when nothing is
    // replaced.
    bool changed = true;
    EXPECT_EQ(HelpSubstituteRootsText("<a href=\"x.html\">x</a>", "/p/Help", "/p/Help/FR", &changed),
              "<a href=\"x.html\">x</a>");
    EXPECT_FALSE(changed);
    // A placeholder is replaced by the bare root with no separator added, hence "FRvideos" and
    // "HelpFR".
    EXPECT_EQ(HelpSubstituteRootsText("app_root_lang:videos/intro.html app_root:FR/x.html app_root:", "/p/Help",
                                      "/p/Help/FR", &changed),
              "/p/Help/FRvideos/intro.html /p/HelpFR/x.html /p/Help");
    EXPECT_TRUE(changed);
    // The "<" is written as \x3c so that "</script>" inside the string cannot end the script
    // element around it.
    EXPECT_EQ(HelpScriptString("a\"b\\c\n</script>"), "\"a\\\"b\\\\c\\n\\x3c/script>\"");
}
