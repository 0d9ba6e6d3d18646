// The machining document: names and titles, finders, the .usi file written and read back,
// the reading rules, bad input, saving and the autosave copy.
#include "DocFixture.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <map>

#include "../../geometry/tests/AllocTracker.h"

#include "cad_io/Gcode.h"
#include "document/Autosave.h"
#include "document/Restore.h"
#include "ui/Controls.h"
#include "document/SaveView.h"
#include "geometry/Arc_type.h"
#include "geometry/PenAndLStyles.h"
#include "geometry/ProgramOriginElem.h"
#include "geometry/Referentiel.h"
#include "geometry/Segment_type.h"
#include "geometry/Spline_type.h"
#include "geometry/Text_type.h"
#include "tools/Tool.h"
#include "tools/ToolList.h"
#include "ui/UiTest.h"

using namespace docfix;

namespace {

std::vector<std::string> Lines(const std::string& bytes)
{
    std::vector<std::string> out;
    std::stringstream s(bytes);
    std::string l;
    while (std::getline(s, l))
        out.push_back(l);
    return out;
}

// A document with geometry of every kind that the file holds.
void FillGeometry(CUsinagesDoc& d)
{
    CGrElemTree* g = d.GetGeomPool()->geometry;
    g->AddTail(new CSegment_type(CVector(0, 0, 0), CVector(100, 0, 0)));
    g->AddTail(new CSegment_type(CVector(100, 0, 0), CVector(100, 50.25, -3)));
    g->AddTail(new CArc_type(CVector(100, 50.25, 0), CVector(50, 100, 0), CVector(0, 50.25, 0)));
    auto* circle = new CArc_type();
    circle->SetCircle(CVector(60, 25, 0), CVector(50, 25, 0), CVector(0, 0, 1));
    circle->GetAttributes().SetColor(static_cast<int>(RGB(200, 10, 10)));
    g->AddTail(circle);
    auto* text = new CText_type();
    text->SetText(CString(Utf8ToCp1252("Pièce A").c_str()));
    text->SetPosition(CVector(10, 10, 0));
    text->SetHeight(5);
    g->AddTail(text);
}

// The operations [pool, A, B, C] machined in the order C, A; returns C.
TestOp* OrderCA(CUsinagesDoc& d)
{
    auto* a = new TestOp(1, -1, 0, "A");
    auto* c = new TestOp(1, -1, 0, "C");
    d.AddUsinage(a);
    d.AddUsinage(new TestOp(1, -1, 0, "B"));
    d.AddUsinage(c);
    d.m_SortedUsinages.RemoveAll();
    d.m_SortedUsinages.AddTail(c);
    d.m_SortedUsinages.AddTail(a);
    return c;
}

}  // namespace

TEST_F(DocTest, NewDocumentNamesAndTitles)
{
    Boxes boxes;
    CMivoSettings& s = MivoSettings();
    s.usiFolder = "C:\\Travaux";
    CUsinagesDoc& d = NewDoc();
    EXPECT_EQ(d.GetPathName(), "C:\\Travaux\\new.usi");
    EXPECT_EQ(d.GetTitle(), "new.usi");
    EXPECT_EQ(d.m_WorkingFolder, "C:\\Travaux");
    ASSERT_TRUE(d.OnNewDocument());
    EXPECT_EQ(d.GetPathName(), "C:\\Travaux/new.usi");
    // A new document has a path: a change marks its title too.
    d.SetModifiedFlag(TRUE);
    EXPECT_EQ(d.GetTitle(), "new.usi*");

    // Saved as a.usi: "a.usi*" after a change, "a.usi" after saving, one star at most.
    Save(d, "a.usi");
    d.SetPathName(Path("a.usi").c_str(), FALSE);
    EXPECT_EQ(d.GetTitle(), "a.usi");
    d.SetModifiedFlag(TRUE);
    d.SetModifiedFlag(TRUE);
    EXPECT_EQ(d.GetTitle(), "a.usi*");
    ASSERT_TRUE(d.OnSaveDocument(Path("a.usi").c_str()));
    EXPECT_FALSE(d.IsModified());
    EXPECT_EQ(d.GetTitle(), "a.usi");

    // Without usi folder: the data folder's "data" folder.
    s.usiFolder.Empty();
    doc.reset();
    CUsinagesDoc& e = NewDoc();
    EXPECT_EQ(e.GetPathName(), CString(data.c_str()) + "\\data\\new.usi");
    EXPECT_EQ(e.m_WorkingFolder, CString(data.c_str()) + "/data");
}

TEST_F(DocTest, DuplicateNameRules)
{
    CUsinagesDoc& d = NewDoc();
    struct Case {
        const char* name;
        const char* copy;
    } alone[] = {{"Plan", "Plan_COPY"},
                 {"Plan_COPY", "Plan_COPY2"},
                 {"Plan_COPY3", "Plan_COPY4"},
                 {"Plan_COPY3b", "Plan_COPY4"},
                 {"Plan_COPYx", "Plan_COPYx2x"}};
    for (const Case& c : alone) {
        CString n = c.name;
        d.DuplicateName(n);
        EXPECT_EQ(n, c.copy) << c.name;
    }
    // Work planes of the pool bear Plan_COPY and Plan_COPY2: copying Plan gives Plan_COPY3.
    for (const char* name : {"Plan_COPY", "Plan_COPY2"}) {
        auto* plane = new CReferentiel;
        plane->GetDefinition().m_Name = name;
        d.GetGeomPool()->geometry->AddTail(plane);
    }
    CString n = "Plan";
    d.DuplicateName(n);
    EXPECT_EQ(n, "Plan_COPY3");
}

TEST_F(DocTest, FindersGroupsAndBox)
{
    CUsinagesDoc& d = NewDoc();
    // The pool alone has group 0.
    for (int g : {4, 2}) {
        TestOp* op = Add(d, new TestOp);
        op->group = g;
    }
    EXPECT_EQ(d.GetNewGroupNumber(), 5);
    // A machining of group 2 before its head: the head is the geometry item.
    TestOp* head = Add(d, new TestOp);
    head->group = 2;
    head->strategy = -1;
    EXPECT_EQ(d.FindGroupHead(2), head);
    EXPECT_NE(d.FindUsinageByGroup(2), head);
    EXPECT_EQ(d.FindGroupHead(9), nullptr);
    // Nothing machinable: the box keeps its start values.
    CVector min, max;
    d.GetBoundingBox(&min, &max);
    EXPECT_EQ(min.x, 1e12);
    EXPECT_EQ(min.z, 1e12);
    EXPECT_EQ(max.y, -1e12);
    // Renaming an origin renames it in every operation that bears it, exactly.
    head->SetOriginName("P1");
    d.FindUsinageByGroup(4)->SetOriginName("p1");
    d.RenameOrigin("P1", "P2");
    CString name;
    head->GetOriginName(&name);
    EXPECT_EQ(name, "P2");
    d.FindUsinageByGroup(4)->GetOriginName(&name);
    EXPECT_EQ(name, "p1");

    doc.reset();
    CUsinagesDoc& e = NewDoc();
    while (!e.m_Usinages.IsEmpty())
        delete e.m_Usinages.RemoveHead();
    e.m_SortedUsinages.RemoveAll();
    EXPECT_EQ(e.GetNewGroupNumber(), 0);
}

TEST_F(DocTest, LineStylesWithoutFileAndInternalErrors)
{
    Boxes boxes;
    CUsinagesDoc& d = NewDoc();
    // No mivo.lin in the data folder: one solid style "Forts".
    ASSERT_EQ(d.GetLineStyles().GetCount(), 1);
    CString name, def;
    EXPECT_FALSE(d.GetLineStyles().GetStyle(0, name, def));
    EXPECT_EQ(name, "Forts");
    EXPECT_EQ(def, "______________");
    int length = -1;
    EXPECT_EQ(d.GetLineStyles().GetPattern(0, &length), nullptr);
    EXPECT_EQ(length, 0);
    // Work-plane numbers: only 0 after the reset; beyond it none, and three boxes at most.
    d.ResetElemNumbers();
    EXPECT_EQ(d.GetElemByNum(0), d.GetDefaultRef());
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(d.GetElemByNum(1), nullptr);
    int errors = 0;
    for (const std::string& t : boxes.texts)
        errors += t == "Erreur interne dans le fichier .\\usinagesDoc ligne 795";
    EXPECT_EQ(errors, 3);
}

TEST_F(DocTest, WrittenFileLayout)
{
    CUsinagesDoc& d = NewDoc();
    TestOp* c = OrderCA(d);
    // C is being simulated: written in state 0, keeps its state 2.
    c->state = 2;
    d.m_SimulatedUsinage = c;
    const std::vector<std::string> lines = Lines(Save(d, "order.usi"));
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[0], "Mivo MACHINING FILE V1.1");
    EXPECT_EQ(lines[1], "<PREVIEW_DATA version=\"1.0\">");
    EXPECT_EQ(lines[lines.size() - 3], "<sort order v=1.0>");
    EXPECT_EQ(lines[lines.size() - 2], "<operation index= 3 1>");
    EXPECT_EQ(lines[lines.size() - 1], "</sort order v=1.0>");
    EXPECT_EQ(c->writtenState, 0);
    EXPECT_EQ(c->state, 2);

    d.m_SortedUsinages.RemoveAll();
    d.m_SimulatedUsinage = nullptr;
    const std::vector<std::string> empty = Lines(Save(d, "empty.usi"));
    EXPECT_EQ(empty[empty.size() - 2], "<operation index=>");
}

TEST_F(DocTest, PreviewBlockFromTheHost)
{
    // The view's PNG goes into the block with its 8-byte little-endian length.
    struct Host : CDocumentHost {
        bool RenderPreview(CFile& stream, int w, int h) override
        {
            width = w;
            height = h;
            return stream.Write("\x89PNG-image", 10);
        }
        int width = 0, height = 0;
    } host;
    SetDocumentHost(&host);
    CUsinagesDoc& d = NewDoc();
    const std::string bytes = Save(d, "preview.usi");
    EXPECT_EQ(host.width, 350);
    EXPECT_EQ(host.height, 350);
    const std::string head = "Mivo MACHINING FILE V1.1\n<PREVIEW_DATA version=\"1.0\">\n";
    ASSERT_EQ(bytes.compare(0, head.size(), head), 0);
    const std::string len(bytes.data() + head.size(), 8);
    EXPECT_EQ(len, std::string("\x0a\0\0\0\0\0\0\0", 8));
    EXPECT_EQ(bytes.substr(head.size() + 8, 10), "\x89PNG-image");
    EXPECT_EQ(bytes.substr(head.size() + 18, 17), "\n</PREVIEW_DATA>\n");
    SetDocumentHost(nullptr);
}

// Written, read into a new document and written again: the same bytes outside the preview.
TEST_F(DocTest, RoundTripTable)
{
    struct Case {
        const char* name;
        void (*fill)(CUsinagesDoc&);
    } cases[] = {
        {"geometry", [](CUsinagesDoc& d) { FillGeometry(d); }},
        {"line styles",
         [](CUsinagesDoc& d) {
             const unsigned dash[] = {8, 4};
             const unsigned axis[] = {12, 3, 2, 3};
             d.GetLineStyles().AddStyle("Tirets", "__ __ __", dash, 2, -1);
             d.GetLineStyles().AddStyle("Axe \"mixte\"", "___ _ ___", axis, 4, -1);
             FillGeometry(d);
             d.GetGeomPool()->geometry->GetHead()->GetAttributes().SetLineStyle(1);
         }},
        {"tools",
         [](CUsinagesDoc& d) {
             CTool t;
             t.description = CString(Utf8ToCp1252("Fraise ébauche 2\" à queue").c_str());
             t.diameter.SetValue(8);
             t.poc_num.SetInt(3);
             d.m_DocTools->Add(&t);
             t.description = "Foret";
             t.diameter.SetValue(4.2);
             d.m_DocTools->Add(&t);
         }},
        {"saved views",
         [](CUsinagesDoc& d) {
             auto* v = new CSaveView;
             v->name = "Dessus";
             v->scale = 2.5;
             v->rotation.Rotate(0, 0.5);
             d.m_SavedViews.AddTail(v);
             auto* w = new CSaveView;
             w->name = "Face";
             d.m_SavedViews.AddTail(w);
         }},
        {"program origin", [](CUsinagesDoc& d) { d.m_ProgramOrigin->SetStartPoint(12.5, -3.25, 40); }},
        {"operations in order",
         [](CUsinagesDoc& d) {
             // With a path: a machining read without one is rebuilt from its definition.
             auto* a = new TestOp(1, -1, 0.5, "A");
             auto* b = new TestOp(3, -1, 0.5, "B");
             b->SetOriginName("Plan 2");
             auto* g = new TestOp(5, -1, 0, "G");
             g->strategy = -1;
             g->SetOriginName("DEFAULT");
             a->SetOriginName("DEFAULT");
             d.AddUsinage(g);
             d.AddUsinage(a);
             d.AddUsinage(b);
             d.m_SortedUsinages.RemoveAll();
             d.m_SortedUsinages.AddTail(b);
             d.m_SortedUsinages.AddTail(a);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CUsinagesDoc& d = NewDoc();
        c.fill(d);
        const std::string first = Save(d, "first.usi");
        doc.reset();
        CUsinagesDoc& e = NewDoc();
        ASSERT_TRUE(e.OnOpenDocument(Path("first.usi").c_str()));
        EXPECT_TRUE(e.IsReadWhole());
        const std::string second = Save(e, "second.usi");
        EXPECT_EQ(WithoutPreview(second), WithoutPreview(first));
        doc.reset();
    }
}

TEST_F(DocTest, ReadingTheMachiningOrder)
{
    CUsinagesDoc& d = NewDoc();
    OrderCA(d);
    const std::string bytes = Save(d, "order.usi");
    auto names = [](CUsinagesDoc& x) {
        std::string s;
        for (POSITION p = x.m_SortedUsinages.GetHeadPosition(); p;)
            s += static_cast<TestOp*>(x.m_SortedUsinages.GetNext(p))->m_Name.GetString();
        return s;
    };
    // Into an empty document: C, A, and B (missing from the line) after them.
    doc.reset();
    CUsinagesDoc& e = NewDoc();
    ASSERT_TRUE(e.OnOpenDocument(Path("order.usi").c_str()));
    EXPECT_EQ(names(e), "CAB");
    // Into a document that holds two operations besides the pool (P0 = 2): the file's
    // positions 3, 1 are the document's 5, 3; its own two stay first.
    doc.reset();
    CUsinagesDoc& f = NewDoc();
    Add(f, new TestOp(1, -1, 0, "X"));
    Add(f, new TestOp(1, -1, 0, "Y"));
    f.m_ProgramOrigin->SetStartPoint(1, 2, 3);
    ASSERT_TRUE(f.OnOpenDocument(Path("order.usi").c_str()));
    EXPECT_EQ(names(f), "XYCAB");
    // "<PP_Origin" is ignored: the document had machinings.
    EXPECT_EQ(f.m_ProgramOrigin->GetPosition().x, 1);
    EXPECT_EQ(f.m_ProgramOrigin->GetPosition().z, 3);
}

TEST_F(DocTest, ReadingRules)
{
    Boxes boxes;
    CUsinagesDoc& d = NewDoc();
    auto* v = new CSaveView;
    v->name = "Dessus";
    v->scale = 3;
    d.m_SavedViews.AddTail(v);
    d.m_ProgramOrigin->SetStartPoint(5, 6, 7);
    Add(d, new TestOp(1, -1, 0, "A"));
    Save(d, "rules.usi");
    // Into a document without machinings: the origin is taken; a saved view of a name that
    // the document has is dropped; an operation read without origin name gets "DEFAULT".
    doc.reset();
    CUsinagesDoc& e = NewDoc();
    auto* mine = new CSaveView;
    mine->name = "Dessus";
    mine->scale = 9;
    e.m_SavedViews.AddTail(mine);
    ASSERT_TRUE(e.OnOpenDocument(Path("rules.usi").c_str()));
    EXPECT_EQ(e.m_ProgramOrigin->GetPosition().y, 6);
    ASSERT_EQ(e.m_SavedViews.GetCount(), 1);
    EXPECT_EQ(e.m_SavedViews.GetHead()->scale, 9);
    ASSERT_EQ(e.m_Usinages.GetCount(), 2);
    CString origin;
    e.m_Usinages.GetTail()->GetOriginName(&origin);
    EXPECT_EQ(origin, "DEFAULT");
    // Work-plane numbers are reset at both ends of a reading.
    EXPECT_EQ(e.GetElemByNum(0), e.GetDefaultRef());
    EXPECT_TRUE(boxes.texts.empty());

    // Block starts: "<facettes>" with a trailing blank is no block; a line that continues
    // after "<rectangular_shape>" is one (reported: its class is not there).
    const std::string header = "Mivo MACHINING FILE V1.1\n";
    const std::string order = "<sort order v=1.0>\n<operation index=>\n</sort order v=1.0>\n";
    WriteBytes(Path("blocks.usi"), header + "<facettes> \n" + order);
    doc.reset();
    CUsinagesDoc& f = NewDoc();
    ASSERT_TRUE(f.OnOpenDocument(Path("blocks.usi").c_str()));
    EXPECT_TRUE(f.IsReadWhole());
    WriteBytes(Path("blocks2.usi"), header + "<rectangular_shape> V2\n" + order);
    ASSERT_TRUE(f.OnOpenDocument(Path("blocks2.usi").c_str()));
    EXPECT_FALSE(f.IsReadWhole());
    EXPECT_EQ(f.GetReadStopLine(), 2);
    EXPECT_TRUE(boxes.Any("blocks2.usi")) << boxes.texts.back();
    EXPECT_TRUE(boxes.Any("ligne 2"));
}

TEST_F(DocTest, LegacyHeaderAndOrdering)
{
    // "BRASK MACHINING FILE V1.0" is a header: the records after it are read.
    const std::string file =
        "BRASK MACHINING FILE V1.0\n"
        "<test_op>\n <data name=\"G\" kind=\"5\" strategy=\"-1\" state=\"0\" group=\"3\" origin=\"\" time=\"1\"/>\n</test_op>\n"
        "<test_op>\n <data name=\"M\" kind=\"5\" strategy=\"0\" state=\"0\" group=\"3\" origin=\"\" time=\"1\"/>\n</test_op>\n"
        "<sort order v=1.0>\n<operation index= 2>\n</sort order v=1.0>\n";
    WriteBytes(Path("old.usi"), file);
    CUsinagesDoc& d = NewDoc();
    ASSERT_TRUE(d.OnOpenDocument(Path("old.usi").c_str()));
    ASSERT_EQ(d.m_Usinages.GetCount(), 3);
    COneUsinage* g = d.FindGroupHead(3);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(static_cast<TestOp*>(g)->m_Name, "G");
    ASSERT_EQ(d.m_SortedUsinages.GetCount(), 1);
    // A file of version 1.0 has no closing check: it is read whole.
    EXPECT_TRUE(d.IsReadWhole());
}

TEST_F(DocTest, LegacyOrderingNumbersTheItemsDefinitions)
{
    // A version 1.0 file: the item's definitions B, A, B are numbered 1, 2 and B keeps its
    // first number; their operations take those numbers.
    const auto rec = [](const char* name, int strategy, const char* defs) {
        return std::string("<test_op>\n <data name=\"") + name + "\" kind=\"5\" strategy=\"" +
               std::to_string(strategy) + "\" state=\"0\" group=\"0\" origin=\"\" time=\"0\" defs=\"" +
               defs + "\"/>\n</test_op>\n";
    };
    const std::string file = "BRASK MACHINING FILE V1.0\n" + rec("A", 0, "") + rec("B", 0, "") +
                             rec("G", -1, "B A B") + "<sort order v=1.0>\n<operation index=>\n</sort order v=1.0>\n";
    WriteBytes(Path("legacy.usi"), file);
    CUsinagesDoc& d = NewDoc();
    ASSERT_TRUE(d.OnOpenDocument(Path("legacy.usi").c_str()));
    std::map<std::string, int> order;
    for (POSITION pos = d.m_Usinages.GetHeadPosition(); pos;)
        if (auto* t = dynamic_cast<TestOp*>(d.m_Usinages.GetNext(pos)))
            order[t->m_Name.GetString()] = t->orderNumber;
    EXPECT_EQ(order["B"], 1);
    EXPECT_EQ(order["A"], 2);
}

TEST_F(DocTest, BadHeaderTruncationAndPreviewLength)
{
    Boxes boxes;
    CUsinagesDoc& d = NewDoc();
    FillGeometry(d);
    Add(d, new TestOp(1, -1, 0, "A"));
    const std::string good = Save(d, "good.usi");
    const int before = d.GetGeomPool()->geometry->GetCount();

    // No header: not a machining document, nothing changes.
    WriteBytes(Path("noheader.usi"), good.substr(good.find('\n') + 1));
    EXPECT_FALSE(d.OnOpenDocument(Path("noheader.usi").c_str()));
    EXPECT_TRUE(boxes.Any("n'est pas un document d'usinage"));
    EXPECT_TRUE(boxes.Any("noheader.usi"));
    EXPECT_EQ(d.GetGeomPool()->geometry->GetCount(), before);
    EXPECT_EQ(d.m_Usinages.GetCount(), 2);

    // Cut inside the geometry block: the message names the file and the line.
    boxes.texts.clear();
    const size_t cut = good.find("SEG XS");
    WriteBytes(Path("cut.usi"), good.substr(0, cut + 10));
    doc.reset();
    CUsinagesDoc& e = NewDoc();
    e.OnOpenDocument(Path("cut.usi").c_str());
    EXPECT_FALSE(e.IsReadWhole());
    EXPECT_TRUE(boxes.Any("cut.usi")) << (boxes.texts.empty() ? "" : boxes.texts.back());
    EXPECT_TRUE(boxes.Any("ligne"));
    // Saving it asks for a new name instead of overwriting the file it came from.
    const std::string cutBytes = ReadBytes(Path("cut.usi"));
    e.SetPathName(Path("cut.usi").c_str(), FALSE);
    UiTestReset();
    UiTestPushFileDialogAnswer(Path("renamed.usi").c_str());
    EXPECT_TRUE(e.DoFileSave());
    EXPECT_EQ(ReadBytes(Path("cut.usi")), cutBytes);
    EXPECT_TRUE(std::filesystem::exists(Path("renamed.usi")));

    // A preview length beyond the file is not skipped: what follows is read as lines.
    std::string bigLength = "Mivo MACHINING FILE V1.1\n<PREVIEW_DATA version=\"1.0\">\n";
    bigLength += std::string("\xff\xff\xff\x00\x00\x00\x00\x00", 8);
    bigLength += "\n</PREVIEW_DATA>\n<PP_Origin X=\"4\" Y=\"5\" Z=\"6\"/>\n"
                 "<sort order v=1.0>\n<operation index=>\n</sort order v=1.0>\n";
    WriteBytes(Path("preview.usi"), bigLength);
    doc.reset();
    CUsinagesDoc& f = NewDoc();
    ASSERT_TRUE(f.OnOpenDocument(Path("preview.usi").c_str()));
    EXPECT_EQ(f.m_ProgramOrigin->GetPosition().y, 5);
}

TEST_F(DocTest, FuzzedFilesNeverCrashNorOverAllocate)
{
    Boxes boxes;
    CUsinagesDoc& d = NewDoc();
    FillGeometry(d);
    auto* plane = new CReferentiel;
    plane->GetDefinition().m_Name = "Plan";
    d.GetGeomPool()->geometry->AddTail(plane);
    CTool t;
    t.description = "Fraise";
    d.m_DocTools->Add(&t);
    auto* v = new CSaveView;
    v->name = "V";
    d.m_SavedViews.AddTail(v);
    Add(d, new TestOp(1, -1, 0, "A"));
    const std::string good = Save(d, "rich.usi");
    doc.reset();
    CUsinagesDoc& e = NewDoc();
    unsigned seed = 12345;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) & 0xFFFFFF;
    };
    for (int i = 0; i < 3000; ++i) {
        std::string bytes = good;
        if (i % 2 == 0) {
            bytes = bytes.substr(0, next() % bytes.size());
        } else {
            for (int k = 0, n = 1 + static_cast<int>(next() % 8); k < n; ++k)
                bytes[next() % bytes.size()] = static_cast<char>(next() & 0xFF);
        }
        WriteBytes(Path("fuzz.usi"), bytes);
        boxes.texts.clear();   // the test's own record of the messages stays small
        boxes.texts.shrink_to_fit();
        alloc_tracker::g_maxAlloc = 0;
        alloc_tracker::g_trackAlloc = true;
        e.OnOpenDocument(Path("fuzz.usi").c_str());
        alloc_tracker::g_trackAlloc = false;
        // No block bigger than what the file holds (beside the reader's fixed buffers).
        ASSERT_LE(alloc_tracker::g_maxAlloc, bytes.size() + 65536) << "case " << i;
        if (i % 200 == 199) {
            ASSERT_TRUE(e.OnNewDocument());   // keeps the document small
        }
    }
}

TEST_F(DocTest, SavingAndAutosaveCopies)
{
    Boxes boxes;
    CUsinagesDoc& d = NewDoc();
    FillGeometry(d);
    d.SetPathName(Path("part.usi").c_str(), FALSE);
    d.SetModifiedFlag(TRUE);
    // The autosave copy: no preview block, named for the document.
    d.SaveTemporaryCopy(d.GetPathName());
    const CString copy = d.m_Autosave->FindAutosaveFile();
    ASSERT_FALSE(copy.IsEmpty());
    EXPECT_EQ(copy.Find("part_"), 0);
    const std::string copyPath = std::string(CAutosave::GetFolder().GetString()) + "/" + copy.GetString();
    const std::string copyBytes = ReadBytes(copyPath);
    EXPECT_EQ(copyBytes.find("<PREVIEW_DATA"), std::string::npos);
    EXPECT_EQ(copyBytes.compare(0, 25, "Mivo MACHINING FILE V1.1\n"), 0);
    // Up to date: nothing is written again.
    std::filesystem::remove(copyPath);
    d.SaveTemporaryCopy(d.GetPathName());
    EXPECT_TRUE(d.m_Autosave->FindAutosaveFile().IsEmpty());
    d.SetModifiedFlag(TRUE);
    d.SaveTemporaryCopy(d.GetPathName());
    EXPECT_FALSE(d.m_Autosave->FindAutosaveFile().IsEmpty());
    // The copy reads back into a document equal to this one.
    {
        const std::string copied = std::string(CAutosave::GetFolder().GetString()) + "/" +
                                   d.m_Autosave->FindAutosaveFile().GetString();
        const std::string path = Path("copy.usi");
        std::filesystem::copy_file(copied, path);
        const std::string mine = WithoutPreview(Save(d, "mine.usi"));
        d.SetModifiedFlag(TRUE);
        auto other = std::make_unique<CUsinagesDoc>();
        ASSERT_TRUE(other->OnNewDocument());
        ASSERT_TRUE(other->OnOpenDocument(path.c_str()));
        ASSERT_TRUE(other->OnSaveDocument(Path("back.usi").c_str()));
        EXPECT_EQ(WithoutPreview(ReadBytes(Path("back.usi"))), mine);
        other.reset();
        SetCurrentUsinagesDoc(&d);
        SetActiveDocument(&d);
    }
    d.SetModifiedFlag(TRUE);
    d.SaveTemporaryCopy(d.GetPathName());
    ASSERT_FALSE(d.m_Autosave->FindAutosaveFile().IsEmpty());
    d.SetModifiedFlag(TRUE);   // as the autosave timer does after the copy
    // A failed save keeps the flag and the copies; the file it would replace is untouched.
    WriteBytes(Path("keep.usi"), "old");
    EXPECT_FALSE(d.OnSaveDocument((home->path() + "/missing/folder/x.usi").c_str()));
    EXPECT_TRUE(d.IsModified());
    EXPECT_FALSE(d.m_Autosave->FindAutosaveFile().IsEmpty());
    EXPECT_EQ(ReadBytes(Path("keep.usi")), "old");
    // A successful one clears the flag and deletes the copies.
    EXPECT_TRUE(d.OnSaveDocument(Path("keep.usi").c_str()));
    EXPECT_FALSE(d.IsModified());
    EXPECT_TRUE(d.m_Autosave->FindAutosaveFile().IsEmpty());
}

TEST_F(DocTest, PositionAndFeed)
{
    CUsinagesDoc& d = NewDoc();
    d.SetCurrentPosition(1, 2, 3);
    d.SetCurrentPosition(999999999999.0, 5, 999999999999.0002);
    EXPECT_EQ(d.GetCurrentPosition().x, 1);
    EXPECT_EQ(d.GetCurrentPosition().y, 5);
    EXPECT_EQ(d.GetCurrentPosition().z, 3);
    d.m_Meca.min_feed_rate = 10;
    d.SetCurrentFeed(0.0009);
    EXPECT_EQ(d.GetCurrentFeed(), 0);
    d.SetCurrentFeed(5);
    EXPECT_EQ(d.GetCurrentFeed(), 10);
    d.SetCurrentFeed(-4);
    EXPECT_EQ(d.GetCurrentFeed(), 10);
    d.SetCurrentFeed(250);
    EXPECT_EQ(d.GetCurrentFeed(), 250);
}

TEST_F(DocTest, SavedViewBlock)
{
    const std::string header = "Mivo MACHINING FILE V1.1\n";
    const std::string order = "<sort order v=1.0>\n<operation index=>\n</sort order v=1.0>\n";
    const std::string op = "<test_op>\n <data name=\"After\" kind=\"1\" strategy=\"0\" state=\"0\" group=\"0\" "
                           "origin=\"X\" time=\"0\"/>\n</test_op>\n";
    struct Case {
        const char* name;
        std::string block;
        const char* viewName;
        double r01, t30, scale;   // rotation row 0 col 1, translation row 3 col 0
        bool whole;
    } cases[] = {
        // written and read back (six decimals)
        {"full", "SAVED VIEW BEGIN\n VIEW NAME = Haut\n SCALE = 2.500000\n"
                 " ROTATION MATRIX 0 = 1.000000 0.250000 0.000000 0.000000\n"
                 " TRANSLATION MATRIX 3 = 7.000000 0.000000 0.000000 1.000000\nSAVED VIEW END\n",
         "Haut", 0.25, 7, 2.5, true},
        // "," becomes ".", "#" cuts the name; comment lines are skipped
        {"comma", "SAVED VIEW BEGIN\n VIEW NAME = a,b\n! comment\nSAVED VIEW END\n", "a.b", 0, 0, 1, true},
        {"hash", "SAVED VIEW BEGIN\n VIEW NAME = a#b\nSAVED VIEW END\n", "a", 0, 0, 1, true},
        // a row outside 0-3 and a short row change nothing: the identity's rows stay
        {"rows", "SAVED VIEW BEGIN\n VIEW NAME = r\n ROTATION MATRIX 4 = 9 9 9 9\n ROTATION MATRIX 12 = 9 9 9 9\n"
                 " ROTATION MATRIX 0 = 9 9\nSAVED VIEW END\n", "r", 0, 0, 1, true},
        // without its closing line the block ends at the first foreign line, which the
        // document reads: the operation after it is kept, the damage is reported
        {"unclosed", "SAVED VIEW BEGIN\n VIEW NAME = u\n SCALE = 3\n", "u", 0, 0, 3, false},
    };
    for (const Case& c : cases) {
        Boxes boxes;
        WriteBytes(Path("views.usi"), header + c.block + op + order);
        CUsinagesDoc& d = NewDoc();
        ASSERT_TRUE(d.OnOpenDocument(Path("views.usi").c_str())) << c.name;
        ASSERT_EQ(d.m_SavedViews.GetCount(), 1) << c.name;
        const CSaveView* v = d.m_SavedViews.GetHead();
        EXPECT_EQ(v->name, c.viewName) << c.name;
        EXPECT_DOUBLE_EQ(v->rotation.m[1], c.r01) << c.name;
        EXPECT_DOUBLE_EQ(v->rotation.m[0], 1.0) << c.name;
        EXPECT_DOUBLE_EQ(v->translation.m[12], c.t30) << c.name;
        EXPECT_DOUBLE_EQ(v->scale, c.scale) << c.name;
        EXPECT_EQ(d.m_Usinages.GetCount(), 2) << c.name << ": the operation after the block";
        EXPECT_EQ(d.IsReadWhole(), c.whole) << c.name;
        if (!c.whole) {
            EXPECT_EQ(d.GetReadStopLine(), 2) << c.name;
            EXPECT_TRUE(boxes.Any("views.usi")) << c.name;
        }
        if (std::string(c.name) == "full") {
            // written again: the same values, every row written
            const std::string saved = Save(d, "views2.usi");
            for (const char* l : {"SAVED VIEW BEGIN\n VIEW NAME = Haut\n SCALE = 2.500000\n"
                                  " ROTATION MATRIX 0 = 1.000000 0.250000 0.000000 0.000000\n",
                                  " ROTATION MATRIX 3 = 0.000000 0.000000 0.000000 1.000000\n",
                                  " TRANSLATION MATRIX 3 = 7.000000 0.000000 0.000000 1.000000\nSAVED VIEW END\n"})
                EXPECT_NE(saved.find(l), std::string::npos) << l;
        }
    }
}

TEST_F(DocTest, SavedViewBlockCutAnywhere)
{
    // Cut after every line of the block (and at every byte of its first lines): no crash.
    CUsinagesDoc& d = NewDoc();
    auto* v = new CSaveView;
    v->name = "Cut";
    v->scale = 4;
    d.m_SavedViews.AddTail(v);
    const std::string bytes = Save(d, "cut.usi");
    const size_t start = bytes.find("SAVED VIEW BEGIN");
    const size_t end = bytes.find("SAVED VIEW END");
    ASSERT_NE(start, std::string::npos);
    Boxes boxes;
    for (size_t at = start; at <= end + 14; ++at) {
        WriteBytes(Path("cut2.usi"), bytes.substr(0, at));
        CUsinagesDoc& e = NewDoc();
        e.OnOpenDocument(Path("cut2.usi").c_str());
        EXPECT_LE(e.m_SavedViews.GetCount(), 1);
    }
}

TEST(RestoreNames, CopyNamesAndTheirLines)
{
    const CString tag = CAutosave::GetInstallationTag();
    struct Case {
        CString copy;
        const char* name;
        bool unnamed;
        long long stamp;
    } cases[] = {
        {"piece_1700000000_" + tag + "_autosave.usi", "piece", false, 1700000000},
        {"mon_doc_42_" + tag + "_autosave.usi", "mon_doc", false, 42},
        {"jean@poste_1700000000_" + tag + "_autosave.usi", "new", true, 1700000000},
        // another installation's tag: cut at the last three underscores
        {"plan_77_AUTRE_autosave.usi", "plan", false, 77},
        {"plan_xx_" + tag + "_autosave.usi", "plan", false, -1},
    };
    for (const Case& c : cases) {
        CString name;
        bool unnamed = false;
        long long stamp = 0;
        CRestore::ParseCopyName(c.copy, name, unnamed, stamp);
        EXPECT_EQ(name, c.name) << c.copy.GetString();
        EXPECT_EQ(unnamed, c.unnamed) << c.copy.GetString();
        EXPECT_EQ(stamp, c.stamp) << c.copy.GetString();
    }
    CString lines[3];
    CRestore::DescribeCopy(cases[2].copy, lines);
    EXPECT_EQ(lines[0], "Nom du fichier : " + cases[2].copy);
    EXPECT_EQ(std::string(Cp1252ToUtf8(lines[1].GetString())), "Nom du fichier d'origine : fichier non nommé");
    CRestore::DescribeCopy(cases[0].copy, lines);
    EXPECT_EQ(lines[1], "Nom du fichier d'origine : piece.usi");
    // The date in local time, against the C library's own formatting.
    const std::time_t t = 1700000000;
    char expected[64];
    std::strftime(expected, sizeof expected, "Date : %d/%m/%Y %HH%M", std::localtime(&t));
    EXPECT_EQ(lines[2], expected);
    CRestore::DescribeCopy(cases[4].copy, lines);
    EXPECT_EQ(lines[2], "Date : 00/00/   0 -1H-1");
}

TEST_F(DocTest, RestoreOfferRestoresOrPurges)
{
    UiTestReset();
    CUsinagesDoc::SetRestoreDialog(&RunRestoreDialog);
    MivoSettings().usiFolder = Path("travaux").c_str();
    const auto makeCopy = [&]() {
        CUsinagesDoc& d = NewDoc();
        FillGeometry(d);
        Add(d, new TestOp(1, -1, 0, "A"));
        d.SetPathName(Path("piece.usi").c_str(), FALSE);
        d.SetModifiedFlag(TRUE);
        d.SaveTemporaryCopy(d.GetPathName());
        ASSERT_FALSE(d.m_Autosave->FindAutosaveFile().IsEmpty());
    };
    // "Restaurer le fichier": the copy is read, the document takes the original name in the
    // usi folder.
    makeCopy();
    CUsinagesDoc& fresh = NewDoc();
    CString shown;
    UiTestPushDialogStep([&](CDialog& dlg) {
        auto* list = dynamic_cast<CListBox*>(dlg.GetDlgItem(CRestore::IDC_COPIES));
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->GetCount(), 3);
        list->GetText(1, shown);
        UiTestClickButton(&dlg, CRestore::IDC_RESTORE);
    });
    fresh.OnOfferRestore();
    EXPECT_EQ(shown, "Nom du fichier d'origine : piece.usi");
    EXPECT_EQ(fresh.m_Usinages.GetCount(), 2);
    EXPECT_EQ(std::string(fresh.GetPathName().GetString()), Path("travaux") + "/piece.usi");
    // "Accéder à Mivo": Cancel keeps the dialog and the copies, OK purges them.
    Boxes boxes;
    boxes.answers = {IDCANCEL, IDOK};
    UiTestPushDialogStep([&](CDialog& dlg) {
        UiTestClickButton(&dlg, CRestore::IDC_GO_ON);
        EXPECT_FALSE(fresh.m_Autosave->FindAutosaveFile().IsEmpty());
        UiTestClickButton(&dlg, CRestore::IDC_GO_ON);
    });
    fresh.OnOfferRestore();
    EXPECT_TRUE(fresh.m_Autosave->FindAutosaveFile().IsEmpty());
    ASSERT_EQ(boxes.texts.size(), 2u);
    EXPECT_EQ(boxes.texts[0], "Attention, le fichier non restauré sera détruit.");
    CUsinagesDoc::SetRestoreDialog(nullptr);
}

TEST_F(DocTest, ACopyThatCannotBeOpenedLeavesTheDocumentsNameAlone)
{
    UiTestReset();
    CUsinagesDoc::SetRestoreDialog(&RunRestoreDialog);
    MivoSettings().usiFolder = Path("travaux").c_str();
    CUsinagesDoc& d = NewDoc();
    FillGeometry(d);
    d.SetPathName(Path("piece.usi").c_str(), FALSE);
    d.SetModifiedFlag(TRUE);
    d.SaveTemporaryCopy(d.GetPathName());
    const CString copy = d.m_Autosave->FindAutosaveFile();
    ASSERT_FALSE(copy.IsEmpty());
    // The copy is damaged: cut to a few bytes.
    std::ofstream(std::string((CAutosave::GetFolder() + "/" + copy).GetString()), std::ios::binary | std::ios::trunc)
        << "US";
    CUsinagesDoc& fresh = NewDoc();
    fresh.SetPathName(Path("autre.usi").c_str(), FALSE);
    Boxes boxes;
    boxes.answers = {IDOK, IDOK, IDOK};
    UiTestPushDialogStep([&](CDialog& dlg) { UiTestClickButton(&dlg, CRestore::IDC_RESTORE); });
    fresh.OnOfferRestore();
    EXPECT_EQ(std::string(fresh.GetPathName().GetString()), Path("autre.usi"));
    CUsinagesDoc::SetRestoreDialog(nullptr);
}

// A drawing written by ezdxf opens into the document's geometry: its elements, their colours,
// its used layers as user layers (layer "0" staying the geometry layer), the report when
// something was left out, and the document's own operations untouched.
// An open that adds nothing leaves the modified flag as it was: a file that does not exist, a
// file that is not a machining document, an empty file; on a saved document and a changed one.
TEST_F(DocTest, AFailedOpenLeavesTheModifiedFlagAlone)
{
    Boxes boxes;
    CUsinagesDoc& d = NewDoc();
    FillGeometry(d);
    Save(d, "saved.usi");
    WriteBytes(Path("noheader.usi"), "not a machining file\n");
    WriteBytes(Path("empty.usi"), "");
    for (BOOL modified : {FALSE, TRUE})
        for (const char* name : {"missing.usi", "noheader.usi", "empty.usi"}) {
            d.SetModifiedFlag(modified);
            const int elements = d.GetGeomPool()->geometry->GetCount();
            EXPECT_FALSE(d.OnOpenDocument(Path(name).c_str())) << name;
            EXPECT_EQ(d.IsModified(), modified) << name << " on a document modified " << modified;
            EXPECT_EQ(d.GetGeomPool()->geometry->GetCount(), elements) << name;
        }
}

TEST_F(DocTest, OpenDxfDrawing)
{
    const std::string path = Path("drawing.dxf");
    const std::string script = std::string("import ezdxf,sys\n"
        "d=ezdxf.new('R2000')\n"
        "d.layers.add('Contour',color=1)\n"
        "d.layers.add('Trous',color=5)\n"
        "d.layers.add('Vide',color=3)\n"
        "m=d.modelspace()\n"
        "m.add_line((0,0),(10,0),dxfattribs={'layer':'Contour','color':1})\n"
        "m.add_circle((5,5),2,dxfattribs={'layer':'Trous'})\n"
        "m.add_line((0,0),(0,7))\n"
        "m.add_3dface([(0,0,0),(1,0,0),(1,1,0)])\n"
        "d.saveas(sys.argv[1])\n");
    const std::string py = Path("w.py");
    std::ofstream(py) << script;
    ASSERT_EQ(std::system(("/usr/bin/python3 '" + py + "' '" + path + "'").c_str()), 0) << "python3-ezdxf missing?";

    struct Host : CDocumentHost {
        int AddImportedLayer(const char* name, int colour, bool visible) override
        {
            if (CString(name) == "0")
                return -1;
            names.push_back(name);
            colours.push_back(colour);
            (void)visible;
            return 10 + static_cast<int>(names.size()) - 1;
        }
        std::vector<std::string> names;
        std::vector<int> colours;
    } host;
    SetDocumentHost(&host);
    std::vector<std::string> boxes;
    SetMessageBoxHandler([&](const MessageBoxRequest& r) {
        boxes.push_back(r.text.GetString());
        return IDOK;
    });
    CUsinagesDoc& d = NewDoc();
    const int before = d.GetGeomPool()->geometry->GetCount();
    const int ops = d.m_Usinages.GetCount();
    EXPECT_TRUE(d.OnOpenDocument(path.c_str()));
    SetMessageBoxHandler(nullptr);

    EXPECT_EQ(host.names, (std::vector<std::string>{"Contour", "Trous"}));  // "Vide" holds nothing
    std::vector<CGraphicElem*> added;
    int i = 0;
    for (POSITION pos = d.GetGeomPool()->geometry->GetHeadPosition(); pos; ++i) {
        CGraphicElem* e = d.GetGeomPool()->geometry->GetNext(pos);
        if (i >= before)
            added.push_back(e);
    }
    // The circle comes as two halves, which the overlap check puts at the end.
    ASSERT_EQ(added.size(), 4u);
    EXPECT_EQ(added[0]->GetAttributes().GetLayer(), 10);
    EXPECT_EQ(added[0]->GetAttributes().GetColor(), static_cast<int>(RGB(255, 0, 0)));
    EXPECT_EQ(added[1]->GetAttributes().GetLayer(), -1);  // layer "0"
    EXPECT_EQ(added[2]->GetAttributes().GetLayer(), 11);
    EXPECT_EQ(added[2]->GetAttributes().GetColor(), -1);  // by layer
    EXPECT_EQ(added[3]->GetAttributes().GetLayer(), 11);
    EXPECT_EQ(d.m_Usinages.GetCount(), ops);
    EXPECT_TRUE(d.IsModified());
    // The face is reported as left out; the old "cannot be read yet" message is gone.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].find("ne peut pas encore"), std::string::npos);
    EXPECT_NE(boxes[0].find("3DFACE"), std::string::npos) << boxes[0];
    EXPECT_EQ(host.colours, (std::vector<int>{static_cast<int>(RGB(255, 0, 0)), static_cast<int>(RGB(0, 0, 255))}));
    SetDocumentHost(nullptr);
}

// ISO programs open into the geometry: one row a program, its elements as kind and points
// (S segment start-end, A arc start-middle-end, P spline start-end).
// A program that jumps back for ever ("N5 G1 X1", "G1 X2", "GOTO 5"): the import stops at the
// bound of repeated blocks, its moves bounded by it, within seconds; then the document with
// its moves is written into memory (as a save or an autosave does) without quadratic growth.
TEST_F(DocTest, AJumpingIsoProgramIsImportedQuicklyAndBounded)
{
    const std::string path = Path("jump.iso");
    std::ofstream(path, std::ios::binary) << "N5 G1 X1\nG1 X2\nGOTO 5\n";
    CUsinagesDoc& d = NewDoc();
    const int before = d.GetGeomPool()->geometry->GetCount();
    // Processor time, which a loaded machine does not stretch as it stretches the wall clock.
    const auto cpu = [] {
        timespec t{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
        return static_cast<double>(t.tv_sec) + t.tv_nsec * 1e-9;
    };
    const double t0 = cpu();
    EXPECT_TRUE(d.OnOpenDocument(path.c_str()));
    const double read = cpu() - t0;
    const int moves = d.GetGeomPool()->geometry->GetCount() - before;
    EXPECT_GT(moves, 1000);
    EXPECT_LE(moves, GCODE_REPEATED_MAX + 3);
    CMemFile memory;
    const double t1 = cpu();
    {
        CArchive ar(&memory, CArchive::store);
        d.Serialize(ar);
        ar.Close();
    }
    const double write = cpu() - t1;
    EXPECT_GT(memory.GetLength(), static_cast<ULONGLONG>(moves) * 20);
    std::printf("jumping program: %d moves, read %.2f s, written %.2f s (%llu bytes)\n", moves, read, write,
                static_cast<unsigned long long>(memory.GetLength()));
    // About 0.4 s and 0.2 s here; the writing took 5 s when the memory grew by 1 KB steps.
    EXPECT_LT(read, 3.0);
    EXPECT_LT(write, 2.0);
}

TEST_F(DocTest, OpenIsoProgram)
{
    struct Expect {
        char kind;
        CVector a, b, c;
    };
    const std::string pad(2000, ' ');
    const struct {
        const char* what;
        std::string program;
        std::vector<Expect> elements;
    } rows[] = {
        {"rapid, line, clockwise arc", "G0 X0 Y0 Z0\nG1 X10\nG2 X20 I5 J0\n",
         {{'S', {0, 0, 0}, {10, 0, 0}, {}}, {'A', {10, 0, 0}, {15, 5, 0}, {20, 0, 0}}}},
        {"counter-clockwise arc below", "G1 X10\nG3 X20 I5 J0\n",
         {{'S', {0, 0, 0}, {10, 0, 0}, {}}, {'A', {10, 0, 0}, {15, -5, 0}, {20, 0, 0}}}},
        {"tiny move: no segment, the next starts at its end", "G1 X10\nG1 X10.0004\nG1 X20\n",
         {{'S', {0, 0, 0}, {10, 0, 0}, {}}, {'S', {10.0004, 0, 0}, {20, 0, 0}, {}}}},
        {"arc changing Z in G17: a spline", "G0 X10\nG17 G2 X20 Z-3 I5 J0\n",
         {{'P', {10, 0, 0}, {20, 0, -3}, {}}}},
        {"arc at the origin with coinciding ends: nothing", "G2 X0 Y0 I5 J0\nG1 X4\n",
         {{'S', {0, 0, 0}, {4, 0, 0}, {}}}},
        {"a 2000-character line is one block", "G1 X5" + pad + "Y3\n",
         {{'S', {0, 0, 0}, {5, 3, 0}, {}}}},
        {"G92 makes nothing and moves the origin", "G92 X100\nG1 X5\n",
         {{'S', {0, 0, 0}, {105, 0, 0}, {}}}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const std::string path = Path("p.iso");
        std::ofstream(path, std::ios::binary) << row.program;
        CUsinagesDoc& d = NewDoc();
        const int before = d.GetGeomPool()->geometry->GetCount();
        d.SetModifiedFlag(FALSE);
        EXPECT_TRUE(d.OnOpenDocument(path.c_str()));
        std::vector<CGraphicElem*> added;
        int i = 0;
        for (POSITION pos = d.GetGeomPool()->geometry->GetHeadPosition(); pos; ++i) {
            CGraphicElem* e = d.GetGeomPool()->geometry->GetNext(pos);
            if (i >= before)
                added.push_back(e);
        }
        ASSERT_EQ(added.size(), row.elements.size());
        EXPECT_TRUE(d.IsModified());
        for (size_t k = 0; k < added.size(); ++k) {
            const Expect& x = row.elements[k];
            CGeometrie* g = static_cast<CGeometrie*>(added[k]);
            CVector s, e;
            g->GetStartPoint(s.x, s.y, s.z);
            g->GetEndPoint(e.x, e.y, e.z);
            const CVector end = x.kind == 'A' ? x.c : x.b;
            EXPECT_LT(s.Dist(x.a), 1e-9) << k;
            EXPECT_LT(e.Dist(end), 1e-9) << k;
            if (x.kind == 'S') {
                EXPECT_NE(dynamic_cast<CSegment_type*>(g), nullptr) << k;
            } else if (x.kind == 'A') {
                CArc_type* arc = dynamic_cast<CArc_type*>(g);
                ASSERT_NE(arc, nullptr) << k;
                CVector m;
                arc->GetMiddlePoint(m.x, m.y, m.z);
                EXPECT_LT(m.Dist(x.b), 1e-9) << k;
            } else {
                EXPECT_NE(dynamic_cast<CSpline_type*>(g), nullptr) << k;
            }
        }
    }
}
