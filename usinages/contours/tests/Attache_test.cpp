// The tab element: its drawing, record and protocol answers.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "base/CArchive.h"
#include "base/CFile.h"
#include "contours/Attache.h"
#include "geometry/ElemRecords.h"
#include "geometry/Matrix44.h"
#include "geometry/Segment_type.h"
#include "gl/OffscreenGL.h"
#include "gl/wgl.h"
#include "ui/DC.h"
#include "ui/GdiObjects.h"

namespace {

// An open outline of three segments, 40 wide and 30 high with its top at y 30. It is filled by
// hand and does not follow from the width 10 and height 3 passed to the constructor, so the
// drawing and hit tests depend on these segments alone.
std::unique_ptr<COneAttache> Bridge()
{
    auto t = std::make_unique<COneAttache>(10.0, 3.0, 15.0, 1);
    t->GetOutline().AddTail(new CSegment_type(CVector(-20, 0, 0), CVector(-20, 30, 0)));
    t->GetOutline().AddTail(new CSegment_type(CVector(-20, 30, 0), CVector(20, 30, 0)));
    t->GetOutline().AddTail(new CSegment_type(CVector(20, 30, 0), CVector(20, 0, 0)));
    return t;
}

std::string Store(COneAttache& t)
{
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        t.Serialize(ar);
        // Close flushes what the archive still buffers into the file, so it has to come before the
        // length is taken.
        ar.Close();
    }
    std::string bytes(static_cast<size_t>(file.GetLength()), '\0');
    file.SeekToBegin();
    file.Read(&bytes[0], static_cast<UINT>(bytes.size()));
    return bytes;
}

// Reads a record; returns the line that follows it.
CString Load(COneAttache& t, const std::string& text)
{
    CMemFile file;
    file.Write(text.data(), static_cast<UINT>(text.size()));
    // Writing leaves the position at the end; without the rewind the archive would find nothing to
    // read.
    file.SeekToBegin();
    CArchive ar(&file, CArchive::load);
    t.Serialize(ar);
    CString next;
    // Read through the same archive, which may have buffered past the record. Getting the expected
    // line shows that Serialize stopped right after its closing tag.
    ar.ReadString(next);
    return next;
}

} // namespace

TEST(Attache, GdiDrawsTheOutlineWithAThreePixelPen)
{
    CDC dc;
    ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
    CBitmap bmp;
    ASSERT_TRUE(bmp.CreateCompatibleBitmap(&dc, 100, 100));
    CBitmap* oldBmp = dc.SelectObject(&bmp);
    CPen start(PS_SOLID, 1, RGB(1, 2, 3));
    // A pen of a recognisable colour and width, selected so that the loop can check that DrawGDI
    // puts the caller's pen back.
    dc.SelectObject(&start);
    CMatrix44 view;
    // Flips Y: a model point lands at column 50 + x, row 80 - y, so the top edge at y 30 falls on
    // row 50.
    view.m[5] = -1;
    view.SetTranslation(50, 80, 0);
    auto t = Bridge();
    for (int type : {0, 2}) {
        // Wiped before each pass, so the colour of the previous one cannot satisfy the checks.
        dc.FillSolidRect(0, 0, 100, 100, RGB(255, 255, 255));
        t->DrawGDI(nullptr, &dc, &view, type);
        const COLORREF c = type == 2 ? RGB(255, 0, 0) : RGB(0, 255, 0);
        // The top at window row 50, three pixels thick.
        EXPECT_EQ(dc.GetPixel(50, 49), c) << type;
        EXPECT_EQ(dc.GetPixel(50, 50), c) << type;
        EXPECT_EQ(dc.GetPixel(50, 51), c) << type;
        EXPECT_EQ(dc.GetPixel(50, 54), RGB(255, 255, 255));
        EXPECT_EQ(dc.GetCurrentPen(), &start);
    }
    // Locals are destroyed in reverse order, bmp before dc, so the bitmap is deselected first.
    dc.SelectObject(oldBmp);
}

TEST(Attache, GlDrawsGreenOrRedAndPutsTheLineWidthBack)
{
    COffscreenGL gl;
    if (!gl.Create(100, 100) || !gl.MakeCurrent())
        GTEST_FAIL() << "no OSMesa context";
    glViewport(0, 0, 100, 100);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // One unit per pixel: y 30 lies 80 pixels above the bottom edge, which is row 20 for GetPixel,
    // counting from the top.
    glOrtho(-50, 50, -50, 50, -10, 10);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glClearColor(1, 1, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    auto t = Bridge();
    CMatrix44 view;
    t->DrawGL(&view, 2);
    // Starts at 0, so a query that writes nothing cannot pass for the default width of 1.
    GLfloat width = 0;
    glGetFloatv(GL_LINE_WIDTH, &width);
    EXPECT_EQ(width, 1.0f);
    glFinish();
    EXPECT_EQ(gl.GetPixel(50, 19), RGB(255, 0, 0));  // model (0, 30), thick line
    EXPECT_EQ(gl.GetPixel(50, 21), RGB(255, 0, 0));
    // Not cleared in between: the green has to cover the red already there.
    t->DrawGL(&view, 0);
    glFinish();
    EXPECT_EQ(gl.GetPixel(50, 20), RGB(0, 255, 0));
    gl.DoneCurrent();
}

TEST(Attache, RecordRoundTripAndVersionOneHasNoSlope)
{
    auto t = Bridge();
    t->SetElnum(-1);
    t->SetParam(0.25);
    const std::string text = Store(*t);
    EXPECT_EQ(text, "<one_tab>\n <version =1.1 />\n"
                    " <tab1 type=\"1\",height=\"3\",width=\"10\",slope=\"15\"/>\n"
                    " <tab2 elnum=\"-1\",param=\"0.25\"/>\n</one_tab>\n");
    COneAttache back;
    EXPECT_EQ(Load(back, text + "NEXT\n"), CString("NEXT"));
    EXPECT_EQ(back.GetTabType(), 1);
    EXPECT_EQ(back.GetHeight(), 3);
    EXPECT_EQ(back.GetWidth(), 10);
    EXPECT_EQ(back.GetSlope(), 15);
    EXPECT_EQ(back.GetElnum(), -1);
    EXPECT_EQ(back.GetParam(), 0.25);
    // Values that need every digit come back exactly, and so do the bytes.
    COneAttache fine(1.0 / 3.0, 0.1 + 0.2, 2.0 / 7.0, 0);
    fine.SetParam(0.7000000000000001);
    const std::string fineText = Store(fine);
    COneAttache fineBack;
    Load(fineBack, fineText);
    // Compared without tolerance: 0.1 + 0.2 is 0.30000000000000004, the double next to 0.3, and
    // would be lost if fewer than 17 digits were written.
    EXPECT_EQ(fineBack.GetWidth(), 1.0 / 3.0);
    EXPECT_EQ(fineBack.GetHeight(), 0.1 + 0.2);
    EXPECT_EQ(fineBack.GetSlope(), 2.0 / 7.0);
    EXPECT_EQ(fineBack.GetParam(), 0.7000000000000001);
    EXPECT_EQ(Store(fineBack), fineText);
    COneAttache old;
    Load(old, "<one_tab>\n <tab1 type=\"0\",height=\"2\",width=\"4\",slope=\"30\"/>\n</one_tab>\n");
    // The text does give a slope of 30, but without a version line it is ignored, while the width
    // is still taken.
    EXPECT_EQ(old.GetSlope(), 0);
    EXPECT_EQ(old.GetWidth(), 4);
}

// A type or element number that is no integer (beyond the int range, NaN) fails the record.
TEST(Attache, ATypeOrElementNumberBeyondTheIntegersFailsTheRecord)
{
    struct Case {
        const char* tab1;
        const char* tab2;
        bool fails;
    };
    // The passing cases sit at the edges of int: 2147483647.9 still fits once its fraction is
    // dropped, whereas 2147483648 is one too many.
    for (const Case& c : {Case{"1", "-1", false}, Case{"2147483647.9", "-2147483648", false},
                          Case{"7e21", "0", true}, Case{"-7e21", "0", true}, Case{"nan", "0", true},
                          Case{"0", "7e21", true}, Case{"0", "2147483648", true}, Case{"0", "-inf", true}}) {
        SCOPED_TRACE(std::string(c.tab1) + " " + c.tab2);
        // Called only to discard a failure left by an earlier record, so that the check below
        // speaks for this one.
        Record_TakeFailed();
        COneAttache t;
        Load(t, std::string("<one_tab>\n <version =1.1 />\n <tab1 type=\"") + c.tab1 +
                    "\",height=\"3\",width=\"10\",slope=\"15\"/>\n <tab2 elnum=\"" + c.tab2 +
                    "\",param=\"0.5\"/>\n</one_tab>\n");
        EXPECT_EQ(Record_TakeFailed(), c.fails);
        if (!c.fails) {
            // The expected type is the text up to the point, that is, cut and not rounded. For "1"
            // find returns npos and substr keeps the whole string.
            EXPECT_EQ(t.GetTabType(), std::stoi(std::string(c.tab1).substr(0, std::string(c.tab1).find('.'))));
            EXPECT_EQ(t.GetParam(), 0.5);
        }
    }
}

TEST(Attache, ProtocolAnswers)
{
    auto t = Bridge();
    t->SetParam(0.5);
    // Clone hands over a raw pointer that the caller must delete.
    std::unique_ptr<CGraphicElem> c(t->Clone());
    COneAttache& copy = static_cast<COneAttache&>(*c);
    EXPECT_EQ(copy.GetOutline().GetCount(), 3);
    EXPECT_EQ(copy.GetParam(), 0.5);
    EXPECT_EQ(copy.GetSlope(), 15);
    EXPECT_EQ(c->GetType(), 52);
    CMatrix44 twice;
    // Width and height are lengths and double; the param stays at 0.5. Only the copy is
    // transformed, so t keeps its width of 10 for the checks further down.
    twice.Scale(2);
    copy.Transform(twice);
    EXPECT_EQ(copy.GetWidth(), 20);
    EXPECT_EQ(copy.GetHeight(), 6);
    EXPECT_EQ(copy.GetParam(), 0.5);
    // The box is the union of the outline boxes.
    EXPECT_EQ(t->TestBox(CVector(-100, -100, -1), CVector(100, 100, 1)), BOX_INSIDE);
    EXPECT_EQ(t->TestBox(CVector(200, 200, -1), CVector(300, 300, 1)), BOX_DISJOINT);
    // Window selection: every outline element must pass.
    CMatrix44 view;
    const CVector all[2] = {CVector(-50, -50, 0), CVector(50, 50, 0)};
    // Ends at x 0: it holds the left segment, cuts the top one and misses the right one, so the
    // tab is not selected.
    const CVector part[2] = {CVector(-50, -50, 0), CVector(0, 50, 0)};
    EXPECT_EQ(t->HitTest(2, all, &view, nullptr), 1);
    EXPECT_EQ(t->HitTest(2, part, &view, nullptr), 0);
    COneAttache empty;
    // With no elements "all pass" would hold trivially, yet an empty outline must answer 0.
    EXPECT_EQ(empty.HitTest(3, all, &view, nullptr), 0);
    const int pick[2] = {0, 0};
    // Nothing to measure gives a huge distance, not 0, which would look like a direct hit.
    EXPECT_EQ(empty.PickDistance(pick, &view, nullptr, 4), 999999999999.0);
    COneAttache values;
    values.CopyValues(*t);
    EXPECT_EQ(values.GetWidth(), 10);
    // CopyValues brings the width across but not the slope, which is 15 in t.
    EXPECT_EQ(values.GetSlope(), 0);
}
