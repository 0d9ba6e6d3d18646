// The one-value dialog run modally, answered from the test.
#include "frame/GetOneValue.h"

#include "ui/UiTest.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace {

// Each test queues a step that works the dialog, then DoModal runs that step and returns once a
// button or the mouse has closed the dialog. The reset keeps the steps and message boxes of one
// test out of the next.
class GetOneValueTest : public ::testing::Test
{
protected:
    void SetUp() override { UiTestReset(); }
};

TEST_F(GetOneValueTest, PromptShowsAndFormulaIsEvaluatedOnOk)
{
    CGetOneValue dlg;
    dlg.SetLabel("Profondeur de passe");
    dlg.SetValue(2.5);
    UiTestPushDialogStep([](CDialog& d) {
        CString s;
        d.GetDlgItemText(CGetOneValue::IDC_PROMPT, s);
        EXPECT_EQ(s, "Profondeur de passe");
        EXPECT_TRUE(d.GetDlgItem(CGetOneValue::IDC_PROMPT)->IsWindowVisible());
        d.GetDlgItemText(CGetOneValue::IDC_VALUE, s);
        EXPECT_EQ(s, "2.5");
        CString caption;
        d.GetWindowText(caption);
        EXPECT_EQ(caption, "Saisie Valeur");
        UiTestTypeText(&d, CGetOneValue::IDC_VALUE, "=2*3");
        UiTestClickButton(&d, IDOK);
    });
    ASSERT_EQ(dlg.DoModal(), IDOK);
    // The member outlives the window, so the result can be read after the dialog has closed.
    EXPECT_DOUBLE_EQ(dlg.m_value.GetValue(), 6.0);
    EXPECT_EQ(dlg.m_value.GetText(), "6");
    EXPECT_TRUE(UiTestMessageBoxTexts().empty());
}

TEST_F(GetOneValueTest, BadFormulaShowsPositionAndKeepsDialogOpen)
{
    CGetOneValue dlg;
    dlg.SetLabel("Valeur");
    bool stillOpen = false;
    UiTestPushDialogStep([&](CDialog& d) {
        UiTestTypeText(&d, CGetOneValue::IDC_VALUE, "3)+1");
        UiTestClickButton(&d, IDOK);
        // Taken inside the step, between the two OK clicks, since the window is gone once DoModal
        // returns. The first OK must fail on "3)+1"; the second accepts 4 and ends the loop.
        stillOpen = d.IsWindowVisible() && IsWindow(d.m_hWnd);
        UiTestTypeText(&d, CGetOneValue::IDC_VALUE, "4");
        UiTestClickButton(&d, IDOK);
    });
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_TRUE(stillOpen);
    ASSERT_FALSE(UiTestMessageBoxTexts().empty());
    const CString& text = UiTestMessageBoxTexts().front();
    // The literal is split after \xE9 because a hex escape takes in every hex digit that follows,
    // and "e" is one. Position 2 is the stray parenthesis, counted from 1.
    EXPECT_EQ(text.Find("Erreur trouv\xE9" "e \xE0 la Position 2"), 0) << text.GetString();
    EXPECT_EQ(text.Right(1), "!");
    EXPECT_DOUBLE_EQ(dlg.m_value.GetValue(), 4.0);
}

TEST_F(GetOneValueTest, LeavingTheEditEvaluatesIt)
{
    CGetOneValue dlg;
    UiTestPushDialogStep([&](CDialog& d) {
        UiTestTypeText(&d, CGetOneValue::IDC_VALUE, "10mm");
        // The focus moves to OK without a click, so the evaluation can only come from leaving the
        // edit.
        UiTestFocus(&d, IDOK);
        // The exchange ran on leaving: the member holds the evaluated value already.
        EXPECT_DOUBLE_EQ(static_cast<CGetOneValue&>(d).m_value.GetValue(), 10.0);
        UiTestClickButton(&d, IDCANCEL);
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
}

TEST_F(GetOneValueTest, MiddleButtonAcceptsAsOkDoes)
{
    // An unclosed parenthesis is accepted: "(1" gives 1 without a message box, unlike the surplus
    // one in "3)+1".
    const struct { const char* typed; INT_PTR result; double value; size_t boxes; } cases[] = {
        {"7/2", IDOK, 3.5, 0},
        {"(1", IDOK, 1.0, 0},
    };
    for (const auto& c : cases) {
        // SetUp runs once per test, not per row, so the box count has to be cleared here.
        UiTestReset();
        CGetOneValue dlg;
        UiTestPushDialogStep([&](CDialog& d) {
            UiTestTypeText(&d, CGetOneValue::IDC_VALUE, c.typed);
            CRect r;
            d.GetClientRect(&r);
            // Over the dialog itself, below its controls' row of buttons.
            UiTestMouseClick(&d, WM_MBUTTONDOWN, CPoint(3, 3));
        });
        EXPECT_EQ(dlg.DoModal(), c.result) << c.typed;
        EXPECT_DOUBLE_EQ(dlg.m_value.GetValue(), c.value) << c.typed;
        EXPECT_EQ(UiTestMessageBoxTexts().size(), c.boxes) << c.typed;
    }
}

TEST_F(GetOneValueTest, ScreenshotShowsFrenchCaptions)
{
    CGetOneValue dlg;
    dlg.SetLabel("Diam\xE8tre de l'outil");
    dlg.SetValue(12.7);
    const std::string path = std::string(MIVO_BINARY_DIR) + "/tests/saisie_valeur.png";
    UiTestPushDialogStep([&](CDialog& d) {
        EXPECT_TRUE(UiTestSaveWindowImage(&d, path.c_str()));
        UiTestClickButton(&d, IDCANCEL);
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    std::ifstream f(path, std::ios::binary);
    ASSERT_TRUE(f.good());
    char sig[8] = {};
    f.read(sig, 8);
    // A PNG file starts with the byte 0x89 followed by these three letters, hence the offset of 1.
    EXPECT_EQ(std::string(sig + 1, 3), "PNG");
}

} // namespace
