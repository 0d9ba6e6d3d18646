// The file, feed-modulation and extra-axes settings of a machine: the
// records behind the "Dossier", "Modulation des Avances" and "Axes
// Supplémentaires" pages of the machine database dialog.
#pragma once

#include "base/CString.h"
#include "expressions/FormulaValue.h"
#include "ui/TabPage.h"

class CFilesPage : public CTabPageSSL {
public:
    enum { IDD = 1505 };
    enum { IDC_DEFAULT_DIR = 1055, IDC_BROWSE = 1056, IDC_EXTENSION = 1057 };
    explicit CFilesPage(CWnd* parent = nullptr);
    CFilesPage(const CFilesPage&) = default;
    CFilesPage& operator=(const CFilesPage&) = default;
    ~CFilesPage() override;

    void BuildTemplate(CDialogTemplate& t) override;
    void DoDataExchange(CDataExchange* pDX) override;
    void RegisterHandlers(CHandlerTable& table) override;
    // "...": the folder chooser on the default folder.
    void OnBrowse();

    CString m_strDefaultDir;
    CString m_strExtension;
};

class CFeedPage : public CTabPageSSL {
public:
    enum { IDD = 1506 };
    enum {
        IDC_FEED_MIN = 1061, IDC_FEED_MAX = 1062, IDC_RADIUS_MIN = 1058, IDC_RADIUS_MAX = 1059,
        IDC_FACTOR = 1060, IDC_VARIABLES = 1064,
    };
    explicit CFeedPage(CWnd* parent = nullptr);
    CFeedPage(const CFeedPage&) = default;
    CFeedPage& operator=(const CFeedPage&) = default;
    ~CFeedPage() override;

    void BuildTemplate(CDialogTemplate& t) override;
    void DoDataExchange(CDataExchange* pDX) override;
    void RegisterHandlers(CHandlerTable& table) override;
    // Enter inside the page: the check.
    void OnOK() override;
    // Evaluates the five fields in their order, stopping at the first in error; true when all
    // evaluate.
    bool Check();

    CFormulaValue m_FeedMin;
    CFormulaValue m_FeedMax;
    CFormulaValue m_RadiusMin;
    CFormulaValue m_RadiusMax;
    // May name $RC (radius travelled by the tool centre), $RT (tool radius)
    // and $RB (radius of the contour); Mivo evaluates it.
    CFormulaValue m_Factor;
};

// One rotary axis of the extra-axes settings.
struct CExtraAxis {
    CExtraAxis();
    int m_bActive = 0;
    int m_bSpindleAxis = 0;      // the axis carries the spindle rather than the table
    int m_nRotationSense = 0;    // 0 any, 1 clockwise, 2 counter-clockwise
    CString m_strName;
    CFormulaValue m_DirX, m_DirY, m_DirZ;
    CFormulaValue m_OrgX, m_OrgY, m_OrgZ;
    CFormulaValue m_FreqMin, m_FreqMax, m_FreqRapid;
    CFormulaValue m_LimitMinus, m_LimitPlus;
    int m_nDirectionChoice = 0;  // 0 X, 1 Y, 2 Z, 3 free; derived, not stored in the file
};

class CAxisPage : public CTabPageSSL {
public:
    enum { IDD = 1507 };
    enum {
        IDC_AXES = 1063, IDC_ACTIVE = 1065, IDC_NAME = 1072, IDC_SPINDLE_AXIS = 1077, IDC_DIR_CHOICE_X = 1073,
        IDC_DIR_CHOICE_Y = 1074, IDC_DIR_CHOICE_Z = 1075, IDC_DIR_CHOICE_FREE = 1076, IDC_DIR_X = 1066,
        IDC_DIR_Y = 1025, IDC_DIR_Z = 1026, IDC_ORG_X = 1067, IDC_ORG_Y = 1027, IDC_ORG_Z = 1028,
        IDC_FREQ_MIN = 1070, IDC_FREQ_MAX = 1029, IDC_FREQ_RAPID = 1030, IDC_LIMIT_MINUS = 1071,
        IDC_LIMIT_PLUS = 1031, IDC_ROTATION_SENSE = 1033,
    };
    explicit CAxisPage(CWnd* parent = nullptr);
    CAxisPage(const CAxisPage&) = default;
    CAxisPage& operator=(const CAxisPage&) = default;
    ~CAxisPage() override;

    void BuildTemplate(CDialogTemplate& t) override;
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void RegisterHandlers(CHandlerTable& table) override;
    // Enter inside the page: the limits of each active axis in order.
    void OnOK() override;
    // The direction choice of each axis from its direction, then the active rule.
    void DeriveDirectionChoices();
    void ApplyActiveRule();
    void ApplyDirectionRule();

    CExtraAxis m_Axis[2];  // 0 the fourth axis, 1 the fifth
    int m_nCurrentAxis = 0;
};
