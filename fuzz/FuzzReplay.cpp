// Replays saved inputs through the fuzz targets: every file of <root>/<target>/ for each
// root given (the seed corpus, the saved findings). Fails when a folder names no target or
// a target has no seed; a reader that crashes fails the run with it.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "FuzzTarget.h"

namespace fs = std::filesystem;

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <seed folder> [<findings folder>...]\n", argv[0]);
        return 2;
    }
    mivofuzz::SetUp();
    std::set<std::string> names;
    for (const mivofuzz::Target& t : mivofuzz::Targets())
        names.insert(t.name);
    int failures = 0;
    for (int a = 1; a < argc; ++a) {
        const fs::path root = argv[a];
        if (!fs::is_directory(root))
            continue;
        for (const fs::directory_entry& d : fs::directory_iterator(root))
            if (d.is_directory() && !names.count(d.path().filename().string())) {
                std::fprintf(stderr, "%s: no fuzz target of that name\n", d.path().c_str());
                ++failures;
            }
    }
    for (const mivofuzz::Target& t : mivofuzz::Targets()) {
        size_t replayed = 0, seeds = 0;
        for (int a = 1; a < argc; ++a) {
            const fs::path dir = fs::path(argv[a]) / t.name;
            if (!fs::is_directory(dir))
                continue;
            std::vector<fs::path> files;
            for (const fs::directory_entry& f : fs::directory_iterator(dir))
                if (f.is_regular_file())
                    files.push_back(f.path());
            std::sort(files.begin(), files.end());
            for (const fs::path& f : files) {
                std::ifstream in(f, std::ios::binary);
                const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
                                // Named first: a reader that crashes shows which input did it.
                std::printf("%s\n", f.c_str());
                std::fflush(stdout);
                t.entry(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
                ++replayed;
                if (a == 1)
                    ++seeds;
            }
        }
        std::printf("%-20s %zu inputs\n", t.name, replayed);
        if (seeds == 0) {
            std::fprintf(stderr, "%s: no seed in %s\n", t.name, argv[1]);
            ++failures;
        }
    }
    return failures ? 1 : 0;
}
