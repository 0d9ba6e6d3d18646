// Height laws on splines: the ramps of tool paths give the poles their heights.
#include <algorithm>

#include "geometry/Polyline_type.h"
#include "geometry/Spline_type.h"

void CSpline_type::SetHeights(double (*height)(double fraction, void* context), void* context)
{
    if (IsPointDefined()) {
        if (!m_Polyline || m_Polyline->GetCount() == 0)
            return;
        const UINT n = m_Polyline->GetCount();
        // Running length in XY, so the old heights have no influence on the fractions. If all
        // points coincide in XY, each one gets fraction 0.
        std::vector<double> run(n, 0.0);
        for (UINT i = 1; i < n; ++i)
            run[i] = run[i - 1] + m_Polyline->GetPoint(i).DistXY(m_Polyline->GetPoint(i - 1));
        for (UINT i = 0; i < n; ++i) {
            CVector p = m_Polyline->GetPoint(i);
            p.z = height(run[n - 1] > 0.0 ? run[i] / run[n - 1] : 0.0, context);
            m_Polyline->SetPoint(i, p);
        }
        InvalidateCaches();
        return;
    }
    const std::vector<C4dVector*> poles = PoleArray();
    const size_t n = poles.size();
    if (n == 0 || m_Knots.size() < n + m_Degree + 1)
        return;
    const double range = m_EndParam - m_StartParam;
    for (size_t i = 0; i < n; ++i) {
        // The pole's Greville abscissa: where along the parameter it acts most.
        double g = 0.0;
        // The mean of the m_Degree knots after knot i. A cubic with knots 0 0 0 0 1 1 1 1 gives
        // its four poles 0, 1/3, 2/3 and 1.
        for (size_t k = 1; k <= m_Degree; ++k)
            g += m_Knots[i + k];
        g = m_Degree > 0 ? g / m_Degree : m_Knots[i];
        double f = range > 0.0 ? (g - m_StartParam) / range : 0.0;
        // The end poles are pinned to the ends of the law, even where the knots are not clamped
        // and the mean would miss 0 or 1.
        if (i == 0)
            f = 0.0;
        if (i + 1 == n)
            f = 1.0;
        poles[i]->z = height(std::clamp(f, 0.0, 1.0), context);
    }
    ShapeChanged();
    UpdatePolyline();
}
