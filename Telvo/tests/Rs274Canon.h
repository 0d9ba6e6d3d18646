// LinuxCNC's rs274 (tests only) on a program: its canonical commands, read back to compare
// programs before and after a text command.
#pragma once

#include "base/CString.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

namespace telvotest {

// rs274 -g on a program: the canonical commands, the N column apart.
struct Canon {
    std::vector<std::string> commands;   // without the sequence number and the N column
    std::vector<std::string> blocks;     // the N column
    int exitCode = -1;
};

inline Canon Rs274(const std::string& folder, const std::string& program, const std::string& toolTable = "")
{
    const std::string path = folder + "/p.ngc";
    std::ofstream(path, std::ios::binary | std::ios::trunc) << program;
    // (the folder is the test's own scratch folder; rs274 maps its tool table under $HOME)
    std::string cmd = "cd '" + folder + "' && HOME='" + folder + "' /usr/bin/rs274 -g";
    if (!toolTable.empty()) {
        std::ofstream(folder + "/tools.tbl", std::ios::binary | std::ios::trunc) << toolTable;
        cmd += " -t tools.tbl";
    }
    cmd += " p.ngc </dev/null 2>/dev/null";
    Canon c;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p)
        return c;
    char line[4096];
    // (a number of six digits runs into the command: "N001920STOP_SPINDLE_TURNING(0)")
    const std::regex row(R"(^\s*\d+ (N(?:\.\.\.\.\.|\d+))\s*(.*)$)");
    while (fgets(line, sizeof line, p)) {
        std::string l = line;
        while (!l.empty() && (l.back() == '\n' || l.back() == '\r'))
            l.pop_back();
        std::smatch m;
        if (std::regex_match(l, m, row)) {
            c.blocks.push_back(m[1]);
            c.commands.push_back(m[2]);
        }
    }
    c.exitCode = pclose(p);
    return c;
}

inline std::string Crlf(const std::string& lf)
{
    std::string out;
    for (char ch : lf) {
        if (ch == '\n')
            out += '\r';
        out += ch;
    }
    return out;
}

inline std::string Lf(const CString& crlf)
{
    std::string out;
    for (int i = 0; i < crlf.GetLength(); ++i)
        if (crlf[i] != '\r')
            out += crlf[i];
    return out;
}

// LinuxCNC's shipped samples that rs274 plays on its own (cds and plasmatest carry N words;
// tort has a hundred feeds); those installed.
inline std::vector<std::pair<std::string, std::string>> SamplePrograms()
{
    std::vector<std::pair<std::string, std::string>> out;
    const std::string ex = "/usr/share/doc/linuxcnc/examples/nc_files/";
    for (const std::string f : {std::string("/usr/share/axis/images/axis.ngc"), ex + "cds.ngc", ex + "plasmatest.ngc",
                                ex + "tort.ngc", ex + "arcspiral.ngc"}) {
        std::ifstream in(f, std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (!text.empty())
            out.emplace_back(f, text);
    }
    return out;
}

} // namespace telvotest
