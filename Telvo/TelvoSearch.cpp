/*
 * Finds places in an editor's text and returns them as byte ranges. The word searches share Pass,
 * which walks a stretch of text for a letter, has Telvo_WordValue read the run after it and lets a
 * test decide on the value. Searches from the selection run once to the end of the text and, where
 * wrapping applies, once more from the top to where they began.
 */
#include "Telvo/TelvoSearch.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "expressions/NumberText.h"

namespace {

// One pass over [begin, end) for a letter whose word satisfies accept.
template <typename Accept>
bool Pass(const CString& text, int begin, int end, const char* letters, Accept accept, TextRange& found)
{
    const char* s = text.GetString();
    for (int i = begin; i < end; ++i) {
        // strchr also finds the terminating null of letters, so a null byte in the text must be
        // ruled out first.
        if (!s[i] || !std::strchr(letters, s[i]))
            continue;
        int length = 0;
        const int value = Telvo_WordValue(text, i + 1, &length);
        if (accept(value)) {
            found = {i, i + 1 + length};
            return true;
        }
    }
    return false;
}

int SearchStart(const CString& text, TextRange selection)
{
    const int start = std::clamp(selection.start, 0, text.GetLength());
    // Going one past a selection's start keeps a repeated search off the word just found: a
    // selection from 4 to 8 starts it at 5.
    return selection.end != selection.start ? std::min(start + 1, text.GetLength()) : start;
}

} // namespace

int Telvo_WordValue(const CString& text, int from, int* length)
{
    const char* s = text.GetString();
    const int n = text.GetLength();
    int i = std::clamp(from, 0, n);
    while (i < n && (s[i] == ' ' || (s[i] >= '0' && s[i] <= '9')))
        ++i;
    if (length)
        *length = i - std::clamp(from, 0, n);
    // The leading integer of the run (blanks and digits only).
    const int start = std::clamp(from, 0, n);
    // In "N12 34" the run after N is 5 long, but its value is 12.
    return CAtoi(std::string(s + start, static_cast<size_t>(i - start)).c_str());
}

bool Telvo_FindNextLetterNumber(const CString& text, TextRange selection, const char* letters, bool wrap,
                                TextRange& found)
{
    const int begin = SearchStart(text, selection);
    auto nonZero = [](int v) { return v != 0; };
    if (Pass(text, begin, text.GetLength(), letters, nonZero, found))
        return true;
    return begin != 0 && wrap && Pass(text, 0, begin, letters, nonZero, found);
}

bool Telvo_FindBlock(const CString& text, int block, TextRange& found)
{
    // A negative block is sought as 0, which "N" alone and "N000" both satisfy.
    const int wanted = std::max(block, 0);
    return Pass(text, 0, text.GetLength(), "Nn", [wanted](int v) { return v == wanted; }, found);
}

bool Telvo_FindTool(const CString& text, TextRange selection, int tool, TextRange& found)
{
    auto accept = [tool](int v) { return tool == -1 ? v != 0 : v == tool; };
    const int begin = SearchStart(text, selection);
    if (Pass(text, begin, text.GetLength(), "Tt", accept, found))
        return true;
    return begin != 0 && Pass(text, 0, begin, "Tt", accept, found);
}

TextRange Telvo_LineRange(const CString& text, int line)
{
    const char* s = text.GetString();
    const int n = text.GetLength();
    int lines = 1;
    for (int i = 0; i < n; ++i)
        lines += s[i] == '\n';
    const int wanted = std::clamp(line, 1, lines) - 1;
    int start = 0;
    for (int l = 0; l < wanted; ++l)
        start = static_cast<int>(std::strchr(s + start, '\n') - s) + 1;
    int end = start;
    while (end < n && s[end] != '\r' && s[end] != '\n')
        ++end;
    return {start, end};
}

CString Telvo_FilterValue(const CString& value, int mode)
{
    if (mode != 1 && mode != 2)
        return value;
    const char* keep = mode == 1 ? "0123456789" : "0123456789.";
    // "12.5mm" gives "12" in mode 1 and "12.5" in mode 2; "-3" gives an empty text in both.
    const int n = static_cast<int>(std::strspn(value.GetString(), keep));
    return value.Left(n);
}
