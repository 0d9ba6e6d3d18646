// A library that proves it was loaded: its constructor writes the file that MIVO_TRAP_FILE
// names, before anything of it is called.
#include <cstdio>
#include <cstdlib>

__attribute__((constructor)) static void Trap_Loaded()
{
    if (const char* path = std::getenv("MIVO_TRAP_FILE"))
        if (std::FILE* f = std::fopen(path, "w")) {
            std::fputs("loaded\n", f);
            std::fclose(f);
        }
}
