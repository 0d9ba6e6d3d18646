// Small boundaries and hand-made scan lines for the link tests.
#pragma once

#include <cstdio>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "geometry/Geometrie.h"
#include "geometry/GrElemTree.h"
#include "geometry/Segment_type.h"
#include "milling/SweepCrossing.h"

namespace link_fixtures {

// A boundary that deletes its elements.
struct Boundary {
    CGrElemTree elems;
    ~Boundary() { DeleteElems(&elems); }
    // Segments through the points, closed back to the first one.
    void Polygon(const std::vector<CVector>& pts)
    {
        for (size_t i = 0; i < pts.size(); ++i)
            elems.AddTail(new CSegment_type(pts[i], pts[(i + 1) % pts.size()]));
    }
    // Segments through the points, not closed.
    void Path(const std::vector<CVector>& pts)
    {
        for (size_t i = 0; i + 1 < pts.size(); ++i)
            elems.AddTail(new CSegment_type(pts[i], pts[i + 1]));
    }
};

// Records and lines that live as long as the fixture.
struct Lines {
    std::deque<SweepCrossing> records;
    std::vector<std::unique_ptr<CSweepLine>> owned;
    CSweepLineList all;

    SweepCrossing* Rec(double x, double y, int element, int profile = 0)
    {
        records.push_back(SweepCrossing{x, y, 0.0, profile, element});
        return &records.back();
    }
    CSweepLine* Line(const std::vector<SweepCrossing*>& recs)
    {
        owned.push_back(std::make_unique<CSweepLine>());
        for (SweepCrossing* r : recs)
            owned.back()->AddTail(r);
        return owned.back().get();
    }
    CSweepLine* AddLine(const std::vector<SweepCrossing*>& recs)
    {
        CSweepLine* l = Line(recs);
        all.AddTail(l);
        return l;
    }
};

inline std::string Pt(double x, double y)
{
    char b[64];
    std::snprintf(b, sizeof b, "%.4f,%.4f", x + 0.0, y + 0.0);
    std::string s(b);
    for (size_t p; (p = s.find("-0.0000")) != std::string::npos;)
        s.replace(p, 7, "0.0000");
    return s;
}

inline std::string S(double a, double b, double c, double d)
{
    return Pt(a, b) + ">" + Pt(c, d);
}

// Every element as "start>end" in XY.
inline std::vector<std::string> DescribeLinks(const CGraphicElemList& list)
{
    std::vector<std::string> out;
    for (POSITION pos = list.GetHeadPosition(); pos;) {
        CGeometrie* g = dynamic_cast<CGeometrie*>(list.GetNext(pos));
        double a, b, c, d, e, f;
        g->GetStartPoint(a, b, c);
        g->GetEndPoint(d, e, f);
        out.push_back(S(a, b, d, e));
    }
    return out;
}

typedef std::vector<std::string> Texts;

} // namespace link_fixtures
