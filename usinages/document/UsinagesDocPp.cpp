// What the post-processing host reads of the document: its machine's kinematics, the
// program origin, the folders and the unit of the start-up configuration.
#include "document/UsinagesDoc.h"

#include "base/filesys.h"
#include "document/AppPaths.h"
#include "document/AppState.h"
#include "geometry/ProgramOriginElem.h"
#include "geometry/RotarySolver.h"

namespace {

// The rotary axes of the document's machine, turning about centres moved by the program origin.
CWorkPlaneMachine Kinematics(const MachAxisProperties& axes, const CVector& origin)
{
    CWorkPlaneMachine m;
    for (int i = 0; i < 2; ++i) {
        m.axe[i] = axes.axe[i];
        m.axe_broche[i] = axes.axe_broche[i];
        m.dx[i] = axes.dx[i];
        m.dy[i] = axes.dy[i];
        m.dz[i] = axes.dz[i];
        m.ox[i] = axes.ox[i];
        m.oy[i] = axes.oy[i];
        m.oz[i] = axes.oz[i];
        m.limit_moins[i] = axes.limit_moins[i];
        m.limit_plus[i] = axes.limit_plus[i];
    }
    m.programOrigin[0] = origin.x;
    m.programOrigin[1] = origin.y;
    m.programOrigin[2] = origin.z;
    return m;
}

} // namespace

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
    return XyzIjkToXyzA1A2(Kinematics(m_Axes, GetProgramOrigin()), position, toolAxis, angle1, angle2);
}

void CUsinagesDoc::RotaryAxesMatrix(CMatrix44& matrix, double angle1, double angle2)
{
    ::ApplyRotaryAxes(Kinematics(m_Axes, GetProgramOrigin()), matrix, nullptr, angle1, angle2);
}
