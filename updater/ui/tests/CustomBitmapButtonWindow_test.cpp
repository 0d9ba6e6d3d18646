// The bitmap button's window: what it shows (the classic push button, its glyph in the state's
// colour) against the frame control drawn directly, and the notifications its parent hears
// for sequences of mouse input.
#include "updater/ui/CustomBitmapButton.h"

#include "ui/DC.h"
#include "ui/UiTest.h"
#include "ui/WinApp.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class CRecordingParent : public CWnd
{
public:
    std::vector<UINT> codes;
    void RegisterHandlers(CHandlerTable& t) override
    {
        CWnd::RegisterHandlers(t);
        t.OnMessage(WM_NOTIFY, [this](WPARAM w, LPARAM l) {
            const auto* h = reinterpret_cast<const NMHDR*>(l);
            if (w == 77 && h->idFrom == 77)
                codes.push_back(h->code);
            return LRESULT(0);
        });
    }
};

std::vector<COLORREF> Pixels(CBitmap& bm, int& w, int& h)
{
    BITMAP info{};
    bm.GetBitmap(&info);
    w = info.bmWidth;
    h = info.bmHeight;
    std::vector<uint32_t> raw(static_cast<size_t>(w * h));
    bm.GetBitmapBits(static_cast<DWORD>(raw.size() * 4), raw.data());
    std::vector<COLORREF> out;
    for (uint32_t p : raw)
        out.push_back(RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF));
    return out;
}

class BitmapButtonWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        AfxInitUi(0, nullptr);
        UiTestReset();
        ASSERT_TRUE(parent.CreateEx(0, nullptr, "parent", WS_POPUP | WS_VISIBLE, CRect(50, 50, 250, 150), nullptr, 0));
        ASSERT_TRUE(button.Create(1, WS_VISIBLE, CRect(10, 10, 10 + kW, 10 + kH), &parent, 77));
        UiTestProcessEvents();
    }
    void TearDown() override
    {
        button.DestroyWindow();
        parent.DestroyWindow();
    }
    std::vector<COLORREF> Shown()
    {
        UiTestProcessEvents();
        CBitmap bm;
        EXPECT_TRUE(UiTestGrabWindow(&button, bm));
        int w = 0, h = 0;
        return Pixels(bm, w, h);
    }
    // The classic push button drawn directly.
    std::vector<COLORREF> Classic(UINT state)
    {
        CDC dc;
        dc.CreateCompatibleDC(nullptr);
        CBitmap bm;
        bm.CreateBitmap(kW, kH, 1, 32, nullptr);
        CBitmap* old = dc.SelectObject(&bm);
        CRect r(0, 0, kW, kH);
        dc.FillSolidRect(&r, ::GetSysColor(COLOR_BTNFACE));
        dc.DrawFrameControl(&r, DFC_BUTTON, DFCS_BUTTONPUSH | state);
        dc.SelectObject(old);
        int w = 0, h = 0;
        return Pixels(bm, w, h);
    }
    static constexpr int kW = 24, kH = 20;
    CRecordingParent parent;
    CCustomBitmapButton button;
};

TEST_F(BitmapButtonWindowTest, WithoutVisualStylesItIsTheClassicPushButtonPushedWhilePressed)
{
    EXPECT_FALSE(button.HasThemeImages());
    EXPECT_EQ(Shown(), Classic(0));
    UiTestMouse(&button, WM_LBUTTONDOWN, CPoint(5, 5), MK_LBUTTON);
    EXPECT_EQ(button.GetState(), CCustomBitmapButton::STATE_PRESSED);
    EXPECT_EQ(Shown(), Classic(DFCS_PUSHED));
    EXPECT_NE(Classic(DFCS_PUSHED), Classic(0));
    UiTestMouse(&button, WM_LBUTTONUP, CPoint(5, 5));
    EXPECT_EQ(Shown(), Classic(0));
    button.EnableWindow(FALSE);
    EXPECT_EQ(Shown(), Classic(DFCS_INACTIVE));
    EXPECT_EQ(button.GetState(), CCustomBitmapButton::STATE_DISABLED);
    button.EnableWindow(TRUE);
    EXPECT_EQ(Shown(), Classic(0));
    EXPECT_EQ(button.GetState(), CCustomBitmapButton::STATE_NORMAL);
}

TEST_F(BitmapButtonWindowTest, MouseSequencesAndTheirNotifications)
{
    const CPoint in(5, 5), out(kW + 40, 5);   // out: in the parent, beside the button
    struct Step {
        UINT message;
        bool inside;
    };
    struct Case {
        const char* what;
        std::vector<Step> steps;
        std::vector<UINT> codes;
        int state;
    } cases[] = {
        {"a click", {{WM_LBUTTONDOWN, true}, {WM_LBUTTONUP, true}}, {NM_CLICK}, CCustomBitmapButton::STATE_HOT},
        {"released outside", {{WM_LBUTTONDOWN, true}, {WM_MOUSEMOVE, false}, {WM_LBUTTONUP, false}}, {},
         CCustomBitmapButton::STATE_NORMAL},
        {"dragged out and back", {{WM_LBUTTONDOWN, true}, {WM_MOUSEMOVE, false}, {WM_MOUSEMOVE, true}, {WM_LBUTTONUP, true}},
         {NM_CLICK}, CCustomBitmapButton::STATE_HOT},
        {"a left double click", {{WM_LBUTTONDBLCLK, true}, {WM_LBUTTONUP, true}}, {NM_DBLCLK}, CCustomBitmapButton::STATE_HOT},
        {"a right click", {{WM_RBUTTONDOWN, true}, {WM_RBUTTONUP, true}}, {NM_RCLICK}, CCustomBitmapButton::STATE_HOT},
        {"a right double click", {{WM_RBUTTONDBLCLK, true}, {WM_RBUTTONUP, true}}, {NM_RDBLCLK}, CCustomBitmapButton::STATE_HOT},
        {"a left up after a right press is ignored", {{WM_RBUTTONDOWN, true}, {WM_LBUTTONUP, true}}, {},
         CCustomBitmapButton::STATE_PRESSED},
        {"... and the right up still counts", {{WM_RBUTTONDOWN, true}, {WM_LBUTTONUP, true}, {WM_RBUTTONUP, true}},
         {NM_RCLICK}, CCustomBitmapButton::STATE_HOT},
        {"hovering", {{WM_MOUSEMOVE, true}}, {}, CCustomBitmapButton::STATE_HOT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        parent.codes.clear();
        for (const Step& s : c.steps) {
            // Outside points are the parent's; the capture brings them to the button.
            if (s.inside)
                UiTestMouse(&button, s.message, in);
            else
                UiTestMouse(&parent, s.message, CPoint(10 + out.x, 10 + out.y));
            UiTestProcessEvents();
        }
        EXPECT_EQ(parent.codes, c.codes);
        EXPECT_EQ(button.GetState(), c.state);
        // End any press still held, then leave.
        UiTestMouse(&button, WM_RBUTTONUP, in);
        UiTestMouseLeave(&button);
        UiTestProcessEvents();
        EXPECT_EQ(button.GetState(), CCustomBitmapButton::STATE_NORMAL);
    }
    EXPECT_EQ(CWnd::GetCapture(), nullptr);
}

TEST_F(BitmapButtonWindowTest, TheGlyphShowsItsBlackPixelsInTheStateColourAndLeavesTheRest)
{
    // A 6 x 6 glyph: black on its diagonal, white elsewhere.
    std::vector<uint32_t> bits(36, 0xFFFFFFFF);
    for (int i = 0; i < 6; ++i)
        bits[static_cast<size_t>(i * 6 + i)] = 0xFF000000;
    CBitmap glyph;
    ASSERT_TRUE(glyph.CreateBitmap(6, 6, 1, 32, bits.data()));
    button.SetGlyph(static_cast<HBITMAP>(glyph.Detach()));
    button.Invalidate();
    const int x0 = (kW - 6) / 2, y0 = (kH - 6) / 2;
    for (const bool enabled : {true, false}) {
        SCOPED_TRACE(enabled ? "enabled" : "disabled");
        button.EnableWindow(enabled);
        const std::vector<COLORREF> shown = Shown();
        const std::vector<COLORREF> frame = Classic(enabled ? 0u : static_cast<UINT>(DFCS_INACTIVE));
        const COLORREF ink = ::GetSysColor(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT);
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                const size_t at = static_cast<size_t>(y * kW + x);
                const bool onGlyph = x - x0 == y - y0 && x >= x0 && x < x0 + 6;
                ASSERT_EQ(shown[at], onGlyph ? ink : frame[at]) << x << "," << y;
            }
    }
}

}  // namespace
