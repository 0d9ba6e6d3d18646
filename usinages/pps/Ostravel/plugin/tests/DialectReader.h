// A reader of the path dialect written for the tests from the dialect's line forms alone: it
// plays an NC file as a controller would (the main program, and each path section where its
// PATH line calls it) and gives the positions reached, in order, with what reached them.
#pragma once

#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <vector>

// Turns the text of an NC file into a DialectProgram: one pass over the lines gathers the rate
// table and where each section begins, then a Player executes the main program and descends into a
// section at each PATH. Position, a waiting RAD and a half-written two-axis motion live in the
// Player and carry over from line to line, so lines have meaning only in file order. Problems are
// not thrown but appended as text to the program's errors, and reading goes on where it can.
// Points store a rate index rather than a feed; RateOf turns a feed into such an index so that the
// two can be compared.
struct DialectPoint {
    double x = 0, y = 0, z = 0;
    enum Kind { Rapid, Cut, Arc } kind = Rapid;
    int rate = -1;       // the rate index of the line (or of the PATH that called the section)
    double radius = 0;   // arcs: the RAD value
    int radMode = -1;    // arcs: 0 counter-clockwise, 3 clockwise
    int line = 0;        // the line (from 1) that completed the point
};

struct DialectPeck {
    int afterPoint = -1;  // index of the point the PECK follows
    double depth = 0;
    int rate = -1;
};

// The result is usable even when errors is not empty, so a caller has to look at errors before
// trusting the rest. A rate index of a point or a PECK is a position in rates.
struct DialectProgram {
    std::vector<std::string> errors;
    std::vector<DialectPoint> points;
    std::vector<DialectPeck> pecks;
    std::vector<double> rates;          // RATE i : value
    std::vector<int> paths;             // path numbers called, in order
    std::map<int, int> sectionLines;    // FILE n (n >= 21): its first line
    int programEnd = 0;                 // the line of the first appended section
    std::vector<std::string> tools;     // TOOL lines, in order
};

namespace dialect_reader {

// Splits on any run of white space. A blank line gives an empty vector, so callers test the size
// before they look at the first word.
inline std::vector<std::string> Words(const std::string& line)
{
    std::vector<std::string> w;
    std::istringstream in(line);
    std::string s;
    while (in >> s)
        w.push_back(s);
    return w;
}

// The whole word has to be a number: "12.5" passes, "12.5x" fails because the conversion stops at
// the x. The target is written even on failure.
inline bool Number(const std::string& s, double* v)
{
    char* end = nullptr;
    *v = std::strtod(s.c_str(), &end);
    return !s.empty() && end && *end == 0;
}

// Accepts a whole number in any spelling Number takes, so "3.0" gives 3 and "2.5" is refused. On
// failure the target keeps its value, and callers rely on that for their defaults.
inline bool Int(const std::string& s, int* v)
{
    double d = 0;
    if (!Number(s, &d) || d != std::floor(d))
        return false;
    *v = static_cast<int>(d);
    return true;
}

// Holds a reference to the program it fills, which must outlive it. One Player serves the whole
// file, because a section continues from the position the main program left.
class Player {
public:
    explicit Player(DialectProgram& p) : m_P(p) {}

    void Error(int line, const std::string& text)
    {
        m_P.errors.push_back("line " + std::to_string(line) + ": " + text);
    }

    // One motion line: keyword, axis, [rate], coordinate, mark. Returns false on a bad form.
    void Motion(const std::vector<std::string>& w, int line, int sectionRate)
    {
        const std::string& kw = w[0];
        const bool posa = kw == "POSA";
        // POSA carries its own rate, as in "POSA X 0 12.5 1"; the other keywords have no rate
        // word, as in "LINA X 12.5 1", and run at the rate of the PATH. Coordinate and mark are
        // therefore addressed from the end of the line.
        const size_t expected = posa ? 5 : 4;
        if (w.size() != expected) {
            Error(line, "bad " + kw + " line");
            return;
        }
        const std::string& axis = w[1];
        double coord = 0;
        int mark = 0, rate = sectionRate;
        if ((posa && !Int(w[2], &rate)) || !Number(w[expected - 2], &coord) || !Int(w[expected - 1], &mark)) {
            Error(line, "bad numbers");
            return;
        }
        if (posa && m_Section) {
            Error(line, "POSA inside a path section");
            return;
        }
        if (!posa && !m_Section) {
            Error(line, kw + " outside a path section");
            return;
        }
        const bool arc = kw == "CIRA" || kw == "CIRR";
        // One comparison catches both mistakes: an arc with no RAD waiting, and a RAD followed by
        // something else. The RAD stays pending over the X line of a two-axis arc and is used up
        // only when the point is complete.
        if (arc != (m_PendingRad >= 0)) {
            Error(line, arc ? "arc line without RAD" : "RAD not followed by an arc");
            return;
        }
        const bool relative = kw == "LNR" || kw == "CIRR";
        double* target = axis == "X" ? &m_X : axis == "Y" ? &m_Y : axis == "Z" ? &m_Z : nullptr;
        if (!target) {
            Error(line, "unknown axis " + axis);
            return;
        }
        // The group mark: 0 opens an X + Y motion (X first), 2 closes it with Y, 1 stands alone.
        if (mark == 0 && axis != "X") {
            Error(line, "mark 0 on another axis than X");
            return;
        }
        // After this error the line is still processed, as the start of a new motion.
        if (m_Open && !(mark == 2 && axis == "Y")) {
            Error(line, "the Y line of a two-axis motion is missing");
            m_Open = false;
        }
        // Directly after a PECK a lone Y line with mark 2 is accepted; the next accepted motion
        // line ends that exception.
        if (mark == 2 && !m_Open && !m_AfterCycle) {
            Error(line, "mark 2 without an open motion");
            return;
        }
        *target = relative ? *target + coord : coord;
        m_AfterCycle = false;
        // The X value is already stored, but no point is recorded until Y arrives: from (0, 0), X
        // 10 with mark 0 and then Y 5 with mark 2 give the single point (10, 5), under the number
        // of the Y line.
        if (mark == 0) {
            m_Open = true;
            return;
        }
        m_Open = false;
        DialectPoint p;
        p.x = m_X;
        p.y = m_Y;
        p.z = m_Z;
        p.line = line;
        p.rate = rate;
        if (arc) {
            p.kind = DialectPoint::Arc;
            p.radius = m_PendingRadius;
            p.radMode = m_PendingRad;
            m_PendingRad = -1;
        } else {
            // Only POSA at rate 0 is a rapid; a line inside a section counts as a cut whatever its
            // rate.
            p.kind = posa && rate == 0 ? DialectPoint::Rapid : DialectPoint::Cut;
        }
        m_P.points.push_back(p);
    }

    // Plays the lines from index from up to but not including to. Indices refer to the whole file
    // even inside a section, so reported line numbers match the file.
    void Play(const std::vector<std::string>& lines, size_t from, size_t to, bool section, int rate,
              const std::map<int, size_t>& sections, const std::vector<std::string>& all, int depth)
    {
        const bool saved = m_Section;
        m_Section = section;
        // TOOLP and CORR prepare the next PATH: "TOOLP 1 21", "CORR 3", "PATH 3" plays section 21
        // at rate 3. Both values are cleared after each PATH, so every call needs its own pair.
        int path = -1, corr = -1;
        for (size_t i = from; i < to; ++i) {
            const int line = static_cast<int>(i) + 1;
            const std::vector<std::string> w = Words(lines[i]);
            if (w.empty()) {
                Error(line, "empty line");
                continue;
            }
            const std::string& kw = w[0];
            if (kw == "POSA" || kw == "LINA" || kw == "LNR" || kw == "CIRA" || kw == "CIRR") {
                Motion(w, line, rate);
            } else if (kw == "RAD") {
                double r = 0;
                int mode = -1;
                if (w.size() != 3 || !Int(w[1], &mode) || (mode != 0 && mode != 3) || !Number(w[2], &r))
                    Error(line, "bad RAD line");
                m_PendingRad = mode;
                m_PendingRadius = r;
            } else if (kw == "TOOLP") {
                int t = 0;
                if (w.size() != 3 || !Int(w[1], &t) || !Int(w[2], &path))
                    Error(line, "bad TOOLP line");
            } else if (kw == "CORR") {
                if (w.size() != 2 || !Int(w[1], &corr))
                    Error(line, "bad CORR line");
            } else if (kw == "PATH") {
                int r = -1;
                if (w.size() != 2 || !Int(w[1], &r) || r != corr || path < 0)
                    Error(line, "bad PATH line");
                const auto it = sections.find(path);
                // The main program has depth 0, so calls nest at most five deep; this also ends a
                // section that calls itself.
                if (it == sections.end() || depth > 4) {
                    Error(line, "path " + std::to_string(path) + " has no section");
                } else {
                    m_P.paths.push_back(path);
                    // The body starts after the FILE line and stops at the next FILE, at END, at a
                    // blank line or at the end of the file.
                    size_t end = it->second + 1;
                    while (end < all.size() && Words(all[end]).size() > 0 && Words(all[end])[0] != "FILE" &&
                           Words(all[end])[0] != "END")
                        ++end;
                    Play(lines, it->second + 1, end, true, r, sections, all, depth + 1);
                }
                path = corr = -1;
            } else if (kw == "DPATH") {
                if (w.size() != 3 || w[1] != "XY" || w[2] != "L")
                    Error(line, "bad DPATH line");
            } else if (kw == "ORGP") {
                // The section starts where the tool stands.
                double v = 0;
                // An axis not yet written is NAN, and a comparison with NAN is false, so such an
                // axis raises no error here.
                if (w.size() != 3 || !Number(w[2], &v))
                    Error(line, "bad ORGP line");
                else if (std::fabs(v - (w[1] == "X" ? m_X : w[1] == "Y" ? m_Y : m_Z)) > 0.0015)
                    Error(line, "the section does not start at the tool's position");
            } else if (kw == "CDEF") {
                if (w.size() != 2)
                    Error(line, "bad CDEF line");
            } else if (kw == "PECK") {
                DialectPeck k;
                if (w.size() != 5 || w[1] != "Z" || !Int(w[2], &k.rate) || !Number(w[3], &k.depth))
                    Error(line, "bad PECK line");
                // The cast comes before the subtraction, so a PECK ahead of any point gets -1
                // instead of wrapping round.
                k.afterPoint = static_cast<int>(m_P.points.size()) - 1;
                m_P.pecks.push_back(k);
                m_AfterCycle = true;
            } else if (kw == "TOOL") {
                m_P.tools.push_back(lines[i]);
            } else if (kw == "MOTOR" || kw == "ON" || kw == "OFF" || kw == "RET" || kw[0] == ';') {
            } else {
                // Every keyword not handled above is an error, so a new kind of line in the
                // dialect has to be added to this chain first.
                Error(line, "unknown line: " + lines[i]);
            }
        }
        if (m_Open)
            Error(static_cast<int>(to), "a two-axis motion is left open");
        m_Section = saved;
    }

private:
    DialectProgram& m_P;
    bool m_Section = false;
    bool m_Open = false;
    bool m_AfterCycle = false;
    // -1 while no RAD is waiting, otherwise its mode, 0 or 3.
    int m_PendingRad = -1;
    double m_PendingRadius = 0;
    // The machine's start: every coordinate unknown until written.
    double m_X = NAN, m_Y = NAN, m_Z = NAN;
};

} // namespace dialect_reader

// Reads a whole NC file (CR LF lines): the header up to "FILE 11", the main program up to the
// first appended section, the sections and the trailer "END".
inline DialectProgram ReadDialect(const std::string& text)
{
    using namespace dialect_reader;
    DialectProgram p;
    std::vector<std::string> lines;
    size_t start = 0;
    // A final CR LF adds no empty line after it, which lets the last entry be compared with "END"
    // below.
    while (start < text.size()) {
        const size_t end = text.find("\r\n", start);
        if (end == std::string::npos) {
            p.errors.push_back("a line without CR LF at the end");
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    // 0 stands for "not found"; a real start is at least 1, since it is the index after the "FILE
    // 11" line.
    size_t main = 0;
    std::map<int, size_t> sections;
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::vector<std::string> w = Words(lines[i]);
        if (w.size() == 4 && w[0] == "RATE" && w[2] == ":") {
            double v = 0;
            int n = 0;
            // Rates must be numbered 0, 1, 2 and so on in file order, because their position in
            // the vector serves as their index.
            if (!Int(w[1], &n) || n != static_cast<int>(p.rates.size()) || !Number(w[3], &v))
                p.errors.push_back("bad RATE line " + std::to_string(i + 1));
            p.rates.push_back(v);
        }
        int n = 0;
        if (w.size() == 2 && w[0] == "FILE" && Int(w[1], &n)) {
            if (n == 11 && main == 0)
                main = i + 1;
            else if (n >= 21) {
                if (p.programEnd == 0)
                    p.programEnd = static_cast<int>(i) + 1;
                if (sections.count(n))
                    p.errors.push_back("section " + std::to_string(n) + " twice");
                sections[n] = i;
                p.sectionLines[n] = static_cast<int>(i) + 1;
            }
        }
    }
    // Without both bounds there is no range to play: programEnd - 1 would be negative and become a
    // huge size_t.
    if (main == 0 || p.programEnd == 0 || lines.empty() || lines.back() != "END") {
        p.errors.push_back("the file's frame is incomplete");
        return p;
    }
    // The head: the start sequence, the rate table and the tool list.
    for (size_t i = 0; i + 1 < main; ++i) {
        const std::vector<std::string> w = Words(lines[i]);
        double v = 0;
        const bool known = (w.size() == 3 && (w[0] == "START" || w[0] == "POWERON") && w[1] == "PROGRAMME") ||
                           (w.size() == 4 && w[0] == "RATE") || (w.size() == 2 && w[0] == "FILE") ||
                           (w.size() >= 4 && w[0] == "FDATA" && Number(w[1], &v) && w[2] == ";") ||
                           (w.size() == 2 && (w[0] == "REF" || w[0] == "ON" || w[0] == "WAIT")) ||
                           (w.size() == 3 && w[0] == "SET");
        if (!known)
            p.errors.push_back("line " + std::to_string(i + 1) + ": unknown head line: " + lines[i]);
    }
    Player player(p);
    player.Play(lines, main, static_cast<size_t>(p.programEnd - 1), false, -1, sections, lines, 0);
    return p;
}

// The index of a feed in the file's rate table, -1 for none.
inline int RateOf(const DialectProgram& p, double feed)
{
    // Entry 0 is compared as feed 0 whatever value the table gives it, which matches rate 0 being
    // the rapid. The first entry within 0.01 wins.
    for (size_t i = 0; i < p.rates.size(); ++i)
        if (std::fabs((i == 0 ? 0.0 : p.rates[i]) - feed) < 0.01)
            return static_cast<int>(i);
    return -1;
}
