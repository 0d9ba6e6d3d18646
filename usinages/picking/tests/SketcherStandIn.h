// A test program in the sketcher's place ("quillo" in the program folder): it logs the
// argument vector it is started with, keeps a copy of the sketch it is given and hands over the
// reply that the test prepared (reply.usi, reply.qilo) as the exchange files, as a sketch would.
#pragma once

#include <filesystem>
#include <initializer_list>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "../../document/tests/DocFixture.h"

namespace sketchstandin {

using docfix::ReadBytes;
using docfix::WriteBytes;

struct Seg3 {
    double xs, ys, zs, xe, ye, ze;
};

// The element records of a reply as the sketcher writes them (CR LF, no end marker), or in
// the closed form of older files (LF, then ENDOFFILE).
inline std::string Records(std::initializer_list<Seg3> segs, bool closed = false)
{
    std::ostringstream s;
    s.precision(17);
    const char* end = closed ? "\n" : "\r\n";
    for (const Seg3& g : segs)
        s << "SEG DEFINITION ID=\"0\"" << end << "SEG XS=" << g.xs << " YS=" << g.ys << " ZS=" << g.zs << " XE=" << g.xe
          << " YE=" << g.ye << " ZE=" << g.ze << end;
    if (closed)
        s << "ENDOFFILE\n";
    return s.str();
}

class SketcherStandIn {
public:
    // The program written into the program folder; the exchange folder is the data folder's
    // "temp".
    void Install(const std::string& programFolder, const std::string& dataFolder)
    {
        folder = programFolder;
        temp = dataFolder + "/temp";
        std::filesystem::create_directories(temp);
        const std::string program = folder + "/quillo";
        WriteBytes(program, "#!/bin/sh\n"
                          "printf '%s\\n' \"$@\" >> '" + folder + "/args.txt'\n"
                          "if [ -f \"$1\" ]; then cp \"$1\" '" + folder + "/given.qilo'; fi\n"
                          "t='" + temp + "'\n"
                          "if [ -f \"$t/reply.usi\" ]; then mv \"$t/reply.usi\" \"$t/exchange.usi\"; fi\n"
                          "if [ -f \"$t/reply.qilo\" ]; then mv \"$t/reply.qilo\" \"$t/exchange.qilo\"; fi\n"
                          "exit 0\n");
        chmod(program.c_str(), 0755);
    }
    // The geometry file of the next run.
    void Reply(std::initializer_list<Seg3> segs, bool closed = false) const
    {
        WriteBytes(temp + "/reply.usi", Records(segs, closed));
    }
    // The sketch file of the next run.
    void ReplySketch(const std::string& bytes) const { WriteBytes(temp + "/reply.qilo", bytes); }
    // The arguments of every run so far, one a line.
    std::vector<std::string> Args() const
    {
        std::vector<std::string> out;
        std::istringstream s(ReadBytes(folder + "/args.txt"));
        for (std::string line; std::getline(s, line);)
            out.push_back(line);
        return out;
    }
    // The sketch that the last run given one was handed.
    std::string Given() const { return ReadBytes(folder + "/given.qilo"); }
    bool Exists(const char* exchangeFile) const { return std::filesystem::exists(temp + "/" + exchangeFile); }

    std::string folder;
    std::string temp;
};

} // namespace sketchstandin
