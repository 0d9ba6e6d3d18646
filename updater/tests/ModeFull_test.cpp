// The full mode's wizard driven headless: the page of each task, the wizard buttons, the
// reports to the controller, the error, warning and question dialogs answered through the
// platform's test hooks.
#include <gtest/gtest.h>

#include "ui/Controls.h"
#include "ui/UiTest.h"
#include "ui/WinApp.h"
#include "ui/Wnd_p.h"

#include <QLabel>

#include "DownloadTask.h"
#include "UpdateErrors.h"
#include "UpdateProcess.h"
#include "ui/MessageDialogs.h"
#include "ui/ModeFullSheet.h"
#include "ui/UiTexts.h"
#include "ShippedLanguage.h"

#include <memory>
#include <tuple>
#include <vector>

namespace {

using Post = std::tuple<unsigned, long, long>;

// Runs the full mode's wizard sheet with no task thread behind it: the tests play the controller
// by calling the sheet's task, error, warning and question methods themselves. What the sheet
// would send back is caught by a poster and kept in order in posts, so a test compares messages
// and not side effects. Dialogs run inside the call that opens them, so their answers are queued
// beforehand. The later tests, which need an update description, parse it before they create the
// sheet. The texts, the section tree and the picture loader are also tested on their own.
class ModeFullTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        AfxInitUi(0, nullptr);
        UiTestReset();
    }
    // Makes the sheet as it stands when the given task is running. The poster goes in before
    // Create because creation can already report: the selection page posts its completion before
    // this returns. EXPECT is used since gtest's ASSERT macros need a function that returns void.
    std::unique_ptr<CModeFullSheet> Make(int task)
    {
        auto sheet = std::make_unique<CModeFullSheet>(process, task);
        sheet->SetPoster([this](unsigned m, long w, long l) { posts.emplace_back(m, w, l); });
        EXPECT_TRUE(sheet->Create(nullptr, WS_POPUP | WS_CAPTION | WS_VISIBLE));
        UiTestProcessEvents();
        return sheet;
    }
    // The id must belong to a control of w: the result of GetDlgItem is used without a null check.
    static bool Enabled(CWnd& w, UINT id) { return w.GetDlgItem(static_cast<int>(id))->IsWindowEnabled() != FALSE; }
    // A window counts as visible when its parents are shown too, so this depends on Make creating
    // the sheet with WS_VISIBLE.
    static bool Visible(CWnd& w, UINT id) { return w.GetDlgItem(static_cast<int>(id))->IsWindowVisible() != FALSE; }

    // The task factory hands back an empty pointer, so no worker runs and the states change just
    // when a test reports them.
    CUpdateProcess process{[](int) { return std::shared_ptr<CUpdaterTaskThread>(); }};
    std::vector<Post> posts;
};

TEST(ModeFullTexts, VersionSentenceFolderPartAndFilling)
{
    // A version of three parts whose last has six digits is read as year, month, day: 100915
    // becomes 15/09/10. "2.0" and "10.1.5" do not fit that shape and are shown as they are, and an
    // empty version leaves the sentence without an end. Both templates give the same sentence, so
    // their wording does not reach the result.
    const struct { const char16_t* language; const char16_t* version; const char16_t* shown; } cases[] = {
        {u"New version (%s) available!", u"3.1.100915", u"Nouvelle version disponible : 3.1 du 15/09/10"},
        {u"%s", u"3.1.100915", u"Nouvelle version disponible : 3.1 du 15/09/10"},   // no parentheses
        {u"New version (%s) available!", u"2.0", u"Nouvelle version disponible : 2.0"},   // another shape
        {u"New version (%s) available!", u"10.1.5", u"Nouvelle version disponible : 10.1.5"},
        {u"New version (%s) available!", u"", u"Nouvelle version disponible : "},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NewVersionSentence(c.language, c.version), c.shown) << std::string(c.version, c.version + 0);
    // The cut is at the last separator, which is dropped. A name without a separator comes back
    // whole, so a caller cannot take the result as proof that there was a folder.
    EXPECT_EQ(GetFolderPart(u"/dir/setup", u'/'), u"/dir");
    EXPECT_EQ(GetFolderPart(u"setup", u'/'), u"setup");
    EXPECT_EQ(GetFolderPart(u"C:\\dir\\setup.exe", u'\\'), u"C:\\dir");
    // Arguments fill the placeholders in order and %d takes a text as %s does. "%%" becomes one
    // percent sign without using an argument, and the third placeholder, with no argument left,
    // becomes empty.
    EXPECT_EQ(FillText(u"%s (%d) 100%% %s", {u"a", u"3"}), u"a (3) 100% ");
}

TEST_F(ModeFullTest, OpensOnTheRunningTasksPage)
{
    auto sheet = Make(TASK_DOWNLOAD);
    EXPECT_EQ(sheet->GetActivePage(), &sheet->m_download);
    EXPECT_FALSE(Visible(*sheet, ID_WIZBACK));
    // The downloads done: Next goes on to the installation.
    sheet->OnTaskComplete(TASK_DOWNLOAD);
    EXPECT_TRUE(Visible(*sheet, ID_WIZNEXT));
    EXPECT_TRUE(Enabled(*sheet, ID_WIZNEXT));
    // Next only asks the controller: the page changes when the controller reports the next task as
    // started. The count of one below also covers the opening and the completion, which must post
    // nothing of their own.
    UiTestClickButton(sheet.get(), ID_WIZNEXT);
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0], Post(WM_UPDATER_CONTROL, CTRL_NEXTTASK, 0));
    // The installation: Finish shows but waits for its end, then the closing page.
    sheet->OnTaskStarted(TASK_INSTALL);
    EXPECT_TRUE(Visible(*sheet, ID_WIZFINISH));
    EXPECT_FALSE(Enabled(*sheet, ID_WIZFINISH));
    // Here the sheet changes page by itself: the closing page belongs to no task, so no start
    // report follows to bring it up.
    sheet->OnTaskComplete(TASK_INSTALL);
    EXPECT_EQ(sheet->GetActivePage(), &sheet->m_finishPage);
    EXPECT_TRUE(Enabled(*sheet, ID_WIZFINISH));
    // The built-in header: no maker's picture in the settings.
    EXPECT_TRUE(sheet->IsHeaderLogoBuiltIn());
}

TEST_F(ModeFullTest, LicenceRadiosSetNextAndNextCompletesTheLicenceTask)
{
    auto sheet = Make(TASK_INIT);
    EXPECT_EQ(sheet->GetActivePage(), &sheet->m_welcome);
    sheet->OnTaskComplete(TASK_INIT);
    EXPECT_TRUE(Enabled(*sheet, ID_WIZNEXT));
    ASSERT_TRUE(UiTestClickButton(sheet.get(), ID_WIZNEXT));
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0], Post(WM_UPDATER_CONTROL, CTRL_NEXTTASK, 0));
    // Emptied so that the count of one further down belongs to the licence page alone.
    posts.clear();
    sheet->OnTaskStarted(TASK_LICENSE);
    EXPECT_EQ(sheet->GetActivePage(), &sheet->m_license);
    EXPECT_FALSE(Enabled(*sheet, ID_WIZNEXT));
    // Compares addresses: the lookup by id must give the member object itself, which shows that
    // m_text is attached to the page's control.
    EXPECT_EQ(sheet->m_license.GetDlgItem(IDC_LICENSE), &sheet->m_license.m_text);
    // Two rounds show that Next follows the radios both ways again and again, not just at the
    // first click. The loop ends on the refusal, so agreement has to be clicked once more before
    // Next can be used.
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(UiTestClickButton(&sheet->m_license, IDC_AGREE));
        UiTestProcessEvents();
        EXPECT_TRUE(Enabled(*sheet, ID_WIZNEXT)) << round;
        ASSERT_TRUE(UiTestClickButton(&sheet->m_license, IDC_NOTAGREE));
        UiTestProcessEvents();
        EXPECT_FALSE(Enabled(*sheet, ID_WIZNEXT)) << round;
    }
    UiTestClickButton(&sheet->m_license, IDC_AGREE);
    UiTestProcessEvents();
    ASSERT_TRUE(UiTestClickButton(sheet.get(), ID_WIZNEXT));
    ASSERT_EQ(posts.size(), 1u);
    // On this page Next ends the licence task itself, where the welcome page asked for the next
    // task: the user's agreement is what completes it.
    EXPECT_EQ(posts[0], Post(WM_UPDATER_TASKCOMPLETE, TASK_LICENSE, 0));
    EXPECT_EQ(sheet->GetActivePage(), &sheet->m_license);   // the controller moves the wizard
}

TEST_F(ModeFullTest, SelectionWithNothingNewerMovesOnByItself)
{
    // Nothing is clicked in this test: the report must already be in posts when Make returns.
    auto sheet = Make(TASK_SELECTUPDATE);
    EXPECT_EQ(sheet->GetActivePage(), &sheet->m_select);
    // The choice completes the selection task: the controller applies it and goes on.
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0], Post(WM_UPDATER_TASKCOMPLETE, TASK_SELECTUPDATE, 0));
}

TEST_F(ModeFullTest, RollbackKeepsOnePageAndEndsWithoutAQuestion)
{
    auto sheet = Make(TASK_INSTALL);
    // The rollback takes the place of the wizard: the other pages go, leaving a page count of one,
    // and Cancel is greyed because undoing must run to its end.
    sheet->OnTaskStarted(TASK_ROLLBACK);
    EXPECT_EQ(sheet->GetPageCount(), 1);
    EXPECT_EQ(sheet->GetActivePage(), &sheet->m_rollback);
    EXPECT_FALSE(Enabled(*sheet, IDCANCEL));
    sheet->OnTaskComplete(TASK_ROLLBACK);
    EXPECT_TRUE(sheet->IsRollbackFinished());
    // Once the rollback is finished, closing the window means the end of the run, so it posts
    // CTRL_FINISH and not CTRL_CANCEL. No dialog step is queued, so a question here would show up
    // in the list of unanswered dialogs.
    sheet->SendMessage(WM_CLOSE);
    UiTestProcessEvents();
    EXPECT_TRUE(UiTestUnansweredDialogs().empty());
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0], Post(WM_UPDATER_CONTROL, CTRL_FINISH, 0));
}

TEST_F(ModeFullTest, CancelAsksAndOnlyYesStops)
{
    auto sheet = Make(TASK_DOWNLOAD);
    CString question;
    // Queued before ConfirmStop, which runs the dialog and returns after it closes. The text is
    // read inside the step because the dialog's controls exist only while it is open.
    UiTestPushDialogStep([&](CDialog& d) {
        d.GetDlgItem(IDC_MSG_TEXT)->GetWindowText(question);
        d.SendMessage(WM_CLOSE);   // the close button backs out
    });
    sheet->ConfirmStop();
    EXPECT_TRUE(posts.empty());
    // Shows that the step ran. Without this, empty posts could also mean that no dialog had been
    // opened.
    EXPECT_FALSE(question.IsEmpty());
    UiTestPushDialogStep([&](CDialog& d) { UiTestClickButton(&d, IDC_MSG_BUTTON1); });
    sheet->ConfirmStop();
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0], Post(WM_UPDATER_CONTROL, CTRL_CANCEL, 0));
}

TEST_F(ModeFullTest, NoNewVersionShowsNoDialogAndOffersFinish)
{
    auto sheet = Make(TASK_CHECKVERSION);
    // This code travels the error road but is an ordinary end of the run: the outcome goes on the
    // check page, Finish closes the wizard and Cancel is greyed as there is nothing left to stop.
    sheet->OnUpdaterError(UPDATE_ERROR_NONEWVERSION, 0, {});
    EXPECT_TRUE(UiTestUnansweredDialogs().empty());
    EXPECT_TRUE(posts.empty());
    EXPECT_TRUE(Visible(*sheet, ID_WIZFINISH));
    EXPECT_TRUE(Enabled(*sheet, ID_WIZFINISH));
    EXPECT_FALSE(Enabled(*sheet, IDCANCEL));
    CString status, finish;
    sheet->m_check.GetDlgItem(IDC_STATUS)->GetWindowText(status);
    sheet->GetDlgItem(ID_WIZFINISH)->GetWindowText(finish);
    EXPECT_EQ(FromWin(status), UiString(IDS_STATUS_NONEWVERSION));
    EXPECT_EQ(FromWin(finish), UiString(IDS_FULL_FINISH_TITLE));
}

TEST_F(ModeFullTest, ErrorsShowTheirDetailsThenRollBackOrEnd)
{
    auto sheet = Make(TASK_DOWNLOAD);
    CString text, details, more1, more2;
    bool detailsShown = false;
    // The second button is a toggle: the first click unfolds the details and turns its text to "<<
    // ", the second folds them and puts " >>" after it. The visibility is read between the two
    // clicks, and the last click closes the dialog so that OnUpdaterError can return.
    UiTestPushDialogStep([&](CDialog& d) {
        d.GetDlgItem(IDC_MSG_TEXT)->GetWindowText(text);
        UiTestClickButton(&d, IDC_MSG_BUTTON2);
        detailsShown = d.GetDlgItem(IDC_MSG_DETAILS)->IsWindowVisible() != FALSE;
        d.GetDlgItem(IDC_MSG_BUTTON2)->GetWindowText(more1);
        UiTestClickButton(&d, IDC_MSG_BUTTON2);
        d.GetDlgItem(IDC_MSG_BUTTON2)->GetWindowText(more2);
        UiTestClickButton(&d, IDC_MSG_BUTTON1);
    });
    // The amount is taken from the text, as the number passed is 0. 5000000 / 1048576 is about
    // 4.77 and is shown as a whole 4: the checks below want a "4" and refuse "4.7".
    sheet->OnUpdaterError(UPDATE_ERROR_NODISKSPACE, 0, u"5000000");
    EXPECT_TRUE(detailsShown);
    EXPECT_EQ(FromWin(more1), u"<< " + UiString(IDS_ERROR_MORE));
    EXPECT_EQ(FromWin(more2), UiString(IDS_ERROR_MORE) + u" >>");
    EXPECT_NE(std::string(text).find('4'), std::string::npos) << text;
    EXPECT_EQ(std::string(text).find("4.7"), std::string::npos) << text;
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0], Post(WM_UPDATER_CONTROL, CTRL_STARTTASK, TASK_ROLLBACK));
    posts.clear();
    // Starts as true so that a step that never ran would fail the check below.
    bool moreEnabled = true;
    UiTestPushDialogStep([&](CDialog& d) {
        moreEnabled = d.GetDlgItem(IDC_MSG_BUTTON2)->IsWindowEnabled() != FALSE;
        UiTestClickButton(&d, IDC_MSG_BUTTON1);
    });
    sheet->OnUpdaterError(UPDATE_ERROR_UNKNOWN, 0, {});   // no details: More disabled
    EXPECT_FALSE(moreEnabled);
    posts.clear();
    UiTestPushDialogStep([&](CDialog& d) { UiTestClickButton(&d, IDC_MSG_BUTTON1); });
    // A server error ends the run with CTRL_FINISH, whereas the lack of disk space above started
    // the rollback task.
    sheet->OnUpdaterError(UPDATE_ERROR_SERVER, 0, {});
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0], Post(WM_UPDATER_CONTROL, CTRL_FINISH, 0));
    // No key built in: its own texts (not a damaged file), details that say where a key comes
    // from, and the run ends without a rollback.
    posts.clear();
    CString caption, noKeyText, noKeyDetails;
    // The details are read without unfolding them: a hidden control still gives its text.
    UiTestPushDialogStep([&](CDialog& d) {
        d.GetWindowText(caption);
        d.GetDlgItem(IDC_MSG_TEXT)->GetWindowText(noKeyText);
        d.GetDlgItem(IDC_MSG_DETAILS)->GetWindowText(noKeyDetails);
        UiTestClickButton(&d, IDC_MSG_BUTTON1);
    });
    sheet->OnUpdaterError(UPDATE_ERROR_NOKEY, 0, {});
    EXPECT_EQ(FromWin(caption), UiString(IDS_ERROR_NOKEY_TITLE));
    // Looks for English words, which holds because this test loads no language and the built-in
    // texts are in use.
    EXPECT_NE(FromWin(noKeyText).find(u"no update key"), std::u16string::npos) << noKeyText;
    EXPECT_EQ(FromWin(noKeyDetails), UiString(IDS_ERROR_NOKEY_MORE));
    EXPECT_NE(std::string(noKeyDetails).find("MIVO_UPDATER_KEYS"), std::string::npos);
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0], Post(WM_UPDATER_CONTROL, CTRL_FINISH, 0));
}

// Every error's message and details, French as shipped and the built-in English, shown whole:
// each text box is as tall as its label needs at its width (the label wraps as the toolkit
// does, " ;" and " :" included), and the window holds every box.
TEST_F(ModeFullTest, EveryErrorsTextAndDetailsAreShownWhole)
{
    // The empty name stands for the built-in texts: nothing is loaded in that pass.
    for (const char* language : {"french", ""}) {
        // Declared outside the if and before the sheet, so the language lasts for the whole pass
        // and is released after the sheet, before the English pass begins.
        std::unique_ptr<updater_test::ShippedLanguage> shipped;
        if (*language) {
            shipped = std::make_unique<updater_test::ShippedLanguage>(language);
            ASSERT_TRUE(shipped->loaded);
        }
        auto sheet = Make(TASK_INSTALL);
        // Relies on the error codes being consecutive from UNKNOWN to NOKEY. A code added after
        // NOKEY is not covered until this bound is moved.
        for (long code = UPDATE_ERROR_UNKNOWN; code <= UPDATE_ERROR_NOKEY; ++code) {
            // This code opens no dialog, so the step queued for it would stay behind and answer
            // the next error's dialog.
            if (code == UPDATE_ERROR_NONEWVERSION)
                continue;
            // Filled inside the step and judged after the call, where the language and the code
            // can be named in the failure.
            std::vector<std::string> cut;
            UiTestPushDialogStep([&](CDialog& d) {
                // The button is greyed when an error has no details, and then there is nothing to
                // unfold.
                if (d.GetDlgItem(IDC_MSG_BUTTON2)->IsWindowEnabled())
                    UiTestClickButton(&d, IDC_MSG_BUTTON2);
                UiTestProcessEvents();
                CRect client;
                d.GetClientRect(&client);
                for (int id : {IDC_MSG_TEXT, IDC_MSG_DETAILS}) {
                    CWnd* box = d.GetDlgItem(id);
                    // The cast gives null for a control that is not drawn by a label. The null
                    // test comes first in the condition below, before the label's text is read.
                    auto* label = qobject_cast<QLabel*>(WidgetOf(box));
                    if (!label || !box->IsWindowVisible() || label->text().isEmpty())
                        continue;
                    CRect r;
                    // GetWindowRect answers in screen coordinates, so the box is brought into the
                    // dialog's own before its bottom is compared with the client area.
                    box->GetWindowRect(&r);
                    d.ScreenToClient(&r);
                    // A label 300 wide and 40 high whose wrapped text needs 60 is cut, and so is a
                    // box that ends below the client area. A box that ends exactly on its edge
                    // still counts as whole.
                    if (label->heightForWidth(label->width()) > label->height() || r.bottom > client.bottom)
                        cut.push_back(label->text().toStdString());
                }
                UiTestClickButton(&d, IDC_MSG_BUTTON1);
            });
            // The text is an amount for the disk space error and a file path with a placeholder
            // for the others, so messages that insert it are measured with something in them.
            sheet->OnUpdaterError(code, 5000000, code == UPDATE_ERROR_NODISKSPACE ? u"5000000" : u"%app%tool.bin");
            EXPECT_TRUE(cut.empty()) << language << " error " << code << ": " << (cut.empty() ? "" : cut[0]);
        }
    }
}

TEST_F(ModeFullTest, QuestionsAnswerYesOnlyForYes)
{
    auto sheet = Make(TASK_INSTALL);
    // Escape, the close button, No: the file stays (answer 1); Yes deletes (answer 0).
    const std::vector<std::function<void(CDialog&)>> ends = {
        [](CDialog& d) { UiTestPressKey(&d, VK_ESCAPE); },
        [](CDialog& d) { d.SendMessage(WM_CLOSE); },
        [](CDialog& d) { UiTestClickButton(&d, IDC_MSG_BUTTON2); },
        [](CDialog& d) { UiTestClickButton(&d, IDC_MSG_BUTTON1); },
    };
    // One question per way of ending, in the order of the expected answers below. Comparing the
    // whole list also proves that a question posts exactly one answer.
    for (const auto& end : ends) {
        UiTestPushDialogStep(end);
        sheet->OnUpdaterQuestion(QUESTION_DELETEFILE, u"%app%readme.txt");
    }
    const std::vector<Post> expected = {{WM_UPDATER_ANSWER, QUESTION_DELETEFILE, 1},
                                        {WM_UPDATER_ANSWER, QUESTION_DELETEFILE, 1},
                                        {WM_UPDATER_ANSWER, QUESTION_DELETEFILE, 1},
                                        {WM_UPDATER_ANSWER, QUESTION_DELETEFILE, 0}};
    EXPECT_EQ(posts, expected);
    EXPECT_TRUE(UiTestUnansweredDialogs().empty());
}

TEST_F(ModeFullTest, FileProgressKeepsTheLabelOfTheSameItem)
{
    auto sheet = Make(TASK_DOWNLOAD);
    sheet->Send(UpdaterReport{WM_UPDATER_FILEPROGRESS, 10, 0, u"tool", {}});
    CString label1, percent;
    sheet->m_download.GetDlgItem(IDC_ITEMLABEL)->GetWindowText(label1);
    // The same item name with a new value: the percentage replaces the former one, so 10 then 55
    // shows "55%" and not 65.
    sheet->Send(UpdaterReport{WM_UPDATER_FILEPROGRESS, 55, 0, u"tool", {}});
    sheet->m_download.GetDlgItem(IDC_ITEMPERCENT)->GetWindowText(percent);
    EXPECT_EQ(std::string(percent), "55%");
    // The static cast is unchecked: it holds as long as the page creates this control as a
    // CProgressCtrl.
    EXPECT_EQ(static_cast<CProgressCtrl*>(sheet->m_download.GetDlgItem(IDC_ITEMPROGRESS))->GetPos(), 55);
    EXPECT_EQ(FromWin(label1), FillText(UiString(IDS_FULL_FILEPROGRESS), {u"tool"}));
}

// The sections' tree: a child checked checks its ancestors, a parent unchecked unchecks every
// descendant (fixed ones too), a fixed box turned over by the mouse goes back.
TEST_F(ModeFullTest, SectionTreeKeepsItsChecksConsistent)
{
    CWnd parent;
    ASSERT_TRUE(parent.Create(nullptr, "", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 300, 300), nullptr, 0));
    // Declared after its parent window, so it is destroyed before it.
    CTreeUpdater tree;
    ASSERT_TRUE(tree.Create(WS_CHILD | WS_VISIBLE | TVS_CHECKBOXES | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT,
                            CRect(0, 0, 280, 280), &parent, 1033));
    // The two flags are the first check state and whether the user may change it. Suite and
    // Postprocesseurs start unchecked here and become checked just because Noyau is added checked
    // beneath them.
    HTREEITEM top = tree.AddSection("Suite", false, true, TVI_ROOT);
    HTREEITEM mid = tree.AddSection("Postprocesseurs", false, true, top);
    HTREEITEM fixed = tree.AddSection("Noyau", true, false, mid);   // checked: its ancestors too
    HTREEITEM leaf = tree.AddSection("Aide", false, true, mid);
    EXPECT_TRUE(tree.GetCheck(top) && tree.GetCheck(mid) && tree.GetCheck(fixed));
    EXPECT_FALSE(tree.GetCheck(leaf));
    // Set from code, the change reaches Noyau as well: being fixed stops the user's click, not the
    // cascade from its parent.
    tree.SetItemChecked(top, false);
    for (HTREEITEM i : {top, mid, fixed, leaf})
        EXPECT_FALSE(tree.GetCheck(i));
    // Checking goes upwards only: Aide brings back its two ancestors, while its neighbour Noyau
    // stays unchecked, which the click test below starts from.
    tree.SetItemChecked(leaf, true);
    EXPECT_TRUE(tree.GetCheck(top) && tree.GetCheck(mid) && tree.GetCheck(leaf));
    EXPECT_FALSE(tree.GetCheck(fixed));
    // The tree has to be unfolded before the rectangles are asked for, since an item inside a
    // folded parent has no place on screen.
    tree.SetAlwaysExpanded(true);
    UiTestProcessEvents();
    UiTestSaveWindowImage(&parent, UiTestDocImagePath(std::string(MIVO_SOURCE_DIR) + "/docs/images",
                                                      "updater-section-tree.png").c_str());
    // A click on the fixed item's box: it goes back.
    CRect r;
    // TRUE asks for the rectangle of the text alone. The check box lies just left of it, so with
    // the text at left 60, top 40 and bottom 56 the click goes to (52, 48).
    ASSERT_TRUE(tree.GetItemRect(fixed, &r, TRUE));
    UiTestMouseClick(&tree, WM_LBUTTONDOWN, CPoint(r.left - 8, (r.top + r.bottom) / 2));
    UiTestProcessEvents();
    EXPECT_FALSE(tree.GetCheck(fixed));
    // A click on the leaf's box unchecks it alone.
    ASSERT_TRUE(tree.GetItemRect(leaf, &r, TRUE));
    UiTestMouseClick(&tree, WM_LBUTTONDOWN, CPoint(r.left - 8, (r.top + r.bottom) / 2));
    UiTestProcessEvents();
    EXPECT_FALSE(tree.GetCheck(leaf));
    // Unchecking a child does not climb: Postprocesseurs stays checked though neither of its
    // children is now.
    EXPECT_TRUE(tree.GetCheck(mid));
    // Always expanded: the left arrow does not fold the top item.
    tree.SelectItem(top);
    tree.SetFocus();
    UiTestPressKey(&tree, VK_LEFT);
    UiTestProcessEvents();
    // The call returns state bits, so the expanded bit is masked out before it is tested.
    EXPECT_TRUE(tree.GetItemState(top, TVIS_EXPANDED) & TVIS_EXPANDED);
}

}  // namespace

namespace {
// The pictures of the documentation: the dialogs folded and unfolded, the warning, and the
// pages a headless sheet shows (the road test photographs the real program's).
TEST_F(ModeFullTest, PicturesOfTheDialogsAndPages)
{
    // Loaded before the sheets are made, so that they and their dialogs are built with the French
    // texts.
    const updater_test::ShippedLanguage french;
    ASSERT_TRUE(french.loaded);
    const std::string docs = std::string(MIVO_SOURCE_DIR) + "/docs/images";
    // The installation runs too briefly for the road test's camera: its page here.
    {
        // The block ends this sheet's life before the next one is made.
        auto install = Make(TASK_INSTALL);
        install->Send(UpdaterReport{WM_UPDATER_FILEPROGRESS, 40, 0, u"tool", {}});
        install->Send(UpdaterReport{WM_UPDATER_TOTALPROGRESS, 65, 0, {}, {}});
        UiTestProcessEvents();
        EXPECT_TRUE(UiTestSaveWindowImage(install.get(), UiTestDocImagePath(docs, "updater-full-install.png").c_str()));
    }
    auto sheet = Make(TASK_LICENSE);
    UiTestPushDialogStep([&](CDialog& d) {
        UiTestProcessEvents();
        EXPECT_TRUE(UiTestSaveWindowImage(&d, UiTestDocImagePath(docs, "updater-error-folded.png").c_str()));
        CString heading;
        d.GetDlgItem(IDC_MSG_HEADING)->GetWindowText(heading);
        EXPECT_EQ(FromWin(heading), UiString(IDS_ERROR_TITLE));
        EXPECT_TRUE(d.GetDlgItem(IDC_MSG_HEADING)->IsWindowVisible());
        CRect hr;
        d.GetDlgItem(IDC_MSG_HEADING)->GetWindowRect(&hr);
        // A height above 10 shows that the layout gave the heading real room. A control squeezed
        // flat would still pass the visibility check above.
        EXPECT_GT(hr.Height(), 10) << hr.left << " " << hr.top << " " << hr.Width();
        UiTestClickButton(&d, IDC_MSG_BUTTON2);
        UiTestProcessEvents();
        EXPECT_TRUE(UiTestSaveWindowImage(&d, UiTestDocImagePath(docs, "updater-error-unfolded.png").c_str()));
        UiTestClickButton(&d, IDC_MSG_BUTTON1);
    });
    sheet->OnUpdaterError(UPDATE_ERROR_NOCONNECTION, 0, {});
    UiTestPushDialogStep([&](CDialog& d) {
        UiTestProcessEvents();
        EXPECT_TRUE(UiTestSaveWindowImage(&d, UiTestDocImagePath(docs, "updater-confirmation.png").c_str()));
        UiTestClickButton(&d, IDC_MSG_BUTTON2);
    });
    sheet->OnUpdaterQuestion(QUESTION_DELETEFILE, u"%app%readme.txt");
    UiTestPushDialogStep([&](CDialog& d) {
        UiTestProcessEvents();
        EXPECT_TRUE(UiTestSaveWindowImage(&d, UiTestDocImagePath(docs, "updater-warning.png").c_str()));
        UiTestPressKey(&d, VK_ESCAPE);   // Escape closes it as OK does
    });
    sheet->OnUpdaterWarning(WARNING_REGISTERFILE, u"/opt/mivo/lib/libpost.so");
    ASSERT_FALSE(posts.empty());
    // The error and the question before have posted their own messages, so the last one is looked
    // at. The warning has no answer to give and is just acknowledged with WM_UPDATER_CONTINUE.
    EXPECT_EQ(posts.back(), Post(WM_UPDATER_CONTINUE, 0, 0));
}
}  // namespace

#include "SectionsFile.h"
#include "UpdateFile.h"
#include "UpdateFileTestUtil.h"

namespace {
// Builds on the shared updater fixture, whose helpers parse a description into CUpdateFile and
// read the log. CUpdateFile and CSectionsFile are single instances, so a test has to set them up
// before it makes the sheet that reads them.
class ModeFullSectionsTest : public updater_test::UpdaterFixture {
protected:
    void SetUp() override
    {
        updater_test::UpdaterFixture::SetUp();
        // A skip in the base SetUp just returns from that function, so it has to be asked for here
        // before the rest is prepared.
        if (IsSkipped())
            return;
        AfxInitUi(0, nullptr);
        UiTestReset();
    }
    CUpdateProcess process{[](int) { return std::shared_ptr<CUpdaterTaskThread>(); }};
    std::vector<Post> posts;
};

// The offered sections newer than the installed ones, top level only; two sections of one
// title both take a change; a fixed one keeps its box and is still written back.
TEST_F(ModeFullSectionsTest, TheTreeListsNewerTopSectionsAndNextStoresTheChecks)
{
    ASSERT_TRUE(ParseText(updater_test::Description(
        "<SECTIONS><SECTION name=\"core\" version=\"2.0\" title=\"Noyau\" enabled=\"false\"/>"
        "<SECTION name=\"same\" version=\"1.5\" title=\"Identique\"/>"
        "<SECTION name=\"post\" version=\"2.0\" title=\"Post\">"
        "<SECTION name=\"child\" version=\"2.0\" title=\"Enfant\"/></SECTION>"
        "<SECTION name=\"post2\" version=\"2.1\" title=\"Post\"/></SECTIONS>")));
    // The installed version equals the offered 1.5, so "Identique" is not newer and must be
    // missing from the tree.
    CSectionsFile::Instance().SetSectionVersion(u"same", u"1.5");
    const CUpdateFile& file = CUpdateFile::Instance();
    // The count takes in nested sections: core, same, post, child and post2 make five, of which
    // the tree will list three.
    ASSERT_EQ(file.GetSectionCount(), 5);
    const updater_test::ShippedLanguage french;   // for the picture
    auto sheet = std::make_unique<CModeFullSheet>(process, TASK_SELECTUPDATE);
    sheet->SetPoster([this](unsigned m, long w, long l) { posts.emplace_back(m, w, l); });
    ASSERT_TRUE(sheet->Create(nullptr, WS_POPUP | WS_CAPTION | WS_VISIBLE));
    UiTestProcessEvents();
    EXPECT_TRUE(posts.empty());   // something to choose: the page waits
    CTreeUpdater& tree = sheet->m_select.m_tree;
    CRect tr;
    tree.GetWindowRect(&tr);
    EXPECT_TRUE(tree.IsWindowVisible());
    EXPECT_GT(tr.Width(), 100) << tr.left << "," << tr.top << " " << tr.Height();
    std::vector<std::string> titles;
    for (HTREEITEM i = tree.GetRootItem(); i; i = tree.GetNextSiblingItem(i)) {
        titles.push_back(std::string(tree.GetItemText(i)));
        // The nested "Enfant" is newer as well, yet it must not appear under its parent.
        EXPECT_EQ(tree.GetChildItem(i), nullptr);
    }
    EXPECT_EQ(titles, (std::vector<std::string>{"Noyau", "Post", "Post"}));
    HTREEITEM core = tree.GetRootItem();
    HTREEITEM post = tree.GetNextSiblingItem(core);
    EXPECT_FALSE(tree.IsChangeable(core));
    // Unchecks the first of the two "Post" items and leaves the second checked.
    tree.SetItemChecked(post, false);
    ASSERT_TRUE(UiTestClickButton(sheet.get(), ID_WIZNEXT));
    // Items are matched to sections by title, in tree order. The first "Post" writes false into
    // post and post2, then the second writes true into both, so both end up checked. The fixed
    // core keeps its check.
    for (int i = 0; i < file.GetSectionCount(); ++i) {
        const CSectionData& s = *file.GetSection(i);
        // The later "Post" item (checked) is stored last into both sections of that title.
        if (s.name == u"core" || s.name == u"post" || s.name == u"post2")
            EXPECT_TRUE(s.checked) << std::string(s.name.begin(), s.name.end());
    }
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0], Post(WM_UPDATER_TASKCOMPLETE, TASK_SELECTUPDATE, 0));
    UiTestSaveWindowImage(sheet.get(), UiTestDocImagePath(std::string(MIVO_SOURCE_DIR) + "/docs/images",
                                                          "updater-full-select-sections.png").c_str());
}
}  // namespace

namespace {
// The same steps as Make above, for the tests on the other fixture. posts is captured by
// reference, so it must outlive the sheet: the fixture's member does, as the tests keep the sheet
// in a local.
std::unique_ptr<CModeFullSheet> MakeSheet(CUpdateProcess& process, int task, std::vector<Post>& posts)
{
    auto sheet = std::make_unique<CModeFullSheet>(process, task);
    sheet->SetPoster([&posts](unsigned m, long w, long l) { posts.emplace_back(m, w, l); });
    EXPECT_TRUE(sheet->Create(nullptr, WS_POPUP | WS_CAPTION | WS_VISIBLE));
    UiTestProcessEvents();
    return sheet;
}

CString TextOf(CWnd* parent, UINT id)
{
    CString t;
    parent->GetDlgItem(static_cast<int>(id))->GetWindowText(t);
    return t;
}

// The message's count-down on Next: 3, 2, 1, then its plain text, enabled. The message's
// address is not https: no page is shown (the page itself is shown under an X server, in
// ModeFullMessage_test.cpp), the count-down runs all the same.
TEST_F(ModeFullSectionsTest, TheMessagePageCountsDownOnNext)
{
    ASSERT_TRUE(ParseText(updater_test::Description(
        "<HTMLMESSAGE><URL>http://x.example/m.html</URL><TIME>3</TIME></HTMLMESSAGE>")));
    auto sheet = MakeSheet(process, TASK_HTMLMESSAGE, posts);
    // A null handle means that the browser control was never created for the refused address.
    EXPECT_EQ(sheet->m_html.m_browser.m_hWnd, nullptr);
    EXPECT_TRUE(LogContains("HTML MESSAGE: refused http://x.example/m.html"));
    OpenLog();
    const std::string next(ToWin(UiString(IDS_GENERAL_NEXT)));
    // The first text is taken before a tick, so the list starts at "(3)".
    std::vector<std::string> shown = {std::string(TextOf(sheet.get(), ID_WIZNEXT))};
    EXPECT_FALSE(sheet->GetDlgItem(ID_WIZNEXT)->IsWindowEnabled());
    for (int i = 0; i < 3; ++i) {
        // The timer handler is called directly, which makes the three ticks independent of real
        // time. The third removes the number and enables Next.
        sheet->m_html.OnTimer(1);
        UiTestProcessEvents();
        shown.push_back(std::string(TextOf(sheet.get(), ID_WIZNEXT)));
    }
    EXPECT_EQ(shown, (std::vector<std::string>{next + " (3)", next + " (2)", next + " (1)", next}));
    EXPECT_TRUE(sheet->GetDlgItem(ID_WIZNEXT)->IsWindowEnabled());
}

// Two features: labels 1051 and 1052 and the title shown, 1053 to 1055 hidden; the sentence
// of the offered version.
TEST_F(ModeFullSectionsTest, TheCheckPageShowsTheVersionAndItsFeatures)
{
    // The description writes the date day first, while the text function tested above takes it
    // year first. Parsing turns the pairs around, 15 09 10 into 10 09 15, and the sentence then
    // shows 15/09/10.
    ASSERT_TRUE(ParseText(updater_test::Description(
        "<FEATURES><FEATURE><TEXT>Un</TEXT><LINK>https://x.example/1</LINK></FEATURE>"
        "<FEATURE><TEXT>Deux</TEXT><LINK>https://x.example/2</LINK></FEATURE></FEATURES>", "3.1.150910")));
    auto sheet = MakeSheet(process, TASK_CHECKVERSION, posts);
    sheet->OnTaskComplete(TASK_CHECKVERSION);
    CWnd* page = &sheet->m_check;
    EXPECT_EQ(std::string(TextOf(page, IDC_STATUS)), "Nouvelle version disponible : 3.1 du 15/09/10");
    EXPECT_TRUE(page->GetDlgItem(IDC_FEATURESTITLE)->IsWindowVisible());
    // The label ids follow one another from IDC_FEATURE1. With two features, i = 0 and 1 must be
    // visible and 2 to 4 hidden.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(page->GetDlgItem(IDC_FEATURE1 + i)->IsWindowVisible() != FALSE, i < 2) << i;
    // The window text holds the » sign as the single byte 0xBB, not as UTF-8. The blank after it
    // also ends the hex escape.
    EXPECT_EQ(std::string(TextOf(page, IDC_FEATURE1 + 1)), "  \xBB Deux");
    EXPECT_TRUE(sheet->GetDlgItem(ID_WIZNEXT)->IsWindowEnabled());
}

// A forced update: Cancel disabled on every page, Close only while Finish shows, and it asks
// nothing.
TEST_F(ModeFullSectionsTest, AForcedUpdateCannotBeStopped)
{
    ASSERT_TRUE(ParseText("<UPDATEINFO><GENERAL><VERSION>1.0.010101</VERSION><FORCEUPDATE>true</FORCEUPDATE>"
                          "</GENERAL></UPDATEINFO>"));
    ASSERT_TRUE(CUpdateFile::Instance().IsForceUpdate());
    auto sheet = MakeSheet(process, TASK_INIT, posts);
    for (int task : {TASK_CHECKVERSION, TASK_DOWNLOAD}) {
        sheet->OnTaskStarted(task);
        EXPECT_FALSE(sheet->GetDlgItem(IDCANCEL)->IsWindowEnabled()) << task;
        EXPECT_FALSE(sheet->IsCloseEnabled()) << task;
    }
    // Sent while closing is disabled: it must neither ask nor post. The checks at the end cover
    // this close and the later one together.
    sheet->SendMessage(WM_CLOSE);
    sheet->OnTaskComplete(TASK_DOWNLOAD);
    sheet->OnTaskStarted(TASK_INSTALL);
    EXPECT_TRUE(sheet->IsCloseEnabled());   // Finish shows
    // Closing is allowed here but the installation has not been reported complete, so even this
    // posts nothing.
    sheet->SendMessage(WM_CLOSE);
    UiTestProcessEvents();
    EXPECT_TRUE(UiTestUnansweredDialogs().empty());
    EXPECT_TRUE(posts.empty());
}
}  // namespace

namespace {
// The maker's pictures are taken only at their exact sizes: the side picture 164 x 314, the
// header 435 x 58; any other size or a missing file gives the built-in one.
TEST(ModeFullPictures, OnlyTheExactSizesAreTaken)
{
    AfxInitUi(0, nullptr);
    updater_test::ScratchDir dir;
    // w and h are the size asked of the loader, not the file's own: the last case offers a 436 x
    // 58 file where 435 x 58 is wanted. One pixel too many, in width or in height, is enough for a
    // refusal.
    const struct { const char* size; int w, h; bool taken; } cases[] = {
        {"164x314", 164, 314, true}, {"164x315", 164, 314, false}, {"435x58", 435, 58, true},
        {"436x58", 435, 58, false},
    };
    for (const auto& c : cases) {
        const std::string path = dir / (std::string(c.size) + ".png");
        // The pictures are drawn by the convert command, which therefore has to be installed where
        // the tests run.
        ASSERT_EQ(std::system(("convert -size " + std::string(c.size) + " xc:red " + path).c_str()), 0);
        CBitmap bitmap;
        EXPECT_EQ(LoadExactBitmap(Utf8ToUtf16(path), c.w, c.h, bitmap), c.taken) << c.size;
    }
    CBitmap missing;
    EXPECT_FALSE(LoadExactBitmap(Utf8ToUtf16(dir / "none.png"), 164, 314, missing));
    CBitmap builtIn;
    // The built-in picture must itself have the size demanded of a maker's side picture, since it
    // takes the same place on the page.
    MakeBuiltInSideLogo(builtIn);
    BITMAP bm{};
    ASSERT_TRUE(builtIn.GetBitmap(&bm));
    EXPECT_EQ(bm.bmWidth, 164);
    EXPECT_EQ(bm.bmHeight, 314);
}
}  // namespace
