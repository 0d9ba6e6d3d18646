// An IMF program reader for the tests, written from the program's grammar alone: numbered
// keyword blocks, coordinates in micrometres, feeds in micrometres per second. It keeps the
// modal position, feed, spindle and tool and turns every motion block into a move in
// millimetres and mm/min. Anything it does not know is an error.
#pragma once

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <vector>

// Read walks the program line by line, strips each block number and matches the keyword that
// follows, while Digits, Words and Number check and convert the text. The position and feed live
// in Read's locals and carry from block to block, so every ImfMove gets its start point and feed
// from the blocks before it. Spindle, tool and coolant blocks are just appended to lists in
// ImfProgram. Reading stops at the first line that breaks the grammar, with the reason in error,
// so callers must look at error before relying on the moves.
struct ImfMove {
    enum Kind { Rapid, Line, ArcCw, ArcCcw } kind = Line;
    double x = 0, y = 0, z = 0;     // end point, mm
    double i = 0, j = 0;            // arc centre, mm (absolute)
    double fx = 0, fy = 0, fz = 0;  // where it starts
    double feed = 0;                // mm/min; 0 for a rapid
    int line = 0;                   // index of the line in the program
};

// After a failure the lists still hold what was read before the refused line.
struct ImfProgram {
    std::string error;
    std::vector<ImfMove> moves;
    std::vector<int> tools;        // #GETTOOL numbers in order
    std::vector<std::string> spindle;  // "CW 3000", "CCW 500", "OFF"
    std::vector<bool> coolant;
    std::vector<double> velBlocks;  // every VEL value, mm/min
    double fastvel = 0;             // mm/min
    // Stays -1 until a numbered line is met.
    int firstNumber = -1;
    bool ended = false;
};

namespace imf {

inline bool Digits(const std::string& s, size_t from, size_t count)
{
    // The length check comes first so that the loop cannot index past the end of a short line.
    if (s.size() < from + count)
        return false;
    for (size_t k = from; k < from + count; ++k)
        if (!std::isdigit(static_cast<unsigned char>(s[k])))
            return false;
    return true;
}

// "X-10500" style words of the given letters, each a whole number (micrometres).
inline bool Words(const std::string& text, const std::string& letters, std::map<char, double>& out)
{
    size_t k = 0;
    while (k < text.size()) {
        if (text[k] == ' ') {
            ++k;
            continue;
        }
        const char letter = text[k];
        // A letter outside the allowed set or given twice refuses the whole text.
        if (letters.find(letter) == std::string::npos || out.count(letter))
            return false;
        size_t e = k + 1;
        if (e < text.size() && text[e] == '-')
            ++e;
        const size_t digits = e;
        while (e < text.size() && std::isdigit(static_cast<unsigned char>(text[e])))
            ++e;
        // At least one digit must follow the letter and a space or the end must follow the digits,
        // so "X", "X1.5" and "X10Y20" are all refused.
        if (e == digits || (e < text.size() && text[e] != ' '))
            return false;
        // The sign is kept: "X-10500" gives -10.5 mm.
        out[letter] = std::atof(text.substr(k + 1, e - k - 1).c_str()) / 1000.0;
        k = e;
    }
    return true;
}

// Digits alone, so a sign, a point or a space is refused, and v keeps its value on failure.
inline bool Number(const std::string& text, double& v)
{
    if (text.empty())
        return false;
    for (char c : text)
        if (!std::isdigit(static_cast<unsigned char>(c)))
            return false;
    v = std::atof(text.c_str());
    return true;
}

// start: where the tool is before the first block (the machine's start position).
inline ImfProgram Read(const std::vector<std::string>& lines, const double start[3],
                       const std::vector<std::string>& rawAllowed = {})
{
    ImfProgram p;
    double x = start[0], y = start[1], z = start[2], feed = 0;
    int expected = -1;
    // Messages count lines from 1, while ImfMove::line counts from 0.
    auto fail = [&](size_t i, const std::string& why) {
        p.error = "line " + std::to_string(i + 1) + ": " + why + ": " + lines[i];
        return p;
    };
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string& l = lines[i];
        // Tested before the raw lines, so even an allowed raw line is refused once the program has
        // ended.
        if (p.ended)
            return fail(i, "after PROGEND");
        bool raw = false;
        for (const std::string& r : rawAllowed)
            raw = raw || r == l;
        // A raw line is matched whole and takes no number: the sequence continues across it.
        if (raw)
            continue;
        // Column 0 is N, columns 1 to 6 the number, column 7 a space, and the block starts at
        // column 8, as in "N000010 IMF_PBL_V1.0".
        if (l.size() < 8 || l[0] != 'N' || !Digits(l, 1, 6) || l[7] != ' ')
            return fail(i, "no block number");
        const int n = std::atoi(l.substr(1, 6).c_str());
        if (expected >= 0 && n != expected)
            return fail(i, "block number out of sequence");
        if (p.firstNumber < 0)
            p.firstNumber = n;
        expected = n + 1;
        const std::string b = l.substr(8);
        auto starts = [&](const char* k) {
            const size_t len = std::char_traits<char>::length(k);
            // The keyword must be followed by a space or the end, so a longer word that merely
            // begins with it does not match.
            return b.compare(0, len, k) == 0 && (b.size() == len || b[len] == ' ');
        };
        auto rest = [&](const char* k) {
            const size_t len = std::char_traits<char>::length(k);
            return b.size() > len ? b.substr(len + 1) : std::string();
        };
        if (b == "IMF_PBL_V1.0" || b == "WPCLEAR") {
            continue;
        } else if (b == "PROGEND") {
            p.ended = true;
        } else if (starts("FASTVEL")) {
            double v = 0;
            if (!Number(rest("FASTVEL"), v))
                return fail(i, "FASTVEL value");
            p.fastvel = v * 60.0 / 1000.0;
        } else if (starts("VEL")) {
            double v = 0;
            // Zero is refused here, though FASTVEL accepts it, because a feed of 0 means that none
            // has been set yet.
            if (!Number(rest("VEL"), v) || v <= 0)
                return fail(i, "VEL value");
            // Micrometres per second to mm/min: VEL 16666 gives 999.96.
            feed = v * 60.0 / 1000.0;
            p.velBlocks.push_back(feed);
        } else if (b.rfind("#GETTOOL ", 0) == 0) {
            const size_t semi = b.find(" ;");
            double t = 0;
            // The tool number takes one to four digits between "#GETTOOL " and " ;".
            if (semi == std::string::npos || !Number(b.substr(9, semi - 9), t) || semi - 9 > 4)
                return fail(i, "GETTOOL");
            p.tools.push_back(static_cast<int>(t));
        } else if (b == "SPINDLE OFF") {
            // Must come before the general SPINDLE branch, which would refuse OFF as a direction.
            p.spindle.push_back("OFF");
        } else if (starts("SPINDLE")) {
            const std::string r = rest("SPINDLE");
            const size_t sp = r.find(' ');
            const std::string dir = r.substr(0, sp);
            if ((dir != "CW" && dir != "CCW") || sp == std::string::npos || r.compare(sp + 1, 3, "RPM") != 0)
                return fail(i, "SPINDLE");
            const size_t t = r.find(" TIME 1000");
            double rpm = 0;
            // For "CW RPM5000 TIME 1000", sp is 2 and t is 10, so the speed is the 4 characters
            // from index 6, "5000". The 10 added to t is the length of " TIME 1000", which must
            // end the block.
            if (t == std::string::npos || t + 10 != r.size() || !Number(r.substr(sp + 4, t - sp - 4), rpm))
                return fail(i, "SPINDLE speed");
            p.spindle.push_back(dir + " " + std::to_string(static_cast<int>(rpm)));
        } else if (b == "COOLANT ON" || b == "COOLANT OFF") {
            p.coolant.push_back(b == "COOLANT ON");
        } else if (!b.empty() && b[0] == ';') {
            continue;
        } else {
            static const char* keys[] = {"FASTABS", "MOVEABS", "MOVEREL", "CWABS", "CCWABS", "CWREL", "CCWREL"};
            std::string key;
            for (const char* k : keys)
                if (starts(k))
                    key = k;
            if (key.empty())
                return fail(i, "unknown block");
            // "CW" is also found inside "CCW", so this holds for both senses; the sense itself is
            // settled below.
            const bool arc = key.find("CW") != std::string::npos;
            const bool rel = key.find("REL") != std::string::npos;
            std::map<char, double> w;
            // (D: the host's corrector word that the move carries when compensation starts, a
            // straight move or an arc, whose block ends with it too.)
            if (!Words(rest(key.c_str()), arc ? "XYZIJD" : "XYZD", w) || w.empty())
                return fail(i, "words");
            // D is no coordinate, so a block that carries nothing else is refused.
            w.erase('D');
            if (w.empty())
                return fail(i, "move without a coordinate");
            ImfMove m;
            // The start point must be saved before x, y and z are updated.
            m.fx = x;
            m.fy = y;
            m.fz = z;
            if (rel) {
                x += w.count('X') ? w['X'] : 0;
                y += w.count('Y') ? w['Y'] : 0;
                z += w.count('Z') ? w['Z'] : 0;
            } else {
                // An axis without a word keeps its modal value.
                x = w.count('X') ? w['X'] : x;
                y = w.count('Y') ? w['Y'] : y;
                z = w.count('Z') ? w['Z'] : z;
            }
            m.x = x;
            m.y = y;
            m.z = z;
            m.line = static_cast<int>(i);
            if (arc) {
                if (!w.count('X') || !w.count('Y') || !w.count('I') || !w.count('J'))
                    return fail(i, "arc without X, Y, I and J");
                m.i = rel ? m.fx + w['I'] : w['I'];
                m.j = rel ? m.fy + w['J'] : w['J'];
                m.kind = key.rfind("CCW", 0) == 0 ? ImfMove::ArcCcw : ImfMove::ArcCw;
                const double r0 = std::hypot(m.fx - m.i, m.fy - m.j), r1 = std::hypot(m.x - m.i, m.y - m.j);
                // Both radii are measured in XY, and the 0.002 mm allowed leaves room for words
                // rounded to whole micrometres.
                if (std::fabs(r0 - r1) > 0.002)
                    return fail(i, "arc end off its circle");
            } else {
                m.kind = key == "FASTABS" ? ImfMove::Rapid : ImfMove::Line;
            }
            // A rapid neither needs nor clears the modal feed.
            if (m.kind != ImfMove::Rapid && feed <= 0)
                return fail(i, "cutting move without a feed");
            m.feed = m.kind == ImfMove::Rapid ? 0 : feed;
            p.moves.push_back(m);
        }
    }
    // Failures inside the loop have already returned, so this replaces no earlier message. An
    // empty program ends here too.
    if (!p.ended)
        p.error = "no PROGEND";
    return p;
}

} // namespace imf
