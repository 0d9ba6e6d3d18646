/*
 * Holds a chain of 3D points in one C-heap block and offers editing, measuring, offsetting,
 * splitting and a text/binary record on it. Edge i runs from point i - 1 to point i, so edges
 * count from 1 and 0 can mean "no edge". m_Points and m_Count change together, usually through
 * Adopt, which takes over a new block and frees the old one. Box and length are cached: code that
 * moves, adds or drops points has to call InvalidateCaches, or GetLength and what builds on it
 * (GetPointAt, GetPoints, GetParameter) would work with stale values. The offset methods build
 * their result in a separate list through AddOffsetCorner and AddOffsetPoint and only then store
 * it.
 */
#include "geometry/Polyline_type.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/CArchive.h"
#include "base/CString.h"
#include "base/misuse.h"
#include "expressions/ParamLine.h"
#include "expressions/RecordReaders.h"
#include "geometry/ElemRecords.h"
#include "geometry/GrElemTree.h"
#include "geometry/Matrix44.h"
#include "geometry/Predicates.h"
#include "geometry/Referentiel.h"
#include "geometry/Segment_type.h"
#include "geometry/VectorList.h"

IMPLEMENT_SERIAL(CPolyline_type, CGeometrie, 1)

namespace {

// Point blocks come from calloc because they are released with free() and grown with realloc();
// new[] would not match. The zero fill also gives a defined value to points that a record or an
// empty polyline never fills in.
CVector* AllocPoints(UINT n)
{
    if (n == 0)
        return nullptr;
    return static_cast<CVector*>(std::calloc(n, sizeof(CVector)));
}

// A vertical edge has no XY direction; AddOffsetCorner recognises it by the zero XY length of the
// vector returned here.
CVector UnitXY(CVector v)
{
    v.z = 0.0;
    v.Normalize();
    return v;
}

// Right-hand XY normal of a unit XY direction.
CVector RightOf(const CVector& u)
{
    // Travelling along +X, u = (1, 0) gives (0, -1), so a positive offset distance moves the path
    // to the right of its direction of travel.
    return CVector(u.y, -u.x, 0.0);
}

// Unit XY direction of the first edge from the start (forward) or from the end (backward)
// that has an XY extent; false when no edge has one.
bool EndEdgeDirXY(const CVector* pts, UINT count, bool atStart, CVector* dir)
{
    if (count < 2)
        return false;
    for (UINT k = 1; k < count; ++k) {
        // With 4 points the edges are tried in the order 1, 2, 3 from the start and 3, 2, 1 from
        // the end. The direction always follows the travel, also when searching backwards.
        const UINT i = atStart ? k : count - k;  // edge from i - 1 to i
        CVector d = pts[i] - pts[i - 1];
        d.z = 0.0;
        if (d.LengthXY() > 1e-12) {
            d.Normalize();
            *dir = d;
            return true;
        }
    }
    return false;
}

// Offset point(s) of the inner vertex v between the edges of unit XY directions u0 (in) and
// u1 (out): the mitre point at d / cos(turn / 2) on the bisector, or, beyond the mitre limit,
// a bevel of the two edge offsets. z is the height given to the points.
void AddOffsetCorner(std::vector<CVector>& list, const CVector& v, const CVector& u0,
                     const CVector& u1, double d, double z)
{
    // A vertical edge on one side leaves the normal of the other edge to decide; with vertical
    // edges on both sides the vertex is only moved to height z.
    const bool has0 = u0.LengthXY() > 0.0, has1 = u1.LengthXY() > 0.0;
    if (!has0 && !has1) {
        CPolyline_type::AddOffsetPoint(list, CVector(v.x, v.y, z));
        return;
    }
    if (!has0 || !has1) {
        const CVector n = RightOf(has0 ? u0 : u1);
        CPolyline_type::AddOffsetPoint(list, CVector(v.x + d * n.x, v.y + d * n.y, z));
        return;
    }
    // For a right-angle turn from (1, 0) to (0, 1) the sum is (1, 1), len is 1.414 and f is 1.414.
    // With d = 1 the corner lands at (v.x + 1, v.y - 1), at distance 1 from both edges.
    const CVector s = u0 + u1;
    const double len = s.LengthXY();  // 2 cos(turn / 2)
    // The test is 1 / cos(turn / 2) <= kMitreLimit written without a division. A full reversal has
    // len 0 and therefore goes to the bevel instead of dividing by zero below.
    if (len * CPolyline_type::kMitreLimit >= 2.0) {
        const double f = 2.0 / len;
        const CVector q(s.x / len, s.y / len, 0.0);
        CPolyline_type::AddOffsetPoint(list, CVector(v.x + d * f * q.y, v.y - d * f * q.x, z));
        return;
    }
    const CVector n0 = RightOf(u0), n1 = RightOf(u1);
    CPolyline_type::AddOffsetPoint(list, CVector(v.x + d * n0.x, v.y + d * n0.y, z));
    CPolyline_type::AddOffsetPoint(list, CVector(v.x + d * n1.x, v.y + d * n1.y, z));
}

// Nearest point of the segment ab to p (projection clamped at the ends).
CVector NearestOnSegment(const CVector& a, const CVector& b, const CVector& p)
{
    const CVector v = b - a, w = p - a;
    const double t = w.Dot(v), vv = v.Dot(v);
    // When a and b coincide, t and vv are both 0 and this test returns before the division by vv.
    if (t <= 0.0)
        return a;
    if (t >= vv)
        return b;
    return a + v * (t / vv);
}

}

// ---------------------------------------------------------------------------------------
// Construction and point storage

CPolyline_type::CPolyline_type() : m_Count(0), m_Points(nullptr) {}

CPolyline_type::CPolyline_type(UINT count, const CVector* points) : m_Count(0), m_Points(nullptr)
{
    // Both members are null and zero before this call, because Adopt frees whatever m_Points
    // holds.
    SetPointArray(count, points);
}

CPolyline_type::CPolyline_type(const CVectorList& list) : m_Count(0), m_Points(nullptr)
{
    SetPoints(list, static_cast<UINT>(list.GetCount()));
}

CPolyline_type::~CPolyline_type()
{
    std::free(m_Points);
}

// Takes ownership of a block that must come from the C heap. Handing in the current block only
// changes the count, since freeing it would destroy the points. A null block forces the count to
// 0, so a failed allocation leaves an empty polyline and not a count without points.
void CPolyline_type::Adopt(UINT count, CVector* points)
{
    if (points == m_Points) {
        m_Count = points ? count : 0;
    } else {
        std::free(m_Points);
        m_Points = points;
        m_Count = points ? count : 0;
    }
    InvalidateCaches();
}

void CPolyline_type::Clear()
{
    Adopt(0, nullptr);
}

void CPolyline_type::SetPointArray(UINT count, const CVector* points)
{
    // The copy is made before Adopt frees the old block, so points may lie inside this polyline's
    // own array. With null points the new entries stay zero.
    CVector* pts = AllocPoints(count);
    if (pts && points)
        std::memcpy(pts, points, sizeof(CVector) * count);
    Adopt(count, pts);
}

void CPolyline_type::SetPoint(UINT i, const CVector& p)
{
    if (i >= m_Count) {
        ReportMisuse("CPolyline_type::SetPoint: index out of range");
        return;
    }
    m_Points[i] = p;
    InvalidateCaches();
}

void CPolyline_type::SetPoints(const CVectorList& list, UINT count)
{
    // Checked first because the loop below takes count entries from the list without testing for
    // its end. A refused call or a failed allocation leaves the polyline as it was.
    if (static_cast<UINT>(list.GetCount()) < count) {
        ReportMisuse("CPolyline_type::SetPoints: the list holds fewer points than asked for");
        return;
    }
    CVector* pts = AllocPoints(count);
    if (count && !pts)
        return;
    POSITION pos = list.GetHeadPosition();
    for (UINT i = 0; i < count; ++i)
        pts[i] = *list.GetNext(pos);
    Adopt(count, pts);
}

void CPolyline_type::SetPointsFromPairs(const CVectorPair* pairs, UINT count)
{
    CVector* pts = AllocPoints(count);
    if (count && !pts)
        return;
    for (UINT i = 0; i < count; ++i)
        pts[i] = pairs[i].first;
    Adopt(count, pts);
}

// Joins other to the end of this polyline, but only when its first point coincides with the last
// one here; otherwise nothing happens. An empty polyline just takes a copy of the other one.
void CPolyline_type::AppendPoints(const CPolyline_type& other)
{
    if (other.m_Count == 0)
        return;
    if (m_Count == 0) {
        SetPointArray(other.m_Count, other.m_Points);
        return;
    }
    if (!m_Points[m_Count - 1].IsNear(other.m_Points[0], GEOM_TOL2))
        return;
    // The common point is kept once: 3 points and 4 points give 6. The copy below therefore starts
    // at the second point of other.
    const UINT n = m_Count + other.m_Count - 1;
    // A failed realloc leaves the old block valid, so m_Points and m_Count are replaced only after
    // the test.
    CVector* pts = static_cast<CVector*>(std::realloc(m_Points, sizeof(CVector) * n));
    if (!pts)
        return;
    std::memcpy(pts + m_Count, other.m_Points + 1, sizeof(CVector) * (other.m_Count - 1));
    m_Points = pts;
    m_Count = n;
    InvalidateCaches();
}

// Prepares the members for reading a record. With allocate false and a count above 0 it leaves a
// count without a block; Serialize takes exactly this state to mean that the header line has
// already been read. Until then no method that reads the points may be called.
void CPolyline_type::PrepareRecord(UINT count, bool allocate)
{
    std::free(m_Points);
    m_Points = nullptr;
    m_Count = count;
    if (allocate && count) {
        m_Points = AllocPoints(count);
        if (!m_Points)
            m_Count = 0;
    }
    InvalidateCaches();
}

// Returns the index of the edge's end point, which is at least 1, or 0 when p lies on no edge.
// Edges are tried from the start, so where the path touches itself the earliest edge wins.
UINT CPolyline_type::EdgeContaining(const CVector& p) const
{
    for (UINT i = 1; i < m_Count; ++i)
        if (PointOnSegment3D(m_Points[i - 1], m_Points[i], p, 0, GEOM_TOL) != 0)
            return i;
    return 0;
}

// Considers only edges on which the perpendicular foot of p falls. When there is none, edgeStart
// and edgeEnd keep the caller's values.
void CPolyline_type::NearestEdge(CVector p, CVector* edgeStart, CVector* edgeEnd) const
{
    double best = DBL_MAX;
    for (UINT i = 1; i < m_Count; ++i) {
        CVector f = m_Points[i - 1];
        ProjectPointOnLine(m_Points[i - 1], m_Points[i], p, &f);
        if (PointOnSegment3D(m_Points[i - 1], m_Points[i], f, 0, GEOM_TOL) == 0)
            continue;
        const double d = f.Dist(p);
        if (d < best) {
            best = d;
            *edgeStart = m_Points[i - 1];
            *edgeEnd = m_Points[i];
        }
    }
}

// ---------------------------------------------------------------------------------------
// Simplification and clipping

void CPolyline_type::Simplify(double tolerance)
{
    // Two points or fewer have no inner point to drop. Above that, a range is replaced by its
    // chord unless some point strays more than the tolerance from it, in which case the range is
    // divided at the worst point.
    if (m_Count < 3)
        return;
    std::vector<char> keep(m_Count, 0);
    keep[0] = keep[m_Count - 1] = 1;
    const double tol2 = tolerance * tolerance;
    // Explicit stack instead of recursion: long polylines must not exhaust the call stack.
    std::vector<std::pair<UINT, UINT>> ranges;
    ranges.emplace_back(0, m_Count - 1);
    while (!ranges.empty()) {
        // The pair is copied out, not referenced, because pop_back removes the entry right after.
        const auto [a, e] = ranges.back();
        ranges.pop_back();
        if (a + 1 >= e)
            continue;
        double worst = -1.0;
        UINT index = a;
        for (UINT i = a + 1; i < e; ++i) {
            // The distance is taken to the chord as a segment, not as an endless line. This also
            // works for a closed polyline, where both ends of the first range coincide and the
            // chord is a single point.
            const double d2 = NearestOnSegment(m_Points[a], m_Points[e], m_Points[i]).Dist2(m_Points[i]);
            if (d2 > worst) {
                worst = d2;
                index = i;
            }
        }
        // With tolerance 0.1 and points (0, 0), (5, 0.05), (10, 0) the worst squared distance is
        // 0.0025, below 0.01, so the middle point goes. A point exactly at the tolerance goes too.
        if (worst > tol2) {
            keep[index] = 1;
            ranges.emplace_back(index, e);
            ranges.emplace_back(a, index);
        }
    }
    UINT n = 0;
    // Compacts in place: n never passes i, so no point is overwritten before it is read. The block
    // keeps its old size and only the count shrinks.
    for (UINT i = 0; i < m_Count; ++i)
        if (keep[i])
            m_Points[n++] = m_Points[i];
    m_Count = n;
    InvalidateCaches();
}

// Cuts away what lies above *top or below *bottom; either limit may be null. Returns a new tree
// with the remaining pieces, or null when no point is outside or there are fewer than two points.
// If no piece remains, the tree is empty.
CGrElemTree* CPolyline_type::SplitByZ(const double* top, const double* bottom)
{
    if (m_Count < 2)
        return nullptr;
    std::vector<int> cls(m_Count, 0);
    // Classes are -1 above the top, 1 below the bottom and 0 within the band, the limits widened
    // by GEOM_TOL so that points lying on them stay inside.
    bool any = false;
    for (UINT i = 0; i < m_Count; ++i) {
        const double z = m_Points[i].z;
        if (top && z > *top + GEOM_TOL)
            cls[i] = -1;
        else if (bottom && z < *bottom - GEOM_TOL)
            cls[i] = 1;
        any = any || cls[i] != 0;
    }
    if (!any)
        return nullptr;

    // Crossings are taken on the original edges; the pieces get their points from a working
    // copy, so a crossing written for one piece never moves the edge of the next one.
    const CVector* orig = m_Points;
    // With z values 0, 20, 0 and top 10, point 1 is first replaced by the crossing of edge 1, the
    // piece is emitted, and the same slot then takes the crossing of edge 2. This works because
    // emit copies the points before the slot is reused.
    std::vector<CVector> work(orig, orig + m_Count);
    auto crossing = [&](UINT i, double boundary) {
        const CVector& a = orig[i - 1];
        const CVector& b = orig[i];
        const double t = (boundary - a.z) / (b.z - a.z);
        return a + (b - a) * t;
    };
    auto flatEdge = [&](UINT j) {
        return std::fabs(orig[j].z - orig[j - 1].z - 5e-7) < GEOM_TOL;
    };

    CGrElemTree* result = new CGrElemTree;
    UINT runStart = 0, runCount = 0;
    // A run is a stretch of consecutive entries in work. Two points become a segment, more become
    // a polyline, and a run of one point is dropped.
    auto emit = [&]() {
        if (runCount > 2)
            result->AddTail(new CPolyline_type(runCount, &work[runStart]));
        else if (runCount == 2)
            result->AddTail(new CSegment_type(work[runStart], work[runStart + 1]));
        runCount = 0;
    };
    if (cls[0] == 0) {
        runStart = 0;
        runCount = 1;
    }
    for (UINT j = 1; j < m_Count; ++j) {
        const int m = cls[j], h = cls[j - 1];
        if (h != m && m != 0) {
            if (!flatEdge(j)) {
                // Class 1 is only given when bottom is set and class -1 only when top is set, so
                // the pointer chosen here is not null.
                work[j] = crossing(j, m > 0 ? *bottom : *top);
                if (runCount == 0)
                    runStart = j;
                ++runCount;
            }
            emit();
        } else if (m == 0 && h != 0) {
            runStart = j;
            runCount = 1;
            if (!flatEdge(j)) {
                // On re-entry the outside point before the edge gives its slot to the crossing, so
                // the run starts one entry earlier and already holds two points.
                work[j - 1] = crossing(j, h > 0 ? *bottom : *top);
                runStart = j - 1;
                runCount = 2;
            }
        } else if (m == 0 && h == 0) {
            if (runCount == 0)
                runStart = j;
            ++runCount;
        }
    }
    // Closes the run that is still open when the polyline ends inside the band.
    emit();
    return result;
}

// ---------------------------------------------------------------------------------------
// Text record

void CPolyline_type::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        CString line;
        // Only the header and the closing line are text; the coordinates between them are written
        // as binary doubles. Version 2 tells the reader so.
        line.Format("POLYLINE DEFINITION NB PTS=\"%d\" version=\"2\"\n", static_cast<int>(m_Count));
        ar.WriteString(line);
        for (UINT i = 0; i < m_Count; ++i)
            ar << m_Points[i].x << m_Points[i].y << m_Points[i].z;
        ar.WriteString("POLYLINE END\n");
        return;
    }

    // Three ways lead in when reading: an empty object reads its own header, a count without a
    // block means the owner has read it and the format is still to be found out, and a count with
    // a block goes straight to the raw coordinates.
    bool raw = true;
    CString line;
    if (m_Count > 0) {
        // The owner read the header line and set the count.
        if (!m_Points) {
            raw = false;
            PrepareRecord(m_Count, true);
        }
    } else {
        if (!ar.ReadString(line))
            return;
        if (std::strncmp(line, "POLYLINE DEFINITION NB PTS", 26) != 0)
            return;
        double v[10] = {0};
        Read_Doubles(line, v);
        // A count is bounded by what the rest of the file can hold (24 bytes per point at
        // least); a record whose count does not hold is refused.
        UINT count = 0;
        if (!Record_CountFits(ar, v[0], 24, &count)) {
            Record_SetFailed();
            return;
        }
        PrepareRecord(count, true);
        if (count > 0 && !m_Points) {
            Record_SetFailed();
            return;
        }
        // Here v[0] was the point count and v[1] is the version. Above 1 the points are known to
        // be binary; for older records the next bytes decide between text and binary.
        raw = v[1] > 1.0;
    }
    // Repeated for the path where the owner set the count, which has not been checked above. The
    // cast matters: 200,000,000 points need 4.8e9 bytes, more than a 32-bit product can hold.
    if (m_Count > 0 && static_cast<ULONGLONG>(m_Count) * 24 > ar.GetBytesLeft()) {
        PrepareRecord(0, false);
        Record_SetFailed();
        return;
    }

    if (!raw) {
        // "POLYLINE PT" has exactly 11 characters, so a match means that the data starts with it;
        // the twelfth byte keeps the terminator. Peeking leaves the position unchanged for the
        // binary read below.
        char head[12] = {0};
        ar.PeekBytes(head, 11);
        if (std::strstr(head, "POLYLINE PT")) {
            UINT i = 0;
            while (i < m_Count && ar.ReadString(line)) {
                CString prepared, value;
                if (Split_Param_Line(line, prepared, value) == 0)
                    break;
                // An early end line stops the reading; the points not reached keep the zeros of
                // their allocation.
                if (std::strncmp(line, "POLYLINE END", 12) == 0)
                    break;
                CVector& p = m_Points[i++];
                std::sscanf(line, "POLYLINE PT X=%lf Y=%lf Z=%lf", &p.x, &p.y, &p.z);
                // The loop stops as soon as the count is reached, so the end line has to be
                // consumed here for the next record to start at the right place.
                if (i == m_Count)
                    ar.ReadString(line);  // the closing line
            }
            if (m_Count == 0)
                ar.ReadString(line);
            InvalidateCaches();
            return;
        }
    }
    for (UINT i = 0; i < m_Count; ++i)
        ar >> m_Points[i].x >> m_Points[i].y >> m_Points[i].z;
    ar.ReadString(line);  // the closing line
    InvalidateCaches();
}

// ---------------------------------------------------------------------------------------
// Protocol

void CPolyline_type::Transform(const CMatrix44& m)
{
    for (UINT i = 0; i < m_Count; ++i)
        m_Points[i].Transform(m);
    InvalidateCaches();
}

// Returns the XY distance on screen from the pick position to the nearest edge, or GEOM_UNSET when
// there is no edge. The point given back in nearest is in the polyline's own coordinates.
double CPolyline_type::PickDistance(const int pick[2], const CMatrix44* view, CVector* nearest, int)
{
    if (m_Count == 0)
        return GEOM_UNSET;
    CMatrix44 m;
    if (view)
        m = *view;
    // The element's referential is combined with the view, so that points stored in local
    // coordinates are compared with the pick in screen coordinates.
    if (CReferentiel* ref = m_Attributes.GetReferential())
        m = ref->GetLocalToWorld() * m;
    std::vector<CVector> screen(m_Count);
    for (UINT i = 0; i < m_Count; ++i) {
        CVector s = m_Points[i];
        s.Transform(m);
        // Truncated to whole units, like the integer pick position.
        screen[i].Set(std::trunc(s.x), std::trunc(s.y), 0.0);
    }
    const CVector p(pick[0], pick[1], 0.0);
    double best = GEOM_UNSET;
    for (UINT i = 1; i < m_Count; ++i) {
        const CVector c = NearestOnSegment(screen[i - 1], screen[i], p);
        const double d = c.DistXY(p);
        if (d < best) {
            best = d;
            if (nearest) {
                // The fraction found on the screen edge is applied to the 3D edge, which saves
                // transforming back. Under a parallel view both fractions agree apart from the
                // truncation.
                const double t = SegmentParam(screen[i - 1], screen[i], c);
                *nearest = m_Points[i - 1] + (m_Points[i] - m_Points[i - 1]) * t;
            }
        }
    }
    return best;
}

BYTE CPolyline_type::GetType()
{
    return 4;
}

int CPolyline_type::IsContourElement()
{
    return 1;
}

void CPolyline_type::AddTransformedCopy(CGrElemTree* tree, const CMatrix44* m)
{
    AppendTransformedClone(tree, m);
}

void CPolyline_type::ComputeBox()
{
    ResetBox();
    for (UINT i = 0; i < m_Count; ++i)
        ExtendBox(m_Points[i].x, m_Points[i].y, m_Points[i].z);
    // Set for an empty polyline as well; its box is then the one ResetBox leaves.
    m_BoxValid = 1;
}

CGeometrie* CPolyline_type::Duplicate()
{
    // Copies the points only. Callers that need the attributes copy them separately, as ToPolyline
    // does.
    return new CPolyline_type(m_Count, m_Points);
}

void CPolyline_type::GetStartPoint(double& x, double& y, double& z)
{
    if (m_Count == 0)
        return;
    x = m_Points[0].x;
    y = m_Points[0].y;
    z = m_Points[0].z;
}

void CPolyline_type::GetEndPoint(double& x, double& y, double& z)
{
    if (m_Count == 0)
        return;
    x = m_Points[m_Count - 1].x;
    y = m_Points[m_Count - 1].y;
    z = m_Points[m_Count - 1].z;
}

// Moves the start to p. If p lies on a later edge, the path before it is cut off; if it lies on no
// edge, only the first point moves.
void CPolyline_type::SetStartPoint(double x, double y, double z)
{
    if (m_Count == 0)
        return;
    const CVector p(x, y, z);
    const UINT i = EdgeContaining(p);
    if (i > 1) {
        // With 5 points and p on edge 3, two points are dropped; points 2, 3 and 4 remain and the
        // first of them is then replaced by p. The ranges overlap, hence memmove.
        const UINT drop = i - 1;
        std::memmove(m_Points, m_Points + drop, sizeof(CVector) * (m_Count - drop));
        m_Count -= drop;
    }
    m_Points[0] = p;
    InvalidateCaches();
}

void CPolyline_type::SetEndPoint(double x, double y, double z)
{
    if (m_Count == 0)
        return;
    const CVector p(x, y, z);
    const UINT i = EdgeContaining(p);
    // With 5 points and p on edge 3, points 0 to 3 remain and point 3 becomes p. Without an edge
    // only the last point moves.
    if (i > 0)
        m_Count = i + 1;
    m_Points[m_Count - 1] = p;
    InvalidateCaches();
}

// Gives n points in a C-heap array that the caller frees. They are evenly spaced along the length,
// except that n equal to the point count returns the vertices themselves. An empty polyline yields
// n zero points.
void CPolyline_type::GetPoints(int n, CVector** out)
{
    if (n < 1) {
        *out = nullptr;
        return;
    }
    CVector* pts = AllocPoints(static_cast<UINT>(n));
    *out = pts;
    if (!pts || m_Count == 0)
        return;
    if (static_cast<UINT>(n) == m_Count) {
        std::memcpy(pts, m_Points, sizeof(CVector) * m_Count);
        return;
    }
    const double len = GetLength();
    UINT edge = 1;
    double walked = 0.0;
    for (int k = 0; k < n - 1; ++k) {
        const double target = len * k / (n - 1);
        if (m_Count < 2) {
            pts[k] = m_Points[0];
            continue;
        }
        // Targets only grow, so edge and walked go on from the previous point. For x = 0, 2, 10
        // and n = 6, the target 4 passes edge 1 (walked = 2) and takes 2/8 of edge 2, which is x =
        // 4.
        while (edge < m_Count - 1 && walked + m_Points[edge - 1].Dist(m_Points[edge]) < target) {
            walked += m_Points[edge - 1].Dist(m_Points[edge]);
            ++edge;
        }
        const double el = m_Points[edge - 1].Dist(m_Points[edge]);
        const double t = el > 0.0 ? (target - walked) / el : 0.0;
        pts[k] = m_Points[edge - 1] + (m_Points[edge] - m_Points[edge - 1]) * t;
    }
    // Written directly so that rounding cannot miss the end; for n = 1 it is the only point.
    pts[n - 1] = m_Points[m_Count - 1];
}

void CPolyline_type::SetZ(double z)
{
    for (UINT i = 0; i < m_Count; ++i)
        m_Points[i].z = z;
    InvalidateCaches();
}

int CPolyline_type::CountPoints(double)
{
    return static_cast<int>(m_Count);
}

// Appends p to an offset path and removes the loop that arises when the new edge crosses an
// earlier one, as happens in corners narrower than the offset.
void CPolyline_type::AddOffsetPoint(std::vector<CVector>& list, const CVector& p)
{
    const size_t n = list.size();
    if (n >= 3) {
        // The edge just before the new one is left out, since both share the last point. Searching
        // from the start cuts the largest loop: with 5 points and a crossing on the edge from
        // point 1 to 2, points 0 and 1 stay, followed by the crossing and p.
        for (size_t i = 0; i + 3 <= n; ++i) {
            CVector x;
            if (IntersectLines2D(list[i], list[i + 1], list[n - 1], p, &x) == 1) {
                list.resize(i + 1);
                list.push_back(x);
                list.push_back(p);
                return;
            }
        }
    }
    list.push_back(p);
}

// Moves the path sideways in XY by d, to the right when positive, with each vertex keeping its
// height. Bevels and removed loops can change the number of points. Returns false, with the points
// unchanged, when no edge has an XY extent.
bool CPolyline_type::Offset(double d, BYTE)
{
    if (IsEqual(d, 0.0))
        return true;
    // One point (or no XY extent at all) gives no sideways direction.
    CVector first, last;
    if (!EndEdgeDirXY(m_Points, m_Count, true, &first) || !EndEdgeDirXY(m_Points, m_Count, false, &last))
        return false;
    std::vector<CVector> list;
    list.reserve(m_Count + 8);
    const CVector n0 = RightOf(first);
    AddOffsetPoint(list, CVector(m_Points[0].x + d * n0.x, m_Points[0].y + d * n0.y, m_Points[0].z));
    for (UINT i = 1; i + 1 < m_Count; ++i) {
        const CVector& v = m_Points[i];
        AddOffsetCorner(list, v, UnitXY(v - m_Points[i - 1]), UnitXY(m_Points[i + 1] - v), d, v.z);
    }
    const CVector& e = m_Points[m_Count - 1];
    const CVector n1 = RightOf(last);
    AddOffsetPoint(list, CVector(e.x + d * n1.x, e.y + d * n1.y, e.z));
    SetPointArray(static_cast<UINT>(list.size()), list.data());
    return true;
}

// Returns a new path at height z, offset by ds at the start and de at the end; this polyline is
// not changed. With both offsets zero, or without an XY direction, the result is a copy set to z.
CGeometrie* CPolyline_type::OffsetCopyTapered(double z, double ds, double de)
{
    CVector first, last;
    if ((IsEqual(ds, 0.0) && IsEqual(de, 0.0)) || !EndEdgeDirXY(m_Points, m_Count, true, &first)
        || !EndEdgeDirXY(m_Points, m_Count, false, &last)) {
        CGeometrie* copy = Duplicate();
        copy->SetZ(z);
        return copy;
    }
    const double z0 = m_Points[0].z;
    const double height = z - z0;
    // The wall angle, not the distance, varies evenly with the length. For height 10, ds = 1 and
    // de = 2, the angle halfway is 8.51 degrees, which gives an offset of 1.496 where a straight
    // blend gives 1.5.
    const double a0 = std::atan(ds / height);
    const double da = std::atan(de / height) - a0;
    const double total = GetLength();
    std::vector<CVector> list;
    list.reserve(m_Count + 8);
    const CVector n0 = RightOf(first);
    AddOffsetPoint(list, CVector(m_Points[0].x + ds * n0.x, m_Points[0].y + ds * n0.y, z));
    double s = 0.0;
    for (UINT i = 1; i + 1 < m_Count; ++i) {
        const CVector& v = m_Points[i];
        s += m_Points[i - 1].Dist(v);
        const double f = total > 0.0 ? s / total : 0.0;
        // At the walls' own height the taper angles are not defined: the offset is blended.
        const double dist = std::fabs(height) < 1e-9 ? ds + (de - ds) * f
                                                     : std::tan(a0 + da * f) * (z - v.z);
        AddOffsetCorner(list, v, UnitXY(v - m_Points[i - 1]), UnitXY(m_Points[i + 1] - v), dist, z);
    }
    const CVector& e = m_Points[m_Count - 1];
    const CVector n1 = RightOf(last);
    AddOffsetPoint(list, CVector(e.x + de * n1.x, e.y + de * n1.y, z));
    return new CPolyline_type(static_cast<UINT>(list.size()), list.data());
}

// Returns 0 when p is off the path, 2 at its start and 3 at its end if checkEnds is set, else the
// code of the first edge that holds p. The start is tested first, so a closed polyline reports 2
// at its closing point.
BYTE CPolyline_type::IsPointOn(const CVector* p, BYTE checkEnds, double tol)
{
    if (m_Count == 0)
        return 0;
    if (checkEnds) {
        if (p->Dist(m_Points[0]) < tol)
            return 2;
        if (p->Dist(m_Points[m_Count - 1]) < tol)
            return 3;
    }
    for (UINT i = 1; i < m_Count; ++i) {
        const int code = PointOnSegment3D(m_Points[i - 1], m_Points[i], *p, 0, tol);
        if (code != 0)
            return static_cast<BYTE>(code);
    }
    return 0;
}

BYTE CPolyline_type::IsPointOnXY(const CVector* p, BYTE checkEnds, double tol)
{
    if (m_Count == 0)
        return 0;
    if (checkEnds) {
        if (p->DistXY(m_Points[0]) < tol)
            return 2;
        if (p->DistXY(m_Points[m_Count - 1]) < tol)
            return 3;
    }
    for (UINT i = 1; i < m_Count; ++i) {
        const BYTE code = IsPointOnSegmentXY(m_Points[i - 1], m_Points[i], *p, 0, tol);
        if (code != 0)
            return code;
    }
    return 0;
}

// Gives the fraction of the length at which p lies: with edges of 2 and 8 and p 4 along the
// second, (2 + 4) / 10 = 0.6. A point off the path gives 0, the same as the start, so callers that
// must tell them apart need IsPointOn.
double CPolyline_type::GetParameter(const CVector* p)
{
    if (m_Count == 0)
        return 0.0;
    if (p->Dist(m_Points[0]) < GEOM_TOL)
        return 0.0;
    if (p->Dist(m_Points[m_Count - 1]) < GEOM_TOL)
        return 1.0;
    const UINT i = EdgeContaining(*p);
    const double len = GetLength();
    if (i == 0 || len <= 0.0)
        return 0.0;
    double before = 0.0;
    for (UINT k = 1; k < i; ++k)
        before += m_Points[k - 1].Dist(m_Points[k]);
    return (before + m_Points[i - 1].Dist(*p)) / len;
}

void CPolyline_type::GetPointAt(double t, CVector* out)
{
    if (m_Count == 0)
        return;
    if (m_Count == 1 || t == 0.0) {
        *out = m_Points[0];
        return;
    }
    if (t == 1.0) {
        *out = m_Points[m_Count - 1];
        return;
    }
    const double len = GetLength();
    // Outside 0 to 1 the end edges are prolonged in a straight line: t = -0.1 on a length of 10
    // lies 1 unit before the first point.
    if (t < 0.0) {
        CVector u = m_Points[1] - m_Points[0];
        u.Normalize();
        *out = m_Points[0] + u * (t * len);
        return;
    }
    if (t > 1.0) {
        CVector u = m_Points[m_Count - 1] - m_Points[m_Count - 2];
        u.Normalize();
        *out = m_Points[m_Count - 1] + u * ((t - 1.0) * len);
        return;
    }
    const double target = t * len;
    double cum = 0.0;
    for (UINT i = 1; i < m_Count; ++i) {
        const double el = m_Points[i - 1].Dist(m_Points[i]);
        // cum never exceeds target here, so a zero-length edge cannot pass the strict test and the
        // division by el is always defined.
        if (cum + el > target) {
            *out = m_Points[i - 1] + (m_Points[i] - m_Points[i - 1]) * ((target - cum) / el);
            return;
        }
        cum += el;
    }
    *out = m_Points[m_Count - 1];
}

void CPolyline_type::GetTangentAt(const CVector* p, CVector* out)
{
    const UINT i = EdgeContaining(*p);
    if (i == 0)
        return;
    CVector u = m_Points[i] - m_Points[i - 1];
    u.Normalize();
    *out = u;
}

void CPolyline_type::GetNormalAt(const CVector* p, CVector* out)
{
    const UINT i = EdgeContaining(*p);
    if (i == 0)
        return;
    // The edge vector points backwards, so its cross product with Z lies to the left of the
    // travel: an edge along +X gives (0, 1, 0), opposite to the side of a positive Offset. It is
    // not normalised again, so a sloping edge gives a vector shorter than 1.
    CVector d = m_Points[i - 1] - m_Points[i];
    d.Normalize();
    *out = d.Cross(CVector(0, 0, 1));
}

void CPolyline_type::GetStartDirection(double& x, double& y, double& z)
{
    CVector d(0, 0, 0);
    if (m_Count >= 2) {
        // Points out of the path, against the travel; GetEndDirection also points outwards, which
        // there is along the travel. Fewer than two points give a zero vector.
        d = m_Points[0] - m_Points[1];
        d.Normalize();
    }
    x = d.x;
    y = d.y;
    z = d.z;
}

void CPolyline_type::GetEndDirection(double& x, double& y, double& z)
{
    CVector d(0, 0, 0);
    if (m_Count >= 2) {
        d = m_Points[m_Count - 1] - m_Points[m_Count - 2];
        d.Normalize();
    }
    x = d.x;
    y = d.y;
    z = d.z;
}

// Among the perpendicular feet that fall on an edge, picks the one closest to ref (p itself by
// default) or, with target, the one whose distance from p comes closest to *target. Without such a
// foot, out keeps its value; NearestPoint always gives an answer for a polyline with points.
void CPolyline_type::ProjectPoint(const CVector* p, CVector* out, const CVector* ref,
                                  const double* target)
{
    const CVector r = ref ? *ref : *p;
    double best = DBL_MAX;
    for (UINT i = 1; i < m_Count; ++i) {
        CVector f = m_Points[i - 1];
        ProjectPointOnLine(m_Points[i - 1], m_Points[i], *p, &f);
        if (PointOnSegment3D(m_Points[i - 1], m_Points[i], f, 0, GEOM_TOL) == 0)
            continue;
        const double score = target ? std::fabs(p->Dist(f) - *target) : f.Dist(r);
        if (score < best) {
            best = score;
            *out = f;
        }
    }
}

void CPolyline_type::ProjectPoint2(const CVector* p, CVector* out)
{
    ProjectPoint(p, out, nullptr, nullptr);
}

void CPolyline_type::PerpendicularFoot(CVector p, CVector* out)
{
    double best = GEOM_UNSET;
    for (UINT i = 1; i < m_Count; ++i) {
        CVector f = m_Points[i - 1];
        ProjectPointOnLine(m_Points[i - 1], m_Points[i], p, &f);
        // The foot is tested against the edge in XY only, unlike in ProjectPoint, while the
        // distances compared are still 3D.
        if (IsPointOnSegmentXY(m_Points[i - 1], m_Points[i], f, 0, GEOM_TOL) == 0)
            continue;
        const double d = f.Dist(p);
        if (d < best) {
            best = d;
            *out = f;
        }
    }
}

void CPolyline_type::NearestPoint(const CVector* p, CVector* out)
{
    if (m_Count == 0)
        return;
    // The nearest candidate over all edges: each edge's XY foot when it lies on the edge,
    // else the edge end on the foot's side (an edge without XY extent offers its ends).
    CVector best = m_Points[0];
    double bestDist = p->Dist(best);
    auto offer = [&](const CVector& c) {
        const double d = p->Dist(c);
        if (d < bestDist) {
            bestDist = d;
            best = c;
        }
    };
    for (UINT i = 1; i < m_Count; ++i) {
        const CVector& a = m_Points[i - 1];
        const CVector& b = m_Points[i];
        double c, s, k;
        if (!LineCoefficientsXY(a, b, &c, &s, &k)) {
            offer(a);
            offer(b);
            continue;
        }
        // Foot of p on the XY line c.x - s.y = k, whose unit normal is (c, -s).
        const double dist = c * p->x - s * p->y - k;
        CVector f(p->x - dist * c, p->y + dist * s, 0.0);
        // The height is interpolated along x when the edge has enough extent there, else along y,
        // so that neither quotient divides by almost nothing.
        if (std::fabs(b.x - a.x) > GEOM_TOL)
            f.z = a.z + (b.z - a.z) * (f.x - a.x) / (b.x - a.x);
        else
            f.z = a.z + (b.z - a.z) * (f.y - a.y) / (b.y - a.y);
        if (PointOnSegment3D(a, b, f, 0, GEOM_TOL) != 0)
            offer(f);
        else
            offer(SegmentParam(a, b, f) < 0.0 ? a : b);
    }
    *out = best;
}

void CPolyline_type::FarthestPoint(const CVector* p, CVector* out)
{
    if (m_Count == 0)
        return;
    CVector best = m_Points[0];
    for (UINT i = 1; i < m_Count; ++i) {
        const CVector& a = m_Points[i - 1];
        const CVector& b = m_Points[i];
        // The point of a segment farthest from p is always one of its ends, so comparing vertices
        // is enough.
        const CVector& far = p->Dist(a) > p->Dist(b) ? a : b;
        if (p->Dist(far) > p->Dist(best))
            best = far;
    }
    *out = best;
}

void CPolyline_type::FarthestPointFromElem(const CGeometrie* other, CVector* out)
{
    if (m_Count == 0 || !other)
        return;
    // The end-point getters are not const, hence the cast; nothing else is called on the element.
    CGeometrie* o = const_cast<CGeometrie*>(other);
    CVector a, b;
    o->GetStartPoint(a.x, a.y, a.z);
    o->GetEndPoint(b.x, b.y, b.z);
    double best = GEOM_UNSET;
    *out = m_Points[0];
    for (UINT i = 0; i < m_Count; ++i) {
        CVector f = m_Points[i];
        ProjectPointOnLine(a, b, m_Points[i], &f);
        const double d = f.Dist(m_Points[i]);
        if (d < best) {
            best = d;
            *out = m_Points[i];
        }
    }
}

void CPolyline_type::Reverse()
{
    // The order of the points affects neither the box nor the length, so the caches stay valid.
    if (m_Count > 1)
        std::reverse(m_Points, m_Points + m_Count);
}

void CPolyline_type::Extend(BYTE atStart, double d)
{
    // A single point has no edge to extend along.
    if (m_Count < 2)
        return;
    // A negative d shortens: on a length of 10, d = -2 at the end takes the point at 0.8 and
    // SetEndPoint drops all that follows it. A zero length has no fraction to compute and is left
    // alone.
    if (d < GEOM_TOL) {
        const double c = std::fabs(d);
        const double len = ComputeLength();
        if (len <= 0.0)
            return;
        CVector q;
        if (atStart) {
            GetPointAt(c / len, &q);
            SetStartPoint(q.x, q.y, q.z);
        } else {
            GetPointAt(1.0 - c / len, &q);
            SetEndPoint(q.x, q.y, q.z);
        }
        return;
    }
    if (d == GEOM_TOL)
        return;
    if (atStart) {
        CVector u = m_Points[1] - m_Points[0];
        u.Normalize();
        // Only the end point moves, along its own edge, so the number of points stays the same.
        m_Points[0] = m_Points[0] - u * d;
    } else {
        CVector u = m_Points[m_Count - 1] - m_Points[m_Count - 2];
        u.Normalize();
        m_Points[m_Count - 1] = m_Points[m_Count - 1] + u * d;
    }
    InvalidateCaches();
}

CPolyline_type* CPolyline_type::ToPolyline(double)
{
    if (GetLength() < GEOM_TOL)
        return nullptr;
    // Duplicate is virtual, so a derived polyline yields a copy of its own type. The cast holds as
    // long as each override returns a CPolyline_type.
    CPolyline_type* copy = static_cast<CPolyline_type*>(Duplicate());
    copy->GetAttributes().CopyFrom(m_Attributes);
    return copy;
}

void CPolyline_type::Translate(double dx, double dy, double dz)
{
    const CVector v(dx, dy, dz);
    for (UINT i = 0; i < m_Count; ++i)
        m_Points[i] = m_Points[i] + v;
    InvalidateCaches();
}

void CPolyline_type::ScaleXYZ(const CVector* factors)
{
    for (UINT i = 0; i < m_Count; ++i)
        m_Points[i].MulComponents(*factors);
    InvalidateCaches();
}

void CPolyline_type::RotateAxes()
{
    // The names cross over: the points get RotateAxesInv here and RotateAxes in the method below.
    // Change the two together.
    for (UINT i = 0; i < m_Count; ++i)
        m_Points[i].RotateAxesInv();
    InvalidateCaches();
}

void CPolyline_type::RotateAxesInv()
{
    for (UINT i = 0; i < m_Count; ++i)
        m_Points[i].RotateAxes();
    InvalidateCaches();
}

void CPolyline_type::MirrorX()
{
    for (UINT i = 0; i < m_Count; ++i)
        m_Points[i].x = -m_Points[i].x;
    InvalidateCaches();
}

// Gives the first point and a plane normal, and returns whether the points lie in that plane
// within GEOM_TOL. Fewer than two points give the Z axis. Either output may be null.
bool CPolyline_type::GetStartFrame(CVector* origin, CVector* normal)
{
    CVector o(0, 0, 0), n(0, 0, 1);
    bool planar = true;
    if (m_Count >= 1)
        o = m_Points[0];
    if (m_Count == 2) {
        CVector d = m_Points[0] - m_Points[1];
        d.Normalize();
        const CVector yAxis(0, 1, 0), xAxis(1, 0, 0);
        // A single edge lies in many planes; the normal is taken perpendicular to it and to Y, or
        // to X when the edge runs along Y, where the first product would be zero. An edge along +X
        // gives (0, 0, -1).
        n = IsEqual(std::fabs(d.Dot(yAxis)), 1.0) ? d.Cross(xAxis) : d.Cross(yAxis);
    } else if (m_Count >= 3) {
        n = (m_Points[1] - m_Points[0]).Cross(m_Points[2] - m_Points[1]);
        n.Normalize();
        // The first three points define the plane, so the test starts at the fourth.
        for (UINT i = 3; i < m_Count && planar; ++i)
            if (PlaneDist(m_Points[i], m_Points[0], n) > GEOM_TOL)
                planar = false;
    }
    if (origin)
        *origin = o;
    if (normal)
        *normal = n;
    return planar;
}

bool CPolyline_type::IsInPlane(const CVector* planePoint, const CVector* normal)
{
    for (UINT i = 0; i < m_Count; ++i)
        if (PlaneDist(m_Points[i], *planePoint, *normal) > GEOM_TOL)
            return false;
    return true;
}

bool CPolyline_type::IsFlat()
{
    for (UINT i = 1; i < m_Count; ++i)
        if (!IsEqual(m_Points[i].z, m_Points[0].z))
            return false;
    return true;
}

bool CPolyline_type::IsClosed()
{
    // An empty polyline counts as closed, and so does a single point, which is compared with
    // itself.
    if (m_Count == 0)
        return true;
    return m_Points[0].IsNear(m_Points[m_Count - 1], GEOM_TOL2);
}

CGeometrie* CPolyline_type::DuplicateFlat()
{
    CGeometrie* copy = Duplicate();
    copy->SetZ(0.0);
    return copy;
}

CGeometrie* CPolyline_type::ProjectOnPlane(CVector planePoint, CVector normal)
{
    CPolyline_type* copy = static_cast<CPolyline_type*>(Duplicate());
    for (UINT i = 0; i < copy->m_Count; ++i)
        ProjectPointOnPlane(planePoint, normal, &copy->m_Points[i]);
    // The points were written directly into the copy, past the methods that would drop its caches.
    copy->InvalidateCaches();
    return copy;
}

void CPolyline_type::ChangeUnits(int fromUnit, int toUnit)
{
    if (fromUnit == toUnit)
        return;
    // Only zero or non-zero matters for the source unit: from 0 to 1 passes (false, true), from 1
    // to 0 passes (true, false).
    for (UINT i = 0; i < m_Count; ++i)
        ConvertPointUnits(m_Points[i], fromUnit != 0, fromUnit == 0);
    InvalidateCaches();
}

void CPolyline_type::CopyFrom(const CGeometrie& other)
{
    CGeometrie::CopyFrom(other);
    // Another kind of element hands over only the base part, and the points here stay. Copying
    // from itself must stop at this test too.
    const CPolyline_type* o = dynamic_cast<const CPolyline_type*>(&other);
    if (!o || o == this)
        return;
    // Allocated before the old block is freed, so a failure keeps the present points.
    CVector* pts = AllocPoints(o->m_Count);
    if (o->m_Count && !pts)
        return;
    if (pts)
        std::memcpy(pts, o->m_Points, sizeof(CVector) * o->m_Count);
    std::free(m_Points);
    m_Points = pts;
    m_Count = o->m_Count;
}

// Cuts the path at p: this polyline keeps the part up to p, and the new second part belongs to the
// caller. Returns null, with nothing changed, when p is off the path or at one of its ends.
CGeometrie* CPolyline_type::SplitAtPoint(const CVector* p, double tol)
{
    for (UINT i = 1; i < m_Count; ++i) {
        const int code = PointOnSegment3D(m_Points[i - 1], m_Points[i], *p, 0, tol);
        if (code == 0)
            continue;
        std::vector<CVector> head, tail;
        // Code 1 is a point inside the edge and is added to both parts: with 4 points and p on
        // edge 2, the head is 0, 1, p and the tail p, 2, 3. Code 2 is the edge's start and the
        // last branch its end; there the existing vertex goes into both parts.
        if (code == 1) {
            tail.push_back(*p);
            tail.insert(tail.end(), m_Points + i, m_Points + m_Count);
            head.assign(m_Points, m_Points + i);
            head.push_back(*p);
        } else if (code == 2) {
            if (i - 1 == 0)
                return nullptr;
            tail.assign(m_Points + (i - 1), m_Points + m_Count);
            head.assign(m_Points, m_Points + i);
        } else {
            if (i == m_Count - 1)
                return nullptr;
            tail.assign(m_Points + i, m_Points + m_Count);
            head.assign(m_Points, m_Points + i + 1);
        }
        CPolyline_type* second = new CPolyline_type(static_cast<UINT>(tail.size()), tail.data());
        // Comes last because it frees the block from which head and tail were copied.
        SetPointArray(static_cast<UINT>(head.size()), head.data());
        return second;
    }
    return nullptr;
}

// Sums the 3D edge lengths and refreshes the cached value; fewer than two points give 0.
double CPolyline_type::ComputeLength()
{
    double len = 0.0;
    for (UINT i = 1; i < m_Count; ++i)
        len += m_Points[i - 1].Dist(m_Points[i]);
    m_Length = len;
    m_LengthValid = 1;
    return len;
}
