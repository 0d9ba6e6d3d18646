// The program of the plug-ins' end-to-end tests: a flat end mill D6 in pocket 1 and a drill D5
// in pocket 2; a user profile (a 40 x 30 contour with corner arcs of radius 3, a lead-in and a
// lead-out arc and cutter compensation), a pocket of rings at two Z levels, and four holes,
// three at Z 0 and one at Z -2, in the drilling cycle (BuildProgram); or the profile, the pocket
// with a helical entry and its subprograms, an arc of a vertical plane and a hole operation per
// drilling cycle (BuildEndToEndProgram). The records are those the operations put on their
// paths: tool change, spindle, coolant, cycle start, feeds, moves of their kinds, compensation
// on and off, and the subprograms of the holes and the pocket. Base is the plug-in's run
// fixture (a PpsRunTest).
#pragma once

#include "PpsRunTest.h"

#include "geometry/Spline_type.h"
#include "tools/HoleMillPhase.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

// An input point the NC file must reach: its coordinates and whether it is a rapid.
struct ProgramPoint {
    double x, y, z;
    bool rapid;
    bool arc = false;
    double radius = 0;  // for arcs, the radius
    int direction = 0;  // for arcs: 1 counter-clockwise, -1 clockwise
    double feed = 0;
};

struct HolePoint {
    double x, y, z;
};

// A hole operation of the drill, as the plug-ins' drilling cycles take it: its cycle type and
// phases (each one 'depth' deeper, at 'feed'), the operation's approach distance (the safety
// level above each hole) and the phases' rapid approach.
struct HoleCycleSpec {
    std::string text;
    int cycleType = 0;
    std::vector<HolePoint> holes;
    int phases = 1;
    double depth = 8;
    std::string passes = "1";
    double rapidApproach = 2;
    double safety = 2;
    double feed = 100;
    int phaseType = 0;
    int pauseType = 0;
    int passType = 0;  // 1: 'passes' is the pass depth
    double pause = 0;
    double retract = 0;  // the drill phases' retract distance
    double sideStep = 0;  // a side move at the bottom of each phase before the rise (a boring bar's retract)
};

template <class Base>
class PpsProgram : public Base {
protected:
    using Base::AddCutter;
    using Base::AddPpsOp;
    using Base::Arc;
    using Base::MoveKind;
    using Base::Segment;
    using Base::Tech;
    using Base::SetCorrector;
    void BuildProgram()
    {
        mill = AddCutter(TOOL_FAMILY_MILL, 0, 6, 1, 3000, "fraise D6");
        drill = AddCutter(0, 0, 5, 2, 2000, "foret D5");
        BuildProfile();
        BuildPocket();
        BuildHoles();
    }

    // The end-to-end program of the ISO and APT post-processors: the profile, the pocket with its
    // helical entry and subprograms, an arc of a vertical plane, and a hole operation of the
    // drill for every drilling cycle.
    void BuildEndToEndProgram()
    {
        BuildTwoToolsAndMilling();
        BuildDrilling();
    }
    void BuildTwoToolsAndMilling()
    {
        mill = AddCutter(TOOL_FAMILY_MILL, 0, 6, 1, 3000, "fraise D6");
        drill = AddCutter(0, 1, 5, 2, 2000, "foret D5");
        SetCorrector(mill, 1);
        BuildProfile();
        BuildPocket();
        BuildVerticalArc();
    }
    // Arcs of every kind with two tools: the profile under compensation (corrector 2), a
    // helical entry of fifty turns from Z 2 to Z -10 about (12, 10) with a full circle at its
    // bottom, the bump of the X-Z plane, and with the drill an arc of the Y-Z plane through
    // (70, 14, 2).
    void BuildHelicesAndArcsOfEveryPlane()
    {
        mill = AddCutter(TOOL_FAMILY_MILL, 0, 6, 1, 3000, "fraise D6");
        drill = AddCutter(0, 1, 5, 2, 2000, "foret D5");
        SetCorrector(mill, 1);
        BuildProfile();
        {
            PpsTestOperation* op = AddPpsOp(mill, 5);
            op->text = "Helice";
            Tech(op, TECH_SPINDLE_CW, 3000);
            Feed(op, 0);
            Move3(op, 3, 14, 10, 5, true);
            Feed(op, 300);
            Seg(op, {14, 10, 5}, {14, 10, 2});
            Feed(op, 500);
            // 100 half turns of radius 2: 0.12 down each.
            for (int i = 0; i < 100; ++i) {
                const double z0 = 2 - 0.12 * i, z1 = 2 - 0.12 * (i + 1);
                const double x0 = i % 2 ? 10 : 14, x1 = i % 2 ? 14 : 10;
                Helix(op, {x0, 10, z0}, {x1, 10, z1}, 1, {12, 10, z0});
            }
            ArcTo(op, {14, 10, -10}, {14, 10, -10}, 1, {12, 10, -10});
            Feed(op, 300);
            Seg(op, {14, 10, -10}, {14, 10, 5});
            Feed(op, 0);
            Move3(op, 6, 14, 10, 50, true);
        }
        BuildVerticalArc();
        {
            PpsTestOperation* op = AddPpsOp(drill, 5);
            op->text = "Arc YZ";
            Tech(op, TECH_TOOL_CHANGE);
            Tech(op, TECH_SPINDLE_CW, 2000);
            Feed(op, 0);
            Move3(op, 3, 70, 10, 5, true);
            Feed(op, 300);
            Seg(op, {70, 10, 5}, {70, 10, -2});
            Feed(op, 400);
            ArcThrough(op, {70, 10, -2}, {70, 14, 2}, {70, 18, -2});
            Feed(op, 0);
            Move3(op, 6, 70, 18, 50, true);
        }
    }
    // An inch document's part (SetUnits(1) first): a 1 by 1 square at Z -0.1 whose second
    // side is an arc of radius 0.5, milled with a cutter of 1/4.
    void BuildInchSquare()
    {
        mill = AddCutter(TOOL_FAMILY_MILL, 0, 0.25, 1, 3000, "fraise 1/4");
        PpsTestOperation* op = this->MillingOp(mill, 0, 0, -0.1);
        Segment(op, CVector(0, 0, -0.1), CVector(1, 0, -0.1));
        Arc(op, CVector(1, 0, -0.1), CVector(1, 1, -0.1), 1, CVector(1, 0.5, -0.1));
        Segment(op, CVector(1, 1, -0.1), CVector(0, 1, -0.1));
        this->Finish(op, 0, 1, -0.1);
    }
    // A bump in the X-Z plane: a half circle whose ends and centre lie at one height.
    void BuildVerticalArc()
    {
        PpsTestOperation* op = AddPpsOp(mill, 5);
        op->text = "Arc vertical";
        Tech(op, TECH_SPINDLE_CW, 3000);
        Feed(op, 0);
        Move3(op, 3, 50, 15, 5, true);
        Feed(op, 300);
        Seg(op, {50, 15, 5}, {50, 15, -2});
        Feed(op, 500);
        ArcThrough(op, {50, 15, -2}, {53, 15, 1}, {56, 15, -2});
        Feed(op, 300);
        Seg(op, {56, 15, -2}, {56, 15, 5});
        Feed(op, 0);
        Move3(op, 6, 56, 15, 50, true);
    }
    // The hole operations, in order: simple drilling (three holes at Z 0, one at Z 2), deep
    // drilling of four passes, reaming, boring, tapping, simple drilling with the safety level
    // above the approach level, and two phases (no canned cycle).
    void BuildDrilling()
    {
        specs.clear();
        HoleCycleSpec simple;
        simple.text = "Percage simple";
        simple.holes = {{5, 5, 0}, {35, 5, 0}, {35, 25, 0}, {5, 25, 2}};
        specs.push_back(simple);
        HoleCycleSpec deep;
        deep.text = "Percage profond";
        deep.holes = {{60, 5, 0}, {70, 5, 0}};
        deep.depth = 10;
        deep.passes = "4";
        specs.push_back(deep);
        HoleCycleSpec ream;
        ream.text = "Alesage";
        ream.cycleType = 4;
        ream.holes = {{60, 25, 0}};
        ream.feed = 80;
        specs.push_back(ream);
        HoleCycleSpec bore;
        bore.text = "Barre";
        bore.cycleType = 5;
        bore.holes = {{70, 25, 0}};
        bore.feed = 60;
        specs.push_back(bore);
        HoleCycleSpec tap;
        tap.text = "Taraudage";
        tap.cycleType = 6;
        tap.holes = {{80, 25, 0}};
        tap.feed = 250;
        tap.rapidApproach = 3;
        tap.safety = 3;
        specs.push_back(tap);
        HoleCycleSpec above;
        above.text = "Securite";
        above.holes = {{80, 5, 0}};
        above.safety = 6;
        specs.push_back(above);
        HoleCycleSpec twoPhases;
        twoPhases.text = "Deux phases";
        twoPhases.holes = {{90, 5, 0}, {90, 25, -1}};
        twoPhases.phases = 2;
        twoPhases.depth = 4;
        specs.push_back(twoPhases);
        for (const HoleCycleSpec& s : specs)
            BuildCycleOp(s);
    }

    // The profile: start above the lead-in, plunge, lead-in arc, the contour, lead-out, rise.
    void BuildProfile()
    {
        PpsTestOperation* op = AddPpsOp(mill, 5);
        op->text = "Profil";
        Tech(op, TECH_TOOL_CHANGE);
        Tech(op, TECH_SPINDLE_CW, 3000);
        Tech(op, TECH_COOLANT, 1);
        Tech(op, TECH_CYCLE_BEGIN);
        Feed(op, 0);
        Move3(op, 3, -6, 21, 5, true);
        Feed(op, 300);
        Seg(op, {-6, 21, 5}, {-6, 21, -2});
        Tech(op, TECH_CUTCOM_LEFT, 1);
        Feed(op, 500);
        ArcTo(op, {-6, 21, -2}, {0, 15, -2}, -1, {-6, 15, -2});
        Seg(op, {0, 15, -2}, {0, 3, -2});
        ArcTo(op, {0, 3, -2}, {3, 0, -2}, 1, {3, 3, -2});
        Seg(op, {3, 0, -2}, {37, 0, -2});
        ArcTo(op, {37, 0, -2}, {40, 3, -2}, 1, {37, 3, -2});
        Seg(op, {40, 3, -2}, {40, 27, -2});
        ArcTo(op, {40, 27, -2}, {37, 30, -2}, 1, {37, 27, -2});
        Seg(op, {37, 30, -2}, {3, 30, -2});
        ArcTo(op, {3, 30, -2}, {0, 27, -2}, 1, {3, 27, -2});
        Seg(op, {0, 27, -2}, {0, 15, -2});
        ArcTo(op, {0, 15, -2}, {-6, 9, -2}, -1, {-6, 15, -2});
        Tech(op, TECH_CUTCOM_OFF);
        Feed(op, 300);
        Seg(op, {-6, 9, -2}, {-6, 9, 5});
        Feed(op, 0);
        Move3(op, 6, -6, 9, 50, true);
    }

    // Two rings at each of two levels, joined by a link; rise and move between levels. With
    // pocketEntries the first level is reached by a helix of two half turns and its outer ring
    // is a subprogram, run again as a spring pass (called), and the second level's rings are a
    // subprogram of their own.
    void BuildPocket()
    {
        PpsTestOperation* op = AddPpsOp(mill, 5);
        op->text = "Poche";
        Tech(op, TECH_SPINDLE_CW, 3000);
        Tech(op, TECH_COOLANT, 1);
        Tech(op, TECH_CYCLE_BEGIN);
        Feed(op, 0);
        Move3(op, linkKind, 10, 10, 5, true);
        for (double z : {-2.0, -4.0}) {
            const bool entries = pocketEntries;
            if (entries && z == -2.0) {
                Feed(op, 300);
                Seg(op, {10, 10, 5}, {10, 10, 1});
                Helix(op, {10, 10, 1}, {14, 10, -0.5}, 1, {12, 10, 1});
                Helix(op, {14, 10, -0.5}, {10, 10, -2}, 1, {12, 10, -0.5});
            } else {
                Feed(op, 300);
                Seg(op, {10, 10, 5}, {10, 10, z});
            }
            Feed(op, 500);
            if (entries)
                Tech(op, TECH_SUB_BEGIN, z == -2.0 ? 1 : 2);
            Ring(op, 10, 10, 30, 20, z);
            if (entries && z == -2.0)
                Tech(op, TECH_SUB_END, 1);
            Seg(op, {10, 10, z}, {15, 13, z});
            Ring(op, 15, 13, 25, 17, z);
            if (entries && z == -4.0)
                Tech(op, TECH_SUB_END, 2);
            if (entries && z == -2.0) {
                Seg(op, {15, 13, z}, {10, 10, z});
                Tech(op, TECH_SUB_CALL, 1);
                Ring(op, 10, 10, 30, 20, z);
                Tech(op, TECH_SUB_END, 1);
                Seg(op, {10, 10, z}, {15, 13, z});
            }
            Feed(op, 300);
            Seg(op, {15, 13, z}, {15, 13, 5});
            Feed(op, 0);
            Move3(op, linkKind, 10, 10, 5, true);
        }
        Move3(op, 6, 10, 10, 50, true);
        ToolEnd();
    }

    // A helical element: the spline of a circular definition from a to b about c.
    void Helix(COneUsinage* op, CVector a, CVector b, int sense, CVector c)
    {
        op->path->AddTail(new CSpline_type(a, b, static_cast<signed char>(sense), c));
        expected.push_back({b.x, b.y, b.z, false, false, 0, 0, feed});
    }

    void BuildHoles()
    {
        PpsTestOperation* op = AddPpsOp(drill, 3);
        op->text = "Trous";
        op->holes = new CPercage_dialog;
        op->holes->SetReferences(0, 0, 0, 0, 0);
        for (const HolePoint& h : holes) {
            auto* p = new CPosition;
            p->point = CVector(h.x, h.y, h.z);
            op->holes->Positions.AddTail(p);
        }
        auto* cycle = new CCycles_percages;
        op->defUsi->SetCycle(cycle);
        auto* phase = static_cast<CCycles_percage_phases_drill*>(cycle->AddPhase());
        phase->depth = "8";
        phase->passes = "1";
        phase->work_feed = "100";
        Tech(op, TECH_TOOL_CHANGE);
        Tech(op, TECH_SPINDLE_CW, 2000);
        Tech(op, TECH_COOLANT, 1);
        Tech(op, TECH_CYCLE_BEGIN);
        Feed(op, 0);
        Move3(op, 3, holes[0].x, holes[0].y, 5, true);
        int n = 1;
        for (const HolePoint& h : holes) {
            Feed(op, 0);
            Move3(op, linkKind, h.x, h.y, h.z + 5, true);
            holeMoves.push_back(static_cast<int>(expected.size()) - 1);
            Tech(op, TECH_SUB_BEGIN, n);
            Feed(op, 100);
            Seg(op, {h.x, h.y, h.z + 5}, {h.x, h.y, h.z - 8}, false);
            Feed(op, 0);
            Seg(op, {h.x, h.y, h.z - 8}, {h.x, h.y, h.z + 5}, false);
            Tech(op, TECH_SUB_END, n);
            ++n;
        }
        Move3(op, 6, holes[3].x, holes[3].y, 50, true);
        ToolEnd();
    }

    // A hole operation of the drill, with the moves a drilling operation makes: a tool change,
    // the spindle and coolant, the approach (kind 3) above the first hole at its safety level;
    // per hole the rapid segments to it and down to its rapid approach, its subprogram (per
    // phase a plunge at the feed and a rapid rise; defined at the first hole, called at the
    // others), the rapid rise to the safety level of this
    // hole and the next; the retract at the end.
    PpsTestOperation* BuildCycleOp(const HoleCycleSpec& spec)
    {
        PpsTestOperation* op = AddPpsOp(drill, 3);
        op->text = spec.text;
        op->holes = new CPercage_dialog;
        op->holes->SetReferences(0, 0, 0, 0, 0);
        for (const HolePoint& h : spec.holes) {
            auto* p = new CPosition;
            p->point = CVector(h.x, h.y, h.z);
            op->holes->Positions.AddTail(p);
        }
        auto* cycle = new CCycles_percages;
        cycle->cycle_type = spec.cycleType;
        cycle->approach_distance.SetValue(spec.safety);
        op->defUsi->SetCycle(cycle);
        for (int i = 0; i < spec.phases; ++i) {
            CCycles_percage_phases* added = cycle->AddPhase();
            if (auto* mill = dynamic_cast<CCycles_percage_phases_mill*>(added)) {
                mill->depth = Number(spec.depth);
                mill->depth_passes = spec.passes.c_str();
                mill->rapid_approach.SetValue(spec.rapidApproach);
                continue;
            }
            auto* phase = static_cast<CCycles_percage_phases_drill*>(added);
            phase->depth = Number(spec.depth);
            phase->passes = spec.passes.c_str();
            phase->work_feed = Number(spec.feed);
            phase->rapid_approach = Number(spec.rapidApproach);
            phase->retract_distance = Number(spec.retract);
            phase->phase_type = spec.phaseType;
            phase->pause_type = spec.pauseType;
            phase->pass_type = spec.passType;
            phase->pause_delay = Number(spec.pause);
        }
        Tech(op, TECH_TOOL_CHANGE);
        Tech(op, TECH_SPINDLE_CW, 2000);
        Tech(op, TECH_COOLANT, 1);
        Tech(op, TECH_CYCLE_BEGIN);
        Feed(op, 0);
        const HolePoint& first = spec.holes.front();
        CVector current(first.x, first.y, first.z + spec.safety);
        Move3(op, 3, current.x, current.y, current.z, true);
        auto to = [&](CVector p) {
            if (Dist3D(p.x, p.y, p.z, current.x, current.y, current.z) > 1e-6)
                Seg(op, current, p);
            current = p;
        };
        for (size_t k = 0; k < spec.holes.size(); ++k) {
            const HolePoint& h = spec.holes[k];
            Feed(op, 0);
            if (current.z < h.z + spec.safety)
                to(CVector(current.x, current.y, h.z + spec.safety));
            to(CVector(h.x, h.y, current.z));
            holeMoves.push_back(static_cast<int>(expected.size()) - 1);
            const CVector approach(h.x, h.y, h.z + spec.rapidApproach);
            to(approach);
            // The holes share one subprogram: the first defines it, the others call it.
            Tech(op, k == 0 ? TECH_SUB_BEGIN : TECH_SUB_CALL, 1);
            for (int i = 0; i < spec.phases; ++i) {
                Feed(op, spec.feed);
                to(CVector(h.x, h.y, h.z - spec.depth * (i + 1)));
                // The dwell at the bottom, as the drilling path puts it there.
                if (spec.pause > 0 && spec.pauseType != 0)
                    Tech(op, TECH_PAUSE, spec.pause);
                Feed(op, 0);
                if (spec.sideStep != 0) {
                    to(CVector(h.x + spec.sideStep, h.y, current.z));
                    to(CVector(h.x + spec.sideStep, h.y, approach.z));
                }
                to(approach);
            }
            Tech(op, TECH_SUB_END, 1);
            double retract = std::max(current.z, h.z + spec.safety);
            if (k + 1 < spec.holes.size())
                retract = std::max(retract, spec.holes[k + 1].z + spec.safety);
            Feed(op, 0);
            to(CVector(h.x, h.y, retract));
        }
        Move3(op, 6, current.x, current.y, 50, true);
        return op;
    }
    // A hole operation of one hole at (10, 20, 0), depth 10, rapid approach 2.
    static HoleCycleSpec OneHole(int type, const char* passes, double safety = 2)
    {
        HoleCycleSpec s;
        s.text = "Trou";
        s.cycleType = type;
        s.holes = {{10, 20, 0}};
        s.depth = 10;
        s.passes = passes;
        s.rapidApproach = 2;
        s.safety = safety;
        return s;
    }
    // One hole of each kind of cycle, with its name: drilling in one pass, pecks and chip
    // breaking in four, a counterbore with a pause, reaming, boring and tapping.
    struct NamedCycle {
        const char* name;
        HoleCycleSpec spec;
    };
    static std::vector<NamedCycle> OneHoleOfEachCycle()
    {
        HoleCycleSpec peck = OneHole(2, "4", 2), chips = OneHole(0, "4", 2), pause = OneHole(3, "1", 2);
        chips.phaseType = 1;
        pause.pauseType = 1;
        pause.pause = 0.5;
        return {{"drilling, one pass", OneHole(0, "1", 2)},
                {"peck drilling, four passes", peck},
                {"chip breaking, four passes", chips},
                {"counterbore with a pause", pause},
                {"reaming", OneHole(4, "1", 2)},
                {"boring", OneHole(5, "1", 2)},
                {"tapping", OneHole(6, "1", 5)}};
    }
    static CString Number(double v)
    {
        char text[64];
        std::snprintf(text, sizeof text, "%.10g", v);
        return text;
    }

    // An arc through a, m and b (of any plane).
    void ArcThrough(COneUsinage* op, CVector a, CVector m, CVector b)
    {
        op->path->AddTail(new CArc_type(a, m, b));
        expected.push_back({b.x, b.y, b.z, false, false, 0, 0, feed});
    }

    void Feed(COneUsinage* op, double f)
    {
        Tech(op, TECH_FEED, f);
        feed = f;
    }
    // The plug-in's rise to the tool-change height when the tool ends.
    void ToolEnd()
    {
        ProgramPoint p = expected.back();
        p.z = 150;
        p.rapid = true;
        p.arc = false;
        p.feed = 0;
        expected.push_back(p);
    }

    void Ring(COneUsinage* op, double x0, double y0, double x1, double y1, double z)
    {
        Seg(op, {x0, y0, z}, {x1, y0, z});
        Seg(op, {x1, y0, z}, {x1, y1, z});
        Seg(op, {x1, y1, z}, {x0, y1, z});
        Seg(op, {x0, y1, z}, {x0, y0, z});
    }
    void Seg(COneUsinage* op, CVector a, CVector b, bool output = true)
    {
        Segment(op, a, b);
        if (output)
            expected.push_back({b.x, b.y, b.z, false, false, 0, 0, feed});
    }
    void ArcTo(COneUsinage* op, CVector a, CVector b, int direction, CVector c)
    {
        Arc(op, a, b, direction, c);
        expected.push_back({b.x, b.y, b.z, false, true, Dist3D(a.x, a.y, a.z, c.x, c.y, c.z), direction, feed});
    }
    void Move3(COneUsinage* op, int kind, double x, double y, double z, bool rapid)
    {
        MoveKind(op, kind, x, y, z);
        expected.push_back({x, y, z, rapid, false, 0, 0, feed});
    }

    int mill = -1, drill = -1;
    bool pocketEntries = false;
    int linkKind = 1;  // the move kind of the links between rings and between holes
    const std::vector<HolePoint> holes = {{5, 5, 0}, {35, 5, 0}, {35, 25, 0}, {5, 25, -2}};
    std::vector<ProgramPoint> expected;  // end points of the output elements, in order
    double feed = 0;
    std::vector<int> holeMoves;          // indexes in 'expected' of the move to each hole
    std::vector<HoleCycleSpec> specs;    // the hole operations of BuildDrilling
};
