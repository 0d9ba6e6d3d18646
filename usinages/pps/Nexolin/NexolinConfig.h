// The ISO post-processor's settings: one record, read from and written to its configuration
// file (.dpp) line by line in a fixed order. The key lines, the six drilling-cycle lines and the
// line after the word formats are known by their place, the word-format lines and the <Divers>
// block by their text.
#pragma once

#include "base/CString.h"
#include "base/wintypes.h"

#include <string>

class CDppFile;

#define NEXOLIN_WORDS 17
#define NEXOLIN_CYCLES 6

// A drilling-cycle entry: its G code and whether the canned cycle is used.
struct CNexolinCycle {
    int code = 0;
    int enable = 1;
};

class CNexolinConfig {
public:
    CNexolinConfig();

    // The letters of the word formats, in the file's order.
    static const char Letters[NEXOLIN_WORDS + 1];
    static int LetterIndex(char letter);
    // The cycle lines' tags, in the file's order: simple drilling, deep drilling, chip breaking,
    // reaming, boring, tapping.
    static const char* const CycleTags[NEXOLIN_CYCLES];

    // Reads the file into the record; a file that cannot be opened shows "Impossible d'ouvrir: "
    // and the path, and leaves the record as it was. Lines missing at the end keep their fields.
    BOOL LoadFile(const CString& path);
    // The file's text (CR LF line ends), and the file written with it; FALSE after the message
    // "Impossible d'ouvrir: " and the path when it could not be written whole.
    std::string SaveText() const;
    BOOL SaveFile(const CString& path) const;

    int comments;
    CString partno;
    CString charEndBlock;
    CString startProg;
    CString endProg;
    int arcFormat;  // 0 I, J relative, 2 R, other values I, J absolute
    unsigned int incNum;
    int spManagementType;  // 0 M98/M99 subprograms, 1 repeated block ranges, 2 none
    CString charWordSeparator;
    int numerotation;
    CString editor;
    CString endFile;
    int numSProg;
    int arcZAllowed;
    int originIndex;     // PA number; not in the file
    int toolChangeMode;  // 0 manual, 1 automatic; not in the file
    CNexolinCycle cycles[NEXOLIN_CYCLES];
    // The word texts of var_q (pass depth), var_p (pause) and var_r (retract), kept in the
    // first three cycle lines.
    CString passLetter;
    CString pauseLetter;
    CString retractLetter;
    CString words[NEXOLIN_WORDS];
    CString formats[NEXOLIN_WORDS];
    int decimForced[NEXOLIN_WORDS];
    double tollSplines;
    CString defautOrigin;
    int outputFaceChange;

private:
    void Write(CDppFile& file) const;
};
