// Fetches 512 MiB from a server on the loopback address through CInternet: once fresh, once
// resumed from the middle. Prints MB/s and the process's CPU seconds (the server's thread
// included). Usage: updater_download_bench [folder] [MiB]
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <condition_variable>
#include <string>
#include <thread>

#include "Internet.h"
#include "base/widetext.h"

namespace {

const char* kDate = "Wed, 21 Oct 2026 07:28:00 GMT";

// A server of one file of size bytes, a repeated 1 MiB block, answering Range with 206.
class BlockServer {
public:
    explicit BlockServer(long long size) : m_size(size), m_block(1 << 20, '\0')
    {
        for (size_t i = 0; i < m_block.size(); ++i)
            m_block[i] = static_cast<char>(i * 131 + 7);
        m_listen = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_listen, reinterpret_cast<sockaddr*>(&a), sizeof a);
        socklen_t len = sizeof a;
        ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&a), &len);
        m_port = ntohs(a.sin_port);
        ::listen(m_listen, 8);
        m_thread = std::thread([this] { Serve(); });
    }
    ~BlockServer()
    {
        m_stop = true;
        ::shutdown(m_listen, SHUT_RDWR);
        ::close(m_listen);
        m_thread.join();
    }
    int Port() const { return m_port; }

private:
    void Serve()
    {
        while (!m_stop) {
            const int c = ::accept(m_listen, nullptr, nullptr);
            if (c < 0)
                continue;
            std::string req;
            char buf[4096];
            while (req.find("\r\n\r\n") == std::string::npos) {
                const ssize_t n = ::recv(c, buf, sizeof buf, 0);
                if (n <= 0)
                    break;
                req.append(buf, static_cast<size_t>(n));
            }
            long long from = 0;
            const size_t r = req.find("Range: bytes=");
            if (r != std::string::npos)
                from = std::atoll(req.c_str() + r + 13);
            const bool head = req.rfind("HEAD ", 0) == 0;
            std::string h = from > 0 ? "HTTP/1.1 206 Partial Content\r\n" : "HTTP/1.1 200 OK\r\n";
            h += "Content-Length: " + std::to_string(m_size - from) + "\r\n";
            if (from > 0)
                h += "Content-Range: bytes " + std::to_string(from) + "-" + std::to_string(m_size - 1) + "/" +
                     std::to_string(m_size) + "\r\n";
            h += std::string("Last-Modified: ") + kDate + "\r\nConnection: close\r\n\r\n";
            ::send(c, h.data(), h.size(), MSG_NOSIGNAL);
            for (long long at = from; !head && at < m_size;) {
                const size_t off = static_cast<size_t>(at % static_cast<long long>(m_block.size()));
                const size_t n = static_cast<size_t>(std::min<long long>(m_size - at, static_cast<long long>(m_block.size() - off)));
                const ssize_t sent = ::send(c, m_block.data() + off, n, MSG_NOSIGNAL);
                if (sent <= 0)
                    break;
                at += sent;
            }
            ::shutdown(c, SHUT_WR);
            ::close(c);
        }
    }
    long long m_size;
    std::string m_block;
    int m_listen = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

class EndWaiter : public IUpdaterOwner {
public:
    void PostReport(const UpdaterReport& r) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (r.message == WM_UPDATER_COPYDONE || r.message == WM_UPDATER_ERROR) {
            m_end = r.message;
            m_cv.notify_all();
        }
    }
    unsigned Wait()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_cv.wait(lock, [this] { return m_end != 0; });
        const unsigned e = m_end;
        m_end = 0;
        return e;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    unsigned m_end = 0;
};

double CpuSeconds()
{
    rusage u{};
    ::getrusage(RUSAGE_SELF, &u);
    return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string folder = argc > 1 ? argv[1] : "/tmp";
    const long long mib = argc > 2 ? std::atoll(argv[2]) : 512;
    const long long size = mib << 20;
    BlockServer server(size);
    auto owner = std::make_shared<EndWaiter>();
    CInternet& net = CInternet::Instance();
    net.SetOwner(owner);
    net.SetTimeout(5000);
    net.SetProxy("");
    const std::string url = "http://127.0.0.1:" + std::to_string(server.Port()) + "/big.bin";
    const std::string local = folder + "/bench-download.bin";
    std::remove(local.c_str());
    std::remove((local + ".rsm").c_str());
    auto run = [&](const char* name, long long bytes) {
        const double cpu0 = CpuSeconds();
        const auto t0 = std::chrono::steady_clock::now();
        if (!net.DownloadFile(Utf8ToUtf16(url), Utf8ToUtf16(local), true) || owner->Wait() != WM_UPDATER_COPYDONE) {
            std::printf("%s: failed\n", name);
            std::exit(1);
        }
        net.Wait();
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        std::printf("%-8s %6lld MiB in %6.2f s: %7.1f MB/s, %5.2f CPU s\n", name, bytes >> 20, s, bytes / s / 1e6,
                    CpuSeconds() - cpu0);
    };
    run("fresh", size);
    if (::truncate(local.c_str(), size / 2) != 0)
        return 1;
    run("resumed", size - size / 2);
    std::remove(local.c_str());
    std::remove((local + ".rsm").c_str());
    net.Shutdown();
    return 0;
}
