// The profile plug-in cercle: "Contour circulaire", a circle about the shape's origin as its
// upper and lower half circles.
#include <cmath>
#include <cstdio>

#include "base/CArchive.h"
#include "shapes/plugins/framework/ProfilsPageGeom.h"

namespace {

enum : UINT { IDC_DIAMETER = 1001 };

// Adds one value, the diameter, to the common placement fields. On OK the page turns it into the
// description text and two arc records.
class CCirclePage : public CProfils_Page_Geom {
public:
    explicit CCirclePage(CPtrList* list) : CProfils_Page_Geom(IDD, list) { SetPictureSize(374, 261); }

    // A circle with its diameter across, the field at its upper left.
    void Picture(std::vector<Polyline>& outline, std::vector<Polyline>& dims) const override
    {
        outline.push_back(ArcPoints(0, 0, 10, 0, 2 * 3.14159265358979323846));
        // The slanted line ends on the circle itself: 10 * cos 45 degrees = 7.07. The two axes
        // reach 2 beyond it.
        dims.push_back({{-7.07, 7.07}, {7.07, -7.07}});
        dims.push_back({{-12, 0}, {12, 0}});
        dims.push_back({{0, -12}, {0, 12}});
    }

    void CopyVars(const CGeomPage& other) override
    {
        CProfils_Page_Geom::CopyVars(other);
        // A page of another kind has no diameter to give, so the present one stays.
        if (auto* o = dynamic_cast<const CCirclePage*>(&other))
            diameter = o->diameter;
    }

    void Serialize(CArchive& ar) override
    {
        if (ar.IsStoring()) {
            char line[128];
            std::snprintf(line, sizeof line, "   DIAMETRE=%lf\n", diameter);
            ar.WriteString(line);
            return;
        }
        CString l;
        if (!ar.ReadString(l))
            return;
        double v = 0;
        // sscanf also accepts "nan" and "inf", which the isfinite test keeps out; an unreadable
        // line leaves the diameter as it was.
        if (std::sscanf(l.GetString(), "   DIAMETRE=%lf", &v) == 1 && std::isfinite(v))
            diameter = v;
        // A second line is consumed and its text dropped, so loading moves the archive on by two
        // lines.
        ar.ReadString(l);
    }

    void BuildTemplate(CDialogTemplate& t) override
    {
        // The caption is split after \xE9 because the f that follows is a hex digit and would be
        // taken into the escape.
        BuildCommon(t, "D\xE9" "finition Cercle", 376, 182,
                    Places{245, 65, 212, 132, 235, 121, 302, 95, 259, 98, 272, 151, 69, 174, 154});
        PlaceEdit(t, IDC_DIAMETER, 26, 26);
    }

    void DoDataExchange(CDataExchange* pDX) override
    {
        CProfils_Page_Geom::DoDataExchange(pDX);
        DDX_Text(pDX, IDC_DIAMETER, diameter);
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
        AddToDescription(" D", diameter);
        // The sign is dropped, so -20 and 20 both give radius 10, while the description keeps the
        // sign as entered.
        const double r = std::fabs(diameter * 0.5);
        // The first arc ends at (r, 0), where the second begins, and the second returns to (-r,
        // 0), which closes the contour. Records and description must be complete before the base
        // OnOK.
        Append(new CPROFILS_USER_ARC(-r, 0, 0, r, 0, 0, 0, r, 0));
        Append(new CPROFILS_USER_ARC(r, 0, 0, -r, 0, 0, 0, -r, 0));
        CProfils_Page_Geom::OnOK();
    }

    double diameter = 0;
};

} // namespace

const char* ProfilsPlugin_String(unsigned id)
{
    switch (id) {
    case 134: return "Contour circulaire";
    case 135: return "D\xE9" "finition d'un contour circulaire param\xE9tr\xE9";
    default: return "";
    }
}

PROFILS_PLUGIN_EXPORT CProfils_Page_Geom* Create_Profils_Page_Geom(CPtrList* list)
{
    return new CCirclePage(list);
}
