// "Spline -> Segments/Arcs" through the frame and the view: the picked splines replaced in one
// undo step, the new elements with the spline's attributes, the dialog's Cancel and an empty pick.
#include "ModelClicks.h"

#include <cmath>

#include "contours/pages/OriginDialogs.h"
#include "geometry/Matrix44.h"
#include "geometry/Spline_type.h"
#include "operations/GeomPool.h"
#include "picking/SplineConversion.h"

using pickfix::PickViewTest;

namespace {

// Adds to the click fixture what the conversion tests share: wave-shaped splines, queued dialog
// answers, and counts taken straight from the pool's geometry list.
class SplineConversionTest : public ModelClickTest {
protected:
    void SetUp() override
    {
        ModelClickTest::SetUp();
        // Read after the base SetUp has run; the undo calls of the tests go through this derived
        // type.
        geom = static_cast<CGeom_pool*>(pool);
    }
    // Validates the running pick. The pixel lies at (-30, -25), clear of the waves, which cover x
    // from 0 to 20 and y from -3 up.
    void Middle() { Mouse(WM_MBUTTONDOWN, Pixel(-30, -25), MK_MBUTTON); }
    // A wave through (0, y), (5, y + 3), (10, y), (15, y - 3), (20, y).
    CSpline_type* Wave(double y)
    {
        const CVector pts[5] = {{0, y, 0}, {5, y + 3, 0}, {10, y, 0}, {15, y - 3, 0}, {20, y, 0}};
        return Draw(new CSpline_type(pts, 5));
    }
    // Queues the answer for a dialog that opens later, so call it before Middle(). The lambda
    // captures by value because it runs after this method has returned. UpdateData(FALSE) copies
    // the members into the controls, so that a read of the controls on OK finds these values.
    void Answer(int choice, double tolerance, int answer = IDOK)
    {
        UiTestPushDialogStep([=](CDialog& dlg) {
            auto& s = dynamic_cast<CTransfSplinesDlg&>(dlg);
            s.m_Mode = choice;
            s.m_Tolerance.SetValue(tolerance);
            s.UpdateData(FALSE);
            if (answer == IDOK)
                s.OnOK();
            else
                s.EndDialog(answer);
        });
    }
    int Splines()
    {
        int n = 0;
        for (POSITION p = pool->geometry->GetHeadPosition(); p;)
            if (pool->geometry->GetNext(p)->GetType() == 8)
                ++n;
        return n;
    }
    bool Checked(UINT id) { return (frame->GetMainMenu().GetMenuState(id, MF_BYCOMMAND) & MF_CHECKED) != 0; }
    CGeom_pool* geom = nullptr;
};

}  // namespace

TEST_F(SplineConversionTest, ThreeSplinesInOneUndoStepWithTheirAttributes)
{
    // The waves stand 10 apart and swing about 3 either way, so they don't touch. Each passes
    // through (10, y), the point clicked below.
    CSpline_type* s[3] = {Wave(0), Wave(10), Wave(20)};
    for (int i = 0; i < 3; ++i) {
        s[i]->GetAttributes().SetLayer(3 + i);
        // RGB puts red in the low byte, so the colours are 7, 17 and 27 for i = 0, 1, 2.
        s[i]->GetAttributes().SetColor(RGB(10 * i, 0, 0) + 7);
        s[i]->GetAttributes().SetLineStyle(i);
        s[i]->GetAttributes().SetReferential(d->GetDefaultRef());
    }
    // Drops the steps left by the drawing, so that the count of 1 checked below belongs to the
    // conversion alone. The modified flag is cleared for the same reason.
    geom->ClearUndo();
    d->SetModifiedFlag(FALSE);
    Answer(CTransfSplinesDlg::CHOICE_ARCS, 0.01);
    frame->OnCommand(30147, 0);
    EXPECT_TRUE(Checked(30147));
    for (int i = 0; i < 3; ++i)
        ClickAt(10, 10 * i);
    ASSERT_EQ(frame->GetCurrentPick()->GetPicked().GetCount(), 3);
    Middle();
    EXPECT_EQ(Splines(), 0);
    const INT_PTR made = pool->geometry->GetCount();
    EXPECT_GT(made, 3);
    for (POSITION p = pool->geometry->GetHeadPosition(); p;) {
        CGraphicElem* e = pool->geometry->GetNext(p);
        EXPECT_TRUE(e->GetType() == 2 || e->GetType() == 3) << e->GetType();
        const int layer = e->GetAttributes().GetLayer();
        // The layer tells which spline an element came from: layer 4 gives i = 1, hence colour 17
        // and line style 1. The assertion keeps i within 0 to 2.
        ASSERT_TRUE(layer >= 3 && layer <= 5);
        const int i = layer - 3;
        EXPECT_EQ(e->GetAttributes().GetColor(), static_cast<int>(RGB(10 * i, 0, 0) + 7));
        EXPECT_EQ(e->GetAttributes().GetLineStyle(), i);
        EXPECT_EQ(e->GetAttributes().GetReferential(), d->GetDefaultRef());
    }
    EXPECT_TRUE(d->IsModified());
    EXPECT_FALSE(Checked(30147));
    // The restart is only posted at this point, so no pick runs until the events are processed.
    EXPECT_EQ(frame->GetCurrentPick(), nullptr);
    // One undo step: the three splines back, nothing made from them left.
    EXPECT_EQ(geom->GetStepCount(), 1);
    geom->Undo();
    ASSERT_EQ(pool->geometry->GetCount(), 3);
    EXPECT_EQ(Splines(), 3);
    // 30147 was posted: the next selection starts with the same dialog values.
    UiTestProcessEvents();
    EXPECT_NE(frame->GetCurrentPick(), nullptr);
    EXPECT_EQ(SplineDialog().m_Mode, CTransfSplinesDlg::CHOICE_ARCS);
    EXPECT_DOUBLE_EQ(SplineDialog().m_Tolerance.GetValue(), 0.01);
}

TEST_F(SplineConversionTest, SegmentsOnlyAndCancel)
{
    Wave(0);
    // Cancel leaves the pick running with its record and the routine registered.
    Answer(CTransfSplinesDlg::CHOICE_SEGMENTS, 0.05, IDCANCEL);
    frame->OnCommand(30147, 0);
    ClickAt(10, 0);
    // Kept to compare after the Cancel, which must leave the same routine registered.
    CommandCallback routine = frame->GetCommandCallback();
    Middle();
    ASSERT_NE(frame->GetCurrentPick(), nullptr);
    EXPECT_EQ(frame->GetCurrentPick()->GetPicked().GetCount(), 1);
    EXPECT_EQ(frame->GetCommandCallback(), routine);
    EXPECT_EQ(Splines(), 1);
    // Validated again with "Segments seulements": segments only.
    Answer(CTransfSplinesDlg::CHOICE_SEGMENTS, 0.05);
    // No new click is needed: the cancelled validation left the spline in the pick's record.
    Middle();
    EXPECT_EQ(Splines(), 0);
    for (POSITION p = pool->geometry->GetHeadPosition(); p;)
        EXPECT_EQ(pool->geometry->GetNext(p)->GetType(), 2);
}

TEST_F(SplineConversionTest, BadToleranceKeepsTheDialogOpen)
{
    Wave(0);
    UiTestPushDialogStep([](CDialog& dlg) {
        auto& s = dynamic_cast<CTransfSplinesDlg&>(dlg);
        // Visibility is compared with its state before OnOK, because ending a dialog hides its
        // window. The unbalanced "3)+1" must leave it unchanged.
        const BOOL shown = s.IsWindowVisible();
        s.SetDlgItemText(CTransfSplinesDlg::IDC_TOLERANCE, "3)+1");
        s.OnOK();
        EXPECT_EQ(s.IsWindowVisible(), shown);
        // The field takes an expression: 0.002*5 is evaluated to the 0.01 expected at the end.
        s.SetDlgItemText(CTransfSplinesDlg::IDC_TOLERANCE, "0.002*5");
        s.OnOK();
    });
    frame->OnCommand(30147, 0);
    ClickAt(10, 0);
    Middle();
    EXPECT_EQ(Splines(), 0);
    EXPECT_DOUBLE_EQ(SplineDialog().m_Tolerance.GetValue(), 0.01);
}

TEST_F(SplineConversionTest, EmptyValidationStopsWithoutTheDialog)
{
    Wave(0);
    d->SetModifiedFlag(FALSE);
    frame->OnCommand(30147, 0);
    Middle();
    EXPECT_EQ(frame->GetCurrentPick(), nullptr);
    EXPECT_EQ(frame->GetCommandCallback(), nullptr);
    EXPECT_EQ(Splines(), 1);
    // Unlike after a conversion, no restart may be waiting in the queue, so the pick stays null
    // once the events have run.
    UiTestProcessEvents();
    EXPECT_EQ(frame->GetCurrentPick(), nullptr);
}
