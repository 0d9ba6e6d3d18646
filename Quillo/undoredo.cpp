/*
 * Keeps undo and redo as whole copies of the sketch tables and partition in a ring of slots.
 * UndoRememberOnce stores the state before an edit, further UndoRemember calls only count changes,
 * and UndoCommit turns a counted change into an undo step. OnUndoRedo swaps the live sketch with a
 * slot, so the same slot serves undo and then redo. The index, counts and suspend flag live in the
 * shared ring, so the calls have to come in that order.
 */
#include "Quillo/undoredo.h"

#include <cstring>
#include <memory>

#include "Quillo/selection.h"
#include "Quillo/trace.h"

namespace {

SketchUndoRing& OwnRing()
{
    static std::unique_ptr<SketchUndoRing> ring = std::make_unique<SketchUndoRing>();
    return *ring;
}

SketchSnapshot& Spare()
{
    static std::unique_ptr<SketchSnapshot> spare = std::make_unique<SketchSnapshot>();
    return *spare;
}

SketchPartition g_SparePartition;
SketchModifiedHook g_Modified = nullptr;
int g_CountTooHigh = 0;

SketchUndoRing& Ring()
{
    if (!undoRing)
        undoRing = &OwnRing();
    return *undoRing;
}

int Wrap(int i)
{
    // In C++ the remainder of -1 is -1, so adding UNDO_SLOTS is what takes a step back from slot 0
    // to the last slot.
    return ((i % UNDO_SLOTS) + UNDO_SLOTS) % UNDO_SLOTS;
}

template <typename T>
void CopyRecords(T* to, const T* from, int count)
{
    if (count > 0)
        std::memcpy(to, from, sizeof(T) * static_cast<size_t>(count));
}

// The current tables and partition exchanged with a slot's.
void Exchange(int slot)
{
    SketchUndoRing& r = Ring();
    // The live state has to be saved first, since the slot's contents overwrite it before it can
    // go into the slot.
    SnapshotCopy(*SK, Spare());
    g_SparePartition = *rememberedPartition;
    SnapshotCopy(r.undoSlots[slot], *SK);
    *rememberedPartition = r.undoPartitions[slot];
    r.undoSlots[slot] = Spare();
    r.undoPartitions[slot] = g_SparePartition;
}

void Refresh()
{
    ClearSelection();
    SK->changedSinceSolve = 1;
    SketchRebuildParams();
    SolveAndRedraw();
}

}  // namespace

SketchUndoRing* undoRing = nullptr;

void SetSketchModifiedHook(SketchModifiedHook hook)
{
    g_Modified = hook;
}

void SnapshotCopy(const SketchModel& m, SketchSnapshot& s)
{
    s.paramCount = m.paramCount;
    CopyRecords(s.params, m.params, m.paramCount);
    s.entityCount = m.entityCount;
    CopyRecords(s.entities, m.entities, m.entityCount);
    s.constraintCount = m.constraintCount;
    CopyRecords(s.constraints, m.constraints, m.constraintCount);
    // Unlike the other tables, the layers are copied whole, whatever layerCount says.
    s.layerCount = m.layerCount;
    CopyRecords(s.layers, m.layers, MAX_LAYERS);
}

void SnapshotCopy(const SketchSnapshot& s, SketchModel& m)
{
    m.paramCount = s.paramCount;
    CopyRecords(m.params, s.params, s.paramCount);
    m.entityCount = s.entityCount;
    CopyRecords(m.entities, s.entities, s.entityCount);
    m.constraintCount = s.constraintCount;
    CopyRecords(m.constraints, s.constraints, s.constraintCount);
    m.layerCount = s.layerCount;
    CopyRecords(m.layers, s.layers, MAX_LAYERS);
}

void UndoRemember()
{
    SketchUndoRing& r = Ring();
    // Counted even while suspended: this is how UndoCommit learns that something changed after the
    // snapshot.
    ++r.changesSinceRemember;
    if (r.rememberSuspended)
        return;
    r.changesSinceRemember = 0;
    SnapshotCopy(*SK, r.undoSlots[r.undoIndex]);
    r.undoPartitions[r.undoIndex] = *rememberedPartition;
}

void UndoRememberOnce()
{
    SketchUndoRing& r = Ring();
    r.rememberSuspended = 0;
    UndoRemember();
    r.changesSinceRemember = 0;
    r.rememberSuspended = 1;
}

void UndoCommit()
{
    SketchUndoRing& r = Ring();
    r.rememberSuspended = 0;
    if (r.changesSinceRemember == 0)
        return;
    if (g_Modified)
        g_Modified();
    // A new edit makes the undone states obsolete, so they can no longer be redone.
    r.redoCount = 0;
    if (r.undoCount > UNDO_SLOTS) {
        SketchInternalError("undoredo", 94, &g_CountTooHigh);
        return;
    }
    if (r.undoCount < UNDO_SLOTS)
        ++r.undoCount;
    r.undoIndex = Wrap(r.undoIndex + 1);
    r.changesSinceRemember = 0;
}

void OnUndoRedo(int command)
{
    SketchUndoRing& r = Ring();
    if (command == ID_EDIT_UNDO) {
        if (r.undoCount <= 0)
            return;
        // Undo steps back and then swaps; redo swaps and then steps forward. From index 3, undo
        // swaps slot 2 and stays there, and redo swaps slot 2 again and returns to 3.
        r.undoIndex = Wrap(r.undoIndex - 1);
        Exchange(r.undoIndex);
        --r.undoCount;
        ++r.redoCount;
        Refresh();
    } else if (command == ID_EDIT_REDO) {
        if (r.redoCount <= 0)
            return;
        Exchange(r.undoIndex);
        r.undoIndex = Wrap(r.undoIndex + 1);
        --r.redoCount;
        ++r.undoCount;
        Refresh();
    }
}

void UndoReset()
{
    SketchUndoRing& r = Ring();
    r.undoIndex = r.undoCount = r.redoCount = r.changesSinceRemember = 0;
    r.rememberSuspended = 0;
}
