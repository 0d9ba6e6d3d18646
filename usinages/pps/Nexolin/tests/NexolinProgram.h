// The end-to-end program of the plug-in: the shared document builder's program (a profile with
// corner arcs, a lead-in and a lead-out, a pocket of two levels with a helical entry and its
// subprograms), an arc of a vertical plane, and hole operations of the drill for every cycle
// code of the configuration fixture.
#pragma once

#include "NexolinRunTest.h"

class NexolinProgramTest : public PpsProgram<NexolinRunTest> {
protected:
    void SetUp() override
    {
        PpsProgram<NexolinRunTest>::SetUp();
        linkKind = 3;
        pocketEntries = true;
    }

    // The configuration fixture: every cycle code changed from its default, numbering by 10,
    // comments and the origin output on, the part name, a start text of a literal line and a
    // "#" line.
    void UseFixture()
    {
        std::filesystem::copy_file(MIVO_NEXOLIN_FIXTURES "/nexolin.dpp", dpp,
                                   std::filesystem::copy_options::overwrite_existing);
        doc.m_Meca.pp_options = (dpp + options).c_str();
    }

    void BuildNexolinProgram()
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

    std::vector<HoleCycleSpec> specs;
};
