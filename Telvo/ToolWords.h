// The tool words of an NC program (T, H and D with a number of at least two characters, not
// inside a word) for the tool renumbering, and the figures of the statistics.
#pragma once

#include "base/CString.h"

#include <string>
#include <utility>
#include <vector>

struct ToolWordOccurrence {
    int kind = 0;             // 0 T or t, 1 H or h, 2 D or d
    int number = 0;           // atoi of the number text
    CString numberText;       // as written, leading blanks included
    int position = 0;         // index of the number text's first character
    int length = 0;
};

// A row of the tool list: the tool number ("%d") and the new number text (first the text of
// the tool's first T word).
struct ToolRow {
    CString name;
    CString value;
};

// The occurrences in text order; rows (when given) gets one row per distinct T number, in the
// order of their first appearance.
std::vector<ToolWordOccurrence> Telvo_ToolWords(const CString& text, std::vector<ToolRow>* rows = nullptr);
// The rows in the order of their numbers (stable), or as given.
std::vector<ToolRow> Telvo_ToolRowsByNumber(std::vector<ToolRow> rows);
// The text with the number text of each occurrence whose kind is applied replaced by the value
// of the first row of its number; the others as they are.
CString Telvo_RenumberTools(const CString& text, const std::vector<ToolWordOccurrence>& words,
                            const std::vector<ToolRow>& rows, bool t, bool h, bool d);

// The statistics' figures: lines (a last line without a line break counts), the length in
// characters (a line break counts two), the characters without blanks.
struct TextFigures {
    int lines = 0;
    int length = 0;
    int characters = 0;
};
TextFigures Telvo_TextFigures(const CString& text);
// The three dates of the file ("%A %d %B %Y %H:%M.%S", local time): creation (the birth time
// where the file system keeps it, else the status change), modification, access; false when
// the file's status cannot be read.
bool Telvo_FileDates(const char* path, CString dates[3]);
