// sketch_bench: the sketch solver beside libslvs on staircases of segments built the same way
// for both: the first solve, the repeated solve, Newton blocks and degrees of freedom.
//   build/bin/sketch_bench [repeats]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "../tests/SlvsPeer.h"
#include "base/msgbox.h"

namespace {

// n segments turning alternately horizontal and vertical, each with its length, the first
// starting at the origin, and a point held at the middle of the first: 3n + 1 constraints.
// With split joints each joint is a horizontal and a vertical between the two ends instead of
// a coincidence (the same equations in twice the constraints).
peer::Def Staircase(int n, bool splitJoints)
{
    peer::Def d;
    double x = 0, y = 0;
    std::vector<int> s;
    for (int i = 0; i < n; ++i) {
        const double len = 10000 + 1000 * (i % 7);
        const double nx = i % 2 ? x : x + len, ny = i % 2 ? y + len : y;
        s.push_back(d.Segment(x + 37 * (i % 3), y - 23 * (i % 5), nx + 11, ny - 29));
        x = nx;
        y = ny;
        if (i % 2)
            d.Vertical(s.back());
        else
            d.Horizontal(s.back());
        d.Length(s.back(), len);
    }
    for (int i = 0; i + 1 < n; ++i) {
        if (splitJoints) {
            d.Add(CONSTRAINT_HORIZONTAL, {s[i], 1}, {s[i + 1], 0});
            d.Add(CONSTRAINT_VERTICAL, {s[i], 1}, {s[i + 1], 0});
        } else {
            d.Coincident({s[i], 1}, {s[i + 1], 0});
        }
    }
    if (splitJoints) {
        d.Add(CONSTRAINT_HORIZONTAL, {s[0], 0}, peer::kOrigin);
        d.Add(CONSTRAINT_VERTICAL, {s[0], 0}, peer::kOrigin);
    } else {
        d.Coincident({s[0], 0}, peer::kOrigin);
        d.ents.push_back({ENTITY_POINT, {{4000, 300}, {0, 0}, {0, 0}}, 0});
        d.Add(CONSTRAINT_AT_MIDPOINT, {static_cast<int>(d.ents.size()) - 1, 0}, peer::kNone, s[0]);
    }
    return d;
}

std::vector<std::string> g_Boxes;

// The model's texts are Windows-1252; the table is UTF-8.
std::string Utf8(const std::string& s)
{
    std::string out;
    for (unsigned char c : s) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

void Row(const char* name, const peer::Def& d, int repeats)
{
    // Ours: a fresh model for each first solve, the repeated solve on the last of them.
    std::vector<double> first, again;
    peer::Outcome o;
    bool refused = false;
    std::string message;
    double buildMs = 0;
    int rememberedHits = 0;
    for (int r = 0; r < repeats; ++r) {
        g_Boxes.clear();
        const double t0 = peer::Now();
        peer::Ours ours(d);
        buildMs = peer::Now() - t0;
        if (ours.refused) {
            refused = true;
            message = g_Boxes.empty() ? "" : g_Boxes.front();
            break;
        }
        o = ours.Solve(d);
        first.push_back(o.ms);
        solveCounters = SolveCounters{};
        const double t1 = peer::Now();
        SketchSolve();
        again.push_back(peer::Now() - t1);
        rememberedHits = solveCounters.rememberedHits;
        if (solveCounters.searchCalls)
            std::printf("  (the repeated solve searched %d times)\n", solveCounters.searchCalls);
    }
    std::vector<double> sf, sa;
    peer::Outcome so;
    for (int r = 0; r < repeats; ++r) {
        peer::Slvs slvs(d);
        so = slvs.Solve(d);
        sf.push_back(so.ms);
        peer::Def solved = d;
        solved.ents = so.ents;
        peer::Slvs again2(solved);
        sa.push_back(again2.Solve(solved).ms);
    }
    auto median = [](std::vector<double> v) {
        if (v.empty())
            return 0.0;
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    std::printf("| %s | %zu | ", name, d.cons.size());
    if (refused)
        std::printf("refused after %.2f ms: \"%s\" | - | - | - | ", buildMs, Utf8(message).c_str());
    else
        std::printf("%.2f ms, \"%s\" | %.2f ms (%d blocks from the remembered partition) | %d | %d | ", median(first),
                    Utf8(o.status).c_str(), median(again), rememberedHits, o.newtonCalls, o.dof);
    std::printf("%.2f ms, %s | %.2f ms | %d |\n", median(sf), so.status.c_str(), median(sa), so.dof);
}

}  // namespace

int main(int argc, char** argv)
{
    const int repeats = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    SetMessageBoxHandler([](const MessageBoxRequest& r) {
        g_Boxes.emplace_back(static_cast<const char*>(r.text));
        return IDOK;
    });
    std::printf("| sketch | constraints | ours: first solve | ours: repeated | Newton blocks | dof | "
                "libslvs: first solve | libslvs: repeated | dof |\n|---|---|---|---|---|---|---|---|---|\n");
    Row("staircase of 3", Staircase(3, false), repeats);
    Row("staircase of 33", Staircase(33, false), repeats);
    Row("staircase of 333", Staircase(333, false), repeats);
    Row("staircase of 127, split joints", Staircase(127, true), repeats);
    return 0;
}
