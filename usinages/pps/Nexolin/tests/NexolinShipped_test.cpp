// The router configuration that ships (pp_config/Nexolin_Defonceuse.dpp): the file is what the
// plug-in's own writer writes for its settings (NEXOLIN_WRITE_SHIPPED=1 writes it again), and
// its programs, read through a small mapping of the dialect's own words onto RS274NGC, play in
// LinuxCNC's interpreter as the path the host handed the plug-in.
#include "NexolinEndToEnd.h"
#include "PpsMatrix.h"
#include "PpsShopDocument.h"
#include "Rs274Check.h"

#include <iostream>
#include <regex>

namespace {

const char* const kShipped = MIVO_PP_CONFIG_DIR "/Nexolin_Defonceuse.dpp";

// The router's settings: numbered blocks, relative centres, four decimals (the numbers are cut,
// not rounded: a tenth of a micrometre), every repetition written in full, the helices as one
// block with their end Z, the drilling cycles of the common controllers (81, 83, 73 with the
// peck word Q, 85, 86, 84) and the dwell word P.
void RouterSettings(CNexolinSettings& c)
{
    c = CNexolinSettings();
    c.comments = 1;
    c.partno = "";
    c.startProg = "#G17 G21 G90 G40 G49 G80";
    c.endProg = "#M5\r\n#M9\r\n#M30";
    c.charEndBlock = "";
    c.charWordSeparator = " ";
    c.numerotation = 1;
    c.incNum = 10;
    c.arcFormat = 0;
    c.spManagementType = 2;
    c.editor = "";
    c.numSProg = 1;
    c.endFile = "#%";
    c.arcZAllowed = 1;
    const int codes[NEXOLIN_CYCLES] = {81, 83, 73, 85, 86, 84};
    for (int i = 0; i < NEXOLIN_CYCLES; ++i) {
        c.cycles[i].code = codes[i];
        c.cycles[i].enable = 1;
    }
    c.passLetter = "Q";
    c.pauseLetter = "P";
    c.retractLetter = "R";
    for (int i = 0; i < NEXOLIN_WORDS; ++i) {
        const char letter = CNexolinConfig::Letters[i];
        c.words[i] = CString(letter);
        c.formats[i] = strchr("IJXYZRQ", letter) ? "4.4" : strchr("D", letter) ? "4.3" : strchr("FS", letter) ? "5" : strchr("NOP", letter) ? "4" : "2";
        c.decimForced[i] = 0;
    }
    c.formats[CNexolinConfig::LetterIndex('P')] = "4.3";
    c.tollSplines = 0.0005;
    c.defautOrigin = "";
    c.outputFaceChange = 0;
}

std::string WrittenText()
{
    CNexolinConfig c;
    RouterSettings(c);
    return c.SaveText();
}

TEST(NexolinShipped, TheRouterConfigurationIsWhatTheWriterWrites)
{
    const std::string text = WrittenText();
    if (getenv("NEXOLIN_WRITE_SHIPPED"))
        std::ofstream(kShipped, std::ios::binary) << text;
    std::ifstream in(kShipped, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    EXPECT_EQ(s.str(), text);
    // Read back, it is the same record.
    CNexolinConfig read;
    ASSERT_TRUE(read.LoadFile(kShipped));
    EXPECT_EQ(read.SaveText(), text);
}

// The dialect's own words in RS274NGC: the program's "%" head, G88, G7 and G9 positionings as
// traverses (without their R plane and origin words), the tool change G45 T as T M6 with its
// length offset, G47 dropped, the spindle with coolant M13 and M14 as M3 and M4 with M8, the
// helix pitch K dropped (the block carries its end Z), and in a drilling cycle the pause word P
// (turns of the spindle; P0 in G82 and G86, which RS274NGC asks a dwell of) and the approach
// level L (a repeat count in RS274NGC) dropped.
std::string ToRs274(const std::string& nc)
{
    std::istringstream in(nc);
    std::string line, out;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.empty() && line[0] == '%')
            line.erase(0, 1);
        if (line.empty())
            continue;
        std::istringstream words(line);
        std::vector<std::string> w;
        for (std::string t; words >> t;)
            w.push_back(t);
        bool positioning = false, cycle = false, toolChange = false, dwells = false;
        for (const std::string& t : w) {
            positioning = positioning || t == "G88" || t == "G7" || t == "G9";
            cycle = cycle || t == "G81" || t == "G82" || t == "G83" || t == "G73" || t == "G84" || t == "G85" ||
                    t == "G86";
            toolChange = toolChange || t == "G45";
            dwells = dwells || t == "G82" || t == "G86";
        }
        std::string mapped;
        for (const std::string& t : w) {
            std::string m = t;
            if (dwells && t[0] == 'P' && t.rfind("PA", 0) != 0)
                m = "P0";  // RS274NGC asks these cycles for a dwell
            else if (t == "G88" || t == "G7" || t == "G9")
                m = "G0";
            else if (t == "G47" || t.rfind("PA", 0) == 0 || (positioning && t[0] == 'R') || t[0] == 'K' ||
                     (cycle && (t[0] == 'P' || t[0] == 'L')))
                m.clear();
            else if (toolChange && t == "G45")
                m.clear();
            else if (toolChange && t[0] == 'T')
                m = t + " M6 G43 H" + t.substr(1);
            else if (t == "M13")
                m = "M3 M8";
            else if (t == "M14")
                m = "M4 M8";
            if (!m.empty())
                mapped += (mapped.empty() ? "" : " ") + m;
        }
        out += mapped + "\n";
    }
    return out;
}

class NexolinRs274Test : public NexolinEndToEndTest {
protected:
    void UseShipped()
    {
        std::filesystem::copy_file(kShipped, dpp, std::filesystem::copy_options::overwrite_existing);
        doc.m_Meca.pp_options = (dpp + options).c_str();
    }
    // Runs the shipped configuration; the program mapped to RS274NGC, played by rs274, and
    // compared with the host's path.
    // With "strict", each finding of the comparison fails the test; without it they are
    // reported (the table of docs/BENCHMARKS.md) and only the interpreter's acceptance is asked.
    MotionComparison Check(Rs274Motion& m, std::string& nc, bool strict = true)
    {
        UseShipped();
        nc = RunFixture();
        EXPECT_TRUE(Messages().empty()) << Messages().front();
        if (const char* dump = getenv("NEXOLIN_RS274_DUMP"))  // the mapped programs, for a look
            std::ofstream(dump, std::ios::app) << ToRs274(nc) << "\n";
        m = Rs274_Play(ToRs274(nc), data);
        EXPECT_EQ(Ngc_RapidsWithFeed(ToRs274(nc)), std::vector<std::string>()) << nc;
        return Rs274_Compare(CamPath_FromCalls(RecordedCalls()), m, strict);
    }
    void SetUp() override
    {
        NexolinEndToEndTest::SetUp();
        if (Rs274_Path().empty())
            GTEST_SKIP() << "rs274 (linuxcnc-uspace) is not installed";
    }
};

// Milling: a helical entry of fifty turns from Z 2 to Z -10, a full circle at the bottom, arcs of
// the XY plane with compensation (the part path, corrector 2), arcs in the X-Z and Y-Z planes
// (as points), two tools.
TEST_F(NexolinRs274Test, HelicesFullCirclesArcsOfEveryPlaneAndTwoTools)
{
    BuildHelicesAndArcsOfEveryPlane();
    Rs274Motion m;
    std::string nc;
    const MotionComparison c = Check(m, nc);
    Rs274_ExpectFaithful(c, nc);
    EXPECT_EQ(m.tools, (std::vector<int>{1, 2}));
    // The helix's last block ends at Z -10 exactly, after 50 turns.
    EXPECT_NE(nc.find(" X14 Y10 Z-10 I2 J0 "), std::string::npos) << nc;
    Rs274_Report("Nexolin", "helix of 50 turns, full circle, arcs G17/G18/G19, compensation, two tools", m, c);
}

// An inch document through the shipped router, whose start says G21: the plug-in asks the host
// for millimetres, so a 1 inch square is 25.4 mm (the program said G21 over inches, 25.4 times
// too small).
TEST_F(NexolinRs274Test, AnInchDocumentComesOutInTheMillimetresItsStartDeclares)
{
    SetUnits(1);
    BuildInchSquare();
    const std::vector<CamMove> cam = CamPath_Scaled(RecordedCalls(), 25.4);
    UseShipped();
    const std::string nc = RunFixture();
    SetUnits(0);
    EXPECT_TRUE(Messages().empty()) << Messages().front();
    const Rs274Motion m = Rs274_Play(ToRs274(nc), data, nc);
    EXPECT_FALSE(m.inches);
    const MotionComparison c = Rs274_Compare(cam, m);
    Rs274_ExpectFaithful(c);
    EXPECT_NE(nc.find("X25.4"), std::string::npos) << nc;
    Rs274_Report("Nexolin", "inch document (output in the millimetres of G21)", m, c);
}

// The end-to-end program of the plug-ins' tests (a profile under compensation, a pocket of
// two levels with helical entries and a repeated range, holes of each drilling cycle).
TEST_F(NexolinRs274Test, TheEndToEndProgram)
{
    BuildEndToEndProgram();
    Rs274Motion m;
    std::string nc;
    const MotionComparison c = Check(m, nc, false);
    EXPECT_TRUE(m.accepted);
    EXPECT_EQ(m.tools, (std::vector<int>{1, 2}));
    Rs274_Report("Nexolin", "end-to-end program (profile, pocket of two levels, holes)", m, c);
}

// The shop document (testdata/documents/pp_shop.usi), its paths computed by the strategies.
TEST_F(NexolinRs274Test, TheShopDocument)
{
    ASSERT_TRUE(shopdoc::OpenShopDocument(doc, data + "/part1.usi"));
    specs = shopdoc::ShopHoleSpecs();
    firstHoleOp = shopdoc::SHOP_FIRST_HOLE_OP;
    Rs274Motion m;
    std::string nc;
    const MotionComparison c = Check(m, nc, false);
    EXPECT_TRUE(m.accepted);
    Rs274_Report("Nexolin", "testdata/documents/pp_shop.usi", m, c);
}

// The milling examples of the data folder that suit the router (the V-carved text, the dome's
// parallel planes): each program played by rs274 move for move as the host's path, polylines
// and facets included.
TEST_F(NexolinRs274Test, TheShippedMillingExamplesPlayAsTheHostsPath)
{
    int n = 0;
    for (const char* file : {"texte_vcarve.usi", "dome_plans_paralleles.usi"}) {
        SCOPED_TRACE(file);
        ClearOps();
        ASSERT_TRUE(shopdoc::OpenTestDocument(doc, MIVO_PP_CONFIG_DIR "/../data/" + std::string(file),
                                              data + "/part" + std::to_string(++n) + ".usi"));
        Rs274Motion m;
        std::string nc;
        const MotionComparison c = Check(m, nc);
        EXPECT_TRUE(m.accepted);
        Rs274_ExpectFaithful(c, file);
        Rs274_Report("Nexolin", file, m, c);
    }
}

// The document of tilted and rotary planes (testdata/documents/rotary_planes.usi): the holes of
// the frame "Plan A50" run along its tilted axis, so they go out as their moves, not as a canned
// cycle along Z (14.08 mm off).
TEST_F(NexolinRs274Test, TheTiltedPlanesDocument)
{
    ASSERT_TRUE(shopdoc::OpenTestDocument(doc, MIVO_TESTDATA_DIR "/documents/rotary_planes.usi", data + "/part1.usi"));
    Rs274Motion m;
    std::string nc;
    const MotionComparison c = Check(m, nc);
    EXPECT_TRUE(m.accepted);
    Rs274_ExpectFaithful(c);
    EXPECT_EQ(nc.find("G83"), std::string::npos) << nc;
    Rs274_Report("Nexolin", "testdata/documents/rotary_planes.usi", m, c);
}

// Every document of testdata/documents through the shipped router: no rapid carries a feed word
// (a "G0 Z2 F1" was reported) and the run says nothing.
TEST_F(NexolinRs274Test, NoRapidOfAnyTestDocumentCarriesAFeed)
{
    for (const auto& f : std::filesystem::directory_iterator(MIVO_TESTDATA_DIR "/documents")) {
        if (f.path().extension() != ".usi")
            continue;
        SCOPED_TRACE(f.path().filename().string());
        ClearOps();
        ASSERT_TRUE(shopdoc::OpenTestDocument(doc, f.path().string(), data + "/part1.usi"));
        UseShipped();
        const std::string nc = RunFixture();
        EXPECT_TRUE(Messages().empty()) << Messages().front();
        EXPECT_FALSE(nc.empty());
        EXPECT_EQ(Ngc_RapidsWithFeed(ToRs274(nc)), std::vector<std::string>()) << nc;
    }
}

// One hole of each kind of cycle: the canned cycles of RS274NGC against the moves of the path.
TEST_F(NexolinRs274Test, OneHoleOfEachCycle)
{
    mill = Mill();
    drill = Drill();
    for (const NamedCycle& r : OneHoleOfEachCycle()) {
        SCOPED_TRACE(r.name);
        ClearOps();
        BuildCycleOp(r.spec);
        Rs274Motion m;
        std::string nc;
        const MotionComparison c = Check(m, nc, false);
        EXPECT_TRUE(m.accepted) << nc;
        Rs274_Report("Nexolin", r.name, m, c);
    }
}

// The NC matrix through the shipped router: every document of the matrix in millimetres and in
// inches, mapped onto RS274NGC, played by rs274 and compared with the host's path with its
// spindle, tools and coolant. The canned drilling cycles have forms of their own in RS274NGC
// (pecks counted from R, the retract of G98): the drilling document is reported, not failed.
class NexolinMatrixTest : public PpsMatrix<NexolinRunTest> {
protected:
    void SetUp() override
    {
        PpsMatrix<NexolinRunTest>::SetUp();
        cycleRecords = true;
        rotaryAxisA = true;
        // The shape's coolant makes the spindle start M13 (the spindle with "the coolant"),
        // which names no coolant type: the matrix's coolant comes from the records.
        shapeCoolant = false;
        if (Rs274_Path().empty())
            GTEST_SKIP() << "rs274 (linuxcnc-uspace) is not installed";
        std::filesystem::copy_file(kShipped, dpp, std::filesystem::copy_options::overwrite_existing);
        doc.m_Meca.pp_options = (dpp + options).c_str();
    }
    // Record 1 writes M7 (mist), 2 M8 (flood), 3 both.
    static int Coolant(int record) { return ((record & 1) ? 2 : 0) | ((record & 2) ? 1 : 0); }
};

TEST_F(NexolinMatrixTest, EveryDocumentInMillimetresAndInches)
{
    PpsMatrixDialect d;
    d.label = "Nexolin (Nexolin_Defonceuse)";
    // The router's start says G21: an inch document's path is compared times 25.4.
    d.hostPath = [&](int units) { return HostPath(&Coolant, units ? 25.4 : 1); };
    d.run = [&]() {
        std::error_code ec;
        std::filesystem::remove(NcPath(), ec);
        RunTo(NcPath());
        return Read(NcPath());
    };
    d.read = [&](const std::string& nc) {
        EXPECT_TRUE(Messages().empty()) << Messages().front();
        EXPECT_EQ(Ngc_RapidsWithFeed(ToRs274(nc)), std::vector<std::string>()) << nc;
        return Rs274_Play(ToRs274(nc), data);
    };
    d.faithful = [](const MotionComparison& c, const std::string& nc) { Rs274_ExpectFaithful(c, nc, 0.001, true); };
    // The table turned to 90 degrees before the cut (the machine's A axis).
    d.rowChecks = [](const PpsMatrixCase& k, const std::string& nc, const Rs274Motion& m) {
        if (k.builder == 10)
            EXPECT_NEAR(Rs274_AAtLastCut(m.canon), 90, 0.001) << nc;
    };
    d.afterRow = [&]() { WaitForLog(telvoLog, 300); };
    RunMatrix(d);
}

// Generated documents (random operations, feeds, compensation, calls and cycles) through the
// shipped router: no rapid carries a feed word, and rs274 plays each program to its end.
TEST_F(NexolinMatrixTest, NoRapidOfAGeneratedDocumentCarriesAFeed)
{
    ForEachGenerated(60, [&]() {
        std::error_code ec;
        std::filesystem::remove(NcPath(), ec);
        RunTo(NcPath());
        const std::string nc = Read(NcPath());
        EXPECT_TRUE(Messages().empty()) << Messages().front();
        EXPECT_EQ(Ngc_RapidsWithFeed(ToRs274(nc)), std::vector<std::string>()) << nc;
        const Rs274Motion m = Rs274_Run(ToRs274(nc), data);
        EXPECT_TRUE(m.accepted) << m.error << "\n" << ToRs274(nc);
        WaitForLog(telvoLog, 300);
    });
}

}  // namespace
