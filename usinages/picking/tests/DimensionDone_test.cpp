// Dimensions, measures and element information: a dimension stored from the preview, a
// dragged dimension changed in place and given back to its own list, the edit dialog's shared
// groups and the shared style, and the inquiry dialogs answered by the test hook.
#include "PickFixture.h"

#include <cmath>
#include <map>

#include "drawing/DimensionDialogs.h"
#include "frame/FrameCommands.h"
#include "geometry/AnnotationSettings.h"
#include "geometry/Arc_type.h"
#include "geometry/Dimension_type.h"
#include "geometry/ElPick.h"
#include "geometry/Point_type.h"
#include "geometry/Referentiel.h"
#include "geometry/Segment_type.h"
#include "geometry/Spline_type.h"
#include "picking/DimensionDone.h"
#include "picking/PickElem.h"
#include "picking/PickPoint.h"

namespace {

// Records the ids of the starters that ran, in order. It is a function with a static inside, so
// the captureless handlers can reach it; it outlives each test, which is why SetUp clears it.
std::vector<UINT>& DimPosted()
{
    static std::vector<UINT> ids;
    return ids;
}

// The tests call the completion routines directly on picks filled by hand, while four starters are
// replaced by recorders, so a restart appears as an id in DimPosted and opens no new pick. The
// annotation settings and the preview list are shared by the whole program, so both are put back
// to a known state around each test.
class DimensionTest : public pickfix::PickViewTest {
protected:
    void SetUp() override
    {
        PickViewTest::SetUp();
        DimPosted().clear();
        for (UINT id : {30127u, 30156u, 30111u, 30110u}) {
            // The entry is saved before the next statement replaces it, and only if the command
            // was registered.
            if (const CFrameCommand* c = FrameCommands_Find(id))
                starters[id] = *c;
            // The handler's id is its own parameter, not the loop variable: it records the id it
            // is called with.
            FrameCommands_Register(id, id, [](UINT id) { DimPosted().push_back(id); });
        }
        geom = dynamic_cast<CGeom_pool*>(pool);
        ASSERT_NE(geom, nullptr);
        // Gives each test the default style, whatever ran before; the cancel test relies on its
        // arrow angle.
        GetAnnotationSettings() = CAnnotationSettings();
    }
    void TearDown() override
    {
        for (auto& [id, c] : starters)
            FrameCommands_Register(id, id, c.run, c.update);
        // This only empties the list of pointers. The preview elements belong to the test that
        // added them, which deletes them itself.
        PreviewList().RemoveAll();
        GetAnnotationSettings() = CAnnotationSettings();
        PickViewTest::TearDown();
    }
    // An element pick holding the elements.
    CPick* Picks(CommandCallback routine, std::vector<CGraphicElem*> elems)
    {
        d->DeleteCurrentTool();
        frame->SetCommandCallback(routine);
        auto* pick = new CPickElem(d, 0xFFFF, 1, 0xFFFFFFFF, nullptr);
        d->SetCurrentTool(pick);
        // Each record gets the point (0, 0, 0), so this helper suits only tests where the picked
        // position doesn't matter.
        for (CGraphicElem* e : elems)
            pick->GetPicked().AddTail(new ElPick(e, pool, 0, 0, 0));
        return pick;
    }
    // A linear dimension of a horizontal segment, its text above it.
    CDimension_type* Dimension(double y, int decimals, const char* text = "@DIM")
    {
        // The segment is 10 long, so the dimension measures 10, with its text 3 above the middle.
        // Segment and dimension both go into the pool; y keeps several pairs apart.
        auto* s = Draw(new CSegment_type(CVector(0, y, 0), CVector(10, y, 0)));
        auto* dim = new CDimension_type(s, CVector(5, y, 0), CVector(5, y + 3, 0));
        dim->m_Decimals = static_cast<signed char>(decimals);
        dim->m_Template = text;
        dim->Compute(CVector(5, y + 3, 0), true);
        return Draw(dim);
    }
    // Gives a text and not a bool: a variable that the dialog step never filled stays empty and
    // matches neither answer.
    std::string Checked(CDialog& dlg, int id) { return dlg.IsDlgButtonChecked(id) ? "on" : "off"; }
    // The frame's own starters, put back after each test.
    std::map<UINT, CFrameCommand> starters;
    CGeom_pool* geom = nullptr;
};

}  // namespace

// Three rounds: no preview candidate, then one candidate, then no picks at all. The first two
// start the command again, and only the second stores something.
TEST_F(DimensionTest, CreationStoresTheLastPreviewCandidateInOneUndoStep)
{
    auto* s = Draw(new CSegment_type(CVector(0, 0, 0), CVector(10, 0, 0)));
    // The colour 4 set here is looked for on the stored dimension, which must take the document's
    // current attributes.
    d->m_CurrentAttributes.Set(4, -1, -1, nullptr);
    d->SetModifiedFlag(FALSE);
    // No candidate: nothing is stored and the command starts again.
    Picks(&CreateDimensionDone, {s});
    ASSERT_TRUE(CreateDimensionDone(0));
    UiTestProcessEvents();
    EXPECT_EQ(geom->GetStepCount(), 0);
    EXPECT_FALSE(d->IsModified());
    EXPECT_EQ(DimPosted(), std::vector<UINT>{30127});
    // The recorder starts no pick, so no tool is current after the restart.
    EXPECT_EQ(d->GetCurrentTool(), nullptr);

    auto* preview = new CDimension_type(s, CVector(5, 0, 0), CVector(5, 4, 0));
    preview->Compute(CVector(5, 4, 0), true);
    // A plain segment stands ahead of the dimension, so taking the head of the list without
    // looking at its type would not yield a dimension.
    PreviewList().AddTail(new CSegment_type(CVector(0, 0, 0), CVector(1, 1, 0)));
    PreviewList().AddTail(preview);
    Picks(&CreateDimensionDone, {s});
    ASSERT_TRUE(CreateDimensionDone(0));
    CDimension_type* made = nullptr;
    for (POSITION p = pool->geometry->GetHeadPosition(); p;)
        if (auto* e = dynamic_cast<CDimension_type*>(pool->geometry->GetNext(p)))
            made = e;
    ASSERT_NE(made, nullptr);
    EXPECT_NE(made, preview) << "a copy of the candidate";
    EXPECT_EQ(made->GetAttributes().GetColor(), 4);
    // The measured value is the segment's length, from 0 to 10.
    EXPECT_NEAR(made->GetValue(), 10, 1e-9);
    EXPECT_EQ(geom->GetStepCount(), 1);
    EXPECT_TRUE(d->IsModified());
    geom->Undo();
    EXPECT_FALSE(pool->geometry->Find(made));
    for (POSITION p = PreviewList().GetHeadPosition(); p;)
        delete PreviewList().GetNext(p);
    // With fewer picks than needed: no restart.
    UiTestProcessEvents();
    // The events just processed delivered the restart of the second round; it is wiped so that the
    // list shows only what the last round posts.
    DimPosted().clear();
    Picks(&CreateDimensionDone, {});
    ASSERT_TRUE(CreateDimensionDone(0));
    UiTestProcessEvents();
    EXPECT_TRUE(DimPosted().empty());
    EXPECT_EQ(frame->GetCommandCallback(), nullptr);
}

// Begin takes the dimension out of its list and remembers it, and DimensionMoveDone applies the
// preview to it and puts it back. Pointers to the dimension must stay valid throughout, so the
// tests look for the same address.
TEST_F(DimensionTest, DraggedDimensionIsChangedInPlaceAndGoesBackToItsOwnList)
{
    CDimension_type* dim = Dimension(0, 2);
    const CVector before = dim->GetTextPosition();
    d->SetModifiedFlag(FALSE);
    DimensionMove_Begin(d, dim);
    EXPECT_FALSE(pool->geometry->Find(dim));
    EXPECT_EQ(DimensionMove_Current(), dim);
    // The preview is a separate copy with its text at y 8. Only its values may reach dim; the copy
    // remains the test's to delete.
    CDimension_type* moved = dim->Duplicate();
    moved->Compute(CVector(5, 8, 0), false);
    PreviewList().AddHead(moved);
    Picks(&DimensionMoveDone, {});
    ASSERT_TRUE(DimensionMoveDone(0));
    ASSERT_TRUE(pool->geometry->Find(dim)) << "the same element, not a new one";
    EXPECT_EQ(DimensionMove_Current(), nullptr);
    EXPECT_NEAR(dim->GetTextPosition().y, 8, 1e-9);
    EXPECT_TRUE(d->IsModified());
    // Leaving the list, changing and coming back count together as one step.
    EXPECT_EQ(geom->GetStepCount(), 1);
    geom->Undo();
    EXPECT_TRUE(pool->geometry->Find(dim));
    EXPECT_TRUE(dim->GetTextPosition().IsNear(before, 1e-9)) << "one undo brings it back";
    // The list is emptied before the copy is deleted, so it never holds a dead pointer.
    PreviewList().RemoveAll();
    delete moved;

    // A dimension of another item goes back to that item, on completion and without a pick.
    auto* s = new CSegment_type(CVector(0, 20, 0), CVector(10, 20, 0));
    auto* other = new CDimension_type(s, CVector(5, 20, 0), CVector(5, 23, 0));
    other->Compute(CVector(5, 23, 0), true);
    // The segment and the dimension go into the item's own list, not the pool's, so a return to
    // the pool would show up below.
    CTestOperation* item = Contour({s, other}, 5, 0);
    // Without a pick the routine returns false, but it still has to give the dimension back, or it
    // would belong to no list.
    for (bool withPick : {true, false}) {
        DimensionMove_Begin(d, other);
        EXPECT_FALSE(item->geometry->Find(other));
        d->DeleteCurrentTool();
        if (withPick)
            Picks(&DimensionMoveDone, {});
        EXPECT_EQ(DimensionMoveDone(0), withPick);
        EXPECT_TRUE(item->geometry->Find(other)) << withPick;
        EXPECT_FALSE(pool->geometry->Find(other)) << withPick;
    }
}

// The two dimensions differ in decimals and text but share their arrows. A shared group opens
// ticked with its value, a differing one unticked with a default, here 0 decimals and the plain
// template.
TEST_F(DimensionTest, EditOpensWithTheSharedGroupsAndAppliesTheTickedOnes)
{
    CDimension_type* a = Dimension(0, 1, "L=@DIM");
    CDimension_type* b = Dimension(10, 2, "@DIM mm");
    a->m_Arrow1 = b->m_Arrow1 = 1;
    d->SetModifiedFlag(FALSE);
    std::string decimalsTick, textTick, arrowsTick;
    int decimalsShown = -1;
    CString textShown;
    // The step reads the opening state first, because the clicks after it change the ticks.
    UiTestPushDialogStep([&](CDialog& w) {
        auto& dlg = dynamic_cast<CEditDimension&>(w);
        decimalsTick = Checked(dlg, CEditDimension::IDC_APPLY_DECIMALS);
        textTick = Checked(dlg, CEditDimension::IDC_APPLY_TEXT);
        arrowsTick = Checked(dlg, CEditDimension::IDC_APPLY_ARROWS);
        decimalsShown = static_cast<CComboBox*>(dlg.GetDlgItem(CEditDimension::IDC_DECIMALS))->GetCurSel();
        dlg.GetDlgItemText(CEditDimension::IDC_TEXT, textShown);
        // The group opened unticked, so this click turns it on; without it the 3 chosen next would
        // not be written.
        UiTestClickButton(&dlg, CEditDimension::IDC_APPLY_DECIMALS);
        UiTestChooseComboItem(dlg.GetDlgItem(CEditDimension::IDC_DECIMALS), 3);
        // The arrow angle is typed in degrees and kept in the shared settings in radians: 30
        // becomes 0.5236.
        UiTestTypeText(&dlg, CEditDimension::IDC_ARROW_ANGLE, "30");
        UiTestClickButton(&dlg, IDOK);
    });
    Picks(&EditDimensionDone, {a, b});
    ASSERT_TRUE(EditDimensionDone(0));
    UiTestProcessEvents();
    EXPECT_EQ(decimalsTick, "off");
    EXPECT_EQ(decimalsShown, 0);
    EXPECT_EQ(textTick, "off");
    EXPECT_EQ(textShown, "@DIM");
    EXPECT_EQ(arrowsTick, "on");
    EXPECT_EQ(a->m_Decimals, 3);
    EXPECT_EQ(b->m_Decimals, 3);
    EXPECT_EQ(a->m_Template, "L=@DIM") << "an unticked text keeps each text";
    EXPECT_EQ(b->m_Template, "@DIM mm");
    // The value 10 with three decimals, written with a comma, inside the text that a kept.
    EXPECT_EQ(a->GetDisplayText(), "L=10,000");
    EXPECT_NEAR(GetAnnotationSettings().arrowAngle, 0.5236, 1e-4);
    EXPECT_TRUE(d->IsModified()) << "the edit must be saved";
    // The edit adds no undo step, so the modified flag is its only trace in the document.
    EXPECT_EQ(geom->GetStepCount(), 0);
    EXPECT_EQ(DimPosted(), std::vector<UINT>{30156});
}

// Cancel must drop what was typed, the 5 decimals and the angle 45. Values that are written all
// the same are the loaded ones, and only for shared groups.
TEST_F(DimensionTest, EditCancelledWritesTheLoadedValuesAndChangesNothing)
{
    CDimension_type* a = Dimension(0, 2);
    CDimension_type* b = Dimension(10, 2);
    // a keeps 0 here, so the arrows differ and their group isn't shared; writing it would level
    // one of the two.
    b->m_Arrow2 = 2;
    d->SetModifiedFlag(FALSE);
    UiTestPushDialogStep([&](CDialog& w) {
        auto& dlg = dynamic_cast<CEditDimension&>(w);
        UiTestChooseComboItem(dlg.GetDlgItem(CEditDimension::IDC_DECIMALS), 5);
        UiTestTypeText(&dlg, CEditDimension::IDC_ARROW_ANGLE, "45");
        UiTestClickButton(&dlg, IDCANCEL);
    });
    Picks(&EditDimensionDone, {a, b});
    ASSERT_TRUE(EditDimensionDone(0));
    EXPECT_EQ(a->m_Decimals, 2);
    EXPECT_EQ(b->m_Decimals, 2);
    EXPECT_EQ(a->m_Arrow2, 0) << "the arrows differ: not written";
    EXPECT_EQ(b->m_Arrow2, 2);
    // Still the default of 15 degrees, not the 45 that was typed.
    EXPECT_NEAR(GetAnnotationSettings().arrowAngle, 15 * M_PI / 180, 1e-12);
    EXPECT_FALSE(d->IsModified());

    // The last record no dimension: no dialog, and an earlier edit's values are not written.
    EditDimensionDialog().decimals = 7;
    // The dialog object is shared between calls. These values stand for an earlier edit: if the
    // routine wrote them without showing the dialog, a would get 7 decimals.
    EditDimensionDialog().applyDecimals = 1;
    auto* s = Draw(new CSegment_type(CVector(0, 40, 0), CVector(10, 40, 0)));
    int shown = 0;
    // Queued although no dialog is expected: should one open, it is counted and closed, and the
    // test doesn't hang on it.
    UiTestPushDialogStep([&](CDialog& w) {
        ++shown;
        UiTestClickButton(&w, IDCANCEL);
    });
    Picks(&EditDimensionDone, {a, s});
    ASSERT_TRUE(EditDimensionDone(0));
    UiTestProcessEvents();
    EXPECT_EQ(shown, 0);
    EXPECT_EQ(a->m_Decimals, 2);
    EXPECT_FALSE(d->IsModified());
    // The step above was never used; the reset drops it so that it can't answer a dialog of a
    // later test.
    UiTestReset();
}

TEST_F(DimensionTest, MeasureNeedsTwoPicksAndShowsTheirDistance)
{
    auto* h = Draw(new CSegment_type(CVector(0, 0, 0), CVector(10, 0, 0)));
    auto* v = Draw(new CSegment_type(CVector(20, 0, 0), CVector(20, 10, 0)));
    int shown = 0;
    // One step for the whole test. The round with one pick must leave it unused, and the round
    // with two picks consumes it.
    UiTestPushDialogStep([&](CDialog& w) {
        ++shown;
        UiTestClickButton(&w, IDOK);
    });
    d->DeleteCurrentTool();
    auto* one = new CPickPoint(d, 52991, 2, 2, nullptr, nullptr);
    d->SetCurrentTool(one);
    frame->SetCommandCallback(&MeasureDone);
    one->GetPicked().AddTail(new ElPick(h, pool, 10, 0, 0));
    ASSERT_TRUE(MeasureDone(0));
    EXPECT_EQ(shown, 0) << "one pick: no dialog";
    // With too few picks the command ends and doesn't start again.
    EXPECT_EQ(frame->GetCommandCallback(), nullptr);

    CMesureElem dlg;
    // The lines are read without showing the dialog. From (10, 0) to (20, 10) the distance is the
    // root of 200, 14.1421, at 45 degrees. The shortest way between the segments runs from (10, 0)
    // to (20, 0), which gives 10.
    dlg.SetPicks(ElPick(h, pool, 10, 0, 0), ElPick(v, pool, 20, 10, 0));
    std::map<std::string, std::string> lines;
    // The labels are converted because of the degree sign. A label that is missing reads as an
    // empty text in the map, and its check fails.
    for (const auto& [label, value] : dlg.Lines())
        lines[Cp1252ToUtf8(label.GetString())] = value.GetString();
    EXPECT_EQ(lines["Distance"], "14.1421");
    EXPECT_EQ(lines["Delta X"], "10.0000");
    EXPECT_EQ(lines["Angle (°)"], "45.0000");
    EXPECT_EQ(lines["Distance mini"], "10.0000");
    EXPECT_EQ(lines["Angle entre segments (°)"], "90.0000");

    auto* two = new CPickPoint(d, 52991, 2, 2, nullptr, nullptr);
    d->SetCurrentTool(two);
    frame->SetCommandCallback(&MeasureDone);
    two->GetPicked().AddTail(new ElPick(h, pool, 10, 0, 0));
    two->GetPicked().AddTail(new ElPick(v, pool, 20, 10, 0));
    ASSERT_TRUE(MeasureDone(0));
    UiTestProcessEvents();
    EXPECT_EQ(shown, 1);
    // One id for the two rounds: only the complete measure started the command again.
    EXPECT_EQ(DimPosted(), std::vector<UINT>{30111});
}

// The title is chosen by the element's type. A dimension is none of the four known kinds and gets
// the fallback title.
TEST_F(DimensionTest, InformationTitleFollowsTheTypeCode)
{
    auto* circle = new CArc_type;
    circle->SetCircle(CVector(5, 0, 0), CVector(0, 0, 0), CVector(0, 0, 1));
    auto* spline = new CSpline_type;
    const struct {
        CGraphicElem* elem;
        const char* title;
    } cases[] = {
        {new CPoint_type(1, 2, 3), "Informations point"},
        {new CSegment_type(CVector(0, 0, 0), CVector(3, 4, 0)), "Informations segment"},
        {circle, "Informations arc"},
        {spline, "Informations spline"},
        {Dimension(30, 2), "Type inconu"},
    };
    for (const auto& c : cases) {
        CInfoElem dlg;
        dlg.SetElements(ElPick(c.elem, pool, 0, 0, 0));
        EXPECT_EQ(Cp1252ToUtf8(dlg.Title().GetString()), c.title);
    }
    // The segment from (0, 0) to (3, 4) is 5 long, shown with four decimals.
    CInfoElem seg;
    seg.SetElements(ElPick(cases[1].elem, pool, 0, 0, 0));
    bool length = false;
    // The result accumulates over the lines, so the length may stand anywhere among them.
    for (const auto& [label, value] : seg.Lines())
        length |= label == "Longueur" && value == "5.0000";
    EXPECT_TRUE(length);
    // Stops before the fifth element: the first four were never drawn and belong to the test,
    // while the dimension went into the pool.
    for (int i = 0; i < 4; ++i)
        delete cases[i].elem;

    // Through the command: the dialog runs, then the command starts again.
    auto* s = Draw(new CSegment_type(CVector(0, 0, 0), CVector(3, 4, 0)));
    CString caption;
    // The caption is copied while the window exists and compared after the dialog has closed.
    UiTestPushDialogStep([&](CDialog& w) {
        w.GetWindowText(caption);
        UiTestClickButton(&w, IDOK);
    });
    Picks(&ElemInfoDone, {s});
    ASSERT_TRUE(ElemInfoDone(0));
    UiTestProcessEvents();
    EXPECT_EQ(caption, "Informations segment");
    EXPECT_EQ(DimPosted(), std::vector<UINT>{30110});
}

// The same move as in the test above, but driven by the real command and mouse events.
TEST_F(DimensionTest, DraggingADimensionThroughTheCommandMovesThatDimension)
{
    // Replaces the recorder from SetUp with the saved starter, so the command opens its pick and
    // can start again at the end.
    FrameCommands_Register(30127, 30127, starters[30127].run, starters[30127].update);
    frame->SetCommandCallback(nullptr);
    CDimension_type* dim = Dimension(0, 2);
    // Drawing the dimension must not count towards the single step expected after the drag.
    geom->ClearUndo();
    const CVector text = dim->GetTextPosition();
    ASSERT_TRUE(frame->OnCommand(30127, 0));
    ASSERT_NE(frame->GetCurrentPick(), nullptr);
    EXPECT_EQ(frame->GetCommandCallback(), &CreateDimensionDone);
    Mouse(WM_MOUSEMOVE, Px(text.x, text.y));
    Mouse(WM_LBUTTONDOWN, Px(text.x, text.y), MK_LBUTTON);
    // Pressing on the text of an existing dimension takes hold of it and doesn't begin a new one.
    EXPECT_EQ(DimensionMove_Current(), dim);
    Mouse(WM_MOUSEMOVE, Px(text.x, text.y + 4), MK_LBUTTON);
    // Releasing the button completes the move; no further click is needed.
    Mouse(WM_LBUTTONUP, Px(text.x, text.y + 4));
    UiTestProcessEvents();
    ASSERT_TRUE(pool->geometry->Find(dim)) << "that very dimension";
    EXPECT_EQ(DimensionMove_Current(), nullptr);
    // The tolerance is wide because the position went through mouse pixels; the undo below is
    // compared exactly.
    EXPECT_NEAR(dim->GetTextPosition().y, text.y + 4, 0.2);
    EXPECT_EQ(geom->GetStepCount(), 1);
    geom->Undo();
    EXPECT_TRUE(dim->GetTextPosition().IsNear(text, 1e-9));
    EXPECT_NE(frame->GetCurrentPick(), nullptr) << "the command has started again";
}
