// The strategies' matrix judged by GEOS: hostile pockets crossed with tools, strategies, entry
// kinds, transition altitudes, plunge positions (the fixed default at the origin among them),
// the earlier cycle's plunge point and translations of the part. Every case: no gouge beyond
// 0.001 mm, no rapid through standing material, nothing left that the strategy must cut, no
// gap between two feed moves. MIVO_MATRIX_ROUNDS=n runs n rounds of the matrix (one in CI),
// MIVO_MATRIX_STRATEGIES="3 8" only those, MIVO_MATRIX_CASE=round:index one case's path.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "base/msgbox.h"
#include "GeosJudge.h"
#include "MatrixCases.h"
#include "MillingFixture.h"
#include "PocketCases.h"

using namespace milling_fixture;
using namespace matrix_cases;
using geos_judge::Geom;

namespace strategy_matrix {

const int STRATEGIES[] = {0, 1, 2, 3, 6, 8, 9};

struct MatrixCase {
    int round = 0, index = 0;
    int strategy = 0;
    int shapeKind = 0;
    double D = 10.0;
    int levels = 1;
    double step = 0.5;
    double approach = 2.0;
    double allowance = 0.0;
    int sens = 0;
    Entry entry;
    Altitude altitude;
    int plungePosition = 0;   // 0 fixed, 1 automatic, 2 beside the pass
    CVector plungePoint{0, 0, 0};
    std::string plungeWhere = "origin";
    double plungeDistance = 0.0;
    // The contour's leads: type (0 perpendicular, 1 direct), corrector distance, radius, shift.
    struct Lead {
        int type = 0;
        double corrector = 0.0, radius = 0.0, shift = 0.0;
    } leadIn, leadOut;
    int retractPosition = 3;  // 0 fixed, 1 automatic, 2 beside the pass, 3 at the plunge's point
    CVector retractPoint{0, 0, 0};
    int earlierPosition = 1;  // rest roughing: the earlier cycle's plunge
    CVector earlierPoint{0, 0, 0};
    int translation = 0;
    PocketCase pocket;

    std::string Text() const
    {
        char b[512];
        std::snprintf(b, sizeof b,
                      "case %d:%d strategy %d tool %.0f levels %d step %.0f%% allowance %.1f sens %d entry %d (%s %s %s) "
                      "altitude %d (%g) plunge %d at %s (%.3f %.3f) dist %.2f earlier %d (%.3f %.3f) moved %d: ",
                      round, index, strategy, D, levels, step * 100, allowance, sens, entry.type, entry.value.c_str(),
                      entry.ramp.c_str(), entry.length.c_str(), altitude.type, altitude.value, plungePosition,
                      plungeWhere.c_str(), plungePoint.x, plungePoint.y, plungeDistance, earlierPosition,
                      earlierPoint.x, earlierPoint.y, translation);
        std::string leads;
        if (leadIn.type || leadIn.corrector || leadIn.radius || leadIn.shift || leadOut.type || leadOut.corrector
            || leadOut.radius || leadOut.shift) {
            char l[160];
            std::snprintf(l, sizeof l, "leads in %d (%g %g %g) out %d (%g %g %g): ", leadIn.type, leadIn.corrector,
                          leadIn.radius, leadIn.shift, leadOut.type, leadOut.corrector, leadOut.radius, leadOut.shift);
            leads = l;
        }
        return b + leads + pocket.name;
    }
};

double EarlierDiameter(double D) { return std::max(20.0, 2.0 * D) + (D >= 20.0 ? 10.0 : 0.0); }

// The shape running clockwise, as the picking orients a pocket's contours.
Shape Clockwise(const Shape& s)
{
    return pocket_cases::SignedArea(pocket_cases::Polygon(s)) < 0 ? s : pocket_cases::Reversed(s);
}

// A point of the region where the tool fits, and a point on an island (or beyond the wall).
CVector PointWhereToolFits(const PocketCase& p, double keep)
{
    const geos_judge::Pocket2D flat = pocket_cases::Flat(p);
    Geom fit = geos_judge::Buffer(geos_judge::Region(flat.outline, flat.islands), -keep - 0.01);
    if (fit.Empty())
        return CVector(0, 0, 0);
    Geom at(GEOSPointOnSurface_r(geos_judge::Ctx(), fit.get()));
    double x = 0, y = 0;
    GEOSGeomGetX_r(geos_judge::Ctx(), at.get(), &x);
    GEOSGeomGetY_r(geos_judge::Ctx(), at.get(), &y);
    return CVector(x, y, 0);
}

CVector PointInMaterial(const PocketCase& p)
{
    const geos_judge::Pocket2D flat = pocket_cases::Flat(p);
    if (!flat.islands.empty()) {
        Geom island = geos_judge::Ring(flat.islands.front());
        Geom at(GEOSPointOnSurface_r(geos_judge::Ctx(), island.get()));
        double x = 0, y = 0;
        GEOSGeomGetX_r(geos_judge::Ctx(), at.get(), &x);
        GEOSGeomGetY_r(geos_judge::Ctx(), at.get(), &y);
        return CVector(x, y, 0);
    }
    // Just beyond the first vertex, outside the outline.
    CVector lo(1e300, 1e300, 0);
    for (const CVector& q : flat.outline) {
        lo.x = std::min(lo.x, q.x);
        lo.y = std::min(lo.y, q.y);
    }
    return CVector(lo.x - 3.0, lo.y - 3.0, 0);
}

// Case index of a round: strategy, entry kind and altitude kind run through all their values,
// the rest is drawn.
MatrixCase MakeCase(int round, int index, const std::vector<int>& strategies)
{
    MatrixCase k;
    k.round = round;
    k.index = index;
    const int nS = static_cast<int>(strategies.size());
    k.strategy = strategies[static_cast<size_t>(index % nS)];
    const int entryType = (index / nS) % 6;
    const int altitudeType = (index / (nS * 6)) % 4;
    std::mt19937 rng(static_cast<unsigned>(round * 100003 + index * 7919 + 11));
    std::uniform_real_distribution<double> u(0.0, 1.0);
    static const double tools[] = {3, 6, 10, 16, 20};
    k.D = tools[static_cast<size_t>(u(rng) * 5) % 5];
    k.shapeKind = static_cast<int>(u(rng) * SHAPE_KINDS) % SHAPE_KINDS;
    // Plunge milling of a worktop is some hundred thousand plunges: too long for the judge.
    if (k.shapeKind == 12 && k.strategy == 2)
        k.shapeKind = 0;
    // The large parts with the larger tools only, in one level (the judge's time).
    if (k.shapeKind == 12 && k.D < 16)
        k.D = 16;
    k.levels = k.shapeKind == 12 || u(rng) < 0.5 ? 1 : 3;
    k.step = 0.25 + 0.6 * u(rng);
    if (k.shapeKind == 12)
        k.step = std::max(k.step, 0.6);
    static const double approaches[] = {0.5, 1.0, 2.0};
    k.approach = approaches[static_cast<size_t>(u(rng) * 3) % 3];
    k.allowance = u(rng) < 0.25 ? 0.3 : 0.0;
    k.sens = static_cast<int>(u(rng) * 3) % 3;
    k.entry = EntryOf(entryType, k.D, rng);
    k.altitude = AltitudeOf(altitudeType, rng);
    k.translation = static_cast<int>(u(rng) * 4) % 4;
    const PocketCase drawn = Pocket(k.shapeKind, k.D, rng);
    k.pocket = Moved(drawn, Translations()[static_cast<size_t>(k.translation)]);
    const double pick = u(rng);
    k.plungePosition = pick < 0.45 ? 0 : pick < 0.85 ? 1 : 2;
    if (k.plungePosition == 0) {
        const double where = u(rng);
        if (where < 0.5) {
            k.plungePoint = CVector(0, 0, 0);
            k.plungeWhere = "origin";
        } else if (where < 0.75) {
            k.plungePoint = PointWhereToolFits(k.pocket, k.D / 2 + k.allowance);
            k.plungeWhere = "room";
        } else {
            k.plungePoint = PointInMaterial(k.pocket);
            k.plungeWhere = "material";
        }
    } else {
        static const double dists[] = {0.0, 1.0, 3.0};
        k.plungeDistance = dists[static_cast<size_t>(u(rng) * 3) % 3];
        k.plungeWhere = "distance";
    }
    const double e = u(rng);
    k.earlierPosition = e < 0.6 ? 0 : 1;
    if (e < 0.3)
        k.earlierPoint = CVector(0, 0, 0);
    else if (e < 0.45)
        k.earlierPoint = PointInMaterial(k.pocket);
    else if (e < 0.6)
        k.earlierPoint = PointWhereToolFits(k.pocket, EarlierDiameter(k.D) / 2);
    // The contour's leads, each drawn: none, short or longer than the tool, with an arc or not.
    if (k.strategy == 6)
        for (MatrixCase::Lead* lead : {&k.leadIn, &k.leadOut}) {
            static const double lengths[] = {0.0, 0.0, 0.5, 1.0, 2.0};
            lead->type = u(rng) < 0.5 ? 0 : 1;
            lead->corrector = lengths[static_cast<size_t>(u(rng) * 5) % 5] * k.D;
            lead->radius = lengths[static_cast<size_t>(u(rng) * 5) % 5] * k.D;
            lead->shift = u(rng) < 0.7 ? 0.0 : 0.5 * k.D;
        }
    return k;
}

std::vector<std::string> shownMessages;

// The operation of a case: the pocket, its islands as island operations standing to the
// stock's top 0, the cycle of the strategy with the case's entry, plunge and transitions.
struct MatrixRun : Milling {
    CGrElemTree* slot = nullptr;
    std::unique_ptr<CDefUsi> previous;
    std::unique_ptr<CPathContext> context;
    BYTE result = 0;

    explicit MatrixRun(const MatrixCase& k)
    {
        random_shapes::BuildChain(Clockwise(k.pocket.outline), *op->geometry);
        int group = 2;
        for (const Shape& s : k.pocket.islands) {
            CTestOperation* island = new CTestOperation(group, KIND_POCKET);
            random_shapes::BuildChain(Clockwise(s), *island->geometry);
            island->refs[3] = 0.0;
            doc.Add(island);
            cycle->island_groups.push_back(group++);
        }
        CToolListPage page(CToolListPage::IDD_DOCUMENT);
        CTool* tool = page.GetTool(definition->tool_index);
        tool->diameter.SetValue(k.D);
        tool->cut_conditions.z_angle.SetValue(3.0);
        cycle->strategy = k.strategy;
        cycle->depth_offset = 0.5;
        cycle->prof_pass_type = 1;
        cycle->z_prof_pass.SetValue(2.0);
        cycle->overlap = std::to_string(-k.step * k.D).c_str();
        cycle->side_offset.SetValue(k.allowance);
        cycle->island_offset.SetValue(k.allowance);
        cycle->sens = k.sens;
        cycle->plunge_position = k.plungePosition;
        cycle->plunge_x = k.plungePosition == 0 ? k.plungePoint.x : k.plungeDistance;
        cycle->plunge_y = k.plungePosition == 0 ? k.plungePoint.y : 0.0;
        cycle->plunge_z = 2;
        cycle->entry_type = k.leadIn.type;
        cycle->entry_corrector_distance = k.leadIn.corrector;
        cycle->entry_radius = k.leadIn.radius;
        cycle->entry_shift_distance = k.leadIn.shift;
        cycle->exit_type = k.leadOut.type;
        cycle->exit_corrector_distance = k.leadOut.corrector;
        cycle->exit_radius = k.leadOut.radius;
        cycle->exit_shift_distance = k.leadOut.shift;
        cycle->retract_position = k.retractPosition;
        cycle->retract_x = k.retractPoint.x;
        cycle->retract_y = k.retractPoint.y;
        cycle->plunge_type = k.entry.type;
        cycle->plunge_value = k.entry.value.c_str();
        cycle->ramp_angle = k.entry.ramp.c_str();
        cycle->plunge_length = k.entry.length.c_str();
        cycle->inc_plunge = k.D * 0.5;
        for (CTransitionSettings* t : {&definition->strategies->short_transitions, &definition->strategies->long_transitions}) {
            t->approach.SetValue(k.approach);
            t->altitude_type = k.altitude.type;
            if (k.altitude.type == 2)
                t->altitude_value.SetValue(k.altitude.value);
            if (k.altitude.type == 3)
                t->up.SetValue(k.altitude.value);
        }
        if (k.strategy == 8) {
            previous = std::make_unique<CDefUsi>();
            CCycles_fraisage* pc = new CCycles_fraisage(nullptr, CCycles_fraisage::CONTEXT_POCKET, op, 0, 0);
            pc->strategy = 0;
            pc->plunge_position = k.earlierPosition;
            pc->plunge_x = k.earlierPoint.x;
            pc->plunge_y = k.earlierPoint.y;
            previous->SetCycle(pc);
            previous->tool->diameter.SetValue(EarlierDiameter(k.D));
            op->definitions.AddTail(previous.get());
            op->definitions.AddTail(definition);
        }
    }
    ~MatrixRun()
    {
        op->definitions.RemoveAll();
        DeleteElems(slot);
        delete slot;
    }
    BYTE Compute(int levels)
    {
        context = Context(0.0, levels == 1 ? 2.5 : 6.5);
        context->profileSet.AddClosedRuns(*context);
        result = Compute_Strategy_Path(op->path, *context, &op->linkMoves, &slot);
        return result;
    }
};

// The largest gap between the end of a contour element and the start of the next.
double LargestGap(const CGraphicElemList& path, int* count)
{
    double worst = 0.0;
    bool have = false;
    CVector end(0, 0, 0);
    *count = 0;
    for (POSITION pos = path.GetHeadPosition(); pos;) {
        CGraphicElem* e = path.GetNext(pos);
        if (!e->IsContourElement())
            continue;
        CGeometrie* g = static_cast<CGeometrie*>(e);
        // Ends apart by less than the system's tolerance meet.
        const double d = have ? Elem_StartPoint(*g).Dist(end) : 0.0;
        if (d >= GEOM_TOL) {
            ++*count;
            worst = std::max(worst, d);
        }
        end = Elem_EndPoint(*g);
        have = true;
    }
    return worst;
}

bool ClearsArea(int strategy)
{
    return strategy == 0 || strategy == 1 || strategy == 3 || strategy == 8;
}

struct Outcome {
    geos_judge::Verdict verdict;
    int gaps = 0;
    double worstGap = 0.0;
    double islandBandLeft = 0.0;  // island contouring: the largest share of a band left
    bool excursion = false, uncut = false, rapid = false, gap = false, band = false;
    bool Failed() const { return excursion || uncut || rapid || gap || band; }
    std::string Text() const
    {
        char b[160];
        std::snprintf(b, sizeof b, " | gaps %d (%.3f) band left %.3f", gaps, worstGap, islandBandLeft);
        return verdict.Text() + b;
    }
};

// The share of the band round an island (out to the tool's diameter and the allowance) that
// the floor moves leave, where the tool fits round the island.
double BandLeft(const MatrixCase& k, const CGraphicElemList& path, const Shape& island)
{
    const double r = k.D / 2, floor = k.levels == 1 ? -2.0 : -6.0;
    std::vector<std::vector<CVector>> low;
    for (const geos_judge::Move& m : geos_judge::PathMoves(path, FEEDS[0]))
        if (!m.rapid)
            geos_judge::RunsBelow(m, floor, low);
    const Geom cut = geos_judge::Swept(low, r + 0.002);
    const geos_judge::Pocket2D flat = pocket_cases::Flat(k.pocket);
    const Geom region = geos_judge::Region(flat.outline, flat.islands);
    // Where the tool centre may stand, and what a disc from there reaches.
    const Geom reach = geos_judge::Buffer(geos_judge::Buffer(region, -(r + k.allowance)), r);
    const Geom wall = geos_judge::Ring(pocket_cases::Polygon(island));
    // Island contouring leaves the wall's own loop to the wall (what only a disc along the
    // wall's offset reaches is not the islands' band).
    const Geom wallOffset = geos_judge::Buffer(geos_judge::Ring(flat.outline), -(r + k.allowance));
    const Geom wallStrip = geos_judge::Buffer(Geom(GEOSBoundary_r(geos_judge::Ctx(), wallOffset.get())), r + 0.002);
    const Geom band = geos_judge::Difference(
        geos_judge::Intersection(geos_judge::Difference(geos_judge::Buffer(wall, 2 * r + k.allowance - 0.05),
                                                        geos_judge::Buffer(wall, k.allowance + 0.05)),
                                 reach),
        wallStrip);
    const double a = band.Area();
    const double left = geos_judge::Buffer(geos_judge::Difference(band, cut), -0.02).Area();
    // What is left counts as the other measures' uncut area does: above 0.5 mm².
    if (a < 1.0 || left <= 0.5)
        return 0.0;
    return left / a;
}

Outcome RunMatrixCase(const MatrixCase& k, std::string* listing = nullptr)
{
    MatrixRun run(k);
    run.Compute(k.levels);
    if (listing) {
        int i = 0;
        bool have = false;
        CVector end(0, 0, 0);
        for (POSITION p = run.op->path->GetHeadPosition(); p; ++i) {
            CGraphicElem* e = run.op->path->GetNext(p);
            std::string mark;
            if (e->IsContourElement()) {
                CGeometrie* g = static_cast<CGeometrie*>(e);
                if (have && Elem_StartPoint(*g).Dist(end) >= GEOM_TOL)
                    mark = "   <- gap " + std::to_string(Elem_StartPoint(*g).Dist(end));
                end = Elem_EndPoint(*g);
                have = true;
            }
            *listing += std::to_string(i) + " " + path_test::Describe(e) + mark + "\n";
        }
    }
    geos_judge::JudgeOptions o;
    o.r = k.D / 2;
    o.allowance = k.allowance;
    o.top = 0.0;
    o.floor = k.levels == 1 ? -2.0 : -6.0;
    o.rapidFeed = FEEDS[0];
    o.uncut = ClearsArea(k.strategy);
    if (k.strategy == 8) {
        o.earlierRadius = EarlierDiameter(k.D) / 2;
        o.earlierAllowance = 0.0;
    }
    Outcome out;
    out.verdict = geos_judge::Judge(pocket_cases::Flat(k.pocket), *run.op->path, o);
    out.worstGap = LargestGap(*run.op->path, &out.gaps);
    if (k.strategy == 9)
        for (const Shape& island : k.pocket.islands)
            out.islandBandLeft = std::max(out.islandBandLeft, BandLeft(k, *run.op->path, island));
    out.excursion = out.verdict.excursion > 0.001;
    out.uncut = ClearsArea(k.strategy) && out.verdict.uncut > 0.5;
    out.rapid = out.verdict.rapidsInMaterial > 0;
    out.gap = out.gaps > 0;
    out.band = out.islandBandLeft > 0.01;
    return out;
}

// A picture of a case's path over its pocket (MIVO_MATRIX_PICTURE=file.png): walls black,
// floor moves blue, moves above the floor green, rapids red, what is left uncut orange.
void DrawCase(const MatrixCase& k, const std::string& file)
{
    MatrixRun run(k);
    run.Compute(k.levels);
    const geos_judge::Pocket2D flat = pocket_cases::Flat(k.pocket);
    double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
    for (const CVector& p : flat.outline) {
        x0 = std::min(x0, p.x);
        y0 = std::min(y0, p.y);
        x1 = std::max(x1, p.x);
        y1 = std::max(y1, p.y);
    }
    const int W = 900, H = 900, M = 30;
    const double scale = std::min((W - 2 * M) / (x1 - x0), (H - 2 * M) / (y1 - y0));
    std::vector<unsigned char> img(static_cast<size_t>(W * H * 3), 255);
    auto line = [&](const CVector& a, const CVector& b, unsigned char r, unsigned char g, unsigned char bl) {
        const int n = std::max(1, static_cast<int>(a.DistXY(b) * scale));
        for (int i = 0; i <= n; ++i) {
            const double x = a.x + (b.x - a.x) * i / n, y = a.y + (b.y - a.y) * i / n;
            const int X = M + static_cast<int>((x - x0) * scale), Y = H - M - static_cast<int>((y - y0) * scale);
            if (X < 0 || Y < 0 || X >= W || Y >= H)
                continue;
            unsigned char* c = &img[static_cast<size_t>((Y * W + X) * 3)];
            c[0] = r;
            c[1] = g;
            c[2] = bl;
        }
    };
    const double floor = k.levels == 1 ? -2.0 : -6.0;
    std::vector<std::vector<CVector>> low;
    for (const geos_judge::Move& m : geos_judge::PathMoves(*run.op->path, FEEDS[0])) {
        if (!m.rapid)
            geos_judge::RunsBelow(m, floor, low);
        for (size_t i = 0; i + 1 < m.pts.size(); ++i)
            line(m.pts[i], m.pts[i + 1], m.rapid ? 220 : 0, m.rapid ? 0 : m.zmin <= floor + 1e-6 ? 60 : 160,
                 m.rapid ? 0 : m.zmin <= floor + 1e-6 ? 220 : 0);
    }
    auto ring = [&](const std::vector<CVector>& p) {
        for (size_t i = 0; i < p.size(); ++i)
            line(p[i], p[(i + 1) % p.size()], 0, 0, 0);
    };
    ring(flat.outline);
    for (const std::vector<CVector>& is : flat.islands)
        ring(is);
    const double keep = k.D / 2 + k.allowance;
    const Geom region = geos_judge::Region(flat.outline, flat.islands);
    Geom reach = geos_judge::Buffer(geos_judge::Buffer(region, -keep), k.D / 2);
    if (k.strategy == 8) {
        const double e = EarlierDiameter(k.D) / 2;
        reach = geos_judge::Difference(reach, geos_judge::Buffer(geos_judge::Buffer(region, -e), e));
    }
    const Geom left = geos_judge::Buffer(geos_judge::Difference(reach, geos_judge::Swept(low, k.D / 2 + 0.002)), -0.02);
    const Geom edge(GEOSBoundary_r(geos_judge::Ctx(), left.get()));
    const int parts = edge ? GEOSGetNumGeometries_r(geos_judge::Ctx(), edge.get()) : 0;
    for (int i = 0; i < parts; ++i) {
        const GEOSCoordSequence* seq = GEOSGeom_getCoordSeq_r(geos_judge::Ctx(), GEOSGetGeometryN_r(geos_judge::Ctx(), edge.get(), i));
        unsigned n = 0;
        if (!seq || !GEOSCoordSeq_getSize_r(geos_judge::Ctx(), seq, &n))
            continue;
        for (unsigned j = 0; j + 1 < n; ++j) {
            double ax = 0, ay = 0, bx = 0, by = 0;
            GEOSCoordSeq_getXY_r(geos_judge::Ctx(), seq, j, &ax, &ay);
            GEOSCoordSeq_getXY_r(geos_judge::Ctx(), seq, j + 1, &bx, &by);
            line(CVector(ax, ay, 0), CVector(bx, by, 0), 255, 140, 0);
        }
    }
    const std::string ppm = file + ".ppm";
    if (FILE* f = std::fopen(ppm.c_str(), "wb")) {
        std::fprintf(f, "P6 %d %d 255\n", W, H);
        std::fwrite(img.data(), 1, img.size(), f);
        std::fclose(f);
        const std::string cmd = "convert '" + ppm + "' '" + file + "' && rm -f '" + ppm + "'";
        EXPECT_EQ(std::system(cmd.c_str()), 0);
    }
}

std::vector<int> Strategies()
{
    std::vector<int> v(std::begin(STRATEGIES), std::end(STRATEGIES));
    if (const char* only = std::getenv("MIVO_MATRIX_STRATEGIES")) {
        v.clear();
        for (const char* p = only; *p;) {
            char* end = nullptr;
            const long s = std::strtol(p, &end, 10);
            if (end == p) {
                ++p;
                continue;
            }
            v.push_back(static_cast<int>(s));
            p = end;
        }
    }
    return v;
}

int Rounds()
{
    const char* env = std::getenv("MIVO_MATRIX_ROUNDS");
    return env ? std::max(1, std::atoi(env)) : 1;
}

// Messages of the strategies are answered and kept.
struct MessagesKept {
    MessageBoxHandler old;
    MessagesKept()
    {
        old = SetMessageBoxHandler([](const MessageBoxRequest& r) {
            shownMessages.push_back(r.text.GetString());
            return IDOK;
        });
    }
    ~MessagesKept() { SetMessageBoxHandler(old); }
};

}  // namespace strategy_matrix

using namespace strategy_matrix;

TEST(StrategyMatrix, HostileCasesAgainstGeos)
{
    MessagesKept messages;
    const std::vector<int> strategies = Strategies();
    const int perRound = static_cast<int>(strategies.size()) * 6 * 4;
    struct Tally {
        int runs = 0, excursions = 0, uncut = 0, rapids = 0, gaps = 0, bands = 0;
    };
    std::map<std::string, Tally> tally;
    std::vector<std::string> failures;
    int runs = 0;
    for (int round = 0; round < Rounds(); ++round)
        for (int i = 0; i < perRound; ++i) {
            const MatrixCase k = MakeCase(round, i, strategies);
            if (std::getenv("MIVO_MATRIX_PROGRESS"))
                std::fprintf(stderr, "%s\n", k.Text().c_str());
            const auto t0 = std::chrono::steady_clock::now();
            const Outcome o = RunMatrixCase(k);
            if (std::getenv("MIVO_MATRIX_PROGRESS"))
                std::fprintf(stderr, "%d:%d %.1f s %s\n", round, i,
                             std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count(),
                             o.Failed() ? "FAILED" : "");
            ++runs;
            const std::string keys[] = {"strategy " + std::to_string(k.strategy), "entry " + std::to_string(k.entry.type),
                                        "altitude " + std::to_string(k.altitude.type),
                                        "plunge " + std::to_string(k.plungePosition) + " " + k.plungeWhere,
                                        std::string("shape ") + ShapeKindName(k.shapeKind),
                                        "moved " + std::to_string(k.translation), "tool " + std::to_string(static_cast<int>(k.D))};
            for (const std::string& key : keys) {
                Tally& t = tally[key];
                ++t.runs;
                t.excursions += o.excursion;
                t.uncut += o.uncut;
                t.rapids += o.rapid;
                t.gaps += o.gap;
                t.bands += o.band;
            }
            if (o.Failed())
                failures.push_back(k.Text() + " | " + o.Text());
        }
    std::printf("%d cases, %zu failing\n", runs, failures.size());
    for (const auto& [key, t] : tally)
        std::printf("  %-28s %4d runs: %d gouges, %d uncut, %d rapids in material, %d feed gaps, %d island bands left\n",
                    key.c_str(), t.runs, t.excursions, t.uncut, t.rapids, t.gaps, t.bands);
    for (size_t i = 0; i < failures.size() && i < 400; ++i)
        std::printf("  %s\n", failures[i].c_str());
    EXPECT_TRUE(failures.empty()) << failures.size() << " failing cases";
}

// One case by hand: MIVO_MATRIX_CASE=round:index prints its path and its verdict.
TEST(StrategyMatrix, OneCaseByHand)
{
    const char* env = std::getenv("MIVO_MATRIX_CASE");
    if (!env)
        GTEST_SKIP() << "MIVO_MATRIX_CASE=round:index";
    MessagesKept messages;
    int round = 0, index = 0;
    std::sscanf(env, "%d:%d", &round, &index);
    MatrixCase k = MakeCase(round, index, Strategies());
    // MIVO_MATRIX_POSITION=n puts the case's plunge position at n (a distance of 0 but 0).
    if (const char* pos = std::getenv("MIVO_MATRIX_POSITION")) {
        k.plungePosition = std::atoi(pos);
        if (k.plungePosition != 0)
            k.plungeDistance = 0.0;
    }
    std::string listing;
    const Outcome o = RunMatrixCase(k, &listing);
    std::printf("%s\n%s%s\n", k.Text().c_str(), listing.c_str(), o.Text().c_str());
    for (const std::string& m : shownMessages)
        std::printf("message: %s\n", m.c_str());
    if (const char* picture = std::getenv("MIVO_MATRIX_PICTURE"))
        DrawCase(k, picture);
}

namespace strategy_matrix {

// A case of its own: the pocket, the strategy, the tool, the entry and the plunge.
MatrixCase Named(const PocketCase& pocket, int strategy, double D, int entryType, const char* value,
                 const char* ramp, int plungePosition, CVector point = CVector(0, 0, 0), int levels = 1)
{
    MatrixCase k;
    k.strategy = strategy;
    k.D = D;
    k.levels = levels;
    k.step = 0.45;
    k.approach = 1.0;
    k.entry.type = entryType;
    k.entry.value = value;
    k.entry.ramp = ramp;
    k.entry.length = "200%";
    k.plungePosition = plungePosition;
    k.plungePoint = point;
    k.plungeWhere = "given";
    k.pocket = pocket;
    return k;
}

void ExpectClean(const MatrixCase& k)
{
    const Outcome o = RunMatrixCase(k);
    EXPECT_FALSE(o.Failed()) << k.Text() << " | " << o.Text();
    if (o.Failed()) {
        if (const char* picture = std::getenv("MIVO_MATRIX_PICTURE"))
            DrawCase(k, picture);
        if (std::getenv("MIVO_MATRIX_LISTING")) {
            std::string listing;
            RunMatrixCase(k, &listing);
            std::printf("%s", listing.c_str());
        }
    }
    // Island contouring cuts nothing where there is no island.
    if (k.strategy != 9 || !k.pocket.islands.empty())
        EXPECT_GT(o.verdict.cuttingMoves, 0) << k.Text();
}

// The first contour point at the lowest level reached by a vertical move: where the tool
// went down first.
CVector FirstPlunge(const CGraphicElemList& path)
{
    for (POSITION pos = path.GetHeadPosition(); pos;) {
        CGraphicElem* e = path.GetNext(pos);
        if (!e->IsContourElement())
            continue;
        CGeometrie* g = static_cast<CGeometrie*>(e);
        const CVector a = Elem_StartPoint(*g), b = Elem_EndPoint(*g);
        if (a.DistXY(b) < 1e-9 && b.z < a.z && b.z < 0.0)
            return b;
    }
    return CVector(1e300, 1e300, 0);
}

}  // namespace strategy_matrix

// The fixed plunge point "Position Fixe" at X 0 Y 0, the default, where the part lies about
// the origin: outside the pocket, on an island, or inside it where the tool fits. Where the
// tool may not go down the machining is told in French and the tool goes down at the
// automatic position: nothing cuts the part; where it fits the tool goes down there, silently.
TEST(StrategyMatrix, FixedPlungePointWhereTheToolMayNotGo)
{
    PocketCase ring;
    ring.outline = pocket_cases::Rect(-40, -30, 80, 60);
    ring.islands = {pocket_cases::Rect(-10, -10, 20, 20)};  // the origin on the island
    ring.name = "rectangle round the origin, an island on it";
    const PocketCase beside = Moved(ring, CVector(60, 45, 0));     // the origin beyond a corner
    const PocketCase inside = Moved(ring, CVector(-25, 0, 0));     // the origin in the pocket
    for (int strategy : {0, 1, 2, 3, 6, 9})
        for (const PocketCase* p : {static_cast<const PocketCase*>(&ring), &beside, &inside}) {
            shownMessages.clear();
            MessagesKept messages;
            const MatrixCase k = Named(*p, strategy, 10.0, 0, "0", "auto", 0);
            ExpectClean(k);
            if (p == &inside) {
                EXPECT_TRUE(shownMessages.empty()) << k.Text() << ": " << (shownMessages.empty() ? "" : shownMessages[0]);
                if (strategy != 6) {
                    MatrixRun run(k);
                    run.Compute(1);
                    EXPECT_LT(FirstPlunge(*run.op->path).DistXY(CVector(0, 0, 0)), 1e-6) << k.Text();
                }
            } else {
                ASSERT_EQ(shownMessages.size(), 1u) << k.Text();
                EXPECT_NE(shownMessages[0].find("Usinage \xAB"), std::string::npos) << shownMessages[0];
                EXPECT_NE(shownMessages[0].find("point de plong\xE9" "e fixe (X 0.000 Y 0.000)"), std::string::npos)
                    << shownMessages[0];
                EXPECT_NE(shownMessages[0].find("position automatique"), std::string::npos) << shownMessages[0];
            }
        }
}

// The fixed retract point "Position Fixe" of a contour, on an island, beyond the wall, or in
// the pocket where the tool fits: the tool climbed out at it through the part. Where it may not
// go the machining is told and the tool leaves at the pass's end; where it fits the tool leaves
// there, silently.
TEST(StrategyMatrix, FixedRetractPointWhereTheToolMayNotGo)
{
    PocketCase ring;
    ring.outline = pocket_cases::Rect(-40, -30, 80, 60);
    ring.islands = {pocket_cases::Rect(5, -10, 20, 20)};
    ring.name = "rectangle round the origin, an island beside it";
    const struct {
        CVector point;
        bool refused;
    } points[] = {{CVector(15, 0, 0), true}, {CVector(60, 0, 0), true}, {CVector(-38, 0, 0), true},
                  {CVector(-20, 0, 0), false}};
    // The plunge automatic or beside the pass.
    for (int plunge : {1, 2})
        for (const auto& r : points) {
            shownMessages.clear();
            MessagesKept messages;
            MatrixCase k = Named(ring, 6, 10.0, 0, "0", "auto", plunge);
            k.plungeDistance = 2.0;
            k.retractPosition = 0;
            k.retractPoint = r.point;
            ExpectClean(k);
            if (!r.refused) {
                EXPECT_TRUE(shownMessages.empty()) << k.Text() << ": " << (shownMessages.empty() ? "" : shownMessages[0]);
                continue;
            }
            ASSERT_EQ(shownMessages.size(), 1u) << k.Text() << " retract " << r.point.x;
            EXPECT_NE(shownMessages[0].find("point de d\xE9gagement fixe"), std::string::npos) << shownMessages[0];
        }
}

// Both fixed points of a contour refused, the plunge on the island and the retract beyond the
// wall: the user is told of each (the second was kept silent).
TEST(StrategyMatrix, FixedPlungeAndRetractPointsBothRefusedAreBothTold)
{
    PocketCase ring;
    ring.outline = pocket_cases::Rect(-40, -30, 80, 60);
    ring.islands = {pocket_cases::Rect(5, -10, 20, 20)};
    ring.name = "rectangle round the origin, an island beside it";
    shownMessages.clear();
    MessagesKept messages;
    MatrixCase k = Named(ring, 6, 10.0, 0, "0", "auto", 0, CVector(15, 0, 0));
    k.retractPosition = 0;
    k.retractPoint = CVector(60, 0, 0);
    ExpectClean(k);
    ASSERT_EQ(shownMessages.size(), 2u) << k.Text();
    const std::string both = shownMessages[0] + shownMessages[1];
    EXPECT_NE(both.find("point de plong\xE9" "e fixe (X 15.000 Y 0.000)"), std::string::npos) << both;
    EXPECT_NE(both.find("point de d\xE9gagement fixe (X 60.000 Y 0.000)"), std::string::npos) << both;
}

// Letters whose arch joins the stem by a neck narrower than a 3 mm tool (h, n, m), pocketed
// from a fixed point in the stem in three levels: the later rounds of loop chaining cut the
// stem's small loop by the neck again each round and never the arch (169 mm² of an h left).
TEST(StrategyMatrix, EscargotReachesTheArchBeyondANeck)
{
    MessagesKept messages;
    for (char letter : {'h', 'n', 'm'})
        for (double em : {45.0, 51.0, 57.0}) {
            PocketCase p;
            ASSERT_TRUE(pocket_cases::Letter(0, letter, em, p));
            for (int strategy : {0, 1}) {
                MatrixCase k = Named(p, strategy, 3.0, 1, "90", "auto", 0, PointWhereToolFits(p, 1.5), 3);
                k.levels = 3;
                k.step = 0.3;
                k.altitude.type = 3;
                k.altitude.value = 1.0;
                ExpectClean(k);
            }
        }
}

// Plunge milling with its fixed point on an island: the rounds of loop chaining ended (they
// came again for ever, each plunging at the same loops) and nothing goes into the island.
TEST(StrategyMatrix, PlungeMillingWithTheFixedPointOnAnIsland)
{
    PocketCase p;
    p.outline = pocket_cases::Rect(0, 0, 32.11, 24.7);
    p.islands = {pocket_cases::Rect(12.84, 5.94, 6, 6), pocket_cases::Circle(25.7, 15.76, 3)};
    p.name = "rectangle with two islands";
    MessagesKept messages;
    ExpectClean(Named(Moved(p, CVector(1e4, 1e4, 0)), 2, 6.0, 0, "0", "auto", 0, CVector(10015.8, 10008.9, 0), 3));
}

// Entries into the material that left the pocket: a ramp before the attack along the pass's
// start out of an L (24 mm), a letter g (9.95 mm), a star (7.4 mm); helices of 4 and 20 mm
// centred on the pass's start (1 and 9 mm beyond the wall); legs back and forth across a slot.
// Each entry kind on every strategy that takes it stays in the region at feed, with nothing
// left to cut and no gap between feed moves.
TEST(StrategyMatrix, EntriesStayInTheRegion)
{
    PocketCase l;
    l.outline = pocket_cases::LShape(110, 70, 22);
    l.name = "L 110 x 70, legs 22";
    PocketCase g;
    ASSERT_TRUE(pocket_cases::Letter(0, 'g', 160.0, g));
    PocketCase star;
    star.outline = pocket_cases::Star(5, 45.0, 20.0, 0.3);
    star.name = "star 5 45/20";
    PocketCase slot;
    slot.outline = pocket_cases::Slot(90.0, 13.0);
    slot.name = "slot 90 x 13";
    struct Entry {
        int type;
        const char* value;
        const char* ramp;
    };
    const Entry entries[] = {{1, "auto", "3\xB0"}, {1, "90", "5\xB0"}, {2, "100%", "5\xB0"}, {3, "100%", "10\xB0"},
                             {4, "4", "5\xB0"},    {4, "20", "5\xB0"}, {5, "0", "5\xB0"},    {5, "90", "3\xB0"}};
    MessagesKept messages;
    for (const PocketCase* p : {&l, &g, &star, &slot})
        for (int strategy : {0, 1, 3, 6, 8, 9})
            for (const Entry& e : entries)
                for (int position : {1, 2})
                    ExpectClean(Named(*p, strategy, 10.0, e.type, e.value, e.ramp, position, CVector(0, 0, 0),
                                      position == 1 ? 3 : 1));
}

// The sweep of a letter g with every entry but the vertical plunge machined one of its regions
// (994.5 mm2 left), and its ramp on the path left feed gaps of up to 45 mm; short transitions
// lifting by 1 mm crossed at the rapid feed 1 mm over the floor of a 6.1 x 20 slot through
// material the passes had not cut.
TEST(StrategyMatrix, SweepOfEveryRegionAndItsTransitions)
{
    PocketCase g;
    ASSERT_TRUE(pocket_cases::Letter(0, 'g', 140.0, g));
    MessagesKept messages;
    for (int type = 0; type <= 5; ++type)
        for (int sens : {0, 2}) {
            MatrixCase k = Named(g, 3, 10.0, type, type == 4 ? "80%" : type == 1 || type == 5 ? "0" : "100%", "5\xB0", 1);
            k.sens = sens;
            ExpectClean(k);
        }
    PocketCase slot;
    slot.outline = pocket_cases::Rect(0, 0, 20.0, 6.1);
    slot.name = "slot 6.1 x 20";
    for (int sens : {0, 1, 2}) {
        MatrixCase k = Named(slot, 3, 6.0, 0, "0", "auto", 1);
        k.step = 0.1;
        k.sens = sens;
        k.altitude.type = 3;
        k.altitude.value = 1.0;
        ExpectClean(k);
    }
}

// Rest roughing gives the same cut whatever the earlier cycle's plunge point (fixed at the
// origin, in the pocket, on an island; automatic) and wherever the part lies: before, with its
// plunge at the origin it left 103.7 mm2 by an island 5.99 from the wall, cut 1.07 and 1.02 mm
// into the letters R and B with a 10 mm tool, and a pocket whose island lay 10 mm from the
// origin got no cut at all. Judged each time, and the floor swept compared between the cases.
TEST(StrategyMatrix, RestRoughingWhateverTheEarlierPlungeAndWhereThePartLies)
{
    PocketCase wall;
    wall.outline = pocket_cases::Rect(0, 0, 90, 60);
    wall.islands = {pocket_cases::Rect(30, 5.99, 25, 20)};
    wall.name = "rectangle with an island 5.99 from the wall";
    PocketCase r, b;
    ASSERT_TRUE(pocket_cases::Letter(0, 'R', 171.0, r));
    ASSERT_TRUE(pocket_cases::Letter(0, 'B', 171.0, b));
    PocketCase away;
    away.outline = pocket_cases::Rect(10, -30, 80, 60);
    away.islands = {pocket_cases::Circle(50, 0, 12)};
    away.name = "rectangle with an island 10 from the origin";
    MessagesKept messages;
    for (const PocketCase* p : {&wall, &r, &b, &away}) {
        double reference = -1.0;
        for (const CVector& t : Translations()) {
            const PocketCase moved = Moved(*p, t);
            const CVector earlier[] = {CVector(0, 0, 0), PointWhereToolFits(moved, 10.0), PointInMaterial(moved)};
            for (int position : {0, 1})
                for (const CVector& e : earlier) {
                    MatrixCase k = Named(moved, 8, 10.0, 0, "0", "auto", 1);
                    k.earlierPosition = position;
                    k.earlierPoint = e;
                    const Outcome o = RunMatrixCase(k);
                    EXPECT_FALSE(o.Failed()) << k.Text() << " | " << o.Text();
                    // The same floor cut, measured as the area the tool sweeps there.
                    MatrixRun run(k);
                    run.Compute(1);
                    std::vector<std::vector<CVector>> low;
                    for (const geos_judge::Move& m : geos_judge::PathMoves(*run.op->path, FEEDS[0]))
                        if (!m.rapid)
                            geos_judge::RunsBelow(m, -2.0, low);
                    const double area = geos_judge::Swept(low, 5.0).Area();
                    EXPECT_GT(area, 1.0) << k.Text();
                    if (reference < 0.0)
                        reference = area;
                    EXPECT_NEAR(area, reference, 0.5) << k.Text();
                }
        }
    }
}

// Island contouring with a 10 mm tool: three islands, islands whose first loop meets the wall's
// (it dropped them: of three islands one got loops, an island by the wall none), and letters
// whose counters the tool passes on some sides only (8, and o with a 20 mm tool): every band
// the tool reaches round an island is cut.
TEST(StrategyMatrix, IslandContouringRoundEveryIsland)
{
    PocketCase three;
    three.outline = pocket_cases::Rect(0, 0, 120, 80);
    three.islands = {pocket_cases::Circle(28, 40, 10), pocket_cases::Rect(52, 30, 18, 18), pocket_cases::Circle(95, 22, 7)};
    three.name = "three islands";
    PocketCase byWall;
    byWall.outline = pocket_cases::Rect(0, 0, 80, 60);
    byWall.islands = {pocket_cases::Rect(15, 6, 22, 22), pocket_cases::Circle(60, 48, 8)};
    byWall.name = "islands 6 and 4 from the wall";
    std::vector<PocketCase> shapes{three, byWall};
    for (char code : {'8', 'o'}) {
        PocketCase letter;
        ASSERT_TRUE(pocket_cases::Letter(0, code, code == 'o' ? 235.0 : 124.0, letter));
        shapes.push_back(letter);
    }
    MessagesKept messages;
    for (const PocketCase& p : shapes)
        for (int sens : {0, 1})
            for (int position : {0, 1}) {
                MatrixCase k = Named(p, 9, p.name[0] == 'l' && p.name[7] == 'o' ? 20.0 : 10.0, 0, "0", "auto", position);
                k.sens = sens;
                ExpectClean(k);
            }
}
