/*
 * Exercises the HTTP client over real sockets against a LocalHttpServer on the loopback interface,
 * while the line splitter and the address parser run on plain strings. Each server test builds its
 * own server with a handler that decides the answers, sends requests to the address from Base(),
 * then compares what the client returned with what the server sent or recorded. The handler runs
 * on the server's thread, so what it captures must be declared before the server and outlive it.
 * The range test also runs the curl command-line tool, which has to be on the path.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "net/Http.h"
#include "net/tests/LocalHttpServer.h"

namespace {

// Collects the whole body through a sink that never stops. Bytes that came before a failure are
// returned too, so a test that cares about success looks at the result and not only at the text.
std::string Get(const HttpRequest& r, HttpResult* result = nullptr)
{
    std::string body;
    const HttpResult res = HttpGet(r, [&](const char* d, size_t n) {
        body.append(d, n);
        return true;
    });
    if (result)
        *result = res;
    return body;
}

}  // namespace

TEST(Http, OneGetWithTheHeadersAndNoRedirection)
{
    LocalHttpServer server([](const std::string& req) -> std::optional<std::string> {
        if (req.find("GET /moved") == 0)
            return std::string("HTTP/1.1 302 Found\r\nLocation: /target\r\nContent-Length: 5\r\n\r\nmoved");
        return LocalHttpServer::Ok("hello");
    });
    HttpRequest r;
    r.url = (server.Base() + "/updatefile.php").c_str();
    r.headers = {"Accept: text/*"};
    r.userAgent = "BRASK - SITE CONNECTION";
    HttpResult res;
    EXPECT_EQ(Get(r, &res), "hello");
    EXPECT_TRUE(res.done);
    EXPECT_EQ(res.status, 200);
    // A redirection is read as it is, not followed.
    r.url = (server.Base() + "/moved").c_str();
    EXPECT_EQ(Get(r, &res), "moved");
    EXPECT_EQ(res.status, 302);
    // The server records a request before it answers, so both are in the list once the two calls
    // have returned. A count of exactly 2 also shows that no third request went to /target, and it
    // guards the indexing below.
    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 2u);
    // A search with rfind from position 0 can match only at the start, so this is a prefix check.
    EXPECT_EQ(requests[0].rfind("GET /updatefile.php HTTP/1.1\r\n", 0), 0u);
    EXPECT_NE(requests[0].find("\r\nAccept: text/*\r\n"), std::string::npos);
    EXPECT_NE(requests[0].find("\r\nUser-Agent: BRASK - SITE CONNECTION\r\n"), std::string::npos);
    EXPECT_EQ(requests[1].rfind("GET /moved ", 0), 0u);
}

TEST(Http, TheSinkStopsTheReadingAndFailuresAreReported)
{
    LocalHttpServer server([](const std::string&) -> std::optional<std::string> {
        return LocalHttpServer::Ok(std::string(200000, 'x'));
    });
    HttpRequest r;
    r.url = (server.Base() + "/big").c_str();
    size_t got = 0;
    HttpResult res = HttpGet(r, [&](const char*, size_t n) {
        // The sink refuses further data once 1000 bytes or more have come. The piece that crosses
        // the limit is counted whole, so the total is only compared with the full 200000.
        got += n;
        return got < 1000;
    });
    EXPECT_TRUE(res.done);
    EXPECT_LT(got, 200000u);
    // Nothing listens there any more.
    const std::string base = server.Base();
    server.Stop();
    r.url = (base + "/x").c_str();
    Get(r, &res);
    EXPECT_FALSE(res.done);
    EXPECT_FALSE(res.error.IsEmpty());
    // Other schemes never reach the library.
    for (const char* url : {"ftp://127.0.0.1/x", "file:///etc/passwd", "127.0.0.1/x", "http://user@host/x"}) {
        // The third address has no scheme and the last one carries a user name before the host;
        // both have to fail as well. Get overwrites the result each time, so no outcome carries
        // over from the address before.
        r.url = url;
        Get(r, &res);
        EXPECT_FALSE(res.done) << url;
    }
}

TEST(Http, ASilentServerEndsByTheTimeLimitOrTheCancelFlag)
{
    // The first request occupies the server's only thread until Stop. The second one still
    // connects, because the system queues it on the listening socket, but it is never accepted and
    // so stays silent too.
    LocalHttpServer server([](const std::string&) -> std::optional<std::string> { return std::nullopt; });
    HttpRequest r;
    r.url = (server.Base() + "/x").c_str();
    r.totalTimeoutMs = 300;
    auto t0 = std::chrono::steady_clock::now();
    HttpResult res;
    Get(r, &res);
    EXPECT_FALSE(res.done);
    // The server never answers: an end at all is the limit's, and well before the next
    // request's 60 s.
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(30));
    // The flag is already set when the request starts, so no second thread is needed to raise it.
    std::atomic<bool> cancel{true};
    r.totalTimeoutMs = 60000;
    r.cancel = &cancel;
    t0 = std::chrono::steady_clock::now();
    Get(r, &res);
    EXPECT_FALSE(res.done);
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(30)) << "the flag, not the 60 s limit";
    server.Stop();
}

TEST(Http, LinesAreCutAtTheirLimit)
{
    std::vector<std::string> lines;
    HttpLineSplitter s(4, [&](const CString& l) {
        lines.push_back(l.GetString());
        // Refusing the line "stop" ends the splitting, which is why "never" is missing from the
        // expected list and Finish returns false.
        return l != "stop";
    });
    const std::string text = "ab\r\nabcdefghi\n\nstop\nnever";
    // Fed byte by byte: the pieces do not depend on how the reply arrives.
    for (char c : text)
        s.Feed(&c, 1);
    EXPECT_FALSE(s.Finish());
    // With a limit of 4 the nine characters "abcdefghi" give "abcd", "efgh" and "i", and the empty
    // line is delivered as an empty string.
    EXPECT_EQ(lines, (std::vector<std::string>{"ab", "abcd", "efgh", "i", "", "stop"}));
}

TEST(Http, SplitUrl)
{
    // For refused addresses the remaining columns are only fillers, since the loop skips them. The
    // refused ports 0 and 99999 lie on either side of the valid range 1 to 65535.
    struct Case {
        const char* url;
        bool ok;
        const char* scheme;
        const char* server;
        int port;
        const char* object;
    } cases[] = {
        {"http://site.example/updatefile.php", true, "http", "site.example", 80, "/updatefile.php"},
        {"HTTPS://site.example", true, "https", "site.example", 443, "/"},
        {"http://127.0.0.1:8080/a?b=c", true, "http", "127.0.0.1", 8080, "/a?b=c"},
        {"https://site.example?x=1", true, "https", "site.example", 443, "/?x=1"},
        {"http://site.example:0/", false, "", "", 0, ""},
        {"http://site.example:99999/", false, "", "", 0, ""},
        {"http://:80/", false, "", "", 0, ""},
        {"gopher://site.example/", false, "", "", 0, ""},
    };
    for (const Case& c : cases) {
        CString scheme, server, object;
        int port = 0;
        ASSERT_EQ(HttpSplitUrl(c.url, &scheme, &server, &port, &object), c.ok) << c.url;
        if (!c.ok)
            continue;
        EXPECT_STREQ(scheme, c.scheme);
        EXPECT_STREQ(server, c.server);
        EXPECT_EQ(port, c.port);
        EXPECT_STREQ(object, c.object);
    }
}

// The test server's file answers, judged once by curl's own tool, and the ranged transfer
// that reads them.
TEST(HttpTransfer, RangeAndIfRangeAnswersAgreeWithCurl)
{
    std::string body(5000, '\0');
    // The repeating alphabet makes a wrong offset visible: byte 0 is 'a', while byte 1000 is 'm'
    // because 1000 % 26 is 12.
    for (size_t i = 0; i < body.size(); ++i)
        body[i] = static_cast<char>('a' + i % 26);
    const std::string date = "Wed, 21 Oct 2026 07:28:00 GMT";
    LocalHttpServer server([&](const std::string& req) -> std::optional<std::string> {
        return LocalHttpServer::FileAnswer(req, body, date, "\"v1\"");
    });
    const std::string url = server.Base() + "/f";
    // The option -i puts the status line and headers in front of the body, so one string serves
    // all the checks. If the tool cannot be run the string stays empty and the expectations fail.
    auto curl = [&](const std::string& args) {
        std::string out;
        FILE* p = ::popen(("curl -s -i " + args + " '" + url + "'").c_str(), "r");
        char buf[4096];
        size_t n;
        while (p && (n = std::fread(buf, 1, sizeof buf, p)) > 0)
            out.append(buf, n);
        if (p)
            ::pclose(p);
        return out;
    };
    const std::string partial = curl("-r 1000-");
    EXPECT_EQ(partial.rfind("HTTP/1.1 206", 0), 0u);
    EXPECT_NE(partial.find("Content-Range: bytes 1000-4999/5000"), std::string::npos);
    EXPECT_EQ(partial.substr(partial.find("\r\n\r\n") + 4), body.substr(1000));
    const std::string stale = curl("-r 1000- -H 'If-Range: Thu, 01 Jan 2026 00:00:00 GMT'");
    EXPECT_EQ(stale.rfind("HTTP/1.1 200", 0), 0u);
    EXPECT_EQ(stale.substr(stale.find("\r\n\r\n") + 4), body);
    const std::string byTag = curl("-r 4000- -H 'If-Range: \"v1\"'");
    EXPECT_EQ(byTag.rfind("HTTP/1.1 206", 0), 0u);

    struct Case {
        long long offset;
        const char* ifRange;
        long status;
        long long start;
        std::string bytes;
    } cases[] = {
        {0, "", 200, -1, body},
        {1000, date.c_str(), 206, 1000, body.substr(1000)},
        {1000, "Mon, 01 Jan 2024 00:00:00 GMT", 200, -1, body},
    };
    for (const Case& c : cases) {
        HttpTransferRequest r;
        r.url = url.c_str();
        r.offset = c.offset;
        r.ifRange = c.ifRange;
        std::string got;
        HttpTransferReply seen;
        // The headers are copied when the check is called, so the expectations on them cover what
        // is known before the body is let through. Returning true admits the body.
        const HttpTransferReply reply = HttpTransfer(
            r, [&](const HttpTransferReply& h) { seen = h; return true; },
            [&](const char* d, size_t n) { got.append(d, n); return true; });
        EXPECT_TRUE(reply.done) << reply.error.GetString();
        EXPECT_EQ(seen.status, c.status);
        EXPECT_EQ(seen.rangeStart, c.start);
        EXPECT_EQ(seen.lastModified, CString(date.c_str()));
        EXPECT_EQ(seen.etag, CString("\"v1\""));
        EXPECT_EQ(got, c.bytes);
    }
    HttpTransferRequest head;
    head.url = url.c_str();
    head.headOnly = true;
    // FileAnswer announces the full length for a HEAD but sends no body, so 5000 can only come
    // from the header.
    const HttpTransferReply h = HttpTransfer(head, {}, {});
    EXPECT_EQ(h.contentLength, 5000);
    // 21 October 2026 is day 20747 since 1970, and 07:28:00 adds 26880 seconds: 20747 * 86400 +
    // 26880 = 1792567680.
    EXPECT_EQ(HttpParseDate(h.lastModified), 1792567680LL);
}
