// Proxy auto-configuration scripts: fetched without credentials, evaluated by libproxy in the
// program updater_pac, and compared with libproxy's own command-line tool on the same script.
#include <gtest/gtest.h>

#include <chrono>

#include "ProxyConfig.h"
#include "UpdaterSettings.h"
#include "TestUtil.h"
#include "LoopbackSite.h"

using namespace updater_test;

namespace {

const char* const kScript =
    "function FindProxyForURL(url, host) {\n"
    "  if (host == \"files.example.org\") return \"PROXY 127.0.0.1:3128\";\n"
    "  if (shExpMatch(host, \"*.cache.example.org\")) return \"PROXY 10.0.0.9:8080; DIRECT\";\n"
    "  if (host == \"socks.example.org\") return \"SOCKS 127.0.0.1:1080\";\n"
    "  return \"DIRECT\";\n"
    "}\n";

struct ProxyScriptTest : ::testing::Test {
    ScratchDir dir;
    Site site;
    CProxyConfig config;
    void SetUp() override
    {
        config.SetScriptProgram(MIVO_UPDATER_PAC_PROGRAM);
        site.Put("/proxy.pac", {kScript, "Mon, 02 Jan 2023 10:00:00 GMT"});
        WriteBytes(dir / "proxy.pac", kScript);
    }
    // libproxy's tool on the same script: its first answer. The tool's script engine now and
    // then gives no answer on a loaded machine: asked up to three times.
    std::string Peer(const std::string& url)
    {
        const std::string out = dir / "peer.txt";
        std::string s;
        for (int attempt = 0; attempt < 3 && s.empty(); ++attempt) {
            RunShell("echo '" + url + "' | env -i HOME='" + dir.path() + "' PX_CONFIG_ORDER=envvar http_proxy=pac+file://" +
                     dir.path() + "/proxy.pac https_proxy=pac+file://" + dir.path() + "/proxy.pac proxy > '" + out +
                     "' 2>/dev/null");
            s = ReadBytes(out);
        }
        return s.substr(0, s.find_first_of(" \n"));
    }
};

}  // namespace

TEST_F(ProxyScriptTest, TheScriptsAnswersAsLibproxysToolGivesThem)
{
    struct Case {
        const char* url;
        int access;
        const char* proxy;
    };
    const Case cases[] = {
        {"http://files.example.org/pack.zip", 3, "127.0.0.1:3128"},
        {"https://files.example.org/pack.zip", 3, "127.0.0.1:3128"},
        {"http://a.cache.example.org/x", 3, "10.0.0.9:8080"},
        {"http://elsewhere.example.org/x", 1, ""},
    };
    for (const Case& c : cases) {
        ProxyInfo info;
        ASSERT_TRUE(config.GetAutoConfigProxy(c.url, site.Url("/proxy.pac"), info)) << c.url;
        EXPECT_EQ(info.accessType, c.access) << c.url;
        EXPECT_EQ(info.proxyList, c.proxy) << c.url;
        const std::string peer = Peer(c.url);
        EXPECT_EQ(peer, c.access == 1 ? std::string("direct://") : "http://" + std::string(c.proxy)) << c.url;
        EXPECT_EQ(ChooseProxy(c.url, info), c.proxy) << c.url;
    }
    // The same script read from a file.
    ProxyInfo info;
    ASSERT_TRUE(config.GetAutoConfigProxy("http://files.example.org/a", "file://" + dir / "proxy.pac", info));
    EXPECT_EQ(info.proxyList, "127.0.0.1:3128");
    // A kind of proxy the downloads cannot use: no answer, the info untouched.
    info = ProxyInfo{0, "keep", "keep"};
    EXPECT_FALSE(config.GetAutoConfigProxy("http://socks.example.org/x", site.Url("/proxy.pac"), info));
    EXPECT_EQ(info.proxyList, "keep");
}

TEST_F(ProxyScriptTest, AScriptThatCannotBeHadOrRunsForEverGivesThePreconfiguredAccess)
{
    CUpdaterSettings& s = CUpdaterSettings::Instance();
    const std::u16string type = s.GetProxyType(), script = s.GetProxyAutoConfigUrl();
    s.SetProxyType(u"autoconfigurl");
    s.SetProxyAutoConfigUrl(Utf8ToUtf16(site.Url("/missing.pac")));
    ProxyInfo info;
    CProxyConfig::Instance().SetScriptProgram(MIVO_UPDATER_PAC_PROGRAM);
    ASSERT_TRUE(CProxyConfig::Instance().GetProxyForUrl("http://files.example.org/a", info));
    EXPECT_EQ(info.accessType, 0);
    EXPECT_TRUE(info.proxyList.empty());
    // Through the settings, a script that answers.
    s.SetProxyAutoConfigUrl(Utf8ToUtf16(site.Url("/proxy.pac")));
    ASSERT_TRUE(CProxyConfig::Instance().GetProxyForUrl("http://files.example.org/a", info));
    EXPECT_EQ(info.accessType, 3);
    EXPECT_EQ(info.proxyList, "127.0.0.1:3128");
    s.SetProxyType(type);
    s.SetProxyAutoConfigUrl(script);

    // A script that never returns: the evaluator is ended at the time limit.
    site.Put("/loop.pac", {"function FindProxyForURL(url, host) { while (true) {} }\n", ""});
    config.SetScriptTimeout(1500);
    const auto t0 = std::chrono::steady_clock::now();
    info = ProxyInfo{};
    EXPECT_FALSE(config.GetAutoConfigProxy("http://files.example.org/a", site.Url("/loop.pac"), info));
    // The script never ends by itself: an end at all is the limit's.
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(60));
    // A syntax error: no answer either way the library reports it.
    site.Put("/broken.pac", {"function FindProxyForURL(url, host) { return \n", ""});
    info = ProxyInfo{};
    config.GetAutoConfigProxy("http://files.example.org/a", site.Url("/broken.pac"), info);
    EXPECT_NE(info.accessType, 3);
}

TEST_F(ProxyScriptTest, TheScriptIsFetchedWithoutCredentialsAndTheSystemCanNameIt)
{
    // The system's settings name the script (libproxy's form in the environment).
    dir.Set("http_proxy", "pac+" + site.Url("/proxy.pac"));
    ProxyInfo info;
    ASSERT_TRUE(config.GetSystemProxy("http://files.example.org/a", info));
    EXPECT_EQ(info.accessType, 3);
    EXPECT_EQ(info.proxyList, "127.0.0.1:3128");
    for (const std::string& r : site.server.Requests()) {
        EXPECT_EQ(r.find("Authorization"), std::string::npos) << r;
    }
    // A script the system names but that cannot be fetched: the preconfigured access.
    dir.Set("http_proxy", "pac+" + site.Url("/gone.pac"));
    info = ProxyInfo{};
    ASSERT_TRUE(config.GetSystemProxy("http://files.example.org/a", info));
    EXPECT_EQ(info.accessType, 0);
}
