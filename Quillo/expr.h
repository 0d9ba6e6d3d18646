// Expression trees over the sketch's solver parameters: building, evaluation, symbolic
// derivatives, folding of known values, mention counts and renaming. Nodes come from the
// temporary heap (TempAlloc) and are shared between trees; none is freed alone.
#pragma once

#include <cstdint>

#include "Quillo/sketch.h"

struct Expr {
    enum : uint32_t {
        PARAM = 0,
        CONSTANT = 1,
        PLUS = 16,
        MINUS = 17,
        TIMES = 18,
        DIV = 19,
        NEGATE = 20,
        SQRT = 21,
        SQUARE = 22,
        SIN = 32,
        COS = 33,
    };
    uint32_t op;
    Expr* a;
    Expr* b;
    hParam param;
    double v;
};

Expr* ExprParam(hParam id);
Expr* ExprConstant(double v);
Expr* ExprBinary(uint32_t op, Expr* a, Expr* b);
Expr* ExprUnary(uint32_t op, Expr* a);

// a / b, or 1e40 when b is exactly zero.
double SafeDivide(double a, double b);
double ExprEval(const Expr* e);
bool ExprIndependentOf(const Expr* e, hParam p);
Expr* ExprDerivative(const Expr* e, hParam p);
Expr* ExprFoldKnown(const Expr* e);
void ExprCountMentions(const Expr* e, int delta);
bool ExprIsParamDifference(const Expr* e, hParam* first, hParam* second);
void ExprSubstituteParam(Expr* e, hParam newId, hParam oldId);

// Other names of the same operations.
inline double ExprEvalNumeric(const Expr* e) { return ExprEval(e); }
inline bool ExprEqualPair(const Expr* e, hParam* a, hParam* b) { return ExprIsParamDifference(e, a, b); }
inline void ExprReplaceParam(Expr* e, hParam newId, hParam oldId) { ExprSubstituteParam(e, newId, oldId); }
inline void ExprMarkMentions(const Expr* e, int delta) { ExprCountMentions(e, delta); }

// Shorthands for the equation builders.
inline Expr* ExprPlus(Expr* a, Expr* b) { return ExprBinary(Expr::PLUS, a, b); }
inline Expr* ExprMinus(Expr* a, Expr* b) { return ExprBinary(Expr::MINUS, a, b); }
inline Expr* ExprTimes(Expr* a, Expr* b) { return ExprBinary(Expr::TIMES, a, b); }
inline Expr* ExprDiv(Expr* a, Expr* b) { return ExprBinary(Expr::DIV, a, b); }
inline Expr* ExprNegate(Expr* a) { return ExprUnary(Expr::NEGATE, a); }
inline Expr* ExprSqrt(Expr* a) { return ExprUnary(Expr::SQRT, a); }
inline Expr* ExprSquare(Expr* a) { return ExprUnary(Expr::SQUARE, a); }
inline Expr* ExprSin(Expr* a) { return ExprUnary(Expr::SIN, a); }
inline Expr* ExprCos(Expr* a) { return ExprUnary(Expr::COS, a); }
