// The splash window of start-up (mode 1) and the about box (mode 0), dialog 30161: the
// program's picture, its build code, its legal notice and the maker's address, and the
// "SUPPORT EN LIGNE" button that opens the online support.
#pragma once

#include <functional>

#include "ui/Controls.h"
#include "ui/Dialog.h"
#include "ui/GdiObjects.h"

class CSplashWnd : public CDialog {
public:
    enum { IDD = 30161, IDC_BUILD_CODE = 1209, IDC_PICTURE = 1547, IDC_SUPPORT = 1827, IDC_NOTICE = 1828,
           IDC_ADDRESS = 1829 };
    enum { ID_ONLINE_SUPPORT = 30920 };

    explicit CSplashWnd(CWnd* parent = nullptr);

    void BuildTemplate(CDialogTemplate& t) override;
    BOOL OnInitDialog() override;
    void RegisterHandlers(CHandlerTable& table) override;

    CString m_BuildCode;
    signed char m_Mode = 1;   // 1 the start-up splash, 0 the about box
    // The start-up splash's timer (ID_TIME_TIMER): it calls this, so that the display time
    // also ends while a modal dialog's loop runs, where the application's idle work does not.
    enum { ID_TIME_TIMER = 1 };
    std::function<void()> m_OnTimer;

private:
    void CreateContents() override;
    CBitmap m_Picture;
};
