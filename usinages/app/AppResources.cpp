/*
 * Paints the program's pictures, icons and cursors with GDI calls, computes its start sound, and
 * registers these and a few strings as resources to be loaded by number. RegisterAppResources is
 * the entry point: it looks for a resource first and registers only what is missing, so one
 * registered earlier wins and the call has to come after the parts it gives way to. The painters
 * get a device context and a size, and an icon's pictogram and colour follow from its number
 * alone. The 16 x 16 icon makers stand apart from this and hand back new handles.
 */
#include "app/AppResources.h"

#include <cmath>

#include "base/resdata.h"
#include "document/KaldoApp.h"
#include "base/strtable.h"
#include "ui/DC.h"
#include "ui/GdiObjects.h"
#include "ui/Resources.h"

namespace {

// Row 132 is laid out as an MFC document template string, whose fields are told apart by position
// between the line breaks, so the two breaks in a row have to stay. The table is static, so the
// row addresses given to RegisterStringTable hold for the whole run.
const StringTableRow kStrings[] = {
    {132, "Mivo\n\nMivo\nFichiers Mivo (*.usi)\n.USI\nMivo.Document\nMivo Document"},
    {IDS_SITE_ADDRESS, kKaldoSiteAddress},
    {IDS_CONTACT_ADDRESS, kKaldoContactAddress},
    {IDS_HELP_FOLDER, "Help\\FR\\Tornvale"},
};

// Appends the low 16 bits of n, low byte first as WAVE files need, whatever the machine's byte
// order. A sample of -2 arrives as 0xFFFE and is stored as FE FF.
void Put16(std::vector<unsigned char>& v, unsigned n)
{
    v.push_back(static_cast<unsigned char>(n & 0xFF));
    v.push_back(static_cast<unsigned char>((n >> 8) & 0xFF));
}
// The low half goes first, so 0x12345678 comes out as 78 56 34 12.
void Put32(std::vector<unsigned char>& v, unsigned n)
{
    Put16(v, n & 0xFFFF);
    Put16(v, n >> 16);
}

// ---- pictures

CPoint P(int x, int y) { return CPoint(x, y); }

// Creates the pen in the caller's object and leaves it selected, so that object has to live as
// long as lines are drawn with it. The CPen passed in must not hold a pen yet.
void Pen(CDC& dc, CPen& pen, COLORREF c, int width = 1)
{
    pen.CreatePen(PS_SOLID, width, c);
    dc.SelectObject(&pen);
}

// LineTo leaves out the end point, so with a one-pixel pen (x2, y2) itself stays unpainted.
void Line(CDC& dc, int x1, int y1, int x2, int y2)
{
    dc.MoveTo(x1, y1);
    dc.LineTo(x2, y2);
}

// The splash: a part with its pocket and a tool going round it, the program's name.
void PaintSplash(CDC& dc, int w, int h)
{
    for (int y = 0; y < h; ++y) {
        // With h = 190, k runs from 40 on the first row to 99 on the last, which takes the colour
        // from (10, 40, 80) to (10, 69, 139). The product comes before the division, as y / h in
        // integers would be 0 on each row.
        const int k = 40 + 60 * y / h;
        dc.FillSolidRect(0, y, w, 1, RGB(10, 20 + k / 2, 40 + k));
    }
    CPen part, path, tool;
    CBrush face(RGB(170, 180, 190)), pocket(RGB(110, 120, 135));
    Pen(dc, part, RGB(40, 40, 50), 2);
    dc.SelectObject(&face);
    dc.RoundRect(30, 40, 190, 150, 18, 18);
    dc.SelectObject(&pocket);
    dc.RoundRect(60, 65, 160, 125, 30, 30);
    // The tool path round the part, and the cutter on it.
    Pen(dc, path, RGB(250, 210, 40), 2);
    // Polyline neither closes nor fills the figure: the path runs clockwise from (22, 95) to (22,
    // 110), leaving a gap of 15 pixels in the left side and the part visible inside.
    const POINT pts[] = {P(22, 95), P(22, 40), P(30, 32), P(190, 32), P(198, 40), P(198, 150),
                         P(190, 158), P(30, 158), P(22, 150), P(22, 110)};
    dc.Polyline(pts, 10);
    Pen(dc, tool, RGB(255, 255, 255), 1);
    CBrush steel(RGB(220, 225, 235));
    dc.SelectObject(&steel);
    // The circle's box is centred on (198, 108), a point of the path's right side at x = 198.
    dc.Ellipse(190, 100, 206, 116);
    dc.SetBkMode(TRANSPARENT);
    CFont big, small;
    big.CreatePointFont(360, "Arial");
    small.CreatePointFont(110, "Arial");
    dc.SelectObject(&big);
    dc.SetTextColor(RGB(255, 255, 255));
    dc.TextOut(232, 48, "MIVO", 4);
    dc.SelectObject(&small);
    dc.SetTextColor(RGB(200, 220, 255));
    const char sub1[] = "Usinage et", sub2[] = "programmes CN";
    dc.TextOut(234, 108, sub1, static_cast<int>(sizeof sub1 - 1));
    dc.TextOut(234, 128, sub2, static_cast<int>(sizeof sub2 - 1));
    // The stock objects go back in before the local pens, brushes and fonts are destroyed, because
    // GDI objects should not be deleted while selected.
    dc.SelectStockObject(BLACK_PEN);
    dc.SelectStockObject(WHITE_BRUSH);
    dc.SelectStockObject(SYSTEM_FONT);
}

// The icons: one pictogram of a small set for each, in a colour of its own.
enum Glyph { CUTTER, DRILL, POCKET, PROFILE, ARROW_RIGHT, ARROW_LEFT, ARROW_UP, HOLE, LETTER, LAYERS,
             AXES, GEAR, FOLDER, CHECK, ROUNDED, SHARP, GLYPH_COUNT };

Glyph GlyphOf(UINT id)
{
    switch (id) {
    case 429: return ROUNDED;   // "Coins arrondis"
    case 431: return SHARP;     // "Coins angles vifs"
    case 458: return ARROW_RIGHT;
    case 460: return ARROW_LEFT;
    case 461: return ARROW_UP;
    case 654: return CUTTER;    // the program's own
    // The remainder is 0 to 13, CUTTER to CHECK, so ROUNDED and SHARP are reached only through
    // their own cases. Number 136 gives 136 % 14 = 10, which is AXES. Reordering Glyph therefore
    // changes which picture a number gets.
    default: return static_cast<Glyph>(id % 14);
    }
}

// Paints into a square of side s, mixing offsets from the edges with fixed pixel sizes, so the
// shapes do not scale evenly; RegisterAppResources asks for 32. The two-pixel pen in colour c
// stays in force until a case selects another.
void PaintGlyph(CDC& dc, Glyph g, COLORREF c, int s)
{
    CPen pen;
    Pen(dc, pen, c, 2);
    CBrush fill(c);
    CBrush light(RGB(235, 235, 235));
    const int m = s / 2;
    switch (g) {
    case CUTTER: {
        dc.SelectObject(&light);
        dc.Rectangle(m - 4, 2, m + 4, s / 2);
        dc.SelectObject(&fill);
        dc.Rectangle(m - 5, s / 2, m + 5, s - 3);
        CPen white;
        Pen(dc, white, RGB(255, 255, 255), 1);
        // For s = 32 the slanted strokes start at y = 18, 22 and 26.
        for (int y = s / 2 + 2; y < s - 4; y += 4)
            Line(dc, m - 5, y, m + 5, y + 3);
        break;
    }
    case DRILL: {
        dc.SelectObject(&fill);
        dc.Rectangle(m - 4, 2, m + 4, s - 10);
        const POINT tip[] = {P(m - 4, s - 10), P(m + 4, s - 10), P(m, s - 3)};
        dc.Polygon(tip, 3);
        break;
    }
    case POCKET:
        dc.SelectObject(&light);
        dc.Rectangle(3, 3, s - 3, s - 3);
        dc.SelectObject(&fill);
        dc.RoundRect(9, 9, s - 9, s - 9, 8, 8);
        break;
    case PROFILE: {
        dc.SelectStockObject(NULL_BRUSH);
        dc.RoundRect(5, 5, s - 5, s - 5, 10, 10);
        CPen dash;
        dash.CreatePen(PS_DOT, 1, RGB(0, 0, 0));
        dc.SelectObject(&dash);
        dc.RoundRect(1, 1, s - 1, s - 1, 14, 14);
        break;
    }
    case ARROW_RIGHT: case ARROW_LEFT: case ARROW_UP: {
        dc.SelectObject(&fill);
        POINT a[] = {P(4, m - 3), P(s - 12, m - 3), P(s - 12, m - 9), P(s - 3, m), P(s - 12, m + 9), P(s - 12, m + 3),
                     P(4, m + 3)};
        // One right-pointing arrow serves three directions. For s = 32 its tip (29, 16) is
        // mirrored to (3, 16) for left and turned to (16, 3) for up.
        for (POINT& p : a) {
            if (g == ARROW_LEFT)
                p.x = s - p.x;
            else if (g == ARROW_UP)
                p = P(p.y, s - p.x);
        }
        dc.Polygon(a, 7);
        break;
    }
    case HOLE:
        dc.SelectObject(&light);
        dc.Ellipse(3, 3, s - 3, s - 3);
        dc.SelectObject(&fill);
        dc.Ellipse(m - 6, m - 6, m + 6, m + 6);
        Line(dc, m, 1, m, s - 1);
        Line(dc, 1, m, s - 1, m);
        break;
    case LETTER: {
        dc.SetBkMode(TRANSPARENT);
        dc.SetTextColor(c);
        CFont f;
        f.CreatePointFont(s * 6, "Arial");
        dc.SelectObject(&f);
        dc.TextOut(s / 5, 0, "A", 1);
        // The system font takes the place of f before f goes out of scope.
        dc.SelectStockObject(SYSTEM_FONT);
        break;
    }
    case LAYERS:
        for (int k = 0; k < 3; ++k) {
            // Only the middle sheet, k = 1, takes the icon's colour.
            CBrush b(k == 1 ? c : RGB(235, 235, 235));
            dc.SelectObject(&b);
            const int y = 6 + 7 * k;
            const POINT q[] = {P(10, y), P(s - 2, y), P(s - 10, y + 8), P(2, y + 8)};
            dc.Polygon(q, 4);
            // b is destroyed at the end of each pass, so another brush has to be selected first.
            dc.SelectStockObject(NULL_BRUSH);
        }
        break;
    case AXES: {
        CPen red, green;
        Pen(dc, red, RGB(220, 0, 0), 2);
        Line(dc, 5, s - 5, s - 3, s - 5);
        Pen(dc, green, RGB(0, 160, 0), 2);
        Line(dc, 5, s - 5, 5, 3);
        dc.SelectObject(&fill);
        dc.Ellipse(2, s - 8, 9, s - 1);
        break;
    }
    case GEAR:
        dc.SelectObject(&fill);
        // Eight square teeth stand 45 degrees apart on a circle of radius 11; the disc of radius
        // 10 then covers their inner parts, and the light hub goes on last. The casts cut toward
        // zero, so a diagonal tooth sits 7 pixels from the middle on both axes.
        for (int k = 0; k < 8; ++k) {
            const double a = k * 3.14159265 / 4;
            const int x = m + static_cast<int>(11 * std::cos(a)), y = m + static_cast<int>(11 * std::sin(a));
            dc.Rectangle(x - 3, y - 3, x + 3, y + 3);
        }
        dc.Ellipse(m - 10, m - 10, m + 10, m + 10);
        dc.SelectObject(&light);
        dc.Ellipse(m - 4, m - 4, m + 4, m + 4);
        break;
    case FOLDER: {
        CBrush yellow(RGB(240, 200, 80));
        dc.SelectObject(&yellow);
        const POINT f[] = {P(2, 8), P(12, 8), P(15, 11), P(s - 3, 11), P(s - 3, s - 5), P(2, s - 5)};
        dc.Polygon(f, 6);
        break;
    }
    case CHECK: {
        CPen thick;
        Pen(dc, thick, c, 4);
        const POINT v[] = {P(5, m), P(m - 2, s - 7), P(s - 4, 6)};
        dc.Polyline(v, 3);
        break;
    }
    case ROUNDED: case SHARP: {
        CPen thick;
        Pen(dc, thick, c, 3);
        if (g == SHARP) {
            const POINT k[] = {P(4, s - 4), P(4, 5), P(s - 4, 5)};
            dc.Polyline(k, 3);
        } else {
            Line(dc, 4, s - 4, 4, 16);
            // A quarter circle of radius 11: GDI draws arcs counterclockwise by default, here from
            // (15, 5) at the top to (4, 16) at the left, the points where the two straight lines
            // join it.
            dc.Arc(4, 5, 26, 27, 15, 5, 4, 16);
            Line(dc, 15, 5, s - 4, 5);
        }
        break;
    }
    default:
        break;
    }
    dc.SelectStockObject(BLACK_PEN);
    dc.SelectStockObject(WHITE_BRUSH);
}

COLORREF ColourOf(UINT id)
{
    static const COLORREF palette[] = {RGB(0, 90, 170), RGB(190, 50, 40), RGB(30, 140, 60), RGB(150, 80, 170),
                                       RGB(200, 120, 0), RGB(0, 130, 140), RGB(90, 90, 90)};
    // Dividing by 3 gives neighbouring numbers the same colour: 135, 136 and 137 all give 45, and
    // 45 % 7 = 3 picks the fourth entry. Adding an entry is possible, as the length is computed,
    // but it recolours existing icons.
    return palette[(id / 3) % (sizeof palette / sizeof palette[0])];
}

// The cursors: a cross at the hot spot, with the sign of their use beside it.
void PaintCursor(CDC& dc, UINT id, int s)
{
    const int m = s / 2;
    auto cross = [&](COLORREF c, int width) {
        CPen p;
        Pen(dc, p, c, width);
        // The arms stop short of the middle: with s = 32 and the thin pen the vertical ones cover
        // y = 2 to 13 and 19 to 29, so the point aimed at stays uncovered.
        Line(dc, m, 2, m, m - 2);
        Line(dc, m, m + 3, m, s - 2);
        Line(dc, 2, m, m - 2, m);
        Line(dc, m + 3, m, s - 2, m);
        dc.SelectStockObject(BLACK_PEN);
    };
    // The wide white cross goes first and the thin black one over it, which leaves a white rim
    // that shows the cross on dark ground.
    cross(RGB(255, 255, 255), 3);
    cross(RGB(0, 0, 0), 1);
    CPen black;
    Pen(dc, black, RGB(0, 0, 0), 1);
    dc.SelectStockObject(NULL_BRUSH);
    // For s = 32 this is (21, 21), and the signs reach at most 10 pixels further, still inside the
    // square.
    const int bx = m + 5, by = m + 5;   // the sign's corner
    switch (id) {
    case 225: dc.Rectangle(m - 3, m - 3, m + 4, m + 4); break;                 // pick box
    case 226: dc.Rectangle(m - 3, m - 3, m + 4, m + 4); Line(dc, bx + 4, by, bx + 4, by + 9); Line(dc, bx, by + 4, bx + 9, by + 4); break;
    case 578: dc.Rectangle(bx, by, bx + 8, by + 8); break;                      // end point
    case 579: dc.Ellipse(m - 4, m - 4, m + 5, m + 5); break;                    // snap
    case 580: { const POINT t[] = {P(bx, by + 8), P(bx + 8, by + 8), P(bx + 4, by)}; dc.Polygon(t, 3); break; }  // middle
    case 581: Line(dc, bx, by + 8, bx + 9, by + 8); Line(dc, bx + 4, by, bx + 4, by + 8); break;   // perpendicular
    case 582: dc.Ellipse(bx, by + 2, bx + 8, by + 10); Line(dc, bx - 1, by + 1, bx + 9, by + 1); break;  // tangent
    case 588: Line(dc, bx, by + 4, bx + 10, by + 4); Line(dc, bx, by + 4, bx + 3, by + 1); Line(dc, bx + 10, by + 4, bx + 7, by + 1); break;
    case 589: Line(dc, bx + 4, by, bx + 4, by + 10); Line(dc, bx + 4, by, bx + 1, by + 3); Line(dc, bx + 4, by + 10, bx + 1, by + 7); break;
    case 593: dc.Ellipse(bx, by, bx + 7, by + 7); Line(dc, bx + 6, by + 6, bx + 10, by + 10); break;   // zoom
    // Drawn counterclockwise from the right of the box to its top, a quarter turn.
    case 594: dc.Arc(bx, by, bx + 10, by + 10, bx + 10, by + 5, bx + 5, by); break;                      // rotation
    case 595: { CPen dot; dot.CreatePen(PS_DOT, 1, RGB(0, 0, 0)); dc.SelectObject(&dot); dc.Rectangle(bx, by, bx + 10, by + 8); dc.SelectStockObject(BLACK_PEN); break; }
    case 596: Line(dc, bx, by + 10, bx + 9, by + 1); Line(dc, bx, by + 10, bx + 2, by + 7); break;     // drawing
    case 597: Line(dc, bx + 5, by, bx + 5, by + 10); Line(dc, bx, by + 5, bx + 10, by + 5); break;     // moving
    case 598: dc.Ellipse(bx, by, bx + 10, by + 10); Line(dc, bx + 2, by + 8, bx + 8, by + 2); break;   // refused
    default: break;   // 648: the cross alone
    }
    dc.SelectStockObject(BLACK_PEN);
    dc.SelectStockObject(WHITE_BRUSH);
}

// Tests by really loading the icon, then destroys the handle at once, as only the answer is
// wanted.
bool HasIcon(UINT id)
{
    if (HICON h = LoadIconResource(id)) {
        DestroyIcon(h);
        return true;
    }
    return false;
}

bool HasCursor(UINT id)
{
    if (HCURSOR h = LoadCursorResource(id)) {
        DestroyCursor(h);
        return true;
    }
    return false;
}

}  // namespace

// The list is built on the first call and the same one is returned afterwards.
// RegisterAppResources skips the 0, which has no picture to paint.
const std::vector<UINT>& AppCursorIds()
{
    static const std::vector<UINT> ids = {648, 225, 226, 578, 579, 580, 581, 582, 588, 589, 0,
                                          593, 597, 594, 595, 598, 596};
    return ids;
}

// IDI_PROGRAM is not in this list, so code that needs the full set has to add it.
const std::vector<UINT>& AppIconIds()
{
    static const std::vector<UINT> ids = {136, 155, 178, 188, 187, 177, 181, 180, 186, 179, 189, 182, 183, 184, 185,
                                          190, 192, 191, 243, 266, 267, 352, 353, 396, 429, 431, 287, 288, 289, 290,
                                          291, 339, 340, 341, 342, 358, 343, 344, 666, 346, 347, 349, 350, 351, 302,
                                          301, 450, 451, 454, 455, 456, 448, 449, 452, 453, 458, 460, 461, 462};
    return ids;
}

std::vector<unsigned char> MakeStartSound()
{
    // Three rising notes with a soft attack and a decaying tail, 22050 samples a second.
    const int rate = 22050;
    const double notes[] = {523.25, 659.25, 783.99};
    // 22050 / 6 = 3675 samples lie between the starts of two notes. With the extra quarter second
    // (5512) the buffer holds 16537 samples, zeroed because the notes are added into it.
    const int noteSamples = rate / 6;
    std::vector<short> samples(static_cast<size_t>(noteSamples) * 3 + rate / 4, 0);
    for (int n = 0; n < 3; ++n)
        for (size_t i = 0; i + static_cast<size_t>(n) * noteSamples < samples.size(); ++i) {
            const double t = static_cast<double>(i) / rate;
            // The attack reaches full level after 5 ms, where t * 200 = 1, which avoids a click at
            // the start; the exponential then halves the level about every 0.1 s.
            const double envelope = std::min(1.0, t * 200) * std::exp(-t * 7);
            // The second sine has twice the frequency and adds an overtone at 0.3 of the strength.
            const double v = std::sin(2 * 3.14159265358979 * notes[n] * t) + 0.3 * std::sin(4 * 3.14159265358979 * notes[n] * t);
            const size_t at = static_cast<size_t>(n) * noteSamples + i;
            // Each note rings on to the end of the buffer, so a later note is added over the tails
            // of the earlier ones.
            const double mixed = samples[at] + 7000 * envelope * v;
            // The limits keep the sum within the range of short before the cast.
            samples[at] = static_cast<short>(std::max(-32000.0, std::min(32000.0, mixed)));
        }
    std::vector<unsigned char> w;
    const unsigned dataBytes = static_cast<unsigned>(samples.size() * 2);
    w.insert(w.end(), {'R', 'I', 'F', 'F'});
    // The RIFF size counts what follows this field: 4 bytes for WAVE, 24 for the format chunk, 8
    // for the head of the data chunk, then the samples. That is 36 + 33074 = 33110 here.
    Put32(w, 36 + dataBytes);
    w.insert(w.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    // The six fields that follow make up these 16 bytes.
    Put32(w, 16);
    Put16(w, 1);          // PCM
    Put16(w, 1);          // mono
    Put32(w, rate);
    Put32(w, rate * 2);   // bytes a second
    Put16(w, 2);          // bytes a frame
    Put16(w, 16);
    w.insert(w.end(), {'d', 'a', 't', 'a'});
    Put32(w, dataBytes);
    for (short s : samples)
        Put16(w, static_cast<unsigned short>(s));
    return w;
}

namespace {

// A 16 x 16 icon painted on magenta, the magenta pixels transparent.
HICON PaintedIcon(void (*paint)(CDC&))
{
    const int s = 16;
    CDC screen;
    screen.CreateCompatibleDC(nullptr);
    CBitmap color, mask;
    color.CreateCompatibleBitmap(&screen, s, s);
    mask.CreateCompatibleBitmap(&screen, s, s);
    CDC cdc, mdc;
    cdc.CreateCompatibleDC(nullptr);
    mdc.CreateCompatibleDC(nullptr);
    CBitmap* oc = cdc.SelectObject(&color);
    CBitmap* om = mdc.SelectObject(&mask);
    // Magenta is the key colour, so a painter that used exactly RGB(255, 0, 255) would get holes
    // there.
    cdc.FillSolidRect(0, 0, s, s, RGB(255, 0, 255));
    paint(cdc);
    for (int y = 0; y < s; ++y)
        for (int x = 0; x < s; ++x) {
            // The pixel is read before it is blackened below. White in the mask means transparent
            // and black means opaque; a transparent pixel must also be black in the colour bitmap,
            // or it would be mixed with the screen behind it.
            const bool clear = cdc.GetPixel(x, y) == RGB(255, 0, 255);
            mdc.SetPixel(x, y, clear ? RGB(255, 255, 255) : RGB(0, 0, 0));
            if (clear)
                cdc.SetPixel(x, y, RGB(0, 0, 0));
        }
    cdc.SelectObject(oc);
    mdc.SelectObject(om);
    ICONINFO ii{};
    ii.fIcon = TRUE;
    ii.xHotspot = s / 2;
    ii.yHotspot = s / 2;
    ii.hbmMask = static_cast<HBITMAP>(mask.GetSafeHandle());
    ii.hbmColor = static_cast<HBITMAP>(color.GetSafeHandle());
    // CreateIconIndirect copies the bitmaps, so color and mask may be destroyed on return, while
    // the new icon is the caller's.
    return CreateIconIndirect(&ii);
}

}  // namespace

HICON MakeOkIcon()
{
    // The painter captures nothing, so it converts to the plain function pointer PaintedIcon
    // takes. It puts a stock pen back before its own is destroyed.
    return PaintedIcon([](CDC& dc) {
        CPen pen;
        Pen(dc, pen, RGB(0, 140, 0), 3);
        const POINT tick[] = {P(2, 8), P(6, 12), P(13, 3)};
        dc.Polyline(tick, 3);
        dc.SelectStockObject(BLACK_PEN);
    });
}

HICON MakeCancelIcon()
{
    return PaintedIcon([](CDC& dc) {
        CPen pen;
        Pen(dc, pen, RGB(200, 0, 0), 3);
        Line(dc, 3, 3, 12, 12);
        Line(dc, 12, 3, 3, 12);
        dc.SelectStockObject(BLACK_PEN);
    });
}

HICON MakeTransformIcon()
{
    return PaintedIcon([](CDC& dc) {
        CPen pen;
        Pen(dc, pen, RGB(0, 0, 160), 2);
        Line(dc, 2, 8, 13, 8);
        Line(dc, 13, 8, 9, 4);
        Line(dc, 13, 8, 9, 12);
        dc.SelectStockObject(BLACK_PEN);
    });
}

HICON MakeCopyIcon()
{
    return PaintedIcon([](CDC& dc) {
        CPen pen;
        Pen(dc, pen, RGB(0, 0, 160), 1);
        dc.SelectStockObject(WHITE_BRUSH);
        dc.Rectangle(1, 1, 10, 10);
        // The white filling lets this square hide the corner of the first one where they overlap.
        dc.Rectangle(5, 5, 15, 15);
        dc.SelectStockObject(BLACK_PEN);
    });
}

void RegisterTabTypeIcons()
{
    for (UINT id : {572u, 573u})
        if (!HasIcon(id))
            RegisterIconResource(nullptr, id, 32, 32, [id](CDC& dc, int w, int h) {
                CPen pen;
                Pen(dc, pen, RGB(0, 0, 0), 2);
                Line(dc, 2, h - 6, w - 2, h - 6);
                // The flanks lean in by 6 pixels for 573 and not at all for 572: at 32 x 32 the
                // top runs from x = 14 to 18, or from 8 to 24.
                const int in = id == 573 ? 6 : 0;
                const POINT tab[] = {P(8, h - 6), P(8 + in, 8), P(w - 8 - in, 8), P(w - 8, h - 6)};
                dc.Polyline(tab, 4);
                dc.SelectStockObject(BLACK_PEN);
            });
}

void RegisterAppResources()
{
    // Rows are tested and registered singly, so a string already present keeps its text while the
    // missing ones are still added.
    for (const StringTableRow& row : kStrings) {
        CString text;
        if (!LoadStringFrom(nullptr, row.id, text))
            RegisterStringTable(&row, 1);
    }
    if (!FindDataResource("WAVE", IDR_START_SOUND))
        RegisterDataResource(nullptr, "WAVE", IDR_START_SOUND, &MakeStartSound);
    CBitmap probe;
    if (!LoadBitmapResource(IDB_SPLASH, probe))
        RegisterBitmapResource(nullptr, IDB_SPLASH, 400, 190, &PaintSplash, RGB(0, 0, 0));
    // A copy, because the shared list is const and the program's own icon has to be added.
    std::vector<UINT> icons = AppIconIds();
    icons.insert(icons.begin(), IDI_PROGRAM);
    // The painter captures id by value, so it does not depend on the loop variable when it runs.
    for (UINT id : icons)
        if (!HasIcon(id))
            RegisterIconResource(nullptr, id, 32, 32, [id](CDC& dc, int w, int) { PaintGlyph(dc, GlyphOf(id), ColourOf(id), w); });
    // The hot spot (16, 16) is the middle of the 32-pixel square, where PaintCursor leaves its
    // cross open, so size and hot spot have to change together.
    for (UINT id : AppCursorIds())
        if (id != 0 && !HasCursor(id))
            RegisterCursorResource(nullptr, id, 32, 32, POINT{16, 16}, [id](CDC& dc, int w, int) { PaintCursor(dc, id, w); });
}
