// A small drawing (segments, arcs, a spline, point markers, a frame, a tool path with rapids
// and feeds) drawn through GDI and through OpenGL, written as PNG files into the build tree.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "geometry/DocDrawState.h"
#include "geometry/GraphicViewState.h"
#include "geometry/LayerColors.h"
#include "geometry/Arc_type.h"
#include "geometry/ElemDraw.h"
#include "geometry/Goto_type.h"
#include "geometry/Matrix44.h"
#include "geometry/Point_type.h"
#include "geometry/Referentiel.h"
#include "geometry/Segment_type.h"
#include "geometry/Spline_type.h"
#include "geometry/Tech_infos_type.h"
#include "gl/OffscreenGL.h"
#include "gl/wgl.h"
#include "ui/DC.h"
#include "ui/GdiObjects.h"

namespace {

// At 2 pixels per millimetre the picture shows 200 x 150 mm; the geometry below is laid out to fit
// that area.
constexpr int W = 400, H = 300;

// Owns the elements that both the GDI and the OpenGL pass draw, so the two pictures come from the
// same objects. The order in path matters: a CTech_infos_type sets the current feed for the moves
// after it.
struct Drawing {
    std::vector<std::unique_ptr<CGraphicElem>> geometry;  // drawn with draw type 11
    std::vector<std::unique_ptr<CGraphicElem>> path;      // drawn with draw type 0
    CReferentiel frame;

    Drawing()
    {
        // A pocket outline: segments and arcs, in model millimetres, origin bottom left.
        geometry.emplace_back(new CSegment_type(CVector(40, 20, 0), CVector(160, 20, 0)));
        // A rounded corner of radius 20: both end points lie 20 from the centre (160, 40). The
        // outline runs counter-clockwise, with each piece starting where the one before ends, and
        // the last arc closes it at (40, 20).
        geometry.emplace_back(new CArc_type(CVector(160, 20, 0), CVector(180, 40, 0), 1, CVector(160, 40, 0)));
        geometry.emplace_back(new CSegment_type(CVector(180, 40, 0), CVector(180, 100, 0)));
        geometry.emplace_back(new CArc_type(CVector(180, 100, 0), CVector(160, 120, 0), 1, CVector(160, 100, 0)));
        geometry.emplace_back(new CSegment_type(CVector(160, 120, 0), CVector(40, 120, 0)));
        geometry.emplace_back(new CArc_type(CVector(40, 120, 0), CVector(20, 100, 0), 1, CVector(40, 100, 0)));
        geometry.emplace_back(new CSegment_type(CVector(20, 100, 0), CVector(20, 40, 0)));
        geometry.emplace_back(new CArc_type(CVector(20, 40, 0), CVector(40, 20, 0), 1, CVector(40, 40, 0)));
        CMatrix44 at;
        at.SetTranslation(8, 8, 0);
        frame.SetPlacement(at);
        CArc_type* hole = new CArc_type;
        // First a point on the circle, then the centre, then the normal: radius 10 around (50,
        // 60).
        hole->SetCircle(CVector(60, 60, 0), CVector(50, 60, 0), CVector(0, 0, 1));
        // The vector's unique_ptr takes over the raw pointer here, so hole must not be deleted
        // elsewhere.
        geometry.emplace_back(hole);
        const CVector wave[5] = {CVector(110, 50, 0), CVector(125, 75, 0), CVector(140, 50, 0), CVector(155, 75, 0),
                                 CVector(170, 50, 0)};
        geometry.emplace_back(new CSpline_type(wave, 5));
        const BYTE kinds[] = {1, 3, 5, 8, 9, 10, 11, 12, 14, 6};
        // The bound must equal the length of kinds. The markers stand at x = 25 to 160 on y = 135,
        // between the outline's top at 120 and the picture's edge at 150.
        for (int i = 0; i < 10; ++i)
            geometry.emplace_back(new CPoint_type(25 + 15 * i, 135, 0, kinds[i]));
        // Rapid to the start, plunge, two cutting passes, rapid away.
        auto move = [this](signed char type, CVector a, CVector b, double feed) {
            // b goes to the constructor as the end point, and a is set afterwards as the start.
            CGoto_type* g = new CGoto_type(type, b.x, b.y, b.z, feed);
            g->SetStartPoint(a.x, a.y, a.z);
            path.emplace_back(g);
        };
        // Feed 0 precedes the rapids and 600 the cutting moves; the element must come before the
        // moves it applies to.
        path.emplace_back(new CTech_infos_type(0, 0.0));
        move(0, CVector(0, 0, 50), CVector(30, 30, 5), 0);
        path.emplace_back(new CTech_infos_type(0, 600.0));
        // Changes only z, so seen from above this move collapses to a point.
        move(1, CVector(30, 30, 5), CVector(30, 30, -2), 600);
        move(1, CVector(30, 30, -2), CVector(170, 30, -2), 600);
        move(1, CVector(170, 30, -2), CVector(170, 110, -2), 600);
        move(1, CVector(170, 110, -2), CVector(30, 110, -2), 600);
        // Returns to (30, 30), closing a 140 x 80 mm rectangle at z = -2.
        move(1, CVector(30, 110, -2), CVector(30, 30, -2), 600);
        path.emplace_back(new CTech_infos_type(0, 0.0));
        move(0, CVector(30, 30, -2), CVector(30, 30, 50), 0);
        move(0, CVector(30, 30, 50), CVector(190, 140, 50), 0);
    }
};

// The image as RGBA rows, top first.
std::vector<unsigned char> BitmapRgba(CBitmap& bmp)
{
    std::vector<unsigned char> bgrx(static_cast<size_t>(W) * H * 4);
    // The buffer assumes four bytes per pixel and rows without padding, in the order blue, green,
    // red, unused.
    bmp.GetBitmapBits(static_cast<DWORD>(bgrx.size()), bgrx.data());
    std::vector<unsigned char> rgba(bgrx.size());
    for (size_t i = 0; i < bgrx.size(); i += 4) {
        rgba[i] = bgrx[i + 2];
        rgba[i + 1] = bgrx[i + 1];
        rgba[i + 2] = bgrx[i];
        // GDI does not maintain the fourth byte, so alpha is set to opaque here.
        rgba[i + 3] = 255;
    }
    return rgba;
}

int CountColour(const std::vector<unsigned char>& rgba, COLORREF c)
{
    int n = 0;
    // Needs an exact match on three channels; a blended or smoothed edge pixel is not counted.
    for (size_t i = 0; i + 3 < rgba.size(); i += 4)
        n += rgba[i] == GetRValue(c) && rgba[i + 1] == GetGValue(c) && rgba[i + 2] == GetBValue(c);
    return n;
}

} // namespace

TEST(DrawingImages, GdiAndOpenGLPictures)
{
    Drawing d;
    CDocDrawState doc;
    doc.MakeDisplayPens();
    CGraphicViewState graphic;
    doc.SetGraphicView(&graphic);
    // Dark blue background as the view shows it; 2 pixels per millimetre, y upward.
    const COLORREF background = RGB(20, 30, 60);

    CDC dc;
    ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
    CBitmap bmp;
    ASSERT_TRUE(bmp.CreateCompatibleBitmap(&dc, W, H));
    CBitmap* oldBmp = dc.SelectObject(&bmp);
    dc.FillSolidRect(0, 0, W, H, background);
    CMatrix44 view;
    // Maps x to 2x and y to 300 - 2y, since GDI rows grow downward: model (40, 20) lands on pixel
    // (80, 260).
    view.m[0] = 2;
    view.m[5] = -2;
    view.SetTranslation(0, H, 0);
    CBrush grey(RGB(127, 127, 127));
    CBrush* oldBrush = dc.SelectObject(&grey);
    // A unit vector (0.36 + 0.64 = 1) for the side marker, kind 6. It is global state and is reset
    // at the end.
    GetSideDirection() = CVector(0.6, 0.8, 0);
    for (auto& e : d.geometry)
        e->DrawGDI(&doc, &dc, &view, 11);
    d.frame.DrawGDI(&doc, &dc, &view, 2);
    // Neither 0 nor 600, so the first feed element of the path always brings a change.
    doc.SetCurrentFeed(-1);
    for (auto& e : d.path)
        e->DrawGDI(&doc, &dc, &view, 0);
    // grey and bmp are destroyed before dc, so both must be deselected first; GDI objects should
    // not be deleted while selected.
    dc.SelectObject(oldBrush);
    dc.SelectObject(oldBmp);
    std::vector<unsigned char> gdi = BitmapRgba(bmp);
    // The outline's straight sides alone are 360 mm, or 720 pixels, and the cutting rectangle 880,
    // so 500 leaves room for overlaps. Rapids get a far lower bound.
    EXPECT_GT(CountColour(gdi, GetGeometryLayerColor()), 500);
    EXPECT_GT(CountColour(gdi, GetMachiningsLayerColor()), 500);
    EXPECT_GT(CountColour(gdi, GetLinkMovesLayerColor()), 30);
    EXPECT_GT(CountColour(gdi, RGB(255, 0, 0)), 30);

    COffscreenGL gl;
    if (!gl.Create(W, H) || !gl.MakeCurrent())
        GTEST_FAIL() << "no OSMesa context";
    // The GDI picture, written through the context's PNG writer.
    glClear(GL_COLOR_BUFFER_BIT);
    std::vector<unsigned char> flipped(gdi.size());
    // glDrawPixels expects the bottom row first while the GDI image starts at the top: row 0 goes
    // to row 299.
    for (int y = 0; y < H; ++y)
        std::copy(gdi.begin() + static_cast<long>(y) * W * 4, gdi.begin() + static_cast<long>(y + 1) * W * 4,
                  flipped.begin() + static_cast<long>(H - 1 - y) * W * 4);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // With both matrices at identity, (-1, -1) is the viewport's lower left corner. A position
    // outside the view volume would be invalid and glDrawPixels would then draw nothing.
    glRasterPos2d(-1, -1);
    glDrawPixels(W, H, GL_RGBA, GL_UNSIGNED_BYTE, flipped.data());
    glFinish();
    const std::string dir = MIVO_BINARY_DIR;
    EXPECT_TRUE(gl.SavePng(dir + "/drawing_gdi.png"));

    // The same drawing through OpenGL.
    SetCurrentUsinagesDoc(&doc);
    InitGLState();
    glDisable(GL_TEXTURE_2D);
    // glClearColor takes 0 to 1, so red 20 becomes about 0.078.
    glClearColor(GetRValue(background) / 255.0f, GetGValue(background) / 255.0f, GetBValue(background) / 255.0f, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glViewport(0, 0, W, H);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // Gives the same 2 pixels per millimetre as the GDI matrix, with y already upward: (40, 20) is
    // again column 80, 40 pixels above the bottom edge.
    glOrtho(0, W / 2.0, 0, H / 2.0, -1000, 1000);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    for (auto& e : d.geometry)
        e->DrawGL(&view, 11);
    d.frame.DrawGL(&view, 2);
    // Both passes share doc, so the feed is reset to start the path from the same value as in the
    // GDI pass.
    doc.SetCurrentFeed(-1);
    // Keeps state set along the path from outliving it, while letting it carry over from one
    // element to the next.
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    for (auto& e : d.path)
        e->DrawGL(&view, 0);
    glPopAttrib();
    glFinish();
    EXPECT_TRUE(gl.SavePng(dir + "/drawing_gl.png"));
    const std::vector<unsigned char> glpx = gl.ReadPixels();
    EXPECT_GT(CountColour(glpx, GetGeometryLayerColor()), 300);
    EXPECT_GT(CountColour(glpx, GetMachiningsLayerColor()), 300);
    EXPECT_GT(CountColour(glpx, RGB(255, 0, 0)), 30);
    // doc is a local, so the global pointer must be cleared before it goes out of scope.
    SetCurrentUsinagesDoc(nullptr);
    GetSideDirection() = CVector();
    gl.DoneCurrent();
}
