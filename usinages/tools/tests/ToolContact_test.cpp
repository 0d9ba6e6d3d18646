/*
 * These tests check Tool_Contact_Point, which turns a tool's shape and a short contact text into a
 * point on the cutting edge, a direction, an angle and a mode. The text names the top, middle or
 * bottom of the edge, in letters or French words, and may add an offset along it. A table covers
 * the tool shapes, and separate tests cover optional outputs, the depth limit and inch tools.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "ToolTestUtil.h"
#include "tools/ToolContact.h"

namespace {

// The sine and cosine of 45 degrees, the components of a unit vector along the diagonal.
const double kS = std::sqrt(0.5);

CFormulaValue Text(const char* s)
{
    // Only the text is filled in; the number in the value stays at its initial state.
    CFormulaValue f;
    f.text = s;
    return f;
}

// One row of the table: the tool's family, type and sizes in the order MakeTool takes them, the
// contact text, and the expected point, direction and mode.
struct ContactCase {
    const char* name;
    int family, type;
    double D, r, CL, angle;
    const char* text;
    double px, py;
    double dx, dy;
    int mode;
};

TEST(ToolContactPoint, PartExamples)
{
    // On a 45 degree edge both coordinates change equally: 5 - 0.2 * 0.7071 = 4.8586.
    const double c = 5 - 0.2 * kS; // 0.2 back from the corner along the 45 degree edge
    // For edges with an extent, t gives mode 0, m mode 1 and b mode 2; an empty or unknown text
    // counts as the middle. Offsets run along the edge: m 1.4142 on the 90 degree drill moves 2.5
    // by 1.4142 * 0.7071 to 3.5. The torus of diameter 20 and radius 2 has its arc from (8, 0) to
    // (10, 2). Shapes with a fixed corner give mode 1 whatever the text.
    const ContactCase cases[] = {
        {"drill 90, m", 0, 1, 10, 0, 0, 90, "m", 2.5, 2.5, kS, kS, 1},
        {"drill 90, Milieu", 0, 1, 10, 0, 0, 90, "Milieu", 2.5, 2.5, kS, kS, 1},
        {"drill 90, b", 0, 1, 10, 0, 0, 90, "b", 0, 0, 0, 1, 2},
        {"drill 90, t", 0, 1, 10, 0, 0, 90, "t", 5, 5, 1, 0, 0},
        {"drill 90, Haut", 0, 1, 10, 0, 0, 90, "  Haut", 5, 5, 1, 0, 0},
        {"drill 90, m 1.4142", 0, 1, 10, 0, 0, 90, "m 1.4142", 3.5, 3.5, kS, kS, 1},
        {"drill 90, Haut-0.2", 0, 1, 10, 0, 0, 90, "Haut-0.2", c, c, 1, 0, 0},
        {"drill 90, Bas+0.2", 0, 1, 10, 0, 0, 90, "Bas+0.2", 0.2 * kS, 0.2 * kS, 0, 1, 2},
        {"drill 90, only u", 0, 1, 10, 0, 0, 90, "u", 2.5, 2.5, kS, kS, 1},
        {"drill 90, only U", 0, 1, 10, 0, 0, 90, "U", 2.5, 2.5, kS, kS, 1},
        {"drill 90, no text", 0, 1, 10, 0, 0, 90, "", 2.5, 2.5, kS, kS, 1},
        {"drill 90, other letter", 0, 1, 10, 0, 0, 90, "x", 2.5, 2.5, kS, kS, 1},
        {"drill 180, t", 0, 1, 10, 0, 0, 180, "t", 5, 0, kS, -kS, 0},
        {"drill 180, m", 0, 1, 10, 0, 0, 180, "m", 5, 0, kS, -kS, 1},
        {"flat end mill", 1, 0, 8, 0, 0, 0, "b", 4, 0, kS, kS, 1},
        {"side and face cutter", 1, 5, 50, 20, 6, 0, "t", 25, 0, kS, kS, 1},
        {"reamer", 0, 3, 12, 0, 0, 0, "m", 6, 0, kS, kS, 1},
        {"torus b", 1, 3, 20, 2, 0, 0, "b", 8, 0, 0, 0, 2},
        {"torus t", 1, 3, 20, 2, 0, 0, "t", 10, 2, 0, 0, 0}, // the tangent is vertical there
        {"torus without radius", 1, 3, 20, 0, 0, 0, "m", 10, 0, kS, -kS, 1},
        {"ball m", 1, 2, 10, 0, 0, 0, "m", 5 * kS, 5 - 5 * kS, kS, kS, 1},
        {"ball b", 1, 2, 10, 0, 0, 0, "b", 0, 0, 0, 0, 2},
        {"ball t", 1, 2, 10, 0, 0, 0, "t", 5, 5, 0, 0, 0},
        {"centre drill pilot, t", 0, 0, 10, 4, 5, 90, "t", 2, 2, 1, 0, 0},
        {"conical 45, m", 1, 4, 0, 0, 10, 45, "m", 5, 5, kS, kS, 1},
        {"conical without angle or radius", 1, 4, 6, 0, 10, 0, "m", 3, 0, kS, -kS, 1},
        {"conical corner arc, b", 1, 4, 6, 1, 10, 0, "b", 3, 0, 0, 0, 2},
        {"corner rounding, t", 1, 6, 6, 2, 0, 0, "t", 5, 2, 1, 0, 0},
    };
    for (const ContactCase& k : cases) {
        CTool t;
        MakeTool(t, k.family, k.type, k.D, k.r, k.CL, k.angle);
        // Starting at -1 makes an output that was never written fail the comparison, z included.
        CVector p(-1, -1, -1), d(-1, -1, -1);
        double limit = 0, angle = -1;
        const BYTE mode = Tool_Contact_Point(t, p, &d, &limit, &angle, Text(k.text));
        EXPECT_EQ(mode, k.mode) << k.name;
        EXPECT_NEAR(p.x, k.px, 0.001) << k.name;
        EXPECT_NEAR(p.y, k.py, 0.001) << k.name;
        EXPECT_NEAR(p.z, 0, 1e-9) << k.name;
        if (!(k.dx == 0 && k.dy == 0)) { // 0, 0: the direction is not checked
            EXPECT_NEAR(d.x, k.dx, 0.001) << k.name;
            EXPECT_NEAR(d.y, k.dy, 0.001) << k.name;
        }
    }
}

TEST(ToolContactPoint, AnglesAndUntouchedOutputs)
{
    CTool drill;
    MakeTool(drill, 0, 1, 10, 0, 0, 90);
    CVector p, d;
    double angle = 0;
    EXPECT_EQ(Tool_Contact_Point(drill, p, &d, nullptr, &angle, Text("m")), 1);
    // Half of the 90 degree point angle, in radians.
    EXPECT_NEAR(angle, M_PI / 4, 1e-9);
    // The caller's contact text is a copy: it is not changed.
    CFormulaValue contact = Text("  HAUT-0.2");
    Tool_Contact_Point(drill, p, nullptr, nullptr, nullptr, contact);
    EXPECT_EQ(contact.text, "  HAUT-0.2");

    // A turning tool leaves every output as it was.
    CTool insert;
    MakeTool(insert, 2, 0, 0.8, 80);
    // Distinct starting values, so that any write to an output would be noticed.
    CVector q(7, 8, 9), e(1, 2, 3);
    double limit = 4, a = 5;
    EXPECT_EQ(Tool_Contact_Point(insert, q, &e, &limit, &a, Text("b")), 1);
    EXPECT_EQ(q.x, 7);
    EXPECT_EQ(e.z, 3);
    EXPECT_EQ(limit, 4);
    EXPECT_EQ(a, 5);

    // The fixed corner reads no text and gives the angle 0.
    CTool mill;
    MakeTool(mill, 1, 1, 8);
    // Set to 5 again so that the 0 expected below has to be written by the call.
    a = 5;
    EXPECT_EQ(Tool_Contact_Point(mill, q, &e, nullptr, &a, Text("t")), 1);
    EXPECT_EQ(a, 0);
}

TEST(ToolContactPoint, CornerRoundingLimit)
{
    // The rounding cutter: with the limit reaching the radius, t and b stick to the ends.
    CTool rounding;
    // Diameter 6 and radius 2 put the arc between (3, 0) at the bottom and (5, 2) at the top.
    MakeTool(rounding, 1, 6, 6, 2);
    CVector p, d;
    double limit = 5, angle = 0;
    // The limit 5 is larger than the radius 2, so the offset of 0.5 is ignored and the point stays
    // at the end of the arc.
    EXPECT_EQ(Tool_Contact_Point(rounding, p, &d, &limit, &angle, Text("t-0.5")), 0);
    EXPECT_NEAR(p.x, 5, 1e-6);
    EXPECT_NEAR(p.y, 2, 1e-6);
    EXPECT_NEAR(angle, M_PI / 2, 1e-9);
    EXPECT_EQ(limit, 5);
    limit = 5;
    EXPECT_EQ(Tool_Contact_Point(rounding, p, &d, &limit, &angle, Text("b+0.5")), 2);
    EXPECT_NEAR(p.x, 3, 1e-6);
    EXPECT_NEAR(p.y, 0, 1e-6);
    EXPECT_NEAR(d.y, 1, 1e-9);

    // In the middle the limit is lowered to the depth that the arc's angle gives.
    limit = 100;
    EXPECT_EQ(Tool_Contact_Point(rounding, p, &d, &limit, &angle, Text("m")), 1);
    const double a = angle;
    // The expected depth for radius 2, with a branch for each side of 45 degrees. At 45 degrees
    // both give the same result: (2 / 0.7071 - 2) / 0.7071, about 1.17.
    const double w = a > M_PI / 4 ? (2 / std::cos(a) - 2) / std::sin(a) : (2 / std::sin(a) - 2) / std::sin(a);
    EXPECT_NEAR(limit, w, 1e-9);
    EXPECT_LT(limit, 100);
    // Without the limit reaching the radius the offset moves along the arc.
    limit = 0;
    // With the limit at 0 the same text as above now moves the point down the arc, below the
    // height 2 of its top.
    Tool_Contact_Point(rounding, p, &d, &limit, &angle, Text("t-0.5"));
    EXPECT_LT(p.y, 2 - 0.01);
}

TEST(ToolContactPoint, InchToolsOnMillimetreDrawing)
{
    // The units are shared by all tools, so they are set before the tool is made and restored at
    // the end of the test.
    Tool_SetUnits(1, 0);
    CTool drill;
    MakeTool(drill, 0, 1, 1, 0, 0, 90); // 1 inch
    CVector p;
    Tool_Contact_Point(drill, p, nullptr, nullptr, nullptr, Text("t"));
    // A diameter of 1 inch is 25.4 mm, so the corner is at 12.7, and the 90 degree point gives the
    // same height.
    EXPECT_NEAR(p.x, 12.7, 1e-9);
    EXPECT_NEAR(p.y, 12.7, 1e-9);
    // The checks above do not stop the test when they fail, so this line is reached and later
    // tests work in millimetres again.
    Tool_SetUnits(0, 0);
}

} // namespace
