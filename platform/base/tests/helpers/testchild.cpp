// A program that the process tests start:
//   testchild <report file> <exit code | sleep:ms> [arguments...]
// writes its working folder, its arguments (each as "<length>:<bytes>") and
// the descriptors it holds above 2 into the report file, then exits with the
// given code (or sleeps and exits with 0).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <string>
#include <unistd.h>

int main(int argc, char** argv)
{
    if (argc < 3)
        return 100;
    std::string mode = argv[2];
    if (mode.rfind("sleep:", 0) == 0) {
        usleep(static_cast<useconds_t>(std::atoi(mode.c_str() + 6)) * 1000u);
        return 0;
    }
    std::string report;
    char cwd[4096];
    report += "cwd:";
    report += getcwd(cwd, sizeof cwd) ? cwd : "?";
    report += "\n";
    std::string fds;
    if (DIR* d = opendir("/proc/self/fd")) {
        const int own = dirfd(d);
        while (dirent* e = readdir(d)) {
            const int fd = std::atoi(e->d_name);
            if (e->d_name[0] != '.' && fd > 2 && fd != own)
                fds += std::to_string(fd) + ",";
        }
        closedir(d);
    }
    report += "fds:" + fds + "\n";
    for (int i = 3; i < argc; ++i)
        report += std::to_string(std::strlen(argv[i])) + ":" + argv[i] + "\n";
    const std::string tmp = std::string(argv[1]) + ".part";
    FILE* f = std::fopen(tmp.c_str(), "wb");
    if (!f)
        return 101;
    std::fwrite(report.data(), 1, report.size(), f);
    std::fclose(f);
    std::rename(tmp.c_str(), argv[1]);
    return std::atoi(mode.c_str());
}
