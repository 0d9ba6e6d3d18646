// The real program started as a post-processor starts it: "<file> -m:3" in a data folder of
// its own, its state read from the file it writes for the tests.
#include "fleetbank/tests/FleetbankTestUtil.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

std::map<std::string, std::vector<std::string>> ReadState(const std::string& path)
{
    std::map<std::string, std::vector<std::string>> out;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        const size_t eq = line.find('=');
        if (eq != std::string::npos)
            out[line.substr(0, eq)].push_back(line.substr(eq + 1));
    }
    return out;
}

struct Started {
    pid_t pid = -1;
    ~Started()
    {
        if (pid > 0) {
            kill(pid, SIGKILL);
            int status = 0;
            waitpid(pid, &status, 0);
        }
    }
};

// Three machines written by the database's own writer.
void WriteDatabase(const std::string& path)
{
    CFleetbank db;
    db.SetDataBaseName(path.c_str());
    const char* names[] = {"Centre", "Tour", "Fraiseuse"};
    for (int i = 0; i < 3; ++i) {
        COneMachine& m = FleetbankTestPeer::Add(db);
        m.m_strName = names[i];
        m.m_strDescription.Format("Machine %d", i + 1);
        m.m_pPort->m_nPort = i + 1;
    }
    ASSERT_EQ(FleetbankTestPeer::Write(db), 1);
}

TEST(TelvoProgram, OpensTheHandedOnFileWithTheMachineOfTheToken)
{
    fbtest::TempDir dir;
    const std::string root = dir.path();
    const std::string data = root + "/data";
    std::filesystem::create_directories(data + "/conf");
    std::filesystem::create_directories(root + "/cfg/mivo/registry");
    std::filesystem::create_directories(root + "/share");
    WriteDatabase(data + "/conf/machines.mch");
    {
        std::ofstream reg(root + "/cfg/mivo/registry/software.kaldo.reg");
        reg << "[Software\\KALDO]\nDirData=sz:" << data << "\n";
    }
    const std::string part = root + "/part.iso";
    {
        std::ofstream f(part, std::ios::binary);
        f << "%\r\nN10 G0 X1\r\nN20 T3 M6\r\nN30 F200\r\nM30\r\n";
    }
    const std::string state = root + "/state";
    Started program;
    program.pid = fork();
    ASSERT_GE(program.pid, 0);
    if (program.pid == 0) {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        setenv("XDG_CONFIG_HOME", (root + "/cfg").c_str(), 1);
        setenv("XDG_DATA_HOME", (root + "/share").c_str(), 1);
        setenv("HOME", root.c_str(), 1);
        setenv("TELVO_STATE_FILE", state.c_str(), 1);
        if (chdir(root.c_str()) != 0)
            _exit(126);
        execl(TELVO_PROGRAM, TELVO_PROGRAM, part.c_str(), "-m:3", static_cast<char*>(nullptr));
        _exit(127);
    }
    std::map<std::string, std::vector<std::string>> s;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < until) {
        s = ReadState(state);
        if (!s["document"].empty())
            break;
        int status = 0;
        ASSERT_EQ(waitpid(program.pid, &status, WNOHANG), 0) << "the program ended early";
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ASSERT_EQ(s["document"].size(), 1u) << "no document open";
    EXPECT_EQ(s["document"][0], part);
    EXPECT_EQ(s["active_document"], std::vector<std::string>{part});
    EXPECT_EQ(s["active_machine"], std::vector<std::string>{"3"});
    EXPECT_EQ(s["machine_number"], std::vector<std::string>{"3"});
    EXPECT_EQ(s["machine_name"], std::vector<std::string>{"Fraiseuse"});
    EXPECT_EQ(s["combo_row"], std::vector<std::string>{"2"});
    EXPECT_EQ(s["active_length"], std::vector<std::string>{"40"});
    EXPECT_EQ(s["line_pane"], std::vector<std::string>{"Ln 1"});
}

} // namespace
