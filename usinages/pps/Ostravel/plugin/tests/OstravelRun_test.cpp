// The real plug-in loaded by the host's run, end to end.
#include <fstream>
#include "OstravelCheck.h"
#include "RecPpLogOwner.h"
#include "OstravelProgram.h"
#include "PpsPluginChecks.h"

#include <chrono>
#include <cstdio>
#include <set>
#include <thread>

namespace {

// The holes of the program's drilling cycle: the tool 5 above each, 8 deep.
std::vector<PeckHole> PeckHoles(const std::vector<HolePoint>& holes)
{
    std::vector<PeckHole> out;
    for (const HolePoint& h : holes)
        out.push_back({h.x, h.y, h.z + 5, h.z - 8});
    return out;
}

TEST_F(OstravelProgramTest, ThePluginExportsTheEntryPointsOnlyAndAnswersItsVersionAtOnce)
{
    const std::set<std::string> exported = PpsExportedFunctions(MIVO_OSTRAVEL_PLUGIN);
    const std::set<std::string> entries(Pp_Entry_Names, Pp_Entry_Names + PP_ENTRY_COUNT);
    EXPECT_EQ(exported, entries);

    void* lib = dlopen(MIVO_OSTRAVEL_PLUGIN, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(lib, nullptr) << dlerror();
    auto version = reinterpret_cast<BYTE (*)()>(dlsym(lib, "Pp_Version"));
    ASSERT_NE(version, nullptr);
    EXPECT_EQ(version(), 1);
    dlclose(lib);
    EXPECT_FALSE(IsLoaded(MIVO_OSTRAVEL_PLUGIN));
}

TEST(OstravelProgram, EveryReferenceOfThePluginResolvesInTheProgram)
{
    const std::vector<std::string> missing = PpsUnresolvedIn(MIVO_OSTRAVEL_PLUGIN, MIVO_PROGRAM);
    EXPECT_EQ(missing, std::vector<std::string>());
}

TEST_F(OstravelProgramTest, TheProgramOfTwoToolsAndThreeOperationsIsTheExpectedNcFile)
{
    BuildProgram();
    RunTo(NcPath());
    EXPECT_FALSE(IsLoaded(MIVO_OSTRAVEL_PLUGIN));
    // The dialog proposed the document's name in NC_Programs with ISO.
    ASSERT_EQ(UiTestFileDialogs().size(), 1u);
    std::string proposed = UiTestFileDialogs()[0].fileName.GetString();
    std::replace(proposed.begin(), proposed.end(), '\\', '/');
    EXPECT_EQ(proposed, NcPath());
    EXPECT_EQ(std::string(UiTestFileDialogs()[0].filter.GetString()), "Fichiers (*.iso)|*.ISO|Tous les fichiers (*.*)|*.*||");
    const std::string nc = Read(NcPath());
    if (const char* out = getenv("OSTRAVEL_WRITE_EXPECTED"))
        std::ofstream(out, std::ios::binary) << nc;
    EXPECT_EQ(nc, Read(MIVO_OSTRAVEL_FIXTURES "/expected_run.ISO"));
    EXPECT_TRUE(boxes.empty()) << boxes.front();

    const DialectProgram p = ReadDialect(nc);
    EXPECT_EQ(Check(p, expected, PeckHoles(holes)), std::vector<std::string>());
    // Rates: 0, the three feeds per minute, the holes' feed per revolution.
    EXPECT_EQ(p.rates, (std::vector<double>{9999, 300, 500, 0.05}));
    // Three paths, each appended after the program.
    EXPECT_EQ(p.paths, (std::vector<int>{21, 22, 23}));
    for (int path : p.paths)
        EXPECT_GE(p.sectionLines.at(path), p.programEnd);
    // The first cycle serves the three holes at Z 0, the last hole opens its own.
    ASSERT_EQ(p.pecks.size(), 2u);
    const DialectPoint& first = p.points.at(static_cast<size_t>(p.pecks[0].afterPoint));
    const DialectPoint& last = p.points.at(static_cast<size_t>(p.pecks[1].afterPoint));
    EXPECT_TRUE(Same(first.x, 5) && Same(first.y, 5) && Same(last.x, 5) && Same(last.y, 25));
    EXPECT_EQ(p.tools, (std::vector<std::string>{"TOOL 1", "TOOL 2"}));
    EXPECT_TRUE(TempFiles().empty());

    // The hand-off: the editor gets the NC file's full path and the machine token.
    WaitForEditor();
    EXPECT_EQ(Read(editorLog), NcPath() + "\n-m:" + std::to_string(doc.GetMachineNumber()) + "\n");
}

TEST_F(OstravelProgramTest, TheReaderFailsOnAWrongNumberOrADroppedMove)
{
    BuildProgram();
    RunTo(NcPath());
    const std::string nc = Read(NcPath());
    ASSERT_TRUE(Check(ReadDialect(nc), expected, PeckHoles(holes)).empty());
    const std::pair<std::string, std::string> damages[] = {
        {"LINA  X   37  1\r\n", "LINA  X   37.5  1\r\n"},  // a wrong coordinate
        {"CIRA Y 0 2\r\n", ""},                           // a dropped arc line
        {"RAD 0 3\r\nCIRA X 40 0\r\nCIRA Y 3 2\r\n", ""},  // a dropped arc
        {"POSA X 0  35  1\r\n", ""},                      // a dropped move
        {"RAD 3 6\r\n", "RAD 3 5\r\n"},                   // a wrong radius
        {"POSA  Z 1  -2  1\r\n", "POSA  Z 0  -2  1\r\n"},  // a plunge at rapid rate
        {"LINA  Y   17  1\r\n", "LINA  Y   17  1\r\nLINA  X   20  1\r\n"},  // an added move
        {"PECK Z 3 -10 0\r\n", "PECK Z 3 -9 0\r\n"},      // a wrong depth
        {"FDATA 5.000 ; DIAMETRE", "FDATA D5 ; DIAMETRE"},  // a tool list line of another form
    };
    for (const auto& d : damages) {
        const std::string damaged = ReplaceFirst(nc, d.first, d.second);
        ASSERT_NE(damaged, nc) << d.first;
        EXPECT_FALSE(Check(ReadDialect(damaged), expected, PeckHoles(holes)).empty()) << d.first;
    }
}

TEST_F(OstravelProgramTest, ASecondRunInTheSameProcessStartsFresh)
{
    // A Lua global set by the end of the first run would write a line in the second one.
    WriteConfig("");
    {
        std::ifstream in(dpp, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        // The end lines go one by one to the template writer: a chunk on one line.
        const std::string lua = "<lua>Mivo_write(seen and 7 or 5) seen = 1</lua>\x01\x02RET";
        std::ofstream(dpp, std::ios::binary) << ReplaceFirst(s.str(), "<End_Prog = \"RET\"/>", "<End_Prog = \"" + lua + "\"/>");
    }
    BuildProgram();
    RunTo(NcPath());
    const std::string first = Read(NcPath());
    ASSERT_NE(first.find("FILE 21\r\n"), std::string::npos);
    RunTo(NcPath());
    const std::string second = Read(NcPath());
    EXPECT_EQ(second, first);
    EXPECT_NE(first.find("\r\n5\r\nRET\r\n"), std::string::npos);
    EXPECT_EQ(first.find("\r\n7\r\n"), std::string::npos);
    EXPECT_TRUE(TempFiles().empty());
    EXPECT_FALSE(IsLoaded(MIVO_OSTRAVEL_PLUGIN));
    WaitForEditor();
}

TEST_F(OstravelProgramTest, AFileThatCannotBeWrittenStopsTheRunBeforeTheHandOff)
{
    // No extension, so that the dialog takes the name as it is: the full device, through a
    // name of the test's own folder (never beside the device, where other programs write).
    doc.m_Files.ext_file = "-";
    const std::string full = data + "/NC_Programs/full";
    std::filesystem::create_symlink("/dev/full", full);
    BuildProgram();
    RunTo(full);
    EXPECT_FALSE(std::filesystem::exists(full + ".iso"));
    EXPECT_TRUE(std::filesystem::is_symlink(full));
    for (const CString& t : UiTestMessageBoxTexts())
        boxes.push_back(t.GetString());
    ASSERT_FALSE(boxes.empty());
    EXPECT_NE(boxes.back().find(full), std::string::npos) << boxes.back();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_FALSE(std::filesystem::exists(editorLog));
    EXPECT_TRUE(TempFiles().empty());
    EXPECT_FALSE(IsLoaded(MIVO_OSTRAVEL_PLUGIN));
}

TEST_F(OstravelProgramTest, CancelInTheSaveDialogWritesNothing)
{
    BuildProgram();
    UiTestPushFileDialogAnswer(NcPath().c_str(), FALSE);
    Run();
    EXPECT_FALSE(std::filesystem::exists(NcPath()));
    EXPECT_TRUE(TempFiles().empty());
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(std::filesystem::exists(editorLog));
}

} // namespace
