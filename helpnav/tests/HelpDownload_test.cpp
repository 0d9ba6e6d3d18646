// The video download against a loopback server: a signed installer fetched, checked, started
// with its arguments and deleted; unsigned or wrongly signed ones never started; the length,
// cancel, 404 and replace cases of the dialog.
#include "HelpTestSupport.h"

#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "../../platform/net/tests/LocalHttpServer.h"
#include "HelpApp.h"
#include "HttpDownloadDlg.h"
#include "UpdateTrust.h"
#include "ui/AuthDlg.h"
#include "ui/UiTest.h"

using namespace helptest;
using namespace std::chrono_literals;

namespace {

std::string ReadAll(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

class HelpDownloadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (MakerPublicKeys().empty())
            GTEST_SKIP() << "built without MIVO_UPDATER_KEYS: every installer is refused";
        StartUi();
        UiTestReset();
        dir = fs::temp_directory_path() / ("helpnav-dl-" + std::to_string(getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir / "rt");
        ::chmod((dir / "rt").c_str(), 0700);
        setenv("XDG_RUNTIME_DIR", (dir / "rt").c_str(), 1);
        argsFile = (dir / "args").string();
        // The installer: a script that records its arguments, padded to 3 MiB.
        installer = "#!/bin/sh\nprintf '%s\\n' \"$0\" \"$@\" > '" + argsFile + "'\nexit 0\n#";
        installer += std::string(3 * 1024 * 1024 - installer.size() - 1, 'x') + "\n";
        signature = Sign(installer, "test-maker.key");
    }
    void TearDown() override
    {
        unsetenv("XDG_RUNTIME_DIR");
        fs::remove_all(dir);
    }
    std::string Sign(const std::string& bytes, const char* key)
    {
        const std::string in = (dir / "tosign").string();
        std::ofstream(in, std::ios::binary) << bytes;
        const std::string cmd = "openssl pkeyutl -sign -rawin -inkey '" + std::string(MIVO_SOURCE_DIR_UPDATER_KEYS) + "/" +
                                key + "' -in '" + in + "' -out '" + in + ".sig'";
        EXPECT_EQ(std::system(cmd.c_str()), 0);
        return ReadAll(in + ".sig");
    }
    static std::string Ok(const std::string& body, bool length = true)
    {
        std::string h = "HTTP/1.1 200 OK\r\nConnection: close\r\n";
        if (length)
            h += "Content-Length: " + std::to_string(body.size()) + "\r\n";
        return h + "\r\n" + body;
    }
    // Runs the fetch; the dialog is left to finish by itself unless 'during' acts on it.
    bool Fetch(LocalHttpServer& server, std::function<void(CHttpDownloadDlg&)> during = nullptr,
               std::function<void(CHttpDownloadDlg&)> after = nullptr)
    {
        UiTestPushDialogStep([&](CDialog& d) {
            auto& dlg = dynamic_cast<CHttpDownloadDlg&>(d);
            if (during)
                during(dlg);
            for (int i = 0; i < 3000 && !dlg.m_bDone; ++i) {
                AfxPumpWaitingMessages();
                std::this_thread::sleep_for(10ms);
            }
            if (after)
                after(dlg);
        });
        return HelpFetchAndRunInstaller((server.Base() + "/GetHelpVideos.php5?v=1&/Help/FR").c_str(), nullptr);
    }
    fs::path dir;
    std::string argsFile, installer, signature;
};

}  // namespace

TEST_F(HelpDownloadTest, ASignedInstallerRunsWithItsArgumentsAndGoes)
{
    LocalHttpServer server([&](const std::string& request) -> std::optional<LocalHttpServer::Answer> {
        LocalHttpServer::Answer a;
        if (request.find(".sig ") != std::string::npos) {
            a.bytes = Ok(signature);
        } else {
            a.bytes = Ok(installer);
            a.blockSize = 256 * 1024;
            a.blockDelayMs = 250;
        }
        return a;
    });
    std::vector<CString> status, rates, times;
    bool percent = false;
    ASSERT_TRUE(Fetch(server, nullptr, [&](CHttpDownloadDlg& d) {
        status = d.m_shownStatus;
        rates = d.m_shownRates;
        times = d.m_shownTimes;
        percent = d.m_bSawPercent;
    }));
    const CString file = HelpPrivateDownloadFolder() + "/installvideos.exe";
    EXPECT_EQ(ReadAll(argsFile), std::string(file.GetString()) + "\n/SILENT\n/DIR=\"\n");
    EXPECT_FALSE(fs::exists(file.GetString()));
    EXPECT_TRUE(percent);
    EXPECT_NE(std::find(status.begin(), status.end(), HelpT("Connecté à 127.0.0.1")), status.end());
    ASSERT_GE(rates.size(), 2u) << "rates every second of a transfer of about two seconds";
    EXPECT_NE(rates.back().Find("/Sec"), -1);
    ASSERT_FALSE(times.empty());
    EXPECT_NE(times.back().Find(" MB"), -1);
    EXPECT_NE(times.back().Find("3.00 MB"), -1);
    EXPECT_TRUE(UiTestMessageBoxTexts().empty());
    // The download folder is the user's alone.
    struct stat st{};
    ASSERT_EQ(::stat(ToPosixPath(HelpPrivateDownloadFolder()).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 077, 0u);
}

TEST_F(HelpDownloadTest, UnsignedOrWronglySignedInstallersAreNeverStarted)
{
    const std::string wrong = Sign(installer, "other.key");
    for (const std::string* sig : {static_cast<const std::string*>(nullptr), &wrong}) {
        UiTestReset();
        LocalHttpServer server([&](const std::string& request) -> std::optional<std::string> {
            if (request.find(".sig ") != std::string::npos)
                return sig ? Ok(*sig) : std::string("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
            return Ok(installer);
        });
        EXPECT_FALSE(Fetch(server));
        EXPECT_FALSE(fs::exists(argsFile));
        EXPECT_FALSE(fs::exists((HelpPrivateDownloadFolder() + "/installvideos.exe").GetString()));
        ASSERT_EQ(UiTestMessageBoxTexts().size(), 1u);
        EXPECT_NE(UiTestMessageBoxTexts()[0].Find(HelpT("sans être lancé")), -1);
    }
}

TEST_F(HelpDownloadTest, WithoutLengthOnlyTheRateShows)
{
    LocalHttpServer server([&](const std::string& request) -> std::optional<LocalHttpServer::Answer> {
        LocalHttpServer::Answer a;
        a.bytes = request.find(".sig ") != std::string::npos ? Ok(signature) : Ok(installer, false);
        a.blockSize = 512 * 1024;
        a.blockDelayMs = 300;
        return a;
    });
    std::vector<CString> rates, times;
    bool percent = true;
    EXPECT_TRUE(Fetch(server, nullptr, [&](CHttpDownloadDlg& d) {
        rates = d.m_shownRates;
        times = d.m_shownTimes;
        percent = d.m_bSawPercent;
    }));
    EXPECT_FALSE(rates.empty());
    EXPECT_TRUE(times.empty());
    EXPECT_FALSE(percent);
}

TEST_F(HelpDownloadTest, ACancelDuringTheTransferDeletesTheFile)
{
    LocalHttpServer server([&](const std::string&) -> std::optional<LocalHttpServer::Answer> {
        LocalHttpServer::Answer a;
        a.bytes = Ok(installer);
        a.blockSize = 64 * 1024;
        a.blockDelayMs = 200;
        return a;
    });
    const CString file = HelpPrivateDownloadFolder() + "/installvideos.exe";
    bool partial = false;
    EXPECT_FALSE(Fetch(server, [&](CHttpDownloadDlg& d) {
        for (int i = 0; i < 300 && !fs::exists(file.GetString()); ++i) {
            AfxPumpWaitingMessages();
            std::this_thread::sleep_for(10ms);
        }
        for (int i = 0; i < 40; ++i) {
            AfxPumpWaitingMessages();
            std::this_thread::sleep_for(10ms);
        }
        partial = fs::exists(file.GetString());
        UiTestClickButton(&d, IDCANCEL);
    }));
    EXPECT_TRUE(partial);
    EXPECT_FALSE(fs::exists(file.GetString()));
    EXPECT_FALSE(fs::exists(argsFile));
    EXPECT_EQ(server.Requests().size(), 1u);  // no signature asked for
}

TEST_F(HelpDownloadTest, NotFoundAndAnExistingFileCancel)
{
    {
        LocalHttpServer server([&](const std::string&) -> std::optional<std::string> {
            return std::string("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        });
        EXPECT_FALSE(Fetch(server));
        ASSERT_EQ(UiTestMessageBoxTexts().size(), 1u);
        EXPECT_EQ(UiTestMessageBoxTexts()[0], HelpT("Impossible de recevoir une réponse HTTP valide du serveur"));
    }
    UiTestReset();
    const CString file = HelpPrivateDownloadFolder() + "/installvideos.exe";
    std::ofstream(file.GetString()) << "earlier";
    LocalHttpServer server([&](const std::string&) -> std::optional<std::string> { return Ok(installer); });
    UiTestPushMessageBoxAnswer(IDNO);
    UiTestPushDialogStep([](CDialog&) {});
    EXPECT_FALSE(HelpFetchAndRunInstaller((server.Base() + "/v").c_str(), nullptr));
    ASSERT_EQ(UiTestMessageBoxTexts().size(), 1u);
    EXPECT_EQ(UiTestMessageBoxTexts()[0], HelpT("Le fichier '") + file + HelpT("' existe déjà.\nVoulez vous le remplacer ?"));
    EXPECT_EQ(ReadAll(file.GetString()), "earlier");
    EXPECT_TRUE(server.Requests().empty());
}

TEST_F(HelpDownloadTest, AProxyAskingForCredentialsGetsThemFromTheUser)
{
    // The loopback server is the proxy: 407 until the credentials come, then the file.
    std::atomic<int> asked{0};
    LocalHttpServer proxy([&](const std::string& request) -> std::optional<std::string> {
        if (request.find("Proxy-Authorization: Basic dXNlcjpzZWNyZXQ=") == std::string::npos) {
            ++asked;
            return std::string("HTTP/1.1 407 Proxy Authentication Required\r\nProxy-Authenticate: Basic realm=\"p\"\r\n"
                               "Content-Length: 21\r\nConnection: close\r\n\r\nno credentials given.");
        }
        return Ok("the file");
    });
    setenv("http_proxy", ("http://127.0.0.1:" + std::to_string(proxy.Port()) + "/").c_str(), 1);
    const std::string file = (dir / "rt" / "got.bin").string();
    CHttpDownloadDlg dlg;
    dlg.m_sURLToDownload = "http://videos.example/GetHelpVideos.php5?v=1&/Help/FR";
    dlg.m_sFileToDownloadInto = file.c_str();
    bool done = false;
    UiTestPushDialogStep([&](CDialog& d) {
        auto& self = dynamic_cast<CHttpDownloadDlg&>(d);
        for (int i = 0; i < 1000 && !self.m_bDone; ++i) {
            AfxPumpWaitingMessages();
            std::this_thread::sleep_for(10ms);
        }
        done = self.m_bDone;
    });
    // The authentication dialog, opened while the first step waits.
    CString caption;
    UiTestPushDialogStep([&](CDialog& auth) {
        auth.GetWindowText(caption);
        UiTestTypeText(&auth, CSystemAuthDlg::IDC_AUTH_USER, "user");
        UiTestTypeText(&auth, CSystemAuthDlg::IDC_AUTH_PASSWORD, "secret");
        UiTestClickButton(&auth, IDOK);
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    unsetenv("http_proxy");
    EXPECT_TRUE(done);
    EXPECT_EQ(caption, CString("Authentification"));
    EXPECT_EQ(asked.load(), 1);
    EXPECT_EQ(ReadAll(file), "the file");
    ASSERT_EQ(proxy.Requests().size(), 2u);
    EXPECT_NE(proxy.Requests()[0].find("GET http://videos.example/GetHelpVideos.php5"), std::string::npos);
}
