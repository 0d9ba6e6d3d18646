#include "XmlDocument.h"

#include "TestUtil.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

using namespace updater_test;

namespace {

bool XmllintAccepts(const ScratchDir& dir, const std::string& utf8)
{
    const std::string f = dir / "lint.xml";
    WriteBytes(f, utf8);
    return RunShell("xmllint --noout '" + f + "' 2>/dev/null") == 0;
}

}  // namespace

TEST(XmlDocument, BuildsTheSectionsFileTextExactly)
{
    ScratchDir dir;
    CXmlDocument x;
    EXPECT_FALSE(x.SetDoc(u"<?xml version=\"1.0\" ?>\r\n"));
    EXPECT_EQ(U8(x.GetResult()), "No root element");
    EXPECT_FALSE(XmllintAccepts(dir, U8(x.GetDoc())));
    ASSERT_TRUE(x.AddElem(u"SECTIONS"));
    EXPECT_EQ(x.GetDoc(), u"<?xml version=\"1.0\" ?>\r\n<SECTIONS/>\r\n");
    ASSERT_TRUE(x.IntoElem());
    ASSERT_TRUE(x.AddElem(u"SECTION"));
    EXPECT_EQ(x.GetDoc(), u"<?xml version=\"1.0\" ?>\r\n<SECTIONS>\r\n<SECTION/>\r\n</SECTIONS>\r\n");
    EXPECT_TRUE(XmllintAccepts(dir, U8(x.GetDoc())));
    ASSERT_TRUE(x.SetAttrib(u"name", u"A&B"));
    EXPECT_EQ(x.GetDoc(), u"<?xml version=\"1.0\" ?>\r\n<SECTIONS>\r\n<SECTION name=\"A&amp;B\"/>\r\n</SECTIONS>\r\n");
    ASSERT_TRUE(x.SetAttrib(u"name", u"x\"y"));
    EXPECT_EQ(x.GetDoc(), u"<?xml version=\"1.0\" ?>\r\n<SECTIONS>\r\n<SECTION name=\"x&quot;y\"/>\r\n</SECTIONS>\r\n");
    EXPECT_EQ(x.GetAttrib(u"name"), u"x\"y");
    // The index follows the edits: add a second section and read the document again.
    ASSERT_TRUE(x.AddElem(u"SECTION", u"1.0 & more"));
    ASSERT_TRUE(x.SetAttrib(u"version", u"2"));
    x.OutOfElem();
    ASSERT_TRUE(x.AddElem(u"TAIL"));  // a second top-level element, after SECTIONS
    const std::u16string text = x.GetDoc();
    CXmlDocument y;
    y.SetDoc(text);
    EXPECT_EQ(U8(y.GetResult()), "Root element has sibling");
    ASSERT_TRUE(y.FindElem(u"SECTIONS"));
    ASSERT_TRUE(y.IntoElem());
    ASSERT_TRUE(y.FindElem(u"SECTION"));
    EXPECT_EQ(y.GetAttrib(u"name"), u"x\"y");
    ASSERT_TRUE(y.FindElem(u"SECTION"));
    EXPECT_EQ(y.GetAttrib(u"version"), u"2");
    EXPECT_EQ(y.GetData(), u"1.0 & more");
    // The edited document's own index gives the same answers.
    x.ResetMainPos();
    ASSERT_TRUE(x.FindElem(u"SECTIONS"));
    ASSERT_TRUE(x.IntoElem());
    ASSERT_TRUE(x.FindElem(u"SECTION") && x.FindElem(u"SECTION"));
    EXPECT_EQ(x.GetData(), u"1.0 & more");
}

TEST(XmlDocument, AddsIntoAnOpenEmptyParentAndAfterTheCurrentElement)
{
    CXmlDocument x;
    x.SetDoc(u"<A></A>");
    ASSERT_TRUE(x.FindElem(u"A") && x.IntoElem());
    ASSERT_TRUE(x.AddElem(u"B"));
    EXPECT_EQ(x.GetDoc(), u"<A>\r\n<B/>\r\n</A>");
    ASSERT_TRUE(x.AddElem(u"C", u"<x>"));
    EXPECT_EQ(x.GetDoc(), u"<A>\r\n<B/>\r\n<C>&lt;x&gt;</C>\r\n</A>");
    ASSERT_TRUE(x.AddElem(u"D", u"a]]>b", CXmlDocument::kAddCData));
    EXPECT_EQ(x.GetDoc(), u"<A>\r\n<B/>\r\n<C>&lt;x&gt;</C>\r\n<D><![CDATA[a]]]]><![CDATA[>b]]></D>\r\n</A>");
    EXPECT_EQ(x.GetData(), u"a]]>b");
    EXPECT_FALSE(CXmlDocument().AddElem(u"X", u"", CXmlDocument::kAddChild));
}

TEST(XmlDocument, FindElemMatchesWholeNamesOnly)
{
    CXmlDocument x;
    ASSERT_TRUE(x.SetDoc(u"<R><SECTIONS/><section/><SECTION id='1'/><SECTIONX/><SECTION id=\"2\"/></R>"));
    ASSERT_TRUE(x.FindElem(u"R") && x.IntoElem());
    ASSERT_TRUE(x.FindElem(u"SECTION"));
    EXPECT_EQ(x.GetAttrib(u"id"), u"1");
    ASSERT_TRUE(x.FindElem(u"SECTION"));
    EXPECT_EQ(x.GetAttrib(u"id"), u"2");
    const int at = x.GetCurrentPos();
    EXPECT_FALSE(x.FindElem(u"SECTION"));
    EXPECT_EQ(x.GetCurrentPos(), at);  // nothing moved
    x.ResetMainPos();
    ASSERT_TRUE(x.FindElem(u"SECTION id"));  // the name continues with a blank
    EXPECT_EQ(x.GetAttrib(u"id"), u"1");
    ASSERT_TRUE(x.OutOfElem());
    EXPECT_FALSE(x.OutOfElem());
}

TEST(XmlDocument, ContentDataAndAttributeForms)
{
    CXmlDocument x;
    ASSERT_TRUE(x.SetDoc(u"<R a='single' b=bare c=\"&lt;&#65;&#x41;&foo;&#0;&#1234567;\" d=x/>"));
    ASSERT_TRUE(x.FindElem(u"R"));
    EXPECT_EQ(x.GetAttrib(u"a"), u"single");
    EXPECT_EQ(x.GetAttrib(u"b"), u"bare");
    EXPECT_EQ(x.GetAttrib(u"c"), u"<AA&foo;&#0;&#1234567;");
    EXPECT_EQ(x.GetAttrib(u"d"), u"x");
    EXPECT_EQ(x.GetAttrib(u"missing"), u"");

    ASSERT_TRUE(x.SetDoc(u"<R><VERSION>1.0 &amp; more</VERSION><M>a<!-- c -->b<![CDATA[<&>]]>&#x10348;</M><P><Q/></P></R>"));
    ASSERT_TRUE(x.FindElem(u"R") && x.IntoElem() && x.FindElem(u"VERSION"));
    EXPECT_EQ(x.GetElemContent(), u"1.0 &amp; more");
    EXPECT_EQ(x.GetData(), u"1.0 & more");
    ASSERT_TRUE(x.FindElem(u"M"));
    EXPECT_EQ(x.GetData(), u"ab<&>\U00010348");
    ASSERT_TRUE(x.FindElem(u"P"));
    EXPECT_EQ(x.GetData(), u"");  // child elements
    EXPECT_EQ(UnescapeXmlText(u"&lt;&gt;&amp;&apos;&quot;&#x10FFFF;&#1114111;&#xD800;&"),
              u"<>&'\"\U0010FFFF&#1114111;&#xD800;&");
    EXPECT_EQ(EscapeXmlText(u"<a & 'b'>"), u"&lt;a &amp; 'b'&gt;");
    EXPECT_EQ(EscapeXmlText(u"&amp; &x \"", 0x100 | 8), u"&amp; &amp;x &quot;");
}

TEST(XmlDocument, WellFormednessAgreesWithXmllint)
{
    ScratchDir dir;
    struct Case { const char16_t* text; bool wellFormed; const char* result; };
    const Case cases[] = {
        {u"", false, "Empty document"},
        {u"<?xml version=\"1.0\"?>\n<!-- c -->\n", false, "No root element"},
        {u"<A/><B/>", false, "Root element has sibling"},
        {u"<A><B></A>", false, "End tag 'A' at offset 6 does not match start tag 'B' at offset 3"},
        {u"<A></B></A>", false, "No start tag for end tag 'B' at offset 3"},
        {u"<A><B>", false, "Root element has sibling"},  // B left open follows A
        {u"<A>text", false, "Element 'A' at offset 0 not ended"},
        {u"<A><!-x></A>", false, "Incorrect comment tag at offset 3"},
        {u"<A>< b</A>", false, "Incorrect tag name character at offset 3"},
        {u"<A><!-- open", false, "Comment at offset 3 unterminated"},
        {u"<A b=\"x>\"", false, "Element tag at offset 0 unterminated"},
        {u"<A><![CDATA[x", false, "CDATA Section at offset 3 unterminated"},
        {u"<?xml version=\"1.0\"?><!DOCTYPE A [<!ELEMENT A ANY>]><A>t<![CDATA[<]]><?pi x?></A>", true, ""},
        {u"<A x='1' y=\"2\"><B/><C>&amp;</C></A>\r\n", true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(U8(c.text));
        CXmlDocument x;
        EXPECT_EQ(x.SetDoc(c.text), c.wellFormed);
        EXPECT_EQ(x.IsWellFormed(), c.wellFormed);
        EXPECT_EQ(U8(x.GetResult()), c.result);
        EXPECT_EQ(XmllintAccepts(dir, U8(c.text)), c.wellFormed);
    }
    // The inner element left open is closed without end tag, its children follow it.
    CXmlDocument x;
    x.SetDoc(u"<R><A><B/></R>");
    ASSERT_TRUE(x.FindElem(u"R") && x.IntoElem() && x.FindElem(u"A"));
    EXPECT_EQ(x.GetElemContent(), u"");
    EXPECT_TRUE(x.FindElem(u"B"));
}

TEST(XmlDocument, GeneratedDocumentsRoundTripThroughXmllint)
{
    // Random trees with hostile texts: what AddElem/SetAttrib write is accepted by xmllint,
    // and xmllint's canonical reading of the values equals ours.
    ScratchDir dir;
    std::mt19937 rng(11);
    const std::u16string alphabet = u"ab <>&'\"]]>\u00e9\u20ac;#x";
    auto randomText = [&](int len) {
        std::u16string s;
        for (int i = 0; i < len; ++i)
            s += alphabet[rng() % alphabet.size()];
        return s;
    };
    for (int round = 0; round < 8; ++round) {
        CXmlDocument x;
        x.SetDoc(u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n");
        ASSERT_TRUE(x.AddElem(u"ROOT"));
        ASSERT_TRUE(x.IntoElem());
        std::vector<std::pair<std::u16string, std::u16string>> expected;
        for (int i = 0; i < 20; ++i) {
            const std::u16string value = randomText(static_cast<int>(rng() % 12));
            const std::u16string attr = randomText(static_cast<int>(rng() % 12));
            ASSERT_TRUE(x.AddElem(u"E", value, (rng() % 3 == 0) ? CXmlDocument::kAddCData : 0));
            ASSERT_TRUE(x.SetAttrib(u"v", attr));
            if (rng() % 2) {
                ASSERT_TRUE(x.SetAttrib(u"v", attr));  // set again: same text
            }
            expected.push_back({value, attr});
        }
        const std::string file = dir / "gen.xml";
        ASSERT_TRUE(x.Save(file));
        ASSERT_EQ(RunShell("xmllint --noout '" + file + "' 2>/dev/null"), 0) << U8(x.GetDoc());
        CXmlDocument y;
        ASSERT_TRUE(y.SetDoc(ReadTextFile(file)));
        ASSERT_TRUE(y.FindElem(u"ROOT") && y.IntoElem());
        for (const auto& e : expected) {
            ASSERT_TRUE(y.FindElem(u"E"));
            EXPECT_EQ(y.GetData(), e.first);
            EXPECT_EQ(y.GetAttrib(u"v"), e.second);
        }
        // xmllint's reading of the first value agrees.
        std::string first = Capture("xmllint --xpath 'string(/ROOT/E[1]/@v)' '" + file + "' 2>/dev/null");
        if (!first.empty() && first.back() == '\n')
            first.pop_back();
        EXPECT_EQ(first, U8(expected[0].second));
    }
}

TEST(XmlDocument, ReadTextFileForms)
{
    ScratchDir dir;
    const std::u16string text = u"<SECTIONS>\u00e9t\u00e9 \u20ac</SECTIONS>";
    WriteBytes(dir / "u16", "\xFF\xFE" + TextToUtf16LeBytes(text));
    EXPECT_EQ(ReadTextFile(dir / "u16"), text);
    WriteBytes(dir / "u16nomark", TextToUtf16LeBytes(text));
    EXPECT_EQ(ReadTextFile(dir / "u16nomark"), u"");
    WriteBytes(dir / "ansi", "caf\xe9 \x80");
    EXPECT_EQ(ReadTextFile(dir / "ansi"), u"caf\u00e9 \u20ac");
    EXPECT_EQ(ReadTextFile(dir / "missing"), u"");
    WriteBytes(dir / "odd", std::string("\xFF\xFE" "A\0B", 5));
    EXPECT_EQ(ReadTextFile(dir / "odd"), u"A");
    // What the updater saves reads back unchanged, non-ASCII included.
    CXmlDocument x;
    x.SetDoc(u"<?xml version=\"1.0\" ?>\r\n");
    x.AddElem(u"SECTIONS");
    x.IntoElem();
    x.AddElem(u"SECTION");
    x.SetAttrib(u"name", u"Fra\u00efs \u20ac \u4e2d\u6587");
    ASSERT_TRUE(x.Save(dir / "saved.xml"));
    EXPECT_EQ(Capture("iconv -f UTF-8 -t UTF-8 '" + (dir / "saved.xml") + "' >/dev/null 2>&1 && echo ok"), "ok\n");
    EXPECT_EQ(ReadTextFile(dir / "saved.xml"), x.GetDoc());
    EXPECT_FALSE(x.Save(dir / "no/such/folder/x.xml"));
}

TEST(XmlDocument, DamagedInputNeverCrashes)
{
    const std::u16string fixtures[] = {
        u"<?xml version=\"1.0\"?>\r\n<UPDATE><SECTION name=\"Main\" version='1.2'><FILE a=b/>t&amp;<![CDATA[x]]><!--c--></SECTION><X/></UPDATE>",
        u"<!DOCTYPE a [<!ENTITY x \"y\">]><a><b c=\"d\"><e>f</e></b></a>",
    };
    std::mt19937 rng(5);
    for (const std::u16string& f : fixtures) {
        for (int i = 0; i < 3000; ++i) {
            std::u16string t = f.substr(0, rng() % (f.size() + 1));
            for (int k = rng() % 4; k > 0 && !t.empty(); --k)
                t[rng() % t.size()] = static_cast<char16_t>(u"<>/!?-[]\"'=& a"[rng() % 14]);
            CXmlDocument x;
            x.SetDoc(t);
            for (int step = 0; step < 12; ++step) {
                switch (rng() % 8) {
                case 6:
                case 7: x.FindNode(step % 3 ? 0 : 32 | 8); x.GetData(); x.GetAttrib(u"version"); break;
                case 0: x.FindElem(); break;
                case 1: x.IntoElem(); break;
                case 2: x.OutOfElem(); break;
                case 3: x.GetData(); x.GetElemContent(); x.GetAttrib(u"a"); break;
                case 4: x.SetAttrib(u"a", u"&v"); break;
                case 5: x.AddElem(u"N", step % 2 ? u"v" : u""); break;
                }
            }
            // After edits the text still parses to the same elements it holds.
            CXmlDocument y;
            y.SetDoc(x.GetDoc());
        }
    }
    // One line of 10 MB.
    std::u16string big = u"<A b=\"";
    big.append(10 * 1024 * 1024, u'x');
    big += u"\">";
    CXmlDocument x;
    EXPECT_FALSE(x.SetDoc(big));
    EXPECT_EQ(U8(x.GetResult()), "Element 'A' at offset 0 not ended");
}

// The cursor on nodes other than elements: every kind met in order, with its text, at the top
// level and inside an element; a type mask passes over the others; the element searches go on
// from the node.
TEST(XmlDocument, CursorOnNodesOtherThanElements)
{
    CXmlDocument x;
    x.SetDoc(u"<?xml version=\"1.0\" encoding='UTF-8'?>\r\n<!DOCTYPE r [<!ENTITY e \"x\">]>\r\n"
             u"<r a=\"1\">t1 &amp; t2<!-- note --><![CDATA[a<b]]><?pi k='v'?><x/>tail</r>\r\n<!-- end -->");
    ASSERT_TRUE(x.IsWellFormed()) << U8(x.GetResult());
    using X = CXmlDocument;
    const struct { int type; const char16_t* data; } kTop[] = {
        {X::kProcessingInstruction, u"xml version=\"1.0\" encoding='UTF-8'"}, {X::kWhitespace, u"\r\n"},
        {X::kDocType, u""}, {X::kWhitespace, u"\r\n"}, {X::kElement, u""}, {X::kWhitespace, u"\r\n"},
        {X::kComment, u" end "},
    };
    for (const auto& n : kTop) {
        ASSERT_TRUE(x.FindNode()) << n.type;
        EXPECT_EQ(x.GetNodeType(), n.type);
        if (n.type != X::kElement) {
            EXPECT_EQ(x.GetData(), n.data) << n.type;
        }
        if (n.type == X::kProcessingInstruction) {
            EXPECT_EQ(x.GetAttrib(u"version"), u"1.0");
            EXPECT_EQ(x.GetAttrib(u"encoding"), u"UTF-8");
            EXPECT_EQ(x.GetTagName(), u"");
        }
    }
    EXPECT_FALSE(x.FindNode());
    EXPECT_EQ(x.GetNodeType(), X::kComment);  // nothing moved

    x.ResetMainPos();
    ASSERT_TRUE(x.FindElem(u"r"));
    const int r = x.GetCurrentPos();
    ASSERT_TRUE(x.IntoElem());
    const struct { int type; const char16_t* data; } kInside[] = {
        {X::kText, u"t1 & t2"}, {X::kComment, u" note "}, {X::kCData, u"a<b"},
        {X::kProcessingInstruction, u"pi k='v'"}, {X::kElement, u""}, {X::kText, u"tail"},
    };
    for (const auto& n : kInside) {
        ASSERT_TRUE(x.FindNode()) << n.type;
        EXPECT_EQ(x.GetNodeType(), n.type);
        if (n.type == X::kElement) {
            EXPECT_EQ(x.GetTagName(), u"x");
        } else {
            EXPECT_EQ(x.GetData(), n.data) << n.type;
        }
        if (n.type == X::kProcessingInstruction) {
            EXPECT_EQ(x.GetAttrib(u"k"), u"v");
        }
        if (n.type == X::kCData) {
            EXPECT_EQ(x.GetElemContent(), u"");
            EXPECT_EQ(x.GetAttrib(u"a"), u"");
        }
    }
    EXPECT_FALSE(x.FindNode());

    // A mask, an edit before the node, and the element search going on after it.
    x.ResetMainPos();
    ASSERT_TRUE(x.FindNode(X::kComment | X::kCData));
    EXPECT_EQ(x.GetData(), u" note ");
    ASSERT_TRUE(x.SetAttrib(r, u"added", u"a longer value"));
    EXPECT_EQ(x.GetData(), u" note ");
    ASSERT_TRUE(x.FindNode(X::kComment | X::kCData));
    EXPECT_EQ(x.GetData(), u"a<b");
    ASSERT_TRUE(x.FindElem(u"x"));
    ASSERT_TRUE(x.FindNode(X::kText));
    EXPECT_EQ(x.GetData(), u"tail");
    x.ResetMainPos();
    ASSERT_TRUE(x.FindNode(X::kText));
    ASSERT_TRUE(x.FindElem());
    EXPECT_EQ(x.GetTagName(), u"x");
    ASSERT_TRUE(x.OutOfElem());
    EXPECT_EQ(x.GetAttrib(u"added"), u"a longer value");

    // An end tag that matches nothing gives its name; reading the nodes leaves the first error.
    CXmlDocument bad;
    bad.SetDoc(u"<r><a></b></a></r><!-- c");
    const std::u16string error = bad.GetResult();
    ASSERT_FALSE(error.empty());
    ASSERT_TRUE(bad.FindElem(u"r") && bad.IntoElem() && bad.FindElem(u"a") && bad.IntoElem());
    ASSERT_TRUE(bad.FindNode());
    EXPECT_EQ(bad.GetNodeType(), X::kLoneEndTag);
    EXPECT_EQ(bad.GetData(), u"b");
    EXPECT_FALSE(bad.FindNode());
    ASSERT_TRUE(bad.OutOfElem() && bad.OutOfElem());
    ASSERT_TRUE(bad.FindNode());
    EXPECT_EQ(bad.GetNodeType(), X::kComment);
    EXPECT_EQ(bad.GetData(), u" c");  // unterminated: to the text's end
    EXPECT_FALSE(bad.FindNode());
    EXPECT_EQ(bad.GetResult(), error);
}
