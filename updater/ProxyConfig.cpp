#include "ProxyConfig.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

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

constexpr size_t kMaxScript = 1 << 20;

// The script's text: fetched over http(s) without credentials or proxy, or read from a
// "file://" address or a path. Empty when it cannot be had.
std::string FetchScript(const std::string& scriptUrl)
{
    const std::string scheme = SchemeOf(scriptUrl);
    if (scheme == "http" || scheme == "https") {
        HttpTransferRequest request;  // no proxy, not even the environment's
        request.url = scriptUrl.c_str();
        request.connectTimeoutMs = 3000;
        request.receiveTimeoutMs = 3000;
        std::string text;
        bool tooLong = false;
        const HttpTransferReply r = HttpTransfer(request, {}, [&](const char* data, size_t size) {
            if (text.size() + size > kMaxScript) {
                tooLong = true;
                return false;
            }
            text.append(data, size);
            return true;
        });
        return r.done && r.status == 200 && !tooLong ? text : std::string();
    }
    std::string path = scriptUrl;
    if (scheme == "file")
        path = scriptUrl.substr(7);
    else if (scriptUrl.find("://") != std::string::npos)
        return {};
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    const std::string t = text.str();
    return t.size() <= kMaxScript ? t : std::string();
}

std::string ProgramFolder()
{
    char buf[4096];
    const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0)
        return {};
    std::string path(buf, static_cast<size_t>(n));
    return path.substr(0, path.rfind('/'));
}

// Runs the evaluator on the script file for the URL; its first answer line, empty without one.
std::string EvaluateScript(const std::string& program, const std::string& scriptFile, const std::string& url,
                           int timeoutMs)
{
    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0)
        return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const std::string pac = "pac+file://" + scriptFile;
    std::vector<std::string> env = {"PX_CONFIG_ORDER=envvar", "http_proxy=" + pac, "https_proxy=" + pac,
                                    "ftp_proxy=" + pac};
    if (const char* home = std::getenv("HOME"))
        env.push_back(std::string("HOME=") + home);
    std::vector<char*> envp, argv = {const_cast<char*>(program.c_str()), const_cast<char*>(url.c_str()), nullptr};
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    if (spawned != 0) {
        ::close(out[0]);
        return {};
    }
    std::string answer;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    bool open = true;
    while (open && answer.find('\n') == std::string::npos) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            break;
        pollfd p{out[0], POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(left.count())) <= 0)
            break;
        char buf[512];
        const ssize_t n = ::read(out[0], buf, sizeof buf);
        if (n <= 0)
            open = false;
        else if (answer.size() < 4096)
            answer.append(buf, static_cast<size_t>(n));
    }
    ::close(out[0]);
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    const size_t line = answer.find('\n');
    return line == std::string::npos ? std::string() : answer.substr(0, line);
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
    if (proxy.compare(0, 4, "pac+") == 0) {
        // The system names a script: it decides, or the preconfigured access stays.
        info.accessType = 0;
        GetAutoConfigProxy(url, proxy.substr(4), info);
        return true;
    }
    info.accessType = proxy.empty() ? 1 : 3;
    info.proxyList = proxy;
    info.bypassList = Env("no_proxy", "NO_PROXY");
    return true;
}

bool CProxyConfig::GetAutoConfigProxy(const std::string& url, const std::string& scriptUrl, ProxyInfo& info) const
{
    const std::string script = FetchScript(scriptUrl);
    if (script.empty())
        return false;
    const std::string program = m_scriptProgram.empty() ? ProgramFolder() + "/updater_pac" : m_scriptProgram;
    char folderName[] = "/tmp/updater_pac_XXXXXX";
    if (!::mkdtemp(folderName))
        return false;
    const std::string folder = folderName, file = folder + "/proxy.pac";
    std::string answer;
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0) {
        const bool written = ::write(fd, script.data(), script.size()) == static_cast<ssize_t>(script.size());
        ::close(fd);
        if (written)
            answer = EvaluateScript(program, file, url, m_scriptTimeoutMs);
    }
    ::unlink(file.c_str());
    ::rmdir(folder.c_str());
    if (answer == "direct://") {
        info = ProxyInfo{1, {}, {}};
        return true;
    }
    // An HTTP proxy ("http://host:port"); the other kinds (socks) are not served.
    if (SchemeOf(answer) != "http" || answer.size() <= 7)
        return false;
    std::string proxy = answer.substr(7);
    while (!proxy.empty() && proxy.back() == '/')
        proxy.pop_back();
    info = ProxyInfo{3, proxy, {}};
    return true;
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
