/*
 * Adds a start and an end tool axis to the straight move. The programmed point, its unset
 * coordinates and the end point rule stay in the base class, and the geometric edits here call the
 * base first and then make the matching change to both axes. Position queries resolve the end
 * again while ResolveMoves is on, so the start point has to be set before them.
 */
#include "geometry/Goto_IJK_type.h"

#include "base/CArchive.h"
#include "expressions/RecordReaders.h"
#include "geometry/ElemRecords.h"
#include "geometry/Matrix44.h"

IMPLEMENT_SERIAL(CGoto_IJK_type, CGoto_type, 1)

CGoto_IJK_type::CGoto_IJK_type()
    : m_StartAxis(GEOM_UNSET, GEOM_UNSET, GEOM_UNSET), m_EndAxis(GEOM_UNSET, GEOM_UNSET, GEOM_UNSET)
{
}

CGoto_IJK_type::CGoto_IJK_type(signed char type, double x, double y, double z, double feed,
                               const CVector& axis)
    : CGoto_type(type, x, y, z, feed), m_StartAxis(axis), m_EndAxis(axis)
{
}

CGoto_IJK_type::~CGoto_IJK_type() = default;

void CGoto_IJK_type::ComputePosition(double& x, double& y, double& z, CVector* axis)
{
    if (ResolveMoves) {
        CVector t;
        if (!ResolveEnd(t))
            return;
        // The exact comparison keeps the stored end and the caches untouched when the same point
        // is resolved again.
        if (t.x != m_End.x || t.y != m_End.y || t.z != m_End.z) {
            m_End = t;
            InvalidateCaches();
        }
    }
    x = m_End.x;
    y = m_End.y;
    z = m_End.z;
    if (axis)
        *axis = m_EndAxis;
}

void CGoto_IJK_type::Interpolate(double t, CVector* position, CVector* axis)
{
    // Seeded with the stored end, because ComputePosition writes nothing when the start is unset.
    CVector e = m_End;
    ComputePosition(e.x, e.y, e.z, nullptr);
    if (position)
        *position = m_Start + (e - m_Start) * t;
    if (axis)
        *axis = m_StartAxis + (m_EndAxis - m_StartAxis) * t;
}

void CGoto_IJK_type::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        CString line;
        ar.WriteString("<GOTO IJK DEFINITION>\n");
        line.Format("<GOTO IJK_TYPE=\"%d\" SPEED=\"%f\" MPTX=\"%.18g\" MPTY=\"%.18g\" MPTZ=\"%.18g\" "
                    "I=\"%.18g\" J=\"%.18g\" K=\"%.18g\"/>\n",
                    static_cast<int>(m_Type), m_Speed, m_Prog.x, m_Prog.y, m_Prog.z, m_EndAxis.x,
                    m_EndAxis.y, m_EndAxis.z);
        ar.WriteString(line);
        ar.WriteString("</GOTO IJK DEFINITION>\n");
        return;
    }
    CString line;
    if (!ar.ReadString(line))
        return;
    double v[10] = {};
    // The values come in the order they are written above: type, speed, programmed point, axis.
    Read_Doubles(line, v);
    m_Type = static_cast<signed char>(Record_TruncToInt(v[0]));
    m_Speed = v[1];
    m_Prog.Set(v[2], v[3], v[4]);
    m_EndAxis.Set(v[5], v[6], v[7]);
    // The record holds only the end axis, so a loaded move has no turn until SetStartAxis gives it
    // one.
    m_StartAxis = m_EndAxis;
    InvalidateCaches();
    ar.ReadString(line);  // closing line
}

void CGoto_IJK_type::Transform(const CMatrix44& m)
{
    CGoto_type::Transform(m);
    m_StartAxis.TransformDir(m);
    m_EndAxis.TransformDir(m);
}

BYTE CGoto_IJK_type::GetType()
{
    return 12;
}

CGeometrie* CGoto_IJK_type::Duplicate()
{
    CGoto_IJK_type* g = new CGoto_IJK_type();
    // CopyMoveTo knows only the base data, so the axes have to be copied separately. The caller
    // owns the new move.
    CopyMoveTo(*g);
    g->m_StartAxis = m_StartAxis;
    g->m_EndAxis = m_EndAxis;
    return g;
}

void CGoto_IJK_type::RotateAxes()
{
    CGoto_type::RotateAxes();
    // The axes take the vector rotation of the opposite name, as the base does with its points;
    // the two must agree or the tool would turn away from its path.
    m_StartAxis.RotateAxesInv();
    m_EndAxis.RotateAxesInv();
}

void CGoto_IJK_type::RotateAxesInv()
{
    CGoto_type::RotateAxesInv();
    m_StartAxis.RotateAxes();
    m_EndAxis.RotateAxes();
}

void CGoto_IJK_type::ScaleXYZ(const CVector* factors)
{
    CGoto_type::ScaleXYZ(factors);
    m_StartAxis.MulComponents(*factors);
    m_EndAxis.MulComponents(*factors);
}

void CGoto_IJK_type::ChangeUnits(int fromUnit, int toUnit)
{
    if (fromUnit == toUnit)
        return;
    CGoto_type::ChangeUnits(fromUnit, toUnit);
    const bool toMm = fromUnit != 0;
    ConvertPointUnits(m_StartAxis, toMm, !toMm);
    ConvertPointUnits(m_EndAxis, toMm, !toMm);
}

double CGoto_IJK_type::ComputeLength()
{
    CVector e;
    GetEndPoint(e.x, e.y, e.z);
    m_Length = m_Start.Dist(e);
    // A turn on the spot from (1, 2, 3) to (1, 2, 3) has distance 0, so the cached length becomes
    // an angle instead.
    if (IsEqual(m_Length, 0.0))
        m_Length = m_StartAxis.AngleTo(m_EndAxis);
    m_LengthValid = 1;
    return m_Length;
}
