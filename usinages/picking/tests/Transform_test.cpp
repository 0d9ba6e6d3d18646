// The transformation commands through the frame and the view: moves and copies of drawing
// elements, patterns, machining contours carried once, Cancel and an empty selection; the
// islands kept before the machinings that use them.
#include "PickFixture.h"

#include <cmath>

#include "contours/pages/TransformDialogs.h"
#include "geometry/Matrix44.h"
#include "geometry/Segment_type.h"
#include "operations/GeomPool.h"
#include "picking/TransformDone.h"
#include "picking/TransformSelection.h"
#include "tools/Cycles_fraisage.h"

using pickfix::PickViewTest;

namespace {

CVector StartOf(CGraphicElem* e)
{
    CVector p;
    static_cast<CGeometrie*>(e)->GetStartPoint(p.x, p.y, p.z);
    return p;
}

bool Near(const CVector& a, const CVector& b) { return a.Dist(b) < 1e-9; }

struct CountingOp : CTestOperation {
    explicit CountingOp(int group) : CTestOperation(group, 5) {}
    void MoveBy(const CMatrix44& m) override
    {
        ++moves;
        CTestOperation::MoveBy(m);
    }
    int moves = 0;
};

class TransformTest : public PickViewTest {
protected:
    void SetUp() override
    {
        PickViewTest::SetUp();
        frame->SetCommandCallback(nullptr);
        geom = static_cast<CGeom_pool*>(pool);
    }
    CPoint Pixel(double x, double y)
    {
        CMatrix44 m;
        view->GetScreenMatrix(m);
        CVector p;
        TransformPoint(CVector(x, y, 0), m, p);
        return CPoint(static_cast<int>(std::lround(p.x)), static_cast<int>(std::lround(p.y)));
    }
    void Run(UINT command, std::initializer_list<CVector> clicks)
    {
        frame->OnCommand(command, 0);
        for (const CVector& c : clicks) {
            Mouse(WM_LBUTTONDOWN, Pixel(c.x, c.y), MK_LBUTTON);
            Mouse(WM_LBUTTONUP, Pixel(c.x, c.y));
        }
        Mouse(WM_MBUTTONDOWN, Pixel(-35, -28), MK_MBUTTON);
    }
    void Translate(double x, double y, int copies, int answer = IDOK)
    {
        UiTestPushDialogStep([=](CDialog& dlg) {
            auto& t = dynamic_cast<CTranslationValues&>(dlg);
            t.m_Mode = 1;
            t.m_EndX.SetValue(x);
            t.m_EndY.SetValue(y);
            t.m_EndZ.SetValue(0);
            t.m_Copies = copies;
            t.UpdateData(FALSE);
            if (answer == IDOK)
                t.OnOK();
            else
                t.EndDialog(answer);
        });
    }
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
    geom->ClearUndo();
    Translate(5, 5, 0);
    Run(30122, {{5, 0, 0}});
    ASSERT_EQ(pool->geometry->GetCount(), 1);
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
    for (double y : {0.0, 7.0, 14.0, 21.0})
        EXPECT_TRUE(HasStart(CVector(0, y, 0))) << y;
}

TEST_F(TransformTest, PatternThreeByTwoGivesFiveCopies)
{
    Draw(new CSegment_type(CVector(0, 0, 0), CVector(5, 0, 0)));
    Pattern(10, 0, 3, 0, 20, 2);
    Run(30124, {{2, 0, 0}});
    ASSERT_EQ(pool->geometry->GetCount(), 6);
    for (const CVector& v : {CVector(0, 0, 0), CVector(10, 0, 0), CVector(20, 0, 0), CVector(0, 20, 0),
                             CVector(10, 20, 0), CVector(20, 20, 0)})
        EXPECT_TRUE(HasStart(v)) << v.x << " " << v.y;
}

TEST_F(TransformTest, PatternOneByThreeLeavesThePickedItems)
{
    CSegment_type* s = Draw(new CSegment_type(CVector(0, 0, 0), CVector(5, 0, 0)));
    Pattern(10, 0, 1, 0, 20, 3);
    Run(30124, {{2, 0, 0}});
    ASSERT_EQ(pool->geometry->GetCount(), 3);
    EXPECT_EQ(pool->geometry->GetHead(), s);
    EXPECT_TRUE(Near(s->GetStart(), CVector(0, 0, 0)));
    EXPECT_TRUE(HasStart(CVector(0, 20, 0)));
    EXPECT_TRUE(HasStart(CVector(0, 40, 0)));
}

TEST_F(TransformTest, MachiningContourPickedTwiceIsMovedOnceAndTheUndoIsDropped)
{
    auto* item = new CountingOp(d->GetNewGroupNumber());
    item->strategy = -1;
    item->geometry->AddTail(new CSegment_type(CVector(0, -10, 0), CVector(10, -10, 0)));
    item->geometry->AddTail(new CSegment_type(CVector(10, -10, 0), CVector(10, -20, 0)));
    d->m_Usinages.AddTail(item);
    auto* machining = new CountingOp(item->group);
    machining->strategy = 0;
    machining->machinable = 1;
    d->m_Usinages.AddTail(machining);
    Draw(new CSegment_type(CVector(0, 0, 0), CVector(10, 0, 0)));
    geom->NewUndoStep();
    Translate(5, 0, 0);
    Run(30122, {{5, -10, 0}, {10, -15, 0}});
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
