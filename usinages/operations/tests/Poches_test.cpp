// The rectangular shape: its contour against the closed-form corners, its texts and shape
// record, its copies, its record and document blocks in the current and the older forms.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "base/CArchive.h"
#include "base/CFile.h"
#include "expressions/RecordReaders.h"
#include "drilling_turning/Transformation.h"
#include "drilling_turning/holes_dialog/Transformation.h"
#include "geometry/Arc_type.h"
#include "geometry/ElemRecords.h"
#include "geometry/IntersectArray.h"
#include "geometry/Segment_type.h"
#include "operations/GeomPool.h"
#include "operations/Poches.h"
#include "operations/ProfilsUser.h"
#include "operations/Strategies.h"
#include "operations/tests/TestDocument.h"
#include "pp_host/PpInterface.h"
#include "shapes/ProfilsPSheet.h"
#include "tools/Cycles_fraisage.h"
#include "tools/DefUsi.h"
#include "tools/Tool.h"
#include "tools/ToolList.h"
#include "ui/UiTest.h"

namespace {

struct Scope {
    Scope() { AllocIntersections(); }
    ~Scope() { FreeIntersections(); }
};

CPoches_dialog* Record(double sx, double sy, int type, double r, double cx = 0, double cy = 0)
{
    auto* rec = new CPoches_dialog(nullptr, nullptr);
    rec->m_SizeX.SetValue(sx);
    rec->m_SizeY.SetValue(sy);
    rec->m_CornerType = type;
    rec->m_Radius.SetValue(r);
    rec->m_ChamferX.SetValue(cx);
    rec->m_ChamferY.SetValue(cy);
    return rec;
}

CGeometrie* At(CGrElemTree* list, int i)
{
    POSITION pos = list ? list->FindIndex(i) : nullptr;
    return pos ? dynamic_cast<CGeometrie*>(list->GetAt(pos)) : nullptr;
}

double Length(CGrElemTree* list)
{
    double l = 0;
    for (int i = 0; i < list->GetCount(); ++i)
        l += At(list, i)->GetLength();
    return l;
}

template <class F>
std::string Store(F write)
{
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        write(ar);
        ar.Close();
    }
    std::string bytes(static_cast<size_t>(file.GetLength()), '\0');
    file.SeekToBegin();
    if (!bytes.empty())
        file.Read(&bytes[0], static_cast<UINT>(bytes.size()));
    return bytes;
}

template <class F>
void Load(const std::string& text, F read)
{
    CMemFile file;
    file.Write(text.data(), static_cast<UINT>(text.size()));
    file.SeekToBegin();
    CArchive ar(&file, CArchive::load);
    read(ar);
}

// The document reader's part: each opening line makes a rectangle, which reads the rest and is
// freed unless it joined the document.
void ReadBlocks(const std::string& text, CTestDocument& doc)
{
    (void)doc;  // the reader reaches it as the operations' document
    Load(text, [&](CArchive& ar) {
        CString line;
        while (ar.ReadString(line))
            if (line.Find("<rectangular_shape>") == 0 || line == "RECTANGULAR SHAPE BEGIN V1.0") {
                auto* op = new CPoches(new CPoches_dialog(nullptr, nullptr), 0);
                op->Serialize(ar);
                if (!op->ReadKept())
                    delete op;
            }
    });
}

CDefUsi* Milling(int strategy, double diameter)
{
    auto* def = new CDefUsi;
    auto* cycle = new CCycles_fraisage(nullptr, CCycles_fraisage::CONTEXT_POCKET, nullptr, 0, 0);
    cycle->strategy = strategy;
    def->SetCycle(cycle);
    def->CreateStrategies(CStrategies::MODE_MILLING);
    def->tool->diameter.SetValue(diameter);
    return def;
}

}  // namespace

// One table of rectangles; every expected point is the closed form of the corner table.
TEST(Poches, GeometryOfTheCornersAndThePlacement)
{
    Scope scope;
    CTestDocument doc;
    struct Case {
        const char* name;
        double sx, sy;
        int type;
        double r, cx, cy, a, x, y, d;
        int elements;
        CVector firstStart, secondEnd;  // the second contour's first element's start, second's end
        double length;                  // of the second contour; 0: not checked
    } cases[] = {
        {"sharp", 100, 50, 0, 0, 0, 0, 0, 0, 0, 5, 4, CVector(-50, 25, 0), CVector(50, -25, 0), 300},
        {"2r = size X", 100, 200, 0, 50, 0, 0, 0, 0, 0, 5, 6, CVector(0, 100, 0), CVector(50, -50, 0),
         2 * 100 + 2 * M_PI * 50},
        {"circle", 100, 100, 0, 50, 0, 0, 0, 0, 0, 5, 4, CVector(0, 50, 0), CVector(0, -50, 0), 2 * M_PI * 50},
        {"chamfers 10 and 5", 100, 50, 1, 0, 10, 5, 0, 0, 0, 5, 8, CVector(-40, 25, 0), CVector(50, 20, 0),
         2 * 80 + 2 * 40 + 4 * std::hypot(10, 5)},
        {"one chamfer 0", 100, 50, 1, 0, 10, 0, 0, 0, 0, 5, 4, CVector(-40, 25, 0), CVector(50, -25, 0), 0},
        {"A 90 at (10, 20)", 100, 50, 0, 0, 0, 0, 90, 10, 20, 5, 4, CVector(-15, -30, 0), CVector(35, 70, 0), 300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* rec = Record(c.sx, c.sy, c.type, c.r, c.cx, c.cy);
        rec->SetReferences(c.a, c.x, c.y, 0, c.d);
        CPoches item(rec, 1);
        ASSERT_EQ(item.secondContour->GetCount(), c.elements);
        EXPECT_EQ(item.geometry->GetCount(), c.elements);
        EXPECT_EQ(item.walls->GetCount(), c.elements);
        EXPECT_NEAR(Elem_StartPoint(*At(item.secondContour, 0)).Dist(c.firstStart), 0.0, 1e-9);
        EXPECT_NEAR(Elem_EndPoint(*At(item.secondContour, 1)).Dist(c.secondEnd), 0.0, 1e-9);
        if (c.length > 0) {
            EXPECT_NEAR(Length(item.secondContour), c.length, 1e-6);
        }
        // The geometry is the second contour moved down by D, each wall joining their ends.
        for (int i = 0; i < c.elements; ++i) {
            const CVector top = Elem_EndPoint(*At(item.secondContour, i));
            const CVector low = Elem_EndPoint(*At(item.geometry, i));
            EXPECT_NEAR(low.Dist(top - CVector(0, 0, c.d)), 0.0, 1e-9);
            EXPECT_NEAR(At(item.walls, i)->GetLength(), c.d, 1e-9);
        }
        // Closed, except where a lone chamfer value left the slanted sides short of the start.
        const double gap = c.type == 1 && (c.cx <= 0 || c.cy <= 0) ? c.cx + c.cy : 0.0;
        EXPECT_NEAR(Elem_EndPoint(*At(item.secondContour, c.elements - 1)).Dist(c.firstStart), gap, 1e-9);
    }
    // The corners of radius shapes are clockwise arcs about the inner centres.
    {
        CPoches item(Record(100, 100, 0, 50), 1);
        auto* arc = dynamic_cast<CArc_type*>(At(item.secondContour, 0));
        ASSERT_NE(arc, nullptr);
        CVector mid;
        arc->GetPointAt(0.5, &mid);
        EXPECT_NEAR(mid.Dist(CVector(50 * std::sqrt(0.5), 50 * std::sqrt(0.5), 0)), 0.0, 1e-9);
    }
    // D 0: the two contours coincide and the walls have no length; D < 0: the lists change
    // places, the geometry staying the lower one.
    for (double d : {0.0, -5.0}) {
        SCOPED_TRACE(d);
        auto* rec = Record(100, 50, 0, 5);
        rec->SetReferences(0, 0, 0, 2, d);
        CPoches item(rec, 1);
        EXPECT_NEAR(Elem_StartPoint(*At(item.geometry, 0)).z, 2.0, 1e-12);
        EXPECT_NEAR(Elem_StartPoint(*At(item.secondContour, 0)).z, 2.0 - d, 1e-12);
        EXPECT_NEAR(At(item.walls, 0)->GetLength(), std::fabs(d), 1e-12);
    }
}

TEST(Poches, ListTextsAndTheShapeRecord)
{
    Scope scope;
    CTestDocument doc;
    auto* rec = Record(100, 50, 1, 0, 3, 2);
    rec->SetReferences(30, 10, 20, 1, 5);
    CPoches item(rec, 1);
    EXPECT_EQ(CString(item.GetListText()), CString("Contour Rectangulaire X100.000 Y50.000 Z5.000"));
    item.state = USI_STATE_DISABLED;
    EXPECT_EQ(item.GetListText().Find("XX Contour Rectangulaire"), 0);
    Tool_SetUnits(0, 1);
    item.state = USI_STATE_NORMAL;
    EXPECT_EQ(CString(item.GetListText()), CString("Contour Rectangulaire X100.0000 Y50.0000 Z5.0000"));
    Tool_SetUnits(0, 0);

    Tool_DocumentList().DeleteTools();
    CDefUsi* def = Milling(6, 6.0);
    static_cast<CCycles_fraisage*>(def->cycle)->overlap = "50%";
    def->tool_index = CToolListPage(CToolListPage::IDD_DOCUMENT).FindOrAdd(def->GetTool());
    CPoches m(rec, def, 1, 1, item.geometry, item.walls, item.secondContour, item.machinedGeometry,
              item.machinedSecondContour, nullptr, item.draftAngles, item.draftTypes, item.draftOverlaps, nullptr);
    PP_Mivo_SHAPE_INFOS info{};
    m.GetTreeInfo(&info);
    EXPECT_EQ(info.Kind, 1);
    EXPECT_STREQ(info.Text, "Contour Rectangulaire");
    EXPECT_EQ(info.Strategy, 6);
    EXPECT_EQ(info.Rect.Size_X, 100.0);
    EXPECT_EQ(info.Rect.Size_Y, 50.0);
    EXPECT_EQ(info.Rect.Depth_D, 5.0);
    EXPECT_EQ(info.Rect.Chamfer_X, 3.0);
    EXPECT_EQ(info.Rect.Chamfer_Y, 2.0);
    EXPECT_EQ(info.Rect.Angle_A, 30.0);
    EXPECT_EQ(info.Rect.Corner_Type, 1);
    EXPECT_EQ(info.Pos_X, 10.0);
    EXPECT_NEAR(info.Mill.Side_Step, 3.0, 1e-9);
    Tool_DocumentList().DeleteTools();
}

TEST(Poches, RecordLinesInTheCurrentAndTheKeyForms)
{
    // Radius corners; the formula size is written as its value.
    CPoches_dialog rec(nullptr, nullptr);
    rec.m_SizeX = "50*2";
    rec.m_SizeY.SetValue(50);
    rec.m_Radius.SetValue(5);
    rec.m_ChamferX.SetValue(7);
    rec.m_RefX = "10+5";
    std::string text = Store([&](CArchive& ar) { rec.Serialize(ar); });
    EXPECT_NE(text.find("  <SIZE X=\"100.000000\" Y=\"50.000000\"/>\n"), std::string::npos) << text;
    EXPECT_NE(text.find("  <CORNERS TYPE = \"0\" VAL1=\"5.000000\" VAL2=\"0.\"/>\n"), std::string::npos) << text;
    CPoches_dialog back(nullptr, nullptr);
    Load(text.substr(text.find('\n') + 1), [&](CArchive& ar) { back.Serialize(ar); });
    EXPECT_EQ(back.m_SizeX.GetValue(), 100.0);
    EXPECT_EQ(CString(back.m_SizeX.GetText()), CString("100"));
    EXPECT_EQ(back.m_Radius.GetValue(), 5.0);
    EXPECT_EQ(back.m_ChamferX.GetValue(), 0.0);
    EXPECT_EQ(back.m_ChamferY.GetValue(), 0.0);
    // A reference typed as a formula comes back as that formula (it came back as 10 before).
    EXPECT_EQ(CString(back.m_RefX.GetText()), CString("10+5"));
    EXPECT_EQ(back.m_RefX.GetValue(), 15.0);

    // Chamfer corners: both values, the radius read as 0.
    rec.m_CornerType = 1;
    rec.m_ChamferX.SetValue(3);
    rec.m_ChamferY.SetValue(2);
    text = Store([&](CArchive& ar) { rec.Serialize(ar); });
    EXPECT_NE(text.find("  <CORNERS TYPE = \"1\" VAL1=\"3.000000\" VAL2=\"2.000000\"/>\n"), std::string::npos);
    CPoches_dialog chamfers(nullptr, nullptr);
    chamfers.m_Radius.SetValue(9);
    Load(text.substr(text.find('\n') + 1), [&](CArchive& ar) { chamfers.Serialize(ar); });
    EXPECT_EQ(chamfers.m_CornerType, 1);
    EXPECT_EQ(chamfers.m_Radius.GetValue(), 0.0);
    EXPECT_EQ(chamfers.m_ChamferY.GetValue(), 2.0);

    // Without a version line, or another version, the key form: "<SIZE" is ignored, the keys
    // read with their commas as points; the older end line ends the block.
    for (const char* version : {"", "  <Version = \"2.1\"/>\n"}) {
        SCOPED_TRACE(version);
        CPoches_dialog old(nullptr, nullptr);
        Load(std::string(version) +
                 "  <SIZE X=\"70\" Y=\"80\"/>\n  X LENGTH = 40\n  CHANFER X VALUE = 2,5\n  CORNERS TYPE = 1\n"
                 "  REF X = 3*2\nRECTANGULAR SHAPE PARAMETERS END\n  Y LENGTH = 99\n",
             [&](CArchive& ar) { old.Serialize(ar); });
        EXPECT_EQ(old.m_SizeX.GetValue(), 40.0);
        EXPECT_EQ(old.m_SizeY.GetValue(), 0.0);
        EXPECT_EQ(old.m_ChamferX.GetValue(), 2.5);
        EXPECT_EQ(old.m_CornerType, 1);
        EXPECT_EQ(old.m_RefX.GetValue(), 6.0);
    }
}

namespace {

// A document with its pool and a rectangle 100 x 50 of depth 5 with one pocket machining.
struct RectangleDocument {
    Scope scope;
    CTestDocument doc;
    CPoches* item;
    COneUsinage* machining;
    RectangleDocument()
    {
        Tool_DocumentList().DeleteTools();
        doc.Add(new CGeom_pool);
        auto* rec = Record(100, 50, 0, 5);
        rec->SetReferences(0, 0, 0, 0, 5);
        item = new CPoches(rec, 3);
        doc.Add(item);
        CDefUsi* def = Milling(0, 6.0);
        def->tool_index = CToolListPage(CToolListPage::IDD_DOCUMENT).FindOrAdd(def->GetTool());
        rec->m_DefUsiList.AddTail(def);
        machining = item->NewMachining(def, 1);
        doc.AddUsinage(machining);
    }
    ~RectangleDocument() { Tool_DocumentList().DeleteTools(); }
    std::string Blocks()
    {
        return Store([&](CArchive& ar) {
            for (POSITION pos = doc.usinages.GetHeadPosition(); pos;) {
                COneUsinage* op = doc.usinages.GetNext(pos);
                if (op->GetKind() == KIND_POCKET)
                    op->Serialize(ar);
            }
        });
    }
};

}  // namespace

TEST(Poches, CurrentBlocksReadBackIntoANewDocument)
{
    RectangleDocument written;
    // The machining computed its pocket path on the tool found in the document's list.
    EXPECT_FALSE(written.machining->path->IsEmpty());
    EXPECT_EQ(written.machining->GetDefUsi()->tool_index, 0);
    const std::string text = written.Blocks();
    ASSERT_EQ(text.rfind("<rectangular_shape>\n <VERSION = 4.0 />\n <CYCLE_TYPE = -1 />\n", 0), 0u) << text;
    CTestDocument doc;
    doc.Add(new CGeom_pool);
    doc.Add(new CGeom_pool);  // groups 0, 0: the new group is 1
    ReadBlocks(text, doc);
    ASSERT_EQ(doc.usinages.GetCount(), 4);
    auto* item = dynamic_cast<CPoches*>(doc.usinages.GetAt(doc.usinages.FindIndex(2)));
    auto* m = dynamic_cast<CPoches*>(doc.usinages.GetAt(doc.usinages.FindIndex(3)));
    ASSERT_NE(item, nullptr);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(item->group, 1);
    EXPECT_EQ(m->group, 1);
    EXPECT_EQ(m->orderNumber, 1);
    EXPECT_EQ(m->GetRecord(), item->GetRecord());
    EXPECT_EQ(m->geometry, item->geometry);
    EXPECT_EQ(item->geometry->GetCount(), 8);
    EXPECT_EQ(item->GetRecord()->m_DefUsiList.GetCount(), 1);
    // Written again: the same bytes but the group number.
    std::string again = Store([&](CArchive& ar) {
        item->Serialize(ar);
        m->Serialize(ar);
    });
    std::string expected = text;
    for (size_t at; (at = expected.find("<GROUP_NUMBER = 3 />")) != std::string::npos;)
        expected.replace(at, 20, "<GROUP_NUMBER = 1 />");
    EXPECT_EQ(again, expected);

    // A machining block read before its item's is not added; a block cut before its end line
    // adds nothing.
    CTestDocument orphan;
    orphan.Add(new CGeom_pool);
    const size_t second = text.find("<rectangular_shape>", 1);
    ReadBlocks(text.substr(second), orphan);
    EXPECT_EQ(orphan.usinages.GetCount(), 1);
    ReadBlocks(text.substr(0, text.find("</rectangular_shape>")), orphan);
    EXPECT_EQ(orphan.usinages.GetCount(), 1);
}

TEST(Poches, OlderBlocksAndTheirEndLines)
{
    Scope scope;
    CTestDocument doc;
    doc.Add(new CGeom_pool);
    // No version line: version 1.0, whose end sets state 0, colour 0 and machinable 1; a
    // closing tag after other text does not end the block, one after blanks does.
    {
        CPoches op(new CPoches_dialog(nullptr, nullptr), 0);
        Load(" STATE = 1\n COLOR = 4\n MACHINABLE = 0\n x </rectangular_shape>\n COLOR = 6\n   </rectangular_shape>\n"
             " COLOR = 7\n",
             [&](CArchive& ar) { op.Serialize(ar); });
        EXPECT_EQ(op.state, 0);
        EXPECT_EQ(op.colour, 0);
        EXPECT_EQ(op.machinable, 1);
    }
    // Version 2: the record and two cycle sections; the entry points were stored in the
    // world: (10, 20, 0) with A 90 at (10, 0, 0) is (20, 0, 0) in the rectangle's frame.
    CCycles_fraisage cycle(nullptr, 0, nullptr, 0, 0);
    cycle.entry_point = CVector(10, 20, 0);
    const std::string body = Store([&](CArchive& ar) { cycle.SerializeParams(ar); });
    const std::string section = " CYCLE BEGIN\n" + body.substr(body.find('\n') + 1);
    const std::string text = " VERSION = 2.0\n CYCLE TYPE = -1\n GROUP NUMBER = 4\n ORDER NUMBER = 0\n"
                             " RECTANGULAR SHAPE PARAMETERS BEGIN V1.0\n  REF X = 10\n  SLANT ANGLE = 90\n"
                             "  X LENGTH = 100\n  Y LENGTH = 50\n  Z LENGTH = 5\n"
                             "RECTANGULAR SHAPE PARAMETERS END\n" +
                             section + section + "RECTANGULAR SHAPE END\n";
    auto* item = new CPoches(new CPoches_dialog(nullptr, nullptr), 0);
    Load(text, [&](CArchive& ar) { item->Serialize(ar); });
    ASSERT_TRUE(item->ReadKept());
    ASSERT_EQ(doc.usinages.GetCount(), 4);
    EXPECT_EQ(item->orderNumber, 0);
    EXPECT_EQ(item->geometry->GetCount(), 4);
    for (int k = 1; k <= 2; ++k) {
        SCOPED_TRACE(k);
        COneUsinage* m = doc.usinages.GetAt(doc.usinages.FindIndex(1 + k));
        EXPECT_EQ(m->orderNumber, k);
        EXPECT_EQ(m->group, item->group);
        auto* c = dynamic_cast<CCycles_fraisage*>(m->defUsi->cycle);
        ASSERT_NE(c, nullptr);
        EXPECT_NEAR(c->entry_point.Dist(CVector(20, 0, 0)), 0.0, 1e-9);
    }
    EXPECT_EQ(item->GetRecord()->m_DefUsiList.GetCount(), 2);
}

TEST(Poches, ADependentMachiningRepeatsItsOrderNumber)
{
    RectangleDocument written;
    CDefUsi* second = Milling(6, 6.0);
    second->tool_index = 0;
    written.item->GetRecord()->m_DefUsiList.AddTail(second);
    COneUsinage* m2 = written.item->NewMachining(second, 2);
    written.doc.AddUsinage(m2);
    std::string text = written.Blocks();
    // A third machining that repeats the one of order 2.
    text += "<rectangular_shape>\n <VERSION = 4.0 />\n <CYCLE_TYPE = 6 />\n <common_parameters>\n"
            " <GROUP_NUMBER = 3 />\n <ORDER_NUMBER = \"3\" />\n  <dependance = \"2\" />\n"
            " </common_parameters>\n</rectangular_shape>\n";
    CTestDocument doc;
    doc.Add(new CGeom_pool);
    ReadBlocks(text, doc);
    ASSERT_EQ(doc.usinages.GetCount(), 5);
    COneUsinage* repeated = doc.usinages.GetAt(doc.usinages.FindIndex(3));
    COneUsinage* dependent = doc.usinages.GetTail();
    EXPECT_EQ(repeated->orderNumber, 2);
    EXPECT_EQ(dependent->dependence, 2);
    EXPECT_EQ(dependent->GetDefUsi(), repeated->GetDefUsi());
}

TEST(Poches, CopiesPatternStepsAndTheUserProfile)
{
    RectangleDocument d;
    // Symmetry about the Y axis (flag X) with i = 1: A 30 becomes 330.
    d.item->SetReferences(30, 10, 20, 0, 5);
    CTransformation mirror;
    mirror.Kind = CTransformation::KIND_SYMMETRY;
    mirror.MirrorX = 1;
    d.item->ApplyPatternStep(&mirror, 1, 0);
    double a, x, y, z, dd;
    d.item->GetReferences(&a, &x, &y, &z, &dd);
    EXPECT_NEAR(a, 330.0, 1e-12);
    EXPECT_NEAR(x, -10.0, 1e-12);
    d.item->SetReferences(30, 10, 20, 0, 5);
    d.item->ClearPaths(false);
    d.item->Rebuild(0, 0, 0, 0, 0);

    // Clone of the item: a new group with orders 0, 1 and a copy of the definition.
    const int before = d.doc.usinages.GetCount();
    COneUsinage* copy = d.item->Clone();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(d.doc.usinages.GetCount(), before + 2);
    EXPECT_EQ(copy->group, 4);
    COneUsinage* copied = d.doc.usinages.GetTail();
    EXPECT_EQ(copied->group, 4);
    EXPECT_EQ(copied->orderNumber, 1);
    EXPECT_NE(copied->GetDefUsi(), d.machining->GetDefUsi());
    EXPECT_EQ(copied->geometry, copy->geometry);

    // Duplicate: a user profile at references 0, 0, 0 whose elements are the rectangle's, its
    // machining's entry point moved through the rectangle's placement.
    auto* mill = static_cast<CCycles_fraisage*>(d.machining->GetDefUsi()->cycle);
    mill->entry_point = CVector(5, 0, 0);
    auto* profile = dynamic_cast<CProfils_user*>(d.item->Duplicate());
    ASSERT_NE(profile, nullptr);
    profile->GetReferences(&a, &x, &y, &z, &dd);
    EXPECT_EQ(a, 0.0);
    EXPECT_EQ(x, 0.0);
    EXPECT_EQ(y, 0.0);
    EXPECT_EQ(dd, 5.0);
    ASSERT_EQ(profile->geometry->GetCount(), d.item->geometry->GetCount());
    for (int i = 0; i < profile->geometry->GetCount(); ++i)
        EXPECT_NEAR(Elem_StartPoint(*At(profile->geometry, i)).Dist(Elem_StartPoint(*At(d.item->geometry, i))), 0.0,
                    1e-12);
    COneUsinage* pm = d.doc.usinages.GetTail();
    EXPECT_EQ(pm->group, profile->group);
    EXPECT_EQ(pm->orderNumber, 1);
    auto* moved = static_cast<CCycles_fraisage*>(pm->GetDefUsi()->cycle);
    EXPECT_NEAR(moved->entry_point.Dist(CVector(10 + 5 * std::cos(M_PI / 6), 20 + 5 * std::sin(M_PI / 6), 0)), 0.0,
                1e-9);
    EXPECT_EQ(d.machining->Duplicate(), nullptr);
}

namespace {

std::string DocImage(const char* name)
{
    return UiTestDocImagePath((std::filesystem::path(MIVO_TEST_SOURCE_DIR) / ".." / ".." / ".." / "docs" / "images").string(), name);
}

bool Enabled(CDialog& d, int id)
{
    CWnd* w = d.GetDlgItem(id);
    return w && w->IsWindowEnabled();
}

CString g_topic;

}  // namespace

// Dialog 134 driven as the user does: corner limits, the corner buttons, the heights of a
// swept owner, a wrong formula, the help topic and the origin it opens on.
TEST(PochesDialog, CornerChecksButtonsHelpAndOrigin)
{
    using D = CPoches_dialog;
    CTestDocument doc;
    UiTestReset();
    g_topic.Empty();
    SetHoleHelpHandler([](const CString& topic) { g_topic = topic; });
    CPoches_dialog dlg(nullptr, nullptr);
    dlg.m_SizeX.SetValue(100);
    dlg.m_SizeY.SetValue(100);
    dlg.m_OriginName = "PLAN 7";
    UiTestPushMessageBoxAnswer(IDOK);
    UiTestPushMessageBoxAnswer(IDOK);
    UiTestPushDialogStep([](CDialog& base) {
        auto& d = static_cast<CPoches_dialog&>(base);
        CString caption;
        d.GetWindowText(caption);
        EXPECT_EQ(caption, CString("DEFINITION DE POCHES"));
        // A record without an operation opens on the program origin, whatever it held.
        CString origin;
        d.GetDlgItemText(CUsiDialog::IDC_ORIGIN, origin);
        EXPECT_EQ(origin, CString("DEFAULT"));
        EXPECT_TRUE(Enabled(d, D::IDC_RADIUS));
        EXPECT_FALSE(Enabled(d, D::IDC_CHAMFER_X));
        UiTestClickButton(&d, D::IDC_CHAMFERS);
        EXPECT_TRUE(Enabled(d, D::IDC_CHAMFER_X));
        EXPECT_TRUE(Enabled(d, D::IDC_CHAMFER_Y));
        EXPECT_FALSE(Enabled(d, D::IDC_RADIUS));
        // Chamfers too large for the sizes: message 49, still open.
        UiTestTypeText(&d, D::IDC_CHAMFER_X, "50.5");
        UiTestClickButton(&d, IDOK);
        UiTestClickButton(&d, D::IDC_RADII);
        EXPECT_FALSE(Enabled(d, D::IDC_CHAMFER_X));
        EXPECT_TRUE(Enabled(d, D::IDC_RADIUS));
        // A radius above half the size: message 48, still open.
        UiTestTypeText(&d, D::IDC_RADIUS, "50.001");
        UiTestClickButton(&d, IDOK);
        // A wrong formula is reported when the field loses the focus.
        const int beeps = UiTestBeepCount();
        UiTestTypeText(&d, D::IDC_SIZE_X, "*5");
        UiTestFocus(&d, D::IDC_SIZE_Y);
        EXPECT_GT(UiTestBeepCount(), beeps) << d.m_SizeX.GetText().GetString() << " " << d.m_SizeX.GetValue();
        UiTestTypeText(&d, D::IDC_SIZE_X, "100");
        UiTestPressKey(&d, VK_F1);
        // Exactly half the size is accepted.
        UiTestTypeText(&d, D::IDC_RADIUS, "50");
        UiTestTypeText(&d, CUsiDialog::IDC_REF_Z, "2");
        UiTestTypeText(&d, CUsiDialog::IDC_REF_D, "5");
        EXPECT_TRUE(UiTestSaveWindowImage(&d, DocImage("dlg_rectangular_shape.png").c_str()));
        UiTestClickButton(&d, IDOK);
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    SetHoleHelpHandler(nullptr);
    ASSERT_EQ(UiTestMessageBoxTexts().size(), 2u);
    EXPECT_EQ(UiTestMessageBoxTexts()[0], CString("Erreur: Chanfreins de poche trop grand..."));
    EXPECT_EQ(UiTestMessageBoxTexts()[1], CString("Erreur: Rayon de poche trop grand..."));
    EXPECT_EQ(g_topic, CString("000134"));
    EXPECT_EQ(dlg.m_CornerType, 0);
    EXPECT_EQ(dlg.m_Radius.GetValue(), 50.0);
    EXPECT_EQ(dlg.m_RefD.GetValue(), 5.0);
    EXPECT_EQ(dlg.m_OriginName, CString("DEFAULT"));

    // An owner with a swept section: the start altitude and the depth come from the section.
    Scope scope;
    CPoches owner(new CPoches_dialog(nullptr, nullptr), 1);
    owner.sweptSection = new CGrElemTree;
    CPoches_dialog swept(nullptr, &owner);
    UiTestPushDialogStep([](CDialog& d) {
        EXPECT_FALSE(Enabled(d, CUsiDialog::IDC_REF_D));
        EXPECT_FALSE(Enabled(d, CUsiDialog::IDC_REF_Z));
        EXPECT_TRUE(Enabled(d, CUsiDialog::IDC_REF_X));
        UiTestClickButton(&d, IDCANCEL);
    });
    EXPECT_EQ(swept.DoModal(), IDCANCEL);
}

// Cuts and byte flips of a rectangle's blocks (current and older forms): the reader never
// crashes and never reads past what it holds (run under ASan in CI).
TEST(Poches, DamagedBlocksAreReadSafely)
{
    RectangleDocument written;
    CCycles_fraisage cycle(nullptr, 0, nullptr, 0, 0);
    const std::string body = Store([&](CArchive& ar) { cycle.SerializeParams(ar); });
    const std::string text = written.Blocks() + "RECTANGULAR SHAPE BEGIN V1.0\n VERSION = 2.0\n GROUP NUMBER = 4\n" +
                             " RECTANGULAR SHAPE PARAMETERS BEGIN V1.0\n  X LENGTH = 10\n  Y LENGTH = 5\n" +
                             "RECTANGULAR SHAPE PARAMETERS END\n CYCLE BEGIN\n" + body.substr(body.find('\n') + 1) +
                             "RECTANGULAR SHAPE END\n";
    UiTestReset();
    std::mt19937 random(57);
    for (int trial = 0; trial < 300; ++trial) {
        std::string damaged = text;
        if (trial % 2 == 0) {
            damaged.resize(std::uniform_int_distribution<size_t>(0, text.size())(random));
        } else {
            for (int k = 0; k < 4; ++k)
                damaged[std::uniform_int_distribution<size_t>(0, text.size() - 1)(random)] =
                    static_cast<char>(std::uniform_int_distribution<int>(0, 255)(random));
        }
        CTestDocument doc;
        doc.Add(new CGeom_pool);
        ReadBlocks(damaged, doc);
        // Whatever was kept is a whole rectangle or a machining on one.
        for (POSITION pos = doc.usinages.GetHeadPosition(); pos;) {
            auto* op = dynamic_cast<CPoches*>(doc.usinages.GetNext(pos));
            if (op) {
                EXPECT_NE(op->GetRecord(), nullptr);
            }
        }
        Record_TakeFailed();
    }
}
