// "Création/Edition Textes" through the main frame's command 30160: the live text, automatic
// and manual update, dragging the text or its arrow head, switching texts by double click
// with the question, "Détruire", and the commits with their undo steps.
#include "../../picking/tests/PickFixture.h"

#include <cmath>

#include "drawing/TextEditPage.h"
#include "frame/GeomStarterHosts.h"
#include "frame/Graphic.h"
#include "geometry/Text_type.h"
#include "operations/GeomPool.h"
#include "geometry/ElPick.h"
#include "picking/ConstructionDone.h"
#include "picking/PickPoint.h"
#include "ui/UiTest.h"

using namespace pickfix;

// Drives the page as a user would: the command opens it, typed characters, clicks and mouse
// messages act on it, and the tests read the result back from the edited copy, the pool, the
// element tree and the undo steps. Messages may leave work queued, so the helpers and tests
// process events before they check.
class TextPageTest : public PickViewTest {
protected:
    void SetUp() override
    {
        PickViewTest::SetUp();
        TextEditPage_Install();
        // Undo() and GetStepCount() are reached through CGeom_pool, so the fixture's pool must
        // really be one. The fatal assertion ends SetUp here rather than letting a test use a null
        // pointer.
        geom = dynamic_cast<CGeom_pool*>(pool);
        ASSERT_NE(geom, nullptr);
    }
    void TearDown() override
    {
        // A test stopped by a fatal assertion can leave its page open. The page is cancelled and
        // the events are run while the frame and drawing are still there; only then is the command
        // unregistered and the base fixture torn down.
        if (CUviewPageEdit* page = CGraphic::GetOpenEditPage())
            page->OnCancel();
        UiTestProcessEvents();
        EditPages_Register(30160, nullptr, nullptr);
        PickViewTest::TearDown();
    }
    CUviewPageEditText* Open()
    {
        EXPECT_TRUE(frame->OnCommand(30160, 0));
        UiTestProcessEvents();
        // Null when no page is open or when it is of another type, which is why each test asserts
        // the result before using it.
        return dynamic_cast<CUviewPageEditText*>(CGraphic::GetOpenEditPage());
    }
    // A text of the drawing, laid out.
    CText_type* Text(const char* s, double x, double y)
    {
        auto* t = new CText_type();
        t->SetText(s);
        t->SetHeight(10);
        t->SetPosition(CVector(x, y, 0));
        t->ComputeOutlines(nullptr, nullptr, nullptr);
        return Draw(t);
    }
    // Characters go in at the caret of the text box, so a test that wants to append to an opened
    // text sets the selection first.
    void Type(CUviewPageEditText* page, const char* s) { UiTestChars(&page->TextBox(), s); }
    bool Shown(CText_type* t)
    {
        // Looks in the element tree of the view, not in the pool: the text being edited is
        // displayed there before it belongs to the drawing.
        return d->GetElemTree()->Find(t) != nullptr;
    }
    // Hovers the middle of the text's box, then double-clicks there.
    void DoubleClickOn(CText_type* t)
    {
        CVector lo, hi;
        t->GetBoundingBox(&lo, &hi);
        DoubleClickAt((lo.x + hi.x) / 2, (lo.y + hi.y) / 2);
    }
    void DoubleClickAt(double x, double y)
    {
        // The move comes first so that the element under the cursor is known when the double click
        // arrives.
        Mouse(WM_MOUSEMOVE, Px(x, y));
        Mouse(WM_LBUTTONDBLCLK, Px(x, y), MK_LBUTTON);
        UiTestProcessEvents();
    }
    // The menu's check mark follows the page: set while it is open, gone after OK or Cancel.
    bool Checked() { return frame->GetMainMenu().GetMenuState(30160, MF_BYCOMMAND) & MF_CHECKED; }
    CGeom_pool* geom = nullptr;
};

TEST_F(TextPageTest, TypingUpdatesTheTextAtEachKeyUnlessTheUpdateIsManual)
{
    auto* page = Open();
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(Checked());
    EXPECT_EQ(page->grid.FindItem(page->itemHeight)->realValue, 10.0);
    Type(page, "A");
    EXPECT_EQ(CString(page->Edited().GetText()), CString("A"));
    EXPECT_TRUE(Shown(&page->Edited())) << "the text is in the view at once";
    // Role 21 marks the text under edit. The commit has to bring it back to 0, as checked further
    // down on the added text.
    EXPECT_EQ(page->Edited().GetAttributes().GetDisplayRole(), 21);
    Type(page, "b");
    EXPECT_EQ(CString(page->Edited().GetText()), CString("Ab"));

    page->SendMessage(WM_COMMAND, CUviewPageEdit::ID_UPDATE_MANUAL, 0);
    // The box now holds "Abc" while the edited text stays at "Ab"; the update button then carries
    // the whole box over, not just the last key.
    Type(page, "c");
    EXPECT_EQ(CString(page->Edited().GetText()), CString("Ab")) << "manual: not before the update";
    UiTestClickButton(page, CUviewPageEdit::IDC_UPDATE);
    EXPECT_EQ(CString(page->Edited().GetText()), CString("Abc"));

    // OK adds the new text in one undo step, with highlight code 0.
    const int before = pool->geometry->GetCount();
    UiTestClickButton(page, IDOK);
    UiTestProcessEvents();
    EXPECT_EQ(CGraphic::GetOpenEditPage(), nullptr);
    EXPECT_FALSE(Checked());
    ASSERT_EQ(pool->geometry->GetCount(), before + 1);
    // A new text is appended, so the tail of the pool is the one that OK has just added.
    auto* added = dynamic_cast<CText_type*>(pool->geometry->GetTail());
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(CString(added->GetText()), CString("Abc"));
    EXPECT_EQ(added->GetAttributes().GetDisplayRole(), 0);
    EXPECT_TRUE(d->IsModified());
    // The live text must leave the view's tree once the committed one is in the pool, otherwise
    // the drawing would show it twice.
    EXPECT_TRUE(d->GetElemTree()->IsEmpty());
    EXPECT_EQ(geom->GetStepCount(), 1);
}

TEST_F(TextPageTest, DraggingMovesTheTextOrTheArrowHead)
{
    auto* page = Open();
    ASSERT_NE(page, nullptr);
    Type(page, "HELLO");
    // Taken before the drag, as the reference for both the text position and the grid value.
    const CVector o = page->Edited().GetPosition();
    // The text body: a point inside its box, dragged by 10 along X.
    CVector lo, hi;
    page->Edited().GetBoundingBox(&lo, &hi);
    const double cx = (lo.x + hi.x) / 2, cy = (lo.y + hi.y) / 2;
    Mouse(WM_MOUSEMOVE, Px(cx, cy));
    Mouse(WM_LBUTTONDOWN, Px(cx, cy), MK_LBUTTON);
    Mouse(WM_MOUSEMOVE, Px(cx + 10, cy), MK_LBUTTON);
    Mouse(WM_LBUTTONUP, Px(cx + 10, cy));
    // Mouse messages carry whole pixels, so a dragged distance is compared to 0.11 and not
    // exactly. Positions that must not change at all are held to 1e-9 below.
    EXPECT_NEAR(page->Edited().GetPosition().x, o.x + 10, 0.11);
    EXPECT_NEAR(page->Edited().GetPosition().y, o.y, 0.11);
    double x, y, z;
    ASSERT_TRUE(page->grid.GetPointValue(page->itemOrigin, x, y, z));
    EXPECT_NEAR(x, o.x + 10, 0.11) << "Origine follows";

    // "Flêché": the head (at the origin at first) is shown under the cursor and dragged alone.
    UiTestClickButton(page, CUviewPageEditText::IDC_ARROWED);
    // Bit 4 of the style is the arrow; the mask leaves the other style bits out of the check.
    EXPECT_EQ(page->Edited().GetStyle() & 4, 4);
    const CVector head = page->Edited().GetArrowPoint().GetPosition();
    // Kept to prove that the second drag moves the head alone.
    const CVector at = page->Edited().GetPosition();
    Mouse(WM_MOUSEMOVE, Px(head.x, head.y));
    EXPECT_EQ(page->Edited().GetArrowPoint().GetKind(), 9) << "the head is shown near the cursor";
    Mouse(WM_LBUTTONDOWN, Px(head.x, head.y), MK_LBUTTON);
    Mouse(WM_MOUSEMOVE, Px(head.x - 20, head.y - 15), MK_LBUTTON);
    Mouse(WM_LBUTTONUP, Px(head.x - 20, head.y - 15));
    const CVector moved = page->Edited().GetArrowPoint().GetPosition();
    EXPECT_NEAR(moved.x, head.x - 20, 0.11);
    EXPECT_NEAR(moved.y, head.y - 15, 0.11);
    EXPECT_LT(page->Edited().GetPosition().Dist(at), 1e-9) << "the text stays";
}

TEST_F(TextPageTest, DoubleClickOnASecondTextAsksAndNoKeepsTheFirst)
{
    CText_type* first = Text("UN", 0, 0);
    CText_type* second = Text("DEUX", 0, 30);
    auto* page = Open();
    ASSERT_NE(page, nullptr);
    // Nothing typed yet: the first opens without a question.
    DoubleClickOn(first);
    EXPECT_TRUE(UiTestMessageBoxTexts().empty());
    ASSERT_EQ(page->Existing(), first);
    // The opened text is hidden and a copy is edited in its place. This is what lets Cancel and No
    // give the original back without any undo.
    EXPECT_FALSE(first->GetAttributes().IsVisible());
    EXPECT_EQ(first->GetAttributes().GetDisplayRole(), 21);
    EXPECT_EQ(CString(page->Edited().GetText()), CString("UN"));

    // Puts the caret after "UN", so that the typed letter gives "UNX".
    page->TextBox().SetSel(2, 2);
    Type(page, "X");
    EXPECT_EQ(CString(page->Edited().GetText()), CString("UNX"));

    // Cancel: everything stays.
    UiTestPushMessageBoxAnswer(IDCANCEL);
    DoubleClickOn(second);
    // The recorded questions add up over the test: one here, two after the next double click. The
    // answer must be pushed before the click, since the box is answered while the click is
    // handled.
    ASSERT_EQ(UiTestMessageBoxTexts().size(), 1u);
    // The message is held in code page 1252 and the literal here is UTF-8, hence the conversion
    // before comparing.
    EXPECT_EQ(std::string(Cp1252ToUtf8(UiTestMessageBoxTexts().back().GetString())),
              "Valider la fonction en cours d'édition ?");
    EXPECT_EQ(page->Existing(), first);
    EXPECT_EQ(CString(page->Edited().GetText()), CString("UNX"));
    EXPECT_FALSE(first->GetAttributes().IsVisible());

    // No: the first unchanged and visible, the second opened.
    UiTestPushMessageBoxAnswer(IDNO);
    DoubleClickOn(second);
    EXPECT_EQ(UiTestMessageBoxTexts().size(), 2u);
    // "UNX" existed only in the edited copy, so answering No leaves "UN" with nothing to restore
    // but its visibility and role.
    EXPECT_EQ(CString(first->GetText()), CString("UN"));
    EXPECT_TRUE(first->GetAttributes().IsVisible());
    EXPECT_EQ(first->GetAttributes().GetDisplayRole(), 0);
    ASSERT_EQ(page->Existing(), second);
    EXPECT_FALSE(second->GetAttributes().IsVisible());
    EXPECT_EQ(CString(page->Edited().GetText()), CString("DEUX"));
    EXPECT_LT(page->Edited().GetPosition().Dist(CVector(0, 30, 0)), 1e-9) << "at the second's place";
    EXPECT_EQ(geom->GetStepCount(), 0) << "nothing committed";

    // Yes on the way back: the change is recorded, the text keeps highlight code 0.
    page->TextBox().SetSel(4, 4);
    Type(page, "!");
    UiTestPushMessageBoxAnswer(IDYES);
    DoubleClickOn(first);
    EXPECT_EQ(CString(second->GetText()), CString("DEUX!"));
    EXPECT_TRUE(second->GetAttributes().IsVisible());
    EXPECT_EQ(second->GetAttributes().GetDisplayRole(), 0);
    EXPECT_TRUE(d->IsModified());
    // The whole edit of the second text makes one step, although a question and a change of text
    // came with it.
    EXPECT_EQ(geom->GetStepCount(), 1);
    EXPECT_EQ(page->Existing(), first);
    EXPECT_EQ(page->Edited().GetPosition().Dist(first->GetPosition()), 0.0);
    geom->Undo();
    EXPECT_EQ(CString(second->GetText()), CString("DEUX")) << "one undo gives the old text back";
}

TEST_F(TextPageTest, DestroyAndEmptiedTexts)
{
    CText_type* first = Text("UN", 0, 0);
    CText_type* second = Text("DEUX", 0, 30);
    auto* page = Open();
    ASSERT_NE(page, nullptr);
    // "Détruire" on a new text only clears the box.
    Type(page, "neuf");
    UiTestClickButton(page, CUviewPageEditText::IDC_DESTROY);
    CString box;
    page->TextBox().GetWindowText(box);
    EXPECT_TRUE(box.IsEmpty());
    // Only the two texts drawn at the start: the typed one had not reached the pool, so there is
    // nothing to remove and no undo step.
    EXPECT_EQ(pool->geometry->GetCount(), 2);
    EXPECT_EQ(geom->GetStepCount(), 0);

    // On an opened text: removed in one undo step.
    DoubleClickOn(first);
    ASSERT_EQ(page->Existing(), first);
    UiTestClickButton(page, CUviewPageEditText::IDC_DESTROY);
    EXPECT_FALSE(pool->geometry->Find(first));
    EXPECT_EQ(page->Existing(), nullptr);
    EXPECT_EQ(geom->GetStepCount(), 1);
    // The same object comes back, not a copy: the pointer taken at the start is found in the pool
    // again, and visible, although it was hidden while the page had it open.
    geom->Undo();
    EXPECT_TRUE(pool->geometry->Find(first));
    EXPECT_TRUE(first->GetAttributes().IsVisible());

    // OK on an opened text whose string was emptied removes it.
    DoubleClickOn(second);
    ASSERT_EQ(page->Existing(), second);
    // Emptying the box and pressing OK must remove the text rather than leave an invisible empty
    // one in the drawing.
    page->TextBox().SetWindowText("");
    UiTestClickButton(page, IDOK);
    UiTestProcessEvents();
    EXPECT_FALSE(pool->geometry->Find(second));
    EXPECT_TRUE(pool->geometry->Find(first));
    EXPECT_TRUE(d->IsModified());
}

TEST_F(TextPageTest, CancelShowsTheOpenedTextAgainUnchanged)
{
    CText_type* first = Text("UN", 0, 0);
    auto* page = Open();
    ASSERT_NE(page, nullptr);
    DoubleClickOn(first);
    ASSERT_EQ(page->Existing(), first);
    // The page now holds a changed copy. Cancel has to drop it, show the original and leave the
    // document unmodified, with the pool still at one element.
    Type(page, "zz");
    UiTestClickButton(page, IDCANCEL);
    UiTestProcessEvents();
    EXPECT_EQ(CGraphic::GetOpenEditPage(), nullptr);
    EXPECT_FALSE(Checked());
    EXPECT_TRUE(first->GetAttributes().IsVisible());
    EXPECT_EQ(CString(first->GetText()), CString("UN"));
    EXPECT_EQ(pool->geometry->GetCount(), 1);
    EXPECT_TRUE(d->GetElemTree()->IsEmpty());
    EXPECT_FALSE(d->IsModified());
}

TEST_F(TextPageTest, OriginPickedInTheViewMovesTheText)
{
    auto* page = Open();
    ASSERT_NE(page, nullptr);
    Type(page, "ICI");
    // The grid's pick button of "Origine": a point pick with the text following the cursor.
    page->grid.EditItem(page->grid.SectionOf(page->itemOrigin)->id, page->itemOrigin);
    UiTestProcessEvents();
    // Sent directly with the item's number, in place of a click on the button that the grid shows
    // once the item is being edited.
    page->SendMessage(GM_PICKPOINT, page->itemOrigin, 0);
    auto* pick = dynamic_cast<CPickPoint*>(d->GetCurrentTool());
    ASSERT_NE(pick, nullptr);
    EXPECT_EQ(pick->GetModeFlags(), 57087u);
    EXPECT_FALSE(Shown(&page->Edited())) << "the text follows the cursor instead";
    // During the pick the text is in the drag list and not in the element tree, so it is displayed
    // once, at the cursor.
    EXPECT_FALSE(DragList().IsEmpty());
    // The point as the pick mode gives it to its completion.
    pick->GetPicked().AddTail(new ElPick(nullptr, static_cast<COneUsinage*>(nullptr), 20, 10, 0));
    // The completion is called by hand, so the point is supplied in both places a real pick fills:
    // the mode's picked list and the last picked point.
    LastPickedPoint() = CVector(20, 10, 0);
    EXPECT_TRUE(EditPagePointDone(0));
    UiTestProcessEvents();
    double x, y, z;
    ASSERT_TRUE(page->grid.GetPointValue(page->itemOrigin, x, y, z));
    EXPECT_NEAR(x, 20, 1e-6);
    EXPECT_NEAR(y, 10, 1e-6);
    EXPECT_LT(page->Edited().GetPosition().Dist(CVector(20, 10, 0)), 1e-6);
    EXPECT_TRUE(Shown(&page->Edited()));
    // The completed pick must release the view; the grid, the text and the tree have already been
    // checked at the new origin (20, 10).
    EXPECT_EQ(d->GetCurrentTool(), nullptr);
}
