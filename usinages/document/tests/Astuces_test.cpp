// The tip of the day: the tip files in name order, the walk with "<<" and ">>", the hide flag.
#include "DocFixture.h"

#include <fstream>

#include "document/Astuces.h"
#include "ui/UiTest.h"

using namespace docfix;

namespace {

class TipsTest : public DocTest {
protected:
    void WriteTips()
    {
        const std::string folder = home->path() + "/Help/FR/Tornvale/Astuces";
        std::filesystem::create_directories(folder);
        // Written out of name order.
        for (const char* name : {"c_tip.html", "a_tip.html", "b_tip.html"})
            std::ofstream(folder + "/" + name) << "<html><body><p>Astuce " << name[0] << "</p></body></html>\n";
    }
    static std::string Shown(CAstuces& dlg)
    {
        const CString location = dlg.m_Browser.GetLocation();
        const int slash = location.ReverseFind('/');
        return std::string(location.Mid(slash + 1).GetString());
    }
};

}  // namespace

TEST_F(TipsTest, NextWrapsToTheFirstAndPreviousStaysOnIt)
{
    WriteTips();
    UiTestReset();
    const std::vector<CString> files = CAstuces::TipFiles();
    ASSERT_EQ(files.size(), 3u);
    EXPECT_NE(files[0].Find("a_tip.html"), -1);
    EXPECT_NE(files[2].Find("c_tip.html"), -1);
    CAstuces dlg;
    dlg.SetTip(2, 1);
    UiTestPushDialogStep([&](CDialog& d) {
        CString caption;
        d.GetWindowText(caption);
        EXPECT_EQ(caption, CString("Le saviez vous ?"));
        CString text;
        d.GetDlgItemText(CAstuces::IDC_NEXT, text);
        EXPECT_EQ(text, CString(">>"));
        d.GetDlgItemText(CAstuces::IDC_PREVIOUS, text);
        EXPECT_EQ(text, CString("<<"));
        EXPECT_EQ(Shown(dlg), "c_tip.html");
        EXPECT_NE(dlg.m_Browser.GetText().Find("Astuce c"), -1);
        EXPECT_TRUE(d.GetDlgItem(CAstuces::IDC_HIDE)->IsWindowVisible());
        EXPECT_FALSE(d.IsDlgButtonChecked(CAstuces::IDC_HIDE));
        UiTestClickButton(&d, CAstuces::IDC_NEXT);
        EXPECT_EQ(Shown(dlg), "a_tip.html");
        EXPECT_EQ(dlg.m_TipNumber, 0);
        UiTestClickButton(&d, CAstuces::IDC_PREVIOUS);
        EXPECT_EQ(Shown(dlg), "a_tip.html");
        EXPECT_EQ(dlg.m_TipNumber, 0);
        UiTestClickButton(&d, CAstuces::IDC_NEXT);
        EXPECT_EQ(Shown(dlg), "b_tip.html");
        d.CheckDlgButton(CAstuces::IDC_HIDE, BST_CHECKED);
        UiTestClickButton(&d, IDOK);
    });
    ASSERT_EQ(dlg.DoModal(), IDOK);
    int number = -1, show = -1;
    dlg.GetTip(&number, &show);
    EXPECT_EQ(number, 1);
    EXPECT_EQ(show, 0);
}

TEST_F(TipsTest, OkHandsBackTheShowFlagAndNoTipClosesAtOnce)
{
    UiTestReset();
    int number = 4, show = 1;
    // No tip file: no dialog at all, the caller told so, nothing handed back.
    EXPECT_EQ(RunTipsDialog(&number, &show), TIPS_NONE);
    EXPECT_EQ(number, 4);
    EXPECT_TRUE(UiTestUnansweredDialogs().empty());
    // The dialog itself, run without tip file, closes at once as cancelled.
    CAstuces alone;
    EXPECT_EQ(alone.DoModal(), IDCANCEL);
    WriteTips();
    UiTestPushDialogStep([&](CDialog& d) {
        // A number beyond the last file shows the first.
        EXPECT_FALSE(d.IsDlgButtonChecked(CAstuces::IDC_HIDE));
        UiTestClickButton(&d, IDOK);
    });
    EXPECT_EQ(RunTipsDialog(&number, &show), IDOK);
    EXPECT_EQ(number, 0);
    EXPECT_EQ(show, 1);
    // Shown with the flag 0 the box is checked; "Annuler" hands back nothing.
    show = 0;
    UiTestPushDialogStep([&](CDialog& d) {
        EXPECT_TRUE(d.IsDlgButtonChecked(CAstuces::IDC_HIDE));
        d.CheckDlgButton(CAstuces::IDC_HIDE, BST_UNCHECKED);
        UiTestClickButton(&d, IDCANCEL);
    });
    EXPECT_EQ(RunTipsDialog(&number, &show), IDCANCEL);
    EXPECT_EQ(show, 0);
}
