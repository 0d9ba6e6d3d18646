/*
 * These tests drive CMaterialDatabase in memory and through its text file. Editing calls answer
 * with a result code or a bool and set the changed flag, which StoreChanges reads to decide
 * whether to write and clears after a successful write. Row numbers, the selected row and the
 * file's bytes are checked along the way. Selecting a row also publishes it as the document's
 * current material, which is shared outside the database object.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "tools/Materials.h"

namespace {

// Leaves the row number at its initial value, so tests that depend on numbers set them by hand.
CMaterialRec Rec(const char* name, int mode, int coefficient)
{
    CMaterialRec r;
    r.designation = name;
    r.mode = mode;
    r.coefficient = coefficient;
    return r;
}

std::string TempPathMaterials(const char* name)
{
    // TempDir ends with a path separator, so the name can be appended directly.
    return ::testing::TempDir() + name;
}

} // namespace

TEST(Materials, RowTexts)
{
    // Mode 1 shows the coefficient; in mode 0 the same 80 is left out of the text.
    EXPECT_STREQ(Material_RowText(Rec("Inox 316", 1, 80)).GetString(),
                 "Inox 316 Conditions de coupes d\xE9pendantes coefficient:80%");
    EXPECT_STREQ(Material_RowText(Rec("Alu", 0, 80)).GetString(), "Alu Conditions de coupes ind\xE9pendantes");
    // The text counts from 1 while the index counts from 0, and the flag puts a star in front:
    // index 2 gives *3.
    EXPECT_STREQ(Material_NumberText(0, false).GetString(), "1");
    EXPECT_STREQ(Material_NumberText(2, true).GetString(), "*3");
}

TEST(Materials, EditingTheList)
{
    CMaterialDatabase db;
    // Ten rows fill the list; the eleventh is refused and leaves it as it was.
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(db.Add(Rec("M", 0, 100)), CMaterialDatabase::OK);
    EXPECT_EQ(db.Add(Rec("Eleventh", 0, 100)), CMaterialDatabase::FULL);
    EXPECT_EQ(db.rows.size(), 10u);
    EXPECT_EQ(db.rows[0].number, -1);

    CMaterialDatabase three;
    for (int i = 1; i <= 3; ++i) {
        three.rows.push_back(Rec(i == 1 ? "A" : i == 2 ? "B" : "C", 0, 100));
        three.rows.back().number = i;
    }
    // Neither a row nor the usual -1, so the check on selected proves that Delete wrote it.
    int selected = -2;
    EXPECT_EQ(three.Delete(0, &selected), CMaterialDatabase::OK);
    EXPECT_EQ(selected, 0);
    ASSERT_EQ(three.rows.size(), 2u);
    // B and C carried the numbers 2 and 3; deleting A renumbers them to 1 and 2.
    EXPECT_EQ(three.rows[0].number, 1);
    EXPECT_EQ(three.rows[1].number, 2);
    EXPECT_TRUE(three.changed);
    EXPECT_EQ(three.Delete(1, &selected), CMaterialDatabase::OK);
    EXPECT_EQ(selected, 0) << "deleting the last row selects the new last row";
    EXPECT_EQ(three.Delete(5), CMaterialDatabase::NO_SELECTION);
    EXPECT_EQ(three.Modify(-1, Rec("x", 0, 0)), CMaterialDatabase::NO_SELECTION);

    CMaterialDatabase moves;
    // Assigning the rows directly leaves changed false, which lets the next checks show that a
    // refused move does not set it.
    moves.rows = {Rec("A", 0, 1), Rec("B", 1, 2)};
    EXPECT_FALSE(moves.MoveUp(0));
    EXPECT_FALSE(moves.changed);
    EXPECT_TRUE(moves.MoveDown(0));
    EXPECT_STREQ(moves.rows[0].designation.GetString(), "B");
    EXPECT_STREQ(moves.rows[1].designation.GetString(), "A");
    EXPECT_FALSE(moves.MoveDown(1));
    EXPECT_EQ(moves.Modify(0, Rec("B2", 1, 70)), CMaterialDatabase::OK);
    EXPECT_EQ(moves.rows[0].coefficient, 70);
}

TEST(Materials, DatabaseFileRoundTripsAndStoresOnlyChanges)
{
    const std::string path = TempPathMaterials("materials_test.txt");
    // A file left by an earlier run would make the first Load succeed.
    std::remove(path.c_str());
    CMaterialDatabase db;
    EXPECT_FALSE(db.Load(path.c_str()));
    // The quotes and the comma in the name check that the file format can hold them inside a
    // value.
    db.Add(Rec("Acier \"C45\", dur", 0, 100));
    db.Add(Rec("Inox", 1, 80));
    ASSERT_TRUE(db.Select(1));
    EXPECT_EQ(Materials_DocumentCurrent().coefficient, 80);
    EXPECT_TRUE(db.StoreChanges(path.c_str()));
    EXPECT_FALSE(db.changed);
    EXPECT_FALSE(db.StoreChanges(path.c_str())) << "nothing changed, nothing stored";

    CMaterialDatabase back;
    ASSERT_TRUE(back.Load(path.c_str()));
    ASSERT_EQ(back.rows.size(), 2u);
    EXPECT_TRUE(back.rows[0] == db.rows[0]);
    EXPECT_STREQ(back.rows[0].designation.GetString(), "Acier \"C45\", dur");
    EXPECT_TRUE(back.rows[1] == db.rows[1]);
    // The row selected before saving comes back with the file, and loading does not count as a
    // change.
    EXPECT_EQ(back.current_row, 1);
    EXPECT_FALSE(back.changed);

    // A material edited and stored is there after a reload.
    ASSERT_EQ(back.Modify(1, Rec("Inox 304", 1, 75)), CMaterialDatabase::OK);
    EXPECT_TRUE(back.StoreChanges(path.c_str()));
    CMaterialDatabase again;
    ASSERT_TRUE(again.Load(path.c_str()));
    EXPECT_STREQ(again.rows[1].designation.GetString(), "Inox 304");
    EXPECT_EQ(again.rows[1].coefficient, 75);

    // The file is text with CR LF line ends.
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The closing line is 12 characters plus CR LF, 14 bytes, so the last match must start exactly
    // 14 bytes before the end, with nothing after it.
    EXPECT_EQ(bytes.rfind("</materials>\r\n"), bytes.size() - 14);

    // A store that cannot write reports nothing stored and keeps the changes pending.
    again.Add(Rec("Bronze", 0, 100));
    // The folder does not exist, so the file cannot be opened for writing.
    EXPECT_FALSE(again.StoreChanges((TempPathMaterials("no_such_dir/") + "m.txt").c_str()));
    EXPECT_TRUE(again.changed);
    std::remove(path.c_str());
}
