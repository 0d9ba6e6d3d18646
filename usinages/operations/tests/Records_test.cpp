// The operations' blocks in the document: the common block and the profile family's record,
// written and read back as the document reader does (the test consumes a record's opening
// line, builds the kind and lets it read the rest).
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

#include "base/CArchive.h"
#include "base/CFile.h"
#include "contours/Attache.h"
#include "geometry/DoubleArray.h"
#include "geometry/ElemRecords.h"
#include "geometry/Goto_type.h"
#include "geometry/Polyline_type.h"
#include "geometry/IntersectArray.h"
#include "geometry/Segment_type.h"
#include "geometry/Tech_infos_type.h"
#include "operations/GeomPool.h"
#include "operations/ProfilsUser.h"
#include "operations/Strategies.h"
#include "operations/tests/DamagedText.h"
#include "operations/tests/OperationTestKind.h"
#include "operations/tests/TestDocument.h"
#include "shapes/ProfilsPSheet.h"
#include "tools/Cycles_fraisage.h"
#include "tools/DefUsi.h"
#include "tools/ToolList.h"
#include "ui/UiTest.h"

namespace {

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

// Reads with the archive on the text; returns the line left after the reader.
template <class F>
std::string Load(const std::string& text, F read)
{
    CMemFile file;
    file.Write(text.data(), static_cast<UINT>(text.size()));
    file.SeekToBegin();
    CArchive ar(&file, CArchive::load);
    read(ar);
    CString next;
    ar.ReadString(next);
    return next.GetString();
}

bool Contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// A document reader: each record's opening line makes its kind, which reads the rest. Returns
// false when a geometry block ends before its closing line (the document reports it).
bool ReadDocument(CArchive& ar, CTestDocument& doc, std::vector<COneUsinage*>* leftOut = nullptr)
{
    bool whole = true;
    CString line;
    while (ar.ReadString(line)) {
        if (line == "<builded_geom>") {
            auto* pool = new CGeom_pool;
            whole = pool->ReadRecord(ar) && whole;
            doc.usinages.AddHead(pool);
        } else if (line == "<profil_user>") {
            auto* op = new CProfils_builded(0);
            op->Serialize(ar);
            if (!doc.usinages.Find(op)) {
                if (leftOut)
                    leftOut->push_back(op);
                else
                    delete op;
            }
        }
    }
    return whole;
}

struct RecordIntersectionScope {
    RecordIntersectionScope() { AllocIntersections(); }
    ~RecordIntersectionScope() { FreeIntersections(); }
};

// A built profile on the rectangle 40 x 30 with one contour machining on a D6 tool.
struct Saved {
    RecordIntersectionScope intersections;
    CTestDocument doc;
    CReferentiel defaultOrigin;
    CGeom_pool* pool = new CGeom_pool;
    CProfils_builded* item;
    COneUsinage* machining;

    explicit Saved(int group = 1)
    {
        Tool_DocumentList().DeleteTools();
        doc.defaultRef = &defaultOrigin;
        // The default origin as a document holds it: once read (its work-plane type is then
        // worked out).
        const std::string origin = Store([&](CArchive& ar) { defaultOrigin.Serialize(ar); });
        Load(origin.substr(origin.find('\n') + 1), [&](CArchive& ar) { defaultOrigin.Serialize(ar); });
        doc.Add(pool);
        pool->geometry->AddTail(new CSegment_type(0, 0, 0, 100, 0, 0));
        auto* sheet = new CProfils_PSheet(nullptr, CString());
        sheet->GetGeomPage()->d.SetValue(5.0);
        const CVector c[4] = {CVector(0, 0, 0), CVector(0, 30, 0), CVector(40, 30, 0), CVector(40, 0, 0)};
        for (int i = 0; i < 4; ++i)
            sheet->elements.AddTail(static_cast<CGraphicElem*>(new CSegment_type(c[i], c[(i + 1) % 4])));
        item = new CProfils_builded(sheet, group);
        doc.Add(item);
        auto* def = new CDefUsi;
        auto* cycle = new CCycles_fraisage(nullptr, CCycles_fraisage::CONTEXT_PROFILE, nullptr, 0, 0);
        cycle->strategy = 6;
        def->SetCycle(cycle);
        def->CreateStrategies(CStrategies::MODE_MILLING);
        def->tool->diameter.SetValue(6.0);
        def->tool_index = CToolListPage(CToolListPage::IDD_DOCUMENT).FindOrAdd(def->GetTool());
        item->GetDefUsiList()->AddTail(def);
        machining = item->NewMachining(def, 1);
        doc.AddUsinage(machining);
    }
    ~Saved() { Tool_DocumentList().DeleteTools(); }

    std::string Document()
    {
        return Store([&](CArchive& ar) {
            for (POSITION pos = doc.usinages.GetHeadPosition(); pos;)
                doc.usinages.GetNext(pos)->Serialize(ar);
        });
    }
};

}  // namespace

TEST(Records, DraftLinesOldAndNew)
{
    CTestOperation op(1, 5);
    op.draftAngles->Add(DegToRad(12.5));
    op.draftTypes->Add(1);
    op.draftOverlaps->Add("");
    op.draftAngles->Add(DegToRad(3.0));
    op.draftTypes->Add(4);
    op.draftOverlaps->Add("2 mm en haut");
    const std::string text = Store([&](CArchive& ar) { op.Serialize(ar); });
    EXPECT_TRUE(Contains(text, "\n   <angle=12.500000, type=1,overlap=\"\"/>\n")) << text;
    CTestOperation back(1, 5);
    // The line after the draft block is left to the kind's reader.
    EXPECT_EQ(Load(text, [&](CArchive& ar) { back.Serialize(ar); }), " </common_parameters>");
    ASSERT_EQ(back.draftAngles->GetCount(), 2);
    EXPECT_NEAR(back.draftAngles->ElementAt(0), DegToRad(12.5), 1e-12);
    EXPECT_EQ(back.draftTypes->GetAt(0), 1);
    EXPECT_STREQ(back.draftOverlaps->GetAt(0).GetString(), "");
    // An overlap text with blanks comes back whole.
    EXPECT_STREQ(back.draftOverlaps->GetAt(1).GetString(), "2 mm en haut");

    // Draft lines without a version line: the older form, no overlap texts.
    CTestOperation old(1, 5);
    Load(" <common_parameters>\n  <drafts modes and types>\n   <angle=7.000000, type=2/>\n"
         "  </drafts modes and types>\n",
         [&](CArchive& ar) { old.Serialize(ar); });
    ASSERT_EQ(old.draftAngles->GetCount(), 1);
    EXPECT_NEAR(old.draftAngles->ElementAt(0), DegToRad(7.0), 1e-12);
    EXPECT_EQ(old.draftTypes->GetAt(0), 2);
    EXPECT_STREQ(old.draftOverlaps->GetAt(0).GetString(), "");

    // No drafts: the block holds its version line only.
    CTestOperation none(1, 5);
    const std::string empty = Store([&](CArchive& ar) { none.Serialize(ar); });
    EXPECT_TRUE(Contains(empty, "  <drafts modes and types>\n  <version = 2.0/>\n  </drafts modes and types>\n"));
}

TEST(Records, CommonBlockFieldsParametricBytesAndTabs)
{
    CTestDocument doc;
    CTestOperation op(1, 5);
    op.state = USI_STATE_PARTIAL;
    op.colour = 3;
    op.machinable = 0;
    op.materialSide = -1;
    const BYTE bytes[] = {'a', '\n', 0, '\r', 'b', 0, '\n'};
    op.parametricsData = static_cast<BYTE*>(std::malloc(sizeof bytes));
    std::memcpy(op.parametricsData, bytes, sizeof bytes);
    op.parametricsSize = sizeof bytes;
    op.ToBeReversed = 1;
    // An empty tab list writes no tab block.
    op.tabs = new CAttacheList;
    std::string text = Store([&](CArchive& ar) { op.Serialize(ar); });
    EXPECT_FALSE(Contains(text, "USI_TABS"));
    EXPECT_FALSE(Contains(text, "<matrix>"));
    op.tabs->AddTail(new COneAttache(4, 2, 0, 0));
    op.tabs->AddTail(new COneAttache(5, 1, 0, 0));
    op.tabs->GetTail()->SetParam(0.5);
    text = Store([&](CArchive& ar) { op.Serialize(ar); });

    CTestOperation back(1, 5);
    Load(text, [&](CArchive& ar) { back.Serialize(ar); });
    EXPECT_EQ(back.state, USI_STATE_NORMAL);  // a partial display is not kept
    EXPECT_EQ(back.colour, 3);
    EXPECT_EQ(back.machinable, 0);
    EXPECT_EQ(back.materialSide, -1);
    ASSERT_EQ(back.parametricsSize, sizeof bytes);
    EXPECT_EQ(std::memcmp(back.parametricsData, bytes, sizeof bytes), 0);
    EXPECT_EQ(back.ToBeReversed, 1);
    ASSERT_NE(back.tabs, nullptr);
    EXPECT_EQ(back.tabs->GetCount(), 2);
    // The draft block after the tabs is read as drafts.
    EXPECT_EQ(back.draftAngles->GetCount(), 0);

    // A version-1.0 header never reverses.
    std::string v10 = text;
    v10.replace(v10.find("version=\"1.1\" ToBeReversed=1"), 28, "version=\"1.0\" ToBeReversed=1");
    CTestOperation older(1, 5);
    Load(v10, [&](CArchive& ar) { older.Serialize(ar); });
    EXPECT_EQ(older.ToBeReversed, 0);
    EXPECT_EQ(older.parametricsSize, sizeof bytes);

    // A size beyond what the file holds refuses the block.
    std::string big = text;
    const size_t at = big.find("ToBeReversed=1>\n") + 16;
    big[at + 3] = 0x40;
    CTestOperation refused(1, 5);
    Record_TakeFailed();
    Load(big, [&](CArchive& ar) { refused.Serialize(ar); });
    EXPECT_TRUE(Record_TakeFailed());
    EXPECT_EQ(refused.parametricsSize, 0u);
}

TEST(Records, MachiningsWriteTheirMatrixAndStoredPathsOnly)
{
    CTestDocument doc;
    CTestOperation item(1, 5);
    CTestOperation machining(item, 1, 5);
    machining.strategy = 6;
    machining.path->AddTail(new CSegment_type(0, 0, 0, 1, 0, 0));
    std::string text = Store([&](CArchive& ar) { machining.Serialize(ar); });
    EXPECT_FALSE(Contains(text, "<path"));
    EXPECT_FALSE(Contains(text, "<matrix>"));

    // A dependent machining writes its placement; a V-carving machining its path, moves and
    // technology records included.
    CTestOperation carving(item, 2, 5);
    carving.strategy = 16;
    carving.dependence = 1;
    carving.placement.SetTranslation(1, 2, 3);
    carving.path->AddTail(new CTech_infos_type(27, static_cast<CReferentiel*>(nullptr)));
    carving.path->AddTail(new CGoto_type(0, 5, 6, 7, 0));
    carving.path->AddTail(new CSegment_type(5, 6, 7, 5, 6, 0));
    carving.path->AddTail(new CTech_infos_type(21, 2.5));
    text = Store([&](CArchive& ar) { carving.Serialize(ar); });
    EXPECT_TRUE(Contains(text, "  <matrix>\n"));
    EXPECT_TRUE(Contains(text, "  <path v=1.0>\n"));
    CTestOperation back(item, 2, 5);
    back.strategy = 16;
    CReferentiel frame;
    back.attributes.SetReferential(&frame);
    Load(text, [&](CArchive& ar) { back.Serialize(ar); });
    double x = 0, y = 0, z = 0;
    back.placement.GetTranslation(&x, &y, &z);
    EXPECT_EQ(CVector(x, y, z).Dist(CVector(1, 2, 3)), 0.0);
    ASSERT_EQ(back.path->GetCount(), 4);
    EXPECT_EQ(back.path->GetAt(back.path->FindIndex(1))->GetType(), carving.path->GetAt(carving.path->FindIndex(1))->GetType());
    auto* first = static_cast<CTech_infos_type*>(back.path->GetHead());
    EXPECT_EQ(first->GetKind(), 27);
    EXPECT_EQ(first->GetLinkedFrame(), &frame);  // re-linked to the operation's origin
    EXPECT_DOUBLE_EQ(static_cast<CTech_infos_type*>(back.path->GetTail())->GetValue(), 2.5);
    // The move comes back as it was written.
    EXPECT_EQ(Store([&](CArchive& ar) { back.path->GetAt(back.path->FindIndex(1))->Serialize(ar); }),
              Store([&](CArchive& ar) { carving.path->GetAt(carving.path->FindIndex(1))->Serialize(ar); }));
}

// A stored path read back hands out its moves where they go: the file keeps a move's
// programmed point only, so each takes its start from the path before it and resolves its end
// from there (a rise kept at Z 2, a move with unset X and Y kept over the point it leaves, a
// rise that only raises). Before, every move read back ended at the unset 999999999999, and
// a program sent the tool there.
TEST(Records, AStoredPathsMovesReadBackWhereTheyGo)
{
    CTestDocument doc;
    CTestOperation item(1, 5);
    CTestOperation carving(item, 2, 5);
    carving.strategy = 16;
    carving.path->AddTail(new CTech_infos_type(6, 10000.0));
    carving.path->AddTail(new CSegment_type(3, 4, 2, 3, 4, -1));
    carving.path->AddTail(new CGoto_type(6, 3, 4, 2, 0));
    carving.path->AddTail(new CGoto_type(0, GEOM_UNSET, GEOM_UNSET, 10, 0));
    carving.path->AddTail(new CGoto_type(GOTO_NOT_BELOW_Z, 8, 9, 5, 0));
    carving.path->AddTail(new CSegment_type(8, 9, 10, 8, 9, -1));
    const std::string text = Store([&](CArchive& ar) { carving.Serialize(ar); });
    CTestOperation back(item, 2, 5);
    back.strategy = 16;
    Load(text, [&](CArchive& ar) { back.Serialize(ar); });
    ASSERT_EQ(back.path->GetCount(), 6);
    const struct {
        int index;
        CVector start, end;
    } moves[] = {{2, {3, 4, -1}, {3, 4, 2}}, {3, {3, 4, 2}, {3, 4, 10}}, {4, {3, 4, 10}, {8, 9, 10}}};
    for (const auto& m : moves) {
        SCOPED_TRACE(m.index);
        auto* g = static_cast<CGeometrie*>(back.path->GetAt(back.path->FindIndex(m.index)));
        CVector s, e;
        g->GetStartPoint(s.x, s.y, s.z);
        g->GetEndPoint(e.x, e.y, e.z);
        EXPECT_LT(s.Dist(m.start), 1e-9) << s.x << " " << s.y << " " << s.z;
        EXPECT_LT(e.Dist(m.end), 1e-9) << e.x << " " << e.y << " " << e.z;
    }
    // The file written again is the one read.
    EXPECT_EQ(Store([&](CArchive& ar) { back.Serialize(ar); }), text);
}

TEST(Records, ADocumentOfAProfileReadsBackToTheSameBytes)
{
    Saved saved;
    const std::string text = saved.Document();
    EXPECT_TRUE(Contains(text, "<builded_geom>\n"));
    EXPECT_TRUE(Contains(text, " <DEFAULT ORIGIN/>\n"));
    EXPECT_TRUE(Contains(text, "<profil_user>\n"));
    EXPECT_TRUE(Contains(text, " <PROFIL_USER_PARAMETERS>\n"));
    EXPECT_TRUE(Contains(text, "<machining_definition>\n"));
    EXPECT_TRUE(Contains(text, "</profil_user>\n"));

    CTestDocument doc;
    CReferentiel defaultOrigin;
    doc.defaultRef = &defaultOrigin;
    Load(text, [&](CArchive& ar) { ReadDocument(ar, doc); });
    ASSERT_EQ(doc.usinages.GetCount(), 3);
    auto* item = dynamic_cast<CProfils_user*>(doc.usinages.GetAt(doc.usinages.FindIndex(1)));
    COneUsinage* machining = doc.usinages.GetTail();
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(machining->geometry, item->geometry);
    EXPECT_EQ(item->GetDefUsiList()->GetCount(), 1);
    EXPECT_EQ(machining->strategy, 6);
    EXPECT_EQ(item->geometry->GetCount(), 4);
    EXPECT_EQ(item->walls->GetCount(), 4);
    const std::string again = Store([&](CArchive& ar) {
        for (POSITION pos = doc.usinages.GetHeadPosition(); pos;)
            doc.usinages.GetNext(pos)->Serialize(ar);
    });
    EXPECT_EQ(again, text);
}

TEST(Records, GroupsAreRenumberedAndAnOrphanMachiningIsLeftOut)
{
    Saved saved(7);
    const std::string text = saved.Document();
    {
        CTestDocument doc;
        auto* other = new CTestOperation(3, 5);
        doc.Add(other);
        Load(text, [&](CArchive& ar) { ReadDocument(ar, doc); });
        ASSERT_EQ(doc.usinages.GetCount(), 4);
        EXPECT_EQ(doc.usinages.GetAt(doc.usinages.FindIndex(2))->group, 4);
        EXPECT_EQ(doc.usinages.GetTail()->group, 4);
    }
    // The machining's record alone: no item, not added (and freed by the reader).
    const size_t start = text.rfind("<profil_user>");
    CTestDocument doc;
    std::vector<COneUsinage*> left;
    Load(text.substr(start), [&](CArchive& ar) { ReadDocument(ar, doc, &left); });
    EXPECT_TRUE(doc.usinages.IsEmpty());
    ASSERT_EQ(left.size(), 1u);
    delete left[0];
}

TEST(Records, OlderProfileRecordsAndPolylinesWithForeignLineEnds)
{
    CTestDocument doc;
    // Version 1: state, colour and machinable come back as the defaults at its end; version 2:
    // the order number from the kind.
    for (const char* v : {"1.0", "2.0"}) {
        CProfils_builded op(0);
        const std::string text = std::string(" <VERSION = ") + v +
                                 " />\n CYCLE TYPE = 4\n STATE = 1\n COLOR = 5\n MACHINABLE = 0\n"
                                 " ORDER NUMBER = 9\nPROFIL USER END\n";
        Load(text, [&](CArchive& ar) { op.Serialize(ar); });
        EXPECT_EQ(op.strategy, 4);
        EXPECT_EQ(op.orderNumber, 1);
        if (std::string(v) == "1.0") {
            EXPECT_EQ(op.state, 0);
            EXPECT_EQ(op.colour, 0);
            EXPECT_EQ(op.machinable, 1);
        } else {
            EXPECT_EQ(op.state, 1);
            EXPECT_EQ(op.colour, 5);
        }
    }
    // A polyline written with CR LF and a comment on its header reads whole, and the record
    // goes on after it.
    RecordIntersectionScope intersections;
    const CVector pts[3] = {CVector(0, 0, 0), CVector(5, 0, 0), CVector(5, 5, 0)};
    CPolyline_type written(3, pts);
    std::string record = Store([&](CArchive& ar) { written.Serialize(ar); });
    const size_t eol = record.find('\n');
    record.replace(eol, 1, "   # trois points\r\n");
    CProfils_builded op(0);
    op.machinable = 0;
    const std::string text = " <VERSION = 4.0 />\n <CYCLE_TYPE = -1 />\n <GEOMETRY version=\"1.1\" />\n" + record +
                             Store([&](CArchive& ar) { CSegment_type(0, 0, 0, 1, 1, 0).Serialize(ar); }) +
                             " </GEOMETRY>\n</profil_user>\n";
    Load(text, [&](CArchive& ar) { op.Serialize(ar); });
    ASSERT_EQ(op.geometry->GetCount(), 2);
    EXPECT_EQ(op.geometry->GetHead()->GetType(), written.GetType());
}

// A block older than 3.0 holds its item and one machining per cycle section, whose points were
// stored in world coordinates.
TEST(Records, OlderBlocksCarryTheirMachinings)
{
    RecordIntersectionScope intersections;
    CTestDocument doc;
    doc.Add(new CGeom_pool);
    CCycles_fraisage cycle(nullptr, CCycles_fraisage::CONTEXT_PROFILE, nullptr, 0, 0);
    cycle.strategy = 6;
    cycle.plunge_position = 0;
    cycle.plunge_x = 10, cycle.plunge_y = 20, cycle.plunge_z = 2;
    cycle.entry_point = CVector(10, 20, 0);
    const std::string body = Store([&](CArchive& ar) { cycle.SerializeParams(ar); });
    const std::string section = " CYCLE BEGIN\n" + body.substr(body.find('\n') + 1);
    const std::string text = " VERSION = 2.0\n CYCLE TYPE = -1\n GROUP NUMBER = 7\n ORDER NUMBER = 0\n"
                             " PROFIL USER PARAMETERS BEGIN\n  DLL NAME = \n"
                             "  <REFERENCES X=\"10\" Y=\"0\" Z=\"0\" A=\"90\" D=\"0\" MACH_TYPE=\"0\" DISP_CYL=\"1\" />\n"
                             " PROFIL USER PARAMETERS END\n START GEOMETRY\n" +
                             Store([&](CArchive& ar) { CSegment_type(0, 0, 0, 10, 0, 0).Serialize(ar); }) +
                             " END GEOMETRY\n" + section + section + "PROFIL USER END\n";
    auto* item = new CProfils_builded(0);
    Load(text, [&](CArchive& ar) { item->Serialize(ar); });
    ASSERT_EQ(doc.usinages.GetCount(), 4);
    POSITION pos = doc.usinages.FindIndex(1);
    ASSERT_EQ(doc.usinages.GetAt(pos), item);
    EXPECT_EQ(item->orderNumber, 0);
    EXPECT_EQ(item->GetDefUsiList()->GetCount(), 2);
    for (int k = 1; k <= 2; ++k) {
        SCOPED_TRACE(k);
        COneUsinage* m = doc.usinages.GetAt(doc.usinages.FindIndex(1 + k));
        EXPECT_EQ(m->orderNumber, k);
        EXPECT_EQ(m->group, item->group);
        EXPECT_EQ(m->strategy, 6);
        EXPECT_EQ(m->geometry, item->geometry);
        ASSERT_NE(m->defUsi, nullptr);
        auto* c = dynamic_cast<CCycles_fraisage*>(m->defUsi->cycle);
        ASSERT_NE(c, nullptr);
        // (10, 20) less the reference point (10, 0), turned back by 90 degrees.
        EXPECT_NEAR(c->entry_point.Dist(CVector(20, 0, 0)), 0.0, 1e-9);
        EXPECT_NEAR(c->plunge_x, 20.0, 1e-9);
        EXPECT_NEAR(c->plunge_y, 0.0, 1e-9);
        EXPECT_NEAR(c->plunge_z, 2.0, 1e-9);
        // An unset exit point stays unset.
        EXPECT_EQ(c->exit_point.x, CCycles_fraisage::UNSET);
    }
}

// Cuts and byte flips of a document of these blocks: the readers never crash and never
// allocate beyond what the file holds (run under ASan in CI).
TEST(Records, DamagedDocumentsAreReadSafely)
{
    Saved saved;
    saved.item->tabs = new CAttacheList;
    saved.item->tabs->AddTail(new COneAttache(4, 2, 0, 0));
    saved.item->draftAngles->Add(0.1);
    saved.item->draftTypes->Add(0);
    saved.item->draftOverlaps->Add("x");
    saved.item->parametricsData = static_cast<BYTE*>(std::malloc(16));
    std::memset(saved.item->parametricsData, 7, 16);
    saved.item->parametricsSize = 16;
    const std::string text = saved.Document();
    UiTestReset();  // the drafts of a damaged angle report through the message hook
    std::mt19937 random(39);
    int reported = 0;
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
        CReferentiel origin;
        doc.defaultRef = &origin;
        std::vector<COneUsinage*> leftOut;
        bool whole = true;
        Load(damaged, [&](CArchive& ar) { whole = ReadDocument(ar, doc, &leftOut); });
        const bool failed = Record_TakeFailed() || !whole;
        // One operation at most for each block the text opens.
        EXPECT_LE(doc.usinages.GetCount() + static_cast<int>(leftOut.size()),
                  OpeningLines(damaged, {"<builded_geom>", "<profil_user>"}));
        const bool left = !leftOut.empty();
        for (COneUsinage* op : leftOut)
            delete op;
        // A block cut short is reported incomplete or its operation left out (the document
        // reports either).
        if (trial % 2 == 0 && (CutInsideBlock(text, damaged.size(), "<builded_geom>", "</builded_geom>") ||
                               CutInsideBlock(text, damaged.size(), "<profil_user>", "</profil_user>"))) {
            EXPECT_TRUE(failed || left) << "cut at " << damaged.size();
            ++reported;
        }
    }
    EXPECT_GT(reported, 0);
}
