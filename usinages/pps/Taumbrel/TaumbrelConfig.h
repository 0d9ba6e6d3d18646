// The conversational post-processor's settings: one record, read from and written to its
// configuration file (.dpp), and at the same time the configuration dialog 129 with its four
// sub-dialogs (tool change 1500, subprogram call 1501, number formats 1502, drilling cycles
// 1503). The head of the file is read by place, the sections by their tags.
#pragma once

#include "base/CString.h"
#include "base/wintypes.h"
#include "ui/Dialog.h"

#include "PpsConfigDialog.h"

#include <string>

class CDppFile;
class CTaumbrelConfig;

#define TAUMBREL_CYCLES 10
#define TAUMBREL_WORDS 6
#define TAUMBREL_COOLANTS 4

// The word-format rows, in the file's order.
enum { TAUMBREL_F, TAUMBREL_M, TAUMBREL_S, TAUMBREL_X, TAUMBREL_Y, TAUMBREL_Z };

struct CTaumbrelCycle {
    CString tmpl;
    int mode = 0;  // 0 "Cycle disponible", 1 "Utilise sous-programme"
};

// The values of the record, without the dialogs.
struct CTaumbrelSettings {
    CTaumbrelSettings();
    bool operator==(const CTaumbrelSettings& o) const;

    // Head.
    CString partno;
    CString startProg;
    CString endProg;
    CString charEndBlock;
    CString charWordSeparator;
    int numerotation;
    unsigned int incNum;
    int arcFormat;
    int spManagementType;
    CString editor;
    int numSProg;
    CString endFile;
    int arcZAllowed;
    int toolPreSelect;
    int outputM6;
    int outputToolDef;
    // Cycles and word formats.
    CTaumbrelCycle cycles[TAUMBREL_CYCLES];
    CString words[TAUMBREL_WORDS];
    CString formats[TAUMBREL_WORDS];
    int decimForced[TAUMBREL_WORDS];
    // <MainConfig>
    CString rapidFeed;
    int modality;
    int commentFormat;
    double rMaxRadius;
    // <ConfigSP>
    CString callSP;
    // <ToolChange>
    int toolChangeMoves;
    int firstMoveType;
    int spindleWhen;
    int reloadFirstTool;
    int forceFeedOutput;
    CString toolChangeBlocks;
    CString toolDefBlocks;
    int outputWhen;
    CString coolantStart[TAUMBREL_COOLANTS];
    CString coolantStop[TAUMBREL_COOLANTS];
    int coolantOutput;
    int forced;
    CString startBroche;
    CString stopBroche;
};

// The names of the cycle entries and of the coolant types, in the file's order.
extern const char* const TaumbrelCycleNames[TAUMBREL_CYCLES];
extern const char* const TaumbrelCoolantNames[TAUMBREL_COOLANTS];

// Dialog 1500 "Gestion des changmenents d'outils".
class CTool_Change : public CDialog {
public:
    enum { IDD = 1500 };
    enum {
        IDC_MOVES = 1022, IDC_FIRST_MOVE = 1127, IDC_SPINDLE_WHEN = 1105, IDC_BLOCKS = 1102, IDC_RELOAD = 1106,
        IDC_FORCE_FEED = 1107, IDC_TOOL_DEF = 1103, IDC_OUTPUT_WHEN = 1128, IDC_COOLANT_LIST = 1150,
        IDC_COOLANT_START = 1151, IDC_COOLANT_STOP = 1097, IDC_COOLANT_OUTPUT = 1109, IDC_START_BROCHE = 1108,
        IDC_STOP_BROCHE = 1110,
    };
    explicit CTool_Change(CTaumbrelConfig* config) : CDialog(IDD), m_pConfig(config) {}
    BOOL Read(CDppFile& file);
    BOOL Write(CDppFile& file) const;

    void BuildTemplate(CDialogTemplate& t) override;
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void RegisterHandlers(CHandlerTable& table) override;
    void OnCoolantSelected();

    int m_nShown = 0;
    CString m_strStart, m_strStop;

private:
    CTaumbrelConfig* m_pConfig;
};

// Dialog 1501 "Configuration Sous-Programmes".
class CSubprogramCallDialog : public CDialog {
public:
    enum { IDD = 1501, IDC_CALL = 1091 };
    explicit CSubprogramCallDialog(CTaumbrelConfig* config) : CDialog(IDD), m_pConfig(config) {}
    BOOL Read(CDppFile& file);
    BOOL Write(CDppFile& file) const;
    void BuildTemplate(CDialogTemplate& t) override;
    void DoDataExchange(CDataExchange* pDX) override;

private:
    CTaumbrelConfig* m_pConfig;
};

// Dialog 1502 "Formats Nombres": per row a word, a format, the forced decimal point and the
// preview.
class CNumberFormatsDialog : public CDialog {
public:
    enum { IDD = 1502 };
    static const int WordIds[TAUMBREL_WORDS];
    static const int FormatIds[TAUMBREL_WORDS];
    static const int CheckIds[TAUMBREL_WORDS];
    static const int PreviewIds[TAUMBREL_WORDS];
    static const PpsFormatRows Rows;
    explicit CNumberFormatsDialog(CTaumbrelConfig* config) : CDialog(IDD), m_pConfig(config) {}
    // Reads the format lines from the current one on; the first other line is given back.
    BOOL Read(CDppFile& file);
    BOOL Write(CDppFile& file) const;
    // One format line into its row.
    void ParseFormatLine(int row, const CString& line);

    void BuildTemplate(CDialogTemplate& t) override;
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void RegisterHandlers(CHandlerTable& table) override;
    void RecomputePreviews();
    CString m_strPreview[TAUMBREL_WORDS];

private:
    CTaumbrelConfig* m_pConfig;
};

// The preview of a word format: the word and a sample number; "#########" when unreadable.
CString FormatPreview(const CString& word, const CString& format, int decimForced);

// Dialog 1503 "Presence des cycles de percages".
class CCycleTemplatesDialog : public CDialog {
public:
    enum { IDD = 1503, IDC_LIST = 1095, IDC_AVAILABLE = 1097, IDC_USE_SUB = 1098, IDC_TEMPLATE = 1099 };
    explicit CCycleTemplatesDialog(CTaumbrelConfig* config) : CDialog(IDD), m_pConfig(config) {}
    // Reads the cycle block from its first line on; FALSE when a line is missing.
    BOOL Read(CDppFile& file);
    BOOL Write(CDppFile& file) const;

    void BuildTemplate(CDialogTemplate& t) override;
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void RegisterHandlers(CHandlerTable& table) override;
    void OnSelect();
    void EnableTemplate();

    int m_nShown = 0;
    int m_nMode = 0;
    CString m_strTemplate;

private:
    CTaumbrelConfig* m_pConfig;
};

class CEnableComboBox;

class CTaumbrelConfig : public CDialog, public CTaumbrelSettings {
public:
    enum { IDD = 129 };
    enum {
        IDC_PARTNO = 1000, IDC_START_PROG = 1019, IDC_END_PROG = 1020, IDC_END_FILE = 1021, IDC_TOOL_DEF = 1084,
        IDC_NUM_SPROG = 1082, IDC_ARC_Z = 1083, IDC_RAPID = 1085, IDC_MODALITY = 1087, IDC_COMMENTS = 1107,
        IDC_RMAX = 1001, IDC_EDITOR = 1042, IDC_CHOOSE_EDITOR = 1073, IDC_EXPORT = 1086, IDC_CYCLES = 1030,
        IDC_TOOL_CHANGE = 1031, IDC_SUBPROGRAM = 1090, IDC_FORMATS = 1044, IDC_LOAD = 1016, IDC_SAVE = 1015,
    };
    CTaumbrelConfig();
    ~CTaumbrelConfig() override;
    CTaumbrelConfig(const CTaumbrelConfig&) = delete;
    CTaumbrelConfig& operator=(const CTaumbrelConfig&) = delete;

    // Reads the file into the record; FALSE after "Impossible d'ouvrir: " and the path when it
    // cannot be opened (the record unchanged). Fields whose lines are missing keep their values.
    BOOL LoadFile(const CString& path);
    BOOL ReadMainConfig(CDppFile& file);
    BOOL WriteMainConfig(CDppFile& file) const;
    // The file's bytes, and the file written whole through a temporary file renamed over it;
    // FALSE after the message naming the path.
    std::string SaveText() const;
    BOOL SaveFile(const CString& path) const;

    // The host's options text the dialog reads its configuration from when it opens.
    CString m_strOptions;

    CCycleTemplatesDialog m_Cycles;
    CNumberFormatsDialog m_Formats;
    CSubprogramCallDialog m_Subprogram;
    CTool_Change m_ToolChange;
    // The comment-format combo: the shared check-list combo of the controls.
    CEnableComboBox* m_pComments = nullptr;

    void BuildTemplate(CDialogTemplate& t) override;
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void RegisterHandlers(CHandlerTable& table) override;
    static CString LibraryFolder();

private:
    void Write(CDppFile& file) const;
};
