// A post-processor plug-in loaded the way the run loads one: its calls reach the
// host's Pp, and a second load starts from fresh state.
#include <gtest/gtest.h>

#include "base/dynlib.h"
#include "pp_host/PpInterface.h"

namespace {

typedef BYTE (*PpEntry)();
typedef const char* (*OutputEntry)();
typedef int (*RunsEntry)();

struct MoveStep {
    double x, y, feed;
};

// One run: load, declare, write a program start and four moves, unload.
void RunPlugin(const char* expectedOutput)
{
    Pp.Init();
    HMODULE lib = LoadLibrary(MIVO_PP_TEST_PLUGIN);
    ASSERT_NE(lib, nullptr) << GetLastErrorText().GetString();
    auto version = reinterpret_cast<PpEntry>(GetProcAddress(lib, "Pp_Version"));
    auto init = reinterpret_cast<PpEntry>(GetProcAddress(lib, "Pp_Init"));
    auto beginProg = reinterpret_cast<PpEntry>(GetProcAddress(lib, "Pp_Begin_Prog"));
    auto move = reinterpret_cast<PpEntry>(GetProcAddress(lib, "Pp_Goto"));
    auto output = reinterpret_cast<OutputEntry>(GetProcAddress(lib, "TestPp_Output"));
    auto runs = reinterpret_cast<RunsEntry>(GetProcAddress(lib, "TestPp_Runs"));
    ASSERT_TRUE(version && init && beginProg && move && output && runs);

    EXPECT_EQ(version(), 1);
    EXPECT_EQ(init(), 1);
    // The declarations went into the host's table and read the plug-in's doubles.
    EXPECT_EQ(Pp.Var_Count, 5);
    const VARPP* x = Pp.Get_Var_Top_Address("var_x");
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(GetModuleHandleOfAddress(x->Value_Ptr), lib);
    EXPECT_EQ(Pp.Get_Split_Tolerance(), 0.01);
    EXPECT_EQ(CPp::Word_Spacing_On, 1);
    EXPECT_EQ(runs(), 1);  // the data of this load starts from the library's own values

    EXPECT_EQ(beginProg(), 1);
    EXPECT_STREQ(Pp.Bloc, "(TEST PP)");
    const MoveStep steps[] = {{10, 20, 500}, {10, 20, 500}, {12.5, 20, 0}, {12.5, -1.25, 0}};
    for (const MoveStep& s : steps) {
        Pp.Cur_X = s.x;
        Pp.Cur_Y = s.y;
        Pp.Feed = s.feed;
        EXPECT_EQ(move(), 1);
    }
    EXPECT_STREQ(Pp.Bloc, "N40 Y-1.25");
    EXPECT_STREQ(output(), expectedOutput);
    EXPECT_TRUE(FreeLibrary(lib));
}

TEST(PpPlugin, DeclaresAndFormatsThroughTheHost)
{
    const char* expected = "(TEST PP)\nN10 X10. Y+20 F500\nN30 X12.5 FMAX\nN40 Y-1.25\n";
    RunPlugin(expected);
    // Unloaded and loaded again: the same program, not a continuation of the first.
    RunPlugin(expected);
    Pp.Init();
    CPp::Word_Spacing_On = 0;
}

} // namespace
