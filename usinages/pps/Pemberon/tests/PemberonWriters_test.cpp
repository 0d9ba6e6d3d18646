// The move writers on a run started in the process (Pp_Init over a configuration file, lines to a
// temporary file): the incremental forms MOVEREL, CCWREL and CWREL, which no entry point of a run
// selects, and the sense of an arc's keyword, a sweep of 0 included.
#include "OstravelTestUtil.h"

#include "Engine.h"
#include "PemberonEngine.h"
#include "PpProfile.h"

#include <cmath>

namespace {

class PemberonWritersTest : public OstravelTest {
protected:
    void SetUp() override
    {
        OstravelTest::SetUp();
        doc->m_Meca.max_feed_rate = 6000;
        CPpConfigDlg defaults(Pp_EngineProfile());
        defaults.m_General.ArcsLimitQuadrants = 0;
        ASSERT_TRUE(defaults.SaveTo(PathOf("imf.dpp").c_str()));
        Pp.Init();
        Pp.Shape_Num = 0;
        Pp.Options = (PathOf("imf.dpp") + " -m:3 ").c_str();
        ASSERT_EQ(Pemberon_Pp_Init(), 1);
        r = &Ostravel_Run();
        nc = tmpfile();
        r->Writer->Nc = nc;
        r->Rapid = false;
        r->Vars.var_f = 16666;
    }
    void TearDown() override
    {
        r->Writer->Nc = nullptr;
        fclose(nc);
        Ostravel_Unload();
        Pp.Init();
        OstravelTest::TearDown();
    }
    // The blocks written since the last call, without their numbers.
    std::vector<std::string> NewBlocks()
    {
        const std::vector<std::string> all = Lines(Ostravel_StreamContents(nc));
        std::vector<std::string> out;
        for (size_t i = seen; i < all.size(); ++i) {
            const std::string& l = all[i];
            const bool numbered = l.size() > 8 && l[0] == 'N' && l[7] == ' ';
            out.push_back(numbered ? l.substr(8) : l);
        }
        seen = all.size();
        return out;
    }
    static PP_Mivo_ELEMENT_INFOS ArcRecord(double sx, double sy, double ex, double ey, double cx, double cy,
                                           double radius, double sweep)
    {
        PP_Mivo_ELEMENT_INFOS a{};
        a.Type = PP_ELEM_ARC;
        a.Start_X = sx;
        a.Start_Y = sy;
        a.End_X = ex;
        a.End_Y = ey;
        a.Start_Z = a.End_Z = -2;
        a.Arc.Center_X = cx;
        a.Arc.Center_Y = cy;
        a.Arc.Center_Z = -2;
        a.Arc.Radius = radius;
        a.Arc.Sweep = sweep;
        a.Arc.Start_Angle = std::atan2(sy - cy, sx - cx);
        a.Arc.End_Angle = std::atan2(ey - cy, ex - cx);
        return a;
    }

    COstravelRun* r = nullptr;
    FILE* nc = nullptr;
    size_t seen = 0;
};

} // namespace

// Incremental straight moves: each word the difference of the end and the start, both rounded
// to the word's micrometres (10.0004 to 12.5006 is 2501, not the 2500 of the rounded difference);
// words of no motion are left out; Z alone; the feed block once before the first.
TEST_F(PemberonWritersTest, IncrementalStraightMovesAreMoverelDeltas)
{
    r->Vars.var_abs_incre = 91;
    struct Move {
        double from[3], to[3];
        const char* block;
    };
    const Move moves[] = {
        {{10, 0, -2}, {12.5, 0, -2}, "MOVEREL X2500"},
        {{10.0004, 0, -2}, {12.5006, 3, -2}, "MOVEREL X2501 Y3000"},
        {{12, 3, -2}, {12, 3, -5}, "MOVEREL Z-3000"},
        {{0, 0, 0}, {-1, -2, 3}, "MOVEREL X-1000 Y-2000 Z3000"},
    };
    std::vector<std::string> expected = {"VEL 16666"};
    for (const Move& m : moves) {
        Pemberon_WriteStraight(m.to[0], m.to[1], m.to[2], m.from[0], m.from[1], m.from[2]);
        expected.push_back(m.block);
    }
    EXPECT_EQ(NewBlocks(), expected);
    // Back in absolute mode the same writer gives the end point.
    r->Vars.var_abs_incre = 90;
    Pemberon_WriteStraight(12.5, 7, -2, 10, 0, -2);
    EXPECT_EQ(NewBlocks(), (std::vector<std::string>{"MOVEABS X12500 Y7000 Z-2000"}));
}

// The keyword's sense is the sign of the sweep with the radius's sign: a sweep of 0 is
// counter-clockwise even with a negative radius. Absolute arcs carry the end and the centre;
// incremental ones the end minus the start and the centre minus the start.
TEST_F(PemberonWritersTest, ArcKeywordsBySignedSweepAbsoluteAndIncremental)
{
    struct Case {
        const char* name;
        int mode;
        PP_Mivo_ELEMENT_INFOS arc;
        const char* block;
    };
    const double quarter = M_PI / 2;
    const Case cases[] = {
        {"quarter ccw", 90, ArcRecord(10, 0, 0, 10, 0, 0, 10, quarter), "CCWABS X0000 Y10000 I0000 J0000"},
        {"quarter cw", 90, ArcRecord(0, 10, 10, 0, 0, 0, -10, quarter), "CWABS X10000 Y0000 I0000 J0000"},
        {"zero sweep, radius +", 90, ArcRecord(10, 0, 10, 0, 0, 0, 10, 0), "CCWABS X10000 Y0000 I0000 J0000"},
        {"zero sweep, radius -", 90, ArcRecord(10, 0, 10, 0, 0, 0, -10, 0), "CCWABS X10000 Y0000 I0000 J0000"},
        {"quarter ccw incremental", 91, ArcRecord(10, 0, 0, 10, 0, 0, 10, quarter),
         "CCWREL X-10000 Y10000 I-10000 J0000"},
        {"quarter cw incremental", 91, ArcRecord(0, 10, 10, 0, 0, 0, -10, quarter),
         "CWREL X10000 Y-10000 I0000 J-10000"},
        {"off-centre cw incremental", 91, ArcRecord(15, 5, 5, 5, 10, 5, -5, M_PI),
         "CWREL X-10000 Y0000 I-5000 J0000"},
        {"zero sweep incremental, radius -", 91, ArcRecord(10, 0, 10, 0, 0, 0, -10, 0),
         "CCWREL X0000 Y0000 I-10000 J0000"},
    };
    NewBlocks();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Pemberon_ArcCounterClockwise(c.arc), std::string(c.block).find("CCW") == 0);
        r->Vars.var_abs_incre = c.mode;
        Pp.Set_Old_Value("var_z", -2);
        Pemberon_WriteArc(c.arc);
        std::vector<std::string> blocks = NewBlocks();
        if (!blocks.empty() && blocks.front().rfind("VEL ", 0) == 0)
            blocks.erase(blocks.begin());
        EXPECT_EQ(blocks, (std::vector<std::string>{c.block}));
    }
}
