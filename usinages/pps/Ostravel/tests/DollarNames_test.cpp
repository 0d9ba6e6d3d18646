// Computed groups, the number substitution and the file-name form.
#include "OstravelTestUtil.h"

#include "expressions/FormulaValue.h"
#include "pp_host/PpInterface.h"

#include "DollarNames.h"
#include "RunVariables.h"

class DollarNamesTest : public OstravelTest {
protected:
    void SetUp() override
    {
        OstravelTest::SetUp();
        Pp.Init();
        ASSERT_TRUE(Ostravel_DeclareVariables(vars, config, 0));
        dollars.Reset();
    }
    void TearDown() override
    {
        Pp.Init();
        OstravelTest::TearDown();
    }
    CString Group(const char* text, int plane = 0)
    {
        CFormulaValue f;
        f.text = text;
        f.value = 77;
        last = Ostravel_EvaluateGroup(f, dollars, vars, plane);
        if (!last)
            EXPECT_EQ(f.value, 77);
        return f.text;
    }
    CPpConfigDlg config;
    COstravelVariables vars;
    COstravelDollars dollars;
    int last = 0;
};

TEST_F(DollarNamesTest, TheNameTable)
{
    EXPECT_EQ(COstravelDollars::NumberIndex("$tool_thrds"), 0);
    EXPECT_EQ(COstravelDollars::NumberIndex("$depthrel"), 7);
    EXPECT_EQ(COstravelDollars::NumberIndex("$depth"), 8);
    EXPECT_EQ(COstravelDollars::NumberIndex("$var_nc"), 73);
    EXPECT_EQ(COstravelDollars::NumberIndex("$nothing"), -1);
    EXPECT_STREQ(COstravelDollars::TextNames[3], "$next_tool_comments");
}

TEST_F(DollarNamesTest, ComputedGroups)
{
    const struct {
        const char* group;
        const char* name;
        double value;
        const char* written;
        int plane;
    } cases[] = {
        {"['Z'+4.3DN$depth]", "$depth", -5, "Z-5.", 0},
        {"['Z'+4.3DN$depth]", "$depth", 0, "Z+0.", 0},
        {"['Q'4.3$stepinc]", "$stepinc", 0, "", 0},     // a zero result vanishes...
        {"['Q'4.3N$stepinc]", "$stepinc", 0, "Q0", 0},  // ...unless the group carries N
        {"['Q'4.3$stepinc]", "$stepinc", 2.5, "Q2.5", 0},
        {"['Z'4.3D$depth]", "$depth", 0, "", 0},  // a forced point does not make zero written
        {"['R'4.3$retrel]", "$retrel", 1.25, "R1.25", 0},
        {"['P'03$pause*1000]", "$pause", 0.5, "P500", 0},
        // The decimal character is not counted in the digits here: one integer digit less.
        {"['F'04.03$feed_value]", "$feed_value", 12.5, "F012.500", 0},
        {"['K'-4.3$depthrel]", "$depthrel", -3, "K3", 0},   // sign never written
        {"['K'--4.3$depthrel]", "$depthrel", -3, "K+3", 0},  // negated, sign always
        {"[X4.3$xcur]", "$xcur", 12, "X12", 0},            // prefix up to the first digit
        {"['$t_axis'4.3N$zcur]", "$zcur", 0, "Z0", 0},
        {"['$t_axis'4.3N$zcur]", "$zcur", 0, "X0", 2},
    };
    for (const auto& c : cases) {
        dollars.Reset();
        dollars.Value(c.name) = c.value;
        EXPECT_STREQ(Group(c.group, c.plane), c.written) << c.group << " " << c.value;
        EXPECT_EQ(last, 1) << c.group;
    }
    // "$depthrel" is one name, never "$depth" and "rel".
    dollars.Reset();
    dollars.Value("$depth") = 9;
    dollars.Value("$depthrel") = 2;
    EXPECT_STREQ(Group("['Z'4.3N$depthrel]"), "Z2");
    // Groups without a numeric name, and empty ones, are left as they are.
    EXPECT_STREQ(Group("[var_x]"), "[var_x]");
    EXPECT_EQ(last, 0);
    EXPECT_STREQ(Group(""), "");
    EXPECT_EQ(last, 0);
    // Malformed groups end and never write past anything.
    const std::string deep(10000, '[');
    for (const char* bad : {"['", "['Z", "['Z'", "[$depth", "[0$depth", "['Z'0", deep.c_str()})
        Group(bad);
}

TEST_F(DollarNamesTest, NumberSubstitutionAndFileNameForm)
{
    dollars.Value("$tool_num") = 3;
    dollars.Value("$tool_rad_corr_num") = 12;
    CString text = "G41 D$tool_rad_corr_num T$tool_num";
    Ostravel_SubstituteNumbers(text, dollars);
    EXPECT_STREQ(text, "12.000000 T3.000000");  // cut at the first "$"
    CString none = "M6";
    Ostravel_SubstituteNumbers(none, dollars);
    EXPECT_STREQ(none, "M6");

    const struct {
        int spaces;
        int upper;
        const char* written;
    } forms[] = {{0, 0, "tool change"}, {1, 0, "toolchange"}, {2, 0, "tool.change"}, {3, 1, "TOOL_CHANGE"}, {0, 1, "TOOL CHANGE"}};
    for (const auto& f : forms) {
        config.m_Misc.Comments_Spaces = f.spaces;
        config.m_Misc.Comments_Uppercase = f.upper;
        CString t = "tool change";
        Ostravel_FileNameForm(t, config.m_Misc);
        EXPECT_STREQ(t, f.written) << f.spaces << f.upper;
    }
}
