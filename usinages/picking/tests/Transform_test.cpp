// The transformation commands through the frame and the view: moves and copies of drawing
// elements, patterns, machining contours carried once, Cancel and an empty selection; the
// islands kept before the machinings that use them.
#include "ModelClicks.h"

#include <cmath>

#include "contours/pages/TransformDialogs.h"
#include "geometry/Matrix44.h"
#include "geometry/Referentiel.h"
#include "geometry/Segment_type.h"
#include "operations/GeomPool.h"
#include "picking/TransformDone.h"
#include "picking/TransformSelection.h"
#include "tools/Cycles_fraisage.h"

using pickfix::PickViewTest;

namespace {

// The cast is unchecked, so the element must be a CGeometrie. The work plane tests sort their
// mixed lists with dynamic_cast instead of calling this.
CVector StartOf(CGraphicElem* e)
{
    CVector p;
    static_cast<CGeometrie*>(e)->GetStartPoint(p.x, p.y, p.z);
    return p;
}

bool Near(const CVector& a, const CVector& b) { return a.Dist(b) < 1e-9; }

// An operation that counts its moves, so that a contour carried twice by one command shows up as 2
// rather than only as a wrong position.
struct CountingOp : CTestOperation {
    explicit CountingOp(int group) : CTestOperation(group, 5) {}
    void MoveBy(const CMatrix44& m) override
    {
        ++moves;
        // The base still does the real move; the counter only watches.
        CTestOperation::MoveBy(m);
    }
    int moves = 0;
};

class TransformTest : public ModelClickTest {
protected:
    void SetUp() override
    {
        ModelClickTest::SetUp();
        // The same object as pool, typed for the undo calls (ClearUndo, GetStepCount, Undo).
        geom = static_cast<CGeom_pool*>(pool);
    }
    // Starts the command, clicks each point in drawing coordinates, then ends the selection with
    // the middle button, away from the elements of these tests. The dialog opens inside this call,
    // so Translate or Pattern must be called before it.
    void Run(UINT command, std::initializer_list<CVector> clicks)
    {
        frame->OnCommand(command, 0);
        for (const CVector& c : clicks)
            ClickAt(c.x, c.y);
        Mouse(WM_MBUTTONDOWN, Pixel(-35, -28), MK_MBUTTON);
    }
    // Queues the answer to the next dialog and returns at once. With copies at 0 the picked
    // elements themselves are moved; otherwise they stay and that many copies are added.
    void Translate(double x, double y, int copies, int answer = IDOK)
    {
        // The step runs after Translate has returned, hence the capture by value. The reference
        // cast throws if a dialog of another type opens.
        UiTestPushDialogStep([=](CDialog& dlg) {
            auto& t = dynamic_cast<CTranslationValues&>(dlg);
            t.m_Mode = 1;
            t.m_EndX.SetValue(x);
            t.m_EndY.SetValue(y);
            t.m_EndZ.SetValue(0);
            t.m_Copies = copies;
            // Writes the members to the controls first, because an MFC OnOK normally reads the
            // controls back and would otherwise overwrite them with the old contents.
            t.UpdateData(FALSE);
            if (answer == IDOK)
                t.OnOK();
            else
                t.EndDialog(answer);
        });
    }
    // The totals include the picked elements: 3 by 2 makes six places, so five copies. The first
    // step and total run along one direction, the second pair along the other.
    void Pattern(double x1, double y1, int total1, double x2, double y2, int total2)
    {
        UiTestPushDialogStep([=](CDialog& dlg) {
            auto& p = dynamic_cast<CPattern&>(dlg);
            p.m_X1.SetValue(x1);
            p.m_Y1.SetValue(y1);
            p.m_X2.SetValue(x2);
            p.m_Y2.SetValue(y2);
            p.m_Copies = total1;
            p.m_Rows = total2;
            p.UpdateData(FALSE);
            p.OnOK();
        });
    }
    std::vector<CVector> Starts()
    {
        std::vector<CVector> out;
        for (POSITION p = pool->geometry->GetHeadPosition(); p;)
            out.push_back(StartOf(pool->geometry->GetNext(p)));
        return out;
    }
    // Looks at start points in any list order, so the tests do not depend on the order in which
    // copies are added.
    bool HasStart(const CVector& v)
    {
        for (const CVector& s : Starts())
            if (Near(s, v))
                return true;
        return false;
    }
    CGeom_pool* geom = nullptr;
};

}  // namespace

TEST_F(TransformTest, MoveOfDrawingElementsIsOneUndoStep)
{
    CSegment_type* s = Draw(new CSegment_type(CVector(0, 0, 0), CVector(10, 0, 0)));
    // Drops whatever the drawing of the segment left in the undo, so the single step counted below
    // is that of the move.
    geom->ClearUndo();
    Translate(5, 5, 0);
    Run(30122, {{5, 0, 0}});
    ASSERT_EQ(pool->geometry->GetCount(), 1);
    // A move puts a new element in place of the old one. Undo then brings back the very object s,
    // not an equal copy, which the pointer comparisons check.
    EXPECT_NE(pool->geometry->GetHead(), s);
    EXPECT_TRUE(Near(StartOf(pool->geometry->GetHead()), CVector(5, 5, 0)));
    EXPECT_EQ(geom->GetStepCount(), 1);
    EXPECT_TRUE(d->IsModified());
    geom->Undo();
    ASSERT_EQ(pool->geometry->GetCount(), 1);
    EXPECT_EQ(pool->geometry->GetHead(), s);
    EXPECT_TRUE(Near(s->GetStart(), CVector(0, 0, 0)));
    // The command was posted again.
    UiTestProcessEvents();
    EXPECT_NE(frame->GetCurrentPick(), nullptr);
}

TEST_F(TransformTest, ThreeCopiesAtTheStepsPowers)
{
    Draw(new CSegment_type(CVector(0, 0, 0), CVector(10, 0, 0)));
    Translate(0, 7, 3);
    Run(30122, {{5, 0, 0}});
    ASSERT_EQ(pool->geometry->GetCount(), 4);
    // Copy k has the step applied k times: 7, 14 and 21 for a step of 7, with the original still
    // at 0.
    for (double y : {0.0, 7.0, 14.0, 21.0})
        EXPECT_TRUE(HasStart(CVector(0, y, 0))) << y;
}

TEST_F(TransformTest, PatternThreeByTwoGivesFiveCopies)
{
    Draw(new CSegment_type(CVector(0, 0, 0), CVector(5, 0, 0)));
    Pattern(10, 0, 3, 0, 20, 2);
    Run(30124, {{2, 0, 0}});
    ASSERT_EQ(pool->geometry->GetCount(), 6);
    // Three places 10 apart in X, repeated once 20 higher in Y; the first is the picked segment
    // itself.
    for (const CVector& v : {CVector(0, 0, 0), CVector(10, 0, 0), CVector(20, 0, 0), CVector(0, 20, 0),
                             CVector(10, 20, 0), CVector(20, 20, 0)})
        EXPECT_TRUE(HasStart(v)) << v.x << " " << v.y;
}

TEST_F(TransformTest, PatternOneByThreeLeavesThePickedItems)
{
    CSegment_type* s = Draw(new CSegment_type(CVector(0, 0, 0), CVector(5, 0, 0)));
    // A total of 1 leaves the first direction without copies, so its step of 10 must not show. The
    // second gives copies at 20 and 40.
    Pattern(10, 0, 1, 0, 20, 3);
    Run(30124, {{2, 0, 0}});
    ASSERT_EQ(pool->geometry->GetCount(), 3);
    EXPECT_EQ(pool->geometry->GetHead(), s);
    EXPECT_TRUE(Near(s->GetStart(), CVector(0, 0, 0)));
    EXPECT_TRUE(HasStart(CVector(0, 20, 0)));
    EXPECT_TRUE(HasStart(CVector(0, 40, 0)));
}

// One command carries the contour and the machining of its group; the two clicks fall on two
// segments of that same contour.
TEST_F(TransformTest, MachiningContourPickedTwiceIsMovedOnceAndTheUndoIsDropped)
{
    auto* item = new CountingOp(d->GetNewGroupNumber());
    item->strategy = -1;
    item->geometry->AddTail(new CSegment_type(CVector(0, -10, 0), CVector(10, -10, 0)));
    item->geometry->AddTail(new CSegment_type(CVector(10, -10, 0), CVector(10, -20, 0)));
    d->m_Usinages.AddTail(item);
    // Sharing the group number ties the machining to the contour, so it must follow the move
    // although it is never clicked.
    auto* machining = new CountingOp(item->group);
    machining->strategy = 0;
    machining->machinable = 1;
    d->m_Usinages.AddTail(machining);
    Draw(new CSegment_type(CVector(0, 0, 0), CVector(10, 0, 0)));
    // The undo is put to use first, so that the count of 0 below is the effect of moving a
    // machining contour.
    geom->NewUndoStep();
    Translate(5, 0, 0);
    Run(30122, {{5, -10, 0}, {10, -15, 0}});
    // A move for each click would give 2 here and shift the contour by 10 instead of 5.
    EXPECT_EQ(item->moves, 1);
    EXPECT_EQ(machining->moves, 1);
    EXPECT_EQ(geom->GetStepCount(), 0);
}

TEST_F(TransformTest, CancelStopsAndAnEmptySelectionRestarts)
{
    Draw(new CSegment_type(CVector(0, 0, 0), CVector(10, 0, 0)));
    Translate(5, 5, 0, IDCANCEL);
    Run(30122, {{5, 0, 0}});
    EXPECT_TRUE(Near(StartOf(pool->geometry->GetHead()), CVector(0, 0, 0)));
    // Cancel ends the command for good: no pick is left, and handling the pending events does not
    // bring one back.
    EXPECT_EQ(frame->GetCurrentPick(), nullptr);
    UiTestProcessEvents();
    EXPECT_EQ(frame->GetCurrentPick(), nullptr);
    // Empty: no dialog, the command starts again.
    const size_t unanswered = UiTestUnansweredDialogs().size();
    Run(30122, {});
    EXPECT_EQ(UiTestUnansweredDialogs().size(), unanswered);
    UiTestProcessEvents();
    EXPECT_NE(frame->GetCurrentPick(), nullptr);
}

namespace {

// Adds the plane to the drawing's list as well, so that it can be picked like any other element.
CReferentiel* PlaneAt(COneUsinage* pool, const char* name, double x, double y)
{
    CReferentiel* r = NewPlaneAt(name, x, y);
    pool->geometry->AddTail(r);
    return r;
}

}  // namespace

TEST_F(TransformTest, WorkPlaneMovedWithItsElementsMovesThemOnce)
{
    CReferentiel* w = PlaneAt(pool, "W", 10, 10);
    auto* s = Draw(new CSegment_type(CVector(0, 5, 0), CVector(10, 5, 0)));
    // From here the segment's coordinates are read in the plane: its middle (5, 5) plus the origin
    // (10, 10) lies at (15, 15) in the world, which is where it is clicked.
    s->GetAttributes().SetReferential(w);
    Translate(5, 0, 0);
    // The plane at its origin, the element through its middle (world (15, 15)).
    Run(30122, {{10, 10, 0}, {15, 15, 0}});
    // The element is not touched: it follows its plane.
    EXPECT_NE(pool->geometry->Find(s), nullptr);
    EXPECT_TRUE(Near(s->GetStart(), CVector(0, 5, 0)));
    double x, y, z;
    w->GetLocalToWorld().GetTranslation(&x, &y, &z);
    // The plane goes from 10 to 15 and takes the segment along. Moving the segment's own
    // coordinates too would shift it by 10 in the world.
    EXPECT_NEAR(x, 15, 1e-9);
    EXPECT_NEAR(y, 10, 1e-9);
}

TEST_F(TransformTest, WorkPlaneCopiedWithItsElementsPutsTheCopiesInTheCopiedPlane)
{
    CReferentiel* w = PlaneAt(pool, "W", 10, 10);
    auto* s = Draw(new CSegment_type(CVector(0, 5, 0), CVector(10, 5, 0)));
    s->GetAttributes().SetReferential(w);
    Translate(0, -20, 1);
    Run(30122, {{10, 10, 0}, {15, 15, 0}});
    CReferentiel* copy = nullptr;
    CSegment_type* copied = nullptr;
    for (POSITION p = pool->geometry->GetHeadPosition(); p;) {
        CGraphicElem* e = pool->geometry->GetNext(p);
        // The originals are skipped by pointer, so what remains of each type is the copy.
        if (auto* r = dynamic_cast<CReferentiel*>(e); r && r != w)
            copy = r;
        if (auto* g = dynamic_cast<CSegment_type*>(e); g && g != s)
            copied = g;
    }
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copied, nullptr);
    // Only the first six characters are compared, which leaves room for a suffix after W_COPY.
    EXPECT_EQ(copy->GetDefinition().m_Name.Left(6), CString("W_COPY"));
    EXPECT_EQ(copied->GetAttributes().GetReferential(), copy);
    // The local coordinates stay the same. The shift of -20 sits in the copied plane alone, whose
    // origin goes from (10, 10) to (10, -10).
    EXPECT_TRUE(Near(copied->GetStart(), CVector(0, 5, 0)));
    double x, y, z;
    copy->GetLocalToWorld().GetTranslation(&x, &y, &z);
    EXPECT_NEAR(x, 10, 1e-9);
    EXPECT_NEAR(y, -10, 1e-9);
    // The original segment must stay in the original plane and not be switched to the copy.
    EXPECT_EQ(s->GetAttributes().GetReferential(), w);
}
