// The end-to-end program: the CL file equal to the expected file, and read back by the
// independent reader against the elements the host gives for the same document.
#include "DruvaneEndToEnd.h"

namespace {

TEST_F(DruvaneEndToEndTest, TheProgramIsTheExpectedFileAndReadsBackAsTheHostsElements)
{
    BuildEndToEndProgram();
    const std::string cl = RunProgram();
    EXPECT_FALSE(IsLoaded(MIVO_DRUVANE_PLUGIN));
    EXPECT_TRUE(Messages().empty()) << Messages().front();
    if (getenv("DRUVANE_WRITE_EXPECTED"))
        std::ofstream(getenv("DRUVANE_WRITE_EXPECTED"), std::ios::binary) << ReplaceFirst(cl, ClPath(), "@CL_PATH@");
    // The expected file holds "@CL_PATH@" where the run writes the path of its CL file.
    EXPECT_EQ(cl, ReplaceFirst(Read(MIVO_DRUVANE_FIXTURES "/expected_run.apt"), "@CL_PATH@", ClPath()));
    EXPECT_EQ(Read(telvoLog), ClPath() + "\n");

    const ClProgram p = ReadCl(cl);
    EXPECT_EQ(p.path, ClPath());
    EXPECT_EQ(p.partno, "P1");
    const std::vector<HostMove> host = HostMoves();
    ASSERT_GT(host.size(), 40u);
    EXPECT_EQ(Compare(p, host, specs, 0.01), std::vector<std::string>());
    EXPECT_EQ(p.tools, (std::vector<int>{1, 2}));
    EXPECT_EQ(p.cutters, (std::vector<double>{3, 2.5}));
    // The deep drilling without pauses and the two-phase operation: their first hole's body
    // defined, called at their second hole.
    EXPECT_EQ(p.defined, 2);
    EXPECT_EQ(p.called, 2);
}

} // namespace

namespace {

TEST_F(DruvaneEndToEndTest, TheReaderFailsOnAWrongNumberOrADroppedRecord)
{
    BuildEndToEndProgram();
    const std::string cl = RunProgram();
    const std::vector<HostMove> host = HostMoves();
    ASSERT_EQ(Compare(ReadCl(cl), host, specs, 0.01), std::vector<std::string>());
    auto fails = [&](const std::string& from, const std::string& to) {
        const size_t at = cl.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        std::string copy = cl;
        copy.replace(at, from.size(), to);
        return !Compare(ReadCl(copy), host, specs, 0.01).empty();
    };
    // Wrong numbers: a coordinate, an arc's radius and sense, a feed, a hole, a relative move,
    // a cycle's depth.
    EXPECT_TRUE(fails("GOTO / 37., 0., -2.", "GOTO / 37.000000002, 0., -2."));
    EXPECT_TRUE(fails("CIRCLE / 3., 0., -2.,0.,0.,1., 3.", "CIRCLE / 3., 0., -2.,0.,0.,1., 3.5"));
    EXPECT_TRUE(fails("CIRCLE / 3., 0., -2.,0.,0.,1., 3.", "CIRCLE / 3., 0., -2.,0.,0.,-1., 3."));
    EXPECT_TRUE(fails("FEDRAT /500", "FEDRAT /50"));
    EXPECT_TRUE(fails("GOTO / 35., 5., 2.", "GOTO / 35., 6., 2."));
    EXPECT_TRUE(fails("GODLTA /0.,0., -6.", "GODLTA /0.,0., -6.5"));
    EXPECT_TRUE(fails("CYCLE / REAM, DEPTH, 8.", "CYCLE / REAM, DEPTH, 9."));
    EXPECT_TRUE(fails("GOTO / 10., 10., -4.", "GOTO / 10., 10.x, -4."));
    // Dropped records: a move, an arc, a feed, a rapid, a cycle's end, a subprogram's end or
    // call, a relative move, the last line.
    EXPECT_TRUE(fails("GOTO / 40., 27., -2.\r\n", ""));
    EXPECT_TRUE(fails("CIRCLE / 40., 3., -2.,0.,0.,1., 3.\r\n", ""));
    EXPECT_TRUE(fails("FEDRAT /500\r\n", ""));
    EXPECT_TRUE(fails("RAPID /\r\nGOTO / -6., 9., 50.", "GOTO / -6., 9., 50."));
    EXPECT_TRUE(fails("CYCLE / OFF \r\nGOTO / 35., 25., 4.", "GOTO / 35., 25., 4."));
    EXPECT_TRUE(fails("ENDSUB\r\n", ""));
    EXPECT_TRUE(fails("CALLSUB /7\r\n", ""));
    EXPECT_TRUE(fails("GODLTA /0.,0., 10.\r\n", ""));
    EXPECT_TRUE(fails("FINI \r\n", ""));
    EXPECT_TRUE(fails("GOTO / 50.5729490169, 15., -0.2366442431\r\n", "GOTO / 50.5729490169, 15.5, -0.2366442431\r\n"));
}

} // namespace
