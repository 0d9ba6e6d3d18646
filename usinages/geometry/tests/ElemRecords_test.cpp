// Element text records: the list reader, the older forms it accepts, and its behaviour on
// damaged files.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "ElemTestUtil.h"
#include "geometry/Arc_type.h"
#include "geometry/ElemRecords.h"
#include "geometry/GrElemTree.h"
#include "geometry/Point_type.h"
#include "geometry/Polyline_type.h"
#include "geometry/Segment_type.h"
#include "geometry/Spline_type.h"

#include "AllocTracker.h"

using alloc_tracker::g_maxAlloc;
using alloc_tracker::g_trackAlloc;

namespace {

// Reads the text as a list closed by closing; the tree receives the elements.
int ReadList(const std::string& text, CGrElemTree& tree, const char* closing = "ENDOFFILE")
{
    int result = -1;
    LoadFromString(text, [&](CArchive& ar) { result = ReadElemList(ar, &tree, closing); });
    return result;
}

CGraphicElem* At(CGrElemTree& tree, int i)
{
    // FindIndex gives null past the end and so does this helper, so a dynamic_cast on a missing
    // element yields null for the assertion to catch. The static_cast uses need the count checked
    // first.
    POSITION pos = tree.FindIndex(i);
    return pos ? tree.GetAt(pos) : nullptr;
}

// A list that frees its elements when it goes out of scope, also when a failed ASSERT returns from
// the test early.
struct Tree : CGrElemTree {
    ~Tree() override { DeleteAll(); }
};

// Builds the binary point block of a polyline record: x, y, z as three doubles in the machine's
// own byte order, 24 bytes a point, so two points give 48. Copying into v first keeps the block
// independent of how CVector lays out its members.
std::string RawPoints(std::initializer_list<CVector> pts)
{
    std::string s;
    for (const CVector& p : pts) {
        const double v[3] = {p.x, p.y, p.z};
        // The explicit length keeps zero bytes, of which 0.0 is made entirely; a C string append
        // would stop at the first.
        s.append(reinterpret_cast<const char*>(v), 24);
    }
    return s;
}

}  // namespace

TEST(ElemRecords, SegmentRoundTripWithIdentifier)
{
    CSegment_type s(CVector(0, 0, 0), CVector(10, 0, 0));
    s.SetId(7);
    const std::string text = StoreToString([&](CArchive& ar) { s.Serialize(ar); });
    // The identifier stands in the DEFINITION line and the coordinates in the line after it, so
    // the reader has to carry the first over to the element built from the second.
    EXPECT_EQ(text, "SEG DEFINITION ID=\"7\"\nSEG XS=0 YS=0 ZS=0 XE=10 YE=0 ZE=0\n");
    Tree tree;
    EXPECT_EQ(ReadList(text + "ENDOFFILE\n", tree), ELEMLIST_CLOSED);
    ASSERT_EQ(tree.GetCount(), 1);
    auto* r = dynamic_cast<CSegment_type*>(At(tree, 0));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->GetId(), 7);
    EXPECT_EQ(r->GetEnd().x, 10);

    // 0.1 is written with 18 digits and reads back as the same double.
    CPoint_type p(0.1, -0.1, 1e-300, 3);
    const std::string pt = StoreToString([&](CArchive& ar) { p.Serialize(ar); });
    // Seventeen significant digits are enough to restore a double, so with 18 the exact
    // comparisons below hold even for 0.1, which has no exact binary form.
    EXPECT_EQ(pt, "POINT DEFINITION ID=\"0\"\nPT X=0.100000000000000006 Y=-0.100000000000000006 "
                  "Z=1.00000000000000003e-300 TYPE=3\n");
    Tree t2;
    ReadList(pt, t2);
    auto* rp = dynamic_cast<CPoint_type*>(At(t2, 0));
    ASSERT_TRUE(rp);
    EXPECT_EQ(rp->GetPosition().x, 0.1);
    EXPECT_EQ(rp->GetPosition().z, 1e-300);
    EXPECT_EQ(rp->GetKind(), 3);
}

TEST(ElemRecords, EveryClassRoundTripsByteExact)
{
    Tree tree;
    auto* pt = new CPoint_type(1, 2, 3, 5);
    pt->SetId(1);
    tree.AddTail(pt);
    auto* seg = new CSegment_type(CVector(0.1, 0.2, 0.3), CVector(1, 2, 3));
    seg->SetId(2);
    tree.AddTail(seg);
    auto* arc = new CArc_type(CVector(10, 0, 0), CVector(0, 10, 0), CVector(-10, 0, 0));
    arc->SetId(3);
    tree.AddTail(arc);
    auto* circle = new CArc_type();
    circle->SetCircle(CVector(5, 0, 0), CVector(0, 0, 0), CVector(0, 0, 1));
    circle->SetId(4);
    tree.AddTail(circle);
    std::string text;
    for (POSITION pos = tree.GetHeadPosition(); pos;) {
        CGraphicElem* e = tree.GetNext(pos);
        text += StoreToString([&](CArchive& ar) { e->Serialize(ar); });
    }
    text += "ENDOFFILE\n";
    Tree back;
    EXPECT_EQ(ReadList(text, back), ELEMLIST_CLOSED);
    ASSERT_EQ(back.GetCount(), 4);
    std::string again;
    for (POSITION pos = back.GetHeadPosition(); pos;) {
        CGraphicElem* e = back.GetNext(pos);
        again += StoreToString([&](CArchive& ar) { e->Serialize(ar); });
    }
    // Writing what was read and comparing the texts catches a loss in a field that is not checked
    // by name, such as a last digit of 0.1 or 0.2.
    EXPECT_EQ(again + "ENDOFFILE\n", text);
    EXPECT_EQ(At(back, 3)->GetId(), 4);
    EXPECT_TRUE(static_cast<CArc_type*>(At(back, 3))->IsFullCircle());
    EXPECT_FALSE(static_cast<CArc_type*>(At(back, 2))->IsFullCircle());
}

TEST(ElemRecords, OlderFormsRead)
{
    Tree tree;
    const std::string text =
        "POINT DEFINITION ID=\"3\"\n"
        "PT X=1 Y=2 Z=3\n"                                   // no TYPE: kind 5
        "CIRCLE DEFINITION ID=\"4\"\n"
        "<CIRCLE XC=5 YC=5 ZC=0 XS=10 YS=5 ZS=0 FILLET=0\n"  // the sketcher's form, no "/>"
        "CIRCLE DEFINITION ID=\"5\"\n"
        "ARC XS=10 YS=0 ZS=0 XM=0 YM=10 ZM=0 XE=-10 YE=0 ZE=0 FILLET=1\n"  // an arc after all
        "! a comment line with SEG DEFINITION in it\n"
        "SEG DEFINITION ID=\"6\" # tail with ENDOFFILE\n"
        "SEG XS=0 YS=0 ZS=0 XE=1 YE=1 ZE=1\n"
        "<ATTRIBUTES V=\"2.0\">\n"
        " </SWEPT_PROFILE>\n"
        "SEG DEFINITION ID=\"9\"\n"
        "SEG XS=0 YS=0 ZS=0 XE=1 YE=1 ZE=1\n";
    // Four elements are expected from five DEFINITION records: reading stops at the closing tag,
    // found in spite of its leading blank, so ID 9 is left out. The line starting with an
    // exclamation mark, the text after # and the ATTRIBUTES line add nothing.
    EXPECT_EQ(ReadList(text, tree, "</SWEPT_PROFILE>"), ELEMLIST_CLOSED);
    ASSERT_EQ(tree.GetCount(), 4);
    auto* p = static_cast<CPoint_type*>(At(tree, 0));
    EXPECT_EQ(p->GetKind(), 5);
    EXPECT_EQ(p->GetId(), 3);
    auto* c = static_cast<CArc_type*>(At(tree, 1));
    // The record gives centre (5,5) and start (10,5) without a third point, so the radius is 10 -
    // 5 = 5.
    EXPECT_TRUE(c->IsFullCircle());
    double x, y, z;
    c->GetCenter(x, y, z);
    EXPECT_DOUBLE_EQ(x, 5);
    EXPECT_DOUBLE_EQ(y, 5);
    EXPECT_DOUBLE_EQ(std::fabs(c->GetRadius()), 5);
    CVector n;
    c->GetNormal(n);
    EXPECT_EQ(n.z, 1);
    auto* a = static_cast<CArc_type*>(At(tree, 2));
    // The header said CIRCLE, but the line under it is an ARC with three points, and that line
    // decides what is built.
    EXPECT_FALSE(a->IsFullCircle());
    EXPECT_EQ(a->GetFilletMark(), 1);
    EXPECT_EQ(At(tree, 3)->GetId(), 6);
}

TEST(ElemRecords, SplineFormsAndReduction)
{
    Tree tree;
    std::string text =
        "SPL DEFINITION ID=\"11\"\n"
        "<SPL TYPE=\"0\" NBP=\"4\" DEG=\"3\"/>\n";  // no SD, ED: 0 to 1
    // A pole-defined spline needs NBP + DEG + 1 knots: 4 + 3 + 1 = 8. Four zeros and four ones
    // clamp the curve to its first and last pole.
    for (int i = 0; i < 8; ++i)
        text += "<SPL_KNOT N=\"" + std::to_string(i) + "\" VALUE=\"" + (i < 4 ? "0" : "1") + "\"/>\n";
    // Each text closes the quote of X and opens that of Y, so the second one completes to X="3"
    // Y="5".
    const char* poles[4] = {"0\" Y=\"0", "3\" Y=\"5", "7\" Y=\"-5", "10\" Y=\"0"};
    for (int i = 0; i < 4; ++i)
        text += "<SPL_POLE N=\"" + std::to_string(i) + "\" X=\"" + poles[i] + "\" Z=\"0\" W=\"1\"/>\n";
    text += "</SPL DEFINITION>\n";
    // Collinear poles and a closing line marked CHECK: a segment arrives in the list.
    text += "SPL DEFINITION ID=\"12\"\n<SPL TYPE=\"0\" NBP=\"2\" DEG=\"1\" SD=\"0\" ED=\"1\"/>\n"
            "<SPL_KNOT N=\"0\" VALUE=\"0\"/>\n<SPL_KNOT N=\"1\" VALUE=\"0\"/>\n"
            "<SPL_KNOT N=\"2\" VALUE=\"1\"/>\n<SPL_KNOT N=\"3\" VALUE=\"1\"/>\n"
            "<SPL_POLE N=\"0\" X=\"0\" Y=\"0\" Z=\"0\" W=\"1\"/>\n"
            "<SPL_POLE N=\"1\" X=\"20\" Y=\"0\" Z=\"0\" W=\"1\"/>\n"
            "</SPL DEFINITION CHECK>\n";
    // A point-defined spline: its polyline's record, raw version 2 bytes.
    text += "SPL DEFINITION ID=\"13\"\n<SPL TYPE=\"2\" NBP=\"0\" DEG=\"1\" SD=\"0\" ED=\"1\"/>\n"
            "POLYLINE DEFINITION NB PTS=\"2\" version=\"2\"\n" +
            RawPoints({CVector(0, 0, 0), CVector(0, 5, 0)}) +
            "POLYLINE END\n</SPL DEFINITION>\n";
    EXPECT_EQ(ReadList(text + "ENDOFFILE\n", tree), ELEMLIST_CLOSED);
    ASSERT_EQ(tree.GetCount(), 3);
    auto* s = dynamic_cast<CSpline_type*>(At(tree, 0));
    ASSERT_TRUE(s);
    EXPECT_EQ(s->GetStartParam(), 0);
    EXPECT_EQ(s->GetEndParam(), 1);
    EXPECT_EQ(s->GetPoleCount(), 4);
    EXPECT_EQ(s->GetKnots().size(), 8u);
    auto* seg = dynamic_cast<CSegment_type*>(At(tree, 1));
    // The reader can put another class in the list than the record names, so callers must test the
    // type. The identifier 12 still comes from the spline's header.
    ASSERT_TRUE(seg);
    EXPECT_EQ(seg->GetId(), 12);
    EXPECT_NEAR(seg->GetEnd().x, 20, 1e-9);
    EXPECT_EQ(seg->GetMark(), 0);
    auto* ps = dynamic_cast<CSpline_type*>(At(tree, 2));
    ASSERT_TRUE(ps && ps->GetPolyline());
    // The record of TYPE 2 carries no poles or knots; the shape comes from the nested polyline
    // alone.
    EXPECT_EQ(ps->GetPolyline()->GetCount(), 2u);
    EXPECT_EQ(ps->GetPolyline()->GetPoint(1).y, 5);
}

// A cubic spline record of four poles: the header's values and the eight knots as texts.
// pole1, when given, is the second pole's attributes.
std::string CubicRecord(const char* header, const std::vector<std::string>& knots, const char* pole1 = nullptr)
{
    std::string text = "SPL DEFINITION ID=\"21\"\n<SPL " + std::string(header) + "/>\n";
    for (size_t i = 0; i < knots.size(); ++i)
        text += "<SPL_KNOT N=\"" + std::to_string(i) + "\" VALUE=\"" + knots[i] + "\"/>\n";
    for (int i = 0; i < 4; ++i)
        text += "<SPL_POLE N=\"" + std::to_string(i) + "\" " +
                (i == 1 && pole1 ? std::string(pole1)
                                 : "X=\"" + std::to_string(3 * i) + "\" Y=\"" + std::to_string(i % 2) + "\" Z=\"0\" W=\"1\"") +
                "/>\n";
    return text + "</SPL DEFINITION>\n";
}

TEST(ElemRecords, SplineWithoutAValidKnotVectorIsRefused)
{
    // Counts right, values not: SISL read far past its buffers sampling such curves.
    const char* header = "TYPE=\"0\" NBP=\"4\" DEG=\"3\" SD=\"0\" ED=\"1\"";
    struct Case {
        const char* what;
        const char* header;
        std::vector<std::string> knots;
        const char* pole1 = nullptr;
    };
    const std::vector<std::string> clamped = {"0", "0", "0", "0", "1", "1", "1", "1"};
    // With 4 poles and order 4 the curve runs from knot 3 to knot 4, counted from 0. A record is
    // refused when that span is empty, as in 0,0,0,1,1,1,1,1 where both are 1, when a knot occurs
    // more than 4 times, or when the values fall or are not finite.
    const Case cases[] = {
        {"knot out of order", header, {"0", "0", "0", "0", "1", "0.5", "1", "1"}},
        {"knot far below its neighbours", header, {"0", "0", "0", "0", "1e10", "-1e10", "1", "1"}},
        {"knot repeated more than the order", header, {"0", "0", "0", "0", "0", "1", "1", "1"}},
        {"all knots equal", header, {"1", "1", "1", "1", "1", "1", "1", "1"}},
        {"no range between the inner knots", header, {"0", "0", "0", "1", "1", "1", "1", "1"}},
        {"NaN knot", header, {"0", "0", "0", "0", "nan", "1", "1", "1"}},
        {"infinite knot", header, {"0", "0", "0", "0", "1", "1", "1", "inf"}},
        {"NaN start", "TYPE=\"0\" NBP=\"4\" DEG=\"3\" SD=\"nan\" ED=\"1\"", {"0", "0", "0", "0", "1", "1", "1", "1"}},
        {"degree beyond a byte", "TYPE=\"0\" NBP=\"4\" DEG=\"259\" SD=\"0\" ED=\"1\"", {"0", "0", "0", "0", "1", "1", "1", "1"}},
        {"kind beyond a byte", "TYPE=\"1e300\" NBP=\"4\" DEG=\"3\" SD=\"0\" ED=\"1\"", {"0", "0", "0", "0", "1", "1", "1", "1"}},
        {"NaN degree", "TYPE=\"0\" NBP=\"4\" DEG=\"nan\" SD=\"0\" ED=\"1\"", {"0", "0", "0", "0", "1", "1", "1", "1"}},
        // Poles SISL cannot weigh: it divided by zero and left its work arrays behind.
        {"pole without weight", header, clamped, "X=\"3\" Y=\"1\""},
        {"negative weight", header, clamped, "X=\"3\" Y=\"1\" Z=\"0\" W=\"-1\""},
        {"pole beyond a double", header, clamped, "X=\"6e76628\" Y=\"1\" Z=\"0\" W=\"1\""},
        {"NaN pole", header, clamped, "X=\"3\" Y=\"nan\" Z=\"0\" W=\"1\""},
        // Beyond the drawing's range: SISL's subdivision read past its arrays at 4.07e16.
        {"pole far beyond the drawing", header, clamped, "X=\"7\" Y=\"40710678186547552\" Z=\"7\" W=\"1\""},
    };
    const std::string before = "SEG DEFINITION ID=\"2\"\nSEG XS=0 YS=0 ZS=0 XE=10 YE=0 ZE=0\n";
    const std::string after = "POINT DEFINITION ID=\"3\"\nPT X=1 Y=1 Z=0 TYPE=5\n";
    for (const Case& c : cases) {
        Tree tree;
        EXPECT_EQ(ReadList(before + CubicRecord(c.header, c.knots, c.pole1) + after + "ENDOFFILE\n", tree),
                  ELEMLIST_BAD_RECORD)
            << c.what;
        // The list stops at the refused record: the segment before it stays, the point after it
        // is not read.
        ASSERT_EQ(tree.GetCount(), 1) << c.what;
        EXPECT_TRUE(dynamic_cast<CSegment_type*>(At(tree, 0))) << c.what;
    }
    // Knots that SISL cannot tell apart but that differ are neither equal nor distinct: the
    // check refuses them, the reader makes them one knot (a fuzzer's record, SISL read past its
    // block sampling it).
    const double e = 5.97469149468816241;
    // The last arguments are the pole count and the order: 5 + 4 = 9 knots. The first vector has e
    // - 1e-13 beside e, too close to count as a separate knot; with e in its place there are four
    // equal end knots, which order 4 allows.
    EXPECT_FALSE(CSpline_type::KnotVectorValid({0, 0, 0, 0, 2.8, e - 1e-13, e, e, e}, 5, 4));
    EXPECT_TRUE(CSpline_type::KnotVectorValid({0, 0, 0, 0, 2.8, e, e, e, e}, 5, 4));
    // The span from knot 3 to knot 4 is only 1e-13 long, too short to carry the curve although the
    // values differ.
    EXPECT_FALSE(CSpline_type::KnotVectorValid({0, 0, 0, 0, 1e-13, 1, 1, 1}, 4, 4));
    // The same record with a valid vector, clamped or uniform, reads.
    const Case valid[] = {
        {"clamped", header, {"0", "0", "0", "0", "1", "1", "1", "1"}},
        {"uniform", "TYPE=\"0\" NBP=\"4\" DEG=\"3\" SD=\"3\" ED=\"4\"", {"0", "1", "2", "3", "4", "5", "6", "7"}},
    };
    // The uniform vector repeats no knot; its usable span is knot 3 to knot 4, with values 3 and
    // 4, which is why SD and ED are 3 and 4.
    for (const Case& c : valid) {
        Tree tree;
        EXPECT_EQ(ReadList(CubicRecord(c.header, c.knots) + "ENDOFFILE\n", tree), ELEMLIST_CLOSED) << c.what;
        ASSERT_EQ(tree.GetCount(), 1);
        auto* s = dynamic_cast<CSpline_type*>(At(tree, 0));
        ASSERT_TRUE(s && s->GetPolyline());
        // Reading also samples the curve into its polyline; these poles zigzag, so more than the
        // two end points are needed.
        EXPECT_GT(s->GetPolyline()->GetCount(), 2u);
    }
}

TEST(ElemRecords, PolylineTextAndRawFormsReadTheSamePoints)
{
    const std::string v2 = "POLYLINE DEFINITION NB PTS=\"2\" version=\"2\"\n" +
                           RawPoints({CVector(1, 2, 3), CVector(4, 5, 6)}) + "POLYLINE END\n";
    const std::string text = "POLYLINE DEFINITION NB PTS=\"2\"\nPOLYLINE PT X=1 Y=2 Z=3\n"
                             "POLYLINE PT X=4 Y=5 Z=6\nPOLYLINE END\n";
    // This header is the same as in the text form, so the reader has to tell the two apart by what
    // follows it, binary data or a POLYLINE PT line.
    const std::string oldRaw = "POLYLINE DEFINITION NB PTS=\"2\"\n" +
                               RawPoints({CVector(1, 2, 3), CVector(4, 5, 6)}) + "POLYLINE END\n";
    for (const std::string& rec : {v2, text, oldRaw}) {
        CPolyline_type p;
        // NEXT shows that the record is consumed to its end and no further. A polyline that
        // stopped early or read on would make the surrounding list lose its place.
        LoadFromString(rec + "NEXT\n", [&](CArchive& ar) {
            p.Serialize(ar);
            CString next;
            ar.ReadString(next);
            EXPECT_EQ(next, "NEXT");
        });
        ASSERT_EQ(p.GetCount(), 2u);
        EXPECT_EQ(p.GetPoint(1).y, 5);
        EXPECT_EQ(p.GetPoint(0).z, 3);
    }
}

TEST(ElemRecords, SketcherExchangeFileReadsWhole)
{
    // CR LF line ends and no ENDOFFILE line: the list ends with the file.
    const std::string text =
        "POINT DEFINITION ID=\"1\"\r\nPT X=1 Y=1 Z=0 TYPE=5\r\n"
        "SEG DEFINITION ID=\"2\"\r\nSEG XS=0 YS=0 ZS=0 XE=10 YE=0 ZE=0\r\n"
        "ARC DEFINITION ID=\"3\"\r\nARC XS=10 YS=0 ZS=0 XM=0 YM=10 ZM=0 XE=-10 YE=0 ZE=0 FILLET=0\r\n";
    Tree tree;
    // Running out of input between records has its own result, apart from a bad record, and the
    // elements read so far are kept.
    EXPECT_EQ(ReadList(text, tree), ELEMLIST_END_OF_FILE);
    ASSERT_EQ(tree.GetCount(), 3);
    EXPECT_EQ(static_cast<CSegment_type*>(At(tree, 1))->GetEnd().x, 10);
    EXPECT_EQ(At(tree, 2)->GetId(), 3);
    EXPECT_NEAR(static_cast<CArc_type*>(At(tree, 2))->GetLength(), 10 * GEOM_PI, 1e-9);
}

TEST(ElemRecords, ArcFailingItsCheckIsWrittenFromItsPoints)
{
    CArc_type bad(CVector(10, 0, 0), CVector(0, 10, 0), CVector(-10, 0, 0));
    const CVector squash(1, 0, 1);  // its middle point onto the chord
    // The middle point goes from (0,10) to (0,0), in line with both ends, so no circle passes
    // through the three points and no centre or radius can be derived.
    bad.ScaleXYZ(&squash);
    bad.SetId(8);
    const std::string text = StoreToString([&](CArchive& ar) { bad.Serialize(ar); });
    EXPECT_EQ(text, "ARC DEFINITION ID=\"8\"\nARC XS=10 YS=0 ZS=0 XM=0 YM=0 ZM=0 XE=-10 YE=0 ZE=0 FILLET=0\n");
    Tree tree;
    ReadList(text, tree);
    ASSERT_EQ(tree.GetCount(), 1);  // not lost: the element is there, with its points
    CVector s;
    static_cast<CArc_type*>(At(tree, 0))->GetStartPoint(s.x, s.y, s.z);
    EXPECT_EQ(s.x, 10);
}

TEST(ElemRecords, CountsAreBoundedAndMismatchesRefused)
{
    // Two poles of degree 1 call for 2 + 1 + 1 = 4 knots. The first three cases add or drop whole
    // lines against these counts.
    const std::string head = "SPL DEFINITION ID=\"1\"\n<SPL TYPE=\"0\" NBP=\"2\" DEG=\"1\" SD=\"0\" ED=\"1\"/>\n";
    const std::string knots = "<SPL_KNOT N=\"0\" VALUE=\"0\"/>\n<SPL_KNOT N=\"1\" VALUE=\"0\"/>\n"
                              "<SPL_KNOT N=\"2\" VALUE=\"1\"/>\n<SPL_KNOT N=\"3\" VALUE=\"1\"/>\n";
    const std::string pole = "<SPL_POLE N=\"0\" X=\"0\" Y=\"0\" Z=\"0\" W=\"1\"/>\n";
    const std::string seg = "SEG DEFINITION ID=\"5\"\nSEG XS=0 YS=0 ZS=0 XE=1 YE=0 ZE=0\n";
    struct Case {
        const char* what;
        std::string text;
    } cases[] = {
        {"extra pole", seg + head + knots + pole + pole + pole + "</SPL DEFINITION>\n"},
        {"missing pole", seg + head + knots + pole + "</SPL DEFINITION>\n"},
        {"extra knot", seg + head + knots + knots + pole + pole + "</SPL DEFINITION>\n"},
        {"huge pole count",
         seg + "SPL DEFINITION ID=\"1\"\n<SPL TYPE=\"0\" NBP=\"2000000000\" DEG=\"3\"/>\n" + knots},
        {"polyline count beyond the file",
         seg + "SPL DEFINITION ID=\"1\"\n<SPL TYPE=\"2\" NBP=\"0\" DEG=\"1\"/>\n"
               "POLYLINE DEFINITION NB PTS=\"100\" version=\"2\"\n" + RawPoints({CVector(0, 0, 0)})},
        {"negative polyline count",
         seg + "SPL DEFINITION ID=\"1\"\n<SPL TYPE=\"2\" NBP=\"0\" DEG=\"1\"/>\n"
               "POLYLINE DEFINITION NB PTS=\"-3\" version=\"2\"\nPOLYLINE END\n"},
    };
    // A count has to be held against the input: 100 points announce 2400 bytes while a single
    // point of 24 follows. A negative count is refused too.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Tree tree;
        EXPECT_EQ(ReadList(c.text + seg + "ENDOFFILE\n", tree), ELEMLIST_BAD_RECORD);
        // The elements before the bad record stay; reading stopped there.
        ASSERT_EQ(tree.GetCount(), 1);
        EXPECT_EQ(At(tree, 0)->GetType(), 2);
    }
    // The well-formed record passes.
    Tree ok;
    // Both poles are the same line with N="0", and the record still passes: the lines are counted,
    // while their N is not held against their position.
    EXPECT_EQ(ReadList(head + knots + pole + pole + "</SPL DEFINITION>\nENDOFFILE\n", ok), ELEMLIST_CLOSED);
    EXPECT_EQ(ok.GetCount(), 1);
}

TEST(ElemRecords, DamagedListsNeverCrashNorOverAllocate)
{
    std::string base;
    {
        Tree tree;
        tree.AddTail(new CPoint_type(1, 2, 3, 4));
        tree.AddTail(new CSegment_type(CVector(0, 0, 0), CVector(10, 5, 0)));
        tree.AddTail(new CArc_type(CVector(10, 0, 0), CVector(0, 10, 0), CVector(-10, 0, 0)));
        auto* circle = new CArc_type();
        circle->SetCircle(CVector(5, 0, 0), CVector(0, 0, 0), CVector(0, 0, 1));
        tree.AddTail(circle);
        for (POSITION pos = tree.GetHeadPosition(); pos;) {
            CGraphicElem* e = tree.GetNext(pos);
            base += StoreToString([&](CArchive& ar) { e->Serialize(ar); });
        }
    }
    base += "SPL DEFINITION ID=\"1\"\n<SPL TYPE=\"0\" NBP=\"2\" DEG=\"1\" SD=\"0\" ED=\"1\"/>\n"
            "<SPL_KNOT N=\"0\" VALUE=\"0\"/>\n<SPL_KNOT N=\"1\" VALUE=\"0\"/>\n"
            "<SPL_KNOT N=\"2\" VALUE=\"1\"/>\n<SPL_KNOT N=\"3\" VALUE=\"1\"/>\n"
            "<SPL_POLE N=\"0\" X=\"0\" Y=\"0\" Z=\"0\" W=\"1\"/>\n"
            "<SPL_POLE N=\"1\" X=\"5\" Y=\"5\" Z=\"0\" W=\"1\"/>\n</SPL DEFINITION>\n"
            "SPL DEFINITION ID=\"2\"\n<SPL TYPE=\"2\" NBP=\"0\" DEG=\"1\"/>\n"
            "POLYLINE DEFINITION NB PTS=\"3\" version=\"2\"\n" +
            RawPoints({CVector(0, 0, 0), CVector(1, 0, 0), CVector(1, 1, 0)}) +
            "POLYLINE END\n</SPL DEFINITION>\nENDOFFILE\n";
    {
        Tree whole;
        // The undamaged text must read in full, 4 elements written above and 2 splines; otherwise
        // the loop would damage a text that already fails.
        ASSERT_EQ(ReadList(base, whole), ELEMLIST_CLOSED);
        ASSERT_EQ(whole.GetCount(), 6);
    }

    // The fixed seed makes a failing iteration repeatable with the same standard library; the
    // distributions may draw differently in another.
    std::mt19937 rng(20240611);
    const char digits[] = "0123456789-\"=9";
    for (int iter = 0; iter < 3000; ++iter) {
        std::string s = base;
        // Mode 0 only cuts the text short, mode 1 only overwrites bytes, mode 2 does both.
        const int mode = iter % 3;
        if (mode != 1)
            s.resize(std::uniform_int_distribution<size_t>(0, s.size())(rng));
        if (mode != 0) {
            const int flips = std::uniform_int_distribution<int>(1, 8)(rng);
            // A cut may leave no bytes at all, and size() - 1 would then wrap to a huge index.
            for (int f = 0; f < flips && !s.empty(); ++f) {
                const size_t at = std::uniform_int_distribution<size_t>(0, s.size() - 1)(rng);
                // Even turns put in a digit, minus, quote or equals sign, which can change counts
                // and values while the line stays readable; odd turns put in an arbitrary byte.
                // sizeof digits is 15 with the final null, so the last index drawn is 13 and the
                // null is left out.
                s[at] = (f % 2) ? static_cast<char>(rng() & 0xFF)
                                : digits[std::uniform_int_distribution<int>(0, sizeof digits - 2)(rng)];
            }
        }
        Tree tree;
        g_maxAlloc = 0;
        // Tracking covers the read alone and is switched off before the assertions, since a failed
        // one returns from the test.
        g_trackAlloc = true;
        const int result = ReadList(s, tree);
        g_trackAlloc = false;
        // Damage may fall where it does no harm, spoil a record or cut off the closing line, so
        // each of the three results is accepted.
        ASSERT_TRUE(result == ELEMLIST_CLOSED || result == ELEMLIST_END_OF_FILE || result == ELEMLIST_BAD_RECORD);
        // No single allocation beyond what the file could hold (the archive's own buffer
        // and small bookkeeping aside).
        ASSERT_LE(g_maxAlloc, 2 * s.size() + 8192) << "iteration " << iter;
        for (POSITION pos = tree.GetHeadPosition(); pos;) {
            CGraphicElem* e = tree.GetNext(pos);
            if (auto* sp = dynamic_cast<CSpline_type*>(e)) {
                // A knot line with one digit for N and one for VALUE has 27 characters, so the
                // knots kept are bounded by the lines the text can hold.
                ASSERT_LE(sp->GetKnots().size() * 27, s.size());
                if (sp->GetPolyline()) {
                    // A raw point takes 24 bytes; the ull suffix makes the product at least 64
                    // bits wide, so it does not wrap in 32 bits.
                    ASSERT_LE(sp->GetPolyline()->GetCount() * 24ull, s.size());
                }
            }
        }
    }
    g_trackAlloc = false;
}
