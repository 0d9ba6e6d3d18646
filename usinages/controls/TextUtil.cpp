#include "controls/TextUtil.h"

#include "expressions/NumberText.h"

#include <string>

void EscapeQuotes(CString& text) { text.Replace('"', '\x03'); }

void UnescapeQuotes(CString& text) { text.Replace('\x03', '"'); }

DWORD XorFlags(DWORD a, DWORD b) { return a ^ b; }

int CountLines(const CString& text)
{
    int lines = 1;
    // Resuming at i + 2 steps over the pair just counted; "a\r\nb\r\n" gives 3, the last line
    // being empty.
    for (int i = text.Find("\r\n"); i >= 0; i = text.Find("\r\n", i + 2))
        ++lines;
    return lines;
}

bool FirstLine(const CString& text, CString& line)
{
    if (text.IsEmpty()) {
        line.Empty();
        return false;
    }
    const int end = text.Find("\r\n");
    line = end < 0 ? text : text.Left(end);
    return true;
}

int ParseNumberList(const CString& text, double* values, int capacity)
{
    if (!values || capacity <= 0)
        return 0;
    const std::string s = text.GetString();
    int count = 0;
    size_t start = 0;
    for (;;) {
        const size_t comma = s.find(',', start);
        const std::string piece = s.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        // An empty piece still takes a slot: "1.5,,3" stores 1.5, 0 and 3.
        values[count++] = CAtof(piece.c_str());
        if (comma == std::string::npos || count == capacity)
            break;
        start = comma + 1;
    }
    return count;
}
