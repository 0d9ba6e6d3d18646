// A small reader of ISO G-code programs written for the tests from the dialect's word forms
// alone, independent of the plug-in's code and of the ISO program import: it plays a program as
// a controller would (the main program, the O bodies where M98 calls them, the G99 ranges where
// an H1 block repeats them) and gives the moves made, in order, with the modal state in force.
#pragma once

#include <cmath>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

// What the reader knows of the configuration the program was written with.
struct GcodeDialect {
    // The lines of the start, end and end-of-file texts written as they are, in their order.
    std::vector<std::string> rawLines;
    // Decides how Play finds an arc's centre. With the start at X10 and a word I5, the centre lies
    // at X15 under format 0 and at X5 under format 1.
    int arcFormat = 1;               // 0 I, J from the start; 1 I, J absolute; 2 R
    // Applies to the main program and to the bodies alike; both start at 0.
    int blockStep = 1;               // the numbering step
    // Looked up after the fixed G codes, so a code that Play already knows, such as 88, is not
    // taken for a cycle even when it is listed here.
    std::set<int> cycleCodes;        // the G codes of the canned cycles
    // The pass word and the offset word may be the same letters. Play tells them apart by the
    // block: after an H1 the word is the Z offset of the repeat, elsewhere it is the pass depth.
    std::string retractWord = "R", passWord = "QZ", pauseWord = "/", offsetWord = "QZ";
    // The origin commands the program may write as the text of a block of their own.
    std::set<std::string> originCommands;
};

// One move or one drilled hole, with a copy of the modal state at that moment, so a test can check
// a move without replaying the blocks before it.
struct GcodeMove {
    enum Kind { Rapid, Line, ArcCw, ArcCcw, Position, Hole } kind = Rapid;
    double x = 0, y = 0, z = 0;           // the end (a hole: its position and bottom Z)
    double fromX = 0, fromY = 0, fromZ = 0;  // where the move started (NAN before any position)
    double cx = 0, cy = 0;                // arcs: the centre
    // Stays 0 for a flat arc. For a helix it is signed, and the end Z is worked out from it.
    double k = 0;                         // helices: the pitch
    // Stays -1 until the program has given an F word.
    double feed = -1;                     // the feed in force
    // NAN means that the block did not carry the word, which a test can tell from a written 0.
    double r = NAN, q = NAN, l = NAN;     // holes: R level, pass depth, approach level
    int code = -1;                        // holes: the cycle's G code; moves: the motion G code
    int compensation = 40, corrector = -1;
    int tool = -1;
    int line = 0;  // the line (from 1) of the block
};

// When errors is not empty the other lists are incomplete: playing does not start after a failed
// check of the lines, and it stops at the first error met on the way.
struct GcodeProgram {
    std::vector<std::string> errors;
    std::vector<GcodeMove> moves;
    std::vector<int> tools;  // tools loaded, in order
    std::vector<int> calls;  // O numbers called, in order
    int ranges = 0;          // H1 repeats played
};

namespace gcode_reader {

// The text is kept beside the value because some words are compared as written: H1 and M99 must
// read exactly "1" and "99", so "H01" does not open a range.
struct Word {
    std::string letters;
    std::string text;
    double value = 0;
};

// When ok is false the parse stopped at the first thing it could not read, and the words before
// that point are still in the list.
struct Block {
    bool numbered = false;
    bool literalN0 = false;
    long number = -1;
    std::vector<Word> words;
    std::vector<std::string> comments;
    bool percent = false;  // the block "%"
    bool ok = true;
};

// The slash counts as a letter because it is the default pause word. Lower case does not count, so
// a lower-case address makes the block unreadable.
inline bool IsLetter(char c)
{
    return (c >= 'A' && c <= 'Z') || c == '/';
}

// Splits one line into its number, its words and its comments without judging what the words mean;
// Play does that. Spaces between words are skipped, and a line without a number still parses, with
// numbered left false for the caller to check.
inline Block Parse(const std::string& line)
{
    Block b;
    size_t i = 0;
    // The literal "%N0" stands for block number 0. Just these three characters are taken, so in
    // "%N010" the rest "10" begins with no letter and the block fails.
    if (line.rfind("%N0", 0) == 0) {
        b.numbered = b.literalN0 = true;
        b.number = 0;
        i = 3;
    } else if (line.size() > 1 && line[0] == 'N' && std::isdigit(static_cast<unsigned char>(line[1]))) {
        i = 1;
        while (i < line.size() && std::isdigit(static_cast<unsigned char>(line[i])))
            ++i;
        b.numbered = true;
        // In "N120G1" the scan stops at index 4, so the substring of 3 characters from index 1 is
        // "120".
        b.number = std::atol(line.substr(1, i - 1).c_str());
    }
    while (i < line.size()) {
        const char c = line[i];
        if (c == ' ') {
            ++i;
            continue;
        }
        // A comment ends at the first closing bracket, so brackets do not nest. One that is not
        // closed fails the block.
        if (c == '(') {
            const size_t end = line.find(')', i);
            if (end == std::string::npos) {
                b.ok = false;
                return b;
            }
            b.comments.push_back(line.substr(i + 1, end - i - 1));
            i = end + 1;
            continue;
        }
        // A percent sign ends the program when nothing but blanks follow it. With other text
        // behind it, it falls through to the letter test and fails the block.
        if (c == '%' && line.find_first_not_of(' ', i + 1) == std::string::npos) {
            b.percent = true;
            break;
        }
        if (!IsLetter(c)) {
            b.ok = false;
            return b;
        }
        Word w;
        while (i < line.size() && IsLetter(line[i]) && !(w.letters == "H" || w.letters == "N")) {
            // "H1N10N20": each letter group ends at its digits.
            w.letters += line[i++];
            // These addresses are complete after one letter; others, such as P and Q, may go on to
            // form PA or QZ. "QZ5" is thus one word of value 5, while "XY5" stops at X, finds no
            // number and fails the block.
            if (w.letters == "M" || w.letters == "G" || w.letters == "N" || w.letters == "X" || w.letters == "Y" ||
                w.letters == "Z" || w.letters == "I" || w.letters == "J" || w.letters == "K" || w.letters == "F" ||
                w.letters == "S" || w.letters == "T" || w.letters == "D" || w.letters == "O" || w.letters == "L")
                break;
        }
        const size_t start = i;
        if (i < line.size() && (line[i] == '-' || line[i] == '+'))
            ++i;
        while (i < line.size() && (std::isdigit(static_cast<unsigned char>(line[i])) || line[i] == '.'))
            ++i;
        w.text = line.substr(start, i - start);
        // An address must carry a number; a lone sign is not one.
        if (w.text.empty() || w.text == "-" || w.text == "+") {
            b.ok = false;
            return b;
        }
        w.value = std::strtod(w.text.c_str(), nullptr);
        b.words.push_back(w);
    }
    return b;
}

// Plays one program once. It holds references to the lines and the dialect, so both must outlive
// it, and its modal state is not reset between runs.
class Player {
public:
    Player(const std::vector<std::string>& lines, const GcodeDialect& d) : m_lines(lines), m_d(d) {}

    // Checks the whole text first and plays it afterwards. The order matters: the bodies must be
    // marked before the main program's numbers can be followed, and Play needs the body and number
    // maps complete to resolve M98 and H1.
    GcodeProgram Run()
    {
        // The bodies: from an "O<n>" line to its M99 block; the main program is every other line.
        std::vector<bool> inBody(m_lines.size(), false);
        for (size_t i = 0; i < m_lines.size(); ++i) {
            const std::string& l = m_lines[i];
            // The line must hold the O and its digits alone, so a block that merely contains an O
            // word does not open a body.
            if (l.size() > 1 && l[0] == 'O' && l.find_first_not_of("0123456789", 1) == std::string::npos) {
                const int number = std::atoi(l.c_str() + 1);
                size_t end = i + 1;
                while (end < m_lines.size() && !IsM99(m_lines[end]))
                    ++end;
                if (end == m_lines.size()) {
                    Error(i, "a body without M99");
                    return m_p;
                }
                m_bodies[number] = {i + 1, end};
                for (size_t k = i; k <= end; ++k)
                    inBody[k] = true;
                // The loop's own increment then moves to the line after the M99.
                i = end;
            }
        }
        // The raw lines, each once in their order; the main program's block numbers, each once,
        // going up by the step.
        std::vector<std::string> raw;
        for (size_t i = 0; i < m_lines.size(); ++i)
            if (!inBody[i] && IsRaw(m_lines[i]))
                raw.push_back(m_lines[i]);
        // The comparison covers count, order and text, so a raw line that is missing, doubled or
        // out of place gives this one error.
        if (raw != m_d.rawLines)
            m_p.errors.push_back("the raw lines of the texts are not those of the configuration");
        long expected = 0;
        for (size_t i = 0; i < m_lines.size(); ++i) {
            if (inBody[i] || IsRaw(m_lines[i]))
                continue;
            const Block b = Parse(BlockText(i));
            if (!b.ok || !b.numbered) {
                Error(i, "not a block: " + m_lines[i]);
                continue;
            }
            if (b.number != expected || (expected == 0 && !b.literalN0))
                Error(i, "block number " + std::to_string(b.number) + " where " + std::to_string(expected) + " comes");
            // Counts on from the number found, not from the one expected, so one wrong number is
            // reported once. With a step of 10, the series 0, 10, 25, 35 gives an error at 25
            // alone.
            expected = b.number + m_d.blockStep;
            m_numbers[b.number] = i;
        }
        // Each body has its own numbering from "%N0", and its M99 block is part of the series.
        for (const auto& body : m_bodies) {
            long n = 0;
            for (size_t i = body.second.first; i <= body.second.second; ++i) {
                const Block b = Parse(BlockText(i));
                if (!b.ok || !b.numbered || b.number != n || (n == 0 && !b.literalN0))
                    Error(i, "not the next block of the body: " + m_lines[i]);
                n = b.number + m_d.blockStep;
            }
        }
        // Playing a program whose lines failed these checks would report errors that merely follow
        // from the first ones.
        if (!m_p.errors.empty())
            return m_p;
        for (size_t i = 0; i < m_lines.size() && m_p.errors.empty(); ++i) {
            if (inBody[i] || IsRaw(m_lines[i]))
                continue;
            // The main program plays with no Z offset, at depth 0 and outside a range.
            if (Play(i, 0.0, 0, false))
                break;
        }
        if (m_p.errors.empty() && !m_ended)
            m_p.errors.push_back("the program has no end block \"%\"");
        return m_p;
    }

private:
    // The line of a block, an origin command after its number taken out.
    std::string BlockText(size_t i) const
    {
        const std::string& l = m_lines[i];
        const size_t blank = l.find(' ');
        // A block such as a number, a blank and an origin command becomes the number alone, which
        // parses as a block without words. Without this the command could be refused as unknown
        // words. The text after the blank must match a listed command exactly.
        if (blank != std::string::npos && l[0] == 'N' && m_d.originCommands.count(l.substr(blank + 1)))
            return l.substr(0, blank);
        return l;
    }
    bool IsRaw(const std::string& l) const
    {
        // Compares the full line, wherever it stands, so a block written exactly like a configured
        // raw line is treated as raw and is not played.
        for (const std::string& r : m_d.rawLines)
            if (r == l)
                return true;
        return false;
    }
    bool IsM99(const std::string& l) const
    {
        const Block b = Parse(l);
        for (const Word& w : b.words)
            if (w.letters == "M" && w.text == "99")
                return true;
        return false;
    }
    void Error(size_t i, const std::string& what) { m_p.errors.push_back("line " + std::to_string(i + 1) + ": " + what); }

    // Plays the block of line i; true at the end of the program.
    bool Play(size_t i, double zOffset, int depth, bool inRange)
    {
        const Block b = Parse(BlockText(i));
        if (b.percent) {
            m_ended = true;
            return true;
        }
        bool motion = false, hasX = false, hasY = false, hasZ = false;
        // The axes start from the current position, so an axis left out keeps its value. I, J, R,
        // Q and L start as NAN to show that they were not given; a K of 0 means no helix.
        double x = m_x, y = m_y, z = m_z, I = NAN, J = NAN, K = 0, R = NAN, Q = NAN, L = NAN, qz = 0;
        int cycleHere = -1;
        long rangeFirst = -1, rangeLast = -1;
        bool range = false;
        // Has three states: -1 without M98, 0 once M98 is read and its P is awaited, then the
        // body's number. A P word is therefore accepted only after M98 in the same block.
        int call = -1;
        bool toolChange = false, m06 = false;
        for (const Word& w : b.words) {
            const std::string& a = w.letters;
            if (a == "G") {
                const int g = static_cast<int>(w.value);
                if (g == 0 || g == 1 || g == 2 || g == 3 || g == 7 || g == 9 || g == 88) {
                    m_motion = g;
                    motion = true;
                    // A motion code cancels the modal cycle, so later blocks with just X and Y are
                    // moves again and not holes.
                    m_cycle = -1;
                } else if (g == 40 || g == 41 || g == 42) {
                    m_comp = g;
                } else if (g == 90 || g == 17) {
                } else if (g == 45) {
                    toolChange = true;
                } else if (g == 47) {
                } else if (g == 99) {
                } else if (m_d.cycleCodes.count(g)) {
                    cycleHere = g;
                } else {
                    Error(i, "G" + w.text + " is no word of the dialect");
                }
            } else if (a == "X") {
                x = w.value;
                hasX = true;
            } else if (a == "Y") {
                y = w.value;
                hasY = true;
            } else if (a == "Z") {
                // The offset of the H1 repeat being played is added here: with an offset of -5, a
                // block's Z-2 is played as Z-7.
                z = w.value + zOffset;
                hasZ = true;
            } else if (a == "I") {
                I = w.value;
            } else if (a == "J") {
                J = w.value;
            } else if (a == "K") {
                K = w.value;
            } else if (a == m_d.retractWord && (cycleHere >= 0 || m_cycle >= 0 || m_motion == 88 || m_motion == 2 || m_motion == 3)) {
                R = w.value;
            } else if (a == "R") {
                R = w.value;
            } else if (range && a == m_d.offsetWord) {
                qz = w.value;
            } else if (a == m_d.passWord) {
                Q = w.value;
            } else if (a == "L") {
                L = w.value;
            } else if (a == m_d.pauseWord || a == "PA" || a == "S") {
            } else if (a == "F") {
                m_feed = w.value;
            } else if (a == "D") {
                m_corrector = static_cast<int>(w.value);
            } else if (a == "T") {
                m_tool = static_cast<int>(w.value);
            } else if (a == "H" && w.text == "1") {
                // Must come before the N words and the offset word in the block, since both are
                // read differently once the range is open. In "H1N10N20" the first N gives the
                // start of the range and the second its end.
                range = true;
            } else if (a == "N" && range) {
                (rangeFirst < 0 ? rangeFirst : rangeLast) = std::atol(w.text.c_str());
            } else if (a == "P" && call == 0) {
                call = static_cast<int>(w.value);
            } else if (a == "M") {
                const int m = static_cast<int>(w.value);
                if (m == 98)
                    call = 0;
                else if (m == 6)
                    m06 = true;
                else if (m == 99 || m == 30 || m == 3 || m == 4 || m == 5 || m == 13 || m == 14 || m == 7 || m == 8 ||
                         m == 9)
                    ;
                else
                    Error(i, "M" + w.text + " is no word of the dialect");
            } else {
                Error(i, "the word " + a + w.text + " is no word of the dialect");
            }
        }
        // Stops before the block acts, so a block with an unknown word leaves no move, call or
        // tool behind.
        if (!m_p.errors.empty())
            return true;
        // G45 and M6 in one block count as one change. T is modal, so the tool may have been named
        // in an earlier block.
        if (toolChange || m06) {
            if (m_tool < 0)
                Error(i, "a tool change without T");
            m_p.tools.push_back(m_tool);
        }
        if (call > 0) {
            const auto it = m_bodies.find(call);
            // The depth limit also ends a body that calls itself, which would otherwise recurse
            // without end.
            if (it == m_bodies.end() || depth >= 6) {
                Error(i, "M98 of a body that is not there: P" + std::to_string(call));
                return true;
            }
            m_p.calls.push_back(call);
            // Stops short of the M99 line. The Z offset and the range flag pass into the body, so
            // a body called from a repeated range is shifted too and may not open a range of its
            // own.
            for (size_t k = it->second.first; k < it->second.second && m_p.errors.empty(); ++k)
                Play(k, zOffset, depth + 1, inRange);
            return false;
        }
        if (call == 0) {
            Error(i, "M98 without P");
            return true;
        }
        if (range) {
            const auto a = m_numbers.find(rangeFirst), e = m_numbers.find(rangeLast);
            // Ranges do not nest, both ends must be main program numbers, and the last may not
            // stand before the first.
            if (inRange || a == m_numbers.end() || e == m_numbers.end() || e->second < a->second) {
                Error(i, "H1 of a range that is not there");
                return true;
            }
            ++m_p.ranges;
            // Both end blocks are played. The modal state is not restored afterwards, so the
            // blocks that follow go on from where the repeat left it.
            for (size_t k = a->second; k <= e->second && m_p.errors.empty(); ++k)
                if (!IsRaw(m_lines[k]))
                    Play(k, zOffset + qz, depth, true);
            return false;
        }
        if (cycleHere >= 0) {
            if (std::isnan(R) || !hasZ) {
                Error(i, "a cycle block without its Z and R");
                return true;
            }
            // Keeps the cycle for the blocks after this one and drills at once at the block's
            // position. Q and L are overwritten even when absent, so nothing carries over from an
            // earlier cycle.
            m_cycle = cycleHere;
            m_cycleZ = z;
            m_cycleR = R;
            m_cycleQ = Q;
            m_cycleL = L;
            Hole(i, x, y);
            return false;
        }
        // While a cycle is in force, X or Y alone drills another hole with the stored heights. A
        // block without them, such as one that just sets a feed, drills nothing.
        if (m_cycle >= 0 && !motion) {
            if (hasZ || !std::isnan(R))
                Error(i, "a cycle repeat that changes its heights");
            if (hasX || hasY)
                Hole(i, x, y);
            return false;
        }
        // A motion code without an axis makes no move but stays in force for the next block.
        if (!(hasX || hasY || hasZ)) {
            if (motion && (m_motion == 2 || m_motion == 3) && !std::isnan(I))
                Error(i, "an arc without its end");
            return false;
        }
        // Taken before the position changes, because it copies the current position as the start
        // of the move.
        GcodeMove mv = Move(i);
        mv.x = x;
        mv.y = y;
        mv.z = z;
        switch (m_motion) {
        case 0:
            mv.kind = GcodeMove::Rapid;
            break;
        case 1:
            mv.kind = GcodeMove::Line;
            break;
        case 7:
        case 9:
            mv.kind = GcodeMove::Position;
            break;
        case 88:
            mv.kind = GcodeMove::Position;
            mv.r = R;
            if (std::isnan(R))
                Error(i, "G88 without R");
            break;
        case 2:
        case 3: {
            mv.kind = m_motion == 2 ? GcodeMove::ArcCw : GcodeMove::ArcCcw;
            if (m_d.arcFormat == 2) {
                if (std::isnan(R)) {
                    Error(i, "an arc without R");
                    return true;
                }
                // The short arc of that radius between the two points, on the side of the sense.
                const double mx = (m_x + x) / 2, my = (m_y + y) / 2;
                const double dx = x - m_x, dy = y - m_y, c = std::hypot(dx, dy);
                // The distance from the middle of the chord to the centre. From (0,0) to (8,0)
                // with R5 it is the root of 25 - 16, so 3, and G3 puts the centre at (4,3). The
                // floor of 0 covers a chord that comes out slightly longer than the diameter
                // through rounding.
                const double h = std::sqrt(std::max(0.0, R * R - c * c / 4));
                // Seen along the chord from start to end, the centre of a short anticlockwise arc
                // lies on the left and that of a clockwise one on the right.
                const double side = m_motion == 3 ? 1 : -1;
                mv.cx = mx - side * h * dy / c;
                mv.cy = my + side * h * dx / c;
            } else {
                if (std::isnan(I) || std::isnan(J)) {
                    Error(i, "an arc without I and J");
                    return true;
                }
                mv.cx = m_d.arcFormat == 0 ? m_x + I : I;
                mv.cy = m_d.arcFormat == 0 ? m_y + J : J;
            }
            const double r0 = std::hypot(m_x - mv.cx, m_y - mv.cy), r1 = std::hypot(x - mv.cx, y - mv.cy);
            // The tolerance leaves room for the rounding of the written coordinates.
            if (std::fabs(r0 - r1) > 0.003)
                Error(i, "an arc whose ends lie at different distances from its centre");
            if (K != 0) {
                // A helix: K is the rise of one turn.
                double sweep = std::atan2(y - mv.cy, x - mv.cx) - std::atan2(m_y - mv.cy, m_x - mv.cx);
                if (m_motion == 2)
                    sweep = -sweep;
                // Brings the sweep above 0 and up to one full turn. A start equal to the end gives
                // 0 and so becomes a whole circle; the small threshold keeps rounding noise from
                // hiding that case.
                while (sweep <= 1e-9)
                    sweep += 2 * M_PI;
                mv.k = K;
                // The end Z comes from K and replaces the block's own Z. With K-2, a quarter turn
                // goes down 0.5 and a full turn 2.
                mv.z = m_z + K * sweep / (2 * M_PI);
            }
            break;
        }
        default:
            Error(i, "a move without a motion code");
            return true;
        }
        m_p.moves.push_back(mv);
        // Taken from the move and not from the block's words, since a helix ends at the Z computed
        // above.
        m_x = mv.x;
        m_y = mv.y;
        m_z = mv.z;
        return false;
    }
    GcodeMove Move(size_t i) const
    {
        GcodeMove mv;
        mv.fromX = m_x;
        mv.fromY = m_y;
        mv.fromZ = m_z;
        mv.feed = m_feed;
        mv.code = m_motion;
        mv.compensation = m_comp;
        mv.corrector = m_corrector;
        mv.tool = m_tool;
        mv.line = static_cast<int>(i) + 1;
        return mv;
    }
    void Hole(size_t i, double x, double y)
    {
        GcodeMove mv = Move(i);
        mv.kind = GcodeMove::Hole;
        mv.x = x;
        mv.y = y;
        // Already holds the offset that applied when the cycle block was read.
        mv.z = m_cycleZ;
        mv.r = m_cycleR;
        mv.q = m_cycleQ;
        mv.l = m_cycleL;
        mv.code = m_cycle;
        m_p.moves.push_back(mv);
        // The tool stays at the R level after the hole.
        m_x = x;
        m_y = y;
        m_z = m_cycleR;
    }

    const std::vector<std::string>& m_lines;
    const GcodeDialect& m_d;
    GcodeProgram m_p;
    std::map<int, std::pair<size_t, size_t>> m_bodies;  // O number: first line and M99 line
    std::map<long, size_t> m_numbers;                   // main program: block number to line
    // NAN until the first block that gives the axis, so a move made before then shows an unknown
    // start.
    double m_x = NAN, m_y = NAN, m_z = NAN, m_feed = -1;
    // The values before the program sets them: no motion code, compensation off (G40), no
    // corrector and no tool.
    int m_motion = -1, m_comp = 40, m_corrector = -1, m_tool = -1;
    int m_cycle = -1;
    double m_cycleZ = 0, m_cycleR = 0, m_cycleQ = NAN, m_cycleL = NAN;
    bool m_ended = false;
};

} // namespace gcode_reader

// The program of CR LF lines.
inline GcodeProgram ReadGcode(const std::string& text, const GcodeDialect& dialect)
{
    std::vector<std::string> lines;
    size_t start = 0;
    // A closing CR LF adds no empty line at the end, and a last line without one is still taken.
    // An empty line in the middle is kept, and fails as a block unless the dialect lists it as
    // raw.
    while (start < text.size()) {
        size_t end = text.find("\r\n", start);
        if (end == std::string::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    return gcode_reader::Player(lines, dialect).Run();
}
