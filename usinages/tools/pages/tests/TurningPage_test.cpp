// The turning cycle page as the first tab of the definition dialog, on the real main frame and
// document: the arrangement by cycle type, the allowances, the thread values, the strategies
// page's mode, the points picked in the view with their markers and the special-thread
// profile picked from the drawing.
#include "../../../picking/tests/PickFixture.h"
#include "../../../picking/tests/SketcherStandIn.h"

#include "ToolPagesTestKit.h"

#include <cmath>
#include <functional>

#include "drilling_turning/holes_dialog/Transformation.h"
#include "geometry/ElPick.h"
#include "geometry/Point_type.h"
#include "geometry/Segment_type.h"
#include "operations/StrategyDlg.h"
#include "operations/Strategies.h"
#include "tools/Cycles_tournage.h"
#include "tools/DefUsi.h"
#include "tools/tests/CycleTestUtil.h"

namespace turnpage_test {

using namespace pickfix;
using P = CCycles_tournage;

// Shares one definition and one page per test. The usual order is Page(), then direct writes to
// the page's members, then Run(), which opens the dialog on those values. Tests also read the page
// after Run(), so they rely on it outliving the dialog window.
class TurningPageTest : public PickViewTest {
protected:
    void SetUp() override
    {
        // The base fixture comes first and is torn down last, so the definition lives entirely
        // inside the life of the frame and document that the base provides.
        PickViewTest::SetUp();
        def = std::make_unique<CDefUsi>();
        def->CreateStrategies(CStrategies::MODE_TURNING);
        def->tool->Family = TOOL_FAMILY_TURN;
        def->tool->type = 0;
        DefUsi_SetEdited(def.get());
    }
    void TearDown() override
    {
        // The registered pointer is cleared before the definition is destroyed, so it does not
        // dangle into the next test.
        DefUsi_SetEdited(nullptr);
        def.reset();
        PickViewTest::TearDown();
    }
    // Has to be called before Run() or Choose(), which both dereference the page. The default kind
    // lets the cycle type be changed freely; kind 4 gives the page fixed on type 7. Passing an
    // operation gives the page a placement and a profile to work on.
    P* Page(BYTE kind = 0, COneUsinage* op = nullptr)
    {
        page = new P(nullptr, kind, op);
        def->SetCycle(page);
        return page;
    }
    // The definition dialog run with a step on the turning page, then cancelled.
    void Run(std::function<void(CDefUsi&, P&)> step)
    {
        // The step is queued before DoModal because DoModal blocks until the dialog closes; the
        // queued function then runs inside the modal loop. A failed ASSERT in the step returns
        // from the step alone, so the cancel below still happens and the test does not hang.
        UiTestPushDialogStep([this, step](CDialog& d) {
            step(static_cast<CDefUsi&>(d), *page);
            // The step may already have closed the dialog, in which case there is no button left
            // to click.
            if (d.m_hWnd)
                UiTestClickButton(&d, IDCANCEL);
        });
        // The result is dropped. A test that needs it, such as the one confirming with Enter,
        // queues its own step and calls DoModal itself.
        def->DoModal();
    }
    // Takes the cycle type number, not the list position: the list has its own order, so the type
    // is translated first. The page may still refuse the choice, so callers check cycle_type
    // afterwards.
    void Choose(int type) { UiTestChooseComboItem(page->GetDlgItem(P::IDC_CYCLE_TYPE), Turn_Type_To_ListPos(type)); }
    // Stands for a click in the view while a pick is running. The position is in document
    // coordinates, and a null element means a free point that touches nothing. Events are
    // processed at the end so that the dialog is back and its fields are filled before the caller
    // looks at them.
    void CompletePick(CGraphicElem* e, const CVector& at)
    {
        auto* pick = dynamic_cast<CPick*>(d->GetCurrentTool());
        // Leaves this helper only; the calling test goes on and reports its own failures as well.
        ASSERT_NE(pick, nullptr);
        pick->GetPicked().AddTail(new ElPick(e, nullptr, at.x, at.y, at.z));
        pick->CheckComplete();
        UiTestProcessEvents();
    }
    bool InDocument(CGraphicElem* e) { return d->GetElemTree()->Find(e) != nullptr; }

    std::unique_ptr<CDefUsi> def;
    // Plain pointer, replaced by Page() and not deleted by the fixture.
    P* page = nullptr;
};

TEST_F(TurningPageTest, ThreadingAfterRoughingAndBack)
{
    // Written before the dialog exists, so the page has to pick the type up when it is built
    // rather than through a list change.
    Page()->cycle_type = 0;
    Run([&](CDefUsi& d, P& p) {
        EXPECT_EQ(ItemText(&p, P::IDC_CYCLE_TYPE), CString("Ebauche Balayage"));
        EXPECT_TRUE(Visible(&p, P::IDC_CHIP_BREAK));
        EXPECT_FALSE(Visible(&p, P::IDC_PITCH_FROM_DEPTH));
        Choose(5);
        EXPECT_EQ(p.cycle_type, 5);
        // The number of starts has to be at least usable for a thread: it goes from 0 to 1 on
        // entering type 5 and back to 0 on leaving it.
        EXPECT_EQ(p.NB_FILETS.GetValue(), 1);
        EXPECT_EQ(p.start_ext_type, 4);
        EXPECT_EQ(p.end_ext_type, 4);
        // Type 5 imposes extension type 4 at both ends, so the two lists are locked on it.
        EXPECT_FALSE(Enabled(&p, P::IDC_START_EXT_TYPE));
        EXPECT_FALSE(Enabled(&p, P::IDC_END_EXT_TYPE));
        EXPECT_FALSE(Visible(&p, P::IDC_CHIP_BREAK));
        for (int id : {P::IDC_PITCH_FROM_DEPTH, P::IDC_VARIABLE, P::IDC_LBL_THREAD_ANGLE, P::IDC_STEP2,
                       P::IDC_THREAD_ANGLE, P::IDC_DEPTH_FROM_PITCH, P::IDC_DEPTH, P::IDC_STARTS})
            EXPECT_TRUE(Visible(&p, id)) << id;
        EXPECT_FALSE(Visible(&p, P::IDC_DIR_2));
        EXPECT_FALSE(Visible(&p, P::IDC_MAX_ANGLE));
        // The same controls carry other captions by cycle type. Accented letters are written as
        // single-byte escapes (E9 is an acute e); the character after such an escape must not be a
        // hexadecimal digit, or the compiler would take it into the escape.
        EXPECT_EQ(ItemText(&p, P::IDC_THREAD_GROUP), CString("R\xE9glages des informations de filetage"));
        EXPECT_EQ(ItemText(&p, P::IDC_DEPTH_FROM_PITCH), CString("Profondeur filets"));
        EXPECT_EQ(ItemText(&p, P::IDC_LBL_PASS_DEPTH), CString("Prof derni\xE8re passe"));
        EXPECT_EQ(ItemText(&p, P::IDC_LBL_OFFSET_Z), CString("Sur-\xE9paisseur"));
        auto* pictures = static_cast<CComboBox*>(p.GetDlgItem(P::IDC_PICTURES));
        EXPECT_EQ(pictures->GetCount(), 4);
        // A non-zero entry on purpose: the 0 expected after the return to roughing then proves a
        // reset, not a value that was left untouched.
        UiTestChooseComboItem(pictures, 2);
        EXPECT_EQ(p.mode_picture, 2);
        EXPECT_TRUE(UiTestSaveWindowImage(&d, DocImage("turning_page_30112_threading.png").c_str()));
        // Back to roughing.
        Choose(0);
        EXPECT_EQ(p.NB_FILETS.GetValue(), 0);
        EXPECT_EQ(p.mode_picture, 0);
        EXPECT_TRUE(Visible(&p, P::IDC_CHIP_BREAK));
        EXPECT_FALSE(Visible(&p, P::IDC_PITCH_FROM_DEPTH));
        EXPECT_TRUE(Visible(&p, P::IDC_DIR_2));
        EXPECT_TRUE(Visible(&p, P::IDC_MAX_ANGLE));
        EXPECT_EQ(ItemText(&p, P::IDC_THREAD_GROUP), CString("Reglage du brise copeaux"));
        EXPECT_EQ(ItemText(&p, P::IDC_LBL_STARTS), CString("Tps de Pause"));
    });
}

TEST_F(TurningPageTest, APartingOffPageStaysPartingOff)
{
    // Kind 4 starts the page on type 7 without cycle_type being set here.
    Page(4);
    Run([&](CDefUsi&, P& p) {
        EXPECT_EQ(p.cycle_type, 7);
        // Type 8 is accepted on a page of kind 0, so the refusal comes from the kind of the page.
        // Both the member and the list text are checked, since the list has already moved to the
        // new entry and must be put back.
        Choose(8);
        EXPECT_EQ(p.cycle_type, 7);
        EXPECT_EQ(ItemText(&p, P::IDC_CYCLE_TYPE), CString("Tronconnage"));
        EXPECT_EQ(p.start_ext_type, 0);
        EXPECT_EQ(p.end_ext_type, 0);
        EXPECT_EQ(ItemText(&p, P::IDC_START_EXT_TYPE), CString("Aucune"));
        EXPECT_FALSE(Enabled(&p, P::IDC_START_EXT_TYPE));
        EXPECT_FALSE(Enabled(&p, P::IDC_END_EXT_TYPE));
        EXPECT_EQ(ItemText(&p, P::IDC_SIDE_0), CString("Outil \xE0 Gauche"));
        EXPECT_EQ(ItemText(&p, P::IDC_SIDE_1), CString("Outil \xE0 Droite"));
    });
}

TEST_F(TurningPageTest, FacingAndProfileFinishingSwitchTheSide)
{
    Page()->cycle_type = 0;
    Run([&](CDefUsi&, P& p) {
        EXPECT_EQ(p.side, 0);
        // Type 8 moves the side to 2. Type 3 hides that button, so the side has to fall back to 0;
        // otherwise the page would hold a choice that no visible button shows.
        Choose(8);
        EXPECT_EQ(p.side, 2);
        EXPECT_TRUE(page->IsDlgButtonChecked(P::IDC_SIDE_2));
        Choose(3);
        EXPECT_EQ(p.side, 0);
        EXPECT_FALSE(Visible(&p, P::IDC_SIDE_2));
        EXPECT_TRUE(page->IsDlgButtonChecked(P::IDC_SIDE_0));
    });
}

TEST_F(TurningPageTest, TheLockedAllowances)
{
    Page()->cycle_type = 0;
    // With the lock on, the X field is disabled and follows whatever is typed in Z.
    page->OFFSET_LOCK = 1;
    Run([&](CDefUsi&, P& p) {
        EXPECT_FALSE(Enabled(&p, P::IDC_OFFSET_X));
        // An expression, to show that the text is copied as typed while the value is evaluated:
        // the field shows 0.3+0.1 and GetValue gives 0.4.
        UiTestTypeText(&p, P::IDC_OFFSET_Z, "0.3+0.1");
        EXPECT_EQ(ItemText(&p, P::IDC_OFFSET_X), CString("0.3+0.1"));
        EXPECT_DOUBLE_EQ(p.OFFSETX.GetValue(), 0.4);
        // Unlocked: the X allowance is free.
        UiTestClickButton(&p, P::IDC_LOCK);
        EXPECT_EQ(p.OFFSET_LOCK, 0);
        EXPECT_TRUE(Enabled(&p, P::IDC_OFFSET_X));
        // Z becomes 0.5 while X keeps its old expression. This difference is also what the loop
        // below needs to start from.
        UiTestTypeText(&p, P::IDC_OFFSET_Z, "0.5");
        EXPECT_EQ(ItemText(&p, P::IDC_OFFSET_X), CString("0.3+0.1"));
        // Threads and parting-off: X always takes Z.
        for (int type : {5, 9, 7}) {
            // At type 5 the texts still differ, so equality there proves the copy from Z although
            // the lock was released. Types 9 and 7 then check that X stays equal and disabled.
            Choose(type);
            EXPECT_EQ(p.OFFSETX.GetText(), p.OFFSETZ.GetText()) << type;
            EXPECT_FALSE(Enabled(&p, P::IDC_OFFSET_X)) << type;
        }
    });
}

TEST_F(TurningPageTest, RoughingDirectionsAndSweepAngle)
{
    // Type 1 is the case where direction 2 is open and the sweep angle closed; the types in the
    // loop below are the reverse.
    Page()->cycle_type = 1;
    page->direction = 2;
    Run([&](CDefUsi&, P& p) {
        EXPECT_TRUE(Enabled(&p, P::IDC_DIR_2));
        EXPECT_FALSE(Enabled(&p, P::IDC_SWEEP_ANGLE));
        EXPECT_EQ(p.direction, 2);
        for (int type : {0, 2, 11}) {
            // Back to type 1 with direction 2 chosen on each pass. Without this the second type
            // would find direction already at 0 and the fallback would go untested.
            Choose(1);
            UiTestClickButton(&p, P::IDC_DIR_2);
            EXPECT_TRUE(p.IsDlgButtonChecked(P::IDC_DIR_2));
            Choose(type);
            EXPECT_FALSE(Enabled(&p, P::IDC_DIR_2)) << type;
            EXPECT_TRUE(Enabled(&p, P::IDC_SWEEP_ANGLE)) << type;
            // A direction that the new type does not offer must not survive: member and button
            // both have to leave 2.
            EXPECT_EQ(p.direction, 0) << type;
            EXPECT_FALSE(p.IsDlgButtonChecked(P::IDC_DIR_2)) << type;
        }
    });
}

TEST_F(TurningPageTest, AnAutomaticApproachLeavesTheDistanceOnly)
{
    Page()->cycle_type = 0;
    page->approach_type = 0;
    Run([&](CDefUsi&, P& p) {
        EXPECT_TRUE(Enabled(&p, P::IDC_APPROACH_Z));
        EXPECT_TRUE(Enabled(&p, P::IDC_PICK_APPROACH));
        // Starts from type 0, where the Z field and the pick button are open, so the checks below
        // see them being closed by the change.
        UiTestChooseComboItem(p.GetDlgItem(P::IDC_APPROACH_TYPE), 1);
        EXPECT_EQ(p.approach_type, 1);
        EXPECT_TRUE(Enabled(&p, P::IDC_APPROACH_X));
        EXPECT_FALSE(Enabled(&p, P::IDC_APPROACH_Z));
        EXPECT_FALSE(Enabled(&p, P::IDC_PICK_APPROACH));
        // The second retract "Util. Coord. Approche": only its order.
        UiTestChooseComboItem(p.GetDlgItem(P::IDC_RETRACT2_TYPE), 6);
        EXPECT_FALSE(Enabled(&p, P::IDC_RETRACT2_X));
        EXPECT_TRUE(Enabled(&p, P::IDC_RETRACT2_ORDER));
    });
}

TEST_F(TurningPageTest, GroovingSetsTheTransitionsPageMode)
{
    Page()->cycle_type = 0;
    Run([&](CDefUsi& d, P&) {
        // Stops here if the dialog has no strategies page, as the mode checks would then say
        // nothing about it.
        ASSERT_NE(d.GetStrategyPage(), nullptr);
        EXPECT_EQ(def->strategies->mode, 1);
        Choose(6);
        // The page's cycle type drives the mode of the strategies held by the definition: 4 for
        // type 6, and 1 for types 0 and 3. The change has to be made at once, while the dialog is
        // open.
        EXPECT_EQ(def->strategies->mode, 4);
        EXPECT_EQ(ItemText(page, P::IDC_LBL_SWEEP_ANGLE), CString("Nb etap degagmnts"));
        EXPECT_EQ(ItemText(page, P::IDC_LBL_PASS_DEPTH), CString("Prof passe lat\xE9rale"));
        Choose(3);
        EXPECT_EQ(def->strategies->mode, 1);
    });
}

// The arrangement rows of UpdateControls over the cycle types.
struct ArrangementRow {
    int type;
    // Control ids expected to be open or closed. An id in neither list is not checked for that
    // type, so a row is no full description of the page.
    std::vector<int> enabled, disabled;
};

TEST_F(TurningPageTest, TheArrangementRowsByCycleType)
{
    using I = std::vector<int>;
    // The rows run in this order on a single page, so each also tests the change from the row
    // before. The pass count, for example, is closed by type 12 and must be opened again by type
    // 8.
    const ArrangementRow rows[] = {
        {12, {}, {P::IDC_PASS_COUNT, P::IDC_PASS_DEPTH, P::IDC_START_EXT_TYPE, P::IDC_END_EXT_TYPE, P::IDC_SWEEP_ANGLE}},
        {8, I{P::IDC_PASS_COUNT, P::IDC_DIR_0, P::IDC_DIR_1, P::IDC_PICTURES, P::IDC_SWEEP_ANGLE, P::IDC_OFFSET_Z, P::IDC_LOCK},
         I{P::IDC_SIDE_0, P::IDC_SIDE_1, P::IDC_DIR_2}},
        {0, I{P::IDC_SIDE_0, P::IDC_SIDE_1, P::IDC_PASS_COUNT, P::IDC_PICTURES, P::IDC_SWEEP_ANGLE},
         I{P::IDC_CORRECTOR, P::IDC_DIR_2, P::IDC_LIMITS}},
        {6, I{P::IDC_CORRECTOR, P::IDC_DIR_2, P::IDC_SWEEP_ANGLE}, I{P::IDC_PICTURES, P::IDC_BACK_ANGLE}},
        {3, I{P::IDC_CORRECTOR, P::IDC_DIR_0, P::IDC_DIR_2, P::IDC_LIMITS, P::IDC_PICTURES}, I{P::IDC_SWEEP_ANGLE}},
        {4, I{P::IDC_CORRECTOR, P::IDC_LIMITS}, I{P::IDC_SWEEP_ANGLE}},
        {10, I{P::IDC_CORRECTOR, P::IDC_DIR_2}, I{P::IDC_DIR_0, P::IDC_DIR_1, P::IDC_SWEEP_ANGLE, P::IDC_LIMITS}},
        {7, I{P::IDC_CORRECTOR, P::IDC_SIDE_0, P::IDC_START_EXT_TYPE},
         I{P::IDC_LOCK, P::IDC_OFFSET_X, P::IDC_DIR_0, P::IDC_DIR_2, P::IDC_PASS_COUNT, P::IDC_OFFSET_Z}},
        {5, I{P::IDC_CORRECTOR, P::IDC_PICTURES, P::IDC_PASS_COUNT, P::IDC_STARTS},
         I{P::IDC_LOCK, P::IDC_OFFSET_X, P::IDC_START_EXT_TYPE, P::IDC_SWEEP_ANGLE, P::IDC_BACK_ANGLE_TYPE}},
        {9, I{P::IDC_CORRECTOR, P::IDC_SWEEP_ANGLE, P::IDC_PASS_COUNT}, I{P::IDC_LOCK, P::IDC_END_EXT_TYPE}},
        {11, I{P::IDC_PASS_COUNT, P::IDC_SWEEP_ANGLE}, I{P::IDC_CORRECTOR, P::IDC_DIR_2}},
    };
    // Type 2 is in none of the rows, so the first choice is a real change too.
    Page()->cycle_type = 2;
    Run([&](CDefUsi&, P& p) {
        for (const ArrangementRow& row : rows) {
            // Names the cycle type in failure messages, which otherwise show just a control id.
            SCOPED_TRACE(row.type);
            Choose(row.type);
            // If the type was not taken, the remaining checks would test the wrong arrangement, so
            // the step ends here.
            ASSERT_EQ(p.cycle_type, row.type);
            for (int id : row.enabled)
                EXPECT_TRUE(Enabled(&p, id)) << id;
            for (int id : row.disabled)
                EXPECT_FALSE(Enabled(&p, id)) << id;
        }
        // The corrector list: the third entry for 3, 7 and 10 only.
        Choose(3);
        EXPECT_EQ(static_cast<CComboBox*>(p.GetDlgItem(P::IDC_CORRECTOR))->GetCount(), 3);
        Choose(6);
        EXPECT_EQ(static_cast<CComboBox*>(p.GetDlgItem(P::IDC_CORRECTOR))->GetCount(), 2);
    });
}

TEST_F(TurningPageTest, ThreadDepthFromThePitchAndBack)
{
    // The tool's end_length serves as the point angle and its diameter as the nose. With 60
    // degrees and no nose, the pitch 1.5 gives a full triangle height of 1.5 / (2 tan 30) =
    // 1.2990; seven eighths of it is the 1.1367 expected outside, three quarters the 0.9743
    // expected inside.
    def->tool->end_length.SetValue(60);
    def->tool->diameter.SetValue(0);
    Page()->cycle_type = 5;
    page->STEP.SetValue(1.5);
    page->side = 0;
    Run([&](CDefUsi&, P& p) {
        UiTestClickButton(&p, P::IDC_DEPTH_FROM_PITCH);
        EXPECT_EQ(p.depth_from_pitch, 1);
        EXPECT_EQ(ItemText(&p, P::IDC_DEPTH), CString("1.1367"));
        EXPECT_FALSE(Enabled(&p, P::IDC_DEPTH));
        // Inside: a quarter less.
        UiTestClickButton(&p, P::IDC_SIDE_1);
        // The button is a toggle that is already on: the first click switches it off, the second
        // on again, which computes the depth anew for the new side.
        UiTestClickButton(&p, P::IDC_DEPTH_FROM_PITCH);
        UiTestClickButton(&p, P::IDC_DEPTH_FROM_PITCH);
        EXPECT_NEAR(p.DEPTH.GetValue(), 0.9743, 1e-9);
        // A point angle of 0: 30 degrees, also in the nose radius correction.
        def->tool->end_length.SetValue(0);
        def->tool->diameter.SetValue(0.2);
        UiTestClickButton(&p, P::IDC_SIDE_0);
        UiTestClickButton(&p, P::IDC_DEPTH_FROM_PITCH);
        UiTestClickButton(&p, P::IDC_DEPTH_FROM_PITCH);
        EXPECT_NEAR(p.DEPTH.GetValue(), 0.9367, 1e-9);
        // The pitch from the depth.
        UiTestClickButton(&p, P::IDC_PITCH_FROM_DEPTH);
        EXPECT_EQ(p.depth_from_pitch, 0);
        EXPECT_EQ(p.pitch_from_depth, 1);
        EXPECT_NEAR(p.STEP.GetValue(), std::round(2 * 0.9367 * std::tan(M_PI / 6) * 1e4) / 1e4, 1e-9);
        EXPECT_FALSE(Enabled(&p, P::IDC_STEP));
    });
}

TEST_F(TurningPageTest, SpecialThreadPitchFromTheProfile)
{
    Page()->cycle_type = 9;
    auto* open = new CGrElemTree;
    // An open chain from X 0 to X 2.123456. The pitch is that length rounded to four decimals,
    // 2.1235.
    open->AddTail(new CSegment_type(0, 0, 0, 1, 0, 0.5));
    open->AddTail(new CSegment_type(1, 0, 0.5, 2.123456, 0, 0));
    // The page takes the pointer itself, not a copy of the list, so the test neither deletes nor
    // reuses the tree afterwards.
    page->SetThreadProfile(open);
    Run([&](CDefUsi&, P& p) {
        EXPECT_TRUE(Visible(&p, P::IDC_PROFILE));
        EXPECT_EQ(ItemText(&p, P::IDC_LBL_PICTURES), CString("Strategie"));
        EXPECT_EQ(static_cast<CComboBox*>(p.GetDlgItem(P::IDC_PICTURES))->GetCount(), 6);
        UiTestClickButton(&p, P::IDC_PITCH_FROM_DEPTH);
        EXPECT_DOUBLE_EQ(p.STEP.GetValue(), 2.1235);
        // Closed: the X extent of its box.
        auto* closed = new CGrElemTree;
        // A triangle that ends where it starts. The distance between its ends would be 0, so the
        // expected 3 can only come from the width of the box, X 0 to 3.
        closed->AddTail(new CSegment_type(0, 0, 0, 3, 0, 0));
        closed->AddTail(new CSegment_type(3, 0, 0, 1, 0, 2));
        closed->AddTail(new CSegment_type(1, 0, 2, 0, 0, 0));
        p.SetThreadProfile(closed);
        // Setting a profile does not recompute the pitch by itself here; the toggle is switched
        // off and on to do it.
        UiTestClickButton(&p, P::IDC_PITCH_FROM_DEPTH);
        UiTestClickButton(&p, P::IDC_PITCH_FROM_DEPTH);
        EXPECT_DOUBLE_EQ(p.STEP.GetValue(), 3);
        // Without a profile the pitch becomes 0 and does not keep the earlier 3.
        p.SetThreadProfile(nullptr);
        UiTestClickButton(&p, P::IDC_PITCH_FROM_DEPTH);
        UiTestClickButton(&p, P::IDC_PITCH_FROM_DEPTH);
        EXPECT_DOUBLE_EQ(p.STEP.GetValue(), 0);
    });
}

TEST_F(TurningPageTest, PickedPointsInOperationCoordinatesAndTheMarkers)
{
    CTestOperation* op = Contour({new CSegment_type(0, 0, 0, 50, 0, 0)});
    // The operation's origin lies at X 100. Stored points are relative to it, so document X equals
    // stored X plus 100, and picks are converted the other way.
    op->refs[1] = 100;   // X
    Page(0, op)->cycle_type = 0;
    page->approach_type = 0;
    page->end_point = CVector(-80, 0, 0);   // on the profile once placed: (20, 0, 0)
    Run([&](CDefUsi& dlg, P& p) {
        // The stored end point is marked at once.
        EXPECT_TRUE(InDocument(P::EndMarker()));
        EXPECT_FALSE(InDocument(P::StartMarker()));
        UiTestClickButton(&p, P::IDC_PICK_APPROACH);
        // While picking, the dialog steps aside and the main frame accepts input, which a modal
        // dialog would otherwise block.
        EXPECT_FALSE(dlg.IsWindowVisible());
        EXPECT_TRUE(frame->IsWindowEnabled());
        // X 105 becomes 5 relative to the operation. The Y of 7 is dropped, as the approach has
        // just X and Z.
        CompletePick(nullptr, CVector(105, 7, -20));
        EXPECT_TRUE(dlg.IsWindowVisible());
        // The pick must leave nothing behind: no active tool and no command callback, or later
        // commands would still go to the page.
        EXPECT_EQ(d->GetCurrentTool(), nullptr);
        EXPECT_EQ(frame->GetCommandCallback(), nullptr);
        EXPECT_DOUBLE_EQ(p.approach_x.GetValue(), 5);
        EXPECT_DOUBLE_EQ(p.approach_z.GetValue(), -20);
        EXPECT_EQ(ItemText(&p, P::IDC_APPROACH_X), CString("5"));
        UiTestChooseComboItem(p.GetDlgItem(P::IDC_RETRACT2_TYPE), 1);
        UiTestClickButton(&p, P::IDC_PICK_RETRACT2);
        // Shows the rounding to three decimals after the conversion: 112.34567 - 100 gives 12.346,
        // and 1.00049 gives 1.
        CompletePick(nullptr, CVector(112.34567, 0, 1.00049));
        EXPECT_DOUBLE_EQ(p.retract2_x.GetValue(), 12.346);
        EXPECT_DOUBLE_EQ(p.retract2_z.GetValue(), 1);
        // The start point: 0.001 off the profile, stored but not marked; then on it.
        UiTestClickButton(&p, P::IDC_PICK_START);
        // The profile runs along Y 0, so this point misses it by 0.001. That is enough to refuse
        // the marker, yet the point is stored unrounded as (-70, 0.001, 0).
        CompletePick(nullptr, CVector(30, 0.001, 0));
        EXPECT_FALSE(InDocument(P::StartMarker()));
        EXPECT_TRUE(p.start_point.IsNear(CVector(-70, 0.001, 0), 1e-9));
        UiTestClickButton(&p, P::IDC_PICK_START);
        CompletePick(nullptr, CVector(30, 0, 0));
        ASSERT_TRUE(InDocument(P::StartMarker()));
        EXPECT_EQ(static_cast<CPoint_type*>(P::StartMarker())->GetKind(), 8);
        EXPECT_TRUE(p.start_point.IsNear(CVector(-70, 0, 0), 1e-9));
    });
    // Closing the page takes both markers out.
    EXPECT_FALSE(InDocument(P::StartMarker()));
    EXPECT_FALSE(InDocument(P::EndMarker()));
}

TEST_F(TurningPageTest, TheSpecialThreadProfilePicked)
{
    // The connected order is b, c, a: (10,5) to (11,6) to (12,5) to (13,6). They are drawn and
    // picked in another order, so the page has to sort them.
    auto* a = Draw(new CSegment_type(12, 5, 0, 13, 6, 0));
    auto* b = Draw(new CSegment_type(10, 5, 0, 11, 6, 0));
    auto* c = Draw(new CSegment_type(11, 6, 0, 12, 5, 0));
    auto* origin = Draw(new CPoint_type(10, 5, 0));
    Page()->cycle_type = 9;
    // An old sketch, present so that its removal can be seen: once the profile comes from the
    // drawing, these bytes would no longer describe it.
    page->SetParametricData(reinterpret_cast<const BYTE*>("sketch"), 6);
    Run([&](CDefUsi& dlg, P& p) {
        UiTestClickButton(&p, P::IDC_PROFILE);
        EXPECT_FALSE(dlg.IsWindowVisible());
        auto* pick = dynamic_cast<CPick*>(d->GetCurrentTool());
        ASSERT_NE(pick, nullptr);
        // The casts give the list a single element type. The pick positions are left at 0 because
        // the profile is made from the elements themselves.
        for (CGraphicElem* e : {static_cast<CGraphicElem*>(origin), static_cast<CGraphicElem*>(a),
                                static_cast<CGraphicElem*>(b), static_cast<CGraphicElem*>(c)})
            pick->GetPicked().AddTail(new ElPick(e, nullptr, 0, 0, 0));
        pick->CheckComplete();
        UiTestProcessEvents();
        EXPECT_TRUE(dlg.IsWindowVisible());
        CGrElemTree* profile = p.GetThreadProfile();
        ASSERT_NE(profile, nullptr);
        // Four elements were picked; the point sets the origin and does not become part of the
        // profile.
        ASSERT_EQ(profile->GetCount(), 3);
        // Copies in connected order, the point at the origin.
        std::vector<CVector> ends;
        for (POSITION pos = profile->GetHeadPosition(); pos;) {
            auto* g = dynamic_cast<CGeometrie*>(profile->GetNext(pos));
            ASSERT_NE(g, nullptr);
            EXPECT_NE(static_cast<CGraphicElem*>(g), static_cast<CGraphicElem*>(a));
            // Each start has to meet the previous end. The first element has no predecessor, so
            // its start opens the list, which finally holds four points for three segments.
            if (!ends.empty())
                EXPECT_TRUE(Elem_StartPoint(*g).IsNear(ends.back(), 1e-9));
            else
                ends.push_back(Elem_StartPoint(*g));
            double x, y, z;
            g->GetEndPoint(x, y, z);
            ends.push_back(CVector(x, y, z));
        }
        // Either running direction is accepted. Relative to the origin (10,5), the free ends are
        // (0,0) and (13-10, 6-5) = (3,1).
        const bool forward = ends.front().IsNear(CVector(0, 0, 0), 1e-9) && ends.back().IsNear(CVector(3, 1, 0), 1e-9);
        const bool backward = ends.back().IsNear(CVector(0, 0, 0), 1e-9) && ends.front().IsNear(CVector(3, 1, 0), 1e-9);
        EXPECT_TRUE(forward || backward);
        EXPECT_TRUE(p.GetParametricData().empty());
        // Segments only: the start of the first one after ordering.
        UiTestClickButton(&p, P::IDC_PROFILE);
        pick = dynamic_cast<CPick*>(d->GetCurrentTool());
        ASSERT_NE(pick, nullptr);
        // No point this time, and again out of order. The two copies replace the three from the
        // first pick instead of being added to them.
        for (CGraphicElem* e : {static_cast<CGraphicElem*>(c), static_cast<CGraphicElem*>(b)})
            pick->GetPicked().AddTail(new ElPick(e, nullptr, 0, 0, 0));
        pick->CheckComplete();
        UiTestProcessEvents();
        ASSERT_EQ(p.GetThreadProfile()->GetCount(), 2);
        auto* first = dynamic_cast<CGeometrie*>(p.GetThreadProfile()->GetHead());
        EXPECT_TRUE(Elem_StartPoint(*first).IsNear(CVector(0, 0, 0), 1e-9));
    });
}

TEST_F(TurningPageTest, F1ShowsItsHelpAndEnterConfirmsTheDefinition)
{
    // Static so that the lambda can write to it without a capture.
    static CString topic;
    SetHoleHelpHandler([](const CString& t) { topic = t; });
    Page()->cycle_type = 0;
    page->pass_count = 0;
    page->Z_PROF_PASS = "2";
    INT_PTR result = -1;
    bool closed = false;
    // Run() is not used here because it cancels and drops the result. Capturing locals by
    // reference works since DoModal returns before they go out of scope.
    UiTestPushDialogStep([&](CDialog& d) {
        UiTestFocus(page, P::IDC_PASS_COUNT);
        UiTestPressKey(page, VK_F1);
        EXPECT_EQ(topic, CString("030112"));
        // Enter in the page: the definition dialog's OK, the page saved and accepted.
        UiTestTypeText(page, P::IDC_PASS_COUNT, "1");
        // The key goes to the edit field inside the page, so it has to travel up to the definition
        // dialog to have any effect.
        UiTestKey(page->GetDlgItem(P::IDC_PASS_COUNT), VK_RETURN);
        UiTestProcessEvents();
        EXPECT_TRUE(UiTestMessageBoxTexts().empty());
        closed = !(d.m_hWnd && d.IsWindowVisible());
        // If Enter did not close the dialog, it is cancelled here; DoModal then returns and the
        // test fails instead of hanging.
        if (!closed)
            UiTestClickButton(&d, IDCANCEL);
    });
    result = def->DoModal();
    EXPECT_TRUE(closed);
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(page->pass_count, 1);
    // The handler is not tied to the fixture, so it is taken out for the tests that follow.
    SetHoleHelpHandler(nullptr);
}

namespace {

// Built with the size, so zero bytes inside the data are kept and compared.
std::string Bytes(const std::vector<BYTE>& v) { return std::string(reinterpret_cast<const char*>(v.data()), v.size()); }

CGrElemTree* OneSegment()
{
    auto* profile = new CGrElemTree;
    profile->AddTail(new CSegment_type(CVector(0, 0, 0), CVector(1, 1, 0)));
    return profile;
}

} // namespace

TEST_F(TurningPageTest, TheThreadProfileEditedInTheSketcher)
{
    sketchstandin::SketcherStandIn sketcher;
    sketcher.Install(home->path(), data);
    Page()->cycle_type = 9;
    page->SetThreadProfile(OneSegment());
    // The length is given because the text holds a zero byte at which a plain C string would end.
    // With the line feed, carriage return and quotes, it shows any text conversion on the way: 4 +
    // 3 + 8 = 15 bytes.
    const std::string sketch("QILO\0\n\r\"sketch\"", 15);
    // Runs one full edit through the button's menu. The check is called once the sketcher has
    // answered and before Run() cancels the dialog. What the sketcher will return has to be set up
    // before this call.
    auto edit = [&](std::function<void()> check) {
        Run([&](CDefUsi& dlg, P& p) {
            // The item 30910 of the profile button's menu, from its arrow part.
            CWnd* button = p.GetDlgItem(P::IDC_PROFILE);
            ASSERT_TRUE(button && button->IsWindowVisible());
            // The answer is queued first, because the menu opened by the click waits for a choice
            // before control comes back.
            UiTestPushMenuAnswer(P::ID_EDIT_IN_SKETCHER);
            ClickArrowPart(button);
            UiTestProcessEvents();
            // The definition dialog back, the main window disabled, no interactive tool.
            EXPECT_TRUE(dlg.IsWindowVisible());
            EXPECT_TRUE(dlg.IsWindowEnabled());
            EXPECT_FALSE(frame->IsWindowEnabled());
            EXPECT_EQ(d->GetCurrentTool(), nullptr);
            check();
        });
    };
    // A profile of one element and no sketch: a new sketch in the exchange folder; the page
    // holds the returned bytes and elements, both files deleted.
    sketcher.ReplySketch(sketch);
    sketcher.Reply({{0, 0, 0, 1, 2, 0}, {1, 2, 0, 2, 0, 0}});
    edit([&] {
        ASSERT_EQ(sketcher.Args().size(), 1u);
        // With no sketch stored, the argument is the exchange folder; the second edit below, which
        // has one, passes the path of the sketch file.
        EXPECT_EQ(sketcher.Args()[0], sketcher.temp + "/.");
        EXPECT_EQ(Bytes(page->GetParametricData()), sketch);
        ASSERT_NE(page->GetThreadProfile(), nullptr);
        EXPECT_EQ(page->GetThreadProfile()->GetCount(), 2);
        EXPECT_FALSE(sketcher.Exists("exchange.qilo"));
        EXPECT_FALSE(sketcher.Exists("exchange.usi"));
    });
    // Saved: the sketch block with exactly those bytes, the profile block with those elements.
    const std::string saved = cycletest::Store([&](CArchive& ar) { page->Serialize(ar); });
    const std::string open = " <PARAMETRICS_DATA version=\"1.0\" ToBeReversed=0>\n";
    const size_t at = saved.find(open);
    ASSERT_NE(at, std::string::npos);
    // Four bytes stand between the tag line and the sketch, and are skipped before comparing.
    EXPECT_EQ(saved.substr(at + open.size() + 4, sketch.size()), sketch);
    const size_t profile = saved.find(" <THREAD_PROFILE version=\"1.0\" />");
    ASSERT_NE(profile, std::string::npos);
    const std::string elements = saved.substr(profile, saved.find(" </THREAD_PROFILE>") - profile);
    // (1, 2) is the start of the second returned segment, so finding it shows that the new
    // elements were written, not the single segment set at the start.
    EXPECT_NE(elements.find("XS=1 YS=2"), std::string::npos) << elements;
    // Editing again hands exactly those bytes over; a geometry file without elements removes
    // the profile and keeps the sketch, read back as it was given.
    sketcher.Reply({});
    edit([&] {
        ASSERT_EQ(sketcher.Args().size(), 2u);
        EXPECT_EQ(sketcher.Args()[1], sketcher.temp + "/exchange.qilo");
        EXPECT_EQ(sketcher.Given(), sketch);
        EXPECT_EQ(page->GetThreadProfile(), nullptr);
        EXPECT_EQ(Bytes(page->GetParametricData()), sketch);
    });
}

TEST_F(TurningPageTest, ASketcherReturningNothingReadsNoEarlierFiles)
{
    sketchstandin::SketcherStandIn sketcher;
    sketcher.Install(home->path(), data);
    Page()->cycle_type = 9;
    // Kept to compare the address later: the page must still hold this very tree, not an equal
    // one.
    CGrElemTree* profile = OneSegment();
    page->SetThreadProfile(profile);
    // Files left by an earlier run that ended badly.
    sketchstandin::WriteBytes(sketcher.temp + "/exchange.qilo", "stale sketch");
    sketchstandin::WriteBytes(sketcher.temp + "/exchange.usi", sketchstandin::Records({{0, 0, 0, 9, 9, 0}}));
    Run([&](CDefUsi& dlg, P& p) {
        // Sent straight to the page instead of through the menu. SendMessage returns after the
        // command has been handled, so the results can be checked at once.
        p.SendMessage(WM_COMMAND, MAKEWPARAM(P::ID_EDIT_IN_SKETCHER, 0), 0);
        EXPECT_EQ(sketcher.Args().size(), 1u);
        EXPECT_EQ(page->GetThreadProfile(), profile);
        EXPECT_EQ(profile->GetCount(), 1);
        EXPECT_TRUE(page->GetParametricData().empty());
        // The stale files are gone as well, and neither their bytes nor their segment to (9, 9)
        // reached the page.
        EXPECT_FALSE(sketcher.Exists("exchange.qilo"));
        EXPECT_FALSE(sketcher.Exists("exchange.usi"));
        // A sketch that cannot be written: the sketcher is not started.
        const std::string sketch = "QILO";
        page->SetParametricData(reinterpret_cast<const BYTE*>(sketch.data()), 4);
        // A folder takes the name of the sketch file, so the file cannot be opened for writing.
        // The entry inside keeps a simple delete from clearing it away.
        std::filesystem::create_directories(sketcher.temp + "/exchange.qilo/locked");
        p.SendMessage(WM_COMMAND, MAKEWPARAM(P::ID_EDIT_IN_SKETCHER, 0), 0);
        // Still the one call from before: the failed write stops the edit early, and sketch,
        // profile and dialog stay as they were.
        EXPECT_EQ(sketcher.Args().size(), 1u);
        EXPECT_EQ(Bytes(page->GetParametricData()), sketch);
        EXPECT_EQ(page->GetThreadProfile(), profile);
        EXPECT_TRUE(dlg.IsWindowVisible());
    });
}

} // namespace turnpage_test
