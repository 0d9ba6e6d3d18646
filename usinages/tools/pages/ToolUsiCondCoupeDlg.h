// The cutting-conditions page "Cond.Coupe" (dialog 30114): one CCutConditions record, in a
// machining definition (mode 0), in the tool page of a machining (mode 1) or in the tool
// database dialog (mode 2). The page never owns the record or the tool.
#pragma once

#include <memory>

#include "tools/Tool.h"
#include "ui/TabPage.h"

class CDefUsi;
class CEnableComboBox;
class CPropertyList;

class CToolUsiCondCoupeDlg : public CTabPageSSL {
public:
    enum { IDD = 30114 };
    enum {
        IDC_USE_TOOL = 1466, IDC_BY_SPINDLE = 1469, IDC_BY_CUT_SPEED = 1470, IDC_SPINDLE = 1191,
        IDC_CUT_SPEED = 1192, IDC_ANTICLOCKWISE = 1472, IDC_CLOCKWISE = 1471, IDC_TOOTH_FEED = 1193,
        IDC_FEED_CALC = 1646, IDC_FEEDS = 1500, IDC_FEED_PICTURE = 1465, IDC_UNITS = 1702,
        IDC_COOLANT_PLAIN = 1086, IDC_COOLANT = 1088, IDC_DSD = 1194, IDC_DLD = 1195, IDC_Z_ANGLE = 1196,
        IDC_COPY = 1476, IDC_LBL_DSD = 1676, IDC_LBL_DLD = 1677, IDC_LBL_Z_ANGLE = 1678,
        // The page's other labels.
        IDC_LBL_TOOTH_FEED = 1679, IDC_LBL_FEED_CALC = 1680, IDC_LBL_FEEDS = 1681, IDC_LBL_UNITS = 1682,
        IDC_LBL_COOLANT = 1683,
    };
    enum { FEED_ROWS = 9 };

    explicit CToolUsiCondCoupeDlg(CWnd* parent = nullptr);
    ~CToolUsiCondCoupeDlg() override;

    // The record edited; none: the page's own default record.
    void SetRecord(CCutConditions* record);
    CCutConditions* GetRecord() const { return m_pRecord; }
    // The tool of the conditions; the page shows what depends on it again.
    void SetTool(CTool* tool);
    CTool* GetTool() const { return m_pTool; }

    // 0 machining definition, 1 tool page of a machining, 2 tool database dialog.
    int mode = 0;
    // The machining uses its tool's conditions (the check 1466).
    int useToolConditions = 1;
    // The machining definition of modes 0 and 1 (its flag, its tool and its own conditions).
    CDefUsi* owner = nullptr;

    // Warns when the speed the machining will use is 0; never blocks (always 1).
    int CheckSpeed();
    // One feed text: "auto" stands for the work feed, "N%" for N hundredths of it. An error
    // is reported on the control of the dialog (when given); false then.
    bool EvaluateFeed(CFormulaValue& text, double& value, CWnd* dialog, int controlId);

    // The check 1466: the owner switches between its tool's conditions and its own; the
    // condition controls follow the mode and the check.
    void OnToolConditionsSwitch();
    // The button 1476 (mode 0): the owner's tool conditions into the record.
    void OnCopyToolConditions();
    void OnSpeedModeSwitch();
    // Edit 1191 left: the cutting speed from the spindle speed.
    void OnSpindleChanged();
    // Edit 1192 typed or left: the spindle speed from the cutting speed.
    void OnCutSpeedChanged();
    // Selecting a feed row shows its picture.
    void ShowFeedPicture(int feed);
    // Enables or disables every condition control by the mode and the check.
    void ApplyLock();

    CPropertyList* GetFeedList() const { return m_feeds.get(); }
    CEnableComboBox* GetCoolantCombo() const { return m_coolant.get(); }

    void BuildTemplate(CDialogTemplate& t) override;
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void RegisterHandlers(CHandlerTable& table) override;
    void OnEnterPage() override { OnShowPage(); }
    void OnLeavePage() override { UpdateData(TRUE); }

private:
    // Every control in its place (the template's rows only give the tab order).
    void PlaceControls();
    // The controls that only milling cutters have.
    void ShowToolControls();
    void OnShowPage();
    void FreeControls();

    CCutConditions m_defaultRecord;
    CCutConditions* m_pRecord;
    CTool* m_pTool = nullptr;
    std::unique_ptr<CPropertyList> m_feeds;
    std::unique_ptr<CEnableComboBox> m_coolant;
    bool m_bSettingSpeed = false;
};
