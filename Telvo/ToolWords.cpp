/*
 * Finds the tool words of a program, rewrites their numbers from a list, and works out text and
 * file statistics. Telvo_ToolWords scans once and records where each number text lies, optionally
 * collecting a row per T number; the rows can be sorted and given new values before
 * Telvo_RenumberTools puts them into the text. The occurrences hold positions in the scanned text,
 * so renumbering must get that same text, unchanged.
 */
#include "ToolWords.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <langinfo.h>
#include <cstring>
#include <sys/stat.h>

std::vector<ToolWordOccurrence> Telvo_ToolWords(const CString& input, std::vector<ToolRow>* rows)
{
    const std::string text(input.GetString(), static_cast<size_t>(input.GetLength()));
    std::vector<ToolWordOccurrence> out;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const int kind = (c == 'T' || c == 't') ? 0 : (c == 'H' || c == 'h') ? 1 : (c == 'D' || c == 'd') ? 2 : -1;
        if (kind < 0)
            continue;
        if (i > 0 && std::isalpha(static_cast<unsigned char>(text[i - 1])))
            continue;   // inside a word ("WIDTH", "TOOL")
        size_t e = i + 1;
        while (e < text.size() && (text[e] == ' ' || (text[e] >= '0' && text[e] <= '9')))
            ++e;
        // Blanks after the number stay outside the range and so survive a replacement, while
        // leading ones belong to it: "T 1 M6" records " 1".
        while (e > i + 1 && text[e - 1] == ' ')
            --e;
        if (e - (i + 1) < 2)
            continue;   // "T1" is not taken; "T01" and "T 1" are
        ToolWordOccurrence w;
        w.kind = kind;
        w.numberText = CString(text.substr(i + 1, e - i - 1).c_str());
        w.number = std::atoi(w.numberText.GetString());
        w.position = static_cast<int>(i + 1);
        w.length = static_cast<int>(e - i - 1);
        if (rows && kind == 0) {
            CString name;
            name.Format("%d", w.number);
            // "T01" and "T 1" are one tool: the row is named "1" and keeps the number text seen
            // first.
            const bool known = std::any_of(rows->begin(), rows->end(), [&](const ToolRow& r) { return r.name == name; });
            if (!known)
                rows->push_back({name, w.numberText});
        }
        out.push_back(w);
    }
    return out;
}

std::vector<ToolRow> Telvo_ToolRowsByNumber(std::vector<ToolRow> rows)
{
    std::stable_sort(rows.begin(), rows.end(), [](const ToolRow& a, const ToolRow& b) {
        return std::atoi(a.name.GetString()) < std::atoi(b.name.GetString());
    });
    return rows;
}

CString Telvo_RenumberTools(const CString& input, const std::vector<ToolWordOccurrence>& words,
                            const std::vector<ToolRow>& rows, bool t, bool h, bool d)
{
    std::string text(input.GetString(), static_cast<size_t>(input.GetLength()));
    const bool apply[3] = {t, h, d};
    // Works from the last word back, so a value of another length moves only text already handled:
    // in "T01 T02", putting 001 at 1 first would shift the second number from 5 to 6.
    for (auto w = words.rbegin(); w != words.rend(); ++w) {
        if (!apply[w->kind] || w->position + w->length > static_cast<int>(text.size()))
            continue;
        // The match is by number, not letter, so H01 and D01 take the value of the row "1" that
        // T01 made; without a row the word stays.
        const auto row = std::find_if(rows.begin(), rows.end(),
                                      [&](const ToolRow& r) { return std::atoi(r.name.GetString()) == w->number; });
        if (row == rows.end())
            continue;
        text.replace(static_cast<size_t>(w->position), static_cast<size_t>(w->length),
                     std::string(row->value.GetString(), static_cast<size_t>(row->value.GetLength())));
    }
    return CString(text.c_str(), static_cast<int>(text.size()));
}

TextFigures Telvo_TextFigures(const CString& text)
{
    TextFigures f;
    f.length = text.GetLength();
    int lineBreaks = 0;
    for (int i = 0; i < f.length; ++i) {
        // Only the space is left out, while CR and LF count: "A B", CR LF, "C" gives 6 characters,
        // length 7 would need one more blank, and 2 lines.
        if (text[i] != ' ')
            ++f.characters;
        if (text[i] == '\n')
            ++lineBreaks;
    }
    const bool lastLineOpen = f.length > 0 && text[f.length - 1] != '\n';
    f.lines = lineBreaks + (lastLineOpen ? 1 : 0);
    return f;
}

bool Telvo_FileDates(const char* path, CString dates[3])
{
    struct stat st {};
    if (!path || !*path || stat(path, &st) != 0)
        return false;
    time_t created = st.st_ctime;
#ifdef STATX_BTIME
    struct statx sx {};
    // The call can succeed without a birth time, so the mask is checked before the field is used.
    if (statx(AT_FDCWD, path, 0, STATX_BTIME, &sx) == 0 && (sx.stx_mask & STATX_BTIME))
        created = static_cast<time_t>(sx.stx_btime.tv_sec);
#endif
    const time_t times[3] = {created, st.st_mtime, st.st_atime};
    for (int i = 0; i < 3; ++i) {
        struct tm local {};
        localtime_r(&times[i], &local);
        char buf[128];
        const size_t n = std::strftime(buf, sizeof buf, "%A %d %B %Y %H:%M.%S", &local);
        // The locale's month and day names in the windows' code page.
        const char* codeset = nl_langinfo(CODESET);
        const bool utf8 = codeset && std::strcmp(codeset, "UTF-8") == 0;
        // strftime returns 0 when the text does not fit, and the date is then empty.
        dates[i] = !n ? CString() : utf8 ? CString(Utf8ToCp1252(buf).c_str()) : CString(buf);
    }
    return true;
}
