// The main road through the real main window: a document of the testdata folder with a 40 x 30
// rectangle, a machine whose post-processor is Ostravel and a tool file with a D6 cutter; the
// contour picked in the view, one contouring definition in the profile sheet, the simulation
// played to the end, the NC file written and read back, the document saved and opened again.
#include "../../document/tests/DocFixture.h"
#include "../../pps/Ostravel/plugin/tests/DialectReader.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "document/UsinagesDoc.h"
#include "frame/Graphic.h"
#include "frame/MainFrame.h"
#include "frame/StatusBar_NC.h"
#include "frame/UsinagesView.h"
#include "frame/TreeCtrlKALDO.h"
#include "geometry/DisplayState.h"
#include "geometry/Segment_type.h"
#include "operations/GeomPool.h"
#include "operations/ProfilsUser.h"
#include "operations/Strategies.h"
#include "geometry/ActiveView.h"
#include "shapes/ProfilsPSheet.h"
#include "tools/Cycles_fraisage.h"
#include "tools/DefUsi.h"
#include "tools/Tool.h"
#include "tools/ToolList.h"
#include "ui/UiTest.h"

using namespace docfix;
namespace fs = std::filesystem;

namespace {

CView* MakeGraphic() { return new CGraphic; }

double DistToRectangle(double x, double y, double w, double h)
{
    const double dx = std::fmax(std::fmax(-x, x - w), 0.0), dy = std::fmax(std::fmax(-y, y - h), 0.0);
    if (dx > 0 || dy > 0)
        return std::hypot(dx, dy);
    return -std::fmin(std::fmin(x, w - x), std::fmin(y, h - y));
}

// Contouring with the document's D6 cutter, outside the contour.
CDefUsi* Contouring(const CTool& cutter)
{
    auto* def = new CDefUsi;
    auto* cycle = new CCycles_fraisage(nullptr, CCycles_fraisage::CONTEXT_PROFILE, nullptr, 0, 0);
    cycle->strategy = 6;
    cycle->island_geometry = 1;
    cycle->plunge_x = 0;
    cycle->plunge_y = 0;
    cycle->plunge_z = 2;
    def->SetCycle(cycle);
    def->CreateStrategies(CStrategies::MODE_MILLING);
    Tool_Copy(cutter, *def->tool);
    def->tool->cut_conditions.DLD = "50%";
    return def;
}

// The cutting moves in the plane, as the dialect reader of the plug-in's tests plays the file
// (the main program and the path sections it calls). The moves of the Z axis alone are left
// out.
struct PathMove {
    double x0, y0, x1, y1;
    bool arc;
};
std::vector<PathMove> ReadCuttingMoves(const std::string& nc, std::vector<std::string>* errors)
{
    const DialectProgram program = ReadDialect(nc);
    *errors = program.errors;
    std::vector<PathMove> moves;
    for (size_t i = 1; i < program.points.size(); ++i) {
        const DialectPoint& from = program.points[i - 1];
        const DialectPoint& to = program.points[i];
        if (to.kind == DialectPoint::Rapid || (std::fabs(to.x - from.x) < 1e-9 && std::fabs(to.y - from.y) < 1e-9))
            continue;
        moves.push_back({from.x, from.y, to.x, to.y, to.kind == DialectPoint::Arc});
    }
    return moves;
}

class MainRoadTest : public DocTest {
protected:
    void SetUp() override
    {
        DocTest::SetUp();
        UiTestReset();
        SetDisplayMode(DISPLAY_OPENGL);   // the view on OSMesa, as the main window runs headless
        Flash_SetPauseMs(0);
        Tool_DocumentList().DeleteTools();
        // The machine of the installation posts through Ostravel with its configuration, and
        // takes its tools from the testdata tool file.
        MivoSettings().programFolder = MIVO_BINARY_DIR "/bin";
        fs::create_directories(data + "/pp_config");
        fs::create_directories(data + "/NC_Programs");
        std::string dpp = ReadBytes(MIVO_OSTRAVEL_FIXTURES "/ostravel.dpp");
        dpp.replace(dpp.find("@EDITOR@"), 8, "/bin/true");
        std::ofstream(data + "/pp_config/ostravel.dpp", std::ios::binary) << dpp;
        std::string mch = ReadBytes(data + "/conf/machines.mch");
        // The first machine's lines, whatever the installation names there.
        const auto swap = [&mch](const std::string& from, const std::string& to) {
            const size_t at = mch.find(from);
            ASSERT_NE(at, std::string::npos) << from;
            mch.replace(at, mch.find("/>", at) + 2 - at, to);
        };
        swap("<tool_file name=\"", "<tool_file name=\"main_road.tls\"/>");
        swap("<postprocessor name=\"",
             "<postprocessor name=\"Ostravel.dll\" options=\"" + data + "/pp_config/ostravel.dpp\"/>");
        std::ofstream(data + "/conf/machines.mch", std::ios::binary) << mch;
        fs::copy_file(MIVO_TESTDATA_DIR "/conf/main_road.tls", data + "/conf/main_road.tls");
        document = data + "/rectangle.usi";
        fs::copy_file(MIVO_TESTDATA_DIR "/documents/rectangle_40x30.usi", document);

        tmpl = std::make_unique<CSingleDocTemplate>(132, RUNTIME_CLASS(CUsinagesDoc), &CMainFrame::Make, &MakeGraphic);
        ASSERT_NE(tmpl->OpenDocumentFile(nullptr), nullptr);
        frame = dynamic_cast<CMainFrame*>(tmpl->GetFrame());
        ASSERT_NE(frame, nullptr);
        UiTestProcessEvents();
        ASSERT_NE(tmpl->OpenDocumentFile(document.c_str()), nullptr);
        d = dynamic_cast<CUsinagesDoc*>(tmpl->GetDocument());
        ASSERT_NE(d, nullptr);
        view = frame->GetGraphic();
        view->MoveWindow(0, 0, 800, 600);
        view->OnSize(800, 600);
        view->GetViewMatrix().SetIdentity();
        view->SetScale(10);
        UiTestProcessEvents();
    }
    void TearDown() override
    {
        if (d)
            d->DeleteCurrentTool();
        Flash_SetPauseMs(300);
        tmpl.reset();
        Tool_DocumentList().DeleteTools();
        DocTest::TearDown();
    }
    BOOL Command(UINT id) { return frame->OnCommand(id, 0); }
    CPoint Pixel(double x, double y)
    {
        CMatrix44 m;
        view->GetScreenMatrix(m);
        CVector p;
        TransformPoint(CVector(x, y, 0), m, p);
        return CPoint(static_cast<int>(std::lround(p.x)), static_cast<int>(std::lround(p.y)));
    }
    void Mouse(UINT message, CPoint p, UINT flags)
    {
        view->SendMessage(message, flags, MAKELPARAM(static_cast<WORD>(p.x), static_cast<WORD>(p.y)));
    }
    void ClickAt(double x, double y)
    {
        Mouse(WM_LBUTTONDOWN, Pixel(x, y), MK_LBUTTON);
        Mouse(WM_LBUTTONUP, Pixel(x, y), 0);
    }
    // The machinings of the document in machining order.
    std::vector<COneUsinage*> Machinings()
    {
        std::vector<COneUsinage*> out;
        for (POSITION p = d->m_SortedUsinages.GetHeadPosition(); p;)
            out.push_back(d->m_SortedUsinages.GetNext(p));
        return out;
    }
    static std::vector<CVector> PathPoints(COneUsinage* op)
    {
        std::vector<CVector> out;
        for (POSITION p = op->path ? op->path->GetHeadPosition() : nullptr; p;) {
            CGraphicElem* e = op->path->GetNext(p);
            if (auto* g = dynamic_cast<CGeometrie*>(e); g && e->GetType() != 5) {
                CVector a;
                g->GetEndPoint(a.x, a.y, a.z);
                out.push_back(a);
            }
        }
        return out;
    }

    std::unique_ptr<CSingleDocTemplate> tmpl;
    CMainFrame* frame = nullptr;
    CUsinagesDoc* d = nullptr;
    CGraphic* view = nullptr;
    std::string document;
};

TEST_F(MainRoadTest, PickedRectangleIsContouredSimulatedPostProcessedAndSaved)
{
    // The document: the rectangle in its geometry pool, the machine's D6 cutter in the tool
    // database.
    ASSERT_EQ(d->GetGeomPool()->geometry->GetCount(), 4);
    ASSERT_EQ(d->m_ToolsDatabase->GetCount(), 1);
    const CTool& cutter = *d->m_ToolsDatabase->GetTool(0);
    EXPECT_DOUBLE_EQ(cutter.diameter.GetValue(), 6.0);

    // 30100, the four sides clicked, the middle button; the sheet answered with one
    // contouring definition.
    int sheets = 0;
    UiTestPushDialogStep([&](CDialog& dlg) {
        auto* sheet = dynamic_cast<CProfils_PSheet*>(&dlg);
        ASSERT_NE(sheet, nullptr);
        ++sheets;
        sheet->GetDefinitions().AddTail(Contouring(cutter));
        sheet->EndDialog(IDOK);
    });
    Command(30100);
    for (const CVector& m : {CVector(20, 0, 0), CVector(40, 15, 0), CVector(20, 30, 0), CVector(0, 15, 0)})
        ClickAt(m.x, m.y);
    Mouse(WM_MBUTTONDOWN, Pixel(0, 0), MK_MBUTTON);
    UiTestProcessEvents();
    d->DeleteCurrentTool();
    frame->SetCommandCallback(nullptr);
    ASSERT_EQ(sheets, 1);
    ASSERT_EQ(Machinings().size(), 1u);
    COneUsinage* machining = Machinings()[0];
    ASSERT_NE(machining->path, nullptr);
    const std::vector<CVector> points = PathPoints(machining);
    const int strategy = machining->strategy;
    const int toolIndex = machining->GetToolIndex();
    ASSERT_FALSE(points.empty());

    // The simulation begun from the side view and played to its end.
    CTreeCtrlKALDO& tree = frame->GetSideView()->GetActiveTree();
    HTREEITEM item = tree.FindItemByData(reinterpret_cast<DWORD_PTR>(machining));
    ASSERT_NE(item, nullptr);
    tree.SimulateItem(item);
    ASSERT_TRUE(frame->IsSimulationMode());
    ASSERT_EQ(d->m_SimulatedUsinage, machining);
    Command(ID_SIM_PLAY);
    EXPECT_TRUE(frame->IsSimulationTimerRunning());
    for (int i = 0; i < 100000 && d->m_Sim.next; ++i)
        frame->SimulationTick();
    EXPECT_FALSE(frame->IsSimulationTimerRunning());
    EXPECT_EQ(machining->shownCount, static_cast<UINT>(d->m_Sim.path.GetCount()));
    double ex = 0, ey = 0, ez = 0;
    ASSERT_EQ(machining->GetPathEnd(&ex, &ey, &ez), 1);
    EXPECT_NEAR(d->m_Sim.toolPos.x, ex, 1e-9);
    EXPECT_NEAR(d->m_Sim.toolPos.y, ey, 1e-9);
    EXPECT_NEAR(d->m_Sim.toolPos.z, ez, 1e-9);
    // The status bar shows the last position the tick gave.
    const std::string pane = Cp1252ToUtf8(frame->GetStatusBarNC().GetPaneText(frame->GetStatusBarNC().CommandToIndex(ID_INDICATOR_XYZ)).GetString());
    char expected[64];
    std::snprintf(expected, sizeof expected, "X:%+09.3f Y:%+09.3f", ex, ey);
    EXPECT_EQ(pane.substr(0, std::strlen(expected)), expected) << pane;

    // The picture: the rectangle, the path and the tool.
    CGrElemTree around;
    auto* frameBox = new CSegment_type;
    frameBox->SetPoints(CVector(-15, -12, 0), CVector(55, 42, 0));
    around.AddTail(frameBox);
    view->ZoomToElements(&around);
    around.DeleteAll();
    MivoSettings().bkgColor1 = RGB(24, 24, 40);
    MivoSettings().bkgColor2 = RGB(0, 0, 0);
    view->RedrawNow();
    UiTestProcessEvents();
    const std::string image = std::string(MIVO_TEST_SOURCE_DIR) + "/../../../docs/images/main_window_simulation.png";
    EXPECT_TRUE(UiTestSaveWindowImage(frame, image.c_str()));
    Command(ID_SIM_STOP);
    EXPECT_EQ(d->m_SimulatedUsinage, nullptr);

    // 29042 writes the program into the NC_Programs folder; every cutting move runs 3 outside
    // the rectangle.
    const std::string nc = data + "/NC_Programs/rectangle.ISO";
    UiTestPushFileDialogAnswer(nc.c_str(), TRUE);
    Command(29042);
    ASSERT_TRUE(fs::exists(nc)) << nc;
    std::vector<std::string> errors;
    std::vector<PathMove> moves = ReadCuttingMoves(ReadBytes(nc), &errors);
    EXPECT_TRUE(errors.empty()) << errors.front();
    if (getenv("MIVO_SHOW_NC"))
        std::fprintf(stderr, "%s\n", ReadBytes(nc).c_str());
    // The opening move from the start point ends on the contour's start.
    ASSERT_GE(moves.size(), 8u);
    EXPECT_NEAR(DistToRectangle(moves[0].x1, moves[0].y1, 40, 30), 3.0, 0.001);
    moves.erase(moves.begin());
    int arcs = 0;
    for (const PathMove& m : moves) {
        EXPECT_NEAR(DistToRectangle(m.x1, m.y1, 40, 30), 3.0, 0.001) << m.x1 << " " << m.y1;
        if (!m.arc)
            EXPECT_NEAR(DistToRectangle((m.x0 + m.x1) / 2, (m.y0 + m.y1) / 2, 40, 30), 3.0, 0.001);
        arcs += m.arc ? 1 : 0;
    }
    EXPECT_GE(arcs, 4);   // the four corners

    // Saved and opened again: the same machining and path.
    ASSERT_TRUE(d->OnSaveDocument(document.c_str()));
    ASSERT_NE(tmpl->OpenDocumentFile(nullptr), nullptr);
    ASSERT_TRUE(Machinings().empty());
    ASSERT_NE(tmpl->OpenDocumentFile(document.c_str()), nullptr);
    d = dynamic_cast<CUsinagesDoc*>(tmpl->GetDocument());
    ASSERT_EQ(Machinings().size(), 1u);
    COneUsinage* again = Machinings()[0];
    EXPECT_EQ(again->strategy, strategy);
    EXPECT_EQ(again->GetToolIndex(), toolIndex);
    const std::vector<CVector> reread = PathPoints(again);
    ASSERT_EQ(reread.size(), points.size());
    for (size_t i = 0; i < points.size(); ++i)
        EXPECT_LT(reread[i].Dist(points[i]), 1e-9) << i;
}

} // namespace
