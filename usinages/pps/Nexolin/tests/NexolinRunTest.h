// The plug-in's run tests: a machining document post-processed by the host's run through the
// real Nexolin.so with a configuration written by the test, in a data folder of their own.
#pragma once

#include "PpsPluginRunTest.h"

#include "NexolinConfig.h"

#include <cstdlib>
#include <string>
#include <vector>

class NexolinRunTest : public PpsConfigRunTest<CNexolinConfig, CNexolinSettings> {
protected:
    void SetUp() override { SetUpConfig("nexolin_run", "Nexolin.dll", "n.dpp", "part1.iso"); }
    // The lines after the program head (the document's name and the part name): from the first
    // numbered block on.
    static std::vector<std::string> Body(const std::vector<std::string>& lines)
    {
        for (size_t i = 0; i < lines.size(); ++i)
            if (lines[i].rfind("%N0", 0) == 0)
                return std::vector<std::string>(lines.begin() + static_cast<long>(i), lines.end());
        return lines;
    }
    // The lines without their block numbers ("%N0" and "N<digits>" cut).
    static std::vector<std::string> Unnumbered(const std::vector<std::string>& lines)
    {
        std::vector<std::string> out;
        for (const std::string& l : lines) {
            size_t at = 0;
            if (l.rfind("%N0", 0) == 0) {
                at = 3;
            } else if (l.size() > 1 && l[0] == 'N' && isdigit(static_cast<unsigned char>(l[1]))) {
                at = 1;
                while (at < l.size() && isdigit(static_cast<unsigned char>(l[at])))
                    ++at;
            }
            while (at < l.size() && l[at] == ' ')
                ++at;
            out.push_back(l.substr(at));
        }
        return out;
    }
};
