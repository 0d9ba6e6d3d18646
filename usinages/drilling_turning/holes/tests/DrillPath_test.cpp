// The drilling tool path: links, passes, records, subprograms, radial frames and threads.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "drilling_turning/holes/DrillPath.h"
#include "drilling_turning/holes/tests/HoleFixture.h"
#include "geometry/PolylineIJK_type.h"
#include "geometry/Referentiel.h"

namespace {

std::vector<PathStep> Moves(const std::vector<PathStep>& steps)
{
    std::vector<PathStep> out;
    for (const PathStep& s : steps)
        if (s.kind < 0)
            out.push_back(s);
    return out;
}

// The feed in force before each move.
std::vector<double> FeedsBeforeMoves(const std::vector<PathStep>& steps)
{
    std::vector<double> out;
    double feed = -1;
    for (const PathStep& s : steps) {
        if (s.kind == 0)
            feed = s.value;
        else if (s.kind < 0)
            out.push_back(feed);
    }
    return out;
}

using DrillPath = HoleFixture;

TEST_F(DrillPath, EndToEndThreeHoles)
{
    Hole(0, 0, 0);
    Hole(20, 0, 0);
    Hole(20, 10, 0);
    Phase("10")->passes = "auto";
    CPercages* m = Machine();
    const std::vector<PathStep> steps = Trace(m->path);
    const std::vector<PathStep> moves = Moves(steps);
    ASSERT_FALSE(moves.empty());
    ExpectNear(moves.front().start, CVector(100, 50, 2));
    // Every move starts where the one before it ended.
    for (size_t i = 1; i < moves.size(); ++i)
        ExpectNear(moves[i].start, moves[i - 1].end);

    const CVector holes[3] = {{100, 50, 0}, {120, 50, 0}, {120, 60, 0}};
    const std::vector<double> feeds = FeedsBeforeMoves(steps);
    size_t i = 0;
    for (int h = 0; h < 3; ++h) {
        if (h > 0) {
            // Across at z 2 to the next hole.
            ExpectNear(moves[i].end, CVector(holes[h].x, holes[h].y, 2));
            EXPECT_EQ(feeds[i], 0);
            ++i;
        }
        ExpectNear(moves[i++].end, CVector(holes[h].x, holes[h].y, 1));
        const double bottoms[3] = {-10.0 / 3, -20.0 / 3, -10};
        for (int p = 0; p < 3; ++p) {
            ExpectNear(moves[i].end, CVector(holes[h].x, holes[h].y, bottoms[p]));
            EXPECT_EQ(feeds[i], 200) << "work feed, hole " << h << " pass " << p;
            ++i;
            // Up to the rapid approach above the top.
            ExpectNear(moves[i].end, CVector(holes[h].x, holes[h].y, 1));
            EXPECT_EQ(feeds[i], 0);
            ++i;
            if (p < 2) {
                // Back down at the approach feed, 1 mm above the last bottom.
                ExpectNear(moves[i].end, CVector(holes[h].x, holes[h].y, bottoms[p] + 1));
                EXPECT_EQ(feeds[i], 100);
                ++i;
            }
        }
        // Up to z 2.
        ExpectNear(moves[i].end, CVector(holes[h].x, holes[h].y, 2));
        ++i;
    }
    EXPECT_EQ(i, moves.size());
    EXPECT_EQ(Records(steps, {2, 3, 4, 6, 7}), "7(1000) 2(0) 3(0) 4(0) 3(0) 4(0) 3(0) 6(1000)");
    // The opening went into the operation's own list.
    EXPECT_FALSE(m->linkMoves.IsEmpty());
}

// The pass bottoms of one phase below the hole top.
std::vector<double> Bottoms(const std::vector<PathStep>& steps, double top = 0)
{
    std::vector<double> out;
    const std::vector<PathStep> moves = Moves(steps);
    for (size_t i = 0; i < moves.size(); ++i) {
        const PathStep& s = moves[i];
        const bool down = s.end.z < s.start.z - 1e-9;
        const bool turns = i + 1 == moves.size() || moves[i + 1].end.z > s.end.z + 1e-9;
        if (down && turns && std::fabs(s.start.x - s.end.x) < 1e-9)
            out.push_back(top - s.end.z);
    }
    return out;
}

TEST_F(DrillPath, PassesTable)
{
    struct Row {
        const char* passes;
        int passType;
        double dsd;
        const char* r1;
        const char* depth;
        std::vector<double> bottoms;
    };
    const Row rows[] = {
        {"auto", 0, 4, "1", "10", {10.0 / 3, 20.0 / 3, 10}},
        {"4", 1, 4, "1", "10", {4, 8, 10}},
        {"3", 0, 4, "1", "9", {3, 6, 9}},
        {"0", 0, 4, "1", "9", {9}},     // no count: one pass
        {"auto", 0, 0, "1", "9", {9}},  // DSD 0: one pass
        {"0", 1, 4, "1", "9", {9}},     // step 0: one pass
        {"-2", 1, 4, "1", "9", {9}},    // negative step: one pass
        {"4", 1, 4, "-3", "10", {7, 10}},         // passes start below |R1|
        {"3", 0, 4, "-3", "9", {5, 7, 9}},        // |R1| + (D + R1)(i + 1)/n
        {"4", 1, 4, "-9", "10", {10}},            // the step would pass the final depth
        {"3", 1, 2, "-3", "9", {6, 9}},
    };
    for (const Row& r : rows) {
        record->DeletePositions();
        cycle->DeletePhases();
        Hole(0, 0, 0);
        tool->cut_conditions.DSD.SetValue(r.dsd);
        CCycles_percage_phases_drill* p = Phase(r.depth);
        p->passes = r.passes;
        p->pass_type = r.passType;
        p->rapid_approach = r.r1;
        p->phase_type = 1;  // chip breaking: the bottoms show as turning points
        p->retract_distance.SetValue(0.5);
        CPercages* m = Machine();
        const std::vector<PathStep> steps = Trace(m->path);
        const std::vector<double> b = Bottoms(steps);
        ASSERT_EQ(b.size(), r.bottoms.size()) << r.passes << " " << r.passType << " R1 " << r.r1;
        for (size_t i = 0; i < b.size(); ++i)
            EXPECT_NEAR(b[i], r.bottoms[i], 0.0005) << r.passes << " " << r.passType << " R1 " << r.r1;
        const double D = std::atof(r.depth);
        for (const PathStep& s : Moves(steps))
            EXPECT_GE(s.end.z, -D - 0.0005) << r.passes;
        EXPECT_DOUBLE_EQ(b.back(), D);
    }
}

TEST_F(DrillPath, PeckRetractFeedsAndUserCycle)
{
    Hole(0, 0, 0);
    {
        // A peck phase with R 0 and approach 0 comes back 2 mm above each bottom.
        cycle->approach_distance.SetValue(0);
        CCycles_percage_phases_drill* p = Phase("6");
        p->passes = "2";
        p->rapid_approach = "0";
        const std::vector<PathStep> moves = Moves(Trace(Machine()->path));
        bool found = false;
        for (const PathStep& s : moves)
            found = found || std::fabs(s.end.z - (-3 + 2)) < 1e-9;
        EXPECT_TRUE(found);
    }
    struct Row {
        const char* text;
        bool feed;
        double value;
    };
    const Row rows[] = {{"RAPID", true, 0}, {"DEFAUT", true, 300}, {"150.5", true, 150.5}, {"12abc", true, 12}, {"xyz", false, 0}};
    for (const Row& r : rows) {
        cycle->DeletePhases();
        cycle->approach_distance.SetValue(2);
        CCycles_percage_phases_drill* p = Phase("10");
        p->passes = "1";
        p->final_retract_feed = r.text;
        const std::vector<PathStep> steps = Trace(Machine()->path);
        // The records between the bottom and the retract above it.
        size_t bottom = 0;
        for (size_t i = 0; i < steps.size(); ++i)
            if (steps[i].kind == -1 && std::fabs(steps[i].end.z + 10) < 1e-9)
                bottom = i;
        ASSERT_GT(bottom, 0u);
        ASSERT_LT(bottom + 1, steps.size());
        if (r.feed) {
            EXPECT_EQ(steps[bottom + 1].kind, 0) << r.text;
            EXPECT_EQ(steps[bottom + 1].value, r.value) << r.text;
        } else {
            EXPECT_EQ(steps[bottom + 1].kind, -1) << r.text;
        }
    }
    // A user cycle: one kind-15 record, no phase move.
    cycle->DeletePhases();
    cycle->cycle_type = 8;
    Phase("10")->user_cycle = "G81 Z-10";
    const std::vector<PathStep> steps = Trace(Machine()->path);
    int texts = 0;
    for (const PathStep& s : steps)
        texts += s.kind == 15;
    EXPECT_EQ(texts, 1);
    for (const PathStep& s : Moves(steps))
        EXPECT_GE(s.end.z, 1 - 1e-9);
}

TEST_F(DrillPath, TappingBoringBarAndTurretBrake)
{
    Hole(0, 0, 0);
    cycle->cycle_type = 6;
    Phase("10");
    {
        const std::vector<PathStep> steps = Trace(Machine()->path);
        // Reversed at the bottom, forward again after the retract.
        std::string kinds;
        for (const PathStep& s : steps) {
            if (s.kind == 8 || s.kind == 7)
                kinds += std::to_string(s.kind) + " ";
            if (s.kind == -1 && std::fabs(s.end.z + 10) < 1e-9)
                kinds += "bottom ";
            if (s.kind == -1 && s.start.z < -9 && s.end.z > 0)
                kinds += "up ";
        }
        EXPECT_EQ(kinds, "7 bottom 8 up 7 ");
    }
    cycle->cycle_type = 5;
    tool->orient_angle.SetValue(30);
    tool->retract_value.SetValue(0.5);
    {
        const std::vector<PathStep> steps = Trace(Machine()->path);
        size_t k = 0;
        while (k < steps.size() && steps[k].kind != 5)
            ++k;
        ASSERT_LT(k, steps.size());
        EXPECT_EQ(steps[k].value, 30);
        const std::vector<PathStep> rest(steps.begin() + static_cast<long>(k), steps.end());
        const PathStep side = Moves(rest).front();
        ExpectNear(side.end, CVector(100 - std::cos(GEOM_PI / 6) * 0.5, 50 - std::sin(GEOM_PI / 6) * 0.5, -10), 1e-9);
    }
    cycle->cycle_type = 1;
    doc.meca.type = 2;
    tool->br_fixe = 0;
    EXPECT_EQ(Records(Trace(Machine()->path), {36}), "36(1) 36(0)");
    tool->br_fixe = 1;
    EXPECT_EQ(Records(Trace(Machine()->path), {36}), "");
}

// Out of the hole: a tap at its feed with the spindle reversed (forward again once out), a
// reamer at its feed, a drill at the retract feed the phase names (rapid here); for one pass and
// for pecks with full retracts.
TEST_F(DrillPath, TapsAndReamersLeaveTheHoleAtTheirFeed)
{
    Hole(0, 0, 0);
    struct Case {
        int type;
        const char* passes;
        bool fed;
    };
    for (const Case& c : std::vector<Case>{{6, "1", true}, {6, "3", true}, {4, "1", true}, {4, "2", true}, {1, "1", false},
                                           {1, "3", false}}) {
        cycle->DeletePhases();
        cycle->cycle_type = c.type;
        CCycles_percage_phases_drill* p = Phase("9");
        p->passes = c.passes;
        p->phase_type = 0;
        p->work_feed = "120";
        const std::vector<PathStep> steps = Trace(Machine()->path);
        double feed = -1;
        int spindle = 7, rises = 0;
        for (const PathStep& s : steps) {
            if (s.kind == 0)
                feed = s.value;
            if (s.kind == 7 || s.kind == 8)
                spindle = s.kind;
            if (s.kind != -1 || !(s.end.z > s.start.z + 1e-9) || s.start.z > -1e-9)
                continue;
            // A move up from inside the hole.
            ++rises;
            EXPECT_EQ(feed, c.fed ? 120 : 0) << c.type << " " << c.passes << " from " << s.start.z;
            if (c.type == 6) {
                EXPECT_EQ(spindle, 8) << c.passes << " from " << s.start.z;
            }
        }
        EXPECT_EQ(rises, std::atoi(c.passes)) << c.type;
        if (c.type == 6) {
            EXPECT_EQ(spindle, 7);
        }
    }
}

// A phase whose feeds were never chosen keeps the marker "-S9": it drills at the tool's rate
// (as the phase's dialog would choose), never at a feed of 0, which is a rapid into the part.
TEST_F(DrillPath, FeedsNotChosenYetAreTheToolsRatesNotARapid)
{
    Hole(0, 0, 0);
    for (int type : {1, 2, 4, 6}) {
        for (const char* passes : {"1", "3"}) {
            cycle->DeletePhases();
            cycle->cycle_type = type;
            CCycles_percage_phases_drill* p = Phase("9");
            p->SetNewPhaseDefaults();
            p->depth = "9";
            p->passes = passes;
            const std::vector<PathStep> steps = Trace(Machine()->path);
            double feed = -1;
            int inside = 0;
            for (const PathStep& s : steps) {
                if (s.kind == 0)
                    feed = s.value;
                // A move that cuts below the hole's top.
                if (s.kind < 0 && std::min(s.start.z, s.end.z) < -1e-9 && s.end.z <= s.start.z + 1e-9) {
                    ++inside;
                    EXPECT_GT(feed, 0.0) << "type " << type << " passes " << passes << " to Z " << s.end.z;
                }
            }
            EXPECT_GT(inside, 0) << "type " << type;
        }
    }
}

TEST_F(DrillPath, ThreadMilling)
{
    Hole(0, 0, 0);
    cycle->cycle_type = 7;
    tool->diameter.SetValue(6);
    tool->end_length.SetValue(1.5);
    tool->cor_radius.SetValue(12);
    for (int downward = 0; downward < 2; ++downward) {
        cycle->DeletePhases();
        CCycles_percage_phases_drill* p = Phase("10");
        p->retract_distance.SetValue(10);  // thread diameter
        p->active_correction = 1;
        p->passes = downward ? "-2" : "2";
        p->phase_type = 0;
        p->attack_angle.SetValue(0);
        const std::vector<PathStep> steps = Trace(Machine()->path);
        EXPECT_EQ(Records(steps, {9, 10, 11}), downward ? "10(12) 11(12)" : "9(12) 11(12)");
        std::vector<PathStep> arcs;
        for (const PathStep& s : steps)
            if (s.kind == -2)
                arcs.push_back(s);
        // Entry quarter, two turns of two halves, exit quarter.
        ASSERT_EQ(arcs.size(), 6u);
        const double pitch = downward ? -1.5 : 1.5;
        // Quarter arcs of radius 1 (the lead) about (1, 0).
        EXPECT_NEAR(std::hypot(arcs[0].start.x - 100 - 1, arcs[0].start.y - 50), 1, 1e-9);
        EXPECT_NEAR(std::hypot(arcs[0].end.x - 100 - 1, arcs[0].end.y - 50), 1, 1e-9);
        EXPECT_NEAR(arcs[0].end.z - arcs[0].start.z, pitch / 4, 1e-9);
        for (int i = 1; i <= 4; ++i) {
            EXPECT_NEAR(std::hypot(arcs[i].end.x - 100, arcs[i].end.y - 50), 2, 1e-9);
            EXPECT_NEAR(arcs[i].end.z - arcs[i].start.z, pitch / 2, 1e-9);
        }
        // The helix starts at the bottom, or at the top when milled downward.
        EXPECT_NEAR(arcs[0].start.z, downward ? 0 : -10, 1e-9);
    }
}

TEST_F(DrillPath, Subprograms)
{
    record->VariableDiamsDepths = 1;
    struct Row {
        std::vector<double> depths;
        const char* formula;
        const char* records;
    };
    const Row rows[] = {
        {{5, 5, 5}, "$depth", "2(0) 3(0) 4(0) 3(0) 4(0) 3(0)"},
        {{5, 5.0004}, "$depth", "2(0) 3(0) 4(0) 3(0)"},
        {{5, 5.0006}, "$depth", "2(0) 3(0) 2(1) 3(1)"},
        {{5, 7, 5, 7}, "$depth", "2(0) 3(0) 2(1) 3(1) 4(0) 3(0) 4(1) 3(1)"},
        {{5, 7}, "5", "2(0) 3(0) 4(0) 3(0)"},
    };
    for (const Row& r : rows) {
        record->DeletePositions();
        cycle->DeletePhases();
        for (size_t i = 0; i < r.depths.size(); ++i)
            Hole(10.0 * i, 0, 0, 6, r.depths[i]);
        Phase(r.formula);
        EXPECT_EQ(Records(Trace(Machine()->path), {2, 3, 4}), r.records) << r.formula;
    }
    // Stop before: kind 24 ahead of the first spindle record.
    cycle->stop_before = 1;
    EXPECT_EQ(Records(Trace(Machine()->path), {24, 7}), "24(1) 7(1000)");
}

TEST_F(DrillPath, SubprogramMatchingOfManyHoles)
{
    // Against a brute force over the earlier holes.
    std::vector<CPosition> holes;
    for (int i = 0; i < 300; ++i) {
        CPosition p;
        p.point = CVector(i, 0, 0);
        p.diameter = 4 + (i * 7 % 5) * 0.0003;
        p.depth = 10 + (i * 13 % 11) * 0.3;
        holes.push_back(p);
    }
    Phase("$depth+$diam");
    std::vector<int> numbers;
    std::vector<bool> opens;
    Drill_Subprogram_Numbers(*cycle, holes, 1, numbers, opens);
    int next = 0;
    std::vector<int> expected(holes.size());
    for (size_t i = 0; i < holes.size(); ++i) {
        size_t j = 0;
        while (j < i && !(std::fabs(holes[j].diameter - holes[i].diameter) < 0.0005 &&
                          std::fabs(holes[j].depth - holes[i].depth) < 0.0005))
            ++j;
        expected[i] = j < i ? expected[j] : next++;
        EXPECT_EQ(opens[i], j == i) << i;
    }
    EXPECT_EQ(numbers, expected);
}

TEST_F(DrillPath, RadialHoles)
{
    record->MachiningType = 1;
    record->SetRadial(1);
    record->SetReferences(0, 0, 0, 0, 0);
    Hole(50, 0, 5);
    Hole(0, 50, 5);
    Phase("10");
    CPercages* m = Machine();
    const std::vector<PathStep> steps = Trace(m->path);
    // The opening polyline along the radial direction at (radius + approach, 0, Z).
    auto* first = dynamic_cast<CPolylineIJK_type*>(m->path->GetHead());
    ASSERT_NE(first, nullptr);
    double x, y, z;
    first->GetStartPoint(x, y, z);
    ExpectNear(CVector(x, y, z), CVector(52, 0, 5));
    ExpectNear(first->GetAxisArray()[0], CVector(1, 0, 0));
    EXPECT_EQ(Records(steps, {27, 26, 37, 22}), "27(0) 26(-0) 37(0) 27(0) 26(-0) 37(0) 27(0) 22(0)");
    int holeIndex = 0;
    const double angles[2] = {0, GEOM_PI / 2};
    for (POSITION pos = m->path->GetHeadPosition(); pos;) {
        auto* r = dynamic_cast<CTech_infos_type*>(m->path->GetNext(pos));
        if (!r)
            continue;
        if (r->GetKind() == 26) {
            EXPECT_NEAR(r->GetValue(), holeIndex == 0 ? 0 : -angles[0], 1e-12);
            ExpectNear(r->GetPosition(), CVector(-GEOM_PI / 2, -angles[holeIndex], -GEOM_PI / 2), 1e-12);
        }
        if (r->GetKind() == 37) {
            CReferentiel* f = r->GetLinkedFrame();
            ASSERT_NE(f, nullptr);
            const double ux = std::cos(angles[holeIndex]), uy = std::sin(angles[holeIndex]);
            const CVector p(3, -4, 7);
            CVector q = p;
            q.Transform(f->GetWorldToLocal());
            ExpectNear(q, CVector(p.z, p.x * uy - p.y * ux, p.x * ux + p.y * uy), 1e-9);
            ++holeIndex;
        }
    }
    EXPECT_EQ(holeIndex, 2);
    // The path ends on the last radial frame.
    const PathStep* last27 = nullptr;
    for (const PathStep& s : steps)
        if (s.kind == 27)
            last27 = &s;
    ASSERT_NE(last27, nullptr);
}

TEST_F(DrillPath, HoleMillingHeightAndSecondList)
{
    Hole(0, 0, 2);
    cycle->cycle_type = 9;
    auto* p = static_cast<CCycles_percage_phases_mill*>(cycle->AddPhase());
    p->diameter.SetValue(20);
    p->depth.SetValue(-3);
    p->start_altitude.SetValue(4);
    p->rapid_approach.SetValue(1.5);
    p->type = 0;
    p->correction = 2;
    CPercages* m = Machine();
    ASSERT_NE(m->secondPath, nullptr);
    ASSERT_NE(m->secondPath, m->path);
    EXPECT_FALSE(m->secondPath->IsEmpty());
    EXPECT_FALSE(m->path->IsEmpty());
    // Raised by H = 4 + 3: the hole top at 2 + 7, the approach at 2 above, R0 1.5.
    const std::vector<PathStep> moves = Moves(Trace(m->path));
    ASSERT_FALSE(moves.empty());
    ExpectNear(moves.front().start, CVector(100, 50, 11));
    ExpectNear(moves.front().end, CVector(100, 50, 10.5));
    // TYPE 2 needs one computation only.
    p->type = 2;
    CPercages* single = Machine();
    EXPECT_TRUE(single->secondPath == nullptr || single->secondPath == single->path);
}

TEST_F(DrillPath, NothingWithoutPhasesOrPositions)
{
    CPercages* m = Machine();
    EXPECT_TRUE(m->path->IsEmpty());
    Phase("5");
    m = Machine();
    EXPECT_TRUE(m->path->IsEmpty());
}

} // namespace
