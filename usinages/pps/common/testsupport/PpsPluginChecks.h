// Checks of a plug-in library as built: the functions its dynamic symbol table exports, and
// every reference it leaves to the program that loads it found in that program.
#pragma once

#include <cstdio>
#include <set>
#include <sstream>
#include <string>
#include <vector>

// The symbols of a command's output, one per line (the version after '@' cut).
inline std::set<std::string> PpsSymbolsOf(const std::string& command)
{
    std::set<std::string> out;
    FILE* f = popen(command.c_str(), "r");
    char line[4096];
    while (f && fgets(line, sizeof line, f)) {
        std::string s = line;
        while (!s.empty() && (s.back() == '\n' || s.back() == '\r'))
            s.pop_back();
        const size_t at = s.find('@');
        out.insert(at == std::string::npos ? s : s.substr(0, at));
    }
    if (f)
        pclose(f);
    return out;
}

// The functions the library exports.
inline std::set<std::string> PpsExportedFunctions(const std::string& library)
{
    return PpsSymbolsOf("nm -D --defined-only '" + library + "' | awk '$2==\"T\"{print $3}'");
}

// The references of the library that neither the program nor a library either of them loads
// defines.
inline std::vector<std::string> PpsUnresolvedIn(const std::string& library, const std::string& program)
{
    const std::set<std::string> wanted =
        PpsSymbolsOf("nm -D --undefined-only '" + library + "' | awk '$1==\"U\"{print $2}'");
    std::set<std::string> found = PpsSymbolsOf("nm -D --defined-only '" + program + "' | awk '{print $3}'");
    for (const std::string& lib : PpsSymbolsOf("(ldd '" + program + "'; ldd '" + library + "') | awk '/=>/{print $3}'")) {
        const std::set<std::string> more = PpsSymbolsOf("nm -D --defined-only '" + lib + "' | awk '{print $3}'");
        found.insert(more.begin(), more.end());
    }
    std::vector<std::string> missing;
    for (const std::string& s : wanted)
        if (!found.count(s))
            missing.push_back(s);
    return missing;
}
