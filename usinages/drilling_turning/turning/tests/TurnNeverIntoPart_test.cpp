// Never into the part: random monotone profiles as shafts and bores, machined by a list of
// cycles; every point of every move keeps the nose centre at R + U or more from the finished
// part and outside it. Distances and the part's region are computed here, from the generated
// shapes, not with the path's code. MIVO_TURN_SEED and MIVO_TURN_CASES widen the run.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <sstream>

#include "TurnFixture.h"

namespace {

// One shape of the generated profile: a segment, or an arc by centre, radius, start angle and
// signed sweep.
struct Prim {
    bool arc = false;
    CVector a, b;
    CVector c;
    double r = 0, a0 = 0, sweep = 0;
};

double DistToPrim(const CVector& p, const Prim& s)
{
    if (!s.arc)
        return DistPointSegment(p, s.a, s.b);
    double t = std::atan2(p.y - s.c.y, p.x - s.c.x) - s.a0;
    // Bring the angle into the sweep's way.
    if (s.sweep >= 0) {
        while (t < 0)
            t += 2 * M_PI;
        while (t >= 2 * M_PI)
            t -= 2 * M_PI;
        if (t <= s.sweep)
            return std::fabs(std::hypot(p.x - s.c.x, p.y - s.c.y) - s.r);
    } else {
        while (t > 0)
            t -= 2 * M_PI;
        while (t <= -2 * M_PI)
            t += 2 * M_PI;
        if (t >= s.sweep)
            return std::fabs(std::hypot(p.x - s.c.x, p.y - s.c.y) - s.r);
    }
    return std::min(std::hypot(p.x - s.a.x, p.y - s.a.y), std::hypot(p.x - s.b.x, p.y - s.b.y));
}

std::vector<CVector> SamplePrim(const Prim& s, int n)
{
    std::vector<CVector> out;
    for (int i = 0; i <= n; ++i) {
        const double f = static_cast<double>(i) / n;
        if (!s.arc) {
            out.push_back(s.a + (s.b - s.a) * f);
        } else {
            const double t = s.a0 + s.sweep * f;
            out.push_back(CVector(s.c.x + s.r * std::cos(t), s.c.y + s.r * std::sin(t), 0));
        }
    }
    return out;
}

bool InPolygon(const std::vector<CVector>& poly, const CVector& p)
{
    bool in = false;
    for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
        const CVector& a = poly[i];
        const CVector& b = poly[j];
        if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x)
            in = !in;
    }
    return in;
}

// A monotone profile from the free end: axial and radial steps, chamfers and fillets; the
// axial position and the radius never decrease. First and last shapes are axial.
std::vector<Prim> RandomProfile(std::mt19937& rng, double y0)
{
    std::uniform_real_distribution<double> U(0, 1);
    std::vector<CVector> corners{CVector(0, y0, 0)};
    const int n = 3 + static_cast<int>(rng() % 10);
    CVector p = corners.back();
    int lastKind = 0;
    for (int i = 0; i < n; ++i) {
        int kind = i == 0 || i == n - 1 ? 0 : static_cast<int>(rng() % 3);
        if (kind == lastKind && kind != 0)
            kind = 0;
        if (kind == 0)
            p = p + CVector(2 + 8 * U(rng), 0, 0);
        else if (kind == 1)
            p = p + CVector(0, 1 + 5 * U(rng), 0);
        else {
            const double d = 0.5 + 3 * U(rng);
            p = p + CVector(d, d * (0.3 + 1.5 * U(rng)), 0);
        }
        if (p.y > 50)
            p.y = 50;
        if (corners.back().Dist(p) > 0.01)
            corners.push_back(p);
        lastKind = kind;
    }
    // Fillets at some corners, tangent, radius bounded by the shorter neighbour.
    std::vector<Prim> prims;
    CVector from = corners[0];
    for (size_t i = 1; i < corners.size(); ++i) {
        const CVector P = corners[i];
        if (i + 1 < corners.size() && rng() % 2 == 0) {
            const CVector u = (P - corners[i - 1]) * (1.0 / P.Dist(corners[i - 1]));
            const CVector v = (corners[i + 1] - P) * (1.0 / corners[i + 1].Dist(P));
            const double cross = u.x * v.y - u.y * v.x;
            const double theta = std::acos(std::clamp(u.x * v.x + u.y * v.y, -1.0, 1.0));
            if (theta > 0.05) {
                const double room = std::min(P.Dist(from), corners[i + 1].Dist(P) * 0.5);
                const double tmax = room * 0.9;
                const double r = std::min(0.2 + 3 * U(rng), tmax / std::tan(theta / 2));
                const double t = r * std::tan(theta / 2);
                const CVector s = P - u * t, e = P + v * t;
                const CVector nrm = cross > 0 ? CVector(-u.y, u.x, 0) : CVector(u.y, -u.x, 0);
                const CVector c = s + nrm * r;
                Prim seg;
                seg.a = from;
                seg.b = s;
                if (seg.a.Dist(seg.b) > 0.001)
                    prims.push_back(seg);
                Prim arc;
                arc.arc = true;
                arc.a = s;
                arc.b = e;
                arc.c = c;
                arc.r = r;
                arc.a0 = std::atan2(s.y - c.y, s.x - c.x);
                arc.sweep = cross > 0 ? theta : -theta;
                prims.push_back(arc);
                from = e;
                continue;
            }
        }
        Prim seg;
        seg.a = from;
        seg.b = P;
        if (seg.a.Dist(seg.b) > 0.001)
            prims.push_back(seg);
        from = P;
    }
    return prims;
}

struct Config {
    int kind, side, direction;
    double R, U;
    int passes;
    double depth = 0.7;
    int chipType = 0;
    int toolType = 4;           // 4 round insert, 2 finishing insert (clipping on)
    double A = 0, S = 0, O = 0;  // point angle, edge offset, orientation (degrees)
};

class TurnNeverIntoPart : public TurnFixture {
public:
    int empty = 0;
    // Runs the cycle on the profile (drawn forward or backward) and checks every move.
    void Check(const std::vector<Prim>& prims, const Config& cfg, bool drawnBackward, const std::string& label)
    {
        DeleteElems(op->machinedGeometry);
        std::vector<Prim> drawn = prims;
        if (drawnBackward) {
            std::reverse(drawn.begin(), drawn.end());
            for (Prim& p : drawn) {
                std::swap(p.a, p.b);
                if (p.arc) {
                    p.a0 += p.sweep;
                    p.sweep = -p.sweep;
                }
            }
        }
        for (const Prim& p : drawn) {
            if (!p.arc) {
                op->machinedGeometry->AddTail(TurnStored(new CSegment_type(p.a, p.b)));
            } else {
                const double m = p.a0 + p.sweep / 2;
                const CVector mid(p.c.x + p.r * std::cos(m), p.c.y + p.r * std::sin(m), 0);
                op->machinedGeometry->AddTail(TurnStored(new CArc_type(p.a, mid, p.b)));
            }
        }
        tool->diameter.SetValue(cfg.R);
        tool->type = cfg.toolType;
        tool->end_length.SetValue(cfg.A);
        tool->end_angle.SetValue(cfg.S);
        tool->retract_value.SetValue(cfg.O);
        op->strategy = static_cast<signed char>(cfg.kind);
        cycle->side = cfg.side;
        cycle->direction = cfg.direction;
        cycle->OFFSETX.SetValue(cfg.U);
        cycle->OFFSETZ.SetValue(cfg.U);
        cycle->pass_count = cfg.passes;
        char depth[32];
        std::snprintf(depth, sizeof depth, "%g", cfg.depth);
        cycle->Z_PROF_PASS = depth;
        cycle->chip_break_type = cfg.chipType;
        cycle->STEP.SetValue(cfg.chipType == 1 ? 2.5 : 3);
        cycle->DEPTH.SetValue(0.3);
        cycle->NB_FILETS.SetValue(0);

        const CVector first = prims.front().a, last = prims.back().b;
        double ymax = -1e9, ymin = 1e9;
        for (const Prim& p : prims)
            for (const CVector& q : SamplePrim(p, 8)) {
                ymax = std::max(ymax, q.y);
                ymin = std::min(ymin, q.y);
            }
        // Approach and retract points outside the stock box, on the free side.
        CVector far;
        if (cfg.side == 0)
            far = CVector(first.x - 5, ymax + 5, 0);
        else
            far = CVector(last.x + 5, std::max(0.2, ymin - cfg.R - cfg.U - 1.0), 0);
        cycle->approach_type = 0;
        cycle->approach_z.SetValue(far.x);
        cycle->approach_x.SetValue(far.y);
        cycle->approach2_type = 0;  // "Aucun"
        cycle->approach_order = 3;
        cycle->approach2_order = 3;
        cycle->retract_type = 3;
        cycle->retract_x.SetValue(cfg.side == 0 ? 1.0 : std::min(1.0, ymin - cfg.R - cfg.U - 0.1));
        cycle->retract2_type = 1;  // "Position Fixe"
        cycle->retract2_z.SetValue(far.x);
        cycle->retract2_x.SetValue(far.y);
        cycle->retract2_order = 3;

        const auto steps = Run();
        const auto moves = TurnMovesOf(steps);
        // An offset that splits (a fillet smaller than the offset, on some shapes) ends the
        // passes with nothing appended: nothing to check, counted. Roughing with a contour
        // count of 0 has nothing to cut above a profile that hardly rises: not counted.
        if (moves.empty()) {
            if (std::getenv("MIVO_TURN_EMPTY")) {
                std::printf("empty: %s\n", label.c_str());
                for (const Prim& q : prims)
                    std::printf("  %s (%.3f %.3f) (%.3f %.3f)\n", q.arc ? "arc" : "seg", q.a.x, q.a.y, q.b.x, q.b.y);
            }
            const bool roughing = cfg.kind == 0 || cfg.kind == 1 || cfg.kind == 2 || cfg.kind == 8 || cfg.kind == 11;
            // Copy roughing cuts within the pass's own box: a profile that hardly rises, or that
            // a clipped insert flattens, leaves nothing to cut.
            const bool flatCopy = cfg.kind == 1 && (cfg.toolType != 4 || ymax - ymin < 4 * cfg.R + 1);
            if ((!roughing || cfg.passes != 0) && !flatCopy)
                ++empty;
            return;
        }

        // The finished part: shafts between the profile and the axis, closed by the face at the
        // free end and continued beyond the other end; bores above the profile, open at the end.
        std::vector<CVector> poly;
        const double big = 1e4;
        if (cfg.side == 0) {
            poly.push_back(CVector(first.x, 0, 0));
            for (const Prim& p : prims)
                for (const CVector& q : SamplePrim(p, p.arc ? 200 : 1))
                    poly.push_back(q);
            poly.push_back(CVector(last.x + big, last.y, 0));
            poly.push_back(CVector(last.x + big, 0, 0));
        } else {
            poly.push_back(CVector(first.x - big, big, 0));
            poly.push_back(CVector(first.x - big, first.y, 0));
            for (const Prim& p : prims)
                for (const CVector& q : SamplePrim(p, p.arc ? 200 : 1))
                    poly.push_back(q);
            poly.push_back(CVector(last.x, big, 0));
        }
        std::vector<Prim> boundary = prims;
        Prim face, cont;
        if (cfg.side == 0) {
            face.a = CVector(first.x, 0, 0);
            face.b = first;
            cont.a = last;
            cont.b = CVector(last.x + big, last.y, 0);
        } else {
            face.a = last;
            face.b = CVector(last.x, big, 0);
            cont.a = CVector(first.x - big, first.y, 0);
            cont.b = first;
        }
        boundary.push_back(face);
        boundary.push_back(cont);

        const double need = cfg.R + cfg.U - 0.0005;
        if (std::getenv("MIVO_TURN_DUMP") && label.find(std::getenv("MIVO_TURN_DUMP")) != std::string::npos) {
            for (const Prim& p : drawn)
                std::printf("%s (%.4f %.4f) (%.4f %.4f) r %.4f\n", p.arc ? "arc" : "seg", p.a.x, p.a.y, p.b.x, p.b.y, p.r);
            int m = 0;
            for (const TurnStep& s : steps) {
                if (s.kind >= 0)
                    std::printf("  rec %d %g\n", s.kind, s.value);
                else
                    std::printf("  %d %s (%.4f %.4f) -> (%.4f %.4f)\n", m++, s.kind == -1 ? "seg" : "arc", s.a.z, s.a.x, s.b.z, s.b.x);
            }
        }
        int index = 0;
        for (const TurnStep& s : moves) {
            for (const CVector& p : SampleMove(s)) {
                double d = 1e18;
                for (const Prim& b : boundary)
                    d = std::min(d, DistToPrim(p, b));
                ASSERT_FALSE(InPolygon(poly, p)) << label << " move " << index << " point " << p.x << " " << p.y;
                ASSERT_GE(d, need) << label << " move " << index << " (" << s.a.z << "," << s.a.x << ")->("
                                   << s.b.z << "," << s.b.x << ") point " << p.x << " " << p.y;
            }
            ++index;
        }
    }
};

void RunCases(TurnNeverIntoPart& t, const std::vector<int>& kinds, bool roughing);

TEST_F(TurnNeverIntoPart, FinishingCycles)
{
    RunCases(*this, {3, 4}, false);
}

TEST_F(TurnNeverIntoPart, RoughingCycles)
{
    // Facing (kind 8) cuts the face at the box's maximum X, which this part model continues
    // beyond its end: it is checked by its own test.
    RunCases(*this, {0, 1, 2, 11}, true);
}

void RunCases(TurnNeverIntoPart& t, const std::vector<int>& kinds, bool roughing)
{
    const char* seedText = std::getenv("MIVO_TURN_SEED");
    const char* casesText = std::getenv("MIVO_TURN_CASES");
    const std::uint32_t seed = seedText ? static_cast<std::uint32_t>(std::strtoul(seedText, nullptr, 10)) : 20261217u;
    const int cases = casesText ? std::atoi(casesText) : 300;
    std::mt19937 rng(seed);
    for (int c = 0; c < cases; ++c) {
        const int side = static_cast<int>(rng() % 2);
        const double y0 = side == 0 ? 1 + 30 * (rng() % 1000) / 1000.0 : 3 + 30 * (rng() % 1000) / 1000.0;
        const auto prims = RandomProfile(rng, y0);
        Config cfg;
        cfg.kind = kinds[rng() % kinds.size()];
        cfg.side = side;
        cfg.direction = static_cast<int>(rng() % 3);
        cfg.R = rng() % 2 ? 0.4 : 0.8;
        cfg.U = rng() % 2 ? 0.0 : 0.2;
        cfg.passes = 1 + static_cast<int>(rng() % 3);
        if (roughing) {
            // Contour counts 0 and 3, pass depths 0.5 to 3, chip breaking off, by length, by count.
            cfg.passes = rng() % 2 ? 0 : 3;
            cfg.depth = 0.5 + 2.5 * (rng() % 1000) / 1000.0;
            cfg.chipType = static_cast<int>(rng() % 3);
            cfg.direction = static_cast<int>(rng() % 2);
        }
        // Round or clipped finishing inserts.
        if (rng() % 2) {
            const double angles[3] = {35, 55, 80};
            cfg.toolType = 2;
            cfg.A = angles[rng() % 3];
            cfg.S = rng() % 2 ? 0.0 : 3.0;
            cfg.O = static_cast<double>(rng() % 3) * 5.0 - 5.0;
        }
        const bool backward = rng() % 2 != 0;
        std::ostringstream label;
        label << "seed " << seed << " case " << c << " kind " << cfg.kind << " side " << side << " dir "
              << cfg.direction << " R " << cfg.R << " U " << cfg.U << " N " << cfg.passes << " back " << backward << " tool "
              << cfg.toolType << " A " << cfg.A << " S " << cfg.S << " O " << cfg.O << " P " << cfg.depth << " chip "
              << cfg.chipType;
        t.Check(prims, cfg, backward, label.str());
        if (::testing::Test::HasFatalFailure())
            return;
    }
    EXPECT_LT(t.empty, cases / 20 + 1);
}

}  // namespace
