#include "Telvo/PadText.h"

#include <cstring>
#include <string>

namespace {

std::string Bytes(const CString& text)
{
    return std::string(text.GetString(), static_cast<size_t>(text.GetLength()));
}

bool Replace(CString& text, const std::string& out)
{
    if (out == Bytes(text))
        return false;
    text = CString(out.data(), static_cast<int>(out.size()));
    return true;
}

bool IsLetter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// The comment flag of the editor's commands: "(" sets it, ")" or CR clears it.
void FollowComment(char c, bool& inComment)
{
    if (c == '(')
        inComment = true;
    else if (c == ')' || c == '\r')
        inComment = false;
}

} // namespace

bool RemoveEmptyLines(CString& text)
{
    const std::string in = Bytes(text);
    std::string out;
    out.reserve(in.size());
    bool removed = false;
    for (size_t start = 0; start < in.size();) {
        size_t lf = in.find('\n', start);
        const size_t end = lf == std::string::npos ? in.size() : lf + 1;
        size_t bodyEnd = lf == std::string::npos ? in.size() : lf;
        if (bodyEnd > start && in[bodyEnd - 1] == '\r')
            --bodyEnd;
        bool blank = true;
        for (size_t i = start; i < bodyEnd && blank; ++i)
            blank = in[i] == ' ' || in[i] == '\t';
        // A line holding only its line end, or blanks, goes; the text after the last line
        // end is a line only when it holds something.
        if (blank && (lf != std::string::npos || bodyEnd > start))
            removed = true;
        else
            out.append(in, start, end - start);
        start = end;
    }
    return removed && Replace(text, out);
}

bool PadText_Clean(CString& text)
{
    std::string out;
    for (char c : Bytes(text)) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (u >= 1 && u <= 31 && u != '\r' && u != '\n')
            continue;
        out += c;
    }
    return Replace(text, out);
}

bool PadText_InsertSpaces(CString& text)
{
    const std::string in = Bytes(text);
    std::string out;
    out.reserve(in.size() + in.size() / 4);
    bool inComment = false;
    for (size_t i = 0; i < in.size(); ++i) {
        const char c = in[i];
        out += c;
        FollowComment(c, inComment);
        if (inComment || i + 1 >= in.size())
            continue;
        const char next = in[i + 1];
        const bool number = (c >= '0' && c <= '9') || c == '.' || c == ',';
        if (number && (IsLetter(next) || std::strchr("#[]()", next) != nullptr) && next != '\0')
            out += ' ';
    }
    return Replace(text, out);
}

bool PadText_RemoveSpaces(CString& text)
{
    std::string out;
    bool inComment = false;
    for (char c : Bytes(text)) {
        FollowComment(c, inComment);
        if (c == ' ' && !inComment)
            continue;
        out += c;
    }
    return Replace(text, out);
}

bool PadText_EditLineEnds(CString& text, const CString& remove, const CString& add)
{
    std::string s = Bytes(text);
    auto strip = [&s](const std::string& cut) {
        const std::string key = cut + "\r\n";
        std::string out;
        size_t from = 0;
        for (size_t at; (at = s.find(key, from)) != std::string::npos; from = at + key.size())
            out.append(s, from, at - from) += "\r\n";
        out.append(s, from, std::string::npos);
        s = out;
    };
    if (!remove.IsEmpty())
        strip(Bytes(remove));
    if (!add.IsEmpty()) {
        const std::string a = Bytes(add);
        strip(a);
        std::string out;
        size_t from = 0;
        for (size_t at; (at = s.find("\r\n", from)) != std::string::npos; from = at + 2)
            out.append(s, from, at - from).append(a) += "\r\n";
        out.append(s, from, std::string::npos);
        s = out;
    }
    return Replace(text, s);
}
