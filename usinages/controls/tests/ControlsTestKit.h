// Shared by the controls' tests: a modeless host dialog that records what its controls tell
// it, grabbed pixels and the folder of the documentation's pictures.
#pragma once

#include "ui/Controls.h"
#include "ui/Dialog.h"
#include "ui/GdiObjects.h"
#include "ui/UiTest.h"
#include "ui/DC.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

struct Logged
{
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    UINT code;   // WM_NOTIFY: the notification code; WM_COMMAND: the notification
};

class CHostDialog : public CDialog
{
public:
    std::function<void(CDialogTemplate&)> build;
    std::vector<Logged> log;
    std::vector<UINT> watched;
    std::function<void(NMHDR*)> onNotify;

    int minWidth = 420, minHeight = 300;
    void BuildTemplate(CDialogTemplate& t) override
    {
        t.Caption("Test");
        t.MinSize(minWidth, minHeight);
        if (build)
            build(t);
    }
    void RegisterHandlers(CHandlerTable& t) override
    {
        CDialog::RegisterHandlers(t);
        for (UINT m : watched)
            t.OnMessage(m, [this, m](WPARAM w, LPARAM l) {
                log.push_back({m, w, l, 0});
                return LRESULT(0);
            });
        t.OnMessage(WM_COMMAND, [this](WPARAM w, LPARAM l) {
            log.push_back({WM_COMMAND, w, l, HIWORD(w)});
            return LRESULT(0);
        });
        t.OnMessage(WM_NOTIFY, [this](WPARAM w, LPARAM l) {
            auto* h = reinterpret_cast<NMHDR*>(l);
            log.push_back({WM_NOTIFY, w, l, h ? h->code : 0});
            if (onNotify && h)
                onNotify(h);
            return LRESULT(0);
        });
    }
    // The logged messages of one kind (and one notification code when given).
    std::vector<Logged> Of(UINT message, UINT code = 0xFFFFFFFF) const
    {
        std::vector<Logged> out;
        for (const Logged& l : log)
            if (l.message == message && (code == 0xFFFFFFFF || l.code == code))
                out.push_back(l);
        return out;
    }
    // Message numbers in order, for the watched ones.
    std::vector<UINT> Sequence() const
    {
        std::vector<UINT> out;
        for (const Logged& l : log)
            if (l.message != WM_COMMAND && l.message != WM_NOTIFY)
                out.push_back(l.message);
        return out;
    }
    bool Open(int width = 420, int height = 300, int x = 40, int y = 40)
    {
        if (!Create(0, nullptr))
            return false;
        MoveWindow(x, y, width, height);
        ShowWindow(SW_SHOW);
        UiTestProcessEvents();
        return true;
    }
};

// The pixels of a window as it draws itself.
class CGrab
{
public:
    explicit CGrab(CWnd* wnd)
    {
        UiTestProcessEvents();
        ok = UiTestGrabWindow(wnd, bitmap) != FALSE;
        dc.CreateCompatibleDC(nullptr);
        old = dc.SelectObject(&bitmap);
    }
    ~CGrab() { dc.SelectObject(old); }
    COLORREF At(int x, int y) const { return const_cast<CDC&>(dc).GetPixel(x, y); }
    int Width() const
    {
        BITMAP bm{};
        const_cast<CBitmap&>(bitmap).GetBitmap(&bm);
        return bm.bmWidth;
    }
    int Height() const
    {
        BITMAP bm{};
        const_cast<CBitmap&>(bitmap).GetBitmap(&bm);
        return bm.bmHeight;
    }
    // How many pixels of the rectangle have the colour.
    int Count(COLORREF c, const RECT& r) const
    {
        int n = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                n += At(x, y) == c ? 1 : 0;
        return n;
    }
    bool ok = false;
    CBitmap bitmap;
    CDC dc;
    CBitmap* old = nullptr;
};

inline std::string DocImage(const char* name)
{
    return UiTestDocImagePath((std::filesystem::path(MIVO_TEST_SOURCE_DIR) / ".." / ".." / ".." / "docs" / "images").string(), name);
}

// A colour blended over another at opacity a / 255, as a translucent fill does it.
inline COLORREF Blend(COLORREF under, COLORREF over, int a)
{
    auto ch = [&](int shift) {
        const int u = (under >> shift) & 0xFF, o = (over >> shift) & 0xFF;
        return (u * (255 - a) + o * a + 127) / 255;
    };
    return RGB(ch(0), ch(8), ch(16));
}

inline bool Near(COLORREF a, COLORREF b, int tolerance)
{
    for (int shift : {0, 8, 16})
        if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > tolerance)
            return false;
    return true;
}
