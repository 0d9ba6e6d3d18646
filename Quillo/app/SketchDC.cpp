/*
 * Draws lines, rectangles, marks and text for the sketch through one shared context, sketchDC, and
 * runs the text entry box. Callers give centred coordinates, which a common mapping turns into
 * client pixels using the stored client size. Colour and style persist in the context between
 * calls, and each change selects the matching pen, brush and text colour again. Drawing calls do
 * nothing while no surface is set, whereas measuring text works without one.
 */
#include "Quillo/app/SketchDC.h"

#include "Quillo/app/QuilloView.h"
#include "Quillo/view.h"

#include "ui/Controls.h"
#include "ui/DC.h"
#include "ui/DocView.h"
#include "ui/GdiObjects.h"
#include "ui/WinApp.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

// Indexed by the current colour. The last entry, 26, is black and is the one forced while
// printing.
const int kSketchPalette[SKETCH_COLOURS][3] = {
    {240, 240, 240}, {0, 255, 255},   {255, 0, 255},   {100, 100, 255}, {150, 150, 0},   {110, 115, 110},
    {255, 0, 255},   {100, 100, 100}, {255, 255, 255}, {255, 100, 100}, {100, 255, 100}, {100, 100, 255},
    {255, 255, 0},   {0, 255, 255},   {255, 0, 255},   {100, 100, 100}, {255, 255, 0},   {255, 50, 50},
    {0, 140, 0},     {0, 30, 150},    {0, 255, 255},   {0, 100, 0},     {0, 70, 70},     {70, 90, 0},
    {127, 127, 127}, {255, 80, 80},   {0, 0, 0},
};

// An index outside 0 to 26 falls back to entry 0, the light grey.
COLORREF SketchPaletteColour(int index)
{
    if (index < 0 || index >= SKETCH_COLOURS)
        index = 0;
    return RGB(kSketchPalette[index][0], kSketchPalette[index][1], kSketchPalette[index][2]);
}

SketchDC sketchDC;

int SketchDC::Width() const
{
    return viewClientWidth;
}

int SketchDC::Height() const
{
    return viewClientHeight;
}

void SketchCreateDrawResources()
{
    SketchDrawResources& r = sketchDC.res;
    // The guide pen doubles as the mark that everything has been made, so a second call returns
    // here and leaks nothing. The print font is not made here.
    if (r.guidePen)
        return;
    r.sketchFont = new CFont;
    r.sketchFont->CreateFont(16, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, "Tahoma");
    r.dimensionFont = new CFont;
    r.dimensionFont->CreateFont(18, 0, 0, 0, 700, 0, 0, 0, 0, 0, 0, 0, 0, "Lucida Console");
    r.valueFont = new CFont;
    r.valueFont->CreateFont(14, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, "Lucida Console");
    r.guidePen = new CPen(PS_DOT, 1, RGB(255, 255, 255));
    for (int i = 0; i < SKETCH_COLOURS; ++i) {
        const COLORREF c = SketchPaletteColour(i);
        r.solidPens[i] = new CPen(PS_SOLID, 1, c);
        r.dashDotPens[i] = new CPen(PS_DASHDOT, 1, c);
        r.brushes[i] = new CBrush(c);
    }
}

namespace {

// Moves the origin from the centre to the top left corner and turns y downwards. In an 800 x 600
// client area (0, 0) becomes (400, 300) and (10, 20) becomes (410, 280).
void Map(int x, int y, int* px, int* py)
{
    *px = x + sketchDC.Width() / 2;
    *py = sketchDC.Height() / 2 - y;
}

// While printing, the print font replaces both screen fonts, so bold makes no difference there.
CFont* TextFont(int bold)
{
    const SketchDrawResources& r = sketchDC.res;
    if (sketchDC.printing && r.printFont)
        return r.printFont;
    return bold ? r.dimensionFont : r.valueFont;
}

}  // namespace

void DrawMoveTo(int x, int y)
{
    if (!sketchDC.dc)
        return;
    int px, py;
    Map(x, y, &px, &py);
    sketchDC.dc->MoveTo(px, py);
}

void DrawLineTo(int x, int y)
{
    if (!sketchDC.dc)
        return;
    int px, py;
    Map(x, y, &px, &py);
    sketchDC.dc->LineTo(px, py);
}

void DrawFillRect(int x0, int y0, int x1, int y1)
{
    if (!sketchDC.dc)
        return;
    int l, t, rt, b;
    Map(x0, y0, &l, &t);
    Map(x1, y1, &rt, &b);
    // The rectangle is not normalised: (x0, y0) must be the upper left corner, which with y
    // upwards means y0 above y1. At height 600, y0 = 20 and y1 = 10 give top 280 and bottom 290.
    CRect r(l, t, rt, b);
    CBrush* brush = sketchDC.res.brushes[sketchDC.colour];
    if (brush)
        sketchDC.dc->FillRect(&r, brush);
    else
        sketchDC.dc->FillSolidRect(&r, SketchPaletteColour(sketchDC.colour));
}

void DrawCircleMark(int x, int y, int r)
{
    if (!sketchDC.dc)
        return;
    int cx, cy;
    Map(x, y, &cx, &cy);
    // SelectDrawPen leaves a filled brush selected; the null brush keeps the inside of the mark
    // open, and the former brush is put back afterwards. The box is 2r - 1 pixels each way, so r =
    // 4 gives 7 x 7.
    CGdiObject* old = sketchDC.dc->SelectStockObject(NULL_BRUSH);
    sketchDC.dc->Ellipse(cx - r + 1, cy - r, cx + r, cy + r - 1);
    if (old)
        sketchDC.dc->SelectObject(old);
}

void DrawTextF(int x, int y, int bold, const char* format, ...)
{
    char text[1024];
    va_list args;
    va_start(args, format);
    // Text longer than 1023 characters is cut to fit the buffer.
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    if (!sketchDC.dc)
        return;
    int px, py;
    Map(x, y, &px, &py);
    CFont* font = TextFont(bold);
    CFont* old = font ? sketchDC.dc->SelectObject(font) : nullptr;
    sketchDC.dc->SetBkMode(TRANSPARENT);
    sketchDC.dc->TextOut(px, py, text, static_cast<int>(std::strlen(text)));
    if (old)
        sketchDC.dc->SelectObject(old);
}

void MeasureText(const char* text, int bold, SIZE* size)
{
    size->cx = size->cy = 0;
    CDC* dc = sketchDC.dc;
    // Declared outside the test so that it lives as long as dc may point to it. It stands in when
    // text is measured outside a paint.
    CDC scratch;
    if (!dc) {
        scratch.CreateCompatibleDC(nullptr);
        dc = &scratch;
    }
    CFont* font = TextFont(bold);
    CFont* old = font ? dc->SelectObject(font) : nullptr;
    const CSize s = dc->GetTextExtent(text, static_cast<int>(std::strlen(text)));
    if (old)
        dc->SelectObject(old);
    size->cx = s.cx;
    size->cy = s.cy;
}

void SelectDrawPen()
{
    // The shared colour is put in range before the surface is tested, so it is a valid array index
    // afterwards even when nothing is being drawn. Printing overwrites it with black, whatever the
    // caller asked for.
    if (sketchDC.printing)
        sketchDC.colour = SKETCH_PRINT_COLOUR;
    else if (sketchDC.colour < 0 || sketchDC.colour >= SKETCH_COLOURS)
        sketchDC.colour = 0;
    if (!sketchDC.dc)
        return;
    const SketchDrawResources& r = sketchDC.res;
    // Any style other than 1 or 2 draws solid. The guide pen has its own fixed white and ignores
    // the current colour.
    CPen* pen = sketchDC.style == 2 ? r.guidePen
                : sketchDC.style == 1 ? r.dashDotPens[sketchDC.colour]
                                      : r.solidPens[sketchDC.colour];
    if (pen)
        sketchDC.dc->SelectObject(pen);
    if (r.brushes[sketchDC.colour])
        sketchDC.dc->SelectObject(r.brushes[sketchDC.colour]);
    sketchDC.dc->SetTextColor(SketchPaletteColour(sketchDC.colour));
    sketchDC.dc->SetBkMode(TRANSPARENT);
}

// Returns the index held before, so that a caller can restore it with a second call.
int SetDrawColor(int index)
{
    const int before = sketchDC.colour;
    sketchDC.colour = index;
    SelectDrawPen();
    return before;
}

void SetDrawStyle(int style)
{
    sketchDC.style = style;
    SelectDrawPen();
}

int ClientToCentredX(int x)
{
    return x - sketchDC.Width() / 2;
}

// The edges are computed so that odd sizes lose no pixel: a height of 601 gives -301 to 300, and a
// width of 801 gives -400 to 401. The top edge ymax maps back to client row 0.
void GetVisibleScreenRect(int* xmin, int* ymin, int* xmax, int* ymax)
{
    const int w = sketchDC.Width(), h = sketchDC.Height();
    *xmin = -(w / 2);
    *ymin = h / 2 - h;
    *xmax = w - w / 2;
    *ymax = h / 2;
}

void ShowTextEntryBox(const char* text, int x, int y)
{
    CEdit* box = sketchDC.entryBox;
    if (!box || !box->m_hWnd)
        return;
    int px, py;
    Map(x, y, &px, &py);
    box->MoveWindow(px, py, 100, 21);
    box->ShowWindow(SW_SHOW);
    box->SetWindowText(text);
    // Selects the whole text, so that the first key typed replaces it.
    box->SetSel(0, -1);
    box->SetFocus();
}

void HideTextEntryBox()
{
    if (sketchDC.entryBox && sketchDC.entryBox->m_hWnd)
        sketchDC.entryBox->ShowWindow(SW_HIDE);
}

int GetTextEntryText(char* buffer)
{
    CString text;
    if (sketchDC.entryBox && sketchDC.entryBox->m_hWnd)
        sketchDC.entryBox->GetWindowText(text);
    // Cuts to nine characters: "123.456789" is returned as "123.45678" with length 9. Without a
    // box window the text is empty and the result 0.
    int n = text.GetLength() < 9 ? text.GetLength() : 9;
    std::memcpy(buffer, text.GetString(), static_cast<size_t>(n));
    buffer[n] = 0;
    buffer[10] = 0;
    return n;
}

bool IsTextEntryBoxShown()
{
    return sketchDC.entryBox && sketchDC.entryBox->m_hWnd && sketchDC.entryBox->IsWindowVisible();
}

void SetSketchFont(CWnd* wnd)
{
    if (wnd && wnd->m_hWnd && sketchDC.res.sketchFont)
        wnd->SetFont(sketchDC.res.sketchFont, TRUE);
}

void InvalidateSketchView()
{
    CWnd* main = AfxGetMainWnd();
    auto* frame = dynamic_cast<CFrameWnd*>(main);
    if (!frame || !frame->GetActiveDocument())
        return;
    if (CQuilloView* v = ActiveSketchView())
        if (v->m_hWnd)
            v->Invalidate(TRUE);
}
