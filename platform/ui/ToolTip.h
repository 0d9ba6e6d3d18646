// Tooltip controls: tools are rectangles of windows (or whole windows) with a text; relayed
// mouse messages show the tip of the tool under the pointer after the initial delay.
#pragma once

#include "ui/CommCtrl.h"

class CToolTipCtrl : public CWnd
{
public:
    BOOL Create(CWnd* parent, DWORD style = 0);
    using CWnd::Create;
    void Activate(BOOL activate);
    BOOL AddTool(CWnd* wnd, LPCTSTR text = LPSTR_TEXTCALLBACK, LPCRECT toolRect = nullptr, UINT_PTR toolId = 0);
    BOOL AddTool(CWnd* wnd, UINT textId, LPCRECT toolRect = nullptr, UINT_PTR toolId = 0);
    void DelTool(CWnd* wnd, UINT_PTR toolId = 0);
    void UpdateTipText(LPCTSTR text, CWnd* wnd, UINT_PTR toolId = 0);
    void GetText(CString& text, CWnd* wnd, UINT_PTR toolId = 0) const;
    BOOL GetToolInfo(TOOLINFO* info, CWnd* wnd, UINT_PTR toolId = 0) const;
    void SetToolRect(CWnd* wnd, UINT_PTR toolId, LPCRECT rect);
    int GetToolCount() const;
    void RelayEvent(MSG* msg);
    int SetMaxTipWidth(int width);
    int GetMaxTipWidth() const;
    void SetDelayTime(UINT delay);
    void SetDelayTime(DWORD kind, int delay);
    void Pop();
    void Popup();
    void Update();
    // The text of the tip shown now, empty when none is shown.
    CString GetShownText() const;
};
