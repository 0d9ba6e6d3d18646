// Benchmarks of the operations: the document's re-chaining of 500 hole machinings over 100
// geometry items whose openings take the collision-tested link order 3, the level contours
// of a 2000-element drafted pocket at 50 levels, and the shaded drawing of a 100 000-triangle
// facet model on the off-screen OpenGL context (first draw compiles its list, the next ones
// replay it).
//
// Usage: operations_bench [repetitions]
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <GL/gl.h>

#include "cad_io/FacetGroup.h"
#include "contours/Profile.h"
#include "geometry/DisplayState.h"
#include "gl/OffscreenGL.h"
#include "shapes/ModelStl.h"
#include "shapes/ProfilsPSheet.h"
#include "document/UsinagesDoc.h"
#include "geometry/DoubleArray.h"
#include "geometry/Goto_type.h"
#include "geometry/Segment_type.h"
#include "geometry/Tech_infos_type.h"
#include "operations/tests/OperationTestKind.h"
#include "tools/Cycles_percages.h"
#include "tools/DefUsi.h"
#include "tools/Tool.h"
#include "tools/ToolList.h"
#include "ui/UiTest.h"

namespace {

using Clock = std::chrono::steady_clock;

// Takes the samples by value, so sorting leaves the caller's vector alone. With an even count it
// returns the upper of the two middle values: 4 samples give index 2. The vector must not be
// empty, which main ensures by clamping the repetitions to at least 1.
double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Runs fn once on the monotonic clock, so a change of the system time cannot distort a sample.
// Set-up and clean-up belong outside the callable, since whatever it does is counted.
template <typename Fn>
double TimeMs(Fn fn)
{
    const auto t0 = Clock::now();
    fn();
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

// The modulo closes the contour: side 3 runs from p[3] back to p[0]. The corners run
// counterclockwise seen from +Z, and the new segments are handed to the list.
void AddSquare(CGrElemTree& t, double x, double y, double s, double z)
{
    const CVector p[4] = {CVector(x, y, z), CVector(x + s, y, z), CVector(x + s, y + s, z), CVector(x, y + s, z)};
    for (int i = 0; i < 4; ++i)
        t.AddTail(new CSegment_type(p[i], p[(i + 1) % 4]));
}

// 100 square items on a 10 x 10 grid with 5 hole machinings each (tools alternating), every
// opening by order 3 (approach and tool change on the drilling page).
void BenchRechaining(int repetitions)
{
    UiTestReset();
    CUsinagesDoc doc;
    doc.m_Meca.start_Z = 200;
    doc.m_Meca.tl_chge_Z = 300;
    Tool_DocumentList().DeleteTools();
    // The shared tool list was emptied just before, so these two tools take positions 0 and 1, the
    // values that tool_index is given below.
    for (double d : {6.0, 8.0}) {
        CTool* t = new CTool;
        t->Family = 0;
        t->diameter.SetValue(d);
        Tool_DocumentList().AddTail(t);
    }
    int machinings = 0;
    for (int i = 0; i < 100; ++i) {
        auto* item = new CTestOperation(i + 1, KIND_HOLES);
        // Item 37 lands at x = 7 * 60 = 420 and y = 3 * 60 = 180. A pitch of 60 with squares of
        // side 40 leaves a gap of 20 between neighbours.
        const double x = (i % 10) * 60.0, y = (i / 10) * 60.0;
        AddSquare(*item->geometry, x, y, 40, 0);
        item->refs[3] = 0;
        doc.m_Usinages.AddTail(item);
        for (int k = 0; k < 5; ++k) {
            auto* page = new CCycles_percages;
            page->approach_order = 3;
            page->retract_order = 3;
            auto* def = new CDefUsi;
            def->cycle = page;
            // Any two consecutive machinings use different tools, also across items: item 0 takes
            // 0,1,0,1,0 and item 1 begins with 1.
            def->tool_index = (i + k) % 2;
            auto* m = static_cast<CTestOperation*>(item->NewMachining(def, k + 1));
            item->definitions.AddTail(def);
            m->path->AddTail(new CTech_infos_type(TECH_FEED, 200.0));
            // The holes sit on the middle line of the square at x + 5 to x + 29, inside its side
            // of 40. Each path goes down to Z -5 and comes back to Z 2.
            m->path->AddTail(new CGoto_type(0, x + 5 + 6 * k, y + 20, -5, 200.0));
            m->path->AddTail(new CGoto_type(0, x + 5 + 6 * k, y + 20, 2, 0.0));
            // m_Usinages receives items and machinings alike, m_SortedUsinages only the
            // machinings. The count of opening records below walks the sorted list and so meets no
            // item.
            doc.m_Usinages.AddTail(m);
            doc.m_SortedUsinages.AddTail(m);
            ++machinings;
        }
    }
    std::vector<double> times;
    for (int r = 0; r < repetitions; ++r)
        times.push_back(TimeMs([&] { doc.RecomputeToolpaths(); }));
    // Counted once after the last run and outside the timed part, so the figure is for one state
    // of the document and not a sum over the repetitions.
    size_t records = 0;
    for (POSITION pos = doc.m_SortedUsinages.GetHeadPosition(); pos;)
        records += doc.m_SortedUsinages.GetNext(pos)->linkMoves.GetCount();
    std::printf("| RecomputeToolpaths | %d machinings, 100 items, order 3 | %zu opening records | %.1f ms |\n",
                machinings, records, Median(times));
    Tool_DocumentList().DeleteTools();
}

// A star-shaped pocket of 2000 segments (radius 40 to 50) at Z -20, drafted 5 degrees on
// every side, cut at 50 levels and offset by a 6 mm tool inside.
void BenchLevels(int repetitions)
{
    CTestOperation op(1, 5);
    const int n = 2000;
    std::vector<CVector> p;
    for (int i = 0; i < n; ++i) {
        // The sine makes 13 lobes over one full turn. The step is 2 pi / n, so point n would fall
        // on point 0, and the modulo in the next loop closes the contour without a duplicate
        // point.
        const double a = GEOM_2PI * i / n;
        const double r = 45 + 5 * std::sin(13 * a);
        p.push_back(CVector(r * std::cos(a), r * std::sin(a), -20));
    }
    // Each segment gets one entry in each of the three draft lists, in the same order, so that
    // index i means the same side in all of them.
    for (int i = 0; i < n; ++i) {
        op.geometry->AddTail(new CSegment_type(p[i], p[(i + 1) % n]));
        op.draftAngles->Add(DegToRad(5));
        op.draftTypes->Add(0);
        op.draftOverlaps->Add("");
    }
    op.SetReferences(0, 0, 0, 0, 20);
    op.PrepareLists();
    std::vector<double> times;
    size_t profiles = 0, elements = 0;
    // The levels run from Z -20 for l = 0 up to Z -0.4 for l = 49, in steps of 0.4. All 50 calls
    // append to the same list, which is new in each repetition.
    for (int r = 0; r < repetitions; ++r) {
        CProfileList out;
        times.push_back(TimeMs([&] {
            for (int l = 0; l < 50; ++l)
                op.Chain_Offset_Contour(&out, 0, -1, -1, -1, 1, nullptr, -20 + 20.0 * l / 50, 6.0, 0.0, 6.0);
        }));
        // Assigned and not added, as is the reset of elements below, so the printed counts are
        // those of the last repetition.
        profiles = out.GetCount();
        elements = 0;
        // GetNext moves pos on before the profile is deleted, so the walk does not read a freed
        // profile. The elements are deleted first, then the profile that held them, all outside
        // the timing.
        for (POSITION pos = out.GetHeadPosition(); pos;) {
            CProfile* prof = out.GetNext(pos);
            elements += prof->GetCount();
            prof->DeleteAll();
            delete prof;
        }
    }
    std::printf("| Chain_Offset_Contour | 2000 drafted elements, 50 levels | %zu profiles, %zu elements | %.1f ms |\n",
                profiles, elements, Median(times));
}

} // namespace

// A 100 000-triangle height field (a 224 x 224 grid of quads, two triangles each) drawn lit.
void BenchFacetModel(int repetitions)
{
    COffscreenGL gl;
    // Without a context the benchmark prints a table row saying so and returns, which keeps the
    // results of the earlier benchmarks and the normal exit code.
    if (!gl.Create(512, 512) || !gl.MakeCurrent()) {
        std::printf("| CModelStl::DrawGL | no OpenGL context | | |\n");
        return;
    }
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-120, 120, -120, 120, -100, 100);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glEnable(GL_LIGHT0);
    const int cells = 224;
    auto* store = new CFacetGroup;
    // The vertices go in row by row, 225 to a row, so vertex (i, j) has index j * 225 + i. The
    // facets below rely on this order.
    for (int j = 0; j <= cells; ++j)
        for (int i = 0; i <= cells; ++i)
            store->AddVertex(CVector(i - cells / 2.0, j - cells / 2.0, 5 * std::sin(i * 0.1) * std::cos(j * 0.1)));
    int facets = 0;
    // The full grid would give 224 * 224 * 2 = 100352 triangles, so both loops and the second
    // triangle of a quad test the limit of 100000.
    for (int j = 0; j < cells && facets < 100000; ++j)
        for (int i = 0; i < cells && facets < 100000; ++i) {
            // The corners of one quad, going round it: for i = 2, j = 1 they are 227, 228, 453 and
            // 452. Both triangles share the diagonal a-c and turn the same way, which keeps their
            // normals on the same side.
            const int a = j * (cells + 1) + i, b = a + 1, c = a + cells + 2, d = a + cells + 1;
            // facets is both the number of the next facet and the count of accepted ones, so a
            // refused facet leaves no gap in the numbering.
            if (store->AddFacet(facets, a, b, c))
                ++facets;
            if (facets < 100000 && store->AddFacet(facets, a, c, d))
                ++facets;
        }
    SetShadedMode(1);
    std::vector<double> first, next;
    for (int r = 0; r < repetitions; ++r) {
        // Each repetition needs a new model, because a model that has been drawn would replay its
        // list and give no first-draw sample. The facets are copied so that store can serve the
        // next repetition.
        CModelStl model(new CProfils_PSheet(nullptr, CString("**3**")), 1);
        auto* copy = new CFacetGroup;
        copy->CopyFrom(*store);
        model.SetFacets(copy);
        // glFinish is part of the measured work: it waits until the drawing is complete, where the
        // draw call alone may return earlier.
        first.push_back(TimeMs([&] {
            model.DrawGL(nullptr, 0);
            glFinish();
        }));
        next.push_back(TimeMs([&] {
            model.DrawGL(nullptr, 0);
            glFinish();
        }));
        model.FreeGlResources();
    }
    delete store;
    std::printf("| CModelStl::DrawGL, first draw | %d triangles, OSMesa 512 x 512 | list compiled | %.1f ms |\n", facets,
                Median(first));
    std::printf("| CModelStl::DrawGL, next draws | %d triangles, OSMesa 512 x 512 | list replayed | %.1f ms |\n", facets,
                Median(next));
    gl.DoneCurrent();
}

int main(int argc, char** argv)
{
    // atoi gives 0 for text that is not a number, and max turns this into one repetition. Without
    // an argument there are 5.
    const int repetitions = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    std::printf("| routine | input | output | median time |\n|---|---|---|---:|\n");
    BenchRechaining(repetitions);
    BenchLevels(repetitions);
    BenchFacetModel(repetitions);
    return 0;
}
