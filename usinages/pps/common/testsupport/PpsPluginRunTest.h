// The run tests of a post-processor plug-in that hands its file on: the recording telvo beside the
// test program (MIVO_TELVO_LOG names its log) and a recording xdg-open first in PATH stand for
// the programs the file is handed to; the program folder is the one above the plug-ins'
// (MIVO_PPS_FOLDER, defined by the test program). Line helpers and the operations the tests
// script.
#pragma once

#include "PpsProgram.h"

#include <cstdlib>
#include <string>
#include <vector>

class PpsPluginRunTest : public PpsRunTest {
protected:
    // prefix: the name of the test's temporary data folder.
    void SetUpPlugin(const char* prefix, const char* postprocessor)
    {
        SetUpRun(prefix, postprocessor);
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
    }
    void TearDown() override
    {
        // Programs started by a run finish before the folder goes.
        WaitForLog(telvoLog, 300);
        unsetenv("MIVO_TELVO_LOG");
        setenv("PATH", savedPath.c_str(), 1);
        PpsRunTest::TearDown();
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


    std::string telvoLog, openLog, savedPath;
};
