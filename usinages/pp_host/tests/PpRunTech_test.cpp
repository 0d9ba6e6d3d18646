// The run's handling of technology records: the kind table, skipping, clamping, the
// current position.
#include "PpDocTestUtil.h"

namespace {

using PpRunTechTest = PpDocTest;

// The calls made for the record of the operation (between Pp_Get_Output_Units and the
// segment that follows it), the segment when it was called, and the end of the cycle.
std::vector<std::string> CallsAround(const std::vector<std::string>& names)
{
    std::vector<std::string> out;
    bool in = false;
    for (const std::string& n : names) {
        if (n == "Pp_End_Cycle")
            break;
        if (in)
            out.push_back(n);
        if (n == "Pp_Get_Output_Units")
            in = true;
    }
    return out;
}

TEST_F(PpRunTechTest, KindTable)
{
    struct Row {
        int kind;
        double value;
        const char* call;          // the entry point called for the record, none: ""
        bool whileSkipping;        // also called while skipping
        bool skipAfter;            // skipping after the record, from off
        bool skipAfterFromOn;      // skipping after the record, from on
        const char* answerEntry;   // an entry point answered 2 for this row
    };
    const Row rows[] = {
        {0, 250, "Pp_Set_Feed", false, false, true, nullptr},
        {1, 1, "", false, false, true, nullptr},
        {2, -7.9, "Pp_Begin_Sub", true, true, true, "Pp_Begin_Sub"},
        {2, 7.9, "Pp_Begin_Sub", true, false, true, nullptr},
        {3, 7.9, "Pp_End_Sub", true, false, false, nullptr},
        {4, 3.2, "Pp_Call_Sub", true, true, true, nullptr},
        {4, 3.2, "Pp_Call_Sub", true, false, false, "Pp_Call_Sub"},
        {5, 1, "", false, false, true, nullptr},
        {6, 1200, "Pp_Set_Spindle", false, false, true, nullptr},
        {7, 1200, "Pp_Set_Spindle", false, false, true, nullptr},
        {8, 1200, "Pp_Set_Spindle", false, false, true, nullptr},
        {9, 0.4, "Pp_Set_Cutcom", false, false, true, nullptr},
        {10, 0.4, "Pp_Set_Cutcom", false, false, true, nullptr},
        {11, 0.4, "Pp_Set_Cutcom", false, false, true, nullptr},
        {12, 1, "", false, false, true, nullptr},
        {13, 1, "Pp_Begin_Cycle", true, false, true, nullptr},
        {14, 1, "Pp_Tool_Change", false, false, true, nullptr},
        {15, 1, "Pp_Func", false, false, true, nullptr},
        {16, 1, "", false, false, true, nullptr},
        {17, 1, "", false, false, true, nullptr},
        {18, 1, "", false, false, true, nullptr},
        {19, 1, "Pp_Tech_Infos", true, false, true, nullptr},
        {20, 1, "Pp_Tech_Infos", true, false, true, nullptr},
        {21, 1, "Pp_Pause", false, false, true, nullptr},
        {22, 1, "", false, false, true, nullptr},
        {23, 1, "Pp_Comment", false, false, true, nullptr},
        {24, 1, "Pp_Stop", false, false, true, nullptr},
        {25, 1, "Pp_Set_Coolant", false, false, true, nullptr},
        {26, 1, "Pp_Rot_Tables", false, false, true, nullptr},
        {27, 1, "", false, false, true, nullptr},
        {28, 0, "", false, false, true, nullptr},
        {29, 1, "Pp_Tech_Infos", true, false, true, nullptr},
        {29, 1, "Pp_Tech_Infos", true, true, true, "Pp_Tech_Infos"},
        {30, 1, "Pp_Tech_Infos", true, false, true, nullptr},
        {30, 1, "Pp_Tech_Infos", true, false, false, "Pp_Tech_Infos"},
        {31, 1, "", false, false, true, nullptr},
        {32, 1, "", false, false, true, nullptr},
        {33, 1, "Pp_Tech_Infos", true, false, false, "Pp_Tech_Infos"},
        {34, 1, "Pp_Tech_Infos", true, true, true, "Pp_Tech_Infos"},
        {35, 1, "Pp_Tech_Infos", true, false, false, nullptr},
        {35, 1, "Pp_Tech_Infos", true, false, false, "Pp_Tech_Infos"},
        {36, 1, "Pp_SetTurretBrake", false, false, true, nullptr},
        {37, 0, "", false, false, true, nullptr},
        {-1, 1, "", false, false, true, nullptr},
        {38, 1, "", false, false, true, nullptr},
        {100, 1, "", false, false, true, nullptr},
    };
    AddFourTools();
    CReferentiel* defaultFrame = doc.GetDefaultRef();
    for (const Row& r : rows) {
        for (bool skipping : {false, true}) {
            SCOPED_TRACE("kind " + std::to_string(r.kind) + (skipping ? " while skipping" : "") +
                         (r.answerEntry ? std::string(" with ") + r.answerEntry + " answering 2" : ""));
            RecPp_Log()->Clear();
            ClearOps();
            PpTestOperation* op = AddOp(3);
            if (skipping) {
                Tech(op, TECH_SUB_BEGIN, 1);
                Answer("Pp_Begin_Sub", 2);
            }
            if (r.answerEntry)
                Answer(r.answerEntry, 2);
            if (r.kind == TECH_FRAME_CHANGE) {
                // A record of the operation's own frame, which the record owns.
                auto* frame = new CReferentiel;
                op->attributes.SetReferential(frame);
                op->path->AddTail(new CTech_infos_type(TECH_FRAME_CHANGE, frame));
            } else if (Tech_IsFrameKind(r.kind)) {
                op->path->AddTail(new CTech_infos_type(static_cast<signed char>(r.kind), defaultFrame));
            } else {
                Tech(op, r.kind, r.value);
            }
            Segment(op, CVector(0, 0, 0), CVector(1, 0, 0));
            Run();

            std::vector<std::string> got = CallsAround(Names());
            if (skipping) {
                ASSERT_FALSE(got.empty());
                EXPECT_EQ(got.front(), "Pp_Begin_Sub");
                got.erase(got.begin());
            }
            std::vector<std::string> expected;
            const bool called = r.call[0] && (!skipping || r.whileSkipping);
            if (called)
                expected.push_back(r.call);
            const bool skipAfter = skipping ? r.skipAfterFromOn : r.skipAfter;
            if (!skipAfter)
                expected.push_back("Pp_Segment");
            EXPECT_EQ(got, expected);

            // The members the record sets, also while skipping.
            const RecPpCall end = CallsOf("Pp_End_Cycle").at(0);
            switch (r.kind) {
            case 0:
                EXPECT_EQ(end.feed, 250);
                break;
            case 2:
            case 3:
            case 4:
                EXPECT_EQ(end.subNum, static_cast<int>(std::trunc(r.value)));
                break;
            case 6:
            case 7:
            case 8:
                EXPECT_EQ(end.spindleSpeed, 1200);
                EXPECT_EQ(end.spindleDir, r.kind - 6);
                break;
            case 9:
            case 10:
            case 11:
                EXPECT_EQ(end.cutcomSide, r.kind - 9);
                EXPECT_EQ(end.cutcomValue, 0.4);
                break;
            default:
                break;
            }
            // A record never reaches the geometry entry points.
            EXPECT_EQ(CallsOf("Pp_Segment").size(), skipAfter ? 0u : 1u);
            RecPp_Log()->results.clear();
        }
    }
}

TEST_F(PpRunTechTest, FrameChangeRecordOfAnotherFrameOffersIt)
{
    PpTestOperation* op = AddOp();
    auto* other = new CReferentiel;
    op->path->AddTail(new CTech_infos_type(TECH_FRAME_CHANGE, other));  // the record owns it
    Segment(op, CVector(0, 0, 0), CVector(1, 0, 0));
    CReferentiel* seen = nullptr;
    RecPp_Log()->hook = [&](const char* name) {
        if (std::string(name) == "Pp_Segment")
            seen = static_cast<CReferentiel*>(Pp.GlobCurRef);
    };
    Run();
    EXPECT_EQ(CallsAround(Names()), (std::vector<std::string>{"Pp_Change_Origin", "Pp_Segment"}));
    EXPECT_EQ(CallsOf("Pp_Change_Origin").size(), 2u);
    EXPECT_EQ(seen, other);
}

TEST_F(PpRunTechTest, SubprogramSkipsUntilItsEndWhileThePositionAndFeedGoOn)
{
    Answer("Pp_Begin_Sub", 2);
    PpTestOperation* op = AddOp();
    Tech(op, TECH_SUB_BEGIN, 5);
    Tech(op, TECH_FEED, 300);
    Segment(op, CVector(0, 0, 0), CVector(5, 1, 2));
    Tech(op, TECH_SPINDLE_CW, 1000);
    Move(op, 6, 7, 8);
    Tech(op, TECH_SUB_END, 5);
    Segment(op, CVector(6, 7, 8), CVector(9, 0, 0));
    Run();
    EXPECT_EQ(CallsAround(Names()), (std::vector<std::string>{"Pp_Begin_Sub", "Pp_End_Sub", "Pp_Segment"}));
    const RecPpCall end = CallsOf("Pp_End_Sub").at(0);
    EXPECT_EQ(end.feed, 300);
    EXPECT_EQ(end.spindleSpeed, 1000);
    EXPECT_EQ(end.subNum, 5);
    EXPECT_EQ(end.curX, 6);
    EXPECT_EQ(end.curY, 7);
    EXPECT_EQ(end.curZ, 8);
    EXPECT_EQ(end.elemNum, 5);
}

TEST_F(PpRunTechTest, SkippingCarriesOverIntoTheNextOperation)
{
    Answer("Pp_Begin_Sub", 2);
    Tech(AddOp(), TECH_SUB_BEGIN, 1);
    PpTestOperation* second = AddOp();
    Segment(second, CVector(0, 0, 0), CVector(1, 0, 0));
    Tech(second, TECH_SUB_END, 1);
    Segment(second, CVector(1, 0, 0), CVector(2, 0, 0));
    Run();
    // The operation frame is called as always; the first segment is skipped.
    EXPECT_EQ(CallsOf("Pp_Begin_Shape").size(), 2u);
    const std::vector<RecPpCall> segments = CallsOf("Pp_Segment");
    ASSERT_EQ(segments.size(), 1u);
    EXPECT_EQ(segments[0].shapeNum, 1);
    EXPECT_EQ(segments[0].elemNum, 2);
    EXPECT_EQ(segments[0].curX, 1);  // the skipped segment moved the position
}

TEST_F(PpRunTechTest, ElementsSeeThePreviousGeometryEnd)
{
    PpTestOperation* op = AddOp();
    SetProgramOrigin(CVector(0, 0, 0));
    Segment(op, CVector(0, 0, 0), CVector(1, 2, 3));
    // A zero-radius arc between two segments: no call, no position, still counted.
    op->path->AddTail(new CArc_type(CVector(1, 2, 3), CVector(1, 2, 3), 1, CVector(1, 2, 3)));
    Tech(op, TECH_FEED, 100);
    Move(op, 4, 5, 6);
    Segment(op, CVector(4, 5, 6), CVector(7, 8, 9));
    Run();
    EXPECT_TRUE(CallsOf("Pp_Arc").empty());
    const RecPpCall move = CallsOf("Pp_Goto").at(0);
    EXPECT_EQ(move.elemNum, 3);
    EXPECT_EQ(move.curX, 1);
    EXPECT_EQ(move.curY, 2);
    EXPECT_EQ(move.curZ, 3);
    const RecPpCall last = CallsOf("Pp_Segment").at(1);
    EXPECT_EQ(last.elemNum, 4);
    EXPECT_EQ(last.elemCount, 5);
    EXPECT_EQ(last.curX, 4);
    // The element's own end as the plug-in reads it.
    EXPECT_EQ(last.values[0], 7);
    EXPECT_EQ(CallsOf("Pp_End_Cycle").at(0).curZ, 9);
}

TEST_F(PpRunTechTest, FeedAndSpindleClampedByTheMachineLimits)
{
    struct Row {
        int kind;
        double value;
        int maxFeed, minFeed, maxSpindle, minSpindle;
        double expected;
    };
    const Row rows[] = {
        {TECH_FEED, 2500, 2000, 10, 0, 0, 2000},
        {TECH_FEED, 5, 2000, 10, 0, 0, 10},
        {TECH_FEED, 1500, 2000, 10, 0, 0, 1500},
        {TECH_FEED, 2500, 0, 0, 0, 0, 2500},   // 0: no limit
        {TECH_FEED, 0.0004, 2000, 10, 0, 0, 0.0004},  // a rapid feed is never clamped
        {TECH_FEED, -0.0004, 2000, 10, 0, 0, -0.0004},
        {TECH_SPINDLE_CW, 30000, 0, 0, 24000, 100, 24000},
        {TECH_SPINDLE_CCW, 50, 0, 0, 24000, 100, 100},
        {TECH_SPINDLE_CW, 30000, 0, 0, 0, 0, 30000},
        {TECH_SPINDLE_STOP, 0, 0, 0, 24000, 100, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::to_string(r.kind) + " " + std::to_string(r.value));
        RecPp_Log()->Clear();
        ClearOps();
        doc.m_Meca.max_feed_rate = r.maxFeed;
        doc.m_Meca.min_feed_rate = r.minFeed;
        doc.m_Meca.max_spindle = r.maxSpindle;
        doc.m_Meca.min_spindle = r.minSpindle;
        Tech(AddOp(), r.kind, r.value);
        Run();
        if (r.kind == TECH_FEED)
            EXPECT_EQ(CallsOf("Pp_Set_Feed").at(0).feed, r.expected);
        else
            EXPECT_EQ(CallsOf("Pp_Set_Spindle").at(0).spindleSpeed, r.expected);
    }
}

// A lathe tool's feed is per revolution: the machine's limits per minute hold at the spindle
// speed in force (not 0.3 raised to a minimum feed of 10 per minute); at a cutting speed (a
// negative spindle record) the revolutions vary and the feed goes out as it is.
TEST_F(PpRunTechTest, FeedPerRevolutionClampedAtTheSpindleSpeed)
{
    struct Row {
        double spindle, feed;
        int maxFeed, minFeed;
        double expected;
    };
    const Row rows[] = {
        {1000, 0.3, 2000, 10, 0.3},
        {20, 0.3, 2000, 10, 0.5},      // 6 per minute: raised to 10
        {10000, 0.3, 2000, 10, 0.2},   // 3000 per minute: down to 2000
        {-180, 0.3, 2000, 10, 0.3},    // a cutting speed of 180
        {0, 0.3, 2000, 10, 0.3},       // no spindle speed yet
    };
    const int tool = AddTool(TOOL_FAMILY_TURN, 0, 0.4, "lathe");
    Tool_DocumentList().GetTail()->cut_conditions.units = 1;
    for (const Row& r : rows) {
        SCOPED_TRACE(std::to_string(r.spindle) + " " + std::to_string(r.feed));
        RecPp_Log()->Clear();
        ClearOps();
        doc.m_Meca.max_feed_rate = r.maxFeed;
        doc.m_Meca.min_feed_rate = r.minFeed;
        doc.m_Meca.max_spindle = 0;
        doc.m_Meca.min_spindle = 0;
        PpTestOperation* op = AddOp(tool);
        if (r.spindle != 0)
            Tech(op, TECH_SPINDLE_CW, r.spindle);
        Tech(op, TECH_FEED, r.feed);
        Run();
        EXPECT_NEAR(CallsOf("Pp_Set_Feed").at(0).feed, r.expected, 1e-9);
    }
    // The same feed of a milling tool (per minute) is clamped as it stands.
    RecPp_Log()->Clear();
    ClearOps();
    PpTestOperation* op = AddOp(AddTool(TOOL_FAMILY_MILL, 0, 6));
    Tech(op, TECH_SPINDLE_CW, 1000);
    Tech(op, TECH_FEED, 0.3);
    Run();
    EXPECT_EQ(CallsOf("Pp_Set_Feed").at(0).feed, 10);
}

} // namespace

namespace {

// A milling operation of a corrector: 1 the tool centre path, 2 the part path.
class CorrectorOperation : public PpTestOperation {
public:
    using PpTestOperation::PpTestOperation;
    int GetTreeInfo(PP_Mivo_SHAPE_INFOS* r) override
    {
        PpTestOperation::GetTreeInfo(r);
        r->Mill.Corrector_On = corrector;
        return 0;
    }
    int corrector = 0;
};

// The tool centre path is already offset by the radius: its compensation records do not reach
// the plug-in (the controller would take the radius twice); the part path's do, as do a hole
// operation's (thread milling) whatever its record holds there.
TEST_F(PpRunTechTest, CompensationOfTheToolCentrePathIsNotHandedOn)
{
    for (int kind : {5, 3}) {
        for (int corrector : {0, 1, 2}) {
            doc.m_Usinages.RemoveAll();
            doc.m_SortedUsinages.RemoveAll();
            auto* op = new CorrectorOperation(kind, -1);
            op->corrector = corrector;
            doc.m_Usinages.AddTail(op);
            doc.m_SortedUsinages.AddTail(op);
            Tech(op, TECH_CUTCOM_LEFT, 1);
            Segment(op, CVector(0, 0, 0), CVector(5, 0, 0));
            Tech(op, TECH_CUTCOM_RIGHT, 1);
            Segment(op, CVector(5, 0, 0), CVector(5, 5, 0));
            Tech(op, TECH_CUTCOM_OFF, 0);
            RecPp_Log()->Clear();
            Run();
            const size_t handed = CallsOf("Pp_Set_Cutcom").size();
            EXPECT_EQ(handed, kind == 5 && corrector == 1 ? 0u : 3u) << kind << " " << corrector;
            EXPECT_EQ(CallsOf("Pp_Segment").size(), 2u);
            delete op;
        }
    }
    doc.m_Usinages.RemoveAll();
    doc.m_SortedUsinages.RemoveAll();
}

}  // namespace

namespace {

class PpRunCallTest : public PpDocTest {
protected:
    // A ring of four segments at height z from (dx, 0), counter-clockwise or the other way round.
    void Ring(PpTestOperation* op, double z, bool reversed, double dx = 0)
    {
        const CVector p[4] = {CVector(dx, 0, z), CVector(dx + 10, 0, z), CVector(dx + 10, 5, z), CVector(dx, 5, z)};
        for (int i = 0; i < 4; ++i) {
            const int a = reversed ? (4 - i) % 4 : i, b = reversed ? (7 - i) % 4 : (i + 1) % 4;
            Segment(op, p[a], p[b]);
        }
    }
};

// A subprogram call stands for its body at the call's place: when the call's own elements are
// the body moved (another level), the plug-in is asked for the call and the elements are skipped;
// when they run another way (the second level cut the other way round), the call and its end go
// unasked and the elements are handed on, so that the program cuts the host's path.
TEST_F(PpRunCallTest, ACallWhoseElementsAreNotItsBodyHandsOnTheElements)
{
    struct Case {
        bool reversed;
        double dx;
        bool called;
    };
    for (const Case& k : std::vector<Case>{{false, 0, true}, {false, 7, true}, {true, 0, false}}) {
        SCOPED_TRACE(std::to_string(k.reversed) + " " + std::to_string(k.dx));
        RecPp_Log()->Clear();
        ClearOps();
        PpTestOperation* op = AddOp();
        Tech(op, TECH_FEED, 300);
        Tech(op, TECH_SUB_BEGIN, 1);
        Ring(op, -1, false);
        Tech(op, TECH_SUB_END, 1);
        Tech(op, TECH_SUB_CALL, 1);
        Ring(op, -2, k.reversed, k.dx);
        Tech(op, TECH_SUB_END, 1);
        Segment(op, CVector(k.dx, 0, -2), CVector(k.dx, 0, 5));
        Run();
        const std::vector<std::string> names = CallsAround(Names());
        const std::vector<std::string> segments(4, "Pp_Segment");
        std::vector<std::string> expected = {"Pp_Set_Feed", "Pp_Begin_Sub"};
        expected.insert(expected.end(), segments.begin(), segments.end());
        expected.push_back("Pp_End_Sub");
        if (k.called) {
            expected.push_back("Pp_Call_Sub");
            expected.push_back("Pp_End_Sub");
        } else {
            expected.insert(expected.end(), segments.begin(), segments.end());
        }
        expected.push_back("Pp_Segment");
        EXPECT_EQ(names, expected);
    }
}

} // namespace
