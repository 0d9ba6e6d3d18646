// The plug-in's tests: a machining document of tools and operations with the records their
// paths carry, post-processed by the host's run through the real Ostravel.so, in a data folder
// of their own; a recording editor stands for the program the NC file is handed to.
#pragma once

#define MIVO_PP_REC_PLUGIN ""
#include "PpDocTestUtil.h"

#include "geometry/Arc_type.h"
#include "geometry/Predicates.h"
#include "tools/Cycles_percages.h"
#include "tools/DrillPhase.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

// An operation whose shape record carries the coolant mask, the compensation byte and the
// number of holes, as the real operation kinds fill them.
class OstravelTestOperation : public PpTestOperation {
public:
    using PpTestOperation::PpTestOperation;
    int GetTreeInfo(PP_Mivo_SHAPE_INFOS* r) override
    {
        PpTestOperation::GetTreeInfo(r);
        if (r->Kind == 3) {
            r->Drill.Coolant = static_cast<char>(coolant);
            r->Holes.Position_Count = holes ? holes->Positions.GetCount() : 0;
        } else {
            r->Mill.Coolant = static_cast<char>(coolant);
            r->Mill.Corrector_On = corrector;
        }
        return 0;
    }
    int coolant = 1;
    int corrector = 1;
};

class OstravelRunTest : public PpDocTest {
protected:
    void SetUp() override
    {
        PpDocTest::SetUp();
        char pattern[] = "/tmp/ostravel_run_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        data = pattern;
        std::filesystem::create_directories(data + "/pp_config");
        std::filesystem::create_directories(data + "/NC_Programs");
        SetDataFolder(data);
        MivoSettings().programFolder = MIVO_OSTRAVEL_PROGRAM_FOLDER;
        UiTestReset();
        editorLog = data + "/editor.log";
        editor = data + "/editor.sh";
        std::ofstream(editor) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" << editorLog
                              << "'\n";
        chmod(editor.c_str(), 0755);
        WriteConfig("");
        doc.m_Meca.postprocessor = "Ostravel.dll";
        doc.m_Meca.pp_options = (dpp + " -m").c_str();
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
        std::error_code ec;
        std::filesystem::remove_all(data, ec);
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
        std::string text = Read(dpp);
        for (const auto& r : replacements) {
            const size_t at = text.find(r.first);
            ASSERT_NE(at, std::string::npos) << r.first;
            text.replace(at, r.first.size(), r.second);
        }
        std::ofstream(dpp, std::ios::binary) << text;
    }
    // Runs into the proposed file and gives its lines (CR LF cut).
    std::vector<std::string> RunLines()
    {
        RunTo(NcPath());
        WaitForEditor();
        std::vector<std::string> lines;
        const std::string text = Read(NcPath());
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
    // An operation of the mill: tool change, spindle, a rapid above (x, y), a plunge to z at
    // feed 300, then the test's elements at feed 500.
    OstravelTestOperation* MillingOp(int tool, double x, double y, double z)
    {
        OstravelTestOperation* op = AddOstravelOp(tool, 5);
        Tech(op, TECH_TOOL_CHANGE);
        Tech(op, TECH_SPINDLE_CW, 3000);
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

    // A tool of the document's list with its pocket, speed and work feed.
    int AddCutter(int family, int type, double diameter, int pocket, double speed, const char* description)
    {
        const int index = AddTool(family, type, diameter, description);
        CTool* t = Tool_DocumentList().GetAt(Tool_DocumentList().FindIndex(index));
        t->poc_num.SetValue(pocket);
        t->cut_conditions.spindle.SetValue(speed);
        return index;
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

    OstravelTestOperation* AddOstravelOp(int tool, int kind)
    {
        auto* op = new OstravelTestOperation(kind, tool);
        doc.m_Usinages.AddTail(op);
        doc.m_SortedUsinages.AddTail(op);
        return op;
    }

    // Runs the post-processor with the save dialog answered by 'path' (accepted).
    void RunTo(const std::string& path)
    {
        UiTestPushFileDialogAnswer(path.c_str(), TRUE);
        Run();
    }
    std::string NcPath() const { return data + "/NC_Programs/part1.ISO"; }
    static std::string Read(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // The recording editor runs on its own: its log, once written.
    void WaitForEditor() const
    {
        for (int i = 0; i < 250 && !std::filesystem::exists(editorLog); ++i)
            usleep(20000);
        usleep(50000);
    }
    std::vector<std::string> TempFiles() const
    {
        std::vector<std::string> out;
        std::error_code ec;
        for (const auto& e : std::filesystem::directory_iterator(data + "/temp", ec))
            out.push_back(e.path().string());
        return out;
    }

    std::string data, dpp, editor, editorLog;
};
