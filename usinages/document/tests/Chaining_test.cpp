// Tool-path chaining and machining time, with test operations that carry moves.
#include "DocFixture.h"

#include "geometry/GlobalOrigin.h"
#include "geometry/ProgramOriginElem.h"
#include "geometry/Referentiel.h"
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
    op->m_Links.AddTail(Move(1, 2, 3));
    d.m_Usinages.AddTail(op);   // in the document, not in the order
    host.times.clear();
    d.RecomputeToolpaths();
    EXPECT_EQ(op->prepared, 0);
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
    b->m_Tool = 1;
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
    // S = (11, 21, 100). A's link keeps X and Y unset (continues from S), its path ends at
    // (50, 60, 5); the disabled B starts from S again; C continues where A ended.
    TestOp* a = Add(d, new TestOp);
    CGoto_type* aLink = Move(U, U, 50);
    a->m_Links.AddTail(aLink);
    a->m_Path.AddTail(Move(50, 60, 5));
    TestOp* b = Add(d, new TestOp);
    b->state = 1;
    CGoto_type* bLink = Move(U, U, 40);
    b->m_Links.AddTail(bLink);
    b->m_Path.AddTail(Move(-5, -5, -5));
    TestOp* c = Add(d, new TestOp);
    CGoto_type* cLink = Move(U, U, 30);
    c->m_Links.AddTail(cLink);
    // The path ends of a and b are resolved by their own code; here they are stored already.
    d.RecomputeToolpaths();
    EXPECT_EQ(a->prepared, 1);
    EXPECT_EQ(a->flagWhilePreparing, 0);
    EXPECT_EQ(ResolveMoves, 0);
    const CVector& ae = aLink->GetStoredEnd();
    EXPECT_DOUBLE_EQ(ae.x, 11);
    EXPECT_DOUBLE_EQ(ae.y, 21);
    EXPECT_DOUBLE_EQ(ae.z, 50);
    const CVector& be = bLink->GetStoredEnd();
    EXPECT_DOUBLE_EQ(be.x, 11);
    EXPECT_DOUBLE_EQ(be.y, 21);
    EXPECT_DOUBLE_EQ(be.z, 40);
    const CVector& ce = cLink->GetStoredEnd();
    EXPECT_DOUBLE_EQ(ce.x, 50);
    EXPECT_DOUBLE_EQ(ce.y, 60);
    EXPECT_DOUBLE_EQ(ce.z, 30);
    EXPECT_DOUBLE_EQ(cLink->GetStart().x, 50);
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
    a->m_Links.AddTail(change);
    a->m_Links.AddTail(Move(10, 0, 0));
    CVector p(0, 0, 0);
    SetGlobalOrigin(0, 0, 0);
    ResolveMoves = 1;
    d.RelinkPath(&a->m_Links, a, p);
    ResolveMoves = 0;
    EXPECT_NEAR(p.x, 100, 1e-9);
    EXPECT_NEAR(p.y, 10, 1e-9);
    EXPECT_NEAR(p.z, 0, 1e-9);

    // A frame change (kind 28) without a work plane after a rotary-table record: the frame
    // becomes the identity again; with no rotary axis on the machine the table record turns
    // nothing, so a move to (1, 2, 3) ends there.
    TestOp* b = Add(d, new TestOp);
    b->m_Links.AddTail(new CTech_infos_type(26, 0.0, 0.0, 0.0, 0.0));
    b->m_Links.AddTail(new CTech_infos_type(28, static_cast<CReferentiel*>(nullptr)));
    b->m_Links.AddTail(Move(1, 2, 3));
    CVector q(7, 7, 7);
    ResolveMoves = 1;
    d.RelinkPath(&b->m_Links, b, q);
    ResolveMoves = 0;
    EXPECT_NEAR(q.x, 1, 1e-9);
    EXPECT_NEAR(q.y, 2, 1e-9);
    EXPECT_NEAR(q.z, 3, 1e-9);
}

TEST_F(DocTest, LinkCollisionAndToolLinks)
{
    CUsinagesDoc& d = NewDoc();
    TestOp* part = Add(d, new TestOp(3));
    part->strategy = -1;   // an independent item: its segment test answers a hit
    EXPECT_FALSE(d.LinkHitsParts(CVector(0, 0, 0), CVector(0.0004, 0, 0)));
    EXPECT_EQ(part->segmentTests, 0);
    EXPECT_TRUE(d.LinkHitsParts(CVector(0, 0, 0), CVector(10, 0, 0)));
    EXPECT_EQ(part->segmentTests, 1);

    // Three operations using the tools X, Y, X: the table ends [X, Y].
    doc.reset();
    CUsinagesDoc& e = NewDoc();
    const double diameters[] = {6, 10, 6};
    for (double dia : diameters) {
        TestOp* op = Add(e, new TestOp);
        op->defUsi = new CDefUsi;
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
