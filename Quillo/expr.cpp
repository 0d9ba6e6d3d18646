/*
 * Builds and works on expression trees over sketch parameters: evaluating them, differentiating
 * them, folding known values into constants and replacing one parameter by another. Nodes come
 * from the temporary heap and nothing here frees them singly. Derivatives point into the tree they
 * were made from, while folding yields a wholly separate copy. That matters because substitution
 * edits nodes in place and so shows in every tree that shares them.
 */
#include "Quillo/expr.h"

#include <cmath>

#include "Quillo/tempheap.h"
#include "Quillo/trace.h"

namespace {

Expr* NewNode(uint32_t op)
{
    Expr* e = static_cast<Expr*>(TempAlloc(sizeof(Expr)));
    e->op = op;
    return e;
}

// A range test, so the binary operations have to stay contiguous from PLUS to DIV in the
// enumeration.
bool IsBinary(uint32_t op)
{
    return op >= Expr::PLUS && op <= Expr::DIV;
}

// SIN and COS are tested by name because the range from NEGATE to SQUARE is not relied on to hold
// them; a new unary operation has to be added here and in Apply.
bool IsUnary(uint32_t op)
{
    return (op >= Expr::NEGATE && op <= Expr::SQUARE) || op == Expr::SIN || op == Expr::COS;
}

[[noreturn]] void BadOperation(int line)
{
    SketchFatalError("expr", line);
}

// Evaluation and folding both compute through here, so a folded constant equals what evaluation
// would have given. Unary operations ignore b, and a negative square root yields NaN.
double Apply(uint32_t op, double a, double b, int line)
{
    switch (op) {
    case Expr::PLUS: return a + b;
    case Expr::MINUS: return a - b;
    case Expr::TIMES: return a * b;
    case Expr::DIV: return SafeDivide(a, b);
    case Expr::NEGATE: return -a;
    case Expr::SQRT: return std::sqrt(a);
    case Expr::SQUARE: return a * a;
    case Expr::SIN: return std::sin(a);
    case Expr::COS: return std::cos(a);
    default: BadOperation(line);
    }
}

}  // namespace

Expr* ExprParam(hParam id)
{
    Expr* e = NewNode(Expr::PARAM);
    e->param = id;
    return e;
}

Expr* ExprConstant(double v)
{
    Expr* e = NewNode(Expr::CONSTANT);
    e->v = v;
    return e;
}

Expr* ExprBinary(uint32_t op, Expr* a, Expr* b)
{
    if (!IsBinary(op))
        BadOperation(88);
    Expr* e = NewNode(op);
    e->a = a;
    e->b = b;
    return e;
}

Expr* ExprUnary(uint32_t op, Expr* a)
{
    if (!IsUnary(op))
        BadOperation(97);
    Expr* e = NewNode(op);
    e->a = a;
    return e;
}

// Division by zero yields a large finite number instead of infinity or NaN, whatever the sign of
// a, and for 0 / 0 too.
double SafeDivide(double a, double b)
{
    if (b == 0.0)
        return 1e40;
    return a / b;
}

double ExprEval(const Expr* e)
{
    switch (e->op) {
    case Expr::PARAM: return SketchGetParam(e->param);
    case Expr::CONSTANT: return e->v;
    default:
        if (IsBinary(e->op))
            return Apply(e->op, ExprEval(e->a), ExprEval(e->b), 121);
        if (IsUnary(e->op))
            return Apply(e->op, ExprEval(e->a), 0.0, 123);
        BadOperation(124);
    }
}

// Recurses into the left operand and loops on the right one, so the stack grows only with nesting
// on the left.
bool ExprIndependentOf(const Expr* e, hParam p)
{
    for (;;) {
        if (e->op == Expr::PARAM)
            return e->param != p;
        if (e->op == Expr::CONSTANT)
            return true;
        if (IsBinary(e->op)) {
            if (!ExprIndependentOf(e->a, p))
                return false;
            e = e->b;
        } else if (IsUnary(e->op)) {
            e = e->a;
        } else {
            BadOperation(141);
        }
    }
}

// Applies the usual rules without simplifying: x * x gives x * 1 + x * 1. Folding the result
// afterwards clears away such constants. Operands are reused, not copied.
Expr* ExprDerivative(const Expr* e, hParam p)
{
    Expr* a = e->a;
    Expr* b = e->b;
    switch (e->op) {
    case Expr::PARAM: return ExprConstant(e->param == p ? 1.0 : 0.0);
    case Expr::CONSTANT: return ExprConstant(0.0);
    case Expr::PLUS: return ExprPlus(ExprDerivative(a, p), ExprDerivative(b, p));
    case Expr::MINUS: return ExprMinus(ExprDerivative(a, p), ExprDerivative(b, p));
    case Expr::TIMES:
        return ExprPlus(ExprTimes(a, ExprDerivative(b, p)), ExprTimes(b, ExprDerivative(a, p)));
    case Expr::DIV:
        return ExprDiv(ExprMinus(ExprTimes(ExprDerivative(a, p), b), ExprTimes(a, ExprDerivative(b, p))),
                       ExprSquare(b));
    case Expr::NEGATE: return ExprNegate(ExprDerivative(a, p));
    // Where the operand is zero, 0.5 / sqrt(a) evaluates to 1e40 through SafeDivide.
    case Expr::SQRT: return ExprTimes(ExprDiv(ExprConstant(0.5), ExprSqrt(a)), ExprDerivative(a, p));
    case Expr::SQUARE: return ExprTimes(ExprTimes(ExprConstant(2.0), a), ExprDerivative(a, p));
    case Expr::SIN: return ExprTimes(ExprCos(a), ExprDerivative(a, p));
    case Expr::COS: return ExprNegate(ExprTimes(ExprSin(a), ExprDerivative(a, p)));
    default: BadOperation(164);
    }
}

// Works from the leaves up, so constants merge as far as they can. With x known to be 3 and y
// unknown, x * 2 + y becomes 6 + y.
Expr* ExprFoldKnown(const Expr* e)
{
    if (e->op == Expr::PARAM) {
        // A parameter missing from the table stays a parameter: evaluation reports it.
        const SketchParam* p = SketchFindParam(e->param);
        if (p && p->known)
            return ExprConstant(p->value);
        return ExprParam(e->param);
    }
    if (e->op == Expr::CONSTANT)
        return ExprConstant(e->v);
    if (IsBinary(e->op)) {
        Expr* a = ExprFoldKnown(e->a);
        Expr* b = ExprFoldKnown(e->b);
        bool ca = a->op == Expr::CONSTANT;
        bool cb = b->op == Expr::CONSTANT;
        if (ca && cb)
            return ExprConstant(Apply(e->op, a->v, b->v, 186));
        // A product with a factor below 0.001 in size is taken as zero, whatever the unknown side
        // may hold, so the folded tree is an approximation. Two constants are multiplied exactly
        // above: 0.0005 * 1000 stays 0.5.
        if (e->op == Expr::TIMES && ((ca && std::fabs(a->v) < 0.001) || (cb && std::fabs(b->v) < 0.001)))
            return ExprConstant(0.0);
        return ExprBinary(e->op, a, b);
    }
    if (IsUnary(e->op)) {
        Expr* a = ExprFoldKnown(e->a);
        if (a->op == Expr::CONSTANT)
            return ExprConstant(Apply(e->op, a->v, 0.0, 195));
        return ExprUnary(e->op, a);
    }
    BadOperation(198);
}

// Counts occurrences, not expressions: x * x with a delta of 1 adds 2 to x. Removing an expression
// takes the same tree with the opposite delta, so it must not have been changed in between.
void ExprCountMentions(const Expr* e, int delta)
{
    for (;;) {
        if (e->op == Expr::PARAM) {
            SketchParam* p = SketchFindParam(e->param);
            if (!p)
                SketchFatalError("expr", 207);
            p->mentions += delta;
            return;
        }
        if (e->op == Expr::CONSTANT)
            return;
        if (IsBinary(e->op)) {
            ExprCountMentions(e->a, delta);
            e = e->b;
        } else if (IsUnary(e->op)) {
            e = e->a;
        } else {
            BadOperation(219);
        }
    }
}

// Recognises just the bare form p - q at the root. The operation is checked first because leaves
// have no operands to look at, and the outputs are written only on success.
bool ExprIsParamDifference(const Expr* e, hParam* first, hParam* second)
{
    if (e->op != Expr::MINUS || e->a->op != Expr::PARAM || e->b->op != Expr::PARAM)
        return false;
    *first = e->a->param;
    *second = e->b->param;
    return true;
}

// Changes the nodes themselves and leaves the mention counts alone, so a caller that relies on
// those has to adjust them separately.
void ExprSubstituteParam(Expr* e, hParam newId, hParam oldId)
{
    for (;;) {
        if (e->op == Expr::PARAM) {
            if (e->param == oldId)
                e->param = newId;
            return;
        }
        if (e->op == Expr::CONSTANT)
            return;
        if (IsBinary(e->op)) {
            ExprSubstituteParam(e->a, newId, oldId);
            e = e->b;
        } else if (IsUnary(e->op)) {
            e = e->a;
        } else {
            BadOperation(246);
        }
    }
}
