// The real program started as a user, the shell or a post-processor starts it, in a data folder
// of its own; its state read from the file it writes for the tests (TELVO_STATE_FILE), where
// the message boxes it shows are recorded and answered with their default button.
#include "TelvoApp.h"
#include "fleetbank/tests/FleetbankTestUtil.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using State = std::map<std::string, std::vector<std::string>>;

// Each test writes a machine database and, where needed, a configuration, starts the program as a
// child process, polls its state file until a document shows, and compares the values found. The
// state is a text of key=value lines: ReadState splits at the first '=', so values may hold more
// of them, and gathers repeated keys in file order. The fixture lists the children in pids and
// kills those left at the end; a test that ends one itself has to take it off the list.
State ReadState(const std::string& path)
{
    State out;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        const size_t eq = line.find('=');
        if (eq != std::string::npos)
            out[line.substr(0, eq)].push_back(line.substr(eq + 1));
    }
    return out;
}

std::string One(const State& s, const std::string& key)
{
    auto it = s.find(key);
    return it == s.end() || it->second.empty() ? std::string("<none>") : it->second.back();
}

// n machines written by the database's own writer, each with serial settings of its own.
void WriteDatabase(const std::string& path, int n)
{
    CFleetbank db;
    db.SetDataBaseName(path.c_str());
    const char* names[] = {"Centre", "Tour", "Fraiseuse"};
    for (int i = 0; i < n; ++i) {
        COneMachine& m = FleetbankTestPeer::Add(db);
        if (i < 3)
            m.m_strName = names[i];
        else
            m.m_strName.Format("Machine%d", i + 1);
        m.m_strDescription.Format("Machine %d", i + 1);
        // Numbers count from 1 while i counts from 0: machine 2 is i = 1 and has port 2,
        // "\13\10;1" and "M31".
        m.m_pPort->m_nPort = i + 1;
        // The remainders keep each setting within a fixed range however many machines are written:
        // i = 11 gives 11, 1, 3, 1 and 2 for the five settings from here on.
        m.m_pPort->m_nBaudRate = i % 17;
        m.m_pPort->m_nParity = i % 5;
        m.m_pPort->m_nDataBits = i % 4;
        m.m_pPort->m_nStopBits = i % 2;
        m.m_pPort->m_nFlowControl = i % 9;
        // The doubled backslashes store the codes as text, "\13\10;1" for machine 2. The send
        // record gives them back as a real CR and LF, which the serial test compares.
        m.m_pSend->m_strEndOfLine.Format("\\13\\10;%d", i);
        m.m_pSend->m_strEndBy = i % 2 ? "M30" : "%";
        m.m_pReceive->m_strEndReception.Format("M%d", 30 + i);
        m.m_pReceive->m_nIgnoredChar = i % 3;
    }
    ASSERT_EQ(FleetbankTestPeer::Write(db), 1);
}

// Gives each test a scratch root holding the data folder, the registry, the XDG folders and one NC
// program. Start points the child at them through its environment, so nothing of the user's own
// settings is read through these variables.
class TelvoProgram : public ::testing::Test {
protected:
    void SetUp() override
    {
        root = dir.path();
        data = root + "/data";
        fs::create_directories(data + "/conf");
        // This registry file lies under the XDG_CONFIG_HOME that Start sets. Its DirData value
        // leads the program to the data folder, where it then looks for conf/Telvo.cfg and
        // conf/machines.mch.
        fs::create_directories(root + "/cfg/mivo/registry");
        fs::create_directories(root + "/share");
        fs::create_directories(root + "/run");
        // The XDG rules want the runtime folder open to its owner alone, and Qt complains about
        // wider rights.
        chmod((root + "/run").c_str(), 0700);
        std::ofstream reg(root + "/cfg/mivo/registry/software.kaldo.reg");
        reg << "[Software\\KALDO]\nDirData=sz:" << data << "\n";
        part = root + "/part.iso";
        // Binary mode keeps the CR LF pairs as written. The five lines take 3 + 11 + 11 + 10 + 5 =
        // 40 bytes, the active_length a test expects.
        std::ofstream(part, std::ios::binary) << "%\r\nN10 G0 X1\r\nN20 T3 M6\r\nN30 F200\r\nM30\r\n";
    }
    void TearDown() override
    {
        for (pid_t pid : pids)
            Stop(pid);
    }
    // Starts the program (the path of its executable, by default the built one) with the
    // arguments; the state goes to "<root>/<stateName>".
    pid_t Start(const std::vector<std::string>& args, const std::string& stateName = "state",
                const std::string& program = TELVO_PROGRAM)
    {
        const std::string state = root + "/" + stateName;
        const pid_t pid = fork();
        if (pid == 0) {
            // The environment is changed after the fork, in the child alone, so the test process
            // keeps its own. The offscreen platform lets Qt run without a display.
            setenv("QT_QPA_PLATFORM", "offscreen", 1);
            setenv("XDG_CONFIG_HOME", (root + "/cfg").c_str(), 1);
            setenv("XDG_DATA_HOME", (root + "/share").c_str(), 1);
            setenv("XDG_RUNTIME_DIR", (root + "/run").c_str(), 1);
            setenv("HOME", root.c_str(), 1);
            setenv("LANG", "fr_FR.UTF-8", 1);
            // LC_ALL and LC_MESSAGES take precedence over LANG; left set, they could turn off the
            // French texts that the message check looks for.
            unsetenv("LC_ALL");
            unsetenv("LC_MESSAGES");
            setenv("TELVO_STATE_FILE", state.c_str(), 1);
            // Relative arguments are resolved from root because of this. The child leaves by _exit
            // on failure, so it runs none of the test process's exit handlers and does not write
            // out its buffered output a second time.
            if (chdir(root.c_str()) != 0)
                _exit(126);
            std::vector<char*> argv{const_cast<char*>(program.c_str())};
            for (const std::string& a : args)
                argv.push_back(const_cast<char*>(a.c_str()));
            // execv finds the end of the arguments by this null pointer. The pointers before it
            // refer to strings of the caller, which the child's copy of memory keeps alive up to
            // the exec.
            argv.push_back(nullptr);
            execv(program.c_str(), argv.data());
            _exit(127);
        }
        // A failed fork gives -1, which must stay off the list: kill would take it as every
        // process the user may signal.
        if (pid > 0)
            pids.push_back(pid);
        return pid;
    }
    static void Stop(pid_t pid)
    {
        // SIGKILL cannot be caught or held back, so the blocking waitpid below returns soon; it
        // also collects the child so that no zombie remains.
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
    }
    // The state once it shows a document (or the program's end, which fails the test).
    State WaitForDocument(pid_t pid, const std::string& stateName = "state", size_t documents = 1)
    {
        State s;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(40);
        while (std::chrono::steady_clock::now() < until) {
            // A file not yet written reads as an empty state, and the whole file is read afresh
            // each round, so nothing of an earlier round is kept.
            s = ReadState(root + "/" + stateName);
            if (s["document"].size() >= documents)
                return s;
            int status = 0;
            // With WNOHANG the result is 0 while the child runs. Anything else ends the wait at
            // once instead of after the full 40 seconds.
            if (waitpid(pid, &status, WNOHANG) != 0) {
                ADD_FAILURE() << "the program ended early";
                return s;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        ADD_FAILURE() << "no document open";
        return s;
    }
    fbtest::TempDir dir;
    std::string root, data, part;
    std::vector<pid_t> pids;
};

TEST_F(TelvoProgram, OpensTheHandedOnFileWithTheMachineOfTheToken)
{
    WriteDatabase(data + "/conf/machines.mch", 3);
    const pid_t pid = Start({part, "-m:3"});
    State s = WaitForDocument(pid);
    EXPECT_EQ(s["document"], std::vector<std::string>{part});
    EXPECT_EQ(One(s, "active_document"), part);
    EXPECT_EQ(One(s, "active_machine"), "3");
    EXPECT_EQ(One(s, "machine_number"), "3");
    EXPECT_EQ(One(s, "machine_name"), "Fraiseuse");
    // Rows count from 0, so machine 3 stands in row 2.
    EXPECT_EQ(One(s, "combo_row"), "2");
    EXPECT_EQ(One(s, "active_length"), "40");
    EXPECT_EQ(One(s, "line_pane"), "Ln 1");
    EXPECT_TRUE(s["message"].empty());
    // Without any configuration file: the data folder's, and the database beside it.
    EXPECT_EQ(One(s, "config_path"), data + "/conf/Telvo.cfg");
    EXPECT_EQ(One(s, "mach_db_name"), data + "/conf/machines.mch");
}

TEST_F(TelvoProgram, MachineOptionsOfTheCommandLine)
{
    WriteDatabase(data + "/conf/machines.mch", 12);
    struct Case {
        std::vector<std::string> args;
        const char* machine;    // the active machine afterwards
        const char* number;     // the machine record's number (null: not checked)
        const char* row;        // the combo's row
        bool message;           // fleetbank's message for a machine it does not hold
    } cases[] = {
        {{"-m3", part}, "3", "3", "2", false},
        {{"/M12", part}, "12", "12", "11", false},
        {{"-mX5", part}, "5", "5", "4", false},
        {{"-m", part}, "1", "1", "0", false},        // no digit: the configured machine stays
        {{part, "-m2", "-m7"}, "7", "7", "6", false}, // the last one wins
        {{"-m0", part}, "0", nullptr, "-1", true},   // no machine 0: the message, the defaults
    };
    int k = 0;
    for (const Case& c : cases) {
        // Each case has a state file of its own; with a shared name, the file left by the case
        // before would pass for this one's result.
        const std::string name = "state" + std::to_string(k++);
        const pid_t pid = Start(c.args, name);
        const State s = WaitForDocument(pid, name);
        SCOPED_TRACE(c.args[0]);
        EXPECT_EQ(One(s, "document"), part);
        EXPECT_EQ(One(s, "active_machine"), c.machine);
        if (c.number) {
            EXPECT_EQ(One(s, "machine_number"), c.number);
        }
        EXPECT_EQ(One(s, "combo_row"), c.row);
        if (c.message) {
            ASSERT_EQ(s.count("message"), 1u);
            EXPECT_NE(One(s, "message").find("Pas de machine"), std::string::npos) << One(s, "message");
            EXPECT_EQ(One(s, "machine_description"), "") << "the default machine";
        } else {
            EXPECT_EQ(s.count("message"), 0u) << One(s, "message");
        }
        // The program has to be gone before the next case, since a later start hands its file to a
        // running one. Its pid is the last in the list, so pop_back removes the right one.
        Stop(pid);
        pids.pop_back();
    }
}

TEST_F(TelvoProgram, ADamagedConfigurationKeepsTheMachineReadBeforeTheDamage)
{
    WriteDatabase(data + "/conf/machines.mch", 3);
    // Machine 2 differs from machine 1, which a start without configuration shows, so finding 2
    // proves that the intact head was used.
    const std::string head = "<Telvo_Configuration_file V=\"1.0\">\r\n<active_machine=\"2\"/>\r\n";
    std::string flipped = "<save_over_no_prompt=\"Oui\"/>\r\n<language=\"Automatique\"/>\r\n";
    // Replaces the bytes at 3, 10, 17 and so on up to 52 with values from 0x83 to 0xB4, all
    // outside ASCII, in tag names and values alike.
    for (size_t i = 3; i < flipped.size(); i += 7)
        flipped[i] = static_cast<char>(0x80 + i);
    // The three bodies end in an overlong value that is not closed, in a tag cut off in its name,
    // and in altered bytes with a NUL before a second active_machine without a value. That last
    // one must not displace the 2. The NUL is built as a string of length 1 because a plain
    // literal would end at it.
    const std::string cases[] = {
        head + "<language=\"" + std::string(100000, 'x') + "\"/>\r\n<mach_setup_access=\"" + std::string(100000, 'y'),
        head + "<ask_for_save_after_rec",
        head + flipped + std::string(1, '\0') + "<active_machine=",
    };
    int k = 0;
    for (const std::string& body : cases) {
        SCOPED_TRACE(k);
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before the program starts.
        std::ofstream(data + "/conf/Telvo.cfg", std::ios::binary | std::ios::trunc) << body;
        const std::string name = "damaged" + std::to_string(k++);
        const pid_t pid = Start({part}, name);
        const State s = WaitForDocument(pid, name);
        EXPECT_EQ(One(s, "document"), part);
        EXPECT_EQ(One(s, "active_machine"), "2");
        EXPECT_EQ(One(s, "mach_db_name"), data + "/conf/machines.mch");
        Stop(pid);
        pids.pop_back();
    }
}

TEST_F(TelvoProgram, SerialRecordsAreThoseTheDatabaseStoredForTheMachine)
{
    WriteDatabase(data + "/conf/machines.mch", 3);
    const pid_t pid = Start({"-m2", part});
    const State s = WaitForDocument(pid);
    // The same database is read here directly, without the program, to obtain the records that its
    // state should show.
    CFleetbank db;
    db.SetDataBaseName((data + "/conf/machines.mch").c_str());
    db.ActiveMachine(2);
    MachPortsProperties port;
    MachSendProperties send;
    MachReceiveProperties receive;
    db.GetCurPortProperties(&port);
    db.GetCurSendProperties(&send);
    db.GetCurReceiveProperties(&receive);
    EXPECT_EQ(port.number, 2);
    EXPECT_EQ(send.endoflines, CString("\r\n;1"));
    // The expected lines come from the function that formats records, so every field is compared
    // under its own key without a second list of keys here.
    std::istringstream expected(Telvo_RecordsText(port, send, receive));
    std::string line;
    int fields = 0;
    while (std::getline(expected, line)) {
        const size_t eq = line.find('=');
        EXPECT_EQ(One(s, line.substr(0, eq)), line.substr(eq + 1)) << line;
        ++fields;
    }
    // Guards the loop above: an empty or shortened text would otherwise pass with few or no
    // comparisons.
    EXPECT_EQ(fields, 30);
    EXPECT_EQ(One(s, "machine_name"), "Tour");
    EXPECT_EQ(One(s, "combo_row"), "1");
}

TEST_F(TelvoProgram, AllTheMachinesOfALargeDatabaseAreListed)
{
    WriteDatabase(data + "/conf/machines.mch", 250);
    const pid_t pid = Start({"-m250", part});
    const State s = WaitForDocument(pid);
    EXPECT_EQ(One(s, "combo_count"), "250");
    // The last of 250 machines is in row 249, and its name is made from its number because only
    // the first three have names of their own.
    EXPECT_EQ(One(s, "combo_row"), "249");
    EXPECT_EQ(One(s, "machine_name"), "Machine250");
}

TEST_F(TelvoProgram, AConfigurationBesideTheProgramWinsOverTheDataFolders)
{
    WriteDatabase(data + "/conf/machines.mch", 3);
    // Five machines here against three in the data folder: machine 4 exists in this database
    // alone, so its name shows which one was opened.
    WriteDatabase(root + "/other.mch", 5);
    // The data folder's file names machine 2; the one beside the program another database
    // and machine 4.
    std::ofstream(data + "/conf/Telvo.cfg", std::ios::binary)
        << "<Telvo_Configuration_file V=\"1.0\">\r\n<active_machine=\"2\"/>\r\n</Telvo_Configuration_file>\r\n";
    const std::string bin = root + "/install";
    fs::create_directories(bin);
    // The program is copied because the configuration has to lie beside the executable. The copy
    // keeps the file's permissions and so can be run.
    fs::copy_file(TELVO_PROGRAM, bin + "/telvo");
    std::ofstream(bin + "/Telvo.cfg", std::ios::binary)
        << "<Telvo_Configuration_file V=\"1.0\">\r\n<mach_db_name=\"" << root << "/other.mch\"/>\r\n"
        << "<active_machine=\"4\"/>\r\n</Telvo_Configuration_file>\r\n";
    pid_t pid = Start({part}, "beside", bin + "/telvo");
    State s = WaitForDocument(pid, "beside");
    EXPECT_EQ(One(s, "config_path"), bin + "/Telvo.cfg");
    EXPECT_EQ(One(s, "mach_db_name"), root + "/other.mch");
    EXPECT_EQ(One(s, "active_machine"), "4");
    EXPECT_EQ(One(s, "machine_name"), "Machine4");
    // Stopped before the second start, which would otherwise pass its file to this instance and
    // end without a state file of its own.
    Stop(pid);
    pids.pop_back();
    // Without it, the data folder's.
    fs::remove(bin + "/Telvo.cfg");
    pid = Start({part}, "fromdata", bin + "/telvo");
    s = WaitForDocument(pid, "fromdata");
    EXPECT_EQ(One(s, "config_path"), data + "/conf/Telvo.cfg");
    EXPECT_EQ(One(s, "active_machine"), "2");
    EXPECT_EQ(One(s, "machine_name"), "Tour");
}

TEST_F(TelvoProgram, ALaterStartHandsItsFileToTheRunningOne)
{
    WriteDatabase(data + "/conf/machines.mch", 3);
    const pid_t first = Start({part});
    // The first program must be up with its document before the second start, or there would be
    // none to hand the file to.
    WaitForDocument(first);
    fs::create_directories(root + "/nc");
    const std::string second = root + "/nc/second.iso";
    std::ofstream(second, std::ios::binary) << "N1 G0 X0\r\n";
    // A relative path, as the shell hands on a file of its folder: taken from the later
    // start's folder (the tests start in root).
    const pid_t later = Start({"nc/second.iso", "-m:2"}, "later");
    // The initial -1 does not read as a normal exit, so if the child is still running after 200
    // rounds of 100 ms, about 20 seconds, the check below fails.
    int status = -1;
    for (int i = 0; i < 200 && waitpid(later, &status, WNOHANG) == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ASSERT_TRUE(WIFEXITED(status)) << "the later start did not end";
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // The loop has already collected this child. Left in the list, its pid would be signalled
    // again in TearDown, when the system may have given it to another process.
    pids.erase(std::find(pids.begin(), pids.end(), later));
    EXPECT_FALSE(fs::exists(root + "/later")) << "the later start opened a window of its own";
    // Asks for two documents, since one is already there from the first start and would satisfy
    // the default at once.
    const State s = WaitForDocument(first, "state", 2);
    EXPECT_EQ(s.at("document"), (std::vector<std::string>{part, second}));
    EXPECT_EQ(One(s, "active_document"), second);
    // The machine token travels with the file: the running program was started without one and now
    // has machine 2 active.
    EXPECT_EQ(One(s, "active_machine"), "2");
    EXPECT_EQ(One(s, "combo_row"), "1");
}

} // namespace
