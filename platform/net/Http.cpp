/*
 * Runs blocking HTTP and FTP downloads on libcurl and passes the body to a caller's sink piece by
 * piece as it arrives. Each transfer sets up its own curl handle, hands the callbacks a state
 * struct on its stack and turns the final curl code into a reply. HTTP addresses are checked by
 * HttpSplitUrl before a handle is made. A sink that returns false ends the transfer early, and
 * that counts as done, not as an error. The callbacks run inside curl_easy_perform, so sinks,
 * header checks and cancel flags must stay valid until the call returns.
 */
#include "net/Http.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <mutex>
#include <string>

namespace {

// Every transfer calls this before curl_easy_init. The once flag makes threads that start their
// first transfers together wait until libcurl's global set-up is complete.
void GlobalInit()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct Transfer {
    const HttpSink* sink;
    // Tells a write error caused by the sink's refusal from a real one, since libcurl reports both
    // as CURLE_WRITE_ERROR.
    bool stopped = false;
};

// Returning a count other than the one offered makes libcurl abort, so 0 means stop and n means
// taken. An empty sink accepts and discards the data.
size_t OnData(char* data, size_t size, size_t count, void* user)
{
    auto* t = static_cast<Transfer*>(user);
    const size_t n = size * count;
    if (t->stopped)
        return 0;
    if (*t->sink && !(*t->sink)(data, n)) {
        t->stopped = true;
        return 0;   // libcurl ends the transfer with CURLE_WRITE_ERROR
    }
    return n;
}

// A nonzero return aborts the transfer. HttpGet then reports the cancellation through its error
// text, as it does other failures. A null flag means the transfer cannot be cancelled.
int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    const auto* cancel = static_cast<const std::atomic<bool>*>(user);
    return cancel && cancel->load() ? 1 : 0;
}

CString Lower(CString s)
{
    s.MakeLower();
    return s;
}

}  // namespace

// Fetches a whole address in one blocking call. The status is filled in even when the transfer
// fails, and stays 0 if no answer came; an HTTP error status such as 404 still counts as done.
HttpResult HttpGet(const HttpRequest& request, const HttpSink& sink)
{
    HttpResult result;
    CString scheme, server, object;
    int port = 0;
    if (!HttpSplitUrl(request.url, &scheme, &server, &port, &object)) {
        result.error = "not an http or https address";
        return result;
    }
    GlobalInit();
    CURL* curl = curl_easy_init();
    if (!curl) {
        result.error = "no session";
        return result;
    }
    Transfer transfer{&sink};
    curl_slist* headers = nullptr;
    for (const CString& h : request.headers)
        headers = curl_slist_append(headers, h.GetString());
    curl_easy_setopt(curl, CURLOPT_URL, request.url.GetString());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    // Keeps a redirect from leading to another protocol that libcurl supports.
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, request.followRedirects ? 1L : 0L);
    curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    // Keeps libcurl from using signals for its time-outs, which matters in a program with several
    // threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, request.connectTimeoutMs);
    // Limits the entire transfer, body included, so a long stream is cut off when it runs out even
    // while data is still arriving.
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, request.totalTimeoutMs);
    if (!request.userAgent.IsEmpty())
        curl_easy_setopt(curl, CURLOPT_USERAGENT, request.userAgent.GetString());
    if (headers)
        curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &OnData);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
    // libcurl does not call the progress function unless this is switched off, and cancelling
    // depends on that function.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &OnProgress);
    // The cast is there because the option takes a plain void pointer; OnProgress turns it back to
    // const and just reads the flag.
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, const_cast<std::atomic<bool>*>(request.cancel));
    const CURLcode code = curl_easy_perform(curl);
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &result.status);
    if (code == CURLE_OK || (code == CURLE_WRITE_ERROR && transfer.stopped)) {
        result.done = true;
    } else {
        result.error = curl_easy_strerror(code);
    }
    // libcurl keeps a pointer to the header list instead of a copy, so the list is freed after the
    // transfer has run.
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    return result;
}

// A limit of 0 is raised to 1, so that a piece is never delivered empty on account of the limit.
HttpLineSplitter::HttpLineSplitter(size_t maxLine, std::function<bool(const CString&)> onLine)
    : m_max(maxLine > 0 ? maxLine : 1), m_onLine(std::move(onLine))
{
}

// Collects characters across calls, so a line may be split anywhere between two blocks. A line
// that reaches the limit is delivered in pieces: with a limit of 4, "abcdef\n" gives "abcd" and
// then "ef". Once the callback returns false the rest of the block is dropped, and later calls
// return false without reading anything.
bool HttpLineSplitter::Feed(const char* data, size_t size)
{
    for (size_t i = 0; i < size && !m_stopped; ++i) {
        const char c = data[i];
        if (c == '\n') {
            // One carriage return before the newline belongs to the line end. It may have come in
            // an earlier block, which is why the collected line is checked and not the input.
            if (!m_line.empty() && m_line.back() == '\r')
                m_line.pop_back();
            m_stopped = !m_onLine(CString(m_line.data(), static_cast<int>(m_line.size())));
            m_line.clear();
            continue;
        }
        m_line.push_back(c);
        if (m_line.size() >= m_max) {
            m_stopped = !m_onLine(CString(m_line.data(), static_cast<int>(m_line.size())));
            m_line.clear();
        }
    }
    return !m_stopped;
}

// To be called after the last block: it delivers text that no newline has ended. Nothing is
// delivered if that text is empty or the callback has already stopped.
bool HttpLineSplitter::Finish()
{
    if (!m_stopped && !m_line.empty()) {
        m_stopped = !m_onLine(CString(m_line.data(), static_cast<int>(m_line.size())));
        m_line.clear();
    }
    return !m_stopped;
}

bool HttpSplitUrl(const CString& url, CString* scheme, CString* server, int* port, CString* object)
{
    const int colon = url.Find("://");
    if (colon <= 0)
        return false;
    const CString s = Lower(url.Left(colon));
    if (s != "http" && s != "https")
        return false;
    CString rest = url.Mid(colon + 3);
    int slash = rest.FindOneOf("/?#");
    CString authority = slash < 0 ? rest : rest.Left(slash);
    CString path = slash < 0 ? CString("/") : rest.Mid(slash);
    if (!path.IsEmpty() && path[0] != '/')
        path = "/" + path;
    // No user part: "user@" in front of the host is refused rather than guessed at.
    if (authority.IsEmpty() || authority.Find('@') >= 0)
        return false;
    int p = s == "https" ? 443 : 80;
    CString host = authority;
    const int portColon = authority.ReverseFind(':');
    // A colon starts a port if it comes after any closing bracket. In "[::1]:81" the last colon is
    // at 5 and the bracket at 4, so the port is 81; in "[::1]" the last colon is at 2, inside the
    // brackets, and the default port stays.
    if (portColon >= 0 && authority.Find(']') < portColon) {
        const CString digits = authority.Mid(portColon + 1);
        // At most five digits keeps the number well within an int for atoi; the range check below
        // then refuses values such as 99999.
        if (digits.IsEmpty() || digits.GetLength() > 5)
            return false;
        for (int i = 0; i < digits.GetLength(); ++i)
            if (!std::isdigit(static_cast<unsigned char>(digits[i])))
                return false;
        p = std::atoi(digits.GetString());
        if (p < 1 || p > 65535)
            return false;
        host = authority.Left(portColon);
    }
    if (host.IsEmpty())
        return false;
    if (scheme)
        *scheme = s;
    if (server)
        *server = host;
    if (port)
        *port = p;
    if (object)
        *object = path;
    return true;
}

namespace {

// State shared by the header, body and progress callbacks of one HttpTransfer call. The pointers
// refer to the caller's arguments and are not owned.
struct RangedTransfer {
    HttpTransferReply reply;
    const HttpHeadersCheck* onHeaders;
    const HttpSink* sink;
    const std::atomic<bool>* cancel;
    // Set before the caller's check runs, so that the check is made once per transfer, either at
    // the first body block or after an answer without a body.
    bool headersJudged = false;
    bool accepted = false;
    bool stopped = false;
};

CString Trimmed(const char* data, size_t n)
{
    CString s(data, static_cast<int>(n));
    s.Trim();
    return s;
}

// libcurl calls this once per header line, the status line included. Lines without a name before a
// colon, such as the blank line ending the headers, are passed over. Names are lowered first
// because HTTP header names ignore case.
size_t OnRangedHeader(char* data, size_t size, size_t count, void* user)
{
    auto* t = static_cast<RangedTransfer*>(user);
    const size_t n = size * count;
    CString line = Trimmed(data, n);
    if (line.Left(5) == "HTTP/") {
        // A new answer (after a 407 or a 100): forget the headers of the one before.
        const long long received = t->reply.received;
        t->reply = HttpTransferReply();
        t->reply.received = received;
        // In "HTTP/1.1 206 Partial Content" the space is at 8, and atol reads 206 and stops at the
        // next space.
        const int sp = line.Find(' ');
        t->reply.status = sp > 0 ? std::atol(line.Mid(sp + 1).GetString()) : 0;
        return n;
    }
    const int colon = line.Find(':');
    if (colon <= 0)
        return n;
    const CString name = Lower(line.Left(colon));
    CString value = line.Mid(colon + 1);
    value.Trim();
    if (name == "content-length") {
        t->reply.contentLength = std::atoll(value.GetString());
    } else if (name == "last-modified") {
        t->reply.lastModified = value;
    } else if (name == "etag") {
        t->reply.etag = value;
    } else if (name == "content-range") {
        long long first = -1, last = -1, total = -1;
        if (std::sscanf(value.GetString(), "bytes %lld-%lld/%lld", &first, &last, &total) >= 2) {
            t->reply.rangeStart = first;
            t->reply.rangeTotal = total;
        }
    }
    return n;
}

// The body and progress callbacks of a transfer (HTTP or FTP): the state's headers judged once
// before the first byte, its sink fed, its cancel flag looked at.
template <class State>
size_t OnTransferData(char* data, size_t size, size_t count, void* user)
{
    auto* t = static_cast<State*>(user);
    const size_t n = size * count;
    if (t->stopped)
        return 0;
    // Decided at compile time by whether the state has a member of this name. FtpState has none,
    // so the check drops out there; renaming the member in RangedTransfer would silently remove
    // the check for HTTP too.
    if constexpr (requires { t->onHeaders; }) {
        if (!t->headersJudged) {
            t->headersJudged = true;
            t->accepted = !*t->onHeaders || (*t->onHeaders)(t->reply);
        }
        if (!t->accepted) {
            t->stopped = true;
            return 0;
        }
    }
    if (*t->sink && !(*t->sink)(data, n)) {
        t->stopped = true;
        return 0;
    }
    // Counted after the sink has accepted the block, so a refused block is not part of the total.
    t->reply.received += static_cast<long long>(n);
    return n;
}

template <class State>
int OnTransferProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    auto* t = static_cast<State*>(user);
    if (t->cancel && t->cancel->load()) {
        // Noted in the reply so that the transfer leaves the error text unset: a cancelled
        // transfer ends neither done nor with an error.
        t->reply.cancelled = true;
        return 1;
    }
    return 0;
}

}  // namespace

// Fetches an address, from an offset if asked, and shows the answer's headers to the caller before
// any body byte reaches the sink. A refusal by the header check or the sink still ends as done, so
// the caller must remember its own refusal. When the transfer fails before a body arrives, the
// header check is not called.
HttpTransferReply HttpTransfer(const HttpTransferRequest& request, const HttpHeadersCheck& onHeaders,
                               const HttpSink& sink)
{
    RangedTransfer t;
    t.onHeaders = &onHeaders;
    t.sink = &sink;
    t.cancel = request.cancel;
    if (!HttpSplitUrl(request.url, nullptr, nullptr, nullptr, nullptr)) {
        t.reply.error = "not an http or https address";
        return t.reply;
    }
    GlobalInit();
    CURL* curl = curl_easy_init();
    if (!curl) {
        t.reply.error = "no session";
        return t.reply;
    }
    curl_slist* headers = nullptr;
    // If-Range makes the server send the rest only if the resource is unchanged, and otherwise the
    // whole of it with status 200. The caller must therefore look at the status or the range start
    // before appending to what it has.
    if (request.offset > 0 && !request.headOnly && !request.ifRange.IsEmpty()) {
        const CString ifRange = "If-Range: " + request.ifRange;
        headers = curl_slist_append(headers, ifRange.GetString());
    }
    CString range;
    if (request.offset > 0 && !request.headOnly) {
        // An open range: offset 500 gives "500-", from byte 500 to the end.
        range.Format("%lld-", request.offset);
        curl_easy_setopt(curl, CURLOPT_RANGE, range.GetString());
    }
    curl_easy_setopt(curl, CURLOPT_URL, request.url.GetString());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    // A redirect is not followed; its status goes to the header check and the reply like that of
    // any other answer.
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    if (request.headOnly)
        curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
    else
        curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, request.connectTimeoutMs);
    // The receive time-out: less than one byte a second for that long ends the transfer.
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    // libcurl takes whole seconds and reads 0 as no limit, so the time is rounded up and kept at 1
    // or more: 1500 ms becomes 2 s, and 0 ms becomes 1 s.
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, std::max(1L, (request.receiveTimeoutMs + 999) / 1000));
    // Proxies only as given: the caller has chosen (environment, settings or script).
    curl_easy_setopt(curl, CURLOPT_PROXY, request.proxy.GetString());
    if (!request.proxy.IsEmpty() && !request.proxyUser.IsEmpty()) {
        curl_easy_setopt(curl, CURLOPT_PROXYUSERNAME, request.proxyUser.GetString());
        curl_easy_setopt(curl, CURLOPT_PROXYPASSWORD, request.proxyPassword.GetString());
        curl_easy_setopt(curl, CURLOPT_PROXYAUTH, CURLAUTH_BASIC);
    }
    CString scheme;
    HttpSplitUrl(request.url, &scheme, nullptr, nullptr, nullptr);
    // The user and password go out over https alone. For an http address they are left out and the
    // request is made without them.
    if (!request.user.IsEmpty() && scheme == "https") {
        curl_easy_setopt(curl, CURLOPT_USERNAME, request.user.GetString());
        curl_easy_setopt(curl, CURLOPT_PASSWORD, request.password.GetString());
    }
    if (headers)
        curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, &OnRangedHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &t);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &OnTransferData<RangedTransfer>);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &OnTransferProgress<RangedTransfer>);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &t);
    const CURLcode code = curl_easy_perform(curl);
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    // Status 0 means libcurl saw no answer, and must not overwrite what the header callback
    // recorded.
    if (status)
        t.reply.status = status;
    if (!t.headersJudged && code == CURLE_OK) {
        // An answer without a body: judged all the same.
        t.headersJudged = true;
        t.accepted = !onHeaders || onHeaders(t.reply);
    }
    if (code == CURLE_OK || (code == CURLE_WRITE_ERROR && t.stopped))
        t.reply.done = true;
    else if (!t.reply.cancelled)
        t.reply.error = curl_easy_strerror(code);
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    return t.reply;
}

namespace {

// An FTP answer has no headers to judge: the body goes to the sink from its first byte.
struct FtpState {
    FtpTransferReply reply;
    const HttpSink* sink;
    const std::atomic<bool>* cancel;
    bool stopped = false;
};

}  // namespace

// Downloads over FTP, or with infoOnly asks just for length and time. Shares the body and progress
// callbacks with HttpTransfer, and its rules for done, cancelled and error.
FtpTransferReply FtpTransfer(const FtpTransferRequest& request, const HttpSink& sink)
{
    FtpState t;
    t.sink = &sink;
    t.cancel = request.cancel;
    if (Lower(request.url.Left(6)) != "ftp://") {
        t.reply.error = "not an ftp address";
        return t.reply;
    }
    GlobalInit();
    CURL* curl = curl_easy_init();
    if (!curl) {
        t.reply.error = "no session";
        return t.reply;
    }
    curl_easy_setopt(curl, CURLOPT_URL, request.url.GetString());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "ftp");
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_FTPPORT, "-");  // active mode, the control connection's address
    curl_easy_setopt(curl, CURLOPT_FTP_FILEMETHOD, static_cast<long>(CURLFTPMETHOD_MULTICWD));
    // Binary mode: a text transfer could change line ends, and byte offsets would no longer fit.
    curl_easy_setopt(curl, CURLOPT_TRANSFERTEXT, 0L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, request.connectTimeoutMs);
    // In active mode the server opens the data connection, so waiting for it needs a limit of its
    // own.
    curl_easy_setopt(curl, CURLOPT_ACCEPTTIMEOUT_MS, request.connectTimeoutMs);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, std::max(1L, (request.receiveTimeoutMs + 999) / 1000));
    curl_easy_setopt(curl, CURLOPT_PROXY, "");
    if (!request.user.IsEmpty()) {
        // With a user given, both control and data connections must use TLS, and the transfer
        // fails if the server does not offer it. Set together with the password so that it is not
        // sent in the clear.
        curl_easy_setopt(curl, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
        curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
        curl_easy_setopt(curl, CURLOPT_USERNAME, request.user.GetString());
        curl_easy_setopt(curl, CURLOPT_PASSWORD, request.password.GetString());
    }
    // Asking for information takes precedence over an offset, which is then ignored.
    if (request.infoOnly) {
        curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
        curl_easy_setopt(curl, CURLOPT_FILETIME, 1L);
    } else if (request.offset > 0) {
        curl_easy_setopt(curl, CURLOPT_RESUME_FROM_LARGE, static_cast<curl_off_t>(request.offset));
    }
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &OnTransferData<FtpState>);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &OnTransferProgress<FtpState>);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &t);
    const CURLcode code = curl_easy_perform(curl);
    if (request.infoOnly && code == CURLE_OK) {
        // libcurl gives -1 for a length or time the server did not tell, so the caller must expect
        // -1 even when the transfer is done.
        curl_off_t length = -1, time = -1;
        curl_easy_getinfo(curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
        curl_easy_getinfo(curl, CURLINFO_FILETIME_T, &time);
        t.reply.length = length;
        t.reply.fileTime = time;
    }
    if (code == CURLE_OK || (code == CURLE_WRITE_ERROR && t.stopped))
        t.reply.done = true;
    else if (!t.reply.cancelled)
        t.reply.error = curl_easy_strerror(code);
    // For FTP, libcurl returns this code when the server refuses the change to the remote
    // directory. The error text is set as well.
    t.reply.folderMissing = code == CURLE_REMOTE_ACCESS_DENIED;
    curl_easy_cleanup(curl);
    return t.reply;
}

// Gives seconds since the start of 1970 in UTC, so one minute after it is 60. Empty or unreadable
// text gives -1, and so does any earlier date.
long long HttpParseDate(const CString& text)
{
    if (text.IsEmpty())
        return -1;
    const time_t t = curl_getdate(text.GetString(), nullptr);
    return t < 0 ? -1 : static_cast<long long>(t);
}
