// The update controller with scripted tasks and a recording mode: the order of the tasks, the
// control commands, the event actions, the mode changes with the last message replayed, the
// selected sections; and the hidden mode driving whole runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

#include <sys/stat.h>

#include "DownloadTask.h"
#include "FileFunctions.h"
#include "ModeHidden.h"
#include "SectionsFile.h"
#include "UpdateErrors.h"
#include "LoopbackSite.h"
#include "UpdateFileTestUtil.h"
#include "UpdateProcess.h"

using namespace updater_test;

namespace {

// A task whose work is a script run on CTRL_START; it records what it receives.
class ScriptedTask : public CUpdaterTaskThread {
public:
    using Script = std::function<void(ScriptedTask&)>;
    // Either callback may be null. Without onStart the task takes CTRL_START and does nothing, and
    // without onMessage it just records what arrives.
    ScriptedTask(int task, Script onStart, std::function<void(ScriptedTask&, const UpdaterReport&)> onMessage)
        : task(task), m_onStart(std::move(onStart)), m_onMessage(std::move(onMessage))
    {
    }
    // The scripts are lambdas outside the class; Send and End give them the inherited Report and
    // Quit.
    void Send(unsigned message, long w = 0, long l = 0, const std::u16string& text = {}) { Report(message, w, l, text); }
    void End() { Quit(); }
    const int task;
    std::vector<UpdaterReport> received;
    // Atomic because OnControl sets it on the task's own thread while the test reads it from
    // another.
    std::atomic<bool> cancelled{false};

protected:
    // CTRL_START stops here and runs the script in place of real work. Other commands go on to the
    // base class, so a cancel still ends the thread after it has been noted.
    void OnControl(int command) override
    {
        // The script runs on the task's thread. One that returns without End() leaves the task
        // alive and waiting for messages, which is how the tests model work that is still going
        // on.
        if (command == CTRL_START) {
            if (m_onStart)
                m_onStart(*this);
            return;
        }
        if (command == CTRL_CANCEL)
            cancelled = true;
        CUpdaterTaskThread::OnControl(command);
    }
    // Gets what is not a control command, for example the answers and the continue message that
    // the hidden mode sends to an installation. The report is stored before the callback runs, so
    // the callback finds it in received already.
    void OnMessage(const UpdaterReport& r) override
    {
        received.push_back(r);
        if (m_onMessage)
            m_onMessage(*this, r);
    }

private:
    Script m_onStart;
    std::function<void(ScriptedTask&, const UpdaterReport&)> m_onMessage;
};

// The face of the tests: records every message and reacts as the test says.
class RecordingMode : public IUpdaterMode {
public:
    using React = std::function<void(RecordingMode&, const UpdaterReport&)>;
    // The journal is borrowed from the fixture and may be null. It has to outlive the mode, as
    // must the process, which is held by reference.
    RecordingMode(CUpdateProcess& p, int task, std::u16string name, React react, std::vector<std::string>* journal)
        : process(p), task(task), name(std::move(name)), m_react(std::move(react)), m_journal(journal)
    {
    }
    // With the name "silent" and task number 5 the entry would read "create silent 5". The replay
    // test looks for this line and then for the one straight after it.
    void Create() override { Note("create " + U8(name) + " " + std::to_string(task)); }
    // An entry is the mode name, the message number counted from WM_UPDATER_APP, wParam, lParam
    // and, if there is one, the text: a progress of 37 gives "silent N 37 0 payload.bin". text2 is
    // not written, so a test that needs it must keep the report itself.
    void Send(const UpdaterReport& m) override
    {
        Note(U8(name) + " " + std::to_string(m.message - WM_UPDATER_APP) + " " + std::to_string(m.wParam) + " " +
             std::to_string(m.lParam) + (m.text.empty() ? "" : " " + U8(m.text)));
        // Called after the entry is written, so the journal keeps the order of arrival whatever
        // the reaction posts.
        if (m_react)
            m_react(*this, m);
    }
    // Says yes without counting the question. The test of the closeapplication action derives its
    // own mode to answer differently.
    bool ConfirmCloseApplication(const std::u16string&, const std::u16string&) override { return true; }
    void Note(const std::string& s)
    {
        if (m_journal)
            m_journal->push_back(s);
    }
    CUpdateProcess& process;
    int task;
    std::u16string name;

private:
    React m_react;
    std::vector<std::string>* m_journal;
};

// Builds the three numbers just as RecordingMode::Send writes them. The two must stay alike, or
// the checks that an entry is absent would pass for the wrong reason. Callers put the mode name
// and a space in front; the list of answers heard by a task uses it bare.
std::string Msg(unsigned message, long w, long l = 0)
{
    return std::to_string(message - WM_UPDATER_APP) + " " + std::to_string(w) + " " + std::to_string(l);
}

// Holds what the factories and modes record during a run, to be read once Run() has returned.
// RunController does not empty these members, so a test with two runs clears the ones it looks at
// again.
class UpdateProcessTest : public UpdaterFixture {
protected:
    void SetUp() override
    {
        UpdaterFixture::SetUp();
        // A skip in the base SetUp returns from that function alone, so it has to be asked for
        // here before going on.
        if (IsSkipped())
            return;
        // The sections and the settings are singletons and outlast a test; each test starts from
        // no recorded sections and the mode "full".
        CSectionsFile::Instance().Clear();
        CUpdaterSettings::Instance().ApplyCommandLine(u"-mode full");
    }
    void TearDown() override
    {
        // The registered factories capture the fixture, its journal or locals of a test. They are
        // dropped here, before the fixture goes, so that no later run can call one with dangling
        // references.
        CUpdateProcess::RegisterMode(u"full", nullptr);
        CUpdateProcess::RegisterMode(u"silent", nullptr);
        CSectionsFile::Instance().Clear();
        UpdaterFixture::TearDown();
    }
    // Registers the recording mode under the names; its reactions are React.
    void UseMode(RecordingMode::React react, std::initializer_list<const char16_t*> names = {u"full"})
    {
        // One reaction serves all the names given. Each factory holds a copy of it, but whatever
        // the reaction captured by reference is still shared between the modes.
        for (const char16_t* n : names)
            CUpdateProcess::RegisterMode(n, [this, react](CUpdateProcess& p, int task, const std::u16string& name) {
                auto m = std::make_unique<RecordingMode>(p, task, name, react, &journal);
                return std::unique_ptr<IUpdaterMode>(std::move(m));
            });
    }
    // Runs the controller to its end (at most 30 s); the task threads as the scripts say,
    // every task completing at once unless a script is given.
    void RunController(std::map<int, ScriptedTask::Script> scripts = {},
                       std::function<void(ScriptedTask&, const UpdaterReport&)> onMessage = nullptr)
    {
        // The factory is asked for a task only when the controller needs a thread. The HTML
        // message, the licence and the choice thus show up in the log but not in started.
        auto process = std::make_shared<CUpdateProcess>([this, scripts, onMessage](int task) {
            started.push_back(task);
            auto it = scripts.find(task);
            // A script given for the task replaces the default completely: it has to send its own
            // completion and end itself if the run is to go on that way.
            ScriptedTask::Script s = it != scripts.end() ? it->second
                                                          : [](ScriptedTask& t) {
                                                              t.Send(WM_UPDATER_TASKCOMPLETE, t.task);
                                                              t.End();
                                                          };
            auto t = std::make_shared<ScriptedTask>(task, s, onMessage);
            // A second owner keeps the task after the controller has let go of it, so a test can
            // still read cancelled after the run.
            tasks.push_back(t);
            return std::static_pointer_cast<CUpdaterTaskThread>(t);
        });
        // Shortens the pauses of the hidden mode to 5 ms; the other modes are not concerned.
        process->SetHiddenModeWaits(std::chrono::milliseconds(5), std::chrono::milliseconds(5));
        std::atomic<bool> done{false};
        // Guards against a script or mode that leaves the controller waiting: after 300 rounds of
        // 100 ms it posts CTRL_FINISH, so the test comes to its checks instead of hanging. It
        // looks at done once a round, so a run that is over waits at most about 100 ms for it.
        std::thread watchdog([&] {
            for (int i = 0; i < 300 && !done; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            if (!done)
                process->Post(WM_UPDATER_CONTROL, CTRL_FINISH);
        });
        process->Run();
        // The flag comes first and the join second; the other way round the join would last the
        // full 30 s. The join is needed before this function returns, because the watchdog uses
        // process and done by reference.
        done = true;
        watchdog.join();
        finished = process->IsFinishRequested();
        cancelled = process->IsCancelled();
    }
    // The controller's "starting task" and "task ready" lines in order.
    std::vector<std::string> TaskLines()
    {
        // A "starting" line also appears for tasks that get no thread, so this list shows the
        // whole road and started shows the part that was really run by threads.
        std::vector<std::string> out;
        for (const std::string& l : LogLines())
            if (l.find("starting task: ") != std::string::npos || l.find("task ready: ") != std::string::npos)
                out.push_back(l);
        return out;
    }
    // The whole entry must match, text included; a progress with a file name is not found by its
    // numbers alone.
    bool Journal(const std::string& entry) const
    {
        return std::find(journal.begin(), journal.end(), entry) != journal.end();
    }

    // Entries of all the modes of a run in one list, which is why each starts with the name of its
    // mode.
    std::vector<std::string> journal;
    // Task numbers in the order in which the controller asked the factory for a thread.
    std::vector<int> started;
    // Filled together with started by RunController, so the same index means the same task:
    // tasks[2] is the installation when started[2] is TASK_INSTALL.
    std::vector<std::shared_ptr<ScriptedTask>> tasks;
    // The state of the controller at the end of the latest RunController call. Tests that build
    // their own controller leave these untouched.
    bool finished = false, cancelled = false;
};

// The mode of the wizard's road: next after init and the check, finish after install.
RecordingMode::React Steps(std::function<bool(RecordingMode&, const UpdaterReport&)> before = nullptr)
{
    // A test's own reaction goes first and returns true to take the message over. Returning false
    // lets the usual step follow, which is also what happens with no reaction given.
    return [before](RecordingMode& m, const UpdaterReport& r) {
        if (before && before(m, r))
            return;
        // Completions of other tasks get no command from here; between the check and the download
        // the controller has to move on by itself.
        if (r.message == WM_UPDATER_TASKCOMPLETE) {
            if (r.wParam == TASK_INIT || r.wParam == TASK_CHECKVERSION || r.wParam == TASK_DOWNLOAD)
                m.process.Post(WM_UPDATER_CONTROL, CTRL_NEXTTASK);
            else if (r.wParam == TASK_INSTALL || r.wParam == TASK_ROLLBACK)
                m.process.Post(WM_UPDATER_CONTROL, CTRL_FINISH);
        }
    };
}

// A thread-local object whose destructor takes a while, as libcrypto's error queue of a
// transfer's thread does when that thread ends.
struct SlowThreadLocal {
    // Null in a thread that has not set it, and the destructor then returns at once.
    std::atomic<bool>* released = nullptr;
    ~SlowThreadLocal()
    {
        if (!released)
            return;
        // The flag is set after the delay. A join that came back when the work was done, but
        // before the thread had ended, would find it still false.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        *released = true;
    }
};
// Each thread that uses it has its own object, destroyed when that thread ends.
thread_local SlowThreadLocal t_slow;

}  // namespace

// A joined task has ended as a thread, its thread-local state released: the program may exit
// after the join without a thread of its tasks still ending (the sanitizers' leak check saw
// the error queue of such a thread as lost).
TEST(TaskThread, AJoinedTaskHasReleasedItsThreadLocalState)
{
    // Both ways out are tried: a cancel from outside and End() called by the script itself.
    for (bool selfEnded : {false, true}) {
        std::atomic<bool> released{false};
        auto task = std::make_shared<ScriptedTask>(
            TASK_CHECKVERSION,
            [&](ScriptedTask& t) {
                // Runs on the task's thread, so it arms that thread's t_slow and not the one of
                // the test's thread.
                t_slow.released = &released;
                if (selfEnded)
                    t.End();
            },
            nullptr);
        task->Start();
        // The start is posted ahead of the cancel so that the script has armed t_slow before the
        // thread is told to end.
        task->Post(WM_UPDATER_CONTROL, CTRL_START);
        if (!selfEnded)
            task->Post(WM_UPDATER_CONTROL, CTRL_CANCEL);
        ASSERT_TRUE(task->Join(std::chrono::seconds(60)));
        // Read straight after the join with no grace time, since a wait here would hide a join
        // that returns too early.
        EXPECT_TRUE(released) << (selfEnded ? "ended by itself" : "cancelled");
        // Joined again, and destroyed by its owner: nothing left to wait for.
        EXPECT_TRUE(task->Join(std::chrono::milliseconds(0)));
        task.reset();
    }
}

// Follows the shortest complete run. Steps gives a command after init, the check, the download and
// the installation; the three tasks between the check and the download have to complete without
// one.
TEST_F(UpdateProcessTest, WithoutMessageAndLicenceTheRunGoesFromTheCheckToTheChoiceAndOn)
{
    ASSERT_TRUE(ParseText(Description("")));
    UseMode(Steps());
    RunController();
    // TASK_INIT has a ready line but no starting line. The others come in pairs, each ready before
    // the next one starts.
    const std::vector<std::string> expected = {
        "task ready: TASK_INIT",           "starting task: TASK_CHECKVERSION", "task ready: TASK_CHECKVERSION",
        "starting task: TASK_HTMLMESSAGE", "task ready: TASK_HTMLMESSAGE",     "starting task: TASK_LICENSE",
        "task ready: TASK_LICENSE",        "starting task: TASK_SELECTUPDATE", "task ready: TASK_SELECTUPDATE",
        "starting task: TASK_DOWNLOAD",    "task ready: TASK_DOWNLOAD",        "starting task: TASK_INSTALL",
        "task ready: TASK_INSTALL",
    };
    EXPECT_EQ(TaskLines(), expected);
    // Of the seven tasks in the log, three needed a thread.
    EXPECT_EQ(started, (std::vector<int>{TASK_CHECKVERSION, TASK_DOWNLOAD, TASK_INSTALL}));
    EXPECT_TRUE(finished);
    // The mode is told of no HTML message, licence or choice: those passed at once.
    EXPECT_FALSE(Journal("full " + Msg(WM_UPDATER_TASKSTARTED, TASK_HTMLMESSAGE)));
    EXPECT_FALSE(Journal("full " + Msg(WM_UPDATER_TASKSTARTED, TASK_SELECTUPDATE)));
    // The same form of entry does turn up for the installation, which shows that the two absences
    // above are not due to a wrongly built string.
    EXPECT_TRUE(Journal("full " + Msg(WM_UPDATER_TASKSTARTED, TASK_INSTALL)));
}

// A skip followed by a next-task command moves two tasks on: from the check past the HTML message
// to the licence.
TEST_F(UpdateProcessTest, SkippingAfterTheCheckPassesOverTheHtmlMessage)
{
    ASSERT_TRUE(ParseText(Description("<HTMLMESSAGE><URL>https://x.example/m.html</URL></HTMLMESSAGE>")));
    CUpdateFile::Instance().Clear();
    // Both a message and a licence text are present. The message gives the skip something to pass
    // over, and the licence is where the run stops and waits.
    ASSERT_TRUE(ParseText("<UPDATEINFO><GENERAL><VERSION>1.0.010101</VERSION><LICENSE>Terms</LICENSE></GENERAL>"
                          "<HTMLMESSAGE><URL>https://x.example/m.html</URL></HTMLMESSAGE></UPDATEINFO>"));
    ASSERT_FALSE(CUpdateFile::Instance().GetHtmlMessageUrl().empty());
    UseMode(Steps([](RecordingMode& m, const UpdaterReport& r) {
        if (r.message == WM_UPDATER_TASKCOMPLETE && r.wParam == TASK_CHECKVERSION) {
            // The skip has to come before the next-task command, which would otherwise start the
            // HTML message.
            m.process.Post(WM_UPDATER_CONTROL, CTRL_SKIPNEXTTASK);
            m.process.Post(WM_UPDATER_CONTROL, CTRL_NEXTTASK);
            // Taking the message over keeps Steps from posting a second CTRL_NEXTTASK.
            return true;
        }
        // The licence has a text and stays open until somebody answers; the test ends the run here
        // instead of accepting it.
        if (r.message == WM_UPDATER_TASKSTARTED && r.wParam == TASK_LICENSE) {
            m.process.Post(WM_UPDATER_CONTROL, CTRL_FINISH);
            return true;
        }
        return false;
    }));
    RunController();
    const std::vector<std::string> lines = TaskLines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "starting task: TASK_HTMLMESSAGE"), 0);
    // The last line is a start with no ready line after it: the run was finished while the licence
    // was still open.
    EXPECT_EQ(lines.back(), "starting task: TASK_LICENSE");
    EXPECT_TRUE(Journal("full " + Msg(WM_UPDATER_TASKSTARTED, TASK_LICENSE)));
}

// Uses two runs with the same description, so the different ends come from the moment of the
// cancel and not from the rollback setting, which is on in both.
TEST_F(UpdateProcessTest, CancelDuringTheDownloadEndsDuringTheInstallRollsBackAndNothingStartsAfter)
{
    ASSERT_TRUE(ParseText("<UPDATEINFO><GENERAL><VERSION>1.0.010101</VERSION><ENABLEROLLBACK>true</ENABLEROLLBACK>"
                          "</GENERAL></UPDATEINFO>"));
    auto hold = [](ScriptedTask&) {};   // works until it is told to stop
    // Cancel while the download runs.
    UseMode(Steps([](RecordingMode& m, const UpdaterReport& r) {
        if (r.message == WM_UPDATER_TASKSTARTED && r.wParam == TASK_DOWNLOAD) {
            // The next-task command queued behind the cancel must have no effect; if it had,
            // TASK_INSTALL would appear in started.
            m.process.Post(WM_UPDATER_CONTROL, CTRL_CANCEL);
            m.process.Post(WM_UPDATER_CONTROL, CTRL_NEXTTASK);
            return true;
        }
        return false;
    }));
    RunController({{TASK_DOWNLOAD, hold}});
    EXPECT_EQ(started, (std::vector<int>{TASK_CHECKVERSION, TASK_DOWNLOAD}));
    // The last task made is the download. It received the cancel itself and was not just
    // abandoned.
    EXPECT_TRUE(tasks.back()->cancelled);
    EXPECT_TRUE(cancelled);
    // The run ended through the cancel alone; nobody asked for a finish, the watchdog included.
    EXPECT_FALSE(finished);
    EXPECT_FALSE(LogContains("TASK_ROLLBACK"));

    // Cancel while the installation runs: the rollback, then a next-task command does nothing.
    started.clear();
    // Emptied together with started, as tasks[2] below has to be the installation of the second
    // run.
    tasks.clear();
    journal.clear();
    // (The end of a run empties the update file.)
    ASSERT_TRUE(ParseText("<UPDATEINFO><GENERAL><VERSION>1.0.010101</VERSION><ENABLEROLLBACK>true</ENABLEROLLBACK>"
                          "</GENERAL></UPDATEINFO>"));
    UseMode(Steps([](RecordingMode& m, const UpdaterReport& r) {
        // The same command as in the first run, but files may have been changed by now, so the
        // controller goes on to the rollback instead of ending.
        if (r.message == WM_UPDATER_TASKSTARTED && r.wParam == TASK_INSTALL) {
            m.process.Post(WM_UPDATER_CONTROL, CTRL_CANCEL);
            return true;
        }
        if (r.message == WM_UPDATER_TASKCOMPLETE && r.wParam == TASK_ROLLBACK) {
            // The rollback is the last task. The next-task command must start nothing, and the
            // finish then ends the run.
            m.process.Post(WM_UPDATER_CONTROL, CTRL_NEXTTASK);
            m.process.Post(WM_UPDATER_CONTROL, CTRL_FINISH);
            return true;
        }
        return false;
    }));
    RunController({{TASK_INSTALL, hold}});
    EXPECT_EQ(started, (std::vector<int>{TASK_CHECKVERSION, TASK_DOWNLOAD, TASK_INSTALL, TASK_ROLLBACK}));
    EXPECT_TRUE(tasks[2]->cancelled);
    const std::vector<std::string> lines = TaskLines();
    EXPECT_EQ(lines.back(), "task ready: TASK_ROLLBACK");
    // One start of the rollback, although a further command arrived after it was done.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "starting task: TASK_ROLLBACK"), 1);
}

// A rollback that is asked for but switched off must still report its completion, or a mode
// waiting for it would never finish the run.
TEST_F(UpdateProcessTest, RollbackDisabledCompletesAtOnceWithAHundredPercent)
{
    ASSERT_TRUE(ParseText(Description("")));   // ENABLEROLLBACK missing: disabled
    UseMode(Steps([](RecordingMode& m, const UpdaterReport& r) {
        if (r.message == WM_UPDATER_TASKSTARTED && r.wParam == TASK_INSTALL) {
            // The mode posts the error in place of the installation, whose script does nothing and
            // stays alive until the controller ends it.
            m.process.Post(WM_UPDATER_ERROR, UPDATE_ERROR_COPYFILE, 0, u"a.bin");
            return true;
        }
        if (r.message == WM_UPDATER_ERROR) {
            // The task to start travels in the second parameter, behind the command. Steps then
            // finishes the run when the rollback reports complete.
            m.process.Post(WM_UPDATER_CONTROL, CTRL_STARTTASK, TASK_ROLLBACK);
            return true;
        }
        return false;
    }));
    RunController({{TASK_INSTALL, [](ScriptedTask&) {}}});
    EXPECT_EQ(started, (std::vector<int>{TASK_CHECKVERSION, TASK_DOWNLOAD, TASK_INSTALL}));   // no rollback thread
    // The full progress and the completion have to be neighbours in the journal: nothing else
    // reaches the mode between the two.
    const auto at = std::find(journal.begin(), journal.end(), "full " + Msg(WM_UPDATER_TOTALPROGRESS, 100));
    ASSERT_NE(at, journal.end());
    EXPECT_EQ(*(at + 1), "full " + Msg(WM_UPDATER_TASKCOMPLETE, TASK_ROLLBACK));
    EXPECT_TRUE(LogHas("ERROR: copy file a.bin"));
    EXPECT_TRUE(tasks[2]->cancelled || tasks[2]->Join(std::chrono::milliseconds(0)));   // the failed task was ended
}

// A mode that takes over in the middle of a task knows nothing of what came before; the repeated
// message lets it show the present state at once.
TEST_F(UpdateProcessTest, ANewModeReceivesTheLastMessageWithItsParameters)
{
    ASSERT_TRUE(ParseText(Description("")));
    UseMode(Steps([](RecordingMode& m, const UpdaterReport& r) {
        // The name is checked because both modes share this reaction: the silent one gets the same
        // progress replayed and would ask for the change again.
        if (m.name == u"full" && r.message == WM_UPDATER_FILEPROGRESS) {
            m.process.Post(WM_UPDATER_SETMODE, 0, 0, u"silent");
            return true;
        }
        return false;
    }), {u"full", u"silent"});
    // The pause leaves time for the change of mode while the progress is still the latest message.
    // Sent at once, the completion could overtake it and be the one replayed.
    RunController({{TASK_DOWNLOAD, [](ScriptedTask& t) {
                        t.Send(WM_UPDATER_FILEPROGRESS, 37, 0, u"payload.bin");
                        std::this_thread::sleep_for(std::chrono::milliseconds(100));
                        t.Send(WM_UPDATER_TASKCOMPLETE, TASK_DOWNLOAD);
                        t.End();
                    }}});
    const auto created = std::find(journal.begin(), journal.end(), "create silent " + std::to_string(TASK_DOWNLOAD));
    ASSERT_NE(created, journal.end());
    // The entry right after the creation is the replay, with its number 37, its zero and its file
    // name.
    EXPECT_EQ(*(created + 1), "silent " + Msg(WM_UPDATER_FILEPROGRESS, 37) + " payload.bin");
    // The new mode also drives the rest of the run, up to the end of the installation.
    EXPECT_TRUE(Journal("silent " + Msg(WM_UPDATER_TASKCOMPLETE, TASK_INSTALL)));
    EXPECT_TRUE(LogHas("  create new user interface: SILENT MODE"));
}

// The three actions run in the order written. The close puts the hidden mode in place, the setmode
// is therefore refused, and the notifier finds a mode that is not the silent one.
TEST_F(UpdateProcessTest, ACloseActionLeavesTheHiddenModeAndForbidsLaterChanges)
{
    ASSERT_TRUE(ParseText(Description("<EVENTS><ONNEWVERSION><ACTION type=\"close\"/>"
                                      "<ACTION type=\"setmode\"><MODE>full</MODE></ACTION>"
                                      "<ACTION type=\"shownotifier\"><TITLE>t</TITLE><DESCRIPTION>d</DESCRIPTION></ACTION>"
                                      "</ONNEWVERSION></EVENTS>")));
    UseMode(Steps());
    RunController();
    EXPECT_TRUE(LogHas("handle eventaction CLOSE"));
    EXPECT_TRUE(LogHas("handle eventaction SETMODE"));
    EXPECT_TRUE(LogHas("CHANGING OF USER INTERFACE NOT ALLOWED"));
    EXPECT_TRUE(LogHas("  create new user interface: HIDDEN MODE"));
    // Outside the silent mode the notifier action does nothing.
    EXPECT_FALSE(LogHas("handle eventaction SHOWNOTIFIER"));
    // The message number with a space on either side, as it stands behind the mode name in an
    // entry, so the search covers any mode.
    const std::string notifier = " " + std::to_string(WM_UPDATER_SHOWNOTIFIER - WM_UPDATER_APP) + " ";
    for (const std::string& j : journal)
        EXPECT_EQ(j.find(notifier), std::string::npos) << j;
    // Nothing installed yet: the close cancels.
    EXPECT_TRUE(cancelled);
    // The close came with the result of the check, before a download could be started.
    EXPECT_EQ(started, (std::vector<int>{TASK_CHECKVERSION}));
}

TEST_F(UpdateProcessTest, TheNotifierActionReachesOnlyTheSilentMode)
{
    ASSERT_TRUE(ParseText(Description("<EVENTS><ONNEWVERSION>"
                                      "<ACTION type=\"shownotifier\"><TITLE>New</TITLE><DESCRIPTION>Version 2</DESCRIPTION></ACTION>"
                                      "</ONNEWVERSION></EVENTS>")));
    // Replaces the mode "full" set by SetUp; UseMode has to register the same name for the run to
    // use the recording mode.
    CUpdaterSettings::Instance().ApplyCommandLine(u"-mode silent");
    // Whole reports are kept here because the description is in text2, which the journal leaves
    // out.
    std::vector<UpdaterReport> notices;
    UseMode(Steps([&notices](RecordingMode&, const UpdaterReport& r) {
        if (r.message == WM_UPDATER_SHOWNOTIFIER)
            notices.push_back(r);
        // Returning false leaves the ordinary steps in force, so the run still goes to its end.
        return false;
    }), {u"silent"});
    RunController();
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].text, u"New");
    EXPECT_EQ(notices[0].text2, u"Version 2");
    EXPECT_TRUE(LogHas("handle eventaction SHOWNOTIFIER"));
}

// The order matters here: the setmode action must be done before the error is passed on, so that
// the error goes to the new mode.
TEST_F(UpdateProcessTest, NoNewVersionRunsItsEventActionsBeforeTheModeHearsOfIt)
{
    ASSERT_TRUE(ParseText(Description("<EVENTS><ONNONEWVERSION><ACTION type=\"setmode\"><MODE>hidden</MODE></ACTION>"
                                      "</ONNONEWVERSION></EVENTS>")));
    UseMode(Steps());
    // The check reports the error and does not end itself. Ending it is left to the controller
    // when the run finishes.
    RunController({{TASK_CHECKVERSION, [](ScriptedTask& t) { t.Send(WM_UPDATER_ERROR, UPDATE_ERROR_NONEWVERSION); }}});
    EXPECT_TRUE(LogHas("No new version is found"));
    EXPECT_TRUE(LogHas("handle eventaction SETMODE"));
    // The hidden mode made by the action got the error and finished the run; the wizard never did.
    EXPECT_FALSE(Journal("full " + Msg(WM_UPDATER_ERROR, UPDATE_ERROR_NONEWVERSION)));
    EXPECT_TRUE(finished);
    // Finding nothing new is reported as an error message, but there is nothing to undo.
    EXPECT_FALSE(LogContains("TASK_ROLLBACK"));
}

// Section "main" is selected because it has no check attribute, "docs" is not because of
// check="false". The marks decide which files are pending, and the recorded versions cover the
// selected sections.
TEST_F(UpdateProcessTest, SelectedSectionsMarkTheirFilesAndRecordTheirVersions)
{
    ASSERT_TRUE(ParseText(Description("<SECTIONS><SECTION name=\"main\" version=\"2.0\"/>"
                                      "<SECTION name=\"docs\" version=\"2.1\" check=\"false\"/></SECTIONS>"
                                      "<FILES><FILE name=\"a\" section=\"main\"/><FILE name=\"b\" section=\"docs\"/>"
                                      "<FILE name=\"c\"/><FILE name=\"d\" section=\"Main\"/></FILES>")));
    CUpdateFile& f = CUpdateFile::Instance();
    ASSERT_EQ(f.GetFileCount(), 4);
    // Cleared beforehand so that a true mark in the result shows the controller set it, not that
    // it was left from parsing.
    f.GetFile(2)->SetPending(false);   // a file without section is marked again
    UseMode(Steps([](RecordingMode& m, const UpdaterReport& r) {
        if (r.message == WM_UPDATER_TASKSTARTED && r.wParam == TASK_DOWNLOAD) {
            // The script below just reads the marks and reports no completion, so the run is ended
            // from here.
            m.process.Post(WM_UPDATER_CONTROL, CTRL_FINISH);
            return true;
        }
        return false;
    }));
    std::vector<bool> marks;
    // The marks are taken when the download starts, the first moment after the choice, and before
    // the end of the run empties the update file.
    RunController({{TASK_DOWNLOAD, [&marks](ScriptedTask&) {
                        for (int i = 0; i < CUpdateFile::Instance().GetFileCount(); ++i)
                            marks.push_back(CUpdateFile::Instance().GetFile(i)->IsPending());
                    }}});
    // In file order: a is in "main" and marked, b is in "docs" and not, c has no section and is
    // marked, d names "Main" with a capital and so matches no selected section.
    EXPECT_EQ(marks, (std::vector<bool>{true, false, true, false}));   // names compare exactly
    EXPECT_EQ(U8(CSectionsFile::Instance().GetSectionVersion(u"main")), "2.0");
    EXPECT_EQ(CSectionsFile::Instance().GetCount(), 1);   // not "docs", unchecked
    EXPECT_TRUE(LogHas("  * main -> 2.0"));
}

// ---- the hidden mode ----

TEST_F(UpdateProcessTest, HiddenModeRunsToTheEndAnswersYesAndGoesOnAfterAWarning)
{
    ASSERT_TRUE(ParseText(Description("")));
    // No mode is registered for this name, so the built-in hidden mode drives the run and answers
    // the task.
    CUpdaterSettings::Instance().ApplyCommandLine(u"-mode hidden");
    std::vector<std::string> heard;
    // The installation sends one question to begin with; each answer then sets off the next step
    // in the callback. A missing answer would stop the chain and show as a shorter list.
    RunController({{TASK_INSTALL,
                    [](ScriptedTask& t) {
                        t.Send(WM_UPDATER_QUESTION, QUESTION_DELETEFILE, 0, u"old.txt");
                    }}},
                  [&heard](ScriptedTask& t, const UpdaterReport& r) {
                      heard.push_back(Msg(r.message, r.wParam, r.lParam));
                      // The chain is delete, close application, register, question 7, then a
                      // warning. The named questions are tested first; the plain ANSWER branch is
                      // left for question 7.
                      if (r.message == WM_UPDATER_ANSWER && r.wParam == QUESTION_DELETEFILE)
                          t.Send(WM_UPDATER_QUESTION, QUESTION_CLOSEAPPLICATION, 0, u"Mivo");
                      else if (r.message == WM_UPDATER_ANSWER && r.wParam == QUESTION_CLOSEAPPLICATION)
                          t.Send(WM_UPDATER_QUESTION, QUESTION_REGISTERFILE, 0, u"lib.so");
                      else if (r.message == WM_UPDATER_ANSWER && r.wParam == QUESTION_REGISTERFILE)
                          t.Send(WM_UPDATER_QUESTION, 7);
                      else if (r.message == WM_UPDATER_ANSWER)
                          t.Send(WM_UPDATER_WARNING, 0, 0, u"lib.so");
                      else if (r.message == WM_UPDATER_CONTINUE) {
                          // Reached only if the hidden mode tells the task to continue after the
                          // warning.
                          t.Send(WM_UPDATER_TASKCOMPLETE, TASK_INSTALL);
                          t.End();
                      }
                  });
    // An answer repeats the question in its first number and has the reply in the second. The
    // three named questions get 0, the yes, while question 7 is answered with 7.
    const std::vector<std::string> expected = {
        Msg(WM_UPDATER_ANSWER, QUESTION_DELETEFILE, 0), Msg(WM_UPDATER_ANSWER, QUESTION_CLOSEAPPLICATION, 0),
        Msg(WM_UPDATER_ANSWER, QUESTION_REGISTERFILE, 0), Msg(WM_UPDATER_ANSWER, 7, 7), Msg(WM_UPDATER_CONTINUE, 0, 0)};
    EXPECT_EQ(heard, expected);
    EXPECT_TRUE(finished);
    EXPECT_TRUE(LogHas("WARNING: file lib.so not registered"));
    EXPECT_TRUE(LogHas("QUESTIONANSWER_ID: question: 1 -> answer: 0"));
    EXPECT_EQ(TaskLines().back(), "task ready: TASK_INSTALL");
}

// Two errors with the same description and rollback switched on: no new version ends the run
// straight away, a server error during the download goes through the rollback first.
TEST_F(UpdateProcessTest, HiddenModeFinishesWithoutRollbackWhenNothingIsNewAndRollsBackAfterAServerError)
{
    ASSERT_TRUE(ParseText("<UPDATEINFO><GENERAL><VERSION>1.0.010101</VERSION><ENABLEROLLBACK>true</ENABLEROLLBACK>"
                          "</GENERAL></UPDATEINFO>"));
    CUpdaterSettings::Instance().ApplyCommandLine(u"-mode hidden");
    RunController({{TASK_CHECKVERSION, [](ScriptedTask& t) { t.Send(WM_UPDATER_ERROR, UPDATE_ERROR_NONEWVERSION); }}});
    EXPECT_TRUE(finished);
    EXPECT_EQ(started, (std::vector<int>{TASK_CHECKVERSION}));
    EXPECT_TRUE(LogHas("CUpdateProcess::OnThreadMessage -> finish update process"));

    // The second run is compared with a full list of started tasks, so the check of the first run
    // must not be left in it.
    started.clear();
    ASSERT_TRUE(ParseText("<UPDATEINFO><GENERAL><VERSION>1.0.010101</VERSION><ENABLEROLLBACK>true</ENABLEROLLBACK>"
                          "</GENERAL></UPDATEINFO>"));
    // The script sends the error and stays alive, so the controller has to end the download before
    // it can start the rollback.
    RunController({{TASK_DOWNLOAD, [](ScriptedTask& t) { t.Send(WM_UPDATER_ERROR, UPDATE_ERROR_SERVER); }}});
    EXPECT_EQ(started, (std::vector<int>{TASK_CHECKVERSION, TASK_DOWNLOAD, TASK_ROLLBACK}));
    EXPECT_TRUE(finished);
    const std::vector<std::string> lines = TaskLines();
    EXPECT_EQ(lines.back(), "task ready: TASK_ROLLBACK");
    // The download that failed was ended before the rollback began (no 59 s wait).
    EXPECT_FALSE(LogContains("starting task: TASK_INSTALL"));
}

// A factory may fail to deliver a thread. Run() must then return by itself, as this test has no
// watchdog to end it.
TEST_F(UpdateProcessTest, ARunWithoutTheTaskThreadEndsTheController)
{
    ASSERT_TRUE(ParseText(Description("")));
    CUpdaterSettings::Instance().ApplyCommandLine(u"-mode hidden");
    auto process = std::make_shared<CUpdateProcess>([](int) { return std::shared_ptr<CUpdaterTaskThread>(); });
    process->SetHiddenModeWaits(std::chrono::milliseconds(1), std::chrono::milliseconds(1));
    process->Run();
    // The start is logged before the thread is found to be missing; no ready line follows.
    EXPECT_TRUE(LogHas("starting task: TASK_CHECKVERSION"));
    EXPECT_FALSE(LogContains("task ready: TASK_CHECKVERSION"));
}

TEST(UpdaterElapsedTime, HoursMinutesSecondsAndMilliseconds)
{
    // 3723004 ms is 3600000 + 2 * 60000 + 3 * 1000 + 4, hence 1:02:03:004. Minutes and seconds
    // have two digits and milliseconds three; hours are not padded and do not wrap at a day, as
    // the 100 hours show.
    const std::pair<long long, const char*> cases[] = {
        {3723004, "1:02:03:004"}, {1000, "0:00:01:000"}, {3600000, "1:00:00:000"}, {0, "0:00:00:000"},
        {59999, "0:00:59:999"}, {100LL * 3600000 + 1, "100:00:00:001"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Utf16ToUtf8(FormatElapsedTime(c.first)), c.second) << c.first;
}

// ---- the completion of an installation ----

TEST_F(UpdateProcessTest, TheCompletionWritesShortcutsVersionSectionsAndDeletesTheDownloads)
{
    const std::string settings = dir / "settings.ini";
    WriteBytes(settings, "[UPDATER]\r\nMODE=hidden\r\n");
    CUpdaterSettings& s = CUpdaterSettings::Instance();
    s.LoadSettings(settings);
    s.SetAppVersion(u"11.0.161123");
    const std::string downloaded = dir / "downloaded.bin";
    WriteBytes(downloaded, "x");
    // Registers the file as a download of this run; the completion is expected to delete the files
    // on this list.
    CTemporaryFiles::Instance().Add(Utf8ToUtf16(downloaded));
    const std::string desktop = dir / "data/applications";
    // The first shortcut carries the awkward cases: spaces in the paths, a quoted parameter, a
    // percent sign, a backslash and quotes in the description. The second has a link without a
    // folder. The section name "Docs é" checks that non-ASCII text survives the sections file.
    ASSERT_TRUE(ParseText(
        "<UPDATEINFO><GENERAL><VERSION>11.5.010127</VERSION><ENABLEROLLBACK>true</ENABLEROLLBACK></GENERAL>"
        "<SECTIONS><SECTION name=\"main\" version=\"11.5\"/><SECTION name=\"Docs é\" version=\"3.1\"/></SECTIONS>"
        "<SHORTCUTS><SHORTCUT><TARGETFILE>/opt/Mivo 11/mivo</TARGETFILE><PARAMETERS>-open \"a b.usi\" 100%</PARAMETERS>"
        "<WORKINGDIRECTORY>/opt/Mivo 11</WORKINGDIRECTORY><DESCRIPTION>CAM \\ \"Mivo\"</DESCRIPTION>"
        "<LINKFILE>%menustartcurrentuser%Mivo 11.lnk</LINKFILE></SHORTCUT>"
        "<SHORTCUT><TARGETFILE>/opt/x</TARGETFILE><LINKFILE>relative.lnk</LINKFILE></SHORTCUT></SHORTCUTS>"
        "</UPDATEINFO>"));
    bool restoreInfo = false, ended = false;
    // Built by hand and not through RunController, because the services have to be set on the
    // controller before it runs.
    auto process = std::make_shared<CUpdateProcess>([this](int task) {
        started.push_back(task);
        auto t = std::make_shared<ScriptedTask>(task, [](ScriptedTask& t) {
            t.Send(WM_UPDATER_TASKCOMPLETE, t.task);
            t.End();
        }, nullptr);
        return std::static_pointer_cast<CUpdaterTaskThread>(t);
    });
    CUpdateProcess::Services services;
    // Assigns and returns in one step: the flag notes the call, and the value true goes back to
    // the controller as the result.
    services.writeRestoreInfo = [&restoreInfo] { return restoreInfo = true; };
    services.endInstallation = [&ended] { ended = true; };
    process->SetServices(services);
    process->SetHiddenModeWaits(std::chrono::milliseconds(1), std::chrono::milliseconds(1));
    process->Run();

    // The shortcut: a Desktop Entry that desktop-file-validate accepts.
    const std::string entry = desktop + "/Mivo 11.desktop";
    ASSERT_TRUE(FileExists(entry)) << Capture("ls -R '" + dir.path() + "/data'");
    EXPECT_EQ(RunShell("desktop-file-validate '" + entry + "'"), 0) << Capture("desktop-file-validate '" + entry + "'");
    const std::string text = ReadBytes(entry);
    // The name shown is taken from the link file, without its folder and ending.
    EXPECT_NE(text.find("Name=Mivo 11\n"), std::string::npos) << text;
    // Each argument is quoted on its own: -open, then a b.usi as one argument, then 100%. The
    // percent sign is doubled because a single one starts a field code in an Exec line.
    EXPECT_NE(text.find("Exec=\"/opt/Mivo 11/mivo\" \"-open\" \"a b.usi\" \"100%%\"\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Path=/opt/Mivo 11\n"), std::string::npos) << text;
    // The backslash of the description comes out as a slash, while the quotes stay as they are.
    EXPECT_NE(text.find("Comment=CAM / \"Mivo\"\n"), std::string::npos) << text;
    EXPECT_TRUE(LogHas("ERROR: write file relative.lnk"));   // not an absolute link: refused and told
    // The recorded version, the sections file, the restore information, the downloads.
    EXPECT_NE(ReadBytes(settings).find("version=11.5.270101"), std::string::npos) << ReadBytes(settings);
    const std::string sections = U8(CUpdaterPaths::Instance().GetUpdaterFolder()) + "sections_Mivo.xml";
    ASSERT_TRUE(FileExists(sections));
    EXPECT_EQ(RunShell("xmllint --noout '" + sections + "'"), 0);
    // Emptied first, so the versions checked below come from the file and not from memory.
    CSectionsFile::Instance().Clear();
    CSectionsFile::Instance().Read(sections);
    EXPECT_EQ(U8(CSectionsFile::Instance().GetSectionVersion(u"main")), "11.5");
    EXPECT_EQ(U8(CSectionsFile::Instance().GetSectionVersion(u"Docs é")), "3.1");
    std::remove(sections.c_str());
    EXPECT_TRUE(restoreInfo);
    EXPECT_TRUE(ended);
    EXPECT_FALSE(FileExists(downloaded));
    EXPECT_TRUE(LogHas("temporary update files deleted"));
    // The last part of the version is recorded with its pairs of digits in reverse order: 01 01 27
    // in the description becomes 27 01 01.
    EXPECT_TRUE(LogHas("new version (11.5.270101) is updated in settings file"));
}

// The computer itself is not restarted: the run leaves a log line and an autostart entry that
// starts the application once at the next session.
TEST_F(UpdateProcessTest, ARestartOfTheComputerIsOnlyToldAndItsRunOnceEntryRemovesItself)
{
    CUpdaterSettings::Instance().ApplyCommandLine(u"-mode hidden -applocation " + Utf8ToUtf16(dir / "app/mivo"));
    ::mkdir((dir / "app").c_str(), 0700);
    // Stands in for the application: it writes a file named started beside itself, wherever it is
    // called from.
    WriteBytes(dir / "app/mivo", "#!/bin/sh\necho started >\"$(dirname \"$0\")/started\"\n");
    ::chmod((dir / "app/mivo").c_str(), 0755);
    ASSERT_TRUE(ParseText("<UPDATEINFO><GENERAL><VERSION>1.0.010101</VERSION><CLOSEAPPLICATION>restartsystemapp"
                          "</CLOSEAPPLICATION></GENERAL></UPDATEINFO>"));
    RunController();
    EXPECT_TRUE(LogHas("restart the computer to complete the update of Mivo"));
    const std::string entry = dir / "config/autostart/mivo-updater-restart-Mivo.desktop";
    ASSERT_TRUE(FileExists(entry));
    EXPECT_EQ(RunShell("desktop-file-validate '" + entry + "'"), 0) << Capture("desktop-file-validate '" + entry + "'");
    // Started as a session starts it (gio reads the Exec line by the Desktop Entry rules): the
    // application runs and the entry is gone.
    if (RunShell("command -v gio >/dev/null") != 0)
        GTEST_SKIP() << "gio is not installed";
    ASSERT_EQ(RunShell("gio launch '" + entry + "'"), 0);
    // gio returns without waiting for the program, so the file is given up to 50 * 100 ms, or 5 s,
    // to appear.
    for (int i = 0; i < 50 && !FileExists(dir / "app/started"); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_TRUE(FileExists(dir / "app/started"));
    // There is no further wait: the check counts on the entry being gone by the time the
    // application has written its file.
    EXPECT_FALSE(FileExists(entry));
}

// Goes the whole way from the shortcut data through the Desktop Entry to a started process, so
// quoting and unquoting are checked against a real launcher.
TEST_F(UpdateProcessTest, AShortcutStartsItsProgramWithEveryArgumentAsWritten)
{
    if (RunShell("command -v gio >/dev/null") != 0)
        GTEST_SKIP() << "gio is not installed";
    // A program in a folder whose name needs quoting; it writes its arguments, one a line.
    const std::string folder = dir / "my $HOME `x` \\ \"tools\"";
    ::mkdir(folder.c_str(), 0700);
    const std::string program = folder + "/args.sh";
    WriteBytes(program, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done >\"" + (dir / "args.txt") + "\"\n");
    ::chmod(program.c_str(), 0755);
    CShortcutData sc;
    sc.targetFile = Utf8ToUtf16(program);
    // Six arguments: the quotes group a b.usi and are not part of it. The rest must arrive as
    // written, with no variable filled in and no command run.
    sc.parameters = u"-open \"a b.usi\" 100% $PATH `id` back\\slash";
    sc.linkFile = Utf8ToUtf16(dir / "links/Args tool.lnk");
    sc.iconIndex = -1;
    // Called directly on the class; no controller has to run to write a shortcut.
    ASSERT_TRUE(CUpdateProcess::CreateShortcut(sc));
    const std::string entry = dir / "links/Args tool.desktop";
    EXPECT_EQ(RunShell("desktop-file-validate '" + entry + "'"), 0) << ReadBytes(entry);
    ASSERT_EQ(RunShell("gio launch '" + entry + "'"), 0) << ReadBytes(entry);
    for (int i = 0; i < 50 && !FileExists(dir / "args.txt"); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // The shell creates the output file before the loop has filled it, so its existence alone does
    // not mean the text is complete.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(ReadBytes(dir / "args.txt"), "-open\na b.usi\n100%\n$PATH\n`id`\nback\\slash\n") << ReadBytes(entry);
}

// Programs named by run actions are started if the SHA-256 digest of their file is listed in the
// update description. Three are tried: one listed, one not listed and one that does not exist.
TEST_F(UpdateProcessTest, AnEventActionStartsOnlyAProgramTheSignedDescriptionVouchesFor)
{
    CUpdaterSettings::Instance().ApplyCommandLine(u"-mode hidden");
    // Writes an executable script that stores its arguments, each followed by a bar, in a file
    // with .ran added to its name. That file shows both that the script ran and what it was given.
    auto script = [this](const std::string& name) {
        const std::string path = dir / name;
        WriteBytes(path, "#!/bin/sh\nprintf '%s|' \"$@\" >\"" + path + ".ran\"\n");
        ::chmod(path.c_str(), 0755);
        return path;
    };
    const std::string vouched = script("vouched.sh"), stranger = script("stranger.sh");
    // The digest is computed from the script just written, so changing the script's text needs no
    // change here. The stranger is a run action with no digest among the files.
    ASSERT_TRUE(ParseText(Description(
        "<FILES><FILE name=\"vouched.sh\"><ACTION type=\"download\"><LOCATION>https://x.example/vouched.sh</LOCATION>"
        "<SHA256>" + Sha256FileHexOf(vouched) + "</SHA256></ACTION></FILE></FILES>"
        "<EVENTS><ONCLOSE>"
        "<ACTION type=\"run\"><LOCATION>" + vouched + "</LOCATION><PARAMETERS>one \"two words\"</PARAMETERS></ACTION>"
        "<ACTION type=\"run\"><LOCATION>" + stranger + "</LOCATION></ACTION>"
        "<ACTION type=\"run\"><LOCATION>" + (dir / "missing.sh") + "</LOCATION></ACTION>"
        "</ONCLOSE></EVENTS>")));
    RunController();
    // The script runs as its own process and may still be working when the run is over.
    for (int i = 0; i < 50 && !FileExists(vouched + ".ran"); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // Two arguments, the quoted one in one piece: printf repeats its format for each.
    EXPECT_EQ(ReadBytes(vouched + ".ran"), "one|two words|");
    EXPECT_FALSE(FileExists(stranger + ".ran"));
    EXPECT_TRUE(LogHas("program " + stranger + " not started: its digest is not in the update description"));
    EXPECT_FALSE(LogContains("missing.sh"));   // no file there: passed over without a line
}

TEST_F(UpdateProcessTest, ACloseApplicationActionAsksTheModeAndAFailedCloseIsAnError)
{
    // running, confirm and closes are what the service, the mode and the closing service answer;
    // ask is the text of ASKUSER, and error says whether the close error is expected in the log.
    struct Case {
        bool running, confirm, closes;
        const char* ask;
        bool error;
    } cases[] = {
        {false, true, true, "true", false},   // not running: nothing
        {true, true, true, "true", false},    // confirmed and closed
        {true, false, true, "true", true},    // the user says no
        {true, true, false, "false", true},   // no question; the close fails
    };
    for (const Case& c : cases) {
        // Names the case in a failure by its values: "101true" is running, refused, would close,
        // with the question asked.
        SCOPED_TRACE(std::to_string(c.running) + std::to_string(c.confirm) + std::to_string(c.closes) + c.ask);
        ASSERT_TRUE(ParseText(Description(std::string("<EVENTS><ONNEWVERSION><ACTION type=\"closeapplication\">"
                                                      "<TITLE>Mivo</TITLE><FILENAME>/opt/mivo/mivo</FILENAME><ASKUSER>") +
                                          c.ask + "</ASKUSER></ACTION></ONNEWVERSION></EVENTS>")));
        int asked = 0, closed = 0;
        bool confirm = c.confirm;
        // Registered anew for each case. The factory refers to variables of this round of the
        // loop, so the one from the round before must not be used again.
        CUpdateProcess::RegisterMode(u"full", [&](CUpdateProcess& p, int task, const std::u16string& name) {
            // Counts the questions and gives the answer set for the case; for the rest it behaves
            // as the recording mode.
            struct Confirming : RecordingMode {
                using RecordingMode::RecordingMode;
                bool ConfirmCloseApplication(const std::u16string&, const std::u16string&) override
                {
                    ++*asked;
                    return confirm;
                }
                int* asked = nullptr;
                bool confirm = true;
            };
            auto m = std::make_unique<Confirming>(p, task, name, Steps(), &journal);
            // The inherited constructor knows nothing of the counter and the answer, so both are
            // set before the mode is handed over.
            m->asked = &asked;
            m->confirm = confirm;
            return std::unique_ptr<IUpdaterMode>(std::move(m));
        });
        auto process = std::make_shared<CUpdateProcess>([](int task) {
            auto t = std::make_shared<ScriptedTask>(task, [](ScriptedTask& t) {
                t.Send(WM_UPDATER_TASKCOMPLETE, t.task);
                t.End();
            }, nullptr);
            return std::static_pointer_cast<CUpdaterTaskThread>(t);
        });
        CUpdateProcess::Services services;
        // Answers for the exact path alone, which also checks that FILENAME reaches the service
        // unchanged.
        services.isApplicationRunning = [&](const std::u16string& p) { return c.running && p == u"/opt/mivo/mivo"; };
        services.closeApplication = [&](const std::u16string&) {
            ++closed;
            return c.closes;
        };
        process->SetServices(services);
        journal.clear();
        process->Run();
        // The question is put when the application runs and ASKUSER is true, which makes one
        // question in the second and third cases.
        EXPECT_EQ(asked, c.running && std::string(c.ask) == "true" ? 1 : 0);
        // The close is tried after a yes or when no question is due. In the third case the refusal
        // keeps it at 0; in the fourth it is tried once without a question and fails.
        EXPECT_EQ(closed, c.running && (c.confirm || std::string(c.ask) == "false") ? 1 : 0);
        EXPECT_EQ(LogHas("ERROR: close app"), c.error);
    }
}

// While paused the controller has to keep the commands that arrive and still react to the resume,
// which is queued behind them.
TEST_F(UpdateProcessTest, APausedControllerHoldsItsMessagesUntilItResumes)
{
    ASSERT_TRUE(ParseText(Description("")));
    UseMode(Steps([](RecordingMode& m, const UpdaterReport& r) {
        if (r.message == WM_UPDATER_TASKCOMPLETE && r.wParam == TASK_CHECKVERSION) {
            // The order of the four is the test: next and finish arrive during the pause, and the
            // resume comes last to set them free.
            m.process.Post(WM_UPDATER_CONTROL, CTRL_PAUSE);
            m.process.Post(WM_UPDATER_CONTROL, CTRL_NEXTTASK);
            m.process.Post(WM_UPDATER_CONTROL, CTRL_FINISH);
            m.process.Post(WM_UPDATER_CONTROL, CTRL_RESUME);
            // Without this Steps would add a next-task command of its own after the resume.
            return true;
        }
        return false;
    }));
    RunController();
    // The held commands ran after the resume, in their order.
    const std::vector<std::string> lines = LogLines();
    // The places of the three log lines show the order of the work. Had the next-task command been
    // carried out during the pause, its line would stand before the resume.
    const auto resume = std::find(lines.begin(), lines.end(), "CUpdateProcess::OnThreadMessage -> resume update process");
    const auto next = std::find(lines.begin(), lines.end(), "starting task: TASK_HTMLMESSAGE");
    const auto finish = std::find(lines.begin(), lines.end(), "CUpdateProcess::OnThreadMessage -> finish update process");
    ASSERT_NE(resume, lines.end());
    EXPECT_LT(resume, next);
    EXPECT_LT(next, finish);
    EXPECT_TRUE(finished);
}
