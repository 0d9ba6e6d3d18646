/*
 * Computes the Voronoi edges of a set of points, clipped to a box, with Fortune's sweep line.
 * Generate drives everything: it sorts the sites by y and moves upwards, taking the lower of the
 * next site and the next vertex event. The beach line is a doubly linked list of half-edges
 * between two end markers, with a hash over x to find a starting place; vertex events wait in
 * buckets over y. An edge is clipped and put on the output list once both its ends are known, or
 * after the sweep if one stays open. Working records come from malloc blocks with free lists and
 * go when Generate ends, while the output lasts until the next FreeAll.
 */
#include "shapes/FortuneVoronoi.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>

namespace {
// Indexes into ep and reg as well as half-edge sides; RE - side gives the opposite one (1 - 0 = 1,
// 1 - 1 = 0).
enum { LE = 0, RE = 1 };
}

// Sites, vertices and bisectors are held in double precision: a float places the vertex of
// sites a millionth of the box apart on the wrong side of its neighbours.
typedef double Real;

struct CFortuneVoronoi::Site {
    Real x, y;
    int number;
    int refs;
    bool vertex;   // a Voronoi vertex from the free list; input sites stay in the site array
    Site* nextFree;
};

// The bisector a*x + b*y = c of the sites reg[LE] and reg[RE], with a or b equal to 1. Generate
// orders the pair so that reg[RE] has the larger or equal y. An ep entry is null while that end is
// open.
struct CFortuneVoronoi::Edge {
    Real a, b, c;
    bool clipped;
    Site* ep[2];
    Site* reg[2];
    int number;
    Edge* nextFree;
};

// One boundary between two neighbouring arcs of the beach line: an edge seen from one side. The
// same type serves as the dummy head of each event bucket.
struct CFortuneVoronoi::HalfEdge {
    HalfEdge* left;
    HalfEdge* right;
    Edge* edge;
    bool deleted;
    // Counts the hash slots that LeftBound pointed at this record.
    int refs;
    int side;
    // The vertex where this boundary meets its right neighbour, null when no event is pending; the
    // event is kept on the left one of the pair.
    Site* vertex;
    // The sweep height at which the event happens, which is the top of the circle around the
    // vertex and not the vertex's own y.
    Real ystar;
    HalfEdge* next;   // in its event bucket, or in the free list
};

CFortuneVoronoi::CFortuneVoronoi() = default;

CFortuneVoronoi::~CFortuneVoronoi() { FreeAll(); }

// Also frees the output list, so pointers taken from an earlier result end here. m_Failed is left
// as it was, and Generate resets it itself.
void CFortuneVoronoi::FreeAll()
{
    for (void* b : m_Blocks)
        std::free(b);
    m_Blocks.clear();
    std::free(m_Sites);
    m_Sites = nullptr;
    m_SiteCount = m_SiteIndex = 0;
    m_FreeSites = nullptr;
    m_FreeEdges = nullptr;
    m_FreeHalfEdges = nullptr;
    m_Hash.clear();
    m_Buckets.clear();
    while (m_Output) {
        VoronoiEdge* n = m_Output->next;
        delete m_Output;
        m_Output = n;
    }
    m_Bytes = 0;
}

// Holds m_SqrtSites records, so that count must be set before the first record is requested. The
// memory is raw: no constructor runs, and the functions that hand out records fill in the fields.
// A failure is kept in m_Failed, which lets callers just return null.
void* CFortuneVoronoi::Block(size_t recordSize)
{
    const size_t bytes = recordSize * static_cast<size_t>(m_SqrtSites);
    void* p = std::malloc(bytes);
    if (!p) {
        m_Failed = true;
        return nullptr;
    }
    m_Blocks.push_back(p);
    m_Bytes += bytes;
    return p;
}

// The coordinates are left for Intersect to set, and the count starts at 0 until the queue takes
// the first reference.
CFortuneVoronoi::Site* CFortuneVoronoi::NewVertex()
{
    if (!m_FreeSites) {
        Site* b = static_cast<Site*>(Block(sizeof(Site)));
        if (!b)
            return nullptr;
        for (int i = 0; i < m_SqrtSites; ++i) {
            b[i].nextFree = m_FreeSites;
            m_FreeSites = &b[i];
        }
    }
    Site* s = m_FreeSites;
    m_FreeSites = s->nextFree;
    s->refs = 0;
    s->vertex = true;
    s->number = 0;
    return s;
}

// All fields except the free-list link are still undefined here; Bisect fills them.
CFortuneVoronoi::Edge* CFortuneVoronoi::NewEdge()
{
    if (!m_FreeEdges) {
        Edge* b = static_cast<Edge*>(Block(sizeof(Edge)));
        if (!b)
            return nullptr;
        for (int i = 0; i < m_SqrtSites; ++i) {
            b[i].nextFree = m_FreeEdges;
            m_FreeEdges = &b[i];
        }
    }
    Edge* e = m_FreeEdges;
    m_FreeEdges = e->nextFree;
    return e;
}

CFortuneVoronoi::HalfEdge* CFortuneVoronoi::NewHalfEdge(Edge* e, int side)
{
    if (!m_FreeHalfEdges) {
        HalfEdge* b = static_cast<HalfEdge*>(Block(sizeof(HalfEdge)));
        if (!b)
            return nullptr;
        for (int i = 0; i < m_SqrtSites; ++i) {
            b[i].next = m_FreeHalfEdges;
            m_FreeHalfEdges = &b[i];
        }
    }
    HalfEdge* h = m_FreeHalfEdges;
    m_FreeHalfEdges = h->next;
    h->left = h->right = nullptr;
    h->edge = e;
    h->deleted = false;
    h->refs = 0;
    h->side = side;
    h->vertex = nullptr;
    h->ystar = 0;
    h->next = nullptr;
    return h;
}

int& CFortuneVoronoi::RefCount(Site* s) { return s->refs; }

void CFortuneVoronoi::Deref(Site* s)
{
    // Only vertices go back to the free list. Input sites live in the m_Sites array, so their
    // count may reach 0 without effect.
    if (--s->refs == 0 && s->vertex) {
        s->nextFree = m_FreeSites;
        m_FreeSites = s;
    }
}

CFortuneVoronoi::Site* CFortuneVoronoi::NextSite()
{
    // Equal points make one site: their bisector does not exist.
    while (m_SiteIndex < m_SiteCount) {
        Site* s = &m_Sites[m_SiteIndex++];
        // The sort in Generate puts equal points side by side, so comparing with the previous
        // array entry is enough, even for a run of three or more.
        if (m_SiteIndex >= 2) {
            const Site& p = m_Sites[m_SiteIndex - 2];
            if (p.x == s->x && p.y == s->y)
                continue;
        }
        return s;
    }
    return nullptr;
}

CFortuneVoronoi::Edge* CFortuneVoronoi::Bisect(Site* s1, Site* s2)
{
    Edge* e = NewEdge();
    if (!e)
        return nullptr;
    e->reg[LE] = s1;
    e->reg[RE] = s2;
    Ref(s1);
    Ref(s2);
    e->ep[LE] = e->ep[RE] = nullptr;
    e->clipped = false;
    const Real dx = s2->x - s1->x, dy = s2->y - s1->y;
    const Real adx = std::fabs(dx), ady = std::fabs(dy);
    // For s1 = (0, 0) and s2 = (4, 2), c is 20 * 0.5 = 10. Dividing by dx = 4 gives x + 0.5y =
    // 2.5, which the midpoint (2, 1) satisfies. Dividing by the larger difference keeps the other
    // coefficient within -1 to 1. Equal differences take the second branch and give a = b = 1,
    // which the later tests for a == 1 accept too.
    e->c = s1->x * dx + s1->y * dy + (dx * dx + dy * dy) * 0.5f;
    if (adx > ady) {
        e->a = 1.0f;
        e->b = dy / dx;
        e->c /= dx;
    } else {
        e->b = 1.0f;
        e->a = dx / dy;
        e->c /= dy;
    }
    e->number = m_EdgeCount++;
    return e;
}

// Gives a new vertex where two neighbouring boundaries meet, or null if they do not. Null also
// comes from a failed allocation, which Generate notices through m_Failed.
CFortuneVoronoi::Site* CFortuneVoronoi::Intersect(HalfEdge* el1, HalfEdge* el2)
{
    Edge* e1 = el1->edge;
    Edge* e2 = el2->edge;
    if (!e1 || !e2 || el1->deleted || el2->deleted)
        return nullptr;
    if (e1->reg[RE] == e2->reg[RE])
        return nullptr;
    // The determinant of the two line equations; near 0 the lines are parallel. With x = 2 and y =
    // 3, d is 1 and the formulas below give the point (2, 3).
    const Real d = e1->a * e2->b - e1->b * e2->a;
    if (-1.0e-10f < d && d < 1.0e-10f)
        return nullptr;
    const Real xint = (e1->c * e2->b - e2->c * e1->b) / d;
    const Real yint = (e2->c * e1->a - e1->c * e2->a) / d;
    HalfEdge* el;
    Edge* e;
    const Site* r1 = e1->reg[RE];
    const Site* r2 = e2->reg[RE];
    // The lines are endless but a half-edge covers only one side of its upper site. The edge whose
    // upper site comes first in sweep order decides: a crossing at or right of that site needs an
    // RE half-edge, one to the left needs LE.
    if (r1->y < r2->y || (r1->y == r2->y && r1->x < r2->x)) {
        el = el1;
        e = e1;
    } else {
        el = el2;
        e = e2;
    }
    const bool right = xint >= e->reg[RE]->x;
    if ((right && el->side == LE) || (!right && el->side == RE))
        return nullptr;
    Site* v = NewVertex();
    if (!v)
        return nullptr;
    v->x = xint;
    v->y = yint;
    return v;
}

// Tells whether a point on the sweep line lies right of this boundary. The side of the upper site
// settles the first two cases without computing the parabola. The edge is read at once, so the end
// markers, which have none, must be excluded by the caller.
bool CFortuneVoronoi::RightOf(HalfEdge* el, Real px, Real py)
{
    const Edge* e = el->edge;
    const Site* top = e->reg[RE];
    const bool rightOfSite = px > top->x;
    if (rightOfSite && el->side == LE)
        return true;
    if (!rightOfSite && el->side == RE)
        return false;
    bool above;
    if (e->a == 1.0f) {
        const Real dyp = py - top->y;
        const Real dxp = px - top->x;
        bool fast = false;
        // Cheap tests against straight lines come first; the quadratic comparison runs only if
        // they leave the answer open.
        if ((!rightOfSite && e->b < 0.0f) || (rightOfSite && e->b >= 0.0f)) {
            above = dyp >= e->b * dxp;
            fast = above;
        } else {
            above = px + py * e->b > e->c;
            if (e->b < 0.0f)
                above = !above;
            if (!above)
                fast = true;
        }
        if (!fast) {
            const Real dxs = top->x - e->reg[LE]->x;
            above = e->b * (dxp * dxp - dyp * dyp) < dxs * dyp * (1.0f + 2.0f * dxp / dxs + e->b * e->b);
            if (e->b < 0.0f)
                above = !above;
        }
    } else {
        // yl is the bisector's height at px. The point is above the break if it is farther from
        // that spot than the upper site is. For sites (0, 0) and (0, 2), the line is y = 1; the
        // point (3, 5) gives 16 > 9 + 1, so it is not right of the RE half-edge and falls under
        // the arc of (0, 2).
        const Real yl = e->c - e->a * px;
        const Real t1 = py - yl;
        const Real t2 = px - top->x;
        const Real t3 = yl - top->y;
        above = t1 * t1 > t2 * t2 + t3 * t3;
    }
    return el->side == LE ? above : !above;
}

void CFortuneVoronoi::EndPoint(Edge* e, int side, Site* s)
{
    e->ep[side] = s;
    Ref(s);
    if (!e->ep[RE - side])
        return;
    // Clipping reads the edge and its sites, so it has to come before the record returns to the
    // free list, where it may be reused at once.
    ClipLine(e);
    Deref(e->reg[LE]);
    Deref(e->reg[RE]);
    e->nextFree = m_FreeEdges;
    m_FreeEdges = e;
}

void CFortuneVoronoi::ClipLine(Edge* e)
{
    // Both half-edges of an edge without vertices stay on the beach line: one output edge.
    if (e->clipped)
        return;
    e->clipped = true;
    const Site* r0 = e->reg[LE];
    const Site* r1 = e->reg[RE];
    const Real ddx = r0->x - r1->x, ddy = r0->y - r1->y;
    if (std::sqrt(ddx * ddx + ddy * ddy) < m_MinDist)
        return;
    const Real xmin = m_BoxMinX, xmax = m_BoxMaxX, ymin = m_BoxMinY, ymax = m_BoxMaxY;
    const Site* s1;
    const Site* s2;
    // Orders the ends so that s1 has the smaller y for a == 1 and the smaller x otherwise. A null
    // end is open, and the box side takes its place.
    if (e->a == 1.0f && e->b >= 0.0f) {
        s1 = e->ep[RE];
        s2 = e->ep[LE];
    } else {
        s1 = e->ep[LE];
        s2 = e->ep[RE];
    }
    Real x1, y1, x2, y2;
    if (e->a == 1.0f) {
        y1 = ymin;
        if (s1 && s1->y > ymin)
            y1 = s1->y;
        if (y1 > ymax)
            y1 = ymax;
        x1 = e->c - e->b * y1;
        y2 = ymax;
        if (s2 && s2->y < ymax)
            y2 = s2->y;
        if (y2 < ymin)
            y2 = ymin;
        x2 = e->c - e->b * y2;
        if ((x1 > xmax && x2 > xmax) || (x1 < xmin && x2 < xmin))
            return;
        // Dividing by b cannot meet 0 here: with b = 0 both x values equal c, so a line outside
        // the box has already returned above.
        if (x1 > xmax) { x1 = xmax; y1 = (e->c - x1) / e->b; }
        if (x1 < xmin) { x1 = xmin; y1 = (e->c - x1) / e->b; }
        if (x2 > xmax) { x2 = xmax; y2 = (e->c - x2) / e->b; }
        if (x2 < xmin) { x2 = xmin; y2 = (e->c - x2) / e->b; }
    } else {
        x1 = xmin;
        if (s1 && s1->x > xmin)
            x1 = s1->x;
        if (x1 > xmax)
            x1 = xmax;
        y1 = e->c - e->a * x1;
        x2 = xmax;
        if (s2 && s2->x < xmax)
            x2 = s2->x;
        if (x2 < xmin)
            x2 = xmin;
        y2 = e->c - e->a * x2;
        if ((y1 > ymax && y2 > ymax) || (y1 < ymin && y2 < ymin))
            return;
        // The same holds for a = 0, where both y values equal c.
        if (y1 > ymax) { y1 = ymax; x1 = (e->c - y1) / e->a; }
        if (y1 < ymin) { y1 = ymin; x1 = (e->c - y1) / e->a; }
        if (y2 > ymax) { y2 = ymax; x2 = (e->c - y2) / e->a; }
        if (y2 < ymin) { y2 = ymin; x2 = (e->c - y2) / e->a; }
    }
    VoronoiEdge* out = new (std::nothrow) VoronoiEdge;
    if (!out) {
        m_Failed = true;
        return;
    }
    m_Bytes += sizeof(VoronoiEdge);
    *out = VoronoiEdge{static_cast<float>(x1), static_cast<float>(y1), static_cast<float>(x2), static_cast<float>(y2),
                       static_cast<float>(r0->x), static_cast<float>(r0->y), static_cast<float>(r1->x),
                       static_cast<float>(r1->y), m_Output};
    // New edges go to the front, so the list runs from the last finished edge to the first.
    m_Output = out;
}

// An end marker has no edge; beyond it lies the region of the lowest site, m_Bottom, whose arc is
// the outermost on both sides.
CFortuneVoronoi::Site* CFortuneVoronoi::LeftReg(HalfEdge* he)
{
    if (!he->edge)
        return m_Bottom;
    return he->side == LE ? he->edge->reg[LE] : he->edge->reg[RE];
}

CFortuneVoronoi::Site* CFortuneVoronoi::RightReg(HalfEdge* he)
{
    if (!he->edge)
        return m_Bottom;
    return he->side == LE ? he->edge->reg[RE] : he->edge->reg[LE];
}

CFortuneVoronoi::HalfEdge* CFortuneVoronoi::HashGet(int b)
{
    if (b < 0 || b >= static_cast<int>(m_Hash.size()))
        return nullptr;
    HalfEdge* he = m_Hash[b];
    if (!he || !he->deleted)
        return he;
    // The entry held a half-edge that has left the beach line.
    m_Hash[b] = nullptr;
    // Remove only marks a half-edge, because hash slots may still point to it. The last slot to
    // let go recycles the record here.
    if (--he->refs == 0) {
        he->next = m_FreeHalfEdges;
        m_FreeHalfEdges = he;
    }
    return nullptr;
}

// Finds the last boundary left of the point, possibly m_LeftEnd, by starting at a hashed half-edge
// near px and walking. With x from 0 to 10 and 20 slots, px = 5 starts at slot 10.
CFortuneVoronoi::HalfEdge* CFortuneVoronoi::LeftBound(Real px, Real py)
{
    const int size = static_cast<int>(m_Hash.size());
    int bucket = m_DeltaX > 0 ? static_cast<int>((px - m_XMin) / m_DeltaX * size) : 0;
    if (bucket < 0)
        bucket = 0;
    if (bucket >= size)
        bucket = size - 1;
    HalfEdge* he = HashGet(bucket);
    if (!he) {
        // The search ends because the first and last slots hold the end markers, which are not
        // removed from the beach line; a slot number outside the table just gives null.
        for (int i = 1;; ++i) {
            if ((he = HashGet(bucket - i)) != nullptr)
                break;
            if ((he = HashGet(bucket + i)) != nullptr)
                break;
        }
    }
    // The end markers are compared before RightOf is called, since they have no edge to test.
    if (he == m_LeftEnd || (he != m_RightEnd && RightOf(he, px, py))) {
        do
            he = he->right;
        while (he != m_RightEnd && RightOf(he, px, py));
        he = he->left;
    } else {
        do
            he = he->left;
        while (he != m_LeftEnd && !RightOf(he, px, py));
    }
    // Remembers the result as the start for later points nearby. The two outer slots are left
    // alone, because the search above depends on them.
    if (bucket > 0 && bucket < size - 1) {
        if (m_Hash[bucket])
            --m_Hash[bucket]->refs;
        m_Hash[bucket] = he;
        ++he->refs;
    }
    return he;
}

void CFortuneVoronoi::Insert(HalfEdge* lb, HalfEdge* he)
{
    he->left = lb;
    he->right = lb->right;
    lb->right->left = he;
    lb->right = he;
}

void CFortuneVoronoi::Remove(HalfEdge* he)
{
    he->left->right = he->right;
    he->right->left = he->left;
    he->deleted = true;
}

// QueueDelete calls this again to find the event's list, so ystar must not change while the event
// is queued. Events above the highest site fall into the last bucket. Lowering m_QueueMin keeps
// the scan in Generate from starting past a new event.
int CFortuneVoronoi::QueueBucket(HalfEdge* he)
{
    const int size = static_cast<int>(m_Buckets.size());
    int bucket = m_DeltaY > 0 ? static_cast<int>((he->ystar - m_YMin) / m_DeltaY * size) : 0;
    if (bucket < 0)
        bucket = 0;
    if (bucket >= size)
        bucket = size - 1;
    if (bucket < m_QueueMin)
        m_QueueMin = bucket;
    return bucket;
}

void CFortuneVoronoi::QueueInsert(HalfEdge* he, Site* v, Real offset)
{
    he->vertex = v;
    Ref(v);
    he->ystar = v->y + offset;
    HalfEdge* last = &m_Buckets[QueueBucket(he)];
    HalfEdge* next;
    // Each bucket stays sorted by ystar and then by the vertex's x, so its first entry is its
    // minimum.
    while ((next = last->next) != nullptr &&
           (he->ystar > next->ystar || (he->ystar == next->ystar && v->x > next->vertex->x)))
        last = next;
    he->next = last->next;
    last->next = he;
    ++m_QueueCount;
}

void CFortuneVoronoi::QueueDelete(HalfEdge* he)
{
    // Without a pending event nothing happens, so callers need not check first.
    if (!he->vertex)
        return;
    HalfEdge* last = &m_Buckets[QueueBucket(he)];
    while (last->next != he)
        last = last->next;
    last->next = he->next;
    --m_QueueCount;
    Deref(he->vertex);
    he->vertex = nullptr;
}

// Expects a non-empty queue and m_QueueMin on a filled bucket, as the scan in Generate leaves it.
// The vertex and its reference stay with the half-edge, and Generate drops the reference when it
// has used the vertex.
CFortuneVoronoi::HalfEdge* CFortuneVoronoi::QueueExtractMin()
{
    HalfEdge* cur = m_Buckets[m_QueueMin].next;
    m_Buckets[m_QueueMin].next = cur->next;
    --m_QueueCount;
    return cur;
}

bool CFortuneVoronoi::Generate(const float* x, const float* y, int n, float minX, float maxX, float minY,
                               float maxY, float minDist)
{
    FreeAll();
    m_Failed = false;
    m_BoxMinX = std::min(minX, maxX);
    m_BoxMaxX = std::max(minX, maxX);
    m_BoxMinY = std::min(minY, maxY);
    m_BoxMaxY = std::max(minY, maxY);
    m_MinDist = minDist;
    // No points is a valid input: the old result is gone and the new one is empty.
    if (n <= 0 || !x || !y)
        return true;

    m_Sites = static_cast<Site*>(std::malloc(sizeof(Site) * static_cast<size_t>(n)));
    if (!m_Sites)
        return false;
    m_Bytes += sizeof(Site) * static_cast<size_t>(n);
    m_SiteCount = n;
    m_SiteIndex = 0;
    m_XMin = m_XMax = x[0];
    m_YMin = m_YMax = y[0];
    for (int i = 0; i < n; ++i) {
        m_Sites[i] = Site{x[i], y[i], i, 0, false, nullptr};
        m_XMin = std::min(m_XMin, static_cast<double>(x[i]));
        m_XMax = std::max(m_XMax, static_cast<double>(x[i]));
        m_YMin = std::min(m_YMin, static_cast<double>(y[i]));
        m_YMax = std::max(m_YMax, static_cast<double>(y[i]));
    }
    // The sweep and NextSite both depend on this order, by y and then by x.
    std::sort(m_Sites, m_Sites + n, [](const Site& a, const Site& b) {
        return a.y < b.y || (a.y == b.y && a.x < b.x);
    });
    // One number sizes everything: 100 sites give 10, hence 40 event buckets, 20 hash slots and
    // blocks of 10 records.
    m_SqrtSites = static_cast<int>(std::sqrt(static_cast<double>(n) + 4.0));
    m_DeltaX = m_XMax - m_XMin;
    m_DeltaY = m_YMax - m_YMin;
    m_VertexCount = m_EdgeCount = 0;

    try {
        m_Buckets.assign(static_cast<size_t>(4 * m_SqrtSites), HalfEdge{});
        m_Hash.assign(static_cast<size_t>(2 * m_SqrtSites), nullptr);
    } catch (const std::bad_alloc&) {
        FreeAll();
        return false;
    }
    m_Bytes += m_Buckets.size() * sizeof(HalfEdge) + m_Hash.size() * sizeof(HalfEdge*);
    m_QueueCount = 0;
    m_QueueMin = 0;

    bool ok = true;
    m_LeftEnd = NewHalfEdge(nullptr, LE);
    m_RightEnd = NewHalfEdge(nullptr, LE);
    if (!m_LeftEnd || !m_RightEnd)
        ok = false;
    if (ok) {
        m_LeftEnd->right = m_RightEnd;
        m_RightEnd->left = m_LeftEnd;
        m_Hash.front() = m_LeftEnd;
        m_Hash.back() = m_RightEnd;
        // The lowest site starts the beach line without an event of its own. A single site
        // therefore ends with no edges and still succeeds.
        m_Bottom = NextSite();
    }

    Site* newSite = ok ? NextSite() : nullptr;
    Real minX2 = 0, minY2 = 0;
    while (ok) {
        if (m_QueueCount > 0) {
            // A positive count means that a filled bucket exists at or after m_QueueMin, so the
            // scan stops.
            while (!m_Buckets[m_QueueMin].next)
                ++m_QueueMin;
            const HalfEdge* m = m_Buckets[m_QueueMin].next;
            minX2 = m->vertex->x;
            minY2 = m->ystar;
        }
        // Whichever comes first in y, then in x, is handled first; on a full tie the vertex event
        // goes first.
        if (newSite && (m_QueueCount == 0 || newSite->y < minY2 || (newSite->y == minY2 && newSite->x < minX2))) {
            HalfEdge* lbnd = LeftBound(newSite->x, newSite->y);
            HalfEdge* rbnd = lbnd->right;
            // The arc above the new site is split in two. The new bisector enters as an LE and an
            // RE half-edge, with the new site's arc between them.
            Site* bot = RightReg(lbnd);
            Edge* e = Bisect(bot, newSite);
            HalfEdge* bisector = e ? NewHalfEdge(e, LE) : nullptr;
            if (!bisector)
                break;
            Insert(lbnd, bisector);
            if (Site* p = Intersect(lbnd, bisector)) {
                // The event of lbnd assumed rbnd as its neighbour, which no longer holds. The
                // event of rbnd concerns its own right neighbour and stays.
                QueueDelete(lbnd);
                // The event is due when the sweep reaches the top of the circle: a vertex at (3,
                // 4) with the site at (0, 0) has distance 5, so ystar is 9.
                QueueInsert(lbnd, p, std::hypot(p->x - newSite->x, p->y - newSite->y));
            }
            lbnd = bisector;
            bisector = NewHalfEdge(e, RE);
            if (!bisector)
                break;
            Insert(lbnd, bisector);
            if (Site* p = Intersect(bisector, rbnd))
                QueueInsert(bisector, p, std::hypot(p->x - newSite->x, p->y - newSite->y));
            newSite = NextSite();
        } else if (m_QueueCount > 0) {
            // The arc between lbnd and rbnd shrinks to nothing at v. Their two edges end there,
            // and one new boundary between the outer arcs replaces them.
            HalfEdge* lbnd = QueueExtractMin();
            HalfEdge* llbnd = lbnd->left;
            HalfEdge* rbnd = lbnd->right;
            HalfEdge* rrbnd = rbnd->right;
            Site* bot = LeftReg(lbnd);
            Site* top = RightReg(rbnd);
            Site* v = lbnd->vertex;
            v->number = m_VertexCount++;
            EndPoint(lbnd->edge, lbnd->side, v);
            EndPoint(rbnd->edge, rbnd->side, v);
            Remove(lbnd);
            QueueDelete(rbnd);
            Remove(rbnd);
            int side = LE;
            // Bisect needs the lower site first. Exchanging the two turns the new half-edge into
            // the RE side.
            if (bot->y > top->y) {
                std::swap(bot, top);
                side = RE;
            }
            Edge* e = Bisect(bot, top);
            HalfEdge* bisector = e ? NewHalfEdge(e, side) : nullptr;
            if (!bisector)
                break;
            Insert(llbnd, bisector);
            // The new edge starts at v, on the end opposite to the side that goes on growing.
            EndPoint(e, RE - side, v);
            // Releases the reference taken when the event was queued.
            Deref(v);
            if (Site* p = Intersect(llbnd, bisector)) {
                QueueDelete(llbnd);
                QueueInsert(llbnd, p, std::hypot(p->x - bot->x, p->y - bot->y));
            }
            if (Site* p = Intersect(bisector, rrbnd))
                QueueInsert(bisector, p, std::hypot(p->x - bot->x, p->y - bot->y));
        } else {
            break;
        }
        if (m_Failed)
            break;
    }
    if (!m_Failed && ok) {
        // Boundaries still on the beach line belong to edges with an open end, which ClipLine
        // extends to the box. This must precede freeing the blocks that hold them.
        for (HalfEdge* he = m_LeftEnd->right; he != m_RightEnd; he = he->right)
            if (he->edge)
                ClipLine(he->edge);
    }
    // The records go; the output list stays.
    for (void* b : m_Blocks)
        std::free(b);
    m_Blocks.clear();
    m_FreeSites = nullptr;
    m_FreeEdges = nullptr;
    m_FreeHalfEdges = nullptr;
    m_Hash.clear();
    m_Buckets.clear();
    if (m_Failed || !ok) {
        // FreeAll clears the counter, so the amount is put back for a failed run to report as
        // well.
        const size_t bytes = m_Bytes;
        FreeAll();
        m_Bytes = bytes;
        return false;
    }
    return true;
}
