// The plug-in's run tests: a machining document post-processed by the host's run through the
// real Nexolin.so with a configuration written by the test, in a data folder of their own. The
// recording telvo beside the test program and a recording xdg-open first in PATH stand for the
// programs the NC file is handed to.
#pragma once

#include "PpsProgram.h"

#include "NexolinConfig.h"

#include <cstdlib>
#include <string>
#include <vector>

class NexolinRunTest : public PpsRunTest {
protected:
    void SetUp() override
    {
        SetUpRun("nexolin_run", "Nexolin.dll");
        cycleRecords = true;
        MivoSettings().programFolder = MIVO_PPS_FOLDER "/..";
        telvoLog = data + "/telvo.log";
        openLog = data + "/open.log";
        setenv("MIVO_TELVO_LOG", telvoLog.c_str(), 1);
        std::filesystem::create_directories(data + "/bin");
        Recorder(data + "/bin/xdg-open", openLog);
        const char* path = getenv("PATH");
        savedPath = path ? path : "";
        setenv("PATH", (data + "/bin:" + savedPath).c_str(), 1);
        dpp = data + "/pp_config/n.dpp";
        options = " -m:3 ";
    }
    void TearDown() override
    {
        // Programs started by a run finish before the folder goes.
        WaitForLog(telvoLog, 300);
        unsetenv("MIVO_TELVO_LOG");
        setenv("PATH", savedPath.c_str(), 1);
        PpsRunTest::TearDown();
    }

    // The test's settings into the configuration file the options name.
    void WriteConfig()
    {
        CNexolinConfig c;
        static_cast<CNexolinSettings&>(c) = config;
        ASSERT_TRUE(c.SaveFile(dpp.c_str()));
        doc.m_Meca.pp_options = (dpp + options).c_str();
    }
    std::string NcPath() const { return data + "/NC_Programs/part1.iso"; }

    // Runs with the configuration into the proposed file; its lines (CR LF cut), empty when the
    // run wrote none.
    std::vector<std::string> RunLines()
    {
        WriteConfig();
        std::error_code ec;
        std::filesystem::remove(NcPath(), ec);
        std::filesystem::remove(telvoLog, ec);
        RunTo(NcPath());
        return CrLfLines(Read(NcPath()));
    }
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
    static bool Has(const std::vector<std::string>& lines, const std::string& text)
    {
        for (const std::string& l : lines)
            if (l == text)
                return true;
        return false;
    }
    static int IndexOf(const std::vector<std::string>& lines, const std::string& text, size_t from = 0)
    {
        for (size_t i = from; i < lines.size(); ++i)
            if (lines[i] == text)
                return static_cast<int>(i);
        return -1;
    }
    // Lines holding the text.
    static int CountContaining(const std::vector<std::string>& lines, const std::string& text)
    {
        int n = 0;
        for (const std::string& l : lines)
            n += l.find(text) != std::string::npos ? 1 : 0;
        return n;
    }

    // An operation of the mill (kind 5): tool change, spindle, a rapid above (x, y), a plunge
    // to z at feed 300, then the test's elements at feed 500.
    PpsTestOperation* MillingOp(int tool, double x, double y, double z, int kind = 5)
    {
        PpsTestOperation* op = AddPpsOp(tool, kind);
        Tech(op, TECH_TOOL_CHANGE);
        Tech(op, TECH_SPINDLE_CW, 3000);
        Tech(op, TECH_CYCLE_BEGIN);
        Tech(op, TECH_FEED, 0);
        MoveKind(op, 3, x, y, 5);
        Tech(op, TECH_FEED, 300);
        Segment(op, CVector(x, y, 5), CVector(x, y, z));
        Tech(op, TECH_FEED, 500);
        return op;
    }
    // The end of a milling operation: rise at (x, y) and retract.
    void Finish(COneUsinage* op, double x, double y, double z)
    {
        Tech(op, TECH_FEED, 300);
        Segment(op, CVector(x, y, z), CVector(x, y, 5));
        Tech(op, TECH_FEED, 0);
        MoveKind(op, 6, x, y, 50);
    }
    // The radius corrector (D) of a tool of the document's list.
    void SetCorrector(int tool, int corrector)
    {
        Tool_DocumentList().GetAt(Tool_DocumentList().FindIndex(tool))->cor_radius.SetValue(corrector);
    }
    int Mill() { return AddCutter(TOOL_FAMILY_MILL, 0, 6, 1, 3000, "fraise D6"); }
    int Drill() { return AddCutter(0, 1, 5, 2, 2000, "foret D5"); }

    // The messages shown, the run's own and the framework's.
    std::vector<std::string> Messages() const
    {
        std::vector<std::string> out = boxes;
        for (const CString& t : UiTestMessageBoxTexts())
            out.push_back(t.GetString());
        return out;
    }

    CNexolinSettings config;
    std::string dpp, options;
    std::string telvoLog, openLog, savedPath;
};
