// Hole operations through the host's run and the real plug-in: a 102 block per hole from the
// drilling cycle's text and its recall text, the passes of a phase in the cycle's variables, and
// the host's own moves as contour elements when the machine cycle does not apply.
#include "PanelReader.h"
#include "PpsPluginRunTest.h"

#include "GrisoldeConfig.h"
#include "PpConfigDlg.h"

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

class GrisoldeDrillingTest : public PpsProgram<PpsPluginRunTest> {
protected:
    void SetUp() override
    {
        SetUpPlugin("grisolde_drilling", "Grisolde.dll");
        dpp = data + "/d.dpp";
        config = std::make_unique<CPpConfigDlg>(Grisolde_Profile());
        // A panel machine's coolant: none (the defaults' M8 and M9 are no panel lines).
        for (int t = 0; t < PP_COOLANT_TYPES; ++t)
            config->m_ToolChange.Coolant_Start[t] = config->m_ToolChange.Coolant_Stop[t] = "";
        drill = AddCutter(0, 0, 5, 2, 2000, "foret D5");
    }
    std::vector<std::string> RunLines()
    {
        EXPECT_TRUE(config->SaveTo(dpp.c_str()));
        doc.m_Meca.pp_options = (dpp + " -m:3 ").c_str();
        const std::string nc = data + "/NC_Programs/part1.MPR";
        std::error_code ec;
        std::filesystem::remove(nc, ec);
        RunTo(nc);
        return CrLfLines(Read(nc));
    }
    static HoleCycleSpec ThreeHoles()
    {
        HoleCycleSpec s;
        s.text = "Trous";
        s.holes = {{10, 20, 0}, {30, 20, 0}, {50, 25, -2}};
        s.depth = 8;
        return s;
    }
    std::unique_ptr<CPpConfigDlg> config;
    std::string dpp;
};

// The default cycle 0: one 102 block per hole, the first from the cycle text and the others from
// its recall text, at the hole's position with the depth below the hole and the tool's pocket.
TEST_F(GrisoldeDrillingTest, ADrillingBlockPerHole)
{
    BuildCycleOp(ThreeHoles());
    const std::vector<std::string> lines = RunLines();
    ASSERT_FALSE(lines.empty()) << (Messages().empty() ? "" : Messages().front());
    const PanelProgram p = panel::Read(lines);
    ASSERT_TRUE(p.error.empty()) << p.error;
    std::vector<const PanelBlock*> holes;
    for (const PanelBlock& b : p.blocks)
        if (b.number == 102)
            holes.push_back(&b);
    ASSERT_EQ(holes.size(), 3u);
    const char* xa[3] = {"10", "30", "50"};
    const char* ya[3] = {"20", "20", "25"};
    const char* ti[3] = {"-8", "-8", "-10"};
    for (size_t k = 0; k < 3; ++k) {
        SCOPED_TRACE("hole " + std::to_string(k + 1));
        EXPECT_EQ(holes[k]->Value("XA"), xa[k]);
        EXPECT_EQ(holes[k]->Value("YA"), ya[k]);
        EXPECT_EQ(holes[k]->Value("TI"), ti[k]);
        EXPECT_EQ(holes[k]->Value("TNO"), "2");
        EXPECT_EQ(holes[k]->Value("BM"), "SS");
        EXPECT_EQ(holes[k]->Value("F_"), "100");
    }
    // A hole operation writes no contour element and no block 105.
    EXPECT_TRUE(p.contours.count(1) == 0 || p.contours.at(1).empty());
    for (const PanelBlock& b : p.blocks)
        EXPECT_NE(b.number, 105);
}

// The passes of the phase reach the cycle text: $stepnb and $stepinc for a pass depth (12 by 5:
// three of 5; 5 by 5: one) and for a pass count (four of 3).
TEST_F(GrisoldeDrillingTest, PassesInTheCycleVariables)
{
    const struct {
        double depth;
        const char* passes;
        int passType;
        const char* written;
    } cases[] = {{12, "5", 1, "KM=\"N3 I5\""}, {5, "5", 1, "KM=\"N1 I5\""}, {12, "4", 0, "KM=\"N4 I3\""}};
    for (int k = 0; k < 3; ++k)
        config->m_DrillCycles.m_Cycles[k].Template = "KM=\"['N'2$stepnb] ['I'4.3$stepinc]\"";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.written);
        ClearOps();
        HoleCycleSpec s = ThreeHoles();
        s.holes.resize(1);
        s.depth = c.depth;
        s.passes = c.passes;
        s.passType = c.passType;
        BuildCycleOp(s);
        const std::vector<std::string> lines = RunLines();
        ASSERT_FALSE(lines.empty()) << (Messages().empty() ? "" : Messages().front());
        std::string kms;
        for (const std::string& l : lines)
            if (l.rfind("KM=\"", 0) == 0 && l != "KM=\"Time\"" && l.find("Trous") == std::string::npos)
                kms += l + "|";
        EXPECT_NE(kms.find(std::string(c.written) + "|"), std::string::npos) << kms;
    }
}

// Where the machine cycle does not apply (the cycle's "Utilise sous-programme", two phases) the
// host's own moves are written: contour elements down to each hole's depth, no 102 block.
TEST_F(GrisoldeDrillingTest, WithoutTheMachineCycleTheHostsMoves)
{
    const struct {
        const char* name;
        int mode, phases;
    } cases[] = {{"Utilise sous-programme", 1, 1}, {"two phases", 0, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ClearOps();
        config->m_DrillCycles.m_Cycles[0].Mode = c.mode;
        HoleCycleSpec s = ThreeHoles();
        s.phases = c.phases;
        s.depth = 4;
        BuildCycleOp(s);
        const std::vector<std::string> lines = RunLines();
        ASSERT_FALSE(lines.empty()) << (Messages().empty() ? "" : Messages().front());
        const PanelProgram p = panel::Read(lines);
        ASSERT_TRUE(p.error.empty()) << p.error;
        for (const PanelBlock& b : p.blocks)
            EXPECT_NE(b.number, 102);
        ASSERT_EQ(p.contours.count(1), 1u);
        const std::vector<PanelElement>& e = p.contours.at(1);
        for (const HolePoint& h : s.holes) {
            bool reached = false;
            for (const PanelElement& x : e)
                reached = reached || (std::fabs(x.x - h.x) < 0.001 && std::fabs(x.y - h.y) < 0.001 &&
                                      std::fabs(x.z - (h.z - 4.0 * c.phases)) < 0.001);
            EXPECT_TRUE(reached) << h.x << " " << h.y;
        }
    }
}

// A cycle without recall text: the first hole is the cycle text, the following ones the axis
// words of the face that changed (the host's position after a hole is that hole's).
TEST_F(GrisoldeDrillingTest, WithoutRecallTextTheFollowingHolesAreAxisWords)
{
    config->m_DrillCycles.m_Cycles[0].Recall.Empty();
    config->m_DrillCycles.m_Cycles[0].RecallFlag = 0;
    HoleCycleSpec s = ThreeHoles();
    s.holes[2].z = 0;
    BuildCycleOp(s);
    const std::vector<std::string> lines = RunLines();
    ASSERT_FALSE(lines.empty()) << (Messages().empty() ? "" : Messages().front());
    EXPECT_EQ(CountContaining(lines, "<102 "), 1);
    const int first = IndexOf(lines, "XA=\"10\"");
    ASSERT_GT(first, 0);
    const int second = IndexOf(lines, "X=30.000", static_cast<size_t>(first));
    ASSERT_EQ(second, first + 13);
    EXPECT_EQ(lines[static_cast<size_t>(second) + 1], "X=50.000 Y=25.000");
}
