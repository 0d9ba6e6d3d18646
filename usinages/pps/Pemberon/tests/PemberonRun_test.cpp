// The plug-in through the host's run: its entry points, the shop document post-processed into
// the expected IMF program and read back by an IMF reader against the host's elements, the
// imposed values against configuration files that set others, feeds, moves, arcs, operations,
// subprograms and the failures.
#include "ImfReader.h"
#include "PpsPluginRunTest.h"
#include "PpsShopDocument.h"

#include "PpConfigDlg.h"
#include "PpProfile.h"

#include <cmath>
#include <fstream>

extern "C" RecPpLog* RecPp_Log()
{
    static RecPpLog log;
    return &log;
}

namespace {

std::string FixturePath(const char* name)
{
    return std::string(MIVO_PEMBERON_FIXTURES) + "/" + name;
}

} // namespace

class PemberonRunTest : public PpsPluginRunTest {
protected:
    void SetUp() override
    {
        SetUpPlugin("pemberon_run", "Pemberon.dll");
        doc.m_Meca.max_feed_rate = 6000;
        dpp = data + "/p.dpp";
        UseConfig([](CPpConfigDlg&) {});
    }
    // The dialect's own program start and end, which a configuration file of the engine's
    // defaults replaces.
    static void ImfTexts(CPpConfigDlg& c)
    {
        c.m_General.Start_Prog = "#IMF_PBL_V1.0\r\n#FASTVEL 100000";
        c.m_General.End_Prog = "#SPINDLE OFF\r\n#WPCLEAR\r\n#PROGEND";
        c.m_General.End_File.Empty();
    }
    // A configuration file made from the engine's defaults, changed by 'edit'.
    template <class F>
    void UseConfig(F edit)
    {
        CPpConfigDlg c(Pp_EngineProfile());
        ImfTexts(c);
        edit(c);
        ASSERT_TRUE(c.SaveTo(dpp.c_str()));
        doc.m_Meca.pp_options = (dpp + " -m:3 ").c_str();
    }
    std::string NcPath() const { return data + "/NC_Programs/part1.nc"; }
    std::string RunNc()
    {
        std::error_code ec;
        std::filesystem::remove(NcPath(), ec);
        RunTo(NcPath());
        return Read(NcPath());
    }
    std::vector<std::string> RunLines() { return CrLfLines(RunNc()); }
    void OpenShop() { ASSERT_TRUE(shopdoc::OpenShopDocument(doc, data + "/part1.usi")); }
    void ExpectProgram(const std::string& nc, const char* name)
    {
        if (const char* out = getenv("PEMBERON_WRITE_EXPECTED"))
            std::ofstream(std::string(out) + "/" + name, std::ios::binary) << nc;
        EXPECT_EQ(nc, Read(FixturePath(name))) << name;
    }
    // The blocks of the program without their numbers.
    static std::vector<std::string> Blocks(const std::vector<std::string>& lines)
    {
        std::vector<std::string> out;
        for (const std::string& l : lines)
            out.push_back(l.size() > 8 && l[0] == 'N' ? l.substr(8) : l);
        return out;
    }
    std::string dpp;
};

TEST_F(PemberonRunTest, ExportsTheEntryPointsAndLoadsAgain)
{
    ExpectEntryPoints(MIVO_PEMBERON_PLUGIN, {{"Pp_Version", "Pp_End_Tool"}});
}


// The host's motion for the document (recorded by RecPp.so): every element that moves the tool,
// in order, with its feed.
struct HostMotion {
    char kind;  // 'G' a move, 'L' a segment, 'A' an arc, 'S' a spline
    int moveKind;
    double x, y, z, cx, cy, radius, feed;
};

static std::vector<HostMotion> HostMotions(const std::vector<RecPpCall>& calls)
{
    std::vector<HostMotion> out;
    for (const RecPpCall& c : calls) {
        if (c.name == "Pp_Goto")
            out.push_back({'G', c.moveKind, c.values[0], c.values[1], c.values[2], 0, 0, 0, c.moveFeed});
        else if (c.name == "Pp_Segment")
            out.push_back({'L', 0, c.values[0], c.values[1], c.values[2], 0, 0, 0, c.feed});
        else if (c.name == "Pp_Arc")
            out.push_back({'A', 0, c.values[0], c.values[1], c.values[2], c.centre[0], c.centre[1], c.radius, c.feed});
        else if (c.name == "Pp_Spline")
            out.push_back({'S', 0, c.values[0], c.values[1], c.values[2], c.centre[0], c.centre[1], 0, c.feed});
    }
    return out;
}

// Compares the program's moves with the host's elements: each element is one move, or a run
// of arcs about its centre, or a chain of points on its circle (arcs) or ending at its end
// (splines); moves of kinds 1, 5 and 7 write nothing and a kind-2 rise below the last Z is left
// out; rapids where the host's feed is 0, cutting moves at its feed. Empty when they agree.
static std::string CompareMotion(const ImfProgram& p, const std::vector<HostMotion>& host, double tolerance)
{
    const double um = 0.001 + 1e-9;
    const double feedUnit = 60.0 / 1000.0 + 1e-6;  // one micrometre per second
    size_t m = 0;
    double lastZ = 1e9;
    for (size_t k = 0; k < host.size(); ++k) {
        const HostMotion& h = host[k];
        const std::string where = "host element " + std::to_string(k + 1) + " (" + h.kind + std::to_string(h.moveKind) +
                                  " " + std::to_string(h.x) + " " + std::to_string(h.y) + " " + std::to_string(h.z) + ")";
        if (h.kind == 'G' && (h.moveKind == 1 || h.moveKind == 5 || h.moveKind == 7))
            continue;
        if (h.kind == 'G' && h.moveKind == 2 && !(h.z > lastZ))
            continue;
        // Kind 17 writes X and Y, kinds 2 and 4 Z, kind 8 X: the other axes stay where they were.
        const bool g = h.kind == 'G';
        const bool cx = !g || (h.moveKind != 2 && h.moveKind != 4);
        const bool cy = cx && !(g && h.moveKind == 8);
        const bool cz = !g || (h.moveKind != 17 && h.moveKind != 8);
        auto at = [&](const ImfMove& v) {
            return (!cx || std::fabs(v.x - h.x) < um) && (!cy || std::fabs(v.y - h.y) < um) &&
                   (!cz || std::fabs(v.z - h.z) < um);
        };
        // A move to where the tool already is writes nothing (or its block again).
        if (m > 0 && at(p.moves[m - 1]) && (h.kind == 'L' || h.kind == 'G') && !(m < p.moves.size() && at(p.moves[m])))
            continue;
        if (m >= p.moves.size())
            return where + ": missing in the program";
        const size_t first = m;
        if (h.kind == 'G' || h.kind == 'L') {
            if (!at(p.moves[m]))
                return where + ": end differs (line " + std::to_string(p.moves[m].line + 1) + ")";
            ++m;
        } else {
            while (m < p.moves.size() && !at(p.moves[m]))
                ++m;
            if (m == p.moves.size())
                return where + ": curve end not found";
            ++m;
            for (size_t i = first; i < m; ++i) {
                const ImfMove& v = p.moves[i];
                if (h.kind == 'A' && (v.kind == ImfMove::ArcCw || v.kind == ImfMove::ArcCcw)) {
                    if (std::fabs(v.i - h.cx) > um || std::fabs(v.j - h.cy) > um)
                        return where + ": arc centre differs";
                    if ((v.kind == ImfMove::ArcCcw) != (h.radius >= 0))
                        return where + ": arc sense differs";
                } else if (h.kind == 'A') {
                    if (std::fabs(std::hypot(v.x - h.cx, v.y - h.cy) - std::fabs(h.radius)) > tolerance + um)
                        return where + ": chain point off the arc";
                } else if (v.kind != ImfMove::Line) {
                    return where + ": spline not written as points";
                }
            }
        }
        for (size_t i = first; i < m; ++i) {
            const ImfMove& v = p.moves[i];
            const bool rapid = std::fabs(h.feed) < 0.0005;
            if (rapid != (v.kind == ImfMove::Rapid))
                return where + ": rapid and cutting move mixed (line " + std::to_string(v.line + 1) + ")";
            if (!rapid && std::fabs(v.feed - h.feed) > feedUnit)
                return where + ": feed " + std::to_string(v.feed) + " for " + std::to_string(h.feed);
        }
        lastZ = p.moves[m - 1].z;
    }
    if (m != p.moves.size())
        return "move added at line " + std::to_string(p.moves[m].line + 1);
    return std::string();
}

TEST_F(PemberonRunTest, TheShopDocumentGivesTheExpectedImfProgramReadBackAgainstTheHost)
{
    OpenShop();
    const std::string nc = RunNc();
    ASSERT_FALSE(nc.empty()) << (Messages().empty() ? "" : Messages().front());
    EXPECT_TRUE(Messages().empty()) << Messages().front();
    ExpectProgram(nc, "shop.nc");
    const std::vector<std::string> lines = CrLfLines(nc);
    ASSERT_GE(lines.size(), 5u);
    // Numbered from the configuration's first number.
    EXPECT_EQ(lines[0], "N000010 IMF_PBL_V1.0");
    EXPECT_EQ(lines[1], "N000011 FASTVEL 100000");
    EXPECT_EQ(Blocks(lines).back(), "PROGEND");
    // Handed to Telvo with the full path and the machine token.
    WaitForLog(telvoLog);
    EXPECT_EQ(Read(telvoLog), NcPath() + "\n-m:3\n");

    const double start[3] = {doc.m_Meca.start_X, doc.m_Meca.start_Y, doc.m_Meca.start_Z};
    const ImfProgram p = imf::Read(lines, start);
    ASSERT_TRUE(p.error.empty()) << p.error;
    EXPECT_NEAR(p.fastvel, 6000, 0.06);
    EXPECT_FALSE(p.tools.empty());
    EXPECT_FALSE(p.spindle.empty());
    EXPECT_EQ(p.spindle.back(), "OFF");
    const std::vector<HostMotion> host = HostMotions(RecordedCalls());
    const std::string diff = CompareMotion(p, host, 0.01);
    if (getenv("PEMBERON_DUMP_HOST"))
        for (size_t k = 0; k < host.size(); ++k)
            std::cout << k + 1 << " " << host[k].kind << host[k].moveKind << " " << host[k].x << " " << host[k].y << " "
                      << host[k].z << " f" << host[k].feed << "\n";
    EXPECT_TRUE(diff.empty()) << diff;

    // A wrong number or a dropped line in a copy of the file is found.
    std::vector<std::string> dropped = lines;
    dropped.erase(dropped.begin() + static_cast<long>(dropped.size() / 2));
    EXPECT_FALSE(imf::Read(dropped, start).error.empty() && CompareMotion(imf::Read(dropped, start), host, 0.01).empty());
    for (size_t i = 0; i < lines.size(); ++i) {
        const size_t at = lines[i].find_first_of("0123456789", 8);
        if (lines[i].find("ABS X") == std::string::npos || at == std::string::npos)
            continue;
        std::vector<std::string> wrong = lines;
        wrong[i][at] = wrong[i][at] == '9' ? '1' : static_cast<char>(wrong[i][at] + 1);
        const ImfProgram w = imf::Read(wrong, start);
        EXPECT_FALSE(w.error.empty() && CompareMotion(w, host, 0.01).empty()) << wrong[i];
        break;
    }

    // The same document run twice in one process: the same bytes, no work file left.
    EXPECT_EQ(RunNc(), nc);
    EXPECT_TRUE(TempFiles().empty());
}

// A configuration that sets what the dialect imposes to something else gives the same program.
TEST_F(PemberonRunTest, TheImposedValuesWinOverTheConfigurationFile)
{
    OpenShop();
    const std::string plain = RunNc();
    ASSERT_FALSE(plain.empty());
    UseConfig([](CPpConfigDlg& c) {
        c.m_General.Numerotation = 0;
        c.m_General.Inc_Num = 10;
        c.m_General.Char_End_Block = ";";
        c.m_General.Arc_Z_Allowed = 1;
        c.m_General.Arc_Format = 0;
        c.m_WordFormats.Format[CWordFormatsPage::IndexOf('X')] = "4.3";
        c.m_WordFormats.Word[CWordFormatsPage::IndexOf('S')] = "S";
        c.m_Subprogram.Sp_Management_Type = 0;
        c.m_Subprogram.Start_SP = "O[''4$num_sp]";
        c.m_Subprogram.Call_SP = "M98 P[''4$num_sp]";
        for (int i = 0; i < 20; ++i) {
            c.m_DrillCycles.m_Cycles[i].Template = "G81 [var_z] CYCLE";
            c.m_DrillCycles.m_Cycles[i].Mode = 0;
        }
        c.m_ToolChange.ToolChangeBlocks = "T[''2$tool_num] M6";
        c.m_ToolChange.start_cw = "M3";
        c.m_Misc.Comments_Shape_name = 1;
        c.m_Misc.Comments_Tool = 1;
        c.m_Misc.Comments_Other = 1;
        c.m_Misc.Comments_Start = "(";
        c.m_Misc.Comments_End = ")";
    });
    const std::string forced = RunNc();
    ASSERT_FALSE(forced.empty()) << (Messages().empty() ? "" : Messages().front());
    EXPECT_EQ(forced, plain);
}


TEST_F(PemberonRunTest, FeedsAreVelBlocksInMicrometresPerSecondAndRapidsWriteNone)
{
    PpsTestOperation* op = MillingOp(Mill(), 0, 0, -2);
    Tech(op, TECH_FEED, 1000);
    Segment(op, CVector(0, 0, -2), CVector(20, 0, -2));
    Tech(op, TECH_FEED, 0);
    Segment(op, CVector(20, 0, -2), CVector(20, 0, 5));
    Tech(op, TECH_FEED, 1000);
    Segment(op, CVector(20, 0, 5), CVector(20, 10.5, 5));
    Finish(op, 20, 10.5, 5);
    const std::vector<std::string> b = Blocks(RunLines());
    const int cut = IndexOf(b, "MOVEABS X20000");
    ASSERT_GT(cut, 0) << ::testing::PrintToString(b);
    EXPECT_EQ(b[static_cast<size_t>(cut) - 1], "VEL 16666");
    ASSERT_LT(static_cast<size_t>(cut) + 3, b.size());
    EXPECT_EQ(b[static_cast<size_t>(cut) + 1], "FASTABS Z5000");
    // The feed equals the one before the rapid: its VEL block is written again.
    EXPECT_EQ(b[static_cast<size_t>(cut) + 2], "VEL 16666");
    EXPECT_EQ(b[static_cast<size_t>(cut) + 3], "MOVEABS Y10500");
    // The plunge at 300 mm/min and the fastest feed in the header.
    EXPECT_TRUE(Has(b, "VEL 5000"));
    EXPECT_EQ(b[1], "FASTVEL 100000");
}

TEST_F(PemberonRunTest, ArcsAreKeywordBlocksWithAbsoluteCentres)
{
    UseConfig([](CPpConfigDlg& c) {
        c.m_General.ArcsLimitQuadrants = 1;
        c.m_General.RMaxOpenAngle = 90;
    });
    PpsTestOperation* op = MillingOp(Mill(), 10, 0, -2);
    // A quarter from (10, 0) to (0, 10) about (0, 0): crosses no quadrant point inside.
    Arc(op, CVector(10, 0, -2), CVector(0, 10, -2), 1, CVector(0, 0, -2));
    // A clockwise quarter back.
    Arc(op, CVector(0, 10, -2), CVector(10, 0, -2), -1, CVector(0, 0, -2));
    // 200 degrees counter-clockwise from (10, 0): three arcs through the host's points.
    const double e = 200 * M_PI / 180;
    Arc(op, CVector(10, 0, -2), CVector(10 * std::cos(e), 10 * std::sin(e), -2), 1, CVector(0, 0, -2));
    Finish(op, 10 * std::cos(e), 10 * std::sin(e), -2);
    const std::vector<std::string> b = Blocks(RunLines());
    // (The host writes a zero with its three decimals, "0000".)
    const int ccw = IndexOf(b, "CCWABS X0000 Y10000 I0000 J0000");
    ASSERT_GE(ccw, 0) << ::testing::PrintToString(b);
    const std::vector<std::string> expected = {
        "CWABS X10000 Y0000 I0000 J0000",
        // 200 degrees: three arcs of 66.7 degrees through the host's points, the first and the
        // third cut again at the quadrant points of 90 and 180 degrees.
        "CCWABS X3961 Y9182 I0000 J0000", "CCWABS X0000 Y10000 I0000 J0000", "CCWABS X-6862 Y7274 I0000 J0000",
        "CCWABS X-10000 Y0000 I0000 J0000", "CCWABS X-9397 Y-3420 I0000 J0000"};
    ASSERT_LE(static_cast<size_t>(ccw) + 1 + expected.size(), b.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(b[static_cast<size_t>(ccw) + 1 + i], expected[i]);
}

TEST_F(PemberonRunTest, AHelixIsAChainOfMoveabsPoints)
{
    UseConfig([](CPpConfigDlg& c) { c.m_General.Arc_Z_Allowed = 1; });
    PpsTestOperation* op = MillingOp(Mill(), 10, 0, -2);
    Arc(op, CVector(10, 0, -2), CVector(0, 10, -4), 1, CVector(0, 0, -2));
    Finish(op, 0, 10, -4);
    const std::vector<std::string> b = Blocks(RunLines());
    EXPECT_EQ(CountContaining(b, "CCWABS"), 0) << ::testing::PrintToString(b);
    EXPECT_GT(CountContaining(b, "MOVEABS"), 4);
    EXPECT_TRUE(Has(b, "MOVEABS X0 Y10000 Z-4000") || CountContaining(b, "Y10000 Z-4000") == 1)
        << ::testing::PrintToString(b);
}

TEST_F(PemberonRunTest, AMachineWithoutAFastestFeedStopsTheRun)
{
    doc.m_Meca.max_feed_rate = 0;
    BuildCut();
    const std::string nc = RunNc();
    EXPECT_EQ(nc.find("FASTVEL"), std::string::npos);
    ASSERT_FALSE(Messages().empty());
    EXPECT_NE(Messages().front().find("FASTVEL"), std::string::npos) << Messages().front();
    WaitForLog(telvoLog, 300);
    EXPECT_FALSE(std::filesystem::exists(telvoLog));
}

TEST_F(PemberonRunTest, AFullDiskStopsTheRunBeforeTheHandOff)
{
    BuildCut();
    const std::string full = data + "/NC_Programs/full.nc";
    std::filesystem::create_symlink("/dev/full", full);
    RunTo(full);
    bool named = false;
    for (const std::string& m : Messages())
        named = named || m.find(full) != std::string::npos;
    EXPECT_TRUE(named) << (Messages().empty() ? std::string("no message") : Messages().back());
    WaitForLog(telvoLog, 300);
    EXPECT_FALSE(std::filesystem::exists(telvoLog));
    EXPECT_TRUE(TempFiles().empty());
}

// The defaults that a configuration may override: a file that ends before its program start
// keeps the IMF header of the machine's fastest feed.
TEST_F(PemberonRunTest, ATruncatedConfigurationKeepsTheImfDefaults)
{
    doc.m_Meca.max_feed_rate = 3000;
    std::string text = Read(dpp);
    const size_t at = text.find("Start_Prog");
    ASSERT_NE(at, std::string::npos);
    std::ofstream(dpp, std::ios::binary) << text.substr(0, at);
    BuildCut();
    const std::vector<std::string> lines = RunLines();
    ASSERT_GE(lines.size(), 3u) << (Messages().empty() ? "" : Messages().front());
    const std::vector<std::string> b = Blocks(lines);
    EXPECT_EQ(b[0], "IMF_PBL_V1.0");
    EXPECT_EQ(b[1], "FASTVEL 50000");
    EXPECT_EQ(b.back(), "PROGEND");
    EXPECT_EQ(b[b.size() - 2], "WPCLEAR");
    EXPECT_EQ(b[b.size() - 3], "SPINDLE OFF");
    // Numbered although the engine's own default has no numbers.
    for (const std::string& l : lines)
        EXPECT_EQ(l.rfind("N", 0), 0u) << l;
}
