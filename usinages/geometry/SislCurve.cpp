/*
 * Releases what the SISL handles own and reads a curve's parameter range; empty handles are
 * accepted throughout.
 */
#include "geometry/SislCurve.h"

#include <sisl.h>

#include <cstdlib>

void CSislCurve::Reset(SISLCurve* curve)
{
    if (m_Curve && m_Curve != curve)
        freeCurve(m_Curve);
    m_Curve = curve;
}

CSislCurve CSislCurve::Copy() const
{
    if (!m_Curve)
        return CSislCurve();
    return CSislCurve(copyCurve(m_Curve));
}

double CSislCurve::StartParam() const
{
    return m_Curve ? m_Curve->et[m_Curve->ik - 1] : 0.0;
}

double CSislCurve::EndParam() const
{
    return m_Curve ? m_Curve->et[m_Curve->in] : 0.0;
}

void CSislDoubles::Reset()
{
    std::free(m_Values);
    m_Values = nullptr;
}

void CSislIntcurves::Reset()
{
    // SISL's list destructor frees the curves and their array; with a count of zero only the array
    // remains to be freed.
    if (m_List && m_Count > 0)
        freeIntcrvlist(m_List, m_Count);
    else if (m_List)
        std::free(m_List);
    m_List = nullptr;
    m_Count = 0;
}
