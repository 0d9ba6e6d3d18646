// Save and Save As: the prompts, the exports by extension, the DXF drawing.
#include "DocFixture.h"

#include <cstdlib>
#include <fstream>

#include "document/DocumentHost.h"
#include "geometry/Arc_type.h"
#include "geometry/LayerColors.h"
#include "geometry/Segment_type.h"
#include "base/msgbox.h"
#include "ui/UiTest.h"

using namespace docfix;

namespace {

// The windows' side of the export: a counted XY view and a one-layer LAYER table.
struct ExportHost : CDocumentHost {
    void ShowXYView() override { ++xyViews; }
    bool WriteDxfLayers(FILE* f) override
    {
        std::fputs("0\nTABLE\n2\nLAYER\n70\n1\n0\nLAYER\n2\nA\n70\n0\n62\n1\n6\nCONTINUOUS\n0\nENDTAB\n", f);
        return true;
    }
    int xyViews = 0;
};

const char kMessage54[] = "Erreur durant la sauvegarde (Disque plein ?)";

bool Exists(const std::string& p)
{
    return std::filesystem::exists(p);
}

int Count(const std::string& text, const std::string& what)
{
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

class SaveAsTest : public DocTest {
protected:
    void SetUp() override
    {
        DocTest::SetUp();
        UiTestReset();
        SetDocumentHost(&host);
        previous = SetMessageBoxHandler([this](const MessageBoxRequest& r) {
            messages.push_back(r.text.str());
            return IDOK;
        });
    }
    void TearDown() override
    {
        SetMessageBoxHandler(previous);
        DocTest::TearDown();
    }
    // The pool holds a segment and a half circle.
    CUsinagesDoc& DocWithGeometry()
    {
        CUsinagesDoc& d = NewDoc();
        d.GetGeomPool()->geometry->AddTail(new CSegment_type(CVector(-2, 1, 0), CVector(10, 5, 0)));
        d.GetGeomPool()->geometry->AddTail(new CArc_type(CVector(10, 5, 0), CVector(13, 8, 0), CVector(16, 5, 0)));
        return d;
    }
    ExportHost host;
    MessageBoxHandler previous;
    std::vector<std::string> messages;
};

}  // namespace

TEST_F(SaveAsTest, SaveAsksForANameOnlyForANewDocument)
{
    CUsinagesDoc& d = NewDoc();
    ASSERT_EQ(d.GetTitle(), "new.usi");
    const std::string first = Path("first.usi");
    UiTestPushFileDialogAnswer(first.c_str());
    d.OnFileSave();
    ASSERT_EQ(UiTestFileDialogs().size(), 1u);
    EXPECT_EQ(UiTestFileDialogs()[0].fileName, "*.usi");
    EXPECT_FALSE(UiTestFileDialogs()[0].open);
    EXPECT_TRUE(Exists(first));
    EXPECT_EQ(d.GetTitle(), "first.usi");

    // A named document is written where it is, without a prompt.
    d.SetModifiedFlag(TRUE);
    d.OnFileSave();
    EXPECT_EQ(UiTestFileDialogs().size(), 1u);
    EXPECT_FALSE(d.IsModified());
}

TEST_F(SaveAsTest, SaveAsProposesTheNameInTheWorkingFolder)
{
    CUsinagesDoc& d = NewDoc();
    d.m_WorkingFolder = home->path().c_str();
    struct Case {
        const char* file;
        const char* proposed;
    } cases[] = {{"part1.usi", "part1.usi"}, {"NEW.usi", "*.usi"}, {"new.usi", "*.usi"}};
    for (const Case& c : cases) {
        d.SetPathName(Path(c.file).c_str());
        UiTestPushFileDialogAnswer("", FALSE);
        d.OnFileSaveAs();
        ASSERT_FALSE(UiTestFileDialogs().empty());
        const UiTestFileDialogRecord& r = UiTestFileDialogs().back();
        EXPECT_EQ(r.fileName, CString((home->path() + "\\" + c.proposed).c_str())) << c.file;
        EXPECT_EQ(r.filter.Find("Fichiers tornvale (*.USI)|*.usi|Fichiers DXF (*.DXF)|*.dxf|"), 0);
        EXPECT_EQ(r.filter.Find("Fichiers STEP (*.STP,*.STEP)|*.stp;*.step|"), 59);
    }
    // The chosen folder becomes the working folder, without a trailing separator.
    std::filesystem::create_directories(Path("sub"));
    UiTestPushFileDialogAnswer(Path("sub/part2.usi").c_str());
    d.OnFileSaveAs();
    EXPECT_EQ(d.m_WorkingFolder, CString(Path("sub").c_str()));
    EXPECT_EQ(d.GetTitle(), "part2.usi");
}

TEST_F(SaveAsTest, ExportsByExtensionLeaveTheDocumentAsItWas)
{
    CUsinagesDoc& d = DocWithGeometry();
    const std::string doc = Path("part.usi");
    ASSERT_TRUE(d.OnSaveDocument(doc.c_str()));
    d.SetPathName(doc.c_str());
    d.SetModifiedFlag(TRUE);
    const CString title = d.GetTitle();
    // Any case of the extension exports; the document keeps its name, path and state.
    for (const char* name : {"w.step", "W2.STEP", "w3.stp", "d.dxf", "D2.DXF"}) {
        UiTestPushFileDialogAnswer(Path(name).c_str());
        d.OnFileSaveAs();
        EXPECT_TRUE(Exists(Path(name))) << name;
        EXPECT_EQ(d.GetTitle(), title) << name;
        EXPECT_EQ(d.GetPathName(), CString(doc.c_str())) << name;
        EXPECT_TRUE(d.IsModified()) << name;
    }
    EXPECT_NE(ReadBytes(Path("W2.STEP")).find("ISO-10303-21"), std::string::npos);
    EXPECT_EQ(ReadBytes(Path("D2.DXF")).rfind("999\ntornvale DXF\n", 0), 0u);
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(d.GetGeomPool()->geometry->GetCount(), 2);
}

TEST_F(SaveAsTest, NothingToExportOrAFailedSaveShowsMessage54)
{
    CUsinagesDoc& d = NewDoc();
    d.GetGeomPool()->attributes.SetVisible(false);
    UiTestPushFileDialogAnswer(Path("none.stp").c_str());
    d.OnFileSaveAs();
    EXPECT_FALSE(Exists(Path("none.stp")));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], kMessage54);

    // A document save into a folder that does not exist fails and keeps the document modified.
    d.SetModifiedFlag(TRUE);
    UiTestPushFileDialogAnswer(Path("missing/x.usi").c_str());
    d.OnFileSaveAs();
    EXPECT_TRUE(d.IsModified());
    EXPECT_EQ(messages.back(), kMessage54);

    // A drawing that cannot be written whole (a full disk) is a failure, not a file.
    CUsinagesDoc& g = DocWithGeometry();
    EXPECT_FALSE(g.WriteDxfFile("/dev/full"));
}

TEST_F(SaveAsTest, DxfDrawingOfTheVisibleGeometryAndToolPaths)
{
    CUsinagesDoc& d = DocWithGeometry();
    // A machining whose path holds a segment without colour.
    TestOp* op = Add(d, new TestOp(1, 1));
    op->path->AddTail(new CSegment_type(CVector(0, 0, 0), CVector(0, 7, 0)));
    const std::string path = Path("drawing.dxf");
    ASSERT_TRUE(d.WriteDxfFile(path.c_str()));
    EXPECT_EQ(host.xyViews, 1);
    const std::string text = ReadBytes(path);
    // The extents are the pool's box: the segment from (-2, 1) and the half circle up to
    // (16, 8); the tool path does not widen them.
    EXPECT_NE(text.find("9\n$EXTMIN\n10\n-2.000000\n20\n1.000000\n"), std::string::npos) << text.substr(0, 300);
    EXPECT_NE(text.find("9\n$EXTMAX\n10\n16.000000\n20\n8.000000\n"), std::string::npos);
    EXPECT_NE(text.find("AC1006"), std::string::npos);
    EXPECT_EQ(Count(text, "\nLINE\n"), 2);
    EXPECT_EQ(Count(text, "\nARC\n"), 1);
    // Geometry first, then the machining's path.
    EXPECT_LT(text.find("\nARC\n"), text.rfind("\nLINE\n"));
    EXPECT_EQ(text.substr(text.size() - 15), "0\nENDSEC\n0\nEOF\n");
    // The same twice; the document's elements are untouched.
    ASSERT_TRUE(d.WriteDxfFile(Path("again.dxf").c_str()));
    EXPECT_EQ(ReadBytes(Path("again.dxf")), text);
    EXPECT_EQ(d.GetGeomPool()->geometry->GetCount(), 2);
    EXPECT_EQ(op->path->GetCount(), 1);
    EXPECT_EQ(static_cast<CGraphicElem*>(op->path->GetHead())->GetAttributes().GetColor(), -1);

    // An outside reader takes the drawing and finds the entities and tables.
    const std::string py = Path("audit.py");
    std::ofstream(py) << "import ezdxf,sys\n"
                         "d=ezdxf.readfile(sys.argv[1])\n"
                         "a=d.audit()\n"
                         "m=d.modelspace()\n"
                         "print(len(m), len(m.query('LINE')), len(m.query('ARC')), len(a.errors))\n"
                         "print('A' in d.layers)\n";
    const std::string out = Path("audit.txt");
    ASSERT_EQ(std::system(("/usr/bin/python3 '" + py + "' '" + path + "' > '" + out + "' 2>&1").c_str()), 0)
        << ReadBytes(out);
    EXPECT_EQ(ReadBytes(out), "3 2 1 0\nTrue\n");

    // Only tool paths: the extents stay at their start values.
    d.GetGeomPool()->attributes.SetVisible(false);
    ASSERT_TRUE(d.WriteDxfFile(Path("paths.dxf").c_str()));
    const std::string paths = ReadBytes(Path("paths.dxf"));
    EXPECT_NE(paths.find("$EXTMIN\n10\n999999999999.000000\n20\n999999999999.000000\n"), std::string::npos);
    EXPECT_NE(paths.find("$EXTMAX\n10\n-999999999999.000000\n20\n-999999999999.000000\n"), std::string::npos);
    EXPECT_EQ(Count(paths, "\nLINE\n"), 1);
}
