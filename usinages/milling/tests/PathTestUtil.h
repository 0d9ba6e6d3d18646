// Helpers of the path tests: building paths of segments and records, describing a path as a
// short text ("F100 S(0,0,0)-(10,0,0) C9:4 ..."), and a document with machine settings.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "fleetbank/MachineRecords.h"
#include "geometry/Arc_type.h"
#include "geometry/Goto_type.h"
#include "geometry/GrElemTree.h"
#include "geometry/Segment_type.h"
#include "geometry/Spline_type.h"
#include "geometry/Tech_infos_type.h"
#include "milling/MillingDocument.h"
#include "ChainTestUtil.h"

namespace path_test {

inline CTech_infos_type* Rec(int kind, double value)
{
    return new CTech_infos_type(static_cast<signed char>(kind), value);
}

inline CSegment_type* Seg(double x1, double y1, double z1, double x2, double y2, double z2)
{
    return new CSegment_type(CVector(x1, y1, z1), CVector(x2, y2, z2));
}

inline std::string Num(double v)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%g", std::fabs(v) < 5e-7 ? 0.0 : v);
    return buf;
}

inline std::string Point(const CVector& p)
{
    return "(" + Num(p.x) + "," + Num(p.y) + "," + Num(p.z) + ")";
}

// One element as a word: F<feed> for feeds, K<kind>:<value> for other records, S<start>-<end>
// for segments, A<start>-<end> for arcs, P<start>-<end> for splines, G<type><point> for moves.
inline std::string Describe(CGraphicElem* e)
{
    CGeometrie* g = dynamic_cast<CGeometrie*>(e);
    switch (e->GetType()) {
    case 5: {
        CTech_infos_type* t = static_cast<CTech_infos_type*>(e);
        if (t->GetKind() == TECH_FEED)
            return "F" + Num(t->GetValue());
        return "K" + std::to_string(t->GetKind()) + ":" + Num(t->GetValue());
    }
    case 7: {
        CGoto_type* m = static_cast<CGoto_type*>(e);
        return "G" + std::to_string(m->GetMoveType()) + Point(m->GetStoredEnd());
    }
    case 2:
        return "S" + Point(Elem_StartPoint(*g)) + "-" + Point(Elem_EndPoint(*g));
    case 3:
        return "A" + Point(Elem_StartPoint(*g)) + "-" + Point(Elem_EndPoint(*g));
    case 8:
        return "P" + Point(Elem_StartPoint(*g)) + "-" + Point(Elem_EndPoint(*g));
    default:
        return "E" + std::to_string(e->GetType());
    }
}

inline std::string Describe(const CGraphicElemList& list)
{
    std::string s;
    for (POSITION pos = list.GetHeadPosition(); pos;) {
        if (!s.empty())
            s += " ";
        s += Describe(list.GetNext(pos));
    }
    return s;
}

// The records only, as words.
inline std::string Records(const CGraphicElemList& list)
{
    std::string s;
    for (POSITION pos = list.GetHeadPosition(); pos;) {
        CGraphicElem* e = list.GetNext(pos);
        if (e->GetType() != 5)
            continue;
        if (!s.empty())
            s += " ";
        s += Describe(e);
    }
    return s;
}

inline int CountElems(const CGraphicElemList& list, BYTE type)
{
    int n = 0;
    for (POSITION pos = list.GetHeadPosition(); pos;)
        n += list.GetNext(pos)->GetType() == type ? 1 : 0;
    return n;
}

// The list's elements are all in its index, and only they.
inline bool IndexMatches(const CGrElemTree& tree)
{
    std::vector<CGraphicElem*> found;
    tree.Search(CVector(-1e300, -1e300, -1e300), CVector(1e300, 1e300, 1e300), &found);
    return static_cast<int>(found.size()) == tree.GetCount();
}

// A document with machine settings, installed while it lives.
class TestDocument : public CMillingDocument {
public:
    TestDocument() { SetMillingDocument(this); }
    ~TestDocument() override
    {
        SetMillingDocument(nullptr);
    }
    const CUsinageList& GetUsinages() const override { return usinages; }
    const MachFeedProperties& GetFeedProperties() const override { return feed; }
    const MachMecaProperties& GetMecaProperties() const override { return meca; }

    CUsinageList usinages;
    MachFeedProperties feed;
    MachMecaProperties meca;
};

}  // namespace path_test
