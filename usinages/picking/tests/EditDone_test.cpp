// "Nettoyer 2D", "Nettoyer 3D" and "Regler Attributs" on picked records: the cleaned copies,
// the picked elements gone (also from the pool's remembered elements), and the attributes
// dialog's common values and apply boxes.
#include "PickFixture.h"

#include <cmath>

#include "frame/AttributesDlg.h"
#include "frame/FrameCommands.h"
#include "geometry/Arc_type.h"
#include "geometry/ElPick.h"
#include "geometry/Segment_type.h"
#include "picking/EditDone.h"
#include "picking/PickElem.h"

namespace {

// Runs the completion routines of the clean and attributes commands on picks built in code, with
// no mouse clicks. Complete installs a CPickElem already filled with ElPick records, sets the
// routine as the frame's command callback, then completes the pick and processes the pending
// events. The tests then read the outcome from the pool through Drawn, or from the attributes of
// the elements themselves. A dialog step has to be queued before Complete, because the dialog
// opens and closes inside that call.
class EditDoneTest : public pickfix::PickViewTest {
protected:
    void SetUp() override
    {
        PickViewTest::SetUp();
        // An empty handler answers command 30143 during the test; TearDown unregisters it so that
        // it does not outlast the test.
        FrameCommands_Register(30143, 30143, [](UINT) {});
    }
    void TearDown() override
    {
        FrameCommands_Unregister(30143, 30143);
        PickViewTest::TearDown();
    }
    // The routine completes an element pick holding these elements (of the pool unless an
    // owner is given).
    void Complete(CommandCallback routine, std::initializer_list<CGraphicElem*> elems, COneUsinage* owner = nullptr)
    {
        d->DeleteCurrentTool();
        frame->SetCommandCallback(routine);
        auto* pick = new CPickElem(d, 0xFFFF, 0, 0xFFFFFFFF, nullptr);
        d->SetCurrentTool(pick);
        for (CGraphicElem* e : elems)
            pick->GetPicked().AddTail(new ElPick(e, owner ? owner : pool, 0, 0, 0));
        // ASSERT_EQ returns from Complete alone, so after a failure here the test body still runs
        // on.
        ASSERT_EQ(pick->CheckComplete(), 1);
        UiTestProcessEvents();
    }
    // Keeps the pool's order and skips elements that are not CGeometrie; the pointers stay owned
    // by the pool.
    std::vector<CGeometrie*> Drawn()
    {
        std::vector<CGeometrie*> v;
        for (POSITION p = pool->geometry->GetHeadPosition(); p;)
            if (auto* g = dynamic_cast<CGeometrie*>(pool->geometry->GetNext(p)))
                v.push_back(g);
        return v;
    }
};

}  // namespace

TEST_F(EditDoneTest, CleanFlattensOrKeepsHeightsAndDropsDuplicatesAndSlivers)
{
    struct Case {
        CommandCallback routine;
        double z;
    };
    // The same segment at height 10 goes through both routines: its copy starts at z 0 after
    // Clean2dDone and at z 10 after Clean3dDone.
    for (const Case& c : {Case{&Clean2dDone, 0}, Case{&Clean3dDone, 10}}) {
        auto* s = Draw(new CSegment_type(CVector(0, 0, 10), CVector(10, 0, 10)));
        auto* recent = dynamic_cast<CGeom_pool*>(pool);
        // Remembered before the clean, so that the pool's recent list holds a pointer the routine
        // has to drop.
        recent->Pick_Remember_Elem(s);
        Complete(c.routine, {s});
        auto drawn = Drawn();
        ASSERT_EQ(drawn.size(), 1u);
        // From here on s is compared as an address and must not be dereferenced.
        EXPECT_NE(drawn[0], s) << "the picked segment is gone";
        double x, y, z;
        drawn[0]->GetStartPoint(x, y, z);
        EXPECT_DOUBLE_EQ(z, c.z);
        EXPECT_FALSE(recent->GetRecent().Find(s)) << "no deleted element stays remembered";
        // Empties the pool for the next case, which again expects exactly one element.
        pool->geometry->DeleteAll();
    }
    // A tilted arc keeps its heights in 2D; two identical segments leave one; a sliver goes.
    auto* tilted = Draw(new CArc_type(CVector(10, 0, 0), CVector(0, 10, 5), CVector(-10, 0, 10)));
    auto* a = Draw(new CSegment_type(CVector(0, 20, 0), CVector(10, 20, 0)));
    auto* b = Draw(new CSegment_type(CVector(0, 20, 0), CVector(10, 20, 0)));
    auto* sliver = Draw(new CSegment_type(CVector(0, 30, 0), CVector(0.0003, 30, 0)));
    Complete(&Clean2dDone, {tilted, a, b, sliver});
    // Four elements go in; one arc and one of the twin segments should remain.
    int arcs = 0, segments = 0;
    for (CGeometrie* g : Drawn()) {
        if (auto* arc = dynamic_cast<CArc_type*>(g)) {
            ++arcs;
            double x, y, z;
            arc->GetEndPoint(x, y, z);
            EXPECT_NEAR(z, 10, 1e-9);
        } else if (dynamic_cast<CSegment_type*>(g)) {
            ++segments;
        }
    }
    EXPECT_EQ(arcs, 1);
    EXPECT_EQ(segments, 1);
    EXPECT_EQ(frame->GetCommandCallback(), nullptr) << "the clean commands end";
}

TEST_F(EditDoneTest, AttributesOpenWithTheCommonValuesAndApplyOnlyTheTickedOnes)
{
    auto* a = Draw(new CSegment_type(CVector(0, 0, 0), CVector(10, 0, 0)));
    auto* b = Draw(new CSegment_type(CVector(0, 5, 0), CVector(10, 5, 0)));
    // Layer 2 and style 1 are common to both segments while the colours differ, which gives the
    // dialog one shared value and one mixed value to show.
    a->GetAttributes().Set(RGB(255, 0, 0), 2, 1, nullptr);
    b->GetAttributes().Set(RGB(0, 0, 255), 2, 1, nullptr);
    // Filled by reference from the dialog step, which runs while these locals are still alive.
    int shownColour = 0, shownLayer = 0;
    UiTestPushDialogStep([&](CDialog& w) {
        auto& dlg = dynamic_cast<CAttributesDlg&>(w);
        shownColour = dlg.attributes.GetColor();
        shownLayer = dlg.attributes.GetLayer();
        EXPECT_EQ(dlg.IsDlgButtonChecked(CAttributesDlg::IDC_ATTR_APPLY_COLOUR), 0u) << "mixed";
        // Only the line style applied.
        if (dlg.IsDlgButtonChecked(CAttributesDlg::IDC_ATTR_APPLY_LAYER))
            UiTestClickButton(&dlg, CAttributesDlg::IDC_ATTR_APPLY_LAYER);
        if (!dlg.IsDlgButtonChecked(CAttributesDlg::IDC_ATTR_APPLY_STYLE))
            UiTestClickButton(&dlg, CAttributesDlg::IDC_ATTR_APPLY_STYLE);
        dlg.m_Styles.SetCurSel(0);
        UiTestClickButton(&dlg, IDOK);
    });
    Complete(&SetAttributesDone, {a, b});
    // Red and blue have no common value, so the dialog's colour reads -2, whereas the shared layer
    // reads 2.
    EXPECT_EQ(shownColour, -2);
    EXPECT_EQ(shownLayer, 2);
    // The colour box stayed clear, so each segment keeps its own colour although OK was clicked.
    EXPECT_EQ(a->GetAttributes().GetColor(), static_cast<int>(RGB(255, 0, 0)));
    EXPECT_EQ(b->GetAttributes().GetColor(), static_cast<int>(RGB(0, 0, 255)));
    EXPECT_EQ(a->GetAttributes().GetLayer(), 2);
    EXPECT_EQ(a->GetAttributes().GetLineStyle(), 0);
    EXPECT_EQ(b->GetAttributes().GetLineStyle(), 0);
    EXPECT_TRUE(d->IsModified());
}
