// The converter's command line and its answer: the element list written as a machining
// document that the geometry pool's reader takes back element for element.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/CArchive.h"
#include "base/CFile.h"
#include "geometry/Arc_type.h"
#include "geometry/GrElemTree.h"
#include "geometry/Segment_type.h"
#include "geometry/Spline_type.h"
#include "img2vec/Img2VecAnswer.h"
#include "operations/GeomPool.h"
#include "shapes/BitmapEx.h"
#include "shapes/ImageElem.h"

namespace {

// Binary mode keeps the bytes exactly as written, so the header comparison sees real line ends.
std::string ReadAll(const std::string& f)
{
    std::ifstream in(f, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Gives each test its own temporary directory and an element list that is freed afterwards, even
// when an assertion ends the test early.
class Img2VecAnswerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A writable array, because mkdtemp replaces the X characters in place.
        char tmpl[] = "/tmp/img2vec_answer_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
    }
    void TearDown() override
    {
        // Writing an answer does not take the elements over, so they are deleted here.
        list.DeleteAll();
        std::system(("rm -rf '" + dir + "'").c_str());
    }
    std::string dir;
    CGrElemTree list;
};

} // namespace

TEST(Img2VecArguments, ImageAndDataFolderOrTheFolderAlone)
{
    struct Case {
        std::vector<const char*> args;
        bool ok;
        const char* image;
        const char* folder;
    } cases[] = {
        {{"Img2Vec", "/p/logo.png", "/home/u/data"}, true, "/p/logo.png", "/home/u/data"},
        {{"Img2Vec", "/p/logo.png", "/home/u/data/"}, true, "/p/logo.png", "/home/u/data"},
        {{"Img2Vec", "C:\\img\\logo.png", "C:\\data"}, true, "C:\\img\\logo.png", "C:\\data"},
        // Mivo without a picture: the data folder followed by "\.".
        {{"Img2Vec", "/home/u/data\\."}, true, "", "/home/u/data"},
        {{"Img2Vec", "/home/u/data/."}, true, "", "/home/u/data"},
        {{"Img2Vec"}, false, "", ""},
        {{"Img2Vec", "\\."}, false, "", ""},
    };
    for (const Case& c : cases) {
        // Recognisable start values: an image that comes back empty was really set, not merely
        // left alone.
        CString image = "unchanged", folder = "unchanged";
        std::vector<char*> argv;
        for (const char* a : c.args)
            argv.push_back(const_cast<char*>(a));
        // Compared with FALSE to turn the BOOL into a bool that matches c.ok.
        EXPECT_EQ(Img2Vec_ParseArguments(static_cast<int>(argv.size()), argv.data(), &image, &folder) != FALSE,
                  c.ok)
            << c.args.back();
        // A failed call promises nothing about its outputs, so they are checked on success alone.
        if (c.ok) {
            EXPECT_EQ(std::string(image.GetString()), c.image);
            EXPECT_EQ(std::string(folder.GetString()), c.folder);
        }
    }
    EXPECT_EQ(std::string(Img2Vec_AnswerPath("/home/u/data").GetString()), "/home/u/data/exchange.usi");
}

// Writes one element of each kind, reads the document with the pool's own reader and compares the
// geometry, not the text. The order of AddTail calls matters, as the reading half expects the same
// sequence.
TEST_F(Img2VecAnswerTest, ElementsComeBackThroughTheDocumentsGeometryReader)
{
    // A picture, a segment, a cubic with weights 1 and a full circle, as the modes make them.
    std::vector<unsigned char> px(4 * 3 * 4, 255);
    // Four bytes per pixel: the first pixel turns black, the other eleven stay white.
    px[0] = px[1] = px[2] = 0;
    CBitmapEx b;
    b.SetPixels(4, 3, px);
    const std::string image = dir + "/p.bmp";
    // The picture element is built from a file name, so the file has to exist first.
    ASSERT_TRUE(b.SaveBmpFile(image.c_str()));
    const CVector origin(1, 2, 0);
    const double size[2] = {8, 6};
    list.AddTail(new CImageElem(image.c_str(), &origin, size, 1, 51, 100, 0));
    list.AddTail(new CSegment_type(CVector(0, 0, 0), CVector(10, 5, 0)));
    // Four equal knots at either end clamp the cubic to its first and last poles, making it a
    // single Bezier arc.
    static const double kKnots[8] = {0, 0, 0, 0, 1, 1, 1, 1};
    const CVector poles[4] = {CVector(0, 0, 0), CVector(1, 2, 0), CVector(3, 2, 0), CVector(4, 0, 0)};
    list.AddTail(new CSpline_type(poles, 4, kKnots, 3, 0.0, 1.0));
    // Start and end coincide at (7, 3), two units from the centre (5, 3). Those points alone could
    // also mean an empty arc, hence SetFullCircle.
    auto* circle = new CArc_type(CVector(7, 3, 0), CVector(7, 3, 0), 1, CVector(5, 3, 0));
    circle->SetFullCircle();
    list.AddTail(circle);

    const std::string path = dir + "/exchange.usi";
    ASSERT_TRUE(Img2Vec_WriteAnswer(&list, path.c_str()));
    // The writer's pool borrows the elements; a count below 4 would mean it had emptied the wrong
    // list.
    EXPECT_EQ(list.GetCount(), 4);   // the caller's list is untouched
    const std::string text = ReadAll(path);
    EXPECT_EQ(text.rfind("Mivo MACHINING FILE V1.1\n", 0), 0u);
    EXPECT_NE(text.find("<builded_geom>"), std::string::npos);
    EXPECT_NE(text.find("</sort order v=1.0>"), std::string::npos);
    // No temporary file may remain beside the finished document.
    EXPECT_FALSE(std::ifstream(path + ".~new").good());

    // Read back as Mivo's reader does: the pool's record from its first line on.
    CFile file;
    ASSERT_TRUE(file.Open(path.c_str(), CFile::modeRead | CFile::typeBinary));
    CArchive ar(&file, CArchive::load);
    CString line;
    // Consumes the header and the opening line of the geometry block, so ReadRecord starts just
    // after that line.
    while (ar.ReadString(line) && line.Find("<builded_geom>") < 0) {
    }
    CGeom_pool pool;
    ASSERT_TRUE(pool.ReadRecord(ar));
    ar.Close();
    file.Close();
    // Stops here on a wrong count, since the GetNext calls below rely on four elements; the
    // message shows both ends of the document.
    ASSERT_EQ(pool.geometry->GetCount(), 4) << text.substr(0, 300) << "..." << text.substr(text.size() > 900 ? text.size() - 900 : 0);
    POSITION p = pool.geometry->GetHeadPosition();
    auto* pic = dynamic_cast<CImageElem*>(pool.geometry->GetNext(p));
    ASSERT_NE(pic, nullptr);
    EXPECT_EQ(pic->m_Picture.m_Width, 4);
    EXPECT_EQ(pic->m_Picture.m_Height, 3);
    EXPECT_DOUBLE_EQ(pic->m_SizeX, 8);
    EXPECT_EQ(pic->m_Transparency, 51);
    auto* seg = dynamic_cast<CSegment_type*>(pool.geometry->GetNext(p));
    ASSERT_NE(seg, nullptr);
    EXPECT_DOUBLE_EQ(seg->GetEnd().x, 10);
    EXPECT_DOUBLE_EQ(seg->GetEnd().y, 5);
    // Checked through the general curve interface, so the test does not depend on the concrete
    // class the reader creates.
    CGraphicElem* curve = pool.geometry->GetNext(p);
    CVector mid;
    ASSERT_NE(dynamic_cast<CGeometrie*>(curve), nullptr);
    dynamic_cast<CGeometrie*>(curve)->GetPointAt(0.5, &mid);
    // The cubic's middle: (0 + 3 + 9 + 4) / 8, (0 + 6 + 6 + 0) / 8.
    EXPECT_NEAR(mid.x, 2.0, 1e-9);
    EXPECT_NEAR(mid.y, 1.5, 1e-9);
    auto* arc = dynamic_cast<CArc_type*>(pool.geometry->GetNext(p));
    ASSERT_NE(arc, nullptr);
    // Brings the arc's derived values up to date before they are queried.
    arc->Update();
    EXPECT_TRUE(arc->IsFullCircle());
    // The sign of the radius is not part of this check, just its size of 2.
    EXPECT_NEAR(std::fabs(arc->GetRadius()), 2, 1e-9);
    // The elements read back are separate objects from those in the fixture's list and are deleted
    // here.
    pool.geometry->DeleteAll();
}

TEST_F(Img2VecAnswerTest, AnAnswerThatCannotBeWrittenLeavesNoFile)
{
    list.AddTail(new CSegment_type(CVector(0, 0, 0), CVector(1, 0, 0)));
    // The parent directory does not exist, so no file can be created there.
    const std::string path = dir + "/missing/exchange.usi";
    EXPECT_FALSE(Img2Vec_WriteAnswer(&list, path.c_str()));
    struct stat st;
    EXPECT_NE(::stat(path.c_str(), &st), 0);
    // A null list is refused before any writing.
    EXPECT_FALSE(Img2Vec_WriteAnswer(nullptr, (dir + "/exchange.usi").c_str()));
}

TEST_F(Img2VecAnswerTest, PicturesThatDoNotLoadAreNamedInAMessage)
{
    const std::string empty = dir + "/empty.png", cut = dir + "/cut.png", huge = dir + "/huge.bmp";
    std::ofstream(empty).close();
    // The length 16 is explicit because the literal contains zero bytes. It covers the PNG
    // signature, the chunk length and the chunk name, and ends before the image size.
    std::ofstream(cut, std::ios::binary) << std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
    // A BMP header of 20000 x 20000 pixels over a few bytes.
    std::string b(54 + 16, '\0');
    // Sets the pixel offset to 54, the info header size to 40, one plane and 24 bits per pixel.
    b[0] = 'B', b[1] = 'M', b[10] = 54, b[14] = 40, b[26] = 1, b[28] = 24;
    // Width at offset 18 and height at 22, low byte first: 20000 is 0x4E20, stored as 20 4E 00 00.
    // Such a picture would need 1.2 GB of pixels, against the 16 bytes present.
    for (int k = 0; k < 4; ++k)
        b[18 + k] = b[22 + k] = static_cast<char>((20000 >> (8 * k)) & 0xFF);
    std::ofstream(huge, std::ios::binary) << b;
    // Empty, truncated, oversized and absent files must all end in the same message with the full
    // path.
    for (const std::string& f : {empty, cut, huge, dir + "/missing.png"}) {
        CString message;
        EXPECT_FALSE(Img2Vec_CheckPicture(f.c_str(), &message)) << f;
        EXPECT_EQ(std::string(message.GetString()), "Impossible de lire l'image " + f + ".");
    }
    // All bytes are zero, yet the picture must count as loaded: the check asks for pixels, not for
    // visible content.
    std::vector<unsigned char> px(2 * 2 * 4, 0);
    CBitmapEx one;
    one.SetPixels(2, 2, px);
    ASSERT_TRUE(one.SaveBmpFile((dir + "/ok.bmp").c_str()));
    // A successful check must not touch the caller's message.
    CString message = "untouched";
    EXPECT_TRUE(Img2Vec_CheckPicture((dir + "/ok.bmp").c_str(), &message));
    EXPECT_EQ(std::string(message.GetString()), "untouched");
}
