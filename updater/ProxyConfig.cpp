#include "ProxyConfig.h"

#include <cstdlib>

#include "UpdaterSettings.h"
#include "base/widetext.h"
#include "net/Http.h"

namespace {

std::string Env(const char* lower, const char* upper)
{
    const char* v = std::getenv(lower);
    if (!v || !*v)
        v = std::getenv(upper);
    return v ? v : "";
}

std::string SchemeOf(const std::string& url)
{
    std::string s = url.substr(0, url.find("://"));
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string Trim(std::string s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.erase(s.begin());
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.pop_back();
    return s;
}

}  // namespace

CProxyConfig& CProxyConfig::Instance()
{
    static CProxyConfig config;
    return config;
}

bool CProxyConfig::GetSystemProxy(const std::string& url, ProxyInfo& info) const
{
    const std::string scheme = SchemeOf(url);
    const std::string proxy = scheme == "https" ? Env("https_proxy", "HTTPS_PROXY")
                              : scheme == "ftp" ? Env("ftp_proxy", "FTP_PROXY")
                                                : Env("http_proxy", "HTTP_PROXY");
    info.accessType = proxy.empty() ? 1 : 3;
    info.proxyList = proxy;
    info.bypassList = Env("no_proxy", "NO_PROXY");
    return true;
}

bool CProxyConfig::GetAutoConfigProxy(const std::string&, const std::string&, ProxyInfo&) const
{
    return false;
}

bool CProxyConfig::GetProxyForUrl(const std::string& url, ProxyInfo& info) const
{
    const CUpdaterSettings& s = CUpdaterSettings::Instance();
    const std::u16string type = s.GetProxyType();
    if (type == u"directconnection") {
        info = ProxyInfo{1, {}, {}};
    } else if (type == u"manual") {
        const std::string proxy = Utf16ToUtf8(SchemeOf(url) == "ftp" ? s.GetProxyFtp() : s.GetProxyHttp());
        info = ProxyInfo{3, proxy, proxy};
    } else if (type == u"autoconfigurl") {
        if (!GetAutoConfigProxy(url, Utf16ToUtf8(s.GetProxyAutoConfigUrl()), info))
            info = ProxyInfo{0, {}, {}};
    } else {
        GetSystemProxy(url, info);
    }
    return true;
}

std::string ChooseProxy(const std::string& url, const ProxyInfo& info)
{
    if (info.accessType != 3 || info.proxyList.empty())
        return {};
    CString server;
    if (!HttpSplitUrl(CString(url.c_str()), nullptr, &server, nullptr, nullptr))
        return {};
    std::string host = server.GetString();
    for (char& c : host)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // A manual proxy repeats its own text as bypass list: that is no bypass of other hosts.
    if (info.bypassList != info.proxyList) {
        size_t start = 0;
        while (start <= info.bypassList.size()) {
            const size_t comma = info.bypassList.find_first_of(",; ", start);
            std::string entry = Trim(info.bypassList.substr(start, comma - start));
            for (char& c : entry)
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            if (!entry.empty()) {
                if (entry == "*" || entry == host)
                    return {};
                const std::string suffix = entry.front() == '.' ? entry : "." + entry;
                if (host.size() > suffix.size() && host.compare(host.size() - suffix.size(), suffix.size(), suffix) == 0)
                    return {};
            }
            if (comma == std::string::npos)
                break;
            start = comma + 1;
        }
    }
    std::string proxy = info.proxyList.substr(0, info.proxyList.find_first_of(",; "));
    const size_t scheme = proxy.find("://");
    if (scheme != std::string::npos)
        proxy = proxy.substr(scheme + 3);
    while (!proxy.empty() && proxy.back() == '/')
        proxy.pop_back();
    return proxy;
}
