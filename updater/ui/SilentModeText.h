// The texts of the tray mode's tooltip and notices: the progress bars drawn with characters
// and the text of a run's error.
#pragma once

#include <string>

// "[" + "||" per whole 10 % + two blanks for each 10 % left + "]" (no blanks from 100 % on).
std::u16string SilentProgressBar(int percent);
// The language's text of an error code with its value: a byte count in whole megabytes
// (divided twice by 1024), a path named by its last part cut at its last "(" (blanks before
// it removed), the closing error's value as it came; empty for an unknown code.
std::u16string SilentErrorText(long code, const std::u16string& value);
