// The HTTP download object against a server on the loopback address: whole files, resume
// with Range and If-Range, cut and damaged answers, cancel, pause and the proxy's 407.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <condition_variable>
#include <map>
#include <mutex>

#include "HttpFileObject.h"
#include "ProxyConfig.h"
#include "UpdateErrors.h"
#include "UpdaterSettings.h"
#include "TestUtil.h"
#include "base/widetext.h"
#include "LoopbackSite.h"

using namespace updater_test;

namespace {

// Members are destroyed in reverse order, so cancel goes first, then object, and only after them
// the owner, the site and the scratch folder. StartDownload is given the address of cancel, so a
// test has to call Wait() before it returns; a transfer still running would read a flag that no
// longer exists.
struct HttpFileObjectTest : ::testing::Test {
    ScratchDir dir;
    Site site;
    std::shared_ptr<RecordingOwner> owner = std::make_shared<RecordingOwner>();
    CHttpFileObject object;
    std::atomic<bool> cancel{false};

    void SetUp() override
    {
        object.SetOwner(owner);
        object.SetTimeout(2000);
    }
    // Opens the source and downloads it to the local path; waits for the end.
    bool Download(const std::string& path, const std::string& local, bool resume)
    {
        // One owner serves several downloads in a test. Without this, Done, CopyError and Progress
        // would also see the reports of the run before.
        owner->Clear();
        if (!object.Open(Utf8ToUtf16(site.Url(path)), u"", u""))
            return false;
        object.StartDownload(Utf8ToUtf16(local), resume, &cancel);
        // True means that the download ended, not that it succeeded: the cut and refused transfers
        // go through here as well, and their tests look at the outcome with CopyError afterwards.
        const bool ended = owner->WaitEnd();
        // The end report comes from a transfer that may still be finishing. Waiting for the object
        // too lets the tests read the local file and its marker without racing it.
        object.Wait();
        return ended;
    }
};

}  // namespace

TEST_F(HttpFileObjectTest, WholeFileArrivesByteForByteWithRisingProgressToItsWeight)
{
    const std::string body = Pattern(3 * MiB);
    site.Put("/big.bin", {body, kDate1});
    // Nothing in the test creates sub/folder, so the download has to make both levels itself.
    const std::string local = dir / "sub/folder/big.bin";
    ASSERT_TRUE(Download("/big.bin", local, false));
    EXPECT_TRUE(Done(*owner));
    EXPECT_EQ(ReadBytes(local), body);
    // sha256sum as the independent judge.
    WriteBytes(dir / "ref.bin", body);
    // Both files are fed through standard input, so sha256sum prints "-" in place of a name and
    // the two output lines can be compared as whole strings. An exit code of 0 means equal.
    EXPECT_EQ(RunShell("cd '" + dir.path() + "' && test \"$(sha256sum < sub/folder/big.bin)\" = \"$(sha256sum < ref.bin)\""), 0);
    const std::vector<long> p = owner->Progress();
    ASSERT_FALSE(p.empty());
    // Strictly greater: reporting the same value twice fails as much as falling back. The
    // parameters of a report are whole units, so many blocks may pass between two reports.
    for (size_t i = 1; i < p.size(); ++i)
        EXPECT_GT(p[i], p[i - 1]);
    // The weight is 30 without the test setting one. It is the last progress value and also the
    // lParam of each progress report, so a receiver can work out the share from a single report:
    // 15 of 30 is half.
    EXPECT_EQ(p.back(), 30);
    for (const auto& r : owner->Reports()) {
        if (r.message == WM_UPDATER_COPYPROGRESS) {
            EXPECT_EQ(r.lParam, 30);
        }
    }
    // Completion has to be the very last report; a progress report arriving after it would fail
    // here.
    EXPECT_EQ(owner->Reports().back().message, WM_UPDATER_COPYDONE);
    EXPECT_FALSE(FileExists(local + ".rsm")) << "no marker without resume";
}

TEST_F(HttpFileObjectTest, EmptySourceGivesNoProgressAndOneCompletion)
{
    site.Put("/empty", {"", kDate1});
    ASSERT_TRUE(Download("/empty", dir / "empty", true));
    EXPECT_TRUE(Done(*owner));
    // Zero bytes give no step to report, so not even a closing 30 is expected, unlike for the 3
    // MiB file.
    EXPECT_TRUE(owner->Progress().empty());
}

TEST_F(HttpFileObjectTest, ReadOnlyLocalFileIsOverwritten)
{
    const std::string local = dir / "ro.bin";
    // The old text is longer on purpose. Writing "new" over it without truncating would leave "new
    // contents, longer than the new ones". Mode 0444, set next, makes an ordinary open for writing
    // fail for a user other than root.
    WriteBytes(local, "old contents, longer than the new ones");
    ::chmod(local.c_str(), 0444);
    site.Put("/ro.bin", {"new", kDate1});
    ASSERT_TRUE(Download("/ro.bin", local, false));
    EXPECT_TRUE(Done(*owner));
    EXPECT_EQ(ReadBytes(local), "new");
}

TEST_F(HttpFileObjectTest, NotFoundPageHasItsLengthAndTheDownloadFails)
{
    Source page{std::string(1234, 'x'), kDate1};
    page.status = 404;
    site.Put("/gone", page);
    // Opening succeeds although the status is 404. The length is then that of the error page, 1234
    // bytes, so neither a true result nor a positive length tells a caller that the file exists;
    // the failure shows in the download.
    ASSERT_TRUE(object.Open(Utf8ToUtf16(site.Url("/gone")), u"", u""));
    EXPECT_EQ(object.GetLength(), 1234);
    ASSERT_TRUE(Download("/gone", dir / "gone", false));
    EXPECT_TRUE(CopyError(*owner));
    // The error report carries the local path as its text, not the address of the source.
    EXPECT_EQ(owner->Reports().back().text, Utf8ToUtf16(dir / "gone"));
}

TEST_F(HttpFileObjectTest, CutTransferFailsAndTheNextOneResumesFromTheOffset)
{
    const std::string body = Pattern(3 * MiB, 2);
    Source cut{body, kDate1};
    // The connection drops after 1 MiB of the 3 MiB body, which leaves a partial file of known
    // length for the second half of the test to continue.
    cut.dropAfterBody = MiB;
    site.Put("/big.bin", cut);
    const std::string local = dir / "big.bin";
    ASSERT_TRUE(Download("/big.bin", local, true));
    EXPECT_TRUE(CopyError(*owner)) << "a cut transfer is never complete";
    EXPECT_EQ(ReadBytes(local).size(), MiB);
    // The marker: the date as 14 UTF-16LE digits, 28 bytes.
    const std::string marker = ReadBytes(local + ".rsm");
    // 14 digits of two bytes each make exactly 28, so the marker has neither a byte order mark nor
    // a terminator. For ASCII digits in UTF-16LE the even bytes hold the digit and the odd ones
    // are zero.
    ASSERT_EQ(marker.size(), 28u);
    for (size_t i = 0; i < 28; i += 2) {
        EXPECT_TRUE(marker[i] >= '0' && marker[i] <= '9');
        EXPECT_EQ(marker[i + 1], '\0');
    }

    // Same body and same date, only without the cut: the marker still matches, which is the
    // condition for resuming.
    site.Put("/big.bin", {body, kDate1});
    ASSERT_TRUE(Download("/big.bin", local, true));
    EXPECT_TRUE(Done(*owner));
    EXPECT_EQ(Sha256FileHexOf(local), Sha256HexOf(body));
    const std::string get = site.Gets().back();
    // Offsets count from 0, so with 1048576 bytes on disk the first one missing is number 1048576.
    // The range is left open at its end.
    EXPECT_NE(get.find("Range: bytes=1048576-"), std::string::npos) << get;
    // If-Range repeats the date as the server wrote it, not the 14 digits kept in the marker. With
    // it, a changed source is answered in full instead of with a piece of another version.
    EXPECT_NE(get.find(std::string("If-Range: ") + kDate1), std::string::npos) << get;
    ASSERT_FALSE(owner->Progress().empty());
    // A third of 30 is where it starts (33 % of 30 in whole units is 9), not at 1.
    EXPECT_GE(owner->Progress().front(), 9);
    // A first report one unit later is accepted too: at 34 % the value is 34 * 30 / 100 = 10 in
    // whole units.
    EXPECT_LE(owner->Progress().front(), 10);
}

TEST_F(HttpFileObjectTest, CompleteFileWithMatchingMarkerCopiesNothing)
{
    const std::string body = Pattern(100000, 3);
    site.Put("/f", {body, kDate1});
    const std::string local = dir / "f";
    ASSERT_TRUE(Download("/f", local, true));
    ASSERT_TRUE(Done(*owner));
    // Taken after the first download, so equality below means that the second run sent no GET at
    // all and settled the matter from what Open learned.
    const size_t gets = site.Gets().size();
    ASSERT_TRUE(Download("/f", local, true));
    EXPECT_TRUE(Done(*owner));
    EXPECT_EQ(site.Gets().size(), gets) << "nothing requested";
    EXPECT_EQ(ReadBytes(local), body);
}

TEST_F(HttpFileObjectTest, ChangedOrUndatedSourceIsFetchedFromZero)
{
    const std::string local = dir / "f";
    // The second date stands before the first, so the initialisers read in that order: "source
    // changed" starts with kDate1 and goes on to kDate2.
    struct Case {
        const char* name;
        const char* secondDate;   // the date the server names at the second request
        const char* firstDate;
    } cases[] = {
        {"source changed", kDate2, kDate1},
        {"no Last-Modified", "", ""},
    };
    // Both cases use one local path, so the second begins over the complete 300000-byte file that
    // the first left there.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both bodies have the same length, so size cannot give the change away. A wrong resume
        // would join 100000 old bytes to 200000 new ones and still reach 300000; only comparing
        // the contents shows it.
        const std::string oldBody = Pattern(300000, 4), newBody = Pattern(300000, 5);
        Source cut{oldBody, c.firstDate};
        cut.dropAfterBody = 100000;
        site.Put("/f", cut);
        ASSERT_TRUE(Download("/f", local, true));
        EXPECT_TRUE(CopyError(*owner));
        // The marker still names the first date; the server changes between HEAD and GET
        // as well as before both: either way the file comes from 0.
        site.Put("/f", {newBody, c.secondDate});
        ASSERT_TRUE(Download("/f", local, true));
        EXPECT_TRUE(Done(*owner));
        EXPECT_EQ(ReadBytes(local), newBody);
        EXPECT_EQ(site.Gets().back().find("Range:"), std::string::npos);
    }
}

TEST_F(HttpFileObjectTest, IfRangeThatNoLongerHoldsGivesTheWholeNewFile)
{
    // The marker matches the HEAD's date, but the file changes before the GET: the server
    // answers 200 to the If-Range and the object starts again from 0.
    const std::string oldBody = Pattern(300000, 6), newBody = Pattern(200000, 7);
    const std::string local = dir / "f";
    Source cut{oldBody, kDate1};
    cut.dropAfterBody = 100000;
    site.Put("/f", cut);
    ASSERT_TRUE(Download("/f", local, true));
    site.Put("/f", {oldBody, kDate1});
    owner->Clear();
    // Opened by hand and not through Download, because the source has to change between Open and
    // StartDownload, and the helper leaves no gap there.
    ASSERT_TRUE(object.Open(Utf8ToUtf16(site.Url("/f")), u"", u""));
    site.Put("/f", {newBody, kDate2});
    object.StartDownload(Utf8ToUtf16(local), true, &cancel);
    ASSERT_TRUE(owner->WaitEnd());
    object.Wait();
    // Shows that the object did try to resume. Without this check, a download that ignored the
    // marker and asked for the whole file would pass as well.
    EXPECT_NE(site.Gets().back().find("Range: bytes=100000-"), std::string::npos);
    EXPECT_TRUE(Done(*owner));
    EXPECT_EQ(ReadBytes(local), newBody);
}

TEST_F(HttpFileObjectTest, ResumeNotAskedLeavesAnExistingMarkerAlone)
{
    const std::string local = dir / "f";
    // The text is no valid date, so a rewritten or removed marker would be noticed at once.
    WriteBytes(local + ".rsm", "keep me");
    site.Put("/f", {"abc", kDate1});
    ASSERT_TRUE(Download("/f", local, false));
    EXPECT_TRUE(Done(*owner));
    EXPECT_EQ(ReadBytes(local + ".rsm"), "keep me");
}

TEST_F(HttpFileObjectTest, WrongSizesNeverGiveACompletedFile)
{
    struct Case {
        const char* name;
        Source source;
        size_t presentBytes;   // a partial file with a matching marker before the download
    };
    const std::string body = Pattern(3 * MiB, 8);
    Source shortBody{body.substr(0, 2 * MiB), kDate1};
    // The announced length is 1 MiB more than the body, so the end of the connection alone must
    // not count as the end of the file.
    shortBody.announce = 3 * MiB;
    Source shifted{body, kDate1};
    shifted.rangeShift = 1000;
    Source huge{"", kDate1};
    // 2147483648 is one more than 2147483647, the largest signed 32-bit value. No body is sent
    // with it, so the test needs neither the time nor the disk space.
    huge.announce = 2147483648LL;
    huge.dropAfterBody = 0;
    Case cases[] = {
        {"3 MiB announced, 2 MiB sent", shortBody, 0},
        {"Content-Range not at the offset", shifted, 500000},
        {"2 GiB source", huge, 0},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string local = dir / "w.bin";
        // The three cases share one path. A file or marker left by one of them would turn the next
        // into a resume that it does not mean to test.
        std::remove(local.c_str());
        std::remove((local + ".rsm").c_str());
        if (c.presentBytes) {
            site.Put("/w.bin", {body, kDate1});
            // WriteResumeMarker takes no date, so the source must be open first. The good source
            // lends its date here, and the 500000 bytes are a true prefix of the body, which
            // leaves the shifted Content-Range as the one thing wrong.
            ASSERT_TRUE(object.Open(Utf8ToUtf16(site.Url("/w.bin")), u"", u""));
            object.WriteResumeMarker(Utf8ToUtf16(local));
            WriteBytes(local, body.substr(0, c.presentBytes));
        }
        site.Put("/w.bin", c.source);
        ASSERT_TRUE(Download("/w.bin", local, true));
        EXPECT_TRUE(CopyError(*owner));
        EXPECT_NE(ReadBytes(local), body);
    }
}

TEST_F(HttpFileObjectTest, CancelEndsWithCompletionAndThePartialFileResumes)
{
    const std::string body = Pattern(3 * MiB, 9);
    Source slow{body, kDate1};
    // The delay stretches the transfer so that the 200 ms sleep ends in the middle of it. The two
    // bounds on the partial size rely on that.
    slow.blockDelayMs = 5;
    site.Put("/big.bin", slow);
    const std::string local = dir / "big.bin";
    owner->Clear();
    ASSERT_TRUE(object.Open(Utf8ToUtf16(site.Url("/big.bin")), u"", u""));
    object.StartDownload(Utf8ToUtf16(local), true, &cancel);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    cancel = true;
    ASSERT_TRUE(owner->WaitEnd());
    object.Wait();
    // The same flag goes into the next download, which would otherwise start already cancelled.
    cancel = false;
    // A cancelled download reports completion and no error. The report alone therefore does not
    // tell whether the file is whole; the one who set the flag has to know.
    EXPECT_TRUE(Done(*owner));
    const size_t part = ReadBytes(local).size();
    EXPECT_GT(part, 0u);
    EXPECT_LT(part, body.size());
    site.Put("/big.bin", {body, kDate1});
    ASSERT_TRUE(Download("/big.bin", local, true));
    EXPECT_TRUE(Done(*owner));
    // The offset asked for is the size of the file on disk. The marker holds a date and no
    // position, so the two have to be kept together for a resume.
    EXPECT_NE(site.Gets().back().find("Range: bytes=" + std::to_string(part) + "-"), std::string::npos);
    EXPECT_EQ(ReadBytes(local), body);
}

TEST_F(HttpFileObjectTest, PauseHoldsBetweenBlocksAndResumeGivesTheSameBytes)
{
    const std::string body = Pattern(2 * MiB, 10);
    Source slow{body, kDate1};
    slow.blockDelayMs = 2;
    site.Put("/p.bin", slow);
    const std::string local = dir / "p.bin";
    owner->Clear();
    ASSERT_TRUE(object.Open(Utf8ToUtf16(site.Url("/p.bin")), u"", u""));
    // Paused before the start, so that no block can slip through first. Pausing after
    // StartDownload would race with the transfer and make the empty progress below a matter of
    // luck.
    object.SetPaused(true);
    object.StartDownload(Utf8ToUtf16(local), false, &cancel);
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    EXPECT_TRUE(owner->Progress().empty()) << "held before its first block";
    EXPECT_EQ(owner->Count(WM_UPDATER_COPYDONE), 0);
    object.SetPaused(false);
    ASSERT_TRUE(owner->WaitEnd());
    object.Wait();
    EXPECT_TRUE(Done(*owner));
    EXPECT_EQ(ReadBytes(local), body);
}

TEST_F(HttpFileObjectTest, ReportsWithoutAnOwnerOrAfterItEndedAreDropped)
{
    site.Put("/f", {Pattern(500000, 11), kDate1});
    // This object never gets an owner, so there is no report to wait for; Wait() is the way to
    // learn that it has finished.
    CHttpFileObject lonely;
    ASSERT_TRUE(lonely.Open(Utf8ToUtf16(site.Url("/f")), u"", u""));
    lonely.StartDownload(Utf8ToUtf16(dir / "a"), false, &cancel);
    lonely.Wait();
    EXPECT_EQ(ReadBytes(dir / "a").size(), 500000u);

    auto gone = std::make_shared<RecordingOwner>();
    std::weak_ptr<RecordingOwner> watch = gone;
    object.SetOwner(gone);
    ASSERT_TRUE(object.Open(Utf8ToUtf16(site.Url("/f")), u"", u""));
    object.StartDownload(Utf8ToUtf16(dir / "b"), false, &cancel);
    // Drops the test's only strong reference. The reports may be under way at that moment, so the
    // object must cope with an owner that vanishes between two of them.
    gone.reset();   // the owner ends while the reports are on their way
    object.Wait();
    // Expired after the transfer means that the object kept no lasting reference; otherwise an
    // owner could not end before the objects that report to it.
    EXPECT_TRUE(watch.expired());
}

// A proxy in front of the loopback server: absolute request targets, 407 until the
// credentials of the settings are sent.
TEST(HttpFileObjectProxy, CredentialsOfTheSettingsAndAtMostFiveSends)
{
    ScratchDir dir;
    const std::string body = Pattern(50000, 12);
    const std::string good = "Basic " + std::string("cHSyiYt7u5YlGxIlP7HeoC==");   // proxyuser:secret
    LocalHttpServer proxy([&](const std::string& request) -> std::optional<std::string> {
        if (request.find(" http://") == std::string::npos)
            return std::string("HTTP/1.1 400 Bad\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        if (LocalHttpServer::Header(request, "Proxy-Authorization") != good)
            return std::string("HTTP/1.1 407 Proxy Authentication Required\r\nProxy-Authenticate: Basic realm=\"p\"\r\n"
                               "Content-Length: 0\r\nConnection: close\r\n\r\n");
        return LocalHttpServer::FileAnswer(request, body, kDate1);
    });
    CUpdaterSettings& settings = CUpdaterSettings::Instance();
    struct Case {
        const char16_t* user;
        const char16_t* password;
        bool succeeds;
        // An upper limit for one case. Four leaves room for the opening request and the transfer
        // each being refused once and repeated, 2 * 2. With no user name there is nothing to
        // answer a 407 with, so one request has to be enough.
        int maxRequests;
    } cases[] = {
        {u"proxyuser", u"secret", true, 4},
        {u"", u"", false, 1},
        {u"proxyuser", u"wrong", false, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Utf16ToUtf8(c.password));
        settings.SetProxyUserName(c.user);
        settings.SetProxyPassword(c.password);
        auto owner = std::make_shared<RecordingOwner>();
        CHttpFileObject object;
        object.SetOwner(owner);
        object.SetTimeout(2000);
        object.SetProxy("127.0.0.1:" + std::to_string(proxy.Port()));
        // The proxy serves all the cases and its list keeps growing, so each case counts from
        // where the one before stopped.
        const size_t before = proxy.Requests().size();
        std::atomic<bool> cancel{false};
        // The host needs no address: the name is sent inside the request and only the proxy has to
        // be reached. Open returns true even with wrong credentials, so the refusal appears in the
        // download.
        ASSERT_TRUE(object.Open(u"http://update.example.test/f.bin", u"", u""));
        object.StartDownload(Utf8ToUtf16(dir / "f.bin"), false, &cancel);
        ASSERT_TRUE(owner->WaitEnd());
        object.Wait();
        const int sent = static_cast<int>(proxy.Requests().size() - before);
        if (c.succeeds) {
            EXPECT_TRUE(Done(*owner));
            EXPECT_EQ(ReadBytes(dir / "f.bin"), body);
        } else {
            EXPECT_TRUE(CopyError(*owner));
            EXPECT_LE(object.GetSendCount(), 5);
        }
        EXPECT_LE(sent, c.maxRequests);
    }
    // The settings are one instance for the whole process; credentials left in them would reach
    // the tests that run later.
    settings.SetProxyUserName(u"");
    settings.SetProxyPassword(u"");
}

// The proxy chosen by the configuration: the environment's http_proxy unless no_proxy names
// the host, settings.ini's manual proxy, or none for a direct connection.
TEST(HttpFileObjectProxy, EnvironmentAndSettingsChooseTheProxy)
{
    ScratchDir dir;
    const std::string body = Pattern(20000, 13);
    // The origin and the proxy give the same body, so the downloaded file cannot tell which way it
    // came. The request counts of the two servers decide that.
    LocalHttpServer origin([&](const std::string& request) -> std::optional<std::string> {
        return LocalHttpServer::FileAnswer(request, body, kDate1);
    });
    LocalHttpServer proxy([&](const std::string& request) -> std::optional<std::string> {
        if (request.find(" http://") == std::string::npos)
            return std::string("HTTP/1.1 400 Bad\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        return LocalHttpServer::FileAnswer(request, body, kDate1);
    });
    const std::string proxyAddress = "127.0.0.1:" + std::to_string(proxy.Port());
    CUpdaterSettings& settings = CUpdaterSettings::Instance();
    const std::u16string oldType = settings.GetProxyType(), oldHttp = settings.GetProxyHttp();
    struct Case {
        const char* name;
        const char16_t* type;
        std::string httpProxy, noProxy;
        bool throughProxy;
        // Describes the configuration and not the route taken: the no_proxy case expects 3
        // although its request goes straight to the origin.
        int accessType;
    } cases[] = {
        {"environment", u"", "http://" + proxyAddress, "", true, 3},
        {"no_proxy bypasses it", u"", "http://" + proxyAddress, "localhost,127.0.0.1", false, 3},
        {"nothing set", u"", "", "", false, 1},
        {"manual", u"manual", "", "", true, 3},
        {"direct despite the environment", u"directconnection", "http://" + proxyAddress, "", false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both variables are set in each case, to an empty value too, so nothing of the machine's
        // environment or of the case before takes part.
        dir.Set("http_proxy", c.httpProxy);
        dir.Set("no_proxy", c.noProxy);
        settings.SetProxyType(c.type);
        // The manual address is there in all the cases, so the type has to decide whether it
        // counts: "nothing set" and "directconnection" must go direct with the address present.
        settings.SetProxyHttp(Utf8ToUtf16(proxyAddress));
        const std::string url = origin.Base() + "/f.bin";
        ProxyInfo info;
        ASSERT_TRUE(CProxyConfig::Instance().GetProxyForUrl(url, info));
        EXPECT_EQ(info.accessType, c.accessType);
        const size_t viaProxy = proxy.Requests().size(), direct = origin.Requests().size();
        auto owner = std::make_shared<RecordingOwner>();
        CHttpFileObject object;
        object.SetOwner(owner);
        object.SetTimeout(2000);
        std::atomic<bool> cancel{false};
        ASSERT_TRUE(object.Open(Utf8ToUtf16(url), u"", u""));
        object.StartDownload(Utf8ToUtf16(dir / "f.bin"), false, &cancel);
        ASSERT_TRUE(owner->WaitEnd());
        object.Wait();
        EXPECT_TRUE(Done(*owner));
        EXPECT_EQ(ReadBytes(dir / "f.bin"), body);
        // Both counters are compared, so a request that went through the proxy and then also to
        // the origin fails.
        EXPECT_EQ(proxy.Requests().size() > viaProxy, c.throughProxy);
        EXPECT_EQ(origin.Requests().size() > direct, !c.throughProxy);
    }
    settings.SetProxyType(oldType);
    settings.SetProxyHttp(oldHttp);
}

// The server's credentials: refused over plain HTTP to the update host, never sent to
// another host.
TEST(HttpFileObjectCredentials, NeverInClearAndOnlyToTheUpdateHost)
{
    LocalHttpServer server([](const std::string& request) -> std::optional<std::string> {
        return LocalHttpServer::FileAnswer(request, "payload", kDate1);
    });
    CUpdaterSettings& settings = CUpdaterSettings::Instance();
    const std::u16string old = settings.GetUpdateFileUrl();
    CHttpFileObject object;
    object.SetProxy("");
    // Makes the loopback server the update host, so /a.bin belongs to it and credentials for it
    // would travel over plain HTTP. Open refuses that before any transfer.
    settings.SetUpdateFileUrl(Utf8ToUtf16(server.Base() + "/updatefile.xml"));
    EXPECT_FALSE(object.Open(Utf8ToUtf16(server.Base() + "/a.bin"), u"user", u"secret"));
    EXPECT_TRUE(object.Open(Utf8ToUtf16(server.Base() + "/a.bin"), u"", u"")) << "anonymous plain HTTP stays possible";
    // The same address now belongs to a foreign host. Open succeeds despite the credentials, and
    // the loop below shows that no request carried them.
    settings.SetUpdateFileUrl(u"https://updates.example.test/updatefile.xml");
    EXPECT_TRUE(object.Open(Utf8ToUtf16(server.Base() + "/a.bin"), u"user", u"secret"));
    for (const std::string& r : server.Requests())
        EXPECT_EQ(LocalHttpServer::Header(r, "Authorization"), "") << r;
    settings.SetUpdateFileUrl(old);
}

// A download that fails leaves nothing it began: no file, no marker, no folder, whether the
// answer was refused at once (404, a redirect that is not followed, a GET answered otherwise
// than its HEAD) or the transfer broke off where it cannot be resumed. A partial file that
// its marker lets continue stays as it was.
TEST_F(HttpFileObjectTest, AFailedDownloadLeavesNothingItBegan)
{
    const std::string body = Pattern(200000, 31);
    Source notFound{"gone", kDate1};
    notFound.status = 404;
    Source redirect{"", kDate1};
    redirect.status = 302;
    Source cut{body, kDate1};
    cut.dropAfterBody = 50000;
    // Without a date there is nothing to compare a later source with, so the partial file is of no
    // use and has to go even though resume was asked for.
    Source cutUndated{body, ""};
    cutUndated.dropAfterBody = 50000;
    const struct {
        const char* name;
        Source head;      // what answers the opening request
        Source get;       // what answers the transfer
        bool resume;
    } cases[] = {
        {"404", notFound, notFound, false},
        {"404, resume asked", notFound, notFound, true},
        {"redirect not followed", redirect, redirect, true},
        {"GET 404 after a HEAD of 200", {body, kDate1}, notFound, true},
        {"GET redirected after a HEAD of 200", {body, kDate1}, redirect, false},
        {"cut, no resume", cut, cut, false},
        {"cut, resume asked but no date to resume by", cutUndated, cutUndated, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string folder = dir / "new";
        const std::string local = folder + "/sub/f.bin";
        std::filesystem::remove_all(folder);
        site.Put("/f.bin", c.head);
        owner->Clear();
        ASSERT_TRUE(object.Open(Utf8ToUtf16(site.Url("/f.bin")), u"", u""));
        // Swapped after Open, so the object starts the transfer believing what the opening request
        // said. Where head and get differ, the refusal comes with the GET.
        site.Put("/f.bin", c.get);
        object.StartDownload(Utf8ToUtf16(local), c.resume, &cancel);
        ASSERT_TRUE(owner->WaitEnd());
        object.Wait();
        EXPECT_TRUE(CopyError(*owner));
        EXPECT_FALSE(FileExists(local));
        EXPECT_FALSE(FileExists(local + ".rsm"));
        // Looks at the topmost folder, not just at "sub" inside it: every level the download made
        // has to be gone.
        EXPECT_FALSE(std::filesystem::exists(folder));
    }

    // A partial file with its marker, refused on the next try: kept for a later one.
    const std::string local = dir / "part.bin";
    site.Put("/part.bin", {body, kDate1});
    ASSERT_TRUE(object.Open(Utf8ToUtf16(site.Url("/part.bin")), u"", u""));
    object.WriteResumeMarker(Utf8ToUtf16(local));
    const std::string marker = ReadBytes(local + ".rsm");
    WriteBytes(local, body.substr(0, 7000));
    Source later = notFound;
    later.lastModified = kDate1;
    site.Put("/part.bin", later);
    // Not opened again: the object still holds the 200 and the date from before the swap, which
    // matches the marker. It sets out to resume and meets the 404 in the transfer.
    object.StartDownload(Utf8ToUtf16(local), true, &cancel);
    ASSERT_TRUE(owner->WaitEnd());
    object.Wait();
    EXPECT_TRUE(CopyError(*owner));
    // Neither cut back nor added to: the 404 page's four bytes "gone" must not land behind the
    // 7000 already there.
    EXPECT_EQ(ReadBytes(local), body.substr(0, 7000));
    EXPECT_EQ(ReadBytes(local + ".rsm"), marker);
}
