// The constraint table and the equations of each constraint kind.
#pragma once

#include "Quillo/expr.h"
#include "Quillo/sketch.h"

constexpr int MAX_EQUATIONS = 1024;
constexpr uint32_t EQUATION_ELIMINATED = 65535;

struct SketchEquation {
    uint32_t id;         // (source id << 4) | index
    Expr* expression;    // reads expression = 0
    int subsystem;       // -1 open, 65535 eliminated by substitution
};

struct SketchEquationTable {
    int count;
    bool overflow;       // an equation did not fit
    SketchEquation eq[MAX_EQUATIONS];
};
extern SketchEquationTable equations;

void InitConstraint(SketchConstraint* c);
// Adds without undo and without solving; false (with "Trop de contraintes!") when full.
bool SketchAddConstraint(SketchConstraint* c);
bool SketchAddCoincident(hPoint a, hPoint b);
// Null when absent (callers that know the id exists use SketchConstraintById).
SketchConstraint* SketchFindConstraint(hConstraint id);
SketchConstraint* SketchConstraintById(hConstraint id);
void DeleteConstraint(hConstraint id, int start);
void DeleteConstraints(const hConstraint* ids, int count);
inline void SketchDeleteConstraint(hConstraint id) { DeleteConstraint(id, 0); }

void AddEquation(hConstraint source, int index, Expr* e);
void BuildConstraintEquations(const SketchConstraint& c);
void BuildArcEquation(const SketchEntity& e);
inline void SketchConstraintEquations(const SketchConstraint& c) { BuildConstraintEquations(c); }
inline void SketchEntityEquations(const SketchEntity& e) { BuildArcEquation(e); }
inline void SketchAddEquation(hConstraint s, int k, Expr* e) { AddEquation(s, k, e); }

Expr* PointDistanceExpr(hPoint p, hPoint q);
void LineExprs(hEntity segment, hLine line, Expr** dx, Expr** dy, Expr** x0, Expr** y0);
Expr* PointLineDistanceExpr(hEntity segment, hLine line, Expr* px, Expr* py);
void DirectionExprs(hEntity entity, hPoint point, hLine line, Expr** dx, Expr** dy);
Expr* RadiusExpr(hEntity entity);

// The solve and redraw after an edit; the window installs the redraw.
using SketchRedrawHook = void (*)();
void SetSketchRedrawHook(SketchRedrawHook hook);
// In SOLVE_MANUAL only redraws; SOLVE_SUSPENDED returns to SOLVE_AUTO unless kept.
void SolveAndRedraw(int keepSuspended = 0);
// Takes an undo snapshot, adds and solves; false when refused.
bool AddConstraintAndSolve(SketchConstraint* c);
bool SketchAddConstraintWithUndo(SketchConstraint* c);
bool AddCoincidence(hPoint a, hPoint b);
// Sets a dimension from typed text and animates the change in 5 to 15 solves.
void SetDimensionFromText(SketchConstraint* c, const char* text);
inline void SketchSetConstraintValueText(SketchConstraint* c, const char* t) { SetDimensionFromText(c, t); }
// Sets a new dimension's value from the present geometry.
void MeasureConstraintValue(SketchConstraint* c);
inline void SketchMeasureConstraint(SketchConstraint* c) { MeasureConstraintValue(c); }

// The constraint commands on the selection (the menu's codes).
constexpr int CC_DIMENSION = 0x6000;
constexpr int CC_ANGLE = 0x6001;
constexpr int CC_SUPPLEMENTARY_ANGLE = 0x6002;
constexpr int CC_COINCIDENT = 0x6003;
constexpr int CC_EQUAL = 0x6004;
constexpr int CC_MIDPOINT = 0x6005;
constexpr int CC_SYMMETRIC = 0x6006;
constexpr int CC_PARALLEL = 0x6007;
constexpr int CC_PERPENDICULAR = 0x6008;
constexpr int CC_HORIZONTAL = 0x6009;
constexpr int CC_VERTICAL = 0x600a;
constexpr int CC_RADIUS_DIAMETER = 0x6013;

// The command on the selection; but for the supplementary angle, the constraint is made from
// the selection, which is then cleared.
void ApplyConstraintCommand(int code);
inline void ConstraintCommand(int code) { ApplyConstraintCommand(code); }
// Makes the constraint the code names from the selection; with an owner (not -1) the new
// record is owned by it (flags 1, 2 and 4: deleted with it, neither drawn nor picked). A new
// dimension's label sits where the command was clicked (pressX, pressY).
void CreateConstraintFromSelection(int code, int64_t owner);
inline void ConstraintFromSelection(int code, int64_t owner) { CreateConstraintFromSelection(code, owner); }
// The anchor of an angle dimension (the sides' intersection, else the base point of side A,
// or of side B when side A has no entity) and the end of the sides' segments nearest to it
// (the intersection itself when neither side is a segment).
void AngleLabelAnchor(const SketchConstraint& c, double* anchorX, double* anchorY, double* cornerX, double* cornerY);
void LinePairCorner(const SketchConstraint& c, double baseX[2], double baseY[2], double dirX[2], double dirY[2],
                    double* interX, double* interY, double* cornerX, double* cornerY);

// The messages of the constraint commands (Windows-1252).
extern const char* const kNeedActiveLayerItem;
extern const char* const kBadDimensionSelection;
extern const char* const kBadAngleSelection;
extern const char* const kBadCoincidentSelection;
extern const char* const kBadEqualSelection;
extern const char* const kBadMidpointSelection;
extern const char* const kBadSymmetricSelection;
extern const char* const kBadParallelSelection;
extern const char* const kBadPerpendicularSelection;
extern const char* const kBadHorizontalVerticalSelection;
extern const char* const kBadRadiusDiameterSelection;
extern const char* const kNeedAngleConstraint;
