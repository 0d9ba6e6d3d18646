/*
 * Checks the MD5 code against the system's md5sum command, and the registry code against its
 * file-backed store. The digest test writes files into a scratch directory, hashes them with
 * MD5File and compares the digest text with what md5sum prints. The registry test makes a scratch
 * directory its home before it opens a key, writes through one handle, closes it and reads back
 * through a second.
 */
#include "Md5.h"
#include "Registry.h"

#include "TestUtil.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

using namespace updater_test;

namespace {

std::string Md5sum(const std::string& path)
{
    // md5sum prints 32 hex digits before the file name. Empty output gives an empty string here,
    // so the comparison fails rather than throws. The path must hold no single quote.
    return Capture("md5sum '" + path + "'").substr(0, 32);
}

}  // namespace

TEST(Md5, FileDigestEqualsMd5sum)
{
    ScratchDir dir;
    // RFC 1321's suite, then sizes around the block and read boundaries.
    const char* suite[] = {"", "a", "abc", "message digest", "abcdefghijklmnopqrstuvwxyz",
                           "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
                           "12345678901234567890123456789012345678901234567890123456789012345678901234567890"};
    int n = 0;
    for (const char* s : suite) {
        const std::string f = dir / ("rfc" + std::to_string(n++));
        WriteBytes(f, s);
        MD5_CTX ctx;
        EXPECT_EQ(MD5File(f, 0, &ctx), std::string(s).size());
        EXPECT_EQ(MD5DigestText(ctx), Md5sum(f)) << s;
    }
    std::mt19937 rng(3);
    // MD5 padding takes at least 9 bytes: 55 + 9 = 64 just fits one block, while 56 spills into a
    // second.
    for (size_t size : {0u, 1u, 55u, 56u, 63u, 64u, 65u, 2047u, 2048u, 2049u, 4096u, 5u * 1024 * 1024}) {
        std::string bytes(size, '\0');
        for (char& c : bytes)
            c = static_cast<char>(rng());
        const std::string f = dir / ("size" + std::to_string(size));
        WriteBytes(f, bytes);
        MD5_CTX ctx;
        EXPECT_EQ(MD5File(f, 0, &ctx), size);
        EXPECT_EQ(MD5DigestText(ctx), Md5sum(f)) << size;
    }
    MD5_CTX ctx;
    // An empty file gives 0 as well, so the count alone does not tell the two apart.
    EXPECT_EQ(MD5File(dir / "missing", 0, &ctx), 0u);
}

TEST(Registry, WriteThenReadThroughTheStore)
{
    ScratchDir dir;
    dir.UseAsHome();
    CRegistry reg(HKEY_CURRENT_USER);
    EXPECT_EQ(reg.Open(HKEY_CURRENT_USER, u"Software\\Kaldo\\Missing"), 0);
    EXPECT_EQ(reg.GetLastError(), ERROR_FILE_NOT_FOUND);
    ASSERT_TRUE(reg.Create(HKEY_CURRENT_USER, u"Software\\Kaldo\\Updater", 0));
    ASSERT_TRUE(reg.OpenKey(HKEY_CURRENT_USER, u"Software\\Kaldo\\Updater"));
    EXPECT_EQ(reg.GetKeyPath(), u"Software\\Kaldo\\Updater");
    ASSERT_TRUE(reg.WriteString(u"Path", u"/opt/App/caf\u00e9"));
    EXPECT_EQ(reg.GetType(), 1u);
    EXPECT_EQ(reg.GetSize(), 14u);  // 13 characters and the 0
    EXPECT_EQ(reg.WriteDword(u"Count", 7), ERROR_SUCCESS);
    ASSERT_TRUE(reg.WriteBinary(u"Blob", {1, 2, 3}));
    EXPECT_EQ(reg.GetSize(), 7u);
    reg.Close();
    // The value is in the store's file, and a new handle reads it back.
    const std::string store = GetRegistryStoreFile(HKEY_CURRENT_USER, "Software\\Kaldo").GetString();
    // The search stops before the accented letter, so it does not depend on how the file encodes
    // it.
    EXPECT_NE(ReadBytes(store).find("Path=sz:/opt/App/caf"), std::string::npos) << store;
    CRegistry again;
    ASSERT_EQ(again.Open(HKEY_CURRENT_USER, u"Software\\Kaldo\\Updater"), 1);
    std::u16string text = u"unchanged";
    ASSERT_EQ(again.ReadString(u"Path", text), 1);
    EXPECT_EQ(text, u"/opt/App/caf\u00e9");
    // A value over 200 bytes fails and leaves the text as it was.
    ASSERT_TRUE(again.WriteString(u"Long", std::u16string(250, u'x')));
    text = u"kept";
    // The 250 characters were written without error, so the limit applies on reading.
    EXPECT_EQ(again.ReadString(u"Long", text), 0);
    EXPECT_EQ(text, u"kept");
    EXPECT_EQ(again.ReadString(u"Nothing", text), 0);
}
