// The document's side of the importers: meshes as facet models, the layers and line styles of
// a DXF drawing, STEP files, and images through a stand-in converter.
#include "DocFixture.h"

#include <sys/stat.h>

#include <chrono>
#include <atomic>
#include <thread>

#include "cad_io/DxfImport.h"
#include "cad_io/FacetGroup.h"
#include "cad_io/Model3dm.h"
#include "geometry/PenAndLStyles.h"
#include "geometry/Point_type.h"
#include "geometry/Referentiel.h"
#include "geometry/Segment_type.h"
#include "cad_io/FileTypes.h"
#include "shapes/ModelStl.h"
#include "ui/WinApp.h"
#include "ui/Wnd.h"

using namespace docfix;

namespace {

// Builds a facet group with one right triangle at height z, its two legs 10 long. The three
// vertices go in first because the facet names them by index 0, 1 and 2. The group comes from new
// and is handed over through the mesh list.
CFacetGroup* Triangle(double z)
{
    auto* g = new CFacetGroup;
    g->AddVertex(CVector(0, 0, z));
    g->AddVertex(CVector(10, 0, z));
    g->AddVertex(CVector(0, 10, z));
    g->AddFacet(0, 0, 1, 2);
    return g;
}

// Returns the elements from position "before" onwards, so it relies on new elements being appended
// at the tail. With before = 3 and five elements in the pool it returns those at positions 3 and
// 4. The pool keeps ownership: the pointers must not be used once NewDoc has replaced the
// document.
std::vector<CGraphicElem*> AddedSince(CUsinagesDoc& d, int before)
{
    std::vector<CGraphicElem*> added;
    int i = 0;
    for (POSITION pos = d.GetGeomPool()->geometry->GetHeadPosition(); pos; ++i) {
        // GetNext moves pos on while i still holds the position of e; the loop header raises i
        // afterwards, which keeps the two in step.
        CGraphicElem* e = d.GetGeomPool()->geometry->GetNext(pos);
        if (i >= before)
            added.push_back(e);
    }
    return added;
}

// The layers and side-panel calls the document makes.
struct RecordingHost : CDocumentHost {
    // Answers with the index of the layer in names: the first gets 0, the second 1. Layer "0" gets
    // -1 and is not recorded, so it takes up no index. The layer numbers the tests expect on
    // elements come from these answers.
    int AddImportedLayer(const char* name, int colour, bool visible) override
    {
        if (CString(name) == "0")
            return -1;
        names.push_back(name);
        colours.push_back(colour);
        shown.push_back(visible);
        return static_cast<int>(names.size()) - 1;
    }
    // Only the pointer is kept, so a test can check the identity of the operation but must not use
    // it after its document is gone.
    void AddUsinageToSideView(COneUsinage* op) override { sidePanel.push_back(op); }
    void FillLineStyleCombo() override { ++styleCombos; }
    std::vector<std::string> names;
    std::vector<int> colours;
    std::vector<bool> shown;
    std::vector<COneUsinage*> sidePanel;
    int styleCombos = 0;
};

}  // namespace

TEST(ImageFiles, NamesByExtension)
{
    // Upper and mixed case count as the same extension, so "PHOTO.JPG" and "scan.Tif" are images.
    for (const char* yes : {"PHOTO.JPG", "scan.Tif", "a.gif", "b.bmp", "c.pbm", "d.png", "e.tiff", "f.jpeg", "g.jpe",
                            "h.pnm", "i.ppm", "j.pgm"})
        EXPECT_TRUE(IsImageFile(yes)) << yes;
    // The last extension decides, and it needs its dot: "x.jpg.usi" ends in .usi and "jpg" is a
    // bare name, so both are refused, like the empty name.
    for (const char* no : {"drawing.dxf", "jpg", "photo", "x.jpg.usi", ""})
        EXPECT_FALSE(IsImageFile(no)) << no;
}

TEST_F(DocTest, MeshesBecomeFacetModelsNamedAfterTheFile)
{
    RecordingHost host;
    // The host is installed before NewDoc so that calls made while the document is created reach
    // it too; the counts taken below leave those calls out.
    SetDocumentHost(&host);
    CUsinagesDoc& d = NewDoc();
    const int ops = d.m_Usinages.GetCount();
    const int order = d.m_SortedUsinages.GetCount();
    const size_t shown = host.sidePanel.size();
    CPtrList meshes;
    meshes.AddTail(Triangle(0));
    meshes.AddTail(new CFacetGroup);   // empty: dropped
    auto* noFacet = new CFacetGroup;
    noFacet->AddVertex(CVector(1, 1, 1));
    meshes.AddTail(noFacet);           // vertices without facets: dropped
    // The path is only a source for the name and no such file is written. The title drops the
    // folder and the extension but keeps the space, giving "bracket part".
    d.AddMeshesAsModels(meshes, "/data/models/bracket part.stl");
    // The call takes all three groups out of the list, the dropped ones included, so the test has
    // nothing left to delete.
    EXPECT_TRUE(meshes.IsEmpty());
    ASSERT_EQ(d.m_Usinages.GetCount(), ops + 1);
    auto* model = dynamic_cast<CModelStl*>(d.m_Usinages.GetTail());
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->GetFacets()->GetFacetCount(), 1);
    EXPECT_STREQ(model->GetListText().GetString(), "Facettes bracket part");
    EXPECT_EQ(model->attributes.GetReferential(), d.GetCurrentRef());
    // A model joins m_Usinages but not m_SortedUsinages: the first count grows by one, the second
    // stays.
    EXPECT_EQ(d.m_SortedUsinages.GetCount(), order);
    ASSERT_EQ(host.sidePanel.size(), shown + 1);
    EXPECT_EQ(host.sidePanel.back(), model);
    EXPECT_GT(model->group, 0);

    // Through the reader: a mesh file opens as one model and the document is modified.
    const std::string off = Path("plate.off");
    // Four corners of a 10 by 10 square and two triangles sharing the diagonal from vertex 0 to
    // vertex 2, hence two facets below. The temporary stream closes at the end of the statement,
    // so the file is complete before it is opened.
    std::ofstream(off) << "OFF\n4 2 0\n0 0 0\n10 0 0\n10 10 0\n0 10 0\n3 0 1 2\n3 0 2 3\n";
    // Cleared here so that the modified flag found afterwards can only come from opening the mesh.
    d.SetModifiedFlag(FALSE);
    EXPECT_TRUE(d.OnOpenDocument(off.c_str()));
    auto* plate = dynamic_cast<CModelStl*>(d.m_Usinages.GetTail());
    ASSERT_NE(plate, nullptr);
    EXPECT_NE(plate, model);
    EXPECT_EQ(plate->GetFacets()->GetFacetCount(), 2);
    EXPECT_STREQ(plate->GetListText().GetString(), "Facettes plate");
    EXPECT_TRUE(d.IsModified());
    EXPECT_EQ(d.m_SortedUsinages.GetCount(), order);
    // The host is a local of this test, while the document lives until TearDown. The pointer is
    // cleared first so that the document's destruction cannot call a host that no longer exists.
    SetDocumentHost(nullptr);
}

TEST_F(DocTest, DxfLayersAndStylesAreMergedAndTheElementsFollow)
{
    RecordingHost host;
    SetDocumentHost(&host);
    CUsinagesDoc& d = NewDoc();
    CPenAndLStyles& styles = d.GetLineStyles();
    // Counted before the merge, since the check below is on the two styles added and not on the
    // total.
    const int stylesBefore = styles.GetCount();
    CDxfImport import;
    const char* layers[] = {"A", "Unused", "B"};
    const COLORREF colours[] = {RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255)};
    // Three layers with the middle one marked unused: file indices 0 and 2 must survive and be
    // renumbered. B, at index 2, is also the hidden one, which shows that visibility travels with
    // its own layer.
    for (int i = 0; i < 3; ++i) {
        auto* r = new CDxfLayerRecord{};
        std::snprintf(r->name, sizeof r->name, "%s", layers[i]);
        r->colour = colours[i];
        r->visible = i != 2;
        import.m_LayerRecords.push_back(r);
        import.m_LayerNames.Add(layers[i]);
        import.m_LayerUsed.Add(i != 1);
    }
    const char* styleNames[] = {"S1", "Unused", "S2"};
    for (int i = 0; i < 3; ++i) {
        auto* r = new CDxfLineTypeRecord;
        r->definition.Format("style %d", i);
        // The patterns are {4, 2}, {5, 3} and {6, 4}, so no two line types are alike.
        r->pattern = {static_cast<unsigned>(4 + i), static_cast<unsigned>(2 + i)};
        import.m_LineTypeRecords.push_back(r);
        import.m_LineTypeNames.Add(styleNames[i]);
        import.m_LineTypeUsed.Add(i != 1);
    }
    // The layer and style passed here are indices into the import's own arrays, not document
    // numbers; the merge has to translate them. The segment belongs to the import's list, and the
    // returned pointer stays usable until DeleteAll at the end.
    auto add = [&](int layer, int style) {
        auto* s = new CSegment_type(CVector(0, 0, 0), CVector(1, 0, 0));
        s->GetAttributes().Set(-1, layer, style, nullptr);
        import.m_Elements.AddTail(s);
        return s;
    };
    CSegment_type* onA = add(0, 0);
    CSegment_type* onB = add(2, 2);
    CSegment_type* plain = add(-1, -1);
    const int combos = host.styleCombos;
    d.MergeDxfLayersAndStyles(import);
    EXPECT_EQ(host.names, (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(host.colours, (std::vector<int>{static_cast<int>(RGB(255, 0, 0)), static_cast<int>(RGB(0, 0, 255))}));
    EXPECT_EQ(host.shown, (std::vector<bool>{true, false}));
    EXPECT_EQ(onA->GetAttributes().GetLayer(), 0);
    // B was index 2 in the file, but the unused layer was never sent to the host, so the host
    // answered 1 and the element follows that answer.
    EXPECT_EQ(onB->GetAttributes().GetLayer(), 1);
    // -1 means no layer or style of its own. It passes through the merge unchanged and is not used
    // as an index.
    EXPECT_EQ(plain->GetAttributes().GetLayer(), -1);
    EXPECT_EQ(plain->GetAttributes().GetLineStyle(), -1);
    EXPECT_FALSE(plain->GetAttributes().HasOwnAttributes());
    // S1 and S2 under the style-map entries 0 and 1; the elements take the styles they map to.
    ASSERT_EQ(styles.GetCount(), stylesBefore + 2);
    CString name, definition;
    styles.GetStyle(styles.GetStyleMapEntry(0), name, definition);
    EXPECT_EQ(name, "S1");
    styles.GetStyle(styles.GetStyleMapEntry(1), name, definition);
    EXPECT_EQ(name, "S2");
    EXPECT_EQ(onA->GetAttributes().GetLineStyle(), styles.GetStyleMapEntry(0));
    EXPECT_EQ(onB->GetAttributes().GetLineStyle(), styles.GetStyleMapEntry(1));
    EXPECT_TRUE(onA->GetAttributes().HasOwnAttributes());
    // The merge leaves these arrays empty, while the elements stay in the import's list and are
    // deleted by the test.
    EXPECT_EQ(import.m_LayerNames.GetSize(), 0);
    EXPECT_EQ(import.m_LineTypeUsed.GetSize(), 0);
    // One refill of the combo serves both new styles.
    EXPECT_EQ(host.styleCombos, combos + 1);
    import.m_Elements.DeleteAll();
    SetDocumentHost(nullptr);
}

TEST_F(DocTest, StepFilesOpenIntoTheGeometry)
{
    // This local hides the fixture's member of the same name, the data folder, for the rest of the
    // test. The curve set names #2 and #3 before they are defined, so references must be resolved
    // after reading. #4 is only a vertex of the polyline.
    const std::string data = "ISO-10303-21;\nHEADER;\nENDSEC;\nDATA;\n"
                             "#1=GEOMETRIC_CURVE_SET('',(#2,#3));\n#2=CARTESIAN_POINT('',(1.,2.,3.));\n"
                             "#3=POLYLINE('',(#2,#4));\n#4=CARTESIAN_POINT('',(5.,5.,5.));\nENDSEC;\nEND-ISO-10303-21;\n";
    for (const char* name : {"w.stp", "w.STP", "w.step", "w.STEP"}) {
        SCOPED_TRACE(name);
        std::ofstream(Path(name), std::ios::binary) << data;
        // NewDoc destroys the document of the previous round, so references and element pointers
        // must not be carried from one file name to the next.
        CUsinagesDoc& d = NewDoc();
        const int before = d.GetGeomPool()->geometry->GetCount();
        d.SetModifiedFlag(FALSE);
        EXPECT_TRUE(d.OnOpenDocument(Path(name).c_str()));
        const std::vector<CGraphicElem*> added = AddedSince(d, before);
        // Two elements and not three: #4 adds none of its own. The assertion stops the test before
        // the indexing below if the count is wrong.
        ASSERT_EQ(added.size(), 2u);
        EXPECT_EQ(added[0]->GetId(), 2);
        EXPECT_EQ(added[1]->GetId(), 3);
        EXPECT_TRUE(d.IsModified());
    }
}

namespace {

// A stand-in converter in the program folder: records its arguments one a line and, when told
// to, writes an exchange.usi with one point into the folder of its last argument.
class ConverterTest : public DocTest {
protected:
    void SetUp() override
    {
        // The base must run first: Path reads the scratch folder that it creates.
        DocTest::SetUp();
        // Only the path is set here. No converter exists until a test writes one, which is what
        // the first step of the image test needs.
        program = Path("Img2Vec");
        record = Path("img2vec.args");
    }
    void WriteConverter(bool answers)
    {
        // The script empties the record before writing to it, so Args shows the latest run alone.
        // With answers set, it also copies answer.usi into the data folder as exchange.usi; that
        // file must be written before the run.
        std::ofstream f(program);
        f << "#!/bin/sh\n: > '" << record << "'\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> '" << record << "'; done\n";
        if (answers)
            f << "cp '" << Path("answer.usi") << "' '" << data << "/exchange.usi'\n";
        // The script has to be completely written and no longer open for writing when it is
        // started.
        f.close();
        ::chmod(program.c_str(), 0755);
    }
    // One entry per line of the record, or an empty vector when no run has written it.
    std::vector<std::string> Args() const
    {
        std::vector<std::string> args;
        std::ifstream in(record);
        for (std::string l; std::getline(in, l);)
            args.push_back(l);
        return args;
    }
    std::string program, record;
};

}  // namespace

// The steps build on each other: the converter is first absent, then silent, then answering, and
// last no longer executable. The counts taken at the start remain valid because the opens before
// the answering one all fail.
TEST_F(ConverterTest, ImagesGoThroughTheConverter)
{
    Boxes boxes;
    const std::string image = Path("photo.png");
    // The content does not matter: the extension sends the file to the converter, and the script
    // only notes the path.
    std::ofstream(image) << "not really a picture";
    CUsinagesDoc& d = NewDoc();
    const int ops = d.m_Usinages.GetCount();
    const int before = d.GetGeomPool()->geometry->GetCount();

    // No converter: the message, nothing read.
    EXPECT_FALSE(d.OnOpenDocument(image.c_str()));
    EXPECT_EQ(boxes.texts, (std::vector<std::string>{"Could not find Img2Vec"}));
    EXPECT_EQ(d.GetGeomPool()->geometry->GetCount(), before);

    // The converter's arguments: its path, the image and the data folder.
    WriteConverter(false);
    boxes.texts.clear();
    // A converter that ran but wrote no answer makes the open fail without a message, unlike a
    // missing one.
    EXPECT_FALSE(d.OnOpenDocument(image.c_str()));
    EXPECT_TRUE(boxes.texts.empty());
    // Two entries, because "$@" in the script leaves out the program's own path.
    EXPECT_EQ(Args(), (std::vector<std::string>{image, data}));
    // An answer left by an earlier run is not read again.
    WriteBytes(data + "/exchange.usi", "Mivo MACHINING FILE V1.1\n<test_op>\n <data name=\"stale\"/>\n</test_op>\n");
    EXPECT_FALSE(d.OnOpenDocument(image.c_str()));
    EXPECT_EQ(d.m_Usinages.GetCount(), ops);
    EXPECT_TRUE(boxes.texts.empty());

    // An answer written by this run is read as a machining document.
    WriteBytes(Path("answer.usi"), "Mivo MACHINING FILE V1.1\n<test_op>\n <data name=\"fresh\"/>\n</test_op>\n"
                                   "<sort order v=1.0>\n</sort order v=1.0>\n");
    WriteConverter(true);
    EXPECT_TRUE(d.OnOpenDocument(image.c_str()));
    // The streamed text is evaluated only when the check fails, and then there is a first message
    // to read.
    EXPECT_TRUE(boxes.texts.empty()) << boxes.texts[0];
    ASSERT_EQ(d.m_Usinages.GetCount(), ops + 1);
    auto* fresh = dynamic_cast<TestOp*>(d.m_Usinages.GetTail());
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->m_Name, "fresh");

    // Without an image: the data folder followed by "\.".
    EXPECT_EQ(RunImg2Vec(""), IMG2VEC_DONE);
    EXPECT_EQ(Args(), (std::vector<std::string>{data + "\\."}));

    // A converter that cannot be started is reported, not taken for one that wrote nothing.
    ::chmod(program.c_str(), 0644);
    boxes.texts.clear();
    EXPECT_FALSE(d.OnOpenDocument(image.c_str()));
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_NE(boxes.texts[0].find("Img2Vec"), std::string::npos);
}

TEST_F(ConverterTest, TheMainWindowIsHiddenWhileTheConverterRuns)
{
    std::unique_ptr<CWinApp> ownApp;
    // An application object is made only when none exists yet. It is declared before the window,
    // so it is destroyed after it.
    if (!AfxGetApp())
        ownApp = std::make_unique<CWinApp>("MivoTest");
    CWinApp* app = AfxGetApp();
    CWnd* previous = app->m_pMainWnd;
    CWnd main;
    ASSERT_TRUE(main.CreateEx(0, nullptr, "Mivo", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 300, 200), nullptr, 0));
    main.ShowWindow(SW_SHOW);
    // Needed as a starting point: with a window that was never visible, the watcher would report
    // it hidden whatever the converter call did.
    ASSERT_TRUE(main.IsWindowVisible());
    app->m_pMainWnd = &main;
    // A converter that takes its time; a watcher notes the window's visibility meanwhile (a
    // flag read from another thread: the window is not touched from there).
    {
        std::ofstream f(program);
        // The pause of 0.6 s against a poll every 5 ms leaves room for about a hundred looks at
        // the window.
        f << "#!/bin/sh\nsleep 0.6\n";
    }
    ::chmod(program.c_str(), 0755);
    std::atomic<bool> running{true}, sawHidden{false};
    // The watcher holds references to locals of this test, so it must be joined before they go out
    // of scope.
    std::thread watcher([&] {
        while (running) {
            if (!main.IsWindowVisible())
                sawHidden = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
    // A check that lets the test go on after a failure: leaving here would destroy a thread still
    // to be joined, which ends the program.
    EXPECT_EQ(RunImg2Vec(Path("photo.png").c_str()), IMG2VEC_DONE);
    // Lowered before the join, which would otherwise wait for ever on the watcher's loop.
    running = false;
    watcher.join();
    EXPECT_TRUE(sawHidden);
    EXPECT_TRUE(main.IsWindowVisible());
    // The application may outlive this test, so it must not keep a pointer to the local window.
    app->m_pMainWnd = previous;
    main.DestroyWindow();
}

namespace {

// The 3DM fixtures of the CAD import tests, written fresh by openNURBS's Node build.
std::string Make3dmFixtures(const std::string& folder)
{
    // NODE_PATH lets node find its packages in the build's bin folder, whatever the current
    // directory is.
    const std::string bin = std::string(MIVO_BINARY_DIR) + "/bin";
    const std::string cmd = "NODE_PATH='" + bin + "/node_modules' node '" + std::string(MIVO_TEST_SOURCE_DIR) +
                            "/../../cad_io/tests/fixtures/make_3dm_fixtures.js' '" + folder + "' >/dev/null 2>&1";
    // Any exit status other than 0 gives an empty string, which the caller turns into a skipped
    // test.
    return std::system(cmd.c_str()) == 0 ? folder + "/wires.3dm" : std::string();
}

// Points the 3DM converter at the script in the build for the lifetime of the object. The setting
// is shared and changed in place, so the destructor puts the whole saved copy back, also when a
// test is skipped or stops at a failed assertion.
struct ConverterInBuild {
    ConverterInBuild()
    {
        saved = Model3dmConverter();
        Model3dmConverter().script = (std::string(MIVO_BINARY_DIR) + "/bin/mivo-3dm-read.js").c_str();
    }
    ~ConverterInBuild() { Model3dmConverter() = saved; }
    C3dmConverter saved;
};

}  // namespace

TEST_F(DocTest, A3dmModelOpensIntoTheGeometryWithLayersNamedByTheirNumber)
{
    ConverterInBuild converter;
    const std::string wires = Make3dmFixtures(Path(""));
    if (wires.empty())
        GTEST_SKIP() << "node or the package rhino3dm is missing (scripts/install-deps installs them)";
    // Installed only after the possible skip, which leaves the test at once and would bypass the
    // clearing at the end.
    RecordingHost host;
    SetDocumentHost(&host);
    Boxes boxes;
    CUsinagesDoc& d = NewDoc();
    const int before = d.GetGeomPool()->geometry->GetCount();
    d.SetModifiedFlag(FALSE);
    EXPECT_TRUE(d.OnOpenDocument(wires.c_str()));
    const std::vector<CGraphicElem*> added = AddedSince(d, before);
    EXPECT_EQ(added.size(), 28u);
    EXPECT_TRUE(d.IsModified());
    // Layer 0 is the drawing's geometry layer; 2 and 3 become layers named "2" and "3".
    EXPECT_EQ(host.names, (std::vector<std::string>{"2", "3"}));
    EXPECT_EQ(host.colours, (std::vector<int>{static_cast<int>(RGB(96, 192, 200)), static_cast<int>(RGB(96, 192, 200))}));
    // Repeated as an assertion because the lines below index up to 26.
    ASSERT_EQ(added.size(), 28u);
    EXPECT_EQ(added[8]->GetAttributes().GetLayer(), 0);
    // The host's answer for layer "3", the second one sent to it, and not the number 3 from the
    // model.
    EXPECT_EQ(added[25]->GetAttributes().GetLayer(), 1);
    EXPECT_EQ(added[26]->GetAttributes().GetLayer(), 1);
    EXPECT_EQ(added[26]->GetAttributes().GetColor(), -1);
    // Red sits in the low byte: 10 + 20 * 256 + 30 * 65536 = 1971210. Element 26, on the same
    // layer, has no colour of its own and keeps -1.
    EXPECT_EQ(added[25]->GetAttributes().GetColor(), 10 | (20 << 8) | (30 << 16));
    EXPECT_TRUE(boxes.texts.empty()) << boxes.texts[0];
    SetDocumentHost(nullptr);
}

TEST_F(DocTest, ADamaged3dmFileLeavesTheDocumentAsItWas)
{
    ConverterInBuild converter;
    Boxes boxes;
    const std::string path = Path("text.3dm");
    // The name leads to the 3DM reader and the content makes it refuse: one message, and no
    // element added.
    std::ofstream(path, std::ios::binary) << "not a model\n";
    CUsinagesDoc& d = NewDoc();
    const int before = d.GetGeomPool()->geometry->GetCount();
    d.SetModifiedFlag(FALSE);
    EXPECT_FALSE(d.OnOpenDocument(path.c_str()));
    EXPECT_EQ(d.GetGeomPool()->geometry->GetCount(), before);
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_NE(boxes.texts[0].find("pas un fichier 3DM"), std::string::npos) << boxes.texts[0];
}

TEST_F(DocTest, ASketchUpModelIsNotSupportedOnThisSystem)
{
    RecordingHost host;
    SetDocumentHost(&host);
    Boxes boxes;
    const std::string path = Path("house.skp");
    std::ofstream(path, std::ios::binary) << "SketchUp Model";
    CUsinagesDoc& d = NewDoc();
    const int before = d.GetGeomPool()->geometry->GetCount();
    d.SetModifiedFlag(FALSE);
    EXPECT_FALSE(d.OnOpenDocument(path.c_str()));
    EXPECT_EQ(d.GetGeomPool()->geometry->GetCount(), before);
    EXPECT_TRUE(host.names.empty());
    ASSERT_EQ(boxes.texts.size(), 1u);
    // Boxes keeps its texts in UTF-8, so the accented letter is the two bytes C3 A8. The escape
    // ends there because "m" is not a hexadecimal digit.
    EXPECT_NE(boxes.texts[0].find("Format .skp non pris en charge sur ce syst\xC3\xA8me"), std::string::npos)
        << boxes.texts[0];
    SetDocumentHost(nullptr);
}

// A file whose name no reader takes opens by its first bytes: a DXF or a STEP file saved under
// another name imports as a drawing (before, it was read as a machining document and refused);
// a machining document under another name, or a file of no known kind, is read as a document.
TEST_F(DocTest, AFileOfAnUnknownNameOpensByItsFirstBytes)
{
    // A single line from (0, 0, 0) to (10, 5, 0), hence one element per DXF case below.
    const std::string dxf = "  0\r\nSECTION\r\n  2\r\nENTITIES\r\n  0\r\nLINE\r\n  8\r\n0\r\n 10\r\n0\r\n 20\r\n0\r\n 30\r\n0\r\n"
                            " 11\r\n10\r\n 21\r\n5\r\n 31\r\n0\r\n  0\r\nENDSEC\r\n  0\r\nEOF\r\n";
    const std::string step = "ISO-10303-21;\nHEADER;\nENDSEC;\nDATA;\n"
                             "#1=GEOMETRIC_CURVE_SET('',(#2,#3));\n#2=CARTESIAN_POINT('',(1.,2.,3.));\n"
                             "#3=POLYLINE('',(#2,#4));\n#4=CARTESIAN_POINT('',(5.,5.,5.));\nENDSEC;\nEND-ISO-10303-21;\n";
    struct Case {
        const char* name;
        // A reference, so the text must outlive the table; both strings are locals of the test and
        // do.
        const std::string& text;
        size_t elements;
    };
    // The names cover a foreign extension, none at all, a known one that is not last, and mixed
    // case such as "Step", which the STEP test above does not list.
    for (const Case& c : {Case{"plan.txt", dxf, 1}, Case{"plan", dxf, 1}, Case{"plan.DXF.old", dxf, 1},
                          Case{"piece.Step", step, 2}, Case{"piece.Stp", step, 2}, Case{"export.dat", step, 2}}) {
        SCOPED_TRACE(c.name);
        std::ofstream(Path(c.name), std::ios::binary) << c.text;
        CUsinagesDoc& d = NewDoc();
        const int before = d.GetGeomPool()->geometry->GetCount();
        d.SetModifiedFlag(FALSE);
        EXPECT_TRUE(d.OnOpenDocument(Path(c.name).c_str()));
        EXPECT_EQ(AddedSince(d, before).size(), c.elements);
        // An imported drawing is not saved yet.
        EXPECT_TRUE(d.IsModified());
    }

    // A machining document under another name is still read as one, and not left modified.
    CUsinagesDoc& made = NewDoc();
    made.GetGeomPool()->geometry->AddTail(new CSegment_type(CVector(0, 0, 0), CVector(3, 4, 0)));
    const std::string copy = Path("piece.usi.bak");
    ASSERT_TRUE(made.OnSaveDocument(copy.c_str()));
    // This destroys the document behind "made"; only the saved file carries its segment on.
    CUsinagesDoc& d = NewDoc();
    EXPECT_TRUE(d.OnOpenDocument(copy.c_str()));
    EXPECT_FALSE(d.IsModified());
    EXPECT_FALSE(d.IsImportedDrawingOnly());

    // A ".usi" name is a machining document whatever it holds: a DXF under it is not imported.
    std::ofstream(Path("drawing.usi"), std::ios::binary) << dxf;
    CUsinagesDoc& named = NewDoc();
    const int before = named.GetGeomPool()->geometry->GetCount();
    // The result is left unchecked: what counts is that no element reaches the geometry.
    named.OnOpenDocument(Path("drawing.usi").c_str());
    EXPECT_EQ(AddedSince(named, before).size(), 0u);
}
