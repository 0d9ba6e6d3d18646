// The engraving record (text, font record, layout): read, copied and written again.
#include "FuzzCycles.h"
#include "tools/Gravure_dialog.h"

MIVO_FUZZ_TARGET(engraving)
{
    mivofuzz::QuietMachiningDocument doc;
    CGravure_dialog page(nullptr, nullptr);
    mivofuzz::WithArchive(data, size, [&](CArchive& ar) { page.Serialize(ar); });
    int first = 0, second = 0;
    page.GetFingerprint(first, second);
    CGravure_dialog copy(nullptr, nullptr);
    copy.CopyParams(page);
    mivofuzz::Stored([&](CArchive& ar) { page.Serialize(ar); });
    return 0;
}
