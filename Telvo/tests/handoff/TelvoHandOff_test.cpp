// The shop document post-processed through the real Nexolin plug-in, its NC file handed to the
// real telvo (beside this test program, in place of the recording stand-in of the
// post-processor tests): the file opens in an editor window with the machine of the token.
#include "NexolinEndToEnd.h"
#include "PpsShopDocument.h"

#include "fleetbank/tests/FleetbankTestUtil.h"

#include <chrono>
#include <csignal>
#include <fstream>
#include <map>
#include <sys/stat.h>
#include <thread>

// The log of the recording plug-in, which the host's test support reads.
extern "C" RecPpLog* RecPp_Log()
{
    static RecPpLog log;
    return &log;
}

namespace {

std::map<std::string, std::string> ReadState(const std::string& path)
{
    std::map<std::string, std::string> out;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        const size_t eq = line.find('=');
        if (eq != std::string::npos)
            out[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return out;
}

// Sets a variable for the test's time.
struct Env {
    Env(const char* name, const std::string& value) : name(name)
    {
        const char* old = getenv(name);
        had = old != nullptr;
        if (had)
            saved = old;
        setenv(name, value.c_str(), 1);
    }
    ~Env()
    {
        if (had)
            setenv(name, saved.c_str(), 1);
        else
            unsetenv(name);
    }
    const char* name;
    bool had = false;
    std::string saved;
};

class TelvoHandOff : public NexolinEndToEndTest {};

TEST_F(TelvoHandOff, TheShopProgramOpensInTelvoWithTheMachineOfTheToken)
{
    // Telvo's data folder, named by the settings store, with three machines.
    const std::string telvo = data + "/telvo";
    std::filesystem::create_directories(telvo + "/conf");
    std::filesystem::create_directories(telvo + "/cfg/mivo/registry");
    std::filesystem::create_directories(telvo + "/run");
    chmod((telvo + "/run").c_str(), 0700);
    {
        CFleetbank db;
        db.SetDataBaseName((telvo + "/conf/machines.mch").c_str());
        const char* names[] = {"Centre", "Tour", "Fraiseuse"};
        for (const char* name : names) {
            COneMachine& m = FleetbankTestPeer::Add(db);
            m.m_strName = name;
        }
        ASSERT_EQ(FleetbankTestPeer::Write(db), 1);
    }
    std::ofstream(telvo + "/cfg/mivo/registry/software.kaldo.reg") << "[Software\\KALDO]\nDirData=sz:" << telvo << "\n";
    const std::string state = telvo + "/state";
    // What the started program inherits.
    Env qpa("QT_QPA_PLATFORM", "offscreen");
    Env config("XDG_CONFIG_HOME", telvo + "/cfg");
    Env runtime("XDG_RUNTIME_DIR", telvo + "/run");
    Env stateFile("TELVO_STATE_FILE", state);

    const bool whole = shopdoc::OpenShopDocument(doc, data + "/part1.usi");
    ASSERT_TRUE(whole);
    UseFixture();
    std::error_code ec;
    std::filesystem::remove(NcPath(), ec);
    RunTo(NcPath());
    const std::string nc = Read(NcPath());
    ASSERT_FALSE(nc.empty());

    std::map<std::string, std::string> s;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(40);
    while (std::chrono::steady_clock::now() < until) {
        s = ReadState(state);
        if (!s["document"].empty())
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ASSERT_FALSE(s["pid"].empty()) << "telvo did not start";
    const pid_t pid = static_cast<pid_t>(std::stol(s["pid"]));
    EXPECT_EQ(s["document"], NcPath());
    EXPECT_EQ(s["active_document"], NcPath());
    EXPECT_EQ(s["active_machine"], "3") << "the token -m:3";
    EXPECT_EQ(s["machine_name"], "Fraiseuse");
    EXPECT_EQ(s["combo_row"], "2");
    EXPECT_EQ(s["active_length"], std::to_string(nc.size())) << "the whole program in the editor";
    EXPECT_TRUE(s["message"].empty()) << s["message"];
    // The program ends by its process id.
    ASSERT_EQ(kill(pid, SIGTERM), 0);
    for (int i = 0; i < 50 && kill(pid, 0) == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    if (kill(pid, 0) == 0)
        kill(pid, SIGKILL);
}

} // namespace
