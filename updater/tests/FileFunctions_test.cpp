#include "FileFunctions.h"

#include "TestUtil.h"

#include <gtest/gtest.h>

#include <ctime>
#include <sys/stat.h>
#include <utime.h>

using namespace updater_test;

TEST(FileFunctions, CompareVersionsTable)
{
    std::u16string sixty, sixtyOther;
    for (int i = 0; i < 60; ++i) {
        sixty += (i ? u"." : u"") + std::u16string(1, u'1');
        sixtyOther += (i ? u"." : u"") + std::u16string(1, i < 50 ? u'1' : u'2');
    }
    const struct { std::u16string a, b; int result; } cases[] = {
        {u"1.2", u"1.2.0", 0},        {u"1.10", u"1.9", 1},      {u"1, 0, 0, 5", u"1.0.0.6", 2},
        {u"5", u"6", 2},              {u"", u"0", 0},            {u"2.0beta", u"2.0", 0},
        {u"2.0", u"1.99.99", 1},      {u"rc1", u"0", 0},         {u"1_2|3", u"1_2|4", 0},  // "_" splits; "2|3" counts 2
        {u"1-5", u"1.5", 0},          {u"-1.0", u"0.0", 2},      {sixty, sixtyOther, 0},
        {u"99999999999999999999", u"1", 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CFileFunctions::CompareVersions(c.a, c.b), c.result) << U8(c.a) << " / " << U8(c.b);
    EXPECT_EQ(CFileFunctions::FindVersionSeparator(u"1, 0"), u",");
    EXPECT_EQ(CFileFunctions::FindVersionSeparator(u"10"), u"");
}

TEST(FileFunctions, FileTextsAndFolders)
{
    ScratchDir dir;
    CFileFunctions& f = CFileFunctions::Instance();
    const std::u16string root = Utf8ToUtf16(dir.path());
    WriteBytes(dir / "empty", "");
    WriteBytes(dir / "abc", "abc");
    EXPECT_EQ(f.GetFileHash(root + u"/empty"), u"");
    EXPECT_EQ(f.GetFileHash(root + u"\\abc"), u"900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(f.GetFileHash(root + u"/missing"), u"");
    EXPECT_EQ(f.GetFileSize(root + u"/abc"), 3);
    EXPECT_EQ(f.GetFileSize(root + u"/missing"), -1);
    EXPECT_EQ(f.GetFileVersion(root + u"/abc"), u"0.0.0.0");

    std::tm tm{};
    tm.tm_year = 109;
    tm.tm_mon = 2;
    tm.tm_mday = 5;
    tm.tm_hour = 14;
    tm.tm_min = 7;
    tm.tm_sec = 9;
    tm.tm_isdst = -1;
    const time_t t = mktime(&tm);
    struct utimbuf times{t, t};
    ASSERT_EQ(utime((dir / "abc").c_str(), &times), 0);
    EXPECT_EQ(f.GetFileDate(root + u"/abc"), u"2009-03-05");
    EXPECT_EQ(f.GetFileDateTime(root + u"/abc"), u"2009-03-05/14:07:09");
    EXPECT_EQ(f.GetFileDate(root + u"/missing"), u"1970-01-01");
    EXPECT_EQ(f.GetFileDateTime(root + u"/missing"), u"1970-01-01/00:00:00");

    // Three levels below an existing folder, top down; counts and sizes.
    ASSERT_TRUE(f.CreateFolderTree(root + u"\\a\\b\\c"));
    struct stat st{};
    EXPECT_EQ(stat((dir / "a/b/c").c_str(), &st), 0);
    WriteBytes(dir / "a/.hidden", "12345");
    WriteBytes(dir / "a/b/c/deep", std::string(3 * 1024 * 1024, 'x'));
    EXPECT_EQ(f.CountFiles(root + u"/a", false), 1);
    EXPECT_EQ(f.CountFiles(root + u"/a", true), 2);
    EXPECT_EQ(f.GetFolderSize(root + u"/a", true), 5 + 3 * 1024 * 1024);
    EXPECT_EQ(f.CountFiles(root + u"/nothing", true), 0);

    // Emptied, kept; a read-only file and a subfolder go; a link's target stays.
    ScratchDir outside;
    WriteBytes(outside / "keep", "k");
    ASSERT_EQ(symlink(outside.path().c_str(), (dir / "a/link").c_str()), 0);
    chmod((dir / "a/.hidden").c_str(), 0400);
    f.DeleteFolder(root + u"/a/", false);
    EXPECT_EQ(Capture("ls -A '" + (dir / "a") + "'"), "");
    EXPECT_EQ(ReadBytes(outside / "keep"), "k");
    f.DeleteFolder(root + u"/a/", true);
    EXPECT_NE(stat((dir / "a").c_str(), &st), 0);
}

TEST(FileFunctions, RegistryPathsCredentialsAndLists)
{
    EXPECT_EQ(CFileFunctions::GetRegistryRoot(u"HKEY_LOCAL_MACHINE\\Software\\Example\\Settings\\Path"), u"HKEY_LOCAL_MACHINE");
    EXPECT_EQ(CFileFunctions::GetRegistrySubKey(u"HKEY_LOCAL_MACHINE\\Software\\Example\\Settings\\Path"), u"Software\\Example\\Settings");
    EXPECT_EQ(CFileFunctions::GetRegistryValueName(u"HKEY_LOCAL_MACHINE\\Software\\Example\\Settings\\Path"), u"Path");
    EXPECT_EQ(CFileFunctions::GetRegistrySubKey(u"HKCU\\Name"), u"Name");
    EXPECT_EQ(CFileFunctions::GetRegistryValueName(u"HKCU\\Name"), u"Name");
    EXPECT_EQ(CFileFunctions::GetRegistrySubKey(u"Alone"), u"Alone");

    EXPECT_EQ(ExpandCredentials(u"ftp://%ftpusername%:%ftppassword%@h/", u"x%ftpusername%y", u"p", u"", u""),
              u"ftp://x%ftpusername%y:p@h/");
    // An occurrence formed by a value and the text around it is replaced too.
    EXPECT_EQ(ExpandCredentials(u"%httpuser%httpusername%", u"", u"", u"name%", u""), u"name%");
    EXPECT_EQ(RemoveBracketedSuffix(u"Tool (x86)"), u"Tool");
    EXPECT_EQ(RemoveBracketedSuffix(u"Tool  "), u"Tool");

    ScratchDir dir;
    CTemporaryFiles& list = CTemporaryFiles::Instance();
    list.DeleteAll();
    for (int i = 0; i < 1024; ++i)
        ASSERT_TRUE(list.Add(Utf8ToUtf16(dir / ("f" + std::to_string(i)))));
    EXPECT_FALSE(list.Add(Utf8ToUtf16(dir / "f1024")));
    EXPECT_EQ(list.GetCount(), 1024);
    WriteBytes(dir / "f0", "x");
    WriteBytes(dir / "f1024", "x");
    list.DeleteAll();
    EXPECT_EQ(list.GetCount(), 0);
    struct stat st{};
    EXPECT_NE(stat((dir / "f0").c_str(), &st), 0);
    EXPECT_EQ(stat((dir / "f1024").c_str(), &st), 0);  // never recorded, never deleted
}
