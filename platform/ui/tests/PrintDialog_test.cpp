// The print dialog: its flags, its hook and the choices it hands back.
#include <gtest/gtest.h>

#include "ui/Controls.h"
#include "ui/PrintDialog.h"
#include "ui/UiTest.h"

namespace {

// Scripted steps act as the user inside DoModal, and the tests then read the choices back from the
// dialog object. Each step must be queued before the DoModal it serves. The hook only counts its
// WM_INITDIALOG calls in this global, which the first test sets to zero before running the dialog.
int g_HookCalls = 0;
UINT_PTR RecordingHook(HWND, UINT message, WPARAM, LPARAM)
{
    if (message == WM_INITDIALOG)
        ++g_HookCalls;
    // Zero leaves the message to the dialog's own handling.
    return 0;
}

}  // namespace

TEST(PrintDialog, FlagsHookAndChoices)
{
    UiTestReset();
    CPrintDialog dlg;
    // Or-ing keeps the flags the constructor has set.
    dlg.m_pd.Flags |= PD_NOPAGENUMS | PD_NOSELECTION | PD_ENABLEPRINTHOOK;
    dlg.m_pd.lpfnPrintHook = &RecordingHook;
    g_HookCalls = 0;
    UiTestPushDialogStep([&](CDialog& d) {
        // The hook has already run, once, by the time the first step sees the dialog.
        EXPECT_EQ(g_HookCalls, 1);
        EXPECT_FALSE(d.GetDlgItem(CPrintDialog::IDC_PD_PAGES)->IsWindowEnabled());
        EXPECT_FALSE(d.GetDlgItem(CPrintDialog::IDC_PD_FROM)->IsWindowEnabled());
        EXPECT_FALSE(d.GetDlgItem(CPrintDialog::IDC_PD_SELECTION)->IsWindowEnabled());
        EXPECT_FALSE(d.GetDlgItem(CPrintDialog::IDC_PD_HELP)->IsWindowVisible());
        EXPECT_TRUE(d.IsDlgButtonChecked(CPrintDialog::IDC_PD_ALL));
        d.SetDlgItemText(CPrintDialog::IDC_PD_COPIES, "3");
        UiTestClickButton(&d, IDOK);
    });
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.GetCopies(), 3);
    EXPECT_FALSE(dlg.PrintRange());
    // Pages chosen, with help shown.
    CPrintDialog pages(FALSE, PD_SHOWHELP);
    UiTestPushDialogStep([&](CDialog& d) {
        EXPECT_TRUE(d.GetDlgItem(CPrintDialog::IDC_PD_HELP)->IsWindowVisible());
        // Checks the third argument's button and clears the others in the range, so "all" goes
        // off.
        d.CheckRadioButton(CPrintDialog::IDC_PD_ALL, CPrintDialog::IDC_PD_PAGES, CPrintDialog::IDC_PD_PAGES);
        d.SetDlgItemText(CPrintDialog::IDC_PD_FROM, "2");
        d.SetDlgItemText(CPrintDialog::IDC_PD_TO, "4");
        UiTestClickButton(&d, IDOK);
    });
    ASSERT_EQ(pages.DoModal(), IDOK);
    EXPECT_TRUE(pages.PrintRange());
    EXPECT_EQ(pages.m_pd.nFromPage, 2);
    EXPECT_EQ(pages.m_pd.nToPage, 4);
}

// Print to file: the PDF's name typed beside the box; ticked without a name the dialog stays
// with a message; unticked no file.
TEST(PrintDialog, PrintToAPdfFileNamedInTheDialog)
{
    UiTestReset();
    CPrintDialog dlg;
    // Answers the message box that the refused OK brings up inside the step below.
    UiTestPushMessageBoxAnswer(IDOK);
    UiTestPushDialogStep([&](CDialog& d) {
        UiTestClickButton(&d, CPrintDialog::IDC_PD_TOFILE);
        UiTestClickButton(&d, IDOK);   // no name yet: refused
        EXPECT_TRUE(d.IsWindowVisible());
        UiTestTypeText(&d, CPrintDialog::IDC_PD_FILENAME, " /tmp/out.pdf ");
        UiTestClickButton(&d, IDOK);
    });
    ASSERT_EQ(dlg.DoModal(), IDOK);
    ASSERT_EQ(UiTestMessageBoxTexts().size(), 1u);
    // The blanks typed around the name are trimmed.
    EXPECT_EQ(dlg.GetPrintFileName(), CString("/tmp/out.pdf"));
    CPrintDialog plain;
    UiTestPushDialogStep([&](CDialog& d) {
        // The name is typed but the box is not ticked, so the name must not be returned.
        UiTestTypeText(&d, CPrintDialog::IDC_PD_FILENAME, "/tmp/out.pdf");
        UiTestClickButton(&d, IDOK);
    });
    ASSERT_EQ(plain.DoModal(), IDOK);
    EXPECT_TRUE(plain.GetPrintFileName().IsEmpty());
}
