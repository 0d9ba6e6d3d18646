// The end-to-end check of the plug-in's NC files: the host's elements of a document (recorded by
// the recording plug-in in a run of their own), the cycle table of the configuration fixture
// for its hole operations, and the comparison of a program played by the independent reader
// with them.
#pragma once

#include "GcodeReader.h"
#include "NexolinProgram.h"

#include <map>

// One unit of the last decimal of the formats (4.3), numbers being cut.
inline constexpr double kUnit = 0.001 + 1e-9;

inline bool Near(double a, double b, double tol = kUnit)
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
    // A positioning move that the program writes in X and Y only: one of kinds 2, 4 and 17
    // that does not raise Z (the tool reaches its Z with a later block), or of kinds 4 and 17
    // after a tool change.
    bool xyOnly = false;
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
    // holes a canned cycle carries, up to their last hole, but for the positioning moves of
    // their opening (kinds other than 3).
    std::vector<HostMove> HostMoves()
    {
        const std::vector<RecPpCall> calls = RecordedCalls();
        RecSubSpans spans = SubprogramSpans(calls);
        std::map<int, size_t>& firstSub = spans.firstSub;
        std::map<int, size_t>& lastEnd = spans.lastEnd;
        int op = -1;
        std::vector<HostMove> out;
        bool firstMove = false;
        op = -1;
        for (size_t i = 0; i < calls.size(); ++i) {
            const RecPpCall& c = calls[i];
            if (c.name == "Pp_Begin_Shape")
                ++op;
            if (c.name == "Pp_Tool_Change")
                firstMove = true;
            const bool opening = i < firstSub[op] && c.name == "Pp_Goto" && c.moveKind != 3;
            const bool replaced = CycleOp(op) && i < lastEnd[op] && !opening;
            if (CycleOp(op) && i == lastEnd[op]) {
                const HoleCycleSpec& s = specs[static_cast<size_t>(op - firstHoleOp)];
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
                // A move with a feed of its own (a retract) is a cut at that feed.
                m.feed = std::trunc(c.moveFeed);
                m.rapid = m.feed == 0;
                if (c.moveKind == 2 || c.moveKind == 4 || c.moveKind == 17)
                    m.xyOnly = !(c.values[2] > c.start[2] + 1e-9) || (firstMove && c.moveKind != 2);
            } else if (c.name == "Pp_Segment") {
                m.rapid = c.feed == 0;
            } else if (c.name == "Pp_Arc") {
                SetArcOfCall(m, c);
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
        const int first = firstHoleOp;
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
                        c.q = s.depth / passes; // the pass depth of the path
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
    // The machining-order index of the first hole operation (specs[0]); the rest follow it.
    int firstHoleOp = 3;
};

// The played program against the host's elements: every end point in order, each reached only
// through steps towards it (every axis at its old or its new value), cut moves at the element's
// feed, arcs with their end, centre and sense or as points on the arc, helices as one block with
// their end and centre; the holes of the canned cycles with the cycle table's values; no move
// added.
inline std::vector<std::string> Compare(const GcodeProgram& p, const std::vector<HostMove>& host,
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
            reached = Near(d.x, e.x) && Near(d.y, e.y) && (e.xyOnly || Near(d.z, e.z, 2 * kUnit));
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
        if (!e.xyOnly)
            pz = e.z;
    }
    if (k != moves.size())
        errors.push_back("line " + std::to_string(moves[k].line) + ": moves after the last element");
    return errors;
}

inline std::vector<size_t> HolesPerOp(const std::vector<HoleCycleSpec>& specs)
{
    std::vector<size_t> out;
    for (const HoleCycleSpec& s : specs)
        if (s.phases == 1)
            out.push_back(s.holes.size());
    return out;
}
