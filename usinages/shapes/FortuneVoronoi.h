// The Voronoi diagram of points in the plane by Fortune's sweep line, in single precision:
// its edges clipped to a box, each with the two sites whose cells it separates. Records come
// from block-allocated free lists released after each run.
#pragma once

#include <cstddef>
#include <vector>

// One clipped edge and its two sites; the list is singly linked, the edge found last first.
struct VoronoiEdge {
    float x1, y1, x2, y2;
    float siteAX, siteAY;
    float siteBX, siteBY;
    VoronoiEdge* next;
};

class CFortuneVoronoi {
public:
    CFortuneVoronoi();
    ~CFortuneVoronoi();
    CFortuneVoronoi(const CFortuneVoronoi&) = delete;
    CFortuneVoronoi& operator=(const CFortuneVoronoi&) = delete;

    // The diagram of the n points (x[i], y[i]) clipped to the box (bounds in either order);
    // edges between sites closer than minDist are left out. Everything of a previous run goes
    // first. False when an allocation fails (then there are no edges).
    bool Generate(const float* x, const float* y, int n, float minX, float maxX, float minY, float maxY,
                  float minDist);

    // The head of the output list (the edge found last), or null.
    const VoronoiEdge* GetEdges() const { return m_Output; }
    // Bytes allocated by the last run.
    size_t AllocatedBytes() const { return m_Bytes; }

private:
    struct Site;
    struct Edge;
    struct HalfEdge;

    void FreeAll();
    void* Block(size_t recordSize);
    Site* NewVertex();
    Edge* NewEdge();
    HalfEdge* NewHalfEdge(Edge* e, int side);
    void Ref(Site* s) { ++RefCount(s); }
    void Deref(Site* s);
    int& RefCount(Site* s);

    Site* NextSite();
    Edge* Bisect(Site* s1, Site* s2);
    Site* Intersect(HalfEdge* el1, HalfEdge* el2);
    bool RightOf(HalfEdge* el, double px, double py);
    void EndPoint(Edge* e, int side, Site* s);
    void ClipLine(Edge* e);
    Site* LeftReg(HalfEdge* he);
    Site* RightReg(HalfEdge* he);

    // Beach line.
    HalfEdge* HashGet(int b);
    HalfEdge* LeftBound(double px, double py);
    static void Insert(HalfEdge* lb, HalfEdge* he);
    static void Remove(HalfEdge* he);
    // Event queue.
    int QueueBucket(HalfEdge* he);
    void QueueInsert(HalfEdge* he, Site* v, double offset);
    void QueueDelete(HalfEdge* he);
    HalfEdge* QueueExtractMin();

    Site* m_Sites = nullptr;
    int m_SiteCount = 0;
    int m_SiteIndex = 0;
    double m_XMin = 0, m_XMax = 0, m_YMin = 0, m_YMax = 0, m_DeltaX = 0, m_DeltaY = 0;
    int m_SqrtSites = 0;
    int m_VertexCount = 0, m_EdgeCount = 0;
    double m_BoxMinX = 0, m_BoxMaxX = 0, m_BoxMinY = 0, m_BoxMaxY = 0, m_MinDist = 0;
    Site* m_Bottom = nullptr;

    std::vector<HalfEdge*> m_Hash;
    HalfEdge* m_LeftEnd = nullptr;
    HalfEdge* m_RightEnd = nullptr;
    std::vector<HalfEdge> m_Buckets;  // list heads
    int m_QueueCount = 0;
    int m_QueueMin = 0;

    Site* m_FreeSites = nullptr;
    Edge* m_FreeEdges = nullptr;
    HalfEdge* m_FreeHalfEdges = nullptr;
    std::vector<void*> m_Blocks;
    bool m_Failed = false;

    VoronoiEdge* m_Output = nullptr;
    size_t m_Bytes = 0;
};
