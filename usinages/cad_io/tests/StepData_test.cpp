// STEP records and the wireframe export.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "CadTestUtil.h"
#include "base/CArchive.h"
#include "base/CFile.h"
#include "cad_io/StepData.h"
#include "geometry/Arc_type.h"
#include "geometry/GrElemTree.h"
#include "geometry/Point_type.h"
#include "geometry/Polyline_type.h"
#include "geometry/Segment_type.h"
#include "geometry/Spline_type.h"
#include "geometry/Text_type.h"

using namespace cadtest;

namespace {

void LoadStepData(CStepTable& t, const std::string& text)
{
    CMemFile mem;
    mem.Write(text.data(), static_cast<UINT>(text.size()));
    // Writing leaves the position at the end. Without going back to the start the archive would
    // find nothing to read.
    mem.Seek(0, CFile::begin);
    CArchive ar(&mem, CArchive::load);
    StepLoadData(t, ar);
}

// Copies the parameters into std::string so that a whole list can be compared, and printed on
// failure, in one statement.
std::vector<std::string> Params(const char* rec)
{
    std::vector<CString> p;
    StepSplitParams(rec, p);
    std::vector<std::string> v;
    for (const CString& s : p)
        v.emplace_back(static_cast<const char*>(s));
    return v;
}

// The export writes the time into its header. A fixed instant makes that line predictable.
std::time_t FixedClock()
{
    return 1700000000;
}

// Takes over the elements passed to Add(), which the tests create with new; the destructor deletes
// them through the tree. An element must therefore not be added to two lists.
struct ElemList {
    CGrElemTree tree;
    ~ElemList() { tree.DeleteAll(); }
    void Add(CGraphicElem* e) { tree.AddTail(e); }
};

// Writes the list to the scratch folder and returns the whole file as text. The base name matters,
// since it appears in the header: seg.stp gives 'seg'.
std::string Export(ElemList& l, const char* name = "part.stp")
{
    StepExport_SetClock(FixedClock);
    const std::string path = ScratchDir() + "/" + name;
    EXPECT_TRUE(WriteStepFile(path.c_str(), &l.tree));
    // Reached even if the write failed, because EXPECT_TRUE does not leave the function. The fixed
    // clock thus never stays set for later tests.
    StepExport_SetClock(nullptr);
    return ReadFile(path);
}

std::vector<std::string> Lines(const std::string& s)
{
    std::vector<std::string> v;
    size_t a = 0;
    while (a < s.size()) {
        size_t b = s.find("\r\n", a);
        // Text after the last CR LF is kept as a line of its own. Text that ends in CR LF gives no
        // extra empty line, as a then equals the size and the loop stops.
        if (b == std::string::npos) {
            v.push_back(s.substr(a));
            break;
        }
        v.push_back(s.substr(a, b - a));
        a = b + 2;
    }
    return v;
}

}  // namespace

TEST(StepRecords, NamesLoadingAndSplitting)
{
    EXPECT_TRUE(IsStepFile("PART.STP"));
    EXPECT_TRUE(IsStepFile("part.step"));
    // All capitals or all small letters are accepted, but not a mixture.
    EXPECT_FALSE(IsStepFile("part.Stp"));
    EXPECT_FALSE(IsStepFile("part.igs"));

    CStepTable t;
    // Covers several cases in one input: a numbered record in the header, two records on one line,
    // one record over three lines, a number used twice, and a very large number.
    LoadStepData(t, "ISO-10303-21;\nHEADER;\n#99=FILE_NAME('x');\nENDSEC;\nDATA;\n"
            "#1=CARTESIAN_POINT('',(0.,0.,0.));#2=CARTESIAN_POINT('',(1.,0.,0.));\n"
            "#3=LINE('',\n#1,\n#2);\n#7=FIRST();\n#7=SECOND();\n#999999999999=CARTESIAN_POINT('',(1.,2.,3.));\n"
            "ENDSEC;\nEND-ISO-10303-21;\n");
    // The text is looked up by a zero-based index, so record #1 is at 0 and #7 at 6.
    EXPECT_EQ(std::string(StepGetEntityText(t, 0)), "#1=CARTESIAN_POINT('',(0.,0.,0.));");
    EXPECT_EQ(std::string(StepGetEntityText(t, 1)), "#2=CARTESIAN_POINT('',(1.,0.,0.));");
    // The line breaks inside the record are gone.
    EXPECT_EQ(std::string(StepGetEntityText(t, 2)), "#3=LINE('',#1,#2);");
    // When a number is used twice, the later record replaces the earlier one.
    EXPECT_EQ(std::string(StepGetEntityText(t, 6)), "#7=SECOND();");
    EXPECT_TRUE(StepGetEntityText(t, 98).IsEmpty());  // the header is not data
    // The size is the highest record number, not the count of records. A loop up to GetSize()
    // could therefore run for a very long time; Records() holds just the existing ones.
    EXPECT_EQ(t.GetSize(), 999999999999LL);
    EXPECT_EQ(t.Records().size(), 5u);  // no room for the numbers between
    CVector p(0, 0, 0);
    // Points are read by record number, without the shift by one that StepGetEntityText() needs.
    StepReadPoint(999999999999LL, t, &p);
    EXPECT_NEAR_V(p, CVector(1, 2, 3), 0);

    CStepTable five;
    // The outer parenthesis is never closed. The splitter then runs to the end of the text, and
    // the last parameter keeps its closing bracket and semicolon, as (#4);.
    LoadStepData(five, "DATA;\n#5=POINT('',(#4);\nENDSEC;\n");
    EXPECT_EQ(five.GetSize(), 5);
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(StepGetEntityText(five, i).IsEmpty());
    EXPECT_EQ(Params(StepGetEntityText(five, 4)), (std::vector<std::string>{"''", "(#4);"}));

    // Blanks around every part of the record must not end up in the number, the type or the
    // parameters.
    const char* line = "#12 = LINE ( '' , #10 , #11 ) ;";
    EXPECT_EQ(std::string(StepGetEntityNumber(line)), "12");
    EXPECT_EQ(std::string(StepGetEntityType(line)), "LINE");
    EXPECT_EQ(Params(line), (std::vector<std::string>{"''", "#10", "#11"}));
    // Empty parentheses give one empty parameter, not an empty list.
    EXPECT_EQ(Params("#1=CURVE();"), (std::vector<std::string>{""}));
    // A complex record begins with a parenthesis and has no single type name, so the result is
    // empty.
    EXPECT_TRUE(StepGetEntityType("#9=(BOUNDED_CURVE()CURVE());").IsEmpty());

    const auto trim = Params("#5=TRIMMED_CURVE('',#4,(#6,PARAMETER_VALUE(0.)),(#7,PARAMETER_VALUE(1.)),.T.,.CARTESIAN.);");
    // Commas inside nested parentheses do not split: each trim, with its point and its value,
    // remains one parameter.
    ASSERT_EQ(trim.size(), 6u);
    double v = -1;
    long long ref = -1;
    StepReadParameterValue(trim[2].c_str(), &v, &ref);
    EXPECT_EQ(v, 0);
    EXPECT_EQ(ref, 6);
    // The value and the reference may come in either order.
    StepReadParameterValue("(PARAMETER_VALUE(-2.5E-1),#7)", &v, &ref);
    EXPECT_EQ(v, -0.25);
    EXPECT_EQ(ref, 7);
    // One member: a point reference, or a value.
    StepReadParameterValue("(#41)", &v, &ref);
    // The value was -0.25 before this call. A missing member is set to 0 and does not keep the
    // previous result; the same holds for the reference below.
    EXPECT_EQ(v, 0);
    EXPECT_EQ(ref, 41);
    StepReadParameterValue("(PARAMETER_VALUE(3.5))", &v, &ref);
    EXPECT_EQ(v, 3.5);
    EXPECT_EQ(ref, 0);
    EXPECT_TRUE(StepIsTrue(".T."));
    EXPECT_FALSE(StepIsTrue(".F."));
    // The unknown value .U. counts as not true.
    EXPECT_FALSE(StepIsTrue(".U."));
}

TEST(StepRecords, NumbersListsAndCurves)
{
    double x = 9, y = 9, z = 9;
    // Returns how many numbers were read and leaves the remaining arguments alone, so z keeps its
    // 9.
    EXPECT_EQ(StepReadReals("(1.,2.)", &x, &y, &z), 2);
    EXPECT_EQ(x, 1);
    EXPECT_EQ(y, 2);
    EXPECT_EQ(z, 9);

    CStepTable t;
    LoadStepData(t, "DATA;\n#1=CARTESIAN_POINT('',(1.,2.));\n#2=DIRECTION('',(0.,0.,1.));\n#3=DIRECTION('',(1.,0.,0.));\n"
            "#4=AXIS2_PLACEMENT_3D('',#1,#2,#3);\n#5=CIRCLE('',#4,2.5);\n#6=VERTEX_POINT('',#1);\n"
            "#7=AXIS2_PLACEMENT_3D('',#1,#2,$);\n#8=CIRCLE('',#7,1.);\nENDSEC;\n");
    CVector p(9, 9, 9);
    StepReadPoint(1, t, &p);
    // A point with two coordinates gets z = 0. Unlike with StepReadReals(), the old 9 does not
    // survive.
    EXPECT_NEAR_V(p, CVector(1, 2, 0), 0);
    p.Set(9, 9, 9);
    // Record 6 is a vertex and not a placement; its location is found by following the reference
    // to point #1.
    StepReadPlacement(6, t, &p);
    EXPECT_NEAR_V(p, CVector(1, 2, 0), 0);
    // References to 0 or beyond the table read nothing.
    p.Set(9, 9, 9);
    StepReadPoint(0, t, &p);
    StepReadPoint(100, t, &p);
    StepReadPoint(-3, t, &p);
    // The starting value is unchanged after all three calls, so a caller has to set p to something
    // meaningful beforehand.
    EXPECT_NEAR_V(p, CVector(9, 9, 9), 0);

    std::vector<long long> refs;
    StepReadRefList("(#3)", refs);
    EXPECT_EQ(refs, (std::vector<long long>{3}));
    refs.clear();
    StepReadRefList("()", refs);
    // An empty list gives a single reference 0, which reads nothing, as shown above.
    EXPECT_EQ(refs, (std::vector<long long>{0}));
    std::vector<CVector> pts;
    StepReadPointList(t, pts, "(#1,#2)");
    ASSERT_EQ(pts.size(), 2u);
    // #2 is a DIRECTION, yet its three numbers are read like those of a point: the type of the
    // record is not checked.
    EXPECT_NEAR_V(pts[1], CVector(0, 0, 1), 0);

    std::vector<int> mult;
    StepReadIntList(mult, "(3,1,3)");
    std::vector<double> knots;
    EXPECT_TRUE(StepReadRealList(knots, "(0.,0.5,1.)", mult, 100));
    // Each value is repeated by its multiplicity: 0 three times, 0.5 once and 1 three times, seven
    // knots in all and well within the limit of 100.
    EXPECT_EQ(knots, (std::vector<double>{0, 0, 0, 0.5, 1, 1, 1}));
    knots.clear();
    // The multiplicities add up to two thousand million against a limit of 100. The list is
    // refused with nothing added to knots, so a damaged file cannot make the reader fill memory.
    EXPECT_FALSE(StepReadRealList(knots, "(0.,1.)", std::vector<int>{1000000000, 1000000000}, 100));
    EXPECT_TRUE(knots.empty());
    std::vector<double> w;
    // The last argument is the number of weights wanted; the fourth value is ignored.
    StepReadWeights("(1.,0.7,1.,2.)", w, 3);
    EXPECT_EQ(w, (std::vector<double>{1, 0.7, 1}));

    CVector c, a, s;
    StepReadCircle(t, &c, &a, 5, &s);
    EXPECT_NEAR_V(c, CVector(1, 2, 0), 0);
    EXPECT_NEAR_V(a, CVector(0, 0, 1), 0);
    // The start point is the centre plus the radius along the reference direction: 1 + 2.5 = 3.5
    // in x.
    EXPECT_NEAR_V(s, CVector(3.5, 2, 0), 1e-15);
    StepReadCircle(t, &c, &a, 8, &s);  // no reference direction
    // With $ for the direction the start may lie anywhere on the circle, so only its distance from
    // the centre, the radius 1, is checked.
    EXPECT_NEAR(s.Dist(c), 1.0, 1e-12);
    CVector loc, ax, rd;
    // Takes the number of the circle and finds the placement through it.
    StepReadConicPlacement(&loc, &ax, &rd, 5, t);
    EXPECT_NEAR_V(rd, CVector(1, 0, 0), 0);

    std::vector<CString> parts;
    // Each part gets the made-up number #000=, which turns it into a record that the functions for
    // simple records can take apart.
    StepReadHeaderRef("#9=(BOUNDED_CURVE()B_SPLINE_CURVE(3,(#1,#2,#3),.UNSPECIFIED.,.F.,.F.)CURVE());", parts);
    ASSERT_EQ(parts.size(), 3u);
    EXPECT_EQ(std::string(parts[0]), "#000=BOUNDED_CURVE()");
    EXPECT_EQ(std::string(parts[1]), "#000=B_SPLINE_CURVE(3,(#1,#2,#3),.UNSPECIFIED.,.F.,.F.)");
    EXPECT_EQ(std::string(parts[2]), "#000=CURVE()");

    // Without knots: the uniform vector; with multiplicities beyond the control points: refused.
    CStepTable b;
    LoadStepData(b, "DATA;\n#1=CARTESIAN_POINT('',(0.,0.,0.));\n#2=CARTESIAN_POINT('',(1.,1.,0.));\n"
            "#3=CARTESIAN_POINT('',(2.,1.,0.));\n#4=CARTESIAN_POINT('',(3.,0.,0.));\nENDSEC;\n");
    std::vector<CString> uniform = {"#000=B_SPLINE_CURVE(3,(#1,#2,#3,#4),.UNSPECIFIED.,.F.,.F.)"};
    std::vector<C4dVector> cp;
    int n = 0, d = 0;
    std::vector<double> k;
    ASSERT_TRUE(StepReadBSpline(b, cp, &n, &d, k, uniform));
    EXPECT_EQ(n, 4);
    EXPECT_EQ(d, 3);
    // Four poles of degree 3 need 4 + 3 + 1 = 8 knots. They are spaced evenly as (i + 1) / 8, from
    // 0.125 to 1.
    EXPECT_EQ(k, (std::vector<double>{0.125, 0.25, 0.375, 0.5, 0.625, 0.75, 0.875, 1}));
    EXPECT_EQ(cp[2].x, 2);
    // Without a record of weights each pole has weight 1.
    EXPECT_EQ(cp[2].w, 1);
    std::vector<CString> huge = uniform;
    huge.emplace_back("#000=B_SPLINE_CURVE_WITH_KNOTS((1000000000,1000000000),(0.,1.),.UNSPECIFIED.)");
    // Emptied so that the check after the refusal shows that nothing was written.
    k.clear();
    EXPECT_FALSE(StepReadBSpline(b, cp, &n, &d, k, huge));
    EXPECT_TRUE(k.empty());
    // The refusal is counted once in the table's report; the successful read before it added
    // nothing.
    EXPECT_EQ(b.m_Report.m_Damaged, 1);
    // Without a part that describes a B-spline there is nothing to read, and the call fails.
    EXPECT_FALSE(StepReadBSpline(b, cp, &n, &d, k, std::vector<CString>{"#000=CURVE()"}));
}

TEST(StepExport, OneSegmentByteForByte)
{
    ElemList l;
    l.Add(new CSegment_type(0, 0, 0, 10, 0, 0));
    const std::string file = Export(l, "seg.stp");
    const auto lines = Lines(file);
    // Every line ends in CR LF but the last, which has no line end.
    EXPECT_EQ(file.substr(file.size() - 17), "END-ISO-10303-21;");
    // Checks that the first line feed is the second half of the first CR LF. The comparison of all
    // lines below covers the others.
    EXPECT_EQ(file.find('\n'), file.find("\r\n") + 1);
    char when[128];
    const std::time_t t = FixedClock();
    std::tm tm{};
    // Local time, as in the export, so that the expected text fits whatever time zone the test
    // runs in.
    localtime_r(&t, &tm);
    std::strftime(when, sizeof when, "%A, %B %d, %Y, %H:%M", &tm);
    // The segment is written as a unit direction with length 10, a line, and an edge between two
    // vertices. Only the edge #8 goes into the curve set; the other records are reached from it by
    // reference.
    const std::vector<std::string> expected = {
        "ISO-10303-21;",
        "HEADER;",
        "FILE_DESCRIPTION(('STEP AP203'), '1');",
        std::string("FILE_NAME ('seg', '") + when + "', (' '), (''), 'Tornvale_STEP 1.0', 'Tornvale V11', ''); ",
        "FILE_SCHEMA (('CONFIG_CONTROL_DESIGN'));",
        "ENDSEC;",
        "DATA;",
        "#1=DIRECTION('',(1,0,0));",
        "#2=VECTOR ('',#1,10 );",
        "#3=CARTESIAN_POINT('',(0,0,0));",
        "#4=LINE ('',#3,#2);",
        "#5=CARTESIAN_POINT('',(10,0,0));",
        "#6=VERTEX_POINT('',#5);",
        "#7=VERTEX_POINT('',#3);",
        "#8=EDGE_CURVE('',#7,#6,#4,.T.);",
        "#9=GEOMETRIC_CURVE_SET('',(#8));",
        "#10=( LENGTH_UNIT ( ) NAMED_UNIT ( * ) SI_UNIT ( .MILLI., .METRE. ) );",
        "#11=( NAMED_UNIT ( * ) PLANE_ANGLE_UNIT ( ) SI_UNIT ( $, .RADIAN. ) );",
        "#12=( NAMED_UNIT ( * ) SI_UNIT ( $, .STERADIAN. ) SOLID_ANGLE_UNIT ( ) );",
        "#13=UNCERTAINTY_MEASURE_WITH_UNIT (LENGTH_MEASURE( 1.000000000000000100E-005 ), #10, 'distance_accuracy_value', 'NONE');",
        "#14=( GEOMETRIC_REPRESENTATION_CONTEXT ( 3 ) GLOBAL_UNCERTAINTY_ASSIGNED_CONTEXT ( ( #13 ) ) GLOBAL_UNIT_ASSIGNED_CONTEXT ( ( #10, #11, #12))REPRESENTATION_CONTEXT ( 'NONE', 'WORKASPACE' ));",
        "#15=CARTESIAN_POINT ( 'NONE',  ( 0., 0., 0. ) ) ;",
        "#16=DIRECTION ( 'NONE',  ( 1., 0., 0. ) ) ;",
        "#17=DIRECTION ( 'NONE',  ( 0., 0., 1. ) ) ;",
        "#18=AXIS2_PLACEMENT_3D ( 'NONE', #15, #17, #16 ) ;",
        "#19=GEOMETRICALLY_BOUNDED_WIREFRAME_SHAPE_REPRESENTATION('', (#9, #18), #14);",
        "ENDSEC;",
        "END-ISO-10303-21;"};
    EXPECT_EQ(lines, expected);

    // The maker's address is a setting.
    StepExport_SetMakerAddress("x@y");
    // The address fills the last field of FILE_NAME, which is empty in the expected text above.
    EXPECT_NE(Export(l, "seg2.stp").find("'Tornvale V11', 'x@y'); \r\n"), std::string::npos);
    // Clears the setting, which outlives this test and would otherwise show in later exports.
    StepExport_SetMakerAddress(nullptr);
}

TEST(StepExport, CurvesKnotsAndTheCurveSet)
{
    ElemList l;
    // A quarter of a circle of radius 5 about the origin, from 0 to 90 degrees through a point at
    // 45 degrees.
    l.Add(new CArc_type(CVector(5, 0, 0), CVector(5 * std::cos(kPi / 4), 5 * std::sin(kPi / 4), 0), CVector(0, 5, 0)));
    auto* full = new CArc_type();
    full->SetCircle(CVector(3, 0, 0), CVector(1, 0, 0), CVector(0, 0, 1));
    l.Add(full);
    l.Add(new CText_type());  // nothing
    l.Add(new CSegment_type(1, 1, 1, 1, 1, 1));  // no direction: nothing
    const std::string f = Export(l, "arcs.stp");
    EXPECT_NE(f.find("#7=CIRCLE('',#6,5);"), std::string::npos);
    // Trim parameters are given in whole turns: a quarter circle goes from 0 to 0.25, and the full
    // circle below ends at 1.
    EXPECT_NE(f.find("#8=TRIMMED_CURVE('',#7,(#2, PARAMETER_VALUE (0)),(#1, PARAMETER_VALUE (0.25)),.T.,.CARTESIAN.);"),
              std::string::npos) << f;
    EXPECT_NE(f.find("PARAMETER_VALUE (1)),.T.,.CARTESIAN.);"), std::string::npos);
    // Only the two arcs are listed. The text and the segment of zero length leave no reference
    // behind, not even an empty one.
    EXPECT_NE(f.find("#17=GEOMETRIC_CURVE_SET('',(#8,#16));"), std::string::npos);

    // Knots 1.0 and 1.0004 are one knot of multiplicity 2; 1.0005 stays apart.
    const CVector poles[4] = {{0, 0, 0}, {1, 1, 0}, {2, 1, 0}, {3, 0, 0}};
    // The interior value differs from the end knots by 0.0004 and is merged with them, giving four
    // and four.
    const double k1[8] = {0, 0, 0, 0, 1.0, 1.0004, 1.0004, 1.0004};
    ElemList s;
    s.Add(new CSpline_type(poles, 4, k1, 3, 0, 1.0004));
    std::string sf = Export(s, "s1.stp");
    // The merged knot is written with the later value, 1.0004, and not with the 1.0 that came
    // first. The long decimals are the stored double printed in full.
    EXPECT_NE(sf.find(".UNSPECIFIED.,.F.,.U.,(4,4),(0,1.00039999999999996),.UNSPECIFIED.);"), std::string::npos) << sf;
    const double k2[8] = {0, 0, 0, 0, 1.0, 1.0005, 1.0005, 1.0005};
    ElemList s2;
    s2.Add(new CSpline_type(poles, 4, k2, 3, 0, 1.0005));
    sf = Export(s2, "s2.stp");
    // Here the difference is 0.0005 and the knot stays separate. The multiplicities still add up
    // to 8, that is 4 poles + degree 3 + 1.
    EXPECT_NE(sf.find("(4,1,3),(0,1,1.00049999999999994)"), std::string::npos) << sf;
    // One weight of 0.7: the complex rational record.
    const double wp[4][4] = {{0, 0, 0, 1}, {1, 1, 0, 0.7}, {2, 1, 0, 1}, {3, 0, 0, 1}};
    const double k3[8] = {0, 0, 0, 0, 1, 1, 1, 1};
    ElemList s3;
    s3.Add(new CSpline_type(wp, 4, k3, 3, 0, 1));
    sf = Export(s3, "s3.stp");
    EXPECT_NE(sf.find("=(BOUNDED_CURVE() \r\nB_SPLINE_CURVE(3,(#3,#4,#5,#6),.UNSPECIFIED.,.F.,.F.)\r\n"
                      "B_SPLINE_CURVE_WITH_KNOTS((4,4),(0,1),.UNSPECIFIED.)\r\nCURVE()GEOMETRIC_REPRESENTATION_ITEM()\r\n"
                      "RATIONAL_B_SPLINE_CURVE((1,0.699999999999999956,1,1))REPRESENTATION_ITEM(''));"),
              std::string::npos) << sf;

    // Thirty elements: curve-set lines of 76 characters or more, each cut after a ",".
    ElemList many;
    for (int i = 0; i < 30; ++i)
        many.Add(new CPoint_type(i, 0, 0));
    const auto lines = Lines(Export(many, "many.stp"));
    size_t first = 0;
    // The curve set starts on the line that names it and ends on the first line closing with two
    // parentheses and a semicolon.
    while (first < lines.size() && lines[first].find("GEOMETRIC_CURVE_SET") == std::string::npos)
        ++first;
    ASSERT_LT(first, lines.size());
    size_t last = first;
    while (lines[last].substr(lines[last].size() - 3) != "));")
        ++last;
    // The set must really have been wrapped; otherwise the loop below would check nothing.
    EXPECT_GT(last, first);
    // The last line is left out, since it holds what remains and may be short.
    for (size_t i = first; i < last; ++i) {
        EXPECT_GE(lines[i].size(), 76u);
        EXPECT_EQ(lines[i].back(), ',');
    }
}

TEST(StepExport, RoundTripAndFailures)
{
    ElemList l;
    l.Add(new CPoint_type(1.5, -2.25, 3));
    l.Add(new CSegment_type(0, 0, 0, 10, 5, -2));
    l.Add(new CArc_type(CVector(2, 0, 1), CVector(0, 2, 1), CVector(-2, 0, 1)));
    const CVector pts[3] = {{0, 0, 0}, {1, 2, 3}, {4, 5, 6}};
    l.Add(new CPolyline_type(3, pts));
    const CVector poles[5] = {{0, 0, 0}, {1, 2, 0}, {3, 2, 1}, {4, 0, 0}, {6, 1, 0}};
    const double knots[9] = {0, 0, 0, 0, 0.5, 1, 1, 1, 1};
    l.Add(new CSpline_type(poles, 5, knots, 3, 0, 1));
    const std::string file = Export(l, "rt.stp");

    CStepTable t;
    LoadStepData(t, file);
    std::vector<CVector> points;
    long long circle = 0, spline = 0;
    // Goes through the existing records by number. The list holds one arc and one spline, so a
    // single variable is enough for each.
    for (const auto& kv : t.Records()) {
        const CString type = StepGetEntityType(kv.second);
        if (type == "CARTESIAN_POINT") {
            CVector p(0, 0, 0);
            StepReadPoint(kv.first, t, &p);
            points.push_back(p);
        } else if (type == "CIRCLE") {
            circle = kv.first;
        } else if (type == "B_SPLINE_CURVE_WITH_KNOTS") {
            spline = kv.first;
        }
    }
    // Looks for a point anywhere in the file, so the test does not depend on the order or the
    // numbers of the records.
    auto has = [&](const CVector& q) {
        for (const CVector& p : points)
            if (p.Dist(q) < 1e-12)
                return true;
        return false;
    };
    // In order: the point, the end of the segment, both ends and the centre of the arc, the last
    // point of the polyline, and two poles of the spline.
    for (const CVector& q : {CVector(1.5, -2.25, 3), CVector(10, 5, -2), CVector(2, 0, 1), CVector(-2, 0, 1),
                             CVector(0, 0, 1), CVector(4, 5, 6), CVector(3, 2, 1), CVector(6, 1, 0)})
        EXPECT_TRUE(has(q)) << q.x << " " << q.y << " " << q.z;
    ASSERT_GT(circle, 0);
    CVector c, a, s;
    StepReadCircle(t, &c, &a, circle, &s);
    EXPECT_NEAR_V(c, CVector(0, 0, 1), 1e-12);
    EXPECT_NEAR_V(s, CVector(2, 0, 1), 1e-12);
    // The axis may point up or down, so only its size along z is checked.
    EXPECT_NEAR(std::fabs(a.z), 1, 1e-12);
    ASSERT_GT(spline, 0);
    // The plain B-spline record read through the complex-instance reader's parts.
    const CString rec = *t.Find(spline);
    std::vector<CString> params;
    StepSplitParams(rec, params);
    // Parameters 6 and 7 are used below; stopping here avoids an access beyond the end of the
    // list.
    ASSERT_GE(params.size(), 8u);
    // In the plain record the name comes first, then the degree at 1, the poles at 2, the
    // multiplicities at 6 and the knots at 7. They are regrouped into the two parts that the
    // reader expects.
    std::vector<CString> parts = {CString("#000=B_SPLINE_CURVE(") + params[1] + "," + params[2] + ",.U.,.F.,.F.)",
                                  CString("#000=B_SPLINE_CURVE_WITH_KNOTS(") + params[6] + "," + params[7] + ",.U.)"};
    std::vector<C4dVector> cp;
    int n = 0, d = 0;
    std::vector<double> k;
    ASSERT_TRUE(StepReadBSpline(t, cp, &n, &d, k, parts));
    ASSERT_EQ(n, 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_NEAR_V(CVector(cp[i].x, cp[i].y, cp[i].z), poles[i], 1e-12);
    // Five poles of degree 3 need 5 + 3 + 1 = 9 knots, so the written multiplicities must expand
    // to the original count.
    ASSERT_EQ(k.size(), 9u);
    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR(k[i], knots[i], 1e-12);

    // Failures leave no file.
    ElemList empty;
    const std::string none = ScratchDir() + "/none.stp";
    // A list without elements is a failure, and no file with a bare header may remain.
    EXPECT_FALSE(WriteStepFile(none.c_str(), &empty.tree));
    struct stat st;
    // stat() returns nonzero when the name does not exist.
    EXPECT_NE(stat(none.c_str(), &st), 0);
    const std::string missing = ScratchDir() + "/no/such/folder/x.stp";
    // This list exported well above, so the failure comes from the missing folder alone.
    EXPECT_FALSE(WriteStepFile(missing.c_str(), &l.tree));
    EXPECT_NE(stat(missing.c_str(), &st), 0);
    // A full disk is a failure, not a success.
    if (stat("/dev/full", &st) == 0) {
        // This Linux device can be opened, but writing to it reports that no space is left. The
        // export therefore has to notice errors that come after a successful opening.
        EXPECT_FALSE(WriteStepFile("/dev/full", &l.tree));
        EXPECT_EQ(stat("/dev/full", &st), 0);  // a device is never removed
    }
}
