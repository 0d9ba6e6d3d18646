// Operations, canned drilling cycles, the three subprogram forms, tools and the technology
// records.
#include "NexolinRunTest.h"

#include <chrono>
#include <clocale>
#include <thread>

namespace {

class NexolinCyclesTest : public PpsProgram<NexolinRunTest> {
protected:
    void SetUp() override
    {
        PpsProgram<NexolinRunTest>::SetUp();
        mill = AddCutter(TOOL_FAMILY_MILL, 0, 6, 1, 3000, "fraise D6");
        drill = AddCutter(0, 1, 5, 2, 2000, "foret D5");
        const int codes[NEXOLIN_CYCLES] = {71, 73, 72, 79, 76, 74};
        for (int i = 0; i < NEXOLIN_CYCLES; ++i)
            config.cycles[i].code = codes[i];
    }
    // The blocks after the tool change of the drill and its coolant block, unnumbered.
    std::vector<std::string> DrillBlocks()
    {
        const std::vector<std::string> lines = Unnumbered(RunLines());
        int t = IndexOf(lines, "G45 T2 (FORET D5)");
        if (t < 0)
            return {};
        if (t + 1 < static_cast<int>(lines.size()) && lines[static_cast<size_t>(t) + 1] == "M7")
            ++t;
        return std::vector<std::string>(lines.begin() + t + 1, lines.end());
    }
    std::string CycleBlock(const HoleCycleSpec& s)
    {
        ClearOps();
        holeMoves.clear();
        BuildCycleOp(s);
        const std::vector<std::string> b = DrillBlocks();
        return b.empty() ? std::string() : b[0];
    }
    // A milling operation of the mill with its path between the tool change and the finish.
    PpsTestOperation* Milling(double x, double y, double z, int kind = 5)
    {
        return MillingOp(mill, x, y, z, kind);
    }
};

// ---------------------------------------------------------------- the cycle table

TEST_F(NexolinCyclesTest, EveryRowOfTheCycleTableWritesItsConfiguredCodeAndTemplate)
{
    struct Row {
        HoleCycleSpec spec;
        const char* block;
    };
    HoleCycleSpec phaseType1 = OneHole(0, "4", 2);
    phaseType1.phaseType = 1;
    const Row rows[] = {
        // T1: safety = approach, one pass: the simple-drilling code.
        {OneHole(0, "1", 2), "G71 /1 X10 Y20 Z-10 R2 F100 PA1 M13 S2000"},
        // T2: a higher safety level, one pass: 82 with L.
        {OneHole(1, "1", 5), "G82 /1 X10 Y20 Z-10 R5 L2 F100 PA1 M13 S2000"},
        // T3: passes, equal levels, phase type 1 (chip breaking): the chip-breaking code, Q (the
        // pass depth of the path) before R.
        {phaseType1, "G72 /1 X10 Y20 Z-10 QZ2.5 R2 F100 PA1 M13 S2000"},
        // T4: passes, equal levels: the deep-drilling code, R before Q.
        {OneHole(2, "4", 2), "G73 /1 X10 Y20 Z-10 R2 QZ2.5 F100 PA1 M13 S2000"},
        // T5: passes, a higher safety level: 85 with L and Q.
        {OneHole(0, "4", 5), "G85 /1 X10 Y20 Z-10 R5 L2 QZ2.5 F100 PA1 M13 S2000"},
        // Reaming with the configured reaming code, T1 and T2.
        {OneHole(4, "1", 2), "G79 /1 X10 Y20 Z-10 R2 F100 PA1 M13 S2000"},
        {OneHole(4, "1", 5), "G79 /1 X10 Y20 Z-10 R5 L2 F100 PA1 M13 S2000"},
        // Boring.
        {OneHole(5, "1", 2), "G76 /1 X10 Y20 Z-10 R2 F100 PA1 M13 S2000"},
        // Tapping: R at the approach level.
        {OneHole(6, "1", 5), "G74 /1 X10 Y20 Z-10 R2 F100 PA1 M13 S2000"},
    };
    for (const Row& r : rows)
        EXPECT_EQ(CycleBlock(r.spec), r.block) << "cycle type " << r.spec.cycleType << ", passes " << r.spec.passes;
}

TEST_F(NexolinCyclesTest, ThePassDepthFollowsThePassCountAndAFeedOf0Is9999)
{
    auto q = [&](const char* passes, int passType) {
        HoleCycleSpec s = OneHole(0, passes, 2);
        ClearOps();
        PpsTestOperation* op = BuildCycleOp(s);
        auto* phase = static_cast<CCycles_percage_phases_drill*>(static_cast<CCycles_percages*>(op->GetCycle())->GetPhase(0));
        phase->pass_type = passType;
        const std::vector<std::string> b = DrillBlocks();
        const std::string block = b.empty() ? std::string() : b[0];
        const size_t at = block.find("QZ");
        return at == std::string::npos ? std::string() : block.substr(at, block.find(' ', at) - at);
    };
    // The pecks of the path: the depth 10 shared by the passes, or the pass depth.
    EXPECT_EQ(q("4", 0), "QZ2.5");
    EXPECT_EQ(q("2", 0), "QZ5");
    EXPECT_EQ(q("6", 0), "QZ1.667");  // rounded to the format of Z
    EXPECT_EQ(q("3", 1), "QZ3");

    HoleCycleSpec s = OneHole(0, "1", 2);
    s.feed = 0;
    EXPECT_EQ(CycleBlock(s), "G71 /1 X10 Y20 Z-10 R2 F9999 PA1 M13 S2000");
}

// Chip breaking in passes needs a code of its own that pecks: with the chip-breaking code equal
// to the simple drilling's (81 and 81 by default), or disabled, no cycle carries the holes and
// the path's moves are written; a block of the simple code never carries Q.
TEST_F(NexolinCyclesTest, ChipBreakingTakesItsOwnCodeOrTheMovesAndNeverQOnTheSimpleCode)
{
    HoleCycleSpec s = OneHole(0, "4", 2);
    s.phaseType = 1;
    config.cycles[NEXOLIN_CHIPBREAK].code = config.cycles[NEXOLIN_SIMPLE].code;
    for (int enable : {1, 0}) {
        config.cycles[NEXOLIN_CHIPBREAK].enable = enable;
        ClearOps();
        BuildCycleOp(s);
        const std::vector<std::string> b = DrillBlocks();
        EXPECT_EQ(CountContaining(b, "G71"), 0) << enable;
        EXPECT_EQ(CountContaining(b, "QZ"), 0) << enable;
        // The path is cut by its moves, to the bottom.
        EXPECT_GE(CountContaining(b, "G1 Z-10"), 1) << enable << ::testing::PrintToString(b);
    }
    config.cycles[NEXOLIN_CHIPBREAK].code = 73;
    config.cycles[NEXOLIN_CHIPBREAK].enable = 1;
    EXPECT_EQ(CycleBlock(s), "G73 /1 X10 Y20 Z-10 QZ2.5 R2 F100 PA1 M13 S2000");
}

// The dwell of the path (a counterbore's pause at its bottom, which no cycle carries) is a G4
// block with the pause word and the seconds.
TEST_F(NexolinCyclesTest, ACounterboresPauseIsADwellBlock)
{
    HoleCycleSpec s = OneHole(3, "1", 2);
    s.pause = 0.5;
    s.pauseType = 1;
    ClearOps();
    BuildCycleOp(s);
    const std::vector<std::string> b = DrillBlocks();
    const int bottom = IndexOf(b, "G1 Z-10 F100");
    ASSERT_GE(bottom, 0);
    EXPECT_EQ(b.at(static_cast<size_t>(bottom) + 1), "G4 /0.5");
}

TEST_F(NexolinCyclesTest, HolesOfOneHeightShareTheCycleAndAnotherHeightOpensANewOne)
{
    HoleCycleSpec s = OneHole(0, "1", 2);
    s.holes = {{5, 5, 0}, {35, 5, 0}, {35, 25, 0}, {5, 25, 2}};
    BuildCycleOp(s);
    const std::vector<std::string> b = DrillBlocks();
    ASSERT_GE(b.size(), 6u);
    EXPECT_EQ(b[0], "G71 /1 X5 Y5 Z-10 R2 F100 PA1 M13 S2000");
    EXPECT_EQ(b[1], "X35");
    EXPECT_EQ(b[2], "Y25");
    // The last hole of the run ends the cycle: Z before X and Y, then a new cycle.
    EXPECT_EQ(b[3], "G0 Z4");
    EXPECT_EQ(b[4], "G71 /1 X5 Z-8 R4 F100");
    EXPECT_EQ(b[5], "G0 Z50");
}

TEST_F(NexolinCyclesTest, WithoutAUsableCycleTheMovesAreWritten)
{
    auto moves = [&](HoleCycleSpec s) {
        ClearOps();
        BuildCycleOp(s);
        return DrillBlocks();
    };
    const std::vector<std::string> full = {"G88 X10 Y20 Z2 R2 PA1 M13 S2000", "G99(debut de boucle)", "G1 Z-10 F100", "G0 Z2", "G99(Fin de boucle)", "G0 Z50"};
    HoleCycleSpec two = OneHole(0, "1", 2);
    two.phases = 2;
    two.depth = 5;
    std::vector<std::string> b = moves(two);
    EXPECT_EQ(CountContaining(b, "G71"), 0);
    EXPECT_TRUE(Has(b, "G1 Z-5 F100") && Has(b, "G1 Z-10 F100")) << ::testing::PrintToString(b);
    // An unticked cycle, cycle type 3, a pause type 2 with several passes.
    config.cycles[NEXOLIN_SIMPLE].enable = 0;
    b = moves(OneHole(0, "1", 2));
    ASSERT_GE(b.size(), 6u);
    EXPECT_EQ(std::vector<std::string>(b.begin(), b.begin() + 6), full);
    config.cycles[NEXOLIN_SIMPLE].enable = 1;
    EXPECT_EQ(CountContaining(moves(OneHole(3, "1", 2)), "G88"), 1);
    EXPECT_EQ(CountContaining(moves(OneHole(3, "1", 2)), "G71"), 0);
    HoleCycleSpec pause = OneHole(0, "4", 2);
    pause.pauseType = 2;
    b = moves(pause);
    EXPECT_EQ(CountContaining(b, "G73"), 0);
    EXPECT_TRUE(Has(b, "G1 Z-10 F100"));
    // Unticking deep drilling: passes without the canned cycle.
    config.cycles[NEXOLIN_DEEP].enable = 0;
    b = moves(OneHole(0, "4", 2));
    EXPECT_EQ(CountContaining(b, "G73"), 0);
    EXPECT_TRUE(Has(b, "G1 Z-10 F100"));
}

TEST_F(NexolinCyclesTest, ASafetyLevelBelowTheApproachLevelIsReportedAndStopsTheRun)
{
    HoleCycleSpec s = OneHole(0, "1", 1);  // safety 1 below the approach 2
    s.text = "Trou bas";
    BuildCycleOp(s);
    const std::vector<std::string> lines = RunLines();
    const std::vector<std::string> m = Messages();
    ASSERT_FALSE(m.empty());
    EXPECT_EQ(m[0], "Erreur: Distance de s\xE9" "curit\xE9" "e < distance d'approche (Trou bas)");
    EXPECT_EQ(CountContaining(lines, "Erreur"), 0);
    EXPECT_EQ(CountContaining(lines, "G82"), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(std::filesystem::exists(telvoLog));
}

// ---------------------------------------------------------------- comments

TEST_F(NexolinCyclesTest, CommentsNameTheOperationsAndTheHolesInThePartsOrder)
{
    config.comments = 1;
    PpsTestOperation* pocket = Milling(0, 0, -2, 1);
    pocket->text = "Ma poche";
    Finish(pocket, 0, 0, -2);
    PpsTestOperation* text = AddPpsOp(mill, 4);
    text->text = "Texte";
    text->reference = CVector(1.5, 2.25, -0.5);
    HoleCycleSpec s = OneHole(0, "1", 2);
    s.text = "Trous";
    BuildCycleOp(s);
    // Reals with a point under a French locale.
    const char* saved = setlocale(LC_NUMERIC, nullptr);
    const std::string restore = saved ? saved : "C";
    const bool french = setlocale(LC_NUMERIC, "fr_FR.UTF-8") != nullptr;
    const std::vector<std::string> lines = Unnumbered(RunLines());
    setlocale(LC_NUMERIC, restore.c_str());
    if (!french)
        GTEST_LOG_(INFO) << "no French locale: the reals are checked in the C locale";
    EXPECT_TRUE(Has(lines, "(1,Poche, Ma poche)"));
    const int g = IndexOf(lines, "(4,Gravure, Texte)");
    ASSERT_GE(g, 0);
    EXPECT_EQ(lines.at(static_cast<size_t>(g) + 1), "(Ref Point X:1.500000 Y:2.250000 Z:-0.500000)");
    const int p = IndexOf(lines, "(3,Percage, Trous)");
    ASSERT_GE(p, 0);
    const std::vector<std::string> holes(lines.begin() + p, lines.begin() + p + 20);
    const std::vector<std::string> wanted = {
        "(3,Percage, Trous)", "(Ref Point X:0.000000 Y:0.000000 Z:0.000000)", "(Number of holes:1)",
        "(Dist approach:2.000000)", "(Coolant:1)", "(Stop Before:0)", "(feedrate:100.000000)", "(Cycle type:0)",
        "(nb_phases:1)", "(Phase N\xB0:0)", "(Dist rapid approach:2.000000)", "(Dist Up:0.000000)",
        "(Pause delay:0.000000)", "(Pause type:0)", "(Phase depth:10.000000)", "(Number of pass:1)",
        "(Type of phase:0)", "(Feedrate:100)", "(Retract feed:0.000000)", "G45 T2 (FORET D5)"};
    EXPECT_EQ(holes, wanted);

    config.comments = 0;
    const std::vector<std::string> off = Unnumbered(RunLines());
    EXPECT_EQ(CountContaining(off, "Percage"), 0);
    EXPECT_EQ(CountContaining(off, "Poche"), 0);
    EXPECT_EQ(CountContaining(off, "Ref Point"), 0);
}

// ---------------------------------------------------------------- subprograms

class NexolinSubprogramTest : public NexolinCyclesTest {
protected:
    // A milling operation whose outer square is a subprogram called once, with a nested one (a
    // slot inside the square) defined and called in it.
    void BuildNested()
    {
        PpsTestOperation* op = Milling(0, 0, -2);
        Tech(op, TECH_SUB_BEGIN, 1);
        Segment(op, CVector(0, 0, -2), CVector(20, 0, -2));
        Tech(op, TECH_SUB_BEGIN, 2);
        Segment(op, CVector(20, 0, -2), CVector(20, 5, -2));
        Tech(op, TECH_SUB_END, 2);
        Segment(op, CVector(20, 5, -2), CVector(0, 5, -2));
        Tech(op, TECH_SUB_END, 1);
        Tech(op, TECH_SUB_CALL, 1);
        Segment(op, CVector(0, 0, -2), CVector(20, 0, -2));
        Segment(op, CVector(20, 0, -2), CVector(20, 5, -2));
        Segment(op, CVector(20, 5, -2), CVector(0, 5, -2));
        Tech(op, TECH_SUB_END, 1);
        Finish(op, 0, 5, -2);
    }
};

TEST_F(NexolinSubprogramTest, FormZeroWritesNumberedBodiesAfterTheProgramCalledByM98)
{
    config.spManagementType = 0;
    config.numSProg = 100;
    config.incNum = 10;
    config.endProg = "#M30";
    BuildNested();
    const std::vector<std::string> lines = RunLines();
    const std::vector<std::string> u = Unnumbered(lines);
    const int m30 = IndexOf(u, "M30");
    const int o100 = IndexOf(lines, "O100");
    const int o101 = IndexOf(lines, "O101");
    ASSERT_GE(m30, 0);
    // The bodies after the End_Prog blocks, the nested one after the outer one, before "%".
    EXPECT_GT(o100, m30);
    EXPECT_GT(o101, o100);
    EXPECT_EQ(Unnumbered(lines).back(), "%");
    // Each body restarts the numbering and ends with G90 and M99.
    EXPECT_EQ(lines.at(static_cast<size_t>(o100) + 1), "%N0X20 F500");
    // The nested body is called after its definition.
    EXPECT_EQ(lines.at(static_cast<size_t>(o100) + 2), "N10 M98 P101");
    EXPECT_EQ(lines.at(static_cast<size_t>(o100) + 3), "N20 X0");
    EXPECT_EQ(lines.at(static_cast<size_t>(o100) + 4), "N30 G90");
    EXPECT_EQ(lines.at(static_cast<size_t>(o100) + 5), "N40 M99");
    EXPECT_EQ(lines.at(static_cast<size_t>(o101) + 1), "%N0Y5");
    // Calls after the definition and at each call; the caller's numbering goes on.
    const int first = IndexOf(u, "M98 P100");
    ASSERT_GE(first, 0);
    EXPECT_EQ(u.at(static_cast<size_t>(first) + 1), "M98 P100");
    const std::string& before = lines.at(static_cast<size_t>(first) - 1);
    const std::string& after = lines.at(static_cast<size_t>(first) + 2);
    EXPECT_EQ(std::stol(after.substr(1)) - std::stol(before.substr(1)), 30) << before << " / " << after;
}

TEST_F(NexolinSubprogramTest, FormOneRepeatsABlockRangeAndFormTwoWritesEveryRepetition)
{
    config.spManagementType = 1;
    PpsTestOperation* op = AddPpsOp(mill, 5);
    op->reference = CVector(0, 0, 3);
    Tech(op, TECH_TOOL_CHANGE);
    Tech(op, TECH_SPINDLE_CW, 3000);
    Tech(op, TECH_FEED, 0);
    MoveKind(op, 3, 0, 0, 5);
    Tech(op, TECH_SUB_BEGIN, 1);
    Tech(op, TECH_FEED, 300);
    Segment(op, CVector(0, 0, 5), CVector(0, 0, -2));
    Segment(op, CVector(0, 0, -2), CVector(20, 0, -2));
    Tech(op, TECH_SUB_END, 1);
    Tech(op, TECH_SUB_CALL, 1);
    Segment(op, CVector(0, 0, 5), CVector(0, 0, -2));
    Segment(op, CVector(0, 0, -2), CVector(20, 0, -2));
    Tech(op, TECH_SUB_END, 1);
    std::vector<std::string> lines = RunLines();
    std::vector<std::string> u = Unnumbered(lines);
    const int t = IndexOf(u, "G45 T1 (FRAISE D6)");
    ASSERT_GE(t, 0);
    // After a tool change the positioning block before the range, at the start height.
    EXPECT_EQ(u.at(static_cast<size_t>(t) + 1), "G88 X0 Y0 Z3 R3 PA1 M13 S3000");
    const int begin = IndexOf(u, "G99(debut de boucle)");
    const int end = IndexOf(u, "G99(Fin de boucle)");
    ASSERT_GT(end, begin);
    const std::string first = lines[static_cast<size_t>(begin)].substr(0, lines[static_cast<size_t>(begin)].find(' '));
    const std::string last = lines[static_cast<size_t>(end)].substr(0, lines[static_cast<size_t>(end)].find(' '));
    EXPECT_EQ(u.at(static_cast<size_t>(end) + 1), "H1" + first + last);
    EXPECT_EQ(CountContaining(u, "X20"), 1);

    config.spManagementType = 2;
    u = Unnumbered(RunLines());
    EXPECT_EQ(CountContaining(u, "G99"), 0);
    EXPECT_EQ(CountContaining(u, "H1N"), 0);
    EXPECT_EQ(CountContaining(u, "X20"), 2);
}

TEST_F(NexolinSubprogramTest, FormOneOffsetsTheRangeOfAHoleAtAnotherHeight)
{
    config.spManagementType = 1;
    HoleCycleSpec s = OneHole(0, "1", 2);
    s.phases = 2;
    s.depth = 4;
    s.holes = {{10, 20, 0}, {30, 20, -1}, {50, 20, 0}};
    BuildCycleOp(s);
    const std::vector<std::string> u = Unnumbered(RunLines());
    EXPECT_EQ(CountContaining(u, "G99(debut de boucle)"), 1);
    std::vector<std::string> repeats;
    for (const std::string& l : u)
        if (l.rfind("H1N", 0) == 0)
            repeats.push_back(l.substr(l.find(' ') == std::string::npos ? l.size() : l.find(' ')));
    EXPECT_EQ(repeats, (std::vector<std::string>{" QZ-1", ""}));
}

TEST_F(NexolinSubprogramTest, AHoleThatACycleCarriesSkipsItsBody)
{
    config.spManagementType = 0;
    HoleCycleSpec s = OneHole(0, "1", 2);
    s.holes = {{10, 20, 0}, {30, 20, 0}};
    BuildCycleOp(s);
    const std::vector<std::string> lines = RunLines();
    EXPECT_EQ(IndexOf(lines, "O1"), -1);
    EXPECT_EQ(CountContaining(lines, "M98"), 0);
    EXPECT_EQ(CountContaining(Unnumbered(lines), "G1 Z-10"), 0);
}

TEST_F(NexolinSubprogramTest, HolesWhoseBodiesCannotBeRepeatedAreWrittenHoleByHole)
{
    for (int form : {0, 1}) {
        config.spManagementType = form;
        for (int type : {7, 9, 10}) {
            ClearOps();
            HoleCycleSpec s = OneHole(type, "1", 2);
            s.holes = {{10, 20, 0}, {30, 20, 0}, {50, 20, 0}};
            BuildCycleOp(s);
            const std::vector<std::string> u = Unnumbered(RunLines());
            EXPECT_TRUE(Messages().empty());
            EXPECT_EQ(CountContaining(u, "M98") + CountContaining(u, "H1N") + CountContaining(u, "G99"), 0)
                << "form " << form << ", cycle type " << type;
            // Every hole at its own position, the first included.
            EXPECT_EQ(CountContaining(u, "G1 Z-10 F100"), 3) << "form " << form << ", cycle type " << type;
            EXPECT_TRUE(Has(u, "G88 X10 Y20 Z2 R2 PA1 M13 S2000") && CountContaining(u, "X30") == 1 &&
                        CountContaining(u, "X50") == 1)
                << "form " << form << ", cycle type " << type << ": " << ::testing::PrintToString(u);
        }
        // A two-phase boring bar with a side retract at the bottom.
        ClearOps();
        HoleCycleSpec bore = OneHole(5, "1", 2);
        bore.phases = 2;
        bore.depth = 4;
        bore.sideStep = 0.5;
        bore.holes = {{10, 20, 0}, {30, 20, 0}};
        BuildCycleOp(bore);
        const std::vector<std::string> u = Unnumbered(RunLines());
        EXPECT_EQ(CountContaining(u, "M98") + CountContaining(u, "H1N"), 0) << "form " << form;
        EXPECT_EQ(CountContaining(u, "X10.5"), 2) << "form " << form;
        EXPECT_EQ(CountContaining(u, "X30.5"), 2) << "form " << form;
    }
}

TEST_F(NexolinSubprogramTest, FormZeroWritesTheHolesAtAnotherHeightInFull)
{
    config.spManagementType = 0;
    HoleCycleSpec s = OneHole(0, "1", 2);
    s.phases = 2;
    s.depth = 4;
    s.holes = {{10, 20, 0}, {30, 20, 0}, {50, 20, -1}};
    BuildCycleOp(s);
    const std::vector<std::string> lines = RunLines();
    const std::vector<std::string> u = Unnumbered(lines);
    // The first two holes call the body, the third is written at its own depths.
    EXPECT_EQ(CountContaining(u, "M98 P1"), 2);
    const int body = IndexOf(lines, "O1");
    ASSERT_GT(body, 0);
    const std::vector<std::string> main(u.begin(), u.begin() + body);
    EXPECT_TRUE(Has(main, "G1 Z-5 F100")) << ::testing::PrintToString(main);
    EXPECT_TRUE(Has(main, "G1 Z-9 F100"));
}

TEST_F(NexolinSubprogramTest, ACallOfANumberNeverDefinedWritesTheBodyInFull)
{
    for (int form : {0, 1}) {
        config.spManagementType = form;
        ClearOps();
        PpsTestOperation* op = Milling(0, 0, -2);
        Tech(op, TECH_SUB_CALL, 9);
        Segment(op, CVector(0, 0, -2), CVector(20, 0, -2));
        Tech(op, TECH_SUB_END, 9);
        Finish(op, 20, 0, -2);
        const std::vector<std::string> u = Unnumbered(RunLines());
        EXPECT_TRUE(Messages().empty());
        EXPECT_TRUE(Has(u, "X20 F500")) << "form " << form;
        EXPECT_EQ(CountContaining(u, "M98") + CountContaining(u, "H1N"), 0) << "form " << form;
    }
}

TEST_F(NexolinSubprogramTest, ASixthNestingLevelStopsTheRunWithAMessage)
{
    config.spManagementType = 0;
    PpsTestOperation* op = Milling(0, 0, -2);
    for (int level = 1; level <= 6; ++level) {
        Tech(op, TECH_SUB_BEGIN, level);
        Segment(op, CVector(level - 1, 0, -2), CVector(level, 0, -2));
    }
    for (int level = 6; level >= 1; --level)
        Tech(op, TECH_SUB_END, level);
    Finish(op, 6, 0, -2);
    RunLines();
    const std::vector<std::string> m = Messages();
    ASSERT_FALSE(m.empty());
    EXPECT_NE(m[0].find("imbriqu"), std::string::npos) << m[0];
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(std::filesystem::exists(telvoLog));
    EXPECT_TRUE(TempFiles().empty());

    // Five levels are written.
    ClearOps();
    op = Milling(0, 0, -2);
    for (int level = 1; level <= 5; ++level) {
        Tech(op, TECH_SUB_BEGIN, level);
        Segment(op, CVector(level - 1, 0, -2), CVector(level, 0, -2));
    }
    for (int level = 5; level >= 1; --level)
        Tech(op, TECH_SUB_END, level);
    Finish(op, 5, 0, -2);
    const std::vector<std::string> lines = RunLines();
    for (int n = 1; n <= 5; ++n)
        EXPECT_GE(IndexOf(lines, "O" + std::to_string(n)), 0) << n;
}

// ---------------------------------------------------------------- tools and technology

TEST_F(NexolinCyclesTest, AutomaticAndManualToolChanges)
{
    PpsTestOperation* a = Milling(0, 0, -2);
    Finish(a, 0, 0, -2);
    PpsTestOperation* b = MillingOp(drill, 10, 0, -2);
    Finish(b, 10, 0, -2);
    std::vector<std::string> u = Unnumbered(RunLines());
    EXPECT_TRUE(Has(u, "G45 T1 (FRAISE D6)"));
    EXPECT_TRUE(Has(u, "G45 T2 (FORET D5)"));
    EXPECT_EQ(CountContaining(u, "G47"), 2);

    // Manual mode, set in dialog 129.
    options = " -e -m:3";
    UiTestPushDialogStep([](CDialog& d) {
        ASSERT_TRUE(UiTestChooseComboItem(d.GetDlgItem(CNexolinConfig::IDC_TOOL_CHANGE), 0));
        ASSERT_TRUE(UiTestClickButton(&d, IDOK));
    });
    u = Unnumbered(RunLines());
    const int t1 = IndexOf(u, "T1 M06 (FRAISE D6)");
    const int t2 = IndexOf(u, "T2 M06 (FORET D5)");
    ASSERT_GE(t1, 0);
    ASSERT_GT(t2, t1);
    EXPECT_EQ(IndexOf(u, "G7 Z140 M5 PA0"), t2 - 1);
    EXPECT_EQ(u.at(u.size() - 2), "G7 Z140 M5 PA0");
    EXPECT_EQ(CountContaining(u, "G7 Z140 M5 PA0"), 2);
    EXPECT_EQ(CountContaining(u, "G47"), 0);
}

TEST_F(NexolinCyclesTest, AToolWithoutDescriptionIsNamedByItsFamilysType)
{
    ClearOps();
    Tool_DocumentList().DeleteTools();
    const int drillType1 = AddCutter(0, 1, 6, 3, 2000, "");
    const int flatMill = AddCutter(TOOL_FAMILY_MILL, 0, 6, 4, 3000, "");
    PpsTestOperation* a = MillingOp(drillType1, 0, 0, -2);
    Finish(a, 0, 0, -2);
    PpsTestOperation* b = MillingOp(flatMill, 0, 0, -2);
    Finish(b, 0, 0, -2);
    const std::vector<std::string> u = Unnumbered(RunLines());
    EXPECT_TRUE(Has(u, "G45 T3 (FORET D   6.000)"));
    EXPECT_TRUE(Has(u, "G45 T4 (FRAISE EBAUCHE D   6.000)"));
}

TEST_F(NexolinCyclesTest, CoolantStopsFunctionsAndComments)
{
    PpsTestOperation* op = Milling(0, 0, -2);
    for (int code : {0, 1, 2, 3, 3})
        Tech(op, TECH_COOLANT, code);
    Tech(op, TECH_STOP, 0);
    Tech(op, TECH_STOP, 0);
    auto* f = Tech(op, TECH_FUNCTION);
    f->SetText("M51\r\n[#var_x]");
    auto* c = Tech(op, TECH_COMMENT);
    c->SetText("Controle");
    Tech(op, TECH_TURN_PROFILE);
    Segment(op, CVector(0, 0, -2), CVector(20, 0, -2));
    Finish(op, 20, 0, -2);
    const std::vector<std::string> u = Unnumbered(RunLines());
    const int m9 = IndexOf(u, "M9");
    ASSERT_GE(m9, 0);
    EXPECT_EQ(u.at(static_cast<size_t>(m9) + 1), "M7");
    // From M7 to M8: M8 starts the flood and leaves the mist on, so the mist stops first.
    EXPECT_EQ(u.at(static_cast<size_t>(m9) + 2), "M9");
    EXPECT_EQ(u.at(static_cast<size_t>(m9) + 3), "M8");
    // Both coolants: one M code a block (M7M8 is refused as two codes of one group).
    EXPECT_EQ(u.at(static_cast<size_t>(m9) + 4), "M7");
    EXPECT_EQ(u.at(static_cast<size_t>(m9) + 5), "M8");
    // The same record twice: once.
    EXPECT_EQ(u.at(static_cast<size_t>(m9) + 6), "M0");
    EXPECT_EQ(u.at(static_cast<size_t>(m9) + 7), "M0");
    EXPECT_EQ(u.at(static_cast<size_t>(m9) + 8), "M51");
    EXPECT_EQ(u.at(static_cast<size_t>(m9) + 9), "X0");
    EXPECT_EQ(u.at(static_cast<size_t>(m9) + 10), "(Controle)");
    EXPECT_EQ(u.at(static_cast<size_t>(m9) + 11), "X20 F500");
}

TEST_F(NexolinCyclesTest, AStopRightAfterASegmentInAnActiveCycleGoesOutWithIt)
{
    HoleCycleSpec s = OneHole(0, "1", 2);
    s.holes = {{10, 20, 0}, {30, 20, 0}};
    PpsTestOperation* op = BuildCycleOp(s);
    // The stop after the segment to the second hole.
    POSITION pos = op->path->GetHeadPosition();
    int segments = 0;
    while (pos) {
        POSITION at = pos;
        CGraphicElem* e = op->path->GetNext(pos);
        if (e->GetType() == PP_ELEM_SEGMENT && ++segments == 3) {
            op->path->InsertAfter(at, new CTech_infos_type(TECH_STOP, 1, 0, 0, 0));
            break;
        }
    }
    const std::vector<std::string> b = DrillBlocks();
    ASSERT_GE(b.size(), 3u);
    EXPECT_EQ(b[0].rfind("G71 ", 0), 0u);
    EXPECT_EQ(b[1], "M1");
    EXPECT_EQ(b[2], "X30");
}

TEST_F(NexolinCyclesTest, AnUnreadableTechnologyRecordStopsTheRunButAnUnreadableCommentDoesNot)
{
    // The plug-in's readers answer as the host answers: the entry points are run directly
    // with an element number that the host cannot read.
    void* lib = dlopen(MIVO_NEXOLIN_PLUGIN, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(lib, nullptr) << dlerror();
    auto entry = [&](const char* name) { return reinterpret_cast<BYTE (*)()>(dlsym(lib, name)); };
    PpsTestOperation* op = Milling(0, 0, -2);
    Finish(op, 0, 0, -2);
    Pp.Set_Usi(op);
    Pp.Elem_Num = 100000;
    EXPECT_EQ(entry("Pp_Set_Coolant")(), 0);
    EXPECT_EQ(entry("Pp_Stop")(), 0);
    EXPECT_EQ(entry("Pp_Tech_Infos")(), 0);
    EXPECT_EQ(entry("Pp_Comment")(), 1);
    EXPECT_EQ(entry("Pp_Func")(), 1);
    Pp.Set_Usi(nullptr);
    Pp.Elem_Num = 0;
    dlclose(lib);
}

} // namespace
