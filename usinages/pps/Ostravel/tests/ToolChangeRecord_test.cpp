// The tool-change record's rules that hold without its window: the gear table on saving
// and on the page's OK command, and the spindle-and-coolant switch.
#include "OstravelTestUtil.h"

namespace {

void FillRow(CToolChangePage& t, int row, const char* from, const char* to, const char* code)
{
    t.m_Grid.SetItemText(row, 0, from);
    t.m_Grid.SetItemText(row, 1, to);
    t.m_Grid.SetItemText(row, 2, code);
}

size_t Count(const std::string& text, const std::string& what)
{
    size_t n = 0;
    for (size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1))
        ++n;
    return n;
}

} // namespace

using ToolChangeRecordTest = OstravelTest;

TEST_F(ToolChangeRecordTest, GearRangesAreTheCompleteRowsFromTheTop)
{
    CPpConfigDlg c;
    CToolChangePage& t = c.m_ToolChange;
    EXPECT_EQ(t.m_Grid.GetRowCount(), 10);
    EXPECT_EQ(t.m_Grid.GetColumnCount(), 3);
    EXPECT_EQ(t.m_Grid.GetFixedRowCount(), 1);
    EXPECT_EQ(t.m_Grid.GetItemText(0, 2), "Code machine");
    EXPECT_EQ(t.m_Grid.GetTextBkColor(), RGB(255, 255, 224));
    FillRow(t, 1, "0", "500", "M41");
    FillRow(t, 2, "500", "2000", "M42");
    FillRow(t, 3, "2000", "6000", "");
    FillRow(t, 4, "6000", "9000", "M44");

    // The automatic gearbox writes no range.
    EXPECT_EQ(c.SaveToText().find("GEARDEF_FROM"), std::string::npos);
    t.AUTOMATIC_GEAR_BOX = 0;
    const std::string text = c.SaveToText();
    EXPECT_EQ(Count(text, "<GEARDEF_FROM="), 2u);
    EXPECT_NE(text.find("<GEARDEF_FROM=\"500\" TO=\"2000\" MACHINE_CODE=\"M42\"/>\r\n</ToolChange>\r\n"), std::string::npos);

    // The page's OK command empties the table from the first empty cell on.
    t.CleanGearTable();
    EXPECT_EQ(t.m_Grid.GetItemText(2, 2), "M42");
    for (int r = 3; r < PP_GEAR_ROWS; ++r)
        for (int col = 0; col < 3; ++col)
            EXPECT_EQ(t.m_Grid.GetItemText(r, col), "") << r << " " << col;
    EXPECT_EQ(t.m_Grid.GetItemText(0, 0), "De...");  // the header stays

    // An empty first cell empties everything.
    FillRow(t, 1, "", "500", "M41");
    t.CleanGearTable();
    for (int r = 1; r < PP_GEAR_ROWS; ++r)
        for (int col = 0; col < 3; ++col)
            EXPECT_EQ(t.m_Grid.GetItemText(r, col), "") << r << " " << col;
}

TEST_F(ToolChangeRecordTest, ReadingRangesFillsFromTheFirstRowAndKeepsTheRest)
{
    CPpConfigDlg source;
    source.m_ToolChange.AUTOMATIC_GEAR_BOX = 0;
    FillRow(source.m_ToolChange, 1, "0", "800", "M41");
    std::string text = source.SaveToText();
    // Eleven ranges in the file: the tenth and eleventh are beyond the table.
    std::string ranges;
    for (int i = 1; i <= 11; ++i)
        ranges += "<GEARDEF_FROM=\"" + std::to_string(i) + "\" TO=\"x\" MACHINE_CODE=\"M4" + std::to_string(i) + "\"/>\r\n";
    const size_t at = text.find("<GEARDEF_FROM=");
    const size_t end = text.find("</ToolChange>");
    text = text.substr(0, at) + ranges + text.substr(end);
    const std::string path = WriteFile("gears.dpp", text);
    CPpConfigDlg c;
    ASSERT_TRUE(c.Load(path.c_str()));
    EXPECT_EQ(c.m_ToolChange.AUTOMATIC_GEAR_BOX, 0);
    EXPECT_EQ(c.m_ToolChange.m_Grid.GetItemText(1, 2), "M41");
    EXPECT_EQ(c.m_ToolChange.m_Grid.GetItemText(9, 0), "9");
    EXPECT_EQ(c.m_ToolChange.GetGearRangeCount(), 9);

    // A file with fewer ranges keeps the older rows below its own.
    source.m_ToolChange.m_Grid.SetItemText(1, 0, "1000");
    const std::string shorter = WriteFile("one.dpp", source.SaveToText());
    ASSERT_TRUE(c.Load(shorter.c_str()));
    EXPECT_EQ(c.m_ToolChange.m_Grid.GetItemText(1, 0), "1000");
    EXPECT_EQ(c.m_ToolChange.m_Grid.GetItemText(2, 0), "2");
}

TEST_F(ToolChangeRecordTest, SpindleWithCoolantSwitch)
{
    CPpConfigDlg c;
    EXPECT_EQ(c.m_ToolChange.m_bSpindleWithCoolant, 1);
    c.m_ToolChange.m_bSpindleWithCoolant = 0;
    const std::string path = PathOf("switch.dpp");
    ASSERT_TRUE(c.SaveTo(path.c_str()));
    EXPECT_NE(ReadFile(path).find("start_wc_cw=\"\" start_wc_ccw=\"\""), std::string::npos);
    CPpConfigDlg loaded;
    ASSERT_TRUE(loaded.Load(path.c_str()));
    EXPECT_EQ(loaded.m_ToolChange.m_bSpindleWithCoolant, 0);
    EXPECT_EQ(loaded.m_ToolChange.start_wc_cw, "");
    // One code is enough to turn it on.
    loaded.m_ToolChange.m_bSpindleWithCoolant = 1;
    loaded.m_ToolChange.start_wc_ccw = "M14";
    ASSERT_TRUE(loaded.SaveTo(path.c_str()));
    CPpConfigDlg again;
    again.m_ToolChange.m_bSpindleWithCoolant = 0;
    ASSERT_TRUE(again.Load(path.c_str()));
    EXPECT_EQ(again.m_ToolChange.m_bSpindleWithCoolant, 1);
}
