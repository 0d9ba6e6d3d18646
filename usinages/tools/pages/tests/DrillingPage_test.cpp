// The drilling cycle page as the first tab of the definition dialog: type changes with and
// without the question, the columns and rows of the phase list, add, delete and edit of
// phases through their dialogs, the column widths and F1.
#include "ToolPagesTestKit.h"

#include <memory>
#include <numeric>

#include "controls/ListCtrlEx.h"
#include "drilling_turning/holes_dialog/Transformation.h"
#include "tools/Cycles_percages.h"
#include "tools/DefUsi.h"
#include "tools/DrillPhase.h"
#include "tools/HoleMillPhase.h"
#include "tools/MachiningDocument.h"
#include "ui/GdiObjects.h"

namespace drillpage_test {

using P = CCycles_percages;

// A document with nothing in it: no edited operation and no definitions. It registers itself only
// so that a current document exists while the dialog is open.
class CDrillDocument : public CMachiningDocument {
public:
    CDrillDocument() { SetMachiningDocument(this); }
    ~CDrillDocument() override { SetMachiningDocument(nullptr); }
    int GetGroupRenumbering(const int**, const int**) const override { return 0; }
    COneUsinage* GetEditedOperation() const override { return nullptr; }
    void UpdateToolLinks(CTypedPtrList<CPtrList, CDefUsi*>*) override {}
    void ReportFileError(const char*, bool) override {}
    void GetDefinitions(CTypedPtrList<CPtrList, CDefUsi*>&) const override {}
    void DeleteInteractiveTool() override {}
    void RepaintViews() override {}
};

// A drilling phase for AppendPhase, which takes it over; no test deletes one. The defaults are set
// first so that the given values replace them. The cells a test does not set, such as the "1", "2"
// and "2." of the first row, come from these defaults.
CCycles_percage_phases_drill* DrillPhase(const char* depth, const char* user = "")
{
    auto* p = new CCycles_percage_phases_drill(nullptr);
    p->SetNewPhaseDefaults();
    p->depth = depth;
    p->phase_type_name = "Percage";
    p->pause_type_name = "Aucune";
    p->user_cycle = user;
    return p;
}

// Unlike the drilling helper it sets no defaults, so members not named here keep what the
// constructor gave them. The three texts are easy to swap: diameter, depth, start altitude.
CCycles_percage_phases_mill* MillPhase(const char* diameter, const char* depth, const char* altitude)
{
    auto* p = new CCycles_percage_phases_mill(nullptr);
    p->diameter = diameter;
    p->depth = depth;
    p->start_altitude = altitude;
    p->type_name = "Spirale";
    p->side_allowance = "0.1";
    p->bottom_allowance = "0.2";
    return p;
}

// The titles in column order. They are read from the control itself, so they show what the page
// really set up for the current type.
std::vector<CString> Titles(CListCtrlEx* list)
{
    std::vector<CString> out;
    for (int c = 0; c < list->GetColumnCount(); ++c) {
        char buf[128] = {};
        LVCOLUMN col{};
        col.mask = LVCF_TEXT;
        col.pszText = buf;
        col.cchTextMax = sizeof buf;
        list->GetColumn(c, &col);
        out.push_back(buf);
    }
    return out;
}

std::vector<CString> RowTexts(CListCtrlEx* list, int row)
{
    std::vector<CString> out;
    // One text per existing column, so the length of the result changes with the cycle type and a
    // comparison also checks the number of columns.
    for (int c = 0; c < list->GetColumnCount(); ++c)
        out.push_back(list->GetItemText(row, c));
    return out;
}

class DrillingPageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        UiTestReset();
        // The usual start is a drill of diameter 8 with an end angle of 118. Tests on hole milling
        // change the family themselves.
        def = std::make_unique<CDefUsi>();
        def->tool->Family = TOOL_FAMILY_DRILL;
        def->tool->diameter.SetValue(8);
        def->tool->end_angle.SetValue(118);
        // Belongs to the definition once SetCycle has it. The fixture keeps the plain pointer to
        // reach the page in the steps and must not use it after the definition is reset.
        page = new CCycles_percages;
        def->SetCycle(page);
        DefUsi_SetEdited(def.get());
    }
    void TearDown() override
    {
        // Cleared before the definition is deleted, so the global pointer to the edited definition
        // does not dangle.
        DefUsi_SetEdited(nullptr);
        def.reset();
        UiTestReset();
    }
    // Runs the definition dialog with the step on its first page, then cancels it.
    void Run(std::function<void(CDefUsi&, CCycles_percages&, CListCtrlEx&)> step)
    {
        // The step is captured by value, so the queued function keeps its own copy. Checks on the
        // list's window belong inside the step, because Run returns only after the dialog has
        // closed.
        UiTestPushDialogStep([this, step](CDialog& d) {
            auto& dlg = static_cast<CDefUsi&>(d);
            CListCtrlEx* list = page->GetPhaseList();
            ASSERT_NE(list, nullptr);
            step(dlg, *page, *list);
            UiTestClickButton(&d, IDCANCEL);
        });
        def->DoModal();
    }
    // The combo index equals the cycle type: choosing entry 6 makes cycle_type 6. If the type
    // change asks a question, its answer must be queued before this call.
    void Choose(int type) { UiTestChooseComboItem(page->GetDlgItem(P::IDC_TYPE), type); }

    ToolListsClean clean;
    CDrillDocument doc;
    std::unique_ptr<CDefUsi> def;
    CCycles_percages* page = nullptr;
};

TEST_F(DrillingPageTest, DrillingTypesKeepThePhasesAndChangeTheColumns)
{
    page->cycle_type = 1;
    // Appended before the dialog opens, so the test also covers filling the list from phases that
    // already exist.
    page->AppendPhase(DrillPhase("5"));
    page->AppendPhase(DrillPhase("8", "G81 X0\r\nG80"));
    Run([&](CDefUsi&, CCycles_percages& p, CListCtrlEx& list) {
        EXPECT_EQ(ItemText(&p, P::IDC_TYPE), CString("Percage"));
        ASSERT_EQ(list.GetItemCount(), 2);
        EXPECT_EQ(Titles(&list), (std::vector<CString>{"Type Cycle", "Profondeur", "Nb ou Prof passes", "Relevage",
                                                       "App Rapid", "Pause", "Typ Pause"}));
        EXPECT_EQ(RowTexts(&list, 0), (std::vector<CString>{"Percage", "5", "1", "2", "2.", "-", "Aucune"}));
        // "Taraudage": the same seven columns, no question.
        Choose(6);
        EXPECT_EQ(p.cycle_type, 6);
        EXPECT_EQ(list.GetColumnCount(), 7);
        EXPECT_EQ(p.GetPhaseCount(), 2u);
        // "Cycle Utilisateur": two columns, the user lines joined by "|".
        Choose(8);
        EXPECT_EQ(Titles(&list), (std::vector<CString>{"Fonction Utilisateur", "App Rapid"}));
        // Row 1 is the phase with the user lines: "G81 X0\r\nG80" shows as "G81 X0|G80", the line
        // break turned into one "|".
        EXPECT_EQ(RowTexts(&list, 1), (std::vector<CString>{"G81 X0|G80", "2."}));
        EXPECT_EQ(p.GetPhaseCount(), 2u);
        // Boring with the bar: four columns, the nominal diameter.
        Choose(7);
        EXPECT_EQ(Titles(&list), (std::vector<CString>{"Type Cycle", "Profondeur", "D Nominal", "App Rapid"}));
        // The second and third cells of the earlier row are not simply cut: "D Nominal" shows "2",
        // a default of the phase, between the depth and the approach distance.
        EXPECT_EQ(RowTexts(&list, 0), (std::vector<CString>{"Percage", "5", "2", "2."}));
        EXPECT_TRUE(UiTestMessageBoxTexts().empty());
    });
}

TEST_F(DrillingPageTest, HoleMillingTypesAskBeforeDeletingThePhases)
{
    def->tool->Family = TOOL_FAMILY_MILL;
    page->cycle_type = 9;
    page->AppendPhase(MillPhase("12", "5", "0"));
    Run([&](CDefUsi&, CCycles_percages& p, CListCtrlEx& list) {
        EXPECT_EQ(Titles(&list),
                  (std::vector<CString>{"Contournage", "Diametre", "Profondeur", "Surep cot\xE9s", "Surep fond"}));
        // The start altitude given to the helper has no column in this list.
        EXPECT_EQ(RowTexts(&list, 0), (std::vector<CString>{"Spirale", "12", "5", "0.1", "0.2"}));
        // "Chanfreinage": the question, Cancel keeps the type and the phase.
        UiTestPushMessageBoxAnswer(IDCANCEL);
        Choose(10);
        ASSERT_EQ(UiTestMessageBoxTexts().size(), 1u);
        // The literal is split after \xE9 wherever the next letter is c, d or e. Those are
        // hexadecimal digits, and the compiler would otherwise read them as part of the escape.
        EXPECT_EQ(UiTestMessageBoxTexts()[0],
                  CString("Les Phases d\xE9j\xE0 ajout\xE9" "es sont incompatibles, Selectionnez OK pour detruire les "
                          "phases pr\xE9" "c\xE9" "dement cr\xE9\xE9" "es."));
        // By now the combo already showed the new type, so a refusal has to put back the combo's
        // text as well as keep cycle_type and the phase.
        EXPECT_EQ(p.cycle_type, 9);
        EXPECT_EQ(ItemText(&p, P::IDC_TYPE), CString("Contournage"));
        EXPECT_EQ(p.GetPhaseCount(), 1u);
        EXPECT_EQ(list.GetItemCount(), 1);
        // OK: the phases go, the chamfer columns come.
        UiTestPushMessageBoxAnswer(IDOK);
        Choose(10);
        EXPECT_EQ(p.cycle_type, 10);
        EXPECT_EQ(p.GetPhaseCount(), 0u);
        EXPECT_EQ(list.GetItemCount(), 0);
        EXPECT_EQ(Titles(&list)[0], CString("Chanfreinage"));
        // Without phases no question.
        Choose(1);
        // Still the two questions from before: with the phase list empty, the change from hole
        // milling to drilling goes through unasked.
        EXPECT_EQ(UiTestMessageBoxTexts().size(), 2u);
        EXPECT_EQ(list.GetColumnCount(), 7);
    });
}

TEST_F(DrillingPageTest, ANewHoleMillingPhaseStartsFromTheLastOne)
{
    page->cycle_type = 9;
    page->AppendPhase(MillPhase("12", "5", "0"));
    // The definition starts with a drill on purpose, to show that adding a hole milling phase
    // changes the tool's family.
    def->tool->Family = TOOL_FAMILY_DRILL;
    // Run is not used here because three dialogs take part. Steps are used in the order they are
    // queued: this one for the definition dialog, then one for each phase dialog that the two
    // clicks on the add button open. All three are queued before DoModal starts.
    UiTestPushDialogStep([&](CDialog& d) {
        auto* list = page->GetPhaseList();
        ASSERT_NE(list, nullptr);
        UiTestClickButton(page, P::IDC_ADD);
        // Cancelled: no phase, but the tool is a milling cutter now.
        EXPECT_EQ(page->GetPhaseCount(), 1u);
        EXPECT_EQ(list->GetItemCount(), 1);
        EXPECT_EQ(def->tool->Family, TOOL_FAMILY_MILL);
        UiTestClickButton(page, P::IDC_ADD);
        EXPECT_EQ(page->GetPhaseCount(), 2u);
        ASSERT_EQ(list->GetItemCount(), 2);
        // The new row is selected after an accepted add, so the user can edit or delete it at
        // once.
        EXPECT_EQ(list->GetNextItem(-1, LVNI_SELECTED), 1);
        // GetPhase gives the common base type; the cast also proves that cycle type 9 created a
        // milling phase and not a drilling one.
        auto* added = dynamic_cast<CCycles_percage_phases_mill*>(page->GetPhase(1));
        ASSERT_NE(added, nullptr);
        EXPECT_EQ(added->diameter.text, CString("12"));
        EXPECT_EQ(added->depth.text, CString("5"));
        EXPECT_EQ(added->start_altitude.text, CString("0"));
        EXPECT_EQ(added->chamfer, 0);
        UiTestClickButton(&d, IDCANCEL);
    });
    // The first phase dialog: its values checked, then cancelled; the second accepted.
    UiTestPushDialogStep([](CDialog& phase) {
        auto& m = static_cast<CCycles_percage_phases_mill&>(phase);
        EXPECT_EQ(m.diameter.text, CString("12"));
        EXPECT_EQ(m.depth.text, CString("5"));
        EXPECT_EQ(m.start_altitude.text, CString("0"));
        phase.EndDialog(IDCANCEL);
    });
    UiTestPushDialogStep([](CDialog& phase) { phase.EndDialog(IDOK); });
    def->DoModal();
}

TEST_F(DrillingPageTest, EightPhasesAtMostAndTheOnlyPhaseDeleted)
{
    page->cycle_type = 1;
    Run([&](CDefUsi&, CCycles_percages& p, CListCtrlEx& list) {
        EXPECT_EQ(list.emptyText, CString("Vous devez ajouter au moins un tron\xE7on (une phase)"));
        for (int i = 0; i < 8; ++i) {
            // Each click on the add button opens one phase dialog, so one step is queued per
            // click. The ninth click below gets none: a dialog opened there would show up among
            // the unanswered ones.
            UiTestPushDialogStep([](CDialog& phase) { phase.EndDialog(IDOK); });
            UiTestClickButton(&p, P::IDC_ADD);
        }
        EXPECT_EQ(p.GetPhaseCount(), 8u);
        EXPECT_EQ(list.GetItemCount(), 8);
        // A ninth: the button does nothing, no dialog.
        UiTestClickButton(&p, P::IDC_ADD);
        EXPECT_EQ(p.GetPhaseCount(), 8u);
        EXPECT_TRUE(UiTestUnansweredDialogs().empty());
        // Down to one, then none.
        while (p.GetPhaseCount() > 1) {
            // Selected anew on each pass, since the delete button works on the selected row and
            // the row that was selected is gone. Deleting from the front takes seven passes to get
            // from eight phases to one.
            list.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
            UiTestClickButton(&p, P::IDC_DELETE);
        }
        list.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
        UiTestClickButton(&p, P::IDC_DELETE);
        EXPECT_EQ(p.GetPhaseCount(), 0u);
        EXPECT_EQ(list.GetItemCount(), 0);
        EXPECT_EQ(p.total_depth, 0);
        // Only the start of the text is compared, so a total shown with decimals, such as "0.00",
        // passes too.
        EXPECT_EQ(ItemText(&p, P::IDC_TOTAL_DEPTH).Find("0"), 0);
        // Without a selection nothing happens.
        UiTestClickButton(&p, P::IDC_DELETE);
        UiTestClickButton(&p, P::IDC_EDIT);
    });
}

TEST_F(DrillingPageTest, EditWithOkAndCancel)
{
    page->cycle_type = 1;
    page->AppendPhase(DrillPhase("5"));
    Run([&](CDefUsi&, CCycles_percages& p, CListCtrlEx& list) {
        list.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
        UiTestPushDialogStep([](CDialog& phase) {
            // The change is made on the dialog and then cancelled, so neither the page's phase nor
            // its row may show the 9.
            static_cast<CCycles_percage_phases_drill&>(phase).depth = "9";
            phase.EndDialog(IDCANCEL);
        });
        UiTestClickButton(&p, P::IDC_EDIT);
        // The same pointer is read again after the accepted edit, so that edit has to write into
        // the existing phase object and not replace it.
        auto* phase = static_cast<CCycles_percage_phases_drill*>(p.GetPhase(0));
        EXPECT_EQ(phase->depth, CString("5"));
        EXPECT_EQ(list.GetItemText(0, 1), CString("5"));
        // Choose the type 3 first: the phase takes the page's type when edited.
        Choose(3);
        list.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
        UiTestPushDialogStep([](CDialog& phase) {
            auto& d = static_cast<CCycles_percage_phases_drill&>(phase);
            EXPECT_EQ(d.cycle_type, 3);
            d.depth = "9";
            phase.EndDialog(IDOK);
        });
        UiTestClickButton(&p, P::IDC_EDIT);
        EXPECT_EQ(phase->depth, CString("9"));
        EXPECT_EQ(list.GetItemText(0, 1), CString("9"));
        EXPECT_EQ(list.GetNextItem(-1, LVNI_SELECTED), 0);
    });
}

TEST_F(DrillingPageTest, ColumnWidthsHelpAndPicture)
{
    static CString topic;
    SetHoleHelpHandler([](const CString& t) { topic = t; });
    page->cycle_type = 1;
    page->AppendPhase(DrillPhase("2"));
    page->AppendPhase(DrillPhase("10"));
    page->AppendPhase(DrillPhase("15"));
    Run([&](CDefUsi& d, CCycles_percages& p, CListCtrlEx& list) {
        // Widths in proportion to the titles' widths plus 15.
        CRect client;
        list.GetClientRect(&client);
        CDC* dc = list.GetDC();
        // The titles are measured in the list's own font, as another font would give other
        // proportions. The previous font is selected back before the DC is released.
        CFont* before = dc->SelectObject(list.GetFont());
        std::vector<int> w;
        for (const CString& t : Titles(&list))
            w.push_back(dc->GetTextExtent(t).cx + 15);
        dc->SelectObject(before);
        list.ReleaseDC(dc);
        const int total = std::accumulate(w.begin(), w.end(), 0);
        for (size_t c = 0; c < w.size(); ++c)
            EXPECT_EQ(list.GetColumnWidth(static_cast<int>(c)), w[c] * client.Width() / total) << c;
        // F1 is pressed with the focus on an edit of the page, and the topic received has to be
        // the drilling page's, not the 030116 of the definition dialog.
        UiTestFocus(&p, P::IDC_APPROACH_DISTANCE);
        UiTestPressKey(&p, VK_F1);
        EXPECT_TRUE(UiTestSaveWindowImage(&d, DocImage("drilling_page_175_three_phases.png").c_str()));
    });
    EXPECT_EQ(topic, CString("000175"));
    // The handler outlives the test unless it is removed, and later tests would go on writing to
    // this topic.
    SetHoleHelpHandler(nullptr);
}

} // namespace drillpage_test
