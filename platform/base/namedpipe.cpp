#include "base/namedpipe.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// The user's runtime folder, else a folder of its own under the temporary folder.
std::string RuntimeFolder()
{
    if (const char* r = std::getenv("XDG_RUNTIME_DIR"); r && *r)
        return r;
    const char* tmp = std::getenv("TMPDIR");
    return std::string(tmp && *tmp ? tmp : "/tmp") + "/mivo-runtime-" + std::to_string(getuid());
}

// A folder that belongs to this user and no one else can enter.
bool PrivateFolder(const std::string& path)
{
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat st{};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid())
        return false;
    return (st.st_mode & 077) == 0 || ::chmod(path.c_str(), 0700) == 0;
}

bool WaitFor(int fd, short events, DWORD timeoutMs)
{
    pollfd p{fd, events, 0};
    const int ms = timeoutMs > 0x7FFFFFFF ? -1 : static_cast<int>(timeoutMs);
    int r;
    do {
        r = ::poll(&p, 1, ms);
    } while (r < 0 && errno == EINTR);
    return r > 0;
}

}  // namespace

CString CNamedPipeServer::SocketPath(const char* pipeName)
{
    std::string name = pipeName ? pipeName : "";
    const size_t cut = name.find_last_of("\\/");
    if (cut != std::string::npos)
        name.erase(0, cut + 1);
    return CString((RuntimeFolder() + "/mivo-pipes/" + name).c_str());
}

bool CNamedPipeServer::Create(const char* pipeName)
{
    Close();
    const std::string folder = RuntimeFolder();
    if (!PrivateFolder(folder) || !PrivateFolder(folder + "/mivo-pipes"))
        return false;
    const std::string path = SocketPath(pipeName).GetString();
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    if (path.size() >= sizeof a.sun_path || path.find_last_of('/') + 1 == path.size())
        return false;
    std::memcpy(a.sun_path, path.c_str(), path.size() + 1);
    // Two servers started at the same moment take the name one after the other: between the
    // bind and the listen a fresh socket refuses connections as a leftover does.
    struct Lock {
        int fd;
        ~Lock()
        {
            if (fd >= 0)
                ::close(fd);
        }
    } lock{::open((path + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600)};
    if (lock.fd < 0 || ::flock(lock.fd, LOCK_EX) != 0)
        return false;
    const int s = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
    if (s < 0)
        return false;
    if (::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        // A socket that nobody listens on any more is a leftover: it goes. One that answers
        // belongs to another server.
        const int probe = errno == EADDRINUSE ? ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0) : -1;
        const bool alive = probe >= 0 && ::connect(probe, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
        if (probe >= 0)
            ::close(probe);
        if (alive || errno != ECONNREFUSED || ::unlink(path.c_str()) != 0
            || ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
            ::close(s);
            return false;
        }
    }
    ::chmod(path.c_str(), 0600);
    if (::listen(s, 1) != 0) {
        ::close(s);
        ::unlink(path.c_str());
        return false;
    }
    m_listen = s;
    m_path = path.c_str();
    return true;
}

bool CNamedPipeServer::WaitForClient(DWORD timeoutMs)
{
    if (m_listen < 0 || m_peer >= 0)
        return m_peer >= 0;
    if (!WaitFor(m_listen, POLLIN, timeoutMs))
        return false;
    const int c = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
    if (c < 0)
        return false;
    ucred cred{};
    socklen_t len = sizeof cred;
    if (::getsockopt(c, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 || cred.uid != getuid()) {
        ::close(c);
        return false;
    }
    m_peer = c;
    return true;
}

int CNamedPipeServer::Read(void* buffer, int size, DWORD timeoutMs)
{
    if (m_peer < 0 || size <= 0)
        return -1;
    if (!WaitFor(m_peer, POLLIN, timeoutMs))
        return -1;
    ssize_t n;
    do {
        n = ::recv(m_peer, buffer, static_cast<size_t>(size), 0);
    } while (n < 0 && errno == EINTR);
    return n < 0 ? -1 : static_cast<int>(n);
}

bool CNamedPipeServer::Write(const void* data, int size)
{
    if (m_peer < 0 || size < 0)
        return false;
    ssize_t n;
    do {
        n = ::send(m_peer, data, static_cast<size_t>(size), MSG_NOSIGNAL);
    } while (n < 0 && errno == EINTR);
    return n == size;
}

void CNamedPipeServer::Disconnect()
{
    if (m_peer >= 0)
        ::close(m_peer);
    m_peer = -1;
}

bool NamedPipeSend(const char* pipeName, const void* data, int size, DWORD timeoutMs)
{
    const std::string path = CNamedPipeServer::SocketPath(pipeName).GetString();
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    if (size < 0 || path.size() >= sizeof a.sun_path)
        return false;
    // Only a socket in this user's own folder.
    struct stat st{};
    const std::string folder = path.substr(0, path.find_last_of('/'));
    if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid() || (st.st_mode & 077) != 0)
        return false;
    std::memcpy(a.sun_path, path.c_str(), path.size() + 1);
    const int s = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
    if (s < 0)
        return false;
    bool ok = ::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    if (ok) {
        ucred cred{};
        socklen_t len = sizeof cred;
        ok = ::getsockopt(s, SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0 && cred.uid == getuid();
    }
    if (ok && WaitFor(s, POLLOUT, timeoutMs)) {
        ssize_t n;
        do {
            n = ::send(s, data, static_cast<size_t>(size), MSG_NOSIGNAL);
        } while (n < 0 && errno == EINTR);
        ok = n == size;
        // The server's answer (or its closing) tells that the message arrived.
        char reply = 0;
        ok = ok && WaitFor(s, POLLIN, timeoutMs) && ::recv(s, &reply, 1, 0) == 1 && reply == 1;
    } else {
        ok = false;
    }
    ::close(s);
    return ok;
}

void CNamedPipeServer::Close()
{
    if (m_peer >= 0)
        ::close(m_peer);
    m_peer = -1;
    if (m_listen >= 0) {
        ::close(m_listen);
        ::unlink(m_path.GetString());
    }
    m_listen = -1;
    m_path.Empty();
}
