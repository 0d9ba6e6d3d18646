// Helpers of the installation tests: an application folder in the scratch home, a description
// whose payloads the test writes into the download folder with their digests, an owner in the
// controller's place that answers the tasks' questions through IInstallQuestions, and tree
// snapshots (path, digest, mode) to compare before and after.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <condition_variable>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>

#include "InstallQuestions.h"
#include "InstallTargets.h"
#include "InstallTask.h"
#include "RestoreInfo.h"
#include "RollbackTask.h"
#include "UpdateFileTestUtil.h"
#include "crypto/Crypto.h"

namespace updater_test {

// Answers the questions of the task it is told, records every report.
class AnsweringOwner : public IUpdaterOwner
{
public:
    // A null pointer is allowed: reports are then recorded and questions stay unanswered.
    explicit AnsweringOwner(std::shared_ptr<IInstallQuestions> questions = std::make_shared<CHiddenInstallAnswers>())
        : m_questions(std::move(questions)) {}
    void SetTask(const std::shared_ptr<CUpdaterTaskThread>& task) { m_task = task; }
    // The lock covers recording alone and is released before the questions and the task are
    // called. Either may lead to another report or to a reader of this owner, and m_mutex is not
    // recursive.
    void PostReport(const UpdaterReport& r) override
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_reports.push_back(r);
            m_cv.notify_all();
        }
        // With no task set, or after the task has ended, the report is kept and nothing is posted.
        auto task = m_task.lock();
        if (!task || !m_questions)
            return;
        // The answer goes back with the question's own number in wParam, so the task can tell
        // which question it belongs to. A warning has no answer; the task is just told to go on.
        if (r.message == WM_UPDATER_QUESTION)
            task->Post(WM_UPDATER_ANSWER, r.wParam, AnswerInstallQuestion(*m_questions, r.wParam, r.text));
        else if (r.message == WM_UPDATER_WARNING) {
            m_questions->WarnRegistrationFailed(r.text);
            task->Post(WM_UPDATER_CONTINUE);
        }
    }
    // Waits at most the time for a report of that message (or, with stopAtError, any error).
    bool WaitFor(unsigned message, bool stopAtError = true, int seconds = 20)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        // The predicate looks through all reports recorded so far, so one that came before the
        // call counts and cannot be missed. By default an error also gives true; callers that care
        // must ask FirstError. False means that the time ran out.
        return m_cv.wait_for(lock, std::chrono::seconds(seconds), [&] {
            for (const auto& r : m_reports)
                if (r.message == message || (stopAtError && r.message == WM_UPDATER_ERROR))
                    return true;
            return false;
        });
    }
    std::vector<UpdaterReport> Reports()
    {
        // Returns a copy, so Values, Count and FirstError can walk the list without the lock while
        // the task goes on reporting.
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_reports;
    }
    std::vector<long> Values(unsigned message)
    {
        std::vector<long> v;
        for (const auto& r : Reports())
            if (r.message == message)
                v.push_back(r.wParam);
        return v;
    }
    int Count(unsigned message, long wParam = -1)
    {
        int n = 0;
        // A negative wParam stands for any value: Count(m) counts all reports of m, Count(m, 0)
        // those with 0.
        for (const auto& r : Reports())
            if (r.message == message && (wParam < 0 || r.wParam == wParam))
                ++n;
        return n;
    }
    // The first error's code, -1 without one.
    long FirstError(std::u16string* text = nullptr)
    {
        for (const auto& r : Reports())
            if (r.message == WM_UPDATER_ERROR) {
                if (text)
                    *text = r.text;
                return r.wParam;
            }
        return -1;
    }

private:
    std::shared_ptr<IInstallQuestions> m_questions;
    // Weak, so the owner does not keep a task alive or form a cycle with it.
    std::weak_ptr<CUpdaterTaskThread> m_task;
    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::vector<UpdaterReport> m_reports;
};

// Answers scripted by a function per question, counting them.
class ScriptedAnswers : public IInstallQuestions
{
public:
    std::function<bool(long, const std::u16string&)> answer = [](long, const std::u16string&) { return true; };
    std::map<long, int> asked;
    int warnings = 0;
    bool Ask(long q, const std::u16string& t)
    {
        // The script runs with m held. It must not call Asked() or another method of this object,
        // which would lock the same mutex again. The question is counted before the answer is
        // known.
        std::lock_guard<std::mutex> lock(m);
        ++asked[q];
        return answer(q, t);
    }
    bool AskCloseApplication(const std::u16string& t) override { return Ask(QUESTION_CLOSEAPPLICATION, t); }
    bool ConfirmForcedClose(const std::u16string& t) override { return Ask(QUESTION_FORCECLOSEAPPLICATION, t); }
    bool AskDeleteFile(const std::u16string& t) override { return Ask(QUESTION_DELETEFILE, t); }
    bool AskRegisterFile(const std::u16string& t) override { return Ask(QUESTION_REGISTERFILE, t); }
    void WarnRegistrationFailed(const std::u16string&) override
    {
        std::lock_guard<std::mutex> lock(m);
        ++warnings;
    }
    int Asked(long q)
    {
        std::lock_guard<std::mutex> lock(m);
        return asked[q];
    }
    std::mutex m;
};

struct FileState {
    std::string digest;
    unsigned mode = 0;
    // Contents and permission bits decide; times and ownership play no part in a comparison.
    bool operator==(const FileState& o) const { return digest == o.digest && mode == o.mode; }
};

// Every file, folder and link below the folder: digest and permission bits.
inline std::map<std::string, FileState> Snapshot(const std::string& folder)
{
    std::map<std::string, FileState> out;
    namespace fs = std::filesystem;
    std::error_code ec;
    // A missing folder gives an empty map, the same as an empty one.
    if (!fs::exists(folder, ec))
        return out;
    for (auto it = fs::recursive_directory_iterator(folder, ec); it != fs::recursive_directory_iterator(); ++it) {
        struct stat st{};
        const std::string p = it->path().string();
        // lstat looks at a link itself and not at its target, so a link to a regular file is
        // recorded as "other".
        if (lstat(p.c_str(), &st) != 0)
            continue;
        FileState s;
        // Drops the file type and keeps the permissions with the setuid, setgid and sticky bits:
        // 0100644 becomes 0644.
        s.mode = st.st_mode & 07777;
        if (S_ISREG(st.st_mode))
            s.digest = mivo_crypto::Sha256FileHex(p);
        else if (S_ISDIR(st.st_mode))
            s.digest = "dir";
        else
            s.digest = "other";
        // Keys are relative: "/a/app/x" below "/a/app" becomes "/x", so snapshots of different
        // folders can be compared. Pass the folder without a trailing slash to keep the keys
        // alike.
        out[p.substr(folder.size())] = s;
    }
    return out;
}

inline std::string Describe(const std::map<std::string, FileState>& tree)
{
    std::string out;
    // The mode is printed in decimal, so 0644 appears as 420.
    for (const auto& [p, s] : tree)
        out += p + " " + s.digest.substr(0, 8) + " " + std::to_string(s.mode) + "\n";
    return out;
}

class InstallFixture : public UpdaterFixture
{
protected:
    void SetUp() override
    {
        UpdaterFixture::SetUp();
        // A skip in the base class returns from its SetUp alone, so this one has to stop by
        // itself.
        if (IsSkipped())
            return;
        app = dir / "app";
        std::filesystem::create_directories(app);
        dl = temp;  // the downloads' folder
        CUpdaterSettings::Instance().ApplyCommandLine(Utf8ToUtf16("-appname TestApp -applocation " + app + "/testapp"));
        ASSERT_TRUE(CUpdaterPaths::Instance().InitUpdaterPaths());
        // Read after InitUpdaterPaths, which follows the command line that names the application.
        // Payload appends names to dl directly, so the path has to end with a separator.
        dl = U8(CUpdaterPaths::Instance().GetUpdaterTempFolder());
        // The rollback list is shared by the whole process. Entries of an earlier test would
        // otherwise be undone in this one's tree.
        CRollbackList::Instance().EndJournal(false);
        CRollbackList::Instance().Clear();
    }
    void TearDown() override
    {
        // Also runs when SetUp failed or skipped, since gtest calls TearDown in those cases too.
        CRollbackList::Instance().EndJournal(false);
        CRollbackList::Instance().Clear();
        UpdaterFixture::TearDown();
    }
    InstallSetup MakeSetup()
    {
        InstallSetup s = InstallSetup::FromServices();
        s.closeWaitMs = 1500;
        s.userCloseRetryMs = 100;
        return s;
    }
    // A payload in the download folder and its download action (with the digest).
    std::string Payload(const std::string& name, const std::string& bytes)
    {
        // The file is put where the download would have left it. The digest is taken from the same
        // bytes, so a test of damage must change the file after this call.
        WriteBytes(dl + name, bytes);
        return "<ACTION type=\"download\"><LOCATION>https://updates.example.com/" + name + "</LOCATION><DESTINATION>" +
               dl + name + "</DESTINATION><SHA256>" + Sha256HexOf(bytes) + "</SHA256></ACTION>";
    }
    // Parses the description built of GENERAL's extra elements and the rest.
    void DescribeUpdate(const std::string& general, const std::string& rest)
    {
        const std::string xml = "<UPDATEINFO><GENERAL><VERSION>2.0.010101</VERSION>" + general + "</GENERAL>" + rest +
                                "</UPDATEINFO>";
        CUpdateFile::Instance().Clear();
        CEventList::Instance().Clear();
        WriteSigned(dir / "updatefile.xml", xml);
        // A failed assertion leaves this helper and not the test that called it.
        ASSERT_TRUE(CUpdateFile::Instance().Parse(dir / "updatefile.xml")) << xml;
    }
    // Runs the install task to its completion or first error; the owner answers.
    std::shared_ptr<AnsweringOwner> Install(std::shared_ptr<IInstallQuestions> questions = nullptr,
                                            InstallSetup setup = InstallSetup())
    {
        auto owner = std::make_shared<AnsweringOwner>(questions ? questions : std::make_shared<CHiddenInstallAnswers>());
        // An empty appName marks a setup that was not given. A caller's own setup needs a name, or
        // all of it is replaced here.
        if (setup.appName.empty())
            setup = MakeSetup();
        auto task = std::make_shared<CInstall>(CUpdateFile::Instance(), setup);
        // Set before Start, so the first question already finds the task to answer.
        owner->SetTask(task);
        task->SetOwner(owner);
        task->Start();
        task->Post(WM_UPDATER_CONTROL, CTRL_START);
        EXPECT_TRUE(owner->WaitFor(WM_UPDATER_TASKCOMPLETE));
        // Posted however the wait ended, so the task is told to stop after an error or a timeout
        // too before it is joined.
        task->Post(WM_UPDATER_CONTROL, CTRL_CANCEL);
        EXPECT_TRUE(task->Join(std::chrono::seconds(10)));
        return owner;
    }
    // The rollback task of the list, to its completion.
    std::shared_ptr<AnsweringOwner> RollBack()
    {
        auto owner = std::make_shared<AnsweringOwner>();
        auto task = CRollback::FromServices();
        task->SetOwner(owner);
        task->Start();
        task->Post(WM_UPDATER_CONTROL, CTRL_START);
        // An error does not end this wait: the rollback is expected to reach its completion even
        // when single steps fail.
        EXPECT_TRUE(owner->WaitFor(WM_UPDATER_TASKCOMPLETE, false));
        EXPECT_TRUE(task->Join(std::chrono::seconds(10)));
        return owner;
    }

    std::string app, dl;
};

}  // namespace updater_test
