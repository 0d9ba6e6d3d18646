// The materials dialog driven headless, on a scratch data folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "base/msgbox.h"
#include "drilling_turning/holes_dialog/Transformation.h"
#include "tools/BdMaterials.h"
#include "tools/tests/DialogTestUtil.h"
#include "ui/Controls.h"
#include "ui/ListCtrl.h"
#include "ui/UiTest.h"

namespace fs = std::filesystem;

namespace {

// One message box request caught by the fixture's handler. type keeps the full flag word, so a
// test masks out the part it wants to check.
struct Shown {
    std::string text;
    UINT type;
};

// Gives each test a scratch data folder, a document that points to it and a message box handler
// that records instead of showing. Tests queue a step with Run, act on the dialog's controls from
// inside its modal loop, then check the list, the recorded boxes or the stored file.
class MaterialsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        UiTestReset();
        // The process id keeps test processes that run at the same time apart. Tests within one
        // process share the path, so a materials file left behind by one would be loaded by the
        // next; TearDown therefore removes the folder.
        dir = fs::temp_directory_path() / ("mivo_materials_" + std::to_string(getpid()));
        fs::create_directories(dir / "conf");
        doc = std::make_unique<CDataFolderDocument>(dir.string());
        // Answering IDOK at once keeps a box from waiting for a user. The handler captures this,
        // so it must not outlive the fixture; TearDown puts the previous one back first.
        previous = SetMessageBoxHandler([this](const MessageBoxRequest& r) {
            shown.push_back({r.text.str(), r.type});
            return IDOK;
        });
    }
    void TearDown() override
    {
        SetMessageBoxHandler(previous);
        doc.reset();
        // With an error code, a failed removal does not throw out of TearDown.
        std::error_code ec;
        fs::remove_all(dir, ec);
        UiTestReset();
    }
    // Runs the dialog with one step inside its loop; the dialog is left by "Annuler" unless
    // the step ended it.
    INT_PTR Run(CBdMaterials& dlg, std::function<void(CBdMaterials&)> step)
    {
        // The step has to be queued before DoModal, which does not return until the dialog has
        // ended. It is copied into the lambda, while the step's own reference captures point to
        // the test's locals, still alive during Run.
        UiTestPushDialogStep([step](CDialog& d) {
            auto& m = static_cast<CBdMaterials&>(d);
            UiTestProcessEvents();
            step(m);
            // A step that clicked OK or Cancel has already ended the dialog. Without this check,
            // IDCANCEL could replace the answer that the step produced.
            if (IsWindow(m.m_hWnd) && m.IsWindowVisible())
                m.EndDialog(IDCANCEL);
        });
        return dlg.DoModal();
    }
    static CListCtrl* List(CBdMaterials& d) { return static_cast<CListCtrl*>(d.GetDlgItem(CBdMaterials::IDC_LIST)); }
    static void Fill(CBdMaterials& d, const char* name, int mode, int coefficient)
    {
        UiTestTypeText(&d, CBdMaterials::IDC_DESIGNATION, name);
        // The mode is chosen before the coefficient is typed, because choosing mode 1 is what
        // enables the coefficient field.
        UiTestChooseComboItem(d.GetDlgItem(CBdMaterials::IDC_MODE), mode);
        UiTestTypeText(&d, CBdMaterials::IDC_COEFFICIENT, std::to_string(coefficient).c_str());
    }
    static void ClickRow(CBdMaterials& d, int row, UINT message = WM_LBUTTONDOWN)
    {
        // Aims at the centre of the row's bounds, so the click does not depend on row height or
        // column widths. A double click is sent as a single message, other buttons as a full
        // click.
        CRect r;
        List(d)->GetItemRect(row, &r, LVIR_BOUNDS);
        if (message == WM_LBUTTONDBLCLK)
            UiTestMouse(List(d), WM_LBUTTONDBLCLK, r.CenterPoint());
        else
            UiTestMouseClick(List(d), message, r.CenterPoint());
        UiTestProcessEvents();
    }
    // Starting from -1 searches from the first row on; the result is -1 when no row is selected.
    static int Selected(CBdMaterials& d) { return List(d)->GetNextItem(-1, LVNI_SELECTED); }
    static std::string Cell(CBdMaterials& d, int row, int col) { return List(d)->GetItemText(row, col).str(); }
    // Three materials stored in the data folder, the second current.
    void StoreThree()
    {
        CMaterialDatabase db;
        const char* names[] = {"Acier", "Alu", "Inox"};
        // The first two materials get mode 0 with 100, the third mode 1 with 80, so tests meet
        // both forms of the row text and both states of the coefficient field.
        for (int i = 0; i < 3; ++i) {
            CMaterialRec r;
            r.designation = names[i];
            r.mode = i == 2 ? 1 : 0;
            r.coefficient = i == 2 ? 80 : 100;
            db.Add(r);
        }
        // The index counts from zero: 1 is "Alu", which the list shows as "*2".
        db.Select(1);
        ASSERT_TRUE(db.Save(Materials_DefaultPath(dir.string().c_str()).GetString()));
    }
    std::string FileBytes() const
    {
        // Binary mode avoids newline translation, so comparing two results detects a change in any
        // byte. A file that cannot be opened gives an empty string.
        std::ifstream in(Materials_DefaultPath(dir.string().c_str()).GetString(), std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }

    fs::path dir;
    std::unique_ptr<CDataFolderDocument> doc;
    MessageBoxHandler previous;
    std::vector<Shown> shown;
};

} // namespace

TEST_F(MaterialsTest, TenMaterialsAtMost)
{
    CBdMaterials dlg;
    Run(dlg, [&](CBdMaterials& d) {
        // Adds M1 to M10. The limit is inclusive: the tenth is accepted without a box, and only
        // the eleventh is refused, leaving the list at ten rows.
        for (int i = 0; i < 10; ++i) {
            Fill(d, ("M" + std::to_string(i + 1)).c_str(), 0, 100);
            UiTestClickButton(&d, CBdMaterials::IDC_ADD);
        }
        EXPECT_EQ(List(d)->GetItemCount(), 10);
        EXPECT_TRUE(shown.empty());
        Fill(d, "M11", 0, 100);
        UiTestClickButton(&d, CBdMaterials::IDC_ADD);
        // A failed ASSERT leaves only this lambda, before shown[0] is touched; Run's wrapper then
        // still closes the dialog.
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].text, "Erreur, nombre maximum de mati\xE8re atteint.");
        EXPECT_EQ(shown[0].type & MB_ICONMASK, static_cast<UINT>(MB_ICONEXCLAMATION));
        EXPECT_EQ(List(d)->GetItemCount(), 10);
    });
}

TEST_F(MaterialsTest, ModifyAndDeleteWantARow)
{
    StoreThree();
    const std::string before = FileBytes();
    CBdMaterials dlg;
    Run(dlg, [&](CBdMaterials& d) {
        // The current material opens selected, so the selection must be cleared to reach the case
        // without a row.
        for (int r = 0; r < List(d)->GetItemCount(); ++r)
            List(d)->SetItemState(r, 0, LVIS_SELECTED);
        for (int id : {CBdMaterials::IDC_MODIFY, CBdMaterials::IDC_DELETE}) {
            // Cleared for each button, so that the single box counted below belongs to this click.
            shown.clear();
            UiTestClickButton(&d, id);
            ASSERT_EQ(shown.size(), 1u) << id;
            // The literal is split after \xE9 because a hex escape takes in every hex digit that
            // follows, and the next letter, e, is one.
            EXPECT_EQ(shown[0].text, "Pas de mati\xE8res\xE9lectionn\xE9" "e dans la liste.") << id;
            EXPECT_EQ(List(d)->GetItemCount(), 3);
        }
        // Leaving by OK shows that refused actions do not count as changes: nothing is stored and
        // the file keeps its bytes.
        UiTestClickButton(&d, IDOK);
    });
    EXPECT_FALSE(dlg.Stored());
    EXPECT_EQ(FileBytes(), before);
}

TEST_F(MaterialsTest, RowsColumnsAndSelection)
{
    StoreThree();
    CBdMaterials dlg;
    Run(dlg, [&](CBdMaterials& d) {
        ASSERT_EQ(List(d)->GetItemCount(), 3);
        // The current material opens selected, marked and in the fields.
        EXPECT_EQ(Cell(d, 0, 0), "1");
        // The star marks the current material, and the number is the row index plus one.
        EXPECT_EQ(Cell(d, 1, 0), "*2");
        EXPECT_EQ(Cell(d, 2, 0), "3");
        EXPECT_EQ(Selected(d), 1);
        CString name;
        d.GetDlgItemText(CBdMaterials::IDC_DESIGNATION, name);
        EXPECT_EQ(name, CString("Alu"));
        EXPECT_EQ(Cell(d, 0, 1), "Acier Conditions de coupes ind\xE9pendantes");
        EXPECT_EQ(Cell(d, 2, 1), "Inox Conditions de coupes d\xE9pendantes coefficient:80%");
        // The columns.
        LVCOLUMN c{};
        c.mask = LVCF_FMT;
        ASSERT_TRUE(List(d)->GetColumn(0, &c));
        EXPECT_EQ(c.fmt & LVCFMT_JUSTIFYMASK, LVCFMT_CENTER);
        CRect client;
        List(d)->GetClientRect(&client);
        // The number column is as wide as its heading plus 15, and the text column takes the rest,
        // so together they fill the client width.
        const int numberWidth = List(d)->GetStringWidth("N\xB0") + 15;
        EXPECT_EQ(List(d)->GetColumnWidth(0), numberWidth);
        EXPECT_EQ(List(d)->GetColumnWidth(1), client.Width() - numberWidth);
        // The coefficient follows the mode.
        EXPECT_FALSE(d.GetDlgItem(CBdMaterials::IDC_COEFFICIENT)->IsWindowEnabled());
        UiTestChooseComboItem(d.GetDlgItem(CBdMaterials::IDC_MODE), 1);
        EXPECT_TRUE(d.GetDlgItem(CBdMaterials::IDC_COEFFICIENT)->IsWindowEnabled());
        UiTestChooseComboItem(d.GetDlgItem(CBdMaterials::IDC_MODE), 0);
        EXPECT_FALSE(d.GetDlgItem(CBdMaterials::IDC_COEFFICIENT)->IsWindowEnabled());
        // "Selectionner" on the third row; a double click on the first.
        ClickRow(d, 2);
        // A single click moves only the selection; the star and the fields follow when the button
        // is clicked.
        EXPECT_EQ(Selected(d), 2);
        UiTestClickButton(&d, CBdMaterials::IDC_SELECT);
        EXPECT_EQ(Cell(d, 2, 0), "*3");
        EXPECT_EQ(Cell(d, 1, 0), "2");
        d.GetDlgItemText(CBdMaterials::IDC_DESIGNATION, name);
        EXPECT_EQ(name, CString("Inox"));
        CString coefficient;
        d.GetDlgItemText(CBdMaterials::IDC_COEFFICIENT, coefficient);
        EXPECT_EQ(coefficient, CString("80"));
        EXPECT_TRUE(d.GetDlgItem(CBdMaterials::IDC_COEFFICIENT)->IsWindowEnabled());
        // The double click selects the row and makes it current in one go. "Acier" has mode 0, so
        // the coefficient field is disabled again.
        ClickRow(d, 0, WM_LBUTTONDBLCLK);
        EXPECT_EQ(Cell(d, 0, 0), "*1");
        EXPECT_EQ(Cell(d, 2, 0), "3");
        d.GetDlgItemText(CBdMaterials::IDC_DESIGNATION, name);
        EXPECT_EQ(name, CString("Acier"));
        EXPECT_FALSE(d.GetDlgItem(CBdMaterials::IDC_COEFFICIENT)->IsWindowEnabled());
        // Each run writes this picture into the source tree, with the first material current.
        UiTestSaveWindowImage(&d, (fs::path(MIVO_TEST_SOURCE_DIR) / ".." / ".." / ".." / "docs" / "images" /
                                   "materials_dialog.png").string().c_str());
        // "Modifier" the first.
        Fill(d, "Acier XC48", 1, 70);
        UiTestClickButton(&d, CBdMaterials::IDC_MODIFY);
        EXPECT_EQ(Cell(d, 0, 1), "Acier XC48 Conditions de coupes d\xE9pendantes coefficient:70%");
        EXPECT_EQ(Selected(d), 0);
    });
}

TEST_F(MaterialsTest, DeleteAndMove)
{
    StoreThree();
    CBdMaterials dlg;
    Run(dlg, [&](CBdMaterials& d) {
        ClickRow(d, 0);
        // Moving the first row up has no effect: the same material stays on top and selected.
        UiTestClickButton(&d, CBdMaterials::IDC_UP);
        EXPECT_EQ(Cell(d, 0, 1).substr(0, 5), "Acier");
        EXPECT_EQ(Selected(d), 0);
        UiTestClickButton(&d, CBdMaterials::IDC_DOWN);
        EXPECT_EQ(Cell(d, 0, 1).substr(0, 3), "Alu");
        EXPECT_EQ(Cell(d, 1, 1).substr(0, 5), "Acier");
        // The selection travels with the moved material, here from row 0 to row 1, so a second
        // click acts on the same one.
        EXPECT_EQ(Selected(d), 1);
        UiTestClickButton(&d, CBdMaterials::IDC_UP);
        EXPECT_EQ(Cell(d, 0, 1).substr(0, 5), "Acier");
        EXPECT_EQ(Selected(d), 0);
        // Deleting the first of three.
        UiTestClickButton(&d, CBdMaterials::IDC_DELETE);
        ASSERT_EQ(List(d)->GetItemCount(), 2);
        EXPECT_EQ(Selected(d), 0);
        // Only the last character is compared, because a star may stand before the number. The
        // rows are renumbered from 1 after the deletion.
        EXPECT_EQ(Cell(d, 0, 0).back(), '1');
        EXPECT_EQ(Cell(d, 1, 0).back(), '2');
        EXPECT_EQ(Cell(d, 0, 1).substr(0, 3), "Alu");
    });
}

TEST_F(MaterialsTest, OkStoresAndCancelDoesNot)
{
    StoreThree();
    const std::string before = FileBytes();
    {
        CBdMaterials dlg;
        Run(dlg, [&](CBdMaterials& d) {
            Fill(d, "Titane", 1, 40);
            UiTestClickButton(&d, CBdMaterials::IDC_ADD);
            UiTestClickButton(&d, IDCANCEL);
        });
        EXPECT_FALSE(dlg.Stored());
        EXPECT_EQ(FileBytes(), before);
    }
    {
        CBdMaterials dlg;
        // OK is returned as the answer even when there was nothing to store, so callers must ask
        // Stored() to learn whether the file was written.
        EXPECT_EQ(Run(dlg, [&](CBdMaterials& d) { UiTestClickButton(&d, IDOK); }), IDOK);
        EXPECT_FALSE(dlg.Stored()) << "nothing changed, nothing stored";
    }
    {
        CBdMaterials dlg;
        const INT_PTR answer = Run(dlg, [&](CBdMaterials& d) {
            Fill(d, "Titane", 1, 40);
            UiTestClickButton(&d, CBdMaterials::IDC_ADD);
            UiTestClickButton(&d, IDOK);
        });
        EXPECT_EQ(answer, IDOK);
        EXPECT_TRUE(dlg.Stored());
        EXPECT_NE(FileBytes(), before);
    }
    // A fresh dialog reads the file again. The added material comes last, and the current one is
    // still the second.
    CBdMaterials again;
    Run(again, [&](CBdMaterials& d) {
        ASSERT_EQ(List(d)->GetItemCount(), 4);
        EXPECT_EQ(Cell(d, 3, 1), "Titane Conditions de coupes d\xE9pendantes coefficient:40%");
        EXPECT_EQ(Cell(d, 1, 0), "*2");
    });
}

TEST_F(MaterialsTest, HelpTopic)
{
    CString topic;
    // The handler captures nothing, so it reaches the local string through a static pointer. It is
    // unset before topic goes out of scope.
    static CString* s_topic = nullptr;
    s_topic = &topic;
    SetHoleHelpHandler([](const CString& t) { *s_topic = t; });
    CBdMaterials dlg;
    Run(dlg, [](CBdMaterials& d) { UiTestPressKey(&d, VK_F1); });
    SetHoleHelpHandler(nullptr);
    EXPECT_EQ(topic, CString("000602"));
}
