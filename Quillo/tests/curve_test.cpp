// Entity curves against closed forms and dense sampling; imported drawings from HPGL text,
// a plotutils plot, DXF fixtures and the LINE entities that python3-ezdxf lists.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "Quillo/curve.h"
#include "Quillo/drawing.h"
#include "Quillo/tempheap.h"
#include "base/msgbox.h"

namespace {

// Owns one sketch model and one temporary folder, and installs the model as the global SK that the
// curve functions work on. The destructor sets SK to null without restoring an earlier value, so
// two of these must not be alive at once; loops that need a fresh sketch declare theirs in the
// loop body.
struct CurveSketch {
    std::unique_ptr<SketchModel> model = std::make_unique<SketchModel>();
    std::string folder;
    CurveSketch()
    {
        std::memset(model.get(), 0, sizeof(SketchModel));
        SK = model.get();
        // This list is a global outside the model, so clearing the model does not empty it and
        // entries from an earlier test would otherwise carry over.
        preRebuildParams.count = 0;
        SketchRebuildParams();
        // mkdtemp writes the chosen name over the X characters, so this has to be a writable array
        // and not a pointer to a literal.
        char name[] = "/tmp/quillo-curve-XXXXXX";
        folder = mkdtemp(name);
    }
    ~CurveSketch()
    {
        // The model is freed after this body has run, so SK is cleared first and does not outlive
        // what it points to.
        SK = nullptr;
        TempHeapReset();
        std::system(("rm -rf '" + folder + "'").c_str());
    }
    std::string File(const std::string& name, const std::string& text) const
    {
        const std::string path = folder + "/" + name;
        // The temporary stream is destroyed at the end of the statement, which flushes and closes
        // the file before the path is handed out. Binary mode keeps the bytes exactly as given,
        // which matters for the randomly altered files.
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    // A drawing entity with point 0 at the origin and point 1 at (0, 1): a file point (x, y)
    // lands on ((x - min x) / h, (y - min y) / h).
    SketchEntity* Drawing(const std::string& path)
    {
        const hEntity id = SketchNewEntity(ENTITY_GEOMETRY);
        SketchSetPoint(PointKey(id, 0), 0, 0);
        SketchSetPoint(PointKey(id, 1), 0, 1);
        SketchEntity* e = SketchEntityById(id);
        // The entity finds its drawing through fontFile. A path longer than that array would be
        // cut, and the import would then look for a different name.
        std::snprintf(e->fontFile, sizeof e->fontFile, "%s", path.c_str());
        return e;
    }
};

// Returns the greatest distance from samples + 1 points of the true curve to the polygon that was
// made from it. Each point takes its nearest segment, so the result does not depend on how the
// steps are spread over the curve. It measures at sample points, so it can fall slightly short of
// the real maximum; 20000 samples keep that gap small.
double ChordDeviationBySampling(const CurvePiece& p, int samples)
{
    double worst = 0;
    for (int k = 0; k <= samples; ++k) {
        double x, y;
        EvalPiece(p, static_cast<double>(k) / samples, &x, &y);
        // A piece without segments leaves this value in place, so an empty polygon fails a
        // tolerance check instead of passing it.
        double best = 1e300;
        for (int i = p.firstEdge; i < p.endEdge; ++i) {
            const SketchEdge& s = SK->edges[i];
            const double dx = s.x1 - s.x0, dy = s.y1 - s.y0, len2 = dx * dx + dy * dy;
            // Projects the point on the segment; one of zero length uses its start and avoids 0/0.
            // The clamp keeps the foot within the segment: for (0, 0) to (10, 0) and the point
            // (12, 0), t is 1.2 and becomes 1, giving a distance of 2 where the endless line would
            // give 0.
            double t = len2 > 0 ? ((x - s.x0) * dx + (y - s.y0) * dy) / len2 : 0;
            t = std::clamp(t, 0.0, 1.0);
            best = std::min(best, std::hypot(x - s.x0 - t * dx, y - s.y0 - t * dy));
        }
        worst = std::max(worst, best);
    }
    return worst;
}

}  // namespace

TEST(SketchCurves, SegmentCircleAndArc)
{
    CurveSketch sk;
    const hEntity seg = SketchNewEntity(ENTITY_SEGMENT);
    SketchSetPoint(PointKey(seg, 0), 100, 200);
    SketchSetPoint(PointKey(seg, 1), 5100, -800);
    const hEntity circle = SketchNewEntity(ENTITY_CIRCLE);
    SketchSetPoint(PointKey(circle, 0), 3000, 4000);
    // The radius is a parameter stored under the key of point 0, next to that point's coordinates;
    // the checks below measure 20000 from the centre (3000, 4000).
    SketchSetParam(PointKey(circle, 0), 20000);
    const hEntity arc = SketchNewEntity(ENTITY_ARC);
    SketchSetPoint(PointKey(arc, 0), 10000, 0);     // start, radius 10000
    SketchSetPoint(PointKey(arc, 1), 0, 12000);     // end, radius 12000
    SketchSetPoint(PointKey(arc, 2), 0, 0);
    const double tolerance = 5.0;
    RebuildCurves(tolerance);
    // Pieces stand in the order in which the entities were made, and the checks below index them
    // on that basis.
    ASSERT_EQ(SK->curveCount, 3);

    // The segment: one drawing segment, end to end.
    const CurvePiece& s = SK->curves[0];
    ASSERT_EQ(s.endEdge - s.firstEdge, 1);
    EXPECT_EQ(SK->edges[s.firstEdge].x0, 100);
    EXPECT_EQ(SK->edges[s.firstEdge].y1, -800);

    // The circle: P(0) = P(1), so never one chord; a polygon within the tolerance.
    const CurvePiece& c = SK->curves[1];
    EXPECT_GT(c.endEdge - c.firstEdge, 8);
    // A chord that strays 5 from a circle of radius 20000 spans about 0.0447 rad, so a full turn
    // needs about 141 equal chords. The tolerance can therefore be met below the limit of 200
    // steps.
    EXPECT_LE(c.endEdge - c.firstEdge, 200);
    EXPECT_LT(ChordDeviationBySampling(c, 20000), tolerance);
    for (int i = c.firstEdge; i < c.endEdge; ++i)
        EXPECT_NEAR(std::hypot(SK->edges[i].x0 - 3000, SK->edges[i].y0 - 4000), 20000, 1e-6);
    // The circle starts at angle 0: 3000 + 20000 = 23000.
    EXPECT_NEAR(SK->edges[c.firstEdge].x0, 23000, 1e-9);

    // The arc from its start to its end, its radius growing from 10000 to 12000, clockwise
    // (the sweep from the start's angle 0 down to the end's pi/2 is 3pi/2).
    const CurvePiece& a = SK->curves[2];
    EXPECT_NEAR(SK->edges[a.firstEdge].x0, 10000, 1e-9);
    EXPECT_NEAR(SK->edges[a.firstEdge].y0, 0, 1e-9);
    EXPECT_NEAR(SK->edges[a.endEdge - 1].x1, 0, 1e-6);
    EXPECT_NEAR(SK->edges[a.endEdge - 1].y1, 12000, 1e-6);
    double x, y;
    EvalPiece(a, 0.5, &x, &y);
    // Radius and angle both run linearly in t. Halfway the radius is (10000 + 12000) / 2 = 11000
    // and the angle is half of -3pi/2, which lies inside the range of atan2 and needs no
    // unwrapping.
    EXPECT_NEAR(std::hypot(x, y), 11000, 1e-6);
    EXPECT_NEAR(std::atan2(y, x), -3 * M_PI / 4, 1e-12);
    EXPECT_LT(ChordDeviationBySampling(a, 20000), tolerance);
    // Every drawing segment carries its entity, kind and layer.
    EXPECT_EQ(SK->edges[a.firstEdge].entity, arc);
    EXPECT_EQ(SK->edges[a.firstEdge].kind, ENTITY_ARC);
    EXPECT_EQ(SK->edges[a.firstEdge].layer, 1u);
}

TEST(SketchCurves, SplinePiecesJoinAtMidpoints)
{
    CurveSketch sk;
    const hEntity sp = SketchNewEntity(ENTITY_SPLINE);
    SketchSplineAddPiece(sp);
    // The added piece brings control points 4 and 5, so the parameters are made anew before the
    // loop below sets all six points.
    SketchRebuildParams();
    const double pts[6][2] = {{0, 0}, {1000, 3000}, {4000, 3500}, {6000, 500}, {9000, -2000}, {12000, 1000}};
    for (int k = 0; k < 6; ++k)
        SketchSetPoint(PointKey(sp, k), pts[k][0], pts[k][1]);
    BuildAllEntityCurves();
    ASSERT_EQ(SK->curveCount, 2);
    double x, y, x2, y2;
    EvalPiece(SK->curves[0], 0, &x, &y);
    EXPECT_EQ(x, 0);
    EvalPiece(SK->curves[0], 1, &x, &y);
    EvalPiece(SK->curves[1], 0, &x2, &y2);
    // The joint is the midpoint of control points 2 and 3: ((4000 + 6000) / 2, (3500 + 500) / 2) =
    // (5000, 2000). It is no control point itself, so both pieces have to derive the same value.
    EXPECT_NEAR(x, 5000, 1e-9);
    EXPECT_NEAR(y, 2000, 1e-9);
    EXPECT_NEAR(x2, 5000, 1e-9);
    EXPECT_NEAR(y2, 2000, 1e-9);
    EvalPiece(SK->curves[1], 1, &x, &y);
    EXPECT_NEAR(x, 12000, 1e-9);
    EXPECT_NEAR(y, 1000, 1e-9);
    // A common tangent at the joint: the Bezier derivative c2 -> m and m -> c3.
    double a0, b0, a1, b1;
    EvalPiece(SK->curves[0], 1 - 1e-6, &a0, &b0);
    EvalPiece(SK->curves[1], 1e-6, &a1, &b1);
    // Compares the small step into the joint with the small step out of it. A ratio of 1 on both
    // axes means equal derivatives in size as well as direction; what remains is the second-order
    // term, far below 1e-4 for steps of 1e-6.
    EXPECT_NEAR((5000 - a0) / (a1 - 5000), 1.0, 1e-4);
    EXPECT_NEAR((2000 - b0) / (b1 - 2000), 1.0, 1e-4);

    // Fewer than four control points: nothing.
    SK->entities[0].pointCount = 3;
    // The build starts from an empty curve table: the two pieces of the earlier call are gone and
    // not merely left without additions.
    BuildAllEntityCurves();
    EXPECT_EQ(SK->curveCount, 0);
}

TEST(SketchCurves, AnUnreachableToleranceGivesTwoHundredEqualSteps)
{
    CurveSketch sk;
    const hEntity circle = SketchNewEntity(ENTITY_CIRCLE);
    SketchSetParam(PointKey(circle, 0), 1e6);
    // With radius 1e6 a deviation of 1e-9 would take about 70 million chords, so the flattening
    // has to fall back to its fixed number of steps.
    RebuildCurves(1e-9);
    const CurvePiece& c = SK->curves[0];
    ASSERT_EQ(c.endEdge - c.firstEdge, 200);
    for (int k = 0; k < 200; ++k) {
        double x, y;
        // Segment k ends at t = (k + 1) / 200, so the last one ends at t = 1.
        EvalPiece(c, (k + 1) * 0.005, &x, &y);
        EXPECT_NEAR(SK->edges[c.firstEdge + k].x1, x, 1e-6);
        EXPECT_NEAR(SK->edges[c.firstEdge + k].y1, y, 1e-6);
    }
    // The part of a piece for the highlight, at a quarter pixel: from P(t0) to P(t1), and the
    // same fallback of 200 equal steps when the tolerance cannot be met.
    double xs[202], ys[202];
    // The result counts points, not segments: 200 equal steps give 201 points, which is why the
    // arrays hold 202.
    const int n = FlattenPieceRange(c, 0.25, 0.5, xs, ys);
    ASSERT_GT(n, 2);
    ASSERT_LT(n, 202);
    double x, y;
    EvalPiece(c, 0.25, &x, &y);
    EXPECT_NEAR(xs[0], x, 1e-6);
    EXPECT_NEAR(ys[0], y, 1e-6);
    EvalPiece(c, 0.5, &x, &y);
    EXPECT_NEAR(xs[n - 1], x, 1e-6);
    EXPECT_NEAR(ys[n - 1], y, 1e-6);
    // Enlarges the piece in place until a quarter pixel is out of reach, which forces the
    // fallback.
    SK->curves[0].ampX = SK->curves[0].ampY = 1e13;
    EXPECT_EQ(FlattenPieceRange(SK->curves[0], 0.25, 0.5, xs, ys), 201);
    EvalPiece(SK->curves[0], 0.25 + 0.25 * 100 / 200.0, &x, &y);
    // Point 100 of the 200 steps is at t = 0.25 + 0.125 = 0.375. Doubles of this size lie about
    // 0.001 to 0.002 apart, so the bound leaves room for hardly more than the last bit.
    EXPECT_NEAR(xs[100], x, 1e-3);
}

TEST(SketchCurves, FullTablesDropTheRest)
{
    CurveSketch sk;
    for (int i = 0; i < 70000; ++i)
        AddDrawSegment(1, 0, 1, 0, i, 0, i + 1, 0);
    EXPECT_EQ(SK->edgeCount, 65535);
    // The last slot holds the segment with i = 65534, so a full table keeps its first entries and
    // drops later ones instead of overwriting.
    EXPECT_EQ(SK->edges[65534].x0, 65534);
    CurvePiece p;
    for (int i = 0; i < 1100; ++i) {
        // The piece is declared without an initial value and reused in each round, so it is
        // cleared before its fields are set.
        ClearPiece(&p);
        p.entity = 1;
        p.dx = i;
        AddPiece(&p);
    }
    EXPECT_EQ(SK->curveCount, 1023);
    // Flattening with a full segment table adds nothing and writes nothing past it.
    FlattenPiece(&SK->curves[0], 1.0);
    EXPECT_EQ(SK->edgeCount, 65535);
    // The piece ends up with an empty range, so loops from firstEdge to endEdge do nothing and do
    // not read segments of other pieces.
    EXPECT_EQ(SK->curves[0].endEdge, SK->curves[0].firstEdge);
}

namespace {

struct Seg {
    double x0, y0, x1, y1;
};

// The drawing's segments back in the file's units (the entity stands at the origin with a
// unit height, so a placed point is ((x - min x) / h, (y - min y) / h)).
// The box comes from the description text (three decimals) unless given.
std::vector<Seg> FileSegments(const SketchEntity& e, int* construction = nullptr, const double* box = nullptr)
{
    double minX, minY, maxX, maxY, h;
    // The text written by the import is the source of the box, and its layout has to match this
    // format. The check is an EXPECT because an ASSERT returns without a value, which a function
    // with a result does not allow.
    EXPECT_EQ(std::sscanf(e.text, "    (%lf, %lf)\r\n    (%lf, %lf)\r\n  so dy = %lf", &minX, &minY, &maxX, &maxY, &h), 5)
        << e.text;
    // Three decimals are too coarse for a comparison to 1e-9 on arbitrary files, so a caller can
    // pass the exact box. Its third value goes unused: x and y are both scaled by the height
    // alone.
    if (box) {
        minX = box[0];
        minY = box[1];
        maxY = box[3];
    }
    // A drawing without height, such as a single horizontal line, is scaled by 1.
    const double k = (maxY - minY) == 0 ? 1 : (maxY - minY);
    std::vector<Seg> out;
    for (int i = 0; i < SK->edgeCount; ++i) {
        const SketchEdge& s = SK->edges[i];
        if (s.entity != e.id)
            continue;
        // X = m3 u + m1 v = u, Y = m4 u + m2 v = v for points (0, 0) and (0, 1).
        out.push_back({s.x0 * k + minX, s.y0 * k + minY, s.x1 * k + minX, s.y1 * k + minY});
        // Receives the flag of the last matching segment and stays untouched when there is none,
        // so callers start it at -1 to tell the two apart.
        if (construction)
            *construction = s.construction;
    }
    return out;
}

}  // namespace

TEST(SketchDrawings, HpglCommands)
{
    struct Case {
        const char* text;
        std::vector<Seg> want;
    };
    // The pen starts at the origin, as the third case shows. In the fourth, "pd" lowers the pen at
    // (10, 10), "pa20,10" draws to (20, 10) and "pr0,10" adds (0, 10) to reach (20, 20); the moves
    // after "pu" leave no segment. The cases also mix upper and lower case, and commas, spaces and
    // line breaks as separators.
    const Case cases[] = {
        {"PU0,0;PD1000,0;PD1000,500;", {{0, 0, 1000, 0}, {1000, 0, 1000, 500}}},
        // Every pair of a pen-down is a point.
        {"PU0,0;PD1000,0,1000,500,0,500,0,0;", {{0, 0, 1000, 0}, {1000, 0, 1000, 500}, {1000, 500, 0, 500}, {0, 500, 0, 0}}},
        // A bare pen-up takes nothing of the next command.
        {"PU;PD100,200;", {{0, 0, 100, 200}}},
        // Absolute and relative moves in the pen state of the last PU or PD.
        {"pu10,10;pd;pa20,10;pr0,10;pu;pa50,50;pr5,5;", {{10, 10, 20, 10}, {20, 10, 20, 20}}},
        {"IN;SP1;PU 0 0;PD 10 0 10 10;\nPU;", {{0, 0, 10, 0}, {10, 0, 10, 10}}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.text);
        CurveSketch sk;
        SketchEntity* e = sk.Drawing(sk.File("plot.plt", k.text));
        RebuildCurves(1.0);
        const std::vector<Seg> got = FileSegments(*e);
        ASSERT_EQ(got.size(), k.want.size());
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_NEAR(got[i].x0, k.want[i].x0, 1e-9);
            EXPECT_NEAR(got[i].y0, k.want[i].y0, 1e-9);
            EXPECT_NEAR(got[i].x1, k.want[i].x1, 1e-9);
            EXPECT_NEAR(got[i].y1, k.want[i].y1, 1e-9);
        }
    }
    CurveSketch sk;
    SketchEntity* e = sk.Drawing(sk.File("a.plt", "PU0,0;PD1000,0;PD1000,500;"));
    RebuildCurves(1.0);
    EXPECT_STREQ(e->text, "    (0.000, 0.000)\r\n    (1000.000, 500.000)\r\n  so dy = 500.000");
    // The width spans twice the distance between the entity's points: (2, 0) to the right.
    EXPECT_NEAR(SK->edges[0].x1, 2.0, 1e-12);
    EXPECT_NEAR(SK->edges[1].y1, 1.0, 1e-12);
}

TEST(SketchDrawings, ExtensionsAndTheCross)
{
    struct Case {
        const char* name;
        bool read;
    };
    const char* plot = "PU0,0;PD1000,0;PD1000,500;";
    // The ending is compared without regard to case and as a whole: "dxf2" does not count as
    // "dxf", and "plt" without a dot is no ending at all.
    for (const Case& k : {Case{"a.HPGL", true}, Case{"a.PLT", true}, Case{"a.dxf2", false}, Case{"plt", false}}) {
        SCOPED_TRACE(k.name);
        CurveSketch sk;
        SketchEntity* e = sk.Drawing(sk.File(k.name, plot));
        RebuildCurves(1.0);
        int construction = -1;
        const std::vector<Seg> got = FileSegments(*e, &construction);
        // Both the plot and the cross consist of two segments, so the count cannot tell them
        // apart. The construction flag does, together with the cross's height of 1 where the plot
        // has 500.
        EXPECT_EQ(got.size(), 2u);
        EXPECT_EQ(construction, k.read ? 0 : 1);
        if (!k.read)
            EXPECT_NE(std::strstr(e->text, "so dy = 1.000"), nullptr);
    }
    // Missing, a folder and a pipe: the cross, at once.
    CurveSketch sk;
    // Opening a pipe for reading normally waits until something writes to it. Nothing does here,
    // so an import that opened it that way would hang the test.
    const std::string fifo = sk.folder + "/pipe.dxf";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& path : {sk.folder + "/none.dxf", sk.folder, fifo}) {
        SketchEntity* e = sk.Drawing(path);
        RebuildCurves(1.0);
        EXPECT_STREQ(e->text, "    (0.000, 0.000)\r\n    (1.000, 1.000)\r\n  so dy = 1.000");
        int construction = -1;
        EXPECT_EQ(FileSegments(*e, &construction).size(), 2u);
        EXPECT_EQ(construction, 1);
        SketchDeleteEntity(e->id);
    }
}

TEST(SketchDrawings, DxfLines)
{
    CurveSketch sk;
    // A DXF file alternates a line with a group code and a line with its value. Groups 10 and 20
    // hold a LINE's start and 11 and 21 its end; the heights in 30 and 31 and the circle leave no
    // trace in the result, so two segments are expected.
    const std::string text =
        "  0\nSECTION\n  2\nENTITIES\n"
        "  0\nLINE\n  8\n0\n 10\n1.5\n 20\n2.5\n 30\n7.0\n 11\n11.5\n 21\n-3.0\n 31\n9.0\n"
        // Group 0 before group 21: nothing; the next LINE is still read.
        "  0\nLINE\n 10\n0\n 20\n0\n 11\n5\n  0\nLINE\n 10\n4\n 20\n4\n 11\n6\n 21\n6\n"
        "  0\nCIRCLE\n 10\n0\n 20\n0\n 40\n100\n"
        "  0\nENDSEC\n  0\nEOF\n";
    SketchEntity* e = sk.Drawing(sk.File("a.dxf", text));
    RebuildCurves(1.0);
    // The coordinates have at most one decimal, so the box read back from three decimals is exact
    // and the checks can ask for 1e-9.
    const std::vector<Seg> got = FileSegments(*e);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_NEAR(got[0].x0, 1.5, 1e-9);
    EXPECT_NEAR(got[0].y0, 2.5, 1e-9);
    EXPECT_NEAR(got[0].x1, 11.5, 1e-9);
    EXPECT_NEAR(got[0].y1, -3.0, 1e-9);
    EXPECT_NEAR(got[1].x0, 4, 1e-9);
    EXPECT_NEAR(got[1].y1, 6, 1e-9);
}

TEST(SketchDrawings, APlotutilsPlotGivesItsPolyline)
{
    if (std::system("command -v graph >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "plotutils missing";
    CurveSketch sk;
    const double data[][2] = {{0, 0}, {10, 0}, {10, 5}, {3, 8}, {-0.5, 2}};
    std::string points;
    for (const auto& p : data)
        points += std::to_string(p[0]) + " " + std::to_string(p[1]) + "\n";
    const std::string in = sk.File("data.txt", points), out = sk.folder + "/plot.hpgl";
    // Fixed axis ranges keep the mapping from depending on the data, and "-g 0" leaves out axes
    // and grid, so the polyline is the whole plot.
    ASSERT_EQ(std::system(("graph -T hpgl -x -1 11 -y -1 9 -g 0 < '" + in + "' > '" + out + "'").c_str()), 0);
    SketchEntity* e = sk.Drawing(out);
    RebuildCurves(1.0);
    const std::vector<Seg> got = FileSegments(*e);
    ASSERT_EQ(got.size(), 4u);   // one polyline, no cross
    // The plot maps the data by a scale and an offset per axis (plotter units of 1/10000).
    const double sx = (got[0].x1 - got[0].x0) / (data[1][0] - data[0][0]);
    // The x scale comes from the first data segment, which is horizontal, and the y scale from the
    // second, which is vertical; the other choice would divide by zero. Changing the first three
    // data points must keep this.
    const double sy = (got[1].y1 - got[1].y0) / (data[2][1] - data[1][1]);
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_NEAR(got[i].x1 - got[0].x0, sx * (data[i + 1][0] - data[0][0]), 1.0) << i;
        EXPECT_NEAR(got[i].y1 - got[0].y0, sy * (data[i + 1][1] - data[0][1]), 1.0) << i;
        if (i > 0) {
            // Exact equality: each segment starts from the very point where the one before it
            // ended.
            EXPECT_EQ(got[i].x0, got[i - 1].x1);
            EXPECT_EQ(got[i].y0, got[i - 1].y1);
        }
    }
}

TEST(SketchDrawings, LibrecadDrawingsAgreeWithEzdxf)
{
    if (std::system("/usr/bin/python3 -c 'import ezdxf' 2>/dev/null") != 0
        || std::system("test -d /usr/share/librecad/library") != 0)
        GTEST_SKIP() << "python3-ezdxf or librecad-data missing";
    CurveSketch sk;
    const std::string list = sk.folder + "/list.txt";
    // Sorting before the cut makes the choice of at most 400 files the same on each run.
    ASSERT_EQ(std::system(("find /usr/share/librecad/library -name '*.dxf' | sort | head -400 > '" + list + "'").c_str()), 0);
    // In ezdxf the blocks include the model space, so this lists the LINE entities of the whole
    // document in the coordinates of their own block, with no insertion applied. Files that ezdxf
    // cannot read are left out of the comparison. %r prints enough digits to get the same double
    // back.
    const std::string py = sk.File("lines.py",
                                   "import sys, ezdxf\n"
                                   "for path in open(sys.argv[1]).read().split('\\n'):\n"
                                   "    if not path: continue\n"
                                   "    try:\n"
                                   "        doc = ezdxf.readfile(path)\n"
                                   "    except Exception:\n"
                                   "        continue\n"
                                   "    lines = [e for b in doc.blocks for e in b if e.dxftype() == 'LINE']\n"
                                   "    print('FILE', path, len(lines))\n"
                                   "    for e in lines:\n"
                                   "        s, t = e.dxf.start, e.dxf.end\n"
                                   "        print('%r %r %r %r' % (s.x, s.y, t.x, t.y))\n");
    const std::string oracle = sk.folder + "/oracle.txt";
    ASSERT_EQ(std::system(("/usr/bin/python3 '" + py + "' '" + list + "' > '" + oracle + "' 2>/dev/null").c_str()), 0);
    std::ifstream in(oracle);
    std::string word, path;
    int compared = 0, withLines = 0;
    size_t n;
    // The records are split at whitespace: a tag, a path that must hold no spaces, a count n and
    // then n rows of four numbers.
    while (in >> word >> path >> n) {
        std::vector<std::array<double, 4>> want(n);
        for (auto& w : want)
            in >> w[0] >> w[1] >> w[2] >> w[3];
        // A file without lines would give the cross, whose two segments have no counterpart in the
        // list.
        if (n == 0)
            continue;
        SCOPED_TRACE(path);
        // The model is emptied in place because a new fixture would bring a new folder, while the
        // list being read belongs to this one.
        std::memset(SK, 0, sizeof(SketchModel));
        SketchRebuildParams();
        SketchEntity* e = sk.Drawing(path);
        RebuildCurves(1.0);
        // Such a file would fill the segment table, so the counts could not be compared. The skip
        // comes after the rebuild, so the import still has to get through it.
        if (n >= 65535)
            continue;
        double box[4] = {1e300, 1e300, -1e300, -1e300};
        for (const auto& w : want)
            for (int k = 0; k < 4; k += 2) {
                box[0] = std::min(box[0], w[k]);
                box[1] = std::min(box[1], w[k + 1]);
                box[2] = std::max(box[2], w[k]);
                box[3] = std::max(box[3], w[k + 1]);
            }
        const std::vector<Seg> got = FileSegments(*e, nullptr, box);
        ASSERT_EQ(got.size(), n);
        std::vector<std::array<double, 4>> mine;
        for (const Seg& s : got)
            mine.push_back({s.x0, s.y0, s.x1, s.y1});
        // ezdxf goes block by block, which need not be the order in the file, so both lists are
        // sorted before they are compared row by row.
        std::sort(mine.begin(), mine.end());
        std::sort(want.begin(), want.end());
        // Scaling by the height and back rounds in proportion to the coordinates, so the bound
        // grows with the largest of them and starts at 1e-9.
        double scale = 1;
        for (const auto& w : want)
            for (double v : w)
                scale = std::max(scale, std::fabs(v));
        for (size_t i = 0; i < n; ++i)
            for (int k = 0; k < 4; ++k)
                ASSERT_NEAR(mine[i][k], want[i][k], 1e-9 * scale) << i;
        ++withLines;
        ++compared;
    }
    std::printf("drawings compared with ezdxf: %d\n", compared);
    // Without a minimum the test would also pass if the loop had compared nothing.
    EXPECT_GE(compared, 50);
    EXPECT_GE(withLines, 50);
}

TEST(SketchDrawings, CutAndFlippedFilesNeverEndTheProcess)
{
    CurveSketch sk;
    const std::string dxf =
        "  0\nSECTION\n  2\nENTITIES\n  0\nLINE\n 10\n1.5\n 20\n2.5\n 11\n11.5\n 21\n-3.0\n  0\nLINE\n 10\n4\n 20\n4\n 11\n6\n 21\n6\n  0\nEOF\n";
    const std::string plt = "IN;PU0,0;PD1000,0,1000,500,0,500,0,0;PR-5,7;PA1e300,-1e300;";
    // A fixed seed gives the same 400 damaged files on each run, so a failing round can be
    // repeated.
    std::mt19937 rng(7);
    for (int round = 0; round < 400; ++round) {
        std::string text = round % 2 ? dxf : plt;
        // Keeps between 0 and all of the characters, so the empty file occurs too and the loop
        // below has to guard against it.
        text.resize(rng() % (text.size() + 1));
        for (int f = 0; f < 3 && !text.empty(); ++f)
            text[rng() % text.size()] = static_cast<char>(rng() % 256);
        SketchEntity* e = sk.Drawing(sk.File(round % 2 ? "x.dxf" : "x.plt", text));
        RebuildCurves(1.0);
        // Whatever remains of the file, something is drawn: the lines that could be read, or the
        // cross when there are none.
        EXPECT_GE(SK->edgeCount, 1);
        SketchDeleteEntity(e->id);
    }
}
