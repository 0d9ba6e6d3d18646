// Facet models: a table of vertices and a table of facets (triangles or polygons) that index
// them, with a bounding box computed on demand, and their "<group_facettes>" record.
//
// Both tables are contiguous arrays of fixed-size records. A facet's index list and a
// vertex's facet list hold up to four numbers in the record itself and go to the heap only
// beyond that, so a model of a million triangles costs one allocation per table.
#pragma once

#include <cstdint>
#include <vector>

#include "base/CObject.h"
#include "geometry/Vector.h"

class CArchive;
class CGeometrie;
class CGrElemTree;
class CMatrix44;
class CObList;
template <class BASE_CLASS, class TYPE>
class CTypedPtrList;
// The list of element trees of geometry/ElemJoin.h.
typedef CTypedPtrList<CObList, CGrElemTree*> CGrElemTreeList;

// A short list of 32-bit numbers: the vertex indices of a facet or the facet numbers of a
// vertex, in the order they were added.
class CFacetIdList {
public:
    CFacetIdList() : m_Count(0), m_Cap(INLINE) {}
    ~CFacetIdList() { Free(); }
    CFacetIdList(const CFacetIdList& o);
    CFacetIdList& operator=(const CFacetIdList& o);
    CFacetIdList(CFacetIdList&& o) noexcept;
    CFacetIdList& operator=(CFacetIdList&& o) noexcept;

    int GetSize() const { return static_cast<int>(m_Count); }
    bool IsEmpty() const { return m_Count == 0; }
    const uint32_t* GetData() const { return m_Cap > INLINE ? m_Heap : m_Inline; }
    uint32_t* GetData() { return m_Cap > INLINE ? m_Heap : m_Inline; }
    uint32_t operator[](int i) const { return GetData()[i]; }
    uint32_t& operator[](int i) { return GetData()[i]; }
    const uint32_t* begin() const { return GetData(); }
    const uint32_t* end() const { return GetData() + m_Count; }

    void Add(uint32_t v);
    // Empties the list and frees its heap part.
    void RemoveAll();

private:
    static constexpr uint32_t INLINE = 4;
    void Free();
    void Grow(uint32_t minCap);

    uint32_t m_Count;
    uint32_t m_Cap;  // INLINE while the numbers are held in place
    union {
        uint32_t m_Inline[INLINE];
        uint32_t* m_Heap;
    };
};

// One vertex: its position (millimetres) and the numbers of the facets that use it.
struct CFacetVertex {
    CVector m_Position{0.0, 0.0, 0.0};
    CFacetIdList m_Facets;
};

// One facet: its vertex indices around it and its unit normal. The vertex count is the
// length of the index list.
struct CFacet {
    CFacetIdList m_Ids;
    CVector m_Normal{0.0, 0.0, 0.0};

    int GetCount() const { return m_Ids.GetSize(); }
};

class CFacetGroup : public CObject {
    DECLARE_DYNAMIC(CFacetGroup)
public:
    CFacetGroup();
    ~CFacetGroup() override;
    CFacetGroup(const CFacetGroup& other);
    CFacetGroup& operator=(const CFacetGroup& other);

    // Empties both tables; the box and its flag stay as they were.
    void RemoveAll();
    // Empties this group, then copies the other's tables, box and box flag.
    void CopyFrom(const CFacetGroup& other);
    // True when the group has no facet.
    bool IsEmpty() const { return m_Facets.empty(); }

    // Stores the triangle (a, b, c) at facet number n with the right-hand normal of its
    // vertices and enters n in their facet lists. False, adding nothing, when b and c lie
    // within 0.0005, the three are collinear, or an index names no vertex.
    bool AddFacet(int n, int a, int b, int c);
    // The same for a polygon of count vertices; its first three decide the normal. False for
    // fewer than 3 vertices, a degenerate start, or an index that names no vertex.
    bool AddPolygonFacet(int n, const int* ids, int count);

    // Box over all vertices (used or not), marked valid; an empty table gives a minimum of
    // 999999999999 above a maximum of -999999999999.
    void ComputeBox();
    // Computes the box first when it is not valid; either pointer may be null.
    void GetBox(CVector* min, CVector* max);
    bool IsBoxValid() const { return m_BoxValid != 0; }
    // Box of facet n's vertices, starting from plus and minus the largest double.
    void GetFacetBox(int n, CVector* min, CVector* max) const;
    // The normalised sum of the normals of the facets that use the vertex; a vertex that no
    // facet uses leaves *normal as given, normalised.
    void GetVertexNormal(int vertex, CVector* normal) const;

    // Moves every vertex by the matrix, turns every normal by its rotation part (not
    // renormalised) and recomputes the box.
    void Transform(const CMatrix44& m);
    // Reverses the order of every facet's vertices after the first, and its normal.
    void ReverseFacets();

    // The line through e's start point along its start direction against every facet of 3
    // or more vertices (the triangle of its first three): true when some crossing lies on e,
    // *p then holding the highest one (the first in facet order among equals). p->z is
    // -999999999999 when nothing is hit.
    bool HighestHit(CGeometrie* e, CVector* p) const;
    // Whether HighestHit would find a crossing: stops at the first one.
    bool Hits(CGeometrie* e) const;
    // Whether some facet, seen from above, meets the band of halfWidth on each side of the
    // segment from a to b (TriangleMeetsBandXY, polygons by the fan on their first vertex):
    // what a vertical tool moving from a to b passes over. With a matrix every vertex is
    // carried by it first, and *top (when given) receives the highest vertex z so carried
    // (the box top without one).
    bool MeetsBandXY(const CVector& a, const CVector& b, double halfWidth, const CMatrix44* m = nullptr,
                     double* top = nullptr);
    // Appends to list one profile per chain of the section by the plane at height z; the
    // caller owns the profiles.
    void SliceAtZ(CGrElemTreeList* list, double z) const;

    // Writes the record from its "<group_facettes>" line, or reads it from the line after
    // that one (which the owner has read) up to "</group_facettes>". A record cut short
    // keeps what it read; a facet that names a vertex the record lacks is dropped. Both
    // mark the record failed (Record_SetFailed). A foreign line is left to the owner.
    void Serialize(CArchive& ar) override;

    // Tables.
    int GetVertexCount() const { return static_cast<int>(m_Vertices.size()); }
    CFacetVertex& GetVertex(int n) { return m_Vertices[static_cast<size_t>(n)]; }
    const CFacetVertex& GetVertex(int n) const { return m_Vertices[static_cast<size_t>(n)]; }
    int GetFacetCount() const { return static_cast<int>(m_Facets.size()); }
    CFacet& GetFacet(int n) { return m_Facets[static_cast<size_t>(n)]; }
    const CFacet& GetFacet(int n) const { return m_Facets[static_cast<size_t>(n)]; }
    // Entry i of facet n's index list.
    int GetFacetIds(int n, int i) const { return static_cast<int>(m_Facets[static_cast<size_t>(n)].m_Ids[i]); }
    // Sets the vertex count: new vertices lie at (0, 0, 0) without facets; vertices beyond
    // the count go (the caller makes sure no facet uses them).
    void SetVertexCount(int n);
    // Room for n vertices in all, without changing the count.
    void ReserveVertices(int n);
    int GetVertexRoom() const { return static_cast<int>(m_Vertices.capacity()); }
    // Room for n facets in all, without changing the count.
    void ReserveFacets(int n);
    int GetFacetRoom() const { return static_cast<int>(m_Facets.capacity()); }
    // Appends a vertex, growing the room by at least 5000 vertices when it is full; answers
    // its index.
    int AddVertex(const CVector& p);
    // Cuts the room of the vertex table to its vertices when the room beyond them is more than
    // an eighth of them (a room reserved ahead and never written costs address space only,
    // and the cut copies the table).
    void FreeExtraVertices();

private:
    bool StoreFacet(int n, CFacet&& facet);
    // The crossings of HighestHit from *p up; first: stop at the first.
    bool Crossings(CGeometrie* e, CVector* p, bool first) const;
    void ReadRecord(CArchive& ar);

    std::vector<CFacetVertex> m_Vertices;
    std::vector<CFacet> m_Facets;
    int m_BoxValid = 0;
    CVector m_BoxMin{0.0, 0.0, 0.0};
    CVector m_BoxMax{0.0, 0.0, 0.0};
};
