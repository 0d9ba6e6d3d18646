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

// One transfer of a source with the answer's headers: a HEAD for the length and dates, or a
// GET from an offset ("Range: bytes=<offset>-", with "If-Range" when a validator is given),
// through an optional proxy. The body reaches the sink only after onHeaders accepted the
// final answer's headers.
struct HttpTransferRequest {
    CString url;
    bool headOnly = false;
    long long offset = 0;           // > 0: ask for the bytes from there on
    CString ifRange;                // the validator that must still hold for a range answer
    long connectTimeoutMs = 3000;
    long receiveTimeoutMs = 3000;   // no byte for this long ends the transfer
    CString proxy;                  // "host:port"; empty: none (the environment is not read)
    CString proxyUser, proxyPassword;
    CString user, password;         // the server's (basic), sent only over https
    const std::atomic<bool>* cancel = nullptr;
};

struct HttpTransferReply {
    bool done = false;              // the answer was read to its end (or the sink stopped it)
    bool cancelled = false;         // the cancel flag ended it
    long status = 0;
    long long contentLength = -1;   // of this answer's body; -1 when not announced
    long long rangeStart = -1;      // first byte of a "Content-Range" answer
    long long rangeTotal = -1;      // the whole source's length a "Content-Range" names
    CString lastModified;           // the header's text as sent
    CString etag;
    long long received = 0;         // body bytes handed to the sink
    CString error;
};

using HttpHeadersCheck = std::function<bool(const HttpTransferReply& headers)>;

HttpTransferReply HttpTransfer(const HttpTransferRequest& request, const HttpHeadersCheck& onHeaders,
                               const HttpSink& sink);

// One FTP transfer in active mode: the length and last-write time of a file (SIZE and MDTM
// after the directory change), or its bytes from an offset (REST). The server's credentials
// are sent only over explicit TLS (AUTH TLS before USER): a server without TLS ends the
// transfer before they leave. Without credentials the login is anonymous, in clear.
struct FtpTransferRequest {
    CString url;                    // ftp://host[:port]/folder/file
    bool infoOnly = false;
    long long offset = 0;
    long connectTimeoutMs = 3000;
    long receiveTimeoutMs = 3000;
    CString user, password;
    const std::atomic<bool>* cancel = nullptr;
};

struct FtpTransferReply {
    bool done = false;
    bool cancelled = false;
    bool folderMissing = false;     // the directory change was refused
    long long length = -1;          // of the file; -1 when the server did not tell
    long long fileTime = -1;        // seconds since 1970 (UTC); -1 when the server did not tell
    long long received = 0;
    CString error;
};

FtpTransferReply FtpTransfer(const FtpTransferRequest& request, const HttpSink& sink);

// The seconds since 1970 (UTC) of an HTTP date, -1 when it is none.
long long HttpParseDate(const CString& text);
