// The shop document from its file, post-processed through the real plug-in with the fixture
// configuration: the file equals the expected file kept here, and the independent reader plays
// it into the moves the host's elements of the same document describe.
#include "TaumbrelRunTest.h"
#include "ConversationalReader.h"
#include "PpsShopDocument.h"
#include "geometry/Polyline_type.h"
#include "geometry/Spline_type.h"

#include <cmath>

extern "C" RecPpLog* RecPp_Log();

namespace {

constexpr double kUnit = 0.001 + 1e-9;

// A host element the program must reach: its end point and which axes its block writes.
struct HostTarget {
    double x = 0, y = 0, z = 0;
    bool xy = true, zAxis = true;
    bool chords = false;  // written as chord points: other points may come before it
    bool approach = false;  // an approach move: its X-Y move may be a block of its own before it
    bool helix = false;
    bool arc = false;
    double cx = 0, cy = 0, radius = 0;  // arcs and helices: the centre; arcs: the radius
    double sx = 0, sy = 0;              // helices: the start
    int sense = 0;                      // helices: +1 counter-clockwise, -1 clockwise
    int turn = 0;                       // helices: the host's turn code (1 a whole turn)
    std::string what;
};

class TaumbrelDocumentTest : public TaumbrelRunTest {
protected:
    void OpenShop()
    {
        ASSERT_TRUE(shopdoc::OpenShopDocument(doc, data + "/part1.usi"));
        dpp = MIVO_TAUMBREL_FIXTURES "/taumbrel.dpp";
        doc.m_Meca.pp_options = (dpp + " -m:3 ").c_str();
    }
    std::string RunFixture()
    {
        std::error_code ec;
        std::filesystem::remove(NcPath(), ec);
        RunTo(NcPath());
        return Read(NcPath());
    }
    ConversationalReader Reader() const
    {
        ConversationalReader r({"%P1 conversationnel", "M8"}, "FMAX");
        r.SetStart(doc.m_Meca.start_X, doc.m_Meca.start_Y, doc.m_Meca.start_Z);
        return r;
    }
    // The host's elements in order, from a run of the recording plug-in that writes every
    // repetition in full; what the plug-in leaves out is left out: moves of kinds 1 and 5, the
    // moves after a tool change before its first kind 3, 4 or 17, and the elements of the hole
    // operations, whose holes the cycle calls stand for.
    std::vector<HostTarget> HostTargets()
    {
        const std::vector<RecPpCall> calls = RecordedCalls();
        std::vector<HostTarget> out;
        bool afterChange = false;
        int op = -1;
        for (size_t i = 0; i + 1 < calls.size(); ++i) {
            const RecPpCall& c = calls[i];
            if (c.name == "Pp_Begin_Shape")
                ++op;
            if (c.name == "Pp_Tool_Change")
                afterChange = true;
            const bool element = c.name == "Pp_Goto" || c.name == "Pp_Segment" || c.name == "Pp_Arc" ||
                                 c.name == "Pp_Spline" || c.name == "Pp_Polyline";
            if (!element || op >= shopdoc::SHOP_FIRST_HOLE_OP)
                continue;
            // The end point: where the host stands at the next call.
            const RecPpCall& next = calls[i + 1];
            HostTarget t{next.curX, next.curY, next.curZ};
            t.what = c.name + " #" + std::to_string(c.elemNum);
            if (c.name == "Pp_Goto") {
                if (c.moveKind == 1 || c.moveKind == 5)
                    continue;
                if (afterChange && c.moveKind != 3 && c.moveKind != 4 && c.moveKind != 17)
                    continue;
                t.approach = c.moveKind == 3;
                t.zAxis = c.moveKind != 17;
                if (c.moveKind == 2)
                    t.xy = false;
            } else {
                afterChange = false;
                t.chords = c.name != "Pp_Segment";
                t.helix = c.name == "Pp_Spline" && c.splineKind == 1;
                t.arc = c.name == "Pp_Arc";
                t.cx = c.centre[0];
                t.cy = c.centre[1];
                t.radius = std::fabs(c.radius);
                t.sx = c.start[0];
                t.sy = c.start[1];
                t.sense = c.splineFlag < 0 ? -1 : 1;
                t.turn = c.turnCode;
            }
            out.push_back(t);
        }
        return out;
    }
    // Every host target reached in order by the program's moves; what does not fit, in words.
    static std::vector<std::string> Compare(const ConvProgram& p, const std::vector<HostTarget>& host)
    {
        std::vector<std::string> errors;
        std::vector<ConvMove> moves;
        // The mill's moves; the tool-change retract the fixture's Lua script writes (its Z
        // signed, which no motion block is) is no element of the host.
        for (const ConvMove& m : p.moves)
            if (m.type != ConvMove::CycleCall && m.tool == 1 && m.line.find("Z+") == std::string::npos)
                moves.push_back(m);
        size_t k = 0;
        for (const HostTarget& t : host) {
            auto fits = [&](const ConvMove& m) {
                return (!t.xy || (std::fabs(m.x - t.x) <= kUnit && std::fabs(m.y - t.y) <= kUnit)) &&
                       (!t.zAxis || std::fabs(m.z - t.z) <= kUnit);
            };
            // A move to where the tool stands writes no block.
            if (k > 0 && fits(moves[k - 1]) && !t.chords)
                continue;
            size_t j = k;
            // Chord points of a curve may come first; a straight move is the next block.
            const size_t limit = t.chords ? moves.size() : std::min(moves.size(), k + (t.approach ? 2 : 1));
            while (j < limit && !fits(moves[j]))
                ++j;
            if (j >= limit) {
                errors.push_back("not reached: " + t.what + " at " + std::to_string(t.x) + " " + std::to_string(t.y) +
                                 " " + std::to_string(t.z) + (k < moves.size() ? " (next block " + moves[k].line + ")" : ""));
                return errors;
            }
            const ConvMove& m = moves[j];
            if (t.helix) {
                // The swept angle from the host's start and end about its centre, by its sense.
                double sweep = std::atan2(t.y - t.cy, t.x - t.cx) - std::atan2(t.sy - t.cy, t.sx - t.cx);
                sweep *= 180 / 3.141592653589793;
                if (t.sense < 0)
                    sweep = -sweep;
                while (sweep <= 1e-6)
                    sweep += 360;
                if (t.turn == 1)
                    sweep = 360;
                if (m.type != ConvMove::Helix)
                    errors.push_back("helix as " + m.line);
                else if (std::fabs(m.angle - sweep) > 0.01 || m.dir != t.sense || std::fabs(m.cx - t.cx) > kUnit ||
                         std::fabs(m.cy - t.cy) > kUnit)
                    errors.push_back("helix " + m.line + " sweeps " + std::to_string(sweep));
            }
            if (t.arc && m.type == ConvMove::Circle) {
                // The centre within the rounding of the words, the end on its circle.
                if (std::hypot(m.cx - t.cx, m.cy - t.cy) > 2 * kUnit ||
                    std::fabs(std::hypot(m.x - m.cx, m.y - m.cy) - t.radius) > 2 * kUnit)
                    errors.push_back("circle " + m.line + " about " + std::to_string(m.cx) + " " + std::to_string(m.cy));
            }
            k = j + 1;
        }
        if (k != moves.size())
            errors.push_back("blocks left over from " + moves[k].line);
        return errors;
    }
};

TEST_F(TaumbrelDocumentTest, TheShopProgramEqualsTheExpectedFileAndReadsBackAsTheHostsElements)
{
    OpenShop();
    const std::string nc = RunFixture();
    ASSERT_FALSE(nc.empty());
    EXPECT_TRUE(Messages().empty()) << Messages().front();
    if (const char* keep = getenv("TAUMBREL_WRITE_EXPECTED"))
        std::ofstream(keep, std::ios::binary) << nc;
    EXPECT_EQ(nc, Read(MIVO_TAUMBREL_FIXTURES "/expected_shop_p1.HNC"));

    const ConvProgram p = Reader().Read(nc);
    ASSERT_EQ(p.error, "");
    EXPECT_EQ(p.name, "P1");
    EXPECT_EQ(p.toolCalls, (std::vector<int>{1, 2}));
    EXPECT_GE(p.labelsDefined, 1);
    EXPECT_GE(p.labelCalls, 2);
    // Compensation on along the contour and off at its end.
    int compensated = 0, helices = 0;
    for (const ConvMove& m : p.moves) {
        compensated += m.comp != '0' ? 1 : 0;
        helices += m.type == ConvMove::Helix ? 1 : 0;
    }
    // The shop contour's corrector is 1: its path is offset already and no compensation is asked.
    EXPECT_EQ(compensated, 0);
    EXPECT_GE(helices, 4);
    // The Lua script of the tool change: one retract per change, its height from the counter.
    int retracts = 0;
    for (const ConvMove& m : p.moves)
        if (m.line == "L Z+110 R0 FMAX" || m.line == "L Z+120 R0 FMAX")
            ++retracts;
    EXPECT_EQ(retracts, 2);
    EXPECT_EQ(Compare(p, HostTargets()), std::vector<std::string>());
    // Each hole of the drill at its position with its cycle's depth and step.
    std::vector<ConvMove> holes;
    for (const ConvMove& m : p.moves)
        if (m.type == ConvMove::CycleCall)
            holes.push_back(m);
    std::vector<HolePoint> wanted;
    std::vector<std::pair<double, double>> depthStep;
    for (const HoleCycleSpec& s : shopdoc::ShopHoleSpecs())
        for (const HolePoint& h : s.holes) {
            wanted.push_back(h);
            const int passes = atoi(s.passes.c_str());
            depthStep.push_back({h.z - s.depth, s.depth / (passes > 0 ? passes : 1)});
        }
    ASSERT_EQ(holes.size(), wanted.size());
    for (size_t i = 0; i < holes.size(); ++i) {
        EXPECT_NEAR(holes[i].x, wanted[i].x, kUnit) << i;
        EXPECT_NEAR(holes[i].y, wanted[i].y, kUnit) << i;
        EXPECT_EQ(holes[i].tool, 2) << i;
    }
    // The first hole's cycle: its bottom and step.
    EXPECT_NEAR(holes[0].depth, depthStep[0].first, kUnit);
    EXPECT_NEAR(std::fabs(holes.back().step), depthStep.back().second, kUnit);
}

// The shop document has no spline and no polyline: an operation of the mill with both, through the
// same fixture, read back and compared with the host's elements the same way.
TEST_F(TaumbrelDocumentTest, ASplineAndAPolylineReadBackAsChordPointsReachingTheHostsEnds)
{
    dpp = MIVO_TAUMBREL_FIXTURES "/taumbrel.dpp";
    doc.m_Meca.pp_options = (dpp + " -m:3 ").c_str();
    PpsTestOperation* op = MillingOp(Mill(), 0, 0, -2);
    const CVector through[4] = {{0, 0, -2}, {10, 5, -2}, {20, 0, -2}, {30, 5, -2}};
    op->path->AddTail(new CSpline_type(through, 4));
    const CVector pts[3] = {{30, 5, -2}, {40, 5, -2}, {40, 15, -3}};
    op->path->AddTail(new CPolyline_type(3, pts));
    Finish(op, 40, 15, -3);
    const std::string nc = RunFixture();
    ASSERT_FALSE(nc.empty());
    const ConvProgram p = Reader().Read(nc);
    ASSERT_EQ(p.error, "") << nc;
    EXPECT_EQ(Compare(p, HostTargets()), std::vector<std::string>()) << nc;
    // The spline's chord points: straight blocks only, going on in X up to its end.
    std::vector<ConvMove> chords;
    for (const ConvMove& m : p.moves)
        if (m.tool == 1 && !m.rapid && m.z < -1.5 && m.x > 0.01 && m.x < 30.01)
            chords.push_back(m);
    ASSERT_GT(chords.size(), 5u) << nc;
    for (size_t i = 0; i < chords.size(); ++i) {
        EXPECT_EQ(chords[i].type, ConvMove::Line) << chords[i].line;
        if (i > 0)
            EXPECT_GE(chords[i].x, chords[i - 1].x) << chords[i].line;
    }
    EXPECT_NEAR(chords.back().x, 30, kUnit);
    EXPECT_NEAR(chords.back().y, 5, kUnit);
}

TEST_F(TaumbrelDocumentTest, AWrongNumberOrADroppedBlockInACopyMakesTheReaderFail)
{
    OpenShop();
    const std::string nc = RunFixture();
    ASSERT_FALSE(nc.empty());
    const std::vector<HostTarget> host = HostTargets();
    ASSERT_EQ(Compare(Reader().Read(nc), host), std::vector<std::string>());
    // Every straight or circular block of the mill in turn: a digit changed, then the block gone
    // (but for a circle centre equal to the one before it, which changes nothing).
    std::vector<std::string> lines = CrLfLines(nc);
    int tried = 0;
    std::string lastCentre;
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string& l = lines[i];
        if (l.rfind("TOOL CALL 2", 0) == 0)
            break;
        const size_t cc = l.find(" CC ");
        const bool sameCentre = cc != std::string::npos && l.substr(cc) == lastCentre;
        if (cc != std::string::npos)
            lastCentre = l.substr(cc);
        const size_t x = l.find(" X");
        if (x == std::string::npos || l.find("CYCL") != std::string::npos || l.find("BLK") != std::string::npos ||
            l.find("M99") != std::string::npos)
            continue;
        std::string changed = nc;
        std::string wrong = l;
        const size_t digit = wrong.find_first_of("123456789", x);
        if (digit == std::string::npos)
            continue;
        wrong[digit] = wrong[digit] == '9' ? '1' : static_cast<char>(wrong[digit] + 1);
        const size_t at = changed.find(l + "\r\n");
        changed.replace(at, l.size(), wrong);
        const ConvProgram p = Reader().Read(changed);
        EXPECT_TRUE(!p.error.empty() || !Compare(p, host).empty()) << "changed: " << wrong;
        if (!sameCentre) {
            std::string dropped = nc;
            dropped.erase(dropped.find(l + "\r\n"), l.size() + 2);
            const ConvProgram q = Reader().Read(dropped);
            EXPECT_TRUE(!q.error.empty() || !Compare(q, host).empty()) << "dropped: " << l;
        }
        ++tried;
    }
    EXPECT_GT(tried, 20);
}

} // namespace
