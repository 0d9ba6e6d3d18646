// Tool-path elements: move resolution, moves with a tool axis, technology records and
// polylines with tool axes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

#include "ElemTestUtil.h"
#include "geometry/GlobalOrigin.h"
#include "expressions/RecordText.h"
#include "geometry/ElemRecords.h"
#include "geometry/Goto_IJK_type.h"
#include "geometry/Goto_type.h"
#include "geometry/PolylineIJK_type.h"
#include "geometry/Referentiel.h"
#include "geometry/Tech_infos_type.h"

namespace {

constexpr double U = GEOM_UNSET;

// Switches the move resolution on for a scope.
struct ResolveOn {
    ResolveOn() { ResolveMoves = 1; }
    ~ResolveOn() { ResolveMoves = 0; }
};

CVector EndToolpath(CGoto_type& g)
{
    CVector e(-1, -1, -1);
    g.GetEndPoint(e.x, e.y, e.z);
    return e;
}

}  // namespace

TEST(Goto, ResolutionRules)
{
    SetGlobalOrigin(100, 200, 300);
    struct Case {
        int type;
        CVector prog, start, end;
    } cases[] = {
        {9, {5, U, -2}, {10, 20, 30}, {15, 20, 28}},          // incremental, unset keeps start
        {2, {0, 0, 5}, {0, 0, 10}, {0, 0, 10}},               // never below the start Z
        {2, {0, 0, 10}, {0, 0, 10.0004}, {0, 0, 10}},         // equal within 0.0005: target
        {2, {0, 0, 12}, {0, 0, 10}, {0, 0, 12}},              // upwards is fine
        {8, {-5, 1, 1}, {3, 0, 0}, {3, 1, 1}},                // never below the start X
        {1, {1, 2, 3}, {0, 0, 0}, {1, 2, 300}},               // Z of the global origin
        {1, {U, 2, 3}, {7, 0, 0}, {7, 2, 300}},
        {5, {1, 2, 3}, {0, 0, 0}, {100, 200, 3}},             // X, Y of the global origin
        {5, {1, 2, U}, {0, 0, 9}, {100, 200, 9}},
        {0, {U, U, 4}, {1, 2, 3}, {1, 2, 4}},                 // plain move, unset from start
        {3, {4, 5, 6}, {1, 2, 3}, {4, 5, 6}},                 // other types are absolute
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        CGoto_type g(static_cast<signed char>(c.type), c.prog.x, c.prog.y, c.prog.z, 100);
        g.SetStartPoint(c.start.x, c.start.y, c.start.z);
        ResolveOn on;
        const CVector e = EndToolpath(g);
        EXPECT_DOUBLE_EQ(e.x, c.end.x);
        EXPECT_DOUBLE_EQ(e.y, c.end.y);
        EXPECT_DOUBLE_EQ(e.z, c.end.z);
        // The resolved end is stored.
        EXPECT_DOUBLE_EQ(g.GetStoredEnd().z, c.end.z);
    }
    SetGlobalOrigin(0, 0, 0);
}

TEST(Goto, SwitchOffAndUnsetStartKeepTheStoredEnd)
{
    CGoto_type g(9, 5, 5, 5, 0);
    g.SetStartPoint(1, 1, 1);
    g.SetEndPoint(7, 8, 9);
    CVector e = EndToolpath(g);  // switch off: the stored end whatever the programmed point says
    EXPECT_EQ(e.x, 7);
    EXPECT_EQ(e.z, 9);

    ResolveOn on;
    g.SetStartPoint(1, U, 1);
    e = EndToolpath(g);  // an unset start coordinate: nothing resolved, outputs untouched
    EXPECT_EQ(e.x, -1);
    EXPECT_EQ(g.GetStoredEnd().x, 7);
}

TEST(Goto, BoxLengthAndTransforms)
{
    CGoto_type g(0, 10, U, 5, 0);
    g.SetStartPoint(2, 3, U);
    g.SetEndPoint(10, 3, 5);
    CVector mn, mx;
    g.GetLocalBox(&mn, &mx);
    // The unset start Z counts as 0; its X stays.
    EXPECT_EQ(mn.z, 0);
    EXPECT_EQ(mn.x, 2);
    EXPECT_EQ(mx.x, 10);

    // Unset programmed coordinates survive transformations and translations.
    CMatrix44 m;
    m.SetTranslation(1, 1, 1);
    g.Transform(m);
    EXPECT_EQ(g.GetProgrammed().x, 11);
    EXPECT_EQ(g.GetProgrammed().y, U);
    g.Translate(1, 1, 1);
    EXPECT_EQ(g.GetProgrammed().y, U);
    EXPECT_EQ(g.GetProgrammed().z, 7);
    g.ChangeUnits(1, 0);
    EXPECT_EQ(g.GetProgrammed().y, U);
    EXPECT_NEAR(g.GetProgrammed().x, 12 * 25.4, 1e-9);
    const CVector f(2, 2, 2);
    g.ScaleXYZ(&f);
    EXPECT_EQ(g.GetProgrammed().y, U);

    CGoto_type s(0, 3, 4, 0, 0);
    s.SetStartPoint(0, 0, 0);
    EXPECT_DOUBLE_EQ(s.GetLength(), 5);
    s.RotateAxes();  // (x, y, z) -> (y, z, x)
    EXPECT_EQ(s.GetStoredEnd().x, 4);
    EXPECT_EQ(s.GetStoredEnd().z, 3);
    CVector foot;
    s.PerpendicularFoot(CVector(1, 1, 1), &foot);
    EXPECT_EQ(foot.x, U);
    EXPECT_EQ(s.GetType(), 7);
    EXPECT_EQ(s.IsContourElement(), 0);
    std::unique_ptr<CGeometrie> d(s.Duplicate());
    EXPECT_EQ(static_cast<CGoto_type*>(d.get())->GetStoredEnd().x, 4);
}

TEST(Goto, PickDistanceOnTheScreenLine)
{
    CGoto_type g(0, 10, 0, 0, 0);
    g.SetStartPoint(0, 0, 0);
    CMatrix44 view;
    CVector nearest;
    const int pick[2] = {4, 3};
    EXPECT_DOUBLE_EQ(g.PickDistance(pick, &view, &nearest, 2), 3.0);
    EXPECT_DOUBLE_EQ(nearest.x, 4.0);
    // A move shorter on screen than the threshold is measured to its start.
    CGoto_type tiny(0, 1, 0, 0, 0);
    tiny.SetStartPoint(0, 0, 0);
    EXPECT_DOUBLE_EQ(tiny.PickDistance(pick, &view, &nearest, 5), 5.0);
}

TEST(GotoIJK, PositionInterpolationAndAxisLength)
{
    const CVector z(0, 0, 1);
    CGoto_IJK_type g(0, 10, 0, 0, 50, z);
    g.SetStartPoint(0, 0, 0);
    g.SetStartAxis(CVector(1, 0, 0));
    CVector p, a;
    g.Interpolate(0.5, &p, &a);
    EXPECT_DOUBLE_EQ(p.x, 5);
    EXPECT_DOUBLE_EQ(a.x, 0.5);  // linear, not normalised
    EXPECT_DOUBLE_EQ(a.z, 0.5);

    CVector axis(0, 0, 0);
    double x = -1, y = -1, zz = -1;
    {
        ResolveOn on;
        g.SetStartPoint(U, 0, 0);
        g.ComputePosition(x, y, zz, &axis);  // unset start: nothing written
        EXPECT_EQ(x, -1);
        EXPECT_EQ(axis.z, 0);
        g.SetStartPoint(1, 1, 1);
        g.ComputePosition(x, y, zz, &axis);
        EXPECT_EQ(x, 10);
        EXPECT_EQ(axis.z, 1);
    }

    // A pure change of tool axis has the angle as its length.
    CGoto_IJK_type turn(0, 1, 1, 1, 0, z);
    turn.SetStartPoint(1, 1, 1);
    turn.SetStartAxis(CVector(1, 0, 0));
    EXPECT_NEAR(turn.GetLength(), GEOM_PI_2, 1e-12);
    EXPECT_EQ(turn.GetType(), 12);

    // Transform turns the axes without translating them.
    CMatrix44 m;
    m.SetRotation(2, GEOM_PI_2);
    m.SetTranslation(100, 0, 0);
    turn.Transform(m);
    EXPECT_NEAR(turn.GetStartAxis().y, 1, 1e-12);
    EXPECT_NEAR(turn.GetStartAxis().x, 0, 1e-12);
}

TEST(TechInfos, FrameLinkIsNeverTakenFromTheFile)
{
    // A kind-37 record owns its frame: a duplicate owns a copy, each deletes its own.
    auto* frame = new CReferentiel();
    frame->GetDefinition().m_Name = "F1";
    CTech_infos_type t(TECH_FRAME_CHANGE, frame);
    EXPECT_EQ(t.GetLinkedFrame(), frame);
    EXPECT_EQ(t.GetValue(), 0.0);
    std::unique_ptr<CGeometrie> dup(t.Duplicate());
    auto* d = static_cast<CTech_infos_type*>(dup.get());
    ASSERT_NE(d->GetLinkedFrame(), nullptr);
    EXPECT_NE(d->GetLinkedFrame(), frame);
    EXPECT_EQ(d->GetLinkedFrame()->GetDefinition().m_Name, "F1");

    // Its record carries the value field only, never the pointer.
    const std::string text = StoreToString([&](CArchive& ar) { t.Serialize(ar); });
    EXPECT_EQ(text,
              "<TECH DEFINITION>\n"
              "<TECH TYPE=\"37\" VALUE=\"0.000000\" MPTX=\"999999999999\" MPTY=\"999999999999\" "
              "MPTZ=\"999999999999\"/>\n"
              "<TECH2 STRING=\"\"/>\n"
              "</TECH DEFINITION>\n");

    // A record read from a file with a frame kind and any VALUE has no frame (deleting it
    // is safe); the relinking sets the link.
    for (int kind : {27, 28, 37}) {
        auto* r = new CTech_infos_type();
        LoadFromString("<TECH TYPE=\"" + std::to_string(kind) +
                           "\" VALUE=\"140737488355328.000000\" MPTX=\"0\" MPTY=\"0\" MPTZ=\"0\"/>\n"
                           "<TECH2 STRING=\"\"/>\n</TECH DEFINITION>\n",
                       [&](CArchive& ar) { r->Serialize(ar); });
        EXPECT_EQ(r->GetKind(), kind);
        EXPECT_EQ(r->GetLinkedFrame(), nullptr);
        EXPECT_EQ(r->GetValue(), 140737488355328.0);
        delete r;
    }

    // Kinds 27 and 28 only point to the document's frame.
    CReferentiel docFrame;
    {
        CTech_infos_type link(TECH_MOVES_FRAME, &docFrame);
        std::unique_ptr<CGeometrie> copy(link.Duplicate());
        EXPECT_EQ(static_cast<CTech_infos_type*>(copy.get())->GetLinkedFrame(), &docFrame);
    }
    EXPECT_EQ(docFrame.GetType(), 110);  // still alive
}

TEST(TechInfos, RecordRoundTripAndTexts)
{
    struct Case {
        const char* text;
        const char* written;  // the TECH2 line as written
    } cases[] = {
        {"M08 arrosage", "<TECH2 STRING=\"M08 arrosage\"/>\n"},
        {"C:\\NC\\001.nc", "<TECH2 STRING=\"C:\\NC\\001.nc\"/>\n"},  // ordinary texts unchanged
        {"fraise 1/4\" et \r\nfin", nullptr},                         // quote and line break
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        CTech_infos_type t(TECH_COMMENT, 1.5, CString(c.text), CVector(1, 2, 0.1));
        const std::string text = StoreToString([&](CArchive& ar) { t.Serialize(ar); });
        if (c.written) {
            EXPECT_NE(text.find(c.written), std::string::npos);
        }
        // Always one record of four lines.
        EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 4);
        EXPECT_NE(text.find("VALUE=\"1.500000\" MPTX=\"1\" MPTY=\"2\" MPTZ=\"0.100000000000000006\""),
                  std::string::npos);
        CTech_infos_type r;
        LoadFromString(text.substr(text.find('\n') + 1) + "<GOTO DEFINITION>\n", [&](CArchive& ar) {
            r.Serialize(ar);
            CString next;
            ASSERT_TRUE(ar.ReadString(next));
            EXPECT_EQ(next, "<GOTO DEFINITION>");  // exactly the record consumed
        });
        EXPECT_EQ(r.GetText(), c.text);
        EXPECT_EQ(r.GetKind(), TECH_COMMENT);
        EXPECT_EQ(r.GetPosition().z, 0.1);
    }
}

TEST(TechInfos, ProtocolAnswers)
{
    CTech_infos_type t(TECH_FEED, 1200.0);
    EXPECT_EQ(t.GetPosition().x, U);
    t.SetPosition(1, 2, 3);
    CVector in(5, 5, 5), out;
    t.ProjectPoint2(&in, &out);
    EXPECT_EQ(out.x, 5);  // the given point
    t.NearestPoint(&in, &out);
    EXPECT_EQ(out.x, 1);
    const int pick[2] = {1, 2};
    EXPECT_EQ(t.PickDistance(pick, nullptr, &out, 5), U);
    EXPECT_EQ(t.IsPointOn(&in, 0, 0.0005), 0);
    const CVector on(1, 2, 3.0001);
    EXPECT_EQ(t.IsPointOn(&on, 0, 0.0005), 1);
    EXPECT_EQ(t.CountPoints(0.01), 0);
    EXPECT_EQ(t.GetType(), 5);
    CTech_infos_type c(TECH_FUNCTION, CString("M50"));
    EXPECT_EQ(c.GetPosition().x, 0);
}

TEST(Goto, RecordsRoundTrip)
{
    CGoto_type g(2, 0.1, U, -3, 1500);
    const std::string text = StoreToString([&](CArchive& ar) { g.Serialize(ar); });
    EXPECT_EQ(text,
              "<GOTO DEFINITION>\n"
              "<GOTO TYPE=\"2\" SPEED=\"1500.000000\" MPTX=\"0.100000000000000006\" "
              "MPTY=\"999999999999\" MPTZ=\"-3\"/>\n"
              "</GOTO DEFINITION>\n");
    CGoto_type r;
    LoadFromString(text.substr(text.find('\n') + 1), [&](CArchive& ar) { r.Serialize(ar); });
    EXPECT_EQ(r.GetMoveType(), 2);
    EXPECT_EQ(r.GetSpeed(), 1500);
    EXPECT_EQ(r.GetProgrammed().x, 0.1);
    EXPECT_EQ(r.GetProgrammed().y, U);

    CGoto_IJK_type ij(-1, 1, 2, 3, 0, CVector(0, 0.6, 0.8));
    const std::string t2 = StoreToString([&](CArchive& ar) { ij.Serialize(ar); });
    EXPECT_EQ(t2,
              "<GOTO IJK DEFINITION>\n"
              "<GOTO IJK_TYPE=\"-1\" SPEED=\"0.000000\" MPTX=\"1\" MPTY=\"2\" MPTZ=\"3\" "
              "I=\"0\" J=\"0.599999999999999978\" K=\"0.800000000000000044\"/>\n"
              "</GOTO IJK DEFINITION>\n");
    CGoto_IJK_type r2;
    LoadFromString(t2.substr(t2.find('\n') + 1), [&](CArchive& ar) { r2.Serialize(ar); });
    EXPECT_EQ(r2.GetMoveType(), -1);
    EXPECT_EQ(r2.GetEndAxis().y, 0.6);
    EXPECT_EQ(r2.GetEndAxis().z, 0.8);
    EXPECT_EQ(r2.GetStartAxis().z, 0.8);
}

TEST(PolylineIJK, PosesAlongTheLength)
{
    // Ten points along X, the axis turning from Z towards X.
    CVector pts[10], axes[10];
    for (int i = 0; i < 10; ++i) {
        pts[i].Set(i, 0, 0);
        axes[i].Set(i / 9.0, 0, 1 - i / 9.0);
    }
    CPolylineIJK_type p(10, pts, axes, 1);
    EXPECT_EQ(p.GetType(), 11);
    CVector* op = nullptr;
    CVector* oa = nullptr;
    p.GetPoints(2, &op, &oa);
    ASSERT_TRUE(op && oa);
    EXPECT_EQ(op[1].x, 9);
    EXPECT_EQ(oa[0].z, 1);
    EXPECT_EQ(oa[1].x, 1);
    std::free(op);
    std::free(oa);
    p.GetPoints(10, &op, &oa);
    EXPECT_EQ(op[3].x, 3);
    EXPECT_EQ(oa[3].x, axes[3].x);
    std::free(op);
    std::free(oa);
    p.GetPoints(4, &op, &oa);  // at 0, 3, 6 and 9
    EXPECT_NEAR(op[1].x, 3, 1e-12);
    EXPECT_NEAR(op[3].x, 9, 1e-12);
    EXPECT_NEAR(oa[2].x, 6 / 9.0, 1e-12);
    std::free(op);
    std::free(oa);

    // Extrapolation beyond the end of a two-point polyline.
    const CVector two[2] = {CVector(0, 0, 0), CVector(10, 0, 0)};
    const CVector twoAxes[2] = {CVector(0, 0, 1), CVector(1, 0, 1)};
    CPolylineIJK_type q(2, two, twoAxes, 1);
    CVector pos, axis;
    q.GetPointAt(1.5, &pos, &axis);
    EXPECT_DOUBLE_EQ(pos.x, 15);
    EXPECT_DOUBLE_EQ(axis.x, 1.5);
    q.GetPointAt(-0.5, &pos, &axis);
    EXPECT_DOUBLE_EQ(pos.x, -5);
    EXPECT_DOUBLE_EQ(axis.x, -0.5);
    q.GetPointAt(0.25, &pos, &axis);
    EXPECT_DOUBLE_EQ(pos.x, 2.5);

    // A pure change of tool axis: the length is the angle, the samples stay in the arrays.
    const CVector same[3] = {CVector(1, 1, 1), CVector(1, 1, 1), CVector(1, 1, 1)};
    const CVector turn[3] = {CVector(0, 0, 1), CVector(0.5, 0, 0.5), CVector(1, 0, 0)};
    CPolylineIJK_type r(3, same, turn, 1);
    EXPECT_NEAR(r.GetLength(), GEOM_PI_2, 1e-12);
    r.GetPoints(5, &op, &oa);
    ASSERT_TRUE(op && oa);
    EXPECT_NEAR(oa[0].z, 1, 1e-12);
    EXPECT_NEAR(oa[4].x, 1, 1e-12);
    EXPECT_EQ(op[2].x, 1);
    std::free(op);
    std::free(oa);
}

TEST(PolylineIJK, ReverseMirrorSplitAndCopy)
{
    const CVector pts[3] = {CVector(0, 0, 0), CVector(10, 0, 0), CVector(10, 10, 0)};
    const CVector axes[3] = {CVector(0, 0, 1), CVector(1, 0, 0), CVector(0, 1, 0)};
    CPolylineIJK_type p(3, pts, axes, 0);
    p.Reverse();
    EXPECT_EQ(p.GetPoint(0).y, 10);
    EXPECT_EQ(p.GetAxisArray()[0].y, 1);
    EXPECT_EQ(p.GetAxisArray()[2].z, 1);
    p.MirrorX();
    EXPECT_EQ(p.GetPoint(0).x, -10);
    EXPECT_EQ(p.GetAxisArray()[1].x, -1);

    CPolylineIJK_type s(3, pts, axes, 1);
    const CVector mid(5, 0, 0);
    std::unique_ptr<CGeometrie> second(s.SplitAtPoint(&mid, 0.0005));
    ASSERT_TRUE(second);
    EXPECT_EQ(second->GetType(), 4);  // a plain polyline
    EXPECT_EQ(s.GetCount(), 2u);
    EXPECT_EQ(s.GetPoint(1).x, 5);
    EXPECT_NEAR(s.GetAxisArray()[1].x, 0.5, 1e-12);  // the axis at the split point
    EXPECT_EQ(static_cast<CPolyline_type*>(second.get())->GetCount(), 3u);

    CPolylineIJK_type c;
    c.CopyFrom(p);
    EXPECT_EQ(c.GetCount(), 3u);
    EXPECT_EQ(c.GetAxisArray()[1].x, -1);
    EXPECT_NE(c.GetAxisArray(), p.GetAxisArray());
}

TEST(PolylineIJK, RecordRoundTripAndBoundedCounts)
{
    const CVector pts[2] = {CVector(0.1, 2, 3), CVector(4, 5, 6)};
    const CVector axes[2] = {CVector(0, 0, 1), CVector(0, 1, 0)};
    CPolylineIJK_type p(2, pts, axes, 1);
    const std::string text = StoreToString([&](CArchive& ar) { p.Serialize(ar); });
    const std::string head = "POLYLINE IJK DEFINITION NB PTS=2\n";
    ASSERT_EQ(text.substr(0, head.size()), head);
    EXPECT_EQ(text.size(), head.size() + 96 + std::string("POLYLINE END\n").size());
    EXPECT_EQ(text.substr(head.size() + 96), "POLYLINE END\n");
    CPolylineIJK_type r;
    LoadFromString(text, [&](CArchive& ar) { r.Serialize(ar); });
    ASSERT_EQ(r.GetCount(), 2u);
    EXPECT_EQ(r.GetPoint(0).x, 0.1);
    EXPECT_EQ(r.GetAxisArray()[1].y, 1);

    // Counts that the file cannot hold are refused: negative, huge, or beyond the bytes.
    for (const char* count : {"-1", "4000000000", "3"}) {
        SCOPED_TRACE(count);
        CPolylineIJK_type bad;
        Record_TakeFailed();
        LoadFromString(std::string("POLYLINE IJK DEFINITION NB PTS=") + count + "\n" + text.substr(head.size()),
                       [&](CArchive& ar) { bad.Serialize(ar); });
        EXPECT_TRUE(Record_TakeFailed());
        EXPECT_EQ(bad.GetCount(), 0u);
    }
}
