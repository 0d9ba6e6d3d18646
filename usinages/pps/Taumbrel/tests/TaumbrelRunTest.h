// The plug-in's run tests: a machining document post-processed by the host's run through the
// real Taumbrel.so with a configuration written by the test, in a data folder of their own.
#pragma once

#include "PpsPluginRunTest.h"

#include "TaumbrelConfig.h"

#include <string>
#include <vector>

class TaumbrelRunTest : public PpsPluginRunTest {
protected:
    void SetUp() override
    {
        SetUpPlugin("taumbrel_run", "Taumbrel.dll");
        // A machine that names no extension: the plug-in's own.
        doc.m_Files.ext_file = "";
        dpp = data + "/pp_config/t.dpp";
        options = " -m:3 ";
    }
    void WriteConfig()
    {
        CTaumbrelConfig c;
        static_cast<CTaumbrelSettings&>(c) = config;
        ASSERT_TRUE(c.SaveFile(dpp.c_str()));
        doc.m_Meca.pp_options = (dpp + options).c_str();
    }
    std::string NcPath() const { return data + "/NC_Programs/part1.HNC"; }
    std::vector<std::string> RunLines()
    {
        WriteConfig();
        std::error_code ec;
        std::filesystem::remove(NcPath(), ec);
        std::filesystem::remove(telvoLog, ec);
        RunTo(NcPath());
        return CrLfLines(Read(NcPath()));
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
    CTaumbrelSettings config;
    std::string dpp, options;
};
