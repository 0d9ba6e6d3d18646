/*
 * Keeps the sketch's constraint records, turns them into equations for the solver and makes new
 * ones from the user's selection. A command goes through ApplyConstraintCommand to
 * CreateConstraintFromSelection and Branch, which fill a record; dimensions are measured from the
 * geometry first, and then AddConstraintAndSolve stores the record and solves.
 * BuildConstraintEquations writes into the global equation table, which measuring a value also
 * clears and reuses. Signs and directions set by the expression helpers must therefore agree with
 * those used when measuring.
 */
#include "Quillo/constraint.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "Quillo/layers.h"
#include "Quillo/selection.h"
#include "Quillo/solve.h"
#include "Quillo/trace.h"
#include "Quillo/undoredo.h"
#include "Quillo/util.h"
#include "Quillo/view.h"

// Shared by solving and measuring: OneEquationValue empties it, so equations built earlier do not
// survive a measurement.
SketchEquationTable equations;

namespace {

int g_Duplicate = 0, g_NotFound = 0;

Expr* X(hPoint p) { return ExprParam(PointX(p)); }
Expr* Y(hPoint p) { return ExprParam(PointY(p)); }
Expr* C(double v) { return ExprConstant(v); }

// For ids that must exist. The line argument is a number the caller passes to identify the place
// in the fatal error.
const SketchEntity& EntityOrDie(hEntity id, int line)
{
    const SketchEntity* e = SketchEntityById(id);
    if (!e)
        SketchFatalError("constraint", line);
    return *e;
}

}  // namespace

void InitConstraint(SketchConstraint* c)
{
    // Zeroed ids mean "no such side", which the equation builders test for, and the zero value is
    // what a point-on-line constraint relies on. Set fields after this call, not before.
    std::memset(c, 0, sizeof *c);
    c->labelX = ToModelLength(50);
}

bool SketchAddConstraint(SketchConstraint* c)
{
    SK->changedSinceSolve = 1;
    if (SK->constraintCount >= MAX_CONSTRAINTS) {
        ErrorBox("Trop de contraintes!");
        return false;
    }
    // The new id is one above the highest in use: with 1, 2 and 5 present it is 6. It is written
    // into the caller's record as well, while the table receives a copy, so later changes to the
    // caller's record do not reach the sketch.
    hConstraint highest = 0;
    for (int i = 0; i < SK->constraintCount; ++i)
        if (SK->constraints[i].id > highest)
            highest = SK->constraints[i].id;
    c->id = highest + 1;
    c->layer = GetActiveLayer();
    SK->constraints[SK->constraintCount++] = *c;
    return true;
}

// Neither solves nor touches the undo state; AddCoincidence is the form that does both. A point
// cannot be joined to itself, as both equations would be identically zero.
bool SketchAddCoincident(hPoint a, hPoint b)
{
    if (a == b) {
        SketchInternalError("constraint", 609, &g_Duplicate);
        return false;
    }
    SketchConstraint c;
    InitConstraint(&c);
    c.kind = CONSTRAINT_POINTS_COINCIDENT;
    c.pointA = a;
    c.pointB = b;
    return SketchAddConstraint(&c);
}

SketchConstraint* SketchFindConstraint(hConstraint id)
{
    for (int i = 0; i < SK->constraintCount; ++i)
        if (SK->constraints[i].id == id)
            return &SK->constraints[i];
    return nullptr;
}

SketchConstraint* SketchConstraintById(hConstraint id)
{
    SketchConstraint* c = SketchFindConstraint(id);
    if (!c)
        SketchFatalError("constraint", 640);
    return c;
}

// Removes the constraints owned by id first, then the record itself. start skips rows only in the
// search for id's own row; 0 searches the whole table and a negative value counts as 0. Pointers
// to records in the table are not valid across this call, because later rows move down.
void DeleteConstraint(hConstraint id, int start)
{
    SK->changedSinceSolve = 1;
    SelectionRemoveConstraint(id);
    for (int i = 0; i < SK->constraintCount;) {
        const SketchConstraint& o = SK->constraints[i];
        // The last test keeps a record that names itself as owner from recursing without end.
        if ((o.flags & CONSTRAINT_OWNED) && o.relatedId == id && o.id != id) {
            DeleteConstraint(o.id, 0);
            // The recursive call has shifted the table and may have removed several rows, so the
            // scan starts again.
            i = 0;
        } else {
            ++i;
        }
    }
    for (int i = start < 0 ? 0 : start; i < SK->constraintCount; ++i)
        if (SK->constraints[i].id == id) {
            std::memmove(&SK->constraints[i], &SK->constraints[i + 1],
                         sizeof(SketchConstraint) * static_cast<size_t>(SK->constraintCount - i - 1));
            --SK->constraintCount;
            return;
        }
    SketchInternalError("constraint", 700, &g_NotFound);
}

void DeleteConstraints(const hConstraint* ids, int count)
{
    for (int k = 0; k < count; ++k) {
        // An entry deleted already as owned by an earlier one is skipped.
        if (SketchFindConstraint(ids[k]))
            DeleteConstraint(ids[k], 0);
    }
}

void AddEquation(hConstraint source, int index, Expr* e)
{
    // A full table drops the equation and sets the flag, so the flag has to be checked before the
    // table's contents are taken as complete.
    if (equations.count >= MAX_EQUATIONS) {
        equations.overflow = true;
        return;
    }
    SketchEquation& q = equations.eq[equations.count++];
    // The low four bits number the equation within its source, so index must stay below 16.
    // Equation 1 of constraint 5 gets id 0x51, and BuildJacobian gets the 5 back by shifting
    // right.
    q.id = (source << 4) | static_cast<uint32_t>(index);
    q.expression = e;
}

// The derivative of the root divides by the distance, so this form is unsuitable where the points
// are meant to meet; a distance near zero is built as a coincidence instead.
Expr* PointDistanceExpr(hPoint p, hPoint q)
{
    return ExprSqrt(ExprPlus(ExprSquare(ExprMinus(X(q), X(p))), ExprSquare(ExprMinus(Y(q), Y(p)))));
}

// Gives a base point and a direction as expressions for one straight side, which is either a
// segment or a construction line. The direction is not of unit length for a segment, so users
// divide by its length where that matters.
void LineExprs(hEntity segment, hLine line, Expr** dx, Expr** dy, Expr** x0, Expr** y0)
{
    if (segment && line)
        SketchFatalError("constraint", 120);
    if (segment) {
        // The direction runs from end 1 back to end 0, which fixes the sign of
        // PointLineDistanceExpr.
        hPoint a = PointKey(segment, 0), b = PointKey(segment, 1);
        *dx = ExprMinus(X(a), X(b));
        *dy = ExprMinus(Y(a), Y(b));
        *x0 = X(a);
        *y0 = Y(a);
        return;
    }
    // A construction line is held as an angle and a signed distance from the origin. Its base is
    // the foot of the perpendicular from the origin: an angle of 0 and a distance of 5 give the
    // base (0, 5) and the direction (1, 0).
    Expr* theta = ExprParam(LineAngle(line));
    Expr* d = ExprParam(LineDistance(line));
    *dx = ExprCos(theta);
    *dy = ExprSin(theta);
    *x0 = ExprNegate(ExprTimes(d, ExprSin(theta)));
    *y0 = ExprTimes(d, ExprCos(theta));
}

Expr* PointLineDistanceExpr(hEntity segment, hLine line, Expr* px, Expr* py)
{
    Expr *dx, *dy, *x0, *y0;
    LineExprs(segment, line, &dx, &dy, &x0, &y0);
    // The cross product over the direction's length is a signed distance. For the segment (0, 0)
    // to (10, 0) and the point (5, 3), dx is -10 and the result is +3; below the segment it would
    // be -3. The sign keeps a dimensioned point on its side of the line.
    return ExprDiv(ExprMinus(ExprTimes(dx, ExprMinus(y0, py)), ExprTimes(dy, ExprMinus(x0, px))),
                   ExprSqrt(ExprPlus(ExprSquare(dx), ExprSquare(dy))));
}

// A side of an angle, parallel or perpendicular constraint is given by a segment, a construction
// line or an end point of a curve. A point given together with a segment or a line is fatal, since
// it would be unclear which direction is meant.
void DirectionExprs(hEntity entity, hPoint point, hLine line, Expr** dx, Expr** dy)
{
    if (entity || line) {
        if (point && entity && EntityOrDie(entity, 150).kind != ENTITY_SEGMENT) {
            // A point with a curve entity: the tangent at the point (below).
        } else {
            if (point)
                SketchFatalError("constraint", 155);
            Expr *x0, *y0;
            LineExprs(entity, line, dx, dy, &x0, &y0);
            return;
        }
    }
    if (!point)
        SketchFatalError("constraint", 162);
    // The curve is looked up from the point itself, so the entity argument may be left zero.
    const SketchEntity& e = EntityOrDie(EntityOf(point), 164);
    if (e.kind == ENTITY_ARC) {
        // The tangent is the radius turned by a quarter: with the centre at (0, 0) and the point
        // at (5, 0), the direction is (0, 5).
        hPoint centre = PointKey(e.id, 2);
        *dx = ExprMinus(Y(centre), Y(point));
        *dy = ExprNegate(ExprMinus(X(centre), X(point)));
        return;
    }
    if (e.kind == ENTITY_SPLINE) {
        int n = e.pointCount;
        // The low 16 bits of a point id are its index in the entity. Index 0 takes the first two
        // poles; any other index is treated as the last end. At both ends the direction points
        // into the curve.
        int k = static_cast<int>(point & 0xffffu);
        if (k == 0) {
            *dx = ExprMinus(X(PointKey(e.id, 1)), X(PointKey(e.id, 0)));
            *dy = ExprMinus(Y(PointKey(e.id, 1)), Y(PointKey(e.id, 0)));
        } else {
            *dx = ExprMinus(X(PointKey(e.id, n - 2)), X(PointKey(e.id, n - 1)));
            *dy = ExprMinus(Y(PointKey(e.id, n - 2)), Y(PointKey(e.id, n - 1)));
        }
        return;
    }
    SketchFatalError("constraint", 184);
}

// A circle has its radius as a parameter, keyed by the id of its point 0. An arc stores none, so
// the distance from its centre, point 2, to its start, point 0, is used. Other kinds are fatal.
Expr* RadiusExpr(hEntity entity)
{
    const SketchEntity& e = EntityOrDie(entity, 189);
    if (e.kind == ENTITY_CIRCLE)
        return ExprParam(PointKey(e.id, 0));
    if (e.kind == ENTITY_ARC)
        return PointDistanceExpr(PointKey(e.id, 2), PointKey(e.id, 0));
    SketchFatalError("constraint", 194);
}

namespace {

void Coincident(hConstraint id, hPoint a, hPoint b)
{
    AddEquation(id, 0, ExprMinus(X(a), X(b)));
    AddEquation(id, 1, ExprMinus(Y(a), Y(b)));
}

// The angle equation of two sides turned by w degrees.
Expr* AngleExpr(const SketchConstraint& c, double degrees)
{
    Expr *ax, *ay, *bx, *by;
    DirectionExprs(c.entityA, c.pointA, c.lineA, &ax, &ay);
    DirectionExprs(c.entityB, c.pointB, c.lineB, &bx, &by);
    // The value means the angle of side A less that of side B, the same order as in
    // MeasureConstraintValue.
    double w = degrees * M_PI / 180.0;
    Expr* cw = C(std::cos(w));
    Expr* sw = C(std::sin(w));
    // Turns side A back by w, so that it lies along side B when the constraint holds. With A at 90
    // degrees, B at 0 and w = 90, the turned A is at 0.
    Expr* apx = ExprPlus(ExprTimes(cw, ax), ExprTimes(sw, ay));
    Expr* apy = ExprPlus(ExprNegate(ExprTimes(sw, ax)), ExprTimes(cw, ay));
    // Cross product over both lengths: the sine of the remaining angle, independent of how long
    // the sides are. It is zero for opposite directions too, so the equation fixes the angle
    // modulo 180 degrees.
    return ExprDiv(ExprMinus(ExprTimes(apx, by), ExprTimes(apy, bx)),
                   ExprTimes(ExprSqrt(ExprPlus(ExprSquare(ax), ExprSquare(ay))),
                             ExprSqrt(ExprPlus(ExprSquare(bx), ExprSquare(by)))));
}

// The target angle of a construction line made horizontal or vertical: of the two
// directions of the kind, the one nearer to the line's present angle.
double NearerTarget(double theta, double first, double second)
{
    // The gap is taken the short way round the circle, so it is at most pi. For theta = 3.0 the
    // gaps to 0 and pi are 3.0 and about 0.14, so pi is chosen and the line hardly turns. A tie
    // takes the first.
    auto gap = [theta](double t) {
        double d = std::fmod(std::fabs(theta - t), 2 * M_PI);
        return d > M_PI ? 2 * M_PI - d : d;
    };
    return gap(first) <= gap(second) ? first : second;
}

}  // namespace

// Writes a constraint as expressions that are zero when it holds. The value and, for some kinds,
// the present geometry enter as constants, so the equations must be built again after either
// changes. Most kinds give one equation; coincidence, midpoint and symmetry give two, and a scale
// may give none.
void BuildConstraintEquations(const SketchConstraint& c)
{
    const hConstraint id = c.id;
    Expr* V = C(c.value);
    switch (c.kind) {
    case CONSTRAINT_PT_PT_DISTANCE:
        // Below one model unit the distance is built as a coincidence, whose two linear equations
        // keep a usable derivative when the points meet. The constraint then removes two freedoms
        // instead of one.
        if (std::fabs(c.value) < 1.0)
            Coincident(id, c.pointA, c.pointB);
        else
            AddEquation(id, 0, ExprMinus(PointDistanceExpr(c.pointB, c.pointA), V));
        break;
    case CONSTRAINT_POINTS_COINCIDENT:
        Coincident(id, c.pointA, c.pointB);
        break;
    // Both kinds share one equation: a point on the line is a distance whose value is zero.
    case CONSTRAINT_PT_LINE_DISTANCE:
    case CONSTRAINT_POINT_ON_LINE:
        AddEquation(id, 0, ExprMinus(PointLineDistanceExpr(c.entityB, c.lineB, X(c.pointA), Y(c.pointA)), V));
        break;
    // Holds one point of one side at the distance from the other side and says nothing about their
    // directions. Dimension adds a parallel constraint for that. The sign of the value tells on
    // which side the point lies.
    case CONSTRAINT_LINE_LINE_DISTANCE: {
        Expr* d;
        if (c.entityA) {
            hPoint p = PointKey(c.entityA, 0);
            d = PointLineDistanceExpr(c.entityB, c.lineB, X(p), Y(p));
        } else if (c.entityB) {
            hPoint p = PointKey(c.entityB, 0);
            d = PointLineDistanceExpr(0, c.lineA, X(p), Y(p));
        } else {
            // With two construction lines there is no end point to use, so line A's foot from the
            // origin stands in, written out as in LineExprs.
            Expr* theta = ExprParam(LineAngle(c.lineA));
            Expr* dist = ExprParam(LineDistance(c.lineA));
            d = PointLineDistanceExpr(0, c.lineB, ExprNegate(ExprTimes(dist, ExprSin(theta))),
                                      ExprTimes(dist, ExprCos(theta)));
        }
        AddEquation(id, 0, ExprMinus(d, V));
        break;
    }
    // The value of a radius constraint is the diameter, hence the factor 2: a circle of radius
    // 4000 has the value 8000, whichever way it is displayed.
    case CONSTRAINT_RADIUS:
        AddEquation(id, 0, ExprMinus(ExprTimes(C(2.0), RadiusExpr(c.entityA)), V));
        break;
    case CONSTRAINT_LINE_LINE_ANGLE:
    case CONSTRAINT_PARALLEL:
    case CONSTRAINT_PERPENDICULAR:
        AddEquation(id, 0, AngleExpr(c, c.value));
        break;
    case CONSTRAINT_AT_MIDPOINT: {
        hPoint a = PointKey(c.entityA, 0), b = PointKey(c.entityA, 1);
        AddEquation(id, 0, ExprMinus(ExprDiv(ExprPlus(X(a), X(b)), C(2.0)), X(c.pointA)));
        AddEquation(id, 1, ExprMinus(ExprDiv(ExprPlus(Y(a), Y(b)), C(2.0)), Y(c.pointA)));
        break;
    }
    case CONSTRAINT_EQUAL_LENGTH:
        AddEquation(id, 0, ExprMinus(PointDistanceExpr(PointKey(c.entityA, 1), PointKey(c.entityA, 0)),
                                     PointDistanceExpr(PointKey(c.entityB, 1), PointKey(c.entityB, 0))));
        break;
    case CONSTRAINT_EQUAL_RADIUS:
        AddEquation(id, 0, ExprMinus(RadiusExpr(c.entityA), RadiusExpr(c.entityB)));
        break;
    case CONSTRAINT_ON_CIRCLE: {
        const SketchEntity& e = EntityOrDie(c.entityA, 300);
        hPoint centre;
        Expr* r;
        if (e.kind == ENTITY_CIRCLE) {
            centre = PointKey(e.id, 0);
            r = ExprParam(PointKey(e.id, 0));
        } else if (e.kind == ENTITY_ARC) {
            // An arc's centre is its point 2, while a circle's is point 0.
            centre = PointKey(e.id, 2);
            r = PointDistanceExpr(PointKey(e.id, 0), centre);
        } else {
            SketchFatalError("constraint", 310);
        }
        AddEquation(id, 0, ExprMinus(PointDistanceExpr(c.pointA, centre), r));
        break;
    }
    case CONSTRAINT_SYMMETRIC: {
        // The two signed distances cancel when the points are equally far from the axis on
        // opposite sides.
        AddEquation(id, 0, ExprPlus(PointLineDistanceExpr(0, c.lineA, X(c.pointA), Y(c.pointA)),
                                    PointLineDistanceExpr(0, c.lineA, X(c.pointB), Y(c.pointB))));
        Expr* theta = ExprParam(LineAngle(c.lineA));
        // The joining line must also have no component along the axis; without this equation the
        // points could slide along it at equal distances. The axis has to be a construction line,
        // as lineA is used here directly.
        AddEquation(id, 1, ExprPlus(ExprTimes(ExprMinus(X(c.pointA), X(c.pointB)), ExprCos(theta)),
                                    ExprTimes(ExprMinus(Y(c.pointA), Y(c.pointB)), ExprSin(theta))));
        break;
    }
    case CONSTRAINT_HORIZONTAL:
    case CONSTRAINT_VERTICAL: {
        bool h = c.kind == CONSTRAINT_HORIZONTAL;
        if (c.lineA) {
            // The angle is read now and the nearer of two opposite directions becomes the target,
            // so a line drawn at 170 degrees goes to 180 instead of swinging round to 0.
            double theta = SketchGetParam(LineAngle(c.lineA));
            double t = h ? NearerTarget(theta, 0.0, M_PI) : NearerTarget(theta, M_PI / 2, 3 * M_PI / 2);
            AddEquation(id, 0, ExprMinus(ExprParam(LineAngle(c.lineA)), C(t)));
        } else if (h) {
            AddEquation(id, 0, ExprMinus(Y(c.pointA), Y(c.pointB)));
        } else {
            AddEquation(id, 0, ExprMinus(X(c.pointA), X(c.pointB)));
        }
        break;
    }
    case CONSTRAINT_FORCE_PARAM:
        // The present value becomes a constant, so the equation is satisfied at the moment it is
        // built and holds the parameter there.
        AddEquation(id, 0, ExprMinus(ExprParam(c.paramA), C(SketchGetParam(c.paramA))));
        break;
    case CONSTRAINT_FORCE_ANGLE: {
        double xa, ya, xb, yb;
        SketchGetPoint(c.pointA, &xa, &ya);
        SketchGetPoint(c.pointB, &xb, &yb);
        // Cross product of the joining vector with its present value. It stays zero while the two
        // points keep their direction, leaving the distance between them free.
        AddEquation(id, 0, ExprPlus(ExprTimes(ExprMinus(X(c.pointA), X(c.pointB)), C(-(ya - yb))),
                                    ExprTimes(ExprMinus(Y(c.pointA), Y(c.pointB)), C(xa - xb))));
        break;
    }
    case CONSTRAINT_SCALE_MM:
    case CONSTRAINT_SCALE_INCH: {
        const SketchEntity* e = SketchEntityById(c.entityA);
        if (!e)
            break;
        // The entity's text carries its height after this marker, which is 8 characters long,
        // hence at + 8. A text without it gives no equation, a case MeasureConstraintValue has to
        // expect.
        const char* at = std::strstr(e->text, "so dy = ");
        if (!at)
            break;
        double dy = std::atof(at + 8);
        // Converts the height from millimetres or inches to micrometres. With "so dy = 20",
        // millimetres and a value of 1, the distance between the entity's points 0 and 1 must be
        // 20000.
        double h = dy * (c.kind == CONSTRAINT_SCALE_MM ? 1000.0 : 25400.0);
        AddEquation(id, 0, ExprMinus(PointDistanceExpr(PointKey(e->id, 1), PointKey(e->id, 0)),
                                     ExprTimes(C(h), V)));
        break;
    }
    default:
        SketchFatalError("constraint", 380);
    }
}

// Keeps both ends of an arc equally far from its centre. RadiusExpr measures to the start alone,
// so without this equation the other end could leave the circle.
void BuildArcEquation(const SketchEntity& e)
{
    if (e.kind != ENTITY_ARC)
        return;
    hPoint centre = PointKey(e.id, 2);
    AddEquation(e.id | 0x800000u, 0,
                ExprMinus(PointDistanceExpr(centre, PointKey(e.id, 0)), PointDistanceExpr(centre, PointKey(e.id, 1))));
}

namespace {

SketchRedrawHook g_Redraw = nullptr;
int g_NoValue = 0;

}  // namespace

void SetSketchRedrawHook(SketchRedrawHook hook)
{
    g_Redraw = hook;
}

// Wakes a suspended automatic solve unless told to keep it suspended. In any mode other than
// SOLVE_AUTO the sketch is redrawn unsolved. The solve can suspend the mode again when it finds
// dependent equations, so do not assume that solveMode is unchanged afterwards.
void SolveAndRedraw(int keepSuspended)
{
    if (solveMode == SOLVE_SUSPENDED && !keepSuspended)
        solveMode = SOLVE_AUTO;
    if (solveMode == SOLVE_AUTO)
        SketchSolve();
    if (g_Redraw)
        g_Redraw();
}

// UndoRemember runs before the table changes. True means that the record was added; it says
// nothing about whether the solve succeeded, so a conflicting constraint stays in the table.
bool AddConstraintAndSolve(SketchConstraint* c)
{
    UndoRemember();
    if (!SketchAddConstraint(c))
        return false;
    SolveAndRedraw();
    return true;
}

bool SketchAddConstraintWithUndo(SketchConstraint* c)
{
    UndoRemember();
    return SketchAddConstraint(c);
}

bool AddCoincidence(hPoint a, hPoint b)
{
    if (a == b) {
        SketchInternalError("constraint", 609, &g_Duplicate);
        return false;
    }
    SketchConstraint c;
    InitConstraint(&c);
    c.kind = CONSTRAINT_POINTS_COINCIDENT;
    c.pointA = a;
    c.pointB = b;
    return AddConstraintAndSolve(&c);
}

// Reads the typed value in the form it is displayed in, converts it to the form the equations use
// and moves the geometry there in steps. Kinds without an editable value are reported and left
// unchanged.
void SetDimensionFromText(SketchConstraint* c, const char* text)
{
    const double old = c->value;
    double v;
    switch (c->kind) {
    case CONSTRAINT_PT_PT_DISTANCE:
        // The flag means that the text shows twice the stored distance, so the factor is 0.5: a
        // typed 60 is stored as 30.
        v = ParseLength(text, (c->flags & CONSTRAINT_DIAMETER) ? 0.5 : 1.0);
        break;
    case CONSTRAINT_PT_LINE_DISTANCE:
    case CONSTRAINT_LINE_LINE_DISTANCE:
        v = ParseLength(text, (c->flags & CONSTRAINT_DIAMETER) ? 0.5 : 1.0);
        // A typed dimension normally carries no sign, while the stored one tells the side of the
        // line. Changing -3000 to a typed 5000 gives -5000; without this the point would jump
        // across the line.
        if (old < 0)
            v = -v;
        break;
    case CONSTRAINT_RADIUS:
        // Here the stored value is the diameter, so the factors are the reverse of those for
        // distances: text shown as a radius is doubled.
        v = ParseLength(text, (c->flags & CONSTRAINT_DIAMETER) ? 1.0 : 2.0);
        break;
    case CONSTRAINT_LINE_LINE_ANGLE:
        v = ParseNumber(text);
        if (old < 0)
            v = -v;
        // Folds the angle into -180 to 180: 270 becomes -90.
        while (v > 180)
            v -= 360;
        while (v < -180)
            v += 360;
        break;
    case CONSTRAINT_SCALE_MM:
    case CONSTRAINT_SCALE_INCH:
        v = std::fabs(ParseNumber(text));
        break;
    default:
        SketchInternalError("constraint", 1160, &g_NoValue);
        return;
    }
    // One step per 5000 units of change, held between 5 and 15. Small steps start each solve close
    // to its solution. Angles differ by far less than 5000, so they take 5.
    int n = static_cast<int>(std::floor(std::fabs(v - old) / 5000.0));
    n = n < 5 ? 5 : n > 15 ? 15 : n;
    const hConstraint id = c->id;
    for (int i = n; i >= 0; --i) {
        // The record is found again each step: a solve may not move it, but the caller's
        // pointer is only trusted for the first read.
        SketchConstraint* r = SketchFindConstraint(id);
        if (!r)
            return;
        // i = n repeats the old value and i = 0 gives the new one, so there are n + 1 solves. From
        // 10000 to 60000, n is 10 and the values run 10000, 15000, 20000 and on to 60000.
        r->value = i == 0 ? v : i * (old - v) / n + v;
        SolveAndRedraw();
    }
}

namespace {

// The one equation of a record, evaluated; fatal when it gives other than one.
double OneEquationValue(const SketchConstraint& c, int line)
{
    // Discards whatever the shared table held. This serves for kinds that build exactly one
    // equation.
    equations.count = 0;
    BuildConstraintEquations(c);
    if (equations.count != 1)
        SketchFatalError("constraint", line);
    return ExprEval(equations.eq[0].expression);
}

bool Near(double a, double b)
{
    return std::fabs(a - b) < 0.001;
}

// The direction angle in [0, 2pi), less pi when above pi.
double HalfAngle(double dx, double dy)
{
    // Opposite directions fold onto one line angle: (-1, -1) is 225 degrees after the first
    // correction and 45 after the second. Exactly pi is left as it is.
    double a = std::atan2(dy, dx);
    if (dy < 0)
        a += 2 * M_PI;
    if (a > M_PI)
        a -= M_PI;
    return a;
}

}  // namespace

// Sets the value that the present geometry already satisfies, so that a new dimension starts
// without moving anything. For angles the label's offset also matters and must be set beforehand.
// Kinds without a measured value are left alone.
void MeasureConstraintValue(SketchConstraint* c)
{
    switch (c->kind) {
    case CONSTRAINT_PT_PT_DISTANCE: {
        double xa, ya, xb, yb;
        SketchGetPoint(c->pointA, &xa, &ya);
        SketchGetPoint(c->pointB, &xb, &yb);
        c->value = std::hypot(xa - xb, ya - yb);
        break;
    }
    case CONSTRAINT_PT_LINE_DISTANCE:
    case CONSTRAINT_LINE_LINE_DISTANCE:
    case CONSTRAINT_RADIUS:
        // The equation is the measured quantity less the value, so adding it to the value gives
        // the measurement, whatever the value was before. A value of 10 at a signed distance of -3
        // evaluates to -13, and the sum is -3.
        c->value += OneEquationValue(*c, 1040);
        break;
    case CONSTRAINT_SCALE_MM:
    case CONSTRAINT_SCALE_INCH: {
        // Works on a copy, because the record's value is replaced only once the result is known.
        SketchConstraint t = *c;
        t.value = 0;
        equations.count = 0;
        BuildConstraintEquations(t);
        // Without a height in the entity's text there is no equation to measure from, and the
        // scale falls back to 1.
        if (equations.count != 1) {
            c->value = 1.0;
            break;
        }
        double f0 = ExprEval(equations.eq[0].expression);
        t.value = 1;
        double f1 = OneEquationValue(t, 1058);
        // The equation is linear in the value, so its values at 0 and 1 determine its root. For a
        // length of 50000 and a height of 20000, f0 is 50000, f1 is 30000 and the scale is 2.5.
        c->value = f0 / (f0 - f1);
        break;
    }
    case CONSTRAINT_LINE_LINE_ANGLE: {
        // A point and a direction per side; two segments sharing a corner are measured
        // from that corner outwards.
        auto side = [](hEntity e, hLine l, double* x0, double* y0, double* dx, double* dy) {
            if (e) {
                double x1, y1;
                SketchGetPoint(PointKey(e, 0), x0, y0);
                SketchGetPoint(PointKey(e, 1), &x1, &y1);
                *dx = x1 - *x0;
                *dy = y1 - *y0;
            } else {
                double t = SketchGetParam(LineAngle(l)), d = SketchGetParam(LineDistance(l));
                *x0 = -d * std::sin(t);
                *y0 = d * std::cos(t);
                *dx = std::cos(t);
                *dy = std::sin(t);
            }
        };
        double ax, ay, adx, ady, bx, by, bdx, bdy;
        side(c->entityA, c->lineA, &ax, &ay, &adx, &ady);
        side(c->entityB, c->lineB, &bx, &by, &bdx, &bdy);
        if (c->entityA && c->entityB) {
            // Turns the segments so that both lead away from a shared corner, whichever way they
            // were drawn. With A along 0 degrees from the corner and B running into it from 60
            // degrees, the unturned directions would measure 120; reversing B gives 60. The corner
            // is found by position, so no coincidence constraint is needed.
            const double aex = ax + adx, aey = ay + ady, bex = bx + bdx, bey = by + bdy;
            if (Near(ax, bx) && Near(ay, by)) {
            } else if (Near(ax, bex) && Near(ay, bey)) {
                bdx = -bdx;
                bdy = -bdy;
            } else if (Near(aex, bx) && Near(aey, by)) {
                adx = -adx;
                ady = -ady;
            } else if (Near(aex, bex) && Near(aey, bey)) {
                adx = -adx;
                ady = -ady;
                bdx = -bdx;
                bdy = -bdy;
            }
        }
        // Side A less side B, as in AngleExpr, brought into the range above -pi up to pi.
        double a = std::atan2(ady, adx) - std::atan2(bdy, bdx);
        while (a > M_PI)
            a -= 2 * M_PI;
        while (a <= -M_PI)
            a += 2 * M_PI;
        c->value = a * 180 / M_PI;
        double alphaA = HalfAngle(adx, ady), alphaB = HalfAngle(bdx, bdy);
        if (std::fabs(alphaB) < 0.0005)
            alphaB = M_PI;
        // Two crossing lines make two different angles, and the sector holding the label decides
        // which one is shown. lo and hi bound one sector; the other is the rest of the half turn.
        const double lo = std::min(alphaA, alphaB), hi = std::max(alphaA, alphaB);
        const double alphaL = HalfAngle(c->labelX, c->labelY);
        const bool outside = alphaL <= lo || alphaL >= hi;
        const bool spans = std::fabs((hi - lo) - std::fabs(a)) < 0.0005;
        // Both true means that the angle is the sector from lo to hi but the label is outside it;
        // both false means the opposite mismatch. With A at 30 degrees and B at 0, counted as 180,
        // the sector is 150 wide and the angle 30. A label at 100 lies in that sector, so 30
        // becomes 210 and then -150. A label at 10 keeps 30.
        if (spans == outside) {
            // Half a turn changes the number shown, not the geometry, because the angle equation
            // repeats every 180 degrees.
            c->value += 180;
            while (c->value > 180)
                c->value -= 360;
        }
        break;
    }
    default:
        break;
    }
}

// ---- Constraints made from the selection ----

const char* const kNeedActiveLayerItem = "La selection pour les contraintes doit inclure au moins uen entit\xe9.";
// The \x escapes are Windows-1252 letters. Where an "e" follows \xe9 the literal is split in two,
// because a hexadecimal escape would otherwise take that letter as a further digit.
const char* const kBadDimensionSelection =
    "Selection invalide pour contrainte de distance / diametre.Une contrainte de distance / diametre peut \xeatre "
    "appliqu\xe9" "e sur:\r\n\r\n       - Deux Segments/Lignes de construction (distance perpendiculaire)\r\n       - Un "
    "point et un Segment/line de construction (distance perpendiculaire)\r\n       - deux points\r\n       - Un cercle "
    "ou un arc de cercle\r\n";
const char* const kBadAngleSelection =
    "Selection Invalide pour une contrainte angulaire. Une contrainte angulaire peut etre appliqu\xe9" "e \xe0 2 "
    "entit\xe9s parmis :\r\n\r\n       - Lignes de constructions\r\n       - segments\r\n";
const char* const kBadCoincidentSelection =
    "Selection invalide pour la contrainte de coincidence. A coincidence constraint may be applied to:\r\n\r\n       - 2 "
    "points (les points deviennent coincidents)\r\n       - un point et une courbe (le point est sur la courbe)\r\n       "
    "- un point et une ligne de reference (le point est sur la ligne)\r\n";
const char* const kBadEqualSelection =
    "Selection invalide pour la contrainte d'egalit\xe9. La contrainte d'egalit\xe9  peut etre appliqu\xe9" "e \xe0 "
    ":\r\n\r\n       - 2 segments\r\n       - 2 cercles, ou arcs de cercles\r\n";
const char* const kBadMidpointSelection =
    "Selection invalide pour la contrainte point milieu. La contrainte point milieu  peut etre appliqu\xe9" "e \xe0 "
    ":\r\n\r\n       - 1 point et un segment\r\n";
const char* const kBadSymmetricSelection =
    "Selection invalide pour la contrainte de symmetrie. La contrainte de symmetrie  peut etre appliqu\xe9" "e \xe0 "
    ":\r\n\r\n       - 2 points et un ligne de construction\r\n       - un segment et une ligne de construction\r\n";
const char* const kBadParallelSelection =
    "Selection invalide pour la contrainte de parallelisme. La contrainte de parallelisme (ou de tangence) peut etre "
    "appliqu\xe9" "e \xe0 2 entit\xe9s parmis: \r\n\r\n       - lignes de construction\r\n       - segments\r\n       - "
    "Extr\xe9mit\xe9s d'arcs ou de spline (pour la tengence)\r\n";
const char* const kBadPerpendicularSelection =
    "Selection invalide pour la contrainte de perpendicularit\xe9. Une contrainte de perpendicularit\xe9 peut etre "
    "appliqu\xe9" "e \xe0 2 entit\xe9s parmis: \r\n\r\n       - lignes de construction\r\n       - segments\r\n";
const char* const kBadHorizontalVerticalSelection =
    "Selection invalide pour la contrainte de verticalit\xe9 ou d'horizontalit\xe9. Ces contraintes  peuvent etre "
    "appliqu\xe9" "es \xe0 :\r\n\r\n       - 2 points\r\n       - Une ligne ou un segment\r\n";
const char* const kBadRadiusDiameterSelection =
    "Vous devez selectionner une dimension pour l'alternance rayon/Diametre  La diemension peut etre :\r\n\r\n       - "
    "une distance entre une ligne et une ligne de construction\r\n       - une cote de rayon ou de diametre d'arc de "
    "cercle\r\n";
const char* const kNeedAngleConstraint = "Vous devez selectionner une contrainte angulaire.";

namespace {

int g_NoTwoSides = 0;
constexpr double kPi = 3.14159265358979323846;

void Midpoint(double ax, double ay, double bx, double by, double* x, double* y)
{
    *x = (ax + bx) / 2;
    *y = (ay + by) / 2;
}

// A null entity counts as no curve, so a failed lookup can be passed in directly.
bool IsCurve(const SketchEntity* e)
{
    return e && (e->kind == ENTITY_ARC || e->kind == ENTITY_SPLINE);
}

// The two ends of an arc (start, end) or of a spline (first and last poles).
void CurveEnds(const SketchEntity& e, hPoint ends[2])
{
    ends[0] = PointKey(e.id, 0);
    ends[1] = PointKey(e.id, e.kind == ENTITY_SPLINE ? e.pointCount - 1 : 1);
}

bool SamePlace(hPoint a, hPoint b)
{
    // An entity without such a point (a point entity has no end 1, a circle no ends) shares none.
    if (!SketchFindParam(PointX(a)) || !SketchFindParam(PointX(b)))
        return false;
    double ax, ay, bx, by;
    // Compared by position, so ends that merely lie in the same place count as shared without a
    // coincidence constraint between them.
    SketchGetPoint(a, &ax, &ay);
    SketchGetPoint(b, &bx, &by);
    return std::hypot(ax - bx, ay - by) < 0.0005;
}

// The new dimension's value from the geometry, rounded (lengths truncated to 10 um, angles
// to two decimals), then added and solved.
void AddDimension(SketchConstraint& c, double anchorX, double anchorY, double mx, double my)
{
    // The label offset has to be stored before the measurement, which uses it to choose between an
    // angle and its supplement. Rounding comes after the measurement and before the add, so the
    // solve then moves the geometry slightly to fit the rounded value.
    c.labelX = mx - anchorX;
    c.labelY = my - anchorY;
    MeasureConstraintValue(&c);
    RoundDimensionValue(c.value, c.kind == CONSTRAINT_LINE_LINE_ANGLE);
    AddConstraintAndSolve(&c);
}

// An owner of -1 makes an independent constraint. Otherwise the record is hidden and tied to its
// owner, and DeleteConstraint removes it along with that one.
void NewRecord(SketchConstraint& c, int64_t owner)
{
    InitConstraint(&c);
    if (owner != -1) {
        c.relatedId = static_cast<hConstraint>(owner);
        c.flags |= CONSTRAINT_HIDDEN | CONSTRAINT_TOGETHER | CONSTRAINT_OWNED;
    }
}

// Selected constraints do not count, nor does the reference entity, so a constraint needs at least
// one point, entity or line of the active layer.
bool HasActiveLayerItem()
{
    const hLayer active = GetActiveLayer();
    for (const SelectionItem& s : selection) {
        switch (s.kind) {
        case PICK_POINT:
            if (GetLayerOfPoint(s.pointId) == active)
                return true;
            break;
        case PICK_ENTITY:
            if (s.entityId != REFERENCE_ENTITY && GetLayerOfEntity(s.entityId) == active)
                return true;
            break;
        case PICK_LINE:
            if (GetLayerOfEntity(EntityOf(s.lineId)) == active)
                return true;
            break;
        default:
            break;
        }
    }
    return false;
}

void AngleDimension(const SelectionSummary& sum, int64_t owner, double mx, double my)
{
    // Exactly two items, both straight. Each may be a segment or a construction line, which is why
    // the three combinations below are told apart by the list sizes.
    if (sum.straightCount != 2 || sum.itemCount != 2) {
        ErrorBox("%s", kBadAngleSelection);
        return;
    }
    SketchConstraint c;
    NewRecord(c, owner);
    c.kind = CONSTRAINT_LINE_LINE_ANGLE;
    if (sum.lines.size() == 2) {
        c.lineA = sum.lines[0];
        c.lineB = sum.lines[1];
    } else if (sum.entities.size() == 2) {
        c.entityA = sum.entities[0];
        c.entityB = sum.entities[1];
    } else {
        c.entityA = sum.entities[0];
        c.lineB = sum.lines[0];
    }
    double ax, ay, cx, cy;
    // Reads the sides from the record, so they must be filled in before this call. The label
    // offset is relative to the lines' intersection, not to the nearest segment end.
    AngleLabelAnchor(c, &ax, &ay, &cx, &cy);
    AddDimension(c, ax, ay, mx, my);
}

// Chooses the kind of dimension from what is selected: a distance, an angle or a diameter. S
// counts segments and construction lines together, so a test on S alone accepts either, and L then
// tells which list holds the item.
void Dimension(const SelectionSummary& sum, int64_t owner, double mx, double my)
{
    const size_t P = sum.points.size(), E = sum.entities.size(), L = sum.lines.size();
    const int S = sum.straightCount, O = sum.otherEntityCount, C = sum.roundCount;
    SketchConstraint c;
    NewRecord(c, owner);
    double ax, ay, bx, by;
    if (P == 2 && L == 0 && E == 0) {
        c.kind = CONSTRAINT_PT_PT_DISTANCE;
        c.pointA = sum.points[0];
        c.pointB = sum.points[1];
        SketchGetPoint(c.pointA, &ax, &ay);
        SketchGetPoint(c.pointB, &bx, &by);
        Midpoint(ax, ay, bx, by, &ax, &ay);
        AddDimension(c, ax, ay, mx, my);
    } else if (E == 1 && S == 1 && P == 0 && L == 0) {
        c.kind = CONSTRAINT_PT_PT_DISTANCE;
        c.pointA = PointKey(sum.entities[0], 0);
        c.pointB = PointKey(sum.entities[0], 1);
        SketchGetPoint(c.pointA, &ax, &ay);
        SketchGetPoint(c.pointB, &bx, &by);
        Midpoint(ax, ay, bx, by, &ax, &ay);
        AddDimension(c, ax, ay, mx, my);
    } else if (P == 1 && S == 1 && O == 0) {
        c.kind = CONSTRAINT_PT_LINE_DISTANCE;
        c.pointA = sum.points[0];
        if (L == 1)
            c.lineB = sum.lines[0];
        else
            c.entityB = sum.entities[0];
        double px, py, dx, dy, fx, fy;
        SketchGetPoint(c.pointA, &ax, &ay);
        LineFromEntity(c.lineB, c.entityB, &px, &py, &dx, &dy);
        ProjectPointOnLine(&fx, &fy, ax, ay, px, py, dx, dy);
        // The anchor lies halfway between the point and its foot on the line, in the middle of the
        // measured gap.
        Midpoint(ax, ay, fx, fy, &ax, &ay);
        AddDimension(c, ax, ay, mx, my);
    } else if (P == 0 && S == 2 && O == 0) {
        if (L == 2) {
            c.lineA = sum.lines[0];
            c.lineB = sum.lines[1];
        } else if (L == 1) {
            c.lineA = sum.lines[0];
            c.entityB = sum.entities[0];
        } else {
            c.entityA = sum.entities[0];
            c.entityB = sum.entities[1];
        }
        double p1x, p1y, d1x, d1y, p2x, p2y, d2x, d2y;
        LineFromEntity(c.lineA, c.entityA, &p1x, &p1y, &d1x, &d1y);
        LineFromEntity(c.lineB, c.entityB, &p2x, &p2y, &d2x, &d2y);
        // Drawing direction must not matter, so the second direction is reversed when the two
        // oppose each other. The angle then lies between 0 and 90 degrees: lines at 0 and 175
        // degrees count as 5 apart.
        if (d1x * d2x + d1y * d2y < 0) {
            d2x = -d2x;
            d2y = -d2y;
        }
        const double angle = std::atan2(std::fabs(d1x * d2y - d1y * d2x), d1x * d2x + d1y * d2y) * 180.0 / kPi;
        // Up to 7 degrees the lines are taken as meant to be parallel and get a distance; beyond
        // that the same selection becomes an angle dimension.
        if (angle > 7.0) {
            AngleDimension(sum, owner, mx, my);
            return;
        }
        c.kind = CONSTRAINT_LINE_LINE_DISTANCE;
        // A point of one side and its foot on the other.
        double x0, y0, fx, fy;
        if (c.entityA) {
            SketchGetPoint(PointKey(c.entityA, 0), &x0, &y0);
            ProjectPointOnLine(&fx, &fy, x0, y0, p2x, p2y, d2x, d2y);
        } else if (c.entityB) {
            SketchGetPoint(PointKey(c.entityB, 0), &x0, &y0);
            ProjectPointOnLine(&fx, &fy, x0, y0, p1x, p1y, d1x, d1y);
        } else {
            x0 = p1x;
            y0 = p1y;
            ProjectPointOnLine(&fx, &fy, x0, y0, p2x, p2y, d2x, d2y);
        }
        Midpoint(x0, y0, fx, fy, &ax, &ay);
        // AddDimension returns nothing, so a grown table is the sign that the record went in.
        const int before = SK->constraintCount;
        AddDimension(c, ax, ay, mx, my);
        // The distance alone does not hold the directions, so a parallel constraint is made from
        // the same selection, which must still be in place. It belongs to the distance just added,
        // found as the last row because new records are appended, and is deleted with it.
        if (SK->constraintCount > before)
            CreateConstraintFromSelection(CC_PARALLEL, SK->constraints[SK->constraintCount - 1].id);
    } else if (P == 0 && E == 1 && C == 1 && L == 0) {
        c.kind = CONSTRAINT_RADIUS;
        c.entityA = sum.entities[0];
        const SketchEntity* e = SketchEntityById(c.entityA);
        // The label is placed relative to the centre, which is point 2 of an arc and point 0 of a
        // circle.
        SketchGetPoint(PointKey(c.entityA, e && e->kind == ENTITY_ARC ? 2 : 0), &ax, &ay);
        AddDimension(c, ax, ay, mx, my);
    } else {
        ErrorBox("%s", kBadDimensionSelection);
    }
}

// Makes two sides parallel or perpendicular, or makes a curve tangent to another entity at a
// shared end. The points and entities are copied because the tangent case rewrites them, while the
// summary stays as selected.
void ParallelOrPerpendicular(int code, SelectionSummary& sum, int64_t owner)
{
    std::vector<hPoint> points = sum.points;
    std::vector<hEntity> entities = sum.entities;
    int D = sum.directedCount;
    const int T = sum.itemCount, S = sum.straightCount;
    // An arc or spline and another entity sharing an end: tangency, as a parallel of the ends.
    if (code == CC_PARALLEL && entities.size() == 2 && T == 2) {
        const SketchEntity* first = SketchEntityById(entities[0]);
        const SketchEntity* second = SketchEntityById(entities[1]);
        int curve = IsCurve(first) ? 0 : IsCurve(second) ? 1 : -1;
        if (curve >= 0 && first && second) {
            const SketchEntity& cu = curve == 0 ? *first : *second;
            const SketchEntity& ot = curve == 0 ? *second : *first;
            hPoint ce[2], oe[2];
            CurveEnds(cu, ce);
            if (IsCurve(&ot))
                CurveEnds(ot, oe);
            else {
                oe[0] = PointKey(ot.id, 0);
                oe[1] = PointKey(ot.id, 1);
            }
            bool done = false;
            // The first pair of ends in the same place wins. The loops must stop there, since the
            // index of the curve no longer fits once it has been erased.
            for (int i = 0; i < 2 && !done; ++i)
                for (int j = 0; j < 2 && !done; ++j)
                    if (SamePlace(ce[i], oe[j])) {
                        done = true;
                        // The curve is replaced by its end point, for which DirectionExprs gives
                        // the tangent. If the other entity is a curve too, both become points and
                        // no entity remains. D is then set to 2, so that the test below accepts
                        // the pair.
                        points.push_back(ce[i]);
                        entities.erase(entities.begin() + curve);
                        D = 2;
                        if (IsCurve(&ot)) {
                            points.push_back(oe[j]);
                            entities.clear();
                        }
                    }
        }
    }
    // A parallel constraint also takes directed items such as curve ends; a perpendicular one
    // needs two straight items.
    const bool accepted = T == 2 && (code == CC_PARALLEL ? (D == 2 || S == 2) : S == 2);
    if (!accepted) {
        ErrorBox("%s", code == CC_PARALLEL ? kBadParallelSelection : kBadPerpendicularSelection);
        return;
    }
    SketchConstraint c;
    NewRecord(c, owner);
    const std::vector<hLine>& lines = sum.lines;
    // Fills sides A and B in the order lines, points, entities; once a kind has taken side A, the
    // next kind goes to B. A line and a segment become lineA and entityB, and two segments fill
    // both entity fields. Each side must end up with one item, as DirectionExprs rejects a point
    // combined with a line or a segment.
    bool taken = false;
    if (!lines.empty()) {
        c.lineA = lines.back();
        if (lines.size() > 1)
            c.lineB = lines.front();
        taken = true;
    }
    if (!points.empty()) {
        if (!taken) {
            c.pointA = points.back();
            if (points.size() > 1)
                c.pointB = points.front();
        } else {
            c.pointB = points.front();
        }
        taken = true;
    }
    if (!entities.empty()) {
        if (taken) {
            c.entityB = entities.front();
        } else {
            c.entityA = entities.back();
            if (entities.size() > 1)
                c.entityB = entities.front();
        }
    }
    const bool sideA = c.lineA || c.pointA || c.entityA;
    const bool sideB = c.lineB || c.pointB || c.entityB;
    // A side left empty would be fatal when the equation is built, so the record is not added.
    if (!sideA || !sideB) {
        SketchInternalError("constraint", 1291, &g_NoTwoSides);
        return;
    }
    c.kind = code == CC_PARALLEL ? CONSTRAINT_PARALLEL : CONSTRAINT_PERPENDICULAR;
    // The value is the angle that AngleExpr turns side A by, in degrees.
    c.value = code == CC_PARALLEL ? 0.0 : 90.0;
    AddConstraintAndSolve(&c);
}

// Turns a command code and the current selection into one record. Cases that end in break share
// the add and solve at the bottom; those that return have added their own constraint, changed
// existing ones or refused the selection.
void Branch(int code, int64_t owner, double mx, double my)
{
    SelectionSummary sum;
    const size_t P = sum.points.size(), E = sum.entities.size(), L = sum.lines.size();
    const int T = sum.itemCount, S = sum.straightCount, O = sum.otherEntityCount, C = sum.roundCount;
    SketchConstraint c;
    NewRecord(c, owner);
    switch (code) {
    case CC_DIMENSION:
        Dimension(sum, owner, mx, my);
        return;
    case CC_ANGLE:
        AngleDimension(sum, owner, mx, my);
        return;
    case CC_COINCIDENT:
        if (P == 2 && L == 0 && E == 0) {
            c.kind = CONSTRAINT_POINTS_COINCIDENT;
            c.pointA = sum.points[0];
            c.pointB = sum.points[1];
        } else if (P == 1 && S == 1 && O == 0) {
            // The value stays at the zero set by InitConstraint, which puts the point on the line
            // in the equation shared with distances.
            c.kind = CONSTRAINT_POINT_ON_LINE;
            c.pointA = sum.points[0];
            if (L == 1)
                c.lineB = sum.lines[0];
            else
                c.entityB = sum.entities[0];
        } else if (P == 1 && C == 1 && E == 1 && L == 0) {
            c.kind = CONSTRAINT_ON_CIRCLE;
            c.pointA = sum.points[0];
            c.entityA = sum.entities[0];
        } else {
            ErrorBox("%s", kBadCoincidentSelection);
            return;
        }
        break;
    case CC_EQUAL:
        // Two segments compare lengths; two circles or arcs, in any mix, compare radii. Both kinds
        // then use the two entity fields.
        if (P == 0 && L == 0 && S == 2 && E == 2) {
            c.kind = CONSTRAINT_EQUAL_LENGTH;
        } else if (C == 2 && T == 2) {
            c.kind = CONSTRAINT_EQUAL_RADIUS;
        } else {
            ErrorBox("%s", kBadEqualSelection);
            return;
        }
        c.entityA = sum.entities[0];
        c.entityB = sum.entities[1];
        break;
    case CC_MIDPOINT:
        if (!(P == 1 && L == 0 && S == 1 && E == 1)) {
            ErrorBox("%s", kBadMidpointSelection);
            return;
        }
        c.kind = CONSTRAINT_AT_MIDPOINT;
        c.pointA = sum.points[0];
        c.entityA = sum.entities[0];
        break;
    case CC_SYMMETRIC:
        c.kind = CONSTRAINT_SYMMETRIC;
        if (P == 2 && L == 1 && E == 0) {
            c.pointA = sum.points[0];
            c.pointB = sum.points[1];
        } else if (S == 2 && E == 1 && P == 0 && L == 1 && T == 2) {
            c.pointA = PointKey(sum.entities[0], 0);
            c.pointB = PointKey(sum.entities[0], 1);
        } else {
            ErrorBox("%s", kBadSymmetricSelection);
            return;
        }
        c.lineA = sum.lines[0];
        break;
    case CC_PARALLEL:
    case CC_PERPENDICULAR:
        ParallelOrPerpendicular(code, sum, owner);
        return;
    case CC_HORIZONTAL:
    case CC_VERTICAL: {
        c.kind = code == CC_HORIZONTAL ? CONSTRAINT_HORIZONTAL : CONSTRAINT_VERTICAL;
        bool ok = false;
        if (P == 2 && T == 2) {
            c.pointA = sum.points[0];
            c.pointB = sum.points[1];
            ok = true;
        } else if (E == 1) {
            // The two ends of a segment (an arc's or a spline's points 0 and 1); an entity
            // without a point 1 (a point, a circle) is refused.
            const SketchEntity* e = SketchEntityById(sum.entities[0]);
            if (e && e->pointCount >= 2 && e->kind != ENTITY_CIRCLE) {
                c.pointA = PointKey(e->id, 0);
                c.pointB = PointKey(e->id, 1);
                ok = true;
            }
        } else if (S == 1 && T == 1) {
            // A construction line has no end points, so it is recorded as a line and its angle is
            // constrained instead.
            c.lineA = sum.lines[0];
            ok = true;
        }
        if (!ok) {
            ErrorBox("%s", kBadHorizontalVerticalSelection);
            return;
        }
        break;
    }
    case CC_RADIUS_DIAMETER: {
        bool toggled = false;
        for (const SelectionItem& s : selection) {
            if (s.kind != PICK_CONSTRAINT)
                continue;
            SketchConstraint* k = SketchFindConstraint(s.constraintId);
            if (!k)
                continue;
            // A distance can be shown as a diameter when a construction line takes part, the line
            // serving as the axis.
            const bool lineDistance = (k->kind == CONSTRAINT_PT_LINE_DISTANCE || k->kind == CONSTRAINT_LINE_LINE_DISTANCE) &&
                                      (k->lineA || k->lineB);
            if (k->kind == CONSTRAINT_RADIUS || lineDistance) {
                // The flag changes how the value is shown and typed, while the equations do not
                // read it, so no solve is needed. All suitable constraints in the selection are
                // toggled.
                k->flags ^= CONSTRAINT_DIAMETER;
                toggled = true;
            }
        }
        if (!toggled)
            ErrorBox("%s", kBadRadiusDiameterSelection);
        else
            UndoRemember();
        return;
    }
    default:
        return;
    }
    AddConstraintAndSolve(&c);
}

}  // namespace

// Returns the bases and directions of both sides, the point where they cross, and the corner: the
// segment end nearest to that crossing. For the segments (0, 0) to (10, 0) and (12, 1) to (12, 9),
// the crossing is (12, 0) and the corner (12, 1). Two construction lines have no ends, so the
// corner is the crossing itself.
void LinePairCorner(const SketchConstraint& c, double baseX[2], double baseY[2], double dirX[2], double dirY[2],
                    double* interX, double* interY, double* cornerX, double* cornerY)
{
    LineFromEntity(c.lineA, c.entityA, &baseX[0], &baseY[0], &dirX[0], &dirY[0]);
    LineFromEntity(c.lineB, c.entityB, &baseX[1], &baseY[1], &dirX[1], &dirY[1]);
    double ix, iy;
    if (LineIntersect(baseX[0], baseY[0], dirX[0], dirY[0], baseX[1], baseY[1], dirX[1], dirY[1], &ix, &iy)) {
        *interX = *cornerX = ix;
        *interY = *cornerY = iy;
        double best = 1e40;
        for (hEntity e : {c.entityA, c.entityB}) {
            if (!e)
                continue;
            for (int k = 0; k < 2; ++k) {
                double x, y;
                SketchGetPoint(PointKey(e, k), &x, &y);
                const double d = std::hypot(x - ix, y - iy);
                if (d < best) {
                    best = d;
                    *cornerX = x;
                    *cornerY = y;
                }
            }
        }
        return;
    }
    // Without an intersection the base of one side serves for both points: side A if it is a
    // segment, otherwise side B.
    const int side = c.entityA ? 0 : 1;
    *interX = *cornerX = baseX[side];
    *interY = *cornerY = baseY[side];
}

void AngleLabelAnchor(const SketchConstraint& c, double* anchorX, double* anchorY, double* cornerX, double* cornerY)
{
    double bx[2], by[2], dx[2], dy[2];
    LinePairCorner(c, bx, by, dx, dy, anchorX, anchorY, cornerX, cornerY);
}

void CreateConstraintFromSelection(int code, int64_t owner)
{
    if (!SK)
        return;
    // The radius and diameter switch acts on selected constraints, which HasActiveLayerItem does
    // not count, so it is exempt from the test.
    if (code != CC_RADIUS_DIAMETER && !HasActiveLayerItem()) {
        ErrorBox("%s", kNeedActiveLayerItem);
        return;
    }
    // The position of the mouse press, in model coordinates, becomes the place of a new
    // dimension's label.
    const double mx = ToModelX(pressX), my = ToModelY(pressY);
    UndoRememberOnce();
    Branch(code, owner, mx, my);
    UndoCommit();
}

// Runs one constraint command from start to end. The supplementary angle changes an existing
// constraint and is handled here; the other codes go to CreateConstraintFromSelection.
void ApplyConstraintCommand(int code)
{
    if (!SK)
        return;
    if (code != CC_SUPPLEMENTARY_ANGLE) {
        CreateConstraintFromSelection(code, -1);
        // The selection is cleared after a refusal too. It has to outlast the call above, because
        // Dimension reads it a second time for its parallel constraint, and the redraw comes last
        // so that it shows the cleared selection.
        ClearSelection();
        if (g_Redraw)
            g_Redraw();
        return;
    }
    SketchConstraint* c = nullptr;
    // The first selected item decides; an angle constraint selected later in the list is not
    // looked for. A refusal here leaves the selection as it was.
    if (!selection.empty() && selection.front().kind == PICK_CONSTRAINT)
        c = SketchFindConstraint(selection.front().constraintId);
    if (!c || c->kind != CONSTRAINT_LINE_LINE_ANGLE) {
        ErrorBox("%s", kNeedAngleConstraint);
        return;
    }
    // One undo step, so that the change marks the sketch modified.
    UndoRememberOnce();
    // 30 becomes 210 and then -150, and a second command brings back 30. The angle equation has
    // the same solutions for both values, so the lines need not move.
    c->value += 180.0;
    while (c->value > 180.0)
        c->value -= 360.0;
    SK->changedSinceSolve = 1;
    UndoRemember();
    SolveAndRedraw();
    UndoCommit();
    ClearSelection();
    if (g_Redraw)
        g_Redraw();
}
