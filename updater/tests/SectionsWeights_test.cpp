#include "ProgressWeights.h"
#include "SectionsFile.h"

#include "TestUtil.h"

#include <gtest/gtest.h>

#include <random>
#include <sys/stat.h>

using namespace updater_test;

TEST(SectionsFile, RecordsLowerCaseNamesAndRoundTrips)
{
    ScratchDir dir;
    const std::string path = dir / CSectionsFile::FileName(u"Mivo");
    EXPECT_EQ(CSectionsFile::FileName(u"../x"), "");
    CSectionsFile s;
    // With no entry an existing file stays untouched.
    WriteBytes(path, "old");
    EXPECT_FALSE(s.Write(path));
    EXPECT_EQ(ReadBytes(path), "old");
    s.SetSectionVersion(u"Main", u"1.2");
    for (const char16_t* n : {u"main", u"MAIN", u"Main"})
        EXPECT_EQ(s.GetSectionVersion(n), u"1.2");
    EXPECT_EQ(s.GetSectionVersion(u"other"), u"0.0.0.0");
    s.SetSectionVersion(u"\u00c9t\u00e9 & <co>", u"2\"0");
    s.SetSectionVersion(u"MAIN", u"1.3");
    ASSERT_TRUE(s.Write(path));
    const std::string bytes = ReadBytes(path);
    EXPECT_NE(bytes.find("name=\"main\""), std::string::npos);
    EXPECT_EQ(RunShell("xmllint --noout '" + path + "' 2>/dev/null"), 0);
    CSectionsFile r;
    r.Read(path);
    ASSERT_EQ(r.GetCount(), 2);
    EXPECT_EQ(r.GetAt(0), std::make_pair(std::u16string(u"main"), std::u16string(u"1.3")));
    EXPECT_EQ(r.GetAt(1).first, u"\u00e9t\u00e9 & <co>");
    EXPECT_EQ(r.GetAt(1).second, u"2\"0");
    // Capital names of a file are kept; a lookup does not find them; setting appends.
    WriteBytes(dir / "caps.xml", "<?xml version=\"1.0\" ?>\n<OTHER/>\n<SECTIONS><SECTION name=\"Big\" version=\"3\"/><X/><SECTION version=\"4\"/></SECTIONS>");
    CSectionsFile c;
    c.Read(dir / "caps.xml");
    ASSERT_EQ(c.GetCount(), 2);
    EXPECT_EQ(c.GetAt(0).first, u"Big");
    EXPECT_EQ(c.GetAt(1).first, u"");
    EXPECT_EQ(c.GetSectionVersion(u"Big"), u"0.0.0.0");
    c.SetSectionVersion(u"Big", u"5");
    EXPECT_EQ(c.GetCount(), 3);
    // Capacity.
    CSectionsFile full;
    for (int i = 0; i < 1025; ++i)
        full.SetSectionVersion(u"s" + Utf8ToUtf16(std::to_string(i)), u"1");
    EXPECT_EQ(full.GetCount(), 1024);
    EXPECT_EQ(full.GetSectionVersion(u"s1024"), u"0.0.0.0");
    ASSERT_TRUE(full.Write(dir / "full.xml"));
    EXPECT_EQ(RunShell("xmllint --noout '" + (dir / "full.xml") + "' 2>/dev/null"), 0);
}

TEST(SectionsFile, DamagedFilesNeverCrash)
{
    ScratchDir dir;
    const std::string good = "<?xml version=\"1.0\" ?>\r\n<SECTIONS>\r\n<SECTION name=\"a\" version=\"1\"/>\r\n<SECTION name=\"b\" version=\"2\"/>\r\n</SECTIONS>\r\n";
    std::mt19937 rng(21);
    for (int i = 0; i < 500; ++i) {
        std::string b = good.substr(0, rng() % (good.size() + 1));
        for (int k = rng() % 3; k > 0 && !b.empty(); --k)
            b[rng() % b.size()] = static_cast<char>(rng());
        if (i % 100 == 0)
            b += std::string(100000, 'y');
        WriteBytes(dir / "s.xml", b);
        CSectionsFile s;
        s.Read(dir / "s.xml");
        EXPECT_LE(s.GetCount(), 2);
    }
}

TEST(ProgressWeights, SizesLocationsAndActions)
{
    const struct { int32_t size; int weight; } sizes[] = {
        {-1, 0}, {0, 0}, {1, 10}, {1048576, 10}, {1048577, 20}, {2621440, 20}, {2621441, 30},
        {5242880, 30}, {5242881, 40}, {10485760, 40}, {10485761, 50}, {0x7FFFFFFF, 50}};
    for (const auto& c : sizes)
        EXPECT_EQ(GetFileSizeWeight(c.size), c.weight) << c.size;
    ScratchDir dir;
    const std::u16string root = Utf8ToUtf16(dir.path());
    EXPECT_EQ(GetLocationWeight(root + u"/missing"), 0);
    WriteBytes(dir / "empty", "");
    EXPECT_EQ(GetLocationWeight(root + u"/empty"), 0);
    mkdir((dir / "folder").c_str(), 0700);
    EXPECT_EQ(GetLocationWeight(root + u"/folder"), 0);
    mkdir((dir / "folder/a").c_str(), 0700);
    mkdir((dir / "folder/b").c_str(), 0700);
    WriteBytes(dir / "folder/a/x", std::string(2 * 1024 * 1024, 'x'));
    WriteBytes(dir / "folder/b/y", std::string(1024 * 1024, 'y'));
    EXPECT_EQ(GetLocationWeight(root + u"\\folder"), 30);
    WriteBytes(dir / "secret", "abc");
    if (geteuid() != 0) {
        chmod((dir / "secret").c_str(), 0);
        EXPECT_EQ(GetLocationWeight(root + u"/secret"), 0);
    }
    WriteBytes(dir / "copy", std::string(600 * 1024, 'c'));
    const int total = GetRestoreActionWeight(0, root + u"/copy") + GetRestoreActionWeight(2, u"")
                      + GetRestoreActionWeight(1, u"/whatever");
    EXPECT_EQ(total, 12);
    EXPECT_EQ(GetRollbackActionWeight(7, u""), 0);
}
