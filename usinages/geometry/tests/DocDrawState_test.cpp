// The document's pens and OpenGL draw modes.
#include <gtest/gtest.h>

#include "geometry/DocDrawState.h"
#include "geometry/LayerColors.h"
#include "geometry/PenAndLStyles.h"
#include "gl/OffscreenGL.h"
#include "gl/wgl.h"
#include "ui/GdiObjects.h"

namespace {

// OpenGL returns the channels as fractions from 0 to 1. Adding 0.5 before the cut to int gives the
// nearest byte, so a 75 that comes back as 74.9999 is still 75. A context must be current.
COLORREF CurrentColour()
{
    GLfloat c[4];
    glGetFloatv(GL_CURRENT_COLOR, c);
    return RGB(static_cast<int>(c[0] * 255 + 0.5), static_cast<int>(c[1] * 255 + 0.5), static_cast<int>(c[2] * 255 + 0.5));
}

} // namespace

TEST(DocPens, DisplayAndLayerPens)
{
    CDocDrawState doc;
    doc.MakeDisplayPens();
    LOGPEN lp;
    doc.GetHighlightPen().GetLogPen(&lp);
    EXPECT_EQ(lp.lopnColor, RGB(255, 0, 0));
    doc.GetToolOutlinePen().GetLogPen(&lp);
    EXPECT_EQ(lp.lopnColor, RGB(0, 0, 75));
    doc.GetWideRedPen().GetLogPen(&lp);
    EXPECT_EQ(lp.lopnWidth.x, 3);
    // The layer pens are the line-style table's pen, made again on each call.
    CPen* link = doc.GetLinkMovesPen();
    EXPECT_EQ(link, &doc.GetLineStyles().GetPen());
    link->GetLogPen(&lp);
    EXPECT_EQ(lp.lopnStyle, static_cast<UINT>(PS_DOT));
    EXPECT_EQ(lp.lopnColor, GetLinkMovesLayerColor());
    // Everything about the link pen is read before this call, because the table's single pen is
    // made again here and the earlier pointer would no longer describe a dotted pen.
    doc.GetMachiningsPen()->GetLogPen(&lp);
    EXPECT_EQ(lp.lopnStyle, static_cast<UINT>(PS_SOLID));
    EXPECT_EQ(lp.lopnColor, GetMachiningsLayerColor());
    // Making the pens again keeps them usable.
    doc.MakeDisplayPens();
    doc.GetHighlightPen().GetLogPen(&lp);
    EXPECT_EQ(lp.lopnColor, RGB(255, 0, 0));
}

TEST(DocPens, DrawModes)
{
    COffscreenGL gl;
    if (!gl.Create(8, 8) || !gl.MakeCurrent())
        GTEST_FAIL() << "no OSMesa context";
    CDocDrawState doc;
    // This colour serves as a mark: a mode in the list below that set a colour would replace it.
    glColor3ub(1, 2, 3);
    for (int mode : {0, 1, 4, 6, 8, 11, 12, 14, 20}) {
        doc.SetDrawMode(mode);
        EXPECT_EQ(CurrentColour(), RGB(1, 2, 3)) << mode;
        EXPECT_FALSE(glIsEnabled(GL_COLOR_LOGIC_OP)) << mode;
    }
    doc.SetDrawMode(9);
    EXPECT_EQ(CurrentColour(), GetMachiningsLayerColor());
    EXPECT_FALSE(glIsEnabled(GL_LINE_STIPPLE));
    doc.SetDrawMode(10);
    EXPECT_EQ(CurrentColour(), GetLinkMovesLayerColor());
    GLint pattern = 0;
    glGetIntegerv(GL_LINE_STIPPLE_PATTERN, &pattern);
    EXPECT_EQ(pattern, 0xF0F0);
    EXPECT_TRUE(glIsEnabled(GL_LINE_STIPPLE));
    // Mode 2 follows mode 10 on purpose, as the stipple left on by the link moves has to be
    // switched off again.
    doc.SetDrawMode(2);
    EXPECT_EQ(CurrentColour(), RGB(255, 0, 0));
    EXPECT_FALSE(glIsEnabled(GL_LINE_STIPPLE));
    // Mode 3: the mean of the two background colours, channel by channel (no carry between
    // channels); a setting of -1 takes no part.
    struct { int top, bottom; COLORREF mean; } cases[] = {
        {static_cast<int>(RGB(0, 0, 100)), static_cast<int>(RGB(0, 0, 50)), RGB(0, 0, 75)},
        {static_cast<int>(RGB(255, 0, 0)), static_cast<int>(RGB(1, 1, 0)), RGB(128, 0, 0)},
        {-1, static_cast<int>(RGB(10, 20, 30)), RGB(10, 20, 30)},
        {static_cast<int>(RGB(200, 100, 50)), -1, RGB(200, 100, 50)},
    };
    // The second case shows the carry: averaging the packed values 255 and 257 would give 256,
    // which is RGB(0, 1, 0), whereas the channels give (255 + 1) / 2 = 128 and (0 + 1) / 2 = 0,
    // rounded down.
    for (const auto& c : cases) {
        doc.SetBackgroundColors(c.top, c.bottom);
        doc.SetDrawMode(3);
        EXPECT_EQ(CurrentColour(), c.mean) << c.top << " " << c.bottom;
    }
    // Mode 5 draws in white through the colour logic operation, which the modes of the first list
    // leave disabled.
    doc.SetDrawMode(5);
    EXPECT_TRUE(glIsEnabled(GL_COLOR_LOGIC_OP));
    EXPECT_EQ(CurrentColour(), RGB(255, 255, 255));
    gl.DoneCurrent();
}
