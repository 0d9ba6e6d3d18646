/*
 * Tests for internet access by opening a TCP connection to each probe host in turn and closing it
 * again without sending data. IsConnectedToInternet combines the results of ProbeHost, so one
 * reachable host is enough. The two autodial functions are plain stubs.
 */
#include "ConnectionCheck.h"

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

bool ProbeHost(const std::string& host, int timeoutMs)
{
    std::string name = host, port = "80";
    const size_t colon = host.rfind(':');
    if (colon != std::string::npos) {
        name = host.substr(0, colon);
        port = host.substr(colon + 1);
    }
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(name.c_str(), port.c_str(), &hints, &found) != 0 || !found)
        return false;
    bool ok = false;
    // A non-blocking socket makes connect return at once, so that poll can apply the time-out. The
    // name lookup above is not covered by it.
    const int s = ::socket(found->ai_family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (s >= 0) {
        int rc = ::connect(s, found->ai_addr, found->ai_addrlen);
        if (rc == 0) {
            ok = true;
        } else if (errno == EINPROGRESS) {
            pollfd p{s, POLLOUT, 0};
            if (::poll(&p, 1, timeoutMs) == 1) {
                int err = 0;
                socklen_t len = sizeof err;
                // poll also reports a refused connection as ready, so only SO_ERROR tells success
                // from failure.
                ok = ::getsockopt(s, SOL_SOCKET, SO_ERROR, &err, &len) == 0 && err == 0;
            }
        }
        ::close(s);
    }
    ::freeaddrinfo(found);
    return ok;
}

bool IsConnectedToInternet(const std::vector<std::string>& hosts, int timeoutMs)
{
    const std::vector<std::string> probes = hosts.empty() ? std::vector<std::string>{"www.debian.org", "www.wikipedia.org"} : hosts;
    bool any = false;
    for (const std::string& h : probes)
        any = ProbeHost(h, timeoutMs) || any;   // every probe runs
    return any;
}

int GetAutodialState()
{
    return -1;
}

void SetAutodialState(int)
{
}
