/*
 * Turns texts into the form they take between record quotes, and back. Encoding returns a text
 * unchanged unless it needs the mark, and decoding undoes escapes only behind that mark. Every
 * back-slash of a marked text is escaped, so decoding gives back exactly what was encoded.
 */
#include "expressions/RecordText.h"

namespace {

constexpr char kMark = '\x1B';

bool NeedsMark(const CString& text)
{
    // A text that already begins with the mark byte must be encoded too, or decoding would drop
    // that byte as a mark.
    if (!text.IsEmpty() && text[0] == kMark)
        return true;
    for (char c : text.str())
        if (c == '"' || c == '\r' || c == '\n')
            return true;
    return false;
}

bool NeedsEscape(unsigned char c)
{
    return c < 0x20 || c == '"' || c == '\\' || c == 0x7F;
}

} // namespace

CString Record_EncodeText(const CString& text)
{
    if (!NeedsMark(text))
        return text;
    std::string out(1, kMark);
    out.reserve(text.str().size() + 8);
    for (char ch : text.str()) {
        const unsigned char c = static_cast<unsigned char>(ch);
        if (NeedsEscape(c)) {
            out += '\\';
            // Always three digits, so a digit that follows in the text stays separate: a quote
            // (34) before "5" gives "\0345".
            out += static_cast<char>('0' + c / 100);
            out += static_cast<char>('0' + (c / 10) % 10);
            out += static_cast<char>('0' + c % 10);
        } else {
            out += ch;
        }
    }
    return CString(std::move(out));
}

CString Record_DecodeText(const CString& value)
{
    const std::string& s = value.str();
    if (s.empty() || s[0] != kMark)
        return value;
    std::string out;
    out.reserve(s.size());
    for (size_t i = 1; i < s.size(); ++i) {
        if (s[i] == '\\' && i + 3 < s.size()) {
            const char a = s[i + 1], b = s[i + 2], c = s[i + 3];
            if (a >= '0' && a <= '2' && b >= '0' && b <= '9' && c >= '0' && c <= '9') {
                const int v = (a - '0') * 100 + (b - '0') * 10 + (c - '0');
                // Larger numbers do not fit a byte: "\256" is kept as four plain characters.
                if (v <= 255) {
                    out += static_cast<char>(v);
                    i += 3;
                    continue;
                }
            }
        }
        out += s[i];
    }
    return CString(std::move(out));
}
