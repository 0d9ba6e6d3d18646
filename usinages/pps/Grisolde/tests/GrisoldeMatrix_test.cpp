// The NC matrix through the shipped panel centre (pp_config/Grisolde_Panneaux.dpp): every document
// of the matrix in millimetres and in inches, read back by the panel reader of the tests (written
// from the panel program's grammar) and compared with the host's path.
#include "PanelReader.h"
#include "PpsMatrix.h"
#include "PpsPluginRunTest.h"
#include "PpsShopDocument.h"

#include <algorithm>
#include <cmath>
#include <iostream>

namespace {

// The panel program's motion: each contour from its start point (a positioning), its lines and
// arcs at the feed of the routing block that names it; the arcs sampled along their length.
std::vector<Rs274Move> PanelMotion(const PanelProgram& p)
{
    std::vector<Rs274Move> out;
    for (const auto& c : p.contours) {
        double feed = 0;
        for (const PanelBlock& b : p.blocks)
            if (b.number == 105 && b.contour == c.first)
                feed = std::atof(b.Value("F_").c_str());
        Rs274Point at{};
        for (const PanelElement& e : c.second) {
            Rs274Move m;
            m.end = {e.x, e.y, e.z};
            if (e.kind == 'P') {
                m.kind = Rs274Move::Traverse;
                m.samples.push_back(m.end);
            } else if (e.kind == 'L') {
                m.kind = Rs274Move::Feed;
                m.feed = feed;
                m.samples.push_back(m.end);
            } else {
                m.kind = Rs274Move::Arc;
                m.feed = feed;
                double cx = 0, cy = 0;
                if (!panel::ArcCentre(at.x, at.y, e.x, e.y, e.r, e.ds, cx, cy)) {
                    m.samples.push_back(m.end);
                } else {
                    const double a0 = std::atan2(at.y - cy, at.x - cx);
                    double sweep = std::atan2(e.y - cy, e.x - cx) - a0;
                    const double sense = e.ds == 1 ? 1 : -1;
                    while (sense * sweep <= 1e-9)
                        sweep += sense * 2 * M_PI;
                    const int n = std::max(4, static_cast<int>(std::ceil(std::fabs(sweep) * e.r / 0.02)));
                    for (int i = 1; i <= n; ++i) {
                        const double t = static_cast<double>(i) / n, a = a0 + sweep * t;
                        m.samples.push_back({cx + e.r * std::cos(a), cy + e.r * std::sin(a), at.z + (e.z - at.z) * t});
                    }
                    m.samples.back() = m.end;
                }
            }
            at = m.end;
            out.push_back(m);
        }
    }
    return out;
}

// The comparison the panel program allows: its contours carry the host's approach and retract
// moves as elements at the routing feed, so its points are held against the whole path (rapids
// included) by brute force: every programmed point lies on the path (within the host's chord
// tolerance of 0.01 and the words' 0.0005), and every cut of the path ends at a programmed point.
struct PanelFindings {
    int cutsMissing = 0, pointsOff = 0;
    double largest = 0;
};
double SegmentDistance(const Rs274Point& p, const Rs274Point& a, const Rs274Point& b)
{
    const double dx = b.x - a.x, dy = b.y - a.y, dz = b.z - a.z, l = dx * dx + dy * dy + dz * dz;
    double t = l > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy + (p.z - a.z) * dz) / l : 0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(p.x - a.x - t * dx, p.y - a.y - t * dy, p.z - a.z - t * dz);
}
PanelFindings PanelAgainstPath(const std::vector<CamMove>& cam, const std::vector<Rs274Move>& program)
{
    PanelFindings f;
    for (const Rs274Move& m : program)
        for (const Rs274Point& p : m.samples) {
            double best = 1e300;
            for (const CamMove& c : cam) {
                Rs274Point from = c.start;
                for (const Rs274Point& q : c.samples) {
                    best = std::min(best, SegmentDistance(p, from, q));
                    from = q;
                }
                if (c.samples.empty())
                    best = std::min(best, SegmentDistance(p, c.start, c.end));
            }
            f.largest = std::max(f.largest, best);
            f.pointsOff += best > 0.011 ? 1 : 0;
        }
    for (const CamMove& c : cam) {
        if (c.rapid)
            continue;
        bool reached = false;
        for (const Rs274Move& m : program)
            for (const Rs274Point& p : m.samples)
                reached = reached || std::hypot(p.x - c.end.x, p.y - c.end.y, p.z - c.end.z) <= 0.001;
        f.cutsMissing += reached ? 0 : 1;
    }
    return f;
}

class GrisoldeMatrixRun : public PpsPluginRunTest {
protected:
    void SetUp() override
    {
        SetUpPlugin("grisolde_matrix", "Grisolde.dll");
        doc.m_Meca.max_feed_rate = 6000;
        dpp = data + "/panel.dpp";
        std::filesystem::copy_file(MIVO_PP_CONFIG_DIR "/Grisolde_Panneaux.dpp", dpp,
                                   std::filesystem::copy_options::overwrite_existing);
        doc.m_Meca.pp_options = (dpp + " -m:3 ").c_str();
    }
    std::string NcPath() const { return data + "/NC_Programs/part1.MPR"; }
    std::string dpp;
};

// The panel program names one feed per contour (the routing block's F_, the last feed set): the
// matrix's plunges at 300 and cuts at 500 of one contour are counted as feed errors, and its
// approach and retract elements against the path's rapids, both reported, not failed.
// Holes are drilling blocks (102) standing for the drilling moves, and a panel program has no
// unit word: the shipped centre writes the document's units (its Units 0), so an inch document
// is compared in inches.
class GrisoldeMatrixTest : public PpsMatrix<GrisoldeMatrixRun> {};

TEST_F(GrisoldeMatrixTest, EveryDocumentInMillimetresAndInches)
{
    ForEachDocument([&](const PpsMatrixCase& k, int, const std::string& name) {
        const std::vector<CamMove> cam = CamPath_FromCalls(RecordedCalls(), 0.02);
        std::error_code ec;
        std::filesystem::remove(NcPath(), ec);
        RunTo(NcPath());
        SetUnits(0);
        const std::string nc = Read(NcPath());
        EXPECT_TRUE(Messages().empty()) << Messages().front();
        const PanelProgram p = panel::Read(CrLfLines(nc));
        Rs274Motion m;
        m.accepted = p.error.empty();
        m.moves = PanelMotion(p);
        EXPECT_TRUE(p.error.empty()) << p.error << "\n" << nc;
        const MotionComparison c = Motion_Compare(cam, m.moves);
        const bool holes = k.builder == 4;
        for (const std::string& n : c.notes)
            std::cout << "  " << n << "\n";
        // The row gives the brute-force findings: the largest distance of a programmed point
        // from the path, the cuts not reached and the points off the path.
        MotionComparison row = c;
        if (!holes) {
            const PanelFindings f = PanelAgainstPath(cam, m.moves);
            EXPECT_EQ(f.cutsMissing, 0) << nc;
            EXPECT_EQ(f.pointsOff, 0) << nc;
            EXPECT_LT(f.largest, 0.011) << nc;
            row.largest = f.largest;
            row.missing = f.cutsMissing;
            row.extra = f.pointsOff;
        }
        Rs274_Report("Grisolde (panel reader)", name, m, row);
        WaitForLog(telvoLog, 300);
    });
}

// The V-carved text of the data folder, which suits the panel centre: the panel reader takes its
// program whole, every programmed point lies on the host's path, polylines included, and every
// cut of the path ends at a programmed point.
TEST_F(GrisoldeMatrixTest, TheShippedVCarvedTextLiesOnTheHostsPath)
{
    ASSERT_TRUE(shopdoc::OpenTestDocument(doc, MIVO_PP_CONFIG_DIR "/../data/texte_vcarve.usi", data + "/part1.usi"));
    const std::vector<CamMove> cam = CamPath_FromCalls(RecordedCalls(), 0.02);
    ASSERT_FALSE(cam.empty());
    std::error_code ec;
    std::filesystem::remove(NcPath(), ec);
    RunTo(NcPath());
    const std::string nc = Read(NcPath());
    EXPECT_TRUE(Messages().empty()) << Messages().front();
    const PanelProgram p = panel::Read(CrLfLines(nc));
    EXPECT_TRUE(p.error.empty()) << p.error;
    Rs274Motion m;
    m.accepted = p.error.empty();
    m.moves = PanelMotion(p);
    const PanelFindings f = PanelAgainstPath(cam, m.moves);
    EXPECT_EQ(f.cutsMissing, 0);
    EXPECT_EQ(f.pointsOff, 0);
    EXPECT_LT(f.largest, 0.011);
    MotionComparison row;
    row.largest = f.largest;
    row.missing = f.cutsMissing;
    row.extra = f.pointsOff;
    Rs274_Report("Grisolde (panel reader)", "texte_vcarve.usi", m, row);
}

// Generated documents (random operations, feeds, compensation, calls and cycles) through the
// shipped panel centre: the panel reader takes every program and, where no hole operation
// stands, its points lie on the host's path and reach every cut.
TEST_F(GrisoldeMatrixTest, GeneratedDocumentsLieOnTheHostsPath)
{
    ForEachGenerated(60, [&]() {
        const std::vector<CamMove> cam = CamPath_FromCalls(RecordedCalls(), 0.02);
        std::error_code ec;
        std::filesystem::remove(NcPath(), ec);
        RunTo(NcPath());
        const std::string nc = Read(NcPath());
        EXPECT_TRUE(Messages().empty()) << Messages().front();
        const PanelProgram p = panel::Read(CrLfLines(nc));
        EXPECT_TRUE(p.error.empty()) << p.error << "\n" << nc;
        if (!hostileHoles) {
            const PanelFindings f = PanelAgainstPath(cam, PanelMotion(p));
            EXPECT_EQ(f.cutsMissing, 0) << nc;
            EXPECT_EQ(f.pointsOff, 0) << nc;
            EXPECT_LT(f.largest, 0.011) << nc;
        }
        WaitForLog(telvoLog, 300);
    });
}

} // namespace
