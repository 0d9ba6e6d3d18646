/*
 * Adds to a polyline a second array with one tool axis per point, where m_Axes[i] belongs to
 * m_Points[i]. Transforming, reversing, rotating and mirroring let CPolyline_type treat the points
 * and then make the matching change to the axes. Poses along the path are found by fraction of its
 * length, or by fraction of the turn of the axis when the points do not move. Whatever changes the
 * number of points must replace both arrays together, which is what SetPoses does.
 */
#include "geometry/PolylineIJK_type.h"

#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "base/CArchive.h"
#include "expressions/ParamLine.h"
#include "geometry/ElemRecords.h"
#include "geometry/Matrix44.h"
#include "geometry/Predicates.h"

IMPLEMENT_SERIAL(CPolylineIJK_type, CPolyline_type, 1)

namespace {

CVector* CopyArray(UINT count, const CVector* src)
{
    if (count == 0 || !src)
        return nullptr;
    // Allocated with malloc because FreeAxes releases the array with free.
    CVector* a = static_cast<CVector*>(std::malloc(sizeof(CVector) * count));
    if (a)
        std::memcpy(a, src, sizeof(CVector) * count);
    return a;
}

CVector* ZeroedArray(UINT count)
{
    if (count == 0)
        return nullptr;
    // Zero bytes read as zero vectors, so poses without given axes get (0, 0, 0).
    return static_cast<CVector*>(std::calloc(count, sizeof(CVector)));
}

}  // namespace

CPolylineIJK_type::CPolylineIJK_type() : m_Axes(nullptr), m_Interp(0) {}

CPolylineIJK_type::CPolylineIJK_type(UINT count, const CVector* points, const CVector* axes,
                                     int interpolation)
    : m_Axes(nullptr), m_Interp(interpolation)
{
    // m_Axes has to be null by now, since SetPoses begins by freeing it.
    SetPoses(count, points, axes);
}

CPolylineIJK_type::~CPolylineIJK_type()
{
    FreeAxes();
}

void CPolylineIJK_type::FreeAxes()
{
    std::free(m_Axes);
    m_Axes = nullptr;
}

void CPolylineIJK_type::SetPoses(UINT count, const CVector* points, const CVector* axes)
{
    // The old axes are freed before the new ones are copied, so the axes argument must not point
    // into this element's own array. CopyFrom and SplitAtPoint both take care of that.
    FreeAxes();
    SetPointArray(count, points);
    // m_Count is read back after SetPointArray, because it tells how many points the element
    // really holds.
    if (m_Count == 0)
        return;
    m_Axes = axes ? CopyArray(m_Count, axes) : ZeroedArray(m_Count);
    // With a non-zero count, null can only mean a failed allocation. The points are then dropped
    // too, rather than left without axes.
    if (!m_Axes)
        Clear();
}

void CPolylineIJK_type::PoseOnEdge(UINT i, double u, CVector* position, CVector* axis) const
{
    // Edge i joins points i - 1 and i, so i runs from 1 to m_Count - 1 and m_Axes must exist. A u
    // outside 0..1 extends the edge. The axis is blended linearly and not normalised: halfway
    // between (1, 0, 0) and (0, 1, 0) it is (0.5, 0.5, 0).
    const CVector& a = m_Points[i - 1];
    const CVector& b = m_Points[i];
    if (position)
        *position = a + (b - a) * u;
    if (axis)
        *axis = m_Axes[i - 1] + (m_Axes[i] - m_Axes[i - 1]) * u;
}

namespace {

// Measure of edge i: its length, or, on a polyline whose points do not move, the turn of
// its tool axis (so that a pure change of axis is spread over its edges).
double EdgeMeasure(const CVector* pts, const CVector* axes, UINT i, bool byAngle)
{
    return byAngle ? axes[i - 1].AngleTo(axes[i]) : pts[i - 1].Dist(pts[i]);
}

bool MeasureByAngle(const CVector* pts, UINT count)
{
    double len = 0.0;
    for (UINT i = 1; i < count; ++i)
        len += pts[i - 1].Dist(pts[i]);
    return IsEqual(len, 0.0);
}

}  // namespace

void CPolylineIJK_type::GetPointAt(double t, CVector* position, CVector* axis)
{
    // Both outputs stay untouched here, so the caller's values survive.
    if (m_Count == 0 || !m_Axes)
        return;
    const UINT last = m_Count - 1;
    // The ends return the stored poses without rounding. A single point is answered here for any
    // t, so at least one edge exists below.
    if (t == 0.0 || m_Count == 1) {
        if (position)
            *position = m_Points[0];
        if (axis)
            *axis = m_Axes[0];
        return;
    }
    if (t == 1.0) {
        if (position)
            *position = m_Points[last];
        if (axis)
            *axis = m_Axes[last];
        return;
    }
    // Uses the same zero-length rule as ComputeLength, so the edge measures and L are both
    // distances or both angles.
    const bool byAngle = MeasureByAngle(m_Points, m_Count);
    const double L = GetLength();
    const double target = L * t;
    if (t < 0.0) {
        const double len = EdgeMeasure(m_Points, m_Axes, 1, byAngle);
        // Runs backwards along the first edge: with L = 10, t = -0.1 and a first edge of 4, u is
        // -1 / 4 = -0.25.
        PoseOnEdge(1, len > 0.0 ? target / len : 0.0, position, axis);
        return;
    }
    if (t > 1.0) {
        const double len = EdgeMeasure(m_Points, m_Axes, last, byAngle);
        // Runs on past the last edge: with L = 10, t = 1.2 and a last edge of 4, u is 2 / 4 + 1 =
        // 1.5.
        PoseOnEdge(last, len > 0.0 ? (target - L) / len + 1.0 : 1.0, position, axis);
        return;
    }
    double sum = 0.0;
    for (UINT i = 1; i < m_Count; ++i) {
        const double len = EdgeMeasure(m_Points, m_Axes, i, byAngle);
        sum += len;
        // The strict test means len is above zero when dividing, and edges of zero measure are
        // passed over. With edges 4 and 6 and t = 0.7, the target 7 falls on edge 2 at u = (7 - 4)
        // / 6 = 0.5.
        if (sum > target) {
            PoseOnEdge(i, (target - (sum - len)) / len, position, axis);
            return;
        }
    }
    // Reached when the summed edges do not exceed the target, for instance through rounding close
    // to t = 1.
    if (position)
        *position = m_Points[last];
    if (axis)
        *axis = m_Axes[last];
}

void CPolylineIJK_type::GetPoints(int n, CVector** points, CVector** axes)
{
    // Cleared first, so each early return leaves null in the outputs that were given.
    if (points)
        *points = nullptr;
    if (axes)
        *axes = nullptr;
    if (n < 1 || m_Count == 0 || !m_Axes || !points || !axes)
        return;
    const UINT count = static_cast<UINT>(n);
    CVector* p = static_cast<CVector*>(std::malloc(sizeof(CVector) * count));
    CVector* a = static_cast<CVector*>(std::malloc(sizeof(CVector) * count));
    // The caller gets both arrays or neither; free accepts the null one.
    if (!p || !a) {
        std::free(p);
        std::free(a);
        return;
    }
    const UINT last = m_Count - 1;
    // Asking for as many poses as are stored returns those as they are, not evenly spaced ones.
    if (count == m_Count) {
        std::memcpy(p, m_Points, sizeof(CVector) * count);
        std::memcpy(a, m_Axes, sizeof(CVector) * count);
    } else if (count == 2 || count == 1 || m_Count == 1) {
        for (UINT j = 0; j < count; ++j) {
            // One pose gives the start, two give start and end, and a one-point polyline repeats
            // its only pose because last is 0.
            const UINT src = (j == 0) ? 0 : last;
            p[j] = m_Points[src];
            a[j] = m_Axes[src];
        }
    } else {
        const bool byAngle = MeasureByAngle(m_Points, m_Count);
        const double L = GetLength();
        UINT k = 1;
        double len = EdgeMeasure(m_Points, m_Axes, 1, byAngle);
        double sum = len;
        for (UINT j = 0; j < count; ++j) {
            // count is at least 3 here, so the divisor is not zero. Targets only grow with j, so k
            // never has to step back. With edges 4 and 6 and count 5, j = 2 gives target 5, k = 2,
            // sum 10 and u = 1 - 5 / 6 = 1/6.
            const double target = L * j / (count - 1);
            while (sum < target && k < last) {
                ++k;
                len = EdgeMeasure(m_Points, m_Axes, k, byAngle);
                sum += len;
            }
            // Stays at the end of the edge when the edge has no measure or the sum falls short of
            // the target.
            double u = 1.0;
            if (sum >= target && len > 0.0)
                u = 1.0 - (sum - target) / len;
            PoseOnEdge(k, u, &p[j], &a[j]);
        }
    }
    *points = p;
    *axes = a;
}

void CPolylineIJK_type::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        CString line;
        line.Format("POLYLINE IJK DEFINITION NB PTS=%d\n", static_cast<int>(m_Count));
        ar.WriteString(line);
        Record_WritePoints(ar, m_Points, m_Count);
        Record_WritePoints(ar, m_Axes, m_Axes ? m_Count : 0);
        ar.WriteString("POLYLINE END\n");
        return;
    }
    CString line;
    // An empty element reads its definition line and takes its size from it. Otherwise the points
    // are already allocated and reading goes on with the coordinate blocks.
    if (m_Count == 0) {
        if (!ar.ReadString(line))
            return;
        CString key, value;
        Split_Param_Line(line, key, value);
        int count = 0;
        if (!Read_Param_Int("POLYLINE IJK DEFINITION NB PTS", key, value, count))
            return;
        // Two blocks of 24 bytes per point must still be in the file.
        UINT n = 0;
        if (!Record_CountFits(ar, count, 48, &n)) {
            Record_SetFailed();
            return;
        }
        FreeAxes();
        Clear();
        if (n > 0) {
            CVector* pts = ZeroedArray(n);
            m_Axes = ZeroedArray(n);
            if (!pts || !m_Axes) {
                // One of the two may have succeeded, so both are released; otherwise axes would
                // remain with no points.
                std::free(pts);
                FreeAxes();
                Record_SetFailed();
                return;
            }
            Adopt(n, pts);
        }
    } else {
        UINT n = 0;
        // The count already held is checked against the file as well, before anything is read into
        // the arrays.
        if (!Record_CountFits(ar, m_Count, 48, &n)) {
            FreeAxes();
            Clear();
            Record_SetFailed();
            return;
        }
        // Points allocated beforehand may have no axes yet, and the second block needs room to be
        // read into.
        if (!m_Axes) {
            m_Axes = ZeroedArray(m_Count);
            if (!m_Axes) {
                Clear();
                Record_SetFailed();
                return;
            }
        }
    }
    InvalidateCaches();
    // Points come first, then axes, the order used when storing.
    if (!Record_ReadPoints(ar, m_Points, m_Count) || !Record_ReadPoints(ar, m_Axes, m_Count)) {
        Record_SetFailed();
        return;
    }
    ar.ReadString(line);  // closing line
}

void CPolylineIJK_type::Transform(const CMatrix44& m)
{
    CPolyline_type::Transform(m);
    // Axes are directions, so they go through TransformDir instead of the point transform. Testing
    // m_Axes in the condition skips the loop when there are none.
    for (UINT i = 0; m_Axes && i < m_Count; ++i)
        m_Axes[i].TransformDir(m);
    InvalidateCaches();
}

BYTE CPolylineIJK_type::GetType()
{
    return 11;
}

CGeometrie* CPolylineIJK_type::Duplicate()
{
    // SetPoses copies both arrays, so the duplicate shares no memory with this element.
    return new CPolylineIJK_type(m_Count, m_Points, m_Axes, m_Interp);
}

void CPolylineIJK_type::Reverse()
{
    CPolyline_type::Reverse();
    // j is one past the partner of i. Five axes swap 0 with 4 and 1 with 3, then stop at the
    // middle; writing i + 1 < j also keeps an empty polyline from wrapping below zero.
    for (UINT i = 0, j = m_Count; m_Axes && i + 1 < j; ++i, --j)
        std::swap(m_Axes[i], m_Axes[j - 1]);
}

void CPolylineIJK_type::RotateAxes()
{
    CPolyline_type::RotateAxes();
    for (UINT i = 0; m_Axes && i < m_Count; ++i)
        m_Axes[i].RotateAxesInv();
}

void CPolylineIJK_type::RotateAxesInv()
{
    CPolyline_type::RotateAxesInv();
    for (UINT i = 0; m_Axes && i < m_Count; ++i)
        m_Axes[i].RotateAxes();
}

void CPolylineIJK_type::MirrorX()
{
    CPolyline_type::MirrorX();
    for (UINT i = 0; m_Axes && i < m_Count; ++i)
        m_Axes[i].x = -m_Axes[i].x;
}

void CPolylineIJK_type::CopyFrom(const CGeometrie& other)
{
    // Without this test SetPoses would free the very axes it is about to copy.
    if (&other == this)
        return;
    CGeometrie::CopyFrom(other);
    if (const CPolylineIJK_type* o = dynamic_cast<const CPolylineIJK_type*>(&other)) {
        SetPoses(o->m_Count, o->m_Points, o->m_Axes);
        m_Interp = o->m_Interp;
    }
}

CGeometrie* CPolylineIJK_type::SplitAtPoint(const CVector* p, double tol)
{
    // The first edge that p lies on decides the split. This element keeps the part before p, and
    // the rest is returned as a plain CPolyline_type without axes; null means nothing was split.
    for (UINT i = 1; i < m_Count; ++i) {
        const int on = PointOnSegment3D(m_Points[i - 1], m_Points[i], *p, 0, tol);
        if (on == 0)
            continue;
        UINT keep = 0;       // points kept before the split point
        UINT from = 0;       // first point of the new part after the split point
        bool addPoint = false;
        // Inside an edge, p becomes the end of one part and the start of the other. With 5 points
        // and i = 2, this element keeps points 0 and 1 plus p, and the new part is p, 2, 3, 4.
        if (on == 1) {
            keep = i;
            from = i;
            addPoint = true;
        } else if (on == 2) {
            // Splitting at the very first point, or at the last one below, would leave a part of a
            // single point.
            if (i - 1 == 0)
                return nullptr;
            keep = i;
            from = i - 1;
        } else {
            if (i == m_Count - 1)
                return nullptr;
            // The vertex belongs to both parts: with i = 2 this element keeps points 0 to 2 and
            // the new part starts at 2.
            keep = i + 1;
            from = i;
        }
        const UINT tail = m_Count - from;
        std::vector<CVector> second;
        second.reserve(tail + 1);
        if (addPoint)
            second.push_back(*p);
        for (UINT k = from; k < m_Count; ++k)
            second.push_back(m_Points[k]);
        CPolyline_type* part = new CPolyline_type(static_cast<UINT>(second.size()), second.data());

        // Local copies are needed because SetPoses replaces the arrays these values come from.
        std::vector<CVector> pts(m_Points, m_Points + keep);
        std::vector<CVector> axes;
        if (m_Axes)
            axes.assign(m_Axes, m_Axes + keep);
        else
            axes.assign(keep, CVector(0, 0, 0));
        if (addPoint) {
            pts.push_back(*p);
            CVector axis = m_Axes ? m_Axes[i] : CVector(0, 0, 1);
            if (m_Axes) {
                const double len = m_Points[i - 1].Dist(m_Points[i]);
                // The axis at p is blended by distance along the edge: 4 along an edge of 10 gives
                // u = 0.4. An edge without length takes the axis of its start.
                const double u = len > 0.0 ? m_Points[i - 1].Dist(*p) / len : 0.0;
                axis = m_Axes[i - 1] + (m_Axes[i] - m_Axes[i - 1]) * u;
            }
            axes.push_back(axis);
        }
        SetPoses(static_cast<UINT>(pts.size()), pts.data(), axes.data());
        InvalidateCaches();
        return part;
    }
    return nullptr;
}

double CPolylineIJK_type::ComputeLength()
{
    double len = 0.0;
    for (UINT i = 1; i < m_Count; ++i)
        len += m_Points[i - 1].Dist(m_Points[i]);
    // When the points do not move, the length is the angle between the first and last axis, so a
    // pure change of axis still has a measure to divide up.
    if (IsEqual(len, 0.0) && m_Count > 1 && m_Axes)
        len = m_Axes[0].AngleTo(m_Axes[m_Count - 1]);
    m_Length = len;
    m_LengthValid = 1;
    return len;
}
