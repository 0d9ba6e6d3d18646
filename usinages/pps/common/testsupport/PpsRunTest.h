// The end-to-end tests of the post-processor plug-ins: a machining document of tools and
// operations with the records their paths carry, post-processed by the host's run through a real
// plug-in, in a data folder of its own; a recording editor stands for the program the NC file is
// handed to. The test program defines MIVO_PP_REC_PLUGIN (the host-run tests' recording plug-in,
// or "" without it) before it includes this header.
#pragma once

#include "PpDocTestUtil.h"

#include "geometry/Arc_type.h"
#include "geometry/Predicates.h"
#include "tools/Cycles_percages.h"
#include "tools/DrillPhase.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <fstream>
#include <sstream>

// An operation whose shape record carries what the real operation kinds fill: the coolant
// mask, the compensation byte, and for holes their count and, when 'cycleRecord' is set, the
// cycle's type, approach distance, stop-before and phase count.
class PpsTestOperation : public PpTestOperation {
public:
    using PpTestOperation::PpTestOperation;
    int GetTreeInfo(PP_Mivo_SHAPE_INFOS* r) override
    {
        PpTestOperation::GetTreeInfo(r);
        if (r->Kind == 3) {
            r->Drill.Coolant = static_cast<char>(coolant);
            r->Holes.Position_Count = holes ? holes->Positions.GetCount() : 0;
            r->Holes.Radial = holes && holes->IsRadial() ? 1 : 0;
            auto* cycle = cycleRecord ? dynamic_cast<CCycles_percages*>(GetCycle()) : nullptr;
            if (cycle) {
                r->Strategy = static_cast<signed char>(cycle->cycle_type);
                r->Drill.Approach_Distance = cycle->approach_distance.GetValue();
                r->Drill.Stop_Before = static_cast<char>(cycle->stop_before);
                r->Drill.Phase_Count = static_cast<int>(cycle->GetPhaseCount());
            }
        } else {
            r->Mill.Coolant = static_cast<char>(coolant);
            r->Mill.Corrector_On = corrector;
        }
        return 0;
    }
    int coolant = 1;
    int corrector = 2;  // the part path: the controller compensates
    bool cycleRecord = false;
};

// Per operation of a recorded run (numbered from 0 by its Pp_Begin_Shape): the index of its
// first subprogram start and of its last subprogram end.
struct RecSubSpans {
    std::map<int, size_t> firstSub, lastEnd;
};
inline RecSubSpans SubprogramSpans(const std::vector<RecPpCall>& calls)
{
    RecSubSpans s;
    int op = -1;
    for (size_t i = 0; i < calls.size(); ++i) {
        if (calls[i].name == "Pp_Begin_Shape")
            ++op;
        if (calls[i].name == "Pp_Begin_Sub" && !s.firstSub.count(op))
            s.firstSub[op] = i;
        if (calls[i].name == "Pp_End_Sub")
            s.lastEnd[op] = i;
    }
    return s;
}

// A recorded arc's centre, radius and sense (-1 clockwise) into a tool path move of a test.
template <class Move>
void SetArcOfCall(Move& m, const RecPpCall& c)
{
    m.type = Move::Arc;
    m.cx = c.centre[0];
    m.cy = c.centre[1];
    m.cz = c.centre[2];
    m.radius = std::fabs(c.radius);
    m.sense = c.radius < 0 ? -1 : 1;
}

class PpsRunTest : public PpDocTest {
protected:
    // prefix: the name of the test's temporary data folder.
    void SetUpRun(const char* prefix, const char* postprocessor)
    {
        PpDocTest::SetUp();
        std::string pattern = std::string("/tmp/") + prefix + "_XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        data = pattern;
        std::filesystem::create_directories(data + "/pp_config");
        std::filesystem::create_directories(data + "/NC_Programs");
        SetDataFolder(data);
        UiTestReset();
        editorLog = data + "/editor.log";
        editor = data + "/editor.sh";
        Recorder(editor, editorLog);
        doc.m_Meca.postprocessor = postprocessor;
        doc.m_Meca.tl_chge_X = 0;
        doc.m_Meca.tl_chge_Y = 0;
        doc.m_Meca.tl_chge_Z = 150;
        doc.m_Meca.start_Z = 100;
        doc.m_Meca.max_feed_rate = 5000;
        doc.m_Meca.max_spindle = 12000;
        doc.SetPathName((data + "/part1.usi").c_str(), FALSE);
    }
    void TearDown() override
    {
        PpDocTest::TearDown();
        // PPS_KEEP_DATA keeps the folder for a look at what the run wrote.
        if (getenv("PPS_KEEP_DATA"))
            return;
        // A program the run handed its file to (the recording telvo, the editor) may write into
        // the folder while it is being removed: the last step then finds it not empty. Removed
        // again until it is gone; a program that writes after that finds no folder.
        std::error_code ec;
        for (int i = 0; i < 250; ++i) {
            std::filesystem::remove_all(data, ec);
            if (!std::filesystem::exists(data, ec))
                break;
            usleep(20000);
        }
    }

    // A program that writes its arguments, one a line, into 'log' once it has them all.
    static void Recorder(const std::string& path, const std::string& log)
    {
        std::ofstream(path) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" << log << ".part'\nmv '"
                            << log << ".part' '" << log << "'\n";
        chmod(path.c_str(), 0755);
    }

    // A tool of the document's list with its pocket, speed and work feed.
    int AddCutter(int family, int type, double diameter, int pocket, double speed, const char* description)
    {
        const int index = AddTool(family, type, diameter, description);
        CTool* t = Tool_DocumentList().GetAt(Tool_DocumentList().FindIndex(index));
        t->poc_num.SetValue(pocket);
        t->cut_conditions.spindle.SetValue(speed);
        return index;
    }
    // The radius corrector (D) of a tool of the document's list.
    void SetCorrector(int tool, int corrector)
    {
        Tool_DocumentList().GetAt(Tool_DocumentList().FindIndex(tool))->cor_radius.SetValue(corrector);
    }
    static CArc_type* Arc(COneUsinage* op, CVector a, CVector b, int direction, CVector centre)
    {
        auto* arc = new CArc_type(a, b, static_cast<signed char>(direction), centre);
        op->path->AddTail(arc);
        return arc;
    }
    static CGoto_type* MoveKind(COneUsinage* op, int kind, double x, double y, double z, double feed = 0)
    {
        auto* g = new CGoto_type(static_cast<signed char>(kind), x, y, z, feed);
        op->path->AddTail(g);
        return g;
    }
    PpsTestOperation* AddPpsOp(int tool, int kind)
    {
        auto* op = new PpsTestOperation(kind, tool);
        op->cycleRecord = cycleRecords;
        doc.m_Usinages.AddTail(op);
        doc.m_SortedUsinages.AddTail(op);
        return op;
    }

    // The host's calls for the document, in a run of the recording plug-in that answers every
    // subprogram call with 2 (every repetition written in full).
    std::vector<RecPpCall> RecordedCalls()
    {
        const std::string saved = doc.m_Meca.postprocessor.GetString();
        doc.m_Meca.postprocessor = MIVO_PP_REC_PLUGIN;
        RecPp_Log()->Clear();
        Answer("Pp_Call_Sub", 2);
        Run();
        doc.m_Meca.postprocessor = saved.c_str();
        return RecPp_Log()->calls;
    }

    // Runs the post-processor with the save dialog answered by 'path' (accepted).
    void RunTo(const std::string& path)
    {
        UiTestPushFileDialogAnswer(path.c_str(), TRUE);
        Run();
    }
    static std::string Read(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // The lines of a text of CR LF lines.
    static std::vector<std::string> CrLfLines(const std::string& text)
    {
        std::vector<std::string> lines;
        size_t start = 0;
        while (start < text.size()) {
            size_t end = text.find("\r\n", start);
            if (end == std::string::npos)
                end = text.size();
            lines.push_back(text.substr(start, end - start));
            start = end + 2;
        }
        return lines;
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

    // An operation of the mill (kind 5): tool change, spindle, the cycle start (unless
    // millingCycleBegin is off), a rapid above (x, y), a plunge to z at feed 300, then the test's
    // elements at feed 500.
    PpsTestOperation* MillingOp(int tool, double x, double y, double z, int kind = 5)
    {
        PpsTestOperation* op = AddPpsOp(tool, kind);
        Tech(op, TECH_TOOL_CHANGE);
        Tech(op, TECH_SPINDLE_CW, 3000);
        if (millingCycleBegin)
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
    // Where a test's picture goes: the folder the environment variable names (docs/images)
    // when set, else the test's data folder.
    std::string Picture(const char* variable, const char* name) const
    {
        const char* env = getenv(variable);
        return (env && *env ? std::string(env) : data) + "/" + name;
    }
    static std::string ReplaceFirst(std::string text, const std::string& from, const std::string& to)
    {
        const size_t at = text.find(from);
        if (at != std::string::npos)
            text.replace(at, from.size(), to);
        return text;
    }
    // Lines of a file replaced (each must occur).
    static void ReplaceInFile(const std::string& path, const std::vector<std::pair<std::string, std::string>>& replacements)
    {
        std::string text = Read(path);
        for (const auto& r : replacements) {
            const size_t at = text.find(r.first);
            ASSERT_NE(at, std::string::npos) << r.first;
            text.replace(at, r.first.size(), r.second);
        }
        std::ofstream(path, std::ios::binary) << text;
    }

    // A recording program runs on its own: its log, once written (empty when it never is).
    static std::string WaitForLog(const std::string& log, int milliseconds = 5000)
    {
        for (int i = 0; i < milliseconds / 20 && !std::filesystem::exists(log); ++i)
            usleep(20000);
        return Read(log);
    }
    void WaitForEditor() const { WaitForLog(editorLog); }
    std::vector<std::string> TempFiles() const
    {
        std::vector<std::string> out;
        std::error_code ec;
        for (const auto& e : std::filesystem::directory_iterator(data + "/temp", ec))
            out.push_back(e.path().string());
        return out;
    }

    std::string data, editor, editorLog;
    bool cycleRecords = false;  // the operations added fill the cycle's fields of their record
    bool millingCycleBegin = true;  // MillingOp puts the cycle start record on the path
};
