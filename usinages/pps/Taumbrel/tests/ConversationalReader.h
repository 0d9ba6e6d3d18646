// An independent reader of conversational programs for the tests: it knows the blocks of the
// dialect (program frame, stock, tools, straight moves, circle centre with circle or helix,
// cycle definitions and their calls, labels and their calls, comments) and nothing of the
// plug-in's code. It plays the program, label calls expanded, into the moves the machine makes.
#pragma once

#include <cmath>
#include <cstdlib>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

// One move with everything in force when it was made: feed, compensation, tool and spindle are
// copied in, so a test can judge a move without looking back. Coordinates are absolute even where
// the block was incremental. The start point is not stored; it is the end of the move before, or
// the position given to SetStart.
struct ConvMove {
    enum Type { Line, Circle, Helix, CycleCall } type = Line;
    double x = 0, y = 0, z = 0;       // end point (cycle calls: the hole)
    double cx = 0, cy = 0;            // circle and helix centre
    double angle = 0;                 // helix: the swept angle in degrees
    int dir = 0;                      // circles and helices: +1 DR+, -1 DR-
    bool rapid = false;
    char comp = '0';                  // 'L', 'R' or '0'
    int tool = 0;
    double spindle = 0;
    double depth = 0, step = 0;       // cycle calls: the cycle's depth and pass depth
    double feed = 0;                  // the F word in force (rapids: see rapid)
    // The block as read, without its number, for the messages of a test.
    std::string line;
};

// The result of one reading. After an error it still holds what was read up to that block, so
// error must be looked at first.
struct ConvProgram {
    std::string error;  // empty when the program reads
    std::string name;
    double blkMin[3] = {0, 0, 0}, blkMax[3] = {0, 0, 0};
    // Filled in the order of play, so a tool call inside a label appears once for each time the
    // label is played.
    std::vector<int> toolCalls;
    std::vector<int> toolDefs;
    std::vector<ConvMove> moves;
    // Definitions are counted while the labels are collected, calls while the program is played,
    // including calls made from within labels.
    int labelsDefined = 0;
    int labelCalls = 0;
};

// Read first cuts the text into blocks and collects the labels, then Play sends the blocks one by
// one to Block, which changes the members that stay in force or adds a move. SetStart has to come
// before Read.
class ConversationalReader {
public:
    // rawLines: the lines of the configuration that are copied as they are; rapidText: the F word
    // of a rapid ("F" followed by the configuration's rapid text).
    ConversationalReader(std::set<std::string> rawLines, std::string rapidText)
        : m_raw(std::move(rawLines)), m_rapid(std::move(rapidText))
    {
    }

    // The machine's start position: the first moves write only what differs from it.
    void SetStart(double x, double y, double z)
    {
        // Also the base of the first incremental words, and the value of the axes a first move
        // leaves out.
        m_pos[0] = x;
        m_pos[1] = y;
        m_pos[2] = z;
    }

    ConvProgram Read(const std::string& text)
    {
        ConvProgram p;
        std::vector<std::string> lines;
        size_t start = 0;
        // The last line needs its CR LF as well. An empty text gives no lines and ends with the
        // error for the missing END PGM.
        while (start < text.size()) {
            size_t end = text.find("\r\n", start);
            if (end == std::string::npos) {
                p.error = "a line without CR LF at the end";
                return p;
            }
            lines.push_back(text.substr(start, end - start));
            start = end + 2;
        }
        // Block numbers off; labels collected.
        std::vector<std::string> body;
        for (const std::string& raw : lines) {
            // Compared as a whole before a number is taken off, so a raw line that was given a
            // block number does not match. It leaves an empty entry, which Block passes over.
            if (m_raw.count(raw)) {
                body.push_back("");
                continue;
            }
            // "12 L X+5" becomes "L X+5". A line of digits alone, or digits without a blank after
            // them, stays whole.
            size_t at = 0;
            while (at < raw.size() && isdigit(static_cast<unsigned char>(raw[at])))
                ++at;
            body.push_back(at > 0 && at < raw.size() && raw[at] == ' ' ? raw.substr(at + 1) : raw);
        }
        size_t mainEnd = body.size();
        for (size_t i = 0; i < body.size(); ++i) {
            int n = 0;
            // sscanf alone would also accept "LBL 5 X" or "LBL 05"; the comparison with the
            // rebuilt text leaves those to Block, which rejects them as unknown.
            if (sscanf(body[i].c_str(), "LBL %d", &n) == 1 && body[i] == "LBL " + std::to_string(n)) {
                if (n == 0) {
                    p.error = "LBL 0 without its label: " + body[i];
                    return p;
                }
                // The first label ends the main program; without labels it reaches to the last
                // block.
                if (mainEnd == body.size())
                    mainEnd = i;
                size_t j = i + 1;
                while (j < body.size() && body[j] != "LBL 0")
                    ++j;
                if (j == body.size()) {
                    p.error = "label without LBL 0";
                    return p;
                }
                // The blocks between the two label lines, the end not included: LBL 1 at 10 and
                // LBL 0 at 14 give 11 to 14, so 11, 12 and 13 are played. The scan goes on behind
                // LBL 0, which is why a LBL 0 met by the scan itself has no label.
                m_labels[n] = {i + 1, j};
                ++p.labelsDefined;
                i = j;
            }
        }
        // Both point to local variables of this call and are valid just while it runs.
        m_body = &body;
        m_p = &p;
        // The main program, then what follows the labels (the end of the file).
        if (!Play(0, mainEnd, 0))
            return p;
        // Playing resumes behind the last LBL 0. Label bodies are thus played through their calls
        // and not a second time in passing.
        size_t after = mainEnd;
        for (const auto& l : m_labels)
            after = std::max(after, l.second.second + 1);
        if (!Play(after, body.size(), 0))
            return p;
        if (!m_ended)
            p.error = "no END PGM";
        return p;
    }

private:
    // True when the whole rest of the word from the given position is a number: "X+12.5" from 1
    // gives 12.5, "X12a" fails. v may be changed even on failure, so use it after a true result.
    static bool Number(const std::string& w, size_t from, double* v)
    {
        if (from >= w.size())
            return false;
        char* end = nullptr;
        *v = strtod(w.c_str() + from, &end);
        return end && *end == 0 && end != w.c_str() + from;
    }

    bool Fail(const std::string& why)
    {
        // Each caller returns at once on false, so the first error is the one reported.
        m_p->error = why;
        return false;
    }

    bool Play(size_t from, size_t to, int depth)
    {
        // The main program has depth 0, so eight nested calls are played and the ninth is refused.
        // This ends a label that calls itself.
        if (depth > 8)
            return Fail("labels call each other without end");
        for (size_t i = from; i < to; ++i)
            if (!Block((*m_body)[i], depth))
                return false;
        return true;
    }

    bool Block(const std::string& b, int depth)
    {
        ConvProgram& p = *m_p;
        if (b.empty())
            return true;
        // Stands before the test for comments: after END PGM even a comment is an error, and empty
        // entries alone are let through.
        if (m_ended)
            return Fail("a block after END PGM: " + b);
        std::istringstream in(b);
        std::vector<std::string> w;
        for (std::string t; in >> t;)
            w.push_back(t);
        if (b[0] == ';' || (b[0] == '(' && b.back() == ')'))
            return true;
        // The unit must be MM; a program frame with another unit ends as an unknown block.
        if (w.size() == 4 && w[0] == "BEGIN" && w[1] == "PGM" && w[3] == "MM") {
            p.name = w[2];
            return true;
        }
        if (w.size() == 4 && w[0] == "END" && w[1] == "PGM" && w[3] == "MM") {
            if (w[2] != p.name)
                return Fail("END PGM of another program");
            m_ended = true;
            return true;
        }
        // The first corner names the tool axis and so has one word more than the second: its
        // coordinates begin at word 4, those of the second at word 3.
        if (w.size() == 7 && w[0] == "BLK" && w[1] == "FORM" && w[2] == "0.1" && w[3] == "Z")
            return Coords(w, 4, p.blkMin, b);
        if (w.size() == 6 && w[0] == "BLK" && w[1] == "FORM" && w[2] == "0.2")
            return Coords(w, 3, p.blkMax, b);
        if (w.size() >= 3 && w[0] == "TOOL" && w[1] == "DEF") {
            p.toolDefs.push_back(atoi(w[2].c_str()));
            return true;
        }
        // "TOOL CALL 5 Z S3000" sets tool 5 and speed 3000, which hold for the moves that follow
        // until the next call.
        if (w.size() == 5 && w[0] == "TOOL" && w[1] == "CALL" && w[3] == "Z" && w[4][0] == 'S') {
            m_tool = atoi(w[2].c_str());
            if (!Number(w[4], 1, &m_spindle))
                return Fail("spindle speed: " + b);
            p.toolCalls.push_back(m_tool);
            return true;
        }
        // Labels were collected before the play began, so a call may stand ahead of its label. The
        // body is played in place: it starts from the current position and feed, and its changes
        // remain after the return.
        if (w.size() == 4 && w[0] == "CALL" && w[1] == "LBL" && w[3] == "REP") {
            const auto it = m_labels.find(atoi(w[2].c_str()));
            if (it == m_labels.end())
                return Fail("call of an undefined label: " + b);
            ++p.labelCalls;
            return Play(it->second.first, it->second.second, depth + 1);
        }
        if (w.size() >= 3 && w[0] == "CYCL" && w[1] == "DEF") {
            double v = 0;
            // The value of a word: what follows it, blanks inside a sign and its number joined.
            std::string value;
            // "CYCL DEF 1.2 PROF - 12.5" gives "-12.5". Other numbered lines of a definition,
            // recognised by the dot, are accepted without being read.
            for (size_t k = 4; k < w.size(); ++k)
                value += w[k];
            // Simple and deep drilling: 1.2 PROF the bottom, 1.3 PASSE the step.
            if (w[2] == "1.2" && w.size() >= 5 && w[3] == "PROF" && Number(value, 0, &v))
                m_cycleDepth = v;
            else if (w[2] == "1.3" && w.size() >= 5 && w[3] == "PASSE" && Number(value, 0, &v))
                m_cycleStep = v;
            else if (w[2].find('.') == std::string::npos)
                return Fail("cycle definition: " + b);
            return true;
        }
        if (w[0] == "STOP")
            return true;
        if (w[0] == "CC")
            return Centre(w, b);
        if (w[0] == "C" || w[0] == "L" || w[0] == "CP")
            return Motion(w, b);
        return Fail("unknown block: " + b);
    }

    bool Coords(const std::vector<std::string>& w, size_t from, double* out, const std::string& b)
    {
        // The axes must come in this order. The callers have checked the number of words, so three
        // are there from the given position.
        const char axes[3] = {'X', 'Y', 'Z'};
        for (int k = 0; k < 3; ++k)
            if (w[from + k][0] != axes[k] || !Number(w[from + k], 1, &out[k]))
                return Fail("stock block: " + b);
        return true;
    }

    bool Centre(const std::vector<std::string>& w, const std::string& b)
    {
        if (w.size() != 3)
            return Fail("circle centre: " + b);
        double x = 0, y = 0;
        if (w[1][0] == 'X' && w[2][0] == 'Y' && Number(w[1], 1, &x) && Number(w[2], 1, &y)) {
            m_cx = x;
            m_cy = y;
        } else if (w[1].rfind("IX", 0) == 0 && w[2].rfind("IY", 0) == 0 && Number(w[1], 2, &x) && Number(w[2], 2, &y)) {
            // Incremental centres count from the current position: at X10 Y20, "CC IX+5 IY+0"
            // gives the centre 15, 20. The block makes no move, and the centre holds until the
            // next CC.
            m_cx = m_pos[0] + x;
            m_cy = m_pos[1] + y;
        } else {
            return Fail("circle centre: " + b);
        }
        return true;
    }

    bool Motion(const std::vector<std::string>& w, const std::string& b)
    {
        ConvMove m;
        m.type = w[0] == "L" ? ConvMove::Line : w[0] == "C" ? ConvMove::Circle : ConvMove::Helix;
        // Axes the block does not name keep their position.
        double target[3] = {m_pos[0], m_pos[1], m_pos[2]};
        bool m99 = false, moved = false;
        for (size_t i = 1; i < w.size(); ++i) {
            const std::string& t = w[i];
            double v = 0;
            const int axis = t[0] == 'X' ? 0 : t[0] == 'Y' ? 1 : t[0] == 'Z' ? 2 : -1;
            const int iaxis = t.size() > 1 && t[0] == 'I' ? (t[1] == 'X' ? 0 : t[1] == 'Y' ? 1 : t[1] == 'Z' ? 2 : -1) : -1;
            if (axis >= 0 && Number(t, 1, &v)) {
                target[axis] = v;
                moved = true;
            } else if (iaxis >= 0 && Number(t, 2, &v)) {
                // Counted from the position before the block, not from a target already changed by
                // another word.
                target[iaxis] = m_pos[iaxis] + v;
                moved = true;
            } else if ((t[0] == 'A' || t[0] == 'B' || t[0] == 'C') && Number(t, 1, &v)) {
                // a rotary axis: the table turns, the tool point stays
            } else if (t == "RL" || t == "RR" || t == "R0") {
                // The second letter is the state: 'L', 'R' or '0'. It stays in force for later
                // blocks.
                m_comp = t[1];
            } else if (t == "R" || t == "F") {
                // "keep as it is"
            } else if (t == m_rapid) {
                // Tested before the general F word, because a rapid text made of digits would
                // otherwise be read as a feed.
                m_rapidOn = true;
            } else if (t[0] == 'F' && Number(t, 1, &v)) {
                // A feed value ends the rapid. In the other direction m_feed is kept, so a rapid
                // move still carries the last feed.
                m_rapidOn = false;
                m_feed = v;
            } else if (t[0] == 'M' && Number(t, 1, &v)) {
                // M99 calls the cycle at the end point; other M numbers are accepted without
                // effect on the moves.
                m99 = v == 99;
            } else if (m.type != ConvMove::Line && (t == "DR+" || t == "DR-")) {
                m.dir = t == "DR+" ? 1 : -1;
            } else if (m.type == ConvMove::Helix && t.rfind("IPA", 0) == 0 && Number(t, 3, &v)) {
                m.angle = v;
            } else {
                return Fail("word " + t + " in: " + b);
            }
        }
        if (m.type != ConvMove::Line && m.dir == 0)
            return Fail("circle without its direction: " + b);
        if (m.type == ConvMove::Helix) {
            // The end in X and Y from the swept angle about the centre.
            const double a0 = std::atan2(m_pos[1] - m_cy, m_pos[0] - m_cx);
            // The radius comes from the start point, and the direction gives the angle its sign.
            // From 10, 0 about the centre 0, 0, DR+ with IPA 90 ends at 0, 10; with 720 it makes
            // two turns and ends where it began. Z comes from the words of the block.
            const double r = std::hypot(m_pos[0] - m_cx, m_pos[1] - m_cy);
            const double a1 = a0 + m.dir * m.angle * 3.141592653589793 / 180;
            target[0] = m_cx + r * std::cos(a1);
            target[1] = m_cy + r * std::sin(a1);
        }
        m.x = target[0];
        m.y = target[1];
        m.z = target[2];
        m.cx = m_cx;
        m.cy = m_cy;
        m.rapid = m_rapidOn;
        m.feed = m_feed;
        m.comp = m_comp;
        m.tool = m_tool;
        m.spindle = m_spindle;
        m.line = b;
        // The call is recorded instead of the plain move, with the cycle values in force, so one
        // hole gives one entry. A line without a coordinate gives no entry, though its feed,
        // compensation or rapid has taken effect. Circles are recorded in any case, since a full
        // one ends at its start.
        if (m99) {
            ConvMove c = m;
            c.type = ConvMove::CycleCall;
            c.depth = m_cycleDepth;
            c.step = m_cycleStep;
            m_p->moves.push_back(c);
        } else if (moved || m.type != ConvMove::Line) {
            m_p->moves.push_back(m);
        }
        // Done last, because the incremental words and the helix above need the old position.
        for (int k = 0; k < 3; ++k)
            m_pos[k] = target[k];
        return true;
    }

    std::set<std::string> m_raw;
    std::string m_rapid;
    // Label number to its blocks in the body: first index, and the index of its LBL 0.
    std::map<int, std::pair<size_t, size_t>> m_labels;
    const std::vector<std::string>* m_body = nullptr;
    ConvProgram* m_p = nullptr;
    // Set by END PGM; from then on a block that is not empty is an error.
    bool m_ended = false;
    double m_pos[3] = {0, 0, 0};
    // Absolute, also when the CC block was incremental.
    double m_cx = 0, m_cy = 0;
    double m_feed = 0;
    bool m_rapidOn = false;
    char m_comp = '0';
    int m_tool = 0;
    double m_spindle = 0;
    // Taken from the cycle definition and kept for all its calls until another definition changes
    // them.
    double m_cycleDepth = 0, m_cycleStep = 0;
};
