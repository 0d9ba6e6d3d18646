// The members that answer a post-processor's questions, called as the plug-ins call them.
#include <cmath>
#include <cstdlib>
#include <vector>

#include "PpDocTestUtil.h"
#include "geometry/Arc_type.h"
#include "pp_host/MovedArc.h"
#include "tools/Cycles_percages.h"
#include "tools/DrillPhase.h"

namespace {

// The three checks don't stop the test, so one wrong point reports every coordinate that is off.
// With tol 0 the values must be equal, which some tests use where a coordinate has to be passed
// through without any arithmetic.
void ExpectNear(double x, double y, double z, const CVector& e, double tol = 1e-9)
{
    EXPECT_NEAR(x, e.x, tol);
    EXPECT_NEAR(y, e.y, tol);
    EXPECT_NEAR(z, e.z, tol);
}

// The queries of one operation's path, as during its run: the path is the document's
// current path list.
class PpElemTest : public PpDocTest {
protected:
    // The starting state is an identity matrix, no frame, and a walk position of null with element
    // number 0. Tests add elements to op->path afterwards; the document holds the same list, so
    // they are seen at once.
    void SetUp() override
    {
        PpDocTest::SetUp();
        op = AddOp();
        Pp.Set_Usi(op);
        Pp.Set_Pos_Path(nullptr);
        Pp.Elem_Num = 0;
        Pp.Set_GlobMat(CMatrix44());
        Pp.Set_GlobCurRef(nullptr);
        doc.SetCurrentPathList(op->path);
    }
    // The document and Pp let go of the operation and its path before the base class tears down.
    // The split tolerance is put back to 0 here because SetUp doesn't set it.
    void TearDown() override
    {
        doc.SetCurrentPathList(nullptr);
        Pp.Set_Usi(nullptr);
        Pp.Set_GlobMat(CMatrix44());
        Pp.Set_Split_Tolerance(0);
        PpDocTest::TearDown();
    }
    // The record starts zeroed, so pointers that Get_Elem leaves alone are null. Points and spline
    // arrays added to the returned record later belong to the caller, who releases them with
    // Free_Elem_Points and Free_Elem.
    PP_Mivo_ELEMENT_INFOS Elem(unsigned int n)
    {
        PP_Mivo_ELEMENT_INFOS e{};
        EXPECT_EQ(Pp.Get_Elem(n, &e), 0);
        return e;
    }
    // The operation whose path is queried. A test that calls ClearOps has to replace it, and give
    // the new one to Pp and to the document again.
    PpTestOperation* op = nullptr;
};

TEST_F(PpElemTest, ElementsThatDoNotExist)
{
    PP_Mivo_ELEMENT_INFOS e{};
    // On an empty path even element 0 is missing, and the answer is 1. The last value is what -1
    // becomes as an unsigned number, so an index must not be taken as signed.
    for (unsigned int n : {0u, 1u, 1000u, 0xffffffffu})
        EXPECT_EQ(Pp.Get_Elem(n, &e), 1) << n;
    Segment(op, CVector(0, 0, 0), CVector(1, 0, 0));
    Segment(op, CVector(1, 0, 0), CVector(2, 0, 0));
    EXPECT_EQ(Pp.Get_Elem(1, &e), 0);
    EXPECT_EQ(Pp.Get_Elem(2, &e), 1);
    EXPECT_EQ(Pp.Get_Elem_By_Num(2), nullptr);
    // The walk from the current element reaches both directions.
    Pp.Set_Pos_Path(op->path->GetTailPosition());
    // Elem_Num has to name the element that Pos_Path stands on: the tail of a two-element path is
    // number 1. The walk counts from this pair, so a mismatch would return a neighbour instead.
    Pp.Elem_Num = 1;
    EXPECT_EQ(Pp.Get_Elem_By_Num(0), op->path->GetHead());
    EXPECT_EQ(Pp.Get_Elem_By_Num(1), op->path->GetTail());
    // Outside a run there is no path.
    doc.SetCurrentPathList(nullptr);
    // Pp still has the operation with its two segments, yet the answer is 1: elements are looked
    // up in the document's current path list, not through the operation.
    EXPECT_EQ(Pp.Get_Elem(0, &e), 1);
}

TEST_F(PpElemTest, SegmentAndMoveRecords)
{
    // The quarter turn and shift send (x, y, z) to (100 - y, x, z), and the program origin is
    // taken off after that. The segment's end (1, 4, 0) becomes (96, 1, 0) and then (95, -1, -3).
    Pp.Set_GlobMat(Placement(100, 0, 0, 90));
    SetProgramOrigin(CVector(1, 2, 3));
    Segment(op, CVector(1, 0, 0), CVector(1, 4, 0));
    CGoto_type* move = Move(op, 2, 3, 4, 750);
    move->SetMoveType(2);
    PP_Mivo_ELEMENT_INFOS e = Elem(0);
    EXPECT_EQ(e.Type, PP_ELEM_SEGMENT);
    ExpectNear(e.Start_X, e.Start_Y, e.Start_Z, CVector(100 - 1, 1 - 2, -3));
    ExpectNear(e.End_X, e.End_Y, e.End_Z, CVector(100 - 4 - 1, 1 - 2, -3));
    // Directions (out of the element at each end) and length stay in its own coordinates.
    ExpectNear(e.Start_Dir_X, e.Start_Dir_Y, e.Start_Dir_Z, CVector(0, -1, 0));
    ExpectNear(e.End_Dir_X, e.End_Dir_Y, e.End_Dir_Z, CVector(0, 1, 0));
    // The length is 4 although the record's ends have been moved by the matrix.
    EXPECT_DOUBLE_EQ(e.Length, 4);
    // Get_Elem gives a segment no points; the arrays are filled only when Elem_Compute_Points is
    // called.
    EXPECT_EQ(e.Point_Count, 0u);
    EXPECT_EQ(e.X, nullptr);
    e = Elem(1);
    EXPECT_EQ(e.Type, PP_ELEM_MOVE);
    EXPECT_EQ(e.Move.Move_Kind, 2);
    EXPECT_EQ(e.Move.Feed, 750);
    ExpectNear(e.End_X, e.End_Y, e.End_Z, CVector(100 - 3 - 1, 2 - 2, 4 - 3));
}

TEST_F(PpElemTest, ArcRecords)
{
    // An arc about (0, 0, 0) through a quarter turn, each way, under a matrix that turns by
    // 90 degrees and moves by (10, 0, 0), and under one that also scales by 1/25.4.
    struct Row {
        // 1 goes counterclockwise from (5, 0, 0) to (0, 5, 0), and -1 goes clockwise to (0, -5,
        // 0), so both rows are quarter turns.
        signed char direction;
        double scale;
    };
    for (const Row r : {Row{1, 1}, Row{-1, 1}, Row{1, 1 / 25.4}, Row{-1, 1 / 25.4}}) {
        SCOPED_TRACE(std::to_string(r.direction) + " scale " + std::to_string(r.scale));
        // Each row needs an empty path so that its arc is element 0. The new operation must then
        // be set both in Pp and as the document's path list.
        ClearOps();
        op = AddOp();
        Pp.Set_Usi(op);
        doc.SetCurrentPathList(op->path);
        CMatrix44 m = Placement(10, 0, 0, 90);
        // Entries 3, 7, 11 and 15 keep their values; the rotation part and the translation in 12
        // to 14 are scaled. The centre therefore lands at 10 * scale, which is about 0.394 for
        // 1/25.4.
        for (int i = 0; i < 15; ++i)
            if (i % 4 != 3)
                m.m[i] *= r.scale;
        Pp.Set_GlobMat(m);
        const CVector s(5, 0, 0), end = r.direction > 0 ? CVector(0, 5, 0) : CVector(0, -5, 0);
        op->path->AddTail(new CArc_type(s, end, r.direction, CVector(0, 0, 0)));
        const PP_Mivo_ELEMENT_INFOS e = Elem(0);
        EXPECT_EQ(e.Type, PP_ELEM_ARC);
        const CVector c = CVector(10, 0, 0) * r.scale;
        ExpectNear(e.Arc.Center_X, e.Arc.Center_Y, e.Arc.Center_Z, c);
        // The radius carries the sense of the arc: 5 for counterclockwise and -5 for clockwise,
        // times the scale. The sweep below is positive for both, so a reader of the record has to
        // take the sense from the radius.
        EXPECT_NEAR(e.Arc.Radius, 5 * r.scale * r.direction, 1e-9);
        EXPECT_NEAR(e.Arc.Sweep, GEOM_PI / 2, 1e-9);
        // The angles about the centre in the machine plane.
        auto angle = [&](double x, double y) {
            // atan2 gives an angle between -pi and pi; negative ones get a full turn added, to
            // match the range the record uses.
            double a = std::atan2(y - c.y, x - c.x);
            return a < 0 ? a + 2 * GEOM_PI : a;
        };
        // Angles in [0, 2 pi]; 0 and 2 pi name the same direction.
        auto sameAngle = [](double a, double b) { return std::fabs(std::remainder(a - b, 2 * GEOM_PI)) < 1e-9; };
        // The record's angles are compared with its own end points, so the two descriptions of the
        // arc in one record must agree with each other.
        EXPECT_TRUE(sameAngle(e.Arc.Start_Angle, angle(e.Start_X, e.Start_Y))) << e.Arc.Start_Angle;
        EXPECT_TRUE(sameAngle(e.Arc.End_Angle, angle(e.End_X, e.End_Y))) << e.Arc.End_Angle;
        // The start is at angle 0 before the matrix and at pi/2 after its quarter turn. The ends
        // at pi/2 and -pi/2 go to pi and 0 in the same way.
        EXPECT_TRUE(sameAngle(e.Arc.Start_Angle, GEOM_PI / 2));
        EXPECT_TRUE(sameAngle(e.Arc.End_Angle, r.direction > 0 ? GEOM_PI : 0));
        // sameAngle ignores whole turns, so an end angle of -2 pi would pass it. The range needs
        // its own two checks.
        EXPECT_GE(e.Arc.End_Angle, 0);
        EXPECT_LE(e.Arc.End_Angle, 2 * GEOM_PI);
    }

    // A full circle sweeps 2 pi.
    ClearOps();
    op = AddOp();
    Pp.Set_Usi(op);
    doc.SetCurrentPathList(op->path);
    Pp.Set_GlobMat(CMatrix44());
    auto* circle = new CArc_type;
    circle->SetCircle(CVector(3, 0, 0), CVector(0, 0, 0), CVector(0, 0, 1));
    op->path->AddTail(circle);
    const PP_Mivo_ELEMENT_INFOS e = Elem(0);
    EXPECT_NEAR(e.Arc.Sweep, 2 * GEOM_PI, 1e-9);
    // Only the size is checked here, so this case says nothing about the sign of a full circle's
    // radius.
    EXPECT_NEAR(std::fabs(e.Arc.Radius), 3, 1e-9);

    // Its default points follow the chord tolerance.
    Pp.Set_Split_Tolerance(0.01);
    PP_Mivo_ELEMENT_INFOS p = e;
    // A count of 0 asks for the default number of points, which comes from the split tolerance;
    // the line below ties it to the arc's own CountPoints for the same tolerance.
    Pp.Elem_Compute_Points(0, &p, 0);
    EXPECT_EQ(p.Point_Count, static_cast<unsigned int>(circle->CountPoints(0.01)));
    // A sagitta of 0.01 on a radius of 3 allows about 0.163 radians per chord, or some 39 chords
    // for the circle, so 10 is a loose lower bound.
    EXPECT_GT(p.Point_Count, 10u);
    for (unsigned int i = 0; i < p.Point_Count; ++i)
        EXPECT_NEAR(std::hypot(p.X[i], p.Y[i]), 3, 1e-9);
    // Freeing also sets the pointer back to null, so the record can be given new points
    // afterwards.
    Pp.Free_Elem_Points(&p);
    EXPECT_EQ(p.X, nullptr);
}

TEST_F(PpElemTest, TechnologyRecords)
{
    Pp.Set_GlobMat(Placement(100, 0, 0));
    // The comment's point (1, 2, 3) is a place, so the matrix shifts it to (101, 2, 3). The table
    // record added below shares the same fields but holds angles, which a shift by 100 would ruin.
    CTech_infos_type* comment = Tech(op, TECH_COMMENT, 2.5);
    comment->SetPosition(1, 2, 3);
    comment->SetText("PROGRAMME");
    CTech_infos_type* table = Tech(op, TECH_ROT_TABLES, 0.5);
    table->SetPosition(0.1, 0.2, 0.3);
    PP_Mivo_ELEMENT_INFOS e = Elem(0);
    EXPECT_EQ(e.Type, PP_ELEM_TECH);
    EXPECT_EQ(e.Tech.Kind, TECH_COMMENT);
    EXPECT_EQ(e.Tech.Value, 2.5);
    EXPECT_STREQ(e.Tech.Text, "PROGRAMME");
    ExpectNear(e.Tech.Point_X, e.Tech.Point_Y, e.Tech.Point_Z, CVector(101, 2, 3));
    // A rotary-table record's point is the table angles: copied as it is.
    e = Elem(1);
    ExpectNear(e.Tech.Point_X, e.Tech.Point_Y, e.Tech.Point_Z, CVector(0.1, 0.2, 0.3));

    // A text longer than the record holds is cut to 255 characters and its zero; nothing
    // after the text is touched.
    std::string longText(300, 'x');
    // Cycling through the alphabet makes each position recognisable, so a cut at the wrong place
    // or a shifted copy shows up in the comparison.
    for (size_t i = 0; i < longText.size(); ++i)
        longText[i] = static_cast<char>('a' + i % 26);
    comment->SetText(longText.c_str());
    // Every byte of the record is made non-zero first. The text's closing zero and the point count
    // of 0 can then only come from Get_Elem itself, not from a record that happened to be clear.
    std::memset(&e, 0x5a, sizeof e);
    EXPECT_EQ(Pp.Get_Elem(0, &e), 0);
    EXPECT_EQ(std::strlen(e.Tech.Text), 255u);
    EXPECT_EQ(std::string(e.Tech.Text), longText.substr(0, 255));
    // These checks repeat the point with the longest text in place, so a copy that ran over into
    // the coordinates would be seen.
    ExpectNear(e.Tech.Point_X, e.Tech.Point_Y, e.Tech.Point_Z, CVector(101, 2, 3));
    EXPECT_EQ(e.Point_Count, 0u);
}

TEST_F(PpElemTest, SplineRecord)
{
    const CVector poles[4] = {{0, 0, 0}, {1, 2, 0}, {3, 2, 1}, {4, 0, 1}};
    // Four poles of degree 3 need 4 + 3 + 1 = 8 knots. With the end knots repeated four times the
    // curve starts and ends on its outer poles, so the end point below is the last pole plus the
    // shift: (14, 20, 31).
    const double knots[8] = {0, 0, 0, 0, 1, 1, 1, 1};
    op->path->AddTail(new CSpline_type(poles, 4, knots, 3, 0, 1));
    Pp.Set_GlobMat(Placement(10, 20, 30));
    PP_Mivo_ELEMENT_INFOS e = Elem(0);
    EXPECT_EQ(e.Type, PP_ELEM_SPLINE);
    EXPECT_EQ(e.Spline.Degree, 3);
    // These two stop the test on failure, because the loops below index the arrays by these
    // counts.
    ASSERT_EQ(e.Spline.Pole_Count, 4);
    ASSERT_EQ(e.Spline.Knot_Count, 8);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(e.Spline.Knots[i], knots[i]);
    for (int i = 0; i < 4; ++i) {
        ExpectNear(e.Spline.X[i], e.Spline.Y[i], e.Spline.Z[i], poles[i] + CVector(10, 20, 30));
        // The spline was built without weights, and the record still gets a weight array, filled
        // with 1.
        EXPECT_EQ(e.Spline.W[i], 1);
    }
    EXPECT_EQ(e.Spline.Param_1, 0);
    EXPECT_EQ(e.Spline.Param_2, 1);
    ExpectNear(e.End_X, e.End_Y, e.End_Z, CVector(14, 20, 31), 1e-6);
    // Free_Elem releases the spline arrays and sets their pointers to null; points computed for a
    // record are released separately by Free_Elem_Points.
    Pp.Free_Elem(&e);
    EXPECT_EQ(e.Spline.Knots, nullptr);
    EXPECT_EQ(e.Spline.X, nullptr);
    EXPECT_EQ(e.Spline.W, nullptr);
    // Only a spline record has spline arrays.
    e.Type = PP_ELEM_SEGMENT;
    // X points at a local variable, which must never be freed. Free_Elem has to look at the
    // record's type before it touches the spline pointers.
    double sentinel = 0;
    e.Spline.X = &sentinel;
    Pp.Free_Elem(&e);
    EXPECT_EQ(e.Spline.X, &sentinel);
}

// The points of a helical definition lie on the helix: on its cylinder, at the height that the
// angle turned gives (the rational quadratic of the definition shares only its ends). Half and
// quarter turns of both senses, a full turn, the default count and given counts.
TEST_F(PpElemTest, HelixPointsLieOnTheHelix)
{
    // a is the start, b the end, and sweep the positive angle travelled from one to the other in
    // the given sense.
    struct Case {
        CVector a, b;
        int sense;
        double sweep;
    };
    const CVector c(12, 10, 0);
    // The axis stands at (12, 10) and the radius is 2. The same quarter-apart ends give pi/2 in
    // one sense and 3 pi/2 in the other. In the last case the ends share x and y, and only the
    // height shows that a full turn lies between them.
    const std::vector<Case> cases = {{{14, 10, 1}, {10, 10, -0.5}, 1, M_PI},
                                     {{14, 10, 1}, {10, 10, -0.5}, -1, M_PI},
                                     {{14, 10, 0}, {12, 12, -3}, 1, M_PI / 2},
                                     {{14, 10, 0}, {12, 12, -3}, -1, 3 * M_PI / 2},
                                     {{14, 10, 2}, {14, 10, -1}, 1, 2 * M_PI}};
    Pp.Set_GlobMat(Placement(5, -3, 7));
    Pp.Set_Split_Tolerance(0.001);
    // One element is added per case in the same order, so k is both the case index and the element
    // number. The centre is given at the start's height.
    for (size_t k = 0; k < cases.size(); ++k)
        op->path->AddTail(new CSpline_type(cases[k].a, cases[k].b, static_cast<signed char>(cases[k].sense),
                                           CVector(c.x, c.y, cases[k].a.z)));
    for (size_t k = 0; k < cases.size(); ++k) {
        const Case& h = cases[k];
        // 0 takes the default count from the tolerance; 7 and 40 have to be met exactly.
        for (unsigned int m : {0u, 7u, 40u}) {
            // A new record is fetched for each count, since the previous one's arrays were freed
            // at the end of the loop body.
            PP_Mivo_ELEMENT_INFOS e = Elem(static_cast<unsigned int>(k));
            Pp.Elem_Compute_Points(static_cast<unsigned int>(k), &e, m);
            ASSERT_GE(e.Point_Count, m ? m : 3u) << k;
            if (m) {
                EXPECT_EQ(e.Point_Count, m);
            }
            const double a0 = std::atan2(h.a.y - c.y, h.a.x - c.x);
            for (unsigned int i = 0; i < e.Point_Count; ++i) {
                // This takes the placement (5, -3, 7) back off and then measures from the helix
                // axis, so x and y are relative to the cylinder's centre while z is in the path's
                // own height.
                const double x = e.X[i] - 5 - c.x, y = e.Y[i] + 3 - c.y, z = e.Z[i] - 7;
                EXPECT_NEAR(std::hypot(x, y), 2, 1e-6) << k << " " << i;
                // The angle turned so far, in the sense of travel.
                double turned = (std::atan2(y, x) - a0) * h.sense;
                // The small slack keeps a first point that rounding puts just below zero from
                // being counted as a full turn.
                while (turned < -1e-9)
                    turned += 2 * M_PI;
                // After a full turn the last point has the start's angle again, so atan2 alone
                // would give about 0 and expect height 2 instead of -1. The last point is
                // therefore given the whole sweep.
                if (i + 1 == e.Point_Count)
                    turned = h.sweep;
                // The height changes evenly with the angle. Halfway through the first case it is 1
                // - 1.5 * 0.5 = 0.25.
                EXPECT_NEAR(z, h.a.z + (h.b.z - h.a.z) * turned / h.sweep, 1e-6) << k << " " << i;
            }
            if (m == 0 && e.Point_Count > 1) {
                // The chord tolerance: neighbours no further apart than the sagitta allows.
                const double chord = std::hypot(e.X[1] - e.X[0], e.Y[1] - e.Y[0]);
                // For radius 2, half the chord and the radius give a sagitta of 2 - sqrt(4 -
                // (chord/2)^2), measured in the plane without the rise. Only the first pair of
                // points is measured.
                EXPECT_LE(2 - std::sqrt(4 - chord * chord / 4), 0.001 + 1e-9) << k;
            }
            // The points and the spline arrays are two separate allocations in one record, so both
            // calls are needed.
            Pp.Free_Elem_Points(&e);
            Pp.Free_Elem(&e);
        }
    }
}

TEST_F(PpElemTest, ComputedPointsOfSegmentsAndPolylines)
{
    Pp.Set_GlobMat(Placement(0, 0, 5));
    Segment(op, CVector(0, 0, 0), CVector(3, 6, 0));
    const CVector pts[3] = {{0, 0, 0}, {4, 0, 0}, {4, 2, 0}};
    op->path->AddTail(new CPolyline_type(3, pts));

    PP_Mivo_ELEMENT_INFOS e = Elem(0);
    Pp.Elem_Compute_Points(0, &e, 2);
    ASSERT_EQ(e.Point_Count, 2u);
    // With two points the samples must equal the record's own ends exactly, hence the tolerance of
    // 0.
    ExpectNear(e.X[0], e.Y[0], e.Z[0], CVector(e.Start_X, e.Start_Y, e.Start_Z), 0);
    ExpectNear(e.X[1], e.Y[1], e.Z[1], CVector(e.End_X, e.End_Y, e.End_Z), 0);
    Pp.Free_Elem_Points(&e);
    Pp.Elem_Compute_Points(0, &e, 4);
    ASSERT_EQ(e.Point_Count, 4u);
    // Four points divide the segment into thirds: (0, 0), (1, 2), (2, 4) and (3, 6), at the
    // matrix's height of 5.
    for (unsigned int i = 0; i < 4; ++i)
        ExpectNear(e.X[i], e.Y[i], e.Z[i], CVector(i, 2.0 * i, 5));
    Pp.Free_Elem_Points(&e);

    e = Elem(1);
    EXPECT_EQ(e.Type, PP_ELEM_POLYLINE);
    EXPECT_EQ(e.Point_Count, 3u);
    // Both the default and a count equal to the number of vertices give back the vertices
    // themselves rather than evenly spaced samples.
    for (unsigned int m : {0u, 3u}) {
        Pp.Elem_Compute_Points(1, &e, m);
        ASSERT_EQ(e.Point_Count, 3u);
        for (unsigned int i = 0; i < 3; ++i)
            ExpectNear(e.X[i], e.Y[i], e.Z[i], pts[i] + CVector(0, 0, 5));
        Pp.Free_Elem_Points(&e);
    }
    // Five points evenly spaced along the length 6: every 1.5.
    Pp.Elem_Compute_Points(1, &e, 5);
    ASSERT_EQ(e.Point_Count, 5u);
    // The legs are 4 and 2 long. The fourth sample, at length 4.5, lies 0.5 up the second leg, so
    // the corner at length 4 is not among the points.
    const CVector expected[5] = {{0, 0, 5}, {1.5, 0, 5}, {3, 0, 5}, {4, 0.5, 5}, {4, 2, 5}};
    for (unsigned int i = 0; i < 5; ++i)
        ExpectNear(e.X[i], e.Y[i], e.Z[i], expected[i]);
    Pp.Free_Elem_Points(&e);
    EXPECT_EQ(e.Point_Count, 0u);
    EXPECT_EQ(e.X, nullptr);

    // A record of another element's type gets no points.
    e = Elem(0);
    // Element 1 is a polyline while the record describes the segment. The mismatch has to leave
    // the record without points instead of filling it with another element's.
    Pp.Elem_Compute_Points(1, &e, 0);
    EXPECT_EQ(e.Point_Count, 0u);
    EXPECT_EQ(e.X, nullptr);
}

TEST_F(PpElemTest, ComputedPointsWithToolAxes)
{
    // Tool axes are directions: the global matrix's translation and the program origin do
    // not turn them.
    Pp.Set_GlobMat(Placement(50, 60, 70, 90));
    SetProgramOrigin(CVector(5, 5, 5));
    const CVector pts[3] = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}};
    // The middle axis has length sqrt(2) on purpose, so an axis copied without being normalised
    // would be noticed.
    const CVector axes[3] = {{0, 0, 1}, {1, 0, 1}, {1, 0, 0}};
    op->path->AddTail(new CPolylineIJK_type(3, pts, axes, 1));
    auto* move = new CGoto_IJK_type(0, 10, 0, 0, 100, CVector(0, 1, 0));
    move->SetStartAxis(CVector(0, 0, 1));
    op->path->AddTail(move);

    // The expected machine position: a quarter turn, the shift, then the program origin taken off.
    // (10, 10, 0) becomes (35, 65, 65).
    auto machine = [](const CVector& p) { return CVector(50 - p.y - 5, 60 + p.x - 5, 70 + p.z - 5); };
    // An axis gets only the quarter turn, (x, y, z) to (-y, x, z). It is taken by value so that
    // normalising doesn't change the axes array.
    auto direction = [](CVector a) {
        a.Normalize();
        return CVector(-a.y, a.x, a.z);
    };

    PP_Mivo_ELEMENT_INFOS e = Elem(0);
    EXPECT_EQ(e.Type, PP_ELEM_POLYLINE_IJK);
    EXPECT_EQ(e.PolyIJK.Mode, 1);
    EXPECT_EQ(e.Point_Count, 2u);  // the two-point form
    // m = 0 with mode 1: two sampled points, the ends, with their axes.
    Pp.Elem_Compute_Points(0, &e, 0);
    ASSERT_EQ(e.Point_Count, 2u);
    ExpectNear(e.X[0], e.Y[0], e.Z[0], machine(pts[0]));
    ExpectNear(e.X[1], e.Y[1], e.Z[1], machine(pts[2]));
    ExpectNear(e.PolyIJK.I[0], e.PolyIJK.J[0], e.PolyIJK.K[0], direction(axes[0]));
    ExpectNear(e.PolyIJK.I[1], e.PolyIJK.J[1], e.PolyIJK.K[1], direction(axes[2]));
    // The call releases the axis arrays along with the coordinates, so a caller must not keep
    // pointers to either.
    Pp.Free_Elem_Points(&e);
    EXPECT_EQ(e.PolyIJK.I, nullptr);
    // m = 3: its own points and axes (the middle axis normalised).
    e = Elem(0);
    Pp.Elem_Compute_Points(0, &e, 3);
    ASSERT_EQ(e.Point_Count, 3u);
    for (unsigned int i = 0; i < 3; ++i) {
        ExpectNear(e.X[i], e.Y[i], e.Z[i], machine(pts[i]));
        // For the middle point, (1, 0, 1) is normalised to (0.707, 0, 0.707) and turned to (0,
        // 0.707, 0.707).
        ExpectNear(e.PolyIJK.I[i], e.PolyIJK.J[i], e.PolyIJK.K[i], direction(axes[i]));
    }
    Pp.Free_Elem_Points(&e);

    // The move: its start and its end with their axes; the axes take the move's kind and feed.
    e = Elem(1);
    EXPECT_EQ(e.Type, PP_ELEM_MOVE_IJK);
    EXPECT_EQ(e.Move.Feed, 100);
    Pp.Elem_Compute_Points(1, &e, 0);
    ASSERT_EQ(e.Point_Count, 2u);
    ExpectNear(e.X[0], e.Y[0], e.Z[0], machine(CVector(10, 0, 0)));
    // The start axis lies along Z, which the quarter turn leaves alone; the end axis (0, 1, 0)
    // becomes (-1, 0, 0).
    ExpectNear(e.MoveIJK.I[0], e.MoveIJK.J[0], e.MoveIJK.K[0], direction(CVector(0, 0, 1)));
    ExpectNear(e.MoveIJK.I[1], e.MoveIJK.J[1], e.MoveIJK.K[1], direction(CVector(0, 1, 0)));
    Pp.Free_Elem_Points(&e);

    // With no points, nothing is freed, whatever the type.
    double marker[1] = {0};
    // All pointers lead to an array on the stack while Point_Count is 0. Freeing has to depend on
    // the count and not on the pointers being non-null.
    for (char type : {PP_ELEM_POLYLINE_IJK, PP_ELEM_MOVE_IJK, PP_ELEM_SEGMENT}) {
        PP_Mivo_ELEMENT_INFOS z{};
        z.Type = type;
        z.X = z.Y = z.Z = marker;
        z.PolyIJK.I = z.PolyIJK.J = z.PolyIJK.K = marker;
        Pp.Free_Elem_Points(&z);
        EXPECT_EQ(z.X, marker);
        EXPECT_EQ(z.PolyIJK.I, marker);
    }
}

TEST_F(PpElemTest, RotaryAnglesOfAToolAxis)
{
    // A table turning about X: the angle turns the tool axis onto the spindle axis Z.
    doc.m_Axes.axe[0] = 1;
    doc.m_Axes.dx[0] = 1;
    doc.m_Axes.limit_moins[0] = -180;
    doc.m_Axes.limit_plus[0] = 180;
    unsigned int seed = 7;
    for (int i = 0; i < 50; ++i) {
        // A fixed seed makes each run try the same angles. The unsigned arithmetic is meant to
        // wrap, which is well defined.
        seed = seed * 1103515245u + 12345u;
        // This gives tenths of a degree from -180 to 179.9, which stays inside the axis limits set
        // above.
        const double t = (seed % 3600) / 10.0 - 180;
        // The axis has no X component, so one turn about X can bring it onto Z. Its length of 3
        // checks that the caller need not pass a unit vector.
        const CVector axis(0, std::sin(DegToRad(t)) * 3, std::cos(DegToRad(t)) * 3);
        CVector out(0, 0, 0);
        // 99 is a value the conversion should replace, so an angle that was never written is
        // caught.
        double a1 = 99, a2 = 99;
        Pp.ConvertXyzIjk2XyzA1A2(1, 2, 3, axis.x, axis.y, axis.z, &out, &a1, &a2);
        // The position comes out exactly as it went in; the call works out the angles without
        // turning the point.
        ExpectNear(out.x, out.y, out.z, CVector(1, 2, 3), 0);
        EXPECT_EQ(a2, 0);
        CVector unit = axis;
        unit.Normalize();
        // The angle is judged by its effect, not compared with t: applied to the unit axis, it
        // must bring it onto (0, 0, 1).
        const CVector turned = RotateAboutAxis(unit, CVector(1, 0, 0), a1);
        ExpectNear(turned.x, turned.y, turned.z, CVector(0, 0, 1), 1e-9);
    }
    // A tool axis of no length: the angles stay as they were.
    double a1 = 5, a2 = 6;
    // The length 1e-8 counts as zero, and a null pointer is accepted for the position.
    Pp.ConvertXyzIjk2XyzA1A2(0, 0, 0, 0, 0, 1e-8, nullptr, &a1, &a2);
    EXPECT_EQ(a1, 5);
    EXPECT_EQ(a2, 6);
}

TEST_F(PpElemTest, PartProfileElements)
{
    auto* profile = new CGrElemTree;
    profile->AddTail(new CSegment_type(CVector(0, 0, 0), CVector(10, 0, 0)));
    profile->AddTail(new CArc_type(CVector(10, 0, 0), CVector(10, 10, 0), -1, CVector(10, 5, 0)));
    profile->AddTail(new CGoto_type(0, 1, 2, 3, 0));
    // The operation only borrows this list. The test detaches it before deleting it, so no pointer
    // to freed elements stays behind.
    op->partProfilePath = profile;
    Pp.Set_GlobMat(Placement(0, 0, 0, 180));
    EXPECT_EQ(Pp.Get_Part_Profile_Count(), 3u);
    PP_Mivo_ELEMENT_INFOS e{};
    // 42 marks a field that the profile query leaves alone, unlike Get_Elem, which fills the
    // directions.
    e.Start_Dir_X = 42;
    EXPECT_EQ(Pp.Get_Part_Profile_Elem(1, &e), 0);
    EXPECT_EQ(e.Type, PP_ELEM_ARC);
    ExpectNear(e.Arc.Center_X, e.Arc.Center_Y, e.Arc.Center_Z, CVector(-10, -5, 0));
    EXPECT_NEAR(e.Arc.Radius, -5, 1e-9);  // the sign of the turned copy
    EXPECT_EQ(e.Start_Dir_X, 42);         // directions are not filled
    ExpectNear(e.End_X, e.End_Y, e.End_Z, CVector(-10, -10, 0));
    EXPECT_EQ(Pp.Get_Part_Profile_Elem(2, &e), 0);
    EXPECT_EQ(e.Type, PP_ELEM_SEGMENT);  // anything but an arc
    // The half turn changes the sign of x and y, so the move's target (1, 2, 3) is reported at
    // (-1, -2, 3).
    ExpectNear(e.End_X, e.End_Y, e.End_Z, CVector(-1, -2, 3));
    e.Type = 99;
    // Index 3 is past the last of three elements, yet the call returns 0 and leaves the record
    // alone. A caller can't tell this from success and has to check against
    // Get_Part_Profile_Count.
    EXPECT_EQ(Pp.Get_Part_Profile_Elem(3, &e), 0);
    EXPECT_EQ(e.Type, 99);
    op->partProfilePath = nullptr;
    EXPECT_EQ(Pp.Get_Part_Profile_Count(), 0u);
    // DeleteElems gets rid of the elements, and the list object itself is deleted separately.
    DeleteElems(profile);
    delete profile;
}

// ---- operations, tools and feeds

using PpQueryTest = PpDocTest;

TEST_F(PpQueryTest, OutputOperationsEndBeforeTrailingDisabledOnes)
{
    AddFourTools();
    // Of the five operations only this one and the one with tool 3 are counted, as indices 0 and
    // 1. The disabled one between them gets no number, and the two disabled ones at the end don't
    // lengthen the list.
    PpTestOperation* first = AddOp(2);
    Tech(first, TECH_FEED, 100);
    AddOp(1, 5, 1);
    AddOp(3);
    AddOp(3, 5, 1);
    AddOp(0, 5, 1);
    PP_Mivo_TOOL_INFOS t{};
    PP_Mivo_SHAPE_INFOS s{};
    unsigned int index = 0;
    double a[4];
    // The pointer starts non-null and the count non-zero, so a query that forgot to write them
    // would be noticed. This first value must never be freed or read.
    float* feeds = reinterpret_cast<float*>(&index);
    int count = 7;
    EXPECT_EQ(Pp.Get_Tool(1, &t), 0);
    EXPECT_EQ(t.number, 3);
    EXPECT_EQ(Pp.Get_Tool_Number(1, &index), 0);
    EXPECT_EQ(index, 3u);
    // The results have opposite meanings: the tool queries return 0 on success, while Get_Shape,
    // GetRotAngles and GetCycleFeedList return 1. Plug-in code depends on both conventions.
    EXPECT_EQ(Pp.Get_Shape(1, &s), 1);
    EXPECT_EQ(Pp.GetRotAngles(1, &a[0], &a[1], &a[2], &a[3]), 1);
    EXPECT_EQ(Pp.GetCycleFeedList(0, &feeds, &count), 1);
    EXPECT_EQ(count, 1);
    // The feed list is handed over to the caller, who releases it with free, not delete.
    std::free(feeds);
    // Operation 2 does not exist.
    EXPECT_EQ(Pp.Get_Tool(2, &t), 1);
    EXPECT_EQ(Pp.Get_Tool_Number(2, &index), 1);
    EXPECT_EQ(Pp.Get_Shape(2, &s), 0);
    EXPECT_EQ(Pp.GetRotAngles(2, &a[0], &a[1], &a[2], &a[3]), 0);
    EXPECT_EQ(Pp.GetCycleFeedList(2, &feeds, &count), 0);
    // For a missing operation the outputs are cleared to null and 0, so freeing the list
    // afterwards does no harm.
    EXPECT_EQ(feeds, nullptr);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(Pp.Get_Tool(-1, &t), 1);
    // An operation without tool leaves the record as it was.
    AddOp(-1);
    // The new operation follows the two disabled ones, which now lie in the middle of the list,
    // and it becomes index 2. Both tool queries succeed for it, so success alone doesn't mean that
    // there is a tool.
    t.number = 42;
    EXPECT_EQ(Pp.Get_Tool(2, &t), 0);
    EXPECT_EQ(t.number, 42);
    EXPECT_EQ(Pp.Get_Tool_Number(2, &index), 0);
    // The tool number -1 comes back as the largest unsigned value.
    EXPECT_EQ(index, 0xffffffffu);
}

TEST_F(PpQueryTest, ToolRecords)
{
    const int turning = AddTool(TOOL_FAMILY_TURN, 2, 0.4, "Finition");
    const int mill = AddTool(TOOL_FAMILY_MILL, 5, 63, "Trois tailles");
    const int drill = AddTool(TOOL_FAMILY_DRILL, 5, 8, "M10");
    // The tail is the tool added last, so this has to come before the unused tool is added.
    CTool* tap = Tool_DocumentList().GetTail();
    tap->end_length.SetValue(1.5);
    tap->cor_length.SetValue(12.7);
    tap->poc_num.SetValue(7.9);
    tap->cut_conditions.spindle.SetValue(300);
    tap->cut_conditions.units = 1;
    AddTool(TOOL_FAMILY_MILL, 0, 10);  // unused
    AddOp(turning);
    AddOp(mill);
    AddOp(drill);
    // The mill is used a second time, and the list of used tools still holds it only once.
    AddOp(mill);

    PP_Mivo_TOOL_INFOS t{};
    ASSERT_EQ(Pp.Get_Tool(0, &t), 0);
    EXPECT_NEAR(t.diameter, 0.8, 1e-12);  // twice the nose radius
    EXPECT_EQ(t.family, TOOL_FAMILY_TURN);
    EXPECT_EQ(t.string_type, CString("Plaquette Finition"));
    EXPECT_EQ(t.description, CString("Finition"));
    ASSERT_EQ(Pp.Get_Tool(1, &t), 0);
    EXPECT_EQ(t.string_type, CString("Fraise 3 tailles"));
    EXPECT_EQ(t.diameter, 63);
    EXPECT_EQ(t.number, mill);
    ASSERT_EQ(Pp.Get_Tool(2, &t), 0);
    EXPECT_EQ(t.string_type, CString("Taraud"));
    EXPECT_EQ(t.pasdufilet, 1.5);
    EXPECT_EQ(t.cor_len_nb, 12.7);
    // The pocket number 7.9 is cut down to 7, not rounded.
    EXPECT_EQ(t.pocket_number, 7);
    EXPECT_EQ(t.spindle_speed, 300);
    EXPECT_EQ(t.feed_units, 1);
    EXPECT_EQ(t.sens, 1);

    // By number: the used tools only, in the table's order.
    PP_Mivo_TOOL_INFOS u{};
    // The query by number fills fewer fields than Get_Tool; the 99s show which ones keep their
    // earlier contents.
    u.orientation_type = 99;
    u.feed_units = 99;
    ASSERT_EQ(Pp.Get_Tool_By_Tool_Number(0, &u), 0);
    EXPECT_EQ(u.number, 0);
    EXPECT_NEAR(u.diameter, 0.4, 1e-12);  // not doubled
    EXPECT_EQ(u.string_type, CString("Fraise \xe0 Lamer"));  // string 4900 + type, whatever the family
    EXPECT_EQ(u.orientation_type, 99);
    EXPECT_EQ(u.feed_units, 99);
    ASSERT_EQ(Pp.Get_Tool_By_Tool_Number(2, &u), 0);
    EXPECT_EQ(u.number, 2);
    EXPECT_EQ(u.cor_len_nb, 12);  // truncated
    EXPECT_EQ(u.description, CString("M10"));
    // Three tools are in use, so index 3 is past the end, even though the table holds an unused
    // tool with that number.
    EXPECT_EQ(Pp.Get_Tool_By_Tool_Number(3, &u), 1);
    EXPECT_FALSE(Pp.IsToolSuppressed(mill));
    EXPECT_TRUE(Pp.IsToolSuppressed(3));

    float work = -1;
    tap->cut_conditions.feed_values[FEED_WORK] = 180;
    EXPECT_EQ(Pp.GetShapeWorkFeed(2, &work), 1);
    EXPECT_EQ(work, 180.0f);
    // For a missing operation the call returns 0 and also sets the feed to 0, replacing the 180
    // left from the call before.
    EXPECT_EQ(Pp.GetShapeWorkFeed(4, &work), 0);
    EXPECT_EQ(work, 0.0f);
}

TEST_F(PpQueryTest, NextToolNumber)
{
    AddFourTools();
    AddOp(3);
    AddOp(-1);
    AddOp(2);
    AddOp(1, 5, 1);  // the last operation of the list, disabled
    unsigned int next = 77;
    // The operation after index 0 has no tool and is passed over, so the answer is tool 2 from the
    // one after it.
    ASSERT_EQ(Pp.Get_NextTool_Number(0, &next), 0);
    EXPECT_EQ(next, 2u);
    ASSERT_EQ(Pp.Get_NextTool_Number(1, &next), 0);
    EXPECT_EQ(next, 2u);
    // Past the last tool: the last operation's index.
    ASSERT_EQ(Pp.Get_NextTool_Number(2, &next), 0);
    // 1 is the tool of the disabled operation that ends the list, so it is used here although it
    // is not output.
    EXPECT_EQ(next, 1u);
    ClearOps();
    EXPECT_EQ(Pp.Get_NextTool_Number(0, &next), 1);
}

TEST_F(PpQueryTest, FeedLists)
{
    float* feeds = nullptr;
    int count = 0;
    // Without feed records: the single value 0.
    AddOp();
    Pp.GetGlobalUniqueFeedList(&feeds, &count);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(feeds[0], 0.0f);
    std::free(feeds);

    PpTestOperation* op = AddOp();
    for (double f : {1000.0, 1000.005, 1200.0})
        Tech(op, TECH_FEED, f);
    // The second path is searched too, after the main one. Values 0.005 apart count as equal and
    // the first one met is kept, so 1000.005 and 1199.995 vanish into 1000 and 1200. The list is
    // in order of appearance, not sorted.
    op->secondPath = new CGrElemTree;
    op->secondPath->AddTail(new CTech_infos_type(TECH_FEED, 1199.995));
    op->secondPath->AddTail(new CTech_infos_type(TECH_FEED, 0.004));
    ASSERT_EQ(Pp.GetCycleFeedList(1, &feeds, &count), 1);
    ASSERT_EQ(count, 3);
    EXPECT_EQ(feeds[0], 1000.0f);
    EXPECT_EQ(feeds[1], 1200.0f);
    EXPECT_EQ(feeds[2], 0.004f);
    std::free(feeds);
    // The whole program's list starts with 0, which takes in the feed of 0.004.
    Pp.GetGlobalUniqueFeedList(&feeds, &count);
    // The count is 3 and not 4: 0, 1000 and 1200.
    ASSERT_EQ(count, 3);
    EXPECT_EQ(feeds[0], 0.0f);
    EXPECT_EQ(feeds[1], 1000.0f);
    EXPECT_EQ(feeds[2], 1200.0f);
    std::free(feeds);
}

TEST_F(PpQueryTest, NextFeedAndSpindleOfTheCurrentOperation)
{
    doc.m_Meca.max_spindle = 24000;
    doc.m_Meca.max_feed_rate = 500;  // the first feed is given as it is
    PpTestOperation* op = AddOp();
    Segment(op, CVector(0, 0, 0), CVector(1, 0, 0));
    op->secondPath = new CGrElemTree;
    op->secondPath->AddTail(new CTech_infos_type(TECH_SPINDLE_CCW, 30000));
    op->secondPath->AddTail(new CTech_infos_type(TECH_FEED, 700));
    Tech(op, TECH_SPINDLE_STOP, 0);
    Pp.Set_Usi(op);
    double feed = -1, speed = -1;
    int direction = -1;
    Pp.Get_Next_Feed(&feed);
    // The stop on the main path is not reported. The counterclockwise record on the second path
    // gives direction 2, and its 30000 is held to the machine's 24000, while the feed of 700
    // passes the 500 limit unchanged.
    Pp.Get_Next_Spindle(&direction, &speed);
    EXPECT_EQ(feed, 700);
    EXPECT_EQ(direction, 2);
    EXPECT_EQ(speed, 24000);
    // None in the operation: untouched.
    Pp.Set_Usi(AddOp());
    feed = speed = -1;
    direction = -1;
    Pp.Get_Next_Feed(&feed);
    Pp.Get_Next_Spindle(&direction, &speed);
    EXPECT_EQ(feed, -1);
    EXPECT_EQ(direction, -1);
    EXPECT_EQ(speed, -1);
    Pp.Set_Usi(nullptr);
}

TEST_F(PpQueryTest, HoleFeedsPerRevolutionNeverDivideByZero)
{
    const int tool = AddTool(TOOL_FAMILY_DRILL, 1, 8);
    CTool* drill = Tool_DocumentList().GetTail();
    drill->cut_conditions.units = 0;
    Tech(AddOp(tool, 3), TECH_FEED, 150);
    float* feeds = nullptr;
    int count = 0;
    // The feed per minute is divided by the spindle speed: 150 / 500 = 0.3. At 0 the feed stays
    // 150, and so it does at 0.0004, where dividing would give 375000.
    for (double speed : {500.0, 0.0, 0.0004}) {
        drill->cut_conditions.spindle.SetValue(speed);
        ASSERT_EQ(Pp.GetCycleFeedList(0, &feeds, &count), 1);
        ASSERT_EQ(count, 1);
        EXPECT_TRUE(std::isfinite(feeds[0]));
        EXPECT_FLOAT_EQ(feeds[0], speed == 500 ? 0.3f : 150.0f) << speed;
        std::free(feeds);
    }
    // Feeds per revolution and other kinds are taken as they are.
    drill->cut_conditions.spindle.SetValue(500);
    drill->cut_conditions.units = 1;
    ASSERT_EQ(Pp.GetCycleFeedList(0, &feeds, &count), 1);
    EXPECT_EQ(feeds[0], 150.0f);
    std::free(feeds);
}

TEST_F(PpQueryTest, ShapeMinMaxAndRotaryAngles)
{
    // The box of the geometry items that carry machining definitions.
    double lo[3], hi[3];
    Pp.Get_Min_Max(lo[0], lo[1], lo[2], hi[0], hi[1], hi[2]);
    for (int i = 0; i < 3; ++i) {
        // With nothing to measure the box is inside out, lower limits above upper ones, which lets
        // a caller recognise that it is empty.
        EXPECT_EQ(lo[i], 999999999999.0);
        EXPECT_EQ(hi[i], -999999999999.0);
    }
    PpTestOperation* item = AddOp();
    item->strategy = -1;
    item->geometry->AddTail(new CSegment_type(CVector(1, 2, -5), CVector(11, 7, 0)));
    Pp.Get_Min_Max(lo[0], lo[1], lo[2], hi[0], hi[1], hi[2]);
    EXPECT_EQ(lo[0], 999999999999.0);  // no definition yet
    CDefUsi definition;
    item->definitions.AddTail(&definition);
    SetProgramOrigin(CVector(1, 1, 1));
    Pp.Get_Min_Max(lo[0], lo[1], lo[2], hi[0], hi[1], hi[2]);
    // The segment runs from (1, 2, -5) to (11, 7, 0), and the program origin (1, 1, 1) is taken
    // off each corner, giving (0, 1, -6) and (10, 6, -1).
    EXPECT_DOUBLE_EQ(lo[0], 0);
    EXPECT_DOUBLE_EQ(lo[1], 1);
    EXPECT_DOUBLE_EQ(lo[2], -6);
    EXPECT_DOUBLE_EQ(hi[0], 10);
    EXPECT_DOUBLE_EQ(hi[1], 6);
    EXPECT_DOUBLE_EQ(hi[2], -1);
    // The list holds the address of a local variable, so it is emptied before the operations are
    // cleared.
    item->definitions.RemoveAll();
    ClearOps();

    // The first rotary-table record at or before the operation, in degrees.
    PpTestOperation* withTable = AddOp();
    CTech_infos_type* t = Tech(withTable, TECH_ROT_TABLES, GEOM_PI / 2);
    // The record holds radians: its value becomes the first angle and its point the other three,
    // so pi/2 and (pi, 0, pi/4) read as 90, 180, 0 and 45. The second record, 0.1, must not
    // replace them.
    t->SetPosition(GEOM_PI, 0, GEOM_PI / 4);
    Tech(withTable, TECH_ROT_TABLES, 0.1);
    AddOp(-1, 5, 1);  // disabled operations are looked at too, but not counted
    AddOp();
    double v = 1, x = 1, y = 1, z = 1;
    ASSERT_EQ(Pp.GetRotAngles(1, &v, &x, &y, &z), 1);
    EXPECT_DOUBLE_EQ(v, 90);
    EXPECT_DOUBLE_EQ(x, 180);
    EXPECT_DOUBLE_EQ(y, 0);
    EXPECT_DOUBLE_EQ(z, 45);
    withTable->path->DeleteAll();
    // With no table record left the call still succeeds and overwrites the earlier angles with 0.
    ASSERT_EQ(Pp.GetRotAngles(1, &v, &x, &y, &z), 1);
    EXPECT_EQ(v + x + y + z, 0);

    // The shape record: the state set by the host and the reference point through the matrix.
    withTable->reference = CVector(1, 2, 3);
    Pp.Set_GlobMat(Placement(10, 0, 0));
    PP_Mivo_SHAPE_INFOS s{};
    s.State = 9;
    ASSERT_EQ(Pp.Get_Shape(0, &s), 1);
    EXPECT_EQ(s.State, 0);
    EXPECT_EQ(s.Ref_X, 11);
    EXPECT_EQ(s.Ref_Y, 2);
    Pp.Set_GlobMat(CMatrix44());
}

TEST_F(PpQueryTest, HolesAndPhases)
{
    PpTestOperation* op = AddOp(-1, 3);
    op->holes = new CPercage_dialog;
    CPercage_dialog& set = *op->holes;
    set.SetReferences(90, 5, 5, 0, 0);
    auto* hole = new CPosition;
    hole->point = CVector(10, 0, 0);
    hole->diameter = 8;
    hole->depth = 12;
    set.Positions.AddTail(hole);
    Pp.Shape_Num = 0;
    Pp.Set_GlobMat(CMatrix44());
    Pp.Set_GlobCurRef(nullptr);
    PP_Mivo_DRILL_POS p{};
    p.Extra_1 = p.Extra_2 = 3;
    ASSERT_EQ(Pp.Get_Hole_Position(0, &p), 0);
    // The set turns the hole by 90 degrees, (10, 0) to (0, 10), and then shifts it by (5, 5).
    ExpectNear(p.X, p.Y, p.Z, CVector(5, 15, 0));
    EXPECT_EQ(p.Extra_1, 0);
    EXPECT_EQ(p.Extra_2, 0);
    // The hole's own diameter and depth are reported only when the set lets them vary; otherwise
    // both extra fields are 0.
    set.VariableDiamsDepths = 1;
    ASSERT_EQ(Pp.Get_Hole_Position(0, &p), 0);
    EXPECT_EQ(p.Extra_1, 8);
    EXPECT_EQ(p.Extra_2, 12);
    // Machine coordinates: through the matrix, less the program origin.
    Pp.Set_GlobMat(Placement(0, 0, 100));
    SetProgramOrigin(CVector(1, 1, 1));
    ASSERT_EQ(Pp.Get_Hole_Position(0, &p), 0);
    ExpectNear(p.X, p.Y, p.Z, CVector(4, 14, 99));
    // Radial holes in polar form.
    set.SetRadial(1);
    ASSERT_EQ(Pp.Get_Hole_Position(0, &p), 0);
    // X is now the radius, about 15.81, Y the angle in degrees, about 71.57, and Z is 0. The
    // matrix and program origin are still set but don't enter into this form.
    ExpectNear(p.X, p.Y, p.Z, CVector(std::hypot(5, 15), 180 / GEOM_PI * std::atan2(15, 5), 0));
    EXPECT_EQ(Pp.Get_Hole_Position(1, &p), 1);
    EXPECT_EQ(Pp.Get_Hole_Position(-1, &p), 1);
    Pp.Set_GlobMat(CMatrix44());

    // Phases of the current operation's drilling cycle; the operation must be the current one.
    op->defUsi = new CDefUsi;
    auto* cycle = new CCycles_percages;
    op->defUsi->SetCycle(cycle);
    static_cast<CCycles_percage_phases_drill*>(cycle->AddPhase())->depth = "$depth/4";
    PP_Mivo_CYCLE_DRILL_PHASES_INFOS ph{};
    ASSERT_EQ(Pp.Get_Phase(0, 0, &ph), 0);
    // The phase depth is a formula evaluated for the hole: its depth of 12 divided by 4 gives 3.
    EXPECT_EQ(ph.depth, 3);
    ASSERT_EQ(Pp.Get_Phase(0, 0, 0, &ph), 0);
    EXPECT_EQ(Pp.Get_Phase(1, 0, &ph), 1);
    EXPECT_EQ(Pp.Get_Phase(1, 0, 0, &ph), 1);
    // Get_Phase finds its operation through Shape_Num, so the number must be right before a
    // plug-in asks for phases.
    Pp.Shape_Num = 1;
    EXPECT_EQ(Pp.Get_Phase(0, 0, &ph), 1);  // no operation 1
    Pp.Shape_Num = 0;
}

TEST_F(PpQueryTest, CurrentFrameMachineAndEnvironment)
{
    PP_Mivo_REFERENTIEL_INFOS r{};
    doc.GetDefaultRef()->GetDefinition().m_Name = "DEFAULT";
    Pp.Set_GlobCurRef(nullptr);
    Pp.GetCurrentRef(&r);
    EXPECT_EQ(r.Name, CString("DEFAULT"));
    const auto frame = MakeFrame(Placement(1, 2, 3), "54.5", "Face2");
    CDialogReferentiel& def = frame->GetDefinition();
    def.m_Comment = "dessus";
    def.m_WorkplaneType = 13;
    def.m_Origin[0].SetValue(7);
    def.m_Origin[2].SetValue(-2);
    def.m_SolutionExists = false;
    Pp.Set_GlobCurRef(frame.get());
    Pp.GetCurrentRef(&r);
    EXPECT_EQ(r.Name, CString("Face2"));
    EXPECT_EQ(r.Comment, CString("dessus"));
    // A workplane type of 13 is reported as 3, while 4 further down is reported unchanged.
    EXPECT_EQ(r.Workplane_Type, 3);
    // The frame's origin is given as the text "54.5" and comes back as a number.
    EXPECT_EQ(r.Origin_Number, 54.5);
    EXPECT_EQ(r.Origin_X, 7);
    EXPECT_EQ(r.Origin_Z, -2);
    EXPECT_EQ(r.Definition_Flag, 0);
    def.m_WorkplaneType = 4;
    Pp.GetCurrentRef(&r);
    EXPECT_EQ(r.Workplane_Type, 4);
    // Pp only has a plain pointer to the frame, which the local smart pointer owns, so it is
    // cleared before the frame goes.
    Pp.Set_GlobCurRef(nullptr);

    doc.m_Meca.max_feed_rate = 5000;
    doc.m_Meca.tl_chge_Z = 250;
    doc.m_Axes.limit_moins[1] = -120;
    doc.m_Axes.limit_plus[1] = 30;
    doc.m_Axes.m_name[1] = "B";
    doc.m_Files.ext_file = "nc";
    PP_Mivo_MACH_INFOS m{};
    ASSERT_EQ(Pp.Get_Machine(&m), 0);
    EXPECT_EQ(m.Max_Feed, 5000);
    EXPECT_EQ(m.Tool_Change_Z, 250);
    EXPECT_EQ(m.Axis_Upper_Limit[1], 30);
    EXPECT_EQ(m.Axis_Lower_Limit[1], -120);
    EXPECT_EQ(m.Axis_Name[1], CString("B"));
    EXPECT_EQ(m.Extension, CString("nc"));
    doc.SetPathName("/home/u/piece.usi", FALSE);
    PP_Mivo_ENV_INFOS env;
    ASSERT_EQ(Pp.Get_Environment(&env), 0);
    EXPECT_EQ(env.Document_Path, CString("/home/u/piece.usi"));
    EXPECT_EQ(env.Data_Folder, MivoSettings().systemFilesFolder);

    // Without a document.
    CPp alone;
    // A CPp that was given no document reports failure, and treats any tool asked about as
    // suppressed.
    EXPECT_EQ(alone.Get_Machine(&m), 1);
    EXPECT_EQ(alone.Get_Environment(&env), 1);
    EXPECT_TRUE(alone.IsToolSuppressed(0));
}

// The radius of an arc moved by the run's matrix, taken from its moved points, is the very
// number a copy moved and updated gives (an arc's record must not change by one bit): arcs
// of both senses, tilted, tiny and huge, under rotations, mirrors, scales and shifts.
TEST(PpMovedArc, RadiusAsAMovedCopyHasIt)
{
    std::vector<CMatrix44> matrices(1);
    for (int i = 0; i < 6; ++i) {
        CMatrix44 m;
        m.RotateAxis(0.3 * i - 0.7, 0.2 + i, 1.0, 0.37 * i + 0.1);
        if (i % 2)
            m.Scale3(-1.0, 1.0, 1.0);
        if (i == 3)
            m.Scale(1.0 / 25.4);
        m.SetTranslation(10.0 * i - 3.3, 0.125 * i, -7.0);
        matrices.push_back(m);
    }
    unsigned seed = 12345;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return static_cast<double>((seed >> 8) & 0xffff) / 65536.0;
    };
    int compared = 0;
    for (int k = 0; k < 400; ++k) {
        const double scale = k % 4 == 0 ? 1e-3 : k % 4 == 1 ? 1e4 : 1.0;
        const CVector c(next() * 200 - 100, next() * 200 - 100, next() * 10 - 5);
        const double r = (0.01 + next() * 50) * scale;
        const double a0 = next() * 6.283, a1 = a0 + 0.01 + next() * 6.2;
        const double tilt = k % 3 == 0 ? next() : 0.0;
        CVector s(c.x + r * std::cos(a0), c.y + r * std::sin(a0), c.z + tilt * r * std::cos(a0));
        CVector e(c.x + r * std::cos(a1), c.y + r * std::sin(a1), c.z + tilt * r * std::cos(a1));
        CArc_type arc(s, e, static_cast<signed char>(k % 2 ? 1 : -1), c);
        for (const CMatrix44& m : matrices) {
            CArc_type moved;
            moved.Copy(arc);
            moved.Transform(m);
            moved.Update();
            double radius = 0;
            if (!PpMovedArcRadius(arc, m, &radius))
                continue;
            ++compared;
            ASSERT_EQ(radius, std::fabs(moved.GetRadius())) << k;
        }
    }
    EXPECT_GT(compared, 2000);
    // A full circle keeps the long way.
    CArc_type full(CVector(1, 0, 0), CVector(1, 0, 0), 1, CVector(0, 0, 0));
    double radius = 0;
    if (full.IsFullCircle())
        EXPECT_FALSE(PpMovedArcRadius(full, CMatrix44(), &radius));
}

} // namespace
