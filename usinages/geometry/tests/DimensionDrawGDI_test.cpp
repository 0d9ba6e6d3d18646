// GDI drawing of a dimension into a memory device context: text outlines, the text box of
// small texts, the pens by draw type and the lines and arrows.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "geometry/ActiveDocument.h"
#include "geometry/DocDrawState.h"
#include "geometry/LayerColors.h"
#include "geometry/Dimension_type.h"
#include "geometry/Matrix44.h"
#include "geometry/Point_type.h"
#include "ui/DC.h"
#include "ui/GdiObjects.h"

namespace {

constexpr int WDimensionDrawGDI = 200, HDimensionDrawGDI = 200;
constexpr COLORREF kWhiteDimensionDrawGDI = RGB(255, 255, 255);
constexpr COLORREF kStart = RGB(10, 20, 30);

struct InkBox {
    int count = 0;
    int x0 = WDimensionDrawGDI, y0 = HDimensionDrawGDI, x1 = -1, y1 = -1;
};

class DimensionGdi : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedMode = GetDisplayMode();
        SetDisplayMode(DISPLAY_GDI);
        ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
        ASSERT_TRUE(bmp.CreateCompatibleBitmap(&dc, WDimensionDrawGDI, HDimensionDrawGDI));
        oldBmp = dc.SelectObject(&bmp);
        dc.FillSolidRect(0, 0, WDimensionDrawGDI, HDimensionDrawGDI, kWhiteDimensionDrawGDI);
        doc.MakeDisplayPens();
        startPen.CreatePen(PS_SOLID, 1, kStart);
        dc.SelectObject(&startPen);
        // The dimension from (2, 1) to (12, 4) with its text at y 20: horizontal, "10,00",
        // centred on the anchor (7, 22).
        CPoint_type a(2, 1, 0), b(12, 4, 0);
        dim = std::make_unique<CDimension_type>(&a, &b, CVector(2, 1, 0), CVector(12, 4, 0), CVector(7, 20, 0));
        dim->Compute(CVector(7, 20, 0), true);
    }
    void TearDown() override
    {
        dc.SelectObject(oldBmp);
        SetDisplayMode(savedMode);
    }
    // z pixels per millimetre, y upward, the model point (cx, cy) at the image centre.
    CMatrix44 View(double z, double cx, double cy)
    {
        CMatrix44 v;
        v.m[0] = z;
        v.m[5] = -z;
        v.SetTranslation(100 - cx * z, 100 + cy * z, 0);
        return v;
    }
    InkBox Find(COLORREF c)
    {
        InkBox b;
        for (int y = 0; y < HDimensionDrawGDI; ++y)
            for (int x = 0; x < WDimensionDrawGDI; ++x)
                if (dc.GetPixel(x, y) == c) {
                    ++b.count;
                    b.x0 = std::min(b.x0, x);
                    b.x1 = std::max(b.x1, x);
                    b.y0 = std::min(b.y0, y);
                    b.y1 = std::max(b.y1, y);
                }
        return b;
    }

    BYTE savedMode = 0;
    CDC dc;
    CBitmap bmp;
    CBitmap* oldBmp = nullptr;
    CDocDrawState doc;
    CPen startPen;
    std::unique_ptr<CDimension_type> dim;
};

} // namespace

TEST_F(DimensionGdi, TextIsFilledAboveItsAnchorInTheDimensionsLayerColour)
{
    ASSERT_EQ(dim->GetDisplayText(), CString("10,00"));
    ASSERT_NEAR(dim->GetTextAnchor().y, 22, 1e-9);
    // 8 px/mm, the anchor at (100, 100); the dimension line at y 20 is window row 116.
    const CMatrix44 view = View(8, 7, 22);
    CGraphicElem* e = dim.get();
    e->DrawGDI(nullptr, &dc, &view, 0);
    const COLORREF layer = GetDimensionsLayerColor();
    ASSERT_NE(layer, kStart);
    const InkBox text = Find(layer);
    ASSERT_GT(text.count, 200);
    // Five characters 5 mm high, centred on the anchor, all of them above it.
    EXPECT_NEAR((text.x0 + text.x1) / 2.0, 100, 3);
    EXPECT_GT(text.x1 - text.x0, 75);
    EXPECT_LT(text.x1 - text.x0, 120);
    EXPECT_LT(text.y1, 100);
    EXPECT_GT(text.y1 - text.y0, 25);
    EXPECT_LT(text.y1 - text.y0, 42);
    // Its outline takes the layer colour too: nothing in the feedback outline colour.
    EXPECT_EQ(Find(RGB(0, 0, 75)).count, 0);
    // Without a document the lines and arrows use the current pen; it stays selected.
    const InkBox lines = Find(kStart);
    EXPECT_GE(lines.y1, 116);
    EXPECT_LE(lines.x0, 61);
    EXPECT_GE(lines.x1, 139);
    for (int x = 70; x <= 130; x += 10)
        EXPECT_EQ(dc.GetPixel(x, 116), kStart) << x;
    EXPECT_EQ(dc.GetCurrentPen(), &startPen);
}

TEST_F(DimensionGdi, FeedbackDrawTypesKeepTheTextColoursAndUseTheDocumentPen)
{
    const CMatrix44 view = View(8, 7, 22);
    dim->DrawGDI(&doc, &dc, &view, 2);
    // The text keeps its yellow fill and dark blue outline; the lines take the document's red pen.
    EXPECT_GT(Find(RGB(255, 255, 0)).count, 200);
    EXPECT_GT(Find(RGB(0, 0, 75)).count, 50);
    for (int x = 70; x <= 130; x += 10)
        EXPECT_EQ(dc.GetPixel(x, 116), RGB(255, 0, 0)) << x;
    EXPECT_EQ(dc.GetCurrentPen(), &startPen);

    // A marker word other than the initial one: draw type 0 selects no pen.
    dc.FillSolidRect(0, 0, WDimensionDrawGDI, HDimensionDrawGDI, kWhiteDimensionDrawGDI);
    dim->SetMarker(0);
    dim->DrawGDI(&doc, &dc, &view, 0);
    EXPECT_GT(Find(RGB(255, 255, 0)).count, 200);
    EXPECT_GT(Find(RGB(0, 0, 75)).count, 50);
    EXPECT_EQ(dc.GetPixel(100, 116), kStart);
    EXPECT_EQ(dc.GetCurrentPen(), &startPen);
}

TEST_F(DimensionGdi, TextUnderSixPixelsOrInXorModeShowsOnlyItsBox)
{
    // 1 px/mm: the 5 mm text is about 4 px high.
    const CMatrix44 small = View(1, 7, 22);
    dim->DrawGDI(nullptr, &dc, &small, 0);
    EXPECT_EQ(Find(GetDimensionsLayerColor()).count, 0);
    const InkBox box = Find(kStart);
    // The box about 12 mm wide around the anchor, and the dimension line below it.
    EXPECT_NEAR((box.x0 + box.x1) / 2.0, 100, 2);
    EXPECT_LT(box.y0, 99);
    for (int x = 96; x <= 104; ++x)
        EXPECT_EQ(dc.GetPixel(x, 102), kStart) << x;  // the dimension line, row 102
    bool boxEdge = false;
    for (int y = 90; y < 100; ++y)
        boxEdge = boxEdge || dc.GetPixel(100, y) == kStart;
    EXPECT_TRUE(boxEdge);

    // XOR mode at a readable zoom: still no filled text.
    dc.FillSolidRect(0, 0, WDimensionDrawGDI, HDimensionDrawGDI, kWhiteDimensionDrawGDI);
    const CMatrix44 view = View(8, 7, 22);
    const int old = dc.SetROP2(R2_XORPEN);
    dim->DrawGDI(nullptr, &dc, &view, 0);
    dc.SetROP2(old);
    EXPECT_EQ(Find(GetDimensionsLayerColor()).count, 0);
}

TEST_F(DimensionGdi, VerticalDimensionTextRunsUpTheLine)
{
    CPoint_type a(2, 1, 0), b(12, 4, 0);
    CDimension_type v(&a, &b, CVector(2, 1, 0), CVector(12, 4, 0), CVector(30, 2, 0));
    v.Compute(CVector(30, 2, 0), true);
    ASSERT_EQ(v.m_Kind, DIM_VERTICAL);
    const CVector anchor = v.GetTextAnchor();
    const CMatrix44 view = View(8, anchor.x, anchor.y);
    v.DrawGDI(nullptr, &dc, &view, 0);
    const InkBox text = Find(GetDimensionsLayerColor());
    ASSERT_GT(text.count, 100);
    // "3,00" turned a quarter: taller than wide, on the side of the anchor its top faces
    // (the text angle plus a quarter turn), centred on it along the line (less the ink
    // offset, which moves along model Y).
    ASSERT_NEAR(std::fabs(v.GetTextAngle()), GEOM_PI_2, 1e-9);
    EXPECT_GT(text.y1 - text.y0, text.x1 - text.x0);
    const double side = -std::sin(v.GetTextAngle());
    EXPECT_GT(((text.x0 + text.x1) / 2.0 - 100) * side, 10);
    EXPECT_NEAR((text.y0 + text.y1) / 2.0, 100, 12);
}
