// GDI drawing of a picture onto its window parallelogram.
#include <gtest/gtest.h>

#include <vector>

#include "geometry/Matrix44.h"
#include "shapes/ImageDrawGDI.h"
#include "shapes/ImageElem.h"
#include "ui/DC.h"
#include "ui/GdiObjects.h"

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);

// A 2 x 2 picture: bottom row red, green; top row blue, black.
void TwoByTwo(CBitmapExMivo& pic)
{
    const std::vector<unsigned char> bgra = {0, 0, 255, 255, 0, 255, 0, 255, 255, 0, 0, 255, 0, 0, 0, 255};
    pic.SetPixels(2, 2, bgra);
}

class PictureGdi : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
        ASSERT_TRUE(bmp.CreateCompatibleBitmap(&dc, 100, 100));
        old = dc.SelectObject(&bmp);
        dc.FillSolidRect(0, 0, 100, 100, kWhite);
        view.m[5] = -1;  // y up: the picture faces the viewer
        view.SetTranslation(0, 100, 0);
        TwoByTwo(pic);
    }
    void TearDown() override { dc.SelectObject(old); }
    CDC dc;
    CBitmap bmp;
    CBitmap* old = nullptr;
    CMatrix44 view;
    CBitmapExMivo pic;
};

} // namespace

TEST_F(PictureGdi, FacingPictureIsMappedOntoItsCorners)
{
    CPen start(PS_SOLID, 1, RGB(1, 2, 3));
    dc.SelectObject(&start);
    // 40 x 40 from model (10, 10): window x 10..50, y 50..90.
    DrawPictureGDI(pic, &dc, 0, view, CVector(10, 10, 0), 40, 40, 255, 1);
    EXPECT_EQ(dc.GetPixel(20, 80), RGB(255, 0, 0));   // bottom left
    EXPECT_EQ(dc.GetPixel(40, 80), RGB(0, 255, 0));   // bottom right
    EXPECT_EQ(dc.GetPixel(20, 60), RGB(0, 0, 255));   // top left
    EXPECT_EQ(dc.GetPixel(40, 60), RGB(0, 0, 0));     // top right
    EXPECT_EQ(dc.GetPixel(60, 60), kWhite);
    EXPECT_EQ(dc.GetCurrentPen(), &start);
}

TEST_F(PictureGdi, TransparencyBlendsAndOutlinesFollowTheRules)
{
    DrawPictureGDI(pic, &dc, 0, view, CVector(10, 10, 0), 40, 40, 128, 1);
    const COLORREF c = dc.GetPixel(20, 80);
    EXPECT_EQ(GetRValue(c), 255);
    EXPECT_NEAR(GetGValue(c), 127, 2);
    // Draw type 2: the image and a red outline.
    dc.FillSolidRect(0, 0, 100, 100, kWhite);
    DrawPictureGDI(pic, &dc, 2, view, CVector(10, 10, 0), 40, 40, 255, 1);
    EXPECT_EQ(dc.GetPixel(30, 50), RGB(255, 0, 0));
    EXPECT_EQ(dc.GetPixel(40, 60), RGB(0, 0, 0));
    // Without the 3D display flag: only the cyan outline.
    dc.FillSolidRect(0, 0, 100, 100, kWhite);
    DrawPictureGDI(pic, &dc, 0, view, CVector(10, 10, 0), 40, 40, 255, 0);
    EXPECT_EQ(dc.GetPixel(30, 50), RGB(0, 255, 255));
    EXPECT_EQ(dc.GetPixel(30, 70), kWhite);
    // Seen from behind (the normal turned away): only the outline.
    CMatrix44 back = view;
    back.m[0] = -1;
    back.m[10] = -1;
    back.SetTranslation(100, 100, 0);
    dc.FillSolidRect(0, 0, 100, 100, kWhite);
    DrawPictureGDI(pic, &dc, 0, back, CVector(10, 10, 0), 40, 40, 255, 1);
    EXPECT_EQ(dc.GetPixel(70, 50), RGB(0, 255, 255));
    EXPECT_EQ(dc.GetPixel(70, 70), kWhite);
    // No image: nothing at all.
    CBitmapExMivo empty;
    dc.FillSolidRect(0, 0, 100, 100, kWhite);
    DrawPictureGDI(empty, &dc, 2, view, CVector(10, 10, 0), 40, 40, 255, 1);
    EXPECT_EQ(dc.GetPixel(30, 50), kWhite);
}

// The element hands its own origin, size, transparency and 3D flag to the picture drawing.
TEST_F(PictureGdi, ElementDrawsItsPictureThroughTheElementProtocol)
{
    CImageElem img;
    img.m_Origin.Set(20, 30, 0);
    img.m_SizeX = 60;
    img.m_SizeY = 20;
    TwoByTwo(img.m_Picture);
    img.m_Display3D = 256;  // any non-zero value shows the image
    CGraphicElem* elem = &img;
    // Window x 20..80, y 50..70.
    elem->DrawGDI(nullptr, &dc, &view, 0);
    EXPECT_EQ(dc.GetPixel(30, 67), RGB(255, 0, 0));
    EXPECT_EQ(dc.GetPixel(70, 67), RGB(0, 255, 0));
    EXPECT_EQ(dc.GetPixel(30, 53), RGB(0, 0, 255));
    EXPECT_EQ(dc.GetPixel(70, 53), RGB(0, 0, 0));
    EXPECT_EQ(dc.GetPixel(15, 60), kWhite);
    EXPECT_EQ(dc.GetPixel(50, 45), kWhite);

    // Half transparent over white, then the 3D flag cleared: only the cyan outline.
    dc.FillSolidRect(0, 0, 100, 100, kWhite);
    img.m_Transparency = 128;
    elem->DrawGDI(nullptr, &dc, &view, 0);
    EXPECT_EQ(GetRValue(dc.GetPixel(30, 67)), 255);
    EXPECT_NEAR(GetGValue(dc.GetPixel(30, 67)), 127, 2);
    dc.FillSolidRect(0, 0, 100, 100, kWhite);
    img.m_Display3D = 0;
    elem->DrawGDI(nullptr, &dc, &view, 0);
    EXPECT_EQ(dc.GetPixel(50, 50), RGB(0, 255, 255));
    EXPECT_EQ(dc.GetPixel(30, 60), kWhite);
}
