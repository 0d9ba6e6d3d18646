// The log of the recording plug-in (pp_host/tests/plugin/RecPp), which the test program owns and
// exports and the plug-in finds when it is loaded. Included by one source of each test program
// that runs it.
#pragma once

#include "RecPp.h"

extern "C" RecPpLog* RecPp_Log()
{
    static RecPpLog log;
    return &log;
}
