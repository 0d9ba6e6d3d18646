#include "document/SketchFile.h"

#include <cstdio>
#include <cstring>

#include "Quillo/QuilloDoc_Serial.h"
#include "Quillo/cipher.h"
#include "Quillo/constraint.h"
#include "Quillo/solve.h"
#include "Quillo/trace.h"
#include "base/msgbox.h"
#include "document/KaldoApp.h"

// The tables are the sketch model's (Quillo/sketch.*): these entry points add the main
// program's reports and its refusal of a hand-over on a full table.

namespace {

bool g_Refused = false;
// Internal errors shown per table (parameters, points, lines, constraints).
int g_Shown[4] = {};

SketchModel& Model()
{
    static SketchModel own{};
    if (!SK)
        SK = &own;
    return *SK;
}

// A key given twice: shown and traced at most three times per table.
void InternalError(int table, const char* file, int line)
{
    char text[128];
    if (g_Shown[table] >= 3)
        return;
    ++g_Shown[table];
    std::snprintf(text, sizeof text, "Erreur interne dans le fichier .\\Quillo\\%s ligne %d", file, line);
    AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
    DebugTrace("dans le fichier .\\Quillo\\%s ligne %d", file, line);
}

// A table limit or an unknown kind: the hand-over is refused with the message, the program
// goes on (the unsaved document is kept).
void LimitError(const char* file, int line)
{
    char text[128];
    std::snprintf(text, sizeof text, "dans le fichier .\\Quillo\\%s ligne %d", file, line);
    AfxMessageBox(text, MB_OK | MB_ICONSTOP);
    DebugTrace("Dans le fichier .\\Quillo\\%s ligne %d", file, line);
    g_Refused = true;
}

}  // namespace

void SketchReset()
{
    SketchModel& m = Model();
    std::memset(&m, 0, sizeof m);
    preRebuildParams.count = 0;
    // The sketcher's remembered cut of the equations belongs to no hand-over.
    rememberedPartition->count = 0;
    g_Refused = false;
    for (int& n : g_Shown)
        n = 0;
}

bool SketchHandOverRefused()
{
    return g_Refused;
}

void SetParamValue(double value, hParam key)
{
    Model();
    SketchSetParam(key, value);
}

void SetPointParams(double x, double y, hPoint point)
{
    Model();
    SketchSetPoint(point, x, y);
}

bool AddParam(hParam key)
{
    SketchModel& m = Model();
    if (SketchFindParam(key)) {
        InternalError(0, "_sketch", 140);
        return false;
    }
    if (m.paramCount > MAX_PARAMS - 1) {
        LimitError("_sketch", 146);
        return false;
    }
    return SketchAddParam(key);
}

bool AddPoint(hPoint key)
{
    SketchModel& m = Model();
    for (int i = 0; i < m.pointIdCount; ++i)
        if (m.pointIds[i] == key) {
            InternalError(1, "_sketch", 158);
            return false;
        }
    if (m.pointIdCount >= MAX_POINTS) {
        LimitError("_sketch", 164);
        return false;
    }
    return SketchAddPoint(key);
}

bool AddLine(hLine key)
{
    SketchModel& m = Model();
    for (int i = 0; i < m.lineIdCount; ++i)
        if (m.lineIds[i] == key) {
            InternalError(2, "_sketch", 174);
            return false;
        }
    if (m.lineIdCount >= MAX_LINES) {
        LimitError("_sketch", 180);
        return false;
    }
    return SketchAddLine(key);
}

void SetReferenceParams()
{
    Model();
    SketchResetDatum();
}

void RebuildParams()
{
    Model();
    SketchRebuildParams();
}

hEntity AddEntity(const SketchEntity& record)
{
    SketchModel& m = Model();
    if (m.entityCount >= MAX_ENTITIES) {
        LimitError("_sketch", 378);
        return 0;
    }
    SketchEntity e = record;
    e.layer = 1;
    const hEntity id = SketchAppendEntity(e);
    // The store refused it (its points, lines or parameters do not fit) and said so.
    if (!id)
        g_Refused = true;
    return id;
}

hEntity AddEntityOfKind(int kind)
{
    Model();
    if (!FindEntityKind(kind)) {
        LimitError("_sketch", 419);
        return 0;
    }
    if (SK->entityCount >= MAX_ENTITIES) {
        LimitError("_sketch", 378);
        return 0;
    }
    const hEntity id = SketchNewEntity(kind);
    if (!id)
        g_Refused = true;
    return id;
}

bool AddConstraint(const SketchConstraint& record)
{
    SketchModel& m = Model();
    // The table holds 512 records: one more refuses the hand-over.
    if (m.constraintCount >= MAX_CONSTRAINTS) {
        LimitError("_sketch", 0);
        return false;
    }
    SketchConstraint c = record;
    return SketchAddConstraint(&c);
}

void ClearConstraintRecord(SketchConstraint& c)
{
    c.value = 0;
    c.pointA = c.pointB = 0;
    c.paramA = c.paramB = 0;
    c.entityA = c.entityB = 0;
    c.lineA = c.lineB = 0;
    c.labelX = c.labelY = 0;
    c.flags = 0;
    c.relatedId = 0;
}

bool AddCoincidentConstraint(hPoint a, hPoint b)
{
    if (a == b) {
        InternalError(3, "_constraint", 609);
        return false;
    }
    SketchConstraint c{};
    ClearConstraintRecord(c);
    c.kind = CONSTRAINT_POINTS_COINCIDENT;
    c.pointA = a;
    c.pointB = b;
    return AddConstraint(c);
}

CString SketchPassPhrase()
{
    char buffer[256] = {};
    if (ReadRegistryString(HKEY_CURRENT_USER, "SOFTWARE\\KALDO", buffer, sizeof buffer, "SketchPassPhrase") == 0
        && buffer[0])
        return CString(buffer);
    return CString(kSketchPassPhrase);
}

int WriteSketchFile(const char* path)
{
    if (g_Refused)
        return 0;
    Model();
    // The sketcher's writer without its preview block.
    return SketchWriteFile(path, false, SketchPassPhrase().GetString()) ? 1 : 0;
}
