// The sketch model: the tables of one sketch (parameters, points, lines, entities,
// constraints, layers) with their limits, and the keywords of the entity and constraint
// kinds. The sketcher and the main program, which builds sketches for it, share this source.
#pragma once

#include <cstdint>

typedef uint32_t hParam;
typedef uint32_t hPoint;
typedef uint32_t hLine;
typedef uint32_t hEntity;
typedef uint32_t hConstraint;
typedef uint32_t hLayer;

// The datum's 6 and 510 of entities: 127 segments or 85 arcs.
constexpr int MAX_PARAMS = 516;
constexpr int PARAM_CACHE_SLOTS = 2129;
constexpr int MAX_POINTS = 256;
constexpr int MAX_LINES = 128;
constexpr int MAX_ENTITIES = 128;
constexpr int MAX_CONSTRAINTS = 512;
constexpr int MAX_LAYERS = 32;
constexpr int MAX_TEXT = 1024;

// The reference geometry: the origin and the two axes.
constexpr hEntity REFERENCE_ENTITY = 0x3ff;

enum SketchEntityKind {
    ENTITY_POINT = 0,
    ENTITY_LINE = 1,
    ENTITY_SEGMENT = 2,
    ENTITY_CIRCLE = 3,
    ENTITY_ARC = 4,
    ENTITY_SPLINE = 5,
    ENTITY_TEXT = 6,
    ENTITY_GEOMETRY = 7,
};

enum SketchConstraintKind {
    CONSTRAINT_PT_PT_DISTANCE = 0,
    CONSTRAINT_POINTS_COINCIDENT = 1,
    CONSTRAINT_PT_LINE_DISTANCE = 2,
    CONSTRAINT_LINE_LINE_DISTANCE = 3,
    CONSTRAINT_POINT_ON_LINE = 4,
    CONSTRAINT_RADIUS = 5,
    CONSTRAINT_LINE_LINE_ANGLE = 6,
    CONSTRAINT_AT_MIDPOINT = 7,
    CONSTRAINT_EQUAL_LENGTH = 8,
    CONSTRAINT_EQUAL_RADIUS = 9,
    CONSTRAINT_ON_CIRCLE = 10,
    CONSTRAINT_PARALLEL = 11,
    CONSTRAINT_PERPENDICULAR = 12,
    CONSTRAINT_SYMMETRIC = 13,
    CONSTRAINT_HORIZONTAL = 14,
    CONSTRAINT_VERTICAL = 15,
    CONSTRAINT_FORCE_PARAM = 16,
    CONSTRAINT_FORCE_ANGLE = 17,
    CONSTRAINT_SCALE_MM = 18,
    CONSTRAINT_SCALE_INCH = 19,
};

struct SketchParam {
    hParam id;
    double value;
    int known;          // 1: not solved for in the current pass
    int mentions;       // occurrences in the equations of the subsystem being formed
    hParam substitute;  // the parameter that stands in for this one, 0 none
    int assumed;        // ASSUMED_MARK when held as a free degree of freedom
    int previousAssumed;
};

constexpr int ASSUMED_MARK = 0x1D39B3EF;

struct SketchEntity {
    int kind;
    hEntity id;
    int pointCount;
    int lineCount;
    int scalarCount;
    char text[MAX_TEXT];
    char fontFile[MAX_TEXT];
    double textSpacing;
    hLayer layer;
    int construction;
};

struct SketchConstraint {
    hConstraint id;
    int kind;
    double value;
    hPoint pointA, pointB;
    hParam paramA, paramB;
    hEntity entityA, entityB;
    hLine lineA, lineB;
    double labelX, labelY;
    uint32_t flags;
    hConstraint relatedId;
    hLayer layer;
};

// Constraint flag bits.
constexpr uint32_t CONSTRAINT_HIDDEN = 0x01;
constexpr uint32_t CONSTRAINT_TOGETHER = 0x02;
constexpr uint32_t CONSTRAINT_OWNED = 0x04;
constexpr uint32_t CONSTRAINT_DIAMETER = 0x08;
constexpr uint32_t CONSTRAINT_REDUNDANT = 0x10;

struct SketchLayer {
    hLayer id;
    char name[MAX_TEXT];
    int shown;
};

constexpr int MAX_CURVES = 1024;    // 1023 pieces are used
constexpr int MAX_EDGES = 65536;    // 65535 segments are used

// One curve piece of an entity's outline, for t from 0 to 1:
//   x(t) = ((ax t + bx) t + cx) t + dx + (ampX + ampSlopeX t) cos(omega t + phaseX), y alike.
struct SketchCurve {
    hEntity entity;
    hLayer layer;
    uint8_t kind;
    int firstEdge, endEdge;   // its drawing segments [firstEdge, endEdge)
    double ax, bx, cx, dx, phaseX, ampX, ampSlopeX;
    double ay, by, cy, dy, phaseY, ampY, ampSlopeY;
    double omega;
    int construction;
};
using CurvePiece = SketchCurve;

// One drawing segment of a flattened outline (model units).
struct SketchEdge {
    hEntity entity;
    uint8_t kind;
    hLayer layer;
    int construction;
    double x0, y0, x1, y1;
};
using DrawSegment = SketchEdge;

struct SketchModel {
    SketchEntity entities[MAX_ENTITIES];
    int entityCount;
    SketchParam params[MAX_PARAMS];
    int paramCount;
    uint32_t paramCache[PARAM_CACHE_SLOTS];
    hLine lineIds[MAX_LINES];
    int lineIdCount;
    hPoint pointIds[MAX_POINTS];
    int pointIdCount;
    SketchCurve curves[MAX_CURVES];
    int curveCount;
    SketchConstraint constraints[MAX_CONSTRAINTS];
    int constraintCount;
    SketchEdge edges[MAX_EDGES];
    int edgeCount;
    SketchLayer layers[MAX_LAYERS];
    int layerCount;
    int changedSinceSolve;
};

// The program's one sketch.
extern SketchModel* SK;

struct SketchKindKeyword {
    int kind;
    const char* keyword;
    int points, lines, params;   // what a new entity of the kind gets (entities only)
};
// The 8 entity kinds in table order, and the 20 constraint kinds.
extern const SketchKindKeyword SketchEntityKinds[8];
extern const SketchKindKeyword SketchConstraintKinds[20];
// The row of a kind code, or none.
const SketchKindKeyword* FindEntityKind(int kind);
const SketchKindKeyword* FindConstraintKind(int kind);

// Point, line and parameter keys of entity e.
inline hPoint PointKey(hEntity e, int k) { return (e << 16) | static_cast<uint32_t>(k); }
inline hParam PointX(hPoint p) { return p | 0x10000000u; }
inline hParam PointY(hPoint p) { return p | 0x20000000u; }
inline hParam LineAngle(hLine l) { return l | 0x40000000u; }
inline hParam LineDistance(hLine l) { return l | 0x80000000u; }

// The parameter record, or null (plain scan, no cache, no error).
SketchParam* SketchFindParam(hParam id);
// The value of a parameter; an unknown id is fatal (trace "param=%08x", then exit -1).
double SketchGetParam(hParam id);
// Sets a parameter's value; an absent id changes nothing.
void SketchSetParam(hParam id, double v);
void SketchGetPoint(hPoint p, double* x, double* y);
void SketchSetPoint(hPoint p, double x, double y);

// The entity record of an id, or null.
SketchEntity* SketchEntityById(hEntity id);
// The entity part of a point, line or parameter id.
inline hEntity EntityOf(uint32_t id) { return (id >> 16) & 0x3ffu; }

// The parameter table outside the block: before the last rebuild, after the last solve.
struct SketchParamTable {
    SketchParam params[MAX_PARAMS];
    int count;
};
extern SketchParamTable preRebuildParams;
extern SketchParamTable lastSolvedParams;

bool SketchAddParam(hParam id);
bool SketchAddPoint(hPoint id);
bool SketchAddLine(hLine id);
void SketchResetDatum();
void SketchRebuildParams();
void SketchRestorePreSolveValues();
void SketchRestoreSolvedValues();
void SketchStoreSolvedValues();
// Appends a prepared record with the next id; 0 when the table is full.
hEntity SketchAppendEntity(const SketchEntity& record);
// A new entity of a kind, parameters rebuilt; 0 when refused.
hEntity SketchNewEntity(int kind);
// Deletes an entity and every constraint that refers to it.
void SketchDeleteEntity(hEntity id);
// True when the constraint names the entity through any of its eight references.
bool ConstraintRefersTo(const SketchConstraint& c, hEntity id);
// Two more control points for a spline (created by the next rebuild); the record or null.
SketchEntity* SketchSplineAddPiece(hEntity id);
