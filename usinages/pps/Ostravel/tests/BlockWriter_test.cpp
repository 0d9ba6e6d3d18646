// The block writer: numbering, empty blocks, the block-delete mark, literal brackets, the end
// characters, section files, and failed writes.
#include "OstravelTestUtil.h"

#include "pp_host/PpInterface.h"

#include "BlockWriter.h"
#include "RunVariables.h"

class BlockWriterTest : public OstravelTest {
protected:
    void SetUp() override
    {
        OstravelTest::SetUp();
        Pp.Init();
        ASSERT_TRUE(Ostravel_DeclareVariables(vars, config, 0));
        Ostravel_ApplyRunConfiguration(config);
    }
    void TearDown() override
    {
        Pp.Init();
        Pp.Set_Word_Spacing(0, " ");
        OstravelTest::TearDown();
    }
    FILE* Open(const std::string& name)
    {
        return fopen((data + "/" + name).c_str(), "w+b");
    }
    static std::string Contents(FILE* f) { return Ostravel_StreamContents(f); }
    CPpConfigDlg config;
    COstravelVariables vars;
};

TEST_F(BlockWriterTest, NumberingAndEmptyBlocks)
{
    config.m_General.Numerotation = 1;
    config.m_General.Inc_Num = 10;
    config.m_General.Char_End_Block = ";";
    vars.var_n = 0;
    COstravelBlockWriter w(config, vars);
    w.Nc = Open("a.nc");
    ASSERT_NE(w.Nc, nullptr);
    vars.var_x = 5;
    w.Write("G0[var_x]");
    EXPECT_DOUBLE_EQ(w.LineNb, 20);
    w.Write("[var_x]");  // modal: nothing, and no number used
    EXPECT_DOUBLE_EQ(vars.var_n, 10);
    EXPECT_DOUBLE_EQ(w.LineNb, 20);
    w.BlockDelete = true;
    w.Write("M1");
    EXPECT_FALSE(w.BlockDelete);
    w.Write(CString("\x1dX\x1e"));  // "[[X]]" as the template writer hands it on
    EXPECT_EQ(Contents(w.Nc), "N0010 G0 X5.;\r\n/N0020 M1;\r\nN0030 [X];\r\n");
    fclose(w.Nc);
}

TEST_F(BlockWriterTest, SectionsAndFailedWrites)
{
    config.m_General.Char_End_Block.Empty();  // as the dialect has it
    COstravelBlockWriter w(config, vars);
    w.Nc = Open("main.nc");
    w.NcName = "main.nc";
    w.Sections[1] = Open("TMP1");
    w.SectionNames[1] = "TMP1";
    w.Write("FILE 21");
    w.Level = 1;
    w.Write("LINA X 1 10. 0");
    w.Level = 0;
    w.Write("PATH 21");
    EXPECT_EQ(Contents(w.Nc), "FILE 21\r\nPATH 21\r\n");
    EXPECT_EQ(Contents(w.Sections[1]), "LINA X 1 10. 0\r\n");
    EXPECT_FALSE(w.Failed());
    fclose(w.Nc);
    fclose(w.Sections[1]);

    // A device that refuses writes: the failure and the file are recorded.
    COstravelBlockWriter full(config, vars);
    full.Nc = fopen("/dev/full", "wb");
    ASSERT_NE(full.Nc, nullptr);
    setvbuf(full.Nc, nullptr, _IONBF, 0);
    full.NcName = "/dev/full";
    full.Write("G0 X1.");
    EXPECT_TRUE(full.Failed());
    EXPECT_STREQ(full.FailedFile(), "/dev/full");
    fclose(full.Nc);

    // No file at the section's level is a failure too, never a crash.
    COstravelBlockWriter none(config, vars);
    none.Level = 3;
    none.SectionNames[3] = "TMP3";
    none.Write("X");
    EXPECT_TRUE(none.Failed());
    EXPECT_STREQ(none.FailedFile(), "TMP3");
}
