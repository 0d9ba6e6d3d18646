// The ISO post-processor's settings: one record, read from and written to its configuration
// file (.dpp) line by line in a fixed order, and at the same time the configuration dialog 129
// with its three sub-dialogs (drilling-cycle codes, number formats, miscellaneous). The key
// lines, the six drilling-cycle lines and the line after the word formats are known by their
// place, the word-format lines and the <Divers> block by their text.
#pragma once

#include "base/CString.h"
#include "base/wintypes.h"
#include "ui/Dialog.h"

#include "PpsConfigDialog.h"

#include <string>

class CDppFile;
class CNexolinConfig;

#define NEXOLIN_WORDS 17
#define NEXOLIN_CYCLES 6

// The drilling-cycle entries, in the file's order.
enum { NEXOLIN_SIMPLE, NEXOLIN_DEEP, NEXOLIN_CHIPBREAK, NEXOLIN_REAM, NEXOLIN_BORE, NEXOLIN_THREAD };

// A drilling-cycle entry: its G code and whether the canned cycle is used.
struct CNexolinCycle {
    int code = 0;
    int enable = 1;
};

// The values of the record, without the dialogs.
struct CNexolinSettings {
    CNexolinSettings();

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
    int outputFaceChange;  // 0 no origin block, 1 and 2 the origin block
};

// A sub-dialog of dialog 129: it edits the record in place; Cancel puts back what the record
// held when it opened.
class CNexolinSubDialog : public CDialog {
public:
    CNexolinSubDialog(UINT templateId, CNexolinConfig* config);
    INT_PTR DoModal() override;

protected:
    CNexolinConfig* m_pConfig;
};

// Dialog 131 "CODE G des cycles de percages": per cycle its check box (enable) and code edit,
// and the three identifier letters.
class CNexolinCyclesDlg : public CNexolinSubDialog {
public:
    enum { IDD = 131 };
    enum { IDC_RETRACT_LETTER = 1042, IDC_PASS_LETTER = 1043, IDC_PAUSE_LETTER = 1044 };
    static const int CheckIds[NEXOLIN_CYCLES];
    static const int CodeIds[NEXOLIN_CYCLES];
    explicit CNexolinCyclesDlg(CNexolinConfig* config) : CNexolinSubDialog(IDD, config) {}

    void BuildTemplate(CDialogTemplate& t) override;
    void DoDataExchange(CDataExchange* pDX) override;
    void RegisterHandlers(CHandlerTable& table) override;
    // After a command: the controls into the record, each code edit enabled while its cycle is.
    void OnAnyCommand();
};

// Dialog 136 "Formats Nombres": per letter its word, format, forced-decimal check box and the
// preview of the format.
class CNexolinFormatsDlg : public CNexolinSubDialog {
public:
    enum { IDD = 136 };
    static const int WordIds[NEXOLIN_WORDS];
    static const int FormatIds[NEXOLIN_WORDS];
    static const int CheckIds[NEXOLIN_WORDS];
    static const int PreviewIds[NEXOLIN_WORDS];
    static const PpsFormatRows Rows;
    explicit CNexolinFormatsDlg(CNexolinConfig* config) : CNexolinSubDialog(IDD, config) {}

    // The preview of a format: the word and the sample number as the host formats it;
    // "#########" for a format that cannot be read.
    static CString Format_Sample(const CString& word, const CString& format, int decimForced);

    void BuildTemplate(CDialogTemplate& t) override;
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void RegisterHandlers(CHandlerTable& table) override;
    // Every preview from the controls as they stand.
    void RecomputePreviews();
};

// Dialog 143 "Divers": the spline tolerance, the origin output and the default origin command.
class CNexolinMiscDlg : public CNexolinSubDialog {
public:
    enum { IDD = 143 };
    enum { IDC_TOLERANCE = 1086, IDC_ORIGIN_OUTPUT = 1088, IDC_DEFAULT_ORIGIN = 1089 };
    explicit CNexolinMiscDlg(CNexolinConfig* config) : CNexolinSubDialog(IDD, config) {}

    void BuildTemplate(CDialogTemplate& t) override;
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
};

class CNexolinConfig : public CDialog, public CNexolinSettings {
public:
    enum { IDD = 129 };
    CNexolinConfig();
    CNexolinConfig(const CNexolinConfig&) = delete;
    CNexolinConfig& operator=(const CNexolinConfig&) = delete;

    // The letters of the word formats, in the file's order.
    static const char Letters[NEXOLIN_WORDS + 1];
    static int LetterIndex(char letter);
    // The cycle lines' tags, in the file's order: simple drilling, deep drilling, chip breaking,
    // reaming, boring, tapping.
    static const char* const CycleTags[NEXOLIN_CYCLES];

    // Reads the file into the record; a file that cannot be opened shows "Impossible d'ouvrir: "
    // and the path, and leaves the record as it was. Lines missing at the end keep their fields.
    BOOL LoadFile(const CString& path);
    // The file's text (CR LF line ends), and the file written with it (a temporary file beside
    // it, renamed over it once whole); FALSE after the message "Impossible d'ouvrir: " and the
    // path when it could not be written whole.
    std::string SaveText() const;
    BOOL SaveFile(const CString& path) const;

    // ---- dialog 129
    enum {
        IDC_PARTNO = 1000,
        IDC_COMMENTS = 1001,
        IDC_START_PROG = 1019,
        IDC_END_PROG = 1020,
        IDC_END_FILE = 1021,
        IDC_EDITOR = 1042,
        IDC_INC_NUM = 1028,
        IDC_ORIGIN = 1084,
        IDC_TOOL_CHANGE = 1085,
        IDC_CHOOSE_EDITOR = 1073,
        IDC_CYCLES = 1030,
        IDC_FORMATS = 1044,
        IDC_MISC = 1087,
        IDC_LOAD = 1016,
        IDC_SAVE = 1015,
    };
    // The configuration the dialog reads when it opens (the path of the run's options).
    CString m_strOptionsPath;

    CNexolinCyclesDlg m_Cycles;
    CNexolinFormatsDlg m_Formats;
    CNexolinMiscDlg m_Misc;

    void BuildTemplate(CDialogTemplate& t) override;
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void RegisterHandlers(CHandlerTable& table) override;
    // The folder of the library that holds this code, with a trailing separator.
    static CString LibraryFolder();

private:
    void Write(CDppFile& file) const;
};
