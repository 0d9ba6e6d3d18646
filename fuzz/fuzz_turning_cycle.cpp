// The turning cycle record (a first byte with bit 0 set reads it into a parting page): read,
// described, listed, copied and written again.
#include "FuzzCycles.h"
#include "tools/Cycles_tournage.h"

MIVO_FUZZ_TARGET(turning_cycle)
{
    const bool parting = size && (data[0] & 1);
    CCycles_tournage page(nullptr, parting ? 4 : 0, nullptr);
    mivofuzz::ExerciseCycle(page, size ? data + 1 : data, size ? size - 1 : 0);
    return 0;
}
