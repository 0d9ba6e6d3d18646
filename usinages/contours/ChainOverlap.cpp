#include "contours/ChainOverlap.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <queue>
#include <vector>

#include "contours/ChainUtil.h"
#include "geometry/ProgressSink.h"
#include "geometry/Arc_type.h"
#include "geometry/ElemDistance.h"
#include "geometry/GrElemTree.h"
#include "geometry/RTree.h"
#include "geometry/Segment_type.h"
#include "geometry/Spline_type.h"

namespace {

// Stretches x to the farthest pair of the four ends: x's own ends first, then x's start with
// y's start and end, then x's end with y's start and end; a later pair wins only when
// strictly farther.
void StretchToFarthest(CSegment_type& x, const CSegment_type& y)
{
    const CVector xs = x.GetStart(), xe = x.GetEnd(), ys = y.GetStart(), ye = y.GetEnd();
    const double d[5] = {xs.Dist(xe), xs.Dist(ys), xs.Dist(ye), xe.Dist(ys), xe.Dist(ye)};
    int best = 0;
    for (int i = 1; i < 5; ++i)
        if (d[i] > d[best])
            best = i;
    switch (best) {
    case 1:
        x.SetPoints(xs, ys);
        break;
    case 2:
        x.SetPoints(xs, ye);
        break;
    case 3:
        x.SetPoints(ys, xe);
        break;
    case 4:
        x.SetPoints(ye, xe);
        break;
    default:
        break;
    }
}

// The segment rule; the spatial form keeps A's end first when A's start lies on B and B's end
// on A.
int MergeSegments(CSegment_type& a, CSegment_type& b, bool spatial)
{
    const CVector as = a.GetStart(), ae = a.GetEnd(), bs = b.GetStart(), be = b.GetEnd();
    const BYTE pA = b.IsPointOn(&as, 1, GEOM_TOL);
    const BYTE qA = b.IsPointOn(&ae, 1, GEOM_TOL);
    if (pA && qA) {
        if (pA == qA)
            StretchToFarthest(b, a);
        return 1;
    }
    const BYTE pB = a.IsPointOn(&bs, 1, GEOM_TOL);
    const BYTE qB = a.IsPointOn(&be, 1, GEOM_TOL);
    if (pB && qB) {
        if (pB == qB)
            StretchToFarthest(a, b);
        return 2;
    }
    if (pA && pB)
        a.SetPoints(ae, be);
    else if (pA && qB)
        a.SetPoints(spatial ? ae : bs, spatial ? bs : ae);
    else if (qA && pB)
        a.SetPoints(as, be);
    else if (qA && qB)
        a.SetPoints(as, bs);
    else
        return 0;
    return 2;
}

bool SameFrame(CGraphicElem* a, CGraphicElem* b)
{
    return a->GetAttributes().GetReferential() == b->GetAttributes().GetReferential();
}

// The elements that take part, by type code, in R-trees of keys that two elements sharing a
// support always share, so that each element is compared only with those near it: the box
// widened by a margin above the tolerances for points and splines (flat in the plane form,
// which compares in XY), the centre and radius for arcs, and for segments the flat box in the
// plane form and in the spatial form the direction, the box and the moment about Z (a
// segment is entered under both of its directions). Each element
// has an id, its place among the elements at the start of the pass, which the trees hold.
// A segment too short for a direction is keyed by its box in a tree of its own, which the
// other segments search with their boxes and which searches, when it first has to, a tree of
// the other segments' boxes. An element without a finite box is a candidate everywhere.
class COverlapIndex {
public:
    static constexpr int DIMS = 7;
    typedef RTree<int, double, DIMS, double, 8, 4> Tree;

    explicit COverlapIndex(bool spatial) : m_Spatial(spatial) {}

    // The centre of the pass's box and a bound of every distance from it (merges stay inside
    // the elements).
    void SetReach(const CVector& centre, double reach)
    {
        m_Centre = centre;
        m_Reach = reach;
    }

    // Enters the elements under the ids 0 to n - 1, in their order; the trees are packed at once.
    void Load(const std::vector<CGraphicElem*>& elems)
    {
        m_Elems = elems;
        m_Keys.assign(elems.size(), Keys());
        std::vector<std::pair<int, int>> byType[256];  // id and key
        std::vector<Tree::Entry> tiny;
        for (size_t id = 0; id < elems.size(); ++id) {
            Keys& k = m_Keys[id];
            if (!Indexed(elems[id]))
                continue;
            if (!KeysOf(elems[id], &k)) {
                k.state = EVERYWHERE;
                m_Everywhere.push_back(static_cast<int>(id));
                continue;
            }
            k.state = KEYED;
            for (int i = 0; i < k.count; ++i) {
                if (k.tiny)
                    tiny.push_back(Tree::Entry{k.rect[i], static_cast<int>(id)});
                else
                    byType[elems[id]->GetType()].emplace_back(static_cast<int>(id), i);
            }
        }
        for (int t = 0; t < 256; ++t)
            if (!byType[t].empty())
                LoadType(static_cast<BYTE>(t), byType[t]);
        if (!tiny.empty()) {
            m_Tiny = std::make_unique<Tree>();
            m_Tiny->Load(tiny);
        }
        // The joined pairs by id.
        m_JoinStart.assign(elems.size() + 1, 0);
        for (const std::pair<int, int>& p : m_Pairs)
            ++m_JoinStart[static_cast<size_t>(p.first) + 1];
        for (size_t i = 1; i < m_JoinStart.size(); ++i)
            m_JoinStart[i] += m_JoinStart[i - 1];
        m_Joined.resize(m_Pairs.size());
        std::vector<size_t> at(m_JoinStart.begin(), m_JoinStart.end() - 1);
        for (const std::pair<int, int>& p : m_Pairs)
            m_Joined[at[static_cast<size_t>(p.first)]++] = p.second;
        m_Pairs.clear();
        m_Pairs.shrink_to_fit();
    }
    // Enters one more element under the next id.
    int Add(CGraphicElem* e)
    {
        const int id = static_cast<int>(m_Elems.size());
        m_Elems.push_back(e);
        m_Keys.emplace_back();
        if (Indexed(e))
            Enter(id);
        return id;
    }
    void Remove(int id)
    {
        const Keys& k = m_Keys[static_cast<size_t>(id)];
        if (k.state == EVERYWHERE)
            m_Everywhere.erase(std::remove(m_Everywhere.begin(), m_Everywhere.end(), id), m_Everywhere.end());
        else if (k.state == KEYED) {
            // Keys in the grid stay there, passed over from now on.
            Tree& t = k.tiny ? *m_Tiny : TreeOf(m_Elems[static_cast<size_t>(id)]->GetType());
            for (int i = 0; i < k.count; ++i)
                if (!(k.inGrid >> i & 1))
                    t.Remove(k.rect[i].min, k.rect[i].max, id);
        }
        if (m_SegmentBoxes && static_cast<size_t>(id) < m_SegmentBox.size() && m_SegmentBox[static_cast<size_t>(id)].set) {
            BoxOf& b = m_SegmentBox[static_cast<size_t>(id)];
            m_SegmentBoxes->Remove(b.rect.min, b.rect.max, id);
            b.set = false;
        }
        m_Keys[static_cast<size_t>(id)] = Keys();
    }
    // id's element changed: its keys follow.
    void Update(int id)
    {
        if (m_Keys[static_cast<size_t>(id)].state == UNINDEXED)
            return;
        Remove(id);
        Enter(id);
    }
    CGraphicElem* Elem(int id) const { return m_Elems[static_cast<size_t>(id)]; }

    // Appends the ids of the elements of id's type whose keys meet id's (id among them) and
    // of those without keys; an id may come more than once.
    void Near(int id, std::vector<int>* out)
    {
        NearKeys(m_Elems[static_cast<size_t>(id)], m_Keys[static_cast<size_t>(id)], id, out);
    }
    // The same for an element that this index does not hold, under its present keys.
    void NearOf(CGraphicElem* e, std::vector<int>* out)
    {
        Keys k;
        if (KeysOf(e, &k))
            k.state = KEYED;
        else
            k.state = EVERYWHERE;
        NearKeys(e, k, -1, out);
    }

private:
    static constexpr double MARGIN = 4 * GEOM_TOL;
    enum State { UNINDEXED, KEYED, EVERYWHERE };
    struct Keys {
        int count = 0;
        bool tiny = false;  // a segment keyed by its box
        unsigned char inGrid = 0;  // bit i: rect[i] is in the type's grid, not its tree
        bool joined = false;       // the grid's answer for rect[0] is in m_Joined
        State state = UNINDEXED;
        Tree::Rect rect[2];
    };
    // The keys of one type entered at the start, by the cell of their lower corner in a grid
    // over three axes, the first two and the last (for segments: a direction component, the
    // box in X, which parts the pieces of one line and neighbours of one direction, and the
    // moment about Z, which parts long lines of one direction), whose
    // cells are at least as large as the keys (the larger ones go to the tree): a key meeting a
    // box has its corner in the box's cells or in those just below.
    struct Grid {
        static constexpr int AXES = 3;
        static constexpr int Axis(int i) { return i < 2 ? i : DIMS - 1; }
        struct Entry {
            long long cell[AXES];
            int id, key;
            double min[4], max[4];  // the key on the axes 0, 1, 2 and the last, tried first
            bool operator<(const Entry& o) const
            {
                for (int i = 0; i < AXES; ++i)
                    if (cell[i] != o.cell[i])
                        return cell[i] < o.cell[i];
                return false;
            }
        };
        static constexpr int TRIED[4] = {0, 1, 2, DIMS - 1};
        double lo[AXES] = {0, 0, 0}, size[AXES] = {1, 1, 1};
        std::vector<Entry> entries;  // sorted by cell
        // Where each column of cells (the first axis) starts in the entries, from column
        // first0, when the columns are not too many for a table.
        long long first0 = 0;
        std::vector<size_t> column;

        static bool Meets(const Entry& e, const double* min, const double* max)
        {
            for (int i = 0; i < 4; ++i)
                if (e.min[i] > max[TRIED[i]] || e.max[i] < min[TRIED[i]])
                    return false;
            return true;
        }
        static bool Meets(const Entry& e, const Entry& f)
        {
            for (int i = 0; i < 4; ++i)
                if (e.min[i] > f.max[i] || e.max[i] < f.min[i])
                    return false;
            return true;
        }

        void Sort()
        {
            column.clear();
            if (entries.empty())
                return;
            long long hi0 = entries.front().cell[0];
            first0 = hi0;
            for (const Entry& e : entries) {
                first0 = std::min(first0, e.cell[0]);
                hi0 = std::max(hi0, e.cell[0]);
            }
            if (hi0 - first0 + 1 > static_cast<long long>(4 * entries.size() + 64)) {
                std::sort(entries.begin(), entries.end());
                return;
            }
            // By column (counting), then each column by its other cells.
            column.assign(static_cast<size_t>(hi0 - first0) + 2, 0);
            for (const Entry& e : entries)
                ++column[static_cast<size_t>(e.cell[0] - first0) + 1];
            for (size_t i = 1; i < column.size(); ++i)
                column[i] += column[i - 1];
            std::vector<Entry> sorted(entries.size());
            std::vector<size_t> at(column.begin(), column.end() - 1);
            for (const Entry& e : entries)
                sorted[at[static_cast<size_t>(e.cell[0] - first0)]++] = e;
            entries.swap(sorted);
            for (size_t i = 0; i + 1 < column.size(); ++i)
                std::sort(entries.begin() + static_cast<long>(column[i]), entries.begin() + static_cast<long>(column[i + 1]));
        }

        static constexpr double LIMIT = 4e18;
        // The cell of x on an axis, or false when it lies beyond what a cell number holds.
        bool CellOf(double x, int axis, long long* i) const
        {
            const double c = std::floor((x - lo[axis]) / size[axis]);
            if (!(std::fabs(c) < LIMIT))
                return false;
            *i = static_cast<long long>(c);
            return true;
        }
        long long Clamped(double x, int axis) const
        {
            const double c = std::floor((x - lo[axis]) / size[axis]);
            return c > LIMIT ? static_cast<long long>(LIMIT) : c < -LIMIT || c != c ? -static_cast<long long>(LIMIT) : static_cast<long long>(c);
        }
        // Calls f(entry) for the entries of the cells (c0, c1, from2) to (c0, c1, to2).
        template <class F>
        void Cells(long long c0, long long c1, long long from2, long long to2, F&& f) const
        {
            auto first = entries.begin(), last = entries.end();
            if (!column.empty()) {
                if (c0 < first0 || c0 - first0 + 1 >= static_cast<long long>(column.size()))
                    return;
                first = entries.begin() + static_cast<long>(column[static_cast<size_t>(c0 - first0)]);
                last = entries.begin() + static_cast<long>(column[static_cast<size_t>(c0 - first0) + 1]);
            }
            Entry from{};
            from.cell[0] = c0;
            from.cell[1] = c1;
            from.cell[2] = from2;
            for (auto it = std::lower_bound(first, last, from);
                 it != last && it->cell[0] == c0 && it->cell[1] == c1 && it->cell[2] <= to2; ++it)
                f(*it);
        }
        // Calls f(id, key) for the entries that meet the box on the axes tried first.
        template <class F>
        void Visit(const double* min, const double* max, F&& f) const
        {
            if (entries.empty())
                return;
            long long a[AXES], b[AXES];
            for (int i = 0; i < AXES; ++i) {
                a[i] = Clamped(min[Axis(i)] - size[i], i);
                b[i] = Clamped(max[Axis(i)], i);
            }
            if (b[0] < a[0] || b[1] < a[1] || b[2] < a[2])
                return;
            if (b[0] - a[0] > 64 || b[1] - a[1] > 64 || (b[0] - a[0] + 1) * (b[1] - a[1] + 1) > 1024) {
                // A box across many cells: every entry of its columns is tried.
                size_t from = 0, to = entries.size();
                if (!column.empty()) {
                    const long long last0 = first0 + static_cast<long long>(column.size()) - 2;
                    if (b[0] < first0 || a[0] > last0)
                        return;
                    from = column[static_cast<size_t>(std::max(a[0], first0) - first0)];
                    to = column[static_cast<size_t>(std::min(b[0], last0) - first0) + 1];
                }
                for (size_t i = from; i < to; ++i)
                    if (Meets(entries[i], min, max))
                        f(entries[i].id, entries[i].key);
                return;
            }
            for (long long i0 = a[0]; i0 <= b[0]; ++i0)
                for (long long i1 = a[1]; i1 <= b[1]; ++i1)
                    Cells(i0, i1, a[2], b[2], [&](const Entry& e) {
                        if (Meets(e, min, max))
                            f(e.id, e.key);
                    });
        }
    };

    struct BoxOf {
        Tree::Rect rect;
        bool set = false;
    };

    // Only points, segments, arcs and splines are compared.
    static bool Indexed(CGraphicElem* e)
    {
        const BYTE t = e->GetType();
        return t == 1 || t == 2 || t == 3 || t == 8;
    }
    void Enter(int id)
    {
        CGraphicElem* e = m_Elems[static_cast<size_t>(id)];
        Keys& k = m_Keys[static_cast<size_t>(id)];
        if (!KeysOf(e, &k)) {
            k.state = EVERYWHERE;
            m_Everywhere.push_back(id);
        } else {
            k.state = KEYED;
            if (k.tiny && !m_Tiny)
                m_Tiny = std::make_unique<Tree>();
            Tree& t = k.tiny ? *m_Tiny : TreeOf(e->GetType());
            for (int i = 0; i < k.count; ++i)
                t.Insert(k.rect[i].min, k.rect[i].max, id);
        }
        if (m_SegmentBoxes && e->GetType() == 2 && k.state == KEYED && !k.tiny)
            EnterSegmentBox(id);
    }
    // (self: the id of e, which the grid's answers leave out, or -1.)
    void NearKeys(CGraphicElem* e, const Keys& k, int self, std::vector<int>* out)
    {
        const BYTE type = e->GetType();
        Tree* tree = m_Trees[type].get();
        std::vector<int>& found = m_Found;
        if (k.state != KEYED) {
            // Without keys: every element of the type.
            double a[DIMS], b[DIMS];
            for (int i = 0; i < DIMS; ++i) {
                a[i] = -1e300;
                b[i] = 1e300;
            }
            if (tree) {
                tree->Search(a, b, &found);
                out->insert(out->end(), found.begin(), found.end());
            }
            if (const Grid* grid = m_Grids[type].get())
                for (const Grid::Entry& g : grid->entries)
                    if (m_Keys[static_cast<size_t>(g.id)].inGrid >> g.key & 1)
                        out->push_back(g.id);
            if (type == 2 && m_Tiny) {
                m_Tiny->Search(a, b, &found);
                out->insert(out->end(), found.begin(), found.end());
            }
        } else if (k.tiny) {
            // A short segment: the segments whose boxes meet its box.
            m_Tiny->Search(k.rect[0].min, k.rect[0].max, &found);
            out->insert(out->end(), found.begin(), found.end());
            SegmentBoxes().Search(k.rect[0].min, k.rect[0].max, &found);
            out->insert(out->end(), found.begin(), found.end());
        } else {
            // Every element is entered under each of its keys: one of e's meets them.
            const Tree::Rect& q = k.rect[0];
            if (tree) {
                tree->Search(q.min, q.max, &found);
                out->insert(out->end(), found.begin(), found.end());
            }
            if (self >= 0 && k.joined) {
                // Keys as they were entered: the grid's answer was found for all at once
                // (those whose keys changed since are in the tree now).
                for (size_t i = m_JoinStart[static_cast<size_t>(self)]; i < m_JoinStart[static_cast<size_t>(self) + 1]; ++i)
                    if (m_Keys[static_cast<size_t>(m_Joined[i])].inGrid)
                        out->push_back(m_Joined[i]);
            } else if (const Grid* grid = m_Grids[type].get()) {
                grid->Visit(q.min, q.max, [&](int id, int key) {
                    if (id == self)
                        return;
                    const Keys& other = m_Keys[static_cast<size_t>(id)];
                    if ((other.inGrid >> key & 1) && Tree::Overlap(q, other.rect[key]))
                        out->push_back(id);
                });
            }
            if (type == 2 && m_Tiny) {
                Tree::Rect box;
                BoxRect(e, &box);
                m_Tiny->Search(box.min, box.max, &found);
                out->insert(out->end(), found.begin(), found.end());
            }
        }
        out->insert(out->end(), m_Everywhere.begin(), m_Everywhere.end());
    }

    // The box widened by the margin, in the first three axes (the first two in the plane form).
    void BoxRect(CGraphicElem* e, Tree::Rect* r) const
    {
        CVector a, b;
        e->GetBoundingBox(&a, &b);
        for (int i = 0; i < DIMS; ++i)
            r->min[i] = r->max[i] = 0.0;
        r->min[0] = a.x - MARGIN;
        r->max[0] = b.x + MARGIN;
        r->min[1] = a.y - MARGIN;
        r->max[1] = b.y + MARGIN;
        if (m_Spatial) {
            r->min[2] = a.z - MARGIN;
            r->max[2] = b.z + MARGIN;
        }
    }
    // The boxes of the segments keyed by direction, made when a short segment first asks.
    Tree& SegmentBoxes()
    {
        if (!m_SegmentBoxes) {
            m_SegmentBoxes = std::make_unique<Tree>();
            m_SegmentBox.resize(m_Elems.size());
            std::vector<Tree::Entry> entries;
            for (size_t id = 0; id < m_Elems.size(); ++id) {
                // (Ids that left keep no keys; their elements may be gone.)
                const Keys& k = m_Keys[id];
                if (k.state != KEYED || k.tiny || m_Elems[id]->GetType() != 2)
                    continue;
                BoxOf& b = m_SegmentBox[id];
                BoxRect(m_Elems[id], &b.rect);
                b.set = true;
                entries.push_back(Tree::Entry{b.rect, static_cast<int>(id)});
            }
            m_SegmentBoxes->Load(entries);
        }
        return *m_SegmentBoxes;
    }
    void EnterSegmentBox(int id)
    {
        if (m_SegmentBox.size() <= static_cast<size_t>(id))
            m_SegmentBox.resize(static_cast<size_t>(id) + 1);
        BoxOf& b = m_SegmentBox[static_cast<size_t>(id)];
        BoxRect(m_Elems[static_cast<size_t>(id)], &b.rect);
        b.set = true;
        m_SegmentBoxes->Insert(b.rect.min, b.rect.max, id);
    }

    bool KeysOf(CGraphicElem* e, Keys* k) const
    {
        CVector a, b;
        e->GetBoundingBox(&a, &b);
        const double v[6] = {a.x, a.y, a.z, b.x, b.y, b.z};
        for (double x : v)
            if (!std::isfinite(x) || std::fabs(x) > 1e290)
                return false;
        // The most selective key goes first: the tree is packed along its first two axes.
        Tree::Rect r;
        for (int i = 0; i < DIMS; ++i)
            r.min[i] = r.max[i] = 0.0;
        auto setBox = [&](Tree::Rect& into, int at) {
            into.min[at] = a.x - MARGIN;
            into.max[at] = b.x + MARGIN;
            into.min[at + 1] = a.y - MARGIN;
            into.max[at + 1] = b.y + MARGIN;
            if (m_Spatial) {
                into.min[at + 2] = a.z - MARGIN;
                into.max[at + 2] = b.z + MARGIN;
            }
        };
        k->count = 1;
        k->tiny = false;
        if (m_Spatial && e->GetType() == 2) {
            // Segments that the parallel test takes differ in direction u by about 0.001 plus
            // 0.001 over the shorter length at most (its slopes within 0.0005, its near-zero
            // components within 0.0005 absolute): each key takes 0.001 + 0.001 / l, the sum of
            // two covers a pair. Those that also share their line have moments (p - c) x u
            // about Z within R |du| + tolerance of each other, c the centre of the pass's box
            // and R bounding every distance from it; and a pair that merges has an end of one
            // on the other, so their boxes widened by the margin meet. The direction, the box
            // and the moment about Z, under both signs of u, are the keys: the box parts
            // neighbours that share a direction (rows of parallel lines, whose moments the
            // bound R |du| cannot tell apart on a large drawing), the moment long lines of
            // one direction across one another's boxes.
            CSegment_type* s = static_cast<CSegment_type*>(e);
            const CVector p0 = s->GetStart() - m_Centre, p1 = s->GetEnd() - m_Centre;
            CVector d = p1 - p0;
            const double l = d.Length();
            const double eps = l > 0 && std::isfinite(l) ? 0.001 + 0.001 / l : 4.0;
            if (eps < 2) {
                d = d / l;
                const double em = m_Reach * eps + MARGIN;
                k->count = 2;
                for (int j = 0; j < 2; ++j) {
                    const CVector u = j == 0 ? d : d * -1.0;
                    const double mz = p0.x * u.y - p0.y * u.x;
                    // The grid's axes are the first two and the last: a direction component,
                    // the box in X and the moment; the box in Y is tried with them.
                    const double key[7] = {u.x, 0.0, 0.0, u.y, u.z, 0.0, mz};
                    const double tol[7] = {eps, 0.0, 0.0, eps, eps, 0.0, em};
                    Tree::Rect& q = k->rect[j];
                    for (int i = 0; i < 7; ++i) {
                        q.min[i] = key[i] - tol[i];
                        q.max[i] = key[i] + tol[i];
                    }
                    q.min[1] = a.x - MARGIN;
                    q.max[1] = b.x + MARGIN;
                    q.min[2] = a.y - MARGIN;
                    q.max[2] = b.y + MARGIN;
                    q.min[5] = a.z - MARGIN;
                    q.max[5] = b.z + MARGIN;
                }
                return true;
            }
            // Too short for a direction: its box.
            k->tiny = true;
        } else if (e->GetType() == 3) {
            // Arcs of one support share centre (in XY in the plane form) and radius within
            // 0.0005. (Not the box: a set-aside arc that closed a circle covers only part of it,
            // and the box of an arc outside the XY plane is that of its three points.)
            CArc_type* arc = static_cast<CArc_type*>(e);
            CVector c(0, 0, 0);
            arc->GetCenter(c.x, c.y, c.z);
            const double rr = std::fabs(arc->GetRadius());
            if (std::isfinite(c.x) && std::isfinite(c.y) && std::isfinite(c.z) && std::isfinite(rr)) {
                const double key[4] = {c.x, c.y, m_Spatial ? c.z : 0.0, rr};
                for (int i = 0; i < 4; ++i) {
                    const double margin = i == 2 && !m_Spatial ? 0.0 : MARGIN;
                    r.min[i] = key[i] - margin;
                    r.max[i] = key[i] + margin;
                }
                k->rect[0] = r;
                return true;
            }
        }
        setBox(r, 0);
        k->rect[0] = r;
        return true;
    }
    // The keys of a type at the start: in the grid, those much larger than most in the tree.
    void LoadType(BYTE type, const std::vector<std::pair<int, int>>& keys)
    {
        const size_t n = keys.size();
        auto rectOf = [&](const std::pair<int, int>& k) -> const Tree::Rect& {
            return m_Keys[static_cast<size_t>(k.first)].rect[k.second];
        };
        std::vector<Tree::Entry> large;
        auto grid = std::make_unique<Grid>();
        bool sized = n >= 64;
        if (sized) {
            // Cells a quarter larger than 95 % of the keys (of any size on an axis where most
            // keys have none).
            std::vector<double> extent(n);
            const size_t at = n * 95 / 100;
            for (int axis = 0; axis < Grid::AXES; ++axis) {
                const int d = Grid::Axis(axis);
                double lo = 1e300;
                for (size_t i = 0; i < n; ++i) {
                    const Tree::Rect& r = rectOf(keys[i]);
                    extent[i] = r.max[d] - r.min[d];
                    lo = std::min(lo, r.min[d]);
                }
                std::nth_element(extent.begin(), extent.begin() + static_cast<long>(at), extent.end());
                grid->lo[axis] = lo;
                grid->size[axis] = extent[at] > 0 ? extent[at] * 1.25 : 1.0;
                sized = sized && std::isfinite(grid->size[axis]) && std::isfinite(lo) && grid->size[axis] > 0;
            }
        }
        if (!sized) {
            for (const std::pair<int, int>& key : keys)
                large.push_back(Tree::Entry{rectOf(key), key.first});
            TreeOf(type).Load(large);
            return;
        }
        grid->entries.reserve(n);
        for (const std::pair<int, int>& key : keys) {
            const Tree::Rect& r = rectOf(key);
            Grid::Entry g{};
            g.id = key.first;
            g.key = key.second;
            bool fits = true;
            for (int i = 0; i < 4; ++i) {
                g.min[i] = r.min[Grid::TRIED[i]];
                g.max[i] = r.max[Grid::TRIED[i]];
            }
            for (int axis = 0; axis < Grid::AXES && fits; ++axis) {
                const int d = Grid::Axis(axis);
                fits = r.max[d] - r.min[d] <= grid->size[axis] && grid->CellOf(r.min[d], axis, &g.cell[axis]);
            }
            if (fits) {
                grid->entries.push_back(g);
                Keys& k = m_Keys[static_cast<size_t>(key.first)];
                k.inGrid = static_cast<unsigned char>(k.inGrid | 1 << key.second);
            } else {
                large.push_back(Tree::Entry{r, key.first});
            }
        }
        grid->Sort();
        Join(*grid);
        m_Grids[type] = std::move(grid);
        TreeOf(type).Load(large);
    }
    // Every pair of grid entries of different ids whose keys meet (two keys that meet have
    // corners at most one cell apart on each axis; each pair is looked for from its first entry
    // in the grid's order): for each element whose first key is in the grid, the ids whose keys
    // meet that key.
    void Join(const Grid& grid)
    {
        const std::vector<Grid::Entry>& en = grid.entries;
        auto meet = [&](const Grid::Entry& e, const Grid::Entry& f) {
            if (e.id == f.id || !Grid::Meets(e, f))
                return;
            if (!Tree::Overlap(m_Keys[static_cast<size_t>(e.id)].rect[e.key], m_Keys[static_cast<size_t>(f.id)].rect[f.key]))
                return;
            if (e.key == 0)
                m_Pairs.emplace_back(e.id, f.id);
            if (f.key == 0)
                m_Pairs.emplace_back(f.id, e.id);
        };
        // The first cells looked at from e, (c0, c1 + 1, c2 - 1) and (c0 + 1, c1 + d, c2 - 1),
        // rise with e in the grid's order: a cursor for each walks the entries once.
        static constexpr long long FROM[4][2] = {{0, 1}, {1, -1}, {1, 0}, {1, 1}};
        size_t cursor[4] = {0, 0, 0, 0};
        auto before = [](const Grid::Entry& f, long long t0, long long t1, long long t2) {
            if (f.cell[0] != t0)
                return f.cell[0] < t0;
            if (f.cell[1] != t1)
                return f.cell[1] < t1;
            return f.cell[2] < t2;
        };
        for (size_t p = 0; p < en.size(); ++p) {
            const Grid::Entry& e = en[p];
            const long long c0 = e.cell[0], c1 = e.cell[1], c2 = e.cell[2];
            // The same cell and the next one on the last axis, after e.
            for (size_t q = p + 1; q < en.size() && en[q].cell[0] == c0 && en[q].cell[1] == c1 && en[q].cell[2] <= c2 + 1; ++q)
                meet(e, en[q]);
            // The next row of the column, then the next column.
            for (int k = 0; k < 4; ++k) {
                const long long t0 = c0 + FROM[k][0], t1 = c1 + FROM[k][1];
                size_t& q = cursor[k];
                while (q < en.size() && before(en[q], t0, t1, c2 - 1))
                    ++q;
                for (size_t r = q; r < en.size() && en[r].cell[0] == t0 && en[r].cell[1] == t1 && en[r].cell[2] <= c2 + 1; ++r)
                    meet(e, en[r]);
            }
        }
        for (const Grid::Entry& e : en)
            if (e.key == 0)
                m_Keys[static_cast<size_t>(e.id)].joined = true;
    }
    Tree& TreeOf(BYTE type)
    {
        std::unique_ptr<Tree>& t = m_Trees[type];
        if (!t)
            t = std::make_unique<Tree>();
        return *t;
    }

    bool m_Spatial;
    CVector m_Centre{0, 0, 0};
    double m_Reach = 0;
    std::vector<CGraphicElem*> m_Elems;
    std::vector<Keys> m_Keys;
    std::unique_ptr<Tree> m_Trees[256];
    std::unique_ptr<Grid> m_Grids[256];
    std::unique_ptr<Tree> m_Tiny, m_SegmentBoxes;
    std::vector<BoxOf> m_SegmentBox;
    std::vector<int> m_Everywhere;
    std::vector<int> m_Found;
    // The grid's answers at the start, by id: m_Joined[m_JoinStart[id]] to m_Joined[m_JoinStart[id + 1]].
    std::vector<size_t> m_JoinStart;
    std::vector<int> m_Joined;
    std::vector<std::pair<int, int>> m_Pairs;
};

class COverlapPass {
public:
    COverlapPass(CGrElemTree& elems, bool spatial)
        : m_Elems(elems), m_Spatial(spatial), m_Index(spatial), m_CircleIndex(spatial)
    {
    }

    bool Run();

private:
    enum Next { NEXT_B, NEXT_A };

    bool SameSupport(CGeometrie& a, CGeometrie& b)
    {
        return m_Spatial ? a.IsMergeableWith(b, 0.0, nullptr) != 0 : Elem_IsEqual(a, b);
    }
    // Removes and deletes the element of id.
    void Remove(int id)
    {
        CGraphicElem* e = m_Index.Elem(id);
        m_Index.Remove(id);
        m_Elems.RemoveAt(m_Pos[static_cast<size_t>(id)]);
        m_Pos[static_cast<size_t>(id)] = nullptr;
        delete e;
        m_Changed = true;
    }
    // id's geometry changed: its box in the list's tree and its keys follow.
    void Moved(int id)
    {
        m_Elems.ReindexElem(m_Index.Elem(id));
        m_Index.Update(id);
        m_AGrew = m_AGrew || id == m_A;
    }
    // The candidates of the inner walk that come after the one at `after` in the list (all
    // of them from -1), each once.
    void Gather(int id, int after)
    {
        m_Near.clear();
        m_Index.Near(id, &m_Near);
        for (int c : m_Near)
            if (c > after && c != id && m_Seen[static_cast<size_t>(c)] != m_Turn) {
                m_Seen[static_cast<size_t>(c)] = m_Turn;
                m_Queue.push(c);
            }
    }
    void BuildIndex();
    void SetCirclesAside();
    void Outer(int id);
    Next ArcRule(int aid, CArc_type& a, int bid, CArc_type& b);
    void PutCirclesBack();

    CGrElemTree& m_Elems;
    bool m_Spatial;
    bool m_Changed = false;
    CGrElemTree m_Circles;
    COverlapIndex m_Index, m_CircleIndex;
    // By id: the element's place in the list, none once it left it.
    std::vector<POSITION> m_Pos;
    // The inner walk: candidates in list order, marked with the outer element's turn.
    std::priority_queue<int, std::vector<int>, std::greater<int>> m_Queue;
    std::vector<unsigned> m_Seen;
    unsigned m_Turn = 0;
    std::vector<int> m_Near;
    int m_A = -1;  // the outer element
    bool m_AGrew = false;
};

void COverlapPass::BuildIndex()
{
    std::vector<CGraphicElem*> taking;
    taking.reserve(static_cast<size_t>(m_Elems.GetCount()));
    for (POSITION pos = m_Elems.GetHeadPosition(); pos;) {
        POSITION here = pos;
        CGraphicElem* e = m_Elems.GetNext(pos);
        if (!AsGeom(e) || !e->IsContourElement())
            continue;
        m_Pos.push_back(here);
        taking.push_back(e);
    }
    m_Seen.assign(taking.size(), 0);
    std::vector<CGraphicElem*> circles;
    for (POSITION pos = m_Circles.GetHeadPosition(); pos;)
        circles.push_back(m_Circles.GetNext(pos));
    CVector lo(1e300, 1e300, 1e300), hi(-1e300, -1e300, -1e300);
    for (const std::vector<CGraphicElem*>* list : {&taking, &circles})
        for (CGraphicElem* e : *list) {
            CVector a, b;
            e->GetBoundingBox(&a, &b);
            const double v[6] = {a.x, a.y, a.z, b.x, b.y, b.z};
            bool finite = true;
            for (double x : v)
                finite = finite && std::isfinite(x) && std::fabs(x) < 1e290;
            if (!finite)
                continue;
            lo.Set(std::min(lo.x, a.x), std::min(lo.y, a.y), std::min(lo.z, a.z));
            hi.Set(std::max(hi.x, b.x), std::max(hi.y, b.y), std::max(hi.z, b.z));
        }
    const CVector centre = lo.x <= hi.x ? (lo + hi) * 0.5 : CVector(0, 0, 0);
    const double reach = lo.x <= hi.x ? std::max(1.0, (hi - lo).Length() * 0.5 + 1.0) : 1.0;
    m_Index.SetReach(centre, reach);
    m_CircleIndex.SetReach(centre, reach);
    m_Index.Load(taking);
    m_CircleIndex.Load(circles);
}

void COverlapPass::SetCirclesAside()
{
    for (POSITION pos = m_Elems.GetHeadPosition(); pos;) {
        POSITION here = pos;
        CArc_type* arc = dynamic_cast<CArc_type*>(m_Elems.GetNext(pos));
        if (!arc || !arc->IsFullCircle())
            continue;
        if (m_Spatial) {
            CVector n;
            arc->GetNormal(n);
            if (!IsEqual(n.z, 1.0))
                continue;
        }
        m_Elems.RemoveAt(here);
        m_Circles.AddTail(arc);
    }
}

COverlapPass::Next COverlapPass::ArcRule(int aid, CArc_type& a, int bid, CArc_type& b)
{
    const CVector as = Elem_StartPoint(a), ae = Elem_EndPoint(a);
    const CVector bs = Elem_StartPoint(b), be = Elem_EndPoint(b);
    const CVector am = a.GetMiddle(), bm = b.GetMiddle();
    const BYTE sA = b.IsPointOn(&as, 1, GEOM_TOL), mA = b.IsPointOn(&am, 1, GEOM_TOL),
               eA = b.IsPointOn(&ae, 1, GEOM_TOL);
    const BYTE sB = a.IsPointOn(&bs, 1, GEOM_TOL), mB = a.IsPointOn(&bm, 1, GEOM_TOL),
               eB = a.IsPointOn(&be, 1, GEOM_TOL);
    if (sA && mA && eA && b.CoversArc(&a)) {
        Remove(aid);
        return NEXT_A;
    }
    if (!sA && !mA && !eA)
        return NEXT_B;
    if (sB && mB && eB && a.CoversArc(&b)) {
        Remove(bid);
        return m_Spatial ? NEXT_B : NEXT_A;
    }
    // A absorbs B, or the two close the circle.
    bool closes = false;
    if (sB) {
        if (sA && eA)
            closes = true;
        else if (sA)
            a.SetStartPoint(be.x, be.y, be.z);
        else if (eA)
            a.SetEndPoint(be.x, be.y, be.z);
    }
    if (!closes && eB) {
        if (sA && eA)
            closes = true;
        else if (sA)
            a.SetStartPoint(bs.x, bs.y, bs.z);
        else if (eA)
            a.SetEndPoint(bs.x, bs.y, bs.z);
    }
    if (closes) {
        m_Index.Remove(aid);
        m_Elems.RemoveAt(m_Pos[static_cast<size_t>(aid)]);
        m_Pos[static_cast<size_t>(aid)] = nullptr;
        m_Circles.AddTail(&a);
        m_CircleIndex.Add(&a);
        Remove(bid);
        return NEXT_A;
    }
    // The elements after B that A now reaches join the walk.
    Moved(aid);
    Gather(aid, bid);
    Remove(bid);
    return NEXT_B;
}

// A compared with every element of its kind, in list order (those whose keys do not meet A's
// cannot share its support or touch it, and are passed over); when A grows, the later
// elements that it now reaches join the walk, and the walk is made again from the head.
void COverlapPass::Outer(int id)
{
    CGeometrie& a = *AsGeom(m_Index.Elem(id));
    const BYTE type = a.GetType();
    if (type == 3) {
        m_Near.clear();
        m_CircleIndex.NearOf(&a, &m_Near);
        for (int k : m_Near) {
            CGeometrie* circle = AsGeom(m_CircleIndex.Elem(k));
            if (circle && SameFrame(&a, circle) && SameSupport(a, *circle)) {
                Remove(id);
                return;
            }
        }
    }
    if (type != 1 && type != 2 && type != 3 && type != 8)
        return;
    // Walked again from the head while A grows.
    m_A = id;
    for (m_AGrew = true; m_AGrew;) {
        m_AGrew = false;
        ++m_Turn;
        while (!m_Queue.empty())
            m_Queue.pop();
        Gather(id, -1);
        while (!m_Queue.empty()) {
            const int bid = m_Queue.top();
            m_Queue.pop();
            if (!m_Pos[static_cast<size_t>(bid)])
                continue;  // removed on the way
            CGraphicElem* eb = m_Index.Elem(bid);
            CGeometrie* b = AsGeom(eb);
            if (!b || !eb->IsContourElement() || eb->GetType() != type || !SameFrame(&a, eb))
                continue;
            switch (type) {
            case 8:
                if (static_cast<CSpline_type&>(a).IsSameSpline(static_cast<CSpline_type&>(*b)))
                    Remove(bid);
                break;
            case 1:
                if (SameSupport(a, *b) && Elem_StartPoint(a).Dist2(Elem_StartPoint(*b)) < GEOM_TOL2)
                    Remove(bid);
                break;
            case 2: {
                if (!SameSupport(a, *b))
                    break;
                CSegment_type& sa = static_cast<CSegment_type&>(a);
                CSegment_type& sb = static_cast<CSegment_type&>(*b);
                const int rule = MergeSegments(sa, sb, m_Spatial);
                if (rule == 1) {
                    Moved(bid);
                    Remove(id);
                    return;
                }
                if (rule == 2) {
                    Moved(id);
                    Gather(id, bid);
                    Remove(bid);
                }
                break;
            }
            case 3:
                if (SameSupport(a, *b)
                    && ArcRule(id, static_cast<CArc_type&>(a), bid, static_cast<CArc_type&>(*b)) == NEXT_A)
                    return;
                break;
            default:
                return;
            }
        }
    }
}

void COverlapPass::PutCirclesBack()
{
    while (!m_Circles.IsEmpty()) {
        CArc_type* k = static_cast<CArc_type*>(m_Circles.RemoveHead());
        const CVector c = Arc_Centre(*k);
        const double r = k->GetRadius();
        CVector from, through, to;
        if (m_Spatial) {
            CVector n;
            k->GetNormal(n);
            const CVector s = Elem_StartPoint(*k);
            const CVector u = s - c;
            CVector v = u.Cross(n);
            v.SetLength(std::fabs(r));
            from = s;
            through = c + v;
            to = c - u;
        } else {
            from = c + CVector(r, 0, 0);
            through = c + CVector(0, r, 0);
            to = c - CVector(r, 0, 0);
        }
        CArc_type* other = Arc_From_3Points(to, c * 2.0 - through, from);
        if (!other) {
            // A circle too small for its halves goes back whole.
            m_Elems.AddTail(k);
            m_Changed = true;
            continue;
        }
        k->SetNotFullCircle();
        k->SetBy3Points(from, through, to);
        m_Elems.AddTail(k);
        other->GetAttributes() = k->GetAttributes();
        m_Elems.AddTail(other);
        m_Changed = true;
    }
}

bool COverlapPass::Run()
{
    CProgressPass progress;
    progress.Phase(m_Spatial ? "CHECK OVRLP 3D" : "CHECK OVRLP");
    const int n = m_Elems.GetCount();
    SetCirclesAside();
    BuildIndex();
    // The outer walk in list order: the ids follow it, and the list only loses elements on the way.
    int k = 0, shown = 0;
    for (size_t id = 0; id < m_Pos.size(); ++id) {
        if (!m_Pos[id])
            continue;
        Outer(static_cast<int>(id));
        ++k;
        const int percent = n > 0 ? 90 * k / n : 0;
        if (percent != shown) {
            progress.Set(percent);
            shown = percent;
        }
    }
    PutCirclesBack();
    return m_Changed;
}

}  // namespace

int Segments_Merge_Overlap(CSegment_type& a, CSegment_type& b)
{
    return MergeSegments(a, b, false);
}

bool Chain_Check_Overlap(CGrElemTree& elems)
{
    return COverlapPass(elems, false).Run();
}

bool Chain_Check_Overlap_3D(CGrElemTree& elems)
{
    return COverlapPass(elems, true).Run();
}
