// The drilling cycle record with its phases: read, described, listed, copied and written again.
#include "FuzzCycles.h"
#include "tools/Cycles_percages.h"

MIVO_FUZZ_TARGET(drilling_cycle)
{
    CCycles_percages page;
    mivofuzz::ExerciseCycle(page, data, size);
    return 0;
}
