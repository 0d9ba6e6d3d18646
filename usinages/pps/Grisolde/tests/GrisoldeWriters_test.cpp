// The plug-in's writers on scripted paths through the host's run: arcs as KA elements within the
// open angle and the radius limits, other curves as KL elements, compensation in block 105, an
// operation without elements, comments, pauses, functions, coolant, brake and feeds.
#include "PanelReader.h"
#include "PpsPluginRunTest.h"

#include "GrisoldeConfig.h"
#include "PpConfigDlg.h"

#include "geometry/PolylineIJK_type.h"
#include "geometry/Polyline_type.h"

#include <map>

class GrisoldeWritersTest : public PpsPluginRunTest {
protected:
    void SetUp() override
    {
        SetUpPlugin("grisolde_writers", "Grisolde.dll");
        dpp = data + "/w.dpp";
        config = std::make_unique<CPpConfigDlg>(Grisolde_Profile());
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
    // The lines of contour n: from "]n" to the next block header or contour line.
    static std::vector<std::string> Contour(const std::vector<std::string>& lines, int n)
    {
        std::vector<std::string> out;
        const int at = IndexOf(lines, "]" + std::to_string(n));
        for (size_t i = at < 0 ? lines.size() : static_cast<size_t>(at) + 1; i < lines.size(); ++i) {
            if (!lines[i].empty() && (lines[i][0] == '<' || lines[i][0] == ']'))
                break;
            out.push_back(lines[i]);
        }
        return out;
    }
    std::unique_ptr<CPpConfigDlg> config;
    std::string dpp;
};

TEST_F(GrisoldeWritersTest, ArcsCurvesAndTheRoutingBlock)
{
    config->m_General.RMaxOpenAngle = 90;
    config->m_General.RMaxRadius = 50;
    const int mill = Mill();
    PpsTestOperation* op = MillingOp(mill, 10, 0, -2);
    Tech(op, TECH_CUTCOM_LEFT, 1);
    // 200 degrees counter-clockwise about the origin, radius 10: three KA elements.
    const double a = 200 * M_PI / 180;
    const CVector arcEnd(10 * std::cos(a), 10 * std::sin(a), -2);
    Arc(op, CVector(10, 0, -2), arcEnd, 1, CVector(0, 0, -2));
    // Back clockwise by a half circle of radius 5: two KA with DS=0.
    const CVector back(arcEnd.x + 10 * std::cos(a), arcEnd.y + 10 * std::sin(a), -2);
    Arc(op, arcEnd, back, -1, CVector(arcEnd.x + 5 * std::cos(a), arcEnd.y + 5 * std::sin(a), -2));
    // Radius 60, above RMaxRadius: KL elements through the host's points.
    const CVector far(back.x + 120 * std::cos(a), back.y + 120 * std::sin(a), -2);
    Arc(op, back, far, 1, CVector(back.x + 60 * std::cos(a), back.y + 60 * std::sin(a), -2));
    // A polyline: KL elements through its points.
    CVector pts[3] = {far, CVector(far.x + 5, far.y, -2), CVector(far.x + 5, far.y + 5, -2)};
    op->path->AddTail(new CPolyline_type(3, pts));
    Finish(op, far.x + 5, far.y + 5, -2);
    // An operation of technology records only: its contour line, no block 105.
    PpsTestOperation* empty = AddPpsOp(mill, 5);
    Tech(empty, TECH_FEED, 300);

    const std::vector<std::string> lines = RunLines();
    ASSERT_FALSE(lines.empty()) << (Messages().empty() ? "" : Messages().front());
    const PanelProgram p = panel::Read(lines);
    ASSERT_TRUE(p.error.empty()) << p.error;
    const std::vector<PanelElement>& e = p.contours.at(1);
    std::string kinds;
    for (const PanelElement& x : e)
        kinds += x.kind;
    // Start, the approach (two lines), three pieces of the 200 degrees, the half circle, the
    // big arc's chords, the polyline's two pieces, the rise.
    const size_t firstKA = kinds.find('A');
    ASSERT_NE(firstKA, std::string::npos) << kinds;
    EXPECT_EQ(kinds.substr(firstKA, 6), "AAAAAL") << kinds;
    EXPECT_EQ(kinds.find('A', firstKA + 5), std::string::npos) << kinds;
    for (size_t k = firstKA; k < firstKA + 3; ++k) {
        EXPECT_EQ(e[k].ds, 1);
        EXPECT_NEAR(e[k].r, 10, 0.001);
        EXPECT_NEAR(std::hypot(e[k].x, e[k].y), 10, 0.0015);  // every chord end on the arc
    }
    EXPECT_NEAR(e[firstKA + 2].x, arcEnd.x, 0.001);
    EXPECT_NEAR(e[firstKA + 2].y, arcEnd.y, 0.001);
    for (size_t h = firstKA + 3; h < firstKA + 5; ++h) {
        EXPECT_EQ(e[h].ds, 0);
        EXPECT_NEAR(e[h].r, 5, 0.001);
    }
    EXPECT_NEAR(e[firstKA + 4].x, back.x, 0.001);
    EXPECT_NEAR(e[firstKA + 4].y, back.y, 0.001);
    // The big arc: lines whose points lie on its circle, ending at its end.
    size_t k = firstKA + 5;
    const CVector c(back.x + 60 * std::cos(a), back.y + 60 * std::sin(a), -2);
    for (; k < e.size() && std::fabs(std::hypot(e[k].x - c.x, e[k].y - c.y) - 60) < 0.002; ++k)
        EXPECT_EQ(e[k].kind, 'L');
    EXPECT_GT(k, firstKA + 7);
    EXPECT_NEAR(e[k - 1].x, far.x, 0.001);
    EXPECT_NEAR(e[k - 1].y, far.y, 0.001);
    // Block 105 names the whole contour with the left compensation.
    bool found = false, second = false;
    for (const PanelBlock& b : p.blocks) {
        if (b.number == 105 && b.contour == 1) {
            found = true;
            EXPECT_EQ(b.Value("RK"), "WRKL");
            EXPECT_EQ(b.Value("EE"), "1:" + std::to_string(e.size() - 1));
            EXPECT_EQ(b.Value("S_A"), "3000");
        }
        second = second || (b.number == 105 && b.contour == 2);
    }
    EXPECT_TRUE(found);
    EXPECT_FALSE(second);
    EXPECT_TRUE(Has(lines, "]2"));
}

// A KA element is its end, sense and radius: the short arc of that radius. Arcs over a half
// turn (279.6 degrees) and whole circles, with no open-angle limit, go out in pieces each of which
// read that way lies on the host's circle; one KA of 279.6 degrees would read as 80.4 and a whole
// circle was dropped.
TEST_F(GrisoldeWritersTest, ArcsOverAHalfTurnAndWholeCirclesReadBackAsTheHostsCircle)
{
    config->m_General.RMaxOpenAngle = 360;
    config->m_General.RMaxRadius = 50;
    struct Case {
        double sweepDegrees;
        int sense;
    };
    for (const Case& k : std::vector<Case>{{279.6, 1}, {279.6, -1}, {360, 1}, {120, 1}, {120, -1}}) {
        SCOPED_TRACE(k.sweepDegrees * k.sense);
        ClearOps();
        PpsTestOperation* op = MillingOp(Mill(), 10, 0, -2);
        const double a = k.sense * k.sweepDegrees * M_PI / 180;
        const CVector end(10 * std::cos(a), 10 * std::sin(a), -2);
        Arc(op, CVector(10, 0, -2), k.sweepDegrees == 360 ? CVector(10, 0, -2) : end, k.sense, CVector(0, 0, -2));
        Finish(op, end.x, end.y, -2);
        const PanelProgram p = panel::Read(RunLines());
        ASSERT_TRUE(p.error.empty()) << p.error;
        const std::vector<PanelElement>& e = p.contours.at(1);
        double x = 0, y = 0, swept = 0;
        int pieces = 0;
        for (size_t i = 0; i < e.size(); ++i) {
            if (e[i].kind == 'A') {
                ++pieces;
                EXPECT_EQ(e[i].ds, k.sense > 0 ? 1 : 0);
                // The short arc of radius r from (x, y) to its end, in its sense: its centre.
                const double dx = e[i].x - x, dy = e[i].y - y, d = std::hypot(dx, dy);
                ASSERT_LE(d, 2 * e[i].r + 1e-3);
                const double h = std::sqrt(std::max(0.0, e[i].r * e[i].r - d * d / 4));
                const double side = e[i].ds == 1 ? 1 : -1;
                const double cx = (x + e[i].x) / 2 - side * dy / d * h, cy = (y + e[i].y) / 2 + side * dx / d * h;
                EXPECT_NEAR(cx, 0, 0.002) << "piece " << pieces;
                EXPECT_NEAR(cy, 0, 0.002) << "piece " << pieces;
                swept += 2 * std::asin(std::min(1.0, d / (2 * e[i].r)));
            }
            if (e[i].haveX)
                x = e[i].x;
            if (e[i].haveY)
                y = e[i].y;
        }
        EXPECT_NEAR(swept * 180 / M_PI, k.sweepDegrees, 0.05);
        EXPECT_EQ(pieces, k.sweepDegrees > 180 ? 2 : 1);
    }
}

TEST_F(GrisoldeWritersTest, CommentsPausesFunctionsCoolantAndBrake)
{
    config->m_ToolChange.Coolant_Start[2] = "KM=\"air\"";
    config->m_ToolChange.Coolant_Start[0] = "KM=\"lateral\"";
    config->m_MillTurn.SPINDLE_BRAKE_ON = "KM=\"on\"";
    config->m_MillTurn.SPINDLE_BRAKE_OFF = "KM=\"off\"";
    config->m_Misc.Pause_Command = "KM=\"pause ['P'4.3$pause]\"";
    // Comments are written as given whatever the file asks.
    config->m_Misc.Comments_Uppercase = 1;
    config->m_Misc.Comments_Spaces = 3;
    const int mill = Mill();
    PpsTestOperation* op = MillingOp(mill, 0, 0, -2);
    op->path->AddTail(new CTech_infos_type(TECH_COMMENT, CString("un \"mot\" entre guillemets")));
    Tech(op, TECH_PAUSE, 2.5);
    op->path->AddTail(new CTech_infos_type(TECH_FUNCTION, CString("KM=\"F1\"\r\nKM=\"F2\"")));
    Tech(op, TECH_COOLANT, 5);
    Tech(op, TECH_TURRET_BRAKE, 1);
    Tech(op, TECH_TURRET_BRAKE, 0);
    Segment(op, CVector(0, 0, -2), CVector(20, 0, -2));
    Finish(op, 20, 0, -2);
    const std::vector<std::string> lines = RunLines();
    ASSERT_FALSE(lines.empty()) << (Messages().empty() ? "" : Messages().front());
    EXPECT_TRUE(Has(lines, "KM=\"un 'mot' entre guillemets\""));
    EXPECT_TRUE(Has(lines, "KM=\"pause P2.5\""));
    const int f1 = IndexOf(lines, "KM=\"F1\"");
    ASSERT_GE(f1, 0);
    EXPECT_EQ(lines[static_cast<size_t>(f1) + 1], "KM=\"F2\"");
    // Coolant 5: lateral and air, joined into one line ("#" none here).
    EXPECT_TRUE(Has(lines, "KM=\"lateral\"KM=\"air\""));
    EXPECT_TRUE(Has(lines, "KM=\"on\""));
    EXPECT_TRUE(Has(lines, "KM=\"off\""));
    // No line ends with the configured end-of-block character.
    for (const std::string& l : lines)
        EXPECT_TRUE(l.empty() || l.back() != ';') << l;
}

TEST_F(GrisoldeWritersTest, FeedsPerRevolution)
{
    config->m_Misc.Feed_Units = 1;
    // A machine that feeds 2 per revolution at 9000 (the host keeps a feed per revolution to the
    // machine's feeds per minute at the spindle speed).
    doc.m_Meca.max_feed_rate = 20000;
    const int mill = Mill();
    CTool* t = Tool_DocumentList().GetAt(Tool_DocumentList().FindIndex(mill));
    t->cut_conditions.units = 1;
    PpsTestOperation* op = AddPpsOp(mill, 5);
    Tech(op, TECH_TOOL_CHANGE);
    Tech(op, TECH_SPINDLE_CW, 9000);
    Tech(op, TECH_FEED, 2);
    Segment(op, CVector(0, 0, -2), CVector(20, 0, -2));
    Tech(op, TECH_FEED, 0);
    MoveKind(op, 6, 20, 0, 50);
    std::vector<std::string> lines = RunLines();
    ASSERT_FALSE(lines.empty()) << (Messages().empty() ? "" : Messages().front());
    std::string all;
    for (const std::string& l : lines)
        all += l + "|";
    EXPECT_TRUE(Has(lines, "F_=\"18000\"")) << all;  // the rapid retract after it is not the routing feed
    // The operations of these tests carry no definitions: the host leaves the box unset, which
    // counts as 0 (not the unset value).
    EXPECT_TRUE(Has(lines, "LA=\"2\"")) << all;

    // Without a spindle speed the per-revolution feed stops the run with a message.
    ClearOps();
    PpsTestOperation* still = AddPpsOp(mill, 5);
    Tech(still, TECH_TOOL_CHANGE);
    Tech(still, TECH_SPINDLE_CW, 0);
    Tech(still, TECH_FEED, 2);
    Segment(still, CVector(0, 0, -2), CVector(20, 0, -2));
    lines = RunLines();
    bool said = false;
    for (const std::string& m : Messages())
        said = said || m.find("Avance par tour sans vitesse de broche") != std::string::npos;
    EXPECT_TRUE(said);
    EXPECT_TRUE(lines.empty() || lines.back() != "!");
}

// Block 105's spindle speed is written whole, not rounded. The panel box's rounding is a table
// of GrisoldeConfig_test.cpp: the operations of these tests have no definitions, so the host
// gives them no box.
TEST_F(GrisoldeWritersTest, TheSpindleWordIsWhole)
{
    doc.m_Meca.max_spindle = 24000;
    const int mill = Mill();
    PpsTestOperation* op = AddPpsOp(mill, 5);
    Tech(op, TECH_TOOL_CHANGE);
    Tech(op, TECH_SPINDLE_CW, 18000.9);
    Tech(op, TECH_FEED, 500);
    Segment(op, CVector(0, 0, -2), CVector(20, 0, -2));
    const std::vector<std::string> lines = RunLines();
    ASSERT_FALSE(lines.empty()) << (Messages().empty() ? "" : Messages().front());
    EXPECT_TRUE(Has(lines, "S_A=\"18000\""));
    EXPECT_FALSE(Has(lines, "S_A=\"18001\""));
}

// The third operation, a contour of twelve elements with left compensation: its contour line
// "]3" and block 105 naming elements 3:0 to 3:11 with "WRKL"; the operations before keep their
// own numbers and "NoWRK".
TEST_F(GrisoldeWritersTest, TheThirdContourNamesItsTwelveElements)
{
    const int mill = Mill();
    for (int k = 0; k < 2; ++k) {
        PpsTestOperation* op = MillingOp(mill, 0, 10.0 * k, -2);
        Segment(op, CVector(0, 10.0 * k, -2), CVector(20, 10.0 * k, -2));
        Finish(op, 20, 10.0 * k, -2);
    }
    PpsTestOperation* third = MillingOp(mill, 0, 50, -2);
    Tech(third, TECH_CUTCOM_LEFT, 1);
    // Start, rapid, plunge, seven sides, rise and retract: twelve elements.
    CVector at(0, 50, -2);
    for (int k = 0; k < 7; ++k) {
        const CVector to(at.x + (k % 2 ? 0 : 10), at.y + (k % 2 ? 5 : 0), -2);
        Segment(third, at, to);
        at = to;
    }
    Finish(third, at.x, at.y, -2);
    const std::vector<std::string> lines = RunLines();
    ASSERT_FALSE(lines.empty()) << (Messages().empty() ? "" : Messages().front());
    const PanelProgram p = panel::Read(lines);
    ASSERT_TRUE(p.error.empty()) << p.error;
    ASSERT_EQ(p.contours.at(3).size(), 12u);
    const int contour = IndexOf(lines, "]3");
    ASSERT_GT(contour, 0);
    EXPECT_EQ(lines[static_cast<size_t>(contour) + 1], "$E0");
    EXPECT_EQ(lines[static_cast<size_t>(contour) + 2], "KP");
    EXPECT_EQ(lines[static_cast<size_t>(contour) + 6], "KO=0");
    EXPECT_EQ(lines[static_cast<size_t>(contour) + 7], "$E1");
    EXPECT_EQ(lines[static_cast<size_t>(contour) + 8], "KL");
    std::map<int, const PanelBlock*> routing;
    for (const PanelBlock& b : p.blocks)
        if (b.number == 105)
            routing[b.contour] = &b;
    ASSERT_EQ(routing.size(), 3u);
    EXPECT_EQ(routing[3]->Value("EA"), "3:0");
    EXPECT_EQ(routing[3]->Value("RK"), "WRKL");
    EXPECT_EQ(routing[3]->Value("EE"), "3:11");
    EXPECT_EQ(routing[1]->Value("RK"), "NoWRK");
    EXPECT_EQ(routing[2]->Value("EA"), "2:0");
}

// The function templates of the operation's row and column: event 0 at the cycle start, 3 at
// every height change (and on moves of other kinds), 2 after a descent, 1 at the end of the cycle.
TEST_F(GrisoldeWritersTest, FunctionTemplatesAtTheirEvents)
{
    const char* names[4] = {"start", "end", "down", "height"};
    for (int event = 0; event < 4; ++event)
        config->m_Sequence.Fct[event][1][0] = (std::string("KM=\"") + names[event] + "\"").c_str();
    const int mill = Mill();
    PpsTestOperation* op = MillingOp(mill, 0, 0, -2);
    Segment(op, CVector(0, 0, -2), CVector(20, 0, -2));
    Finish(op, 20, 0, -2);
    const std::vector<std::string> lines = RunLines();
    ASSERT_FALSE(lines.empty()) << (Messages().empty() ? "" : Messages().front());
    std::string order;
    for (const std::string& l : lines) {
        if (l.rfind("$E", 0) == 0)
            order += l.substr(2) + " ";
        for (int event = 0; event < 4; ++event)
            if (l == std::string("KM=\"") + names[event] + "\"")
                order += std::string(names[event]) + " ";
    }
    // $E0/$E1 the rapid above the start, $E2 the plunge, $E3 the cut, $E4 the rise, $E5 the
    // retract (a move of another kind).
    EXPECT_EQ(order, "start 0 1 height 2 down 3 height 4 height 5 end ");
}

// Origins by Output_Face_Change: 0 writes none, 1 at the frame change of the first operation, 2
// only once the tool change is done, 3 not right after the operation's start.
TEST_F(GrisoldeWritersTest, OriginsFollowTheFaceChangeSetting)
{
    config->m_Origins.Defaut_Origin = "KM=\"origine\"";
    const struct {
        int setting;
        int lines;
    } cases[] = {{0, 0}, {1, 1}, {2, 1}, {3, 0}};
    const int mill = Mill();
    PpsTestOperation* op = MillingOp(mill, 0, 0, -2);
    Segment(op, CVector(0, 0, -2), CVector(20, 0, -2));
    Finish(op, 20, 0, -2);
    for (const auto& c : cases) {
        SCOPED_TRACE("Output_Face_Change " + std::to_string(c.setting));
        config->m_Origins.Output_Face_Change = c.setting;
        const std::vector<std::string> lines = RunLines();
        ASSERT_FALSE(lines.empty()) << (Messages().empty() ? "" : Messages().front());
        EXPECT_EQ(CountContaining(lines, "KM=\"origine\""), c.lines);
        if (c.lines) {
            const int at = IndexOf(lines, "KM=\"origine\"");
            EXPECT_GT(at, IndexOf(lines, "]1"));
            EXPECT_LT(at, IndexOf(lines, "$E0"));
        }
    }
}

// Tools 5, none and 7 over three operations: the tool list of the start text names 5 and 7, the
// operation without a tool keeps the tool state, and neither tool change looks past the operation
// without a tool: the first finds no next tool, the third no previous one.
TEST_F(GrisoldeWritersTest, ToolsFiveNoneAndSeven)
{
    config->m_General.Start_Prog = CString(kGrisoldeStartProg) + "\r\n$tool_list";
    config->m_Sequence.ToolListFormat = "KM=\"['T'2$tool_num]\"";
    config->m_Sequence.Fct[0][1][0] = "KM=\"['P'2N$prev_tool_num] ['T'2N$tool_num] ['N'2N$next_tool_num]\"";
    const int five = AddCutter(TOOL_FAMILY_MILL, 0, 6, 5, 3000, "fraise 5");
    const int seven = AddCutter(TOOL_FAMILY_MILL, 0, 8, 7, 3000, "fraise 7");
    PpsTestOperation* first = MillingOp(five, 0, 0, -2);
    Segment(first, CVector(0, 0, -2), CVector(20, 0, -2));
    Finish(first, 20, 0, -2);
    PpsTestOperation* none = AddPpsOp(-1, 5);
    Tech(none, TECH_CYCLE_BEGIN);
    Tech(none, TECH_FEED, 0);
    MoveKind(none, 3, 30, 0, 5);
    PpsTestOperation* third = MillingOp(seven, 40, 0, -2);
    Segment(third, CVector(40, 0, -2), CVector(60, 0, -2));
    Finish(third, 60, 0, -2);
    const std::vector<std::string> lines = RunLines();
    ASSERT_FALSE(lines.empty()) << (Messages().empty() ? "" : Messages().front());
    const int list = IndexOf(lines, "KM=\"Time\"") + 1;
    ASSERT_GT(list, 0);
    ASSERT_GE(lines.size(), static_cast<size_t>(list) + 3);
    EXPECT_EQ(lines[static_cast<size_t>(list)], "KM=\"T5\"");
    EXPECT_EQ(lines[static_cast<size_t>(list) + 1], "KM=\"T7\"");
    EXPECT_EQ(lines[static_cast<size_t>(list) + 2], "");
    std::vector<std::string> cycles;
    for (const std::string& l : lines)
        if (l.rfind("KM=\"P", 0) == 0)
            cycles.push_back(l);
    ASSERT_EQ(cycles.size(), 3u);
    EXPECT_EQ(cycles[0], "KM=\"P0 T5 N0\"");
    EXPECT_EQ(cycles[1], "KM=\"P0 T5 N0\"");  // no tool: the state of the first operation
    EXPECT_EQ(cycles[2], "KM=\"P0 T7 N0\"");
    // Block 105 of each routed contour names the tool in force: the operation without a tool
    // keeps 5.
    std::vector<std::string> tno;
    for (const std::string& l : lines)
        if (l.rfind("TNO=", 0) == 0)
            tno.push_back(l);
    EXPECT_EQ(tno, (std::vector<std::string>{"TNO=\"5\"", "TNO=\"5\"", "TNO=\"7\""}));
}

// A retract (move type 2) on the face's tool axis: faces 0 and 1 write Z, 2 and 3 X, 4 and 5 Y,
// only when the value rises above the last written one; without a frame (-1) every retract
// writes the three words (modal: the changed ones). No contour element comes of a retract.
TEST_F(GrisoldeWritersTest, RetractsFollowTheFacesToolAxis)
{
    const struct {
        int face;
        int axis;          // 0 x, 1 y, 2 z: the coordinate the retract raises
        const char* rise;  // the retract line's words after the move word
    } cases[] = {{-1, 2, "Z=18.000"}, {0, 2, "Z=18.000"}, {1, 2, "Z=18.000"}, {2, 0, "X=30.000"},
                 {3, 0, "X=30.000"},  {4, 1, "Y=20.000"}, {5, 1, "Y=20.000"}};
    for (const auto& c : cases) {
        SCOPED_TRACE("face " + std::to_string(c.face));
        ClearOps();
        doc.GetDefaultRef()->GetDefinition().m_WorkplaneType = c.face;
        const int mill = Mill();
        PpsTestOperation* op = MillingOp(mill, 0, 0, -2);
        Segment(op, CVector(0, 0, -2), CVector(10, 0, -2));
        double up[3] = {10, 0, -2};
        up[c.axis] += 20;
        double down[3] = {up[0], up[1], up[2]};
        down[c.axis] -= 5;
        Tech(op, TECH_FEED, 0);
        MoveKind(op, 2, up[0], up[1], up[2]);
        MoveKind(op, 2, down[0], down[1], down[2]);
        const std::vector<std::string> lines = RunLines();
        ASSERT_FALSE(lines.empty()) << (Messages().empty() ? "" : Messages().front());
        std::vector<std::string> moves;
        for (const std::string& l : lines)
            if (l.rfind("G0", 0) == 0)
                moves.push_back(l);
        ASSERT_EQ(moves.size(), c.face < 0 ? 2u : 1u) << (moves.empty() ? "" : moves.front());
        EXPECT_EQ(moves[0], std::string("G00 ") + c.rise);
        if (c.face < 0) {
            EXPECT_EQ(moves[1], "G00 Z=13.000");
        }
        // The contour holds the cut only: its start, the approach, the plunge and the segment.
        EXPECT_EQ(CountContaining(lines, "$E"), 4);
        EXPECT_EQ(lines[static_cast<size_t>(IndexOf(lines, "$E3")) + 5], moves[0]);
    }
    doc.GetDefaultRef()->GetDefinition().m_WorkplaneType = 0;
}

// A block the host refuses (a stop code of three digits for the M word's two leading-zero
// digits) stops the run after the host's message: the program has no end and is not handed on.
TEST_F(GrisoldeWritersTest, ARefusedBlockStopsTheRun)
{
    const int mill = Mill();
    PpsTestOperation* op = MillingOp(mill, 0, 0, -2);
    Segment(op, CVector(0, 0, -2), CVector(20, 0, -2));
    Tech(op, TECH_STOP, 123);
    Segment(op, CVector(20, 0, -2), CVector(40, 0, -2));
    Finish(op, 40, 0, -2);
    const std::vector<std::string> lines = RunLines();
    bool said = false;
    for (const std::string& m : Messages())
        said = said || m.find("trop de chiffres") != std::string::npos;
    EXPECT_TRUE(said) << (Messages().empty() ? "no message" : Messages().front());
    EXPECT_TRUE(lines.empty() || lines.back() != "!");
    EXPECT_FALSE(Has(lines, "X=40.000"));
    WaitForLog(telvoLog, 300);
    EXPECT_FALSE(std::filesystem::exists(telvoLog));
    EXPECT_TRUE(TempFiles().empty());
}

// A rotary-table record: with a solved frame, RotAxis_Command with $rotaxis made of the machine's
// axis words (the angle in degrees; the engine's word spacing around the group), or those words
// alone when the command is empty; with an unsolved frame, User_Command.
TEST_F(GrisoldeWritersTest, RotaryTablesWriteTheAxisOrTheUserCommand)
{
    doc.m_Axes.axe[0] = 1;
    doc.m_Axes.m_name[0] = " b";
    config->m_Origins.User_Command = "KM=\"orientez\"";
    const struct {
        bool solved;
        const char* command;
        const char* written;
    } cases[] = {{true, "KM=\"table $rotaxis\"", "KM=\"table  B90.000 \""},
                 {true, "", "B90.000"},
                 {false, "KM=\"table $rotaxis\"", "KM=\"orientez\""}};
    const int mill = Mill();
    PpsTestOperation* op = MillingOp(mill, 0, 0, -2);
    op->path->AddTail(new CTech_infos_type(TECH_ROT_TABLES, 0, M_PI / 2, 0, 0));
    Segment(op, CVector(0, 0, -2), CVector(20, 0, -2));
    Finish(op, 20, 0, -2);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.written);
        doc.GetDefaultRef()->GetDefinition().m_SolutionExists = c.solved;
        config->m_Origins.RotAxis_Command = c.command;
        const std::vector<std::string> lines = RunLines();
        ASSERT_FALSE(lines.empty()) << (Messages().empty() ? "" : Messages().front());
        EXPECT_TRUE(Has(lines, c.written));
        EXPECT_EQ(CountContaining(lines, c.solved ? "orientez" : "table"), 0);
    }
    doc.GetDefaultRef()->GetDefinition().m_SolutionExists = true;
}

// Subprograms are written in place whatever management type the file holds (the run forces 2):
// the body after the start (answer 1) and the records after the call (answer 2) are contour
// elements of their operation.
TEST_F(GrisoldeWritersTest, SubprogramsAreWrittenInPlaceWhateverTheManagementType)
{
    BuildTwoTools();
    std::string first;
    for (int type = 0; type < 3; ++type) {
        SCOPED_TRACE("Sp_Management_Type " + std::to_string(type));
        config->m_Subprogram.Sp_Management_Type = type;
        const std::vector<std::string> lines = RunLines();
        ASSERT_FALSE(lines.empty()) << (Messages().empty() ? "" : Messages().front());
        const PanelProgram p = panel::Read(lines);
        ASSERT_TRUE(p.error.empty()) << p.error;
        // Start, rapid, plunge, the body twice (two segments each), rise, retract.
        const std::vector<PanelElement>& e = p.contours.at(1);
        ASSERT_EQ(e.size(), 9u);
        for (size_t k : {3u, 5u})
            EXPECT_NEAR(e[k].x, 20, 0.001) << k;
        for (size_t k : {4u, 6u})
            EXPECT_NEAR(e[k].x, 0, 0.001) << k;
        std::string all;
        for (const std::string& l : lines)
            all += l + "\n";
        if (type == 0)
            first = all;
        else
            EXPECT_EQ(all, first);
    }
}

// The spindle's words as a template reads them: the speed-range text VR before the S word, the
// gear code of the speed (M41 0 to 1000 and M42 800 to 3000: 900 rpm takes M42), and the start
// text with the tool's variables filled in.
TEST_F(GrisoldeWritersTest, TheSpindleWordsAndTheGearCode)
{
    config->m_ToolChange.VR = "VR";
    config->m_ToolChange.AUTOMATIC_GEAR_BOX = 0;
    const char* rows[][3] = {{"0", "1000", "M41"}, {"800", "3000", "M42"}};
    for (int i = 0; i < 2; ++i)
        for (int col = 0; col < 3; ++col)
            config->m_ToolChange.m_Grid.SetItemText(i + 1, col, rows[i][col]);
    config->m_Sequence.Fct[0][1][0] = "KM=\"[#var_s]|[gear_code]|[var_broche]\"";
    // The spindle text with the tool's variables, its "#" dropped.
    config->m_ToolChange.start_cw = "#M3 T$tool_num D$tool_diam";
    const int mill = Mill();
    PpsTestOperation* op = AddPpsOp(mill, 5);
    Tech(op, TECH_TOOL_CHANGE);
    Tech(op, TECH_SPINDLE_CW, 900);
    Tech(op, TECH_CYCLE_BEGIN);
    Tech(op, TECH_FEED, 500);
    Segment(op, CVector(0, 0, -2), CVector(20, 0, -2));
    std::vector<std::string> lines = RunLines();
    ASSERT_FALSE(lines.empty()) << (Messages().empty() ? "" : Messages().front());
    std::string line;
    for (const std::string& l : lines)
        if (l.find('|') != std::string::npos)
            line = l;
    EXPECT_NE(line.find("VRS900."), std::string::npos) << line;
    EXPECT_NE(line.find("M42"), std::string::npos) << line;
    EXPECT_NE(line.find("M3 T1 D6.000"), std::string::npos) << line;

    // An automatic gear box: no code.
    config->m_ToolChange.AUTOMATIC_GEAR_BOX = 1;
    lines = RunLines();
    for (const std::string& l : lines)
        if (l.find('|') != std::string::npos)
            line = l;
    EXPECT_EQ(line.find("M4"), std::string::npos) << line;
}

// A polyline with tool axes: KL elements through its points after the first, no move line.
TEST_F(GrisoldeWritersTest, AToolAxisPolylineIsLineElements)
{
    const int mill = Mill();
    PpsTestOperation* op = MillingOp(mill, 10, 10, -3);
    const CVector axes[3] = {{0, 0, 1}, {0, 0.1, 1}, {0, 0.2, 1}};
    const CVector pts[3] = {{10, 10, -3}, {20, 10, -3}, {20, 20, -3}};
    op->path->AddTail(new CPolylineIJK_type(3, pts, axes, 0));
    Finish(op, 20, 20, -3);
    const std::vector<std::string> lines = RunLines();
    ASSERT_FALSE(lines.empty()) << (Messages().empty() ? "" : Messages().front());
    const PanelProgram p = panel::Read(lines);
    ASSERT_TRUE(p.error.empty()) << p.error;
    const std::vector<PanelElement>& e = p.contours.at(1);
    // Start, rapid, plunge, the two pieces, rise, retract.
    ASSERT_EQ(e.size(), 7u);
    EXPECT_EQ(e[3].kind, 'L');
    EXPECT_NEAR(e[3].x, 20, 0.001);
    EXPECT_NEAR(e[3].y, 10, 0.001);
    EXPECT_EQ(e[4].kind, 'L');
    EXPECT_NEAR(e[4].x, 20, 0.001);
    EXPECT_NEAR(e[4].y, 20, 0.001);
}
