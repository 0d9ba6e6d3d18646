// Generic R-tree over axis-aligned boxes: nodes of at most TMAXNODES branches, at least
// TMINNODES in every node but the root, quadratic split measuring boxes by the volume of
// their bounding sphere. Entries are (box, data) pairs; removal finds an entry by its data.
#pragma once

#include <algorithm>
#include <cmath>
#include <memory>
#include <unordered_map>
#include <type_traits>
#include <vector>

template <class DATATYPE, class ELEMTYPE, int NUMDIMS, class ELEMTYPEREAL = ELEMTYPE,
          int TMAXNODES = 8, int TMINNODES = TMAXNODES / 2>
class RTree {
    static_assert(NUMDIMS > 0, "at least one dimension");
    static_assert(TMAXNODES > 1 && TMINNODES > 0 && TMINNODES <= TMAXNODES / 2,
                  "node fill limits");

public:
    enum { MAXNODES = TMAXNODES, MINNODES = TMINNODES, ITER_STACK = 32 };

    struct Rect {
        ELEMTYPE min[NUMDIMS];
        ELEMTYPE max[NUMDIMS];
    };

    struct Node;

    struct Branch {
        Rect rect;
        Node* child = nullptr;  // internal nodes
        DATATYPE data{};        // leaves
    };

    struct Node {
        int count = 0;
        int level = 0;  // 0 leaf, >0 height above the leaves, -1 just emptied
        int tag = -1;   // free for a caller that keeps data per node (ForEachNode)
        Branch branch[MAXNODES];
        bool IsLeaf() const { return level == 0; }
        bool IsInternal() const { return level > 0; }
    };

    // Leaf walk: a stack of (node, branch index).
    struct Iterator {
        struct Entry {
            Node* node;
            int index;
        };
        Entry stack[ITER_STACK];
        int tos = 0;

        bool IsNull() const { return tos <= 0; }
        DATATYPE GetData() const { return stack[tos - 1].node->branch[stack[tos - 1].index].data; }
        void GetBounds(ELEMTYPE min[NUMDIMS], ELEMTYPE max[NUMDIMS]) const
        {
            const Rect& r = stack[tos - 1].node->branch[stack[tos - 1].index].rect;
            for (int i = 0; i < NUMDIMS; ++i) {
                min[i] = r.min[i];
                max[i] = r.max[i];
            }
        }
    };

    RTree() : m_root(NewNode()) { m_root->level = 0; }
    RTree(const RTree&) = delete;
    RTree& operator=(const RTree&) = delete;
    virtual ~RTree() { FreeNodes(m_root); }

    // Adds a data entry at leaf level; answers whether the root was split (a new root one
    // level higher then holds the old root and its new sibling, in that order).
    bool Insert(const ELEMTYPE min[NUMDIMS], const ELEMTYPE max[NUMDIMS], const DATATYPE& data)
    {
        Rect r;
        for (int i = 0; i < NUMDIMS; ++i) {
            r.min[i] = min[i];
            r.max[i] = max[i];
        }
        Branch b;
        b.rect = r;
        b.data = data;
        if (m_boxOf && !m_boxOf->emplace(data, r).second)
            DropBoxes(true);
        return InsertBranch(b, 0);
    }

    // An entry for Load.
    struct Entry {
        Rect rect;
        DATATYPE data;
    };

    // Adds many entries at once. Into an empty tree they are packed level by level
    // (sort-tile-recursive: sorted by the centres' first axis into slices, each slice by the
    // second axis, then cut into nodes as full as the fill limits allow), which costs a sort
    // instead of a descent and a possible split per entry; otherwise they are inserted one by
    // one.
    void Load(const std::vector<Entry>& entries)
    {
        if (m_root->count > 0 || m_root->IsInternal() || entries.size() <= MAXNODES
            || NUMDIMS < 2) {
            for (const Entry& e : entries)
                Insert(e.rect.min, e.rect.max, e.data);
            return;
        }
        if (m_boxOf)
            for (const Entry& e : entries)
                if (!m_boxOf->emplace(e.data, e.rect).second) {
                    DropBoxes(true);
                    break;
                }
        std::vector<Branch> level(entries.size());
        for (size_t i = 0; i < entries.size(); ++i) {
            level[i].rect = entries[i].rect;
            level[i].data = entries[i].data;
        }
        int height = 0;
        while (level.size() > MAXNODES) {
            std::vector<Branch> up;
            Pack(level, height, up);
            level.swap(up);
            ++height;
        }
        m_root->level = height;
        for (const Branch& b : level)
            m_root->branch[m_root->count++] = b;
    }

    // Removes the entry holding data among the leaves whose boxes overlap the box.
    // Answers false when removed, true when not found (nothing changes then).
    bool Remove(const ELEMTYPE min[NUMDIMS], const ELEMTYPE max[NUMDIMS], const DATATYPE& data)
    {
        Rect r;
        for (int i = 0; i < NUMDIMS; ++i) {
            r.min[i] = min[i];
            r.max[i] = max[i];
        }
        const bool notFound = RemoveRect(r, data);
        if (!notFound && m_boxOf)
            m_boxOf->erase(data);
        return notFound;
    }

    // Finds the entry of data by walking every leaf entry and removes it under the box found.
    // Answers true when an entry was removed. A walk that had to pass more than
    // BOX_MAP_WALK entries makes the tree keep the box of each data entry from then on, so
    // that later removals go straight to the entry's box (the same entry is removed in the
    // same way; a data entered twice gives the map up).
    bool RemoveElem(const DATATYPE& data)
    {
        if (m_boxOf) {
            const auto found = m_boxOf->find(data);
            if (found == m_boxOf->end())
                return false;
            const Rect r = found->second;
            m_boxOf->erase(found);
            return !RemoveRect(r, data);
        }
        Iterator it;
        int walked = 0;
        for (bool ok = IterFirst(it); ok; ok = IterNext(it)) {
            ++walked;
            if (it.GetData() == data) {
                Rect r = it.stack[it.tos - 1].node->branch[it.stack[it.tos - 1].index].rect;
                const bool removed = !RemoveRect(r, data);
                if (walked > BOX_MAP_WALK && !m_boxOfOff)
                    BuildBoxes();
                return removed;
            }
        }
        return false;
    }

    // Empties the array (when given) and appends every entry whose box overlaps the query box
    // (touching boxes overlap). Returns the number of entries found, also without an array.
    // The context value is handed down the search and not read.
    int Search(const ELEMTYPE min[NUMDIMS], const ELEMTYPE max[NUMDIMS],
               std::vector<DATATYPE>* array, void* context = nullptr) const
    {
        Rect r;
        for (int i = 0; i < NUMDIMS; ++i) {
            r.min[i] = min[i];
            r.max[i] = max[i];
        }
        if (array)
            array->clear();
        int count = 0;
        SearchNode(m_root, r, count, array, context);
        return count;
    }

    // Depth-first walk in branch order under the boxes that accept(rect) takes, inner and leaf
    // alike, calling visit(data) for each leaf entry taken (a search whose bounds change on
    // the way).
    // An accept that takes a third argument gets the branch's child node as well (none for
    // a leaf entry).
    template <class Accept, class Visit>
    void Walk(Accept& accept, Visit& visit) const
    {
        WalkNode(m_root, accept, visit);
    }

    // Every node, children before their parent.
    template <class F>
    void ForEachNode(F&& f)
    {
        ForEachNodeRec(m_root, f);
    }

    // The search of the pick query: the box widened by 5e-7 on both sides in the first two
    // axes (X and Y), the others as given.
    int SearchNear(std::vector<DATATYPE>* array, void* context, const ELEMTYPE min[NUMDIMS],
                   const ELEMTYPE max[NUMDIMS]) const
    {
        ELEMTYPE lo[NUMDIMS], hi[NUMDIMS];
        for (int i = 0; i < NUMDIMS; ++i) {
            lo[i] = min[i];
            hi[i] = max[i];
        }
        for (int i = 0; i < NUMDIMS && i < 2; ++i) {
            lo[i] -= static_cast<ELEMTYPE>(5e-7);
            hi[i] += static_cast<ELEMTYPE>(5e-7);
        }
        return Search(lo, hi, array, context);
    }
    int SearchNear(std::vector<DATATYPE>* array, void* context, ELEMTYPE minX, ELEMTYPE minY, ELEMTYPE minZ,
                   ELEMTYPE maxX, ELEMTYPE maxY, ELEMTYPE maxZ) const
    {
        static_assert(NUMDIMS == 3, "a box of three axes");
        const ELEMTYPE lo[3] = {minX, minY, minZ}, hi[3] = {maxX, maxY, maxZ};
        return SearchNear(array, context, lo, hi);
    }

    // Boxes overlap unless one lies beyond the other on some axis (touching boxes overlap).
    static bool Overlap(const Rect& a, const Rect& b)
    {
        for (int i = 0; i < NUMDIMS; ++i)
            if (a.min[i] > b.max[i] || b.min[i] > a.max[i])
                return false;
        return true;
    }

    // Depth-first walk over every leaf entry, in branch order.
    bool IterFirst(Iterator& it) const
    {
        it.tos = 0;
        Node* n = m_root;
        for (;;) {
            if (n->IsInternal()) {
                if (n->count > 1)
                    Push(it, n, 1);
                if (n->count < 1)
                    return false;
                n = n->branch[0].child;
            } else {
                if (n->count > 0)
                    Push(it, n, 0);
                break;
            }
        }
        return !it.IsNull();
    }

    bool IterNext(Iterator& it) const
    {
        while (it.tos > 0) {
            typename Iterator::Entry e = it.stack[--it.tos];
            if (e.node->IsLeaf()) {
                if (e.index + 1 < e.node->count) {
                    Push(it, e.node, e.index + 1);
                    return true;
                }
                continue;
            }
            // Internal: remember the next sibling, then descend into branch e.index.
            for (;;) {
                if (e.index + 1 < e.node->count)
                    Push(it, e.node, e.index + 1);
                Node* child = e.node->branch[e.index].child;
                if (child->IsLeaf()) {
                    if (child->count > 0) {
                        Push(it, child, 0);
                        return true;
                    }
                    break;
                }
                e.node = child;
                e.index = 0;
                if (child->count < 1)
                    break;
            }
        }
        return false;
    }

    // Frees every node and starts again with an empty leaf root.
    void RemoveAllEntries()
    {
        FreeNodes(m_root);
        m_root = NewNode();
        m_root->level = 0;
        DropBoxes(false);
    }

    // Inspection (tests, valid-state checks).
    const Node* GetRoot() const { return m_root; }
    int CountEntries() const
    {
        int n = 0;
        CountRec(m_root, n);
        return n;
    }
    // Checks fill limits, levels and that every branch box covers its child's entries.
    bool IsValid() const { return ValidRec(m_root, m_root->level, true); }

    // Volume of the bounding sphere of a box.
    ELEMTYPEREAL RectVolume(const Rect& r) const
    {
        ELEMTYPEREAL sum = 0;
        for (int i = 0; i < NUMDIMS; ++i) {
            ELEMTYPEREAL half = (static_cast<ELEMTYPEREAL>(r.max[i]) - static_cast<ELEMTYPEREAL>(r.min[i])) / 2;
            sum += half * half;
        }
        ELEMTYPEREAL radius = static_cast<ELEMTYPEREAL>(std::sqrt(sum));
        ELEMTYPEREAL power = 1;
        for (int i = 0; i < NUMDIMS; ++i)
            power *= radius;
        return power * m_sphereVolumeFactor;
    }

    static Rect CombineRect(const Rect& a, const Rect& b)
    {
        Rect r;
        for (int i = 0; i < NUMDIMS; ++i) {
            r.min[i] = a.min[i] < b.min[i] ? a.min[i] : b.min[i];
            r.max[i] = a.max[i] > b.max[i] ? a.max[i] : b.max[i];
        }
        return r;
    }

    static Rect NodeCover(const Node* n)
    {
        Rect r;
        if (n->count < 1) {
            for (int i = 0; i < NUMDIMS; ++i)
                r.min[i] = r.max[i] = 0;
            return r;
        }
        r = n->branch[0].rect;
        for (int b = 1; b < n->count; ++b)
            r = CombineRect(r, n->branch[b].rect);
        return r;
    }

    // Volume of the unit sphere, as the single-precision table value.
    static ELEMTYPEREAL UnitSphereVolume()
    {
        static const float table[] = {
            0.000000f, 2.000000f, 3.141593f, 4.188790f, 4.934802f, 5.263789f, 5.167713f,
            4.724766f, 4.058712f, 3.298509f, 2.550164f, 1.884104f, 1.335263f, 0.910629f,
            0.599265f, 0.381443f, 0.235331f, 0.140981f, 0.082146f, 0.046622f, 0.025807f,
        };
        if (NUMDIMS < static_cast<int>(sizeof(table) / sizeof(table[0])))
            return static_cast<ELEMTYPEREAL>(table[NUMDIMS]);
        const double pi = 3.141592653589793;
        return static_cast<ELEMTYPEREAL>(static_cast<float>(
            std::pow(pi, NUMDIMS / 2.0) / std::tgamma(NUMDIMS / 2.0 + 1.0)));
    }

protected:
    struct PartitionVars {
        enum { NOT_TAKEN = -1 };
        int partition[MAXNODES + 1];
        bool taken[MAXNODES + 1];
        int total;
        int minFill;
        int count[2];
        Rect cover[2];
        ELEMTYPEREAL area[2];
        Branch branchBuf[MAXNODES + 1];
        Rect coverSplit;
        ELEMTYPEREAL coverSplitArea;
    };

    static Node* NewNode() { return new Node(); }

    // One level of Load: the branches (more than MAXNODES) sorted into nodes of that level,
    // whose covers become the branches of the level above.
    static void Pack(const std::vector<Branch>& branches, int level, std::vector<Branch>& up)
    {
        const size_t n = branches.size();
        const size_t nodes = (n + MAXNODES - 1) / MAXNODES;
        // Sorted by keys (twice the centre on an axis) beside the branches' indices.
        struct Key {
            ELEMTYPE key;
            size_t index;
        };
        std::vector<Key> order(n);
        auto sortBy = [&](size_t first, size_t last, int axis) {
            for (size_t k = first; k < last; ++k) {
                const Rect& r = branches[order[k].index].rect;
                order[k].key = r.min[axis] + r.max[axis];
            }
            std::sort(order.begin() + static_cast<long>(first), order.begin() + static_cast<long>(last),
                      [](const Key& a, const Key& b) { return a.key < b.key; });
        };
        for (size_t k = 0; k < n; ++k)
            order[k].index = k;
        sortBy(0, n, 0);
        const size_t slices = static_cast<size_t>(std::ceil(std::sqrt(static_cast<double>(nodes))));
        const size_t perSlice = (nodes + slices - 1) / slices * MAXNODES;
        for (size_t first = 0; first < n; first += perSlice)
            sortBy(first, std::min(n, first + perSlice), 1);
        // The nodes take n / nodes branches each, the first ones one more: every node holds at
        // least MINNODES (n > MAXNODES).
        up.clear();
        up.reserve(nodes);
        size_t at = 0;
        for (size_t k = 0; k < nodes; ++k) {
            const size_t take = n / nodes + (k < n % nodes ? 1 : 0);
            Node* node = NewNode();
            node->level = level;
            for (size_t j = 0; j < take; ++j)
                node->branch[node->count++] = branches[order[at++].index];
            Branch b;
            b.rect = NodeCover(node);
            b.child = node;
            up.push_back(b);
        }
    }

    void FreeNodes(Node* n)
    {
        if (!n)
            return;
        if (n->IsInternal())
            for (int i = 0; i < n->count; ++i)
                FreeNodes(n->branch[i].child);
        delete n;
    }

    static void Push(Iterator& it, Node* n, int index)
    {
        // The stack cannot overflow: 32 levels of 8-branch nodes hold more than any memory.
        if (it.tos < ITER_STACK) {
            it.stack[it.tos].node = n;
            it.stack[it.tos].index = index;
            ++it.tos;
        }
    }

    bool InsertBranch(const Branch& b, int level)
    {
        Node* newNode = nullptr;
        if (!InsertInNode(b, m_root, &newNode, level))
            return false;
        {
            Node* newRoot = NewNode();
            newRoot->level = m_root->level + 1;
            Branch b0;
            b0.rect = NodeCover(m_root);
            b0.child = m_root;
            AddBranch(b0, newRoot, nullptr);
            Branch b1;
            b1.rect = NodeCover(newNode);
            b1.child = newNode;
            AddBranch(b1, newRoot, nullptr);
            m_root = newRoot;
        }
        return true;
    }

    // Returns true when node split; *newNode then receives the new sibling.
    bool InsertInNode(const Branch& b, Node* node, Node** newNode, int level)
    {
        if (node->level > level) {
            int i = PickBranch(b.rect, node);
            Node* other = nullptr;
            if (!InsertInNode(b, node->branch[i].child, &other, level)) {
                node->branch[i].rect = CombineRect(b.rect, node->branch[i].rect);
                return false;
            }
            node->branch[i].rect = NodeCover(node->branch[i].child);
            Branch nb;
            nb.rect = NodeCover(other);
            nb.child = other;
            return AddBranch(nb, node, newNode);
        }
        if (node->level == level)
            return AddBranch(b, node, newNode);
        return false;
    }

    int PickBranch(const Rect& r, const Node* node) const
    {
        bool first = true;
        int best = 0;
        ELEMTYPEREAL bestIncr = 0, bestArea = 0;
        for (int i = 0; i < node->count; ++i) {
            const Rect& cur = node->branch[i].rect;
            ELEMTYPEREAL area = RectVolume(cur);
            ELEMTYPEREAL incr = RectVolume(CombineRect(r, cur)) - area;
            if (first || incr < bestIncr) {
                best = i;
                bestArea = area;
                bestIncr = incr;
                first = false;
            } else if (incr == bestIncr && area < bestArea) {
                best = i;
                bestArea = area;
            }
        }
        return best;
    }

    // Appends the branch, or splits a full node (then returns true with the new node).
    bool AddBranch(const Branch& b, Node* node, Node** newNode)
    {
        if (node->count < MAXNODES) {
            node->branch[node->count] = b;
            ++node->count;
            return false;
        }
        SplitNode(node, b, newNode);
        return true;
    }

    // Splits a full node that must take one more branch; the node keeps group 0.
    void SplitNode(Node* node, const Branch& b, Node** newNode)
    {
        PartitionVars pv;
        const int level = node->level;
        GatherEntries(node, b, pv);
        ChoosePartition(pv, MINNODES);
        Node* created = NewNode();
        node->level = level;
        created->level = level;
        for (int i = 0; i < pv.total; ++i) {
            Node* target = pv.partition[i] == 0 ? node : created;
            target->branch[target->count] = pv.branchBuf[i];
            ++target->count;
        }
        if (newNode)
            *newNode = created;
        else
            FreeNodes(created);  // unreachable: callers of a full node always take the sibling
    }

    void GatherEntries(Node* node, const Branch& b, PartitionVars& pv)
    {
        for (int i = 0; i < MAXNODES; ++i)
            pv.branchBuf[i] = node->branch[i];
        pv.branchBuf[MAXNODES] = b;
        pv.total = MAXNODES + 1;
        pv.coverSplit = pv.branchBuf[0].rect;
        for (int i = 1; i < pv.total; ++i)
            pv.coverSplit = CombineRect(pv.coverSplit, pv.branchBuf[i].rect);
        pv.coverSplitArea = RectVolume(pv.coverSplit);
        node->count = 0;
        node->level = -1;
    }

    void ChoosePartition(PartitionVars& pv, int minFill)
    {
        // Reset
        pv.count[0] = pv.count[1] = 0;
        pv.area[0] = pv.area[1] = 0;
        pv.minFill = minFill;
        for (int i = 0; i < pv.total; ++i) {
            pv.taken[i] = false;
            pv.partition[i] = PartitionVars::NOT_TAKEN;
        }
        PickSeeds(pv);

        while (pv.count[0] + pv.count[1] < pv.total && pv.count[0] < pv.total - pv.minFill &&
               pv.count[1] < pv.total - pv.minFill) {
            ELEMTYPEREAL biggestDiff = -1;
            int chosen = -1, betterGroup = 0;
            for (int i = 0; i < pv.total; ++i) {
                if (pv.taken[i])
                    continue;
                const Rect& cur = pv.branchBuf[i].rect;
                ELEMTYPEREAL growth0 = RectVolume(CombineRect(cur, pv.cover[0])) - pv.area[0];
                ELEMTYPEREAL growth1 = RectVolume(CombineRect(cur, pv.cover[1])) - pv.area[1];
                ELEMTYPEREAL diff = growth1 - growth0;
                int group;
                if (diff >= 0) {
                    group = 0;
                } else {
                    group = 1;
                    diff = -diff;
                }
                if (diff > biggestDiff) {
                    biggestDiff = diff;
                    chosen = i;
                    betterGroup = group;
                } else if (diff == biggestDiff && chosen >= 0 && pv.count[group] < pv.count[betterGroup]) {
                    chosen = i;
                    betterGroup = group;
                }
            }
            if (chosen < 0)
                break;
            Classify(chosen, betterGroup, pv);
        }

        if (pv.count[0] + pv.count[1] < pv.total) {
            int group = pv.count[0] >= pv.total - pv.minFill ? 1 : 0;
            for (int i = 0; i < pv.total; ++i)
                if (!pv.taken[i])
                    Classify(i, group, pv);
        }
    }

    void PickSeeds(PartitionVars& pv)
    {
        ELEMTYPEREAL area[MAXNODES + 1];
        for (int i = 0; i < pv.total; ++i)
            area[i] = RectVolume(pv.branchBuf[i].rect);
        ELEMTYPEREAL worst = -pv.coverSplitArea - 1;
        int seed0 = 0, seed1 = 1;
        for (int i = 0; i < pv.total - 1; ++i) {
            for (int j = i + 1; j < pv.total; ++j) {
                Rect u = CombineRect(pv.branchBuf[i].rect, pv.branchBuf[j].rect);
                ELEMTYPEREAL waste = RectVolume(u) - area[i] - area[j];
                if (waste > worst) {
                    worst = waste;
                    seed0 = i;
                    seed1 = j;
                }
            }
        }
        Classify(seed0, 0, pv);
        Classify(seed1, 1, pv);
    }

    void Classify(int index, int group, PartitionVars& pv)
    {
        pv.partition[index] = group;
        pv.taken[index] = true;
        if (pv.count[group] == 0)
            pv.cover[group] = pv.branchBuf[index].rect;
        else
            pv.cover[group] = CombineRect(pv.branchBuf[index].rect, pv.cover[group]);
        pv.area[group] = RectVolume(pv.cover[group]);
        ++pv.count[group];
    }

    bool RemoveRect(const Rect& r, const DATATYPE& data)
    {
        std::vector<Node*> reinsert;  // front = last pushed
        if (!RemoveRec(r, data, m_root, reinsert))
            return true;
        for (Node* n : reinsert) {
            for (int i = 0; i < n->count; ++i)
                InsertBranch(n->branch[i], n->level);
            delete n;  // its children now hang elsewhere
        }
        if (m_root->count == 1 && m_root->IsInternal()) {
            Node* child = m_root->branch[0].child;
            delete m_root;
            m_root = child;
        }
        return false;
    }

    // Returns true when found and removed.
    bool RemoveRec(const Rect& r, const DATATYPE& data, Node* node, std::vector<Node*>& reinsert)
    {
        if (node->IsInternal()) {
            for (int i = 0; i < node->count; ++i) {
                if (!Overlap(r, node->branch[i].rect))
                    continue;
                Node* child = node->branch[i].child;
                if (!RemoveRec(r, data, child, reinsert))
                    continue;
                if (child->count >= MINNODES) {
                    node->branch[i].rect = NodeCover(child);
                } else {
                    reinsert.insert(reinsert.begin(), child);
                    DisconnectBranch(node, i);
                }
                return true;
            }
            return false;
        }
        for (int i = 0; i < node->count; ++i) {
            if (node->branch[i].data == data) {
                DisconnectBranch(node, i);
                return true;
            }
        }
        return false;
    }

    static void DisconnectBranch(Node* node, int index)
    {
        node->branch[index] = node->branch[node->count - 1];
        --node->count;
    }

    // Appends the overlapping entries under the node; false would end the search (no caller
    // asks for that: the walk always covers the tree).
    bool SearchNode(const Node* node, const Rect& r, int& count, std::vector<DATATYPE>* array,
                    void* context) const
    {
        for (int i = 0; i < node->count; ++i) {
            if (!Overlap(r, node->branch[i].rect))
                continue;
            if (node->IsInternal()) {
                if (!SearchNode(node->branch[i].child, r, count, array, context))
                    return false;
            } else {
                ++count;
                if (array)
                    array->push_back(node->branch[i].data);
            }
        }
        return true;
    }

    template <class F>
    void ForEachNodeRec(Node* node, F& f)
    {
        if (node->IsInternal())
            for (int i = 0; i < node->count; ++i)
                ForEachNodeRec(node->branch[i].child, f);
        f(*node);
    }

    template <class Accept, class Visit>
    void WalkNode(const Node* node, Accept& accept, Visit& visit) const
    {
        for (int i = 0; i < node->count; ++i) {
            const Branch& b = node->branch[i];
            bool taken;
            if constexpr (std::is_invocable_v<Accept&, const ELEMTYPE*, const ELEMTYPE*, const Node*>)
                taken = accept(b.rect.min, b.rect.max, node->IsInternal() ? b.child : nullptr);
            else
                taken = accept(b.rect.min, b.rect.max);
            if (!taken)
                continue;
            if (node->IsInternal())
                WalkNode(b.child, accept, visit);
            else
                visit(b.data);
        }
    }

    void CountRec(const Node* n, int& total) const
    {
        if (n->IsInternal())
            for (int i = 0; i < n->count; ++i)
                CountRec(n->branch[i].child, total);
        else
            total += n->count;
    }

    bool ValidRec(const Node* n, int expectLevel, bool isRoot) const
    {
        if (n->level != expectLevel || n->count > MAXNODES || n->count < 0)
            return false;
        if (!isRoot && n->count < MINNODES)
            return false;
        if (isRoot && n->IsInternal() && n->count < 2)
            return false;
        if (!n->IsInternal())
            return true;
        for (int i = 0; i < n->count; ++i) {
            const Node* c = n->branch[i].child;
            if (!c || !ValidRec(c, expectLevel - 1, false))
                return false;
            Rect cover = NodeCover(c);
            for (int d = 0; d < NUMDIMS; ++d)
                if (cover.min[d] < n->branch[i].rect.min[d] || cover.max[d] > n->branch[i].rect.max[d])
                    return false;
        }
        return true;
    }

    static constexpr int BOX_MAP_WALK = 64;

    void BuildBoxes()
    {
        m_boxOf = std::make_unique<std::unordered_map<DATATYPE, Rect>>();
        Iterator it;
        for (bool ok = IterFirst(it); ok; ok = IterNext(it))
            if (!m_boxOf->emplace(it.GetData(), it.stack[it.tos - 1].node->branch[it.stack[it.tos - 1].index].rect).second) {
                DropBoxes(true);
                return;
            }
    }
    void DropBoxes(bool forGood)
    {
        m_boxOf.reset();
        m_boxOfOff = forGood;
    }

    Node* m_root;
    // The box of each data entry, kept once removals by data have walked long (RemoveElem).
    std::unique_ptr<std::unordered_map<DATATYPE, Rect>> m_boxOf;
    bool m_boxOfOff = false;
    ELEMTYPEREAL m_sphereVolumeFactor = UnitSphereVolume();
};
