// The tool holder described by the support text.
#include <gtest/gtest.h>

#include <cmath>

#include "ToolShapeTestUtil.h"
#include "ToolTestUtil.h"

namespace {

// Elements the holder adds to a drill of diameter 10, length 60 (its own wireframe has 19).
std::vector<CGeometrie*> HolderOfDrill(CTool& t, const char* text)
{
    // The drill is 60 long, so the holder starts at z = 60 in the expected values.
    MakeTool(t, TOOL_FAMILY_DRILL, 1, 10, 0, 40, 118, 60);
    t.support = text;
    Tool_Build_Shape(t);
    auto all = Elems(t.shape_wire);
    // Cuts off the drill's own 19 elements by position, which relies on the holder being appended
    // after them. The pointers come from t.shape_wire, so t has to outlive the returned vector.
    return std::vector<CGeometrie*>(all.begin() + 19, all.end());
}

// One line of the half profile, from a to b, in the plane y = 0 before it is turned. The direction
// counts, because start and end are compared separately.
struct Seg {
    CVector a, b;
};

// Checks a revolved holder: each profile segment four times at 90 degrees, then circles.
void ExpectRevolved(const std::vector<CGeometrie*>& got, const std::vector<Seg>& profile,
                    const std::vector<std::pair<double, double>>& circles)
{
    // One profile segment with two circles must give 1 * 4 + 2 = 6 elements. The count is asserted
    // first because the loops below index got directly.
    ASSERT_EQ(got.size(), profile.size() * 4 + circles.size());
    for (int k = 0; k < 4; ++k)
        for (size_t i = 0; i < profile.size(); ++i) {
            CMatrix44 rot;
            rot.SetRotation(2, k * 3.14159265358979323846 / 2);
            CVector a = profile[i].a, b = profile[i].b;
            a.Transform(rot);
            b.Transform(rot);
            // The elements come turn by turn: the whole profile at 0 degrees, then the whole
            // profile at 90, and so on.
            CGeometrie* e = got[k * profile.size() + i];
            EXPECT_NE(dynamic_cast<CSegment_type*>(e), nullptr);
            EXPECT_TRUE(Near(StartOf(e), a)) << k << " " << i;
            EXPECT_TRUE(Near(EndOf(e), b)) << k << " " << i;
        }
    for (size_t i = 0; i < circles.size(); ++i) {
        CArc_type* c = dynamic_cast<CArc_type*>(got[profile.size() * 4 + i]);
        ASSERT_TRUE(c && c->IsFullCircle());
        CVector ctr;
        c->GetCenter(ctr.x, ctr.y, ctr.z);
        // Each pair is radius, then height on the axis. The sign of the radius is ignored.
        EXPECT_NEAR(std::fabs(c->GetRadius()), circles[i].first, 1e-9) << i;
        EXPECT_TRUE(Near(ctr, CVector(0, 0, circles[i].second))) << i;
    }
}

TEST(ToolHolder, RevolvedGroups)
{
    ShapeSettings keep;
    // Groups stack upwards from z = 60. The first draws a circle at both ends, later ones add just
    // their upper circle, and radius 0 gives none. A group without d or r keeps the radius before
    // it. With an angle the radius shrinks by height * tan(a / 2): d40h10a90 goes from 20 to 20 -
    // 10 * tan(45) = 10. An unclosed last group is dropped while those before it stay.
    struct Case {
        const char* text;
        std::vector<Seg> profile;
        std::vector<std::pair<double, double>> circles;
    } cases[] = {
        {"d20h30;", {{CVector(10, 0, 60), CVector(10, 0, 90)}}, {{10, 60}, {10, 90}}},
        {"D20H30;", {{CVector(10, 0, 60), CVector(10, 0, 90)}}, {{10, 60}, {10, 90}}},
        {"  d20 h30 ;\r\n", {{CVector(10, 0, 60), CVector(10, 0, 90)}}, {{10, 60}, {10, 90}}},
        {"d-20h30;", {{CVector(10, 0, 60), CVector(10, 0, 90)}}, {{10, 60}, {10, 90}}},
        {"r10h30;", {{CVector(10, 0, 60), CVector(10, 0, 90)}}, {{10, 60}, {10, 90}}},
        {"d20f3h30;", {{CVector(10, 0, 60), CVector(10, 0, 90)}}, {{10, 60}, {10, 90}}},
        {"d20h30;d40h10;",
         {{CVector(10, 0, 60), CVector(10, 0, 90)}, {CVector(20, 0, 90), CVector(20, 0, 100)}},
         {{10, 60}, {10, 90}, {20, 100}}},
        {"d40h10a90;", {{CVector(20, 0, 60), CVector(10, 0, 70)}}, {{20, 60}, {10, 70}}},
        {"h20;", {{CVector(0, 0, 60), CVector(0, 0, 80)}}, {}},
        {"d20h30;h10;", {{CVector(10, 0, 60), CVector(10, 0, 90)}, {CVector(10, 0, 90), CVector(10, 0, 100)}},
         {{10, 60}, {10, 90}, {10, 100}}},
        {"d20h30;rect_xz(0,0,20,30,5);", {{CVector(10, 0, 60), CVector(10, 0, 90)}}, {{10, 60}, {10, 90}}},
        {"d20h30;d30", {{CVector(10, 0, 60), CVector(10, 0, 90)}}, {{10, 60}, {10, 90}}},
        {"d20h2*3;", {{CVector(10, 0, 60), CVector(10, 0, 62)}}, {{10, 60}, {10, 62}}},
        {"d20h.5;", {{CVector(10, 0, 60), CVector(10, 0, 60.5)}}, {{10, 60}, {10, 60.5}}},
        // A number stops at the first character that cannot be part of it.
        {"d1e400h1e400;", {{CVector(0.5, 0, 60), CVector(0.5, 0, 61)}}, {{0.5, 60}, {0.5, 61}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        CTool t;
        ExpectRevolved(HolderOfDrill(t, c.text), c.profile, c.circles);
        // The top view holds one circle for every text here, also where the holder itself has two,
        // three or no circles.
        EXPECT_EQ(Circles(t.shape_top).size(), 1u);
    }
}

TEST(ToolHolder, BoxesOnATurningTool)
{
    ShapeSettings keep;
    CTool t;
    t.Family = TOOL_FAMILY_TURN;
    t.type = 9; // bar stop of radius 0: no outline at all
    t.support = "rect_xz(0,0,20,30,5);";
    Tool_Build_Shape(t);
    auto e = Elems(t.shape_wire);
    ASSERT_EQ(e.size(), 12u);
    // The front face lies at y = -0.1. The 20 runs along x and the 30 along z, and the box starts
    // at z = 0.
    const CVector corners[4] = {CVector(0, -0.1, 0), CVector(20, -0.1, 0), CVector(20, -0.1, 30), CVector(0, -0.1, 30)};
    for (int k = 0; k < 4; ++k) {
        EXPECT_TRUE(Near(StartOf(e[k]), corners[k]));
        EXPECT_TRUE(Near(EndOf(e[k]), corners[(k + 1) % 4]));
    }
    // The extent of all 12 edges gives the thickness: from y = -0.1 back by 5 to y = -5.1.
    CVector lo(1e9, 1e9, 1e9), hi(-1e9, -1e9, -1e9);
    for (CGeometrie* g : e)
        for (const CVector& p : {StartOf(g), EndOf(g)}) {
            lo.Set(std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z));
            hi.Set(std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z));
        }
    EXPECT_TRUE(Near(lo, CVector(0, -5.1, 0)));
    EXPECT_TRUE(Near(hi, CVector(20, -0.1, 30)));
    EXPECT_TRUE(t.shape_top.IsEmpty());

    // Box then group: both; a zero thickness gives the four edges only.
    struct Case {
        const char* text;
        size_t count;
    } cases[] = {
        {"rect_xz(0,0,20,30,5);d20h30;", 12u + 4u + 2u},
        {"RECT_XZ(0,0,20,30,0);", 4u},
        {"rect_xz(0,0,20,30,5);rect_xz(0,40,10,10,0);", 16u},
        {"rect_xz( 1 , 2 , 3 , 4 , 5 )", 12u},
    };
    // A box has 12 edges and a single-segment group adds 4 lines and 2 circles, hence 18 for the
    // first text. A box also needs no closing semicolon, unlike a group.
    for (const Case& c : cases) {
        CTool u;
        u.Family = TOOL_FAMILY_TURN;
        u.type = 9;
        u.support = c.text;
        Tool_Build_Shape(u);
        EXPECT_EQ(Elems(u.shape_wire).size(), c.count) << c.text;
    }
}

TEST(ToolHolder, MalformedTextsDrawNothing)
{
    ShapeSettings keep;
    // A box that cannot be read ends the whole text: the valid d20h30; behind it is not drawn
    // either. The last entries feed stray signs, bytes above 127 and letters without numbers,
    // which must add no element and not disturb the drill's own.
    const char* texts[] = {
        "d20h30",                       // group not closed
        "rect_xz(0,0,20,30);",          // four numbers
        "rect_xz(0,0,20,30);d20h30;",   // and nothing after it
        "rect_xz(",
        "rect_xz",
        "rect_x",
        "x20y30;",
        ";;;;",
        "d;h;a;r;f;",
        "d20d20;",                      // a group whose two points coincide
        "a90h;",
        "d20h30a",
        "((((,,,,))))",
        "\x80\xff\x01d",
        "h-;d.;r+;",
        "rect_xz(a,b,c,d,e",
    };
    for (const char* text : texts) {
        CTool t;
        auto holder = HolderOfDrill(t, text);
        EXPECT_TRUE(holder.empty()) << text << ": " << holder.size();
    }
}

} // namespace
