// The STEP wire reader: edge curves, geometric sets and point sets of hand-written DATA
// sections, the wireframe export read back, files written by OpenCASCADE's Draw, and damaged
// files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "ScratchHome.h"
#include "base/CArchive.h"
#include "base/CFile.h"
#include "cad_io/StepData.h"
#include "document/StepReader.h"
#include "geometry/Arc_type.h"
#include "geometry/GrElemTree.h"
#include "geometry/Point_type.h"
#include "geometry/Polyline_type.h"
#include "geometry/Segment_type.h"
#include "geometry/Spline_type.h"

namespace {

// The elements read from a DATA section, deleted with it.
struct StepRead {
    // Wraps the section in a minimal exchange file and runs the two stages of the reader: the text
    // into the entity table, then the table into graphic elements. The entity numbers in the data
    // are the caller's to keep distinct.
    explicit StepRead(const std::string& data)
    {
        const std::string text = "ISO-10303-21;\nHEADER;\nENDSEC;\nDATA;\n" + data + "\nENDSEC;\nEND-ISO-10303-21;\n";
        CMemFile mem;
        mem.Write(text.data(), static_cast<UINT>(text.size()));
        // Writing leaves the position at the end of the memory file; without going back to its
        // start the archive would find nothing to load.
        mem.Seek(0, CFile::begin);
        CArchive ar(&mem, CArchive::load);
        StepLoadData(table, ar);
        StepReadGeometry(table, &tree);
        // Copies the pointers in tree order, so that the tests can reach the elements by index.
        for (POSITION pos = tree.GetHeadPosition(); pos;)
            elems.push_back(tree.GetNext(pos));
    }
    // The tree owns the elements and elems just points at them: no pointer taken from a StepRead
    // may be used after it goes out of scope.
    ~StepRead() { tree.DeleteAll(); }
    // Gives null both for an index past the end and for an element of another type, so one
    // ASSERT_NE against nullptr covers the two.
    template <class T>
    T* As(size_t i) const
    {
        return i < elems.size() ? dynamic_cast<T*>(elems[i]) : nullptr;
    }
    CStepTable table;
    CGrElemTree tree;
    std::vector<CGraphicElem*> elems;
};

// The cast to CGeometrie is unchecked, so this suits geometric elements only, which the elements
// of these tests are expected to be.
CVector Start(CGraphicElem* e)
{
    CVector p(0, 0, 0);
    static_cast<CGeometrie*>(e)->GetStartPoint(p.x, p.y, p.z);
    return p;
}

CVector End(CGraphicElem* e)
{
    CVector p(0, 0, 0);
    static_cast<CGeometrie*>(e)->GetEndPoint(p.x, p.y, p.z);
    return p;
}

// Two arcs can share their ends and radius and still lie on opposite sides; the middle point is
// what tells them apart.
CVector Middle(CArc_type* a)
{
    CVector p(0, 0, 0);
    a->GetMiddlePoint(p.x, p.y, p.z);
    return p;
}

// An axis placement #p at the point #p+1 with the axis #p+2 and reference direction #p+3.
std::string Placement(int p, const char* at, const char* axis = "0.,0.,1.", const char* ref = "1.,0.,0.")
{
    // Takes four consecutive numbers: Placement(21, ...) defines #21 to #24, which the rest of the
    // data must leave free.
    std::ostringstream s;
    s << "#" << p << "=AXIS2_PLACEMENT_3D('',#" << p + 1 << ",#" << p + 2 << ",#" << p + 3 << ");\n"
      << "#" << p + 1 << "=CARTESIAN_POINT('',(" << at << "));\n"
      << "#" << p + 2 << "=DIRECTION('',(" << axis << "));\n"
      << "#" << p + 3 << "=DIRECTION('',(" << ref << "));\n";
    return s.str();
}

// An edge #e from the vertex of #v1 to that of #v2 on the curve #c.
std::string Edge(int e, const char* p1, const char* p2, int c, bool sense = true)
{
    // Takes five consecutive numbers: Edge(50, ...) defines the edge #50, its vertices #51 and #52
    // and their points #53 and #54. The curve #c is the caller's to define, before or after the
    // edge.
    std::ostringstream s;
    s << "#" << e << "=EDGE_CURVE('',#" << e + 1 << ",#" << e + 2 << ",#" << c << "," << (sense ? ".T." : ".F.") << ");\n"
      << "#" << e + 1 << "=VERTEX_POINT('',#" << e + 3 << ");\n"
      << "#" << e + 2 << "=VERTEX_POINT('',#" << e + 4 << ");\n"
      << "#" << e + 3 << "=CARTESIAN_POINT('',(" << p1 << "));\n"
      << "#" << e + 4 << "=CARTESIAN_POINT('',(" << p2 << "));\n";
    return s.str();
}

constexpr double kPiStep = 3.14159265358979323846;

// Length of the ellipse of half axes a and b from parameter t0 to t1 (Simpson, 20 000 steps).
double EllipseArcLength(double a, double b, double t0, double t1)
{
    // Simpson's rule needs an even number of steps.
    const int n = 20000;
    // The speed of the point (a cos t, b sin t), whose integral over t is the length of the arc.
    auto f = [&](double t) { return std::hypot(a * std::sin(t), b * std::cos(t)); };
    const double h = (t1 - t0) / n;
    // The two ends weigh 1, the odd points 4 and the even ones 2. For a circle, a = b = r, the
    // weights add up to 3n and the result is r (t1 - t0), as it should be.
    double sum = f(t0) + f(t1);
    for (int i = 1; i < n; ++i)
        sum += f(t0 + i * h) * (i % 2 ? 4 : 2);
    return sum * h / 3;
}

}  // namespace

TEST(StepReader, SetMembersKeepTheirEntityNumbers)
{
    // The set names five members, but #99 is not defined and #0 is no entity: both are passed over
    // and three elements remain, in the order of the set.
    StepRead r("#1=GEOMETRIC_CURVE_SET('',(#10,#20,#30,#99,#0));\n"
               "#10=POLYLINE('',(#11,#12,#13));\n#11=CARTESIAN_POINT('',(0.,0.,0.));\n"
               "#12=CARTESIAN_POINT('',(10.,0.,0.));\n#13=CARTESIAN_POINT('',(10.,5.,0.));\n"
               "#20=CIRCLE('',#21,3.);\n" + Placement(21, "1.,2.,3.") +
               "#30=CARTESIAN_POINT('',(7.,8.,9.));\n");
    ASSERT_EQ(r.elems.size(), 3u);
    auto* poly = r.As<CPolyline_type>(0);
    ASSERT_NE(poly, nullptr);
    EXPECT_EQ(poly->GetCount(), 3u);
    // The element carries the number of its curve, not that of the set or of its points.
    EXPECT_EQ(poly->GetId(), 10);
    auto* circle = r.As<CArc_type>(1);
    ASSERT_NE(circle, nullptr);
    EXPECT_TRUE(circle->IsFullCircle());
    EXPECT_NEAR(circle->GetRadius(), 3.0, 1e-9);
    // A full circle starts on its reference direction: centre (1, 2, 3) plus 3 along X gives (4,
    // 2, 3).
    EXPECT_LT(Start(circle).Dist(CVector(4, 2, 3)), 1e-9);
    EXPECT_EQ(circle->GetId(), 20);
    auto* point = r.As<CPoint_type>(2);
    ASSERT_NE(point, nullptr);
    EXPECT_LT(Start(point).Dist(CVector(7, 8, 9)), 1e-12);
    EXPECT_EQ(point->GetId(), 30);
}

TEST(StepReader, EdgesOnLinesAndCircles)
{
    // A line edge is a segment between the vertices, also when they coincide.
    {
        // The vector #12 of the line is not in the data: the vertices alone give the ends of the
        // segment. Both edges share the line #9.
        StepRead r(Edge(1, "0.,0.,0.", "4.,3.,0.", 9) + "#9=LINE('',#11,#12);\n#11=CARTESIAN_POINT('',(0.,0.,0.));\n" +
                   Edge(20, "2.,2.,2.", "2.,2.,2.", 9));
        ASSERT_EQ(r.elems.size(), 2u);
        ASSERT_NE(r.As<CSegment_type>(0), nullptr);
        EXPECT_LT(End(r.elems[0]).Dist(CVector(4, 3, 0)), 1e-12);
        ASSERT_NE(r.As<CSegment_type>(1), nullptr);
        // An edge of no length is kept as a segment whose start is its end, not dropped.
        EXPECT_LT(Start(r.elems[1]).Dist(End(r.elems[1])), 1e-12);
    }
    // A circle of radius 5 about (0, 0, 0) in XY: coinciding vertices a full circle; distinct
    // ones an arc whose middle lies on the side of the sense.
    const std::string circle = "#50=CIRCLE('',#51,5.);\n" + Placement(51, "0.,0.,0.");
    // The middle is left empty for the full circle, where it is not compared. In the last row the
    // arc runs counter-clockwise from 90 to 360 degrees, so its middle lies at 225 degrees, about
    // (-3.54, -3.54).
    struct {
        const char* from;
        const char* to;
        bool sense;
        bool full;
        CVector middle;
    } rows[] = {
        {"5.,0.,0.", "5.,0.,0.", true, true, {}},
        {"5.,0.,0.", "-5.,0.,0.", true, false, {0, 5, 0}},
        {"5.,0.,0.", "-5.,0.,0.", false, false, {0, -5, 0}},
        {"0.,5.,0.", "5.,0.,0.", true, false, {-5 / std::sqrt(2.0), -5 / std::sqrt(2.0), 0}},
    };
    for (const auto& row : rows) {
        // Names the row in a failure message, since all rows share the same checks.
        SCOPED_TRACE(std::string(row.from) + " " + row.to + (row.sense ? " T" : " F"));
        StepRead r(Edge(1, row.from, row.to, 50, row.sense) + circle);
        ASSERT_EQ(r.elems.size(), 1u);
        auto* arc = r.As<CArc_type>(0);
        ASSERT_NE(arc, nullptr);
        EXPECT_EQ(arc->IsFullCircle() != 0, row.full);
        // The sign of the radius is left out of the check; the side of the arc is checked through
        // its middle.
        EXPECT_NEAR(std::fabs(arc->GetRadius()), 5.0, 1e-9);
        if (!row.full) {
            EXPECT_LT(Middle(arc).Dist(row.middle), 1e-9);
        }
    }
}

TEST(StepReader, SplinesBecomeSegmentsArcsAndCircles)
{
    // The cosine of 45 degrees, the middle weight that turns a quadratic with a square corner into
    // an exact quarter circle. Halfway, x is (10 + 2w * 10 + 0) / (2 + 2w) = 7.071, which is 10
    // times the cosine of 45 degrees.
    const double w = std::sqrt(0.5);
    std::ostringstream quarter;
    // Seventeen digits carry a double through text without loss. The default of six would write
    // the weight as 0.707107 and move the curve slightly off the circle.
    quarter.precision(17);
    // A rational quadratic quarter circle of radius 10 about the origin, as a complex instance.
    quarter << "#1=GEOMETRIC_CURVE_SET('',(#10,#20,#30));\n"
            << "#10=B_SPLINE_CURVE_WITH_KNOTS('',1,(#11,#12),.UNSPECIFIED.,.F.,.F.,(2,2),(0.,1.),.UNSPECIFIED.);\n"
            << "#11=CARTESIAN_POINT('',(0.,0.,0.));\n#12=CARTESIAN_POINT('',(3.,4.,0.));\n"
            << "#20=(BOUNDED_CURVE()B_SPLINE_CURVE(2,(#21,#22,#23),.CIRCULAR_ARC.,.F.,.F.)"
            << "B_SPLINE_CURVE_WITH_KNOTS((3,3),(0.,1.),.UNSPECIFIED.)CURVE()GEOMETRIC_REPRESENTATION_ITEM()"
            << "RATIONAL_B_SPLINE_CURVE((1.," << w << ",1.))REPRESENTATION_ITEM(''));\n"
            << "#21=CARTESIAN_POINT('',(10.,0.,0.));\n#22=CARTESIAN_POINT('',(10.,10.,0.));\n"
            << "#23=CARTESIAN_POINT('',(0.,10.,0.));\n";
    // A closed circle of radius 2 about (1, 1, 0) of four rational quarters.
    quarter << "#30=(BOUNDED_CURVE()B_SPLINE_CURVE(2,(#31,#32,#33,#34,#35,#36,#37,#38,#39),.CIRCULAR_ARC.,.T.,.F.)"
            << "B_SPLINE_CURVE_WITH_KNOTS((3,2,2,2,3),(0.,1.,2.,3.,4.),.UNSPECIFIED.)CURVE()"
            << "GEOMETRIC_REPRESENTATION_ITEM()RATIONAL_B_SPLINE_CURVE((1.," << w << ",1.," << w << ",1.," << w
            << ",1.," << w << ",1.))REPRESENTATION_ITEM(''));\n";
    // Points of even index lie on the circle and weigh 1; those of odd index are the corners of
    // the square around it and weigh w. The last point repeats the first, which closes the curve.
    const double pts[9][2] = {{3, 1}, {3, 3}, {1, 3}, {-1, 3}, {-1, 1}, {-1, -1}, {1, -1}, {3, -1}, {3, 1}};
    for (int i = 0; i < 9; ++i)
        quarter << "#" << 31 + i << "=CARTESIAN_POINT('',(" << pts[i][0] << "," << pts[i][1] << ",0.));\n";
    StepRead r(quarter.str());
    ASSERT_EQ(r.elems.size(), 3u);
    // The curve of degree 1 with two poles is a straight line, hence a segment and not a spline.
    auto* seg = r.As<CSegment_type>(0);
    ASSERT_NE(seg, nullptr);
    EXPECT_LT(End(seg).Dist(CVector(3, 4, 0)), 1e-9);
    auto* arc = r.As<CArc_type>(1);
    ASSERT_NE(arc, nullptr);
    EXPECT_FALSE(arc->IsFullCircle());
    // The radius is allowed 1e-3 while the ends are held to 1e-6: the arc must start and stop
    // where the spline does, its radius may be slightly off.
    EXPECT_NEAR(arc->GetRadius(), 10.0, 1e-3);
    EXPECT_LT(Start(arc).Dist(CVector(10, 0, 0)), 1e-6);
    EXPECT_LT(End(arc).Dist(CVector(0, 10, 0)), 1e-6);
    // A middle at distance 10 with x and y both positive is on the short arc; that of the other
    // three quarters would be near (-7.07, -7.07).
    const CVector m = Middle(arc);
    EXPECT_NEAR(m.Length(), 10.0, 1e-3);
    EXPECT_GT(m.x, 1);
    EXPECT_GT(m.y, 1);
    auto* circle = r.As<CArc_type>(2);
    ASSERT_NE(circle, nullptr);
    EXPECT_TRUE(circle->IsFullCircle());
    EXPECT_NEAR(circle->GetRadius(), 2.0, 1e-3);
}

TEST(StepReader, AnEllipseEdgeIsASplineOnTheEllipse)
{
    // Semi-axes 6 along X and 2 along Y about (1, 1, 0); the edge runs from (7, 1) to (1, 3)
    // counter-clockwise (a quarter), then clockwise (three quarters).
    const std::string ellipse = "#50=ELLIPSE('',#51,6.,2.);\n" + Placement(51, "1.,1.,0.");
    // The vertices stay the same and only the sense flag changes, so the two runs cover
    // complementary parts of the ellipse.
    for (bool sense : {true, false}) {
        SCOPED_TRACE(sense);
        StepRead r(Edge(1, "7.,1.,0.", "1.,3.,0.", 50, sense) + ellipse);
        ASSERT_EQ(r.elems.size(), 1u);
        auto* s = r.As<CSpline_type>(0);
        ASSERT_NE(s, nullptr);
        const CPolyline_type* pl = s->GetPolyline();
        ASSERT_NE(pl, nullptr);
        // With only a few points the curve could pass the checks below without following the
        // ellipse.
        ASSERT_GT(pl->GetCount(), 10u);
        EXPECT_LT(pl->GetPoint(0).Dist(CVector(7, 1, 0)), 0.0005);
        EXPECT_LT(pl->GetPoint(pl->GetCount() - 1).Dist(CVector(1, 3, 0)), 0.0005);
        double minY = 1e9;
        // Checks the vertices of the polyline, not the chords between them.
        for (UINT i = 0; i < pl->GetCount(); ++i) {
            const CVector p = pl->GetPoint(i);
            // Scales the ellipse to the unit circle about its centre: (7, 1) becomes u = 1, v = 0.
            const double u = (p.x - 1) / 6, v = (p.y - 1) / 2;
            // The distance to the ellipse, to first order: the implicit value over its gradient.
            const double g = std::hypot(2 * u / 6, 2 * v / 2);
            EXPECT_LT(std::fabs(u * u + v * v - 1) / g, 0.0005) << i;
            minY = std::min(minY, p.y);
        }
        // The quarter stays above the centre; the three quarters pass below it.
        if (sense) {
            // The quarter is lowest at its start, where y is 1; the small margin is for rounding.
            EXPECT_GT(minY, 1 - 1e-6);
        }
        else
            EXPECT_LT(minY, -0.9);
    }
}

TEST(StepReader, TrimmedLinesAndCirclesAndTheTolerance)
{
    // A trimmed line from parameter 0 to 10 on a vector of magnitude 1, and of magnitude 2
    // (the line's point at t is its origin plus t times its vector).
    {
        // Both lines use the point #12 and the unit direction #14 and differ in magnitude only. At
        // parameter 10 the first reaches (1, 1, 1) + 10 * (0, 0.6, 0.8) = (1, 7, 9), the second
        // twice as far, (1, 13, 17).
        StepRead r("#1=GEOMETRIC_SET('',(#10,#20));\n"
                   "#10=TRIMMED_CURVE('',#11,(PARAMETER_VALUE(0.)),(PARAMETER_VALUE(10.)),.T.,.PARAMETER.);\n"
                   "#11=LINE('',#12,#13);\n#12=CARTESIAN_POINT('',(1.,1.,1.));\n#13=VECTOR('',#14,1.);\n"
                   "#14=DIRECTION('',(0.,0.6,0.8));\n"
                   "#20=TRIMMED_CURVE('',#21,(PARAMETER_VALUE(0.)),(PARAMETER_VALUE(10.)),.T.,.PARAMETER.);\n"
                   "#21=LINE('',#12,#23);\n#23=VECTOR('',#14,2.);\n");
        ASSERT_EQ(r.elems.size(), 2u);
        ASSERT_NE(r.As<CSegment_type>(0), nullptr);
        // The number is that of the trimmed curve #10, not of the line #11 beneath it.
        EXPECT_EQ(r.elems[0]->GetId(), 10);
        EXPECT_LT(End(r.elems[0]).Dist(CVector(1, 7, 9)), 1e-9);
        EXPECT_LT(End(r.elems[1]).Dist(CVector(1, 13, 17)), 1e-9);
    }
    // A trimmed circle whose trims lie 1e-4 apart is a full circle with the first tolerance,
    // an arc once an uncertainty of 1.E-07 stands before its set.
    const std::string circle = "#30=CIRCLE('',#31,5.);\n" + Placement(31, "0.,0.,0.") +
                               "#40=TRIMMED_CURVE('',#30,(#41),(#42),.T.,.CARTESIAN.);\n"
                               "#41=CARTESIAN_POINT('',(5.,0.,0.));\n#42=CARTESIAN_POINT('',(5.,0.0001,0.));\n";
    // Kept apart from the circle so that it can be placed between the two sets that use the same
    // trimmed curve.
    const std::string uncertainty =
        "#20=UNCERTAINTY_MEASURE_WITH_UNIT(LENGTH_MEASURE(1.E-07),#21,'distance_accuracy_value','');\n";
    {
        // The order matters: #1 comes before the uncertainty #20 and #60 after it. The same curve
        // #40 is thus read twice, under two tolerances, and gives two elements.
        StepRead r("#1=GEOMETRIC_SET('',(#40));\n" + uncertainty + circle + "#60=GEOMETRIC_SET('',(#40));\n");
        ASSERT_EQ(r.elems.size(), 2u);
        ASSERT_NE(r.As<CArc_type>(0), nullptr);
        EXPECT_TRUE(r.As<CArc_type>(0)->IsFullCircle());
        EXPECT_EQ(r.elems[0]->GetId(), 40);
        ASSERT_NE(r.As<CArc_type>(1), nullptr);
        // The gap of 1e-4 between the trims is above 1e-7, so the ends no longer count as one
        // point.
        EXPECT_FALSE(r.As<CArc_type>(1)->IsFullCircle());
    }
    // Parameter trims of a circle, in radians from the reference direction, by the sense.
    {
        // Both curves are trimmed from 0 to a quarter turn. With .T. the angle runs
        // counter-clockwise and ends at (0, 5); with .F. it runs clockwise and ends at (0, -5).
        StepRead r(circle + "#1=GEOMETRIC_SET('',(#70,#80));\n"
                   "#70=TRIMMED_CURVE('',#30,(PARAMETER_VALUE(0.)),(PARAMETER_VALUE(1.5707963267948966)),.T.,.PARAMETER.);\n"
                   "#80=TRIMMED_CURVE('',#30,(PARAMETER_VALUE(0.)),(PARAMETER_VALUE(1.5707963267948966)),.F.,.PARAMETER.);\n");
        ASSERT_EQ(r.elems.size(), 2u);
        ASSERT_NE(r.As<CArc_type>(0), nullptr);
        EXPECT_LT(End(r.elems[0]).Dist(CVector(0, 5, 0)), 1e-9);
        EXPECT_LT(Middle(r.As<CArc_type>(0)).Dist(CVector(5 / std::sqrt(2.0), 5 / std::sqrt(2.0), 0)), 1e-9);
        EXPECT_LT(End(r.elems[1]).Dist(CVector(0, -5, 0)), 1e-9);
    }
}

TEST(StepReader, OtherEntitiesMakeNothingAndTheRestIsRead)
{
    // The edges #20, #30 and #40 have sound vertices but lie on a parabola, a hyperbola and a
    // plane, so they make nothing. What remains is the point #53, listed by #52, and the edge #60.
    StepRead r("#1=PARABOLA('',#5,2.);\n" + Placement(5, "0.,0.,0.") +
               "#10=HYPERBOLA('',#5,2.,1.);\n#11=PLANE('',#5);\n#12=ADVANCED_FACE('',(#13),#11,.T.);\n" +
               Edge(20, "0.,0.,0.", "1.,0.,0.", 1) + Edge(30, "0.,0.,0.", "1.,0.,0.", 10) +
               Edge(40, "0.,0.,0.", "1.,0.,0.", 11) +
               // A reference to 0 and one beyond the table are never followed.
               "#50=EDGE_CURVE('',#0,#9999999,#0,.T.);\n#51=GEOMETRIC_SET('',(#0,#88888888,$));\n"
               "#52=POINT('',(#53,#1));\n#53=CARTESIAN_POINT('',(1.,2.,3.));\n" +
               Edge(60, "0.,0.,0.", "0.,2.,0.", 65) + "#65=LINE('',#21,#21);\n");
    ASSERT_EQ(r.elems.size(), 2u);
    ASSERT_NE(r.As<CPoint_type>(0), nullptr);
    // The parabola #1, listed by #52 next to this point, adds nothing and does not stop the point
    // from being read.
    EXPECT_LT(Start(r.elems[0]).Dist(CVector(1, 2, 3)), 1e-12);
    // The line #65 names a vertex as both its origin and its vector, yet its edge still gives a
    // segment.
    ASSERT_NE(r.As<CSegment_type>(1), nullptr);
}

namespace {

// Gives an empty string when the file cannot be opened. The binary mode keeps the bytes as they
// stand.
std::string FileText(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// The DATA section of a file (what lies between "DATA;" and its "ENDSEC;").
std::string DataOf(const std::string& file)
{
    // The search for "ENDSEC;" starts at "DATA;" so as to pass over the one that closes the
    // header. Five is the length of "DATA;" itself; when either mark is missing the result is
    // empty.
    const size_t a = file.find("DATA;");
    const size_t b = file.find("ENDSEC;", a == std::string::npos ? 0 : a);
    return a == std::string::npos || b == std::string::npos ? std::string() : file.substr(a + 5, b - a - 5);
}

}  // namespace

TEST(StepReader, TheExportReadsBack)
{
    ScratchHome home("stepread");
    // Owns the elements added below until DeleteAll at the end of the test.
    CGrElemTree list;
    list.AddTail(new CSegment_type(CVector(0, 0, 0), CVector(10, 0, 0)));
    // An arc through three points: a half circle of radius 5 about (15, 0, 0), its middle at (15,
    // 5, 0).
    list.AddTail(new CArc_type(CVector(10, 0, 0), CVector(15, 5, 0), CVector(20, 0, 0)));
    const CVector pts[] = {{0, 0, 1}, {5, 5, 1}, {10, 0, 1}};
    list.AddTail(new CPolyline_type(3, pts));
    list.AddTail(new CPoint_type(3, 4, 5));
    auto* circle = new CArc_type();
    circle->SetCircle(CVector(4, 0, 2), CVector(0, 0, 2), CVector(0, 0, 1));
    list.AddTail(circle);
    const CVector through[] = {{0, 0, 0}, {3, 5, 0}, {7, -2, 0}, {12, 4, 0}};
    list.AddTail(new CSpline_type(through, 4));
    const std::string path = home.path() + "/wire.stp";
    ASSERT_TRUE(WriteStepFile(path.c_str(), &list));
    // StepRead puts a header of its own around the data, so the file's header must be cut off
    // first.
    StepRead r(DataOf(FileText(path)));
    ASSERT_EQ(r.elems.size(), 6u);
    // Each element comes back once, of its kind, with its ends (in the file's order).
    std::vector<bool> used(r.elems.size(), false);
    for (POSITION pos = list.GetHeadPosition(); pos;) {
        CGraphicElem* e = list.GetNext(pos);
        bool found = false;
        // Looks for the first free element of the same type with the same ends. The order of the
        // file is not assumed, and equal counts with one match each leave none over.
        for (size_t i = 0; i < r.elems.size() && !found; ++i)
            if (!used[i] && r.elems[i]->GetType() == e->GetType() && Start(r.elems[i]).Dist(Start(e)) < 1e-9
                && End(r.elems[i]).Dist(End(e)) < 1e-6) {
                used[i] = found = true;
                if (auto* a = dynamic_cast<CArc_type*>(e)) {
                    // The equal GetType values checked above are what allows this unchecked cast.
                    auto* b = static_cast<CArc_type*>(r.elems[i]);
                    EXPECT_EQ(a->IsFullCircle() != 0, b->IsFullCircle() != 0);
                    EXPECT_NEAR(std::fabs(a->GetRadius()), std::fabs(b->GetRadius()), 1e-9);
                    // Type, ends and radius would also fit the arc on the other side of the chord,
                    // so open arcs are compared by their middle too.
                    if (!a->IsFullCircle()) {
                        EXPECT_LT(Middle(a).Dist(Middle(b)), 1e-6);
                    }
                }
            }
        EXPECT_TRUE(found) << static_cast<int>(e->GetType());
    }
    list.DeleteAll();
}

TEST(StepReader, WireFilesOfOpenCascade)
{
    // "command -v" fails when the program is not on the path; the test is then skipped, not
    // failed.
    if (std::system("command -v occt-draw >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "occt-draw missing";
    ScratchHome home("stepocc");
    // Draw loads its plug-ins by their unversioned names, which only the development packages
    // provide: the tests point it at links of their own.
    const std::string lib = home.path() + "/lib";
    std::filesystem::create_directories(lib);
    // The directory must exist, as the iterator throws otherwise.
    for (const auto& f : std::filesystem::directory_iterator("/usr/lib/x86_64-linux-gnu")) {
        const std::string name = f.path().filename().string();
        // Takes names ending exactly in ".so.7" and cuts the last two characters: libTKMath.so.7
        // is linked as libTKMath.so. A longer version suffix does not match.
        if (name.rfind("libTK", 0) == 0 && name.size() > 5 && name.compare(name.size() - 5, 5, ".so.7") == 0)
            std::filesystem::create_symlink(f.path(), lib + "/" + name.substr(0, name.size() - 2));
    }
    const std::string out = home.path() + "/occ.stp";
    const std::string tcl = home.path() + "/w.tcl";
    // The stream is a temporary that closes at the end of this statement, so the script is
    // complete on disk before Draw starts.
    std::ofstream(tcl) << "pload MODELING DATAEXCHANGE\n"
                          "vertex v1 0 0 0\nvertex v2 10 0 0\nedge e1 v1 v2\n"
                          "circle c 0 0 0 0 0 1 5\nmkedge e2 c 0 3.141592653589793\n"
                          "circle c2 30 0 0 0 0 1 2\nmkedge e3 c2\n"
                          "ellipse el 20 0 0 0 0 1 6 2\nmkedge e4 el 0 1.5707963267948966\n"
                          "compound e1 e2 e3 e4 w\nstepwrite a w " << out << "\nexit\n";
    // The library path is set for this one command and leaves the environment of the test alone.
    ASSERT_EQ(std::system(("LD_LIBRARY_PATH='" + lib + "' occt-draw -b -f '" + tcl + "' >/dev/null 2>&1").c_str()), 0);
    StepRead r(DataOf(FileText(out)));
    // The line, the half circle, the full circle and the quarter of the ellipse.
    ASSERT_EQ(r.elems.size(), 4u);
    // The elements are expected in the order in which the compound lists its edges.
    ASSERT_NE(r.As<CSegment_type>(0), nullptr);
    EXPECT_LT(Start(r.elems[0]).Dist(CVector(0, 0, 0)), 1e-6);
    EXPECT_LT(End(r.elems[0]).Dist(CVector(10, 0, 0)), 1e-6);
    auto* arc = r.As<CArc_type>(1);
    ASSERT_NE(arc, nullptr);
    EXPECT_FALSE(arc->IsFullCircle());
    EXPECT_NEAR(std::fabs(arc->GetRadius()), 5, 1e-6);
    // The edge covers the parameters 0 to pi, so its middle is at a quarter turn; the lower half
    // would give (0, -5, 0).
    EXPECT_LT(Middle(arc).Dist(CVector(0, 5, 0)), 1e-6);
    auto* circle = r.As<CArc_type>(2);
    ASSERT_NE(circle, nullptr);
    EXPECT_TRUE(circle->IsFullCircle());
    EXPECT_NEAR(std::fabs(circle->GetRadius()), 2, 1e-6);
    auto* quarter = r.As<CSpline_type>(3);
    ASSERT_NE(quarter, nullptr);
    // The length is compared with a numerical integral, so the spline must follow the ellipse
    // between its ends as well: from (26, 0) at parameter 0 to (20, 2) at a quarter turn.
    EXPECT_NEAR(quarter->GetLength(), EllipseArcLength(6, 2, 0, kPiStep / 2), 1e-6);
    EXPECT_LT(Start(quarter).Dist(CVector(26, 0, 0)), 1e-6);
    EXPECT_LT(End(quarter).Dist(CVector(20, 2, 0)), 1e-6);
}

// What OpenCASCADE writes for a lone elliptic edge (a trimmed ellipse in a curve set) and for a
// torus (two seam edges, its closing circles) comes in.
TEST(StepReader, OpenCascadeEllipseInACurveSetAndSeamEdges)
{
    if (std::system("command -v occt-draw >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "occt-draw missing";
    ScratchHome home("stepocc2");
    const std::string lib = home.path() + "/lib";
    std::filesystem::create_directories(lib);
    for (const auto& f : std::filesystem::directory_iterator("/usr/lib/x86_64-linux-gnu")) {
        const std::string name = f.path().filename().string();
        if (name.rfind("libTK", 0) == 0 && name.size() > 5 && name.compare(name.size() - 5, 5, ".so.7") == 0)
            std::filesystem::create_symlink(f.path(), lib + "/" + name.substr(0, name.size() - 2));
    }
    const std::string ellipse = home.path() + "/el.stp", torus = home.path() + "/tor.stp";
    const std::string tcl = home.path() + "/w.tcl";
    std::ofstream(tcl) << "pload MODELING DATAEXCHANGE\n"
                          "ellipse el 0 0 0 0 0 1 20 10\nmkedge e1 el 0 2\ncompound e1 w\n"
                          "stepwrite a w " << ellipse << "\n";
    std::ofstream(home.path() + "/t.tcl") << "pload MODELING DATAEXCHANGE\nptorus t 10 2\nstepwrite a t " << torus << "\nexit\n";
    // Opened for appending: a plain ofstream would empty the script written above. Draw needs the
    // final exit to end its run.
    std::ofstream(tcl, std::ios::app) << "exit\n";
    // Each script runs in a Draw of its own, so the two files do not depend on each other.
    for (const std::string& script : {tcl, home.path() + "/t.tcl"})
        ASSERT_EQ(std::system(("LD_LIBRARY_PATH='" + lib + "' occt-draw -b -f '" + script + "' >/dev/null 2>&1").c_str()), 0);
    {
        const std::string text = FileText(ellipse);
        // Makes certain that the file holds the entities this test is about; if Draw wrote the
        // edge otherwise, the checks below would exercise another path of the reader.
        ASSERT_NE(text.find("GEOMETRIC_CURVE_SET"), std::string::npos);
        ASSERT_NE(text.find("TRIMMED_CURVE"), std::string::npos);
        StepRead r(DataOf(text));
        ASSERT_EQ(r.elems.size(), 1u);
        auto* s = r.As<CSpline_type>(0);
        ASSERT_NE(s, nullptr);
        const double length = EllipseArcLength(20, 10, 0, 2);
        // Checks the integral against a fixed number first, so that an error in EllipseArcLength
        // is not taken for one of the spline.
        EXPECT_NEAR(length, 32.61, 0.005);
        EXPECT_NEAR(s->GetLength(), length, 1e-6);
        EXPECT_LT(Start(s).Dist(CVector(20, 0, 0)), 1e-6);
        // The edge stops at parameter 2, in radians, which is about (-8.32, 9.09).
        EXPECT_LT(End(s).Dist(CVector(20 * std::cos(2.0), 10 * std::sin(2.0), 0)), 1e-6);
        // Every point of it on the ellipse.
        for (int k = 0; k <= 50; ++k) {
            CVector p(0, 0, 0);
            // The position is a fraction of the curve: k / 50.0 goes from 0 to 1, both ends
            // included.
            s->GetPointAt(k / 50.0, &p);
            // The divisors are the squares of the half axes 20 and 10.
            EXPECT_NEAR(p.x * p.x / 400 + p.y * p.y / 100, 1, 1e-6);
        }
    }
    {
        const std::string text = FileText(torus);
        ASSERT_NE(text.find("SEAM_CURVE"), std::string::npos);
        StepRead r(DataOf(text));
        ASSERT_EQ(r.elems.size(), 2u);
        std::vector<double> radii;
        for (size_t i = 0; i < 2; ++i) {
            auto* c = r.As<CArc_type>(i);
            ASSERT_NE(c, nullptr);
            EXPECT_TRUE(c->IsFullCircle());
            radii.push_back(std::fabs(c->GetRadius()));
        }
        // Sorted because the order of the two circles does not matter. One goes around the tube,
        // radius 2; the other is the outer equator, radius 10 + 2 = 12.
        std::sort(radii.begin(), radii.end());
        EXPECT_NEAR(radii[0], 2, 1e-6);
        EXPECT_NEAR(radii[1], 12, 1e-6);
    }
}

TEST(StepReader, DamagedFilesNeverCrash)
{
    // Seven elements when undamaged: the four members of the set and the edges #50, #70 and #90.
    // The last reaches the circle #20 through the surface curve #80, and #20 also serves as basis
    // of the trimmed curve #40.
    const std::string data =
        "#1=GEOMETRIC_CURVE_SET('',(#10,#20,#30,#40));\n"
        "#10=POLYLINE('',(#11,#12,#13));\n#11=CARTESIAN_POINT('',(0.,0.,0.));\n"
        "#12=CARTESIAN_POINT('',(10.,0.,0.));\n#13=CARTESIAN_POINT('',(10.,5.,0.));\n"
        "#20=CIRCLE('',#21,3.);\n" + Placement(21, "1.,2.,3.") +
        "#30=B_SPLINE_CURVE_WITH_KNOTS('',2,(#11,#12,#13),.UNSPECIFIED.,.F.,.F.,(3,3),(0.,1.),.UNSPECIFIED.);\n"
        "#40=TRIMMED_CURVE('',#20,(PARAMETER_VALUE(0.)),(PARAMETER_VALUE(2.)),.T.,.PARAMETER.);\n" +
        Edge(50, "7.,1.,0.", "1.,3.,0.", 60) + "#60=ELLIPSE('',#21,6.,2.);\n" + Edge(70, "4.,2.,3.", "-2.,2.,3.", 20) +
        "#80=SURFACE_CURVE('',#20,(#81),.CURVE_3D.);\n" + Edge(90, "4.,2.,3.", "4.,2.,3.", 80);
    {
        // Shows that the undamaged text is read in full; otherwise the damaged copies might be
        // turned down early and test little.
        StepRead whole(data);
        EXPECT_EQ(whole.elems.size(), 7u);
    }
    // The seed is fixed, so each run makes the same damage and a failing k can be repeated.
    std::mt19937 rng(20261217);
    for (int k = 0; k < 3000; ++k) {
        std::string d = data;
        if (k % 2 == 0) {
            // Even rounds cut the text at a random place, in the middle of a number or a reference
            // too. The length may be 0, which leaves an empty section.
            d.resize(rng() % d.size());
        } else {
            // Odd rounds overwrite one to six characters, as the limit is drawn again at each
            // pass. The replacements are the 21 characters that make up STEP syntax and numbers,
            // so the damage tends to alter references and structure.
            for (int f = 0; f < 1 + static_cast<int>(rng() % 6); ++f)
                d[rng() % d.size()] = "#(),;'.0123456789E-$*"[rng() % 21];
        }
        StepRead r(d);
        // The number of elements is left open, as it depends on the damage. What counts is that
        // reading and deleting them comes to an end and that none is null.
        for (CGraphicElem* e : r.elems)
            ASSERT_NE(e, nullptr);
    }
}

namespace {

// Draw of OpenCASCADE in batch mode over a script; its output, or "" when it did not run.
std::string RunOccDraw(ScratchHome& home, const std::string& script)
{
    // Draw loads its plug-ins by their unversioned names, which only the development packages
    // provide: links of the test's own stand for them.
    const std::string lib = home.path() + "/lib";
    // The links are made on the first call only: later calls share the home, and creating a link
    // that exists would throw.
    if (!std::filesystem::exists(lib)) {
        std::filesystem::create_directories(lib);
        for (const auto& f : std::filesystem::directory_iterator("/usr/lib/x86_64-linux-gnu")) {
            const std::string name = f.path().filename().string();
            if (name.rfind("libTK", 0) == 0 && name.size() > 5 && name.compare(name.size() - 5, 5, ".so.7") == 0)
                std::filesystem::create_symlink(f.path(), lib + "/" + name.substr(0, name.size() - 2));
        }
    }
    // Each call overwrites the script and output of the one before, so calls that share a home
    // must run one after another.
    const std::string tcl = home.path() + "/run.tcl", out = home.path() + "/run.out";
    std::ofstream(tcl) << "pload MODELING DATAEXCHANGE\n" << script << "\nexit\n";
    // Standard output and errors go to the same file, which lets a caller show Draw's messages
    // when an expected result is missing.
    if (std::system(("LD_LIBRARY_PATH='" + lib + "' occt-draw -b -f '" + tcl + "' >'" + out + "' 2>&1").c_str()) != 0)
        return "";
    return FileText(out);
}

double TotalLength(const StepRead& r)
{
    double total = 0;
    // Elements that are not a CGeometrie have no length here and are passed over.
    for (CGraphicElem* e : r.elems)
        if (auto* g = dynamic_cast<CGeometrie*>(e))
            total += g->GetLength();
    return total;
}

}  // namespace

// Shapes written by OpenCASCADE, as single shapes and as assemblies (one part placed several
// times, nested assemblies, whole spheres): the curves read have the length that OpenCASCADE
// finds in the same file, each edge once per instance.
TEST(StepReader, AssembliesAndSpheresAsOpenCascadeReadsThem)
{
    if (std::system("command -v occt-draw >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "occt-draw missing";
    ScratchHome home("stepasm");
    // The assembly flag is handed to Draw's write.step.assembly. An instance count of -1 means
    // that only a lower bound is checked.
    const struct {
        const char* name;
        int assembly;
        const char* build;  // makes the shape x
        int instances;      // NEXT_ASSEMBLY_USAGE_OCCURRENCE records expected
    } cases[] = {
        {"sphere", 0, "psphere x 10", 0},
        {"moved_sphere", 0, "psphere x 7\nttranslate x 3 4 5\ntrotate x 0 0 0 1 1 0 40", 0},
        {"box", 0, "box x 10 20 30", 0},
        {"boxes", 1,
         "box b 10 20 30\ncopy b b2\nttranslate b2 40 0 0\ntrotate b2 0 0 0 0 0 1 30\ncopy b b3\n"
         "trotate b3 0 0 0 1 0 0 75\nttranslate b3 0 -50 7\ncompound b b2 b3 x",
         3},
        {"sectors", 1,
         "pcylinder c 5 20 120\ncopy c c2\nttranslate c2 0 0 40\ntrotate c2 0 0 0 0 1 0 90\ncompound c c2 x", 2},
        {"spheres", 1, "psphere s 4\ncopy s s2\nttranslate s2 20 0 0\ntrotate s2 0 0 0 1 0 0 60\ncompound s s2 x", 2},
        {"nested", 1,
         "polyline pl 0 0 0 20 0 0 10 15 0 0 0 0\nmkplane f pl\nprism p f 0 0 25\ncopy p p2\n"
         "trotate p2 0 0 0 1 0 0 90\nttranslate p2 5 5 5\npsphere s 6\nttranslate s -30 0 0\n"
         "compound p p2 s inner\ncopy inner inner2\nttranslate inner2 0 100 0\ntrotate inner2 0 0 0 0 0 1 45\n"
         "compound inner inner2 x",
         -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = home.path() + "/" + c.name + ".stp";
        // Draw builds the shape, writes it, reads the same file back and prints the length of its
        // edges, so both readers work from one file. With -skip, an edge shared by two faces
        // counts once: the box of 10 by 20 by 30 gives 4 * 60 = 240.
        const std::string out = RunOccDraw(home, std::string(c.build) + "\nparam write.step.assembly " +
                                                      std::to_string(c.assembly) + "\nstepwrite a x " + file +
                                                      "\nstepread " + file + " r *\nputs [lprops r_1 -skip]");
        // Also catches a Draw that failed, since RunOccDraw then returns an empty string.
        const size_t mass = out.find("Mass :");
        ASSERT_NE(mass, std::string::npos) << out;
        // Six is the length of "Mass :"; atof passes over the blanks that follow and stops after
        // the number.
        const double reference = std::atof(out.c_str() + mass + 6);
        // A reference of 0 would make the relative tolerance below 0 as well and say nothing about
        // the shape.
        ASSERT_GT(reference, 0);
        const std::string text = FileText(file);
        size_t usages = 0;
        // Counts the usage records in the text, which shows that the parts were really written as
        // placed instances and not as one flat shape.
        for (size_t at = text.find("NEXT_ASSEMBLY_USAGE_OCCURRENCE"); at != std::string::npos;
             at = text.find("NEXT_ASSEMBLY_USAGE_OCCURRENCE", at + 1))
            ++usages;
        if (c.instances >= 0)
            EXPECT_EQ(usages, static_cast<size_t>(c.instances));
        else
            EXPECT_GT(usages, 3u);
        StepRead r(DataOf(text));
        // The tolerance is relative, one in a thousand: 0.24 for the box of length 240. A part
        // placed twice but read once would miss by far more.
        EXPECT_NEAR(TotalLength(r), reference, reference * 1e-3);
    }
    // The package's own sample files.
    const std::string samples = "/usr/share/opencascade/data/step";
    // Without the directory this part does nothing and the test rests on the shapes above.
    if (std::filesystem::is_directory(samples))
        for (const auto& f : std::filesystem::directory_iterator(samples)) {
            const std::string file = f.path().string();
            SCOPED_TRACE(file);
            // These files exist already, so Draw only reads them and measures; its length is again
            // the reference.
            const std::string out = RunOccDraw(home, "stepread " + file + " r *\nputs [lprops r_1 -skip]");
            const size_t mass = out.find("Mass :");
            ASSERT_NE(mass, std::string::npos) << out;
            const double reference = std::atof(out.c_str() + mass + 6);
            StepRead r(DataOf(FileText(file)));
            EXPECT_NEAR(TotalLength(r), reference, reference * 1e-3);
        }
}
