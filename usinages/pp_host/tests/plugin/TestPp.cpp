// A small post-processor: declares its output variables through Pp, formats its
// blocks with the host and keeps what it wrote, so the host's test can read it.
#include <string>

#include "pp_host/PpInterface.h"

// Runs started in this load of the library. An inline static member of a template
// is a unique symbol unless the library is built with -fno-gnu-unique, and a unique
// symbol keeps the library in memory after it is freed.
template <class T>
struct TestPpRunCounter {
    static inline int runs = 0;
};

namespace {

double g_n;
double g_x;
double g_y;
double g_f;
CString g_comment;
std::string g_output;

void Emit()
{
    if (Pp.Bloc[0]) {
        g_output += Pp.Bloc;
        g_output += '\n';
    }
}

} // namespace

extern "C" {

BYTE Pp_Version() { return 1; }

BYTE Pp_Init()
{
    ++TestPpRunCounter<int>::runs;
    Pp.Set_Word_Spacing(1, " ");
    Pp.Set_Split_Tolerance(0.01);
    Pp.Init_Var("var_n", &g_n, CString("N"), CString("4"), 0, 9999999999.99999);
    Pp.Init_Var("var_x", &g_x, "X|9999.999|1|N|N|0.||", 9999999999.99999);
    Pp.Init_Var("var_y", &g_y, CString("Y"), CString("+4.3"), 0, 9999999999.99999);
    Pp.Init_Var("var_f", &g_f, "F|99999|1|N|N|MAX||", 9999999999.99999);
    Pp.Init_Var_Str("var_pprint", &g_comment, "(|)|");
    return 1;
}

BYTE Pp_Begin_Prog()
{
    g_comment = "TEST PP";
    Pp.Format_Bloc("[#var_pprint]");
    Emit();
    return 1;
}

// A move to the host's current point at its feed; the block number never decides.
BYTE Pp_Goto()
{
    g_n += 10;
    g_x = Pp.Cur_X;
    g_y = Pp.Cur_Y;
    g_f = Pp.Feed;
    Pp.Format_Bloc("[#!var_n][var_x][var_y][!var_f]");
    Emit();
    return 1;
}

const char* TestPp_Output() { return g_output.c_str(); }

int TestPp_Runs() { return TestPpRunCounter<int>::runs; }

} // extern "C"
