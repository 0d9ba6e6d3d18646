/*
 * Solves one subsystem of equations for the parameters whose mention count is not zero.
 * NewtonSolve gathers equations and unknowns into the file's shared arrays, builds the Jacobian as
 * expressions once, then evaluates it in each pass and has SolveLinearSystem turn the numbers into
 * a step. The mention counts must be set before the call, since they pick the unknowns.
 */
#include <cmath>
#include <cstring>

#include "Quillo/solve.h"
#include "Quillo/trace.h"

namespace {

Expr* g_Eq[MAX_SUBSYSTEM];
hParam g_Unknown[MAX_SUBSYSTEM];
double g_Saved[MAX_SUBSYSTEM];
Expr* g_Jacobian[MAX_SUBSYSTEM][MAX_SUBSYSTEM];
double g_A[MAX_SUBSYSTEM * NEWTON_STRIDE];
double g_R[MAX_SUBSYSTEM];
double g_D[MAX_SUBSYSTEM];

// g_Saved holds values by position, not by id, so this walk must use the same filter and table
// order as the gathering in NewtonSolve.
void RestoreUnknowns(int n)
{
    int k = 0;
    for (int i = 0; i < SK->paramCount; ++i) {
        if (SK->params[i].mentions == 0)
            continue;
        if (k >= MAX_SUBSYSTEM)
            SketchFatalError("newton", 164);
        SketchSetParam(SK->params[i].id, g_Saved[k++]);
    }
    if (k != n)
        SketchFatalError("newton", 171);
}

}  // namespace

SolveCounters solveCounters;

// Gaussian elimination with row pivoting. A and b are overwritten, and rows lie NEWTON_STRIDE
// apart whatever n is. On a 0 return x may be partly written.
int SolveLinearSystem(double* x, double* A, double* b, int n)
{
    auto a = [A](int r, int c) -> double& { return A[r * NEWTON_STRIDE + c]; };
    for (int k = 0; k < n - 1; ++k) {
        int p = k;
        for (int r = k + 1; r < n; ++r)
            if (std::fabs(a(r, k)) > std::fabs(a(p, k)))
                p = r;
        if (std::fabs(a(p, k)) < 1e-12)
            return 0;
        if (p != k) {
            for (int c = k; c < n; ++c)
                std::swap(a(k, c), a(p, c));
            std::swap(b[k], b[p]);
        }
        for (int r = k + 1; r < n; ++r) {
            double f = a(r, k) / a(k, k);
            for (int c = k; c < n; ++c)
                a(r, c) -= f * a(k, c);
            b[r] -= f * b[k];
        }
    }
    // From the last row up, so each x[c] read here is already known.
    for (int i = n - 1; i >= 0; --i) {
        if (std::fabs(a(i, i)) < 1e-10)
            return 0;
        double s = b[i];
        for (int c = i + 1; c < n; ++c)
            s -= a(i, c) * x[c];
        x[i] = s / a(i, i);
    }
    return 1;
}

int NewtonSolve(int s)
{
    ++solveCounters.newtonCalls;
    int n = 0;
    for (int i = 0; i < equations.count; ++i) {
        if (equations.eq[i].subsystem != s)
            continue;
        if (n >= MAX_SUBSYSTEM)
            SketchFatalError("newton", 50);
        g_Eq[n++] = ExprFoldKnown(equations.eq[i].expression);
    }
    int u = 0;
    for (int i = 0; i < SK->paramCount; ++i) {
        if (SK->params[i].mentions == 0)
            continue;
        if (u >= MAX_SUBSYSTEM)
            SketchFatalError("newton", 62);
        g_Unknown[u] = SK->params[i].id;
        g_Saved[u++] = SK->params[i].value;
    }
    if (n != u) {
        DebugTrace("eqs=%d unknowns=%d", n, u);
        SketchFatalError("newton", 72);
    }
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            g_Jacobian[i][j] = ExprIndependentOf(g_Eq[i], g_Unknown[j])
                                   ? ExprConstant(0.0)
                                   : ExprFoldKnown(ExprDerivative(g_Eq[i], g_Unknown[j]));
    bool converged = false;
    for (int k = 0;; ++k) {
        ++solveCounters.newtonIterations;
        bool small = true;
        for (int i = 0; i < n; ++i) {
            g_R[i] = ExprEval(g_Eq[i]);
            // Written as a negation so that a NaN residual counts as not small.
            if (!(std::fabs(g_R[i]) < 0.001))
                small = false;
        }
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j)
                g_A[i * NEWTON_STRIDE + j] = ExprEval(g_Jacobian[i][j]);
        if (!SolveLinearSystem(g_D, g_A, g_R, n)) {
            DebugTrace("singular Jacobian");
            RestoreUnknowns(n);
            return 0;
        }
        // Steps are cut to 0.98: for x - 5 = 0 from x = 0 they give 4.9, 4.998, 4.99996.
        for (int j = 0; j < n; ++j)
            SketchSetParam(g_Unknown[j], SketchGetParam(g_Unknown[j]) - 0.98 * g_D[j]);
        // The residuals were measured before this step, so the accepted values are one step
        // further on.
        if (small) {
            converged = true;
            break;
        }
        if (k > 50)
            break;
    }
    if (converged)
        return 1;
    DebugTrace("no convergence");
    RestoreUnknowns(n);
    return 0;
}
