// The profile plug-in ellipse: "Contour elliptique", an ellipse about the shape's origin, its
// large diameter along X, as one exact rational quadratic B-spline.
#include <cmath>
#include <cstdio>

#include "base/CArchive.h"
#include "shapes/plugins/framework/ProfilsPageGeom.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

enum : UINT { IDC_SMALL = 1000, IDC_LARGE = 1001 };

// Holds the two diameters beside the common placement fields, stores them as two text lines and on
// OK emits a single closed spline record.
class CEllipsePage : public CProfils_Page_Geom {
public:
    explicit CEllipsePage(CPtrList* list) : CProfils_Page_Geom(IDD, list) { SetPictureSize(374, 261); }

    // An ellipse 2 x 1 with its large diameter above it and its small one at its left.
    void Picture(std::vector<Polyline>& outline, std::vector<Polyline>& dims) const override
    {
        Polyline e;
        // 73 points in steps of 5 degrees; the last falls on the first and closes the drawing.
        for (int i = 0; i <= 72; ++i)
            e.push_back({20 * std::cos(i * kPi / 36), 10 * std::sin(i * kPi / 36)});
        outline.push_back(e);
        dims.push_back({{-20, 14}, {20, 14}});
        dims.push_back({{-20, 11}, {-20, 16}});
        dims.push_back({{20, 11}, {20, 16}});
        dims.push_back({{-24, -10}, {-24, 10}});
        dims.push_back({{-26, -10}, {-21, -10}});
        dims.push_back({{-26, 10}, {-21, 10}});
        dims.push_back({{-22, 0}, {22, 0}});
        dims.push_back({{0, -12}, {0, 12}});
    }

    void CopyVars(const CGeomPage& other) override
    {
        CProfils_Page_Geom::CopyVars(other);
        if (auto* o = dynamic_cast<const CEllipsePage*>(&other)) {
            large = o->large;
            small = o->small;
        }
    }

    // Replaces the value only by a finite number that matches the format, so a damaged line keeps
    // the old diameter.
    static void Scan(const CString& l, const char* format, double& into)
    {
        double v = 0;
        if (std::sscanf(l.GetString(), format, &v) == 1 && std::isfinite(v))
            into = v;
    }

    void Serialize(CArchive& ar) override
    {
        if (ar.IsStoring()) {
            char line[128];
            // The loading branch expects this order, large diameter first.
            std::snprintf(line, sizeof line, "   GRAND DIAMETRE=%lf\n", large);
            ar.WriteString(line);
            std::snprintf(line, sizeof line, "   PETIT DIAMETRE=%lf\n", small);
            ar.WriteString(line);
            return;
        }
        CString l;
        if (!ar.ReadString(l))
            return;
        if (l.Find("GRAND DIAMETRE=") >= 0) {
            Scan(l, "   GRAND DIAMETRE=%lf", large);
        } else if (l.Find("PROFIL SPECIFICS PARAMETERS END") >= 0) {
            // The end marker in first place means that no diameters were stored. Returning here
            // avoids consuming a line that follows the block.
            return;
        }
        // An unknown first line does not stop the loading: the second line is still tried for the
        // small diameter.
        if (ar.ReadString(l) && l.Find("PETIT DIAMETRE=") >= 0)
            Scan(l, "   PETIT DIAMETRE=%lf", small);
    }

    void BuildTemplate(CDialogTemplate& t) override
    {
        BuildCommon(t, "D\xE9" "finition Ellipse", 376, 182,
                    Places{245, 65, 212, 132, 235, 121, 302, 95, 259, 98, 275, 153, 66, 171, 155});
        PlaceEdit(t, IDC_LARGE, 88, 34);
        PlaceEdit(t, IDC_SMALL, 13, 122);
    }

    void DoDataExchange(CDataExchange* pDX) override
    {
        CProfils_Page_Geom::DoDataExchange(pDX);
        DDX_Text(pDX, IDC_SMALL, small);
        // The range check applies to the control exchanged last, so each DDV call must directly
        // follow the DDX call of its own field.
        DDV_MinMaxDouble(pDX, small, 0.0, 999999.9999);
        DDX_Text(pDX, IDC_LARGE, large);
        DDV_MinMaxDouble(pDX, large, 0.0, 999999.9999);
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
        AddToDescription(" GR", large);
        AddToDescription(" PR", small);
        // a and b are the half axes; w = cos 45 degrees is the weight that makes a quadratic
        // quarter an exact conic arc.
        const double a = large * 0.5, b = small * 0.5, w = 1.0 / std::sqrt(2.0);
        // L approximates the circumference as pi * sqrt(2 (a² + b²)), which is exact for a circle:
        // a = b = r gives 2 pi r. It sets the parameter range only; scaling all knots alike does
        // not change the curve.
        const double L = std::sqrt(a * a + b * b) * std::sqrt(2.0) * kPi;
        // The division undoes the product, so the corner points carry plain coordinates with the
        // weight beside them, not coordinates multiplied by it.
        const double aw = a * w / w, bw = b * w / w;
        // Points on the axes have weight 1 and alternate with the corners of the enclosing
        // rectangle, clockwise from (a, 0). Diameters 40 and 20 give (20, 0), (20, -10), (0, -10)
        // and so on; the ninth point repeats the first to close the curve.
        const double points[9][4] = {{a, 0, 0, 1},   {aw, -bw, 0, w}, {0, -b, 0, 1}, {-aw, -bw, 0, w}, {-a, 0, 0, 1},
                                     {-aw, bw, 0, w}, {0, b, 0, 1},    {aw, bw, 0, w}, {a, 0, 0, 1}};
        // Nine points of degree 2 need 9 + 2 + 1 = 12 knots. The triple end knots make the curve
        // start and end on its end points, and each double inner knot makes it pass through an
        // axis point, one quarter of L per quadrant.
        const double knots[12] = {0, 0, 0, L / 4, L / 4, L / 2, L / 2, 3 * L / 4, 3 * L / 4, L, L, L};
        Append(new CPROFILS_USER_SPLINE(&points[0][0], 9, knots, 2, 0.0, L));
        CProfils_Page_Geom::OnOK();
    }

    double large = 0;
    double small = 0;
};

} // namespace

const char* ProfilsPlugin_String(unsigned id)
{
    switch (id) {
    case 134: return "Contour elliptique";
    case 135: return "D\xE9" "finition d'un contour elliptique param\xE9tr\xE9";
    default: return "";
    }
}

PROFILS_PLUGIN_EXPORT CProfils_Page_Geom* Create_Profils_Page_Geom(CPtrList* list)
{
    return new CEllipsePage(list);
}
