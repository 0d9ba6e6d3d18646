// The vectoriser's converted picture in the user's own temporary folder, and the stipple mode.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "geometry/Arc_type.h"
#include "geometry/Geometrie.h"
#include "geometry/GrElemTree.h"
#include "geometry/Segment_type.h"
#include "geometry/Spline_type.h"
#include "shapes/BitmapEx.h"
#include "shapes/ImageElem.h"
#include "cad_io/FileTypes.h"
#include "shapes/ImageVectorizer.h"
#include "shapes/OutlineTracer.h"

namespace {

// Gives each test a folder of its own and points TMPDIR at it, so the vectoriser's private folder
// is made inside it and goes away with it. The user's real temporary folder is left alone.
class ImageVectorizerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A writable array, because mkdtemp replaces the X's in place.
        char tmpl[] = "/tmp/imgvect_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        const char* old = std::getenv("TMPDIR");
        // The value is copied before setenv changes the environment, and a null pointer must not
        // reach std::string. hadTmp keeps a variable that was not set apart from one that was set
        // but empty.
        oldTmp = old ? old : "";
        hadTmp = old != nullptr;
        setenv("TMPDIR", dir.c_str(), 1);
    }
    void TearDown() override
    {
        if (hadTmp)
            setenv("TMPDIR", oldTmp.c_str(), 1);
        else
            unsetenv("TMPDIR");
        // Takes the pictures, the private folder and planted links together. rm removes a link
        // itself and does not follow it.
        std::system(("rm -rf '" + dir + "'").c_str());
    }
    // A w x h picture, black where dark(x, y) (rows from the bottom), written as a BMP.
    template <typename F> std::string Picture(const std::string& name, int w, int h, F dark)
    {
        // Starts white and opaque. A dark pixel clears only its three colour bytes, so the fourth
        // byte stays 255 everywhere.
        std::vector<unsigned char> px(static_cast<size_t>(w) * h * 4, 255);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (dark(x, y))
                    for (int k = 0; k < 3; ++k)
                        px[(static_cast<size_t>(y) * w + x) * 4 + k] = 0;
        CBitmapEx b;
        b.SetPixels(w, h, px);
        const std::string f = dir + "/" + name;
        // EXPECT and not ASSERT, since a fatal assertion can't be used in a function that returns
        // a value. The path is returned even if saving failed.
        EXPECT_TRUE(b.SaveBmpFile(f.c_str()));
        return f;
    }
    // Has to match the folder name the vectoriser builds below TMPDIR from the user's number.
    std::string Private() const { return dir + "/mivo-" + std::to_string(getuid()); }

    std::string dir, oldTmp;
    bool hadTmp = false;
};

// Reads the bytes unchanged. A file that can't be opened gives an empty string.
std::string ReadFile(const std::string& f)
{
    std::ifstream in(f, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

} // namespace

TEST(ImageFiles, NamesOfPictures)
{
    // Case does not matter, and the name needs a real extension: "png" alone is no picture. The
    // tracer formats among these names are a subset of the pictures, so a JPG or PNG is an image
    // but not one for the tracer.
    struct Case {
        const char* name;
        bool image, tracer;
    } cases[] = {
        {"PHOTO.JPG", true, false}, {"scan.Tif", true, false}, {"drawing.dxf", false, false},
        {"noextension", false, false}, {"logo.PNG", true, false}, {"a.pgm", true, true},
        {"b.BMP", true, true}, {"c.ppm", true, true}, {"png", false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsImageFile(c.name), c.image) << c.name;
        EXPECT_EQ(ImgVect_IsTracerFormat(c.name), c.tracer) << c.name;
    }
}

TEST_F(ImageVectorizerTest, ConvertedPictureNamedByTitleInAPrivateFolder)
{
    const std::string src = Picture("logo.old.bmp", 20, 10, [](int x, int) { return x < 10; });
    // Only the last extension is replaced, so "logo.old.bmp" keeps its inner dot and becomes
    // "logo.old_mivo.bmp".
    const std::string out = ImgVect_ConvertToTempBmp(src.c_str(), 100, false);
    EXPECT_EQ(out, Private() + "/logo.old_mivo.bmp");
    struct stat st;
    // lstat looks at the entry itself; stat would follow a link and report the mode of its target.
    ASSERT_EQ(lstat(Private().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    CBitmapEx back(out.c_str());
    EXPECT_EQ(back.m_Width, 20);
    EXPECT_EQ(back.GetPixel(0, 0), 0u);
    EXPECT_EQ(back.GetPixel(15, 0), 0xFFFFFFu);
    // The source name goes along so that the function can tell a converted file from the user's
    // own picture, as the second call shows.
    ImgVect_RemoveTempBmp(out, src.c_str());
    EXPECT_NE(access(out.c_str(), F_OK), 0);
    // The image file itself is never removed.
    ImgVect_RemoveTempBmp(src, src.c_str());
    EXPECT_EQ(access(src.c_str(), F_OK), 0);
}

TEST_F(ImageVectorizerTest, ScaleAndInvertBeforeTracing)
{
    const std::string src = Picture("p.bmp", 40, 20, [](int x, int) { return x < 20; });
    // Only a percentage between 0 and 100 scales: 50 turns 40 x 20 into 20 x 10, while 0 and 150
    // leave the size as it is.
    struct Case {
        int percent;
        bool invert;
        int w, h;
    } cases[] = {{50, false, 20, 10}, {100, false, 40, 20}, {150, false, 40, 20}, {0, false, 40, 20}, {100, true, 40, 20}};
    for (const Case& c : cases) {
        const std::string out = ImgVect_ConvertToTempBmp(src.c_str(), c.percent, c.invert);
        ASSERT_FALSE(out.empty());
        CBitmapEx b(out.c_str());
        EXPECT_EQ(b.m_Width, c.w) << c.percent;
        EXPECT_EQ(b.m_Height, c.h) << c.percent;
        // Both samples lie one pixel inside the left and right edges, away from the border between
        // black and white, where scaling could mix the two.
        EXPECT_EQ(b.GetPixel(1, 1), c.invert ? 0xFFFFFFu : 0u);
        EXPECT_EQ(b.GetPixel(b.m_Width - 2, 1), c.invert ? 0u : 0xFFFFFFu);
        // Every case converts the same source, so the file is removed before the next round asks
        // for that name.
        ImgVect_RemoveTempBmp(out, src.c_str());
    }
}

TEST_F(ImageVectorizerTest, PlantedFilesAndFoldersAreLeftAlone)
{
    const std::string src = Picture("logo.png.bmp", 8, 8, [](int, int) { return true; });
    // The call creates the private folder, which has to exist before a link can be planted in it.
    ASSERT_FALSE(ImgVect_PrivateTempFolder().empty());
    // A link planted under the name: the target stays as it was, the picture gets a name of
    // its own.
    const std::string victim = dir + "/victim.txt";
    std::ofstream(victim) << "keep";
    // The name that the conversion would choose first for "logo.png.bmp".
    const std::string planted = Private() + "/logo.png_mivo.bmp";
    ASSERT_EQ(symlink(victim.c_str(), planted.c_str()), 0);
    const std::string out = ImgVect_ConvertToTempBmp(src.c_str(), 100, false);
    ASSERT_FALSE(out.empty());
    EXPECT_NE(out, planted);
    EXPECT_EQ(out.compare(0, Private().size(), Private()), 0);
    EXPECT_EQ(out.substr(out.size() - 9), "_mivo.bmp");
    // Opening the planted name for writing would have followed the link and overwritten this text.
    EXPECT_EQ(ReadFile(victim), "keep");
    EXPECT_EQ(CBitmapEx(out.c_str()).m_Width, 8);
    ImgVect_RemoveTempBmp(out, src.c_str());
    // A folder others may enter, or a link in its place, is not used.
    ASSERT_EQ(chmod(Private().c_str(), 0755), 0);
    // Mode 0755 lets others in, so the conversion returns an empty name instead of using the
    // folder or changing its mode.
    EXPECT_EQ(ImgVect_ConvertToTempBmp(src.c_str(), 100, false), "");
    // The folder has to go first, because symlink fails if the name is taken.
    std::system(("rm -rf '" + Private() + "'").c_str());
    const std::string elsewhere = dir + "/elsewhere";
    // The target is private and belongs to the user, so nothing but the link itself can be the
    // reason for the refusal.
    ASSERT_EQ(mkdir(elsewhere.c_str(), 0700), 0);
    ASSERT_EQ(symlink(elsewhere.c_str(), Private().c_str()), 0);
    EXPECT_EQ(ImgVect_ConvertToTempBmp(src.c_str(), 100, false), "");
}

TEST_F(ImageVectorizerTest, UnreadablePicturesGiveNoFile)
{
    const std::string empty = dir + "/empty.png";
    std::ofstream(empty).close();
    const std::string cut = dir + "/cut.png";
    // The explicit length of 16 is needed because the text contains zero bytes. It ends after the
    // first chunk's name, before any picture size.
    std::ofstream(cut, std::ios::binary) << std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
    // BMP headers of 2^31 x 1 and 20000 x 20000 pixels over a few bytes.
    auto header = [&](const std::string& name, unsigned w, unsigned h) {
        // A 54-byte header and only 16 bytes behind it, far fewer than either size asks for.
        std::string b(54 + 16, '\0');
        b[0] = 'B';
        b[1] = 'M';
        b[10] = 54;
        b[14] = 40;
        // Width and height are stored low byte first, four bytes each.
        for (int k = 0; k < 4; ++k) {
            b[18 + k] = static_cast<char>((w >> (8 * k)) & 0xFF);
            b[22 + k] = static_cast<char>((h >> (8 * k)) & 0xFF);
        }
        b[26] = 1;
        b[28] = 24;
        const std::string f = dir + "/" + name;
        std::ofstream(f, std::ios::binary) << b;
        return f;
    };
    // The width 0x80000000 is negative when read as a signed 32-bit number; 20000 x 20000 is a
    // valid size that needs about 1.2 GB at 24 bits.
    const std::string wide = header("wide.bmp", 0x80000000u, 1), huge = header("huge.bmp", 20000, 20000);
    for (const std::string& f : {empty, cut, dir + "/missing.png", wide, huge})
        EXPECT_EQ(ImgVect_ConvertToTempBmp(f.c_str(), 100, false), "") << f;
    EXPECT_EQ(ImgVect_ConvertToTempBmp(nullptr, 100, false), "");
    // Nor any traced element.
    CGrElemTree list;
    // Two filter radii send the same files down the pre-filter's path as well, so both ways of
    // loading are tried.
    PotraceOptions filtered;
    filtered.highPass = 4;
    filtered.lowPass = 2;
    TraceFittingOptions centre;
    centre.centreline = true;
    for (const std::string& f : {empty, cut, wide, huge}) {
        // The tracers return -1 for a picture that can't be read, apart from 0 for one with
        // nothing to trace. The stipple mode returns 0 in both cases.
        EXPECT_EQ(ImgVect_TracePotrace(f.c_str(), PotraceOptions(), &list), -1) << f;
        EXPECT_EQ(ImgVect_TracePotrace(f.c_str(), filtered, &list), -1) << f;
        EXPECT_EQ(ImgVect_StippleCircles(f.c_str(), 100, true, 2, &list), 0) << f;
        EXPECT_EQ(ImgVect_TraceOutlines(f.c_str(), TraceFittingOptions(), &list), -1) << f;
        EXPECT_EQ(ImgVect_TraceOutlines(f.c_str(), centre, &list), -1) << f;
    }
    // No call may leave part of a result behind: the list has been shared by all of them.
    EXPECT_EQ(list.GetCount(), 0);
    // A 1 x 1 picture converts, traces and stipples without harm.
    const std::string one = Picture("one.bmp", 1, 1, [](int, int) { return true; });
    EXPECT_FALSE(ImgVect_ConvertToTempBmp(one.c_str(), 50, true).empty());
    EXPECT_EQ(ImgVect_TracePotrace(one.c_str(), PotraceOptions(), &list), 0);   // below the speckle size
    // The pre-filter enlarges the picture first, so the number of paths is left open here; only a
    // failure would be negative.
    EXPECT_GE(ImgVect_TracePotrace(one.c_str(), filtered, &list), 0);
    ImgVect_StippleCircles(one.c_str(), 10, true, 2, &list);
    EXPECT_EQ(ImgVect_TraceOutlines(one.c_str(), TraceFittingOptions(), &list), 1);   // its four sides
    EXPECT_EQ(ImgVect_TraceOutlines(one.c_str(), centre, &list), 0);
    list.DeleteAll();
}

TEST_F(ImageVectorizerTest, BlankPicturesInEveryMode)
{
    // White: nothing to trace; black: the picture's border is the only outline.
    struct Case {
        // The expected results for each colour: 200 is the full number of circles asked for, and
        // the two 1s are the picture's border counted as one outline.
        bool black;
        int stipples, potrace, outlines;
    } cases[] = {{false, 0, 0, 0}, {true, 200, 1, 1}};
    for (const Case& c : cases) {
        const std::string f = Picture(c.black ? "black.bmp" : "white.bmp", 120, 80, [&](int, int) { return c.black; });
        CGrElemTree list;
        EXPECT_EQ(ImgVect_StippleCircles(f.c_str(), 200, true, 2, &list), c.stipples) << c.black;
        // Emptied between the modes, so that each count covers one mode only.
        list.DeleteAll();
        EXPECT_EQ(ImgVect_TracePotrace(f.c_str(), PotraceOptions(), &list), c.potrace) << c.black;
        list.DeleteAll();
        PotraceOptions filtered;
        filtered.highPass = 4;
        filtered.lowPass = 4;
        // Through the filters a flat picture stays flat: black below the level, white above.
        EXPECT_EQ(ImgVect_TracePotrace(f.c_str(), filtered, &list), c.potrace) << c.black;
        list.DeleteAll();
        EXPECT_EQ(ImgVect_TraceOutlines(f.c_str(), TraceFittingOptions(), &list), c.outlines) << c.black;
        // The function returned 1, since it counts outlines; the list counts elements, and the one
        // outline is made of four.
        if (c.black) {
            // The border's four sides.
            EXPECT_EQ(list.GetCount(), 4);
        }
        list.DeleteAll();
        TraceFittingOptions centre;
        centre.centreline = true;
        // How many centre lines a solid area gives is left open. What counts is that the middle of
        // each lies on the 120 x 80 picture, and that only the black one gives any.
        EXPECT_GE(ImgVect_TraceOutlines(f.c_str(), centre, &list), 0);
        for (POSITION p = list.GetHeadPosition(); p;) {
            CVector a;
            static_cast<CGeometrie*>(list.GetNext(p)->AsGeometrie())->GetPointAt(0.5, &a);
            EXPECT_TRUE(a.x >= 0 && a.x <= 120 && a.y >= 0 && a.y <= 80);
        }
        EXPECT_EQ(list.IsEmpty(), !c.black);
        list.DeleteAll();
    }
}

TEST_F(ImageVectorizerTest, StippleModeGivesFullCirclesOnTheDarkPart)
{
    // A black square in the lower left quarter of a white picture.
    const std::string src = Picture("sq.bmp", 100, 100, [](int x, int y) { return x < 50 && y < 50; });
    CGrElemTree list;
    const int made = ImgVect_StippleCircles(src.c_str(), 200, true, 2, &list);
    // Fewer circles than the 200 asked for are accepted, but the return value must equal the
    // number of elements added.
    EXPECT_GT(made, 150);
    EXPECT_EQ(list.GetCount(), made);
    for (POSITION p = list.GetHeadPosition(); p;) {
        CArc_type* a = dynamic_cast<CArc_type*>(list.GetNext(p));
        ASSERT_NE(a, nullptr);
        EXPECT_TRUE(a->IsFullCircle());
        EXPECT_GT(a->GetRadius(), 0);
        // Centres on the square (rows from the bottom), within a cell's reach of it.
        EXPECT_LT(a->GetCentre().x, 53);
        EXPECT_LT(a->GetCentre().y, 53);
    }
    list.DeleteAll();
    const std::string white = Picture("white.bmp", 30, 30, [](int, int) { return false; });
    EXPECT_EQ(ImgVect_StippleCircles(white.c_str(), 50, true, 2, &list), 0);
    EXPECT_EQ(list.GetCount(), 0);
}

namespace {

struct Traced {
    int paths = 0;
    std::vector<CVector> corners;   // the corner points (first points of corner segments)
    int segments = 0, splines = 0;
};

} // namespace

TEST_F(ImageVectorizerTest, PotraceSquareGivesOneClosedPathWithItsCorners)
{
    // A black 40 x 40 square on white, from column 20 and row 30 (rows from the bottom).
    const std::string src = Picture("sq.bmp", 90, 80, [](int x, int y) { return x >= 20 && x < 60 && y >= 30 && y < 70; });
    CGrElemTree list;
    PotraceOptions o;
    EXPECT_EQ(ImgVect_TracePotrace(src.c_str(), o, &list), 1);
    // The last dark column is 59, so the outline runs along the pixel's outer edge at 60; in the
    // same way row 69 gives 70.
    const CVector expect[4] = {CVector(20, 30, 0), CVector(60, 30, 0), CVector(60, 70, 0), CVector(20, 70, 0)};
    int segments = 0;
    std::vector<bool> found(4, false);
    for (POSITION p = list.GetHeadPosition(); p;) {
        CGraphicElem* e = list.GetNext(p);
        CSegment_type* s = dynamic_cast<CSegment_type*>(e);
        ASSERT_NE(s, nullptr) << "a square traces as corners only";
        ++segments;
        // The corners are 40 apart and the tolerance is 1, so a start point can match only one of
        // them.
        bool near = false;
        for (int k = 0; k < 4; ++k)
            if (std::hypot(s->GetStart().x - expect[k].x, s->GetStart().y - expect[k].y) <= 1.0) {
                near = true;
                found[k] = true;
            }
        EXPECT_TRUE(near) << s->GetStart().x << ", " << s->GetStart().y;
    }
    EXPECT_EQ(segments, 8);
    // The eight segments share four corners, so the count alone would not show a corner that was
    // missed.
    EXPECT_EQ(found, std::vector<bool>(4, true));
    list.DeleteAll();
    // Blank pictures give no path; a picture that does not load fails.
    for (bool black : {false, true}) {
        const std::string f = Picture(black ? "black.bmp" : "white.bmp", 30, 20, [black](int, int) { return black; });
        EXPECT_EQ(ImgVect_TracePotrace(f.c_str(), o, &list), black ? 1 : 0);
        list.DeleteAll();
    }
    EXPECT_EQ(ImgVect_TracePotrace((dir + "/missing.bmp").c_str(), o, &list), -1);
}

TEST_F(ImageVectorizerTest, PotraceWithFiltersTracesTheSameSquareAtHalfScale)
{
    // The square of the test above through the pre-filter: twice the size, halved again.
    const std::string src = Picture("sq.bmp", 90, 80, [](int x, int y) { return x >= 20 && x < 60 && y >= 30 && y < 70; });
    CGrElemTree list;
    PotraceOptions o;
    o.highPass = 50;
    o.lowPass = 1;
    EXPECT_EQ(ImgVect_TracePotrace(src.c_str(), o, &list), 1);
    const double corners[4][2] = {{20, 30}, {60, 30}, {60, 70}, {20, 70}};
    // Starts far beyond any distance on the picture, so a corner that no element reaches fails the
    // last check.
    double nearest[4] = {1e9, 1e9, 1e9, 1e9};
    for (POSITION p = list.GetHeadPosition(); p;) {
        // The filtered picture may trace to curves as well as segments, so the elements are taken
        // through their common base and sampled at both ends.
        auto* g = dynamic_cast<CGeometrie*>(list.GetNext(p));
        ASSERT_NE(g, nullptr);
        for (double t : {0.0, 1.0}) {
            CVector a;
            g->GetPointAt(t, &a);
            // On the square's sides...
            const double side = std::min(std::min(std::fabs(a.x - 20), std::fabs(a.x - 60)),
                                         std::min(std::fabs(a.y - 30), std::fabs(a.y - 70)));
            // Coordinates have to be back in source pixels: without the halving the far corner
            // would lie at (120, 140) and not at (60, 70). The distance is measured to the lines
            // through the sides, and the corner check below covers the rest.
            EXPECT_LE(side, 1.0) << a.x << ", " << a.y;
            for (int k = 0; k < 4; ++k)
                nearest[k] = std::min(nearest[k], std::hypot(a.x - corners[k][0], a.y - corners[k][1]));
        }
    }
    // ...and at its corners.
    for (int k = 0; k < 4; ++k)
        EXPECT_LE(nearest[k], 1.0) << k;
    list.DeleteAll();
}

namespace {

// The pre-filter's reference: Debian's mkbitmap on the same grey picture (PGM in, PBM out).
std::vector<unsigned char> Mkbitmap(const std::string& dir, int w, int h, const std::vector<unsigned char>& grey,
                                    double high, double low, double threshold)
{
    // The result has one byte a pixel, 1 for black, at twice the size and with rows from the
    // bottom. Any failure gives an empty vector, which the caller's size check turns into a test
    // failure.
    const std::string in = dir + "/ref.pgm", out = dir + "/ref.pbm";
    {
        // The block closes the stream, so the picture is completely on disk before the command
        // reads it.
        std::ofstream f(in, std::ios::binary);
        f << "P5\n" << w << " " << h << "\n255\n";
        // PGM rows run from the top.
        for (int y = h - 1; y >= 0; --y)
            f.write(reinterpret_cast<const char*>(&grey[static_cast<size_t>(y) * w]), w);
    }
    char cmd[512];
    // The format prints a number for both filters even when one is off. That leaves a stray 0,
    // which the two replacements below take out: "-n 0 -b 3" becomes "-n -b 3", and "-f 8 0 -s"
    // becomes "-f 8 -s".
    std::snprintf(cmd, sizeof cmd, "mkbitmap -x %s%g %s%g -s 2 -3 -t %g -o '%s' '%s'", high > 0 ? "-f " : "-n ",
                  high > 0 ? high : 0.0, low > 0 ? "-b " : "", low, threshold, out.c_str(), in.c_str());
    std::string c = cmd;
    if (!(high > 0))
        c.replace(c.find("-n 0"), 4, "-n");
    if (!(low > 0))
        c.replace(c.find(" 0 -s"), 5, " -s");
    if (std::system(c.c_str()) != 0)
        return {};
    const std::string pbm = ReadFile(out);
    // "P4\n<w> <h>\n" then rows from the top, 8 pixels a byte, the first the highest bit.
    std::istringstream head(pbm);
    std::string magic;
    int W = 0, H = 0;
    head >> magic >> W >> H;
    // Reading stops right behind the height's last digit, and exactly one whitespace byte
    // separates it from the pixels. Skipping more could eat pixel bytes that look like spaces.
    const size_t start = static_cast<size_t>(head.tellg()) + 1;
    // Each row is filled up to whole bytes: 320 pixels take 40.
    const size_t rowBytes = static_cast<size_t>((W + 7) / 8);
    // The length is checked before the loop indexes the data; here 40 x 240 = 9600 bytes must
    // follow the header.
    if (magic != "P4" || W != 2 * w || H != 2 * h || pbm.size() < start + rowBytes * H)
        return {};
    // The row index is turned over to match the pre-filter's rows from the bottom. Pixel x = 10 is
    // in byte 1 of its row, at bit 7 - 2 = 5.
    std::vector<unsigned char> black(static_cast<size_t>(W) * H);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            black[static_cast<size_t>(H - 1 - y) * W + x] =
                (static_cast<unsigned char>(pbm[start + y * rowBytes + x / 8]) >> (7 - x % 8)) & 1;
    return black;
}

}  // namespace

TEST_F(ImageVectorizerTest, PrefilterAgreesWithMkbitmap)
{
    if (std::system("command -v mkbitmap >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "mkbitmap (Debian's potrace) is not installed";
    const int w = 160, h = 120;
    // Limits before rounding, since a value outside 0 to 255 would wrap round in the byte.
    auto clamp = [](double v) { return static_cast<unsigned char>(std::lround(std::max(0.0, std::min(255.0, v)))); };
    // A photograph-like picture: soft shading, a dark face-like blob and noise-free texture.
    std::vector<unsigned char> photo(static_cast<size_t>(w) * h), text(photo.size(), 255), drawing(photo.size(), 255);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Everything comes from formulas and not from random numbers, so each run compares the
            // same picture.
            const double shade = 150 + 70 * std::sin(x / 23.0) * std::cos(y / 17.0) - 0.4 * x;
            const double blob = 120 * std::exp(-(std::pow(x - 100, 2) + std::pow(y - 60, 2)) / 300.0);
            photo[static_cast<size_t>(y) * w + x] = clamp(shade - blob + 20 * std::sin(x * 0.9 + y * 0.4));
        }
    // Text: block letters of 3-pixel strokes in three lines, grey on the edges.
    auto box = [&](std::vector<unsigned char>& g, int x0, int y0, int x1, int y1, unsigned char v) {
        // The box is cut to the picture, its upper ends are not included, and the darker value
        // wins, so the order in which boxes are drawn does not matter.
        for (int y = std::max(0, y0); y < std::min(h, y1); ++y)
            for (int x = std::max(0, x0); x < std::min(w, x1); ++x)
                g[static_cast<size_t>(y) * w + x] = std::min(g[static_cast<size_t>(y) * w + x], v);
    };
    for (int line = 0; line < 3; ++line)
        for (int letter = 0; letter < 9; ++letter) {
            const int x = 8 + letter * 16, y = 12 + line * 36, kind = (letter + line) % 4;
            box(text, x, y, x + 3, y + 20, 0);   // the stem
            if (kind == 0 || kind == 2)
                box(text, x, y + 17, x + 11, y + 20, 0);   // top bar
            if (kind == 1 || kind == 2)
                box(text, x, y, x + 11, y + 3, 0);   // foot
            if (kind == 3)
                box(text, x + 8, y, x + 11, y + 20, 0), box(text, x, y + 9, x + 11, y + 11, 40);   // H
            // One pixel larger than the letter on each side. As the darker value wins, the strokes
            // stay and only the white in and around them turns to 200.
            box(text, x - 1, y - 1, x + 12, y + 21, 200);
        }
    // A line drawing: thin anti-aliased circles and diagonals.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // d becomes the distance to the nearest of four shapes: two circles, a slanted line
            // and a level one.
            double d = std::fabs(std::hypot(x - 50.0, y - 60.0) - 35);
            d = std::min(d, std::fabs(std::hypot(x - 115.0, y - 55.0) - 22));
            // Dividing by the hypotenuse turns the vertical gap into the distance square to the
            // line; without it the line would come out thinner.
            d = std::min(d, std::fabs((x - 10) * 0.6 - (y - 5)) / std::hypot(0.6, 1.0));
            d = std::min(d, std::fabs(y - 100.5));
            // Black on a line and white from 1.2 pixels on. At 0.6 pixels the grey is about 128,
            // the soft edge the filters have to treat alike.
            drawing[static_cast<size_t>(y) * w + x] = clamp(255 * std::min(1.0, d / 1.2));
        }
    struct Case {
        const char* name;
        const std::vector<unsigned char>* grey;
        double high, low, threshold;
    } cases[] = {
        // Both filters of one radius.
        {"photo", &photo, 16, 16, 0.45}, {"text", &text, 2, 2, 0.45}, {"text", &text, 3, 3, 0.4},
        {"drawing", &drawing, 1, 1, 0.45}, {"drawing", &drawing, 1, 1, 0.4},
        // One filter, or two radii.
        {"photo", &photo, 0, 3, 0.5}, {"text", &text, 8, 0, 0.48}, {"drawing", &drawing, 3, 1, 0.5},
    };
    for (const Case& c : cases) {
        std::vector<unsigned char> bgra(static_cast<size_t>(w) * h * 4, 255);
        // The three colour bytes are equal, so the picture's grey value is the same one that the
        // reference reads from its PGM.
        for (size_t i = 0; i < c.grey->size(); ++i)
            bgra[i * 4] = bgra[i * 4 + 1] = bgra[i * 4 + 2] = (*c.grey)[i];
        CBitmapEx picture;
        picture.SetPixels(w, h, bgra);
        int W = 0, H = 0;
        // Twice the size of the input, one byte a pixel, in the same row order as the reference,
        // so the two can be compared byte by byte.
        const std::vector<unsigned char> ours = ImgVect_PotracePrefilter(picture, c.high, c.low, c.threshold, &W, &H);
        const std::vector<unsigned char> ref = Mkbitmap(dir, w, h, *c.grey, c.high, c.low, c.threshold);
        ASSERT_EQ(W, 2 * w);
        ASSERT_EQ(H, 2 * h);
        // Fatal, because the loop below reads ref at every index of ours.
        ASSERT_EQ(ref.size(), ours.size()) << c.name;
        size_t same = 0, blackRef = 0;
        for (size_t i = 0; i < ours.size(); ++i) {
            // Each comparison adds 0 or 1. This needs both sides to use 1 for black, not just any
            // non-zero value.
            same += ours[i] == ref[i];
            blackRef += ref[i];
        }
        // Of 320 x 240 = 76800 pixels at most 768 may differ. The black count also has to lie
        // above 768 and below 76032, since a nearly blank picture could reach 99 % without its
        // features agreeing.
        const double agreement = static_cast<double>(same) / ours.size();
        std::printf("%-8s -f %g -b %g -t %g: %.4f agree, %.3f black\n", c.name, c.high, c.low, c.threshold, agreement,
                    static_cast<double>(blackRef) / ours.size());
        EXPECT_GE(agreement, 0.99) << c.name << " -f " << c.high << " -b " << c.low << " -t " << c.threshold;
        // Neither side is blank: the comparison sees the pictures' features.
        EXPECT_GT(blackRef, ours.size() / 100) << c.name;
        EXPECT_LT(blackRef, ours.size() * 99 / 100) << c.name;
    }
    // Without pixels: nothing.
    CBitmapEx none;
    // Set to a value that is not 0, so the check shows that the function clears the width itself.
    int W = 7, H = 7;
    EXPECT_TRUE(ImgVect_PotracePrefilter(none, 4, 4, 0.45, &W, &H).empty());
    EXPECT_EQ(W, 0);
}

TEST_F(ImageVectorizerTest, PotraceDiscGivesCurvesOnTheCircle)
{
    // The half pixel measures from pixel centres, which puts the disc's centre exactly at (70, 70)
    // in outline coordinates.
    const std::string src = Picture("disc.bmp", 140, 140, [](int x, int y) {
        return std::hypot(x + 0.5 - 70, y + 0.5 - 70) < 50; });
    CGrElemTree list;
    EXPECT_EQ(ImgVect_TracePotrace(src.c_str(), PotraceOptions(), &list), 1);
    int splines = 0;
    for (POSITION p = list.GetHeadPosition(); p;) {
        CSpline_type* s = dynamic_cast<CSpline_type*>(list.GetNext(p));
        // Corners come as segments and are passed over here; the count at the end makes sure that
        // the circle is not built of corners only.
        if (!s)
            continue;
        ++splines;
        ASSERT_EQ(s->GetPoleCount(), 4);
        // The end points lie on the circle within a pixel.
        for (int k : {0, 3}) {
            // Poles 0 and 3 are the ends of the curve and lie on it. The two in between only steer
            // it and may lie off the circle.
            const C4dVector* q = s->GetPole(k);
            EXPECT_NEAR(std::hypot(q->x - 70, q->y - 70), 50, 1.0);
        }
    }
    EXPECT_GE(splines, 4);
    list.DeleteAll();
}

TEST(ImageVectorizerPlacement, SizeAndOriginMapPixelsToMillimetres)
{
    // 200 x 100 pixels, size X 100 mm with proportions kept: size Y 50, every coordinate halved.
    double sizeY = 7;
    // The height follows from the width and the pixels: 100 x 100 / 200 = 50.
    ImgVect_KeepProportions(100, &sizeY, 200, 100);
    EXPECT_DOUBLE_EQ(sizeY, 50);
    double unchanged = 7;
    // With a size or a picture of 0 there is no ratio to work with, so the value passed in stays.
    ImgVect_KeepProportions(0, &unchanged, 200, 100);
    ImgVect_KeepProportions(100, &unchanged, 0, 0);
    EXPECT_DOUBLE_EQ(unchanged, 7);

    struct Case {
        // The second case scales by 100 / 200 = 0.5 and then adds the origin: 3 + 10 x 0.5 = 8 and
        // -4 + 20 x 0.5 = 6. When a size or the pixels are unknown the scale is 1, but the origin
        // is still added: 1 + 10 = 11.
        double ox, oy, sx, sy;
        int w, h;
        double x1, y1, x2, y2;   // of the segment (10, 20)-(200, 100)
    } cases[] = {
        {0, 0, 100, 50, 200, 100, 5, 10, 100, 50},
        {3, -4, 100, 50, 200, 100, 8, 6, 103, 46},
        {0, 0, 0, 0, 200, 100, 10, 20, 200, 100},     // no size: pixels as they are
        {1, 2, 100, 50, 0, 0, 11, 22, 201, 102},      // picture size unknown
    };
    for (const Case& c : cases) {
        CGrElemTree list;
        // The pointer is kept to read the segment after the move; it is valid until the list
        // deletes its elements.
        CSegment_type* s = new CSegment_type(CVector(10, 20, 0), CVector(200, 100, 0));
        list.AddTail(s);
        ImgVect_PlaceElements(&list, c.ox, c.oy, 0, c.sx, c.sy, c.w, c.h);
        EXPECT_NEAR(s->GetStart().x, c.x1, 1e-9);
        EXPECT_NEAR(s->GetStart().y, c.y1, 1e-9);
        EXPECT_NEAR(s->GetEnd().x, c.x2, 1e-9);
        EXPECT_NEAR(s->GetEnd().y, c.y2, 1e-9);
        list.DeleteAll();
    }
}

TEST_F(ImageVectorizerTest, OpacityDecidesWhetherThePictureLeadsTheResult)
{
    const std::string src = Picture("sq.bmp", 90, 80, [](int x, int y) { return x >= 20 && x < 60 && y >= 30 && y < 70; });
    for (int opacity : {0, 51}) {   // 0 % and 20 %
        SCOPED_TRACE(opacity);
        CGrElemTree list;
        const std::string conv = ImgVect_ConvertToTempBmp(src.c_str(), 100, false);
        ASSERT_GT(ImgVect_TracePotrace(conv.c_str(), PotraceOptions(), &list), 0);
        // The converted file can go as soon as the tracing is done: the picture element below is
        // built from the source file.
        ImgVect_RemoveTempBmp(conv, src.c_str());
        const int traced = list.GetCount();
        // Values that no picture gives, so the checks prove that the sizes are written even when
        // no element is made.
        int info[3] = {-1, -1, -1};
        CImageElem* pic = ImgVect_AddPictureElement(&list, src.c_str(), 5, 6, 0, 45, 40, true, opacity, 100, false, info);
        EXPECT_EQ(info[0], 90);
        EXPECT_EQ(info[1], 80);
        EXPECT_EQ(info[2], 32);
        if (opacity == 0) {
            EXPECT_EQ(pic, nullptr);
            EXPECT_EQ(list.GetCount(), traced);
        } else {
            ASSERT_NE(pic, nullptr);
            EXPECT_EQ(list.GetCount(), traced + 1);
            // At the head, so the picture comes before the elements traced from it.
            EXPECT_EQ(list.GetHead(), pic);
            EXPECT_EQ(pic->GetType(), 13);
            EXPECT_EQ(pic->m_Transparency, 51);
            EXPECT_DOUBLE_EQ(pic->m_SizeX, 45);
            EXPECT_DOUBLE_EQ(pic->m_Origin.x, 5);
        }
        // The placement moves the traced elements onto the picture, the picture stays.
        ImgVect_PlaceElements(&list, 5, 6, 0, 45, 40, 90, 80);
        for (POSITION p = list.GetHeadPosition(); p;) {
            CGraphicElem* e = list.GetNext(p);
            if (CSegment_type* s = dynamic_cast<CSegment_type*>(e)) {
                // Sizes 45 and 40 on 90 x 80 pixels halve everything: columns 20 to 60 become 10
                // to 30, moved by 5. The allowed 0.5 is one source pixel after scaling.
                EXPECT_GE(s->GetStart().x, 5 + 10 - 0.5);
                EXPECT_LE(s->GetStart().x, 5 + 30 + 0.5);
                EXPECT_GE(s->GetStart().y, 6 + 15 - 0.5);
                EXPECT_LE(s->GetStart().y, 6 + 35 + 0.5);
            }
        }
        // The element was created at its final place, so being moved again with the traced ones
        // would shift it a second time.
        if (pic)
            EXPECT_DOUBLE_EQ(pic->m_Origin.x, 5);
        list.DeleteAll();
    }
    // A picture that does not load: sizes 0, still kept with an opacity.
    CGrElemTree list;
    int info[3];
    CImageElem* none = ImgVect_AddPictureElement(&list, (dir + "/missing.png").c_str(), 0, 0, 0, 0, 0, true, 51, 100, false, info);
    // Nothing but the opacity decides whether the element is made; a failed load shows only in the
    // sizes.
    EXPECT_NE(none, nullptr);
    EXPECT_EQ(info[0], 0);
    EXPECT_EQ(info[2], 0);
    list.DeleteAll();
}

TEST_F(ImageVectorizerTest, ImportFormScalesAndInvertsThePicture)
{
    const std::string src = Picture("p.bmp", 40, 20, [](int x, int) { return x < 20; });
    struct Case {
        int percent;
        bool invert;
        // May be null. In that case the element is sized one millimetre a pixel, after the
        // scaling: at 50 % it is 20 x 10.
        const double* size;
        int w, h;
        double sx, sy;
    };
    // A single 0 is enough to set the whole size aside, so the 100 is not used either.
    const double size[2] = {100, 0};
    const Case cases[] = {
        {100, false, nullptr, 40, 20, 40, 20},
        {50, false, nullptr, 20, 10, 20, 10},
        {200, true, nullptr, 40, 20, 40, 20},
        {100, false, size, 40, 20, 40, 20},   // a zero component: one millimetre a pixel
    };
    for (const Case& c : cases) {
        // The percentage is passed as one byte, so the cases have to stay at 255 or below.
        CImageElem e(src.c_str(), nullptr, c.size, 1, 255, static_cast<BYTE>(c.percent), c.invert ? 1 : 0);
        EXPECT_EQ(e.m_Picture.m_Width, c.w) << c.percent;
        EXPECT_EQ(e.m_Picture.m_Height, c.h) << c.percent;
        EXPECT_DOUBLE_EQ(e.m_SizeX, c.sx);
        EXPECT_DOUBLE_EQ(e.m_SizeY, c.sy);
        EXPECT_EQ(e.m_Picture.GetPixel(1, 1), c.invert ? 0xFFFFFFu : 0u);
        // A percentage above 100 is stored as 100, in line with the picture that keeps its size.
        EXPECT_EQ(e.m_ScalePercent, std::min(100, c.percent));
    }
}
