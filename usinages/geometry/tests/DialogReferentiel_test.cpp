// Work-plane definition record: its block, its placement matrix and its resolution.
#include "geometry/DialogReferentiel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "base/CArchive.h"
#include "base/CFile.h"
#include "geometry/RotarySolver.h"
#include "geometry/Matrix44.h"
#include "geometry/Vector.h"

namespace {

std::string Store(CDialogReferentiel& d)
{
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        d.Serialize(ar);
        ar.Close();
    }
    std::string bytes(static_cast<size_t>(file.GetLength()), '\0');
    file.SeekToBegin();
    file.Read(&bytes[0], static_cast<UINT>(bytes.size()));
    return bytes;
}

// Reads the block after its opening line; returns the next line left in the file.
CString Load(CDialogReferentiel& d, const std::string& text)
{
    CMemFile file;
    file.Write(text.data(), static_cast<UINT>(text.size()));
    file.SeekToBegin();
    CArchive ar(&file, CArchive::load);
    d.Serialize(ar);
    CString next;
    ar.ReadString(next);
    return next;
}

CVector Row(const CMatrix44& m, int r)
{
    return CVector(m.m[4 * r], m.m[4 * r + 1], m.m[4 * r + 2]);
}

void ExpectVecDialogReferentiel(const CVector& v, double x, double y, double z)
{
    EXPECT_NEAR(v.x, x, 1e-12);
    EXPECT_NEAR(v.y, y, 1e-12);
    EXPECT_NEAR(v.z, z, 1e-12);
}

// Installs a machine for a scope.
struct MachineScope {
    explicit MachineScope(const CWorkPlaneMachine& m) { SetWorkPlaneMachine(m); }
    ~MachineScope() { SetWorkPlaneMachine(CWorkPlaneMachine()); }
};

}  // namespace

TEST(DialogReferentiel, NewRecordBlock)
{
    CDialogReferentiel d;
    EXPECT_EQ(Store(d),
              "<REFERENTIEL DEFINITION>\n"
              "<VERSION=\"1.1\" NAME=\"\"/>\n"
              "<ORIGINE X=\"0\" Y=\"0\" Z=\"0\"/>\n"
              "<PARAMS0 DEFTYPE=\"0\" SOLNUM=\"0\"/>\n"
              "<PARAMS3 X=\"0\" Y=\"0\" Z=\"1\"/>\n"
              "<COMMENT VAL=\"\"/>\n"
              "<ORIG_NUMBER VAL=\"\"/>\n"
              "<WORKPLANE TYPE=\"0\"/>\n"
              "</REFERENTIEL DEFINITION>\n");
}

TEST(DialogReferentiel, BlockRoundTrip)
{
    CDialogReferentiel d;
    d.m_Name = "Face \"2\"";  // a quote in a text survives
    d.m_DefType = REFDEF_VECTORS_XZ;
    d.m_Origin[0] = "10+2.5";
    d.m_Row1[0].SetValue(0);
    d.m_Row1[1].SetValue(1);
    d.m_Row3[0].SetValue(1);
    d.m_Row3[2].SetValue(0);
    d.m_SelSolution = 1;
    d.m_Comment = "<VERSION de l'atelier";  // a text holding a tag keeps its line's meaning
    d.m_OrigNumber = "G55";
    d.m_WorkplaneType = 3;
    d.m_UsePosEnd = 1;
    d.m_PosEnd[0] = "Pos.Chg.Outil X";
    const std::string text = Store(d);
    EXPECT_NE(text.find("<PARAMS1 X=\"0\" Y=\"1\" Z=\"0\"/>\n<PARAMS3 X=\"1\" Y=\"0\" Z=\"0\"/>\n"),
              std::string::npos);
    EXPECT_EQ(text.find("<PARAMS2"), std::string::npos);
    EXPECT_EQ(text.find("<POS_START"), std::string::npos);
    EXPECT_NE(text.find("<ORIGINE X=\"10+2.5\" Y=\"0\" Z=\"0\"/>"), std::string::npos);

    CDialogReferentiel r;
    EXPECT_EQ(Load(r, text.substr(text.find('\n') + 1) + "NEXT\n"), "NEXT");
    EXPECT_EQ(r.m_Name, d.m_Name);
    EXPECT_EQ(r.m_DefType, REFDEF_VECTORS_XZ);
    EXPECT_EQ(r.m_SelSolution, 1);
    EXPECT_EQ(r.m_Origin[0].GetText(), "10+2.5");
    EXPECT_EQ(r.m_Origin[0].GetValue(), 12.5);
    EXPECT_EQ(r.m_Comment, d.m_Comment);
    EXPECT_EQ(r.m_OrigNumber.GetText(), "G55");
    EXPECT_EQ(r.m_WorkplaneType, 3);  // an origin number: the orientation stays
    EXPECT_EQ(r.m_UsePosEnd, 1);
    EXPECT_EQ(r.m_UsePosStart, 0);
    EXPECT_EQ(r.m_PosEnd[0].GetText(), "Pos.Chg.Outil X");
    EXPECT_EQ(FormatWorkPlaneLabel(r), "Face \"2\"(G55)");
}

TEST(DialogReferentiel, OlderBlocks)
{
    // Version 1.0: the solution is not read; without PARAMS0 the type is the version's 1.
    CDialogReferentiel a;
    Load(a, "<VERSION=\"1.0\" NAME=\"Old\"/>\n<PARAMS0 DEFTYPE=\"2\" SOLNUM=\"1\"/>\n</REFERENTIEL DEFINITION>\n");
    EXPECT_EQ(a.m_DefType, 2);
    EXPECT_EQ(a.m_SelSolution, 0);
    CDialogReferentiel b;
    Load(b, "<VERSION=\"1.0\" NAME=\"Old\"/>\n! a comment\n<PARAMS1 X=\"0\" Y=\"0\" Z=\"90\"/>\n"
            "</REFERENTIEL DEFINITION>\n");
    EXPECT_EQ(b.m_DefType, REFDEF_ANGLES);
    EXPECT_EQ(b.m_Row1[2].GetValue(), 90);
    // A block cut by the end of the file keeps what it read.
    CDialogReferentiel c;
    Load(c, "<VERSION=\"1.1\" NAME=\"Cut\"/>\n<ORIGINE X=\"1\" Y=\"2\"");
    EXPECT_EQ(c.m_Name, "Cut");
    EXPECT_EQ(c.m_Origin[1].GetValue(), 2);
}

TEST(DialogReferentiel, PlacementMatrixByType)
{
    CDialogReferentiel d;
    CMatrix44 m;
    // Type 0 with Z along X: Y falls back to world Y.
    d.m_DefType = REFDEF_TOOL_AXIS;
    d.m_Row3[0].SetValue(1);
    d.m_Row3[2].SetValue(0);
    d.m_Origin[0].SetValue(5);
    ASSERT_TRUE(d.ComputeMatrix(m));
    ExpectVecDialogReferentiel(Row(m, 0), 0, 0, -1);
    ExpectVecDialogReferentiel(Row(m, 1), 0, 1, 0);
    ExpectVecDialogReferentiel(Row(m, 2), 1, 0, 0);
    EXPECT_EQ(m.m[12], 5);
    d.m_Row3[0].SetValue(0);
    EXPECT_FALSE(d.ComputeMatrix(m));
    EXPECT_EQ(m.m[0], 1);  // the identity left

    // Type 1, angles in degrees.
    d.m_DefType = REFDEF_ANGLES;
    struct {
        double a, b, c;
        int row;
        CVector image;
    } angles[] = {{0, 0, 90, 0, {0, 1, 0}},   // local X to world Y
                  {0, 0, 90, 1, {-1, 0, 0}},  // local Y to world -X
                  {90, 0, 0, 1, {0, 0, 1}},   // local Y to world Z
                  {0, 90, 0, 0, {0, 0, 1}}};  // local X to world Z
    for (const auto& c : angles) {
        d.m_Row1[0].SetValue(c.a);
        d.m_Row1[1].SetValue(c.b);
        d.m_Row1[2].SetValue(c.c);
        ASSERT_TRUE(d.ComputeMatrix(m));
        ExpectVecDialogReferentiel(Row(m, c.row), c.image.x, c.image.y, c.image.z);
    }

    // Vector types: the third axis by cross product; a zero vector fails.
    d.m_DefType = REFDEF_VECTORS_YZ;
    d.m_Row2[0].SetValue(0);
    d.m_Row2[1].SetValue(2);
    d.m_Row2[2].SetValue(0);
    d.m_Row3[0].SetValue(0);
    d.m_Row3[1].SetValue(0);
    d.m_Row3[2].SetValue(3);
    ASSERT_TRUE(d.ComputeMatrix(m));
    ExpectVecDialogReferentiel(Row(m, 0), 1, 0, 0);
    d.m_DefType = REFDEF_VECTORS_XY;
    d.m_Row1[0].SetValue(0);
    d.m_Row1[1].SetValue(0);
    d.m_Row1[2].SetValue(0);
    EXPECT_FALSE(d.ComputeMatrix(m));
}

TEST(DialogReferentiel, ResolutionAgainstTheMachine)
{
    CWorkPlaneMachine mc;
    mc.tl_chge[0] = 500;
    mc.tl_chge[1] = 600;
    mc.tl_chge[2] = 700;
    MachineScope scope(mc);

    CDialogReferentiel d;
    d.m_PosEnd[0] = "Pos.Chg.Outil Y";  // any keyword takes the coordinate of its own axis
    d.m_PosEnd[1] = "12,5";             // a number keeps its value
    d.m_PosStart[2] = "Pos.Chg.Outil Z";
    int sol = -5, cand = -5;
    d.ComputeFrame(&sol, &cand);
    EXPECT_EQ(d.m_PosEnd[0].GetValue(), 500);
    EXPECT_EQ(d.m_PosEnd[0].GetText(), "Pos.Chg.Outil Y");
    EXPECT_EQ(d.m_PosEnd[1].GetValue(), 12.5);
    EXPECT_EQ(d.m_PosStart[2].GetValue(), 700);
    // No rotary axis and a flat plane: one solution, orientation "XY Z+" set automatically.
    EXPECT_EQ(sol, 1);
    EXPECT_TRUE(d.m_SolutionExists);
    EXPECT_EQ(d.m_WorkplaneType, 10);

    // A tilted plane has no solution without rotary axes; the orientation follows.
    d.m_Row3[0].SetValue(1);
    d.m_Row3[2].SetValue(1);
    d.ComputeFrame(&sol, &cand);
    EXPECT_EQ(sol, -1);
    EXPECT_FALSE(d.m_SolutionExists);
    EXPECT_EQ(d.m_WorkplaneType, -1);
    // A plane facing down: "XY Z-".
    d.m_Row3[0].SetValue(0);
    d.m_Row3[2].SetValue(-1);
    d.ComputeFrame(nullptr, nullptr);
    EXPECT_EQ(d.m_WorkplaneType, 11);
    // With an origin number the user's orientation stays.
    d.m_OrigNumber = "G54";
    d.m_WorkplaneType = 2;
    d.ComputeFrame(nullptr, nullptr);
    EXPECT_EQ(d.m_WorkplaneType, 2);
    // A zero-length vector: both counts 0 and nothing else changes.
    d.m_Row3[2].SetValue(0);
    d.m_SolutionExists = true;
    d.ComputeFrame(&sol, &cand);
    EXPECT_EQ(sol, 0);
    EXPECT_EQ(cand, 0);
    EXPECT_TRUE(d.m_SolutionExists);
}

TEST(DialogReferentiel, CopyDefinition)
{
    CDialogReferentiel a, b;
    a.m_Name = "A";
    a.m_DefType = 3;
    a.m_Row2[1].SetValue(7);
    a.m_RotAngles[3] = 1.5;
    a.m_EntitiesFollow = 1;
    a.m_SolutionExists = false;
    b.CopyDefinition(a);
    EXPECT_EQ(b.m_Name, "A");
    EXPECT_EQ(b.m_DefType, 3);
    EXPECT_EQ(b.m_Row2[1].GetValue(), 7);
    EXPECT_EQ(b.m_RotAngles[3], 1.5);
    EXPECT_EQ(b.m_EntitiesFollow, 1);
    EXPECT_FALSE(b.m_SolutionExists);
    EXPECT_EQ(b.m_Owner, nullptr);
}

TEST(RotarySolver, MachinesAndPlanes)
{
    CMatrix44 flat, tiltX, tiltY;
    tiltX.SetRotation(0, DegToRad(30));  // tool axis perpendicular to X
    tiltY.SetRotation(1, DegToRad(30));  // tool axis with an X component
    double rad[4], deg[4];
    int sol = 0, cand = -7;

    CWorkPlaneMachine none;
    EXPECT_TRUE(SolveRotaryAngles(none, flat, &sol, &cand, rad, deg, CVector(0, 0, 1)));
    EXPECT_EQ(sol, 1);
    EXPECT_NEAR(rad[0], 0, 1e-12);
    EXPECT_NEAR(rad[1], 0, 1e-12);
    EXPECT_FALSE(SolveRotaryAngles(none, tiltY, &sol, &cand, rad, deg, CVector(0, 0, 1)));
    EXPECT_EQ(sol, -1);

    // A table axis along X only.
    CWorkPlaneMachine a;
    a.axe[0] = 1;
    a.dx[0] = 1;
    a.limit_moins[0] = -120;
    a.limit_plus[0] = 120;
    ASSERT_TRUE(SolveRotaryAngles(a, tiltX, &sol, &cand, rad, deg, CVector(0, 0, 1)));
    EXPECT_EQ(sol, 1);  // the two candidates come out equal
    EXPECT_NEAR(std::fabs(deg[0]), 30, 1e-9);
    // Turning the plane's tool axis by the found angle brings it onto Z.
    CMatrix44 r;
    r.SetRotationAxis(1, 0, 0, rad[0]);
    CVector v(0, 0, 1);
    v.TransformDir(tiltX);
    v.TransformDir(r);
    EXPECT_NEAR(v.z, 1, 1e-9);
    cand = -7;
    EXPECT_FALSE(SolveRotaryAngles(a, tiltY, &sol, &cand, rad, deg, CVector(0, 0, 1)));
    EXPECT_EQ(sol, -1);
    EXPECT_EQ(cand, -7);  // the early failure writes no candidate count

    // Table axis about X and head axis about Y: solutions differ by pi on the table axis.
    CWorkPlaneMachine b = a;
    b.limit_moins[0] = -180;
    b.limit_plus[0] = 180;
    b.axe[1] = 1;
    b.axe_broche[1] = 1;
    b.dy[1] = 1;
    b.limit_moins[1] = -180;
    b.limit_plus[1] = 180;
    CMatrix44 tilt;
    tilt.SetRotation(0, DegToRad(30));
    tilt.Rotate(1, DegToRad(20));
    ASSERT_TRUE(SolveRotaryAngles(b, tilt, &sol, &cand, rad, deg, CVector(0, 0, 1)));
    EXPECT_EQ(sol, 2);
    // The table angle is found first: the two solutions differ by pi on it.
    EXPECT_NEAR(std::fabs(std::remainder(rad[0] - rad[2], GEOM_2PI)), GEOM_PI, 1e-9);
    for (int k = 0; k < 2; ++k) {
        // Each solution brings the tool axis onto Z: table first, then head.
        CMatrix44 t, h;
        t.SetRotationAxis(1, 0, 0, rad[2 * k]);
        h.SetRotationAxis(0, 1, 0, rad[2 * k + 1]);
        CVector w(0, 0, 1);
        w.TransformDir(tilt);
        w.TransformDir(t);
        w.TransformDir(h);
        EXPECT_NEAR(w.z, 1, 1e-9) << k;
    }

    // Limits of +-540 are taken as +-180; 270 degrees on such an axis is -90.
    CWorkPlaneMachine c = a;
    c.limit_moins[0] = -540;
    c.limit_plus[0] = 540;
    CMatrix44 t270;
    t270.SetRotation(0, DegToRad(90));
    ASSERT_TRUE(SolveRotaryAngles(c, t270, &sol, nullptr, rad, deg, CVector(0, 0, 1)));
    EXPECT_LE(deg[0], 180 + 1e-9);
    EXPECT_GE(deg[0], -180 - 1e-9);
    EXPECT_NEAR(std::fabs(deg[0]), 90, 1e-9);
}

// The rotations of the rotary axes, worked out by hand: a table axis turns the matrix about
// its direction through its centre moved by the program origin; head axes turn only the
// second matrix, inversely, about their own centres, axis 1's direction first turned back by
// axis 2's head rotation; an angle within 0.0005 of 0 turns nothing.
TEST(RotarySolver, ApplyRotaryAxesTableAndHead)
{
    CWorkPlaneMachine table;
    table.axe[0] = 1;
    table.dz[0] = 1;
    table.ox[0] = 10;
    table.programOrigin[1] = 5;
    CMatrix44 m, second;
    ApplyRotaryAxes(table, m, &second, M_PI / 2, 0.0);
    // (10, 0, 0) about Z through (10, 5, 0) by +90 degrees: (15, 5, 0).
    CVector p(10, 0, 0);
    p.Transform(m);
    EXPECT_NEAR(p.x, 15, 1e-9);
    EXPECT_NEAR(p.y, 5, 1e-9);
    EXPECT_NEAR(p.z, 0, 1e-9);
    CVector q(3, 4, 5);
    q.Transform(second);
    EXPECT_NEAR(q.Dist(CVector(3, 4, 5)), 0, 1e-12);

    CWorkPlaneMachine head;
    head.axe[0] = head.axe[1] = 1;
    head.axe_broche[0] = head.axe_broche[1] = 1;
    head.dz[0] = 1;        // axis 1 about Z through the origin
    head.dx[1] = 1;        // axis 2 about X through (0, 0, 100)
    head.oz[1] = 100;
    CMatrix44 m2, s2;
    ApplyRotaryAxes(head, m2, &s2, M_PI / 2, M_PI / 2);
    // Second matrix: -90 degrees about X through (0, 0, 100) takes the origin to
    // (0, -100, 100); axis 1's Z turned back by axis 2 is Y, and -90 degrees about Y gives
    // (-100, -100, 0). The matrix itself is not turned.
    CVector o(0, 0, 0);
    o.Transform(s2);
    EXPECT_NEAR(o.x, -100, 1e-9);
    EXPECT_NEAR(o.y, -100, 1e-9);
    EXPECT_NEAR(o.z, 0, 1e-9);
    CVector u(1, 2, 3);
    u.Transform(m2);
    EXPECT_NEAR(u.Dist(CVector(1, 2, 3)), 0, 1e-12);
    // Without a second matrix head axes do nothing; a tiny angle is no turn.
    CMatrix44 m3;
    ApplyRotaryAxes(head, m3, nullptr, M_PI / 2, M_PI / 2);
    ApplyRotaryAxes(table, m3, nullptr, 0.0004, 0.0);
    CVector w(7, 8, 9);
    w.Transform(m3);
    EXPECT_NEAR(w.Dist(CVector(7, 8, 9)), 0, 1e-12);
}

TEST(RotarySolver, ToolAxisToAxisAngles)
{
    CWorkPlaneMachine a;
    a.axe[0] = 1;
    a.dx[0] = 1;
    a.limit_moins[0] = -120;
    a.limit_plus[0] = 120;
    const CVector position(10, 20, 30);
    double a1 = 99, a2 = 98;
    // Too short an axis: false, the angles untouched.
    EXPECT_FALSE(XyzIjkToXyzA1A2(a, position, CVector(0, 0, 4e-7), &a1, &a2));
    EXPECT_EQ(a1, 99);
    EXPECT_EQ(a2, 98);
    // A tool axis in the YZ plane: the solver's solution-0 angles and true.
    const CVector yz(0, -std::sin(DegToRad(30)), std::cos(DegToRad(30)));
    ASSERT_TRUE(XyzIjkToXyzA1A2(a, position, yz, &a1, &a2));
    CMatrix44 frame;
    CVector y = yz.Cross(CVector(1, 0, 0));
    y.Normalize();
    CVector x = y.Cross(yz);
    x.Normalize();
    frame.SetRows(x, y, yz);
    double rad[4], deg[4];
    int sol = 0, cand = 0;
    ASSERT_TRUE(SolveRotaryAngles(a, frame, &sol, &cand, rad, deg, CVector(0, 0, 1)));
    EXPECT_DOUBLE_EQ(a1, rad[0]);
    EXPECT_DOUBLE_EQ(a2, rad[1]);
    EXPECT_NEAR(std::fabs(RadToDeg(a1)), 30, 1e-9);
    // The same axis made longer gives the same angles.
    double b1 = 0, b2 = 0;
    EXPECT_TRUE(XyzIjkToXyzA1A2(a, position, yz * 5.0, &b1, &b2));
    EXPECT_NEAR(b1, a1, 1e-12);
    // A tool axis with an X component: the first candidate and false.
    a1 = 99;
    a2 = 98;
    const CVector slanted(0.5, 0, std::sqrt(0.75));
    EXPECT_FALSE(XyzIjkToXyzA1A2(a, position, slanted, &a1, &a2));
    CMatrix44 sf;
    CVector sy = slanted.Cross(CVector(1, 0, 0));
    sy.Normalize();
    CVector sx = sy.Cross(slanted);
    sx.Normalize();
    sf.SetRows(sx, sy, slanted);
    double r2[4] = {0, 0, 0, 0}, d2[4];
    EXPECT_FALSE(SolveRotaryAngles(a, sf, nullptr, nullptr, r2, d2, CVector(0, 0, 1)));
    EXPECT_EQ(a1, r2[0]);
    EXPECT_EQ(a2, r2[1]);
    // The position is not changed (it is taken by reference to a constant).
    EXPECT_EQ(position.x, 10);
}
