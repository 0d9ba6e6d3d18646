// The program's copy of the sketch model of the sketcher: parameters, points and lines by key,
// entities, constraints and layers, and the building operations that the hand-over to the
// sketcher fills it with. Coordinates and lengths are thousandths of the document's unit.
#pragma once

#include <cstdint>
#include <vector>

#include "base/CString.h"
#include "base/wintypes.h"

// Entity kinds, by code.
enum SketchEntityKind {
    SK_POINT = 0, SK_LINE = 1, SK_SEGMENT = 2, SK_CIRCLE = 3, SK_ARC = 4, SK_SPLINE = 5, SK_TEXT = 6, SK_GEOMETRY = 7,
};
// Constraint kinds, by code.
enum SketchConstraintKind {
    SKC_PT_PT_DISTANCE = 0, SKC_POINTS_COINCIDENT = 1, SKC_PT_LINE_DISTANCE = 2, SKC_LINE_LINE_DISTANCE = 3,
    SKC_POINT_ON_LINE = 4, SKC_RADIUS = 5, SKC_LINE_LINE_ANGLE = 6, SKC_AT_MIDPOINT = 7, SKC_EQUAL_LENGTH = 8,
    SKC_EQUAL_RADIUS = 9, SKC_ON_CIRCLE = 10, SKC_PARALLEL = 11, SKC_PERPENDICULAR = 12, SKC_SYMMETRIC = 13,
    SKC_HORIZONTAL = 14, SKC_VERTICAL = 15, SKC_FORCE_PARAM = 16, SKC_FORCE_ANGLE = 17, SKC_SCALE_MM = 18,
    SKC_SCALE_INCH = 19,
};

// The keyword of a kind; none outside the table.
const char* SketchEntityKeyword(int kind);
const char* SketchConstraintKeyword(int kind);

// Key bits of a point's x and y parameters and of a line's angle and distance parameters.
constexpr uint32_t SK_PARAM_X = 0x10000000, SK_PARAM_Y = 0x20000000, SK_PARAM_ANGLE = 0x40000000,
                   SK_PARAM_DISTANCE = 0x80000000;
// The reserved entity of the reference geometry.
constexpr uint32_t SK_REFERENCE = 0x3ff;
inline uint32_t SketchKey(uint32_t entity, uint32_t k) { return (entity << 16) | k; }

struct SketchParam {
    uint32_t key = 0;
    double value = 0;
};

struct SketchEntity {
    int kind = 0;
    uint32_t id = 0;
    int points = 0, lines = 0, params = 0;
    CString text1, text2;
    double textHeight = 0;
    uint32_t layer = 0;
    int extra = 0;
};

struct SketchConstraint {
    uint32_t id = 0;
    int kind = 0;
    double value = 0;
    uint32_t ids[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    double d[2] = {0, 0};
    BYTE flags = 0;
    uint32_t extra = 0;
    uint32_t layer = 0;
};

struct SketchLayer {
    uint32_t id = 0;
    CString name;
    int shown = 1;
};

class SketchModel {
public:
    enum { MAX_PARAMS = 512, CACHE_SLOTS = 2129, MAX_POINTS = 256, MAX_LINES = 128, MAX_ENTITIES = 128, MAX_CONSTRAINTS = 512 };

    // Empties every table.
    void Clear();

    void SetParamValue(double value, uint32_t key);
    void SetPointParams(double x, double y, uint32_t pointKey);
    // The value of the parameter, 0 when there is none.
    double GetParamValue(uint32_t key) const;
    bool HasParam(uint32_t key) const;
    void AddParam(uint32_t key);
    void AddPoint(uint32_t key);
    void AddLine(uint32_t key);
    void SetReferenceParams();
    void RebuildParams();
    uint32_t AddEntity(const SketchEntity& record);
    uint32_t AddEntityOfKind(int kind);
    void AddConstraint(const SketchConstraint& record);
    static void ClearConstraintRecord(SketchConstraint& record);
    void AddCoincidentConstraint(uint32_t a, uint32_t b);

    std::vector<SketchParam> params;
    std::vector<SketchParam> saved;
    std::vector<uint32_t> points;
    std::vector<uint32_t> lines;
    std::vector<SketchEntity> entities;
    std::vector<SketchConstraint> constraints;
    std::vector<SketchLayer> layers;
    int cache[CACHE_SLOTS] = {};
    bool modified = false;
    // Internal errors reported so far, per table (at most three are shown).
    int reported[4] = {0, 0, 0, 0};

private:
    void InternalError(int table, const char* source, int line);
};

// The program's one sketch model.
SketchModel& Sketch();

// Writes the program's sketch model as a sketch file: its record lines enciphered one by one,
// each after its rounded length; the texts in plain. 1 written, 0 when the file cannot be made.
int WriteSketchFile(const char* path);
// The pass phrase of the sketch files.
extern const char* const kSketchPassPhrase;
