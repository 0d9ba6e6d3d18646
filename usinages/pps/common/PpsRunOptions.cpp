/*
 * Splits the option text at blanks in one pass, takes the switches out and gathers the rest into
 * the configuration path.
 */
#include "PpsRunOptions.h"

#include <cstring>
#include <string>

namespace {

bool Blank(char c) { return c == ' ' || c == '\t'; }

bool Ignored(const std::string& word, const char* const* ignoredWords)
{
    for (const char* const* w = ignoredWords; w && *w; ++w)
        if (word == *w)
            return true;
    return false;
}

} // namespace

CPpsRunOptions Pps_ParseRunOptions(const CString& options, const char* const* ignoredWords)
{
    CPpsRunOptions r;
    const std::string text(options.GetString(), static_cast<size_t>(options.GetLength()));
    std::string rest;
    size_t i = 0;
    while (i < text.size()) {
        if (Blank(text[i])) {
            // Copied one for one, so a path with blanks inside keeps its spacing.
            rest += text[i++];
            continue;
        }
        size_t end = i;
        while (end < text.size() && !Blank(text[end]))
            ++end;
        const std::string word = text.substr(i, end - i);
        // Tested first: a listed word is dropped even if it reads as a switch.
        if (Ignored(word, ignoredWords)) {
        } else if (word == "-e") {
            r.EditAsked = true;
        } else if (word.compare(0, 2, "-m") == 0) {
            // The first token wins; later "-m" words are dropped, not added to the path.
            if (r.MachineToken.IsEmpty())
                r.MachineToken = word.c_str();
        } else {
            rest += word;
        }
        i = end;
    }
    // "mill.dpp -m:2 " leaves two blanks after the name, so b goes from 10 to 8.
    size_t a = 0, b = rest.size();
    while (a < b && Blank(rest[a]))
        ++a;
    while (b > a && Blank(rest[b - 1]))
        --b;
    r.ConfigPath = rest.substr(a, b - a).c_str();
    return r;
}
