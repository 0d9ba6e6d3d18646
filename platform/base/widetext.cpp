/*
 * Converts text between UTF-8, UTF-16 and UTF-16LE bytes, and folds ASCII case. The functions keep
 * no state and return new values. In the two UTF conversions a bad byte or lone surrogate turns
 * into U+FFFD and scanning goes on, while the UTF-16LE pair copies units unchecked.
 */
#include "base/widetext.h"

#include <cstddef>
#include <cstdint>

std::u16string Utf8ToUtf16(std::string_view s, bool* valid)
{
    std::u16string out;
    // Enough for any result: one to three bytes give one unit, four bytes give two, and a bad byte
    // gives one.
    out.reserve(s.size());
    bool ok = true;
    size_t i = 0;
    const size_t n = s.size();
    while (i < n) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        char32_t cp = 0;
        size_t len = 0;
        if (c < 0x80) {
            out += static_cast<char16_t>(c);
            ++i;
            continue;
        }
        // The lead byte's range fixes the length and leaves its payload bits in cp; other bytes
        // keep len 0 and count as bad. C0 and C1 are left out because they could only begin
        // overlong forms. E2 82 AC starts as 2, then becomes 0x82 and 0x20AC.
        if (c >= 0xC2 && c <= 0xDF) { cp = c & 0x1F; len = 2; }
        else if (c >= 0xE0 && c <= 0xEF) { cp = c & 0x0F; len = 3; }
        else if (c >= 0xF0 && c <= 0xF4) { cp = c & 0x07; len = 4; }
        bool good = len != 0 && i + len <= n;
        for (size_t k = 1; good && k < len; ++k) {
            const unsigned char t = static_cast<unsigned char>(s[i + k]);
            if ((t & 0xC0) != 0x80)
                good = false;
            else
                cp = (cp << 6) | (t & 0x3F);
        }
        // Two-byte forms need no overlong check, since a lead of C2 or more already gives at least
        // 0x80.
        if (good && ((len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF))
                     || (cp >= 0xD800 && cp < 0xE000)))
            good = false;
        if (!good) {
            // Steps over one byte, not len, so a good character right after a broken lead is still
            // read; E2 82 at the end of the input gives two U+FFFD.
            ok = false;
            out += static_cast<char16_t>(0xFFFD);
            ++i;
            continue;
        }
        if (cp >= 0x10000) {
            // U+1F600 leaves 0xF600, which splits into 0x3D and 0x200 and gives D83D DE00.
            cp -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (cp >> 10));
            out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
        } else {
            out += static_cast<char16_t>(cp);
        }
        i += len;
    }
    if (valid)
        *valid = ok;
    return out;
}

std::string Utf16ToUtf8(std::u16string_view s)
{
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        char32_t cp = s[i];
        if (cp >= 0xD800 && cp < 0xDC00 && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] < 0xE000) {
            // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600; the extra ++i steps over the low
            // half.
            cp = 0x10000 + ((cp - 0xD800) << 10) + (s[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp < 0xE000) {
            cp = 0xFFFD;
        }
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
    return out;
}

std::u16string Utf16LeBytesToText(std::string_view b)
{
    std::u16string out;
    out.reserve(b.size() / 2);
    // Bytes AC 20 make 0x20AC; going through unsigned char keeps a byte of 0x80 or more from being
    // sign-extended over the other half.
    for (size_t i = 0; i + 1 < b.size(); i += 2)
        out += static_cast<char16_t>(static_cast<unsigned char>(b[i])
                                     | (static_cast<unsigned char>(b[i + 1]) << 8));
    return out;
}

std::string TextToUtf16LeBytes(std::u16string_view t)
{
    std::string out;
    out.reserve(t.size() * 2);
    for (char16_t c : t) {
        out += static_cast<char>(c & 0xFF);
        out += static_cast<char>(c >> 8);
    }
    return out;
}

std::u16string WideLower(std::u16string_view t)
{
    std::u16string out(t);
    for (char16_t& c : out)
        if (c >= u'A' && c <= u'Z')
            c = static_cast<char16_t>(c - u'A' + u'a');
    return out;
}

bool WideEqualsNoCase(std::u16string_view a, std::u16string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char16_t x = a[i], y = b[i];
        if (x >= u'A' && x <= u'Z') x = static_cast<char16_t>(x + 32);
        if (y >= u'A' && y <= u'Z') y = static_cast<char16_t>(y + 32);
        if (x != y)
            return false;
    }
    return true;
}

std::u16string WideFromAscii(std::string_view a)
{
    // Each char is widened by itself, so the bytes must be below 0x80; where char is signed, 0xE9
    // would become 0xFFE9.
    return std::u16string(a.begin(), a.end());
}
