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
#include "SectionsFile.h"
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
    WriteBytes(prog, "#!/bin/sh\necho 1.0\n");
    chmod((prog).c_str(), 0755);
    WriteBytes(app + "/readme.txt", "old readme");
    std::filesystem::create_directories(app + "/conf");
    WriteBytes(app + "/conf/app.ini", "[Main]\nmode=old\n");
    ASSERT_TRUE(WriteRegistryValueText(Utf8ToUtf16(std::string(kKey) + "snap"), REG_DWORD, u"7"));
    ASSERT_TRUE(DeleteRegistryValue(Utf8ToUtf16(std::string(kKey) + "fresh")));
    const auto before = Snapshot(app);

    DescribeUpdate("<ENABLEROLLBACK>true</ENABLEROLLBACK>",
             "<FILES>" +
                 File("testapp", Payload("testapp.new", "#!/bin/sh\necho 2.0\n") + Copy(dl + "testapp.new", prog)) +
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
    EXPECT_EQ(ReadBytes(prog), "#!/bin/sh\necho 2.0\n");
    EXPECT_EQ(Capture(prog), "2.0\n");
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
    EXPECT_EQ(Capture(prog), "1.0\n");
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
        RunningProgram program(prog, false);
        DescribeUpdate("<CLOSEAPPLICATION>false</CLOSEAPPLICATION>", files);
        auto answers = std::make_shared<ScriptedAnswers>();
        auto owner = Install(answers);
        EXPECT_EQ(owner->FirstError(), -1);
        EXPECT_EQ(owner->Count(WM_UPDATER_QUESTION), 0);
        EXPECT_TRUE(program.Alive());
    }
    {
        // "true", answered yes: asked to close, it closes, the install goes on.
        RunningProgram program(prog, false);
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
        RunningProgram program(prog, true);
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
        RunningProgram program(prog, true);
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
        // What a copy or an extraction reads must lie inside the installation too.
        {"copy of the system's password list", File("p", Copy("/etc/passwd", app + "/passwd")), UPDATE_ERROR_COPYFILE},
        {"copy source climbing out of the downloads",
         File("q", Copy(dl + "../../../../../../../../../../../../etc/passwd", app + "/passwd")), UPDATE_ERROR_COPYFILE},
        {"copy source outside the installation", File("u", Copy(dir / "secret.txt", app + "/secret.txt")),
         UPDATE_ERROR_COPYFILE},
        {"archive outside the installation",
         File("z", "<ACTION type=\"unzip\"><LOCATION>" + (dir / "outside.zip") + "</LOCATION><DESTINATION>" + app +
                       "/fromzip</DESTINATION></ACTION>"),
         UPDATE_ERROR_UNZIPFILE},
    };
    WriteBytes(dir / "secret.txt", "secret");
    ASSERT_EQ(RunShell("cd '" + dir.path() + "' && python3 -c \"import zipfile; z=zipfile.ZipFile('outside.zip','w'); "
                       "z.writestr('x.txt','x'); z.close()\""), 0);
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
        EXPECT_FALSE(std::filesystem::exists(app + "/passwd"));
        EXPECT_FALSE(std::filesystem::exists(app + "/secret.txt"));
        EXPECT_FALSE(std::filesystem::exists(app + "/fromzip"));
        EXPECT_FALSE(std::filesystem::exists(InstallSetup::FromServices().journalPath));
    }
}

// A folder named with ".." that climbs to the root and back into the installation: its saved
// copy is made inside the rollback folder, never at the item itself (the backup empties the
// place of its copy first), so the folder keeps its files and the rollback restores it.
TEST_F(InstallTest, ABackupOfAPathWrittenWithDotDotStaysInTheRollbackFolder)
{
    ASSERT_EQ(RunShell("cd '" + dir.path() + "' && python3 -c \"import zipfile; z=zipfile.ZipFile('new.zip','w'); "
                       "z.writestr('new.txt','new'); z.close()\""), 0);
    std::filesystem::create_directories(app + "/tools");
    WriteBytes(app + "/tools/keep.txt", "kept");
    const auto before = Snapshot(app);
    std::string climb = "/";
    for (int i = 0; i < 40; ++i)
        climb += "../";
    const std::string destinations[] = {climb + app.substr(1) + "/tools", app + "/tools/./sub/../"};
    for (const std::string& destination : destinations) {
        SCOPED_TRACE(destination);
        DescribeUpdate("<ENABLEROLLBACK>true</ENABLEROLLBACK>",
                       "<FILES>" +
                           File("tools", Payload("new.zip", ReadBytes(dir / "new.zip")) + "<ACTION type=\"unzip\"><LOCATION>" +
                                             dl + "new.zip</LOCATION><DESTINATION>" + destination +
                                             "</DESTINATION></ACTION>") +
                           "</FILES>");
        CRollbackList::Instance().Clear();
        auto owner = Install();
        std::u16string failed;
        ASSERT_EQ(owner->FirstError(&failed), -1) << U8(failed);
        EXPECT_EQ(ReadBytes(app + "/tools/keep.txt"), "kept");
        EXPECT_EQ(ReadBytes(app + "/tools/new.txt"), "new");
        const std::string rollback = U8(InstallSetup::FromServices().rollbackFolder);
        for (const RollbackEntry& e : CRollbackList::Instance().GetEntries())
            if (e.kind == RESTORE_COPY)
                EXPECT_EQ(U8(e.first).compare(0, rollback.size(), rollback), 0) << U8(e.first);
        RollBack();
        EXPECT_EQ(Snapshot(app), before) << Describe(Snapshot(app));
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

namespace {

// A library built by the system's compiler, registered from its verified payload and
// unregistered by the rollback; one without the export is a warning the user acknowledges.
TEST_F(InstallTest, LibrariesAreRegisteredOnlyFromTheUpdateAndUnregisteredByTheRollback)
{
    if (RunShell("command -v cc >/dev/null") != 0)
        GTEST_SKIP() << "no C compiler";
    const std::string marker = dir / "registrations";
    WriteBytes(dir / "reg.c", "#include <stdio.h>\n#include <stdlib.h>\n"
                              "static void note(const char* t){FILE*f=fopen(getenv(\"MIVO_REG_MARKER\"),\"a\");fputs(t,f);fclose(f);}\n"
                              "long DllRegisterServer(void){note(\"reg\\n\");return 0;}\n"
                              "long DllUnregisterServer(void){note(\"unreg\\n\");return 0;}\n");
    WriteBytes(dir / "plain.c", "int nothing_to_register(void){return 1;}\n");
    ASSERT_EQ(RunShell("cc -shared -fPIC -o '" + (dir / "reg.so") + "' '" + (dir / "reg.c") + "'"), 0);
    ASSERT_EQ(RunShell("cc -shared -fPIC -o '" + (dir / "plain.so") + "' '" + (dir / "plain.c") + "'"), 0);
    dir.Set("MIVO_REG_MARKER", marker);
    WriteBytes(app + "/foreign.so", ReadBytes(dir / "reg.so"));
    auto reg = [&](const std::string& path, bool ask) {
        return "<ACTION type=\"register\"><LOCATION>" + path + "</LOCATION><ASKUSER>" + (ask ? "true" : "false") +
               "</ASKUSER></ACTION>";
    };
    DescribeUpdate("<ENABLEROLLBACK>true</ENABLEROLLBACK>",
                   "<FILES>" +
                       File("reg", Payload("reg.so", ReadBytes(dir / "reg.so")) + Copy(dl + "reg.so", app + "/reg.so") +
                                       reg(app + "/reg.so", true)) +
                       File("plain", Payload("plain.so", ReadBytes(dir / "plain.so")) + Copy(dl + "plain.so", app + "/plain.so") +
                                         reg(app + "/plain.so", true)) +
                       File("foreign", reg(app + "/foreign.so", false)) +
                       "<FILE name=\"attr\">" + Payload("ro.txt", "read only") + Copy(dl + "ro.txt", app + "/ro.txt") +
                       "<ACTION type=\"setfileattr\"><LOCATION>" + app + "/ro.txt</LOCATION><ATTRIBUTES>readonly,hidden</ATTRIBUTES></ACTION></FILE>" +
                       "</FILES>");
    auto answers = std::make_shared<ScriptedAnswers>();
    auto owner = Install(answers);
    ASSERT_EQ(owner->FirstError(), -1);
    EXPECT_EQ(owner->Count(WM_UPDATER_TASKCOMPLETE, TASK_INSTALL), 1);
    // Registered once: the library of the update; the one without the export warned and was
    // acknowledged; the library that is not from the update was not loaded.
    EXPECT_EQ(ReadBytes(marker), "reg\n");
    EXPECT_EQ(answers->Asked(QUESTION_REGISTERFILE), 2);
    EXPECT_EQ(answers->warnings, 1);
    EXPECT_EQ(owner->Count(WM_UPDATER_WARNING, WARNING_REGISTERFILE), 1);
    struct stat st{};
    ASSERT_EQ(stat((app + "/ro.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0222, 0u);
    RollBack();
    // Only what was registered is unregistered.
    EXPECT_EQ(ReadBytes(marker), "reg\nunreg\n");
    EXPECT_FALSE(std::filesystem::exists(app + "/reg.so"));
}

}  // namespace

namespace {

// After a completed update: restoreinfo.xml built from the rollback list and the sections, read
// back by a later run, and the restore returns the tree to the state before the update.
TEST_F(InstallTest, RestoreAfterACompletedUpdateReturnsTheTreeFromRestoreInfo)
{
    WriteBytes(prog, "#!/bin/sh\necho 1.0\n");
    chmod((prog).c_str(), 0755);
    std::filesystem::create_directories(app + "/docs");
    WriteBytes(app + "/docs/old.txt", "old doc");
    std::filesystem::create_directories(dir / "docs");
    WriteBytes(dir / "docs/new.txt", "new doc");
    ASSERT_EQ(RunShell("cd '" + dir.path() + "' && zip -q -r docs.zip docs"), 0);
    const auto before = Snapshot(app);
    DescribeUpdate("<ENABLEROLLBACK>true</ENABLEROLLBACK>",
                   "<FILES>" +
                       File("testapp", Payload("t.new", "#!/bin/sh\necho 2.0\n") + Copy(dl + "t.new", prog)) +
                       File("docs", Payload("docs.zip", ReadBytes(dir / "docs.zip")) + "<ACTION type=\"unzip\"><LOCATION>" + dl +
                                        "docs.zip</LOCATION><DESTINATION>" + app + "</DESTINATION></ACTION>") +
                       "</FILES>");
    ASSERT_EQ(Install()->FirstError(), -1);
    EXPECT_EQ(ReadBytes(app + "/docs/new.txt"), "new doc");
    CSectionsFile::Instance().Clear();
    CSectionsFile::Instance().SetSectionVersion(u"Main", u"1.0");
    CRestoreInfo::Instance().Build();
    const std::string path = GetRestoreInfoPath(u"TestApp");
    ASSERT_TRUE(CRestoreInfo::Instance().Write(path));
    EXPECT_EQ(RunShell("xmllint --noout '" + path + "' 2>/dev/null"), 0);
    CRestoreInfo::Instance().Clear();
    CRollbackList::Instance().Clear();
    ASSERT_TRUE(CRestoreInfo::Instance().Read(path));
    EXPECT_EQ(U8(CRestoreInfo::Instance().GetVersion()), "1.0");
    ASSERT_EQ(CRestoreInfo::Instance().GetSectionCount(), 1);
    auto owner = std::make_shared<AnsweringOwner>(nullptr);
    auto task = CRestore::FromServices();
    task->SetOwner(owner);
    task->Start();
    task->Post(WM_UPDATER_CONTROL, CTRL_START);
    ASSERT_TRUE(owner->WaitFor(WM_UPDATER_TASKCOMPLETE));
    EXPECT_TRUE(task->Join(std::chrono::seconds(5)));
    EXPECT_EQ(owner->FirstError(), -1);
    EXPECT_EQ(owner->Values(WM_UPDATER_TOTALPROGRESS).back(), 100);
    EXPECT_EQ(owner->Values(WM_UPDATER_TASKCOMPLETE), (std::vector<long>{CRestore::kTaskRestore}));
    EXPECT_EQ(Snapshot(app), before) << Describe(Snapshot(app));
    EXPECT_EQ(Capture("'" + prog + "'"), "1.0\n");
}

}  // namespace

namespace {

TEST_F(InstallTest, TheRestoreClosesTheApplicationFirstAndStopsWhenItDoesNotClose)
{
    WriteBytes(app + "/created.txt", "c");
    auto restore = [&] {
        auto owner = std::make_shared<AnsweringOwner>(nullptr);
        auto task = std::make_shared<CRestore>(std::vector<RollbackEntry>{{RESTORE_DELETE, Utf8ToUtf16(app + "/created.txt"), u""}},
                                               CInstallTargets(CInstallTargets::DefaultRoots()), u"TestApp",
                                               Utf8ToUtf16(prog), 500);
        task->SetOwner(owner);
        task->Start();
        task->Post(WM_UPDATER_CONTROL, CTRL_START);
        EXPECT_TRUE(task->Join(std::chrono::seconds(10)));
        return owner;
    };
    {
        RunningProgram deaf(prog, true);
        auto owner = restore();
        EXPECT_EQ(owner->FirstError(), UPDATE_ERROR_CLOSEAPP);
        EXPECT_EQ(owner->Count(WM_UPDATER_TASKCOMPLETE), 0);
        EXPECT_TRUE(deaf.Alive());
        EXPECT_TRUE(std::filesystem::exists(app + "/created.txt"));
    }
    {
        RunningProgram polite(prog, false);
        polite.ReapInBackground();
        auto owner = restore();
        EXPECT_EQ(owner->FirstError(), -1);
        EXPECT_EQ(owner->Count(WM_UPDATER_TASKCOMPLETE, CRestore::kTaskRestore), 1);
        EXPECT_FALSE(std::filesystem::exists(app + "/created.txt"));
    }
}

}  // namespace

namespace {

// The saved copy cannot be made (its folder is taken by a file): the item is not touched and
// the file sub-task ends with UPDATE_ERROR_COPYFILE; nothing is recorded for it.
TEST_F(InstallTest, AFailedBackupLeavesItsItemUntouched)
{
    WriteBytes(app + "/kept.txt", "user's file");
    std::filesystem::create_directories(dl + "rollback");
    WriteBytes(dl + "rollback/0", "in the way");
    DescribeUpdate("<ENABLEROLLBACK>true</ENABLEROLLBACK>",
                   "<FILES>" + File("kept", Payload("kept.new", "new") + Copy(dl + "kept.new", app + "/kept.txt")) + "</FILES>");
    auto owner = Install();
    EXPECT_EQ(owner->FirstError(), UPDATE_ERROR_COPYFILE);
    EXPECT_EQ(ReadBytes(app + "/kept.txt"), "user's file");
    EXPECT_EQ(CRollbackList::Instance().GetCount(), 0);
    RollBack();
    EXPECT_EQ(ReadBytes(app + "/kept.txt"), "user's file");
}

}  // namespace

namespace {

TEST_F(InstallTest, ADownloadedProgramRunsWithItsArgumentVectorAndIsWaitedFor)
{
    const std::string marker = dir / "args";
    DescribeUpdate("", "<FILES>" +
                           File("setup", Payload("setup.sh", "#!/bin/sh\nsleep 0.3\nfor a in \"$@\"; do echo \"[$a]\"; done > '" +
                                                                  marker + "'\n") +
                                             "<ACTION type=\"run\"><LOCATION>" + dl +
                                             "setup.sh</LOCATION><PARAMETERS>\"a b\" c;rm -rf x $HOME</PARAMETERS>"
                                             "<WAIT>true</WAIT></ACTION>") +
                           "</FILES>");
    chmod((dl + "setup.sh").c_str(), 0644);
    auto owner = Install();
    ASSERT_EQ(owner->FirstError(), -1);
    // Waited for: its output is there when the task completes; no shell read the parameters.
    EXPECT_EQ(ReadBytes(marker), "[a b]\n[c;rm]\n[-rf]\n[x]\n[$HOME]\n");
}

}  // namespace
