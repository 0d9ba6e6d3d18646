// The milling cycle record: read, described, listed, copied and written again.
#include "FuzzCycles.h"
#include "tools/Cycles_fraisage.h"

MIVO_FUZZ_TARGET(milling_cycle)
{
    CCycles_fraisage page(nullptr, 0, nullptr, 0.0, 0.0);
    mivofuzz::ExerciseCycle(page, data, size);
    return 0;
}
