// A combo box whose items carry a tick: the ticked items are enabled, and the combo's text
// lists them joined by " + ".
#pragma once

#include "ui/Controls.h"
#include "ui/ToolTip.h"

#include <vector>

class CEnableComboBox;

// The combo's drop-down list, taken over: clicks and the space bar tick items and leave the
// list open.
class CEnableComboList : public CWnd
{
public:
    CEnableComboBox* combo = nullptr;
    void RegisterHandlers(CHandlerTable& table) override;
};

class CEnableComboBox : public CComboBox
{
    friend class CEnableComboList;
public:
    CEnableComboBox();
    ~CEnableComboBox() override;

    // Shown when no item is ticked.
    CString noneText;

    // The former mark; FALSE and no change for an index outside the marks.
    BOOL EnableItem(int index, BOOL ticked);
    BOOL IsItemEnabled(int index) const;
    void EnableAllItems(BOOL ticked);
    // A drop-down combo with owner-drawn items of variable height.
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    using CComboBox::Create;

    BOOL PreTranslateMessage(MSG* msg) override;
    void DrawItem(LPDRAWITEMSTRUCT dis) override;
    void MeasureItem(LPMEASUREITEMSTRUCT mis) override;
    void RegisterHandlers(CHandlerTable& table) override;

    const std::vector<BYTE>& Marks() const { return m_marks; }
    CToolTipCtrl& ToolTip() { return m_toolTip; }
    // The drop-down list once the combo has taken it over (no window before).
    CWnd& ListBox() { return m_list; }

private:
    void UpdateText();
    void EnsureToolTip();
    void Toggle(int index);
    int CheckWidth();
    std::vector<BYTE> m_marks;
    bool m_itemHeightSet = false;
    CToolTipCtrl m_toolTip;
    CEnableComboList m_list;
};
