// The property list: one row of each kind, its editors driven by mouse and keys, the values
// they write, the divider and the drawing.
#include "ControlsTestKit.h"

#include "controls/FolderPicker.h"
#include "controls/PropertyList.h"
#include "ui/CommonDialogs.h"

#include <memory>
#include <unistd.h>

namespace {

constexpr UINT kPropListId = 70;
constexpr UINT kComboEditorId = 712, kEditEditorId = 713, kDotsId = 714;
enum Rows { kMaterial, kDepth, kColour, kFont, kFile, kFolder, kMachine };

class PropertyListTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        UiTestReset();
        host = std::make_unique<CHostDialog>();
        host->watched = {PLN_EDITORSET, WM_USER};
        host->build = [](CDialogTemplate& t) {
            t.Row().List(kPropListId, LBS_OWNERDRAWFIXED | LBS_NOTIFY | WS_VSCROLL | WS_TABSTOP | WS_BORDER, 300, 200);
            t.Row().Edit(90, 100);
        };
        ASSERT_TRUE(host->Open(360, 300));
        ASSERT_TRUE(list.SubclassDlgItem(kPropListId, host.get()));
        list.AddRow(new CPropListItem("Mati\xE8re", "Bois", kPropCombo, "Acier|Aluminium|Laiton|"));
        list.AddRow(new CPropListItem("Profondeur", "5.5", kPropEdit));
        list.AddRow(new CPropListItem("Couleur", "RGB(255,128,0)", kPropColour));
        list.AddRow(new CPropListItem("Police", "Arial", kPropFont));
        list.AddRow(new CPropListItem("Fichier", "C:\\Mivo\\data\\piece.usi", kPropFile, "Pi\xE8" "ces (*.usi)|*.usi||"));
        list.AddRow(new CPropListItem("Dossier", "C:\\Mivo\\data", kPropFolder));
        list.AddRow(new CPropListItem("Machine", "Fraiseuse 3 axes", kPropFixed));
        UiTestProcessEvents();
    }
    void TearDown() override
    {
        while (list.GetCount() > 0)
            list.DeleteRow(0);
        list.UnsubclassWindow();
        host->DestroyWindow();
    }
    CPoint ValuePoint(int row) const
    {
        CRect r;
        list.GetItemRect(row, &r);
        return CPoint(r.right - 40, r.CenterPoint().y);
    }
    void ClickRow(int row)
    {
        UiTestMouse(&list, WM_LBUTTONDOWN, ValuePoint(row));
        UiTestMouse(&list, WM_LBUTTONUP, ValuePoint(row));
        UiTestProcessEvents();
    }
    CString Value(int row) const { return list.Row(row)->value; }
    std::vector<WPARAM> EditorSets() const
    {
        std::vector<WPARAM> v;
        for (const Logged& l : host->Of(PLN_EDITORSET))
            v.push_back(l.wParam);
        return v;
    }
    std::unique_ptr<CHostDialog> host;
    CPropertyList list;
};

} // namespace

TEST_F(PropertyListTest, RowsAreTwentyPixelsAndTheFirstDrawingSplitsThemInHalves)
{
    EXPECT_EQ(list.GetItemHeight(0), 20);
    CRect r;
    list.GetItemRect(1, &r);
    EXPECT_EQ(r.Height(), 20);
    EXPECT_EQ(list.NameWidth(), r.Width() / 2);
    list.FitNameColumn();
    CDC* dc = list.GetDC();
    dc->SelectObject(list.GetFont());
    const int widest = dc->GetTextExtent("Profondeur").cx;
    list.ReleaseDC(dc);
    EXPECT_EQ(list.NameWidth(), widest + 8);
}

TEST_F(PropertyListTest, DropDownRowOpensOnItsValueOrTheFirstEntryAndWritesEachChoice)
{
    ClickRow(kMaterial);
    EXPECT_EQ(EditorSets(), (std::vector<WPARAM>{kMaterial}));
    CComboBox& combo = list.ComboEditor();
    ASSERT_TRUE(combo.IsWindowVisible());
    EXPECT_EQ(combo.GetCount(), 3);
    EXPECT_EQ(combo.GetCurSel(), 0);   // "Bois" is no choice
    EXPECT_TRUE(combo.GetDroppedState());
    ASSERT_TRUE(UiTestChooseComboItem(&combo, 2));
    UiTestProcessEvents();
    EXPECT_STREQ(Value(kMaterial).GetString(), "Laiton");
    ASSERT_TRUE(UiTestChooseComboItem(&combo, 1));
    EXPECT_STREQ(Value(kMaterial).GetString(), "Aluminium");
    // Opened again, the value is selected.
    ClickRow(kDepth);
    ClickRow(kMaterial);
    EXPECT_EQ(combo.GetCurSel(), 1);
}

TEST_F(PropertyListTest, EditRowWritesOnEveryChange)
{
    ClickRow(kDepth);
    CEdit& edit = list.EditEditor();
    ASSERT_TRUE(edit.IsWindowVisible());
    CString text;
    edit.GetWindowText(text);
    EXPECT_STREQ(text.GetString(), "5.5");
    ASSERT_TRUE(UiTestTypeText(&list, kEditEditorId, "7.2"));
    EXPECT_STREQ(Value(kDepth).GetString(), "7.2");
    UiTestChars(&edit, "5");
    EXPECT_STREQ(Value(kDepth).GetString(), "7.25");
    // Down in the edit box moves to the next row, as in the list.
    UiTestKey(&edit, VK_DOWN);
    UiTestProcessEvents();
    EXPECT_EQ(list.CurrentRow(), kColour);
    EXPECT_FALSE(edit.IsWindowVisible());
    EXPECT_TRUE(list.ButtonEditor().IsWindowVisible());
}

TEST_F(PropertyListTest, DotsButtonsStartTheirDialogsAndWriteWhatTheyGive)
{
    struct Case { const char* value; COLORREF start; };
    const Case cases[] = {
        {"RGB(255,128,0)", RGB(255, 128, 0)},
        {"rouge", RGB(0, 0, 0)},            // no "RGB": black
        {"RGB(12", RGB(12, 0, 0)},          // malformed: read as far as it goes
    };
    for (const Case& c : cases) {
        list.Row(kColour)->value = c.value;
        ClickRow(kDepth);
        ClickRow(kColour);
        UiTestPushColorDialogAnswer(RGB(1, 2, 3));
        ASSERT_TRUE(UiTestClickButton(&list, kDotsId));
        UiTestProcessEvents();
        ASSERT_FALSE(UiTestColorDialogStarts().empty());
        EXPECT_EQ(UiTestColorDialogStarts().back(), c.start) << c.value;
        EXPECT_STREQ(Value(kColour).GetString(), "RGB(1,2,3)");
        EXPECT_FALSE(list.ButtonEditor().IsWindowVisible());
    }
    // Cancel leaves the value.
    ClickRow(kDepth);
    ClickRow(kColour);
    UiTestPushColorDialogAnswer(RGB(9, 9, 9), FALSE);
    ASSERT_TRUE(UiTestClickButton(&list, kDotsId));
    EXPECT_STREQ(Value(kColour).GetString(), "RGB(1,2,3)");

    ClickRow(kFont);
    UiTestPushFontDialogAnswer("DejaVu Sans", 100, FALSE, FALSE);
    ASSERT_TRUE(UiTestClickButton(&list, kDotsId));
    EXPECT_STREQ(Value(kFont).GetString(), "DejaVu Sans");

    // The file dialog opens in the folder of the value, with the row's filter.
    ClickRow(kFile);
    UiTestPushFileDialogAnswer("C:\\Mivo\\data\\autre.usi");
    ASSERT_TRUE(UiTestClickButton(&list, kDotsId));
    ASSERT_FALSE(UiTestFileDialogs().empty());
    const UiTestFileDialogRecord& f = UiTestFileDialogs().back();
    EXPECT_TRUE(f.open);
    EXPECT_STREQ(f.initialDir.GetString(), "C:\\Mivo\\data");
    EXPECT_STREQ(f.filter.GetString(), "Pi\xE8" "ces (*.usi)|*.usi||");
    EXPECT_STREQ(f.title.GetString(), "Selectionnez un fichier");
    EXPECT_TRUE(f.flags & OFN_HIDEREADONLY);
    EXPECT_STREQ(Value(kFile).GetString(), "C:\\Mivo\\data\\autre.usi");
    ClickRow(kDepth);
    ClickRow(kFile);
    UiTestPushFileDialogAnswer("C:\\x.usi", FALSE);
    ASSERT_TRUE(UiTestClickButton(&list, kDotsId));
    EXPECT_STREQ(Value(kFile).GetString(), "C:\\Mivo\\data\\autre.usi");

    // The folder row opens the folder picker on its value; its choice ends with a back-slash.
    char dir[] = "/tmp/proplistXXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    list.Row(kFolder)->value = dir;
    ClickRow(kFolder);
    CString started;
    UiTestPushDialogStep([&](CDialog& d) {
        auto& picker = static_cast<CFolderPickerDialog&>(d);
        picker.folderEdit.GetWindowText(started);
        picker.folderEdit.SetWindowText("");
        UiTestClickButton(&picker, 182);
    });
    ASSERT_TRUE(UiTestClickButton(&list, kDotsId));
    const CString expected = CString(dir) + "\\";
    EXPECT_STREQ(started.GetString(), expected.GetString());
    EXPECT_STREQ(Value(kFolder).GetString(), expected.GetString());
    rmdir(dir);
}

TEST_F(PropertyListTest, KeysAndTheFixedRow)
{
    ClickRow(kMachine);
    EXPECT_EQ(EditorSets(), (std::vector<WPARAM>{kMachine}));   // no editor, still told
    EXPECT_FALSE(list.ButtonEditor().m_hWnd && list.ButtonEditor().IsWindowVisible());
    EXPECT_FALSE(list.EditEditor().m_hWnd && list.EditEditor().IsWindowVisible());
    // Tab on the last row does nothing.
    list.SetFocus();
    host->log.clear();
    list.SendMessage(WM_KEYDOWN, VK_TAB, 1);
    EXPECT_EQ(list.CurrentRow(), kMachine);
    EXPECT_TRUE(EditorSets().empty());
    // Up goes back one row and sets up its editor; Up on the first row does nothing.
    list.SendMessage(WM_KEYDOWN, VK_UP, 1);
    EXPECT_EQ(list.CurrentRow(), kFolder);
    EXPECT_EQ(EditorSets(), (std::vector<WPARAM>{kFolder}));
    list.SetCurSel(0);
    ClickRow(kDepth);
    list.SendMessage(WM_KEYDOWN, VK_UP, 1);
    EXPECT_EQ(list.CurrentRow(), kMaterial);
    host->log.clear();
    list.SendMessage(WM_KEYDOWN, VK_UP, 1);
    EXPECT_EQ(list.CurrentRow(), kMaterial);
    EXPECT_TRUE(EditorSets().empty());
}

TEST_F(PropertyListTest, LosingTheFocusTellsTheParent)
{
    ClickRow(kMachine);   // no editor: the list keeps the focus
    host->log.clear();
    ASSERT_TRUE(UiTestFocus(host.get(), 90));
    UiTestProcessEvents();
    const auto lost = host->Of(WM_USER);
    ASSERT_EQ(lost.size(), 1u);
    EXPECT_EQ(lost[0].wParam, static_cast<WPARAM>(kMachine));
}

TEST_F(PropertyListTest, DraggingTheDividerSizesTheNameColumnOfEveryRow)
{
    const int divider = list.NameWidth();
    CRect r;
    list.GetItemRect(2, &r);
    UiTestMouse(&list, WM_LBUTTONDOWN, CPoint(divider + 2, r.CenterPoint().y));
    UiTestMouse(&list, WM_MOUSEMOVE, CPoint(divider - 40, r.CenterPoint().y), MK_LBUTTON);
    UiTestMouse(&list, WM_LBUTTONUP, CPoint(divider - 60, r.CenterPoint().y));
    UiTestProcessEvents();
    EXPECT_EQ(list.NameWidth(), divider - 60);
    EXPECT_EQ(CWnd::GetCapture(), nullptr);
    // Every row draws its value cell from there.
    CGrab g(&list);
    ASSERT_TRUE(g.ok);
    for (int row : {kMaterial, kDepth, kFont}) {
        list.GetItemRect(row, &r);
        EXPECT_EQ(g.At(divider - 70, r.top + 2), RGB(220, 220, 220)) << row;   // name cell
        EXPECT_EQ(g.At(divider - 50, r.top + 2), GetSysColor(COLOR_WINDOW)) << row;   // value cell
    }
    // The colour row's value cell shows its colour, the fixed row's is grey.
    list.GetItemRect(kColour, &r);
    EXPECT_EQ(g.At(r.right - 10, r.top + 2), RGB(255, 128, 0));
    list.GetItemRect(kMachine, &r);
    EXPECT_EQ(g.At(r.right - 10, r.top + 2), RGB(220, 220, 220));
    // A drag goes no nearer than 10 pixels to the edge.
    UiTestMouse(&list, WM_LBUTTONDOWN, CPoint(list.NameWidth(), r.CenterPoint().y));
    UiTestMouse(&list, WM_MOUSEMOVE, CPoint(2, r.CenterPoint().y), MK_LBUTTON);
    UiTestMouse(&list, WM_LBUTTONUP, CPoint(2, r.CenterPoint().y));
    EXPECT_EQ(list.NameWidth(), 10);
}

TEST_F(PropertyListTest, DeleteRowAndScreenshot)
{
    list.DeleteRow(99);
    EXPECT_EQ(list.GetCount(), 7);
    list.DeleteRow(kFolder);
    EXPECT_EQ(list.GetCount(), 6);
    EXPECT_STREQ(list.Row(kFolder)->name.GetString(), "Machine");
    list.FitNameColumn();
    ClickRow(kMaterial);
    UiTestProcessEvents();
    CRect h;
    host->GetWindowRect(&h);
    const RECT area{h.left - 10, h.top - 10, h.right + 40, h.bottom + 60};
    EXPECT_TRUE(UiTestSaveScreenImage(area, DocImage("property_list.png").c_str()));
}
