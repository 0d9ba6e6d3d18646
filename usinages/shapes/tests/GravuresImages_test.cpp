// Image engraving: the picture's BMP image, the outline and relief built from the page, the
// list text, the record read back with its picture, the machinings sharing the relief, and
// the OpenGL picture.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "base/CArchive.h"
#include "base/CFile.h"
#include "cad_io/FacetGroup.h"
#include "geometry/ElemRecords.h"
#include "geometry/Segment_type.h"
#include "geometry/tests/ElemTestUtil.h"
#include "gl/OffscreenGL.h"
#include "operations/GeomPool.h"
#include "operations/Strategies.h"
#include "operations/tests/TestDocument.h"
#include "shapes/BitmapEx.h"
#include "shapes/GravuresImages.h"
#include "shapes/ShapePages.h"
#include "tools/Cycles_fraisage.h"
#include "tools/DefUsi.h"

namespace {

std::vector<unsigned char> Grey(int w, int h, unsigned char v)
{
    std::vector<unsigned char> px;
    for (int i = 0; i < w * h; ++i)
        px.insert(px.end(), {v, v, v, 255});
    return px;
}

CDlgGravuresImages* Page(CGravuresImages& op) { return op.GetImagePage(); }

// An image engraving on a new "**1**" sheet with the picture and sizes.
CGravuresImages* Engraving(int w, int h, unsigned char grey, double W, double H, double D, int group = 1)
{
    auto* sheet = new CProfils_PSheet(nullptr, CString("**1**"));
    auto* page = static_cast<CDlgGravuresImages*>(sheet->GetGeomPage());
    page->picture.SetPixels(w, h, Grey(w, h, grey));
    page->lengthX.SetValue(W);
    page->lengthY.SetValue(H);
    page->d.SetValue(D);
    page->name = "";
    return new CGravuresImages(sheet, group);
}

std::string StoreEngraving(COneUsinage& op)
{
    return StoreToString([&](CArchive& ar) { op.Serialize(ar); });
}

void Le32(BYTE* p, unsigned v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<BYTE>(v >> (8 * i));
}

// A BMP file image: headers, palette, rows of the given bytes.
std::vector<BYTE> Bmp(int w, int h, int bits, unsigned coloursUsed, int palette, const std::vector<BYTE>& rows)
{
    std::vector<BYTE> b(54 + 4 * palette, 0);
    b[0] = 'B';
    b[1] = 'M';
    Le32(&b[10], static_cast<unsigned>(54 + 4 * palette));
    Le32(&b[14], 40);
    Le32(&b[18], static_cast<unsigned>(w));
    Le32(&b[22], static_cast<unsigned>(h));
    b[26] = 1;
    b[28] = static_cast<BYTE>(bits);
    Le32(&b[46], coloursUsed);
    for (int i = 0; i < palette; ++i) {
        b[54 + 4 * i] = static_cast<BYTE>(i);          // blue
        b[54 + 4 * i + 1] = static_cast<BYTE>(255 - i);  // green
        b[54 + 4 * i + 2] = 7;                          // red
    }
    b.insert(b.end(), rows.begin(), rows.end());
    return b;
}

}  // namespace

TEST(BitmapEx, BmpImagesInAndOut)
{
    // 24 bits, 5 pixels wide: rows of 15 bytes padded to 16.
    std::vector<BYTE> rows(16 * 2, 0);
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 5; ++c) {
            rows[16 * r + 3 * c] = static_cast<BYTE>(c);
            rows[16 * r + 3 * c + 1] = static_cast<BYTE>(r);
            rows[16 * r + 3 * c + 2] = 200;
        }
    CBitmapEx a;
    std::vector<BYTE> image = Bmp(5, 2, 24, 0, 0, rows);
    a.LoadFromBmpImage(image.data(), image.size());
    ASSERT_TRUE(a.HasPixels());
    EXPECT_EQ(a.m_Stride, 20);
    BYTE r = 0, g = 0, b = 0;
    a.GetPixelRGB(4, 1, &r, &g, &b);
    EXPECT_EQ(b, 4);
    EXPECT_EQ(g, 1);
    EXPECT_EQ(r, 200);
    // Written back as a 24-bit image: the same stride of 16, the same bytes.
    const std::vector<BYTE> out = a.SaveToBmpImage();
    ASSERT_EQ(out.size(), 54u + 32u);
    EXPECT_TRUE(std::equal(rows.begin(), rows.end(), out.begin() + 54));
    // Cut anywhere short of its pixels: no picture.
    for (size_t n : {size_t(0), size_t(20), size_t(54), image.size() - 1}) {
        CBitmapEx cut;
        cut.LoadFromBmpImage(image.data(), n);
        EXPECT_FALSE(cut.HasPixels()) << n;
    }
    // 8 bits with colours used 0: 256 palette entries, the pixels after them.
    std::vector<BYTE> idx = {3, 250, 0, 0};  // one row of 2 pixels, padded to 4
    CBitmapEx p;
    image = Bmp(2, 1, 8, 0, 256, idx);
    p.LoadFromBmpImage(image.data(), image.size());
    ASSERT_TRUE(p.HasPixels());
    EXPECT_EQ(p.m_PaletteCount, 256);
    p.GetPixelRGB(1, 0, &r, &g, &b);
    EXPECT_EQ(b, 250);
    EXPECT_EQ(g, 5);
    EXPECT_EQ(r, 7);
    // Bit counts that are not read and sizes beyond the data.
    for (int bits : {0, 1, 4, 40}) {
        CBitmapEx q;
        image = Bmp(2, 1, bits, 0, 0, std::vector<BYTE>(64, 0));
        q.LoadFromBmpImage(image.data(), image.size());
        EXPECT_FALSE(q.HasPixels()) << bits;
    }
    CBitmapEx huge;
    image = Bmp(100000, 100000, 32, 0, 0, std::vector<BYTE>(64, 0));
    huge.LoadFromBmpImage(image.data(), image.size());
    EXPECT_FALSE(huge.HasPixels());
}

TEST(BitmapEx, FilesLoadThroughTheImageCodecs)
{
    // A 3 x 2 picture written as a BMP file is 78 bytes (rows of 9 bytes padded to 12) and
    // loads back through the codecs.
    CBitmapEx a;
    std::vector<unsigned char> px;
    for (int i = 0; i < 6; ++i)
        px.insert(px.end(), {static_cast<unsigned char>(40 * i), 9, 99, 255});
    a.SetPixels(3, 2, px);
    const std::string path = std::string(MIVO_BINARY_DIR) + "/tests/bitmapex_test.bmp";
    ASSERT_TRUE(a.SaveBmpFile(path.c_str()));
    FILE* f = std::fopen(path.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    std::fseek(f, 0, SEEK_END);
    EXPECT_EQ(std::ftell(f), 78);
    std::fclose(f);
    CBitmapEx b(path.c_str());
    ASSERT_TRUE(b.HasPixels());
    EXPECT_EQ(b.m_Stride, 12);
    EXPECT_EQ(b.GetPixelSize(), 24u);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(b.m_Pixels[4 * i], px[4 * i]) << i;
    // A file that does not decode leaves the picture as it was.
    b.Load((std::string(MIVO_BINARY_DIR) + "/tests/no-such-picture.png").c_str());
    EXPECT_EQ(b.m_Width, 3);
    std::remove(path.c_str());
}

TEST(GravuresImages, OutlineAndReliefFromThePicture)
{
    CTestDocument doc;
    // One pixel: four vertices at the rectangle's corners, all at one depth, two triangles.
    std::unique_ptr<CGravuresImages> one(Engraving(1, 1, 0, 100, 50, 2));
    EXPECT_EQ(one->GetKind(), 8);
    CFacetGroup* relief = one->GetFacets();
    ASSERT_NE(relief, nullptr);
    ASSERT_EQ(relief->GetVertexCount(), 4);
    EXPECT_EQ(relief->GetFacetCount(), 2);
    const CVector corners[] = {CVector(0, 0, -2), CVector(100, 0, -2), CVector(0, 50, -2), CVector(100, 50, -2)};
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(relief->GetVertex(i).m_Position.Dist(corners[i]), 0, 1e-9) << i;
    ASSERT_EQ(one->geometry->GetCount(), 4);

    // White lies in the picture's plane, black at D below it; grey (30 R + 59 G + 11 B) / 100.
    struct Case {
        unsigned char grey;
        double z;
    };
    for (const Case c : {Case{255, 0.0}, Case{0, -3.0}, Case{51, -3.0 * (1 - 51.0 / 255)}}) {
        std::unique_ptr<CGravuresImages> op(Engraving(4, 3, c.grey, 40, 30, 3));
        CFacetGroup* rel = op->GetFacets();
        ASSERT_EQ(rel->GetVertexCount(), 20);
        EXPECT_EQ(rel->GetFacetCount(), 24);
        for (int i = 0; i < rel->GetVertexCount(); ++i)
            EXPECT_NEAR(rel->GetVertex(i).m_Position.z, c.z, 1e-9) << int(c.grey);
    }
    // The relief only from |D| of 0.0005 on.
    EXPECT_EQ(std::unique_ptr<CGravuresImages>(Engraving(2, 2, 0, 10, 10, 0.0004))->GetFacets()->GetFacetCount(), 0);
    EXPECT_EQ(std::unique_ptr<CGravuresImages>(Engraving(2, 2, 0, 10, 10, 0.0005))->GetFacets()->GetFacetCount(), 8);
    EXPECT_EQ(std::unique_ptr<CGravuresImages>(Engraving(2, 2, 0, 10, 10, 0.0005))->geometry->GetCount(), 4);

    // A = 90: the first side runs from (X, Y) to (X, Y + W).
    auto* sheet = new CProfils_PSheet(nullptr, CString("**1**"));
    auto* page = static_cast<CDlgGravuresImages*>(sheet->GetGeomPage());
    page->picture.SetPixels(2, 2, Grey(2, 2, 128));
    page->lengthX.SetValue(100);
    page->lengthY.SetValue(50);
    page->d.SetValue(1);
    page->a.SetValue(90);
    page->x.SetValue(10);
    page->y.SetValue(20);
    CGravuresImages turned(sheet, 2);
    auto* first = static_cast<CSegment_type*>(turned.geometry->GetHead());
    double x = 0, y = 0, z = 0;
    first->GetStartPoint(x, y, z);
    EXPECT_NEAR(CVector(x, y, z).Dist(CVector(10, 20, 0)), 0, 1e-9);
    first->GetEndPoint(x, y, z);
    EXPECT_NEAR(CVector(x, y, z).Dist(CVector(10, 120, 0)), 0, 1e-9);

    // X moved by 10: every vertex moves by 10 in X, the relief is not built again.
    std::vector<CVector> before;
    for (int i = 0; i < turned.GetFacets()->GetVertexCount(); ++i)
        before.push_back(turned.GetFacets()->GetVertex(i).m_Position);
    page->x.SetValue(20);
    turned.ApplyReferences(90, 10, 20, 0, 1);
    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_NEAR(turned.GetFacets()->GetVertex(static_cast<int>(i)).m_Position.Dist(before[i] + CVector(10, 0, 0)),
                    0, 1e-9);
}

TEST(GravuresImages, ListTextMachiningsAndRecord)
{
    CTestDocument doc;
    doc.ownsOperations = true;
    doc.Add(new CGeom_pool);
    CGravuresImages* item = Engraving(2, 2, 0, 100, 50, 1.5, 3);
    auto* page = Page(*item);
    page->lengthX = "100";
    page->lengthY = "50";
    page->name = "/somewhere/pictures/logo.png";
    item->state = USI_STATE_DISABLED;
    EXPECT_STREQ(item->GetListText().GetString(), "XX Gravure 100X50X  1.500 logo");
    item->state = USI_STATE_NORMAL;
    doc.Add(item);

    auto* def = new CDefUsi;
    def->SetCycle(new CCycles_fraisage(nullptr, CCycles_fraisage::CONTEXT_PROFILE, nullptr, 0, 0));
    def->CreateStrategies(CStrategies::MODE_MILLING);
    page->name = "";
    item->GetDefUsiList()->AddTail(def);
    COneUsinage* m = item->NewMachining(def, 1);
    doc.Add(m);
    EXPECT_EQ(m->GetKind(), 8);
    EXPECT_EQ(m->GetFacets(), item->GetFacets());

    // Written and read back as the document reads it: the picture comes from the record, the
    // relief is built again, the machining takes its item's relief.
    const std::string text = StoreEngraving(*item) + StoreEngraving(*m);
    EXPECT_EQ(text.rfind("<image_engraving>\n", 0), 0u);
    EXPECT_NE(text.find("  DLL NAME = **1**\n"), std::string::npos);
    EXPECT_NE(text.find("</image_engraving>\n"), std::string::npos);
    {
        CTestDocument other;
        other.ownsOperations = true;
        other.Add(new CGeom_pool);
        CMemFile file;
        file.Write(text.data(), static_cast<UINT>(text.size()));
        file.SeekToBegin();
        CArchive ar(&file, CArchive::load);
        CString line;
        std::vector<CGravuresImages*> read;
        while (ar.ReadString(line))
            if (line == "<image_engraving>") {
                auto* op = new CGravuresImages(0);
                Record_TakeFailed();
                op->Serialize(ar);
                EXPECT_FALSE(Record_TakeFailed());
                ASSERT_NE(other.usinages.Find(op), nullptr);
                read.push_back(op);
            }
        ASSERT_EQ(read.size(), 2u);
        CDlgGravuresImages* back = Page(*read[0]);
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->picture.m_Width, 2);
        EXPECT_EQ(read[0]->GetFacets()->GetFacetCount(), 8);
        EXPECT_EQ(read[0]->geometry->GetCount(), 4);
        EXPECT_EQ(read[1]->GetFacets(), read[0]->GetFacets());
        EXPECT_EQ(read[1]->orderNumber, 1);
        // The machining goes first (ASan: the relief stays with its item).
        other.RemoveUsinage(read[1]);
        delete read[1];
        EXPECT_EQ(read[0]->GetFacets()->GetFacetCount(), 8);
    }
    // The reading document went: this one is the current one again.
    SetOperationDocument(&doc);
    SetMillingDocument(&doc);
    SetActiveDocument(&doc);
    SetMachiningDocument(&doc);

    // A copy of the item has a relief of its own that its machinings share.
    auto* copy = static_cast<CGravuresImages*>(item->Clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy->GetFacets(), item->GetFacets());
    EXPECT_EQ(copy->GetFacets()->GetFacetCount(), 8);
    int machinings = 0;
    for (POSITION pos = doc.usinages.GetHeadPosition(); pos;) {
        COneUsinage* op = doc.usinages.GetNext(pos);
        if (op->group == copy->group && op != copy) {
            ++machinings;
            EXPECT_EQ(op->GetFacets(), copy->GetFacets());
        }
    }
    EXPECT_EQ(machinings, 1);
}

TEST(GravuresImages, PictureDrawnOnItsPlacement)
{
    COffscreenGL gl;
    ASSERT_TRUE(gl.Create(64, 64) && gl.MakeCurrent()) << "OSMesa is not available";
    CTestDocument doc;
    std::unique_ptr<CGravuresImages> op(Engraving(2, 2, 90, 20, 10, 1));
    op->DrawGL();
    ASSERT_NE(op->glList, 0u);
    EXPECT_TRUE(glIsList(op->glList));
    const GLuint list = op->glList;
    op->FreeGlResources();
    EXPECT_FALSE(glIsList(list));
    EXPECT_EQ(op->glList, 0u);
    // Without a picture nothing is drawn and no list is made.
    Page(*op)->picture.SetPixels(0, 0, {});
    op->DrawGL();
    EXPECT_EQ(op->glList, 0u);
    gl.DoneCurrent();
}
