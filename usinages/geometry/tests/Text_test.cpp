/*
 * Exercises text elements through their record form, their layout, their geometry operations and
 * their GDI drawing. Record tests write an element to a string and read it back through the
 * element-list reader or the element's own Serialize. Layout tests set the text's properties first
 * and then call ComputeOutlines, which fills the frame and arrow element lists whose end points
 * are checked. Expected positions rest on the anchor (10, 20) that the shared helper gives to each
 * text, unless a test moves it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "ElemTestUtil.h"
#include "geometry/ElemRecords.h"
#include "geometry/GrElemTree.h"
#include "geometry/Matrix44.h"
#include "geometry/Segment_type.h"
#include "geometry/Text_type.h"
#include "gl/wgl.h"

namespace {

// The caller owns the returned element. No layout is computed here, so a test that needs frame or
// arrow elements must call ComputeOutlines itself.
CText_type* MakeText(const char* text, double height, int just, int style)
{
    CText_type* t = new CText_type();
    t->SetText(text);
    t->SetPosition(CVector(10, 20, 0));
    t->SetHeight(height);
    t->SetJustification(just);
    t->SetStyle(style);
    return t;
}

// Reads the records of the bytes with the element-list reader.
CText_type* ReadBack(const std::string& bytes, CGrElemTree& list)
{
    LoadFromString(bytes, [&](CArchive& ar) { ReadElemList(ar, &list, "ENDOFFILE"); });
    // Gives null both for an empty list and for a first element of another class. The list still
    // holds the element, so the pointer is only good until the caller's DeleteAll.
    return list.IsEmpty() ? nullptr : dynamic_cast<CText_type*>(list.GetHead());
}

// The cast is unchecked: the element passed must really derive from CGeometrie, as the frame and
// arrow elements do.
CVector StartText(CGraphicElem* e)
{
    CVector p;
    static_cast<CGeometrie*>(e)->GetStartPoint(p.x, p.y, p.z);
    return p;
}

CVector EndText(CGraphicElem* e)
{
    CVector p;
    static_cast<CGeometrie*>(e)->GetEndPoint(p.x, p.y, p.z);
    return p;
}

} // namespace

TEST(TextRecord, LineBreaksAreWrittenAsBytes01_02AndReadBack)
{
    std::unique_ptr<CText_type> t(MakeText("AB\r\nCD", 5, 0, 0));
    t->SetId(12);
    const std::string bytes = StoreToString([&](CArchive& ar) { t->Serialize(ar); });
    // CR is stored as byte 01 and LF as byte 02. The literal is split before CD because a hex
    // escape takes every hex digit that follows, so "\x02CD" would be read as one character.
    EXPECT_NE(bytes.find("<text_value txt=\"AB\x01\x02" "CD\">\n"), std::string::npos) << bytes;
    // A find result of 0 pins these lines to the very start of the record, not merely somewhere in
    // it.
    EXPECT_EQ(bytes.find("<text definition ID=\"12\">\n<version=\"1.0\">\n<text_pt x=\"10\" y=\"20\" z=\"0\">\n"), 0u);
    EXPECT_NE(bytes.find("<text_style ang=\"0\" height=\"5\" just=\"0\" style=\"0\">\n"), std::string::npos);
    EXPECT_NE(bytes.find("</text>\n"), std::string::npos);

    CGrElemTree list;
    CText_type* back = ReadBack(bytes, list);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetText(), CString("AB\r\nCD"));
    EXPECT_EQ(back->GetId(), 12);
    EXPECT_TRUE(back->IsEqual(*t));
    list.DeleteAll();
}

TEST(TextRecord, TextsWithCommasHashesQuotesAndLoneLineFeedsRoundTrip)
{
    // Comma and "#" are left as they are; a double quote or a lone LF (the faults of the
    // raw form) go through the shared record-text escape, on one record line.
    for (const char* text : {"1,5 mm # x", "Diam. 12\" pouce", "ligne 1\nligne 2", "a\\b\r\nc\"d"}) {
        std::unique_ptr<CText_type> t(MakeText(text, 3, 1, 2));
        const std::string bytes = StoreToString([&](CArchive& ar) { t->Serialize(ar); });
        const size_t value = bytes.find("<text_value");
        ASSERT_NE(value, std::string::npos);
        // What follows the newline ending the text_value line must be exactly the closing tag. A
        // raw LF in the text would leave "ligne 2" in that remainder and fail here.
        EXPECT_EQ(bytes.compare(bytes.find('\n', value) + 1, std::string::npos, "</text>\n"), 0) << text;
        CGrElemTree list;
        CText_type* back = ReadBack(bytes, list);
        ASSERT_NE(back, nullptr) << text;
        EXPECT_EQ(back->GetText(), CString(text));
        list.DeleteAll();
    }
}

TEST(TextRecord, RecordWithoutVersionReadsAndAnyOtherLineEndsIt)
{
    // The input starts straight at the point line, with no definition or version line. It mixes a
    // decimal comma, a comment line, a trailing note and a text made of record keywords, none of
    // which may upset the reading.
    const std::string bytes =
        "<text_pt x=\"1,5\" y=\"2\" z=\"3\">\n"
        "! a comment\n"
        "<text_arrow_head x=\"4\" y=\"5\" z=\"6\"> # note\n"
        "<text_style ang=\"0.5\" height=\"7\" just=\"2.9\" style=\"6\">\n"
        "<text_value txt=\"version, text_pt\">\n"
        "<other>\n"
        "NEXT\n";
    LoadFromString(bytes, [](CArchive& ar) {
        CText_type t;
        t.Serialize(ar);
        EXPECT_DOUBLE_EQ(t.GetPosition().x, 1.5);
        EXPECT_DOUBLE_EQ(t.GetPosition().z, 3);
        EXPECT_DOUBLE_EQ(t.GetArrowPoint().GetPosition().y, 5);
        EXPECT_DOUBLE_EQ(t.GetAngle(), 0.5);
        EXPECT_DOUBLE_EQ(t.GetHeight(), 7);
        // The file holds 2.9; the fraction is dropped, not rounded to 3.
        EXPECT_EQ(t.GetJustification(), 2);
        EXPECT_EQ(t.GetStyle(), 6);
        EXPECT_EQ(t.GetText(), CString("version, text_pt"));
        CString next;
        // The unknown line "<other>" ends the record and is consumed with it, so the archive
        // stands at the line after.
        ASSERT_TRUE(ar.ReadString(next));
        EXPECT_EQ(next, CString("NEXT"));
    });
}

TEST(TextLayout, BoxHeightFollowsTheFontDesignMetrics)
{
    FONTDESIGNMETRICS m;
    ASSERT_TRUE(GetFontDesignMetrics("Arial", FALSE, FALSE, &m));
    // Arial's metric-compatible stand-in.
    EXPECT_EQ(m.emHeight, 2048);
    EXPECT_EQ(m.ascent, 1854);
    EXPECT_EQ(m.descent, 434);
    // Line spacing is ascent plus descent plus a gap of 67: 1854 + 434 + 67 = 2355. That gap
    // returns below as the top offset of the box.
    EXPECT_EQ(m.lineSpacing, 2355);

    std::unique_ptr<CText_type> t(MakeText("AB\r\nCD", 10, 0, 0));
    CTextLayoutRect r;
    double lineHeight = 0;
    t->ComputeOutlines(nullptr, &r, &lineHeight);
    // Converts font design units to model units. At height 10 the offset is about 0.327, one line
    // about 11.5, and the box 4777 units, about 23.3.
    const double k = 10.0 / 2048;
    EXPECT_NEAR(r.y, 67 * k, 1e-9);
    EXPECT_NEAR(r.height, (2 * 2355 + 67) * k, 1e-9);
    EXPECT_NEAR(lineHeight, 2355 * k, 1e-9);
    // The box is as wide as the ink of the wider line.
    EXPECT_GT(r.width, 10.0);
    EXPECT_LT(r.width, 15.0);
    ASSERT_EQ(t->GetFrameElems().GetCount(), 4);
    // Top left at the anchor, the left side going down by the layout height.
    CGraphicElem* left = t->GetFrameElems().GetTail();
    EXPECT_NEAR(EndText(left).x, 10, 1e-9);
    EXPECT_NEAR(EndText(left).y, 20, 1e-9);
    EXPECT_NEAR(StartText(left).y, 20 - r.height, 1e-9);
}

TEST(TextLayout, FrameStyleWidensAndJustificationPlacesTheAnchor)
{
    std::unique_ptr<CText_type> plain(MakeText("Cote", 4, 0, 0));
    std::unique_ptr<CText_type> framed(MakeText("Cote", 4, 0, TEXT_FRAMED));
    CTextLayoutRect a, b;
    plain->ComputeOutlines(nullptr, &a, nullptr);
    framed->ComputeOutlines(nullptr, &b, nullptr);
    // The frame adds a margin of 0.12 times the height on each side: 0.48 at height 4, so the
    // width grows by 0.96 and the left edge moves out by 0.48.
    EXPECT_NEAR(b.width - a.width, 2 * 0.12 * 4, 1e-9);
    EXPECT_NEAR(a.x - b.x, 0.12 * 4, 1e-9);

    // Top edge: first frame element, from top left to top right.
    for (int just : {0, 1, 2}) {
        std::unique_ptr<CText_type> t(MakeText("Cote", 4, just, 0));
        t->SetAngle(GEOM_PI_2);
        t->ComputeOutlines(nullptr, nullptr, nullptr);
        CGraphicElem* top = t->GetFrameElems().GetHead();
        const CVector s = StartText(top), e = EndText(top);
        // Justification 0 puts the anchor at the start of the top edge, 1 at its middle and 2 at
        // its end.
        const CVector anchor = just == 0 ? s : (just == 1 ? (s + e) * 0.5 : e);
        EXPECT_NEAR(anchor.x, 10, 1e-9) << just;
        EXPECT_NEAR(anchor.y, 20, 1e-9) << just;
        // Along the angle: the baseline runs up the Y axis.
        EXPECT_NEAR(e.x - s.x, 0, 1e-9);
        EXPECT_GT(e.y - s.y, 1.0);
    }
}

TEST(TextLayout, LeaderStartsAtTheNearestSideMidpoint)
{
    std::unique_ptr<CText_type> t(MakeText("Cote", 4, 0, TEXT_ARROW));
    CTextLayoutRect r;
    // The first layout only supplies the box height needed to place the arrow point; the second
    // builds the leader to that point.
    t->ComputeOutlines(nullptr, &r, nullptr);
    // The 0.3 offset puts the tip slightly below the middle of the left side, so a leader that
    // merely copied the tip's Y would fail the start check.
    t->SetArrowPoint(CVector(-20, 20 - r.height / 2 - 0.3, 0));
    t->ComputeOutlines(nullptr, nullptr, nullptr);
    ASSERT_EQ(t->GetArrowElems().GetCount(), 3);  // leader and two head strokes
    CGraphicElem* leader = t->GetArrowElems().GetHead();
    EXPECT_NEAR(StartText(leader).x, 10, 1e-9);
    EXPECT_NEAR(StartText(leader).y, 20 - r.height / 2, 1e-9);
    EXPECT_NEAR(EndText(leader).x, -20, 1e-9);
    // Head strokes of length 5 at 15 degrees either side of the leader, from the tip.
    POSITION pos = t->GetArrowElems().GetHeadPosition();
    // Steps over the leader, the first element, so that the loop sees only the head strokes.
    t->GetArrowElems().GetNext(pos);
    while (pos) {
        CGraphicElem* s = t->GetArrowElems().GetNext(pos);
        EXPECT_NEAR(StartText(s).x, -20, 1e-9);
        EXPECT_NEAR(StartText(s).Dist(EndText(s)), 5, 1e-9);
        const CVector d = EndText(s) - StartText(s);
        // Points from the tip back to the text, the way the head strokes run; the opposite
        // direction would give 165 degrees.
        const CVector l = StartText(leader) - EndText(leader);
        EXPECT_NEAR(std::acos(d.Dot(l) / (d.Length() * l.Length())) * 180 / GEOM_PI, 15, 1e-6);
    }
    // The box takes in the arrow point.
    CVector mn, mx;
    t->GetLocalBox(&mn, &mx);
    EXPECT_NEAR(mn.x, -20, 1e-9);
}

TEST(TextLayout, ZeroHeightHasNoFrameAndABoxAtThePosition)
{
    std::unique_ptr<CText_type> t(MakeText("Cote", 0, 0, TEXT_FRAMED));
    CVector mn, mx;
    // ComputeOutlines is not called beforehand: the box must come out as the single point (10, 20)
    // even with the frame style set.
    t->GetLocalBox(&mn, &mx);
    EXPECT_TRUE(t->GetFrameElems().IsEmpty());
    EXPECT_EQ(mn.x, 10);
    EXPECT_EQ(mx.x, 10);
    EXPECT_EQ(mn.y, 20);
    EXPECT_EQ(mx.y, 20);
}

TEST(TextElement, CopyTransformAndPick)
{
    std::unique_ptr<CText_type> t(MakeText("AB", 5, 1, TEXT_FRAMED | TEXT_ARROW));
    t->SetArrowPoint(CVector(40, 20, 0));
    t->ShowArrowHead(true);
    t->ComputeOutlines(nullptr, nullptr, nullptr);
    std::unique_ptr<CText_type> c(t->Duplicate());
    EXPECT_TRUE(c->IsEqual(*t));
    EXPECT_EQ(c->GetArrowPoint().GetKind(), 9);
    EXPECT_EQ(c->GetFrameElems().GetCount(), 4);
    // The copy has its own frame elements, so changing or deleting one text leaves the other's
    // outline alone.
    EXPECT_NE(c->GetFrameElems().GetHead(), t->GetFrameElems().GetHead());
    // Only the arrow point changes, by 1, which shows that IsEqual takes it into account.
    c->SetArrowPoint(CVector(41, 20, 0));
    EXPECT_FALSE(c->IsEqual(*t));

    CMatrix44 m;
    m.SetTranslation(100, 0, 0);
    c->Transform(m);
    EXPECT_DOUBLE_EQ(c->GetPosition().x, 110);
    EXPECT_DOUBLE_EQ(c->GetArrowPoint().GetPosition().x, 141);
    EXPECT_DOUBLE_EQ(c->GetHeight(), 5);

    // Inside the frame (in window units of the identity view) the distance is 0.
    const int inside[2] = {10, 18};
    // The picks use the original, which the translation of the copy has not moved. With centred
    // text the anchor X of 10 is mid-width, and Y 18 is 2 below the top edge.
    EXPECT_EQ(t->PickDistance(inside, nullptr, nullptr, 4), 0.0);
    const int outside[2] = {30, 40};
    EXPECT_GT(t->PickDistance(outside, nullptr, nullptr, 4), 0.0);
}

#include "ui/DC.h"
#include "ui/GdiObjects.h"

TEST(TextDrawing, GdiFillsTheWarpedGlyphsInsideTheBox)
{
    CDC mem;
    ASSERT_TRUE(mem.CreateCompatibleDC(nullptr));
    CBitmap bmp;
    ASSERT_TRUE(bmp.CreateCompatibleBitmap(&mem, 200, 100));
    CBitmap* old = mem.SelectObject(&bmp);
    // With a white background, a pixel of another colour is something the text drew.
    mem.FillSolidRect(0, 0, 200, 100, RGB(255, 255, 255));
    // Two pixels per millimetre, Y up in the model.
    CMatrix44 view;
    // Together these map x to 2x and y to 100 - 2y, so the anchor (10, 45) lands on pixel (20,
    // 10).
    view.m[0] = 2;
    view.m[5] = -2;
    view.SetTranslation(0, 100, 0);

    std::unique_ptr<CText_type> t(MakeText("HH", 20, 0, 0));
    t->SetPosition(CVector(10, 45, 0));
    t->ComputeOutlines(nullptr, nullptr, nullptr);
    CVector mn, mx;
    t->GetLocalBox(&mn, &mx);
    t->DrawGDI(nullptr, &mem, &view, 5);  // a draw type without pen: the prepared colours
    int yellow = 0, outside = 0;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 200; ++x) {
            const COLORREF c = mem.GetPixel(x, y);
            // The box in pixels with 2 pixels of slack for edge rounding. Y is flipped, so the
            // model's top, mx.y, gives the smallest row.
            const bool inBox = x >= 2 * mn.x - 2 && x <= 2 * mx.x + 2 && y >= 100 - 2 * mx.y - 2 && y <= 100 - 2 * mn.y + 2;
            if (c == RGB(255, 255, 0))
                ++yellow;
            if (c != RGB(255, 255, 255) && !inBox)
                ++outside;
        }
    EXPECT_GT(yellow, 100);
    EXPECT_EQ(outside, 0);
    // The bar of the first H, about 0.36 em above the baseline (ascent 1854, leading 67).
    const double baseline = 45 - (67.0 + 1854.0) / 2048 * 20;
    // The baseline is about 26.24, so the row is 100 - 2 * 33.44, which truncates to 33.
    const int midY = static_cast<int>(100 - 2 * (baseline + 0.36 * 20));
    int across = 0;
    for (int x = 20; x < 60; ++x)
        across += mem.GetPixel(x, midY) != RGB(255, 255, 255);
    // Columns 20 to 59 cover model X 10 to 30. More than half of those 40 pixels must be inked,
    // which a row crossing only the upright stems would not reach.
    EXPECT_GT(across, 20);
    // The bitmap is destroyed before the DC, being declared after it, and GDI does not delete a
    // bitmap that is still selected.
    mem.SelectObject(old);
}
