// The edit view's find and replace through the modeless dialogs, against a brute-force count
// of the occurrences.
#include "ui/EditView.h"
#include "ui/FindReplaceDlg.h"
#include "ui/UiTest.h"
#include "ui/WinApp.h"

#include "base/msgbox.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

// A frame with an edit view as its client, and a count of the beeps. The view is created on the
// heap and deleted here, after the frame's window is destroyed.
struct FindFixture : ::testing::Test {
    CFrameWnd frame;
    CEditView* view = new CEditView;
    int beeps = 0;
    BeepHandler previous;
    void SetUp() override
    {
        UiTestReset();
        ASSERT_TRUE(frame.LoadFrame("t", nullptr, CRect(0, 0, 500, 300)));
        ASSERT_TRUE(view->CreateView(&frame, AFX_IDW_PANE_FIRST));
        frame.SetClientWindow(view);
        // The handler captures the fixture, so TearDown must put the previous one back before the
        // fixture goes away.
        previous = SetBeepHandler([this](UINT) { ++beeps; });
        // The last search is static state that outlives a view; cleared here, it cannot carry one
        // test's text or options into the next.
        CEditView::LastFind() = CEditView::FindState{};
    }
    void TearDown() override
    {
        SetBeepHandler(previous);
        frame.DestroyWindow();
        delete view;
        UiTestReset();
    }
};

TEST_F(FindFixture, FindNextGoesBothWaysWithOrWithoutCaseAndBeepsAtTheEnd)
{
    // CR and LF take a position each: the first line fills 0 to 7, the line end 8 and 9, so "Ab"
    // starts at 11.
    view->SetEditText("ab AB ab\r\nxAbx");
    view->SetSel(0, 0);
    view->OnEditFind();
    CFindReplaceDialog* dlg = view->GetFindReplaceDialog();
    ASSERT_NE(dlg, nullptr);
    UiTestTypeText(dlg, CFindReplaceDialog::IDC_FR_FIND, "ab");
    std::vector<int> found;
    // Four matches and five presses: the last one leaves the selection at 11 and beeps.
    for (int i = 0; i < 5; ++i) {
        UiTestClickButton(dlg, IDOK);
        int a, b;
        view->GetSel(a, b);
        found.push_back(a);
    }
    // Without case: 0, 3, 6 and the "Ab" after the CR LF; then nothing more, a beep.
    EXPECT_EQ(found, (std::vector<int>{0, 3, 6, 11, 11}));
    EXPECT_EQ(beeps, 1);
    // Upwards with case.
    dlg->CheckDlgButton(CFindReplaceDialog::IDC_FR_MATCHCASE, BST_CHECKED);
    // Clears the radio buttons between the first two ids, then checks the third.
    dlg->CheckRadioButton(CFindReplaceDialog::IDC_FR_UP, CFindReplaceDialog::IDC_FR_DOWN, CFindReplaceDialog::IDC_FR_UP);
    UiTestClickButton(dlg, IDOK);
    int a, b;
    view->GetSel(a, b);
    // Going up from 11, the first "ab" in lower case is at 6.
    EXPECT_EQ(a, 6);
    EXPECT_FALSE(CEditView::LastFind().next);
    EXPECT_TRUE(CEditView::LastFind().matchCase);
    UiTestClickButton(dlg, IDCANCEL);
    EXPECT_EQ(view->GetFindReplaceDialog(), nullptr);
    // Find Next again without the dialog: the last search.
    view->OnEditRepeat();
    view->GetSel(a, b);
    // From 6 upwards "AB" at 3 fails on case, which leaves 0.
    EXPECT_EQ(a, 0);
}

TEST_F(FindFixture, ReplaceAllReplacesEveryOccurrenceOnce)
{
    // A fixed seed gives the same texts on each run.
    std::mt19937 rng(7);
    for (int round = 0; round < 20; ++round) {
        std::string text;
        const int n = static_cast<int>(rng() % 60);
        for (int i = 0; i < n; ++i) {
            const char pool[] = "aAb \r";
            // The modulus 5 leaves out the literal's terminating null.
            const char c = pool[rng() % 5];
            text += c;
            if (c == '\r')
                text += '\n';
        }
        // The reference: left to right, without case, never inside a replacement.
        std::string expected;
        int count = 0;
        // "aaa" becomes "aaaa" with a count of 1: the first pair is replaced and the single "a"
        // left over is copied. As the replacement contains the search text, a search that went
        // back into it would give a different result.
        for (size_t i = 0; i < text.size();) {
            if (i + 1 < text.size() && (text[i] == 'a' || text[i] == 'A') && (text[i + 1] == 'a' || text[i + 1] == 'A')) {
                expected += "aaa";
                i += 2;
                ++count;
            } else {
                expected += text[i++];
            }
        }
        view->SetEditText(text.c_str());
        view->OnEditReplace();
        CFindReplaceDialog* dlg = view->GetFindReplaceDialog();
        ASSERT_NE(dlg, nullptr);
        EXPECT_FALSE(dlg->IsFindOnly());
        UiTestTypeText(dlg, CFindReplaceDialog::IDC_FR_FIND, "aa");
        UiTestTypeText(dlg, CFindReplaceDialog::IDC_FR_REPLACE, "aaa");
        // The counter runs on through the rounds, so only the difference counts: one beep when
        // nothing matched, none otherwise.
        const int before = beeps;
        UiTestClickButton(dlg, CFindReplaceDialog::IDC_FR_REPLACE_ALL);
        EXPECT_EQ(std::string(view->GetEditText().GetString()), expected) << text;
        EXPECT_EQ(beeps - before, count == 0 ? 1 : 0);
        UiTestClickButton(dlg, IDCANCEL);
    }
}

} // namespace
