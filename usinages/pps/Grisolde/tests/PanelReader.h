// A reader of panel programs written from their grammar alone, for the tests: every line is
// the header "[H", a block header "<n \name\", a contour line "]n", a value line KEY="value", a
// contour element line, or the last "!". It rebuilds the contours and the drilling blocks and
// refuses anything else.
#pragma once

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

// One contour element, filled in over several lines: the "$E" line creates it, the K line sets its
// kind, and the lines after that set its values.
struct PanelElement {
    char kind = 0;  // 'P' start point, 'L' line, 'A' arc
    double x = 0, y = 0, z = 0;
    // Zero is a valid coordinate, so these flags, not the values, tell Read's final check whether
    // X, Y and Z were each given.
    bool haveX = false, haveY = false, haveZ = false;
    // It stays -1 until a DS line is read, which is how the final check finds an arc without a
    // sense.
    int ds = -1;        // arcs: 1 counter-clockwise, 0 clockwise
    double r = 0;       // arcs: the radius
    bool ko = false;    // start points: "KO=0" seen
};

struct PanelBlock {
    int number = 0;
    std::string name;
    std::vector<std::pair<std::string, std::string>> values;
    int contour = 0;  // the contour open when the block started, 0 none
    std::string Value(const std::string& key) const
    {
        for (const auto& v : values)
            if (v.first == key)
                return v.second;
        return std::string("<none>");
    }
};

struct PanelProgram {
    std::vector<std::pair<std::string, std::string>> header;
    std::vector<PanelBlock> blocks;
    // An entry exists from the moment its "]n" line is read, even if no element follows.
    std::map<int, std::vector<PanelElement>> contours;
    std::string error;  // empty when the program is well formed
};

namespace panel {

inline bool IsKey(const std::string& k)
{
    if (k.empty())
        return false;
    // The one key that is not made of capitals and underscores. Read accepts it only inside block
    // 105.
    if (k == "??")
        return true;
    for (char c : k)
        if (!(std::isupper(static_cast<unsigned char>(c)) || c == '_'))
            return false;
    return true;
}

inline bool Number(const std::string& s, double& out)
{
    if (s.empty())
        return false;
    char* end = nullptr;
    out = std::strtod(s.c_str(), &end);
    // The number must take up the whole text: "12.5" passes, while "12mm" leaves the end pointer
    // on 'm' and is refused.
    return end && *end == 0;
}

// Reads the lines (without their CR LF).
inline PanelProgram Read(const std::vector<std::string>& lines)
{
    PanelProgram p;
    enum { None, Header, Block, Contour } where = None;
    int contour = 0;
    // Points into the vector of the open contour. Growing that vector can move its elements, so
    // the pointer is set again right after each append, and cleared when a block, a contour or an
    // empty line ends the element.
    PanelElement* element = nullptr;
    auto fail = [&](size_t i, const std::string& why) {
        // Only the first error is kept. The loop also stops once one is set, so a check that fails
        // without a break merely finishes the current line.
        if (p.error.empty())
            p.error = "line " + std::to_string(i + 1) + " \"" + (i < lines.size() ? lines[i] : "") + "\": " + why;
    };
    bool ended = false;
    for (size_t i = 0; i < lines.size() && p.error.empty(); ++i) {
        const std::string& l = lines[i];
        if (ended) {
            fail(i, "a line after the end");
            break;
        }
        // Value lines are refused after this until a new block opens. The contour number is kept,
        // so a block further down still records the contour it follows.
        if (l.empty()) {  // the empty line before an operation's comment block
            where = None;
            element = nullptr;
            continue;
        }
        if (l == "[H") {
            if (i != 0)
                fail(i, "header not first");
            where = Header;
            continue;
        }
        if (l == "!") {
            ended = true;
            continue;
        }
        if (l[0] == '<') {
            // "<n \name\"
            size_t k = 1;
            while (k < l.size() && std::isdigit(static_cast<unsigned char>(l[k])))
                ++k;
            // The size test comes before the indexing and also stops a single backslash from
            // serving as both opening and closing one. For "<100 \Name\", k is 4, the name starts
            // at 6 and its length is 11 - 4 - 3 = 4.
            if (k == 1 || k + 2 >= l.size() || l[k] != ' ' || l[k + 1] != '\\' || l.back() != '\\') {
                fail(i, "not a block header");
                break;
            }
            PanelBlock b;
            b.number = std::atoi(l.substr(1, k - 1).c_str());
            b.name = l.substr(k + 2, l.size() - k - 3);
            if (b.name.find('\\') != std::string::npos)
                fail(i, "block name with a backslash");
            if (b.number != 100 && b.number != 101 && b.number != 102 && b.number != 105)
                fail(i, "unknown block number");
            b.contour = contour;
            p.blocks.push_back(b);
            where = Block;
            element = nullptr;
            continue;
        }
        if (l[0] == ']') {
            double n = 0;
            // Contour numbers are whole and start at 1, which leaves 0 free to mean that no
            // contour is open.
            if (!Number(l.substr(1), n) || n < 1 || n != std::floor(n)) {
                fail(i, "not a contour line");
                break;
            }
            contour = static_cast<int>(n);
            if (p.contours.count(contour))
                fail(i, "contour opened twice");
            // The bare lookup creates the empty entry, so a second "]n" with the same number is
            // caught even if the first had no elements.
            p.contours[contour];
            where = Contour;
            element = nullptr;
            continue;
        }
        if (l.size() > 2 && l[0] == '$' && l[1] == 'E') {
            double n = 0;
            if (where != Contour || !Number(l.substr(2), n)) {
                fail(i, "contour element outside a contour");
                break;
            }
            auto& elems = p.contours[contour];
            // Elements are numbered from 0 without gaps: with two already read, only "$E2" is
            // accepted.
            if (static_cast<double>(elems.size()) != n) {
                fail(i, "contour element out of order");
                break;
            }
            elems.emplace_back();
            element = &elems.back();
            continue;
        }
        if (l == "KP" || l == "KL" || l == "KA") {
            // An element takes its kind once, and before any of its values.
            if (!element || element->kind) {
                fail(i, "element kind without its element");
                break;
            }
            element->kind = l[1];
            // The new element is already in the vector, so a size of 1 means it is the first. The
            // first must be a start point and no later one may be.
            if ((element->kind == 'P') != (p.contours[contour].size() == 1))
                fail(i, "a start point that is not the first element");
            continue;
        }
        if (l == "KO=0" || l == "DS=0" || l == "DS=1") {
            if (!element || !element->kind) {
                fail(i, "element value outside an element");
                break;
            }
            if (l == "KO=0") {
                if (element->kind != 'P')
                    fail(i, "KO on another element than the start");
                element->ko = true;
            } else {
                if (element->kind != 'A')
                    fail(i, "DS on another element than an arc");
                element->ds = l[3] - '0';
            }
            continue;
        }
        // Coordinates are unquoted. A line with a quote, such as X="5", falls through to the value
        // lines below.
        if (l.size() > 2 && (l[0] == 'X' || l[0] == 'Y' || l[0] == 'Z' || l[0] == 'R') && l[1] == '=' &&
            l.find('"') == std::string::npos) {
            double v = 0;
            if (!element || !element->kind || !Number(l.substr(2), v)) {
                fail(i, "coordinate outside an element");
                break;
            }
            switch (l[0]) {
            case 'X': element->x = v, element->haveX = true; break;
            case 'Y': element->y = v, element->haveY = true; break;
            case 'Z': element->z = v, element->haveZ = true; break;
            default:
                if (element->kind != 'A')
                    fail(i, "radius on another element than an arc");
                element->r = v;
                break;
            }
            continue;
        }
        // KEY="value"
        const size_t eq = l.find('=');
        // KEY="" is the shortest form allowed, with a size of eq + 3. In KEY=" the same quote
        // would count as both opening and closing, so the last test refuses it.
        if (eq == std::string::npos || eq + 2 > l.size() || l[eq + 1] != '"' || l.back() != '"' || l.size() < eq + 3) {
            fail(i, "not a line of the panel program");
            break;
        }
        const std::string key = l.substr(0, eq), value = l.substr(eq + 2, l.size() - eq - 3);
        if (!IsKey(key) || value.find('"') != std::string::npos) {
            fail(i, "not a value line");
            break;
        }
        if (key == "??" && (p.blocks.empty() || p.blocks.back().number != 105 || where != Block))
            fail(i, "?? outside block 105");
        if (where == Header)
            p.header.emplace_back(key, value);
        else if (where == Block)
            p.blocks.back().values.emplace_back(key, value);
        else
            fail(i, "value line outside a block");
    }
    // An empty input ends up here too.
    if (p.error.empty() && !ended)
        p.error = "no \"!\" at the end";
    // Every element whole; block 105's range names elements its contour has.
    for (const auto& c : p.contours)
        for (size_t k = 0; k < c.second.size() && p.error.empty(); ++k) {
            const PanelElement& e = c.second[k];
            // This waits until all lines are read, since an element's values may come in any order
            // after its kind.
            if (!e.kind || !e.haveX || !e.haveY || !e.haveZ || (e.kind == 'P' && !e.ko) || (e.kind == 'A' && e.ds < 0))
                p.error = "contour " + std::to_string(c.first) + " element " + std::to_string(k) + " incomplete";
        }
    for (const PanelBlock& b : p.blocks) {
        if (b.number != 105 || !p.error.empty())
            continue;
        const std::string ea = b.Value("EA"), ee = b.Value("EE");
        const int n = b.contour;
        const auto it = p.contours.find(n);
        const std::string prefix = std::to_string(n) + ":";
        if (it == p.contours.end() || ea != prefix + "0" || ee.rfind(prefix, 0) != 0) {
            p.error = "block 105 of contour " + std::to_string(n) + " names another contour";
            continue;
        }
        const int last = std::atoi(ee.substr(prefix.size()).c_str());
        // The range must cover the whole contour: with four elements in contour 1, EA is "1:0" and
        // EE must be "1:3".
        if (last < 0 || static_cast<size_t>(last) + 1 != it->second.size())
            p.error = "block 105 of contour " + std::to_string(n) + " names elements the contour lacks";
    }
    return p;
}

// The centre of an arc from its start, end, radius and sense (in the X-Y plane).
inline bool ArcCentre(double sx, double sy, double ex, double ey, double r, int ds, double& cx, double& cy)
{
    const double mx = (sx + ex) / 2, my = (sy + ey) / 2;
    const double dx = ex - sx, dy = ey - sy;
    const double d = std::hypot(dx, dy);
    // Coincident ends give no direction for the centre. A radius up to 0.001 short of half the
    // chord is tolerated, to allow for rounded coordinates.
    if (d < 1e-12 || r < d / 2 - 1e-3)
        return false;
    // The distance from the chord's middle to the centre. The clamp keeps a slightly short radius
    // from giving the root of a negative number; the centre is then the middle of the chord.
    const double h = std::sqrt(std::max(0.0, r * r - d * d / 4));
    // Counter-clockwise from start to end (a sweep of at most 180 degrees): the centre on the left.
    const double side = ds == 1 ? 1 : -1;
    // From (1,0) to (0,1) with radius 1, h / d is 0.5, so counter-clockwise gives the centre (0,0)
    // and clockwise gives (1,1).
    cx = mx - side * h * dy / d;
    cy = my + side * h * dx / d;
    return true;
}

} // namespace panel
