// The option text of a run: machine token, configuration path and the dialog; and the
// configuration step of the run start that reads the file or shows the dialog.
#include "OstravelTestUtil.h"

#include "pp_host/PpInterface.h"

#include "RunOptions.h"

TEST(RunOptions, NgcIsTakenOut)
{
    const CPpsRunOptions o = Ostravel_ParseRunOptions("mill.dpp -ngc -m:1 ");
    EXPECT_STREQ(o.ConfigPath, "mill.dpp");
    EXPECT_STREQ(o.MachineToken, "-m:1");
    // The word asks for RS274NGC output; inside a path or a longer word it is no word.
    EXPECT_TRUE(Ostravel_NgcAsked("mill.dpp -ngc -m:1 "));
    EXPECT_TRUE(Ostravel_NgcAsked("-ngc"));
    EXPECT_FALSE(Ostravel_NgcAsked("mill.dpp -m:1"));
    EXPECT_FALSE(Ostravel_NgcAsked("/home/u/my-ngc/x-ngc.dpp -ngcx"));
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
