// The line-style block "<LinesStyles_Definition>" and the DXF LTYPE table.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "base/CArchive.h"
#include "base/CFile.h"
#include "geometry/PenAndLStyles.h"

namespace {

// Reads the text as a block (the opening line already read, as the callers do).
void ReadBlockLineStyleBlock(CPenAndLStyles& t, const std::string& text)
{
    CMemFile f;
    f.Write(text.data(), static_cast<UINT>(text.size()));
    f.SeekToBegin();
    CArchive ar(&f, CArchive::load);
    t.Serialize(ar);
}

std::string WriteBlock(CPenAndLStyles& t)
{
    CMemFile f;
    {
        CArchive ar(&f, CArchive::store);
        t.Serialize(ar);
        ar.Close();
    }
    std::string out(static_cast<size_t>(f.GetLength()), '\0');
    f.SeekToBegin();
    f.Read(out.data(), static_cast<UINT>(out.size()));
    return out;
}

std::vector<unsigned> Pattern(const CPenAndLStyles& t, int i)
{
    int n = 0;
    const unsigned* p = t.GetPattern(i, &n);
    return p ? std::vector<unsigned>(p, p + n) : std::vector<unsigned>();
}

}  // namespace

TEST(LineStyleBlock, WrittenAndReadBack)
{
    CPenAndLStyles t;
    const unsigned dash[] = {8, 4};
    t.AddStyle("Forts", "______________", nullptr, 0, -1);
    t.AddStyle("Tirets \"fins\"", "__ __", dash, 2, -1);
    const std::string block = WriteBlock(t);
    const std::string head = "<LinesStyles_Definition>\n <VERSION = \"1.0\" />\n <NAME = \"Forts\" />\n";
    EXPECT_EQ(block.substr(0, head.size()), head);
    EXPECT_NE(block.find("\n<STYLE=\"8\",\"4\"/>\n"), std::string::npos);
    EXPECT_EQ(block.substr(block.size() - 26), "</LinesStyles_Definition>\n");
    CPenAndLStyles u;
    ReadBlockLineStyleBlock(u, block.substr(block.find('\n') + 1));
    ASSERT_EQ(u.GetCount(), 2);
    CString name, def;
    u.GetStyle(1, name, def);
    EXPECT_EQ(name, "Tirets \"fins\"");
    EXPECT_EQ(Pattern(u, 1), (std::vector<unsigned>{8, 4}));
    EXPECT_EQ(WriteBlock(u), block);
}

TEST(LineStyleBlock, ReadingRules)
{
    // The last style without STYLE line stays, solid; two styles of one pattern give one entry
    // listed twice in the style map; tags are told by the start of the line.
    CPenAndLStyles t;
    ReadBlockLineStyleBlock(t,
              " <VERSION = \"1.0\" />\n"
              " <NAME = \"A\" />\n <DEFINITION = \"_ _\" />\n<STYLE=\"4\",\"2\"/>\n"
              " <NAME = \"B STYLE VERSION\" />\n <DEFINITION = \"NAME DEFINITION\" />\n<STYLE=\"4\",\"2\"/>\n"
              " <NAME = \"C\" />\n <DEFINITION = \"___\" />\n"
              "</LinesStyles_Definition>\n");
    ASSERT_EQ(t.GetCount(), 2);
    EXPECT_EQ(t.GetStyleMapEntry(0), 0);
    EXPECT_EQ(t.GetStyleMapEntry(1), 0);
    EXPECT_EQ(t.GetStyleMapEntry(2), 1);
    CString name, def;
    t.GetStyle(1, name, def);
    EXPECT_EQ(name, "C");
    EXPECT_TRUE(Pattern(t, 1).empty());
    // Into a table that holds the pattern already: merged, the map names the old index.
    CPenAndLStyles u;
    const unsigned dash[] = {4, 2};
    u.AddStyle("Forts", "__", nullptr, 0, -1);
    u.AddStyle("Tirets", "_ _", dash, 2, -1);
    ReadBlockLineStyleBlock(u, " <NAME = \"X\" />\n<STYLE=\"4\",\"2\"/>\n</LinesStyles_Definition>\n");
    EXPECT_EQ(u.GetCount(), 2);
    EXPECT_EQ(u.GetStyleMapEntry(0), 1);
}

TEST(LineStyleBlock, LongStyleLineReadsWithoutOverrun)
{
    std::string style = "<STYLE=";
    for (int i = 0; i < 150; ++i)
        style += (i ? ",\"" : "\"") + std::to_string(i + 1) + "\"";
    CPenAndLStyles t;
    ReadBlockLineStyleBlock(t, " <NAME = \"Long\" />\n" + style + "/>\n</LinesStyles_Definition>\n");
    ASSERT_EQ(t.GetCount(), 1);
    const std::vector<unsigned> p = Pattern(t, 0);
    ASSERT_EQ(p.size(), 100u);
    EXPECT_EQ(p.back(), 100u);
}

TEST(LineStyleBlock, DxfLineTypeTable)
{
    CPenAndLStyles t;
    t.AddStyle("Forts", "______________", nullptr, 0, -1);
    char* buf = nullptr;
    size_t len = 0;
    FILE* f = open_memstream(&buf, &len);
    EXPECT_TRUE(t.WriteDxfLineTypes(f));
    std::fclose(f);
    const std::string out(buf, len);
    std::free(buf);
    // The table and its records in the form of AC1015: the table's handle and the markers.
    EXPECT_EQ(out, "0\nTABLE\n2\nLTYPE\n5\n5\n100\nAcDbSymbolTable\n70\n1\n"
                   "0\nLTYPE\n100\nAcDbSymbolTableRecord\n100\nAcDbLinetypeTableRecord\n"
                   "2\nForts\n70\n0\n3\n______________\n72\n65\n73\n0\n40\n0.000000\n0\nENDTAB\n");
    const unsigned dash[] = {8, 4};
    t.AddStyle("Tirets", "__ __", dash, 2, -1);
    f = open_memstream(&buf, &len);
    t.WriteDxfLineTypes(f);
    std::fclose(f);
    const std::string two(buf, len);
    std::free(buf);
    EXPECT_NE(two.find("73\n2\n40\n12.000000\n49\n8.000000\n49\n-4.000000\n0\nENDTAB"), std::string::npos);
}
