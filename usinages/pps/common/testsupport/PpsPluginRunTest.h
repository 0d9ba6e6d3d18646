// The run tests of a post-processor plug-in that hands its file on: the recording telvo beside the
// test program (MIVO_TELVO_LOG names its log) and a recording xdg-open first in PATH stand for
// the programs the file is handed to; the program folder is the one above the plug-ins'
// (MIVO_PPS_FOLDER, defined by the test program). Line helpers and the operations the tests
// script.
#pragma once

#include "PpsPluginChecks.h"
#include "PpsProgram.h"

#include "pp_host/PpRun.h"

#include <dlfcn.h>

#include <cstdlib>
#include <set>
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

    int Mill() { return AddCutter(TOOL_FAMILY_MILL, 0, 6, 1, 3000, "fraise D6"); }
    int Drill() { return AddCutter(0, 1, 5, 2, 2000, "foret D5"); }
    // One milling operation of the mill: a cut of 20 in X at Z -2.
    void BuildCut()
    {
        PpsTestOperation* op = MillingOp(Mill(), 0, 0, -2);
        Segment(op, CVector(0, 0, -2), CVector(20, 0, -2));
        Finish(op, 20, 0, -2);
    }
    // Two operations of two tools, the first with a subprogram called once: every run state
    // that a second run must find fresh.
    void BuildTwoTools()
    {
        const int mill = Mill();
        const int drill = Drill();
        PpsTestOperation* op = MillingOp(mill, 0, 0, -2);
        Tech(op, TECH_SUB_BEGIN, 1);
        Segment(op, CVector(0, 0, -2), CVector(20, 0, -2));
        Segment(op, CVector(20, 0, -2), CVector(0, 0, -2));
        Tech(op, TECH_SUB_END, 1);
        Tech(op, TECH_SUB_CALL, 1);
        Segment(op, CVector(0, 0, -2), CVector(20, 0, -2));
        Segment(op, CVector(20, 0, -2), CVector(0, 0, -2));
        Tech(op, TECH_SUB_END, 1);
        Finish(op, 0, 0, -2);
        PpsTestOperation* second = MillingOp(drill, 10, 10, -3);
        Segment(second, CVector(10, 10, -3), CVector(30, 10, -3));
        Finish(second, 30, 10, -3);
    }

    // The plug-in exports the host's 35 entry points and nothing else, Pp_Version answers 1,
    // and each pair of names is one function.
    static void ExpectEntryPoints(const char* plugin, const std::vector<std::pair<const char*, const char*>>& sameRoutine)
    {
        const std::set<std::string> exported = PpsExportedFunctions(plugin);
        const std::set<std::string> entries(Pp_Entry_Names, Pp_Entry_Names + PP_ENTRY_COUNT);
        EXPECT_EQ(exported.size(), 35u);
        EXPECT_EQ(exported, entries);
        void* lib = dlopen(plugin, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(lib, nullptr) << dlerror();
        auto version = reinterpret_cast<BYTE (*)()>(dlsym(lib, "Pp_Version"));
        ASSERT_NE(version, nullptr);
        EXPECT_EQ(version(), 1);
        for (const auto& pair : sameRoutine)
            EXPECT_EQ(dlsym(lib, pair.first), dlsym(lib, pair.second)) << pair.first << " " << pair.second;
        dlclose(lib);
        EXPECT_FALSE(IsLoaded(plugin));
    }

    // The data folder set below a file, where no temporary folder can be made; the file's path.
    std::string BlockTheTemporaryFolder()
    {
        const std::string blocked = data + "/afile";
        std::ofstream(blocked) << "a file where a folder would be";
        SetDataFolder(blocked + "/");
        return blocked;
    }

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

// A plug-in's run test whose configuration the test holds as the plug-in's settings record
// ('config') and writes into 'dpp' before each run (Config: the plug-in's configuration class
// over Settings, with SaveFile); the NC file is the one the plug-in proposes, 'ncName' in the
// NC folder.
template <class Config, class Settings>
class PpsConfigRunTest : public PpsPluginRunTest {
protected:
    void SetUpConfig(const char* prefix, const char* postprocessor, const char* dppName, const char* ncName)
    {
        SetUpPlugin(prefix, postprocessor);
        dpp = data + "/pp_config/" + dppName;
        ncPath = data + "/NC_Programs/" + ncName;
        options = " -m:3 ";
    }
    // The test's settings into the configuration file the options name.
    void WriteConfig()
    {
        Config c;
        static_cast<Settings&>(c) = config;
        ASSERT_TRUE(c.SaveFile(dpp.c_str()));
        doc.m_Meca.pp_options = (dpp + options).c_str();
    }
    std::string NcPath() const { return ncPath; }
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

    Settings config;
    std::string dpp, options, ncPath;
};
