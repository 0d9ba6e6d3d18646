// The multi-criteria sort dialog: its lists, the directions enabled by their criteria and the
// values handed back.
#include <gtest/gtest.h>

#include "base/CString.h"
#include "document/SortCriteria.h"
#include "ui/Controls.h"
#include "ui/UiTest.h"

namespace {

// The dialog texts are in code page 1252 while the literals here are UTF-8, so an accented caption
// such as "Critères de tri" matches only after this conversion.
std::string Utf8(const CString& s) { return std::string(Cp1252ToUtf8(s.GetString())); }

// The cast is unchecked: the id must be that of a combo box of the dialog.
CComboBox* Combo(CDialog& d, UINT id) { return static_cast<CComboBox*>(d.GetDlgItem(id)); }

bool Enabled(CDialog& d, UINT id) { return d.GetDlgItem(id)->IsWindowEnabled() != FALSE; }

}  // namespace

TEST(SortCriteria, ListsAndDirectionsFollowTheCriteria)
{
    // Clears the state of the UI test helpers before the first dialog step is queued.
    UiTestReset();
    CSortCriteria sort;
    // The first criterion starts at 1 because its list has no "Aucun"; in the four others 0 stands
    // for it.
    EXPECT_EQ(sort.m_Criteria[0], 1);
    for (int i = 1; i < 5; ++i)
        EXPECT_EQ(sort.m_Criteria[i], 0);
    // The step is queued before DoModal, which runs it on the open dialog. An ASSERT that fails
    // inside leaves just this lambda, not the test.
    UiTestPushDialogStep([&](CDialog& d) {
        CString caption;
        d.GetWindowText(caption);
        EXPECT_EQ(Utf8(caption), "Critères de tri");
        CComboBox* first = Combo(d, CSortCriteria::IDC_CRITERION1);
        // Five entries against six in the second list: without "Aucun" each criterion sits one
        // place higher here, so index 4 is criterion 5.
        ASSERT_EQ(first->GetCount(), 5);
        CString text;
        first->GetLBText(4, text);
        EXPECT_EQ(Utf8(text), "Type d'usinages");
        EXPECT_EQ(first->GetCurSel(), 0);
        CComboBox* second = Combo(d, CSortCriteria::IDC_CRITERION2);
        ASSERT_EQ(second->GetCount(), 6);
        second->GetLBText(0, text);
        EXPECT_EQ(Utf8(text), "Aucun");
        Combo(d, CSortCriteria::IDC_DIRECTION1)->GetLBText(1, text);
        EXPECT_EQ(Utf8(text), "Decroissant");
        // "Aucun": the direction is disabled; the first direction never is.
        EXPECT_TRUE(Enabled(d, CSortCriteria::IDC_DIRECTION1));
        for (UINT id : {CSortCriteria::IDC_DIRECTION2, CSortCriteria::IDC_DIRECTION3, CSortCriteria::IDC_DIRECTION4,
                        CSortCriteria::IDC_DIRECTION5})
            EXPECT_FALSE(Enabled(d, id)) << id;
        UiTestChooseComboItem(first, 4);
        UiTestChooseComboItem(Combo(d, CSortCriteria::IDC_CRITERION3), 3);
        EXPECT_TRUE(Enabled(d, CSortCriteria::IDC_DIRECTION3));
        UiTestChooseComboItem(Combo(d, CSortCriteria::IDC_DIRECTION3), 1);
        // Going back to "Aucun" disables the direction but keeps its choice: m_Directions[2] is
        // still 1 after OK.
        UiTestChooseComboItem(Combo(d, CSortCriteria::IDC_CRITERION3), 0);
        EXPECT_FALSE(Enabled(d, CSortCriteria::IDC_DIRECTION3));
        UiTestChooseComboItem(Combo(d, CSortCriteria::IDC_CRITERION4), 2);
        UiTestClickButton(&d, IDOK);
    });
    ASSERT_EQ(sort.DoModal(), IDOK);
    EXPECT_EQ(sort.m_Criteria[0], 5);
    EXPECT_EQ(sort.m_Criteria[1], 0);
    EXPECT_EQ(sort.m_Criteria[2], 0);
    EXPECT_EQ(sort.m_Directions[2], 1);
    EXPECT_EQ(sort.m_Criteria[3], 2);
    // The same object shows the last criteria again; Cancel keeps them.
    UiTestPushDialogStep([&](CDialog& d) {
        // Criterion 5 comes back as index 4 in the first list, whereas criterion 2 keeps index 2
        // in the fourth.
        EXPECT_EQ(Combo(d, CSortCriteria::IDC_CRITERION1)->GetCurSel(), 4);
        EXPECT_EQ(Combo(d, CSortCriteria::IDC_CRITERION4)->GetCurSel(), 2);
        EXPECT_TRUE(Enabled(d, CSortCriteria::IDC_DIRECTION4));
        // Had Cancel stored this choice, m_Criteria[0] would be 1 below instead of 5.
        UiTestChooseComboItem(Combo(d, CSortCriteria::IDC_CRITERION1), 0);
        UiTestClickButton(&d, IDCANCEL);
    });
    EXPECT_EQ(sort.DoModal(), IDCANCEL);
    EXPECT_EQ(sort.m_Criteria[0], 5);
    // Both calls must give the same object, not a new one each time.
    EXPECT_EQ(&SortCriteria(), &SortCriteria());
}
