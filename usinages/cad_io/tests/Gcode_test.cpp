// ISO programs: the tokenizer's table and small programs run through the queries that the
// document's reader loop makes after every block.
#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <memory>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "CadTestUtil.h"
#include "cad_io/Gcode.h"
#include "cad_io/ImportReport.h"

using namespace cadtest;

namespace {

std::string Describe(const GcodeTokenList& l)
{
    static const char* names[] = {"", "G90", "G91", "G92", "G0", "G1", "G2", "G3", "G17", "G18", "G19", "X", "Y", "Z",
                                  "I", "J", "K", "R", "N", "+", "-", "*", "/", "=", "(", ")", "int", "dec", "var",
                                  "SIN", "COS", "TAN", "EXP", "LOG", "GOTO", "FOR", "TO", "STEP", "NEXT", "IF", "THEN",
                                  "ELSE", "==", "!=", ">", "<", ">=", "<=", "AND", "OR", "!"};
    std::string s;
    for (int i = 0; i < l.GetCount(); ++i) {
        const GcodeToken& t = l.Get(i);
        if (!s.empty())
            s += ' ';
        s += names[t.type];
        if (!t.text.IsEmpty())
            s += std::string(":") + static_cast<const char*>(t.text);
    }
    return s;
}

std::string Tokens(const char* line)
{
    GcodeTokenList l;
    GcodeTokenizeLine(l, line);
    return Describe(l);
}

struct Move {
    char kind;  // 'L' segment, 'A' arc
    CVector start, end, centre, middle;
};

// The document's loop over a program: blocks interpreted, segments and plane arcs made.
struct Program {
    std::vector<Move> moves;
    GcodeState state;
    CImportReport report;
    CVector current{0, 0, 0};
    int blocks = 0;

    explicit Program(const std::string& text)
    {
        report.Reset("p.iso");
        state.report = &report;
        const std::string path = WriteFile("p.iso", text);
        FILE* f = std::fopen(path.c_str(), "rb");
        std::string line;
        while (GcodeReadLine(f, &line)) {
            ++blocks;
            GcodeTokenList tokens;
            GcodeTokenizeLine(tokens, line.c_str());
            GcodeInterpretBlock(tokens, state, f);
            const CVector t = GcodeTargetPosition(current, state);
            switch (state.motion) {
            case GC_G92:
                state.motion = GC_G1;
                break;
            case GC_G0:
                current = t;
                break;
            case GC_G1:
                if (GcodeAnyWordSet(state) && !current.IsNear(t, 2.5e-7))
                    moves.push_back(Move{'L', current, t, {}, {}});
                current = t;
                break;
            case GC_G2:
            case GC_G3: {
                const CVector n = GcodePlaneNormal(state);
                CVector e = t;
                if (n.z) e.z = current.z;
                if (n.y) e.y = current.y;
                if (n.x) e.x = current.x;
                if (t.IsNear(current, 2.5e-7) && current.IsNear(CVector(0, 0, 0), 2.5e-7))
                    break;
                bool invalid = false;
                const CVector c = GcodeArcCenter(state, current, e, &invalid);
                if (!invalid) {
                    CVector u = n.Cross(current - t);
                    u.SetLength(c.Dist(current));
                    const CVector m = state.motion == GC_G2 ? c - u : c + u;
                    moves.push_back(Move{'A', current, t, c, m});
                }
                current = t;
                break;
            }
            }
        }
        std::fclose(f);
    }
};

}  // namespace

TEST(Gcode, Tokenizer)
{
    EXPECT_TRUE(IsIsoFile("part.ISO"));
    EXPECT_FALSE(IsIsoFile("part.nc"));
    const struct { const char* line; const char* tokens; } table[] = {
        {"N10 G01 X-12.5 Y#A*2", "N int:10 G1 X - dec:12.5 Y var:#A * int:2"},
        {"G17G02X10", "G17 G2 X int:10"},
        {"G21", "G2 int:1"},
        {"G04 P500", "G0 int:4"},
        {"G10", "G1 int:0"},
        {"G40", "int:0"},
        {"G94", ""},
        {"M3 S1000", "int:000"},
        {"M30", ""},
        {"#VAL1=#VAL1+1", "var:#VAL1 = var:#VAL1 + int:1"},
        {"IF #A>=10 THEN GOTO 100 ELSE X5", "IF var:#A >= int:10 THEN GOTO int:100 ELSE X int:5"},
        {"NEXT #I", "NEXT var:#I"},
        {"NEW", ""},
        {"g1x10", "G1 X int:10"},
        {"FOR(#I=1 TO 3 STEP 1", "FOR ( var:#I = int:1 TO int:3 STEP int:1"},
        {"X SIN(.5) I2 IF", "X SIN ( dec:.5 ) I int:2 IF"},
        {"#A!=1 AND #B<2 OR !#C==0", "var:#A != int:1 AND var:#B < int:2 OR ! var:#C == int:0"},
    };
    for (const auto& t : table)
        EXPECT_EQ(Tokens(t.line), t.tokens) << t.line;
}

// Jumps find their label through the index of the file, read once: a jump to itself or a
// chain of jumps through a long program reaches the jump limit at once. Conditions share one
// parser and each gets its own result.
TEST(Gcode, JumpsAndConditionsStayQuick)
{
    // Processor seconds, which a loaded machine does not stretch as it stretches the wall clock.
    auto seconds = [](const auto& f) {
        const auto cpu = [] {
            timespec t{};
            clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
            return static_cast<double>(t.tv_sec) + t.tv_nsec * 1e-9;
        };
        const double start = cpu();
        f();
        return cpu() - start;
    };
    {
        std::unique_ptr<Program> p;
        const double t = seconds([&] { p = std::make_unique<Program>("N5 GOTO 5\n"); });
        EXPECT_TRUE(p->state.stopped);
        EXPECT_EQ(p->state.jumps, GCODE_JUMP_MAX + 1);
        EXPECT_LT(t, 5.0);  // about 0.1 s in the optimised build; every jump read the file before
    }
    {
        // 10 000 lines, each jumping to the next, the last one to the first.
        std::string text;
        for (int i = 1; i < 10000; ++i)
            text += "N" + std::to_string(i) + " GOTO " + std::to_string(i + 1) + "\n";
        text += "N10000 X1 GOTO 1\n";
        std::unique_ptr<Program> p;
        const double t = seconds([&] { p = std::make_unique<Program>(text); });
        EXPECT_TRUE(p->state.stopped);
        EXPECT_EQ(p->moves.size(), 1u);
        EXPECT_LT(t, 10.0);  // about 0.2 s in the optimised build; minutes before
    }
    {
        // A loop back over 250 moves, for ever: it stops by the count of repeated blocks,
        // long before its jumps run out (12.5 million blocks and their moves).
        std::string text = "N1 G1 X0 Y0\n";
        for (int i = 0; i < 250; ++i)
            text += "X" + std::to_string(i % 2) + " Y" + std::to_string(i) + "\n";
        text += "GOTO 1\n";
        std::unique_ptr<Program> p;
        const double t = seconds([&] { p = std::make_unique<Program>(text); });
        EXPECT_TRUE(p->state.stopped);
        EXPECT_LT(p->state.jumps, GCODE_JUMP_MAX);
        EXPECT_GT(p->moves.size(), 190000u);
        EXPECT_LE(p->moves.size(), static_cast<size_t>(GCODE_REPEATED_MAX) + 251);
        EXPECT_LT(t, 10.0);  // under a second in the optimised build; 85 s before
    }
    {
        // Forward, backward, and the first of two lines with one label; N inside a line counts.
        Program p("GOTO 30\nN10 X1\nN20 X2 GOTO 40\nN30 Y1 GOTO 10\nX7 N40 Y2\nN40 Y9\n");
        ASSERT_EQ(p.moves.size(), 5u);
        EXPECT_NEAR_V(p.moves[0].end, CVector(0, 1, 0), 0);
        EXPECT_NEAR_V(p.moves[1].end, CVector(1, 1, 0), 0);
        EXPECT_NEAR_V(p.moves[2].end, CVector(2, 1, 0), 0);
        EXPECT_NEAR_V(p.moves[3].end, CVector(7, 2, 0), 0);
        EXPECT_NEAR_V(p.moves[4].end, CVector(7, 9, 0), 0);
        EXPECT_FALSE(p.state.stopped);
    }
    {
        // One parser for every condition of the program, each with its own outcome.
        Program p("FOR(#I=1 TO 6 STEP 1\nIF #I>3 THEN X#I ELSE Y#I\nIF #I==6 OR #I==1 THEN Z#I\nNEXT #I\n");
        std::vector<CVector> ends;
        for (const Move& m : p.moves)
            ends.push_back(m.end);
        const std::vector<CVector> expected = {{0, 1, 0}, {0, 1, 1}, {0, 2, 1}, {0, 3, 1}, {4, 3, 1},
                                               {5, 3, 1}, {6, 3, 1}, {6, 3, 6}};
        ASSERT_EQ(ends.size(), expected.size());
        for (size_t i = 0; i < ends.size(); ++i)
            EXPECT_NEAR_V(ends[i], expected[i], 0);
        EXPECT_EQ(p.report.m_Damaged, 0);
    }
}

TEST(Gcode, MovesOriginAndArcs)
{
    {
        Program p("G91\nX10\nX10\n");
        ASSERT_EQ(p.moves.size(), 2u);
        EXPECT_NEAR_V(p.current, CVector(20, 0, 0), 0);
        Program q("G90\nX10\nX10\n");
        EXPECT_EQ(q.moves.size(), 1u);
    }
    {
        Program p("G92 X100\nG1 X5\nX7\nG92\nG1 X1\n");
        ASSERT_GE(p.moves.size(), 2u);
        EXPECT_NEAR(p.moves[0].end.x, 105, 0);
        // The bare G92 takes the last X (7): X1 targets 8.
        EXPECT_NEAR(p.current.x, 8, 0);
    }
    {
        Program p("G17\nG0 X0 Y0\nG2 X10 Y0 R5\n");
        ASSERT_EQ(p.moves.size(), 1u);
        EXPECT_NEAR_V(p.moves[0].centre, CVector(5, 0, 0), 1e-12);
        EXPECT_NEAR_V(p.moves[0].middle, CVector(5, 5, 0), 1e-12);
        for (const char* r : {"R-5", "R4"}) {
            Program bad(std::string("G0 X0 Y0\nG2 X10 Y0 ") + r + "\n");
            EXPECT_TRUE(bad.moves.empty()) << r;
            EXPECT_EQ(bad.report.m_Damaged, 1);
            EXPECT_EQ(std::string(bad.report.m_DamagedPlaces[0]), "ligne 2");
        }
    }
    {
        Program p("G2 X10 Y0 I5 J0\nG0 X20\nG2 X30 I5\nG0 X40\nG2 X50\n");
        ASSERT_EQ(p.moves.size(), 3u);
        EXPECT_NEAR_V(p.moves[0].centre, CVector(5, 0, 0), 1e-12);
        EXPECT_NEAR_V(p.moves[1].centre, CVector(25, 0, 0), 1e-12);
        // Without R, I, J or K the last words again: I5 from (40, 0).
        EXPECT_NEAR_V(p.moves[2].centre, CVector(45, 0, 0), 1e-12);
        // Centre words fitting neither reading.
        Program bad("G2 X10 Y0 I3 J7\n");
        EXPECT_TRUE(bad.moves.empty());
        EXPECT_EQ(bad.report.m_Damaged, 1);
    }
    {
        Program zx("G18\nG2 X10 Z0 I5 K0\n");
        ASSERT_EQ(zx.moves.size(), 1u);
        EXPECT_NEAR_V(zx.moves[0].centre, CVector(5, 0, 0), 1e-12);
        EXPECT_NEAR(zx.moves[0].middle.y, 0, 1e-12);
        EXPECT_NEAR(std::fabs(zx.moves[0].middle.z), 5, 1e-12);
        Program yz("G19\nG3 Y10 Z0 J5 K0\n");
        ASSERT_EQ(yz.moves.size(), 1u);
        EXPECT_NEAR_V(yz.moves[0].centre, CVector(0, 5, 0), 1e-12);
        EXPECT_NEAR(yz.moves[0].middle.x, 0, 1e-12);
        EXPECT_NEAR(std::fabs(yz.moves[0].middle.z), 5, 1e-12);
    }
}

TEST(Gcode, VariablesConditionsAndLoops)
{
    {
        Program p("#A=1/3\nX#A*3\n");
        const auto* v = GcodeFindVariable(p.state, "#A");
        ASSERT_TRUE(v);
        EXPECT_EQ(std::string(v->second), "0.333333");
        EXPECT_NEAR(p.current.x, 0.999999, 1e-12);
        EXPECT_EQ(std::string(GcodeNumberText(1234567)), "1.23457e+06");
    }
    {
        Program p("FOR(#I=1 TO 3 STEP 1\nX#I\nNEXT #I\nY5\n");
        ASSERT_EQ(p.moves.size(), 4u);
        EXPECT_NEAR(p.moves[0].end.x, 1, 0);
        EXPECT_NEAR(p.moves[2].end.x, 3, 0);
        EXPECT_NEAR(p.moves[3].end.y, 5, 0);
        Program skip("FOR(#I=1 TO 0 STEP 1\nX#I\nNEXT #I\nY5\n");
        ASSERT_EQ(skip.moves.size(), 1u);
        EXPECT_NEAR(skip.moves[0].end.y, 5, 0);
        // A step of 0 does nothing (the body runs once as plain lines) and is reported.
        Program zero("FOR(#I=1 TO 3 STEP 0\nX1\nNEXT #I\n");
        EXPECT_EQ(zero.moves.size(), 1u);
        EXPECT_EQ(zero.report.m_Remarks.size(), 1u);
    }
    for (const char* a : {"1", "2"}) {
        Program p(std::string("#A=") + a + "\nIF #A==1 THEN X10 ELSE X20\n");
        EXPECT_NEAR(p.current.x, a[0] == '1' ? 10 : 20, 0) << a;
    }
    {
        // A variable without a value leaves its word without effect.
        Program p("X5\nX#B\n");
        EXPECT_NEAR(p.current.x, 5, 0);
        EXPECT_EQ(p.report.m_Damaged, 1);
        EXPECT_EQ(std::string(p.report.m_DamagedPlaces[0]), "ligne 2");
    }
    {
        // GOTO continues at the first N20 line; the rest of its block is still read.
        Program p("N5 GOTO 20 Y3\nN10 X1\nN20 X2\nN20 X9\n");
        ASSERT_EQ(p.moves.size(), 3u);
        EXPECT_NEAR_V(p.moves[0].end, CVector(0, 3, 0), 0);
        EXPECT_NEAR_V(p.moves[1].end, CVector(2, 3, 0), 0);
        EXPECT_NEAR_V(p.moves[2].end, CVector(9, 3, 0), 0);
    }
    {
        // An endless loop stops at the limit with what it made; the report says so.
        Program p("N10 X1\nN20 GOTO 10\n");
        EXPECT_TRUE(p.state.stopped);
        EXPECT_EQ(p.moves.size(), 1u);
        ASSERT_EQ(p.report.m_Remarks.size(), 1u);
        EXPECT_NE(std::string(p.report.m_Remarks[0]).find("arr\xEAt\xE9"), std::string::npos);
        // A GOTO to no label ends the import there.
        Program q("X1\nGOTO 99\nX2\n");
        EXPECT_EQ(q.moves.size(), 1u);
        EXPECT_TRUE(q.state.stopped);
        EXPECT_EQ(q.report.m_Damaged, 1);
        // A word whose expression fails.
        Program r("X1\nX2/0\nX1+*2\n");
        EXPECT_EQ(r.report.m_Damaged, 2);
        EXPECT_NEAR(r.current.x, 1, 0);
    }
    {
        // A very long line is one block.
        std::string line = "X1";
        while (line.size() < 3000)
            line += " M3";
        line += " Y7";
        Program p(line + "\nX2\n");
        ASSERT_EQ(p.moves.size(), 2u);
        EXPECT_NEAR_V(p.moves[0].end, CVector(1, 7, 0), 0);
        EXPECT_EQ(p.blocks, 2);
    }
}
