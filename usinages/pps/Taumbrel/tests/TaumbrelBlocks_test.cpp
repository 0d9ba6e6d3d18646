// The block engine, the motion, tool and technology blocks and the labels, each through a run
// of the real plug-in on a small document that shows the case.
#include "TaumbrelRunTest.h"

#include "geometry/PolylineIJK_type.h"
#include "geometry/Polyline_type.h"
#include "geometry/Spline_type.h"

namespace {

// Tests here share one pattern: build operations, set fields of the inherited config, run, then
// compare the written lines. A run reads the config as it stands at that moment, so several tests
// change one field and run the same document again to see just that field's effect.
class TaumbrelBlocksTest : public TaumbrelRunTest {
protected:
    // One mill operation: the tool change, the approach and the test's elements after it.
    PpsTestOperation* Op(int tool) { return MillingOp(tool, 0, 0, -2); }
};

TEST_F(TaumbrelBlocksTest, NumberingEndOfBlockAndUserTextsAsTyped)
{
    // Turns numbering off, so the lines are compared raw and the check below that no line begins
    // with a digit has a meaning.
    config.numerotation = 0;
    config.charEndBlock = "*";
    // Two kinds of start line: without a leading # the text is copied untouched and gets no
    // end-of-block text; with it the # is dropped and the rest becomes an engine block, hence ";
    // start*" but plain "RAW LINE".
    config.startProg = "RAW LINE\r\n#; start";
    config.outputToolDef = 3;
    config.toolChangeBlocks = "TOOL CALL $tool_num Z $spindle_speed\r\n$comments";
    // The brackets and the $ name are also template syntax, as used in toolChangeBlocks. If the
    // description were expanded a second time after being put in the block, [D6] or $tool_num
    // would change.
    const int mill = AddCutter(TOOL_FAMILY_MILL, 0, 6, 1, 3000, "fraise [D6] $tool_num");
    PpsTestOperation* op = Op(mill);
    Segment(op, CVector(0, 0, -2), CVector(20, 0, -2));
    Finish(op, 20, 0, -2);
    const std::vector<std::string> lines = RunLines();
    // Stops the test before lines[0] is read from an empty result.
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], "RAW LINE");
    EXPECT_EQ(lines[1], "; start*");
    // No numbers; every engine block ends with the end-of-block text.
    for (size_t i = 1; i < lines.size(); ++i)
        EXPECT_TRUE(!lines[i].empty() && lines[i].back() == '*' && !isdigit(static_cast<unsigned char>(lines[i][0])))
            << lines[i];
    // The tool's description, typed with a group and a name, reaches the file as typed.
    EXPECT_TRUE(Has(lines, ";T1 fraise [D6] $tool_num*"));
    // The same description through $comments, in the parentheses of the comment format and closed
    // by the end-of-block text like other engine blocks.
    EXPECT_TRUE(Has(lines, "(fraise [D6] $tool_num)*"));
}

// Modality concerns the feed word here. The same operation runs with the default setting and then
// with modality 0.
TEST_F(TaumbrelBlocksTest, RapidsAndFeedsFollowModality)
{
    const int mill = Mill();
    auto build = [&]() {
        PpsTestOperation* op = Op(mill);
        // Feed 0 ahead of the kind 6 moves makes them come out with the rapid feed, F22222; the
        // 400 set later is written as a plain F400.
        Tech(op, TECH_FEED, 0);
        MoveKind(op, 6, 10, 0, 5);
        MoveKind(op, 6, 20, 0, 5);
        MoveKind(op, 6, 30, 0, 5);
        Tech(op, TECH_FEED, 400);
        // X stays at 30, so the block holds just Z and the changed feed: "L Z-2. F400". The next
        // segment keeps Z and feed and is reduced to "L X40.".
        Segment(op, CVector(30, 0, 5), CVector(30, 0, -2));
        Segment(op, CVector(30, 0, -2), CVector(40, 0, -2));
        Finish(op, 40, 0, -2);
    };
    build();
    std::vector<std::string> body = Unnumbered(RunLines());
    // Z5. appears in the first block alone, as the approach left the tool at Z -2 and the two
    // moves after it stay at 5.
    const int first = IndexOf(body, "L X10. Z5. F22222");
    // The blocks that follow are reached by offset from this index, so a failed search must end
    // the test first.
    ASSERT_GE(first, 0) << body[6];
    EXPECT_EQ(body[first + 1], "L X20.");
    EXPECT_EQ(body[first + 2], "L X30.");
    EXPECT_EQ(body[first + 3], "L Z-2. F400");
    EXPECT_EQ(body[first + 4], "L X40.");
    // With modality off the feed is repeated on each block, but unchanged coordinates are still
    // left out: "L X20. F22222" has no Z.
    config.modality = 0;
    body = Unnumbered(RunLines());
    const int again = IndexOf(body, "L X10. Z5. F22222");
    ASSERT_GE(again, 0);
    EXPECT_EQ(body[again + 1], "L X20. F22222");
    EXPECT_EQ(body[again + 2], "L X30. F22222");
}

// The cancel stands after the segment in the path, yet its R0 belongs on that segment's block, so
// the output of a segment depends on what comes after it.
TEST_F(TaumbrelBlocksTest, TheSegmentBeforeACompensationCancelCarriesR0)
{
    const int mill = Mill();
    PpsTestOperation* op = Op(mill);
    // Two segments under compensation: the first switches it on and carries RL, the second, just
    // before the cancel, carries R0.
    Tech(op, TECH_CUTCOM_LEFT);
    Segment(op, CVector(0, 0, -2), CVector(10, 0, -2));
    Segment(op, CVector(10, 0, -2), CVector(20, 0, -2));
    Tech(op, TECH_CUTCOM_OFF);
    // The cutting motion after the cancel, which is what puts R0 on the segment to X20. As an arc
    // it is written in two blocks, the centre CC X25. Y0. and then the end point with DR+ for
    // direction 1.
    Arc(op, CVector(20, 0, -2), CVector(30, 0, -2), 1, CVector(25, 0, -2));
    Segment(op, CVector(30, 0, -2), CVector(40, 0, -2));
    Finish(op, 40, 0, -2);
    // A path that ends with the cancel: nothing cutting follows it.
    PpsTestOperation* last = Op(mill);
    // The one segment of this path is both the first under compensation and the last before the
    // cancel. It keeps RR because no cutting follows in its operation.
    Tech(last, TECH_CUTCOM_RIGHT);
    Segment(last, CVector(0, 0, -2), CVector(50, 0, -2));
    Tech(last, TECH_CUTCOM_OFF);
    const std::vector<std::string> body = Unnumbered(RunLines());
    EXPECT_TRUE(Has(body, "L X10. RL F500")) << body[7];
    EXPECT_TRUE(Has(body, "L X20. R0"));
    EXPECT_TRUE(Has(body, "CC X25. Y0."));
    EXPECT_TRUE(Has(body, "C X30. Y0. DR+"));
    // The last segment of the path, with nothing cutting after its cancel: no R0 on it.
    EXPECT_TRUE(Has(body, "L X50. RR F500")) << Read(NcPath());
    // The spindle start: one blank between the text and its word.
    EXPECT_TRUE(Has(body, "L R F M03")) << Read(NcPath());
}

// One helix, two outputs: a centre block plus a polar block while arcZAllowed is on, and a row of
// straight blocks once it is 0.
TEST_F(TaumbrelBlocksTest, HelicesAreCcAndCpOrChordPoints)
{
    const int mill = Mill();
    auto build = [&]() {
        // Built by hand and not with Op, whose approach goes to X0 Y0 Z-2; this path has to reach
        // the helix start at X10 Z0 from above.
        PpsTestOperation* op = AddPpsOp(mill, 5);
        Tech(op, TECH_TOOL_CHANGE);
        Tech(op, TECH_SPINDLE_CW, 3000);
        Tech(op, TECH_FEED, 0);
        MoveKind(op, 3, 10, 0, 5);
        Tech(op, TECH_FEED, 300);
        Segment(op, CVector(10, 0, 5), CVector(10, 0, 0));
        // A quarter turn about the origin, counter-clockwise, one down.
        op->path->AddTail(new CSpline_type(CVector(10, 0, 0), CVector(0, 10, -1), 1, CVector(0, 0, 0)));
        Finish(op, 0, 10, -1);
    };
    build();
    std::vector<std::string> body = Unnumbered(RunLines());
    EXPECT_TRUE(Has(body, "CC X0. Y0."));
    // The start (10, 0) lies at 0 degrees and the end (0, 10) at 90 degrees about the origin, so
    // the incremental angle is 90. Z-1. is the end height and DR+ the counter-clockwise sense.
    EXPECT_TRUE(Has(body, "CP IPA90. Z-1. DR+")) << body[8];
    // The helix now has to be split into chords. No CP block may remain, and more than five blocks
    // with an X word show that it was not replaced by one straight line to its end.
    config.arcZAllowed = 0;
    body = Unnumbered(RunLines());
    EXPECT_EQ(CountContaining(body, "CP "), 0);
    EXPECT_GT(CountContaining(body, "L X"), 5);
}

// The expected blocks are checked as four consecutive lines, so a repeated point or an extra block
// between the two polylines would fail.
TEST_F(TaumbrelBlocksTest, PolylinesAreTheirPointsAsLBlocksWithoutToolAxes)
{
    PpsTestOperation* op = Op(Mill());
    // Brings the tool to (1, 0, -2), the first point of the polyline. That point then changes no
    // coordinate and writes no block.
    Segment(op, CVector(0, 0, -2), CVector(1, 0, -2));
    // Three points give two blocks: "L X10." and then "L Y10. Z-3.", each with just the
    // coordinates that changed.
    const CVector pts[3] = {{1, 0, -2}, {10, 0, -2}, {10, 10, -3}};
    op->path->AddTail(new CPolyline_type(3, pts));
    // The axes tilt progressively towards Y, so a tool axis reaching the output would add words to
    // "L X20." or "L Y20.".
    const CVector axes[3] = {{0, 0, 1}, {0, 0.1, 1}, {0, 0.2, 1}};
    // Starts where the first polyline ended, so here too the first point is silent and two blocks
    // follow.
    const CVector more[3] = {{10, 10, -3}, {20, 10, -3}, {20, 20, -3}};
    op->path->AddTail(new CPolylineIJK_type(3, more, axes, 0));
    Finish(op, 20, 20, -3);
    const std::vector<std::string> body = Unnumbered(RunLines());
    const int first = IndexOf(body, "L X10.");
    ASSERT_GE(first, 0) << Read(NcPath());
    EXPECT_EQ(body[first + 1], "L Y10. Z-3.");
    EXPECT_EQ(body[first + 2], "L X20.");
    EXPECT_EQ(body[first + 3], "L Y20.");
}

TEST_F(TaumbrelBlocksTest, ToolChangesWriteTheNextToolAndEmptyDescriptionsTheirTypeAndDiameter)
{
    // The bracketed line depends on a following tool. At the call of tool 3 it gives TOOL DEF 7;
    // at tool 7, the last, the whole line disappears and the comment comes directly after the
    // call.
    config.toolChangeBlocks = "TOOL CALL $tool_num Z $spindle_speed\r\n['TOOL DEF '$next_tool_num]\r\n$comments";
    // An empty description, so $comments has to build a text of its own from the tool.
    const int t3 = AddCutter(TOOL_FAMILY_MILL, 0, 10, 3, 3000, "");
    const int t7 = AddCutter(TOOL_FAMILY_MILL, 0, 8, 7, 2500, "fraise D8");
    // Tool 3 is used by two operations in a row. The second one needs no change, which is why two
    // calls are expected for three operations.
    for (int tool : {t3, t3, t7}) {
        PpsTestOperation* op = Op(tool);
        Segment(op, CVector(0, 0, -2), CVector(20, 0, -2));
        Finish(op, 20, 0, -2);
    }
    const std::vector<std::string> body = Unnumbered(RunLines());
    // $spindle_speed brings its own word letter and a decimal point, so the speed 3000 appears as
    // S3000.
    const int call3 = IndexOf(body, "TOOL CALL 3 Z S3000.");
    const int call7 = IndexOf(body, "TOOL CALL 7 Z S2500.");
    ASSERT_GE(call3, 0);
    ASSERT_GT(call7, call3);
    EXPECT_EQ(body[call3 + 1], "TOOL DEF 7");
    // An "ends with" check: the searched text has 11 characters, so finding it at size - 11 puts
    // it at the very end. The words before the diameter are left open.
    EXPECT_EQ(body[call3 + 2].find(" D  10.000)"), body[call3 + 2].size() - 11) << body[call3 + 2];
    EXPECT_EQ(body[call7 + 1], "(fraise D8)");
    EXPECT_EQ(CountContaining(body, "TOOL CALL"), 2);
}

// Scripts embedded in a template: their normal output, then one that never ends, one that inspects
// its environment and one that exhausts memory. After either failing script the template's
// ordinary line must still be written.
TEST_F(TaumbrelBlocksTest, ALuaScriptOverThreeLinesRunsOnceAndTheTextAfterItIsALine)
{
    // The script opens on the template's second line and closes on its fourth. With a single tool
    // the order number is 1, so 100 * n gives "L Z+100"; running the script once per template line
    // would write it more than once.
    config.toolChangeBlocks =
        "TOOL CALL $tool_num Z\r\n<lua> local n = Mivo_gettool_order_num()\r\nMivo_write('#L Z+' .. (100 * n))\r\n"
        "</lua>#L X+0";
    BuildCut();
    const std::vector<std::string> body = Unnumbered(RunLines());
    EXPECT_EQ(CountContaining(body, "L Z+100"), 1);
    EXPECT_TRUE(Has(body, "L X+0"));
    EXPECT_TRUE(Messages().empty()) << Messages().front();
    // A script that runs away is stopped and said once; the program goes on.
    config.toolChangeBlocks = "TOOL CALL $tool_num Z\r\n<lua>while true do end</lua>";
    // The call line stands before the endless script and must survive its being stopped.
    const std::vector<std::string> again = Unnumbered(RunLines());
    EXPECT_TRUE(Has(again, "TOOL CALL 1 Z"));
    EXPECT_EQ(Messages().size(), 1u);
    // The sandbox of the shared binding: no file, process or loader functions, the clock kept;
    // a number written with "%f".
    config.toolChangeBlocks =
        "<lua>Mivo_write(tostring(io) .. tostring(os.execute) .. tostring(require) .. tostring(dofile) .. "
        "tostring(string.dump) .. type(os.time()))\r\nMivo_write(3)</lua>";
    const std::vector<std::string> sandbox = Unnumbered(RunLines());
    // Five names that must not exist print nil five times in a row, and type(os.time()) adds
    // "number" to the same line.
    EXPECT_TRUE(Has(sandbox, "nilnilnilnilnilnumber")) << ::testing::PrintToString(sandbox);
    EXPECT_TRUE(Has(sandbox, "3.000000")) << ::testing::PrintToString(sandbox);
    // A script that asks for too much memory fails alone and is said once.
    const size_t before = Messages().size();
    // Asks for a string of 1 GiB in a single call, so the limit has to act on the allocation
    // itself and not on running time.
    config.toolChangeBlocks = "TOOL CALL $tool_num Z\r\n<lua>big = string.rep('x', 1024 * 1024 * 1024)</lua>";
    const std::vector<std::string> huge = Unnumbered(RunLines());
    EXPECT_TRUE(Has(huge, "TOOL CALL 1 Z"));
    // Measured against the count taken before this run, so messages from the earlier scripts
    // cannot satisfy it.
    ASSERT_EQ(Messages().size(), before + 1);
    EXPECT_NE(Messages().back().find("memory"), std::string::npos) << Messages().back();
}

TEST_F(TaumbrelBlocksTest, CoolantStartsJoinedAndStopsTheTypesThatWereOn)
{
    const int mill = Mill();
    PpsTestOperation* op = Op(mill);
    // The value 3 switches on two coolant types together. Their start words M8 and M7 are joined
    // in one text, in order of type.
    Tech(op, TECH_COOLANT, 3);
    Segment(op, CVector(0, 0, -2), CVector(20, 0, -2));
    Tech(op, TECH_COOLANT, 0);
    Finish(op, 20, 0, -2);
    std::vector<std::string> lines = RunLines();
    EXPECT_TRUE(Has(lines, "M8M7"));
    EXPECT_TRUE(Has(lines, "M9"));
    // The other output form: one block for each type that starts, so the joined text must be gone
    // and both words present.
    config.coolantOutput = 1;
    lines = RunLines();
    EXPECT_FALSE(Has(lines, "M8M7"));
    EXPECT_TRUE(Has(lines, "M8"));
    EXPECT_TRUE(Has(lines, "M7"));
}

// A feed per revolution needs a spindle speed to be converted. With none to be found, the run has
// to stop with a message and hand nothing on.
TEST_F(TaumbrelBlocksTest, APerRevolutionFeedWithoutSpindleSpeedStopsTheRunNamingTheOperation)
{
    const int mill = Mill();
    // The tool's feeds become per revolution, and the next line takes away its speed. The path
    // below has no spindle element either, so no speed comes from there.
    Tool_DocumentList().GetAt(Tool_DocumentList().FindIndex(mill))->cut_conditions.units = 1;
    Tool_DocumentList().GetAt(Tool_DocumentList().FindIndex(mill))->cut_conditions.spindle.SetValue(0);
    PpsTestOperation* op = AddPpsOp(mill, 5);
    // The operation's name, which the message must contain so that the user finds the operation at
    // fault.
    op->text = "Contour 7";
    Tech(op, TECH_TOOL_CHANGE);
    Tech(op, TECH_FEED, 0.1);
    MoveKind(op, 3, 0, 0, 5);
    Segment(op, CVector(0, 0, 5), CVector(0, 0, -2));
    Finish(op, 0, 0, -2);
    RunLines();
    ASSERT_FALSE(Messages().empty());
    EXPECT_NE(Messages().front().find("Contour 7"), std::string::npos) << Messages().front();
    // The hand-off writes its log on its own time. The pause gives a wrongly started one time to
    // show itself before its absence is checked.
    usleep(200000);
    EXPECT_FALSE(std::filesystem::exists(telvoLog));
    EXPECT_TRUE(TempFiles().empty());
}

// Two operations' worth of calls on one document, run three times with a different first label
// number.
TEST_F(TaumbrelBlocksTest, LabelsAreNumberedFromNumSProgAndCalledAgain)
{
    struct Case {
        // The numSProg setting of a case and the label it must lead to: 0 counts as 1, while 5 is
        // used as it is.
        int first;
        const char* label;
    } cases[] = {{1, "LBL 1"}, {0, "LBL 1"}, {5, "LBL 5"}};
    BuildTwoTools();
    for (const Case& k : cases) {
        config.numSProg = k.first;
        const std::vector<std::string> body = Unnumbered(RunLines());
        const std::string call = std::string("CALL ") + k.label + " REP";
        EXPECT_EQ(CountContaining(body, call), 2) << k.first;
        EXPECT_TRUE(Has(body, k.label)) << k.first;
        // The calls stand in the main program, ahead of the label's definition. IndexOf has to
        // match whole lines here, because "LBL 1" is also contained in "CALL LBL 1 REP".
        EXPECT_LT(IndexOf(body, call), IndexOf(body, k.label));
        // LBL 0 closes a label, so it can come only after the label it ends.
        EXPECT_GT(IndexOf(body, "LBL 0"), IndexOf(body, k.label));
    }
}

TEST_F(TaumbrelBlocksTest, ALabelInsideAnotherFollowsItAndASixthLevelStopsTheRun)
{
    const int mill = Mill();
    PpsTestOperation* op = Op(mill);
    // The begin and end elements carry matching numbers, and the inner pair lies wholly within the
    // outer one, with a segment on either side of it.
    Tech(op, TECH_SUB_BEGIN, 1);
    Segment(op, CVector(0, 0, -2), CVector(10, 0, -2));
    Tech(op, TECH_SUB_BEGIN, 2);
    Segment(op, CVector(10, 0, -2), CVector(10, 10, -2));
    Tech(op, TECH_SUB_END, 2);
    Segment(op, CVector(10, 10, -2), CVector(0, 0, -2));
    Tech(op, TECH_SUB_END, 1);
    Finish(op, 0, 0, -2);
    std::vector<std::string> body = Unnumbered(RunLines());
    const int outer = IndexOf(body, "LBL 1");
    const int inner = IndexOf(body, "LBL 2");
    ASSERT_GE(outer, 0);
    ASSERT_GT(inner, outer);
    // LBL 1 ... CALL LBL 2 REP ... LBL 0, then LBL 2 ... LBL 0.
    const int callInner = IndexOf(body, "CALL LBL 2 REP");
    // Searched from the start of LBL 1, so this is the end of the outer label and not one found
    // earlier in the program.
    const int outerEnd = IndexOf(body, "LBL 0", static_cast<size_t>(outer));
    EXPECT_GT(callInner, outer);
    EXPECT_LT(callInner, outerEnd);
    // The inner body is written after the outer one is closed, not in the middle of it; only its
    // call stays inside.
    EXPECT_LT(outerEnd, inner);
    EXPECT_LT(IndexOf(body, "CALL LBL 1 REP"), outer);

    // Six levels.
    ClearOps();
    PpsTestOperation* deep = Op(mill);
    // Opens labels 1 to 6 without closing one, each with a segment one unit long, from X0 to X6.
    // The sixth exceeds the deepest nesting accepted.
    for (int i = 1; i <= 6; ++i) {
        Tech(deep, TECH_SUB_BEGIN, i);
        Segment(deep, CVector(i - 1, 0, -2), CVector(i, 0, -2));
    }
    // Closes them from 6 back to 1, innermost first, so the nesting is well formed and its depth
    // is the sole reason to stop.
    for (int i = 6; i >= 1; --i)
        Tech(deep, TECH_SUB_END, i);
    Finish(deep, 6, 0, -2);
    // The first run's hand-off writes its record on its own time.
    WaitForLog(telvoLog);
    RunLines();
    ASSERT_FALSE(Messages().empty());
    // Matches one word of the message, so the rest of its wording can change freely.
    EXPECT_NE(Messages().back().find("imbriques"), std::string::npos) << Messages().back();
    usleep(200000);
    EXPECT_FALSE(std::filesystem::exists(telvoLog)) << Read(telvoLog);
    EXPECT_TRUE(TempFiles().empty());
}

TEST_F(TaumbrelBlocksTest, AStopWritesItsWordEachTimeAndARotaryTableStopsTheRun)
{
    const int mill = Mill();
    PpsTestOperation* op = Op(mill);
    // Both stops have the same value. Treating the word as modal would drop the second, and the
    // count of 2 guards against that.
    Tech(op, TECH_STOP, 0);
    Segment(op, CVector(0, 0, -2), CVector(20, 0, -2));
    Tech(op, TECH_STOP, 0);
    Finish(op, 20, 0, -2);
    std::vector<std::string> body = Unnumbered(RunLines());
    EXPECT_EQ(CountContaining(body, "STOP M0"), 2);
    // Added after the first run, so the good operation stays in the document and the rotary
    // element of this one is what stops the second run.
    PpsTestOperation* rot = Op(mill);
    Tech(rot, TECH_ROT_TABLES, 90);
    Finish(rot, 0, 0, -2);
    RunLines();
    ASSERT_FALSE(Messages().empty());
    EXPECT_NE(Messages().back().find("axe rotatif"), std::string::npos) << Messages().back();
}

// The comment forms by the bits of comment_format: parentheses, a semicolon (which wins), upper
// case; 0 writes the text as it is.
TEST_F(TaumbrelBlocksTest, CommentFormsByTheirBits)
{
    // Bits add up: 5 is 1 + 4, parentheses and upper case; 7 sets all three, and the semicolon
    // replaces the parentheses, giving ";COTE A".
    const struct {
        int bits;
        const char* written;
    } cases[] = {{0, "Cote a"},  {1, "(Cote a)"}, {2, ";Cote a"}, {3, ";Cote a"},
                 {4, "COTE A"},  {5, "(COTE A)"}, {6, ";COTE A"}, {7, ";COTE A"}};
    PpsTestOperation* op = Op(Mill());
    op->path->AddTail(new CTech_infos_type(TECH_COMMENT, CString("Cote a")));
    Segment(op, CVector(0, 0, -2), CVector(20, 0, -2));
    Finish(op, 20, 0, -2);
    for (const auto& k : cases) {
        config.commentFormat = k.bits;
        const std::vector<std::string> body = Unnumbered(RunLines());
        EXPECT_TRUE(Has(body, k.written)) << k.bits << ::testing::PrintToString(body);
        // The first letter is left out, so one search finds the mixed-case text and the other the
        // upper-case one. Their sum of 1 means the comment is written once, whatever its form.
        EXPECT_EQ(CountContaining(body, "ote a") + CountContaining(body, "OTE A"), 1) << k.bits;
    }
}

// A move of kind 1 (to the tool-change position) by ToolChangeMoves: nothing, the three axes, Z
// alone, X and Y alone, each with M9; right after a tool change only kinds 3, 4 and 17 write.
TEST_F(TaumbrelBlocksTest, ToolChangeMovesByTheirSetting)
{
    const int mill = Mill();
    PpsTestOperation* op = AddPpsOp(mill, 5);
    Tech(op, TECH_TOOL_CHANGE);
    Tech(op, TECH_FEED, 0);
    // Its X7 and Y8 differ from the later move's X30 and Y40, so the two moves can be told apart
    // in the output.
    MoveKind(op, 1, 7, 8, 150);  // right after the tool change: not written
    Tech(op, TECH_SPINDLE_CW, 3000);
    MoveKind(op, 3, 0, 0, 5);
    Tech(op, TECH_FEED, 300);
    Segment(op, CVector(0, 0, 5), CVector(0, 0, -2));
    Segment(op, CVector(0, 0, -2), CVector(20, 0, -2));
    Finish(op, 20, 0, -2);
    // Added after Finish, from X20 Y0, so X, Y and Z all change and a word missing from the block
    // is due to the setting.
    MoveKind(op, 1, 30, 40, 150);
    struct Case {
        int setting;
        bool x, z;  // the words of the move's block
    };
    // X and Y share one flag because they are written or left out together; the Y40. check below
    // therefore compares with k.x.
    const Case cases[] = {{0, false, false}, {1, true, true}, {2, false, true}, {3, true, false}};
    for (const Case& k : cases) {
        config.toolChangeMoves = k.setting;
        const std::vector<std::string> body = Unnumbered(RunLines());
        const std::string where = std::to_string(k.setting) + ::testing::PrintToString(body);
        EXPECT_EQ(CountContaining(body, "X7.") + CountContaining(body, "Y8."), 0) << where;
        int blocks = 0;
        for (const std::string& l : body) {
            const bool x = l.find("X30.") != std::string::npos, z = l.find("Z150.") != std::string::npos;
            // Passes over blocks that do not belong to the move. Either word is enough to
            // recognise it, since settings 2 and 3 leave one of them out.
            if (!x && !z)
                continue;
            ++blocks;
            EXPECT_EQ(x, k.x) << where;
            EXPECT_EQ(l.find("Y40.") != std::string::npos, k.x) << where;
            EXPECT_EQ(z, k.z) << where;
            EXPECT_NE(l.find("M9"), std::string::npos) << where;
        }
        // The words must share a single block: with setting 1, a separate Z block and XY block
        // would count as 2.
        EXPECT_EQ(blocks, k.setting == 0 ? 0 : 1) << where;
    }
}

// The feed variables of a tool change: per minute and per revolution, for a tool whose feeds are
// per minute (100 mm/min) and one whose feeds are per revolution (0.1 mm/rev), both at 1000 rpm.
TEST_F(TaumbrelBlocksTest, TheFeedVariablesPerMinuteAndPerRevolution)
{
    // Each group is a quoted text, a number format and a variable. Both are on one line, so one
    // comparison checks the two feeds together.
    config.toolChangeBlocks = "TOOL CALL $tool_num Z\r\n['FM'4.1$feed_val_mmpmn]['FT'4.3$feed_val_trpmn]";
    for (int units : {0, 1}) {
        // The document is rebuilt for each unit. The operations are deleted here, through
        // m_Usinages, while m_SortedUsinages is merely emptied; the tools go last and Mill then
        // adds a new one.
        while (!doc.m_Usinages.IsEmpty())
            delete doc.m_Usinages.RemoveHead();
        doc.m_SortedUsinages.RemoveAll();
        Tool_DocumentList().DeleteTools();
        const int mill = Mill();
        Tool_DocumentList().GetAt(Tool_DocumentList().FindIndex(mill))->cut_conditions.units = units;
        PpsTestOperation* op = AddPpsOp(mill, 5);
        Tech(op, TECH_TOOL_CHANGE);
        Tech(op, TECH_SPINDLE_CW, 1000);
        // Both cases describe the same motion: 100 mm/min at 1000 rpm is 0.1 mm/rev, and 0.1
        // mm/rev at 1000 rpm is 100 mm/min. The expected text is therefore the same for both
        // units.
        Tech(op, TECH_FEED, units ? 0.1 : 100);
        MoveKind(op, 3, 0, 0, 5);
        Segment(op, CVector(0, 0, 5), CVector(0, 0, -2));
        Finish(op, 0, 0, -2);
        const std::vector<std::string> body = Unnumbered(RunLines());
        // (The group's format writes no trailing zeros.)
        EXPECT_TRUE(Has(body, "FM100FT0.1")) << units << ::testing::PrintToString(body);
    }
}

} // namespace
