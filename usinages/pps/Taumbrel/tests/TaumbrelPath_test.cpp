// Paths that once came out as another path: a rapid after moves that wrote nothing, an approach
// that moves in X and Y too, an arc of a vertical plane whose ends and centre lie at one
// height, a whole circle, a rotary table; and a run that cannot go on leaves no file.
#include "ConversationalReader.h"
#include "TaumbrelRunTest.h"
#include "PpsMatrix.h"
#include "PpsShopDocument.h"
#include "Rs274Check.h"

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



namespace {

// The conversational program's moves as the pieces of motion of the rs274 reader: lines, circles
// (C about the last CC) and helices (CP) sampled along their length.
std::vector<Rs274Move> ConvMotion(const ConvProgram& p, double startX, double startY, double startZ)
{
    std::vector<Rs274Move> out;
    double x = startX, y = startY, z = startZ;
    for (const ConvMove& c : p.moves) {
        if (c.type == ConvMove::CycleCall)
            continue;
        Rs274Move m;
        m.end = {c.x, c.y, c.z};
        m.kind = c.rapid ? Rs274Move::Traverse : c.type == ConvMove::Line ? Rs274Move::Feed : Rs274Move::Arc;
        m.feed = c.rapid ? 0 : c.feed;
        if (c.type == ConvMove::Circle || c.type == ConvMove::Helix) {
            const Rs274Point from{x, y, z};
            const double sweep = c.type == ConvMove::Helix ? c.dir * c.angle * M_PI / 180
                                                           : Rs274_ArcSweep(from, m.end, c.cx, c.cy, c.dir, true);
            Rs274_SampleArc(m, from, c.cx, c.cy, sweep, 0.02);
        } else {
            m.samples.push_back(m.end);
        }
        out.push_back(m);
        x = c.x, y = c.y, z = c.z;
    }
    return out;
}

// The NC matrix through Taumbrel: every document of the matrix in millimetres and in inches, read
// by the conversational reader of the tests and compared with the host's path. Its drilling
// cycles (CYCL DEF and M99 calls) stand for the holes' moves: the drilling document is reported,
// not failed.
class TaumbrelMatrixTest : public PpsMatrix<TaumbrelRunTest> {
protected:
    void SetUp() override
    {
        PpsMatrix<TaumbrelRunTest>::SetUp();
        config.partno = "P1";  // the program's BEGIN PGM and END PGM
        cycleRecords = true;
        // A rotary axis A, for the rotary table's record.
        doc.m_Axes.m_name[0] = "A";
        doc.m_Axes.axe[0] = 1;
    }
};

TEST_F(TaumbrelMatrixTest, EveryDocumentInMillimetresAndInches)
{
    PpsMatrixDialect d;
    d.label = "Taumbrel (conversational reader)";
    // The program is in millimetres ("MM"): an inch document's path is compared times 25.4.
    d.hostPath = [&](int units) { return CamPath_Scaled(RecordedCalls(), units ? 25.4 : 1); };
    d.run = [&]() {
        std::string text;
        for (const std::string& l : RunLines())
            text += l + "\r\n";
        return text;
    };
    d.read = [&](const std::string& text) {
        // The coolant texts are copied as they are, unnumbered; both types start as the one
        // line M8M7 of the configuration's two texts.
        ConversationalReader reader({"M7", "M8", "M9", "M8M7"}, "F" + std::string(config.rapidFeed.GetString()));
        reader.SetStart(doc.m_Meca.start_X, doc.m_Meca.start_Y, doc.m_Meca.start_Z);
        const ConvProgram p = reader.Read(text);
        Rs274Motion m = Rs274_FromReader(ConvMotion(p, doc.m_Meca.start_X, doc.m_Meca.start_Y, doc.m_Meca.start_Z),
                                         p.error.empty());
        m.error = p.error;
        return m;
    };
    d.afterRow = [&]() { WaitForLog(telvoLog, 300); };
    RunMatrix(d);
}

// The conversational mill of the installation: its configuration file
// (pp_config/Taumbrel_Fraiseuse.dpp) turns the example plate of the data folder (outside contour,
// pocket, drilled holes) into a program the reader accepts whole: the milling plays as the host's path, and each
// hole is one cycle call at its position with the hole's depth and passes.
class TaumbrelShippedTest : public TaumbrelRunTest {
protected:
    // The shipped mill's configuration, as the document's options name it.
    void UseShippedConfiguration(CTaumbrelConfig& shipped)
    {
        std::filesystem::copy_file(MIVO_PP_CONFIG_DIR "/Taumbrel_Fraiseuse.dpp", dpp,
                                   std::filesystem::copy_options::overwrite_existing);
        doc.m_Meca.pp_options = (dpp + options).c_str();
        ASSERT_TRUE(shipped.LoadFile(dpp.c_str()));
    }
    // The run's program (in text), read by the conversational reader from the machine's start.
    ConvProgram RunAndRead(const CTaumbrelConfig& shipped, std::string& text)
    {
        std::error_code ec;
        std::filesystem::remove(NcPath(), ec);
        RunTo(NcPath());
        EXPECT_TRUE(Messages().empty()) << Messages().front();
        text = Read(NcPath());
        EXPECT_FALSE(text.empty());
        ConversationalReader reader({"M7", "M8", "M9", "M8M7"}, "F" + std::string(shipped.rapidFeed.GetString()));
        reader.SetStart(doc.m_Meca.start_X, doc.m_Meca.start_Y, doc.m_Meca.start_Z);
        return reader.Read(text);
    }
};

TEST_F(TaumbrelShippedTest, TheShippedConfigurationPlaysTheShopDocumentAsTheHostsPath)
{
    ASSERT_TRUE(shopdoc::OpenTestDocument(doc, shopdoc::ExamplePlateFile(), data + "/part1.usi"));
    CTaumbrelConfig shipped;
    UseShippedConfiguration(shipped);
    if (HasFatalFailure())
        return;
    // The milling operations' path (the holes are the cycles' own).
    std::vector<CamMove> cam;
    for (const CamMove& c : CamPath_FromCalls(RecordedCalls(), 0.02)) {
        const size_t at = c.what.rfind(" of operation ");
        ASSERT_NE(at, std::string::npos) << c.what;
        if (std::atoi(c.what.c_str() + at + 14) < shopdoc::SHOP_FIRST_HOLE_OP)
            cam.push_back(c);
    }
    ASSERT_FALSE(cam.empty());
    std::string text;
    const ConvProgram p = RunAndRead(shipped, text);
    ASSERT_FALSE(text.empty());
    EXPECT_TRUE(p.error.empty()) << p.error << "\n" << text;
    ConvProgram milling = p;
    milling.moves.clear();
    std::vector<ConvMove> calls;
    for (const ConvMove& m : p.moves) {
        if (m.type == ConvMove::CycleCall)
            calls.push_back(m);
        else if (m.tool == 1)
            milling.moves.push_back(m);
    }
    const Rs274Motion m = Rs274_FromReader(
        ConvMotion(milling, doc.m_Meca.start_X, doc.m_Meca.start_Y, doc.m_Meca.start_Z), p.error.empty());
    const MotionComparison c = Rs274_Compare(cam, m);
    EXPECT_EQ(c.missing + c.extra + c.feedErrors, 0) << text;
    Rs274_Report("Taumbrel (Taumbrel_Fraiseuse.dpp)", "shop document, milling", m, c);
    size_t holes = 0;
    for (const HoleCycleSpec& spec : shopdoc::ShopHoleSpecs())
        for (const HolePoint& h : spec.holes) {
            SCOPED_TRACE(spec.text + " at " + std::to_string(h.x) + ", " + std::to_string(h.y));
            ASSERT_LT(holes, calls.size()) << text;
            const ConvMove& call = calls[holes++];
            EXPECT_NEAR(call.x, h.x, 0.001);
            EXPECT_NEAR(call.y, h.y, 0.001);
            EXPECT_NEAR(call.depth, -spec.depth, 0.001);
            const int passes = std::atoi(spec.passes.c_str());
            EXPECT_NEAR(call.step, -(passes > 1 ? spec.depth / passes : spec.depth), 0.001);
        }
    EXPECT_EQ(calls.size(), holes);
}

// The milling examples of the data folder that suit the conversational mill (the V-carved and
// the engraved texts, the dome's parallel planes) through its shipped configuration: each
// program read whole and played move for move as the host's path, polylines and facets
// included.
TEST_F(TaumbrelShippedTest, TheShippedMillingExamplesPlayAsTheHostsPath)
{
    int n = 0;
    for (const char* file : {"texte_vcarve.usi", "texte_grave.usi", "dome_plans_paralleles.usi"}) {
        SCOPED_TRACE(file);
        ASSERT_TRUE(shopdoc::OpenTestDocument(doc, MIVO_PP_CONFIG_DIR "/../data/" + std::string(file),
                                              data + "/part" + std::to_string(++n) + ".usi"));
        CTaumbrelConfig shipped;
        UseShippedConfiguration(shipped);
        if (HasFatalFailure())
            return;
        const std::vector<CamMove> cam = CamPath_FromCalls(RecordedCalls(), 0.02);
        ASSERT_FALSE(cam.empty());
        std::string text;
        const ConvProgram p = RunAndRead(shipped, text);
        ASSERT_FALSE(text.empty());
        EXPECT_TRUE(p.error.empty()) << p.error;
        const Rs274Motion m = Rs274_FromReader(ConvMotion(p, doc.m_Meca.start_X, doc.m_Meca.start_Y, doc.m_Meca.start_Z),
                                               p.error.empty());
        const MotionComparison c = Rs274_Compare(cam, m);
        Rs274_ExpectFaithful(c, file);
        Rs274_Report("Taumbrel (Taumbrel_Fraiseuse.dpp)", file, m, c);
    }
}

} // namespace

namespace {

// Generated documents (random operations, feeds, compensation, calls and cycles) through the
// tests' conversational configuration: the conversational reader takes every program and its
// motion is the host's path wherever no canned cycle stands for the holes.
TEST_F(TaumbrelMatrixTest, GeneratedDocumentsPlayAsTheHostsPath)
{
    ForEachGenerated(60, [&]() {
        // A feed below the F word's unit is written as one unit (0 would be the rapid word).
        std::vector<CamMove> cam = CamPath_FromCalls(RecordedCalls(), 0.02);
        for (CamMove& m : cam)
            if (!m.rapid && m.feed > 0 && m.feed < 1)
                m.feed = 1;

        const std::vector<std::string> lines = RunLines();
        std::string text;
        for (const std::string& l : lines)
            text += l + "\r\n";
        EXPECT_TRUE(Messages().empty()) << Messages().front();
        ConversationalReader reader({"M7", "M8", "M9", "M8M7"}, "F" + std::string(config.rapidFeed.GetString()));
        reader.SetStart(doc.m_Meca.start_X, doc.m_Meca.start_Y, doc.m_Meca.start_Z);
        const ConvProgram p = reader.Read(text);
        EXPECT_TRUE(p.error.empty()) << p.error << "\n" << text;
        if (!hostileHoles) {
            const MotionComparison c = Motion_Compare(cam, ConvMotion(p, doc.m_Meca.start_X, doc.m_Meca.start_Y, doc.m_Meca.start_Z));
            for (const std::string& n : c.notes)
                ADD_FAILURE() << n;
            EXPECT_EQ(c.missing + c.extra + c.feedErrors, 0) << text;
        }
        WaitForLog(telvoLog, 300);
    });
}

} // namespace
