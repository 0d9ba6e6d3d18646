// Block renumbering with jump management on generated programs of growing length: every
// fourth block a GOTO to a random block's number, the blocks numbered in a shuffled order.
// Beside each run, in the same process, a reference loop over the same text (each line split
// off, its first word cut and a number put in front, the jumps left alone): linear work of
// the same kind, so the ratio of the two tells growth from the machine's speed of the moment.
//   telvo_renumber_bench [blocks...]   (default 10000 100000 1000000)
#include "Telvo/Renumber.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

std::string Program(int blocks)
{
    std::mt19937 rng(133);
    std::vector<int> numbers(static_cast<size_t>(blocks));
    for (int i = 0; i < blocks; ++i)
        numbers[static_cast<size_t>(i)] = 5 * (i + 1);
    std::shuffle(numbers.begin(), numbers.end(), rng);
    std::string text;
    for (int i = 0; i < blocks; ++i) {
        text += "N" + std::to_string(numbers[static_cast<size_t>(i)]);
        if (i % 4 == 3)
            text += " GOTO " + std::to_string(5 * (1 + static_cast<int>(rng() % static_cast<unsigned>(blocks))));
        else
            text += " G1 X" + std::to_string(i % 997) + " Y" + std::to_string(i % 13);
        text += "\r\n";
    }
    return text;
}

// The reference loop: one pass that rebuilds every line with a new number.
size_t Reference(const std::string& text)
{
    std::string out;
    int number = 1;
    for (size_t from = 0; from < text.size();) {
        size_t end = text.find("\r\n", from);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(from, end - from);
        const size_t blank = line.find(' ');
        out += "N" + std::to_string(number) + (blank == std::string::npos ? "" : line.substr(blank)) + "\r\n";
        number += 10;
        from = end + 2;
    }
    return out.size();
}

template <class F>
double Best(F&& f, int rounds)
{
    double best = 1e30;
    for (int r = 0; r < rounds; ++r) {
        const auto t = Clock::now();
        f();
        best = std::min(best, std::chrono::duration<double>(Clock::now() - t).count());
    }
    return best;
}

}  // namespace

int main(int argc, char** argv)
{
    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i)
        sizes.push_back(std::stoi(argv[i]));
    if (sizes.empty())
        sizes = {10000, 100000, 1000000};
    RenumberSettings s;
    s.jumpManagement = 1;
    std::printf("| blocks | renumbering s | reference loop s | ratio | renumbering per block us | growth from the first size | linear growth |\n");
    std::printf("|---:|---:|---:|---:|---:|---:|---:|\n");
    double first = 0;
    int firstBlocks = 0;
    size_t sink = 0;
    for (int blocks : sizes) {
        const std::string text = Program(blocks);
        const CString in(text.c_str(), static_cast<int>(text.size()));
        const int rounds = blocks <= 100000 ? 5 : 3;
        const double t = Best([&] { sink += static_cast<size_t>(Renumber_Text(in, s).GetLength()); }, rounds);
        const double ref = Best([&] { sink += Reference(text); }, rounds);
        if (!firstBlocks) {
            first = t;
            firstBlocks = blocks;
        }
        std::printf("| %d | %.4f | %.4f | %.2f | %.3f | %.1f | %.1f |\n", blocks, t, ref, t / ref, 1e6 * t / blocks,
                    t / first, static_cast<double>(blocks) / firstBlocks);
    }
    std::fprintf(stderr, "(%zu bytes written)\n", sink);
    return 0;
}
