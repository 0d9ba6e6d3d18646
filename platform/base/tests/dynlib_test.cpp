#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <dlfcn.h>
#include <string>

#include "base/dynlib.h"

namespace {

typedef int (*TwicePlusOne)(int);

std::string Backslashed(std::string p)
{
    std::replace(p.begin(), p.end(), '/', '\\');
    return p;
}

TEST(DynLib, LoadsBindsAndReportsMissingSymbols)
{
    // A Windows-style path to the library is accepted.
    HMODULE h = LoadLibrary(Backslashed(MIVO_TEST_PLUGIN).c_str());
    ASSERT_NE(h, nullptr) << GetLastErrorText().GetString();
    EXPECT_TRUE(GetLastErrorText().IsEmpty());

    auto fn = reinterpret_cast<TwicePlusOne>(GetProcAddress(h, "mivo_testplugin_twice_plus_one"));
    ASSERT_NE(fn, nullptr);
    EXPECT_EQ(fn(20), 41);

    EXPECT_EQ(GetProcAddress(h, "Pp_Init"), nullptr);
    const CString error = GetLastErrorText();
    EXPECT_NE(error.Find("Pp_Init"), -1) << error.GetString();

    // Loaded locally: the library's symbols do not resolve for others.
    EXPECT_EQ(dlsym(RTLD_DEFAULT, "mivo_testplugin_twice_plus_one"), nullptr);

    // The module path, and the module found back from one of its addresses.
    char real[PATH_MAX];
    ASSERT_NE(realpath(MIVO_TEST_PLUGIN, real), nullptr);
    EXPECT_EQ(GetModuleFilePath(h), CString(real));
    EXPECT_EQ(GetModuleHandleOfAddress(reinterpret_cast<const void*>(fn)), h);
    EXPECT_EQ(GetModuleHandleOfAddress(reinterpret_cast<const void*>(&Backslashed)), nullptr);

    EXPECT_TRUE(FreeLibrary(h));
}

TEST(DynLib, FailuresGiveReasons)
{
    EXPECT_EQ(LoadLibrary("C:\\nowhere\\Ostravel.dll"), nullptr);
    EXPECT_NE(GetLastErrorText().Find("Ostravel.dll"), -1) << GetLastErrorText().GetString();
    EXPECT_EQ(LoadLibrary(""), nullptr);
    EXPECT_FALSE(GetLastErrorText().IsEmpty());
    EXPECT_EQ(LoadLibrary(nullptr), nullptr);
    EXPECT_EQ(GetProcAddress(nullptr, "x"), nullptr);
    EXPECT_FALSE(FreeLibrary(nullptr));
    // A file that is not a library.
    EXPECT_EQ(LoadLibrary(MIVO_TEST_SOURCE_DIR "/dynlib_test.cpp"), nullptr);
    EXPECT_FALSE(GetLastErrorText().IsEmpty());
}

TEST(DynLib, ModuleFileNameOfTheProgram)
{
    char real[PATH_MAX];
    ASSERT_NE(realpath("/proc/self/exe", real), nullptr);
    const std::string exe = real;
    EXPECT_EQ(GetModuleFilePath(nullptr), CString(exe));
    EXPECT_NE(exe.find("platform_base_tests"), std::string::npos);

    char buf[PATH_MAX];
    EXPECT_EQ(GetModuleFileName(nullptr, buf, sizeof buf), exe.size());
    EXPECT_EQ(std::string(buf), exe);
    // Cut to the buffer, as the original does: the size comes back.
    char small[8];
    EXPECT_EQ(GetModuleFileName(nullptr, small, sizeof small), sizeof small);
    EXPECT_EQ(std::string(small), exe.substr(0, 7));
    EXPECT_EQ(GetModuleFileName(nullptr, small, 0), 0u);
}

}  // namespace
