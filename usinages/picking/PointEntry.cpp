/*
 * Keeps the one installed entry bar and derives a field's locked state from its free bits.
 */
#include "picking/PointEntry.h"

namespace {

CPointEntry* g_Entry = nullptr;

}  // namespace

CPointEntry::~CPointEntry()
{
    if (g_Entry == this)
        g_Entry = nullptr;
}

bool CPointEntry::IsFieldLocked(Field field)
{
    // Indexed by Field, so the order must match; FIELD_PARAM has no bit.
    static const BYTE bits[] = {ENTRY_FREE_X, ENTRY_FREE_Y, ENTRY_FREE_Z, ENTRY_FREE_LENGTH, ENTRY_FREE_ANGLE};
    if (field == FIELD_PARAM)
        return SaveField(FIELD_PARAM).locked;
    return !(GetFreeBits() & bits[field]);
}

CPointEntry* GetPointEntry() { return g_Entry; }

void SetPointEntry(CPointEntry* entry) { g_Entry = entry; }
