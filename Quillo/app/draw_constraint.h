// Constraint symbols and dimensions: one routine that draws a constraint (mode 1), measures
// the distance of a model point from its symbol or label (mode 0) and gives a dimension's
// label anchor (mode 2). Failures and hidden constraints answer 1e40.
#pragma once

#include "Quillo/sketch.h"

constexpr double kNoHit = 1e40;

double DrawConstraint(int mode, const SketchConstraint& c, double* x, double* y);
// True for the seven kinds that carry a value (dimensions).
bool ConstraintHasValue(const SketchConstraint& c);
