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

constexpr int MAX_PARAMS = 512;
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
    double v;
    int known;          // the solver's solved mark
    int mentions;       // occurrences in the equations being solved
    hParam substd;      // the parameter that replaces this one, 0 none
    uint32_t assumed;   // 0x1D39B3EF when assumed in the current solve
    uint32_t assumedLastTime;
};

struct SketchEntity {
    int kind;
    hEntity id;
    int points;
    int lines;
    int params;
    char text[MAX_TEXT];
    char file[MAX_TEXT];
    double textHeight;
    hLayer layer;
    int construction;
};

struct SketchConstraint {
    hConstraint id;
    int kind;
    double v;
    hPoint ptA, ptB, ptC;
    hEntity entityA, entityB, entityC, entityD, entityE;
    double offset[2];
    unsigned char flags;
    uint32_t extra;
    hLayer layer;
};

struct SketchLayer {
    hLayer id;
    char name[MAX_TEXT];
    int shown;
};

struct SketchModel {
    SketchParam param[MAX_PARAMS];
    int params;
    int paramCache[PARAM_CACHE_SLOTS];
    hPoint point[MAX_POINTS];
    int points;
    hLine line[MAX_LINES];
    int lines;
    SketchEntity entity[MAX_ENTITIES];
    int entities;
    SketchConstraint constraint[MAX_CONSTRAINTS];
    int constraints;
    SketchLayer layer[MAX_LAYERS];
    int layers;
    int modified;
    int constraintsChanged;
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

// Parameter lookup through the cache: slot id mod PARAM_CACHE_SLOTS names the index tried
// first; otherwise the table is scanned and the slot refreshed. Index or -1.
int SketchFindParam(hParam id);
// The value of a parameter; an unknown id is fatal (trace "param=%08x", then exit -1).
double SketchGetParam(hParam id);
// Sets a parameter's value; an absent id changes nothing.
void SketchSetParam(hParam id, double v);
void SketchGetPoint(hPoint p, double* x, double* y);
void SketchSetPoint(hPoint p, double x, double y);
