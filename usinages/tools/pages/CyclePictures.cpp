/*
 * Draws the icons and pictures of the pages with plain GDI calls and registers each drawing
 * routine under a numeric resource id. CyclePictures_Register is the way in: it ties each id and a
 * fixed size to a lambda that calls one of five painters, so a page can then ask for a picture by
 * number. The painters keep no state between calls; each chooses its figure from the id or feed
 * index it receives and builds it from the two line helpers. Registration has to come before a
 * page loads one of these ids, and repeated calls cost nothing.
 */
#include "tools/pages/CyclePictures.h"

#include <mutex>

#include "tools/ToolImages.h"
#include "ui/GdiObjects.h"
#include "ui/Resources.h"

// The index is the feed number that PaintFeed switches on, so the order matters and is not
// numeric: feed 0 is 388 and feed 4 is 380. Both tables end with 389, one picture shared by
// milling and turning. The header's extern declarations give these const arrays external linkage;
// without that include they would be private to this file.
const UINT kFeedBitmapsMill[10] = {388, 381, 382, 383, 380, 384, 385, 386, 387, 389};
const UINT kFeedBitmapsTurn[10] = {472, 473, 474, 475, 476, 477, 478, 479, 480, 389};

namespace {

// LineTo leaves out its end pixel with a thin pen, so a following segment that starts at x1, y1 is
// what fills the joint.
void Segment(CDC& dc, int x0, int y0, int x1, int y1)
{
    dc.MoveTo(x0, y0);
    dc.LineTo(x1, y1);
}

// A line with a head at x1, y1. The head opens backwards along each axis the move has, and a move
// of zero length gets no head.
void Arrow(CDC& dc, int x0, int y0, int x1, int y1)
{
    Segment(dc, x0, y0, x1, y1);
    // Each offset points against the move. From (2, 2) to (12, 2), dx is -3 and dy is 0, so the
    // barbs end at (9, -1) and (9, 5).
    const int dx = x1 > x0 ? -3 : (x1 < x0 ? 3 : 0), dy = y1 > y0 ? -3 : (y1 < y0 ? 3 : 0);
    if (dx)
        Segment(dc, x1, y1, x1 + dx, y1 - 3), Segment(dc, x1, y1, x1 + dx, y1 + 3);
    // A slanting arrow passes both tests. Going down and right, dx and dy are both -3 and the two
    // pairs share the barb to (x1 - 3, y1 - 3), which leaves three distinct barbs.
    if (dy)
        Segment(dc, x1, y1, x1 - 3, y1 + dy), Segment(dc, x1, y1, x1 + 3, y1 + dy);
}

// A small icon: a contour in grey and the move in colour.
void PaintIcon(CDC& dc, int w, int h, int kind)
{
    CPen grey(PS_SOLID, 1, RGB(110, 110, 110)), move(PS_SOLID, 1, RGB(0, 0, 220)), red(PS_SOLID, 2, RGB(200, 0, 0));
    CPen* old = dc.SelectObject(&grey);
    switch (kind) {
    case IDI_PICK:
        dc.SelectObject(&move);
        Segment(dc, 2, 2, 12, 8);
        Segment(dc, 2, 2, 6, 12);
        Segment(dc, 6, 12, 12, 8);
        Segment(dc, 8, 10, 13, 14);
        break;
    case IDI_ENTRY_TYPE1:
        // An entry arc tangent to the wall.
        Segment(dc, 1, h - 3, w - 1, h - 3);
        dc.SelectObject(&move);
        dc.Arc(2, 1, w - 2, 2 * h - 7, w / 2, 1, w - 2, h - 4);
        break;
    case IDI_ENTRY_TYPE2:
        // A direct radius to the wall.
        Segment(dc, 1, h - 3, w - 1, h - 3);
        dc.SelectObject(&move);
        Arrow(dc, w / 2, h / 2 - 2, w / 2, h - 4);
        Segment(dc, 2, h / 2 - 2, w / 2, h / 2 - 2);
        break;
    case IDI_PERPENDICULAR:
        Segment(dc, 1, h - 3, w - 1, h - 3);
        dc.SelectObject(&move);
        Arrow(dc, w / 2, 1, w / 2, h - 4);
        break;
    case IDI_DIRECT:
        Segment(dc, 1, h - 3, w - 1, h - 3);
        dc.SelectObject(&move);
        Arrow(dc, 1, 1, w - 3, h - 4);
        break;
    case IDI_DIRECTION_CONVENTIONAL:
    case IDI_DIRECTION_CLIMB:
        // Equal start and end points make Arc draw the full ellipse, as an outline without filling
        // it. The arrows laid on it tell the three direction icons apart.
        dc.Arc(2, 2, w - 2, h - 2, w - 2, h / 2, w - 2, h / 2);
        dc.SelectObject(&move);
        if (kind == IDI_DIRECTION_CLIMB)
            Arrow(dc, w / 2 - 4, 2, w / 2 + 3, 2);
        else
            Arrow(dc, w / 2 + 4, 2, w / 2 - 3, 2);
        break;
    case IDI_DIRECTION_ANY:
        dc.Arc(2, 2, w - 2, h - 2, w - 2, h / 2, w - 2, h / 2);
        dc.SelectObject(&move);
        Arrow(dc, w / 2 - 4, 2, w / 2 + 3, 2);
        Arrow(dc, w / 2 + 4, h - 3, w / 2 - 3, h - 3);
        break;
    case IDI_LOCKED:
    case IDI_UNLOCKED:
        dc.Rectangle(3, h / 2, w - 3, h - 1);
        dc.SelectObject(kind == IDI_LOCKED ? &red : &move);
        // Arc runs counter-clockwise by default, so going from the right point to the left one
        // draws the upper half, the shackle over the body. Locked and unlocked share the shape and
        // differ by pen alone.
        dc.Arc(5, 1, w - 5, h / 2 + 4, w - 5, h / 2, 5, h / 2);
        break;
    case IDI_SHAPE_LINE:
        Segment(dc, 1, h - 3, w - 1, h - 3);
        dc.SelectObject(&move);
        Segment(dc, 1, h - 3, w - 2, 2);
        break;
    case IDI_SHAPE_ARC:
        Segment(dc, 1, h - 3, w - 1, h - 3);
        dc.SelectObject(&move);
        // The box reaches outside the icon on purpose: at 16 by 16 it spans (-15, 2) to (14, 24),
        // with its centre near the lower left end of the ground line. The visible part is the
        // upper right quarter.
        dc.Arc(1 - w, 2, w - 2, 2 * h - 8, w - 2, h - 3, 1, 2);
        break;
    case IDI_TAB_TRANSITIONS:
        dc.SelectObject(&move);
        Segment(dc, 2, h - 3, 2, 4);
        Segment(dc, 2, 4, w - 3, 4);
        Arrow(dc, w - 3, 4, w - 3, h - 3);
        break;
    default:
        break;
    }
    // The pens are local objects. The old pen must be back in the device context before they are
    // destroyed, because GDI does not allow a selected pen to be deleted. The other painters
    // follow the same rule.
    dc.SelectObject(old);
}

// A corner picture: a contour with its corner and, beside it, the offset path.
void PaintCorner(CDC& dc, int w, int h, UINT id)
{
    dc.FillSolidRect(0, 0, w, h, RGB(255, 255, 255));
    CPen part(PS_SOLID, 2, RGB(90, 90, 90)), path(PS_SOLID, 1, RGB(0, 0, 220));
    CPen* old = dc.SelectObject(&part);
    Segment(dc, 6, h - 4, 6, 10);
    Segment(dc, 6, 10, w - 4, 10);
    dc.SelectObject(&path);
    switch (id) {
    case 548:  // round the corner
        Segment(dc, 2, h - 4, 2, 10);
        // The contour's corner is at (6, 10) and the box is centred on it with radius 4. The path
        // therefore stays 4 pixels away all round and meets its two straight parts at (2, 10) and
        // (6, 6).
        dc.Arc(2, 6, 10, 14, 6, 6, 2, 10);
        Segment(dc, 6, 6, w - 4, 6);
        break;
    case 547:  // sharp corner kept
        Segment(dc, 2, h - 4, 2, 6);
        Segment(dc, 2, 6, w - 4, 6);
        break;
    case 549:  // a minimum radius
        Segment(dc, 2, h - 4, 2, 12);
        dc.Arc(2, 2, 14, 14, 8, 2, 2, 8);
        Segment(dc, 8, 6, w - 4, 6);
        break;
    case 550:  // a minimum chamfer
        Segment(dc, 2, h - 4, 2, 10);
        Segment(dc, 2, 10, 6, 6);
        Segment(dc, 6, 6, w - 4, 6);
        break;
    case 623:  // every pass one way
        for (int y = 14; y < h - 2; y += 5)
            Arrow(dc, 10, y, w - 6, y);
        break;
    case 624:  // the last one reversed
        // Stopping at h - 7 leaves room for the reversed pass at h - 4. With h = 32 the forward
        // arrows are at 14, 19 and 24, and the reversed one at 28.
        for (int y = 14; y < h - 7; y += 5)
            Arrow(dc, 10, y, w - 6, y);
        Arrow(dc, w - 6, h - 4, 10, h - 4);
        break;
    default: {  // 530 to 535: U and V shapes, one way, the other, both
        const bool v = id >= 533;
        // The six ids are two runs of three. 534 gives v true and 4 % 3 = 1, so a V with the
        // right-hand arrow; 535 gives 2, which passes both tests below and draws both arrows.
        const int way = static_cast<int>((id - 530) % 3);
        if (v) {
            Segment(dc, 10, 14, w / 2, h - 4);
            Segment(dc, w / 2, h - 4, w - 6, 14);
        } else {
            Segment(dc, 10, 14, 10, h - 4);
            Segment(dc, 10, h - 4, w - 6, h - 4);
            Segment(dc, w - 6, h - 4, w - 6, 14);
        }
        if (way != 1)
            Arrow(dc, 12, 14, 18, 14);
        if (way != 0)
            Arrow(dc, w - 8, 14, w - 14, 14);
        break;
    }
    }
    dc.SelectObject(old);
}

// A feed picture: the part, the tool and the move of that feed in red.
void PaintFeed(CDC& dc, int w, int h, int feed, bool turning)
{
    dc.FillSolidRect(0, 0, w, h, RGB(255, 255, 255));
    CBrush stock(RGB(200, 200, 210));
    CBrush* oldBrush = dc.SelectObject(&stock);
    CPen edge(PS_SOLID, 1, RGB(90, 90, 90)), move(PS_SOLID, 3, RGB(210, 0, 0));
    CPen* oldPen = dc.SelectObject(&edge);
    dc.Rectangle(10, h / 2, w - 10, h - 10);
    // Turning adds just this line along the bottom; the moves below are the same for both tables.
    if (turning)
        Segment(dc, 4, h - 4, w - 4, h - 4);
    dc.SelectObject(&move);
    // At 150 by 100 the block runs from (10, 50) to (140, 90), x0 is 37, x1 is 112 and top is 50.
    // The plunge of feed 4 then goes from y = 40 to y = 62, through the surface.
    const int x0 = w / 4, x1 = 3 * w / 4, top = h / 2, up = 12;
    switch (feed) {
    case 0: Arrow(dc, 12, up, x1, up); break;                 // rapid
    case 1: Arrow(dc, x0, top, x1, top); break;               // work
    case 2: Arrow(dc, x0, up, x0, top - 10); break;           // approach
    case 3: Arrow(dc, x1, top - 10, x1, up); break;           // retraction
    case 4: Arrow(dc, x0, top - 10, x0, top + 12); break;     // plunge
    case 5: Arrow(dc, x1, top + 12, x1, top - 10); break;     // rise
    case 6: Arrow(dc, x0, top + 6, x0 + 20, top + 6); break;  // step over
    case 7: Arrow(dc, 10, top + 4, 10, h - 12); break;        // edges
    // Indexes 8 and 9 both end here and show the same move.
    default: Arrow(dc, x0, h - 14, x1, h - 14); break;        // last pass
    }
    dc.SelectObject(oldPen);
    dc.SelectObject(oldBrush);
}

} // namespace

namespace {

// The turning direction icons (32 x 32): a workpiece edge and the move along it; the ids of
// each trio are "aval", "opp" and "both ways", horizontal for the outside and inside sides,
// vertical for the faces.
void PaintTurnDirection(CDC& dc, int w, int h, UINT id)
{
    CPen grey(PS_SOLID, 2, RGB(110, 110, 110)), move(PS_SOLID, 2, RGB(0, 0, 220));
    CPen* old = dc.SelectObject(&grey);
    const bool vertical = (id >= 514 && id <= 516) || (id >= 521 && id <= 523);
    int kind = 0;   // 0 aval, 1 opp, 2 both
    // The first trio is not contiguous: 458, 460 and 517. That is why 517 sits with the ids that
    // draw both ways. 458, 514, 518 and 521 reach the default and keep kind 0.
    switch (id) {
    case 460: case 515: case 519: case 522: kind = 1; break;
    case 516: case 517: case 520: case 523: kind = 2; break;
    default: break;
    }
    // Ids from 518 up cut a notch 10 pixels wide and 8 deep into the edge.
    const bool groove = id >= 518;
    if (vertical) {
        Segment(dc, w - 6, 3, w - 6, h - 3);
        if (groove)
            Segment(dc, w - 6, h / 2 - 5, w - 14, h / 2 - 5), Segment(dc, w - 14, h / 2 - 5, w - 14, h / 2 + 5),
                Segment(dc, w - 14, h / 2 + 5, w - 6, h / 2 + 5);
        dc.SelectObject(&move);
        if (kind != 1)
            Arrow(dc, w / 2 - 4, 4, w / 2 - 4, h - 5);
        if (kind != 0)
            Arrow(dc, w / 2 + 2, h - 5, w / 2 + 2, 4);
    } else {
        Segment(dc, 3, h - 6, w - 3, h - 6);
        if (groove)
            Segment(dc, w / 2 - 5, h - 6, w / 2 - 5, h - 14), Segment(dc, w / 2 - 5, h - 14, w / 2 + 5, h - 14),
                Segment(dc, w / 2 + 5, h - 14, w / 2 + 5, h - 6);
        dc.SelectObject(&move);
        // Each arrow is skipped for the opposite kind alone, so kind 2 passes both tests and gets
        // both arrows.
        if (kind != 1)
            Arrow(dc, w - 5, h / 2 - 4, 4, h / 2 - 4);
        if (kind != 0)
            Arrow(dc, 4, h / 2 + 2, w - 5, h / 2 + 2);
    }
    dc.SelectObject(old);
}

// The thread pictures (48 x 32): the thread's teeth and the infeed of the passes. Threads
// 626 to 629: radial, to the left, to the right, alternate. Special threads 617 to 622: the
// strategies of Part's order (middle out, right to left, left to right, contouring variants).
void PaintThread(CDC& dc, int w, int h, UINT id)
{
    CPen grey(PS_SOLID, 1, RGB(90, 90, 90)), move(PS_SOLID, 1, RGB(0, 0, 220));
    CPen* old = dc.SelectObject(&grey);
    const int base = h - 6;
    // Whole teeth only, 12 wide and 12 high: a width of 48 gives four, starting at 0, 12, 24 and
    // 36.
    for (int x = 0; x + 12 <= w; x += 12) {
        Segment(dc, x, base, x + 6, base - 12);
        Segment(dc, x + 6, base - 12, x + 12, base);
    }
    dc.SelectObject(&move);
    const int cx = w / 2;
    switch (id) {
    case 626: Arrow(dc, cx, 2, cx, base - 12); break;
    case 627: Arrow(dc, cx + 8, 2, cx - 2, base - 12); break;
    case 628: Arrow(dc, cx - 8, 2, cx + 2, base - 12); break;
    case 629: Arrow(dc, cx - 8, 2, cx, base - 12); Arrow(dc, cx + 8, 2, cx + 1, base - 12); break;
    case 619: Arrow(dc, cx, 4, cx - 10, 4); Arrow(dc, cx, 4, cx + 10, 4); break;
    case 617: Arrow(dc, w - 4, 4, 4, 4); break;
    case 618: Arrow(dc, 4, 4, w - 4, 4); break;
    case 622: Arrow(dc, 4, base - 14, cx - 1, 6); Arrow(dc, w - 4, base - 14, cx + 1, 6); break;
    case 620: Arrow(dc, w - 4, base - 14, 4, base - 14); break;
    case 621: Arrow(dc, 4, base - 14, w - 4, base - 14); break;
    default: break;
    }
    dc.SelectObject(old);
}

} // namespace

void CyclePictures_Register()
{
    // Each page may call this when it opens; the flag makes the registrations run a single time,
    // also with several threads.
    static std::once_flag once;
    std::call_once(once, [] {
        ToolImages_Register();
        // The id is captured by value, because the lambda can run long after the loop variable is
        // gone. The later loops do the same.
        for (UINT id : {UINT(IDI_TAB_TRANSITIONS), UINT(IDI_PICK), UINT(IDI_PERPENDICULAR), UINT(IDI_DIRECT),
                        UINT(IDI_DIRECTION_CONVENTIONAL), UINT(IDI_DIRECTION_CLIMB), UINT(IDI_DIRECTION_ANY),
                        UINT(IDI_LOCKED), UINT(IDI_UNLOCKED), UINT(IDI_SHAPE_LINE), UINT(IDI_SHAPE_ARC),
                        UINT(IDI_ENTRY_TYPE1), UINT(IDI_ENTRY_TYPE2)})
            RegisterIconResource(nullptr, id, 16, 16, [id](CDC& dc, int w, int h) { PaintIcon(dc, w, h, static_cast<int>(id)); });
        for (UINT id : {530u, 531u, 532u, 533u, 534u, 535u, 547u, 548u, 549u, 550u, 623u, 624u})
            RegisterBitmapResource(nullptr, id, 48, 32, [id](CDC& dc, int w, int h) { PaintCorner(dc, w, h, id); });
        // Stops at 9, not 10: index 9 is the shared 389 in both tables, registered once below
        // without the turning line.
        for (int i = 0; i < 9; ++i) {
            RegisterBitmapResource(nullptr, kFeedBitmapsMill[i], 150, 100,
                                   [i](CDC& dc, int w, int h) { PaintFeed(dc, w, h, i, false); });
            RegisterBitmapResource(nullptr, kFeedBitmapsTurn[i], 150, 100,
                                   [i](CDC& dc, int w, int h) { PaintFeed(dc, w, h, i, true); });
        }
        for (UINT id : {458u, 460u, 514u, 515u, 516u, 517u, 518u, 519u, 520u, 521u, 522u, 523u})
            RegisterIconResource(nullptr, id, 32, 32, [id](CDC& dc, int w, int h) { PaintTurnDirection(dc, w, h, id); });
        for (UINT id : {626u, 627u, 628u, 629u, 617u, 618u, 619u, 620u, 621u, 622u})
            RegisterBitmapResource(nullptr, id, 48, 32, [id](CDC& dc, int w, int h) { PaintThread(dc, w, h, id); });
        RegisterBitmapResource(nullptr, 389, 150, 100, [](CDC& dc, int w, int h) { PaintFeed(dc, w, h, 9, false); });
    });
}
