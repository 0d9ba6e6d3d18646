// The information texts of the selection and the status panes.
#include "QuilloTestKit.h"

#include "Quillo/app/QuilloView.h"
#include "Quillo/app/status_texts.h"

namespace {

// Each test puts picks in the global selection, calls DescribeSelection, then reads the text that
// call left in InfoPaneText. Select appends and never clears, so a test that describes a second
// selection empties the first one itself.
struct StatusTest : ::testing::Test {
    TestSketch sketch;
    void Select(int kind, uint32_t id)
    {
        SelectionItem it;
        it.kind = kind;
        // The id goes into the one field that fits its kind. Kinds other than point, entity and
        // line fall to the last branch and are taken as constraint ids.
        if (kind == PICK_POINT)
            it.pointId = id;
        else if (kind == PICK_ENTITY)
            it.entityId = id;
        else if (kind == PICK_LINE)
            it.lineId = id;
        else
            it.constraintId = id;
        selection.push_back(it);
    }
};

TEST_F(StatusTest, ASegmentIsDescribedWithItsEndsLengthDirectionAndAngle)
{
    // Lengths are held in micrometres and shown in millimetres. The direction is (4 - 1, 6 - 2) =
    // (3, 4), the length 5 and the angle atan(4/3) = 53.13 degrees. The degree sign is the single
    // byte b0, not UTF-8.
    const hEntity a = sketch.Segment(1000, 2000, 4000, 6000);
    Select(PICK_ENTITY, a);
    DescribeSelection();
    EXPECT_EQ(InfoPaneText(),
              "line segment:\r\n  endpoints\r\n   (1, 2) and\r\n   (4, 6)\r\n  length = 5\r\n  direction\r\n     (3, 4)\r\n"
              "  angle = 53.13\xb0\r\n");
}

TEST_F(StatusTest, TheDatumOriginEndsWithoutALineEnd)
{
    Select(PICK_POINT, PointKey(REFERENCE_ENTITY, 0));
    DescribeSelection();
    // The whole text is compared, so a line end after "the origin" would fail here.
    EXPECT_EQ(InfoPaneText(), "point: (ref)\r\n  at (0, 0)\r\n  id is 03ff0000\r\n  the origin");
}

TEST_F(StatusTest, SplinePointsNameTheirSegments)
{
    const hEntity s = SketchNewEntity(ENTITY_SPLINE);
    SketchSplineAddPiece(s);
    SketchRebuildParams();
    // Two segments give a first point, two control points each and a last point: 1 + 2 * 2 + 1 =
    // 6. The loop below indexes by this count, so a mismatch stops the test.
    ASSERT_EQ(SketchEntityById(s)->pointCount, 6);
    const char* expected[6] = {"  first point on curve\r\n",      "  control point for seg 0\r\n",
                               "  control point for seg 0\r\n",   "  control point for seg 1\r\n",
                               "  control point for seg 1\r\n",   "  last point on curve\r\n"};
    for (int k = 0; k < 6; ++k) {
        selection.clear();
        Select(PICK_POINT, PointKey(s, k));
        DescribeSelection();
        EXPECT_NE(InfoPaneText().find("    with 2 segments\r\n"), std::string::npos);
        EXPECT_NE(InfoPaneText().find(expected[k]), std::string::npos) << k << ": " << InfoPaneText();
    }
}

TEST_F(StatusTest, TwoLinesGiveTheirAnglesAndIntersectionOrParallel)
{
    // Line b crosses a at x = 3000, y = 0, shown as (3, 0). Line c runs 2000 above a, so that pair
    // has no intersection to show.
    const hEntity a = sketch.Segment(0, 0, 10000, 0);
    const hEntity b = sketch.Segment(3000, -5000, 3000, 5000);
    const hEntity c = sketch.Segment(0, 2000, 10000, 2000);
    Select(PICK_ENTITY, a);
    Select(PICK_ENTITY, b);
    DescribeSelection();
    const std::string& t = InfoPaneText();
    // Position 0 ties the heading to the start of the text. The next check begins at the digits of
    // the angle and leaves open what stands before them.
    EXPECT_EQ(t.find("two lines\r\n  angle mod 360\xb0 is\r\n"), 0u) << t;
    EXPECT_NE(t.find("90.00\xb0\r\n  angle mod 180\xb0 is\r\n     "), std::string::npos) << t;
    EXPECT_NE(t.find("  intersection at\r\n    (3, 0)\r\n"), std::string::npos) << t;
    selection.clear();
    Select(PICK_ENTITY, a);
    Select(PICK_ENTITY, c);
    DescribeSelection();
    EXPECT_NE(InfoPaneText().find("  parallel\r\n"), std::string::npos);
    EXPECT_NE(InfoPaneText().find("     0.00\xb0\r\n"), std::string::npos);
}

TEST_F(StatusTest, AConstraintWinsAndOtherMixesAreItems)
{
    const hEntity a = sketch.Segment(0, 0, 10000, 0);
    const hEntity c = sketch.Circle(0, 0, 5000);
    SketchConstraint& h = sketch.Constraint(CONSTRAINT_HORIZONTAL);
    h.pointA = PointKey(a, 0);
    h.pointB = PointKey(a, 1);
    // The entity is picked first and the constraint second, yet the text expected is the
    // constraint's alone.
    Select(PICK_ENTITY, a);
    Select(PICK_CONSTRAINT, h.id);
    DescribeSelection();
    EXPECT_EQ(InfoPaneText(), "horizontal\r\n");
    selection.clear();
    Select(PICK_POINT, PointKey(a, 0));
    Select(PICK_ENTITY, c);
    DescribeSelection();
    EXPECT_EQ(InfoPaneText(), "items are selected");
    selection.clear();
    DescribeSelection();
    EXPECT_EQ(InfoPaneText(), "nothing selected");
}

TEST_F(StatusTest, EveryConstraintText)
{
    struct Case {
        int kind;
        double value;
        const char* text;
    };
    // Distances print in millimetres, so 12500 gives 12.5. Scale factors print as stored, followed
    // by their reciprocal: 2 gives 1 / 2 = 0.5 and 4 gives 1 / 4 = 0.25. Kind 42 takes the
    // fallback text.
    const Case cases[] = {
        {CONSTRAINT_PT_PT_DISTANCE, 12500, "point-point distance:\r\n  d = 12.5\r\n"},
        {CONSTRAINT_POINTS_COINCIDENT, 0, "points concident:\r\n"},
        {CONSTRAINT_PT_LINE_DISTANCE, 3000, "point-line distance:\r\n  d = 3\r\n"},
        {CONSTRAINT_LINE_LINE_DISTANCE, 3000, "line-line distance:\r\n  d = 3\r\n"},
        {CONSTRAINT_POINT_ON_LINE, 0, "point on line\r\n  (or extension of line\r\n   segment)\r\n"},
        {CONSTRAINT_RADIUS, 0, "diameter\r\n"},
        {CONSTRAINT_LINE_LINE_ANGLE, 0, "angle\r\n"},
        {CONSTRAINT_AT_MIDPOINT, 0, "at midpoint of line\r\n  segment\r\n"},
        {CONSTRAINT_EQUAL_LENGTH, 0, "equal length\r\n"},
        {CONSTRAINT_EQUAL_RADIUS, 0, "equal radius\r\n"},
        {CONSTRAINT_ON_CIRCLE, 0, "point on circle\r\n"},
        {CONSTRAINT_PARALLEL, 0, "parallel\r\n  (or parallel tangent)\r\n"},
        {CONSTRAINT_PERPENDICULAR, 0, "perpendicular\r\n"},
        {CONSTRAINT_SYMMETRIC, 0, "symmetric\r\n"},
        {CONSTRAINT_HORIZONTAL, 0, "horizontal\r\n"},
        {CONSTRAINT_VERTICAL, 0, "vertical\r\n"},
        {CONSTRAINT_FORCE_PARAM, 0, "draggable horiz/vert\r\n"},
        {CONSTRAINT_FORCE_ANGLE, 0, "draggable about point\r\n"},
        {CONSTRAINT_SCALE_MM, 2, "scale imported file\r\n  by factor\r\n    2 mm : 1 unit\r\n  is equivalent to\r\n    1 mm : 0.5 unit\r\n"
                                 "  ('unit' is what appears\r\n   in import source file)\r\n"},
        {CONSTRAINT_SCALE_INCH, 4, "scale imported file\r\n  by factor\r\n    4\" : 1 unit\r\n  is equivalent to\r\n    1\" : 0.25 unit\r\n"
                                   "  ('unit' is what appears\r\n   in import source file)\r\n"},
        {42, 0, "?? constraint"},
    };
    for (const Case& c : cases) {
        // The constraint is zeroed and never added to the sketch, so its text can rest only on the
        // kind and value set here.
        SketchConstraint k{};
        k.kind = c.kind;
        k.value = c.value;
        char buffer[INFO_TEXT_SIZE];
        DescribeConstraint(k, buffer);
        EXPECT_STREQ(buffer, c.text) << c.kind;
    }
}

TEST_F(StatusTest, AnImportedEntityWithFullTextsIsCutToTheBuffer)
{
    SketchEntity e{};
    e.kind = ENTITY_GEOMETRY;
    e.id = 5;
    // One byte less than MAX_TEXT is filled, and the zero left by the initialiser ends the string.
    std::memset(e.text, 'a', MAX_TEXT - 1);
    std::memset(e.fontFile, 'b', MAX_TEXT - 1);
    // The 16 extra bytes keep their 'z' unless something writes beyond INFO_TEXT_SIZE. Only the
    // first byte is cleared, which makes the buffer an empty string before the call.
    char buffer[INFO_TEXT_SIZE + 16];
    std::memset(buffer, 'z', sizeof buffer);
    buffer[0] = 0;
    DescribeEntity(e, buffer);
    // 1023 characters and the terminating zero fill bytes 0 to 1023, so byte 1024 is the first
    // that must stay untouched.
    EXPECT_EQ(std::strlen(buffer), 1023u);
    EXPECT_EQ(buffer[1024], 'z') << "nothing written past the buffer";
    EXPECT_EQ(std::string(buffer).find("imported:\r\n  original extent\r\n"), 0u);
}

TEST_F(StatusTest, ThePanesTakeTheirTexts)
{
    // The message has 120 characters. The pane puts a space before it and holds 120 in all, so the
    // last letter is dropped.
    ShowStatusTexts("1.5", "-2", "Choisir le premier point, et encore un texte qui est tres long, bien plus long que ce qui tient dans le volet du message");
    EXPECT_EQ(StatusPaneText(2), " 1.5, -2");
    EXPECT_EQ(StatusPaneText(0).size(), 120u);
    EXPECT_EQ(StatusPaneText(0)[0], ' ');
    SetStatusText(kStatusWellConstrained);
    // Unlike panes 0 and 2, this one shows its text without a leading space.
    EXPECT_EQ(StatusPaneText(1), kStatusWellConstrained);
    ShowStatusTexts(FormatLength(0, 1, -2), FormatLength(0, 1, -2), "");
    EXPECT_EQ(StatusPaneText(2), " 0, 0") << "the origin shows 0, 0";
}

}  // namespace
