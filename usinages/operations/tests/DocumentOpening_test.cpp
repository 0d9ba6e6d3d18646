// The openings of a document's machinings rebuilt and chained by the document itself.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "document/UsinagesDoc.h"
#include "geometry/GlobalOrigin.h"
#include "geometry/Goto_type.h"
#include "geometry/ProgramOriginElem.h"
#include "geometry/Referentiel.h"
#include "geometry/RotarySolver.h"
#include "geometry/Tech_infos_type.h"
#include "operations/tests/OpeningTestUtil.h"
#include "tools/Cycles_fraisage.h"

namespace {

// A machining whose path computation writes two fixed passes from its first point and opens
// them as the strategies do.
CTestOperation* Machining(CTestOperation& item, int order, int tool, const CVector& first, CReferentiel* plane)
{
    CDefUsi* def = new CDefUsi;
    def->cycle = new CCycles_fraisage(nullptr, 0, nullptr, 0.0, 0.0);
    def->tool_index = tool;
    auto* m = static_cast<CTestOperation*>(item.NewMachining(def, order));
    item.definitions.AddTail(def);
    m->attributes.SetReferential(plane);
    m->onCompute = [first](CTestOperation& op) {
        op.path->AddTail(new CTech_infos_type(TECH_FEED, 300.0));
        auto* a = new CGoto_type(0, first.x, first.y, first.z, 300.0);
        auto* b = new CGoto_type(0, first.x + 20, first.y, first.z, 300.0);
        b->SetStartPoint(first.x, first.y, first.z);
        op.path->AddTail(a);
        op.path->AddTail(b);
        CVector start;
        op.BuildToolpath(ToolpathStartArgs{&op.linkMoves, &start, 0, first, CVector(0, 0, 1)});
    };
    return m;
}

std::vector<CGoto_type*> Moves(CGrElemTree& list)
{
    std::vector<CGoto_type*> v;
    for (POSITION pos = list.GetHeadPosition(); pos;)
        if (auto* g = dynamic_cast<CGoto_type*>(list.GetNext(pos)))
            v.push_back(g);
    return v;
}

std::vector<CTech_infos_type*> RecordsDocumentOpening(CGrElemTree& list, int kind)
{
    std::vector<CTech_infos_type*> v;
    for (POSITION pos = list.GetHeadPosition(); pos;) {
        CGraphicElem* e = list.GetNext(pos);
        if (e->GetType() == 5 && static_cast<CTech_infos_type*>(e)->GetKind() == kind)
            v.push_back(static_cast<CTech_infos_type*>(e));
    }
    return v;
}

CVector StoredStart(CGoto_type* g)
{
    double x = 0, y = 0, z = 0;
    g->GetStartPoint(x, y, z);
    return CVector(x, y, z);
}

} // namespace

TEST(DocumentOpening, RecomputeToolpathsRebuildsAndChainsEveryOpening)
{
    std::unique_ptr<CUsinagesDoc> doc(new CUsinagesDoc);
    ToolTable tools{10.0, 6.0};
    doc->m_Meca.start_X = 0;
    doc->m_Meca.start_Y = 0;
    doc->m_Meca.start_Z = 100;
    doc->m_Meca.tl_chge_Z = 200;
    // Two work planes: A moved up by 5, B turned a quarter about Z, each with its safety
    // positions; B is reached by its rotary angles.
    auto* A = new CReferentiel;
    auto* B = new CReferentiel;
    CMatrix44 up, turn;
    up.SetTranslation(0, 0, 5);
    turn.SetRotation(2, GEOM_PI_2);
    turn.SetTranslation(300, 0, 0);
    SetupPlane(*A, "A", up);
    SetupPlane(*B, "B", turn);
    for (CReferentiel* r : {A, B}) {
        CDialogReferentiel& d = r->GetDefinition();
        SetSafety(d.m_PosEnd, d.m_UsePosEnd, CVector(0, 0, 150));
        SetSafety(d.m_PosStart, d.m_UsePosStart, CVector(10, 10, 120));
    }
    B->GetDefinition().m_DefType = REFDEF_ANGLES;
    B->GetDefinition().m_RotAngles[0] = 0.25;

    auto* item = new CTestOperation(1, 5);
    doc->m_Usinages.AddTail(item);
    CTestOperation* m1 = Machining(*item, 1, 0, CVector(10, 0, -2), A);
    CTestOperation* m2 = Machining(*item, 2, 1, CVector(40, 0, -2), A);
    CTestOperation* m3 = Machining(*item, 3, 1, CVector(5, 5, -3), B);
    for (CTestOperation* m : {m1, m2, m3}) {
        doc->m_Usinages.AddTail(m);
        doc->m_SortedUsinages.AddTail(m);
        m->UpdateAfterEdit();
    }
    doc->RecomputeToolpaths();

    // The first machining starts the program: tool record with -1 as previous tool.
    std::vector<CTech_infos_type*> t1 = RecordsDocumentOpening(m1->linkMoves, TECH_TOOL_CHANGE);
    ASSERT_EQ(t1.size(), 1u);
    EXPECT_EQ(t1[0]->GetPosition().x, -1.0);
    EXPECT_EQ(t1[0]->GetPosition().y, 0.0);
    // Only the second holds a tool change, from tool 0 to tool 1; the third keeps tool 1.
    std::vector<CTech_infos_type*> t2 = RecordsDocumentOpening(m2->linkMoves, TECH_TOOL_CHANGE);
    ASSERT_EQ(t2.size(), 1u);
    EXPECT_EQ(t2[0]->GetPosition().x, 0.0);
    EXPECT_EQ(t2[0]->GetPosition().y, 1.0);
    EXPECT_TRUE(RecordsDocumentOpening(m3->linkMoves, TECH_TOOL_CHANGE).empty());

    // The second opening starts where the first machining's passes end (world coordinates:
    // plane A lifts by 5).
    std::vector<CGoto_type*> moves2 = Moves(m2->linkMoves);
    ASSERT_FALSE(moves2.empty());
    double ex = 0, ey = 0, ez = 0;
    ASSERT_EQ(m1->GetPathEnd(&ex, &ey, &ez), 1);
    EXPECT_LT(CVector(ex, ey, ez).Dist(CVector(30, 0, 3)), 1e-9);
    CVector s2 = StoredStart(moves2[0]);
    s2.Transform(A->GetLocalToWorld());
    EXPECT_LT(s2.Dist(CVector(ex, ey, ez)), 1e-9);
    // Within each opening every move starts where the previous one ends, in world coordinates
    // through the frame in force (the frame records before it).
    for (CTestOperation* m : {m1, m2}) {
        CMatrix44 frame;
        bool first = true;
        CVector lastEnd(0, 0, 0);
        for (POSITION pos = m->linkMoves.GetHeadPosition(); pos;) {
            CGraphicElem* e = m->linkMoves.GetNext(pos);
            if (e->GetType() == 5) {
                auto* t = static_cast<CTech_infos_type*>(e);
                if ((t->GetKind() == 27 && t->GetLinkedFrame()) || t->GetKind() == 28)
                    frame = t->GetLinkedFrame() ? t->GetLinkedFrame()->GetLocalToWorld() : CMatrix44();
                continue;
            }
            auto* g = dynamic_cast<CGoto_type*>(e);
            if (!g)
                continue;
            CVector start = StoredStart(g), end = g->GetStoredEnd();
            start.Transform(frame);
            end.Transform(frame);
            if (!first) {
                EXPECT_LT(start.Dist(lastEnd), 1e-9);
            }
            lastEnd = end;
            first = false;
        }
    }

    // The third leaves plane A through its end safety position, turns the rotary axes and
    // enters plane B.
    const std::vector<std::string> third = Describe(m3->linkMoves);
    ASSERT_GE(third.size(), 6u);
    EXPECT_EQ(third[0], "T12");
    EXPECT_EQ(third[1], "T27 A");
    EXPECT_EQ(third[2], "M13 - - 150.000");
    EXPECT_EQ(third[3], "M14 0.000 0.000 -");
    std::vector<CTech_infos_type*> rot = RecordsDocumentOpening(m3->linkMoves, TECH_ROT_TABLES);
    ASSERT_EQ(rot.size(), 1u);
    EXPECT_NEAR(rot[0]->GetPosition().y, 0.25, 1e-12);
    std::vector<CTech_infos_type*> frame = RecordsDocumentOpening(m3->linkMoves, TECH_FRAME_SILENT);
    ASSERT_EQ(frame.size(), 1u);
    EXPECT_EQ(frame[0]->GetLinkedFrame(), B);
    EXPECT_EQ(third.back(), "T13");

    doc.reset();
    delete A;
    delete B;
}
