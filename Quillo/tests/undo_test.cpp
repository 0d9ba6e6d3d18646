// The undo ring: sixteen steps, commits without change, redo dropped by a new change, and
// exact restoration of the tables and the remembered partition.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "Quillo/tempheap.h"
#include "Quillo/undoredo.h"

namespace {

struct UndoSketch {
    std::unique_ptr<SketchModel> model = std::make_unique<SketchModel>();
    UndoSketch()
    {
        std::memset(model.get(), 0, sizeof(SketchModel));
        SK = model.get();
        rememberedPartition->count = 0;
        preRebuildParams.count = lastSolvedParams.count = 0;
        solveMode = SOLVE_MANUAL;
        SketchRebuildParams();
        UndoReset();
    }
    ~UndoSketch()
    {
        solveMode = SOLVE_AUTO;
        SK = nullptr;
        TempHeapReset();
    }
    // One user step: an entity with a length.
    static void Step(double len)
    {
        UndoRememberOnce();
        hEntity e = SketchNewEntity(ENTITY_SEGMENT);
        SketchSetPoint(PointKey(e, 1), len, 0);
        SketchConstraint c;
        InitConstraint(&c);
        c.kind = CONSTRAINT_PT_PT_DISTANCE;
        c.pointA = PointKey(e, 0);
        c.pointB = PointKey(e, 1);
        c.value = len;
        SketchAddConstraintWithUndo(&c);
        UndoCommit();
    }
    std::vector<unsigned char> Tables() const
    {
        std::vector<unsigned char> b;
        auto put = [&b](const void* p, size_t n) {
            const unsigned char* c = static_cast<const unsigned char*>(p);
            b.insert(b.end(), c, c + n);
        };
        put(&model->paramCount, sizeof(int));
        for (int i = 0; i < model->paramCount; ++i) {
            put(&model->params[i].id, sizeof(hParam));
            put(&model->params[i].value, sizeof(double));
        }
        put(&model->entityCount, sizeof(int));
        put(model->entities, sizeof(SketchEntity) * static_cast<size_t>(model->entityCount));
        put(&model->constraintCount, sizeof(int));
        put(model->constraints, sizeof(SketchConstraint) * static_cast<size_t>(model->constraintCount));
        put(&rememberedPartition->count, sizeof(int));
        put(rememberedPartition->subsystems, sizeof(SketchSubsystem) * static_cast<size_t>(rememberedPartition->count));
        return b;
    }
};

TEST(UndoRing, SeventeenStepsKeepSixteen)
{
    UndoSketch sk;
    OnUndoRedo(ID_EDIT_UNDO);  // fresh: nothing
    EXPECT_EQ(sk.model->entityCount, 0);
    for (int i = 0; i < 17; ++i)
        UndoSketch::Step(1000.0 * (i + 1));
    EXPECT_EQ(undoRing->undoCount, 16);
    for (int i = 0; i < 20; ++i)
        OnUndoRedo(ID_EDIT_UNDO);
    // The first step is lost: one entity stays.
    EXPECT_EQ(sk.model->entityCount, 1);
    EXPECT_EQ(undoRing->undoCount, 0);
    EXPECT_EQ(undoRing->redoCount, 16);
}

TEST(UndoRing, UndoRedoRestoreExactlyAndANewChangeEndsRedo)
{
    UndoSketch sk;
    UndoSketch::Step(4000);
    SketchSolve();
    ASSERT_GT(rememberedPartition->count, 0);
    UndoSketch::Step(7000);
    SketchSolve();
    const std::vector<unsigned char> second = sk.Tables();
    OnUndoRedo(ID_EDIT_UNDO);
    EXPECT_EQ(sk.model->entityCount, 1);
    EXPECT_EQ(sk.model->constraintCount, 1);
    OnUndoRedo(ID_EDIT_REDO);
    // Redo brings back the second state with its partition, byte for byte.
    EXPECT_EQ(sk.Tables(), second);
    OnUndoRedo(ID_EDIT_UNDO);
    EXPECT_EQ(undoRing->redoCount, 1);
    // A click and release without change leaves the ring.
    UndoRememberOnce();
    UndoCommit();
    EXPECT_EQ(undoRing->redoCount, 1);
    EXPECT_EQ(undoRing->undoCount, 1);
    UndoSketch::Step(9000);
    EXPECT_EQ(undoRing->redoCount, 0);
    OnUndoRedo(ID_EDIT_REDO);
    EXPECT_EQ(sk.model->entityCount, 2);
}

TEST(UndoRing, TablesComeBackByteForByte)
{
    UndoSketch sk;
    UndoSketch::Step(4000);
    // The state before the step, taken by the ring, against the state after undo.
    UndoRememberOnce();
    const std::vector<unsigned char> before = sk.Tables();
    hEntity e = SketchNewEntity(ENTITY_CIRCLE);
    SketchSetParam(PointKey(e, 0), 2500);
    UndoCommit();
    const std::vector<unsigned char> after = sk.Tables();
    OnUndoRedo(ID_EDIT_UNDO);
    EXPECT_EQ(sk.model->entityCount, 1);
    // In manual mode the refresh does not solve: the tables are those of the snapshot.
    EXPECT_EQ(sk.Tables(), before);
    OnUndoRedo(ID_EDIT_REDO);
    EXPECT_EQ(sk.Tables(), after);
    EXPECT_EQ(sk.model->entityCount, 2);
    EXPECT_EQ(SketchGetParam(PointKey(e, 0)), 2500);
}

TEST(UndoRing, ABareRememberIsOverwritten)
{
    UndoSketch sk;
    UndoRemember();   // not committed
    SketchNewEntity(ENTITY_POINT);
    UndoSketch::Step(3000);
    OnUndoRedo(ID_EDIT_UNDO);
    // Back to the state before the step: the point stays (the bare snapshot was
    // overwritten by the step's).
    EXPECT_EQ(sk.model->entityCount, 1);
    EXPECT_EQ(sk.model->entities[0].kind, ENTITY_POINT);
    EXPECT_EQ(undoRing->undoCount, 0);
}

}  // namespace
