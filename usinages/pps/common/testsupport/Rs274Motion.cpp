// The reader of rs274's canonical output and the comparison with the host's path (see
// Rs274Motion.h). It shares nothing with the plug-ins or the host: the arcs are sampled from
// their canonical parameters here, the host's arcs and helices from their end points and centres.
#include "Rs274Motion.h"

#include "RecPp.h"

#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

constexpr double RmkPi = 3.14159265358979323846;

struct RmV3 {
    double x = 0, y = 0, z = 0;
};
RmV3 operator-(RmV3 a, RmV3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
RmV3 operator+(RmV3 a, RmV3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
RmV3 operator*(RmV3 a, double k) { return {a.x * k, a.y * k, a.z * k}; }
double RmDot(RmV3 a, RmV3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
RmV3 RmCross(RmV3 a, RmV3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
double RmNorm(RmV3 a) { return std::sqrt(RmDot(a, a)); }
RmV3 RmOf(const Rs274Point& p) { return {p.x, p.y, p.z}; }
Rs274Point RmPt(RmV3 v) { return {v.x, v.y, v.z}; }

double RmDist(const Rs274Point& a, const Rs274Point& b) { return RmNorm(RmOf(a) - RmOf(b)); }

// Distance from p to the segment a-b.
double RmSegmentDistance(const Rs274Point& p, const Rs274Point& a, const Rs274Point& b)
{
    const RmV3 ab = RmOf(b) - RmOf(a), ap = RmOf(p) - RmOf(a);
    const double l2 = RmDot(ab, ab);
    double t = l2 > 0 ? RmDot(ap, ab) / l2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    return RmNorm(RmOf(a) + ab * t - RmOf(p));
}

// The numbers between the parentheses of a canonical call.
std::vector<double> RmNumbers(const std::string& args)
{
    std::vector<double> out;
    const char* s = args.c_str();
    while (*s) {
        if ((*s >= '0' && *s <= '9') || *s == '-' || *s == '+' || *s == '.') {
            char* end = nullptr;
            const double v = std::strtod(s, &end);
            if (end != s) {
                out.push_back(v);
                s = end;
                continue;
            }
        }
        ++s;
    }
    return out;
}

// Samples of a circular motion about 'centre' in the plane of the orthonormal u, v, from the
// angle a0 over 'sweep' (signed), rising 'rise' along w over the sweep; the radius goes evenly
// from 'radius' to 'radiusEnd' (a controller drives an arc whose ends lie at slightly other
// distances from its centre, within its tolerance, as that spiral).
void RmSampleArc(std::vector<Rs274Point>& out, RmV3 centre, RmV3 u, RmV3 v, RmV3 w, double radius, double a0, double sweep,
               double rise, double step, double radiusEnd = -1)
{
    if (radiusEnd < 0)
        radiusEnd = radius;
    const double most = std::max({radius, radiusEnd, 1e-9});
    const int n = std::max(1, static_cast<int>(std::ceil(std::fabs(sweep) * most / step)));
    for (int i = 1; i <= n; ++i) {
        const double t = static_cast<double>(i) / n;
        const double a = a0 + sweep * t, r = radius + (radiusEnd - radius) * t;
        out.push_back(RmPt(centre + u * (r * std::cos(a)) + v * (r * std::sin(a)) + w * (rise * t)));
    }
}

// A call of the host's path that makes one piece of CamPath_FromCalls.
bool RmIsPiece(const std::string& name)
{
    return name == "Pp_Segment" || name == "Pp_Goto" || name == "Pp_Arc" || name == "Pp_Spline" ||
           name == "Pp_Polyline" || name == "Pp_PolylineIJK";
}

}  // namespace

std::string Rs274_Path()
{
    for (const char* p : {"/usr/bin/rs274", "/usr/local/bin/rs274"}) {
        struct stat st {};
        if (stat(p, &st) == 0)
            return p;
    }
    return std::string();
}

Rs274Motion Rs274_Parse(const std::string& canon, double step)
{
    Rs274Motion m;
    m.canon = canon;
    std::istringstream in(canon);
    std::string line;
    Rs274Point pos;
    double feed = 0, spindle = 0;
    int dir = 0, tool = 0, plane = 0;  // 0 XY, 1 XZ (first Z, second X), 2 YZ (first Y, second Z)
    int coolant = 0;
    double pendingSpeed = 0;
    while (std::getline(in, line)) {
        // "   21 N..... CALL(...)", or "   22 N10    CALL(...)" for a numbered block.
        const size_t paren = line.find('(');
        if (paren == std::string::npos)
            continue;
        size_t first = paren;
        while (first > 0 && (std::isupper(static_cast<unsigned char>(line[first - 1])) || line[first - 1] == '_'))
            --first;
        if (first == paren || first == 0 || line[first - 1] != ' ')
            continue;
        const std::string call = line.substr(first);
        const size_t open = paren - first;
        const std::string name = call.substr(0, open);
        const std::vector<double> a = RmNumbers(call.substr(open + 1));
        const int number = std::atoi(line.c_str());
        auto add = [&](Rs274Move::Kind kind, Rs274Point end, std::vector<Rs274Point> samples) {
            Rs274Move mv;
            mv.kind = kind;
            mv.end = end;
            mv.samples = std::move(samples);
            mv.feed = kind == Rs274Move::Traverse ? 0 : feed;
            mv.spindle = spindle;
            mv.spindleDir = dir;
            mv.tool = tool;
            mv.coolant = coolant;
            mv.line = number;
            m.moves.push_back(std::move(mv));
            pos = end;
        };
        if (name == "STRAIGHT_TRAVERSE" || name == "STRAIGHT_FEED") {
            if (a.size() < 3)
                continue;
            const Rs274Point end{a[0], a[1], a[2]};
            add(name == "STRAIGHT_TRAVERSE" ? Rs274Move::Traverse : Rs274Move::Feed, end, {end});
        } else if (name == "ARC_FEED") {
            if (a.size() < 6)
                continue;
            // first end, second end, first centre, second centre, rotation, axis end.
            RmV3 e1, e2, ea;  // unit vectors of the first, second and axis coordinates
            if (plane == 0)
                e1 = {1, 0, 0}, e2 = {0, 1, 0}, ea = {0, 0, 1};
            else if (plane == 1)
                e1 = {0, 0, 1}, e2 = {1, 0, 0}, ea = {0, 1, 0};
            else
                e1 = {0, 1, 0}, e2 = {0, 0, 1}, ea = {1, 0, 0};
            const RmV3 start = RmOf(pos);
            const double s1 = RmDot(start, e1), s2 = RmDot(start, e2), sa = RmDot(start, ea);
            const double c1 = a[2], c2 = a[3];
            const int rotation = static_cast<int>(std::lround(a[4]));
            const double a0 = std::atan2(s2 - c2, s1 - c1);
            const double a1 = std::atan2(a[1] - c2, a[0] - c1);
            const double r0 = std::hypot(s1 - c1, s2 - c2);
            double sweep = a1 - a0;
            if (rotation > 0) {
                while (sweep <= 1e-12)
                    sweep += 2 * RmkPi;
                sweep += 2 * RmkPi * (rotation - 1);
            } else {
                while (sweep >= -1e-12)
                    sweep -= 2 * RmkPi;
                sweep -= 2 * RmkPi * (-rotation - 1);
            }
            const RmV3 centre = e1 * c1 + e2 * c2 + ea * sa;
            std::vector<Rs274Point> samples;
            RmSampleArc(samples, centre, e1, e2, ea, r0, a0, sweep, a[5] - sa, step, std::hypot(a[0] - c1, a[1] - c2));
            Rs274Point end = RmPt(e1 * a[0] + e2 * a[1] + ea * a[5]);
            samples.back() = end;
            add(Rs274Move::Arc, end, std::move(samples));
        } else if (name == "SELECT_PLANE") {
            plane = call.find("CANON_PLANE_XZ") != std::string::npos ? 1 : call.find("CANON_PLANE_YZ") != std::string::npos ? 2 : 0;
        } else if (name == "SET_FEED_RATE") {
            if (!a.empty())
                feed = a.back();
        } else if (name == "SET_SPINDLE_SPEED") {
            if (!a.empty()) {
                pendingSpeed = a.back();
                m.spindleSpeeds.push_back(pendingSpeed);
                if (dir != 0)
                    spindle = pendingSpeed;
            }
        } else if (name == "START_SPINDLE_CLOCKWISE") {
            dir = 1;
            spindle = pendingSpeed;
        } else if (name == "START_SPINDLE_COUNTERCLOCKWISE") {
            dir = -1;
            spindle = pendingSpeed;
        } else if (name == "STOP_SPINDLE_TURNING") {
            dir = 0;
            spindle = 0;
        } else if (name == "CHANGE_TOOL") {
            if (!a.empty()) {
                tool = static_cast<int>(std::lround(a.back()));
                m.tools.push_back(tool);
            }
        } else if (name == "DWELL") {
            if (!a.empty())
                m.dwells.push_back(a.back());
        } else if (name == "FLOOD_ON" || name == "MIST_ON" || name == "FLOOD_OFF" || name == "MIST_OFF") {
            m.coolant.push_back(name);
            const int bit = name[0] == 'F' ? 1 : 2;
            coolant = name.find("_ON") != std::string::npos ? (coolant | bit) : (coolant & ~bit);
        } else if (name == "USE_LENGTH_UNITS") {
            m.inches = call.find("CANON_UNITS_INCHES") != std::string::npos;
        } else if (name == "PROGRAM_END") {
            m.programEnd = true;
        }
    }
    return m;
}

Rs274Motion Rs274_Run(const std::string& program, const std::string& folder, double step)
{
    const std::string ngc = folder + "/rs274_program.ngc", table = folder + "/rs274_tools.tbl";
    const std::string out = folder + "/rs274_canon.txt", err = folder + "/rs274_error.txt";
    {
        std::ofstream(ngc, std::ios::binary) << program;
        std::ofstream t(table);
        for (int i = 1; i < 100; ++i)
            t << "T" << i << " P" << i << " Z0 D0\n";
    }
    Rs274Motion m;
    const std::string exe = Rs274_Path();
    if (exe.empty()) {
        m.error = "rs274 is not installed";
        return m;
    }
    // rs274 maps its tool table at $HOME/.tool.mmap, truncated by each start: runs in parallel
    // with one home crash each other (SIGBUS), so each run has the folder as its home.
    const std::string command = "HOME='" + folder + "' '" + exe + "' -g -t '" + table + "' '" + ngc +
                                "' > '" + out + "' 2> '" + err + "' < /dev/null";
    const int status = std::system(command.c_str());
    auto read = [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    };
    m = Rs274_Parse(read(out), step);
    m.error = read(err);
    // rs274 writes "executing" to its error stream before it starts.
    if (m.error.rfind("executing\n", 0) == 0)
        m.error.erase(0, 10);
    m.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    m.accepted = m.exitCode == 0 && m.error.empty() && m.programEnd;
    return m;
}

double Rs274_ArcSweep(const Rs274Point& from, const Rs274Point& to, double cx, double cy, int sense,
                      bool closedIsTurn)
{
    double sweep = std::atan2(to.y - cy, to.x - cx) - std::atan2(from.y - cy, from.x - cx);
    if (closedIsTurn) {
        while (sense * sweep <= 1e-9)
            sweep += sense * 2 * M_PI;
    } else {
        if (sense > 0 && sweep < 0)
            sweep += 2 * M_PI;
        if (sense < 0 && sweep > 0)
            sweep -= 2 * M_PI;
    }
    return sweep;
}

void Rs274_SampleArc(Rs274Move& m, const Rs274Point& from, double cx, double cy, double sweep, double step,
                     double radius)
{
    // Without the program's radius, from the start's distance to the end's (a spiral, as rs274's).
    const double r0 = radius >= 0 ? radius : std::hypot(from.x - cx, from.y - cy);
    const double r1 = radius >= 0 ? radius : std::hypot(m.end.x - cx, m.end.y - cy);
    const double a0 = std::atan2(from.y - cy, from.x - cx);
    const int n = std::max(4, static_cast<int>(std::ceil(std::fabs(sweep) * std::max(r0, r1) / step)));
    for (int i = 1; i <= n; ++i) {
        const double t = static_cast<double>(i) / n, a = a0 + sweep * t, r = r0 + (r1 - r0) * t;
        m.samples.push_back({cx + r * std::cos(a), cy + r * std::sin(a), from.z + (m.end.z - from.z) * t});
    }
    m.samples.back() = m.end;
}

std::vector<CamMove> CamPath_Scaled(const std::vector<RecPpCall>& calls, double scale, double step)
{
    std::vector<CamMove> cam = CamPath_FromCalls(calls, step / scale);
    if (scale != 1)
        for (CamMove& p : cam) {
            for (Rs274Point* q : {&p.start, &p.end})
                *q = {q->x * scale, q->y * scale, q->z * scale};
            for (Rs274Point& q : p.samples)
                q = {q.x * scale, q.y * scale, q.z * scale};
        }
    return cam;
}

std::vector<CamMove> CamPath_FromCalls(const std::vector<RecPpCall>& calls, double step)
{
    std::vector<CamMove> out;
    double feed = 0;
    for (const RecPpCall& c : calls) {
        if (c.name == "Pp_Set_Feed") {
            feed = c.feed;
            continue;
        }
        const bool segment = c.name == "Pp_Segment", move = c.name == "Pp_Goto";
        const bool arc = c.name == "Pp_Arc", spline = c.name == "Pp_Spline";
        const bool polyline = c.name == "Pp_Polyline" || c.name == "Pp_PolylineIJK";
        if (!RmIsPiece(c.name))
            continue;
        CamMove m;
        m.start = {c.start[0], c.start[1], c.start[2]};
        m.end = {c.values[0], c.values[1], c.values[2]};
        // A move carries its own feed: 0 is a rapid, whatever feed the path set before it.
        m.feed = move ? std::trunc(std::max(0.0, static_cast<double>(c.moveFeed))) : feed;
        m.rapid = m.feed == 0;
        m.what = c.name + " element " + std::to_string(c.elemNum) + " of operation " + std::to_string(c.shapeNum);
        // A move starts where the tool stands; the run's first from the start its element gives
        // (the machine's start position: the tool's position the run starts with is not set).
        if (move && !out.empty())
            m.start = {c.curX, c.curY, c.curZ};
        const RmV3 S = RmOf(m.start), E = RmOf(m.end);
        if (arc) {
            const RmV3 C{c.centre[0], c.centre[1], c.centre[2]};
            const RmV3 M{c.mid[0], c.mid[1], c.mid[2]};
            const double r = RmNorm(S - C);
            RmV3 n = RmCross(S - C, M - C);
            if (RmNorm(n) < 1e-9 * std::max(1.0, r * r) || std::fabs(c.sweep) < RmkPi - 1e-6)
                n = RmCross(S - C, E - C);
            if (RmNorm(n) < 1e-9 * std::max(1.0, r * r))
                n = {0, 0, c.radius < 0 ? -1.0 : 1.0};
            n = n * (1 / RmNorm(n));
            // An arc of the machine XY plane turns by the sign of its radius.
            if (std::fabs(n.z) > 0.999999)
                n = {0, 0, c.radius < 0 ? -1.0 : 1.0};
            const RmV3 u = (S - C) * (1 / r), v = RmCross(n, u);
            RmSampleArc(m.samples, C, u, v, n, r, 0, std::fabs(c.sweep), 0, step);
        } else if (spline && c.splineKind == 1) {
            // A circular definition about the reference point: a helix turning by its sense,
            // its height changing evenly with the angle.
            const RmV3 C{c.centre[0], c.centre[1], S.z};
            const double sense = c.splineFlag < 0 ? -1 : 1;
            const double a0 = std::atan2(S.y - C.y, S.x - C.x), a1 = std::atan2(E.y - C.y, E.x - C.x);
            double sweep = (a1 - a0) * sense;
            while (sweep <= 1e-9)
                sweep += 2 * RmkPi;
            const double r0 = std::hypot(S.x - C.x, S.y - C.y), r1 = std::hypot(E.x - C.x, E.y - C.y);
            const int n = std::max(1, static_cast<int>(std::ceil(sweep * std::max(r0, 1e-9) / step)));
            for (int i = 1; i <= n; ++i) {
                const double t = static_cast<double>(i) / n;
                const double a = a0 + sense * sweep * t, r = r0 + (r1 - r0) * t;
                m.samples.push_back({C.x + r * std::cos(a), C.y + r * std::sin(a), S.z + (E.z - S.z) * t});
            }
        } else if (polyline || (spline && !c.points.empty())) {
            // Straight from point to point, from the start on, to the end; a point where the
            // last one stands (the start, given again as the first point) moves nothing.
            std::vector<RmV3> points{S};
            auto add = [&](RmV3 p) {
                if (RmNorm(p - points.back()) > 1e-9)
                    points.push_back(p);
            };
            for (size_t i = 0; i + 2 < c.points.size(); i += 3)
                add({c.points[i], c.points[i + 1], c.points[i + 2]});
            add(E);
            for (size_t k = 1; k < points.size(); ++k) {
                const RmV3 a = points[k - 1], b = points[k];
                const int n = std::max(1, static_cast<int>(std::ceil(RmNorm(b - a) / step)));
                for (int i = 1; i <= n; ++i)
                    m.samples.push_back(RmPt(a + (b - a) * (static_cast<double>(i) / n)));
            }
        } else {
            const int n = std::max(1, static_cast<int>(std::ceil(RmNorm(E - S) / step)));
            for (int i = 1; i <= n; ++i)
                m.samples.push_back(RmPt(S + (E - S) * (static_cast<double>(i) / n)));
        }
        if (!m.samples.empty())
            m.samples.back() = m.end;
        out.push_back(std::move(m));
    }
    return out;
}

void CamPath_ToImaginaryTip(const std::vector<RecPpCall>& calls, std::vector<CamMove>& cam)
{
    // The tip's side for each orientation type, in nose radii along X and Z.
    static const int side[8][2] = {{-1, -1}, {-1, 0}, {-1, 1}, {0, 1}, {1, 1}, {1, 0}, {1, -1}, {0, -1}};
    size_t k = 0;
    int kind = 0, corrector = 0, family = 0, orientation = 8;
    double radius = 0;
    for (const RecPpCall& c : calls) {
        if (c.name == "Pp_Begin_Shape")
            kind = c.kind, corrector = c.turnCorrector;
        if (c.name == "Pp_Begin_Tool")
            family = c.kind, radius = c.values[0] / 2, orientation = c.orientation;
        if (!RmIsPiece(c.name) || k >= cam.size())
            continue;
        CamMove& m = cam[k++];
        if (kind != 9 || orientation < 0 || orientation > 7 || (family == 2 && corrector > 1))
            continue;
        const RmV3 d{side[orientation][0] * radius, 0, side[orientation][1] * radius};
        for (Rs274Point* p : {&m.start, &m.end})
            *p = RmPt(RmOf(*p) + d);
        for (Rs274Point& p : m.samples)
            p = RmPt(RmOf(p) + d);
    }
}

void CamPath_AddTechnology(const std::vector<RecPpCall>& calls, std::vector<CamMove>& cam,
                           int (*toolNumber)(int index), int (*coolant)(int record))
{
    size_t k = 0;
    int record = 0;
    for (const RecPpCall& c : calls) {
        if (c.name == "Pp_Begin_Shape")
            record = 0;
        if (c.name == "Pp_Set_Coolant")
            record = static_cast<int>(c.techValue);
        if (!RmIsPiece(c.name) || k >= cam.size())
            continue;
        CamMove& m = cam[k++];
        m.tech = true;
        m.spindleDir = c.spindleDir == 1 ? 1 : c.spindleDir == 2 ? -1 : 0;
        m.spindle = m.spindleDir == 0 ? 0 : c.spindleSpeed;
        m.tool = toolNumber ? toolNumber(c.toolNum) : c.toolNum;
        m.coolant = coolant ? coolant(record) : 0;
    }
}

namespace {

struct RmProgVertex {
    Rs274Point p;
    bool traverse = false;
    bool end = false;  // the end of a programmed block (not an arc sample)
    double feed = 0;
    const Rs274Move* move = nullptr;
};

// Distance of p to the polyline 'line' from segment 'from' on; the first segment within
// 'near' is taken (so that a closed piece is followed forward), else the nearest.
double RmForwardDistance(const std::vector<Rs274Point>& line, const Rs274Point& p, size_t& from, double nearTol)
{
    double best = 1e300;
    size_t bestAt = from;
    for (size_t i = from; i + 1 < line.size(); ++i) {
        const double d = RmSegmentDistance(p, line[i], line[i + 1]);
        if (d <= nearTol) {
            from = i;
            return d;
        }
        if (d < best)
            best = d, bestAt = i;
    }
    if (line.size() == 1)
        return RmDist(p, line[0]);
    from = bestAt;
    return best;
}

}  // namespace

MotionComparison Motion_Compare(const std::vector<CamMove>& cam, const std::vector<Rs274Move>& program, double tolerance)
{
    MotionComparison r;
    std::vector<RmProgVertex> pv;
    // A piece of no length moves nothing (a canned cycle's traverse to the R plane the tool
    // already stands at): it is no point of the motion, at rapid or at a feed.
    for (const Rs274Move& m : program)
        for (size_t i = 0; i < m.samples.size(); ++i) {
            if (!pv.empty() && RmDist(pv.back().p, m.samples[i]) < 1e-9)
                continue;
            pv.push_back({m.samples[i], m.kind == Rs274Move::Traverse, i + 1 == m.samples.size(), m.feed, &m});
        }
    auto note = [&](const std::string& text) {
        if (r.notes.size() < 40)
            r.notes.push_back(text);
    };
    auto str = [](const Rs274Point& p) {
        char b[96];
        std::snprintf(b, sizeof b, "(%.4f, %.4f, %.4f)", p.x, p.y, p.z);
        return std::string(b);
    };
    size_t at = 0;  // the next programmed vertex
    Rs274Point here{};
    for (size_t k = 0; k < cam.size(); ++k) {
        const CamMove& c = cam[k];
        if (c.rapid) {
            // The end of a run of rapids.
            if (k + 1 < cam.size() && cam[k + 1].rapid)
                continue;
            if (RmDist(here, c.end) <= tolerance) {
                // A run back to where it started: the traverses it programmed are passed over, up
                // to the last one there.
                size_t last = at;
                for (size_t j = at; j < pv.size() && pv[j].traverse; ++j)
                    if (RmDist(pv[j].p, c.end) <= tolerance)
                        last = j + 1;
                at = last;
                continue;
            }
            size_t j = at;
            while (j < pv.size() && pv[j].traverse && RmDist(pv[j].p, c.end) > tolerance)
                ++j;
            if (j < pv.size() && RmDist(pv[j].p, c.end) <= tolerance) {
                at = j + 1;
                here = pv[j].p;
            } else {
                ++r.missing;
                note("rapid to " + str(c.end) + " not reached (" + c.what + ")");
                if (j > at && j <= pv.size()) {
                    at = j;
                    here = pv[j - 1].p;
                }
            }
            continue;
        }
        if (RmDist(c.start, c.end) < 1e-9 && c.samples.size() <= 1)
            continue;
        std::vector<Rs274Point> line;
        line.push_back(c.start);
        line.insert(line.end(), c.samples.begin(), c.samples.end());
        const double slack = tolerance;
        if (RmDist(here, c.start) > tolerance) {
            // The cut starts elsewhere than the program stands.
            r.largest = std::max(r.largest, RmDist(here, c.start));
        }
        size_t seg = 0;
        size_t j = at;
        bool reached = false;
        std::vector<Rs274Point> done{here};
        double pieceLargest = 0;
        int off = 0;
        while (j < pv.size()) {
            const RmProgVertex& v = pv[j];
            const double d = RmForwardDistance(line, v.p, seg, slack);
            if (d > tolerance) {
                // Off the cut: either an extra move, or the cut is missing.
                ++off;
                if (off > 64)
                    break;
                ++j;
                continue;
            }
            if (off > 0) {
                r.extra += off;
                note(std::to_string(off) + " programmed point(s) off " + c.what + " before " + str(v.p));
                off = 0;
            }
            pieceLargest = std::max(pieceLargest, d);
            if (v.traverse || std::fabs(v.feed - c.feed) > 0.5) {
                ++r.feedErrors;
                note(c.what + " cut at " + (v.traverse ? std::string("rapid") : std::to_string(v.feed)) + " instead of " +
                     std::to_string(c.feed));
            }
            r.technology = r.technology || c.tech;
            if (c.tech && v.move &&
                (v.move->spindleDir != c.spindleDir || std::fabs(v.move->spindle - c.spindle) > 0.5 ||
                 v.move->tool != c.tool || v.move->coolant != c.coolant)) {
                ++r.techErrors;
                char b[200];
                std::snprintf(b, sizeof b, " at spindle %d %.0f, tool %d, coolant %d instead of %d %.0f, %d, %d",
                              v.move->spindleDir, v.move->spindle, v.move->tool, v.move->coolant, c.spindleDir,
                              c.spindle, c.tool, c.coolant);
                note(c.what + b);
            }
            done.push_back(v.p);
            ++j;
            // The end is reached when the point stands on the last segment at the end.
            if (RmDist(v.p, c.end) <= tolerance && seg + 2 >= line.size()) {
                reached = true;
                break;
            }
        }
        if (!reached) {
            ++r.missing;
            note(c.what + " to " + str(c.end) + " not cut");
            continue;
        }
        at = j;
        here = pv[j - 1].p;
        // Every point of the cut on the programmed motion.
        size_t s2 = 0;
        for (const Rs274Point& p : line)
            pieceLargest = std::max(pieceLargest, RmForwardDistance(done, p, s2, slack));
        r.largest = std::max(r.largest, pieceLargest);
    }
    // Cuts programmed after the path's end.
    for (size_t j = at; j < pv.size(); ++j)
        if (!pv[j].traverse) {
            ++r.extra;
            note("programmed cut after the path's end to " + str(pv[j].p));
        }
    return r;
}

void Rs274_Report(const std::string& plugin, const std::string& document, const Rs274Motion& m,
                  const MotionComparison& c)
{
    char row[1024];
    if (c.techErrors >= 0 && c.technology)
        std::snprintf(row, sizeof row, "| %s | %s | %s | %.4f | %d / %d | %d | %d |\n", document.c_str(), plugin.c_str(),
                      m.accepted ? "yes" : "no", c.largest, c.missing, c.extra, c.feedErrors, c.techErrors);
    else
        std::snprintf(row, sizeof row, "| %s | %s | %s | %.4f | %d / %d | %d |\n", document.c_str(), plugin.c_str(),
                      m.accepted ? "yes" : "no", c.largest, c.missing, c.extra, c.feedErrors);
    std::fputs(row, stdout);
    if (const char* table = std::getenv("MIVO_RS274_TABLE"))
        std::ofstream(table, std::ios::app) << row;
}
