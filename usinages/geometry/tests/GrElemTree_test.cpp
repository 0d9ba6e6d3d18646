/*
 * Checks that the linked list and the spatial index inside CGrElemTree stay in step as elements
 * are added, moved, removed and searched. List order is read back by walking positions, while
 * index content is read back through box searches whose results are gathered into sets. The small
 * tests use hand-placed geometry with one right answer; the two random ones compare the searches
 * with a plain scan over the elements' current bounding boxes. An element that changes shape has
 * to be re-indexed before a search can be expected to find it at its new place. Tests whose
 * elements are owned elsewhere finish with RemoveAll, and those that hand over heap elements
 * finish with DeleteAll.
 */
#include "geometry/GrElemTree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <set>

#include "geometry/Arc_type.h"
#include "geometry/Matrix44.h"
#include "geometry/Point_type.h"
#include "geometry/Segment_type.h"

namespace {

std::vector<CGraphicElem*> Order(const CGrElemTree& t)
{
    // GetNext returns the element at pos and moves pos on, so the loop ends when pos becomes null
    // and an empty list gives an empty vector.
    std::vector<CGraphicElem*> v;
    for (POSITION pos = t.GetHeadPosition(); pos;)
        v.push_back(t.GetNext(pos));
    return v;
}

// The set drops order and duplicates, so an element indexed twice looks the same as one indexed
// once. Tests that care about the number of entries check CountEntries as well.
std::set<CGraphicElem*> Find(const CGrElemTree& t, CVector min, CVector max)
{
    std::vector<CGraphicElem*> v;
    t.Search(min, max, &v);
    return std::set<CGraphicElem*>(v.begin(), v.end());
}

// Counts its destructions, to tell RemoveAll from DeleteAll.
class CountedPoint : public CPoint_type {
public:
    CountedPoint(double x, int* deaths) : CPoint_type(x, 0, 0), m_deaths(deaths) {}
    ~CountedPoint() override { ++*m_deaths; }

private:
    // Not owned; the counter must outlive the point, because the destructor writes through it.
    int* m_deaths;
};

}  // namespace

TEST(GrElemTree, NineDisjointElementsSplitTheRootLeaf)
{
    std::vector<std::unique_ptr<CSegment_type>> segs;
    CGrElemTree t;
    for (int i = 0; i < 9; ++i) {
        // Segment i covers X from 10i to 10i+5, which leaves a gap of 5 between neighbours, so no
        // two boxes touch.
        segs.push_back(std::make_unique<CSegment_type>(i * 10.0, 0, 0, i * 10.0 + 5, 3, 0));
        t.AddTail(segs.back().get());
    }
    const CElemRTree::Node* root = t.GetRoot();
    EXPECT_EQ(root->level, 1);
    ASSERT_EQ(root->count, 2);
    // With at least 4 in each child and 9 in total, only a 4/5 or 5/4 split passes.
    EXPECT_GE(root->branch[0].child->count, 4);
    EXPECT_GE(root->branch[1].child->count, 4);
    EXPECT_EQ(root->branch[0].child->count + root->branch[1].child->count, 9);
    EXPECT_EQ(t.GetCount(), 9);
    // Segment 2 has the box X 20..25, Y 0..3, which contains this query; segments 1 and 3 end at X
    // 15 and start at X 30.
    EXPECT_EQ(Find(t, CVector(21, 1, 0), CVector(22, 2, 0)), std::set<CGraphicElem*>{segs[2].get()});
    t.RemoveAll();
}

TEST(GrElemTree, FarCoordinateRuleOfAddTailAndAddHead)
{
    const double far = 2e12;
    // Upper X beyond the limit: AddTail indexes X at 0..0, AddHead keeps the real range.
    CSegment_type beyond(5, 0, 0, far, 0, 0);
    // Upper X of exactly the unset value: never clamped.
    CSegment_type exact(5, 1, 0, GEOM_UNSET, 1, 0);
    // Only the lower X far away: the lower coordinate is not tested by itself.
    CSegment_type lowFar(-far, 2, 0, 5, 2, 0);
    // Upper X far on the negative side.
    CSegment_type negFar(-far, 3, 0, -1.5e12, 3, 0);

    // The Y range -1..4 takes in all four segments, which lie at Y 0 to 3, so X alone decides who
    // is found.
    const CVector nearZeroMin(-0.1, -1, -1), nearZeroMax(0.1, 4, 1);
    const CVector farMin(1e12, -1, -1), farMax(3e12, 4, 1);
    {
        CGrElemTree t;
        t.AddTail(&beyond);
        t.AddTail(&exact);
        t.AddTail(&lowFar);
        t.AddTail(&negFar);
        std::set<CGraphicElem*> atZero = Find(t, nearZeroMin, nearZeroMax);
        EXPECT_EQ(atZero.count(&beyond), 1u);
        // The limit applies to the size of the upper X, not its sign: -1.5e12 is also indexed at
        // 0..0.
        EXPECT_EQ(atZero.count(&negFar), 1u);
        EXPECT_EQ(atZero.count(&exact), 0u);
        // lowFar really spans X 0, so a hit there would prove nothing. It is looked for near -1e12
        // instead, with Y 1.5..2.5 keeping out the other three segments.
        EXPECT_EQ(Find(t, CVector(-1.1e12, 1.5, -1), CVector(-1e12, 2.5, 1)).count(&lowFar), 1u);
        std::set<CGraphicElem*> atFar = Find(t, farMin, farMax);
        EXPECT_EQ(atFar.count(&beyond), 0u);
        EXPECT_EQ(atFar.count(&exact), 0u);  // 999999999999 < 1e12
        // Inside 5..999999999999, which shows that the whole X range of this segment was indexed.
        EXPECT_EQ(Find(t, CVector(9e11, 0, -1), CVector(9.5e11, 2, 1)).count(&exact), 1u);
        // The element keeps its real box.
        CVector mn, mx;
        // Clamping touches only the box stored in the index, so the element still reports 2e12.
        beyond.GetBoundingBox(&mn, &mx);
        EXPECT_EQ(mx.x, far);
        t.RemoveAll();
    }
    {
        CGrElemTree t;
        t.AddHead(&beyond);
        t.AddHead(&negFar);
        EXPECT_EQ(Find(t, farMin, farMax).count(&beyond), 1u);
        EXPECT_EQ(Find(t, nearZeroMin, nearZeroMax).count(&beyond), 0u);
        EXPECT_EQ(Find(t, CVector(-1.7e12, 2, -1), CVector(-1.6e12, 4, 1)).count(&negFar), 1u);
        t.RemoveAll();
    }
    {
        // Insertions and IndexElem follow the far rule too.
        CGrElemTree t;
        t.IndexElem(&beyond);
        // IndexElem makes an index entry without a list node, so the count stays 0 while the
        // search below still finds the element.
        EXPECT_EQ(t.GetCount(), 0);
        EXPECT_EQ(Find(t, nearZeroMin, nearZeroMax).count(&beyond), 1u);
        t.RemoveAll();
    }
}

TEST(GrElemTree, ListOrderOfTheAddOperations)
{
    CPoint_type a(1, 0, 0), b(2, 0, 0), c(3, 0, 0), d(4, 0, 0), e(5, 0, 0);
    CGrElemTree src;
    src.AddTail(&a);
    src.AddTail(&b);
    src.AddTail(&c);

    CGrElemTree t;
    t.AddTail(&d);
    // The source list goes in front as a block and keeps its own order: a, b, c and then d, not c,
    // b, a.
    t.AddHeadList(&src);
    EXPECT_EQ(Order(t), (std::vector<CGraphicElem*>{&a, &b, &c, &d}));
    t.AddTailList(&src);
    EXPECT_EQ(Order(t), (std::vector<CGraphicElem*>{&a, &b, &c, &d, &a, &b, &c}));
    // Each occurrence in the list has its own entry, so a, b and c count twice: 4 + 3 = 7.
    EXPECT_EQ(t.CountEntries(), 7);

    CGrElemTree u;
    u.AddTail(&d);
    u.AddTailList(&u);  // a list added to itself doubles once
    EXPECT_EQ(Order(u), (std::vector<CGraphicElem*>{&d, &d}));

    CGrElemTree w;
    POSITION pd = w.AddTail(&d);
    // pd must stay valid across this insertion, since the next line uses it again.
    w.InsertBefore(pd, &a);
    w.InsertAfter(pd, &e);
    EXPECT_EQ(Order(w), (std::vector<CGraphicElem*>{&a, &d, &e}));
    // The box starts at X 4.5, past d at 4, so only the inserted e at 5 can match.
    EXPECT_EQ(Find(w, CVector(4.5, -1, -1), CVector(6, 1, 1)), std::set<CGraphicElem*>{&e});
    // The points live on the stack and are shared by several lists, so the lists are emptied
    // without destroying them.
    src.RemoveAll();
    t.RemoveAll();
    u.RemoveAll();
    w.RemoveAll();
}

TEST(GrElemTree, RemovalsTakeTheIndexEntryWithTheElement)
{
    CPoint_type a(1, 0, 0), b(2, 0, 0), c(3, 0, 0), d(4, 0, 0);
    CGrElemTree t;
    t.AddTail(&a);
    POSITION pb = t.AddTail(&b);
    t.AddTail(&c);
    t.AddTail(&d);
    // Covers X 0..5 and so all four points; an element missing from the result has lost its index
    // entry.
    const CVector all0(0, -1, -1), all1(5, 1, 1);

    EXPECT_EQ(t.RemoveHead(), &a);
    EXPECT_EQ(t.RemoveTail(), &d);
    // pb was taken before both ends were removed, so this also relies on positions surviving the
    // removal of their neighbours.
    t.RemoveAt(pb);
    EXPECT_EQ(Order(t), std::vector<CGraphicElem*>{&c});
    EXPECT_EQ(Find(t, all0, all1), std::set<CGraphicElem*>{&c});

    // SetAt swaps the entries too.
    t.SetAt(t.GetHeadPosition(), &a);
    EXPECT_EQ(Find(t, all0, all1), std::set<CGraphicElem*>{&a});
    t.RemoveAll();
}

TEST(GrElemTree, ElementAddedAsAPlainListItemIsNotIndexed)
{
    CPoint_type a(1, 0, 0), b(2, 0, 0);
    CGrElemTree t;
    t.AddTail(&a);
    // The qualified call runs the base class version, which adds a list node but no index entry.
    POSITION pb = t.CGraphicElemList::AddTail(&b);
    EXPECT_EQ(t.GetCount(), 2);
    EXPECT_EQ(t.CountEntries(), 1);
    t.RemoveAt(pb);  // changes the list only
    EXPECT_EQ(t.GetCount(), 1);
    EXPECT_EQ(t.CountEntries(), 1);
    EXPECT_EQ(Find(t, CVector(0, -1, -1), CVector(3, 1, 1)), std::set<CGraphicElem*>{&a});
    // False reports that b had no entry to refresh, and the count below shows that none was
    // created for it.
    EXPECT_FALSE(t.ReindexElem(&b));
    EXPECT_EQ(t.CountEntries(), 1);
    t.RemoveAll();
}

TEST(GrElemTree, RemoveAllKeepsElementsDeleteAllDestroysThem)
{
    int deaths = 0;
    auto* p1 = new CountedPoint(1, &deaths);
    auto* p2 = new CountedPoint(2, &deaths);
    {
        CGrElemTree t;
        t.AddTail(p1);
        t.AddTail(p2);
        t.RemoveAll();
        EXPECT_EQ(deaths, 0);
        EXPECT_EQ(t.GetCount(), 0);
        EXPECT_EQ(t.CountEntries(), 0);
        // The emptied index is back to a single leaf at level 0.
        EXPECT_EQ(t.GetRoot()->level, 0);
        // Still usable after RemoveAll.
        p1->SetPosition(7, 0, 0);
        // p1 moved from X 1 to 7 while outside the list; adding it again must index the current
        // box, not the earlier one.
        t.AddTail(p1);
        t.AddTail(p2);
        EXPECT_EQ(Find(t, CVector(6, -1, -1), CVector(8, 1, 1)), std::set<CGraphicElem*>{p1});
        t.DeleteAll();
        EXPECT_EQ(deaths, 2);
        EXPECT_EQ(t.GetCount(), 0);
        EXPECT_EQ(t.CountEntries(), 0);
    }
    // Null must be accepted; the test only needs the call to return.
    DeleteElems(nullptr);
}

TEST(GrElemTree, ReindexAfterAGeometryChange)
{
    CSegment_type s(0, 0, 0, 1, 0, 0);
    CPoint_type other(50, 50, 0);
    CGrElemTree t;
    t.AddTail(&s);
    t.AddTail(&other);
    s.Translate(100, 0, 0);
    // The moved segment spans X 100..101, and the query stays 0.2 inside both ends, so rounding
    // cannot decide the result.
    const CVector newMin(100.2, -1, -1), newMax(100.8, 1, 1);
    // The index still holds the old box until the element is re-indexed.
    EXPECT_TRUE(Find(t, newMin, newMax).empty());
    EXPECT_TRUE(t.ReindexElem(&s));
    EXPECT_EQ(Find(t, newMin, newMax), std::set<CGraphicElem*>{&s});
    EXPECT_TRUE(Find(t, CVector(0.2, -1, -1), CVector(0.8, 1, 1)).empty());
    // Re-indexing replaces the entry rather than adding a second one.
    EXPECT_EQ(t.CountEntries(), 2);

    other.Translate(0, 100, 0);
    s.Translate(100, 0, 0);
    // Both elements have moved by now, other to (50, 150) and s to X 200..201, and one call has to
    // refresh both entries.
    t.ReindexAll();
    EXPECT_EQ(Find(t, CVector(49, 149, -1), CVector(51, 151, 1)), std::set<CGraphicElem*>{&other});
    EXPECT_EQ(Find(t, CVector(200.2, -1, -1), CVector(200.8, 1, 1)), std::set<CGraphicElem*>{&s});
    t.RemoveAll();
}

TEST(GrElemTree, AddTransformedCopyIndexesTheTransformedBox)
{
    CSegment_type s(0, 0, 0, 10, 0, 0);
    s.GetAttributes().SetColor(5);
    CMatrix44 m;
    m.SetTranslation(0, 100, 0);
    CGrElemTree t;
    s.AddTransformedCopy(&t, &m);
    ASSERT_EQ(t.GetCount(), 1);
    CGraphicElem* copy = t.GetHead();
    EXPECT_NE(copy, &s);
    EXPECT_EQ(copy->GetAttributes().GetColor(), 5);
    EXPECT_EQ(Find(t, CVector(4, 99, -1), CVector(6, 101, 1)), std::set<CGraphicElem*>{copy});
    // The copy was created by AddTransformedCopy and is held only by the list, so it is destroyed
    // here; s stays on the stack.
    t.DeleteAll();
}

TEST(GrElemTree, RandomisedListAndIndexAgainstBruteForce)
{
    std::mt19937 rng(777);
    std::uniform_real_distribution<double> pos(-1000, 1000), len(-20, 20);
    // Owns every segment ever created, including those already taken out of the list, so no
    // removal leaves a dangling pointer.
    std::vector<std::unique_ptr<CSegment_type>> pool;
    CGrElemTree t;
    for (int step = 0; step < 6000; ++step) {
        // 0 to 5 add, 6 to 8 remove and 9 moves. The list therefore grows by about 0.3 elements a
        // step, to roughly 1800 by the end.
        int action = static_cast<int>(rng() % 10);
        if (action < 6 || t.IsEmpty()) {
            double x = pos(rng), y = pos(rng), z = pos(rng) / 50;
            pool.push_back(std::make_unique<CSegment_type>(x, y, z, x + len(rng), y + len(rng), z));
            if (action % 2)
                t.AddTail(pool.back().get());
            else
                t.AddHead(pool.back().get());
        } else if (action < 9) {
            // Remove at a random position, from either end or the middle.
            int k = static_cast<int>(rng() % static_cast<unsigned>(t.GetCount()));
            if (action == 6)
                t.RemoveHead();
            else if (action == 7)
                t.RemoveTail();
            else
                t.RemoveAt(t.FindIndex(k));
        } else {
            // Move an element and re-index it.
            CGraphicElem* e = t.GetAt(t.FindIndex(static_cast<int>(rng() % static_cast<unsigned>(t.GetCount()))));
            // The cast holds because the pool creates nothing but CSegment_type.
            static_cast<CSegment_type*>(e)->Translate(len(rng), len(rng), 0);
            ASSERT_TRUE(t.ReindexElem(e));
        }
        // Runs at steps 599, 1199 and so on up to 5999, ten times in all, as the scan over the
        // whole list is slow.
        if (step % 600 == 599) {
            ASSERT_TRUE(t.IsValid());
            ASSERT_EQ(t.CountEntries(), t.GetCount());
            for (int q = 0; q < 30; ++q) {
                // Element Z lies within -20..20, so the query's -30..30 always covers it and only
                // X and Y select.
                CVector mn(pos(rng), pos(rng), -30), mx = mn + CVector(150, 150, 60);
                std::set<CGraphicElem*> expect;
                for (POSITION p = t.GetHeadPosition(); p;) {
                    CGraphicElem* e = t.GetNext(p);
                    CVector a, b;
                    e->GetBoundingBox(&a, &b);
                    // The comparisons include equality, so boxes that merely touch count as
                    // overlapping.
                    if (a.x <= mx.x && b.x >= mn.x && a.y <= mx.y && b.y >= mn.y && a.z <= mx.z && b.z >= mn.z)
                        expect.insert(e);
                }
                ASSERT_EQ(Find(t, mn, mx), expect) << "step " << step;
            }
        }
    }
    t.RemoveAll();
}

namespace {

// The pick query's answer by brute force: every element whose box, widened by 5e-7 in X and Y,
// overlaps the query box (touching counts).
std::set<CGraphicElem*> BruteNear(const std::vector<CGraphicElem*>& all, const CVector& lo, const CVector& hi)
{
    std::set<CGraphicElem*> out;
    for (CGraphicElem* e : all) {
        CVector a, b;
        e->GetBoundingBox(&a, &b);
        const double w = 5e-7;
        // Z is compared without widening. For a box ending at X 10, a query starting at 10.0000004
        // still hits, while one starting at 10.000001 misses; in Z both would miss.
        if (a.x - w > hi.x || lo.x > b.x + w || a.y - w > hi.y || lo.y > b.y + w || a.z > hi.z || lo.z > b.z)
            continue;
        out.insert(e);
    }
    return out;
}

std::set<CGraphicElem*> Near(const CGrElemTree& t, const CVector& lo, const CVector& hi, int* count = nullptr)
{
    std::vector<CGraphicElem*> v;
    const int n = t.SearchNear(&v, nullptr, lo, hi);
    if (count)
        *count = n;
    return std::set<CGraphicElem*>(v.begin(), v.end());
}

} // namespace

TEST(GrElemTree, PickQueryMatchesBruteForce)
{
    std::mt19937_64 g(20261217);
    auto u = [&g](double a, double b) { return std::uniform_real_distribution<double>(a, b)(g); };
    // Far from the origin, where the widening is close to the coordinates' own resolution.
    const CVector base(u(-1e5, 1e5), u(-1e5, 1e5), u(-100, 100));
    CGrElemTree tree;
    std::vector<CGraphicElem*> all;
    for (int i = 0; i < 3000; ++i) {
        const CVector p = base + CVector(u(0, 1000), u(0, 1000), u(-50, 50));
        CGraphicElem* e = nullptr;
        switch (i % 3) {
        case 0: e = new CSegment_type(p, p + CVector(u(-20, 20), u(-20, 20), u(-5, 5))); break;
        case 1: {
            auto* arc = new CArc_type;
            const double r = u(0.001, 30);
            arc->SetCircle(p + CVector(r, 0, 0), p, CVector(0, 0, 1));
            e = arc;
            break;
        }
        default: e = new CPoint_type(p.x, p.y, p.z); break;
        }
        // The list takes over the heap elements; all keeps plain pointers to them for the scan.
        tree.AddTail(e);
        all.push_back(e);
    }
    auto check = [&](const char* phase) {
        int touching = 0, inside = 0, outside = 0;
        for (int q = 0; q < 1000; ++q) {
            CVector lo, hi;
            CGraphicElem* ref = all[static_cast<size_t>(g() % all.size())];
            CVector a, b;
            ref->GetBoundingBox(&a, &b);
            const int kind = q % 5;
            if (kind == 0) {  // random box, sometimes of zero size
                lo = base + CVector(u(0, 1000), u(0, 1000), u(-50, 50));
                // Every second random box has zero size, so the query is a single point.
                hi = q % 10 == 0 ? lo : lo + CVector(u(0, 40), u(0, 40), u(0, 10));
            } else {
                // A box beside the element's box in X or Y (or Z), at a gap.
                const double gap = kind == 1 ? 0.0 : kind == 2 ? 4e-7 : kind == 3 ? 1e-6 : -1e-3;
                const int axis = static_cast<int>(g() % 3);
                // Starting from the element's own box gives full overlap on the other two axes, so
                // the chosen axis alone decides.
                lo = a;
                hi = b;
                double* l = axis == 0 ? &lo.x : axis == 1 ? &lo.y : &lo.z;
                double* h = axis == 0 ? &hi.x : axis == 1 ? &hi.y : &hi.z;
                const double edge = axis == 0 ? b.x : axis == 1 ? b.y : b.z;
                *l = edge + gap;
                *h = *l + u(0, 5);
                const bool found = Near(tree, lo, hi).count(ref) != 0;
                // A gap of 0 or less hits on any axis, 4e-7 hits in X and Y but not in Z, and 1e-6
                // misses everywhere.
                const bool expected = gap <= 0 || (gap < 5e-7 && axis != 2);
                EXPECT_EQ(found, expected) << phase << " gap " << gap << " axis " << axis;
                (expected ? (gap == 0 ? touching : inside) : outside) += 1;
            }
            int count = 0;
            const auto got = Near(tree, lo, hi, &count);
            EXPECT_EQ(got, BruteNear(all, lo, hi)) << phase << " query " << q;
            // The set hides repeats, so an element reported twice would show up here as a count
            // larger than the set.
            EXPECT_EQ(count, static_cast<int>(got.size()));
        }
        // Guards against a run in which the random choices never produced a touching or a missed
        // case.
        EXPECT_GT(touching, 0);
        EXPECT_GT(outside, 0);
    };
    check("built");

    // A third removed, others moved and re-indexed.
    for (size_t i = 0; i < all.size();) {
        if (i % 3 == 1) {
            POSITION pos = tree.Find(all[i]);
            tree.RemoveAt(pos);
            delete all[i];
            all.erase(all.begin() + static_cast<long>(i));
            continue;
        }
        if (i % 5 == 0) {
            CMatrix44 m;
            m.SetTranslation(u(-100, 100), u(-100, 100), u(-5, 5));
            all[i]->Transform(m);
            // Transform changes only the element, so its entry must be refreshed before the next
            // check compares the index with current boxes.
            tree.ReindexElem(all[i]);
        }
        ++i;
    }
    check("changed");
    tree.DeleteAll();

    // An empty list: 0 and an empty array.
    CGrElemTree empty;
    // Starts with one null entry to show that SearchNear empties the array even when it finds
    // nothing.
    std::vector<CGraphicElem*> v{nullptr};
    EXPECT_EQ(empty.SearchNear(&v, nullptr, CVector(-1, -1, -1), CVector(1, 1, 1)), 0);
    EXPECT_TRUE(v.empty());
}
