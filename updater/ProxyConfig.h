// How an HTTP download reaches its server: directly, through a named proxy, or as the
// system says. On this system "the system's settings" are the environment (http_proxy,
// https_proxy, ftp_proxy, no_proxy); settings.ini's PROXY TYPE "manual" names the proxies
// itself and "directconnection" goes direct.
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
    // Proxy auto-configuration scripts are not evaluated in this build: false, info unchanged.
    bool GetAutoConfigProxy(const std::string& url, const std::string& scriptUrl, ProxyInfo& info) const;
};

// The "host:port" to send the URL through, empty for a direct connection: the info's first
// proxy unless the URL's host is in its bypass list (no_proxy form: names, ".domain", "*").
std::string ChooseProxy(const std::string& url, const ProxyInfo& info);
