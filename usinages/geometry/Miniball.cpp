/*
 * Finds the smallest ball around a list of points by the move-to-front method with farthest-point
 * pivoting. CMiniball reorders its list so that likely boundary points stand at the front, and
 * CMiniballBasis keeps a stack of balls through the pushed points. AddPoint only stores a point;
 * Build does the work, and the centre and radius then come from the basis.
 */
#include "geometry/Miniball.h"

#include "geometry/Vector.h"

#include <algorithm>
#include <iterator>

CMiniballPoint::CMiniballPoint(int d, const double* coords)
    : m_coord(coords, coords + (d > 0 ? d : 0))
{
}

CMiniballBasis::CMiniballBasis(int d) : m_d(d > 0 ? d : 0)
{
    // At most d + 1 points fix a ball in d dimensions, hence one row more than the dimension.
    const std::size_t rows = static_cast<std::size_t>(m_d) + 1;
    const std::size_t n = static_cast<std::size_t>(m_d);
    m_q0.assign(n, 0.0);
    m_z.assign(rows, 0.0);
    m_f.assign(rows, 0.0);
    m_v.assign(rows * n, 0.0);
    m_a.assign(rows * n, 0.0);
    // One spare row keeps Row(c, 0) valid in dimension 0.
    m_c.assign(rows * n + 1, 0.0);
    m_sqr_r.assign(rows, 0.0);
    Reset();
}

void CMiniballBasis::Reset()
{
    m_m = 0;
    m_s = 0;
    std::fill(m_c.begin(), m_c.begin() + m_d, 0.0);
    m_current_c = m_c.data();
    // A squared radius of -1 makes the excess of any finite point at least 1, so the first point
    // tested is pushed.
    m_current_sqr_r = -1.0;
}

bool CMiniballBasis::Push(const double* p)
{
    const int d = m_d;
    if (m_m > d)
        return false;
    if (m_m == 0) {
        double* c0 = Row(m_c, 0);
        for (int i = 0; i < d; ++i) {
            m_q0[i] = p[i];
            c0[i] = p[i];
        }
        m_sqr_r[0] = 0.0;
    } else {
        const int m = m_m;
        double* vm = Row(m_v, m);
        double* am = Row(m_a, m);
        for (int i = 0; i < d; ++i)
            vm[i] = p[i] - m_q0[i];
        // m_z[i] is twice the squared length of row i, so am[i] is the projection factor of vm on
        // that row. Subtracting the projections leaves vm perpendicular to all earlier rows.
        for (int i = 1; i < m; ++i) {
            const double* vi = Row(m_v, i);
            double dot = 0.0;
            for (int j = 0; j < d; ++j)
                dot += vi[j] * vm[j];
            am[i] = (2.0 / m_z[i]) * dot;
        }
        for (int i = 1; i < m; ++i) {
            const double* vi = Row(m_v, i);
            for (int j = 0; j < d; ++j)
                vm[j] -= am[i] * vi[j];
        }
        double len2 = 0.0;
        for (int j = 0; j < d; ++j)
            len2 += vm[j] * vm[j];
        m_z[m] = 2.0 * len2;
        // A refused point leaves m_m and the current ball as they were, so a false result must not
        // be followed by Pop.
        if (m_z[m] < GEOM_TOL_MINIBALL * m_current_sqr_r)
            return false;
        const double* cprev = Row(m_c, m - 1);
        // e is the excess of p over the previous ball. In one dimension, points 0 and 4 give vm =
        // 4, z = 32, e = 16 and f = 0.5, so the centre is 2 and the squared radius 16 * 0.5 / 2 =
        // 4.
        double e = -m_sqr_r[m - 1];
        for (int j = 0; j < d; ++j)
            e += (p[j] - cprev[j]) * (p[j] - cprev[j]);
        m_f[m] = e / m_z[m];
        double* cm = Row(m_c, m);
        for (int j = 0; j < d; ++j)
            cm[j] = cprev[j] + m_f[m] * vm[j];
        m_sqr_r[m] = m_sqr_r[m - 1] + e * m_f[m] / 2.0;
    }
    // Pop lowers only m_m, so the ball and support size set here outlive the unwinding of the
    // recursion and become the result of Build.
    m_current_c = Row(m_c, m_m);
    m_current_sqr_r = m_sqr_r[m_m];
    m_s = ++m_m;
    return true;
}

double CMiniballBasis::Excess(const double* p) const
{
    double e = -m_current_sqr_r;
    for (int j = 0; j < m_d; ++j)
        e += (p[j] - m_current_c[j]) * (p[j] - m_current_c[j]);
    return e;
}

CMiniball::CMiniball(int d) : m_d(d > 0 ? d : 0), m_basis(m_d), m_support_end(m_points.begin())
{
}

bool CMiniball::AddPoint(const CMiniballPoint& p)
{
    if (p.GetDim() != m_d)
        return false;
    m_points.push_back(p);
    return true;
}

void CMiniball::Build()
{
    m_basis.Reset();
    m_support_end = m_points.begin();
    if (!m_points.empty())
        PivotBall(m_points.end());
}

CMiniballPoint CMiniball::GetCenter() const
{
    return CMiniballPoint(m_d, m_basis.GetCenter());
}

void CMiniball::MoveToFront(It j)
{
    // Iterators survive splice, but j changes place, so a support end standing on it has to step
    // on first.
    if (m_support_end == j)
        ++m_support_end;
    m_points.splice(m_points.begin(), m_points, j);
}

void CMiniball::MoveToFrontBall(It end)
{
    m_support_end = m_points.begin();
    if (m_basis.GetSize() == m_d + 1)
        return;
    for (It k = m_points.begin(); k != end;) {
        const It next = std::next(k);
        if (m_basis.Excess(k->Data()) > 0.0 && m_basis.Push(k->Data())) {
            // Solves again for the points before k with k held on the boundary. next was taken
            // earlier because k then moves to the front.
            MoveToFrontBall(k);
            m_basis.Pop();
            MoveToFront(k);
        }
        k = next;
    }
}

double CMiniball::MaxExcess(It t, It end, It& pivot) const
{
    double maxE = 0.0;
    for (It k = t; k != end; ++k) {
        const double e = m_basis.Excess(k->Data());
        if (e > maxE) {
            maxE = e;
            pivot = k;
        }
    }
    return maxE;
}

void CMiniball::PivotBall(It end)
{
    // Needs at least one point, which Build checks.
    It t = std::next(m_points.begin());
    MoveToFrontBall(t);
    double oldSqrR = -1.0;
    double maxE;
    do {
        It pivot = end;
        maxE = MaxExcess(t, end, pivot);
        if (maxE > 0.0) {
            // The next scan starts behind the support points, and not at the pivot, which is about
            // to move to the front.
            t = m_support_end;
            if (t == pivot)
                ++t;
            oldSqrR = m_basis.GetSquaredRadius();
            if (m_basis.Push(pivot->Data())) {
                MoveToFrontBall(m_support_end);
                m_basis.Pop();
            }
            MoveToFront(pivot);
        }
    } while (maxE > 0.0 && m_basis.GetSquaredRadius() > oldSqrR);
}
