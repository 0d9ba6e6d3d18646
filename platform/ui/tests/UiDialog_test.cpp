// Dialogs: the modal loop, hiding for a pick, data exchange, copies without windows.
#include "ui/Controls.h"
#include "ui/Dialog.h"
#include "ui/UiTest.h"
#include "ui/WinApp.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

namespace {

// A sample dialog is run through scripted steps, and its members are checked afterwards.
// CRecordDlg keeps its values as members: BuildTemplate lays out the controls, OnInitDialog fills
// the lists, and DoDataExchange copies the members to the controls and back again on OK. Steps
// queued with UiTestPushDialogStep run in order inside the modal loop, so they are pushed before
// DoModal. For a pick the dialog hides without ending, and CPickView passes its click to Picked,
// which shows it again.
enum { IDC_NAME = 1001, IDC_COUNT = 1002, IDC_RATIO = 1003, IDC_CHECK = 1004, IDC_R0 = 1005, IDC_R1 = 1006,
       IDC_R2 = 1007, IDC_G0 = 1008, IDC_G1 = 1009, IDC_COMBO = 1010, IDC_LIST = 1011, IDC_PICK = 1012 };

// A parameter record that is also its dialog.
class CRecordDlg : public CDialog
{
public:
    CRecordDlg() : CDialog(500) {}
    CString m_name = "Poche";
    int m_count = 3;
    double m_ratio = 0.5;
    int m_check = 1;
    // Index of the checked button within its group: 2 is the third, IDC_R2.
    int m_radio = 2;
    int m_group2 = 0;
    int m_comboIndex = 1;
    // The list is exchanged by its text, the combo box above by its index.
    CString m_listText = "b";
    int m_pickedX = -1;
    CWnd* m_view = nullptr;

    void BuildTemplate(CDialogTemplate& t) override
    {
        t.Caption("Enregistrement");
        t.Row().Static(0xFFFF, "Nom").Edit(IDC_NAME).Grow();
        t.Row().Edit(IDC_COUNT).Edit(IDC_RATIO);
        t.Row().Check(IDC_CHECK, "Actif");
        // The true starts a new group. IDC_R0 to IDC_R2 exclude each other and leave IDC_G0 and
        // IDC_G1 alone; DDX_Radio is given the first button of each group.
        t.Row().Radio(IDC_R0, "A", true).Radio(IDC_R1, "B", false).Radio(IDC_R2, "C", false);
        t.Row().Radio(IDC_G0, "X", true).Radio(IDC_G1, "Y", false);
        t.Row().Combo(IDC_COMBO, CBS_DROPDOWNLIST | WS_TABSTOP).List(IDC_LIST);
        t.Row().Button(IDC_PICK, "Pointer").Stretch().DefButton(IDOK, "OK").Button(IDCANCEL, "Annuler");
    }
    BOOL OnInitDialog() override
    {
        auto* combo = static_cast<CComboBox*>(GetDlgItem(IDC_COMBO));
        for (const char* s : {"un", "deux", "trois"})
            combo->AddString(s);
        auto* list = static_cast<CListBox*>(GetDlgItem(IDC_LIST));
        for (const char* s : {"a", "b", "c"})
            list->AddString(s);
        // Comes last because the base class loads the members into the controls: index 1 and the
        // text "b" can be selected only once the lists have their entries.
        return CDialog::OnInitDialog();
    }
    void DoDataExchange(CDataExchange* pDX) override
    {
        DDX_Text(pDX, IDC_NAME, m_name);
        DDX_Text(pDX, IDC_COUNT, m_count);
        // Follows the exchange of the same control directly, so a value out of range puts the
        // focus back on IDC_COUNT. Both 0 and 10 are allowed.
        DDV_MinMaxInt(pDX, m_count, 0, 10);
        DDX_Text(pDX, IDC_RATIO, m_ratio);
        DDX_Check(pDX, IDC_CHECK, m_check);
        DDX_Radio(pDX, IDC_R0, m_radio);
        DDX_Radio(pDX, IDC_G0, m_group2);
        DDX_CBIndex(pDX, IDC_COMBO, m_comboIndex);
        DDX_LBString(pDX, IDC_LIST, m_listText);
    }
    void RegisterHandlers(CHandlerTable& t) override
    {
        // Keeps the base dialog's own handlers next to the one added here.
        CDialog::RegisterHandlers(t);
        // The pick: the dialog hides while the user clicks in the view, then comes back.
        t.OnCommand(IDC_PICK, [this]() {
            // Saves what has been typed into the members before the dialog goes out of sight.
            UpdateData(TRUE);
            // Hiding does not end the dialog: the window still exists and DoModal keeps running.
            ShowWindow(SW_HIDE);
        });
    }
    void Picked(int x)
    {
        m_pickedX = x;
        // Writes the control, not m_count, which gets the value at the next save. The last digit
        // of a click at x = 123 is 3, inside the range of 0 to 10.
        SetDlgItemInt(IDC_COUNT, static_cast<UINT>(x % 10));
        ShowWindow(SW_SHOW);
    }
};

// The view the pick happens in: a plain window that hands its click to the dialog.
class CPickView : public CWnd
{
public:
    // Not owned; the test sets it before the dialog runs.
    CRecordDlg* m_dlg = nullptr;
    void RegisterHandlers(CHandlerTable& t) override
    {
        // A click counts only while the dialog has a window and is hidden, that is during a pick.
        // Before, after or with the dialog in view it does nothing.
        t.OnMouse(WM_LBUTTONDOWN, [this](UINT, CPoint p) {
            if (m_dlg && m_dlg->m_hWnd && !m_dlg->IsWindowVisible())
                m_dlg->Picked(p.x);
        });
    }
};

class UiDialogTest : public ::testing::Test
{
protected:
    // Starts each test without steps, answers or messages left by the one before.
    void SetUp() override { UiTestReset(); }
};

TEST_F(UiDialogTest, RecordExistsAndCopiesWithoutWindow)
{
    CRecordDlg a;
    EXPECT_EQ(a.m_hWnd, nullptr);
    a.m_name = "Contour";
    // Copies the values but not the window.
    CRecordDlg copy(a);
    EXPECT_EQ(copy.m_hWnd, nullptr);
    EXPECT_EQ(copy.m_name, "Contour");

    // A copy made while the dialog runs has no window either, and outlives it safely.
    CRecordDlg* made = nullptr;
    UiTestPushDialogStep([&](CDialog& d) {
        // Made on the heap so that it is still there after the step and the dialog have ended.
        made = new CRecordDlg(static_cast<CRecordDlg&>(d));
        EXPECT_NE(d.m_hWnd, nullptr);
        EXPECT_EQ(made->m_hWnd, nullptr);
        EXPECT_EQ(made->GetDlgItem(IDC_NAME), nullptr);
        UiTestClickButton(&d, IDCANCEL);
    });
    EXPECT_EQ(a.DoModal(), IDCANCEL);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->m_name, "Contour");
    delete made;
    EXPECT_EQ(a.m_hWnd, nullptr);
}

TEST_F(UiDialogTest, DataExchangeLoadsAndSavesEveryKind)
{
    CRecordDlg d;
    UiTestPushDialogStep([](CDialog& dlg) {
        CString s;
        dlg.GetDlgItemText(IDC_NAME, s);
        EXPECT_EQ(s, "Poche");
        dlg.GetDlgItemText(IDC_RATIO, s);
        EXPECT_EQ(s, "0.5");
        // m_radio is 2, so the third button of the group is checked.
        EXPECT_EQ(dlg.IsDlgButtonChecked(IDC_R2), 1u);
        EXPECT_EQ(dlg.IsDlgButtonChecked(IDC_G0), 1u);
        EXPECT_EQ(static_cast<CComboBox*>(dlg.GetDlgItem(IDC_COMBO))->GetCurSel(), 1);
        // \xE9 is one byte. The escape ends at the "t" because that is no hex digit; a letter from
        // a to f would be taken into it.
        UiTestTypeText(&dlg, IDC_NAME, "Rainure \xE9troite");
        UiTestTypeText(&dlg, IDC_COUNT, "7");
        UiTestTypeText(&dlg, IDC_RATIO, "2.25");
        // The box starts checked, so one click clears it and m_check comes back as 0.
        UiTestClickButton(&dlg, IDC_CHECK);
        UiTestClickButton(&dlg, IDC_R0);   // a click in the first group leaves the second alone
        static_cast<CComboBox*>(dlg.GetDlgItem(IDC_COMBO))->SetCurSel(2);
        static_cast<CListBox*>(dlg.GetDlgItem(IDC_LIST))->SetCurSel(2);
        EXPECT_EQ(dlg.IsDlgButtonChecked(IDC_R2), 0u);
        EXPECT_EQ(dlg.IsDlgButtonChecked(IDC_G0), 1u);
        UiTestClickButton(&dlg, IDOK);
    });
    ASSERT_EQ(d.DoModal(), IDOK);
    EXPECT_EQ(d.m_name, "Rainure \xE9troite");
    EXPECT_EQ(d.m_count, 7);
    EXPECT_DOUBLE_EQ(d.m_ratio, 2.25);
    EXPECT_EQ(d.m_check, 0);
    EXPECT_EQ(d.m_radio, 0);
    EXPECT_EQ(d.m_group2, 0);
    EXPECT_EQ(d.m_comboIndex, 2);
    EXPECT_EQ(d.m_listText, "c");
}

TEST_F(UiDialogTest, FailedExchangeKeepsDialogOpenAndFocusesControl)
{
    CRecordDlg d;
    // The first text is no number and fails in the exchange; the second is a number but above the
    // limit of 10, so it fails in the range check.
    const struct { const char* typed; const char* message; } cases[] = {
        {"douze", "Entrez un nombre entier."},
        {"12", "Entrez un nombre entier compris entre 0 et 10."},
    };
    for (const auto& c : cases) {
        // Empties the recorded messages, so front() below is the one from this case.
        UiTestReset();
        UiTestPushDialogStep([&](CDialog& dlg) {
            UiTestTypeText(&dlg, IDC_COUNT, c.typed);
            UiTestClickButton(&dlg, IDOK);
            EXPECT_TRUE(dlg.IsWindowVisible()) << c.typed;
            EXPECT_TRUE(UiTestHasFocus(&dlg, IDC_COUNT)) << c.typed;
            // The refused OK has left the modal loop running, so the same step can correct the
            // value and end the dialog.
            UiTestTypeText(&dlg, IDC_COUNT, "4");
            UiTestClickButton(&dlg, IDOK);
        });
        EXPECT_EQ(d.DoModal(), IDOK);
        ASSERT_GE(UiTestMessageBoxTexts().size(), 1u) << c.typed;
        EXPECT_EQ(UiTestMessageBoxTexts().front(), c.message);
        EXPECT_EQ(d.m_count, 4);
    }
}

TEST_F(UiDialogTest, HiddenForPickComesBackAndReturnsItsResult)
{
    CPickView view;
    ASSERT_TRUE(view.Create(nullptr, "Vue", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 300, 200), nullptr, 0));
    CRecordDlg d;
    // The view is the dialog's parent, so the modal loop also decides whether it takes input.
    d.m_pParentWnd = &view;
    view.m_dlg = &d;
    d.m_name = "avant";
    UiTestPushDialogStep([](CDialog& dlg) {
        UiTestTypeText(&dlg, IDC_NAME, "gard\xE9");
        UiTestClickButton(&dlg, IDC_PICK);
        EXPECT_FALSE(dlg.IsWindowVisible());
        EXPECT_TRUE(IsWindow(dlg.m_hWnd));
    });
    // Runs later in the same modal loop, the dialog hidden: the user clicks in the view.
    UiTestPushDialogStep([&](CDialog& dlg) {
        EXPECT_FALSE(dlg.IsWindowVisible());
        // The click runs through the view's handler and Picked before it returns, so the dialog is
        // visible again on the next line.
        UiTestMouseClick(&view, WM_LBUTTONDOWN, CPoint(123, 40));
        EXPECT_TRUE(dlg.IsWindowVisible());
        // The pick, done, leaves its view disabled while the dialog is back (as the main
        // window is under a modal dialog), the dialog itself enabled.
        view.EnableWindow(FALSE);
        dlg.EnableWindow(TRUE);
    });
    UiTestPushDialogStep([](CDialog& dlg) {
        CString s;
        dlg.GetDlgItemText(IDC_NAME, s);
        // The text typed before the pick is still in the control after hiding and showing.
        EXPECT_EQ(s, "gard\xE9");
        UiTestClickButton(&dlg, IDOK);
    });
    EXPECT_EQ(d.DoModal(), IDOK);
    EXPECT_EQ(d.m_pickedX, 123);
    // 123 % 10 = 3, put into the control by Picked and read back on OK.
    EXPECT_EQ(d.m_count, 3);
    EXPECT_EQ(d.m_name, "gard\xE9");
    EXPECT_TRUE(UiTestUnansweredDialogs().empty());
    // The dialog's end gives the view its input back; a view disabled before the dialog
    // stays so.
    EXPECT_TRUE(view.IsWindowEnabled());
    // Here the parent is disabled before DoModal starts, and that is the state it must return to.
    view.EnableWindow(FALSE);
    CRecordDlg again;
    again.m_pParentWnd = &view;
    UiTestPushDialogStep([](CDialog& dlg) {
        dlg.EnableWindow(TRUE);
        UiTestClickButton(&dlg, IDCANCEL);
    });
    EXPECT_EQ(again.DoModal(), IDCANCEL);
    EXPECT_FALSE(view.IsWindowEnabled());
}

TEST_F(UiDialogTest, KeysAndCloseEndTheDialog)
{
    // The last case sends WM_CLOSE instead of a key, so its key is 0 and only labels a failure.
    const struct { UINT key; bool close; INT_PTR result; } cases[] = {
        {VK_ESCAPE, false, IDCANCEL},
        {VK_RETURN, false, IDOK},
        {0, true, IDCANCEL},
    };
    for (const auto& c : cases) {
        CRecordDlg d;
        UiTestPushDialogStep([&](CDialog& dlg) {
            // The focus is in a text field, so Enter must reach the default button from there.
            UiTestFocus(&dlg, IDC_NAME);
            if (c.close)
                dlg.SendMessage(WM_CLOSE);
            else
                UiTestPressKey(&dlg, c.key);
        });
        EXPECT_EQ(d.DoModal(), c.result) << c.key;
    }
}

TEST_F(UiDialogTest, UnansweredDialogEndsInsteadOfWaiting)
{
    CRecordDlg d;
    // With no step queued DoModal returns -1 at once, and the dialog's caption is recorded.
    EXPECT_EQ(d.DoModal(), -1);
    ASSERT_EQ(UiTestUnansweredDialogs().size(), 1u);
    EXPECT_EQ(UiTestUnansweredDialogs()[0], "Enregistrement");
    // A dialog that runs already cannot run a second time.
    UiTestPushDialogStep([](CDialog& dlg) {
        // The inner call fails without disturbing the running dialog, which still takes the Cancel
        // that follows.
        EXPECT_EQ(static_cast<CRecordDlg&>(dlg).DoModal(), -1);
        UiTestClickButton(&dlg, IDCANCEL);
    });
    EXPECT_EQ(d.DoModal(), IDCANCEL);
}

TEST_F(UiDialogTest, ModelessDialogLivesUntilDestroyed)
{
    CRecordDlg d;
    // Creates the window and loads the members into the controls but does not show it; that needs
    // ShowWindow.
    ASSERT_TRUE(d.Create(500, nullptr));
    EXPECT_FALSE(d.IsWindowVisible());
    d.ShowWindow(SW_SHOW);
    EXPECT_TRUE(d.IsWindowVisible());
    CString s;
    d.GetDlgItemText(IDC_NAME, s);
    EXPECT_EQ(s, "Poche");
    d.DestroyWindow();
    // Only the window goes: the object is a local and stays valid, now without controls to find.
    EXPECT_EQ(d.m_hWnd, nullptr);
    EXPECT_EQ(d.GetDlgItem(IDC_NAME), nullptr);
}

TEST_F(UiDialogTest, MessageBoxIsShownAndAnswered)
{
    UiTestPushMessageBoxAnswer(IDNO);
    // Takes the one queued answer, so the two boxes after it fall back to their default buttons.
    EXPECT_EQ(AfxMessageBox("Supprimer l'op\xE9ration ?", MB_YESNO | MB_ICONQUESTION), IDNO);
    // Without an answer the default button is taken.
    EXPECT_EQ(AfxMessageBox("Continuer ?", MB_YESNOCANCEL | MB_DEFBUTTON2), IDNO);
    EXPECT_EQ(AfxMessageBox("Fin"), IDOK);
    // Boxes answered by default are recorded as well.
    ASSERT_EQ(UiTestMessageBoxTexts().size(), 3u);
    EXPECT_EQ(UiTestMessageBoxTexts()[0], "Supprimer l'op\xE9ration ?");
    MessageBeep(0);
    EXPECT_EQ(UiTestBeepCount(), 1);
}

TEST_F(UiDialogTest, ScreenshotWritesPng)
{
    CRecordDlg d;
    const std::string path = std::string(MIVO_BINARY_DIR) + "/tests/ui_record_dialog.png";
    // Removes the picture of an earlier run, which could otherwise pass the check below.
    std::remove(path.c_str());
    UiTestPushDialogStep([&](CDialog& dlg) {
        EXPECT_TRUE(UiTestSaveWindowImage(&dlg, path.c_str()));
        UiTestClickButton(&dlg, IDCANCEL);
    });
    d.DoModal();
    std::ifstream f(path, std::ios::binary);
    // Zeroed, so a missing or short file fails the comparison instead of leaving stray bytes.
    char sig[8] = {};
    f.read(sig, 8);
    // A PNG file starts with one non-text byte followed by these three letters.
    EXPECT_EQ(std::string(sig + 1, 3), "PNG");
}

} // namespace
