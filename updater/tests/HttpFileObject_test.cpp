// The HTTP download object against a server on the loopback address: whole files, resume
// with Range and If-Range, cut and damaged answers, cancel, pause and the proxy's 407.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>

#include "HttpFileObject.h"
#include "UpdateErrors.h"
#include "UpdaterSettings.h"
#include "TestUtil.h"
#include "base/widetext.h"
#include "platform/net/tests/LocalHttpServer.h"

using namespace updater_test;

namespace {

// Stands in for the task that owns the object: records every report.
class RecordingOwner : public IUpdaterOwner {
public:
    void PostReport(const UpdaterReport& r) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_reports.push_back(r);
        m_cv.notify_all();
    }
    // Waits (at most 5 s) for the transfer's last report.
    bool WaitEnd()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_cv.wait_for(lock, std::chrono::seconds(5), [this] {
            for (const auto& r : m_reports)
                if (r.message == WM_UPDATER_COPYDONE || r.message == WM_UPDATER_ERROR)
                    return true;
            return false;
        });
    }
    std::vector<UpdaterReport> Reports()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_reports;
    }
    std::vector<long> Progress()
    {
        std::vector<long> v;
        for (const auto& r : Reports())
            if (r.message == WM_UPDATER_COPYPROGRESS)
                v.push_back(r.wParam);
        return v;
    }
    int Count(unsigned message)
    {
        int n = 0;
        for (const auto& r : Reports())
            n += r.message == message;
        return n;
    }
    void Clear()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_reports.clear();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::vector<UpdaterReport> m_reports;
};

struct Source {
    std::string body;
    std::string lastModified;
    int status = 200;           // other than 200: that status with the body as its page
    size_t dropAfterBody = std::string::npos;
    long long announce = -1;    // a Content-Length other than the body's
    long long rangeShift = 0;   // moves the start a Content-Range names
    int blockDelayMs = 0;
};

// Files by path; each request is answered by the source named at that moment.
class Site {
public:
    Site()
        : server([this](const std::string& request) { return Answer(request); })
    {
    }
    void Put(const std::string& path, const Source& s)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_files[path] = s;
    }
    std::string Url(const std::string& path) const { return server.Base() + path; }
    std::vector<std::string> Gets()
    {
        std::vector<std::string> v;
        for (const auto& r : server.Requests())
            if (r.compare(0, 4, "GET ") == 0)
                v.push_back(r);
        return v;
    }

    LocalHttpServer server;

private:
    std::optional<LocalHttpServer::Answer> Answer(const std::string& request)
    {
        const size_t sp = request.find(' ');
        const std::string path = request.substr(sp + 1, request.find(' ', sp + 1) - sp - 1);
        Source s;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            auto it = m_files.find(path);
            if (it == m_files.end())
                return LocalHttpServer::Answer{"HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n"};
            s = it->second;
        }
        LocalHttpServer::Answer a;
        if (s.status != 200) {
            a.bytes = "HTTP/1.1 " + std::to_string(s.status) + " Oops\r\nContent-Length: " +
                      std::to_string(s.body.size()) + "\r\nConnection: close\r\n\r\n" +
                      (request.compare(0, 5, "HEAD ") == 0 ? std::string() : s.body);
            return a;
        }
        a.bytes = LocalHttpServer::FileAnswer(request, s.body, s.lastModified);
        const size_t headEnd = a.bytes.find("\r\n\r\n") + 4;
        std::string head = a.bytes.substr(0, headEnd);
        if (s.announce >= 0) {
            const size_t at = head.find("Content-Length: ");
            const size_t end = head.find("\r\n", at);
            head.replace(at, end - at, "Content-Length: " + std::to_string(s.announce));
        }
        if (s.rangeShift != 0) {
            const size_t at = head.find("Content-Range: bytes ");
            if (at != std::string::npos) {
                const size_t from = at + 21;
                const long long start = std::stoll(head.substr(from));
                head.replace(from, head.find('-', from) - from, std::to_string(start + s.rangeShift));
            }
        }
        a.bytes = head + a.bytes.substr(headEnd);
        if (s.dropAfterBody != std::string::npos)
            a.dropAfter = head.size() + s.dropAfterBody;
        a.blockDelayMs = s.blockDelayMs;
        a.blockSize = 16384;
        return a;
    }

    std::mutex m_mutex;
    std::map<std::string, Source> m_files;
};

std::string Pattern(size_t n, unsigned seed = 1)
{
    std::string s(n, '\0');
    unsigned x = seed * 2654435761u + 12345;
    for (size_t i = 0; i < n; ++i) {
        x = x * 1103515245u + 12345;
        s[i] = static_cast<char>(x >> 16);
    }
    return s;
}

bool FileExists(const std::string& path)
{
    struct stat st{};
    return ::stat(path.c_str(), &st) == 0;
}

// sha256sum's digest, the independent judge of the bytes.
std::string Sha256FileHexOf(const std::string& path)
{
    std::string out;
    FILE* p = ::popen(("sha256sum '" + path + "'").c_str(), "r");
    char buf[128];
    if (p && std::fgets(buf, sizeof buf, p))
        out = std::string(buf).substr(0, 64);
    if (p)
        ::pclose(p);
    return out;
}

std::string Sha256HexOf(const std::string& bytes)
{
    char tmpl[] = "/tmp/updater_sha_XXXXXX";
    const int fd = ::mkstemp(tmpl);
    ::close(fd);
    WriteBytes(tmpl, bytes);
    const std::string hex = Sha256FileHexOf(tmpl);
    std::remove(tmpl);
    return hex;
}

constexpr size_t MiB = 1024 * 1024;
const char* kDate1 = "Wed, 21 Oct 2026 07:28:00 GMT";
const char* kDate2 = "Thu, 22 Oct 2026 09:00:00 GMT";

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
        owner->Clear();
        if (!object.Open(Utf8ToUtf16(site.Url(path)), u"", u""))
            return false;
        object.StartDownload(Utf8ToUtf16(local), resume, &cancel);
        const bool ended = owner->WaitEnd();
        object.Wait();
        return ended;
    }
};

bool Done(RecordingOwner& o) { return o.Count(WM_UPDATER_COPYDONE) == 1 && o.Count(WM_UPDATER_ERROR) == 0; }
bool CopyError(RecordingOwner& o)
{
    for (const auto& r : o.Reports())
        if (r.message == WM_UPDATER_ERROR)
            return r.wParam == UPDATE_ERROR_COPYFILE && o.Count(WM_UPDATER_COPYDONE) == 0;
    return false;
}

}  // namespace

TEST_F(HttpFileObjectTest, WholeFileArrivesByteForByteWithRisingProgressToItsWeight)
{
    const std::string body = Pattern(3 * MiB);
    site.Put("/big.bin", {body, kDate1});
    const std::string local = dir / "sub/folder/big.bin";
    ASSERT_TRUE(Download("/big.bin", local, false));
    EXPECT_TRUE(Done(*owner));
    EXPECT_EQ(ReadBytes(local), body);
    // sha256sum as the independent judge.
    WriteBytes(dir / "ref.bin", body);
    EXPECT_EQ(RunShell("cd '" + dir.path() + "' && test \"$(sha256sum < sub/folder/big.bin)\" = \"$(sha256sum < ref.bin)\""), 0);
    const std::vector<long> p = owner->Progress();
    ASSERT_FALSE(p.empty());
    for (size_t i = 1; i < p.size(); ++i)
        EXPECT_GT(p[i], p[i - 1]);
    EXPECT_EQ(p.back(), 30);
    for (const auto& r : owner->Reports()) {
        if (r.message == WM_UPDATER_COPYPROGRESS) {
            EXPECT_EQ(r.lParam, 30);
        }
    }
    EXPECT_EQ(owner->Reports().back().message, WM_UPDATER_COPYDONE);
    EXPECT_FALSE(FileExists(local + ".rsm")) << "no marker without resume";
}

TEST_F(HttpFileObjectTest, EmptySourceGivesNoProgressAndOneCompletion)
{
    site.Put("/empty", {"", kDate1});
    ASSERT_TRUE(Download("/empty", dir / "empty", true));
    EXPECT_TRUE(Done(*owner));
    EXPECT_TRUE(owner->Progress().empty());
}

TEST_F(HttpFileObjectTest, ReadOnlyLocalFileIsOverwritten)
{
    const std::string local = dir / "ro.bin";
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
    ASSERT_TRUE(object.Open(Utf8ToUtf16(site.Url("/gone")), u"", u""));
    EXPECT_EQ(object.GetLength(), 1234);
    ASSERT_TRUE(Download("/gone", dir / "gone", false));
    EXPECT_TRUE(CopyError(*owner));
    EXPECT_EQ(owner->Reports().back().text, Utf8ToUtf16(dir / "gone"));
}

TEST_F(HttpFileObjectTest, CutTransferFailsAndTheNextOneResumesFromTheOffset)
{
    const std::string body = Pattern(3 * MiB, 2);
    Source cut{body, kDate1};
    cut.dropAfterBody = MiB;
    site.Put("/big.bin", cut);
    const std::string local = dir / "big.bin";
    ASSERT_TRUE(Download("/big.bin", local, true));
    EXPECT_TRUE(CopyError(*owner)) << "a cut transfer is never complete";
    EXPECT_EQ(ReadBytes(local).size(), MiB);
    // The marker: the date as 14 UTF-16LE digits, 28 bytes.
    const std::string marker = ReadBytes(local + ".rsm");
    ASSERT_EQ(marker.size(), 28u);
    for (size_t i = 0; i < 28; i += 2) {
        EXPECT_TRUE(marker[i] >= '0' && marker[i] <= '9');
        EXPECT_EQ(marker[i + 1], '\0');
    }

    site.Put("/big.bin", {body, kDate1});
    ASSERT_TRUE(Download("/big.bin", local, true));
    EXPECT_TRUE(Done(*owner));
    EXPECT_EQ(Sha256FileHexOf(local), Sha256HexOf(body));
    const std::string get = site.Gets().back();
    EXPECT_NE(get.find("Range: bytes=1048576-"), std::string::npos) << get;
    EXPECT_NE(get.find(std::string("If-Range: ") + kDate1), std::string::npos) << get;
    ASSERT_FALSE(owner->Progress().empty());
    // A third of 30 is where it starts (33 % of 30 in whole units is 9), not at 1.
    EXPECT_GE(owner->Progress().front(), 9);
    EXPECT_LE(owner->Progress().front(), 10);
}

TEST_F(HttpFileObjectTest, CompleteFileWithMatchingMarkerCopiesNothing)
{
    const std::string body = Pattern(100000, 3);
    site.Put("/f", {body, kDate1});
    const std::string local = dir / "f";
    ASSERT_TRUE(Download("/f", local, true));
    ASSERT_TRUE(Done(*owner));
    const size_t gets = site.Gets().size();
    ASSERT_TRUE(Download("/f", local, true));
    EXPECT_TRUE(Done(*owner));
    EXPECT_EQ(site.Gets().size(), gets) << "nothing requested";
    EXPECT_EQ(ReadBytes(local), body);
}

TEST_F(HttpFileObjectTest, ChangedOrUndatedSourceIsFetchedFromZero)
{
    const std::string local = dir / "f";
    struct Case {
        const char* name;
        const char* secondDate;   // the date the server names at the second request
        const char* firstDate;
    } cases[] = {
        {"source changed", kDate2, kDate1},
        {"no Last-Modified", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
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
    ASSERT_TRUE(object.Open(Utf8ToUtf16(site.Url("/f")), u"", u""));
    site.Put("/f", {newBody, kDate2});
    object.StartDownload(Utf8ToUtf16(local), true, &cancel);
    ASSERT_TRUE(owner->WaitEnd());
    object.Wait();
    EXPECT_NE(site.Gets().back().find("Range: bytes=100000-"), std::string::npos);
    EXPECT_TRUE(Done(*owner));
    EXPECT_EQ(ReadBytes(local), newBody);
}

TEST_F(HttpFileObjectTest, ResumeNotAskedLeavesAnExistingMarkerAlone)
{
    const std::string local = dir / "f";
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
    shortBody.announce = 3 * MiB;
    Source shifted{body, kDate1};
    shifted.rangeShift = 1000;
    Source huge{"", kDate1};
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
        std::remove(local.c_str());
        std::remove((local + ".rsm").c_str());
        if (c.presentBytes) {
            site.Put("/w.bin", {body, kDate1});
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
    cancel = false;
    EXPECT_TRUE(Done(*owner));
    const size_t part = ReadBytes(local).size();
    EXPECT_GT(part, 0u);
    EXPECT_LT(part, body.size());
    site.Put("/big.bin", {body, kDate1});
    ASSERT_TRUE(Download("/big.bin", local, true));
    EXPECT_TRUE(Done(*owner));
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
    gone.reset();   // the owner ends while the reports are on their way
    object.Wait();
    EXPECT_TRUE(watch.expired());
}

// A proxy in front of the loopback server: absolute request targets, 407 until the
// credentials of the settings are sent.
TEST(HttpFileObjectProxy, CredentialsOfTheSettingsAndAtMostFiveSends)
{
    ScratchDir dir;
    const std::string body = Pattern(50000, 12);
    const std::string good = "Basic " + std::string("cHJveHl1c2VyOnNlY3JldA==");   // proxyuser:secret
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
        const size_t before = proxy.Requests().size();
        std::atomic<bool> cancel{false};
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
    settings.SetProxyUserName(u"");
    settings.SetProxyPassword(u"");
}
