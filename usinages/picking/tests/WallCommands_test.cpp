// The wall commands through the frame and the view: "Ouverture Paroi" with its dialog
// "Contours Ouverts", "Dépouille" with "Réglages dépouilles", their refusals, and the element
// picks of the side panel's edit pages.
#include "ModelClicks.h"

#include <cmath>

#include "contours/pages/Attaches.h"
#include "drawing/Drafts.h"
#include "frame/UsinagesView.h"
#include "frame/UviewPageEdit.h"
#include "geometry/DoubleArray.h"
#include "geometry/Matrix44.h"
#include "geometry/Segment_type.h"
#include "picking/PickElem.h"
#include "picking/PocketOpen.h"
#include "picking/WallCommands.h"
#include "ui/Controls.h"

using pickfix::PickViewTest;

namespace {

// Drives the wall commands by clicks on square contours and reads the result from the draft arrays
// of the operation, which hold one entry per wall.
class WallTest : public ModelClickTest {
protected:
    void SetUp() override
    {
        ModelClickTest::SetUp();
    }
    // Ends a pick that could take a further element, at a spot away from the contours of these
    // tests.
    void Middle() { Mouse(WM_MBUTTONDOWN, Pixel(-35, 25), MK_MBUTTON); }
    // A closed square contour of side 20 from (x, y), its walls bottom, right, top, left.
    CTestOperation* Square(double x, double y, double topZ = 0)
    {
        // The walls get the indexes 0 to 3 in this order. The last one ends at Z 1 while the first
        // starts at Z 0, so the contour closes in XY but not in Z, and topZ tilts it further.
        return Contour({new CSegment_type(CVector(x, y, 0), CVector(x + 20, y, 0)),
                        new CSegment_type(CVector(x + 20, y, 0), CVector(x + 20, y + 20, 0)),
                        new CSegment_type(CVector(x + 20, y + 20, 0), CVector(x, y + 20, topZ)),
                        new CSegment_type(CVector(x, y + 20, topZ), CVector(x, y, 1.0))});
    }
    // Gives -1 when the operation has no array or the wall lies beyond it, which keeps an unset
    // wall apart from type 0, a closed one.
    int Type(COneUsinage* op, int wall)
    {
        return op->draftTypes && wall < op->draftTypes->GetSize() ? op->draftTypes->GetAt(wall) : -1;
    }
    int Messages(const char* utf8)
    {
        int n = 0;
        // The boxes hold code page 1252 text while the expected strings are UTF-8, so accents
        // match only after the conversion. Returning a count lets a test require that a message
        // came exactly once.
        for (const CString& t : UiTestMessageBoxTexts())
            if (Cp1252ToUtf8(t.GetString()) == utf8)
                ++n;
        return n;
    }
};

}  // namespace

// The walls are clicked as 3, then 0, so the run to open passes the end of the contour and wraps
// to its start. Walls 1 and 2 must stay closed.
TEST_F(WallTest, TwoWallsLastThenFirstOpenTheRunAcrossTheEnd)
{
    CTestOperation* op = Square(0, 0);
    bool comboGreyed = false, comboEnabledAfter = false;
    CString shown;
    // The capture by reference works because the dialog opens during the second click, while these
    // locals still exist.
    UiTestPushDialogStep([&](CDialog& dlg) {
        auto& p = dynamic_cast<CPocket_open&>(dlg);
        EXPECT_EQ(p.m_FirstWall, 3);
        EXPECT_EQ(p.m_LastWall, 0);
        // The overlap can be chosen only for an open wall: the box is greyed at first and becomes
        // usable once the open button is clicked.
        comboGreyed = !p.GetDlgItem(CPocket_open::IDC_OVERLAP)->IsWindowEnabled();
        p.GetDlgItemText(CPocket_open::IDC_OVERLAP, shown);
        UiTestClickButton(&p, CPocket_open::IDC_OPEN);
        comboEnabledAfter = p.GetDlgItem(CPocket_open::IDC_OVERLAP)->IsWindowEnabled() != FALSE;
        p.SetDlgItemText(CPocket_open::IDC_OVERLAP, "1mm");
        const std::string out = std::string(MIVO_TEST_SOURCE_DIR) + "/../../../docs/images/wall_opening.png";
        EXPECT_TRUE(UiTestSaveWindowImage(&p, out.c_str()));
        p.OnOK();
    });
    frame->OnCommand(30141, 0);
    ClickAt(0, 10);   // the left wall, the last
    // The second click completes the pick and opens the dialog by itself, so no middle click is
    // needed as with a single wall.
    ClickAt(10, 0);   // the bottom wall, the first
    EXPECT_TRUE(comboGreyed);
    EXPECT_EQ(shown, CString("55%"));
    EXPECT_TRUE(comboEnabledAfter);
    // 127 is the type of an opened wall, 0 that of a closed one.
    EXPECT_EQ(Type(op, 3), 127);
    EXPECT_EQ(Type(op, 0), 127);
    EXPECT_EQ(Type(op, 1), 0);
    EXPECT_EQ(Type(op, 2), 0);
    EXPECT_EQ(op->draftOverlaps->GetAt(3), CString("1mm"));
    EXPECT_TRUE(d->IsModified());
    // The command starts again.
    UiTestProcessEvents();
    EXPECT_NE(frame->GetCurrentPick(), nullptr);
}

// Opens a single wall through the command, then closes one through a dialog built directly on a
// contour.
TEST_F(WallTest, OneWallAloneAndClosedAgain)
{
    CTestOperation* op = Square(0, 0);
    UiTestPushDialogStep([](CDialog& dlg) {
        auto& p = dynamic_cast<CPocket_open&>(dlg);
        UiTestClickButton(&p, CPocket_open::IDC_OPEN);
        p.OnOK();
    });
    frame->OnCommand(30141, 0);
    ClickAt(20, 10);
    // One wall is enough, but the pick would still wait for a second; the middle button ends it
    // here.
    Middle();
    EXPECT_EQ(Type(op, 1), 127);
    EXPECT_EQ(Type(op, 0), 0);
    EXPECT_EQ(Type(op, 2), 0);
    // A wall already open: the dialog opens on "Ouvert" with its text; "Fermé" writes type 0.
    CTestOperation* other = Square(-30, -25);
    // The three arrays are read by wall index side by side, so all get four entries before wall 1
    // is marked open.
    other->draftAngles->SetSize(4);
    other->draftTypes->SetSize(4);
    other->draftOverlaps->SetSize(4);
    other->draftTypes->SetAt(1, 127);
    for (int w = 0; w < 4; ++w)
        other->draftOverlaps->SetAt(w, "5mm");
    CGraphicElem* wall = other->geometry->GetAt(other->geometry->FindIndex(1));
    // Without a second wall the first one is also the last, so both indexes are 1.
    CPocket_open again(other, wall, nullptr);
    EXPECT_EQ(again.Open_Mode, 1);
    EXPECT_EQ(again.Overlap_Text, CString("5mm"));
    EXPECT_EQ(again.m_FirstWall, 1);
    EXPECT_EQ(again.m_LastWall, 1);
    UiTestPushDialogStep([](CDialog& dlg) {
        UiTestClickButton(&dlg, CPocket_open::IDC_CLOSED);
        static_cast<CPocket_open&>(dlg).OnOK();
    });
    EXPECT_EQ(again.DoModal(), IDOK);
    // The OK must write the closed type over the 127 set above, not merely leave the wall alone.
    EXPECT_EQ(Type(other, 1), 0);
}

// No dialog step is queued, so a dialog opened by mistake would raise the unanswered count
// compared at the end.
TEST_F(WallTest, PicksOnTwoContoursAndFreeElementsOpenNoDialog)
{
    Square(0, 0);
    Square(-30, -25);
    const size_t unanswered = UiTestUnansweredDialogs().size();
    frame->OnCommand(30141, 0);
    ClickAt(10, 0);
    // The bottom wall of the second square: two valid walls, but of different contours, which is
    // refused with one message.
    ClickAt(-20, -25);
    EXPECT_EQ(Messages("Les éléments doivent être choisis sur la meme surface"), 1);
    d->DeleteCurrentTool();
    // A segment of the drawing belongs to no contour, so the drafts command has no walls to work
    // on and only starts again.
    Draw(new CSegment_type(CVector(-30, 10, 0), CVector(-25, 10, 0)));
    frame->OnCommand(30102, 0);
    ClickAt(-28, 10);
    Middle();
    EXPECT_EQ(UiTestUnansweredDialogs().size(), unanswered);
    UiTestProcessEvents();
    EXPECT_NE(frame->GetCurrentPick(), nullptr);
}

// Two contours show what counts as closed: an angle of two segments is refused, a square with a
// gap in Z is accepted.
TEST_F(WallTest, DraftsOnAClosedContourOnlyClosureInXY)
{
    // Open in XY: refused.
    auto* open = Contour({new CSegment_type(CVector(-30, -20, 0), CVector(-10, -20, 0)),
                          new CSegment_type(CVector(-10, -20, 0), CVector(-10, -5, 0))});
    (void)open;
    frame->OnCommand(30102, 0);
    ClickAt(-20, -20);
    Middle();
    EXPECT_EQ(Messages("Dépouilles non applicable sur les profils ouverts"), 1);
    d->DeleteCurrentTool();
    // Closed in XY though not in Z: the dialog; 5 degrees on the picked wall only.
    CTestOperation* op = Square(0, 0, 3);
    UiTestPushDialogStep([](CDialog& dlg) {
        auto& r = dynamic_cast<CDrafts&>(dlg);
        EXPECT_EQ(r.m_Angle, 0);
        EXPECT_EQ(r.m_ChangeMode, 0);
        r.SetDlgItemText(CDrafts::IDC_ANGLE, "5");
        r.OnOK();
    });
    frame->OnCommand(30102, 0);
    ClickAt(20, 10);
    Middle();
    ASSERT_GE(op->draftAngles->GetCount(), 4);
    // The 5 typed in degrees is stored in radians with its sign reversed, about -0.0873, at index
    // 1 of the right wall that was clicked.
    EXPECT_NEAR(op->draftAngles->ElementAt(1), -5 * M_PI / 180, 1e-12);
    EXPECT_EQ(op->draftAngles->ElementAt(0), 0);
    EXPECT_EQ(Type(op, 1), 0);
}

namespace {

// An edit page that records the two pick messages and answers them itself; the others go on to the
// real page.
struct PickPage : CUviewPageEdit {
    LRESULT WindowProc(UINT message, WPARAM w, LPARAM l) override
    {
        if (message == GM_SETPOINTVALUE || message == GM_NOSELECTION) {
            got.push_back(message);
            // Noted on arrival, because the pick may be gone by the time the test can look.
            toolWhenTaken = doc && doc->GetCurrentTool() != nullptr;
            return 0;
        }
        return CUviewPageEdit::WindowProc(message, w, l);
    }
    std::vector<UINT> got;
    bool toolWhenTaken = false;
    CUsinagesDoc* doc = nullptr;
};

}  // namespace

TEST_F(WallTest, EditPagePickHandsThePicksToTheOpenPage)
{
    Draw(new CSegment_type(CVector(0, 0, 0), CVector(10, 0, 0)));
    PickPage page;
    page.doc = d;
    CUviewPSheet& sheet = frame->GetSideView()->GetSheet();
    sheet.AddPage(&page);
    // The test counts on the added page being the one at index 3, and the assertion below stops it
    // if another page is active.
    sheet.SetActivePage(3);
    CGraphic::SetOpenEditPage(&page);
    ASSERT_EQ(sheet.GetActiveIndex(), 3);
    // A pick with a record: 1516 while the pick is still current.
    d->SetCurrentTool(new CPickElem(d, 0xFFFF, 1, 1, nullptr));
    frame->SetCommandCallback(&EditPagePickDone);
    // This pick takes exactly one element, so a single click completes it and runs
    // EditPagePickDone.
    ClickAt(5, 0);
    ASSERT_FALSE(page.got.empty());
    EXPECT_EQ(page.got.back(), static_cast<UINT>(GM_SETPOINTVALUE));
    EXPECT_TRUE(page.toolWhenTaken);
    // The pick gone: 1517.
    d->DeleteCurrentTool();
    // Called by hand with no tool left: the page must still be told, so that it does not wait for
    // a value.
    EXPECT_TRUE(EditPagePickDone(0));
    EXPECT_EQ(page.got.back(), static_cast<UINT>(GM_NOSELECTION));
    // A pick without a record is ended.
    d->SetCurrentTool(new CPickElem(d, 0xFFFF, 1, 1, nullptr));
    EXPECT_TRUE(EditPagePickDone(0));
    EXPECT_EQ(d->GetCurrentTool(), nullptr);
    // The page is a local object, so both the open page pointer and the sheet must let go of it
    // before the test returns.
    CGraphic::SetOpenEditPage(nullptr);
    sheet.RemovePage(&page);
}

TEST_F(WallTest, TabsOpenTheDialogOfThePickedContourAndDropTheUndo)
{
    CTestOperation* op = Square(0, 0);
    // A drawing step that the tabs dialog makes impossible to undo.
    auto* geom = static_cast<CGeom_pool*>(pool);
    geom->NewUndoStep();
    geom->AddElem(new CSegment_type(CVector(-30, -20, 0), CVector(-25, -20, 0)));
    // Makes sure there is a step to lose; otherwise the count of 0 below would prove nothing.
    ASSERT_EQ(geom->GetCursor(), 1u);
    COneUsinage* shown = nullptr;
    bool pickGone = false;
    UiTestPushDialogStep([&](CDialog& dlg) {
        auto& tabs = dynamic_cast<CAttaches&>(dlg);
        shown = tabs.operation;
        // The pick must already be gone while the dialog is open, unlike the edit page pick, which
        // is still current when its message arrives.
        pickGone = d->GetCurrentTool() == nullptr;
        tabs.EndDialog(IDCANCEL);
    });
    frame->OnCommand(30151, 0);
    ClickAt(20, 10);
    EXPECT_EQ(shown, op);
    EXPECT_TRUE(pickGone);
    // The dialog was cancelled, and the undo is dropped all the same.
    EXPECT_EQ(geom->GetStepCount(), 0);
    UiTestProcessEvents();
    EXPECT_NE(frame->GetCurrentPick(), nullptr);
    // A free element: no dialog, the command starts again.
    const size_t unanswered = UiTestUnansweredDialogs().size();
    // Lands on the free segment added above, which belongs to no contour. One click completes this
    // command's pick.
    ClickAt(-28, -20);
    EXPECT_EQ(UiTestUnansweredDialogs().size(), unanswered);
    UiTestProcessEvents();
    EXPECT_NE(frame->GetCurrentPick(), nullptr);
}
