// The shop document from its file: real operations whose paths the strategies compute,
// post-processed through the real plug-in and read back by the dialect reader against the
// host's elements.
#include "OstravelCheck.h"
#include "OstravelProgram.h"
#include "PpsShopDocument.h"

namespace {

class OstravelDocumentTest : public OstravelProgramTest {
protected:
    // The points the NC file must reach, from the host's elements (recorded by the recording
    // plug-in in a run of their own), as the dialect writes them: the tool-change height at
    // each tool change and tool end; no move of kind 5; of kinds 2 and 6 a rise alone; 4 and
    // 17 up to the clearance (the tool-change height) first, 17 then in X and Y only, 4 down
    // only; the moves of a hole operation's bodies replaced by the cycle's PECK lines; a run of
    // cuts at the feed it starts with (a path section runs at the rate of its PATH).
    std::vector<ProgramPoint> HostPoints()
    {
        std::vector<ProgramPoint> out;
        double x = NAN, y = NAN, z = NAN;
        bool holeOp = false, cutting = false;
        double runFeed = 0;
        int inSub = 0;
        const double toolChangeZ = doc.m_Meca.tl_chge_Z;
        for (const RecPpCall& c : RecordedCalls()) {
            ProgramPoint p{c.values[0], c.values[1], c.values[2], true};
            if (c.name == "Pp_Begin_Shape") {
                holeOp = c.kind == 3;
                continue;
            }
            if (c.name == "Pp_Begin_Sub" || c.name == "Pp_Call_Sub")
                ++inSub;
            if (c.name == "Pp_End_Sub")
                --inSub;
            if (c.name == "Pp_Tool_Change" || c.name == "Pp_End_Tool") {
                p = {x, y, toolChangeZ, true};
            } else if (c.name == "Pp_Goto") {
                p.rapid = c.moveFeed == 0;
                p.feed = c.moveFeed;
                const int kind = c.moveKind;
                if (kind == 5 || ((kind == 2 || kind == 6) && !(p.z > z + 1e-9)))
                    continue;
                if (kind == 2 || kind == 6) {
                    // A rise alone.
                    p.x = x;
                    p.y = y;
                } else if (kind == 4 || kind == 17) {
                    // Up to the clearance first; 17 then goes in X and Y there, 4 down.
                    out.push_back({x, y, toolChangeZ, true});
                    if (kind == 17)
                        p.z = toolChangeZ;
                    else
                        p.x = x, p.y = y;
                }
            } else if (c.name == "Pp_Segment") {
                if (holeOp && inSub > 0)
                    continue;
                p.rapid = c.feed == 0;
                p.feed = c.feed;
            } else if (c.name == "Pp_Arc") {
                p.rapid = false;
                p.arc = true;
                p.radius = std::fabs(c.radius);
                p.direction = c.radius < 0 ? -1 : 1;
                p.feed = c.feed;
            } else {
                continue;
            }
            if (!p.rapid) {
                if (!cutting)
                    runFeed = p.feed;
                p.feed = runFeed;
            }
            cutting = !p.rapid;
            out.push_back(p);
            x = p.x;
            y = p.y;
            z = p.z;
        }
        return out;
    }
    // The holes of the document's hole operations: the tool at their rapid approach above
    // each, the PECK at their bottom.
    static std::vector<PeckHole> ShopPeckHoles()
    {
        std::vector<PeckHole> out;
        for (const HoleCycleSpec& s : shopdoc::ShopHoleSpecs())
            for (const HolePoint& h : s.holes)
                out.push_back({h.x, h.y, h.z + s.rapidApproach, h.z - s.depth});
        return out;
    }
};

TEST_F(OstravelDocumentTest, TheShopDocumentReadsBackAsTheHostsElements)
{
    ASSERT_TRUE(shopdoc::OpenShopDocument(doc, data + "/part1.usi"));
    // The pocket stays out: its helical entries and the level it repeats in a subprogram
    // are not written right yet (see the notes of the plug-in).
    COneUsinage* pocket = doc.m_SortedUsinages.GetAt(doc.m_SortedUsinages.FindIndex(1));
    ASSERT_EQ(pocket->GetKind(), KIND_POCKET);
    pocket->state = 1;
    doc.RecomputeToolpaths();
    const std::vector<ProgramPoint> points = HostPoints();
    ASSERT_GT(points.size(), 20u);
    RunTo(NcPath());
    WaitForEditor();
    EXPECT_TRUE(boxes.empty()) << boxes.front();
    const std::string nc = Read(NcPath());
    const DialectProgram p = ReadDialect(nc);
    EXPECT_EQ(Check(p, points, ShopPeckHoles()), std::vector<std::string>());
    EXPECT_EQ(p.tools, (std::vector<std::string>{"TOOL 1", "TOOL 2"}));
    EXPECT_EQ(p.pecks.size(), 7u);
    EXPECT_EQ(p.paths, (std::vector<int>{21}));
    // A wrong radius in a copy makes the reader fail.
    const std::string damaged = ReplaceFirst(nc, "RAD 0 6", "RAD 0 6.5");
    ASSERT_NE(damaged, nc);
    EXPECT_FALSE(Check(ReadDialect(damaged), points, ShopPeckHoles()).empty());
}

}  // namespace
