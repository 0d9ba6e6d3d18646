#include "StopPoint.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>

void UpdaterStopPoint(const char* name)
{
    const char* at = std::getenv("MIVO_UPDATER_STOP_AT");
    if (!at || !name)
        return;
    // "name" stops at the first pass, "name:N" at the N-th.
    const char* colon = std::strchr(at, ':');
    const size_t length = colon ? static_cast<size_t>(colon - at) : std::strlen(at);
    if (std::strlen(name) != length || std::strncmp(at, name, length) != 0)
        return;
    static std::atomic<int> passes{0};
    const int wanted = colon ? std::atoi(colon + 1) : 1;
    if (++passes != wanted)
        return;
    if (const char* file = std::getenv("MIVO_UPDATER_STOP_FILE")) {
        const int fd = ::open(file, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd >= 0) {
            const ssize_t n = ::write(fd, name, std::strlen(name));
            (void)n;
            ::fsync(fd);
            ::close(fd);
        }
    }
    ::raise(SIGSTOP);
}
