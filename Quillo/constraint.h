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
