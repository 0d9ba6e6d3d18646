// The start of a simulation: the path list, the playback values, the tool and the start
// point, and the next and previous operations of the simulation bar.
#include "DocFixture.h"

#include "geometry/ProgramOriginElem.h"
#include "geometry/Referentiel.h"
#include "tools/Tool.h"
#include "tools/ToolList.h"

using namespace docfix;

namespace {

// Records what the document asks of the frame, in order.
struct SimHost : CDocumentHost {
    bool IsSimulationTimerRunning() const override { return running; }
    void StopSimulation() override { calls.push_back("stop"); }
    void ShowSimulationBar() override { calls.push_back("bar"); }
    void FitSimulationPane() override { calls.push_back("pane"); }
    void ShowToolPosition(const char* tool, int, const CVector& p, double feed) override
    {
        calls.push_back("position");
        toolText = tool;
        shown = p;
        shownFeed = feed;
    }
    void ActivateRef(CReferentiel* from, CReferentiel* to) override
    {
        calls.push_back("activate");
        (void)from;
        (void)to;
    }
    void InvalidateView() override { calls.push_back("invalidate"); }
    bool running = false;
    std::vector<std::string> calls;
    std::string toolText;
    CVector shown;
    double shownFeed = -1;
};

bool IsIdentity(const CMatrix44& m)
{
    const CMatrix44 id;
    for (int i = 0; i < 16; ++i)
        if (std::fabs(m.m[i] - id.m[i]) > 1e-12)
            return false;
    return true;
}

CGoto_type* GotoAt(double x, double y, double z)
{
    return new CGoto_type(1, x, y, z, 1000);
}

class SimTest : public DocTest {
protected:
    // A document with the program origin at (1, 1, 0), the machine's start position
    // (10, 20, 100), its tool-change point (-50, 0, 300) and two tools.
    CUsinagesDoc& SimDoc()
    {
        CUsinagesDoc& d = NewDoc();
        d.m_Meca.start_X = 10;
        d.m_Meca.start_Y = 20;
        d.m_Meca.start_Z = 100;
        d.m_Meca.tl_chge_X = -50;
        d.m_Meca.tl_chge_Y = 0;
        d.m_Meca.tl_chge_Z = 300;
        d.m_ProgramOrigin->SetStartPoint(1, 1, 0);
        for (const char* name : {"premier", "second"}) {
            CTool t;
            t.description = name;
            d.m_DocTools->Add(&t);
        }
        SetDocumentHost(&host);
        return d;
    }
    TestOp* Machining(CUsinagesDoc& d, int tool, double x, double y, double z)
    {
        TestOp* op = Add(d, new TestOp(1, tool));
        op->linkMoves.AddTail(GotoAt(x, y, z + 10));
        op->path->AddTail(GotoAt(x, y, z));
        return op;
    }
    SimHost host;
};

}  // namespace

TEST_F(SimTest, FirstOperationStartsAtTheMachineStartAboveTheProgramOrigin)
{
    CUsinagesDoc& d = SimDoc();
    d.m_Sim.speed = 25;
    TestOp* a = Machining(d, 0, 50, 60, 5);
    d.BeginSimulation(a, true);
    const CSimulationState& s = d.m_Sim;
    EXPECT_EQ(d.m_SimulatedUsinage, a);
    EXPECT_DOUBLE_EQ(s.toolPos.x, 11);
    EXPECT_DOUBLE_EQ(s.toolPos.y, 21);
    EXPECT_DOUBLE_EQ(s.toolPos.z, 100);
    EXPECT_TRUE(IsIdentity(s.toolMatrix));
    EXPECT_EQ(d.GetCurrentRef(), nullptr);
    // The link moves, then the path: the operation's own elements.
    ASSERT_EQ(s.path.GetCount(), 2);
    EXPECT_EQ(s.path.GetHead(), a->linkMoves.GetHead());
    EXPECT_EQ(s.path.GetTail(), a->path->GetHead());
    EXPECT_EQ(s.next, s.path.GetHeadPosition());
    EXPECT_EQ(s.t, 2.0);
    EXPECT_EQ(s.step, 2.0);
    EXPECT_EQ(s.dir, 1.0);
    EXPECT_EQ(s.speed, 25);
    EXPECT_EQ(s.feed, 0.0);
    EXPECT_EQ(a->state, USI_STATE_PARTIAL);
    EXPECT_EQ(s.savedState, 0);
    EXPECT_EQ(a->shownCount, 0u);
    ASSERT_EQ(d.simTool, d.m_DocTools->GetTool(0));
    // The frame: the bar and its pane, the tool shown with the start, the view invalidated.
    EXPECT_EQ(host.calls, (std::vector<std::string>{"bar", "pane", "position", "invalidate"}));
    EXPECT_NE(host.toolText.find("premier"), std::string::npos);
    EXPECT_DOUBLE_EQ(host.shown.z, 100);
    EXPECT_EQ(host.shownFeed, 0.0);
    // The stored state byte stays what it was.
    a->state = USI_STATE_DISABLED;
    d.m_Sim.savedState = 9;
    d.BeginSimulation(a, false);
    EXPECT_EQ(d.m_Sim.savedState, USI_STATE_DISABLED);
    // The operation's link moves and path still own their elements.
    d.m_Sim.path.RemoveAll();
    EXPECT_EQ(a->linkMoves.GetCount(), 1);
}

TEST_F(SimTest, AfterAnotherToolTheStartIsTheToolChangePoint)
{
    CUsinagesDoc& d = SimDoc();
    TestOp* a = Machining(d, 0, 50, 60, 5);
    TestOp* b = Machining(d, 1, 0, 0, 0);
    // Straight after a: the tool in the spindle is a's, standing where a's path ended (b's
    // own tool change is a record of its moves).
    d.BeginSimulation(b, true);
    EXPECT_DOUBLE_EQ(d.m_Sim.toolPos.x, 50);
    EXPECT_DOUBLE_EQ(d.m_Sim.toolPos.y, 60);
    EXPECT_DOUBLE_EQ(d.m_Sim.toolPos.z, 5);
    EXPECT_EQ(d.simTool, d.m_DocTools->GetTool(0));
    b->state = 0;
    // A machining of tool 1 without moves between them: tool 1 is in the spindle, and the
    // last path was made with tool 0, so the tool starts at the tool-change point plus the
    // program origin, axis (0, 0, 1).
    d.m_SortedUsinages.RemoveTail();
    TestOp* empty = Add(d, new TestOp(1, 1));
    d.m_SortedUsinages.AddTail(b);
    d.BeginSimulation(b, true);
    EXPECT_DOUBLE_EQ(d.m_Sim.toolPos.x, -49);
    EXPECT_DOUBLE_EQ(d.m_Sim.toolPos.y, 1);
    EXPECT_DOUBLE_EQ(d.m_Sim.toolPos.z, 300);
    EXPECT_EQ(d.simTool, d.m_DocTools->GetTool(1));
    CVector axis;
    d.GetSimStart(a, 1, nullptr, &axis);
    EXPECT_DOUBLE_EQ(axis.z, 1);
    (void)empty;
}

TEST_F(SimTest, StartingWhileAPlaybackRunsStopsItFirst)
{
    CUsinagesDoc& d = SimDoc();
    TestOp* a = Machining(d, 0, 0, 0, 0);
    host.running = true;
    d.BeginSimulation(a, true);   // nothing simulated yet: nothing to stop
    EXPECT_EQ(host.calls.front(), "bar");
    host.calls.clear();
    d.BeginSimulation(a, true);
    ASSERT_GE(host.calls.size(), 2u);
    EXPECT_EQ(host.calls[0], "stop");
    EXPECT_EQ(host.calls[1], "bar");
}

TEST_F(SimTest, NextAndPreviousPassOverDisabledOperationsAndGeometryItems)
{
    CUsinagesDoc& d = SimDoc();
    TestOp* a = Machining(d, 0, 0, 0, 0);
    TestOp* off = Machining(d, 0, 1, 0, 0);
    off->state = USI_STATE_DISABLED;
    TestOp* item = Machining(d, 0, 2, 0, 0);
    item->strategy = -1;
    TestOp* b = Machining(d, 0, 3, 0, 0);
    EXPECT_EQ(d.FindPrevUsinage(a), nullptr);
    EXPECT_EQ(d.FindNextUsinage(b), nullptr);
    EXPECT_EQ(d.FindNextUsinage(a), b);
    EXPECT_EQ(d.FindPrevUsinage(b), a);
    // Not in the order: the previous one counts from the last entry, the next one from the
    // first.
    TestOp outside(1, 0);
    EXPECT_EQ(d.FindPrevUsinage(&outside), a);
    EXPECT_EQ(d.FindNextUsinage(&outside), b);
    d.m_SortedUsinages.RemoveAll();
    EXPECT_EQ(d.FindPrevUsinage(&outside), nullptr);
    EXPECT_EQ(d.FindNextUsinage(&outside), nullptr);
}

TEST_F(SimTest, ThePreviousMachiningsWorkPlaneBecomesCurrent)
{
    CUsinagesDoc& d = SimDoc();
    auto* plane = new CReferentiel;
    CMatrix44 m;
    m.SetRotation(2, M_PI / 2);
    m.SetTranslation(100, 0, 0);
    plane->SetPlacement(m);
    d.GetGeomPool()->geometry->AddTail(plane);
    TestOp* a = Machining(d, 0, 10, 0, 0);
    a->attributes.SetReferential(plane);
    TestOp* b = Machining(d, 0, 0, 0, 0);
    d.SetCurrentRef(nullptr);
    d.BeginSimulation(b, true);
    EXPECT_EQ(d.GetCurrentRef(), plane);
    EXPECT_NE(std::find(host.calls.begin(), host.calls.end(), "activate"), host.calls.end());
    // The tool stands at a's path end in world coordinates: local (10, 0, 0) is (100, 10, 0).
    EXPECT_NEAR(d.m_Sim.toolPos.x, 100, 1e-9);
    EXPECT_NEAR(d.m_Sim.toolPos.y, 10, 1e-9);
    EXPECT_NEAR(d.m_Sim.toolMatrix(3, 0), 100, 1e-9);
    EXPECT_NEAR(d.m_Sim.toolMatrix(0, 1), 1, 1e-9);
    // Already current, or without the flag: the view is not turned.
    b->state = 0;
    host.calls.clear();
    d.BeginSimulation(b, true);
    EXPECT_EQ(std::find(host.calls.begin(), host.calls.end(), "activate"), host.calls.end());
    d.SetCurrentRef(nullptr);
    b->state = 0;
    d.BeginSimulation(b, false);
    EXPECT_EQ(std::find(host.calls.begin(), host.calls.end(), "activate"), host.calls.end());
    EXPECT_EQ(d.GetCurrentRef(), plane);
    d.SetCurrentRef(nullptr);
}
