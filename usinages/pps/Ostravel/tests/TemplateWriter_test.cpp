// The template writer on the engine, without the dialect: literal brackets, groups, names,
// line marks and numbering, Lua spans, malformed templates; and the name substitution.
#include "OstravelTestUtil.h"

#include "pp_host/PpInterface.h"

#include "BlockWriter.h"
#include "DollarNames.h"
#include "RunVariables.h"
#include "Output.h"
#include "ProgramFrame.h"
#include "TemplateWriter.h"

class TemplateWriterTest : public OstravelTest {
protected:
    void SetUp() override
    {
        OstravelTest::SetUp();
        Pp.Init();
        config.m_General.Char_End_Block.Empty();
        ASSERT_TRUE(Ostravel_DeclareVariables(vars, config, 0));
        Ostravel_ApplyRunConfiguration(config);
        dollars.Reset();
        writer = std::make_unique<COstravelBlockWriter>(config, vars);
        file = std::tmpfile();
        writer->Nc = file;
        ctx.Config = &config;
        ctx.Vars = &vars;
        ctx.Dollars = &dollars;
        ctx.Writer = writer.get();
    }
    void TearDown() override
    {
        fclose(file);
        Pp.Init();
        Pp.Set_Word_Spacing(0, " ");
        OstravelTest::TearDown();
    }
    std::string Written()
    {
        std::string s = Ostravel_StreamContents(file);
        rewind(file);
        ftruncate(fileno(file), 0);
        return s;
    }
    CPpConfigDlg config;
    COstravelVariables vars;
    COstravelDollars dollars;
    std::unique_ptr<COstravelBlockWriter> writer;
    FILE* file = nullptr;
    COstravelTemplateContext ctx;
};

TEST_F(TemplateWriterTest, LinesGroupsAndNames)
{
    Ostravel_WriteTemplate("[[X]]", ctx);
    EXPECT_EQ(Written(), "[X]\r\n");

    vars.var_x = 1;
    vars.var_y = 2;
    Ostravel_WriteTemplate("G0[var_x]\r\nM3[var_y]\r\n\r\n", ctx);
    EXPECT_EQ(Written(), "G0 X1.\r\nM3 Y2.\r\n");

    dollars.Value("$depth") = 9;
    dollars.Value("$depthrel") = 2.5;
    Ostravel_WriteTemplate("R$depthrel", ctx);  // one name, at most three decimals, no word
    EXPECT_EQ(Written(), "R2.5\r\n");
    dollars.Value("$stepinc") = 0;
    Ostravel_WriteTemplate("G83['Q'4.3$stepinc]", ctx);
    EXPECT_EQ(Written(), "G83\r\n");
    Ostravel_WriteTemplate("G83['Q'4.3N$stepinc]", ctx);
    EXPECT_EQ(Written(), "G83Q0\r\n");  // a computed result is literal text of the line

    vars.var_x = 7;
    vars.var_y = 8;
    Ostravel_WriteTemplate("G81$xycur", ctx);
    EXPECT_EQ(Written(), "G81 X7. Y8.\r\n");

    dollars.Texts[0] = "";
    Ostravel_WriteTemplate("A['R='$ref_name]B", ctx);  // an empty text removes its group
    EXPECT_EQ(Written(), "AB\r\n");
    dollars.Texts[0] = "P1";
    Ostravel_WriteTemplate("A['R='$ref_name]B", ctx);
    EXPECT_EQ(Written(), "AR=P1B\r\n");
}

TEST_F(TemplateWriterTest, LineMarksNumberingAndLua)
{
    config.m_General.Numerotation = 1;
    config.m_General.Inc_Num = 10;
    vars.var_n = 0;
    // The last line's block is empty (var_x holds its last written value): nothing, and no
    // number used.
    vars.var_x = 3;
    Pp.Format_Bloc("[var_x]");
    Ostravel_WriteTemplate("#G90\r\nM8\r\n/#M1\r\n#[var_x]", ctx);
    EXPECT_EQ(Written(), "N0010 G90\r\nM8\r\n/N0020 M1\r\n");
    EXPECT_DOUBLE_EQ(vars.var_n, 20);
    EXPECT_EQ(config.m_General.Numerotation, 1);

    std::vector<std::string> chunks;
    ctx.RunChunk = [&](const CString& c) { chunks.push_back(c.GetString()); };
    config.m_General.Numerotation = 0;
    Ostravel_WriteTemplate("<lua>x = 1\r\n  y = 2\r\n</lua>\r\nM5", ctx);
    EXPECT_EQ(Written(), "M5\r\n");
    ASSERT_EQ(chunks.size(), 1u);
    EXPECT_EQ(chunks[0], "\r\nx = 1\r\n  y = 2\r\n");
}

// Malformed templates end and write what the rules give: a "[" without a later "]" drops its
// line up to and including it; a block longer than the 254 characters of the host's buffer is
// refused, not written; a Lua span never closed runs nothing.
TEST_F(TemplateWriterTest, MalformedTemplatesEnd)
{
    const struct {
        std::string text;
        std::string written;
        bool refused;
    } cases[] = {
        {"G1 [var_x", "var_x\r\n", false},
        {"]]]", "]]\r\n", false},
        {"[[[[[", "", false},
        {"['Q'$stepinc", "'Q'0\r\n", false},
        {std::string(254, 'x'), std::string(254, 'x') + "\r\n", false},
        {std::string(255, 'x'), "", true},
        {std::string(10000, '['), "", true},  // 5000 literal brackets
        {std::string(10000, 'x') + "[$depth]", "", true},
        {"<lua>never closed", "", false},
    };
    int chunks = 0;
    ctx.RunChunk = [&](const CString&) { ++chunks; };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 40));
        writer = std::make_unique<COstravelBlockWriter>(config, vars);
        writer->Nc = file;
        ctx.Writer = writer.get();
        Ostravel_WriteTemplate(c.text.c_str(), ctx);
        EXPECT_EQ(Written(), c.written);
        EXPECT_EQ(writer->Refused(), c.refused);
    }
    EXPECT_EQ(chunks, 0);
}

TEST_F(TemplateWriterTest, NameSubstitution)
{
    const struct {
        const char* text;
        const char* name;
        const char* value;
        const char* result;
        int found;
    } cases[] = {
        {"T$tool_num M6", "$tool_num", "3", "T3 M6", 1},
        {"A['T'$tool_num]B", "$tool_num", "3", "AT3B", 1},
        {"A['T'$tool_num]B", "$tool_num", "", "AB", 1},
        {"A[$tool_num]B", "$tool_num", "5", "A5B", 1},
        {"$a $a", "$a", "x", "x x", 1},
        {"nothing", "$tool_num", "3", "nothing", 0},
        {"['T]'$tool_num]", "$tool_num", "3", "T]3", 1},      // the quote before the group's "]"
        {"['T$tool_num]'", "$tool_num", "3", "['T3]'", 1},    // closing quote after "]": plain
    };
    for (const auto& c : cases) {
        CString text = c.text;
        EXPECT_EQ(Ostravel_SubstituteName(text, c.name, c.value, dollars, vars), c.found) << c.text;
        EXPECT_STREQ(text, c.result) << c.text;
    }
    // A value holding a group is formatted first, the host's word letter dropped.
    vars.var_x = 12.5;
    CString text = "['X='$xcur]";
    Ostravel_SubstituteName(text, "$xcur", "[#var_x]", dollars, vars);
    EXPECT_STREQ(text, "X=12.5");
}

TEST_F(TemplateWriterTest, TextExpander)
{
    COstravelOutput out;
    out.NcPath = "/data/NC_Programs/part 1.ISO";
    out.NcName = "part 1.ISO";
    out.DocumentPath = "/data/docs/part1.usi";
    PP_Mivo_MACH_INFOS machine{};
    machine.Tool_Change_X = 10;
    machine.Tool_Change_Y = 20;
    machine.Tool_Change_Z = 30;
    PP_Mivo_TOOL_INFOS tool{};
    tool.pocket_number = 9;
    ctx.Output = &out;
    ctx.Machine = &machine;
    ctx.Tool = &tool;
    config.m_Misc.Comments_Spaces = 3;
    config.m_Misc.Comments_Uppercase = 1;
    vars.var_partno = "BRIDE";
    dollars.Value("$tool_diam") = 6;
    dollars.Value("$depth") = -5;
    dollars.Texts[0] = "P1";

    const struct {
        const char* text;
        const char* expanded;
    } cases[] = {
        {"($filename) ($full_filename)", "(PART_1.ISO) (/DATA/NC_PROGRAMS/PART_1.ISO)"},
        {"$partno T$tool_num D$tool_diam", "BRIDE T9 D6.000"},
        {"['Z'+4.3DN$depth] [[X]]", "Z-5. \x1dX\x1e"},
        {"$xtchge $ytchge $ztchge", "X10. Y20. Z30."},
        {"REF $ref_name", "REF P1"},
        {"['R='$ref_comment]END", "END"},  // an empty text removes its group
        {"$xcur", "[#var_x]"},
        {"", ""},
    };
    for (const auto& c : cases) {
        CString t = c.text;
        Ostravel_ExpandText(t, ctx);
        EXPECT_STREQ(t, c.expanded) << c.text;
    }
    // On a lathe the tool-change X is a diameter unless the turning page says radius.
    machine.Machine_Type = 2;
    CString t = "$xtchge";
    Ostravel_ExpandText(t, ctx);
    EXPECT_STREQ(t, "X20.");
    config.m_TurningCycles.Xvalues_type_radius = 1;
    config.m_TurningCycles.TourelleInverseX = 1;
    t = "$xtchge";
    Ostravel_ExpandText(t, ctx);
    EXPECT_STREQ(t, "X-10.");
    // No tool in the document: an empty list.
    t = "LIST:$tool_list.";
    Ostravel_ExpandText(t, ctx);
    EXPECT_STREQ(t, "LIST:.");
    EXPECT_EQ(tool.pocket_number, 9);
}

TEST_F(TemplateWriterTest, StartToolList)
{
    // Tools 1, 2 and 5 at positions 0, 1, 2: tool 1 without any compensating operation, tool 2
    // used with and without compensation, tool 5 with it.
    std::vector<PP_Mivo_TOOL_INFOS> tools(3);
    const int numbers[] = {1, 2, 5};
    for (int i = 0; i < 3; ++i) {
        tools[i].pocket_number = numbers[i];
        tools[i].diameter = 6 + i;
        tools[i].len = 50 + i;
        tools[i].cor_rad_nb = 10 + i;
    }
    tools[0].description = "FRAISE 6";
    PP_Mivo_TOOL_INFOS current{};
    current.pocket_number = 7;
    ctx.Tool = &current;
    dollars.Value("$tool_num") = 7;
    config.m_General.Numerotation = 0;
    config.m_Sequence.ToolListFormat = "#T$tool_num D$tool_diam ($tool_comments)";
    Ostravel_WriteToolList(Ostravel_ToolListLines({{5, 2}, {1, 0}, {2, 1}}), tools, {2, PP_COMP_CONFLICT, 1}, ctx);
    const std::vector<std::string> lines = Lines(Written());
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_NE(lines[0].find("D6.000"), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("(FRAISE 6)"), std::string::npos) << lines[0];
    EXPECT_EQ(lines[1].rfind("ERREUR CORRECTEUR: M\xeame outil utilis\xe9 avec et sans correction ", 0), 0u) << lines[1];
    EXPECT_NE(lines[1].find("D999999999999.000"), std::string::npos) << lines[1];
    for (int free : {2, 3}) {  // places 3 and 4: zero values, no comment
        EXPECT_NE(lines[free].find("D0.000"), std::string::npos) << lines[free];
        EXPECT_NE(lines[free].find("()"), std::string::npos) << lines[free];
    }
    EXPECT_EQ(lines[0].rfind("T1 ", 0), 0u) << lines[0];
    EXPECT_EQ(lines[3].rfind("T4 ", 0), 0u) << lines[3];
    EXPECT_EQ(lines[4].rfind("T5 ", 0), 0u) << lines[4];
    EXPECT_NE(lines[4].find("D0.000"), std::string::npos) << lines[4];  // compensated: 0
    // The current tool and the tool names are back.
    EXPECT_EQ(ctx.Tool, &current);
    EXPECT_EQ(current.pocket_number, 7);
    EXPECT_DOUBLE_EQ(dollars.Value("$tool_num"), 7);
}
