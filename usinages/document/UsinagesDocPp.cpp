// What the post-processing host reads of the document: its machine's kinematics, the
// program origin, the folders and the unit of the start-up configuration.
#include "document/UsinagesDoc.h"

#include "base/filesys.h"
#include "document/AppPaths.h"
#include "document/AppState.h"
#include "geometry/ProgramOriginElem.h"
#include "geometry/RotarySolver.h"

CWorkPlaneMachine CUsinagesDoc::GetKinematics() const
{
    CWorkPlaneMachine m;
    m.tl_chge[0] = m_Meca.tl_chge_X;
    m.tl_chge[1] = m_Meca.tl_chge_Y;
    m.tl_chge[2] = m_Meca.tl_chge_Z;
    for (int i = 0; i < 2; ++i) {
        m.axe[i] = m_Axes.axe[i];
        m.axe_broche[i] = m_Axes.axe_broche[i];
        m.dx[i] = m_Axes.dx[i];
        m.dy[i] = m_Axes.dy[i];
        m.dz[i] = m_Axes.dz[i];
        m.ox[i] = m_Axes.ox[i];
        m.oy[i] = m_Axes.oy[i];
        m.oz[i] = m_Axes.oz[i];
        m.limit_moins[i] = m_Axes.limit_moins[i];
        m.limit_plus[i] = m_Axes.limit_plus[i];
    }
    const CVector origin = GetProgramOrigin();
    m.programOrigin[0] = origin.x;
    m.programOrigin[1] = origin.y;
    m.programOrigin[2] = origin.z;
    return m;
}

CVector CUsinagesDoc::GetProgramOrigin() const
{
    return m_ProgramOrigin->GetPosition();
}

CString CUsinagesDoc::GetProgramFolder() const
{
    const CString& folder = MivoSettings().programFolder;
    return folder.IsEmpty() ? ::GetProgramFolder() : folder;
}

int CUsinagesDoc::GetUnitSetting() const
{
    return MivoSettings().units;
}

void CUsinagesDoc::ResolveDataPath(CString& path) const
{
    ResolveRelativePath(GetDataFolder(), path);
}

bool CUsinagesDoc::RotaryAngles(const CVector& position, const CVector& toolAxis, double* angle1, double* angle2)
{
    return XyzIjkToXyzA1A2(GetKinematics(), position, toolAxis, angle1, angle2);
}

void CUsinagesDoc::RotaryAxesMatrix(CMatrix44& matrix, double angle1, double angle2)
{
    ::ApplyRotaryAxes(GetKinematics(), matrix, nullptr, angle1, angle2);
}
