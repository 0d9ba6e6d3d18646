// The profile plug-in slotshape: "Oblong circulaire", a slot bent along a circle about the
// shape's origin, between an inner and an outer arc, closed by two half circles.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <vector>

#include "base/CArchive.h"
#include "base/msgbox.h"
#include "shapes/plugins/framework/ProfilsPageGeom.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
double Rad(double deg) { return deg * kPi / 180.0; }

struct Pt {
    double x, y;
};
using SlotArc = std::array<Pt, 3>;  // start, end, middle

// The four arcs of the slot: the end cap on the X axis, the inner edge, the end cap at the open
// angle and the outer edge run back to the start.
std::array<SlotArc, 4> SlotArcs(double openAngle, double rExt, double rInt)
{
    const double t = Rad(openAngle), h = Rad(openAngle / 2);
    const double m = (rExt + rInt) / 2, w = rExt - rInt;
    const double c = std::cos(t), s = std::sin(t);
    return {{{{{rExt, 0}, {rInt, 0}, {m, (rExt - rInt) * -0.5}}},
             {{{rInt, 0}, {rInt * c, rInt * s}, {rInt * std::cos(h), rInt * std::sin(h)}}},
             {{{rInt * c, rInt * s}, {rExt * c, rExt * s}, {m * c - (w / 2) * s, m * s + (w / 2) * c}}},
             {{{rExt * c, rExt * s}, {rExt, 0}, {rExt * std::cos(h), rExt * std::sin(h)}}}}};
}

// Points along the arc from its start through its middle to its end (the three points when
// they do not make a circle).
void AddArcPoints(const SlotArc& a, std::vector<Pt>& out)
{
    const Pt &p1 = a[0], &p2 = a[1], &pm = a[2];
    const double d = 2 * (p1.x * (pm.y - p2.y) + pm.x * (p2.y - p1.y) + p2.x * (p1.y - pm.y));
    const double size = std::max({std::hypot(p1.x - pm.x, p1.y - pm.y), std::hypot(p2.x - pm.x, p2.y - pm.y), 1e-12});
    if (std::fabs(d) < 1e-12 * size * size) {
        out.push_back(p1);
        out.push_back(pm);
        out.push_back(p2);
        return;
    }
    auto sq = [](const Pt& p) { return p.x * p.x + p.y * p.y; };
    const double cx = (sq(p1) * (pm.y - p2.y) + sq(pm) * (p2.y - p1.y) + sq(p2) * (p1.y - pm.y)) / d;
    const double cy = (sq(p1) * (p2.x - pm.x) + sq(pm) * (p1.x - p2.x) + sq(p2) * (pm.x - p1.x)) / d;
    const double r = std::hypot(p1.x - cx, p1.y - cy);
    const double a1 = std::atan2(p1.y - cy, p1.x - cx);
    auto ccw = [](double from, double to) {
        double v = std::fmod(to - from, 2 * kPi);
        return v < 0 ? v + 2 * kPi : v;
    };
    double sweep = ccw(a1, std::atan2(p2.y - cy, p2.x - cx));
    // Clockwise when the middle is not on the counter-clockwise way.
    if (ccw(a1, std::atan2(pm.y - cy, pm.x - cx)) > sweep)
        sweep -= 2 * kPi;
    constexpr int n = 240;
    for (int i = 0; i <= n; ++i) {
        const double u = a1 + sweep * i / n;
        out.push_back({cx + r * std::cos(u), cy + r * std::sin(u)});
    }
}

double SegmentDistance(const Pt& a, const Pt& b, const Pt& c, const Pt& d)
{
    auto cross = [](const Pt& o, const Pt& p, const Pt& q) { return (p.x - o.x) * (q.y - o.y) - (p.y - o.y) * (q.x - o.x); };
    const double d1 = cross(a, b, c), d2 = cross(a, b, d), d3 = cross(c, d, a), d4 = cross(c, d, b);
    if (((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0)))
        return 0;
    auto toSegment = [](const Pt& p, const Pt& s, const Pt& e) {
        const double dx = e.x - s.x, dy = e.y - s.y, l2 = dx * dx + dy * dy;
        double u = l2 > 0 ? ((p.x - s.x) * dx + (p.y - s.y) * dy) / l2 : 0;
        u = std::clamp(u, 0.0, 1.0);
        return std::hypot(p.x - s.x - u * dx, p.y - s.y - u * dy);
    };
    return std::min({toSegment(a, c, d), toSegment(b, c, d), toSegment(c, a, b), toSegment(d, a, b)});
}

// Whether the slot's outline meets itself anywhere but at the joints of its consecutive arcs.
// The end caps are half circles of diameter w centred on the middle circle at the angles 0 and
// the open angle, d apart: bulging away from the slot (positive angles) they meet across the
// gap when the slot covers half a turn or more and d is at most w; bulging into it (negative
// angles) they meet inside the slot while it covers less than half a turn and d is below w.
// Any other crossing is found on the outline itself, the arcs cut finely.
static bool Slot_Outline_Crosses(double openAngle, double rExt, double rInt)
{
    const double m = (rExt + rInt) / 2, w = rExt - rInt, turn = std::fabs(openAngle);
    const double d = 2 * m * std::sin(Rad(turn) / 2);
    const double slack = 1e-9 * std::max(1.0, rExt);
    if (openAngle >= 0 && turn >= 180 && d <= w + slack)
        return true;
    if (openAngle < 0 && turn < 180 && d < w - slack)
        return true;
    std::vector<Pt> ring;
    for (const SlotArc& a : SlotArcs(openAngle, rExt, rInt))
        AddArcPoints(a, ring);
    double size = 0;
    for (const Pt& p : ring)
        size = std::max({size, std::fabs(p.x), std::fabs(p.y)});
    // Points this near are one; segments meet when they cross or touch (the joints of a slot
    // whose caps bulge into it are cusps, where the outline comes back along itself).
    const double tol = std::max(size, 1.0) * 1e-9;
    const double touch = std::max(size, 1.0) * 1e-12;
    // The ring without repeated points; the last point is the first one.
    std::vector<Pt> pts;
    for (const Pt& p : ring)
        if (pts.empty() || std::hypot(p.x - pts.back().x, p.y - pts.back().y) > tol)
            pts.push_back(p);
    while (pts.size() > 1 && std::hypot(pts.back().x - pts.front().x, pts.back().y - pts.front().y) <= tol)
        pts.pop_back();
    const size_t n = pts.size();
    if (n < 3)
        return true;
    for (size_t i = 0; i < n; ++i)
        for (size_t j = i + 2; j < n; ++j) {
            if (i == 0 && j == n - 1)
                continue;
            if (SegmentDistance(pts[i], pts[(i + 1) % n], pts[j], pts[(j + 1) % n]) <= touch)
                return true;
        }
    return false;
}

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

    // OK refuses a slot whose outline would cross itself; the page stays on the field to mend.
    BOOL OnApply() override
    {
        if (!UpdateData(TRUE))
            return FALSE;
        UINT field = 0;
        const char* text = nullptr;
        if (!(rExt > rInt)) {
            field = IDC_REXT;
            text = "Erreur: Le rayon ext\xE9rieur doit \xEAtre plus grand que le rayon int\xE9rieur";
        } else if (Slot_Outline_Crosses(openAngle, rExt, rInt)) {
            field = IDC_OPEN;
            text = "Erreur: Les extr\xE9mit\xE9s de l'oblong se chevauchent, changez l'angle d'ouverture ou les rayons";
        }
        if (text) {
            AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
            if (GetSheet())
                GetSheet()->SetActivePage(this);
            if (CWnd* w = GetDlgItem(static_cast<int>(field)))
                w->SetFocus();
            return FALSE;
        }
        return CProfils_Page_Geom::OnApply();
    }

    void OnOK() override
    {
        BeginDescription();
        AddToDescription(" REXT", rExt);
        AddToDescription(" RINT", rInt);
        AddToDescription(" ANG", openAngle);
        for (const SlotArc& a : SlotArcs(openAngle, rExt, rInt))
            Append(new CPROFILS_USER_ARC(a[0].x, a[0].y, 0, a[1].x, a[1].y, 0, a[2].x, a[2].y, 0));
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
