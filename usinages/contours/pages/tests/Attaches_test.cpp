// The tabs dialog on a geometry item's machinings in the main window built headless: the
// automatic placement, removing every tab, OK for the whole group and Cancel, and the pick
// mode's sub-modes.
#include "../../../document/tests/DocFixture.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "contours/Attache.h"
#include "contours/TabsClean.h"
#include "contours/pages/Attaches.h"
#include "document/AppPaths.h"
#include "frame/Graphic.h"
#include "frame/MainFrame.h"
#include "geometry/DisplayState.h"
#include "geometry/Segment_type.h"
#include "geometry/Vector.h"
#include "ui/UiTest.h"

using namespace docfix;
namespace fs = std::filesystem;

namespace attaches_test {

// Drives the tabs dialog and its pick mode through their controls, on three operations built round
// one closed contour of length 400. The fixture opens a document in a real main window and adds
// the operations, which form the group that shares one tab list. A dialog test queues its step
// with UiTestPushDialogStep and then calls DoModal, which runs the step while the dialog is open;
// results are therefore read after DoModal returns. Tab positions are fractions of the contour
// length, so the tests multiply by 400 to get distances.
CView* MakeTabsGraphic() { return new CGraphic; }

class TabsTest : public DocTest {
protected:
    // The base SetUp comes first because home is read here. The display mode and the program
    // folder are set before the template opens a document, so the window and its view are created
    // with them in place.
    void SetUp() override
    {
        DocTest::SetUp();
        UiTestReset();
        SetDisplayMode(DISPLAY_GDI);
        program = home->path() + "/install";
        fs::create_directories(program);
        MivoSettings().programFolder = program.c_str();
        tmpl = std::make_unique<CSingleDocTemplate>(132, RUNTIME_CLASS(CUsinagesDoc), &CMainFrame::Make, &MakeTabsGraphic);
        // A null path makes a new, empty document together with its frame and view, which the
        // template then hands out through GetFrame and GetDocument.
        ASSERT_NE(tmpl->OpenDocumentFile(nullptr), nullptr);
        frame = dynamic_cast<CMainFrame*>(tmpl->GetFrame());
        d = dynamic_cast<CUsinagesDoc*>(tmpl->GetDocument());
        ASSERT_NE(frame, nullptr);
        frame->ShowWindow(SW_SHOW);
        // A closed rectangle 150 x 50 (length 400) and two machinings on it.
        item = new CTestOperation(7, 5);
        item->strategy = -1;
        // The corners run 50 along X, then 150 along Y, then back, so the segments start at 0, 50,
        // 200 and 250 along the contour. The modulo below joins the last corner to the first.
        const CVector p[4] = {CVector(0, 0, 0), CVector(50, 0, 0), CVector(50, 150, 0), CVector(0, 150, 0)};
        for (int i = 0; i < 4; ++i)
            item->geometry->AddTail(new CSegment_type(p[i], p[(i + 1) % 4]));
        // Both are constructed from item, so item must have its four segments before this point.
        first = new CTestOperation(*item, 1, 5);
        second = new CTestOperation(*item, 2, 5);
        for (COneUsinage* op : {static_cast<COneUsinage*>(item), static_cast<COneUsinage*>(first),
                                static_cast<COneUsinage*>(second)})
            d->AddUsinage(op);
        UiTestProcessEvents();
    }
    // frame and d come from tmpl, so the tool is ended and the callback cleared while they still
    // exist, before the template is reset.
    void TearDown() override
    {
        d->DeleteCurrentTool();
        frame->SetCommandCallback(nullptr);
        tmpl.reset();
        DocTest::TearDown();
    }
    // An ASSERT here leaves this helper and not the calling step, so the step goes on after a
    // failed entry.
    static void Type(CDialog& dlg, int id, const char* text) { ASSERT_TRUE(UiTestTypeText(&dlg, id, text)) << id; }
    // The mode is the combo's index: 0 places tabs by spacing, 1 by number.
    static void Choose(CDialog& dlg, int mode)
    {
        auto* combo = dynamic_cast<CComboBox*>(dlg.GetDlgItem(CAttaches::IDC_MODE));
        ASSERT_NE(combo, nullptr);
        UiTestChooseComboItem(combo, mode);
    }
    // Reads the positions in list order without sorting them, so callers can also check the order.
    // An operation with no list gives an empty vector.
    std::vector<double> Params(COneUsinage* op)
    {
        std::vector<double> v;
        for (POSITION pos = op->tabs ? op->tabs->GetHeadPosition() : nullptr; pos;)
            v.push_back(op->tabs->GetNext(pos)->GetParam());
        return v;
    }
    std::string program;
    std::unique_ptr<CSingleDocTemplate> tmpl;
    CMainFrame* frame = nullptr;
    CUsinagesDoc* d = nullptr;
    CTestOperation* item = nullptr;
    CTestOperation* first = nullptr;
    CTestOperation* second = nullptr;
};

TEST(TabsCount, SpacingAndNumber)
{
    int n = 0;
    double step = 0;
    // In mode 0 the value is a spacing: 400 / 50 gives 8 tabs, and the step is the fraction 50 /
    // 400 = 0.125.
    ASSERT_TRUE(CAttaches::CountAndStep(0, 50, 400, n, step));
    EXPECT_EQ(n, 8);
    EXPECT_DOUBLE_EQ(step, 0.125);
    // In mode 1 the value is the number of tabs itself.
    ASSERT_TRUE(CAttaches::CountAndStep(1, 6, 400, n, step));
    EXPECT_EQ(n, 6);
    // A value of 0 places nothing.
    EXPECT_FALSE(CAttaches::CountAndStep(1, 0, 400, n, step));
    EXPECT_FALSE(CAttaches::CountAndStep(0, 0, 400, n, step));
    // n held 6 from the successful call, so a refused value also resets the count.
    EXPECT_EQ(n, 0);
}

TEST(TabsCount, InsertSorted)
{
    CAttacheList tabs;
    COneAttache a, b, c;
    a.SetParam(0.2);
    b.SetParam(0.6);
    c.SetParam(0.4);
    Tabs_Insert_Sorted(&tabs, &a);
    Tabs_Insert_Sorted(&tabs, &b);
    // 0.4 is inserted last but belongs between 0.2 and 0.6, hence index 1 below.
    Tabs_Insert_Sorted(&tabs, &c);
    ASSERT_EQ(tabs.GetCount(), 3);
    EXPECT_EQ(tabs.GetAt(tabs.FindIndex(1)), &c);
    // The tabs are local objects, destroyed before the list because they are declared after it.
    // The list is emptied while they still exist.
    tabs.RemoveAll();
}

TEST_F(TabsTest, NumberPlacesOnTheLongestSegmentAndKeepsOffTheEnds)
{
    CAttaches dlg(first, frame);
    UiTestPushDialogStep([](CDialog& w) {
        UiTestClickButton(&w, CAttaches::IDC_PLACE_AUTO);
        const std::string out = UiTestDocImagePath(std::string(MIVO_TEST_SOURCE_DIR) + "/../../../docs/images", "tabs_dialog.png");
        EXPECT_TRUE(UiTestSaveWindowImage(&w, out.c_str()));
        UiTestClickButton(&w, IDOK);
    });
    ASSERT_EQ(dlg.DoModal(), IDOK);
    ASSERT_NE(first->tabs, nullptr);
    const std::vector<double> p = Params(first);
    // Nothing was typed or chosen, so the six tabs come from the values the dialog opens with.
    ASSERT_EQ(p.size(), 6u);
    // The longest segment starts at 50 along the contour: the first tab 5 further.
    EXPECT_NEAR(p[0], 55.0 / 400, 1e-9);
    // Each middle keeps half a width from its segment's ends.
    const double starts[5] = {0, 50, 200, 250, 400};
    for (double u : p) {
        const double at = u * 400;
        int k = 0;
        // Finds the segment that holds the tab. For at = 55 the loop stops at k = 1, since 50 <=
        // 55 < 200, and the limits are 55 and 195. Stopping at k = 3 keeps starts[k + 1] inside
        // the array.
        while (k < 3 && at >= starts[k + 1])
            ++k;
        // The tolerance matters because the first tab sits exactly on the limit of 5.
        EXPECT_GE(at - starts[k], 5 - 1e-6) << u;
        EXPECT_LE(at, starts[k + 1] - 5 + 1e-6) << u;
    }
    // The whole group holds the one list.
    EXPECT_EQ(second->tabs, first->tabs);
    // Pointers are compared, not contents: equal but separate lists would fail.
    EXPECT_EQ(item->tabs, first->tabs);
    EXPECT_TRUE(d->IsModified());
    // As many as asked already: nothing is added.
    UiTestPushDialogStep([](CDialog& w) {
        UiTestClickButton(&w, CAttaches::IDC_PLACE_AUTO);
        UiTestClickButton(&w, IDOK);
    });
    CAttaches again(first, frame);
    again.DoModal();
    EXPECT_EQ(Params(first).size(), 6u);
}

TEST_F(TabsTest, TwoWithoutTabsPlacesNothing)
{
    CAttaches dlg(first, frame);
    UiTestPushDialogStep([](CDialog& w) {
        Type(w, CAttaches::IDC_VALUE, "2");
        UiTestClickButton(&w, CAttaches::IDC_PLACE_AUTO);
        UiTestClickButton(&w, IDOK);
    });
    ASSERT_EQ(dlg.DoModal(), IDOK);
    // The pointer stays null; an empty list left on the operation would fail here.
    EXPECT_EQ(first->tabs, nullptr);
    EXPECT_EQ(item->tabs, nullptr);
}

TEST_F(TabsTest, RemoveAllAnsweredNoKeepsThemCancelRestores)
{
    CAttaches dlg(first, frame);
    UiTestPushDialogStep([](CDialog& w) {
        Choose(w, 0);   // "Espacement"
        Type(w, CAttaches::IDC_VALUE, "100");
        UiTestClickButton(&w, CAttaches::IDC_PLACE_AUTO);
        UiTestClickButton(&w, IDOK);
    });
    ASSERT_EQ(dlg.DoModal(), IDOK);
    const std::vector<double> opened = Params(first);
    ASSERT_FALSE(opened.empty());
    CAttaches edit(first, frame);
    UiTestPushDialogStep([](CDialog& w) {
        // The answer is queued before the click because the message box opens while the click is
        // being handled.
        UiTestPushMessageBoxAnswer(IDNO);
        UiTestClickButton(&w, CAttaches::IDC_REMOVE_ALL);
        // With the tabs kept, the step asks for 8 and places again, so that Cancel has a change to
        // undo.
        Choose(w, 1);
        Type(w, CAttaches::IDC_VALUE, "8");
        UiTestClickButton(&w, CAttaches::IDC_PLACE_AUTO);
        UiTestClickButton(&w, IDCANCEL);
    });
    edit.DoModal();
    ASSERT_EQ(UiTestMessageBoxTexts().size(), 1u);
    // The positions are compared exactly, so Cancel has to bring back the same values, not near
    // ones.
    EXPECT_EQ(Params(first), opened);
    EXPECT_EQ(second->tabs, first->tabs);
    // Yes: the group has no list any more.
    CAttaches clear(first, frame);
    UiTestPushDialogStep([](CDialog& w) {
        UiTestPushMessageBoxAnswer(IDYES);
        UiTestClickButton(&w, CAttaches::IDC_REMOVE_ALL);
        UiTestClickButton(&w, IDOK);
    });
    clear.DoModal();
    EXPECT_EQ(first->tabs, nullptr);
    EXPECT_EQ(second->tabs, nullptr);
    EXPECT_EQ(item->tabs, nullptr);
}

TEST_F(TabsTest, OkReducesDuplicatesAndTheGroupIsDeletedOnce)
{
    auto* list = new CAttacheList;
    // Two tabs at the same position 0.3, differing in height; after OK a single one is left, the
    // one of height 8.
    for (double h : {3.0, 8.0}) {
        auto* t = new COneAttache(10, h, 0, 0);
        t->SetParam(0.3);
        list->AddTail(t);
    }
    // One list is given to the whole group, which is what second->tabs shows after the dialog.
    Tabs_SetGroupList(d, first, list);
    CAttaches dlg(first, frame);
    UiTestPushDialogStep([](CDialog& w) { UiTestClickButton(&w, IDOK); });
    ASSERT_EQ(dlg.DoModal(), IDOK);
    ASSERT_NE(second->tabs, nullptr);
    EXPECT_EQ(second->tabs, first->tabs);
    ASSERT_EQ(first->tabs->GetCount(), 1);
    EXPECT_DOUBLE_EQ(first->tabs->GetHead()->GetHeight(), 8);
    // Every operation of the group deleted: the list once, with its owner.
    for (COneUsinage* op : {static_cast<COneUsinage*>(second), static_cast<COneUsinage*>(first),
                            static_cast<COneUsinage*>(item)}) {
        // The operation leaves the document before it is deleted, so the document keeps no pointer
        // to freed memory.
        d->RemoveUsinage(op);
        delete op;
    }
}

TEST_F(TabsTest, PickModeSubModes)
{
    CAttaches dlg(first, frame);
    UiTestPushDialogStep([&](CDialog& w) {
        UiTestClickButton(&w, CAttaches::IDC_PLACE_AUTO);
        // The operation's list already changes while the dialog is open, so the count is read
        // here, before OK, as the base for the checks below.
        const size_t placed = Params(first).size();
        UiTestClickButton(&w, CAttaches::IDC_EDIT_POSITIONS);
        EXPECT_FALSE(w.IsWindowVisible());
        EXPECT_TRUE(frame->IsWindowEnabled());
        auto* pick = dynamic_cast<CPickAttaches*>(d->GetCurrentTool());
        ASSERT_NE(pick, nullptr);
        EXPECT_EQ(pick->GetKind(), 5);
        EXPECT_EQ(pick->GetSubMode(), static_cast<UINT>(ID_TABS_MOVE));
        // Adding: a tab follows the place picked, Escape takes it away.
        pick->SetFlags(ID_TABS_ADD);
        ASSERT_NE(pick->GetPointPicker(), nullptr);
        // The record lies at (25, 0, 0) on the first segment, which starts the contour, so its
        // position is 25 / 400 = 0.0625.
        ElPick record(first->geometry->GetHead(), first, 25, 0, 0);
        COneAttache probe;
        // This fills probe alone; the list grows at FollowRecord below.
        ASSERT_TRUE(pick->PlaceFromRecord(&record, probe));
        EXPECT_NEAR(probe.GetParam(), 25.0 / 400, 1e-9);
        pick->FollowRecord(&record);
        ASSERT_EQ(Params(first).size(), placed + 1);
        // The tab being placed is in the list already, at its head, and is the very object that
        // GetEdited returns.
        EXPECT_EQ(first->tabs->GetHead(), pick->GetEdited());
        pick->OnKeyDown(VK_ESCAPE, 0, 0);
        EXPECT_EQ(pick->GetSubMode(), static_cast<UINT>(ID_TABS_MOVE));
        EXPECT_EQ(Params(first).size(), placed);
        // Added and clicked: the tab takes its place in order.
        pick->SetFlags(ID_TABS_ADD);
        pick->FollowRecord(&record);
        pick->OnLButtonDown(0, 0, 0);
        const std::vector<double> after = Params(first);
        ASSERT_EQ(after.size(), placed + 1);
        EXPECT_TRUE(std::is_sorted(after.begin(), after.end()));
        // Delete mode: a click on a tab deletes it.
        pick->SetFlags(ID_TABS_DELETE);
        COneAttache* target = first->tabs->GetAt(first->tabs->FindIndex(1));
        ASSERT_FALSE(target->GetOutline().IsEmpty());
        // A tab is clicked on its drawn outline, so a point of the outline is taken and turned
        // into pixels with the view's matrix. Rounding gives the nearest pixel for the integer
        // arguments of the click.
        auto* foot = dynamic_cast<CGeometrie*>(target->GetOutline().GetHead());
        ASSERT_NE(foot, nullptr);
        CVector a;
        foot->GetStartPoint(a.x, a.y, a.z);
        CMatrix44 screen;
        frame->GetGraphic()->GetScreenMatrix(screen);
        CVector s;
        TransformPoint(a, screen, s);
        pick->OnLButtonDown(0, static_cast<int>(std::lround(s.x)), static_cast<int>(std::lround(s.y)));
        EXPECT_EQ(Params(first).size(), placed);
        // target is used here as an address to search for and is not dereferenced, since the click
        // has deleted the tab.
        EXPECT_EQ(first->tabs->Find(target), nullptr);
        // Validate posts 30898, which ends the mode and brings the dialog back.
        UiTestProcessEvents();
        pick->Validate(0, 0, 0);
        // The message is posted, so the tool and the hidden dialog change when the queue is
        // processed, not inside Validate.
        UiTestProcessEvents();
        EXPECT_EQ(d->GetCurrentTool(), nullptr);
        EXPECT_TRUE(w.IsWindowVisible());
        UiTestClickButton(&w, IDOK);
    });
    // The accessor returns a reference, so this assigns the active dialog. It is done before
    // DoModal so that the step runs with it set.
    Tabs_ActiveDialog() = &dlg;
    ASSERT_EQ(dlg.DoModal(), IDOK);
}

}  // namespace attaches_test
