// The HTML text control: its pictures against pictures drawn directly with the device context's
// text output (the lines and fonts the markup stands for), its link rectangles, and its links
// opened through a stand-in desktop opener that records its arguments.
#include "updater/tests/TestUtil.h"
#include "updater/ui/XHTMLStatic.h"

#include "ui/DC.h"
#include "ui/UiTest.h"
#include "ui/WinApp.h"

#include <QCursor>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <sys/stat.h>
#include <thread>

using namespace updater_test;

namespace {

// Pixels are kept row by row from the top, without padding, so pixel (x, y) is at y * width + x.
// Two pictures are equal only if the size and all 32 bits of each pixel match, including the top
// byte that At() drops.
struct Picture {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;
    bool operator==(const Picture& o) const { return width == o.width && height == o.height && pixels == o.pixels; }
    // Turns a stored 0x00RRGGBB pixel into a COLORREF, which has red in its low byte: 0x00FF0000
    // comes back as RGB(255, 0, 0). x and y are not checked against the size.
    COLORREF At(int x, int y) const
    {
        const uint32_t p = pixels[static_cast<size_t>(y * width + x)];
        return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
    }
    // Rows holding anything but the background.
    std::vector<int> InkRows() const
    {
        std::vector<int> rows;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (At(x, y) != RGB(255, 255, 255)) {
                    rows.push_back(y);
                    // One inked pixel is enough, so a row is listed once. The list is ascending,
                    // which makes back() the lowest inked row.
                    break;
                }
        return rows;
    }
};

// A white bitmap of the size, drawn on by fn.
Picture Draw(int width, int height, const std::function<void(CDC&)>& fn)
{
    // dc is declared before bm and so outlives it; the bitmap therefore has to be selected out
    // again before the function returns.
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CBitmap bm;
    bm.CreateBitmap(width, height, 1, 32, nullptr);
    CBitmap* old = dc.SelectObject(&bm);
    // The white fill gives each pixel a known start value; InkRows() and the tests take white to
    // mean "nothing drawn here".
    dc.FillSolidRect(0, 0, width, height, RGB(255, 255, 255));
    fn(dc);
    dc.SelectObject(old);
    Picture p;
    p.width = width;
    p.height = height;
    p.pixels.resize(static_cast<size_t>(width * height));
    bm.GetBitmapBits(static_cast<DWORD>(p.pixels.size() * 4), p.pixels.data());
    return p;
}

// A piece of the expected picture: text in a font of the base description.
struct Piece {
    const char* text;
    int weight = 400;
    COLORREF color = 0;
};

// Compares what the control paints with a picture built by hand. Make() sets up the control and
// the size, Shot() paints it into a bitmap, and Expected() draws the same text with plain TextOut
// calls in fonts made from the same base description, so that equal text gives equal pixels.
class XHTMLStaticTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        AfxInitUi(0, nullptr);
        UiTestReset();
        ASSERT_TRUE(parent.CreateEx(0, nullptr, "parent", WS_POPUP | WS_VISIBLE, CRect(40, 40, 640, 440), nullptr, 0));
        std::memset(&base, 0, sizeof(base));
        // A negative height asks for a character height of 13 rather than a line cell of 13; the
        // real line height is measured by LineHeight().
        base.lfHeight = -13;
        base.lfWeight = 400;
        std::strcpy(base.lfFaceName, "DejaVu Sans");
        font.CreateFontIndirect(&base);
        UiTestProcessEvents();
    }
    void TearDown() override
    {
        // The child window goes before its parent.
        control.DestroyWindow();
        parent.DestroyWindow();
    }
    // May be called several times in a test; each call starts with a new window. A failed ASSERT
    // here only leaves Make(), not the test that called it.
    void Make(int width, int height, const char* text)
    {
        if (control.GetSafeHwnd())
            control.DestroyWindow();
        ASSERT_TRUE(control.Create("", WS_CHILD | WS_VISIBLE, CRect(0, 0, width, height), &parent, 1000));
        control.SetFont(&font);
        control.SetWindowText(text);
        // Shot() and Expected() both size their bitmaps from w and h, so a test has to call Make()
        // before either of them.
        w = width;
        h = height;
    }
    Picture Shot()
    {
        // Paints straight into the memory bitmap without waiting for a window repaint. It also
        // refills control.Links(), so tests that read link rectangles call this first.
        return Draw(w, h, [this](CDC& dc) { control.Paint(dc); });
    }
    // The line height of a font of the base description with the weight.
    int LineHeight(int weight = 400)
    {
        int lh = 0;
        // The 4 by 4 picture is thrown away; it is drawn only to get a device context in which the
        // font can be measured.
        Draw(4, 4, [&](CDC& dc) {
            CFont f;
            LOGFONT lf = base;
            lf.lfWeight = weight;
            f.CreateFontIndirect(&lf);
            dc.SelectObject(&f);
            lh = dc.GetTextExtent("abcdefgABCDEFG", 14).cy;
        });
        return lh;
    }
    int Width(const char* text, int weight = 400)
    {
        int cx = 0;
        Draw(4, 4, [&](CDC& dc) {
            CFont f;
            LOGFONT lf = base;
            lf.lfWeight = weight;
            f.CreateFontIndirect(&lf);
            dc.SelectObject(&f);
            cx = dc.GetTextExtent(text, static_cast<int>(std::strlen(text))).cx;
        });
        return cx;
    }
    // Lines of pieces, each piece drawn after the one before on its line.
    Picture Expected(const std::vector<std::vector<Piece>>& lines, int lineHeight = 0)
    {
        const int lh = lineHeight ? lineHeight : LineHeight();
        return Draw(w, h, [&](CDC& dc) {
            dc.SetBkMode(TRANSPARENT);
            int y = 0;
            for (const auto& line : lines) {
                int x = 0;
                for (const Piece& p : line) {
                    CFont f;
                    LOGFONT lf = base;
                    lf.lfWeight = p.weight;
                    f.CreateFontIndirect(&lf);
                    CFont* old = dc.SelectObject(&f);
                    dc.SetTextColor(p.color);
                    dc.TextOut(x, y, p.text, static_cast<int>(std::strlen(p.text)));
                    x += dc.GetTextExtent(p.text, static_cast<int>(std::strlen(p.text))).cx;
                    // f dies at the end of this round, so the earlier font is put back first.
                    dc.SelectObject(old);
                }
                y += lh;
            }
        });
    }

    CWnd parent;
    CXHTMLStatic control;
    LOGFONT base;
    CFont font;
    int w = 0, h = 0;
};

TEST_F(XHTMLStaticTest, EntitiesUnknownTagsAndUnbalancedTagsDrawAsThePlainTextTheyStandFor)
{
    const COLORREF ink = ::GetSysColor(COLOR_WINDOWTEXT);
    struct Case {
        const char* what;
        const char* markup;
        // One inner list for each drawn line. Blanks at a line's end are listed too, though they
        // leave no ink: "a<br>b" gives "a" and " " on the first line, then "b".
        std::vector<std::vector<Piece>> expected;
    } cases[] = {
        {"entities of a tag open none", "&lt;B&gt;x", {{{"<B>x", 400, ink}}}},
        {"an entity in capitals is text", "a &AMP; b&amp;c", {{{"a &AMP; b&c", 400, ink}}}},
        {"the other entities", "&copy;&euro;&pound;&reg;&trade;&bull;&para;&iquest;&quot;",
         {{{"\xA9\x80\xA3\xAE\x99\x95\xB6\xBF\"", 400, ink}}}},
        {"an unknown tag is text", "<P>para", {{{"<", 400, ink}, {"P>para", 400, ink}}}},
        {"a lone < never closed", "a <b c", {{{"a ", 400, ink}, {"<", 400, ink}, {"b c", 400, ink}}}},
        {"a closing tag without its opening", "</B>x", {{{"x", 400, ink}}}},
        {"two openings need two closings", "<B><B>a</B>b</B>c",
         {{{"a", 700, ink}, {"b", 700, ink}, {"c", 400, ink}}}},
        {"an unclosed <B> makes the rest bold", "a<B>b c", {{{"a", 400, ink}, {"b c", 700, ink}}}},
        {"a line break", "a<br>b", {{{"a", 400, ink}, {" ", 400, ink}}, {{"b", 400, ink}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Make(300, 60, c.markup);
        const Picture got = Shot();
        EXPECT_TRUE(got == Expected(c.expected));
        // A second paint has to start afresh: after "a<B>b c" bold is still open at the end, yet
        // the "a" must come out regular again.
        EXPECT_TRUE(got == Shot()) << "a repaint looks the same";
        // Guards against two blank pictures passing as equal.
        EXPECT_FALSE(got.InkRows().empty());
    }
}

TEST_F(XHTMLStaticTest, FontColoursNeedTheirQuotesAndUnknownNamesGiveBlack)
{
    // Blue serves as the base colour so that the two fallbacks can be told apart: a colour without
    // quotes is ignored and leaves blue, while a quoted but unknown name such as "LightGray" gives
    // black.
    const COLORREF blue = RGB(0, 0, 255), red = RGB(255, 0, 0);
    struct Case {
        const char* markup;
        COLORREF color;
    } cases[] = {
        {"<FONT COLOR=red>x</FONT>", blue},        {"<FONT COLOR=\"red\">x</FONT>", red},
        {"<FONT COLOR=\"RED\">x</FONT>", red},     {"<font color=\"#FF0000\">x</font>", red},
        {"<FONT COLOR=\"255,0,0\">x</FONT>", red}, {"<FONT COLOR=\"LightGray\">x</FONT>", RGB(0, 0, 0)},
        {"<FONT BGCOLOR=\"red\" COLOR=\"red\">x</FONT>", red},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.markup);
        Make(200, 30, c.markup);
        // The base colour set after the text (a colour set before it is reset).
        control.SetTextColor(blue);
        EXPECT_TRUE(Shot() == Expected({{{"x", 400, c.color}}}));
    }
    // After </FONT> the base colour again.
    Make(200, 30, "<FONT COLOR=\"red\">x</FONT>y");
    control.SetTextColor(blue);
    EXPECT_TRUE(Shot() == Expected({{{"x", 400, red}, {"y", 400, blue}}}));
    // A colour set before the text does not last.
    control.SetTextColor(red);
    control.SetWindowText("y");
    EXPECT_TRUE(Shot() == Expected({{{"y", 400, ::GetSysColor(COLOR_WINDOWTEXT)}}}));
}

TEST_F(XHTMLStaticTest, RulesTakeTheirSizeForEveryLaterRuleAndOneAtTheStartLeavesAnEmptyLine)
{
    const int lh = LineHeight();
    const COLORREF ink = ::GetSysColor(COLOR_WINDOWTEXT);
    Make(200, 120, "<HR SIZE=4>a<HR>b");
    const Picture got = Shot();
    // Expected() can't be used, since a rule moves later lines down by its own thickness. With a
    // line height of 16, the empty first line takes 0 to 15, the rule starts at 16, "a" at 20, the
    // second rule at 36 and "b" at 40. The second <HR> has no size and keeps the 4.
    const Picture expected = Draw(w, h, [&](CDC& dc) {
        CFont f;
        f.CreateFontIndirect(&base);
        dc.SelectObject(&f);
        dc.SetBkMode(TRANSPARENT);
        dc.SetTextColor(ink);
        dc.FillSolidRect(0, lh, w, 4, ink);
        dc.TextOut(0, lh + 4, "a", 1);
        dc.FillSolidRect(0, 2 * lh + 4, w, 4, ink);
        dc.TextOut(0, 2 * lh + 8, "b", 1);
    });
    EXPECT_TRUE(got == expected);
    // Without a size the rule is 2 pixels, on the line after the text.
    Make(200, 120, "a<HR>b");
    const Picture plain = Shot();
    const Picture plainExpected = Draw(w, h, [&](CDC& dc) {
        CFont f;
        f.CreateFontIndirect(&base);
        dc.SelectObject(&f);
        dc.SetBkMode(TRANSPARENT);
        dc.SetTextColor(ink);
        dc.TextOut(0, 0, "a", 1);
        dc.FillSolidRect(0, lh, w, 2, ink);
        dc.TextOut(0, lh + 2, "b", 1);
    });
    EXPECT_TRUE(plain == plainExpected);
}

TEST_F(XHTMLStaticTest, WrappingKeepsNbspWordsTogetherClipsLongWordsAndDrawsNothingBelowTheBottom)
{
    const COLORREF ink = ::GetSysColor(COLOR_WINDOWTEXT);
    const int lh = LineHeight();
    // "x aaaa" fits, "x aaaa bbbb" does not.
    const int width = Width("x aaaa ") + 2 + Width("bb");
    Make(width, 80, "x aaaa&nbsp;bbbb");
    // The literal is split after \xA0 because a hex escape takes in every hex digit that follows,
    // and "b" is one. The joined word doesn't fit after "x ", so it moves down as a whole.
    EXPECT_TRUE(Shot() == Expected({{{"x ", 400, ink}}, {{"aaaa\xA0" "bbbb", 400, ink}}}));
    Make(width, 80, "x aaaa bbbb");
    EXPECT_TRUE(Shot() == Expected({{{"x aaaa ", 400, ink}}, {{"bbbb", 400, ink}}}));

    // A word wider than the control: a line of its own, clipped at the right.
    Make(Width("ab WWW"), 80, "ab WWWWWWWWWWWW cd");
    const Picture clipped = Shot();
    // The expected bitmap has the control's width, so its edge cuts the long word at the same
    // column. "cd" starts a new line, as nothing fits after that word.
    EXPECT_TRUE(clipped == Expected({{{"ab ", 400, ink}}, {{"WWWWWWWWWWWW ", 400, ink}}, {{"cd", 400, ink}}}));
    // It reaches the right edge.
    bool inkAtRight = false;
    // Rows lh to 2 * lh - 1 are the second line, the one with the long word.
    for (int y = lh; y < 2 * lh; ++y)
        inkAtRight = inkAtRight || clipped.At(w - 1, y) != RGB(255, 255, 255);
    EXPECT_TRUE(inkAtRight);

    // Two and a half lines of room: the third line is not drawn, not even in part.
    Make(200, lh * 5 / 2, "one<BR>two<BR>three<BR>four");
    const Picture cut = Shot();
    EXPECT_TRUE(cut == Expected({{{"one", 400, ink}, {" ", 400, ink}}, {{"two", 400, ink}, {" ", 400, ink}}}));
    EXPECT_LT(cut.InkRows().back(), 2 * lh);
}

TEST_F(XHTMLStaticTest, AWrappedLinkHasOneHotRectangleOnItsLastLineAsWideAsTheLink)
{
    const COLORREF ink = ::GetSysColor(COLOR_WINDOWTEXT);
    const int lh = LineHeight();
    // Wide enough for "see the long " but not for "link", so the break falls inside the link.
    const int width = Width("see the long ") + 2 + Width("l");
    Make(width, 80, "see <A HREF=\"https://a.example/x\">the long link</A> text");
    const Picture got = Shot();
    EXPECT_TRUE(got == Expected({{{"see ", 400, ink}, {"the long ", 400, ink}}, {{"link", 400, ink}, {" text", 400, ink}}}));
    ASSERT_EQ(control.Links().size(), 1u);
    // Read before the next Shot(), which rebuilds the list.
    const CXHTMLStatic::Link& link = control.Links()[0];
    // The target keeps the quotes of the attribute; OpenLinkTarget() accepts addresses with or
    // without them.
    EXPECT_EQ(link.target, "\"https://a.example/x\"");
    EXPECT_EQ(link.rect.top, lh);
    EXPECT_EQ(link.rect.right, Width("link"));
    // The rectangle ends where "link" ends but is as wide as the whole link text, so its left edge
    // is negative: if "link" took 24 pixels and the whole text 80, it would run from -56 to 24.
    EXPECT_EQ(link.rect.Width(), Width("the long link"));
    CString target;
    EXPECT_TRUE(control.LinkAt(CPoint(2, lh + 2), target));
    EXPECT_FALSE(control.LinkAt(CPoint(Width("see t"), 2), target)) << "nothing hot on the first line";
    // Every paint rebuilds the list.
    Shot();
    // One entry, not two: a repaint replaces the list instead of adding to it.
    EXPECT_EQ(control.Links().size(), 1u);
}

TEST_F(XHTMLStaticTest, TheWindowShowsWhatItsPaintDraws)
{
    Make(300, 40, "<B>bold</B> plain");
    UiTestProcessEvents();

    CBitmap shot;
    ASSERT_TRUE(UiTestGrabWindow(&control, shot));
    Picture grabbed;
    grabbed.width = w;
    grabbed.height = h;
    grabbed.pixels.resize(static_cast<size_t>(w * h));
    shot.GetBitmapBits(static_cast<DWORD>(grabbed.pixels.size() * 4), grabbed.pixels.data());
    // The background where nothing is drawn, the text where it is.
    const Picture painted = Shot();
    // Only inked pixels are compared, so the window's background need not be white. The count of
    // inked pixels shows that there was something to compare; with none, zero differences would
    // mean nothing.
    int differing = 0, inked = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (painted.At(x, y) != RGB(255, 255, 255)) {
                ++inked;
                differing += painted.At(x, y) != grabbed.At(x, y);
            }
    EXPECT_GT(inked, 20);
    EXPECT_EQ(differing, 0);
}

// A stand-in xdg-open that appends its argument count and arguments to a log.
class LinkOpenTest : public XHTMLStaticTest
{
protected:
    void SetUp() override
    {
        XHTMLStaticTest::SetUp();
        log = dir / "opened";
        const std::string script = dir / "xdg-open";
        // The stream is a temporary, closed at the end of the statement, so the script is complete
        // before it can be run. Each call logs its argument count and then one line per argument,
        // which shows an address that was split in two.
        std::ofstream(script) << "#!/bin/sh\n{ echo \"$#\"; for a in \"$@\"; do printf '%s\\n' \"$a\"; done; } >> '"
                              << log << "'\n";
        ::chmod(script.c_str(), 0755);
        const char* path = std::getenv("PATH");
        // The scratch directory comes first, so this xdg-open is found before an installed one. An
        // unset PATH is taken as empty, because a string can't be built from a null pointer.
        dir.Set("PATH", dir.path() + ":" + (path ? path : ""));
    }
    // The log once it holds n lines (or after 5 s).
    std::string Opened(size_t lines)
    {
        std::string s;
        for (int i = 0; i < 500; ++i) {
            std::ifstream f(log);
            s.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
            if (static_cast<size_t>(std::count(s.begin(), s.end(), '\n')) >= lines)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return s;
    }
    ScratchDir dir;
    std::string log;
};

TEST_F(LinkOpenTest, OnlyWebAddressesReachTheOpenerEachAsOneArgument)
{
    struct Case {
        const char* target;
        bool opened;
    } cases[] = {
        {"file:///etc/passwd", false},
        {"\"file:///etc/passwd\"", false},
        {"\"http://a.example/\" x\"", false},
        {"http://a.example/\"; touch /tmp/x; \"", false},
        {"mailto:someone@a.example", false},
        {"\"APP:About\"", false},
        {"www.a.example", false},
        {"http:///etc/passwd", false},
        {"/usr/bin/xterm", false},
        {"\"https://a.example/p?q=1&r=2\"", true},
        {"HTTP://b.example/", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CXHTMLStatic::OpenLinkTarget(c.target), c.opened) << c.target;
    // Two accepted addresses with two lines each make the four lines waited for. The exact text
    // also shows that no refused address was logged by then.
    EXPECT_EQ(Opened(4), "1\nhttps://a.example/p?q=1&r=2\n1\nHTTP://b.example/\n");
}

TEST_F(LinkOpenTest, AClickOnALinkOpensItsAddress)
{
    Make(400, 40, "go <A HREF=\"https://a.example/page\">here</A> or <A HREF=\"file:///etc/passwd\">there</A>");
    UiTestProcessEvents();
    // Fills Links() with rectangles in client coordinates, which clickAt() relies on.
    Shot();
    ASSERT_EQ(control.Links().size(), 2u);
    auto clickAt = [&](const CRect& r) {
        CPoint p = r.CenterPoint();
        CPoint screen = p;
        control.ClientToScreen(&screen);
        // The cursor is placed in screen coordinates, while the click message takes the client
        // point; hence the two copies.
        QCursor::setPos(screen.x, screen.y);
        UiTestMouseClick(&control, WM_LBUTTONDOWN, p);
        UiTestProcessEvents();
    };
    // The refused link is clicked first: it leaves nothing to wait for, and the wait for the
    // second link's two lines then gives a wrongly opened file address time to show up in the log.
    clickAt(control.Links()[1].rect);
    clickAt(control.Links()[0].rect);
    EXPECT_EQ(Opened(2), "1\nhttps://a.example/page\n");
}

}  // namespace
