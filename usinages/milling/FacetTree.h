// The index of a facet model's facets: an R-tree over each facet's vertex box whose leaves
// carry the facet records, beside a pointer list that the sweep leaves empty.
#pragma once

#include "base/collections.h"
#include "geometry/RTree.h"

struct CFacet;

typedef RTree<const CFacet*, double, 3, double, 8, 4> CFacetRTree;

class CFacetTree : public CPtrList, public CFacetRTree {
public:
    CFacetTree() : CPtrList(10) {}
    // Every node, then the list.
    ~CFacetTree() override = default;
    CFacetTree(const CFacetTree&) = delete;
    CFacetTree& operator=(const CFacetTree&) = delete;
};
