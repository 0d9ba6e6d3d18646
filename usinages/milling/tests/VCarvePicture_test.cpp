// The picture of V-carved glyphs: outlines, medial chains and the V-carving path of "A", "g",
// "&" and "é" of DejaVu Sans, drawn on the off-screen OpenGL context, written to
// docs/images/v_carving_glyphs.png (MIVO_DOC_IMAGES=1).
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "GlyphOutlines.h"
#include "VCarveRig.h"
#include "geometry/DocDrawState.h"
#include "geometry/ElemDraw.h"
#include "geometry/GraphicViewState.h"
#include "geometry/LayerColors.h"
#include "geometry/Matrix44.h"
#include "geometry/Segment_type.h"
#include "gl/OffscreenGL.h"
#include "milling/MedialAxis.h"
#include "ui/UiTest.h"

using namespace glyph_test;

namespace {

// The inherited run supplies the operation and its 90-degree cutter with the default cut length of
// 50, so the test only enters contours and runs the strategy.
struct CarvePicture : ::testing::Test, vcarve_rig::VCarveRun {};

// Counts exact matches on red, green and blue and ignores the fourth byte. A pixel blended with
// the background is not counted, so the thresholds below hold for fully coloured pixels.
int CountColour(const std::vector<unsigned char>& px, COLORREF c)
{
    int n = 0;
    for (size_t i = 0; i + 3 < px.size(); i += 4)
        n += px[i] == GetRValue(c) && px[i + 1] == GetGValue(c) && px[i + 2] == GetBValue(c);
    return n;
}

}  // namespace

TEST_F(CarvePicture, GlyphsWithTheirAxesAndPaths)
{
    GlyphReader reader(DejaVuPath("DejaVuSans.ttf"), 20.0, 0.005);
    ASSERT_TRUE(reader.Ok());
    std::vector<CContourSample> all;
    std::vector<std::vector<CMedialChain>> axes;
    double x = 0;
    // x is the pen position: a glyph is read at its final place, and the next starts 2 units after
    // its advance. Outlines, chains and path therefore share one coordinate system and need no
    // shift when drawn.
    for (unsigned code : {unsigned('A'), unsigned('g'), unsigned('&'), 0xE9u}) {
        double advance = 0;
        const std::vector<CContourSample> g = reader.Outline(code, x, 0, &advance);
        std::vector<CMedialChain> chains;
        ASSERT_TRUE(Compute_Medial_Chains(g, chains));
        axes.push_back(std::move(chains));
        all.insert(all.end(), g.begin(), g.end());
        x += advance + 2;
    }
    SetContours(all);
    ASSERT_EQ(RunStrategy(16, 0.0, 20.0), 1);

    // Two rows: above, the outlines with their medial chains; below, with the carving path.
    const double row = 26;
    const int W = 900, H = 740;
    // The height follows from the width so that a unit has the same size in both directions: a
    // span of 90 units across 900 pixels gives 90 * 740 / 900 = 74 units over 740 pixels.
    const double x0 = -2, x1 = x + 1, y0 = -6 - row, y1 = y0 + (x1 - x0) * H / W;
    COffscreenGL gl;
    ASSERT_TRUE(gl.Create(W, H) && gl.MakeCurrent()) << "no OSMesa context";
    CDocDrawState doc;
    doc.MakeDisplayPens();
    CGraphicViewState graphic;
    doc.SetGraphicView(&graphic);
    SetCurrentUsinagesDoc(&doc);
    InitGLState();
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_DEPTH_TEST);
    glClearColor(20 / 255.0f, 30 / 255.0f, 60 / 255.0f, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glViewport(0, 0, W, H);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(x0, x1, y0, y1, -1000, 1000);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    CMatrix44 view;
    // The outlines as geometry.
    std::vector<std::unique_ptr<CSegment_type>> outline;
    // The modulo joins the last point to the first, since a contour sample does not repeat its
    // start.
    for (const CContourSample& c : all)
        for (size_t i = 0; i < c.size(); ++i)
            outline.emplace_back(new CSegment_type(c[i], c[(i + 1) % c.size()]));
    for (double dy : {0.0, -row}) {
        glPushMatrix();
        glTranslated(0, dy, 0);
        for (auto& s : outline)
            s->DrawGL(&view, 11);
        glPopMatrix();
    }
    // The medial chains, yellow.
    glColor3ub(255, 220, 0);
    // With the depth test off, what is drawn later covers what is there, so the chains come after
    // the outlines.
    glLineWidth(1);
    for (const auto& chains : axes)
        for (const CMedialChain& ch : chains)
            for (const CMedialPointList& l : ch) {
                glBegin(GL_LINE_STRIP);
                for (const CMedialPoint& p : l)
                    glVertex3d(p.x, p.y, 0.5);
                glEnd();
            }
    // The V-carving path as machining moves.
    doc.SetCurrentFeed(-1);
    // The attribute stack does not hold the matrix: the shift to the lower row stays in force
    // after glPopAttrib, so anything drawn later would land there too.
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glTranslated(0, -row, 0);
    for (POSITION pos = op->path->GetHeadPosition(); pos;)
        op->path->GetNext(pos)->DrawGL(&view, 0);
    glPopAttrib();
    glFinish();
    const std::vector<unsigned char> px = gl.ReadPixels();
    // The three counts show that outlines, chains and path all reached the image. The chains are
    // lines one pixel wide, hence their lower threshold.
    EXPECT_GT(CountColour(px, GetGeometryLayerColor()), 1000);
    EXPECT_GT(CountColour(px, RGB(255, 220, 0)), 300);
    EXPECT_GT(CountColour(px, GetMachiningsLayerColor()), 1000);
    // Into docs/images when asked (MIVO_DOC_IMAGES=1): a test run leaves the work tree as it is.
    const std::filesystem::path docs = std::filesystem::path(MIVO_TEST_SOURCE_DIR) / ".." / ".." / ".." / "docs" / "images";
    EXPECT_TRUE(gl.SavePng(UiTestDocImagePath(docs.string(), "v_carving_glyphs.png")));
    // The current document points at the local doc, so it is cleared before doc goes out of scope.
    // The checks since it was set are EXPECT ones, which let a failing run get here.
    SetCurrentUsinagesDoc(nullptr);
    gl.DoneCurrent();
}
