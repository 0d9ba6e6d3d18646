// One fuzz target per reader. A target file says
//     MIVO_FUZZ_TARGET(name) { ...read data[0..size)... return 0; }
// Built for libFuzzer (MIVO_LIBFUZZER) the file is a fuzzer of its own; built into the
// replay program every target registers itself under its name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class CArchive;

namespace mivofuzz {

using Entry = int (*)(const std::uint8_t* data, std::size_t size);

struct Target {
    const char* name;
    Entry entry;
};

std::vector<Target>& Targets();

struct Registration {
    Registration(const char* name, Entry entry) { Targets().push_back({name, entry}); }
};

// Once per process: no message box waits for an answer, HOME and the settings store point
// into a scratch folder (removed at exit), the locale is the one the tests use.
void SetUp();
// The scratch folder of the process.
const std::string& ScratchDir();

// Runs read(ar) on a loading archive over the bytes.
void WithArchive(const std::uint8_t* data, std::size_t size, const std::function<void(CArchive&)>& read);
// The bytes a storing archive receives from write(ar); a reader's output is read again
// through this so that what it read is written as well.
std::string Stored(const std::function<void(CArchive&)>& write);
// Writes the bytes to path (in the scratch folder when relative) and returns the full path.
std::string WriteScratchFile(const char* name, const std::uint8_t* data, std::size_t size);

}  // namespace mivofuzz

#ifdef MIVO_LIBFUZZER
#define MIVO_FUZZ_ENTRY(name)                                                                   \
    extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)           \
    {                                                                                           \
        mivofuzz::SetUp();                                                                      \
        return FuzzOne_##name(data, size);                                                      \
    }
#else
#define MIVO_FUZZ_ENTRY(name)
#endif

#define MIVO_FUZZ_TARGET(name)                                                                  \
    static int FuzzOne_##name(const std::uint8_t* data, std::size_t size);                      \
    static const mivofuzz::Registration fuzzRegistration_##name(#name, &FuzzOne_##name);        \
    MIVO_FUZZ_ENTRY(name)                                                                       \
    static int FuzzOne_##name(const std::uint8_t* data, std::size_t size)
