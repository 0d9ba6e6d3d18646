// Paths that once came out as another path: a rapid after moves that wrote nothing, an approach
// that moves in X and Y too, an arc of a vertical plane whose ends and centre lie at one
// height, a whole circle, a rotary table; and a run that cannot go on leaves no file.
#include "TaumbrelRunTest.h"

#include "geometry/Tech_infos_type.h"

#include <cmath>

namespace {

class TaumbrelPathTest : public TaumbrelRunTest {
protected:
    PpsTestOperation* Op(int tool) { return MillingOp(tool, 0, 0, -2); }
    static int Find(const std::vector<std::string>& lines, const std::string& text)
    {
        for (size_t i = 0; i < lines.size(); ++i)
            if (lines[i].find(text) != std::string::npos)
                return static_cast<int>(i);
        return -1;
    }
};

// The rapid word is modal: a move that wrote nothing did not write it, so the next rapid must.
TEST_F(TaumbrelPathTest, ARapidAfterMovesThatWroteNothingCarriesTheRapidWord)
{
    PpsTestOperation* op = Op(Mill());
    Segment(op, CVector(0, 0, -2), CVector(20, 0, -2));
    Tech(op, TECH_FEED, 250);
    Segment(op, CVector(20, 0, -2), CVector(20, 0, 2));
    Tech(op, TECH_FEED, 0);
    MoveKind(op, 2, 20, 0, 1);  // below the last Z: nothing written
    Segment(op, CVector(20, 0, 2), CVector(110, 30, 2));
    Tech(op, TECH_FEED, 500);
    Segment(op, CVector(110, 30, 2), CVector(110, 30, -2));
    Finish(op, 110, 30, -2);
    const std::vector<std::string> body = Unnumbered(RunLines());
    const int up = IndexOf(body, "L Z2. F250");
    ASSERT_GE(up, 0) << ::testing::PrintToString(body);
    EXPECT_EQ(body[up + 1], "L X110. Y30. F22222") << ::testing::PrintToString(body);
    EXPECT_EQ(body[up + 2], "L Z-2. F500");
}

// An approach move (kind 3) that also changes X and Y: the X-Y move first when it descends,
// after the Z move when it rises; the Z alone when X and Y stay.
TEST_F(TaumbrelPathTest, AnApproachThatMovesInXAndYWritesThemInTheSafeOrder)
{
    for (const double fromZ : {50.0, -5.0}) {
        ClearOps();
        const int mill = Mill();
        PpsTestOperation* op = AddPpsOp(mill, 5);
        Tech(op, TECH_TOOL_CHANGE);
        Tech(op, TECH_SPINDLE_CW, 3000);
        Tech(op, TECH_FEED, 0);
        MoveKind(op, 4, 0, 0, fromZ);
        MoveKind(op, 3, 30, 40, 5);
        Tech(op, TECH_FEED, 300);
        Segment(op, CVector(30, 40, 5), CVector(30, 40, -2));
        Finish(op, 30, 40, -2);
        const std::vector<std::string> body = Unnumbered(RunLines());
        const int xy = Find(body, "X30. Y40.");
        const int z = Find(body, "Z5.");
        ASSERT_GE(xy, 0) << ::testing::PrintToString(body);
        ASSERT_GE(z, 0) << ::testing::PrintToString(body);
        EXPECT_EQ(body[xy].find(" Z"), std::string::npos) << body[xy];
        if (fromZ > 5)
            EXPECT_EQ(xy + 1, z) << ::testing::PrintToString(body);
        else
            EXPECT_EQ(z + 1, xy) << ::testing::PrintToString(body);
        EXPECT_EQ(Find(body, "Z-2."), std::max(xy, z) + 1);
    }
}

// CC and C are of the X-Y plane: a half circle of the X-Z plane whose ends and centre share a
// height is points of that half circle; a whole circle of the X-Y plane is two halves.
TEST_F(TaumbrelPathTest, AVerticalHalfCircleIsItsPointsAndAWholeCircleTwoHalves)
{
    PpsTestOperation* op = Op(Mill());
    op->path->AddTail(new CArc_type(CVector(0, 0, -2), CVector(10, 0, 8), CVector(20, 0, -2)));
    Arc(op, CVector(20, 0, -2), CVector(20, 0, -2), 1, CVector(30, 0, -2));
    Finish(op, 20, 0, -2);
    const std::vector<std::string> body = Unnumbered(RunLines());
    // The X-Z half circle: points whose Z rises to 8 and whose Y stays 0, no circle block for it.
    EXPECT_TRUE(Has(body, "L X10. Z8.")) << ::testing::PrintToString(body);
    EXPECT_TRUE(Has(body, "L X20. Z-2.")) << ::testing::PrintToString(body);
    EXPECT_EQ(CountContaining(body, "CC X10."), 0) << ::testing::PrintToString(body);
    // The whole circle about (30, 0): two half circles through (40, 0) and back to (20, 0).
    const int centre = IndexOf(body, "CC X30. Y0.");
    ASSERT_GE(centre, 0) << ::testing::PrintToString(body);
    EXPECT_EQ(body[centre + 1], "C X40. Y0. DR+");
    EXPECT_EQ(body[centre + 2], "CC X30. Y0.");
    EXPECT_EQ(body[centre + 3], "C X20. Y0. DR+");
}

// A rotary-table record turns the machine's rotary axes at rapid and the program goes on; a
// machine without a rotary axis cannot: the run says why and leaves no file.
TEST_F(TaumbrelPathTest, ARotaryTableTurnsTheAxesOrStopsSayingWhyWithoutAFile)
{
    doc.m_Axes.m_name[0] = "A";
    doc.m_Axes.m_name[1] = "c";
    doc.m_Axes.axe[0] = 1;
    doc.m_Axes.axe[1] = 1;
    PpsTestOperation* first = Op(Mill());
    Segment(first, CVector(0, 0, -2), CVector(20, 0, -2));
    Finish(first, 20, 0, -2);
    PpsTestOperation* turned = Op(Mill());
    turned->path->AddTail(new CTech_infos_type(TECH_ROT_TABLES, 0, 90 * M_PI / 180, 30 * M_PI / 180, 0));
    Segment(turned, CVector(0, 0, -2), CVector(20, 0, -2));
    Finish(turned, 20, 0, -2);
    const std::vector<std::string> body = Unnumbered(RunLines());
    EXPECT_TRUE(Messages().empty()) << Messages().front();
    const int rot = IndexOf(body, "L A90. C30. F22222");
    ASSERT_GE(rot, 0) << ::testing::PrintToString(body);
    // The cut after it writes its feed again.
    EXPECT_EQ(body[rot + 1], "L X20. F500");
    WaitForLog(telvoLog);

    doc.m_Axes.axe[0] = 0;
    doc.m_Axes.axe[1] = 0;
    RunLines();
    ASSERT_FALSE(Messages().empty());
    EXPECT_NE(Messages().back().find("axe rotatif"), std::string::npos) << Messages().back();
    EXPECT_FALSE(std::filesystem::exists(NcPath()));
    usleep(200000);
    EXPECT_FALSE(std::filesystem::exists(telvoLog));
}

} // namespace
