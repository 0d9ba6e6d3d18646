// The output variables of the run start: their order, words and formats from the
// configuration, the starting last values, and the handles the writers use.
#include "OstravelTestUtil.h"

#include "pp_host/PpInterface.h"

#include "RunVariables.h"

#include <string>

// Checks what Ostravel_DeclareVariables registers in Pp, the one engine object that the tests
// share. A test fills a configuration, declares a COstravelVariables from it, assigns a member and
// formats its bracketed name; the text in Pp.Bloc then shows the word, the format and the last
// value in force. The engine reads the members through their addresses, so a declared structure
// has to outlive its use. Pp.Init before and after the body keeps entries bound to one test's
// locals out of the next.
class RunVariablesTest : public OstravelTest {
protected:
    void SetUp() override
    {
        OstravelTest::SetUp();
        Pp.Init();
    }
    void TearDown() override
    {
        Pp.Init();
        OstravelTest::TearDown();
    }
};

TEST_F(RunVariablesTest, DeclaredInOrderWithTheConfiguredWords)
{
    CPpConfigDlg config;
    const int x = CWordFormatsPage::IndexOf('X');
    // Words, formats and comment characters have to be in the configuration before the
    // declaration, which takes them from there.
    config.m_WordFormats.Word[x] = "U";
    config.m_WordFormats.Format[x] = "+3.2";
    config.m_Misc.Comments_Start = "<";
    config.m_Misc.Comments_End = ">";
    COstravelVariables v;
    ASSERT_TRUE(Ostravel_DeclareVariables(v, config, 0));

    const char* order[] = {"test", "var_goto", "var_x", "var_y", "var_z", "var_a", "var_b", "var_c", "var_na", "var_nb",
                           "var_nc", "var_xn", "var_yn", "var_zn", "var_r", "var_q", "var_i", "var_j", "var_k", "var_g",
                           "var_abs_incre", "var_corr_rad", "rad_corr_num", "var_f", "var_p", "var_m", "var_stop", "var_n",
                           "feedrate", "radius", "var_s", "var_ltl", "var_def_sp", "var_def_sp_ext", "var_pprint",
                           "var_partno", "var_coolant", "var_broche", "var_corr_len", "gear_code", "var_origin",
                           "var_redefinable"};
    // An assertion, not an expectation: the loop below indexes order[] up to Var_Count and would
    // read past the array if the table were longer.
    ASSERT_EQ(Pp.Var_Count, static_cast<int>(std::size(order)));
    for (int i = 0; i < Pp.Var_Count; ++i)
        EXPECT_STREQ(Pp.Var_Table[i]->Name, order[i]) << i;

    // Values and last values the run starts from.
    const struct {
        const char* name;
        double last;
    } lasts[] = {{"test", 9999999999.99999}, {"var_goto", 99},     {"var_x", 9999999999.99999},
                 {"var_y", 9999999999.99999}, {"var_c", 0},         {"var_abs_incre", 90},
                 {"var_corr_rad", 0},         {"rad_corr_num", 0},  {"var_def_sp", 0},
                 {"var_def_sp_ext", 9999},    {"var_redefinable", 999999999.999}};
    for (const auto& l : lasts) {
        const VARPP* e = Pp.Get_Var_Top_Address(l.name);
        // Stops the test on a missing name, since the next line dereferences the entry.
        ASSERT_NE(e, nullptr) << l.name;
        EXPECT_DOUBLE_EQ(e->Last_Value, l.last) << l.name;
    }
    // Current and last value are separate: 90 against 90 leaves nothing to write at first, while 0
    // against 9999 for var_def_sp_ext counts as a change.
    EXPECT_EQ(v.var_abs_incre, 90);
    EXPECT_EQ(v.var_def_sp_ext, 0);

    // The configured X word and its format reach the block, the comment its characters.
    EXPECT_EQ(v.h_x, Pp.Get_Var_Top_Address("var_x"));
    EXPECT_EQ(v.h_redefinable, Pp.Get_Var_Top_Address("var_redefinable"));
    v.var_x = 12.5;
    ASSERT_EQ(Pp.Format_Bloc("[var_x]"), 0);
    EXPECT_STREQ(Pp.Bloc, "U+12.5");  // "+3.2": no trailing zeros
    v.var_pprint = "HELLO";
    ASSERT_EQ(Pp.Format_Bloc("[var_pprint]"), 0);
    EXPECT_STREQ(Pp.Bloc, "<HELLO>");
    v.var_abs_incre = 90;
    ASSERT_EQ(Pp.Format_Bloc("[var_abs_incre]"), 0);
    EXPECT_STREQ(Pp.Bloc, "");  // modal: 90 is the last value already
}

TEST_F(RunVariablesTest, OnALatheTheFirstZeroYIsNotWritten)
{
    CPpConfigDlg config;
    COstravelVariables v;
    // With 2 as last argument var_y starts with a last value of 0, so assigning 0 is no change and
    // the block stays empty; 1 then differs and is written.
    ASSERT_TRUE(Ostravel_DeclareVariables(v, config, 2));
    v.var_y = 0;
    ASSERT_EQ(Pp.Format_Bloc("[var_y]"), 0);
    EXPECT_STREQ(Pp.Bloc, "");
    v.var_y = 1;
    ASSERT_EQ(Pp.Format_Bloc("[var_y]"), 0);
    EXPECT_STREQ(Pp.Bloc, "Y1.");  // "4.3", decimal point forced

    // Empties the engine's table so that the second set is declared from scratch, not on top of
    // the lathe's.
    Pp.Init();
    COstravelVariables mill;
    ASSERT_TRUE(Ostravel_DeclareVariables(mill, config, 0));
    // Here the last value starts at 9999999999.99999, so the same 0 is a change and comes out.
    mill.var_y = 0;
    ASSERT_EQ(Pp.Format_Bloc("[var_y]"), 0);
    EXPECT_STREQ(Pp.Bloc, "Y0.");
}

TEST_F(RunVariablesTest, ConfigurationItemsOfTheRun)
{
    CPpConfigDlg config;
    // Both fields get values other than those expected after the reset, so a reset that did
    // nothing would fail.
    config.m_General.Char_Word_Separator = "";
    config.m_General.End_Prog = "M30";
    Ostravel_ResetRunConfiguration(config);
    EXPECT_STREQ(config.m_General.Char_Word_Separator, " ");
    EXPECT_STREQ(config.m_General.End_Prog, "");
    EXPECT_STREQ(config.m_General.End_File, "");
    for (char letter : {'I', 'J', 'S', 'X', 'Y', 'Z'})
        EXPECT_EQ(config.m_WordFormats.Decim_Forced[CWordFormatsPage::IndexOf(letter)], 0) << letter;
    // A is outside the reset's letters and keeps its forced decimal point.
    EXPECT_EQ(config.m_WordFormats.Decim_Forced[CWordFormatsPage::IndexOf('A')], 1);

    config.m_Misc.Toll_Splines = 0.05;
    config.m_General.Partno = "PIECE";
    COstravelVariables v;
    ASSERT_TRUE(Ostravel_DeclareVariables(v, config, 0));
    EXPECT_STREQ(v.var_partno, "PIECE");
    Ostravel_ApplyRunConfiguration(config);
    EXPECT_DOUBLE_EQ(Pp.Get_Split_Tolerance(), 0.05);
    v.var_x = 1;
    v.var_y = 2;
    // Without the forced point 1 reads "X1", where the lathe test above got "Y1.".
    ASSERT_EQ(Pp.Format_Bloc("[var_x][var_y]"), 0);
    EXPECT_STREQ(Pp.Bloc, "X1 Y2");
    config.m_General.Char_Word_Separator = "";
    Ostravel_ApplyRunConfiguration(config);
    // New values are needed: 1 and 2 are now the last values, and repeating them would give an
    // empty block.
    v.var_x = 3;
    v.var_y = 4;
    ASSERT_EQ(Pp.Format_Bloc("[var_x][var_y]"), 0);
    EXPECT_STREQ(Pp.Bloc, "X3Y4");
    // The separator lives in the engine, not in this configuration, so it is put back by hand for
    // the tests that follow.
    Pp.Set_Word_Spacing(0, " ");
}
