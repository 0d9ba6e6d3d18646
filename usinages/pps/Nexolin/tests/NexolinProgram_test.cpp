// The end-to-end program: the NC file equal to the expected file, and read back by the
// independent reader against the elements the host gives for the same document.
#include "GcodeReader.h"
#include "NexolinProgram.h"

namespace {

// One unit of the last decimal of the formats (4.3), numbers being cut.
constexpr double kUnit = 0.001 + 1e-9;

bool Near(double a, double b, double tol = kUnit)
{
    return std::fabs(a - b) <= tol;
}

// A motion element as the host gives it (recorded by the recording plug-in).
struct HostMove {
    // CycleEnd: the holes of a canned cycle are drilled here; the tool is left at the last hole's
    // R level.
    enum Type { Straight, Arc, Helix, Curve, CycleEnd } type = Straight;
    bool rapid = false;
    bool firstAfterToolChange = false;
    double feed = 0;
    double x = 0, y = 0, z = 0;
    double cx = 0, cy = 0, cz = 0, radius = 0;
    int sense = 0;  // arcs and helices: 1 counter-clockwise, -1 clockwise
    std::string what;
};

// A hole of a canned cycle as the cycle table gives it.
struct CycleHole {
    double x, y, bottom, r, q, l;
    int code;
};

class NexolinEndToEndTest : public NexolinProgramTest {
protected:
    // The host's elements of the document, in a run of the recording plug-in that writes every
    // repetition in full; what the plug-in leaves out is left out: moves of kinds 1 and 5, the
    // moves after a tool change before the first element, and the moves of the operations whose
    // holes a canned cycle carries, up to their last hole.
    std::vector<HostMove> HostMoves()
    {
        const std::vector<RecPpCall> calls = RecordedCalls();
        // The last subprogram end of each operation.
        std::map<int, size_t> lastEnd;
        int op = -1;
        for (size_t i = 0; i < calls.size(); ++i) {
            if (calls[i].name == "Pp_Begin_Shape")
                ++op;
            if (calls[i].name == "Pp_End_Sub")
                lastEnd[op] = i;
        }
        std::vector<HostMove> out;
        bool firstMove = false;
        op = -1;
        for (size_t i = 0; i < calls.size(); ++i) {
            const RecPpCall& c = calls[i];
            if (c.name == "Pp_Begin_Shape")
                ++op;
            if (c.name == "Pp_Tool_Change")
                firstMove = true;
            const bool replaced = CycleOp(op) && i < lastEnd[op];
            if (CycleOp(op) && i == lastEnd[op]) {
                const HoleCycleSpec& s = specs[static_cast<size_t>(op - 3)];
                const HolePoint& h = s.holes.back();
                HostMove end;
                end.type = HostMove::CycleEnd;
                end.x = h.x;
                end.y = h.y;
                end.z = h.z + (s.cycleType == 6 || s.safety <= 0 ? s.rapidApproach : s.safety);
                end.what = "the holes of operation " + std::to_string(op);
                out.push_back(end);
            }
            HostMove m;
            m.x = c.values[0];
            m.y = c.values[1];
            m.z = c.values[2];
            m.feed = c.feed;
            m.what = c.name + " of operation " + std::to_string(op);
            if (c.name == "Pp_Goto") {
                if (c.moveKind == 1 || c.moveKind == 5 || (firstMove && c.moveKind != 4 && c.moveKind != 17))
                    continue;
                m.rapid = true;
            } else if (c.name == "Pp_Segment") {
                m.rapid = c.feed == 0;
            } else if (c.name == "Pp_Arc") {
                m.type = HostMove::Arc;
                m.cx = c.centre[0];
                m.cy = c.centre[1];
                m.cz = c.centre[2];
                m.radius = std::fabs(c.radius);
                m.sense = c.radius < 0 ? -1 : 1;
            } else if (c.name == "Pp_Spline") {
                m.type = c.splineKind == 1 && (c.turnCode == 2 || c.turnCode == 3) ? HostMove::Helix : HostMove::Curve;
                m.cx = c.centre[0];
                m.cy = c.centre[1];
                m.sense = c.splineFlag < 0 ? -1 : 1;
            } else {
                continue;
            }
            if (c.name != "Pp_Goto") {
                m.firstAfterToolChange = firstMove;
                firstMove = false;
            }
            if (!replaced)
                out.push_back(m);
        }
        return out;
    }
    // The operations whose holes a canned cycle carries: the hole operations of one phase.
    bool CycleOp(int op) const
    {
        const int first = 3;
        return op >= first && op - first < static_cast<int>(specs.size()) && specs[static_cast<size_t>(op - first)].phases == 1;
    }
    // The cycle table of the configuration fixture for the operations of one phase.
    std::vector<CycleHole> CycleHoles() const
    {
        std::vector<CycleHole> out;
        for (const HoleCycleSpec& s : specs) {
            if (s.phases != 1)
                continue;
            const int passes = std::atoi(s.passes.c_str());
            for (const HolePoint& h : s.holes) {
                const double approach = h.z + s.rapidApproach;
                const double safety = s.safety > 0 ? h.z + s.safety : approach;
                const bool equal = Near(safety, approach, 1e-9);
                CycleHole c{h.x, h.y, h.z - s.depth, s.cycleType == 6 ? approach : safety, NAN, NAN, 0};
                switch (s.cycleType) {
                case 4:
                    c.code = 69;
                    break;
                case 5:
                    c.code = 66;
                    break;
                case 6:
                    c.code = 64;
                    break;
                default:
                    if (passes == 1)
                        c.code = equal ? 61 : 82;
                    else
                        c.code = equal ? (s.phaseType == 1 ? 61 : 63) : 85;
                    if (passes > 1)
                        c.q = -(s.rapidApproach + s.depth) / passes * (passes <= 2 ? 1.1 : passes <= 5 ? 1.25 : 1.4);
                    if (!equal)
                        c.l = approach;
                    break;
                }
                out.push_back(c);
            }
        }
        return out;
    }
    // The dialect of the configuration fixture.
    GcodeDialect Dialect() const
    {
        GcodeDialect d;
        d.rawLines = {"MIVO ESSAI NEXOLIN"};
        d.arcFormat = 1;
        d.blockStep = 10;
        d.cycleCodes = {61, 63, 69, 66, 64, 82, 85};
        return d;
    }
    // The fixture with lines of it replaced (each must occur).
    void Configure(const std::vector<std::pair<std::string, std::string>>& replacements)
    {
        UseFixture();
        ReplaceInFile(dpp, replacements);
    }
    std::string RunFixture()
    {
        std::error_code ec;
        std::filesystem::remove(NcPath(), ec);
        std::filesystem::remove(telvoLog, ec);
        RunTo(NcPath());
        WaitForLog(telvoLog);
        return Read(NcPath());
    }
};

// The played program against the host's elements: every end point in order, each reached only
// through steps towards it (every axis at its old or its new value), cut moves at the element's
// feed, arcs with their end, centre and sense or as points on the arc, helices as one block with
// their end and centre; the holes of the canned cycles with the cycle table's values; no move
// added.
std::vector<std::string> Compare(const GcodeProgram& p, const std::vector<HostMove>& host,
                                 const std::vector<CycleHole>& holes, const std::vector<size_t>& holesPerOp,
                                 double splitTolerance)
{
    std::vector<std::string> errors = p.errors;
    if (!errors.empty())
        return errors;
    // The moves, without the holes and the links between the holes of one operation.
    std::vector<GcodeMove> moves;
    std::vector<GcodeMove> played;
    size_t hole = 0, op = 0, inOp = 0;
    for (const GcodeMove& m : p.moves) {
        if (m.kind == GcodeMove::Hole) {
            played.push_back(m);
            ++hole;
            ++inOp;
            if (op < holesPerOp.size() && inOp == holesPerOp[op]) {
                ++op;
                inOp = 0;
            }
            continue;
        }
        if (inOp > 0) {
            if (m.kind == GcodeMove::Line || m.kind == GcodeMove::ArcCw || m.kind == GcodeMove::ArcCcw)
                errors.push_back("line " + std::to_string(m.line) + ": a cut between the holes of a cycle");
            continue;
        }
        moves.push_back(m);
    }
    if (played.size() != holes.size())
        errors.push_back(std::to_string(played.size()) + " holes drilled, " + std::to_string(holes.size()) + " wanted");
    for (size_t i = 0; i < played.size() && i < holes.size(); ++i) {
        const GcodeMove& m = played[i];
        const CycleHole& h = holes[i];
        const std::string at = "line " + std::to_string(m.line) + ": ";
        if (!Near(m.x, h.x) || !Near(m.y, h.y) || !Near(m.z, h.bottom) || !Near(m.r, h.r))
            errors.push_back(at + "a hole at another place or depth");
        if (m.code != h.code)
            errors.push_back(at + "a hole of cycle G" + std::to_string(m.code) + ", G" + std::to_string(h.code) + " wanted");
        if (std::isnan(h.q) != std::isnan(m.q) || (!std::isnan(h.q) && !Near(m.q, h.q)))
            errors.push_back(at + "a hole of another pass depth");
        if (std::isnan(h.l) != std::isnan(m.l) || (!std::isnan(h.l) && !Near(m.l, h.l)))
            errors.push_back(at + "a hole of another approach level");
    }

    size_t k = 0;
    double px = NAN, py = NAN, pz = NAN;
    auto same = [](double a, double b) { return std::isnan(b) || Near(a, b); };
    for (const HostMove& e : host) {
        if (e.type == HostMove::CycleEnd) {
            px = e.x;
            py = e.y;
            pz = e.z;
            continue;
        }
        if (Near(e.x, px) && Near(e.y, py) && Near(e.z, pz))
            continue;  // a move to where the tool is writes nothing
        bool reached = false;
        while (k < moves.size() && !reached) {
            const GcodeMove& d = moves[k++];
            const std::string at = "line " + std::to_string(d.line) + " (" + e.what + "): ";
            const bool cut = d.kind == GcodeMove::Line || d.kind == GcodeMove::ArcCw || d.kind == GcodeMove::ArcCcw;
            const bool arc = d.kind == GcodeMove::ArcCw || d.kind == GcodeMove::ArcCcw;
            if (e.rapid && cut)
                errors.push_back(at + "a rapid written as a cut");
            if (!e.rapid && !cut && !(d.kind == GcodeMove::Position && e.firstAfterToolChange))
                errors.push_back(at + "a cut written as a rapid");
            if (!e.rapid && cut && !Near(d.feed, e.feed, 1e-9))
                errors.push_back(at + "a cut at feed " + std::to_string(d.feed) + ", " + std::to_string(e.feed) + " wanted");
            // The positioning after a tool change stands for the moves left out before it.
            const bool positioning = d.kind == GcodeMove::Position && e.firstAfterToolChange;
            switch (positioning ? HostMove::Curve : e.type) {
            case HostMove::Straight:
                if (arc || !(same(d.x, px) || Near(d.x, e.x)) || !(same(d.y, py) || Near(d.y, e.y)) ||
                    !(same(d.z, pz) || Near(d.z, e.z))) {
                    errors.push_back(at + "a move that the input does not have");
                    return errors;
                }
                break;
            case HostMove::Arc:
                if (arc) {
                    if (!Near(d.cx, e.cx) || !Near(d.cy, e.cy) || !Near(e.cz, d.z) ||
                        (d.kind == GcodeMove::ArcCcw) != (e.sense > 0) ||
                        std::fabs(std::hypot(d.x - e.cx, d.y - e.cy) - e.radius) > 2 * kUnit) {
                        errors.push_back(at + "an arc of another centre, sense or radius");
                        return errors;
                    }
                } else {
                    const double r = std::sqrt((d.x - e.cx) * (d.x - e.cx) + (d.y - e.cy) * (d.y - e.cy) +
                                               (d.z - e.cz) * (d.z - e.cz));
                    if (std::fabs(r - e.radius) > splitTolerance + 2 * kUnit) {
                        errors.push_back(at + "a point off the arc");
                        return errors;
                    }
                }
                break;
            case HostMove::Helix:
                if (!arc || d.k == 0 || !Near(d.cx, e.cx) || !Near(d.cy, e.cy) || (d.kind == GcodeMove::ArcCcw) != (e.sense > 0)) {
                    errors.push_back(at + "a helix not written as one helical block");
                    return errors;
                }
                break;
            case HostMove::Curve:
            case HostMove::CycleEnd:
                break;
            }
            reached = Near(d.x, e.x) && Near(d.y, e.y) && Near(d.z, e.z, 2 * kUnit);
            if (!reached && e.type == HostMove::Helix) {
                errors.push_back(at + "a helix that ends elsewhere");
                return errors;
            }
        }
        if (!reached) {
            errors.push_back(e.what + ": the point (" + std::to_string(e.x) + ", " + std::to_string(e.y) + ", " +
                             std::to_string(e.z) + ") is never reached");
            return errors;
        }
        px = e.x;
        py = e.y;
        pz = e.z;
    }
    if (k != moves.size())
        errors.push_back("line " + std::to_string(moves[k].line) + ": moves after the last element");
    return errors;
}

std::vector<size_t> HolesPerOp(const std::vector<HoleCycleSpec>& specs)
{
    std::vector<size_t> out;
    for (const HoleCycleSpec& s : specs)
        if (s.phases == 1)
            out.push_back(s.holes.size());
    return out;
}


TEST_F(NexolinEndToEndTest, TheProgramIsTheExpectedFileAndReadsBackAsTheHostsElements)
{
    UseFixture();
    BuildEndToEndProgram();
    const std::string nc = RunFixture();
    EXPECT_FALSE(IsLoaded(MIVO_NEXOLIN_PLUGIN));
    EXPECT_TRUE(Messages().empty()) << Messages().front();
    // The dialog proposed the document's name in NC_Programs with the extension "iso".
    ASSERT_EQ(UiTestFileDialogs().size(), 1u);
    EXPECT_EQ(std::string(UiTestFileDialogs()[0].fileName.GetString()), NcPath());
    EXPECT_EQ(std::string(UiTestFileDialogs()[0].filter.GetString()), "Fichiers Iso (*.ISO)|*.iso|Tous les fichiers (*.*)|*.*||");
    if (getenv("NEXOLIN_WRITE_EXPECTED"))
        std::ofstream(getenv("NEXOLIN_WRITE_EXPECTED"), std::ios::binary) << ReplaceFirst(nc, NcPath(), "@NC_PATH@");
    // The expected file holds "@NC_PATH@" where the run writes the path of its NC file.
    EXPECT_EQ(nc, ReplaceFirst(Read(MIVO_NEXOLIN_FIXTURES "/expected_run.iso"), "@NC_PATH@", NcPath()));
    EXPECT_TRUE(TempFiles().empty());
    EXPECT_EQ(Read(telvoLog), NcPath() + "\n-m:3\n");

    const GcodeProgram p = ReadGcode(nc, Dialect());
    const std::vector<HostMove> host = HostMoves();
    ASSERT_GT(host.size(), 40u);
    EXPECT_EQ(Compare(p, host, CycleHoles(), HolesPerOp(specs), 0.01), std::vector<std::string>());
    // The modal state the blocks set: the two tools, compensation on the contour with the
    // tool's corrector, the pocket's repeated range.
    EXPECT_EQ(p.tools, (std::vector<int>{1, 2}));
    int compensated = 0;
    for (const GcodeMove& m : p.moves)
        if (m.compensation == 41) {
            EXPECT_EQ(m.corrector, 1);
            ++compensated;
        }
    EXPECT_EQ(compensated, 11);
    EXPECT_EQ(p.ranges, 2);
}

TEST_F(NexolinEndToEndTest, TheReaderFailsOnAWrongNumberOrADroppedBlock)
{
    UseFixture();
    BuildEndToEndProgram();
    const std::string nc = RunFixture();
    const std::vector<HostMove> host = HostMoves();
    ASSERT_TRUE(Compare(ReadGcode(nc, Dialect()), host, CycleHoles(), HolesPerOp(specs), 0.01).empty());
    const std::pair<std::string, std::string> damages[] = {
        {" G1 X37\r\n", " G1 X37.5\r\n"},              // a wrong coordinate
        {" G3 X3 Y0 I3 J3\r\n", " G3 X3 Y0 I3 J4\r\n"},  // a wrong centre
        {" I12 J10 K-3\r\n", " I12 J10 K-2\r\n"},       // a wrong helix pitch
        {" X35\r\n", " X36\r\n"},                       // a hole at a wrong place
        {"QZ-3.75", "QZ-3.5"},                          // a wrong pass depth
        {" Z-8 R2 F100", " Z-7 R2 F100"},               // a wrong hole depth
        {"H1N", "H1N1"},                                // a repeat of a range that is not there
        {" F500\r\n", " F400\r\n"},                     // a wrong feed
    };
    for (const auto& d : damages) {
        const std::string damaged = ReplaceFirst(nc, d.first, d.second);
        ASSERT_NE(damaged, nc) << d.first;
        EXPECT_FALSE(Compare(ReadGcode(damaged, Dialect()), host, CycleHoles(), HolesPerOp(specs), 0.01).empty())
            << d.first;
    }
    // A dropped block: each line of the file in turn.
    std::vector<std::string> lines = CrLfLines(nc);
    int accepted = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        std::string damaged;
        for (size_t k = 0; k < lines.size(); ++k)
            if (k != i)
                damaged += lines[k] + "\r\n";
        if (Compare(ReadGcode(damaged, Dialect()), host, CycleHoles(), HolesPerOp(specs), 0.01).empty()) {
            ++accepted;
            ADD_FAILURE() << "line " << i + 1 << " dropped reads as the host's elements: " << lines[i];
        }
    }
    EXPECT_EQ(accepted, 0);
    // A line that is no block of the dialect.
    EXPECT_FALSE(ReadGcode(ReplaceFirst(nc, "\r\nN10 ", "\r\nW10 "), Dialect()).errors.empty());
}

TEST_F(NexolinEndToEndTest, SubprogramFormsZeroAndTwoReadBackToTheSameMotion)
{
    Configure({});
    BuildEndToEndProgram();
    const std::vector<HostMove> host = HostMoves();
    const GcodeProgram ranges = ReadGcode(RunFixture(), Dialect());
    ASSERT_TRUE(Compare(ranges, host, CycleHoles(), HolesPerOp(specs), 0.01).empty());
    for (const char* form : {"0", "2"}) {
        Configure({{"Sp_Management_Type = \"1\"", std::string("Sp_Management_Type = \"") + form + "\""}});
        const std::string nc = RunFixture();
        EXPECT_TRUE(Messages().empty()) << form;
        const GcodeProgram p = ReadGcode(nc, Dialect());
        EXPECT_EQ(Compare(p, host, CycleHoles(), HolesPerOp(specs), 0.01), std::vector<std::string>()) << form;
        // The same moves, one for one.
        ASSERT_EQ(p.moves.size(), ranges.moves.size()) << form;
        for (size_t i = 0; i < p.moves.size(); ++i) {
            const GcodeMove& a = p.moves[i];
            const GcodeMove& b = ranges.moves[i];
            EXPECT_TRUE(a.kind == b.kind && Near(a.x, b.x) && Near(a.y, b.y) && Near(a.z, b.z) && Near(a.feed, b.feed, 1e-9))
                << form << ": move " << i << " at line " << a.line;
        }
        if (std::string(form) == "0")
            EXPECT_FALSE(p.calls.empty());
        else
            EXPECT_TRUE(p.calls.empty() && p.ranges == 0);
    }
}

} // namespace
