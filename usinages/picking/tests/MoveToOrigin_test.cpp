// "Copier/Déplacer vers l'origine" through the frame and the view: an element keeps its own
// coordinates in its new work plane; a moved work plane stays the same object; a copied one
// takes what it held with it; Cancel, an empty selection and a target inside the moved plane.
#include "ModelClicks.h"

#include <cmath>

#include "contours/pages/OriginDialogs.h"
#include "geometry/Matrix44.h"
#include "geometry/Referentiel.h"
#include "geometry/Segment_type.h"
#include "operations/GeomPool.h"
#include "picking/MoveToOrigin.h"

using pickfix::PickViewTest;

namespace {

bool SamePlace(const CVector& a, const CVector& b) { return a.Dist(b) < 1e-9; }

class MoveToOriginTest : public ModelClickTest {
protected:
    void SetUp() override
    {
        ModelClickTest::SetUp();
        geom = static_cast<CGeom_pool*>(pool);
        a = Plane("A", 20, 10);
        b = Plane("B", -20, -10);
    }
    CReferentiel* Plane(const char* name, double x, double y)
    {
        return Draw(NewPlaneAt(name, x, y));
    }
    void Run(std::initializer_list<CVector> clicks)
    {
        frame->OnCommand(30145, 0);
        for (const CVector& c : clicks)
            ClickAt(c.x, c.y);
        Mouse(WM_MBUTTONDOWN, Pixel(-35, 25), MK_MBUTTON);
    }
    // The dialog answered with the target and the mode (0 move, 1 copy).
    void Answer(const char* target, int copies, int answer = IDOK)
    {
        // The name copied: the step runs after the caller's text may be gone.
        UiTestPushDialogStep([=, name = CString(target)](CDialog& dlg) {
            auto& m = dynamic_cast<CMoveRef&>(dlg);
            if (m.GetCopies() != copies)
                m.OnToggleCopy();
            m.SelectFrameOf(name);
            if (answer == IDOK)
                m.OnOK();
            else
                m.EndDialog(answer);
        });
    }
    CGraphicElem* InPlane(CReferentiel* plane, CGraphicElem* e)
    {
        e->GetAttributes().SetReferential(plane);
        return Draw(e);
    }
    CGeom_pool* geom = nullptr;
    CReferentiel* a = nullptr;
    CReferentiel* b = nullptr;
};

}  // namespace

TEST_F(MoveToOriginTest, SegmentKeepsItsCoordinatesInTheNewWorkPlane)
{
    InPlane(a, new CSegment_type(CVector(0, 0, 0), CVector(10, 0, 0)));
    geom->ClearUndo();
    Answer("B", 0);
    Run({{25, 10, 0}});
    auto* moved = dynamic_cast<CSegment_type*>(pool->geometry->GetTail());
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(moved->GetAttributes().GetReferential(), b);
    EXPECT_TRUE(SamePlace(moved->GetStart(), CVector(0, 0, 0)));
    EXPECT_TRUE(SamePlace(moved->GetEnd(), CVector(10, 0, 0)));
    EXPECT_EQ(pool->geometry->GetCount(), 3);
    EXPECT_EQ(geom->GetStepCount(), 1);
    // The default work plane as target: no work plane of its own.
    Answer(d->GetDefaultOriginName().GetString(), 0);
    Run({{-15, -10, 0}});
    EXPECT_EQ(pool->geometry->GetTail()->GetAttributes().GetReferential(), nullptr);
    // Restarted after the end.
    UiTestProcessEvents();
    EXPECT_NE(frame->GetCurrentPick(), nullptr);
}

TEST_F(MoveToOriginTest, MovedWorkPlaneStaysTheSameObjectAndUndoRestoresIt)
{
    CGraphicElem* held = InPlane(a, new CSegment_type(CVector(0, 5, 0), CVector(10, 5, 0)));
    geom->ClearUndo();
    const CMatrix44 before = a->GetLocalToWorld();
    Answer("B", 0);
    Run({{20, 10, 0}});
    EXPECT_NE(pool->geometry->Find(a), nullptr);
    EXPECT_EQ(a->GetAttributes().GetReferential(), b);
    // A's definition is now read in B: its origin lands at B + (20, 10).
    double x, y, z;
    a->GetLocalToWorld().GetTranslation(&x, &y, &z);
    EXPECT_NEAR(x, 0, 1e-9);
    EXPECT_NEAR(y, 0, 1e-9);
    EXPECT_EQ(held->GetAttributes().GetReferential(), a);
    geom->Undo();
    EXPECT_EQ(a->GetAttributes().GetReferential(), nullptr);
    a->GetLocalToWorld().GetTranslation(&x, &y, &z);
    double bx, by, bz;
    before.GetTranslation(&bx, &by, &bz);
    EXPECT_NEAR(x, bx, 1e-9);
    EXPECT_NEAR(y, by, 1e-9);
}

TEST_F(MoveToOriginTest, CopiedWorkPlaneHoldsCopiesOfItsElements)
{
    InPlane(a, new CSegment_type(CVector(0, 5, 0), CVector(10, 5, 0)));
    const INT_PTR count = pool->geometry->GetCount();
    Answer("B", 1);
    Run({{20, 10, 0}});
    ASSERT_EQ(pool->geometry->GetCount(), count + 2);
    CReferentiel* copy = nullptr;
    for (POSITION p = pool->geometry->GetHeadPosition(); p;)
        if (auto* r = dynamic_cast<CReferentiel*>(pool->geometry->GetNext(p)); r && r != a && r != b)
            copy = r;
    ASSERT_NE(copy, nullptr);
    const CString name = copy->GetDefinition().m_Name;
    EXPECT_EQ(name.Left(6), CString("A_COPY")) << name.GetString();
    auto* held = dynamic_cast<CSegment_type*>(pool->geometry->GetTail());
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(held->GetAttributes().GetReferential(), copy);
    EXPECT_TRUE(SamePlace(held->GetStart(), CVector(0, 5, 0)));
    EXPECT_EQ(a->GetAttributes().GetReferential(), nullptr);
}

TEST_F(MoveToOriginTest, CancelStopsAnEmptySelectionRestartsAndATargetInsideIsRefused)
{
    InPlane(a, new CSegment_type(CVector(0, -5, 0), CVector(10, -5, 0)));
    Answer("B", 0, IDCANCEL);
    Run({{25, 5, 0}});
    EXPECT_EQ(pool->geometry->GetTail()->GetAttributes().GetReferential(), a);
    UiTestProcessEvents();
    EXPECT_EQ(frame->GetCurrentPick(), nullptr);
    Run({});
    UiTestProcessEvents();
    EXPECT_NE(frame->GetCurrentPick(), nullptr);
    d->DeleteCurrentTool();
    // A work plane moved into itself is refused: its chain of frames stays open.
    const size_t said = UiTestMessageBoxTexts().size();
    Answer("A", 0);
    Run({{20, 10, 0}});
    EXPECT_EQ(a->GetAttributes().GetReferential(), nullptr);
    EXPECT_EQ(UiTestMessageBoxTexts().size(), said + 1);
}
