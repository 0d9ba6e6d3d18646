// OpenGL drawing of elements on an off-screen context: state balance and read-back pixels.
#include <gtest/gtest.h>

#include <cmath>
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
#include "geometry/Polyline_type.h"
#include "geometry/ProgramOriginElem.h"
#include "geometry/Referentiel.h"
#include "geometry/SelRectElem.h"
#include "geometry/Segment_type.h"
#include "geometry/Tech_infos_type.h"
#include "gl/OffscreenGL.h"
#include "gl/wgl.h"

namespace {

// At() and SetUp() repeat this size as literals (100, 99 and the ±100 projection), so a new value
// must be carried into them too, or model positions no longer match pixels.
constexpr int kSizeDrawGL = 200;
constexpr COLORREF kWhiteDrawGL = RGB(255, 255, 255);

// A 200 x 200 context, one pixel per millimetre, the model origin at the centre.
class GLDraw : public ::testing::Test {
protected:
    void SetUp() override
    {
        // GTEST_FAIL returns from SetUp, and gtest then skips the test body but still runs
        // TearDown. That is why TearDown asks IsCurrent() before releasing the context.
        if (!gl.Create(kSizeDrawGL, kSizeDrawGL) || !gl.MakeCurrent())
            GTEST_FAIL() << "no OSMesa context";
        InitGLState();
        // Comes after InitGLState so that texturing is off whatever that call sets, and the
        // colours read back are plain drawing colours.
        glDisable(GL_TEXTURE_2D);
        glViewport(0, 0, kSizeDrawGL, kSizeDrawGL);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        // 200 model units across 200 pixels gives one unit per pixel, the same scale as
        // SetPixelSize(1.0) below. The two must agree for lengths given in pixels to land where
        // the tests look.
        glOrtho(-100, 100, -100, 100, -1000, 1000);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        Clear();
        doc.MakeDisplayPens();
        graphic.SetPixelSize(1.0);
        doc.SetGraphicView(&graphic);
        // DrawGL takes no document argument, so the document is set globally. It points at a
        // fixture member, and TearDown must clear it before that member is destroyed.
        SetCurrentUsinagesDoc(&doc);
        // Global as well; the kind 6 marker test expects its arrow along +x because of this value.
        GetSideDirection() = CVector(1, 0, 0);
    }
    void TearDown() override
    {
        SetCurrentUsinagesDoc(nullptr);
        GetSideDirection() = CVector();
        if (gl.IsCurrent())
            gl.DoneCurrent();
    }
    void Clear()
    {
        glClearColor(1, 1, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    // Pixel at model (x, y).
    COLORREF At(int x, int y)
    {
        glFinish();
        // Rows count from the top. Model (0, 0) maps to column 100, row 99, the pixel covering 0
        // to 1 in both axes. A line at a whole-number y therefore runs on the border of two pixel
        // rows, which is why tests accept both y and y - 1. Valid x and y are -100 to 99, and one
        // less at either end for Near().
        return gl.GetPixel(100 + x, 99 - y);
    }
    // Whether the pixel at model (x, y) or one of its eight neighbours has the colour.
    bool Near(int x, int y, COLORREF c)
    {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (At(x + dx, y + dy) == c)
                    return true;
        return false;
    }
    int CountNonWhite()
    {
        glFinish();
        const std::vector<unsigned char> px = gl.ReadPixels();
        int n = 0;
        // Compares red, green and blue exactly and ignores alpha, so a faintly tinted pixel counts
        // as drawn.
        for (size_t i = 0; i + 3 < px.size(); i += 4)
            n += !(px[i] == 255 && px[i + 1] == 255 && px[i + 2] == 255);
        return n;
    }
    struct Depths {
        GLint modelview = 0, projection = 0, attrib = 0, mode = 0;
        bool operator==(const Depths& o) const
        {
            return modelview == o.modelview && projection == o.projection && attrib == o.attrib && mode == o.mode;
        }
    };
    // Taken before and after a draw and compared: a missing pop shows as a larger depth, an extra
    // pop as a smaller one, and a forgotten glMatrixMode as a different mode.
    static Depths ReadDepths()
    {
        Depths d;
        glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &d.modelview);
        glGetIntegerv(GL_PROJECTION_STACK_DEPTH, &d.projection);
        glGetIntegerv(GL_ATTRIB_STACK_DEPTH, &d.attrib);
        glGetIntegerv(GL_MATRIX_MODE, &d.mode);
        return d;
    }

    COffscreenGL gl;
    CDocDrawState doc;
    CGraphicViewState graphic;
    CMatrix44 view;
};

} // namespace

TEST_F(GLDraw, EveryDrawLeavesTheMatrixAndAttributeStacksBalanced)
{
    // Declared before elems so that it is destroyed after them; the elements still hold its
    // address when the test ends.
    CReferentiel frame;
    CMatrix44 placed;
    placed.SetRotation(2, 0.3);
    placed.SetTranslation(5, 5, 0);
    frame.SetPlacement(placed);

    std::vector<std::unique_ptr<CGraphicElem>> elems;
    // Goes through marker kinds 0 to 19, including kind 0, which draws nothing but must still
    // leave the stacks alone.
    for (int kind = 0; kind <= 19; ++kind)
        elems.emplace_back(new CPoint_type(10, 10, 0, static_cast<BYTE>(kind)));
    elems.emplace_back(new CSegment_type(CVector(-50, 0, 0), CVector(50, 10, 0)));
    elems.emplace_back(new CArc_type(CVector(30, 0, 0), CVector(0, 30, 0), 1, CVector(0, 0, 0)));
    CVector pts[3] = {CVector(0, 0, 0), CVector(10, 10, 0), CVector(20, 0, 0)};
    elems.emplace_back(new CPolyline_type(3, pts));
    // A polyline without points, the empty case.
    elems.emplace_back(new CPolyline_type());
    elems.emplace_back(new CProgramOriginElem());
    elems.emplace_back(new CReferentiel());
    elems.emplace_back(new CSelRectElem(10, 10, 50, 60));
    elems.emplace_back(new CConstrLineElem(CVector(0, 0, 0), CVector(1, 1, 0)));
    // Runs along the viewing axis and so projects to a single point, the degenerate case beside
    // the slanted line above.
    elems.emplace_back(new CConstrLineElem(CVector(0, 0, 0), CVector(0, 0, 1)));
    elems.emplace_back(new CGoto_type(1, 10, 10, 0, 100));
    // The constructor takes the end point and feed; the start is set separately. The cast is valid
    // because the element just added is a CGoto_type.
    static_cast<CGoto_type*>(elems.back().get())->SetStartPoint(-10, 0, 0);
    // Read once, before the loops. A draw that leaks a level also fails the later comparisons, so
    // the first reported failure names the culprit.
    const Depths start = ReadDepths();
    for (bool withFrame : {false, true})
        for (auto& e : elems) {
            e->GetAttributes().SetReferential(withFrame ? &frame : nullptr);
            // 30 elements, with and without a frame, in nine draw types make 540 draws.
            for (int type : {0, 1, 2, 3, 8, 11, 12, 14, 20}) {
                e->DrawGL(&view, type);
                EXPECT_TRUE(ReadDepths() == start) << int(e->GetType()) << " type " << type << " frame " << withFrame;
                // glGetError clears the flag it returns, so asking after each draw ties an error
                // to the element that raised it.
                EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR))
                    << int(e->GetType()) << " type " << type << " frame " << withFrame
                    << (e->GetType() == 1 ? " kind " + std::to_string(static_cast<CPoint_type*>(e.get())->GetKind()) : std::string());
            }
        }
}

TEST_F(GLDraw, MarkerPointSizeDoesNotLeakOutOfTheDraw)
{
    for (BYTE kind : {2, 6, 8, 9, 11, 14, 4, 10, 30}) {
        // 2.0 differs from OpenGL's default of 1.0, so a draw that resets the size to the default,
        // not to the previous value, fails too. Setting it in each pass keeps one kind's leak from
        // reaching the next.
        glPointSize(2.0f);
        CPoint_type p(0, 0, 0, kind);
        p.DrawGL(&view, 0);
        GLfloat size = 0;
        glGetFloatv(GL_POINT_SIZE, &size);
        EXPECT_EQ(size, 2.0f) << int(kind);
    }
}

TEST_F(GLDraw, PointMarkers)
{
    // Kind 0 draws nothing in OpenGL; kind 8 is a green dot of size 9; kind 1 a red star.
    CPoint_type zero(0, 0, 0, 0);
    zero.DrawGL(&view, 2);
    EXPECT_EQ(CountNonWhite(), 0);
    CPoint_type green(0, 0, 0, 8);
    green.DrawGL(&view, 2);
    EXPECT_EQ(At(0, 0), RGB(0, 255, 0));
    // A dot of size 9 reaches about 4 pixels from its centre, so 10 pixels away must still be
    // background.
    EXPECT_EQ(At(10, 0), kWhiteDrawGL);
    Clear();
    CPoint_type star(0, 0, 0, 1);
    star.DrawGL(&view, 0);
    EXPECT_TRUE(Near(0, 5, RGB(255, 0, 0)));
    EXPECT_TRUE(Near(4, 4, RGB(255, 0, 0)));
    EXPECT_FALSE(Near(0, 10, RGB(255, 0, 0)));
    // Kind 6: the arrow 30 pixels along the side direction.
    Clear();
    CPoint_type side(0, 0, 0, 6);
    side.DrawGL(&view, 0);
    // The side direction is (1, 0, 0) and a pixel is one unit, so the arrow spans x = 0 to 30: x =
    // 20 lies on it, x = -20 on the opposite side.
    EXPECT_TRUE(Near(20, 0, RGB(255, 0, 0)));
    EXPECT_FALSE(Near(-20, 0, RGB(255, 0, 0)));
}

TEST_F(GLDraw, SegmentInDrawType2IsRed)
{
    CSegment_type s(CVector(-80, 20, 0), CVector(80, 20, 0));
    s.DrawGL(&view, 2);
    int red = 0;
    // The 140 columns from -70 to 69 stay ten units inside the segment's ends, so end-point
    // rasterisation has no influence and a single gap lowers the count.
    for (int x = -70; x < 70; ++x)
        red += At(x, 20) == RGB(255, 0, 0) || At(x, 19) == RGB(255, 0, 0);
    EXPECT_EQ(red, 140);
    EXPECT_EQ(At(0, 40), kWhiteDrawGL);
}

TEST_F(GLDraw, LinkMoveIsStippledInTheLinkColour)
{
    // A non-zero start value, so the 0 checked below can only come from drawing the feed element.
    doc.SetCurrentFeed(1000);
    CTech_infos_type feed(0, 0.0);
    CGoto_type link(0, 80, -20, 0, 0);
    link.SetStartPoint(-80, -20, 0);
    CGoto_type cut(1, 80, 20, 0, 500);
    cut.SetStartPoint(-80, 20, 0);
    // Encloses the whole run: GL state set by the feed element and the moves stays in force
    // between them and ends at the pop.
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    feed.DrawGL(&view, 0);
    EXPECT_EQ(doc.GetCurrentFeed(), 0);
    link.DrawGL(&view, 0);
    cut.DrawGL(&view, 0);
    glPopAttrib();
    int on = 0, off = 0, machining = 0;
    const COLORREF linkColour = GetLinkMovesLayerColor();
    // 128 columns hold 16 stipple periods of 8 pixels, hence 64 lit and 64 dark. The tolerance of
    // 8 is one period. The cutting move is solid and must light all 128.
    for (int x = -64; x < 64; ++x) {
        const bool lit = At(x, -20) == linkColour || At(x, -21) == linkColour;
        on += lit;
        off += !lit;
        machining += At(x, 20) == GetMachiningsLayerColor() || At(x, 19) == GetMachiningsLayerColor();
    }
    // 0xF0F0: four pixels on, four off.
    EXPECT_NEAR(on, 64, 8);
    EXPECT_NEAR(off, 64, 8);
    EXPECT_EQ(machining, 128);
}

TEST_F(GLDraw, ConstructionLines)
{
    // Pointing at the viewer: nothing, also through a frame.
    CReferentiel frame;
    CConstrLineElem atViewer(CVector(10, 10, 0), CVector(0, 0, 5));
    const Depths start = ReadDepths();
    atViewer.DrawGL(&view, 0);
    atViewer.GetAttributes().SetReferential(&frame);
    atViewer.DrawGL(&view, 0);
    EXPECT_TRUE(ReadDepths() == start);
    EXPECT_EQ(CountNonWhite(), 0);
    // A slanted one crosses the whole viewport in its own colour.
    CConstrLineElem slanted(CVector(0, 0, 0), CVector(1, 0.5, 0));
    slanted.GetAttributes().SetColor(RGB(0, 0, 255));
    slanted.DrawGL(&view, 0);
    // With slope 0.5, x = -96 gives y = -48. The direction vector is barely over one unit long, so
    // pixels this far out show that the line is extended to the viewport.
    EXPECT_TRUE(Near(-96, -48, RGB(0, 0, 255)));
    EXPECT_TRUE(Near(96, 48, RGB(0, 0, 255)));
    EXPECT_TRUE(Near(0, 0, RGB(0, 0, 255)));
    // A vertical one too.
    Clear();
    // No finite slope here: x stays 30 while y runs over the full height.
    CConstrLineElem vertical(CVector(30, 0, 0), CVector(0, 1, 0));
    vertical.GetAttributes().SetColor(RGB(0, 0, 255));
    vertical.DrawGL(&view, 0);
    EXPECT_TRUE(Near(30, -95, RGB(0, 0, 255)));
    EXPECT_TRUE(Near(30, 95, RGB(0, 0, 255)));
}

TEST_F(GLDraw, SelectionRectangle)
{
    // Outline only with fill alpha 0; the dashed outline follows the 0xFF00 stipple.
    CSelRectElem r(20, 40, 180, 160);
    // Corners are window pixels with y downward: columns 20 to 180 are model x -80 to 80, rows 40
    // to 160 are model y 60 to -60.
    r.SetRect(20, 40, 180, 160, 1, RGB(200, 0, 0), RGB(0, 200, 0), 255, 0);
    r.DrawGL(&view, 0);
    GLint stipple = 0;
    glGetIntegerv(GL_LINE_STIPPLE_PATTERN, &stipple);
    EXPECT_NE(stipple, 0xFF00) << "the stipple is restored with the attributes";
    EXPECT_EQ(At(0, 0), kWhiteDrawGL);
    // The top edge at window row 40 (model y = 60): runs of eight lit pixels.
    int lit = 0, runs = 0;
    bool prev = false;
    for (int x = -76; x < 76; ++x) {
        const bool on = At(x, 60) == RGB(200, 0, 0) || At(x, 59) == RGB(200, 0, 0);
        lit += on;
        // Counts dark-to-lit changes, so a dash adds one however long it is. 152 columns at a
        // period of 16 give 9 runs in integer division, and half the columns, 76, are lit.
        runs += on && !prev;
        prev = on;
    }
    EXPECT_NEAR(lit, 76, 10);
    EXPECT_NEAR(runs, 152 / 16, 2);
    // Filled: the centre takes the fill colour blended at alpha 100.
    Clear();
    r.SetRect(20, 40, 180, 160, 0, RGB(200, 0, 0), RGB(0, 200, 0), 255, 100);
    r.DrawGL(&view, 0);
    const COLORREF c = At(0, 0);
    // Green is 200 at weight 100/255 over white at 155/255, about 233. Red has no fill part, which
    // leaves 255 * 155 / 255 = 155.
    EXPECT_NEAR(GetGValue(c), (200 * 100 + 255 * 155) / 255.0, 3);
    EXPECT_NEAR(GetRValue(c), 155, 3);
}

TEST_F(GLDraw, ArcPointCountFollowsThePixelSize)
{
    CArc_type circle;
    circle.SetCircle(CVector(10000, 0, 0), CVector(0, 0, 0), CVector(0, 0, 1));
    // A radius of 10000 pixels at this scale reaches the upper limit of 200 points.
    EXPECT_EQ(GetGLArcPointCount(&circle), 200u);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // One pixel now covers 1000 units: the radius of 80 shrinks to 0.08 pixel and the radius of
    // 10000 to 10 pixels. The view state's pixel size is still 1.0, so the changed counts come
    // from the projection.
    glOrtho(-1e5, 1e5, -1e5, 1e5, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    CArc_type small;
    small.SetCircle(CVector(80, 0, 0), CVector(0, 0, 0), CVector(0, 0, 1));
    EXPECT_LE(GetGLArcPointCount(&small), 3u);
    EXPECT_LT(GetGLArcPointCount(&circle), 200u);
    GLint mode = 0;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    // The count must leave the matrix mode as it found it, since callers go on issuing matrix
    // calls.
    EXPECT_EQ(mode, GL_MODELVIEW);
}

TEST_F(GLDraw, FrameAxesKeepTheirPixelLength)
{
    CReferentiel frame;
    // 1 and 3.5 units per pixel: an axis of 30 pixels has to be 30 and then 105 units long.
    for (double half : {100.0, 350.0}) {
        Clear();
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(-half, half, -half, half, -1000, 1000);
        glMatrixMode(GL_MODELVIEW);
        frame.DrawGL(&view, 2);
        glFinish();
        int maxX = -1;
        // Scans right from the centre along the two rows that touch y = 0 and keeps the last drawn
        // column. If nothing is drawn, maxX stays -1 and the check fails.
        for (int x = 100; x < kSizeDrawGL; ++x)
            if (gl.GetPixel(x, 99) != kWhiteDrawGL || gl.GetPixel(x, 100) != kWhiteDrawGL)
                maxX = x;
        EXPECT_NEAR(maxX - 100, 30, 1.5) << half;
    }
}

TEST(GLSetup, PixelFormat)
{
    // Left uninitialised, so the fields checked below must be written by InitPixelFormat itself.
    // No GL context is needed, hence the plain TEST.
    PIXELFORMATDESCRIPTOR pfd;
    InitPixelFormat(&pfd);
    EXPECT_EQ(pfd.nSize, 40);
    EXPECT_EQ(pfd.nVersion, 1);
    EXPECT_EQ(pfd.dwFlags, static_cast<DWORD>(PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER | PFD_STEREO_DONTCARE));
    EXPECT_EQ(pfd.cColorBits, 32);
    EXPECT_EQ(pfd.cRedShift, 16);
    EXPECT_EQ(pfd.cAlphaBits, 0);
    EXPECT_EQ(pfd.cAccumBits, 64);
    EXPECT_EQ(pfd.cAccumAlphaBits, 0);
    EXPECT_EQ(pfd.cDepthBits, 32);
    EXPECT_EQ(pfd.cStencilBits, 8);
}

TEST_F(GLDraw, RubberBandErasesThePreviousOutline)
{
    CSelRectElem a(20, 20, 100, 100), b(40, 40, 150, 150);
    a.SetRect(20, 20, 100, 100, 0, RGB(200, 100, 130), RGB(0, 0, 0), 255, 0);
    b.SetRect(40, 40, 150, 150, 0, RGB(200, 100, 130), RGB(0, 0, 0), 255, 0);
    glFinish();
    const std::vector<unsigned char> before = gl.ReadPixels();
    // Outlines are drawn by XOR, so drawing one twice restores the pixels. A null first argument
    // means nothing to erase, a null second one nothing new to draw.
    DrawGLRubberBand(nullptr, &a);
    EXPECT_GT(CountNonWhite(), 200);
    // Over white, the colour (200, 100, 130) shows as 255 XOR each channel: (55, 155, 125).
    DrawGLRubberBand(&a, &b);
    // The first outline is gone, the second shows: top edge of b at window row 40.
    EXPECT_TRUE(Near(0, 60, RGB(55, 155, 125)));  // white XOR the outline colour
    EXPECT_EQ(At(-40, 80), kWhiteDrawGL);               // where a's top edge was
    DrawGLRubberBand(&b, nullptr);
    glFinish();
    // Compares whole images byte for byte, so a single pixel left behind fails.
    EXPECT_TRUE(gl.ReadPixels() == before);
    // Preset to GL_TRUE so that a query that writes nothing cannot pass.
    GLboolean logic = GL_TRUE;
    glGetBooleanv(GL_COLOR_LOGIC_OP, &logic);
    EXPECT_EQ(logic, GL_FALSE);
}
