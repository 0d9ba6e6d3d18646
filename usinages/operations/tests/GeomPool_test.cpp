// The drawing's undo history on the geometry pool and its recent elements.
#include <gtest/gtest.h>

#include <vector>

#include "geometry/Arc_type.h"
#include "geometry/Segment_type.h"
#include "operations/GeomPool.h"
#include "operations/tests/OperationTestKind.h"
#include "operations/tests/TestDocument.h"

namespace {

// Counts the segments it deletes, to see who frees what.
int g_Deleted = 0;
struct CountedSegment : CSegment_type {
    using CSegment_type::CSegment_type;
    ~CountedSegment() override { ++g_Deleted; }
};

struct Pool {
    CTestDocument doc;
    CGeom_pool* pool = new CGeom_pool;
    Pool()
    {
        doc.Add(pool);
        g_Deleted = 0;
    }
    // One command: a new step with one element.
    CGraphicElem* Draw(CGraphicElem* e)
    {
        pool->NewUndoStep();
        pool->AddElem(e);
        return e;
    }
    bool Holds(CGraphicElem* e) const { return pool->geometry->Find(e) != nullptr; }
};

}  // namespace

TEST(GeomPool, UndoRedoAndANewStepAfterUndos)
{
    Pool p;
    CGraphicElem* first = p.Draw(new CountedSegment(0, 0, 0, 10, 0, 0));
    CGraphicElem* second = p.Draw(new CountedSegment(0, 0, 0, 0, 10, 0));
    p.pool->Undo();
    p.pool->Undo();
    EXPECT_FALSE(p.Holds(first));
    EXPECT_FALSE(p.Holds(second));
    p.pool->Undo();  // nothing left to undo
    EXPECT_EQ(p.pool->GetCursor(), 0u);
    p.pool->Redo();
    EXPECT_TRUE(p.Holds(first));
    EXPECT_FALSE(p.Holds(second));
    EXPECT_EQ(p.pool->GetCursor(), 1u);
    EXPECT_EQ(p.pool->GetStepCount(), 2);
    EXPECT_EQ(g_Deleted, 0);
    // A new command drops the undone step with its segment.
    CGraphicElem* circle = p.Draw(new CArc_type(CVector(5, 0, 0), CVector(5, 0, 0), 1, CVector(0, 0, 0)));
    EXPECT_EQ(g_Deleted, 1);
    EXPECT_EQ(p.pool->GetStepCount(), 2);
    EXPECT_EQ(p.pool->GetCursor(), 2u);
    EXPECT_TRUE(p.Holds(circle));
    p.pool->Redo();  // nothing undone
    EXPECT_EQ(p.pool->GetCursor(), 2u);
    EXPECT_EQ(p.doc.repaints, 3);  // each undo and redo that did something
}

TEST(GeomPool, ChangesAlternateAndRemovedElementsComeBackAsThemselves)
{
    Pool p;
    auto* s = static_cast<CSegment_type*>(p.Draw(new CountedSegment(0, 0, 0, 10, 0, 0)));
    p.pool->NewUndoStep();
    p.pool->RecordChange(s, CSegment_type(5, 5, 0, 15, 5, 0));
    EXPECT_EQ(s->GetStart().Dist(CVector(5, 5, 0)), 0.0);
    for (int i = 0; i < 5; ++i) {
        p.pool->Undo();
        EXPECT_EQ(s->GetStart().Dist(CVector(0, 0, 0)), 0.0) << i;
        p.pool->Redo();
        EXPECT_EQ(s->GetStart().Dist(CVector(5, 5, 0)), 0.0) << i;
    }
    // A deletion: undone, the same object is back; cleared while done, it is deleted.
    p.pool->NewUndoStep();
    p.pool->RemoveElem(s);
    EXPECT_FALSE(p.Holds(s));
    p.pool->Undo();
    EXPECT_TRUE(p.Holds(s));
    p.pool->Redo();
    EXPECT_FALSE(p.Holds(s));
    EXPECT_EQ(g_Deleted, 0);
    p.pool->ClearUndo();
    EXPECT_EQ(g_Deleted, 1);
    EXPECT_EQ(p.pool->GetStepCount(), 0);
    EXPECT_EQ(p.pool->GetCursor(), 0u);
    // An element no list holds records nothing.
    CountedSegment loose(0, 0, 0, 1, 0, 0);
    p.pool->NewUndoStep();
    p.pool->RemoveElem(&loose);
    p.pool->Undo();
    EXPECT_TRUE(p.pool->geometry->IsEmpty());
}

// An element taken from another plain-geometry item goes back there on undo, not into the
// drawing, and leaves it again on redo.
TEST(GeomPool, AnElementRemovedFromAnotherItemReturnsToIt)
{
    Pool p;
    auto* other = new CTestOperation(4, 5);
    other->machinable = 0;
    p.doc.Add(other);
    auto* s = new CountedSegment(0, 0, 0, 10, 0, 0);
    other->geometry->AddTail(s);
    p.pool->NewUndoStep();
    p.pool->RemoveElem(s);
    EXPECT_TRUE(other->geometry->IsEmpty());
    p.pool->Undo();
    EXPECT_TRUE(other->geometry->Find(s));
    EXPECT_FALSE(p.Holds(s));
    p.pool->Redo();
    EXPECT_TRUE(other->geometry->IsEmpty());
    EXPECT_FALSE(p.Holds(s));
    p.pool->Undo();
    EXPECT_TRUE(other->geometry->Find(s));
}

TEST(GeomPool, FiveHundredStepsAreKept)
{
    Pool p;
    for (int i = 0; i < 500; ++i)
        p.Draw(new CountedSegment(i, 0, 0, i, 1, 0));
    EXPECT_EQ(p.pool->GetStepCount(), 500);
    for (int i = 0; i < 500; ++i)
        p.pool->Undo();
    EXPECT_TRUE(p.pool->geometry->IsEmpty());
    for (int i = 0; i < 500; ++i)
        p.pool->Redo();
    EXPECT_EQ(p.pool->geometry->GetCount(), 500);
    EXPECT_EQ(g_Deleted, 0);
}

TEST(GeomPool, RecentElements)
{
    Pool p;
    std::vector<CGraphicElem*> e;
    for (int i = 0; i < 4; ++i)
        e.push_back(new CSegment_type(i, 0, 0, i, 5, 0));
    for (CGraphicElem* x : e)
        p.pool->geometry->AddTail(x);
    for (CGraphicElem* x : e)
        p.pool->Pick_Remember_Elem(x);
    auto recent = [&] {
        std::vector<CGraphicElem*> v;
        for (POSITION pos = p.pool->GetRecent().GetHeadPosition(); pos;)
            v.push_back(p.pool->GetRecent().GetNext(pos));
        return v;
    };
    EXPECT_EQ(recent(), std::vector<CGraphicElem*>({e[3], e[2], e[1]}));
    p.pool->Pick_Remember_Elem(e[3]);
    EXPECT_EQ(recent(), std::vector<CGraphicElem*>({e[3], e[2], e[1]}));
    p.pool->Pick_Remember_Elem(e[1]);
    EXPECT_EQ(recent(), std::vector<CGraphicElem*>({e[1], e[3], e[2]}));
    p.pool->Pick_Remember_Elem(nullptr);
    EXPECT_EQ(recent().size(), 3u);
    // An element outside the drawing (another operation's, which frees it when it rebuilds)
    // is not remembered.
    CSegment_type other(0, 9, 0, 5, 9, 0);
    p.pool->Pick_Remember_Elem(&other);
    EXPECT_EQ(recent(), std::vector<CGraphicElem*>({e[1], e[3], e[2]}));
    // A deleted element leaves the list at once.
    auto* gone = new CSegment_type(0, 8, 0, 5, 8, 0);
    p.pool->geometry->AddHead(gone);
    p.pool->Pick_Remember_Elem(gone);
    ASSERT_EQ(recent().front(), gone);
    EXPECT_TRUE(p.pool->DeletePathElem(gone));
    for (CGraphicElem* x : recent())
        EXPECT_NE(x, gone);

    // The refresh skips a zero-length last segment and a hidden element.
    auto* empty = new CSegment_type(7, 7, 0, 7, 7, 0);
    p.pool->geometry->AddTail(empty);
    e[2]->GetAttributes().SetVisible(false);
    p.pool->CollectSelected();
    EXPECT_EQ(recent(), std::vector<CGraphicElem*>({e[3], e[1], e[0]}));
    // Emptying the pool leaves it in the document without elements.
    p.pool->ClearAndReselect();
    EXPECT_TRUE(p.pool->geometry->IsEmpty());
    EXPECT_TRUE(recent().empty());
}
