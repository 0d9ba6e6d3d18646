// The plug-in's run tests: a machining document post-processed by the host's run through the
// real Taumbrel.so with a configuration written by the test, in a data folder of their own.
#pragma once

#include "PpsPluginRunTest.h"

#include "TaumbrelConfig.h"

#include <string>
#include <vector>

class TaumbrelRunTest : public PpsConfigRunTest<CTaumbrelConfig, CTaumbrelSettings> {
protected:
    void SetUp() override
    {
        SetUpConfig("taumbrel_run", "Taumbrel.dll", "t.dpp", "part1.HNC");
        // A machine that names no extension: the plug-in's own.
        doc.m_Files.ext_file = "";
    }
    // The lines without their block numbers.
    static std::vector<std::string> Unnumbered(const std::vector<std::string>& lines)
    {
        std::vector<std::string> out;
        for (const std::string& l : lines) {
            size_t at = 0;
            while (at < l.size() && isdigit(static_cast<unsigned char>(l[at])))
                ++at;
            if (at > 0 && at < l.size() && l[at] == ' ')
                ++at;
            else
                at = 0;
            out.push_back(l.substr(at));
        }
        return out;
    }
};
