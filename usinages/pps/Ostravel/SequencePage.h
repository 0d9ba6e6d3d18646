// Page "Db/Fin Sequence": the sequence table, the commands generated around each
// machining cycle (4 blocks × 3 groups × 20 kinds), and the line format of the tool list
// (section <LASER>).
#pragma once

#include "ConfigPage.h"
#include "GroupListBox.h"

#define PP_SEQ_BLOCKS 4  // 0 start of the cycle, 1 its end, 2 after the descent, 3 before the retract
#define PP_SEQ_GROUPS 3  // 0 hole machining, 1 milling cycles, 2 turning cycles
#define PP_SEQ_KINDS 20

class CSequencePage : public CConfigPage {
public:
    enum { IDD = 154 };
    explicit CSequencePage(CPpConfigDlg* config);

    BOOL Load(CDppFile& file) override;
    BOOL Save(CDppFile& file) override;

    // The kinds of each group, in the list's order (their positions in the table).
    static const char* const* KindNames(int group, int* count);
    static const char* GroupName(int group);

    CString Fct[PP_SEQ_BLOCKS][PP_SEQ_GROUPS][PP_SEQ_KINDS];
    CString ToolListFormat;

    // The kind shown by the four edits.
    int m_nGroup;
    int m_nKind;

    // The turning kinds of every block after reading a section older than 4.0.
    void ReorderOldTurningKinds();

    enum { IDC_LIST = 1032, IDC_BLOCK0 = 1100, IDC_BLOCK1, IDC_BLOCK2, IDC_BLOCK3, IDC_TOOL_LIST_FORMAT };
    CGroupListBox m_List;
    void BuildTemplate(CDialogTemplate& t) override;
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void RegisterHandlers(CHandlerTable& table) override;

private:
    void OnSelChange();
};
