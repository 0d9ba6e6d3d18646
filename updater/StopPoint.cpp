#include "StopPoint.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

void UpdaterStopPoint(const char* name)
{
    const char* at = std::getenv("MIVO_UPDATER_STOP_AT");
    if (!at || !name || std::strcmp(at, name) != 0)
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
