// GDI drawing of elements into a memory device context, checked by pixels and by the
// objects left selected.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "geometry/DocDrawState.h"
#include "geometry/GraphicViewState.h"
#include "geometry/LayerColors.h"
#include "geometry/Arc_type.h"
#include "geometry/ElemDraw.h"
#include "geometry/Goto_type.h"
#include "geometry/Matrix44.h"
#include "geometry/Point_type.h"
#include "geometry/Polyline_type.h"
#include "geometry/ProgramOriginElem.h"
#include "geometry/Referentiel.h"
#include "geometry/SelRectElem.h"
#include "geometry/Segment_type.h"
#include "geometry/Tech_infos_type.h"
#include "ui/DC.h"
#include "ui/GdiObjects.h"

namespace {

constexpr int WDrawGDI = 200, HDrawGDI = 200;
constexpr COLORREF kWhite = RGB(255, 255, 255);

// A white memory image; the view puts the model origin at the image centre, y upward,
// 'zoom' pixels per millimetre.
class GdiImage : public ::testing::Test {
protected:
    // The start pen and brush have colours of their own, so a pixel tells whether the drawing used
    // the selected object or chose another. The side direction is state shared outside the
    // fixture; it is set to +x here for the arrow of point kind 6 and put back to zero in
    // TearDown.
    void SetUp() override
    {
        ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
        ASSERT_TRUE(bmp.CreateCompatibleBitmap(&dc, WDrawGDI, HDrawGDI));
        oldBmp = dc.SelectObject(&bmp);
        Clear();
        SetZoom(1.0);
        doc.MakeDisplayPens();
        startPen.CreatePen(PS_SOLID, 1, RGB(10, 20, 30));
        startBrush.CreateSolidBrush(RGB(0, 0, 200));
        dc.SelectObject(&startPen);
        dc.SelectObject(&startBrush);
        GetSideDirection() = CVector(1, 0, 0);
    }
    void TearDown() override
    {
        GetSideDirection() = CVector();
        // The bitmap has to leave the context before the members are destroyed, since GDI does not
        // delete a bitmap properly while it is selected.
        dc.SelectObject(oldBmp);
    }
    void Clear() { dc.FillSolidRect(0, 0, WDrawGDI, HDrawGDI, kWhite); }
    // Starts from a new matrix so that nothing of an earlier view remains. A model point (x, y)
    // lands on (100 + z * x, 100 - z * y): at zoom 2 the point (40, 0) goes to pixel (180, 100).
    void SetZoom(double z)
    {
        view = CMatrix44();
        view.m[0] = z;
        view.m[5] = -z;
        view.SetTranslation(100, 100, 0);
    }
    // Pixels that are not white, as (x, y) pairs.
    std::set<std::pair<int, int>> Inked()
    {
        std::set<std::pair<int, int>> s;
        for (int y = 0; y < HDrawGDI; ++y)
            for (int x = 0; x < WDrawGDI; ++x)
                if (dc.GetPixel(x, y) != kWhite)
                    s.insert({x, y});
        return s;
    }
    // Compares the addresses of the selected objects, so a different pen of the same colour would
    // also fail. The text passed in names the case in the failure message.
    void ExpectStartObjectsSelected(const char* what)
    {
        EXPECT_EQ(dc.GetCurrentPen(), &startPen) << what;
        EXPECT_EQ(dc.GetCurrentBrush(), &startBrush) << what;
    }

    CDC dc;
    CBitmap bmp;
    CBitmap* oldBmp = nullptr;
    CMatrix44 view;
    CDocDrawState doc;
    CPen startPen;
    CBrush startBrush;
};

} // namespace

TEST_F(GdiImage, PointKind15DrawsNothingAndSelectsNoPen)
{
    CPoint_type p(0, 0, 0, 15);
    p.DrawGDI(&doc, &dc, &view, 2);
    EXPECT_TRUE(Inked().empty());
    ExpectStartObjectsSelected("kind 15");
}

TEST_F(GdiImage, PointKinds0And18AreOnePixelDots)
{
    // Kind 200 has no marker of its own and falls back to the same dot as 0 and 18. The image is
    // cleared for each kind because exactly one inked pixel is expected.
    for (BYTE kind : {0, 18, 200}) {
        Clear();
        CPoint_type p(10.5, 20.5, 0, kind);  // window (110.5, 79.5): truncated to (110, 79)
        p.DrawGDI(&doc, &dc, &view, 2);
        const auto ink = Inked();
        ASSERT_EQ(ink.size(), 1u) << int(kind);
        EXPECT_EQ(*ink.begin(), std::make_pair(110, 79)) << int(kind);
        EXPECT_EQ(dc.GetPixel(110, 79), RGB(255, 0, 0)) << "draw type 2 is the red pen";
    }
}

TEST_F(GdiImage, PointKind5IsTwoDiagonalsOfFivePixels)
{
    CPoint_type p(0, 0, 0, 5);
    p.DrawGDI(&doc, &dc, &view, 3);
    const auto ink = Inked();
    int maxd = 0;
    for (const auto& q : ink) {
        const int dx = q.first - 100, dy = q.second - 100;
        EXPECT_EQ(std::abs(dx), std::abs(dy)) << dx << "," << dy;
        maxd = std::max(maxd, std::abs(dx));
        EXPECT_EQ(dc.GetPixel(q.first, q.second), RGB(0, 0, 75));
    }
    // A full cross reaching 5 pixels each way has 21 pixels. GDI leaves out the last pixel of a
    // line, so the limits are looser: at least 18 pixels in total, and the four arms are checked
    // at distance 4, not 5.
    EXPECT_EQ(maxd, 5);
    EXPECT_GE(ink.size(), 18u);
    EXPECT_TRUE(ink.count({104, 104}) && ink.count({96, 104}) && ink.count({104, 96}) && ink.count({96, 96}) &&
                ink.count({100, 100}))
        << [&] { std::string t; for (auto& q : ink) t += std::to_string(q.first - 100) + "," + std::to_string(q.second - 100) + " "; return t; }();
    ExpectStartObjectsSelected("kind 5");
}

TEST_F(GdiImage, FilledMarkersKeepTheCurrentBrushForDrawTypes8_3_2)
{
    struct Case {
        BYTE kind;
        int drawType;
        COLORREF centre;
    } cases[] = {
        {8, 8, RGB(0, 0, 200)},   {9, 3, RGB(0, 0, 200)},  {14, 2, RGB(0, 0, 200)},
        {8, 254, RGB(0, 255, 0)}, {9, 0, RGB(255, 0, 0)},  {14, 1, RGB(0, 255, 255)},
    };
    // The first three cases use draw types 8, 3 and 2 and must show the blue start brush at the
    // centre. The other three use a fill belonging to the marker: green for kind 8, red for 9 and
    // cyan for 14.
    for (const Case& c : cases) {
        Clear();
        CPoint_type p(0, 0, 0, c.kind);
        p.DrawGDI(&doc, &dc, &view, c.drawType);
        // Kind 14 has its dot centred on the point; kinds 8 and 9 too.
        EXPECT_EQ(dc.GetPixel(100, 100), c.centre) << int(c.kind) << " type " << c.drawType;
        ExpectStartObjectsSelected("filled marker");
    }
}

TEST_F(GdiImage, Kind6ArrowUsesTheCurrentBrushOnlyForDrawTypes8_3_2)
{
    CPoint_type p(0, 0, 0, 6);
    // Pixel 125 is 25 pixels along the arrow and therefore inside it, while 145, tested below, is
    // past its tip at 140. The type 8 arrow takes the blue start brush, the type 254 one is filled
    // in red.
    p.DrawGDI(&doc, &dc, &view, 8);
    // The arrow runs 40 pixels along the side direction (+x).
    EXPECT_EQ(dc.GetPixel(125, 100), RGB(0, 0, 200));
    Clear();
    p.DrawGDI(&doc, &dc, &view, 254);
    EXPECT_EQ(dc.GetPixel(125, 100), RGB(255, 0, 0));
    EXPECT_EQ(dc.GetPixel(145, 100), kWhite);
    ExpectStartObjectsSelected("kind 6");
    // A zero side direction gives a degenerate arrow and still the circle.
    GetSideDirection() = CVector();
    Clear();
    p.DrawGDI(&doc, &dc, &view, 2);
    EXPECT_FALSE(Inked().empty());
    EXPECT_EQ(dc.GetPixel(125, 100), kWhite);
}

TEST_F(GdiImage, EveryDrawingLeavesThePreviousPenAndBrushSelected)
{
    CPoint_type withOwn(0, 0, 0, 5);
    withOwn.GetAttributes().SetColor(RGB(0, 128, 0));
    // The document has no graphic view here, so draw types 1, 11 and 12 also have to give back the
    // start pen; with a view attached they leave its saved pen selected instead. Kinds run past
    // the last special one to include the fallback.
    for (int kind = 0; kind <= 19; ++kind)
        for (int type : {0, 1, 2, 3, 8, 11, 12, 254}) {
            CPoint_type p(1, 2, 0, static_cast<BYTE>(kind));
            p.DrawGDI(&doc, &dc, &view, type);
            ExpectStartObjectsSelected("point");
        }
    CSegment_type s(CVector(-50, 0, 0), CVector(50, 10, 0));
    CArc_type a(CVector(30, 0, 0), CVector(0, 30, 0), 1, CVector(0, 0, 0));
    CVector pts[3] = {CVector(0, 0, 0), CVector(10, 10, 0), CVector(20, 0, 0)};
    CPolyline_type pl(3, pts);
    CProgramOriginElem origin;
    CReferentiel frame;
    CGraphicElem* elems[] = {&withOwn, &s, &a, &pl, &origin, &frame};
    for (CGraphicElem* e : elems)
        for (int type : {0, 1, 2, 3, 8, 11, 12}) {
            e->DrawGDI(&doc, &dc, &view, type);
            ExpectStartObjectsSelected("element");
        }
    // The element's own pen draws in its colour.
    Clear();
    // Pixel (103, 103) lies on a diagonal of the kind 5 cross, three pixels from its centre, and
    // shows the colour set in the attributes.
    withOwn.DrawGDI(&doc, &dc, &view, 0);
    EXPECT_EQ(dc.GetPixel(103, 103), RGB(0, 128, 0));
}

TEST_F(GdiImage, ToolPathPensFollowTheView)
{
    // Draw types 1, 11 and 12 select the view's saved pen first and hand it back.
    CGraphicViewState graphic;
    CPen saved(PS_SOLID, 1, RGB(1, 2, 3));
    graphic.SetSavedPen(&saved);
    doc.SetGraphicView(&graphic);
    CSegment_type s(CVector(-50, 0, 0), CVector(50, 0, 0));
    for (int type : {1, 11, 12}) {
        // The start pen is selected again on each pass, because the previous drawing left the
        // saved pen in the context and the check would then pass without any change of pen.
        dc.SelectObject(&startPen);
        s.DrawGDI(&doc, &dc, &view, type);
        EXPECT_EQ(dc.GetCurrentPen(), &saved) << type;
    }
    // The view is detached before the colour checks, so that the document no longer refers to the
    // local view and its saved pen.
    doc.SetGraphicView(nullptr);
    // Rapid feed: the link-move colour; a feed: the machining colour.
    Clear();
    dc.SelectObject(&startPen);
    doc.SetCurrentFeed(0);
    s.DrawGDI(&doc, &dc, &view, 1);
    // The link pen is dotted, so this check also depends on pixel 100 falling on a drawn part of a
    // line that starts at pixel 50. Moving the segment could put a gap there.
    EXPECT_EQ(dc.GetPixel(100, 100), GetLinkMovesLayerColor());
    Clear();
    doc.SetCurrentFeed(500);
    s.DrawGDI(&doc, &dc, &view, 1);
    EXPECT_EQ(dc.GetPixel(100, 100), GetMachiningsLayerColor());
    // Without a document nothing is selected: the current pen draws.
    Clear();
    s.DrawGDI(nullptr, &dc, &view, 2);
    EXPECT_EQ(dc.GetPixel(100, 100), RGB(10, 20, 30));
}

TEST_F(GdiImage, MovesAreColouredByTheirFeedAndTechnologyRecordsSetIt)
{
    // The document's feed is 1000, yet the first move must come out as a rapid one: each move
    // draws with its own feed and then sets the old one back. The first constructor argument is 0
    // for the rapid move and 1 for the cutting move.
    doc.SetCurrentFeed(1000);
    CGoto_type rapid(0, 50, 10, 0, 0);
    rapid.SetStartPoint(-50, 10, 0);
    CGoto_type cut(1, 50, -10, 0, 800);
    cut.SetStartPoint(-50, -10, 0);
    rapid.DrawGDI(&doc, &dc, &view, 0);
    cut.DrawGDI(&doc, &dc, &view, 0);
    int link = 0, machining = 0;
    // The moves lie at Y 10 and -10, which are rows 90 and 110, and cover columns 50 to 150.
    // Sampling 60 to 139 keeps clear of the ends, so a solid line gives 80 hits, and a dotted one
    // clearly fewer.
    for (int x = 60; x < 140; ++x) {
        link += dc.GetPixel(x, 90) == GetLinkMovesLayerColor();
        machining += dc.GetPixel(x, 110) == GetMachiningsLayerColor();
    }
    EXPECT_GT(link, 20);
    EXPECT_LT(link, 70) << "the link pen is dotted";
    EXPECT_EQ(machining, 80);
    EXPECT_EQ(doc.GetCurrentFeed(), 1000) << "the move sets the feed back";
    ExpectStartObjectsSelected("moves");

    // A feed record sets the document's feed and leaves its pen for the moves after it.
    CTech_infos_type feed(0, 0.0);
    // Unlike a move, the record does not restore what it changes: the feed goes from 1000 to 0 and
    // the new pen stays selected, so drawing order matters for the elements that follow.
    feed.DrawGDI(&doc, &dc, &view, 0);
    EXPECT_EQ(doc.GetCurrentFeed(), 0);
    EXPECT_NE(dc.GetCurrentPen(), &startPen);
    // Draw type 3 or the dedicated pen: the record changes nothing.
    dc.SelectObject(&doc.GetDedicatedPen());
    CTech_infos_type feed2(0, 300.0);
    feed2.DrawGDI(&doc, &dc, &view, 0);
    EXPECT_EQ(doc.GetCurrentFeed(), 0);
    EXPECT_EQ(dc.GetCurrentPen(), &doc.GetDedicatedPen());
    dc.SelectObject(&startPen);
    feed2.DrawGDI(&doc, &dc, &view, 3);
    EXPECT_EQ(doc.GetCurrentFeed(), 0);
    // A zero-length move draws nothing.
    Clear();
    // Start and end are both (5, 5), so the move has no direction and no length to draw.
    CGoto_type still(1, 5, 5, 0, 100);
    still.SetStartPoint(5, 5, 0);
    still.DrawGDI(&doc, &dc, &view, 2);
    EXPECT_TRUE(Inked().empty());
}

TEST_F(GdiImage, FrameAxesKeepTheirPixelLengthAtEveryZoom)
{
    CReferentiel frame;
    // Two zooms are enough to tell pixel lengths from model lengths: at 3.5 an axis of 30 pixels
    // is only about 8.6 mm long, and an axis fixed in millimetres would fail one of the passes.
    for (double zoom : {1.0, 3.5}) {
        // XY view: X 30 pixels right, Y 45 pixels up.
        SetZoom(zoom);
        Clear();
        frame.DrawGDI(&doc, &dc, &view, 2);
        int maxX = 0, minY = HDrawGDI;
        for (const auto& q : Inked()) {
            maxX = std::max(maxX, q.first);
            minY = std::min(minY, q.second);
        }
        EXPECT_NEAR(maxX - 100, 30, 1) << zoom;
        EXPECT_NEAR(100 - minY, 45, 1) << zoom;
        // XZ view: Z goes up the screen, 70 pixels.
        CMatrix44 xz;
        // The rows are the images of the model axes. X goes right, Y goes into the depth and
        // vanishes on screen, and Z goes to negative window Y, which is upward. The longest upward
        // reach therefore belongs to the Z axis here.
        xz.SetRows(CVector(zoom, 0, 0), CVector(0, 0, zoom), CVector(0, -zoom, 0));
        xz.SetTranslation(100, 100, 0);
        Clear();
        frame.DrawGDI(&doc, &dc, &xz, 2);
        minY = HDrawGDI;
        for (const auto& q : Inked())
            minY = std::min(minY, q.second);
        EXPECT_NEAR(100 - minY, 70, 1) << zoom;
    }
}

TEST_F(GdiImage, ArcPointCountAndChordTolerance)
{
    // A circle 80 pixels in radius on screen: 200 points, every drawn pixel on the circle.
    CArc_type circle;
    circle.SetCircle(CVector(40, 0, 0), CVector(0, 0, 0), CVector(0, 0, 1));
    SetZoom(2.0);
    circle.DrawGDI(&doc, &dc, &view, 2);
    const auto ink = Inked();
    // A one-pixel outline of radius 80 has about 450 pixels, so more than 400 means that the
    // circle is closed. The allowance of 2.5 pixels below covers the sag of the chords and the
    // rounding to whole pixels.
    EXPECT_GT(ink.size(), 400u);
    for (const auto& q : ink)
        EXPECT_NEAR(std::hypot(q.first - 100.0, q.second - 100.0), 80.0, 2.5);
    // A circle 10000 pixels in radius: exactly 200 points.
    CArc_type large;
    large.SetCircle(CVector(5000, 0, 0), CVector(0, 0, 0), CVector(0, 0, 1));
    // The radius of 5000 mm at zoom 2 reaches the upper limit of 200 points, while the smaller
    // circle stays below it.
    EXPECT_EQ(GdiArcPointCount(large, view, true), 200u);
    EXPECT_LT(GdiArcPointCount(circle, view, true), 200u);
    // Strong zoom: one pixel is 1e-5 mm, the tolerance stays 0.0005.
    CArc_type small(CVector(0.001, 0, 0), CVector(0, 0.001, 0), 1, CVector(0, 0, 0));
    // The last argument decides whether the lower limit applies: with true the tolerance does not
    // fall below 0.0005 mm, with false it follows the pixel size, 1 / 100000 mm.
    SetZoom(1e5);
    EXPECT_DOUBLE_EQ(GdiArcChordTolerance(small, view, true), 0.0005);
    EXPECT_NEAR(GdiArcChordTolerance(small, view, false), 1e-5, 1e-12);
    // Seen from afar an arc has few points.
    SetZoom(0.01);
    EXPECT_LE(GdiArcPointCount(circle, view, true), 3u);
}

TEST_F(GdiImage, WindowSelectionTest)
{
    // The box is in window pixels and corresponds to model coordinates from -50 to 50 on both
    // axes. In the table below mode 2 asks for an element wholly inside and mode 3 for one wholly
    // outside; mode 4 answers the opposite of 3, and mode 5 the opposite of 2. The segment
    // crossing the edge is thus neither inside nor outside, and modes 4 and 5 both accept it.
    const CVector box[2] = {CVector(50, 50, 0), CVector(150, 150, 0)};
    CSegment_type across(CVector(0, 0, 0), CVector(100, 0, 0));   // window (100,100)-(200,100)
    CSegment_type inside(CVector(-10, 0, 0), CVector(10, 10, 0));
    CSegment_type outside(CVector(70, 70, 0), CVector(90, 90, 0));
    struct Case {
        CGraphicElem* e;
        int answers[4];  // modes 2, 3, 4, 5
    } cases[] = {
        {&across, {0, 0, 1, 1}},
        {&inside, {1, 0, 1, 0}},
        {&outside, {0, 1, 0, 1}},
    };
    for (const Case& c : cases)
        for (int mode = 2; mode <= 5; ++mode)
            EXPECT_EQ(c.e->HitTest(mode, box, &view, nullptr), c.answers[mode - 2]) << mode;
    // The reported point is on the segment, at the window edge.
    CVector at;
    // The point comes back in model coordinates although the box is given in pixels, so it is
    // compared with the segment's own ends, 0 and 100.
    across.HitTest(4, box, &view, &at);
    EXPECT_NEAR(at.y, 0, 1e-9);
    EXPECT_GE(at.x, 0);
    EXPECT_LE(at.x, 100);

    CArc_type big;
    big.SetCircle(CVector(30, 0, 0), CVector(0, 0, 0), CVector(0, 0, 1));
    CArc_type tiny;
    tiny.SetCircle(CVector(10, 0, 0), CVector(0, 0, 0), CVector(0, 0, 1));
    // The radius of 30 spans pixels 70 to 130 and fits in the box. The radius of 70 further down
    // spans 30 to 170 and crosses its edges, so it is accepted by mode 4 and refused by mode 2.
    EXPECT_EQ(big.HitTest(2, box, &view, nullptr), 1);
    EXPECT_EQ(tiny.HitTest(3, box, &view, nullptr), 0);
    CArc_type crossing;
    crossing.SetCircle(CVector(70, 0, 0), CVector(0, 0, 0), CVector(0, 0, 1));
    EXPECT_EQ(crossing.HitTest(4, box, &view, nullptr), 1);
    EXPECT_EQ(crossing.HitTest(2, box, &view, nullptr), 0);

    // The last vertex is at pixel 180, beyond the edge at 150, while the first is at the centre,
    // so the polyline is partly inside.
    CVector pts[3] = {CVector(0, 0, 0), CVector(40, 0, 0), CVector(80, 0, 0)};
    CPolyline_type pl(3, pts);
    EXPECT_EQ(pl.HitTest(4, box, &view, nullptr), 1);
    EXPECT_EQ(pl.HitTest(2, box, &view, nullptr), 0);
    // A polyline with one vertex has no segment to test; its vertex is in the box, so it must not
    // be reported as outside.
    CPolyline_type single(1, pts);
    EXPECT_EQ(single.HitTest(3, box, &view, nullptr), 0);
    CPoint_type p(0, 0, 0);
    EXPECT_EQ(p.HitTest(2, box, &view, nullptr), 1);
    CPoint_type far(90, 0, 0);
    EXPECT_EQ(far.HitTest(3, box, &view, nullptr), 1);
}

TEST_F(GdiImage, SelectionRectangleOutlineAndFill)
{
    // The corners are window pixels and do not pass through the view: taken as model points, (40,
    // 40) would appear at (140, 60).
    CSelRectElem r(40, 40, 160, 120);
    // As constructed: the outline is transparent, the fill blends at alpha 100.
    r.DrawGDI(&doc, &dc, &view, 0);
    const COLORREF fill = dc.GetPixel(100, 80);
    EXPECT_NE(fill, kWhite);
    EXPECT_EQ(dc.GetPixel(40, 39), kWhite);
    // The fill's green channel of 200 is laid over white at alpha 100: (200 * 100 + 255 * 155) /
    // 255 is about 233. One unit is allowed for rounding.
    EXPECT_NEAR(GetGValue(fill), (200 * 100 + 255 * 155) / 255.0, 1);
    EXPECT_EQ(dc.GetPixel(30, 80), kWhite);
    // Fill alpha 0: only the outline.
    Clear();
    // After the corners come the dash flag, the outline and fill colours, and the outline and fill
    // opacities. The outline is opaque here and the fill has no opacity, so the inside stays
    // white.
    r.SetRect(40, 40, 160, 120, 0, RGB(200, 0, 0), RGB(0, 200, 0), 255, 0);
    r.DrawGDI(&doc, &dc, &view, 0);
    EXPECT_EQ(dc.GetPixel(100, 80), kWhite);
    EXPECT_EQ(dc.GetPixel(100, 40), RGB(200, 0, 0));
    EXPECT_EQ(dc.GetPixel(40, 80), RGB(200, 0, 0));
    ExpectStartObjectsSelected("rectangle");
}

TEST(SelRectAndConstrLine, ProtocolAnswers)
{
    CSelRectElem r(1, 2, 3, 4);
    r.SetRect(1, 2, 3, 4, 1, RGB(1, 1, 1), RGB(2, 2, 2), 9, 8);
    r.GetAttributes().SetColor(77);
    // The clone takes over the corners and the attributes but not the style given to SetRect: the
    // dash flag, the outline colour and the fill opacity come back with their constructor values,
    // 0, RGB(200, 100, 130) and 100.
    std::unique_ptr<CGraphicElem> c(r.Clone());
    const CSelRectElem& rc = static_cast<const CSelRectElem&>(*c);
    EXPECT_EQ(rc.GetRect().right, 3);
    EXPECT_EQ(rc.GetRect().bottom, 4);
    EXPECT_EQ(rc.IsDashed(), 0);
    EXPECT_EQ(rc.GetOutlineColor(), RGB(200, 100, 130));
    EXPECT_EQ(rc.GetFillAlpha(), 100);
    EXPECT_EQ(c->GetAttributes().GetColor(), 77);
    EXPECT_EQ(r.GetType(), 50);

    CSegment_type seg(CVector(1, 2, 0), CVector(4, 6, 0));
    CConstrLineElem l(&seg);
    EXPECT_TRUE(l.GetPoint().IsEqual(CVector(1, 2, 0)));
    // The direction is the end minus the start, (4 - 1, 6 - 2), and is kept at its length of 5
    // without being normalised.
    EXPECT_TRUE(l.GetDirection().IsEqual(CVector(3, 4, 0)));
    EXPECT_EQ(l.GetType(), 51);
    const int pick[2] = {0, 0};
    CMatrix44 id;
    // This very large distance is the answer for an element that cannot be picked, so it loses
    // against a real distance in a search for the nearest element.
    EXPECT_EQ(l.PickDistance(pick, &id, nullptr, 5), 999999999999.0);
    EXPECT_EQ(r.PickDistance(pick, &id, nullptr, 5), 999999999999.0);
    // The box is large enough to hold both elements, so a 0 in the four modes shows that they take
    // no part in window selection at all.
    const CVector box[2] = {CVector(-1e9, -1e9, 0), CVector(1e9, 1e9, 0)};
    for (int mode = 2; mode <= 5; ++mode) {
        EXPECT_EQ(l.HitTest(mode, box, &id, nullptr), 0);
        EXPECT_EQ(r.HitTest(mode, box, &id, nullptr), 0);
    }
    CConstrLineElem other(CVector(9, 9, 9), CVector(0, 1, 0));
    other.CopyGeometry(l);
    EXPECT_TRUE(other.GetDirection().IsEqual(CVector(3, 4, 0)));
    other.CopyGeometry(r);  // another type: nothing copied
    EXPECT_TRUE(other.GetPoint().IsEqual(CVector(1, 2, 0)));
}

#include "ui/UiTest.h"
#include "ui/Wnd.h"

// The line has no ends of its own, so its drawing needs the size of the context's window to know
// how far to extend. The first part checks the case without a window, the second a real window.
TEST(ConstrLineGdi, CrossesTheWholeWindowAndNeedsOne)
{
    CDocDrawState doc;
    doc.MakeDisplayPens();
    CMatrix44 view;
    view.m[5] = -1;
    view.SetTranslation(100, 100, 0);
    CConstrLineElem line(CVector(0, 0, 0), CVector(1, 0, 0));
    line.GetAttributes().SetColor(RGB(0, 0, 255));
    // A memory context has no window: nothing is drawn.
    {
        CDC mem;
        ASSERT_TRUE(mem.CreateCompatibleDC(nullptr));
        CBitmap bmp;
        ASSERT_TRUE(bmp.CreateCompatibleBitmap(&mem, 50, 50));
        CBitmap* old = mem.SelectObject(&bmp);
        mem.FillSolidRect(0, 0, 50, 50, kWhite);
        // The view is moved to the centre of the 50-pixel bitmap so that the line, if it were
        // drawn, would run along row 25. White pixels there then prove that nothing was drawn, not
        // that the line missed the image.
        CMatrix44 v = view;
        v.SetTranslation(25, 25, 0);
        line.DrawGDI(&doc, &mem, &v, 0);
        for (int x = 0; x < 50; ++x)
            EXPECT_EQ(mem.GetPixel(x, 25), kWhite);
        mem.SelectObject(old);
    }
    UiTestReset();
    CWnd wnd;
    ASSERT_TRUE(wnd.Create(nullptr, "Vue", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 200, 200), nullptr, 0));
    // Pending events are handled first so that the window has been created and shown before its
    // context is requested.
    UiTestProcessEvents();
    CRect rc;
    wnd.GetClientRect(&rc);
    CDC* dc = wnd.GetDC();
    ASSERT_NE(dc, nullptr);
    // Window surfaces cannot be read back here: the drawing runs and leaves the pen as it was.
    CPen start(PS_SOLID, 1, RGB(1, 2, 3));
    CPen* before = dc->SelectObject(&start);
    line.DrawGDI(&doc, dc, &view, 0);
    EXPECT_EQ(dc->GetCurrentPen(), &start);
    // The start pen is a local object, so the previous pen goes back into the context before the
    // context is released and the pen is destroyed.
    dc->SelectObject(before);
    wnd.ReleaseDC(dc);
    wnd.DestroyWindow();
}

TEST(ConstrLineGdi, ExtensionToTheWindow)
{
    struct Case {
        CVector p1, p2, e1, e2;
    } cases[] = {
        // Slanted: both ends move onto the left and right edges along the line.
        {CVector(50, 50, 0.2), CVector(60, 55, 0.3), CVector(0, 25, 0.2), CVector(200, 125, 0.3)},
        // Within one pixel of vertical: the ends take the bottom and top, x kept.
        {CVector(30.2, 50, 0), CVector(30.9, 80, 0), CVector(30.2, 180, 0), CVector(30.9, 0, 0)},
        // Already beyond the edges: kept.
        {CVector(-10, 0, 0), CVector(210, 0, 0), CVector(-10, 0, 0), CVector(210, 0, 0)},
    };
    for (const Case& c : cases) {
        CVector a = c.p1, b = c.p2;
        // The last four arguments are the left, bottom, right and top edges. In the first case the
        // slope is 5 / 10, so going from X 50 to 0 lowers Y from 50 to 25, and going on to 200
        // raises it to 125; each end keeps its Z. In the second the ends differ by 0.7 in X, less
        // than a pixel, so the first goes to the bottom and the second to the top whatever their
        // order in Y.
        ExtendConstrLine(a, b, 0, 180, 200, 0);
        EXPECT_NEAR(a.Dist(c.e1), 0, 1e-9) << a.x << "," << a.y;
        EXPECT_NEAR(b.Dist(c.e2), 0, 1e-9) << b.x << "," << b.y;
    }
}
