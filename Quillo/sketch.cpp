/*
 * Holds the sketch's tables and keeps the point, line and parameter tables in step with the
 * entities. Those three are derived: SketchRebuildParams empties them and fills them again from
 * the datum and the entities' counts, carrying values over by id. A change to the entities
 * therefore reaches the parameters only at a rebuild; SketchNewEntity and SketchDeleteEntity run
 * it themselves, while SketchAppendEntity and SketchSplineAddPiece leave it to the caller. Two
 * tables outside the model keep earlier values that can be put back.
 */
#include "Quillo/sketch.h"
#include "Quillo/ttf.h"

SketchModel* SK = nullptr;

// The numbers are points, lines and scalars. A CIRCLE has 1 point and 1 scalar, so it takes 2 + 1
// = 3 parameters.
const SketchKindKeyword SketchEntityKinds[8] = {
    {ENTITY_POINT, "POINT", 1, 0, 0},      {ENTITY_LINE, "LINE", 0, 1, 0},
    {ENTITY_SEGMENT, "SEGMENT", 2, 0, 0},  {ENTITY_CIRCLE, "CIRCLE", 1, 0, 1},
    {ENTITY_ARC, "ARC", 3, 0, 0},          {ENTITY_SPLINE, "SPLINE", 4, 0, 0},
    {ENTITY_TEXT, "TEXT", 2, 0, 0},        {ENTITY_GEOMETRY, "GEOMETRY", 2, 0, 0},
};

const SketchKindKeyword SketchConstraintKinds[20] = {
    {CONSTRAINT_PT_PT_DISTANCE, "PT_PT_DISTANCE", 0, 0, 0},
    {CONSTRAINT_POINTS_COINCIDENT, "POINTS_COINCIDENT", 0, 0, 0},
    {CONSTRAINT_PT_LINE_DISTANCE, "PT_LINE_DISTANCE", 0, 0, 0},
    {CONSTRAINT_LINE_LINE_DISTANCE, "LINE_LINE_DISTANCE", 0, 0, 0},
    {CONSTRAINT_POINT_ON_LINE, "POINT_ON_LINE", 0, 0, 0},
    {CONSTRAINT_RADIUS, "RADIUS", 0, 0, 0},
    {CONSTRAINT_LINE_LINE_ANGLE, "LINE_LINE_ANGLE", 0, 0, 0},
    {CONSTRAINT_AT_MIDPOINT, "AT_MIDPOINT", 0, 0, 0},
    {CONSTRAINT_EQUAL_LENGTH, "EQUAL_LENGTH", 0, 0, 0},
    {CONSTRAINT_EQUAL_RADIUS, "EQUAL_RADIUS", 0, 0, 0},
    {CONSTRAINT_ON_CIRCLE, "ON_CIRCLE", 0, 0, 0},
    {CONSTRAINT_PARALLEL, "PARALLEL", 0, 0, 0},
    {CONSTRAINT_PERPENDICULAR, "PERPENDICULAR", 0, 0, 0},
    {CONSTRAINT_SYMMETRIC, "SYMMETRIC", 0, 0, 0},
    {CONSTRAINT_HORIZONTAL, "HORIZONTAL", 0, 0, 0},
    {CONSTRAINT_VERTICAL, "VERTICAL", 0, 0, 0},
    {CONSTRAINT_FORCE_PARAM, "FORCE_PARAM", 0, 0, 0},
    {CONSTRAINT_FORCE_ANGLE, "FORCE_ANGLE", 0, 0, 0},
    {CONSTRAINT_SCALE_MM, "SCALE_MM", 0, 0, 0},
    {CONSTRAINT_SCALE_INCH, "SCALE_INCH", 0, 0, 0},
};

const SketchKindKeyword* FindEntityKind(int kind)
{
    for (const SketchKindKeyword& k : SketchEntityKinds)
        if (k.kind == kind)
            return &k;
    return nullptr;
}

const SketchKindKeyword* FindConstraintKind(int kind)
{
    for (const SketchKindKeyword& k : SketchConstraintKinds)
        if (k.kind == kind)
            return &k;
    return nullptr;
}

#include <cstdio>
#include <initializer_list>
#include <cstring>

#include "Quillo/constraint.h"
#include "Quillo/layers.h"
#include "Quillo/trace.h"
#include "Quillo/selection.h"
#include "Quillo/undoredo.h"

namespace {

int g_DupParam = 0, g_DupPoint = 0, g_DupLine = 0;

// The cached lookup: the slot names the index tried first; a scan refreshes it.
int LookupParam(hParam id, bool refresh)
{
    if (!SK)
        return -1;
    uint32_t& slot = SK->paramCache[id % PARAM_CACHE_SLOTS];
    // Ids can share a slot and a rebuild can move a parameter, so the slot is only a hint. The
    // range and id checks turn a wrong one into a scan, and the cache needs no clearing.
    if (slot < static_cast<uint32_t>(SK->paramCount) && SK->params[slot].id == id)
        return static_cast<int>(slot);
    for (int i = 0; i < SK->paramCount; ++i)
        if (SK->params[i].id == id) {
            // SketchGetParam refreshes the slot; SketchSetParam uses it but leaves it as it was.
            if (refresh)
                slot = static_cast<uint32_t>(i);
            return i;
        }
    return -1;
}

}  // namespace

SketchParamTable preRebuildParams;
SketchParamTable lastSolvedParams;

SketchParam* SketchFindParam(hParam id)
{
    if (!SK)
        return nullptr;
    for (int i = 0; i < SK->paramCount; ++i)
        if (SK->params[i].id == id)
            return &SK->params[i];
    return nullptr;
}

double SketchGetParam(hParam id)
{
    int i = LookupParam(id, true);
    if (i < 0) {
        DebugTrace("param=%08x", id);
        SketchFatalError("sketch", 138);
    }
    return SK->params[i].value;
}

void SketchSetParam(hParam id, double v)
{
    int i = LookupParam(id, false);
    if (i >= 0)
        SK->params[i].value = v;
}

void SketchGetPoint(hPoint p, double* x, double* y)
{
    *x = SketchGetParam(PointX(p));
    *y = SketchGetParam(PointY(p));
}

void SketchSetPoint(hPoint p, double x, double y)
{
    SketchSetParam(PointX(p), x);
    SketchSetParam(PointY(p), y);
}

SketchEntity* SketchEntityById(hEntity id)
{
    for (int i = 0; i < SK->entityCount; ++i)
        if (SK->entities[i].id == id)
            return &SK->entities[i];
    return nullptr;
}

// A parameter takes its value from the table saved before the last rebuild when its id is there,
// else 0. This is how values outlive a rebuild. False for a duplicate id or a full table.
bool SketchAddParam(hParam id)
{
    if (SketchFindParam(id)) {
        SketchInternalError("sketch", 147, &g_DupParam);
        return false;
    }
    if (SK->paramCount >= MAX_PARAMS)
        return false;
    SketchParam& p = SK->params[SK->paramCount++];
    p.id = id;
    p.value = 0.0;
    for (int i = 0; i < preRebuildParams.count; ++i)
        if (preRebuildParams.params[i].id == id) {
            p.value = preRebuildParams.params[i].value;
            break;
        }
    return true;
}

bool SketchAddPoint(hPoint id)
{
    for (int i = 0; i < SK->pointIdCount; ++i)
        if (SK->pointIds[i] == id) {
            SketchInternalError("sketch", 165, &g_DupPoint);
            return false;
        }
    if (SK->pointIdCount >= MAX_POINTS)
        return false;
    SK->pointIds[SK->pointIdCount++] = id;
    return true;
}

bool SketchAddLine(hLine id)
{
    for (int i = 0; i < SK->lineIdCount; ++i)
        if (SK->lineIds[i] == id) {
            SketchInternalError("sketch", 181, &g_DupLine);
            return false;
        }
    if (SK->lineIdCount >= MAX_LINES)
        return false;
    SK->lineIds[SK->lineIdCount++] = id;
    return true;
}

// The origin is at (0, 0) and both axes pass through it, at angles 0 and pi/2. The datum's
// parameters must already be in the table, as setting an absent one does nothing.
void SketchResetDatum()
{
    const hPoint origin = PointKey(REFERENCE_ENTITY, 0);
    SketchSetPoint(origin, 0, 0);
    SketchSetParam(LineAngle(PointKey(REFERENCE_ENTITY, 0)), 0);
    SketchSetParam(LineDistance(PointKey(REFERENCE_ENTITY, 0)), 0);
    SketchSetParam(LineAngle(PointKey(REFERENCE_ENTITY, 1)), 1.5707963267948966);
    SketchSetParam(LineDistance(PointKey(REFERENCE_ENTITY, 1)), 0);
}

void SketchRebuildParams()
{
    // The copy must come before the counts are zeroed, because SketchAddParam looks up the old
    // values in it.
    std::memcpy(preRebuildParams.params, SK->params, sizeof(SketchParam) * static_cast<size_t>(SK->paramCount));
    preRebuildParams.count = SK->paramCount;
    SK->paramCount = SK->pointIdCount = SK->lineIdCount = 0;
    auto point = [](hPoint p) {
        SketchAddPoint(p);
        SketchAddParam(PointX(p));
        SketchAddParam(PointY(p));
    };
    auto line = [](hLine l) {
        SketchAddLine(l);
        SketchAddParam(LineAngle(l));
        SketchAddParam(LineDistance(l));
    };
    // The datum goes in first, so its 6 parameters take rows 0 to 5.
    point(PointKey(REFERENCE_ENTITY, 0));
    line(PointKey(REFERENCE_ENTITY, 0));
    line(PointKey(REFERENCE_ENTITY, 1));
    SketchResetDatum();
    for (int i = 0; i < SK->entityCount; ++i) {
        const SketchEntity& e = SK->entities[i];
        for (int k = 0; k < e.pointCount; ++k)
            point(PointKey(e.id, k));
        for (int k = 0; k < e.scalarCount; ++k)
            SketchAddParam(PointKey(e.id, k));
        for (int k = 0; k < e.lineCount; ++k)
            line(PointKey(e.id, k));
    }
}

// Works by id, so a parameter that has left the table since is passed over and a newer one keeps
// its value.
void SketchRestorePreSolveValues()
{
    for (int i = 0; i < preRebuildParams.count; ++i)
        SketchSetParam(preRebuildParams.params[i].id, preRebuildParams.params[i].value);
}

void SketchRestoreSolvedValues()
{
    for (int i = 0; i < lastSolvedParams.count; ++i)
        SketchSetParam(lastSolvedParams.params[i].id, lastSolvedParams.params[i].value);
}

void SketchStoreSolvedValues()
{
    std::memcpy(lastSolvedParams.params, SK->params, sizeof(SketchParam) * static_cast<size_t>(SK->paramCount));
    lastSolvedParams.count = SK->paramCount;
}

hEntity SketchAppendEntity(const SketchEntity& record)
{
    SK->changedSinceSolve = 1;
    // Called while the entity table is still as it was.
    UndoRemember();
    hEntity highest = 0;
    for (int i = 0; i < SK->entityCount; ++i)
        if (SK->entities[i].id > highest)
            highest = SK->entities[i].id;
    // Refused before anything changes when the tables cannot take the entity's points,
    // lines and parameters.
    int params = 6 + 2 * record.pointCount + record.scalarCount + 2 * record.lineCount;
    int points = 1 + record.pointCount, lines = 2 + record.lineCount;
    // Added to the datum's 6 parameters, 1 point and 2 lines. 127 segments need 6 + 127 * 4 = 514
    // of the 516 parameters; one more would need 518.
    for (int i = 0; i < SK->entityCount; ++i) {
        const SketchEntity& e = SK->entities[i];
        params += 2 * e.pointCount + e.scalarCount + 2 * e.lineCount;
        points += e.pointCount;
        lines += e.lineCount;
    }
    if (SK->entityCount >= MAX_ENTITIES || params > MAX_PARAMS || points > MAX_POINTS || lines > MAX_LINES) {
        ErrorBox("Esquisse pleine : l'entit\xe9 n'est pas ajout\xe9" "e.");
        return 0;
    }
    hEntity id = highest + 1;
    // 1023 is REFERENCE_ENTITY and EntityOf keeps only 10 bits, so 1022 is the highest usable id.
    // With 1022 taken and 5 the lowest one free, the entity gets 5.
    if (id > 1022) {
        // The lowest free id once the highest is taken.
        for (id = 1; id <= 1022 && SketchEntityById(id); ++id) {
        }
        if (id > 1022)
            return 0;
    }
    const hLayer layer = GetActiveLayer();
    SketchEntity& e = SK->entities[SK->entityCount++];
    // The copy brings the caller's id and layer along, so both are set after it.
    e = record;
    e.id = id;
    e.layer = layer;
    return id;
}

hEntity SketchNewEntity(int kind)
{
    const SketchKindKeyword* k = FindEntityKind(kind);
    if (!k)
        SketchFatalError("sketch", 453);
    // Static, so each call must clear what the last one left.
    static SketchEntity e;
    std::memset(&e, 0, sizeof e);
    e.kind = kind;
    e.pointCount = k->points;
    e.lineCount = k->lines;
    e.scalarCount = k->params;
    if (kind == ENTITY_TEXT) {
        std::snprintf(e.text, sizeof e.text, "Abc");
        DefaultFontPath(e.fontFile);
    }
    hEntity id = SketchAppendEntity(e);
    if (id)
        SketchRebuildParams();
    return id;
}

// Points, lines and parameters carry their entity in bits 16 to 25: pointA 0x50001 refers to
// entity 5. A reference of 0 is unused and skipped, else it would read as entity 0.
bool ConstraintRefersTo(const SketchConstraint& c, hEntity id)
{
    if (c.entityA == id || c.entityB == id)
        return true;
    for (uint32_t ref : {c.pointA, c.pointB, c.paramA, c.paramB, c.lineA, c.lineB})
        if (ref && EntityOf(ref) == id)
            return true;
    return false;
}

void SketchDeleteEntity(hEntity id)
{
    static int reserved = 0, absent = 0;
    SK->changedSinceSolve = 1;
    SelectionRemoveEntity(id);
    if (id == REFERENCE_ENTITY) {
        SketchInternalError("sketch", 315, &reserved);
        return;
    }
    const int at = [id] {
        for (int i = 0; i < SK->entityCount; ++i)
            if (SK->entities[i].id == id)
                return i;
        return -1;
    }();
    if (at < 0) {
        SketchInternalError("sketch", 361, &absent);
        return;
    }
    // As large as the constraint table, so it has room even when every constraint refers to the
    // entity.
    static hConstraint ids[MAX_CONSTRAINTS];
    int n = 0;
    for (int i = 0; i < SK->constraintCount; ++i)
        if (ConstraintRefersTo(SK->constraints[i], id))
            ids[n++] = SK->constraints[i].id;
    // The ids are gathered first, so the scan above does not depend on how the deletion changes
    // the table.
    DeleteConstraints(ids, n);
    // Closes the gap and keeps the order of the rest; for the last entity it moves 0 bytes.
    std::memmove(&SK->entities[at], &SK->entities[at + 1],
                 sizeof(SketchEntity) * static_cast<size_t>(SK->entityCount - at - 1));
    --SK->entityCount;
    // Drops the entity's points, lines and parameters, while the other entities' values are
    // carried over.
    SketchRebuildParams();
}

// The count goes from 4 to 6, say: points 0 to 3 keep their ids and values, and 4 and 5 come into
// being at the next rebuild, which the caller must run before reading them. The kind is not
// checked here. Null means either an unknown id or full tables.
SketchEntity* SketchSplineAddPiece(hEntity id)
{
    SketchEntity* e = SketchEntityById(id);
    if (!e)
        return e;
    // Two more poles only when the tables can take their points and parameters (as a new
    // entity is refused): a pole without parameters stops every later read of the spline.
    int params = 6 + 4, points = 1 + 2;
    // The spline's present points are counted in this loop, so only the 2 new ones are added
    // above.
    for (int i = 0; i < SK->entityCount; ++i) {
        const SketchEntity& o = SK->entities[i];
        params += 2 * o.pointCount + o.scalarCount + 2 * o.lineCount;
        points += o.pointCount;
    }
    if (params > MAX_PARAMS || points > MAX_POINTS) {
        ErrorBox("Esquisse pleine : l'entit\xe9 n'est pas ajout\xe9" "e.");
        return nullptr;
    }
    e->pointCount += 2;
    return e;
}
