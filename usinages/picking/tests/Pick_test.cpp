// The pick base on the real main frame and graphic view: counts and completion, validation,
// normalisation of the picked portions, prompts, undo, the filter, clean-up and the frame's
// routing while a pick runs.
#include "../../document/tests/DocFixture.h"

#include "base/strtable.h"
#include "frame/FrameCommands.h"
#include "frame/Graphic.h"
#include "frame/MainFrame.h"
#include "geometry/Arc_type.h"
#include "geometry/Point_type.h"
#include "geometry/Segment_type.h"
#include "picking/Pick.h"
#include "picking/PickFilter.h"
#include "ui/CmdUI.h"
#include "ui/UiTest.h"

using namespace docfix;

namespace {

// View factory handed to the document template in SetUp, so the frame under test holds a real
// CGraphic.
CView* MakePickGraphic() { return new CGraphic; }

// The pane text is CP1252, while the expected literals with accents are UTF-8; without the
// conversion "Définir" would not compare equal.
std::string PaneUtf8(CMainFrame* f) { return Cp1252ToUtf8(f->GetStatusBarNC().GetPaneText(0).GetString()); }

// A pick mode of the tests: records its options, picks nothing by itself.
class TestPick : public CPick {
public:
    using CPick::CPick;
    int GetKind() override { return PICK_KIND_ELEMENTS; }
    void ShowBar(bool) override {}
    void Draw(CDC*, const CMatrix44&, int) override {}
    void OnLButtonDblClk(UINT, int, int) override {}
    void OnRButtonDown(UINT, int, int) override {}
    void OnRButtonDblClk(UINT, int, int) override {}
    void OnMouseMove(UINT, int, int) override {}
    // Keeps the command id that the frame passes on, so that a test can read it back through
    // GetOption.
    void SetFlags(int value) override { m_Option = value; }
};

// The completion routine of the tests: what it was given and whether it found the mode.
struct RoutineLog {
    int calls = 0;
    DWORD argument = 0;
    // False when the mode was already gone at the time of the call, which is how a cancel is told
    // from a completion.
    bool hadTool = false;
    // Written when a pick mode is found; otherwise it keeps the count of the previous call.
    size_t picked = 0;
    // What the routine returns. When a foreign command ends the pick, true makes the frame drop
    // that command and false lets it run.
    bool answer = false;
    // Dereferenced by PickRoutine without a test, so it has to be set before a command or a
    // completion can call the routine.
    CUsinagesDoc* doc = nullptr;
    std::vector<std::pair<double, double>> portions;
};
// The routine receives nothing but a DWORD, so its results reach the tests through this global.
// SetUp replaces it before every test.
RoutineLog g_pickLog;

bool PickRoutine(DWORD argument)
{
    RoutineLog& l = g_pickLog;
    ++l.calls;
    l.argument = argument;
    // Looked up at the moment of the call, not remembered from the start: the cast gives null both
    // when no tool is current and when the tool is of another kind.
    auto* pick = dynamic_cast<CPick*>(l.doc->GetCurrentTool());
    l.hadTool = pick != nullptr;
    // Emptied even without a mode, so a test cannot compare against the portions of an earlier
    // completion.
    l.portions.clear();
    if (pick) {
        l.picked = static_cast<size_t>(pick->GetPicked().GetCount());
        for (POSITION p = pick->GetPicked().GetHeadPosition(); p;) {
            const ElPick* r = pick->GetPicked().GetNext(p);
            l.portions.push_back({r->m_StartParam, r->m_EndParam});
        }
    }
    return l.answer;
}

void ResetFilter()
{
    // The filter is shared by the whole process, so what one test switches off would still be off
    // in the next; TearDown calls this for that reason.
    CPickFilter& f = PickFilter();
    f.m_Arcs = f.m_Contours = f.m_Machinings = f.m_Points = f.m_Segments = f.m_DimensionsTexts = f.m_Splines =
        f.m_Pictures = 1;
    f.m_AllowedKinds = 0xFFFF;
}

ElPick* Portion(CGraphicElem* e, double s, double t)
{
    // The cast gives the null pointer its type, which selects the constructor taking a
    // COneUsinage*. The three zeros are the picked point, which the portion tests do not use. The
    // start may exceed the end, as for a portion that crosses the seam of a circle.
    auto* r = new ElPick(e, static_cast<COneUsinage*>(nullptr), 0, 0, 0);
    r->m_StartParam = s;
    r->m_EndParam = t;
    return r;
}

// Fixture with a document, its frame and its graphic view, and PickRoutine installed as completion
// routine. Records are put straight into the pending or picked list of a TestPick, so no mouse
// hit-testing takes part.
class PickTest : public DocTest {
protected:
    void SetUp() override
    {
        DocTest::SetUp();
        UiTestReset();
        SetDisplayMode(DISPLAY_GDI);
        tmpl = std::make_unique<CSingleDocTemplate>(132, RUNTIME_CLASS(CUsinagesDoc), &CMainFrame::Make,
                                                    &MakePickGraphic);
        // A null path makes the template create a new untitled document along with its frame and
        // view.
        ASSERT_NE(tmpl->OpenDocumentFile(nullptr), nullptr);
        frame = dynamic_cast<CMainFrame*>(tmpl->GetFrame());
        d = dynamic_cast<CUsinagesDoc*>(tmpl->GetDocument());
        ASSERT_TRUE(frame && d);
        UiTestProcessEvents();
        g_pickLog = RoutineLog();
        // Has to follow the line above, since assigning a fresh RoutineLog sets the document
        // pointer back to null.
        g_pickLog.doc = d;
        frame->SetCommandCallback(&PickRoutine);
    }
    // Runs even when an assertion in SetUp failed, hence the null tests. The mode is deleted
    // first, while document and frame still exist, because its end unchecks menu items and blanks
    // the status pane.
    void TearDown() override
    {
        if (d)
            d->DeleteCurrentTool();
        if (frame)
            frame->SetCommandCallback(nullptr);
        PickFilterActive() = false;
        ResetFilter();
        tmpl.reset();
        DocTest::TearDown();
    }
    // Makes a new mode the document's current tool. The document deletes it through
    // DeleteCurrentTool, so the returned pointer must not be used after that call or after a
    // command that cancels the pick. A maxCount of 0xFFFFFFFF stands for no maximum.
    TestPick* Start(DWORD flags, UINT minCount, UINT maxCount, const WORD* prompts = nullptr)
    {
        auto* p = new TestPick(d, flags, minCount, maxCount, prompts);
        d->SetCurrentTool(p);
        return p;
    }

    std::unique_ptr<CSingleDocTemplate> tmpl;
    CMainFrame* frame = nullptr;
    CUsinagesDoc* d = nullptr;
    // Records refer to these two by address, and tests compare those addresses. TearDown deletes
    // the mode before the members are destroyed, so no record outlives its element.
    CSegment_type seg{CVector(0, 0, 0), CVector(10, 0, 0)};
    CSegment_type other{CVector(0, 5, 0), CVector(10, 5, 0)};
};

} // namespace

TEST_F(PickTest, CountsDecideCompletion)
{
    // No maximum: two candidates only settle the pick, one more completes on validation.
    TestPick* open = Start(0, 1, 0xFFFFFFFF);
    open->m_Argument = 7;
    open->GetPending().AddTail(Portion(&seg, 0, 1));
    open->GetPending().AddTail(Portion(&other, 0, 1));
    // Two pending become one picked and none pending. The minimum of 1 is reached, yet the routine
    // is not called, as an open maximum leaves room for more picks.
    open->Validate(0, 0, 0);
    EXPECT_EQ(g_pickLog.calls, 0);
    EXPECT_EQ(open->GetPicked().GetCount(), 1);
    EXPECT_TRUE(open->GetPending().IsEmpty());
    // With nothing pending, the same call now means "finished": one picked meets the minimum of 1,
    // and the routine receives m_Argument, 7.
    open->Validate(0, 0, 0);
    EXPECT_EQ(g_pickLog.calls, 1);
    EXPECT_EQ(g_pickLog.argument, 7u);
    EXPECT_TRUE(g_pickLog.hadTool);

    // A minimum of 0 completes with nothing picked.
    d->DeleteCurrentTool();
    Start(0, 0, 1)->Validate(0, 0, 0);
    EXPECT_EQ(g_pickLog.calls, 2);
    EXPECT_EQ(g_pickLog.picked, 0u);

    // Below the minimum: 0, no routine, the mode stays.
    d->DeleteCurrentTool();
    TestPick* two = Start(0, 2, 5);
    // Added to the picked list directly, which bypasses Validate; one record against a minimum of
    // 2 is then judged by CheckComplete alone.
    two->GetPicked().AddTail(Portion(&seg, 0, 1));
    EXPECT_EQ(two->CheckComplete(), 0);
    EXPECT_EQ(g_pickLog.calls, 2);
    EXPECT_EQ(d->GetCurrentTool(), two);

    // Two candidates at a maximum of 1: the first is taken, the other dropped, completion.
    d->DeleteCurrentTool();
    TestPick* one = Start(0, 1, 1);
    one->GetPending().AddTail(Portion(&other, 0, 1));
    one->GetPending().AddTail(Portion(&seg, 0, 1));
    g_pickLog.answer = true;
    // The candidate added first wins: &other is at the head of the pending list, fills the maximum
    // of 1 and completes at once, without a second validation.
    one->Validate(0, 0, 0);
    EXPECT_EQ(g_pickLog.calls, 3);
    ASSERT_EQ(one->GetPicked().GetCount(), 1);
    EXPECT_EQ(one->GetPicked().GetHead()->GetElement(), &other);

    // Without a routine the check answers 1.
    frame->SetCommandCallback(nullptr);
    EXPECT_EQ(one->CheckComplete(), 1);
}

TEST_F(PickTest, ValidatingAPickedCandidateWithdrawsIt)
{
    TestPick* p = Start(0, 0, 0xFFFFFFFF);
    p->GetPicked().AddTail(Portion(&seg, 0.2, 0.4));
    p->GetPicked().AddTail(Portion(&other, 0, 1));
    // The same portion within 0.0005 matches; another portion of the element does not.
    p->GetPending().AddTail(Portion(&seg, 0.6, 0.8));
    // Dropped without being handled, because one validation takes the first candidate. Were it
    // handled too, it would withdraw the picked record of the same element and the count would be
    // 2 instead of 3.
    p->GetPending().AddTail(Portion(&other, 0, 1));
    p->Validate(0, 0, 0);
    EXPECT_EQ(p->GetPicked().GetCount(), 3);
    // Differs from the picked start 0.2 by 0.0003, inside the tolerance, so it removes that
    // record: three picked become two. The second candidate is dropped again. What remains is the
    // record of the other element, then the portion starting at 0.6.
    p->GetPending().AddTail(Portion(&seg, 0.2003, 0.4));
    p->GetPending().AddTail(Portion(&other, 0, 1));
    p->Validate(0, 0, 0);
    ASSERT_EQ(p->GetPicked().GetCount(), 2);
    EXPECT_EQ(p->GetPicked().GetHead()->GetElement(), &other);
    EXPECT_EQ(p->GetPicked().GetTail()->m_StartParam, 0.6);
    EXPECT_TRUE(p->GetPending().IsEmpty());
}

TEST_F(PickTest, PortionsAreNormalisedAtCompletion)
{
    struct Case {
        const char* name;
        std::vector<std::pair<double, double>> in;
        std::vector<std::pair<double, double>> out;
    };
    // Each case lists the portions in picking order and what the routine must find. In the second,
    // the gap between 0.5 and 0.5004 is 0.0004 and is closed; in the last, 0.3 to 0.6 is a real
    // gap, so both portions stay and are sorted by start.
    const Case cases[] = {
        {"touching", {{0.5, 0.8}, {0.2, 0.5}}, {{0.2, 0.8}}},
        {"touching within 0.0005", {{0.2, 0.5}, {0.5004, 0.8}}, {{0.2, 0.8}}},
        {"cover the element", {{0.5, 1}, {0, 0.5}}, {{0, 1}}},
        {"whole twice", {{0, 1}, {0, 1}}, {{0, 1}}},
        {"whole and a portion", {{0.3, 0.6}, {0, 1}}, {{0, 1}}},
        {"overlapping", {{0.2, 0.6}, {0.4, 0.5}}, {{0.2, 0.6}}},
        {"apart, by start", {{0.6, 0.9}, {0.1, 0.3}}, {{0.1, 0.3}, {0.6, 0.9}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestPick* p = Start(0, 1, 0xFFFFFFFF);
        // Filled directly, because Validate would treat the repeated portion of "whole twice" as a
        // withdrawal and leave nothing picked.
        for (const auto& [s, t] : c.in)
            p->GetPicked().AddTail(Portion(&seg, s, t));
        p->CheckComplete();
        // Exact comparison of doubles is fine here: the bounds of a joined portion are taken over
        // from the inputs, not computed.
        EXPECT_EQ(g_pickLog.portions, c.out);
        d->DeleteCurrentTool();
    }
    // Records of other elements keep their places.
    TestPick* mixed = Start(0, 1, 0xFFFFFFFF);
    // Picked first and covering 0 to 1: if portions were joined without regard to their element,
    // it would swallow the two of the segment. They join to 0.2-0.8 in second place instead.
    mixed->GetPicked().AddTail(Portion(&other, 0, 1));
    mixed->GetPicked().AddTail(Portion(&seg, 0.5, 0.8));
    mixed->GetPicked().AddTail(Portion(&seg, 0.2, 0.5));
    mixed->CheckComplete();
    EXPECT_EQ(g_pickLog.portions, (std::vector<std::pair<double, double>>{{0, 1}, {0.2, 0.8}}));
    d->DeleteCurrentTool();

    // Kept as picked.
    TestPick* kept = Start(PICK_AS_PICKED, 1, 0xFFFFFFFF);
    kept->GetPicked().AddTail(Portion(&seg, 0.5, 0.8));
    kept->GetPicked().AddTail(Portion(&seg, 0.2, 0.5));
    kept->GetPicked().AddTail(Portion(&seg, 0, 1));
    kept->CheckComplete();
    EXPECT_EQ(g_pickLog.portions, (std::vector<std::pair<double, double>>{{0.5, 0.8}, {0.2, 0.5}, {0, 1}}));
}

TEST_F(PickTest, PortionsChainedRoundAClosedElementEnd)
{
    // Three portions of a circle chained round its seam, not quite covering it.
    CArc_type circle(CVector(5, 0, 0), CVector(5, 0, 0), 1, CVector(0, 0, 0));
    circle.SetFullCircle();
    TestPick* p = Start(0, 1, 0xFFFFFFFF);
    // Starts after it ends, so it runs across the seam. Its end 0.2 meets the second portion,
    // whose end 0.5 meets the third, whose end 0.8 meets this start within 0.0000004: a ring in
    // which each portion has a successor, and joining has to stop nevertheless.
    p->GetPicked().AddTail(Portion(&circle, 0.8000004, 0.2));
    p->GetPicked().AddTail(Portion(&circle, 0.2, 0.5));
    p->GetPicked().AddTail(Portion(&circle, 0.5, 0.8));
    EXPECT_EQ(p->CheckComplete(), 0);  // the routine answers 0; the point is that it ends
    EXPECT_EQ(g_pickLog.calls, 1);
    EXPECT_FALSE(g_pickLog.portions.empty());
}

TEST_F(PickTest, PromptsFollowThePicks)
{
    // Indexed by the number of picks: entry 0 is shown at the start, entry 1 after the first pick.
    // PICK_NO_PROMPT leaves the prompt before it standing.
    const WORD prompts[5] = {10000, 10001, PICK_NO_PROMPT, PICK_NO_PROMPT, PICK_NO_PROMPT};
    TestPick* p = Start(0, 1, 0xFFFFFFFF, prompts);
    EXPECT_EQ(PaneUtf8(frame), "Définir le point de début");
    // The counts run from 1 to 6, through the entries without a prompt and past the end of the
    // five-entry table; the second prompt has to stay throughout.
    for (int i = 0; i < 6; ++i) {
        p->GetPicked().AddTail(Portion(&seg, 0, 1));
        p->UpdatePrompt(0);
        EXPECT_EQ(PaneUtf8(frame), "Définir le point de fin");
    }
    p->OnLButtonDown(0, 12, 34);
    EXPECT_EQ(LastPickClick().x, 12);
    EXPECT_EQ(LastPickClick().y, 34);
    d->DeleteCurrentTool();
    Start(0, 1, 1);
    EXPECT_EQ(PaneUtf8(frame), "");
}

TEST_F(PickTest, UndoLastAndTheLastPickedPoint)
{
    TestPick* p = Start(0, 1, 0xFFFFFFFF);
    // A value that no record has, so that an unwanted change by UndoLast shows. Undoing the only
    // pick leaves it alone.
    LastPickedPoint() = CVector(9, 9, 9);
    p->GetPicked().AddTail(new ElPick(nullptr, static_cast<COneUsinage*>(nullptr), 1, 2, 0));
    p->UndoLast();
    EXPECT_TRUE(p->GetPicked().IsEmpty());
    EXPECT_EQ(LastPickedPoint().x, 9);
    p->GetPicked().AddTail(new ElPick(nullptr, static_cast<COneUsinage*>(nullptr), 1, 2, 0));
    p->GetPicked().AddTail(new ElPick(nullptr, static_cast<COneUsinage*>(nullptr), 3, 4, 0));
    // Removes the point (3, 4); the last picked point goes back to that of the record still in the
    // list, (1, 2).
    p->UndoLast();
    EXPECT_EQ(p->GetPicked().GetCount(), 1);
    EXPECT_NEAR(LastPickedPoint().x, 1, 1e-9);
    EXPECT_NEAR(LastPickedPoint().y, 2, 1e-9);
}

TEST_F(PickTest, FilterClearsOnlyItsKinds)
{
    const DWORD all = 0xFFFF;
    EXPECT_EQ(FilterModeFlags(all), all);  // button up: unchanged
    // Stands for the filter button pressed; the member switches have no effect on the flags until
    // it is set.
    PickFilterActive() = true;
    EXPECT_EQ(FilterModeFlags(all), all);
    PickFilter().m_Points = 0;
    EXPECT_EQ(FilterModeFlags(all), all & ~0x20u);
    // 0x44 does not contain the points bit 0x20, so nothing is cleared: the filter takes bits away
    // and adds none.
    EXPECT_EQ(FilterModeFlags(0x44), 0x44u);
    // Switches the points back on; otherwise 0x20 would be missing from the next result as well.
    ResetFilter();
    PickFilter().m_DimensionsTexts = 0;
    PickFilter().m_Contours = 0;
    // 0x2101 is the union of the bits removed by the two switches: 0x2000, 0x0100 and 0x0001.
    EXPECT_EQ(FilterModeFlags(all), all & ~0x2101u);

    // Kinds: listed types need their bit, others pass.
    CPoint_type pt(0, 0, 0);
    EXPECT_FALSE(PickAcceptsKind(&pt, PICK_SEGMENTS));
    EXPECT_TRUE(PickAcceptsKind(&pt, PICK_POINTS));
    EXPECT_TRUE(PickAcceptsKind(&seg, PICK_SEGMENTS));
    EXPECT_FALSE(PickAcceptsKind(&seg, PICK_POINTS | PICK_ARCS));
}

TEST_F(PickTest, OperationFilter)
{
    // The first operation of a new document is its geometry pool, which is not machinable and
    // passes for PICK_GEOMETRY but not for contours.
    COneUsinage* pool = d->m_Usinages.GetHead();
    ASSERT_NE(pool, nullptr);
    ASSERT_EQ(pool->machinable, 0);
    EXPECT_FALSE(PickAcceptsOperation(pool, PICK_WHOLE_CONTOURS));
    EXPECT_TRUE(PickAcceptsOperation(pool, PICK_GEOMETRY));
    std::unique_ptr<COneUsinage> profile(NewTestOp());
    profile->machinable = 1;
    // Here the strategy separates the two classes of machinable operations: -1 is a plain contour,
    // accepted whole or by its elements. Changing this one field to 2 below turns the same object
    // into a machining, which PICK_WHOLE_CONTOURS refuses.
    profile->strategy = -1;
    EXPECT_FALSE(PickAcceptsOperation(profile.get(), PICK_GEOMETRY));
    EXPECT_TRUE(PickAcceptsOperation(profile.get(), PICK_WHOLE_CONTOURS));
    EXPECT_TRUE(PickAcceptsOperation(profile.get(), PICK_CONTOUR_ELEMENTS));
    profile->strategy = 2;  // a machining
    EXPECT_FALSE(PickAcceptsOperation(profile.get(), PICK_WHOLE_CONTOURS));
    EXPECT_TRUE(PickAcceptsOperation(profile.get(), PICK_MACHININGS));
}

TEST_F(PickTest, DestroyingTheModeClearsChecksAndPrompt)
{
    const WORD prompts[5] = {10008, PICK_NO_PROMPT, PICK_NO_PROMPT, PICK_NO_PROMPT, PICK_NO_PROMPT};
    Start(0, 1, 1, prompts);
    // Checked by hand in place of the menu command that would have started the mode; the checked
    // item is what GetActiveGeomCommandId reports.
    frame->GetMainMenu().CheckMenuItem(30115, MF_BYCOMMAND | MF_CHECKED);
    EXPECT_EQ(GetActiveGeomCommandId(), 30115u);
    EXPECT_EQ(PaneUtf8(frame), "Sélectionnez un élément");
    d->DeleteCurrentTool();
    EXPECT_EQ(GetActiveGeomCommandId(), 0u);
    EXPECT_EQ(PaneUtf8(frame), "");
}

TEST_F(PickTest, CommandsEndOrDriveTheRunningPick)
{
    int runs = 0;
    const UINT kOtherCommand = 31999;
    // The handler holds a reference to the local counter, so the command has to be unregistered
    // before this function returns.
    FrameCommands_Register(kOtherCommand, kOtherCommand, [&runs](UINT) { ++runs; });

    // An edit-safe command leaves the pick running.
    TestPick* p = Start(0, 1, 0xFFFFFFFF);
    p->m_Argument = 42;
    frame->OnCommand(30017, 0);
    EXPECT_EQ(d->GetCurrentTool(), p);
    EXPECT_EQ(g_pickLog.calls, 0);

    // Any other: the mode goes first, the routine finds no tool; 0 lets the command run.
    frame->OnCommand(kOtherCommand, 0);
    EXPECT_EQ(d->GetCurrentTool(), nullptr);
    EXPECT_EQ(g_pickLog.calls, 1);
    EXPECT_EQ(g_pickLog.argument, 42u);
    EXPECT_FALSE(g_pickLog.hadTool);
    EXPECT_EQ(runs, 1);
    // 1 drops it.
    Start(0, 1, 0xFFFFFFFF);
    g_pickLog.answer = true;
    frame->OnCommand(kOtherCommand, 0);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(d->GetCurrentTool(), nullptr);
    // Back to false, or the frame would go on dropping commands that end a pick.
    g_pickLog.answer = false;

    // 29034 undoes the last pick, then cancels once nothing is picked.
    p = Start(0, 1, 0xFFFFFFFF);
    p->GetPicked().AddTail(Portion(&seg, 0, 1));
    // With one pick the command takes it back and the mode stays; the second call finds an empty
    // list and ends the mode.
    frame->OnCommand(29034, 0);
    EXPECT_EQ(d->GetCurrentTool(), p);
    EXPECT_TRUE(p->GetPicked().IsEmpty());
    frame->OnCommand(29034, 0);
    EXPECT_EQ(d->GetCurrentTool(), nullptr);

    // 29024 completes; the options reach SetFlags and check their item.
    p = Start(0, 0, 0xFFFFFFFF);
    // The cancels above have called the routine too, so the completion is measured as a
    // difference.
    const int before = g_pickLog.calls;
    // The minimum of 0 lets it complete with nothing picked. Unlike after a cancel, the routine
    // still finds the mode.
    frame->OnCommand(29024, 0);
    EXPECT_EQ(g_pickLog.calls, before + 1);
    EXPECT_TRUE(g_pickLog.hadTool);
    frame->OnCommand(30727, 0);
    EXPECT_EQ(p->GetOption(), 30727);
    EXPECT_EQ(d->GetCurrentTool(), p);
    CCmdUI ui;
    ui.m_nID = 30727;
    const CFrameCommand* c = FrameCommands_Find(30727);
    ASSERT_TRUE(c && c->update);
    c->update(&ui);
    EXPECT_EQ(ui.m_nCheck, 1);
    CCmdUI otherUi;
    otherUi.m_nID = 30729;
    FrameCommands_Find(30729)->update(&otherUi);
    EXPECT_EQ(otherUi.m_nCheck, -1);  // no change

    // 29067 is not edit-safe: it cancels.
    frame->OnCommand(29067, 0);
    EXPECT_EQ(d->GetCurrentTool(), nullptr);
    FrameCommands_Unregister(kOtherCommand, kOtherCommand);
}

TEST_F(PickTest, ATabPlacementTakesTheViewKeys)
{
    class TabPick : public TestPick {
    public:
        using TestPick::TestPick;
        int GetKind() override { return PICK_KIND_TABS; }
        // Logs both values of a key press; the test expects the view to pass the same key code in
        // the two of them.
        void OnKeyDown(UINT key, UINT again, UINT) override { keys.push_back({key, again}); }
        std::vector<std::pair<UINT, UINT>> keys;
    };
    auto* tabs = new TabPick(d, 0, 1, 1, nullptr);
    d->SetCurrentTool(tabs);
    CGraphic& g = *frame->GetGraphic();
    g.SetFocus();
    UiTestKey(&g, VK_DELETE);
    UiTestKey(&g, 'A');
    EXPECT_EQ(tabs->keys, (std::vector<std::pair<UINT, UINT>>{{VK_DELETE, VK_DELETE}, {'A', 'A'}}));
}
