// fleetbank's own pictures, drawn for this project: the icons of the dialog's tabs.
#include <functional>
#include <mutex>

#include "fleetbank/Fleetbank.h"
#include "ui/GdiObjects.h"
#include "ui/Resources.h"

namespace {

constexpr COLORREF kClear = RGB(255, 0, 255);

void Machine(CDC& dc, int, int)
{
    dc.FillSolidRect(1, 12, 14, 3, RGB(90, 90, 100));     // the table
    dc.FillSolidRect(3, 1, 10, 4, RGB(120, 130, 150));    // the head
    dc.FillSolidRect(7, 5, 2, 5, RGB(60, 60, 70));        // the spindle
    dc.FillSolidRect(7, 10, 2, 1, RGB(200, 160, 40));     // the tool's tip
    dc.FillSolidRect(1, 1, 2, 11, RGB(120, 130, 150));    // the column
}

void Port(CDC& dc, int, int)
{
    dc.FillSolidRect(2, 4, 12, 8, RGB(40, 60, 120));
    dc.FillSolidRect(3, 5, 10, 6, RGB(200, 200, 210));
    for (int x = 4; x <= 11; x += 2)
        dc.FillSolidRect(x, 6, 1, 1, RGB(30, 30, 30));
    for (int x = 5; x <= 10; x += 2)
        dc.FillSolidRect(x, 9, 1, 1, RGB(30, 30, 30));
}

void Arrow(CDC& dc, bool down, COLORREF c)
{
    CPen pen(PS_SOLID, 1, c);
    CBrush brush(c);
    CPen* op = dc.SelectObject(&pen);
    CBrush* ob = dc.SelectObject(&brush);
    dc.FillSolidRect(6, down ? 1 : 7, 4, 8, c);
    const POINT pts[3] = {{8, down ? 15 : 1}, {2, down ? 9 : 7}, {14, down ? 9 : 7}};
    dc.Polygon(pts, 3);
    dc.SelectObject(ob);
    dc.SelectObject(op);
}

void Folder(CDC& dc, int, int)
{
    dc.FillSolidRect(1, 3, 6, 2, RGB(200, 150, 30));
    dc.FillSolidRect(1, 5, 14, 9, RGB(230, 180, 50));
    dc.FillSolidRect(1, 13, 14, 1, RGB(160, 110, 20));
}

void Feed(CDC& dc, int, int)
{
    CPen pen(PS_SOLID, 2, RGB(200, 40, 40));
    CPen* op = dc.SelectObject(&pen);
    dc.Arc(1, 1, 15, 15, 15, 8, 8, 1);
    dc.SelectObject(op);
    dc.FillSolidRect(1, 13, 14, 2, RGB(60, 60, 70));
    dc.FillSolidRect(11, 6, 3, 3, RGB(200, 40, 40));
}

void Axes(CDC& dc, int, int)
{
    CPen pen(PS_SOLID, 2, RGB(20, 120, 60));
    CPen* op = dc.SelectObject(&pen);
    dc.Arc(2, 2, 14, 14, 14, 8, 8, 14);
    dc.SelectObject(op);
    dc.FillSolidRect(7, 1, 2, 14, RGB(60, 60, 70));
    dc.FillSolidRect(6, 12, 4, 3, RGB(20, 120, 60));
}

// The painter on a transparent background.
PicturePainter OnClear(std::function<void(CDC&, int, int)> paint)
{
    return [paint](CDC& dc, int w, int h) {
        dc.FillSolidRect(0, 0, w, h, kClear);
        paint(dc, w, h);
    };
}

} // namespace

void Fleetbank_RegisterImages()
{
    static std::once_flag once;
    std::call_once(once, [] {
        HMODULE m = Fleetbank_GetModule();
        RegisterIconResource(m, 1003, 16, 16, OnClear(Machine), kClear);
        RegisterIconResource(m, 1004, 16, 16, OnClear(Port), kClear);
        RegisterIconResource(m, 1011, 16, 16, OnClear([](CDC& dc, int, int) { Arrow(dc, true, RGB(20, 140, 40)); }), kClear);
        RegisterIconResource(m, 1010, 16, 16, OnClear([](CDC& dc, int, int) { Arrow(dc, false, RGB(30, 80, 200)); }), kClear);
        RegisterIconResource(m, 1014, 16, 16, OnClear(Folder), kClear);
        RegisterIconResource(m, 1015, 16, 16, OnClear(Feed), kClear);
        RegisterIconResource(m, 1016, 16, 16, OnClear(Axes), kClear);
    });
}
