// The motion of Druvane's CL files against the path the host handed the plug-in, within
// 0.001 mm: the file read by the CL reader of the tests (APT records, no RS274NGC), its records
// turned into the pieces of motion of the rs274 reader (circles about their centres, sampled
// along their length) and compared as the Nexolin programs played by rs274 are
// (docs/BENCHMARKS.md).
#include "DruvaneEndToEnd.h"
#include "PpsMatrix.h"
#include "PpsShopDocument.h"
#include "Rs274Check.h"

#include <cmath>
#include <iostream>

namespace {

// The CL file's records as the pieces of motion of the rs274 reader.
std::vector<Rs274Move> Motion(const ClProgram& p)
{
    std::vector<Rs274Move> out;
    Rs274Point at{NAN, NAN, NAN};
    for (const ClMove& c : p.moves) {
        if (c.kind == ClMove::Hole)
            continue;
        Rs274Move m;
        m.end = {c.x, c.y, c.z};
        m.line = c.line;
        m.kind = c.rapid ? Rs274Move::Traverse : c.kind == ClMove::Circle ? Rs274Move::Arc : Rs274Move::Feed;
        m.feed = c.rapid ? 0 : c.feed;
        if (c.kind == ClMove::Circle && !std::isnan(at.x)) {
            // Every 0.02 mm, as the host's path is sampled: a letter's arc of a tenth of a
            // millimetre sampled coarser is off its own chords by more than the tolerance.
            Rs274_SampleArc(m, at, c.cx, c.cy, Rs274_ArcSweep(at, m.end, c.cx, c.cy, c.sense > 0 ? 1 : -1, false), 0.02);
        } else {
            m.samples.push_back(m.end);
        }
        out.push_back(m);
        at = m.end;
    }
    return out;
}

class DruvaneClMotionTest : public DruvaneEndToEndTest {};

// A helical entry of five turns, arcs of the X-Y plane (one of each sense), an arc of the X-Z
// plane, two tools.
TEST_F(DruvaneClMotionTest, HelicesArcsOfTwoPlanesAndTwoTools)
{
    mill = Mill();
    drill = Drill();
    PpsTestOperation* op = MillingOp(mill, 14, 10, 2);
    for (int i = 0; i < 10; ++i) {
        const double z0 = 2 - 0.5 * i, z1 = z0 - 0.5;
        const double x0 = i % 2 ? 10 : 14, x1 = i % 2 ? 14 : 10;
        op->path->AddTail(new CSpline_type(CVector(x0, 10, z0), CVector(x1, 10, z1), 1, CVector(12, 10, z0)));
    }
    Segment(op, CVector(14, 10, -3), CVector(30, 10, -3));
    Arc(op, CVector(30, 10, -3), CVector(40, 10, -3), -1, CVector(35, 10, -3));
    Arc(op, CVector(40, 10, -3), CVector(50, 10, -3), 1, CVector(45, 10, -3));
    Finish(op, 50, 10, -3);
    op = MillingOp(drill, 50, 15, -2);
    op->path->AddTail(new CArc_type(CVector(50, 15, -2), CVector(53, 15, 1), CVector(56, 15, -2)));
    Finish(op, 56, 15, -2);

    const std::vector<CamMove> cam = CamPath_FromCalls(RecordedCalls());
    const std::string cl = RunProgram();
    const ClProgram p = ReadCl(cl);
    EXPECT_TRUE(p.errors.empty()) << p.errors.front();
    const Rs274Motion m = Rs274_FromReader(Motion(p), p.errors.empty());
    const MotionComparison c = Rs274_Compare(cam, m, false);
    Rs274_Report("Druvane (CL reader)", "helix of 5 turns, arcs G17 and G18, two tools", m, c);
    EXPECT_EQ(c.missing, 0);
    EXPECT_EQ(c.extra, 0);
    EXPECT_EQ(c.feedErrors, 0);
    // The helix and the arc of the X-Z plane go out as the points the host computes at its split
    // tolerance (0.01 unless a plug-in sets another; Druvane sets none): within it of the path.
    EXPECT_LT(c.largest, 0.0101);
    EXPECT_EQ(p.tools, (std::vector<int>{1, 2}));
}

// The milling examples of the data folder that suit the "Fraiseuse APT" (the V-carved and the
// engraved texts, the dome's parallel planes): each CL file read whole and played move for
// move as the host's path, polylines and facets included.
TEST_F(DruvaneClMotionTest, TheShippedMillingExamplesPlayAsTheHostsPath)
{
    int n = 0;
    for (const char* file : {"texte_vcarve.usi", "texte_grave.usi", "dome_plans_paralleles.usi"}) {
        SCOPED_TRACE(file);
        ASSERT_TRUE(shopdoc::OpenTestDocument(doc, MIVO_PP_CONFIG_DIR "/../data/" + std::string(file),
                                              data + "/part" + std::to_string(++n) + ".usi"));
        const std::vector<CamMove> cam = CamPath_FromCalls(RecordedCalls());
        ASSERT_FALSE(cam.empty());
        const std::string cl = RunProgram();
        const ClProgram p = ReadCl(cl);
        EXPECT_TRUE(p.errors.empty()) << p.errors.front();
        const Rs274Motion m = Rs274_FromReader(Motion(p), p.errors.empty());
        const MotionComparison c = Rs274_Compare(cam, m);
        Rs274_ExpectFaithful(c, file);
        Rs274_Report("Druvane (CL reader)", file, m, c);
    }
}

// The NC matrix through Druvane: every document of the matrix in millimetres and in inches (the
// CL file in the document's unit), read by the CL reader of the tests and compared with the
// host's path. Its drilling cycles (CYCLE/DRILL records) stand for the holes' moves: the
// drilling document is reported, not failed.
class DruvaneMatrixTest : public PpsMatrix<DruvaneRunTest> {
protected:
    void SetUp() override
    {
        PpsMatrix<DruvaneRunTest>::SetUp();
        cycleRecords = true;
    }
};

TEST_F(DruvaneMatrixTest, EveryDocumentInMillimetresAndInches)
{
    PpsMatrixDialect d;
    d.label = "Druvane (CL reader)";
    // Compared in the file's unit: an inch document's within 0.001 mm in inches.
    d.hostPath = [&](int units) { return CamPath_FromCalls(RecordedCalls(), units ? 0.02 / 25.4 : 0.02); };
    d.tolerance[1] = 0.001 / 25.4;
    d.run = [&]() { return RunCl(); };
    d.read = [&](const std::string& cl) {
        const ClProgram p = ReadCl(cl);
        EXPECT_TRUE(p.errors.empty()) << p.errors.front() << "\n" << cl;
        return Rs274_FromReader(Motion(p), p.errors.empty());
    };
    RunMatrix(d);
}

// Generated documents (random operations, feeds, compensation, calls and cycles): the CL reader
// takes every file and its motion is the host's path wherever no cycle record stands for holes.
TEST_F(DruvaneMatrixTest, GeneratedDocumentsPlayAsTheHostsPath)
{
    ForEachGenerated(60, [&]() {
        // A feed below the feed word's unit is written as one unit.
        std::vector<CamMove> cam = CamPath_FromCalls(RecordedCalls(), 0.02);
        for (CamMove& m : cam)
            if (!m.rapid && m.feed > 0 && m.feed < 1)
                m.feed = 1;
        const std::string cl = RunCl();
        const ClProgram p = ReadCl(cl);
        EXPECT_TRUE(p.errors.empty()) << p.errors.front() << "\n" << cl;
        if (!hostileHoles) {
            const MotionComparison c = Motion_Compare(cam, Motion(p));
            for (const std::string& n : c.notes)
                ADD_FAILURE() << n;
            EXPECT_EQ(c.missing + c.extra + c.feedErrors, 0) << cl;
        }
    });
}

}  // namespace
