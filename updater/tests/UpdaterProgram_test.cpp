// The updater program: its start-up (the caller's version, the choice of the run, the single
// instance, a parameter error) and the real `updater` started as a child process in a
// temporary root against the loopback site: the check-only run's exit codes and the hidden
// update run.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "LoopbackSite.h"
#include "ProgramRoot.h"
#include "UpdateFileTestUtil.h"
#include "VersionInfo.h"
#include "app/UpdaterApp.h"
#include "UpdateErrors.h"
#include "UpdaterLanguage.h"
#include "ui/SilentModeText.h"

using namespace updater_test;

namespace {

class UpdaterProgramTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (MakerPublicKeys().empty())
            GTEST_SKIP() << "built without MIVO_UPDATER_KEYS: every description is refused";
    }
    void Publish(const std::string& path, const std::string& bytes)
    {
        const std::string local = root.dir / "tmp/pub";
        WriteSigned(local, bytes);
        site.Put(path, {ReadBytes(local), kDate1});
        site.Put(path + ".sig", {ReadBytes(local + ".sig"), kDate1});
    }
    std::string UpdateFileOption() const { return "-updatefile " + Quote(site.Url("/updatefile.xml")); }

    ProgramRoot root;
    Site site;
};

}  // namespace

TEST(UpdaterStartUp, CallerVersionIsCutOutAndItsDateReordered)
{
    struct Case {
        const char16_t* line;
        const char* version;
        const char* rest;
    } cases[] = {
        {u"-cvers=3.5.270911 -mode hidden", "3.5.110927", "-mode hidden"},
        {u"-mode hidden -cvers=11.0.231116", "11.0.161123", "-mode hidden "},
        {u"-cvers=3.5.270911;-mode hidden", "3.5.110927", "-mode hidden"},
        {u"-cvers=0.0.000000", "0.0.000000", ""},
        {u"-cvers=12345 -log", "12345", "-log"},   // shorter than a date: taken as it is
        {u"-mode full", "", "-mode full"},
    };
    for (const Case& c : cases) {
        std::u16string line = c.line;
        EXPECT_EQ(U8(CUpdaterApp::TakeCallerVersion(line)), c.version) << U8(c.line);
        EXPECT_EQ(U8(line), c.rest) << U8(c.line);
    }
    // The rest goes to the parser: the mode is its option.
    CUpdaterSettings s;
    std::u16string line = u"-cvers=3.5.270911 -mode hidden";
    s.SetCallerVersion(CUpdaterApp::TakeCallerVersion(line));
    s.ReadSettingsFile("/nonexistent/settings.ini");
    s.ApplyCommandLine(line);
    EXPECT_EQ(U8(s.GetMode()), "hidden");
    EXPECT_EQ(U8(s.GetAppVersion()), "3.5.110927");
}

TEST(UpdaterStartUp, TheFirstRunTextFoundAnywhereChoosesTheRun)
{
    using K = CUpdaterApp::RunKind;
    const std::pair<const char16_t*, K> cases[] = {
        {u"", K::Update},
        {u"-mode hidden", K::Update},
        {u"-log", K::Log},
        {u"-updatefile http://x/-log/u.xml", K::Log},   // inside a value too
        {u"-log -proxysettings", K::ProxySettings},
        {u"-checkforupdates -restore", K::Restore},
        {u"-checkforupdates", K::CheckForUpdates},
        {u"-LOG", K::Update},   // case included
    };
    for (const auto& c : cases)
        EXPECT_EQ(static_cast<int>(CUpdaterApp::ChooseRun(c.first)), static_cast<int>(c.second)) << U8(c.first);
}

TEST(UpdaterStartUp, AParameterErrorShowsTheDialogTextAndEndsWithoutARun)
{
    ScratchDir dir;
    dir.UseAsHome();
    std::u16string title, message, detail;
    CUpdaterApp::Windows w;
    w.errorDialog = [&](const std::u16string& t, const std::u16string& m, const std::u16string& d) {
        title = t;
        message = m;
        detail = d;
    };
    bool ran = false;
    w.logViewer = [&] { ran = true; };
    CUpdaterApp::SetWindows(w);
    CUpdaterApp app(u"-cvers=1.0.010120 -timeout abc -log");
    EXPECT_EQ(app.Main(), 0);
    CUpdaterApp::SetWindows({});
    EXPECT_FALSE(ran);
    EXPECT_EQ(U8(title), "Parameter parsing error");
    EXPECT_EQ(U8(message), "The following exception occurred when parsing parameters:\n\n\"Wrong parameter type is used\".\n"
                           "Commandline: -timeout abc -log");
    EXPECT_EQ(U8(detail), "Check if the parameters being used are correct.\n\nIf the error keeps occurring, contact the "
                          "developer at  .");
}

TEST_F(UpdaterProgramTest, CheckOnlyRunAnswersByItsExitCode)
{
    Publish("/updatefile.xml", "<UPDATEINFO><GENERAL><VERSION>4.2.100126</VERSION><SELFUPDATE>false</SELFUPDATE>"
                               "</GENERAL></UPDATEINFO>");
    EXPECT_EQ(root.Run("-checkforupdates -appversion 4.2.0 " + UpdateFileOption()), 1);
    EXPECT_EQ(root.Run("-cvers=4.2.100126 -checkforupdates " + UpdateFileOption()), 2);
    // A description that fails its signature, then no server at all: -1, status 255.
    site.Put("/updatefile.xml.sig", {std::string(64, 'x'), kDate1});
    EXPECT_EQ(root.Run("-checkforupdates -appversion 4.2.0 " + UpdateFileOption()), 255) << ReadBytes(root.dir / "tmp/run.err");
    site.server.Stop();
    EXPECT_EQ(root.Run("-checkforupdates -appversion 4.2.0 " + UpdateFileOption()), 255);
}

TEST_F(UpdaterProgramTest, ASecondUpdaterForTheSameApplicationEndsAtOnce)
{
    // The first run waits on a slow description (10 s), watched until it asks for it.
    Source slow{"<UPDATEINFO/>", kDate1};
    slow.blockDelayMs = 10000;
    site.Put("/updatefile.xml", slow);
    const std::string first = root.Env() + "timeout 600 " + Quote(root.program) + " -cvers=1.0.010120 -mode hidden " +
                              UpdateFileOption() + " >/dev/null 2>&1 & echo $!";
    const std::string pid = Capture(first);
    ASSERT_FALSE(pid.empty());
    while (Pick(root.Log(), {"starting task: TASK_CHECKVERSION"}).empty() && ProgramRuns(std::stoi(pid)))
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_FALSE(Pick(root.Log(), {"starting task: TASK_CHECKVERSION"}).empty());
    // The second ends while the first still waits: it did not wait for the first.
    EXPECT_EQ(root.Run("-cvers=2.0.010120 -mode hidden -log"), 0);
    EXPECT_TRUE(ProgramRuns(std::stoi(pid))) << "the second run waited for the first to end";
    // The second changed nothing: the first's log is whole, with the first's command line.
    const std::vector<std::string> log = root.Log();
    EXPECT_FALSE(Pick(log, {"Commandline: -mode hidden -updatefile"}).empty());
    EXPECT_TRUE(Pick(log, {"-log"}).empty());
    // Another application's updater is not held back.
    EXPECT_EQ(root.Run("-appname Other -checkforupdates -updatefile http://127.0.0.1:9/u.xml"), 255);
    ::kill(std::stoi(pid), SIGTERM);
}

TEST_F(UpdaterProgramTest, HiddenRunChecksDownloadsAndLogsItsTasksInOrder)
{
    const std::string payload = Pattern(70000, 3);
    Publish("/updatefile.xml",
            "<UPDATEINFO><GENERAL><VERSION>11.0.011226</VERSION><SELFUPDATE>false</SELFUPDATE></GENERAL>"
            "<FILES><FILE name=\"tool.bin\"><ACTION type=\"download\"><LOCATION>" + site.Url("/tool.bin") +
            "</LOCATION><SHA256>" + Sha256HexOf(payload) + "</SHA256></ACTION></FILE></FILES></UPDATEINFO>");
    site.Put("/tool.bin", {payload, kDate1});
    const int status = root.Run("-cvers=11.0.231116 -mode hidden " + UpdateFileOption());
    EXPECT_EQ(status, 0);
    const std::vector<std::string> log = root.Log();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.front(), "\xEF\xBB\xBFUPDATER LOG FILE");
    const std::vector<std::string> tasks = Pick(log, {"starting task: ", "task ready: "});
    const std::vector<std::string> head = {
        "task ready: TASK_INIT",           "starting task: TASK_CHECKVERSION", "task ready: TASK_CHECKVERSION",
        "starting task: TASK_HTMLMESSAGE", "task ready: TASK_HTMLMESSAGE",     "starting task: TASK_LICENSE",
        "task ready: TASK_LICENSE",        "starting task: TASK_SELECTUPDATE", "task ready: TASK_SELECTUPDATE",
        "starting task: TASK_DOWNLOAD",    "task ready: TASK_DOWNLOAD",        "starting task: TASK_INSTALL",
    };
    ASSERT_GE(tasks.size(), head.size());
    EXPECT_EQ(std::vector<std::string>(tasks.begin(), tasks.begin() + head.size()), head);
    EXPECT_FALSE(Pick(log, {"Commandline: -mode hidden -updatefile "}).empty());
    const std::vector<std::string> took = Pick(log, {"Update took "});
    ASSERT_EQ(took.size(), 1u);
    EXPECT_EQ(took[0].size(), std::string("Update took 0:00:00:000 (hh:mm:ss:ms)").size());
    EXPECT_EQ(log.back(), "Close Updater");
    // Only the description, its signature and the payload were asked for.
    for (const std::string& g : site.Gets())
        EXPECT_TRUE(g.find("/updatefile.xml") != std::string::npos || g.find("/tool.bin") != std::string::npos) << g;
}

TEST_F(UpdaterProgramTest, ARefusedDescriptionStopsTheHiddenRunBeforeAnyDownload)
{
    const std::string payload = "payload";
    Publish("/updatefile.xml",
            "<UPDATEINFO><GENERAL><VERSION>11.0.011226</VERSION><SELFUPDATE>false</SELFUPDATE></GENERAL>"
            "<FILES><FILE name=\"tool.bin\"><ACTION type=\"download\"><LOCATION>" + site.Url("/tool.bin") +
            "</LOCATION><SHA256>" + Sha256HexOf(payload) + "</SHA256></ACTION></FILE></FILES></UPDATEINFO>");
    site.Put("/tool.bin", {payload, kDate1});
    // Signed by a key that is not the maker's.
    const std::string local = root.dir / "tmp/other";
    WriteBytes(local, ReadBytes(root.dir / "tmp/pub"));
    SignFile(local, "other.key");
    site.Put("/updatefile.xml.sig", {ReadBytes(local + ".sig"), kDate1});
    EXPECT_EQ(root.Run("-cvers=11.0.231116 -mode hidden -ftpusername u -ftppassword s3cret " + UpdateFileOption()), 0);
    const std::vector<std::string> log = root.Log();
    EXPECT_FALSE(Pick(log, {"Commandline: -mode hidden -ftpusername u -ftppassword *** -updatefile"}).empty());
    for (const std::string& l : log)
        EXPECT_EQ(l.find("s3cret"), std::string::npos) << l;
    // The log run without its viewer's window shows the same log on the standard output.
    const std::string shown = Capture(root.Env() + Quote(root.program) + " -log");
    EXPECT_NE(shown.find("UPDATEFILE SIGNATURE ERROR"), std::string::npos) << shown;
    EXPECT_FALSE(Pick(log, {"UPDATEFILE SIGNATURE ERROR"}).empty());
    EXPECT_FALSE(Pick(log, {"ERROR: file updatefile.xml corrupt"}).empty());
    EXPECT_TRUE(Pick(log, {"starting task: TASK_DOWNLOAD"}).empty());
    EXPECT_EQ(LastTaskReady(log), "task ready: TASK_ROLLBACK");
    for (const std::string& g : site.Gets())
        EXPECT_EQ(g.find("/tool.bin"), std::string::npos) << g;
}

// The program of a build given no maker key, against a site whose description is signed with
// the test key: it asks the site for nothing, logs why, answers the check-only run with -1 and
// says in the language of the installation that it has no key and where one comes from.
TEST(UpdaterWithoutKey, NothingIsFetchedAndTheReasonIsSaid)
{
    ProgramRoot root(MIVO_UPDATER_NOKEY_PROGRAM);
    root.ShipLanguageFiles();
    Site site;
    const std::string local = root.dir / "tmp/pub";
    WriteSigned(local, "<UPDATEINFO><GENERAL><VERSION>11.0.011226</VERSION><SELFUPDATE>false</SELFUPDATE></GENERAL>"
                       "</UPDATEINFO>");
    site.Put("/updatefile.xml", {ReadBytes(local), kDate1});
    site.Put("/updatefile.xml.sig", {ReadBytes(local + ".sig"), kDate1});
    const std::string option = "-updatefile " + Quote(site.Url("/updatefile.xml"));
    EXPECT_EQ(root.Run("-checkforupdates -appversion 4.2.0 " + option), 255);
    EXPECT_EQ(root.Run("-cvers=11.0.231116 -mode hidden " + option), 0);
    const std::vector<std::string> log = root.Log();
    EXPECT_FALSE(Pick(log, {"ERROR: no maker key built in, no update can be verified"}).empty());
    EXPECT_TRUE(Pick(log, {"starting task: TASK_DOWNLOAD"}).empty());
    EXPECT_TRUE(Pick(log, {"corrupt"}).empty()) << "no key is not a damaged file";
    EXPECT_TRUE(site.Gets().empty());

    // The texts a user reads, French as shipped and the built-in English, whole.
    CUpdaterLanguage& lng = CUpdaterLanguage::Instance();
    ASSERT_TRUE(lng.Load(std::string(MIVO_SOURCE_DIR) + "/updater/lng/french.xml", u"french", false));
    EXPECT_EQ(SilentErrorText(UPDATE_ERROR_NOKEY, u""),
              u"Cette installation n'a pas de cl\u00e9 de mise \u00e0 jour\u00a0: elle ne peut pas se mettre \u00e0 jour");
    const std::u16string more = lng.GetString(10179);
    EXPECT_NE(more.find(u"MIVO_UPDATER_KEYS"), std::u16string::npos);
    EXPECT_NE(more.find(u"fournisseur"), std::u16string::npos);
    lng.Reset();
    EXPECT_EQ(SilentErrorText(UPDATE_ERROR_NOKEY, u""), u"This installation has no update key: it cannot update");
}

TEST(UpdaterProgramRecord, TheProgramCarriesTheProjectsVersion)
{
    CVersionInfo info;
    ASSERT_TRUE(info.Load(MIVO_UPDATER_PROGRAM));
    EXPECT_EQ(info.GetFileVersion(), MIVO_VERSION_TEXT);
    EXPECT_EQ(info.GetInternalName(), "updater");
}
