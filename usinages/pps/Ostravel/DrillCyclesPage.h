// Page "Cycls Percage": the canned drilling cycles: for each of three groups of ten cycle
// types the block template, whether the canned cycle is used, a recall template, and the
// cancel code (section <G_DRILL_CODES>).
#pragma once

#include "ConfigPage.h"
#include "GroupListBox.h"

#define PP_DRILL_GROUPS 3
#define PP_DRILL_TYPES 10
#define PP_DRILL_ENTRIES (PP_DRILL_GROUPS * PP_DRILL_TYPES)

struct CDrillCycleEntry {
    CString Template;
    int Mode = 0;  // 0 the canned cycle and its template are used, 1 not used as a canned cycle
    CString Recall;
    int RecallFlag = 0;  // 1 the recall template is used
};

class CDrillCyclesPage : public CConfigPage {
public:
    enum { IDD = 130 };
    explicit CDrillCyclesPage(CPpConfigDlg* config);

    BOOL Load(CDppFile& file) override;
    BOOL Save(CDppFile& file) override;

    static const char* GroupName(int group);
    static const char* TypeName(int type);

    // Index group × 10 + type.
    CDrillCycleEntry m_Cycles[PP_DRILL_ENTRIES];
    CString cycle_cancel;
    int z_approach_managed_by_cycle;

    // The entry shown: type in the low half, group in the high half.
    DWORD m_nCurrent;
    int CurrentIndex() const;
    // Working copies of the current entry, which the controls edit.
    int m_nMode;
    int m_nRecallFlag;
    CString m_strTemplate;
    CString m_strRecall;
    // The working copies into the current entry, and back.
    void StoreCurrent();
    void LoadCurrent();

    enum {
        IDC_LIST = 1032, IDC_RECALL_CHECK = 1123, IDC_CANCEL = 1124, IDC_Z_APPROACH = 1125, IDC_MODE_CYCLE = 1130,
        IDC_MODE_SUB = 1131, IDC_TEMPLATE = 1132, IDC_RECALL = 1133
    };
    CGroupListBox m_List;
    void BuildTemplate(CDialogTemplate& t) override;
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void ApplyRules() override;
    void RegisterHandlers(CHandlerTable& table) override;

private:
    void OnSelChange();
};
