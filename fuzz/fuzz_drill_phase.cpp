// The drilling phase record " <PHASE>" (the first byte is the cycle type it belongs to):
// read, measured, copied and written again.
#include "FuzzCycles.h"
#include "tools/DrillPhase.h"

MIVO_FUZZ_TARGET(drill_phase)
{
    mivofuzz::QuietMachiningDocument doc;
    CCycles_percage_phases_drill phase;
    phase.cycle_type = static_cast<signed char>(size ? data[0] % 9 : 0);
    mivofuzz::WithArchive(size ? data + 1 : data, size ? size - 1 : 0, [&](CArchive& ar) { phase.Serialize(ar); });
    CTool tool;
    phase.GetDepth(&tool, 10.0, 20.0);
    phase.GetRapidApproach();
    CCycles_percage_phases_drill copy;
    copy.CopyFrom(phase);
    mivofuzz::Stored([&](CArchive& ar) { phase.Serialize(ar); });
    return 0;
}
