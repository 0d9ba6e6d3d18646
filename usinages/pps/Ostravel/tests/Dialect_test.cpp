// The built-in path dialect imposed after the configuration is read: what it overrides, what
// it leaves, and the output variables it redeclares.
#include "OstravelTestUtil.h"

#include "pp_host/PpInterface.h"

#include "Dialect.h"
#include "RunVariables.h"

class DialectTest : public OstravelTest {
protected:
    void SetUp() override
    {
        OstravelTest::SetUp();
        Pp.Init();
    }
    void TearDown() override
    {
        Pp.Init();
        Pp.Set_Word_Spacing(0, " ");
        OstravelTest::TearDown();
    }
    // The run start's order: reset, (read), host settings, declarations, dialect.
    void Start(CPpConfigDlg& config, COstravelVariables& v)
    {
        Ostravel_ApplyRunConfiguration(config);
        ASSERT_TRUE(Ostravel_DeclareVariables(v, config, 0));
        Ostravel_ApplyDialect(config, v);
    }
};

TEST_F(DialectTest, ImposedSettingsWinOverTheConfiguration)
{
    CPpConfigDlg config;
    config.m_General.Numerotation = 1;
    config.m_General.Inc_Num = 5;
    config.m_Misc.Toll_Splines = 0.05;
    config.m_Misc.Comments_Start = "(";
    config.m_Misc.Comments_End = ")";
    config.m_Misc.Comments_Uppercase = 0;
    config.m_DrillCycles.m_Cycles[2 * PP_DRILL_TYPES + 4].Template = "G84 RADIAL";
    config.m_DrillCycles.m_Cycles[2 * PP_DRILL_TYPES + 4].Mode = 0;
    config.m_DrillCycles.m_Cycles[PP_DRILL_TYPES + 5].Template = "G86 FIXE";
    config.m_ToolChange.Coolant_Start[3] = "M50";
    config.m_Origins.Defaut_Origin = "G55";
    COstravelVariables v;
    Start(config, v);

    EXPECT_EQ(config.m_General.Numerotation, 0);
    EXPECT_EQ(config.m_General.Inc_Num, 1);
    EXPECT_EQ(config.m_General.Num_SProg, 21);
    EXPECT_DOUBLE_EQ(config.m_General.RMaxOpenAngle, 180);
    // The host splits with the loaded tolerance; the setting reads the dialect's afterwards.
    EXPECT_DOUBLE_EQ(Pp.Get_Split_Tolerance(), 0.05);
    EXPECT_DOUBLE_EQ(config.m_Misc.Toll_Splines, 0.01);
    EXPECT_STREQ(config.m_Subprogram.Start_SP, "FILE [''4$num_sp]\nDPATH XY L\nORGP X [#var_x]\nORGP Y [#var_y]\nCDEF 0.01");
    EXPECT_STREQ(config.m_Subprogram.Call_SP,
                 "TOOLP $tool_num [''4$num_sp]\n\rCORR [''4$start_sub_nb]\n\rPATH [''4$start_sub_nb]");
    // Drilling: groups 0 and 1 emptied and off but the first three pecking entries; group 2 kept.
    for (int i = 0; i < 2 * PP_DRILL_TYPES; ++i) {
        const CDrillCycleEntry& e = config.m_DrillCycles.m_Cycles[i];
        if (i < 3) {
            EXPECT_STREQ(e.Template, "PECK %s %d %s 0") << i;
            EXPECT_EQ(e.Mode, 0) << i;
        } else {
            EXPECT_STREQ(e.Template, "") << i;
            EXPECT_EQ(e.Mode, 1) << i;
        }
    }
    EXPECT_STREQ(config.m_DrillCycles.m_Cycles[2 * PP_DRILL_TYPES + 4].Template, "G84 RADIAL");
    EXPECT_EQ(config.m_DrillCycles.m_Cycles[2 * PP_DRILL_TYPES + 4].Mode, 0);
    EXPECT_STREQ(config.m_DrillCycles.cycle_cancel, "");
    for (int c = 0; c < PP_COOLANT_TYPES; ++c) {
        EXPECT_STREQ(config.m_ToolChange.Coolant_Start[c], "ON 6");
        EXPECT_STREQ(config.m_ToolChange.Coolant_Stop[c], "OFF 6");
    }
    EXPECT_STREQ(config.m_ToolChange.ToolChangeBlocks, "['TOOL '2$tool_num]");
    EXPECT_EQ(config.m_Origins.Output_Face_Change, 1);
    EXPECT_STREQ(config.m_Origins.Defaut_Origin, "");
    EXPECT_STREQ(config.m_WordFormats.Word[CWordFormatsPage::IndexOf('S')], "MOTOR 1 ");

    // Comments keep the loaded characters (the variable was declared before), upper case on.
    EXPECT_EQ(config.m_Misc.Comments_Uppercase, 1);
    EXPECT_STREQ(config.m_Misc.Comments_Start, ";");
    v.var_pprint = "NOTE";
    ASSERT_EQ(Pp.Format_Bloc("[var_pprint]"), 0);
    EXPECT_STREQ(Pp.Bloc, "(NOTE)");
}

TEST_F(DialectTest, RedeclaredVariables)
{
    CPpConfigDlg config;
    COstravelVariables v;
    Start(config, v);
    const struct {
        const char* block;
        double* value;
        double set;
        const char* written;
    } cases[] = {
        {"[var_x]", &v.var_x, 12.5, "12.5"},      // no word, no forced point
        {"[var_y]", &v.var_y, -3, "-3"},
        {"[var_r]", &v.var_r, 2.25, "2.25"},
        {"[var_s]", &v.var_s, 1000, "MOTOR 1 1000"},
        {"[var_goto]", &v.var_goto, 1, "G1"},
        {"[delay]", &v.delay, 2, " 2"},
    };
    for (const auto& c : cases) {
        *c.value = c.set;
        ASSERT_EQ(Pp.Format_Bloc(c.block), 0) << c.block;
        EXPECT_STREQ(Pp.Bloc, c.written) << c.block;
    }
    // move_type writes its word alone; the writers put the keyword there.
    VARPP* move = Pp.Get_Var_Top_Address("move_type");
    ASSERT_NE(move, nullptr);
    EXPECT_EQ(move->Is_Text, 0);
    EXPECT_EQ(move->Total_Digits, 0);
    ASSERT_EQ(Pp.Format_Bloc("[move_type]"), 0);
    EXPECT_STREQ(Pp.Bloc, "FASTABS");
    EXPECT_STREQ(v.AxisLetters[0], "X");
    EXPECT_STREQ(v.AxisLetters[2], "Z");
}
