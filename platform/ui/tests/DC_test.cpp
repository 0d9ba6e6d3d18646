// CDC painting into bitmaps, checked pixel by pixel.
#include "ui/DC.h"
#include "ui/DC_p.h"
#include "ui/Wnd_p.h"

#include <gtest/gtest.h>

#include <QTextLayout>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace {

class MemDC : public ::testing::Test {
protected:
    void SetUp() override
    {
        EnsureUiApplication();
        ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
        ASSERT_TRUE(bmp.CreateCompatibleBitmap(&dc, 40, 20));
        old = dc.SelectObject(&bmp);
        CRect all(0, 0, 40, 20);
        dc.FillSolidRect(&all, RGB(255, 255, 255));
    }
    void TearDown() override { dc.SelectObject(old); }

    // One character per pixel of row y: '.' white, 'R' red, 'K' black, '?' anything else.
    std::string Row(int y, int from = 0, int to = 40)
    {
        std::string s;
        for (int x = from; x < to; ++x) {
            const COLORREF c = dc.GetPixel(x, y);
            s += c == RGB(255, 255, 255) ? '.' : c == RGB(255, 0, 0) ? 'R' : c == RGB(0, 0, 0) ? 'K' : '?';
        }
        return s;
    }

    CDC dc;
    CBitmap bmp;
    CBitmap* old = nullptr;
};

TEST_F(MemDC, SelectObjectAnswersThePreviousObject)
{
    EXPECT_NE(old, nullptr);   // the memory DC's first 1 x 1 bitmap
    CPen* stock = dc.GetCurrentPen();
    ASSERT_NE(stock, nullptr);
    CPen red(PS_SOLID, 1, RGB(255, 0, 0));
    CPen blue(PS_SOLID, 1, RGB(0, 0, 255));
    EXPECT_EQ(dc.SelectObject(&red), stock);
    EXPECT_EQ(dc.SelectObject(&blue), &red);
    EXPECT_EQ(dc.GetCurrentPen(), &blue);
    EXPECT_EQ(dc.SelectObject(stock), &blue);
    LOGPEN lp{};
    ASSERT_GT(stock->GetLogPen(&lp), 0);
    EXPECT_EQ(lp.lopnColor, RGB(0, 0, 0));   // the default pen is the black stock pen

    CBrush brush(RGB(1, 2, 3));
    CBrush* firstBrush = dc.SelectObject(&brush);
    ASSERT_NE(firstBrush, nullptr);
    EXPECT_EQ(dc.SelectObject(firstBrush), &brush);
    EXPECT_EQ(dc.SelectStockObject(NULL_BRUSH), firstBrush);

    CFont font;
    ASSERT_TRUE(font.CreatePointFont(100, "Arial"));
    CFont* firstFont = dc.SelectObject(&font);
    ASSERT_NE(firstFont, nullptr);
    EXPECT_EQ(dc.SelectObject(firstFont), &font);
}

TEST_F(MemDC, LinesStopBeforeTheirLastPoint)
{
    CPen red(PS_SOLID, 1, RGB(255, 0, 0));
    CPen* prev = dc.SelectObject(&red);
    dc.MoveTo(2, 3);
    dc.LineTo(12, 3);
    EXPECT_EQ(Row(3, 0, 14), "..RRRRRRRRRR..");
    EXPECT_EQ(dc.GetCurrentPosition(), CPoint(12, 3));
    // A polyline draws every corner once and leaves out its last point.
    POINT pts[] = {{0, 6}, {5, 6}, {5, 9}};
    dc.Polyline(pts, 3);
    EXPECT_EQ(Row(6, 0, 7), "RRRRRR.");
    EXPECT_EQ(Row(8, 0, 7), ".....R.");
    EXPECT_EQ(Row(9, 0, 7), ".......");
    dc.SelectObject(prev);
}

TEST_F(MemDC, PenStylesDrawTheirDashes)
{
    struct Case {
        const char* name;
        int style;
        std::vector<DWORD> user;
        const char* row;
    };
    const Case cases[] = {
        {"solid", PS_SOLID, {}, "RRRRRRRRRRRRRRRRRRRRRRRR"},
        {"dot", PS_DOT, {}, "RRR...RRR...RRR...RRR..."},
        {"dash", PS_DASH, {}, "RRRRRRRRRRRRRRRRRR......"},
        {"user 4 2", PS_USERSTYLE, {4, 2}, "RRRR..RRRR..RRRR..RRRR.."},
        // An odd style array goes on cyclically: dash 3, gap 1, dash 2, gap 3, dash 1, gap 2.
        {"user 3 1 2", PS_USERSTYLE, {3, 1, 2}, "RRR.RR...R..RRR.RR...R.."},
        {"user 1 1", PS_USERSTYLE, {1, 1}, "R.R.R.R.R.R.R.R.R.R.R.R."},
    };
    int y = 1;
    for (const Case& c : cases) {
        CPen pen;
        if (c.style == PS_USERSTYLE) {
            LOGBRUSH lb{BS_SOLID, RGB(255, 0, 0), 0};
            ASSERT_TRUE(pen.CreatePen(PS_USERSTYLE | PS_COSMETIC, 1, &lb, static_cast<int>(c.user.size()), c.user.data()))
                << c.name;
        } else {
            ASSERT_TRUE(pen.CreatePen(c.style, 1, RGB(255, 0, 0))) << c.name;
        }
        CPen* prev = dc.SelectObject(&pen);
        dc.MoveTo(0, y);
        dc.LineTo(30, y);
        dc.SelectObject(prev);
        EXPECT_EQ(Row(y, 0, 24), c.row) << c.name;
        y += 2;
    }
}

TEST_F(MemDC, UserStyleWithoutDashesIsRefused)
{
    CPen pen;
    LOGBRUSH lb{BS_SOLID, RGB(255, 0, 0), 0};
    EXPECT_FALSE(pen.CreatePen(PS_USERSTYLE | PS_COSMETIC, 1, &lb, 0, nullptr));
    EXPECT_EQ(pen.m_hObject, nullptr);
    EXPECT_EQ(dc.SelectObject(&pen), nullptr);   // nothing to select
}

TEST_F(MemDC, MixModes)
{
    CPen white(PS_SOLID, 1, RGB(255, 255, 255));
    CPen* prev = dc.SelectObject(&white);
    // XOR with white inverts; the same line again restores the background.
    EXPECT_EQ(dc.SetROP2(R2_XORPEN), R2_COPYPEN);
    dc.MoveTo(0, 2);
    dc.LineTo(10, 2);
    EXPECT_EQ(Row(2, 0, 12), "KKKKKKKKKK..");
    dc.MoveTo(5, 2);
    dc.LineTo(15, 2);
    EXPECT_EQ(Row(2, 0, 16), "KKKKK.....KKKKK.");
    dc.MoveTo(0, 2);
    dc.LineTo(10, 2);
    dc.MoveTo(5, 2);
    dc.LineTo(15, 2);
    EXPECT_EQ(Row(2, 0, 16), "................");
    // R2_NOT ignores the pen colour and inverts the pixels.
    dc.SetROP2(R2_NOT);
    dc.MoveTo(0, 4);
    dc.LineTo(4, 4);
    EXPECT_EQ(Row(4, 0, 5), "KKKK.");
    // R2_NOP draws nothing; R2_BLACK draws black with any pen.
    dc.SetROP2(R2_NOP);
    dc.MoveTo(0, 6);
    dc.LineTo(4, 6);
    EXPECT_EQ(Row(6, 0, 5), ".....");
    dc.SetROP2(R2_BLACK);
    dc.MoveTo(0, 6);
    dc.LineTo(4, 6);
    EXPECT_EQ(Row(6, 0, 5), "KKKK.");
    EXPECT_EQ(dc.SetROP2(R2_COPYPEN), R2_BLACK);
    EXPECT_EQ(dc.SetROP2(99), 0);   // not a mix mode: refused
    EXPECT_EQ(dc.GetROP2(), R2_COPYPEN);
    dc.SelectObject(prev);
}

TEST_F(MemDC, RectangleCoversItsBoxWithoutRightColumnAndBottomRow)
{
    CPen black(PS_SOLID, 1, RGB(0, 0, 0));
    CBrush red(RGB(255, 0, 0));
    CPen* p = dc.SelectObject(&black);
    CBrush* b = dc.SelectObject(&red);
    dc.Rectangle(1, 1, 6, 5);
    EXPECT_EQ(Row(0, 0, 7), ".......");
    EXPECT_EQ(Row(1, 0, 7), ".KKKKK.");
    EXPECT_EQ(Row(2, 0, 7), ".KRRRK.");
    EXPECT_EQ(Row(4, 0, 7), ".KKKKK.");
    EXPECT_EQ(Row(5, 0, 7), ".......");
    // FillRect and FillSolidRect cover the box without its right column and bottom row.
    CRect r(10, 1, 14, 3);
    dc.FillRect(&r, &red);
    EXPECT_EQ(Row(1, 9, 15), ".RRRR.");
    EXPECT_EQ(Row(3, 9, 15), "......");
    dc.FillSolidRect(20, 1, 3, 2, RGB(0, 0, 0));
    EXPECT_EQ(Row(2, 19, 24), ".KKK.");
    EXPECT_EQ(Row(3, 19, 24), ".....");
    dc.SelectObject(p);
    dc.SelectObject(b);
}

TEST_F(MemDC, EllipseArcPieAndRegions)
{
    CPen red(PS_SOLID, 1, RGB(255, 0, 0));
    CPen* p = dc.SelectObject(&red);
    CGdiObject* b = dc.SelectStockObject(NULL_BRUSH);
    // A full circle: start and end rays are the same.
    dc.Arc(2, 2, 19, 19, 2, 10, 2, 10);
    EXPECT_EQ(dc.GetPixel(2, 10), RGB(255, 0, 0));
    EXPECT_EQ(dc.GetPixel(18, 10), RGB(255, 0, 0));
    EXPECT_EQ(dc.GetPixel(10, 10), RGB(255, 255, 255));
    // Counter-clockwise from the right to the top: the upper right quarter only.
    dc.Arc(22, 2, 39, 19, 39, 10, 30, 0);
    EXPECT_EQ(Row(2, 28, 33).find('R') != std::string::npos, true);
    for (int y = 12; y < 19; ++y)
        EXPECT_EQ(Row(y, 22, 39).find('R'), std::string::npos) << y;
    dc.SelectObject(p);
    dc.SelectObject(b);

    // A polygon region in alternate fill mode, filled with a brush.
    CRect all(0, 0, 40, 20);
    dc.FillSolidRect(&all, RGB(255, 255, 255));
    POINT tri[] = {{0, 0}, {20, 0}, {0, 20}};
    CRgn rgn;
    ASSERT_TRUE(rgn.CreatePolygonRgn(tri, 3, ALTERNATE));
    EXPECT_TRUE(rgn.PtInRegion(3, 3));
    EXPECT_FALSE(rgn.PtInRegion(15, 15));
    CBrush black(RGB(0, 0, 0));
    EXPECT_TRUE(dc.FillRgn(&rgn, &black));
    EXPECT_EQ(dc.GetPixel(3, 3), RGB(0, 0, 0));
    EXPECT_EQ(dc.GetPixel(15, 15), RGB(255, 255, 255));
    CRect box;
    EXPECT_EQ(rgn.GetRgnBox(&box), COMPLEXREGION);
    EXPECT_EQ(box, CRect(0, 0, 20, 20));
}

TEST_F(MemDC, SaveAndRestoreState)
{
    CPen red(PS_SOLID, 1, RGB(255, 0, 0));
    CPen* stock = dc.GetCurrentPen();
    const int level = dc.SaveDC();
    EXPECT_EQ(level, 1);
    dc.SelectObject(&red);
    dc.SetROP2(R2_XORPEN);
    dc.SetTextColor(RGB(1, 2, 3));
    EXPECT_EQ(dc.SaveDC(), 2);
    dc.SetBkMode(TRANSPARENT);
    EXPECT_TRUE(dc.RestoreDC(-1));
    EXPECT_EQ(dc.GetBkMode(), OPAQUE);
    EXPECT_EQ(dc.GetCurrentPen(), &red);
    EXPECT_TRUE(dc.RestoreDC(level));
    EXPECT_EQ(dc.GetCurrentPen(), stock);
    EXPECT_EQ(dc.GetROP2(), R2_COPYPEN);
    EXPECT_EQ(dc.GetTextColor(), RGB(0, 0, 0));
    EXPECT_FALSE(dc.RestoreDC(1));   // nothing saved any more
}

TEST_F(MemDC, PenDeletedWhileSelectedStaysUsable)
{
    {
        CPen red(PS_SOLID, 1, RGB(255, 0, 0));
        dc.SelectObject(&red);
    }   // the C++ object is gone, the DC keeps the pen until another is selected
    dc.MoveTo(0, 1);
    dc.LineTo(3, 1);
    EXPECT_EQ(Row(1, 0, 4), "RRR.");
    CPen* current = dc.GetCurrentPen();
    ASSERT_NE(current, nullptr);
    LOGPEN lp{};
    ASSERT_GT(current->GetLogPen(&lp), 0);
    EXPECT_EQ(lp.lopnColor, RGB(255, 0, 0));
    dc.SelectStockObject(BLACK_PEN);
}

TEST_F(MemDC, BlitsBetweenMemoryDCs)
{
    CDC src;
    ASSERT_TRUE(src.CreateCompatibleDC(&dc));
    CBitmap sb;
    ASSERT_TRUE(sb.CreateCompatibleBitmap(&src, 4, 4));
    CBitmap* prev = src.SelectObject(&sb);
    // A bitmap is selected into one DC at a time.
    CDC third;
    third.CreateCompatibleDC(&dc);
    EXPECT_EQ(third.SelectObject(&sb), nullptr);
    src.FillSolidRect(0, 0, 4, 4, RGB(255, 0, 0));
    src.SetPixel(1, 1, RGB(0, 0, 0));
    EXPECT_TRUE(dc.BitBlt(10, 5, 4, 4, &src, 0, 0, SRCCOPY));
    EXPECT_EQ(Row(5, 9, 15), ".RRRR.");
    EXPECT_EQ(Row(6, 9, 15), ".RKRR.");
    // XOR blit of the same source twice leaves the destination as it was.
    EXPECT_TRUE(dc.BitBlt(20, 5, 4, 4, &src, 0, 0, SRCINVERT));
    EXPECT_EQ(dc.GetPixel(20, 5), RGB(0, 255, 255));
    EXPECT_TRUE(dc.BitBlt(20, 5, 4, 4, &src, 0, 0, SRCINVERT));
    EXPECT_EQ(Row(5, 19, 25), "......");
    EXPECT_TRUE(dc.BitBlt(30, 5, 2, 2, nullptr, 0, 0, BLACKNESS));
    EXPECT_EQ(Row(5, 29, 33), ".KK.");
    EXPECT_FALSE(dc.BitBlt(0, 0, 2, 2, nullptr, 0, 0, SRCCOPY));
    src.SelectObject(prev);
    // Once released by its DC the bitmap can go into another.
    EXPECT_NE(third.SelectObject(&sb), nullptr);
}

TEST_F(MemDC, TextOutAndExtents)
{
    CFont font;
    LOGFONT lf{};
    lf.lfHeight = -14;
    lf.lfWeight = FW_NORMAL;
    std::snprintf(lf.lfFaceName, LF_FACESIZE, "%s", "Arial");
    ASSERT_TRUE(font.CreateFontIndirect(&lf));
    CFont* prev = dc.SelectObject(&font);
    const CSize ext = dc.GetTextExtent(CString("HH"));
    EXPECT_GT(ext.cx, 10);
    EXPECT_LT(ext.cx, 30);
    EXPECT_GE(ext.cy, 14);
    EXPECT_LT(ext.cy, 20);
    EXPECT_GT(dc.GetTextExtent(CString("HHHH")).cx, ext.cx);

    dc.SetTextColor(RGB(255, 0, 0));
    dc.SetBkMode(TRANSPARENT);
    dc.TextOut(2, 2, CString("HH"));
    int red = 0, outside = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 40; ++x) {
            const COLORREF c = dc.GetPixel(x, y);
            if (c == RGB(255, 255, 255))
                continue;
            const bool inBox = x >= 2 && x < 2 + ext.cx && y >= 2 && y < 2 + ext.cy;
            (inBox ? red : outside) += 1;
        }
    EXPECT_GT(red, 10);
    EXPECT_EQ(outside, 0);

    // DrawText measures lines without drawing.
    CRect calc(0, 0, 100, 0);
    const int h = dc.DrawText(CString("a\r\nb"), &calc, DT_CALCRECT);
    EXPECT_EQ(h, 2 * ext.cy);
    EXPECT_EQ(calc.Height(), 2 * ext.cy);
    // Mnemonic ampersands are not drawn and not measured.
    CRect m1(0, 0, 100, 0), m2(0, 0, 100, 0);
    dc.DrawText(CString("&Ok"), &m1, DT_CALCRECT | DT_SINGLELINE);
    dc.DrawText(CString("Ok"), &m2, DT_CALCRECT | DT_SINGLELINE);
    EXPECT_EQ(m1.Width(), m2.Width());
    dc.SelectObject(prev);
}

TEST_F(MemDC, MappingModes)
{
    dc.SetMapMode(MM_ANISOTROPIC);
    dc.SetWindowExt(100, 100);
    dc.SetViewportExt(50, -50);
    dc.SetViewportOrg(10, 20);
    POINT p{40, 20};
    dc.LPtoDP(&p);
    EXPECT_EQ(p.x, 30);
    EXPECT_EQ(p.y, 10);
    dc.DPtoLP(&p);
    EXPECT_EQ(p.x, 40);
    EXPECT_EQ(p.y, 20);
    // Extents are ignored in MM_TEXT.
    dc.SetMapMode(MM_TEXT);
    dc.SetViewportOrg(0, 0);
    dc.SetWindowExt(3, 3);
    POINT q{7, 8};
    dc.LPtoDP(&q);
    EXPECT_EQ(q.x, 7);
    EXPECT_EQ(q.y, 8);
}

TEST_F(MemDC, GradientFillRunsFromTopColourToBottomColour)
{
    TRIVERTEX v[2] = {{0, 0, 0xFF00, 0, 0, 0}, {10, 10, 0, 0, 0xFF00, 0}};
    GRADIENT_RECT r{0, 1};
    EXPECT_TRUE(dc.GradientFill(v, 2, &r, 1, GRADIENT_FILL_RECT_V));
    EXPECT_EQ(dc.GetPixel(5, 0), RGB(255, 0, 0));
    const COLORREF low = dc.GetPixel(5, 9);
    EXPECT_LT(GetRValue(low), 40);
    EXPECT_GT(GetBValue(low), 215);
    EXPECT_EQ(dc.GetPixel(5, 10), RGB(255, 255, 255));
    GRADIENT_RECT bad{0, 5};
    EXPECT_FALSE(dc.GradientFill(v, 2, &bad, 1, GRADIENT_FILL_RECT_V));
}

TEST(ScreenDC, MeasuresWithoutASurface)
{
    EnsureUiApplication();
    CDC* screen = CDC::FromHandle(GetScreenDC());
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(CDC::FromHandle(GetScreenDC()), screen);
    CFont font;
    ASSERT_TRUE(font.CreatePointFont(120, "Arial"));
    CFont* prev = screen->SelectObject(&font);
    EXPECT_GT(screen->GetTextExtent(CString("Mivo")).cx, 0);
    EXPECT_TRUE(screen->LineTo(10, 10));   // nothing to draw on, nothing fails
    EXPECT_EQ(screen->GetPixel(1, 1), CLR_INVALID);
    screen->SelectObject(prev);
}

} // namespace

// Word-wrapped text is cut into the lines the toolkit's own layout makes (what a word-wrapping
// label shows), on generated French and English sentences with blanks before ";", ":", "!" and
// "?", long words and every width from narrow to wide.
TEST_F(MemDC, WrappedLinesAreTheToolkitsLines)
{
    LOGFONT lf{};
    lf.lfHeight = -13;
    lf.lfWeight = FW_NORMAL;
    std::snprintf(lf.lfFaceName, LF_FACESIZE, "%s", "Arial");
    CFont font;
    ASSERT_TRUE(font.CreateFontIndirect(&lf));
    CFont* prev = dc.SelectObject(&font);
    const QFontMetrics fm(gdi::MakeQFont(lf));
    const std::vector<std::string> words = {"Le", "fichier", "t\xE9l\xE9" "charg\xE9", "est", "ab\xEEm\xE9", ";", ":",
                                            "!", "?", "Relancez", "la", "mise", "\xE0", "jour", "de", "Mivo", "contactez",
                                            "le", "fournisseur.", "MIVO_UPDATER_KEYS", "(option", "de", "construction)",
                                            "si", "l'erreur", "se", "r\xE9p\xE8te,", "-", "100", "%"};
    unsigned seed = 127;
    for (int round = 0; round < 60; ++round) {
        std::string text;
        const int n = 6 + static_cast<int>((seed = seed * 1103515245 + 12345) >> 16) % 30;
        for (int i = 0; i < n; ++i)
            text += (i ? " " : "") + words[((seed = seed * 1103515245 + 12345) >> 16) % words.size()];
        for (int width = 60; width <= 420; width += 23) {
            CRect calc(0, 0, width, 0);
            const int h = dc.DrawText(CString(text.c_str()), &calc, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
            const QString q = QString::fromLatin1(text.c_str());
            const QRect ref = fm.boundingRect(QRect(0, 0, width, 100000), Qt::TextWordWrap, q);
            // The same height, and the lines of a layout of its own.
            ASSERT_EQ(h, ref.height()) << width << " " << text;
            QTextLayout layout(q, gdi::MakeQFont(lf));
            layout.beginLayout();
            int lines = 0;
            for (QTextLine l = layout.createLine(); l.isValid(); l = layout.createLine(), ++lines)
                l.setLineWidth(width);
            layout.endLayout();
            const int drawn = calc.Height() > 0 ? static_cast<int>(std::lround(calc.Height() / layout.lineAt(0).height())) : 0;
            ASSERT_EQ(drawn, lines) << width << " " << text;
        }
    }
    dc.SelectObject(prev);
}

// The same random drawing (lines of several pens and mix modes, clip changes, rectangles,
// pixels read back in between) with and without a line batch: the same pixels, and
// what is read back inside the batch already shows the lines drawn before.
TEST(LineBatch, DrawsWhatTheLinesDrawOneByOne)
{
    EnsureUiApplication();
    auto draw = [](bool batched, int margin, std::vector<COLORREF>* reads) {
        CDC dc;
        CBitmap bmp;
        EXPECT_TRUE(dc.CreateCompatibleDC(nullptr));
        EXPECT_TRUE(bmp.CreateCompatibleBitmap(&dc, 120, 90));
        CBitmap* old = dc.SelectObject(&bmp);
        dc.FillSolidRect(0, 0, 120, 90, RGB(10, 20, 30));
        CPen pens[4];
        pens[0].CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
        pens[1].CreatePen(PS_SOLID, 3, RGB(0, 255, 0));
        pens[2].CreatePen(PS_DOT, 1, RGB(255, 255, 0));
        const DWORD dashes[2] = {4, 2};
        LOGBRUSH lb{BS_SOLID, RGB(0, 200, 255), 0};
        pens[3].CreatePen(PS_USERSTYLE | PS_COSMETIC, 1, &lb, 2, dashes);
        CPen* oldPen = dc.SelectObject(&pens[0]);
        CRgn clip;
        clip.CreateRectRgn(20, 10, 100, 70);
        unsigned seed = 7;
        POINT lastStart{0, 0};
        auto next = [&seed](int n) {
            seed = seed * 1103515245u + 12345u;
            return static_cast<int>((seed >> 16) % static_cast<unsigned>(n));
        };
        // Points up to `margin` beyond the bitmap's edges.
        auto px = [&] { return next(120 + 2 * margin) - margin; };
        auto py = [&] { return next(90 + 2 * margin) - margin; };
        {
            std::optional<CDCLineBatch> batch;
            if (batched)
                batch.emplace(&dc);
            for (int i = 0; i < 400; ++i) {
                switch (next(13)) {
                case 0: dc.SelectObject(&pens[next(4)]); break;
                case 1: dc.SetROP2(next(2) ? R2_XORPEN : R2_COPYPEN); break;
                case 2: dc.SelectClipRgn(next(2) ? &clip : nullptr); break;
                case 3: dc.Rectangle(px(), py(), px(), py()); break;
                case 4: reads->push_back(dc.GetPixel(lastStart.x, lastStart.y)); break;
                case 5: {
                    const POINT pts[3] = {{px(), py()}, {px(), py()}, {px(), py()}};
                    dc.Polyline(pts, 3);
                    break;
                }
                case 6: {
                    // Lines of a pixel or none and polylines through repeated points, as
                    // small elements far from the eye give.
                    lastStart = {next(120), next(90)};
                    dc.MoveTo(lastStart.x, lastStart.y);
                    dc.LineTo(lastStart.x + next(3) - 1, lastStart.y + next(3) - 1);
                    const POINT pts[4] = {{lastStart.x, lastStart.y}, {lastStart.x, lastStart.y},
                                          {lastStart.x + next(3), lastStart.y}, {lastStart.x + next(3), lastStart.y + next(2)}};
                    dc.PolylineTo(pts, 1 + next(4));
                    break;
                }
                default:
                    lastStart = {px(), py()};
                    dc.MoveTo(lastStart.x, lastStart.y);
                    dc.LineTo(px(), py());
                    break;
                }
            }
        }
        dc.SelectObject(oldPen);
        dc.SelectClipRgn(nullptr);
        QImage image = *gdi::BitmapImage(&bmp);
        dc.SelectObject(old);
        return image;
    };
    // Inside the bitmap, and with lines that leave it on every side.
    for (int margin : {0, 40}) {
        std::vector<COLORREF> plainReads, batchedReads;
        const QImage plain = draw(false, margin, &plainReads);
        const QImage batched = draw(true, margin, &batchedReads);
        ASSERT_EQ(plain.size(), batched.size());
        int differences = 0, drawn = 0;
        for (int y = 0; y < plain.height(); ++y)
            for (int x = 0; x < plain.width(); ++x) {
                differences += plain.pixel(x, y) != batched.pixel(x, y);
                drawn += (plain.pixel(x, y) & 0xFFFFFF) != 0x0A141E;
            }
        EXPECT_EQ(differences, 0) << margin;
        EXPECT_GT(drawn, 1000) << margin;
        EXPECT_EQ(plainReads, batchedReads) << margin;
        EXPECT_FALSE(plainReads.empty()) << margin;
    }
}

// A pen deleted while a DC holds it: the DC keeps its data, the pen answered when another
// is selected stays usable and draws in its colour; the same for a brush.
TEST(DCObjects, ObjectsDeletedWhileSelectedStayUsable)
{
    EnsureUiApplication();
    CDC dc;
    CBitmap bmp;
    ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
    ASSERT_TRUE(bmp.CreateCompatibleBitmap(&dc, 40, 30));
    CBitmap* oldBitmap = dc.SelectObject(&bmp);
    dc.FillSolidRect(0, 0, 40, 30, RGB(0, 0, 0));
    auto* red = new CPen(PS_SOLID, 1, RGB(255, 0, 0));
    CPen* first = dc.SelectObject(red);
    delete red;
    auto* green = new CBrush(RGB(0, 255, 0));
    CBrush* firstBrush = dc.SelectObject(green);
    delete green;
    CPen blue(PS_SOLID, 1, RGB(0, 0, 255));
    CBrush white(RGB(255, 255, 255));
    CPen* back = dc.SelectObject(&blue);
    CBrush* backBrush = dc.SelectObject(&white);
    ASSERT_NE(back, nullptr);
    ASSERT_NE(backBrush, nullptr);
    dc.SelectObject(back);
    dc.SelectObject(backBrush);
    dc.MoveTo(2, 5);
    dc.LineTo(30, 5);
    dc.Rectangle(5, 10, 20, 25);
    EXPECT_EQ(dc.GetPixel(10, 5), RGB(255, 0, 0));
    EXPECT_EQ(dc.GetPixel(12, 17), RGB(0, 255, 0));
    EXPECT_EQ(dc.GetPixel(5, 15), RGB(255, 0, 0));
    dc.SelectObject(first);
    dc.SelectObject(firstBrush);
    dc.SelectObject(oldBitmap);
}
