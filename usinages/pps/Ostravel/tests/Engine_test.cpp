// The run's entry points and shared routines on the engine itself: a run started by Pp_Init
// with the built-in dialect over a configuration file, its lines going to a temporary file.
#include "OstravelTestUtil.h"

#include "Dialect.h"
#include "Engine.h"
#include "PpsArcs.h"

#include "geometry/Referentiel.h"
#include "geometry/Tech_infos_type.h"
#include "operations/tests/OperationTestKind.h"
#include "tools/Cycles_percages.h"
#include "tools/DefUsi.h"
#include "tools/DrillPhase.h"
#include "tools/Tool.h"
#include "tools/ToolList.h"

#include <cmath>

namespace {

// An operation whose shape record the test writes.
class EngineTestOperation : public CTestOperation {
public:
    // With a negative tool index no tool definition is attached here. Otherwise the definition
    // holds the tool's index in the document list, not its pocket number.
    EngineTestOperation(int kindCode, int tool) : CTestOperation(0, kindCode)
    {
        strategy = 0;
        if (tool >= 0) {
            defUsi = new CDefUsi;
            defUsi->tool_index = tool;
        }
    }
    ~EngineTestOperation() override { definitions.RemoveAll(); }
    // The whole record is copied first and the name set after it, so a test names the frame
    // through origin. Anything put in shape.Origin_Name is overwritten.
    int GetTreeInfo(PP_Mivo_SHAPE_INFOS* r) override
    {
        *r = shape;
        r->Origin_Name = origin;
        return 0;
    }
    // Value-initialised, so each field a test does not set reads as zero.
    PP_Mivo_SHAPE_INFOS shape{};
    CString origin;
};

// Each test starts on a fresh run over a default configuration with the dialect imposed on it.
// Settings a test changes through r->Config therefore replace the dialect's values, not the
// file's.
class OstravelEngineTest : public OstravelTest {
protected:
    // The order matters: the tool list is emptied so that the first AddTool returns index 0, and
    // the configuration file is saved before the options name it and Pp_Init reads it. The height
    // 150 is what the tool end test expects to see written.
    void SetUp() override
    {
        OstravelTest::SetUp();
        Tool_DocumentList().DeleteTools();
        doc->m_Meca.tl_chge_Z = 150;
        CPpConfigDlg defaults;
        ASSERT_TRUE(defaults.SaveTo(PathOf("engine.dpp").c_str()));
        Pp.Init();
        Pp.Shape_Num = 0;
        Pp.Options = (PathOf("engine.dpp") + " -m:2 ").c_str();
        ASSERT_EQ(Ostravel_Pp_Init(Ostravel_ApplyDialect), 1);
        r = &Ostravel_Run();
        nc = tmpfile();
        // The stream is attached after Pp_Init, so Written() returns just what the test itself
        // causes to be written.
        r->Writer->Nc = nc;
    }
    // The writer lets go of the stream before it is closed, so unloading the run cannot reach a
    // closed file. Both operation lists hold the same pointers: they are deleted through
    // m_Usinages, and the sorted list is merely emptied, since deleting there too would free them
    // twice.
    void TearDown() override
    {
        r->Writer->Nc = nullptr;
        fclose(nc);
        Ostravel_Unload();
        while (!doc->m_Usinages.IsEmpty())
            delete doc->m_Usinages.RemoveHead();
        doc->m_SortedUsinages.RemoveAll();
        Tool_DocumentList().DeleteTools();
        Pp.Init();
        OstravelTest::TearDown();
    }
    std::vector<std::string> Written() { return Lines(Ostravel_StreamContents(nc)); }
    // Returns the tool's position in the document list, counted from 0. That index goes into
    // operations and Pp.Tool_Num, while the pocket is the number that reaches the output: index 0
    // with pocket 1 is written T1.
    int AddTool(int pocket, double speed = 1000, const char* description = "")
    {
        CTool* t = new CTool;
        t->Family = TOOL_FAMILY_MILL;
        t->diameter.SetValue(6);
        t->poc_num.SetValue(pocket);
        t->cut_conditions.spindle.SetValue(speed);
        t->description = description;
        Tool_DocumentList().AddTail(t);
        return Tool_DocumentList().GetCount() - 1;
    }
    // The kind is stored both in the operation and in the record GetTreeInfo hands out, so the two
    // agree. The position in the sorted list is what Pp.Shape_Num selects. The returned pointer
    // stays the document's, and TearDown deletes it.
    EngineTestOperation* AddOp(int kind, int tool)
    {
        auto* op = new EngineTestOperation(kind, tool);
        op->shape.Kind = static_cast<char>(kind);
        doc->m_Usinages.AddTail(op);
        doc->m_SortedUsinages.AddTail(op);
        return op;
    }

    COstravelRun* r = nullptr;
    FILE* nc = nullptr;
};

TEST_F(OstravelEngineTest, TheSpindleWordFollowsTheFrameNameOrThePocket)
{
    struct Case {
        const char* origin;
        int pocket;
        const char* word;
    };
    // A frame name wins over the pocket: P1 with pocket 9 gives MOTOR P1, not MOTOR 2. A name of
    // spaces counts as no name. By pocket, 3 gives motor 1, 8 to 10 give motor 2 and 12 gives
    // motor 3.
    const Case cases[] = {{"", 9, "MOTOR 2 "}, {"P1", 9, "MOTOR P1 "}, {"   ", 3, "MOTOR 1 "}, {"", 12, "MOTOR 3 "},
                          {"", 8, "MOTOR 2 "}, {"", 10, "MOTOR 2 "}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        EngineTestOperation* op = AddOp(5, AddTool(c.pocket));
        op->origin = c.origin;
        // Each case appends one more operation, so the one to begin is the last of the list.
        Pp.Shape_Num = doc->m_SortedUsinages.GetCount() - 1;
        ASSERT_EQ(Ostravel_Pp_Begin_Shape(), 1);
        ASSERT_NE(r->Vars.h_s, nullptr);
        EXPECT_EQ(std::string(r->Vars.h_s->Word.GetString()), c.word);
    }
}

TEST_F(OstravelEngineTest, CoolantMasksCycleTypesAndTheSubprogramForm)
{
    // Four operations share one tool: milling with mask 1, an auxiliary function without a mask,
    // then two drillings with masks 2 and 4. Beginning them in order shows each mask as previous,
    // current and next.
    const int tool = AddTool(1);
    AddOp(5, tool)->shape.Mill.Coolant = 1;
    AddOp(12, tool);
    EngineTestOperation* hole6 = AddOp(3, tool);
    hole6->shape.Strategy = 6;
    hole6->shape.Drill.Coolant = 2;
    EngineTestOperation* hole7 = AddOp(3, tool);
    hole7->shape.Strategy = 7;
    hole7->shape.Drill.Coolant = 4;
    Ostravel_Pp_Begin_Shape();
    EXPECT_EQ(r->CurCoolant, 1);
    EXPECT_EQ(r->NextCoolant, 0);  // the next one is an auxiliary function: unchanged
    // The auxiliary function's own record says 0, yet the current mask stays at the milling's 1.
    Pp.Shape_Num = 1;
    Ostravel_Pp_Begin_Shape();
    EXPECT_EQ(r->PrevCoolant, 1);
    EXPECT_EQ(r->CurCoolant, 1);
    EXPECT_EQ(r->NextCoolant, 2);
    Pp.Shape_Num = 2;
    Ostravel_Pp_Begin_Shape();
    // Begin_Shape writes this setting into the loaded configuration: strategy 6 gives 2, and
    // strategy 7 must bring it back to 0 for the following operation.
    EXPECT_EQ(r->Config->m_Subprogram.Sp_Management_Type, 2);
    Pp.Shape_Num = 3;
    Ostravel_Pp_Begin_Shape();
    EXPECT_EQ(r->Config->m_Subprogram.Sp_Management_Type, 0);
    EXPECT_EQ(r->CurCoolant, 4);
    EXPECT_EQ(r->NextCoolant, 0);  // the last operation

    struct Thread {
        int side, variable;
        double first, second;
        int cycle;
    };
    // Side 2 adds 3 to the code of side 0. A constant thread adds 0 whatever its steps, a variable
    // one adds 1 when the first step is smaller than the second and 2 otherwise, equal steps
    // included. So side 2 with steps 3 then 2 gives 3 + 2 = 5.
    const Thread threads[] = {{2, 1, 2, 3, 4}, {2, 1, 3, 2, 5}, {2, 1, 2, 2, 5}, {2, 0, 2, 3, 3},
                              {0, 0, 2, 3, 0}, {0, 1, 2, 3, 1}, {0, 1, 3, 2, 2}};
    for (const Thread& t : threads) {
        EngineTestOperation* op = AddOp(9, tool);
        op->shape.Strategy = 5;
        op->shape.Turn.Side = static_cast<char>(t.side);
        op->shape.Turn.Thread_Variable = t.variable;
        op->shape.Turn.Thread_Step = t.first;
        op->shape.Turn.Thread_Step_2 = t.second;
        Pp.Shape_Num = doc->m_SortedUsinages.GetCount() - 1;
        Ostravel_Pp_Begin_Shape();
        EXPECT_EQ(r->CycleType, t.cycle) << t.side << " " << t.variable << " " << t.first << " " << t.second;
    }
}

TEST_F(OstravelEngineTest, FeedsRatesAndTheirConversions)
{
    r->Rates = {0.0f, 500.0f, 1200.0f};
    // A feed of 0.0004 counts as rapid and 0.006 no longer does, though both leave
    // $x_start_part_elem at 0.
    Pp.Feed = 0.0004;
    Ostravel_Pp_Set_Feed();
    EXPECT_TRUE(r->Rapid);
    EXPECT_EQ(r->Dollars.Value("$x_start_part_elem"), 0);
    Pp.Feed = 0.006;
    Ostravel_Pp_Set_Feed();
    EXPECT_FALSE(r->Rapid);
    EXPECT_EQ(r->Dollars.Value("$x_start_part_elem"), 0);
    // 1199.995 is 0.005 below the rate 1200 and still takes its index. 700 lies between two rates
    // and takes index 1, that of 500.
    EXPECT_EQ(Ostravel_RateIndex(1199.995), 2);
    EXPECT_EQ(Ostravel_RateIndex(700), 1);

    // Per revolution, 0.2 x 1000 rev/min = 200 per minute. Below, the feed is given per minute and
    // 200 / 1000 gives back 0.2, so both values are filled whichever unit the feed comes in.
    Pp.Spindle_Speed = 1000;
    r->FeedPerRev = 1;
    Pp.Feed = 0.2;
    Ostravel_Pp_Set_Feed();
    EXPECT_DOUBLE_EQ(r->Dollars.Value("$feed_val_mmpmn"), 200);
    EXPECT_DOUBLE_EQ(r->Dollars.Value("$feed_val_trpmn"), 0.2);
    r->FeedPerRev = 0;
    Pp.Feed = 200;
    Ostravel_Pp_Set_Feed();
    EXPECT_DOUBLE_EQ(r->Dollars.Value("$feed_val_mmpmn"), 200);
    EXPECT_DOUBLE_EQ(r->Dollars.Value("$feed_val_trpmn"), 0.2);
    // Without a spindle speed: 0, never inf or nan, and the user is told once.
    Pp.Spindle_Speed = 0;
    Ostravel_Pp_Set_Feed();
    Ostravel_Pp_Set_Feed();
    EXPECT_EQ(r->Dollars.Value("$feed_val_trpmn"), 0);
    EXPECT_EQ(boxes.size(), 1u);
}

TEST_F(OstravelEngineTest, AFrameAlongZAndItsNameAndComment)
{
    AddOp(5, AddTool(1));
    CDialogReferentiel& def = doc->GetDefaultRef()->GetDefinition();
    def.m_Name = "Face";
    // Longer than the 80 characters kept, to show that the comment is cut while the name goes
    // through whole.
    def.m_Comment = std::string(100, 'c').c_str();
    Pp.Set_GlobMat(CMatrix44());
    Pp.Set_GlobCurRef(nullptr);
    EXPECT_EQ(Ostravel_Pp_Change_Origin(), 1);
    EXPECT_EQ(r->PlaneCode, 0);
    EXPECT_EQ(std::string(r->Vars.AxisLetters[0] + r->Vars.AxisLetters[1] + r->Vars.AxisLetters[2]), "XYZ");
    EXPECT_EQ(r->Dollars.Texts[1].GetLength(), 80);
    EXPECT_EQ(std::string(r->Dollars.Texts[0].GetString()), "Face");
    // The frame change replaces the last X by 999999. Words are modal, so the next X is written
    // even if its coordinate equals the one written before the change.
    double last = 0;
    Pp.Get_Old_Value("var_x", &last);
    EXPECT_EQ(last, 999999);
    // Not managed: 0, and the last values stay.
    r->Config->m_Origins.Output_Face_Change = 0;
    // 12 is a marker: it would be lost if the unmanaged call still reset the last values.
    Pp.Set_Old_Value("var_x", 12);
    EXPECT_EQ(Ostravel_Pp_Change_Origin(), 0);
    Pp.Get_Old_Value("var_x", &last);
    EXPECT_EQ(last, 12);
}

TEST_F(OstravelEngineTest, TheToolEndRisesAlongTheToolAxis)
{
    Ostravel_Pp_End_Tool();
    // The axis comes from AxisLetters[2] and the sign from the plane code. The letters are set by
    // hand because no frame change runs here. In plane 2 the height 150 is therefore written as X
    // -150.
    r->PlaneCode = 2;
    r->Vars.AxisLetters[0] = "Z";
    r->Vars.AxisLetters[2] = "X";
    Ostravel_Pp_End_Tool();
    EXPECT_EQ(Written(), (std::vector<std::string>{"POSA Z 0  150  1", "POSA X 0  -150  1"}));
}

TEST_F(OstravelEngineTest, PointsOnArcsAndThePilotPoint)
{
    // A quarter circle of radius 10 about the origin, counter-clockwise from (10, 0) to (0, 10).
    PP_Mivo_ELEMENT_INFOS a{};
    a.Type = PP_ELEM_ARC;
    a.Start_X = 10;
    a.End_Y = 10;
    a.Arc.Radius = 10;
    a.Arc.Start_Angle = 0;
    a.Arc.End_Angle = M_PI / 2;
    const double h = 10 / std::sqrt(2.0);
    // The point is inside the sweep, but an arc's own start does not count as a point on it. The
    // next check takes the middle of the arc, at 45 degrees.
    EXPECT_EQ(Pps_PointOnArc(a, 10, 0.0009, 0), 0);  // within 0.001 of the start
    EXPECT_EQ(Pps_PointOnArc(a, h, h, 0), 1);
    EXPECT_EQ(Pps_PointOnArc(a, -10, 0, 0), 0);      // on the circle, outside the sweep
    EXPECT_EQ(Pps_PointOnArc(a, h, -h, 0), 0);
    // The same arc run clockwise from (0, 10) to (10, 0).
    std::swap(a.Start_X, a.End_X);
    std::swap(a.Start_Y, a.End_Y);
    std::swap(a.Arc.Start_Angle, a.Arc.End_Angle);
    a.Arc.Radius = -10;
    EXPECT_EQ(Pps_PointOnArc(a, h, h, 0), 1);
    EXPECT_EQ(Pps_PointOnArc(a, -h, h, 0), 0);

    struct Shift {
        int orientation;
        double x, z;
    };
    // The diameter 0.8 gives a radius of 0.4, and each orientation moves X and Z by -0.4, 0 or
    // +0.4 from (10, 5). Orientation 0 gives 9.6 and 4.6, while 8 leaves the point where it is. Y
    // is not touched.
    const Shift shifts[] = {{0, 9.6, 4.6}, {1, 9.6, 5}, {2, 9.6, 5.4}, {3, 10, 5.4}, {4, 10.4, 5.4},
                            {5, 10.4, 5}, {6, 10.4, 4.6}, {7, 10, 4.6}, {8, 10, 5}};
    r->Tool.diameter = 0.8;
    for (const Shift& s : shifts) {
        r->Tool.orientation_type = s.orientation;
        // Passed by reference and changed by the call, so they are set again for each orientation.
        double x = 10, y = 3, z = 5;
        Ostravel_PilotShift(x, y, z);
        EXPECT_NEAR(x, s.x, 1e-12) << s.orientation;
        EXPECT_EQ(y, 3);
        EXPECT_NEAR(z, s.z, 1e-12) << s.orientation;
    }
}

TEST_F(OstravelEngineTest, TheApproachTestFollowsTheDrillingEntry)
{
    const int tool = AddTool(2, 1500);
    EngineTestOperation* op = AddOp(3, tool);
    auto* cycle = new CCycles_percages;
    op->defUsi->SetCycle(cycle);
    auto* phase = static_cast<CCycles_percage_phases_drill*>(cycle->AddPhase());
    phase->depth = "5";
    phase->passes = "3";
    Pp.Shape_Num = 0;
    // Fills the run's tool from list index 0, including the speed of 1500 that the last check
    // departs from.
    Pp.Get_Tool(0, &r->Tool);
    r->OpClass = 3;
    r->PlaneCode = 0;
    // Tapping without pitch, clockwise: entry 6.
    r->CycleType = 6;
    r->Tool.pasdufilet = 0;
    Pp.Spindle_Dir = 1;
    // Points into the run's own configuration, so a mode changed here is seen by the next call.
    // Mode 0 uses the cycle and mode 1 the separate moves.
    CDrillCycleEntry* entries = r->Config->m_DrillCycles.m_Cycles;
    entries[6].Mode = 1;
    EXPECT_FALSE(Ostravel_CycleManagesApproach());
    entries[6].Mode = 0;
    EXPECT_TRUE(Ostravel_CycleManagesApproach());
    // Deep drilling of three passes: entry 1's mode; the dialect's entries 0 to 2 use the cycle.
    r->CycleType = 0;
    EXPECT_TRUE(Ostravel_CycleManagesApproach());
    entries[1].Mode = 1;
    EXPECT_FALSE(Ostravel_CycleManagesApproach());
    // One pass: whatever the modes.
    phase->passes = "1";
    EXPECT_TRUE(Ostravel_CycleManagesApproach());
    // A speed other than the tool's: the moves, not the cycle.
    r->Tool.spindle_speed = 1000;
    EXPECT_FALSE(Ostravel_CycleManagesApproach());
}

TEST_F(OstravelEngineTest, TheToolChangeBlockNamesTheNextToolOrDropsItsGroup)
{
    const int a = AddTool(1, 1000, "fraise a"), b = AddTool(2, 1000, "tool change");
    AddOp(5, a);
    AddOp(5, b);
    CToolChangePage& tc = r->Config->m_ToolChange;
    // Replaces the dialect's block. The second group depends on a next tool existing, and the
    // comment is the tool's description. With Comments_Spaces at 3 and the dialect's upper case,
    // "fraise a" becomes FRAISE_A.
    tc.ToolChangeBlocks = "['T'2$tool_num]['N'2$next_tool_num]\r\n$comments";
    r->Config->m_Misc.Comments_Spaces = 3;
    Pp.Shape_Num = 0;
    Pp.Tool_Num = a;
    Ostravel_Pp_Tool_Change();
    // The last operation has no next tool, so the N group disappears and T2 stands alone. With
    // Reload_first_tool set below, the next tool is the first one again, pocket 1, and N1 comes
    // back.
    Pp.Shape_Num = 1;
    Pp.Tool_Num = b;
    Ostravel_Pp_Tool_Change();
    tc.Reload_first_tool = 1;
    Ostravel_Pp_Tool_Change();
    // The comment of the same tool again is not written twice (the words are modal).
    EXPECT_EQ(Written(), (std::vector<std::string>{"T1N2", "(FRAISE_A)", "T2", "(TOOL_CHANGE)", "T2N1"}));
}

TEST_F(OstravelEngineTest, SpindleStartsStopsAndReversals)
{
    const int tool = AddTool(1);
    // Two operations with the same tool, so that a stop after the first is not the final one.
    AddOp(5, tool);
    AddOp(5, tool);
    CToolChangePage& tc = r->Config->m_ToolChange;
    tc.stop = "M5";
    tc.start_cw = "M3";
    tc.start_ccw = "M4";
    Pp.Shape_Num = 0;
    Pp.Tool_Num = tool;
    // Direction 1 starts clockwise, 2 counter-clockwise, and 0 stops.
    auto spindle = [](int dir, double speed) {
        Pp.Spindle_Dir = static_cast<char>(dir);
        Pp.Spindle_Speed = speed;
        Ostravel_Pp_Set_Spindle();
    };
    spindle(1, 1000);
    spindle(1, 1000);  // the same start: nothing
    spindle(0, 0);     // a stop before another operation of the same tool: nothing
    // The skipped stop above left the spindle counted as running clockwise, so the next start is a
    // reversal and writes M5 before M4.
    tc.stop_before_reverse = 1;
    spindle(2, 1000);  // the stop first
    Pp.Shape_Num = 1;
    spindle(0, 0);     // the last operation: the stop
    EXPECT_EQ(Written(), (std::vector<std::string>{"MOTOR 1 1000 M3", "M5", "MOTOR 1 1000 M4", "M5"}));
}

TEST_F(OstravelEngineTest, TheGearCodeIsTheLastMatchingRowsCode)
{
    AddOp(5, AddTool(1));
    CToolChangePage& tc = r->Config->m_ToolChange;
    tc.AUTOMATIC_GEAR_BOX = 0;
    // Columns are lowest speed, highest speed and code. The first two rows overlap from 800 to
    // 1000, where the later row wins: 900 gives M42. Only the row after the empty one would match
    // 5000, so that speed gives no code.
    const char* rows[][3] = {{"0", "1000", "M41"}, {"800", "3000", "M42"}, {"", "", ""}, {"0", "9000", "M43"}};
    for (int i = 0; i < 4; ++i)
        for (int c = 0; c < 3; ++c)
            tc.m_Grid.SetItemText(i + 1, c, rows[i][c]);
    struct Case {
        double speed;
        const char* code;
    };
    // The row after the empty one is never read.
    const Case cases[] = {{500, "M41"}, {900, "M42"}, {2000, "M42"}, {5000, ""}};
    Pp.Shape_Num = 0;
    for (const Case& c : cases) {
        Pp.Spindle_Dir = 1;
        Pp.Spindle_Speed = c.speed;
        // The code is renewed at each call: 5000 leaves it empty although 2000 had just set M42.
        Ostravel_Pp_Set_Spindle();
        EXPECT_EQ(std::string(r->Vars.gear_code.GetString()), c.code) << c.speed;
    }
}

TEST_F(OstravelEngineTest, CoolantCommandsSharedByTypesAreWrittenOnce)
{
    CToolChangePage& tc = r->Config->m_ToolChange;
    tc.Coolant_Start[0] = "M8";
    tc.Coolant_Start[1] = "M8";
    tc.Coolant_Start[2] = "M7";
    tc.Coolant_Stop[0] = tc.Coolant_Stop[1] = tc.Coolant_Stop[2] = "M9";
    Pp.Shape_Num = 0;
    // Bit n of the mask selects coolant type n. Mask 3 takes types 0 and 1, whose equal commands
    // give a single M8, and stopping them gives a single M9. Mask 7 adds type 2 and with it M7.
    Ostravel_WriteCoolant(3, 0, 0, true);
    Ostravel_WriteCoolant(3, 0, 0, true);  // already on
    Ostravel_WriteCoolant(3, 0, 0, false);
    tc.Coolant_output = 1;
    Ostravel_WriteCoolant(7, 0, 0, true);
    EXPECT_EQ(Written(), (std::vector<std::string>{"M8", "M9", "M8", "M7"}));
}

TEST_F(OstravelEngineTest, TheSpindleStartOfATemplateTakesTheMillTurnTextsForMillingOnALathe)
{
    EngineTestOperation* op = AddOp(5, AddTool(1));
    // The start command is taken from the operation's path, so it needs a clockwise spindle record
    // there and the operation made current by Set_Usi.
    op->path->AddTail(new CTech_infos_type(TECH_SPINDLE_CW, 1000.0));
    Pp.Set_Usi(op);
    r->Config->m_ToolChange.start_cw = "M3";
    r->Config->m_MillTurn.SPINDLE_START_CW = "M13";
    r->OpClass = 5;
    Ostravel_WriteTemplateText("A $start_spindle");
    // Both conditions count: a machine of type 2 and a milling class. Class 9 on the same machine
    // goes back to M3.
    r->Machine.Machine_Type = 2;
    Ostravel_WriteTemplateText("B $start_spindle");
    r->OpClass = 9;  // turning: the tool-change texts
    Ostravel_WriteTemplateText("C $start_spindle");
    // Cleared before TearDown deletes the operation, so the host keeps no pointer to it.
    Pp.Set_Usi(nullptr);
    EXPECT_EQ(Written(), (std::vector<std::string>{"A M3", "B M13", "C M3"}));
}

TEST_F(OstravelEngineTest, OnALatheInPolarFormAPointBecomesRadiusAndAngle)
{
    r->Machine.Machine_Type = 2;
    r->OpClass = 5;
    r->MillTurn = true;
    CMillTurnPage& mt = r->Config->m_MillTurn;
    mt.Output_XC = 1;
    struct Case {
        int radius;  // Xvalues_type_radius
        char sign;
        double x, c;
    };
    // The point (0, 10) has radius 10 and angle 90. With the radius flag at 0, X is the diameter,
    // 20. The sign mode '-' turns C into -90.
    const Case cases[] = {{1, ' ', 10, 90}, {0, ' ', 20, 90}, {1, '-', 10, -90}};
    for (const Case& k : cases) {
        mt.Xvalues_type_radius = k.radius;
        r->Vars.h_c->Sign_Mode = k.sign;
        // The conversion overwrites X and sets Y to 0, so the point is entered again for each
        // case.
        r->Vars.var_x = 0;
        r->Vars.var_y = 10;
        Ostravel_LatheConversion();
        EXPECT_NEAR(r->Vars.var_x, k.x, 1e-9);
        EXPECT_EQ(r->Vars.var_y, 0);
        EXPECT_NEAR(r->Vars.var_c, k.c, 1e-9);
    }
}

} // namespace
