// A recording post-processor for the host's tests: every entry point records its name and
// the members of Pp it sees, reads a few records through the host, and answers what the
// test asked for. The log lives in the test program (RecPp_Log, exported by it), so it
// outlives the loads of the plug-in.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

struct RecPpCall {
    std::string name;
    int loadSeq = 0;  // calls made before this one in the same load of the plug-in
    int shapeNum = 0, toolNum = 0, elemNum = 0, elemCount = 0, subNum = 0;
    double spindleSpeed = 0, feed = 0, cutcomValue = 0;
    int spindleDir = 0, cutcomSide = 0;
    double curX = 0, curY = 0, curZ = 0;
    // What the plug-in read through the host during the call (by entry point).
    int result = -1;      // the query's result
    int kind = 0;         // element type, shape kind, tool family
    double values[4] = {0, 0, 0, 0};
    std::string texts[3];
    // Elements (machine coordinates): the start point; arcs: the centre, the signed radius and
    // the sweep; moves: the kind; splines: the kind, the sense byte, the turn code and the
    // reference point (in centre).
    double start[3] = {0, 0, 0};
    double centre[3] = {0, 0, 0};
    double radius = 0, sweep = 0;
    int moveKind = 0, splineKind = 0, splineFlag = 0, turnCode = 0;
    double moveFeed = 0;  // moves: the feed of the move
    double techValue = 0;  // technology records: the value
    double mid[3] = {0, 0, 0};  // arcs: the point halfway along, as the host computes it
    // Polylines (and splines other than circular ones): their points as the host gives them
    // (x, y, z in turn, machine coordinates).
    std::vector<double> points;
    // Tools: the orientation type; operations: the turning nose byte.
    int orientation = 0, turnCorrector = 0;
};

struct RecPpLog {
    std::vector<RecPpCall> calls;
    // Answers by entry point name; the default is 1 (0 for Pp_Get_Output_Units).
    std::map<std::string, int> results;
    // Runs inside every call, after the call is recorded, with its name.
    std::function<void(const char*)> hook;
    // Texts read once per load (machine and environment records at Pp_Begin_Prog).
    std::map<std::string, std::string> texts;
    int loads = 0;  // loads that made their first call
    const void* pluginPp = nullptr;  // the address of Pp as the plug-in sees it

    void Clear() { *this = RecPpLog(); }
    std::vector<std::string> Names() const
    {
        std::vector<std::string> out;
        for (const RecPpCall& c : calls)
            out.push_back(c.name);
        return out;
    }
};

extern "C" RecPpLog* RecPp_Log();
