// How an HTTP download reaches its server: directly, through a named proxy, or as the
// system says. On this system "the system's settings" are the environment (http_proxy,
// https_proxy, ftp_proxy, no_proxy), where a value "pac+<address>" names an
// auto-configuration script as libproxy reads it; settings.ini's PROXY TYPE "manual" names
// the proxies itself, "directconnection" goes direct and "autoconfigurl" asks the script of
// AUTOCONFIGURL. A script is fetched here (without credentials) and evaluated by libproxy in
// the program updater_pac, a process of its own, ended after a few seconds.
#pragma once

#include <string>

// Access types in the classic numbering: 0 preconfigured, 1 direct, 3 named proxy.
struct ProxyInfo {
    int accessType = 0;
    std::string proxyList;
    std::string bypassList;
};

class CProxyConfig {
public:
    static CProxyConfig& Instance();
    bool GetProxyForUrl(const std::string& url, ProxyInfo& info) const;
    bool GetSystemProxy(const std::string& url, ProxyInfo& info) const;
    // True with access type 1 or 3 when the script gave an answer for the URL; false, info
    // unchanged, when it cannot be fetched or evaluated or names only proxies of other kinds.
    bool GetAutoConfigProxy(const std::string& url, const std::string& scriptUrl, ProxyInfo& info) const;

    // The script evaluator; by default updater_pac beside the running program.
    void SetScriptProgram(const std::string& path) { m_scriptProgram = path; }
    void SetScriptTimeout(int milliseconds) { m_scriptTimeoutMs = milliseconds; }

private:
    std::string m_scriptProgram;
    int m_scriptTimeoutMs = 5000;
};

// The "host:port" to send the URL through, empty for a direct connection: the info's first
// proxy unless the URL's host is in its bypass list (no_proxy form: names, ".domain", "*").
std::string ChooseProxy(const std::string& url, const ProxyInfo& info);
