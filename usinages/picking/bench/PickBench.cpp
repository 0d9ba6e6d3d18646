// Benchmarks of the pick modes on a drawing of 100 000 segments and arcs in the real main
// window and graphic view (off-screen): one element-pick click, one box selection over a
// quarter of the view, one point-pick mouse move with its snap search, and the R-tree query
// against a brute-force search over every element's box.
//
// Usage: QT_QPA_PLATFORM=offscreen pick_bench [--gl] [repetitions] [elements]
// (--gl: the view in OpenGL on OSMesa, as Mivo paints its window, instead of GDI)
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "../../document/tests/ScratchHome.h"
#include "document/AppState.h"
#include "document/UsinagesDoc.h"
#include "frame/Graphic.h"
#include "frame/MainFrame.h"
#include "geometry/ActiveView.h"
#include "geometry/Arc_type.h"
#include "geometry/GrElemTree.h"
#include "geometry/RTree.h"
#include "geometry/Segment_type.h"
#include "operations/OneUsinage.h"
#include "picking/PickElem.h"
#include "picking/PickPoint.h"
#include "ui/UiTest.h"

namespace {

using Clock = std::chrono::steady_clock;

// The vector is a copy, so the caller's timings keep their order. An even count gives the upper of
// the two middle values: {1, 2, 3, 4} returns v[2] = 3. An empty list gives 0.
double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// Calls fn once and returns the elapsed milliseconds with their fraction. Everything inside fn is
// counted, so work that must stay out of a figure, such as drawing a random position, is done
// before the call.
template <typename Fn>
double TimeMs(Fn fn)
{
    const auto t0 = Clock::now();
    fn();
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

CView* MakeGraphic() { return new CGraphic; }

// An active view that draws nothing: the click's own work without the view's drawing.
class SilentView : public CActiveView {
public:
    void DrawElem(CGraphicElem*, int, COneUsinage*) override {}
    void DrawUsinage(COneUsinage*, int) override {}
    void UpdateNow() override {}
};

}  // namespace

// The parts run in sequence on one document and share one random engine, so adding or removing a
// draw in one part changes the positions used by the later ones. The exit code is 0 when both box
// searches find the same number of elements, 1 when no document opens and 2 when the two totals
// differ.
int main(int argc, char** argv)
{
    const bool gl = argc > 1 && std::string(argv[1]) == "--gl";
    // Dropping the flag shifts the other arguments down, so both forms read them at the same
    // indexes: "--gl 3 5000" leaves argv[1] = "3" and argv[2] = "5000".
    if (gl) {
        --argc;
        ++argv;
    }
    // atoi gives 0 for text that is not a number, which the lower limits turn into 1 repetition
    // and 100 elements.
    const int reps = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const int count = argc > 2 ? std::max(100, std::atoi(argv[2])) : 100000;
    ScratchHome home("pickbench");
    const std::string data = home.path() + "/Mivo_DATAS";
    std::filesystem::create_directories(data + "/conf");
    std::filesystem::create_directories(data + "/data");
    std::filesystem::copy_file(std::string(MIVO_SOURCE_DIR) + "/app/conf/machines.mch", data + "/conf/machines.mch");
    // The shared settings are filled before the document is opened, so that start-up code reading
    // them finds the scratch folder and the machine file copied into it.
    CMivoSettings& settings = MivoSettings();
    settings.systemFilesFolder = data.c_str();
    settings.machineDatabase = (data + "/conf/machines.mch").c_str();
    settings.programFolder = home.path().c_str();

    UiTestReset();
    SetDisplayMode(gl ? DISPLAY_OPENGL : DISPLAY_GDI);
    // A pause in the flash would be counted in the click times below.
    Flash_SetPauseMs(0);
    auto tmpl = std::make_unique<CSingleDocTemplate>(132, RUNTIME_CLASS(CUsinagesDoc), &CMainFrame::Make, &MakeGraphic);
    if (!tmpl->OpenDocumentFile(nullptr)) {
        std::fprintf(stderr, "no document\n");
        return 1;
    }
    auto* frame = dynamic_cast<CMainFrame*>(tmpl->GetFrame());
    auto* doc = dynamic_cast<CUsinagesDoc*>(tmpl->GetDocument());
    UiTestProcessEvents();
    CGraphic* view = frame->GetGraphic();
    // The random pixel ranges and the corners of the selection box further down are written for
    // this size and must change with it.
    view->MoveWindow(0, 0, 800, 600);
    view->OnSize(800, 600);
    view->GetViewMatrix().SetIdentity();
    // The drawing fills a square of 1000 mm seen at 0.6 pixel per millimetre, centred.
    view->SetScale(0.6);
    COneUsinage* pool = doc->GetGeomPool();

    // The fixed seed makes runs of the same build comparable. The element count decides how many
    // numbers are drawn before the clicks, so another count also moves the clicks.
    std::mt19937 rng(20261217);
    std::uniform_real_distribution<double> pos(-500, 500), len(1, 8), ang(0, 2 * M_PI);
    for (int i = 0; i < count; ++i) {
        const CVector a(pos(rng), pos(rng), 0);
        const double l = len(rng), t = ang(rng);
        if (i % 2) {
            pool->geometry->AddTail(new CSegment_type(a, a + CVector(l * std::cos(t), l * std::sin(t), 0)));
        } else {
            // The centre lies l from the start point a, and the end point is placed l from the
            // centre as well, so both ends agree on the radius. The end's direction from the
            // centre is t + 1.2 radians.
            const CVector c = a + CVector(l * std::cos(t), l * std::sin(t), 0);
            const CVector e = c + CVector(l * std::cos(t + 1.2), l * std::sin(t + 1.2), 0);
            pool->geometry->AddTail(new CArc_type(a, e, 1, c));
        }
    }
    std::printf("drawing: %d elements (%d segments, %d arcs), view 800 x 600, %g px/mm, %s, %d repetitions\n", count,
                count / 2, count - count / 2, view->GetScale(), gl ? "OpenGL (OSMesa)" : "GDI", reps);
    // The drawing covers about x = 100 to 700 of the view, so roughly a fifth of these positions
    // (160 of 761 columns) fall beside it. The medians therefore mix clicks near elements with
    // clicks on empty ground.
    std::uniform_int_distribution<int> px(20, 780), py(20, 580);

    // 0. A full repaint of the view, which the flashes of a click and a box selection include.
    std::vector<double> paints;
    for (int r = 0; r < reps; ++r)
        paints.push_back(TimeMs([&] { view->RedrawNow(); }));
    std::printf("full repaint of the view:          %8.3f ms (median of %zu)\n", Median(paints), paints.size());
    // The variable's presence is what counts, whatever its value. The drawing has been built and
    // the repaint measured by then.
    if (std::getenv("PICK_BENCH_REPAINT_ONLY")) {
        tmpl.reset();
        return 0;
    }

    // 1. Element-pick clicks.
    std::vector<double> clicks;
    for (int r = 0; r < reps; ++r) {
        for (int k = 0; k < 20; ++k) {
            // A new pick for each click keeps the records of earlier clicks out of the
            // measurement.
            doc->DeleteCurrentTool();
            auto* pick = new CPickElem(doc, 0xFFFF, 0, 0xFFFFFFFF, nullptr);
            doc->SetCurrentTool(pick);
            // The repaint that the new mode asked for is over before the user clicks.
            UiTestProcessEvents();
            const int x = px(rng), y = py(rng);
            clicks.push_back(TimeMs([&] {
                view->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
                view->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(x, y));
            }));
        }
    }
    std::printf("element-pick click:                %8.3f ms (median of %zu)\n", Median(clicks), clicks.size());
    {
        SilentView silent;
        // The real view is remembered because silent lives only in this block: it has to be put
        // back before the block ends, or the active view would point at a destroyed object.
        CActiveView* real = GetActiveView();
        SetActiveView(&silent);
        std::vector<double> own;
        // The same number of clicks as in the loop above, 100 for 5 repetitions, but at newly
        // drawn positions.
        for (int k = 0; k < 20 * reps; ++k) {
            doc->DeleteCurrentTool();
            auto* pick = new CPickElem(doc, 0xFFFF, 0, 0xFFFFFFFF, nullptr);
            doc->SetCurrentTool(pick);
            const int x = px(rng), y = py(rng);
            own.push_back(TimeMs([&] {
                view->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
                view->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(x, y));
            }));
        }
        SetActiveView(real);
        std::printf("  without the flash's drawing:     %8.3f ms\n", Median(own));
    }

    // 2. Box selection over a quarter of the view.
    std::vector<double> boxes, query, idle;
    size_t selected = 0;
    for (int r = 0; r < reps; ++r) {
        doc->DeleteCurrentTool();
        auto* pick = new CPickElem(doc, 0xFFFF, 0, 0xFFFFFFFF, nullptr);
        doc->SetCurrentTool(pick);
        pick->SetFlags(PICK_SEL_INSIDE);
        UiTestProcessEvents();
        // 400 x 300 pixels are a quarter of the 800 x 600 view but a third of the 600 x 600 pixels
        // that the drawing covers, so about 33 000 of 100 000 elements are to be expected inside.
        boxes.push_back(TimeMs([&] { pick->SelectInWindow(200, 150, 600, 450); }));
        // The whole view's repaint that follows when the program is idle.
        idle.push_back(TimeMs([&] { UiTestProcessEvents(); }));
        // The same box asked directly of the pool, with its corners in pixels and the view's
        // matrix to relate them to the model. The caller frees the returned records and their
        // list, and that time is included. A null list is accepted.
        query.push_back(TimeMs([&] {
            const CVector corners[2] = {CVector(200, 150, 0), CVector(600, 450, 0)};
            CMatrix44 screen;
            view->GetScreenMatrix(screen);
            CElPickList* l = pool->PickElements(PICK_SEL_INSIDE, corners, screen);
            while (l && !l->IsEmpty())
                delete l->RemoveHead();
            delete l;
        }));
        // Overwritten in each repetition, so the count printed belongs to the last one.
        selected = static_cast<size_t>(pick->GetPicked().GetCount());
    }
    std::printf("box selection of a quarter view:   %8.3f ms (median of %zu, %zu elements inside)\n", Median(boxes),
                boxes.size(), selected);
    std::printf("  of which the pool's box query:   %8.3f ms\n", Median(query));
    std::printf("  then the repaint when idle:      %8.3f ms\n", Median(idle));

    // 3. Point-pick mouse moves with their snap search.
    doc->DeleteCurrentTool();
    auto* point = new CPickPoint(doc, 0xFFFF | PICK_AS_PICKED, 1, 0xFFFFFFFF, nullptr, nullptr);
    doc->SetCurrentTool(point);
    std::vector<double> moves;
    // 40 moves per repetition, 200 by default. No events are processed between them, so a repaint
    // left pending by a move is not part of its time.
    for (int r = 0; r < reps * 40; ++r) {
        const int x = px(rng), y = py(rng);
        moves.push_back(TimeMs([&] { view->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(x, y)); }));
    }
    std::printf("point-pick mouse move with snaps:  %8.3f ms (median of %zu)\n", Median(moves), moves.size());
    doc->DeleteCurrentTool();

    // 4. The R-tree query against a brute-force search (boxes of 10 mm).
    std::vector<std::pair<CVector, CVector>> queries;
    for (int q = 0; q < 1000; ++q) {
        const CVector lo(pos(rng), pos(rng), -1);
        queries.push_back({lo, lo + CVector(10, 10, 2)});
    }
    // mins[i] and maxs[i] are the box of the same element. Collecting them beforehand leaves the
    // brute-force time with plain comparisons, 100 million for 1000 queries on 100 000 elements.
    std::vector<CVector> mins, maxs;
    for (POSITION p = pool->geometry->GetHeadPosition(); p;) {
        CVector lo, hi;
        pool->geometry->GetNext(p)->GetBoundingBox(&lo, &hi);
        mins.push_back(lo);
        maxs.push_back(hi);
    }
    size_t treeFound = 0, bruteFound = 0;
    std::vector<double> tree, brute;
    for (int r = 0; r < reps; ++r) {
        // Both totals restart in each repetition, otherwise the printed numbers would grow with
        // the repetition count.
        treeFound = bruteFound = 0;
        tree.push_back(TimeMs([&] {
            std::vector<CGraphicElem*> found;
            for (const auto& q : queries) {
                found.clear();
                pool->geometry->SearchNear(&found, nullptr, q.first, q.second);
                treeFound += found.size();
            }
        }));
        brute.push_back(TimeMs([&] {
            // Boxes that merely touch count as found. X and Y have a margin of 5e-7 and Z has
            // none: an element ending at x = 9.9999996 still meets a query starting at x = 10. The
            // exit code compares this total with the tree's, so the margins here have to agree
            // with those of SearchNear.
            for (const auto& q : queries)
                for (size_t i = 0; i < mins.size(); ++i)
                    if (mins[i].x <= q.second.x + 5e-7 && maxs[i].x >= q.first.x - 5e-7 &&
                        mins[i].y <= q.second.y + 5e-7 && maxs[i].y >= q.first.y - 5e-7 && mins[i].z <= q.second.z &&
                        maxs[i].z >= q.first.z)
                        ++bruteFound;
        }));
    }
    std::printf("1000 box queries, R-tree:          %8.3f ms (%zu found)\n", Median(tree), treeFound);
    std::printf("1000 box queries, brute force:     %8.3f ms (%zu found)\n", Median(brute), bruteFound);
    tmpl.reset();
    return treeFound == bruteFound ? 0 : 2;
}
