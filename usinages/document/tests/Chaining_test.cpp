// Tool-path chaining and machining time, with test operations that carry moves.
#include "DocFixture.h"

#include "geometry/GlobalOrigin.h"
#include "geometry/ProgramOriginElem.h"
#include "geometry/Referentiel.h"
#include "geometry/RotarySolver.h"
#include "geometry/Segment_type.h"
#include "geometry/Tech_infos_type.h"
#include "tools/DefUsi.h"
#include "tools/Tool.h"
#include "tools/ToolList.h"

using namespace docfix;

namespace {

struct Host : CDocumentHost {
    void ShowMachiningTime(double m) override { times.push_back(m); }
    std::vector<double> times;
};

CGoto_type* Move(double x, double y, double z, signed char type = 0)
{
    return new CGoto_type(type, x, y, z, 1000);
}

const double U = GEOM_UNSET;

}  // namespace

TEST_F(DocTest, EmptyOrderTouchesNothingAndShowsZero)
{
    Host host;
    SetDocumentHost(&host);
    CUsinagesDoc& d = NewDoc();
    TestOp* op = new TestOp;
    CGoto_type* link = Move(1, 2, 3);
    op->linkMoves.AddTail(link);
    d.m_Usinages.AddTail(op);   // in the document, not in the order
    host.times.clear();
    d.RecomputeToolpaths();
    // Untouched: still its only link move, with the start it was made with.
    ASSERT_EQ(op->linkMoves.GetCount(), 1);
    EXPECT_EQ(op->linkMoves.GetHead(), link);
    EXPECT_EQ(link->GetStart().x, 1);
    ASSERT_EQ(host.times.size(), 1u);
    EXPECT_EQ(host.times[0], 0);
    SetDocumentHost(nullptr);
}

TEST_F(DocTest, MachiningTimeCountsToolChanges)
{
    CUsinagesDoc& d = NewDoc();
    d.m_Meca.tool_chge_time = 30;
    TestOp* a = Add(d, new TestOp(1, 1, 2.0));
    TestOp* b = Add(d, new TestOp(1, 2, 3.0));
    EXPECT_DOUBLE_EQ(d.GetTotalMachiningTime(), 5.5);
    b->SetTool(1);
    EXPECT_DOUBLE_EQ(d.GetTotalMachiningTime(), 5.0);
    // A disabled operation between two of tool 1 is no tool change and adds nothing.
    d.m_SortedUsinages.RemoveAll();
    d.m_SortedUsinages.AddTail(a);
    TestOp* off = Add(d, new TestOp(1, 7, 9.0));
    d.m_SortedUsinages.RemoveTail();
    d.m_SortedUsinages.AddTail(off);
    d.m_SortedUsinages.AddTail(b);
    off->state = 1;
    EXPECT_DOUBLE_EQ(d.GetTotalMachiningTime(), 5.0);
    off->state = 2;
    EXPECT_DOUBLE_EQ(d.GetTotalMachiningTime(), 5.0);
}

TEST_F(DocTest, ChainingFromTheStartAndOverDisabledOperations)
{
    CUsinagesDoc& d = NewDoc();
    d.m_Meca.start_X = 10;
    d.m_Meca.start_Y = 20;
    d.m_Meca.start_Z = 100;
    d.m_ProgramOrigin->SetStartPoint(1, 1, 0);
    // S = (11, 21, 100). Each operation's opening is built again from its path and chained:
    // A from S; the disabled B from S again; C from where A's path ended, (50, 60, 5).
    TestOp* a = Add(d, new TestOp);
    a->path->AddTail(Move(20, 30, 5, 1));
    a->path->AddTail(Move(50, 60, 5, 1));
    TestOp* b = Add(d, new TestOp);
    b->state = 1;
    b->path->AddTail(Move(-5, -5, -5, 1));
    TestOp* c = Add(d, new TestOp);
    c->path->AddTail(Move(70, 80, 5, 1));
    d.RecomputeToolpaths();
    EXPECT_EQ(ResolveMoves, 0);
    auto firstMove = [](TestOp* op) -> CGoto_type* {
        for (POSITION p = op->linkMoves.GetHeadPosition(); p;)
            if (auto* m = dynamic_cast<CGoto_type*>(op->linkMoves.GetNext(p)))
                return m;
        return nullptr;
    };
    for (TestOp* op : {a, b, c})
        ASSERT_NE(firstMove(op), nullptr);
    const CVector& as = firstMove(a)->GetStart();
    EXPECT_DOUBLE_EQ(as.x, 11);
    EXPECT_DOUBLE_EQ(as.y, 21);
    EXPECT_DOUBLE_EQ(as.z, 100);
    const CVector& bs = firstMove(b)->GetStart();
    EXPECT_DOUBLE_EQ(bs.x, 11);
    EXPECT_DOUBLE_EQ(bs.y, 21);
    EXPECT_DOUBLE_EQ(bs.z, 100);
    const CVector& cs = firstMove(c)->GetStart();
    EXPECT_DOUBLE_EQ(cs.x, 50);
    EXPECT_DOUBLE_EQ(cs.y, 60);
    EXPECT_DOUBLE_EQ(cs.z, 5);
}

TEST_F(DocTest, MovesInAWorkPlaneAndAfterATableRecord)
{
    CUsinagesDoc& d = NewDoc();
    // A plane turned 90 degrees about Z and moved to (100, 0, 0): a move to local (10, 0, 0)
    // ends at world (100, 10, 0).
    auto* plane = new CReferentiel;
    CMatrix44 m;
    m.SetRotation(2, M_PI / 2);
    m.SetTranslation(100, 0, 0);
    plane->SetPlacement(m);
    d.GetGeomPool()->geometry->AddTail(plane);
    TestOp* a = Add(d, new TestOp);
    auto* change = new CTech_infos_type(27, plane);
    a->linkMoves.AddTail(change);
    a->linkMoves.AddTail(Move(10, 0, 0));
    CVector p(0, 0, 0);
    SetGlobalOrigin(0, 0, 0);
    ResolveMoves = 1;
    d.RelinkPath(&a->linkMoves, a, p);
    ResolveMoves = 0;
    EXPECT_NEAR(p.x, 100, 1e-9);
    EXPECT_NEAR(p.y, 10, 1e-9);
    EXPECT_NEAR(p.z, 0, 1e-9);

    // A frame change (kind 28) without a work plane after a rotary-table record: the frame
    // becomes the identity again; with no rotary axis on the machine the table record turns
    // nothing, so a move to (1, 2, 3) ends there.
    TestOp* b = Add(d, new TestOp);
    b->linkMoves.AddTail(new CTech_infos_type(26, 0.0, 0.0, 0.0, 0.0));
    b->linkMoves.AddTail(new CTech_infos_type(28, static_cast<CReferentiel*>(nullptr)));
    b->linkMoves.AddTail(Move(1, 2, 3));
    CVector q(7, 7, 7);
    ResolveMoves = 1;
    d.RelinkPath(&b->linkMoves, b, q);
    ResolveMoves = 0;
    EXPECT_NEAR(q.x, 1, 1e-9);
    EXPECT_NEAR(q.y, 2, 1e-9);
    EXPECT_NEAR(q.z, 3, 1e-9);
}

// A machine with two table axes: axis 1 about Z through (10, 0, 0), axis 2 about X through
// (0, 0, 20). A rotary-table record turning both by a quarter turn (after minus before), then a
// frame change: the position and the global origin are turned back by the inverse rotation
// (axis 1's first, then axis 2's), worked out by hand below.
TEST_F(DocTest, FrameChangeAfterATableRecordTurnsPositionAndOrigin)
{
    const CWorkPlaneMachine saved = GetWorkPlaneMachine();
    CWorkPlaneMachine mc;
    mc.axe[0] = mc.axe[1] = 1;
    mc.dz[0] = 1;
    mc.ox[0] = 10;
    mc.dx[1] = 1;
    mc.oz[1] = 20;
    SetWorkPlaneMachine(mc);
    CUsinagesDoc& d = NewDoc();
    SetWorkPlaneMachine(mc);

    // (0, 0, 0): -90 degrees about Z through (10, 0, 0) gives (10, 10, 0); -90 degrees about X
    // through (0, 0, 20) gives (10, -20, 10). The origin (1, 2, 3): (12, 9, 3), then (12, -17, 11).
    TestOp* a = Add(d, new TestOp);
    a->linkMoves.AddTail(new CTech_infos_type(26, 0.1, 0.2, 0.1 + M_PI / 2, 0.2 + M_PI / 2));
    a->linkMoves.AddTail(new CTech_infos_type(28, static_cast<CReferentiel*>(nullptr)));
    CGoto_type* stay = Move(U, U, U);
    CGoto_type* toOrigin = Move(5, 6, U, GOTO_GLOBAL_Z);
    a->linkMoves.AddTail(stay);
    a->linkMoves.AddTail(toOrigin);
    CVector p(0, 0, 0);
    SetGlobalOrigin(1, 2, 3);
    ResolveMoves = 1;
    d.RelinkPath(&a->linkMoves, a, p);
    ResolveMoves = 0;
    EXPECT_NEAR(stay->GetStart().x, 10, 1e-9);
    EXPECT_NEAR(stay->GetStart().y, -20, 1e-9);
    EXPECT_NEAR(stay->GetStart().z, 10, 1e-9);
    EXPECT_NEAR(p.x, 5, 1e-9);
    EXPECT_NEAR(p.y, 6, 1e-9);
    EXPECT_NEAR(p.z, 11, 1e-9);
    double ox, oy, oz;
    GetGlobalOrigin(ox, oy, oz);
    EXPECT_NEAR(ox, 12, 1e-9);
    EXPECT_NEAR(oy, -17, 1e-9);
    EXPECT_NEAR(oz, 11, 1e-9);

    // The same with a frame change to a work plane moved to (100, 0, 0): the moves are in that
    // plane; a move to local (1, 2, 3) ends at world (101, 2, 3), and one that stays starts
    // at the turned position taken into the plane, (-90, -20, 10).
    auto* plane = new CReferentiel;
    CMatrix44 m;
    m.SetTranslation(100, 0, 0);
    plane->SetPlacement(m);
    d.GetGeomPool()->geometry->AddTail(plane);
    TestOp* b = Add(d, new TestOp);
    b->linkMoves.AddTail(new CTech_infos_type(26, 0.1, 0.2, 0.1 + M_PI / 2, 0.2 + M_PI / 2));
    b->linkMoves.AddTail(new CTech_infos_type(28, plane));
    CGoto_type* inPlane = Move(U, U, U);
    b->linkMoves.AddTail(inPlane);
    b->linkMoves.AddTail(Move(1, 2, 3));
    CVector q(0, 0, 0);
    SetGlobalOrigin(1, 2, 3);
    ResolveMoves = 1;
    d.RelinkPath(&b->linkMoves, b, q);
    ResolveMoves = 0;
    EXPECT_NEAR(inPlane->GetStart().x, -90, 1e-9);
    EXPECT_NEAR(inPlane->GetStart().y, -20, 1e-9);
    EXPECT_NEAR(inPlane->GetStart().z, 10, 1e-9);
    EXPECT_NEAR(q.x, 101, 1e-9);
    EXPECT_NEAR(q.y, 2, 1e-9);
    EXPECT_NEAR(q.z, 3, 1e-9);

    // A work-plane change (kind 27) turns the origin by the plane's solution-0 angles: +90
    // degrees of axis 1 about Z through (10, 0, 0) take (1, 2, 3) to (8, -9, 3), where a move
    // taking X and Y from the origin then goes.
    auto* turned = new CReferentiel;
    turned->GetDefinition().m_RotAngles[0] = M_PI / 2;
    turned->GetDefinition().m_RotAngles[1] = 1.0;  // solution 1: not used
    d.GetGeomPool()->geometry->AddTail(turned);
    TestOp* e = Add(d, new TestOp);
    e->linkMoves.AddTail(new CTech_infos_type(27, turned));
    e->linkMoves.AddTail(Move(U, U, 4, GOTO_GLOBAL_XY));
    CVector t(0, 0, 0);
    SetGlobalOrigin(1, 2, 3);
    ResolveMoves = 1;
    d.RelinkPath(&e->linkMoves, e, t);
    ResolveMoves = 0;
    EXPECT_NEAR(t.x, 8, 1e-9);
    EXPECT_NEAR(t.y, -9, 1e-9);
    EXPECT_NEAR(t.z, 4, 1e-9);

    // Only the differences count: a record whose angles do not change turns nothing.
    TestOp* c = Add(d, new TestOp);
    c->linkMoves.AddTail(new CTech_infos_type(26, 0.7, 0.3, 0.7, 0.3));
    c->linkMoves.AddTail(new CTech_infos_type(28, static_cast<CReferentiel*>(nullptr)));
    c->linkMoves.AddTail(Move(U, U, U));
    CVector r(4, 5, 6);
    ResolveMoves = 1;
    d.RelinkPath(&c->linkMoves, c, r);
    ResolveMoves = 0;
    EXPECT_NEAR(r.x, 4, 1e-9);
    EXPECT_NEAR(r.y, 5, 1e-9);
    EXPECT_NEAR(r.z, 6, 1e-9);
    SetWorkPlaneMachine(saved);
}

TEST_F(DocTest, LinkCollisionAndToolLinks)
{
    CUsinagesDoc& d = NewDoc();
    // A machinable geometry item with a segment across the X axis at x = 5.
    TestOp* part = Add(d, new TestOp(3));
    part->strategy = -1;
    part->machinable = 1;
    part->geometry->AddTail(new CSegment_type(5, -10, 0, 5, 10, 0));
    // 0.0004 apart: no test at all, even with the part right between the ends.
    EXPECT_FALSE(d.LinkHitsParts(CVector(4.9998, 0, 0), CVector(5.0002, 0, 0)));
    EXPECT_TRUE(d.LinkHitsParts(CVector(0, 0, 0), CVector(10, 0, 0)));
    EXPECT_FALSE(d.LinkHitsParts(CVector(0, 0, 0), CVector(4, 0, 0)));
    // A machining is never a part.
    part->strategy = 0;
    EXPECT_FALSE(d.LinkHitsParts(CVector(0, 0, 0), CVector(10, 0, 0)));

    // Three operations using the tools X, Y, X: the table ends [X, Y].
    doc.reset();
    CUsinagesDoc& e = NewDoc();
    const double diameters[] = {6, 10, 6};
    for (double dia : diameters) {
        TestOp* op = Add(e, new TestOp);
        op->defUsi->GetTool()->diameter.SetValue(dia);
    }
    e.UpdateToolLinks(nullptr);
    ASSERT_EQ(e.m_DocTools->GetCount(), 2);
    EXPECT_EQ(e.m_DocTools->GetTool(0)->diameter.GetValue(), 6);
    EXPECT_EQ(e.m_DocTools->GetTool(1)->diameter.GetValue(), 10);
    int expected[] = {0, 1, 0};
    int i = 0;
    for (POSITION p = e.m_Usinages.GetHeadPosition(); p;) {
        COneUsinage* op = e.m_Usinages.GetNext(p);
        if (op->GetKind() == 7)
            continue;
        EXPECT_EQ(op->defUsi->GetToolIndex(), expected[i++]);
    }
}
