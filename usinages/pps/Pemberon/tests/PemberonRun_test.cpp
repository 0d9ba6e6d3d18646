// The plug-in through the host's run: its entry points, the shop document post-processed into
// the expected IMF program and read back by an IMF reader against the host's elements, the
// imposed values against configuration files that set others, feeds, moves, arcs, operations,
// subprograms and the failures.
#include "ImfReader.h"
#include "RecPpLogOwner.h"
#include "PpsPluginRunTest.h"
#include "PpsMatrix.h"
#include "PpsProgram.h"
#include "PpsShopDocument.h"
#include "Rs274Check.h"

#include "PpConfigDlg.h"
#include "PpProfile.h"

#include "geometry/Spline_type.h"
#include "geometry/Tech_infos_type.h"
#include "operations/OneUsinage.h"
#include "tools/Tool.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <malloc.h>
#include <random>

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

// The shop document with coolant records (the shared file has none): in every operation's path
// lateral coolant (1) after the spindle record that opens it and 0 before the one that closes
// it. The program of the shared document with the coolant blocks and nothing else: the
// record of 1 "COOLANT ON" before the cut, the record of 0 "COOLANT OFF" where it stands, and the
// operation's end no second stop.
TEST_F(PemberonRunTest, TheShopDocumentWithCoolantRecordsWritesItsCoolantBlocks)
{
    OpenShop();
    const std::vector<std::string> plain = Blocks(RunLines());
    ASSERT_FALSE(plain.empty());
    int operations = 0;
    for (POSITION p = doc.GetMachiningOrder().GetHeadPosition(); p;) {
        COneUsinage* u = doc.GetMachiningOrder().GetNext(p);
        if (!u->path || u->path->GetCount() < 3)
            continue;
        // After the spindle record that opens the path; before the one that closes it.
        u->path->InsertAfter(u->path->GetHeadPosition(),
                             new CTech_infos_type(TECH_COOLANT, static_cast<double>(COOLANT_LATERAL)));
        u->path->InsertBefore(u->path->GetTailPosition(), new CTech_infos_type(TECH_COOLANT, 0.0));
        ++operations;
    }
    ASSERT_GE(operations, 2);
    const std::string nc = RunNc();
    ExpectProgram(nc, "shop_coolant.nc");
    const std::vector<std::string> lines = CrLfLines(nc);
    const std::vector<std::string> b = Blocks(lines);
    std::vector<std::string> without, coolant;
    for (const std::string& l : b)
        (l == "COOLANT ON" || l == "COOLANT OFF" ? coolant : without).push_back(l);
    EXPECT_EQ(without, plain);
    // On and off by turns, one pair for each operation.
    ASSERT_EQ(coolant.size(), 2u * static_cast<size_t>(operations)) << ::testing::PrintToString(b);
    for (size_t i = 0; i < coolant.size(); ++i)
        EXPECT_EQ(coolant[i], i % 2 == 0 ? "COOLANT ON" : "COOLANT OFF") << i;
    const double start[3] = {doc.m_Meca.start_X, doc.m_Meca.start_Y, doc.m_Meca.start_Z};
    const ImfProgram p = imf::Read(lines, start);
    EXPECT_TRUE(p.error.empty()) << p.error;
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
    // Without the quadrant points: the three arcs alone, ending at 66.7, 133.3 and 200 degrees.
    UseConfig([](CPpConfigDlg& c) {
        c.m_General.ArcsLimitQuadrants = 0;
        c.m_General.RMaxOpenAngle = 90;
    });
    const std::vector<std::string> three = Blocks(RunLines());
    const int cw = IndexOf(three, "CWABS X10000 Y0000 I0000 J0000");
    ASSERT_GT(cw, 0) << ::testing::PrintToString(three);
    const std::vector<std::string> arcs(three.begin() + cw + 1, three.begin() + cw + 4);
    EXPECT_EQ(arcs, (std::vector<std::string>{"CCWABS X3961 Y9182 I0000 J0000", "CCWABS X-6862 Y7274 I0000 J0000",
                                              "CCWABS X-9397 Y-3420 I0000 J0000"}));
    EXPECT_EQ(three.at(static_cast<size_t>(cw) + 4).find("CCWABS"), std::string::npos);
}

// A full circle ends where it starts: it is cut whole, in halves, or in the pieces of a smaller
// opening angle or of the quadrant points, and never dropped as an arc too small to write (the
// document's full circles all turn counter-clockwise; the clockwise keyword is the writers' test).
TEST_F(PemberonRunTest, AFullCircleIsCutWholeInItsSense)
{
    struct Case {
        const char* name;
        int direction;
        int quadrants;
        double openAngle;
        std::vector<std::string> blocks;
    };
    const std::vector<Case> cases = {
        {"counter-clockwise, no limit", 1, 0, 0,
         {"CCWABS X-10000 Y0000 I0000 J0000", "CCWABS X10000 Y0000 I0000 J0000"}},
        {"counter-clockwise, opening angle 270", 1, 0, 270,
         {"CCWABS X-10000 Y0000 I0000 J0000", "CCWABS X10000 Y0000 I0000 J0000"}},
        {"counter-clockwise, opening angle 120", 1, 0, 120,
         {"CCWABS X-5000 Y8660 I0000 J0000", "CCWABS X-5000 Y-8660 I0000 J0000", "CCWABS X10000 Y0000 I0000 J0000"}},
        {"counter-clockwise, quadrant points", 1, 1, 0,
         {"CCWABS X0000 Y10000 I0000 J0000", "CCWABS X-10000 Y0000 I0000 J0000", "CCWABS X0000 Y-10000 I0000 J0000",
          "CCWABS X10000 Y0000 I0000 J0000"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UseConfig([&](CPpConfigDlg& config) {
            config.m_General.ArcsLimitQuadrants = c.quadrants;
            config.m_General.RMaxOpenAngle = c.openAngle;
        });
        ClearOps();
        PpsTestOperation* op = MillingOp(Mill(), 10, 0, -2);
        Arc(op, CVector(10, 0, -2), CVector(10, 0, -2), c.direction, CVector(0, 0, -2));
        Segment(op, CVector(10, 0, -2), CVector(20, 0, -2));
        Finish(op, 20, 0, -2);
        const std::vector<std::string> b = Blocks(RunLines());
        const int last = IndexOf(b, "MOVEABS X20000");
        ASSERT_GT(last, static_cast<int>(c.blocks.size())) << ::testing::PrintToString(b);
        const std::vector<std::string> arcs(b.begin() + last - static_cast<long>(c.blocks.size()), b.begin() + last);
        EXPECT_EQ(arcs, c.blocks) << ::testing::PrintToString(b);
    }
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

// A machine without a fastest feed (most documents' machines): its header says FASTVEL 0 and the
// program is written whole and handed on, as with any other machine.
TEST_F(PemberonRunTest, AMachineWithoutAFastestFeedWritesFastvelZeroAndTheWholeProgram)
{
    doc.m_Meca.max_feed_rate = 0;
    // The dialect's own program start, from the machine.
    std::string text = Read(dpp);
    const size_t at = text.find("Start_Prog");
    ASSERT_NE(at, std::string::npos);
    std::ofstream(dpp, std::ios::binary) << text.substr(0, at);
    BuildCut();
    const std::string nc = RunNc();
    EXPECT_TRUE(Messages().empty()) << Messages().front();
    const std::vector<std::string> b = Blocks(CrLfLines(nc));
    EXPECT_TRUE(Has(b, "FASTVEL 0")) << nc;
    EXPECT_TRUE(Has(b, "MOVEABS X20000")) << nc;
    EXPECT_GT(CountContaining(b, "SPINDLE OFF"), 0) << nc;
    EXPECT_FALSE(WaitForLog(telvoLog).empty());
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

// A tool whose feeds are per revolution: 0.1 mm/rev at 9000 rpm is 15 mm/s; an arc met under
// the rapid flag goes at the machine's fastest feed, in micrometres per second as every feed.
TEST_F(PemberonRunTest, PerRevolutionFeedsAndAnArcUnderTheRapidFlag)
{
    const int mill = Mill();
    CTool* tool = Tool_DocumentList().GetAt(Tool_DocumentList().FindIndex(mill));
    tool->cut_conditions.units = 1;
    tool->cut_conditions.spindle.SetValue(9000);
    PpsTestOperation* op = AddPpsOp(mill, 5);
    Tech(op, TECH_TOOL_CHANGE);
    Tech(op, TECH_SPINDLE_CW, 9000);
    Tech(op, TECH_FEED, 0);
    MoveKind(op, 3, 10, 0, -2);
    Arc(op, CVector(10, 0, -2), CVector(0, 10, -2), 1, CVector(0, 0, -2));
    Tech(op, TECH_FEED, 0.1);
    Segment(op, CVector(0, 10, -2), CVector(0, 20, -2));
    Finish(op, 0, 20, -2);
    const std::vector<std::string> b = Blocks(RunLines());
    const int arc = IndexOf(b, "CCWABS X0000 Y10000 I0000 J0000");
    ASSERT_GT(arc, 0) << ::testing::PrintToString(b);
    EXPECT_EQ(b[static_cast<size_t>(arc) - 1], "VEL 100000");
    const int cut = IndexOf(b, "MOVEABS Y20000");
    ASSERT_GT(cut, 0) << ::testing::PrintToString(b);
    EXPECT_EQ(b[static_cast<size_t>(cut) - 1], "VEL 15000");
    EXPECT_TRUE(Messages().empty()) << Messages().front();
}

// A feed per revolution without a spindle speed would be written as a rapid cutting move: the
// run stops with a message naming the operation, nothing handed on, no work file left.
TEST_F(PemberonRunTest, APerRevolutionFeedWithoutSpindleStopsTheRun)
{
    const int mill = Mill();
    CTool* tool = Tool_DocumentList().GetAt(Tool_DocumentList().FindIndex(mill));
    tool->cut_conditions.units = 1;
    tool->cut_conditions.spindle.SetValue(0);
    // The spindle speed an earlier run of the process left in the host.
    Pp.Spindle_Speed = 9000;
    PpsTestOperation* op = AddPpsOp(mill, 5);
    op->text = "Contour 7";
    Tech(op, TECH_TOOL_CHANGE);
    Tech(op, TECH_FEED, 0.1);
    MoveKind(op, 3, 0, 0, 5);
    Segment(op, CVector(0, 0, 5), CVector(0, 0, -2));
    Finish(op, 0, 0, -2);
    const std::string nc = RunNc();
    ASSERT_FALSE(Messages().empty());
    EXPECT_NE(Messages().front().find("Contour 7"), std::string::npos) << Messages().front();
    EXPECT_EQ(nc.find("FASTABS Z-2000"), std::string::npos) << nc;
    WaitForLog(telvoLog, 300);
    EXPECT_FALSE(std::filesystem::exists(telvoLog));
    EXPECT_TRUE(TempFiles().empty());
}

// The moves by the host's kind: the tool-change moves write nothing, a rise only upwards, the
// approaches start the spindle from the operation's spindle record first.
TEST_F(PemberonRunTest, MovesByTheirKind)
{
    struct MoveCase {
        int kind;
        double z;
        const char* block;  // nullptr: nothing written
        bool spindleFirst;
    };
    const MoveCase cases[] = {
        {1, 10, nullptr, false},
        {5, 10, nullptr, false},
        {7, 10, nullptr, false},
        {3, 10, "FASTABS X5000 Y6000 Z10000", true},
        {4, 10, "FASTABS Z10000", true},
        {17, 10, "FASTABS X5000 Y6000", true},
        {6, 10, "FASTABS X5000 Y6000 Z10000", false},
    };
    doc.m_Meca.start_X = 0;
    doc.m_Meca.start_Y = 0;
    doc.m_Meca.start_Z = 50;
    for (const MoveCase& c : cases) {
        while (!doc.m_Usinages.IsEmpty())
            delete doc.m_Usinages.RemoveHead();
        doc.m_SortedUsinages.RemoveAll();
        Tool_DocumentList().DeleteTools();
        PpsTestOperation* op = AddPpsOp(Mill(), 5);
        Tech(op, TECH_TOOL_CHANGE);
        Tech(op, TECH_FEED, 0);
        MoveKind(op, c.kind, 5, 6, c.z);
        Tech(op, TECH_SPINDLE_CW, 5000);
        Tech(op, TECH_FEED, 300);
        Segment(op, CVector(5, 6, c.z), CVector(5, 6, c.z - 1));
        Tech(op, TECH_FEED, 0);
        MoveKind(op, 6, 5, 6, 80);
        const std::vector<std::string> b = Blocks(RunLines());
        const std::string where = "kind " + std::to_string(c.kind) + " Z " + std::to_string(c.z) + ": " +
                                  ::testing::PrintToString(b);
        const int spindle = IndexOf(b, "SPINDLE CW RPM5000 TIME 1000");
        ASSERT_GT(spindle, 0) << where;
        const int feed = IndexOf(b, "VEL 5000");
        ASSERT_GT(feed, 0) << where;
        // What the move wrote: the blocks between the tool call and the feed block, the spindle's aside.
        std::vector<std::string> moves;
        for (int i = IndexOf(b, "#GETTOOL 1 ; (FRAISE D6)") + 1; i > 0 && i < feed; ++i)
            if (i != spindle)
                moves.push_back(b[static_cast<size_t>(i)]);
        if (c.block) {
            EXPECT_EQ(moves, std::vector<std::string>{c.block}) << where;
        } else {
            EXPECT_EQ(moves, std::vector<std::string>()) << where;
        }
        if (c.block) {
            EXPECT_EQ(spindle < IndexOf(b, c.block), c.spindleFirst) << where;
        }
    }
    // A rise (kind 2) after a cut at Z -2: written only upwards.
    for (double z : {10.0, -5.0}) {
        while (!doc.m_Usinages.IsEmpty())
            delete doc.m_Usinages.RemoveHead();
        doc.m_SortedUsinages.RemoveAll();
        Tool_DocumentList().DeleteTools();
        PpsTestOperation* op = MillingOp(Mill(), 0, 0, -2);
        Segment(op, CVector(0, 0, -2), CVector(20, 0, -2));
        Tech(op, TECH_FEED, 0);
        MoveKind(op, 2, 20, 0, z);
        MoveKind(op, 6, 20, 0, 80);
        const std::vector<std::string> b = Blocks(RunLines());
        const int cut = IndexOf(b, "MOVEABS X20000");
        ASSERT_GT(cut, 0) << ::testing::PrintToString(b);
        EXPECT_EQ(b.at(static_cast<size_t>(cut) + 1), z > 0 ? "FASTABS Z10000" : "FASTABS Z80000") << z;
    }
}

// The machine's first-move setting: the blocks to its start position after the header.
TEST_F(PemberonRunTest, TheFirstMoveSettings)
{
    const std::vector<std::vector<std::string>> expected = {
        {},
        {"FASTABS Z50000", "FASTABS X1000 Y2000"},
        {"FASTABS X1000 Y2000", "FASTABS Z50000"},
        {"FASTABS X1000 Y2000 Z50000"},
        {"FASTABS Z50000"},
    };
    doc.m_Meca.start_X = 1;
    doc.m_Meca.start_Y = 2;
    doc.m_Meca.start_Z = 50;
    BuildCut();
    for (int setting = 0; setting <= 4; ++setting) {
        doc.m_Meca.output_first_move = setting;
        const std::vector<std::string> b = Blocks(RunLines());
        const int tool = IndexOf(b, "#GETTOOL 1 ; (FRAISE D6)");
        ASSERT_GE(tool, 2) << ::testing::PrintToString(b);
        EXPECT_EQ(std::vector<std::string>(b.begin() + 2, b.begin() + tool), expected[static_cast<size_t>(setting)])
            << setting;
    }
}

// A subprogram called three times is written three times in place; after each the next move
// writes only what differs from where the body ended. No operation or tool comment either.
TEST_F(PemberonRunTest, ASubprogramCalledThreeTimesIsWrittenThreeTimesInPlace)
{
    PpsTestOperation* op = MillingOp(Mill(), 0, 0, -2);
    op->text = "Contour 7";
    for (int call = 0; call < 3; ++call) {
        Tech(op, call == 0 ? TECH_SUB_BEGIN : TECH_SUB_CALL, 1);
        Segment(op, CVector(0, 0, -2), CVector(20, 0, -2));
        Segment(op, CVector(20, 0, -2), CVector(20, 10, -2));
        Tech(op, TECH_SUB_END, 1);
        Segment(op, CVector(20, 10, -2), CVector(0, 10, -2));
        Segment(op, CVector(0, 10, -2), CVector(0, 0, -2));
    }
    Finish(op, 0, 0, -2);
    const std::vector<std::string> b = Blocks(RunLines());
    EXPECT_EQ(CountContaining(b, "MOVEABS X20000"), 3) << ::testing::PrintToString(b);
    EXPECT_EQ(CountContaining(b, "MOVEABS Y10000"), 3);
    // After each body: X alone, then Y alone.
    EXPECT_EQ(CountContaining(b, "MOVEABS X0000"), 3);
    EXPECT_EQ(CountContaining(b, "MOVEABS Y0000"), 3);
    for (const std::string& l : b)
        EXPECT_EQ(l.find("Contour"), std::string::npos) << l;
    EXPECT_TRUE(Messages().empty()) << Messages().front();
}

// A rotary-table record on a machine whose extra axis is named " b" (the document's frame is
// defined: its rotary command, empty, is the axis words): the B angle in degrees, written only
// when it changed; a machine without the axis writes nothing.
TEST_F(PemberonRunTest, ARotaryTableWritesItsAxisWordOnlyWhenItChanged)
{
    doc.m_Axes.m_name[0] = " b";
    PpsTestOperation* op = MillingOp(Mill(), 0, 0, -2);
    for (double degrees : {90.0, 90.0, 45.0})
        op->path->AddTail(new CTech_infos_type(TECH_ROT_TABLES, 0, degrees * M_PI / 180, 0, 0));
    Segment(op, CVector(0, 0, -2), CVector(20, 0, -2));
    Finish(op, 20, 0, -2);
    auto rotary = [](const std::vector<std::string>& lines) {
        std::vector<std::string> out;
        for (const std::string& l : lines)
            if (l.find_first_of("AB") == 0)
                out.push_back(l);
        return out;
    };
    const std::vector<std::string> none = Blocks(RunLines());
    EXPECT_EQ(rotary(none), std::vector<std::string>()) << ::testing::PrintToString(none);
    doc.m_Axes.axe[0] = 1;
    const std::vector<std::string> b = Blocks(RunLines());
    EXPECT_EQ(rotary(b), (std::vector<std::string>{"B90.", "B45."})) << ::testing::PrintToString(b);
    EXPECT_EQ(none.size() + 2, b.size());
    // A frame without its flag writes the user command instead: nothing while it is empty.
    doc.GetDefaultRef()->GetDefinition().m_SolutionExists = false;
    UseConfig([](CPpConfigDlg& c) { c.m_Origins.User_Command.Empty(); });
    EXPECT_EQ(Blocks(RunLines()), none);
    UseConfig([](CPpConfigDlg& c) { c.m_Origins.User_Command = "USER $ref_name"; });
    const std::vector<std::string> user = Blocks(RunLines());
    EXPECT_EQ(CountContaining(user, "USER"), 3) << ::testing::PrintToString(user);
    EXPECT_EQ(rotary(user), std::vector<std::string>());
}

// A configuration named in the options that cannot be read stops the run; damaged copies of a
// configuration never crash or hang the run, and what it writes keeps the imposed values.
TEST_F(PemberonRunTest, UnreadableAndDamagedConfigurations)
{
    BuildCut();
    doc.m_Meca.pp_options = (data + "/pp_config/missing.dpp -m:3 ").c_str();
    EXPECT_TRUE(RunNc().empty());
    ASSERT_FALSE(Messages().empty());
    EXPECT_NE(Messages().back().find("missing.dpp"), std::string::npos) << Messages().back();
    WaitForLog(telvoLog, 300);
    EXPECT_FALSE(std::filesystem::exists(telvoLog));

    const std::string good = Read(dpp);
    ASSERT_FALSE(good.empty());
    doc.m_Meca.pp_options = (dpp + " -m:3 ").c_str();
    std::mt19937 random(20261219);
    int written = 0, numbered = 0;
    for (int round = 0; round < 60; ++round) {
        std::string bad = good;
        if (round % 2 == 0) {
            bad.resize(random() % good.size());
        } else {
            for (int flips = 0; flips < 8; ++flips)
                bad[random() % bad.size()] = static_cast<char>(random() % 256);
        }
        std::ofstream(dpp, std::ios::binary | std::ios::trunc) << bad;
        const std::string nc = RunNc();
        if (nc.empty())
            continue;
        ++written;
        // Numbered blocks of six digits (the start and end texts may add unnumbered lines), the
        // imposed tool change.
        for (const std::string& l : CrLfLines(nc))
            if (l.size() > 7 && l[0] == 'N' && l.find_first_not_of("0123456789", 1) == 7)
                ++numbered;
            else
                EXPECT_EQ(l.find("FASTABS"), std::string::npos) << round << ": " << l;
        EXPECT_NE(nc.find("GETTOOL 1 ;"), std::string::npos) << round << "\n" << nc;
        EXPECT_NE(nc.find("MOVEABS"), std::string::npos) << round << "\n" << nc;
    }
    EXPECT_GT(written, 30);
    EXPECT_GT(numbered, 10 * written);
}

// Every coolant type starts with "COOLANT ON" and stops with "COOLANT OFF".
TEST_F(PemberonRunTest, CoolantOnAndOffForEveryType)
{
    for (int mask : {1, 2, 4, 8}) {
        while (!doc.m_Usinages.IsEmpty())
            delete doc.m_Usinages.RemoveHead();
        doc.m_SortedUsinages.RemoveAll();
        Tool_DocumentList().DeleteTools();
        PpsTestOperation* op = MillingOp(Mill(), 0, 0, -2);
        Tech(op, TECH_COOLANT, mask);
        Segment(op, CVector(0, 0, -2), CVector(20, 0, -2));
        Tech(op, TECH_COOLANT, 0);
        Finish(op, 20, 0, -2);
        const std::vector<std::string> b = Blocks(RunLines());
        const int cut = IndexOf(b, "MOVEABS X20000");
        ASSERT_GT(cut, 1) << mask << ::testing::PrintToString(b);
        EXPECT_EQ(b[static_cast<size_t>(cut) - 2], "COOLANT ON") << mask << ::testing::PrintToString(b);
        EXPECT_EQ(b.at(static_cast<size_t>(cut) + 1), "COOLANT OFF") << mask << ::testing::PrintToString(b);
    }
}

// What the imposed values leave to the file: the spline tolerance given to the host (the chain
// of a quarter circle of radius 10 has as many points as the file's tolerance asks, not the
// imposed 0.01) and the comment texts around the tool's description.
TEST_F(PemberonRunTest, TheFileGivesTheSplineToleranceAndTheCommentTexts)
{
    PpsTestOperation* op = MillingOp(Mill(), 10, 0, -2);
    op->path->AddTail(new CSpline_type(CVector(10, 0, -2), CVector(0, 10, -2), 1, CVector(0, 0, -2)));
    Finish(op, 0, 10, -2);
    auto chain = [this](double tolerance) {
        UseConfig([tolerance](CPpConfigDlg& c) {
            c.m_Misc.Toll_Splines = tolerance;
            c.m_Misc.Comments_Start = "<";
            c.m_Misc.Comments_End = ">";
        });
        const std::vector<std::string> b = Blocks(RunLines());
        EXPECT_TRUE(Has(b, "#GETTOOL 1 ; <FRAISE D6>")) << ::testing::PrintToString(b);
        // The chain: from the plunge's end to the rise.
        const double start[3] = {doc.m_Meca.start_X, doc.m_Meca.start_Y, doc.m_Meca.start_Z};
        const ImfProgram p = imf::Read(RunLines(), start);
        EXPECT_TRUE(p.error.empty()) << p.error;
        int points = 0;
        for (const ImfMove& m : p.moves) {
            if (m.kind != ImfMove::Line || std::fabs(m.z + 2) > 1e-6 || std::fabs(m.x - 10) < 1e-6)
                continue;
            ++points;
            EXPECT_NEAR(std::hypot(m.x, m.y), 10, tolerance + 0.001) << tolerance;
        }
        return points;
    };
    // A chord of a circle of radius 10 is within t of its arc over 2 acos(1 - t / 10).
    const auto chords = [](double t) { return static_cast<int>(std::ceil((M_PI / 2) / (2 * std::acos(1 - t / 10)))); };
    const int coarse = chain(0.5);
    const int fine = chain(0.001);
    EXPECT_GE(coarse, chords(0.5));
    EXPECT_LT(coarse, chords(0.01));
    EXPECT_GE(fine, chords(0.001));
}

// A spline read ahead by the segment before it (the compensation look-ahead) is released: the
// heap the host's spline arrays take does not grow from one run to the next. 1500 splines,
// each after a segment, held about 400 kB of arrays per run when the look-ahead's copy was left.
TEST_F(PemberonRunTest, SplinesReadAheadAreReleased)
{
    PpsTestOperation* op = MillingOp(Mill(), 10, 0, -2);
    const int splines = 1500;
    for (int i = 0; i < splines; ++i) {
        Segment(op, CVector(10, 0, -2), CVector(10.5, 0, -2));
        op->path->AddTail(new CSpline_type(CVector(10.5, 0, -2), CVector(10, 0.5, -2), 1, CVector(10, 0, -2)));
    }
    Finish(op, 10, 0.5, -2);
    const auto inUse = [] { return static_cast<long>(mallinfo2().uordblks); };
    ASSERT_FALSE(RunNc().empty());  // the run's own caches filled once
    const long before = inUse();
    ASSERT_FALSE(RunNc().empty());
    ASSERT_FALSE(RunNc().empty());
    const long grown = inUse() - before;
    // A spline of 4 poles holds 4 x 4 + 8 doubles, some 200 bytes with the allocator's heads.
    EXPECT_LT(grown, 2 * splines * 200 / 4) << grown << " bytes more after two runs";
}

// A compensation-off record after a segment whose block carries no compensation word: the 40
// word as a block after it. An arc below one unit of every word's last decimal writes nothing.
TEST_F(PemberonRunTest, CompensationOffAfterASegmentAndAnArcTooSmallToWrite)
{
    PpsTestOperation* op = MillingOp(Mill(), 10, 0, -2);
    Tech(op, TECH_CUTCOM_LEFT, 1);
    Segment(op, CVector(10, 0, -2), CVector(20, 0, -2));
    Segment(op, CVector(20, 0, -2), CVector(20, 10, -2));
    Tech(op, TECH_CUTCOM_OFF, 0);
    const double e = 0.000005;  // 0.05 micrometre along the circle of radius 10
    Arc(op, CVector(20, 10, -2), CVector(10 + 10 * std::cos(e), 10 + 10 * std::sin(e), -2), 1, CVector(10, 10, -2));
    Segment(op, CVector(20, 10, -2), CVector(0, 10, -2));
    Finish(op, 0, 10, -2);
    const std::vector<std::string> b = Blocks(RunLines());
    const int cut = IndexOf(b, "MOVEABS Y10000");
    ASSERT_GT(cut, 0) << ::testing::PrintToString(b);
    EXPECT_TRUE(Has(b, "MOVEABS G41 X20000")) << ::testing::PrintToString(b);
    EXPECT_EQ(b.at(static_cast<size_t>(cut) + 1), "G40") << ::testing::PrintToString(b);
    EXPECT_EQ(b.at(static_cast<size_t>(cut) + 2), "MOVEABS X0000") << ::testing::PrintToString(b);
    EXPECT_EQ(CountContaining(b, "CWABS"), 0);  // CCWABS too
}

// A second coordinate frame: no frame-change block, the operation in the new frame written in
// the previous frame's coordinates (the program has the lines of the one without the frame), the
// frame's name in $ref_name.
TEST_F(PemberonRunTest, ASecondFrameWritesNoBlockAndNamesItselfInRefName)
{
    const std::unique_ptr<CReferentiel> face = MakeFrame(Placement(100, 0, 0), "2", "Face 2");
    auto build = [&](bool frame) {
        while (!doc.m_Usinages.IsEmpty())
            delete doc.m_Usinages.RemoveHead();
        doc.m_SortedUsinages.RemoveAll();
        Tool_DocumentList().DeleteTools();
        const int mill = Mill();
        for (int k = 0; k < 2; ++k) {
            PpsTestOperation* op = MillingOp(mill, 0, 10.0 * k, -2);
            if (k == 1 && frame)
                op->attributes.SetReferential(face.get());
            op->path->AddTail(new CTech_infos_type(TECH_ROT_TABLES, 0, 0, 0, 0));
            Segment(op, CVector(0, 10.0 * k, -2), CVector(20, 10.0 * k, -2));
            Finish(op, 20, 10.0 * k, -2);
        }
    };
    UseConfig([](CPpConfigDlg& c) {
        c.m_Origins.RotAxis_Command = "RX $ref_name";
        c.m_Origins.User_Command = "RX $ref_name";
        c.m_Origins.Output_Face_Change = 1;
    });
    build(false);
    const std::vector<std::string> plain = Blocks(RunLines());
    build(true);
    const std::vector<std::string> framed = Blocks(RunLines());
    EXPECT_TRUE(Has(framed, "RX Face 2")) << ::testing::PrintToString(framed);
    EXPECT_FALSE(Has(plain, "RX Face 2")) << ::testing::PrintToString(plain);
    ASSERT_EQ(framed.size(), plain.size()) << ::testing::PrintToString(framed) << ::testing::PrintToString(plain);
    // Line by line the same blocks, coordinates included: only the command naming the frame differs.
    for (size_t i = 0; i < plain.size(); ++i) {
        if (framed[i].rfind("RX ", 0) != 0) {
            EXPECT_EQ(framed[i], plain[i]);
        }
    }
    EXPECT_TRUE(Has(framed, "MOVEABS X20000")) << ::testing::PrintToString(framed);
    EXPECT_TRUE(Messages().empty()) << Messages().front();
}

// Without a configuration the engine's window shows the IMF defaults (the start text with the
// machine's fastest feed, the end text, the word separator, the decimal point of six words not
// forced) and its OK runs on them.
TEST_F(PemberonRunTest, TheWindowShowsTheImfDefaults)
{
    BuildCut();
    doc.m_Meca.pp_options = "";
    std::string start, end, separator, forced;
    UiTestPushDialogStep([&](CDialog& d) {
        auto& c = static_cast<CPpConfigDlg&>(d);
        CString text;
        c.m_General.GetDlgItemText(CGeneralPage::IDC_START_PROG, text);
        start = text.GetString();
        c.m_General.GetDlgItemText(CGeneralPage::IDC_END_PROG, text);
        end = text.GetString();
        c.m_General.GetDlgItemText(CGeneralPage::IDC_CHAR_WORD_SEP, text);
        separator = text.GetString();
        for (char letter : {'S', 'X', 'Y', 'Z', 'I', 'J', 'A'})
            forced += std::to_string(c.m_WordFormats.Decim_Forced[CWordFormatsPage::IndexOf(letter)]);
        UiTestClickButton(&d, IDOK);
    });
    const std::vector<std::string> b = Blocks(RunLines());
    EXPECT_EQ(start, "#IMF_PBL_V1.0\r\n#FASTVEL 100000");
    EXPECT_EQ(end, "#SPINDLE OFF\r\n#WPCLEAR\r\n#PROGEND");
    EXPECT_EQ(separator, " ");
    // The decimal point of S, X, Y, Z, I and J not forced; A keeps the engine's default.
    EXPECT_EQ(forced, "0000001");
    ASSERT_GE(b.size(), 4u) << (Messages().empty() ? "" : Messages().front());
    EXPECT_EQ(b[0], "IMF_PBL_V1.0");
    EXPECT_EQ(b[1], "FASTVEL 100000");
    EXPECT_EQ(b.back(), "PROGEND");
}

// An element the host cannot give stops the run: the move, segment, arc, spline and rotary-table
// entry points answer 0.
TEST_F(PemberonRunTest, AnElementThatCannotBeReadAnswersZero)
{
    void* lib = dlopen(MIVO_PEMBERON_PLUGIN, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(lib, nullptr) << dlerror();
    void* saved = Pp.Handle;
    Pp.Set_Handle(nullptr);  // no document: no element
    for (const char* name : {"Pp_Goto", "Pp_Segment", "Pp_Arc", "Pp_Spline", "Pp_Rot_Tables"}) {
        auto entry = reinterpret_cast<BYTE (*)()>(dlsym(lib, name));
        ASSERT_NE(entry, nullptr) << name;
        EXPECT_EQ(entry(), 0) << name;
    }
    Pp.Set_Handle(saved);
    dlclose(lib);
}

// Each imposed value against a configuration file that sets another: the shop program does not
// change.
TEST_F(PemberonRunTest, EachImposedValueWinsOverTheFile)
{
    OpenShop();
    const std::string plain = RunNc();
    ASSERT_FALSE(plain.empty());
    const std::vector<std::pair<const char*, std::function<void(CPpConfigDlg&)>>> rows = {
        {"RMaxRadius", [](CPpConfigDlg& c) { c.m_General.RMaxRadius = 1; }},
        {"RMinRadius", [](CPpConfigDlg& c) { c.m_General.RMinRadius = 50; }},
        {"Numerotation", [](CPpConfigDlg& c) { c.m_General.Numerotation = 0; }},
        {"Inc_Num", [](CPpConfigDlg& c) { c.m_General.Inc_Num = 5; }},
        {"Char_End_Block", [](CPpConfigDlg& c) { c.m_General.Char_End_Block = "*"; }},
        {"Arc_Format", [](CPpConfigDlg& c) { c.m_General.Arc_Format = 0; }},
        {"Arc_Z_Allowed", [](CPpConfigDlg& c) { c.m_General.Arc_Z_Allowed = 1; }},
        {"Sp_Management_Type", [](CPpConfigDlg& c) {
             c.m_Subprogram.Sp_Management_Type = 1;
             c.m_Subprogram.Call_SP = "CALL [''4$num_sp]";
         }},
        {"S word", [](CPpConfigDlg& c) { c.m_WordFormats.Word[CWordFormatsPage::IndexOf('S')] = "S"; }},
        {"X format", [](CPpConfigDlg& c) { c.m_WordFormats.Format[CWordFormatsPage::IndexOf('X')] = "4.3"; }},
        {"drilling cycles", [](CPpConfigDlg& c) {
             for (int i = 0; i < 20; ++i) {
                 c.m_DrillCycles.m_Cycles[i].Template = "CYCLE [var_z]";
                 c.m_DrillCycles.m_Cycles[i].Mode = 0;
             }
         }},
        {"ToolChangeMoves", [](CPpConfigDlg& c) { c.m_ToolChange.ToolChangeMoves = 1; }},
        {"ToolChangeBlocks", [](CPpConfigDlg& c) { c.m_ToolChange.ToolChangeBlocks = "T[''2$tool_num] M6"; }},
        {"Output_When", [](CPpConfigDlg& c) { c.m_ToolChange.Output_When = 0; }},
        {"ToolGestCorrLength", [](CPpConfigDlg& c) {
             c.m_ToolChange.ToolGestCorrLength = 1;
             c.m_ToolChange.ToolGestCorrLengthString = "G43 H[''2$tool_num]";
         }},
        {"coolant texts", [](CPpConfigDlg& c) {
             for (int i = 0; i < PP_COOLANT_TYPES; ++i) {
                 c.m_ToolChange.Coolant_Start[i] = "M8";
                 c.m_ToolChange.Coolant_Stop[i] = "M9";
             }
         }},
        {"spindle texts", [](CPpConfigDlg& c) {
             c.m_ToolChange.start_cw = "M3 [var_s]";
             c.m_ToolChange.stop = "M5";
         }},
        {"first_move_type", [](CPpConfigDlg& c) { c.m_ToolChange.first_move_type = 3; }},
        {"Comments_Uppercase", [](CPpConfigDlg& c) { c.m_Misc.Comments_Uppercase = 0; }},
        {"comment switches", [](CPpConfigDlg& c) {
             c.m_Misc.Comments_Shape_name = 1;
             c.m_Misc.Comments_Tool = 1;
             c.m_Misc.Comments_Other = 1;
         }},
        {"Incremental_moves_type", [](CPpConfigDlg& c) { c.m_Misc.Incremental_moves_type = 1; }},
        {"Fct texts", [](CPpConfigDlg& c) {
             for (CString& f : c.m_MillTurn.Fct)
                 f = "FCT";
         }},
        {"Defaut_Origin", [](CPpConfigDlg& c) { c.m_Origins.Defaut_Origin = "G54"; }},
        {"Output_Face_Change", [](CPpConfigDlg& c) { c.m_Origins.Output_Face_Change = 2; }},
    };
    for (const auto& row : rows) {
        UseConfig(row.second);
        const std::string nc = RunNc();
        EXPECT_EQ(nc, plain) << row.first << (Messages().empty() ? "" : "\n" + Messages().back());
    }
}

// Holes on a milling machine, one operation of two holes per cycle type of the decision table,
// with a file whose cycle templates are set and enabled: no cycle line, every hole written as
// the host's moves, the body in place at the call.
class PemberonHolesTest : public PpsProgram<PemberonRunTest> {};

TEST_F(PemberonHolesTest, EveryCycleTypeWritesTheHostsMovesWithoutACycleLine)
{
    UseConfig([](CPpConfigDlg& c) {
        for (int i = 0; i < PP_DRILL_ENTRIES; ++i) {
            c.m_DrillCycles.m_Cycles[i].Template = "CYCLE [var_z]";
            c.m_DrillCycles.m_Cycles[i].Mode = 0;
        }
    });
    cycleRecords = true;
    drill = AddCutter(0, 0, 5, 2, 2000, "foret D5");
    struct Row {
        int type;
        const char* passes;
    };
    const Row rows[] = {{0, "1"}, {0, "3"}, {1, "1"}, {1, "3"}, {2, "1"}, {2, "3"},
                        {3, "1"}, {4, "1"}, {5, "1"}, {6, "1"}, {7, "1"}};
    for (const Row& r : rows) {
        HoleCycleSpec spec = OneHole(r.type, r.passes);
        spec.holes = {{10, 20, 0}, {30, 20, -1}};
        BuildCycleOp(spec);
    }
    const std::vector<std::string> lines = RunLines();
    ASSERT_FALSE(lines.empty()) << (Messages().empty() ? "" : Messages().front());
    for (const std::string& l : lines)
        EXPECT_EQ(l.find("CYCLE"), std::string::npos) << l;
    const double start[3] = {doc.m_Meca.start_X, doc.m_Meca.start_Y, doc.m_Meca.start_Z};
    const ImfProgram p = imf::Read(lines, start);
    ASSERT_TRUE(p.error.empty()) << p.error;
    const std::string diff = CompareMotion(p, HostMotions(RecordedCalls()), 0.01);
    EXPECT_TRUE(diff.empty()) << diff << ::testing::PrintToString(Blocks(lines));
    // Each hole's plunge: two per operation, the second from its call.
    EXPECT_EQ(CountContaining(Blocks(lines), "MOVEABS Z-10000"), static_cast<int>(std::size(rows)));
    EXPECT_EQ(CountContaining(Blocks(lines), "MOVEABS Z-11000"), static_cast<int>(std::size(rows)));
}

// Radial holes on a lathe take the drilling table's third row, whose flags and templates come
// from the file: a cycle enabled there takes the hole group (the host skips the holes' own
// paths), and the cycle is cancelled after the operation's last hole. The rows 0 and 1 stay
// imposed: the same holes drilled axially are written as the host's moves.
TEST_F(PemberonHolesTest, ALatheRadialRowTakesTheHoleGroupWhenItsCycleIsEnabled)
{
    auto configure = [](int radialMode) {
        return [radialMode](CPpConfigDlg& c) {
            for (int i = 0; i < PP_DRILL_ENTRIES; ++i) {
                CDrillCycleEntry& e = c.m_DrillCycles.m_Cycles[i];
                const bool radial = i >= 2 * PP_DRILL_TYPES;
                e.Template = radial ? "CYCLE RADIAL X[''4.3$xcur]" : "CYCLE AXIAL";
                e.Recall = "CYCLE NEXT X[''4.3$xcur]";
                e.RecallFlag = 1;
                e.Mode = radial ? radialMode : 0;
            }
            c.m_DrillCycles.cycle_cancel = "CYCLE OFF";
        };
    };
    doc.m_Meca.type = 2;
    cycleRecords = true;
    drill = AddCutter(0, 0, 5, 2, 2000, "foret D5");
    auto build = [&](bool radial) {
        HoleCycleSpec spec = OneHole(0, "1");
        spec.holes = {{10, 0, 0}, {20, 0, 0}, {30, 0, 0}};
        spec.retract = spec.safety;
        BuildCycleOp(spec)->holes->SetRadial(radial ? 1 : 0);
    };
    build(true);
    build(true);
    build(false);

    UseConfig(configure(0));
    std::vector<std::string> blocks = Blocks(RunLines());
    ASSERT_FALSE(blocks.empty()) << (Messages().empty() ? "" : Messages().front());
    // Per radial operation: the template at its first hole, the hole-to-hole line at the others
    // (each at its own hole: the second operation starts again at its first), the cancel after
    // its last; nothing of the imposed rows.
    std::vector<std::string> cycleLines;
    for (const std::string& b : blocks)
        if (b.find("CYCLE") != std::string::npos)
            cycleLines.push_back(b);
    const std::vector<std::string> one = {"CYCLE RADIAL X10", "CYCLE NEXT X20", "CYCLE NEXT X30", "CYCLE OFF"};
    std::vector<std::string> two = one;
    two.insert(two.end(), one.begin(), one.end());
    EXPECT_EQ(cycleLines, two) << ::testing::PrintToString(blocks);
    // The cycle took the radial holes: only the axial operation's three plunges are written.
    EXPECT_EQ(CountContaining(blocks, "MOVEABS"), 3) << ::testing::PrintToString(blocks);

    // The third row's cycle disabled: every hole of the three operations is the host's moves.
    UseConfig(configure(1));
    blocks = Blocks(RunLines());
    ASSERT_FALSE(blocks.empty());
    EXPECT_EQ(CountContaining(blocks, "CYCLE"), 0) << ::testing::PrintToString(blocks);
    EXPECT_EQ(CountContaining(blocks, "MOVEABS"), 9) << ::testing::PrintToString(blocks);
}

namespace {

// The IMF program's moves as the pieces of motion of the rs274 reader (arcs about their
// absolute centres, sampled along their length).
std::vector<Rs274Move> ImfMotion(const ImfProgram& p)
{
    std::vector<Rs274Move> out;
    for (const ImfMove& c : p.moves) {
        Rs274Move m;
        m.end = {c.x, c.y, c.z};
        m.line = c.line;
        m.kind = c.kind == ImfMove::Rapid ? Rs274Move::Traverse : c.kind == ImfMove::Line ? Rs274Move::Feed : Rs274Move::Arc;
        m.feed = c.kind == ImfMove::Rapid ? 0 : c.feed;
        if (m.kind == Rs274Move::Arc) {
            const Rs274Point from{c.fx, c.fy, c.fz};
            const int sense = c.kind == ImfMove::ArcCcw ? 1 : -1;
            Rs274_SampleArc(m, from, c.i, c.j, Rs274_ArcSweep(from, m.end, c.i, c.j, sense, true), 0.02);
        } else {
            m.samples.push_back(m.end);
        }
        out.push_back(m);
    }
    return out;
}

// The NC matrix through Pemberon: every document of the matrix in millimetres and in inches,
// read by the IMF reader of the tests (written from the dialect's grammar) and compared with the
// host's path. Holes go out as the host's moves (no cycle line); the drilling document's dwell is
// the configuration's pause text (G4P of the engine's default), for which the IMF grammar has no
// block: that document is reported, not failed.
class PemberonMatrixTest : public PpsMatrix<PemberonRunTest> {};

TEST_F(PemberonMatrixTest, EveryDocumentInMillimetresAndInches)
{
    PpsMatrixDialect d;
    d.label = "Pemberon (IMF reader)";
    // IMF counts micrometres: an inch document's path is compared times 25.4.
    d.hostPath = [&](int units) { return CamPath_Scaled(RecordedCalls(), units ? 25.4 : 1); };
    d.run = [&]() { return RunNc(); };
    d.read = [&](const std::string& nc) {
        EXPECT_TRUE(Messages().empty()) << Messages().front();
        const double start[3] = {doc.m_Meca.start_X, doc.m_Meca.start_Y, doc.m_Meca.start_Z};
        const ImfProgram p = imf::Read(CrLfLines(nc), start);
        Rs274Motion m = Rs274_FromReader(ImfMotion(p), p.error.empty());
        m.error = p.error;
        return m;
    };
    d.afterRow = [&]() { WaitForLog(telvoLog, 300); };
    RunMatrix(d);
}

// Generated documents (random operations, feeds, calls and cycles): the IMF reader takes every
// program and its motion is the host's path wherever no hole operation's pause stands (the
// configuration's ISO dwell has no IMF block). Without compensation records: the move blocks
// carry the compensation word ("MOVEABS G41 X..."), which the IMF grammar has not.
TEST_F(PemberonMatrixTest, GeneratedDocumentsPlayAsTheHostsPath)
{
    hostileCompensation = false;
    ForEachGenerated(60, [&]() {
        // An arc under the rapid flag is cut at the machine's fastest feed (6000 mm/min).
        std::vector<CamMove> cam = CamPath_FromCalls(RecordedCalls(), 0.02);
        for (CamMove& m : cam)
            if (m.rapid && m.what.rfind("Pp_Arc", 0) == 0) {
                m.rapid = false;
                m.feed = 6000;
            }
        const std::string nc = RunNc();
        EXPECT_TRUE(Messages().empty()) << Messages().front();
        const double start[3] = {doc.m_Meca.start_X, doc.m_Meca.start_Y, doc.m_Meca.start_Z};
        const ImfProgram p = imf::Read(CrLfLines(nc), start);
        if (!hostileHoles) {
            EXPECT_TRUE(p.error.empty()) << p.error << "\n" << nc;
            const MotionComparison c = Motion_Compare(cam, ImfMotion(p));
            for (const std::string& n : c.notes)
                ADD_FAILURE() << n;
            EXPECT_EQ(c.missing + c.extra + c.feedErrors, 0) << nc;
        }
        WaitForLog(telvoLog, 300);
    });
}

// The IMF centre of the installation: its configuration file (pp_config/Pemberon_IMF.dpp) and
// its maximum feed of 6000 mm/min turn the example plate of the data folder (outside contour,
// pocket, drilled holes) into a program the IMF reader accepts whole and plays as the host's path.
TEST_F(PemberonRunTest, TheShippedConfigurationPlaysTheShopDocumentAsTheHostsPath)
{
    ASSERT_TRUE(shopdoc::OpenTestDocument(doc, shopdoc::ExamplePlateFile(), data + "/part1.usi"));
    std::filesystem::copy_file(MIVO_PP_CONFIG_DIR "/Pemberon_IMF.dpp", dpp,
                               std::filesystem::copy_options::overwrite_existing);
    doc.m_Meca.pp_options = (dpp + " -m:3 ").c_str();
    const std::vector<CamMove> cam = CamPath_FromCalls(RecordedCalls(), 0.02);
    ASSERT_FALSE(cam.empty());
    const std::string nc = RunNc();
    EXPECT_TRUE(Messages().empty()) << Messages().front();
    const std::vector<std::string> lines = CrLfLines(nc);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_NE(lines[0].find("IMF_PBL_V1.0"), std::string::npos) << nc;
    EXPECT_NE(lines[1].find("FASTVEL 100000"), std::string::npos) << nc;
    const double start[3] = {doc.m_Meca.start_X, doc.m_Meca.start_Y, doc.m_Meca.start_Z};
    const ImfProgram p = imf::Read(lines, start);
    EXPECT_TRUE(p.error.empty()) << p.error << "\n" << nc;
    const Rs274Motion m = Rs274_FromReader(ImfMotion(p), p.error.empty());
    const MotionComparison c = Rs274_Compare(cam, m);
    EXPECT_EQ(c.missing + c.extra + c.feedErrors, 0) << nc;
    Rs274_Report("Pemberon (Pemberon_IMF.dpp)", "shop document", m, c);
}

// The other examples of the data folder that suit the IMF centre (the plate with an island and
// tapped holes, the V-carved and the engraved texts, the dome's parallel planes) through its
// shipped configuration, which writes holes as their moves: each program
// read whole by the IMF reader and played move for move as the host's path, polylines and
// facets included.
TEST_F(PemberonRunTest, TheShippedMillingExamplesPlayAsTheHostsPath)
{
    int n = 0;
    for (const char* file : {"plaque_ilot_taraudages.usi", "texte_vcarve.usi", "texte_grave.usi", "dome_plans_paralleles.usi"}) {
        SCOPED_TRACE(file);
        ASSERT_TRUE(shopdoc::OpenTestDocument(doc, MIVO_PP_CONFIG_DIR "/../data/" + std::string(file),
                                              data + "/part" + std::to_string(++n) + ".usi"));
        std::filesystem::copy_file(MIVO_PP_CONFIG_DIR "/Pemberon_IMF.dpp", dpp,
                                   std::filesystem::copy_options::overwrite_existing);
        doc.m_Meca.pp_options = (dpp + " -m:3 ").c_str();
        const std::vector<CamMove> cam = CamPath_FromCalls(RecordedCalls(), 0.02);
        ASSERT_FALSE(cam.empty());
        const std::string nc = RunNc();
        EXPECT_TRUE(Messages().empty()) << Messages().front();
        const double start[3] = {doc.m_Meca.start_X, doc.m_Meca.start_Y, doc.m_Meca.start_Z};
        const ImfProgram p = imf::Read(CrLfLines(nc), start);
        EXPECT_TRUE(p.error.empty()) << p.error;
        const Rs274Motion m = Rs274_FromReader(ImfMotion(p), p.error.empty());
        const MotionComparison c = Rs274_Compare(cam, m);
        // The pocket's helical entry goes out as the points the host splits it into at its
        // tolerance (0.01, the configuration's Toll_Splines): within it of the path.
        Rs274_ExpectFaithful(c, file, 0.0101);
        Rs274_Report("Pemberon (Pemberon_IMF.dpp)", file, m, c);
        WaitForLog(telvoLog, 300);
    }
}

} // namespace
