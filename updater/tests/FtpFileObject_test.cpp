// The FTP download object against a loopback FTP server (python3-pyftpdlib): active mode, the
// length and date of the file after the change to its folder, resume by REST when the marker
// still names the file's time, and the server's credentials never sent in clear.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utime.h>

#include <chrono>
#include <thread>

#include "HttpFileObject.h"
#include "Internet.h"
#include "ProgressWeights.h"
#include "UpdateErrors.h"
#include "UpdaterSettings.h"
#include "TestUtil.h"
#include "base/widetext.h"
#include "LoopbackSite.h"

using namespace updater_test;

namespace {

class FtpSite {
public:
    explicit FtpSite(const std::string& root) : m_root(root), m_log(root + ".log")
    {
        int out[2];
        if (::pipe(out) != 0)
            return;
        m_pid = ::fork();
        if (m_pid == 0) {
            ::dup2(out[1], 1);
            ::close(out[0]);
            const std::string script = std::string(MIVO_UPDATER_TEST_DIR) + "/ftp_server.py";
            ::execl("/usr/bin/python3", "python3", script.c_str(), m_root.c_str(), m_log.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(out[1]);
        char buf[32] = {};
        ssize_t n = 0, got = 0;
        while (got < static_cast<ssize_t>(sizeof buf) - 1 && (n = ::read(out[0], buf + got, 1)) == 1 && buf[got] != '\n')
            ++got;
        ::close(out[0]);
        m_port = std::atoi(buf);
    }
    ~FtpSite()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGTERM);
            ::waitpid(m_pid, nullptr, 0);
        }
        std::remove(m_log.c_str());
    }
    bool Running() const { return m_port > 0; }
    std::string Url(const std::string& path) const { return "ftp://127.0.0.1:" + std::to_string(m_port) + path; }
    std::string Log() const { return ReadBytes(m_log); }
    void ClearLog() const { std::remove(m_log.c_str()); }

private:
    std::string m_root, m_log;
    pid_t m_pid = -1;
    int m_port = 0;
};

bool HaveFtpServer()
{
    return RunShell("/usr/bin/python3 -c 'import pyftpdlib' >/dev/null 2>&1") == 0;
}

struct FtpFileObjectTest : ::testing::Test {
    ScratchDir dir;
    std::unique_ptr<FtpSite> site;
    std::shared_ptr<RecordingOwner> owner = std::make_shared<RecordingOwner>();
    CFtpFileObject object;
    std::atomic<bool> cancel{false};

    void SetUp() override
    {
        if (!HaveFtpServer())
            GTEST_SKIP() << "python3-pyftpdlib is not installed: the FTP tests are skipped";
        ::mkdir((dir / "root").c_str(), 0755);
        ::mkdir((dir / "root/pub").c_str(), 0755);
        site = std::make_unique<FtpSite>(dir / "root");
        ASSERT_TRUE(site->Running());
        object.SetOwner(owner);
        object.SetTimeout(3000);
    }
    void Put(const std::string& name, const std::string& bytes, time_t mtime)
    {
        WriteBytes(dir / ("root/pub/" + name), bytes);
        const utimbuf t{mtime, mtime};
        ::utime((dir / ("root/pub/" + name)).c_str(), &t);
    }
    bool Download(const std::string& name, const std::string& local, bool resume)
    {
        owner->Clear();
        if (!object.Open(Utf8ToUtf16(site->Url("/pub/" + name)), u"", u""))
            return false;
        object.StartDownload(Utf8ToUtf16(local), resume, &cancel);
        const bool ended = owner->WaitEnd();
        object.Wait();
        return ended;
    }
};

const time_t kTime1 = 1700000000, kTime2 = 1710000000;

std::string LocalText(time_t t, const char* format)
{
    tm local{};
    localtime_r(&t, &local);
    char buf[64];
    std::strftime(buf, sizeof buf, format, &local);
    return buf;
}

}  // namespace

TEST_F(FtpFileObjectTest, AFileArrivesWholeInActiveModeWithTheListingsLengthAndDate)
{
    const std::string body = Pattern(700 * 1024);
    Put("pack.bin", body, kTime1);
    ASSERT_TRUE(object.Open(Utf8ToUtf16(site->Url("/pub/pack.bin")), u"", u""));
    EXPECT_EQ(object.GetLength(), static_cast<int32_t>(body.size()));
    EXPECT_EQ(Utf16ToUtf8(object.GetFileDate()), LocalText(kTime1, "%Y-%m-%d"));
    EXPECT_EQ(Utf16ToUtf8(object.GetFileDateTime()), LocalText(kTime1, "%Y-%m-%d/%H:%M:%S"));
    object.Close();
    site->ClearLog();
    ASSERT_TRUE(Download("pack.bin", dir / "out/pack.bin", false));
    EXPECT_TRUE(Done(*owner));
    EXPECT_EQ(ReadBytes(dir / "out/pack.bin"), body);
    const std::vector<long> p = owner->Progress();
    ASSERT_FALSE(p.empty());
    EXPECT_EQ(p.back(), GetFileSizeWeight(static_cast<int32_t>(body.size())));
    const std::string log = site->Log();
    EXPECT_NE(log.find("CWD pub"), std::string::npos) << log;
    EXPECT_TRUE(log.find("PORT ") != std::string::npos || log.find("EPRT ") != std::string::npos) << log;
    EXPECT_EQ(log.find("PASV"), std::string::npos) << log;
    EXPECT_EQ(log.find("EPSV"), std::string::npos) << log;
    EXPECT_NE(log.find("USER anonymous"), std::string::npos) << log;
}

TEST_F(FtpFileObjectTest, AResumeAppendsOnlyWhileTheMarkerNamesTheFilesTime)
{
    const std::string body = Pattern(300 * 1024, 3);
    Put("pack.bin", body, kTime1);
    const std::string local = dir / "pack.bin";
    // An interrupted download: the first 100 KiB and the marker of the file's time.
    ASSERT_TRUE(object.Open(Utf8ToUtf16(site->Url("/pub/pack.bin")), u"", u""));
    object.WriteResumeMarker(Utf8ToUtf16(local));
    object.Close();
    WriteBytes(local, body.substr(0, 100 * 1024));
    site->ClearLog();
    ASSERT_TRUE(Download("pack.bin", local, true));
    EXPECT_TRUE(Done(*owner));
    EXPECT_EQ(ReadBytes(local), body);
    EXPECT_NE(site->Log().find("REST 102400"), std::string::npos) << site->Log();

    // The server's file changed (other bytes, other time): fetched from 0, never spliced.
    const std::string changed = Pattern(300 * 1024, 4);
    Put("pack.bin", changed, kTime2);
    WriteBytes(local, body.substr(0, 100 * 1024));
    site->ClearLog();
    ASSERT_TRUE(Download("pack.bin", local, true));
    EXPECT_TRUE(Done(*owner));
    EXPECT_EQ(ReadBytes(local), changed);
    EXPECT_EQ(site->Log().find("REST 1"), std::string::npos) << site->Log();
}

TEST_F(FtpFileObjectTest, AMissingFolderOrFileFailsTheOpenAndACutLocalFileIsReported)
{
    Put("pack.bin", "abc", kTime1);
    EXPECT_FALSE(object.Open(Utf8ToUtf16(site->Url("/nofolder/pack.bin")), u"", u""));
    EXPECT_FALSE(object.Open(Utf8ToUtf16(site->Url("/pub/missing.bin")), u"", u""));
    EXPECT_FALSE(object.Open(u"ftp://127.0.0.1/", u"", u""));
    // An empty file: no progress, one completion.
    Put("empty.bin", "", kTime1);
    ASSERT_TRUE(Download("empty.bin", dir / "empty.bin", false));
    EXPECT_TRUE(Done(*owner));
    EXPECT_TRUE(owner->Progress().empty());
    // A local file that cannot be written: UPDATE_ERROR_COPYFILE, no transfer.
    ::mkdir((dir / "ro").c_str(), 0500);
    ASSERT_TRUE(object.Open(Utf8ToUtf16(site->Url("/pub/pack.bin")), u"", u""));
    owner->Clear();
    object.StartDownload(Utf8ToUtf16(dir / "ro/pack.bin"), false, &cancel);
    if (::geteuid() != 0) {
        ASSERT_TRUE(owner->WaitEnd());
        EXPECT_TRUE(CopyError(*owner));
    }
    object.Wait();
}

TEST_F(FtpFileObjectTest, TheServersCredentialsGoOnlyToTheUpdateHostAndNeverInClear)
{
    Put("pack.bin", "payload", kTime1);
    CUpdaterSettings& s = CUpdaterSettings::Instance();
    const std::u16string before = s.GetUpdateFileUrl();
    // The update host itself, a server without TLS: the login stops before USER.
    s.SetUpdateFileUrl(Utf8ToUtf16(site->Url("/pub/updatefile.xml")));
    site->ClearLog();
    EXPECT_FALSE(object.Open(Utf8ToUtf16(site->Url("/pub/pack.bin")), u"maker", u"secret"));
    std::string log = site->Log();
    EXPECT_EQ(log.find("USER maker"), std::string::npos) << log;
    EXPECT_EQ(log.find("secret"), std::string::npos) << log;
    EXPECT_NE(log.find("AUTH"), std::string::npos) << log;
    // Another host: the credentials stay home, the login is anonymous.
    s.SetUpdateFileUrl(u"https://updates.example.org/updatefile.xml");
    site->ClearLog();
    EXPECT_TRUE(object.Open(Utf8ToUtf16(site->Url("/pub/pack.bin")), u"maker", u"secret"));
    log = site->Log();
    EXPECT_NE(log.find("USER anonymous"), std::string::npos) << log;
    EXPECT_EQ(log.find("maker"), std::string::npos) << log;
    object.Close();
    s.SetUpdateFileUrl(before);
}

TEST_F(FtpFileObjectTest, TheInternetHelperServesFtpSources)
{
    const std::string body = Pattern(64 * 1024, 9);
    Put("pack.bin", body, kTime1);
    CInternet internet;
    internet.SetOwner(owner);
    const std::u16string url = Utf8ToUtf16(site->Url("/pub/pack.bin"));
    EXPECT_EQ(CInternet::GetUrlKind(url), UrlKind::Ftp);
    EXPECT_EQ(internet.GetFileSize(url), static_cast<int32_t>(body.size()));
    EXPECT_EQ(Utf16ToUtf8(internet.GetFileDate(url)), LocalText(kTime1, "%Y-%m-%d"));
    EXPECT_EQ(internet.GetFileSize(Utf8ToUtf16(site->Url("/pub/none.bin"))), -1);
    owner->Clear();
    ASSERT_TRUE(internet.DownloadFile(url, Utf8ToUtf16(dir / "via.bin"), false));
    ASSERT_TRUE(owner->WaitEnd());
    internet.Wait();
    EXPECT_TRUE(Done(*owner));
    EXPECT_EQ(ReadBytes(dir / "via.bin"), body);
}
