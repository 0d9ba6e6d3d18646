#include "milling/PathRamps.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "contours/ChainUtil.h"
#include "expressions/FormulaValue.h"
#include "fleetbank/MachineRecords.h"
#include "geometry/Arc_type.h"
#include "geometry/Goto_type.h"
#include "geometry/Polyline_type.h"
#include "geometry/Spline_type.h"
#include "geometry/Tech_infos_type.h"
#include "milling/PathList.h"

namespace {

constexpr double NO_FEED_TIME = 999999999.0;  // the feed of an element that no feed can time

// A height law over one element: the height at a fraction of the element.
struct HeightLaw {
    double zs = 0.0, ze = 0.0;   // straight: from zs to ze
    bool smooth = false;         // smooth: z0 - h * S(u0 + (u1 - u0) * f)
    double z0 = 0.0, h = 0.0, u0 = 0.0, u1 = 1.0;
};

// The smooth law of a ramp: 0 to 1, flat at both ends, rising monotonically.
double SmoothStep(double u)
{
    u = std::clamp(u, 0.0, 1.0);
    return u * u * (3.0 - 2.0 * u);
}

double HeightAt(double f, void* context)
{
    const HeightLaw& law = *static_cast<const HeightLaw*>(context);
    if (law.smooth)
        return law.z0 - law.h * SmoothStep(law.u0 + (law.u1 - law.u0) * f);
    return law.zs + (law.ze - law.zs) * f;
}

// The turning sense of a flat arc seen from +Z: 1 counter-clockwise, -1 clockwise.
signed char ArcSense(CArc_type& arc)
{
    CVector n(0, 0, 1);
    arc.GetNormal(n);
    const double s = arc.GetRadius() * n.z;
    return s < 0.0 ? -1 : 1;
}

// A spline of the arc's course from its start at height zs to its end at ze.
CSpline_type* ArcRampSpline(CArc_type& arc, double zs, double ze)
{
    CVector s = arc.GetStart(), e = arc.GetEnd(), c = arc.GetCentre();
    s.z = zs;
    e.z = ze;
    c.z = zs;
    return new CSpline_type(s, e, ArcSense(arc), c);
}

// Gives the contour element at pos the law's heights: segments keep their form (as straight
// splines when asked), arcs become splines, splines and polylines take the heights along
// their poles or points. The element at pos may be replaced (the old one is deleted).
void RampElement(CGraphicElemList& pass, POSITION pos, HeightLaw law, bool splines)
{
    CGeometrie* g = AsGeom(pass.GetAt(pos));
    law.zs = HeightAt(0.0, &law);
    law.ze = HeightAt(1.0, &law);
    law.smooth = law.smooth && std::fabs(law.ze - law.zs) >= 1e-12;
    CGeometrie* replacement = nullptr;
    switch (g->GetType()) {
    case 2: {
        const CVector s = Elem_StartPoint(*g), e = Elem_EndPoint(*g);
        g->SetStartPoint(s.x, s.y, law.zs);
        g->SetEndPoint(e.x, e.y, law.ze);
        if (splines || law.smooth) {
            CSpline_type* spline = g->ToSpline();
            if (spline && law.smooth)
                spline->SetHeights(HeightAt, &law);
            replacement = spline;
        }
        break;
    }
    case 3: {
        CArc_type& arc = static_cast<CArc_type&>(*g);
        if (arc.IsFullCircle()) {
            // Two half turns: the circle from its start to the opposite point and back.
            const CVector c = arc.GetCentre(), s = arc.GetStart();
            const CVector o = c * 2.0 - s;
            HeightLaw first = law, second = law;
            if (law.smooth) {
                first.u1 = (law.u0 + law.u1) / 2.0;
                second.u0 = first.u1;
            } else {
                first.ze = second.zs = (law.zs + law.ze) / 2.0;
            }
            const double zm = HeightAt(1.0, &first);
            CSpline_type* a = new CSpline_type(CVector(s.x, s.y, law.zs), CVector(o.x, o.y, zm),
                                               ArcSense(arc), CVector(c.x, c.y, law.zs));
            CSpline_type* b = new CSpline_type(CVector(o.x, o.y, zm), CVector(s.x, s.y, law.ze),
                                               ArcSense(arc), CVector(c.x, c.y, zm));
            if (law.smooth) {
                a->SetHeights(HeightAt, &first);
                b->SetHeights(HeightAt, &second);
            }
            ListInsertAfter(pass, pos, b);
            replacement = a;
        } else {
            CSpline_type* spline = ArcRampSpline(arc, law.zs, law.ze);
            if (law.smooth)
                spline->SetHeights(HeightAt, &law);
            replacement = spline;
        }
        break;
    }
    case 8:
        static_cast<CSpline_type*>(g)->SetHeights(HeightAt, &law);
        ListReindex(pass, g);
        break;
    case 4: {
        CPolyline_type& poly = static_cast<CPolyline_type&>(*g);
        const UINT n = poly.GetCount();
        std::vector<double> run(n, 0.0);
        for (UINT i = 1; i < n; ++i)
            run[i] = run[i - 1] + poly.GetPoint(i).DistXY(poly.GetPoint(i - 1));
        for (UINT i = 0; i < n; ++i) {
            CVector p = poly.GetPoint(i);
            p.z = HeightAt(run[n - 1] > 0.0 ? run[i] / run[n - 1] : 0.0, &law);
            poly.SetPoint(i, p);
        }
        ListReindex(pass, g);
        break;
    }
    default:
        g->SetZ(law.zs);
        ListReindex(pass, g);
        break;
    }
    if (replacement) {
        replacement->GetAttributes().CopyFrom(g->GetAttributes());
        if (CGrElemTree* tree = dynamic_cast<CGrElemTree*>(&pass))
            tree->SetAt(pos, replacement);
        else
            pass.SetAt(pos, replacement);
        delete g;
    } else if (g->GetType() == 2) {
        ListReindex(pass, g);
    }
}

// Cuts the contour element at pos at the length at from its start; the part beyond goes in
// after it. False when the cut falls at an end.
bool SplitAtLength(CGraphicElemList& pass, POSITION pos, double at)
{
    CGeometrie* g = AsGeom(pass.GetAt(pos));
    const double len = g->GetLength();
    if (at < GEOM_TOL || at > len - GEOM_TOL)
        return false;
    CVector p(0, 0, 0);
    g->GetPointAt(at / len, &p);
    CGeometrie* rest = g->SplitAtPoint(&p, GEOM_TOL);
    if (!rest)
        return false;
    ListReindex(pass, g);
    ListInsertAfter(pass, pos, rest);
    return true;
}

std::vector<POSITION> ContourPositions(const CGraphicElemList& pass)
{
    std::vector<POSITION> v;
    for (POSITION p = pass.GetHeadPosition(); p;) {
        POSITION here = p;
        if (pass.GetNext(p)->IsContourElement())
            v.push_back(here);
    }
    return v;
}

}  // namespace

double Elem_Machining_Time(const MachMecaProperties& meca, CGraphicElem* elem, double& feed,
                           double& spindle, int perRevolution)
{
    if (elem->GetType() == 5) {
        const CTech_infos_type* t = static_cast<CTech_infos_type*>(elem);
        switch (t->GetKind()) {
        case TECH_PAUSE:
            return t->GetValue();
        case TECH_FEED:
            feed = t->GetValue();
            break;
        case TECH_SPINDLE_CW:
        case TECH_SPINDLE_CCW:
            spindle = t->GetValue();
            if (spindle >= 0.0)
                spindle = MachMeca_LimitSpindle(meca, spindle);
            break;
        default:
            break;
        }
        return 0.0;
    }
    CGeometrie* g = dynamic_cast<CGeometrie*>(elem);
    if (!g)
        return 0.0;
    const double saved = feed;
    const bool move = elem->GetType() == 7;
    if (move)
        feed = static_cast<CGoto_type*>(elem)->GetSpeed();
    double f = feed;
    if (perRevolution) {
        if (spindle < 0.0) {
            // A constant cutting speed (m/min) at the element's middle radius; the side of the
            // axis does not change the speed.
            CVector m(0, 0, 0);
            g->GetPointAt(0.5, &m);
            f = std::fabs(spindle) * feed * 1000.0 / (2.0 * M_PI * std::fabs(m.x));
        } else {
            f = feed * spindle;
        }
    }
    // The machine's limits first: a rapid move (feed 0) is never limited.
    f = MachMeca_LimitFeed(meca, f);
    if (std::fabs(f) < GEOM_TOL)
        f = meca.rapid_feed;
    if (std::fabs(f) < GEOM_TOL)
        f = NO_FEED_TIME;
    if (move || perRevolution)
        feed = saved;
    return g->GetLength() / f;
}

void Path_Ramp_End(CGraphicElemList& pass, BYTE splines, double a, double b)
{
    double total = 0.0;
    Chain_Length_Part(&total, nullptr, "0", pass);
    a = std::min(a, total);
    std::vector<POSITION> elems = ContourPositions(pass);
    if (elems.empty() || a < GEOM_TOL)
        return;
    const double e = Elem_EndPoint(*AsGeom(pass.GetAt(elems.back()))).z;
    const double k = (b - e) / a;
    const double begin = total - a;
    double run = 0.0, z = e;
    for (size_t i = 0; i < elems.size(); ++i) {
        POSITION pos = elems[i];
        double len = AsGeom(pass.GetAt(pos))->GetLength();
        if (run + len <= begin + GEOM_TOL) {
            run += len;
            continue;
        }
        if (run < begin - GEOM_TOL && SplitAtLength(pass, pos, begin - run)) {
            // Only the part beyond the cut is inclined.
            pass.GetNext(pos);
            len -= begin - run;
            run = begin;
        }
        HeightLaw law;
        law.zs = z;
        law.ze = z + len * k;
        RampElement(pass, pos, law, splines != 0);
        z += len * k;
        run += len;
    }
}

void Path_Ramp_Start(CGraphicElemList& pass, BYTE smooth, CVector* endPoint,
                     const char* lengthText, double z0, double h)
{
    double total = 0.0, L = 0.0;
    Chain_Length_Part(&total, nullptr, "0", pass);
    if (total < GEOM_TOL)
        return;
    L = Path_Text_Length(lengthText, total);
    // A stretch longer than the pass would leave the tool above the pass's level at its end.
    L = std::min(std::fabs(L), total);
    const double k = L < GEOM_TOL ? 0.0 : h / L;
    double run = 0.0, z = z0;
    std::vector<POSITION> elems = ContourPositions(pass);
    for (size_t i = 0; i < elems.size() && run < L - GEOM_TOL; ++i) {
        POSITION pos = elems[i];
        double len = AsGeom(pass.GetAt(pos))->GetLength();
        POSITION beyond = nullptr;
        if (run + len > L + GEOM_TOL && SplitAtLength(pass, pos, L - run)) {
            len = L - run;
            beyond = pos;
            pass.GetNext(beyond);
        }
        HeightLaw law;
        law.smooth = smooth != 0;
        law.z0 = z0;
        law.h = k * L;
        law.u0 = run / L;
        law.u1 = (run + len) / L;
        law.zs = z;
        law.ze = z - len * k;
        CVector end = Elem_EndPoint(*AsGeom(pass.GetAt(pos)));
        RampElement(pass, pos, law, false);
        z -= len * k;
        run += len;
        end.z = z;
        if (endPoint)
            *endPoint = end;
        if (beyond) {
            CGeometrie* rest = AsGeom(pass.GetAt(beyond));
            rest->SetZ(z);
            ListReindex(pass, rest);
        }
    }
}
