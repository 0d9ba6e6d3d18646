#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include <sys/stat.h>

#include "FileTestUtil.h"
#include "base/CFile.h"

namespace {

std::string ReadAll(CFile& f)
{
    std::string out;
    char buf[100];
    while (UINT n = f.Read(buf, sizeof buf))
        out.append(buf, n);
    return out;
}

} // namespace

TEST(CFile, OpenModes)
{
    TempFolder tmp;
    const std::string path = tmp / "f.bin";
    CFileException e;
    CFile f;

    // without modeCreate the file must exist, for reading and for writing
    EXPECT_FALSE(f.Open(path.c_str(), CFile::modeRead, &e));
    EXPECT_EQ(e.m_cause, CFileException::fileNotFound);
    EXPECT_FALSE(f.Open(path.c_str(), CFile::modeWrite, &e));
    EXPECT_EQ(e.m_cause, CFileException::fileNotFound);
    EXPECT_FALSE(f.IsOpen());

    WriteBytes(path, "old content");
    // modeNoTruncate keeps what is there; writing starts at the beginning
    ASSERT_TRUE(f.Open(path.c_str(), CFile::modeCreate | CFile::modeNoTruncate | CFile::modeWrite, &e));
    EXPECT_EQ(e.m_cause, CFileException::none);
    EXPECT_EQ(f.GetLength(), 11u);
    EXPECT_TRUE(f.Write("NEW", 3));
    EXPECT_TRUE(f.Close());
    EXPECT_EQ(ReadBytes(path), "NEW content");

    // modeCreate alone empties it
    ASSERT_TRUE(f.Open(path.c_str(), CFile::modeCreate | CFile::modeWrite));
    EXPECT_EQ(f.GetLength(), 0u);
    f.Close();
    EXPECT_EQ(ReadBytes(path), "");

    // a folder is not a file
    EXPECT_FALSE(f.Open(tmp.path().c_str(), CFile::modeRead, &e));
    EXPECT_EQ(e.m_cause, CFileException::accessDenied);
    EXPECT_FALSE(f.IsOpen());
    // a folder that does not exist in the path
    EXPECT_FALSE(f.Open((tmp / "none/f.bin").c_str(), CFile::modeCreate | CFile::modeWrite, &e));
    EXPECT_EQ(e.m_cause, CFileException::fileNotFound);
}

TEST(CFile, ReadSeekAndLength)
{
    TempFolder tmp;
    const std::string path = tmp / "f.bin";
    WriteBytes(path, std::string("0123456789", 10));
    CFile f;
    ASSERT_TRUE(f.Open(path.c_str(), CFile::modeReadWrite));
    char buf[16] = {};
    EXPECT_EQ(f.Read(buf, 4), 4u);
    EXPECT_EQ(std::string(buf, 4), "0123");
    EXPECT_EQ(f.GetPosition(), 4u);
    EXPECT_EQ(f.Seek(-2, CFile::current), 2u);
    EXPECT_EQ(f.Seek(-1, CFile::end), 9u);
    // a short read at the end
    EXPECT_EQ(f.Read(buf, 16), 1u);
    EXPECT_EQ(buf[0], '9');
    EXPECT_EQ(f.Read(buf, 16), 0u);
    // no position before the start; the position stays
    EXPECT_EQ(f.Seek(-11, CFile::end), CFile::seekError);
    EXPECT_EQ(f.GetError().m_cause, CFileException::badSeek);
    EXPECT_EQ(f.GetPosition(), 10u);
    f.SeekToBegin();
    EXPECT_EQ(f.GetPosition(), 0u);
    EXPECT_EQ(f.SeekToEnd(), 10u);
    EXPECT_TRUE(f.SetLength(3));
    EXPECT_EQ(f.GetLength(), 3u);
    f.Close();
    EXPECT_EQ(ReadBytes(path), "012");
}

TEST(CFile, WindowsPathsAndNames)
{
    TempFolder tmp;
    ScopedEnv home("HOME", tmp.path());
    std::filesystem::create_directories(tmp / "Data/Sub");
    WriteBytes(tmp / "Data/Sub/Part.USI", "x");

    // a drive root is the home folder; back-slashes and the case of every
    // component do not matter
    CFile f;
    ASSERT_TRUE(f.Open("C:\\data\\SUB\\part.usi", CFile::modeRead));
    EXPECT_EQ(std::string(f.GetFilePath()), tmp / "Data/Sub/Part.USI");
    EXPECT_EQ(std::string(f.GetFileName()), "Part.USI");
    EXPECT_EQ(std::string(f.GetFileTitle()), "Part");
    f.Close();

    // a new file is created in the folder found without regard to case
    ASSERT_TRUE(f.Open("c:/DATA/sub/New.txt", CFile::modeCreate | CFile::modeWrite));
    f.Close();
    EXPECT_TRUE(std::filesystem::exists(tmp / "Data/Sub/New.txt"));
}

TEST(CFile, ShareModesInsideTheProcess)
{
    TempFolder tmp;
    std::filesystem::create_directories(tmp / "Dir");
    const std::string path = tmp / "Dir/Tools.tls";
    WriteBytes(path, "tools");
    // the same file under another spelling
    const std::string other = tmp.path() + "\\dir\\TOOLS.TLS";

    struct Case {
        UINT first;
        UINT second;
        bool secondOpens;
    };
    const Case cases[] = {
        {CFile::modeRead | CFile::shareExclusive, CFile::modeRead | CFile::shareDenyNone, false},
        {CFile::modeWrite | CFile::shareExclusive, CFile::modeRead, false},
        {CFile::modeRead, CFile::modeRead | CFile::shareExclusive, false},
        {CFile::modeRead | CFile::shareDenyWrite, CFile::modeRead, true},
        {CFile::modeRead | CFile::shareDenyWrite, CFile::modeReadWrite, false},
        {CFile::modeWrite, CFile::modeRead | CFile::shareDenyWrite, false},
        {CFile::modeRead | CFile::shareDenyNone, CFile::modeReadWrite | CFile::shareDenyNone, true},
        {CFile::modeRead, CFile::modeRead, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.first << " then " << c.second);
        CFile a, b;
        ASSERT_TRUE(a.Open(path.c_str(), c.first));
        CFileException e;
        EXPECT_EQ(b.Open(other.c_str(), c.second, &e), c.secondOpens ? TRUE : FALSE);
        if (!c.secondOpens) {
            EXPECT_EQ(e.m_cause, CFileException::sharingViolation);
        }
        b.Close();
        a.Close();
        // once the first is closed the second opens
        EXPECT_TRUE(b.Open(other.c_str(), c.second));
    }

    // a refused modeCreate open must not have emptied the file
    {
        CFile a, b;
        ASSERT_TRUE(a.Open(path.c_str(), CFile::modeRead | CFile::shareExclusive));
        EXPECT_FALSE(b.Open(path.c_str(), CFile::modeCreate | CFile::modeWrite));
    }
    EXPECT_EQ(ReadBytes(path), "tools");
}

TEST(CFile, RenameReplacesInOneStep)
{
    TempFolder tmp;
    const std::string target = tmp / "tools.tls";
    const std::string temp = tmp / "tools.tmp";
    WriteBytes(target, "old database");
    WriteBytes(temp, "new database");

    // a reader that has the old file open keeps reading the whole old file
    CFile reader;
    ASSERT_TRUE(reader.Open(target.c_str(), CFile::modeRead));

    CFileException e;
    ASSERT_TRUE(CFile::Rename(temp.c_str(), target.c_str(), &e));
    EXPECT_EQ(ReadBytes(target), "new database");
    EXPECT_FALSE(std::filesystem::exists(temp));
    EXPECT_EQ(ReadAll(reader), "old database");

    EXPECT_FALSE(CFile::Rename(temp.c_str(), target.c_str(), &e));
    EXPECT_EQ(e.m_cause, CFileException::fileNotFound);
    EXPECT_EQ(ReadBytes(target), "new database");
}

TEST(CFile, RemoveAndStatus)
{
    TempFolder tmp;
    const std::string path = tmp / "a.txt";
    WriteBytes(path, "12345");
    CFileStatus st;
    ASSERT_TRUE(CFile::GetStatus((tmp.path() + "\\A.TXT").c_str(), st));
    EXPECT_EQ(st.m_size, 5u);
    EXPECT_EQ(std::string(st.m_szFullName), path);
    EXPECT_EQ(st.m_attribute & 0x10, 0);
    EXPECT_GT(st.m_mtime, 0);

    CFileException e;
    EXPECT_FALSE(CFile::Remove(tmp.path().c_str(), &e)); // folders are not removed
    EXPECT_TRUE(std::filesystem::exists(tmp.path()));
    EXPECT_TRUE(CFile::Remove(path.c_str(), &e));
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_FALSE(CFile::Remove(path.c_str(), &e));
    EXPECT_EQ(e.m_cause, CFileException::fileNotFound);
    EXPECT_FALSE(CFile::GetStatus(path.c_str(), st));
}

TEST(CFile, WriteFailureIsReported)
{
    // /dev/full refuses every byte with "no space left"
    CFile f;
    ASSERT_TRUE(f.Open("/dev/full", CFile::modeWrite));
    EXPECT_FALSE(f.Write("data", 4));
    EXPECT_EQ(f.GetError().m_cause, CFileException::diskFull);
    f.Close();

    // buffered: the failure comes at the latest when the file is closed
    CStdioFile s;
    ASSERT_TRUE(s.Open("/dev/full", CFile::modeWrite | CFile::typeText));
    s.WriteString("line\n");
    EXPECT_FALSE(s.Close());
    EXPECT_EQ(s.GetError().m_cause, CFileException::diskFull);

    // operations on a file that is not open fail instead of touching anything
    CFile closed;
    char c;
    EXPECT_EQ(closed.Read(&c, 1), 0u);
    EXPECT_FALSE(closed.Write("x", 1));
    EXPECT_EQ(closed.Seek(0, CFile::begin), CFile::seekError);
}

TEST(CStdioFile, TextModeWritesCrLf)
{
    TempFolder tmp;
    const std::string path = tmp / "t.txt";
    CStdioFile f;
    // text is the default
    ASSERT_TRUE(f.Open(path.c_str(), CFile::modeCreate | CFile::modeWrite));
    EXPECT_TRUE(f.WriteString("line 1\nline 2\n\n"));
    EXPECT_TRUE(f.WriteString("\xE9t\xE9 no end"));
    EXPECT_EQ(f.GetLength(), 28u); // buffered bytes count
    f.Close();
    EXPECT_EQ(ReadBytes(path), "line 1\r\nline 2\r\n\r\n\xE9t\xE9 no end");

    // as Windows does, an LF written after a CR still gets its own CR
    ASSERT_TRUE(f.Open(path.c_str(), CFile::modeCreate | CFile::modeWrite | CFile::typeText));
    f.WriteString("a\r\n");
    f.Close();
    EXPECT_EQ(ReadBytes(path), "a\r\r\n");

    ASSERT_TRUE(f.Open(path.c_str(), CFile::modeCreate | CFile::modeWrite | CFile::typeBinary));
    f.WriteString("a\nb\r\n");
    f.Close();
    EXPECT_EQ(ReadBytes(path), "a\nb\r\n");
}

TEST(CStdioFile, ReadStringAcceptsLfAndCrLf)
{
    TempFolder tmp;
    const std::string path = tmp / "t.txt";
    const std::string longLine(10000, 'x');
    WriteBytes(path, "one\r\ntwo\n\n\r\n" + longLine + "\r\nthree\rstill three\nlast");
    const char* expected[] = {"one", "two", "", "", longLine.c_str(), "three\rstill three", "last"};

    for (UINT type : {UINT(CFile::typeText), UINT(CFile::typeBinary)}) {
        SCOPED_TRACE(type);
        CStdioFile f;
        ASSERT_TRUE(f.Open(path.c_str(), CFile::modeRead | type));
        CString line;
        for (const char* want : expected) {
            ASSERT_TRUE(f.ReadString(line));
            EXPECT_EQ(std::string(line), want);
        }
        EXPECT_FALSE(f.ReadString(line));
        EXPECT_TRUE(line.IsEmpty());
        EXPECT_FALSE(f.ReadString(line));
    }
}

TEST(CStdioFile, ReadStringIntoBuffer)
{
    TempFolder tmp;
    const std::string path = tmp / "t.txt";
    WriteBytes(path, "abcdef\r\ngh\n");
    char buf[5];
    {
        // text mode: CR LF arrives as LF, which is kept; long lines come in pieces
        CStdioFile f;
        ASSERT_TRUE(f.Open(path.c_str(), CFile::modeRead | CFile::typeText));
        ASSERT_NE(f.ReadString(buf, sizeof buf), nullptr);
        EXPECT_STREQ(buf, "abcd");
        ASSERT_NE(f.ReadString(buf, sizeof buf), nullptr);
        EXPECT_STREQ(buf, "ef\n");
        ASSERT_NE(f.ReadString(buf, sizeof buf), nullptr);
        EXPECT_STREQ(buf, "gh\n");
        EXPECT_EQ(f.ReadString(buf, sizeof buf), nullptr);
    }
    {
        CStdioFile f;
        ASSERT_TRUE(f.Open(path.c_str(), CFile::modeRead | CFile::typeBinary));
        f.ReadString(buf, sizeof buf);
        ASSERT_NE(f.ReadString(buf, sizeof buf), nullptr);
        EXPECT_STREQ(buf, "ef\r\n");
    }
    {
        // text-mode Read translates as well
        CStdioFile f;
        ASSERT_TRUE(f.Open(path.c_str(), CFile::modeRead));
        char all[32] = {};
        EXPECT_EQ(f.Read(all, sizeof all), 10u);
        EXPECT_STREQ(all, "abcdef\ngh\n");
    }
}

TEST(CStdioFile, PositionsFollowWhatWasRead)
{
    TempFolder tmp;
    const std::string path = tmp / "t.txt";
    WriteBytes(path, "<F 1>\r\n<M 2>\r\n<Z 3>\r\n");

    // a reader notes the position, reads a line, and goes back to read it again
    CStdioFile f;
    ASSERT_TRUE(f.Open(path.c_str(), CFile::modeRead | CFile::typeText));
    CString line;
    ASSERT_TRUE(f.ReadString(line));
    const ULONGLONG mark = f.GetPosition();
    EXPECT_EQ(mark, 7u);
    ASSERT_TRUE(f.ReadString(line));
    EXPECT_EQ(std::string(line), "<M 2>");
    EXPECT_EQ(f.Seek(static_cast<LONGLONG>(mark), CFile::begin), mark);
    ASSERT_TRUE(f.ReadString(line));
    EXPECT_EQ(std::string(line), "<M 2>");
    EXPECT_EQ(f.Seek(-7, CFile::current), mark);
    ASSERT_TRUE(f.ReadString(line));
    EXPECT_EQ(std::string(line), "<M 2>");
    f.Close();

    // writing after a read goes where the reading stopped, not past the read-ahead
    WriteBytes(path, "aaa\nbbb\nccc\n");
    ASSERT_TRUE(f.Open(path.c_str(), CFile::modeReadWrite | CFile::typeBinary));
    ASSERT_TRUE(f.ReadString(line));
    EXPECT_TRUE(f.WriteString("XXX"));
    EXPECT_EQ(f.GetPosition(), 7u);
    ASSERT_TRUE(f.ReadString(line)); // reading after a write sees the written data
    EXPECT_EQ(std::string(line), "");
    ASSERT_TRUE(f.ReadString(line));
    EXPECT_EQ(std::string(line), "ccc");
    f.Close();
    EXPECT_EQ(ReadBytes(path), "aaa\nXXX\nccc\n");
}

TEST(CMemFile, GrowsSeeksAndReads)
{
    CMemFile m(16);
    EXPECT_TRUE(m.Write("hello world", 11));
    EXPECT_EQ(m.GetLength(), 11u);
    EXPECT_EQ(m.GetPosition(), 11u);
    // writing past the end fills the gap with zeros
    EXPECT_EQ(m.Seek(3, CFile::end), 14u);
    const std::string big(100, 'b');
    EXPECT_TRUE(m.Write(big.data(), static_cast<UINT>(big.size())));
    EXPECT_EQ(m.GetLength(), 114u);
    m.SeekToBegin();
    char buf[200];
    ASSERT_EQ(m.Read(buf, sizeof buf), 114u);
    EXPECT_EQ(std::string(buf, 14), std::string("hello world\0\0\0", 14));
    EXPECT_EQ(m.Read(buf, 1), 0u);
    EXPECT_EQ(m.Seek(-1, CFile::begin), CFile::seekError);
    EXPECT_EQ(m.GetPosition(), 114u);
    EXPECT_TRUE(m.SetLength(5));
    EXPECT_EQ(m.GetPosition(), 5u);
    m.SeekToBegin();
    ASSERT_EQ(m.Read(buf, sizeof buf), 5u);
    EXPECT_EQ(std::string(buf, 5), "hello");
    EXPECT_FALSE(m.Open("/tmp/x", CFile::modeRead));
}
