// What the damaged-document tests check of a text cut or changed at random: the blocks it
// opens and whether a cut ends inside a block.
#pragma once

#include <sstream>
#include <string>
#include <vector>

// The lines of the text that hold one of the opening marks: the most records a reader may
// make of it.
inline int OpeningLines(const std::string& text, const std::vector<std::string>& opens)
{
    int n = 0;
    std::istringstream lines(text);
    for (std::string l; std::getline(lines, l);)
        for (const std::string& open : opens)
            if (l.find(open) != std::string::npos) {
                ++n;
                break;
            }
    return n;
}

// Whether a text cut after `cut` bytes ends inside a block of the whole text: after a block's
// opening mark `open` and before the next `close` is whole (the reader then meets the end of
// the file inside the block).
inline bool CutInsideBlock(const std::string& whole, size_t cut, const std::string& open, const std::string& close)
{
    for (size_t at = whole.find(open); at != std::string::npos; at = whole.find(open, at + open.size())) {
        const size_t end = whole.find(close, at + open.size());
        const size_t closed = end == std::string::npos ? whole.size() : end + close.size();
        if (cut >= at + open.size() && cut < closed)
            return true;
    }
    return false;
}
