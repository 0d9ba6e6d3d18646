// Chip breaking on the cutting moves of turning passes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "drilling_turning/turning/TurnChip.h"
#include "geometry/Arc_type.h"
#include "geometry/Segment_type.h"
#include "geometry/Tech_infos_type.h"
#include "milling/PathRecords.h"

namespace {

// The path as text: moves as "x0>x1" (along X), records as "r<kind>".
std::string Trace(const CGrElemTree& path)
{
    std::string s;
    char buf[64];
    for (POSITION pos = path.GetHeadPosition(); pos;) {
        CGraphicElem* e = path.GetNext(pos);
        if (auto* t = dynamic_cast<CTech_infos_type*>(e))
            std::snprintf(buf, sizeof buf, "r%d ", t->GetKind());
        else if (auto* g = dynamic_cast<CSegment_type*>(e))
            std::snprintf(buf, sizeof buf, "%g>%g ", g->GetStart().x, g->GetEnd().x);
        else
            std::snprintf(buf, sizeof buf, "? ");
        s += buf;
    }
    return s;
}

struct Case {
    int type;
    double value, retract, pause, length;
    int compensation;
    bool previous;  // a move before the pass that it continues
    const char* want;
};

TEST(TurnChip, PiecesBackOffsAndDwells)
{
    const Case cases[] = {
        // By count: four pieces of 2, back-offs after the first three.
        {2, 3, 0.5, 0, 8, 0, false, "0>2 2>1.5 1.5>2 2>4 4>3.5 3.5>4 4>6 6>5.5 5.5>6 6>8 "},
        // By length: 3, 3 and the rest of 2, back-offs after the first two.
        {1, 3, 0.5, 0, 8, 0, false, "0>3 3>2.5 2.5>3 3>6 6>5.5 5.5>6 6>8 "},
        // A pass shorter than a piece: whole, merged into the move it continues.
        {1, 3, 0.5, 0, 2, 0, true, "-1>2 "},
        // No back-off, a pause: dwells (by count also after the last piece).
        {2, 1, 0, 0.5, 4, 0, false, "0>2 r21 2>4 r21 "},
        {1, 3, 0, 0.5, 8, 0, false, "0>3 r21 3>6 r21 6>8 "},
        // By length with back-off and pause: the dwell between back-off and return.
        {1, 4, 1, 0.5, 6, 0, false, "0>4 4>3 r21 3>4 4>6 "},
        // Compensation: each back-off framed by two side swaps.
        {1, 3, 0.5, 0, 5, 1, false, "r10 0>3 r9 3>2.5 r10 2.5>3 3>5 "},
        // A value of 0 or below breaks nothing (it would never end by length).
        {1, 0, 0.5, 0, 5, 0, false, "0>5 "},
        {1, -2, 0.5, 0, 5, 0, false, "0>5 "},
        {2, 0, 0.5, 0, 5, 0, false, "0>5 "},
        {0, 3, 0.5, 0.5, 5, 0, true, "-1>5 "},
    };
    for (const Case& c : cases) {
        CGrElemTree path;
        if (c.previous)
            path.AddTail(new CSegment_type(CVector(-1, 0, 0), CVector(0, 0, 0)));
        if (c.compensation)
            Path_Set_Cutcom(1, TECH_CUTCOM_RIGHT, 1, path, 1);
        CGeometrie* pass = new CSegment_type(CVector(0, 0, 0), CVector(c.length, 0, 0));
        CGeometrie* last = Turn_Break_Chip(c.type, path, c.compensation, &pass, c.value, c.retract, c.pause);
        EXPECT_EQ(Trace(path), c.want) << "type " << c.type << " value " << c.value;
        ASSERT_NE(last, nullptr);
        EXPECT_NEAR(Elem_EndPoint(*last).x, c.length, 1e-9);
        EXPECT_NE(path.Find(pass), nullptr);
        DeleteElems(&path);
    }
}

// An arc pass: every piece, back-off and return lies on the pass's own circle.
TEST(TurnChip, ArcPiecesStayOnTheCircle)
{
    for (int type : {1, 2}) {
        for (int compensation : {0, 1}) {
            CGrElemTree path;
            const double h = std::sqrt(0.5);
            CGeometrie* pass = new CArc_type(CVector(10, 0, 0), CVector(10 * h, 10 * h, 0), CVector(0, 10, 0));
            Turn_Break_Chip(type, path, compensation, &pass, type == 1 ? 4 : 3, 0.5, 0);
            int arcs = 0;
            for (POSITION pos = path.GetHeadPosition(); pos;) {
                auto* a = dynamic_cast<CArc_type*>(path.GetNext(pos));
                if (!a)
                    continue;
                ++arcs;
                CVector* pts = nullptr;
                a->GetPoints(5, &pts);
                for (int i = 0; i < 5; ++i)
                    EXPECT_NEAR(std::hypot(pts[i].x, pts[i].y), 10, 1e-6) << type << " " << i;
                std::free(pts);
            }
            EXPECT_GE(arcs, 4) << type;
            DeleteElems(&path);
        }
    }
}

}  // namespace
