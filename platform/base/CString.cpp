/*
 * Implements a byte string on top of std::string, plus conversions between Windows-1252, UTF-8 and
 * UTF-16. The conversions go character by character through a Unicode code point, and one without
 * a Windows-1252 byte becomes '?'. The string methods use int positions and mostly clamp or ignore
 * those out of range before calling std::string, which would throw on some of them. Searches
 * return -1 for no match. Formatting goes through FormatV, while GetBuffer and ReleaseBuffer
 * bracket direct writes by a caller.
 */
#include "base/CString.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

char AsciiUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Code points of the bytes 0x80-0x9F; the undefined ones keep their C1 value.
const char16_t kHigh[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Puts the high bits in the lead byte and six bits in each following byte. For example 0x20AC
// takes the three-byte branch and gives E2 82 AC.
void AppendUtf8(std::string& out, char32_t cp)
{
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// A result of 0 means "no such character" except for code point 0 itself, hence the second test.
char ToCp1252Char(char32_t cp)
{
    const int b = CodePointToCp1252(cp);
    return (b == 0 && cp != 0) ? '?' : static_cast<char>(b);
}

} // namespace

char32_t Cp1252ToCodePoint(unsigned char byte)
{
    if (byte >= 0x80 && byte < 0xA0)
        return kHigh[byte - 0x80];
    return byte;
}

// Outside 0x80-0x9F the byte equals the code point; the rest is a search of the table, so 0x20AC
// gives 0x80. Returns 0 when nothing matches.
int CodePointToCp1252(char32_t cp)
{
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF))
        return static_cast<int>(cp);
    for (int i = 0; i < 32; ++i)
        if (kHigh[i] == cp)
            return 0x80 + i;
    return 0;
}

std::string Cp1252ToUtf8(std::string_view bytes)
{
    std::string out;
    // Only a starting size: a byte from 0x80 up grows to two or three bytes.
    out.reserve(bytes.size());
    for (unsigned char b : bytes)
        AppendUtf8(out, Cp1252ToCodePoint(b));
    return out;
}

std::string Utf8ToCp1252(std::string_view s)
{
    std::string out;
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        char32_t cp;
        int len;
        // The lead byte gives the sequence length and the top bits of the code point. A stray
        // continuation byte matches no pattern and becomes one '?'.
        if (c < 0x80) { cp = c; len = 1; }
        else if ((c & 0xE0) == 0xC0) { cp = c & 0x1F; len = 2; }
        else if ((c & 0xF0) == 0xE0) { cp = c & 0x0F; len = 3; }
        else if ((c & 0xF8) == 0xF0) { cp = c & 0x07; len = 4; }
        else { out += '?'; ++i; continue; }
        if (i + len > s.size()) { out += '?'; break; }
        bool ok = true;
        for (int k = 1; k < len; ++k) {
            const unsigned char cc = static_cast<unsigned char>(s[i + k]);
            if ((cc & 0xC0) != 0x80) { ok = false; break; }
            cp = (cp << 6) | (cc & 0x3F);
        }
        // Skips just the lead byte, so the byte that broke the sequence is read again as a
        // possible start: C3 41 gives "?A".
        if (!ok) { out += '?'; ++i; continue; }
        out += ToCp1252Char(cp);
        i += len;
    }
    return out;
}

std::u16string Cp1252ToUtf16(std::string_view bytes)
{
    std::u16string out;
    out.reserve(bytes.size());
    // Every table value fits in 16 bits, so each byte gives exactly one unit and no surrogates
    // arise.
    for (unsigned char b : bytes)
        out += static_cast<char16_t>(Cp1252ToCodePoint(b));
    return out;
}

std::string Utf16ToCp1252(std::u16string_view s)
{
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        char32_t cp = s[i];
        // Joins a surrogate pair into one code point, so the pair yields a single '?' and not two:
        // D83D DE00 becomes 0x1F600. A lone surrogate is passed on as it is and also ends as '?'.
        if (cp >= 0xD800 && cp < 0xDC00 && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] < 0xE000) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (s[i + 1] - 0xDC00);
            ++i;
        }
        out += ToCp1252Char(cp);
    }
    return out;
}

char CString::GetAt(int i) const
{
    return (i >= 0 && i < GetLength()) ? m_s[static_cast<size_t>(i)] : '\0';
}

void CString::SetAt(int i, char c)
{
    if (i >= 0 && i < GetLength())
        m_s[static_cast<size_t>(i)] = c;
}

CString CString::Left(int n) const
{
    if (n <= 0)
        return CString();
    return CString(m_s.substr(0, static_cast<size_t>(n)));
}

CString CString::Right(int n) const
{
    if (n <= 0)
        return CString();
    // Must come before the subtraction below, which would wrap round for n greater than the
    // length.
    if (n >= GetLength())
        return *this;
    return CString(m_s.substr(m_s.size() - static_cast<size_t>(n)));
}

CString CString::Mid(int first) const
{
    return Mid(first, GetLength());
}

CString CString::Mid(int first, int count) const
{
    // A negative start moves to 0 without shortening count: Mid(-2, 3) of "abcd" is "abc". A count
    // past the end is cut by substr.
    if (first < 0)
        first = 0;
    if (count <= 0 || first >= GetLength())
        return CString();
    return CString(m_s.substr(static_cast<size_t>(first), static_cast<size_t>(count)));
}

CString CString::SpanIncluding(const char* set) const
{
    // When every character is in the set, n is npos and substr returns the whole string. A null
    // set counts as empty and gives an empty result.
    const size_t n = m_s.find_first_not_of(set ? set : "");
    return CString(m_s.substr(0, n));
}

CString CString::SpanExcluding(const char* set) const
{
    const size_t n = m_s.find_first_of(set ? set : "");
    return CString(m_s.substr(0, n));
}

int CString::Find(char c, int start) const
{
    if (start < 0)
        start = 0;
    if (start >= GetLength())
        return -1;
    const size_t p = m_s.find(c, static_cast<size_t>(start));
    return p == std::string::npos ? -1 : static_cast<int>(p);
}

int CString::Find(const char* sub, int start) const
{
    if (!sub)
        return -1;
    if (start < 0)
        start = 0;
    // An empty sub is still found at the very end, at position GetLength(); a non-empty one cannot
    // be.
    if (start > GetLength() || (start == GetLength() && *sub))
        return -1;
    const size_t p = m_s.find(sub, static_cast<size_t>(start));
    return p == std::string::npos ? -1 : static_cast<int>(p);
}

int CString::ReverseFind(char c) const
{
    const size_t p = m_s.rfind(c);
    return p == std::string::npos ? -1 : static_cast<int>(p);
}

int CString::FindOneOf(const char* set) const
{
    if (!set || !*set)
        return -1;
    const size_t p = m_s.find_first_of(set);
    return p == std::string::npos ? -1 : static_cast<int>(p);
}

int CString::Replace(char from, char to)
{
    int n = 0;
    for (char& c : m_s)
        if (c == from) { c = to; ++n; }
    return n;
}

int CString::Replace(const char* from, const char* to)
{
    if (!from || !*from)
        return 0;
    // The search runs on the unchanged m_s while the result grows in out, and continues after each
    // match. Inserted text is therefore never searched again: replacing "a" by "aa" in "aa" gives
    // "aaaa" and returns 2.
    const std::string f(from), t(to ? to : "");
    int n = 0;
    std::string out;
    size_t pos = 0;
    for (;;) {
        const size_t p = m_s.find(f, pos);
        if (p == std::string::npos)
            break;
        out.append(m_s, pos, p - pos);
        out += t;
        pos = p + f.size();
        ++n;
    }
    // Without a match the string is left untouched; otherwise the tail after the last match is
    // still to be copied.
    if (n) {
        out.append(m_s, pos, std::string::npos);
        m_s.swap(out);
    }
    return n;
}

int CString::Remove(char c)
{
    const size_t before = m_s.size();
    std::erase(m_s, c);
    return static_cast<int>(before - m_s.size());
}

int CString::Insert(int index, char c)
{
    // A '\0' becomes an empty C string here, so it inserts nothing.
    return Insert(index, std::string(1, c).c_str());
}

int CString::Insert(int index, const char* s)
{
    if (index < 0)
        index = 0;
    if (index > GetLength())
        index = GetLength();
    if (s)
        m_s.insert(static_cast<size_t>(index), s);
    return GetLength();
}

int CString::Delete(int index, int count)
{
    if (index < 0)
        index = 0;
    // The index test keeps erase from throwing; a count beyond the end just deletes to the end.
    if (count > 0 && index < GetLength())
        m_s.erase(static_cast<size_t>(index), static_cast<size_t>(count));
    return GetLength();
}

CString& CString::TrimLeft()
{
    size_t i = 0;
    while (i < m_s.size() && IsBlank(m_s[i]))
        ++i;
    m_s.erase(0, i);
    return *this;
}

CString& CString::TrimRight()
{
    size_t n = m_s.size();
    while (n > 0 && IsBlank(m_s[n - 1]))
        --n;
    m_s.resize(n);
    return *this;
}

CString& CString::TrimLeft(const char* set)
{
    // npos means that every character is in the set, so the whole string goes. An empty or null
    // set removes nothing.
    const size_t p = m_s.find_first_not_of(set ? set : "");
    m_s.erase(0, p == std::string::npos ? m_s.size() : p);
    return *this;
}

CString& CString::TrimRight(const char* set)
{
    const size_t p = m_s.find_last_not_of(set ? set : "");
    m_s.resize(p == std::string::npos ? 0 : p + 1);
    return *this;
}

CString& CString::TrimLeft(char c)
{
    const char set[2] = {c, 0};
    return c ? TrimLeft(set) : *this;
}

CString& CString::TrimRight(char c)
{
    const char set[2] = {c, 0};
    return c ? TrimRight(set) : *this;
}

// Trimming the right end first leaves fewer characters to move when the front is erased.
CString& CString::Trim() { return TrimRight().TrimLeft(); }
CString& CString::Trim(char c) { return TrimRight(c).TrimLeft(c); }
CString& CString::Trim(const char* set) { return TrimRight(set).TrimLeft(set); }

// Changes a-z only; accented letters above 0x7F keep their case, as they do in MakeLower and
// CompareNoCase.
CString& CString::MakeUpper()
{
    for (char& c : m_s)
        c = AsciiUpper(c);
    return *this;
}

CString& CString::MakeLower()
{
    for (char& c : m_s)
        c = AsciiLower(c);
    return *this;
}

CString& CString::MakeReverse()
{
    std::string r(m_s.rbegin(), m_s.rend());
    m_s.swap(r);
    return *this;
}

int CString::Compare(const char* s) const
{
    const int r = std::strcmp(m_s.c_str(), s ? s : "");
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

int CString::CompareNoCase(const char* s) const
{
    const char* a = m_s.c_str();
    const char* b = s ? s : "";
    for (;; ++a, ++b) {
        // Compared as unsigned, so bytes from 0x80 up sort after ASCII whether or not plain char
        // is signed.
        const unsigned char ca = static_cast<unsigned char>(AsciiLower(*a));
        const unsigned char cb = static_cast<unsigned char>(AsciiLower(*b));
        if (ca != cb)
            return ca < cb ? -1 : 1;
        // Both strings end here. If just one had ended, its 0 would have differed above and made
        // it the smaller.
        if (!ca)
            return 0;
    }
}

// start carries the state between calls. For "a,,b" split at ",", start 0 gives "a" and sets 2;
// the next call skips the second comma, gives "b" and sets 4; the third returns an empty string
// and sets -1. Runs of delimiters thus never yield empty tokens, and -1 marks the end.
CString CString::Tokenize(const char* delims, int& start) const
{
    if (start < 0 || start >= GetLength()) {
        start = -1;
        return CString();
    }
    const std::string d(delims ? delims : "");
    size_t b = m_s.find_first_not_of(d, static_cast<size_t>(start));
    if (b == std::string::npos) {
        start = -1;
        return CString();
    }
    size_t e = m_s.find_first_of(d, b);
    if (e == std::string::npos)
        e = m_s.size();
    start = static_cast<int>(e < m_s.size() ? e + 1 : e);
    return CString(m_s.substr(b, e - b));
}

void CString::FormatV(const char* fmt, va_list args)
{
    va_list copy;
    // The first vsnprintf uses up its argument list, so it works on a copy and args stays fresh
    // for a second pass.
    va_copy(copy, args);
    char small[256];
    const int n = std::vsnprintf(small, sizeof small, fmt ? fmt : "", copy);
    va_end(copy);
    if (n < 0) {
        m_s.clear();
        return;
    }
    // n excludes the terminator: 255 characters still fit in small, 256 need the larger buffer.
    // m_s is assigned only after formatting, so an argument may point into this string's own text.
    if (static_cast<size_t>(n) < sizeof small) {
        m_s.assign(small, static_cast<size_t>(n));
        return;
    }
    std::vector<char> buf(static_cast<size_t>(n) + 1);
    std::vsnprintf(buf.data(), buf.size(), fmt, args);
    m_s.assign(buf.data(), static_cast<size_t>(n));
}

void CString::Format(const char* fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    FormatV(fmt, args);
    va_end(args);
}

void CString::AppendFormat(const char* fmt, ...)
{
    // Formatted apart and then appended; if formatting fails, tail is empty and this string keeps
    // its text.
    CString tail;
    va_list args;
    va_start(args, fmt);
    tail.FormatV(fmt, args);
    va_end(args);
    m_s += tail.m_s;
}

char* CString::GetBuffer(int minLength)
{
    // Grows but never shrinks. The added characters are '\0', so ReleaseBuffer with a negative
    // length can find the end of a shorter text: "hello" written over a buffer of 10 is cut to 5.
    if (minLength > GetLength())
        m_s.resize(static_cast<size_t>(minLength));
    return m_s.data();
}

char* CString::GetBufferSetLength(int length)
{
    m_s.resize(length > 0 ? static_cast<size_t>(length) : 0);
    return m_s.data();
}

void CString::ReleaseBuffer(int newLength)
{
    if (newLength < 0) {
        // A negative length means "up to the first '\0'"; without one the full length stays. A
        // length greater than the current size is ignored.
        const size_t z = m_s.find('\0');
        if (z != std::string::npos)
            m_s.resize(z);
    } else if (static_cast<size_t>(newLength) <= m_s.size()) {
        m_s.resize(static_cast<size_t>(newLength));
    }
}
