// The HTML message page: the update's message shown by the web engine under an X server of
// the test's own (the engine needs a display), from a loopback https site whose test
// certificate authority only the test's certificate store trusts. Scripts do not run, links
// go to a recording opener (https only, one argument), other addresses are refused, and so is
// a certificate that no store trusts.
#include <gtest/gtest.h>

#include "ui/UiTest.h"
#include "ui/WinApp.h"

#include "DownloadTask.h"
#include "HttpsTestSite.h"
#include "ProgramRoot.h"
#include "UpdateFile.h"
#include "UpdateFileTestUtil.h"
#include "UpdateProcess.h"
#include "ui/ModeFullSheet.h"
#include "ui/UiTexts.h"
#include "updater/ui/WebBrowser.h"

#include <chrono>
#include <thread>
#include <tuple>
#include <vector>

using namespace updater_test;

namespace {

// The message: its text in a block of 110 pixels, one link per row of 30 pixels below it
// (clicked by position), a script that would write into the page.
const int kLinksTop = 110, kLinkRow = 30;
const char kMessagePage[] =
    "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Message</title><style>"
    "body{margin:0;font:14px sans-serif} div{height:110px;overflow:hidden;padding:0 10px}"
    "h3{margin:8px 0} a{display:block;height:30px;line-height:30px;padding-left:10px}"
    "</style></head><body><div><h3>Mivo 11.5</h3>"
    "<p>Bienvenue dans Mivo 11.5 : trajectoires plus rapides et nouveaux post-processeurs.</p>"
    "<noscript><p>SANS-SCRIPT : cette page s'affiche sans ses scripts.</p></noscript></div>"
    "<a href=\"https://example.org/more\">Nouveaux post-processeurs</a>"
    "<a href=\"http://example.org/plain\">Lien http</a>"
    "<a href=\"file:///etc/passwd\">Fichier local</a>"
    "<a href=\"https://example.org/a'b\">Lien avec apostrophe</a>"
    "<a href=\"https://example.org/window\" target=\"_blank\">Nouvelle fen\xc3\xaatre</a>"
    "<script>document.write('<p>SCRIPT-EXECUTE</p>');</script>"
    "</body></html>";

// The program's links: the one the opener was given, each time.
struct RecordingOpener {
    std::vector<std::string> opened;
    RecordingOpener()
    {
        CWebBrowser::SetOpener([this](const std::string& url) {
            opened.push_back(url);
            return true;
        });
    }
    ~RecordingOpener() { CWebBrowser::SetOpener(nullptr); }
};

// Without the engine: which addresses the view takes and which links reach the opener.
TEST(WebBrowserAddresses, OnlyWholeHttpsAddressesAreShownOrOpened)
{
    const struct { const char* url; bool allowed; } cases[] = {
        {"https://example.org/message.html", true},
        {"HTTPS://example.org/", true},
        {"https://127.0.0.1:8443/m.html?lang=fr#top", true},
        {"http://example.org/message.html", false},
        {"file:///etc/passwd", false},
        {"ftp://example.org/m.html", false},
        {"javascript:alert(1)", false},
        {"https://example.org/a'b", false},
        {"https://example.org/a\"b", false},
        {"https://example.org/a b", false},
        {"https://example.org/a\tb", false},
        {"https://example.org/a`b", false},
        {"https://example.org/a\\b", false},
        {"https://", false},
        {"https:///etc/passwd", false},
        {"", false},
    };
    RecordingOpener opener;
    CWebBrowser browser;   // no window: only the address rules
    std::vector<std::string> expected;
    for (const auto& c : cases) {
        EXPECT_EQ(CWebBrowser::IsAllowedAddress(c.url), c.allowed) << c.url;
        EXPECT_EQ(browser.OpenLink(c.url) != FALSE, c.allowed) << c.url;
        if (c.allowed)
            expected.push_back(c.url);
    }
    // Each link as the opener's one argument, exactly as given.
    EXPECT_EQ(opener.opened, expected);
}

// Runs the tests below in a child process on an X server of its own (xrun.sh), its HOME the
// one whose certificate store trusts the test authority.
TEST(ModeFullMessage, ThePageIsShownUnderAnXServer)
{
    if (RunShell("command -v Xvfb >/dev/null && command -v xdotool >/dev/null") != 0 || !HttpsTestSiteAvailable())
        GTEST_SKIP() << "Xvfb, xdotool, openssl, certutil or python3 missing";
    if (MakerPublicKeys().empty())
        GTEST_SKIP() << "built without MIVO_UPDATER_KEYS: every description is refused";
    ScratchDir dir;
    RunShell("mkdir -p " + Quote(dir / "site") + " " + Quote(dir / "keys") + " " + Quote(dir / "home") + " " +
             Quote(dir / "other"));
    WriteBytes(dir / "site/message.html", kMessagePage);
    HttpsTestSite site(dir / "site", dir / "keys", dir / "home");
    HttpsTestSite untrusted(dir / "site", dir / "other", dir / "other/home", false);
    ASSERT_TRUE(site.Running() && untrusted.Running());
    char self[4096] = {};
    ASSERT_GT(::readlink("/proc/self/exe", self, sizeof self - 1), 0);
    const std::string xrun = std::string(MIVO_SOURCE_DIR) + "/usinages/app/tests/xrun.sh";
    const char* images = std::getenv("MIVO_DOC_IMAGES");
    // The engine's sandbox cannot run for the super-user: switched off here, for the test only.
    const std::string env = "HOME=" + Quote(dir / "home") + " QT_QPA_PLATFORM=xcb MIVO_MESSAGE_SITE=" +
                            Quote(site.Url("/")) + " MIVO_MESSAGE_UNTRUSTED=" + Quote(untrusted.Url("/")) +
                            (::geteuid() == 0 ? " QTWEBENGINE_DISABLE_SANDBOX=1" : "") +
                            (images ? " MIVO_DOC_IMAGES=" + Quote(images) : std::string());
    const int rc = RunShell("timeout 900 " + Quote(xrun) + " -screen 0 1024x768x24 -- env " + env + " " + Quote(self) +
                            " --gtest_filter='ModeFullMessageInner.*' >" + Quote(dir / "inner.log") + " 2>&1");
    const std::string log = ReadBytes(dir / "inner.log");
    EXPECT_EQ(rc, 0) << log;
    EXPECT_NE(log.find("[  PASSED  ] 3 tests."), std::string::npos) << log;
}

using Post = std::tuple<unsigned, long, long>;

class ModeFullMessageInner : public UpdaterFixture {
protected:
    void SetUp() override
    {
        const char* s = std::getenv("MIVO_MESSAGE_SITE");
        if (!s)
            GTEST_SKIP() << "run by ModeFullMessage.ThePageIsShownUnderAnXServer on its X server";
        site = s;
        untrusted = std::getenv("MIVO_MESSAGE_UNTRUSTED");
        const std::string home = std::getenv("HOME");
        UpdaterFixture::SetUp();
        if (IsSkipped())
            return;
        dir.Set("HOME", home);   // the store that trusts the test authority
        WebViewPrepare(false);
        AfxInitUi(0, nullptr);
        UiTestReset();
    }
    std::unique_ptr<CModeFullSheet> Show(const std::string& url, const char* time = "0")
    {
        EXPECT_TRUE(ParseText(Description("<HTMLMESSAGE><URL>" + url + "</URL><TIME>" + time + "</TIME></HTMLMESSAGE>")));
        auto sheet = std::make_unique<CModeFullSheet>(process, TASK_INIT);
        sheet->SetPoster([this](unsigned m, long w, long l) { posts.emplace_back(m, w, l); });
        EXPECT_TRUE(sheet->Create(nullptr, WS_POPUP | WS_CAPTION | WS_VISIBLE));
        UiTestProcessEvents();
        loaded = false;
        sheet->OnTaskStarted(TASK_HTMLMESSAGE);
        if (sheet->m_html.m_browser.m_hWnd)
            sheet->m_html.m_browser.SetDocumentComplete([this](const CString&, bool ok) {
                loaded = true;
                loadedOk = ok;
            });
        return sheet;
    }
    // Serves the events until the condition holds or the time is up.
    static bool WaitFor(const std::function<bool()>& done, int ms = 20000)
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (!done() && std::chrono::steady_clock::now() < until) {
            UiTestProcessEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return done();
    }
    static std::string PageText(CWebBrowser& browser)
    {
        std::string text;
        bool done = false;
        browser.GetPageText([&](const std::string& t) {
            text = t;
            done = true;
        });
        WaitFor([&] { return done; }, 5000);
        return text;
    }

    std::string site, untrusted;
    CUpdateProcess process{[](int) { return std::shared_ptr<CUpdaterTaskThread>(); }};
    std::vector<Post> posts;
    bool loaded = false, loadedOk = false;
};

// The message from the https site: its text shown, its script not run, Next counting down;
// the picture of the page and its test links (the road test photographs the real program's).
TEST_F(ModeFullMessageInner, TheHttpsMessageIsShownWithoutItsScripts)
{
    auto sheet = Show(site + "message.html", "2");
    CWebBrowser& browser = sheet->m_html.m_browser;
    ASSERT_NE(browser.m_hWnd, nullptr);
    EXPECT_FALSE(sheet->GetDlgItem(ID_WIZNEXT)->IsWindowEnabled());
    ASSERT_TRUE(WaitFor([&] { return loaded; })) << "the page did not load";
    EXPECT_TRUE(loadedOk);
    const std::string text = PageText(browser);
    EXPECT_NE(text.find("Bienvenue dans Mivo 11.5"), std::string::npos) << text;
    EXPECT_NE(text.find("SANS-SCRIPT"), std::string::npos) << text;
    EXPECT_EQ(text.find("SCRIPT-EXECUTE"), std::string::npos) << text;
    EXPECT_EQ(std::string(browser.GetLocation()), site + "message.html");
    // The count-down: Next comes back after the waiting time.
    ASSERT_TRUE(WaitFor([&] { return sheet->GetDlgItem(ID_WIZNEXT)->IsWindowEnabled() != FALSE; }, 5000));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    UiTestProcessEvents();
    CRect r;
    sheet->GetWindowRect(&r);
    EXPECT_TRUE(UiTestSaveScreenImage(r, UiTestDocImagePath(std::string(MIVO_SOURCE_DIR) + "/docs/images",
                                                            "updater-full-html-links.png").c_str()));
    ASSERT_TRUE(UiTestClickButton(sheet.get(), ID_WIZNEXT));
    ASSERT_FALSE(posts.empty());
    // Next completes the message's task (its AFTERHTMLMESSAGE actions then run).
    EXPECT_EQ(posts.back(), Post(WM_UPDATER_TASKCOMPLETE, TASK_HTMLMESSAGE, 0));
}

// The page's links clicked with the mouse: the https one (also as a new window) goes to the
// opener, the others are refused; the view stays on the message.
TEST_F(ModeFullMessageInner, LinksGoToTheOpenerOnlyWhenTheyAreWholeHttpsAddresses)
{
    RecordingOpener opener;
    auto sheet = Show(site + "message.html");
    CWebBrowser& browser = sheet->m_html.m_browser;
    ASSERT_TRUE(WaitFor([&] { return loaded; }));
    CRect r;
    browser.GetWindowRect(&r);
    for (int row = 0; row < 5; ++row) {
        const int x = r.left + 40, y = r.top + kLinksTop + kLinkRow * row + kLinkRow / 2;
        ASSERT_EQ(RunShell("xdotool mousemove " + std::to_string(x) + " " + std::to_string(y) + " click 1"), 0);
        WaitFor([&] { return false; }, 700);
    }
    EXPECT_EQ(opener.opened, (std::vector<std::string>{"https://example.org/more", "https://example.org/window"}));
    EXPECT_EQ(std::string(browser.GetLocation()), site + "message.html");
    EXPECT_TRUE(LogContains("HTML MESSAGE: link refused: https://example.org/a'b"));
    OpenLog();
}

// Addresses that are not https are not shown; a certificate that no store trusts is refused.
TEST_F(ModeFullMessageInner, OtherAddressesAndUntrustedCertificatesShowNothing)
{
    for (const std::string& url : {std::string("http://127.0.0.1:9/message.html"), std::string("file:///etc/passwd")}) {
        auto sheet = Show(url);
        EXPECT_EQ(sheet->m_html.m_browser.m_hWnd, nullptr) << url;
        EXPECT_TRUE(LogContains("HTML MESSAGE: refused " + url)) << url;
        OpenLog();
    }
    auto sheet = Show(untrusted + "message.html");
    CWebBrowser& browser = sheet->m_html.m_browser;
    ASSERT_NE(browser.m_hWnd, nullptr);
    ASSERT_TRUE(WaitFor([&] { return loaded; }));
    EXPECT_FALSE(loadedOk);
    EXPECT_EQ(PageText(browser).find("Bienvenue"), std::string::npos);
    // Navigating the view itself elsewhere is refused as well.
    EXPECT_FALSE(browser.Navigate("file:///etc/passwd"));
    EXPECT_FALSE(browser.Navigate("http://example.org/"));
}

}  // namespace
