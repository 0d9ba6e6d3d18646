// The option text of a run: machine token, configuration path and the dialog; and the
// configuration step of the run start that reads the file or shows the dialog.
#include "OstravelTestUtil.h"

#include "pp_host/PpInterface.h"

#include "RunOptions.h"

TEST(RunOptions, WholeWordsOnly)
{
    const struct {
        const char* options;
        const char* token;
        const char* path;
        bool edit;
    } cases[] = {
        {"", "", "", false},
        {"/data/pp_config/mill.dpp -m:2 ", "-m:2", "/data/pp_config/mill.dpp", false},
        {"/data/pp_config/mill.dpp   ", "", "/data/pp_config/mill.dpp", false},
        {"mill.dpp -m:2", "-m:2", "mill.dpp", false},
        {"-m:7", "-m:7", "", false},
        {"mill.dpp -ngc -m:1 ", "-m:1", "mill.dpp", false},
        {"-ngc", "", "", false},
        {"mill.dpp -e", "", "mill.dpp", true},
        {"-e mill.dpp -m:4 ", "-m:4", "mill.dpp", true},
        // Hyphens inside the path are part of it.
        {"/data/pp_config/my-mill.dpp -m:3 ", "-m:3", "/data/pp_config/my-mill.dpp", false},
        {"/home/u/my-ngc-e/x-e.dpp", "", "/home/u/my-ngc-e/x-e.dpp", false},
        {"/data/my configs/a-e b.dpp -m:2 ", "-m:2", "/data/my configs/a-e b.dpp", false},
    };
    for (const auto& c : cases) {
        const COstravelRunOptions o = Ostravel_ParseRunOptions(c.options);
        EXPECT_STREQ(o.MachineToken, c.token) << c.options;
        EXPECT_STREQ(o.ConfigPath, c.path) << c.options;
        EXPECT_EQ(o.EditAsked, c.edit) << c.options;
        EXPECT_EQ(o.ShowDialog(), c.edit || std::string(c.path).empty()) << c.options;
    }
}

class ConfigureRunTest : public OstravelTest {
protected:
    void SetUp() override
    {
        OstravelTest::SetUp();
        m_saved = Pp.Options;
    }
    void TearDown() override
    {
        Pp.Options = m_saved;
        OstravelTest::TearDown();
    }
    CString m_saved;
};

TEST_F(ConfigureRunTest, ReadsTheNamedConfigurationOrShowsTheDialog)
{
    CPpConfigDlg written;
    written.m_General.Partno = "MY-MILL";
    const std::string path = PathOf("my-mill.dpp");
    ASSERT_TRUE(written.SaveTo(path.c_str()));

    // A path with a trailing blank and the machine token: read, no dialog.
    CPpConfigDlg run;
    EXPECT_TRUE(Ostravel_ConfigureRun(run, CString(path.c_str()) + " -m:3 "));
    EXPECT_STREQ(run.m_General.Partno, "MY-MILL");
    EXPECT_STREQ(run.m_strMachineToken, "-m:3");
    EXPECT_TRUE(UiTestUnansweredDialogs().empty());

    // "-e": the dialog shows that file's values; the run start reads nothing itself.
    CPpConfigDlg edit;
    CString shown;
    UiTestPushDialogStep([&](CDialog& d) {
        auto& c = static_cast<CPpConfigDlg&>(d);
        c.m_General.GetDlgItemText(CGeneralPage::IDC_PARTNO, shown);
        c.EndDialog(IDOK);
    });
    EXPECT_TRUE(Ostravel_ConfigureRun(edit, CString(path.c_str()) + " -e -m:2 "));
    EXPECT_STREQ(shown, "MY-MILL");
    EXPECT_STREQ(edit.m_strMachineToken, "-m:2");

    // No configuration named: the dialog with the defaults; Cancel stops the run.
    CPpConfigDlg fresh;
    UiTestPushDialogStep([&](CDialog& d) {
        auto& c = static_cast<CPpConfigDlg&>(d);
        c.m_General.GetDlgItemText(CGeneralPage::IDC_PARTNO, shown);
        c.EndDialog(IDCANCEL);
    });
    EXPECT_FALSE(Ostravel_ConfigureRun(fresh, "-m:1 "));
    EXPECT_STREQ(shown, "");
}

TEST_F(ConfigureRunTest, AConfigurationThatCannotBeOpenedStopsTheRun)
{
    CPpConfigDlg run;
    EXPECT_FALSE(Ostravel_ConfigureRun(run, "missing.dpp -m:1 "));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(std::string(boxes[0].text).find("missing.dpp"), std::string::npos);

    // A file cut short is read as far as it goes: the run goes on.
    CPpConfigDlg written;
    written.m_General.Partno = "COUPE";
    const std::string text = written.SaveToText();
    const std::string path = WriteFile("cut.dpp", text.substr(0, text.size() / 3));
    CPpConfigDlg cut;
    EXPECT_TRUE(Ostravel_ConfigureRun(cut, path.c_str()));
    EXPECT_STREQ(cut.m_General.Partno, "COUPE");
}
