// Chamfers and fillets on picked elements, the dialogs answered by the test hook: the corner
// cut or rounded where the picks say, the elements trimmed or kept, one undo step.
#include "PickFixture.h"

#include <cmath>

#include "drawing/CornerDialogs.h"
#include "frame/FrameCommands.h"
#include "geometry/Arc_type.h"
#include "geometry/ElPick.h"
#include "geometry/Segment_type.h"
#include "picking/CornerDone.h"
#include "picking/PickElem.h"

namespace {

// Each test draws elements, queues the dialog's answers with Chamfer or Fillet, loads a pick
// through Picks, and then lets CheckComplete and the event loop run the corner command. The answer
// has to be queued before CheckComplete, so that a step is waiting whenever the dialog opens.
// Results are read back from the pool's geometry list by coordinates, since trimming may replace
// elements.
class CornerTest : public pickfix::PickViewTest {
protected:
    void SetUp() override
    {
        PickViewTest::SetUp();
        // Both ids get a handler with an empty body, so a command sent under either one starts
        // nothing and leaves the finished state in place for the checks.
        for (UINT id : {30128u, 30200u})
            FrameCommands_Register(id, id, [](UINT) {});
        // The same object as pool, cast because the tests need its step count and Undo.
        geom = dynamic_cast<CGeom_pool*>(pool);
    }
    void TearDown() override
    {
        for (UINT id : {30128u, 30200u})
            FrameCommands_Unregister(id, id);
        PickViewTest::TearDown();
    }
    // An element pick holding the elements picked at the points.
    CPick* Picks(CommandCallback routine, std::vector<std::pair<CGraphicElem*, CVector>> picks)
    {
        // A test may call Picks twice; the tool left by the round before goes first, so that each
        // round starts with its own empty pick.
        d->DeleteCurrentTool();
        frame->SetCommandCallback(routine);
        auto* pick = new CPickElem(d, 0xFFFF, 1, 0xFFFFFFFF, nullptr);
        d->SetCurrentTool(pick);
        // The records go straight into the list without mouse events. The point matters: it tells
        // which part of the element was picked.
        for (auto& [e, at] : picks)
            pick->GetPicked().AddTail(new ElPick(e, pool, at.x, at.y, at.z));
        return pick;
    }
    // Queues one step that runs later, when the dialog opens, so the arguments are captured by
    // value. The two texts are captured as pointers only and must outlive this call, as string
    // literals do.
    void Chamfer(int mode, const char* d1, const char* d2, bool trim)
    {
        UiTestPushDialogStep([=](CDialog& w) {
            // A cast to a reference throws if another kind of dialog opened, so a wrong dialog
            // can't be filled in unnoticed.
            auto& dlg = dynamic_cast<CChanfer_dialog&>(w);
            // The mode comes before the lengths, because choosing it enables or disables the
            // second length field.
            UiTestChooseComboItem(dlg.GetDlgItem(CChanfer_dialog::IDC_CHAMFER_MODE), mode);
            UiTestTypeText(&dlg, CChanfer_dialog::IDC_CHAMFER_D1, d1);
            UiTestTypeText(&dlg, CChanfer_dialog::IDC_CHAMFER_D2, d2);
            // A click toggles the box, so it is clicked only when its state differs from the
            // wanted one.
            if ((dlg.IsDlgButtonChecked(CChanfer_dialog::IDC_TRIM) != 0) != trim)
                UiTestClickButton(&dlg, CChanfer_dialog::IDC_TRIM);
            UiTestClickButton(&dlg, IDOK);
        });
    }
    void Fillet(const char* radius, int cornersId, bool trim = true)
    {
        UiTestPushDialogStep([=](CDialog& w) {
            auto& dlg = dynamic_cast<CFilletDialog&>(w);
            UiTestTypeText(&dlg, CFilletDialog::IDC_FILLET_RADIUS, radius);
            // The corner buttons can be disabled, as they are when the dialog is not told of a
            // chain; cornersId then has no effect.
            if (dlg.GetDlgItem(cornersId)->IsWindowEnabled())
                UiTestClickButton(&dlg, cornersId);
            if ((dlg.IsDlgButtonChecked(CFilletDialog::IDC_TRIM) != 0) != trim)
                UiTestClickButton(&dlg, CFilletDialog::IDC_TRIM);
            UiTestClickButton(&dlg, IDOK);
        });
    }
    // Walks the pool's list, where GetNext also advances the position, and keeps what casts to T.
    // The result is a snapshot of borrowed pointers: call it again after a command or an undo.
    template <class T>
    std::vector<T*> Drawn()
    {
        std::vector<T*> v;
        for (POSITION p = pool->geometry->GetHeadPosition(); p;)
            if (auto* e = dynamic_cast<T*>(pool->geometry->GetNext(p)))
                v.push_back(e);
        return v;
    }
    // Accepts the ends in either order, since a trimmed segment may run the other way; both ends
    // must match within 1e-6.
    bool HasSegment(const CVector& a, const CVector& b)
    {
        for (CSegment_type* s : Drawn<CSegment_type>())
            if ((s->GetStart().Dist(a) < 1e-6 && s->GetEnd().Dist(b) < 1e-6) ||
                (s->GetStart().Dist(b) < 1e-6 && s->GetEnd().Dist(a) < 1e-6))
                return true;
        return false;
    }
    CGeom_pool* geom = nullptr;
};

}  // namespace

// Two sides meet at the origin. A 45 degree chamfer of 10 leaves 10 to 20 on each side and joins
// (10, 0) to (0, 10).
TEST_F(CornerTest, ChamferAt45WithAndWithoutTrim)
{
    auto* h = Draw(new CSegment_type(CVector(0, 0, 0), CVector(20, 0, 0)));
    auto* v = Draw(new CSegment_type(CVector(0, 0, 0), CVector(0, 20, 0)));
    Chamfer(CChanfer_dialog::MODE_45, "10", "", true);
    Picks(&ChamfersDone, {{h, CVector(15, 0, 0)}, {v, CVector(0, 15, 0)}})->CheckComplete();
    UiTestProcessEvents();
    EXPECT_TRUE(HasSegment(CVector(10, 0, 0), CVector(0, 10, 0))) << "its end on the second, 10 from the corner";
    EXPECT_TRUE(HasSegment(CVector(10, 0, 0), CVector(20, 0, 0)));
    EXPECT_TRUE(HasSegment(CVector(0, 10, 0), CVector(0, 20, 0)));
    // Two shortened sides and the chamfer: a whole side left under its trimmed piece would make
    // this four.
    EXPECT_EQ(Drawn<CSegment_type>().size(), 3u);
    EXPECT_EQ(geom->GetStepCount(), 1);
    // The next round picks h and v by pointer again, so this undo has to leave both in the pool at
    // full length.
    geom->Undo();
    EXPECT_EQ(Drawn<CSegment_type>().size(), 2u);
    EXPECT_TRUE(HasSegment(CVector(0, 0, 0), CVector(20, 0, 0)));
    // The trim switch off: the segments stay whole, the chamfer is added.
    Chamfer(CChanfer_dialog::MODE_D1_D2, "4", "6", false);
    Picks(&ChamfersDone, {{h, CVector(15, 0, 0)}, {v, CVector(0, 15, 0)}})->CheckComplete();
    UiTestProcessEvents();
    // The first length goes to the first pick and the second to the second: 4 along h, 6 along v.
    EXPECT_TRUE(HasSegment(CVector(4, 0, 0), CVector(0, 6, 0)));
    EXPECT_TRUE(HasSegment(CVector(0, 0, 0), CVector(20, 0, 0)));
    EXPECT_TRUE(HasSegment(CVector(0, 0, 0), CVector(0, 20, 0)));
}

// The second length, 8, doesn't fit on v, which is only 5 long, although 4 fits on h. The command
// must then refuse as a whole, not cut one side.
TEST_F(CornerTest, ChamferLongerThanItsPieceKeepsThePick)
{
    auto* h = Draw(new CSegment_type(CVector(0, 0, 0), CVector(20, 0, 0)));
    auto* v = Draw(new CSegment_type(CVector(0, 0, 0), CVector(0, 5, 0)));
    Chamfer(CChanfer_dialog::MODE_D1_D2, "4", "8", true);
    CPick* pick = Picks(&ChamfersDone, {{h, CVector(15, 0, 0)}, {v, CVector(0, 3, 0)}});
    pick->CheckComplete();
    UiTestProcessEvents();
    // Asserted, because back() on an empty list is undefined.
    ASSERT_FALSE(UiTestMessageBoxTexts().empty());
    EXPECT_EQ(std::string(UiTestMessageBoxTexts().back()), "Erreur: Calcul impossible !");
    EXPECT_EQ(d->GetCurrentTool(), pick) << "the pick stays with its two picks";
    EXPECT_EQ(pick->GetPicked().GetCount(), 2);
    EXPECT_EQ(Drawn<CSegment_type>().size(), 2u);
    EXPECT_EQ(geom->GetStepCount(), 0);
}

// Runs the same 40 by 30 rectangle three times with radius 5, once for each choice of corners, and
// counts the arcs.
TEST_F(CornerTest, FilletsOfAClosedRectangleByCornerKind)
{
    auto rectangle = [&]() {
        // Clears the sides and arcs of the previous round, so that the count covers one round
        // only.
        pool->geometry->DeleteAll();
        const CVector c[4] = {CVector(0, 0, 0), CVector(40, 0, 0), CVector(40, 30, 0), CVector(0, 30, 0)};
        std::vector<std::pair<CGraphicElem*, CVector>> picks;
        for (int i = 0; i < 4; ++i) {
            // The modulo closes the outline: side 3 runs from (0, 30) back to (0, 0). Each side is
            // picked at its middle, (20, 0) for the first.
            auto* s = Draw(new CSegment_type(c[i], c[(i + 1) % 4]));
            picks.push_back({s, (c[i] + c[(i + 1) % 4]) * 0.5});
        }
        return picks;
    };
    auto fillets = [&](int cornersId) {
        auto picks = rectangle();
        Fillet("5", cornersId);
        Picks(&FilletsDone, picks)->CheckComplete();
        UiTestProcessEvents();
        int n = 0;
        for (CArc_type* a : Drawn<CArc_type>()) {
            EXPECT_EQ(a->GetFilletMark(), 1);
            // The radius is compared without its sign, so either sign passes.
            EXPECT_NEAR(std::fabs(a->GetRadius()), 5, 1e-6);
            ++n;
        }
        return n;
    };
    EXPECT_EQ(fillets(CFilletDialog::IDC_BOTH), 4);
    EXPECT_EQ(Drawn<CSegment_type>().size(), 4u);
    // The bottom side ran from 0 to 40 and loses 5 at each end. This has to be checked before the
    // next round rebuilds the rectangle.
    EXPECT_TRUE(HasSegment(CVector(5, 0, 0), CVector(35, 0, 0))) << "the sides trimmed to the arcs";
    // Which kind the four corners count as is left open; one choice must round all four and the
    // other none.
    const int concave = fillets(CFilletDialog::IDC_CONCAVE);
    const int convex = fillets(CFilletDialog::IDC_CONVEX);
    EXPECT_EQ(concave + convex, 4) << "every corner of a rectangle turns the same way";
    EXPECT_TRUE(concave == 0 || convex == 0);
}

// A radius of zero must leave the drawing as it was, with no arc and no undo step, so the same two
// segments serve again for radius 4.
TEST_F(CornerTest, FilletOfTwoSegmentsAndARadiusOfZero)
{
    auto* h = Draw(new CSegment_type(CVector(0, 0, 0), CVector(20, 0, 0)));
    auto* v = Draw(new CSegment_type(CVector(0, 0, 0), CVector(0, 20, 0)));
    Fillet("0", CFilletDialog::IDC_BOTH);
    Picks(&FilletsDone, {{h, CVector(15, 0, 0)}, {v, CVector(0, 15, 0)}})->CheckComplete();
    UiTestProcessEvents();
    EXPECT_TRUE(Drawn<CArc_type>().empty());
    EXPECT_EQ(geom->GetStepCount(), 0);
    Fillet("4", CFilletDialog::IDC_BOTH);
    Picks(&FilletsDone, {{h, CVector(15, 0, 0)}, {v, CVector(0, 15, 0)}})->CheckComplete();
    UiTestProcessEvents();
    auto arcs = Drawn<CArc_type>();
    ASSERT_EQ(arcs.size(), 1u);
    EXPECT_NEAR(std::fabs(arcs[0]->GetRadius()), 4, 1e-9);
    // At a right angle the arc touches each side at one radius from the corner, so the sides now
    // start at 4.
    EXPECT_TRUE(HasSegment(CVector(4, 0, 0), CVector(20, 0, 0)));
    EXPECT_TRUE(HasSegment(CVector(0, 4, 0), CVector(0, 20, 0)));
    EXPECT_EQ(geom->GetStepCount(), 1);
}

TEST(CornerDialogs, ChamferModesPicturesAndAFormulaThatDoesNotEvaluate)
{
    CChanfer_dialog dlg;
    bool checked = false;
    // Capturing by reference works here because DoModal runs the step while the locals still
    // exist.
    UiTestPushDialogStep([&](CDialog& w) {
        auto& c = dynamic_cast<CChanfer_dialog&>(w);
        EXPECT_EQ(c.picture.GetBitmap(), static_cast<HBITMAP>(c.pictures[0].GetSafeHandle()));
        EXPECT_FALSE(c.GetDlgItem(CChanfer_dialog::IDC_CHAMFER_D2)->IsWindowEnabled());
        checked = c.IsDlgButtonChecked(CChanfer_dialog::IDC_TRIM) != 0;
        UiTestChooseComboItem(c.GetDlgItem(CChanfer_dialog::IDC_CHAMFER_MODE), CChanfer_dialog::MODE_D1_D2);
        EXPECT_TRUE(c.GetDlgItem(CChanfer_dialog::IDC_CHAMFER_D2)->IsWindowEnabled());
        EXPECT_EQ(c.picture.GetBitmap(), static_cast<HBITMAP>(c.pictures[3].GetSafeHandle()));
        UiTestChooseComboItem(c.GetDlgItem(CChanfer_dialog::IDC_CHAMFER_MODE), CChanfer_dialog::MODE_D1_D1);
        EXPECT_FALSE(c.GetDlgItem(CChanfer_dialog::IDC_CHAMFER_D2)->IsWindowEnabled());
        // A text that does not evaluate keeps the dialog open.
        UiTestTypeText(&c, CChanfer_dialog::IDC_CHAMFER_D1, "2*(");
        UiTestClickButton(&c, IDOK);
        // This entry can only arrive if the first OK left the dialog open; 2*3 then gives the 6
        // checked below.
        UiTestTypeText(&c, CChanfer_dialog::IDC_CHAMFER_D1, "2*3");
        UiTestClickButton(&c, IDOK);
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_TRUE(checked) << "trim on at first";
    EXPECT_DOUBLE_EQ(dlg.D1.GetValue(), 6);
    EXPECT_EQ(dlg.mode, CChanfer_dialog::MODE_D1_D1);
    // The fillet dialog: the corner kinds only for a chain.
    CFilletDialog fillet;
    for (BYTE chain : {0, 1}) {
        fillet.chain = chain;
        // Starts as the opposite of the expected answer, so the check fails if the step never
        // runs.
        bool enabled = !chain;
        UiTestPushDialogStep([&](CDialog& w) {
            enabled = w.GetDlgItem(CFilletDialog::IDC_BOTH)->IsWindowEnabled();
            UiTestClickButton(&w, IDCANCEL);
        });
        fillet.DoModal();
        EXPECT_EQ(enabled, chain == 1);
    }
    // Both runs were cancelled, so the radius still holds its initial text.
    EXPECT_EQ(std::string(fillet.radius.GetText()), "1");
}
