// The download task and the internet helper against the loopback site, the task on its
// thread and a recording owner in the controller's place.
#include <gtest/gtest.h>

#include <unistd.h>

#include "DownloadTask.h"
#include "FileFunctions.h"
#include "Internet.h"
#include "LoopbackSite.h"
#include "UpdateErrors.h"
#include "UpdateFileTestUtil.h"

using namespace updater_test;

namespace {

class DownloadTaskTest : public UpdaterFixture {
protected:
    void SetUp() override
    {
        UpdaterFixture::SetUp();
        if (IsSkipped())
            return;
        CInternet::Instance().SetTimeout(2000);
    }
    void TearDown() override
    {
        CInternet::Instance().Shutdown();
        UpdaterFixture::TearDown();
    }
    // A FILE with one download action from the locations to the destination in the scratch
    // folder, with the digest of the bytes.
    std::string FileEntry(const std::string& name, const std::vector<std::string>& locations, const std::string& bytes)
    {
        std::string x = "<FILE name=\"" + name + "\"><ACTION type=\"download\">";
        for (const std::string& l : locations)
            x += "<LOCATION>" + l + "</LOCATION>";
        x += "<DESTINATION>" + (dir / ("dl/" + name)) + "</DESTINATION><SHA256>" + Sha256HexOf(bytes) +
             "</SHA256></ACTION></FILE>";
        return x;
    }
    // Runs the task until its completion or first error.
    std::shared_ptr<RecordingOwner> Run(CDownload::FreeSpaceQuery freeSpace = nullptr)
    {
        auto owner = std::make_shared<RecordingOwner>();
        auto task = std::make_shared<CDownload>(CUpdateFile::Instance(), CInternet::Instance(), Utf8ToUtf16(dir.path()));
        if (freeSpace)
            task->SetFreeSpaceQuery(freeSpace);
        task->SetOwner(owner);
        task->Start();
        task->Post(WM_UPDATER_CONTROL, CTRL_START);
        EXPECT_TRUE(owner->WaitFor(WM_UPDATER_TASKCOMPLETE));
        EXPECT_TRUE(task->Join(std::chrono::seconds(3)));
        return owner;
    }
    std::vector<long> Values(RecordingOwner& o, unsigned message)
    {
        std::vector<long> v;
        for (const auto& r : o.Reports())
            if (r.message == message)
                v.push_back(r.wParam);
        return v;
    }
    const UpdaterReport* Error(RecordingOwner& o)
    {
        static UpdaterReport last;
        for (const auto& r : o.Reports())
            if (r.message == WM_UPDATER_ERROR)
                return &(last = r);
        return nullptr;
    }

    Site site;
};

}  // namespace

TEST_F(DownloadTaskTest, NothingToDownloadCompletesAtOnce)
{
    ASSERT_TRUE(ParseText(Description("<FILES><FILE name=\"f\"/></FILES>")));
    auto o = Run();
    const auto r = o->Reports();
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(r[0].message, WM_UPDATER_FILEPROGRESS);
    EXPECT_EQ(r[0].wParam, 100);
    EXPECT_EQ(r[0].text, u"");
    EXPECT_EQ(r[1].message, WM_UPDATER_TOTALPROGRESS);
    EXPECT_EQ(r[1].wParam, 100);
    EXPECT_EQ(r[2].message, WM_UPDATER_TASKCOMPLETE);
    EXPECT_EQ(r[2].wParam, TASK_DOWNLOAD);
}

TEST_F(DownloadTaskTest, SilentFirstLocationIsPassedOverAndProgressMovesInTensForWeightTen)
{
    const std::string bytes = Pattern(300 * 1024, 21);   // weight 10
    site.Put("/a.bin", {bytes, kDate1});
    LocalHttpServer dead([](const std::string&) { return std::string("HTTP/1.1 500 x\r\nConnection: close\r\n\r\n"); });
    const std::string unused = "http://127.0.0.1:" + std::to_string(dead.Port()) + "/a.bin";
    dead.Stop();
    ASSERT_TRUE(ParseText(Description("<FILES>" + FileEntry("a.bin", {unused, site.Url("/a.bin")}, bytes) + "</FILES>")));
    auto o = Run();
    EXPECT_EQ(Error(*o), nullptr);
    EXPECT_EQ(ReadBytes(dir / "dl/a.bin"), bytes);
    const std::vector<long> files = Values(*o, WM_UPDATER_FILEPROGRESS);
    EXPECT_EQ(files, (std::vector<long>{10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 100}));
}

TEST_F(DownloadTaskTest, FreeSpaceEqualToTheTotalIsNotEnough)
{
    const std::string bytes = Pattern(5000, 22);
    site.Put("/a.bin", {bytes, kDate1});
    ASSERT_TRUE(ParseText(Description("<FILES>" + FileEntry("a.bin", {site.Url("/a.bin")}, bytes) + "</FILES>")));
    auto o = Run([](const std::u16string&) { return int64_t(5000); });
    const UpdaterReport* e = Error(*o);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->wParam, UPDATE_ERROR_NODISKSPACE);
    EXPECT_EQ(e->lParam, 5000);
    EXPECT_TRUE(site.Gets().empty());
    EXPECT_FALSE(FileExists(dir / "dl/a.bin"));
}

TEST_F(DownloadTaskTest, ErrorOnTheSecondOfThreeNamesItAndTheThirdIsNotRequested)
{
    const std::string a = Pattern(4000, 23), b = Pattern(400000, 24), c = Pattern(4000, 25);
    site.Put("/a", {a, kDate1});
    Source cut{b, kDate1};
    cut.dropAfterBody = 100000;
    site.Put("/b", cut);
    site.Put("/c", {c, kDate1});
    ASSERT_TRUE(ParseText(Description("<FILES>" + FileEntry("a", {site.Url("/a")}, a) + FileEntry("b", {site.Url("/b")}, b) +
                                      FileEntry("c", {site.Url("/c")}, c) + "</FILES>")));
    auto o = Run();
    const UpdaterReport* e = Error(*o);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->wParam, UPDATE_ERROR_COPYFILE);
    EXPECT_EQ(e->text, u"b");
    for (const std::string& g : site.Gets())
        EXPECT_NE(g.compare(0, 7, "GET /c "), 0) << "the third is not fetched";
    EXPECT_EQ(o->Count(WM_UPDATER_TASKCOMPLETE), 0);
}

TEST_F(DownloadTaskTest, DigestMismatchDeletesTheFileAfterAFreshOrAResumedDownload)
{
    const std::string good = Pattern(200000, 26), evil = Pattern(200000, 27);
    const std::string local = dir / "dl/a.bin";
    for (bool resumed : {false, true}) {
        SCOPED_TRACE(resumed ? "resumed" : "fresh");
        if (resumed) {
            // Half of the genuine file is present; the rest sent is not the genuine rest.
            CHttpFileObject probe;
            site.Put("/a.bin", {good, kDate1});
            ASSERT_TRUE(probe.Open(Utf8ToUtf16(site.Url("/a.bin")), u"", u""));
            ASSERT_EQ(RunShell("mkdir -p '" + dir.path() + "/dl'"), 0);
            probe.WriteResumeMarker(Utf8ToUtf16(local));
            WriteBytes(local, good.substr(0, 100000));
        }
        site.Put("/a.bin", {evil, kDate1});
        ASSERT_TRUE(ParseText(Description("<FILES>" + FileEntry("a.bin", {site.Url("/a.bin")}, good) + "</FILES>")));
        auto o = Run();
        const UpdaterReport* e = Error(*o);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->wParam, UPDATE_ERROR_FILECORRUPT);
        EXPECT_EQ(e->text, u"a.bin");
        EXPECT_FALSE(FileExists(local));
        EXPECT_FALSE(FileExists(local + ".rsm"));
        if (resumed) {
            EXPECT_NE(site.Gets().back().find("Range: bytes=100000-"), std::string::npos);
        }
    }
}

TEST_F(DownloadTaskTest, UnknownMessagesAndCommandsAreDroppedAndPauseHoldsTheTask)
{
    const std::string bytes = Pattern(2 * MiB, 28);
    Source slow{bytes, kDate1};
    slow.blockDelayMs = 3;
    site.Put("/a.bin", slow);
    ASSERT_TRUE(ParseText(Description("<FILES>" + FileEntry("a.bin", {site.Url("/a.bin")}, bytes) + "</FILES>")));
    auto owner = std::make_shared<RecordingOwner>();
    auto task = std::make_shared<CDownload>(CUpdateFile::Instance(), CInternet::Instance(), Utf8ToUtf16(dir.path()));
    task->SetOwner(owner);
    task->Start();
    task->Post(WM_UPDATER_APP + 99, 1, 2);
    task->Post(WM_UPDATER_CONTROL, 42);
    task->Post(WM_UPDATER_CONTROL, CTRL_NEXTTASK);
    task->Post(WM_UPDATER_CONTROL, CTRL_START);
    ASSERT_TRUE(owner->WaitFor(WM_UPDATER_FILEPROGRESS));
    task->Post(WM_UPDATER_CONTROL, CTRL_PAUSE);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const size_t held = owner->Reports().size();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(owner->Reports().size(), held) << "no report while paused";
    const size_t written = ReadBytes(dir / "dl/a.bin").size();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(ReadBytes(dir / "dl/a.bin").size(), written) << "the transfer holds too";
    EXPECT_LT(written, bytes.size());
    task->Post(WM_UPDATER_CONTROL, CTRL_RESUME);
    ASSERT_TRUE(owner->WaitFor(WM_UPDATER_TASKCOMPLETE));
    EXPECT_TRUE(task->Join(std::chrono::seconds(3)));
    EXPECT_EQ(Error(*owner), nullptr);
    EXPECT_EQ(ReadBytes(dir / "dl/a.bin"), bytes);
    // A report to the ended task is dropped.
    task->Post(WM_UPDATER_COPYDONE);
}

TEST_F(DownloadTaskTest, InternetKindsSizesAndCancel)
{
    EXPECT_EQ(CInternet::GetUrlKind(Utf8ToUtf16(dir / "missing")), UrlKind::File);
    EXPECT_EQ(CInternet::Instance().GetFileSize(Utf8ToUtf16(dir / "missing")), -1);
    EXPECT_EQ(CInternet::GetUrlKind(u"https://h/x"), UrlKind::Https);
    EXPECT_EQ(CInternet::GetUrlKind(u"ftp://h/x"), UrlKind::Ftp);
    EXPECT_EQ(CInternet::GetUrlKind(u"gopher://h/x"), UrlKind::Other);
    WriteBytes(dir / "local.bin", "12345");
    EXPECT_EQ(CInternet::Instance().GetFileSize(Utf8ToUtf16(dir / "local.bin")), 5);

    struct { const char16_t* text; bool url; } cases[] = {
        {u"http://h/", true}, {u"HTTP://H/", true}, {u"https://h/", true},
        {u"www.example.com", false}, {u" http://h/", false}, {u"httptool", false}, {u"www-setup", false}, {u"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsUrl(c.text), c.url) << Utf16ToUtf8(c.text);

    const std::string bytes = Pattern(100000, 29);
    site.Put("/x", {bytes, kDate1});
    auto owner = std::make_shared<RecordingOwner>();
    CInternet::Instance().SetOwner(owner);
    CInternet::Instance().Cancel();
    ASSERT_TRUE(CInternet::Instance().DownloadFile(Utf8ToUtf16(site.Url("/x")), Utf8ToUtf16(dir / "x"), false));
    ASSERT_TRUE(owner->WaitEnd());
    CInternet::Instance().Wait();
    EXPECT_EQ(ReadBytes(dir / "x"), bytes) << "a cancel before the download does not stop it";
}

TEST(UpdaterMessages, ErrorLogTextsWithTheFileName)
{
    const struct {
        long code;
        const char16_t* text;
    } cases[] = {
        {0, u"ERROR: unknown error"}, {1, u"ERROR: no connection"}, {2, u"ERROR: server"},
        {3, u"ERROR: no disk space"}, {4, u"ERROR: file a.bin not found"}, {5, u"ERROR: copy file a.bin"},
        {6, u"ERROR: delete file a.bin"}, {7, u"ERROR: run file a.bin"}, {8, u"ERROR: close app"},
        {9, u"ERROR: file a.bin corrupt"}, {10, u"No new version is found"}, {11, u"ERROR: write file a.bin"},
        {12, u"ERROR: unzip file a.bin"}, {13, u""}, {-1, u""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(UpdateErrorLogText(c.code, u"a.bin"), c.text) << c.code;
}

// A destination outside the updater's working folder (an absolute path, "..", a link out of
// it, a relative path that climbs out of the temporary folder) stops the task before any
// request: the user's file at that place is neither replaced nor listed for deletion.
TEST_F(DownloadTaskTest, DestinationsOutsideTheUpdaterFolderAreRefusedBeforeAnythingIsFetched)
{
    ScratchDir outside;
    const std::string notes = outside / "notes.txt";
    const std::string outsideName = outside.path().substr(outside.path().rfind('/') + 1);
    ASSERT_EQ(symlink(outside.path().c_str(), (dir / "link").c_str()), 0);
    const std::string bytes = Pattern(3000, 26);
    site.Put("/notes.txt", {bytes, kDate1});
    const std::string climb = "../../../../../../../../../../../../../../../.." + outside.path() + "/notes.txt";
    const std::string destinations[] = {
        notes,
        dir / ("dl/../../" + outsideName + "/notes.txt"),
        dir / "link/notes.txt",
        climb,   // relative: taken below %updatertemp%, from where it climbs out
    };
    for (const std::string& d : destinations) {
        SCOPED_TRACE(d);
        WriteBytes(notes, "mine");
        const int temporaries = CTemporaryFiles::Instance().GetCount();
        ASSERT_TRUE(ParseText(Description("<FILES><FILE name=\"notes.txt\"><ACTION type=\"download\"><LOCATION>" +
                                          site.Url("/notes.txt") + "</LOCATION><DESTINATION>" + d +
                                          "</DESTINATION><SHA256>" + Sha256HexOf(bytes) +
                                          "</SHA256></ACTION></FILE></FILES>")));
        auto o = Run();
        const UpdaterReport* e = Error(*o);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->wParam, UPDATE_ERROR_WRITEFILE);
        EXPECT_EQ(e->text, u"notes.txt");
        EXPECT_EQ(o->Count(WM_UPDATER_TASKCOMPLETE), 0);
        EXPECT_TRUE(site.server.Requests().empty());
        EXPECT_EQ(ReadBytes(notes), "mine");
        EXPECT_EQ(CTemporaryFiles::Instance().GetCount(), temporaries);
    }
}
