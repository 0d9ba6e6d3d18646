// The version check and the check-only run against signed descriptions on the loopback
// site, the tasks on their threads.
#include <gtest/gtest.h>

#include <sys/time.h>

#include "CheckVersion.h"
#include "ConnectionCheck.h"
#include "DownloadTask.h"
#include "Internet.h"
#include "LoopbackSite.h"
#include "SectionsFile.h"
#include "UpdateErrors.h"
#include "UpdateFileTestUtil.h"

using namespace updater_test;

namespace {

class CheckVersionTest : public UpdaterFixture {
protected:
    void SetUp() override
    {
        UpdaterFixture::SetUp();
        if (IsSkipped())
            return;
        CUpdaterSettings& s = CUpdaterSettings::Instance();
        s.SetUpdateFileUrl(Utf8ToUtf16(site.Url("/updatefile.xml")));
        s.SetSelfUpdateLocation(u"");
        s.SetCheckConnection(false);
        s.SetAppVersion(u"4.2.0.9");
        CInternet::Instance().SetTimeout(2000);
    }
    void TearDown() override
    {
        CInternet::Instance().Shutdown();
        CUpdaterSettings::Instance().SetCheckConnection(false);
        UpdaterFixture::TearDown();
    }
    // Puts the description and its signature (by the given key) on the site.
    void Publish(const std::string& path, const std::string& xml, const char* key = "test-maker.key")
    {
        const std::string local = dir / "pub.xml";
        WriteSigned(local, xml, key);
        site.Put(path, {ReadBytes(local), kDate1});
        site.Put(path + ".sig", {ReadBytes(local + ".sig"), kDate1});
    }
    // Runs the check task to its report.
    UpdaterReport Check(std::vector<std::string> probes = {})
    {
        CUpdateFile::Instance().Clear();
        auto owner = std::make_shared<RecordingOwner>();
        auto task = std::make_shared<CCheckVersion>(CInternet::Instance());
        task->SetProbeHosts(probes);
        task->SetOwner(owner);
        task->Start();
        task->Post(WM_UPDATER_CONTROL, CTRL_START);
        EXPECT_TRUE(owner->WaitFor(WM_UPDATER_TASKCOMPLETE));
        // A download that cannot start leaves the task waiting for its end command.
        task->Post(WM_UPDATER_CONTROL, CTRL_FINISH);
        EXPECT_TRUE(task->Join(std::chrono::seconds(3)));
        const auto r = owner->Reports();
        return r.empty() ? UpdaterReport{} : r.back();
    }
    static std::string General(const std::string& version, const std::string& more = "<SELFUPDATE>false</SELFUPDATE>")
    {
        return "<GENERAL><VERSION>" + version + "</VERSION>" + more + "</GENERAL>";
    }

    Site site;
};

bool Is(const UpdaterReport& r, unsigned message, long w) { return r.message == message && r.wParam == w; }

}  // namespace

TEST_F(CheckVersionTest, GeneralVersionDecidesAndTheCheckOnlyRunTellsItByExitCode)
{
    // The description's VERSION ends in its date as DDMMYY, read as YYMMDD: "4.2.100126" is
    // offered as 4.2.260110.
    struct Case {
        const char* offered;
        const char16_t* app;
        unsigned message;
        long code;
        int exit;
    } cases[] = {
        {"4.2.100126", u"4.2.99999", WM_UPDATER_TASKCOMPLETE, TASK_CHECKVERSION, 1},   // parts compare as numbers
        {"4.2.0.10", u"4.2.0.9", WM_UPDATER_TASKCOMPLETE, TASK_CHECKVERSION, 1},        // short: read as written
        {"4.2.100126", u"4.2.260110", WM_UPDATER_ERROR, UPDATE_ERROR_NONEWVERSION, 2},
        {"4.1.100126", u"4.2.0", WM_UPDATER_ERROR, UPDATE_ERROR_NONEWVERSION, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offered);
        CUpdaterSettings::Instance().SetAppVersion(c.app);
        Publish("/updatefile.xml", "<UPDATEINFO>" + General(c.offered) + "<FILES><FILE name=\"f\"><ACTION type=\"download\">"
                                   "<LOCATION>" + site.Url("/payload.bin") + "</LOCATION></ACTION></FILE></FILES></UPDATEINFO>");
        EXPECT_TRUE(Is(Check(), c.message, c.code));
        const size_t before = site.server.Requests().size();
        auto run = std::make_shared<CCheckForUpdatesProcess>(CInternet::Instance());
        EXPECT_EQ(run->Run(std::chrono::seconds(5)), c.exit);
        for (size_t i = before; i < site.server.Requests().size(); ++i)
            EXPECT_EQ(site.server.Requests()[i].find("payload"), std::string::npos) << "only the descriptions";
    }
}

TEST_F(CheckVersionTest, StoppedServerIsAServerErrorAndExitCodeMinusOne)
{
    site.server.Stop();
    const UpdaterReport r = Check();
    EXPECT_TRUE(Is(r, WM_UPDATER_ERROR, UPDATE_ERROR_SERVER));
    EXPECT_EQ(r.text, u"updatefile.xml");
    auto run = std::make_shared<CCheckForUpdatesProcess>(CInternet::Instance());
    EXPECT_EQ(run->Run(std::chrono::seconds(5)), -1);
}

TEST_F(CheckVersionTest, SectionMissingFromTheSectionsFileCountsAsZero)
{
    CSectionsFile::Instance().SetSectionVersion(u"known", u"2.0.0.0");
    struct Case {
        const char* sections;
        bool newer;
    } cases[] = {
        {"<SECTION name=\"known\" version=\"2.0.0.0\"/><SECTION name=\"fresh\" version=\"0.0.0.1\"/>", true},
        {"<SECTION name=\"known\" version=\"2.0.0.0\"/>", false},
        {"<SECTION name=\"known\" version=\"2.0.0.1\"/>", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sections);
        Publish("/updatefile.xml", "<UPDATEINFO>" + General("1.0") + "<SECTIONS>" + c.sections + "</SECTIONS></UPDATEINFO>");
        const UpdaterReport r = Check();
        EXPECT_TRUE(c.newer ? Is(r, WM_UPDATER_TASKCOMPLETE, 1) : Is(r, WM_UPDATER_ERROR, UPDATE_ERROR_NONEWVERSION));
    }
}

TEST_F(CheckVersionTest, FilesCheckedSeparatelyByHashAndByTheServersDate)
{
    const std::string local = dir / "installed.bin";
    WriteBytes(local, "installed bytes");
    std::string md5;
    {
        FILE* p = ::popen(("md5sum '" + local + "'").c_str(), "r");
        char buf[128] = {};
        ASSERT_TRUE(p && std::fgets(buf, sizeof buf, p));
        ::pclose(p);
        md5 = std::string(buf).substr(0, 32);
    }
    // The server's date (kDate1, October 2026) against the local file's.
    site.Put("/payload.bin", {"x", kDate1});
    const std::string download = "<ACTION type=\"download\"><LOCATION>" + site.Url("/payload.bin") + "</LOCATION></ACTION>";
    auto setMtime = [&](long long seconds) {
        timeval t[2] = {{static_cast<time_t>(seconds), 0}, {static_cast<time_t>(seconds), 0}};
        ::utimes(local.c_str(), t);
    };
    // This test program carries the version record MIVO_VERSION_TEXT.
    char self[4096] = {};
    ASSERT_GT(::readlink("/proc/self/exe", self, sizeof self - 1), 0);
    const std::string ownVersion = MIVO_VERSION_TEXT;
    struct Case {
        const char* name;
        std::string file;
        long long mtime;   // of the local file
        bool newer;
    } cases[] = {
        {"version equal", "<FILE name=\"p\" check=\"version\" version=\"" + ownVersion + "\" location=\"" + self + "\"/>", 0, false},
        {"version newer", "<FILE name=\"p\" check=\"version\" version=\"" + ownVersion + ".1\" location=\"" + self + "\"/>", 0, true},
        {"hash equal", "<FILE name=\"a\" check=\"hash\" hash=\"" + md5 + "\" location=\"" + local + "\"/>", 0, false},
        {"hash differs", "<FILE name=\"a\" check=\"hash\" hash=\"00" + md5.substr(2) + "\" location=\"" + local + "\"/>", 0, true},
        {"datetime, server newer", "<FILE name=\"a\" check=\"datetime\" date=\"\" location=\"" + local + "\">" + download + "</FILE>",
         1700000000LL, true},
        {"datetime, local newer", "<FILE name=\"a\" check=\"datetime\" date=\"\" location=\"" + local + "\">" + download + "</FILE>",
         1900000000LL, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.mtime)
            setMtime(c.mtime);
        Publish("/updatefile.xml", "<UPDATEINFO>" + General("9.9", "<SELFUPDATE>false</SELFUPDATE><CHECKSEPARATELY>true</CHECKSEPARATELY>") +
                                   "<FILES>" + c.file + "</FILES></UPDATEINFO>");
        const UpdaterReport r = Check();
        EXPECT_TRUE(c.newer ? Is(r, WM_UPDATER_TASKCOMPLETE, 1) : Is(r, WM_UPDATER_ERROR, UPDATE_ERROR_NONEWVERSION))
            << r.message << " " << r.wParam;
    }
}

TEST_F(CheckVersionTest, DescriptionFailingItsSignatureIsNeverRead)
{
    Publish("/updatefile.xml", "<UPDATEINFO>" + General("99.0") + "</UPDATEINFO>", "other.key");
    int readerSteps = 0;
    CUpdateFile::Instance().SetReaderHook([&](const char*) { ++readerSteps; });
    const UpdaterReport r = Check();
    CUpdateFile::Instance().SetReaderHook(nullptr);
    EXPECT_TRUE(Is(r, WM_UPDATER_ERROR, UPDATE_ERROR_FILECORRUPT));
    EXPECT_EQ(r.text, u"updatefile.xml");
    EXPECT_EQ(readerSteps, 0);
}

TEST_F(CheckVersionTest, SequencePointingToItselfStops)
{
    Publish("/updatefile.xml", "<UPDATEINFO>" + General("99.0") + "<SEQUENCE><MINIMUMVERSION>99.0</MINIMUMVERSION><LOCATION>" +
                                   site.Url("/updatefile.xml") + "</LOCATION></SEQUENCE></UPDATEINFO>");
    EXPECT_TRUE(Is(Check(), WM_UPDATER_ERROR, UPDATE_ERROR_SERVER));
    int fetched = 0;
    for (const std::string& g : site.Gets())
        fetched += g.compare(0, 20, "GET /updatefile.xml ") == 0;
    EXPECT_LE(fetched, 5);
}

TEST_F(CheckVersionTest, ConnectionCheckWithLoopbackProbes)
{
    Publish("/updatefile.xml", "<UPDATEINFO>" + General("99.0") + "</UPDATEINFO>");
    LocalHttpServer closed([](const std::string&) { return std::string(); });
    const std::string unused = "127.0.0.1:" + std::to_string(closed.Port());
    closed.Stop();
    CUpdaterSettings::Instance().SetCheckConnection(true);
    EXPECT_TRUE(Is(Check({"127.0.0.1:" + std::to_string(site.server.Port())}), WM_UPDATER_TASKCOMPLETE, 1));
    EXPECT_TRUE(Is(Check({unused}), WM_UPDATER_ERROR, UPDATE_ERROR_NOCONNECTION));
    EXPECT_TRUE(LogHas("ERROR: no connection"));
    EXPECT_TRUE(IsConnectedToInternet({unused, "127.0.0.1:" + std::to_string(site.server.Port())}, 2000))
        << "one probe that answers is enough";
    EXPECT_EQ(GetAutodialState(), -1);
}

// A selector library built here, answering the address of a second description: loaded
// only when its signature verifies with the maker's key.
TEST_F(CheckVersionTest, SelectorLibraryIsLoadedOnlyWhenSigned)
{
    Publish("/updatefile.xml", "<UPDATEINFO>" + General("1.0") + "</UPDATEINFO>");         // nothing new
    Publish("/chosen/updatefile.xml", "<UPDATEINFO>" + General("99.0") + "</UPDATEINFO>");  // newer
    const std::string source = dir / "selector.c";
    WriteBytes(source, "#include <uchar.h>\nconst char16_t* SelectUpdate(void) { return u\"" + site.Url("/chosen/updatefile.xml") +
                           "\"; }\n");
    const std::string library = dir / "selector.so";
    ASSERT_EQ(RunShell("cc -shared -fPIC -o '" + library + "' '" + source + "'"), 0);
    CUpdaterSettings::Instance().SetUpdateSelector(Utf8ToUtf16(site.Url("/selector.so")));
    struct Case {
        const char* key;
        bool loaded;
    } cases[] = {{"test-maker.key", true}, {"other.key", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        SignFile(library, c.key);
        site.Put("/selector.so", {ReadBytes(library), kDate1});
        site.Put("/selector.so.sig", {ReadBytes(library + ".sig"), kDate1});
        const size_t before = site.Gets().size();
        const UpdaterReport r = Check();
        bool chosen = false;
        const auto gets = site.Gets();
        for (size_t i = before; i < gets.size(); ++i)
            chosen = chosen || gets[i].rfind("GET /chosen/updatefile.xml ", 0) == 0;
        EXPECT_EQ(chosen, c.loaded);
        EXPECT_TRUE(c.loaded ? Is(r, WM_UPDATER_TASKCOMPLETE, 1) : Is(r, WM_UPDATER_ERROR, UPDATE_ERROR_NONEWVERSION));
        EXPECT_FALSE(FileExists(U8(CUpdaterPaths::Instance().GetUpdaterTempFolder()) + "updateselector.dll"));
        if (!c.loaded) {
            EXPECT_TRUE(LogContains("UPDATESELECTOR SIGNATURE ERROR"));
        }
    }
    CUpdaterSettings::Instance().SetUpdateSelector(u"");
}

TEST_F(CheckVersionTest, QuestionToTheCheckOnlyRunIsDroppedWithoutAnswer)
{
    Publish("/updatefile.xml", "<UPDATEINFO>" + General("99.0") + "</UPDATEINFO>");
    auto run = std::make_shared<CCheckForUpdatesProcess>(CInternet::Instance());
    // The question arrives before anything else; the run still ends with its answer.
    run->PostReport({WM_UPDATER_QUESTION, 1, 0, u"a.bin", {}});
    EXPECT_EQ(run->Run(std::chrono::seconds(5)), 1);
}
