/*
 * Puts a list of hole records into drilling order. The chain, the rows and the spiral are greedy:
 * each step picks the best of the holes left and moves its pointer, so the records themselves stay
 * untouched. The start at a given position only rearranges an order already made, such as a
 * finished spiral. The optimiser works differently: it copies the values into the shared Tour()
 * state, runs timed stages on it and writes the values back over the same records, so there the
 * pointers keep their places and the contents move.
 */
#include "drilling_turning/holes_ordering/HoleOrdering.h"

#include <algorithm>
#include <cmath>

#include "base/timeutil.h"
#include "drilling_turning/tour/Tour.h"

namespace {

// Start value of the spiral's running minima and maxima; coordinates must stay far below it so
// that the first candidate replaces it.
constexpr double kBig = 1e300;

// Absolute tolerance: 5 and 5.0001 count as level. Such equality is not transitive, so the list
// order can influence a result.
bool Eq(double a, double b)
{
    return std::fabs(a - b) < 0.0005;
}

} // namespace

// After pass c the entries 0 to c+1 are final, at a cost of about n² / 2 distances. r may refer to
// the point of a record in the list, since only pointers move.
void Hole_ChainNearest(CPositionOrder& v, const CVector& r)
{
    const size_t n = v.size();
    // Written as c + 1 < n because n - 1 would wrap round on an empty list.
    for (size_t c = 0; c + 1 < n; ++c) {
        const CVector& cp = v[c]->point;
        size_t b = c + 1;
        double D = v[b]->point.DistXY(cp);
        for (size_t k = c + 2; k < n; ++k) {
            const CVector& p = v[k]->point;
            const double d = p.DistXY(cp);
            // At equal distance any one rule is enough to replace the best so far, so a lower hole
            // can still win by its smaller X. If no rule applies, the earlier one in the list
            // stays.
            const CVector& bp = v[b]->point;
            bool take;
            if (!Eq(d, D))
                take = d < D;
            else
                take = bp.z + 0.0005 < p.z || r.Dist2XY(bp) > r.Dist2XY(p) || (Eq(p.x, bp.x) && p.y < bp.y) ||
                       (!Eq(p.x, bp.x) && p.x < bp.x);
            if (take) {
                b = k;
                D = d;
            }
        }
        if (b != c + 1) {
            // Moving the pointer instead of swapping keeps the others in their relative order,
            // which decides the ties left open above.
            CPosition* moved = v[b];
            v.erase(v.begin() + static_cast<long>(b));
            v.insert(v.begin() + static_cast<long>(c + 1), moved);
        }
    }
}

size_t Hole_HighestFirst(const CPositionOrder& v)
{
    // An empty list also gives 0, which is no valid index there.
    size_t f = 0;
    for (size_t i = 1; i < v.size(); ++i) {
        const CVector& p = v[i]->point;
        const CVector& b = v[f]->point;
        if ((!Eq(p.y, b.y) && b.y < p.y) || (Eq(p.y, b.y) && !Eq(p.x, b.x) && b.x > p.x) ||
            (Eq(p.y, b.y) && Eq(p.x, b.x) && b.z < p.z))
            f = i;
    }
    return f;
}

void Hole_SortByAngle(CPositionOrder& v, double angle, double t, bool keepFirst)
{
    if (v.size() < 2)
        return;
    // Turning the points by the angle makes the rows horizontal: at 90 degrees (10,0) becomes
    // (0,10) and (0,10) becomes (-10,0), so lines of equal X turn into rows.
    const double a = DegToRad(angle), ca = std::cos(a), sa = std::sin(a);
    struct Turned {
        CPosition* p;
        double x, y;
    };
    std::vector<Turned> rest;
    for (CPosition* p : v)
        rest.push_back({p, p->point.x * ca - p->point.y * sa, p->point.x * sa + p->point.y * ca});
    CPosition* const first = v.front();
    // Level means strictly less than t apart, so with t = 0 nothing is level and each hole makes
    // its own row.
    auto pickTopLeft = [&]() {
        size_t b = 0;
        for (size_t i = 1; i < rest.size(); ++i)
            if (rest[i].y - t > rest[b].y || (std::fabs(rest[i].y - rest[b].y) < t && rest[i].x < rest[b].x))
                b = i;
        Turned picked = rest[b];
        rest.erase(rest.begin() + static_cast<long>(b));
        return picked;
    };
    std::vector<std::vector<Turned>> rows;
    Turned q = pickTopLeft();
    rows.push_back({q});
    while (!rest.empty()) {
        const Turned p = pickTopLeft();
        if (std::fabs(p.y - q.y) < t)
            rows.back().push_back(p);
        else
            rows.push_back({p});
        // The next hole is compared with the last one picked, not with the row's first, so a
        // slightly slanted row holds together.
        q = p;
    }
    if (keepFirst) {
        size_t r = 0, i = 0;
        for (size_t k = 0; k < rows.size(); ++k)
            for (size_t j = 0; j < rows[k].size(); ++j)
                if (rows[k][j].p == first) {
                    r = k;
                    i = j;
                }
        std::vector<std::vector<Turned>> order;
        std::vector<Turned> R = rows[r];
        const size_t m = R.size();
        std::vector<Turned> R1;
        // At an end of its row, the first position leads the whole row. In the middle, the row is
        // split: with U at index 1 of three, U and the one after it come first, and the one before
        // it waits in R1 until the rows below are done. The rows above follow, from the nearest
        // up.
        if (i == 0 && m > 1) {
            order.push_back(R);
        } else if (i == m - 1) {
            std::reverse(R.begin(), R.end());
            order.push_back(R);
        } else {
            order.emplace_back(R.begin() + static_cast<long>(i), R.end());
            R1.assign(R.begin(), R.begin() + static_cast<long>(i));
        }
        for (size_t k = r + 1; k < rows.size(); ++k)
            order.push_back(rows[k]);
        if (!R1.empty())
            order.push_back(R1);
        for (size_t k = r; k-- > 0;)
            order.push_back(rows[k]);
        rows = order;
    }
    v.clear();
    for (size_t k = 0; k < rows.size(); ++k) {
        std::vector<Turned>& row = rows[k];
        // The opening row is never reversed, as that would displace the chosen start.
        if (k > 0 && row.size() >= 2) {
            const CVector& last = v.back()->point;
            if (row.back().p->point.Dist2(last) < row.front().p->point.Dist2(last))
                std::reverse(row.begin(), row.end());
        }
        for (const Turned& p : row)
            v.push_back(p.p);
    }
}

void Hole_SpiralIn(CPositionOrder& v, double t)
{
    const size_t n = v.size();
    if (n < 2)
        return;
    // The start: the highest position, the leftmost of those level with it.
    size_t s0 = 0;
    double W = -kBig, V = kBig;
    for (size_t i = 0; i < n; ++i) {
        const double u = v[i]->point.x, w = v[i]->point.y;
        if (w > W && !Eq(w, W)) {
            s0 = i;
            W = w;
            V = kBig;
        }
        if (Eq(w, W) && u < V && !Eq(u, V)) {
            s0 = i;
            V = u;
        }
    }
    double theta = 0;
    // Only the reference point is set here; the pass k = 0 finds the start itself at u = 0, or a
    // hole further left within t of that line.
    CVector s = v[s0]->point;
    for (size_t k = 0; k < n; ++k) {
        const double th = DegToRad(theta);
        const double dx = std::cos(th), dy = std::sin(th);
        size_t chosen = k;
        bool legMet = false;
        double minU = kBig, A = -kBig, B = kBig;
        for (size_t i = k; i < n; ++i) {
            const CVector& q = v[i]->point;
            const double qx = q.x - s.x, qy = q.y - s.y;
            // u is the advance along the heading and w the offset to its left.
            const double u = qx * dx + qy * dy;
            const double w = -qx * dy + qy * dx;
            bool onLeg = std::fabs(w) <= t;
            if (!onLeg) {
                // A distant hole also counts as on the leg when its direction is within 0.0005 rad
                // of the line, ahead or behind: 2 off at a distance of 5000 is 0.0004 rad. The
                // folding of diff makes angles just under and just over a full turn agree.
                const double dir = CVector(qx, qy, 0).AngleXY();
                for (double target : {th, th + GEOM_PI}) {
                    double diff = std::fmod(std::fabs(dir - target), 2 * GEOM_PI);
                    diff = std::min(diff, 2 * GEOM_PI - diff);
                    if (diff < 0.0005)
                        onLeg = true;
                }
            }
            if (onLeg) {
                if (!legMet) {
                    legMet = true;
                    minU = kBig;
                }
                if (u <= minU) {
                    minU = u;
                    chosen = i;
                }
            } else if (!legMet) {
                // With nobody on the leg, the furthest advance wins, then the smallest offset to
                // the right. From (30,30) heading right in a 4 x 4 grid of pitch 10, that is
                // (30,20), the next corner side.
                if (u > A && !Eq(u, A) && u > A + t) {
                    A = u;
                    B = kBig;
                }
                if (Eq(u, A) && -w < B && !Eq(-w, B)) {
                    chosen = i;
                    B = -w;
                }
            }
        }
        if (!legMet) {
            // A clockwise quarter turn, kept within 0 to 360: 0 becomes 270, heading down.
            theta -= 90;
            if (theta < 0)
                theta += 360;
        }
        CPosition* placed = v[chosen];
        v.erase(v.begin() + static_cast<long>(chosen));
        v.insert(v.begin() + static_cast<long>(k), placed);
        s = placed->point;
    }
}

bool Hole_StartAt(CPositionOrder& v, const CPosition& p)
{
    size_t f = 0;
    while (f < v.size() && !(*v[f] == p))
        ++f;
    if (f == v.size())
        return false;
    if (f == 0)
        return true;
    // Collected apart because v is still being read: 1 2 3 4 started at 3 gives 3 4 2 1.
    CPositionOrder out(v.begin() + static_cast<long>(f), v.end());
    for (size_t i = f; i-- > 0;)
        out.push_back(v[i]);
    v = out;
    return true;
}

bool Hole_SortOptimal(CPositionOrder& v, double limit, long start, bool autoFirst,
                      const std::function<void(const char*)>& progress)
{
    const int n = static_cast<int>(v.size());
    if (n < 3 || limit < 1.0)
        return false;
    auto passed = [&] { return (mivo_clock() - start) / 1000.0 > limit; };
    auto step = [&](const char* text) {
        if (progress)
            progress(text);
    };
    step("");
    TourState& s = Tour();
    s.node_count = n;
    step("0%");
    Tour_Set_Defaults();
    step("10%");
    Tour_Prepare();
    step("20%");
    // Tour nodes count from 1, so record i goes to node i + 1; the read-back below relies on node
    // 1 being the first position.
    for (int i = 0; i < n; ++i) {
        TourNode& node = s.nodes[i + 1];
        node.x = v[i]->point.x;
        node.y = v[i]->point.y;
        node.z = v[i]->point.z;
        node.extra_a = v[i]->diameter;
        node.extra_b = v[i]->depth;
    }
    step("30%");
    // The limit is checked between stages; once it has passed, the remaining ones are skipped and
    // the order is still read from the next links.
    if (!passed() && !passed()) {
        Tour_Build_Candidates(start, limit);
        step("50%");
        if (!passed()) {
            s.settings.run_count = 1;
            Tour_Keep_Better();
            Tour_Keep_Best();
            if (!passed()) {
                step("60%");
                Tour_Run_Trials(start, limit);
                step("80%");
            }
        }
    }
    step("90%");
    int a = 1;
    if (autoFirst)
        for (int i = 2; i <= n; ++i) {
            const TourNode& c = s.nodes[i];
            const TourNode& b = s.nodes[a];
            if (c.y > b.y || (c.y == b.y && c.x < b.x))
                a = i;
        }
    const TourNode* node = &s.nodes[a];
    // The nodes hold copies, so overwriting the records loses no value. Afterwards a pointer kept
    // to a record may show another hole.
    for (int k = 0; k < n; ++k, node = node->next) {
        CPosition* p = v[k];
        p->point = CVector(node->x, node->y, node->z);
        p->diameter = node->extra_a;
        p->depth = node->extra_b;
    }
    // Comes after the last read of a node.
    Tour_Free();
    return true;
}
