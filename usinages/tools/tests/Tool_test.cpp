/*
 * Checks the geometry, naming, copying, comparison and validation functions of CTool and
 * CCutConditions against values worked out by hand. Many tests walk a local table: a row becomes a
 * fresh tool through MakeTool or Cutter, passes through the function under test, and is named in
 * the failure text. The tools share a few generic fields, so what end_length, end_angle or even
 * diameter means depends on Family and type. Two things live outside the tools, the unit setting
 * of Tool_SetUnits and the message box handler that MessageRecorder replaces, and both have to be
 * put back for the tests that follow.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "geometry/Segment_type.h"
#include "ToolTestUtil.h"
#include "tools/Tool.h"

namespace {

// A floor far below every expected height, so that a row using it shows the height from the tool's
// own profile; a result that fell back to the floor would miss its expected value by a wide
// margin.
const double kFloor = -999999999999.0;

// The numbers stand in the order MakeTool takes them: r goes to end_length, CL to cut_length and
// angle to end_angle. depth counts only when hasDepth is true.
struct DiameterCase {
    const char* name;
    int family, type;
    double D, r, CL, angle;
    bool hasDepth;
    double depth;
    double expected;
};

// The depth is measured up from the tip. A ball of D 10 at depth 1 gives 2 * sqrt(25 - 16) = 6. A
// torus of D 20 and r 2 at depth 1 gives its flat of 16 plus 2 * sqrt(4 - 1), about 19.464. The
// centre drill passes through four zones: at depth 6 it is 1 past the pilot of diameter 4 and
// length 5, so 4 + 2 * 1 * tan 45 = 6.
TEST(ToolEffectiveDiameter, PartExamplesAndTypes)
{
    // A conical cutter's end angle is taken from the axis to the side, so 30 is used as it stands,
    // whereas a drill's is the full point angle and 118 enters the formulas as 59.
    const double t30 = std::tan(30.0 * M_PI / 180.0);
    // The first row is a near miss on purpose: the plain cone gives 2 * 3.004 * tan 59 = 9.99899,
    // just outside the 0.001 tolerance below, so it passes only if a depth this close to the point
    // height already counts as the full diameter.
    const DiameterCase cases[] = {
        {"drill at the point height", 0, 1, 10, 0, 0, 118, true, 3.004, 10},
        {"drill beyond the point", 0, 1, 10, 0, 0, 118, true, 20, 10},
        {"drill on the point", 0, 1, 10, 0, 0, 118, true, 2, 4 * std::tan(59.0 * M_PI / 180.0)},
        {"drill negative depth is its size", 0, 1, 10, 0, 0, 118, true, -2, 4 * std::tan(59.0 * M_PI / 180.0)},
        {"drill at the tip", 0, 1, 10, 0, 0, 118, true, 0, 0},
        {"flat drill point", 0, 1, 10, 0, 0, 180, true, 0, 10},
        {"no depth: nominal", 0, 1, 10, 0, 0, 118, false, 0, 10},
        {"ball at depth 1", 1, 2, 10, 0, 0, 0, true, 1, 6},
        {"ball at depth 5", 1, 2, 10, 0, 0, 0, true, 5, 10},
        {"ball beyond", 1, 2, 10, 0, 0, 0, true, 7, 10},
        {"torus at depth 1", 1, 3, 20, 2, 0, 0, true, 1, 16 + 2 * std::sqrt(3.0)},
        {"torus at 1.9995", 1, 3, 20, 2, 0, 0, true, 1.9995, 20},
        {"conical on the side", 1, 4, 0, 0, 10, 30, true, 4, 2 * t30 * 4},
        {"conical beyond the cutting length", 1, 4, 0, 0, 10, 30, true, 15, 2 * t30 * 10},
        {"corner rounding on the radius", 1, 6, 6, 2, 0, 0, true, 1, 6 + 2 * (2 - std::sqrt(3.0))},
        {"corner rounding above", 1, 6, 6, 2, 0, 0, true, 2.5, 6},
        {"centre drill on the pilot cone", 0, 0, 10, 4, 5, 90, true, 1, 2},
        {"centre drill on the pilot", 0, 0, 10, 4, 5, 90, true, 3, 4},
        {"centre drill on the countersink", 0, 0, 10, 4, 5, 90, true, 6, 6},
        {"centre drill on the body", 0, 0, 10, 4, 5, 90, true, 9, 10},
        {"flat end mill", 1, 0, 8, 0, 0, 0, true, 0, 8},
        {"turning tool doubles the nose radius", 2, 2, 0.8, 0, 0, 0, true, 3, 1.6},
        {"turning tool without depth", 2, 2, 0.8, 0, 0, 0, false, 0, 1.6},
        {"unknown family", 5, 0, 7, 0, 0, 0, true, 1, 7},
    };
    for (const DiameterCase& c : cases) {
        CTool t;
        MakeTool(t, c.family, c.type, c.D, c.r, c.CL, c.angle);
        // A null pointer means that no depth is given, which is different from a depth of 0: the
        // 118 degree drill yields 10 for the first and 0 for the second.
        const double got = Tool_Effective_Diameter(t, c.hasDepth ? &c.depth : nullptr);
        EXPECT_NEAR(got, c.expected, 0.001) << c.name;
    }
}

TEST(ToolEffectiveDiameter, PartRoundedFigures)
{
    CTool drill, torus, cone;
    MakeTool(drill, 0, 1, 10, 0, 0, 118);
    MakeTool(torus, 1, 3, 20, 2);
    MakeTool(cone, 1, 4, 0, 0, 10, 30);
    // The depth is passed by address, so each figure needs a named variable.
    const double d2 = 2, d1 = 1, d20 = 20;
    EXPECT_NEAR(Tool_Effective_Diameter(drill, &d2), 6.657, 0.0005);
    EXPECT_NEAR(Tool_Effective_Diameter(torus, &d1), 19.464, 0.0005);
    // Depth 20 lies beyond the cutting length of 10, so the cone stops widening there: 2 * tan 30
    // * 10 = 11.547.
    EXPECT_NEAR(Tool_Effective_Diameter(cone, &d20), 11.547, 0.0005);
}

// width is the diameter looked for, floor the value returned when the tool cannot give that width
// or would have to go lower, and expected the resulting height.
struct HeightCase {
    const char* name;
    int family, type;
    double D, r, CL, angle;
    double width, floor, expected;
};

// Going deeper gives a lower height. The 90 degree drill reaches width 6 at 3 / tan 45 = 3, hence
// -3, but a floor of -2 stops it there. The ball needs 5 - sqrt(25 - 16) = 2 for width 8. The
// centre drill needs its pilot length 5 plus (6 - 4) / 2 for width 6, hence -6. The
// corner-rounding cutter is the one with a positive result.
TEST(ToolHeightAtDiameter, PartExamplesAndTypes)
{
    // Equality with the tool diameter is decided by type: width 10 on a 10 mm flat end mill or
    // reamer is too wide and returns the floor, while the 180 degree drill still returns 0 for it.
    const HeightCase cases[] = {
        {"drill 90, width 6", 0, 1, 10, 0, 0, 90, 6, kFloor, -3},
        {"drill 90, width 6, floor -2", 0, 1, 10, 0, 0, 90, 6, -2, -2},
        {"drill 90, width 12", 0, 1, 10, 0, 0, 90, 12, -7, -7},
        {"drill 180, width 10", 0, 1, 10, 0, 0, 180, 10, kFloor, 0},
        {"drill 180, width 4", 0, 1, 10, 0, 0, 180, 4, kFloor, 0},
        {"corner rounding, width 10", 1, 6, 6, 2, 0, 0, 10, kFloor, 2},
        {"corner rounding, width 6", 1, 6, 6, 2, 0, 0, 6, kFloor, 0},
        {"corner rounding, width 10.5", 1, 6, 6, 2, 0, 0, 10.5, -4, -4},
        {"flat end mill, width 8", 1, 0, 10, 0, 0, 0, 8, kFloor, 0},
        {"flat end mill, width 10", 1, 0, 10, 0, 0, 0, 10, -4, -4},
        {"ball, width 8", 1, 2, 10, 0, 0, 0, 8, kFloor, -2},
        {"ball, too wide", 1, 2, 10, 0, 0, 0, 11, -9, -9},
        {"torus on the flat", 1, 3, 20, 2, 0, 0, 10, kFloor, 0},
        {"torus on the corner", 1, 3, 20, 2, 0, 0, 16 + 2 * std::sqrt(3.0), kFloor, -1},
        {"reamer narrower", 0, 3, 10, 0, 0, 0, 8, kFloor, 0},
        {"reamer too wide", 0, 3, 10, 0, 0, 0, 10, -3, -3},
        {"centre drill on the pilot", 0, 0, 10, 4, 5, 90, 2, kFloor, -1},
        {"centre drill on the countersink", 0, 0, 10, 4, 5, 90, 6, kFloor, -6},
        {"conical 45 on the side", 1, 4, 0, 0, 10, 45, 8, kFloor, -4},
        {"conical beyond the cutting length", 1, 4, 0, 0, 10, 45, 30, -50, -50},
        {"turning tool", 2, 0, 1, 0, 0, 0, 5, kFloor, 0},
        {"unknown type", 1, 9, 10, 0, 0, 0, 5, kFloor, 0},
    };
    for (const HeightCase& c : cases) {
        CTool t;
        MakeTool(t, c.family, c.type, c.D, c.r, c.CL, c.angle);
        EXPECT_NEAR(Tool_Height_At_Diameter(c.width, c.floor, t), c.expected, 1e-6) << c.name;
    }
}

TEST(ToolTypeName, TableOfFamiliesAndTypes)
{
    // The expected names are UTF-8 literals, while the tool text is in code page 1252. The result
    // is converted before comparing, otherwise accented names such as "Butée" would never match.
    struct Case { int family, type; const char* utf8; };
    const Case cases[] = {
        {0, 0, "Foret à Centrer"}, {0, 1, "Foret"},           {0, 5, "Taraud"},
        {0, 6, "Fraise à Fileter"}, {1, 0, "Fraise Ebauche"}, {1, 1, "Fraise Finition"},
        {1, 2, "Fraise Boule"},     {1, 3, "Fraise Torique"}, {1, 4, "Fraise Conique"},
        {1, 5, "Fraise 3 tailles"}, {1, 6, "Fraise à rayonner"}, {2, 0, "Plaquette Ebauche"},
        {2, 3, "Plaquette de plongée (triangulaire)"}, {2, 9, "Butée"},
    };
    for (const Case& c : cases) {
        CTool t;
        t.Family = c.family;
        t.type = c.type;
        CString name;
        Tool_Type_Name(name, t);
        EXPECT_EQ(Utf8(name), c.utf8) << c.family << "/" << c.type;
    }
    // Outside the tables the text is left as it was.
    const int outside[][2] = {{3, 0}, {0, 7}, {1, 7}, {2, 10}, {1, -1}};
    // These rows sit just past the ends of the tables: types 6, 6 and 9 still have names for
    // families 0, 1 and 2, so 7, 7 and 10 are tried, along with family 3 and a negative type.
    for (const auto& o : outside) {
        CTool t;
        t.Family = o[0];
        t.type = o[1];
        // The text is filled beforehand so that a function that empties it for an unknown type
        // would be caught.
        CString name("unchanged");
        Tool_Type_Name(name, t);
        EXPECT_EQ(name, "unchanged") << o[0] << "/" << o[1];
    }
}

TEST(ToolDescription, OneLineTexts)
{
    EXPECT_EQ(Tool_Description(nullptr), "Outil non defini");
    CTool ball;
    MakeTool(ball, 1, 2, 6, 0, 0, 0, 40);
    ball.poc_num.SetValue(3);
    ball.description = "  alu ";
    // The description is trimmed, and the pocket number, a real value, is printed without
    // decimals.
    EXPECT_EQ(Tool_Description(&ball), "Fraise Boule P3 alu D6.000 L40.000");

    CTool insert;
    MakeTool(insert, 2, 2, 0.8, 0, 0, 0, 0);
    insert.poc_num.SetValue(12.7);
    // 12.7 is cut to P12, not rounded to 13. An empty description keeps its separators, hence the
    // two spaces, and an insert shows R in place of D because its diameter field holds the nose
    // radius.
    EXPECT_EQ(Tool_Description(&insert), "Plaquette Finition P12  R0.800 L0.000");

    // The first argument also selects inches in the shape tests; here the texts go from three
    // decimals to four. The setting is not part of the tool, so without the reset below the later
    // tests would run with it.
    Tool_SetUnits(1, 1);
    EXPECT_EQ(Tool_Description(&ball), "Fraise Boule P3 alu D6.0000 L40.0000");
    Tool_SetUnits(0, 0);
}

TEST(ToolRecord, DefaultsAndServices)
{
    CTool t;
    EXPECT_EQ(t.teeth_nb.GetText(), "1");
    EXPECT_EQ(t.diameter.GetText(), "0");
    EXPECT_EQ(t.gl_list, 0u);
    EXPECT_EQ(t.cut_conditions.feeds[1].GetText(), "auto");
    EXPECT_EQ(t.cut_conditions.DLD.GetText(), "50%");
    EXPECT_EQ(t.cut_conditions.toothfeed.GetText(), "0.1");
    EXPECT_EQ(t.cut_conditions.sens, 1);

    MakeTool(t, 2, 1, 0.4);
    // For a turning tool the field holds the nose radius, so 0.4 reads back as a diameter of 0.8.
    EXPECT_DOUBLE_EQ(t.GetDiameter(), 0.8);
    MakeTool(t, 1, 3, 10, 2);
    EXPECT_DOUBLE_EQ(t.GetDiameter(), 10);
    EXPECT_DOUBLE_EQ(t.GetCornerRadius(), 2);
    t.type = 2;
    // end_length is still 2 from the torus above; a ball ignores it and gives half its diameter,
    // 10 / 2 = 5. The flat end mill and the reamer below ignore it as well and give 0.
    EXPECT_DOUBLE_EQ(t.GetCornerRadius(), 5);
    t.type = 0;
    EXPECT_DOUBLE_EQ(t.GetCornerRadius(), 0);
    t.Family = 0;
    t.type = 3;
    EXPECT_DOUBLE_EQ(t.GetCornerRadius(), 0);
}

TEST(ToolRecord, CopyHasNoShapeAndComparesEqual)
{
    CTool source;
    MakeTool(source, 1, 3, 12, 1.5, 20, 0, 60);
    source.description = "torique";
    source.support = "HSK 63";
    source.cut_conditions.feeds[1] = "800";
    source.cut_conditions.coolant = COOLANT_CENTRE | COOLANT_AIR;
    source.shape_top.AddTail(new CSegment_type(0, 0, 0, 1, 1, 0));

    CTool copy;
    // The destination gets a shape of its own first, to show that copying drops an outdated
    // drawing as well as leaving the source's behind.
    copy.shape_side.AddTail(new CSegment_type(0, 0, 0, 2, 2, 0));
    CTool& result = Tool_Copy(source, copy);
    EXPECT_EQ(&result, &copy);
    EXPECT_TRUE(copy.shape_top.IsEmpty());
    EXPECT_TRUE(copy.shape_side.IsEmpty());
    EXPECT_EQ(source.shape_top.GetCount(), 1);
    // The source still has an element in shape_top and the copy has none, so this also shows that
    // drawings play no part in equality.
    EXPECT_TRUE(Tool_Equal(source, copy));
    EXPECT_EQ(copy.support, "HSK 63");
    EXPECT_EQ(copy.cut_conditions.coolant, COOLANT_CENTRE | COOLANT_AIR);

    Tool_Clear_Shape(source);
    EXPECT_TRUE(source.shape_top.IsEmpty());
}

TEST(ToolRecord, ParameterIdentity)
{
    CTool a, b;
    MakeTool(a, 1, 0, 10, 0, 20, 0, 50);
    MakeTool(b, 1, 0, 10, 0, 20, 0, 50);
    // Conditions do not make another tool.
    b.cut_conditions.feeds[1] = "1200";
    b.cut_conditions.coolant = 1;
    EXPECT_TRUE(ToolParams_Equal(a, b));
    // Tool_Equal does look at the cutting conditions, so the same pair is equal as a tool but not
    // as a full record.
    EXPECT_FALSE(Tool_Equal(a, b));
    // The end angle does not apply to a flat end mill.
    b.end_angle.SetValue(118);
    EXPECT_TRUE(ToolParams_Equal(a, b));
    // Texts compare trimmed and without case, and the tools keep their texts.
    a.description = " Alu ";
    b.description = "aLU";
    EXPECT_TRUE(ToolParams_Equal(a, b));
    EXPECT_EQ(a.description, " Alu ");
    // Numbers within 0.0005 are equal.
    b.diameter.SetValue(10.0004);
    EXPECT_TRUE(ToolParams_Equal(a, b));
    b.diameter.SetValue(10.001);
    EXPECT_FALSE(ToolParams_Equal(a, b));
    // Each value is put back before the next one is changed, so that every refusal below has a
    // single cause.
    b.diameter.SetValue(10);
    b.length.SetValue(51);
    EXPECT_FALSE(ToolParams_Equal(a, b));
    b.length.SetValue(50);
    b.type = 1;
    EXPECT_FALSE(ToolParams_Equal(a, b));

    // Parameters that apply only to some types.
    CTool d1, d2;
    MakeTool(d1, 0, 1, 8, 0, 30, 118, 80);
    MakeTool(d2, 0, 1, 8, 0, 30, 118, 80);
    d2.end_length.SetValue(3); // not a drill's parameter
    EXPECT_TRUE(ToolParams_Equal(d1, d2));
    d2.end_angle.SetValue(120);
    EXPECT_FALSE(ToolParams_Equal(d1, d2));
    d2.end_angle.SetValue(118);
    // The end angle was restored just above, so br_fixe alone makes these two drills differ.
    d2.br_fixe = 1;
    EXPECT_FALSE(ToolParams_Equal(d1, d2));
}

TEST(ToolRecord, CutConditionsComparison)
{
    CCutConditions a, b;
    EXPECT_TRUE(CutConditions_Equal(a, b));
    b.feeds[9] = "50%";
    b.z_angle.SetValue(5);
    b.feed_calc.SetValue(300);
    EXPECT_TRUE(CutConditions_Equal(a, b)); // feed 9, Z angle and the computed feed are not compared
    // Index 8 takes part in the comparison although index 9 does not.
    b.feeds[8] = "90%";
    EXPECT_FALSE(CutConditions_Equal(a, b));
    CCutConditions c, d;
    d.cut_speed = "200";
    EXPECT_TRUE(CutConditions_Equal(c, d)); // spindle speed given: the cutting speed is not compared
    // c and d now differ both in this flag and in cut_speed, so the refusal does not show which of
    // the two caused it.
    c.speed_calc = 1;
    EXPECT_FALSE(CutConditions_Equal(c, d));
    CCutConditions e, f;
    f.DLD = "50 %";
    EXPECT_FALSE(CutConditions_Equal(e, f)); // texts, not values
    CCutConditions g;
    g.Copy(b);
    EXPECT_TRUE(CutConditions_Equal(g, b));
    // The comparison skips feed 9, so it could not tell whether Copy carried it over; it is
    // checked apart.
    EXPECT_EQ(g.feeds[9].GetText(), "50%");
}

TEST(ToolRecord, FeedValues)
{
    CCutConditions c;
    // The work feed is the base for relative texts: "50%" gives 800 * 0.5 = 400, "auto" in either
    // case gives 800 and "auto/2" gives 400. A plain number such as "250" stands for itself.
    c.feed_values[FEED_WORK] = 800;
    struct Case { const char* text; double expected; };
    const Case cases[] = {{"50%", 400}, {"100 %", 800}, {"AUTO", 800}, {"auto/2", 400}, {"250", 250}, {"0", 0}};
    for (const Case& k : cases) {
        CFormulaValue f;
        f.text = k.text;
        // No row expects -1, so a call that returned true without writing a value would be
        // noticed.
        double v = -1;
        EXPECT_TRUE(c.FeedValue(f, v)) << k.text;
        EXPECT_NEAR(v, k.expected, 1e-6) << k.text;
    }
    CFormulaValue bad;
    bad.text = "2..3";
    double v = 0;
    EXPECT_FALSE(c.FeedValue(bad, v));
}

TEST(ToolRecord, OffsetDimensions)
{
    CTool torus;
    MakeTool(torus, 1, 3, 10, 2);
    // The offset is added once to the diameter, not once per side. Here 10 - 20 and 2 - 20 would
    // both be negative, and both stop at 0.
    Tool_Offset_Dimensions(-20, torus);
    EXPECT_DOUBLE_EQ(torus.diameter.GetValue(), 0);
    EXPECT_DOUBLE_EQ(torus.end_length.GetValue(), 0);

    CTool rounding;
    MakeTool(rounding, 1, 6, 6, 1);
    Tool_Offset_Dimensions(-2, rounding);
    EXPECT_DOUBLE_EQ(rounding.diameter.GetValue(), 4);
    EXPECT_DOUBLE_EQ(rounding.end_length.GetValue(), -1); // no lower limit

    CTool centre;
    MakeTool(centre, 0, 0, 10, 3, 4);
    // On a centre drill the offset goes to the diameter and the pilot length, 4 + 0.5 = 4.5, while
    // the pilot diameter in end_length stays at 3.
    Tool_Offset_Dimensions(0.5, centre);
    EXPECT_DOUBLE_EQ(centre.diameter.GetValue(), 10.5);
    EXPECT_DOUBLE_EQ(centre.cut_length.GetValue(), 4.5);
    EXPECT_DOUBLE_EQ(centre.end_length.GetValue(), 3);

    CTool ball;
    MakeTool(ball, 1, 2, 6, 1, 5);
    Tool_Offset_Dimensions(1, ball);
    EXPECT_DOUBLE_EQ(ball.diameter.GetValue(), 7);
    EXPECT_DOUBLE_EQ(ball.end_length.GetValue(), 1);
    EXPECT_DOUBLE_EQ(ball.cut_length.GetValue(), 5);

    CTool insert;
    MakeTool(insert, 2, 0, 0.8, 55);
    // end_length is not a radius on an insert, so its 55 must survive the offset; only the nose
    // radius grows, 0.8 + 0.2.
    Tool_Offset_Dimensions(0.2, insert);
    EXPECT_DOUBLE_EQ(insert.diameter.GetValue(), 1.0);
    EXPECT_DOUBLE_EQ(insert.end_length.GetValue(), 55);
}

TEST(ToolRecord, ParameterApplies)
{
    struct Case { int param, family, type; bool applies; };
    // Many rows are neighbours on either side of a limit, such as length for turning types 5 and 6
    // or the second corner radius for types 6 and 7. The last row checks that an unknown parameter
    // number applies to nothing.
    const Case cases[] = {
        {TOOLPARAM_CUT_LENGTH, 1, 6, false}, {TOOLPARAM_CUT_LENGTH, 1, 5, true},  {TOOLPARAM_CUT_LENGTH, 2, 4, false},
        {TOOLPARAM_CUT_LENGTH, 2, 9, false}, {TOOLPARAM_CUT_LENGTH, 0, 3, true},  {TOOLPARAM_LENGTH, 2, 5, false},
        {TOOLPARAM_LENGTH, 2, 6, true},      {TOOLPARAM_COR_RADIUS2, 2, 7, true}, {TOOLPARAM_COR_RADIUS2, 2, 6, false},
        {TOOLPARAM_TEETH_NB, 0, 5, false},   {TOOLPARAM_TEETH_NB, 2, 0, false},   {TOOLPARAM_TEETH_NB, 1, 6, true},
        {TOOLPARAM_ORIENT_ANGLE, 0, 4, true}, {TOOLPARAM_ORIENT_ANGLE, 2, 9, false}, {TOOLPARAM_ORIENT_ANGLE, 2, 8, true},
        {TOOLPARAM_RETRACT_VALUE, 0, 4, true}, {TOOLPARAM_RETRACT_VALUE, 2, 4, false}, {TOOLPARAM_END_ANGLE, 0, 2, false},
        {TOOLPARAM_END_ANGLE, 1, 4, true},   {TOOLPARAM_END_ANGLE, 2, 9, true},   {TOOLPARAM_END_LENGTH, 0, 6, true},
        {TOOLPARAM_END_LENGTH, 1, 2, false}, {TOOLPARAM_END_LENGTH, 2, 7, false}, {TOOLPARAM_END_LENGTH, 2, 8, true},
        {TOOLPARAM_BR_FIXE, 1, 0, false},    {TOOLPARAM_BR_FIXE, 2, 3, true},     {TOOLPARAM_TURNING, 2, 0, true},
        {TOOLPARAM_TURNING, 0, 0, false},    {1000, 0, 0, false},
    };
    for (const Case& c : cases) {
        CTool t;
        t.Family = c.family;
        t.type = c.type;
        EXPECT_EQ(ToolParam_Applies(c.param, t), c.applies) << c.param << " " << c.family << "/" << c.type;
    }
}

// The refusal of an incomplete tool names what is missing.
TEST(ToolValidate, IncompleteToolNamesTheMissingField)
{
    const struct {
        int family, type;
        double diameter, cut, angle, length;
        // The conical rows show the exception: a diameter of 0 is accepted when cutting length and
        // angle define the cone, and then no length is demanded either. Without them both entries
        // are listed. A length of -1 counts as missing just like 0.
        const char* missing;  // null: accepted
    } cases[] = {
        {1, 1, 0, 10, 0, 40, "Diametre"},
        {1, 1, 6, 10, 0, 0, "(L2) L.Depassante"},
        {1, 1, 0, 10, 0, -1, "Diametre, (L2) L.Depassante"},
        {0, 1, 0, 20, 118, 60, "Diametre"},
        {0, 5, 6, 12, 0, 0, "(L2) L.Depassante"},
        {1, 4, 0, 0, 0, 40, "Diametre, (L1) Lg Coupe ou angle"},
        {1, 4, 0, 8, 45, 0, nullptr},
        {1, 2, 6, 12, 0, 50, nullptr},
        {2, 0, 0, 0, 0, 0, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.family) + "/" + std::to_string(c.type) + " " + (c.missing ? c.missing : "-"));
        // Created anew for each row, so the count of boxes starts from zero, and the previous
        // handler returns at the end of the row.
        MessageRecorder boxes;
        CTool t;
        MakeTool(t, c.family, c.type, c.diameter, 0, c.cut, c.angle, c.length);
        EXPECT_EQ(std::string(Tool_Missing_Fields(t).GetString()), c.missing ? c.missing : "");
        EXPECT_EQ(Tool_Validate(t), c.missing == nullptr);
        if (!c.missing) {
            EXPECT_TRUE(boxes.texts.empty());
            continue;
        }
        // This has to stop the test on failure, since the next line reads the first text.
        ASSERT_EQ(boxes.texts.size(), 1u);
        const std::string& text = boxes.texts[0];
        // The box must begin with the general text from the string table; the names of the missing
        // fields come after it.
        EXPECT_EQ(text.find(Utf8(LoadString(IDS_TOOL_INCOMPLETE))), 0u) << text;
        EXPECT_NE(text.find(std::string("Valeur manquante : ") + c.missing), std::string::npos) << text;
    }
}

TEST(ToolValidate, ChecksOfTheToolPage)
{
    // One recorder serves the whole test, so the counts below add up over the calls.
    MessageRecorder boxes;
    // A torus whose corner radius exceeds half its diameter is refused.
    CTool torus;
    MakeTool(torus, 1, 3, 4, 2.5, 10, 0, 40);
    EXPECT_FALSE(Tool_Validate(torus));
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_EQ(boxes.texts[0], Utf8(LoadString(IDS_TOOL_TORUS_RADIUS)));
    EXPECT_EQ(boxes.texts[0], "Erreur outil: Rayon torique trop grand...");
    torus.end_length.SetValue(5); // D 4 r 5: the corner radius exceeds the diameter
    EXPECT_FALSE(Tool_Validate(torus));
    torus.end_length.SetValue(2); // r = D/2: a ball-nosed torus is fine
    EXPECT_TRUE(Tool_Validate(torus));
    // Still two boxes after three calls: the accepted torus showed none.
    EXPECT_EQ(boxes.texts.size(), 2u);

    CTool centre;
    MakeTool(centre, 0, 0, 10, 0, 5, 90, 40);
    EXPECT_TRUE(Tool_Validate(centre));
    // Validation also tidies the tool. A pilot needs both a diameter and a length, so when either
    // is 0 the other is cleared: here the length 5 becomes 0, and in the next tool the diameter 3.
    EXPECT_DOUBLE_EQ(centre.cut_length.GetValue(), 0);
    CTool centre2;
    MakeTool(centre2, 0, 0, 10, 3, 0, 90, 40);
    EXPECT_TRUE(Tool_Validate(centre2));
    EXPECT_DOUBLE_EQ(centre2.end_length.GetValue(), 0);

    CTool reamer;
    MakeTool(reamer, 0, 3, 10, 0, 20, 118, 60);
    EXPECT_TRUE(Tool_Validate(reamer));
    // A reamer has no end angle, so the 118 that was entered is wiped rather than refused.
    EXPECT_DOUBLE_EQ(reamer.end_angle.GetValue(), 0);

    CTool cone;
    MakeTool(cone, 1, 4, 0, 0, 10, 30, 0);
    EXPECT_TRUE(Tool_Validate(cone));
    cone.cut_length.SetValue(0);
    cone.end_angle.SetValue(0);
    EXPECT_FALSE(Tool_Validate(cone));
    // Searching backwards from position 0 can only match at the very start, which makes this a
    // prefix test.
    EXPECT_EQ(boxes.texts.back().rfind("Erreur: Definition d'outil incomplête...", 0), 0u);

    CTool longCut;
    MakeTool(longCut, 1, 0, 10, 0, 50, 0, 30);
    EXPECT_TRUE(Tool_Validate(longCut));
    // A cutting length above the total length is read as the two having been entered the wrong way
    // round: 50 and 30 are exchanged, and the tool is accepted.
    EXPECT_DOUBLE_EQ(longCut.cut_length.GetValue(), 30);
    EXPECT_DOUBLE_EQ(longCut.length.GetValue(), 50);

    CTool noLength;
    MakeTool(noLength, 1, 0, 10, 0, 0, 0, 0);
    EXPECT_FALSE(Tool_Validate(noLength));

    CTool insert; // turning tools are accepted as they are
    MakeTool(insert, 2, 0, 0, 0, 50, 0, 0);
    EXPECT_TRUE(Tool_Validate(insert));
    // For a milling cutter a cutting length of 50 with no length would be altered or refused; a
    // turning tool keeps it.
    EXPECT_DOUBLE_EQ(insert.cut_length.GetValue(), 50);
}

} // namespace

namespace {

// Unlike MakeTool, this takes the length before the cutting length and the end angle before
// end_length, so arguments cannot be copied across unchanged. It returns an owning pointer, which
// lets the table rows below hold their tools.
std::unique_ptr<CTool> Cutter(int family, int type, double d, double length, double cut, double endAngle = 0,
                              double endLength = 0)
{
    auto t = std::make_unique<CTool>();
    t->Family = family;
    t->type = type;
    t->diameter.SetValue(d);
    t->length.SetValue(length);
    t->cut_length.SetValue(cut);
    t->end_angle.SetValue(endAngle);
    t->end_length.SetValue(endLength);
    t->poc_num.SetText("1");
    t->description = "a";
    return t;
}

// A tool can stand for another one: the same cutter, at least as long; its name, pocket and
// conditions play no part.
TEST(ToolSameCutter, SameShapeAndAtLeastTheReach)
{
    const auto wanted = Cutter(TOOL_FAMILY_MILL, 1, 6, 40, 15);
    struct Case {
        const char* name;
        std::unique_ptr<CTool> tool;
        bool same;
    };
    // The comparison has a direction: the row's tool is the candidate and may be longer than the
    // wanted one, never shorter beyond the tolerance. A cutting length of 14.9996 against 15 is
    // only 0.0004 short and passes, while 12 does not.
    Case cases[] = {
        {"the same", Cutter(TOOL_FAMILY_MILL, 1, 6, 40, 15), true},
        {"longer and longer cutting", Cutter(TOOL_FAMILY_MILL, 1, 6, 50, 18), true},
        {"shorter", Cutter(TOOL_FAMILY_MILL, 1, 6, 30, 15), false},
        {"shorter cutting edge", Cutter(TOOL_FAMILY_MILL, 1, 6, 50, 12), false},
        {"another diameter", Cutter(TOOL_FAMILY_MILL, 1, 6.1, 50, 18), false},
        {"within the tolerance", Cutter(TOOL_FAMILY_MILL, 1, 6.0004, 40, 14.9996), true},
        {"a ball mill", Cutter(TOOL_FAMILY_MILL, 2, 6, 50, 18), false},
        {"a drill", Cutter(TOOL_FAMILY_DRILL, 1, 6, 50, 18), false},
    };
    for (Case& c : cases) {
        // Pocket, name and spindle speed are made different in every row, so the accepted rows
        // prove that these are ignored.
        c.tool->poc_num.SetText("7");
        c.tool->description = "another name";
        c.tool->cut_conditions.spindle.SetValue(24000);
        EXPECT_EQ(Tool_SameCutter(*c.tool, *wanted), c.same) << c.name;
    }
    // A torus needs its corner radius, a drill its point angle.
    EXPECT_FALSE(Tool_SameCutter(*Cutter(TOOL_FAMILY_MILL, 3, 10, 50, 20, 0, 1), *Cutter(TOOL_FAMILY_MILL, 3, 10, 50, 20, 0, 2)));
    // The same pair with equal corner radii is accepted, so the refusal above comes from the
    // radius alone.
    EXPECT_TRUE(Tool_SameCutter(*Cutter(TOOL_FAMILY_MILL, 3, 10, 50, 20, 0, 2), *Cutter(TOOL_FAMILY_MILL, 3, 10, 50, 20, 0, 2)));
    EXPECT_FALSE(Tool_SameCutter(*Cutter(TOOL_FAMILY_DRILL, 1, 8, 80, 50, 140), *Cutter(TOOL_FAMILY_DRILL, 1, 8, 80, 50, 118)));
}

} // namespace
