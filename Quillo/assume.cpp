/*
 * Decides which unknown parameters can be held at their present values and whether the unsolved
 * equations are independent. AssumeAndCheck first fixes the parameters that no unsolved equation
 * mentions, then fills the shared table W with partial derivatives and reduces it. A row reduced
 * to zero shows equations that repeat or contradict one another; a column without a pivot is a
 * freedom, which is fixed and counted. ZeroRowCount and ColumnNormSq answer for whatever
 * BuildJacobian last left in W.
 */
#include <cmath>
#include <cstring>

#include "Quillo/solve.h"
#include "Quillo/trace.h"

namespace {

struct RankWork {
    int rows, cols;
    int row[MAX_RANK_SIZE];                 // equation indexes
    hParam col[MAX_RANK_SIZE];              // parameter ids
    double a[MAX_RANK_SIZE][MAX_RANK_SIZE];
    Expr* e[MAX_RANK_SIZE][MAX_RANK_SIZE];
    bool pivot[MAX_RANK_SIZE];
    bool fixed[MAX_RANK_SIZE];
    bool tooLarge;
};
RankWork W;

int g_AlreadySolved = 0;

bool IsAngle(hParam p)
{
    return (p & 0x40000000u) != 0 && (p & 0x80000000u) == 0;
}

void SwapColumns(int x, int y)
{
    std::swap(W.col[x], W.col[y]);
    for (int r = 0; r < W.rows; ++r) {
        std::swap(W.a[r][x], W.a[r][y]);
        std::swap(W.e[r][x], W.e[r][y]);
    }
}

void OrderColumns()
{
    // Elimination takes its pivots from the left, so of a point's two coordinates the one in the
    // later column is the likelier to be left free and assumed.
    for (int i = 0; i < SK->pointIdCount; ++i) {
        hPoint p = SK->pointIds[i];
        int cx, cy;
        double nx = ColumnNormSq(PointX(p), &cx);
        double ny = ColumnNormSq(PointY(p), &cy);
        if (nx < 0 || ny < 0)
            continue;
        // The norms are squared, so a ratio of 1.4 is about 1.18 in length. With nx = 9 and ny = 4
        // the ratio is 2.25, and an x column standing after y moves ahead of it.
        if (nx / ny >= 1.4 || ny / nx >= 1.4) {
            if (ny < nx && cy < cx)
                SwapColumns(cx, cy);
        } else {
            // Near a tie, a coordinate marked as assumed before goes to the later column, so the
            // choice does not jump from solve to solve. Two zero norms give NaN, fail both
            // comparisons and land here too.
            const SketchParam* px = SketchFindParam(PointX(p));
            const SketchParam* py = SketchFindParam(PointY(p));
            if ((px->previousAssumed == ASSUMED_MARK && cx < cy) || (py->previousAssumed == ASSUMED_MARK && cy < cx))
                SwapColumns(cx, cy);
        }
    }
}

double Scaled(int r, int c)
{
    return IsAngle(W.col[c]) ? W.a[r][c] / 10000.0 : W.a[r][c];
}

void EliminateRows()
{
    std::memset(W.pivot, 0, sizeof W.pivot);
    std::memset(W.fixed, 0, sizeof W.fixed);
    for (int r = 0; r < W.rows; ++r) {
        double sum = 0;
        for (int c = 0; c < W.cols; ++c)
            sum += Scaled(r, c) * Scaled(r, c);
        // Entries below 1/200 of the row's scaled norm are dropped, so that a faint derivative is
        // not taken for a pivot: in a row of norm 100, an entry of 0.4 becomes 0.
        double norm = std::sqrt(sum);
        for (int c = 0; c < W.cols; ++c)
            if (std::fabs(Scaled(r, c)) < norm / 200)
                W.a[r][c] = 0;
    }
    int p = 0;
    for (int c = 0; c < W.cols && p < W.rows; ++c) {
        int best = p;
        for (int r = p + 1; r < W.rows; ++r)
            if (std::fabs(W.a[r][c]) > std::fabs(W.a[best][c]))
                best = r;
        if (!(std::fabs(W.a[best][c]) >= 1e-9))
            continue;
        // The values alone change rows. W.row and W.e keep their order, so afterwards row r of W.a
        // need not belong to equation W.row[r].
        for (int k = c; k < W.cols; ++k)
            std::swap(W.a[best][k], W.a[p][k]);
        double f = W.a[p][c];
        for (int k = 0; k < W.cols; ++k)
            W.a[p][k] /= f;
        for (int r = 0; r < W.rows; ++r) {
            if (r == p)
                continue;
            double g = W.a[r][c];
            if (g == 0)
                continue;
            for (int k = 0; k < W.cols; ++k)
                W.a[r][k] -= g * W.a[p][k];
            W.a[r][c] = 0;
        }
        W.pivot[c] = true;
        ++p;
    }
}

}  // namespace

void FixUnmentionedParams(int* dof)
{
    for (int i = 0; i < SK->paramCount; ++i)
        SK->params[i].mentions = 0;
    for (int i = 0; i < equations.count; ++i)
        if (equations.eq[i].subsystem < 0)
            ExprCountMentions(equations.eq[i].expression, +1);
    for (int i = 0; i < SK->paramCount; ++i) {
        SketchParam& p = SK->params[i];
        if (p.mentions == 0 && !p.known) {
            p.known = 1;
            p.assumed = ASSUMED_MARK;
            ++*dof;
        }
    }
}

void BuildJacobian(uint32_t excluded, bool exclude)
{
    W.rows = W.cols = 0;
    W.tooLarge = false;
    for (int i = 0; i < equations.count; ++i) {
        if (equations.eq[i].subsystem >= 0)
            continue;
        // The shift undoes the one in AddEquation and leaves the constraint's id, so one
        // constraint can be left out with all its equations.
        if (exclude && (equations.eq[i].id >> 4) == excluded)
            continue;
        if (W.rows >= MAX_RANK_SIZE) {
            W.tooLarge = true;
            W.rows = W.cols = 0;
            return;
        }
        W.row[W.rows++] = i;
    }
    // Walking backwards puts the latest parameters leftmost, where pivots are taken first; earlier
    // ones are more readily left free.
    for (int i = SK->paramCount - 1; i >= 0; --i) {
        if (SK->params[i].known)
            continue;
        if (W.cols >= MAX_RANK_SIZE) {
            W.tooLarge = true;
            W.rows = W.cols = 0;
            return;
        }
        W.col[W.cols++] = SK->params[i].id;
    }
    for (int r = 0; r < W.rows; ++r) {
        Expr* q = equations.eq[W.row[r]].expression;
        for (int c = 0; c < W.cols; ++c) {
            if (ExprIndependentOf(q, W.col[c])) {
                W.a[r][c] = 0.0;
                W.e[r][c] = ExprConstant(0.0);
            } else {
                W.e[r][c] = ExprDerivative(q, W.col[c]);
                W.a[r][c] = ExprEval(W.e[r][c]);
            }
        }
    }
    OrderColumns();
    EliminateRows();
}

bool BuildJacobianTooLarge()
{
    return W.tooLarge;
}

double ColumnNormSq(hParam p, int* column)
{
    for (int c = 0; c < W.cols; ++c)
        if (W.col[c] == p) {
            double s = 0;
            for (int r = 0; r < W.rows; ++r)
                s += W.a[r][c] * W.a[r][c];
            *column = c;
            return s;
        }
    return -1e40;
}

bool HasZeroRow()
{
    if (W.tooLarge)
        return true;
    return ZeroRowCount() > 0;
}

int ZeroRowCount()
{
    if (W.tooLarge || W.rows == 0)
        return 0;
    if (W.cols == 0)
        return W.rows;
    int zeros = 0;
    for (int r = 0; r < W.rows; ++r) {
        bool zero = true;
        for (int c = 0; c < W.cols && zero; ++c)
            if (!(std::fabs(W.a[r][c]) < 1e-9))
                zero = false;
        if (zero)
            ++zeros;
    }
    return zeros;
}

bool FindConflictingConstraints();

// Returns -1 when the table is too large, 0 for dependent equations or more equations than
// unknowns, and 1 once the freedoms are fixed. Parameters fixed by the first step stay known and
// counted in dof whatever the result.
int AssumeAndCheck(int* dof)
{
    FixUnmentionedParams(dof);
    BuildJacobian(0, false);
    if (W.tooLarge)
        return -1;
    if (HasZeroRow()) {
        DebugTrace("jacobian does not have full rank (%d eqs by %d params)", W.rows, W.cols);
        FindConflictingConstraints();
        if (solveMode == SOLVE_AUTO)
            SuspendAutoSolve();
        return 0;
    }
    if (W.rows > W.cols)
        return 0;
    // With full rank there is one pivot per row, so two equations in three unknowns leave one
    // column here: its parameter is fixed and dof grows by one.
    for (int c = 0; c < W.cols; ++c) {
        if (W.pivot[c])
            continue;
        SketchParam* p = SketchFindParam(W.col[c]);
        if (!p)
            continue;
        if (p->known) {
            SketchInternalError("assume", 248, &g_AlreadySolved);
            continue;
        }
        p->known = 1;
        p->assumed = ASSUMED_MARK;
        ++*dof;
        W.fixed[c] = true;
    }
    return 1;
}
