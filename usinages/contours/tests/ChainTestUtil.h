// Helpers of the chain tests: shapes, point access, container checks and a recording
// progress sink.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "contours/Profile.h"
#include "geometry/ProgressSink.h"
#include "geometry/Arc_type.h"
#include "geometry/IntersectArray.h"
#include "geometry/Segment_type.h"

struct ChainTest : ::testing::Test {
    void SetUp() override { AllocIntersections(); }
    void TearDown() override { FreeIntersections(); }
};

inline CVector StartOf(CGraphicElem* e)
{
    CVector v(0, 0, 0);
    static_cast<CGeometrie*>(e)->GetStartPoint(v.x, v.y, v.z);
    return v;
}

inline CVector EndOf(CGraphicElem* e)
{
    CVector v(0, 0, 0);
    static_cast<CGeometrie*>(e)->GetEndPoint(v.x, v.y, v.z);
    return v;
}

inline CSegment_type* Seg(double x1, double y1, double x2, double y2, double z = 0.0)
{
    return new CSegment_type(x1, y1, z, x2, y2, z);
}

// Full circle through its start (cx + r, cy), counter-clockwise.
inline CArc_type* Circle(double cx, double cy, double r, double z = 0.0)
{
    CArc_type* c = new CArc_type(CVector(cx + r, cy, z), CVector(cx, cy + r, z), CVector(cx - r, cy, z));
    c->SetFullCircle();
    return c;
}

// Arc about (cx, cy) from angle a0 to a1 (radians, counter-clockwise when a1 > a0).
inline CArc_type* ArcAt(double cx, double cy, double r, double a0, double a1, double z = 0.0)
{
    auto at = [&](double a) { return CVector(cx + r * std::cos(a), cy + r * std::sin(a), z); };
    return new CArc_type(at(a0), at((a0 + a1) / 2), at(a1));
}

// Closed polygon of segments through the points, in their order.
inline void Polygon(CGraphicElemList& l, const std::vector<CVector>& pts)
{
    for (size_t i = 0; i < pts.size(); ++i)
        l.AddTail(new CSegment_type(pts[i], pts[(i + 1) % pts.size()]));
}

// Axis-aligned rectangle, counter-clockwise from (x0, y0).
inline void Rect(CGraphicElemList& l, double x0, double y0, double x1, double y1)
{
    Polygon(l, {CVector(x0, y0, 0), CVector(x1, y0, 0), CVector(x1, y1, 0), CVector(x0, y1, 0)});
}

// The container's R-tree holds exactly its elements, each at its present box.
inline void ExpectIndexed(CGrElemTree& t)
{
    EXPECT_EQ(t.CountEntries(), t.GetCount());
    for (POSITION pos = t.GetHeadPosition(); pos;) {
        CGraphicElem* e = t.GetNext(pos);
        CVector lo, hi;
        e->GetBoundingBox(&lo, &hi);
        std::vector<CGraphicElem*> found;
        t.Search(lo, hi, &found);
        EXPECT_NE(std::find(found.begin(), found.end(), e), found.end());
    }
}

inline void ExpectNear(const CVector& a, const CVector& b, double tol = 1e-9)
{
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

inline CProfile* ProfileAt(const CProfileList& l, int i)
{
    return static_cast<CProfile*>(l.GetAt(l.FindIndex(i)));
}

inline void DeleteProfiles(CProfileList& l)
{
    for (POSITION pos = l.GetHeadPosition(); pos;)
        delete static_cast<CProfile*>(l.GetNext(pos));
    l.RemoveAll();
}

// Records every call as a line: "begin", "end", "text <t>", or the percentage.
class RecordingSink : public CProgressSink {
public:
    RecordingSink() { SetProgressSink(this); }
    ~RecordingSink() override { SetProgressSink(nullptr); }
    void BeginProgress() override { calls.push_back("begin"); }
    void SetProgress(int percent) override { calls.push_back(std::to_string(percent)); }
    void EndProgress() override { calls.push_back("end"); }
    void SetMessageText(const char* text) override { calls.push_back(std::string("text ") + text); }

    std::vector<std::string> calls;
};
