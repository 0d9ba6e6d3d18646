/*
 * Checks the host object by itself: how Set_Config_Name builds Options from the document's option
 * string and machine number, what a newly built object holds, and what Init clears or leaves
 * alone. Each test gets its own pp from the fixture, so no test depends on what another has set.
 */
#include <gtest/gtest.h>

#include "PpDocTestUtil.h"
#include "PpTestUtil.h"

namespace {

using PpTest = PpHostTest;

TEST_F(PpTest, ConfigNameBuildsTheOptions)
{
    struct Row {
        const char* options;
        int machine;
        const char* expected;
    };
    // The whole string is compared, blanks included. The number goes in with a blank of its own
    // after it, so "-m -e" with machine 12 gives "-m:12  -e" with two blanks, and a closing "-m"
    // leaves one at the end.
    const Row rows[] = {
        {"my_pp.dpp -e -m", 3, "/data/pp_config/my_pp.dpp -e -m:3 "},
        {"", 3, ""},
        // A path with a drive or a folder is kept; without "-m" nothing is replaced.
        {"C:\\cfg\\my_pp.dpp -ngc", 3, "C:\\cfg\\my_pp.dpp -ngc"},
        {"D:my_pp.dpp", 3, "D:my_pp.dpp"},
        {"/cfg/my_pp.dpp -m -e", 12, "/cfg/my_pp.dpp -m:12  -e"},
        {"cfg\\my_pp.dpp -m", 2, "cfg\\my_pp.dpp -m:2 "},
        // Only the "-m" word: the one inside the file name is part of the name.
        {"my-mill.dpp -m", 4, "/data/pp_config/my-mill.dpp -m:4 "},
        {"C:\\x\\my-m.dpp -mm -m -e", 5, "C:\\x\\my-m.dpp -mm -m:5  -e"},
    };
    PpSettingsScope settings;
    MivoSettings().systemFilesFolder = "/data";
    CUsinagesDoc doc;
    // The next test passes the address of an int here, so the handle keeps no type; the cast
    // decides which address is stored.
    pp.Set_Handle(static_cast<CPpDocument*>(&doc));
    for (const Row& r : rows) {
        doc.m_Meca.pp_options = r.options;
        doc.m_Machine.number = r.machine;
        // A leftover value, so that the row expecting an empty string shows that Options is
        // overwritten and not just left alone.
        pp.Options = "previous";
        pp.Set_Config_Name("/opt/mivo/pps/Ostravel.so");
        EXPECT_EQ(pp.Options, CString(r.expected)) << r.options;
        EXPECT_EQ(pp.Config_Name, CString("/opt/mivo/pps/Ostravel.so"));
    }
    // Without a document there are no options.
    pp.Set_Handle(nullptr);
    pp.Options = "previous";
    pp.Set_Config_Name("x.so");
    EXPECT_EQ(pp.Options, CString(""));
    EXPECT_EQ(pp.Config_Name, CString("x.so"));
}

TEST_F(PpTest, ConstructionAndSetters)
{
    EXPECT_EQ(pp.Var_Count, 0);
    for (const VARPP* v : pp.Var_Table)
        EXPECT_EQ(v, nullptr);
    EXPECT_STREQ(pp.Bloc, "");
    EXPECT_TRUE(pp.Config_Name.IsEmpty());
    EXPECT_TRUE(pp.Options.IsEmpty());
    CMatrix44 m;
    // Spoils the matrix first, so the identity found below must have been written by Get_GlobMat.
    m(0, 0) = 5;
    pp.Get_GlobMat(&m);
    // In a 4x4 matrix the indices divisible by 5 (0, 5, 10, 15) are the diagonal.
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(m.m[i], (i % 5 == 0) ? 1.0 : 0.0) << i;

    CMatrix44 t;
    t.SetRotation(2, 0.5);
    t.SetTranslation(1, 2, 3);
    pp.Set_GlobMat(t);
    CMatrix44 back;
    pp.Get_GlobMat(&back);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(back.m[i], t.m[i]);

    // Only the addresses of these serve; their values are never read.
    int doc, usi, ref;
    pp.Set_Handle(&doc);
    pp.Set_Usi(&usi);
    pp.Set_GlobCurRef(&ref);
    pp.Set_Split_Tolerance(0.02);
    EXPECT_EQ(pp.Handle, &doc);
    EXPECT_EQ(pp.Usi, &usi);
    EXPECT_EQ(pp.GlobCurRef, &ref);
    EXPECT_EQ(pp.Get_Split_Tolerance(), 0.02);
    CPtrList list;
    POSITION a = list.AddTail(&doc);
    POSITION b = list.AddTail(&usi);
    pp.Set_Pos_Usi(a);
    pp.Set_Pos_Path(b);
    EXPECT_EQ(pp.Pos_Usi, a);
    EXPECT_EQ(pp.Pos_Path, b);
}

TEST_F(PpTest, InitEmptiesTheTableOnly)
{
    // Init must also work on a table that is still empty.
    pp.Init();
    EXPECT_EQ(pp.Var_Count, 0);
    double x = 1;
    CString t("T");
    pp.Init_Var("var_x", &x, "X|99|1|N|N|0||", 0);
    pp.Init_Var_Str("var_t", &t, "|");
    // Leaves "X1T" in Bloc, which must outlast the second Init.
    pp.Format_Bloc("[var_x][var_t]");
    pp.Elem_Num = 4;
    pp.Feed = 250;
    pp.Set_Split_Tolerance(0.1);
    pp.Init();
    EXPECT_EQ(pp.Var_Count, 0);
    // The used slots go back to null; resetting the count alone would not do.
    EXPECT_EQ(pp.Var_Table[0], nullptr);
    EXPECT_EQ(pp.Var_Table[1], nullptr);
    EXPECT_EQ(pp.Get_Var_Top_Address("var_x"), nullptr);
    // The run's other members keep their values until the run sets them.
    EXPECT_EQ(pp.Elem_Num, 4);
    EXPECT_EQ(pp.Feed, 250.0);
    EXPECT_EQ(pp.Get_Split_Tolerance(), 0.1);
    EXPECT_STREQ(pp.Bloc, "X1T");
    // The plug-in's values are not touched.
    EXPECT_EQ(t, CString("T"));
}

} // namespace
