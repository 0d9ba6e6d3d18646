// The coordinate forms of the hole dialog and the lines of positions files.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "drilling_turning/holes_dialog/HoleForms.h"
#include "drilling_turning/holes_dialog/HolePositionFiles.h"

namespace {

void ExpectNear(const CVector& a, const CVector& b)
{
    EXPECT_NEAR(a.x, b.x, 1e-9);
    EXPECT_NEAR(a.y, b.y, 1e-9);
    EXPECT_NEAR(a.z, b.z, 1e-9);
}

// The polar form holds angle, radius and z; the spherical form holds azimuth, elevation and
// radius. For (3, 3, √18) the radius is √(9 + 9 + 18) = 6 and both angles are 45. On the z axis,
// and at the origin, the azimuth is given as 0.
TEST(HoleForms, ConversionsAndRoundTrips)
{
    ExpectNear(Hole_FromCartesian(CVector(0, 5, 0), HOLE_FORM_POLAR, false), CVector(90, 5, 0));
    ExpectNear(Hole_FromCartesian(CVector(0, 0, 4), HOLE_FORM_SPHERICAL, false), CVector(0, 90, 4));
    ExpectNear(Hole_FromCartesian(CVector(0, 0, -4), HOLE_FORM_SPHERICAL, false), CVector(0, -90, 4));
    ExpectNear(Hole_FromCartesian(CVector(0, 0, 0), HOLE_FORM_SPHERICAL, false), CVector(0, 0, 0));
    ExpectNear(Hole_FromCartesian(CVector(3, 3, std::sqrt(18.0)), HOLE_FORM_SPHERICAL, false), CVector(45, 45, 6));
    // Radial holes: the cartesian form holds radius, angle C and z.
    ExpectNear(Hole_ToCartesian(CVector(10, 90, 2), HOLE_FORM_CARTESIAN, true), CVector(0, 10, 2));
    // Angle C comes out from 0 up to 360, so this point gives 270 and not -90.
    ExpectNear(Hole_FromCartesian(CVector(0, -5, 1), HOLE_FORM_CARTESIAN, true), CVector(5, 270, 1));
    // Every form to every other and back, over points of the eight octants.
    for (double x : {-7.0, 3.0})
        for (double y : {-2.0, 6.0})
            for (double z : {-4.0, 5.0}) {
                // Eight points with nine pairs of forms each, a form to itself included. The check
                // is made on cartesian values, where two angles a full turn apart count as equal.
                const CVector p(x, y, z);
                for (int from = 0; from < 3; ++from)
                    for (int to = 0; to < 3; ++to) {
                        const CVector v = Hole_FromCartesian(p, from, false);
                        const CVector w = Hole_ConvertForm(v, from, to, false);
                        ExpectNear(Hole_ToCartesian(w, to, false), p);
                    }
            }
    // A spherical row made polar keeps its azimuth.
    ExpectNear(Hole_ConvertForm(CVector(30, 0, 8), HOLE_FORM_SPHERICAL, HOLE_FORM_POLAR, false), CVector(30, 8, 0));
}

// Numbers are written with six decimals. Here the two flags together change the separator from
// blank to semicolon and add diameter and depth.
TEST(HolePositionFiles, LinesWrittenAndRead)
{
    CPosition p;
    p.point = CVector(1.5, -2, 3.25);
    p.diameter = 8;
    p.depth = 12.5;
    EXPECT_EQ(Hole_PositionLine(p, false, false), "1.500000 -2.000000 3.250000");
    EXPECT_EQ(Hole_PositionLine(p, true, true), "1.500000;-2.000000;3.250000;8.000000;12.500000");

    struct Case {
        const char* line;
        bool read;
        double v[5];
    };
    // Numbers are taken wherever they stand, even right after a letter: "P2 x=4 y=5" gives 2, 4
    // and 5. Two are enough for a position, missing ones are 0 and those after the fifth are
    // ignored. A line whose first visible character is "!" is a comment, whatever numbers follow.
    const Case cases[] = {
        {"1.500000 -2.000000 3.250000 8.000000 12.500000", true, {1.5, -2, 3.25, 8, 12.5}},
        {"1.5;-2;3.25;8;12.5", true, {1.5, -2, 3.25, 8, 12.5}},
        {"1.5\t-2\t3.25", true, {1.5, -2, 3.25, 0, 0}},
        {"1.5,-2,3.25", true, {1.5, -2, 3.25, 0, 0}},
        {"  ! a comment 1 2 3", false, {0, 0, 0, 0, 0}},
        {"Trou 10 20 0", true, {10, 20, 0, 0, 0}},
        {"", false, {0, 0, 0, 0, 0}},
        {"   ", false, {0, 0, 0, 0, 0}},
        {"X;Y;Z", false, {0, 0, 0, 0, 0}},
        {"1.5e-3 2E2 -3e+1", true, {0.0015, 200, -30, 0, 0}},
        {"1 2 3 4 5 6 7", true, {1, 2, 3, 4, 5}},
        {"10 20", true, {10, 20, 0, 0, 0}},
        {"P2 x=4 y=5", true, {2, 4, 5, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // Left unset on purpose of the check: the reader must fill all five values, with zeros too
        // when it returns false.
        double v[5];
        EXPECT_EQ(Hole_ReadPositionLine(c.line, v), c.read);
        for (int i = 0; i < 5; ++i)
            EXPECT_NEAR(v[i], c.v[i], 1e-12) << i;
    }
    // A line of 300 characters is one position.
    std::string longLine = "1 2 3";
    longLine += std::string(295, ' ');
    double v[5];
    // The 295 blanks after the last number neither add a value nor split the line.
    EXPECT_TRUE(Hole_ReadPositionLine(longLine.c_str(), v));
    EXPECT_EQ(v[2], 3);
}

} // namespace
