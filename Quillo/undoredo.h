// The undo ring: 16 snapshots of the sketch's tables with the remembered partition.
#pragma once

#include <cstdint>

#include "Quillo/solve.h"

constexpr int UNDO_SLOTS = 16;
constexpr int ID_EDIT_UNDO = 8196;
constexpr int ID_EDIT_REDO = 8197;

// The tables a snapshot holds: parameters, entities, constraints and layers.
struct SketchSnapshot {
    SketchParam params[MAX_PARAMS];
    int paramCount;
    SketchEntity entities[MAX_ENTITIES];
    int entityCount;
    SketchConstraint constraints[MAX_CONSTRAINTS];
    int constraintCount;
    SketchLayer layers[MAX_LAYERS];
    int layerCount;
};

struct SketchUndoRing {
    SketchSnapshot undoSlots[UNDO_SLOTS];
    SketchPartition undoPartitions[UNDO_SLOTS];
    int undoIndex;
    int undoCount;
    int redoCount;
    uint8_t rememberSuspended;
    int changesSinceRemember;
};
// The document's ring (the document owns it once it exists; the model reaches it here).
extern SketchUndoRing* undoRing;

// The document's modified marks, set by a commit; the document installs it.
using SketchModifiedHook = void (*)();
void SetSketchModifiedHook(SketchModifiedHook hook);

void UndoRememberOnce();
void UndoRemember();
void UndoCommit();
void OnUndoRedo(int command);
void UndoReset();
void SnapshotCopy(const SketchModel& source, SketchSnapshot& target);
void SnapshotCopy(const SketchSnapshot& source, SketchModel& target);
