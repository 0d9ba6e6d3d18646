#include "cad_io/FacetGroup.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <unordered_map>
#include <vector>

#include "base/CArchive.h"
#include "contours/Profile.h"
#include "expressions/RecordReaders.h"
#include "geometry/Chains.h"
#include "geometry/ElemRecords.h"
#include "geometry/FacetGeometry.h"
#include "geometry/Geometrie.h"
#include "geometry/Matrix44.h"
#include "geometry/Segment_type.h"

IMPLEMENT_DYNAMIC(CFacetGroup, CObject)

namespace {
constexpr int VERTEX_STEP = 5000;     // smallest growth of the vertex room
constexpr size_t INDEX_LINE_MAX = 200; // an index line is closed once longer than this
} // namespace

// ---- CFacetIdList ----------------------------------------------------------

CFacetIdList::CFacetIdList(const CFacetIdList& o) : m_Count(0), m_Cap(INLINE)
{
    *this = o;
}

CFacetIdList& CFacetIdList::operator=(const CFacetIdList& o)
{
    if (this == &o)
        return *this;
    if (o.m_Count == 0) {
        // An empty source leaves an empty list back on its in-place room of four.
        RemoveAll();
        return *this;
    }
    m_Count = 0;
    if (o.m_Count > m_Cap)
        Grow(o.m_Count);
    std::memcpy(GetData(), o.GetData(), o.m_Count * sizeof(uint32_t));
    m_Count = o.m_Count;
    return *this;
}

CFacetIdList::CFacetIdList(CFacetIdList&& o) noexcept : m_Count(o.m_Count), m_Cap(o.m_Cap)
{
    if (o.m_Cap > INLINE)
        m_Heap = o.m_Heap;
    else
        std::memcpy(m_Inline, o.m_Inline, sizeof m_Inline);
    o.m_Count = 0;
    o.m_Cap = INLINE;
}

CFacetIdList& CFacetIdList::operator=(CFacetIdList&& o) noexcept
{
    if (this == &o)
        return *this;
    Free();
    m_Count = o.m_Count;
    m_Cap = o.m_Cap;
    if (o.m_Cap > INLINE)
        m_Heap = o.m_Heap;
    else
        std::memcpy(m_Inline, o.m_Inline, sizeof m_Inline);
    o.m_Count = 0;
    o.m_Cap = INLINE;
    return *this;
}

void CFacetIdList::Free()
{
    if (m_Cap > INLINE)
        std::free(m_Heap);
    m_Cap = INLINE;
}

void CFacetIdList::Grow(uint32_t minCap)
{
    uint32_t cap = std::max<uint32_t>(minCap, m_Cap * 2);
    auto* p = static_cast<uint32_t*>(std::malloc(static_cast<size_t>(cap) * sizeof(uint32_t)));
    if (!p)
        throw std::bad_alloc();
    std::memcpy(p, GetData(), m_Count * sizeof(uint32_t));
    Free();
    m_Heap = p;
    m_Cap = cap;
}

void CFacetIdList::Add(uint32_t v)
{
    if (m_Count == m_Cap)
        Grow(m_Cap + 1);
    GetData()[m_Count++] = v;
}

void CFacetIdList::RemoveAll()
{
    Free();
    m_Count = 0;
}

// ---- CFacetGroup: tables -----------------------------------------------------

CFacetGroup::CFacetGroup() = default;
CFacetGroup::~CFacetGroup() = default;

CFacetGroup::CFacetGroup(const CFacetGroup& other) : CObject()
{
    CopyFrom(other);
}

CFacetGroup& CFacetGroup::operator=(const CFacetGroup& other)
{
    CopyFrom(other);
    return *this;
}

void CFacetGroup::RemoveAll()
{
    std::vector<CFacetVertex>().swap(m_Vertices);
    std::vector<CFacet>().swap(m_Facets);
}

void CFacetGroup::CopyFrom(const CFacetGroup& other)
{
    if (this == &other)
        return;
    RemoveAll();
    m_Vertices = other.m_Vertices;
    m_Facets = other.m_Facets;
    m_BoxValid = other.m_BoxValid;
    m_BoxMin = other.m_BoxMin;
    m_BoxMax = other.m_BoxMax;
}

void CFacetGroup::SetVertexCount(int n)
{
    m_Vertices.resize(static_cast<size_t>(std::max(n, 0)));
}

void CFacetGroup::ReserveVertices(int n)
{
    if (n > 0)
        m_Vertices.reserve(static_cast<size_t>(n));
}

void CFacetGroup::ReserveFacets(int n)
{
    if (n > 0)
        m_Facets.reserve(static_cast<size_t>(n));
}

int CFacetGroup::AddVertex(const CVector& p)
{
    if (m_Vertices.size() == m_Vertices.capacity())
        m_Vertices.reserve(m_Vertices.capacity() + std::max<size_t>(VERTEX_STEP, m_Vertices.capacity() / 2));
    m_Vertices.emplace_back();
    m_Vertices.back().m_Position = p;
    return static_cast<int>(m_Vertices.size()) - 1;
}

void CFacetGroup::FreeExtraVertices()
{
    if (m_Vertices.capacity() - m_Vertices.size() > m_Vertices.size() / 8)
        m_Vertices.shrink_to_fit();
}

bool CFacetGroup::StoreFacet(int n, CFacet&& facet)
{
    if (n < 0)
        return false;
    const size_t at = static_cast<size_t>(n);
    if (at == m_Facets.size()) {
        m_Facets.push_back(std::move(facet));
    } else {
        if (at > m_Facets.size())
            m_Facets.resize(at + 1);
        m_Facets[at] = std::move(facet);
    }
    for (uint32_t v : m_Facets[at].m_Ids)
        m_Vertices[v].m_Facets.Add(static_cast<uint32_t>(n));
    return true;
}

bool CFacetGroup::AddFacet(int n, int a, int b, int c)
{
    const int nv = GetVertexCount();
    if (a < 0 || b < 0 || c < 0 || a >= nv || b >= nv || c >= nv)
        return false;
    const CVector& pa = GetVertex(a).m_Position;
    const CVector& pb = GetVertex(b).m_Position;
    const CVector& pc = GetVertex(c).m_Position;
    if (pb.IsNear(pc, GEOM_TOL2))
        return false;
    CVector normal;
    FacetNormal(pa, pb, pc, &normal);
    if (!(std::fabs(normal.Length() - 1.0) < GEOM_TOL))
        return false;
    CFacet f;
    f.m_Ids.Add(static_cast<uint32_t>(a));
    f.m_Ids.Add(static_cast<uint32_t>(b));
    f.m_Ids.Add(static_cast<uint32_t>(c));
    f.m_Normal = normal;
    return StoreFacet(n, std::move(f));
}

bool CFacetGroup::AddPolygonFacet(int n, const int* ids, int count)
{
    if (!ids || count < 3)
        return false;
    const int nv = GetVertexCount();
    for (int i = 0; i < count; ++i)
        if (ids[i] < 0 || ids[i] >= nv)
            return false;
    const CVector& p0 = GetVertex(ids[0]).m_Position;
    const CVector& p1 = GetVertex(ids[1]).m_Position;
    const CVector& p2 = GetVertex(ids[2]).m_Position;
    const CVector u = UnitVector(p0 - p1);
    const CVector w = UnitVector(p2 - p1);
    const CVector normal = UnitVector(w.Cross(u));
    if (!(std::fabs(normal.Length() - 1.0) < GEOM_TOL))
        return false;
    CFacet f;
    for (int i = 0; i < count; ++i)
        f.m_Ids.Add(static_cast<uint32_t>(ids[i]));
    f.m_Normal = normal;
    return StoreFacet(n, std::move(f));
}

// ---- boxes and normals ---------------------------------------------------------

void CFacetGroup::ComputeBox()
{
    CVector lo(GEOM_UNSET, GEOM_UNSET, GEOM_UNSET), hi(-GEOM_UNSET, -GEOM_UNSET, -GEOM_UNSET);
    for (const CFacetVertex& v : m_Vertices) {
        const CVector& p = v.m_Position;
        lo.Set(std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z));
        hi.Set(std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z));
    }
    m_BoxMin = lo;
    m_BoxMax = hi;
    m_BoxValid = 1;
}

void CFacetGroup::GetBox(CVector* min, CVector* max)
{
    if (!m_BoxValid)
        ComputeBox();
    if (min)
        *min = m_BoxMin;
    if (max)
        *max = m_BoxMax;
}

void CFacetGroup::GetFacetBox(int n, CVector* min, CVector* max) const
{
    CVector lo(DBL_MAX, DBL_MAX, DBL_MAX), hi(-DBL_MAX, -DBL_MAX, -DBL_MAX);
    if (n >= 0 && n < GetFacetCount()) {
        for (uint32_t id : m_Facets[static_cast<size_t>(n)].m_Ids) {
            const CVector& p = m_Vertices[id].m_Position;
            lo.Set(std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z));
            hi.Set(std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z));
        }
    }
    if (min)
        *min = lo;
    if (max)
        *max = hi;
}

void CFacetGroup::GetVertexNormal(int vertex, CVector* normal) const
{
    if (vertex < 0 || vertex >= GetVertexCount() || GetVertex(vertex).m_Facets.IsEmpty()) {
        normal->Normalize();
        return;
    }
    CVector sum(0.0, 0.0, 0.0);
    const int nf = GetFacetCount();
    for (uint32_t f : GetVertex(vertex).m_Facets)
        if (f < static_cast<uint32_t>(nf))
            sum = sum + m_Facets[f].m_Normal;
    sum.Normalize();
    *normal = sum;
}

// ---- transformations -------------------------------------------------------------

void CFacetGroup::Transform(const CMatrix44& m)
{
    for (CFacetVertex& v : m_Vertices)
        v.m_Position.Transform(m);
    for (CFacet& f : m_Facets)
        f.m_Normal.TransformDir(m);
    ComputeBox();
}

void CFacetGroup::ReverseFacets()
{
    for (CFacet& f : m_Facets) {
        if (f.GetCount() >= 3) {
            uint32_t* ids = f.m_Ids.GetData();
            std::reverse(ids + 1, ids + f.GetCount());
        }
        f.m_Normal = f.m_Normal * -1.0;
    }
}

// ---- hits and sections ------------------------------------------------------------

bool CFacetGroup::HighestHit(CGeometrie* e, CVector* p) const
{
    p->z = -GEOM_UNSET;
    return Crossings(e, p, false);
}

bool CFacetGroup::Hits(CGeometrie* e) const
{
    CVector p(0.0, 0.0, -GEOM_UNSET);
    return Crossings(e, &p, true);
}

bool CFacetGroup::Crossings(CGeometrie* e, CVector* p, bool first) const
{
    if (!e)
        return false;
    CVector l, d;
    e->GetStartPoint(l.x, l.y, l.z);
    e->GetStartDirection(d.x, d.y, d.z);
    // A crossing on e lies within the tolerance of e's box and inside the facet's triangle:
    // a facet whose vertex box misses the widened box has none.
    CVector lo, hi;
    e->GetLocalBox(&lo, &hi);
    const double w = 2.0 * GEOM_TOL + 1e-9;
    lo = lo - CVector(w, w, w);
    hi = hi + CVector(w, w, w);
    bool hit = false;
    for (const CFacet& f : m_Facets) {
        if (f.GetCount() < 3)
            continue;
        const CVector& a = m_Vertices[f.m_Ids[0]].m_Position;
        const CVector& b = m_Vertices[f.m_Ids[1]].m_Position;
        const CVector& c = m_Vertices[f.m_Ids[2]].m_Position;
        if (std::max(std::max(a.x, b.x), c.x) < lo.x || std::min(std::min(a.x, b.x), c.x) > hi.x
            || std::max(std::max(a.y, b.y), c.y) < lo.y || std::min(std::min(a.y, b.y), c.y) > hi.y
            || std::max(std::max(a.z, b.z), c.z) < lo.z || std::min(std::min(a.z, b.z), c.z) > hi.z)
            continue;
        CVector at;
        if (!LineHitsFacet(f.m_Normal, a, b, c, l, d, &at) || e->IsPointOn(&at, 1, GEOM_TOL) == 0)
            continue;
        hit = true;
        if (at.z > p->z)
            *p = at;
        if (first)
            break;
    }
    return hit;
}

bool CFacetGroup::MeetsBandXY(const CVector& a, const CVector& b, double halfWidth, const CMatrix44* m,
                              double* top)
{
    const double w = std::fabs(halfWidth) + GEOM_TOL;
    const double lox = std::min(a.x, b.x) - w, hix = std::max(a.x, b.x) + w;
    const double loy = std::min(a.y, b.y) - w, hiy = std::max(a.y, b.y) + w;
    std::vector<CVector> moved;
    const std::vector<CVector>* points = nullptr;
    if (m) {
        moved.reserve(m_Vertices.size());
        double z = -GEOM_UNSET;
        for (const CFacetVertex& v : m_Vertices) {
            CVector p = v.m_Position;
            p.Transform(*m);
            z = std::max(z, p.z);
            moved.push_back(p);
        }
        points = &moved;
        if (top)
            *top = z;
    } else if (top) {
        CVector lo, hi;
        GetBox(&lo, &hi);
        *top = hi.z;
    }
    auto at = [&](uint32_t i) -> const CVector& { return points ? (*points)[i] : m_Vertices[i].m_Position; };
    for (const CFacet& f : m_Facets) {
        const int n = f.GetCount();
        if (n < 3)
            continue;
        const CVector& p0 = at(f.m_Ids[0]);
        for (int j = 1; j + 1 < n; ++j) {
            const CVector& p1 = at(f.m_Ids[j]);
            const CVector& p2 = at(f.m_Ids[j + 1]);
            if (std::max({p0.x, p1.x, p2.x}) < lox || std::min({p0.x, p1.x, p2.x}) > hix
                || std::max({p0.y, p1.y, p2.y}) < loy || std::min({p0.y, p1.y, p2.y}) > hiy)
                continue;
            if (TriangleMeetsBandXY(p0, p1, p2, a, b, halfWidth, GEOM_TOL))
                return true;
        }
    }
    return false;
}

namespace {

// Puts the segments in the order in which they follow each other, so that the chaining,
// which looks for the next segment from the head of the list, finds it there.
std::vector<CSegment_type*> ChainOrder(const std::vector<CSegment_type*>& segs)
{
    auto key = [](double x, double y, double z) {
        const auto q = [](double v) { return static_cast<long long>(std::llround(v * 1e5)); };
        const unsigned long long h = static_cast<unsigned long long>(q(x)) * 0x9E3779B97F4A7C15ull ^
                                     static_cast<unsigned long long>(q(y)) * 0xC2B2AE3D27D4EB4Full ^
                                     static_cast<unsigned long long>(q(z)) * 0x165667B19E3779F9ull;
        return h;
    };
    std::unordered_multimap<unsigned long long, size_t> ends;
    ends.reserve(2 * segs.size());
    std::vector<CVector> a(segs.size()), b(segs.size());
    for (size_t i = 0; i < segs.size(); ++i) {
        segs[i]->GetStartPoint(a[i].x, a[i].y, a[i].z);
        segs[i]->GetEndPoint(b[i].x, b[i].y, b[i].z);
        ends.emplace(key(a[i].x, a[i].y, a[i].z), i);
        ends.emplace(key(b[i].x, b[i].y, b[i].z), i);
    }
    std::vector<char> used(segs.size(), 0);
    auto next = [&](const CVector& p) -> long long {
        auto range = ends.equal_range(key(p.x, p.y, p.z));
        for (auto it = range.first; it != range.second; ++it)
            if (!used[it->second])
                return static_cast<long long>(it->second);
        return -1;
    };
    std::vector<CSegment_type*> order;
    order.reserve(segs.size());
    std::vector<size_t> back;
    for (size_t seed = 0; seed < segs.size(); ++seed) {
        if (used[seed])
            continue;
        used[seed] = 1;
        // Backwards from the seed's start, then forwards from its end.
        back.clear();
        CVector p = a[seed];
        for (long long k; (k = next(p)) >= 0;) {
            used[static_cast<size_t>(k)] = 1;
            back.push_back(static_cast<size_t>(k));
            p = a[static_cast<size_t>(k)].IsNear(p, GEOM_TOL2) ? b[static_cast<size_t>(k)] : a[static_cast<size_t>(k)];
        }
        for (auto it = back.rbegin(); it != back.rend(); ++it)
            order.push_back(segs[*it]);
        order.push_back(segs[seed]);
        p = b[seed];
        for (long long k; (k = next(p)) >= 0;) {
            used[static_cast<size_t>(k)] = 1;
            order.push_back(segs[static_cast<size_t>(k)]);
            p = a[static_cast<size_t>(k)].IsNear(p, GEOM_TOL2) ? b[static_cast<size_t>(k)] : a[static_cast<size_t>(k)];
        }
    }
    return order;
}

} // namespace

void CFacetGroup::SliceAtZ(CGrElemTreeList* list, double z) const
{
    if (!list)
        return;
    const CVector origin(0.0, 0.0, z), normal(0.0, 0.0, 1.0);
    std::vector<CSegment_type*> segs;
    for (const CFacet& f : m_Facets) {
        if (f.GetCount() < 3)
            continue;
        const CVector& a = m_Vertices[f.m_Ids[0]].m_Position;
        const CVector& b = m_Vertices[f.m_Ids[1]].m_Position;
        const CVector& c = m_Vertices[f.m_Ids[2]].m_Position;
        // A triangle well above or below the plane cannot be cut.
        const double lo = std::min({a.z, b.z, c.z}), hi = std::max({a.z, b.z, c.z});
        if (lo - z > 0.0001 || z - hi > 0.0001)
            continue;
        if (CSegment_type* s = SliceFacetByPlane(&origin, &normal, &a, &b, &c))
            segs.push_back(s);
    }
    if (segs.empty())
        return;
    // The working tree is not indexed: the chaining takes every segment out of it again.
    CGrElemTree work;
    for (CSegment_type* s : ChainOrder(segs))
        work.CGraphicElemList::AddTail(s);
    POSITION last = list->GetTailPosition();
    Elems_To_Chains(&work, list);
    POSITION pos = last;
    if (pos)
        list->GetNext(pos);
    else
        pos = list->GetHeadPosition();
    while (pos) {
        const POSITION at = pos;
        CGrElemTree* chain = list->GetNext(pos);
        auto* profile = new CProfile();
        profile->TakeElems(*chain);
        delete chain;
        if (profile->IsEmpty()) {
            delete profile;
            list->RemoveAt(at);
            continue;
        }
        profile->Reverse();
        list->SetAt(at, profile);
    }
    work.RemoveAll();
}

// ---- the record -------------------------------------------------------------------------

namespace {

void WriteLine(CArchive& ar, const char* text)
{
    ar.WriteString(text);
}

} // namespace

void CFacetGroup::Serialize(CArchive& ar)
{
    if (!ar.IsStoring()) {
        ReadRecord(ar);
        return;
    }
    char buf[256];
    WriteLine(ar, "<group_facettes>\n");
    WriteLine(ar, " <VERSION = 1.0 />\n");
    std::string line;
    for (const CFacet& f : m_Facets) {
        std::snprintf(buf, sizeof buf, "<normale x=\"%.18g\" y=\"%.18g\" z=\"%.18g\"/>\n", f.m_Normal.x,
                      f.m_Normal.y, f.m_Normal.z);
        WriteLine(ar, buf);
        line = "<ids_sommets ";
        const int n = f.GetCount();
        for (int i = 0; i < n; ++i) {
            std::snprintf(buf, sizeof buf, " i=\"%d\"", static_cast<int>(f.m_Ids[i]));
            line += buf;
            if (line.size() > INDEX_LINE_MAX && i + 1 < n) {
                line += "/>\n";
                WriteLine(ar, line.c_str());
                line = "<ids_sommets ";
            }
        }
        line += "/>\n";
        WriteLine(ar, line.c_str());
    }
    for (const CFacetVertex& v : m_Vertices) {
        std::snprintf(buf, sizeof buf, "<pos_sommets x=\"%.18g\" y=\"%.18g\" z=\"%.18g\"", v.m_Position.x,
                      v.m_Position.y, v.m_Position.z);
        line = buf;
        for (uint32_t f : v.m_Facets) {
            std::snprintf(buf, sizeof buf, " f=\"%d\"", static_cast<int>(f));
            line += buf;
        }
        line += "/>\n";
        WriteLine(ar, line.c_str());
    }
    WriteLine(ar, "</group_facettes>\n");
}

void CFacetGroup::ReadRecord(CArchive& ar)
{
    RemoveAll();
    m_Vertices.reserve(VERTEX_STEP);
    CFacet current;
    bool pending = false;
    bool closed = false;
    std::vector<int> ints;
    std::vector<double> doubles;
    auto storePending = [&]() {
        if (!pending)
            return;
        m_Facets.push_back(std::move(current));
        current = CFacet();
        pending = false;
    };
    CString text;
    while (ar.ReadString(text)) {
        const char* line = text;
        // Every value takes at least one character of the line.
        const size_t room = std::strlen(line) + 1;
        if (std::strstr(line, "</group_facettes>")) {
            closed = true;
            break;
        }
        if (std::strstr(line, "VERSION"))
            continue;
        if (std::strstr(line, "<normale")) {
            storePending();
            double v[3] = {0.0, 0.0, 0.0};
            Read_Doubles(line, v);
            current.m_Normal.Set(v[0], v[1], v[2]);
            pending = true;
            continue;
        }
        if (std::strstr(line, "<ids_sommets")) {
            if (ints.size() < room)
                ints.resize(room);
            const int n = Read_Ints(line, ints.data(), static_cast<int>(room));
            if (pending)
                for (int i = 0; i < n; ++i)
                    current.m_Ids.Add(static_cast<uint32_t>(ints[static_cast<size_t>(i)]));
            continue;
        }
        if (std::strstr(line, "<pos_sommets")) {
            storePending();
            if (doubles.size() < room)
                doubles.resize(room);
            const int n = Read_Doubles(line, doubles.data(), static_cast<int>(room));
            CVector p(0.0, 0.0, 0.0);
            if (n > 0) p.x = doubles[0];
            if (n > 1) p.y = doubles[1];
            if (n > 2) p.z = doubles[2];
            CFacetVertex& v = m_Vertices[static_cast<size_t>(AddVertex(p))];
            const int nf = GetFacetCount();
            for (int i = 3; i < n; ++i) {
                const int f = Record_TruncToInt(doubles[static_cast<size_t>(i)]);
                if (f >= 0 && f < nf)
                    v.m_Facets.Add(static_cast<uint32_t>(f));
            }
            continue;
        }
        ar.UnreadString();
        break;
    }
    storePending();

    // Facets that name a vertex the record lacks, or that have fewer than three vertices,
    // go; the facet lists follow the renumbering.
    const uint32_t nv = static_cast<uint32_t>(m_Vertices.size());
    std::vector<int> renumber;
    size_t kept = 0;
    for (size_t f = 0; f < m_Facets.size(); ++f) {
        const CFacet& facet = m_Facets[f];
        bool ok = facet.GetCount() >= 3;
        for (uint32_t id : facet.m_Ids)
            ok = ok && id < nv;
        if (!ok && renumber.empty()) {
            renumber.resize(m_Facets.size());
            for (size_t g = 0; g < f; ++g)
                renumber[g] = static_cast<int>(g);
        }
        if (!renumber.empty())
            renumber[f] = ok ? static_cast<int>(kept) : -1;
        if (ok) {
            if (kept != f)
                m_Facets[kept] = std::move(m_Facets[f]);
            ++kept;
        }
    }
    if (!renumber.empty()) {
        m_Facets.resize(kept);
        for (CFacetVertex& v : m_Vertices) {
            CFacetIdList facets;
            for (uint32_t f : v.m_Facets)
                if (renumber[f] >= 0)
                    facets.Add(static_cast<uint32_t>(renumber[f]));
            v.m_Facets = std::move(facets);
        }
        Record_SetFailed();
    }
    FreeExtraVertices();
    if (closed)
        ComputeBox();
    else
        Record_SetFailed();
}
