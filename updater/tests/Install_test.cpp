// The install task with its three sub-tasks and backups, and the rollback task, on their
// threads with an owner in the controller's place that answers as a mode would.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <thread>

#include "BackUp.h"
#include "FileFunctions.h"
#include "InstallTestUtil.h"
#include "RegistryValue.h"
#include "RunningApps.h"
#include "UpdateErrors.h"
#include "base/privateprofile.h"

using namespace updater_test;

namespace {

std::string IniValue(const std::string& file, const char16_t* group, const char16_t* key)
{
    char16_t buf[256] = {};
    GetPrivateProfileStringW(group, key, u"<none>", buf, 256, file.c_str());
    return U8(buf);
}

class InstallTest : public InstallFixture
{
protected:
    std::string File(const std::string& name, const std::string& actions, const std::string& extra = "")
    {
        return "<FILE name=\"" + name + "\"" + extra + ">" + actions + "</FILE>";
    }
    std::string Copy(const std::string& from, const std::string& to, bool overwrite = true)
    {
        return "<ACTION type=\"copy\"><OLDLOCATION>" + from + "</OLDLOCATION><NEWLOCATION>" + to +
               "</NEWLOCATION><OVERWRITE>" + (overwrite ? "true" : "false") + "</OVERWRITE></ACTION>";
    }
};

const char* const kKey = "HKEY_CURRENT_USER\\Software\\KALDO\\TestApp\\Settings\\";

// The whole road of a failed update: files, INI and registry written with their backups, then
// a run action naming a missing program stops it, and the rollback puts everything back.
TEST_F(InstallTest, AFailedInstallationRolledBackLeavesTheTreeTheIniAndTheRegistryAsBefore)
{
    WriteBytes(app + "/testapp", "#!/bin/sh\necho 1.0\n");
    chmod((app + "/testapp").c_str(), 0755);
    WriteBytes(app + "/readme.txt", "old readme");
    std::filesystem::create_directories(app + "/conf");
    WriteBytes(app + "/conf/app.ini", "[Main]\nmode=old\n");
    ASSERT_TRUE(WriteRegistryValueText(Utf8ToUtf16(std::string(kKey) + "snap"), REG_DWORD, u"7"));
    ASSERT_TRUE(DeleteRegistryValue(Utf8ToUtf16(std::string(kKey) + "fresh")));
    const auto before = Snapshot(app);

    DescribeUpdate("<ENABLEROLLBACK>true</ENABLEROLLBACK>",
             "<FILES>" +
                 File("testapp", Payload("testapp.new", "#!/bin/sh\necho 2.0\n") + Copy(dl + "testapp.new", app + "/testapp")) +
                 File("added", Payload("added.bin", std::string(3000, 'a')) + Copy(dl + "added.bin", app + "/lib/added.bin")) +
                 File("readme", Payload("readme.txt", "new readme") + Copy(dl + "readme.txt", app + "/readme.txt")) +
                 "</FILES><INI><ITEM><LOCATION>" + app + "/conf/app.ini</LOCATION><GROUP>Main</GROUP><KEY>mode</KEY><VALUE>new</VALUE></ITEM>"
                 "<ITEM><LOCATION>" + app + "/conf/more/extra.ini</LOCATION><GROUP>G</GROUP><KEY>k</KEY><VALUE>v</VALUE></ITEM></INI>"
                 "<REGISTRY><ITEM type=\"dword\"><KEY>" + std::string(kKey) + "snap</KEY><VALUE>42</VALUE></ITEM>"
                 "<ITEM type=\"string\"><KEY>" + std::string(kKey) + "fresh</KEY><VALUE>hello</VALUE></ITEM></REGISTRY>");
    auto owner = Install();
    ASSERT_EQ(owner->FirstError(), -1);
    ASSERT_EQ(owner->Count(WM_UPDATER_TASKCOMPLETE, TASK_INSTALL), 1);
    // Installed: new files, INI values (the missing folder made), registry values by type.
    EXPECT_EQ(ReadBytes(app + "/testapp"), "#!/bin/sh\necho 2.0\n");
    EXPECT_EQ(Capture(app + "/testapp"), "2.0\n");
    EXPECT_EQ(ReadBytes(app + "/lib/added.bin"), std::string(3000, 'a'));
    EXPECT_EQ(IniValue(app + "/conf/app.ini", u"Main", u"mode"), "new");
    EXPECT_EQ(IniValue(app + "/conf/more/extra.ini", u"G", u"k"), "v");
    std::u16string value;
    int32_t type = 0;
    ASSERT_TRUE(ReadRegistryValueText(Utf8ToUtf16(std::string(kKey) + "snap"), value, type));
    EXPECT_EQ(U8(value), "42");
    EXPECT_EQ(type, static_cast<int32_t>(REG_DWORD));
    // Progress ends at 100 % for both; the total never goes back.
    const auto totals = owner->Values(WM_UPDATER_TOTALPROGRESS);
    ASSERT_FALSE(totals.empty());
    EXPECT_EQ(totals.back(), 100);
    EXPECT_TRUE(std::is_sorted(totals.begin(), totals.end()));
    EXPECT_EQ(owner->Values(WM_UPDATER_FILEPROGRESS).back(), 100);
    // A completed installation leaves no journal behind.
    EXPECT_FALSE(std::filesystem::exists(InstallSetup::FromServices().journalPath));

    // The rollback of that list.
    auto back = RollBack();
    EXPECT_EQ(back->FirstError(), -1) << [&] { std::string s; for (auto& l : LogLines()) s += l + "\n"; return s; }();
    EXPECT_EQ(back->Values(WM_UPDATER_TOTALPROGRESS).back(), 100);
    EXPECT_EQ(back->Count(WM_UPDATER_TASKCOMPLETE, TASK_ROLLBACK), 1);
    EXPECT_EQ(Snapshot(app), before) << Describe(Snapshot(app)) << "----\n" << Describe(before);
    EXPECT_EQ(Capture(app + "/testapp"), "1.0\n");
    ASSERT_TRUE(ReadRegistryValueText(Utf8ToUtf16(std::string(kKey) + "snap"), value, type));
    EXPECT_EQ(U8(value), "7");
    EXPECT_EQ(type, static_cast<int32_t>(REG_DWORD));
    EXPECT_FALSE(ReadRegistryValueText(Utf8ToUtf16(std::string(kKey) + "fresh"), value, type));
}

}  // namespace

namespace {

// A program of the test that runs until it is ended: a copy of sleep under the
// application's name; with ignoreTerm it does not end on SIGTERM (the ignored signal stays
// ignored across the exec).
class RunningProgram
{
public:
    RunningProgram(const std::string& path, bool ignoreTerm)
    {
        std::filesystem::copy_file("/bin/sleep", path, std::filesystem::copy_options::overwrite_existing);
        chmod(path.c_str(), 0755);
        m_pid = fork();
        if (m_pid == 0) {
            if (ignoreTerm)
                signal(SIGTERM, SIG_IGN);
            execl(path.c_str(), path.c_str(), "60", static_cast<char*>(nullptr));
            _exit(127);
        }
        // Until it runs its own program.
        for (int i = 0; i < 200; ++i) {
            char buf[4096];
            const ssize_t n = readlink(("/proc/" + std::to_string(m_pid) + "/exe").c_str(), buf, sizeof buf);
            if (n > 0 && std::string(buf, static_cast<size_t>(n)).find(path) != std::string::npos)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    ~RunningProgram() { Stop(); }
    // Whether it still runs (it is reaped when it has ended).
    bool Alive()
    {
        if (m_pid <= 0)
            return false;
        int status = 0;
        if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
            m_pid = -1;
            return false;
        }
        return true;
    }
    void Stop()
    {
        if (m_pid > 0) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
            m_pid = -1;
        }
    }
    // Reaps it as soon as it ends (the updater sees no zombie as running anyway).
    void ReapInBackground()
    {
        const pid_t pid = m_pid;
        m_pid = -1;
        std::thread([pid] { waitpid(pid, nullptr, 0); }).detach();
    }

private:
    pid_t m_pid = -1;
};

TEST_F(InstallTest, ClosingTheRunningApplicationByItsCloseApplicationMode)
{
    WriteBytes(dl + "payload", "x");
    const std::string files = "<FILES>" + File("p", Payload("p.txt", "payload") + Copy(dl + "p.txt", app + "/p.txt")) + "</FILES>";
    {
        // "false": nothing asked although it runs; the install goes on.
        RunningProgram program(app + "/testapp", false);
        DescribeUpdate("<CLOSEAPPLICATION>false</CLOSEAPPLICATION>", files);
        auto answers = std::make_shared<ScriptedAnswers>();
        auto owner = Install(answers);
        EXPECT_EQ(owner->FirstError(), -1);
        EXPECT_EQ(owner->Count(WM_UPDATER_QUESTION), 0);
        EXPECT_TRUE(program.Alive());
    }
    {
        // "true", answered yes: asked to close, it closes, the install goes on.
        RunningProgram program(app + "/testapp", false);
        DescribeUpdate("<CLOSEAPPLICATION>true</CLOSEAPPLICATION>", files);
        auto answers = std::make_shared<ScriptedAnswers>();
        auto owner = Install(answers);
        EXPECT_EQ(owner->FirstError(), -1);
        EXPECT_EQ(answers->Asked(QUESTION_CLOSEAPPLICATION), 1);
        EXPECT_EQ(answers->Asked(QUESTION_FORCECLOSEAPPLICATION), 0);
        EXPECT_FALSE(program.Alive());
        EXPECT_TRUE(CUpdaterRunState::Instance().IsApplicationClosed());
    }
    {
        // Hidden answers and a program that ignores the polite close: it is not ended by
        // force, and the install ends with UPDATE_ERROR_CLOSEAPP before touching a file.
        RunningProgram program(app + "/testapp", true);
        DescribeUpdate("<CLOSEAPPLICATION>true</CLOSEAPPLICATION>", files);
        std::filesystem::remove(app + "/p.txt");
        auto owner = Install();
        EXPECT_EQ(owner->FirstError(), UPDATE_ERROR_CLOSEAPP);
        EXPECT_EQ(owner->Count(WM_UPDATER_QUESTION, QUESTION_FORCECLOSEAPPLICATION), 1);
        EXPECT_TRUE(program.Alive());
        EXPECT_FALSE(std::filesystem::exists(app + "/p.txt"));
        // Declined at the first question: the same end.
        auto no = std::make_shared<ScriptedAnswers>();
        no->answer = [](long, const std::u16string&) { return false; };
        EXPECT_EQ(Install(no)->FirstError(), UPDATE_ERROR_CLOSEAPP);
        // An explicit "End now" ends it.
        auto endNow = std::make_shared<ScriptedAnswers>();
        EXPECT_EQ(Install(endNow)->FirstError(), -1);
        EXPECT_EQ(endNow->Asked(QUESTION_FORCECLOSEAPPLICATION), 1);
        EXPECT_FALSE(program.Alive());
    }
    {
        // "user": a yes while it still runs asks again; once the user has closed it, on.
        RunningProgram program(app + "/testapp", true);
        DescribeUpdate("<CLOSEAPPLICATION>user</CLOSEAPPLICATION>", files);
        auto answers = std::make_shared<ScriptedAnswers>();
        answers->answer = [&](long q, const std::u16string&) {
            if (q == QUESTION_CLOSEAPPLICATION && answers->asked[q] == 3)
                program.Stop();
            return true;
        };
        auto owner = Install(answers);
        EXPECT_EQ(owner->FirstError(), -1);
        EXPECT_EQ(answers->Asked(QUESTION_CLOSEAPPLICATION), 3);
        EXPECT_EQ(answers->Asked(QUESTION_FORCECLOSEAPPLICATION), 0);
    }
}

TEST_F(InstallTest, AFailingActionStopsTheFilesAndTheRollbackRestoresWhatWasDone)
{
    WriteBytes(app + "/a.txt", "old a");
    const auto before = Snapshot(app);
    const std::string first = File("a", Payload("a.txt", "new a") + Copy(dl + "a.txt", app + "/a.txt"));
    const std::string second = File("b", Payload("b.txt", "new b") + Copy(dl + "b.txt", app + "/sub/b.txt"));
    const struct {
        const char* name;
        std::string failing;
        long error;
    } cases[] = {
        {"run of a missing program", File("r", "<ACTION type=\"run\"><LOCATION>" + app + "/missing</LOCATION></ACTION>"),
         UPDATE_ERROR_FILENOTFOUND},
        {"copy worker that fails", File("c", Copy(dl + "nothing-there", app + "/c.txt")), UPDATE_ERROR_COPYFILE},
        {"target under an empty-rooted variable", File("s", Copy(dl + "a.txt", "%system%/mivo-evil.txt")),
         UPDATE_ERROR_WRITEFILE},
        {"target outside the installation", File("o", Copy(dl + "a.txt", dir / "outside.txt")), UPDATE_ERROR_WRITEFILE},
        {"program without a trusted digest", File("t", "<ACTION type=\"run\"><LOCATION>/bin/true</LOCATION></ACTION>"),
         UPDATE_ERROR_RUNFILE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DescribeUpdate("<ENABLEROLLBACK>true</ENABLEROLLBACK>", "<FILES>" + first + second + c.failing + "</FILES>");
        CRollbackList::Instance().Clear();
        auto owner = Install();
        EXPECT_EQ(owner->FirstError(), c.error);
        EXPECT_EQ(owner->Count(WM_UPDATER_TASKCOMPLETE), 0);
        EXPECT_EQ(ReadBytes(app + "/sub/b.txt"), "new b");
        // The journal holds what the rollback needs.
        EXPECT_TRUE(std::filesystem::exists(InstallSetup::FromServices().journalPath));
        auto back = RollBack();
        EXPECT_EQ(back->FirstError(), -1);
        EXPECT_EQ(Snapshot(app), before) << Describe(Snapshot(app));
        EXPECT_FALSE(std::filesystem::exists("/mivo-evil.txt"));
        EXPECT_FALSE(std::filesystem::exists(dir / "outside.txt"));
        EXPECT_FALSE(std::filesystem::exists(InstallSetup::FromServices().journalPath));
    }
}

TEST_F(InstallTest, APayloadChangedSinceItWasFetchedIsNeitherCopiedNorRunNorExtracted)
{
    WriteBytes(dir / "s.sh", "#!/bin/sh\ntouch " + (dir / "ran") + "\n");
    ASSERT_EQ(RunShell("cd '" + dir.path() + "' && zip -q pack.zip s.sh"), 0);
    const std::string zipBytes = ReadBytes(dir / "pack.zip");
    const struct {
        const char* name;
        std::string payload, file, actions;
    } cases[] = {
        {"copy", "c.txt", "good", Copy(dl + "c.txt", app + "/c.txt")},
        {"run", "r.sh", "#!/bin/sh\ntouch " + (dir / "ran") + "\n",
         "<ACTION type=\"run\"><LOCATION>" + dl + "r.sh</LOCATION><WAIT>true</WAIT></ACTION>"},
        {"unzip", "u.zip", zipBytes,
         "<ACTION type=\"unzip\"><LOCATION>" + dl + "u.zip</LOCATION><DESTINATION>" + app + "/u</DESTINATION></ACTION>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DescribeUpdate("", "<FILES>" + File(c.name, Payload(c.payload, c.file) + c.actions) + "</FILES>");
        chmod((dl + c.payload).c_str(), 0755);
        std::string changed = c.file;
        changed[changed.size() / 2] ^= 1;
        WriteBytes(dl + c.payload, changed);
        auto owner = Install();
        EXPECT_EQ(owner->FirstError(), UPDATE_ERROR_FILECORRUPT);
        EXPECT_FALSE(std::filesystem::exists(app + "/c.txt"));
        EXPECT_FALSE(std::filesystem::exists(app + "/u"));
        EXPECT_FALSE(std::filesystem::exists(dir / "ran"));
    }
}

TEST_F(InstallTest, ArchivesAreExtractedWithTheirModesAndUnsafeEntriesAreRefused)
{
    // A script archived with its execute bit, extracted and run with WAIT: its marker exists
    // when the install has gone on.
    WriteBytes(dir / "tool.sh", "#!/bin/sh\necho done > \"$1\"\n");
    chmod((dir / "tool.sh").c_str(), 0755);
    ASSERT_EQ(RunShell("cd '" + dir.path() + "' && zip -q good.zip tool.sh"), 0);
    ASSERT_EQ(RunShell("cd '" + dir.path() + "' && python3 -c \"import zipfile; zipfile.ZipFile('empty.zip','w').close()\""), 0);
    std::filesystem::create_directories(app + "/tools");
    WriteBytes(app + "/tools/keep.txt", "kept");
    const auto before = Snapshot(app);
    DescribeUpdate("<ENABLEROLLBACK>true</ENABLEROLLBACK>",
                   "<FILES>" +
                       File("tools", Payload("good.zip", ReadBytes(dir / "good.zip")) +
                                         "<ACTION type=\"unzip\"><LOCATION>" + dl + "good.zip</LOCATION><DESTINATION>" + app +
                                         "/tools</DESTINATION></ACTION><ACTION type=\"run\"><LOCATION>" + app +
                                         "/tools/tool.sh</LOCATION><PARAMETERS>\"" + (dir / "marker file") +
                                         "\"</PARAMETERS><WAIT>true</WAIT></ACTION>") +
                       File("empty", Payload("empty.zip", ReadBytes(dir / "empty.zip")) +
                                         "<ACTION type=\"unzip\"><LOCATION>" + dl + "empty.zip</LOCATION><DESTINATION>" + app +
                                         "/empty</DESTINATION></ACTION>") +
                       "</FILES>");
    auto owner = Install();
    std::u16string failed;
    ASSERT_EQ(owner->FirstError(&failed), -1) << U8(failed);
    EXPECT_EQ(owner->Count(WM_UPDATER_TASKCOMPLETE), 1);
    struct stat st{};
    ASSERT_EQ(stat((app + "/tools/tool.sh").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0755u);
    EXPECT_EQ(ReadBytes(dir / "marker file"), "done\n");
    // The whole DESTINATION was saved: the rollback takes the extracted file out again.
    bool folderSaved = false;
    for (const RollbackEntry& e : CRollbackList::Instance().GetEntries())
        folderSaved = folderSaved || (e.kind == RESTORE_COPY && U8(e.second) == app + "/tools");
    EXPECT_TRUE(folderSaved);
    RollBack();
    EXPECT_EQ(Snapshot(app), before) << Describe(Snapshot(app));

    // Entries that leave the folder, and links, are refused before anything is written.
    const std::string outside = dir / "evil";
    const struct {
        const char* name;
        std::string script;
    } evil[] = {
        {"parent", "z.writestr('ok.txt','ok'); z.writestr('../evil','x')"},
        {"absolute", "z.writestr('ok.txt','ok'); z.writestr('" + outside + "','x')"},
        {"link", "z.writestr('ok.txt','ok'); i=zipfile.ZipInfo('evil'); i.create_system=3; "
                 "i.external_attr=(0o120777<<16); z.writestr(i,'" + outside + "')"},
    };
    for (const auto& e : evil) {
        SCOPED_TRACE(e.name);
        ASSERT_EQ(RunShell("cd '" + dir.path() + "' && python3 -c \"import zipfile; z=zipfile.ZipFile('evil.zip','w'); " +
                           e.script + "; z.close()\""), 0);
        DescribeUpdate("", "<FILES>" +
                               File("evil", Payload("evil.zip", ReadBytes(dir / "evil.zip")) +
                                                "<ACTION type=\"unzip\"><LOCATION>" + dl + "evil.zip</LOCATION><DESTINATION>" +
                                                app + "/x/y</DESTINATION></ACTION>") +
                               "</FILES>");
        auto refused = Install();
        EXPECT_EQ(refused->FirstError(), UPDATE_ERROR_UNZIPFILE);
        EXPECT_FALSE(std::filesystem::exists(outside));
        EXPECT_FALSE(std::filesystem::exists(app + "/x/evil"));
        EXPECT_FALSE(std::filesystem::exists(app + "/x/y/ok.txt"));
    }
}

TEST_F(InstallTest, DeleteRegistryTypesAndTheDownloadOnlyWeight)
{
    WriteBytes(app + "/old.txt", "old");
    WriteBytes(app + "/gone.txt", "gone");
    const std::string key = std::string(kKey);
    DescribeUpdate("<ENABLEROLLBACK>true</ENABLEROLLBACK>",
                   "<FILES>" + File("dl", Payload("only.bin", std::string(5000, 'd'))) +
                       File("del", "<ACTION type=\"delete\"><LOCATION>" + app + "/old.txt</LOCATION><ASKUSER>true</ASKUSER></ACTION>"
                                   "<ACTION type=\"delete\"><LOCATION>" + app + "/gone.txt</LOCATION></ACTION>") +
                       "</FILES><REGISTRY><ITEM type=\"dword\"><KEY>" + key + "n</KEY><VALUE>42</VALUE></ITEM>"
                       "<ITEM type=\"dword\"><KEY>" + key + "abc</KEY><VALUE>abc</VALUE></ITEM>"
                       "<ITEM type=\"dword\"><KEY>" + key + "neg</KEY><VALUE>-5x</VALUE></ITEM>"
                       "<ITEM type=\"binary\"><KEY>" + key + "bin</KEY><VALUE>00,ff 10</VALUE></ITEM></REGISTRY>");
    // A file whose only action is a download weighs nothing here; a delete 1 and its backup 1.
    CInstallFiles files(CUpdateFile::Instance(), MakeSetup(), std::make_shared<CInstallTargets>(), true);
    EXPECT_EQ(files.GetFileWeight(*CUpdateFile::Instance().GetFile(0)), 0);
    EXPECT_EQ(files.GetFileWeight(*CUpdateFile::Instance().GetFile(1)), 4);
    EXPECT_EQ(files.GetTotal(), 4);
    auto no = std::make_shared<ScriptedAnswers>();
    no->answer = [](long, const std::u16string&) { return false; };
    auto owner = Install(no);
    ASSERT_EQ(owner->FirstError(), -1);
    EXPECT_EQ(no->Asked(QUESTION_DELETEFILE), 1);
    EXPECT_TRUE(std::filesystem::exists(app + "/old.txt"));   // answered no: kept
    EXPECT_FALSE(std::filesystem::exists(app + "/gone.txt"));  // not asked: deleted
    EXPECT_EQ(owner->Values(WM_UPDATER_TOTALPROGRESS).back(), 100);
    const struct {
        const char* name;
        int32_t type;
        const char* text;
    } values[] = {{"n", REG_DWORD, "42"}, {"abc", REG_DWORD, "0"}, {"neg", REG_DWORD, "-5"}, {"bin", REG_BINARY, "00ff10"}};
    for (const auto& v : values) {
        std::u16string text;
        int32_t type = 0;
        ASSERT_TRUE(ReadRegistryValueText(Utf8ToUtf16(key + v.name), text, type)) << v.name;
        EXPECT_EQ(type, v.type) << v.name;
        EXPECT_EQ(U8(text), v.text) << v.name;
    }
}

}  // namespace
