// HTTP requests on libcurl: one GET at a time, its reply handed over as it arrives. No
// request ever follows a redirection unless asked, and HTTPS verifies the server's
// certificate. Safe to use from a worker thread.
#pragma once

#include <atomic>
#include <functional>
#include <vector>

#include "base/CString.h"

struct HttpRequest {
    CString url;                    // http:// or https://; no other scheme is accepted
    std::vector<CString> headers;   // "Name: value", without line ends
    CString userAgent;
    bool followRedirects = false;
    long connectTimeoutMs = 10000;
    long totalTimeoutMs = 30000;    // the whole request, the reply included
    // Set by another thread to end the request at its next progress report.
    const std::atomic<bool>* cancel = nullptr;
};

struct HttpResult {
    bool done = false;     // a reply came (whatever its status) and was read to its end or
                           // until the sink stopped it
    long status = 0;       // the HTTP status of the reply, 0 without one
    CString error;         // why the request failed (empty when done)
};

// Called with each piece of the reply body as it arrives; false stops the reading (the
// result still counts as done).
using HttpSink = std::function<bool(const char* data, size_t size)>;

HttpResult HttpGet(const HttpRequest& request, const HttpSink& sink);

// The reply read as the classic internet API's line reads give it: lines ended by LF
// (a CR before it dropped), each cut into pieces of at most maxLine characters. The
// handler returns false to stop.
class HttpLineSplitter {
public:
    HttpLineSplitter(size_t maxLine, std::function<bool(const CString& line)> onLine);
    // Feeds bytes; false once the handler has stopped.
    bool Feed(const char* data, size_t size);
    // The last line without a line end; false once the handler has stopped.
    bool Finish();

private:
    size_t m_max;
    std::function<bool(const CString&)> m_onLine;
    std::string m_line;
    bool m_stopped = false;
};

// The parts of an address: "http" or "https", the server, the port (80 or 443 when not
// given) and the object path with its query ("/" when empty). False when it is none.
bool HttpSplitUrl(const CString& url, CString* scheme, CString* server, int* port, CString* object);
