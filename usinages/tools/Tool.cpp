/*
 * Keeps tool records and works out their names, equality, cutting geometry, feeds and
 * completeness. Family and type together give the shared fields their meaning: end_length is a
 * corner radius for one tool and a pitch for another. ToolParam_Applies tells which fields count,
 * and both tool comparisons rely on it. Tool_Effective_Diameter and Tool_Height_At_Diameter treat
 * the same profiles from opposite sides, depth to width and width to tip position. EvaluateFeeds
 * must settle the work feed before FeedValue can resolve the others. Units and registered strings
 * are shared by all tools, while a drawn shape belongs to one.
 */
#include "tools/Tool.h"

#include <GL/gl.h>

#include <cmath>
#include <mutex>

#include "base/msgbox.h"
#include "base/strtable.h"
#include "expressions/RecordReaders.h"
#include "geometry/Vector.h"

namespace {

// Serves as a tolerance on lengths and, in the half-angle tests, on radians.
constexpr double kEps = 0.0005;

// Changing these converts no stored dimension; here the drawing unit only picks the number format.
int g_toolUnits = 0;
int g_drawingUnits = 0;

// Tool_Type_Name finds the ids from 4900 on by adding the type to a base, so the numbering must
// not shift. Id 4908 lies among the milling names but belongs to drilling type 6.
const StringTableRow kToolStrings[] = {
    {IDS_TOOL_INCOMPLETE, "Erreur: Definition d'outil incomplête...\nAllez dans l'onglet Outil pour le "
                          "définir ou en selectionnez un dans la base..."},
    {IDS_TOOL_TORUS_RADIUS, "Erreur outil: Rayon torique trop grand..."},
    {4900, "Foret à Centrer"},
    {4901, "Foret"},
    {4902, "Fraise à Lamer"},
    {4903, "Alesoir"},
    {4904, "Barre d'alesage"},
    {4905, "Taraud"},
    {4906, "Fraise Ebauche"},
    {4907, "Fraise Finition"},
    {4908, "Fraise à Fileter"},
    {4909, "Fraise Boule"},
    {4910, "Fraise Torique"},
    {4911, "Plaquette Ebauche"},
    {4912, "Plaquette Ebauche"},
    {4913, "Plaquette Finition"},
    {4914, "Plaquette de plongée (triangulaire)"},
    {4915, "Plaquette Ronde"},
    {4916, "Plaquette Polygonale"},
    {4917, "Plaquette Parallelogramme"},
    {4918, "Outil à tronconner ou à Gorge"},
    {4919, "Outil à fileter"},
    {4920, "Butée"},
    {4921, "Fraise Conique"},
    {4922, "Fraise 3 tailles"},
    {4923, "Fraise à rayonner"},
};

void EnsureStrings()
{
    // The flag keeps the registration to a single run even when several threads ask for a name at
    // once.
    static std::once_flag once;
    std::call_once(once, [] {
        RegisterStringTableUtf8(nullptr, kToolStrings, sizeof kToolStrings / sizeof kToolStrings[0]);
    });
}

// "h, not below floor".
double NotBelow(double h, double floor) { return h < floor ? floor : h; }

// Within kEps of one of the angles 0, pi/2, -pi/2, pi.
bool IsDegenerateHalfAngle(double phi)
{
    // At 0 and pi the tangent vanishes and a division by it would blow up; at plus or minus pi/2
    // it has no bound. An end_angle of 0 or 180 degrees ends up here, as its half is 0 or pi/2.
    return std::fabs(phi) < kEps || std::fabs(phi - GEOM_PI_2) < kEps || std::fabs(phi + GEOM_PI_2) < kEps ||
           std::fabs(phi - GEOM_PI) < kEps;
}

bool SameText(const CString& a, const CString& b)
{
    // Trimming changes the string in place, hence the copies. " Drill" and "DRILL " compare equal.
    CString ta = a, tb = b;
    ta.Trim();
    tb.Trim();
    return ta.CompareNoCase(tb) == 0;
}

bool Near(const CFormulaValue& a, const CFormulaValue& b) { return IsEqual(a.GetValue(), b.GetValue()); }

} // namespace

void Tool_RegisterStrings() { EnsureStrings(); }

// ---------------------------------------------------------------- cutting conditions

CCutConditions::CCutConditions()
{
    static const char* const kFeeds[TOOL_FEED_COUNT] = {"0",    "auto", "100%", "100%", "100%",
                                                         "0",    "100%", "100%", "100%", "100%"};
    for (int i = 0; i < TOOL_FEED_COUNT; ++i) {
        feeds[i] = kFeeds[i];
        // A work feed of 0 marks conditions as never evaluated, which is what lets EvaluateFeeds
        // compute them.
        feed_values[i] = 0.0;
    }
    cut_speed = "20";
    spindle = "1000";
    toothfeed.SetValue(0.1);
    feed_calc.SetValue(0.0);
    DSD.SetValue(1.0);
    DLD = "50%";
    coolant = 0;
    speed_calc = 0;
    units = 0;
    z_angle.SetValue(20.0);
    sens = 1;
}

void CCutConditions::Copy(const CCutConditions& source)
{
    if (&source == this)
        return;
    coolant = source.coolant;
    for (int i = 0; i < TOOL_FEED_COUNT; ++i) {
        feeds[i] = source.feeds[i];
        // The evaluated feeds travel with their texts, so a copy with a positive work feed is not
        // evaluated again.
        feed_values[i] = source.feed_values[i];
    }
    spindle = source.spindle;
    cut_speed = source.cut_speed;
    speed_calc = source.speed_calc;
    sens = source.sens;
    toothfeed = source.toothfeed;
    feed_calc = source.feed_calc;
    DLD = source.DLD;
    DSD = source.DSD;
    units = source.units;
    z_angle = source.z_angle;
}

bool CCutConditions::FeedValue(const CFormulaValue& feed, double& value, CWnd* dialog, int controlId) const
{
    CFormulaValue f;
    // Only the text goes into a local value, so the lower-casing and the replacement below leave
    // the stored feed as it was.
    f.text = feed.text;
    f.text.MakeLower();
    if (f.text.Find("auto") >= 0) {
        CString number;
        // Relies on the work feed being evaluated already. When it is 500, "auto/2" becomes
        // "500.000000/2".
        number.Format("%.6f", feed_values[FEED_WORK]);
        f.text.Replace("auto", number.GetString());
    }
    WORD error = 0;
    Evaluate_Formula(f, &error, nullptr, dialog, controlId);
    value = f.GetValue();
    // The percentage is applied after the evaluation: a number of 50 with a work feed of 500 gives
    // 250.
    if (f.text.Find('%') >= 0)
        value = value * feed_values[FEED_WORK] / 100.0;
    return error == 0;
}

bool CutConditions_Equal(const CCutConditions& a, const CCutConditions& b)
{
    if (a.coolant != b.coolant || a.sens != b.sens || a.units != b.units)
        return false;
    // These are compared as texts, so "0.1" and "0.10" count as different although they stand for
    // the same number.
    if (a.DLD.text != b.DLD.text || a.toothfeed.text != b.toothfeed.text || a.DSD.text != b.DSD.text)
        return false;
    // A difference in the speed that is not in use is ignored: with mode 0, two conditions at 1000
    // rev/min pass this test whatever their cut_speed.
    if (a.speed_calc == 1) {
        if (!Near(a.cut_speed, b.cut_speed))
            return false;
    } else if (!Near(a.spindle, b.spindle)) {
        return false;
    }
    // The bound stops one short, so FEED_HIDDEN never makes two conditions differ.
    for (int i = 0; i < TOOL_FEED_COUNT - 1; ++i)
        if (a.feeds[i].text != b.feeds[i].text)
            return false;
    return true;
}

// ---------------------------------------------------------------- tool record

CTool::CTool() : gl_list(0)
{
    // The reset does not touch gl_list, so the initialiser must set it: Tool_Clear_Shape would
    // pass a stray value to glDeleteLists.
    ToolParams_Reset(*this);
}

CTool::~CTool()
{
    // OpenGL deletes lists in the current context, so a drawn tool has to be destroyed while the
    // context that holds its list is current.
    Tool_Clear_Shape(*this);
}

double CTool::GetDiameter() const
{
    return Family == TOOL_FAMILY_TURN ? 2.0 * diameter.GetValue() : diameter.GetValue();
}

double CTool::GetCornerRadius() const
{
    if (Family != TOOL_FAMILY_MILL)
        return 0.0;
    if (type == 3 || type == 4)
        return end_length.GetValue();
    // A ball end stores no corner radius of its own; a diameter of 10 gives 5.
    if (type == 2)
        return diameter.GetValue() / 2.0;
    return 0.0;
}

// The cutting conditions and the drawn shape stay as they are. A new parameter field needs a line
// here and in ToolParams_Copy, and one in ToolParams_Equal if it helps to identify a tool.
void ToolParams_Reset(CTool& t)
{
    t.cor_length.SetValue(0.0);
    t.cor_radius.SetValue(0.0);
    t.cor_radius2.SetValue(0.0);
    t.description.Empty();
    t.poc_num.SetValue(0.0);
    t.diameter.SetValue(0.0);
    t.Family = 0;
    t.type = 0;
    t.orient_type = 0;
    t.br_fixe = 0;
    t.orient_angle.SetValue(0.0);
    t.retract_value.SetValue(0.0);
    t.end_angle.SetValue(0.0);
    t.end_length.SetValue(0.0);
    t.cut_length.SetValue(0.0);
    t.length.SetValue(0.0);
    // ComputedFeed multiplies by the teeth, so a default of 0 would turn the feed of a drill or
    // milling cutter into 0.
    t.teeth_nb.SetValue(1.0);
    t.support.Empty();
}

void ToolParams_Copy(const CTool& s, CTool& d)
{
    if (&s == &d)
        return;
    d.cor_length = s.cor_length;
    d.cor_radius = s.cor_radius;
    d.cor_radius2 = s.cor_radius2;
    d.description = s.description;
    d.poc_num = s.poc_num;
    d.diameter = s.diameter;
    d.Family = s.Family;
    d.type = s.type;
    d.orient_type = s.orient_type;
    d.br_fixe = s.br_fixe;
    d.orient_angle = s.orient_angle;
    d.retract_value = s.retract_value;
    d.end_angle = s.end_angle;
    d.end_length = s.end_length;
    d.cut_length = s.cut_length;
    d.length = s.length;
    d.teeth_nb = s.teeth_nb;
    d.support = s.support;
}

// The three family flags exclude each other, so at most one part of each condition can hold. For a
// milling cutter of type 6, the end length applies and the cutting length does not. Changing a
// case also changes which fields ToolParams_Equal and Tool_SameCutter compare.
bool ToolParam_Applies(int param, const CTool& t)
{
    const int f = t.Family, ty = t.type;
    const bool drill = f == TOOL_FAMILY_DRILL, mill = f == TOOL_FAMILY_MILL, turn = f == TOOL_FAMILY_TURN;
    switch (param) {
    case TOOLPARAM_CUT_LENGTH:
        return drill || (mill && ty != 6) || (turn && ty != 4 && ty != 9);
    case TOOLPARAM_LENGTH:
        return drill || mill || (turn && ty >= 6 && ty <= 9);
    case TOOLPARAM_COR_RADIUS2:
        return turn && ty == 7;
    case TOOLPARAM_TEETH_NB:
        return (drill && ty != 5) || mill;
    case TOOLPARAM_ORIENT_ANGLE:
        return (drill && ty == 4) || (turn && ty != 9);
    case TOOLPARAM_RETRACT_VALUE:
        return drill && ty == 4;
    case TOOLPARAM_END_ANGLE:
        return (drill && (ty == 0 || ty == 1)) || (mill && ty == 4) || turn;
    case TOOLPARAM_END_LENGTH:
        return (drill && (ty == 0 || ty == 5 || ty == 6)) || (mill && ty >= 3 && ty <= 6) ||
               (turn && ty != 3 && ty != 4 && ty != 7 && ty != 9);
    case TOOLPARAM_TURNING:
        return turn;
    case TOOLPARAM_BR_FIXE:
        return drill || turn;
    default:
        return false;
    }
}

// The arguments cannot be exchanged: wanted decides which parameters matter, and tool may be
// longer than it but not shorter.
bool Tool_SameCutter(const CTool& tool, const CTool& wanted)
{
    if (tool.Family != wanted.Family || tool.type != wanted.type || !Near(tool.diameter, wanted.diameter))
        return false;
    for (int param : {TOOLPARAM_END_ANGLE, TOOLPARAM_END_LENGTH, TOOLPARAM_ORIENT_ANGLE})
        if (ToolParam_Applies(param, wanted)) {
            const CFormulaValue& a = param == TOOLPARAM_END_ANGLE    ? tool.end_angle
                                     : param == TOOLPARAM_END_LENGTH ? tool.end_length
                                                                     : tool.orient_angle;
            const CFormulaValue& b = param == TOOLPARAM_END_ANGLE    ? wanted.end_angle
                                     : param == TOOLPARAM_END_LENGTH ? wanted.end_length
                                                                     : wanted.orient_angle;
            if (!Near(a, b))
                return false;
        }
    // The orientation of a drilling tool counts only when the wanted one has br_fixe at 1.
    if ((wanted.Family == TOOL_FAMILY_TURN || (wanted.Family == TOOL_FAMILY_DRILL && wanted.br_fixe == 1)) &&
        tool.orient_type != wanted.orient_type)
        return false;
    // It reaches as deep as the wanted one.
    if (ToolParam_Applies(TOOLPARAM_CUT_LENGTH, wanted) &&
        tool.cut_length.GetValue() < wanted.cut_length.GetValue() - 0.0005)
        return false;
    // The margin absorbs rounding: a wanted length of 80 accepts 79.9996 and refuses 79.99.
    if (ToolParam_Applies(TOOLPARAM_LENGTH, wanted) && tool.length.GetValue() < wanted.length.GetValue() - 0.0005)
        return false;
    return true;
}

bool ToolParams_Equal(const CTool& a, const CTool& b)
{
    if (a.Family != b.Family || a.type != b.type)
        return false;
    if (!Near(a.diameter, b.diameter) || !Near(a.cor_length, b.cor_length) || !Near(a.cor_radius, b.cor_radius))
        return false;
    // Asking about a alone is enough, since family and type were found equal above. Values left in
    // fields that do not apply are skipped and cannot tell two tools apart.
    if (ToolParam_Applies(TOOLPARAM_COR_RADIUS2, a) && !Near(a.cor_radius2, b.cor_radius2))
        return false;
    if (ToolParam_Applies(TOOLPARAM_CUT_LENGTH, a) && !Near(a.cut_length, b.cut_length))
        return false;
    if (ToolParam_Applies(TOOLPARAM_END_ANGLE, a) && !Near(a.end_angle, b.end_angle))
        return false;
    if (ToolParam_Applies(TOOLPARAM_END_LENGTH, a) && !Near(a.end_length, b.end_length))
        return false;
    if (ToolParam_Applies(TOOLPARAM_LENGTH, a) && !Near(a.length, b.length))
        return false;
    if (ToolParam_Applies(TOOLPARAM_ORIENT_ANGLE, a) && !Near(a.orient_angle, b.orient_angle))
        return false;
    if ((a.Family == TOOL_FAMILY_TURN || (a.Family == TOOL_FAMILY_DRILL && a.br_fixe == 1)) &&
        a.orient_type != b.orient_type)
        return false;
    if (a.Family != TOOL_FAMILY_MILL && a.br_fixe != b.br_fixe)
        return false;
    if (!Near(a.poc_num, b.poc_num))
        return false;
    if (a.Family == TOOL_FAMILY_DRILL && a.type == 4 && !Near(a.retract_value, b.retract_value))
        return false;
    if (ToolParam_Applies(TOOLPARAM_TEETH_NB, a) && !Near(a.teeth_nb, b.teeth_nb))
        return false;
    return SameText(a.support, b.support) && SameText(a.description, b.description);
}

CTool& Tool_Copy(const CTool& source, CTool& destination)
{
    if (&source == &destination)
        return destination;
    destination.cut_conditions.Copy(source.cut_conditions);
    ToolParams_Copy(source, destination);
    // The old drawing was made from the former dimensions, so it must not outlive them.
    Tool_Clear_Shape(destination);
    return destination;
}

bool Tool_Equal(const CTool& a, const CTool& b)
{
    return ToolParams_Equal(a, b) && CutConditions_Equal(a.cut_conditions, b.cut_conditions);
}

void Tool_Clear_Shape(CTool& tool)
{
    tool.shape_top.DeleteAll();
    tool.shape_side.DeleteAll();
    tool.shape_wire.DeleteAll();
    // Setting the list back to 0 after the deletion means a second call has nothing to delete.
    if (tool.gl_list != 0) {
        glDeleteLists(tool.gl_list, 1);
        tool.gl_list = 0;
    }
}

// ---------------------------------------------------------------- units and texts

void Tool_SetUnits(int toolUnits, int drawingUnits)
{
    g_toolUnits = toolUnits;
    g_drawingUnits = drawingUnits;
}

int Tool_GetToolUnits() { return g_toolUnits; }
int Tool_GetDrawingUnits() { return g_drawingUnits; }

CString Tool_GetCoordFormat() { return CString(g_drawingUnits != 0 ? "%9.4f" : "%9.3f"); }

void Tool_Type_Name(CString& out, const CTool& tool)
{
    EnsureStrings();
    const int t = tool.type;
    UINT id = 0;
    switch (tool.Family) {
    case TOOL_FAMILY_DRILL:
        if (t < 0 || t > 6)
            return;
        // Types 0 to 5 follow 4900 directly; type 6 has to jump because 4906 starts the milling
        // names.
        id = t == 6 ? 4908 : 4900 + t;
        break;
    case TOOL_FAMILY_MILL:
        if (t < 0 || t > 6)
            return;
        // The milling names lie in three runs: types 0 and 1 from 4906, 2 and 3 from 4909, 4 to 6
        // from 4921. Type 4 gives 4917 + 4 = 4921, "Fraise Conique".
        id = t <= 1 ? 4906 + t : (t <= 3 ? 4907 + t : 4917 + t);
        break;
    case TOOL_FAMILY_TURN:
        if (t < 0 || t > 9)
            return;
        id = 4911 + t;
        break;
    default:
        return;
    }
    out = LoadString(id);
}

CString Tool_Description(const CTool* tool)
{
    if (!tool)
        return CString("Outil non defini");
    const CString format = Tool_GetCoordFormat();
    CString name, text, number;
    // An unknown family or type leaves the name empty, and the description then starts with " P".
    Tool_Type_Name(name, *tool);
    name.Trim();
    text = name;
    number.Format(" P%d", Record_TruncToInt(tool->poc_num.GetValue()));
    text += number;
    CString description = tool->description;
    description.Trim();
    text += " ";
    text += description;
    text += tool->Family == TOOL_FAMILY_TURN ? " R" : " D";
    // The format pads to nine characters, so the trim is what brings "8.000" right up to its
    // letter. For a turning tool the stored nose radius is printed, not its double.
    number.Format(format.GetString(), tool->diameter.GetValue());
    number.Trim();
    text += number;
    text += " L";
    number.Format(format.GetString(), tool->length.GetValue());
    number.Trim();
    text += number;
    return text;
}

// ---------------------------------------------------------------- geometry of a tool

double Tool_Effective_Diameter(const CTool& tool, const double* depth)
{
    const double D = tool.diameter.GetValue(), R = D / 2.0;
    const double r = tool.end_length.GetValue(), CL = tool.cut_length.GetValue();
    const double theta = DegToRad(tool.end_angle.GetValue());
    // The diameter field holds a nose radius here, so its double is returned, as in GetDiameter.
    if (tool.Family == TOOL_FAMILY_TURN)
        return 2.0 * D;
    if (!depth)
        return D;
    const double x = std::fabs(*depth);

    auto asDrill = [&]() {
        const double phi = theta / 2.0;
        // This is the height of the point. With a diameter of 10 and a 90 degree point it is 5: a
        // depth of 2 cuts a width of 4, and from 5 on the full 10. A degenerate angle makes it 0,
        // so any depth cuts the full diameter.
        const double t = IsDegenerateHalfAngle(phi) ? 0.0 : R / std::tan(phi);
        return x >= t - kEps ? D : 2.0 * x * std::tan(phi);
    };

    if (tool.Family == TOOL_FAMILY_DRILL) {
        if (tool.type == 1)
            return asDrill();
        if (tool.type == 0) {
            // A pilot needs both its diameter and its length; lacking either, the tool is treated
            // as a plain point.
            if (r < kEps || CL < kEps)
                return asDrill();
            const double phi = theta / 2.0;
            // Past the pilot, the cone widens from the pilot's own width. With a diameter of 10, a
            // pilot 3 wide and 4 long and 90 degrees, a depth of 6 gives w = 2 and a width of 3 +
            // 4 = 7, capped at the diameter.
            if (x >= CL - kEps) {
                const double w = (x - CL) * std::tan(phi);
                return r / 2.0 + w > R - kEps ? D : r + 2.0 * w;
            }
            // Within the pilot, its small point comes first and its cylinder next. With the same
            // pilot t is 1.5, so a depth of 1 cuts 2 and a depth of 3 cuts 3.
            const double t = IsDegenerateHalfAngle(phi) ? 0.0 : (r / 2.0) / std::tan(phi);
            return x < t - kEps ? 2.0 * x * std::tan(phi) : r;
        }
        return D;
    }
    if (tool.Family != TOOL_FAMILY_MILL)
        return D;
    switch (tool.type) {
    case 2:
        // Beyond R the chord formula would narrow again, so the depth is tested first. A diameter
        // of 10 at depth 2 gives sqrt(25 - 9) = 4, a width of 8.
        return x >= R - kEps ? D : 2.0 * std::sqrt(R * R - (R - x) * (R - x));
    case 3:
        // The flat bottom has radius R - r and the corner arc adds the rest. Diameter 20, corner 5
        // and depth 2 give 2 * (5 + 4) = 18.
        return x >= r - kEps ? D : 2.0 * (R - r + std::sqrt(r * r - (r - x) * (r - x)));
    case 4: {
        // The profile is a flat of radius R, a corner arc of radius r, then a cone leaning theta
        // from the axis. Arc and cone meet at radius P and height Q. With r = 0, R = 5 and 45
        // degrees, P is 5 and Q is 0, so a depth of 3 gives 16. Above the cutting length the width
        // stops growing.
        const double P = R + r * std::cos(theta), Q = r - r * std::sin(theta);
        if (x >= CL - kEps)
            return 2.0 * (P + std::tan(theta) * (CL - Q));
        if (x >= Q - kEps)
            return 2.0 * (P + std::tan(theta) * (x - Q));
        return 2.0 * (R + std::sqrt(r * r - (r - x) * (r - x)));
    }
    case 6:
        return x > r - kEps ? D : D + 2.0 * (r - std::sqrt(r * r - x * x));
    default:
        return D;
    }
}

// Works back through the profiles of Tool_Effective_Diameter, so a change to a tool's shape has to
// be made in both functions. A listed type too narrow for the width answers with floor.
double Tool_Height_At_Diameter(double width, double floor, const CTool& tool)
{
    const double D = tool.diameter.GetValue(), R = D / 2.0;
    const double r = tool.end_length.GetValue(), CL = tool.cut_length.GetValue();
    const double theta = DegToRad(tool.end_angle.GetValue());
    const double w = width, x = w / 2.0;
    const double phi = theta / 2.0;
    const bool halfDegenerate = std::fabs(phi) < kEps || std::fabs(phi - GEOM_PI_2) < kEps || std::fabs(phi - GEOM_PI) < kEps;

    if (tool.Family == TOOL_FAMILY_TURN)
        return 0.0;
    if (tool.Family == TOOL_FAMILY_DRILL) {
        switch (tool.type) {
        case 1:
            if (D < w)
                return floor;
            if (halfDegenerate)
                return 0.0;
            // The tip goes below the surface by the height at which the point is as wide as asked.
            // A 90 degree point and a width of 4 give -2, or -1 when floor is -1.
            return NotBelow(-x / std::tan(phi), floor);
        case 0:
            if (D < w)
                return floor;
            // When the pilot is wider than the groove, its point alone makes the cut, which is the
            // same sum as for a tool without a pilot.
            if (std::fabs(CL) < kEps || std::fabs(r) < kEps || r > w) {
                if (halfDegenerate)
                    return 0.0;
                return NotBelow(-x / std::tan(phi), floor);
            }
            if (halfDegenerate)
                return -CL;
            // The full pilot length goes in first, then the part of the cone that widens from r to
            // w. A pilot 3 wide and 4 long at 90 degrees and a width of 7 give -(4 + 2) = -6.
            return NotBelow(-(CL + ((w - r) / 2.0) / std::tan(phi)), floor);
        case 2: case 3: case 4: case 5: case 6:
            return D > w ? 0.0 : floor;
        default:
            return 0.0;
        }
    }
    if (tool.Family != TOOL_FAMILY_MILL)
        return 0.0;
    switch (tool.type) {
    case 0: case 1: case 5:
        return D > w ? 0.0 : floor;
    case 2:
        if (D < w)
            return floor;
        // The height of the ball under a chord: diameter 10 and width 8 give -(5 - 3) = -2.
        return NotBelow(-(R - std::sqrt(R * R - x * x)), floor);
    case 3: {
        if (D < w)
            return floor;
        const double c = R - r;
        // A groove no wider than the flat bottom is cut as soon as the tip touches. Otherwise the
        // arc decides: diameter 20, corner 5 and width 18 give x - c = 4 and a result of -(5 - 3)
        // = -2.
        if (x <= c)
            return 0.0;
        return NotBelow(-(r - std::sqrt(r * r - (x - c) * (x - c))), floor);
    }
    case 4: {
        if (D > w)
            return 0.0;
        const double R0 = R, P = R0 + r * std::cos(theta), Q = r - r * std::sin(theta);
        // The radius at the top of the cutting length, the widest the cone gets; a groove wider
        // than twice this is out of reach.
        const double S = P + std::tan(theta) * (CL - Q);
        if (2.0 * S < w)
            return floor;
        // Up to twice P the width falls on the corner arc, and from there on the cone. With r = 0,
        // R = 5, 45 degrees and a width of 16, the cone gives -(0 + 3) = -3.
        if (2.0 * P > w)
            return NotBelow(-(r - std::sqrt(r * r - (x - R0) * (x - R0))), floor);
        return NotBelow(-(Q + (x - P) / std::tan(theta)), floor);
    }
    case 6: {
        if (D + 2.0 * r < w)
            return floor;
        if (D >= w)
            return 0.0;
        const double s = std::sqrt(r * r - (r - (x - R)) * (r - (x - R)));
        return s < floor ? floor : s;
    }
    default:
        return 0.0;
    }
}

void Tool_Offset_Dimensions(double delta, CTool& tool)
{
    // The delta goes on the whole diameter, not on each side: 10 with a delta of 1 becomes 11. For
    // a turning tool this changes the nose radius and nothing else.
    const double d = tool.diameter.GetValue() + delta;
    tool.diameter.SetValue(d < 0.0 ? 0.0 : d);
    if (tool.Family == TOOL_FAMILY_TURN)
        return;
    if (tool.Family == TOOL_FAMILY_MILL) {
        const double r = tool.end_length.GetValue() + delta;
        if (tool.type == 3 || tool.type == 4)
            tool.end_length.SetValue(r < 0.0 ? 0.0 : r);
        else if (tool.type == 6)
            tool.end_length.SetValue(r);
        return;
    }
    if (tool.Family == TOOL_FAMILY_DRILL && tool.type == 0) {
        // Of a centre drill's pilot, only the length follows the delta; its diameter stays.
        const double cl = tool.cut_length.GetValue() + delta;
        tool.cut_length.SetValue(cl < 0.0 ? 0.0 : cl);
    }
}

void Tool_Add_Allowance(CTool& tool, double a)
{
    Tool_Offset_Dimensions(a, tool);
    // The offset has already added the allowance once. A drill of 10 with an allowance of 0.5 thus
    // ends at 11 and a milling cutter at 10.5, while a centre drill's pilot length grows by 0.5
    // only.
    if (tool.Family == TOOL_FAMILY_DRILL) {
        const double d = tool.diameter.GetValue() + a;
        tool.diameter.SetValue(d < 0.0 ? 0.0 : d);
    }
}

// ---------------------------------------------------------------- checks

CString Tool_Missing_Fields(const CTool& tool)
{
    if (tool.Family == TOOL_FAMILY_TURN)
        return CString();
    const double D = tool.diameter.GetValue();
    // Names as the tool list shows them.
    const CString diameter("Diametre");
    if (tool.Family == TOOL_FAMILY_MILL && tool.type == 4) {
        // A cone is defined by any one of its tip diameter, its height and its angle.
        if (D <= 0.0 && std::fabs(tool.cut_length.GetValue()) < kEps && std::fabs(tool.end_angle.GetValue()) < kEps)
            return diameter + ", (L1) Lg Coupe ou angle";
        return CString();
    }
    CString out;
    if (D <= 0.0)
        out = diameter;
    if (tool.length.GetValue() <= 0.0) {
        if (!out.IsEmpty())
            out += ", ";
        out += "(L2) L.Depassante";
    }
    return out;
}

// Corrections go straight into the tool and remain there even when a later check refuses it.
// Turning tools pass unchanged.
bool Tool_Validate(CTool& tool)
{
    EnsureStrings();
    if (tool.Family == TOOL_FAMILY_TURN)
        return true;
    const double D = tool.diameter.GetValue();
    if (tool.Family == TOOL_FAMILY_DRILL && tool.type == 0) {
        // The order matters: the second test sees the 0 that the first may have stored, so a pilot
        // lacking either dimension loses both.
        if (tool.end_length.GetValue() < kEps)
            tool.cut_length.SetValue(0.0);
        if (tool.cut_length.GetValue() < kEps)
            tool.end_length.SetValue(0.0);
    }
    if (tool.Family == TOOL_FAMILY_DRILL && tool.type >= 2)
        tool.end_angle.SetValue(0.0);
    // The torus formulas need the corner radius within the cutter's radius.
    if (tool.Family == TOOL_FAMILY_MILL && tool.type == 3 && tool.end_length.GetValue() > D / 2.0) {
        AfxMessageBox(static_cast<UINT>(IDS_TOOL_TORUS_RADIUS), MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    // The torus check has run by now, so a torus cutter with a corner radius but no diameter gets
    // the radius message instead of this one.
    const CString missing = Tool_Missing_Fields(tool);
    if (!missing.IsEmpty()) {
        CString text;
        AfxLoadString(IDS_TOOL_INCOMPLETE, text);
        text += Utf8ToCp1252("\n\nValeur manquante : ").c_str();
        text += missing;
        AfxMessageBox(text.GetString(), MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    // A cutting length of 50 on a tool of 30 becomes 30 on a tool of 50.
    if (tool.cut_length.GetValue() > tool.length.GetValue())
        CFormulaValue_Swap(tool.cut_length, tool.length);
    return true;
}

double CCutConditions::ComputedFeed(const CTool* tool) const
{
    const double T = tool ? tool->teeth_nb.GetValue() : 1.0, F = toothfeed.GetValue();
    const double N = spindle.GetValue(), V = cut_speed.GetValue();
    const double P = tool ? tool->end_length.GetValue() : 0.0;
    const bool turning = tool && tool->Family == TOOL_FAMILY_TURN;
    const bool tap = tool && tool->Family == TOOL_FAMILY_DRILL && tool->type == 5;
    if (units == 1) {
        if (turning)
            return F;
        // For a tap, end_length is the pitch; when it is 0 the toothfeed takes its place.
        if (tap)
            return P == 0.0 ? F : P;
        return T * F;
    }
    if (turning)
        return speed_calc == 1 ? V * F : N * F;
    // A tap has to advance by one pitch per turn: a pitch of 1.5 at 1000 rev/min gives 1500.
    if (tap)
        return P == 0.0 ? N * F : N * P;
    // At 1000 rev/min, two teeth at 0.1 each give 200.
    return N * T * F;
}

bool CCutConditions::EvaluateFeeds(const CTool* tool)
{
    // A positive work feed ends the call at once, even if a text has changed since. To have the
    // feeds worked out again, set it back to 0 first.
    if (feed_values[FEED_WORK] > 0.0)
        return true;
    feed_calc.SetValue(ComputedFeed(tool));
    CString text = feeds[FEED_WORK].GetText();
    text.MakeLower();
    // Here "auto" stands for the computed feed, whereas in FeedValue it stands for the work feed
    // that this step is about to produce.
    text.Replace("auto", feed_calc.GetText().GetString());
    const int percent = text.Find('%');
    // The work feed has no other feed to be a share of, so the text is cut at the sign and "200%"
    // gives 200.
    if (percent >= 0)
        text = text.Left(percent);
    CFormulaValue work;
    work = text.GetString();
    feed_values[FEED_WORK] = work.GetValue();
    // These texts may refer to the work feed, so they wait until it is stored. Index 1 is already
    // done, and index 9 keeps the value it had.
    for (int i : {2, 3, 4, 5, 6, 7, 8, 0})
        FeedValue(feeds[i], feed_values[i]);
    return feed_values[FEED_WORK] > 0.0;
}
