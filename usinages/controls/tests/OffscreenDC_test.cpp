// Off-screen drawing surfaces and the Windows version code.
#include "controls/OffscreenDC.h"

#include "base/winver.h"
#include "ui/UiTest.h"

#include <gtest/gtest.h>

namespace {

// A target: a memory DC on a 60 x 50 bitmap filled with one colour.
struct Target {
    CDC dc;
    CBitmap bm;
    CBitmap* old = nullptr;
    explicit Target(COLORREF fill = RGB(1, 2, 3))
    {
        UiTestReset();
        dc.CreateCompatibleDC(nullptr);
        bm.CreateCompatibleBitmap(&dc, 60, 50);
        old = dc.SelectObject(&bm);
        dc.FillSolidRect(0, 0, 60, 50, fill);
    }
    ~Target() { dc.SelectObject(old); }
};

} // namespace

TEST(MemDC, PlainFillsAndGradients)
{
    const CRect r(10, 5, 40, 45);
    {
        Target t;
        {
            CMemDC m(&t.dc, &r, RGB(200, 10, 10), RGB(200, 10, 10));
            EXPECT_EQ(m.GetPixel(10, 5), RGB(200, 10, 10));
            EXPECT_EQ(m.GetPixel(39, 44), RGB(200, 10, 10));
            // Nothing reaches the target before the object goes.
            EXPECT_EQ(t.dc.GetPixel(20, 20), RGB(1, 2, 3));
            m.SetPixel(12, 7, RGB(0, 255, 0));
        }
        // One copy of the whole rectangle, at its place.
        EXPECT_EQ(t.dc.GetPixel(20, 20), RGB(200, 10, 10));
        EXPECT_EQ(t.dc.GetPixel(12, 7), RGB(0, 255, 0));
        EXPECT_EQ(t.dc.GetPixel(10, 5), RGB(200, 10, 10));
        EXPECT_EQ(t.dc.GetPixel(9, 5), RGB(1, 2, 3));
        EXPECT_EQ(t.dc.GetPixel(40, 5), RGB(1, 2, 3));
    }
    {
        // -1 and -1: the target's background colour.
        Target t;
        t.dc.SetBkColor(RGB(7, 77, 177));
        { CMemDC m(&t.dc, &r); }
        EXPECT_EQ(t.dc.GetPixel(30, 30), RGB(7, 77, 177));
    }
    {
        // Two colours: a vertical gradient, colour 1 on the first row, colour 2 on the last.
        Target t;
        const COLORREF top = RGB(0, 100, 250), bottom = RGB(250, 20, 0);
        { CMemDC m(&t.dc, &r, top, bottom); }
        auto within = [](COLORREF a, COLORREF b, int step) {
            for (int s : {0, 8, 16})
                if (std::abs(int((a >> s) & 0xFF) - int((b >> s) & 0xFF)) > step)
                    return false;
            return true;
        };
        const int step = (250 + 39) / r.Height();   // one row's change, per channel, rounded up
        EXPECT_TRUE(within(t.dc.GetPixel(20, r.top), top, 1));
        EXPECT_TRUE(within(t.dc.GetPixel(20, r.bottom - 1), bottom, step));
        // Rows change monotonically, the same across the width.
        int lastRed = -1;
        for (int y = r.top; y < r.bottom; ++y) {
            const COLORREF c = t.dc.GetPixel(r.left, y);
            EXPECT_EQ(c, t.dc.GetPixel(r.right - 1, y));
            EXPECT_GE(int(GetRValue(c)), lastRed);
            lastRed = GetRValue(c);
        }
    }
}

TEST(MemDC, PrintingTargetIsDrawnDirectly)
{
    Target t;
    t.dc.m_bPrinting = TRUE;
    t.dc.SetBkColor(RGB(90, 90, 90));
    const CRect r(0, 0, 30, 30);
    {
        CMemDC m(&t.dc, &r, RGB(255, 0, 0), RGB(0, 0, 255));
        EXPECT_TRUE(m.IsPrinting());
        // Straight onto the target, filled with its background colour (no gradient).
        EXPECT_EQ(t.dc.GetPixel(5, 5), RGB(90, 90, 90));
        m.SetPixel(3, 3, RGB(0, 200, 0));
        EXPECT_EQ(t.dc.GetPixel(3, 3), RGB(0, 200, 0));
    }
    // Nothing was copied over it; the target keeps its handles.
    EXPECT_EQ(t.dc.GetPixel(3, 3), RGB(0, 200, 0));
    EXPECT_EQ(t.dc.GetPixel(40, 40), RGB(1, 2, 3));
    EXPECT_TRUE(CDC::FromHandle(t.dc.m_hDC) == &t.dc);
    t.dc.SetPixel(1, 1, RGB(9, 9, 9));
    EXPECT_EQ(t.dc.GetPixel(1, 1), RGB(9, 9, 9));
}

TEST(BufferDC, DrawsInTheTargetsCoordinates)
{
    Target t;
    const CRect r(10, 20, 30, 35);
    {
        CBufferDC b(&t.dc, r);
        b.FillSolidRect(&r, RGB(0, 0, 0));
        b.SetPixel(10, 20, RGB(255, 255, 0));
        // The point (10, 20) is the bitmap's first pixel.
        CBitmap* bitmap = b.GetCurrentBitmap();
        ASSERT_NE(bitmap, nullptr);
        BITMAP info{};
        bitmap->GetBitmap(&info);
        EXPECT_EQ(info.bmWidth, 20);
        EXPECT_EQ(info.bmHeight, 15);
        unsigned char first[4] = {};
        bitmap->GetBitmapBits(4, first);
        EXPECT_EQ(RGB(first[2], first[1], first[0]), RGB(255, 255, 0));
        EXPECT_EQ(t.dc.GetPixel(10, 20), RGB(1, 2, 3));
    }
    EXPECT_EQ(t.dc.GetPixel(10, 20), RGB(255, 255, 0));
    EXPECT_EQ(t.dc.GetPixel(29, 34), RGB(0, 0, 0));
    EXPECT_EQ(t.dc.GetPixel(30, 34), RGB(1, 2, 3));

    Target p;
    p.dc.m_bPrinting = TRUE;
    {
        CBufferDC b(&p.dc, r);
        b.SetPixel(12, 22, RGB(5, 6, 7));
        EXPECT_EQ(p.dc.GetPixel(12, 22), RGB(5, 6, 7));
    }
    p.dc.SetPixel(13, 22, RGB(8, 8, 8));
    EXPECT_EQ(p.dc.GetPixel(13, 22), RGB(8, 8, 8));
}

TEST(WindowsVersion, CodeTable)
{
    auto info = [](DWORD major, DWORD minor, DWORD platform) {
        OSVERSIONINFO v{};
        v.dwOSVersionInfoSize = sizeof v;
        v.dwMajorVersion = major;
        v.dwMinorVersion = minor;
        v.dwPlatformId = platform;
        return v;
    };
    auto packed = [](DWORD major, DWORD minor, bool nineX) {
        return major | (minor << 8) | (nineX ? 0x80000000u : 0u);
    };
    struct Case { DWORD major, minor; bool nineX; bool detailed; int code; };
    const Case cases[] = {
        {3, 95, true, true, 0},    // 9x below version 4
        {4, 0, true, true, 2},     // Windows 95
        {4, 10, true, true, 3},    // Windows 98
        {4, 90, true, true, 4},    // Windows Me
        {4, 10, true, false, 2},   // 9x without the detailed record
        {4, 0, false, true, 5},    // NT 4
        {5, 0, false, true, 6},    // Windows 2000
        {5, 1, false, true, 7},    // Windows XP
        {5, 2, false, true, 1},    // later NT versions
        {6, 1, false, true, 1},
        {5, 1, false, false, 1},   // NT without the detailed record
    };
    for (const Case& c : cases) {
        const OSVERSIONINFO v = info(c.major, c.minor, c.nineX ? VER_PLATFORM_WIN32_WINDOWS : VER_PLATFORM_WIN32_NT);
        EXPECT_EQ(ComputeWindowsVersionCode(packed(c.major, c.minor, c.nineX), c.detailed ? &v : nullptr), c.code)
            << c.major << "." << c.minor;
    }
    // This platform reports Windows XP.
    EXPECT_EQ(WindowsVersionCode(), 7);
}
