// The machining definition dialog driven headless: its tabs, its sizing and help, OK with the
// tool-conditions question, "Annuler", "Aperçu", and the transitions page.
#include "ToolPagesTestKit.h"

#include <memory>

#include "controls/TabPages.h"
#include "drilling_turning/holes_dialog/Transformation.h"
#include "operations/OneUsinage.h"
#include "operations/StrategyDlg.h"
#include "operations/Strategies.h"
#include "tools/Cycles_fraisage.h"
#include "tools/DefUsi.h"
#include "tools/MachiningDocument.h"
#include "tools/pages/ToolUsiCondCoupeDlg.h"
#include "tools/pages/ToolUsiDlg.h"
#include "ui/CommCtrl.h"

#include "../../../operations/tests/OperationTestKind.h"

namespace defdlg_test {

// The document the tests run against. It registers itself for its whole lifetime, hands out the
// definitions a test puts in owned, and counts the calls that a test checks afterwards. The
// callbacks with an empty body let the dialog run without any real file or view behind it.
class CDefDocument : public CMachiningDocument {
public:
    CDefDocument() { SetMachiningDocument(this); }
    ~CDefDocument() override
    {
        // Unregistered before the deletes, so code that runs while the definitions go away cannot
        // reach this document through the registered pointer and find entries already deleted.
        SetMachiningDocument(nullptr);
        for (CDefUsi* d : owned)
            delete d;
    }
    int GetGroupRenumbering(const int**, const int**) const override { return 0; }
    COneUsinage* GetEditedOperation() const override { return edited; }
    void UpdateToolLinks(CTypedPtrList<CPtrList, CDefUsi*>*) override {}
    void ReportFileError(const char*, bool) override {}
    // Appends borrowed pointers; ownership stays with owned. The definition that a test opens as
    // the dialog is not in this list unless the test adds it, so a tool carried by that definition
    // alone does not count as used by the document.
    void GetDefinitions(CTypedPtrList<CPtrList, CDefUsi*>& out) const override
    {
        for (CDefUsi* d : owned)
            out.AddTail(d);
    }
    void DeleteInteractiveTool() override { ++toolDeletions; }
    void RepaintViews() override { ++repaints; }
    // Raw pointers made with new and deleted by the destructor. A test that empties the list
    // earlier has to delete the entries itself before the clear.
    std::vector<CDefUsi*> owned;
    // Borrowed, and null unless a test sets it. It must point to a live operation while the dialog
    // is open.
    COneUsinage* edited = nullptr;
    int toolDeletions = 0, repaints = 0;
};

// A milling definition as the shape pages make it.
std::unique_ptr<CDefUsi> MillingDefinition(bool withStrategies)
{
    // The strategies decide whether the dialog gets its fourth tab, so they have to exist before
    // DoModal. The cycle is made with new and handed over to the definition; no test deletes it.
    auto d = std::make_unique<CDefUsi>();
    if (withStrategies)
        d->CreateStrategies(CStrategies::MODE_MILLING);
    d->tool->Family = TOOL_FAMILY_MILL;
    d->SetCycle(new CCycles_fraisage(nullptr, 0, nullptr, 0.0, 0.0));
    return d;
}

CString TabTitle(CTabCtrl* tabs, int i)
{
    // Zeroed, so a failed GetItem gives an empty title instead of stray characters. The size
    // passed on includes the terminating zero, and the returned CString holds its own copy of the
    // text.
    char buf[64] = {};
    TCITEM item{};
    item.mask = TCIF_TEXT;
    item.pszText = buf;
    item.cchTextMax = sizeof buf;
    tabs->GetItem(i, &item);
    return buf;
}

// Members go in reverse order: the document deletes its definitions first, then clean is
// destroyed. Locals of a test body, such as its definition and its tool list page, are gone before
// both.
struct DefDialogTest : ::testing::Test {
    void SetUp() override { UiTestReset(); }
    ToolListsClean clean;
    CDefDocument doc;
};

TEST_F(DefDialogTest, TabsWidthHeightAndHelp)
{
    // Static, so that the help handler can be a lambda without captures and still store the topic.
    static CString topic;
    SetHoleHelpHandler([](const CString& t) { topic = t; });
    for (bool strategies : {false, true}) {
        SCOPED_TRACE(strategies ? "with strategies" : "without strategies");
        auto def = MillingDefinition(strategies);
        // DoModal blocks until the dialog closes, so the step is queued first and runs inside it.
        // It may capture locals by reference because DoModal returns before they go out of scope.
        UiTestPushDialogStep([&](CDialog& d) {
            auto& dlg = static_cast<CDefUsi&>(d);
            CTabCtrlPages* tabs = dlg.GetTabs();
            ASSERT_NE(tabs, nullptr);
            ASSERT_EQ(tabs->GetItemCount(), strategies ? 4 : 3);
            EXPECT_EQ(TabTitle(tabs, 0), CString("Parametres"));
            EXPECT_EQ(TabTitle(tabs, 1), CString("Outil"));
            EXPECT_EQ(TabTitle(tabs, 2), CString("Cond.Coupe"));
            if (strategies)
                EXPECT_EQ(TabTitle(tabs, 3), CString("Transitions"));
            const int width = dlg.GetPageWidth() + 39;
            CRect r;
            d.GetWindowRect(&r);
            EXPECT_EQ(r.Width(), width);
            // The drag asks for 200 more in width and for a height of 300. The width has to stay
            // as it was and the height has to come out at 568, so neither request is followed.
            UiTestDragBorder(&d, WMSZ_BOTTOMRIGHT, CRect(r.left, r.top, r.left + width + 200, r.top + 300));
            d.GetWindowRect(&r);
            EXPECT_EQ(r.Width(), width);
            EXPECT_EQ(r.Height(), 568);
            // The buttons after the size change.
            CRect client, ok, preview, cancel;
            d.GetClientRect(&client);
            d.GetDlgItem(IDOK)->GetWindowRect(&ok);
            d.GetDlgItem(CDefUsi::IDC_PREVIEW)->GetWindowRect(&preview);
            d.GetDlgItem(IDCANCEL)->GetWindowRect(&cancel);
            // GetWindowRect gives screen coordinates, so the three rectangles are converted before
            // they are compared with the client area. With a client width of 600 and an OK button
            // 80 wide, OK spans 510 to 590, the preview button ends at 500 and Cancel starts at
            // 10.
            d.ScreenToClient(&ok);
            d.ScreenToClient(&preview);
            d.ScreenToClient(&cancel);
            EXPECT_EQ(ok.right, client.right - 10);
            EXPECT_EQ(preview.right, ok.left - 10);
            EXPECT_EQ(cancel.left, 10);
            EXPECT_EQ(ok.bottom, client.bottom - 8);
            UiTestPressKey(&d, VK_F1);
            UiTestClickButton(&d, IDCANCEL);
        });
        EXPECT_EQ(def->DoModal(), IDCANCEL);
        // The pages exist only while the dialog is open.
        EXPECT_EQ(def->GetToolPage(), nullptr);
        EXPECT_EQ(def->GetTabs(), nullptr);
    }
    // Read after the loop, so the value compared is the one left by the last F1, pressed in the
    // run with strategies.
    EXPECT_EQ(topic, CString("030116"));
    SetHoleHelpHandler(nullptr);
}

// A document tool, a definition on it with other conditions, and maybe another user.
struct ConditionsCase {
    const char* name;
    int flag;          // the definition's use of its tool's conditions
    bool otherUser;    // another machining uses the tool with its conditions
    // IDYES and IDNO are both nonzero, which leaves 0 free to mean that no question may appear.
    int answer;        // to the question, 0 none expected
    bool closes;
    // Whether the document list's tool takes the definition's spindle speed: 5000 if so, otherwise
    // it stays at 3000.
    bool toolUpdated;
};

TEST_F(DefDialogTest, OkAndTheDocumentToolsConditions)
{
    // With its own conditions the definition leaves the list alone, even with another user. As the
    // only user it changes the list's tool without a question. With another user the answer
    // decides: yes changes the tool and marks the list modified, no keeps both the tool and the
    // dialog as they were.
    const ConditionsCase cases[] = {
        {"own conditions", 0, true, 0, true, false},
        {"only user", 1, false, 0, true, true},
        {"other user, yes", 1, true, IDYES, true, true},
        {"other user, no", 1, true, IDNO, false, false},
    };
    const char* question = "Cet outil est d\xE9j\xE0 utilis\xE9 avec d'autres conditions de coupe, Valider modifiera "
                           "\xE9galement les autres usinages utilisant cet outil";
    for (const ConditionsCase& c : cases) {
        SCOPED_TRACE(c.name);
        ToolListsClean::Clear();
        CTool listed;
        SetTool(listed, TOOL_FAMILY_MILL, 0, 10);
        listed.cut_conditions.spindle = "3000";
        CToolListPage used(CToolListPage::IDD_DOCUMENT);
        used.Add(&listed);
        *used.GetModifiedFlag() = 0;
        auto def = MillingDefinition(false);
        // The first argument is the source. The definition starts as an exact copy of the listed
        // tool, so the spindle speed set next is the only difference between the two.
        Tool_Copy(listed, *def->tool);
        def->tool->cut_conditions.spindle = "5000";
        def->tool_index = 0;
        def->use_tool_cut_condition = static_cast<BYTE>(c.flag);
        // The previous case's other user goes before this case decides whether it needs one; left
        // in place, it would bring up the question in a case that expects none.
        for (CDefUsi* d : doc.owned)
            delete d;
        doc.owned.clear();
        if (c.otherUser) {
            // Only the index is set. The case relies on a new definition using its tool's
            // conditions by default, since the question appears only for such a user.
            auto* other = new CDefUsi;
            other->tool_index = 0;
            doc.owned.push_back(other);
        }
        // Comes before the answer and the step are queued, so each case starts from a fresh kit.
        // The question is looked up at index 0 of the recorded texts.
        UiTestReset();
        if (c.answer)
            UiTestPushMessageBoxAnswer(c.answer);
        bool stayedOpen = false;
        UiTestPushDialogStep([&](CDialog& d) {
            UiTestClickButton(&d, IDOK);
            UiTestProcessEvents();
            // The handle is tested first, as the window may already be destroyed after an accepted
            // OK. If the dialog is still open it is cancelled, since DoModal would not return
            // otherwise.
            stayedOpen = d.m_hWnd && d.IsWindowVisible();
            if (stayedOpen)
                UiTestClickButton(&d, IDCANCEL);
        });
        const INT_PTR result = def->DoModal();
        EXPECT_EQ(result == IDOK, c.closes);
        EXPECT_EQ(stayedOpen, !c.closes);
        const bool asked = !UiTestMessageBoxTexts().empty() && UiTestMessageBoxTexts()[0] == question;
        EXPECT_EQ(asked, c.answer != 0);
        EXPECT_EQ(used.GetTool(0)->cut_conditions.spindle.GetText(), CString(c.toolUpdated ? "5000" : "3000"));
        // The flag is set only after a yes. The only user's change reaches the list's tool too,
        // but leaves the flag at 0.
        EXPECT_EQ(*used.GetModifiedFlag() != 0, c.answer == IDYES);
    }
}

TEST_F(DefDialogTest, CancelRebuildsTheListsAndPreviewPutsTheIndexBack)
{
    CTool a, b;
    SetTool(a, TOOL_FAMILY_MILL, 0, 6);
    SetTool(b, TOOL_FAMILY_MILL, 0, 12);
    CToolListPage used(CToolListPage::IDD_DOCUMENT);
    // Only the tool of diameter 12 is listed, at index 0, while its user claims index 1. The
    // mismatch is deliberate: the rebuild on Cancel has to correct the index to 0.
    used.Add(&b);
    auto* user = new CDefUsi;
    Tool_Copy(b, *user->tool);
    user->tool_index = 1;
    doc.owned.push_back(user);
    // The edited operation: a machining whose path the preview rebuilds.
    CTestOperation op(1, 5);
    auto def = MillingDefinition(false);
    SetTool(*def->tool, TOOL_FAMILY_MILL, 0, 8);
    // -1 stands for a tool that is not in the document list. The preview has to append a copy to
    // get a usable index and then restore this value.
    def->tool_index = -1;
    op.defUsi = def.get();
    doc.edited = &op;
    // Start values that no correct run leaves behind. The index uses -2 because -1 is a real value
    // of tool_index and would hide a callback that saw the definition unchanged.
    int countDuringPreview = -1, indexWhileComputed = -2;
    // The index is recorded during the computation because the preview has put the old one back by
    // the time the click returns.
    op.onCompute = [&](CTestOperation& o) { indexWhileComputed = o.GetDefUsi()->tool_index; };
    UiTestPushDialogStep([&](CDialog& d) {
        UiTestClickButton(&d, CDefUsi::IDC_PREVIEW);
        countDuringPreview = used.GetCount();
        // The document list gets a tool no definition uses and is marked changed.
        used.Add(&a);
        *used.GetModifiedFlag() = 1;
        UiTestClickButton(&d, IDCANCEL);
    });
    EXPECT_EQ(def->DoModal(), IDCANCEL);
    // The definition is destroyed before the operation, being declared after it, so the link is
    // cut here and the operation is not left with a pointer to a deleted object.
    op.defUsi = nullptr;
    // The appended copy is gone again and the definition keeps its index.
    EXPECT_EQ(def->tool_index, -1);
    EXPECT_EQ(countDuringPreview, 1);
    EXPECT_GE(doc.repaints, 1);
    // "Annuler": the list rebuilt from the operations' definitions, the interactive tool gone.
    ASSERT_EQ(used.GetCount(), 1);
    EXPECT_TRUE(ToolParams_Equal(*used.GetTool(0), b));
    EXPECT_EQ(user->tool_index, 0);
    // The path was rebuilt on the appended copy of the definition's tool.
    EXPECT_EQ(op.computed, 1);
    // The list held one tool at index 0, so the appended copy was at index 1 while the path was
    // computed.
    EXPECT_EQ(indexWhileComputed, 1);
    EXPECT_EQ(*used.GetModifiedFlag(), 0);
    EXPECT_EQ(doc.toolDeletions, 1);
}

TEST_F(DefDialogTest, TransitionsPageByModeAndItsFormulas)
{
    struct ModeCase {
        const char* name;
        int mode;
        bool radiosEnabled, turningShown;
    };
    const ModeCase cases[] = {
        {"milling", CStrategies::MODE_MILLING, true, false},
        {"drilling", CStrategies::MODE_DRILLING, false, false},
        {"turning", CStrategies::MODE_TURNING, true, true},
    };
    for (const ModeCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto def = MillingDefinition(true);
        // The helper creates milling strategies; only the mode is changed, before the dialog
        // opens. The default texts checked below are therefore the same in all three cases.
        def->strategies->mode = static_cast<BYTE>(c.mode);
        def->strategies->short_transitions.liss_rad = "3";
        UiTestPushDialogStep([&](CDialog& d) {
            auto& dlg = static_cast<CDefUsi&>(d);
            CStrategyDlg* page = dlg.GetStrategyPage();
            ASSERT_NE(page, nullptr);
            dlg.GetTabs()->SetActivePage(3);
            UiTestProcessEvents();
            EXPECT_EQ(ItemText(page, CStrategyDlg::IDC_SHORT_MAX_DIST), CString("50%"));
            EXPECT_EQ(ItemText(page, CStrategyDlg::IDC_SHORT_APPROACH), CString("2."));
            EXPECT_EQ(ItemText(page, CStrategyDlg::IDC_LONG_APPROACH), CString("2."));
            EXPECT_EQ(static_cast<CButton*>(page->GetDlgItem(CStrategyDlg::IDC_SHORT_CURRENT))->GetCheck(), BST_CHECKED);
            EXPECT_EQ(static_cast<CButton*>(page->GetDlgItem(CStrategyDlg::IDC_LONG_APPROACH_ALT))->GetCheck(), BST_CHECKED);
            // The two edits at the end of the list follow the radios: in drilling mode they are
            // disabled as well, though they still show their texts.
            for (int id : {CStrategyDlg::IDC_SHORT_CURRENT, CStrategyDlg::IDC_SHORT_APPROACH_ALT, CStrategyDlg::IDC_SHORT_FIXED,
                           CStrategyDlg::IDC_SHORT_RELATIVE, CStrategyDlg::IDC_LONG_CURRENT, CStrategyDlg::IDC_LONG_APPROACH_ALT,
                           CStrategyDlg::IDC_LONG_FIXED, CStrategyDlg::IDC_LONG_RELATIVE, CStrategyDlg::IDC_SHORT_MAX_DIST,
                           CStrategyDlg::IDC_LONG_APPROACH})
                EXPECT_EQ(Enabled(page, id), c.radiosEnabled) << id;
            // Short transitions at the current altitude have no approach distance.
            EXPECT_FALSE(Enabled(page, CStrategyDlg::IDC_SHORT_APPROACH));
            for (int id : {CStrategyDlg::IDC_TURN_GROUP, CStrategyDlg::IDC_RETRACT_ANGLE, CStrategyDlg::IDC_RETRACT_LENGTH})
                EXPECT_EQ(Visible(page, id), c.turningShown) << id;
            // Hidden in all three modes, turning included, unlike the retract angle and length
            // above.
            for (int id : {CStrategyDlg::IDC_SHORT_LISS, CStrategyDlg::IDC_LONG_LISS, CStrategyDlg::IDC_RETRACT_RADIUS,
                           CStrategyDlg::IDC_LBL_SHORT_LISS, CStrategyDlg::IDC_LBL_RETRACT_RADIUS})
                EXPECT_FALSE(Visible(page, id)) << id;
            UiTestClickButton(&d, IDCANCEL);
        });
        def->DoModal();
        // Hidden values keep what was stored.
        EXPECT_EQ(def->strategies->short_transitions.liss_rad.GetText(), CString("3"));
    }

    // A formula that does not evaluate keeps the definition dialog open, with the text kept
    // out of the record; Enter in the page posts OK to the dialog.
    auto def = MillingDefinition(true);
    SetTool(*def->tool, TOOL_FAMILY_MILL, 0, 10);
    // Starts false, so the test also fails if the step never runs.
    bool openAfterBadOk = false;
    UiTestPushDialogStep([&](CDialog& d) {
        auto& dlg = static_cast<CDefUsi&>(d);
        CStrategyDlg* page = dlg.GetStrategyPage();
        dlg.GetTabs()->SetActivePage(3);
        UiTestProcessEvents();
        page->SetDlgItemText(CStrategyDlg::IDC_LONG_APPROACH, "2*/3");
        // The click has to leave the dialog open. The same step then replaces the text with one
        // that evaluates and leaves through Enter, so the IDOK from DoModal comes from the second
        // attempt.
        UiTestClickButton(&d, IDOK);
        UiTestProcessEvents();
        openAfterBadOk = d.m_hWnd && d.IsWindowVisible();
        page->SetDlgItemText(CStrategyDlg::IDC_LONG_APPROACH, "5");
        UiTestFocus(page, CStrategyDlg::IDC_LONG_APPROACH);
        UiTestKey(&d, VK_RETURN);
        UiTestProcessEvents();
    });
    EXPECT_EQ(def->DoModal(), IDOK);
    EXPECT_TRUE(openAfterBadOk);
    EXPECT_EQ(def->strategies->long_transitions.approach.GetText(), CString("5"));
}

TEST_F(DefDialogTest, ScreenshotsOfTheFourTabs)
{
    auto def = MillingDefinition(true);
    SetTool(*def->tool, TOOL_FAMILY_MILL, 0, 10);
    // In tab order, as the loop index serves both as page number and as index into the names.
    const char* names[4] = {"definition_361_parametres.png", "definition_361_outil.png",
                            "definition_361_cond_coupe.png", "definition_361_transitions.png"};
    UiTestPushDialogStep([&](CDialog& d) {
        auto& dlg = static_cast<CDefUsi&>(d);
        for (int i = 0; i < 4; ++i) {
            dlg.GetTabs()->SetActivePage(i);
            // Lets the newly active page paint before the window is saved; otherwise the image
            // could show the previous tab.
            UiTestProcessEvents();
            EXPECT_TRUE(UiTestSaveWindowImage(&d, DocImage(names[i]).c_str()));
        }
        UiTestClickButton(&d, IDCANCEL);
    });
    def->DoModal();
}

} // namespace defdlg_test
