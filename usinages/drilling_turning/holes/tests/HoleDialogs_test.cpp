// The two small dialogs of the positions: transformations and editing several positions,
// driven headless.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "drilling_turning/holes_dialog/EditHolePosition.h"
#include "drilling_turning/holes_dialog/Transformation.h"
#include "ui/UiTest.h"

namespace {

using T = CTransformation;
using E = CEDitHolePosition;

// Climbs four directories from MIVO_TEST_SOURCE_DIR to reach docs/images, so moving the tests to
// another depth means changing the number of "..".
std::string DocImage(const char* name)
{
    return UiTestDocImagePath((std::filesystem::path(MIVO_TEST_SOURCE_DIR) / ".." / ".." / ".." / ".." / "docs" / "images").string(), name);
}

// A control that does not exist counts as disabled, so EXPECT_FALSE on this result does not tell
// the two apart.
bool Enabled(CDialog& d, int id)
{
    CWnd* w = d.GetDlgItem(id);
    return w && w->IsWindowEnabled();
}

// Works for edit fields as well as for static texts; the tests read the counts through it.
CString Label(CDialog& d, int id)
{
    CString s;
    d.GetDlgItemText(id, s);
    return s;
}

// At namespace scope because the help handler is a lambda without captures; the help test empties
// it before use.
CString g_topic;

TEST(TransformationDialog, KindsSetTheirControls)
{
    UiTestReset();
    CTransformation dlg;
    // The step has to be queued before DoModal, which runs it on the open dialog. It must end by
    // closing the dialog, here with IDOK.
    UiTestPushDialogStep([](CDialog& base) {
        auto& d = static_cast<CTransformation&>(base);
        CString caption;
        d.GetWindowText(caption);
        EXPECT_EQ(caption, CString("Transformations"));
        // \xE9 is e acute in a single-byte Western code page; each escape stops there because the
        // p and t after it are not hexadecimal digits.
        EXPECT_EQ(Label(d, T::IDC_COUNT_LABEL), CString("Nombre de r\xE9p\xE9titions :"));
        EXPECT_EQ(Label(d, T::IDC_VECTOR_LABEL), CString("Valeur de la translation 1ere direction"));
        EXPECT_FALSE(Enabled(d, T::IDC_ANGLE));
        EXPECT_FALSE(Enabled(d, T::IDC_SECOND_X));

        EXPECT_TRUE(UiTestChooseComboItem(d.GetDlgItem(T::IDC_KIND), T::KIND_ROTATION));
        EXPECT_EQ(Label(d, T::IDC_VECTOR_LABEL), CString("Point de centre de rotation"));
        EXPECT_TRUE(Enabled(d, T::IDC_ANGLE));

        UiTestChooseComboItem(d.GetDlgItem(T::IDC_KIND), T::KIND_REPETITION);
        EXPECT_EQ(Label(d, T::IDC_COUNT_LABEL), CString("Nbre TOTAL d'instances :"));
        // A repetition counts the total number of instances, so both counts show 1 here, while a
        // symmetry shows 0 in the first one.
        EXPECT_EQ(Label(d, T::IDC_FIRST_COUNT), CString("1"));
        EXPECT_EQ(Label(d, T::IDC_SECOND_COUNT), CString("1"));
        EXPECT_TRUE(Enabled(d, T::IDC_SECOND_X));
        EXPECT_TRUE(Enabled(d, T::IDC_SECOND_SPIN));
        EXPECT_FALSE(Enabled(d, T::IDC_ANGLE));
        // Mirror boxes mean nothing outside a symmetry.
        UiTestClickButton(&d, T::IDC_MIRROR_X);
        EXPECT_EQ(d.IsDlgButtonChecked(T::IDC_MIRROR_X), 0u);

        UiTestChooseComboItem(d.GetDlgItem(T::IDC_KIND), T::KIND_SYMMETRY);
        EXPECT_EQ(Label(d, T::IDC_VECTOR_LABEL), CString("Selectionnez les axes de symmetrie"));
        EXPECT_EQ(Label(d, T::IDC_FIRST_COUNT), CString("0"));
        EXPECT_FALSE(Enabled(d, T::IDC_FIRST_X));
        // Each axis field follows its own mirror box: checking X opens the X value and leaves Y
        // closed.
        UiTestClickButton(&d, T::IDC_MIRROR_X);
        EXPECT_TRUE(Enabled(d, T::IDC_FIRST_X));
        EXPECT_FALSE(Enabled(d, T::IDC_FIRST_Y));
        UiTestTypeText(&d, T::IDC_FIRST_COUNT, "3");
        UiTestTypeText(&d, T::IDC_FIRST_X, "12.5");
        UiTestClickButton(&d, IDOK);
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.Kind, T::KIND_SYMMETRY);
    // The 3 typed above is not kept: a symmetry accepted with OK comes back with a count of 1.
    EXPECT_EQ(dlg.FirstCount, 1u);
    EXPECT_EQ(dlg.MirrorX, 1);
    // 12.5 has an exact binary form, so an exact comparison of doubles holds.
    EXPECT_EQ(dlg.FirstX.GetValue(), 12.5);
}

TEST(TransformationDialog, CountOutOfRangeIsRefusedAndHelp)
{
    UiTestReset();
    g_topic.Empty();
    SetHoleHelpHandler([](const CString& topic) { g_topic = topic; });
    CTransformation dlg;
    // The answer is queued ahead because the refusal opens its message box in the middle of the
    // dialog step.
    UiTestPushMessageBoxAnswer(IDOK);
    UiTestPushDialogStep([](CDialog& d) {
        // F1 is pressed before the kind changes, so the topic checked at the end belongs to the
        // dialog as it opens.
        UiTestPressKey(&d, VK_F1);
        UiTestChooseComboItem(d.GetDlgItem(T::IDC_KIND), T::KIND_ROTATION);
        // One above the upper limit of 1000: OK must show the message and leave the dialog open.
        UiTestTypeText(&d, T::IDC_FIRST_COUNT, "1001");
        UiTestClickButton(&d, IDOK);
        // Still open after the refusal.
        UiTestTypeText(&d, T::IDC_FIRST_COUNT, "4");
        UiTestTypeText(&d, T::IDC_ANGLE, "45");
        EXPECT_TRUE(UiTestSaveWindowImage(&d, DocImage("dlg_transformation.png").c_str()));
        UiTestClickButton(&d, IDOK);
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    // The handler outlives the dialog, so it is removed here to keep later tests from writing
    // g_topic.
    SetHoleHelpHandler(nullptr);
    // An ASSERT, since the next line reads element 0 and must not run on an empty list.
    ASSERT_EQ(UiTestMessageBoxTexts().size(), 1u);
    EXPECT_EQ(UiTestMessageBoxTexts()[0], CString("Entrez un nombre entier compris entre 0 et 1000."));
    EXPECT_EQ(dlg.FirstCount, 4u);
    EXPECT_EQ(dlg.GetAngle(), 45);
    EXPECT_EQ(dlg.Kind, T::KIND_ROTATION);
    EXPECT_EQ(g_topic, CString("000184"));
}

TEST(EditHolePositionDialog, ChecksEnableAndDiameterRowsHide)
{
    // Pass 0 expects the diameter and depth rows hidden; pass 1 expects them shown and saves the
    // picture.
    for (int offer = 0; offer < 2; ++offer) {
        UiTestReset();
        CEDitHolePosition dlg;
        dlg.OfferDiameterDepth = offer;
        // Set before opening, so the Y field starts enabled while X waits for its box to be
        // clicked.
        dlg.ApplyY = 1;
        dlg.ValueY = "7";
        UiTestPushDialogStep([offer](CDialog& base) {
            auto& d = static_cast<CEDitHolePosition&>(base);
            EXPECT_FALSE(Enabled(d, E::IDC_VALUE_X));
            EXPECT_TRUE(Enabled(d, E::IDC_VALUE_Y));
            for (int id : {E::IDC_VALUE_DIAMETER, E::IDC_VALUE_DEPTH, E::IDC_APPLY_DIAMETER, E::IDC_APPLY_DEPTH})
                EXPECT_EQ(d.GetDlgItem(id)->IsWindowVisible() != 0, offer != 0) << id;
            UiTestClickButton(&d, E::IDC_APPLY_X);
            EXPECT_TRUE(Enabled(d, E::IDC_VALUE_X));
            UiTestTypeText(&d, E::IDC_VALUE_X, "2*3");
            if (offer)
                EXPECT_TRUE(UiTestSaveWindowImage(&d, DocImage("dlg_edit_positions.png").c_str()));
            UiTestClickButton(&d, IDOK);
        });
        EXPECT_EQ(dlg.DoModal(), IDOK);
        EXPECT_EQ(dlg.ApplyX, 1);
        // The field takes an expression: "2*3" is read back as 6, while the untouched Y keeps its
        // 7.
        EXPECT_EQ(dlg.ValueX.GetValue(), 6);
        EXPECT_EQ(dlg.ValueY.GetValue(), 7);
    }
}

} // namespace
