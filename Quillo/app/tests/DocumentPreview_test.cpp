// The open dialog's preview reader: the fit rule, the preview block's search (its line and
// its length checks) and the extensions it opens.
#include "QuilloTestKit.h"

#include "Quillo/app/DocumentPreview.h"

#include "base/CFile.h"
#include "ui/ImageIO.h"

#include <fstream>

namespace {

// A plain picture of the given size as PNG bytes, in a colour that the drawing test can tell from
// black. The bitmap leaves the DC before it is saved, and the memory file is wound back because
// writing leaves its position at the end.
std::string Png(int w, int h)
{
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CBitmap b;
    b.CreateBitmap(w, h, 1, 32, nullptr);
    CBitmap* old = dc.SelectObject(&b);
    dc.FillSolidRect(0, 0, w, h, RGB(200, 10, 10));
    dc.SelectObject(old);
    CMemFile f;
    SaveBitmapPng(&b, f);
    std::string s(static_cast<size_t>(f.GetLength()), '\0');
    f.Seek(0, CFile::begin);
    f.Read(s.data(), static_cast<UINT>(s.size()));
    return s;
}

// The length is written as eight bytes, lowest first: 300 becomes 2C 01 and six zeros. It is a
// parameter of its own so that a test can state a length that does not match the picture.
std::string Block(const std::string& png, uint64_t length)
{
    std::string s = "<PREVIEW_DATA version=\"1.0\">\n";
    for (int i = 0; i < 8; ++i)
        s += static_cast<char>((length >> (8 * i)) & 0xff);
    return s + png + "\n</PREVIEW_DATA>\n";
}

std::string Write(const std::string& name, const std::string& bytes)
{
    const std::string path = testing::TempDir() + "/" + name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

TEST(DocumentPreview, FitsWithoutEnlargingAndCentres)
{
    CDocumentPreview p;
    EXPECT_EQ(p.FitPreviewRect(255, 255, 255, 255), CRect(0, 0, 255, 255));
    // 510 x 255 is halved to 255 x 127 and centred: (255 - 127) / 2 = 64 rows above, ending at
    // 191. The next case keeps its 100 x 50, with (255 - 100) / 2 = 77 columns to the left.
    EXPECT_EQ(p.FitPreviewRect(510, 255, 255, 255), CRect(0, 64, 255, 191));
    EXPECT_EQ(p.FitPreviewRect(100, 50, 255, 255), CRect(77, 102, 177, 152));
    EXPECT_EQ(p.FitPreviewRect(50, 510, 255, 255), CRect(115, 0, 140, 255));
}

TEST(DocumentPreview, TheBlockIsFoundOnLineThirtyOneNotThirtyTwo)
{
    const std::string png = Png(255, 255);
    std::string lines30, lines31;
    for (int i = 0; i < 30; ++i)
        lines30 += "LINE\n";
    lines31 = lines30 + "LINE\n";
    CDocumentPreview p;
    // Thirty lines stand before the block here, thirty-one in the second file. One object reads
    // both, so the last check also shows that the first picture is dropped.
    p.SetPreviewFile(Write("p31.usi", lines30 + Block(png, png.size())).c_str());
    EXPECT_TRUE(p.HasImage());
    EXPECT_EQ(p.ImageSize(), CSize(255, 255));
    p.SetPreviewFile(Write("p32.usi", lines31 + Block(png, png.size())).c_str());
    EXPECT_FALSE(p.HasImage());
}

TEST(DocumentPreview, WrongLengthsAreSkippedAndTheSearchGoesOn)
{
    const std::string png = Png(20, 10);
    // 2 to the power 32 or 40 has zeros in its low four bytes, so it differs from 0 only when all
    // eight bytes are read; 2 to the power 20 looks plausible but exceeds the file.
    for (uint64_t bad : {uint64_t(0), uint64_t(0xFFFFFFFF), uint64_t(1) << 32, uint64_t(1) << 40, uint64_t(1) << 20}) {
        CDocumentPreview p;
        p.SetPreviewFile(Write("bad.qilo", Block(png, bad)).c_str());
        EXPECT_FALSE(p.HasImage()) << bad;
        p.SetPreviewFile(Write("second.qilo", Block(png, bad) + Block(png, png.size())).c_str());
        EXPECT_TRUE(p.HasImage()) << "the next block after " << bad;
    }
    CDocumentPreview cut;
    // Sixty bytes hold the 29 of the opening line, the 8 of the length and only 23 of the picture.
    cut.SetPreviewFile(Write("cut.qilo", Block(png, png.size()).substr(0, 60)).c_str());
    EXPECT_FALSE(cut.HasImage());
}

TEST(DocumentPreview, UpperCaseQiloIsPreviewedOtherExtensionsAreNotOpened)
{
    const std::string png = Png(30, 30);
    CDocumentPreview p;
    p.SetPreviewFile(Write("UP.QILO", Block(png, png.size())).c_str());
    EXPECT_TRUE(p.HasImage());
    p.SetPreviewFile(Write("note.txt", Block(png, png.size())).c_str());
    EXPECT_FALSE(p.HasImage());
    p.SetPreviewFile("");
    EXPECT_FALSE(p.HasImage());
}

TEST(DocumentPreview, DrawsTheImageInItsFittedRectangle)
{
    const std::string png = Png(510, 255);
    CDocumentPreview p;
    p.SetPreviewFile(Write("wide.qilo", Block(png, png.size())).c_str());
    ASSERT_TRUE(p.HasImage());
    Surface s(300, 300, RGB(0, 0, 0));
    p.DrawPreview(&s.dc, 10, 20, 255, 255);
    // The picture, halved to 255 x 127, covers rows 64 to 190 of the pane and columns 10 to 264 of
    // the surface; the black rows on either side show where it ends.
    EXPECT_EQ(s.At(10, 20 + 63), RGB(0, 0, 0));
    EXPECT_EQ(s.At(10, 20 + 64), RGB(200, 10, 10));
    EXPECT_EQ(s.At(264, 20 + 190), RGB(200, 10, 10));
    EXPECT_EQ(s.At(264, 20 + 191), RGB(0, 0, 0));
}

TEST(QuilloOpenDialog, PreviewCheckBoxAndFolderChanges)
{
    UiTestReset();
    const std::string png = Png(40, 40);
    const std::string file = Write("shown.qilo", Block(png, png.size()));
    CDocumentPreview preview;
    bool ran = false;
    // The step runs inside DoModal below, so preview, file and ran must outlive that call; ran
    // proves that the dialog came up at all.
    UiTestPushDialogStep([&](CDialog& d) {
        auto& dlg = static_cast<CQuilloOpenDialog&>(d);
        ran = true;
        // The dialog's first folder showed nothing; a file's image is loaded now.
        preview.SetPreviewFile(file.c_str());
        ASSERT_TRUE(preview.HasImage());
        // Unchecked: the pane is blank; checked again: the image loaded last, at once.
        dlg.m_DlgPreview.SetCheck(BST_UNCHECKED);
        dlg.OnPreviewCheck();
        EXPECT_FALSE(dlg.m_bPreview);
        dlg.m_DlgPreview.SetCheck(BST_CHECKED);
        dlg.OnPreviewCheck();
        EXPECT_TRUE(dlg.m_bPreview);
        EXPECT_TRUE(preview.HasImage());
        // A folder change clears the pane; the selection change that follows loads nothing.
        dlg.OnFolderChange();
        EXPECT_FALSE(preview.HasImage());
        EXPECT_TRUE(dlg.m_bSkipNext);
        dlg.OnFileNameChange();
        EXPECT_FALSE(dlg.m_bSkipNext);
        EXPECT_FALSE(preview.HasImage());
        dlg.EndDialog(IDCANCEL);
    });
    CQuilloOpenDialog dlg(&preview, "*.qilo", OFN_HIDEREADONLY, "Ficher Quillo (*.QILO)|*.qilo||", nullptr);
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_TRUE(ran);
}

}  // namespace
