// The end-to-end check of the plug-in's CL files: the host's elements of a document (recorded by
// the recording plug-in in a run of their own) and the comparison of a file played by the
// independent reader with them and with the hole operations' specs.
#pragma once

#include "ClReader.h"
#include "DruvaneRunTest.h"

#include <map>

// A motion element as the host gives it (recorded by the recording plug-in).
struct HostMove {
    // Holes: the operation whose holes a drilling cycle carries, at the end of its holes.
    enum Type { Straight, Arc, Curve, Holes } type = Straight;
    bool rapid = false;
    double feed = 0;
    double x = 0, y = 0, z = 0;
    double cx = 0, cy = 0, cz = 0, radius = 0;
    int sense = 0;
    bool helix = false;
    size_t spec = 0;  // Holes: the index of the operation's spec
    std::string what;
};

class DruvaneEndToEndTest : public PpsProgram<DruvaneRunTest> {
protected:
    void SetUp() override
    {
        PpsProgram<DruvaneRunTest>::SetUp();
        linkKind = 3;
        pocketEntries = true;
    }
    // The run with part name "P1" and comments ticked; the CL file's text.
    std::string RunProgram() { return RunCl(); }
    // The host's elements of the document, in a run of the recording plug-in that writes every
    // repetition in full; the moves of an operation whose holes a drilling cycle carries, from
    // its first subprogram record to its last end record, stand as one Holes entry.
    std::vector<HostMove> HostMoves()
    {
        const std::vector<RecPpCall> calls = RecordedCalls();
        RecSubSpans spans = SubprogramSpans(calls);
        std::map<int, size_t>& firstSub = spans.firstSub;
        std::map<int, size_t>& lastEnd = spans.lastEnd;
        std::vector<HostMove> out;
        int op = -1;
        for (size_t i = 0; i < calls.size(); ++i) {
            const RecPpCall& c = calls[i];
            if (c.name == "Pp_Begin_Shape")
                ++op;
            const int spec = CycleSpec(op);
            if (spec >= 0 && i >= firstSub[op] && i <= lastEnd[op]) {
                if (i == lastEnd[op]) {
                    HostMove h;
                    h.type = HostMove::Holes;
                    h.spec = static_cast<size_t>(spec);
                    h.what = "the holes of operation " + std::to_string(op);
                    out.push_back(h);
                }
                continue;
            }
            HostMove m;
            m.x = c.values[0];
            m.y = c.values[1];
            m.z = c.values[2];
            m.feed = c.feed;
            m.rapid = c.feed == 0;
            m.what = c.name + " of operation " + std::to_string(op);
            if (c.name == "Pp_Goto") {
                // A move has a feed of its own: 0 for the links of an opening, a retract's.
                m.feed = std::trunc(c.moveFeed);
                m.rapid = m.feed == 0;
            } else if (c.name == "Pp_Segment") {
            } else if (c.name == "Pp_Arc") {
                SetArcOfCall(m, c);
            } else if (c.name == "Pp_Spline") {
                m.type = HostMove::Curve;
                m.helix = c.splineKind == 1;
                m.cx = c.centre[0];
                m.cy = c.centre[1];
                m.radius = std::hypot(c.start[0] - c.centre[0], c.start[1] - c.centre[1]);
            } else {
                continue;
            }
            out.push_back(m);
        }
        return out;
    }
    // The hole description of an operation whose holes a drilling cycle carries (a one-phase hole operation
    // of a cycle type below 7, not of several passes with a pause type other than 1), -1 for
    // any other.
    int CycleSpec(int op) const
    {
        const int first = firstHoleOp;
        if (op < first || op - first >= static_cast<int>(specs.size()))
            return -1;
        const HoleCycleSpec& s = specs[static_cast<size_t>(op - first)];
        const bool cycle = s.phases == 1 && s.cycleType < 7 && !(s.pauseType != 1 && std::atoi(s.passes.c_str()) > 1);
        return cycle ? op - first : -1;
    }
    // The machining-order index of the first hole operation (specs[0]); the rest follow it.
    int firstHoleOp = 3;
};

inline bool Near(double a, double b, double tol = 1e-9)
{
    return std::fabs(a - b) <= tol;
}

// The cycle record a spec writes.
inline std::string CycleName(const HoleCycleSpec& s)
{
    switch (s.cycleType) {
    case 4:
        return "REAM";
    case 5:
        return "BORE";
    case 6:
        return "TAP";
    default:
        return std::atoi(s.passes.c_str()) > 1 ? (s.phaseType == 1 ? "DEEP" : "BRKCHP") : "DRILL";
    }
}

// The played file against the host's elements: every straight move one GOTO to its end, at
// its feed or as a rapid; arcs as CIRCLE records of their centre, radius and sense ending at
// their end, or as points on the arc; curves as points ending at their end; the holes of a
// drilling cycle at their positions with the cycle's values; no move added.
inline std::vector<std::string> Compare(const ClProgram& p, const std::vector<HostMove>& host,
                                 const std::vector<HoleCycleSpec>& specs, double splitTolerance)
{
    std::vector<std::string> errors = p.errors;
    if (!errors.empty())
        return errors;
    size_t k = 0;
    for (const HostMove& e : host) {
        if (e.type == HostMove::Holes) {
            // The holes, and between the cycles of one operation the rapid links.
            const HoleCycleSpec& s = specs[e.spec];
            size_t drilled = 0;
            while (k < p.moves.size() && drilled < s.holes.size()) {
                const ClMove& d = p.moves[k++];
                const std::string at = "line " + std::to_string(d.line) + " (" + e.what + "): ";
                if (d.kind == ClMove::Goto) {
                    if (!d.rapid)
                        errors.push_back(at + "a cut between the holes");
                    continue;
                }
                if (d.kind != ClMove::Hole) {
                    errors.push_back(at + "an arc between the holes");
                    return errors;
                }
                const HolePoint& h = s.holes[drilled++];
                if (!Near(d.x, h.x) || !Near(d.y, h.y) || !Near(d.z, h.z + s.rapidApproach))
                    errors.push_back(at + "a hole at another place");
                if (d.cycle != CycleName(s) || !Near(d.depth, s.depth) || !Near(d.mmpm, s.feed) ||
                    !Near(d.clear, s.safety))
                    errors.push_back(at + "a hole of another cycle, depth, feed or clearance");
            }
            if (drilled < s.holes.size())
                errors.push_back(e.what + ": " + std::to_string(drilled) + " holes drilled");
            continue;
        }
        bool reached = false;
        while (k < p.moves.size() && !reached) {
            const ClMove& d = p.moves[k++];
            const std::string at = "line " + std::to_string(d.line) + " (" + e.what + "): ";
            if (d.kind == ClMove::Hole) {
                errors.push_back(at + "a hole the input does not have");
                return errors;
            }
            if (d.rapid != e.rapid)
                errors.push_back(at + (e.rapid ? "a rapid written as a cut" : "a cut written as a rapid"));
            else if (!e.rapid && !Near(d.feed, e.feed))
                errors.push_back(at + "a cut at feed " + std::to_string(d.feed) + ", " + std::to_string(e.feed) + " wanted");
            reached = Near(d.x, e.x) && Near(d.y, e.y) && Near(d.z, e.z);
            switch (e.type) {
            case HostMove::Straight:
                if (d.kind != ClMove::Goto || !reached) {
                    errors.push_back(at + "a move that the input does not have");
                    return errors;
                }
                break;
            case HostMove::Arc:
                if (d.kind == ClMove::Circle) {
                    if (!Near(d.cx, e.cx, 1e-6) || !Near(d.cy, e.cy, 1e-6) || !Near(d.cz, e.cz) ||
                        !Near(d.radius, e.radius) || d.sense != e.sense) {
                        errors.push_back(at + "an arc of another centre, radius or sense");
                        return errors;
                    }
                } else {
                    const double r = std::sqrt((d.x - e.cx) * (d.x - e.cx) + (d.y - e.cy) * (d.y - e.cy) +
                                               (d.z - e.cz) * (d.z - e.cz));
                    if (std::fabs(r - e.radius) > splitTolerance + 1e-9) {
                        errors.push_back(at + "a point off the arc");
                        return errors;
                    }
                }
                break;
            case HostMove::Curve:
                if (d.kind != ClMove::Goto ||
                    (e.helix && std::fabs(std::hypot(d.x - e.cx, d.y - e.cy) - e.radius) > splitTolerance + 1e-9)) {
                    errors.push_back(at + "a point off the curve");
                    return errors;
                }
                break;
            case HostMove::Holes:
                break;
            }
        }
        if (!reached) {
            errors.push_back(e.what + ": the point (" + std::to_string(e.x) + ", " + std::to_string(e.y) + ", " +
                             std::to_string(e.z) + ") is never reached");
            return errors;
        }
    }
    if (k != p.moves.size())
        errors.push_back("line " + std::to_string(p.moves[k].line) + ": moves after the last element");
    return errors;
}
