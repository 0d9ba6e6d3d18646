/*
 * Reads a plane's safety positions and rotary data straight from its definition at each call, so
 * an edited definition takes effect at once.
 */
#include "operations/WorkPlane.h"

#include "geometry/Referentiel.h"

namespace {

CVector Position(const CFormulaValue v[3])
{
    return CVector(v[0].GetValue(), v[1].GetValue(), v[2].GetValue());
}

} // namespace

bool WorkPlane_StartPosition(const CReferentiel* plane, CVector* out)
{
    if (!plane || !plane->GetDefinition().m_UsePosStart)
        return false;
    // A null out is allowed, for callers that only ask whether the position exists.
    if (out)
        *out = Position(plane->GetDefinition().m_PosStart);
    return true;
}

bool WorkPlane_EndPosition(const CReferentiel* plane, CVector* out)
{
    if (!plane || !plane->GetDefinition().m_UsePosEnd)
        return false;
    if (out)
        *out = Position(plane->GetDefinition().m_PosEnd);
    return true;
}

void WorkPlane_RotaryAngles(const CReferentiel* plane, double* first, double* second)
{
    double a = 0.0, b = 0.0;
    if (plane) {
        const CDialogReferentiel& def = plane->GetDefinition();
        // Any selection other than 1 counts as solution 0, which keeps the indices in range. The
        // angles are grouped by axis: solution 1 reads entries 1 and 3, solution 0 entries 0 and
        // 2.
        const int s = def.m_SelSolution == 1 ? 1 : 0;
        a = def.m_RotAngles[s];
        b = def.m_RotAngles[2 + s];
    }
    if (first)
        *first = a;
    if (second)
        *second = b;
}

bool WorkPlane_HasRotaryAxes(const CReferentiel* plane)
{
    return plane && plane->GetDefinition().m_DefType == REFDEF_ANGLES;
}
