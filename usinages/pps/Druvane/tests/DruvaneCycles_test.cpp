// Operations, drilling cycles and subprograms.
#include "DruvaneRunTest.h"

#include <clocale>

namespace {

// Runs small hand-built documents through the post-processor and compares the CL records it
// writes, line by line, with wanted lists. A test fills an operation's path, either from a hole
// spec (BuildCycleOp, mostly through Cycle) or record by record after TwoPhaseDrilling, then reads
// back the run's body. DrillRecords cuts that body down to what follows the drill's spindle
// record, so the drilling tests see the holes alone. Renumber and HoleRecord edit the subprogram
// records of a path that is already built, so they must run after the build and before the run.
class DruvaneCyclesTest : public PpsProgram<DruvaneRunTest> {
protected:
    void SetUp() override
    {
        PpsProgram<DruvaneRunTest>::SetUp();
        mill = Mill();
        drill = Drill();
    }
    // The records after the drill's tool change and spindle, before the retract to Z 50.
    std::vector<std::string> DrillRecords(bool comments = false)
    {
        std::vector<std::string> b;
        for (const std::string& line : Body(RunLines("P1", comments)))
            if (line.rfind("COOLNT", 0) != 0) // the coolant records are tested on their own
                b.push_back(line);
        // The spindle record is the anchor, so the operation must start the drill clockwise at
        // 2000 as TwoPhaseDrilling does. Without that record the list comes back empty, and a test
        // that looks only for absent records would still pass on it.
        const int t = IndexOf(b, "SPINDL / RPM, 2000.,CLW");
        if (t < 0)
            return {};
        std::vector<std::string> out(b.begin() + t + 1, b.end());
        // Only the last record is tested, and on the text " 50." alone: the retract "GOTO / 10.,
        // 20., 50." goes, while holes at X 50 earlier in the list stay. A "RAPID /" written just
        // before the retract is kept.
        if (!out.empty() && out.back().find(" 50.") != std::string::npos)
            out.pop_back();
        return out;
    }
    // A hole operation of the drill with holes at (x, 20, 0) and two phases of depth 3, up to
    // its rapid to (first x, 20, 2); the test adds the holes' records.
    PpsTestOperation* TwoPhaseDrilling(const std::vector<double>& xs)
    {
        PpsTestOperation* op = AddPpsOp(drill, 3);
        op->holes = new CPercage_dialog;
        for (double x : xs) {
            auto* p = new CPosition;
            p->point = CVector(x, 20, 0);
            op->holes->Positions.AddTail(p);
        }
        auto* cycle = new CCycles_percages;
        op->defUsi->SetCycle(cycle);
        // Two phases keep the operation out of the one-record drilling cycles, so the body the
        // test adds is written as a subprogram.
        for (int i = 0; i < 2; ++i) {
            auto* phase = static_cast<CCycles_percage_phases_drill*>(cycle->AddPhase());
            phase->depth = "3";
            phase->passes = "1";
            phase->work_feed = "100";
        }
        Tech(op, TECH_TOOL_CHANGE);
        Tech(op, TECH_SPINDLE_CW, 2000);
        // Feed 0 stands for rapid, so the move to the first hole comes out as "RAPID /" and its
        // GOTO. The list xs must not be empty, since its front gives that move its X.
        Tech(op, TECH_FEED, 0);
        MoveKind(op, 3, xs.front(), 20, 2);
        return op;
    }
    std::vector<std::string> Cycle(const HoleCycleSpec& s)
    {
        // The document is emptied first, so a test can call this in a loop and each result holds
        // the records of its own spec only.
        ClearOps();
        holeMoves.clear();
        BuildCycleOp(s);
        return DrillRecords();
    }
    // The subprogram records of an operation's path renumbered, in order ("defined" numbers the
    // SUB_BEGIN records, "called" the SUB_CALL records; END records follow their opening one).
    static void Renumber(COneUsinage* op, const std::vector<int>& numbers)
    {
        size_t k = 0;
        int current = 0;
        POSITION pos = op->path->GetHeadPosition();
        while (pos) {
            auto* t = dynamic_cast<CTech_infos_type*>(op->path->GetNext(pos));
            if (!t)
                continue;
            // Definitions and calls use up the numbers in path order. When the list runs out, the
            // later records keep the last number given, so a short list repeats its final entry.
            if ((t->GetKind() == TECH_SUB_BEGIN || t->GetKind() == TECH_SUB_CALL) && k < numbers.size())
                current = numbers[k++];
            // An end record takes the number of the opening one before it, which holds because the
            // subprograms of a path follow one another and are not nested.
            if (t->GetKind() == TECH_SUB_BEGIN || t->GetKind() == TECH_SUB_CALL || t->GetKind() == TECH_SUB_END)
                t->SetValue(current);
        }
    }
    // Turns the subprogram record of the n-th hole (from 0) into a definition or a call.
    static void HoleRecord(COneUsinage* op, size_t n, int kind)
    {
        size_t k = 0;
        POSITION pos = op->path->GetHeadPosition();
        while (pos) {
            // GetNext moves pos on, so the place of the record is kept beforehand for SetAt.
            POSITION at = pos;
            auto* t = dynamic_cast<CTech_infos_type*>(op->path->GetNext(pos));
            // k advances only on definitions and calls, because the tests before it cut the
            // condition short; n therefore counts holes and not path elements. With fewer than n +
            // 1 such records the path is left as it is.
            if (t && (t->GetKind() == TECH_SUB_BEGIN || t->GetKind() == TECH_SUB_CALL) && k++ == n) {
                // The new record takes over the old one's number, so the old one is deleted only
                // after its value has been read and its place in the path refilled.
                op->path->SetAt(at, new CTech_infos_type(static_cast<signed char>(kind), t->GetValue(), 0, 0, 0));
                delete t;
                return;
            }
        }
    }
};

// ---------------------------------------------------------------- operations

TEST_F(DruvaneCyclesTest, CommentsNameThePocketAndTheHoleOperationInThePartsOrder)
{
    PpsTestOperation* pocket = AddPpsOp(mill, 1);
    pocket->text = "Ma poche";
    Tech(pocket, TECH_TOOL_CHANGE);
    Tech(pocket, TECH_SPINDLE_CW, 3000);
    Segment(pocket, CVector(0, 0, 5), CVector(0, 0, -2));
    HoleCycleSpec s = OneHole(0, "1");
    s.text = "Mes trous";
    s.phases = 2;
    s.depth = 4;
    s.pause = 0.5;
    BuildCycleOp(s);
    // Copied into a string because a later setlocale call may overwrite the text behind the
    // returned pointer.
    const std::string saved = setlocale(LC_ALL, nullptr);
    // French writes decimals with a comma, while the wanted lines below keep the point, as in
    // "0.500000". If the locale is not installed, setlocale returns null and changes nothing, and
    // the same checks run in the current locale.
    const bool french = setlocale(LC_ALL, "fr_FR.UTF-8") != nullptr;
    std::vector<std::string> b = Body(RunLines("P1", true));
    // Restored before the first check, so that a failed assertion cannot leave the French locale
    // to the tests that follow.
    setlocale(LC_ALL, saved.c_str());
    if (!french)
        GTEST_LOG_(INFO) << "no French locale here: the reals are checked in the C locale";
    EXPECT_TRUE(Has(b, "PPRINT / 1,Poche, Ma poche"));
    const int head = IndexOf(b, "PPRINT / 3,Percage, Mes trous");
    ASSERT_GE(head, 0);
    // The byte \xB0 is the degree sign in Latin-1, compared as one raw byte; the colon after it
    // ends the hex escape.
    const std::vector<std::string> want = {
        "PPRINT / 3,Percage, Mes trous", "PPRINT / Ref Point X:0.000000 Y:0.000000 Z:0.000000",
        "PPRINT / Number of holes:1", "PPRINT / Dist approach:2.000000", "PPRINT / Coolant:1",
        "PPRINT / Stop Before:0", "PPRINT / feedrate:100.000000", "PPRINT / Cycle type:0", "PPRINT / nb_phases:2",
        "PPRINT / Phase N\xB0:0", "PPRINT / Dist rapid approach:2.000000", "PPRINT / Dist Up:0.000000",
        "PPRINT / Pause delay:0.500000", "PPRINT / Pause type:0", "PPRINT / Phase depth:4.000000",
        "PPRINT / Number of pass:1", "PPRINT / Type of phase:0", "PPRINT / Feedrate:100",
        "PPRINT / Retract feed:0.000000", "PPRINT / Phase N\xB0:1"};
    // Guards the range built next, which would run past the end of a shorter body.
    ASSERT_GE(b.size(), static_cast<size_t>(head) + want.size());
    EXPECT_EQ(std::vector<std::string>(b.begin() + head, b.begin() + head + static_cast<long>(want.size())), want);
    // The wanted list stops at the heading of the second phase; its depth is 8 where the first
    // one's is 4.
    EXPECT_TRUE(Has(b, "PPRINT / Phase depth:8.000000"));
    // Comments unticked: none.
    b = Body(RunLines("P1", false));
    EXPECT_EQ(CountContaining(b, "PPRINT"), 0);
}

// ---------------------------------------------------------------- drilling cycles

TEST_F(DruvaneCyclesTest, EveryCycleTypeWritesItsRecordTheRepeatedPositionAndItsEnd)
{
    CTool* t = Tool_DocumentList().GetAt(Tool_DocumentList().FindIndex(drill));
    // These two values belong to the tool and show up only in the boring record, as "JOG, 0.3" and
    // "ORIENT, 90.".
    t->retract_value.SetValue(0.3);
    t->orient_angle.SetValue(90);
    // Four passes over a depth of 10 give STEP 10 / 4 = 2.5. Pause type 1 is needed: several
    // passes paused otherwise are written as a subprogram instead of a cycle.
    HoleCycleSpec deep = OneHole(0, "4");
    deep.phaseType = 1;
    deep.pauseType = 1;
    HoleCycleSpec brk = deep;
    brk.phaseType = 0;
    HoleCycleSpec stop = OneHole(0, "1");
    // A zero feed is written as MMPM 9999, and the pause of 0.5 adds the DWELL words at the end of
    // the record.
    stop.feed = 0;
    stop.pause = 0.5;
    HoleCycleSpec byStep = OneHole(0, "3");
    // With passType 1 the "3" is the depth of a pass and not a count: STEP is 3., where three
    // equal passes over 10 would give 3.33.
    byStep.passType = 1;
    HoleCycleSpec bore = OneHole(5, "1");
    bore.rapidApproach = 1.5;
    bore.safety = 1.5;
    const struct {
        HoleCycleSpec spec;
        std::string cycle;
    } rows[] = {
        {OneHole(0, "1"), "CYCLE / DRILL, DEPTH, 10.,STEP, 10.,MMPM, 100,CLEAR, 2."},
        {OneHole(1, "1"), "CYCLE / DRILL, DEPTH, 10.,STEP, 10.,MMPM, 100,CLEAR, 2."},
        {OneHole(3, "1"), "CYCLE / DRILL, DEPTH, 10.,STEP, 10.,MMPM, 100,CLEAR, 2."},
        {deep, "CYCLE / DEEP, DEPTH, 10.,STEP, 2.5,MMPM, 100,CLEAR, 2."},
        {brk, "CYCLE / BRKCHP, DEPTH, 10.,STEP, 2.5,MMPM, 100,CLEAR, 2."},
        {stop, "CYCLE / DRILL, DEPTH, 10.,STEP, 10.,MMPM, 9999,CLEAR, 2.,DWELL, 0.5"},
        // 0 passes: the step is the phase's pass depth.
        {byStep, "CYCLE / BRKCHP, DEPTH, 10.,STEP, 3.,MMPM, 100,CLEAR, 2."},
        {OneHole(4, "1"), "CYCLE / REAM, DEPTH, 10.,MMPM, 100,CLEAR, 2."},
        {bore, "CYCLE / BORE, DEPTH, 10.,MMPM, 100,CLEAR, 1.5,JOG, 0.3,RAPTO, 1.5,ORIENT, 90."},
        {OneHole(6, "1"), "CYCLE / TAP, DEPTH, 10.,MMPM, 100,CLEAR, 2."},
    };
    for (const auto& row : rows) {
        const std::vector<std::string> r = Cycle(row.spec);
        const std::string z = row.spec.safety == 1.5 ? "1.5" : "2.";
        const std::string at = "GOTO / 10., 20., " + z;
        EXPECT_EQ(r, (std::vector<std::string>{"RAPID /", at, row.cycle, at, "CYCLE / OFF "})) << row.cycle;
    }
}

TEST_F(DruvaneCyclesTest, HolesWithinTheToleranceShareTheCycleAndTheLastHoleEndsIt)
{
    HoleCycleSpec s = OneHole(0, "1");
    // 0.0004 is close enough to share the first cycle, 0.001 is not. The cycle is then ended, the
    // tool rises to 2.001 while still at X 30, crosses to X 50, and the cycle is written again for
    // the last two holes.
    s.holes = {{10, 20, 0}, {30, 20, 0.0004}, {50, 20, 0.001}, {70, 20, 0.001}};
    const std::vector<std::string> r = Cycle(s);
    const std::string cycle = "CYCLE / DRILL, DEPTH, 10.,STEP, 10.,MMPM, 100,CLEAR, 2.";
    EXPECT_EQ(r, (std::vector<std::string>{"RAPID /", "GOTO / 10., 20., 2.", cycle, "GOTO / 10., 20., 2.",
                                           "GOTO / 30., 20., 2.0004", "CYCLE / OFF ", "GOTO / 30., 20., 2.001",
                                           "GOTO / 50., 20., 2.001", cycle, "GOTO / 50., 20., 2.001",
                                           "GOTO / 70., 20., 2.001", "CYCLE / OFF "}))
        << ::testing::PrintToString(r);
    // No subprogram record, no hole body.
    EXPECT_EQ(CountContaining(r, "SUB"), 0);
    EXPECT_EQ(CountContaining(r, "GOTO / 10., 20., -10."), 0);
}

TEST_F(DruvaneCyclesTest, WithoutACycleVerticalBodiesAreSubprogramsOfRelativeMoves)
{
    // Several passes paused otherwise than by type 1, a cycle type of 7 or more with a vertical
    // body: the subprogram records.
    HoleCycleSpec paused = OneHole(0, "4");
    paused.pauseType = 2;
    HoleCycleSpec eight = OneHole(8, "1");
    for (HoleCycleSpec s : {paused, eight}) {
        s.holes = {{10, 20, 0}, {30, 20, 0}};
        const std::vector<std::string> r = Cycle(s);
        EXPECT_EQ(CountContaining(r, "CYCLE"), 0);
        const int def = IndexOf(r, "DEFSUB /2");
        ASSERT_GE(def, 0) << ::testing::PrintToString(r);
        // The stroke runs from Z 2 to Z -10, hence -12 and then 12. Being relative, it serves the
        // second hole too, provided the absolute GOTO to that hole comes before the call.
        EXPECT_EQ(std::vector<std::string>(r.begin() + def, r.end()),
                  (std::vector<std::string>{"DEFSUB /2", "FEDRAT /100", "GODLTA /0.,0., -12.", "RAPID /",
                                            "GODLTA /0.,0., 12.", "ENDSUB", "GOTO / 30., 20., 2.", "CALLSUB /2"}))
            << ::testing::PrintToString(r);
    }
}

TEST_F(DruvaneCyclesTest, TwoEqualRelativeMovesInARowAreBothWrittenWhole)
{
    // A body of two equal pecks of 3.
    PpsTestOperation* op = TwoPhaseDrilling({10});
    Tech(op, TECH_SUB_BEGIN, 1);
    Tech(op, TECH_FEED, 100);
    // From 2 to -1 and from -1 to -4 are both -3. Dropping the second record as a repeat would
    // leave the hole 3 short and the retract of 6 would end too high.
    Segment(op, CVector(10, 20, 2), CVector(10, 20, -1));
    Segment(op, CVector(10, 20, -1), CVector(10, 20, -4));
    Tech(op, TECH_FEED, 0);
    Segment(op, CVector(10, 20, -4), CVector(10, 20, 2));
    Tech(op, TECH_SUB_END, 1);
    MoveKind(op, 6, 10, 20, 50);
    const std::vector<std::string> r = DrillRecords();
    EXPECT_EQ(r, (std::vector<std::string>{"RAPID /", "GOTO / 10., 20., 2.", "DEFSUB /2", "FEDRAT /100",
                                           "GODLTA /0.,0., -3.", "GODLTA /0.,0., -3.", "RAPID /", "GODLTA /0.,0., 6.",
                                           "ENDSUB"}))
        << ::testing::PrintToString(r);
}

// ---------------------------------------------------------------- subprograms

TEST_F(DruvaneCyclesTest, SubprogramNumbersAreUniqueInTheFileAcrossOperations)
{
    // Two-phase operations: their bodies are subprograms. The first defines its 0 and 1, the
    // second its 0 and 1 and calls its 1.
    HoleCycleSpec s = OneHole(0, "1");
    s.phases = 2;
    s.depth = 4;
    s.holes = {{10, 20, 0}, {30, 20, 0}};
    PpsTestOperation* first = BuildCycleOp(s);
    // The second hole becomes a definition of its own, so the first operation holds two bodies and
    // no call.
    HoleRecord(first, 1, TECH_SUB_BEGIN);
    Renumber(first, {0, 1});
    s.holes = {{10, 40, 0}, {30, 40, 0}, {50, 40, 0}};
    PpsTestOperation* second = BuildCycleOp(s);
    HoleRecord(second, 1, TECH_SUB_BEGIN);
    // The third hole calls the second body. Numbers start again at 0 in each path but run on in
    // the file: 0 and 1 become 1 and 2 for the first operation, 3 and 4 for the second.
    Renumber(second, {0, 1, 1});
    const std::vector<std::string> b = Body(RunLines());
    std::vector<std::string> subs;
    for (const std::string& l : b)
        if (l.find("SUB") != std::string::npos)
            subs.push_back(l);
    EXPECT_EQ(subs, (std::vector<std::string>{"DEFSUB /1", "ENDSUB", "DEFSUB /2", "ENDSUB", "DEFSUB /3", "ENDSUB",
                                              "DEFSUB /4", "ENDSUB", "CALLSUB /4"}));
}

TEST_F(DruvaneCyclesTest, AfterALeftOutBodyTheFeedInForceWritesNoFedrat)
{
    // A body that ends at its feed: the record after the call repeats that feed; the rapid
    // retract after it is one ("RAPID /" before its "GOTO /", which DrillRecords leaves out).
    PpsTestOperation* op = TwoPhaseDrilling({10, 30});
    for (int hole = 0; hole < 2; ++hole) {
        const double x = hole == 0 ? 10 : 30;
        if (hole == 1) {
            Tech(op, TECH_FEED, 0);
            Segment(op, CVector(10, 20, 2), CVector(30, 20, 2));
        }
        // The path carries the whole body after a call as well. The file gets only CALLSUB, yet
        // the feed must be followed through the omitted moves.
        Tech(op, hole == 0 ? TECH_SUB_BEGIN : TECH_SUB_CALL, 1);
        Tech(op, TECH_FEED, 100);
        Segment(op, CVector(x, 20, 2), CVector(x, 20, -4));
        Segment(op, CVector(x, 20, -4), CVector(x, 20, 2));
        Tech(op, TECH_SUB_END, 1);
    }
    // The last state written outside the subprogram is the rapid link, but the called body ends at
    // feed 100, so this feed needs no FEDRAT.
    Tech(op, TECH_FEED, 100);
    Segment(op, CVector(30, 20, 2), CVector(30, 20, 10));
    MoveKind(op, 6, 30, 20, 50);
    const std::vector<std::string> r = DrillRecords();
    const int call = IndexOf(r, "CALLSUB /2");
    ASSERT_GE(call, 0) << ::testing::PrintToString(r);
    EXPECT_EQ(std::vector<std::string>(r.begin() + call, r.end()),
              (std::vector<std::string>{"CALLSUB /2", "GOTO / 30., 20., 10.", "RAPID /"}))
        << ::testing::PrintToString(r);
}

TEST_F(DruvaneCyclesTest, ThePocketsSubprogramsAreWrittenInFullAtEveryLevel)
{
    pocketEntries = true;
    BuildPocket();
    const std::vector<std::string> b = Body(RunLines());
    // Unlike the vertical hole bodies, a repeated ring is written out again, so its corner at Z -2
    // is counted twice.
    EXPECT_EQ(CountContaining(b, "SUB"), 0);
    // The first level's outer ring twice (defined and called), the second level's once.
    EXPECT_EQ(CountContaining(b, "GOTO / 30., 20., -2."), 2);
    EXPECT_EQ(CountContaining(b, "GOTO / 30., 20., -4."), 1);
    EXPECT_EQ(CountContaining(b, "GOTO / 25., 17., -4."), 1);
}

TEST_F(DruvaneCyclesTest, HolesWhoseBodiesMoveSidewaysAreWrittenHoleByHoleInFull)
{
    for (int type : {7, 9, 10}) {
        HoleCycleSpec s = OneHole(type, "1");
        s.holes = {{10, 20, 0}, {30, 20, 0}, {50, 20, 0}};
        const std::vector<std::string> r = Cycle(s);
        EXPECT_EQ(CountContaining(r, "SUB") + CountContaining(r, "GODLTA") + CountContaining(r, "CYCLE"), 0)
            << "cycle type " << type << ": " << ::testing::PrintToString(r);
        for (const char* x : {"10.", "30.", "50."})
            EXPECT_GE(CountContaining(r, std::string("GOTO / ") + x + ", 20., -10."), 1)
                << "cycle type " << type << ": " << ::testing::PrintToString(r);
    }
    // A two-phase boring bar with a side retract at the bottom.
    HoleCycleSpec bore = OneHole(5, "1");
    // A single phase would go out as a BORE cycle; two phases force the body itself to be written.
    bore.phases = 2;
    bore.depth = 4;
    bore.sideStep = 0.5;
    bore.holes = {{10, 20, 0}, {30, 20, 0}};
    const std::vector<std::string> r = Cycle(bore);
    EXPECT_EQ(CountContaining(r, "SUB") + CountContaining(r, "GODLTA"), 0) << ::testing::PrintToString(r);
    // 10 + 0.5 is the side step. The text stops before Z, so the four sideways points are counted
    // whatever their height.
    EXPECT_EQ(CountContaining(r, "GOTO / 10.5, 20."), 4);
    EXPECT_EQ(CountContaining(r, "GOTO / 30.5, 20."), 4);
}

} // namespace
