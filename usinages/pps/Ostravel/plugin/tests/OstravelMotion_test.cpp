// The motion of Ostravel's programs against the path the host handed the plug-in, within
// 0.001 mm: the program read by the dialect reader of the tests (Ostravel's path dialect is no
// RS274NGC, so LinuxCNC's interpreter cannot play it), its points turned into the pieces of motion
// of the rs274 reader (arcs from their radius and direction, sampled along their length) and
// compared as the Nexolin programs played by rs274 are (docs/BENCHMARKS.md).
#include "DialectReader.h"
#include "OstravelRunTest.h"
#include "Rs274Check.h"

#include <cmath>
#include <fstream>
#include <iostream>

namespace {

class OstravelMotionTest : public OstravelRunTest {
protected:
    void SetUp() override
    {
        OstravelRunTest::SetUp();
        mill = AddCutter(TOOL_FAMILY_MILL, 0, 6, 1, 3000, "fraise");
    }
    // The program's motion: each point of the reader a piece from the point before (an arc of at
    // most half a turn from its radius and direction, the centre on the side the direction gives).
    static std::vector<Rs274Move> Motion(const DialectProgram& p)
    {
        std::vector<Rs274Move> out;
        Rs274Point at{0, 0, 50};
        for (const DialectPoint& q : p.points) {
            Rs274Move m;
            // An axis not yet written stands where it is.
            m.end = {std::isnan(q.x) ? at.x : q.x, std::isnan(q.y) ? at.y : q.y, std::isnan(q.z) ? at.z : q.z};
            m.line = q.line;
            m.kind = q.kind == DialectPoint::Rapid ? Rs274Move::Traverse
                                                   : q.kind == DialectPoint::Arc ? Rs274Move::Arc : Rs274Move::Feed;
            m.feed = q.kind == DialectPoint::Rapid || q.rate < 0 || q.rate >= static_cast<int>(p.rates.size())
                         ? 0
                         : p.rates[static_cast<size_t>(q.rate)];
            if (m.kind == Rs274Move::Arc) {
                const double dx = m.end.x - at.x, dy = m.end.y - at.y, chord = std::hypot(dx, dy);
                const double r = std::fabs(q.radius);
                const double h = std::sqrt(std::max(0.0, r * r - chord * chord / 4));
                const double side = q.radMode == 3 ? -1 : 1;  // counter-clockwise: centre on the left
                const double cx = (at.x + m.end.x) / 2 - side * dy / chord * h;
                const double cy = (at.y + m.end.y) / 2 + side * dx / chord * h;
                Rs274_SampleArc(m, at, cx, cy, Rs274_ArcSweep(at, m.end, cx, cy, side > 0 ? 1 : -1, false), 0.05, r);
            } else {
                m.samples.push_back(m.end);
            }
            out.push_back(m);
            at = m.end;
        }
        return out;
    }
    MotionComparison Check(const char* document)
    {
        const std::vector<CamMove> cam = CamPath_FromCalls(RecordedCalls());
        RunTo(NcPath());
        WaitForEditor();
        const DialectProgram p = ReadDialect(Read(NcPath()));
        if (const char* dump = getenv("OSTRAVEL_MOTION_DUMP"))  // the program, for a look
            std::ofstream(dump, std::ios::app) << Read(NcPath()) << "\n";
        EXPECT_TRUE(p.errors.empty()) << p.errors.front();
        const Rs274Motion m = Rs274_FromReader(Motion(p), p.errors.empty());
        const MotionComparison c = Rs274_Compare(cam, m, false);
        Rs274_Report("Ostravel (dialect reader)", document, m, c);
        return c;
    }
    int mill = -1;
};

// A helical entry of five turns, a full circle and arcs of the X-Y plane, an arc of the X-Z plane.
TEST_F(OstravelMotionTest, HelicesCirclesAndArcsOfThePath)
{
    auto* op = MillingOp(mill, 14, 10, 2);
    for (int i = 0; i < 10; ++i) {
        const double z0 = 2 - 0.5 * i, z1 = z0 - 0.5;
        const double x0 = i % 2 ? 10 : 14, x1 = i % 2 ? 14 : 10;
        op->path->AddTail(new CSpline_type(CVector(x0, 10, z0), CVector(x1, 10, z1), 1, CVector(12, 10, z0)));
    }
    Arc(op, CVector(14, 10, -3), CVector(14, 10, -3), 1, CVector(12, 10, -3));
    Segment(op, CVector(14, 10, -3), CVector(30, 10, -3));
    Arc(op, CVector(30, 10, -3), CVector(40, 10, -3), -1, CVector(35, 10, -3));
    Finish(op, 40, 10, -3);
    op = MillingOp(mill, 50, 15, -2);
    op->path->AddTail(new CArc_type(CVector(50, 15, -2), CVector(53, 15, 1), CVector(56, 15, -2)));
    Finish(op, 56, 15, -2);
    const MotionComparison c = Check("helix of 5 turns, full circle, arcs G17 and G18");
    // Every piece of the path is cut, at its feed, within the points' tolerance of the dialect
    // (CDEF 0.01, three decimals). The "extra" points are the dialect's Z lines: it has no motion
    // of three axes, so a point changing Z is reached by a Z step at the last point's X and Y,
    // then the X and Y lines.
    EXPECT_EQ(c.missing, 0);
    EXPECT_EQ(c.feedErrors, 0);
    EXPECT_LT(c.largest, 0.011);
}

}  // namespace
