// The end-to-end program: the NC file equal to the expected file, and read back by the
// independent reader against the elements the host gives for the same document.
#include "NexolinEndToEnd.h"

namespace {

TEST_F(NexolinEndToEndTest, TheProgramIsTheExpectedFileAndReadsBackAsTheHostsElements)
{
    UseFixture();
    BuildEndToEndProgram();
    const std::string nc = RunFixture();
    EXPECT_FALSE(IsLoaded(MIVO_NEXOLIN_PLUGIN));
    EXPECT_TRUE(Messages().empty()) << Messages().front();
    // The dialog proposed the document's name in NC_Programs with the extension "iso".
    ASSERT_EQ(UiTestFileDialogs().size(), 1u);
    EXPECT_EQ(std::string(UiTestFileDialogs()[0].fileName.GetString()), NcPath());
    EXPECT_EQ(std::string(UiTestFileDialogs()[0].filter.GetString()), "Fichiers Iso (*.ISO)|*.iso|Tous les fichiers (*.*)|*.*||");
    if (getenv("NEXOLIN_WRITE_EXPECTED"))
        std::ofstream(getenv("NEXOLIN_WRITE_EXPECTED"), std::ios::binary) << ReplaceFirst(nc, NcPath(), "@NC_PATH@");
    // The expected file holds "@NC_PATH@" where the run writes the path of its NC file.
    EXPECT_EQ(nc, ReplaceFirst(Read(MIVO_NEXOLIN_FIXTURES "/expected_run.iso"), "@NC_PATH@", NcPath()));
    EXPECT_TRUE(TempFiles().empty());
    EXPECT_EQ(Read(telvoLog), NcPath() + "\n-m:3\n");

    const GcodeProgram p = ReadGcode(nc, Dialect());
    const std::vector<HostMove> host = HostMoves();
    ASSERT_GT(host.size(), 40u);
    EXPECT_EQ(Compare(p, host, CycleHoles(), HolesPerOp(specs), 0.01), std::vector<std::string>());
    // The modal state the blocks set: the two tools, compensation on the contour with the
    // tool's corrector, the pocket's repeated range.
    EXPECT_EQ(p.tools, (std::vector<int>{1, 2}));
    int compensated = 0;
    for (const GcodeMove& m : p.moves)
        if (m.compensation == 41) {
            EXPECT_EQ(m.corrector, 1);
            ++compensated;
        }
    EXPECT_EQ(compensated, 11);
    EXPECT_EQ(p.ranges, 2);
}

TEST_F(NexolinEndToEndTest, TheReaderFailsOnAWrongNumberOrADroppedBlock)
{
    UseFixture();
    BuildEndToEndProgram();
    const std::string nc = RunFixture();
    const std::vector<HostMove> host = HostMoves();
    ASSERT_TRUE(Compare(ReadGcode(nc, Dialect()), host, CycleHoles(), HolesPerOp(specs), 0.01).empty());
    const std::pair<std::string, std::string> damages[] = {
        {" G1 X37\r\n", " G1 X37.5\r\n"},              // a wrong coordinate
        {" G3 X3 Y0 I3 J3\r\n", " G3 X3 Y0 I3 J4\r\n"},  // a wrong centre
        {" I12 J10 K-3\r\n", " I12 J10 K-2\r\n"},       // a wrong helix pitch
        {" X35\r\n", " X36\r\n"},                       // a hole at a wrong place
        {"QZ2.5", "QZ2.4"},                             // a wrong pass depth
        {" Z-8 R2 F100", " Z-7 R2 F100"},               // a wrong hole depth
        {"H1N", "H1N1"},                                // a repeat of a range that is not there
        {" F500\r\n", " F400\r\n"},                     // a wrong feed
    };
    for (const auto& d : damages) {
        const std::string damaged = ReplaceFirst(nc, d.first, d.second);
        ASSERT_NE(damaged, nc) << d.first;
        EXPECT_FALSE(Compare(ReadGcode(damaged, Dialect()), host, CycleHoles(), HolesPerOp(specs), 0.01).empty())
            << d.first;
    }
    // A dropped block: each line of the file in turn.
    std::vector<std::string> lines = CrLfLines(nc);
    int accepted = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        std::string damaged;
        for (size_t k = 0; k < lines.size(); ++k)
            if (k != i)
                damaged += lines[k] + "\r\n";
        if (Compare(ReadGcode(damaged, Dialect()), host, CycleHoles(), HolesPerOp(specs), 0.01).empty()) {
            ++accepted;
            ADD_FAILURE() << "line " << i + 1 << " dropped reads as the host's elements: " << lines[i];
        }
    }
    EXPECT_EQ(accepted, 0);
    // A line that is no block of the dialect.
    EXPECT_FALSE(ReadGcode(ReplaceFirst(nc, "\r\nN10 ", "\r\nW10 "), Dialect()).errors.empty());
}

TEST_F(NexolinEndToEndTest, SubprogramFormsZeroAndTwoReadBackToTheSameMotion)
{
    Configure({});
    BuildEndToEndProgram();
    const std::vector<HostMove> host = HostMoves();
    const GcodeProgram ranges = ReadGcode(RunFixture(), Dialect());
    ASSERT_TRUE(Compare(ranges, host, CycleHoles(), HolesPerOp(specs), 0.01).empty());
    for (const char* form : {"0", "2"}) {
        Configure({{"Sp_Management_Type = \"1\"", std::string("Sp_Management_Type = \"") + form + "\""}});
        const std::string nc = RunFixture();
        EXPECT_TRUE(Messages().empty()) << form;
        const GcodeProgram p = ReadGcode(nc, Dialect());
        EXPECT_EQ(Compare(p, host, CycleHoles(), HolesPerOp(specs), 0.01), std::vector<std::string>()) << form;
        // The same moves, one for one.
        ASSERT_EQ(p.moves.size(), ranges.moves.size()) << form;
        for (size_t i = 0; i < p.moves.size(); ++i) {
            const GcodeMove& a = p.moves[i];
            const GcodeMove& b = ranges.moves[i];
            EXPECT_TRUE(a.kind == b.kind && Near(a.x, b.x) && Near(a.y, b.y) && Near(a.z, b.z) && Near(a.feed, b.feed, 1e-9))
                << form << ": move " << i << " at line " << a.line;
        }
        if (std::string(form) == "0")
            EXPECT_FALSE(p.calls.empty());
        else
            EXPECT_TRUE(p.calls.empty() && p.ranges == 0);
    }
}

} // namespace
