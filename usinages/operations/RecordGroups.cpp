/*
 * Fills a shape record's milling values from a definition's milling cycle and the tool selected
 * for it, and builds the matrix that places a shape.
 */
#include "operations/RecordGroups.h"
#include "expressions/RecordReaders.h"

#include "geometry/Matrix44.h"
#include "pp_host/PpInterface.h"
#include "tools/Cycles_fraisage.h"
#include "tools/DefUsi.h"
#include "tools/Tool.h"
#include "tools/ToolList.h"

void Shape_FillMillTech(PP_Mivo_SHAPE_MILL_TECH& u, CDefUsi* def)
{
    auto* m = def ? dynamic_cast<CCycles_fraisage*>(def->cycle) : nullptr;
    // A null definition or a cycle of another type leaves the record untouched, so values set
    // earlier by the caller stay.
    if (!m)
        return;
    CToolListPage tools(CToolListPage::IDD_DOCUMENT);
    CTool* tool = tools.GetToolOf(def->tool_index, def->use_tool_cut_condition, def->cut_conditions);
    // A turning tool counts double: a GetDiameter() of 5 enters the side step as 10. With no tool,
    // the coolant, second feed and side step become 0.
    const double diameter = tool ? tool->GetDiameter() * (tool->Family == TOOL_FAMILY_TURN ? 2.0 : 1.0) : 0.0;
    u.Z_Pass_Count = m->z_pass_number;
    u.Contour_Passes = m->contour_number;
    u.Contour_Offset = m->side_offset.GetValue();
    u.Depth_Offset = m->depth_offset;
    u.Coolant = tool ? static_cast<char>(tool->cut_conditions.coolant) : 0;
    u.Entry_Corrector_Distance = Record_TruncToInt(m->entry_corrector_distance);
    u.Exit_Corrector_Distance = Record_TruncToInt(m->exit_corrector_distance);
    u.Feed_2 = tool ? Record_TruncToInt(tool->cut_conditions.feed_values[1]) : 0;
    u.Corrector_On = m->corrector;
    u.Entry_Shift = m->entry_shift_distance;
    u.Entry_Radius = m->entry_radius;
    u.Exit_Shift = m->exit_shift_distance;
    u.Exit_Radius = m->exit_radius;
    u.Side_Step = tool ? Overlap_To_Step(m->overlap.GetString(), tool->cut_conditions.DLD.GetText(), diameter,
                                         tool->GetCornerRadius())
                       : 0.0;
    u.Plunge_X = m->plunge_x;
    u.Plunge_Y = m->plunge_y;
    u.Plunge_Z = m->plunge_z;
}

CMatrix44 Shape_Placement(double a, double x, double y, double z)
{
    CMatrix44 m;
    // The rotation goes in first, so (x, y, z) is where the shape's origin lands at whatever
    // angle.
    m.SetRotation(2, DegToRad(a));
    m.AddTranslation(x, y, z);
    return m;
}
