// The interface as a plug-in sees it: the entry points it exports, the host's Pp it binds
// to, and the records it reads.
#include <cstdio>
#include <set>

#include "PpDocTestUtil.h"

namespace {

// The dynamic symbols of a shared library: defined ones and undefined ones, from nm.
struct DynamicSymbols {
    std::set<std::string> defined, undefined;
};

// Runs nm through the shell and sorts its lines by field count. If nm cannot be run, its error
// text is discarded and both sets stay empty, so callers must check for an empty result before
// trusting a count of 0.
DynamicSymbols ReadSymbols(const char* library)
{
    DynamicSymbols out;
    const std::string command = std::string("nm -D ") + library + " 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return out;
    char line[1024];
    while (fgets(line, sizeof line, pipe)) {
        // The scan width of 511 leaves room for the terminating null in each 512-byte buffer.
        char a[512] = "", b[512] = "", c[512] = "";
        const int n = std::sscanf(line, "%511s %511s %511s", a, b, c);
        // An undefined symbol has no address, so "U Pp" gives two fields and the name is in b. A
        // defined one such as "0000000000001139 T Pp_Init" gives three and the name is in c. Other
        // two-field lines, such as weak undefined symbols, go into neither set.
        if (n == 2 && std::string(a) == "U")
            out.undefined.insert(b);
        else if (n == 3 && std::string(b) != "U")
            out.defined.insert(c);
    }
    pclose(pipe);
    return out;
}

TEST(PpInterface, PluginExportsTheEntryPointsAndBindsToTheHostsPp)
{
    const DynamicSymbols rec = ReadSymbols(MIVO_PP_REC_PLUGIN);
    // The checks that expect a count of 0 and the loop over the defined names would pass on an
    // empty set, so the test stops here.
    ASSERT_FALSE(rec.defined.empty()) << "nm gave nothing";
    for (const char* name : Pp_Entry_Names)
        EXPECT_EQ(rec.defined.count(name), 1u) << name;
    // Pp and the members of CPp are the host's: the plug-in only refers to them.
    EXPECT_EQ(rec.defined.count("Pp"), 0u);
    EXPECT_EQ(rec.undefined.count("Pp"), 1u);
    // _ZN3CPp begins the mangled name of a member of CPp. rfind with position 0 can match only at
    // the start, which makes it a prefix test.
    for (const std::string& s : rec.defined)
        EXPECT_NE(s.rfind("_ZN3CPp", 0), 0u) << s;
    const DynamicSymbols missing = ReadSymbols(MIVO_PP_REC_PLUGIN_MISSING);
    EXPECT_EQ(missing.defined.count("Pp_PolylineIJK"), 0u);
    EXPECT_EQ(missing.defined.count("Pp_Set_Coolant"), 0u);
    // An entry point that is present shows that nm did read this library; the two zero counts
    // above would also come from an empty result.
    EXPECT_EQ(missing.defined.count("Pp_SetTurretBrake"), 1u);
}

using PpRecordsTest = PpDocTest;

// Fills the document first, runs once, then compares what the plug-in wrote to its log: texts by
// key for the machine and environment, recorded calls for the shape, tool and origin.
TEST_F(PpRecordsTest, PluginReadsTheRecordsTheHostFilled)
{
    doc.m_Machine.description = "Centre 3 axes";
    doc.m_Meca.tool_file = "C:\\outils\\atelier.tls";
    doc.m_Meca.max_feed_rate = 8000;
    doc.m_Meca.type = 2;
    doc.m_Files.default_dir = "C:\\NC\\";
    doc.m_Files.ext_file = "iso";
    doc.m_Axes.m_name[0] = "A";
    doc.m_Axes.limit_plus[1] = 90;
    doc.m_Axes.limit_moins[1] = -10;
    doc.SetPathName("/home/u/bride.usi", FALSE);
    const int tool = AddTool(TOOL_FAMILY_MILL, 2, 12, "Boule 12");
    const auto frame = MakeFrame(Placement(0, 0, 0), "54", "Dessus");
    frame->GetDefinition().m_Comment = "face du haut";
    PpTestOperation* op = AddOp(tool);
    op->attributes.SetReferential(frame.get());
    op->originName = "Dessus";
    op->text = "Poche";
    op->reference = CVector(4, 5, 6);
    Answer("Pp_Change_Origin", 1);
    Run();

    // Looking up a key the plug-in never wrote inserts an empty string, so a missing text shows up
    // as a failed comparison.
    std::map<std::string, std::string>& t = RecPp_Log()->texts;
    EXPECT_EQ(t["machine.description"], "Centre 3 axes");
    EXPECT_EQ(t["machine.tool_file"], "C:\\outils\\atelier.tls");
    EXPECT_EQ(t["machine.postprocessor"], MIVO_PP_REC_PLUGIN);
    EXPECT_EQ(t["machine.folder"], "C:\\NC\\");
    EXPECT_EQ(t["machine.extension"], "iso");
    EXPECT_EQ(t["machine.axis0"], "A");
    EXPECT_EQ(t["machine.max_feed"], "8000");
    EXPECT_EQ(t["machine.type"], "2");
    // Compared as numbers, so the plug-in may print 90 with or without decimals. Unlike the text
    // comparisons, stod throws if the entry is empty.
    EXPECT_EQ(std::stod(t["machine.upper1"]), 90);
    EXPECT_EQ(std::stod(t["machine.lower1"]), -10);
    EXPECT_EQ(t["env.path"], "/home/u/bride.usi");
    EXPECT_EQ(t["env.data"], MivoSettings().systemFilesFolder.GetString());

    // CallsOf returns a temporary vector, so the element is copied; a reference to it would
    // dangle. at(0) throws when the entry point was never called.
    const RecPpCall shape = CallsOf("Pp_Begin_Shape").at(0);
    EXPECT_EQ(shape.result, 1);
    EXPECT_EQ(shape.kind, 5);
    EXPECT_EQ(shape.texts[0], "Poche");
    EXPECT_EQ(shape.texts[1], "Dessus");
    EXPECT_EQ(shape.values[0], 4);
    EXPECT_EQ(shape.values[2], 6);
    const RecPpCall toolCall = CallsOf("Pp_Begin_Tool").at(0);
    EXPECT_EQ(toolCall.result, 0);
    EXPECT_EQ(toolCall.kind, TOOL_FAMILY_MILL);
    EXPECT_EQ(toolCall.values[0], 12);
    EXPECT_EQ(toolCall.texts[0], "Boule 12");
    // The test never sets this text: it comes from the tool's family and type 2, unlike the
    // description in texts[0].
    EXPECT_EQ(toolCall.texts[1], "Fraise Boule");
    const RecPpCall origin = CallsOf("Pp_Change_Origin").at(0);
    EXPECT_EQ(origin.texts[0], "Dessus");
    EXPECT_EQ(origin.texts[1], "face du haut");
    // The frame holds its origin number as the text "54"; the plug-in receives the number.
    EXPECT_EQ(origin.values[0], 54);
}

} // namespace
