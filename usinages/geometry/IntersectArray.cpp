/*
 * Keeps one C-heap block of points and its capacity in two globals, which callers reach by address
 * so that growing can replace both.
 */
#include "geometry/IntersectArray.h"

#include <cstdlib>
#include <cstring>

namespace {

CVector* g_Points = nullptr;
int g_Capacity = 0;

}

void AllocIntersections()
{
    FreeIntersections();
    g_Points = static_cast<CVector*>(std::calloc(2, sizeof(CVector)));
    g_Capacity = g_Points ? 2 : 0;
}

void FreeIntersections()
{
    std::free(g_Points);
    g_Points = nullptr;
    g_Capacity = 0;
}

CVector** IntersectionArray()
{
    return &g_Points;
}

int* IntersectionCapacity()
{
    return &g_Capacity;
}

bool GrowIntersections(CVector** array, int* capacity, int count)
{
    const int have = *array ? *capacity : 0;
    if (count <= have)
        return true;
    int grown = have;
    // With have 2 and count 5 the new capacity is 102.
    while (grown < count)
        grown += 100;
    CVector* p = static_cast<CVector*>(std::realloc(*array, sizeof(CVector) * static_cast<size_t>(grown)));
    if (!p)
        return false;
    // realloc leaves the added tail uninitialised, so the points from have on are cleared.
    std::memset(p + have, 0, sizeof(CVector) * static_cast<size_t>(grown - have));
    *array = p;
    *capacity = grown;
    return true;
}
