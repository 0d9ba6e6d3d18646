/*
 * Checks dimensions built from points, circles, arcs and segments: the value they measure, the
 * text they show, the elements they draw and the record they are saved as. Two helpers build a
 * computed dimension, and a third reads one back from text. A dimension takes its references, its
 * picked points and a text position; Compute then derives the value, the text and the drawn
 * elements from them. Display options therefore have to be set before Compute, or be followed by
 * FormatText when the text alone changes. The record tests write a dimension to a string, read it
 * into an element list and compare the fields.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "ElemTestUtil.h"
#include "geometry/AnnotationSettings.h"
#include "geometry/Arc_type.h"
#include "geometry/Dimension_type.h"
#include "geometry/ElemRecords.h"
#include "geometry/GrElemTree.h"
#include "geometry/Point_type.h"
#include "geometry/Segment_type.h"

namespace {

// The text position t decides the kind of the result, since Compute chooses between horizontal,
// vertical and aligned from where t lies relative to a and b. The two points are locals that end
// with this function, so callers that later save or copy the dimension depend on it not needing
// them.
std::unique_ptr<CDimension_type> TwoPoints(CVector a, CVector b, CVector t)
{
    CPoint_type pa(a.x, a.y, a.z), pb(b.x, b.y, b.z);
    auto d = std::make_unique<CDimension_type>(&pa, &pb, a, b, t);
    d->Compute(t, true);
    return d;
}

// The second segment leaves the origin at the given angle and the text sits on the bisector, 5 mm
// out, so the angle measured is the one between the segments and not its supplement. The decimals
// and the unit are set before Compute because the text is formatted from them. Unit 0 gives
// degrees and minutes, 1 decimal degrees and 3 grads.
std::unique_ptr<CDimension_type> Angle(double degrees, double decimals, signed char unit)
{
    const double a = degrees * GEOM_PI / 180.0;
    CSegment_type s1(CVector(0, 0, 0), CVector(10, 0, 0));
    CSegment_type s2(CVector(0, 0, 0), CVector(10 * std::cos(a), 10 * std::sin(a), 0));
    const CVector t(5 * std::cos(a / 2), 5 * std::sin(a / 2), 0);
    auto d = std::make_unique<CDimension_type>(&s1, &s2, CVector(10, 0, 0), s2.GetEnd(), t);
    d->m_Decimals = static_cast<signed char>(decimals);
    d->m_AngleUnit = unit;
    d->Compute(t, true);
    return d;
}

// Looks at the head of the list alone and gives null when nothing was read or the head is another
// type. The returned element still belongs to the list, so it must not be used after the list's
// DeleteAll.
CDimension_type* ReadDimension(const std::string& bytes, CGrElemTree& list)
{
    LoadFromString(bytes, [&](CArchive& ar) { ReadElemList(ar, &list, "ENDOFFILE"); });
    return list.IsEmpty() ? nullptr : dynamic_cast<CDimension_type*>(list.GetHead());
}

} // namespace

// The text at (6, 20) lies above both points and between them in X, so the value is the X
// difference 12 - 2 = 10 and not the distance between the points, which is about 10.44.
TEST(DimensionCompute, TwoPointsWithTheTextAboveGiveAHorizontalDimension)
{
    auto d = TwoPoints(CVector(2, 1, 0), CVector(12, 4, 0), CVector(6, 20, 0));
    EXPECT_EQ(d->m_Kind, DIM_HORIZONTAL);
    EXPECT_DOUBLE_EQ(d->GetValue(), 10.0);
    EXPECT_EQ(d->GetDisplayText(), CString("10,00"));
    // The dimension line runs at the text's Y from X1 to X2, the text 2 mm above it.
    CGraphicElem* line = d->GetDrawnElems().GetHead();
    // Type 2 is the segment code. The assertion stops the test before the unchecked cast below
    // could be applied to another element.
    ASSERT_EQ(line->GetType(), 2);
    const CSegment_type* s = static_cast<CSegment_type*>(line);
    EXPECT_DOUBLE_EQ(s->GetStart().y, 20);
    EXPECT_DOUBLE_EQ(s->GetStart().x, 2);
    EXPECT_DOUBLE_EQ(s->GetEnd().x, 12);
    EXPECT_NEAR(d->GetTextAnchor().y, 22, 1e-9);
    EXPECT_NEAR(d->GetTextAngle(), 0, 1e-12);
    EXPECT_EQ(d->GetTextJustification(), 1);
    // Line, four arrow strokes and two extension lines.
    EXPECT_EQ(d->GetDrawnElems().GetCount(), 7);

    // Beside the points: vertical, the Y difference; inside their box: aligned.
    auto v = TwoPoints(CVector(2, 1, 0), CVector(12, 4, 0), CVector(30, 2, 0));
    // The text X of 30 is past both points while its Y of 2 lies between 1 and 4, so the value is
    // 4 - 1 = 3.
    EXPECT_EQ(v->m_Kind, DIM_VERTICAL);
    EXPECT_DOUBLE_EQ(v->GetValue(), 3.0);
    // The text (1, 2) is inside the box from (0, 0) to (3, 4), which selects the true distance:
    // the root of 9 + 16 is 5.
    auto a = TwoPoints(CVector(0, 0, 0), CVector(3, 4, 0), CVector(1, 2, 0));
    EXPECT_EQ(a->m_Kind, DIM_ALIGNED);
    EXPECT_DOUBLE_EQ(a->GetValue(), 5.0);
}

// The prefix changes the value as well as the letter: 1 shows the radius 10 after an R, 2 shows
// the doubled value 20 after a D. The constructor starts with 1, and Compute has to run again
// after the change for the value to follow.
TEST(DimensionCompute, DiameterOfACircleShowsThePrefix)
{
    CArc_type circle;
    circle.SetCircle(CVector(10, 0, 0), CVector(0, 0, 0), CVector(0, 0, 1));
    CDimension_type d(&circle, CVector(10, 0, 0), CVector(5, 5, 0));
    EXPECT_EQ(d.m_Kind, DIM_RADIUS);
    EXPECT_EQ(d.m_Prefix, 1);
    d.Compute(CVector(5, 5, 0), true);
    EXPECT_EQ(d.GetDisplayText(), CString("R10,00"));
    d.m_Prefix = 2;
    d.Compute(CVector(5, 5, 0), false);
    EXPECT_DOUBLE_EQ(d.GetValue(), 20.0);
    EXPECT_EQ(d.GetDisplayText(), CString("D20,00"));
    EXPECT_FALSE(d.GetDrawnElems().IsEmpty());
}

// One point leaves nothing to measure, so no line or arrow is built and the box stays at zero. The
// text position passed to Compute is kept all the same.
TEST(DimensionCompute, OnePointBuildsNothing)
{
    CPoint_type p(1, 2, 3);
    CDimension_type d(&p, CVector(1, 2, 3), CVector(5, 5, 0));
    d.Compute(CVector(5, 5, 0), true);
    EXPECT_TRUE(d.GetDrawnElems().IsEmpty());
    EXPECT_EQ(d.GetTextPosition().x, 5);
    CVector mn, mx;
    d.GetLocalBox(&mn, &mx);
    EXPECT_EQ(mn.x, 0);
    EXPECT_EQ(mx.y, 0);
}

// FormatText rebuilds the text from the value already computed, so no new Compute is needed
// between the steps. Each @DIM in the template is replaced, and 10.126 is rounded to 10,13. Both
// tolerances are given as positive amounts: kind 1 appends them with their signs, and kind 3 shows
// the two limits, 10.126 + 0.1 = 10,23 and 10.126 - 0.05 = 10,08. Kind 4 appends the fit text
// instead.
TEST(DimensionText, TemplateWordsToleranceAndPrefixes)
{
    auto d = TwoPoints(CVector(0, 0, 0), CVector(10.126, 0, 0), CVector(5, 8, 0));
    d->m_Template = "L = @DIM mm (@DIM)";
    d->FormatText();
    EXPECT_EQ(d->GetDisplayText(), CString("L = 10,13 mm (10,13)"));
    d->m_Template = "@DIM";
    d->m_TolKind = 1;
    d->m_TolUpper = 0.1;
    d->m_TolLower = 0.05;
    d->FormatText();
    EXPECT_EQ(d->GetDisplayText(), CString("10,13@+0,10@-0,05@!"));
    d->m_TolKind = 3;
    d->FormatText();
    EXPECT_EQ(d->GetDisplayText(), CString("10,23 - 10,08"));
    d->m_TolKind = 4;
    d->m_FitText = "H7";
    d->FormatText();
    EXPECT_EQ(d->GetDisplayText(), CString("10,13H7"));
}

TEST(DimensionText, AnglesInDegreesMinutesSeconds)
{
    // One decimal shows the rounded minutes (30 degrees 30 minutes), not minutes / 10.
    const struct {
        int decimals;
        // The degree sign ends its own literal in the strings below because a hexadecimal escape
        // takes in as many hex digits as follow it; joined up, the digits of the minutes would
        // become part of the escape.
        const char* text;
    } cases[] = {{1, "30\xB0" "30'"}, {2, "30\xB0" "30'"}, {3, "30\xB0" "30'0''"}};
    for (const auto& c : cases) {
        auto d = Angle(30.5, c.decimals, 0);
        EXPECT_EQ(d->m_Kind, DIM_ANGULAR);
        EXPECT_NEAR(d->GetValue(), 30.5, 1e-9);
        EXPECT_EQ(d->GetDisplayText(), CString(c.text)) << c.decimals;
    }
    // With no decimals the minutes are dropped, so 30.4 shows as 30 degrees. In the next case 0.25
    // of a degree times 60 gives 15 minutes.
    EXPECT_EQ(Angle(30.4, 0, 0)->GetDisplayText(), CString("30\xB0"));
    auto d = Angle(30.25, 2, 0);
    EXPECT_EQ(d->GetDisplayText(), CString("30\xB0" "15'"));
    // Decimal degrees and grads.
    EXPECT_EQ(Angle(45, 1, 1)->GetDisplayText(), CString("45,0"));
    // A right angle is 100 grads, so 45 degrees become 45 * 10 / 9 = 50.
    EXPECT_EQ(Angle(45, 1, 3)->GetDisplayText(), CString("50,0"));
}

// A find result of 0 means that the record begins with exactly this text, so the order and
// spelling of the attributes are part of the format. Without tolerances the version is 1.1 and no
// DIMATT6 line is written.
TEST(DimensionRecord, WritesReadsAndRestoresOptions)
{
    auto d = TwoPoints(CVector(0, 0, 0), CVector(10, 0, 0), CVector(5, 8, 0));
    d->m_Arrow1 = 1;
    d->m_Arrow2 = 2;
    d->m_Ext2Shown = 0;
    d->m_Template = "A\r\nB = @DIM";
    const std::string bytes = StoreToString([&](CArchive& ar) { d->Serialize(ar); });
    EXPECT_EQ(bytes.find("<DIMENSION>\n<Version=\"1.1\">\n<DIMATT1 type=\"4\", nbdec=\"2\", ctype=\"0\", cangtype=\"0\", cquad=\"0\">\n"), 0u)
        << bytes;
    // The carriage return and line feed of the template are stored as the bytes 1 and 2, which
    // keeps the attribute on one line; reading turns them back. The literal is split before the B
    // because B is a hex digit too.
    EXPECT_NE(bytes.find("<DIMATT3 text=\"A\x01\x02" "B = @DIM\">\n"), std::string::npos);
    EXPECT_NE(bytes.find("<DIMATT5 LR1=\"1\", LR2=\"0\", AR1=\"1\", AR2=\"2\">\n<REFELS nbre=\"2\">\nPOINT DEFINITION"),
              std::string::npos);
    EXPECT_EQ(bytes.find("DIMATT6"), std::string::npos);

    CGrElemTree list;
    CDimension_type* back = ReadDimension(bytes, list);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->m_Arrow1, 1);
    EXPECT_EQ(back->m_Arrow2, 2);
    EXPECT_EQ(back->m_Ext2Shown, 0);
    EXPECT_EQ(back->m_Template, CString("A\r\nB = @DIM"));
    EXPECT_EQ(back->m_Kind, DIM_HORIZONTAL);
    EXPECT_EQ(back->GetRefCount(), 2);
    ASSERT_NE(back->GetSecondRef(), nullptr);
    EXPECT_EQ(back->GetDisplayText(), CString("A\r\nB = 10,00"));
    list.DeleteAll();
}

// Tolerances raise the version to 1.2. The quotes inside the fit text and the template must not
// end their attribute early on reading. The tolerances are compared exactly, so saving may not
// round them.
TEST(DimensionRecord, TolerancesAndQuotedTemplatesSurviveSaving)
{
    auto d = TwoPoints(CVector(0, 0, 0), CVector(10, 0, 0), CVector(5, 8, 0));
    d->m_TolKind = 4;
    d->m_TolUpper = 0.02;
    d->m_TolLower = 0.01;
    d->m_FitText = "h6 \"ISO\"";
    d->m_Template = "\xD8 \"@DIM\"";
    const std::string bytes = StoreToString([&](CArchive& ar) { d->Serialize(ar); });
    EXPECT_NE(bytes.find("<Version=\"1.2\">"), std::string::npos);
    CGrElemTree list;
    CDimension_type* back = ReadDimension(bytes, list);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->m_TolKind, 4);
    EXPECT_EQ(back->m_TolUpper, 0.02);
    EXPECT_EQ(back->m_TolLower, 0.01);
    EXPECT_EQ(back->m_FitText, CString("h6 \"ISO\""));
    EXPECT_EQ(back->m_Template, CString("\xD8 \"@DIM\""));
    EXPECT_EQ(back->GetDisplayText(), CString("\xD8 \"10,00h6 \"ISO\"\""));
    list.DeleteAll();
}

// The count -2 says that there are two references of which the first is absent, so GetRefCount
// still answers 2 while GetFirstRef is null. The first end is then the stored point (X1, Y1, Z1).
// The flag LR1 of 7 reads back as 1.
TEST(DimensionRecord, CountMinusTwoTakesTheSecondReferenceOnly)
{
    const std::string bytes =
        "<DIMENSION>\n<Version=\"1.1\">\n"
        "<DIMATT1 type=\"0\", nbdec=\"2\", ctype=\"0\", cangtype=\"0\", cquad=\"0\">\n"
        "<DIMATT2 ptdx=\"5\", ptdy=\"8\", ptdz=\"0\">\n"
        "<DIMATT3 text=\"@DIM\">\n"
        "<DIMATT4 X1=\"0\", Y1=\"0\", Z1=\"0\", X2=\"0\", Y2=\"3\", Z2=\"0\">\n"
        "<DIMATT5 LR1=\"7\", LR2=\"1\", AR1=\"0\", AR2=\"1\">\n"
        "<REFELS nbre=\"-2\">\n"
        "SEG DEFINITION ID=\"4\"\n"
        "SEG XS=-10 YS=3 ZS=0 XE=10 YE=3 ZE=0\n"
        "</REFELS>\n"
        "</DIMENSION>\n";
    CGrElemTree list;
    CDimension_type* d = ReadDimension(bytes, list);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->GetFirstRef(), nullptr);
    ASSERT_NE(d->GetSecondRef(), nullptr);
    EXPECT_EQ(d->GetSecondRef()->GetType(), 2);
    EXPECT_EQ(d->GetRefCount(), 2);
    EXPECT_EQ(d->m_Ext1Shown, 1);
    EXPECT_EQ(d->m_Arrow2, 1);
    // Point (0, 0) to its foot on the segment: 3 mm.
    EXPECT_NEAR(d->GetValue(), 3.0, 1e-9);
    // Written again with the count -2.
    const std::string again = StoreToString([&](CArchive& ar) { d->Serialize(ar); });
    EXPECT_NE(again.find("<REFELS nbre=\"-2\">"), std::string::npos);
    list.DeleteAll();

    // An old record (version 1.0) counts the elements it holds.
    std::string old = bytes;
    // The first "1.1" in the text is the version, so nothing else changes. Under version 1.0 the
    // same segment becomes the first reference and the count follows the elements found, giving 1
    // in spite of the -2.
    old.replace(old.find("1.1"), 3, "1.0");
    CGrElemTree list2;
    CDimension_type* o = ReadDimension(old, list2);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->GetRefCount(), 1);
    EXPECT_NE(o->GetFirstRef(), nullptr);
    list2.DeleteAll();
}

// The copy holds references of its own, so transforming it does not go through those of the
// source. The translation takes the text from Y 8 to 108 and leaves the length of 10 alone.
TEST(DimensionElement, CopyAndTransform)
{
    auto d = TwoPoints(CVector(0, 0, 0), CVector(10, 0, 0), CVector(5, 8, 0));
    std::unique_ptr<CDimension_type> c(d->Duplicate());
    EXPECT_EQ(c->GetDisplayText(), d->GetDisplayText());
    EXPECT_EQ(c->GetDrawnElems().GetCount(), d->GetDrawnElems().GetCount());
    EXPECT_NE(c->GetFirstRef(), d->GetFirstRef());
    CMatrix44 m;
    m.SetTranslation(0, 100, 0);
    c->Transform(m);
    EXPECT_DOUBLE_EQ(c->GetTextPosition().y, 108);
    EXPECT_DOUBLE_EQ(c->GetValue(), 10);
}

TEST(DimensionCompute, RadiusOutsideTheArcAddsAnExtensionArc)
{
    // Quarter arc of radius 10 from (10, 0) to (0, 10); the text at -45 degrees, outside.
    CArc_type arc(CVector(10, 0, 0), CVector(0, 10, 0), 1, CVector(0, 0, 0));
    // The direction from the centre to the text meets the circle at (10 / root 2, -10 / root 2),
    // about (7.07, -7.07). That is 45 degrees from the start of the arc and 135 from its end, so
    // the start is the end to be extended.
    const CVector t(20, -20, 0);
    CDimension_type d(&arc, CVector(10, 0, 0), t);
    d.Compute(t, true);
    EXPECT_EQ(d.GetDisplayText(), CString("R10,00"));
    const double s = 10 / std::sqrt(2.0);
    EXPECT_NEAR(d.GetSecondPoint().x, s, 1e-9);
    EXPECT_NEAR(d.GetSecondPoint().y, -s, 1e-9);
    int arcs = 0;
    bool lineToText = false;
    for (POSITION pos = d.GetDrawnElems().GetHeadPosition(); pos;) {
        CGraphicElem* e = d.GetDrawnElems().GetNext(pos);
        if (e->GetType() == 3) {
            ++arcs;
            // The extension arc: the nearer end (the start) moved to the foot of T.
            CArc_type* a = static_cast<CArc_type*>(e);
            EXPECT_NEAR(a->GetStart().x, s, 1e-9);
            EXPECT_NEAR(a->GetStart().y, -s, 1e-9);
            EXPECT_NEAR(a->GetEnd().y, 10, 1e-9);
        } else if (e->GetType() == 2) {
            const CSegment_type* l = static_cast<CSegment_type*>(e);
            if (l->GetStart().Dist(CVector(0, 0, 0)) < 1e-9 && l->GetEnd().Dist(t) < 1e-9)
                lineToText = true;  // from the centre to the text
        }
    }
    // Exactly one arc is expected: the extension is drawn, while the measured arc is not repeated
    // among the drawn elements.
    EXPECT_EQ(arcs, 1);
    EXPECT_TRUE(lineToText);
    EXPECT_EQ(d.GetTextJustification(), 0);
}
