// The hole record " <DRILL_PARAMETERS>" of a hole operation: its positions, reference and
// flags, read, copied, folded into the fingerprint and written again.
#include "FuzzCycles.h"
#include "drilling_turning/holes/Percage_dialog.h"

MIVO_FUZZ_TARGET(hole_record)
{
    mivofuzz::QuietMachiningDocument doc;
    CPercage_dialog record;
    mivofuzz::WithArchive(data, size, [&](CArchive& ar) { record.Serialize(ar); });
    int first = 0, second = 0;
    record.GetFingerprint(first, second);
    CPercage_dialog copy;
    copy.CopyParams(record);
    mivofuzz::Stored([&](CArchive& ar) { record.Serialize(ar); });
    return 0;
}
