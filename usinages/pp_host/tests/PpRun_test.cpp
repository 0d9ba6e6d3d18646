// The post-processing run driven over a document with the recording plug-in.
#include "PpDocTestUtil.h"

extern "C" RecPpLog* RecPp_Log()
{
    static RecPpLog log;
    return &log;
}

namespace {

using NameList = std::vector<std::string>;

const NameList kProgramStart = {"Pp_Version", "Pp_Init", "Pp_Ask", "Pp_Begin_Prog"};

NameList Cat(NameList a, const NameList& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

using PpRunTest = PpDocTest;

TEST_F(PpRunTest, EmptyMachiningOrderCallsTheProgramFrameOnlyAndUnloads)
{
    bool loadedDuringTheRun = true;
    RecPp_Log()->hook = [&](const char*) { loadedDuringTheRun = loadedDuringTheRun && IsLoaded(MIVO_PP_REC_PLUGIN); };
    Run();
    EXPECT_TRUE(loadedDuringTheRun);
    EXPECT_EQ(Names(), Cat(kProgramStart, {"Pp_End_Prog", "Pp_End"}));
    EXPECT_FALSE(IsLoaded(MIVO_PP_REC_PLUGIN));
    EXPECT_TRUE(boxes.empty());
    // The run reset Pp before Pp_Init and gave it the plug-in's path.
    EXPECT_EQ(RecPp_Log()->texts["config"], MIVO_PP_REC_PLUGIN);
    EXPECT_EQ(RecPp_Log()->pluginPp, static_cast<const void*>(&Pp));

    RecPp_Log()->Clear();
    Answer("Pp_End_Prog", 0);
    Run();
    EXPECT_EQ(Names(), Cat(kProgramStart, {"Pp_End_Prog"}));
    EXPECT_FALSE(IsLoaded(MIVO_PP_REC_PLUGIN));
}

TEST_F(PpRunTest, OneOperationSequence)
{
    AddFourTools();
    PpTestOperation* op = AddOp(3);
    Tech(op, TECH_FEED, 500);
    Segment(op, CVector(0, 0, 0), CVector(10, 0, 0));
    Move(op, 10, 5, 2);
    Run();
    EXPECT_EQ(Names(), Cat(kProgramStart, {"Pp_Begin_Shape", "Pp_Begin_Tool", "Pp_Change_Origin",
                                           "Pp_Get_Output_Units", "Pp_Set_Feed", "Pp_Segment", "Pp_Goto",
                                           "Pp_End_Cycle", "Pp_End_Tool", "Pp_End_Shape", "Pp_End_Prog",
                                           "Pp_End"}));
    const RecPpCall shape = CallsOf("Pp_Begin_Shape").at(0);
    EXPECT_EQ(shape.shapeNum, 0);
    EXPECT_EQ(shape.toolNum, 3);
    EXPECT_EQ(shape.result, 1);
    EXPECT_EQ(shape.texts[0], "Test Shape");
    EXPECT_EQ(CallsOf("Pp_Segment")[0].elemNum, 1);
    EXPECT_EQ(CallsOf("Pp_Segment")[0].elemCount, 3);
    EXPECT_EQ(CallsOf("Pp_Goto")[0].elemNum, 2);
    EXPECT_EQ(CallsOf("Pp_End_Prog")[0].shapeNum, 1);
}

TEST_F(PpRunTest, AZeroFromAnyEntryPointEndsTheRunAndUnloads)
{
    // A document that reaches every entry point that can end the run.
    AddFourTools();
    PpTestOperation* op = AddOp(3);
    // The subprogram records last: a call answered 1 turns skipping on, the end turns it off.
    const int kinds[] = {TECH_FEED,         TECH_SPINDLE_CW, TECH_CUTCOM_LEFT, TECH_CYCLE_BEGIN, TECH_FUNCTION,
                         TECH_TURN_PROFILE, TECH_PAUSE,      TECH_COMMENT,     TECH_STOP,        TECH_COOLANT,
                         TECH_ROT_TABLES,   TECH_TURRET_BRAKE, TECH_SUB_BEGIN, TECH_SUB_END,     TECH_SUB_CALL,
                         TECH_SUB_END};
    for (int k : kinds)
        Tech(op, k, 1);
    Segment(op, CVector(0, 0, 0), CVector(1, 0, 0));
    op->path->AddTail(new CArc_type(CVector(1, 0, 0), CVector(0, 1, 0), 1, CVector(0, 0, 0)));
    Move(op, 0, 1, 5);
    const CVector pts[3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}};
    op->path->AddTail(new CPolyline_type(3, pts));
    const CVector axes[3] = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
    op->path->AddTail(new CPolylineIJK_type(3, pts, axes, 0));
    op->path->AddTail(new CSpline_type(pts, 3));
    PpTestOperation* second = AddOp(2);
    Tech(second, TECH_TOOL_CHANGE);

    Run();
    const NameList full = Names();
    ASSERT_EQ(full.back(), "Pp_End");
    const char* enders[] = {"Pp_Init",         "Pp_Ask",        "Pp_Begin_Prog",  "Pp_Begin_Shape", "Pp_Begin_Tool",
                            "Pp_Set_Feed",     "Pp_Begin_Sub",  "Pp_End_Sub",     "Pp_Call_Sub",    "Pp_Set_Spindle",
                            "Pp_Set_Cutcom",   "Pp_Begin_Cycle", "Pp_Func",       "Pp_Tech_Infos",  "Pp_Pause",
                            "Pp_Comment",      "Pp_Stop",       "Pp_Set_Coolant", "Pp_Rot_Tables",  "Pp_SetTurretBrake",
                            "Pp_Segment",      "Pp_Arc",        "Pp_Goto",        "Pp_Polyline",    "Pp_PolylineIJK",
                            "Pp_Spline",       "Pp_End_Cycle",  "Pp_End_Tool",    "Pp_End_Shape",   "Pp_Tool_Change",
                            "Pp_End_Prog"};
    for (const char* e : enders) {
        ASSERT_NE(std::find(full.begin(), full.end(), e), full.end()) << e << " is never reached";
        RecPp_Log()->Clear();
        Answer(e, 0);
        Run();
        const NameList got = Names();
        ASSERT_FALSE(got.empty());
        EXPECT_EQ(got.back(), e);
        // Nothing after the refusing call, so the calls are the full run's up to it.
        const auto at = std::find(full.begin(), full.end(), e);
        EXPECT_EQ(got, NameList(full.begin(), at + 1)) << e;
        EXPECT_FALSE(IsLoaded(MIVO_PP_REC_PLUGIN)) << e;
    }
}

TEST_F(PpRunTest, TwoRunsInOneProcessStartFromFreshPluginState)
{
    AddOp();
    Run();
    const size_t first = RecPp_Log()->calls.size();
    Run();
    ASSERT_EQ(RecPp_Log()->calls.size(), 2 * first);
    EXPECT_EQ(RecPp_Log()->loads, 2);
    // The second load counted its calls from 0 again: its static data were fresh.
    EXPECT_EQ(RecPp_Log()->calls[first].name, "Pp_Version");
    EXPECT_EQ(RecPp_Log()->calls[first].loadSeq, 0);
    EXPECT_EQ(RecPp_Log()->calls.back().loadSeq, static_cast<int>(first) - 1);
}

TEST_F(PpRunTest, PathListOfAnOperation)
{
    // The first path, then the part-profile list when it is a list of its own, else the second path.
    PpTestOperation* op = AddOp();
    Segment(op, CVector(0, 0, 0), CVector(1, 0, 0));
    op->secondPath = new CGrElemTree;
    op->secondPath->AddTail(new CSegment_type(CVector(1, 0, 0), CVector(2, 0, 0)));
    CGrElemTree profile;
    profile.AddTail(new CSegment_type(CVector(1, 0, 0), CVector(3, 0, 0)));
    Run();
    std::vector<RecPpCall> segments = CallsOf("Pp_Segment");
    ASSERT_EQ(segments.size(), 2u);
    EXPECT_EQ(segments[1].values[0], 2);
    op->partProfilePath = &profile;
    RecPp_Log()->Clear();
    Run();
    segments = CallsOf("Pp_Segment");
    ASSERT_EQ(segments.size(), 2u);
    EXPECT_EQ(segments[1].values[0], 3);
    op->partProfilePath = op->secondPath;
    RecPp_Log()->Clear();
    Run();
    EXPECT_EQ(CallsOf("Pp_Segment").at(1).values[0], 2);
    // A second path that is the path itself is not gone through twice.
    op->partProfilePath = nullptr;
    DeleteElems(op->secondPath);
    delete op->secondPath;
    op->secondPath = op->path;
    RecPp_Log()->Clear();
    Run();
    EXPECT_EQ(CallsOf("Pp_Segment").size(), 1u);
    op->secondPath = nullptr;
    DeleteElems(&profile);
}

TEST_F(PpRunTest, TheOpeningSequenceComesBeforeThePath)
{
    // The links, the tool change and the approach that the document writes into linkMoves go
    // out first, as elements of the same list (counted and numbered with the path's).
    AddFourTools();
    PpTestOperation* op = AddOp(1);
    op->linkMoves.AddTail(new CTech_infos_type(TECH_TOOL_CHANGE, 0, -1, 1, 0));
    op->linkMoves.AddTail(new CGoto_type(17, 10, 20, 100, 0));
    op->linkMoves.AddTail(new CGoto_type(3, 10, 20, 2, 0));
    Segment(op, CVector(10, 20, 2), CVector(10, 20, -1));
    Run();
    const NameList names = Between("Pp_Tool_Change", "Pp_Segment");
    EXPECT_EQ(names, (NameList{"Pp_Tool_Change", "Pp_Goto", "Pp_Goto", "Pp_Segment"}));
    const std::vector<RecPpCall> moves = CallsOf("Pp_Goto");
    ASSERT_EQ(moves.size(), 2u);
    EXPECT_EQ(moves[0].moveKind, 17);
    EXPECT_EQ(moves[1].values[2], 2);
    const RecPpCall segment = CallsOf("Pp_Segment").at(0);
    EXPECT_EQ(segment.elemCount, 4);
    EXPECT_EQ(segment.elemNum, 3);
    EXPECT_EQ(segment.values[2], -1);
}

// ---- tools

TEST_F(PpRunTest, ToolEntryPointsFollowTheToolChanges)
{
    AddFourTools();
    // Two operations with tool 3: one tool begin, one tool end, no tool change in the second.
    Tech(AddOp(3), TECH_TOOL_CHANGE);
    Tech(AddOp(3), TECH_TOOL_CHANGE);
    Run();
    EXPECT_EQ(CallsOf("Pp_Begin_Tool").size(), 1u);
    EXPECT_EQ(CallsOf("Pp_End_Tool").size(), 1u);
    EXPECT_EQ(CallsOf("Pp_Tool_Change").size(), 1u);
    EXPECT_EQ(CallsOf("Pp_Begin_Tool")[0].shapeNum, 0);
    EXPECT_EQ(CallsOf("Pp_End_Tool")[0].shapeNum, 1);
    EXPECT_EQ(CallsOf("Pp_Tool_Change")[0].shapeNum, 0);
}

TEST_F(PpRunTest, AnOperationWithoutToolBetweenTwoWithTheSameTool)
{
    AddFourTools();
    AddOp(3);
    AddOp(-1);
    AddOp(3);
    AddOp(1, 5, 1);  // disabled: never seen
    Run();
    const std::vector<RecPpCall> begins = CallsOf("Pp_Begin_Tool"), ends = CallsOf("Pp_End_Tool");
    ASSERT_EQ(begins.size(), 1u);
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_EQ(begins[0].shapeNum, 0);
    EXPECT_EQ(ends[0].shapeNum, 2);
    EXPECT_EQ(CallsOf("Pp_Begin_Shape").size(), 3u);
    EXPECT_EQ(CallsOf("Pp_End_Prog")[0].shapeNum, 3);
    // Tool_Num keeps the tool of the last operation that changed it.
    EXPECT_EQ(CallsOf("Pp_Begin_Shape")[1].toolNum, 3);
}

TEST_F(PpRunTest, DisabledOperationsAreNeverSeen)
{
    AddFourTools();
    AddOp(1, 5, 1);
    Segment(AddOp(2), CVector(0, 0, 0), CVector(1, 0, 0));
    AddOp(1, 5, 1);
    AddOp(3);
    Run();
    const std::vector<RecPpCall> shapes = CallsOf("Pp_Begin_Shape");
    ASSERT_EQ(shapes.size(), 2u);
    EXPECT_EQ(shapes[0].shapeNum, 0);
    EXPECT_EQ(shapes[1].shapeNum, 1);
    EXPECT_EQ(shapes[0].toolNum, 2);
    EXPECT_EQ(shapes[1].toolNum, 3);
    EXPECT_EQ(CallsOf("Pp_Begin_Tool").size(), 2u);
    EXPECT_EQ(CallsOf("Pp_End_Tool").size(), 2u);
}

} // namespace
