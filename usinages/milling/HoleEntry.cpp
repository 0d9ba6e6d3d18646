#include "milling/HoleEntry.h"

#include <cmath>

#include "geometry/Arc_type.h"
#include "geometry/Segment_type.h"
#include "geometry/Spline_type.h"
#include "milling/PathRecords.h"

namespace {

constexpr double DEG = M_PI / 180.0;

// A ramp angle that gives no descent, or a vertical one.
bool Vertical(double W, double alpha)
{
    return std::fabs(W) < GEOM_TOL || std::fabs(alpha - 90.0) < GEOM_TOL || alpha < GEOM_TOL;
}

void VerticalMove(CGrElemTree& list, CVector* end, const CVector& S, double Ze, double feed)
{
    const CVector to(S.x, S.y, Ze);
    if (std::fabs(S.z - Ze) >= GEOM_TOL) {
        Path_Set_Feed(list, FALSE, nullptr, feed);
        list.AddTail(new CSegment_type(S, to));
    }
    *end = to;
}

// Half turns needed for the drop at g per half turn: an even count.
int HalfTurns(double drop, double g)
{
    int n = static_cast<int>(std::ceil(std::fabs(drop) / g - 1e-12));
    if (n % 2)
        ++n;
    return n;
}

// n half turns about C between a and b (alternately), from za down to zb.
void HalfTurnsAbout(CGrElemTree& list, const CVector& C, const CVector& a, const CVector& b, signed char s,
                    double za, double zb, int n)
{
    double z = za;
    const double step = n > 0 ? (zb - za) / n : 0.0;
    for (int i = 0; i < n; ++i) {
        const CVector from = i % 2 ? b : a, to = i % 2 ? a : b;
        const double ze = i + 1 == n ? zb : z + step;
        list.AddTail(new CSpline_type(CVector(from.x, from.y, z), CVector(to.x, to.y, ze), s, CVector(C.x, C.y, z)));
        z = ze;
    }
}

}  // namespace

void Hole_Entry_Moves(CGrElemTree& list, CVector* end, int mode, CVector S, double W, double alpha,
                      double beta, double Ze, double plungeFeed, double approachFeed)
{
    CVector ignored(0, 0, 0);
    if (!end)
        end = &ignored;
    if ((mode != 1 && mode != 2 && mode != 3) || Vertical(W, alpha)) {
        VerticalMove(list, end, S, Ze, plungeFeed);
        return;
    }
    const CVector u(std::cos(beta * DEG), std::sin(beta * DEG), 0.0);
    if (mode == 1) {
        const double g = std::sin(alpha * DEG) * W;
        int n = static_cast<int>(std::ceil(std::fabs((Ze - S.z - g / 2.0) / g) - 1e-12));
        if (n % 2)
            ++n;
        if (n < 2)
            n = 2;
        const double leg = (Ze - S.z) / n;
        const CVector far(S.x + W * u.x, S.y + W * u.y, 0.0);
        Path_Set_Feed(list, FALSE, nullptr, plungeFeed);
        CVector at = S;
        for (int i = 0; i < n; ++i) {
            const double z = i + 1 == n ? Ze : at.z + leg;
            const CVector to = i % 2 ? CVector(S.x, S.y, z) : CVector(far.x, far.y, z);
            list.AddTail(new CSegment_type(at, to));
            at = to;
        }
        *end = at;
        return;
    }
    // Helix: the angle brought below 90 degrees by steps of 90.
    while (alpha > 90.0)
        alpha -= 90.0;
    if (Vertical(W, alpha)) {
        VerticalMove(list, end, S, Ze, plungeFeed);
        return;
    }
    const signed char s = W < 0.0 ? -1 : 1;
    const double r = std::fabs(W) / 2.0;
    const double g = std::sin(alpha * DEG) * std::fabs(W) * M_PI / 2.0;
    const int n = HalfTurns(Ze - S.z, g);
    const CVector Q1(S.x + r * u.x, S.y + r * u.y, S.z), Q0(S.x - r * u.x, S.y - r * u.y, S.z);
    Path_Set_Feed(list, FALSE, nullptr, approachFeed);
    if (mode == 2)
        list.AddTail(new CArc_type(S, Q1, s, CVector(S.x + r / 2.0 * u.x, S.y + r / 2.0 * u.y, S.z)));
    if (n > 0) {
        Path_Set_Feed(list, FALSE, nullptr, plungeFeed);
        HalfTurnsAbout(list, S, Q1, Q0, s, S.z, Ze, n);
    }
    Path_Set_Feed(list, FALSE, nullptr, approachFeed);
    const CVector Q1e(Q1.x, Q1.y, Ze), Se(S.x, S.y, Ze);
    if (mode == 2) {
        list.AddTail(new CArc_type(Q1e, Se, s, (Q1e + Se) * 0.5));
        *end = Se;
    } else {
        *end = Q1e;
    }
}

void Hole_Helix_Moves(CGrElemTree& list, CVector* end, int mode, CVector S, CVector C, double Ze, double W,
                      double alpha, double feed)
{
    CVector ignored(0, 0, 0);
    if (!end)
        end = &ignored;
    CVector d(S.x - C.x, S.y - C.y, 0.0);
    if (mode != 1 || Vertical(W, alpha) || d.Length() < GEOM_TOL) {
        VerticalMove(list, end, S, Ze, feed);
        return;
    }
    const signed char s = W < 0.0 ? -1 : 1;
    const double r = std::fabs(W) / 2.0;
    d.SetLength(r);
    const CVector a(C.x + d.x, C.y + d.y, S.z), b(C.x - d.x, C.y - d.y, S.z);
    const double g = std::sin(alpha * DEG) * std::fabs(W) * M_PI / 2.0;
    const int n = HalfTurns(Ze - S.z, g);
    if (n == 0) {
        *end = a;
        return;
    }
    Path_Set_Feed(list, FALSE, nullptr, feed);
    HalfTurnsAbout(list, C, a, b, s, S.z, Ze, n);
    *end = CVector(n % 2 ? b.x : a.x, n % 2 ? b.y : a.y, Ze);
}
