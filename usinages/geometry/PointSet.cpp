/*
 * Fits a plane through the weighted centroid of a point set. The covariance matrix of the points
 * is reduced to tridiagonal form, diagonalised by QL iteration and sorted, and the eigenvector of
 * the smallest eigenvalue becomes the normal. The three Eigen3 steps must run in that order
 * because each works in place on the d, e and q left by the one before. Whether the points really
 * span a plane is decided by a separate geometric test on the points, not from the eigenvalues.
 */
#include "geometry/PointSet.h"

#include "geometry/Predicates.h"
#include "geometry/Vector.h"

#include <cmath>
#include <utility>

namespace {

CVector PointAt(const double* points, unsigned stride, unsigned i)
{
    // The stride counts bytes, so the address is formed on a char pointer: with stride 24, point 2
    // starts at byte 48. Widening i first keeps the product from wrapping in 32 bits where size_t
    // is wider.
    const double* p = reinterpret_cast<const double*>(reinterpret_cast<const char*>(points)
                                                      + static_cast<std::size_t>(i) * stride);
    return CVector(p[0], p[1], p[2]);
}

double WeightAt(const double* weights, unsigned wstride, unsigned i)
{
    // Without weights each point counts as 1 and wstride is ignored.
    if (!weights)
        return 1.0;
    return *reinterpret_cast<const double*>(reinterpret_cast<const char*>(weights)
                                            + static_cast<std::size_t>(i) * wstride);
}

// Whether the points that take part in the fit (positive weight) span a plane.
bool PointsSpanPlane(unsigned n, const double* points, unsigned stride, const double* weights,
                     unsigned wstride)
{
    if (n <= 2)
        return false;
    unsigned i = 0;
    // Written as a negated comparison so that a NaN weight is skipped as well as zero and negative
    // ones.
    while (i < n && !(WeightAt(weights, wstride, i) > 0.0))
        ++i;
    if (i >= n)
        return false;
    const CVector p0 = PointAt(points, stride, i);
    CVector p1;
    // Looks for a second anchor away from p0. If all remaining points coincide with p0, i ends at
    // n, the next loop does not run and the answer is false.
    for (++i; i < n; ++i) {
        if (!(WeightAt(weights, wstride, i) > 0.0))
            continue;
        p1 = PointAt(points, stride, i);
        if (!p0.IsNear(p1, GEOM_TOL2))
            break;
    }
    for (++i; i < n; ++i) {
        if (!(WeightAt(weights, wstride, i) > 0.0))
            continue;
        const CVector pj = PointAt(points, stride, i);
        // A point lying on either anchor gives no usable angle, so it is passed over.
        if (pj.IsNear(p0, GEOM_TOL2) || pj.IsNear(p1, GEOM_TOL2))
            continue;
        // One point off the line through p0 and p1 is enough.
        if (SinAngle3P(p0, p1, pj) >= GEOM_TOL_SINE)
            return true;
    }
    return false;
}

}

void Eigen3_Tridiagonalize(const double a[3][3], double d[3], double e[3], double q[3][3])
{
    const double a00 = a[0][0], a11 = a[1][1], a22 = a[2][2];
    double a01 = a[0][1], a02 = a[0][2];
    const double a12 = a[1][2];
    d[0] = a00;
    e[2] = 0.0;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            q[i][j] = (i == j) ? 1.0 : 0.0;
    // Already tridiagonal. Leaving here also keeps len below from being zero.
    if (a02 == 0.0) {
        d[1] = a11;
        d[2] = a22;
        e[0] = a01;
        e[1] = a12;
        return;
    }
    // Reflection H = [1 0 0; 0 c s; 0 s -c] with (c, s) = (a01, a02) / L zeroes the (0, 2) element.
    const double len = std::sqrt(a01 * a01 + a02 * a02);
    const double c = a01 / len;
    const double s = a02 / len;
    // d[1], d[2] and e[1] are the lower 2x2 block of H.a.H. With a01 = 3 and a02 = 4, len is 5,
    // (c, s) is (0.6, 0.8) and the first row becomes (a00, 5, 0).
    d[1] = c * c * a11 + 2.0 * c * s * a12 + s * s * a22;
    d[2] = s * s * a11 - 2.0 * c * s * a12 + c * c * a22;
    e[0] = len;
    e[1] = c * s * (a11 - a22) + (s * s - c * c) * a12;
    q[1][1] = c;
    q[1][2] = s;
    q[2][1] = s;
    q[2][2] = -c;
}

bool Eigen3_QL(double d[3], double e[3], double q[3][3])
{
    const int n = 3;
    for (int l = 0; l < n; ++l) {
        int iter = 0;
        for (;;) {
            // Finds the end m of the block still coupled to l. An off-diagonal counts as zero once
            // adding it to its two neighbouring diagonals no longer changes their sum.
            int m = l;
            for (; m < n - 1; ++m) {
                const double dd = std::fabs(d[m]) + std::fabs(d[m + 1]);
                if (std::fabs(e[m]) + dd == dd)
                    break;
            }
            if (m == l)
                break;
            // The counter restarts for each l, so 32 sweeps are allowed per eigenvalue and the
            // 33rd attempt fails.
            if (iter++ == 32)
                return false;
            // The shift comes from the 2x2 block at l. e[l] is not zero here, otherwise m would
            // equal l, and giving r the sign of g avoids cancellation in the divisor.
            double g = (d[l + 1] - d[l]) / (2.0 * e[l]);
            double r = std::hypot(g, 1.0);
            g = d[m] - d[l] + e[l] / (g + (g >= 0.0 ? r : -r));
            double s = 1.0, c = 1.0, p = 0.0;
            int i = m - 1;
            bool underflow = false;
            for (; i >= l; --i) {
                double f = s * e[i];
                const double b = c * e[i];
                r = std::hypot(f, g);
                e[i + 1] = r;
                // No rotation can be formed from a zero r. The pending p is taken off, the
                // coupling at m is cleared and the search for a block starts again.
                if (r == 0.0) {
                    d[i + 1] -= p;
                    e[m] = 0.0;
                    underflow = true;
                    break;
                }
                s = f / r;
                c = g / r;
                g = d[i + 1] - p;
                r = (d[i] - g) * s + 2.0 * c * b;
                p = s * r;
                d[i + 1] = g + p;
                g = c * r - b;
                // The same rotation is applied to columns i and i + 1 of q, which keeps the
                // columns matched to d.
                for (int k = 0; k < n; ++k) {
                    f = q[k][i + 1];
                    q[k][i + 1] = s * q[k][i] + c * f;
                    q[k][i] = c * q[k][i] - s * f;
                }
            }
            if (underflow)
                continue;
            d[l] -= p;
            e[l] = g;
            e[m] = 0.0;
        }
    }
    return true;
}

void Eigen3_SortDecreasing(double d[3], double q[3][3])
{
    for (int i = 0; i < 2; ++i) {
        int k = i;
        for (int j = i + 1; j < 3; ++j)
            if (d[j] > d[k])
                k = j;
        // Each value moves together with its column; swapping only one would break the pairing.
        if (k != i) {
            std::swap(d[i], d[k]);
            for (int r = 0; r < 3; ++r)
                std::swap(q[r][i], q[r][k]);
        }
    }
}

bool PlaneFromPoints(unsigned n, const double* points, unsigned stride, const double* weights,
                     unsigned wstride, double out[4])
{
    const bool spans = PointsSpanPlane(n, points, stride, weights, wstride);

    double sw = 0.0;
    CVector c(0.0, 0.0, 0.0);
    for (unsigned i = 0; i < n; ++i) {
        const double w = WeightAt(weights, wstride, i);
        c = c + PointAt(points, stride, i) * w;
        sw += w;
    }
    c = c / sw;

    double xx = 0.0, xy = 0.0, xz = 0.0, yy = 0.0, yz = 0.0, zz = 0.0;
    for (unsigned i = 0; i < n; ++i) {
        const CVector u = (PointAt(points, stride, i) - c) * WeightAt(weights, wstride, i);
        xx += u.x * u.x;
        xy += u.x * u.y;
        xz += u.x * u.z;
        yy += u.y * u.y;
        yz += u.y * u.z;
        zz += u.z * u.z;
    }
    const double a[3][3] = {{xx / sw, xy / sw, xz / sw},
                            {xy / sw, yy / sw, yz / sw},
                            {xz / sw, yz / sw, zz / sw}};
    double d[3], e[3], q[3][3];
    Eigen3_Tridiagonalize(a, d, e, q);
    Eigen3_QL(d, e, q);
    Eigen3_SortDecreasing(d, q);

    // Column 2 belongs to the smallest eigenvalue, the direction in which the points spread least.
    // Points in the plane z = 5 give (0, 0, 1) with d = -5, or both with opposite signs.
    const CVector nrm(q[0][2], q[1][2], q[2][2]);
    out[0] = nrm.x;
    out[1] = nrm.y;
    out[2] = nrm.z;
    out[3] = -nrm.Dot(c);
    return spans;
}

double Point_Distance(double x1, double y1, double z1, double x2, double y2, double z2)
{
    return Dist3D(x1, y1, z1, x2, y2, z2);
}
