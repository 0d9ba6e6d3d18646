/*
 * Drives CUpdaterLog through real files and compares the bytes on disk, then checks the masking of
 * passwords in command lines. A log takes lines only between Open and Close; a Write outside that
 * span is dropped. A fixed clock makes the stamps predictable in the first test, while the thread
 * test relies only on their fixed width.
 */
#include "UpdaterLog.h"

#include "TestUtil.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using namespace updater_test;

TEST(UpdaterLog, LinesAreUtf16WithTimestamps)
{
    ScratchDir dir;
    const std::string path = dir / CUpdaterLog::LogFileName(u"Mivo");
    CUpdaterLog log;
    // 45 milliseconds must appear padded to three digits, as 14:03:09:045.
    log.SetClock([] { return LogClock{14, 3, 9, 45}; });
    WriteBytes(path, "old run");
    ASSERT_TRUE(log.Open(path, false));
    log.Write(u"UPDATER LOG FILE");
    log.SetTimestamps(true);
    log.Write(u"starting task");
    log.Write(u"");
    log.Write(u"\u00e9t\u00e9 \u20ac");
    log.Close();
    log.Write(u"after close");
    const std::string bytes = ReadBytes(path);
    ASSERT_GE(bytes.size(), 2u);
    EXPECT_EQ(bytes.substr(0, 2), "\xFF\xFE");
    // glibc iconv reads it back as the lines we meant.
    EXPECT_EQ(Capture("tail -c +3 '" + path + "' | iconv -f UTF-16LE -t UTF-8"),
              "UPDATER LOG FILE\r\n14:03:09:045 => starting task\r\n14:03:09:045 => \r\n"
              "14:03:09:045 => \xC3\xA9t\xC3\xA9 \xE2\x82\xAC\r\n");
    // A second run replaces the file; a link planted at its place is not followed.
    ASSERT_TRUE(log.Open(path, false));
    log.Write(u"second");
    log.Close();
    // No stamp here, although SetTimestamps(true) was called earlier: Open sets the choice anew
    // from its second argument.
    EXPECT_EQ(ReadBytes(path), "\xFF\xFE" + TextToUtf16LeBytes(u"second\r\n"));
    WriteBytes(dir / "victim", "keep");
    const std::string link = dir / "link.txt";
    ASSERT_EQ(symlink((dir / "victim").c_str(), link.c_str()), 0);
    ASSERT_TRUE(log.Open(link, false));
    log.Close();
    EXPECT_EQ(ReadBytes(dir / "victim"), "keep");
    EXPECT_FALSE(log.Open(dir / "no/such/folder/log.txt", false));
    log.Write(u"dropped");
}

TEST(UpdaterLog, ThreadsWriteWholeLines)
{
    ScratchDir dir;
    const std::string path = dir / "log.txt";
    CUpdaterLog log;
    ASSERT_TRUE(log.Open(path, true));
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&log, t] {
            for (int i = 0; i < 10000; ++i)
                log.Write(u"thread " + WideFromAscii(std::to_string(t)) + u" line " + WideFromAscii(std::to_string(i)));
        });
    for (std::thread& t : threads)
        t.join();
    log.Close();
    const std::u16string text = Utf16LeBytesToText(ReadBytes(path).substr(2));
    size_t lines = 0, pos = 0;
    while (pos < text.size()) {
        const size_t end = text.find(u"\r\n", pos);
        ASSERT_NE(end, std::u16string::npos);
        const std::u16string line = text.substr(pos, end - pos);
        // The stamp takes 12 characters and the arrow 4, so the text starts at 16. The size check
        // keeps substr from throwing on a short line.
        ASSERT_EQ(line.size() >= 16 ? line.substr(12, 4) : u"", u" => ");
        // The line's own "thread" starts at 16; another one from 17 on would mean two lines had
        // run together.
        ASSERT_EQ(line.find(u"thread", 17), std::u16string::npos) << U8(line);
        ++lines;
        pos = end + 2;
    }
    EXPECT_EQ(lines, 80000u);
}

TEST(UpdaterLog, CommandLinePasswordsAreMasked)
{
    // A value may be quoted, or joined to its switch, whose case does not matter. A switch without
    // a value stays as it is.
    const struct { const char16_t* in; const char16_t* out; } cases[] = {
        {u"-mode full -ftppassword s3cret -httppassword \"a b\" -log",
         u"-mode full -ftppassword *** -httppassword *** -log"},
        {u"-FTPPASSWORDs3cret -httpusername bob", u"-FTPPASSWORD*** -httpusername bob"},
        {u"-httppassword", u"-httppassword"},
        {u"-httppassword   x", u"-httppassword   ***"},
        {u"", u""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MaskCommandLinePasswords(c.in), c.out) << U8(c.in);
}
