// The independent check of the plug-ins' programs: LinuxCNC's stand-alone interpreter rs274
// (tests only, never linked) plays an RS274NGC program into its canonical machining calls;
// this reader turns them into the motion they command (traverses, feeds, arcs sampled along
// their length, with the feed, spindle speed and tool in force) and compares that motion with
// the path the host handed the plug-in (the recording plug-in's calls).
#pragma once

#include <string>
#include <vector>

struct RecPpCall;

struct Rs274Point {
    double x = 0, y = 0, z = 0;
};

// One piece of motion: its end, its samples (from the piece's start, excluded, to its end,
// included) and the technology in force.
struct Rs274Move {
    enum Kind { Traverse, Feed, Arc } kind = Feed;
    Rs274Point end;
    std::vector<Rs274Point> samples;
    double feed = 0;     // the feed rate (0 for traverses)
    double spindle = 0;  // the spindle speed, 0 when stopped
    int spindleDir = 0;  // 1 clockwise, -1 counter-clockwise, 0 stopped
    int tool = 0;        // the tool in the spindle
    int coolant = 0;     // in force: 1 flood, 2 mist
    int line = 0;        // the canonical call's number
};

struct Rs274Motion {
    bool accepted = false;  // rs274 ran the program to its end without an error
    int exitCode = -1;
    std::string error;      // what rs274 wrote on its error stream
    std::string canon;      // its canonical output
    std::vector<Rs274Move> moves;
    std::vector<double> dwells;         // in seconds, in order
    std::vector<int> tools;             // CHANGE_TOOL, in order
    std::vector<double> spindleSpeeds;  // SET_SPINDLE_SPEED, in order
    std::vector<std::string> coolant;   // FLOOD_ON, MIST_ON, FLOOD_OFF, MIST_OFF in order
    bool inches = false;                // the last length units set
    bool programEnd = false;            // PROGRAM_END reached
};

// Where rs274 is (empty when it is not installed).
std::string Rs274_Path();

// The canonical calls read into motion; arcs are sampled every 'step' millimetres at most.
Rs274Motion Rs274_Parse(const std::string& canon, double step = 0.02);

// Runs rs274 on the program in 'folder' (written there with its tool table of the tools
// numbered 1 to 99, each of length 0) and reads its canonical output.
Rs274Motion Rs274_Run(const std::string& program, const std::string& folder, double step = 0.02);

// For the dialects' readers of the tests, which turn a program into this motion: the sweep in
// radians of an arc of the X-Y plane from 'from' to 'to' about (cx, cy) in the sense 'sense'
// (1 counter-clockwise, -1 clockwise), less than a turn; ends that meet make a whole turn when
// 'closedIsTurn', else no sweep.
double Rs274_ArcSweep(const Rs274Point& from, const Rs274Point& to, double cx, double cy, int sense,
                      bool closedIsTurn);
// The samples of 'm' along the arc of the X-Y plane from 'from' about (cx, cy) over 'sweep', Z
// going linearly to the move's end: at most 'step' apart, at least four, the last the end itself.
// The radius is the program's when it gives one ('radius' >= 0), else it goes evenly from the
// distance of 'from' to the distance of the end (the spiral a controller drives).
void Rs274_SampleArc(Rs274Move& m, const Rs274Point& from, double cx, double cy, double sweep, double step,
                     double radius = -1);

// A piece of the host's path: what the plug-in was asked to cut.
struct CamMove {
    bool rapid = false;
    double feed = 0;
    Rs274Point start, end;
    std::vector<Rs274Point> samples;  // from the start, excluded, to the end, included
    std::string what;
    // The host's technology in force along the piece, when CamPath_AddTechnology set it: the
    // spindle speed, its direction as rs274 gives it (1 clockwise, -1, 0 stopped), the tool's
    // number in the program and the coolant (1 flood, 2 mist).
    bool tech = false;
    double spindle = 0;
    int spindleDir = 0, tool = 0, coolant = 0;
};

// The host's path of a recorded run (the recording plug-in answering every call with 2, so that
// each repetition is delivered in full): segments, moves, arcs of any plane, circular and
// helical splines, polylines and the other splines through their points, each sampled every
// 'step' millimetres at most.
std::vector<CamMove> CamPath_FromCalls(const std::vector<RecPpCall>& calls, double step = 0.02);
// The same path in a program's units: sampled every 'step' of them, each point times 'scale'
// (25.4: an inch document's path in the millimetres of its program).
std::vector<CamMove> CamPath_Scaled(const std::vector<RecPpCall>& calls, double scale, double step = 0.02);

// The host's path of a run's turning operations (operations of kind 9) moved to the point a
// lathe program drives when it programs the tool's imaginary tip: from the centre of the
// insert's nose, by the nose radius (half the tool's diameter; none for an insert the
// controller compensates, nose byte above 1), to where the nose's tangents along X and Z
// meet on the side the tool's orientation type names (0 towards -X -Z, then every 45 degrees
// round to 7 towards -Z; any other type has no tip).
void CamPath_ToImaginaryTip(const std::vector<RecPpCall>& calls, std::vector<CamMove>& cam);

// The host's technology in force at each piece of a recorded run's path (the same calls as
// CamPath_FromCalls): the spindle the host set, the tool as the program numbers it
// (toolNumber of the host's tool index) and the coolant of the operation's last coolant record,
// read by 'coolant' into the flood and mist bits the program's configuration gives them.
void CamPath_AddTechnology(const std::vector<RecPpCall>& calls, std::vector<CamMove>& cam,
                           int (*toolNumber)(int index), int (*coolant)(int record));

// The comparison of a program's motion with the host's path. The cuts (pieces at a feed) of
// the path are followed in order: each must be reached, every programmed point between two of
// them must lie on the path, and every point of the path on the programmed motion. Runs of
// rapid pieces count only by where they end (the controller may order a traverse's axes its
// own way).
struct MotionComparison {
    double largest = 0;     // the largest distance between the two, over the cuts
    int missing = 0;        // path ends not reached
    int extra = 0;          // programmed points off the path
    int feedErrors = 0;     // cuts at another feed, or at rapid
    int techErrors = 0;     // cuts (with the host's technology) at another spindle, tool or coolant
    bool technology = false;  // the path carried the host's technology
    std::vector<std::string> notes;  // the first findings, for messages
};
MotionComparison Motion_Compare(const std::vector<CamMove>& cam, const std::vector<Rs274Move>& program,
                                double tolerance = 0.001);

// One row of the table of documents and plug-ins (docs/BENCHMARKS.md): printed, and appended to
// the file that MIVO_RS274_TABLE names when it is set.
void Rs274_Report(const std::string& plugin, const std::string& document, const Rs274Motion& m,
                  const MotionComparison& c);
