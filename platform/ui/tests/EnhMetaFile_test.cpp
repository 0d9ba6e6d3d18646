// Enhanced metafiles: a recording device context's drawing read back by emf2svg-conv, and a
// picture metafile's header.
#include "ui/EnhMetaFile.h"
#include "ui/GdiObjects.h"
#include "ui/Wnd_p.h"

#include <gtest/gtest.h>

#include <uemf.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// Binary mode keeps every byte, which the size check against GetEnhMetaFileBits relies on. A file
// that cannot be opened gives an empty string.
std::string Read(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// The SVG that emf2svg-conv makes of the metafile file.
std::string Svg(const std::string& emf)
{
    // The output lies beside the metafile, with ".svg" added to its whole name; the tests remove
    // it under that same name.
    const std::string svg = emf + ".svg";
    const std::string cmd = "emf2svg-conv -i '" + emf + "' -o '" + svg + "' > /dev/null 2>&1";
    // EXPECT, not ASSERT: a fatal assertion returns without a value, which a function returning a
    // string cannot do.
    EXPECT_EQ(std::system(cmd.c_str()), 0);
    return Read(svg);
}

}  // namespace

TEST(EnhMetaFile, ARecordingContextWritesItsDrawingAsVectors)
{
    EnsureUiApplication();
    const std::string path = (std::filesystem::temp_directory_path() / "mivo_emf_test.emf").string();
    CMetaFileDC dc;
    // Hundredths of a millimetre, so 50 by 40 mm; the right edge is looked for again in the
    // header's rclFrame.
    const RECT frame{0, 0, 5000, 4000};
    ASSERT_TRUE(dc.CreateEnhanced(nullptr, path.c_str(), &frame, "Mivo - essai"));
    CPen red;
    red.CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
    CPen* oldPen = dc.SelectObject(&red);
    dc.MoveTo(10, 20);
    dc.LineTo(110, 20);
    CBrush blue;
    blue.CreateSolidBrush(RGB(0, 0, 255));
    CBrush* oldBrush = dc.SelectObject(&blue);
    dc.Rectangle(200, 50, 260, 90);
    // The old objects go back first because the brush and the pen are destroyed before the
    // context, which is declared above them.
    dc.SelectObject(oldBrush);
    dc.SelectObject(oldPen);
    HENHMETAFILE mf = dc.CloseEnhanced();
    ASSERT_NE(mf, nullptr);
    const std::string bytes = Read(path);
    // With no buffer the call only returns the size needed.
    ASSERT_EQ(bytes.size(), GetEnhMetaFileBits(mf, 0, nullptr));
    DeleteEnhMetaFile(mf);
    const auto* h = reinterpret_cast<const U_EMRHEADER*>(bytes.data());
    EXPECT_EQ(h->dSignature, U_ENHMETA_SIGNATURE);
    EXPECT_EQ(h->rclFrame.right, 5000);
    EXPECT_EQ(h->nBytes, bytes.size());
    // Entry 0 of the handle table is reserved, so 2 means at least one created object.
    EXPECT_GE(h->nHandles, 2u);
    const std::string svg = Svg(path);
    EXPECT_NE(svg.find("M 10.0000,20.0000 L 110.0000,20.0000"), std::string::npos) << svg;
    EXPECT_NE(svg.find("stroke=\"#FF0000\""), std::string::npos);
    EXPECT_NE(svg.find("fill=\"#0000FF\""), std::string::npos);
    // An image element would mean that the drawing was stored as pixels.
    EXPECT_EQ(svg.find("<image"), std::string::npos);
    std::filesystem::remove(path);
    std::filesystem::remove(path + ".svg");
}

TEST(EnhMetaFile, APictureMetafileHoldsThePictureAtItsSize)
{
    EnsureUiApplication();
    CBitmap picture;
    ASSERT_TRUE(picture.CreateBitmap(30, 20, 1, 32, nullptr));
    HENHMETAFILE mf = CreateEnhMetaFilePicture(nullptr, RECT{0, 0, 794, 529}, "Mivo", SIZE{30, 20}, SIZE{8, 5}, &picture);
    ASSERT_NE(mf, nullptr);
    // Asked twice: once for the size, then to fill a string of that length.
    std::string bytes(GetEnhMetaFileBits(mf, 0, nullptr), '\0');
    GetEnhMetaFileBits(mf, static_cast<UINT>(bytes.size()), reinterpret_cast<BYTE*>(bytes.data()));
    DeleteEnhMetaFile(mf);
    const std::string path = (std::filesystem::temp_directory_path() / "mivo_emf_picture.emf").string();
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // converter opens it.
    std::ofstream(path, std::ios::binary) << bytes;
    const std::string svg = Svg(path);
    // The image keeps the picture's 30 by 20 pixels, not the 794 by 529 of the frame.
    EXPECT_NE(svg.find("<image width=\"30.0000\" height=\"20.0000\""), std::string::npos) << svg.substr(0, 300);
    std::filesystem::remove(path);
    std::filesystem::remove(path + ".svg");
    // A file that cannot be written gives no metafile.
    EXPECT_EQ(CreateEnhMetaFilePicture("/nonexistent-folder/x.emf", RECT{}, "", SIZE{1, 1}, SIZE{1, 1}, nullptr),
              nullptr);
}
