// The documents of the NC matrix: each a small machining document built by the tests for one
// class of input (arcs over a half turn and whole circles of the three planes with a helix,
// pockets of several levels with and without subprograms, every drilling phase, every coolant
// value with two tools, slow and zero feeds, frames of the three planes and a tilted one, a
// rotary table), in millimetres or in inches. A plug-in's matrix test runs each through the
// plug-in, reads the program back by a reader that shares none of the plug-in's code and
// compares the motion, feeds, spindle, tools and coolant with the host's path (Rs274Motion.h).
// Base is the plug-in's run fixture (a PpsRunTest).
#pragma once

#include "PpsProgram.h"
#include "Rs274Check.h"
#include "Rs274Motion.h"

#include "geometry/Referentiel.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <iostream>
#include <memory>
#include <random>
#include <string>
#include <vector>

// The blocks of an RS274NGC program that move at rapid (G0 in force after the block) and carry
// an F word: a rapid with a feed. Read from the language's words alone: comments in parentheses
// or after ";" left out, G codes of the motion group (0 to 3, 33, 38.n, 73, 76, 80 to 89) kept
// modal, axis words X, Y, Z, A, B, C.
inline std::vector<std::string> Ngc_RapidsWithFeed(const std::string& program)
{
    std::vector<std::string> found;
    double motion = -1;
    size_t at = 0;
    while (at < program.size()) {
        size_t end = program.find('\n', at);
        if (end == std::string::npos)
            end = program.size();
        const std::string line = program.substr(at, end - at);
        at = end + 1;
        std::string words;
        int depth = 0;
        for (char ch : line) {
            if (ch == ';' && depth == 0)
                break;
            if (ch == '(')
                ++depth;
            else if (ch == ')' && depth > 0)
                --depth;
            else if (depth == 0 && ch != ' ' && ch != '\t' && ch != '\r')
                words += static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        }
        bool feed = false, axis = false;
        for (size_t i = 0; i < words.size();) {
            const char letter = words[i++];
            const size_t from = i;
            while (i < words.size() && (std::isdigit(static_cast<unsigned char>(words[i])) || words[i] == '.' ||
                                        words[i] == '-' || words[i] == '+'))
                ++i;
            const double v = std::atof(words.substr(from, i - from).c_str());
            if (letter == 'G') {
                const double g = std::round(v * 10) / 10;
                if (g == 0 || g == 1 || g == 2 || g == 3 || g == 33 || (g >= 38 && g < 39) || g == 73 || g == 76 ||
                    (g >= 80 && g <= 89))
                    motion = g;
            } else if (letter == 'F') {
                feed = true;
            } else if (std::strchr("XYZABC", letter) && letter != 0) {
                axis = true;
            }
        }
        if (motion == 0 && feed && axis)
            found.push_back(line);
    }
    return found;
}

struct PpsMatrixCase {
    std::string name;
    int builder;  // the index of the builder in PpsMatrix::Build
};

// A plug-in's side of the NC matrix (PpsMatrix::RunMatrix): how its program is made and read
// back, and what a row asks beyond the common expectations.
struct PpsMatrixDialect {
    std::string label;  // the plug-in and its reader, as the report names them
    // The host's path of the document just built, in the program's units (units: the document's).
    std::function<std::vector<CamMove>(int units)> hostPath;
    // Runs the plug-in on the document and returns its program.
    std::function<std::string()> run;
    // The program read back by a reader that shares none of the plug-in's code (rs274 or the
    // dialect's reader of the tests): its motion, accepted when read without an error.
    std::function<Rs274Motion(const std::string& program)> read;
    // The largest distance from the host's path the comparison takes, for a document in
    // millimetres and in inches.
    double tolerance[2] = {0.001, 0.001};
    // A row that stands for something the reader or the comparison has no form for (a drilling
    // document whose cycles stand for the moves): its findings are printed, not failed; -1 none.
    int reportedBuilder = 4;
    // The expectations of a faithful program beyond the comparison's notes; none: nothing missing,
    // nothing extra and every feed right.
    std::function<void(const MotionComparison&, const std::string& program)> faithful;
    // More of a row's checks (the rotary table's turn, the program's units...), on every row.
    std::function<void(const PpsMatrixCase&, const std::string& program, const Rs274Motion&)> rowChecks;
    // After each row (the logs of the run waited for or cleared).
    std::function<void()> afterRow;
};

template <class Base>
class PpsMatrix : public PpsProgram<Base> {
protected:
    using P = PpsProgram<Base>;
    using P::AddCutter;
    using P::AddPpsOp;
    using P::Arc;
    using P::ArcThrough;
    using P::BuildCycleOp;
    using P::Feed;
    using P::Helix;
    using P::Move3;
    using P::MoveKind;
    using P::OneHole;
    using P::Seg;
    using P::Segment;
    using P::Tech;
    using P::drill;
    using P::mill;

    static std::vector<PpsMatrixCase> Cases()
    {
        return {{"arcs over a half turn and whole circles of XY, XZ and YZ, a helix", 0},
                {"pocket of two levels, the second a call of the first", 1},
                {"pocket of two levels, the second the other way round under a call", 2},
                {"pocket of three levels without subprograms", 3},
                {"every drilling phase (drilling, pecks, chip breaking, pause, reaming, boring, tapping)", 4},
                {"every coolant value, two tools", 5},
                {"slow (0.6) and zero feeds", 6},
                {"a frame of the X-Z plane", 7},
                {"a frame of the Y-Z plane", 8},
                {"a frame tilted by 30 degrees about X", 9},
                {"rotary table", 10}};
    }

    // The tools: a mill D6 in pocket 1 and a drill D5 in pocket 2 (host indexes 0 and 1).
    void Tools()
    {
        Tool_DocumentList().DeleteTools();
        mill = AddCutter(TOOL_FAMILY_MILL, 0, 6, 1, 3000, "fraise D6");
        drill = AddCutter(0, 1, 5, 2, 2000, "foret D5");
    }
    static int ToolNumber(int index) { return index + 1; }

    void Build(int builder)
    {
        Tools();
        if (rotaryAxisA)
            this->doc.m_Axes.axe[0] = 0;
        switch (builder) {
        case 0: Arcs(); break;
        case 1: Pocket(2, true, false); break;
        case 2: Pocket(2, true, true); break;
        case 3: Pocket(3, false, false); break;
        case 4: Drilling(); break;
        case 5: Coolants(); break;
        case 6: Feeds(); break;
        case 7: Frame(0); break;
        case 8: Frame(1); break;
        case 9: Frame(2); break;
        default: RotaryTable(); break;
        }
    }

    // An operation of the tool: tool change, spindle, rapid above (x, y), plunge to z at 300.
    // With a coolant value, the operation's shape and its coolant record (after the spindle's).
    PpsTestOperation* Start(int tool, double x, double y, double z, const char* text, int coolant = -1)
    {
        PpsTestOperation* op = AddPpsOp(tool, 5);
        op->text = text;
        op->coolant = coolant < 0 || !shapeCoolant ? 0 : coolant;
        Tech(op, TECH_TOOL_CHANGE);
        Tech(op, TECH_SPINDLE_CW, tool == drill ? 2000 : 3000);
        if (coolant >= 0)
            Tech(op, TECH_COOLANT, coolant);
        Feed(op, 0);
        Move3(op, 3, x, y, 5, true);
        Feed(op, 300);
        Seg(op, {x, y, 5}, {x, y, z});
        return op;
    }
    void End(PpsTestOperation* op, double x, double y, double z)
    {
        Feed(op, 300);
        Seg(op, {x, y, z}, {x, y, 5});
        Feed(op, 0);
        Move3(op, 6, x, y, 50, true);
    }

    // 270 degrees of each plane through three points, whole circles of the X-Y plane in both
    // senses, a helix of two half turns.
    void Arcs()
    {
        PpsTestOperation* op = Start(mill, 20, 10, -2, "Arcs");
        Feed(op, 500);
        const double r = 5;
        const double s = std::sqrt(0.5) * r;
        // X-Y, counter-clockwise about (15, 10): from (20, 10) by 270 degrees to (15, 5).
        ArcThrough(op, {20, 10, -2}, {15 - s, 10 + s, -2}, {15, 5, -2});
        Seg(op, {15, 5, -2}, {20, 5, -2});
        // Whole circles about (20, 10) from (20, 5), both senses.
        this->ArcTo(op, {20, 5, -2}, {20, 5, -2}, 1, {20, 10, -2});
        this->ArcTo(op, {20, 5, -2}, {20, 5, -2}, -1, {20, 10, -2});
        // X-Z: about (25, 5, -2) from (20, 5, -2) by 270 degrees to (25, 5, -7), over the top.
        ArcThrough(op, {20, 5, -2}, {25 + s, 5, -2 + s}, {25, 5, -7});
        Seg(op, {25, 5, -7}, {25, 10, -7});
        // Y-Z: about (25, 15, -7) from (25, 10, -7) by 270 degrees to (25, 15, -2).
        ArcThrough(op, {25, 10, -7}, {25, 15 + s, -7 - s}, {25, 15, -2});
        // A helix of two half turns about (25, 20) from (25, 15, -2) down to -4.
        Seg(op, {25, 15, -2}, {30, 20, -2});
        Helix(op, {30, 20, -2}, {20, 20, -3}, 1, {25, 20, -2});
        Helix(op, {20, 20, -3}, {30, 20, -4}, 1, {25, 20, -3});
        End(op, 30, 20, -4);
    }

    // A ring of four segments at height z about (10..30, 10..20), in the path's sense or the
    // other way round.
    void Ring(PpsTestOperation* op, double z, bool reversed)
    {
        const CVector p[4] = {CVector(10, 10, z), CVector(30, 10, z), CVector(30, 20, z), CVector(10, 20, z)};
        for (int i = 0; i < 4; ++i) {
            const int a = reversed ? (4 - i) % 4 : i, b = reversed ? (7 - i) % 4 : (i + 1) % 4;
            Seg(op, {p[a].x, p[a].y, p[a].z}, {p[b].x, p[b].y, p[b].z});
        }
    }
    void Pocket(int levels, bool subprograms, bool reverseSecond)
    {
        PpsTestOperation* op = Start(mill, 10, 10, -1, "Poche");
        for (int l = 0; l < levels; ++l) {
            const double z = -1.0 * (l + 1);
            if (l > 0) {
                Feed(op, 300);
                Seg(op, {10, 10, z + 1}, {10, 10, z});
            }
            Feed(op, 500);
            if (subprograms)
                Tech(op, l == 0 ? TECH_SUB_BEGIN : TECH_SUB_CALL, 1);
            Ring(op, z, reverseSecond && l == 1);
            if (subprograms)
                Tech(op, TECH_SUB_END, 1);
        }
        End(op, 10, 10, -1.0 * levels);
    }

    // One hole operation of the drill per cycle; the tap's spindle reversed at its bottom.
    void Drilling()
    {
        HoleCycleSpec peck = OneHole(2, "4", 2), chips = OneHole(0, "4", 2), pause = OneHole(3, "1", 2);
        chips.phaseType = 1;
        pause.pauseType = 1;
        pause.pause = 0.5;
        const HoleCycleSpec specs[] = {OneHole(0, "1", 2), peck, chips, pause, OneHole(4, "1", 2), OneHole(5, "1", 2)};
        double x = 10;
        for (HoleCycleSpec s : specs) {
            s.holes = {{x, 20, 0}, {x, 40, 0}};
            x += 20;
            PpsTestOperation* op = BuildCycleOp(s);  // its coolant record 1, as its shape says
            op->coolant = shapeCoolant ? 1 : 0;
        }
        PpsTestOperation* tap = AddPpsOp(drill, 5);
        tap->text = "Taraudage";
        tap->coolant = 0;
        Tech(tap, TECH_SPINDLE_CW, 300);
        Feed(tap, 0);
        Move3(tap, 3, 150, 20, 3, true);
        Feed(tap, 300);
        Seg(tap, {150, 20, 3}, {150, 20, -10});
        Tech(tap, TECH_SPINDLE_CCW, 300);
        Seg(tap, {150, 20, -10}, {150, 20, 3});
        Tech(tap, TECH_SPINDLE_CW, 2000);
        Feed(tap, 0);
        Move3(tap, 6, 150, 20, 50, true);
    }

    // Coolant records of every value of the two types the shipped mill names, with two tools.
    void Coolants()
    {
        int n = 0;
        for (int value : {1, 2, 3, 0}) {
            PpsTestOperation* op = Start(n % 2 ? drill : mill, 10 + 20 * n, 10, -2, "Arrosage", value);
            Feed(op, 500);
            Seg(op, {10.0 + 20 * n, 10, -2}, {20.0 + 20 * n, 10, -2});
            End(op, 20 + 20 * n, 10, -2);
            ++n;
        }
    }

    // A cut at 0.6 mm/min (the F word's unit rounds it to 1, not 0) and a segment at the rapid
    // feed 0.
    void Feeds()
    {
        PpsTestOperation* op = Start(mill, 0, 0, -2, "Avances");
        Feed(op, 0.6);
        Seg(op, {0, 0, -2}, {0, 10, -2});
        Feed(op, 500);
        Seg(op, {0, 10, -2}, {10, 10, -2});
        Feed(op, 300);
        Seg(op, {10, 10, -2}, {10, 10, 5});
        Feed(op, 0);
        Seg(op, {10, 10, 5}, {40, 30, 5});
        Feed(op, 300);
        Seg(op, {40, 30, 5}, {40, 30, -2});
        End(op, 40, 30, -2);
    }

    // A square with a half circle after a cut in the default frame, in a frame of the X-Z plane
    // (0), the Y-Z plane (1) or one tilted by 30 degrees about X (2), carried into the machine
    // by its frame (no origin number).
    void Frame(int i)
    {
        PpsTestOperation* plain = Start(mill, 0, 0, -2, "Sans repere");
        Feed(plain, 500);
        Seg(plain, {0, 0, -2}, {10, 0, -2});
        End(plain, 10, 0, -2);
        const int types[3] = {2, 4, 0};
        CMatrix44 placement;
        if (i == 2)
            placement.SetRotation(0, 30 * M_PI / 180);
        placement.SetTranslation(50, 0, 0);
        frames.push_back(MakeFrame(placement, "", i == 0 ? "XZ" : i == 1 ? "YZ" : "Incline"));
        frames.back()->GetDefinition().m_WorkplaneType = types[i];
        PpsTestOperation* op = Start(mill, 0, 0, -2, "Repere");
        op->attributes.SetReferential(frames.back().get());
        Feed(op, 500);
        Seg(op, {0, 0, -2}, {10, 0, -2});
        Seg(op, {10, 0, -2}, {10, 10, -2});
        Arc(op, CVector(10, 10, -2), CVector(0, 10, -2), 1, CVector(5, 10, -2));
        Seg(op, {0, 10, -2}, {0, 0, -2});
        End(op, 0, 0, -2);
    }

    // A rotary-table record (90 degrees on the first axis) before a cut; with rotaryAxisA the
    // machine's first extra axis is an active A.
    void RotaryTable()
    {
        if (rotaryAxisA) {
            this->doc.m_Axes.m_name[0] = "A";
            this->doc.m_Axes.axe[0] = 1;
        }
        PpsTestOperation* op = Start(mill, 0, 0, -2, "Table");
        op->path->AddTail(new CTech_infos_type(TECH_ROT_TABLES, 0, M_PI / 2, 0, 0));
        Feed(op, 500);
        Seg(op, {0, 0, -2}, {20, 0, -2});
        End(op, 20, 0, -2);
    }

    // A document drawn from 'seed': one to four operations, each a milling operation of random
    // segments, arcs and vertical moves under random feeds (0, below a unit, a unit, ordinary),
    // compensation records and a subprogram call, or a hole operation of a random cycle.
    void Hostile(unsigned seed)
    {
        Tools();
        std::mt19937 g(seed);
        hostileHoles = false;
        auto pick = [&](int n) { return static_cast<int>(g() % static_cast<unsigned>(n)); };
        const double feeds[] = {0, 0.3, 0.6, 1, 158, 500};
        const int ops = 1 + pick(4);
        for (int o = 0; o < ops; ++o) {
            if (pick(3) == 0) {
                HoleCycleSpec h = OneHole(pick(7), pick(2) ? "1" : "3", 2);
                h.phaseType = pick(2);
                h.pauseType = pick(2);
                h.pause = h.pauseType ? 0.5 : 0;
                h.holes = {{10.0 + 10 * o, 10, 0}, {10.0 + 10 * o, 30, 0}};
                BuildCycleOp(h);
                hostileHoles = true;
                continue;
            }
            CVector at(10 + 10 * o, 10, -1);
            PpsTestOperation* op = Start(o % 2 ? drill : mill, at.x, at.y, at.z, "Hasard", pick(5) - 1);
            const int pieces = 2 + pick(8);
            bool sub = false, compensation = false;
            for (int i = 0; i < pieces; ++i) {
                switch (pick(7)) {
                case 0: Feed(op, feeds[pick(6)]); break;
                case 1:
                    if (!hostileCompensation)
                        break;
                    // On when off, off when on, as a strategy writes it.
                    Tech(op, compensation ? TECH_CUTCOM_OFF : pick(2) ? TECH_CUTCOM_LEFT : TECH_CUTCOM_RIGHT, 1);
                    compensation = !compensation;
                    break;
                case 2: {
                    const CVector b(at.x, at.y, pick(2) ? 2.0 : -2.0);
                    Seg(op, {at.x, at.y, at.z}, {b.x, b.y, b.z});
                    at = b;
                    break;
                }
                case 3: {
                    const CVector b(at.x + 5, at.y, at.z);
                    this->ArcTo(op, at, b, pick(2) ? 1 : -1, CVector(at.x + 2.5, at.y, at.z));
                    at = b;
                    break;
                }
                case 4:
                    // A body of one segment, back at a feed, and its call with the host's
                    // elements of the call (as a pocket's levels are sent).
                    if (!sub && !compensation) {
                        sub = true;
                        const CVector b(at.x, at.y + 5, at.z);
                        Feed(op, 300);
                        Tech(op, TECH_SUB_BEGIN, 1);
                        Seg(op, {at.x, at.y, at.z}, {b.x, b.y, b.z});
                        Tech(op, TECH_SUB_END, 1);
                        Seg(op, {b.x, b.y, b.z}, {at.x, at.y, at.z});
                        Tech(op, TECH_SUB_CALL, 1);
                        Seg(op, {at.x, at.y, at.z}, {b.x, b.y, b.z});
                        Tech(op, TECH_SUB_END, 1);
                        at = b;
                        break;
                    }
                    [[fallthrough]];
                default: {
                    const CVector b(at.x + pick(11) - 5, at.y + pick(11) - 5, at.z);
                    Seg(op, {at.x, at.y, at.z}, {b.x, b.y, b.z});
                    at = b;
                    break;
                }
                }
            }
            if (compensation)
                Tech(op, TECH_CUTCOM_OFF, 1);
            End(op, at.x, at.y, at.z);
        }
    }

    // Runs check(k, units, name) on every document of the matrix in millimetres (units 0) and in
    // inches (1), each built in its units, 'name' the row's ("..., inches" for inches).
    template <class F>
    void ForEachDocument(F check)
    {
        for (const PpsMatrixCase& k : Cases())
            for (int units : {0, 1}) {
                const std::string name = k.name + (units ? ", inches" : "");
                SCOPED_TRACE(name);
                this->ClearOps();
                frames.clear();
                this->SetUnits(units);
                Build(k.builder);
                check(k, units, name);
            }
    }
    // The NC matrix through a plug-in: every document in millimetres and in inches run, read
    // back and compared with the host's path; each finding fails the row (printed on the
    // dialect's reported row) and each row goes to the report.
    void RunMatrix(const PpsMatrixDialect& d)
    {
        ForEachDocument([&](const PpsMatrixCase& k, int units, const std::string& name) {
            const std::vector<CamMove> cam = d.hostPath(units);
            const std::string program = d.run();
            this->SetUnits(0);
            const Rs274Motion m = d.read(program);
            const MotionComparison c = Motion_Compare(cam, m.moves, d.tolerance[units ? 1 : 0]);
            if (k.builder == d.reportedBuilder) {
                if (!m.error.empty())
                    std::cout << "  " << m.error << "\n";
                for (const std::string& n : c.notes)
                    std::cout << "  " << n << "\n";
            } else {
                EXPECT_TRUE(m.accepted) << m.error << "\n" << program;
                for (const std::string& n : c.notes)
                    ADD_FAILURE() << n;
                if (d.faithful)
                    d.faithful(c, program);
                else
                    EXPECT_EQ(c.missing + c.extra + c.feedErrors, 0) << program;
            }
            if (d.rowChecks)
                d.rowChecks(k, program, m);
            Rs274_Report(d.label, name, m, c);
            if (d.afterRow)
                d.afterRow();
        });
    }

    // Runs check() on the generated documents of seeds 0 to count - 1.
    template <class F>
    void ForEachGenerated(unsigned count, F check)
    {
        for (unsigned seed = 0; seed < count; ++seed) {
            SCOPED_TRACE(seed);
            this->ClearOps();
            Hostile(seed);
            check();
        }
    }

    // The host's path of the document (its own units), with its technology.
    std::vector<CamMove> HostPath(int (*coolant)(int record), double scale = 1)
    {
        const std::vector<RecPpCall> calls = this->RecordedCalls();
        std::vector<CamMove> cam = CamPath_Scaled(calls, scale);
        CamPath_AddTechnology(calls, cam, &ToolNumber, coolant);
        return cam;
    }

    std::vector<std::unique_ptr<CReferentiel>> frames;
    // The operations' shapes carry the coolant of their record (a plug-in whose spindle start
    // turns "the coolant" on from it clears this: the matrix's coolant comes from the records).
    bool shapeCoolant = true;
    // The rotary-table document runs on a machine whose first extra axis is an active A.
    bool rotaryAxisA = false;
    // The last generated document has a hole operation.
    bool hostileHoles = false;
    // The generated documents switch the cutter compensation.
    bool hostileCompensation = true;
};

// The A coordinate in force at the last straight cut of rs274's canonical calls
// (STRAIGHT_FEED(x, y, z, a, b, c)); NaN when there is none.
inline double Rs274_AAtLastCut(const std::string& canon)
{
    double a = std::nan("");
    for (size_t at = canon.find("STRAIGHT_FEED("); at != std::string::npos; at = canon.find("STRAIGHT_FEED(", at + 1)) {
        size_t comma = at;
        for (int k = 0; k < 3 && comma != std::string::npos; ++k)
            comma = canon.find(',', comma + 1);
        if (comma != std::string::npos)
            a = std::atof(canon.c_str() + comma + 1);
    }
    return a;
}
