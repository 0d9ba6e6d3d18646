// The plug-in's tests: a machining document of tools and operations with the records their
// paths carry, post-processed by the host's run through the real Ostravel.so, in a data folder
// of their own; a recording editor stands for the program the NC file is handed to.
#pragma once

#ifndef MIVO_PP_REC_PLUGIN
#define MIVO_PP_REC_PLUGIN ""
#endif
#include "PpsRunTest.h"

using OstravelTestOperation = PpsTestOperation;

class OstravelRunTest : public PpsRunTest {
protected:
    void SetUp() override
    {
        SetUpRun("ostravel_run", "Ostravel.dll");
        // The milling operations of these tests carry no cycle start record.
        millingCycleBegin = false;
        MivoSettings().programFolder = MIVO_OSTRAVEL_PROGRAM_FOLDER;
        WriteConfig("");
        doc.m_Meca.pp_options = (dpp + " -m").c_str();
    }

    // The configuration fixture, with the recording editor and the settings a test changes
    // (lines "<Key ...>" replaced by the ones given).
    void WriteConfig(const std::string& extraDivers)
    {
        std::ifstream in(MIVO_OSTRAVEL_FIXTURES "/ostravel.dpp", std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        std::string text = s.str();
        const std::string mark = "@EDITOR@";
        text.replace(text.find(mark), mark.size(), editor);
        if (!extraDivers.empty())
            text.replace(text.find("</Divers>"), 0, extraDivers);
        dpp = data + "/pp_config/ostravel.dpp";
        std::ofstream(dpp, std::ios::binary) << text;
    }

    // The configuration fixture with texts of it replaced (each must occur).
    void Configure(const std::vector<std::pair<std::string, std::string>>& replacements)
    {
        WriteConfig("");
        ReplaceInFile(dpp, replacements);
    }
    // Runs into the proposed file and gives its lines (CR LF cut).
    std::vector<std::string> RunLines()
    {
        RunTo(NcPath());
        WaitForEditor();
        return CrLfLines(Read(NcPath()));
    }
    // The lines of the main program (after "FILE 11", up to the End_Prog text "RET").
    static std::vector<std::string> MainLines(const std::vector<std::string>& lines)
    {
        auto from = std::find(lines.begin(), lines.end(), "FILE 11");
        auto to = std::find(from, lines.end(), "RET");
        return from == lines.end() ? std::vector<std::string>() : std::vector<std::string>(from + 1, to);
    }
    // The lines of path section n, without its FILE line.
    static std::vector<std::string> SectionLines(const std::vector<std::string>& lines, int n)
    {
        auto from = std::find(lines.begin(), lines.end(), "FILE " + std::to_string(n));
        std::vector<std::string> out;
        for (auto it = from == lines.end() ? from : from + 1; it != lines.end(); ++it) {
            if (it->rfind("FILE ", 0) == 0 || *it == "END")
                break;
            out.push_back(*it);
        }
        return out;
    }
    static int Count(const std::vector<std::string>& lines, const std::string& prefix)
    {
        int n = 0;
        for (const std::string& l : lines)
            n += l.rfind(prefix, 0) == 0 ? 1 : 0;
        return n;
    }
    OstravelTestOperation* AddOstravelOp(int tool, int kind) { return AddPpsOp(tool, kind); }

    std::string NcPath() const { return data + "/NC_Programs/part1.ISO"; }
    std::string dpp;
};