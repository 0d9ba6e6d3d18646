/*
 * Pins the results of CString's substring, search, edit, format and tokenize calls and of the
 * conversions between Windows-1252, UTF-8 and UTF-16. Each test builds its own strings, so the
 * tests share no state and can run in any order. The edge cases fix what callers may pass: indexes
 * outside the text, empty search strings and characters with no Windows-1252 byte.
 */
#include "base/CString.h"

#include <gtest/gtest.h>

TEST(CString, SubstringsClampOutOfRange)
{
    const CString s("ABCDEF");
    EXPECT_EQ(s.Mid(10), "");
    EXPECT_EQ(s.Mid(-3), "ABCDEF");
    EXPECT_EQ(s.Mid(2, 100), "CDEF");
    // A negative count yields nothing; it does not mean "up to the end".
    EXPECT_EQ(s.Mid(2, -1), "");
    EXPECT_EQ(s.Mid(6, 1), "");
    EXPECT_EQ(s.Left(-1), "");
    EXPECT_EQ(s.Left(99), "ABCDEF");
    EXPECT_EQ(s.Right(2), "EF");
    EXPECT_EQ(s.Right(99), "ABCDEF");
    // The index equal to the length is allowed and reads the terminator.
    EXPECT_EQ(s.GetAt(6), '\0');
}

TEST(CString, FindAndReplace)
{
    const CString s("a=b=c");
    EXPECT_EQ(s.Find('='), 1);
    EXPECT_EQ(s.Find('=', 2), 3);
    EXPECT_EQ(s.Find('=', 5), -1);
    EXPECT_EQ(s.Find('=', 50), -1);
    EXPECT_EQ(s.Find("b=c", -4), 2);
    // An empty search string matches at the start index itself, up to and including the length: 5
    // is found, 6 is not.
    EXPECT_EQ(s.Find("", 5), 5);
    EXPECT_EQ(s.Find("", 6), -1);
    EXPECT_EQ(s.ReverseFind('='), 3);
    EXPECT_EQ(s.ReverseFind('x'), -1);

    CString r("1,5,,2");
    EXPECT_EQ(r.Replace(",", "."), 3);
    EXPECT_EQ(r, "1.5..2");
    EXPECT_EQ(r.Replace("..", "."), 1);
    EXPECT_EQ(r, "1.5.2");
    // Empty search text matches nothing here, unlike in Find.
    EXPECT_EQ(r.Replace("", "x"), 0);
    EXPECT_EQ(r.Remove('.'), 2);
    EXPECT_EQ(r, "152");
}

TEST(CString, TrimCaseAndCompare)
{
    CString s("  \tAbc d\r\n");
    s.Trim();
    EXPECT_EQ(s, "Abc d");
    CString q("\"x\"");
    q.Trim('"');
    EXPECT_EQ(q, "x");
    CString u("é Abc");
    u.MakeUpper();
    EXPECT_EQ(u, "é ABC");  // only ASCII letters change
    EXPECT_EQ(CString("abc").CompareNoCase("ABC"), 0);
    EXPECT_LT(CString("abc").CompareNoCase("ABD"), 0);
    EXPECT_GT(CString("b").Compare("a"), 0);
}

TEST(CString, FormatKeepsFullPrecision)
{
    CString s;
    s.Format("%.18g", 0.1);
    // Eighteen digits show the double nearest to 0.1, not 0.1 itself.
    EXPECT_EQ(s, "0.100000000000000006");
    s.Format("X=\"%.18g\"", 1e12 - 1);
    EXPECT_EQ(s, "X=\"999999999999\"");
    std::string longText(1000, 'z');
    s.Format("%s|%d", longText.c_str(), 7);
    EXPECT_EQ(s.GetLength(), 1002);
    EXPECT_EQ(s.Right(2), "|7");
    s.AppendFormat("%c", 'q');
    EXPECT_EQ(s.Right(1), "q");
}

TEST(CString, TokenizeAndBuffer)
{
    const CString s("a b  c");
    int pos = 0;
    EXPECT_EQ(s.Tokenize(" ", pos), "a");
    EXPECT_EQ(s.Tokenize(" ", pos), "b");
    // The two spaces before "c" count as one separator, so no empty token appears between them.
    EXPECT_EQ(s.Tokenize(" ", pos), "c");
    // An empty token together with pos -1 marks the end.
    EXPECT_EQ(s.Tokenize(" ", pos), "");
    EXPECT_EQ(pos, -1);

    CString b;
    char* p = b.GetBuffer(10);
    std::snprintf(p, 10, "%s", "abc");
    // The length comes from the terminator written into the buffer: 3, not the 10 requested.
    b.ReleaseBuffer();
    EXPECT_EQ(b, "abc");
    EXPECT_EQ(b.GetLength(), 3);
}

TEST(Cp1252, EveryHighByteRoundTrips)
{
    // The range includes bytes that Windows-1252 leaves unassigned, such as 0x81; they must
    // survive the round trip too.
    for (int b = 0x80; b <= 0xFF; ++b) {
        const std::string byte(1, static_cast<char>(b));
        const std::string utf8 = Cp1252ToUtf8(byte);
        EXPECT_EQ(Utf8ToCp1252(utf8), byte) << "byte " << b;
        EXPECT_EQ(Utf16ToCp1252(Cp1252ToUtf16(byte)), byte) << "byte " << b;
    }
    EXPECT_EQ(Cp1252ToUtf8("\x80"), "\xE2\x82\xAC");      // euro sign
    EXPECT_EQ(Cp1252ToUtf8("\xE9"), "\xC3\xA9");          // e acute
    EXPECT_EQ(Cp1252ToUtf16("\x9C"), std::u16string(1, u'\u0153'));
    EXPECT_EQ(Utf8ToCp1252("\xE4\xB8\x80"), "?");         // no Windows-1252 byte
    EXPECT_EQ(Utf8ToCp1252("a\xC3"), "a?");               // truncated sequence
    EXPECT_EQ(Utf16ToCp1252(u"\U0001F600"), "?");          // surrogate pair is one character
}
