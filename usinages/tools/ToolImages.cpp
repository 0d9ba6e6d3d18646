/*
 * Paints small pictures with GDI calls and hands the painters over under fixed resource numbers.
 * ToolImages_Register walks the constant tables that pair a number with a kind, wraps the kind in
 * a lambda and registers it with a size; the lambda then calls the matching paint function with
 * the size it is given. Tool outlines are written in hundredths and pass through Map, so one
 * description serves a 15 pixel icon and a 160 by 120 bitmap. The painters cover the whole surface
 * first and keep no state between calls.
 */
#include "tools/ToolImages.h"

#include <mutex>
#include <vector>

#include "ui/GdiObjects.h"
#include "ui/Resources.h"

namespace {

// What a picture shows.
enum Kind {
    // Kinds without a case of their own in PaintKind's outer switch fall into its default branch
    // and get the turning holder. A new drilling or milling kind therefore needs an outer case, a
    // new turning kind a case in the inner switch.
    K_CENTRE_DRILL, K_DRILL, K_COUNTERBORE, K_REAMER, K_BORING_BAR, K_TAP, K_THREAD_MILL,
    K_END_MILL, K_BALL_MILL, K_TORUS_MILL, K_CONICAL_MILL, K_SIDE_MILL, K_RADIUS_MILL,
    K_INSERT_ROUGH, K_INSERT_FINISH, K_INSERT_PLUNGE, K_INSERT_ROUND, K_INSERT_POLYGON,
    K_INSERT_RHOMBUS, K_PARTING, K_THREADING, K_STOP, K_BLANK,
};

struct Pt { int x, y; };  // in hundredths of the picture's width and height

// Scales by w - 1 and h - 1, so 100 lands on the last pixel and not one past it: at width 160, x =
// 100 gives 159 and x = 50 gives 50 * 159 / 100 = 79, rounded down.
POINT Map(Pt p, int w, int h) { return POINT{p.x * (w - 1) / 100, p.y * (h - 1) / 100}; }

// Polygon closes the outline from the last point to the first, so the lists need not repeat their
// first point. The edge takes the pen and the inside the brush that the caller has selected.
void Poly(CDC& dc, int w, int h, std::initializer_list<Pt> pts)
{
    std::vector<POINT> v;
    for (Pt p : pts)
        v.push_back(Map(p, w, h));
    dc.Polygon(v.data(), static_cast<int>(v.size()));
}

// LineTo stops just short of its end point, so the pixel at b itself is not drawn.
void Line(CDC& dc, int w, int h, Pt a, Pt b)
{
    const POINT pa = Map(a, w, h), pb = Map(b, w, h);
    dc.MoveTo(pa.x, pa.y);
    dc.LineTo(pb.x, pb.y);
}

// A turning insert on its holder: the holder's shank goes up to the right, so a mirrored or
// turned picture shows its change.
void Holder(CDC& dc, int w, int h) { Poly(dc, w, h, {{40, 45}, {60, 30}, {98, 5}, {98, 25}, {62, 52}, {46, 60}}); }

// Works from back to front: white ground, body or holder, insert, then the dimension lines over
// the rest. Those lines have fixed places and do not measure the shape.
void PaintKind(CDC& dc, int w, int h, Kind k, bool dimensioned)
{
    dc.FillSolidRect(0, 0, w, h, RGB(255, 255, 255));
    // Leaves before anything is selected into dc, so there is nothing to put back.
    if (k == K_BLANK)
        return;
    CPen pen(PS_SOLID, 1, RGB(0, 0, 0));
    CBrush body(RGB(150, 160, 175)), insert(RGB(210, 160, 40));
    // The previous pen and brush are kept because the local ones are destroyed on return and must
    // not be selected in dc at that point.
    CPen* oldPen = dc.SelectObject(&pen);
    CBrush* oldBrush = dc.SelectObject(&body);
    switch (k) {
    case K_CENTRE_DRILL:
        Poly(dc, w, h, {{30, 0}, {70, 0}, {70, 50}, {56, 62}, {56, 80}, {50, 90}, {44, 80}, {44, 62}, {30, 50}});
        break;
    case K_DRILL:
        Poly(dc, w, h, {{38, 0}, {62, 0}, {62, 78}, {50, 96}, {38, 78}});
        Line(dc, w, h, {38, 30}, {62, 45});
        Line(dc, w, h, {38, 50}, {62, 65});
        break;
    case K_COUNTERBORE:
        Poly(dc, w, h, {{40, 0}, {60, 0}, {60, 40}, {72, 40}, {72, 80}, {58, 80}, {58, 95}, {42, 95}, {42, 80}, {28, 80}, {28, 40}, {40, 40}});
        break;
    case K_REAMER:
        Poly(dc, w, h, {{40, 0}, {60, 0}, {60, 88}, {56, 95}, {44, 95}, {40, 88}});
        // Six strokes, starting at y = 35 to 85 and climbing by 6 towards the right.
        for (int y = 35; y <= 85; y += 10)
            Line(dc, w, h, {40, y}, {60, y - 6});
        break;
    case K_BORING_BAR:
        Poly(dc, w, h, {{42, 0}, {58, 0}, {58, 80}, {72, 80}, {72, 92}, {42, 92}});
        break;
    case K_TAP:
        Poly(dc, w, h, {{40, 0}, {60, 0}, {60, 85}, {50, 96}, {40, 85}});
        // Eight strokes, starting at y = 40 to 82. They run from x = 38 to 62 and so stick out by
        // 2 on both sides of the body, which spans 40 to 60.
        for (int y = 40; y <= 85; y += 6)
            Line(dc, w, h, {38, y}, {62, y + 3});
        break;
    case K_THREAD_MILL:
        Poly(dc, w, h, {{44, 0}, {56, 0}, {56, 60}, {66, 66}, {56, 72}, {66, 78}, {56, 84}, {66, 90}, {34, 90}, {44, 84}, {34, 78}, {44, 72}, {34, 66}, {44, 60}});
        break;
    case K_END_MILL:
        Poly(dc, w, h, {{34, 0}, {66, 0}, {66, 95}, {34, 95}});
        Line(dc, w, h, {34, 45}, {66, 60});
        Line(dc, w, h, {34, 65}, {66, 80});
        break;
    case K_BALL_MILL:
        Poly(dc, w, h, {{34, 0}, {66, 0}, {66, 75}, {62, 86}, {56, 93}, {50, 95}, {44, 93}, {38, 86}, {34, 75}});
        break;
    case K_TORUS_MILL:
        Poly(dc, w, h, {{34, 0}, {66, 0}, {66, 86}, {62, 93}, {56, 95}, {44, 95}, {38, 93}, {34, 86}});
        break;
    case K_CONICAL_MILL:
        Poly(dc, w, h, {{34, 0}, {66, 0}, {66, 40}, {54, 95}, {46, 95}, {34, 40}});
        break;
    case K_SIDE_MILL:
        Poly(dc, w, h, {{44, 0}, {56, 0}, {56, 70}, {90, 70}, {90, 85}, {10, 85}, {10, 70}, {44, 70}});
        break;
    case K_RADIUS_MILL:
        Poly(dc, w, h, {{36, 0}, {64, 0}, {64, 62}, {74, 70}, {74, 92}, {26, 92}, {26, 70}, {36, 62}});
        break;
    default: {
        // Turning tools: the holder, then the insert at its lower left end.
        Holder(dc, w, h);
        // Selected only after Holder has painted, so the holder keeps the body colour. The brush
        // returned here is body, not the one to restore at the end, so it is not stored.
        dc.SelectObject(&insert);
        switch (k) {
        case K_INSERT_ROUGH: Poly(dc, w, h, {{10, 88}, {30, 50}, {60, 45}, {44, 78}}); break;
        case K_INSERT_FINISH: Poly(dc, w, h, {{8, 92}, {34, 52}, {58, 46}, {40, 74}}); break;
        case K_INSERT_PLUNGE: Poly(dc, w, h, {{14, 92}, {28, 48}, {58, 50}}); break;
        // Ellipse takes a bounding box, and its corners are scaled separately on each axis, so the
        // shape is a circle only in a square picture. At 160 by 120 the box runs from (22, 61) to
        // (85, 109).
        case K_INSERT_ROUND: {
            const POINT a = Map({14, 52}, w, h), b = Map({54, 92}, w, h);
            dc.Ellipse(a.x, a.y, b.x, b.y);
            break;
        }
        case K_INSERT_POLYGON: Poly(dc, w, h, {{18, 90}, {12, 70}, {28, 50}, {52, 50}, {56, 72}, {40, 92}}); break;
        case K_INSERT_RHOMBUS: Poly(dc, w, h, {{10, 90}, {24, 50}, {60, 46}, {46, 86}}); break;
        case K_PARTING: Poly(dc, w, h, {{20, 95}, {30, 95}, {46, 58}, {36, 54}}); break;
        case K_THREADING: Poly(dc, w, h, {{24, 96}, {16, 70}, {40, 52}, {50, 62}}); break;
        case K_STOP: Poly(dc, w, h, {{16, 60}, {44, 60}, {44, 95}, {16, 95}}); break;
        default: break;
        }
        break;
    }
    }
    if (dimensioned) {
        // Dimension lines and arrows in blue.
        CPen dim(PS_SOLID, 1, RGB(0, 0, 200));
        dc.SelectObject(&dim);
        Line(dc, w, h, {4, 98}, {96, 98});
        Line(dc, w, h, {4, 95}, {4, 100});
        Line(dc, w, h, {96, 95}, {96, 100});
        Line(dc, w, h, {2, 4}, {2, 96});
        Line(dc, w, h, {0, 4}, {5, 4});
        Line(dc, w, h, {0, 96}, {5, 96});
        // dim is destroyed at the end of this block, so the black pen has to replace it in dc
        // first.
        dc.SelectObject(&pen);
    }
    dc.SelectObject(oldBrush);
    dc.SelectObject(oldPen);
}

// An orientation arrow pointing to one of nine directions (8: the centre).
void PaintOrientation(CDC& dc, int w, int h, int dir)
{
    dc.FillSolidRect(0, 0, w, h, RGB(255, 255, 255));
    // Row by row from the top, each row from right to left, with the centre left out of its row
    // and put last.
    static const Pt kTips[9] = {{90, 10}, {50, 10}, {10, 10}, {90, 50}, {10, 50}, {90, 90}, {50, 90}, {10, 90}, {50, 50}};
    CPen pen(PS_SOLID, 1, RGB(160, 0, 0));
    CBrush brush(RGB(210, 160, 40));
    CPen* oldPen = dc.SelectObject(&pen);
    CBrush* oldBrush = dc.SelectObject(&brush);
    // dir must lie in 0 to 8; the registration loop passes just these values.
    const Pt t = kTips[dir];
    // A diamond reaching 20 hundredths from t, cut at the picture's border. For dir 0, t = (90,
    // 10) gives (70, 10), (90, 0), (100, 10) and (90, 30).
    Poly(dc, w, h, {{t.x - 20 < 0 ? 0 : t.x - 20, t.y}, {t.x, t.y - 20 < 0 ? 0 : t.y - 20}, {t.x + 20 > 100 ? 100 : t.x + 20, t.y}, {t.x, t.y + 20 > 100 ? 100 : t.y + 20}});
    dc.SelectObject(oldBrush);
    dc.SelectObject(oldPen);
}

// The id is only unique among icons or among bitmaps: 492 is the blank icon and also the ball mill
// bitmap. An entry must therefore stand in a table of the right sort.
struct Entry { UINT id; Kind kind; };

// Type icons (the type buttons).
const Entry kTypeIcons[] = {
    {485, K_CENTRE_DRILL}, {486, K_DRILL}, {487, K_COUNTERBORE}, {491, K_REAMER}, {493, K_BORING_BAR},
    {494, K_TAP}, {504, K_THREAD_MILL}, {500, K_END_MILL}, {501, K_END_MILL}, {502, K_BALL_MILL},
    {503, K_TORUS_MILL}, {569, K_CONICAL_MILL}, {636, K_SIDE_MILL}, {571, K_RADIUS_MILL},
    {505, K_INSERT_ROUGH}, {610, K_INSERT_ROUGH}, {506, K_INSERT_FINISH}, {512, K_INSERT_PLUNGE},
    {509, K_INSERT_ROUND}, {513, K_INSERT_POLYGON}, {507, K_PARTING}, {508, K_THREADING}, {510, K_STOP},
    {IDI_TOOL_BLANK, K_BLANK},
};
// Orientation icons: 0 to 8 in the order of the orientation buttons.
const UINT kOrientIcons[9] = {489, 490, 488, 495, 499, 498, 497, 496, 511};

// Tool pictures and the dimensioned drawings of the turning types.
const Entry kPictures[] = {
    {485, K_CENTRE_DRILL}, {486, K_DRILL}, {488, K_COUNTERBORE}, {491, K_REAMER}, {494, K_BORING_BAR},
    {495, K_TAP}, {496, K_THREAD_MILL}, {497, K_END_MILL}, {492, K_BALL_MILL}, {493, K_TORUS_MILL},
    {635, K_CONICAL_MILL}, {637, K_SIDE_MILL}, {638, K_RADIUS_MILL},
    {608, K_INSERT_ROUGH}, {615, K_INSERT_ROUGH}, {607, K_INSERT_FINISH}, {609, K_INSERT_PLUNGE},
    {610, K_INSERT_ROUND}, {611, K_INSERT_POLYGON}, {612, K_INSERT_RHOMBUS}, {613, K_PARTING},
    {614, K_THREADING}, {505, K_STOP},
};
// Registered as bitmaps just like kPictures, so a number may not occur in both tables. The same
// kind can: K_PARTING is 613 plain and 498 with dimension lines.
const Entry kDimensioned[] = {
    {487, K_INSERT_ROUGH}, {616, K_INSERT_ROUGH}, {489, K_INSERT_FINISH}, {502, K_INSERT_PLUNGE},
    {503, K_INSERT_ROUND}, {501, K_INSERT_POLYGON}, {504, K_INSERT_RHOMBUS}, {498, K_PARTING},
    {490, K_THREADING},
};

// Works in pixels, not hundredths. The magenta ground stays visible as a frame 2 pixels wide
// around the white sheet.
void PaintTab(CDC& dc, int w, int h, COLORREF c, bool list)
{
    dc.FillSolidRect(0, 0, w, h, RGB(255, 0, 255));
    dc.FillSolidRect(2, 2, w - 4, h - 4, RGB(255, 255, 255));
    dc.FillSolidRect(2, 2, w - 4, 3, c);
    // At 16 by 16 this gives two lines, at y = 7 and 10, which are 8 pixels wide for a list and 4
    // otherwise.
    for (int y = 7; y < h - 3; y += 3)
        dc.FillSolidRect(4, y, list ? w - 8 : (w - 8) / 2, 1, c);
}

void PaintArrow(CDC& dc, int w, int h, bool up)
{
    dc.FillSolidRect(0, 0, w, h, RGB(192, 192, 192));
    CPen pen(PS_SOLID, 1, RGB(0, 0, 0));
    CBrush brush(RGB(0, 0, 128));
    CPen* op = dc.SelectObject(&pen);
    CBrush* ob = dc.SelectObject(&brush);
    // At 16 by 15 the up arrow has its tip at (8, 2) and its base at y = 11; the down arrow has
    // its tip at (8, 12) and its base at y = 3.
    const POINT pts[3] = {{w / 2, up ? 2 : h - 3}, {2, up ? h - 4 : 3}, {w - 3, up ? h - 4 : 3}};
    dc.Polygon(pts, 3);
    dc.SelectObject(ob);
    dc.SelectObject(op);
}

} // namespace

void ToolImages_Register()
{
    // call_once makes a second thread wait until the first has registered everything. If the
    // registration throws, the flag stays unset and the next call tries again.
    static std::once_flag once;
    std::call_once(once, [] {
        // The kind is captured by value, so the painter does not refer to the loop variable.
        for (const Entry& e : kTypeIcons)
            RegisterIconResource(nullptr, e.id, 15, 15, [k = e.kind](CDC& dc, int w, int h) { PaintKind(dc, w, h, k, false); });
        // The position in kOrientIcons is the direction handed to PaintOrientation, so the table
        // must keep the order of kTips: position 8, icon 511, gets the centre.
        for (int i = 0; i < 9; ++i)
            RegisterIconResource(nullptr, kOrientIcons[i], 15, 15, [i](CDC& dc, int w, int h) { PaintOrientation(dc, w, h, i); });
        for (const Entry& e : kPictures)
            RegisterBitmapResource(nullptr, e.id, kToolPictureWidth, kToolPictureHeight,
                                   [k = e.kind](CDC& dc, int w, int h) { PaintKind(dc, w, h, k, false); });
        for (const Entry& e : kDimensioned)
            RegisterBitmapResource(nullptr, e.id, kToolPictureWidth, kToolPictureHeight,
                                   [k = e.kind](CDC& dc, int w, int h) { PaintKind(dc, w, h, k, true); });
        RegisterIconResource(nullptr, IDI_TAB_PARAMS, 16, 16, [](CDC& dc, int w, int h) { PaintTab(dc, w, h, RGB(0, 96, 192), false); });
        RegisterIconResource(nullptr, IDI_TAB_DATABASE_DLG, 16, 16, [](CDC& dc, int w, int h) { PaintTab(dc, w, h, RGB(160, 96, 0), true); });
        RegisterIconResource(nullptr, IDI_TAB_CONDITIONS, 16, 16, [](CDC& dc, int w, int h) { PaintTab(dc, w, h, RGB(0, 160, 64), false); });
        RegisterIconResource(nullptr, IDI_TAB_DATABASE, 16, 16, [](CDC& dc, int w, int h) { PaintTab(dc, w, h, RGB(128, 0, 128), true); });
        RegisterIconResource(nullptr, IDI_TAB_USED, 16, 16, [](CDC& dc, int w, int h) { PaintTab(dc, w, h, RGB(192, 0, 0), true); });
        RegisterBitmapResource(nullptr, IDB_APP_UP, 16, 15, [](CDC& dc, int w, int h) { PaintArrow(dc, w, h, true); });
        RegisterBitmapResource(nullptr, IDB_APP_DOWN, 16, 15, [](CDC& dc, int w, int h) { PaintArrow(dc, w, h, false); });
        // At 16 by 15 the folder's body is 12 by 9 pixels from (1, 4), with a 6 by 2 tab directly
        // above its left end.
        RegisterBitmapResource(nullptr, IDB_APP_OPEN, 16, 15, [](CDC& dc, int w, int h) {
            dc.FillSolidRect(0, 0, w, h, RGB(192, 192, 192));
            dc.FillSolidRect(1, 4, w - 4, h - 6, RGB(230, 200, 80));
            dc.FillSolidRect(1, 2, 6, 2, RGB(230, 200, 80));
        });
        // Painted in layers, so the order matters: the blue disk first, then the white label at
        // its top and the grey shutter, which reaches the disk's lower edge.
        RegisterBitmapResource(nullptr, IDB_APP_SAVE, 16, 15, [](CDC& dc, int w, int h) {
            dc.FillSolidRect(0, 0, w, h, RGB(192, 192, 192));
            dc.FillSolidRect(1, 1, w - 2, h - 2, RGB(0, 0, 128));
            dc.FillSolidRect(4, 1, w - 8, 5, RGB(255, 255, 255));
            dc.FillSolidRect(4, 9, w - 8, h - 10, RGB(160, 160, 160));
        });
    });
}
