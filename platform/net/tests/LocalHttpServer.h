// A small HTTP server on 127.0.0.1 for the tests: each connection's request is recorded and
// answered with the bytes the handler gives (the whole response, status line included), or
// held without an answer until the server stops.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

// One thread serves the connections one after another, one request each, and calls the handler
// itself. A connection that is held without an answer therefore keeps later ones waiting in the
// listen queue until Stop. Only the request list is shared under the mutex; the stop flag is
// atomic.
class LocalHttpServer {
public:
    // Null handler result: the connection gets no answer until Stop.
    using Handler = std::function<std::optional<std::string>(const std::string& request)>;

    // A whole answer and how it is sent: cut after dropAfter bytes (the connection is then
    // closed), and a pause after each block of blockSize bytes.
    struct Answer {
        std::string bytes;
        // Counted from the first byte of the status line, so headers use it up too. The default is
        // larger than any answer and sends everything.
        size_t dropAfter = std::string::npos;
        int blockDelayMs = 0;
        // Must be above 0: an empty block makes send return 0, which ends the answer.
        size_t blockSize = 65536;
    };
    using AnswerHandler = std::function<std::optional<Answer>(const std::string& request)>;

    // Wraps the plain handler so that both kinds run through the same sending code, with no cut
    // and no pause.
    explicit LocalHttpServer(Handler handler)
        : LocalHttpServer(AnswerHandler([handler](const std::string& request) -> std::optional<Answer> {
              std::optional<std::string> bytes = handler(request);
              if (!bytes)
                  return std::nullopt;
              Answer a;
              a.bytes = std::move(*bytes);
              return a;
          }))
    {
    }

    // The socket is bound and listening before the constructor returns, so a client may connect at
    // once, even if the thread has not reached its first accept.
    explicit LocalHttpServer(AnswerHandler handler) : m_handler(std::move(handler))
    {
        m_listen = ::socket(AF_INET, SOCK_STREAM, 0);
        int one = 1;
        ::setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Port 0 lets the system pick a free port, so servers can run side by side; getsockname
        // then reads back the number chosen.
        a.sin_port = 0;
        ::bind(m_listen, reinterpret_cast<sockaddr*>(&a), sizeof a);
        socklen_t len = sizeof a;
        ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&a), &len);
        m_port = ntohs(a.sin_port);
        ::listen(m_listen, 8);
        m_thread = std::thread([this] { Serve(); });
    }
    // The thread uses the members and must be joined before they go, since destroying a joinable
    // std::thread terminates the program.
    ~LocalHttpServer() { Stop(); }

    // A reply of status 200 with the body.
    static std::string Ok(const std::string& body, const std::string& type = "text/plain")
    {
        return "HTTP/1.1 200 OK\r\nContent-Type: " + type + "\r\nContent-Length: " + std::to_string(body.size()) +
               "\r\nConnection: close\r\n\r\n" + body;
    }

    // The value of a request header ("" when absent), the name compared without case.
    static std::string Header(const std::string& request, const std::string& name)
    {
        // Only the copies used for searching are lowered. Positions are the same in both strings,
        // so the value is cut from the original and keeps its case, which the If-Range comparison
        // needs.
        std::string lower = request, key = name + ":";
        for (char& c : lower)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        for (char& c : key)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        // The line end in front ties the name to the start of a line; without it "Range" would
        // also be found inside "If-Range".
        size_t at = lower.find("\r\n" + key);
        if (at == std::string::npos)
            return {};
        at += 2 + key.size();
        const size_t end = request.find("\r\n", at);
        std::string v = request.substr(at, end - at);
        while (!v.empty() && v.front() == ' ')
            v.erase(v.begin());
        return v;
    }

    // A file's answer as a web server gives it: HEAD without the body, "Range: bytes=N-" with
    // 206 and Content-Range unless an If-Range differs from the date or the tag (then 200 and
    // the whole body), Last-Modified and ETag when given.
    static std::string FileAnswer(const std::string& request, const std::string& body,
                                  const std::string& lastModified, const std::string& etag = {})
    {
        const bool head = request.compare(0, 5, "HEAD ") == 0;
        std::string range = Header(request, "Range");
        const std::string ifRange = Header(request, "If-Range");
        // Either validator is enough to keep the range. Clearing it makes the code below fall
        // through to the whole file with status 200.
        if (!ifRange.empty() && ifRange != lastModified && (etag.empty() || ifRange != etag))
            range.clear();
        size_t from = 0;
        bool partial = false;
        if (range.compare(0, 6, "bytes=") == 0) {
            // The conversion stops at the dash, so "1000-" gives 1000.
            from = std::stoull(range.substr(6));
            partial = from <= body.size();
        }
        std::string h = partial ? "HTTP/1.1 206 Partial Content\r\n" : "HTTP/1.1 200 OK\r\n";
        if (!partial)
            from = 0;
        // From offset 1000 of 5000 bytes this announces 4000, and the range line reads
        // 1000-4999/5000, its last position being inclusive.
        h += "Content-Length: " + std::to_string(body.size() - from) + "\r\n";
        if (partial)
            h += "Content-Range: bytes " + std::to_string(from) + "-" + std::to_string(body.size() - 1) + "/" +
                 std::to_string(body.size()) + "\r\n";
        if (!lastModified.empty())
            h += "Last-Modified: " + lastModified + "\r\n";
        if (!etag.empty())
            h += "ETag: " + etag + "\r\n";
        h += "Accept-Ranges: bytes\r\nConnection: close\r\n\r\n";
        return head ? h : h + body.substr(from);
    }

    int Port() const { return m_port; }
    std::string Base() const { return "http://127.0.0.1:" + std::to_string(m_port); }
    std::vector<std::string> Requests()
    {
        // Returns a copy made under the lock, because the serving thread may append at any moment.
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_requests;
    }

    void Stop()
    {
        // The exchange lets only the first call do the work, so a test may stop the server early
        // and the destructor's call then returns at once. The flag is set before the join because
        // the thread's loops end on it.
        if (m_stopped.exchange(true))
            return;
        ::shutdown(m_listen, SHUT_RDWR);
        ::close(m_listen);
        if (m_thread.joinable())
            m_thread.join();
    }

private:
    void Serve()
    {
        while (!m_stopped) {
            pollfd p{m_listen, POLLIN, 0};
            // The short wait brings the loop back to the stop flag at least about every 50 ms
            // while no client comes.
            if (::poll(&p, 1, 50) <= 0)
                continue;
            const int c = ::accept(m_listen, nullptr, nullptr);
            if (c < 0)
                continue;
            std::string request;
            char buf[4096];
            // Reads up to the blank line that ends the headers. If the client closes earlier, what
            // has come so far is still recorded and given to the handler.
            while (request.find("\r\n\r\n") == std::string::npos && !m_stopped) {
                pollfd q{c, POLLIN, 0};
                if (::poll(&q, 1, 50) <= 0)
                    continue;
                const ssize_t n = ::recv(c, buf, sizeof buf, 0);
                if (n <= 0)
                    break;
                request.append(buf, static_cast<size_t>(n));
            }
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_requests.push_back(request);
            }
            const std::optional<Answer> answer = m_handler(request);
            if (!answer) {
                while (!m_stopped)
                    ::usleep(20000);
            } else {
                const size_t end = std::min(answer->bytes.size(), answer->dropAfter);
                size_t sent = 0;
                while (sent < end && !m_stopped) {
                    const size_t block = std::min(end - sent, answer->blockSize);
                    // A client may close before the end, as when its sink stops; MSG_NOSIGNAL
                    // turns that into an error return instead of a SIGPIPE that would kill the
                    // test process.
                    const ssize_t n = ::send(c, answer->bytes.data() + sent, block, MSG_NOSIGNAL);
                    if (n <= 0)
                        break;
                    // A send may take fewer bytes than offered, so the position advances by what
                    // was really taken.
                    sent += static_cast<size_t>(n);
                    if (answer->blockDelayMs > 0)
                        ::usleep(static_cast<useconds_t>(answer->blockDelayMs) * 1000);
                }
            }
            ::shutdown(c, SHUT_WR);
            ::close(c);
        }
    }

    AnswerHandler m_handler;
    int m_listen = -1;
    int m_port = 0;
    std::atomic<bool> m_stopped{false};
    std::mutex m_mutex;
    std::vector<std::string> m_requests;
    std::thread m_thread;
};
