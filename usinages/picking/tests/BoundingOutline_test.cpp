// The stock outlines through the frame and the view: the rectangle and the circle around
// picked geometry, with their dialogs answered, as free geometry or as the profile "Brut".
#include "ModelClicks.h"

#include <cmath>

#include "geometry/Arc_type.h"
#include "geometry/IntersectArray.h"
#include "geometry/Matrix44.h"
#include "geometry/Point_type.h"
#include "geometry/Segment_type.h"
#include "operations/GeomPool.h"
#include "operations/ProfilsUser.h"
#include "shapes/BrutDialogs.h"
#include "tools/ToolList.h"

using pickfix::PickViewTest;

namespace {

// The cast is unchecked, so the element must be a CGeometrie. The tests pass the segments and arcs
// that the outline commands create.
CVector StartOfElem(CGraphicElem* e)
{
    CVector p;
    static_cast<CGeometrie*>(e)->GetStartPoint(p.x, p.y, p.z);
    return p;
}
CVector EndOfElem(CGraphicElem* e)
{
    CVector p;
    static_cast<CGeometrie*>(e)->GetEndPoint(p.x, p.y, p.z);
    return p;
}
bool Near(const CVector& a, const CVector& b) { return a.Dist(b) < 1e-9; }

// Each test draws its geometry, queues the answer to the dialog and then calls Run. The answer has
// to be queued first, because the dialog opens and closes inside Run.
class OutlineTest : public PickViewTest {
protected:
    void SetUp() override
    {
        // Allocated before the base fixture builds the frame and document and freed after it has
        // removed them, so the intersection array exists for their whole life.
        AllocIntersections();
        PickViewTest::SetUp();
        frame->SetCommandCallback(nullptr);
        // The tool list is reached through a global function, so tools left by an earlier test
        // could otherwise still be in it.
        Tool_DocumentList().DeleteTools();
        geom = static_cast<CGeom_pool*>(pool);
    }
    void TearDown() override
    {
        PickViewTest::TearDown();
        FreeIntersections();
    }
    CPoint Pixel(double x, double y, double z = 0) { return ModelPixel(view, x, y, z); }
    // The command, a click on each point, the middle button.
    void Run(UINT command, std::initializer_list<CVector> clicks)
    {
        // The command starts the pick, each click adds to it and the middle button ends it. With
        // an empty click list the pick ends with nothing chosen.
        frame->OnCommand(command, 0);
        for (const CVector& c : clicks) {
            Mouse(WM_LBUTTONDOWN, Pixel(c.x, c.y, c.z), MK_LBUTTON);
            Mouse(WM_LBUTTONUP, Pixel(c.x, c.y, c.z));
        }
        Mouse(WM_MBUTTONDOWN, Pixel(0, 0), MK_MBUTTON);
    }
    // The rectangle dialog answered with these allowances.
    void AnswerRectangle(double xPlus, bool lock, bool profile, double zPlus = 0, double zMinus = 0, int answer = IDOK)
    {
        // The values are captured by copy because the step runs when the dialog opens, after this
        // function has returned. If another kind of dialog opens, the reference cast throws
        // instead of filling the wrong one.
        UiTestPushDialogStep([=](CDialog& dlg) {
            auto& r = dynamic_cast<CBrutRectangulaire&>(dlg);
            r.m_XPlus.SetValue(xPlus);
            // Only X+ receives the allowance. With the lock set, the tests expect that one value
            // on all four sides.
            for (CFormulaValue* v : {&r.m_XMinus, &r.m_YPlus, &r.m_YMinus})
                v->SetValue(0);
            r.m_ZPlus.SetValue(zPlus);
            r.m_ZMinus.SetValue(zMinus);
            r.m_Lock = lock;
            r.m_CreateProfile = profile;
            // Copies the members into the dialog's controls, so that a later read of the controls
            // gives these values and not the initial ones.
            r.UpdateData(FALSE);
            dlg.EndDialog(answer);
        });
    }
    // Relies on new elements being appended: with one element before and four added, it returns
    // indexes 1 to 4. When nothing was added, FindIndex gives null and the result is empty.
    std::vector<CGraphicElem*> Added(INT_PTR before)
    {
        std::vector<CGraphicElem*> out;
        POSITION pos = pool->geometry->FindIndex(before);
        while (pos)
            out.push_back(pool->geometry->GetNext(pos));
        return out;
    }
    // Returns the first built profile among the document's operations, or null, which the cancel
    // test uses to show that none was made.
    CProfils_builded* BuiltProfile()
    {
        for (POSITION p = d->m_Usinages.GetHeadPosition(); p;)
            if (auto* b = dynamic_cast<CProfils_builded*>(d->m_Usinages.GetNext(p)))
                return b;
        return nullptr;
    }
    CGeom_pool* geom = nullptr;
};

}  // namespace

TEST_F(OutlineTest, RectangleAroundOneSegment)
{
    Draw(new CSegment_type(CVector(0, 0, 0), CVector(10, 0, 0)));
    // Margins 0: a flat box gives the two segments along X.
    AnswerRectangle(0, false, false);
    INT_PTR before = pool->geometry->GetCount();
    Run(30909, {{5, 0, 0}});
    std::vector<CGraphicElem*> r = Added(before);
    // An assertion that stops the test, since the lines below index r.
    ASSERT_EQ(r.size(), 2u);
    EXPECT_TRUE(Near(StartOfElem(r[0]), CVector(0, 0, 0)));
    EXPECT_TRUE(Near(EndOfElem(r[0]), CVector(10, 0, 0)));
    EXPECT_TRUE(Near(EndOfElem(r[1]), CVector(0, 0, 0)));
    EXPECT_EQ(frame->GetCurrentPick(), nullptr);
    EXPECT_TRUE(d->IsModified());
    // One undo step takes the outline away.
    geom->Undo();
    EXPECT_EQ(pool->geometry->GetCount(), before);

    // The lock with X+ 1: (-1, -1) to (11, 1) at Z 0, four segments.
    AnswerRectangle(1, true, false);
    // Counted again after the undo, so that Added returns the second outline alone.
    before = pool->geometry->GetCount();
    Run(30909, {{5, 0, 0}});
    r = Added(before);
    ASSERT_EQ(r.size(), 4u);
    // Listed in drawing order, clockwise from the lower left. The modulo closes the outline:
    // segment 3 must end at corner 0.
    const CVector corners[] = {{-1, -1, 0}, {-1, 1, 0}, {11, 1, 0}, {11, -1, 0}};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_TRUE(Near(StartOfElem(r[i]), corners[i])) << i;
        EXPECT_TRUE(Near(EndOfElem(r[i]), corners[(i + 1) % 4])) << i;
        EXPECT_EQ(r[i]->GetAttributes().GetLayer(), d->m_CurrentAttributes.GetLayer());
    }
}

TEST_F(OutlineTest, RectangleProfileIsTheStockBrut)
{
    Draw(new CSegment_type(CVector(0, 0, -5), CVector(10, 0, -5)));
    Draw(new CSegment_type(CVector(10, 0, -5), CVector(10, 8, 0)));
    // The picked geometry spans Z -5 to 0. With Z+ 1 and Z- 2 the stock runs from -7 to 1, which
    // gives the top of 1 and the height of 8 checked below.
    AnswerRectangle(1, true, true, 1, 2);
    const INT_PTR before = pool->geometry->GetCount();
    // A step is begun beforehand, and the check after the command expects none to be left once the
    // profile exists.
    geom->NewUndoStep();
    Run(30909, {{5, 0, -5}, {10, 4, -2.5}});
    // The four segments belong to the profile's own geometry, so the pool's count stays the same.
    EXPECT_EQ(pool->geometry->GetCount(), before);
    CProfils_builded* p = BuiltProfile();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(std::string(p->GetListText().GetString()), "Brut");
    double a, x, y, z, dd;
    p->GetReferences(&a, &x, &y, &z, &dd);
    EXPECT_NEAR(z, 1.0, 1e-9);
    EXPECT_NEAR(dd, 8.0, 1e-9);
    EXPECT_EQ(geom->GetStepCount(), 0);
    EXPECT_EQ(p->geometry->GetCount(), 4);
}

TEST_F(OutlineTest, CircleAroundThreePoints)
{
    Draw(new CPoint_type(0, 0, -3));
    Draw(new CPoint_type(4, 0, -1));
    Draw(new CPoint_type(2, 2, -1));
    // While the dialog is open the circle of radius 2 about (2, 0) is shown, at the lowest Z.
    double shownRadius = 0;
    CVector shownCentre;
    INT_PTR shown = 0;
    UiTestPushDialogStep([&](CDialog& dlg) {
        auto& c = dynamic_cast<CBrutCirculaire&>(dlg);
        shown = d->GetElemTree()->GetCount();
        // Without a shown circle the radius stays 0 and the check after Run fails, instead of the
        // step crashing here.
        if (c.m_Circle) {
            shownRadius = c.m_Circle->GetRadius();
            shownCentre = c.m_Circle->GetCentre();
        }
        // The increment is added to the radius: 2 shown, 3 drawn. The sign of a radius is ignored
        // in the checks.
        c.m_Increment.SetValue(1);
        c.m_ZPlus.SetValue(0);
        c.m_ZMinus.SetValue(0);
        c.m_CreateProfile = 0;
        c.UpdateData(FALSE);
        c.OnOK();
    });
    const INT_PTR before = pool->geometry->GetCount();
    Run(30910, {{0, 0, -3}, {4, 0, -1}, {2, 2, -1}});
    EXPECT_EQ(shown, 1);
    EXPECT_NEAR(std::fabs(shownRadius), 2, 1e-9);
    EXPECT_TRUE(Near(shownCentre, CVector(2, 0, -3)));
    // The shown circle has left the temporary tree; the one drawn in the pool is a separate result
    // with its own undo step.
    EXPECT_EQ(d->GetElemTree()->GetCount(), 0);
    std::vector<CGraphicElem*> r = Added(before);
    ASSERT_EQ(r.size(), 1u);
    auto* circle = dynamic_cast<CArc_type*>(r[0]);
    ASSERT_NE(circle, nullptr);
    EXPECT_NEAR(std::fabs(circle->GetRadius()), 3, 1e-9);
    EXPECT_NEAR(circle->GetCentre().z, -3, 1e-9);
    EXPECT_EQ(geom->GetStepCount(), 1);
}

TEST_F(OutlineTest, CircleProfileOfTwoHalvesAndCancel)
{
    Draw(new CPoint_type(0, 0, 0));
    Draw(new CPoint_type(4, 0, 0));
    // Cancel: nothing drawn, the shown circle gone.
    UiTestPushDialogStep([](CDialog& dlg) { dlg.EndDialog(IDCANCEL); });
    const INT_PTR before = pool->geometry->GetCount();
    // Two points 4 apart are the ends of a diameter, so the circle has its centre at (2, 0) and
    // radius 2.
    Run(30910, {{0, 0, 0}, {4, 0, 0}});
    EXPECT_EQ(pool->geometry->GetCount(), before);
    EXPECT_EQ(d->GetElemTree()->GetCount(), 0);
    EXPECT_EQ(BuiltProfile(), nullptr);
    // "Creer profil": two half arcs joined at the circle's points at 0 and 0.5.
    UiTestPushDialogStep([](CDialog& dlg) {
        auto& c = dynamic_cast<CBrutCirculaire&>(dlg);
        c.m_Increment.SetValue(0);
        c.m_CreateProfile = 1;
        c.UpdateData(FALSE);
        c.OnOK();
    });
    Run(30910, {{0, 0, 0}, {4, 0, 0}});
    CProfils_builded* p = BuiltProfile();
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(p->geometry->GetCount(), 2);
    CGraphicElem* a = p->geometry->GetHead();
    CGraphicElem* b = p->geometry->GetTail();
    // Each arc ends where the other starts, so the contour is closed. Ends 4 apart on a radius of
    // 2 show that each arc is a half circle.
    EXPECT_TRUE(Near(EndOfElem(a), StartOfElem(b)));
    EXPECT_TRUE(Near(EndOfElem(b), StartOfElem(a)));
    EXPECT_NEAR(StartOfElem(a).Dist(EndOfElem(a)), 4, 1e-9);  // a diameter apart
    for (CGraphicElem* e : {a, b})
        EXPECT_NEAR(std::fabs(static_cast<CArc_type*>(e)->GetRadius()), 2, 1e-9);
}

TEST_F(OutlineTest, NothingUsablePickedEndsWithoutDialog)
{
    for (UINT id : {30909u, 30910u}) {
        SCOPED_TRACE(id);
        const INT_PTR before = pool->geometry->GetCount();
        // No dialog answer is queued here, so a dialog opened by mistake would show up in the list
        // of unanswered ones.
        Run(id, {});
        EXPECT_EQ(frame->GetCurrentPick(), nullptr);
        EXPECT_TRUE(UiTestUnansweredDialogs().empty());
        EXPECT_EQ(pool->geometry->GetCount(), before);
        EXPECT_EQ(d->GetElemTree()->GetCount(), 0);
    }
}
