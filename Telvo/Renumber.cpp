#include "Renumber.h"

#include "PadText.h"

#include "expressions/RecordReaders.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <unistd.h>
#include <unordered_map>
#include <vector>

namespace {

std::string S(const CString& c) { return std::string(c.GetString(), static_cast<size_t>(c.GetLength())); }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The head text found in either case (NC words are read so: "n0080" is a block number too).
size_t FindHead(const std::string& l, const std::string& head)
{
    if (head.empty() || head.size() > l.size())
        return std::string::npos;
    for (size_t i = 0; i + head.size() <= l.size(); ++i) {
        size_t k = 0;
        while (k < head.size() && std::tolower(static_cast<unsigned char>(l[i + k])) ==
                                      std::tolower(static_cast<unsigned char>(head[k])))
            ++k;
        if (k == head.size())
            return i;
    }
    return std::string::npos;
}

size_t FirstNonBlank(const std::string& l)
{
    size_t i = 0;
    while (i < l.size() && l[i] == ' ')
        ++i;
    return i;
}

// A tape delimiter ("%") or a program-number line ("O1234", ":1234"): not a block, never numbered
// (a number before it makes the controller refuse the program or take it as a block).
bool IsProgramMarkLine(const std::string& l)
{
    const size_t nb = FirstNonBlank(l);
    if (nb >= l.size())
        return false;
    const char c = l[nb];
    if (c == '%')
        return true;
    return (c == 'O' || c == 'o' || c == ':') && nb + 1 < l.size() && IsDigit(l[nb + 1]);
}

// The leading integer of text from 'from' (blanks first, as sscanf "%d" reads it).
bool LeadingInt(const std::string& l, size_t from, int* value)
{
    size_t i = from;
    while (i < l.size() && (l[i] == ' ' || l[i] == '\t'))
        ++i;
    size_t j = i;
    if (j < l.size() && (l[j] == '-' || l[j] == '+'))
        ++j;
    if (j >= l.size() || !IsDigit(l[j]))
        return false;
    long v = 0;
    const bool negative = l[i] == '-';
    for (; j < l.size() && IsDigit(l[j]); ++j)
        v = v > 100000000L ? v : v * 10 + (l[j] - '0');
    *value = static_cast<int>(negative ? -v : v);
    return true;
}

// The word of a code: the letter and its number, not followed by a digit ("G4" is not in
// "G40"); leading zeros of the number allowed ("G04").
bool HasCode(const std::string& l, char letter, int number)
{
    for (size_t i = 0; i < l.size(); ++i) {
        if (l[i] != letter)
            continue;
        size_t j = i + 1;
        if (j >= l.size() || !IsDigit(l[j]))
            continue;
        long v = 0;
        for (; j < l.size() && IsDigit(l[j]); ++j)
            v = v > 100000L ? v : v * 10 + (l[j] - '0');
        if (v == number && (j >= l.size() || l[j] != '.'))
            return true;
    }
    return false;
}

// Where the jump reference of a line begins (right after "GOTO" or "P"), npos when none: a
// "P" is no reference on a line of a cycle (G72 to G88), of a dwell (G4, its time) or of a
// subprogram call (M98, its program number).
size_t ReferenceAt(const std::string& l)
{
    const size_t g = l.find("GOTO");
    if (g != std::string::npos)
        return g + 4;
    const size_t p = l.find('P');
    if (p == std::string::npos)
        return std::string::npos;
    for (int code = 72; code <= 88; ++code)
        if (l.find("G" + std::to_string(code)) != std::string::npos)
            return std::string::npos;
    if (HasCode(l, 'G', 4) || HasCode(l, 'M', 98))
        return std::string::npos;
    return p + 1;
}

// One piece of a line that the renumbering works on; what lies before it in its line
// (before a start text found inside the line) is kept as it is.
struct Piece {
    size_t line;
    size_t offset;
    int segment;
};

void RemoveBlankLines(std::string& text, int* a, int* b)
{
    std::string out;
    out.reserve(text.size());
    const int a0 = *a, b0 = *b;
    for (size_t start = 0; start < text.size();) {
        const size_t lf = text.find('\n', start);
        const size_t end = lf == std::string::npos ? text.size() : lf + 1;
        size_t bodyEnd = lf == std::string::npos ? text.size() : lf;
        if (bodyEnd > start && text[bodyEnd - 1] == '\r')
            --bodyEnd;
        bool blank = true;
        for (size_t i = start; i < bodyEnd && blank; ++i)
            blank = text[i] == ' ' || text[i] == '\t';
        if (blank && (lf != std::string::npos || bodyEnd > start)) {
            // Positions after the removed line move back.
            const int len = static_cast<int>(end - start);
            if (a0 >= static_cast<int>(end))
                *a -= len;
            else if (a0 > static_cast<int>(start))
                *a -= a0 - static_cast<int>(start);
            if (b0 >= static_cast<int>(end))
                *b -= len;
            else if (b0 > static_cast<int>(start))
                *b -= b0 - static_cast<int>(start);
        } else {
            out.append(text, start, end - start);
        }
        start = end;
    }
    text.swap(out);
}

}  // namespace

CString Renumber_NumberText(const RenumberSettings& s, int number)
{
    char buf[64];
    const int w = s.width < 0 ? 0 : (s.width > 20 ? 20 : s.width);
    if (w > 0 && s.leadingZeros)
        std::snprintf(buf, sizeof buf, "%0*d", w, number);
    else if (w > 0)
        std::snprintf(buf, sizeof buf, "%*d", w, number);
    else
        std::snprintf(buf, sizeof buf, "%d", number);
    return s.headText + CString(buf) + s.trailText;
}

CString Renumber_Text(const CString& input, const RenumberSettings& s, int selStart, int selEnd)
{
    std::string text = S(input);
    if (selStart > selEnd)
        std::swap(selStart, selEnd);
    selStart = std::max(0, std::min(selStart, static_cast<int>(text.size())));
    selEnd = std::max(0, std::min(selEnd, static_cast<int>(text.size())));
    if (s.removeEmptyLines)
        RemoveBlankLines(text, &selStart, &selEnd);
    // The region.
    size_t rb = 0, re = text.size();
    if (s.range == 1)
        rb = static_cast<size_t>(selStart);
    else if (s.range == 2) {
        rb = static_cast<size_t>(selStart);
        re = static_cast<size_t>(selEnd);
    }
    const std::string start = S(s.startText), end = S(s.endText), head = S(s.headText);
    if (!start.empty()) {
        const size_t at = text.find(start, rb);
        if (at == std::string::npos || at + start.size() > re)
            return CString(text.c_str(), static_cast<int>(text.size()));
        rb = at;
    }
    // The region's lines (the first from rb, the last up to re, which may end inside it).
    const std::string before = text.substr(0, rb), after = text.substr(re);
    std::vector<std::string> lines;
    std::vector<bool> hasEnd;   // a CR LF follows the line
    for (size_t from = rb; from < re || (from == re && lines.empty());) {
        const size_t crlf = text.find("\r\n", from);
        if (crlf == std::string::npos || crlf + 2 > re) {
            lines.push_back(text.substr(from, re - from));
            hasEnd.push_back(false);
            break;
        }
        lines.push_back(text.substr(from, crlf - from));
        hasEnd.push_back(true);
        from = crlf + 2;
        if (from == re)
            break;
    }
    // The pieces that are worked on, segment by segment.
    std::vector<Piece> pieces;
    int segment = 0;
    for (size_t i = 0, off = 0; i < lines.size();) {
        pieces.push_back({i, off, segment});
        const bool ends = !start.empty() && !end.empty() && lines[i].find(end, off) != std::string::npos;
        if (!ends) {
            ++i;
            off = 0;
            continue;
        }
        // After the end text, the next start text (in a later line) opens the next part.
        size_t j = i + 1, at = std::string::npos;
        for (; j < lines.size(); ++j)
            if ((at = lines[j].find(start)) != std::string::npos)
                break;
        if (j >= lines.size())
            break;
        ++segment;
        i = j;
        off = at;
    }
    auto work = [&](const Piece& p) -> std::string { return lines[p.line].substr(p.offset); };
    std::vector<std::string> body(pieces.size());
    for (size_t i = 0; i < pieces.size(); ++i)
        body[i] = work(pieces[i]);

    // Jump references, before anything changes.
    const bool jumps = s.jumpManagement && !s.removeNumbering;
    std::vector<int> target(pieces.size(), -1);   // index of the piece a reference goes to
    if (jumps) {
        std::vector<int> oldNumber(pieces.size(), 0);
        std::vector<bool> hasOld(pieces.size(), false);
        for (size_t i = 0; i < body.size(); ++i) {
            const size_t h = FindHead(body[i], head);
            int v = 0;
            if (h != std::string::npos && LeadingInt(body[i], h + head.size(), &v)) {
                oldNumber[i] = v;
                hasOld[i] = true;
            }
        }
        // The first piece that carries each old number, found once for every reference.
        std::unordered_map<int, int> firstWith;
        firstWith.reserve(body.size());
        for (size_t k = 0; k < body.size(); ++k)
            if (hasOld[k])
                firstWith.emplace(oldNumber[k], static_cast<int>(k));
        for (size_t i = 0; i < body.size(); ++i) {
            const size_t r = ReferenceAt(body[i]);
            if (r == std::string::npos || r >= body[i].size() || !(IsDigit(body[i][r]) || body[i][r] == ' '))
                continue;
            int t = 0;
            if (!LeadingInt(body[i], r, &t))
                continue;
            const auto found = firstWith.find(t);
            if (found != firstWith.end())
                target[i] = found->second;
        }
    }
    // First pass: the replacement and the old numbers.
    const std::string rep = S(s.replace), by = S(s.replaceBy);
    std::string numberChars = "0123456789 " + S(s.trailText);
    for (std::string& l : body) {
        if (l.empty())
            continue;
        if (!rep.empty())
            for (size_t at = l.find(rep); at != std::string::npos; at = l.find(rep, at + by.size()))
                l.replace(at, rep.size(), by);
        const size_t k = FindHead(l, head);
        if (k == std::string::npos || FirstNonBlank(l) < k)
            continue;
        size_t e = k + head.size();
        bool digit = false;
        while (e < l.size() && numberChars.find(l[e]) != std::string::npos) {
            digit = digit || IsDigit(l[e]);
            ++e;
        }
        // A word that only begins with the head text ("NOTE") is no block number.
        if (digit)
            l.erase(k, e - k);
    }
    std::vector<int> newNumber(pieces.size(), -1);
    if (!s.removeNumbering) {
        const std::string lineStart = S(s.lineStartChars), comment = S(s.commentText);
        int number = s.firstNumber;
        int currentSegment = 0;
        for (size_t i = 0; i < body.size(); ++i) {
            std::string& l = body[i];
            if (pieces[i].segment != currentSegment) {
                currentSegment = pieces[i].segment;
                number = s.firstNumber;
            }
            if (l.empty() || IsProgramMarkLine(l))
                continue;
            const size_t nb = FirstNonBlank(l);
            if (!s.numberCommentLines && !comment.empty()) {
                const size_t c = l.find(comment);
                if (c != std::string::npos && c <= nb)
                    continue;
            }
            int r = 0;
            while (static_cast<size_t>(r) < l.size() && lineStart.find(l[static_cast<size_t>(r)]) != std::string::npos)
                ++r;
            if (static_cast<size_t>(r) == l.size())
                r = -1;
            const int b = nb == l.size() ? -1 : static_cast<int>(nb);
            const bool numbered = s.lineStartRule == 1 ? r > b : (r >= 0 && r <= b);
            if (!numbered)
                continue;
            l.insert(0, S(Renumber_NumberText(s, number)));
            newNumber[i] = number;
            number += s.increment;
        }
    }
    // Jump update: the number only is replaced; the blank before the next word stays.
    if (jumps)
        for (size_t i = 0; i < body.size(); ++i) {
            if (target[i] < 0 || newNumber[static_cast<size_t>(target[i])] < 0)
                continue;
            std::string& l = body[i];
            const size_t shift = newNumber[i] >= 0 ? static_cast<size_t>(Renumber_NumberText(s, newNumber[i]).GetLength()) : 0;
            const size_t r = ReferenceAt(l.substr(shift));
            if (r == std::string::npos)
                continue;
            size_t from = shift + r, e = from;
            while (e < l.size() && l[e] == ' ')
                ++e;
            if (e >= l.size() || !IsDigit(l[e]))
                continue;
            while (e < l.size() && IsDigit(l[e]))
                ++e;
            l.replace(from, e - from, std::to_string(newNumber[static_cast<size_t>(target[i])]));
        }
    // The pieces back into their lines, the lines back into the text.
    for (size_t i = 0; i < pieces.size(); ++i)
        lines[pieces[i].line] = lines[pieces[i].line].substr(0, pieces[i].offset) + body[i];
    std::string out = before;
    for (size_t i = 0; i < lines.size(); ++i) {
        out += lines[i];
        if (hasEnd[i])
            out += "\r\n";
    }
    out += after;
    return CString(out.c_str(), static_cast<int>(out.size()));
}

int Renumber_ReadSettings(const char* path, RenumberSettings& s)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return 0;
    std::string line;
    if (!std::getline(in, line))
        return 0;
    auto cut = [](std::string& l) {
        if (l.size() > 254)
            l.resize(254);
        while (!l.empty() && (l.back() == '\r' || l.back() == '\n'))
            l.pop_back();
    };
    cut(line);
    double version = 0;
    Read_Doubles(line.c_str(), &version, 1);
    int records = 0;
    while (std::getline(in, line)) {
        cut(line);
        if (line.rfind("</Renumber", 0) == 0)
            break;
        CString v[10];
        int n = 0;
        auto num = [&](int i, int& field) {
            if (i < n)
                field = std::atoi(v[i].GetString());
        };
        auto str = [&](int i, CString& field) {
            if (i < n)
                field = v[i];
        };
        if (line.rfind("<parameters1", 0) == 0) {
            n = Read_Quoted_List(line.c_str(), v);
            str(0, s.lineStartChars);
            num(1, s.firstNumber);
            num(2, s.leadingZeros);
            str(3, s.headText);
            num(4, s.increment);
            num(5, s.width);
            s.width = std::max(0, std::min(20, s.width));
            if (s.headText.GetLength() > 10)
                s.headText = s.headText.Left(10);
            ++records;
        } else if (line.rfind("<parameters2", 0) == 0) {
            n = Read_Quoted_List(line.c_str(), v);
            num(0, s.removeEmptyLines);
            num(1, s.removeNumbering);
            num(2, s.lineStartRule);
            str(3, s.trailText);
            str(4, s.startText);
            str(5, s.endText);
            ++records;
        } else if (line.rfind("<parameters3", 0) == 0) {
            n = Read_Quoted_List(line.c_str(), v);
            num(0, s.numberCommentLines);
            str(1, s.commentText);
            str(2, s.replace);
            str(3, s.replaceBy);
            num(4, s.range);
            s.range = std::max(0, std::min(2, s.range));
            s.jumpManagement = 0;
            if (version > 1.0)
                num(5, s.jumpManagement);
            ++records;
        }
    }
    return 1;
}

int Renumber_WriteSettings(const char* path, const RenumberSettings& s, std::string* error)
{
    // A value holds no double quote: it would end the value early when read back.
    auto q = [](const CString& c) {
        std::string v = S(c);
        std::string out;
        for (char ch : v)
            if (ch != '"' && ch != '\r' && ch != '\n')
                out += ch;
        return out;
    };
    char buf[2048];
    std::string text = "<Renumber v=\"2.0\">\r\n";
    std::snprintf(buf, sizeof buf,
                  "<parameters1 char=\"%s\" first_num=\"%d\" heading_seros=\"%d\" head_text=\"%s\" incrment=\"%d\" "
                  "nb_digit=\"%d\"/>\r\n",
                  q(s.lineStartChars).c_str(), s.firstNumber, s.leadingZeros, q(s.headText).c_str(), s.increment,
                  s.width);
    text += buf;
    std::snprintf(buf, sizeof buf,
                  "<parameters2 remove_bl=\"%d\" m_remove_ln=\"%d\" notrenum=\"%d\" m_trailtext=\"%s\" "
                  "m_start_renum=\"%s\" m_end_renum=\"%s\"/>\r\n",
                  s.removeEmptyLines, s.removeNumbering, s.lineStartRule, q(s.trailText).c_str(),
                  q(s.startText).c_str(), q(s.endText).c_str());
    text += buf;
    std::snprintf(buf, sizeof buf,
                  "<parameters3 renum_comments=\"%d\" k_comments=\"%s\" replace=\"%s\" replace_by=\"%s\" "
                  "m_start_renum_from=\"%d\" m_goto_mngmt=\"%d\"/>\r\n",
                  s.numberCommentLines, q(s.commentText).c_str(), q(s.replace).c_str(), q(s.replaceBy).c_str(),
                  s.range, s.jumpManagement);
    text += buf;
    text += "</Renumber>\r\n";
    const std::string tmp = std::string(path) + ".tmp";
    FILE* f = std::fopen(tmp.c_str(), "wb");
    auto fail = [&](int e) {
        if (error)
            *error = std::strerror(e);
        return 0;
    };
    if (!f)
        return fail(errno);
    const bool written = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    const int e1 = errno;
    const bool flushed = std::fflush(f) == 0 && fsync(fileno(f)) == 0;
    const int e2 = errno;
    const bool closed = std::fclose(f) == 0;
    if (!written || !flushed || !closed) {
        std::remove(tmp.c_str());
        return fail(!written ? e1 : e2);
    }
    if (std::rename(tmp.c_str(), path) != 0) {
        const int e = errno;
        std::remove(tmp.c_str());
        return fail(e);
    }
    return 1;
}
