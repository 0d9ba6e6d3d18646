// The command line, the default folder, the paths of the first open and the hand-over text.
#include "HelpTestSupport.h"

#include "base/msgbox.h"
#include "ui/UiTest.h"

using namespace helptest;

namespace {

class HelpCommandLineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        StartUi();
        UiTestReset();
        program = MakeProgramFolder("cmdline");
        HelpSetProgramFolder(program.c_str());
    }
    void TearDown() override
    {
        HelpSetProgramFolder("");
        RemoveProgramFolders();
    }
    std::string program;
};

}  // namespace

TEST_F(HelpCommandLineTest, TheInstallationSwitchInItsThreeForms)
{
    const CString page = CString(program.c_str()) + "Help/FR\\Install\\welcome.html";
    for (const std::vector<CString>& args : {std::vector<CString>{"Iwelcome.html"}, std::vector<CString>{"/Iwelcome.html"},
                                            std::vector<CString>{"-I=\"welcome.html\""}, std::vector<CString>{"-i welcome.html\"\""}}) {
        CHelpCommandLineInfo info;
        info.ParseCommandLine(args);
        EXPECT_EQ(info.m_bInstall, 1) << args[0];
        EXPECT_EQ(info.m_strInstallPage, page) << args[0];
        EXPECT_TRUE(info.m_strFileName.IsEmpty());
    }
    EXPECT_TRUE(UiTestMessageBoxTexts().empty());
    // A name with a folder or a drive is the page itself.
    CHelpCommandLineInfo info;
    info.ParseParam("I=C:\\setup\\a.html", true, true);
    EXPECT_EQ(info.m_strInstallPage, CString("C:\\setup\\a.html"));
}

TEST_F(HelpCommandLineTest, AMissingInstallationPageShowsStringOneWithErrorZero)
{
    CHelpCommandLineInfo info;
    info.ParseCommandLine({"Iabsent.html"});
    EXPECT_EQ(info.m_strInstallPage, CString(program.c_str()) + "Help/EN/Install/absent.html");
    ASSERT_EQ(UiTestMessageBoxTexts().size(), 1u);
    EXPECT_EQ(UiTestMessageBoxTexts()[0],
              HelpT("Impossible de Modifier ou d'Ouvrir le Document:\n") + info.m_strInstallPage + HelpT(" Erreur n°:0"));
}

TEST_F(HelpCommandLineTest, PathsOfTheFirstOpen)
{
    const CString p = program.c_str();
    // A bare page name: the help of the table's language.
    EXPECT_EQ(HelpFullPath("page.html"), p + "/./Help/FR/page.html");
    // A folder without a drive: below the program folder; Mivo's topics come this way.
    EXPECT_EQ(HelpFullPath("Help\\FR\\Tornvale\\000361_x"), p + "Help\\FR\\Tornvale\\000361_x");
    // A drive, or a rooted path, as it is.
    EXPECT_EQ(HelpFullPath("I:\\x\\page.html"), CString("I:\\x\\page.html"));
    EXPECT_EQ(HelpFullPath("/srv/help/page.html"), CString("/srv/help/page.html"));

    EXPECT_EQ(HelpTreeRootOf(p + "Help\\FR\\Tornvale\\000361_x"), p + "Help\\FR");
    EXPECT_EQ(HelpTreeRootOf(p + "Help/FR"), p + "Help/FR");
    EXPECT_EQ(HelpTreeRootOf("I:\\doc\\page.html"), CString("I:\\doc\\page"));
    EXPECT_EQ(HelpTreeRootOf(p + "/./Help/FR/page.html"), p + "/./Help/FR");
}

TEST_F(HelpCommandLineTest, TheDefaultHelpFolderFallsBackToFrThenEn)
{
    CString a, b;
    GetDefaultHelpFolder(&a, &b);
    EXPECT_EQ(a, CString(program.c_str()) + "Help/FR");
    EXPECT_EQ(a, b);
    HelpSetLanguage(false);
    GetDefaultHelpFolder(&a);
    EXPECT_EQ(a, CString(program.c_str()) + "Help/EN");
    fs::remove_all(program + "Help/EN");
    GetDefaultHelpFolder(&a);
    EXPECT_EQ(a, CString(program.c_str()) + "Help/FR");
    fs::remove_all(program + "Help/FR");
    GetDefaultHelpFolder(&a);
    EXPECT_EQ(a, CString(program.c_str()) + "Help/EN");
    HelpSetLanguage(true);
}

TEST(HelpHandOver, TheLastQuotedArgumentAndTheLengthLimit)
{
    EXPECT_EQ(HelpLastQuotedArgument("\"/opt/helpnav\" \"Help\\FR\\page.html\""), CString("Help\\FR\\page.html"));
    EXPECT_EQ(HelpLastQuotedArgument("\"/opt/helpnav\" page.html"), CString(" page.html"));
    EXPECT_EQ(HelpLastQuotedArgument("\"/opt/helpnav\""), CString("/opt/helpnav"));
    EXPECT_EQ(HelpLastQuotedArgument(""), CString(""));

    EXPECT_EQ(HelpHandOverText("/opt/helpnav", {"a b.html"}), CString("\"/opt/helpnav\" \"a b.html\""));
    // 255 bytes go over, 256 do not.
    const CString program = "/p";
    const int fixed = 7;  // the quotes of both and the blank
    EXPECT_EQ(HelpHandOverText(program, {CString('x', 255 - fixed)}).GetLength(), 255);
    EXPECT_TRUE(HelpHandOverText(program, {CString('x', 256 - fixed)}).IsEmpty());
}
