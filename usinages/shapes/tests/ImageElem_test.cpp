/*
 * Draws picture elements into an off-screen 100 x 100 OpenGL context, reads single pixels back,
 * and passes an element's record through memory files. The fixture makes the context current and
 * resets the matrices, colour, buffers and shaded mode before each drawing test, so every DrawGL
 * and FreeGlResources call has to run between its SetUp and TearDown. Drawing tests call glFinish
 * before reading pixels and compare the list and texture numbers held by the element to see what
 * was cached. The record test writes an element, picks the reader from the first line, and checks
 * that reading stops exactly at the end of the record.
 */
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <string>
#include <vector>

#include "geometry/DisplayState.h"
#include "gl/OffscreenGL.h"
#include "base/CArchive.h"
#include "base/CFile.h"
#include "geometry/ElemRecords.h"
#include "shapes/ImageElem.h"

namespace {

// A 100 x 100 view of the model square [0, 50).
class PictureView : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(gl.Create(100, 100)) << "OSMesa is not available";
        ASSERT_TRUE(gl.MakeCurrent());
        glViewport(0, 0, 100, 100);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        // 50 model units on 100 pixels give two pixels a unit. The shift of 0.25 puts the centre
        // of pixel i at model i / 2, so an edge at x = 10 runs through the centre of pixel 20 and
        // can be read back reliably.
        glOrtho(-0.25, 49.75, -0.25, 49.75, -10, 10);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glColor3f(1, 1, 1);
        // The shaded mode is not part of the fixture, so it is set here in case an earlier test
        // stopped before resetting it.
        SetShadedMode(0);
    }
    void TearDown() override { gl.DoneCurrent(); }
    // Colour at a model point.
    COLORREF At(double x, double y) { return gl.GetPixel(static_cast<int>(x * 2), 99 - static_cast<int>(y * 2)); }

    COffscreenGL gl;
};

// Pixels of w x h: the bottom row red, every other row blue (bottom row first).
std::vector<unsigned char> Pixels(int w, int h)
{
    std::vector<unsigned char> p(static_cast<size_t>(w) * h * 4);
    for (int r = 0; r < h; ++r)
        for (int c = 0; c < w; ++c) {
            unsigned char* q = &p[(static_cast<size_t>(r) * w + c) * 4];
            q[0] = r == 0 ? 0 : 255;  // blue
            q[1] = 0;
            q[2] = r == 0 ? 255 : 0;  // red
            q[3] = 255;
        }
    return p;
}

// Needs a current context and leaves the texture bound. The result stays 0 if GL writes nothing.
GLint TexLevel(GLuint tex, GLenum what)
{
    GLint v = 0;
    glBindTexture(GL_TEXTURE_2D, tex);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, what, &v);
    return v;
}

} // namespace

TEST(PictureTexture, SizesArePowersOfTwoFromTwo)
{
    // One pixel still gives 2, the smallest size; a size that is already a power of two, such as
    // 8, is kept, and 9 goes up to 16.
    const int cases[][2] = {{1, 2}, {2, 2}, {3, 4}, {5, 8}, {8, 8}, {9, 16}, {1000, 1024}};
    for (const auto& c : cases)
        EXPECT_EQ(CBitmapExMivo::TextureSize(c[0]), c[1]) << c[0];
}

TEST_F(PictureView, FlatPictureMakesItsTextureAndListOnce)
{
    CImageElem img;
    img.m_Origin.Set(10, 10, 0);
    img.m_SizeX = 30;
    img.m_SizeY = 30;
    // Neither side is a power of two, so the texture has to be larger than the picture: 3 x 5
    // pixels in 4 x 8 texels.
    img.m_Picture.SetPixels(3, 5, Pixels(3, 5));
    img.DrawGL(nullptr, 0);
    glFinish();
    ASSERT_NE(img.m_List, 0);
    ASSERT_NE(img.m_Picture.m_Texture, 0u);
    EXPECT_EQ(TexLevel(img.m_Picture.m_Texture, GL_TEXTURE_WIDTH), 4);
    EXPECT_EQ(TexLevel(img.m_Picture.m_Texture, GL_TEXTURE_HEIGHT), 8);
    // The picture's bottom row is at the bottom of its rectangle.
    EXPECT_EQ(At(25, 13), RGB(255, 0, 0));
    // Five rows on 30 units are 6 units each: y = 13 is the middle of the red row (10 to 16), y =
    // 37 the middle of the top row (34 to 40).
    EXPECT_EQ(At(25, 37), RGB(0, 0, 255));
    EXPECT_EQ(At(5, 25), RGB(0, 0, 0));

    // Drawn again from the list, in red: the selection frame around it.
    const int list = img.m_List;
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // The list was made while the colour was white. A red frame on the second draw shows that the
    // colour is looked at per draw and is not frozen in the list.
    glColor3f(1, 0, 0);
    img.DrawGL(nullptr, 0);
    glFinish();
    EXPECT_EQ(img.m_List, list);
    EXPECT_EQ(At(10, 25), RGB(255, 0, 0));
    EXPECT_EQ(At(25, 13), RGB(255, 0, 0));

    img.FreeGlResources();
    EXPECT_EQ(img.m_List, 0);
    EXPECT_EQ(img.m_Picture.m_Texture, 0u);

    CImageElem thin;
    thin.m_SizeX = thin.m_SizeY = 5;
    thin.m_Picture.SetPixels(1, 1, Pixels(1, 1));
    thin.DrawGL(nullptr, 0);
    EXPECT_EQ(TexLevel(thin.m_Picture.m_Texture, GL_TEXTURE_WIDTH), 2);
    thin.FreeGlResources();
}

TEST_F(PictureView, NegativeSizeIsOutlinedAtEveryDrawWithoutAList)
{
    CImageElem img;
    // From 40 with a size of -30 the rectangle spans x 10 to 40, so (25, 10) lies on its lower
    // side and (25, 25) in its middle.
    img.m_Origin.Set(40, 10, 0);
    img.m_SizeX = -30;
    img.m_SizeY = 30;
    img.m_Picture.SetPixels(2, 2, Pixels(2, 2));
    // The second pass would show a list or texture kept from the first one.
    for (int i = 0; i < 2; ++i) {
        glClear(GL_COLOR_BUFFER_BIT);
        img.DrawGL(nullptr, 0);
        glFinish();
        EXPECT_EQ(img.m_List, 0);
        EXPECT_EQ(img.m_Picture.m_Texture, 0u);
        EXPECT_EQ(At(25, 10), RGB(255, 255, 255));
        EXPECT_EQ(At(25, 25), RGB(0, 0, 0));
    }
}

TEST_F(PictureView, ShadedReliefAndOutlineForms)
{
    // Display3D off and not shaded: the outline, kept in a list.
    CImageElem img;
    img.m_Origin.Set(10, 10, 0);
    img.m_SizeX = img.m_SizeY = 30;
    img.m_Display3D = 0;
    img.m_Picture.SetPixels(2, 2, Pixels(2, 2));
    img.DrawGL(nullptr, 0);
    glFinish();
    EXPECT_NE(img.m_List, 0);
    EXPECT_EQ(At(10, 25), RGB(255, 255, 255));
    EXPECT_EQ(At(25, 25), RGB(0, 0, 0));
    img.FreeGlResources();

    // Shaded relief of a picture one pixel high: no surface.
    SetShadedMode(1);
    CImageElem flat;
    flat.m_Origin.Set(10, 10, 0);
    flat.m_SizeX = flat.m_SizeY = 30;
    flat.m_SizeZ = 2;
    flat.m_Picture.SetPixels(4, 1, Pixels(4, 1));
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    flat.DrawGL(nullptr, 0);
    glFinish();
    // A list exists even though it shows nothing, so the empty result is cached too.
    EXPECT_NE(flat.m_List, 0);
    EXPECT_EQ(At(25, 20), RGB(0, 0, 0));
    flat.FreeGlResources();

    // A relief 3 x 3 covers the rectangle up to one pixel short of its right and top.
    CImageElem relief;
    relief.m_Origin.Set(10, 10, 0);
    relief.m_SizeX = relief.m_SizeY = 30;
    relief.m_SizeZ = 2;
    // Three pixels on 30 units stand 10 apart, so the surface ends at 30: (15, 15) is covered,
    // while x = 35 lies in the last, uncovered strip.
    relief.m_Picture.SetPixels(3, 3, Pixels(3, 3));
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    relief.DrawGL(nullptr, 0);
    glFinish();
    EXPECT_NE(At(15, 15), RGB(0, 0, 0));
    EXPECT_EQ(At(35, 25), RGB(0, 0, 0));
    relief.FreeGlResources();
    SetShadedMode(0);
}

namespace {

// Leaves the file position at the end, so a caller that reads the file next has to seek back to
// the start.
std::string Bytes(CMemFile& f)
{
    std::string s(static_cast<size_t>(f.GetLength()), '\0');
    f.SeekToBegin();
    f.Read(s.data(), static_cast<UINT>(s.size()));
    return s;
}

}  // namespace

TEST(PictureRecord, WrittenAndReadBackThroughTheListReader)
{
    CImageElem img;
    img.m_Picture.SetPixels(3, 2, Pixels(3, 2));
    img.m_Origin = CVector(1.5, -2, 0.25);
    img.m_SizeX = 30;
    img.m_SizeY = 20;
    img.m_SizeZ = 1;
    img.m_Transparency = 128;
    img.m_Proportional = 0;
    img.m_Display3D = 0;
    img.m_FileName = "/img/logo.png";
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        img.Serialize(ar);
        // A marker after the record, used below to prove that the reader consumes neither too
        // little nor too much.
        ar.WriteString("<next record>\n");
        ar.Close();
    }
    const std::string text = Bytes(file);
    EXPECT_EQ(text.rfind("<GRIMAGE>\n<Version=\"1.0\">\n<Origine X=\"1.5\" Y=\"-2\" Z=\"0.25\">\n"
                         "<Size X=\"30\" Y=\"20\" Z=\"1\">\n"
                         "<Properties Transparency=\"128d\" Propotionnal=\"0\" Display3D=\"0\">\n"
                         " <FILE_DATA version=\"1.0\">\n",
                         0),
              0u);
    // The length: 32-bit pixels, headers and palette; the 24-bit image (54 + 2 rows of 12) first.
    const size_t at = text.find("<FILE_DATA version=\"1.0\">\n") + 26;
    // The length is stored low byte first and 78 fits in the two bytes read here. Both ways of
    // counting agree for this size: 3 x 2 x 4 + 54 and 54 + 2 x 12 are 78.
    const unsigned n = static_cast<unsigned char>(text[at]) | static_cast<unsigned char>(text[at + 1]) << 8;
    EXPECT_EQ(n, 3u * 2 * 4 + 54);
    EXPECT_EQ(text.substr(at + 4, 2), "BM");
    EXPECT_NE(text.find("\n </FILE_DATA>\n</GRIMAGE>\n<next record>\n"), std::string::npos);

    file.SeekToBegin();
    CArchive in(&file, CArchive::load);
    CString line;
    ASSERT_TRUE(in.ReadString(line));
    // The opening line is already consumed and only selects the element's class; Serialize then
    // reads from the version line on.
    CGraphicElem* e = Record_CreateElement(line);
    auto* back = dynamic_cast<CImageElem*>(e);
    ASSERT_NE(back, nullptr);
    // Takes away a failure left by earlier reading, so the check after Serialize speaks of this
    // record alone.
    Record_TakeFailed();
    back->Serialize(in);
    EXPECT_FALSE(Record_TakeFailed());
    EXPECT_EQ(back->m_Origin.x, 1.5);
    EXPECT_EQ(back->m_Origin.y, -2);
    EXPECT_EQ(back->m_SizeX, 30);
    EXPECT_EQ(back->m_SizeY, 20);
    EXPECT_EQ(back->m_SizeZ, 1);
    EXPECT_EQ(back->m_Transparency, 128);
    EXPECT_EQ(back->m_Proportional, 0);
    EXPECT_EQ(back->m_Display3D, 0);
    // The name set above is not among the written lines, so it does not come back.
    EXPECT_TRUE(back->m_FileName.empty());
    ASSERT_EQ(back->m_Picture.m_Width, 3);
    ASSERT_EQ(back->m_Picture.m_Height, 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(back->m_Picture.GetPixel(x, y), img.m_Picture.GetPixel(x, y)) << x << "," << y;
    // The record ended at its closing line: the next one is still there.
    ASSERT_TRUE(in.ReadString(line));
    EXPECT_EQ(std::string(line.GetString()), "<next record>");
    // The element was not put in a list, so the test deletes it itself.
    delete e;

    // Without pixels: no data block; a length beyond the file refuses the record.
    CImageElem empty;
    CMemFile f2;
    {
        CArchive ar(&f2, CArchive::store);
        empty.Serialize(ar);
        ar.Close();
    }
    EXPECT_EQ(Bytes(f2).find("FILE_DATA"), std::string::npos);
    CMemFile f3;
    const std::string cut = "<Version=\"1.0\">\n <FILE_DATA version=\"1.0\">\n\xff\xff\x00\x00" "BM";
    f3.Write(cut.data(), static_cast<UINT>(cut.size()));
    f3.SeekToBegin();
    CArchive in3(&f3, CArchive::load);
    CImageElem refused;
    Record_TakeFailed();
    refused.Serialize(in3);
    EXPECT_TRUE(Record_TakeFailed());
    EXPECT_FALSE(refused.m_Picture.HasPixels());
}
