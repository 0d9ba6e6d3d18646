// Layer removal through the layers page of the side panel: "Oui" destroys what lies on the
// layer, "Non" takes it off the layer; neither can be undone.
#include "PickFixture.h"

#include <algorithm>

#include "document/DocumentHost.h"
#include "frame/ListCtrlLayer.h"
#include "frame/UsinagesView.h"
#include "geometry/Segment_type.h"
#include "operations/GeomPool.h"

using pickfix::PickViewTest;

namespace {

// Counts the machining-time updates that end every recomputation of the tool paths.
struct SpyHost : CDocumentHost {
    // The host that was installed before the spy; it is not owned, and a null value makes the
    // forwarding calls do nothing.
    CDocumentHost* next = nullptr;
    int recomputed = 0;
    void ShowMachiningTime(double) override { ++recomputed; }
    void RefreshSideTrees() override
    {
        if (next)
            next->RefreshSideTrees();
    }
    bool DestroyInSideView(COneUsinage* op) override
    {
        // Counted before forwarding, so a call adds one even if the next host is null or returns
        // false.
        ++destroyedInView;
        return next && next->DestroyInSideView(op);
    }
    int destroyedInView = 0;
};

// Drives the layers list of the real side panel with two user layers, L and other. Remove answers
// the question box and deletes L's row; the tests then compare the document, the pool and the
// spy's counts.
class LayerRemovalTest : public PickViewTest {
protected:
    void SetUp() override
    {
        PickViewTest::SetUp();
        frame->SetCommandCallback(nullptr);
        geom = static_cast<CGeom_pool*>(pool);
        list = &frame->GetSideView()->GetSheet().m_Page3.GetList();
        list->AddLayer();
        list->AddLayer();
        L = list->GetUserLayerNumber(0);
        other = list->GetUserLayerNumber(1);
        spy.next = GetDocumentHost();
    }
    void TearDown() override
    {
        // The spy is a member of the fixture, so the document host must not still point to it once
        // the fixture is destroyed.
        SetDocumentHost(spy.next);
        PickViewTest::TearDown();
    }
    // A horizontal segment from (0, y) to (10, y), not yet in any list; the caller hands it to
    // Draw, Contour or AddElem. Layer -1 means no layer.
    CSegment_type* On(int layer, double y)
    {
        auto* s = new CSegment_type(CVector(0, y, 0), CVector(10, y, 0));
        s->GetAttributes().SetLayer(layer);
        return s;
    }
    CTestOperation* Machining(CTestOperation* shape, int order)
    {
        auto* m = new CTestOperation(*shape, order, 5);
        m->strategy = 0;
        // Added to both lists: the document's operations and the sorted machinings, whose count
        // the first test checks.
        d->m_Usinages.AddTail(m);
        d->m_SortedUsinages.AddTail(m);
        return m;
    }
    // The layer L's row deleted with the answer.
    void Remove(int answer)
    {
        // Queued first, because the question box opens inside DeleteSelectedLayer.
        UiTestPushMessageBoxAnswer(answer);
        // Installed just around the deletion, so that updates from building the scene are not
        // counted.
        SetDocumentHost(&spy);
        // Row 5 must be the row of user layer 0, which is L; the number has to follow if the rows
        // above it change.
        list->SetSelectedRow(5);
        list->DeleteSelectedLayer();
        SetDocumentHost(spy.next);
    }
    // Looks the address up without dereferencing it, so it also works for an operation already
    // destroyed.
    bool InDocument(COneUsinage* op) { return d->m_Usinages.Find(op) != nullptr; }
    CGeom_pool* geom = nullptr;
    CListCtrlLayer* list = nullptr;
    int L = 0, other = 0;
    SpyHost spy;
};

}  // namespace

TEST_F(LayerRemovalTest, YesDestroysAShapeWithItsMachinings)
{
    CTestOperation* before = Contour({On(-1, 0)});
    before->attributes.SetLayer(other);
    CTestOperation* shape = Contour({On(-1, 1)});
    shape->attributes.SetLayer(L);
    CTestOperation* m1 = Machining(shape, 1);
    CTestOperation* m2 = Machining(shape, 2);
    // A machining on L whose shape lies on the other layer.
    CTestOperation* elsewhere = Contour({On(-1, 2)});
    elsewhere->attributes.SetLayer(other);
    CTestOperation* kept = Machining(elsewhere, 3);
    // Lies on L itself, but its shape does not: it has to survive, and it even keeps L as its
    // layer number.
    kept->attributes.SetLayer(L);
    CTestOperation* after = Contour({On(-1, 3)});
    after->attributes.SetLayer(other);
    (void)m1;
    (void)m2;
    const INT_PTR count = d->m_Usinages.GetCount();
    Remove(IDYES);
    // The three that go are shape, m1 and m2; of the sorted machinings m1, m2 and kept, one is
    // left.
    EXPECT_EQ(d->m_Usinages.GetCount(), count - 3);
    EXPECT_FALSE(InDocument(shape));
    EXPECT_EQ(d->m_SortedUsinages.GetCount(), 1);
    EXPECT_TRUE(InDocument(kept));
    EXPECT_EQ(kept->attributes.GetLayer(), L);
    EXPECT_TRUE(InDocument(before) && InDocument(after) && InDocument(elsewhere));
    EXPECT_EQ(before->attributes.GetLayer(), other);
    // One recomputation for the whole removal, not one for each destroyed operation.
    EXPECT_EQ(spy.recomputed, 1);
    // The machinings first (judged while their shape is there), then the shape.
    EXPECT_EQ(spy.destroyedInView, 3);
}

TEST_F(LayerRemovalTest, YesOnDrawingElementsOnlyRemovesThemAndTheirSelection)
{
    CSegment_type* first = Draw(On(other, 0));
    Draw(On(L, 1));
    Draw(On(L, 2));
    CSegment_type* last = Draw(On(other, 3));
    // An undo step that holds one of them, and the point pick's remembered elements.
    geom->NewUndoStep();
    CSegment_type* added = On(L, 4);
    geom->AddElem(added);
    geom->RefreshRecent();
    // Without remembered elements the loop at the end would pass without checking anything.
    ASSERT_FALSE(geom->GetRecent().IsEmpty());
    // Gives the document a machining, so that a recomputation count of 0 below does not merely
    // come from having nothing to machine.
    CTestOperation* machining = Machining(Contour({On(-1, 5)}), 1);
    (void)machining;
    Remove(IDYES);
    // Five segments were put in the pool; those at y 1, 2 and 4 lie on L and go, which leaves
    // first and last in their order.
    ASSERT_EQ(pool->geometry->GetCount(), 2);
    EXPECT_EQ(pool->geometry->GetHead(), first);
    EXPECT_EQ(pool->geometry->GetTail(), last);
    EXPECT_EQ(spy.recomputed, 0);
    // Nothing left can bring a freed element back or offer it to the point pick.
    EXPECT_EQ(geom->GetStepCount(), 0);
    // With no step left, both calls must leave the pool at two elements.
    geom->Undo();
    geom->Redo();
    EXPECT_EQ(pool->geometry->GetCount(), 2);
    for (POSITION p = geom->GetRecent().GetHeadPosition(); p;)
        EXPECT_NE(pool->geometry->Find(geom->GetRecent().GetNext(p)), nullptr);
    // Moves the mouse over the middle of the removed segment at y 1; there is no expectation, the
    // move just has to get through without touching a freed element.
    Mouse(WM_MOUSEMOVE, Px(5, 1));
}

TEST_F(LayerRemovalTest, NoTakesEverythingOffTheLayer)
{
    CSegment_type* a = Draw(On(L, 0));
    CSegment_type* b = Draw(On(other, 1));
    // With colour and line style at -1 the layer is the one attribute the segment still has of its
    // own, so taking it off must turn HasOwnAttributes false.
    a->GetAttributes().SetColor(-1);
    a->GetAttributes().SetLineStyle(-1);
    ASSERT_TRUE(a->GetAttributes().HasOwnAttributes());
    CTestOperation* elsewhere = Contour({On(-1, 2)});
    elsewhere->attributes.SetLayer(other);
    CTestOperation* kept = Machining(elsewhere, 1);
    kept->attributes.SetLayer(L);
    CTestOperation* shape = Contour({On(-1, 3)});
    shape->attributes.SetLayer(L);
    const INT_PTR count = d->m_Usinages.GetCount();
    Remove(IDNO);
    EXPECT_EQ(d->m_Usinages.GetCount(), count);
    EXPECT_EQ(pool->geometry->GetCount(), 2);
    EXPECT_EQ(a->GetAttributes().GetLayer(), -1);
    EXPECT_FALSE(a->GetAttributes().HasOwnAttributes());
    EXPECT_EQ(b->GetAttributes().GetLayer(), other);
    // Unlike with "Oui", the machining's own layer counts here, even though its shape lies on the
    // other layer.
    EXPECT_EQ(kept->attributes.GetLayer(), -1);
    EXPECT_EQ(shape->attributes.GetLayer(), -1);
    EXPECT_EQ(elsewhere->attributes.GetLayer(), other);
    EXPECT_EQ(spy.recomputed, 0);
}

TEST_F(LayerRemovalTest, CancelLeavesEverything)
{
    CSegment_type* a = Draw(On(L, 0));
    Remove(IDCANCEL);
    EXPECT_EQ(pool->geometry->GetCount(), 1);
    EXPECT_EQ(a->GetAttributes().GetLayer(), L);
    // The row of L stays as well, so both user layers are still listed.
    EXPECT_EQ(list->GetUserLayerCount(), 2);
}
