// The elements' DXF entities: POINT, LINE, ARC, CIRCLE, SPLINE and POLYLINE, one group code
// and one value a line, in the form of DXF_VERSION (AC1015): each entity with its subclass
// markers, without handles (a reader gives them).
#include "geometry/DxfWrite.h"

#include <cmath>
#include <cstdio>

#include "base/CString.h"
#include "geometry/Arc_type.h"
#include "geometry/PenAndLStyles.h"
#include "geometry/Point_type.h"
#include "geometry/Polyline_type.h"
#include "geometry/Segment_type.h"
#include "geometry/Spline_type.h"

int RgbToDxfColor(COLORREF colour)
{
    return 64 * (GetRValue(colour) / 64) + 4 * (GetGValue(colour) / 16) + GetBValue(colour) / 64;
}

void WriteDxfTableHead(FILE* file, const char* table, const char* handle, int count)
{
    std::fprintf(file, "0\nTABLE\n2\n%s\n5\n%s\n100\nAcDbSymbolTable\n70\n%d\n", table, handle, count);
}

void WriteDxfTableRecordHead(FILE* file, const char* record, const char* subclass)
{
    std::fprintf(file, "0\n%s\n100\nAcDbSymbolTableRecord\n100\n%s\n", record, subclass);
}

CCLocaleScope::CCLocaleScope()
{
    static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    m_Previous = c ? uselocale(c) : static_cast<locale_t>(nullptr);
}

CCLocaleScope::~CCLocaleScope()
{
    if (m_Previous)
        uselocale(m_Previous);
}

namespace {

constexpr double PI = 3.14159265358979323846;

void Pair(FILE* f, int code, const char* value)
{
    std::fprintf(f, "%d\n%s\n", code, value);
}

void Pair(FILE* f, int code, double value)
{
    std::fprintf(f, "%d\n%.18g\n", code, value);
}

void PairInt(FILE* f, int code, int value)
{
    std::fprintf(f, "%d\n%d\n", code, value);
}

void Point(FILE* f, int code, const CVector& p)
{
    Pair(f, code, p.x);
    Pair(f, code + 10, p.y);
    Pair(f, code + 20, p.z);
}

CString LayerName(const CGraphicElem* e)
{
    CString name;
    if (e->GetAttributes().GetLayer() != -1)
        e->GetAttributes().GetLayerName(name);
    if (name.IsEmpty())
        name = "0";
    return name;
}

// 0 and the entity name, the entity's marker, 8 and the layer, 6 and the line style, 62 and
// the colour, then the marker of the entity's own data.
void Head(FILE* f, const CGraphicElem* e, const char* entity, CPenAndLStyles* styles, const char* subclass)
{
    Pair(f, 0, entity);
    Pair(f, 100, "AcDbEntity");
    Pair(f, 8, LayerName(e));
    const CAttributes& a = e->GetAttributes();
    if (a.GetLineStyle() != -1) {
        CString name, dashes;
        if (styles)
            styles->GetStyle(a.GetLineStyle(), name, dashes);
        Pair(f, 6, name);
    }
    if (a.GetColor() != -1)
        PairInt(f, 62, RgbToDxfColor(static_cast<COLORREF>(a.GetColor())));
    Pair(f, 100, subclass);
}

// Rows of the object-coordinate frame of normal n (the arbitrary axis algorithm): world to
// object is p -> (p.ax, p.ay, p.n).
void ObjectAxes(const CVector& n, CVector* ax, CVector* ay)
{
    *ax = (std::fabs(n.x) < 1.0 / 64 && std::fabs(n.y) < 1.0 / 64) ? CVector(0, 1, 0).Cross(n)
                                                                   : CVector(0, 0, 1).Cross(n);
    ax->Normalize();
    *ay = n.Cross(*ax);
    ay->Normalize();
}

double Dot(const CVector& a, const CVector& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

void WritePolylinePoints(FILE* f, const CGraphicElem* e, const CVector* pts, UINT count, CPenAndLStyles* styles)
{
    // A polyline off the plane z = 0 is a 3D polyline, whose vertices keep their heights.
    bool flat = true;
    for (UINT i = 0; i < count && flat; ++i)
        flat = pts[i].z == 0.0;
    Head(f, e, "POLYLINE", styles, flat ? "AcDb2dPolyline" : "AcDb3dPolyline");
    PairInt(f, 66, 1);
    Pair(f, 10, "0");
    Pair(f, 20, "0");
    Pair(f, 30, "0");
    PairInt(f, 70, flat ? 0 : 8);
    if (flat) {
        Pair(f, 210, "0.");
        Pair(f, 220, "0.");
        Pair(f, 230, "1.");
    }
    const CString layer = LayerName(e);
    for (UINT i = 0; i < count; ++i) {
        Pair(f, 0, "VERTEX");
        Pair(f, 100, "AcDbEntity");
        Pair(f, 8, layer);
        Pair(f, 100, "AcDbVertex");
        Pair(f, 100, flat ? "AcDb2dVertex" : "AcDb3dPolylineVertex");
        Point(f, 10, pts[i]);
        if (!flat)
            PairInt(f, 70, 32);
    }
    Pair(f, 0, "SEQEND");
    Pair(f, 100, "AcDbEntity");
    Pair(f, 8, layer);
}

}  // namespace

void CPoint_type::WriteDXF(CPenAndLStyles* styles, FILE* file)
{
    CCLocaleScope c;
    CVector p(0, 0, 0);
    GetStartPoint(p.x, p.y, p.z);
    Head(file, this, "POINT", styles, "AcDbPoint");
    Point(file, 10, p);
}

void CSegment_type::WriteDXF(CPenAndLStyles* styles, FILE* file)
{
    CCLocaleScope c;
    CVector s(0, 0, 0), e(0, 0, 0);
    GetStartPoint(s.x, s.y, s.z);
    GetEndPoint(e.x, e.y, e.z);
    Head(file, this, "LINE", styles, "AcDbLine");
    Point(file, 10, s);
    Point(file, 11, e);
}

void CArc_type::WriteDXF(CPenAndLStyles* styles, FILE* file)
{
    CCLocaleScope c;
    CVector centre(0, 0, 0);
    GetCenter(centre.x, centre.y, centre.z);
    CVector n(0, 0, 1);
    if (IsFullCircle()) {
        n = m_End;
    } else {
        // The normal about which the arc runs counter-clockwise.
        n = (m_End - m_Middle).Cross(m_Start - m_Middle);
    }
    n.Normalize();
    // Written normal: the one about which the arc runs counter-clockwise (a clockwise arc of
    // the XY plane gets (0, 0, -1), as drawing programs write mirrored arcs); a full circle
    // of the XY plane keeps +Z.
    const bool flat = std::fabs(std::fabs(n.z) - 1.0) < 0.0005;
    const bool plusZ = IsFullCircle() ? flat : std::fabs(n.z - 1.0) < 0.0005;
    const CVector wn = plusZ ? CVector(0, 0, 1) : (IsFullCircle() || !flat) ? n : CVector(0, 0, -1);
    CVector ax, ay;
    ObjectAxes(wn, &ax, &ay);
    const CVector oc(Dot(centre, ax), Dot(centre, ay), Dot(centre, wn));
    Head(file, this, IsFullCircle() ? "CIRCLE" : "ARC", styles, "AcDbCircle");
    Point(file, 10, oc);
    Pair(file, 40, std::fabs(GetRadius()));
    if (!plusZ) {
        Pair(file, 210, wn.x);
        Pair(file, 220, wn.y);
        Pair(file, 230, wn.z);
    }
    if (!IsFullCircle()) {
        // Angles in the object coordinates of the written normal, about which the arc runs
        // counter-clockwise from 50 to 51.
        auto angle = [&](const CVector& p) {
            const CVector d = p - centre;
            double a = std::atan2(Dot(d, ay), Dot(d, ax)) * 180.0 / PI;
            if (a < 0)
                a += 360.0;
            return a;
        };
        Pair(file, 100, "AcDbArc");
        Pair(file, 50, angle(m_Start));
        Pair(file, 51, angle(m_End));
    }
}

void CSpline_type::WriteDXF(CPenAndLStyles* styles, FILE* file)
{
    CCLocaleScope c;
    if (IsPointDefined()) {
        if (m_Polyline && m_Polyline->GetCount() > 0)
            WritePolylinePoints(file, this, m_Polyline->GetPointArray(), m_Polyline->GetCount(), styles);
        return;
    }
    const std::vector<C4dVector*> poles = PoleArray();
    const int n = static_cast<int>(poles.size());
    const int d = m_Degree;
    const size_t knots = static_cast<size_t>(n) + static_cast<size_t>(d) + 1;
    if (n == 0 || m_Knots.size() < knots)
        return;
    bool rational = false;
    for (const C4dVector* p : poles)
        rational = rational || std::fabs(p->w - 1.0) >= 0.0005;
    int flags = rational ? 4 : 0;
    if (GetStartFrame(nullptr, nullptr))
        flags += 8;
    if (m_Polyline && m_Polyline->GetCount() > 0 &&
        m_Polyline->GetPoint(0).IsNear(m_Polyline->GetPoint(m_Polyline->GetCount() - 1), 2.5e-7))
        flags += 1;
    Head(file, this, "SPLINE", styles, "AcDbSpline");
    Pair(file, 210, "0.");
    Pair(file, 220, "0.");
    Pair(file, 230, "1.");
    if (flags)
        PairInt(file, 70, flags);
    PairInt(file, 71, d);
    PairInt(file, 72, static_cast<int>(knots));
    PairInt(file, 73, n);
    PairInt(file, 74, 0);
    CVector sd(0, 0, 0), ed(0, 0, 0);
    GetStartDirection(sd.x, sd.y, sd.z);
    GetEndDirection(ed.x, ed.y, ed.z);
    Point(file, 12, sd);
    Point(file, 13, ed);
    for (size_t i = 0; i < knots; ++i)
        Pair(file, 40, m_Knots[i]);
    if (rational)
        for (const C4dVector* p : poles)
            Pair(file, 41, p->w);  // full precision: six decimals bend a rational curve
    for (const C4dVector* p : poles)
        Point(file, 10, CVector(p->x, p->y, p->z));
}

void CPolyline_type::WriteDXF(CPenAndLStyles* styles, FILE* file)
{
    CCLocaleScope c;
    WritePolylinePoints(file, this, m_Points, m_Count, styles);
}
