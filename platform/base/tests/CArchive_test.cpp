/*
 * Drives CArchive over files and memory files and checks the exact bytes written and what comes
 * back. A round trip stores through one archive, closes it or lets its scope end so that the
 * buffer reaches the file, then rewinds or reopens the file and loads through a second archive.
 * Small buffer sizes such as 512 make lines and blocks cross buffer fills. Errors are checked
 * through GetError and through the result of Close, which is false here once an error has been
 * recorded.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "FileTestUtil.h"
#include "base/CArchive.h"
#include "base/CFile.h"

namespace {

std::string MemBytes(CMemFile& m)
{
    // The position is put back afterwards, so a test can look at the bytes without disturbing its
    // next read or write.
    const ULONGLONG pos = m.GetPosition();
    std::string out(static_cast<size_t>(m.GetLength()), '\0');
    m.SeekToBegin();
    m.Read(out.data(), static_cast<UINT>(out.size()));
    m.Seek(static_cast<LONGLONG>(pos), CFile::begin);
    return out;
}

void FillCArchive(CMemFile& m, const std::string& bytes)
{
    // Drops the old content first, as a shorter text would leave the tail of a longer one behind
    // it. The rewind lets a loading archive start at the first byte.
    m.SetLength(0);
    m.Write(bytes.data(), static_cast<UINT>(bytes.size()));
    m.SeekToBegin();
}

std::vector<std::string> ReadLines(CArchive& ar)
{
    std::vector<std::string> lines;
    CString line;
    while (ar.ReadString(line))
        lines.emplace_back(line);
    return lines;
}

} // namespace

TEST(CArchive, WriteStringWritesExactBytes)
{
    TempFolder tmp;
    const std::string path = tmp / "doc.usi";
    CFile f;
    ASSERT_TRUE(f.Open(path.c_str(), CFile::modeCreate | CFile::modeWrite));
    {
        CArchive ar(&f, CArchive::store);
        EXPECT_TRUE(ar.IsStoring());
        EXPECT_FALSE(ar.IsLoading());
        EXPECT_EQ(ar.GetFile(), &f);
        ar.WriteString("Mivo MACHINING FILE V1.1\n");
        ar.WriteString("dos line\r\n");
        ar.WriteString("\xC9l\xE9ment\n");
        // An empty text adds nothing, not even a line end: the expected bytes go straight from the
        // third line to "no end".
        ar.WriteString("");
        ar.WriteString("no end");
        EXPECT_TRUE(ar.Close());
    }
    f.Close();
    EXPECT_EQ(ReadBytes(path), "Mivo MACHINING FILE V1.1\ndos line\r\n\xC9l\xE9ment\nno end");
}

TEST(CArchive, ReadStringAcceptsLfAndCrLf)
{
    const std::string longLine(5000, 'L'); // longer than the buffer
    struct Case {
        std::string bytes;
        std::vector<std::string> lines;
    };
    // CR CR LF leaves one CR in the text, and a CR inside a line stays. At the end of the data a
    // lone CR is dropped, and a missing LF still gives a line. The 5000 byte lines need about ten
    // fills of the 512 byte buffer.
    const Case cases[] = {
        {"a\nb\n", {"a", "b"}},
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\r\nb\nc", {"a", "b", "c"}},
        {"\n\r\n\n", {"", "", ""}},
        {"", {}},
        {"x\r", {"x"}},
        {"cr\rinside\n", {"cr\rinside"}},
        {"two\r\r\n", {"two\r"}},
        {longLine + "\r\n" + longLine, {longLine, longLine}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes.substr(0, 20));
        CMemFile m;
        FillCArchive(m, c.bytes);
        CArchive ar(&m, CArchive::load, 512);
        EXPECT_EQ(ReadLines(ar), c.lines);
        // Starts with a text to show that a failing read empties the string and does not leave the
        // old content in it.
        CString line("kept?");
        EXPECT_FALSE(ar.ReadString(line));
        EXPECT_TRUE(line.IsEmpty());
    }
}

TEST(CArchive, TextRoundTripThroughAFile)
{
    TempFolder tmp;
    const std::string path = tmp / "exchange.usi";
    const std::vector<std::string> lines = {"SEG DEFINITION ID=\"7\"", "SEG XS=0 YS=0 ZS=0 XE=10 YE=0 ZE=0",
                                            "", "  <TECH2 STRING=\"\xB0 diam\"/>", "ENDOFFILE"};
    CFile f;
    ASSERT_TRUE(f.Open(path.c_str(), CFile::modeCreate | CFile::modeWrite));
    {
        CArchive ar(&f, CArchive::store);
        for (const std::string& l : lines)
            ar.WriteString((l + "\n").c_str());
    } // the destructor writes what is buffered
    f.Close();
    ASSERT_TRUE(f.Open(path.c_str(), CFile::modeRead));
    CArchive ar(&f, CArchive::load);
    EXPECT_EQ(ReadLines(ar), lines);
}

TEST(CArchive, BinaryBlocksBetweenTextLines)
{
    // a polyline record: header line, 24 bytes per point, closing line
    const double pts[3][3] = {{0.1, -2.5, 1e300}, {10.0, 13.0, 10.0}, {0, 0, 0}};
    std::string payload(2000, '\0');
    for (size_t i = 0; i < payload.size(); ++i)
        payload[i] = static_cast<char>(i % 251); // holds CR, LF and zeros

    CMemFile m;
    {
        CArchive ar(&m, CArchive::store, 512);
        ar.WriteString("POLYLINE DEFINITION NB PTS=\"3\" version=\"2\"\n");
        ar.Write(pts, sizeof pts);
        ar.WriteString("POLYLINE END\n");
        ar.WriteString(" <PARAMETRICS_DATA version=\"1.0\">\n");
        ar << static_cast<DWORD>(payload.size());
        ar.Write(payload.data(), static_cast<UINT>(payload.size()));
        ar.WriteString("\n </PARAMETRICS_DATA>\n");
        ar.WriteString("after\n");
        ASSERT_TRUE(ar.Close());
    }
    const size_t textBytes = std::strlen("POLYLINE DEFINITION NB PTS=\"3\" version=\"2\"\n") + std::strlen("POLYLINE END\n") +
                             std::strlen(" <PARAMETRICS_DATA version=\"1.0\">\n") +
                             std::strlen("\n </PARAMETRICS_DATA>\n") + std::strlen("after\n");
    // 118 bytes of text, 72 of points, 4 for the count and 2000 of payload make 2194: the binary
    // writes add no padding or line ends.
    EXPECT_EQ(m.GetLength(), textBytes + sizeof pts + 4 + payload.size());

    // The 2194 bytes do not fit into the first buffer size and do fit into the second, so the same
    // reads must work with and without refills.
    for (int bufSize : {512, 4096}) {
        SCOPED_TRACE(bufSize);
        m.SeekToBegin();
        CArchive ar(&m, CArchive::load, bufSize);
        CString line;
        ASSERT_TRUE(ar.ReadString(line));
        EXPECT_EQ(std::string(line), "POLYLINE DEFINITION NB PTS=\"3\" version=\"2\"");
        double back[3][3];
        ASSERT_EQ(ar.Read(back, sizeof back), sizeof back);
        EXPECT_EQ(std::memcmp(back, pts, sizeof pts), 0);
        ASSERT_TRUE(ar.ReadString(line));
        EXPECT_EQ(std::string(line), "POLYLINE END");
        ASSERT_TRUE(ar.ReadString(line));
        DWORD n = 0;
        ar >> n;
        ASSERT_EQ(n, payload.size());
        // The count comes from the data, so it is compared with the bytes left before a string of
        // that size is made.
        ASSERT_LE(n, ar.GetBytesLeft());
        std::string data(n, '\0');
        ASSERT_EQ(ar.Read(data.data(), n), n);
        EXPECT_EQ(data, payload);
        ASSERT_TRUE(ar.ReadString(line)); // the end of the block's line
        EXPECT_EQ(std::string(line), "");
        ASSERT_TRUE(ar.ReadString(line));
        EXPECT_EQ(std::string(line), " </PARAMETRICS_DATA>");
        ASSERT_TRUE(ar.ReadString(line));
        EXPECT_EQ(std::string(line), "after");
        EXPECT_FALSE(ar.ReadString(line));
        EXPECT_EQ(ar.GetError(), CArchiveException::none);
    }
}

TEST(CArchive, LookAheadAndPushBack)
{
    CMemFile m;
    FillCArchive(m, "POLYLINE DEFINITION NB PTS=\"2\"\r\nPOLYLINE PT X=1 Y=2 Z=3\r\nPOLYLINE PT X=4 Y=5 Z=6\nPOLYLINE END\n");
    CArchive ar(&m, CArchive::load, 512);
    CString line;
    ASSERT_TRUE(ar.ReadString(line));

    // the older record: 11 bytes looked at without consuming them
    char peek[11];
    ASSERT_EQ(ar.PeekBytes(peek, sizeof peek), 11u);
    EXPECT_EQ(std::string(peek, 11), "POLYLINE PT");

    CString next;
    ASSERT_TRUE(ar.PeekString(next));
    EXPECT_EQ(std::string(next), "POLYLINE PT X=1 Y=2 Z=3");
    ASSERT_TRUE(ar.ReadString(line));
    EXPECT_EQ(line, next);

    // a line pushed back comes again, and the bytes after it are where they were
    EXPECT_TRUE(ar.UnreadString());
    EXPECT_FALSE(ar.UnreadString()); // only once
    char raw[25];
    // ReadString gave 23 characters without the line end; the 25 bytes read here show that the
    // push-back also restored CR LF.
    ASSERT_EQ(ar.Read(raw, sizeof raw), 25u);
    EXPECT_EQ(std::string(raw, 25), "POLYLINE PT X=1 Y=2 Z=3\r\n");
    EXPECT_FALSE(ar.UnreadString()); // not after a binary read

    ASSERT_TRUE(ar.ReadString(line));
    ASSERT_TRUE(ar.PeekString(next)); // a peek in between keeps the push-back
    EXPECT_EQ(std::string(next), "POLYLINE END");
    EXPECT_TRUE(ar.UnreadString());
    // The line given back is the one last read, not the one peeked at: X=4 comes first and
    // POLYLINE END follows.
    EXPECT_EQ(ReadLines(ar), (std::vector<std::string>{"POLYLINE PT X=4 Y=5 Z=6", "POLYLINE END"}));

    // at the end
    EXPECT_FALSE(ar.PeekString(next));
    EXPECT_EQ(ar.PeekBytes(peek, sizeof peek), 0u);

    // bytes put back in front of the next byte, more than the buffer held
    const std::string back(700, 'b');
    // The 700 bytes hold no LF, so the end of the data closes the line they make.
    ar.Unread(back.data(), static_cast<UINT>(back.size()));
    EXPECT_EQ(ar.GetBytesLeft(), 700u);
    ASSERT_TRUE(ar.ReadString(line));
    EXPECT_EQ(std::string(line), back);

    // more bytes put back than were consumed, with data still buffered behind them
    CMemFile m2;
    FillCArchive(m2, "abc\nrest\n");
    CArchive ar2(&m2, CArchive::load);
    ASSERT_TRUE(ar2.ReadString(line));
    ar2.Unread("inserted\r\n", 10);
    EXPECT_EQ(ReadLines(ar2), (std::vector<std::string>{"inserted", "rest"}));
}

TEST(CArchive, PeekAcrossTheBufferEdge)
{
    // the bytes looked at straddle two fills of a small buffer
    std::string bytes(510, 'a');
    bytes += "\nPOLYLINE PT X=0\n";
    CMemFile m;
    FillCArchive(m, bytes);
    CArchive ar(&m, CArchive::load, 512);
    CString line;
    ASSERT_TRUE(ar.ReadString(line));
    char peek[11];
    ASSERT_EQ(ar.PeekBytes(peek, sizeof peek), 11u);
    EXPECT_EQ(std::string(peek, 11), "POLYLINE PT");
    ASSERT_TRUE(ar.ReadString(line));
    EXPECT_EQ(std::string(line), "POLYLINE PT X=0");
}

TEST(CArchive, NumbersAreLittleEndian)
{
    CMemFile m;
    {
        CArchive ar(&m, CArchive::store);
        ar << static_cast<BYTE>(0xAB) << static_cast<WORD>(0x0102) << static_cast<DWORD>(0x01020304)
           << static_cast<LONG>(-2) << static_cast<ULONGLONG>(0x0102030405060708ULL) << 0.1 << 1.5f << true
           << static_cast<short>(-1) << 'c';
    }
    const std::string bytes = MemBytes(m);
    // The lengths are given because a std::string built from a plain literal ends at the first
    // zero byte. For example 1.5f is 0x3FC00000 and is stored as 00 00 C0 3F.
    const std::string expected = std::string("\xAB", 1) + std::string("\x02\x01", 2) + std::string("\x04\x03\x02\x01", 4) +
                                 std::string("\xFE\xFF\xFF\xFF", 4) + std::string("\x08\x07\x06\x05\x04\x03\x02\x01", 8) +
                                 std::string("\x9A\x99\x99\x99\x99\x99\xB9\x3F", 8) + std::string("\x00\x00\xC0\x3F", 4) +
                                 std::string("\x01", 1) + std::string("\xFF\xFF", 2) + "c";
    EXPECT_EQ(bytes, expected);

    m.SeekToBegin();
    CArchive ar(&m, CArchive::load);
    BYTE b;
    WORD w;
    DWORD d;
    LONG l;
    ULONGLONG q;
    double x;
    float y;
    bool t;
    short s;
    char c;
    // The types must follow the order and widths of the writes, since the expected bytes hold no
    // type marks: the ten values take 35 bytes and nothing more.
    ar >> b >> w >> d >> l >> q >> x >> y >> t >> s >> c;
    EXPECT_EQ(b, 0xAB);
    EXPECT_EQ(w, 0x0102);
    EXPECT_EQ(d, 0x01020304u);
    EXPECT_EQ(l, -2);
    EXPECT_EQ(q, 0x0102030405060708ULL);
    EXPECT_EQ(x, 0.1);
    EXPECT_EQ(y, 1.5f);
    EXPECT_TRUE(t);
    EXPECT_EQ(s, -1);
    EXPECT_EQ(c, 'c');
    EXPECT_EQ(ar.GetError(), CArchiveException::none);

    // past the end: 0 and an error
    DWORD more = 77;
    ar >> more;
    EXPECT_EQ(more, 0u);
    EXPECT_EQ(ar.GetError(), CArchiveException::endOfFile);
    EXPECT_FALSE(ar.Close());
}

TEST(CArchive, Counts)
{
    // The values sit around the edge of the short form: 0xFFFE still takes 2 bytes, while 0xFFFF
    // and above take 6.
    for (DWORD_PTR n : {DWORD_PTR(0), DWORD_PTR(0xFFFE), DWORD_PTR(0xFFFF), DWORD_PTR(0x12345678)}) {
        CMemFile m;
        {
            CArchive ar(&m, CArchive::store);
            ar.WriteCount(n);
        }
        EXPECT_EQ(m.GetLength(), n < 0xFFFF ? 2u : 6u);
        m.SeekToBegin();
        CArchive ar(&m, CArchive::load);
        EXPECT_EQ(ar.ReadCount(), n);
    }
}

TEST(CArchive, WrongDirectionIsAnError)
{
    CMemFile m;
    FillCArchive(m, "line\n");
    {
        CArchive ar(&m, CArchive::load);
        EXPECT_FALSE(ar.WriteString("x\n"));
        EXPECT_EQ(ar.GetError(), CArchiveException::readOnly);
        CString line;
        EXPECT_TRUE(ar.ReadString(line)); // reading still works
        // Fails though the line was read well: the error of the refused write stays with the
        // archive.
        EXPECT_FALSE(ar.Close());
    }
    EXPECT_EQ(MemBytes(m), "line\n");
    {
        CArchive ar(&m, CArchive::store);
        CString line;
        EXPECT_FALSE(ar.ReadString(line));
        EXPECT_EQ(ar.GetError(), CArchiveException::writeOnly);
        ar.Abort();
    }
}

TEST(CArchive, LostWritesAreReported)
{
    CFile f;
    // On Linux this device opens for writing but refuses the data with a disk-full error, so the
    // loss shows when the buffer is flushed.
    ASSERT_TRUE(f.Open("/dev/full", CFile::modeWrite));
    CArchive ar(&f, CArchive::store);
    EXPECT_TRUE(ar.WriteString("short\n")); // still in the buffer
    EXPECT_FALSE(ar.Close());
    EXPECT_EQ(ar.GetError(), CArchiveException::genericException);
    EXPECT_EQ(f.GetError().m_cause, CFileException::diskFull);
}

TEST(CArchive, AbortWritesNothing)
{
    CMemFile m;
    {
        CArchive ar(&m, CArchive::store);
        ar.WriteString("dropped\n");
        ar.Abort();
    }
    // The destructor has run by now and must not have written the dropped text either.
    EXPECT_EQ(m.GetLength(), 0u);
}

TEST(CArchive, ClosingALoadingArchiveGivesTheFileItsPosition)
{
    // the file is read on from the line after the archive's last one
    CMemFile m;
    FillCArchive(m, "first\nsecond\nthird\n");
    {
        CArchive ar(&m, CArchive::load);
        CString line;
        ASSERT_TRUE(ar.ReadString(line));
        EXPECT_EQ(ar.GetBytesLeft(), 13u);
        ASSERT_TRUE(ar.Close());
    }
    // The file has 19 bytes, and the archive may have read ahead to the end; Close leaves the
    // position at 6, just after "first" and its LF.
    EXPECT_EQ(m.GetPosition(), 6u);
    CArchive again(&m, CArchive::load);
    EXPECT_EQ(ReadLines(again), (std::vector<std::string>{"second", "third"}));
}

TEST(CArchive, ReadStringIntoBuffer)
{
    CMemFile m;
    FillCArchive(m, "abcd\r\nabcdefg\nxy\r\n");
    CArchive ar(&m, CArchive::load);
    char buf[5];
    // a line of exactly max - 1 bytes takes its line end with it
    ASSERT_NE(ar.ReadString(buf, sizeof buf), nullptr);
    EXPECT_STREQ(buf, "abcd");
    ASSERT_NE(ar.ReadString(buf, sizeof buf), nullptr);
    EXPECT_STREQ(buf, "abcd");
    // The rest of a line that was too long comes with the next call: "abcdefg" gives "abcd", then
    // "efg".
    ASSERT_NE(ar.ReadString(buf, sizeof buf), nullptr);
    EXPECT_STREQ(buf, "efg");
    ASSERT_NE(ar.ReadString(buf, sizeof buf), nullptr);
    EXPECT_STREQ(buf, "xy");
    EXPECT_EQ(ar.ReadString(buf, sizeof buf), nullptr);
}
