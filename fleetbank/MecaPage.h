// The mechanics settings of a machine: the record behind the "Propriétés"
// page of the machine database dialog. It writes its own block of the
// machine database file.
#pragma once

#include <string>

#include "base/CString.h"
#include "expressions/FormulaValue.h"
#include "ui/TabPage.h"

class CMecaPage : public CTabPageSSL {
public:
    enum { IDD = 1501 };
    // Machine types, the indexes of the type list.
    enum { TYPE_MACHINING_CENTRE = 0, TYPE_MILLING = 1, TYPE_LATHE = 2, TYPE_LASER = 3 };
    enum {
        IDC_TYPE = 1012, IDC_TOOL_FILE = 1013, IDC_TOOL_FILE_BROWSE = 1014, IDC_POSTPROCESSOR = 1015,
        IDC_POSTPROCESSOR_BROWSE = 1016, IDC_PP_OPTIONS = 1017, IDC_PP_OPTIONS_BROWSE = 1031,
        IDC_TL_CHGE_X = 1018, IDC_TL_CHGE_Y = 1019, IDC_TL_CHGE_Z = 1020, IDC_START_X = 1021,
        IDC_START_Y = 1022, IDC_START_Z = 1023, IDC_OUTPUT_FIRST_MOVE = 1011, IDC_MAX_FEED = 1024,
        IDC_MIN_FEED = 1025, IDC_TOOL_CHANGE_TIME = 1026, IDC_MAX_SPINDLE = 1027, IDC_MIN_SPINDLE = 1028,
        IDC_RAPID_FEED = 1029, IDC_H_MINI = 1030, IDC_H_MINI_LABEL = 1059, IDC_TURRET_SIDE = 1033,
    };

    explicit CMecaPage(CWnd* parent = nullptr);
    CMecaPage(const CMecaPage&) = default;
    CMecaPage& operator=(const CMecaPage&) = default;
    ~CMecaPage() override;

    // The window.
    void BuildTemplate(CDialogTemplate& t) override;
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void RegisterHandlers(CHandlerTable& table) override;
    // The view of the machine type: the minimum height, or the turret side of a lathe.
    void AdaptToType();
    // Evaluates the numeric fields in their order, stopping at the first in error; true when
    // all evaluate.
    bool CheckNumbers();
    void OnChoosePostProcessor();
    void OnChooseOptions();
    void OnChooseToolFile();

    // Appends lines 2 to 8 of a machine (the "<MECA_CONFIGURATION" block), each
    // ended by "\n", from the fields as stored.
    void WriteMachineDatabase(std::string& out) const;

    int m_nType = TYPE_MILLING;
    CFormulaValue m_MaxFeed;        // maximum work feed
    CFormulaValue m_MinFeed;        // minimum work feed
    int m_bOutputFirstMove = 0;
    CFormulaValue m_RapidFeed;
    CFormulaValue m_MaxSpindle;
    CFormulaValue m_MinSpindle;
    CFormulaValue m_ToolChangeTime; // seconds
    CFormulaValue m_HMini;          // minimum height; turret side on a lathe
    CFormulaValue m_StartX, m_StartY, m_StartZ;
    CFormulaValue m_TlChgeX, m_TlChgeY, m_TlChgeZ;
    CString m_strToolFile;
    CString m_strPostProcessor;
    CString m_strPpOptions;
};

