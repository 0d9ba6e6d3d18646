#include "geometry/RTree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>

namespace {

struct Item {
    double min[3];
    double max[3];
};

using TreeRTree = RTree<Item*, double, 3, double, 8, 4>;

void CollectLeafCounts(const TreeRTree::Node* n, std::vector<int>& out)
{
    if (n->IsInternal()) {
        for (int i = 0; i < n->count; ++i)
            CollectLeafCounts(n->branch[i].child, out);
    } else {
        out.push_back(n->count);
    }
}

std::vector<int> LeafCounts(const TreeRTree& t)
{
    std::vector<int> v;
    CollectLeafCounts(t.GetRoot(), v);
    return v;
}

Item MakeBox(double x, double y, double z, double dx = 1, double dy = 1, double dz = 1)
{
    return Item{{x, y, z}, {x + dx, y + dy, z + dz}};
}

std::set<Item*> FoundRTree(const TreeRTree& t, const double min[3], const double max[3])
{
    std::vector<Item*> v;
    int n = t.Search(min, max, &v);
    EXPECT_EQ(n, static_cast<int>(v.size()));
    return std::set<Item*>(v.begin(), v.end());
}

}  // namespace

TEST(RTree, SphereVolumeFactorIsTheSinglePrecisionTableValue)
{
    EXPECT_EQ(TreeRTree::UnitSphereVolume(), 4.1887898445129395);
    TreeRTree t;
    TreeRTree::Rect r{{0, 0, 0}, {2, 0, 0}};  // bounding sphere of radius 1
    EXPECT_DOUBLE_EQ(t.RectVolume(r), 4.1887898445129395);
}

TEST(RTree, NineDisjointBoxesSplitTheRootIntoTwoLeavesOfAtLeastFour)
{
    std::vector<Item> items;
    for (int i = 0; i < 9; ++i)
        items.push_back(MakeBox(i * 10.0, 0, 0));
    TreeRTree t;
    for (int i = 0; i < 8; ++i)
        t.Insert(items[i].min, items[i].max, &items[i]);
    EXPECT_EQ(t.GetRoot()->level, 0);
    EXPECT_EQ(t.GetRoot()->count, 8);
    t.Insert(items[8].min, items[8].max, &items[8]);

    EXPECT_EQ(t.GetRoot()->level, 1);
    EXPECT_EQ(t.GetRoot()->count, 2);
    std::vector<int> leaves = LeafCounts(t);
    ASSERT_EQ(leaves.size(), 2u);
    EXPECT_EQ(leaves[0] + leaves[1], 9);
    EXPECT_GE(leaves[0], 4);
    EXPECT_GE(leaves[1], 4);
    EXPECT_TRUE(t.IsValid());
    // A row of boxes splits into its two ends: the two leaf covers do not overlap.
    EXPECT_FALSE(TreeRTree::Overlap(t.GetRoot()->branch[0].rect, t.GetRoot()->branch[1].rect));
}

TEST(RTree, UnderFullLeafIsReinsertedAndOneBranchRootCollapses)
{
    std::vector<Item> items;
    for (int i = 0; i < 9; ++i)
        items.push_back(MakeBox(i * 10.0, 0, 0));
    TreeRTree t;
    for (auto& it : items)
        t.Insert(it.min, it.max, &it);
    std::vector<int> leaves = LeafCounts(t);
    ASSERT_EQ(leaves.size(), 2u);
    // Remove from the smaller leaf (4 entries) until it is under-full.
    const TreeRTree::Node* root = t.GetRoot();
    int small = root->branch[0].child->count <= root->branch[1].child->count ? 0 : 1;
    Item* victim = root->branch[small].child->branch[0].data;
    EXPECT_FALSE(t.Remove(victim->min, victim->max, victim));

    // 4 + 5 - 1: the three left-overs moved into the other leaf and the root collapsed.
    EXPECT_EQ(t.GetRoot()->level, 0);
    EXPECT_EQ(t.GetRoot()->count, 8);
    EXPECT_EQ(t.CountEntries(), 8);
    for (auto& it : items) {
        std::set<Item*> f = FoundRTree(t, it.min, it.max);
        EXPECT_EQ(f.count(&it), &it == victim ? 0u : 1u);
    }
}

TEST(RTree, ReinsertionKeepsEveryEntryWhenTheRootStaysInternal)
{
    // Three clusters of boxes give a root with three or more leaves.
    std::vector<Item> items;
    for (int c = 0; c < 3; ++c)
        for (int i = 0; i < 6; ++i)
            items.push_back(MakeBox(c * 1000.0 + i, 0, 0, 0.5, 0.5, 0.5));
    TreeRTree t;
    for (auto& it : items)
        t.Insert(it.min, it.max, &it);
    ASSERT_GE(t.GetRoot()->count, 3);
    // Find a leaf with exactly four entries, or empty one down to three.
    const TreeRTree::Node* root = t.GetRoot();
    const TreeRTree::Node* leaf = root->branch[0].child;
    std::vector<Item*> inLeaf;
    for (int i = 0; i < leaf->count; ++i)
        inLeaf.push_back(leaf->branch[i].data);
    std::set<Item*> removed;
    size_t toRemove = inLeaf.size() - 3;
    for (size_t k = 0; k < toRemove; ++k) {
        EXPECT_FALSE(t.Remove(inLeaf[k]->min, inLeaf[k]->max, inLeaf[k]));
        removed.insert(inLeaf[k]);
        EXPECT_TRUE(t.IsValid());
    }
    EXPECT_GT(t.GetRoot()->level, 0);
    for (int n : LeafCounts(t))
        EXPECT_GE(n, 4);
    EXPECT_EQ(t.CountEntries(), static_cast<int>(items.size() - removed.size()));
    for (auto& it : items)
        EXPECT_EQ(FoundRTree(t, it.min, it.max).count(&it), removed.count(&it) ? 0u : 1u);
}

TEST(RTree, RemoveAnswersTrueWhenNotFoundAndChangesNothing)
{
    Item a = MakeBox(0, 0, 0), b = MakeBox(5, 5, 5), stranger = MakeBox(0, 0, 0);
    TreeRTree t;
    t.Insert(a.min, a.max, &a);
    t.Insert(b.min, b.max, &b);
    EXPECT_TRUE(t.Remove(stranger.min, stranger.max, &stranger));
    EXPECT_EQ(t.CountEntries(), 2);
    EXPECT_FALSE(t.RemoveElem(&stranger));
    TreeRTree empty;
    EXPECT_FALSE(empty.RemoveElem(&a));
    EXPECT_EQ(empty.CountEntries(), 0);
}

TEST(RTree, RemoveElemUsesTheIndexedBoxNotTheCurrentOne)
{
    Item a = MakeBox(0, 0, 0);
    TreeRTree t;
    t.Insert(a.min, a.max, &a);
    a = MakeBox(500, 500, 500);  // geometry moved after indexing
    EXPECT_TRUE(t.RemoveElem(&a));
    EXPECT_EQ(t.CountEntries(), 0);
}

TEST(RTree, SearchCountsTouchingBoxesAndSearchNearWidensXYOnly)
{
    Item a = MakeBox(0, 0, 0);  // (0,0,0)-(1,1,1)
    TreeRTree t;
    t.Insert(a.min, a.max, &a);

    struct Case {
        double min[3], max[3];
        int plain, widened;
    } cases[] = {
        {{1, 0, 0}, {2, 1, 1}, 1, 1},                   // touches at the face x = 1
        {{1 + 4e-7, 0, 0}, {2, 1, 1}, 0, 1},            // 4e-7 away in X
        {{0, 1 + 4e-7, 0}, {1, 2, 1}, 0, 1},            // 4e-7 away in Y
        {{0, 0, 1 + 4e-7}, {1, 1, 2}, 0, 0},            // Z is not widened
        {{1 + 6e-7, 0, 0}, {2, 1, 1}, 0, 0},            // beyond the widening
    };
    for (const Case& c : cases) {
        std::vector<Item*> out{&a, &a, &a};  // emptied first
        EXPECT_EQ(t.Search(c.min, c.max, &out), c.plain);
        EXPECT_EQ(static_cast<int>(out.size()), c.plain);
        EXPECT_EQ(t.SearchNear(&out, nullptr, c.min, c.max), c.widened);
        EXPECT_EQ(static_cast<int>(out.size()), c.widened);
        EXPECT_EQ(t.Search(c.min, c.max, nullptr), c.plain);
    }
}

TEST(RTree, EqualGrowthGoesToTheSmallerBranch)
{
    // Two leaves: a big one and a small one; a new box lies inside both covers' reach
    // equally (zero growth for both, as it sits inside both), and must land in the small one.
    std::vector<Item> items;
    // Small cluster around the origin, big cluster whose cover contains the origin cluster.
    for (int i = 0; i < 4; ++i)
        items.push_back(MakeBox(i * 0.1, 0, 0, 0.05, 0.05, 0.05));
    for (int i = 0; i < 5; ++i)
        items.push_back(MakeBox(-100 + i * 50.0, -100, -100, 1, 200, 200));
    TreeRTree t;
    for (auto& it : items)
        t.Insert(it.min, it.max, &it);
    ASSERT_EQ(t.GetRoot()->level, 1);
    ASSERT_EQ(t.GetRoot()->count, 2);
    const TreeRTree::Node* root = t.GetRoot();
    TreeRTree::Rect c0 = root->branch[0].rect, c1 = root->branch[1].rect;
    int smaller = t.RectVolume(c0) < t.RectVolume(c1) ? 0 : 1;
    const TreeRTree::Node* smallLeaf = root->branch[smaller].child;
    int before = smallLeaf->count;
    Item inside = MakeBox(0.1, 0.01, 0.01, 0.01, 0.01, 0.01);
    // Zero growth in both branches.
    TreeRTree::Rect r{{0.1, 0.01, 0.01}, {0.11, 0.02, 0.02}};
    ASSERT_EQ(t.RectVolume(TreeRTree::CombineRect(r, c0)), t.RectVolume(c0));
    ASSERT_EQ(t.RectVolume(TreeRTree::CombineRect(r, c1)), t.RectVolume(c1));
    t.Insert(inside.min, inside.max, &inside);
    EXPECT_EQ(smallLeaf->count, before + 1);
}

TEST(RTree, IteratorWalksEveryEntryOnce)
{
    std::vector<Item> items;
    for (int i = 0; i < 300; ++i)
        items.push_back(MakeBox((i * 37) % 101, (i * 53) % 97, i % 7));
    TreeRTree t;
    TreeRTree::Iterator it;
    EXPECT_FALSE(t.IterFirst(it));
    for (auto& item : items)
        t.Insert(item.min, item.max, &item);
    ASSERT_GE(t.GetRoot()->level, 2);
    std::multiset<Item*> seen;
    for (bool ok = t.IterFirst(it); ok; ok = t.IterNext(it)) {
        double mn[3], mx[3];
        it.GetBounds(mn, mx);
        Item* d = it.GetData();
        EXPECT_EQ(mn[0], d->min[0]);
        EXPECT_EQ(mx[2], d->max[2]);
        seen.insert(d);
    }
    EXPECT_EQ(seen.size(), items.size());
    for (auto& item : items)
        EXPECT_EQ(seen.count(&item), 1u);
}

TEST(RTree, RandomisedAgainstBruteForce)
{
    std::mt19937 rng(12345);
    std::uniform_real_distribution<double> pos(-500, 500), size(0, 30);
    std::uniform_int_distribution<int> op(0, 9);
    const int N = 3000;
    std::vector<Item> pool(N);
    std::vector<bool> in(N, false);
    TreeRTree t;
    int live = 0;
    for (int step = 0; step < 12000; ++step) {
        int i = static_cast<int>(rng() % N);
        int o = op(rng);
        if (!in[i] && o < 7) {
            double x = pos(rng), y = pos(rng), z = pos(rng) / 10;
            pool[i] = MakeBox(x, y, z, size(rng), size(rng), size(rng) / 3);
            t.Insert(pool[i].min, pool[i].max, &pool[i]);
            in[i] = true;
            ++live;
        } else if (in[i]) {
            bool notFound = (o % 2) ? t.Remove(pool[i].min, pool[i].max, &pool[i])
                                    : !t.RemoveElem(&pool[i]);
            ASSERT_FALSE(notFound);
            in[i] = false;
            --live;
        }
        if (step % 500 == 0) {
            ASSERT_TRUE(t.IsValid()) << "step " << step;
            ASSERT_EQ(t.CountEntries(), live);
            for (int q = 0; q < 40; ++q) {
                double x = pos(rng), y = pos(rng), z = pos(rng) / 10;
                double mn[3] = {x, y, z}, mx[3] = {x + size(rng) * 3, y + size(rng) * 3, z + size(rng)};
                std::set<Item*> expect;
                for (int k = 0; k < N; ++k) {
                    if (!in[k])
                        continue;
                    bool hit = true;
                    for (int d = 0; d < 3; ++d)
                        if (pool[k].min[d] > mx[d] || mn[d] > pool[k].max[d])
                            hit = false;
                    if (hit)
                        expect.insert(&pool[k]);
                }
                ASSERT_EQ(FoundRTree(t, mn, mx), expect) << "step " << step;
            }
        }
    }
    t.RemoveAllEntries();
    EXPECT_EQ(t.CountEntries(), 0);
    EXPECT_EQ(t.GetRoot()->level, 0);
}

// Removals by data on a large tree (where the tree starts keeping each entry's box) leave the
// same tree as the walk: compared with a second tree that only ever removes small prefixes.
TEST(RTree, RemoveElemOnALargeTreeMatchesTheWalk)
{
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> u(0, 100);
    std::vector<Item> items(600);
    for (Item& it : items)
        it = MakeBox(u(rng), u(rng), u(rng), 1 + u(rng) / 20, 1 + u(rng) / 20, 1);
    TreeRTree fast, walk;
    for (Item& it : items) {
        fast.Insert(it.min, it.max, &it);
        walk.Insert(it.min, it.max, &it);
    }
    std::vector<Item*> order;
    for (Item& it : items)
        order.push_back(&it);
    std::shuffle(order.begin(), order.end(), rng);
    auto entries = [](const TreeRTree& t) {
        std::vector<Item*> v;
        TreeRTree::Iterator it;
        for (bool ok = t.IterFirst(it); ok; ok = t.IterNext(it))
            v.push_back(it.GetData());
        return v;
    };
    for (size_t k = 0; k < order.size(); ++k) {
        EXPECT_TRUE(fast.RemoveElem(order[k]));
        EXPECT_FALSE(fast.RemoveElem(order[k]));  // gone
        // The walk's removal of the same entry: under the box it is indexed with.
        EXPECT_FALSE(walk.Remove(order[k]->min, order[k]->max, order[k]));
        ASSERT_EQ(entries(fast), entries(walk)) << k;
        if (k % 50 == 0) {
            ASSERT_TRUE(fast.IsValid());
            // Re-entered and removed again: the kept boxes follow insertions.
            fast.Insert(order[k]->min, order[k]->max, order[k]);
            walk.Insert(order[k]->min, order[k]->max, order[k]);
            EXPECT_TRUE(fast.RemoveElem(order[k]));
            EXPECT_FALSE(walk.Remove(order[k]->min, order[k]->max, order[k]));
        }
    }
    EXPECT_EQ(fast.CountEntries(), 0);
    // A data entered twice: each removal still takes one entry.
    TreeRTree twice;
    for (Item& it : items)
        twice.Insert(it.min, it.max, &it);
    twice.Insert(items[0].min, items[0].max, &items[599]);
    EXPECT_TRUE(twice.RemoveElem(&items[300]));  // long walk
    EXPECT_TRUE(twice.RemoveElem(&items[599]));
    EXPECT_TRUE(twice.RemoveElem(&items[599]));
    EXPECT_FALSE(twice.RemoveElem(&items[599]));
    EXPECT_EQ(twice.CountEntries(), 598);
    EXPECT_TRUE(twice.IsValid());
}

// A packed tree (Load into an empty tree) keeps the fill limits at every size and finds what
// brute force finds; it takes removals and insertions afterwards like any other. A tree that
// is not empty takes the entries one by one.
TEST(RTree, LoadPacksAValidTreeThatSearchesLikeBruteForce)
{
    std::mt19937 rng(34);
    std::uniform_real_distribution<double> pos(-200, 200), size(0, 10);
    for (int n : {1, 8, 9, 16, 17, 63, 64, 65, 500, 4097}) {
        std::vector<Item> pool(static_cast<size_t>(n));
        std::vector<TreeRTree::Entry> entries;
        for (Item& it : pool) {
            it = MakeBox(pos(rng), pos(rng), pos(rng) / 20, size(rng), size(rng), size(rng) / 5);
            TreeRTree::Entry e;
            std::copy(it.min, it.min + 3, e.rect.min);
            std::copy(it.max, it.max + 3, e.rect.max);
            e.data = &it;
            entries.push_back(e);
        }
        TreeRTree t;
        t.Load(entries);
        ASSERT_TRUE(t.IsValid()) << n;
        ASSERT_EQ(t.CountEntries(), n);
        std::vector<bool> in(pool.size(), true);
        auto check = [&](const char* when) {
            for (int q = 0; q < 30; ++q) {
                const double x = pos(rng), y = pos(rng);
                const double mn[3] = {x, y, -20}, mx[3] = {x + size(rng) * 4, y + size(rng) * 4, 20};
                std::set<Item*> expect;
                for (size_t k = 0; k < pool.size(); ++k) {
                    bool hit = in[k];
                    for (int d = 0; d < 3 && hit; ++d)
                        hit = !(pool[k].min[d] > mx[d] || mn[d] > pool[k].max[d]);
                    if (hit)
                        expect.insert(&pool[k]);
                }
                ASSERT_EQ(FoundRTree(t, mn, mx), expect) << n << " " << when;
            }
        };
        check("packed");
        for (size_t k = 0; k < pool.size(); k += 3) {
            ASSERT_TRUE(t.RemoveElem(&pool[k]));
            in[k] = false;
        }
        ASSERT_TRUE(t.IsValid()) << n;
        check("after removals");
        // Into a tree that holds entries: inserted one by one.
        std::vector<TreeRTree::Entry> again;
        for (size_t k = 0; k < pool.size(); k += 3) {
            TreeRTree::Entry e;
            std::copy(pool[k].min, pool[k].min + 3, e.rect.min);
            std::copy(pool[k].max, pool[k].max + 3, e.rect.max);
            e.data = &pool[k];
            again.push_back(e);
            in[k] = true;
        }
        t.Load(again);
        ASSERT_TRUE(t.IsValid()) << n;
        ASSERT_EQ(t.CountEntries(), n);
        check("after reloading");
    }
}

// ForEachNode reaches every node once, children before their parent; a walk whose accept
// takes a third argument gets each inner branch's child (none for a leaf entry) and visits
// the same entries in the same order as the two-argument walk.
TEST(RTree, NodesChildrenFirstAndTheWalkTellsInnerBranches)
{
    std::vector<Item> items;
    for (int i = 0; i < 300; ++i)
        items.push_back(MakeBox((i * 37) % 101, (i * 53) % 97, i % 7));
    TreeRTree t;
    for (auto& item : items)
        t.Insert(item.min, item.max, &item);
    ASSERT_GE(t.GetRoot()->level, 2);
    int tags = 0;
    t.ForEachNode([&](TreeRTree::Node& n) {
        if (n.IsInternal())
            for (int i = 0; i < n.count; ++i)
                EXPECT_GE(n.branch[i].child->tag, 0);  // tagged already
        n.tag = tags++;
    });
    EXPECT_EQ(t.GetRoot()->tag, tags - 1);
    std::vector<Item*> plain, withChild;
    std::set<int> seenTags;
    int leafEntries = 0;
    auto accept2 = [](const double*, const double* hi) { return hi[2] >= 3.0; };
    auto accept3 = [&](const double* lo, const double* hi, const TreeRTree::Node* child) {
        if (child)
            EXPECT_TRUE(seenTags.insert(child->tag).second);
        else
            ++leafEntries;
        return accept2(lo, hi);
    };
    auto visit2 = [&](Item* d) { plain.push_back(d); };
    auto visit3 = [&](Item* d) { withChild.push_back(d); };
    t.Walk(accept2, visit2);
    t.Walk(accept3, visit3);
    EXPECT_EQ(plain, withChild);
    EXPECT_FALSE(plain.empty());
    EXPECT_GT(leafEntries, 0);
}
