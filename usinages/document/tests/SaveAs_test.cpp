// Save and Save As: the prompts, the exports by extension, the DXF drawing.
#include "DocFixture.h"

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "document/DocumentHost.h"
#include "cad_io/DxfImport.h"
#include "geometry/Arc_type.h"
#include "geometry/DxfWrite.h"
#include "geometry/Point_type.h"
#include "geometry/Polyline_type.h"
#include "geometry/Spline_type.h"
#include "geometry/Text_type.h"
#include "geometry/LayerColors.h"
#include "geometry/PenAndLStyles.h"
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
        WriteDxfTableHead(f, "LAYER", "2", 1);
        WriteDxfTableRecordHead(f, "LAYER", "AcDbLayerTableRecord");
        std::fputs("2\nA\n70\n0\n62\n1\n6\nCONTINUOUS\n0\nENDTAB\n", f);
        return true;
    }
    int xyViews = 0;
};

constexpr double kPiTest = 3.14159265358979323846;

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

// A drawing opened from another folder (a package's) names the document; Save As proposes that
// name in the data folder of new documents. Once the document has a file of its own, Save As
// proposes its working folder again.
TEST_F(SaveAsTest, AnImportedDrawingIsProposedInTheDataFolder)
{
    std::filesystem::create_directories(Path("package/share"));
    const std::string dxf = Path("package/share/plaque.dxf");
    std::ofstream(dxf) << "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n0\n10\n0\n20\n0\n30\n0\n11\n10\n21\n0\n31\n0\n"
                          "0\nENDSEC\n0\nEOF\n";
    CUsinagesDoc& d = NewDoc();
    d.m_WorkingFolder = Path("package/share").c_str();
    ASSERT_TRUE(d.OnOpenDocument(dxf.c_str()));
    // As the application names it: the drawing's name as a machining document, beside it.
    d.SetPathName(Path("package/share/plaque.usi").c_str(), FALSE);
    ASSERT_TRUE(d.IsImportedDrawingOnly());
    UiTestPushFileDialogAnswer("", FALSE);
    d.OnFileSaveAs();
    ASSERT_EQ(UiTestFileDialogs().size(), 1u);
    CString dataFolder;
    CUsinagesDoc::DataFolderOfNewDocuments(&dataFolder);
    EXPECT_EQ(dataFolder, CString((data + "/data").c_str()));
    EXPECT_EQ(UiTestFileDialogs()[0].fileName, dataFolder + "\\plaque.usi");
    // Saved in the data folder, it is a machining document of its own.
    UiTestPushFileDialogAnswer((data + "/data/plaque.usi").c_str());
    d.OnFileSaveAs();
    ASSERT_TRUE(Exists(data + "/data/plaque.usi"));
    EXPECT_FALSE(d.IsImportedDrawingOnly());
    d.m_WorkingFolder = home->path().c_str();
    UiTestPushFileDialogAnswer("", FALSE);
    d.OnFileSaveAs();
    EXPECT_EQ(UiTestFileDialogs().back().fileName, CString((home->path() + "\\plaque.usi").c_str()));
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
    EXPECT_NE(text.find("9\n$ACADVER\n1\nAC1015\n"), std::string::npos);
    EXPECT_EQ(Count(text, "\n0\nLINE\n"), 2);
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
    EXPECT_EQ(Count(paths, "\n0\nLINE\n"), 1);
}

namespace {

// What ezdxf reads from a drawing: the header, the auditor's counts and one line of numbers
// per entity (splines also sampled along their curve by ezdxf's own evaluation).
const char kReadBack[] = R"(import ezdxf, sys
d = ezdxf.readfile(sys.argv[1])
a = d.audit()
print('VER', d.dxfversion)
print('AUDIT', len(a.errors), len(a.fixes))
for f in a.fixes + a.errors: print('MSG', f.message)
def r(v): return repr(float(v))
for e in d.modelspace():
    t = e.dxftype()
    if t == 'LINE': v = list(e.dxf.start) + list(e.dxf.end)
    elif t == 'ARC': v = list(e.dxf.center) + [e.dxf.radius, e.dxf.start_angle, e.dxf.end_angle]
    elif t == 'CIRCLE': v = list(e.dxf.center) + [e.dxf.radius]
    elif t == 'POINT': v = list(e.dxf.location)
    elif t == 'POLYLINE': v = [c for p in e.points() for c in p]
    elif t == 'SPLINE':
        k = list(e.knots); w = list(e.weights); cp = [c for p in e.control_points for c in p]
        ct = e.construction_tool()
        s = [c for p in ct.approximate(64) for c in p]
        v = [e.dxf.degree, len(k)] + k + [len(w)] + w + [len(cp) // 3] + cp + [len(s) // 3] + s
    else: v = []
    print(t, ' '.join(r(x) for x in v))
)";

struct Entity {
    std::string type;
    std::vector<double> v;
};

std::vector<Entity> ReadBack(const std::string& path, const std::string& dir, std::string* head)
{
    const std::string py = dir + "/readback.py", out = dir + "/readback.txt";
    std::ofstream(py) << kReadBack;
    const int rc = std::system(("/usr/bin/python3 '" + py + "' '" + path + "' > '" + out + "' 2>&1").c_str());
    std::vector<Entity> list;
    std::istringstream in(ReadBytes(out));
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream ls(line);
        Entity e;
        ls >> e.type;
        if (e.type == "VER" || e.type == "AUDIT" || e.type == "MSG" || rc != 0) {
            *head += line + "\n";
            continue;
        }
        double x;
        while (ls >> x)
            e.v.push_back(x);
        list.push_back(e);
    }
    return list;
}

// A full ellipse of half axes 20 and 10 about (50, 30): the rational quadratic of nine poles.
CSpline_type* Ellipse()
{
    const double w = std::sqrt(0.5), a = 20, b = 10, cx = 50, cy = 30;
    const double xy[9][2] = {{a, 0}, {a, b}, {0, b}, {-a, b}, {-a, 0}, {-a, -b}, {0, -b}, {a, -b}, {a, 0}};
    double poles[9][4];
    for (int i = 0; i < 9; ++i) {
        poles[i][0] = cx + xy[i][0];
        poles[i][1] = cy + xy[i][1];
        poles[i][2] = 0;
        poles[i][3] = i % 2 ? w : 1;
    }
    const double knots[12] = {0, 0, 0, .25, .25, .5, .5, .75, .75, 1, 1, 1};
    return new CSpline_type(poles, 9, knots, 2, 0, 1);
}

}  // namespace

// Every kind the writers write goes out in the form of the version the header names, and comes
// back the same through an outside reader (ezdxf, no error, no fix) and through the import.
TEST_F(SaveAsTest, DxfExportOfEveryKindReadsBackOutsideAndIn)
{
    CUsinagesDoc& d = NewDoc();
    CGrElemTree* pool = d.GetGeomPool()->geometry;
    pool->AddTail(new CSegment_type(CVector(-2, 1, 0), CVector(10, 5, 0)));
    pool->AddTail(new CArc_type(CVector(16, 5, 0), CVector(13, 8, 0), CVector(10, 5, 0)));
    CArc_type* circle = new CArc_type(CVector(7, 0, 0), CVector(0, 7, 0), CVector(-7, 0, 0));
    circle->SetFullCircle();
    pool->AddTail(circle);
    pool->AddTail(new CPoint_type(3, 4, 5));
    const CVector pl[4] = {CVector(0, 0, 0), CVector(5, 0, 0), CVector(5, 5, 0), CVector(0, 8, 0)};
    pool->AddTail(new CPolyline_type(4, pl));
    CText_type* text = new CText_type();
    text->SetText("Mivo");
    text->SetPosition(CVector(1, 1, 0));
    text->SetHeight(5);
    pool->AddTail(text);
    const CVector through[5] = {CVector(0, 0, 0), CVector(10, 6, 0), CVector(20, -3, 0), CVector(30, 4, 0),
                                CVector(40, 0, 0)};
    CSpline_type* cubic = new CSpline_type(through, 5);
    pool->AddTail(cubic);
    CSpline_type* ellipse = Ellipse();
    pool->AddTail(ellipse);
    TestOp* op = Add(d, new TestOp(1, 1));
    op->path->AddTail(new CSegment_type(CVector(0, 0, -1), CVector(0, 7, -1)));
    // Line styles as the program has them: the LTYPE table holds records beside the LAYER one.
    const unsigned dash[2] = {8, 4};
    d.GetLineStyles().AddStyle("Forts", "______________", nullptr, 0, -1);
    d.GetLineStyles().AddStyle("Tirets", "__ __ __", dash, 2, -1);

    const std::string path = Path("part.dxf");
    ASSERT_TRUE(d.WriteDxfFile(path.c_str()));
    const std::string text1 = ReadBytes(path);
    ASSERT_TRUE(d.WriteDxfFile(Path("part2.dxf").c_str()));
    EXPECT_EQ(ReadBytes(Path("part2.dxf")), text1);
    EXPECT_EQ(pool->GetCount(), 8);
    EXPECT_GE(host.xyViews, 1);

    std::string head;
    const std::vector<Entity> got = ReadBack(path, home->path(), &head);
    // AC1015: SPLINE exists from AC1012 on, and every entity carries its subclass markers.
    EXPECT_EQ(head, "VER AC1015\nAUDIT 0 0\n");
    const char* types[] = {"LINE", "ARC", "CIRCLE", "POINT", "POLYLINE", "SPLINE", "SPLINE", "LINE"};
    ASSERT_EQ(got.size(), 8u) << head;
    for (size_t i = 0; i < 8; ++i)
        EXPECT_EQ(got[i].type, types[i]) << i;
    auto expectNear = [](const std::vector<double>& v, std::vector<double> want, const char* what) {
        ASSERT_GE(v.size(), want.size()) << what;
        for (size_t i = 0; i < want.size(); ++i)
            EXPECT_NEAR(v[i], want[i], 1e-6) << what << " value " << i;
    };
    expectNear(got[0].v, {-2, 1, 0, 10, 5, 0}, "line");
    // The arc from (16, 5) through (13, 8) to (10, 5): centre (13, 5), radius 3, 0 to 180 degrees.
    expectNear(got[1].v, {13, 5, 0, 3, 0, 180}, "arc");
    expectNear(got[2].v, {0, 0, 0, 7}, "circle");
    expectNear(got[3].v, {3, 4, 5}, "point");
    expectNear(got[4].v, {0, 0, 0, 5, 0, 0, 5, 5, 0, 0, 8, 0}, "polyline");
    EXPECT_EQ(got[4].v.size(), 12u);
    // Splines: degree, knots, weights and poles as the element holds them.
    // Returns where the samples begin, 0 when the record is short.
    auto checkSpline = [&](const Entity& e, CSpline_type* s, const char* what) -> size_t {
        const std::vector<double>& v = e.v;
        size_t k = 0;
        auto next = [&]() { return k < v.size() ? v[k++] : std::nan(""); };
        EXPECT_EQ(static_cast<int>(next()), s->GetDegree()) << what;
        const size_t nk = static_cast<size_t>(next());
        EXPECT_EQ(nk, static_cast<size_t>(s->GetPoleCount() + s->GetDegree() + 1)) << what;
        if (nk != static_cast<size_t>(s->GetPoleCount() + s->GetDegree() + 1))
            return 0;
        for (size_t i = 0; i < nk; ++i)
            EXPECT_NEAR(next(), s->GetKnots()[i], 1e-12) << what << " knot " << i;
        const size_t nw = static_cast<size_t>(next());
        for (size_t i = 0; i < nw && i < static_cast<size_t>(s->GetPoleCount()); ++i)
            EXPECT_NEAR(next(), s->GetPole(static_cast<int>(i))->w, 1e-6) << what << " weight " << i;
        const size_t np = static_cast<size_t>(next());
        EXPECT_EQ(np, static_cast<size_t>(s->GetPoleCount())) << what;
        if (np != static_cast<size_t>(s->GetPoleCount()))
            return 0;
        for (size_t i = 0; i < np; ++i) {
            const C4dVector* q = s->GetPole(static_cast<int>(i));
            EXPECT_NEAR(next(), q->x, 1e-9) << what;
            EXPECT_NEAR(next(), q->y, 1e-9) << what;
            EXPECT_NEAR(next(), q->z, 1e-9) << what;
        }
        return k;
    };
    checkSpline(got[5], cubic, "cubic");
    EXPECT_EQ(got[5].v[0], 3);
    const size_t at = checkSpline(got[6], ellipse, "ellipse");
    // The ellipse as ezdxf evaluates it lies on its equation.
    ASSERT_LT(at, got[6].v.size());
    const size_t ns = static_cast<size_t>(got[6].v[at]);
    EXPECT_GE(ns, 60u);
    for (size_t i = 0; i < ns; ++i) {
        const double x = got[6].v[at + 1 + 3 * i], y = got[6].v[at + 2 + 3 * i];
        EXPECT_NEAR((x - 50) * (x - 50) / 400 + (y - 30) * (y - 30) / 100, 1, 1e-6) << "sample " << i;
    }
    expectNear(got[7].v, {0, 0, -1, 0, 7, -1}, "tool path");
    // The header extents: the visible geometry's box with six decimals (the ellipse reaches
    // x = 70 and y = 40, the circle x = -7 and y = -7).
    EXPECT_NE(text1.find("9\n$EXTMIN\n10\n-7.000000\n20\n-7.000000\n"), std::string::npos) << text1.substr(0, 300);
    EXPECT_NE(text1.find("9\n$EXTMAX\n10\n70.000000\n20\n40.000000\n"), std::string::npos) << text1.substr(0, 300);

    // The project's own import reads the same elements back.
    CDxfImport imp;
    ASSERT_EQ(ReadDxfFile(&imp, path.c_str()), 1);
    std::vector<CGraphicElem*> back;
    for (POSITION pos = imp.m_Elements.GetHeadPosition(); pos;)
        back.push_back(imp.m_Elements.GetNext(pos));
    ASSERT_EQ(back.size(), 9u) << imp.m_Report.GetText();  // the circle as two halves
    auto startOf = [](CGraphicElem* e) {
        CVector p(0, 0, 0);
        static_cast<CGeometrie*>(e)->GetStartPoint(p.x, p.y, p.z);
        return p;
    };
    auto endOf = [](CGraphicElem* e) {
        CVector p(0, 0, 0);
        static_cast<CGeometrie*>(e)->GetEndPoint(p.x, p.y, p.z);
        return p;
    };
    EXPECT_LT(startOf(back[0]).Dist(CVector(-2, 1, 0)) + endOf(back[0]).Dist(CVector(10, 5, 0)), 1e-9);
    auto* arc = dynamic_cast<CArc_type*>(back[1]);
    ASSERT_TRUE(arc);
    EXPECT_NEAR(arc->GetMiddle().Dist(CVector(13, 8, 0)), 0, 1e-9);
    EXPECT_NEAR(static_cast<CGeometrie*>(back[1])->GetLength(), 3 * kPiTest, 1e-9);
    for (size_t i : {2u, 3u}) {
        auto* h = dynamic_cast<CArc_type*>(back[i]);
        ASSERT_TRUE(h);
        EXPECT_NEAR(std::fabs(h->GetRadius()), 7, 1e-9);
    }
    EXPECT_NEAR(startOf(back[4]).Dist(CVector(3, 4, 5)), 0, 1e-12);
    auto* poly = dynamic_cast<CPolyline_type*>(back[5]);
    ASSERT_TRUE(poly);
    ASSERT_EQ(poly->GetCount(), 4u);
    for (UINT i = 0; i < 4; ++i)
        EXPECT_NEAR(poly->GetPoint(i).Dist(pl[i]), 0, 1e-12);
    for (size_t i : {6u, 7u}) {
        auto* s = dynamic_cast<CSpline_type*>(back[i]);
        ASSERT_TRUE(s);
        CSpline_type* src = i == 6 ? cubic : ellipse;
        ASSERT_EQ(s->GetPoleCount(), src->GetPoleCount());
        for (int k = 0; k < s->GetPoleCount(); ++k) {
            EXPECT_NEAR(CVector(s->GetPole(k)->x, s->GetPole(k)->y, s->GetPole(k)->z)
                            .Dist(CVector(src->GetPole(k)->x, src->GetPole(k)->y, src->GetPole(k)->z)), 0, 1e-9);
            EXPECT_NEAR(s->GetPole(k)->w, src->GetPole(k)->w, 1e-6);
        }
        EXPECT_NEAR(s->GetLength(), src->GetLength(), 1e-6);
    }
    EXPECT_LT(startOf(back[8]).Dist(CVector(0, 0, -1)) + endOf(back[8]).Dist(CVector(0, 7, -1)), 1e-9);
    imp.m_Elements.DeleteAll();

    // A file that cannot be created: message 54 through Save As, nothing written.
    UiTestPushFileDialogAnswer(Path("no/such/folder/part.dxf").c_str());
    d.OnFileSaveAs();
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.back(), kMessage54);
    EXPECT_FALSE(Exists(Path("no/such/folder/part.dxf")));
}
