// The profile plug-in slotshape: "Oblong circulaire", a slot bent along a circle about the
// shape's origin, between an inner and an outer arc, closed by two half circles.
#include <cmath>
#include <cstdio>

#include "base/CArchive.h"
#include "shapes/plugins/framework/ProfilsPageGeom.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
double Rad(double deg) { return deg * kPi / 180.0; }

enum : UINT { IDC_REXT = 1000, IDC_RINT = 1001, IDC_OPEN = 1002 };

class CSlotPage : public CProfils_Page_Geom {
public:
    explicit CSlotPage(CPtrList* list) : CProfils_Page_Geom(IDD, list) { SetPictureSize(312, 223); }

    // A slot of 60 degrees between the radii 10 and 20: the outer radius to the upper left,
    // the inner one beside its arc, the open angle by the X axis.
    void Picture(std::vector<Polyline>& outline, std::vector<Polyline>& dims) const override
    {
        const double t = Rad(60);
        outline.push_back(ArcPoints(15, 0, 5, kPi, 2 * kPi));
        outline.push_back(ArcPoints(0, 0, 10, 0, t));
        outline.push_back(ArcPoints(15 * std::cos(t), 15 * std::sin(t), 5, t, t + kPi));
        outline.push_back(ArcPoints(0, 0, 20, t, 0));
        dims.push_back({{0, 0}, {-20 * std::sin(Rad(30)) * 0.9, 20 * std::cos(Rad(30)) * 0.9}});
        dims.push_back({{0, 0}, {10 * std::cos(Rad(30)) * -0.2, -6}});
        dims.push_back({{0, 0}, {22, 0}});
        dims.push_back({{0, 0}, {22 * std::cos(t), 22 * std::sin(t)}});
        dims.push_back(ArcPoints(0, 0, 6, 0, t));
    }

    void CopyVars(const CGeomPage& other) override
    {
        CProfils_Page_Geom::CopyVars(other);
        if (auto* o = dynamic_cast<const CSlotPage*>(&other)) {
            openAngle = o->openAngle;
            rExt = o->rExt;
            rInt = o->rInt;
        }
    }

    void Serialize(CArchive& ar) override
    {
        if (ar.IsStoring()) {
            char line[128];
            std::snprintf(line, sizeof line, "   EXTERNAL RADIUS=%lf\n", rExt);
            ar.WriteString(line);
            std::snprintf(line, sizeof line, "   INTERNAL RADIUS=%lf\n", rInt);
            ar.WriteString(line);
            std::snprintf(line, sizeof line, "   OPEN ANGLE=%lf\n", openAngle);
            ar.WriteString(line);
            return;
        }
        const char* formats[3] = {"   EXTERNAL RADIUS=%lf", "   INTERNAL RADIUS=%lf", "   OPEN ANGLE=%lf"};
        double* values[3] = {&rExt, &rInt, &openAngle};
        for (int i = 0; i < 3; ++i) {
            CString l;
            if (!ar.ReadString(l))
                return;
            double v = 0;
            if (std::sscanf(l.GetString(), formats[i], &v) == 1 && std::isfinite(v))
                *values[i] = v;
        }
    }

    void BuildTemplate(CDialogTemplate& t) override
    {
        BuildCommon(t, "D\xE9" "finition Oblong Circulaire", 373, 157,
                    Places{165, 96, 224, 26, 247, 15, 314, 48, 271, 51, 280, 69, 74, 173, 71});
        PlaceEdit(t, IDC_REXT, 7, 7);
        PlaceEdit(t, IDC_RINT, 65, 78);
        PlaceEdit(t, IDC_OPEN, 98, 105);
    }

    void DoDataExchange(CDataExchange* pDX) override
    {
        CProfils_Page_Geom::DoDataExchange(pDX);
        DDX_Text(pDX, IDC_OPEN, openAngle);
        DDV_MinMaxDouble(pDX, openAngle, -360.0, 360.0);
        DDX_Text(pDX, IDC_REXT, rExt);
        DDV_MinMaxDouble(pDX, rExt, 0.0, 999999.9999);
        DDX_Text(pDX, IDC_RINT, rInt);
        DDV_MinMaxDouble(pDX, rInt, 0.0, 999999.9999);
    }

    BOOL OnInitDialog() override
    {
        CProfils_Page_Geom::OnInitDialog();
        UpdateData(FALSE);
        return TRUE;
    }

    void OnOK() override
    {
        BeginDescription();
        AddToDescription(" REXT", rExt);
        AddToDescription(" RINT", rInt);
        AddToDescription(" ANG", openAngle);
        const double t = Rad(openAngle), h = Rad(openAngle / 2);
        const double m = (rExt + rInt) / 2, w = rExt - rInt;
        const double c = std::cos(t), s = std::sin(t);
        Append(new CPROFILS_USER_ARC(rExt, 0, 0, rInt, 0, 0, m, (rExt - rInt) * -0.5, 0));
        Append(new CPROFILS_USER_ARC(rInt, 0, 0, rInt * c, rInt * s, 0, rInt * std::cos(h), rInt * std::sin(h), 0));
        Append(new CPROFILS_USER_ARC(rInt * c, rInt * s, 0, rExt * c, rExt * s, 0, m * c - (w / 2) * s,
                                     m * s + (w / 2) * c, 0));
        Append(new CPROFILS_USER_ARC(rExt * c, rExt * s, 0, rExt, 0, 0, rExt * std::cos(h), rExt * std::sin(h), 0));
        CProfils_Page_Geom::OnOK();
    }

    double openAngle = 0;
    double rExt = 0;
    double rInt = 0;
};

} // namespace

const char* ProfilsPlugin_String(unsigned id)
{
    switch (id) {
    case 134: return "Oblong circulaire";
    case 135: return "D\xE9" "finition d'un contour oblong circulaire param\xE9tr\xE9";
    default: return "";
    }
}

PROFILS_PLUGIN_EXPORT CProfils_Page_Geom* Create_Profils_Page_Geom(CPtrList* list)
{
    return new CSlotPage(list);
}
