// The hole-milling phase record " <PHASE_CONTOURNAGE>" with its swept profile (a first
// byte with bit 0 set makes it a chamfering phase): read, checked, measured, copied and
// written again.
#include "FuzzCycles.h"
#include "tools/HoleMillPhase.h"

MIVO_FUZZ_TARGET(holemill_phase)
{
    mivofuzz::QuietMachiningDocument doc;
    CCycles_percage_phases_mill phase;
    phase.cycle_type = size && (data[0] & 1) ? 10 : 9;
    mivofuzz::WithArchive(size ? data + 1 : data, size ? size - 1 : 0, [&](CArchive& ar) { phase.Serialize(ar); });
    CTool tool;
    phase.GetDepth(&tool, 10.0, 20.0);
    phase.CheckPhase(&tool);
    double smallest = 0, largest = 0;
    phase.GetRadialRange(smallest, largest);
    phase.GetToolRadiusAt(&tool, -1.0);
    phase.GetProfileDepth(&tool);
    CCycles_percage_phases_mill copy;
    copy.CopyFrom(phase);
    mivofuzz::Stored([&](CArchive& ar) { phase.Serialize(ar); });
    return 0;
}
