/*
 * Checks how an attribute set keeps its colour, layer, line style, visibility, display role and
 * frame, and how its text block is written and read. Written turns a set into text and ReadBlock
 * turns text into a set, so a test can compare exact lines or make a round trip. A block names its
 * frame by number, so a test that expects a frame back adds it to a FakeDocument, which must be
 * alive while the block is read. The last tests turn to the active document for the default frame
 * and for layer names.
 */
#include "geometry/Attributes.h"

#include <gtest/gtest.h>

#include "ElemTestUtil.h"
#include "base/CString.h"
#include "geometry/Layers.h"
#include "geometry/Matrix44.h"

namespace {

std::string Written(const CAttributes& a)
{
    // Serialize stores here and loads in ReadBlock; the cast lets this helper take a const
    // reference all the same.
    return StoreToString([&](CArchive& ar) { const_cast<CAttributes&>(a).Serialize(ar); });
}

// Reads a block whose opening line the caller already consumed (as document readers do).
CAttributes ReadBlock(const std::string& bytes)
{
    CAttributes a;
    LoadFromString(bytes, [&](CArchive& ar) {
        CString first;
        // ASSERT macros return from the function they stand in, here only the lambda, so after a
        // failed check ReadBlock still returns a set in its constructed state.
        ASSERT_TRUE(ar.ReadString(first));
        ASSERT_GE(first.Find("<ATTRIBUTES"), 0);
        a.Serialize(ar);
    });
    return a;
}

}  // namespace

TEST(Attributes, ConstructedStateAndHasOwnFlag)
{
    CAttributes a;
    EXPECT_EQ(a.GetColor(), -1);
    EXPECT_EQ(a.GetLayer(), -1);
    EXPECT_EQ(a.GetLineStyle(), -1);
    EXPECT_EQ(a.GetDisplayRole(), 0);
    EXPECT_FALSE(a.HasOwnAttributes());
    EXPECT_EQ(a.IsVisible(), 1);
    EXPECT_EQ(a.GetReferential(), nullptr);

    // One value other than -1 turns the flag on, and putting -1 back turns it off again.
    a.SetLineStyle(2);
    EXPECT_TRUE(a.HasOwnAttributes());
    a.SetLineStyle(-1);
    EXPECT_FALSE(a.HasOwnAttributes());
    a.SetVisible(false);
    // Set also makes the set visible: the SetVisible(false) just before is undone by it.
    a.Set(-1, 4, -1, nullptr);
    EXPECT_TRUE(a.HasOwnAttributes());
    EXPECT_EQ(a.IsVisible(), 1);
    a.Set(-1, -1, -1, nullptr);
    EXPECT_FALSE(a.HasOwnAttributes());
}

TEST(Attributes, CopiesLeaveTheDisplayRoleBehind)
{
    CReferentiel frame;
    CAttributes a;
    a.Set(255, 3, 1, &frame);
    a.SetVisible(false);
    a.SetDisplayRole(21);

    CAttributes b;
    // A role of its own lets the test tell an assignment that leaves the role alone (20) from one
    // that copies it (21) or clears it (0).
    b.SetDisplayRole(20);
    b = a;
    EXPECT_EQ(b.GetColor(), 255);
    EXPECT_EQ(b.GetLayer(), 3);
    EXPECT_EQ(b.GetLineStyle(), 1);
    EXPECT_EQ(b.IsVisible(), 0);
    EXPECT_EQ(b.GetReferential(), &frame);
    EXPECT_TRUE(b.HasOwnAttributes());
    EXPECT_EQ(b.GetDisplayRole(), 20);

    // A copy-constructed set has no earlier role to keep, so it starts from 0 and not from the
    // source's 21.
    CAttributes c(a);
    EXPECT_EQ(c.GetDisplayRole(), 0);
    EXPECT_EQ(c.GetColor(), 255);
}

TEST(Attributes, WrittenBlockLines)
{
    CReferentiel frame0;  // number 0: never written
    CReferentiel frame3;
    frame3.SetNumber(3);

    // A row holds the four arguments of Set and the exact text expected. ATT_VALUES is written
    // whole or not at all: colour 12 alone still writes layer and style as -1. A set without
    // values or frame writes nothing, while frame0 gives an empty block, since having a frame is
    // enough to open one.
    struct Case {
        int color, layer, style;
        CReferentiel* ref;
        const char* expect;
    } cases[] = {
        {-1, -1, -1, nullptr, ""},
        {-1, -1, -1, &frame0, "<ATTRIBUTES V=\"2.0\">\n</ATTRIBUTES>\n"},
        {12, -1, -1, &frame0,
         "<ATTRIBUTES V=\"2.0\">\n<ATT_VALUES COLOR=\"12\", LAYER=\"-1\", LSTYLE=\"-1\"/>\n"
         "</ATTRIBUTES>\n"},
        {-1, -1, -1, &frame3, "<ATTRIBUTES V=\"2.0\">\n<REFERENTIEL ID=\"3\"/>\n</ATTRIBUTES>\n"},
        {16711680, 5, 2, &frame3,
         "<ATTRIBUTES V=\"2.0\">\n<ATT_VALUES COLOR=\"16711680\", LAYER=\"5\", LSTYLE=\"2\"/>\n"
         "<REFERENTIEL ID=\"3\"/>\n</ATTRIBUTES>\n"},
    };
    for (const Case& c : cases) {
        CAttributes a;
        a.Set(c.color, c.layer, c.style, c.ref);
        EXPECT_EQ(Written(a), c.expect);
    }
}

TEST(Attributes, FrameOnlyBlockLeavesHasOwnFalse)
{
    FakeDocument doc;
    CReferentiel f1, f2, f3;
    doc.AddFrame(&f1);
    doc.AddFrame(&f2);
    doc.AddFrame(&f3);
    // Number 3 finds the third frame added. A frame alone does not count as an own attribute, so
    // the flag stays false.
    CAttributes a = ReadBlock("<ATTRIBUTES V=\"2.0\">\n<REFERENTIEL ID=\"3\"/>\n</ATTRIBUTES>\n");
    EXPECT_FALSE(a.HasOwnAttributes());
    EXPECT_EQ(a.GetReferential(), &f3);
    EXPECT_EQ(a.GetColor(), -1);
}

TEST(Attributes, WrittenBlockReadsBackEqual)
{
    FakeDocument doc;
    CReferentiel f1, f2;
    doc.AddFrame(&f1);
    doc.AddFrame(&f2);
    CAttributes a;
    // RGB puts red in the low byte, so this colour is 10 + 20 * 256 + 30 * 65536 = 1971210 as a
    // number.
    a.Set(RGB(10, 20, 30), 7, 3, &f2);
    CAttributes b = ReadBlock(Written(a) + "NEXT LINE\n");
    EXPECT_EQ(b.GetColor(), a.GetColor());
    EXPECT_EQ(b.GetLayer(), 7);
    EXPECT_EQ(b.GetLineStyle(), 3);
    EXPECT_EQ(b.GetReferential(), &f2);
    EXPECT_TRUE(b.HasOwnAttributes());
}

TEST(Attributes, ReadingStopsAtTheClosingLineAndSkipsOthers)
{
    FakeDocument doc;
    CAttributes a;
    std::string rest;
    LoadFromString(
        "<ATTRIBUTES V=\"2.0\">\r\n! a comment\r\n<ATT_VALUES COLOR=\"1\", LAYER=\"2\", LSTYLE=\"3\"/>\r\n"
        "</ATTRIBUTES>\r\nSEG DEFINITION ID=\"1\"\r\n",
        [&](CArchive& ar) {
            CString first;
            ar.ReadString(first);
            a.Serialize(ar);
            // The next line read shows where Serialize left the archive: just after the closing
            // line, with the comment line inside the block passed over.
            CString next;
            ar.ReadString(next);
            rest = next.GetString();
        });
    EXPECT_EQ(a.GetColor(), 1);
    EXPECT_EQ(a.GetLayer(), 2);
    EXPECT_EQ(a.GetLineStyle(), 3);
    EXPECT_TRUE(a.HasOwnAttributes());
    EXPECT_EQ(rest, "SEG DEFINITION ID=\"1\"");
}

TEST(Attributes, CutShortBlockKeepsHasOwnFalse)
{
    // The closing line is missing. The values are taken as their line is read, but the flag does
    // not come on without the end of the block.
    CAttributes a = ReadBlock("<ATTRIBUTES V=\"2.0\">\n<ATT_VALUES COLOR=\"4\", LAYER=\"5\", LSTYLE=\"6\"/>\n");
    EXPECT_EQ(a.GetColor(), 4);
    EXPECT_EQ(a.GetLineStyle(), 6);
    EXPECT_FALSE(a.HasOwnAttributes());
}

TEST(Attributes, UnknownFrameNumberOrNoDocumentGivesNoFrame)
{
    {
        // The scope ends the document's life before the second half, which needs GetActiveDocument
        // to be null. While the document lives, the unknown number 9 counts as one internal error.
        FakeDocument doc;
        CAttributes a = ReadBlock("<ATTRIBUTES V=\"2.0\">\n<REFERENTIEL ID=\"9\"/>\n</ATTRIBUTES>\n");
        EXPECT_EQ(a.GetReferential(), nullptr);
        EXPECT_EQ(doc.internalErrors, 1);
    }
    ASSERT_EQ(GetActiveDocument(), nullptr);
    CAttributes a = ReadBlock("<ATTRIBUTES V=\"2.0\">\n<REFERENTIEL ID=\"0\"/>\n</ATTRIBUTES>\n");
    EXPECT_EQ(a.GetReferential(), nullptr);
}

TEST(Attributes, EffectiveFrameAndMatrices)
{
    CAttributes a;
    CMatrix44 m;
    // Starting from a translation proves that the identity is really written. Entries 12 and 13
    // hold the x and y shifts.
    m.SetTranslation(1, 2, 3);
    a.GetRefMatrix(&m);  // no frame, no document: identity
    EXPECT_EQ(m.m[12], 0.0);
    EXPECT_EQ(a.GetEffectiveReferential(), nullptr);

    // From here on a document is active, and the set, still without a frame, falls back on its
    // default frame.
    FakeDocument doc;
    CMatrix44 def;
    def.SetTranslation(10, 0, 0);
    doc.defaultRef.SetPlacement(def);
    EXPECT_EQ(a.GetEffectiveReferential(), &doc.defaultRef);
    a.GetRefMatrix(&m);
    EXPECT_EQ(m.m[12], 10.0);
    a.GetRefInverse(&m);
    EXPECT_EQ(m.m[12], -10.0);

    CReferentiel own;
    CMatrix44 t;
    t.SetTranslation(0, 5, 0);
    own.SetPlacement(t);
    // The set's own frame now wins over the default one, so the shift is 5 in y.
    a.SetReferential(&own);
    EXPECT_EQ(a.GetEffectiveReferential(), &own);
    a.GetRefMatrix(&m);
    EXPECT_EQ(m.m[13], 5.0);
}

TEST(Attributes, LayerNameNeedsADocumentAndALayer)
{
    // The lookup outlives the test's own objects, so the last line has to take it out again.
    SetLayerNameLookup([](int layer, CString& name) {
        if (layer != 6)
            return false;
        name = "CONTOUR";
        return true;
    });
    CAttributes a;
    a.SetLayer(6);
    // The old text shows that a failed lookup empties the string instead of leaving it as it was.
    CString name = "stale";
    a.GetLayerName(name);
    EXPECT_TRUE(name.IsEmpty());  // no active document
    {
        FakeDocument doc;
        a.GetLayerName(name);
        EXPECT_STREQ(name.GetString(), "CONTOUR");
        a.SetLayer(2);
        a.GetLayerName(name);
        EXPECT_TRUE(name.IsEmpty());
        a.SetLayer(-1);
        a.GetLayerName(name);
        EXPECT_TRUE(name.IsEmpty());
    }
    SetLayerNameLookup(nullptr);
}
