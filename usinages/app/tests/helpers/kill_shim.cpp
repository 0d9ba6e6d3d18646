// Test-only LD_PRELOAD library: kills the process with SIGKILL right after the first block is
// written to a save's temporary file ("<name>.~<pid>.tmp") whose path holds the text of
// MIVO_KILL_IN. MIVO_KILL_SKIP temporary files of that kind are written whole first.
#include <dlfcn.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

static char g_skip_path[4096];
static int g_skipped = 0;

extern "C" ssize_t write(int fd, const void* buf, size_t count)
{
    static ssize_t (*real_write)(int, const void*, size_t) = nullptr;
    if (!real_write)
        real_write = reinterpret_cast<ssize_t (*)(int, const void*, size_t)>(dlsym(RTLD_NEXT, "write"));
    const ssize_t n = real_write(fd, buf, count);
    const char* in = getenv("MIVO_KILL_IN");
    if (!in || !*in || fd < 3)
        return n;
    char link[64], path[4096];
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t len = readlink(link, path, sizeof path - 1);
    if (len <= 4)
        return n;
    path[len] = '\0';
    if (!strstr(path, in) || !strstr(path, ".~") || strcmp(path + len - 4, ".tmp") != 0)
        return n;
    if (strcmp(path, g_skip_path) == 0)
        return n;
    const char* skip = getenv("MIVO_KILL_SKIP");
    if (skip && g_skipped < atoi(skip)) {
        ++g_skipped;
        strcpy(g_skip_path, path);
        return n;
    }
    kill(getpid(), SIGKILL);
    return n;
}
