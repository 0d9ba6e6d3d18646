// The page of a tabbed dialog without a property sheet: a modeless child dialog shown in
// one tab of the hosting dialog's tab control (controls/TabPages.h holds that control).
// Records that double as pages (cycle pages, tool lists, machine pages) derive from it.
#pragma once

#include "ui/Dialog.h"
#include "ui/ToolTip.h"

// Enter gives the hosting dialog its OK command; neither Enter nor Escape ends the page.
class CTabPageSSL : public CDialog
{
public:
    CTabPageSSL();
    explicit CTabPageSSL(UINT templateId, CWnd* parent = nullptr);

    // Created and filled by the derived page, when it wants one.
    CToolTipCtrl toolTip;

    virtual void OnEnterPage() {}
    virtual void OnLeavePage() {}

    // A hidden child window of the parent.
    BOOL Create(UINT templateId, CWnd* parent = nullptr) override;
    using CDialog::Create;
    void OnOK() override {}
    void OnCancel() override {}
    BOOL PreTranslateMessage(MSG* msg) override;
    void RegisterHandlers(CHandlerTable& table) override;
};
