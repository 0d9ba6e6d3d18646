/*
 * Finds the angles of two rotary axes that turn a given direction onto +Z, and applies such angles
 * to matrices. The solver turns the direction about one axis until the other can finish the move,
 * which gives two candidates. It shifts their angles by whole turns towards the axis limits and
 * keeps the candidates that pass the limit, duplicate and direction tests. The overloads without a
 * machine argument read one shared machine, so it must be set before they are called.
 */
#include "geometry/RotarySolver.h"

#include <cmath>
#include <utility>

#include "geometry/Matrix44.h"
#include "geometry/Predicates.h"
#include "geometry/Vector.h"

namespace {

CWorkPlaneMachine g_machine;

constexpr double kEps = 5e-7;

CVector Turn(const CVector& v, const CVector& axis, double angle)
{
    if (axis.Length() < 1e-300)
        return v;
    CMatrix44 r;
    r.SetRotationAxis(axis.x, axis.y, axis.z, angle);
    CVector out = v;
    out.TransformDir(r);
    return out;
}


// Into [-5e-7, 2pi + 5e-7].
double NormTurn(double a)
{
    // Infinity would never leave the loops below. For example, -pi/2 becomes 3pi/2, while 2pi
    // stays as it is and the solver folds it to 0 later.
    if (!std::isfinite(a))
        return 0.0;
    while (a > GEOM_2PI + kEps)
        a -= GEOM_2PI;
    while (a < -kEps)
        a += GEOM_2PI;
    return a;
}

double Opposite(double a)
{
    // Keeps an angle from [-pi, pi] in that range: pi/2 gives -pi/2, and -pi/4 gives 3pi/4.
    return a >= 0.0 ? a - GEOM_PI : a + GEOM_PI;
}

double NormLimit(double l)
{
    // Limits keep their sign: 450 becomes 90 and -400 becomes -40, but -180 and 270 stay. A finite
    // result is needed for the solver's shifting loops to end.
    if (!std::isfinite(l))
        return 0.0;
    while (l > 360.0 + kEps)
        l -= 360.0;
    while (l < -360.0 - kEps)
        l += 360.0;
    return l;
}

// Angle that turns p about axis onto q (sign fixed by trying it).
double SignedTurn(const CVector& p, const CVector& axis, const CVector& q)
{
    double t = LineAngleComplement(p, q);
    if (!IsEqual(LineAngleComplement(Turn(p, axis, t), q), 0.0))
        t = -t;
    return t;
}

}  // namespace

const CWorkPlaneMachine& GetWorkPlaneMachine()
{
    return g_machine;
}

void SetWorkPlaneMachine(const CWorkPlaneMachine& machine)
{
    g_machine = machine;
}

bool SolveRotaryAngles(const CMatrix44& placement, int* solutions, int* candidates, double radians[4],
                       double degrees[4], const CVector& direction)
{
    return SolveRotaryAngles(g_machine, placement, solutions, candidates, radians, degrees, direction);
}

bool SolveRotaryAngles(const CWorkPlaneMachine& mc, const CMatrix44& placement, int* solutions,
                       int* candidates, double radians[4], double degrees[4], const CVector& direction)
{
    const CVector Z(0, 0, 1);
    double lmin[2], lmax[2];
    for (int a = 0; a < 2; ++a) {
        lmin[a] = NormLimit(mc.limit_moins[a]);
        lmax[a] = NormLimit(mc.limit_plus[a]);
    }
    CVector v = direction;
    v.TransformDir(placement);

    const bool ex1 = mc.axe[0] != 0, ex2 = mc.axe[1] != 0;
    // A missing axis still gets a direction so that the geometry below has two axes to work with.
    // Its angle must come out as 0 to be accepted.
    CVector A1 = ex1 ? CVector(mc.dx[0], mc.dy[0], mc.dz[0]) : CVector(1, 0, 0);
    CVector A2;
    if (ex2)
        A2.Set(mc.dx[1], mc.dy[1], mc.dz[1]);
    else if (IsEqual(A1.Dot(CVector(0, 1, 0)), 1.0))
        A2.Set(1, 0, 0);
    else
        A2.Set(0, 1, 0);
    A1 = UnitVector(A1);
    A2 = UnitVector(A2);
    const bool head1 = ex1 && mc.axe_broche[0] != 0;
    const bool head2 = ex2 && mc.axe_broche[1] != 0;
    const bool sameKind = ex1 && ex2 && head1 == head2;

    double rad[4] = {0, 0, 0, 0};  // [solution * 2 + axis]
    double deg[4] = {0, 0, 0, 0};
    CVector fin[2] = {CVector(0, 0, 0), CVector(0, 0, 0)};

    if (ex1 && ex2 && head1 != head2) {
        // The table axis first, the head axis from it.
        const int ti = head1 ? 1 : 0, hi = head1 ? 0 : 1;
        const CVector T = head1 ? A2 : A1, H = head1 ? A1 : A2;
        double th = LineAngleComplement(H, v.Cross(T)) + GEOM_PI_2;
        if (!IsEqual(LineAngleComplement(H, Turn(v, T, th)), 0.0))
            th = -th;
        const double table[2] = {NormTurn(th), NormTurn(Opposite(th))};
        for (int s = 0; s < 2; ++s) {
            const CVector w = Turn(v, T, table[s]);
            // The angle to Z does not tell the sense of rotation, so phi is tried and negated if
            // it misses Z.
            double phi = w.AngleTo(Z);
            if (!IsEqual(Turn(w, H, phi).AngleTo(Z), 0.0))
                phi = -phi;
            rad[2 * s + ti] = table[s];
            rad[2 * s + hi] = phi;
            fin[s] = UnitVector(Turn(w, H, phi));
        }
    } else {
        // v is turned about S first and about F last, so by default axis 1 makes the final move
        // onto Z. fi and si keep track of the output slot of each angle.
        int fi = 0, si = 1;
        CVector F = A1, S = A2;
        auto proj = [&](CVector& p, CVector& q) {
            p = ProjectOnPlane0(v, S);
            q = sameKind ? ProjectOnPlane0(F, S) : F;
        };
        CVector p, q;
        proj(p, q);
        double sec[2] = {0.0, 0.0};
        if (!ex2) {
            // Without a second axis nothing can prepare v for the turn about F, so the search may
            // end here. Only solutions is written on this exit; the other outputs keep the
            // caller's values.
            if (std::fabs(LineAngleComplement(F, v)) >= kEps) {
                if (solutions)
                    *solutions = -1;
                return false;
            }
        } else if (!ex1 || p.Length() < kEps || q.Length() < kEps) {
            // Axis 2 makes the last turn when axis 1 is missing or a projection is too short to
            // measure an angle from. The projections depend on S, so they are taken again after
            // the swap.
            std::swap(fi, si);
            std::swap(F, S);
            proj(p, q);
            const double th = SignedTurn(p, S, q);
            sec[0] = NormTurn(-th);
            sec[1] = NormTurn(-Opposite(th));
        } else {
            const double th = SignedTurn(p, S, q);
            sec[0] = th;
            sec[1] = NormTurn(Opposite(th));
        }
        for (int s = 0; s < 2; ++s) {
            const CVector w = Turn(v, S, sec[s]);
            const CVector pw = ProjectOnPlane0(w, F);
            double first;
            // Here w lies along F and a turn about F cannot move it; the final direction test
            // decides whether the candidate holds.
            if (pw.Length() < kEps) {
                first = w.AngleTo(Z);
            } else {
                first = pw.AngleTo(Z);
                if (!IsEqual(Turn(pw, F, first).AngleTo(Z), 0.0))
                    first = -first;
            }
            rad[2 * s + fi] = first;
            rad[2 * s + si] = sec[s];
            fin[s] = UnitVector(Turn(w, F, first));
        }
    }

    for (int s = 0; s < 2; ++s)
        for (int a = 0; a < 2; ++a) {
            double ang = rad[2 * s + a];
            if (!std::isfinite(ang) || std::fabs(ang - GEOM_2PI) < kEps || std::fabs(ang + GEOM_2PI) < kEps)
                ang = 0.0;
            const double mx = DegToRad(lmax[a]), mn = DegToRad(lmin[a]);
            // With limits of -120 and 120 degrees, 270 becomes -90. With -30 and 30, 90 goes down
            // to -270 and back up to 90, and the limit test below then rejects it.
            while (ang > mx + kEps)
                ang -= GEOM_2PI;
            while (ang < mn - kEps)
                ang += GEOM_2PI;
            rad[2 * s + a] = ang;
            deg[2 * s + a] = RadToDeg(ang);
        }

    auto swapSolutions = [&](int i, int j) {
        if (i == j)
            return;
        std::swap(rad[2 * i], rad[2 * j]);
        std::swap(rad[2 * i + 1], rad[2 * j + 1]);
        std::swap(deg[2 * i], deg[2 * j]);
        std::swap(deg[2 * i + 1], deg[2 * j + 1]);
        std::swap(fin[i], fin[j]);
    };
    auto sameAngles = [&](int i, int j) {
        return IsEqual(rad[2 * i], rad[2 * j]) && IsEqual(rad[2 * i + 1], rad[2 * j + 1]);
    };
    const bool exists[2] = {ex1, ex2};
    int accepted = 0;
    for (int s = 0; s < 2; ++s) {
        // Packs accepted solutions at the front: if candidate 0 fails, candidate 1 moves into slot
        // 0 together with its final direction.
        swapSolutions(s, accepted);
        const int c = accepted;
        bool ok = !ex1 && !ex2;
        if (!ok) {
            ok = true;
            for (int a = 0; a < 2; ++a) {
                const double d = deg[2 * c + a];
                if (!(IsEqual(d, 0.0) || exists[a]) || !IsAngleBetween(lmin[a], d, lmax[a]))
                    ok = false;
            }
        }
        for (int k = 0; ok && k < accepted; ++k)
            if (sameAngles(k, c))
                ok = false;
        // Drops angles that do not bring the direction onto Z. A dot product within 5e-7 of 1
        // allows a tilt of about 0.001 rad.
        if (ok && !IsEqualTol(fin[c].Dot(Z), 1.0, kEps))
            ok = false;
        if (ok)
            ++accepted;
    }
    // With no rotary axis the limits were not tested, and the one valid answer is zero for both
    // angles.
    if (!ex1 && !ex2 && accepted > 0) {
        int zero = -1;
        for (int k = 0; k < accepted && zero < 0; ++k)
            if (IsEqual(rad[2 * k], 0.0) && IsEqual(rad[2 * k + 1], 0.0))
                zero = k;
        if (zero >= 0) {
            swapSolutions(0, zero);
            accepted = 1;
        } else {
            accepted = 0;
        }
    }
    // Both slots are written here even when a candidate was rejected, so slot 1 is a solution only
    // if the count is 2.
    for (int i = 0; i < 4; ++i) {
        if (radians)
            radians[i] = rad[i];
        if (degrees)
            degrees[i] = deg[i];
    }
    if (accepted == 0) {
        if (solutions)
            *solutions = -1;
        if (candidates)
            *candidates = sameAngles(0, 1) ? 1 : 2;
        return false;
    }
    if (solutions)
        *solutions = accepted;
    return true;
}

bool XyzIjkToXyzA1A2(const CVector& position, const CVector& toolAxis, double* angle1, double* angle2, CMatrix44*,
                     CMatrix44*)
{
    return XyzIjkToXyzA1A2(g_machine, position, toolAxis, angle1, angle2);
}

bool XyzIjkToXyzA1A2(const CWorkPlaneMachine& machine, const CVector&, const CVector& toolAxis, double* angle1,
                     double* angle2)
{
    if (toolAxis.Length() < kEps)
        return false;
    CVector z = toolAxis;
    z.Normalize();
    // A frame whose third row is the tool axis; its first two rows do not change the result.
    const CVector side = IsEqual(std::fabs(z.x), 1.0) ? CVector(0, 1, 0) : CVector(1, 0, 0);
    // side was picked off the line of z, so the cross product does not vanish. For z = (0, 0, 1)
    // the rows come out as (1, 0, 0), (0, 1, 0), (0, 0, 1).
    CVector y = z.Cross(side);
    y.Normalize();
    CVector x = y.Cross(z);
    x.Normalize();
    CMatrix44 frame;
    frame.SetRows(x, y, z);
    double rad[4] = {0, 0, 0, 0}, deg[4] = {0, 0, 0, 0};
    const bool ok = SolveRotaryAngles(machine, frame, nullptr, nullptr, rad, deg, CVector(0, 0, 1));
    if (angle1)
        *angle1 = rad[0];
    if (angle2)
        *angle2 = rad[1];
    return ok;
}

void ApplyRotaryAxes(CMatrix44& matrix, CMatrix44* second, double angle1, double angle2)
{
    ApplyRotaryAxes(g_machine, matrix, second, angle1, angle2);
}

namespace {

// Rotation by angle about dir through c.
CMatrix44 RotationThrough(const CVector& dir, const CVector& c, double angle)
{
    CMatrix44 to, rot, back;
    to.SetTranslation(-c.x, -c.y, -c.z);
    if (dir.Length() > 1e-300)
        rot.SetRotationAxis(dir.x, dir.y, dir.z, angle);
    back.SetTranslation(c.x, c.y, c.z);
    // The factors apply from left to right: centre to the origin, turn, then back, so the centre
    // itself stays put.
    return to * rot * back;
}

}  // namespace

void ApplyRotaryAxes(const CWorkPlaneMachine& mc, CMatrix44& matrix, CMatrix44* second, double angle1,
                     double angle2)
{
    const double angles[2] = {angle1, angle2};
    CVector headTurnAxis(0, 0, 0);
    double headTurn = 0.0;
    // Axis 2 comes before axis 1, as in the solver's default order. Matrix products do not
    // commute, so the direction of this loop matters.
    for (int a = 1; a >= 0; --a) {
        if (IsEqual(angles[a], 0.0))
            continue;
        CVector dir(mc.dx[a], mc.dy[a], mc.dz[a]);
        if (mc.axe_broche[a] == 0) {
            const CVector c(mc.ox[a] + mc.programOrigin[0], mc.oy[a] + mc.programOrigin[1],
                            mc.oz[a] + mc.programOrigin[2]);
            matrix = matrix * RotationThrough(dir, c, angles[a]);
        } else if (second) {
            // With two head axes, the direction of axis 1 is first turned by the opposite of axis
            // 2's angle. headTurn is nonzero only if axis 2 was applied in the pass before.
            if (a == 0 && headTurn != 0.0 && mc.axe[0] && mc.axe[1] && mc.axe_broche[0] == mc.axe_broche[1])
                dir = Turn(dir, headTurnAxis, -headTurn);
            const CVector c(mc.ox[a], mc.oy[a], mc.oz[a]);
            *second = *second * RotationThrough(dir, c, -angles[a]);
            if (a == 1) {
                headTurnAxis = dir;
                headTurn = angles[a];
            }
        }
    }
}
