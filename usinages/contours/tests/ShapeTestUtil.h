// Helpers of the shaping tests: filling a profile, enclosed area, closure, element counts.
#pragma once

#include <cstdlib>

#include "ChainTestUtil.h"

// Signed area (counter-clockwise positive) enclosed by the elements, arcs sampled finely.
inline double ChainArea(const CGraphicElemList& l)
{
    double a = 0.0;
    for (POSITION pos = l.GetHeadPosition(); pos;) {
        CGeometrie* g = static_cast<CGeometrie*>(l.GetNext(pos));
        const int n = g->GetType() == 3 ? 400 : 2;
        CVector* p = nullptr;
        g->GetPoints(n, &p);
        for (int i = 0; i + 1 < n; ++i)
            a += p[i].x * p[i + 1].y - p[i + 1].x * p[i].y;
        std::free(p);
    }
    return a / 2.0;
}

// Every element starts where the one before ends and the last ends where the first starts.
inline bool IsClosedLoop(const CGraphicElemList& l)
{
    return !l.IsEmpty() && Chain_Is_Connected(nullptr, l) == 1
        && StartOf(l.GetHead()).Dist(EndOf(l.GetTail())) < 1e-6;
}

// A profile of the list's elements with its flags; the list is emptied.
inline void Fill(CProfile& p, CGraphicElemList& l)
{
    p.Assign(l);
    l.RemoveAll();
}

inline int CountType(const CGraphicElemList& l, int type)
{
    int n = 0;
    for (POSITION pos = l.GetHeadPosition(); pos;)
        if (l.GetNext(pos)->GetType() == type)
            ++n;
    return n;
}
