// A small reader of APT CL files written for the tests from the record forms alone, independent
// of the plug-in's code: it checks every line against the records it knows and plays the file
// as a CL consumer would (a DEFSUB body where it stands and at every CALLSUB, its GODLTA moves
// relative to where the tool is; every GOTO under an active CYCLE a hole drilled there), giving
// the moves made, in order, with the feed in force.
#pragma once

#include <cmath>
#include <map>
#include <string>
#include <vector>

// One motion as the tool makes it, with the state in force at that moment copied in, so that a
// test can judge it without replaying the file.
struct ClMove {
    enum Kind { Goto, Circle, Hole } kind = Goto;
    double x = 0, y = 0, z = 0;              // the end; a hole: the position the cycle runs at
    // The position before the motion; NAN for the first one, when no position is known yet.
    double fromX = NAN, fromY = NAN, fromZ = NAN;
    double cx = 0, cy = 0, cz = 0;           // circles: the centre of the short arc
    double radius = 0;
    int sense = 0;                           // circles: 1 counter-clockwise (axis 0,0,1), -1 clockwise
    bool rapid = false;
    // Stays at the last FEDRAT value during a rapid too, so read it together with the rapid flag.
    // It is -1 before the first FEDRAT.
    double feed = -1;                        // the FEDRAT in force
    bool relative = false;                   // a GODLTA move
    // Holes: the cycle record's values (NAN where the record has none).
    std::string cycle;
    double depth = NAN, step = NAN, mmpm = NAN, clear = NAN, dwell = NAN, jog = NAN, rapto = NAN, orient = NAN;
    // For a hole this is the line of its GOTO, not of the CYCLE. Moves replayed by a CALLSUB carry
    // the line inside the body, so one line number can occur several times.
    int line = 0;                            // the line (from 1) of the record
};

// Faults are gathered in errors and nothing is thrown. The other members hold whatever could be
// read, so a test should check that errors is empty before it relies on them.
struct ClProgram {
    std::vector<std::string> errors;
    std::vector<ClMove> moves;
    std::string path, partno;
    std::vector<int> tools;                  // LOADTL numbers, in order
    std::vector<std::string> toolComments;   // what follows "$$->" in each LOADTL
    std::vector<double> cutters;             // "$$->CUTTER / " radii
    std::vector<std::string> pprints, ppfuncs, spindles, cutcoms, coolants;
    bool inches = false;                     // the head's units are inches
    // Here defined counts DEFSUB records that have their ENDSUB, and called counts the calls that
    // found a body. A CYCLE inside a body counts again at each replay.
    int stops = 0, defined = 0, called = 0, cycles = 0;
};

namespace cl_reader {

// A number as the plug-in writes one: an optional minus, digits, and a point with or without
// decimals (or no point: whole numbers).
inline bool Number(const std::string& s, size_t& i, double& v)
{
    const size_t start = i;
    if (i < s.size() && s[i] == '-')
        ++i;
    // Digits on both sides of the point count together: "12.", ".5" and "-3.25" are numbers, a
    // lone "-" or "." is not. An exponent is not read: "1e5" gives 1 and stops at the "e", where
    // the pattern then fails.
    size_t digits = 0;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) {
        ++i;
        ++digits;
    }
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) {
            ++i;
            ++digits;
        }
    }
    if (digits == 0)
        return false;
    v = std::strtod(s.substr(start, i - start).c_str(), nullptr);
    return true;
}

// The line against a pattern of literal text and "#" numbers; a final "*" takes the rest.
inline bool Match(const std::string& line, const std::string& pattern, std::vector<double>& values,
                  std::string* rest = nullptr)
{
    // Cleared on each attempt, so that the numbers of a pattern that failed halfway do not mix
    // with those of the next one tried.
    values.clear();
    size_t i = 0;
    for (size_t p = 0; p < pattern.size(); ++p) {
        if (pattern[p] == '*' && p + 1 == pattern.size()) {
            if (rest)
                *rest = line.substr(i);
            return true;
        }
        // "GOTO / #, #, #" against "GOTO / 1.5, 0., -2." gives 1.5, 0 and -2. Blanks are literal
        // text, so the spacing of a record is checked as well.
        if (pattern[p] == '#') {
            double v;
            if (!Number(line, i, v))
                return false;
            values.push_back(v);
            continue;
        }
        if (i >= line.size() || line[i] != pattern[p])
            return false;
        ++i;
    }
    // The line must be used up. A cycle with ",DWELL, 1." at its end therefore fails the pattern
    // without DWELL and is taken by the longer one.
    return i == line.size();
}

// A record that playback needs. For a CYCLE, text holds the cycle's type, which decides how values
// is laid out.
struct Record {
    std::string kind;            // GOTO, GODLTA, CIRCLE, CYCLE, OFF, DEFSUB, ENDSUB, CALLSUB, FEDRAT, RAPID, other
    std::vector<double> values;
    std::string text;
    int line = 0;
};

// Plays the records in order and appends the resulting moves and errors to the program. Position,
// feed, rapid and cycle state are shared by all levels, so a body starts with what its caller left
// and hands its own state back. Call Play once over the whole list, then Finish.
class Player {
public:
    Player(const std::vector<Record>& records, ClProgram& out) : r(records), p(out) {}

    // Plays the half-open range from..to; depth is 0 at file level and grows by one for each body
    // entered.
    void Play(size_t from, size_t to, int depth)
    {
        for (size_t i = from; i < to; ++i) {
            const Record& e = r[i];
            const std::string at = "line " + std::to_string(e.line) + ": ";
            if (e.kind == "DEFSUB") {
                const int n = static_cast<int>(e.values[0]);
                size_t end = i + 1;
                // Stops at another DEFSUB too: definitions do not nest, so meeting one first means
                // that the ENDSUB is absent.
                while (end < to && r[end].kind != "ENDSUB" && r[end].kind != "DEFSUB")
                    ++end;
                if (end >= to || r[end].kind != "ENDSUB") {
                    p.errors.push_back(at + "a DEFSUB without its ENDSUB");
                    return;
                }
                if (bodies.count(n))
                    p.errors.push_back(at + "DEFSUB " + std::to_string(n) + " defined twice");
                // With DEFSUB at index 3 and ENDSUB at 6 the range is 4 to 6: records 4 and 5 are
                // played, and the loop goes on at 7. The body is entered before it is played, so a
                // body that calls itself is found and ends at the depth limit. A second definition
                // replaces the first.
                bodies[n] = {i + 1, end};
                ++p.defined;
                Play(i + 1, end, depth + 1);
                i = end;
            } else if (e.kind == "ENDSUB") {
                p.errors.push_back(at + "an ENDSUB without its DEFSUB");
            } else if (e.kind == "CALLSUB") {
                const int n = static_cast<int>(e.values[0]);
                const auto b = bodies.find(n);
                // Bodies are entered as playback reaches them, so a call placed before its
                // definition is an error as well.
                if (b == bodies.end()) {
                    p.errors.push_back(at + "a call of subprogram " + std::to_string(n) + " that no DEFSUB defines");
                    continue;
                }
                if (depth > 8) {
                    p.errors.push_back(at + "subprograms nested too deep");
                    return;
                }
                ++p.called;
                Play(b->second.first, b->second.second, depth + 1);
            } else {
                Step(e, depth > 0);
            }
        }
    }

    void Finish()
    {
        if (cycle)
            p.errors.push_back("a CYCLE without its OFF at the end of the file");
    }

private:
    void Step(const Record& e, bool inBody)
    {
        const std::string at = "line " + std::to_string(e.line) + ": ";
        const std::vector<double>& v = e.values;
        // Filled with the state before this record; only the motion branches go on to store it.
        ClMove m;
        m.fromX = x;
        m.fromY = y;
        m.fromZ = z;
        m.rapid = rapid;
        m.feed = feed;
        m.line = e.line;
        if (e.kind == "FEDRAT") {
            feed = v[0];
            rapid = false;
        } else if (e.kind == "RAPID") {
            rapid = true;
        } else if (e.kind == "CYCLE") {
            if (cycle)
                p.errors.push_back(at + "a CYCLE inside a CYCLE");
            cycle = true;
            // The whole record is kept, because each later GOTO takes its hole values from it
            // until the OFF.
            hole = e;
            ++p.cycles;
        } else if (e.kind == "OFF") {
            if (!cycle)
                p.errors.push_back(at + "a CYCLE OFF without its CYCLE");
            cycle = false;
        } else if (e.kind == "GOTO" || e.kind == "GODLTA") {
            if (e.kind == "GODLTA") {
                // Move sets x, y and z together, so testing z alone shows whether there is a
                // position to move from.
                if (!inBody || std::isnan(z)) {
                    p.errors.push_back(at + "a GODLTA outside a subprogram body");
                    return;
                }
                m.x = x;
                m.y = y;
                // From z 5 a value of -3 leads to z 2; x and y stay, since the record form fixes
                // their differences at 0.
                m.z = z + v[0];
                m.relative = true;
            } else {
                m.x = v[0];
                m.y = v[1];
                m.z = v[2];
            }
            if (cycle) {
                m.kind = ClMove::Hole;
                m.cycle = hole.text;
                const std::vector<double>& c = hole.values;
                m.depth = c[0];
                // These three types have a STEP after the depth; the others do not, which shifts
                // MMPM and CLEAR down by one place.
                if (m.cycle == "DRILL" || m.cycle == "DEEP" || m.cycle == "BRKCHP") {
                    m.step = c[1];
                    m.mmpm = c[2];
                    m.clear = c[3];
                } else {
                    m.mmpm = c[1];
                    m.clear = c[2];
                }
                if (m.cycle == "BORE") {
                    m.jog = c[3];
                    m.rapto = c[4];
                    m.orient = c[5];
                }
                // The number of values without a dwell. A REAM with four values has 4 > 3, so its
                // last one is the dwell; a DRILL with four has none and stays NAN.
                const size_t base = m.cycle == "BORE" ? 6 : (m.cycle == "REAM" || m.cycle == "TAP") ? 3 : 4;
                m.dwell = c.size() > base ? c.back() : NAN;
            }
            Move(m);
        } else if (e.kind == "CIRCLE") {
            if (std::isnan(x)) {
                p.errors.push_back(at + "a CIRCLE before any position");
                return;
            }
            if (cycle)
                p.errors.push_back(at + "a CIRCLE under an active CYCLE");
            m.kind = ClMove::Circle;
            m.x = v[0];
            m.y = v[1];
            m.z = v[2];
            // The axis is exactly 1 or -1 here, as ReadCl accepts no other value.
            m.sense = v[3] > 0 ? 1 : -1;
            m.radius = v[4];
            if (std::fabs(m.z - z) > 1e-9)
                p.errors.push_back(at + "a CIRCLE that leaves its plane");
            // The short arc of that sense: its centre lies to the left of the chord for a
            // counter-clockwise arc.
            const double dx = m.x - x, dy = m.y - y, c = std::hypot(dx, dy);
            // The squared distance from the chord's midpoint to the centre. From (10,0) to (0,10)
            // with radius 10 and sense 1 it is 100 - 50 = 50, h is 7.07, and the centre comes out
            // at (0,0); sense -1 gives (10,10).
            const double h2 = m.radius * m.radius - c * c / 4;
            // A chord of no length would divide by zero below and names no single arc. The record
            // is dropped and the position stays where it was.
            if (c < 1e-12 || h2 < -1e-9) {
                p.errors.push_back(at + "a CIRCLE whose radius does not reach its end");
                return;
            }
            // On a half turn the chord equals the diameter, and rounding can leave h2 just below
            // zero, which would make the root NAN.
            const double h = std::sqrt(std::max(h2, 0.0));
            m.cx = (x + m.x) / 2 - m.sense * h * dy / c;
            m.cy = (y + m.y) / 2 + m.sense * h * dx / c;
            m.cz = m.z;
            Move(m);
        }
    }
    // The one place where the position changes. After a hole the tool stands at the GOTO position,
    // not at the hole's depth.
    void Move(const ClMove& m)
    {
        p.moves.push_back(m);
        x = m.x;
        y = m.y;
        z = m.z;
    }

    const std::vector<Record>& r;
    ClProgram& p;
    std::map<int, std::pair<size_t, size_t>> bodies;
    double x = NAN, y = NAN, z = NAN, feed = -1;
    bool rapid = false, cycle = false;
    Record hole;
};

} // namespace cl_reader

// Reads a CL file of CR LF lines: the head, every record, "FINI " as the last line.
inline ClProgram ReadCl(const std::string& text)
{
    using namespace cl_reader;
    ClProgram p;
    std::vector<std::string> lines;
    size_t start = 0;
    // A text that ends with CR LF yields no empty last line. A lone LF does not split; it stays in
    // its line, which then generally matches no record.
    while (start < text.size()) {
        const size_t end = text.find("\r\n", start);
        if (end == std::string::npos) {
            p.errors.push_back("a last line without its CR LF");
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    size_t i = 0;
    // Takes an index from 0 and reports the line number from 1.
    auto error = [&](size_t k, const std::string& what) { p.errors.push_back("line " + std::to_string(k + 1) + ": " + what); };
    // Four lines are the least: head, path, units and end. The check also keeps lines[i] in range
    // below, where i is at most 3.
    if (lines.size() < 4 || lines[0] != "$$*\t\tMivo / CLFILE\tVersion 2.0") {
        p.errors.push_back("no CL file head");
        return p;
    }
    if (lines[1].rfind("PPRINT / ", 0) != 0)
        error(1, "no path after the head");
    else
        p.path = lines[1].substr(9);
    i = 2;
    // Optional, because the plug-in writes no PARTNO for an empty part name.
    if (lines[i].rfind("PARTNO /", 0) == 0)
        p.partno = lines[i++].substr(8);
    if (lines[i] == "UNITS / INCHES")
        p.inches = true;
    else if (lines[i] != "UNITS / MM")
        error(i, "no UNITS / MM or UNITS / INCHES");
    ++i;
    // The blank after FINI belongs to the word's own text. The loop below leaves out the last
    // line, whatever it holds.
    if (lines.back() != "FINI ")
        p.errors.push_back("the last line is not FINI");

    std::vector<Record> records;
    std::vector<double> v;
    std::string rest;
    for (; i + 1 < lines.size(); ++i) {
        const std::string& l = lines[i];
        Record rec;
        rec.line = static_cast<int>(i + 1);
        if (Match(l, "GOTO / #, #, #", v)) {
            rec.kind = "GOTO";
        } else if (Match(l, "GODLTA /0.,0., #", v)) {
            rec.kind = "GODLTA";
        } else if (Match(l, "CIRCLE / #, #, #,0.,0.,#, #", v) && (v[3] == 1 || v[3] == -1) && v[4] > 0) {
            // Match has to come first in this condition: only its success guarantees the five
            // values that are then tested.
            rec.kind = "CIRCLE";
        } else if (Match(l, "FEDRAT /#", v)) {
            rec.kind = "FEDRAT";
        } else if (l == "RAPID /") {
            rec.kind = "RAPID";
        } else if (l == "CYCLE / OFF ") {
            rec.kind = "OFF";
        } else if (Match(l, "CYCLE / DRILL, DEPTH, #,STEP, #,MMPM, #,CLEAR, #", v) ||
                   Match(l, "CYCLE / DRILL, DEPTH, #,STEP, #,MMPM, #,CLEAR, #,DWELL, #", v)) {
            rec.kind = "CYCLE";
            rec.text = "DRILL";
        } else if (Match(l, "CYCLE / DEEP, DEPTH, #,STEP, #,MMPM, #,CLEAR, #", v) ||
                   Match(l, "CYCLE / DEEP, DEPTH, #,STEP, #,MMPM, #,CLEAR, #,DWELL, #", v)) {
            rec.kind = "CYCLE";
            rec.text = "DEEP";
        } else if (Match(l, "CYCLE / BRKCHP, DEPTH, #,STEP, #,MMPM, #,CLEAR, #", v) ||
                   Match(l, "CYCLE / BRKCHP, DEPTH, #,STEP, #,MMPM, #,CLEAR, #,DWELL, #", v)) {
            rec.kind = "CYCLE";
            rec.text = "BRKCHP";
        } else if (Match(l, "CYCLE / REAM, DEPTH, #,MMPM, #,CLEAR, #", v) ||
                   Match(l, "CYCLE / REAM, DEPTH, #,MMPM, #,CLEAR, #,DWELL, #", v)) {
            rec.kind = "CYCLE";
            rec.text = "REAM";
        } else if (Match(l, "CYCLE / TAP, DEPTH, #,MMPM, #,CLEAR, #", v) ||
                   Match(l, "CYCLE / TAP, DEPTH, #,MMPM, #,CLEAR, #,DWELL, #", v)) {
            rec.kind = "CYCLE";
            rec.text = "TAP";
        } else if (Match(l, "CYCLE / BORE, DEPTH, #,MMPM, #,CLEAR, #,JOG, #,RAPTO, #,ORIENT, #", v) ||
                   Match(l, "CYCLE / BORE, DEPTH, #,MMPM, #,CLEAR, #,JOG, #,RAPTO, #,ORIENT, #,DWELL, #", v)) {
            rec.kind = "CYCLE";
            rec.text = "BORE";
        } else if (Match(l, "DEFSUB /#", v)) {
            rec.kind = "DEFSUB";
        } else if (l == "ENDSUB") {
            rec.kind = "ENDSUB";
        } else if (Match(l, "CALLSUB /#", v)) {
            rec.kind = "CALLSUB";
        } else if (Match(l, "LOADTL / #, LENGTH, #, OSETNO, # $$->*", v, &rest)) {
            // Tool, spindle, coolant and text lines go straight into the program and not into
            // records. They are listed once in file order, even when they stand in a body that is
            // called several times.
            p.tools.push_back(static_cast<int>(v[0]));
            p.toolComments.push_back(rest);
            continue;
        } else if (Match(l, "$$->CUTTER / #", v)) {
            p.cutters.push_back(v[0]);
            // The two blanks before the CCLW speed are expected: one comes from the template and
            // one from the speed word itself.
            continue;
        } else if (l == "SPINDL / OFF" || Match(l, "SPINDL / RPM, #,CLW", v) || Match(l, "SPINDL / RPM,  #, CCLW", v)) {
            p.spindles.push_back(l);
            continue;
        } else if (l == "CUTCOM/LEFT, ON" || l == "CUTCOM/RIGHT, ON" || l == "CUTCOM/OFF") {
            p.cutcoms.push_back(l);
            continue;
        } else if (l == "COOLNT / OFF" || l == "COOLNT / MIST" || l == "COOLNT / FLOOD" || l == "COOLNT / ON") {
            p.coolants.push_back(l.substr(9));
            continue;
        } else if (l == "STOP/0") {
            ++p.stops;
            continue;
        } else if (l.rfind("PPFUNC/", 0) == 0) {
            p.ppfuncs.push_back(l.substr(7));
            continue;
        } else if (l.rfind("PPRINT / ", 0) == 0) {
            p.pprints.push_back(l.substr(9));
            continue;
        } else {
            // Reading goes on after an unknown line, so a single pass lists every such line.
            error(i, "a line that is no record: \"" + l + "\"");
            continue;
        }
        rec.values = v;
        records.push_back(rec);
    }
    // Playback waits until all lines are read, since a DEFSUB looks ahead for its ENDSUB. The
    // player keeps references to records and p, so both must outlive it.
    Player player(records, p);
    player.Play(0, records.size(), 0);
    player.Finish();
    return p;
}
